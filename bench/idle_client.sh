#!/bin/bash
# The engine at a still table under Xvfb with the SDL display: the share of one core it takes and
# the memory it holds, measured from /proc over a window of seconds after it has settled, against
# the goals of under 0.2% of a core and under 60 MB resident. The time on a core is the sum of
# the threads' scheduler times (nanoseconds), so short windows still measure it; each thread's
# share is listed under it.
#
#   bench/idle_client.sh [build dir] [display number]   (defaults: build, 57)
#
# SECONDS_SETTLE and SECONDS_MEASURE set the two spans (defaults 3 and 20). With MOVE=1 a card
# of the hand steps each second, for the figure of a table that is not quite still.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
display=${2:-57}
settle=${SECONDS_SETTLE:-3}
measure=${SECONDS_MEASURE:-20}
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

. bench/thread_times.sh
before=$(thread_times "$client")
t0=$(date +%s.%N)
sleep "$measure"
after=$(thread_times "$client")
t1=$(date +%s.%N)
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$client/status")
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$client/status")
gl=$(grep -c -E 'libGL|libEGL|dri|llvmpipe|swrast' "/proc/$client/maps" || true)

cpu=$(core_share "$before" "$after" "$t0" "$t1")
awk -v cpu="$cpu" -v t0="$t0" -v t1="$t1" -v rss="$rss" -v hwm="$hwm" -v gl="$gl" 'BEGIN {
    printf "cpu      %6.3f %% of one core over %.1f s   (target under 0.2: %s)\n", cpu, t1 - t0,
           cpu < 0.2 ? "met" : "missed"
    printf "resident %6.1f MB, peak %.1f MB          (target under 60: %s)\n", rss / 1024,
           hwm / 1024, rss / 1024 < 60 ? "met" : "missed"
    printf "GL libraries mapped: %d\n", gl
}'
thread_shares "$before" "$after" "$t0" "$t1"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
