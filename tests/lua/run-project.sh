#!/usr/bin/env bash
# run-project.sh CLIENT PROJECT EXPECTED_EXIT TERM_AFTER [CLIENT_ARGS...] -- [PATTERN...]
# Runs the client on the project (with the extra arguments); when TERM_AFTER
# is not 0, sends SIGTERM after that many seconds. Passes when the exit code
# is EXPECTED_EXIT and every PATTERN (grep -E) appears in the output. With
# EXPECT_WINDOW="title WIDTHxHEIGHT" the client's window must also show that
# title at that size. With GAME_SERVER=<path of tools/game-server> that server
# runs on a free port during the test (with SERVER_ARGS after the port) and
# HELLO_SERVER_PORT and LOBBY_SERVER_PORT name it. With
# SECOND_SIGNAL_AFTER=<seconds> a second SIGTERM follows the first after that
# long. With DEBUG_LOG=<file> (removed before the run) every PATTERN must also
# appear in that file. With CLICK="title X Y" one left click lands at (X, Y)
# of that window once a line matching CLICK_AFTER (grep -E) is out. With
# KEY="title keysym" that key (an xdotool key name) is pressed once in that
# window after the click, or once CLICK_AFTER's line is out. With
# REJECT=<pattern> (grep -E) the run fails when any line matches it. With
# SHOW_OUTPUT=1 the client's output is printed after a passing run too.
# With SERVER=<program> that program (which prints "listening on
# 127.0.0.1:PORT") runs during the test and SERVER_PORT names its port. With
# TERM_ON=<pattern> (grep -E) SIGTERM follows the first line that matches
# (with TERM_ON_WITHIN=<seconds>, the run fails when none came in that time).
# With FILE_EXPECT="<file> <pattern>" the file must exist after the run and
# hold a line matching the pattern; with FILE_ABSENT=<file> it must not
# exist (both removed before the run). With TERM_WHEN_SEEN=1 the SIGTERM of
# TERM_AFTER comes once every PATTERN is in the output, TERM_AFTER seconds
# after the settings dump at the latest.
set -u
client=$1 project=$2 expected=$3 term_after=$4
shift 4
args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
[ $# -gt 0 ] && shift

out=$(mktemp)
server_out=$(mktemp)
server=
trap 'rm -f "$out" "$server_out"; [ -n "$server" ] && kill "$server" 2>/dev/null' EXIT
if [ -n "${GAME_SERVER:-}${SERVER:-}" ]; then
    # SERVER_ARGS: the server's options after the port (word-split).
    # shellcheck disable=SC2086
    "${SERVER:-$GAME_SERVER}" 0 ${SERVER_ARGS:-} >"$server_out" 2>&1 &
    server=$!
    for _ in $(seq 1 50); do
        port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$server_out")
        [ -n "$port" ] && break
        sleep 0.1
    done
    if [ -z "${port:-}" ]; then
        echo "FAIL: the game server did not start"
        cat "$server_out"
        exit 1
    fi
    export HELLO_SERVER_PORT=$port LOBBY_SERVER_PORT=$port SERVER_PORT=$port
fi
file_expect=${FILE_EXPECT:-}; file_expect=${file_expect%% *}
[ -n "${FILE_EXPECT:-}" ] && rm -f "$file_expect"
[ -n "${FILE_ABSENT:-}" ] && rm -rf "$FILE_ABSENT"
[ -n "${DEBUG_LOG:-}" ] && rm -f "$DEBUG_LOG"
# LAUNCH=bare gives the project as the only argument before the extra ones,
# LAUNCH=args gives only the extra ones; RELATIVE=1 names the project from
# its parent directory.
if [ "${RELATIVE:-}" = 1 ]; then
    cd "$(dirname "$project")" || exit 1
    project=$(basename "$project")
fi
case "${LAUNCH:-}" in
bare) "$client" "$project" "${args[@]}" >"$out" 2>&1 & ;;
args) "$client" "${args[@]}" >"$out" 2>&1 & ;;
*) "$client" -workdir "$project" "${args[@]}" >"$out" 2>&1 & ;;
esac
pid=$!
window_status=0
if [ -n "${EXPECT_WINDOW:-}" ]; then
    title=${EXPECT_WINDOW% *} size=${EXPECT_WINDOW##* }
    # The window may appear before it takes its final size: look again
    # until it has the size or ten seconds have gone.
    geometry=
    for _ in $(seq 1 50); do
        id=$(xdotool search --name "^${title}\$" 2>/dev/null | head -1)
        geometry=$( [ -n "$id" ] && xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/ *Geometry: //p')
        [ "$geometry" = "$size" ] && break
        sleep 0.2
    done
    if [ "$geometry" != "$size" ]; then
        echo "FAIL: window \"$title\" is ${geometry:-missing}, expected $size"
        window_status=1
    fi
fi
click_status=0
if [ -n "${CLICK:-}" ]; then
    click_y=${CLICK##* } click_rest=${CLICK% *}
    click_x=${click_rest##* } click_title=${click_rest% *}
    click_id=
    for _ in $(seq 1 100); do
        if grep -Eq -- "${CLICK_AFTER:-.}" "$out" 2>/dev/null; then
            click_id=$(xdotool search --name "^${click_title}\$" 2>/dev/null | head -1)
            [ -n "$click_id" ] && break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -n "$click_id" ]; then
        xdotool mousemove --window "$click_id" "$click_x" "$click_y" click 1
    else
        echo "FAIL: no window \"$click_title\" to click"
        click_status=1
    fi
fi
key_status=0
if [ -n "${KEY:-}" ]; then
    key_name=${KEY##* } key_title=${KEY% *}
    key_id=
    for _ in $(seq 1 100); do
        if grep -Eq -- "${CLICK_AFTER:-.}" "$out" 2>/dev/null; then
            key_id=$(xdotool search --name "^${key_title}\$" 2>/dev/null | head -1)
            [ -n "$key_id" ] && break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -n "$key_id" ]; then
        xdotool windowfocus --sync "$key_id" key "$key_name"
    else
        echo "FAIL: no window \"$key_title\" to press $key_name in"
        key_status=1
    fi
fi
term_on_status=0
if [ -n "${TERM_ON:-}" ]; then
    waited=0
    until grep -Eq -- "$TERM_ON" "$out" 2>/dev/null; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "FAIL: the client ended before a line matched $TERM_ON"
            term_on_status=1
            break
        fi
        if [ -n "${TERM_ON_WITHIN:-}" ] && [ "$waited" -ge $((TERM_ON_WITHIN * 50)) ]; then
            echo "FAIL: no line matched $TERM_ON within $TERM_ON_WITHIN s"
            term_on_status=1
            break
        fi
        waited=$((waited + 1))
        sleep 0.02
    done
    kill -TERM "$pid" 2>/dev/null
fi
if [ "$term_after" != 0 ]; then
    # The time counts from the settings dump, which follows the signal
    # handlers: a slow start (a loaded machine, a sanitizer build) is no
    # signal that arrives before them.
    for _ in $(seq 1 300); do
        grep -q "Project Config:" "$out" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ "${TERM_WHEN_SEEN:-}" = 1 ]; then
        for _ in $(seq 1 $((term_after * 50))); do
            seen=1
            for pattern in "$@"; do
                grep -Eq -- "$pattern" "$out" 2>/dev/null || { seen=0; break; }
            done
            [ $seen = 1 ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.02
        done
    else
        sleep "$term_after"
    fi
    kill -TERM "$pid" 2>/dev/null
    if [ -n "${SECOND_SIGNAL_AFTER:-}" ]; then
        sleep "$SECOND_SIGNAL_AFTER"
        kill -TERM "$pid" 2>/dev/null
    fi
fi
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "FAIL: the client did not end"
    cat "$out"
    exit 1
fi
wait "$pid"
code=$?
status=$window_status
[ $click_status -ne 0 ] && status=1
[ $key_status -ne 0 ] && status=1
[ $term_on_status -ne 0 ] && status=1
if [ -n "${FILE_EXPECT:-}" ] && ! grep -Eq -- "${FILE_EXPECT#* }" "$file_expect" 2>/dev/null; then
    echo "FAIL: $file_expect is missing or has no line matching ${FILE_EXPECT#* }"
    status=1
fi
if [ -n "${FILE_ABSENT:-}" ] && [ -e "$FILE_ABSENT" ]; then
    echo "FAIL: $FILE_ABSENT exists"
    status=1
fi
if [ "$code" != "$expected" ]; then
    echo "FAIL: exit code $code, expected $expected"
    status=1
fi
for pattern in "$@"; do
    if ! grep -Eq -- "$pattern" "$out"; then
        echo "FAIL: no line matches: $pattern"
        status=1
    fi
    if [ -n "${DEBUG_LOG:-}" ] && ! grep -Eq -- "$pattern" "$DEBUG_LOG" 2>/dev/null; then
        echo "FAIL: no line of $DEBUG_LOG matches: $pattern"
        status=1
    fi
done
if [ -n "${REJECT:-}" ] && grep -Eq -- "$REJECT" "$out"; then
    echo "FAIL: a line matches what must not appear: $REJECT"
    grep -E -- "$REJECT" "$out" | head -5
    status=1
fi
[ $status -ne 0 ] || [ "${SHOW_OUTPUT:-}" = 1 ] && cat "$out"
[ $status -ne 0 ] && [ -n "${DEBUG_LOG:-}" ] && { echo "--- $DEBUG_LOG:"; cat "$DEBUG_LOG" 2>/dev/null; }
exit $status
