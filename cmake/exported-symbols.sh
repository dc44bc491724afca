#!/bin/sh
# exported-symbols.sh LIBRARY OUTPUT: writes the shared library's exported
# symbols, with the sizes of its data, to OUTPUT when they differ from what
# it holds (an unchanged OUTPUT keeps its time).
set -e
nm -D --defined-only -P "$1" | awk '$2 ~ /^[BDRVu]$/ { print $1, $2, $4; next } { print $1, $2 }' > "$2.new"
if cmp -s "$2.new" "$2"; then rm -f "$2.new"; else mv -f "$2.new" "$2"; fi
