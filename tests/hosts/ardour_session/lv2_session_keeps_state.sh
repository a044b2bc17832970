#!/usr/bin/env bash
# A real host with the LV2 bundle: a headless host session (dummy audio backend) finds
# both plug-ins through LV2_PATH, adds the stereo one, sets Gain in dB and saves, with the
# plug-in's state beside the session; a second process loads the session and finds the value. Each process runs under a timeout with
# no stdin and no display, and every host file lives in a temporary home.
set -u
bundle=$1
here=$(cd "$(dirname "$0")" && pwd)
step_timeout=${EDGEFORM_HOST_TIMEOUT:-120}
command -v ardour7-lua >/dev/null || { echo "FAIL: ardour7-lua not installed (scripts/setup.sh installs ardour)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lv2" "$work/home" "$work/cache" "$work/config"
cp -r "$bundle" "$work/lv2/Edgeform.lv2"
export HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
# The host finds bundles only through LV2_PATH; LV2's own vocabularies live in /usr/lib/lv2.
export LV2_PATH="$work/lv2:/usr/lib/lv2"
unset DISPLAY WAYLAND_DISPLAY

uri=https://keltplugins.com/lv2/corvel/edgeform
mono_uri=$uri/mono
gain_port=1
gain_db=6.5

failures=0
run_host() {
  local log=$1; shift
  (cd "$work" && timeout -k 10 "$step_timeout" ardour7-lua "$here/plugin_session.lua" LV2 "$@" </dev/null >"$log" 2>&1)
  local status=$?
  cat "$log"
  return $status
}

echo "--- process 1: scan, create, set, save"
run_host "$work/create.log" create "$work/session" edgeform "$uri" "$mono_uri" "$gain_port" "$gain_db"
status=$?
if [ $status -ne 0 ] || ! grep -q '^plugin_session: saved' "$work/create.log"; then
  echo "FAIL: process 1 exited with $status"
  failures=$((failures + 1))
fi

# The host keeps the plug-in's own state beside the session, as text under the state's key.
if ! grep -qs "<$uri#state>" "$work"/session/plugins/*/state*/state.ttl; then
  echo "FAIL: the saved session holds no state of the plug-in"
  failures=$((failures + 1))
fi

echo "--- process 2: load, check"
run_host "$work/check.log" check "$work/session" edgeform "$uri" "$mono_uri" "$gain_port" "$gain_db"
status=$?
if [ $status -ne 0 ] || ! grep -q '^plugin_session: the value came back' "$work/check.log"; then
  echo "FAIL: process 2 exited with $status"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "LV2 session keeps state: ok"
exit $((failures > 0))
