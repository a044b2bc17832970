#!/usr/bin/env bash
# Runs one Windows test program under wine (32-bit or 64-bit) that shows its windows on an
# X server of its own (Xvfb on a free display number it picks itself), with a wine prefix
# and a wine server apart from the rest of the suite, which runs without a display.
#
#   run-with-display.sh <win32|win64> <wine loader> <wine prefix folder> <program.exe> [arguments...]
#
# Answers the program's exit status. Programs sharing one prefix run one at a time: they
# would share its wine server, and each run stops that server at its end.
set -uo pipefail

if [ $# -lt 4 ] || { [ "$1" != win32 ] && [ "$1" != win64 ]; }; then
  echo "usage: $0 <win32|win64> <wine loader> <wine prefix folder> <program.exe> [arguments...]" >&2
  exit 2
fi
arch=$1
wine=$2
prefix=$3
shift 3

for tool in Xvfb "$wine" wineserver flock; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is not installed: the window tests need it (Debian packages xvfb, wine, wine32 or wine64, util-linux)" >&2
    exit 1
  fi
done

mkdir -p "$(dirname "$prefix")"
exec {lock}>"$prefix.lock"
if ! flock -w 600 "$lock"; then
  echo "the wine prefix $prefix stayed locked by another run" >&2
  exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/edgeform-xvfb.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -d "$prefix" ]; then
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb takes the first free display number and writes it to descriptor 3 when it is ready.
# Nothing started here keeps the lock: a server left behind would hold up every later run.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$scratch/display" {lock}>&- </dev/null >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 200); do
  if [ "$(wc -l <"$scratch/display" 2>/dev/null || echo 0)" -ge 1 ]; then
    display=$(head -n 1 "$scratch/display")
    break
  fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if ! [[ "$display" =~ ^[0-9]+$ ]]; then
  echo "Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi

export WINEPREFIX="$prefix" WINEARCH="$arch" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=":$display"
unset WAYLAND_DISPLAY
# One server for the run, and the prefix's background programs started now with their
# output discarded: started by the test program, they would keep its output open. The
# first run creates the prefix.
mkdir -p "$prefix"
wineserver -p {lock}>&-
if ! "$wine" wineboot -u {lock}>&- </dev/null >"$scratch/wineboot.log" 2>&1; then
  echo "wineboot failed:" >&2
  cat "$scratch/wineboot.log" >&2
  exit 1
fi

"$wine" "$@" {lock}>&- </dev/null
status=$?
exit "$status"
