#!/bin/bash
# The whole process's CPU (every thread, the renderer's own included) while the
# game runs full screen in a virtual X server: Xvfb, where GL is Mesa's
# software rasteriser (LIBGL_ALWAYS_SOFTWARE=1), as on a machine without a GL
# driver. For each screen size, scaling (fill, whole multiples), screen (the
# title; a busy stage, the boss's stage replayed from a game the planner
# plays) and focus (the window focused; the focus taken away once it shows,
# which opens the pause menu over the stage):
# two runs of the program, to frame FIRST and to frame LAST, pinned to the
# same cores, and the difference between them. The cost of a frame is given
# as the share of one core at the game's own rate (1000 / 31 = 32.26 frames a
# second: what a player's machine spends), beside the frame rate the run
# reached (below 32, this machine was too busy) and the load average.
# Older games of the kind are measured beside ours where they are installed
# (the same server and cores, CPU over PEER_SECONDS).
#   bench/window_cpu.sh BUILD [WxH ...]
# Environment: SCALES="fill whole", SCREENS="title stage", FOCUS="focused
# unfocused", RUNS=1 (runs of each case), CPUS=0,1 (the cores for taskset),
# WM=openbox (a window manager; none by default), PEERS=1 (0: ours alone).
set -e
build=$(cd "$1" && pwd)
shift
sizes=${*:-1366x768 1920x1080 2560x1440}
scales=${SCALES:-fill whole}
screens=${SCREENS:-title stage}
focus=${FOCUS:-focused unfocused}
runs=${RUNS:-1}
cpus=${CPUS:-0,1}
rate=32.258  # frames a second: one every 31 ms
display=:$((200 + $$ % 500))
scratch=$(mktemp -d)
xvfb="" wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2> /dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2> /dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
export LIBGL_ALWAYS_SOFTWARE=1

# The busy stage: the boss's stage as the planner plays it, made once per build.
stage_replay="$build/bench-stage2.qv"
if [[ " $screens " == *" stage "* ]] && [ ! -s "$stage_replay" -o "$build/lun-tavo" -nt "$stage_replay" ]; then
  (cd "$build" && ./lun-tavo --headless --save-dir "$scratch/plan" --autoplay "$stage_replay" --stage 2 > /dev/null)
fi

# Frames of each screen measured: the title once its pictures are in, the
# stage where several hundred shots are in flight.
first_of() { [ "$1" = title ] && echo "${FIRST:-300}" || echo "${STAGE_FIRST:-500}"; }
last_of() { [ "$1" = title ] && echo "${LAST:-700}" || echo "${STAGE_LAST:-1200}"; }

# Takes the focus from the game's window once it shows: the window is given
# the focus, then the root window takes it, and again whenever the window
# has it back (a window being mapped may take it after the first time),
# until it has stayed away for a second.
unfocus() {
  local window="" root focused calm=0
  for _ in $(seq 400); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Lun Tavo$' 2> /dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -z "$window" ] && return
  root=$(DISPLAY=$display xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  DISPLAY=$display xdotool windowfocus "$window" 2> /dev/null || true
  sleep 0.2
  DISPLAY=$display xdotool windowfocus "$root" 2> /dev/null || true
  for _ in $(seq 40); do
    sleep 0.25
    focused=$(DISPLAY=$display xdotool getwindowfocus 2> /dev/null || true)
    if [ "$focused" = "$window" ]; then
      calm=0
      DISPLAY=$display xdotool windowfocus "$root" 2> /dev/null || true
    else
      calm=$((calm + 1))
    fi
    [ "$calm" -ge 4 ] && break
  done
}

# Seconds of CPU (user + system, all threads) and of wall clock for one run.
measure() {  # frames scale screen focus
  local args=(--scale "$2" --data "$build" --frames "$1")
  [ "$3" = stage ] && args+=(--replay "$stage_replay" --stage 2)
  TIMEFORMAT='%U %S %R'
  { time (
    cd "$build"
    DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$scratch" XDG_CONFIG_HOME="$scratch" \
      taskset -c "$cpus" ./lun-tavo "${args[@]}" > /dev/null 2>&1 &
    game=$!
    [ "$4" = unfocused ] && unfocus
    wait $game
  ); } 2>&1
}

start_server() {  # size
  Xvfb "$display" -screen 0 "$1x24" -nolisten tcp > /dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do DISPLAY=$display xdpyinfo > /dev/null 2>&1 && break; sleep 0.05; done
  if [ -n "$WM" ]; then
    DISPLAY=$display "$WM" > /dev/null 2>&1 &
    wm=$!
    sleep 1
  fi
}
stop_server() {
  [ -n "$wm" ] && { kill "$wm"; wait "$wm" 2> /dev/null || true; }
  kill "$xvfb"
  wait "$xvfb" 2> /dev/null || true
  wm="" xvfb=""
}

load() { cut -d ' ' -f 1 /proc/loadavg; }

echo "whole process under Xvfb (software GL), pinned to cores $cpus, % of a core at $rate frames a second:"
printf '%-10s %-6s %-6s %-10s %7s %9s %9s %6s\n' size scale screen focus "% core" "ms/frame" "fps" load
for size in $sizes; do
  start_server "$size"
  for scale in $scales; do
    for screen in $screens; do
      for f in $focus; do
        for _ in $(seq "$runs"); do
          first=$(first_of "$screen") last=$(last_of "$screen")
          l=$(load)
          short=$(measure "$first" "$scale" "$screen" "$f")
          long=$(measure "$last" "$scale" "$screen" "$f")
          echo "$short $long" | awk -v s="$size" -v m="$scale" -v sc="$screen" -v f="$f" -v n=$((last - first)) \
            -v rate="$rate" -v l="$l" '{
            cpu = ($4 + $5) - ($1 + $2); wall = $6 - $3
            printf "%-10s %-6s %-6s %-10s %7.1f %9.2f %9.1f %6s\n", s, m, sc, f, 100 * rate * cpu / n,
                   1000 * cpu / n, n / wall, l }'
        done
      done
    done
  done
  stop_server
done

# The peers: CPU over PEER_SECONDS once they have started, full screen at
# each size, as they run by default (most at twice our frame rate).
[ "${PEERS:-1}" = 0 ] && exit 0
peers="rrootage torus-trooper parsec47 noiz2sa"
missing=""
for peer in $peers; do
  exe=$(command -v "$peer" || true)
  if [ -z "$exe" ]; then
    missing="$missing $peer"
    continue
  fi
  for size in $sizes; do
    start_server "$size"
    (cd "$scratch" && HOME="$scratch" DISPLAY=$display SDL_AUDIODRIVER=dummy exec taskset -c "$cpus" "$exe" \
      > /dev/null 2>&1) &
    pid=$!
    sleep "${PEER_WARMUP:-3}"
    ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
    t0=$(ticks) w0=$(date +%s.%N)
    sleep "${PEER_SECONDS:-10}"
    t1=$(ticks) w1=$(date +%s.%N)
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    awk -v p="$peer" -v s="$size" -v t=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v w0="$w0" -v w1="$w1" \
      -v l="$(load)" 'BEGIN { printf "%-14s %-10s %7.1f %% of a core (its own rate)   load %s\n", p, s,
        100 * t / hz / (w1 - w0), l }'
    stop_server
  done
done
[ -n "$missing" ] && echo "not installed, not measured:$missing"
exit 0
