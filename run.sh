#!/usr/bin/env bash
# Installs what is missing, builds, and runs the workbench:
#
#   ./run.sh [main.ini] [options]
#
# runs the given main configuration (a main.ini or .tcf file; the first
# argument naming one is taken), or the shipped demo configuration when none
# is given (run from resources/demo: it plays signals/demo.wav once and ends);
# an example under resources/examples/<name>/ runs from its own folder.  Options go to the program as they are (e.g. --run-duration-ms=<ms>).
# With a display the program opens its windows when the configuration enables
# the GUI (bGuiEnabled); without a display it runs on the offscreen platform.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh" --target tovix
BUILD_DIR="${TOVIX_BUILD_DIR:-$ROOT/build}"

has_config=false
for arg in "$@"; do
  case "${arg,,}" in
    *.ini* | *.tcf*)
      if [ "$has_config" = false ]; then
        has_config=true
        config="$arg"
      fi
      ;;
  esac
done
if [ "$has_config" = true ] && [ -f "$config" ]; then
  # An example (resources/examples/<name>/main.ini) names its inputs relative
  # to its own folder, so it runs from there, wherever it is started from.
  config_dir="$(cd "$(dirname "$config")" && pwd)"
  case "$config_dir/" in
    "$ROOT/resources/examples/"*)
      args=()
      for arg in "$@"; do
        if [ "$arg" = "$config" ]; then
          args+=("$config_dir/$(basename "$config")")
        else
          args+=("$arg")
        fi
      done
      set -- "${args[@]}"
      cd "$config_dir"
      ;;
  esac
fi
if [ "$has_config" = false ]; then
  set -- "$ROOT/resources/demo/config/main.ini" "$@"
  # The demo's file device names its input relative to resources/demo.
  cd "$ROOT/resources/demo"
fi
exec "$BUILD_DIR/app/tovix" "$@"
