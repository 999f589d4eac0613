#!/bin/bash
# <R>un_Simulation with a small orbit.exe that prints a line and ends: no
# message, rows 1 to 4 as before, the terminal given to the program in its
# normal mode and taken back.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor
mkdir -p "$WORKDIR/sim"
cat > "$WORKDIR/sim/orbit.exe" <<SCRIPT
#!/bin/sh
echo "arguments: \$#" > "$WORKDIR/sim/ran"
stty -a | grep -o -- '-\?icanon' >> "$WORKDIR/sim/ran"
echo "THE SIMULATION RAN"
SCRIPT
chmod +x "$WORKDIR/sim/orbit.exe"
start_tutor "$WORKDIR/sim"
reach_main_level || exit 1
eventually help_shown
rows_before=$(screen_text | sed -n 1,3p)

keys r
check "the program ran" eventually test -e "$WORKDIR/sim/ran"
check "with no arguments" eventually grep -qx "arguments: 0" "$WORKDIR/sim/ran"
check "in the terminal's normal (canonical) mode" grep -qx "icanon" "$WORKDIR/sim/ran"
check "Quit highlighted afterwards" eventually highlighted 4 "<Q>uit"
check "the explanation box's borders on rows 1 and 3 as before" \
  expect_eq "$(screen_text | sed -n '1p;3p')" "$(sed -n '1p;3p' <<<"$rows_before")"
check "the summary of Quit on row 2" row_has 2 "Quit and Return to DOS"
check "row 4 is the main bar" row_has 4 " $MAIN_BAR"
check "no message" eval '! screen_text | grep -qF "Sorry..."'
check "the program's line is not left over the menu" eval '! screen_text | grep -qF "THE SIMULATION RAN"'
check "the command selection help stays" help_shown
check "keys work again" eval 'keys Left; eventually highlighted 4 "<H>elp"'

keys Home
wait_for "You Are About to EXIT the Program" >/dev/null
keys X
check "the program ends with status 0" exit_status_is 0
check "the program's line is on the shell's screen" eval 'screen_text | grep -qx "THE SIMULATION RAN"'
finish
