# Cross build for 32-bit Windows with the MinGW-w64 compilers of the posix thread model
# (std::thread and std::mutex need it). Tests run under wine, 32-bit, with no desktop.
#
#   cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(EDGEFORM_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${EDGEFORM_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${EDGEFORM_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${EDGEFORM_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${EDGEFORM_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 arithmetic instead of the x87 stack, so that doubles are rounded to 64 bits after
# every operation, as on x86-64, and the engine gives the Linux build's samples.
# Hosts built with other compilers may call in with a stack aligned to only 4 bytes:
# functions that keep SSE values on the stack realign it themselves.
# _USE_MATH_DEFINES: the Windows headers declare M_PI only on request.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign -D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign -D_USE_MATH_DEFINES")

# Every program and the module carry their own C and C++ runtimes and threads library:
# nothing to ship beside them but what Windows itself provides.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under a 32-bit wine whose prefix lives in the build tree. DISPLAY is
# removed so that no dialog can ever wait for a user.
set(EDGEFORM_WINE wine)
set(EDGEFORM_WINE_ARCH win32)
set(CMAKE_CROSSCOMPILING_EMULATOR
  env -u DISPLAY -u WAYLAND_DISPLAY WINEARCH=${EDGEFORM_WINE_ARCH} WINEDEBUG=-all
      WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDLLOVERRIDES=mscoree,mshtml=
      ${EDGEFORM_WINE})
# Test lists are read when ctest runs, not at build time: discovery needs wine too, and
# the build should not start it.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Google Benchmark has no Windows build on this system; the engine is measured natively.
set(EDGEFORM_BUILD_BENCHMARKS OFF CACHE BOOL "Build the benchmarks")
