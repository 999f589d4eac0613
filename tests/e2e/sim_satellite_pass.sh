#!/bin/bash
# orbit.exe on its own in tmux: a file of element sets in the folder the
# program was started in is loaded on the Define screen, a satellite is
# chosen from the list and flies by SGP4; with a ground station given, the
# Run screen's third status page shows the next pass over it.
source "$(dirname "$0")/lib.sh"
need_sim
cp "$E2E_ROOT/tests/sim/sets.tle" "$WORKDIR/user/stations.tle"

# The set was made for the tests at a fixed epoch: some day it is old and
# the program warns before it flies it.
warning_or_flying() { row_has 7 "ISS (TEST)" || screen_text | grep -qF "Days Old"; }

start_shell 80 25
t send-keys -l "cd '$WORKDIR/user' && '$SIM'; echo EXIT=\$?"
t send-keys Enter
check "the Define screen" wait_for "$DEFINE_BAR"

echo "a file of element sets, a satellite chosen"
keys t
check "the Track bar" wait_for "<G>round Station"
keys l
check "the element set files of the folder" wait_for "stations.tle"
keys Enter
check "the satellites of the file" wait_for "CHOOSE A SATELLITE"
check "by number and name" wait_for "25544  ISS (TEST)"
check "all three" wait_for "VANGUARD 1"
keys Enter
check "the set flies (or is old and warns first)" eventually warning_or_flying
if screen_text | grep -qF "Days Old"; then keys Space; fi
check "its name above the elements" eventually row_has 7 "ISS (TEST)"
check "its osculating inclination" eventually row_has 12 "51.6"
keys f f
check "the set's own mean elements" wait_for "ELEMENT SET: MEAN ELEMENTS AT ITS EPOCH (3/3)"
check "its mean motion" wait_for "15.50000000"

echo "the station"
keys t g
check "the station box" wait_for "YOUR GROUND STATION (WGS-84)"
type_text "52.2"
keys Enter
type_text "0.12"
keys Enter
type_text "20"
keys Enter
check "back at the bar" wait_for "Choose a Command Above"

echo "the Run screen"
keys r
check "the Run screen runs" wait_for "RUNNING"
check "by SGP4" wait_for "SGP4"
keys j
check "J2 is refused for a set" wait_for "J2: SGP4 Has Its Own"
keys f f
check "the third status page" wait_for "Page 3/3"
check "the next pass over the station" wait_for "Next Pass (UTC)"
check "its start" wait_for "AOS"
check "its highest point" wait_for "Max El deg"
check "its end" wait_for "LOS"
check "the satellite's sunlight" eventually bash -c "tmux -u -L '$SOCKET' capture-pane -p | grep -qE 'Sun (sunlit|penumbra|umbra)'"
keys Home
check "back on the Define screen" wait_for "$DEFINE_BAR"

keys q
check "Quit ends with status 0" exit_status_is 0
check "the terminal is restored and usable" terminal_restored
finish
