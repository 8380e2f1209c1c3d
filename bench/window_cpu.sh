#!/bin/bash
# The whole process's CPU while the game shows its title full screen in a
# virtual X server (Xvfb: software GL, as on a machine without a GL driver),
# at the given screen sizes, with the fill scaling and with whole multiples
# only. Two runs of the program, to frame FIRST and to frame LAST, and the
# difference between them: the CPU time a title frame costs, given as the
# share of one core at 60 frames a second (what a player's machine spends),
# and the frame rate the run reached (below 60, this machine was too busy).
#   bench/window_cpu.sh BUILD [WxH ...]
set -e
build=$(cd "$1" && pwd)
shift
sizes=${*:-1366x768 1920x1080}
first=${FIRST:-400} last=${LAST:-1000}
display=:$((200 + $$ % 500))
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Seconds of CPU (user + system, all threads) and of wall clock for one run.
measure() {  # frames scale
  TIMEFORMAT='%U %S %R'
  { time (cd "$build" && DISPLAY=$display SDL_AUDIODRIVER=dummy XDG_DATA_HOME="$scratch" \
      XDG_CONFIG_HOME="$scratch" ./lun-tavo --scale "$2" --data "$build" --frames "$1" > /dev/null 2>&1); } 2>&1
}
run() {  # size scale
  Xvfb "$display" -screen 0 "$1x24" -nolisten tcp > /dev/null 2>&1 &
  xvfb=$!
  sleep 1
  short=$(measure $first "$2")
  long=$(measure $last "$2")
  kill $xvfb; wait $xvfb 2> /dev/null || true
  echo "$short $long" | awk -v s="$1" -v m="$2" -v n=$((last - first)) '{
    cpu = ($4 + $5) - ($1 + $2); wall = $6 - $3
    printf "%-10s %-6s %5.1f %% of a core at 60 fps (%.2f ms a frame; %.0f fps reached)\n",
           s, m, 100 * 60 * cpu / n, 1000 * cpu / n, n / wall }'
}
echo "the title full screen under Xvfb, whole process, frames $first to $last:"
for size in $sizes; do
  run "$size" fill
  run "$size" whole
done
