#!/bin/bash
# SIGPIPE, SIGIO, SIGSTKFLT, SIGRTMIN and SIGRTMAX, which end a program by
# default, end each of the three programs with status 128 + N and the
# terminal restored (normal screen, cursor, keypad, modes, settings).
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_binary
need_tutor
SIM=${OT_BUILD:-$E2E_ROOT/build/test}/sim/orbit.exe
case $SIM in /*) ;; *) SIM=$PWD/$SIM ;; esac
[[ -x $SIM ]] || { echo "FAIL: no program at $SIM (build it, or set OT_BUILD)"; exit 1; }
DEFINE_BAR='<E>dit  <P>resets  <R>un  <F>igures  <S>ave  <L>oad  <T>rack  <H>elp  <Q>uit'

start_shell 80 43
t send-keys -l "ulimit -c 0"; keys Enter; wait_for_prompt

# start PROGRAM: runs it so that its process id lands in a file, with its
# status shown as EXIT=n when it ends.
start() {
  rm -f "$WORKDIR/pid"
  t send-keys -l "clear"; keys Enter; wait_for_prompt
  t send-keys -l "bash -c 'echo \$\$ > $WORKDIR/pid; exec \"\$0\"' '$1'; echo EXIT=\$?"
  t send-keys Enter
}

for program in stubsmith orbit_tutor orbit.exe; do
  for signal in PIPE IO STKFLT RTMIN RTMAX; do
    echo "$program: SIG$signal"
    case $program in
      stubsmith) start "$STUBSMITH"; reach_main_screen || exit 1 ;;
      orbit_tutor) start "$TUTOR"; reach_introduction || exit 1 ;;
      orbit.exe) start "$SIM"; wait_for "$DEFINE_BAR" 10 || exit 1 ;;
    esac
    kill -"$signal" "$(cat "$WORKDIR/pid")"
    status=$((128 + $(kill -l "$signal")))
    check "ends with status $status" exit_status_is "$status"
    check "the terminal is restored and usable" terminal_restored
  done
done
finish
