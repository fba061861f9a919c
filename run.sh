#!/usr/bin/env bash
# Installs what is missing, builds, and runs the workbench headless on its
# shipped demo configuration.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" --target tovix
BUILD_DIR="${TOVIX_BUILD_DIR:-$ROOT/build}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec "$BUILD_DIR/app/tovix" "$ROOT/resources/demo/config/main.ini" "$@"
