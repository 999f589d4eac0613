#!/bin/bash
# Alt+'+', Alt+'=' and Alt+'-' as tmux and GNU screen inside xterm pass them
# on (U+00AB, U+00BD, U+00AD): grey plus adds a module in the Create menu's
# name editor, grey minus deletes to the end of the line editor's field
# (four letters typed, the cursor two back: two are left).
source "$(dirname "$0")/lib.sh"
need_binary
start_shell 80 43
run_program
reach_main_screen || exit 1
keys c
wait_for "Edt_<N>ame" >/dev/null || exit 1
keys n
wait_for "Hit Keypad <+> Key" >/dev/null || exit 1

type_text $'\u00ab'
check "U+00AB opens the editor for a new module" wait_for "Edit Line Keys" 2
type_text "LAQUO"
keys Enter
settle
check "and the module is added" list_has LAQUO
type_text $'\u00bd'
check "U+00BD opens the editor for a new module" wait_for "Edit Line Keys" 2
type_text "HAXY"
keys Left Left
type_text $'\u00ad'
keys Enter
settle
check "U+00AD deletes to the end of the field" list_has HA

keys Home; settle; keys Home; settle; keys Home
wait_for "Have You Saved All the Work" >/dev/null
keys y
check "the program ends with status 0" exit_status_is 0
finish
