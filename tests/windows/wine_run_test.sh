#!/bin/sh
# Usage: wine_run_test.sh WINE_RUN SCRATCH_DIR [interrupt]
#
# The rule of wine-run.sh, without Wine: the launcher is `sh`, and each case's
# "program" is a script that logs every run in the file named by its first
# argument. A program that ran and failed must fail after one run, whatever it
# would do on a second, also when it ended without a word; only a run with a
# sign that Wine did not start it (status 53 and nothing but loader lines,
# status 1 and start.exe's complaint, or status 1, no output and Wine's error
# line for the shared user data) is started again, at most 3 times in all.
# Wine's own error lines, let through by the WINEDEBUG that wine-env.sh sets,
# reach standard error, also when Wine never starts the program. Every run gets
# the same standard input; outputs and status of the last run come through
# unchanged, also when wine-run.sh is stopped by a signal, even one that comes
# before wine-run.sh has noted the program's process id.
#
# With "interrupt" only the case of wine-run.sh stopped by INT (Ctrl-C) runs,
# and none of the others. A job started in the background ignores INT, and a
# shell cannot trap a signal ignored at its start; `env --default-signal=INT`
# (GNU coreutils 8.31 and later) gives the job INT back. Where env cannot,
# the case cannot run: it says so and exits with 77, which CTest reports as
# skipped (SKIP_RETURN_CODE, tests/windows/CMakeLists.txt).
set -u
run=$1
scratch=$2
only=${3:-}
rm -rf "$scratch"
mkdir -p "$scratch"
failed=0

# program NAME: the case's script, read from standard input (after the run log).
program() {
  {
    echo 'echo run >>"$1"'
    echo 'runs=$(wc -l <"$1")'
    cat
  } >"$scratch/$1.sh"
}

# The verdict of one case: its problems (set by the caller, with $name and
# $base), or ok.
report() {
  if [ -n "$problems" ]; then
    echo "FAILED $name:$problems"
    echo "  standard output:" && sed 's/^/    /' "$base.out" && echo
    echo "  standard error:" && sed 's/^/    /' "$base.err" && echo
    failed=1
  else
    echo "ok $name"
  fi
}

# check NAME STATUS RUNS MESSAGES OUT ERR: wine-run.sh on NAME's program exits
# with STATUS after RUNS runs, says MESSAGES times that Wine did not start it,
# and passes on standard output OUT and standard error ERR (printf formats;
# ERR without wine-run.sh's own lines).
check() {
  name=$1
  base=$scratch/$name
  status=0
  printf 'line one\r\nline two' |
    "$run" "$scratch/wine" sh "$base.sh" "$base.runs" >"$base.out" 2>"$base.err" || status=$?
  runs=0
  [ -f "$base.runs" ] && runs=$(wc -l <"$base.runs")
  messages=$(grep -c '^wine-run.sh: Wine did not start' "$base.err")
  # (filtered only where wine-run.sh wrote: grep ends a last line without one)
  if grep -q '^wine-run.sh: ' "$base.err"; then
    grep -v '^wine-run.sh: ' "$base.err" >"$base.program-err"
  else
    cp "$base.err" "$base.program-err"
  fi
  printf "$5" >"$base.expected-out"
  printf "$6" >"$base.expected-err"
  problems=
  [ "$status" -eq "$2" ] || problems="$problems status $status (expected $2);"
  [ "$runs" -eq "$3" ] || problems="$problems $runs runs (expected $3);"
  [ "$messages" -eq "$4" ] || problems="$problems $messages did-not-start messages (expected $4);"
  cmp -s "$base.out" "$base.expected-out" || problems="$problems standard output differs;"
  cmp -s "$base.program-err" "$base.expected-err" || problems="$problems standard error differs;"
  report
}

# stopped NAME SIGNAL STATUS [window]: wine-run.sh runs a program that
# writes on both streams and then hangs, and gets SIGNAL: it stops the
# program, passes on what it wrote and exits with STATUS. With "window", the
# signal comes while wine-run.sh has started the program but not yet noted its
# process id (WINE_RUN_TEST_PAUSE holds it there until the signal was sent).
# (A job started in the background ignores INT unless env resets it.)
stopped() {
  name=$1
  base=$scratch/$name
  program "$name" <<'EOF'
printf 'partial output\n'
printf 'partial error\n' >&2
echo $$ >"$1.pid"
exec sleep 60
EOF
  pause=
  if [ "${4:-}" = window ]; then
    pause="n=0; while [ ! -e '$base.signalled' ] && [ \$n -lt 300 ]; do sleep 0.1; n=\$((n + 1)); done"
  fi
  if env --default-signal=INT true 2>/dev/null; then
    WINE_RUN_TEST_PAUSE=$pause env --default-signal=INT "$run" "$scratch/wine" sh "$base.sh" \
      "$base.runs" >"$base.out" 2>"$base.err" </dev/null &
  else
    WINE_RUN_TEST_PAUSE=$pause "$run" "$scratch/wine" sh "$base.sh" "$base.runs" >"$base.out" \
      2>"$base.err" </dev/null &
  fi
  wrapper=$!
  waited=0
  # (the program writes its pid after its outputs)
  while [ ! -s "$base.runs.pid" ] && [ "$waited" -lt 300 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -s "$2" "$wrapper"
  : >"$base.signalled"
  status=0
  wait "$wrapper" || status=$?
  problems=
  [ "$status" -eq "$3" ] || problems="$problems status $status (expected $3);"
  printf 'partial output\n' >"$base.expected-out"
  cmp -s "$base.out" "$base.expected-out" || problems="$problems standard output differs;"
  grep -v '^wine-run.sh: ' "$base.err" >"$base.program-err"
  printf 'partial error\n' >"$base.expected-err"
  cmp -s "$base.program-err" "$base.expected-err" || problems="$problems standard error differs;"
  grep -q "^wine-run.sh: stopped by SIG$2 " "$base.err" || problems="$problems no stop message;"
  if [ -s "$base.runs.pid" ] && kill -0 "$(cat "$base.runs.pid")" 2>/dev/null; then
    kill "$(cat "$base.runs.pid")"
    problems="$problems the program still ran;"
  fi
  report
}

if [ "$only" = interrupt ]; then
  if ! env --default-signal=INT true 2>/dev/null; then
    echo "skipped stopped_by_int: env cannot give a background job INT back (--default-signal)"
    exit 77
  fi
  stopped stopped_by_int INT 130
  exit $failed
fi

# Ran and failed on an assertion; would pass on a second run.
program assertion_fails_once <<'EOF'
if [ "$runs" -eq 1 ]; then echo '[  FAILED  ] Flaky.Once'; exit 1; fi
echo '[  PASSED  ] 1 test.'
EOF
check assertion_fails_once 1 1 0 '[  FAILED  ] Flaky.Once\n' ''

# Ran, wrote only on standard error and failed (kelvara-sim -o FILE).
program own_error_without_output <<'EOF'
if [ "$runs" -eq 1 ]; then echo 'kelvara-sim: cannot open x.csv' >&2; exit 2; fi
EOF
check own_error_without_output 2 1 0 '' 'kelvara-sim: cannot open x.csv\n'

# Started and crashed before any output: Wine's crash line is no loader complaint.
program crashed_without_output <<'EOF'
if [ "$runs" -eq 1 ]; then echo 'wine: Unhandled page fault on read access to 0000000000000000' >&2; exit 5; fi
EOF
check crashed_without_output 5 1 0 '' 'wine: Unhandled page fault on read access to 0000000000000000\n'

# Crashed, and Wine's exit status says 0.
program crashed_with_status_0 <<'EOF'
echo '[ RUN      ] Suite.Crash'
echo 'wine: Unhandled page fault on read access to 0000000000000000' >&2
EOF
check crashed_with_status_0 1 1 0 '[ RUN      ] Suite.Crash\n' \
  'wine: Unhandled page fault on read access to 0000000000000000\n'

# Not started on the first try (no output at all), started on the second.
program silent_failure_once <<'EOF'
if [ "$runs" -eq 1 ]; then exit 53; fi
echo '[  PASSED  ] 1 test.'
EOF
check silent_failure_once 0 2 1 '[  PASSED  ] 1 test.\n' ''

# Never started, in the three forms Wine has for it.
program never_starts_silent <<'EOF'
exit 53
EOF
check never_starts_silent 53 3 3 '' ''

program never_starts_missing_file <<'EOF'
echo 'wine: failed to open "x.exe": c0000135' >&2
exit 53
EOF
check never_starts_missing_file 53 3 3 '' \
  'wine: failed to open "x.exe": c0000135\nwine: failed to open "x.exe": c0000135\nwine: failed to open "x.exe": c0000135\n'

program never_starts_not_a_program <<'EOF'
printf 'Application could not be started, or no application associated with the specified file.\nShellExecuteEx failed: File not found.\r\n\n'
exit 1
EOF
check never_starts_not_a_program 1 3 3 \
  'Application could not be started, or no application associated with the specified file.\nShellExecuteEx failed: File not found.\r\n\n' ''

# A program's own text after start.exe's lines means it ran.
program complaint_then_own_output <<'EOF'
printf 'Application could not be started, or no application associated with the specified file.\nmore\n'
exit 1
EOF
check complaint_then_own_output 1 1 0 \
  'Application could not be started, or no application associated with the specified file.\nmore\n' ''

# Standard input reaches the program; outputs and status come through as they are.
program input_and_outputs <<'EOF'
cat
printf 'to error\nno line end' >&2
exit 7
EOF
check input_and_outputs 7 1 0 'line one\r\nline two' 'to error\nno line end'

# Succeeded without a word: status 0 is never repeated.
program silent_success <<'EOF'
exit 0
EOF
check silent_success 0 1 0 '' ''

# Ended silently with a failing status other than the loader's 53: a MinGW
# program that calls std::abort before writing anything ends with 3 under
# Wine, with nothing on either stream. It started; it fails at once.
program silent_abort <<'EOF'
if [ "$runs" -eq 1 ]; then exit 3; fi
echo '[  PASSED  ] 1 test.'
EOF
check silent_abort 3 1 0 '' ''

program silent_status_1 <<'EOF'
if [ "$runs" -eq 1 ]; then exit 1; fi
EOF
check silent_status_1 1 1 0 '' ''

# A loader line, or start.exe's complaint, with a status Wine does not give
# for a program it did not start, is the program's own.
program loader_line_with_other_status <<'EOF'
if [ "$runs" -eq 1 ]; then echo 'wine: failed to open "x.exe": c0000135' >&2; exit 3; fi
EOF
check loader_line_with_other_status 3 1 0 '' 'wine: failed to open "x.exe": c0000135\n'

program complaint_with_status_53 <<'EOF'
if [ "$runs" -eq 1 ]; then
  echo 'Application could not be started, or no application associated with the specified file.'
  exit 53
fi
EOF
check complaint_with_status_53 53 1 0 \
  'Application could not be started, or no application associated with the specified file.\n' ''

# Wine's client lines are no sign that the program did not start.
program client_error_status_1 <<'EOF'
if [ "$runs" -eq 1 ]; then echo 'wine client error:0: write: Bad file descriptor' >&2; exit 1; fi
EOF
check client_error_status_1 1 1 0 '' 'wine client error:0: write: Bad file descriptor\n'

# What Wine 8 does when it finds the address of the shared user data taken
# (0x7ffe0000, see wine-env.sh): its error line on standard error where
# WINEDEBUG lets error messages of the channel `virtual` through (the last item
# that names them decides; an empty WINEDEBUG lets them through), then status 1
# with no output. The programs below that stand in for such a run source this.
cat >"$scratch/shared_user_data_taken.sh" <<'EOF'
sharedUserDataTaken() {
  shown=1
  oldIfs=$IFS
  IFS=,
  for item in ${WINEDEBUG:-}; do
    case $item in
    +all | err+all | +virtual | err+virtual) shown=1 ;;
    -all | err-all | -virtual | err-virtual) shown= ;;
    esac
  done
  IFS=$oldIfs
  if [ -n "$shown" ]; then
    echo 'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018' >&2
  fi
  exit 1
}
EOF
firstTeb='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018\n'

# Never started: the test fails after 3 tries, with Wine's line of each.
program never_starts_shared_user_data <<'EOF'
. "${0%/*}/shared_user_data_taken.sh"
sharedUserDataTaken
EOF
check never_starts_shared_user_data 1 3 3 '' "$firstTeb$firstTeb$firstTeb"

# Not started on the first try, started on the second.
program shared_user_data_once <<'EOF'
. "${0%/*}/shared_user_data_taken.sh"
if [ "$runs" -eq 1 ]; then sharedUserDataTaken; fi
echo '[  PASSED  ] 1 test.'
EOF
check shared_user_data_once 0 2 1 '[  PASSED  ] 1 test.\n' "$firstTeb"

# The same line with output, another status, or another line of the program's
# own: the program may have run, and it is not started again.
program shared_user_data_line_after_output <<'EOF'
if [ "$runs" -eq 1 ]; then
  echo '[ RUN      ] Suite.Case'
  echo 'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018' >&2
  exit 1
fi
EOF
check shared_user_data_line_after_output 1 1 0 '[ RUN      ] Suite.Case\n' "$firstTeb"

program shared_user_data_line_with_status_3 <<'EOF'
if [ "$runs" -eq 1 ]; then
  echo 'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018' >&2
  exit 3
fi
EOF
check shared_user_data_line_with_status_3 3 1 0 '' "$firstTeb"

program shared_user_data_line_and_own_error <<'EOF'
if [ "$runs" -eq 1 ]; then
  echo 'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018' >&2
  echo 'kelvara-sim: cannot open x.csv' >&2
  exit 1
fi
EOF
check shared_user_data_line_and_own_error 1 1 0 '' "${firstTeb}kelvara-sim: cannot open x.csv\n"

# Started without standard input (closed): the program reads an empty one.
program no_standard_input <<'EOF'
cat
echo "read status $?"
EOF
status=0
"$run" "$scratch/wine" sh "$scratch/no_standard_input.sh" "$scratch/no_standard_input.runs" \
  <&- >"$scratch/no_standard_input.out" 2>"$scratch/no_standard_input.err" || status=$?
if [ "$status" -eq 0 ] && [ "$(cat "$scratch/no_standard_input.out")" = "read status 0" ] &&
  [ ! -s "$scratch/no_standard_input.err" ]; then
  echo "ok no_standard_input"
else
  echo "FAILED no_standard_input: status $status"
  sed 's/^/    /' "$scratch/no_standard_input.out" "$scratch/no_standard_input.err"
  failed=1
fi

stopped stopped_by_term TERM 143
stopped stopped_by_hup HUP 129
stopped stopped_before_pid_noted TERM 143 window

exit $failed
