#!/bin/bash
# orbit.exe's batch mode from a script: no terminal (TERM unset or dumb,
# standard input not a terminal), figures on standard output, status 2 and
# one line on standard error for bad arguments.
source "$(dirname "$0")/lib.sh"
SIM=${OT_BUILD:-$E2E_ROOT/build/test}/sim/orbit.exe
if [[ ! -x $SIM ]]; then
  echo "FAIL: no program at $SIM (build it, or set OT_BUILD)"
  exit 1
fi

out=$(env -u TERM "$SIM" elements --r 7000,0,0 --v 0,7.546049108166282,1 </dev/null 2>"$WORKDIR/err")
status=$?
check "elements: status 0" expect_eq "$status" 0
check "elements: nothing on stderr" expect_eq "$(cat "$WORKDIR/err")" ""
check "elements: the figures in order" expect_eq "$(cut -d' ' -f1 <<<"$out" | tr '\n' ' ')" \
  "p_km a_km e i_deg raan_deg argp_deg nu_deg u_deg true_longitude_deg period_s h_km2_s n_km2_s e_vec mean_motion_deg_s time_since_perigee_s time_to_perigee_s time_to_apogee_s ground_shift_deg raan_rate_deg_day argp_rate_deg_day "
check "elements: three numbers for a vector" expect_eq "$(grep '^h_km2_s = ' <<<"$out" | wc -w)" 5

out=$(TERM=dumb "$SIM" propagate --a 7000 --e 0.01 --i 98 --raan 10 --argp 20 --nu 30 --dt 600 --step 60 --csv --j2 </dev/null)
check "table: header and 11 rows" expect_eq "$(wc -l <<<"$out")" 12
check "table: CSV header" expect_eq "$(head -1 <<<"$out")" "t_s,x_km,y_km,z_km,vx_km_s,vy_km_s,vz_km_s"
check "table: last row at --dt" expect_eq "$(tail -1 <<<"$out" | cut -d, -f1)" 600

out=$(env -u TERM "$SIM" state --a 7000 --p 7000 --e 0 --i 0 --raan 0 --argp 0 --nu 0 </dev/null 2>"$WORKDIR/err")
status=$?
check "both --a and --p: status 2" expect_eq "$status" 2
check "both --a and --p: nothing on stdout" expect_eq "$out" ""
check "both --a and --p: one line on stderr" expect_eq "$(wc -l <"$WORKDIR/err")" 1

env -u TERM "$SIM" propagate --r 7000,0,0 --v=-1e-9,1e-9,0 --dt 100000 --j2 </dev/null >/dev/null 2>"$WORKDIR/err"
check "a failed integration: status 1" expect_eq "$?" 1

"$SIM" --version </dev/null >"$WORKDIR/out"
check "--version" grep -q '^orbit.exe (orbit-tools) ' "$WORKDIR/out"
"$SIM" --help </dev/null >"$WORKDIR/out"
check "--help" grep -q '^Usage: orbit.exe' "$WORKDIR/out"

env -u TERM "$SIM" </dev/null >/dev/null 2>"$WORKDIR/err"
status=$?
check "interactive without a terminal: status 1 and a message" \
  expect_eq "$status:$(grep -c '^orbit.exe: ' "$WORKDIR/err")" "1:1"
finish
