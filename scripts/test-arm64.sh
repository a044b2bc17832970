#!/usr/bin/env bash
# Cross-builds the 64-bit ARM Linux modules (build/arm64/plugin: Edgeform.so, Edgeform.clap,
# Edgeform.lv2, Edgeform.vst3 with Contents/aarch64-linux) and the batch tool, and runs the
# build's test suite under qemu's user-mode emulator (qemu-aarch64, called explicitly: the
# toolchain file makes it ctest's emulator). Then it checks the ARM build against the x86-64
# build (build/release):
#   - the editor's stub renders, pixel for pixel;
#   - the engine's stored-output renders (20 s of drums at five settings), byte for byte;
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
cmake --build "$release" --parallel "$jobs" --target edgeform_lv2_bundle edgeform edgeform_editor_tests \
  edgeform_dsp_tests edgeform_lv2apply_features

echo "== 64-bit ARM suite under qemu"
# Left out: three tests that no program can pass under user-mode emulation. qemu runs the
# child of posix_spawn's vfork as a copy of the process, so a child that cannot start exits
# with status 127 instead of failing the spawn call (the message box's and the file
# chooser's fallback when their dialog program cannot start), and /proc/self/exe is qemu
# itself (a program's own path). Also left out: the allocation-failure sweeps, which run
# the whole host, editor included, some four thousand times each (one child per failed
# allocation) and would take hours under emulation; they sweep the same code in the x86-64
# suite. The real hosts are not built here: x86-64 hosts cannot load ARM modules.
emulation_only='^(MessageBoxTest\.WithoutAUsableDialogWritesOneLineToStandardErrorAndAnswersOk'
emulation_only+='|FileChooserTest\.WithoutADialogOrADisplayThereIsNoChooser'
emulation_only+='|ModulePathTest\.ProgramReportsItsOwnExecutable'
emulation_only+='|ModuleAllocationFailure\..*)$'
(cd "$dir" && ctest --output-on-failure --parallel "$jobs" --timeout 900 -E "$emulation_only")

echo "== the editor's stub renders, against the x86-64 build's"
# The ARM suite has written its renders; the x86-64 editor suite writes the same set.
(cd "$release/tests/editor" && ./edgeform_editor_tests --gtest_brief=1 >/dev/null)
# Two kinds show what differs from run to run whatever the processor, and are left out: the
# about box (the build stamp's time of linking) and the save prompt (the test's scratch
# folder, a random name).
renders=0
for image in "$dir"/tests/editor/*.png; do
  name=$(basename "$image")
  case $name in
    window-about* | window-save-prompt*) continue ;;
  esac
  if ! cmp -s "$image" "$release/tests/editor/$name"; then
    echo "test-arm64: the render $name differs from the x86-64 build's" >&2
    exit 1
  fi
  renders=$((renders + 1))
done
[ "$renders" -ge 10 ] || { echo "test-arm64: the ARM suite wrote too few renders ($renders)" >&2; exit 1; }
echo "$renders renders the same, byte for byte"

echo "== the engine's stored-output renders, against the x86-64 build's"
engine=$(mktemp -d "${TMPDIR:-/tmp}/edgeform-arm64-engine.XXXXXX")
mkdir -p "$engine/x86-64" "$engine/arm64"
EDGEFORM_WRITE_ENGINE_OUTPUT="$engine/x86-64" "$release/tests/dsp/edgeform_dsp_tests" \
  --gtest_filter='DrumLoop/StoredOutput.*' >/dev/null
EDGEFORM_WRITE_ENGINE_OUTPUT="$engine/arm64" "${qemu[@]}" "$dir/tests/dsp/edgeform_dsp_tests" \
  --gtest_filter='DrumLoop/StoredOutput.*' >/dev/null
written=$(find "$engine/arm64" -type f | wc -l)
if [ "$written" -eq 0 ] || ! diff -r "$engine/x86-64" "$engine/arm64" >/dev/null; then
  echo "test-arm64: the engine's renders differ from the x86-64 build's (or none were written)" >&2
  rm -rf "$engine"
  exit 1
fi
rm -rf "$engine"
echo "$written renders the same, byte for byte"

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
# Each host sees its own build's bundle alone.
mkdir -p "$work/x86-64" "$work/arm64"
cp -r "$release/plugin/Edgeform.lv2" "$work/x86-64/"
cp -r "$dir/plugin/Edgeform.lv2" "$work/arm64/"
# The drum loop as 32-bit float samples, so that lv2apply's output keeps every bit the
# plug-in computes (it writes the input's sample format).
"$release/tools/edgeform" demo "$work/demo" >/dev/null
"$release/tools/edgeform" process "$work/demo/drums-dry.wav" "$work/drums.wav" --set "In=Out" \
  --format float32 >/dev/null
# The files' sample data, byte for byte from the data chunk on: libsndfile's header of a
# float file holds the time it was written.
same_samples() {
  python3 - "$1" "$2" <<'PYTHON'
import sys
first, second = (open(name, "rb").read() for name in sys.argv[1:3])
sys.exit(0 if first[first.index(b"data"):] == second[second.index(b"data"):] else 1)
PYTHON
}
uri=https://keltplugins.com/lv2/corvel/edgeform
settings=(
  "-c ratio 0.6 -c threshold -30 -c rise_time 2"
  "-c ratio -0.5 -c overdrive 40 -c gain 3 -c recovery 60"
)
# lv2apply gives a plug-in no features and crashes when one that needs the URID map
# refuses to start; the preload library adds the map (tests/hosts/lv2apply). It has no
# atom ports to refuse: Edgeform.lv2's ports are audio and control ports only.
for i in "${!settings[@]}"; do
  # shellcheck disable=SC2206 # the settings are words by design
  controls=(${settings[$i]})
  LV2_PATH="$work/x86-64" LD_PRELOAD="$release/tests/hosts/edgeform_lv2apply_features.so" \
    lv2apply -i "$work/drums.wav" -o "$work/x86-64-$i.wav" "${controls[@]}" "$uri"
  LV2_PATH="$work/arm64" "${qemu[@]}" -E LD_PRELOAD="$dir/tests/hosts/edgeform_lv2apply_features.so" \
    "$hosts/root/usr/bin/lv2apply" -i "$work/drums.wav" -o "$work/arm64-$i.wav" "${controls[@]}" "$uri"
  if ! same_samples "$work/x86-64-$i.wav" "$work/arm64-$i.wav"; then
    echo "test-arm64: lv2apply's output differs between the builds (${settings[$i]})" >&2
    exit 1
  fi
  if same_samples "$work/drums.wav" "$work/arm64-$i.wav"; then
    echo "test-arm64: lv2apply passed the drums through unchanged (${settings[$i]})" >&2
    exit 1
  fi
  echo "lv2apply ${settings[$i]}: the same samples"
done
if same_samples "$work/arm64-0.wav" "$work/arm64-1.wav"; then
  echo "test-arm64: lv2apply's two settings gave the same output" >&2
  exit 1
fi

echo "== the benchmarks under qemu (a check of the build, not a measurement)"
# The batch benchmark writes 1.5 GB of files: it only lists its cases.
"${qemu[@]}" "$dir/bench/edgeform_batch_bench" --benchmark_list_tests >/dev/null
for bench in edgeform_bench edgeform_editor_bench edgeform_preset_scan_bench edgeform_lv2_bench; do
  "${qemu[@]}" "$dir/bench/$bench" --benchmark_min_time=0.001 --benchmark_repetitions=1 >"$work/$bench.txt" 2>&1 ||
    { cat "$work/$bench.txt"; echo "test-arm64: $bench failed" >&2; exit 1; }
  echo "$bench: $(grep -cE '^[A-Za-z][^ ]* +[0-9.]+ [nmu]?s ' "$work/$bench.txt") cases ran"
done

echo "== 64-bit ARM: all passed"
