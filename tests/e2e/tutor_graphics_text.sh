#!/bin/bash
# The ellipse lesson page in a terminal without images (tmux): the page is
# drawn with block symbols and its 8 x 8 text as real characters, read back
# with capture-pane. At 80 x 25 the graphics bar, its summary and the
# figure's label read as text, and the label Up draws reads too; after the
# window grows to 160 x 50 the page is laid out again, larger, with the
# summary at its new place and every line of the lesson's explanation as
# text.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor
start_tutor "$WORKDIR"

ELLIPSE_BAR='All_about <a>  All_about <e>  All_about <p>  All_about <r>  <Q>uit'

# row_of TEXT: the 1-based row that shows TEXT, or nothing.
row_of() { screen_text | grep -nF -- "$1" | head -1 | cut -d: -f1; }
# label_reads TEXT: the figure's label, alone between blanks.
label_reads() { screen_text | grep -qE "(^|[^0-9.])${1//./\\.}([^0-9]|$)"; }

check "the main level appears" reach_main_level
keys l
check "the Learn level opens" eventually highlighted 5 "<E>llipse"
keys e
check "80x25: the graphics bar reads as text" wait_for "$ELLIPSE_BAR"
check "80x25: the bar's summary reads as text" wait_for "Learn about Semi-major Axis - a"
check "80x25: the figure's label reads as text" eventually label_reads "e = 0.50"
for label in 2a 2b 2c; do
  check "80x25: the figure's dimension \"$label\" reads as text" eval "screen_text | grep -qE '(^|[^0-9A-Za-z])$label([^0-9A-Za-z]|\$)'"
done
summary_row=$(row_of "Learn about Semi-major Axis - a")

keys Right
check "80x25: the next command's summary replaces it" wait_for "Learn about Eccentricity - e"
keys Enter
check "80x25: the lesson's prompt reads as text" wait_for "Vary e Using Up/Down Arrow Keys"
keys Up
check "80x25: after Up the new label reads as text" eventually label_reads "e = 0.55"
check "80x25: the old label is gone" eval '! label_reads "e = 0.50"'
keys Home
check "80x25: back at the bar, All_about <p> highlighted" wait_for "Learn about Semi-Latus Rectum - p"

echo "the window grows to 160 x 50"
t resize-window -x 160 -y 50
check "160x50: the summary reads as text" wait_for "Learn about Semi-Latus Rectum - p"
check "160x50: the summary is at its new place" \
  eventually eval '(( $(row_of "Learn about Semi-Latus Rectum - p") > summary_row + 10 ))'
check "160x50: the picture is wider than 80 columns" eval \
  '(( $(screen_text | awk "{ n = length(\$0); if (n > m) m = n } END { print m }") > 120 ))'
keys Left
check "160x50: Left highlights All_about <e> again" wait_for "Learn about Eccentricity - e"
keys Enter
for line in '"e" is the Eccentricity parameter of the ellipse.  It defines the' \
  'shape of the ellipse.  e can vary between zero and one. As e' \
  'increases, the ellipse flattens. e = 0 makes a circle.' \
  'Related Parameters - See above Equations...' \
  'a - The Semi-Major Axis.' \
  'c - Distance from the center of the ellipse to either focii.' \
  'p - Semi-Latus Rectum' \
  'Use Up/Down Arrow Keys to Play'; do
  check "160x50: the explanation line \"$line\" reads as text" wait_for "$line"
done
# The lesson starts again from e = 0.50.
keys Up Up
check "160x50: the label after two steps reads as text" eventually label_reads "e = 0.60"
leave_lesson_and_quit
finish
