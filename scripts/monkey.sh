#!/usr/bin/env bash
# Runs the monkey on a range of seeds, a few at a time, and ends with its figures: the seeds and events
# played and every seed that broke an invariant (with the scenario that replays it). See
# docs/reliability.md.
#
#   bash scripts/monkey.sh FIRST LAST [EVENTS] [SCENE]     (default 20000 events, the first scene)
#   MONKEY_JOBS=3 bash scripts/monkey.sh 100 149           (3 at once; default 2)
set -euo pipefail
cd "$(dirname "$0")/.."
first=${1:?first seed}
last=${2:?last seed}
events=${3:-20000}
scene=${4:-}
jobs=${MONKEY_JOBS:-2}
bash scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target routeline >/dev/null
out=$(mktemp -d "${TMPDIR:-/tmp}/routeline-monkey-XXXXXX")
game=./build/release/app/routeline
scene_args=()
[ -n "$scene" ] && scene_args=(--scene "$scene")
seq "$first" "$last" | xargs -P "$jobs" -I{} bash -c \
  '"$0" monkey --seed "$1" --events "$2" --replay-out "$3/seed-$1.scn" "${@:4}" > "$3/seed-$1.txt" 2>&1 || true' \
  "$game" {} "$events" "$out" "${scene_args[@]}"
held=0
broke=0
for seed in $(seq "$first" "$last"); do
  if grep -q "every invariant held" "$out/seed-$seed.txt"; then
    held=$((held + 1))
  else
    broke=$((broke + 1))
    echo "seed $seed: $(grep -m1 '^monkey: seed' "$out/seed-$seed.txt" || tail -1 "$out/seed-$seed.txt")"
    [ -f "$out/seed-$seed.scn" ] && echo "  replay: $game monkey --play $out/seed-$seed.scn"
  fi
done
echo "monkey: seeds $first-$last${scene:+ from $scene}, $events events each: $held held every invariant ($((held * events)) events), $broke broke one (results in $out)"
[ "$broke" -eq 0 ]
