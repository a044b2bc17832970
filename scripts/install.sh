#!/usr/bin/env bash
# Builds the plug-in and the batch tool, and installs the plug-in it into the user's VST folder as Edgeform.so and
# Edgeform Mono.so (the same module; the name selects one-channel operation).
# The folder is ~/.vst unless VST_DIR names another.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
target=${VST_DIR:-$HOME/.vst}

cmake -S "$root" -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release --parallel "$(nproc 2>/dev/null || echo 2)" --target Edgeform edgeform

mkdir -p "$target"
install -m 0755 build/release/plugin/Edgeform.so "$target/Edgeform.so"
install -m 0755 build/release/plugin/Edgeform.so "$target/Edgeform Mono.so"
echo "installed: $target/Edgeform.so"
echo "installed: $target/Edgeform Mono.so"
