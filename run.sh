#!/usr/bin/env bash
# Installs what is missing, builds the game in Release in build/ and starts it in the demo data
# directory.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF >/dev/null
cmake --build build --parallel "$(nproc)"
data=build/demo-data
# The demo data is written again whenever its maker was rebuilt (the saves in it stay).
if [ -x build/make_demo_data ] && { [ ! -f "$data/.made" ] || [ build/make_demo_data -nt "$data/.made" ]; }; then
  build/make_demo_data "$data"
  touch "$data/.made"
fi
mkdir -p "$data"
cd "$data"
exec ../korvane
