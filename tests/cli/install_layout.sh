#!/bin/bash
# The installed layout, staged with DESTDIR as a package build does it: the
# programs and manual pages where a user expects them, and the orbit_tutor
# launcher starting the tutorial in its private folder (so that ./orbit.exe
# is the installed simulation), arguments intact, through a symbolic link
# and from any current directory.
# Usage: install_layout.sh BUILD_DIR [HAVE_SIMULATION [CMAKE]]; HAVE_SIMULATION
# is 1 when the build has the simulation's target.
set -u
build=$1 have_simulation=${2:-0} cmake=${3:-cmake}
stage=$(mktemp -d /tmp/ot-install.XXXXXX)
trap 'rm -rf "$stage"' EXIT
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
for file in bin/stubsmith bin/orbit_tutor lib/orbit-tools/orbit_tutor; do
  [[ -x $root/$file ]] || fail "$file is not installed as a program"
done
for page in stubsmith orbit_tutor; do
  gzip -t "$root/share/man/man1/$page.1.gz" 2>/dev/null || fail "share/man/man1/$page.1.gz is not installed"
  zcat "$root/share/man/man1/$page.1.gz" 2>/dev/null | grep -q '@' && fail "$page.1 has an unreplaced @VARIABLE@"
done
if [[ $have_simulation == 1 ]]; then
  [[ -x $root/lib/orbit-tools/orbit.exe ]] || fail "the simulation is built but not installed beside the tutorial"
fi

cd /
version=$("$root/bin/orbit_tutor" --version </dev/null 2>&1 | head -1)
[[ $version == "orbit_tutor (orbit-tools) "* ]] || fail "the launcher did not reach the tutorial: $version"

# A stand-in for the tutorial shows where and with what the launcher starts it.
private=$root/lib/orbit-tools
printf '#!/bin/sh\npwd\nfor a in "$@"; do echo "[$a]"; done\n' >"$private/orbit_tutor"
ln -s "$root/bin/orbit_tutor" "$stage/link"
got=$(cd /tmp && "$stage/link" "two words" --help)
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
