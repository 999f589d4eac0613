#!/bin/bash
# On an eight-colour terminal (TERM=screen: 8 colours, 64 pairs) the
# highlight is blue on the terminal's yellow, and every cell of the lesson's
# picture carries colours of its own: none falls back to the terminal's
# default colours.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor

# default_colour_cells FIRST LAST: how many cells of rows FIRST..LAST tmux
# shows in the terminal's default foreground or background.
default_colour_cells() {
  screen_colours | sed -n "$1,$2p" | perl -ne '
    BEGIN { $fg = "d"; $bg = "d"; $n = 0 }
    chomp; my $cells = 0;
    while (length) {
      if (s/^\e\[([0-9;]*)m//) {
        for my $p (split /;/, ($1 eq "" ? "0" : $1)) {
          if ($p == 0) { $fg = "d"; $bg = "d" }
          elsif ($p >= 30 && $p <= 37) { $fg = $p } elsif ($p == 39) { $fg = "d" }
          elsif ($p >= 40 && $p <= 47) { $bg = $p } elsif ($p == 49) { $bg = "d" }
        }
      } else { s/^(.)//s; $cells++; $n++ if $fg eq "d" || $bg eq "d" }
    }
    $n += 80 - $cells if $cells < 80 && ($fg eq "d" || $bg eq "d");
    END { print $n }'
}

start_shell 80 25 screen
t send-keys -l "cd '$WORKDIR'"; keys Enter; wait_for_prompt
t send-keys -l "'$TUTOR'; echo EXIT=\$?"; keys Enter
check "the main level appears" reach_main_level
check "the highlight is blue (34) on yellow (43)" row_colours_have 4 "${esc}[34m${esc}[43m<L>earn"
keys l
eventually highlighted 5 "<E>llipse" >/dev/null
keys Enter
check "the ellipse page replaces the text screen" eventually eval '! screen_text | grep -qF "COMMAND EXPLANATION"'
settle 1
check "no cell of the picture in the terminal's default colours" expect_eq "$(default_colour_cells 1 25)" 0
keys Escape
keys Home
settle 0.5
keys Home
wait_for "You Are About to EXIT the Program" >/dev/null && keys X
finish
