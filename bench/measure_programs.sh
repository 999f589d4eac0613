#!/bin/bash
# Peak memory of the real programs through a short session in a real
# terminal (tmux), measured by /usr/bin/time -v, and their start-up to the
# first screen from the benchmark program.
# Usage: bench/measure_programs.sh [BUILD_FOLDER]   (default: build)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd) || exit 1
export OT_BUILD=$build
if [[ ! -x /usr/bin/time ]]; then
  echo "/usr/bin/time is missing: apt-get install -y time"
  exit 1
fi
# The end-to-end helpers drive the programs.
set --
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/tutor_common.bash"

# measure NAME COLUMNS ROWS PROGRAM REACH: runs PROGRAM under time -v, gets
# to its main screen with the function REACH, ends it, prints its peak RSS.
measure() {
  local name=$1 cols=$2 rows=$3 program=$4 reach=$5 report=$WORKDIR/$1.time
  if [[ ! -x $program ]]; then
    echo "$name: not built ($program)"
    return
  fi
  start_shell "$cols" "$rows"
  t send-keys -l "/usr/bin/time -v -o '$report' '$program'; echo EXIT=\$?"
  t send-keys Enter
  "$reach" >/dev/null || echo "$name: its main screen did not appear"
  keys C-c
  wait_for_line "EXIT=[0-9]+" >/dev/null
  t kill-server
  local kib
  kib=$(awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$report")
  awk -v n="$name" -v k="$kib" 'BEGIN { printf "%s: peak memory %.1f MiB (%d KiB) up to its main screen\n", n, k / 1024, k }'
}

measure stubsmith 80 43 "$STUBSMITH" reach_main_screen
measure orbit_tutor 80 25 "$TUTOR" reach_main_level

if [[ -x $build/bench/bench_terminal ]]; then
  "$build/bench/bench_terminal" --benchmark_filter=Startup 2>/dev/null | grep BM_Startup
fi
