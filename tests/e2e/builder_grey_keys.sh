#!/bin/bash
# Grey plus and grey minus reach the builder from the keypad and from their
# second bindings (Alt+'+', Alt+'=', F12; Alt+'-', F11): in the Create
# menu's name editor grey plus adds a module, and in the line editor grey
# minus deletes to the end of the field. The main keyboard's '+' and '-',
# which many terminals send for the keypad, count as grey plus and minus
# where a list takes no text (a '+' adds a module) and stay text in the
# fields (a '+' in a name, a '-' in the page editor). A builder without the
# Create menu fails the test.
source "$(dirname "$0")/lib.sh"
need_binary
start_shell 80 43
run_program
reach_main_screen || exit 1

keys c
if ! wait_for "Edt_<N>ame" 2; then
  echo "FAIL: <C>reate does not open the Create menu"
  exit 1
fi
keys n
wait_for "Hit Keypad <+> Key" || exit 1

# add_module KEY NAME: KEY opens the line editor for a new name; NAME is
# typed and accepted.
add_module() {
  keys "$1"
  wait_for "Edit Line Keys" 2 >/dev/null || return 1
  type_text "$2"
  keys Enter
  settle
}

echo "grey plus"
add_module KP+ KPPLUS
check "keypad plus adds a module" list_has KPPLUS
add_module M-+ ALTPLS
check "Alt+'+' adds a module" list_has ALTPLS
add_module M-= ALTEQU
check "Alt+'=' adds a module" list_has ALTEQU
add_module F12 FTWELV
check "F12 adds a module" list_has FTWELV
add_module + PLAIN
check "the main keyboard's + adds a module" list_has PLAIN
add_module KP+ A+B
check "a + in the name field is text" list_has A+B

echo "grey minus in the line editor"
# Four letters typed, the cursor moved back two: grey minus leaves two.
i=0
for binding in KP- M-- F11; do
  i=$((i + 1))
  keys KP+
  wait_for "Edit Line Keys" 2 >/dev/null
  type_text "M${i}XY"
  keys Left Left "$binding" Enter
  settle
  check "$binding deletes to the end of the field" list_has "M$i"
done

echo "text in the page editor"
# Home leaves the name editor; the first module's overview is edited.
keys Home
settle
keys s
wait_for "Hit <RETURN> to Select Module" || exit 1
keys Enter
wait_for "<T>itle" || exit 1
keys o
wait_for "Edit Page Keys" || exit 1
type_text "Runge-Kutta"
settle
check "a - in the page editor is text" row_has 14 "Runge-Kutta"
keys Home
settle
check "the overview keeps it" row_has 14 "Runge-Kutta"

# Back to the module list, out of the Create menu, then the quit box.
keys q
settle
keys Home
settle
keys Home
settle
keys Home
check "the quit box opens" wait_for "Have You Saved All the Work"
keys y
check "the program ends with status 0" exit_status_is 0
finish
