#!/usr/bin/env bash
# Builds and runs every test: the plain suite (with the real-host scanner checks),
# the fuzz targets for a bounded time each (when clang is present), the suite again
# under AddressSanitizer + UndefinedBehaviorSanitizer, the threading tests under
# ThreadSanitizer, the 32-bit and x64 Windows builds' suites under wine, the 64-bit ARM
# Linux build's suite under qemu with its checks against this build (scripts/test-arm64.sh),
# and the packages made from those builds (scripts/test-packages.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  local dir=$1; shift
  local filter=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs"
  (cd "$dir" && ctest --output-on-failure --parallel "$jobs" --timeout 600 $filter)
}

echo "== release build and tests"
run_suite build/release "" -DCMAKE_BUILD_TYPE=Release

# The modules alone with CMake's default generator (Unix Makefiles), as most users and
# packagers build them: a build is enough.
echo "== modules with the default generator"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B build/makefiles -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DEDGEFORM_BUILD_TESTS=OFF \
  -DEDGEFORM_BUILD_BENCHMARKS=OFF -DEDGEFORM_BUILD_TOOLS=OFF "${launcher[@]}" >/dev/null
cmake --build build/makefiles --parallel "$jobs"

if command -v clang++ >/dev/null; then
  echo "== fuzz targets (${EDGEFORM_FUZZ_SECONDS:-60} s each)"
  cmake -S "$root" -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DEDGEFORM_FUZZ=ON -DEDGEFORM_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build build/fuzz --parallel "$jobs" --target edgeform_fuzzers
  bash tests/fuzz/run_fuzzers.sh build/fuzz
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/asan "-LE host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEDGEFORM_SANITIZE=ON -DEDGEFORM_BUILD_BENCHMARKS=OFF

echo "== ThreadSanitizer (threading tests)"
TSAN_OPTIONS=halt_on_error=1 \
  run_suite build/tsan "-L threading" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEDGEFORM_TSAN=ON -DEDGEFORM_BUILD_BENCHMARKS=OFF

# The cross builds are made on x86-64 machines; on a 64-bit ARM machine the release suite
# above is the ARM suite.
if [ "$(uname -m)" = x86_64 ]; then
  echo "== Windows builds under wine: 32-bit and x64, side by side"
  bash "$root/scripts/test-windows.sh"

  echo "== 64-bit ARM build under qemu"
  bash "$root/scripts/test-arm64.sh"

  # Last: the packages are made from the release, Windows and ARM builds above.
  echo "== packages and installers"
  bash "$root/scripts/test-packages.sh"
elif [ "$(uname -m)" = aarch64 ]; then
  # The release build above is the arm64 one; there are no Windows builds here.
  echo "== packages"
  bash "$root/scripts/test-packages.sh" --no-windows
fi

echo "== all tests passed"
