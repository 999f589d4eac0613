#!/bin/bash
# The generator's worked example typed as a user types it at 80 x 43: DEMO
# (the main module) calling ADDV, their titles, overviews and variables, given
# in the module list, the module detail editor, the overview's page editor,
# the variable editor and the interface editor; then NEW.FOR written from the
# Program menu. The file must equal the golden file byte for byte (with the
# date of the day in both Date lines) and compile with gfortran.
# Usage: builder_demo_worked_example.sh [STUBSMITH]; default
# $OT_BUILD/builder/stubsmith, OT_BUILD defaulting to build/test.
here=$(cd "$(dirname "$0")" && pwd)
: "${OT_BUILD:=$(cd "$here/../.." && pwd)/build/test}"
export OT_BUILD
source "$here/lib.sh"
need_binary
GOLDEN=$E2E_ROOT/tests/builder/golden/demo_addv.for
RUN="$WORKDIR/run"
mkdir -p "$RUN"
start_shell 80 43

# step TEXT KEYS...: sends the keys, then waits until the screen shows TEXT.
step() {
  local text=$1
  shift
  keys "$@"
  wait_for "$text"
}
# enter_text TEXT: types a field's text and accepts it with Enter.
enter_text() {
  type_text "$1"
  wait_for "$1" || return 1
  keys Enter
  settle 0.2
}

# wait_gone TEXT: until the screen no longer shows TEXT.
wait_gone() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen_text | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  echo "  still on the screen: $1"
  return 1
}
calls_box_shows_addv() { expect_eq "$(cells 17 45 6)" "ADDV  "; }

# The expected file: the golden file with today's date in its Date lines.
expected_for() {
  local date_line
  date_line=$(printf '*     Date: %-59s*' "$1")
  awk -v line="$date_line" '{ if (index($0, "*     Date: ") == 1) print line "\r"; else print }' "$GOLDEN"
}

today_before=$(date +%-m/%-d/%Y)
t send-keys -l "cd '$RUN' && '$STUBSMITH'; echo \$? > '$WORKDIR/exit'; clear"
keys Enter
wait_for "*** Hit any Key to Continue ***" || exit 1
step "Please Enter Your Name" Enter || exit 1
type_text "a. programmer"
step "Your Name is A. PROGRAMMER" Enter || exit 1
step "Please Enter Your Office Symbol" y || exit 1
type_text "xyz"
step "Your Ofc Symbol is XYZ" Enter || exit 1
step "There is Enough Memory to Define 30 Modules" y || exit 1
step "<C>reate  <P>rogram  <H>elp  <Q>uit" Enter || exit 1

echo "modules: NIAM renamed to DEMO, ADDV added"
step "Edt_<N>ame" c || exit 1
step "Hit Keypad <+> Key" n || exit 1
step "Edit Line Keys" Enter || exit 1
enter_text "DEMO" || exit 1
step "Edit Line Keys" KP+ || exit 1
enter_text "ADDV" || exit 1
keys Home
settle
check "the list shows DEMO as the main module and ADDV" \
  expect_eq "$(cells 9 2 11)|$(cells 10 2 11)" "DEMO   MAIN|ADDV   SUBR"

echo "DEMO: title, overview, variables, types, descriptions, calls"
step "Hit <RETURN> to Select Module" s || exit 1
step "    Name : DEMO" Enter || exit 1
check "DEMO is shown as the main module" row_has 11 "    Type : Main Module"
step "Edit Line Keys" t || exit 1
enter_text "Demonstration driver" || exit 1
step "Edit Page Keys" o || exit 1
type_text "Adds two numbers."
wait_for "Adds two numbers." || exit 1
keys Home
settle
step "VARIABLE DECLARATION MENU" v || exit 1
check "the variable screen names the module" row_has 5 "For Main Module DEMO"
step "Edit Line Keys" n || exit 1
enter_text "A" || exit 1
step "Edit Line Keys" KP+ || exit 1
enter_text "SUM" || exit 1
step "Edit Line Keys" KP+ || exit 1
enter_text "N" || exit 1
keys Home
settle
check "N starts as INTEGER*4 by its first letter" expect_eq "$(cells 13 2 1)|$(cells 13 23 9)" "N|INTEGER*4"
step "S = INTEGER*2 (SHORT Integer)" t || exit 1
keys Down Down s
settle
keys Home
settle
check "N is made INTEGER*2" expect_eq "$(cells 13 23 9)|$(cells 13 33 6)" "INTEGER*2|Local "
step "To EDIT; HighLight Description" d || exit 1
for text in "first value" "result" "loop count"; do
  step "Edit Line Keys" Enter || exit 1
  enter_text "$text" || exit 1
done
keys Home
settle
check "the descriptions stand in the list" \
  expect_eq "$(cells 11 40 11)|$(cells 12 40 6)|$(cells 13 40 10)" "first value|result|loop count"
step "Define and Type (Classify) the Module Variables" q || exit 1
step "Select Support Modules" i || exit 1
keys Down KP+
check "ADDV is in the Calls box" eventually calls_box_shows_addv
step "Define Modules that This Module Will Call or Use" Home || exit 1
check "the detail screen is back with its title" row_has 12 "   Title : Demonstration driver"

echo "ADDV: title, overview, variables, usages, descriptions"
keys q
wait_gone "    Name : DEMO" || exit 1
keys Down
settle
step "    Name : ADDV" Enter || exit 1
step "Edit Line Keys" t || exit 1
enter_text "Adds two values" || exit 1
step "Edit Page Keys" o || exit 1
type_text "Returns X plus Y in Z."
wait_for "Returns X plus Y in Z." || exit 1
keys Home
settle
step "VARIABLE DECLARATION MENU" v || exit 1
step "Edit Line Keys" n || exit 1
enter_text "Y" || exit 1
step "Edit Line Keys" KP+ || exit 1
enter_text "X" || exit 1
step "Edit Line Keys" KP+ || exit 1
enter_text "Z" || exit 1
keys Home
settle
step "I = INPUT Variable - Passed In" u || exit 1
keys i i o
settle
keys Home
settle
check "the usages stand in the list" \
  expect_eq "$(cells 11 33 6)|$(cells 12 33 6)|$(cells 13 33 6)" "Input |Input |Output"
step "To EDIT; HighLight Description" d || exit 1
for text in "second addend" "first addend" "sum"; do
  step "Edit Line Keys" Enter || exit 1
  enter_text "$text" || exit 1
done
keys Home
settle
step "Define and Type (Classify) the Module Variables" q || exit 1
keys q
wait_gone "    Name : ADDV" || exit 1
keys Home
settle
step "Define FORTRAN Program Architecture" Home || exit 1

echo "the program file"
step " <G>et Dir " p || exit 1
keys w
for ((i = 0; i < 100; i++)); do
  [[ -s $RUN/NEW.FOR ]] && break
  sleep 0.05
done
settle 0.5
step "Generate the FORTRAN Program Source Listing" Home || exit 1
step "Have You Saved All the Work" q || exit 1
keys y
for ((i = 0; i < 100; i++)); do
  [[ -s $WORKDIR/exit ]] && break
  sleep 0.05
done
today_after=$(date +%-m/%-d/%Y)
check "stubsmith ends with status 0" expect_eq "$(cat "$WORKDIR/exit" 2>/dev/null)" 0

same_as_golden() {
  local day
  for day in "$today_before" "$today_after"; do
    if cmp -s <(expected_for "$day") "$RUN/NEW.FOR"; then return 0; fi
  done
  diff <(expected_for "$today_after" | cat -A) <(cat -A "$RUN/NEW.FOR") | head -40
  return 1
}
check "NEW.FOR is the golden file byte for byte" same_as_golden

if command -v gfortran >/dev/null; then
  check "NEW.FOR compiles with gfortran" \
    gfortran -c -ffixed-form -std=legacy -o "$WORKDIR/new.o" "$RUN/NEW.FOR"
else
  echo "  skipped: gfortran is not installed, NEW.FOR was not compiled"
fi
finish
