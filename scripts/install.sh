#!/usr/bin/env bash
# Builds the plug-in and the batch tool, and installs the plug-in it into the user's VST folder as Edgeform.so and
# Edgeform Mono.so (the same module; the name selects one-channel operation).
# The folder is ~/.vst unless VST_DIR names another.
# Beside them it installs Edgeform.clap (stereo and mono in one file) into the user's CLAP
# folder: the first folder of CLAP_PATH (colon-separated) when that is set and absolute, else
# ~/.clap; the bundle Edgeform.lv2 likewise into the first folder of LV2_PATH, else ~/.lv2;
# and the bundle Edgeform.vst3 into the first folder of VST3_PATH, else ~/.vst3.
# Then copies the factory presets into the default presets folder,
# $XDG_DATA_HOME/Tamrel/Corvel Plugins/Presets/Native/Corvel Edgeform ($HOME/.local/share when
# XDG_DATA_HOME is unset or not absolute), keeping their folders; a file already there is
# left as it is, so a user's edit of a factory preset survives a reinstall.
# The same presets as VST3 preset files go, by the same rule, into the VST3 preset folder,
# ~/.vst3/presets/<vendor>/<plug-in name>/<Folder>/, for the stereo and the mono plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
target=${VST_DIR:-$HOME/.vst}
# Hosts read CLAP_PATH and LV2_PATH from wherever they run: a first folder that is not
# absolute names none.
first_folder() {
  local folder=${1%%:*}
  case "$folder" in
    /*) echo "$folder" ;;
    *) echo "$2" ;;
  esac
}
clap_target=$(first_folder "${CLAP_PATH:-}" "$HOME/.clap")
lv2_target=$(first_folder "${LV2_PATH:-}" "$HOME/.lv2")
vst3_target=$(first_folder "${VST3_PATH:-}" "$HOME/.vst3")

# The build is native: on a 64-bit ARM machine it makes the aarch64 modules, whose VST3
# bundle keeps its module in Contents/aarch64-linux.
case "$(uname -m)" in
  x86_64) vst3_arch=x86_64-linux ;;
  aarch64 | arm64) vst3_arch=aarch64-linux ;;
  *)
    echo "install.sh: Edgeform builds for x86-64 and 64-bit ARM Linux, not for $(uname -m)" >&2
    exit 1
    ;;
esac

cmake -S "$root" -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --parallel "$(nproc 2>/dev/null || echo 2)" --target Edgeform EdgeformClap \
  EdgeformLv2 EdgeformLv2Ui edgeform_lv2_bundle EdgeformVst3 edgeform edgeform_factory_presets

mkdir -p "$target"
install -m 0755 build/release/plugin/Edgeform.so "$target/Edgeform.so"
install -m 0755 build/release/plugin/Edgeform.so "$target/Edgeform Mono.so"
echo "installed: $target/Edgeform.so"
echo "installed: $target/Edgeform Mono.so"
mkdir -p "$clap_target"
install -m 0755 build/release/plugin/Edgeform.clap "$clap_target/Edgeform.clap"
echo "installed: $clap_target/Edgeform.clap"
# The LV2 bundle is replaced as a whole: a file left from an older bundle would be read too.
mkdir -p "$lv2_target"
rm -rf "$lv2_target/Edgeform.lv2"
cp -r build/release/plugin/Edgeform.lv2 "$lv2_target/"
echo "installed: $lv2_target/Edgeform.lv2"
# So is the VST3 bundle.
if [ ! -f "build/release/plugin/Edgeform.vst3/Contents/$vst3_arch/Edgeform.so" ]; then
  echo "install.sh: the VST3 bundle holds no module for this machine (Contents/$vst3_arch)" >&2
  exit 1
fi
mkdir -p "$vst3_target"
rm -rf "$vst3_target/Edgeform.vst3"
cp -r build/release/plugin/Edgeform.vst3 "$vst3_target/"
echo "installed: $vst3_target/Edgeform.vst3 (Contents/$vst3_arch)"

data_home=${XDG_DATA_HOME:-}
case "$data_home" in
  /*) ;;
  *) data_home=$HOME/.local/share ;;
esac
presets="$data_home/Tamrel/Corvel Plugins/Presets/Native/Corvel Edgeform"
factory=build/release/presets/factory
if [ ! -d "$factory" ]; then
  echo "install.sh: the build wrote no factory presets ($factory)" >&2
  exit 1
fi
installed=0
kept=0
# The presets sit one folder down (<Folder>/<Name>.kpt), beside the build's own files.
while IFS= read -r -d '' file; do
  relative=${file#"$factory"/}
  destination="$presets/$relative"
  if [ -e "$destination" ] || [ -L "$destination" ]; then
    kept=$((kept + 1))
    continue
  fi
  mkdir -p "$(dirname "$destination")"
  install -m 0644 "$file" "$destination"
  installed=$((installed + 1))
done < <(find "$factory" -mindepth 2 -maxdepth 2 -type f -name '*.kpt' -print0 | sort -z)
echo "installed: $installed factory presets into $presets ($kept already there, kept)"

# The VST3 preset files: the build writes them in the folders' own layout below presets/vst3.
vst3_presets=$HOME/.vst3/presets
vst3_factory=build/release/presets/vst3
if [ ! -d "$vst3_factory" ]; then
  echo "install.sh: the build wrote no VST3 presets ($vst3_factory)" >&2
  exit 1
fi
installed=0
kept=0
while IFS= read -r -d '' file; do
  destination="$vst3_presets/${file#"$vst3_factory"/}"
  if [ -e "$destination" ] || [ -L "$destination" ]; then
    kept=$((kept + 1))
    continue
  fi
  mkdir -p "$(dirname "$destination")"
  install -m 0644 "$file" "$destination"
  installed=$((installed + 1))
done < <(find "$vst3_factory" -mindepth 4 -maxdepth 4 -type f -name '*.vstpreset' -print0 | sort -z)
echo "installed: $installed VST3 presets into $vst3_presets ($kept already there, kept)"
