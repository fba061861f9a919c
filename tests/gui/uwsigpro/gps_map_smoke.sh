#!/usr/bin/env bash
# The GPS tab's real map view over generated offline tiles, on an X server
# of its own (xvfb-run), inside a network namespace with loopback only
# (unshare -n).  Every request the view makes goes to a recording proxy on
# loopback; the test fails when the proxy saw any request, so the map took
# all it drew from the offline folder and asked nothing of any host.
#
#   gps_map_smoke.sh <gps_map_smoke program> [<review picture>]
#
# Exit 77 (skipped) where the namespace cannot be made (not root, or a
# container that refuses it).
set -u

if [ "${1:-}" != "--inside" ]; then
  if ! unshare -n true 2>/dev/null; then
    echo "unshare -n is refused here: the map test is skipped"
    exit 77
  fi
  exec unshare -n "$0" --inside "$@"
fi
shift
program=$1
review=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

ip link set lo up || { echo "FAULT: loopback cannot be brought up"; exit 1; }
# Nothing but loopback in this namespace.
if ip -o link show | grep -v ' lo:' | grep -q 'state UP'; then
  echo "FAULT: an interface other than loopback is up"; exit 1
fi

# The map folder must lie below the program's folder (the view takes the
# configured folder relative to the application folder).
work=$(mktemp -d "$(dirname "$program")/gpsmapsmokeXXXXXX") || exit 1
proxy_pid=""
cleanup() {
  if [ -n "$proxy_pid" ]; then kill -TERM "$proxy_pid" 2>/dev/null; wait "$proxy_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

colour="#3cb4a0"
lon=10.15
lat=54.33
/usr/bin/python3 "$here/make_test_tiles.py" "$work/tiles" "$colour" "$lon" "$lat" || exit 1

/usr/bin/python3 "$here/recording_proxy.py" "$work/proxy.log" "$work/proxy.port" &
proxy_pid=$!
for _ in $(seq 200); do [ -s "$work/proxy.port" ] && break; sleep 0.05; done
[ -s "$work/proxy.port" ] || { echo "FAULT: the recording proxy did not start"; exit 1; }
proxy="http://127.0.0.1:$(cat "$work/proxy.port")"

if [ -n "$review" ]; then mkdir -p "$(dirname "$review")"; fi
mkdir -p "$work/cache" "$work/run"
chmod 700 "$work/run"
# Runs the program with the proxy in its environment; extra arguments go
# to the program.
run_view() {
  XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" \
    http_proxy="$proxy" https_proxy="$proxy" HTTP_PROXY="$proxy" HTTPS_PROXY="$proxy" no_proxy="" NO_PROXY="" \
    xvfb-run -a env QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND= \
    "$program" "/$(basename "$work")/tiles" "$@"
}

# The settings as they come: the offline folder alone.
run_view "$review" "$colour" "$lon" "$lat"
status=$?
if [ -s "$work/proxy.log" ]; then
  echo "FAULT: the view asked the network for:"
  sed 's/^/  /' "$work/proxy.log"
  status=1
fi
[ "$status" -eq 0 ] && echo "map view drew its offline tiles and made no request"

# The watch itself: with a tile server named in the settings, the view's
# requests do reach the proxy, and they go to that server only.
: >"$work/proxy.log"
rm -rf "$work/cache"/*
run_view "" "$colour" "$lon" "$lat" "http://tiles.invalid/" || { echo "FAULT: the view failed with a tile server"; status=1; }
if [ ! -s "$work/proxy.log" ]; then
  echo "FAULT: with a tile server set, the proxy saw no request (the watch sees nothing)"
  status=1
# (An empty line: a connection the view opened and closed before it sent a
# request, as it may when it drops the requests of tiles no longer shown.)
elif grep -v -e 'tiles\.invalid' -e '^$' "$work/proxy.log"; then
  echo "FAULT: requests to hosts other than the configured tile server (above)"
  status=1
else
  echo "with a tile server set: $(grep -c . "$work/proxy.log") requests, all to it"
fi
exit "$status"
