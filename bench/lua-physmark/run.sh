#!/usr/bin/env bash
# run.sh BENCH_BUILD_DIR: the Lua physmark as game-client runs it, at 500 and
# 1,500 boxes, one process each; prints ms per frame and per step of each.
set -u
dir=$1
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT

for n in 500 1500; do
    LUA_PHYSMARK_BODIES=$n timeout 900 "$dir/game-client" -workdir "$here" >"$out" 2>&1
    code=$?
    if [ $code -ne 0 ] || ! grep -q "lua-physmark $n bodies" "$out"; then
        echo "lua-physmark: game-client ended with $code at $n bodies"
        tail -20 "$out"
        exit 1
    fi
    sed -n "s/.*\(lua-physmark $n bodies: .*\)/game-client: \1/p" "$out"
done
