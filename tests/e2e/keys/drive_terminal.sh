#!/bin/bash
# Gathers what a real terminal sends for the keys the programs care about,
# by hand (not part of the test run): under an X server (Xvfb) on $DISPLAY,
# with xdotool and numlockx,
#   drive_terminal.sh NAME COMMAND...
# runs COMMAND, a terminal that runs keyecho.py with the log file
# $KEYECHO_DIR/NAME.log (KEYECHO_DIR defaults to /tmp/keys), for example
#   drive_terminal.sh urxvt urxvt -title keyecho -e ./keyecho.py /tmp/keys/urxvt.log
#   LIBGL_ALWAYS_SOFTWARE=1 KITTY_FLAGS=29 drive_terminal.sh kitty kitty -T keyecho ./keyecho.py /tmp/keys/kitty.log kitty
# and prints the bytes that arrived for each key, with Num Lock off and on.
name=$1; shift
dir=${KEYECHO_DIR:-/tmp/keys}
mkdir -p "$dir"
log=$dir/$name.log
rm -f "$log"; touch "$log"
export KEYECHO_LOG=$log
"$@" &
pid=$!
# Wait for the window, then give it the focus.
for i in $(seq 1 100); do
  wid=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -1)
  [[ -z $wid ]] && wid=$(xdotool search --onlyvisible --name "keyecho" 2>/dev/null | head -1)
  [[ -n $wid ]] && break
  sleep 0.1
done
if [[ -z $wid ]]; then echo "$name: no window"; kill $pid; exit 1; fi
sleep ${SETTLE:-1.5}
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowactivate "$wid" 2>/dev/null
xdotool mousemove --window "$wid" 20 20
sleep 0.5
numlock() { # numlock on|off
  numlockx "$1"
  sleep 0.2
}
send() { # label keys...
  local before after
  before=$(stat -c %s "$log")
  xdotool key --delay 30 "${@:2}"
  sleep 0.4
  after=$(stat -c %s "$log")
  printf '%-26s ' "$1"
  tail -c +$((before + 1)) "$log" | head -c $((after - before)) | od -An -c | tr -s ' ' | tr -d '\n'
  echo
}
for nl in off on; do
  numlock $nl
  echo "--- $name, Num Lock $nl"
  send "keypad plus" KP_Add
  send "keypad minus" KP_Subtract
  send "keypad enter" KP_Enter
  if [[ $nl == on ]]; then send "keypad 4" KP_4; send "keypad 8" KP_8; else send "keypad 4 (left)" KP_Left; send "keypad 8 (up)" KP_Up; fi
done
numlock off
send "Alt+plus" alt+plus
send "Alt+equal" alt+equal
send "Alt+minus" alt+minus
[[ -z ${SKIP_VTE_KEYS:-} ]] && send "F1" F1
[[ -z ${SKIP_VTE_KEYS:-} ]] && send "F11" F11
send "F12" F12
send "Ctrl-X" ctrl+x
send "Esc" Escape
send "Enter" Return
send "a" a
send "shift+a" shift+a
send "plus" plus
send "minus" minus
send "Ctrl-C" ctrl+c
send "Ctrl-Z" ctrl+z
xdotool key ctrl+c; sleep 0.2; xdotool type q; sleep 0.3
kill $pid 2>/dev/null; wait $pid 2>/dev/null
