# Helpers for the end-to-end tests: a private tmux server whose pane runs an
# interactive bash, in which the tests start the real programs, type keys and
# read the screen back. Sourced by the test scripts.

set -u

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The builder under test: the script's argument, $STUBSMITH, the build folder
# $OT_BUILD, or the default build.
STUBSMITH=${1:-${STUBSMITH:-${OT_BUILD:-$E2E_ROOT/build}/builder/stubsmith}}
case $STUBSMITH in /*) ;; *) STUBSMITH=$PWD/$STUBSMITH ;; esac

export LANG=C.UTF-8
SOCKET="ot-e2e-$$-$RANDOM"
FAILURES=0

t() { tmux -u -L "$SOCKET" -f /dev/null "$@"; }

# Stops the private server and removes its socket, which tmux leaves behind.
# Waits until the server is gone, so that a test may start another one on the
# same socket (a client that meets a server still exiting fails with "server
# exited unexpectedly").
stop_server() {
  local i pid
  pid=$(t display-message -p '#{pid}' 2>/dev/null)
  t kill-server >/dev/null 2>&1 || true
  for ((i = 0; i < 50; i++)); do
    [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$SOCKET"
}
cleanup() { stop_server; }
trap cleanup EXIT

need_binary() {
  if [[ ! -x $STUBSMITH ]]; then
    echo "FAIL: no program at $STUBSMITH (build it, or pass its path)"
    exit 1
  fi
}

# need_sim: SIM is the built orbit.exe (OT_BUILD's, or the test build's),
# DEFINE_BAR its Define screen's command bar, and $WORKDIR/user the folder
# it is started in.
need_sim() {
  SIM=${OT_BUILD:-$E2E_ROOT/build/test}/sim/orbit.exe
  case $SIM in /*) ;; *) SIM=$PWD/$SIM ;; esac
  if [[ ! -x $SIM ]]; then
    echo "FAIL: no program at $SIM (build it, or set OT_BUILD)"
    exit 1
  fi
  DEFINE_BAR='<E>dit  <P>resets  <R>un  <F>igures  <S>ave  <L>oad  <T>rack  <H>elp  <Q>uit'
  mkdir -p "$WORKDIR/user"
}

# start_shell COLUMNS ROWS [TERM]: a tmux window of that size with bash.
# A fourth argument goes before the shell's command line (a program between
# the pane and the shell, as answer_pty.py).
start_shell() {
  local cols=$1 rows=$2 term=${3:-tmux-256color} wrap=${4:-}
  t start-server \; set -g default-terminal "$term" \; set -g status off \; \
    new-session -d -x "$cols" -y "$rows" "$wrap bash --norc --noprofile -i"
  # Through a program between, the shell may drop keys typed before its
  # first prompt.
  if [[ -n $wrap ]]; then
    local i
    for ((i = 0; i < 100; i++)); do
      [[ -n $(screen_text | tr -d ' \n') ]] && break
      sleep 0.05
    done
  fi
  t send-keys -l "PS1='\$ '; stty -g > '$WORKDIR/stty.before'; clear"
  t send-keys Enter
  wait_for_prompt || exit 1
}

screen_text() { t capture-pane -p; }
screen_colours() { t capture-pane -p -e; }
# Row N (1-based) of the screen.
row() { screen_text | sed -n "${1}p"; }
# Characters of a row from column C (1-based), LEN long.
cells() {
  local line
  line=$(row "$1")
  printf '%s' "${line:$(($2 - 1)):$3}"
}

keys() { t send-keys "$@"; }
type_text() { t send-keys -l "$1"; }

# wait_for TEXT [SECONDS]: until the screen shows TEXT.
wait_for() {
  local text=$1 limit=${2:-5} i
  for ((i = 0; i < limit * 20; i++)); do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  echo "  timed out waiting for: $text"
  screen_text | sed 's/^/  | /'
  return 1
}

# stable_screen: the screen once it has stopped changing (and is not empty).
stable_screen() {
  local before now i
  before=$(screen_text)
  for ((i = 0; i < 50; i++)); do
    sleep 0.1
    now=$(screen_text)
    if [[ $now == "$before" && -n $(tr -d ' \n' <<<"$now") ]]; then break; fi
    before=$now
  done
  printf '%s\n' "$now"
}

# settle [SECONDS]: gives the program time to react to keys that change
# nothing visible.
settle() { sleep "${1:-0.3}"; }

# wait_for_line REGEX [SECONDS]: until a whole screen line matches REGEX.
wait_for_line() {
  local re=$1 limit=${2:-5} i
  for ((i = 0; i < limit * 20; i++)); do
    if screen_text | grep -qE -- "^($re)\$"; then return 0; fi
    sleep 0.05
  done
  echo "  timed out waiting for a line: $re"
  screen_text | sed 's/^/  | /'
  return 1
}

wait_for_prompt() {
  local i
  for ((i = 0; i < 100; i++)); do
    if screen_text | grep -v '^$' | tail -1 | grep -q '^\$ \?$'; then return 0; fi
    sleep 0.05
  done
  echo "  timed out waiting for the shell prompt"
  screen_text | sed 's/^/  | /'
  return 1
}

# run_program: starts the program from the shell; its exit status is shown
# on the screen as "EXIT=n" when it ends.
run_program() {
  t send-keys -l "$* '$STUBSMITH'; echo EXIT=\$?"
  t send-keys Enter
}

# reach_main_screen: gets past whatever the builder shows before its main
# command bar.
reach_main_screen() {
  local i screen
  for ((i = 0; i < 100; i++)); do
    screen=$(screen_text)
    if grep -qF '<C>reate  <P>rogram  <H>elp  <Q>uit' <<<"$screen"; then return 0; fi
    if grep -qF 'Hit any Key to Continue ***' <<<"$screen"; then
      keys Space
    elif grep -qF 'Is That Correct?' <<<"$screen"; then
      keys y
    elif grep -qF 'Please Enter Your Name' <<<"$screen"; then
      type_text "TESTER"; keys Enter
    elif grep -qF 'Please Enter Your Office Symbol' <<<"$screen"; then
      type_text "QA1"; keys Enter
    elif grep -qF 'Hit Any Key To Continue' <<<"$screen"; then
      keys Space
    fi
    sleep 0.1
  done
  echo "  the main screen did not appear"
  screen_text | sed 's/^/  | /'
  return 1
}

# eventually COMMAND...: COMMAND succeeds within 5 seconds (the program
# answers keys asynchronously).
eventually() {
  local i
  for ((i = 0; i < 100; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  "$@"
}

# row_has N TEXT, row_colours_have N TEXT: row N shows TEXT (with its
# colour sequences for the second).
row_has() { grep -qF -- "$2" <<<"$(row "$1")"; }
row_colours_have() { grep -qF -- "$2" <<<"$(screen_colours | sed -n "${1}p")"; }
rows_blank() { [[ -z $(screen_text | sed -n "$1,$2p" | tr -d ' \n') ]]; }

check() {
  local what=$1
  shift
  if "$@"; then
    echo "  ok: $what"
  else
    echo "  FAILED: $what"
    FAILURES=$((FAILURES + 1))
  fi
}

expect_eq() {
  if [[ $1 == "$2" ]]; then return 0; fi
  printf '    expected: [%s]\n    got:      [%s]\n' "$2" "$1"
  return 1
}

# The terminal is back as the shell had it: the normal screen with a
# visible cursor and the keypad in normal mode, no mouse reporting, autowrap
# on, origin mode off, the same stty settings, a prompt, and typed commands
# echo and run.
terminal_restored() {
  wait_for_prompt || return 1
  local modes
  modes=$(t display -p 'alternate screen #{alternate_on}, cursor #{cursor_flag}, keypad #{keypad_flag}, cursor keys #{keypad_cursor_flag}')
  expect_eq "$modes" "alternate screen 0, cursor 1, keypad 0, cursor keys 0" || return 1
  modes=$(t display -p 'mouse #{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}#{mouse_sgr_flag}, wrap #{wrap_flag}, origin #{origin_flag}')
  expect_eq "$modes" "mouse 0000, wrap 1, origin 0" || return 1
  t send-keys -l "stty -g > '$WORKDIR/stty.after'; cmp -s '$WORKDIR/stty.after' '$WORKDIR/stty.before' && echo STTY-SAME || echo STTY-CHANGED"
  t send-keys Enter
  wait_for_line "STTY-(SAME|CHANGED)" || return 1
  if ! screen_text | grep -q '^STTY-SAME$'; then
    echo "    the terminal settings changed: $(cat "$WORKDIR/stty.before") -> $(cat "$WORKDIR/stty.after")"
    return 1
  fi
  t send-keys -l "echo ok"
  t send-keys Enter
  wait_for_prompt || return 1
  screen_text | grep -q '^\$ echo ok$' || { echo "    the typed command did not echo"; return 1; }
  screen_text | grep -q '^ok$' || { echo "    the typed command did not run"; return 1; }
}

exit_status_is() {
  wait_for_line "EXIT=[0-9]+" || return 1
  screen_text | grep -q "^EXIT=$1\$" || { echo "    $(screen_text | grep '^EXIT=')"; return 1; }
}

WORKDIR=$(mktemp -d)
trap 'cleanup; rm -rf "$WORKDIR"' EXIT

finish() {
  if ((FAILURES > 0)); then
    echo "$FAILURES check(s) failed"
    exit 1
  fi
  exit 0
}

# list_has NAME: the builder's module list (column 2 of rows 9..40) shows NAME.
list_has() {
  local r padded
  padded=$(printf '%-6s' "$1")
  for ((r = 9; r <= 40; r++)); do
    [[ $(cells "$r" 2 6) == "$padded" ]] && return 0
  done
  echo "    no module named [$1] in the list"
  return 1
}
