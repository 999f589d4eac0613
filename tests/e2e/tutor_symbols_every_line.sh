#!/bin/bash
# In a terminal without images (tmux) every line of text of every graphics
# page reads as characters, at 80 x 25 and at 160 x 50: the title screen's
# credits, the ellipse page with its four lessons, the coordinate system
# (with the axes' letters I, J and K), the vectors and the orbital
# elements. Subscripts read beside their letters ("rp"). The Gothic title
# lettering stays symbols.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/tutor_common.bash"
need_tutor

TITLE_LINES=(
  "A Tutorial on the Fundamentals of Orbits"
  "Ellipses - Coordinate Systems - Vectors - Orbital Elements"
  "with the Deziv Graphic Orbit Simulation"
  "Hit Any Key to Continue..."
  "Questions and Comments are Welcome at:"
  "The Deziv Orbit Mechanics Workshop"
  "Building 7, Room 101"
  "1 Perigee Way"
  "Apogee Springs 00000"
)
ELLIPSE_LINES=(
  "All_about <a>" "All_about <e>" "All_about <p>" "All_about <r>" "<Q>uit"
  "Learn about Semi-major Axis - a"
  "a2 = c2 + b2" "e = c/a" "p = a*(1 - e2)" "rp = a*(1 - e)" "ra = a*(1 + e)"
  "e = 0.50" "2a" "2b" "2c"
)
LESSON_A=(
  "\"a\" is the Semi-Major Axis.  It sets the size of the ellipse.  It is"
  "    the longest axis.  For orbits, \"a\" is directly related to Energy."
  "Related Parameters - See above Equations..."
  "   b - Semi-Minor Axis"
  "   c - Distance from the center of the ellipse to either focii."
  "   p - Semi-Latus Rectum"
  "   rp, ra - Radius to Perigee and Radius to Apogee"
  "Use Up/Down Arrow Keys to Play"
)
LESSON_E=(
  "\"e\" is the Eccentricity parameter of the ellipse.  It defines the"
  "    shape of the ellipse.  e can vary between zero and one. As e"
  "    increases, the ellipse flattens. e = 0 makes a circle."
  "Related Parameters - See above Equations..."
  "   a - The Semi-Major Axis."
  "   c - Distance from the center of the ellipse to either focii."
  "   p - Semi-Latus Rectum"
  "   rp, ra - Radius to Perigee and Radius to Apogee"
  "Use Up/Down Arrow Keys to Play"
)
LESSON_P=(
  "\"p\" is the Semi-Latus Rectum.  It defines the distance from a focus"
  "    to the closest point on the ellipse that is perpendicular to the"
  "    major axis.  For orbits, p is related to angular momentum."
  "Related Parameters - See above Equations..."
  "   a - The Semi-Major Axis."
  "   e - Eccentricity"
  "Sorry... Nothing to Play with.  Hit Any Key to Continue."
)
LESSON_R=(
  "Two important distance parameters are rp - radius to perigee"
  "   and ra - radius to apogee."
  "rp is the shortest distance from the primary focus to the ellipse."
  "   For Earth orbits, rp must be larger than the radius of the Earth."
  "ra is the farthest distance from the primary focus to the ellipse."
  "Related Parameters - See above Equations..."
  "   a - The Semi-Major Axis."
  "   e - Eccentricity."
  "Use Up/Down Arrow Keys to Play"
)
SHAPE_PROMPT=("Vary Shape Using Up/Down Arrow Keys" "Hit <Home> to Quit" "Notice rp is Constant so"
  "not to intersect Planet")
COORDINATE_LINES=(
  "The Geocentric Equatorial Coordinate System is a right handed cartesian"
  "    system originating at the center of the Earth.  The Coordinate System is"
  "    fixed in space with the Earth rotating about the coordinate system."
  "The I and J axes lay in the Earth's equatorial plane and the K axis"
  "    coincides with the Earth's spin axis; thus, K points up through"
  "    the North Pole."
  "This is the primary coordinate system that is used to locate Earth satellites"
  "    and predict their motion."
  "Hit Any Key to Continue..."
)
VECTOR_LINES=(
  "\"r\" is the satellite's position vector.  It is drawn from the focus of"
  "    the orbit (Earth's center) to the present location of satellite"
  "    in its orbit. \"r\" is always in the orbital plane."
  "\"v\" is the satellite's velocity vector.  It is usually drawn from the"
  "    satellite's current position. \"v\" is always in the orbital plane."
  "\"h\" is the specific angular momentum vector.  It is determined by the"
  "    vector cross product of \"r\" into \"v\".  \"h\" is a constant vector that"
  "    is perpendicular to the orbital plane"
  "\"n\" is the ascending node vector.  It points from the Earth's center to"
  "    the point where the orbit crosses the equator going from southern"
  "    hemisphere to northern hemisphere in the direction of satellite motion."
  "Hit Any Key to Continue..."
)
ELEMENT_LINES=(
  "There are at least six elements needed to define an orbit and locate"
  "a satellite in that orbit.  These elements are not unique; however,"
  "the set most commonly used is given below:"
  "\"a\" & \"e\" - Define the size and shape of the orbit."
  "\"i\" - Inclination defines the angle between orbital plane and the equatorial"
  "      plane. It is also the angle between the K and h vectors."
  "\"Ω\" - Uppercase Omega is the angle between the I axis and the"
  "      and the ascending node vector \"n\"."
  "\"w\" - Lowercase Omega is the angle between the ascending node vector"
  "      and the point of perigee on the ellipse."
  "\"ν\" - Nu is the angle between perigee and the satellite's present position."
  "Hit Any Key to Continue..."
)

# page_reads SIZE PAGE LINE...: every line is on the screen.
page_reads() {
  local size=$1 page=$2 line missing=0
  shift 2
  stable_screen >/dev/null
  for line in "$@"; do
    if ! eventually eval 'screen_text | grep -qF -- "$line"' >/dev/null; then
      echo "    $size, $page: [$line] does not read"
      missing=1
    fi
  done
  ((missing == 0)) || screen_text | sed 's/^/  | /'
  return $missing
}
# letter_reads LETTER: the letter alone between blanks or symbols.
letter_reads() { screen_text | grep -qE "(^|[^A-Za-z'])$1([^A-Za-z']|\$)"; }

run_size() {
  local w=$1 h=$2 size="$1x$2" letter
  start_shell "$w" "$h"
  t send-keys -l "cd '$WORKDIR'"; keys Enter; wait_for_prompt
  t send-keys -l "'$TUTOR'; echo EXIT=\$?"; keys Enter
  check "$size: the title screen reads" eventually page_reads "$size" title "${TITLE_LINES[@]}"
  check "$size: the main level appears" reach_main_level
  keys l
  eventually row_has 5 "<E>llipse" >/dev/null
  keys e
  check "$size: the ellipse page reads" page_reads "$size" ellipse "${ELLIPSE_LINES[@]}"
  keys Enter
  check "$size: the lesson on a reads" page_reads "$size" "lesson a" "${LESSON_A[@]}"
  keys Home
  wait_for "Learn about Eccentricity - e" >/dev/null
  keys Enter
  check "$size: the lesson on e reads" page_reads "$size" "lesson e" "${LESSON_E[@]}"
  keys Home
  wait_for "Learn about Semi-Latus Rectum - p" >/dev/null
  keys Enter
  check "$size: the lesson on p reads" page_reads "$size" "lesson p" "${LESSON_P[@]}"
  keys Space
  wait_for "Learn about Radii of Perigee and Apogee" >/dev/null
  keys Enter
  check "$size: the lesson on the radii reads" page_reads "$size" "lesson r" "${LESSON_R[@]}"
  keys Up
  check "$size: the radii lesson's prompt reads" page_reads "$size" "radii prompt" "${SHAPE_PROMPT[@]}"
  keys Home
  wait_for "Quit and Return to Last Menu" >/dev/null
  keys Enter
  eventually row_has 5 "<C>oord" >/dev/null
  keys c
  check "$size: the coordinate system reads" page_reads "$size" coordinates "${COORDINATE_LINES[@]}"
  for letter in I J K; do
    check "$size: the axis letter $letter reads" eval "screen_text | sed -n '1,$((h * 6 / 10))p' | grep -qE \"(^|[^A-Za-z'])$letter([^A-Za-z']|\\\$)\""
  done
  keys Space
  eventually row_has 5 "<V>ectors" >/dev/null
  keys v
  check "$size: the vectors page reads" page_reads "$size" vectors "${VECTOR_LINES[@]}"
  keys Space
  eventually row_has 5 "<O>rbit_Elements" >/dev/null
  keys o
  check "$size: the orbital elements read" page_reads "$size" elements "${ELEMENT_LINES[@]}"
  keys Space
  eventually row_has 5 "<O>rbit_Elements" >/dev/null
  keys q
  check "$size: the main bar is back" eventually highlighted 4 "<R>un_Simulation"
  keys q
  wait_for "You Are About to EXIT the Program" >/dev/null && keys X
  check "$size: the program ends with status 0" wait_for "EXIT=0"
  stop_server
}

run_size 80 25
run_size 160 50
finish
