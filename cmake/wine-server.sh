#!/bin/sh
# Usage: wine-server.sh start DIR [COMMAND [ARGUMENT...]]
#        wine-server.sh stop DIR
#        wine-server.sh hold DIR
#        wine-server.sh release DIR
#
# The Wine server of DIR's own Wine (wine-env.sh) for a run of the Windows
# build's tests, which CTest starts and stops itself (tests/CMakeLists.txt,
# tests/windows/CMakeLists.txt):
#
#   start    the setup of the CTest fixture `wine_server`, which every test
#            that starts a Windows program requires. Stops a server of DIR
#            that still runs (one that an interrupted run left behind, or
#            that test discovery started), starts a persistent one, lets
#            Wine start its own services (`wineboot -i`) and then runs
#            COMMAND once, the first start of a program (the emulator with
#            kelvara-sim.exe --help). Fails when one of them fails.
#   stop     the fixture's cleanup: stops the server and waits until it and
#            every program of it have ended.
#   hold     before test discovery, which CTest runs while it reads the test
#            lists, before any test and so before the fixture's setup: starts
#            a persistent server when none runs (and notes that it did), and
#            sets up a new prefix, which takes 10 s and more, so that the
#            first listing does not spend its time limit on it.
#   release  after test discovery: stops the server that hold started, if it
#            did; one that hold found running is left as it is.
#
# Why a persistent server: without one, Wine starts a server with the first
# program and ends it as soon as the last program has ended (Debian's
# wineserver runs with -p0). A program that connects while that server is
# exiting fails ("wine client error:0: recvmsg: Connection reset by peer");
# it may have started, so the emulator does not start it again and its test
# fails. A persistent server ends only when it is stopped.
#
# The server and Wine's services outlive the command that starts them and keep
# the standard streams they were given; one that held a test's output pipe
# would keep CTest waiting for that test until the server ended. So no Wine
# command here writes to this script's streams: each reads /dev/null and
# writes to DIR/server-ACTION.log, which start and stop then write out (hold
# and release only when they fail). Exits 0, or 1 when a step failed.
set -u
if [ $# -lt 2 ]; then
  echo "usage: wine-server.sh start|stop|hold|release DIR [COMMAND [ARGUMENT...]]" >&2
  exit 2
fi
action=$1
dir=$2
shift 2
here=$(dirname "$0")
mkdir -p "$dir" || exit 1
log=$dir/server-$action.log
held=$dir/server-held-for-discovery
: >"$log" || exit 1

# inWine COMMAND [ARGUMENT...]: COMMAND (wineserver, wineboot, wine) with
# DIR's Wine, its input /dev/null and its outputs in the log.
inWine() {
  "$here/wine-env.sh" "$dir" "$@" </dev/null >>"$log" 2>&1
}

# Stops the server of DIR, if one runs, and waits until it has ended (its
# programs end with it). `wineserver -k` fails when no server runs.
stopServer() {
  inWine wineserver -k || true
  inWine wineserver -w
}

# failed STEP: says which step failed and writes out the log.
failed() {
  echo "wine-server.sh $action: $1 failed; the Wine commands wrote:" >&2
  cat "$log" >&2
  exit 1
}

case $action in
start)
  rm -f "$held"
  stopServer || failed "stopping the server that ran before"
  inWine wineserver -p || failed "starting the server (wineserver -p)"
  inWine wineboot -i || failed "starting Wine's services (wineboot -i)"
  if [ $# -gt 0 ]; then
    "$@" </dev/null >>"$log" 2>&1 || failed "the first program start ($*)"
  fi
  echo "wine-server.sh: the Wine server of $dir runs; the Wine commands wrote:"
  cat "$log"
  ;;
stop)
  rm -f "$held"
  stopServer || failed "stopping the server"
  echo "wine-server.sh: the Wine server of $dir has ended"
  cat "$log"
  ;;
hold)
  status=0
  inWine wineserver -p || status=$?
  case $status in
  0) : >"$held" ;;
  2) ;; # a server runs already (it holds the lock)
  *) failed "starting the server (wineserver -p, status $status)" ;;
  esac
  if [ ! -e "$dir/prefix/system.reg" ]; then
    inWine wineboot -i || failed "setting up the new prefix (wineboot -i)"
  fi
  ;;
release)
  if [ -e "$held" ]; then
    rm -f "$held"
    stopServer || failed "stopping the server"
  fi
  ;;
*)
  echo "wine-server.sh: unknown action $action (start, stop, hold or release)" >&2
  exit 2
  ;;
esac
exit 0
