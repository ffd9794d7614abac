#!/bin/bash
# The game's own client at a real table under Xvfb with the SDL display: qsjp-server on 127.0.0.1
# (bots in the other chairs), qsjp-hall in a folder of its own starting build/app/qsjp, as
# `make play` runs them. Printed against the targets (no gate):
#   start to seated   the hall started → the server's answer to the enter request, on loopback
#                     (target under 0.5 s)
#   idle cpu          the client's share of one core at the seated table, the sum of its
#                     threads' scheduler times from /proc over a window of seconds after it
#                     settled (target under 0.3 %), each thread's share listed under it
#   resident memory   the client's VmRSS at the end of that window (target under 150 MB)
#
#   bench/seated_client.sh [build dir] [display number]   (defaults: build, 75)
#
# SECONDS_SETTLE and SECONDS_MEASURE set the two spans (defaults 3 and 20); RUNS the number of
# starts measured (default 3; the idle figures are taken on the last). Sounds go to SDL's
# silent device.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
display=${2:-75}
settle=${SECONDS_SETTLE:-3}
measure=${SECONDS_MEASURE:-20}
runs=${RUNS:-3}
for f in "$build/app/qsjp" "$build/tools/server/qsjp-server" "$build/tools/hall/qsjp-hall" \
         "$build/app/skins/frame.pnr"; do
    [ -e "$f" ] || { echo "no $f: build first" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/qsjp_seated_XXXXXX)
xvfb="" server="" hall=""
cleanup() {
    [ -n "$hall" ] && kill "$hall" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done

# The program folder: the built art, the hall's character pictures, one key table for all three.
mkdir -p "$work/program" "$work/system"
ln -s "$build/app/skins" "$work/program/skins"
ln -s "$build/app/res" "$work/program/res"
ln -s "$build/tools/hall/Share" "$work/program/Share"
hex() { od -An -tx1 -N"$1" /dev/urandom | tr -d ' \n'; }
{
    echo "[Hall]"
    echo "Key=$(hex 16)"
    echo "[GameChannel]"
    for i in 0 1 2 3; do echo "Block$i=$(hex 128)"; done
} > "$work/program/keys.ini"
chmod 600 "$work/program/keys.ini"

"$build/tools/server/qsjp-server" --port 0 --keys "$work/program/keys.ini" > "$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 100); do
    port=$(grep -oE 'listening on 127\.0\.0\.1:[0-9]+' "$work/server.log" | sed 's/.*://') || true
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "the server did not start" >&2; exit 1; }

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
seated_lines() { grep -c 'request 200110 length [0-9]* .*-> ' "$work/server.log" || true; }
starts=()
for run in $(seq "$runs"); do
    before=$(seated_lines)
    rm -f "$work/hall.in"
    mkfifo "$work/hall.in"
    exec 3<>"$work/hall.in"  # held open here; the hall reads it until it is closed
    t0=$(now_ms)
    QSJP_PROGRAM_DIR="$work/program" QSJP_SYSTEM_DIR="$work/system" SDL_AUDIODRIVER=dummy \
        DISPLAY=":$display" "$build/tools/hall/qsjp-hall" --client "$build/app/qsjp" \
        --server 127.0.0.1 --port "$port" --user 10001 --table 1 --chair 0 --room-options 64 < "$work/hall.in" 3>&- \
        > "$work/hall.log" 2>&1 &
    hall=$!
    seated=""
    for _ in $(seq 2000); do
        if [ "$(seated_lines)" -gt "$before" ]; then seated=$(now_ms); break; fi
        kill -0 "$hall" 2>/dev/null || break
        sleep 0.005
    done
    [ -n "$seated" ] || { cat "$work/hall.log" >&2; echo "run $run: never seated" >&2; exit 1; }
    starts+=($((seated - t0)))
    [ "$run" -lt "$runs" ] || break
    exec 3>&-  # the hall quits the client at the end of its input
    wait "$hall" 2>/dev/null || true
    hall=""
done
client=$(grep -oE 'started client [0-9]+' "$work/hall.log" | awk '{print $3}')

sleep "$settle"
. bench/thread_times.sh
before=$(thread_times "$client")
t0=$(date +%s.%N)
sleep "$measure"
after=$(thread_times "$client")
t1=$(date +%s.%N)
rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$client/status")
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$client/status")

printf '%s\n' "${starts[@]}" | sort -n | awk -v runs="$runs" '{ v[NR] = $1 } END {
    printf "start to seated %6d ms median of %d (min %d, max %d)   (target under 500: %s)\n",
           v[int((NR + 1) / 2)], runs, v[1], v[NR], v[int((NR + 1) / 2)] < 500 ? "met" : "missed"
}'
cpu=$(core_share "$before" "$after" "$t0" "$t1")
awk -v cpu="$cpu" -v t0="$t0" -v t1="$t1" -v rss="$rss" -v hwm="$hwm" 'BEGIN {
    printf "idle cpu        %6.3f %% of one core over %.1f s        (target under 0.3: %s)\n", cpu,
           t1 - t0, cpu < 0.3 ? "met" : "missed"
    printf "resident        %6.1f MB, peak %.1f MB              (target under 150: %s)\n",
           rss / 1024, hwm / 1024, rss / 1024 < 150 ? "met" : "missed"
}'
thread_shares "$before" "$after" "$t0" "$t1"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
