#!/bin/bash
# The simulation's Run screen in a terminal without images (tmux), at
# 80 x 25, 80 x 43 and 160 x 50: each line of the status panel reads with
# its label, its value and its unit on one row.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
SIM=${OT_BUILD:-$E2E_ROOT/build/test}/sim/orbit.exe
case $SIM in /*) ;; *) SIM=$PWD/$SIM ;; esac
if [[ ! -x $SIM ]]; then
  echo "FAIL: no program at $SIM (build it, or set OT_BUILD)"
  exit 1
fi
NUMBER='-?[0-9]+\.[0-9]+'
STATUS_LINES=(
  "(^|[^A-Za-z])r +$NUMBER +km"
  "(^|[^A-Za-z])v +$NUMBER +km/s"
  "alt +$NUMBER +km"
  "(^|[^A-Za-z])M +$NUMBER +deg"
  "(^|[^A-Za-z])E +$NUMBER +deg"
  "(^|[^A-Za-z])w +$NUMBER +deg"
  "(^|[^A-Za-z])i +$NUMBER +deg"
  "(^|[^A-Za-z])a +$NUMBER +km"
  "(^|[^A-Za-z])e +$NUMBER"
  "Warp +[0-9]+ x"
)

status_reads() {
  local line missing=0
  for line in "${STATUS_LINES[@]}"; do
    screen_text | grep -qE -- "$line" || { echo "    [$line] not on one row"; missing=1; }
  done
  ((missing == 0)) || screen_text | sed 's/^/  | /'
  return $missing
}

for size in 80x25 80x43 160x50; do
  start_shell "${size%x*}" "${size#*x}"
  t send-keys -l "cd '$WORKDIR'"; keys Enter; wait_for_prompt
  t send-keys -l "'$SIM'; echo EXIT=\$?"; keys Enter
  check "$size: the Define screen" wait_for "$DEFINE_BAR"
  keys p
  wait_for "<C>ritical" >/dev/null
  keys c
  check "$size: the preset is taken" wait_for "Critical 12-Hour"
  keys r
  check "$size: the status panel reads label and value on one row" eventually status_reads
  keys Home
  check "$size: back on the Define screen" wait_for "$DEFINE_BAR"
  keys q
  wait_for "EXIT=" >/dev/null
  stop_server
done
finish
