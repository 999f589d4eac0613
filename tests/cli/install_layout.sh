#!/bin/bash
# The installed layout, staged with DESTDIR as a package build does it: the
# programs, manual pages, copyright file and changelog where a user and
# Debian expect them; the simulation
# running from its installed place; the installed orbit_tutor, in tmux,
# reaching the real simulation with <R>un_Simulation and coming back; and
# the launcher starting the tutorial in its private folder (so that
# ./orbit.exe is the installed simulation), arguments intact, through a
# symbolic link and from any current directory.
# Usage: install_layout.sh BUILD_DIR [CMAKE]
set -u
build=$1 cmake=${2:-cmake}
# Its real path, as /proc shows the processes' files and folders.
stage=$(cd "$(mktemp -d /tmp/ot-install.XXXXXX)" && pwd -P)
socket=ot-install-$$
t() { tmux -u -L "$socket" -f /dev/null "$@"; }
cleanup() {
  t kill-server >/dev/null 2>&1
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
  rm -rf "$stage"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >"$stage.log" 2>&1; then
  cat "$stage.log"
  rm -f "$stage.log"
  echo "FAIL: cmake --install"
  exit 1
fi
rm -f "$stage.log"
root=$stage/usr
private=$root/libexec/orbit-tools
for file in bin/stubsmith bin/orbit_tutor libexec/orbit-tools/orbit_tutor libexec/orbit-tools/orbit.exe; do
  [[ -f $root/$file && -x $root/$file ]] || fail "$file is not installed as a program"
done
for page in stubsmith orbit_tutor orbit.exe; do
  gzip -t "$root/share/man/man1/$page.1.gz" 2>/dev/null || fail "share/man/man1/$page.1.gz is not installed"
  zcat "$root/share/man/man1/$page.1.gz" 2>/dev/null | grep -q '@' && fail "$page.1 has an unreplaced @VARIABLE@"
done
doc=$root/share/doc/orbit-tools
[[ $(head -1 "$doc/copyright" 2>/dev/null) == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "share/doc/orbit-tools/copyright is not a machine-readable copyright file"
for notice in "License: Expat" "Files: pc/graphics_gothic_table.cpp" "The Hershey Fonts were originally created by Dr." \
  "License: public-domain"; do
  grep -qF -- "$notice" "$doc/copyright" 2>/dev/null || fail "the copyright file lacks '$notice'"
done
zcat "$doc/changelog.Debian.gz" 2>/dev/null | head -1 | grep -q '^orbit-tools (.*) unstable; urgency=' ||
  fail "share/doc/orbit-tools/changelog.Debian.gz is not a Debian changelog"

cd /
version=$("$root/bin/orbit_tutor" --version </dev/null 2>&1 | head -1)
[[ $version == "orbit_tutor (orbit-tools) "* ]] || fail "the launcher did not reach the tutorial: $version"
# The installed simulation runs from its place and from any directory.
version=$(env -u TERM "$private/orbit.exe" --version </dev/null 2>&1 | head -1)
[[ $version == "orbit.exe (orbit-tools) "* ]] || fail "the installed orbit.exe --version: $version"
figures=$(cd /tmp && env -u TERM "$private/orbit.exe" state --a 7000 --e 0 --i 0 --raan 0 --argp 0 --nu 0 </dev/null 2>&1)
[[ $figures == "r_km = 7000 0 0"$'\n'"v_km_s = 0 7.54605329010754 0" ]] ||
  fail "the installed orbit.exe state: '$figures'"

# The installed tutorial, through a link to its launcher, started from a
# directory of the user's: <R>un_Simulation reaches the installed orbit.exe.
screen() { t capture-pane -p; }
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "   (waited in vain for: $1)"
  screen | sed 's/^/   | /'
  return 1
}
command -v tmux >/dev/null || fail "tmux is needed for the tutorial's check"
main_bar='<L>earn  <R>un_Simulation  <H>elp  <Q>uit'
define_bar='<E>dit  <P>resets  <R>un  <F>igures  <S>ave  <L>oad  <T>rack  <H>elp  <Q>uit'
mkdir -p "$stage/home/user-dir" "$stage/home/bin"
ln -s "$root/bin/orbit_tutor" "$stage/home/bin/orbit_tutor"
t start-server \; set -g default-terminal tmux-256color \; set -g status off \; \
  new-session -d -x 80 -y 25 "cd '$stage/home/user-dir' && '$stage/home/bin/orbit_tutor'; echo EXIT=\$?; sleep 600"
# The graphics title screen, then the introduction; any key goes on.
for ((i = 0; i < 20; i++)); do
  screen | grep -qF "*** Hit any Key to Continue ***" && break
  t send-keys Space
  sleep 0.3
done
wait_for "*** Hit any Key to Continue ***" && t send-keys Space
if wait_for "$main_bar"; then
  t send-keys r
  if wait_for "$define_bar"; then
    sim_pid=
    for p in /proc/[0-9]*; do
      [[ $(readlink "$p/exe" 2>/dev/null) == "$private/orbit.exe" ]] && sim_pid=${p#/proc/}
    done
    [[ -n $sim_pid ]] || fail "no process of the installed orbit.exe"
    # The simulation keeps its saved orbits where the user started: the
    # launcher passes that folder on through the tutorial.
    [[ -n $sim_pid && $(readlink "/proc/$sim_pid/cwd") == "$(cd "$stage/home/user-dir" && pwd -P)" ]] ||
      fail "orbit.exe runs in $(readlink "/proc/$sim_pid/cwd" 2>/dev/null), not $stage/home/user-dir"
    t send-keys q
    wait_for "$main_bar" || fail "Quit in the simulation did not return to the tutorial"
    screen | grep -qF "Sorry" && fail "the tutorial reported a failed start"
  else
    fail "<R>un_Simulation did not reach the simulation's Define screen"
  fi
  t send-keys Home
  wait_for "You Are About to EXIT the Program" >/dev/null && t send-keys X
  wait_for "EXIT=0" >/dev/null || fail "the tutorial did not end with status 0"
else
  fail "the installed tutorial did not reach its main command bar"
fi
[[ -z $(ls -A "$stage/home/user-dir") ]] || fail "left in the user's directory: $(ls -A "$stage/home/user-dir")"
t kill-server >/dev/null 2>&1

# A stand-in for the tutorial shows where and with what the launcher starts it
# (a new file: the tutorial may still be ending).
rm -f "$private/orbit_tutor"
printf '#!/bin/sh\npwd\nfor a in "$@"; do echo "[$a]"; done\n' >"$private/orbit_tutor"
chmod +x "$private/orbit_tutor"
got=$(cd /tmp && "$stage/home/bin/orbit_tutor" "two words" --help)
expected="$(cd "$private" && pwd -P)
[two words]
[--help]"
[[ $got == "$expected" ]] || fail "the launcher started: '$got', expected '$expected'"

rm -rf "$private"
msg=$("$root/bin/orbit_tutor" 2>&1)
status=$?
[[ $status == 1 && $msg == "orbit_tutor: cannot enter "* ]] || fail "without its folder: status $status, '$msg'"

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "the installed layout is as expected"
