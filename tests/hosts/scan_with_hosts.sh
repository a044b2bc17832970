#!/usr/bin/env bash
# Runs the plug-in scanners of two real Linux hosts on the built module, installed
# as Edgeform.so and as Edgeform Mono.so, and checks what they report: the name, the
# channel counts of both names, and no error. Both scanners exit 0 even when a scan
# fails, so the test reads what they print.
# With a second argument, the built Edgeform.clap: one of the scanners lists its two
# plug-ins, each with its channels, its nine input parameters and its editor.
# With a third argument, the built Edgeform.vst3 bundle: the other scanner lists its two
# audio classes by their class ids, each with its channels, vendor and sub-categories.
set -u
module=$1
clap_module=${2:-}
vst3_bundle=${3:-}
ardour_dir=/usr/lib/ardour7
qtractor_scan=$(ls /usr/lib/*/qtractor/qtractor_plugin_scan 2>/dev/null | head -n 1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vst" "$work/clap" "$work/cache"
cp "$module" "$work/vst/Edgeform.so"
cp "$module" "$work/vst/Edgeform Mono.so"
if [ -n "$clap_module" ]; then
  cp "$clap_module" "$work/clap/Edgeform.clap"
fi
if [ -n "$vst3_bundle" ]; then
  mkdir -p "$work/vst3"
  cp -r "$vst3_bundle" "$work/vst3/Edgeform.vst3"
fi
export XDG_CACHE_HOME="$work/cache"
export HOME="$work"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

check_ardour() {
  local file=$1 channels=$2
  local out
  out=$(cd "$work" && LD_LIBRARY_PATH="$ardour_dir" timeout 120 "$ardour_dir/ardour-vst-scanner" -v -f "$file" 2>&1)
  echo "--- ardour-vst-scanner $file"
  echo "$out"
  grep -q 'name="Corvel Edgeform Native"' <<<"$out" || fail "ardour: name missing for $file"
  grep -q "n-inputs=\"$channels\"\|n_inputs=\"$channels\"" <<<"$out" || fail "ardour: expected $channels inputs for $file"
  grep -q "n-outputs=\"$channels\"\|n_outputs=\"$channels\"" <<<"$out" || fail "ardour: expected $channels outputs for $file"
  if grep -qiE 'error|cannot|failed|invalid' <<<"$out"; then
    fail "ardour: scan reported an error for $file"
  fi
}

check_qtractor() {
  local file=$1 channels=$2
  local out
  out=$(printf 'VST:%s\n' "$file" | (cd "$work" && timeout 120 "$qtractor_scan") 2>&1)
  echo "--- qtractor_plugin_scan $file"
  echo "$out"
  local line
  line=$(grep '^VST|' <<<"$out" | head -n 1)
  [ -n "$line" ] || { fail "qtractor: no VST line for $file"; return; }
  IFS='|' read -r _kind name io _rest <<<"$line"
  [ "$name" = "Corvel Edgeform Native" ] || fail "qtractor: name '$name' for $file"
  [ "$io" = "$channels:$channels" ] || fail "qtractor: channels '$io' for $file, expected $channels:$channels"
  if grep -qiE 'error|cannot|failed|invalid' <<<"$out"; then
    fail "qtractor: scan reported an error for $file"
  fi
}

# One line per plug-in of the file, `CLAP|name|ins:outs|midi|params in:out|flags|file|index|id`;
# the id is the scanner's own and is not checked.
check_qtractor_clap() {
  local file=$1
  local out
  out=$(printf 'CLAP:%s\n' "$file" | (cd "$work" && timeout 120 "$qtractor_scan") 2>&1)
  echo "--- qtractor_plugin_scan $file"
  echo "$out"
  local expected name channels index found
  local kind got_name io _midi params flags got_file got_index _id
  for expected in "Corvel Edgeform Native|2|0" "Corvel Edgeform Native Mono|1|1"; do
    IFS='|' read -r name channels index <<<"$expected"
    found=0
    while IFS='|' read -r kind got_name io _midi params flags got_file got_index _id; do
      [ "$kind" = CLAP ] && [ "$got_name" = "$name" ] || continue
      found=$((found + 1))
      [ "$io" = "$channels:$channels" ] || fail "qtractor: channels '$io' for CLAP '$name', expected $channels:$channels"
      [ "$params" = "9:0" ] || fail "qtractor: parameters '$params' for CLAP '$name', expected 9:0"
      case ",$flags," in
        *,GUI,*) ;;
        *) fail "qtractor: no GUI flag for CLAP '$name' (flags '$flags')" ;;
      esac
      [ "$got_file" = "$file" ] || fail "qtractor: file '$got_file' for CLAP '$name', expected $file"
      [ "$got_index" = "$index" ] || fail "qtractor: index '$got_index' for CLAP '$name', expected $index"
    done <<<"$out"
    [ "$found" -eq 1 ] || fail "qtractor: $found CLAP lines for '$name' in $file, expected 1"
  done
  if grep -qiE 'error|cannot|failed|invalid' <<<"$out"; then
    fail "qtractor: scan reported an error for $file"
  fi
}

# One VST3Info element per audio class, with its class id as 32 hex digits.
check_ardour_vst3() {
  local bundle=$1
  local out
  out=$(cd "$work" && VST3_PATH="$work/vst3" LD_LIBRARY_PATH="$ardour_dir" timeout 120 \
        "$ardour_dir/ardour-vst3-scanner" -v -f "$bundle" 2>&1)
  echo "--- ardour-vst3-scanner $bundle"
  echo "$out"
  local expected uid name channels line
  for expected in "4BAC1418F78340EC99E4B5B7D3EC5E07|Corvel Edgeform Native|2" \
                  "6A068443ADCB405E9729C7C97E72B58C|Corvel Edgeform Native Mono|1"; do
    IFS='|' read -r uid name channels <<<"$expected"
    line=$(grep "<VST3Info uid=\"$uid\"" <<<"$out")
    [ -n "$line" ] || { fail "ardour: no VST3 class $uid in $bundle"; continue; }
    grep -q "name=\"$name\"" <<<"$line" || fail "ardour: VST3 class $uid is not named '$name'"
    grep -q "vendor=\"Kelt Corvel\"" <<<"$line" || fail "ardour: VST3 class $uid has another vendor"
    grep -q 'category="Fx|Dynamics"' <<<"$line" || fail "ardour: VST3 class $uid has other sub-categories"
    grep -q "n_inputs=\"$channels\" n_outputs=\"$channels\"" <<<"$line" ||
      fail "ardour: VST3 class $uid does not have $channels in and out"
  done
  [ "$(grep -c '<VST3Info ' <<<"$out")" -eq 2 ] || fail "ardour: expected two VST3 classes in $bundle"
  if grep -qiE 'error|cannot|failed|invalid' <<<"$out"; then
    fail "ardour: VST3 scan reported an error for $bundle"
  fi
}

if [ -n "$vst3_bundle" ]; then
  if [ -x "$ardour_dir/ardour-vst3-scanner" ]; then
    check_ardour_vst3 "$work/vst3/Edgeform.vst3"
  else
    fail "ardour-vst3-scanner not installed (scripts/setup.sh installs ardour)"
  fi
fi
if [ -x "$ardour_dir/ardour-vst-scanner" ]; then
  check_ardour "$work/vst/Edgeform.so" 2
  check_ardour "$work/vst/Edgeform Mono.so" 1
else
  fail "ardour-vst-scanner not installed (scripts/setup.sh installs it)"
fi
if [ -n "$qtractor_scan" ]; then
  check_qtractor "$work/vst/Edgeform.so" 2
  check_qtractor "$work/vst/Edgeform Mono.so" 1
  if [ -n "$clap_module" ]; then
    check_qtractor_clap "$work/clap/Edgeform.clap"
  fi
else
  fail "qtractor_plugin_scan not installed (scripts/setup.sh installs it)"
fi

[ "$failures" -eq 0 ] && echo "host scans: ok"
exit $((failures > 0))
