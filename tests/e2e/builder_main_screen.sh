#!/bin/bash
# The builder's main screen in a real terminal of 80 x 43: layout, colours,
# moving the highlight, the quit box, and a clean terminal after the end.
source "$(dirname "$0")/lib.sh"
need_binary
start_shell 80 43
run_program
reach_main_screen || exit 1

esc=$'\e'
white_on_blue="${esc}[38;5;231m${esc}[48;5;19m"
blue_on_grey="${esc}[38;5;19m${esc}[48;5;248m"

echo "main screen"
check "explanation box on rows 1-3" \
  expect_eq "$(cells 1 1 1)$(cells 1 80 1)$(cells 3 1 1)$(cells 3 80 1)" "┌┐└┘"
check "summary of Create on row 2" row_has 2 "Define FORTRAN Program Architecture"
check "main bar labels in columns 2, 12, 23, 31 of row 4" \
  expect_eq "$(cells 4 2 8)|$(cells 4 12 9)|$(cells 4 23 6)|$(cells 4 31 6)" "<C>reate|<P>rogram|<H>elp|<Q>uit"
help_in_rows_6_to_17() {
  [[ $(row 6) == *┌*┐* && $(row 7) == *"COMMAND SELECTION HELP"* && $(row 17) == *└*┘* ]]
}
check "command selection help in rows 6 to 17" eventually help_in_rows_6_to_17
check "nothing below row 17" rows_blank 18 43
check "Create highlighted blue on light grey, the rest white on blue" \
  row_colours_have 4 " ${blue_on_grey}<C>reate${white_on_blue}  <P>rogram"

echo "Right"
keys Right
check "summary of Program on row 2" eventually row_has 2 "Generate the FORTRAN Program Source Listing"
check "Program highlighted" \
  eventually row_colours_have 4 "<C>reate  ${blue_on_grey}<P>rogram${white_on_blue}  <H>elp"

echo "Home, then a key other than Y"
keys Home
check "quit box opens" wait_for "Have You Saved All the Work that You Want to Save?"
keys n
check "Help highlighted" \
  eventually row_colours_have 4 "<P>rogram  ${blue_on_grey}<H>elp${white_on_blue}  <Q>uit"
check "quit box closed, rows 6 to 43 cleared" eventually rows_blank 6 43

echo "Home, then Y"
keys Home
wait_for "Have You Saved All the Work" >/dev/null
keys y
check "the program ends with status 0" exit_status_is 0
check "the terminal is restored and usable" terminal_restored
finish
