#!/bin/sh
# Plays the recorded full game undrawn and drawn with this build and with a
# build of an earlier commit, in turn, and prints the speeds and their ratios.
# The earlier commit is checked out as a git worktree under the build folder
# and built there once; later runs reuse it.
#   bench/compare.sh BUILD COMMIT [ROUNDS]     (CPUS=3 pins the runs to core 3)
set -e
build=$(cd "$1" && pwd)
commit=$2
rounds=${3:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
game="$root/tests/data/full-game.qv"
old="$build/compare/$commit"

if [ ! -d "$old/src" ]; then
  # (--force: a worktree once made here and since deleted is made again.)
  git -C "$root" worktree add --force --detach "$old/src" "$commit" > /dev/null
fi
if [ ! -f "$old/build/CMakeCache.txt" ]; then
  cmake -S "$old/src" -B "$old/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
cmake --build "$old/build" -j "${JOBS:-2}" --target lun-tavo assets > /dev/null

# The best of the rounds, in frames per second: one run's `--timedemo` line;
# on the cores CPUS names (taskset) when it is set: on a shared machine pin
# both builds to the same core.
fps() {  # exe data-dir [--nodraw]
  exe=$1 dir=$2; shift 2
  (cd "$dir" && ${CPUS:+taskset -c "$CPUS"} "$exe" --headless --timedemo "$@" --replay "$game") |
    sed -n 's/^fps=\([0-9.]*\).*/\1/p'
}
best() {
  printf '%s\n' "$@" | sort -g | tail -n 1
}
new_nodraw="" old_nodraw="" new_drawn="" old_drawn=""
i=0
while [ "$i" -lt "$rounds" ]; do
  new_nodraw="$new_nodraw $(fps "$build/lun-tavo" "$build" --nodraw)"
  old_nodraw="$old_nodraw $(fps "$old/build/lun-tavo" "$old/build" --nodraw)"
  new_drawn="$new_drawn $(fps "$build/lun-tavo" "$build")"
  old_drawn="$old_drawn $(fps "$old/build/lun-tavo" "$old/build")"
  i=$((i + 1))
done
# Real time is the game's own: a frame every 31 ms, 32.26 frames a second.
report() {  # name new-list old-list
  n=$(best $2) o=$(best $3)
  awk -v name="$1" -v n="$n" -v o="$o" -v c="$commit" 'BEGIN {
    rate = 1000 / 31
    printf "%-8s this build %9.0f fps (%6.0fx real time)   %s %9.0f fps (%6.0fx)   ratio %.3f\n",
           name, n, n / rate, c, o, o / rate, n / o }'
}
echo "the recorded full game, best of $rounds rounds, the two builds in turn (load $(cut -d ' ' -f 1-3 /proc/loadavg)):"
report undrawn "$new_nodraw" "$old_nodraw"
report drawn "$new_drawn" "$old_drawn"
