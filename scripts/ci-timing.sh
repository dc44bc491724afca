#!/usr/bin/env bash
# Times a CI run (`make test`, then the sample checks) and says where the
# time goes: the build and test wall times, the compile and link seconds
# from ninja's log with the slowest compile units and links, CTest's seconds
# per label and its slowest entries, the sweep's reach, and the plain build
# of `make run` with the hello project's run. For the 2-core figure, on a clean
# clone:
#   taskset -c 0,1 env CCACHE_DISABLE=1 JOBS=2 bash scripts/ci-timing.sh
# The run's own output goes to ci-timing.log.
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
LOG=${LOG:-$PWD/ci-timing.log}
DIR=${TEST_DIR:-build-test}
: > "$LOG"

t0=$(date +%s)
make test JOBS="$JOBS" >>"$LOG" 2>&1
rc=$?
echo "make test: $(( $(date +%s) - t0 )) s (exit $rc)"
grep -o "build took [0-9]* s" "$LOG" | tail -1 | sed 's/^/    /'
# Seconds of compile and link edges, summed over the jobs.
awk -F'\t' 'NR > 1 {
    d = ($2 - $1) / 1000
    if ($4 ~ /\.(o|obj|gch)$/) c += d; else if ($4 ~ /\.a$/ || $4 !~ /\./) l += d; else o += d
  } END { printf "    compile %.0f s, link %.0f s, other %.0f s (summed over jobs)\n", c, l, o }' "$DIR/.ninja_log"
# The slowest edges of a build directory's last build: compile units (.o,
# and precompiled headers) and links.
slowest() {
  awk -F'\t' -v what="$2" 'NR > 1 {
      d = ($2 - $1) / 1000
      o = ($4 ~ /\.(o|obj|gch)$/)
      if ((what == "compile") == o && (o || $4 !~ /\./)) printf "%8.1f s  %s\n", d, $4
    }' "$1/.ninja_log" | sort -rn | head -"${3:-10}" | sed "s|^|    $2 |"
}
slowest "$DIR" compile
slowest "$DIR" link
grep -E "^(Total Test time|[0-9]+% tests passed)" "$LOG" | sed 's/^/    /'
sed -n '/^Label Time Summary:/,/^$/p' "$LOG" | sed 's/^/    /'
# CTest's slowest entries, and what the sweep reached.
grep -E "^ *[0-9]+/[0-9]+ Test +#[0-9]+: " "$LOG" | sed -E 's/^.*: ([^ ]+) \.+ *(\*\*\*)?([A-Za-z]+).* ([0-9.]+) sec$/\4 s  \1 \3/' |
  sort -rn | head -10 | sed 's/^/    entry /'
grep -hE "rows registered;|^helpers: |^handlers of kind |^during a script call|^tree events: " \
  "$DIR/Testing/Temporary/LastTest.log" 2>/dev/null | sort | sed 's/^/    sweep: /'

# Every header alone, as .ci/run does after the tests (none in older trees).
rc1=0
if grep -q 'check-headers' .ci/run; then
  th=$(date +%s)
  python3 scripts/check-headers.py -j "$JOBS" "$DIR" >>"$LOG" 2>&1
  rc1=$?
  echo "check-headers: $(( $(date +%s) - th )) s (exit $rc1)"
fi

t1=$(date +%s)
make hello-check JOBS="$JOBS" >>"$LOG" 2>&1
rc2=$?
echo "make hello-check: $(( $(date +%s) - t1 )) s (exit $rc2)"
grep -o "^build took [0-9]* s" "$LOG" | tail -1 | sed 's/^/    plain /'
slowest "${BUILD_DIR:-build}" compile 5
grep -E "^hello-check:|connected to 127|received 1/1" "$LOG" | sed 's/^/    /'
# The second sample's check, on the same plain build (none in older trees).
rc3=0
if grep -q '^breakout-check:' Makefile; then
  t2=$(date +%s)
  make breakout-check JOBS="$JOBS" >>"$LOG" 2>&1
  rc3=$?
  echo "make breakout-check: $(( $(date +%s) - t2 )) s (exit $rc3)"
fi
echo "in all: $(( $(date +%s) - t0 )) s"
[ $rc -eq 0 ] && [ $rc1 -eq 0 ] && [ $rc2 -eq 0 ] && [ $rc3 -eq 0 ]
