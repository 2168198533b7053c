#!/usr/bin/env bash
# Installs what is missing, checks the layers' includes, the placeholder counts per owner (they
# only go down) and the formatting, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer and warnings as errors in build-tests/, and runs them all.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/check_layers.sh
./scripts/list_placeholders.sh --check
./scripts/check_format.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON -DKORVANE_STRICT=ON >/dev/null
cmake --build build-tests --parallel "$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build-tests
ctest --output-on-failure --parallel "$(nproc)"
