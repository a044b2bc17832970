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
  dpkg-dev          # packages: dpkg-shlibdeps for the .deb's Depends
  fakeroot          # packages: dpkg-deb and lintian's unpacking without root
  lintian           # packages: checks the .deb
  zip               # packages: the Windows zips
)

# The cross builds run on x86-64 machines only; on a 64-bit ARM machine the native build is
# the ARM build, and the Windows builds are not made (wine runs x86 programs).
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  packages+=(
    g++-mingw-w64-i686  # 32-bit Windows cross build (posix thread model compilers; windres for the DLL's images)
    g++-mingw-w64-x86-64  # 64-bit Windows cross build (the same, for x64: Edgeform.dll and Edgeform.clap)
    wine              # runs the Windows test suites, and the install scripts with their cmd
    wine32:i386       # 32-bit wine
    wine64            # 64-bit wine (its loader is /usr/lib/wine/wine64): the x64 suite
    nsis              # packages: makensis builds the Windows installers
    x11-apps          # installer screenshots: xwd grabs the Xvfb screen
    netpbm            # installer screenshots: xwdtopnm and pnmtopng
    xdotool           # installer screenshots: presses the installer's buttons
    # The 64-bit ARM Linux cross build (build/arm64, scripts/test-arm64.sh): the compilers,
    # the emulator that runs its tests, and the arm64 builds of the libraries above, installed
    # beside the amd64 ones (multiarch: each must have the version of its amd64 twin).
    g++-aarch64-linux-gnu
    qemu-user         # qemu-aarch64, called explicitly (no binfmt_misc needed)
    python3           # test-arm64.sh compares the sample data of WAV files
    libgtest-dev:arm64
    libgmock-dev:arm64
    libbenchmark-dev:arm64
    libsndfile1-dev:arm64
    libcairo2-dev:arm64
    libpng-dev:arm64
    libxcb1-dev:arm64
    libxkbcommon-x11-dev:arm64
    libxcb-xkb-dev:arm64
    libxcb-xtest0-dev:arm64
    liblilv-dev:arm64
  )
  # wine32 is an i386 package and the ARM libraries arm64 ones: the architectures must be
  # known before their packages can be installed.
  for foreign in i386 arm64; do
    if ! dpkg --print-foreign-architectures | grep -qx "$foreign"; then
      sudo_arch=""
      if [ "$(id -u)" -ne 0 ]; then
        sudo_arch="sudo"
      fi
      echo "setup: adding the $foreign architecture"
      $sudo_arch dpkg --add-architecture "$foreign"
    fi
  done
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
