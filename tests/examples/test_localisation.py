"""The localisation example: twelve magnetometers (signals/sensors.wav) see
the 16 Hz field of one coil; the medical family's localisation (array
geometry, autocorrelation, beamformer, Kalman filter) estimates where the
coil is, with the localisation window open.

Checks, against expectations of its own:
- the run ends by itself with status 0 (the file device's shut-down);
- the position the chain reports (the recorded enhanced estimate) lies
  within 1 cm (one grid step) of the source found here independently: a
  dipole fit with numpy over the same grid and sensor geometry (read from
  arraygeometry.ini), matching every grid dipole's field pattern against
  the main component of the recorded input; in every frame of the last 3 s;
- the localisation window's picture shows data;
- on the offscreen platform, where no OpenGL context exists for the 3-D
  view, the program goes on with its window and ends with status 0.
"""

import re
import sys
import wave
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_harness as h  # noqa: E402

TOLERANCE_CM = 1.0

h.parse_args()
folder = h.example_dir("localisation")


def ini_values(name):
    values = {}
    for line in (folder / name).read_text().splitlines():
        line = line.split("%", 1)[0]
        m = re.match(r"\s*(?:\w+ )?(\w+)\s*=\s*([-0-9.eE+]+)\s*$", line)
        if m:
            values[m.group(1)] = float(m.group(2))
    return values


def fitted_source():
    """Grid dipole whose field pattern best matches the input's main component."""
    g = ini_values("arraygeometry.ini")
    sensors = int(ini_values("localization.ini")["iNumSensors"])
    pos = np.array([[g["ppfInPos%d%d" % (j, k)] for k in range(3)] for j in range(sensors)])
    direction = np.array([[g["ppfInDir%d%d" % (j, k)] for k in range(3)] for j in range(sensors)])
    axes = [np.linspace(g["ppfLim%d0" % a], g["ppfLim%d1" % a], int(g["piResPoints%d" % a])) for a in range(3)]
    with wave.open(str(folder / "signals" / "sensors.wav"), "rb") as w:
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, w.getnchannels()) / 32768.0
    u = np.linalg.svd(x[:, :sensors] - x[:, :sensors].mean(axis=0), full_matrices=False)[2][0]
    best, where = -1.0, None
    for z in axes[2]:
        for y in axes[1]:
            for xx in axes[0]:
                s = np.array([xx, y, z])
                r = pos - s
                d = np.linalg.norm(r, axis=1)
                for m in np.eye(3):
                    b = (3 * (r @ m)[:, None] * r - (d * d)[:, None] * m) / (d ** 5)[:, None]
                    a = np.sum(b * direction, axis=1)
                    match = abs(a @ u) / np.linalg.norm(a)
                    if match > best:
                        best, where = match, s
    return where, best


source, match = fitted_source()
print("input: the field fits a dipole at (%.1f, %.1f, %.1f) cm (match %.4f)" % (*source, match))

# Offscreen there is no OpenGL context for the 3-D view: the window goes on
# without it and the run ends in order.  (First, so that the review picture
# kept is the one with the 3-D view.)
bare = h.run_example("localisation", args=("--run-duration-ms=3000",), timeout=120, pictures=True)
h.check(bare.status == 0, "offscreen (no OpenGL) the run ends with status 0 (got %s)" % bare.status)
h.check(bare.lines("Shutdown completed."), "... and shuts down in order")
h.check(h.picture(bare, "TovixExoWindow") is not None, "... with the localisation window open")
h.finish(bare)

run = h.run_example("localisation", timeout=120, pictures=True, xvfb=True)
h.check(run.status == 0, "the example ends by itself with status 0 (got %s)" % run.status)
h.check(run.lines("Shutdown completed."), "the program shut down in order")
recs = run.recordings()
h.check(len(recs) == 1, "one recording folder (got %d)" % len(recs))
tvb = list(recs[0].glob("*ppfSrcEstEnh*.tvb"))
h.check(len(tvb) == 1, "the estimated position was recorded (%s)" % [p.name for p in recs[0].iterdir()])
est = h.read_tvb(tvb[0])
est = est.reshape(est.shape[0], -1)[:, :3]
frames_per_second = 1024 / 64
late = est[-int(3 * frames_per_second):]
errors = np.linalg.norm(late - source, axis=1)
h.check(np.max(errors) <= TOLERANCE_CM, "the estimated position (%.2f, %.2f, %.2f) cm lies within %.1f cm of the "
        "source (largest distance %.2f cm)" % (*late[-1], TOLERANCE_CM, np.max(errors)))
window = h.picture(run, "TovixExoWindow")
h.check(window is not None, "a picture of the localisation window was saved (%s)" % [p.name for p in run.pictures])
colours = h.distinct_colours(h.read_png(window))
h.check(colours > 200, "the localisation window shows data (%d colours)" % colours)
h.finish(run)

