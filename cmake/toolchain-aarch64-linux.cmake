# Cross build for 64-bit ARM Linux (aarch64) with Debian's cross compilers and the arm64
# multiarch libraries (scripts/setup.sh installs both). Test programs run under qemu's
# user-mode emulator, called explicitly, so no binfmt_misc registration is needed.
#
#   cmake -S . -B build/arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux.cmake
#
# A build on an ARM machine needs no toolchain file: the project's flags are the same.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(EDGEFORM_AARCH64_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${EDGEFORM_AARCH64_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${EDGEFORM_AARCH64_TRIPLET}-g++)
# Multiarch: the arm64 libraries live beside the build machine's, in /usr/lib/<triplet>,
# with the headers they share in /usr/include; the cross compilers search both.
set(CMAKE_LIBRARY_ARCHITECTURE ${EDGEFORM_AARCH64_TRIPLET})

# Only the arm64 packages' pkg-config files (the cross wrapper sets the search path).
find_program(PKG_CONFIG_EXECUTABLE NAMES ${EDGEFORM_AARCH64_TRIPLET}-pkg-config)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${EDGEFORM_AARCH64_TRIPLET}/pkgconfig:/usr/share/pkgconfig")

# Libraries and packages (GTest, benchmark) from the arm64 folders only; programs (the
# build machine's tools) from anywhere.
set(CMAKE_FIND_ROOT_PATH /usr/${EDGEFORM_AARCH64_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake)

# Test programs and benchmarks run under qemu with the arm64 dynamic loader and libraries
# that multiarch installs in / (-L names the root the loader's paths are resolved in).
find_program(EDGEFORM_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static DOC "qemu's user-mode emulator for aarch64")
if(NOT EDGEFORM_QEMU_AARCH64)
  set(EDGEFORM_QEMU_AARCH64 qemu-aarch64)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${EDGEFORM_QEMU_AARCH64} -L /)
# Test lists are read when ctest runs, not at build time, as in the Windows builds.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
