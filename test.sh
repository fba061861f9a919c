#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Extra arguments go to ctest (for example: ./test.sh -L ini).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
BUILD_DIR="${TOVIX_BUILD_DIR:-$ROOT/build}"

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QT_QUICK_BACKEND=software
export JACK_NO_START_SERVER=1
RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR="$RUNTIME_DIR"
trap 'rm -rf "$RUNTIME_DIR"' EXIT

cd "$BUILD_DIR"
ctest --no-tests=error --output-on-failure -j "${TOVIX_TEST_JOBS:-$(nproc)}" --timeout 600 "$@"
