#!/bin/sh
# Usage: wine-env.sh DIR COMMAND [ARGUMENT...]
#
# Runs COMMAND (wine, wineserver, wineboot) with a Wine of DIR's own: prefix,
# home and temporary files (also the server's socket folder) below DIR, so
# that nothing goes to the user's home or ~/.wine and every caller with the
# same DIR talks to the same server. No display, no debug output, no menu
# entries, no Mono or Gecko. DIR may be relative to the current folder (Wine
# itself takes only an absolute prefix). The Windows build's tests run through
# it (via wine-run.sh, which retries a program Wine did not start), and so do
# the wineserver and wineboot commands that start and stop their Wine server
# (wine-server.sh; never retried).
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
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX HOME TMPDIR TMP TEMP WINEDEBUG WINEDLLOVERRIDES
exec "$@"
