# Shared by the tutor_*.sh end-to-end tests: the tutorial's binary, starting
# it in a chosen directory, getting past its opening screens, and the colours
# it shows in a 256-colour tmux. Sourced after lib.sh.

TUTOR=${OT_BUILD:-$E2E_ROOT/build/test}/tutor/orbit_tutor
case $TUTOR in /*) ;; *) TUTOR=$PWD/$TUTOR ;; esac

esc=$'\e'
MAIN_BAR='<L>earn  <R>un_Simulation  <H>elp  <Q>uit'
LEARN_BAR='<E>llipse  <C>oord  <V>ectors  <O>rbit_Elements  <H>elp  <Q>uit'
INTRO_PROMPT='*** Hit any Key to Continue ***'

need_tutor() {
  if [[ ! -x $TUTOR ]]; then
    echo "FAIL: no program at $TUTOR (build it, or set OT_BUILD)"
    exit 1
  fi
}

# start_tutor DIR: a tmux window of 80 x 25 whose shell runs the tutorial in
# DIR; its exit status appears as "EXIT=n" when it ends.
start_tutor() {
  start_shell 80 25
  t send-keys -l "cd '$1'"
  t send-keys Enter
  wait_for_prompt || exit 1
  t send-keys -l "'$TUTOR'; echo EXIT=\$?"
  t send-keys Enter
}

# title_screen_as_symbols: the graphics title screen is on the terminal as
# block and line symbols (tmux shows no images), with no text screen yet.
title_screen_as_symbols() {
  local i text
  for ((i = 0; i < 100; i++)); do
    text=$(screen_text)
    if [[ $text == *[▀▁▂▃▄▅▆▇█▉▊▋▌▍▎▏▐▖▗▘▙▚▛▜▝▞▟]* ]] && [[ $text != *"$INTRO_PROMPT"* ]]; then
      return 0
    fi
    sleep 0.05
  done
  echo "    no graphics symbols on the screen"
  screen_text | sed 's/^/  | /'
  return 1
}

# reach_introduction: waits for the introduction; the graphics title screen
# before it (which shows no text) is closed with a key.
reach_introduction() {
  local i
  for ((i = 0; i < 10; i++)); do
    wait_for "$INTRO_PROMPT" 1 >/dev/null && return 0
    keys Space
  done
  wait_for "$INTRO_PROMPT" 1
}

# reach_main_level: past the introduction to the main command bar.
reach_main_level() {
  reach_introduction || return 1
  keys Space
  wait_for "$MAIN_BAR"
}

# highlighted ROW LABEL: LABEL is the highlighted command of bar row ROW,
# the only cells of the row in blue on bright yellow (palette register 7 set
# to 62), with white on blue around it.
highlighted() {
  local line c
  line=$(row "$1")
  [[ $line == *"$2"* ]] || { echo "    no [$2] on row $1"; return 1; }
  c=${line%%"$2"*}
  c=$((${#c} + 1))
  expect_eq "$(span_colours "$1" 1 $((c - 1)))|$(span_colours "$1" "$c" $((c + ${#2} - 1)))|$(span_colours "$1" $((c + ${#2})) 80)" \
    "$WHITE_ON_BLUE|$BLUE_ON_YELLOW|$WHITE_ON_BLUE"
}

# help_shown: the command selection help under the main bar.
help_shown() { [[ $(row 7) == *"COMMAND SELECTION HELP"* && $(row 17) == *└*┘* ]]; }

# span_colours ROW FROM TO: the colours ("foreground/background" as 256-colour
# numbers, d for the default) that tmux shows on columns FROM..TO of ROW,
# each distinct pair once in the order met, separated by blanks. tmux writes
# a colour only where it changes, so the rows above are read for the colours
# in force at the start of ROW.
span_colours() {
  local fg=d bg=d col i ch seq p out="" pair line r=0
  local -a params
  while IFS= read -r line; do
    r=$((r + 1))
    col=0
    for ((i = 0; i < ${#line}; i++)); do
      ch=${line:i:1}
      if [[ $ch == "$esc" ]]; then
        seq=${line:i+2}
        seq=${seq%%m*}
        i=$((i + 2 + ${#seq}))
        IFS=';' read -ra params <<<"$seq"
        ((${#params[@]} == 0)) && params=(0)
        for ((p = 0; p < ${#params[@]}; p++)); do
          case ${params[p]} in
            0 | '') fg=d bg=d ;;
            38) fg=${params[p + 2]}; p=$((p + 2)) ;;
            48) bg=${params[p + 2]}; p=$((p + 2)) ;;
            39) fg=d ;;
            49) bg=d ;;
          esac
        done
        continue
      fi
      col=$((col + 1))
      if ((r == $1 && col >= $2 && col <= $3)); then
        pair="$fg/$bg"
        [[ " $out " == *" $pair "* ]] || out+="${out:+ }$pair"
      fi
    done
    if ((r == $1)); then
      # Columns past the line's end have the last colours.
      if ((col < $3)); then
        pair="$fg/$bg"
        [[ " $out " == *" $pair "* ]] || out+="${out:+ }$pair"
      fi
      break
    fi
  done < <(screen_colours)
  printf '%s' "$out"
}
# The colours as span_colours names them.
WHITE_ON_BLUE=231/19 BLUE_ON_YELLOW=19/227 RED_ON_YELLOW=124/227 WHITE_ON_RED=231/124 WHITE_ON_CYAN=231/37

# From a lesson of the Learn level: Home ends the lesson, Quit leaves the
# Learn level, Quit and X end the program, which must end with status 0.
leave_lesson_and_quit() {
  keys Home
  keys q
  check "the Learn bar is back" eventually row_has 5 " $LEARN_BAR"
  keys q
  check "the main bar is back" eventually highlighted 4 "<R>un_Simulation"
  keys q
  wait_for "You Are About to EXIT the Program" >/dev/null
  keys x
  check "the program ends with status 0" exit_status_is 0
}
