#!/bin/bash
# The exit warning: any key but X goes back with Help highlighted and the
# rows below the bar cleared; X ends the program and leaves a usable shell.
# SIGTERM ends it too, with status 143 and the terminal restored.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor
start_tutor "$WORKDIR"
reach_main_level || exit 1

for answer in n Escape Down; do
  echo "Home, then $answer"
  keys Home
  check "the warning" wait_for "***WARNING*** You Are About to EXIT the Program ***WARNING***"
  check "in white on red, its first line reversed" \
    expect_eq "$(span_colours 9 6 74)|$(span_colours 7 10 12)" "$WHITE_ON_RED|$RED_ON_YELLOW"
  keys "$answer"
  check "Help highlighted" eventually highlighted 4 "<H>elp"
  check "rows 6 to 25 cleared" eventually rows_blank 6 25
  check "the bar stays" row_has 4 " $MAIN_BAR"
done

echo "q, then x"
keys q
wait_for "You Are About to EXIT the Program" >/dev/null
keys x
check "the program ends with status 0" exit_status_is 0
check "the terminal is restored and usable" terminal_restored

echo "SIGTERM at the main level"
t send-keys -l "clear; '$TUTOR'; echo EXIT=\$?"
t send-keys Enter
reach_main_level || exit 1
shell_pid=$(t display-message -p '#{pane_pid}')
tutor_pid=$(pgrep -P "$shell_pid" -x orbit_tutor)
check "the program's process is found" test -n "$tutor_pid"
[[ -n $tutor_pid ]] && kill -TERM "$tutor_pid"
check "the program ends with status 143" exit_status_is 143
check "the terminal is restored and usable" terminal_restored
finish
