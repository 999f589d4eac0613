#!/bin/bash
# A terminal smaller than 80 x 43 gets a plain message; keys typed meanwhile
# are ignored; once enlarged the builder draws its screen and goes on. A
# larger terminal shows the screen at its top left.
source "$(dirname "$0")/lib.sh"
need_binary

# The first screen in a terminal of the right size, for comparison.
start_shell 80 43
run_program
first_screen=$(stable_screen)
kill_program() { t send-keys C-c; wait_for_line "EXIT=[0-9]+" >/dev/null; t send-keys -l "clear"; keys Enter; }
kill_program
t resize-window -x 80 -y 30
wait_for_prompt || exit 1
run_program

echo "80 x 30"
check "the too-small message" \
  wait_for "stubsmith needs a terminal of at least 80 x 43 cells; this one is 80 x 30."
check "asks to enlarge" wait_for "Please enlarge it."
# Keys typed now must not reach the program.
keys Home y Enter Space a Escape
settle

echo "enlarged to 80 x 43"
t resize-window -x 80 -y 43
check "the first screen, as if no key had been typed" expect_eq "$(stable_screen)" "$first_screen"
reach_main_screen || exit 1
check "main bar on row 4" expect_eq "$(cells 4 2 8)" "<C>reate"
check "no quit box from the ignored keys" expect_eq "$(screen_text | grep -c 'Have You Saved')" "0"
keys Right
check "keys work again" wait_for "Generate the FORTRAN Program Source Listing"

echo "shrunk to 80 x 40 and enlarged again"
t resize-window -x 80 -y 40
check "the message again" wait_for "this one is 80 x 40."
t resize-window -x 80 -y 43
check "the screen comes back as it was" wait_for "Generate the FORTRAN Program Source Listing"
check "with its command bar" expect_eq "$(cells 4 12 9)" "<P>rogram"

echo "enlarged to 100 x 50"
t resize-window -x 100 -y 50
top_left() { expect_eq "$(cells 1 1 1)$(cells 1 80 1)$(cells 4 2 8)" "┌┐<C>reate"; }
check "the screen stays at the top left" eventually top_left
right_of_80() { while IFS= read -r line; do printf '%s' "${line:80}"; done < <(screen_text); }
check "nothing right of column 80" expect_eq "$(right_of_80 | tr -d ' ')" ""
check "nothing below row 43" expect_eq "$(screen_text | sed -n 44,50p | tr -d ' \n')" ""
keys Home
wait_for "Have You Saved All the Work" >/dev/null
keys y
check "the program ends with status 0" exit_status_is 0
check "the terminal is restored and usable" terminal_restored
finish
