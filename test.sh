#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Extra arguments go to ctest (for example: ./test.sh -L ini).
#
# The sound-card tests run on a JACK dummy server started here (paced like a
# real card, no hardware needed) under a name of this run's own; they skip,
# with the reason, when it cannot be started.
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
JACKD_PID=""
cleanup() {
  if [ -n "$JACKD_PID" ]; then
    kill -TERM "$JACKD_PID" 2>/dev/null || true
    wait "$JACKD_PID" 2>/dev/null || true
  fi
  rm -rf "$RUNTIME_DIR"
}
trap cleanup EXIT

if command -v jackd >/dev/null 2>&1 && command -v jack_lsp >/dev/null 2>&1; then
  export JACK_DEFAULT_SERVER="tovix_test_$$"
  jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 256 -C 2 -P 2 \
    >"$RUNTIME_DIR/jackd.log" 2>&1 &
  JACKD_PID=$!
  for _ in $(seq 100); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.05
  done
  if ! jack_lsp >/dev/null 2>&1; then
    echo "JACK dummy server did not start; the sound-card tests will skip:" >&2
    cat "$RUNTIME_DIR/jackd.log" >&2 || true
  fi
fi

cd "$BUILD_DIR"
ctest --no-tests=error --output-on-failure -j "${TOVIX_TEST_JOBS:-$(nproc)}" --timeout 600 "$@"
