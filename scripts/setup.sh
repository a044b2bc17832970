#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the host checks need.
# Safe to run again: only missing packages are installed.
set -euo pipefail

packages=(
  build-essential   # g++, make
  cmake
  ninja-build
  pkg-config
  clang             # libFuzzer builds
  libclang-rt-14-dev  # libFuzzer and sanitizer runtimes for clang
  libgtest-dev      # GoogleTest
  libgmock-dev
  libbenchmark-dev  # Google Benchmark
  ardour            # real host: its plug-in scanner checks the module
  qtractor          # real host: its plug-in scanner checks the module
  libsndfile1-dev   # batch tool: WAV, AIFF, FLAC and Ogg files
  libcairo2-dev     # batch tool plots; the editor's drawing and the skin generator
  libpng-dev        # the editor's image resources (PNG)
  libxcb1-dev       # the editor window on X11
  libxkbcommon-x11-dev  # key texts in the editor window
  libxcb-xkb-dev    # keyboard map of the X server, for xkbcommon
  libxcb-xtest0-dev # display tests: synthetic pointer and key input
  xvfb              # display tests (the X11 window, and the Windows window under wine): a virtual X server
  util-linux        # flock: the Windows display tests take turns with their wine prefix
  fonts-dejavu-core # the one font family the editor draws with
  dpf-source        # CLAP's C headers for Edgeform.clap (only the headers are used)
  lv2-dev           # LV2's headers for Edgeform.lv2, and lv2_validate for its description
  liblilv-dev       # the LV2 test host and benchmark (lilv)
  lilv-utils        # lv2ls / lv2info, to look at the built bundle
  sordi             # sord_validate: the bundle's description against LV2's own data
  g++-mingw-w64-i686  # 32-bit Windows cross build (posix thread model compilers; windres for the DLL's images)
  g++-mingw-w64-x86-64  # 64-bit Windows cross build (the same, for x64: Edgeform.dll and Edgeform.clap)
  wine              # runs the Windows test suites, and the install scripts with their cmd
  wine32:i386       # 32-bit wine
  wine64            # 64-bit wine (its loader is /usr/lib/wine/wine64): the x64 suite
  dpkg-dev          # packages: dpkg-shlibdeps for the .deb's Depends
  fakeroot          # packages: dpkg-deb and lintian's unpacking without root
  lintian           # packages: checks the .deb
  nsis              # packages: makensis builds the Windows installers
  zip               # packages: the Windows zips
  x11-apps          # installer screenshots: xwd grabs the Xvfb screen
  netpbm            # installer screenshots: xwdtopnm and pnmtopng
  xdotool           # installer screenshots: presses the installer's buttons
)

# wine32 is an i386 package: the architecture must be known before it can be installed.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  sudo_arch=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo_arch="sudo"
  fi
  echo "setup: adding the i386 architecture"
  $sudo_arch dpkg --add-architecture i386
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
