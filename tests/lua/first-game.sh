#!/usr/bin/env bash
# first-game.sh CLIENT SOURCE_DIR
# The README's first game. The first ```lua block under "## Write your first
# game" must be tests/lua/first-game/src/main.lua line for line (the first
# differing line is named); then that project, with the hello sample's font
# in its res/, runs without a script error or a missing file and ends with
# code 0 when Escape is pressed in its window.
set -u
client=$1 root=$2
readme=$root/README.md
main=$root/tests/lua/first-game/src/main.lua

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk '/^## Write your first game/ { section = 1; next }
     section && /^## / { exit }
     section && !inside && /^```lua$/ { inside = 1; start = NR; next }
     inside && /^```$/ { exit }
     inside { print }' "$readme" >"$work/readme.lua"
# The README line where the block starts, for the message.
start=$(awk '/^## Write your first game/ { section = 1 } section && /^```lua$/ { print NR; exit }' "$readme")
if [ -z "$start" ]; then
    echo "FAIL: README.md has no \`\`\`lua block under \"## Write your first game\""
    exit 1
fi
if ! cmp -s "$work/readme.lua" "$main"; then
    line=$(diff <(cat -A "$work/readme.lua") <(cat -A "$main") | sed -n 's/^\([0-9]*\).*/\1/p' | head -1)
    echo "FAIL: README.md:$((start + line)) differs from tests/lua/first-game/src/main.lua:$line"
    echo "  README: $(sed -n "${line}p" "$work/readme.lua")"
    echo "  main.lua: $(sed -n "${line}p" "$main")"
    exit 1
fi

cp -r "$root/tests/lua/first-game" "$work/my-game"
cp "$root/samples/hello/res/DejaVuSans.ttf" "$work/my-game/res/"
KEY="my game Escape" CLICK_AFTER="\[LUA-print\] my game runs" \
    REJECT="\[LUA ERROR\]|Can.t found font\(|hero\.png|DejaVuSans\.ttf" \
    "$root/tests/lua/run-project.sh" "$client" "$work/my-game" 0 0 -- "\[LUA-print\] my game runs"
