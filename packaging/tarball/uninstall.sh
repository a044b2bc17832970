#!/bin/sh
# Removes what install.sh installed, as listed in $XDG_DATA_HOME/edgeform/installed-files
# (~/.local/share when XDG_DATA_HOME is unset): the modules, the bundles, the batch tool
# and its man page. The presets folder and the settings are the user's and stay.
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
while IFS= read -r path; do
  case "$path" in
    /*/Edgeform.lv2 | /*/Edgeform.vst3) rm -rf "$path" ;;
    /*) rm -f "$path" ;;
    *) continue ;;
  esac
  echo "removed: $path"
done <"$manifest"
rm -f "$manifest"
rmdir "$data_home/edgeform" 2>/dev/null || true
echo "kept: the presets folder and the settings"
