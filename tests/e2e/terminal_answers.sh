#!/bin/bash
# Between tmux and the shell sits a terminal that answers as plain xterm does
# (answer_pty.py): its 35-byte device attributes are no key, so both first
# screens (the tutor's title screen, the builder's "Hit any Key to Continue"
# page) stay until a key; and the cursor shape and mode 1036 it reports
# before a program are what it reports after quitting, Ctrl-C and Ctrl-Z.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_binary
need_tutor
here=$(cd "$(dirname "$0")" && pwd)
state=$WORKDIR/state

# state_is SHAPE META: what the terminal holds now.
state_is() {
  local got
  got=$(sed 's/ answered=.*//' "$state")
  expect_eq "$got" "shape=$1 meta=$2"
}
# answered: how often the device attributes were answered so far.
answered() { sed 's/.*answered=//' "$state"; }
answered_at_least() { (($(answered) >= $1)); }

# Each program's first screen stays until a key, well after the answer came.
first_screen_stays() { # TEXT BEFORE: what the first screen shows (or
  # "symbols"), and the answers counted before the program started
  local i
  eventually answered_at_least $(($2 + 1)) || { echo "    no answer"; return 1; }
  for ((i = 0; i < 10; i++)); do
    if [[ $1 == symbols ]]; then
      title_screen_as_symbols >/dev/null || return 1
    else
      screen_text | grep -qF "$1" || { screen_text | sed 's/^/  | /'; return 1; }
    fi
    sleep 0.05
  done
}

for setup in "6 q|1" "2 q|2" "none|1"; do
  shape=${setup%|*} meta=${setup#*|}
  want_shape=$shape
  [[ $shape == none ]] && want_shape="0 q" # not answered: the terminal's own shape
  echo "a terminal with cursor shape $shape and mode 1036 value $meta"
  start_shell 80 43 tmux-256color "python3 '$here/answer_pty.py' '$state' '$shape' '$meta'"

  echo "  the builder, quit"
  before=$(answered)
  run_program
  check "the builder's first page stays until a key" first_screen_stays "Hit any Key to Continue" "$before"
  reach_main_screen || exit 1
  keys Home
  wait_for "Have You Saved All the Work" >/dev/null
  keys y
  check "ends with status 0" exit_status_is 0
  check "the terminal has its shape and mode 1036 back" state_is "$want_shape" "$meta"

  echo "  the builder, Ctrl-C"
  t send-keys -l "clear"; keys Enter; wait_for_prompt
  run_program
  reach_main_screen || exit 1
  keys C-c
  check "ends with status 130" exit_status_is 130
  check "the terminal has its shape and mode 1036 back" state_is "$want_shape" "$meta"

  echo "  the builder, Ctrl-Z"
  t send-keys -l "clear"; keys Enter; wait_for_prompt
  run_program
  reach_main_screen || exit 1
  keys C-z
  check "the shell reports the stopped job" wait_for "Stopped"
  check "the terminal has its shape and mode 1036 back" state_is "$want_shape" "$meta"
  t send-keys -l "clear; fg; echo EXIT=\$?"; keys Enter
  check "the screen comes back" wait_for "COMMAND SELECTION HELP"
  keys Home
  wait_for "Have You Saved All the Work" >/dev/null
  keys y
  check "ends with status 0" exit_status_is 0
  check "and again after the end" state_is "$want_shape" "$meta"

  echo "  the tutor, quit"
  before=$(answered)
  t send-keys -l "clear; cd '$WORKDIR'; '$TUTOR'; echo EXIT=\$?"; keys Enter
  check "the tutor's title screen stays until a key" first_screen_stays symbols "$before"
  reach_main_level || exit 1
  keys q
  wait_for "You Are About to EXIT the Program" >/dev/null
  keys x
  check "ends with status 0" exit_status_is 0
  check "the terminal has its shape and mode 1036 back" state_is "$want_shape" "$meta"
  stop_server
done
finish
