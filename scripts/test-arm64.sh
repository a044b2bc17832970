#!/usr/bin/env bash
# Cross-builds the 64-bit ARM Linux modules (build/arm64/plugin: Edgeform.so, Edgeform.clap,
# Edgeform.lv2, Edgeform.vst3 with Contents/aarch64-linux) and the batch tool, and runs the
# build's test suite under qemu's user-mode emulator (qemu-aarch64, called explicitly: the
# toolchain file makes it ctest's emulator). Then it checks the ARM build against the x86-64
# build (build/release):
#   - the editor's stub renders, pixel for pixel;
#   - a real host built by others for ARM: Debian's arm64 lv2apply, unpacked aside, runs the
#     ARM bundle under qemu on a drum loop at two settings and must write the very file the
#     amd64 lv2apply writes with the x86-64 bundle;
#   - every benchmark program starts and runs its cases very briefly (speed under emulation
#     means nothing: this checks the build).
#
#   scripts/test-arm64.sh
#
# The folders may be moved with EDGEFORM_ARM64_BUILD_DIR and EDGEFORM_RELEASE_BUILD_DIR
# (absolute). Runs on x86-64 machines; on an ARM machine scripts/test.sh's own build is the
# ARM build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${EDGEFORM_JOBS:-$(nproc 2>/dev/null || echo 2)}
dir=${EDGEFORM_ARM64_BUILD_DIR:-$root/build/arm64}
release=${EDGEFORM_RELEASE_BUILD_DIR:-$root/build/release}
qemu=(qemu-aarch64 -L /)

echo "== 64-bit ARM build (build/arm64)"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-aarch64-linux.cmake" >/dev/null
cmake --build "$dir" --parallel "$jobs"

# The x86-64 build's modules and renders to compare with (scripts/test.sh has built them).
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$release" --parallel "$jobs" --target edgeform_lv2_bundle edgeform edgeform_editor_tests

echo "== 64-bit ARM suite under qemu"
# Under emulation every test takes some ten times as long: the longest, the reference model
# over twelve seconds of audio at seven rates on each path, dominate the run and go first.
(cd "$dir" && ctest --output-on-failure --parallel "$jobs" --timeout 900)

echo "== the editor's stub renders, against the x86-64 build's"
(cd "$release" && ctest --output-on-failure -R '^EditorRender\.WindowsForALookByEye$' >/dev/null)
renders=0
for image in "$dir"/tests/editor/window-*.png; do
  name=$(basename "$image")
  if ! cmp -s "$image" "$release/tests/editor/$name"; then
    echo "test-arm64: $name differs from the x86-64 build's" >&2
    exit 1
  fi
  renders=$((renders + 1))
done
[ "$renders" -ge 3 ] || { echo "test-arm64: the ARM suite wrote no renders" >&2; exit 1; }
echo "$renders renders the same, byte for byte"

echo "== a real host for ARM: Debian's arm64 lv2apply"
hosts="$dir/real-hosts"
mkdir -p "$hosts"
# Unpacked aside, never installed: installing it would replace the amd64 tools.
if [ ! -x "$hosts/root/usr/bin/lv2apply" ]; then
  (cd "$hosts" && rm -f lilv-utils_*.deb && apt-get download lilv-utils:arm64 >/dev/null)
  dpkg -x "$hosts"/lilv-utils_*_arm64.deb "$hosts/root"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/edgeform-arm64.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$release/tools/edgeform/edgeform" demo "$work/demo" >/dev/null
drums="$work/demo/drums-dry.wav"
uri=https://keltplugins.com/lv2/corvel/edgeform
settings=(
  "-c ratio 0.6 -c threshold -30 -c rise_time 2"
  "-c ratio -0.5 -c overdrive 40 -c gain 3 -c recovery 60"
)
for i in "${!settings[@]}"; do
  # shellcheck disable=SC2206 # the settings are words by design
  controls=(${settings[$i]})
  LV2_PATH="$release/plugin" lv2apply -i "$drums" -o "$work/x86-$i.wav" "${controls[@]}" "$uri"
  LV2_PATH="$dir/plugin" "${qemu[@]}" "$hosts/root/usr/bin/lv2apply" -i "$drums" -o "$work/arm-$i.wav" \
    "${controls[@]}" "$uri"
  if ! cmp "$work/x86-$i.wav" "$work/arm-$i.wav"; then
    echo "test-arm64: lv2apply's output differs between the builds (${settings[$i]})" >&2
    exit 1
  fi
  if cmp -s "$drums" "$work/arm-$i.wav"; then
    echo "test-arm64: lv2apply passed the drums through unchanged (${settings[$i]})" >&2
    exit 1
  fi
  echo "lv2apply ${settings[$i]}: the same samples"
done

echo "== the benchmarks under qemu (a check of the build, not a measurement)"
# The batch benchmark writes 1.5 GB of files: it only lists its cases.
"${qemu[@]}" "$dir/bench/edgeform_batch_bench" --benchmark_list_tests >/dev/null
for bench in edgeform_bench edgeform_editor_bench edgeform_preset_scan_bench edgeform_lv2_bench; do
  "${qemu[@]}" "$dir/bench/$bench" --benchmark_min_time=0.001 --benchmark_repetitions=1 >"$work/$bench.txt" 2>&1 ||
    { cat "$work/$bench.txt"; echo "test-arm64: $bench failed" >&2; exit 1; }
  echo "$bench: $(grep -c ' ns ' "$work/$bench.txt") cases ran"
done

echo "== 64-bit ARM: all passed"
