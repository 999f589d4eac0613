#!/bin/bash
# Runs every end-to-end test script of this folder against the built
# programs and ends with one line "N passed, M failed" (", K skipped" when a
# test skipped itself with status 77).
# Usage: run_all.sh [BUILD_FOLDER | STUBSMITH_PATH]; OT_BUILD (the build
# folder) and STUBSMITH in the environment work too.
here=$(cd "$(dirname "$0")" && pwd)
if [[ $# -gt 0 && -d $1 ]]; then
  export OT_BUILD=$(cd "$1" && pwd)
  export STUBSMITH=$OT_BUILD/builder/stubsmith
elif [[ $# -gt 0 ]]; then
  export STUBSMITH=$1
fi

if ! command -v tmux >/dev/null; then
  echo "tmux is missing: apt-get install -y tmux"
  echo "0 passed, 1 failed"
  exit 1
fi

passed=0 failed=0 skipped=0
for test in "$here"/*.sh; do
  name=$(basename "$test")
  [[ $name == lib.sh || $name == run_all.sh ]] && continue
  echo "=== $name"
  bash "$test" </dev/null
  status=$?
  if ((status == 0)); then
    passed=$((passed + 1))
  elif ((status == 77)); then
    skipped=$((skipped + 1))
  else
    echo "=== $name FAILED (status $status)"
    failed=$((failed + 1))
  fi
done
summary="$passed passed, $failed failed"
((skipped > 0)) && summary+=", $skipped skipped"
echo "$summary"
((failed == 0))
