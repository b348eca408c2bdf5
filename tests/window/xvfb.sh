#!/bin/sh
# Runs a command under a virtual X server of its own: xvfb.sh WxHxD COMMAND [ARGS...]
# The server picks a free display itself and reports it (-displayfd), so window tests started in
# parallel never race for the same display number as `xvfb-run -a` can.
set -u
screen="$1"
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/routeline-xvfb.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
cleanup() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT INT TERM
tries=0
while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 200 ]; then
        echo "xvfb.sh: the virtual X server did not start:" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
"$@"
