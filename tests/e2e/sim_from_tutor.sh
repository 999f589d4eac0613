#!/bin/bash
# The tutorial's <R>un_Simulation opens orbit.exe from its current
# directory: a preset runs in graphics, Home goes back to the Define screen,
# Quit back to the tutorial's main bar with rows 1 to 4 restored. On the
# Define screen a bad number gives a message and keeps the previous value.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor
SIM=${OT_BUILD:-$E2E_ROOT/build/test}/sim/orbit.exe
case $SIM in /*) ;; *) SIM=$PWD/$SIM ;; esac
if [[ ! -x $SIM ]]; then
  echo "FAIL: no program at $SIM (build it, or set OT_BUILD)"
  exit 1
fi
mkdir -p "$WORKDIR/run"
ln -s "$SIM" "$WORKDIR/run/orbit.exe"
DEFINE_BAR='<E>dit  <P>resets  <R>un  <F>igures  <S>ave  <L>oad  <T>rack  <H>elp  <Q>uit'

start_tutor "$WORKDIR/run"
reach_main_level || exit 1
eventually help_shown
rows_before=$(screen_text | sed -n '1p;3p')

keys r
check "the simulation's Define screen" wait_for "$DEFINE_BAR"
check "in the tutorial's style: the explanation box" row_has 1 " COMMAND EXPLANATION "
check "with the space station" wait_for "Space Station"
check "the bar's highlight in blue on yellow" eventually highlighted 4 "<E>dit"

echo "a bad number"
keys e Enter
check "the line editor's keys beside the field" wait_for "Edit Line Keys"
type_text "7x"
keys Enter
check "the message" wait_for "Not a Number - Previous Value Kept"
keys Space
check "the previous value stays" eventually row_has 8 "6798.137"
keys Home

echo "a new number typed over the old one"
keys e Enter
wait_for "Edit Line Keys" >/dev/null
type_text "7000"
keys Enter
check "replaces it whole" eventually row_has 8 "7000.000"
check "and the editor's keys are gone" eval '! screen_text | grep -qF "Edit Line Keys"'
keys Home

echo "a preset runs"
keys p
check "the presets bar" wait_for "<C>ritical"
keys c
check "the preset is taken" wait_for "Critical 12-Hour"
check "with its eccentricity" row_has 11 "0.7400000"
keys r
check "graphics symbols replace the text screen" title_screen_as_symbols
shell_pid=$(t display-message -p '#{pane_pid}')
tutor_pid=$(pgrep -P "$shell_pid" -x orbit_tutor)
sim_pid=$(pgrep -P "$tutor_pid" -f orbit.exe)
check "the simulation runs as the tutorial's child" test -n "$sim_pid"
keys v
settle 0.5
keys Space
settle 0.5
if [[ -n $sim_pid ]]; then
  t1=$(awk '{print $14 + $15}' "/proc/$sim_pid/stat")
  sleep 1
  t2=$(awk '{print $14 + $15}' "/proc/$sim_pid/stat")
  check "no CPU while paused (ticks $t1 -> $t2)" test $((t2 - t1)) -le 2
fi
keys Home
check "Home: back to the Define screen" wait_for "$DEFINE_BAR"
keys q
check "Quit: the tutorial's main bar" wait_for " $MAIN_BAR"
check "with Quit highlighted" eventually highlighted 4 "<Q>uit"
check "rows 1 and 3 restored" expect_eq "$(screen_text | sed -n '1p;3p')" "$rows_before"
check "row 4 is the main bar" row_has 4 " $MAIN_BAR"
check "no launch message" eval '! screen_text | grep -qF "Sorry..."'

keys Home
wait_for "You Are About to EXIT the Program" >/dev/null
keys X
check "the tutorial ends with status 0" exit_status_is 0
check "the terminal is restored and usable" terminal_restored
finish
