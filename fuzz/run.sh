#!/bin/sh
# Builds every fuzz target with clang, seeds each corpus from the shipped files
# (the staged tree of a normal build in $BUILD) and runs each target for
# SECONDS seconds. `make fuzz` runs them briefly; FUZZ_SECONDS=600 is the long run.
# Every target runs even when one fails; the last line names the failed ones
# and the exit status is 1.
set -e
SECONDS_EACH=${1:-30}
BUILD=${BUILD:-build}
OUT=${FUZZ_BUILD:-build-fuzz}
JOBS=${JOBS:-$(nproc)}
TARGETS="fuzz_archive fuzz_decompress fuzz_savefile fuzz_scripts fuzz_image fuzz_ogg fuzz_lookup fuzz_payloads fuzz_settings fuzz_records"

CC=clang CXX=clang++ cmake -S . -B "$OUT" -DLUNTAVO_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$OUT" -j "$JOBS" --target $TARGETS make_seeds

STAGE="$BUILD/stage/res"
c="$OUT/corpus"
rm -f "$c/fuzz_archive/res.qv"
for t in $TARGETS; do mkdir -p "$c/$t"; done
# The shipped archive is megabytes, past libFuzzer's input limit (it would be
# cut short and read as damaged): a small archive of a few shipped files seeds
# the archive target instead.
if [ -d "$STAGE" ] && [ -x "$BUILD/qvpack" ]; then
  small="$OUT/small-tree"
  rm -rf "$small" && mkdir -p "$small/game" "$small/roll"
  cp "$STAGE/game/stg0.txt" "$STAGE/game/nv0.txt" "$small/game/" 2>/dev/null || true
  cp "$STAGE/roll/roll.txt" "$small/roll/" 2>/dev/null || true
  cp "$STAGE/mirel.mrl" "$small/" 2>/dev/null || true
  "$BUILD/qvpack" pack "$small" "$c/fuzz_archive/small.qv" > /dev/null
fi
if [ -d "$STAGE" ]; then
  find "$STAGE" -name '*.txt' -exec cp {} "$c/fuzz_scripts/" \;
  find "$STAGE" \( -name '*.png' -o -name '*.jpg' \) -size -48k -exec cp {} "$c/fuzz_image/" \;
  find "$STAGE" -name 'se*.ogg' -size -64k -exec cp {} "$c/fuzz_ogg/" \;
fi
"$OUT/make_seeds" "$c/fuzz_ogg" "$c/fuzz_settings"
printf 'data/res/game/stg0.txt' > "$c/fuzz_lookup/stage"
printf 'data/res/../res/./SYSTEM//back.JPG' > "$c/fuzz_lookup/dots"
printf '/abs/data\\res\\game' > "$c/fuzz_lookup/mixed"
printf 'data/res/system/\203\134a' > "$c/fuzz_lookup/lead-byte"
printf '\000\000\000\001' > "$c/fuzz_payloads/one"
printf '{"version": 1, "music_volume": 7, "keys": {"z": "W"}, "scaling": "whole"}' > "$c/fuzz_settings/one"
printf '{"version": 1, "game": "1.0", "data": "0123456789abcdef", "kind": "game", "summary": "frames=794 score=12 lives=0 stage=1 cleared=0"}' > "$c/fuzz_records/record"
printf '{"version": 1, "replays": [{"size": 11888, "digest": "f7724a3e55860dc1", "summary": "frames=14565 score=6697 lives=2 stage=2 cleared=1"}]}' > "$c/fuzz_records/index"
printf '\144\000\000\0002009_01_01_00_00_00\000\003\000\000\000' > "$c/fuzz_payloads/entry"
printf '\006\000\000\000\004\000\000\000' > "$c/fuzz_payloads/config"
# One replay named by two entries: a damaged table, which the game refuses.
printf '\144\000\000\0002009_01_01_00_00_00\000\003\000\000\000\144\000\000\0002009_01_01_00_00_00\000\003\000\000\000' > "$c/fuzz_payloads/twice"

export LSAN_OPTIONS="suppressions=$(realpath fuzz/lsan.supp)"
# Every target runs, whatever an earlier one found; the end names those that
# failed and the status says so.
failed=""
for t in ${ONLY:-$TARGETS}; do
  echo "== $t: $SECONDS_EACH s"
  # Absolute paths: some targets change into their scratch folder.
  if "$(realpath "$OUT/$t")" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
      "$(realpath "$c/$t")" 2>"$OUT/$t.log"; then
    grep -E '^(stat::number_of_executed_units|stat::new_units_added)|cov: ' "$OUT/$t.log" | tail -3
  else
    tail -40 "$OUT/$t.log"
    echo "== $t FAILED (its log: $OUT/$t.log)"
    failed="$failed $t"
  fi
done
if [ -n "$failed" ]; then
  echo "== failed:$failed"
  exit 1
fi
echo "== every target ran clean"
