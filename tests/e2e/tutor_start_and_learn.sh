#!/bin/bash
# The tutorial in a real terminal of 80 x 25: the introduction, the main
# screen with its highlight in blue on bright yellow, the Learn level and the
# way back to the main level.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor
start_tutor "$WORKDIR"

echo "title screen"
check "the title screen is shown as symbols" title_screen_as_symbols
keys Space

echo "introduction"
check "the introduction appears" reach_introduction
check "its text in the box" row_has 3 "  This program is designed to teach the fundamental concepts of orbits and"
check "white on cyan" expect_eq "$(span_colours 3 1 80)" "$WHITE_ON_CYAN"
check "the prompt on row 25" row_has 25 "$INTRO_PROMPT"
check "in white on red" expect_eq "$(span_colours 25 1 32)" "$WHITE_ON_RED"

echo "main level"
keys Space
check "main bar on row 4" eventually row_has 4 " $MAIN_BAR"
check "explanation box with the summary of Learn" \
  expect_eq "$(cells 1 1 1)$(cells 1 30 21)$(cells 3 80 1)" "┌ COMMAND EXPLANATION ┘"
check "summary of Learn on row 2" row_has 2 "Learn about Orbits"
check "command selection help under the bar" eventually help_shown
check "Learn highlighted blue on bright yellow" highlighted 4 "<L>earn"
keys Right
check "Right highlights Run_Simulation" eventually highlighted 4 "<R>un_Simulation"
check "with its summary" eventually row_has 2 "Define and Run a Graphic Deziv Simulation"

echo "Learn level"
keys l
check "Learn bar on row 5" eventually row_has 5 " $LEARN_BAR"
check "Ellipse highlighted" eventually highlighted 5 "<E>llipse"
check "the command selection help is gone" eventually rows_blank 6 25
keys Left
check "Left wraps to Quit" eventually highlighted 5 "<Q>uit"
check "with its summary" eventually row_has 2 "Quit This Level and Return to Main Menu"
keys h
check "the Learn help" wait_for "You are at the tutorial level.  You got here by selecting LEARN at the"
keys Down
check "the Learn help closes" eventually rows_blank 6 25
check "Ellipse highlighted again" eventually highlighted 5 "<E>llipse"
keys Home
check "Home leaves the Learn level" eventually rows_blank 5 25
check "Run_Simulation highlighted at the main level" eventually highlighted 4 "<R>un_Simulation"

keys q
wait_for "You Are About to EXIT the Program" >/dev/null
keys x
check "the program ends with status 0" exit_status_is 0
finish
