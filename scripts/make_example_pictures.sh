#!/usr/bin/env bash
# Runs the examples' end-to-end tests (which save the pictures of the
# examples' windows in build/review/examples/) and copies the pictures to
# docs/examples/, where docs/examples.md shows them.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TOVIX_BUILD_DIR:-$ROOT/build}"
(cd "$BUILD_DIR" && ctest -L examples --output-on-failure "$@")
mkdir -p "$ROOT/docs/examples"
cp "$BUILD_DIR"/review/examples/*.png "$ROOT/docs/examples/"
echo "Pictures copied to $ROOT/docs/examples/"
