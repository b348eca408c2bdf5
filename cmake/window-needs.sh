#!/bin/sh
# What the window's module takes from the executable that loads it, as linker options for the
# executable: one --undefined=SYMBOL for each symbol the module leaves undefined that one of our own
# static libraries defines, so that the executable holds it even where a headless run never calls it
# (the sound mixer, say). The file is rewritten only when it changes, so the executable is linked again
# only then.
#   window-needs.sh NM MODULE OUT ARCHIVE...
set -eu
nm=$1
module=$2
out=$3
shift 3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$nm" -D --undefined-only "$module" | awk '$1 == "U" { print $2 }' | sort -u >"$tmp/needs"
"$nm" --defined-only "$@" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBRVWu]$/ { print $3 }' | sort -u >"$tmp/ours"
comm -12 "$tmp/needs" "$tmp/ours" | sed 's/^/--undefined=/' >"$tmp/out"
if ! cmp -s "$tmp/out" "$out" 2>/dev/null; then
  cp "$tmp/out" "$out"
fi
