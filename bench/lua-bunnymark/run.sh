#!/usr/bin/env bash
# run.sh BENCH_BUILD_DIR: the C++ sprite benchmark and the Lua bunnymark in
# one run (same display, same build); prints both and their ratio in ms per
# frame at 1,000 and 10,000 sprites.
set -u
dir=$1
here=$(cd "$(dirname "$0")" && pwd)
cpp_out=$(mktemp)
lua_out=$(mktemp)
trap 'rm -f "$cpp_out" "$lua_out"' EXIT

"$dir/bench/bench_SpriteBench" | tee "$cpp_out"
timeout 900 "$dir/game-client" -workdir "$here" >"$lua_out" 2>&1
code=$?
grep "\] lua-bunnymark" "$lua_out"
if [ $code -ne 0 ] || ! grep -q "lua-bunnymark 10000 sprites" "$lua_out"; then
    echo "lua-bunnymark: game-client ended with $code"
    tail -20 "$lua_out"
    exit 1
fi

# Google Benchmark's "Time" column (ms) of BM_MovingSprites/<n>.
cpp_ms() { awk -v n="$1" '$1 ~ "^BM_MovingSprites/" n "/" { print $2 }' "$cpp_out"; }
lua_ms() { sed -n "s/.*lua-bunnymark $1 sprites: \([0-9.]*\) ms per frame.*/\1/p" "$lua_out"; }

echo
printf '%-8s %14s %14s %9s\n' sprites "C++ ms/frame" "Lua ms/frame" "Lua/C++"
for n in 1000 10000; do
    c=$(cpp_ms $n)
    l=$(lua_ms $n)
    ratio=$(awk -v l="$l" -v c="$c" 'BEGIN { if (c > 0) printf "%.2f", l / c; else print "-" }')
    printf '%-8s %14s %14s %9s\n' "$n" "${c:--}" "${l:--}" "$ratio"
done
