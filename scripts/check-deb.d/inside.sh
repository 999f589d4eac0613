#!/bin/bash
# Run by scripts/check-deb inside the fresh minimal Debian 12, as root:
# installs man-db and the package with apt, then checks the programs as a
# user meets them. Prints what it saw; status 0 when every check passed.
# Usage: inside.sh PACKAGE.deb
set -u
deb=$1
check=$(dirname "$deb")
failures=0
ok() { echo "   ok: $*"; }
bad() {
  echo "   FAIL: $*"
  failures=$((failures + 1))
}
show() { sed 's/^/   | /'; }

echo "== apt-get install man-db"
apt-get update -qq >/dev/null && apt-get install -y -qq --no-install-recommends man-db >/dev/null 2>&1 ||
  { echo "   FAIL: man-db could not be installed"; exit 1; }
ok "man-db $(dpkg-query -W -f='${Version}' man-db)"

echo "== apt-get install $(basename "$deb")"
if apt-get install -y -qq "$deb" >"$check/apt.log" 2>&1; then
  ok "$(dpkg-query -W -f='${Package} ${Version}: ${Status}' orbit-tools)"
else
  tail -20 "$check/apt.log" | show
  bad "the package did not install"
  exit 1
fi
dpkg -L orbit-tools | grep -v '/$' | grep -E 'bin/|libexec/|man1/|doc/' | show

echo "== stubsmith --version (TERM unset, stdin not a terminal)"
out=$(cd /tmp && env -u TERM stubsmith --version </dev/null 2>&1)
status=$?
show <<<"$out"
[[ $status == 0 && $out == "stubsmith (orbit-tools) "* ]] && ok "status 0" || bad "status $status"

echo "== man stubsmith"
out=$(MANPAGER=cat MANWIDTH=80 man stubsmith 2>&1)
status=$?
head -12 <<<"$out" | show
# man justifies the lines, so the words may stand further apart.
[[ $status == 0 && $out =~ stubsmith\ +-\ +lay\ +out && $out == *"--generate"* ]] &&
  ok "the page is shown" || bad "man stubsmith: status $status"
out=$(MANPAGER=cat MANWIDTH=80 man orbit_tutor 2>&1)
[[ $out =~ orbit_tutor\ +-\ +learn\ +the ]] && ok "man orbit_tutor too" || bad "man orbit_tutor"
whatis stubsmith orbit_tutor 2>&1 | show

private=/usr/libexec/orbit-tools
echo "== $private/orbit.exe --version (TERM unset, stdin not a terminal)"
out=$(cd /tmp && env -u TERM "$private/orbit.exe" --version </dev/null 2>&1)
status=$?
show <<<"$out"
[[ $status == 0 && $out == "orbit.exe (orbit-tools) "* ]] && ok "status 0" || bad "status $status"
out=$(cd /tmp && env -u TERM "$private/orbit.exe" elements --r 7000,0,0 --v 0,7.5,1 </dev/null 2>&1)
status=$?
head -3 <<<"$out" | show
[[ $status == 0 && $out == "p_km = 7037.7493495292"$'\n'* ]] && ok "the batch mode: status 0" ||
  bad "orbit.exe elements: status $status"
out=$(cd /tmp && env -u TERM "$private/orbit.exe" elements --r 0,0,0 --v 0,7.5,1 </dev/null 2>&1 >/dev/null)
status=$?
show <<<"$out"
[[ $status == 2 ]] && ok "bad arguments: status 2" || bad "orbit.exe with r = 0: status $status"
missing=$(ldd "$private/orbit.exe" | grep -F "not found")
[[ -z $missing ]] && ok "every library orbit.exe links is installed" || { show <<<"$missing"; bad "missing libraries"; }
depends=$(dpkg-query -W -f='${Depends}' orbit-tools)
[[ $depends == *liberfa1* ]] && ok "the package depends on liberfa1: $(grep -o 'liberfa1[^,]*' <<<"$depends")" ||
  bad "the package's Depends lack liberfa1: $depends"

echo "== man orbit.exe"
out=$(MANPAGER=cat MANWIDTH=80 man orbit.exe 2>&1)
status=$?
head -12 <<<"$out" | show
[[ $status == 0 && $out =~ orbit\.exe\ +-\ +define\ +an\ +orbit && $out == *"BATCH MODE"* &&
  $out == *"$private/orbit.exe"* ]] && ok "the page is shown" || bad "man orbit.exe: status $status"
grep -A9 -F "Key      or" <<<"$out" | show
whatis orbit.exe 2>&1 | show

echo "== stubsmith --generate on the worked example"
mkdir -p /tmp/generate && cd /tmp/generate || exit 1
env -u TERM stubsmith --generate "$check/demo_addv.str" --user "A. Programmer" --office XYZ --date 3/15/1991 \
  </dev/null
status=$?
if [[ $status == 0 ]] && cmp -s NEW.FOR "$check/demo_addv.for"; then
  ok "status 0, NEW.FOR equals the golden file byte for byte"
else
  bad "status $status; NEW.FOR differs from the golden file"
fi
env -u TERM stubsmith --generate MISSING.STR --user U --office O </dev/null 2>"$check/err"
status=$?
[[ $status == 1 && $(ls -A) == NEW.FOR ]] && ok "a missing file: status 1, $(cat "$check/err")" || bad "missing file: $status"
cd / || exit 1

echo "== orbit_tutor in tmux (80 x 25), <R>un_Simulation reaching the installed orbit.exe"
apt-get install -y -qq --no-install-recommends tmux >/dev/null 2>&1 || { bad "tmux could not be installed"; exit 1; }
main_bar="<L>earn  <R>un_Simulation  <H>elp  <Q>uit"
define_bar="<E>dit  <P>resets  <R>un  <F>igures  <S>ave  <L>oad  <T>rack  <H>elp  <Q>uit"
mkdir -p /home/user-dir
t() { tmux -u -L check -f /dev/null "$@"; }
screen() { t capture-pane -p; }
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "   (waited in vain for: $1)"
  screen | show
  return 1
}
# The process running the installed simulation, by its program file.
simulation_pid() {
  local p
  for p in /proc/[0-9]*; do
    [[ $(readlink "$p/exe" 2>/dev/null) == "$private/orbit.exe" ]] && echo "${p#/proc/}"
  done
}
t start-server \; set -g default-terminal tmux-256color \; set -g status off \; \
  new-session -d -x 80 -y 25 "cd /home/user-dir && orbit_tutor; echo EXIT=\$?; sleep 600"
# The graphics title screen, then the introduction; any key goes on.
for ((i = 0; i < 20; i++)); do
  screen | grep -qF "*** Hit any Key to Continue ***" && break
  t send-keys Space
  sleep 0.3
done
if wait_for "*** Hit any Key to Continue ***"; then
  ok "the introduction"
  t send-keys Space
fi
if wait_for "$main_bar"; then
  ok "the main command bar"
  screen | sed -n 1,4p | show
fi
t send-keys r
if wait_for "$define_bar"; then
  screen | sed -n 1,12p | show
  pid=$(simulation_pid)
  if [[ -n $pid ]]; then
    ok "<R>un_Simulation shows the Define screen of $(readlink "/proc/$pid/exe"), running in $(readlink "/proc/$pid/cwd")"
    # The tutorial runs in its own folder; the launcher hands the user's on,
    # and the simulation keeps its saved orbits there.
    [[ $(readlink "/proc/$pid/cwd") == /home/user-dir ]] || bad "orbit.exe does not run in the user's folder"
  else
    bad "the Define screen is there, but no process of $private/orbit.exe"
  fi
  # A preset runs in graphics (block symbols in tmux), its status panel as text.
  t send-keys p
  wait_for "<C>ritical" >/dev/null && t send-keys c
  if wait_for "Critical 12-Hour"; then
    t send-keys r
    if wait_for "GEOCENTRIC EQUATORIAL" && wait_for "RUNNING"; then
      ok "<R>un shows the critical-inclination orbit flying"
      screen | show
    else
      bad "the Run screen did not appear"
    fi
    t send-keys Home
    wait_for "$define_bar" >/dev/null && ok "Home goes back to the Define screen" || bad "Home did not go back"
  else
    bad "the preset was not taken"
  fi
  t send-keys q
else
  bad "<R>un_Simulation did not reach the simulation's Define screen"
fi
if wait_for "$main_bar"; then
  ok "Quit in the simulation goes back to the tutorial's main command bar"
  screen | sed -n 1,4p | show
  screen | grep -F "Sorry" | show
  screen | grep -qF "Sorry" && bad "the tutorial reported a failed start"
  [[ -z $(simulation_pid) ]] || bad "orbit.exe is still running"
fi
t send-keys Home
wait_for "You Are About to EXIT the Program" >/dev/null && t send-keys X
if wait_for "EXIT="; then
  status=$(screen | sed -n 's/^EXIT=\([0-9]*\).*/\1/p' | tail -1)
  [[ $status == 0 ]] && ok "Quit ends the tutorial with status 0" || bad "the tutorial ended with status $status"
fi
[[ -z $(ls -A /home/user-dir) ]] && ok "nothing written in the user's directory" ||
  bad "left in the user's directory: $(ls -A /home/user-dir)"
t kill-server 2>/dev/null

if ((failures > 0)); then
  echo "$failures check(s) FAILED"
  exit 1
fi
echo "all checks passed on the clean Debian 12"
