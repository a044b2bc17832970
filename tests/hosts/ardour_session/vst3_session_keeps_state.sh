#!/usr/bin/env bash
# A real host with the VST3 bundle: a headless host session (dummy audio backend) finds
# both audio classes through VST3_PATH, adds the stereo one, sets Gain and saves, with the
# plug-in's state in the session; a second process loads the session and finds the value.
# Each process runs under a timeout with no stdin and no display, and every host file lives
# in a temporary home.
set -u
bundle=$1
here=$(cd "$(dirname "$0")" && pwd)
step_timeout=${EDGEFORM_HOST_TIMEOUT:-120}
ardour_dir=/usr/lib/ardour7
for tool in ardour7-lua "$ardour_dir/ardour-vst3-scanner"; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool not installed (scripts/setup.sh installs ardour)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vst3" "$work/home" "$work/cache" "$work/config"
cp -r "$bundle" "$work/vst3/Edgeform.vst3"
# The scanner cache records whole seconds and is valid only when it is newer than the
# module, so a module copied within the same second would count as changed.
touch -d "2020-01-01 00:00:00" "$work/vst3/Edgeform.vst3/Contents/$(uname -m)-linux/Edgeform.so"
export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
# The host finds bundles through VST3_PATH, and caches each class by its class id.
export VST3_PATH="$work/vst3"
unset DISPLAY WAYLAND_DISPLAY

uid=4BAC1418F78340EC99E4B5B7D3EC5E07
mono_uid=6A068443ADCB405E9729C7C97E72B58C
gain_index=1
gain_value=0.75

failures=0
run_host() {
  local log=$1; shift
  (cd "$work" && timeout -k 10 "$step_timeout" ardour7-lua "$here/plugin_session.lua" VST3 "$@" </dev/null >"$log" 2>&1)
  local status=$?
  cat "$log"
  return $status
}

# The session reads what the host's own scanner cached.
echo "--- ardour-vst3-scanner"
(cd "$work" && LD_LIBRARY_PATH="$ardour_dir" timeout -k 10 "$step_timeout" \
  "$ardour_dir/ardour-vst3-scanner" -f "$work/vst3/Edgeform.vst3" </dev/null) || {
  echo "FAIL: scanner failed"
  failures=$((failures + 1))
}

echo "--- process 1: list, create, set, save"
run_host "$work/create.log" create "$work/session" edgeform "$uid" "$mono_uid" "$gain_index" "$gain_value"
status=$?
if [ $status -ne 0 ] || ! grep -q '^plugin_session: saved' "$work/create.log"; then
  echo "FAIL: process 1 exited with $status"
  failures=$((failures + 1))
fi

echo "--- process 2: load, check"
run_host "$work/check.log" check "$work/session" edgeform "$uid" "$mono_uid" "$gain_index" "$gain_value"
status=$?
if [ $status -ne 0 ] || ! grep -q '^plugin_session: the value came back' "$work/check.log"; then
  echo "FAIL: process 2 exited with $status"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "VST3 session keeps state: ok"
exit $((failures > 0))
