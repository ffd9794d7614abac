#!/usr/bin/env bash
# scripts/play at the edges a new player meets: no display, a second run while one plays, and a
# client that ends with an error. It runs against a build folder of its own whose client is a
# script, with the real server and hall beside it. Usage: play_script_test.sh SOURCE BUILD
set -uo pipefail
source_dir="$1"
build_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fails=0
check() {  # check NAME WANT_STATUS WANT_TEXT STATUS OUTPUT
  if [[ "$4" != "$2" || "$5" != *"$3"* ]]; then
    echo "FAIL $1: status $4 (want $2), output: $5"
    fails=$((fails + 1))
  else
    echo "ok $1"
  fi
}

fake="$work/build"
mkdir -p "$fake/app/skins" "$fake/tools/server" "$fake/tools/hall/Share"
touch "$fake/app/skins/frame.pnr"
ln -s "$build_dir/tools/server/qsjp-server" "$fake/tools/server/qsjp-server"
cp "$build_dir/tools/hall/qsjp-hall" "$fake/tools/hall/qsjp-hall"
printf '#!/bin/sh\nexit "${FAKE_CLIENT_STATUS:-0}"\n' > "$fake/app/qsjp"
chmod +x "$fake/app/qsjp"
play() { timeout 60 env "$@" QSJP_DISPLAY=headless QSJP_BUS_DIR="$work/bus" \
         "$source_dir/scripts/play" "$fake" 2>&1; }
mkdir -p "$work/bus"

out="$(play -u DISPLAY -u WAYLAND_DISPLAY)"
check "no display" 1 "play: no display: set DISPLAY" "$?" "$out"
[[ -e "$fake/play/server" ]] && { echo "FAIL no display: it set up a game"; fails=$((fails + 1)); }

out="$(play DISPLAY=:99 FAKE_CLIENT_STATUS=0)"
check "a client that closes" 0 "client exited 0" "$?" "$out"
# The client is started with extra option bit 18, the card counter.
grep -q "started client .*|4|16777280|262144\"$" "$fake/play/hall.log" ||
  { echo "FAIL the card counter's bit is not on the client's command line"; fails=$((fails + 1)); }

# The silver room is the default: the server's keys stake a base and give the subsidy, the
# client's room is silver.
grep -q "^BaseSilver=" "$fake/play/server/keys.ini" && grep -q "silver room" <<<"$out" ||
  { echo "FAIL the default room is not the silver room"; fails=$((fails + 1)); }
grep -q "^WelfareAmount=1000$" "$fake/play/server/keys.ini" ||
  { echo "FAIL the silver room gives no subsidy"; fails=$((fails + 1)); }
out="$(play DISPLAY=:99 QSJP_PLAY_ROOM=score)"
check "the score room" 0 "score room" "$?" "$out"
grep -q "^\[Room\]" "$fake/play/server/keys.ini" &&
  { echo "FAIL the score room stakes silver"; fails=$((fails + 1)); }
out="$(play DISPLAY=:99 QSJP_PLAY_ROOM=match)"
check "the match room" 0 "match room" "$?" "$out"
grep -q "^Entrants=9$" "$fake/play/server/keys.ini" ||
  { echo "FAIL the match room's server has no match"; fails=$((fails + 1)); }
grep -q "^IsMatch=1" "$fake/play/hall/qsjp.ini" && [[ -e "$fake/play/hall/skins" ]] ||
  { echo "FAIL the match room's client is not in match mode"; fails=$((fails + 1)); }
out="$(play DISPLAY=:99 QSJP_PLAY_ROOM=gold)"
check "an unknown room" 1 "QSJP_PLAY_ROOM is silver, score or match" "$?" "$out"

out="$(play DISPLAY=:99 FAKE_CLIENT_STATUS=3)"
check "a client that fails" 3 "the client exited with status 3" "$?" "$out"

# A run in progress holds the lock: the second is refused and leaves the first one's keys.
keys="$(cat "$fake/play/server/keys.ini")"
exec 5>>"$fake/play/lock"
flock -n 5
out="$(play DISPLAY=:99)"
check "a second run" 1 "a game is already running" "$?" "$out"
[[ "$(cat "$fake/play/server/keys.ini")" == "$keys" ]] ||
  { echo "FAIL a second run: it rewrote the keys"; fails=$((fails + 1)); }
exec 5>&-

out="$(play DISPLAY=:99)"
check "a run after the first ended" 0 "client exited 0" "$?" "$out"
exit $((fails > 0))
