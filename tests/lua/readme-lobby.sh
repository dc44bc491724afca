#!/usr/bin/env bash
# readme-lobby.sh SOURCE_DIR
# The first ```lua block under "## Talking to a game server" in README.md must
# stand, line for line and in one piece, in samples/lobby/src/main.lua.
set -u
root=$1
block=$(mktemp)
trap 'rm -f "$block"' EXIT
awk '/^## Talking to a game server/ { section = 1; next }
     section && /^## / { exit }
     section && !inside && /^```lua$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$root/README.md" >"$block"
python3 - "$block" "$root/samples/lobby/src/main.lua" <<'PY'
import sys
block = open(sys.argv[1]).read().splitlines()
main = open(sys.argv[2]).read().splitlines()
if not block:
    sys.exit("FAIL: README.md has no ```lua block under \"## Talking to a game server\"")
if not any(main[i:i + len(block)] == block for i in range(len(main) - len(block) + 1)):
    first = next((line for line in block if line not in main), block[0])
    sys.exit("FAIL: the README's lobby example is not in samples/lobby/src/main.lua; first line not found: " + first)
PY
