#!/bin/bash
# <R>un_Simulation in a directory without orbit.exe: the message that it
# cannot be run, then the main help with its memory advice in red on yellow,
# and back to the main level with Quit highlighted.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor
# A program of that name along PATH must not be found.
mkdir -p "$WORKDIR/empty" "$WORKDIR/bin"
printf '#!/bin/sh\ntouch "%s/ran"\n' "$WORKDIR" > "$WORKDIR/bin/orbit.exe"
chmod +x "$WORKDIR/bin/orbit.exe"
start_shell 80 25
t send-keys -l "export PATH='$WORKDIR/bin':\$PATH"
t send-keys Enter
t send-keys -l "cd '$WORKDIR/empty'"
t send-keys Enter
wait_for_prompt || exit 1
t send-keys -l "'$TUTOR'; echo EXIT=\$?"
t send-keys Enter
reach_main_level || exit 1
eventually help_shown

keys r
check "the second message" wait_for "Sorry... Can't Run DEZIV.EXE. Make Sure DEZIV.EXE exists on Default Drive"
check "in the ERROR box on rows 6 to 9" \
  expect_eq "$(cells 6 3 1)$(cells 6 38 7)$(cells 9 80 1)" "┌ ERROR ┘"
check "nothing was started along PATH" test ! -e "$WORKDIR/ran"
keys Enter
check "then the main help" wait_for "If There is Not Enough Memory to Run Deziv then Quit"
for r in 14 15 17; do
  check "advice row $r red on yellow across the box" expect_eq "$(span_colours $r 12 68)" "$RED_ON_YELLOW"
done
check "the rest of the help white on cyan" expect_eq "$(span_colours 6 11 69)$(span_colours 12 11 69)" \
  "$WHITE_ON_CYAN$WHITE_ON_CYAN"
keys Space
check "the help closes and the selection help is back" eventually help_shown
check "Quit highlighted" eventually highlighted 4 "<Q>uit"

echo "a later help keeps the advice in warning colours"
keys h
wait_for "Hit any Key to Continue" >/dev/null
check "still red on yellow" expect_eq "$(span_colours 14 12 68)" "$RED_ON_YELLOW"
keys Space
eventually highlighted 4 "<L>earn" >/dev/null
keys q
wait_for "You Are About to EXIT the Program" >/dev/null
keys x
check "the program ends with status 0" exit_status_is 0
finish
