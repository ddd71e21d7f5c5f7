#!/bin/sh
# Usage: wine-env.sh DIR COMMAND [ARGUMENT...]
#
# Runs COMMAND (wine, wineserver, wineboot) with a Wine of DIR's own: prefix,
# home and temporary files (also the server's socket folder) below DIR, so
# that nothing goes to the user's home or ~/.wine and every caller with the
# same DIR talks to the same server. No display, no menu entries, no Mono or
# Gecko. DIR may be relative to the current folder (Wine itself takes only an
# absolute prefix). The Windows build's tests run through it (via wine-run.sh,
# which retries a program Wine did not start), and so do the wineserver and
# wineboot commands that start and stop their Wine server (wine-server.sh;
# never retried).
#
# Address-space randomisation is off for COMMAND and what it starts (setarch
# -R, the personality flag ADDR_NO_RANDOMIZE, inherited across exec). Debian's
# Wine 8 has no preloader: its loader, wine64, is linked at the fixed address
# 0x7d000000, and with randomisation the kernel puts the loader's heap (brk)
# anywhere in the 1 GiB above it. Now and then the heap then covers
# 0x7ffe0000, where Wine must map the shared user data before it loads the
# program, and Wine ends at once: status 1, no output. Without randomisation
# the heap starts right after the loader, far below. Where setarch cannot set
# the flag (a container whose seccomp profile refuses it), COMMAND runs as it
# is, and wine-run.sh's retry rule is the only net.
#
# Wine's debug output is off except its error messages of the channel
# `virtual`, which hold the one line Wine writes when that start fails
# ("err:virtual:virtual_alloc_first_teb wine: failed to map the shared user
# data: c0000018"), so that a run that fails this way says why; the test
# programs, which Wine did start, write none of them, so a passing test's
# output stays as it was. WINEDEBUG starts with -all: with
# anything else Debian's `wine` launcher prints a hint about a missing 32-bit
# Wine on every start.
set -e
dir=$1
shift
case $dir in
/*) ;;
*) dir=$(pwd)/$dir ;;
esac
mkdir -p "$dir/prefix" "$dir/home" "$dir/tmp"
unset DISPLAY WAYLAND_DISPLAY
WINEPREFIX=$dir/prefix
HOME=$dir/home
TMPDIR=$dir/tmp
TMP=$dir/tmp
TEMP=$dir/tmp
WINEDEBUG=-all,err+virtual
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX HOME TMPDIR TMP TEMP WINEDEBUG WINEDLLOVERRIDES
if setarch -R true 2>/dev/null; then
  exec setarch -R "$@"
fi
exec "$@"
