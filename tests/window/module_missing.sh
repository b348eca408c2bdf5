#!/bin/sh
# The window's module missing or broken: playing in a window and a scenario with --window each stop
# with exit code 2 and one line naming the module's file and what is wrong with it, before anything
# else happens; headless runs of the same copy still work.
#   module_missing.sh ROUTELINE SCENARIO CONTENT
set -u
routeline="$1"
scenario="$2"
content="$3"
dir=$(mktemp -d "${TMPDIR:-/tmp}/routeline-module.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
cp "$routeline" "$dir/routeline" || exit 1
module="$dir/routeline-window.so"
failed=0

expect() { # what: the case; reason: what the line must also say
    what="$1"
    reason="$2"
    for run in play sim; do
        if [ "$run" = play ]; then
            out=$("$dir/routeline" --data-dir "$dir/data" 2>&1)
            code=$?
            hint="play without a window with: routeline --headless"
        else
            out=$("$dir/routeline" sim "$scenario" --window 2>&1)
            code=$?
            hint="play the scenario headless without --window"
        fi
        lines=$(printf '%s\n' "$out" | wc -l)
        if [ "$code" -ne 2 ] || [ "$lines" -ne 1 ] ||
            ! printf '%s\n' "$out" | grep -qF "the window's module $module" ||
            ! printf '%s\n' "$out" | grep -qF "$reason" ||
            ! printf '%s\n' "$out" | grep -qF "$hint"; then
            echo "FAILED ($what, $run): exit code $code, $lines lines:"
            printf '%s\n' "$out" | sed 's/^/  /'
            failed=1
        else
            echo "ok ($what, $run): $out"
        fi
    done
}

expect "no module" "No such file or directory"
printf 'not a library\n' >"$module"
expect "not a library" "could not be loaded"
# A real library, but not the window's.
cp "$(ldd "$routeline" | awk '$1 ~ /^libz\.so/ { print $3 }')" "$module" 2>/dev/null ||
    cp /lib/x86_64-linux-gnu/libc.so.6 "$module"
expect "another library" "has no entry point"

rm -f "$module"
if ! "$dir/routeline" autoplay --track career --level 1 --content "$content" >/dev/null 2>&1; then
    echo "FAILED: a headless run without the module"
    failed=1
fi
exit $failed
