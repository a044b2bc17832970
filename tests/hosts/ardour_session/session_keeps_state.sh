#!/usr/bin/env bash
# A real host keeps the plug-in's state: a headless host session (dummy audio
# backend) gets one track with the plug-in, a named program and non-default values,
# and is saved; a second process loads it and checks every value and the name. The
# host stores the plug-in's state as its bank chunk, so the test also reads that
# chunk from the session files: the one saved first and the one the plug-in hands
# out again after the reload. Each process runs under a timeout with no stdin and no
# display, and every host file lives in a temporary home.
set -u
module=$1
here=$(cd "$(dirname "$0")" && pwd)
ardour_dir=/usr/lib/ardour7
step_timeout=${EDGEFORM_HOST_TIMEOUT:-120}

for tool in ardour7-lua "$ardour_dir/ardour-vst-scanner"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool not installed (scripts/setup.sh installs ardour)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vst" "$work/home" "$work/cache" "$work/config"
cp "$module" "$work/vst/Edgeform.so"
# The scanner cache records whole seconds and is valid only when it is newer than the
# module, so a module copied within the same second would count as changed.
touch -d "2020-01-01 00:00:00" "$work/vst/Edgeform.so"
export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
export LXVST_PATH="$work/vst"
unset DISPLAY WAYLAND_DISPLAY

unique_id=1262838887
program_name="Punchy Drums"
# Values as exact binary fractions, so the host's text and the chunk's floats compare
# exactly; hex is the big-endian IEEE image the chunk carries.
preset_values=(0 0.25 0.75 0.125 0.875 0.375 0.625 0.3125 0.5)
changes=(1=0.8125 4=0.1875 8=0.9375)
expected_values=(0 0.8125 0.75 0.125 0.1875 0.375 0.625 0.3125 0.9375)
expected_hex="00000000 3f500000 3f400000 3e000000 3e400000 3ec00000 3f200000 3ea00000 3f700000"
preset_hex="00000000 3e800000 3f400000 3e000000 3f600000 3ec00000 3f200000 3ea00000 3f000000"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

join() { local IFS=,; echo "$*"; }

# Bytes given as hex words or pairs, written as binary.
hex_bytes() { tr -d ' \n' | sed 's/../\\x&/g' | xargs -0 printf '%b'; }

# The host's user preset: one program chunk that names the program, turns dither on
# (the state record's dither-off byte is 0; a fresh instance has it off) and sets
# every value. Loading it is how the host lets a session script give the plug-in's
# program a name: it has no call for a program name of its own.
write_user_preset() {
  local chunk="$work/preset.bin"
  {
    printf '00004566 00000001 fdecdbca 00000001' | hex_bytes
    head -c 248 /dev/zero
    printf '%s' "$program_name"
    head -c $((24 - ${#program_name})) /dev/zero
    printf '%s' "$preset_hex" | hex_bytes
  } >"$chunk"
  mkdir -p "$XDG_CONFIG_HOME/ardour7/presets"
  cat >"$XDG_CONFIG_HOME/ardour7/presets/vst-$unique_id" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<VSTPresets>
  <ChunkPreset uri="VST:$unique_id:xedgeformtest" version="1" label="$program_name" numParams="9">$(base64 -w0 "$chunk")</ChunkPreset>
</VSTPresets>
XML
}

# Checks the bank chunk stored in a session file: 1248 bytes, the bank identifier,
# dither on, program 0 holding the name and the expected values.
check_session_chunk() {
  local file=$1 what=$2
  local bank="$work/bank.bin"
  [ -f "$file" ] || { fail "$what: no session file"; return; }
  sed -n 's|.*<chunk program="0">\([^<]*\)</chunk>.*|\1|p' "$file" | tr -d ' \n' | base64 -d >"$bank" 2>/dev/null
  local size
  size=$(stat -c %s "$bank")
  [ "$size" -eq 1248 ] || { fail "$what: chunk of $size bytes, expected the 1248-byte bank"; return; }
  local header name values
  header=$(od -An -tx1 -v -N 16 "$bank" | tr -d ' \n')
  [ "$header" = "0000456200000001fdecdbca00000001" ] || fail "$what: chunk header $header (bank id, version, dither on)"
  name=$(dd if="$bank" bs=1 skip=288 count=24 status=none | tr -d '\0')
  [ "$name" = "$program_name" ] || fail "$what: program 0 named '$name', expected '$program_name'"
  values=$(od -An -tx1 -v -j 312 -N 36 "$bank" | tr -d ' \n')
  [ "$values" = "$(tr -d ' ' <<<"$expected_hex")" ] || fail "$what: program 0 values $values"
}

run_host() {
  local log=$1; shift
  (cd "$work" && timeout -k 10 "$step_timeout" ardour7-lua "$@" </dev/null >"$log" 2>&1)
  local status=$?
  cat "$log"
  return $status
}

echo "--- ardour-vst-scanner"
(cd "$work" && LD_LIBRARY_PATH="$ardour_dir" timeout -k 10 "$step_timeout" \
  "$ardour_dir/ardour-vst-scanner" -f "$work/vst/Edgeform.so" </dev/null) || fail "scanner failed"

write_user_preset
session="$work/session"

echo "--- process 1: create, set, save"
run_host "$work/create.log" "$here/create_session.lua" "$session" edgeform "$program_name" \
  "$(join "${preset_values[@]}")" "${changes[@]}"
status=$?
[ $status -eq 0 ] && grep -q '^create_session: saved' "$work/create.log" || fail "process 1 exited with $status"
check_session_chunk "$session/edgeform.ardour" "saved session"

echo "--- process 2: load, check"
run_host "$work/check.log" "$here/check_session.lua" "$session" edgeform "$program_name" \
  "$(join "${expected_values[@]}")" reloaded
status=$?
[ $status -eq 0 ] && grep -q '^check_session: every value' "$work/check.log" || fail "process 2 exited with $status"
check_session_chunk "$session/reloaded.ardour" "chunk after reload"

[ "$failures" -eq 0 ] && echo "session keeps state: ok"
exit $((failures > 0))
