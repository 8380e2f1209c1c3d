#!/bin/sh
# The node build of the game is the desktop's game: it replays the recorded
# full game to the line the golden test expects, and the screens it presents
# are byte for byte the native program's at steps through the logo, the
# title, the story and the first stage. The page's data is the native archive.
#
#   node_replay.sh NATIVE_EXE NODE_JS GAME_FOLDER SOURCE_DIR WORK_DIR [SITE_DIR]
set -e
native=$1 node_js=$2 game=$3 src=$4 work=$5 site=$6
rm -rf "$work" && mkdir -p "$work/native" "$work/node"
fail() { echo "$*" >&2; exit 1; }

want=$(sed -n 's/.*EXPECT_EQ(out, "\(frames=[^\\]*\)\\n");/\1/p' "$src/tests/test_golden.cpp")
[ -n "$want" ] || fail "no golden line in tests/test_golden.cpp"
got=$(node "$node_js" --headless --nodraw --data "$game" --save-dir "$work/node/sd" \
  --replay "$src/tests/data/full-game.qv")
[ "$got" = "$want" ] || fail "node replayed the full game to '$got', the golden line is '$want'"

steps="0 400 1200 2500 4000 5600"
last=5601
for who in native node; do
  set --
  for s in $steps; do set -- "$@" --shot "$s:$work/$who/$s.png"; done
  if [ $who = native ]; then
    "$native" --headless --data "$game" --save-dir "$work/$who/sd" --frames $last \
      --replay "$src/tests/data/full-game.qv" "$@" >/dev/null
  else
    node "$node_js" --headless --data "$game" --save-dir "$work/$who/sd" --frames $last \
      --replay "$src/tests/data/full-game.qv" "$@" >/dev/null
  fi
done
for s in $steps; do
  [ -s "$work/native/$s.png" ] || fail "the native program wrote no screen at step $s"
  cmp "$work/native/$s.png" "$work/node/$s.png" || fail "the screens at step $s differ"
done
if [ -n "$site" ]; then
  cmp "$site/lun-tavo.data" "$game/data/res.qv" || fail "the page's data is not the native archive"
fi
echo "node: $got; screens at steps $steps identical to the native program's"
