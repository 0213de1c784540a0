#!/bin/sh
# Idle CPU of a real window on a virtual X server, over 10 s each: the start screen, a paused
# board and a running round nobody touches, beside a bare SDL2 program presenting an unchanged
# frame in the same run. Prints markdown rows: | figure | goal | game | bare SDL2 |.
# CPU is the program's own (all its threads) as % of one core, then the X server's share.
#   bench/idle_cpu.sh [BUILD_DIR]   (default build-bench; needs Xvfb and xdotool)
set -eu
build=${1:-build-bench}
game="$build/quorbit"
bare="$build/bare_sdl2_window"
seconds=${QUORBIT_IDLE_SECONDS:-10}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "idle_cpu: $tool is missing" >&2; exit 1; }
done
[ -x "$game" ] && [ -x "$bare" ] || { echo "idle_cpu: build $game and $bare first" >&2; exit 1; }

work=$(mktemp -d /tmp/quorbit-idle.XXXXXX)
xpid=""
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A virtual X server of our own, so its CPU can be read too.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xpid=$!
for i in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER || true

hz=$(getconf CLK_TCK)
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU of process $1 and of the X server over the measured seconds, as "game% x%".
measure() {
  a0=$(ticks "$1"); x0=$(ticks "$xpid")
  sleep "$seconds"
  a1=$(ticks "$1"); x1=$(ticks "$xpid")
  awk -v a="$((a1 - a0))" -v x="$((x1 - x0))" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%.1f %.1f", 100 * a / hz / s, 100 * x / hz / s }'
}
stop() {
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# A returning player: the game opens on the start screen; --scene 2 opens a round.
prep="$work/prep.txt"
printf 'player set isNewUser false\nplayer set dailyChallengeShowTimes 3\nframes 2\napp quit\n' >"$prep"
player() {
  SDL_VIDEODRIVER=dummy "$game" --headless --script "$prep" --data-dir "$1" --seed 1 >/dev/null 2>&1
}

# $1 name, $2 seconds to settle, $3 1 to press the pause button, then the game's arguments.
run_game() {
  name=$1 settle=$2 pause=$3
  shift 3
  player "$work/$name"
  "$game" --data-dir "$work/$name" --seed 1 -q "$@" >/dev/null 2>&1 &
  pid=$!
  sleep "$settle"
  if [ "$pause" = 1 ]; then
    # The pause button, top left: world (-452, 800) is pixel (44, 80) of the 540 x 960 window.
    win=$(xdotool search --sync --name '^Quorbit$' | head -1)
    xdotool mousemove --window "$win" 44 80 click 1
    sleep 2
  fi
  measure "$pid"
  stop "$pid"
}

"$bare" >/dev/null 2>&1 &
bpid=$!
sleep 2
set -- $(measure "$bpid")
bare_cpu=$1 bare_x=$2
stop "$bpid"

print_row() {
  figure=$1 goal=$2
  set -- $3
  printf '| idle CPU, %s (window 540 x 960, Xvfb, %s s) | %s | %s %% (+ X server %s %%) | %s %% (+ X server %s %%) |\n' \
    "$figure" "$seconds" "$goal" "$1" "$2" "$bare_cpu" "$bare_x"
}
print_row "start screen" "≤ 2 %" "$(run_game start 8 0)"
print_row "paused board" "≤ 2 %" "$(run_game paused 4 1 --scene 2)"
print_row "running round, untouched" "≤ 30 %" "$(run_game round 3 0 --scene 2)"
