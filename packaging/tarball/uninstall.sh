#!/bin/sh
# Removes what install.sh installed, as listed in $XDG_DATA_HOME/edgeform/installed-files
# (~/.local/share when XDG_DATA_HOME is unset): the modules, the bundles, the batch tool
# and its man page, and the VST3 preset files install.sh wrote that are still as it wrote
# them (their folders too, once empty). The presets folder, any VST3 preset the user put
# there or changed, and the settings are the user's and stay.
set -eu
data_home=${XDG_DATA_HOME:-}
case "$data_home" in
  /*) ;;
  *) data_home=$HOME/.local/share ;;
esac
manifest=$data_home/edgeform/installed-files
if [ ! -f "$manifest" ]; then
  echo "uninstall.sh: nothing to remove ($manifest is missing)" >&2
  exit 1
fi
presets_removed=0
presets_changed=0
while IFS= read -r path; do
  case "$path" in
    "P "*)
      # P <cksum> <size> <path>
      rest=${path#P }
      sum=${rest%% *}
      rest=${rest#* }
      size=${rest%% *}
      file=${rest#* }
      case "$file" in /*) ;; *) continue ;; esac
      if [ -f "$file" ] && [ ! -L "$file" ] && [ "$(cksum <"$file")" = "$sum $size" ]; then
        rm -f "$file"
        presets_removed=$((presets_removed + 1))
        # The preset's folder, its plug-in's and its vendor's, when nothing else is left.
        folder=$(dirname "$file")
        levels=3
        while [ "$levels" -gt 0 ] && rmdir "$folder" 2>/dev/null; do
          folder=$(dirname "$folder")
          levels=$((levels - 1))
        done
      elif [ -e "$file" ]; then
        presets_changed=$((presets_changed + 1))
      fi
      continue
      ;;
    /*/Edgeform.lv2 | /*/Edgeform.vst3) rm -rf "$path" ;;
    /*) rm -f "$path" ;;
    *) continue ;;
  esac
  echo "removed: $path"
done <"$manifest"
[ "$presets_removed" -eq 0 ] || echo "removed: $presets_removed VST3 presets"
[ "$presets_changed" -eq 0 ] || echo "kept: $presets_changed VST3 presets changed since they were installed"
rm -f "$manifest"
rmdir "$data_home/edgeform" 2>/dev/null || true
echo "kept: the presets folder and the settings"
