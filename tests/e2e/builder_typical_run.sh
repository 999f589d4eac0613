#!/bin/bash
# A whole typical run of the builder in a real terminal: the start-up
# dialogue, modules added with keypad plus and Alt+'+', renamed and typed in
# the Create menu, the structure file NEW.STR written from the Disk menu and
# the program file NEW.FOR from the Program menu. A second run in the same
# directory reads NEW.STR back and writes NEW.FOR again: byte for byte the
# same file.
source "$(dirname "$0")/lib.sh"
need_binary
RUN="$WORKDIR/run"
mkdir -p "$RUN"
start_shell 80 43

# start_run N: run N of the program up to its main bar, with the same author
# each time; its exit status goes to the file exit.N.
start_run() {
  t send-keys -l "cd '$RUN' && '$STUBSMITH'; echo \$? > '$WORKDIR/exit.$1'; clear"
  t send-keys Enter
  wait_for "*** Hit any Key to Continue ***" || return 1
  keys Enter
  wait_for "Please Enter Your Name" || return 1
  type_text "ann author"
  keys Enter
  wait_for "Your Name is ANN AUTHOR" || return 1
  keys y
  wait_for "Please Enter Your Office Symbol" || return 1
  type_text "xyz"
  keys Enter
  wait_for "Your Ofc Symbol is XYZ" || return 1
  keys y
  wait_for "There is Enough Memory to Define 30 Modules" || return 1
  keys Enter
  wait_for "<C>reate  <P>rogram  <H>elp  <Q>uit"
}

# new_module KEY NAME: grey plus by KEY, then the name typed and accepted.
new_module() {
  keys "$1"
  wait_for "Edit Line Keys" || return 1
  type_text "$2"
  keys Enter
  wait_for "$2" || return 1
  settle
}

# list_row N: the module list's row for module N (name and type).
list_row() { cells $((8 + $1)) 2 11; }

# write_program_file: Program menu, <W>rite, back to the main bar.
write_program_file() {
  keys p
  wait_for " <G>et Dir " || return 1
  keys w
  settle 0.5
  keys Home
  wait_for "Generate the FORTRAN Program Source Listing"
}

# quit_program N: <Q>uit, confirmed; run N ends with status 0.
quit_program() {
  local i
  keys q
  wait_for "Have You Saved All the Work" || return 1
  keys y
  for ((i = 0; i < 100; i++)); do
    [[ -s $WORKDIR/exit.$1 ]] && break
    sleep 0.05
  done
  expect_eq "$(cat "$WORKDIR/exit.$1" 2>/dev/null)" 0
}

echo "first run: lay out the program and write both files"
start_run 1 || exit 1
keys c
wait_for "Edt_<N>ame" || exit 1
keys n
wait_for "Hit Keypad <+> Key" || exit 1
keys Enter
wait_for "Edit Line Keys" || exit 1
type_text "DEMO"
keys Enter
settle
new_module KP+ ADDV || exit 1
new_module M-+ DOT || exit 1
check "renamed and added modules are listed" \
  expect_eq "$(list_row 1)|$(list_row 2)|$(list_row 3)" "DEMO   MAIN|ADDV   SUBR|DOT    SUBR"
keys Home
settle
keys t
wait_for "S = Subroutine" || exit 1
keys Up f
wait_for "Select The Function Type" || exit 1
keys d
settle
keys Home
settle
check "DOT became a function" expect_eq "$(list_row 3)" "DOT    FUNC"
keys d
wait_for " Current I/O Status " || exit 1
check "the status box shows the directory" row_has 7 "Default Drive  > $RUN"
keys w
settle 0.5
keys q
wait_for "Edt_<N>ame" || exit 1
check "the Create screen is back after the Disk menu" expect_eq "$(list_row 3)" "DOT    FUNC"
keys Home
wait_for "Define FORTRAN Program Architecture" || exit 1
write_program_file || exit 1
check "the first run ends with status 0" quit_program 1
check "NEW.STR holds three records" expect_eq "$(stat -c %s "$RUN/NEW.STR" 2>/dev/null)" $((3 * 5436))
check "NEW.FOR was written" test -s "$RUN/NEW.FOR"
check "NEW.FOR has the function" grep -q "REAL\*8 FUNCTION DOT" "$RUN/NEW.FOR"
mv "$RUN/NEW.FOR" "$RUN/FIRST.FOR"

echo "second run: read NEW.STR back and write NEW.FOR again"
settle
start_run 2 || exit 1
keys c
wait_for "Edt_<N>ame" || exit 1
keys d
wait_for " Current I/O Status " || exit 1
keys r
settle 0.5
keys q
wait_for "Edt_<N>ame" || exit 1
check "the read modules are listed" \
  expect_eq "$(list_row 1)|$(list_row 2)|$(list_row 3)" "DEMO   MAIN|ADDV   SUBR|DOT    FUNC"
keys Home
wait_for "Define FORTRAN Program Architecture" || exit 1
write_program_file || exit 1
check "the second run ends with status 0" quit_program 2
check "the second NEW.FOR is byte for byte the first" cmp "$RUN/FIRST.FOR" "$RUN/NEW.FOR"
finish
