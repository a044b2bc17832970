#!/usr/bin/env bash
# Makes the packages twice with scripts/package.sh from the builds scripts/test.sh made
# (build/release, build/arm64, build/win64 and build/win32, or the folders
# EDGEFORM_LINUX_BUILD_DIR, EDGEFORM_ARM64_BUILD_DIR, EDGEFORM_WIN64_BUILD_DIR and
# EDGEFORM_WIN32_BUILD_DIR name) and checks them:
#   - both runs give the same bytes, and SHA256SUMS holds every file's sum;
#   - the .deb of this machine's processor: its files and fields (dpkg-deb), Depends
#     covering every library the binaries need, lintian without errors or warnings; unpacked
#     into a scratch root, lv2ls finds both plug-ins of the bundle, the VST2 (stereo and
#     mono), CLAP and VST3 modules load and process in the test host, and edgeform --version
#     gives the version;
#   - the tarball: install.sh into a scratch HOME, a second run keeps a user's edit, and
#     uninstall.sh removes the modules and the VST3 preset files it wrote, and leaves the
#     user's presets (a VST3 preset file that was there before, or was changed, included);
#   - on x86-64 machines, the arm64 .deb of the cross build: its files and fields, Depends,
#     lintian, every binary an aarch64 one, and the VST2, CLAP and VST3 modules loading in
#     the aarch64 test host under qemu; the aarch64 tarball's files, the x86-64 one's with
#     the VST3 module in Contents/aarch64-linux;
#   - the Windows installers, silently under wine, each in a scratch prefix: the files in
#     their folders, the uninstall entry, the installed VST3 bundle and CLAP file loading in
#     the x64 test host, the VST3 preset files in the user's Documents\VST3 Presets (x64
#     only, with VST3 chosen) and on the last page, the VST2 folder and component
#     switches, the remembered folder, a reinstall into another folder taking the modules
#     out of the old one, the x64 zip's install.cmd putting the VST3 preset files there too,
#     the x64 installer refusing 32-bit Windows, and the uninstaller removing the modules
#     and keeping a user's preset.
#
#   scripts/test-packages.sh [--no-windows]
#
# The Windows builds and the ARM cross build are made on x86-64 machines only; elsewhere
# (a 64-bit ARM machine, whose own build is the arm64 one) there are no Windows parts.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${EDGEFORM_JOBS:-$(nproc 2>/dev/null || echo 2)}
cpu=$(uname -m)
case $cpu in
  x86_64) arch=amd64 windows=true cross_arm64=true ;;
  aarch64) arch=arm64 windows=false cross_arm64=false ;;
  *) echo "test-packages: no packages are made for $cpu" >&2; exit 1 ;;
esac
for argument in "$@"; do
  case $argument in
    --no-windows) windows=false ;;
    *) echo "usage: $0 [--no-windows]" >&2; exit 2 ;;
  esac
done
linux_build=${EDGEFORM_LINUX_BUILD_DIR:-$root/build/release}
arm64_build=${EDGEFORM_ARM64_BUILD_DIR:-$root/build/arm64}
win64_build=${EDGEFORM_WIN64_BUILD_DIR:-$root/build/win64}
win32_build=${EDGEFORM_WIN32_BUILD_DIR:-$root/build/win32}
version=$(sed -n 's/^project(Edgeform VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/edgeform-packages.XXXXXX")
cleanup() {
  for prefix in "$scratch"/wine-*; do
    [ -d "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
not() { ! "$@"; }
check() {
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# The test hosts, in the builds that have them already (a no-op when test.sh built them).
cmake --build "$linux_build" --parallel "$jobs" --target edgeform_installed_module_check >/dev/null
host=$linux_build/tests/packaging/edgeform_installed_module_check
if $windows; then
  cmake --build "$win64_build" --parallel "$jobs" --target edgeform_installed_module_check >/dev/null
  host64=$win64_build/tests/packaging/edgeform_installed_module_check.exe
fi

echo "== packages, twice"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1700000000)}
package_options=(--linux-build "$linux_build")
expected_files="SHA256SUMS edgeform-$version-linux-$cpu.tar.gz edgeform_${version}_$arch.deb"
if $cross_arm64; then
  package_options+=(--arm64-build "$arm64_build")
  expected_files="$expected_files edgeform-$version-linux-aarch64.tar.gz edgeform_${version}_arm64.deb"
else
  package_options+=(--no-arm64)
fi
if $windows; then
  package_options+=(--win64-build "$win64_build" --win32-build "$win32_build")
  expected_files="$expected_files Edgeform-$version-win32-setup.exe Edgeform-$version-win32.zip
Edgeform-$version-win64-setup.exe Edgeform-$version-win64.zip"
else
  package_options+=(--no-windows)
fi
for run in 1 2; do
  bash scripts/package.sh "${package_options[@]}" --out "$scratch/dist$run" >"$scratch/package$run.log" 2>&1 ||
    { cat "$scratch/package$run.log"; exit 1; }
done
dist=$scratch/dist1
deb=$dist/edgeform_${version}_$arch.deb
tarball=$dist/edgeform-$version-linux-$cpu.tar.gz
setup64=$dist/Edgeform-$version-win64-setup.exe
setup32=$dist/Edgeform-$version-win32-setup.exe
packages=$(($(wc -w <<<"$expected_files") - 1))
check "dist holds the $packages packages and SHA256SUMS" \
  test "$(ls "$dist" | sort | tr '\n' ' ')" = "$(echo $expected_files | tr ' ' '\n' | sort | tr '\n' ' ')"
for file in "$dist"/*; do
  check "$(basename "$file") is the same both times" cmp -s "$file" "$scratch/dist2/$(basename "$file")"
done
check "SHA256SUMS holds the sum of every package" \
  bash -c "cd '$dist' && sha256sum --quiet -c SHA256SUMS && [ \$(wc -l <SHA256SUMS) -eq $packages ]"

factory=$(cd "$linux_build/presets/factory" && find . -mindepth 2 -maxdepth 2 -name '*.kpt' | sort |
  sed 's|^\./|./usr/share/Tamrel/Corvel Plugins/Presets/Native/Corvel Edgeform/|')
# Both classes' VST3 preset files, <vendor>/<class>/<Folder>/<Name>.vstpreset.
vst3_factory=$(cd "$linux_build/presets/vst3" && find . -mindepth 4 -maxdepth 4 -name '*.vstpreset' | sort)
if [ "$(echo "$vst3_factory" | cut -d/ -f3 | sort -u | tr '\n' /)" != "Corvel Edgeform Native/Corvel Edgeform Native Mono/" ]; then
  fail "the build's VST3 presets are not those of the two classes"
fi

# The checks of a .deb that need no processor of its own, which unpack it into <root>:
# check_deb <.deb> <Debian architecture> <cpu> <root>.
check_deb() {
  local deb=$1 arch=$2 cpu=$3 unpacked=$4
  local name
  name=$(basename "$deb")
  field() { dpkg-deb -f "$deb" "$1"; }
  check "$name: Package, Version, Architecture, Section" \
    test "$(field Package) $(field Version) $(field Architecture) $(field Section)" = "edgeform $version $arch sound"
  local contents files expected
  contents=$(dpkg-deb -c "$deb")
  files=$(printf '%s\n' "$contents" | awk '$1 !~ /^d/ { $1=$2=$3=$4=$5=""; sub(/^ +/, ""); print }' | sort)
  expected=$(printf '%s\n' ./usr/bin/edgeform ./usr/lib/clap/Edgeform.clap \
    ./usr/lib/lv2/Edgeform.lv2/Edgeform.ttl ./usr/lib/lv2/Edgeform.lv2/EdgeformDsp.so \
    ./usr/lib/lv2/Edgeform.lv2/EdgeformUi.so ./usr/lib/lv2/Edgeform.lv2/manifest.ttl \
    ./usr/lib/lv2/Edgeform.lv2/presets.ttl "./usr/lib/vst/Edgeform Mono.so" ./usr/lib/vst/Edgeform.so \
    "./usr/lib/vst3/Edgeform.vst3/Contents/$cpu-linux/Edgeform.so" ./usr/share/doc/edgeform/changelog.gz \
    ./usr/share/doc/edgeform/copyright ./usr/share/man/man1/edgeform.1.gz "$factory" \
    "$(echo "$vst3_factory" | sed 's|^\./|./usr/share/vst3/presets/|')" | sort)
  if [ "$files" = "$expected" ]; then
    pass "$name holds the modules, bundles, tool, man page, docs, the $(echo "$factory" | wc -l) factory presets and the $(echo "$vst3_factory" | wc -l) VST3 presets"
  else
    fail "$name: the files differ:"
    diff <(echo "$expected") <(echo "$files") >&2 || true
  fi
  check "$name: every file is root's; modules 0644, the tool 0755" bash -c '
    ! printf "%s\n" "$1" | awk "\$2 != \"root/root\"" | grep -q . &&
    printf "%s\n" "$1" | grep -q "^-rw-r--r-- .*/usr/lib/vst/Edgeform.so$" &&
    printf "%s\n" "$1" | grep -q "^-rwxr-xr-x .*/usr/bin/edgeform$"' _ "$contents"
  dpkg-deb -x "$deb" "$unpacked"
  # Each library a binary needs is provided by a package named in Depends: the package of
  # the architecture's multiarch folder that ships it.
  local depends missing="" library owner path multiarch
  depends=$(field Depends)
  multiarch=$cpu-linux-gnu
  while IFS= read -r library; do
    owner=""
    for path in "/usr/lib/$multiarch/$library" "/lib/$multiarch/$library"; do
      [ -e "$path" ] || continue
      # dpkg knows a library by the path its package ships, with or without the /usr merge.
      owner=$({ dpkg -S "$path" || dpkg -S "$(realpath "$path")"; } 2>/dev/null | head -n 1 | cut -d: -f1 || true)
      [ -z "$owner" ] || break
    done
    case ", $depends," in
      *", $owner "* | *", $owner,"*) ;;
      *) missing="$missing $library($owner)" ;;
    esac
  done < <(find "$unpacked/usr" -type f \( -name '*.so' -o -name '*.clap' -o -name edgeform \) -exec objdump -p {} + |
    awk '$1 == "NEEDED" { print $2 }' | sort -u)
  check "$name: Depends names the package of every library the binaries need${missing:+ (missing:$missing)}" \
    test -z "$missing"
  lintian --tag-display-limit 0 "$deb" >"$scratch/lintian-$arch.txt" 2>/dev/null || true
  if grep -qE '^[EW]: ' "$scratch/lintian-$arch.txt"; then
    fail "$name: lintian reports errors or warnings:"
    cat "$scratch/lintian-$arch.txt" >&2
  else
    pass "$name: lintian, no errors, no warnings"
  fi
}

echo "== the .deb"
unpacked=$scratch/root
check_deb "$deb" "$arch" "$cpu" "$unpacked"
uris=$(LV2_PATH=$unpacked/usr/lib/lv2 lv2ls)
check "lv2ls finds both plug-ins of the unpacked bundle" test "$(echo "$uris" | grep -c keltplugins.com/lv2/corvel/edgeform)" -eq 2
for module in "vst2 $unpacked/usr/lib/vst/Edgeform.so" "vst2 $unpacked/usr/lib/vst/Edgeform Mono.so" \
  "clap $unpacked/usr/lib/clap/Edgeform.clap" "vst3 $unpacked/usr/lib/vst3/Edgeform.vst3/Contents/$cpu-linux/Edgeform.so"; do
  check "the test host loads ${module#"$unpacked"}" "$host" "${module%% *}" "${module#* }"
done
check "the mono name gives the one-channel effect" \
  bash -c '"$1" vst2 "$2" | grep -q "(1 channels)"' _ "$host" "$unpacked/usr/lib/vst/Edgeform Mono.so"
check "edgeform --version" test "$("$unpacked/usr/bin/edgeform" --version)" = "edgeform $version"

echo "== the tarball"
home=$scratch/home
mkdir -p "$home" "$scratch/tar"
tar -C "$scratch/tar" -xzf "$tarball"
unpacked_tar=$scratch/tar/edgeform-$version-linux-$cpu
user_env=(env -i PATH=/usr/bin:/bin HOME="$home")
presets="$home/.local/share/Tamrel/Corvel Plugins/Presets/Native/Corvel Edgeform"
vst3_presets="$home/.vst3/presets/Kelt Corvel"
vst3_list() { (cd "$1" && find . -type f | sort); }
# A VST3 preset of the user's own where a factory one goes: kept, and never removed.
users_before="$vst3_presets/Corvel Edgeform Native Mono/Drums/Punchy Kick.vstpreset"
mkdir -p "$(dirname "$users_before")"
printf 'the user, before' >"$users_before"
"${user_env[@]}" sh "$unpacked_tar/install.sh" >"$scratch/install1.txt" || { cat "$scratch/install1.txt"; fail "install.sh"; }
installed=("$home/.vst/Edgeform.so" "$home/.vst/Edgeform Mono.so" "$home/.clap/Edgeform.clap"
  "$home/.lv2/Edgeform.lv2/manifest.ttl" "$home/.vst3/Edgeform.vst3/Contents/$cpu-linux/Edgeform.so"
  "$home/.local/bin/edgeform" "$home/.local/share/man/man1/edgeform.1")
all_there() { for f in "$@"; do [ -f "$f" ] || { echo "missing: $f" >&2; return 1; }; done; }
none_there() { for f in "$@"; do [ ! -e "$f" ] || { echo "still there: $f" >&2; return 1; }; done; }
check "install.sh puts the modules, bundles, tool and man page into the user's folders" all_there "${installed[@]}"
check "install.sh installs the 12 factory presets" test "$(find "$presets" -name '*.kpt' | wc -l)" -eq 12
check "the installed CLAP module loads" "$host" clap "$home/.clap/Edgeform.clap" >/dev/null
check "install.sh installs the VST3 presets of both classes into ~/.vst3/presets" \
  test "$(vst3_list "$vst3_presets")" = "$(vst3_list "$unpacked_tar/VST3 Presets/Kelt Corvel")"
check "... keeping a file already there" test "$(cat "$users_before")" = "the user, before"
edited="$presets/Drums/Punchy Kick.kpt"
printf 'edited by the user' >"$edited"
printf 'the user' >"$presets/Mine.kpt"
vst3_edited="$vst3_presets/Corvel Edgeform Native/Drums/Punchy Kick.vstpreset"
printf 'edited by the user' >"$vst3_edited"
printf 'the user' >"$vst3_presets/Corvel Edgeform Native/Drums/Mine.vstpreset"
"${user_env[@]}" sh "$unpacked_tar/install.sh" >"$scratch/install2.txt"
check "a second install.sh keeps a user's edit of a factory preset" test "$(cat "$edited")" = "edited by the user"
check "... and of a VST3 preset" test "$(cat "$vst3_edited")" = "edited by the user"
"${user_env[@]}" sh "$unpacked_tar/uninstall.sh" >"$scratch/uninstall.txt"
check "uninstall.sh removes the modules, bundles, tool and man page" none_there "${installed[@]}" \
  "$home/.lv2/Edgeform.lv2" "$home/.vst3/Edgeform.vst3"
check "uninstall.sh leaves the user's presets" \
  test "$(cat "$presets/Mine.kpt")/$(cat "$edited")/$(find "$presets" -name '*.kpt' | wc -l)" = "the user/edited by the user/13"
# The second install listed the unchanged files the first one wrote: all of them go, with
# their emptied folders; what the user put there or changed stays.
check "uninstall.sh removes the VST3 presets it wrote and keeps the user's" test "$(vst3_list "$vst3_presets")" = \
  "$(printf '%s\n' "./Corvel Edgeform Native Mono/Drums/Punchy Kick.vstpreset" "./Corvel Edgeform Native/Drums/Mine.vstpreset" \
    "./Corvel Edgeform Native/Drums/Punchy Kick.vstpreset" | sort)"
check "... and their emptied folders" none_there "$vst3_presets/Corvel Edgeform Native/Bass"

if $cross_arm64; then
  echo "== the arm64 .deb and the aarch64 tarball (the cross build)"
  deb_arm64=$dist/edgeform_${version}_arm64.deb
  unpacked_arm64=$scratch/root-arm64
  check_deb "$deb_arm64" arm64 aarch64 "$unpacked_arm64"
  binaries=("$unpacked_arm64/usr/lib/vst/Edgeform.so" "$unpacked_arm64/usr/lib/vst/Edgeform Mono.so"
    "$unpacked_arm64/usr/lib/clap/Edgeform.clap" "$unpacked_arm64/usr/lib/lv2/Edgeform.lv2/EdgeformDsp.so"
    "$unpacked_arm64/usr/lib/lv2/Edgeform.lv2/EdgeformUi.so"
    "$unpacked_arm64/usr/lib/vst3/Edgeform.vst3/Contents/aarch64-linux/Edgeform.so" "$unpacked_arm64/usr/bin/edgeform")
  aarch64_elf() {
    for f in "$@"; do
      readelf -h "$f" | grep -q '^ *Machine: *AArch64$' || { echo "not an aarch64 binary: $f" >&2; return 1; }
    done
  }
  check "the arm64 .deb's modules and tool are aarch64 binaries" aarch64_elf "${binaries[@]}"
  # The aarch64 test host, which test-arm64.sh builds (a no-op then), under qemu.
  cmake --build "$arm64_build" --parallel "$jobs" --target edgeform_installed_module_check >/dev/null
  host_arm64=(qemu-aarch64 -L / "$arm64_build/tests/packaging/edgeform_installed_module_check")
  for module in "vst2 $unpacked_arm64/usr/lib/vst/Edgeform.so" "clap $unpacked_arm64/usr/lib/clap/Edgeform.clap" \
    "vst3 $unpacked_arm64/usr/lib/vst3/Edgeform.vst3/Contents/aarch64-linux/Edgeform.so"; do
    check "the aarch64 test host loads ${module#"$unpacked_arm64"} under qemu" \
      "${host_arm64[@]}" "${module%% *}" "${module#* }"
  done
  # The same files as the x86-64 tarball's, which install.sh was run from above.
  tar_list() { tar -tzf "$1" | sed "s|^edgeform-$version-linux-$2/||; s|/$2-linux/|/CPU-linux/|" | sort; }
  check "the aarch64 tarball holds the x86-64 one's files, with the VST3 module in Contents/aarch64-linux" bash -c '
    [ "$(tar -tzf "$1" | grep -c "^edgeform-$3-linux-aarch64/Edgeform.vst3/Contents/aarch64-linux/Edgeform.so$")" -eq 1 ] &&
    [ "$2" = "$4" ]' _ "$dist/edgeform-$version-linux-aarch64.tar.gz" \
    "$(tar_list "$dist/edgeform-$version-linux-aarch64.tar.gz" aarch64)" "$version" "$(tar_list "$tarball" x86_64)"
fi

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "test-packages: $failures checks failed" >&2
    exit 1
  fi
  echo "test-packages: every check passed"
  exit 0
}
$windows || finish

# Runs a Windows program in a scratch prefix and waits for everything it started:
# in_prefix <win64|win32> program arguments...
in_prefix() {
  local arch=$1; shift
  local loader=wine
  [ "$arch" = win64 ] && loader=$wine64
  # A home of its own: wine links the user's Documents folder to it.
  mkdir -p "$scratch/home-$arch"
  HOME=$scratch/home-$arch WINEPREFIX=$scratch/wine-$arch WINEARCH=$arch WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=" env -u DISPLAY -u WAYLAND_DISPLAY "$loader" "$@" </dev/null
  local status=$?
  WINEPREFIX=$scratch/wine-$arch wineserver -w
  return $status
}
registry_has() { in_prefix "$1" reg query "$2" /v "$3" >/dev/null 2>&1; }

echo "== the x64 installer"
in_prefix win64 wineboot -u >/dev/null 2>&1
drive=$scratch/wine-win64/drive_c
common="$drive/Program Files/Common Files"
presets64="$drive/Program Files/Tamrel/Corvel Plugins/Presets/Native/Corvel Edgeform"
app64="$drive/Program Files/Kelt Plugins/Edgeform"
key64='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Edgeform'
check "Setup /S succeeds" in_prefix win64 "$setup64" /S
package=$win64_build/package
documents64=$(in_prefix win64 cmd /c 'echo %USERPROFILE%\Documents' | tr -d '\r')
documents64=$(WINEPREFIX=$scratch/wine-win64 winepath -u "$documents64" 2>/dev/null)
vst3_presets64="$documents64/VST3 Presets"
check "the VST3 presets of both classes in the user's Documents\\VST3 Presets" \
  diff -r "$package/VST3 Presets" "$vst3_presets64"
check "the last page lists them" bash -c 'iconv -f UTF-16 -t UTF-8 "$1/installed.txt" | tr -d "\r" |
  grep -qF "\\Documents\\VST3 Presets\\Kelt Corvel\\Corvel Edgeform Native Mono"' _ "$app64"
check "VST2 as Edgeform.dll and Edgeform Mono.dll in Common Files\\VST2" bash -c '
  cmp -s "$1/Edgeform.dll" "$2/VST2/Edgeform.dll" && cmp -s "$1/Edgeform.dll" "$2/VST2/Edgeform Mono.dll"' _ "$package" "$common"
check "Edgeform.clap in Common Files\\CLAP" cmp -s "$package/Edgeform.clap" "$common/CLAP/Edgeform.clap"
check "the VST3 bundle in Common Files\\VST3" \
  cmp -s "$package/Edgeform.vst3" "$common/VST3/Edgeform.vst3/Contents/x86_64-win/Edgeform.vst3"
check "the 12 factory presets in the x64 modules' presets folder" test "$(find "$presets64" -name '*.kpt' | wc -l)" -eq 12
check "nothing in the 32-bit folders" test ! -e "$drive/Program Files (x86)/Common Files/VST3/Edgeform.vst3"
check "the uninstall entry" registry_has win64 "$key64" UninstallString
check "the installed VST3 bundle loads in the x64 test host" \
  in_prefix win64 "$host64" vst3 'C:\Program Files\Common Files\VST3\Edgeform.vst3\Contents\x86_64-win\Edgeform.vst3'
check "the installed CLAP file loads in the x64 test host" \
  in_prefix win64 "$host64" clap 'C:\Program Files\Common Files\CLAP\Edgeform.clap'
printf 'edited by the user' >"$presets64/Drums/Punchy Kick.kpt"
printf 'the user' >"$presets64/Mine.kpt"
vst3_edited64="$vst3_presets64/Kelt Corvel/Corvel Edgeform Native/Drums/Punchy Kick.vstpreset"
printf 'edited by the user' >"$vst3_edited64"
check "Setup /S again" in_prefix win64 "$setup64" /S
check "a second install keeps a user's edit of a factory preset" \
  test "$(cat "$presets64/Drums/Punchy Kick.kpt")/$(cat "$vst3_edited64")" = "edited by the user/edited by the user"
check "the uninstaller /S succeeds" in_prefix win64 "$app64/Uninstall.exe" /S
check "the uninstaller removes the modules, the bundle and its own folder" none_there "$common/VST2/Edgeform.dll" \
  "$common/VST2/Edgeform Mono.dll" "$common/CLAP/Edgeform.clap" "$common/VST3/Edgeform.vst3" "$app64"
check "the uninstaller removes the uninstall entry" not registry_has win64 "$key64" UninstallString
check "the uninstaller keeps the user's presets" test "$(cat "$presets64/Mine.kpt")" = "the user"
check "... and the VST3 presets" test "$(find "$vst3_presets64" -name '*.vstpreset' | wc -l)" -eq \
  "$(find "$package/VST3 Presets" -name '*.vstpreset' | wc -l)"
rm -rf "$vst3_presets64"
# The switches, and the folder remembered for the next install.
check "Setup /S /VST2DIR=\"C:\\Studio VST\" /COMPONENTS=vst2,presets" \
  in_prefix win64 "$setup64" /S '/VST2DIR=C:\Studio VST' /COMPONENTS=vst2,presets
check "only VST2 and the presets (no VST3 presets without VST3), VST2 into the folder named" bash -c '
  [ -f "$1/Studio VST/Edgeform.dll" ] && [ ! -e "$2/CLAP/Edgeform.clap" ] && [ ! -e "$2/VST3/Edgeform.vst3" ] &&
  [ ! -e "$2/VST2/Edgeform.dll" ] && [ ! -e "$3" ]' _ "$drive" "$common" "$vst3_presets64"
check "an install into another VST2 folder (/D=)" in_prefix win64 "$setup64" /S '/D=C:\OtherVST'
check "... takes the modules out of the folder chosen before" bash -c '
  [ -f "$1/OtherVST/Edgeform.dll" ] && [ ! -e "$1/Studio VST/Edgeform.dll" ]' _ "$drive"
in_prefix win64 "$app64/Uninstall.exe" /S
check "the next install offers the last VST2 folder" in_prefix win64 "$setup64" /S /COMPONENTS=vst2
check "... and installs there" test -f "$drive/OtherVST/Edgeform.dll"
in_prefix win64 "$app64/Uninstall.exe" /S

echo "== the x64 zip's install.cmd"
rm -rf "$vst3_presets64" "$scratch/zip64"
mkdir -p "$scratch/zip64"
unzip -q "$dist/Edgeform-$version-win64.zip" -d "$scratch/zip64"
zip64=$scratch/zip64/Edgeform-$version-win64
check "the zip carries the VST3 presets" diff -r "$package/VST3 Presets" "$zip64/VST3 Presets"
# The modules into folders of their own; the VST3 presets into their default folder.
zip_install() (
  export VST_DIR='C:\zip\vst' CLAP_DIR='C:\zip\clap' VST3_DIR='C:\zip\vst3' EDGEFORM_PRESETS_DIR='C:\zip\presets'
  in_prefix win64 cmd /c "$1" >"$scratch/zip-install.txt" 2>&1 || { cat "$scratch/zip-install.txt" >&2; return 1; }
)
check "install.cmd succeeds" zip_install "$(WINEPREFIX=$scratch/wine-win64 winepath -w "$zip64/install.cmd")"
check "... and puts the VST3 presets into the user's Documents\\VST3 Presets" diff -r "$package/VST3 Presets" "$vst3_presets64"

echo "== the 32-bit installer"
in_prefix win32 wineboot -u >/dev/null 2>&1
drive32=$scratch/wine-win32/drive_c
check "the x64 installer refuses 32-bit Windows" not in_prefix win32 "$setup64" /S
check "... and installs nothing" none_there "$drive32/Program Files/Common Files/VST2/Edgeform.dll" \
  "$drive32/Program Files/Common Files/CLAP/Edgeform.clap"
presets32="$drive32/Program Files/Tamrel/Corvel Plugins/Presets/Native/Corvel Edgeform"
key32='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Edgeform (32-bit)'
check "Setup /S succeeds" in_prefix win32 "$setup32" /S
check "VST2 as Edgeform.dll and Edgeform Mono.dll in Program Files\\VSTPlugins" bash -c '
  cmp -s "$1/Edgeform.dll" "$2/Edgeform.dll" && cmp -s "$1/Edgeform.dll" "$2/Edgeform Mono.dll"' _ \
  "$win32_build/package" "$drive32/Program Files/VSTPlugins"
check "the 12 factory presets" test "$(find "$presets32" -name '*.kpt' | wc -l)" -eq 12
check "the uninstall entry" registry_has win32 "$key32" UninstallString
printf 'the user' >"$presets32/Mine.kpt"
check "the uninstaller /S succeeds" in_prefix win32 "$drive32/Program Files/Kelt Plugins/Edgeform/Uninstall.exe" /S
check "the uninstaller removes the modules and keeps the user's preset" bash -c '
  [ ! -e "$1/Edgeform.dll" ] && [ ! -e "$1/Edgeform Mono.dll" ] && [ "$(cat "$2/Mine.kpt")" = "the user" ]' _ \
  "$drive32/Program Files/VSTPlugins" "$presets32"
check "no VST3 presets from the 32-bit installer (it has no VST3 module)" \
  test -z "$(find "$scratch/home-win32" "$drive32" -name '*.vstpreset' 2>/dev/null)"

finish
