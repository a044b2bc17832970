# Writes the build stamp source OUTPUT from TEMPLATE (cmake -P): the date like
# "Apr 19 2007" and the time like "18:08:35" in UTC, of now, or of SOURCE_DATE_EPOCH when
# the build's environment sets it, else of CONFIGURED_EPOCH (the configure's, may be
# empty). The file is always written: each link compiles the stamp it has just taken.

if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "${CONFIGURED_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CONFIGURED_EPOCH}")
endif()
string(TIMESTAMP month "%b" UTC)
string(TIMESTAMP day "%d" UTC)
string(TIMESTAMP year "%Y" UTC)
string(TIMESTAMP EDGEFORM_BUILD_TIME "%H:%M:%S" UTC)
string(REGEX REPLACE "^0" "" day "${day}")
set(EDGEFORM_BUILD_DATE "${month} ${day} ${year}")
file(READ "${TEMPLATE}" text)
string(CONFIGURE "${text}" text @ONLY)
file(WRITE "${OUTPUT}" "${text}")
