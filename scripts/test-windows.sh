#!/usr/bin/env bash
# Cross-builds the Windows modules and their test suites, and runs each suite under wine
# without a display (the window tests start X servers of their own):
#   win32  build/win32: the 32-bit Edgeform.dll, under a 32-bit wine
#   win64  build/win64: the x64 Edgeform.dll and Edgeform.clap, under a 64-bit wine
#
#   scripts/test-windows.sh                  both, side by side: each its own build, its
#                                            own wine prefixes and half the cores
#   scripts/test-windows.sh win64            one of them (win32 or win64)
#   scripts/test-windows.sh --write-results  also rewrite tests/fixtures/cross-build from
#                                            the Linux build and the Windows builds (after a
#                                            deliberate change of the engine's output or of
#                                            the state format)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${EDGEFORM_JOBS:-$(nproc 2>/dev/null || echo 2)}

builds=()
write_results=false
for argument in "$@"; do
  case $argument in
    win32 | win64) builds+=("$argument") ;;
    --write-results) write_results=true ;;
    *)
      echo "usage: $0 [win32] [win64] [--write-results]" >&2
      exit 2
      ;;
  esac
done
[ ${#builds[@]} -gt 0 ] || builds=(win32 win64)

# The folders and the wine loader of one build: sets dir, toolchain and wine for <win32|win64>.
# The folders may be moved with EDGEFORM_WIN32_BUILD_DIR and EDGEFORM_WIN64_BUILD_DIR
# (absolute).
settings() {
  if [ "$1" = win32 ]; then
    dir=${EDGEFORM_WIN32_BUILD_DIR:-$root/build/win32}
    toolchain=toolchain-mingw32.cmake
    wine=wine
  else
    dir=${EDGEFORM_WIN64_BUILD_DIR:-$root/build/win64}
    toolchain=toolchain-mingw64.cmake
    # Debian keeps the 64-bit loader outside PATH.
    wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  fi
}

# Configures and builds one build: build <win32|win64> <jobs>.
build() {
  local dir toolchain wine
  settings "$1"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain" >/dev/null
  cmake --build "$dir" --parallel "$2"
}

# Runs a command in the folder of a build, under its wine prefix with the toolchain's wine
# settings: in_wine <win32|win64> command... (a shell function run so finds the build's
# loader in $wine).
in_wine() (
  local arch=$1 dir toolchain wine
  settings "$arch"
  shift
  export WINEPREFIX="$dir/wine-prefix" WINEARCH=$arch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  # One wine server for the whole run, and the prefix's background programs started now
  # with their output discarded: started by the first test instead, they would keep that
  # test's output open and ctest would wait for them. The first start creates the prefix.
  mkdir -p "$WINEPREFIX"
  wineserver -p
  trap 'wineserver -k' EXIT
  "$wine" wineboot -u </dev/null >/dev/null 2>&1
  cd "$dir"
  "$@"
)

# Builds and runs one suite: suite <win32|win64> <jobs>.
suite() {
  local arch=$1
  build "$arch" "$2"
  # A test process under wine has crashed while ending, after its test had passed (once
  # in about two thousand runs under full load; never in 40 runs alone): a failed test is
  # run once more, and a real failure fails both times.
  in_wine "$arch" ctest --output-on-failure --parallel "$2" --timeout 300 --repeat until-pass:2
}

# This build's results, written by its own writer under wine (run through in_wine).
write_results_here() {
  "$wine" tests/win32/edgeform_cross_build_writer.exe "$1"
}

# Every build's results first: each suite compares this build with all of them.
if $write_results; then
  linux="$root/build/release"
  cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$linux" --parallel "$jobs" --target edgeform_cross_build_writer
  "$linux/tests/win32/edgeform_cross_build_writer" "$root/tests/fixtures/cross-build/linux"
  for arch in "${builds[@]}"; do
    build "$arch" "$jobs"
    in_wine "$arch" write_results_here "$root/tests/fixtures/cross-build/$arch"
  done
fi

# One suite runs in the foreground; several run side by side, each into a log that is
# shown when it ends.
if [ ${#builds[@]} -eq 1 ]; then
  for arch in "${builds[@]}"; do
    echo "== Windows build $arch"
    suite "$arch" "$jobs"
  done
  exit 0
fi

share=$((jobs / ${#builds[@]}))
[ "$share" -ge 1 ] || share=1
logs=$(mktemp -d "${TMPDIR:-/tmp}/edgeform-windows.XXXXXX")
trap 'rm -rf "$logs"' EXIT
pids=()
for arch in "${builds[@]}"; do
  suite "$arch" "$share" >"$logs/$arch.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!builds[@]}"; do
  arch=${builds[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  echo "== Windows build $arch"
  cat "$logs/$arch.log"
  [ "$status" -eq 0 ] || failed+=("$arch")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "test-windows: the suite of ${failed[*]} failed" >&2
  exit 1
fi
