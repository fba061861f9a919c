#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Extra arguments go to ctest (for example: ./test.sh -L ini).
#
# The sound-card tests run on JACK dummy servers started here (paced like a
# real card, no hardware needed) under names of this run's own, and stopped
# by their process ids at the end; the tests skip, with the reason, when no
# server can be reached.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$ROOT/scripts/setup.sh"
BUILD_START=$SECONDS
"$ROOT/scripts/build.sh"
BUILD_SECONDS=$((SECONDS - BUILD_START))
BUILD_DIR="${TOVIX_BUILD_DIR:-$ROOT/build}"

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QT_QUICK_BACKEND=software
export JACK_NO_START_SERVER=1
RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR="$RUNTIME_DIR"
JACKD_PIDS=()
cleanup() {
  for pid in "${JACKD_PIDS[@]}"; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$RUNTIME_DIR"
}
trap cleanup EXIT

# start_jackd NAME CAPTURE PLAYBACK [RATE]: a dummy server at 44.1 kHz (or
# RATE), period 256.
start_jackd() {
  jackd --no-realtime --name "$1" -d dummy -r "${4:-44100}" -p 256 -C "$2" -P "$3" >"$RUNTIME_DIR/jackd_$1.log" 2>&1 &
  JACKD_PIDS+=($!)
  for _ in $(seq 100); do
    JACK_DEFAULT_SERVER="$1" jack_lsp >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "JACK dummy server $1 did not start; the sound-card tests that need it will skip:" >&2
  cat "$RUNTIME_DIR/jackd_$1.log" >&2 || true
}

if command -v jackd >/dev/null 2>&1 && command -v jack_lsp >/dev/null 2>&1; then
  # A card with two inputs and two outputs, and one with outputs only.
  export JACK_DEFAULT_SERVER="tovix_test_$$"
  export TOVIX_JACK_OUTPUT_ONLY_SERVER="tovix_test_out_$$"
  start_jackd "$JACK_DEFAULT_SERVER" 2 2
  start_jackd "$TOVIX_JACK_OUTPUT_ONLY_SERVER" 0 2
  # A card with eight inputs (the mixer control's gains of eight channels).
  export TOVIX_JACK_EIGHT_INPUT_SERVER="tovix_test_in8_$$"
  start_jackd "$TOVIX_JACK_EIGHT_INPUT_SERVER" 8 2
  # A card at 48 kHz (the puzzle recorder on a card whose rate is not the
  # one it asks for).
  export TOVIX_JACK_48K_SERVER="tovix_test_48k_$$"
  start_jackd "$TOVIX_JACK_48K_SERVER" 2 2 48000
fi

cd "$BUILD_DIR"
TEST_START=$SECONDS
STATUS=0
# A test program that dies of a signal writes a short report here
# (tests/crash_report.h); the reports are printed after ctest's summary, so
# that the end of the log shows them.
export TOVIX_CRASH_LOG="$RUNTIME_DIR/crash_reports.log"
ctest --no-tests=error --output-on-failure -j "${TOVIX_TEST_JOBS:-$(nproc)}" --timeout 600 "$@" || STATUS=$?
if [ -s "$TOVIX_CRASH_LOG" ]; then
  echo "Crash reports of this run (program, signal, test, backtrace):"
  cat "$TOVIX_CRASH_LOG"
fi
# The durations of the two steps, for whoever asked for them (.ci/run).
if [ -n "${TOVIX_DURATIONS_FILE:-}" ]; then
  printf 'build: %d s\ntests: %d s\n' "$BUILD_SECONDS" "$((SECONDS - TEST_START))" >"$TOVIX_DURATIONS_FILE"
fi
exit "$STATUS"
