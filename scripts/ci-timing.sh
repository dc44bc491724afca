#!/usr/bin/env bash
# Times a CI run and says where the time goes: each step of .ci/run in turn
# (the checks, `make test`, the sample checks), with the machine's model and
# core speed; for `make test` the build and test wall times, the compile and
# link seconds from ninja's log with the slowest compile units and links,
# CTest's seconds per label and its slowest entries and the sweep's reach;
# for the first sample check the plain build's slowest units. For the 2-core
# figure, on a clean clone:
#   taskset -c 0,1 env CCACHE_DISABLE=1 JOBS=2 bash scripts/ci-timing.sh
# The run's own output goes to ci-timing.log.
set -uo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
export JOBS
LOG=${LOG:-$PWD/ci-timing.log}
DIR=${TEST_DIR:-build-test}
: > "$LOG"

mhz=$(lscpu 2>/dev/null | sed -n 's/^CPU max MHz:[[:space:]]*//p; s/^CPU MHz:[[:space:]]*//p' | head -1)
[ -n "$mhz" ] || mhz=$(sed -n 's/^cpu MHz[[:space:]]*: //p' /proc/cpuinfo | head -1)
echo "machine: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), ${mhz:-?} MHz," \
  "$(nproc) cores in use, jobs $JOBS"
# The slowest edges of a build directory's last build: compile units (.o,
# and precompiled headers) and links.
slowest() {
  awk -F'\t' -v what="$2" 'NR > 1 {
      d = ($2 - $1) / 1000
      o = ($4 ~ /\.(o|obj|gch)$/)
      if ((what == "compile") == o && (o || $4 !~ /\./)) printf "%8.1f s  %s\n", d, $4
    }' "$1/.ninja_log" | sort -rn | head -"${3:-10}" | sed "s|^|    $2 |"
}

# What `make test` spent.
after_test() {
  grep -o "build took [0-9]* s" "$LOG" | tail -1 | sed 's/^/    /'
  # Seconds of compile and link edges, summed over the jobs.
  awk -F'\t' 'NR > 1 {
      d = ($2 - $1) / 1000
      if ($4 ~ /\.(o|obj|gch)$/) c += d; else if ($4 ~ /\.a$/ || $4 !~ /\./) l += d; else o += d
    } END { printf "    compile %.0f s, link %.0f s, other %.0f s (summed over jobs)\n", c, l, o }' "$DIR/.ninja_log"
  slowest "$DIR" compile
  slowest "$DIR" link
  grep -E "^(Total Test time|[0-9]+% tests passed)" "$LOG" | sed 's/^/    /'
  sed -n '/^Label Time Summary:/,/^$/p' "$LOG" | sed 's/^/    /'
  # CTest's slowest entries, and what the sweep reached.
  grep -E "^ *[0-9]+/[0-9]+ Test +#[0-9]+: " "$LOG" | sed -E 's/^.*: ([^ ]+) \.+ *(\*\*\*)?([A-Za-z]+).* ([0-9.]+) sec$/\4 s  \1 \3/' |
    sort -rn | head -10 | sed 's/^/    entry /'
  grep -hE "rows registered;|^helpers: |^handlers of kind |^during a script call|^tree events: " \
    "$DIR/Testing/Temporary/LastTest.log" 2>/dev/null | sort | sed 's/^/    sweep: /'
}

# What the first sample check's plain build spent.
after_plain() {
  grep -o "^build took [0-9]* s" "$LOG" | tail -1 | sed 's/^/    plain /'
  slowest "${BUILD_DIR:-build}" compile 5
}

# The steps of .ci/run, as it runs them (older trees have fewer).
t0=$(date +%s)
status=0
plain_seen=0
while IFS= read -r step; do
  case "$step" in '' | '#'* | set\ * | cd\ *) continue ;; esac
  ts=$(date +%s)
  bash -c "$step" >>"$LOG" 2>&1
  rc=$?
  echo "$step: $(( $(date +%s) - ts )) s (exit $rc)"
  [ $rc -eq 0 ] || status=1
  case "$step" in
  'make test'*) after_test ;;
  make\ *-check*) [ $plain_seen -eq 0 ] && after_plain; plain_seen=1 ;;
  esac
done < .ci/run
echo "in all: $(( $(date +%s) - t0 )) s"
exit $status
