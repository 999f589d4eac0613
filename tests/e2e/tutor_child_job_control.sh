#!/bin/bash
# While the tutorial runs the simulation: Ctrl-Z stops both and gives the
# shell its prompt, fg brings the simulation's screen back with its keys
# working (several times, on the Define screen and during a run; bg leaves
# both stopped for the terminal, without drawing), and
# quitting the simulation returns to the tutorial. SIGTERM or SIGHUP sent to
# the tutorial then is passed on: both end, the tutorial with 128 + N.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor
SIM=${OT_BUILD:-$E2E_ROOT/build/test}/sim/orbit.exe
case $SIM in /*) ;; *) SIM=$PWD/$SIM ;; esac
[[ -x $SIM ]] || { echo "FAIL: no program at $SIM (build it, or set OT_BUILD)"; exit 1; }
mkdir -p "$WORKDIR/run"
ln -s "$SIM" "$WORKDIR/run/orbit.exe"
DEFINE_BAR='<E>dit  <P>resets  <R>un  <F>igures  <S>ave  <L>oad  <T>rack  <H>elp  <Q>uit'

# no_echoed_keys: no key sequence was echoed by a terminal left in cooked mode.
no_echoed_keys() {
  ! screen_text | grep -qF '^['
}

# stop_and_continue: Ctrl-Z, the shell's prompt (cleared for the next try),
# fg.
stop_and_continue() {
  keys C-z
  wait_for "Stopped" || return 1
  wait_for_prompt || return 1
  t send-keys -l "clear"
  keys Enter
  wait_for_prompt || return 1
  t send-keys -l "fg"
  keys Enter
}

# the simulation's process, a child of the tutorial
sim_pid() { pgrep -P "$(cat "$WORKDIR/tutor.pid")" -f orbit.exe; }

start_shell 80 25
t send-keys -l "cd '$WORKDIR/run'"; keys Enter; wait_for_prompt
run_tutor() {
  t send-keys -l "clear"; keys Enter; wait_for_prompt
  t send-keys -l "bash -c 'echo \$\$ > $WORKDIR/tutor.pid; exec \"\$0\"' '$TUTOR'; echo EXIT=\$?"
  keys Enter
  reach_main_level || exit 1
  keys r
  wait_for "$DEFINE_BAR" 10 || exit 1
}
run_tutor

for try in 1 2 3 4; do
  echo "Ctrl-Z and fg on the Define screen, try $try"
  check "the shell takes over, fg gives the Define screen back" eval 'stop_and_continue && wait_for "$DEFINE_BAR"'
  keys p
  check "keys work" wait_for "<C>ritical"
  keys Home
  check "and lead back" wait_for "$DEFINE_BAR"
  check "no key was echoed" no_echoed_keys
done

echo "Ctrl-Z, bg and fg"
# both_stopped: the tutorial and the simulation are stopped processes.
both_stopped() {
  local states
  states=$(ps -o stat= -p "$(cat "$WORKDIR/tutor.pid")" -p "$(sim_pid)" | tr -d ' \n')
  [[ $states == TT ]] || { echo "    process states: $states"; return 1; }
}
keys C-z
wait_for "Stopped" >/dev/null
wait_for_prompt
t send-keys -l "clear"
keys Enter
wait_for_prompt
t send-keys -l "bg"
keys Enter
check "continued in the background, both stop again for the terminal" eventually both_stopped
check "without drawing over the shell" eval '! screen_text | grep -qF "$DEFINE_BAR"'
t send-keys -l "fg"
keys Enter
check "fg gives the Define screen back" wait_for "$DEFINE_BAR"
keys p
check "keys work" wait_for "<C>ritical"
keys Home
wait_for "$DEFINE_BAR" >/dev/null

echo "Ctrl-Z and fg during a run"
keys p
wait_for "<C>ritical" >/dev/null
keys c
wait_for "Critical 12-Hour" >/dev/null
keys r
title_screen_as_symbols >/dev/null
for try in 1 2; do
  check "try $try: fg gives the run's screen back" eval 'stop_and_continue && title_screen_as_symbols'
done
keys Home
check "Home leads back to the Define screen" wait_for "$DEFINE_BAR"
check "no key was echoed" no_echoed_keys
keys q
check "quitting the simulation returns to the tutorial" wait_for " $MAIN_BAR"
keys Left
check "whose keys work" eventually highlighted 4 "<H>elp"

keys Home
wait_for "You Are About to EXIT the Program" >/dev/null
keys X
# The command line's "echo EXIT" was left behind at the stop: fg's status is
# the tutorial's.
wait_for_prompt
t send-keys -l "echo EXIT=\$?"
keys Enter
check "the tutorial ends with status 0" exit_status_is 0
check "the terminal is restored and usable" terminal_restored

for signal in TERM HUP; do
  echo "SIG$signal to the tutorial while the simulation runs"
  run_tutor
  sim=$(sim_pid)
  check "the simulation runs as the tutorial's child" test -n "$sim"
  kill -"$signal" "$(cat "$WORKDIR/tutor.pid")"
  check "the tutorial ends with status $((128 + $(kill -l $signal)))" exit_status_is $((128 + $(kill -l $signal)))
  check "and the simulation has ended" eval '! kill -0 "$sim" 2>/dev/null'
  check "the terminal is restored and usable" terminal_restored
done
finish
