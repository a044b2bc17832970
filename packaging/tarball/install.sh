#!/bin/sh
# Installs Edgeform for the current user from the folder this script is in (no root, no
# build):
#   Edgeform.so as Edgeform.so and Edgeform Mono.so (the same module; the name selects
#     one-channel operation) into VST_DIR, else ~/.vst;
#   Edgeform.clap into the first folder of CLAP_PATH, else ~/.clap;
#   the bundles Edgeform.lv2 and Edgeform.vst3 into the first folder of LV2_PATH and
#     VST3_PATH, else ~/.lv2 and ~/.vst3, each replacing a bundle already there;
#   the batch tool edgeform into BIN_DIR, else ~/.local/bin, and its man page below
#     $XDG_DATA_HOME/man (~/.local/share/man);
#   the factory presets into $XDG_DATA_HOME/Tamrel/Corvel Plugins/Presets/Native/Corvel Edgeform,
#     keeping a file already there, so a user's edit of a factory preset survives;
#   the same presets as VST3 preset files into the VST3 preset folder the hosts browse,
#     ~/.vst3/presets/<vendor>/<plug-in name>/<Folder>/ (stereo and mono plug-in), keeping a
#     file already there likewise.
# What it installed is listed in $XDG_DATA_HOME/edgeform/installed-files, which uninstall.sh
# reads: the modules, and of the VST3 preset files those it wrote, each with its checksum
# (a later install keeps listing the ones still as it wrote them). The .kpt presets are
# never listed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

# A first folder that is not absolute names none.
first_folder() {
  folder=${1%%:*}
  case "$folder" in
    /*) echo "$folder" ;;
    *) echo "$2" ;;
  esac
}
data_home=${XDG_DATA_HOME:-}
case "$data_home" in
  /*) ;;
  *) data_home=$HOME/.local/share ;;
esac
vst_target=${VST_DIR:-$HOME/.vst}
clap_target=$(first_folder "${CLAP_PATH:-}" "$HOME/.clap")
lv2_target=$(first_folder "${LV2_PATH:-}" "$HOME/.lv2")
vst3_target=$(first_folder "${VST3_PATH:-}" "$HOME/.vst3")
bin_target=${BIN_DIR:-$HOME/.local/bin}
man_target=$data_home/man/man1
presets="$data_home/Tamrel/Corvel Plugins/Presets/Native/Corvel Edgeform"
manifest_dir=$data_home/edgeform
manifest=$manifest_dir/installed-files

mkdir -p "$manifest_dir"
: >"$manifest.new"
record() {
  echo "installed: $1"
  printf '%s\n' "$1" >>"$manifest.new"
}

mkdir -p "$vst_target"
install -m 0755 "$here/Edgeform.so" "$vst_target/Edgeform.so"
record "$vst_target/Edgeform.so"
install -m 0755 "$here/Edgeform.so" "$vst_target/Edgeform Mono.so"
record "$vst_target/Edgeform Mono.so"
mkdir -p "$clap_target"
install -m 0755 "$here/Edgeform.clap" "$clap_target/Edgeform.clap"
record "$clap_target/Edgeform.clap"
# A bundle is replaced as a whole: a file left from an older bundle would be read too.
for bundle in "$lv2_target/Edgeform.lv2" "$vst3_target/Edgeform.vst3"; do
  mkdir -p "$(dirname "$bundle")"
  rm -rf "$bundle"
  cp -R "$here/$(basename "$bundle")" "$bundle"
  record "$bundle"
done
mkdir -p "$bin_target" "$man_target"
install -m 0755 "$here/edgeform" "$bin_target/edgeform"
record "$bin_target/edgeform"
install -m 0644 "$here/edgeform.1" "$man_target/edgeform.1"
record "$man_target/edgeform.1"

# A VST3 preset file this script wrote, unchanged since: "P <cksum> <size> <path>". One
# already there is listed again when the last install listed it so; a file the user put
# there, or changed, is never listed.
vst3_presets=$HOME/.vst3/presets
vst3_installed=0
vst3_kept=0
for file in "$here/VST3 Presets"/*/*/*/*.vstpreset; do
  [ -f "$file" ] || continue
  destination="$vst3_presets/${file#"$here/VST3 Presets/"}"
  if [ -e "$destination" ] || [ -L "$destination" ]; then
    vst3_kept=$((vst3_kept + 1))
    if [ -f "$manifest" ] && [ -f "$destination" ] && [ ! -L "$destination" ]; then
      entry="P $(cksum <"$destination") $destination"
      if grep -qxF "$entry" "$manifest"; then
        printf '%s\n' "$entry" >>"$manifest.new"
      fi
    fi
    continue
  fi
  mkdir -p "$(dirname "$destination")"
  install -m 0644 "$file" "$destination"
  printf 'P %s %s\n' "$(cksum <"$destination")" "$destination" >>"$manifest.new"
  vst3_installed=$((vst3_installed + 1))
done
mv "$manifest.new" "$manifest"

installed=0
kept=0
for folder in "$here/Presets"/*/; do
  name=$(basename "$folder")
  for file in "$folder"*.kpt; do
    [ -f "$file" ] || continue
    destination="$presets/$name/$(basename "$file")"
    if [ -e "$destination" ] || [ -L "$destination" ]; then
      kept=$((kept + 1))
      continue
    fi
    mkdir -p "$presets/$name"
    install -m 0644 "$file" "$destination"
    installed=$((installed + 1))
  done
done
echo "installed: $installed factory presets into $presets ($kept already there, kept)"
echo "installed: $vst3_installed VST3 presets into $vst3_presets ($vst3_kept already there, kept)"
case ":${PATH:-}:" in
  *":$bin_target:"*) ;;
  *) echo "note: $bin_target is not in PATH; add it to run edgeform by name" ;;
esac
