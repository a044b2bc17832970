#!/usr/bin/env bash
# Runs every fuzz target of a build configured with EDGEFORM_FUZZ=ON for a bounded
# time each, starting from a copy of the committed seed corpus (the committed corpus
# never grows). Fails when any target reports a crash, a sanitizer error or a broken
# invariant; the input that did it is kept in the artifact folder.
#
#   tests/fuzz/run_fuzzers.sh <build-dir>
#   EDGEFORM_FUZZ_SECONDS   time per target (default 60)
#   EDGEFORM_FUZZ_ARTIFACTS folder for crash inputs (default <build-dir>/fuzz-artifacts)
set -u
build=${1:?usage: run_fuzzers.sh <build-dir>}
here=$(cd "$(dirname "$0")" && pwd)
seconds=${EDGEFORM_FUZZ_SECONDS:-60}
artifacts=${EDGEFORM_FUZZ_ARTIFACTS:-$build/fuzz-artifacts}
mkdir -p "$artifacts"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
for target in program_chunk bank_chunk preset_file settings_text state_envelope lv2_state vst3_state; do
  binary="$build/tests/fuzz/edgeform_fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "FAIL: $binary not built (cmake --build $build --target edgeform_fuzzers)"
    failures=$((failures + 1))
    continue
  fi
  corpus="$work/$target"
  mkdir -p "$corpus"
  cp "$here/corpus/$target/"* "$corpus/"
  echo "== $target: ${seconds}s"
  # The largest valid input is a bank chunk (1248 bytes) after the control byte; a
  # little more lets the fuzzer try oversized chunks as well. A settings line may be
  # about 17 kB long, so that reader gets room for lines past the limit.
  max_len=2048
  [ "$target" = settings_text ] && max_len=40000
  if "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$corpus" >"$work/$target.log" 2>&1; then
    tail -n 12 "$work/$target.log"
  else
    cat "$work/$target.log"
    echo "FAIL: $target; the input is in $artifacts/"
    failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] && echo "fuzzers: no crash"
exit $((failures > 0))
