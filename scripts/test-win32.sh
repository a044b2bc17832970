#!/usr/bin/env bash
# Cross-builds the 32-bit Windows module (build/win32/plugin/Edgeform.dll) and the test
# suite, and runs the suite under a 32-bit wine without a display (scripts/test-windows.sh).
#
#   scripts/test-win32.sh                  build and test
#   scripts/test-win32.sh --write-results  also rewrite tests/fixtures/cross-build/{linux,win32}
set -euo pipefail
exec bash "$(dirname "$0")/test-windows.sh" win32 "$@"
