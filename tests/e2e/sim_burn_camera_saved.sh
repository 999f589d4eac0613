#!/bin/bash
# orbit.exe on its own in tmux: a burn typed on the Run screen changes the
# orbit shown; the geocentric view's camera keys turn the picture and C
# turns it back; an orbit saved on the Define screen loads back identical
# from the list, into the folder the program was started in.
source "$(dirname "$0")/lib.sh"
need_sim

# The picture of the figure panel: columns 1 to 56 of rows 2 to 24.
figure() { screen_text | sed -n '2,24p' | while IFS= read -r line; do printf '%s\n' "${line:0:56}"; done; }
differs_from() { [[ $(figure) != "$1" ]]; }
same_as() { [[ $(figure) == "$1" ]]; }
# The status panel's semi-major axis row (page 1, row 14), its number.
shown_a() { row 14 | grep -o 'a *[0-9.]* km' | grep -o '[0-9.]*'; }
a_is() { [[ $(shown_a) == "$1"* ]]; }

start_shell 80 25
t send-keys -l "cd '$WORKDIR/user' && '$SIM'; echo EXIT=\$?"
t send-keys Enter
check "the Define screen" wait_for "$DEFINE_BAR"
check "with the space station" wait_for "Space Station"

echo "a burn typed on the Run screen"
keys r
check "the Run screen runs" wait_for "RUNNING"
keys Space
check "and pauses" wait_for "PAUSED"
check "the station's a" eventually a_is 6798.13
# 1000 m/s prograde on the circle: a = 1 / (2 / r - v^2 / mu).
want=$(awk 'BEGIN { mu = 398600.4418; r = 6798.137; v = sqrt(mu / r) + 1; printf "%d.", 1 / (2 / r - v * v / mu) }')
keys b
check "the burn box with the line editor" wait_for "BURN: A CHANGE OF VELOCITY IN m/s"
type_text "1000"
keys Enter Enter Enter
check "back on the Run screen" wait_for "PAUSED"
check "the new orbit's a (${want}... km)" eventually a_is "$want"

echo "the camera"
before=$(figure)
keys Left
check "Left turns the view" eventually differs_from "$before"
keys c
check "C turns it back" eventually same_as "$before"
keys PPage
check "PgUp tilts it" eventually differs_from "$before"
keys ']' c '['
check "the second bindings act as well" eventually differs_from "$before"
keys c

echo "a saved orbit loads back identical"
keys Home
check "back on the Define screen" wait_for "$DEFINE_BAR"
saved_rows=$(screen_text | sed -n '7,15p')
keys s
check "the name asked for" wait_for "SAVE THIS ORBIT AS"
keys Enter
check "saved" wait_for "Saved in spacesta.orb"
keys Space
check "in the folder the program was started in" test -s "$WORKDIR/user/spacesta.orb"
keys p g
check "another orbit" eventually row_has 7 "Geostationary"
keys l
check "the list of saved orbits" wait_for "spacesta.orb"
keys Enter
check "the saved one is back" eventually row_has 7 "Space Station"
check "identical" expect_eq "$(screen_text | sed -n '7,15p')" "$saved_rows"

keys q
check "Quit ends with status 0" exit_status_is 0
check "the terminal is restored and usable" terminal_restored
finish
