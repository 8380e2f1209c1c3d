#!/bin/sh
# Runs the test suite as a developer whose own game is running would: HOME,
# XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR in a scratch folder that
# holds a settings file with remapped keys (full screen off), and a save
# folder whose lock another process holds for the whole run. It passes when the
# suite passes and the scratch folder is exactly as it was: the settings
# byte for byte, nothing added, changed or removed, the lock still held.
#
#   scripts/suite_leaves_home_alone.sh [CTEST ARGS...]
#
# BUILD (default build) is a built tree; JOBS (default 4) runs tests side by
# side; with no arguments the suite is `make test`'s (every label but long).
set -eu
BUILD=${BUILD:-build}
JOBS=${JOBS:-4}
[ -x "$BUILD/lun-tavo" ] || { echo "no built game in $BUILD: run make build first" >&2; exit 2; }
command -v flock >/dev/null || { echo "flock (util-linux) is needed to hold the lock" >&2; exit 2; }

root=$(mktemp -d "${TMPDIR:-/tmp}/lt-home-XXXXXX")
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT INT TERM

# The developer's folders, both where the variables point and where a
# program that ignores them would look under HOME.
home="$root/home" config="$root/config" data="$root/data" runtime="$root/runtime"
mkdir -p "$config/lun-tavo" "$data/lun-tavo" "$home/.config/lun-tavo" "$home/.local/share/lun-tavo" "$runtime"
chmod 700 "$runtime"
settings='{"version": 1, "fullscreen": false, "scaling": "whole", "keys": {"z": "Space", "x": "B", "up": "W"}}'
for d in "$config/lun-tavo" "$home/.config/lun-tavo"; do printf '%s\n' "$settings" > "$d/settings"; done
for d in "$data/lun-tavo" "$home/.local/share/lun-tavo" "$runtime"; do : > "$d/lun-tavo.lock"; done
# One process holds every lock, as the developer's running game would: the
# locks go with its open files, and it is the one process to end.
(
  exec 3>>"$data/lun-tavo/lun-tavo.lock" 4>>"$home/.local/share/lun-tavo/lun-tavo.lock" 5>>"$runtime/lun-tavo.lock"
  flock -x 3 && flock -x 4 && flock -x 5 && exec sleep 100000
) &
holder=$!
for l in "$data/lun-tavo/lun-tavo.lock" "$home/.local/share/lun-tavo/lun-tavo.lock" "$runtime/lun-tavo.lock"; do
  while flock -n -x "$l" true; do sleep 0.1; done
done

snapshot() { (cd "$root" && find . -printf '%p %y %s %m %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }
before=$(snapshot)

[ $# -gt 0 ] || set -- -LE long
status=0
(cd "$BUILD" && HOME="$home" XDG_CONFIG_HOME="$config" XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$runtime" \
  ctest --output-on-failure -j "$JOBS" "$@") || status=$?

after=$(snapshot)
touched=0
if [ "$before" != "$after" ]; then
  echo "== the suite touched the developer's folders:"
  printf '%s\n' "$before" > "$root.before"
  printf '%s\n' "$after" > "$root.after"
  diff "$root.before" "$root.after" | sed 's/^/   /' || true
  rm -f "$root.before" "$root.after"
  touched=1
fi
still_held=1
for l in "$data/lun-tavo/lun-tavo.lock" "$home/.local/share/lun-tavo/lun-tavo.lock" "$runtime/lun-tavo.lock"; do
  if flock -n -x "$l" true; then echo "== the lock $l is no longer held"; still_held=0; fi
done
echo "== suite status $status; folders untouched: $([ $touched = 0 ] && echo yes || echo no);" \
  "locks still held: $([ $still_held = 1 ] && echo yes || echo no)"
[ $status = 0 ] && [ $touched = 0 ] && [ $still_held = 1 ]
