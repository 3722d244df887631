#!/usr/bin/env bash
# The game in its SDL window under a virtual X server: a click on Play sent from outside the
# program (through the X server, as a mouse would) opens the world picker, then a close request
# from "the window manager" ends the program cleanly. Skipped (exit 77) where no X server starts.
# Usage: window_click.sh QUILLBROOK WORK_DIR
set -u
game="$1"
work="$2"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work/writable"
trace="$work/window.trace"

# Xvfb picks a free display number itself and writes it to fd 3, so window tests side by side never
# share a display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "skipped: no X server starts here"; kill "$xvfb_pid" 2>/dev/null; exit 77; }
export DISPLAY=":$(cat "$work/display")"

game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- trace"; cat "$trace" 2>/dev/null; echo "--- program output"; cat "$work/game.log"; exit 1; }
# Waits up to $2 seconds for a trace line containing $1.
await() {
  for _ in $(seq $(( $2 * 10 ))); do
    grep -qF -- "$1" "$trace" 2>/dev/null && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

SDL_AUDIODRIVER=dummy "$game" --trace "$trace" --writable "$work/writable" >"$work/game.log" 2>&1 &
game_pid=$!
await "scene run main_screen" 30 || fail "the title screen did not open"
window=""
for _ in $(seq 50); do
  window=$(xdotool search --name '^Quillbrook$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window named Quillbrook"

# Play pops in 3 s after the title opens; until then a click finds no button. Play's centre in the
# window: (461, 458) from the top left (the title is squeezed to 0.8 across about x 512).
await "sound effect title_sound.ogg" 30 || fail "the title's timeline did not run"
opened=0
for _ in $(seq 40); do
  xdotool mousemove --window "$window" 461 458 click 1
  if await "scene replace LevelSelection" 1; then opened=1; break; fi
done
[ "$opened" = 1 ] || fail "a click on Play did not open the world picker"

python3 "$here/x_requests.py" close "$window" || fail "could not send the close request"
for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then fail "the program did not end after its window was closed"; fi
wait "$game_pid"
rc=$?
game_pid=""
[ "$rc" = 0 ] || fail "the program ended with status $rc"
echo "window: Play opened the world picker; closing the window ended the program (status 0)"
