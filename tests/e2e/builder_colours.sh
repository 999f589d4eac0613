#!/bin/bash
# Colours reach the terminal in the form it supports: 24-bit where terminfo
# says so (tmux-direct), the 256-colour palette otherwise, ANSI colours on an
# 8-colour terminal (bright foregrounds in bold).
source "$(dirname "$0")/lib.sh"
need_binary
esc=$'\e'

# bar_in TERM: row 4 with its colours, as tmux shows the builder's output
# for that terminal type.
bar_in() {
  start_shell 80 43 "$1"
  run_program
  reach_main_screen || exit 1
  screen_colours | sed -n 4p
  keys Home
  wait_for "Have You Saved All the Work" >/dev/null
  keys y
  exit_status_is 0 >/dev/null
  stop_server
}

row4=$(bar_in tmux-direct)
check "24-bit: Create blue (0000AA) on light grey (AAAAAA)" \
  grep -qF "${esc}[38;2;0;0;170m${esc}[48;2;170;170;170m<C>reate" <<<"$row4"
check "24-bit: the others white (FFFFFF) on blue" \
  grep -qF "${esc}[38;2;255;255;255m${esc}[48;2;0;0;170m  <P>rogram" <<<"$row4"

row4=$(bar_in tmux-256color)
check "256 colours: blue 19 on grey 248, white 231 on blue 19" \
  grep -qF "${esc}[38;5;19m${esc}[48;5;248m<C>reate${esc}[38;5;231m${esc}[48;5;19m  <P>rogram" <<<"$row4"

row4=$(bar_in screen)
check "8 colours: blue on white, then bold white on blue" \
  grep -qF "${esc}[34m${esc}[47m<C>reate${esc}[1m${esc}[37m${esc}[44m  <P>rogram" <<<"$row4"
finish
