#!/bin/bash
# Held keys never queue frames: the tutorial's output goes through a link of
# 1 Mbit/s (125000 bytes a second) to an 80 x 25 terminal, and a burst of 20
# arrow keys at 30 a second in the lesson on e must leave the screen showing
# the last key's figure within 1.5 s of that key; frames the link could not
# carry in time are dropped, not queued.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor
if ! command -v python3 >/dev/null; then
  echo "FAIL: python3 is needed for the slow link"
  exit 1
fi
start_shell 80 25
t send-keys -l "python3 '$E2E_ROOT/tests/e2e/throttle_pty.py' 125000 '$TUTOR'; echo EXIT=\$?"
t send-keys Enter

label_reads() { screen_text | grep -qE "(^|[^0-9.])${1//./\\.}([^0-9]|$)"; }

check "the main level appears" reach_main_level
keys l
check "the Learn level opens" eventually highlighted 5 "<E>llipse"
keys e
check "the ellipse screen" wait_for "All_about <a>  All_about <e>"
keys Right Enter
check "the lesson on e" wait_for "Vary e Using Up/Down Arrow Keys"
check "its figure" eventually label_reads "e = 0.50"

# Nine steps up to 0.95 and eleven down to 0.40: every key draws a figure.
for ((i = 0; i < 20; i++)); do
  if ((i < 9)); then keys Up; else keys Down; fi
  sleep 0.033
done
last_key=$(date +%s.%N)
settled=""
for ((i = 0; i < 100; i++)); do
  if label_reads "e = 0.40"; then
    settled=$(date +%s.%N)
    break
  fi
  sleep 0.02
done
if [[ -n $settled ]]; then
  took=$(awk -v a="$last_key" -v b="$settled" 'BEGIN { printf "%.2f", b - a }')
  echo "  the last key's figure was on the screen $took s after the key"
  check "the screen settles within 1.5 s of the last key" awk -v t="$took" 'BEGIN { exit !(t < 1.5) }'
else
  check "the last key's figure appears" false
  screen_text | sed 's/^/  | /'
fi
check "nothing else follows" eval 'sleep 0.5; label_reads "e = 0.40"'

leave_lesson_and_quit
finish
