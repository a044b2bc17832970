#!/usr/bin/env bash
# Cross-builds the 32-bit Windows module (build/win32/plugin/Edgeform.dll) and the test
# suite, and runs the suite under a 32-bit wine without a display.
#
#   scripts/test-win32.sh                  build and test
#   scripts/test-win32.sh --write-results  also rewrite tests/fixtures/cross-build from
#                                          both builds (after a deliberate change of the
#                                          engine's output or of the state format)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir="${EDGEFORM_WIN32_BUILD_DIR:-$root/build/win32}"  # an absolute folder
jobs=${EDGEFORM_JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" >/dev/null
cmake --build "$dir" --parallel "$jobs"

# The same wine settings as the toolchain's test emulator.
export WINEPREFIX="$dir/wine-prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# One wine server for the whole run, and the prefix's background programs started now
# with their output discarded: started by the first test instead, they would keep that
# test's output open and ctest would wait for them. The first start creates the prefix.
mkdir -p "$WINEPREFIX"
wineserver -p
trap 'wineserver -k' EXIT
wine wineboot -u </dev/null >/dev/null 2>&1

if [ "${1:-}" = "--write-results" ]; then
  linux="$root/build/release"
  cmake -S "$root" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$linux" --parallel "$jobs" --target edgeform_cross_build_writer
  "$linux/tests/win32/edgeform_cross_build_writer" "$root/tests/fixtures/cross-build/linux"
  wine "$dir/tests/win32/edgeform_cross_build_writer.exe" "$root/tests/fixtures/cross-build/win32"
fi

# A test process under wine has crashed while ending, after its test had passed (once in
# about two thousand runs under full load; never in 40 runs alone): a failed test is run
# once more, and a real failure fails both times.
(cd "$dir" && ctest --output-on-failure --parallel "$jobs" --timeout 300 --repeat until-pass:2)
