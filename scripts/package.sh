#!/usr/bin/env bash
# Builds everything in release mode and writes the packages into dist/:
#   edgeform_<version>_<arch>.deb           Debian and Ubuntu (the architecture is the built
#                                           module's: amd64 from an x86-64 build, arm64 from
#                                           an aarch64 one)
#   edgeform-<version>-linux-<cpu>.tar.gz   any Linux distribution, with install.sh and
#                                           uninstall.sh (x86_64 or aarch64, as the .deb)
# The .deb and the tarball carry the factory presets twice: as .kpt files for the editor's
# Load menu and as VST3 preset files for the hosts' own browsers (/usr/share/vst3/presets
# in the .deb); the x64 installer and zip carry the VST3 preset files too.
#   Edgeform-<version>-win64-setup.exe      x64 Windows installer (VST2, CLAP, VST3, presets)
#   Edgeform-<version>-win32-setup.exe      32-bit hosts' installer (VST2, presets)
#   Edgeform-<version>-win64.zip, -win32.zip  the same files with install.cmd
#   SHA256SUMS                              the sums of all of the above
#
#   scripts/package.sh [--linux-build DIR]... [--arm64-build DIR] [--win64-build DIR]
#                      [--win32-build DIR] [--out DIR] [--no-arm64] [--no-windows]
#
# The version is the project's (project(... VERSION) in CMakeLists.txt). The folders default
# to build/release, build/arm64, build/win64 and build/win32, the folders scripts/test.sh
# builds: an up to date build is reused as it is, and one that is missing is configured
# (build/arm64 and the Windows builds with their toolchain files) and built. --linux-build
# names a build for this machine's processor, and may be given once per such build (one
# package pair each). --arm64-build is the 64-bit ARM cross build, made by default on x86-64
# machines only: on an ARM machine the build for this machine's processor is the arm64 one.
# Each architecture's packages come from one build. SOURCE_DATE_EPOCH (default: the time of
# the last commit) is every file's time in the packages and the build stamp of anything
# built now, so the same commit and binaries give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${EDGEFORM_JOBS:-$(nproc 2>/dev/null || echo 2)}

linux_builds=()
arm64_build=
[ "$(uname -m)" = x86_64 ] && arm64_build=$root/build/arm64
win64_build=$root/build/win64
win32_build=$root/build/win32
out=$root/dist
windows=true
while [ $# -gt 0 ]; do
  case $1 in
    --linux-build) linux_builds+=("$(realpath -m "$2")"); shift 2 ;;
    --arm64-build) arm64_build=$(realpath -m "$2"); shift 2 ;;
    --no-arm64) arm64_build=; shift ;;
    --win64-build) win64_build=$(realpath -m "$2"); shift 2 ;;
    --win32-build) win32_build=$(realpath -m "$2"); shift 2 ;;
    --out) out=$(realpath -m "$2"); shift 2 ;;
    --no-windows) windows=false; shift ;;
    *)
      echo "usage: $0 [--linux-build DIR]... [--arm64-build DIR] [--win64-build DIR] [--win32-build DIR]" \
        "[--out DIR] [--no-arm64] [--no-windows]" >&2
      exit 2
      ;;
  esac
done
[ ${#linux_builds[@]} -gt 0 ] || linux_builds=("$root/build/release")

version=$(sed -n 's/^project(Edgeform VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no project version in CMakeLists.txt" >&2; exit 1; }
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || true)
  [ -n "$SOURCE_DATE_EPOCH" ] || { echo "package.sh: set SOURCE_DATE_EPOCH (no git history here)" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C
umask 022

maintainer="Kelt Plugins <packages@keltplugins.com>"
presets_below="Tamrel/Corvel Plugins/Presets/Native/Corvel Edgeform"
work=$(mktemp -d "${TMPDIR:-/tmp}/edgeform-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# Configures a build folder that has none yet, else keeps its generator and options:
# configure <dir> <cmake options>...
configure() {
  local dir=$1; shift
  if [ -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" >/dev/null
  else
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  fi
  local type
  type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$dir/CMakeCache.txt")
  if [ "$type" != Release ]; then
    echo "package.sh: $dir is a $type build; packages are made from Release builds" >&2
    exit 1
  fi
}

# Every file's time set to SOURCE_DATE_EPOCH, and the modes to 0755 for folders and
# programs, 0644 for the rest: stage <dir>.
stage() {
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -perm /0111 -exec chmod 0755 {} +
  find "$1" -type f ! -perm /0111 -exec chmod 0644 {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# Copies the factory presets of a build (<Folder>/<Name>.kpt) into <destination>.
copy_presets() {
  local from=$1/presets/factory destination=$2 count=0 file
  while IFS= read -r -d '' file; do
    mkdir -p "$destination/$(basename "$(dirname "$file")")"
    install -m 0644 "$file" "$destination/${file#"$from"/}"
    count=$((count + 1))
  done < <(find "$from" -mindepth 2 -maxdepth 2 -type f -name '*.kpt' -print0 | sort -z)
  if [ "$count" -eq 0 ]; then
    echo "package.sh: $from holds no factory presets" >&2
    exit 1
  fi
}

# The VST3 preset files of a build, in the VST3 preset folders' layout, <vendor>/<class
# name>/<Folder>/<Name>.vstpreset (both classes), copied below <destination>:
# copy_vst3_presets <build> <destination>.
copy_vst3_presets() {
  local from=$1/presets/vst3 count=0 file
  while IFS= read -r -d '' file; do
    mkdir -p "$2/$(dirname "${file#"$from"/}")"
    install -m 0644 "$file" "$2/${file#"$from"/}"
    count=$((count + 1))
  done < <(find "$from" -mindepth 4 -maxdepth 4 -type f -name '*.vstpreset' -print0 2>/dev/null | sort -z)
  if [ "$count" -eq 0 ]; then
    echo "package.sh: $from holds no VST3 presets" >&2
    exit 1
  fi
}

# The Debian changelog (native package) from CHANGELOG.md: each "## <version> (<date>)"
# section an entry, each "- " item (with its indented lines) a "*" line.
debian_changelog() {
  local line text="" entry="" date=""
  flush_item() {
    if [ -n "$text" ]; then
      printf '%s\n' "$text" | fmt -w 74 | sed '1s/^/  * /; 2,$s/^/    /'
      text=""
    fi
  }
  flush_entry() {
    flush_item
    if [ -n "$entry" ]; then
      printf '\n -- %s  %s\n\n' "$maintainer" "$(date -u -R -d "$date")"
    fi
  }
  while IFS= read -r line; do
    case $line in
      "## "*)
        flush_entry
        entry=${line#"## "}
        entry=${entry%% *}
        date=$(printf '%s' "$line" | sed -n 's/.*(\([0-9-]*\)).*/\1/p')
        printf 'edgeform (%s) unstable; urgency=medium\n\n' "$entry"
        ;;
      "- "*) [ -z "$entry" ] || { flush_item; text=${line#"- "}; } ;;
      "  "*) [ -z "$text" ] || text="$text ${line#"  "}" ;;
    esac
  done <"$root/CHANGELOG.md"
  flush_entry
}

# The CPU names of a Linux build, from its module: sets deb_arch (Debian's), cpu (the
# tarball's and the VST3 bundle's) and triplet (the binutils' prefix).
linux_architecture() {
  local machine
  machine=$(readelf -h "$1/plugin/Edgeform.so" | sed -n 's/^ *Machine: *//p')
  case $machine in
    *X86-64*) deb_arch=amd64 cpu=x86_64 triplet=x86_64-linux-gnu ;;
    *AArch64*) deb_arch=arm64 cpu=aarch64 triplet=aarch64-linux-gnu ;;
    *)
      echo "package.sh: no package for a module built for \"$machine\"" >&2
      exit 1
      ;;
  esac
}

# The architectures packaged so far, each once.
packaged=" "

# The .deb and the tarball of one Linux build: package_linux <dir> <cmake options>... (the
# options configure a folder that has no build yet).
package_linux() {
  local build=$1 deb_arch cpu triplet; shift
  echo "== Linux build $build"
  configure "$build" "$@"
  cmake --build "$build" --parallel "$jobs" --target Edgeform EdgeformClap EdgeformLv2 EdgeformLv2Ui \
    edgeform_lv2_bundle EdgeformVst3 edgeform edgeform_factory_presets
  linux_architecture "$build"
  case $packaged in
    *" $deb_arch "*)
      echo "package.sh: two builds for $deb_arch; give one" >&2
      exit 1
      ;;
  esac
  packaged="$packaged$deb_arch "
  # The binutils for the build's processor: the cross ones' when it is not this machine's.
  local strip_tool=$triplet-strip run=()
  command -v "$strip_tool" >/dev/null || strip_tool="strip"
  if [ "$cpu" != "$(uname -m)" ]; then
    run=("qemu-$cpu" -L /)
    command -v "qemu-$cpu" >/dev/null || run=(false)
  fi
  local built_version
  built_version=$("${run[@]}" "$build/tools/edgeform" --version 2>/dev/null || true)
  if [ -n "$built_version" ] && [ "$built_version" != "edgeform $version" ]; then
    echo "package.sh: $build holds $built_version, the sources $version" >&2
    exit 1
  fi

  # Stripped copies of the binaries, shared by both packages.
  local bin=$work/$deb_arch-binaries
  rm -rf "$bin"
  mkdir -p "$bin"
  cp -R "$build/plugin/Edgeform.so" "$build/plugin/Edgeform.clap" "$build/plugin/Edgeform.lv2" \
    "$build/plugin/Edgeform.vst3" "$build/tools/edgeform" "$bin/"
  find "$bin" -type f -name '*.so' -o -type f -name '*.clap' -o -type f -name edgeform |
    while IFS= read -r file; do "$strip_tool" --strip-unneeded --remove-section=.comment "$file"; done

  # The .deb, staged where dpkg-shlibdeps expects a package's files.
  local deb=$work/debian/edgeform
  rm -rf "$work/debian"
  mkdir -p "$deb/DEBIAN" "$deb/usr/lib/vst" "$deb/usr/lib/clap" "$deb/usr/lib/lv2" "$deb/usr/lib/vst3" \
    "$deb/usr/bin" "$deb/usr/share/man/man1" "$deb/usr/share/doc/edgeform"
  # A copy, not a link: the module decides from its own file name.
  install -m 0755 "$bin/Edgeform.so" "$deb/usr/lib/vst/Edgeform.so"
  install -m 0755 "$bin/Edgeform.so" "$deb/usr/lib/vst/Edgeform Mono.so"
  install -m 0755 "$bin/Edgeform.clap" "$deb/usr/lib/clap/Edgeform.clap"
  cp -R "$bin/Edgeform.lv2" "$deb/usr/lib/lv2/"
  cp -R "$bin/Edgeform.vst3" "$deb/usr/lib/vst3/"
  install -m 0755 "$bin/edgeform" "$deb/usr/bin/edgeform"
  sed "s/@VERSION@/$version/" packaging/edgeform.1 | gzip -9n >"$deb/usr/share/man/man1/edgeform.1.gz"
  copy_presets "$build" "$deb/usr/share/$presets_below"
  # The system-wide VST3 preset folder, which VST3 hosts search beside ~/.vst3/presets.
  copy_vst3_presets "$build" "$deb/usr/share/vst3/presets"
  install -m 0644 packaging/debian/copyright "$deb/usr/share/doc/edgeform/copyright"
  debian_changelog | gzip -9n >"$deb/usr/share/doc/edgeform/changelog.gz"
  printf 'Source: edgeform\n\nPackage: edgeform\nArchitecture: any\n' >"$work/debian/control"
  local depends
  # The libraries' shlibs and symbols files of the package's architecture: multiarch
  # installs arm64's beside amd64's, and dpkg-shlibdeps takes the libraries of the
  # binaries' own format from the architecture's folders (DEB_HOST_ARCH names it).
  depends=$(cd "$work" && DEB_HOST_ARCH=$deb_arch dpkg-shlibdeps -O -e"$deb/usr/lib/vst/Edgeform.so" \
    -e"$deb/usr/lib/clap/Edgeform.clap" \
    $(find "$deb/usr/lib/lv2" "$deb/usr/lib/vst3" -type f -name '*.so' | sort | sed 's/^/-e/') \
    -e"$deb/usr/bin/edgeform" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
  [ -n "$depends" ] || { echo "package.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
  stage "$deb"
  # Modules are loaded, never run: no execute bit below /usr/lib, as Debian's shared objects.
  find "$deb/usr/lib" -type f -exec chmod 0644 {} +
  local size
  size=$(du -k -s --apparent-size --exclude=DEBIAN "$deb" | cut -f1)
  sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$deb_arch/" -e "s/@INSTALLED_SIZE@/$size/" \
    -e "s/@DEPENDS@/$depends/" packaging/debian/control.in >"$deb/DEBIAN/control"
  (cd "$deb" && find usr -type f | sort | xargs -d '\n' md5sum >DEBIAN/md5sums)
  chmod 0644 "$deb/DEBIAN/control" "$deb/DEBIAN/md5sums"
  touch -d "@$SOURCE_DATE_EPOCH" "$deb/DEBIAN" "$deb/DEBIAN/control" "$deb/DEBIAN/md5sums"
  dpkg-deb --root-owner-group -Zxz --build "$deb" "$out/edgeform_${version}_${deb_arch}.deb" >/dev/null
  echo "wrote $out/edgeform_${version}_${deb_arch}.deb"

  # The tarball: the same files in one folder, with the scripts that install them for
  # one user.
  local name=edgeform-$version-linux-$cpu
  local tree=$work/tar/$name
  rm -rf "$work/tar"
  mkdir -p "$tree"
  cp -R "$bin/Edgeform.so" "$bin/Edgeform.clap" "$bin/Edgeform.lv2" "$bin/Edgeform.vst3" "$bin/edgeform" "$tree/"
  sed "s/@VERSION@/$version/" packaging/edgeform.1 >"$tree/edgeform.1"
  copy_presets "$build" "$tree/Presets"
  copy_vst3_presets "$build" "$tree/VST3 Presets"
  install -m 0755 packaging/tarball/install.sh packaging/tarball/uninstall.sh "$tree/"
  install -m 0644 CHANGELOG.md "$tree/CHANGELOG.md"
  install -m 0644 packaging/debian/copyright "$tree/COPYRIGHT"
  stage "$work/tar"
  tar -C "$work/tar" --sort=name --owner=0 --group=0 --numeric-owner --format=gnu \
    --mtime="@$SOURCE_DATE_EPOCH" -cf - "$name" | gzip -9n >"$out/$name.tar.gz"
  echo "wrote $out/$name.tar.gz"
}

# The zip and the installer of one Windows build: package_windows <win64|win32> <dir>.
package_windows() {
  local arch=$1 build=$2 toolchain
  echo "== Windows build $arch"
  [ "$arch" = win64 ] && toolchain=toolchain-mingw64.cmake || toolchain=toolchain-mingw32.cmake
  configure "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain"
  cmake --build "$build" --parallel "$jobs" --target edgeform_win32_package
  local name=Edgeform-$version-$arch
  local tree=$work/$arch/$name
  rm -rf "$work/$arch"
  mkdir -p "$tree"
  cp -R "$build/package/." "$tree/"
  stage "$work/$arch"
  rm -f "$out/$name.zip"
  (cd "$work/$arch" && find "$name" | sort | zip -X -q -@ "$out/$name.zip")
  echo "wrote $out/$name.zip"
  makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DARCH="$arch" -DFILES="$tree" \
    -DOUTFILE="$out/$name-setup.exe" packaging/nsis/edgeform.nsi
  echo "wrote $out/$name-setup.exe"
}

for build in "${linux_builds[@]}"; do
  package_linux "$build" -DCMAKE_BUILD_TYPE=Release
done
# The ARM build given with --linux-build too is packaged once.
if [ -n "$arm64_build" ] && ! printf '%s\n' "${linux_builds[@]}" | grep -qxF "$arm64_build"; then
  package_linux "$arm64_build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-aarch64-linux.cmake"
fi
if $windows; then
  package_windows win64 "$win64_build"
  package_windows win32 "$win32_build"
fi

(cd "$out" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort | xargs -d '\n' sha256sum >SHA256SUMS)
echo "wrote $out/SHA256SUMS"
