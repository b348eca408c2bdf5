#!/bin/sh
# Records a drive of career level 1 from the first scene (privacy notice, menus, the level, its
# completion and payout) with the autopilot driving through the input, replays it headless, and checks
# that the replay says it came to the same world, log and saves, that its log timeline is the
# recording's line for line, and that the drive was paid.
# Usage: round_trip.sh ROUTELINE CONTENT
set -u
routeline=$1
content=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$routeline" autoplay --track career --level 1 --from-start --record "$dir/drive.rlr" --content "$content" \
    >"$dir/recorded.txt" || { cat "$dir/recorded.txt"; echo "the recorded drive did not complete"; exit 1; }
"$routeline" replay "$dir/drive.rlr" --content "$content" >"$dir/replayed.txt"
code=$?
cat "$dir/replayed.txt" | tail -n 3
[ $code -eq 0 ] || { echo "the replay exited $code"; exit 1; }
# The game's log lines ("[frame] text"), without the autopilot's own reports ("[frame] 12.34 s: ...").
grep '^\[' "$dir/recorded.txt" | grep -v '^\[[0-9]*\] [0-9.]* s: ' >"$dir/recorded.log"
grep '^\[' "$dir/replayed.txt" >"$dir/replayed.log"
diff "$dir/recorded.log" "$dir/replayed.log" || { echo "the timelines differ"; exit 1; }
[ -s "$dir/recorded.log" ] || { echo "the recording logged nothing"; exit 1; }
grep -q '^outcome saved int "cash" 2000$' "$dir/drive.rlr" || { echo "the drive was not paid"; exit 1; }
grep -q '^SAME ' "$dir/replayed.txt" || exit 1
echo "replayed $(grep -c '^frame' "$dir/drive.rlr") frames: the same timeline ($(wc -l <"$dir/recorded.log") lines) and saves"
