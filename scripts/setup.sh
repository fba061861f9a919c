#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are
# missing, so a second run costs a second.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  # The linker the build takes when it is there (TOVIX_MOLD).
  mold
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev qtmultimedia5-dev libqt5multimedia5-plugins
  qtdeclarative5-dev libqt5datavisualization5-dev qt3d5-dev qtpositioning5-dev qtwebengine5-dev
  # The spatial-panning view loads its OBJ decorations through these Qt3D plugins.
  qt3d-defaultgeometryloader-plugin qt3d-assimpsceneimport-plugin
  libqt5svg5-dev libqt5opengl5-dev libqwt-qt5-dev
  portaudio19-dev libplplot-dev plplot-driver-cairo libfftw3-dev libmatio-dev libsndfile1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps libgl1-mesa-dri fonts-dejavu-core
  jackd2 libasound2-plugins socat python3 python3-numpy python3-scipy
  libsamplerate0-dev libsoxr-dev libzita-convolver-dev libspeexdsp-dev
  libwebrtc-audio-processing-dev
  matio-tools
  # A packaged peer of the telephone band-pass (the transmission-quality tests).
  sox
  # Speech for the echo canceller's quality scenes (scripts/quality_scenes.py).
  espeak-ng
  # The DTMF decoder the detector is compared with (bench/core/syseval/dtmf_compare.py).
  multimon-ng
  # A software BFSK modem on WAV files: the data modem's whole loop is compared
  # with it in a unit test as well as in the benchmark.
  minimodem
  # A packaged frequency shifter and the host that runs it on a WAV file: the
  # peer of the loudspeaker decorrelation's frequency shift.
  swh-plugins ladspa-sdk
  # Octave runs the plot export's script; its figures need the default font
  # that Debian's Octave loads (FreeSans) and draw on xvfb.
  octave fonts-freefont-otf
  libxml2-utils w3c-sgml-lib
  # The GPS map view (Qt Location's osm plugin in a Qt Quick view), and the
  # map test's tools: pyproj for the tile positions, unshare and ip for a
  # network namespace with loopback only.
  qtlocation5-dev qml-module-qtlocation qml-module-qtpositioning libqt5location5-plugins
  qml-module-qtquick2 qml-module-qtquick-window2 python3-pyproj util-linux iproute2
  # The GPS map window's attitude scene: Qt 3D inside a Qt Quick view.
  qml-module-qtquick-scene3d qml-module-qt3d
  # Packaged peers of the OSC connection and the GPS tracks: an OSC receiver
  # that prints what it decodes, and two GPX/NMEA readers.
  liblo-tools gpsbabel python3-gpxpy
  # The video player window's test makes its Theora file with GStreamer's
  # command-line tool and plays it through Qt Multimedia's GStreamer plug-in.
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)

# Every build needs clang: a GCC build's tests compile the core and the fuzz
# targets with it for syntax (scripts/check_clang_syntax.py).  Builds with
# clang (TOVIX_CMAKE_ARGS naming clang or TOVIX_FUZZ=ON) also need, for
# TOVIX_FUZZ, its libFuzzer and sanitizer run-time libraries, which Debian's
# clang package only recommends.
PACKAGES+=(clang)
case "${TOVIX_CMAKE_ARGS:-}" in
  *clang*|*TOVIX_FUZZ=ON*) PACKAGES+=(libclang-rt-dev) ;;
esac
# Builds with the benchmarks compare the localisation's estimators with
# OpenBLAS and LAPACK (linked into that benchmark only), and the data modem's
# bit error rate with a software BFSK modem run on WAV files (minimodem, in the
# list above: a unit test runs it too).
case "${TOVIX_CMAKE_ARGS:-}" in
  *TOVIX_BUILD_BENCH=ON*) PACKAGES+=(libopenblas-dev liblapack-dev) ;;
esac

# One query for all packages: a package that is not installed (or unknown to
# dpkg) has no "install ok installed" line.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! grep -qx "$p" <<<"$installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing ${#missing[@]} missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
