#!/bin/bash
# <R>un_Simulation with an orbit.exe that ends inside an unterminated sixel
# image and leaves mouse tracking, bracketed paste, focus events, origin
# mode and a scroll region on and autowrap off: the tutor's screen comes back
# whole and takes keys, and after quitting none of these modes is left on.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor
mkdir -p "$WORKDIR/sim"
cat > "$WORKDIR/sim/orbit.exe" <<'SCRIPT'
#!/bin/sh
printf '\033[?1000h\033[?1002h\033[?1003h\033[?1006h\033[?2004h\033[?1004h\033[?7l\033[5;10r\033[?6h\033[?25l\033[1;31m'
printf '\033Pq#0;2;0;0;0#0~~~~'
SCRIPT
chmod +x "$WORKDIR/sim/orbit.exe"
start_tutor "$WORKDIR/sim"
reach_main_level || exit 1
eventually help_shown

keys r
check "Quit highlighted afterwards" eventually highlighted 4 "<Q>uit"
check "the summary of Quit on row 2" row_has 2 "Quit and Return to DOS"
check "row 4 is the main bar" row_has 4 " $MAIN_BAR"
check "the command selection help is drawn whole" help_shown
modes=$(t display -p 'mouse #{mouse_standard_flag}#{mouse_button_flag}#{mouse_any_flag}#{mouse_sgr_flag}, wrap #{wrap_flag}, origin #{origin_flag}, region #{scroll_region_upper}-#{scroll_region_lower}')
check "the child's modes are undone while the tutor runs" expect_eq "$modes" "mouse 0000, wrap 1, origin 0, region 0-24"
check "keys work again" eval 'keys Left; eventually highlighted 4 "<H>elp"'

keys Home
wait_for "You Are About to EXIT the Program" >/dev/null
keys X
check "the program ends with status 0" exit_status_is 0
check "the terminal is restored and usable" terminal_restored
finish
