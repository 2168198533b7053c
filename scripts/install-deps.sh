#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need; with the argument "fuzz"
# also clang and its libFuzzer runtime for scripts/fuzz.sh, with "bench" the X server of
# bench/idle_title_xvfb.sh. Quiet and quick when everything is already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  # the formatting check of test.sh
  clang-format
  libsdl2-dev libsdl2-mixer-dev
  libfreetype-dev libfontconfig-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev
  fonts-liberation2 fonts-nanum
  imagemagick
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the reference inflaters of the codec bench, linked into nothing else
  zlib1g-dev libdeflate-dev
)
if [ "${1:-}" = "fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi
# The X server of bench/idle_title_xvfb.sh.
if [ "${1:-}" = "bench" ]; then
  packages+=(xvfb)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
