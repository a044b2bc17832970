#!/usr/bin/env bash
# The Windows package's install script under wine: the VST2 module under both names, the
# CLAP module and the VST3 bundle where the package has them, every factory preset in its folder (and
# every VST3 preset file, where the package has them), and a preset the user changed kept on a second
# run, all in the folders the environment names.
#   install-test.sh PACKAGE_FOLDER SCRATCH_FOLDER
# (wine settings from the environment; EDGEFORM_WINE is the wine loader whose command
# interpreter runs the script, wine by default)
set -euo pipefail
package=$1
scratch=$2
wine=${EDGEFORM_WINE:-wine}
rm -rf "$scratch"
mkdir -p "$scratch"
export VST_DIR CLAP_DIR VST3_DIR EDGEFORM_PRESETS_DIR VST3_PRESETS_DIR
VST_DIR=$(winepath -w "$scratch/vst")
CLAP_DIR=$(winepath -w "$scratch/clap")
VST3_DIR=$(winepath -w "$scratch/vst3")
EDGEFORM_PRESETS_DIR=$(winepath -w "$scratch/presets")
VST3_PRESETS_DIR=$(winepath -w "$scratch/vst3-presets")
script=$(winepath -w "$package/install.cmd")

fail() { echo "install-test: $*" >&2; exit 1; }

"$wine" cmd /c "$script" </dev/null >"$scratch/first.txt" 2>&1 ||
  { cat "$scratch/first.txt"; fail "first run failed"; }
cmp -s "$package/Edgeform.dll" "$scratch/vst/Edgeform.dll" || fail "Edgeform.dll not installed"
cmp -s "$package/Edgeform.dll" "$scratch/vst/Edgeform Mono.dll" || fail "Edgeform Mono.dll not installed"
if [ -f "$package/Edgeform.clap" ]; then
  cmp -s "$package/Edgeform.clap" "$scratch/clap/Edgeform.clap" || fail "Edgeform.clap not installed"
fi
# The VST3 module goes into its bundle's layout.
if [ -f "$package/Edgeform.vst3" ]; then
  cmp -s "$package/Edgeform.vst3" "$scratch/vst3/Edgeform.vst3/Contents/x86_64-win/Edgeform.vst3" ||
    fail "Edgeform.vst3 not installed as a bundle"
fi
count=0
while IFS= read -r -d '' preset; do
  relative=${preset#"$package/Presets/"}
  cmp -s "$preset" "$scratch/presets/$relative" || fail "preset $relative not installed"
  count=$((count + 1))
done < <(find "$package/Presets" -name '*.kpt' -print0)
[ "$count" -gt 0 ] || fail "the package holds no presets"
tr -d '\r' <"$scratch/first.txt" | grep -q "installed: $count factory presets" || { cat "$scratch/first.txt"; fail "no count"; }
vst3_count=0
# A package with the VST3 module carries its preset files.
if [ -f "$package/Edgeform.vst3" ]; then
  while IFS= read -r -d '' preset; do
    relative=${preset#"$package/VST3 Presets/"}
    cmp -s "$preset" "$scratch/vst3-presets/$relative" || fail "VST3 preset $relative not installed"
    vst3_count=$((vst3_count + 1))
  done < <(find "$package/VST3 Presets" -name '*.vstpreset' -print0)
  [ "$vst3_count" -gt 0 ] || fail "the package's VST3 Presets folder is empty"
  tr -d '\r' <"$scratch/first.txt" | grep -q "installed: $vst3_count VST3 presets" ||
    { cat "$scratch/first.txt"; fail "no VST3 count"; }
  vst3_edited=$(find "$scratch/vst3-presets" -name '*.vstpreset' | sort | head -n 1)
  printf 'edited by the user' >"$vst3_edited"
fi

# A user's edit survives a second run; a deleted preset comes back.
edited=$(find "$scratch/presets" -name '*.kpt' | sort | head -n 1)
deleted=$(find "$scratch/presets" -name '*.kpt' | sort | tail -n 1)
printf 'edited by the user' >"$edited"
rm "$deleted"
"$wine" cmd /c "$script" </dev/null >"$scratch/second.txt" 2>&1 ||
  { cat "$scratch/second.txt"; fail "second run failed"; }
[ "$(cat "$edited")" = "edited by the user" ] || fail "an edited preset was overwritten"
[ "$vst3_count" -eq 0 ] || [ "$(cat "$vst3_edited")" = "edited by the user" ] || fail "an edited VST3 preset was overwritten"
[ -f "$deleted" ] || fail "a deleted preset was not installed again"
tr -d '\r' <"$scratch/second.txt" | grep -q "installed: 1 factory presets .*($((count - 1)) already there, kept)" ||
  { cat "$scratch/second.txt"; fail "wrong counts on the second run"; }
echo "install-test: $count presets and $vst3_count VST3 presets installed, edits kept"
