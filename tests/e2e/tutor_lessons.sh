#!/bin/bash
# Every lesson of the Learn level in a real terminal of 80 x 25, entered and
# left with the keys a user types: the ellipse screen with its four lessons
# and their variations, the coordinate lesson and the two orbit diagrams.
# Each time the text screen comes back with the Learn bar on row 5, the next
# command highlighted and nothing below the bar.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor
start_tutor "$WORKDIR"

# The graphics screen has replaced the text screen: neither the explanation
# box nor the Learn bar is shown (the picture itself is drawn as symbols, or
# not at all where the terminal cannot show it).
graphics_shown() {
  local screen
  screen=$(screen_text)
  ! grep -qF "COMMAND EXPLANATION" <<<"$screen" && ! grep -qF "$LEARN_BAR" <<<"$screen"
}

# back_at_learn LABEL SUMMARY: the Learn level's text screen is back with
# LABEL highlighted and its summary in the explanation box.
back_at_learn() {
  check "the Learn bar is back on row 5" eventually row_has 5 " $LEARN_BAR"
  check "$1 highlighted" eventually highlighted 5 "$1"
  check "with its summary" eventually row_has 2 "$2"
  check "the main bar kept on row 4" row_has 4 " $MAIN_BAR"
  check "rows 6-25 blank" rows_blank 6 25
}

# still_in_graphics WHAT: after the keys have had time to act, the graphics
# screen is still up.
still_in_graphics() {
  settle 0.4
  check "$1" graphics_shown
}

check "the main level appears" reach_main_level
keys l
check "the Learn level opens" eventually highlighted 5 "<E>llipse"

echo "ellipse screen"
keys e
check "e opens the ellipse screen" eventually graphics_shown
# All_about <a> with its hot letter: vary a, Home ends the variation.
keys a
keys Up Up Down
keys Home
still_in_graphics "the lesson on a returns to the ellipse bar"
# The highlight has moved to All_about <e>: Enter starts it.
keys Enter
keys Up Down Down
keys Home
still_in_graphics "the lesson on e returns to the ellipse bar"
# All_about <p> is highlighted now; it waits for any key.
keys Enter
keys Space
still_in_graphics "the lesson on p returns to the ellipse bar"
# All_about <r>: vary the shape.
keys r
keys Up Up Up Down
keys Home
still_in_graphics "the lesson on r returns to the ellipse bar"
# <Q>uit is highlighted after All_about <r>: Enter leaves the screen.
keys Enter
back_at_learn "<C>oord" "Learn about the Geocentric Equatorial Coordinate System"

echo "ellipse screen left with Home"
keys e
check "e opens the ellipse screen again" eventually graphics_shown
keys Left Home
back_at_learn "<C>oord" "Learn about the Geocentric Equatorial Coordinate System"

echo "coordinate lesson"
keys Enter
check "Enter opens the coordinate lesson" eventually graphics_shown
keys Up
back_at_learn "<V>ectors" "Learn about the Vectors used to Describe Orbits"

echo "vectors diagram"
keys v
check "v opens the vectors diagram" eventually graphics_shown
keys Home
back_at_learn "<O>rbit_Elements" "Learn about the Parameters used to Characterize Orbits"

echo "orbital elements diagram"
keys O
check "O opens the orbital elements diagram" eventually graphics_shown
keys Space
back_at_learn "<Q>uit" "Quit This Level and Return to Main Menu"

echo "back to the main level"
keys Enter
check "the Learn bar is gone" eventually rows_blank 5 25
check "Run_Simulation highlighted at the main level" eventually highlighted 4 "<R>un_Simulation"
keys q
wait_for "You Are About to EXIT the Program" >/dev/null
keys x
check "the program ends with status 0" exit_status_is 0
finish
