#!/bin/bash
# SIGTERM, SIGHUP and SIGINT (Ctrl-C) end the builder with the terminal
# restored, and so does a crash (SIGSEGV), Ctrl-\ (SIGQUIT) and every other
# signal whose default ends a program; SIGXFSZ does not end it. Ctrl-Z hands
# the terminal to the shell and fg brings the screen back; so does fg after
# SIGSTOP. A terminal that cannot place the cursor is refused.
source "$(dirname "$0")/lib.sh"
need_binary
start_shell 80 43
t send-keys -l "ulimit -c 0"; keys Enter; wait_for_prompt

# Runs the builder so that its process id lands in a file.
start_builder() {
  rm -f "$WORKDIR/pid"
  t send-keys -l "bash -c 'echo \$\$ > $WORKDIR/pid; exec \"\$0\"' '$STUBSMITH'; echo EXIT=\$?"
  t send-keys Enter
  reach_main_screen || exit 1
}

for signal in TERM HUP SEGV USR1 USR2 ALRM VTALRM PROF XCPU PWR TRAP SYS; do
  echo "SIG$signal"
  t send-keys -l "clear"; keys Enter; wait_for_prompt
  start_builder
  kill -"$signal" "$(cat "$WORKDIR/pid")"
  status=$((128 + $(kill -l "$signal")))
  check "ends with status $status" exit_status_is "$status"
  check "the terminal is restored and usable" terminal_restored
done

echo "SIGXFSZ"
t send-keys -l "clear"; keys Enter; wait_for_prompt
start_builder
kill -XFSZ "$(cat "$WORKDIR/pid")"
keys Right
check "the builder goes on and takes keys" wait_for "Generate the FORTRAN Program Source Listing"
keys Home
wait_for "Have You Saved All the Work" >/dev/null
keys y
check "ends with status 0" exit_status_is 0
check "the terminal is restored and usable" terminal_restored

echo "SIGSTOP and fg"
t send-keys -l "clear"; keys Enter; wait_for_prompt
t send-keys -l "bash -c 'echo \$\$ > $WORKDIR/pid; exec \"\$0\"' '$STUBSMITH'"
keys Enter
reach_main_screen || exit 1
kill -STOP "$(cat "$WORKDIR/pid")"
check "the shell reports the stopped job" wait_for "Stopped"
t send-keys -l "fg"
keys Enter
check "the screen comes back" wait_for "Define FORTRAN Program Architecture"
modes=$(t display -p 'alternate screen #{alternate_on}, keypad #{keypad_flag}')
check "on the alternate screen with the keypad in application mode" expect_eq "$modes" "alternate screen 1, keypad 1"
keys Right
check "keys act at once, without echo" wait_for "Generate the FORTRAN Program Source Listing"
keys Home
wait_for "Have You Saved All the Work" >/dev/null
keys y
check "the terminal is restored and usable after the end" terminal_restored

echo "TERM=dumb"
t send-keys -l "clear"; keys Enter; wait_for_prompt
t send-keys -l "TERM=dumb '$STUBSMITH'; echo EXIT=\$?"
keys Enter
check "refused with a status of 1" exit_status_is 1
refusal_shown() {
  screen_text | grep -q '^stubsmith: the terminal type "dumb" cannot place the cursor' && return 0
  screen_text | sed 's/^/  | /'
  return 1
}
check "with one line naming the lack" refusal_shown
check "the terminal is restored and usable" terminal_restored

echo "Ctrl-C"
t send-keys -l "clear"; keys Enter; wait_for_prompt
start_builder
keys C-c
check "ends with status 130" exit_status_is 130
check "the terminal is restored and usable" terminal_restored

echo "Ctrl-\\"
t send-keys -l "clear"; keys Enter; wait_for_prompt
start_builder
keys 'C-\'
check "ends with status 131" exit_status_is 131
check "the terminal is restored and usable" terminal_restored

echo "Ctrl-Z and fg"
t send-keys -l "clear"; keys Enter; wait_for_prompt
t send-keys -l "'$STUBSMITH'"
keys Enter
reach_main_screen || exit 1
keys Right
wait_for "Generate the FORTRAN Program Source Listing" >/dev/null
keys C-z
check "the shell reports the stopped job" wait_for "Stopped"
check "the shell prompt is usable" terminal_restored
t send-keys -l "fg"
keys Enter
check "the screen comes back" wait_for "Generate the FORTRAN Program Source Listing"
keys Left
check "and takes keys" wait_for "Define FORTRAN Program Architecture"
keys Home
wait_for "Have You Saved All the Work" >/dev/null
keys y
check "the terminal is restored and usable after the end" terminal_restored
finish
