#!/usr/bin/env bash
# Builds every fuzz target as a libFuzzer program with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/ and fuzzes each for SECONDS seconds, starting from
# its seed corpus. Each input has PER_INPUT seconds at most (a slower one counts as a crash), and a
# crash does not end the run: the fuzzing goes on in FORKS worker processes and every input that
# crashed is kept in tests/fuzz/crashes/<target>/, which ctest replays in every build.
# Usage: scripts/fuzz.sh SECONDS [TARGET...]   (targets by name without "fuzz_"; default all)
# Environment: FUZZ_JOBS targets at once (default 1), FUZZ_FORKS workers each (default 2),
# FUZZ_TIMEOUT seconds per input (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-}"
case "$seconds" in
  ''|*[!0-9]*) echo "usage: scripts/fuzz.sh SECONDS [TARGET...]" >&2; exit 2 ;;
esac
shift
jobs="${FUZZ_JOBS:-1}"
forks="${FUZZ_FORKS:-2}"
per_input="${FUZZ_TIMEOUT:-10}"
./scripts/install-deps.sh fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKORVANE_SANITIZE=ON -DKORVANE_FUZZ=ON -DKORVANE_BENCH=OFF >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in tests/fuzz/*_fuzz.cpp; do
    name="$(basename "$src" .cpp)"
    names+=("${name%_fuzz}")
  done
fi
targets=()
for name in "${names[@]}"; do
  [ -f "tests/fuzz/${name}_fuzz.cpp" ] || { echo "fuzz: no target $name" >&2; exit 2; }
  targets+=("fuzz_$name")
done
cmake --build build-fuzz --parallel "$(nproc)" --target make_fuzz_corpus "${targets[@]}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
./build-fuzz/make_fuzz_corpus build-fuzz/fuzz_corpus
mkdir -p build-fuzz/fuzz_work

# Fuzzes one target; its exit code tells whether any input crashed.
run_one() {
  local name="$1"
  # Absolute paths: the targets that read files work in a private folder of their own.
  local corpus="$PWD/build-fuzz/fuzz_corpus/$name"
  local work="$PWD/build-fuzz/fuzz_work/$name"
  local kept="$PWD/tests/fuzz/crashes/$name"
  local log="build-fuzz/fuzz_work/$name.log"
  mkdir -p "$work" "$kept"
  echo "fuzz: $name for ${seconds}s" >&2
  # The program by its absolute path too: fork mode starts it again from there.
  "$PWD/build-fuzz/fuzz_$name" -max_total_time="$seconds" -timeout="$per_input" \
    -fork="$forks" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$kept/" -print_final_stats=1 "$work" "$corpus" >"$log" 2>&1 || true
  local rate
  # The executions over the time of the last status line ("#N: ... time: Ts").
  rate="$(grep -a '^#[0-9]*:' "$log" | tail -1 |
    sed -n 's/^#\([0-9]*\):.* time: \([0-9]*\)s.*/\1 \2/p' |
    awk '$2 > 0 { printf "%d", $1 / $2 }')"
  local found
  found="$(find "$kept" -type f -newer "$log.start" | wc -l)"
  echo "fuzz: $name: ${rate:-?} execs/s, $found new kept input(s)" >&2
  [ "$found" -eq 0 ] || { rmdir "$kept" 2>/dev/null || true; return 1; }
  rmdir "$kept" 2>/dev/null || true
}

failures=build-fuzz/fuzz_work/failures
: >"$failures"
for t in "${targets[@]}"; do
  name="${t#fuzz_}"
  touch "build-fuzz/fuzz_work/$name.log.start"
  { run_one "$name" || echo "$name" >>"$failures"; } &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait
mapfile -t failed <"$failures"
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: crashes in ${failed[*]}: inputs kept in tests/fuzz/crashes/; see build-fuzz/fuzz_work/" >&2
  exit 1
fi
echo "fuzz: every target ran ${seconds}s clean" >&2
