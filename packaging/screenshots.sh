#!/usr/bin/env bash
# Takes a picture of each page of the Windows installers under wine on a private Xvfb, into
# docs/installer-<win64|win32>-<n>-<page>.png: the components, the VST2 folder, the
# progress once done, and the last page listing where each file went. Run after
# scripts/package.sh (it reads dist/); each installer runs in a scratch wine prefix, in a
# wine desktop window so that the pictures show the window's frame.
#
#   packaging/screenshots.sh [DIST_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dist=$(realpath "${1:-$root/dist}")
version=$(sed -n 's/^project(Edgeform VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/edgeform-screenshots.XXXXXX")
xvfb=""
cleanup() {
  for prefix in "$scratch"/wine-*; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
export DISPLAY=:$(head -n 1 "$scratch/display")

# Waits until the installer's window shows `text` in its title or until it appears at all.
wait_window() {
  for _ in $(seq 100); do
    xdotool search --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "screenshots: no window \"$1\"" >&2
  return 1
}
grab() {
  sleep 1.5
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$root/docs/installer-$1.png"
  echo "wrote docs/installer-$1.png"
}
next() {
  local window
  window=$(xdotool search --name "$1" | head -n 1)
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key --window "$window" Return 2>/dev/null || true
}

shoot() {
  local arch=$1 setup=$2 loader=wine title
  [ "$arch" = win64 ] && loader=$wine64 title="Edgeform $version .x64. Setup" || title="Edgeform $version .32-bit. Setup"
  export WINEPREFIX=$scratch/wine-$arch WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # A home of its own: wine links the user's Documents folder, where the VST3 presets go, to it.
  export HOME=$scratch/home-$arch
  mkdir -p "$HOME"
  "$loader" wineboot -u >/dev/null 2>&1
  wineserver -w
  "$loader" explorer "/desktop=Edgeform,800x600" "$setup" >/dev/null 2>&1 &
  wait_window "$title"
  grab "$arch-1-components"
  next "$title"
  grab "$arch-2-vst2-folder"
  next "$title"
  # The progress page, once every file is in.
  sleep 4
  grab "$arch-3-installing"
  next "$title"
  grab "$arch-4-installed"
  next "$title"
  wineserver -w
}

shoot win64 "$dist/Edgeform-$version-win64-setup.exe"
shoot win32 "$dist/Edgeform-$version-win32-setup.exe"
