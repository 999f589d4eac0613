#!/bin/bash
# The programs' non-interactive modes as a script meets them: TERM unset or
# dumb, stdin not a terminal. Status 0 on success, 1 when a file cannot be
# read or written, 2 on a usage error, the message on stderr, and nothing
# left behind by a failure.
# (orbit.exe's batch commands themselves are checked in tests/e2e/sim_batch.sh.)
# Usage: command_line.sh STUBSMITH ORBIT_TUTOR ORBIT_EXE SOURCE_DIR
set -u
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
stubsmith=$(absolute "$1") tutor=$(absolute "$2") simulation=$(absolute "$3") source=$(absolute "$4")
golden=$source/tests/builder/golden/demo_addv.for
# The worked example's structure file, as the builder's Disk menu wrote it.
demo=$source/tests/fuzz/corpus/demo_addv.str
work=$(mktemp -d /tmp/ot-cli.XXXXXX)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run NAME EXPECTED_STATUS PROGRAM ARGS...: runs in a fresh empty directory
# with TERM unset and stdin from /dev/null; leaves out, err and status.
run() {
  local name=$1 expected=$2
  shift 2
  case_dir=$work/$name
  mkdir -p "$case_dir"
  (cd "$case_dir" && env -u TERM "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err")
  status=$?
  out=$(cat "$work/$name.out")
  err=$(cat "$work/$name.err")
  if [[ $status != "$expected" ]]; then fail "$name: status $status, expected $expected; stderr: $err"; fi
}
# listing: the names in the case's directory, hidden ones included.
listing() { (cd "$case_dir" && ls -A | tr '\n' ' '); }
expect_empty_dir() { [[ -z $(listing) ]] || fail "$1: left behind: $(listing)"; }
expect_line() { [[ $2 == "$3" ]] || fail "$1: got '$2', expected '$3'"; }

# The worked example, byte for byte.
run worked_example 0 "$stubsmith" --generate "$demo" --user "A. Programmer" --office XYZ --date 3/15/1991
cmp -s "$case_dir/NEW.FOR" "$golden" || fail "worked_example: NEW.FOR differs from the golden file"
expect_line worked_example "$(listing)" "NEW.FOR "
expect_line worked_example "$out$err" ""

# TERM=dumb, --output and the = forms; an old output is replaced.
mkdir -p "$work/dumb_term"
echo old >"$work/dumb_term/OUT.FOR"
(cd "$work/dumb_term" && TERM=dumb "$stubsmith" --generate="$demo" --user="A. Programmer" --office=XYZ \
  --date=03/15/1991 --output=OUT.FOR </dev/null >/dev/null 2>&1)
status=$?
expect_line dumb_term "$status" 0
cmp -s "$work/dumb_term/OUT.FOR" "$golden" || fail "dumb_term: OUT.FOR differs from the golden file"

# A missing structure file: status 1, nothing written.
run missing_file 1 "$stubsmith" --generate MISSING.STR --user U --office O
expect_line missing_file "$err" "stubsmith: MISSING.STR: no such file"
expect_empty_dir missing_file

# A bad option: status 2 and the pointer to --help.
run bad_option 2 "$stubsmith" --generate "$demo" --user U --office O --colour
expect_line bad_option "$err" "stubsmith: unrecognized option '--colour'
Try 'stubsmith --help' for more information."
expect_empty_dir bad_option

run missing_office 2 "$stubsmith" --generate "$demo" --user U
expect_line missing_office "$err" "stubsmith: --generate needs --office SYMBOL
Try 'stubsmith --help' for more information."
expect_empty_dir missing_office

# An output that cannot be written: status 1, nothing written.
run unwritable_output 1 "$stubsmith" --generate "$demo" --user U --office O --output nowhere/NEW.FOR
expect_line unwritable_output "$err" "stubsmith: nowhere/NEW.FOR: cannot be created"
expect_empty_dir unwritable_output
# A file-size limit below the program's size: the write fails with its
# message, status 1, and the old output stays as it was.
mkdir -p "$work/size_limit"
echo old >"$work/size_limit/NEW.FOR"
err=$(cd "$work/size_limit" && ulimit -f 2 && env -u TERM "$stubsmith" --generate "$demo" --user U --office O \
  </dev/null 2>&1 >/dev/null)
status=$?
expect_line size_limit "$status" 1
expect_line size_limit "$err" "stubsmith: NEW.FOR: write error (is the disk full?); nothing written"
expect_line size_limit "$(cat "$work/size_limit/NEW.FOR")" "old"
[[ -z $(ls -A "$work/size_limit" | grep -v '^NEW.FOR$') ]] || fail "size_limit: left behind: $(ls -A "$work/size_limit")"
if [[ $(id -u) != 0 ]]; then
  mkdir -p "$work/read_only"
  chmod a-w "$work/read_only"
  run read_only 1 "$stubsmith" --generate "$demo" --user U --office O --output "$work/read_only/NEW.FOR"
  [[ -z $(ls -A "$work/read_only") ]] || fail "read_only: left behind: $(ls -A "$work/read_only")"
fi

# The structure file from a slow pipe, read to its end, the program on
# standard output; an endless device ends at once with status 1.
mkdir -p "$work/pipes"
out=$( (sleep 0.5; cat "$demo") | (cd "$work/pipes" && env -u TERM "$stubsmith" --generate /dev/stdin \
  --user "A. Programmer" --office XYZ --date 3/15/1991 --output - 2>"$work/pipes.err"))
status=$?
expect_line slow_pipe "$status:$(cat "$work/pipes.err")" "0:"
cmp -s <(printf '%s' "$out") <(printf '%s' "$(cat "$golden")") || fail "slow_pipe: the output differs from the golden file"
expect_line slow_pipe "$(ls -A "$work/pipes")" ""
run endless_input 1 timeout 20 "$stubsmith" --generate /dev/zero --user U --office O
expect_line endless_input "$err" \
  "stubsmith: /dev/zero: not a structure file: longer than 30 records (163,080 bytes); nothing written"
expect_empty_dir endless_input
run empty_input 1 "$stubsmith" --generate /dev/null --user U --office O
expect_line empty_input "$err" "stubsmith: /dev/null: is empty: no module to write; nothing written"

# --help and --version on stdout, status 0; a failed write of them is 1.
declare -A usage=([stubsmith]="Usage: stubsmith" [orbit_tutor]="Usage: orbit_tutor [OPTION]"
  [orbit.exe]="Usage: orbit.exe")
for program in "$stubsmith" "$tutor" "$simulation"; do
  name=$(basename "$program")
  run "${name}_help" 0 "$program" --help
  expect_line "${name}_help" "${out%%$'\n'*}" "${usage[$name]}"
  expect_line "${name}_help" "$err" ""
  expect_empty_dir "${name}_help"
  run "${name}_version" 0 "$program" --version
  [[ ${out%%$'\n'*} =~ ^$name\ \(orbit-tools\)\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "${name}_version: $out"
  expect_line "${name}_version" "$err" ""
  # orbit.exe takes commands, not operands: its bad arguments are checked
  # with the batch mode.
  if [[ $name != orbit.exe ]]; then
    run "${name}_extra" 2 "$program" extra
    expect_line "${name}_extra" "$err" "$name: extra operand 'extra'
Try '$name --help' for more information."
  fi
  (env -u TERM "$program" --help </dev/null >/dev/full 2>"$work/full.err")
  status=$?
  expect_line "${name}_help_full" "$status" 1
  expect_line "${name}_help_full" "$(cat "$work/full.err")" "$name: write error"
  # Without options it is the interactive program, which needs a terminal.
  run "${name}_no_terminal" 1 timeout 10 "$program"
  expect_line "${name}_no_terminal" "$err" "$name: standard input and output must be a terminal"
done

# orbit.exe's figures that cannot be written: status 1 and the message, as
# for --help, not a silent success.
(env -u TERM "$simulation" elements --r 7000,0,0 --v 0,7.5,1 </dev/null >/dev/full 2>"$work/full.err")
status=$?
expect_line orbit.exe_elements_full "$status:$(cat "$work/full.err")" "1:orbit.exe: write error"

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "all command-line checks passed"
