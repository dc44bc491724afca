#!/usr/bin/env bash
# run.sh BENCH_BUILD_DIR: the sprite benchmark, whose C++ and Lua rows move
# the same sprites in the same window, then draw the same director frame
# and wait for it (glFinish), timed by one clock (the benchmark's wall time
# per frame, 300 frames); prints both and their ratio in ms per frame at
# 1,000 and 10,000 sprites. Then the Lua bunnymark as game-client runs it
# (its time of a frame is the director's delta, no glFinish), and again
# with a 1 x 1 texture, where the fill no longer hides the per-sprite work,
# and how its time grows from 1,000 to 10,000 sprites.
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
# Google Benchmark's "Time" column (ms) of <row>/<n>; its "CPU" column (the
# main thread's time, without the driver's threads) with a third argument 4.
row_ms() { awk -v r="$1" -v n="$2" -v c="${3:-2}" '$1 ~ "^" r "/" n "/" { print $c }' "$cpp_out"; }
ratio() { awk -v l="$1" -v c="$2" 'BEGIN { if (c > 0) printf "%.2f", l / c; else print "-" }'; }
lua_ms() { sed -n "s/.*lua-bunnymark $1 sprites: \([0-9.]*\) ms per frame.*/\1/p" "${2:-$lua_out}"; }

echo
printf '%-8s %14s %14s %9s %12s %12s %9s\n' sprites "C++ ms/frame" "Lua ms/frame" "Lua/C++" "C++ CPU ms" "Lua CPU ms" "Lua/C++"
for n in 1000 10000; do
    c=$(row_ms BM_MovingSprites $n)
    l=$(row_ms BM_MovingSpritesLua $n)
    cc=$(row_ms BM_MovingSprites $n 4)
    lc=$(row_ms BM_MovingSpritesLua $n 4)
    printf '%-8s %14s %14s %9s %12s %12s %9s\n' "$n" "${c:--}" "${l:--}" "$(ratio "$l" "$c")" "${cc:--}" "${lc:--}" \
        "$(ratio "$lc" "$cc")"
done

echo
bunnymark "$lua_out"
printf 'game-client: %s ms per frame at 1000 sprites, %s ms at 10000\n' "$(lua_ms 1000)" "$(lua_ms 10000)"

bunnymark "$dot_out" res/dot.png
small=$(lua_ms 1000 "$dot_out")
large=$(lua_ms 10000 "$dot_out")
echo
printf '1 x 1 texture: %s ms at 1000 sprites, %s ms at 10000: %s times\n' "$small" "$large" \
    "$(ratio "$large" "$small")"
