#!/usr/bin/env bash
# Idle cost of the game on the title under Xvfb (no window manager, Mesa's software OpenGL, the
# dummy audio driver): starts an X server of its own and the game on the demo data, lets it reach
# the title, then samples the process's CPU time (all threads) and resident memory.
# Usage: bench/idle_title_xvfb.sh [KORVANE] [DATA_DIR] [SECONDS] [WARM_UP]
#   KORVANE   the program (default build-rel/korvane)
#   DATA_DIR  the data directory (default: the demo data, made with make_demo_data beside the
#             program into a temporary directory)
#   SECONDS   the sampling time (default 5)
#   WARM_UP   seconds to reach the title past the logo and the opening movie (default 14)
# Prints "cpu_percent=<% of one core> rss_mb=<peak resident MB>". Installs Xvfb (package xvfb) when missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$(realpath "${1:-$root/build-rel/korvane}")"
data="${2:-}"
seconds="${3:-5}"
warm_up="${4:-14}"
"$root/scripts/install-deps.sh" bench
[ -x "$program" ] || { echo "idle_title_xvfb: no program at $program" >&2; exit 2; }

work="$(mktemp -d)"
xvfb_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if [ -z "$data" ]; then
    data="$work/data"
    "$(dirname "$program")/make_demo_data" "$data" >/dev/null
fi

# A display number nobody uses.
display=""
for n in $(seq 90 130); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "idle_title_xvfb: no free display number" >&2; exit 2; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done

(cd "$data" && DISPLAY="$display" SDL_AUDIODRIVER=dummy exec "$program") >"$work/game.log" 2>&1 &
game_pid=$!
sleep "$warm_up"
kill -0 "$game_pid" 2>/dev/null || { echo "idle_title_xvfb: the game ended:" >&2; cat "$work/game.log" >&2; exit 1; }

ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$game_pid/status"; }
hz="$(getconf CLK_TCK)"
start_ticks="$(ticks)"
start_ns="$(date +%s%N)"
peak=0
for _ in $(seq $((seconds * 10))); do
    r="$(rss_kb)"
    [ "$r" -gt "$peak" ] && peak="$r"
    sleep 0.1
done
end_ticks="$(ticks)"
end_ns="$(date +%s%N)"
awk -v t=$((end_ticks - start_ticks)) -v hz="$hz" -v ns=$((end_ns - start_ns)) -v kb="$peak" \
    'BEGIN { printf "cpu_percent=%.1f rss_mb=%.1f\n", 100 * t / hz / (ns / 1e9), kb / 1024 }'
