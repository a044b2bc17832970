#!/usr/bin/env bash
# The 64-bit package's install script with no folder given, from both command interpreters
# of 64-bit Windows (its own, and the 32-bit one that a 32-bit program starts): each puts
# the VST2 module into VST2, the CLAP module into CLAP and the VST3 bundle into VST3 in the
# 64-bit Common Files folder,
# and the presets below the Program Files folder a 64-bit program is given, where the
# 64-bit module looks by default. Without the 64-bit folders (32-bit Windows) the script
# refuses and installs nothing.
#   install-defaults-test.sh PACKAGE_FOLDER SCRATCH_FOLDER WINE64_LOADER
# (wine settings from the environment)
set -euo pipefail
package=$1
scratch=$2
wine64=$3
rm -rf "$scratch"
mkdir -p "$scratch"
unset VST_DIR CLAP_DIR VST3_DIR EDGEFORM_PRESETS_DIR
# The VST3 preset files' default is the user's Documents folder, which this prefix links to
# the real home folder: they go into the scratch folder here, and scripts/test-packages.sh
# checks the default in a prefix of its own.
export VST3_PRESETS_DIR
VST3_PRESETS_DIR=$(winepath -w "$scratch/vst3-presets")
script=$(winepath -w "$package/install.cmd")

fail() { echo "install-defaults-test: $*" >&2; exit 1; }

# What a 64-bit program is given: the folders the module's shell calls return.
folder() { winepath -u "$("$wine64" cmd /c "echo %$1%" </dev/null | tr -d '\r')"; }
common=$(folder CommonProgramFiles)
programs=$(folder ProgramFiles)
vst="$common/VST2"
clap="$common/CLAP"
vst3="$common/VST3"
presets="$programs/Tamrel/Corvel Plugins/Presets/Native/Corvel Edgeform"
[ -n "$common" ] && [ -n "$programs" ] || fail "the prefix names no Program Files folder"
count=$(find "$package/Presets" -name '*.kpt' | wc -l)
[ "$count" -gt 0 ] || fail "the package holds no presets"

for interpreter in 'C:\windows\system32\cmd.exe' 'C:\windows\syswow64\cmd.exe'; do
  rm -rf "$vst" "$clap" "$vst3" "$presets"
  output=$("$wine64" "$interpreter" /c "$script" </dev/null 2>&1) || { echo "$output"; fail "$interpreter: the run failed"; }
  cmp -s "$package/Edgeform.dll" "$vst/Edgeform.dll" || fail "$interpreter: Edgeform.dll not in $vst"
  cmp -s "$package/Edgeform.dll" "$vst/Edgeform Mono.dll" || fail "$interpreter: Edgeform Mono.dll not in $vst"
  cmp -s "$package/Edgeform.clap" "$clap/Edgeform.clap" || fail "$interpreter: Edgeform.clap not in $clap"
  cmp -s "$package/Edgeform.vst3" "$vst3/Edgeform.vst3/Contents/x86_64-win/Edgeform.vst3" ||
    fail "$interpreter: the Edgeform.vst3 bundle not in $vst3"
  [ "$(find "$presets" -name '*.kpt' | wc -l)" -eq "$count" ] || fail "$interpreter: the presets are not in $presets"
done

# 32-bit Windows, as far as the script can tell: ProgramW6432 is not set.
printf '@echo off\r\nset ProgramW6432=\r\ncall "%%~1"\r\n' >"$scratch/without-64-bit-folders.cmd"
rm -rf "$vst" "$clap" "$vst3" "$presets"
if output=$("$wine64" cmd /c "$(winepath -w "$scratch/without-64-bit-folders.cmd")" "$script" </dev/null 2>&1); then
  echo "$output"
  fail "installed without the 64-bit folders"
fi
echo "$output" | grep -q "64-bit Windows" || { echo "$output"; fail "no reason given"; }
[ ! -e "$vst" ] && [ ! -e "$clap" ] && [ ! -e "$vst3" ] && [ ! -e "$presets" ] || fail "the refused run installed something"
echo "install-defaults-test: both interpreters install into the 64-bit folders; 32-bit Windows is refused"
