# GoogleTest for the Windows cross build: no Windows build of it comes with the system,
# so it is compiled here from the source the libgtest-dev package installs, and
# find_package(GTest) is pointed at the targets this defines.
set(EDGEFORM_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source folder")
if(NOT EXISTS ${EDGEFORM_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest source at ${EDGEFORM_GOOGLETEST_SOURCE} (install libgtest-dev)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${EDGEFORM_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# A package file found before any other: GTest::gtest and GTest::gtest_main exist now.
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
  "# GoogleTest built from source by this project.\n")
