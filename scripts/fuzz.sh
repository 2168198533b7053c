#!/usr/bin/env bash
# Builds every fuzz target as a libFuzzer program with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/ and runs each for SECONDS seconds, starting from
# its seed corpus. Crashes are kept in build-fuzz/crashes/<target>/.
# Usage: scripts/fuzz.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-}"
case "$seconds" in
  ''|*[!0-9]*) echo "usage: scripts/fuzz.sh SECONDS" >&2; exit 2 ;;
esac
./scripts/install-deps.sh fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKORVANE_SANITIZE=ON -DKORVANE_FUZZ=ON -DKORVANE_BENCH=OFF >/dev/null
targets=()
for src in tests/fuzz/*_fuzz.cpp; do
  name="$(basename "$src" .cpp)"
  targets+=("fuzz_${name%_fuzz}")
done
cmake --build build-fuzz --parallel "$(nproc)" --target make_fuzz_corpus "${targets[@]}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
./build-fuzz/make_fuzz_corpus build-fuzz/fuzz_corpus
failed=()
for t in "${targets[@]}"; do
  name="${t#fuzz_}"
  # Absolute paths: the targets that read files work in a private folder of their own.
  corpus="$PWD/build-fuzz/fuzz_corpus/$name"
  work="$PWD/build-fuzz/fuzz_work/$name"
  crashes="$PWD/build-fuzz/crashes/$name"
  mkdir -p "$work" "$crashes"
  echo "fuzz: $name for ${seconds}s" >&2
  if ! "./build-fuzz/$t" -max_total_time="$seconds" -artifact_prefix="$crashes/" \
       "$work" "$corpus" >"build-fuzz/fuzz_work/$name.log" 2>&1; then
    echo "fuzz: $name failed; see build-fuzz/fuzz_work/$name.log and $crashes/" >&2
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failures in ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: every target ran ${seconds}s clean" >&2
