#!/usr/bin/env bash
# Cross-builds the 64-bit Windows modules (build/win64/plugin/Edgeform.dll, Edgeform.clap)
# and the test suite, and runs the suite under a 64-bit wine without a display
# (scripts/test-windows.sh).
#
#   scripts/test-win64.sh                  build and test
#   scripts/test-win64.sh --write-results  also rewrite tests/fixtures/cross-build/{linux,win64}
set -euo pipefail
exec bash "$(dirname "$0")/test-windows.sh" win64 "$@"
