#!/bin/sh
# Usage: wine-run.sh DIR LAUNCHER PROGRAM [ARGUMENT...]
#
# Runs a Windows program through LAUNCHER (the Wine loader, `wine`) with the
# Wine of DIR's own (wine-env.sh), and starts it again when Wine did not start
# it: at most 3 tries in all. The Windows build's tests run their programs
# through it (the emulator of cmake/mingw-w64-x86_64.cmake).
#
# Wine did not start the program when the run
#   1. exited with a status other than 0, and
#   2. wrote nothing on standard output, or nothing but the complaint of Wine's
#      start.exe: Wine hands a file it cannot load as a program to start.exe,
#      which writes "Application could not be started, or no application
#      associated with the specified file." and "ShellExecuteEx failed: ..."
#      there and exits with 1, and
#   3. wrote nothing on standard error, or only the loader's own lines, which
#      begin with "wine: " or "wine client error" (a missing file gives
#      `wine: failed to open "...": c0000135` and status 53; a missing DLL
#      gives status 53 and no output at all), except "wine: Unhandled ...",
#      which Wine writes when a program that did start crashed.
# A test program always writes on standard output before anything can fail
# (GoogleTest: "Running main() from ..."), and kelvara-sim writes every error
# on standard error, so a program that ran and failed never meets this rule
# and is never started again: its status and its outputs are passed on at
# once. Only a program that starts and then ends silently with a status other
# than 0 before writing anything (std::abort in kelvara-sim -o FILE before
# its first message) would be taken for one that Wine did not start.
#
# Wine's exit status of a crashed program is not always the crash: now and
# then it is 0. A run whose standard error has "wine: Unhandled ..." therefore
# fails with status 1 when Wine says 0.
#
# Standard input reaches the program unchanged (a program that Wine did not
# start has read none of it). Its standard output and standard error are held
# in files until it ends, then written out unchanged, the output first; the
# exit status is the program's.
#
# LAUNCHER is an argument so that the rule can be tested without Wine, with a
# launcher that runs a script.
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

mkdir -p "$dir/tmp" || exit 1
work=$(mktemp -d "$dir/tmp/wine-run.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

cr=$(printf '\r')
# The lines of start.exe's complaint (the last one ends with CR LF), and blank ones.
startComplaint="^(Application could not be started, or no application associated with the specified file\\.|ShellExecuteEx failed: .*)?$cr?\$"

# True when the run in $work meets the rule above.
notStarted() {
  [ "$status" -ne 0 ] || return 1
  if [ -s "$work/out" ]; then
    LC_ALL=C grep -q '^Application could not be started' "$work/out" || return 1
    ! LC_ALL=C grep -qvE "$startComplaint" "$work/out" || return 1
  fi
  ! LC_ALL=C grep -q '^wine: Unhandled' "$work/err" || return 1
  ! LC_ALL=C grep -qvE '^(wine: |wine client error)' "$work/err"
}

try=1
while :; do
  status=0
  "$here/wine-env.sh" "$dir" "$@" >"$work/out" 2>"$work/err" || status=$?
  if ! notStarted; then
    break
  fi
  if [ "$try" -ge "$tries" ]; then
    cat "$work/out"
    cat "$work/err" >&2
    echo "wine-run.sh: Wine did not start $program in $tries tries (status $status)" >&2
    exit "$status"
  fi
  cat "$work/err" >&2
  echo "wine-run.sh: Wine did not start $program (try $try of $tries, status $status); trying again" >&2
  try=$((try + 1))
done

cat "$work/out"
cat "$work/err" >&2
if [ "$status" -eq 0 ] && LC_ALL=C grep -q '^wine: Unhandled' "$work/err"; then
  echo "wine-run.sh: $program crashed (Wine reports an unhandled exception) but Wine's exit status is 0" >&2
  exit 1
fi
exit "$status"
