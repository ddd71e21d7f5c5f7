#!/bin/sh
# Usage: wine-run.sh DIR LAUNCHER PROGRAM [ARGUMENT...]
#
# Runs a Windows program through LAUNCHER (the Wine loader, `wine`) with the
# Wine of DIR's own (wine-env.sh), and starts it again when Wine did not start
# it: at most 3 tries in all. The Windows build's tests run their programs
# through it (the emulator of cmake/mingw-w64-x86_64.cmake).
#
# A run is repeated only when it carries a sign, measured with Wine 8, that
# Wine did not start the program; a run that may have started never is.
# Standard error then holds nothing but the loader's own lines ("wine: ...",
# never "wine: Unhandled ...", which Wine writes when a program that did start
# crashed) and Wine's start-up error below, and either
#   1. the exit status is 53 and standard output is empty: the loader could
#      not load the program (a missing file gives `wine: failed to open "...":
#      c0000135`, a missing DLL gives no line at all), or
#   2. the exit status is 1 and standard output holds only the complaint of
#      Wine's start.exe, to which Wine hands a file it cannot load as a
#      program: "Application could not be started, or no application
#      associated with the specified file." and "ShellExecuteEx failed: ..."
#      (the last line ends with CR LF), or
#   3. the exit status is 1, standard output is empty and standard error has
#      "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user
#      data: ...": Wine found the address of the shared user data taken and
#      ended before it loaded the program (wine-env.sh says when, and lets the
#      line through).
# Anything else is the program's own result and is passed on at once. A
# program that ends silently is no sign: std::abort before any output ends a
# MinGW program with status 3 and nothing on either stream, a crash with
# "wine: Unhandled ..." and status 5; none of the programs here ends with 53.
#
# Wine's exit status of a crashed program is not always the crash: now and
# then it is 0. A run whose standard error has "wine: Unhandled ..." therefore
# fails with status 1 when Wine says 0.
#
# Standard input reaches the program unchanged (a program that Wine did not
# start has read none of it). Its standard output and standard error are held
# in files until it ends, then written out unchanged, the output first; the
# exit status is the program's. What Wine wrote on a try that is repeated is
# written out on standard error before the next try, so a program that is
# never started fails with Wine's own words, each try's. When wine-run.sh is
# stopped by TERM, INT or HUP (`kill`, `timeout`, Ctrl-C), also one that comes
# while it is starting the program, it stops the program with TERM, writes out
# what the program wrote until then, the same way, and exits with 128 + the
# signal's number (143, 130, 129). CTest's time limit (TIMEOUT) is none of
# these: it kills with KILL, which no script can catch, and the held outputs
# are lost.
#
# LAUNCHER is an argument so that the rule can be tested without Wine, with a
# launcher that runs a script. WINE_RUN_TEST_PAUSE, when set, is a command run
# between starting the program and noting its process id, for the test of a
# signal in that window (tests/windows/wine_run_test.sh) and nothing else.
set -u
if [ $# -lt 3 ]; then
  echo "usage: wine-run.sh DIR LAUNCHER PROGRAM [ARGUMENT...]" >&2
  exit 2
fi
here=$(dirname "$0")
dir=$1
shift
program=$2
tries=3
child=
starting=
pending=

mkdir -p "$dir/tmp" || exit 1
work=$(mktemp -d "$dir/tmp/wine-run.XXXXXX") || exit 1
: >"$work/out"
: >"$work/err"
trap 'rm -rf "$work"' EXIT

# Writes out what the program wrote, standard output first.
passOn() {
  cat "$work/out"
  cat "$work/err" >&2
}

# stopped STATUS NAME: wine-run.sh got signal NAME. The program (a background
# job, which ignores INT) is stopped with TERM, which ends a Wine process; what
# it wrote is passed on.
stopped() {
  trap '' HUP INT TERM
  if [ -n "$child" ]; then
    kill -s TERM "$child" 2>/dev/null
    # (the braces keep the shell's "Terminated" off standard error)
    { wait "$child"; } 2>/dev/null
  fi
  passOn
  echo "wine-run.sh: stopped by SIG$2 while running $program; its outputs until then are above" >&2
  exit "$1"
}
# caught STATUS NAME: the trap. The shell runs it between two commands; while
# a program is being started ($starting), between the command that starts it
# and the one that notes its process id, the signal is kept in $pending and
# handled by the loop below once $child holds the id.
caught() {
  if [ -n "$starting" ]; then
    pending="$1 $2"
  else
    stopped "$1" "$2"
  fi
}
trap 'caught 129 HUP' HUP
trap 'caught 130 INT' INT
trap 'caught 143 TERM' TERM

cr=$(printf '\r')
# The lines of start.exe's complaint, and blank ones.
startComplaint="^(Application could not be started, or no application associated with the specified file\\.|ShellExecuteEx failed: .*)?$cr?\$"

# Wine's start-up error of sign 3.
firstTeb='^err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: '

# True when the run in $work carries a sign that Wine did not start the program
# (see above).
notStarted() {
  ! LC_ALL=C grep -q '^wine: Unhandled' "$work/err" || return 1
  ! LC_ALL=C grep -v '^wine: ' "$work/err" | LC_ALL=C grep -qv "$firstTeb" || return 1
  case $status in
  53)
    [ ! -s "$work/out" ]
    ;;
  1)
    if [ -s "$work/out" ]; then
      LC_ALL=C grep -q '^Application could not be started' "$work/out" &&
        ! LC_ALL=C grep -qvE "$startComplaint" "$work/out"
    else
      LC_ALL=C grep -q "$firstTeb" "$work/err"
    fi
    ;;
  *)
    return 1
    ;;
  esac
}

# The program runs as a background job so that a signal reaches the trap at
# once; a background job's standard input would be /dev/null, hence fd 3 (and
# /dev/null when wine-run.sh itself was started without standard input).
if (exec 4<&0) 2>/dev/null; then
  exec 3<&0
else
  exec 3</dev/null
fi
try=1
while :; do
  starting=1
  "$here/wine-env.sh" "$dir" "$@" <&3 >"$work/out" 2>"$work/err" &
  if [ -n "${WINE_RUN_TEST_PAUSE:-}" ]; then sh -c "$WINE_RUN_TEST_PAUSE"; fi
  child=$!
  starting=
  if [ -n "$pending" ]; then
    stopped "${pending% *}" "${pending#* }"
  fi
  status=0
  wait "$child" || status=$?
  child=
  if ! notStarted; then
    break
  fi
  if [ "$try" -ge "$tries" ]; then
    passOn
    echo "wine-run.sh: Wine did not start $program in $tries tries (status $status)" >&2
    exit "$status"
  fi
  cat "$work/err" >&2
  echo "wine-run.sh: Wine did not start $program (try $try of $tries, status $status); trying again" >&2
  try=$((try + 1))
done

passOn
if [ "$status" -eq 0 ] && LC_ALL=C grep -q '^wine: Unhandled' "$work/err"; then
  echo "wine-run.sh: $program crashed (Wine reports an unhandled exception) but Wine's exit status is 0" >&2
  exit 1
fi
exit "$status"
