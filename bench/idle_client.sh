#!/bin/bash
# The engine at a still table under Xvfb with the SDL display: the share of one core it takes and
# the memory it holds, measured from /proc over a window of seconds after it has settled, against
# the goals of under 1% of a core and under 60 MB resident.
#
#   bench/idle_client.sh [build dir] [display number]   (defaults: build, 57)
#
# SECONDS_SETTLE and SECONDS_MEASURE set the two spans (defaults 3 and 10). With MOVE=1 a card
# of the hand steps each second, for the figure of a table that is not quite still.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
display=${2:-57}
settle=${SECONDS_SETTLE:-3}
measure=${SECONDS_MEASURE:-10}
program="$build/tests/manual/still_table_check"
[ -x "$program" ] || { echo "no $program: build the target still_table_check first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
client=""
cleanup() {
    [ -n "$client" ] && kill "$client" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done

args=$((settle + measure + 2))
if [ "${MOVE:-0}" = 1 ]; then
    DISPLAY=":$display" "$program" "$args" move >/dev/null 2>&1 &
else
    DISPLAY=":$display" "$program" "$args" >/dev/null 2>&1 &
fi
client=$!
sleep "$settle"

ticks() {  # user + system clock ticks of the process so far
    awk '{print $14 + $15}' "/proc/$client/stat"
}
hz=$(getconf CLK_TCK)
start=$(ticks)
t0=$(date +%s.%N)
sleep "$measure"
end=$(ticks)
t1=$(date +%s.%N)
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$client/status")
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$client/status")
gl=$(grep -c -E 'libGL|libEGL|dri|llvmpipe|swrast' "/proc/$client/maps" || true)

awk -v s="$start" -v e="$end" -v hz="$hz" -v t0="$t0" -v t1="$t1" -v rss="$rss" -v hwm="$hwm" \
    -v gl="$gl" 'BEGIN {
    cpu = (e - s) / hz / (t1 - t0) * 100
    printf "cpu      %6.2f %% of one core over %.1f s   (target under 1: %s)\n", cpu, t1 - t0,
           cpu < 1 ? "met" : "missed"
    printf "resident %6.1f MB, peak %.1f MB          (target under 60: %s)\n", rss / 1024,
           hwm / 1024, rss / 1024 < 60 ? "met" : "missed"
    printf "GL libraries mapped: %d\n", gl
}'
