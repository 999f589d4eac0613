#!/bin/bash
# With TERM=xterm (8 colours, Debian's xterm default) every figure of the
# graphics pages stays visible: on the ellipse lesson after a step and on
# the vectors page, every character of the picture (lines, symbols, labels)
# is clearly apart from its background in xterm's default palette, about
# as many picture cells show as on a 256-colour terminal, "e = 0.55" reads
# and the graphics bar's highlight is apart from the other labels.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor

# cell_grid: one line per cell of the screen, "ROW COL FG BG C": its
# colours as terminal colour numbers (bold brightens 0..7 to 8..15, as
# xterm shows it) and its character. tmux writes a colour only where it
# changes.
cell_grid() {
  screen_colours | perl -CS -e '
    my ($fg, $bg, $bold, $r) = (7, 0, 0, 0);
    while (my $line = <STDIN>) {
      chomp $line; $r++; my $c = 0;
      while (length $line) {
        if ($line =~ s/^\e\[([0-9;]*)m//) {
          my @p = split /;/, ($1 eq "" ? "0" : $1);
          for (my $k = 0; $k < @p; $k++) {
            my $v = $p[$k];
            if ($v == 0) { ($fg, $bg, $bold) = (7, 0, 0) }
            elsif ($v == 1) { $bold = 1 } elsif ($v == 22) { $bold = 0 }
            elsif ($v >= 30 && $v <= 37) { $fg = $v - 30 } elsif ($v == 39) { $fg = 7 }
            elsif ($v >= 40 && $v <= 47) { $bg = $v - 40 } elsif ($v == 49) { $bg = 0 }
            elsif ($v >= 90 && $v <= 97) { $fg = $v - 82 } elsif ($v >= 100 && $v <= 107) { $bg = $v - 92 }
            elsif ($v == 38 && $p[$k+1] == 5) { $fg = $p[$k+2]; $k += 2 }
            elsif ($v == 48 && $p[$k+1] == 5) { $bg = $p[$k+2]; $k += 2 }
          }
        } else {
          $line =~ s/^(.)//s; $c++;
          my $f = ($bold && $fg < 8) ? $fg + 8 : $fg;
          print "$r $c $f $bg $1\n";
        }
      }
    }'
}

# apart FG BG: the terminal colours are clearly apart in xterm's default
# palette (the 256-colour cube and greys above 15).
apart() {
  perl -e '
    my @ansi = ([0,0,0],[205,0,0],[0,205,0],[205,205,0],[0,0,238],[205,0,205],[0,205,205],[229,229,229],
                [127,127,127],[255,0,0],[0,255,0],[255,255,0],[92,92,255],[255,0,255],[0,255,255],[255,255,255]);
    sub rgb { my ($n) = @_; return $ansi[$n] if $n < 16;
      if ($n >= 232) { my $l = 8 + 10 * ($n - 232); return [$l,$l,$l] }
      my @lv = (0,95,135,175,215,255); my $i = $n - 16; return [$lv[int($i/36)], $lv[int($i/6)%6], $lv[$i%6]] }
    my ($a, $b) = (rgb($ARGV[0]), rgb($ARGV[1])); my $d = 0; $d += ($a->[$_] - $b->[$_]) ** 2 for 0..2;
    exit($d >= 10000 ? 0 : 1)' "$1" "$2"
}

# cell_report: "VISIBLE HIDDEN": the cells showing a character (not a
# blank) whose colours are apart, and those whose colours are not.
cell_report() {
  local vis=0 hid=0 r c f b ch
  declare -A seen=()
  while read -r r c f b ch; do
    [[ -z $ch ]] && continue
    if [[ -z ${seen[$f/$b]:-} ]]; then
      if apart "$f" "$b"; then seen[$f/$b]=1; else seen[$f/$b]=0; fi
    fi
    if ((seen[$f/$b])); then vis=$((vis + 1)); else hid=$((hid + 1)); fi
  done < <(cell_grid)
  echo "$vis $hid"
}

# span_pairs ROW FROM TO: the distinct "fg/bg" pairs of those cells.
span_pairs() {
  cell_grid | awk -v r="$1" -v a="$2" -v b="$3" '$1 == r && $2 >= a && $2 <= b { p = $3 "/" $4; if (!(p in s)) { s[p]; o = o (o ? " " : "") p } } END { print o }'
}

declare -A VISIBLE HIDDEN

# run_pages TERM: the ellipse lesson after Up, then the vectors page; the
# cell reports go to VISIBLE and HIDDEN as TERM:ellipse and TERM:vectors.
run_pages() {
  local term=$1 report
  start_shell 80 25 "$term"
  t send-keys -l "cd '$WORKDIR'"; keys Enter; wait_for_prompt
  t send-keys -l "'$TUTOR'; echo EXIT=\$?"; keys Enter
  check "$term: the main level appears" reach_main_level
  keys l
  eventually row_has 5 "<E>llipse" >/dev/null
  keys e
  check "$term: the ellipse page appears" wait_for "Learn about Semi-major Axis - a"
  keys Right
  wait_for "Learn about Eccentricity - e" >/dev/null
  if [[ $term == xterm ]]; then
    stable_screen >/dev/null
    check "$term: the bar's highlight is apart from the other labels" highlight_apart
  fi
  keys Enter
  check "$term: the lesson's prompt reads" wait_for "Vary e Using Up/Down"
  keys Up
  check "$term: after a step \"e = 0.55\" reads" wait_for "e = 0.55"
  stable_screen >/dev/null
  report=$(cell_report)
  VISIBLE[$term:ellipse]=${report% *}
  HIDDEN[$term:ellipse]=${report#* }
  if [[ $term == xterm ]]; then
    check "$term: \"e = 0.55\" is apart from its background" label_apart "e = 0.55"
  fi
  keys Home
  keys q
  eventually row_has 5 "<V>ectors" >/dev/null
  keys v
  check "$term: the vectors page appears" eventually eval 'screen_text | grep -q "Vectors\|vector"'
  stable_screen >/dev/null
  report=$(cell_report)
  VISIBLE[$term:vectors]=${report% *}
  HIDDEN[$term:vectors]=${report#* }
  keys Escape
  keys Home
  settle 0.3
  keys q q
  wait_for "You Are About to EXIT the Program" >/dev/null && keys X
  wait_for "EXIT=" >/dev/null
  stop_server
}

# pair_apart FG/BG: the pair's colours are apart.
pair_apart() { apart "${1%/*}" "${1#*/}"; }
label_apart() {
  local r line c pairs
  r=$(screen_text | grep -nF -- "$1" | head -1 | cut -d: -f1)
  line=$(row "$r")
  c=${line%%"$1"*}
  c=$((${#c} + 1))
  pairs=$(span_pairs "$r" "$c" $((c + ${#1} - 1)))
  for p in $pairs; do pair_apart "$p" || { echo "    $1 shown as $pairs"; return 1; }; done
}
# The bar row: the highlighted command's colours differ from the others'
# and each is apart.
highlight_apart() {
  local r line c h rest
  r=$(screen_text | grep -nF -- "All_about <e>" | head -1 | cut -d: -f1)
  line=$(row "$r")
  c=${line%%"All_about <e>"*}
  c=$((${#c} + 1))
  h=$(span_pairs "$r" "$c" $((c + 12)))
  rest=$(span_pairs "$r" $((c + 16)) $((c + 28)))
  [[ $h != "$rest" ]] || { echo "    the highlight ($h) looks like the others ($rest)"; return 1; }
  pair_apart "${h%% *}" && pair_apart "${rest%% *}" || { echo "    highlight $h, others $rest"; return 1; }
}

run_pages xterm
run_pages screen-256color
for page in ellipse vectors; do
  check "xterm, $page: no character of the picture hidden in its background" expect_eq "${HIDDEN[xterm:$page]}" 0
  check "xterm, $page: about as many picture cells as on 256 colours (${VISIBLE[xterm:$page]} against ${VISIBLE[screen-256color:$page]})" \
    eval '(( VISIBLE[xterm:$page] * 100 >= VISIBLE[screen-256color:$page] * 95 ))'
done
finish
