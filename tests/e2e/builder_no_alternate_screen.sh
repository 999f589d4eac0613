#!/bin/bash
# Where the terminal has no alternate screen (GNU screen by default; here
# tmux with its alternate screen switched off), quitting leaves nothing of the
# builder's last frame and the shell's prompt at the bottom of a clean screen.
source "$(dirname "$0")/lib.sh"
need_binary
start_shell 80 43
t set-window-option -g alternate-screen off
run_program
reach_main_screen || exit 1
keys Home
wait_for "Have You Saved All the Work" >/dev/null
keys y
check "ends with status 0" exit_status_is 0
check "nothing of the last frame is left" eval '! screen_text | grep -qE "FORTRAN|<C>reate|Have You Saved|[─│┌┐└┘]"'
check "the exit status is on the bottom rows" eval 'screen_text | tail -3 | grep -q "^EXIT=0$"'
check "the terminal is restored and usable" terminal_restored
finish
