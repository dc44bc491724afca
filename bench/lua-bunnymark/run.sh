#!/usr/bin/env bash
# run.sh BENCH_BUILD_DIR: the C++ sprite benchmark and the Lua bunnymark in
# one run (same display, same build); prints both and their ratio in ms per
# frame at 1,000 and 10,000 sprites. Then the Lua bunnymark again with a
# 1 x 1 texture, where the fill no longer hides the per-sprite work, and how
# its time grows from 1,000 to 10,000 sprites.
set -u
dir=$1
here=$(cd "$(dirname "$0")" && pwd)
cpp_out=$(mktemp)
lua_out=$(mktemp)
dot_out=$(mktemp)
trap 'rm -f "$cpp_out" "$lua_out" "$dot_out"' EXIT

"$dir/bench/bench_SpriteBench" | tee "$cpp_out"

# bunnymark OUT [TEXTURE]: one run of the Lua bunnymark into OUT.
bunnymark() {
    LUA_BUNNYMARK_TEXTURE=${2:-res/bunny.png} timeout 900 "$dir/game-client" -workdir "$here" >"$1" 2>&1
    local code=$?
    grep "\] lua-bunnymark" "$1"
    if [ $code -ne 0 ] || ! grep -q "lua-bunnymark 10000 sprites" "$1"; then
        echo "lua-bunnymark: game-client ended with $code"
        tail -20 "$1"
        exit 1
    fi
}
bunnymark "$lua_out"

# Google Benchmark's "Time" column (ms) of BM_MovingSprites/<n>.
cpp_ms() { awk -v n="$1" '$1 ~ "^BM_MovingSprites/" n "/" { print $2 }' "$cpp_out"; }
lua_ms() { sed -n "s/.*lua-bunnymark $1 sprites: \([0-9.]*\) ms per frame.*/\1/p" "${2:-$lua_out}"; }

echo
printf '%-8s %14s %14s %9s\n' sprites "C++ ms/frame" "Lua ms/frame" "Lua/C++"
for n in 1000 10000; do
    c=$(cpp_ms $n)
    l=$(lua_ms $n)
    ratio=$(awk -v l="$l" -v c="$c" 'BEGIN { if (c > 0) printf "%.2f", l / c; else print "-" }')
    printf '%-8s %14s %14s %9s\n' "$n" "${c:--}" "${l:--}" "$ratio"
done

bunnymark "$dot_out" res/dot.png
small=$(lua_ms 1000 "$dot_out")
large=$(lua_ms 10000 "$dot_out")
echo
printf '1 x 1 texture: %s ms at 1000 sprites, %s ms at 10000: %s times\n' "$small" "$large" \
    "$(awk -v s="$small" -v l="$large" 'BEGIN { if (s > 0) printf "%.1f", l / s; else print "-" }')"
