#!/bin/bash
# A terminal that stops reading while the simulation animates (a frozen
# session): SIGTERM, SIGINT, SIGHUP and SIGQUIT each still end it within
# 3 seconds, with 128 + N, and what it wrote last (once the terminal reads
# again) restores the terminal.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
SIM=${OT_BUILD:-$E2E_ROOT/build/test}/sim/orbit.exe
case $SIM in /*) ;; *) SIM=$PWD/$SIM ;; esac
[[ -x $SIM ]] || { echo "FAIL: no program at $SIM (build it, or set OT_BUILD)"; exit 1; }
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 77; }
STALL=$E2E_ROOT/tests/e2e/stall_pty.py
DEFINE_BAR='<E>dit  <P>resets  <R>un  <F>igures  <S>ave  <L>oad  <T>rack  <H>elp  <Q>uit'

# waiting_in_write PID: the process sleeps in a write to its terminal (its
# kernel wait channel, where the kernel shows one).
waiting_in_write() {
  local wchan
  wchan=$(cat "/proc/$1/wchan" 2>/dev/null)
  [[ $wchan == *tty_write* || $wchan == wait_woken ]]
}

start_shell 80 25
t send-keys -l "ulimit -c 0"; keys Enter; wait_for_prompt
for signal in TERM INT HUP QUIT; do
  echo "SIG$signal on a terminal that no longer reads"
  t send-keys -l "clear"; keys Enter; wait_for_prompt
  rm -f "$WORKDIR/pids"
  t send-keys -l "python3 '$STALL' '$WORKDIR/pids' '$SIM'; echo EXIT=\$?"
  keys Enter
  wait_for "$DEFINE_BAR" 10 || exit 1
  read -r stall sim <"$WORKDIR/pids"
  keys p
  wait_for "<C>ritical" >/dev/null
  keys c
  wait_for "Critical 12-Hour" >/dev/null
  keys r
  title_screen_as_symbols >/dev/null || exit 1
  kill -USR1 "$stall"
  # The animation fills the terminal: wait until its writes wait for it (or,
  # where the kernel does not say, give it time to).
  if [[ -r /proc/$sim/wchan && $(cat "/proc/$sim/wchan") != 0 ]]; then
    check "the simulation waits in a write" eventually waiting_in_write "$sim"
  else
    sleep 2
  fi
  start=$(date +%s%N)
  kill -"$signal" "$sim"
  for ((i = 0; i < 100; i++)); do
    kill -0 "$sim" 2>/dev/null || break
    sleep 0.05
  done
  took=$((($(date +%s%N) - start) / 1000000))
  check "it ends within 3 s (took $took ms)" test "$took" -le 3000
  status=$((128 + $(kill -l "$signal")))
  check "with status $status" exit_status_is "$status"
  check "the terminal is restored and usable" terminal_restored
done
finish
