#!/bin/sh
# Runs a command under a virtual X server of its own: xvfb.sh WxHxD COMMAND [ARGS...]
# Window tests start side by side, so each server takes a display number of its own drawn at random
# from a wide range (another number if that one is taken), and says through -displayfd when it is
# ready. Lowest-free numbers, as `xvfb-run -a` picks them, get reused the moment a server ends, and a
# server that is just ending can still remove its successor's socket. The server never resets when its
# last client leaves (-noreset): a test that closes its window and opens the next would otherwise find
# no display while the server starts over.
set -u
screen="$1"
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/routeline-xvfb.XXXXXX") || exit 1
server=
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT INT TERM
attempt=0
while :; do
    attempt=$((attempt + 1))
    number=$(( $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 30000 + 1000 ))
    : >"$dir/display"
    Xvfb ":$number" -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" >"$dir/log" 2>&1 &
    server=$!
    tries=0
    while [ ! -s "$dir/display" ] && kill -0 "$server" 2>/dev/null && [ "$tries" -lt 400 ]; do
        tries=$((tries + 1))
        sleep 0.05
    done
    if [ -s "$dir/display" ]; then
        break
    fi
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=
    if [ "$attempt" -ge 10 ]; then
        echo "xvfb.sh: the virtual X server did not start:" >&2
        cat "$dir/log" >&2
        exit 1
    fi
done
DISPLAY=":$number"
export DISPLAY
"$@"
