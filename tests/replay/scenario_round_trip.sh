#!/bin/sh
# Records a scenario with `sim --record`, replays the recording headless, and checks that the replay
# says it came to the same world, log and saves and that its timeline is the scenario's line for line.
# Usage: scenario_round_trip.sh ROUTELINE SCENARIO CONTENT
set -u
routeline=$1
scenario=$2
content=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$routeline" sim "$scenario" --content "$content" --record "$dir/run.rlr" >"$dir/recorded.txt" ||
    { cat "$dir/recorded.txt"; exit 1; }
"$routeline" replay "$dir/run.rlr" --content "$content" >"$dir/replayed.txt"
code=$?
tail -n 3 "$dir/replayed.txt"
[ $code -eq 0 ] || { echo "the replay exited $code"; exit 1; }
grep '^\[' "$dir/recorded.txt" >"$dir/recorded.log"
grep '^\[' "$dir/replayed.txt" >"$dir/replayed.log"
diff "$dir/recorded.log" "$dir/replayed.log" || { echo "the timelines differ"; exit 1; }
grep -q '^SAME ' "$dir/replayed.txt"
