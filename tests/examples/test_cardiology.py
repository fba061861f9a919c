"""The cardiology example: a 62 s synthetic ECG (signals/ecg.wav) through the
medical family's cardiology with the cardio window open.

Checks, against expectations of its own:
- the run ends by itself with status 0 (the file device's shut-down);
- the heart rate the chain reports (the recorded current heart rate of the
  R-wave analysis, one value per frame) equals the rate of the input,
  measured here with scipy's peak finder on the WAV file itself (median RR
  interval): within 1 beat per minute for every beat after the first five
  seconds;
- the HTML report exists below reports/, is the report of the example's
  patient and holds a time-signal page with its figure;
- the cardio window's picture shows data (many colours in its panels);
- run as root without QTWEBENGINE_DISABLE_SANDBOX (where no web view can
  start), the example (3 s of it) also ends with status 0, its window open.
"""

import os
import sys
import wave
from pathlib import Path

import numpy as np
from scipy.signal import find_peaks

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_harness as h  # noqa: E402

TOLERANCE_BPM = 1.0

h.parse_args()


def input_rate(path):
    """Beats per minute of the ECG: median distance of its R peaks."""
    with wave.open(str(path), "rb") as w:
        fs = w.getframerate()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768.0
    peaks, _ = find_peaks(x, height=0.5 * x.max(), distance=int(0.3 * fs))
    return 60.0 / (np.median(np.diff(peaks)) / fs), len(peaks)


expected, beats = input_rate(h.example_dir("cardiology") / "signals" / "ecg.wav")
print("input: %d R peaks, %.2f beats per minute" % (beats, expected))

run = h.run_example("cardiology", timeout=120, pictures=True, xvfb=True)
h.check(run.status == 0, "the example ends by itself with status 0 (got %s)" % run.status)
h.check(run.lines("Shutdown completed."), "the program shut down in order")

recs = run.recordings()
h.check(len(recs) == 1, "one recording folder (got %d)" % len(recs))
tvb = list(recs[0].glob("*pfCurentBPM*.tvb"))
h.check(len(tvb) == 1, "the current heart rate was recorded (%s)" % [p.name for p in recs[0].iterdir()])
bpm = h.read_tvb(tvb[0]).reshape(-1)
frames_per_second = 1000.0 / 64.0
late = bpm[int(5 * frames_per_second):]
late = late[late > 0]
h.check(len(late) > 0.8 * (len(bpm) - 5 * frames_per_second),
        "the chain reports a heart rate from the sixth second on (%d of %d frames)" % (len(late), len(bpm)))
worst = np.max(np.abs(late - expected))
h.check(worst <= TOLERANCE_BPM, "the reported heart rate %.2f .. %.2f bpm equals the input's %.2f bpm within %.1f bpm"
        % (late.min(), late.max(), expected, TOLERANCE_BPM))

reports = sorted((run.folder / "reports").glob("cardio_report_*"))
h.check(len(reports) == 1, "one HTML report below reports/ (got %s)" % [p.name for p in reports])
overview = reports[0] / "cardio_report_overview.html"
h.check(overview.is_file(), "the report's overview page exists")
text = overview.read_text(errors="replace")
h.check("Example patient" in text and "50 years" in text, "the report names the example's patient")
pages = [p for p in reports[0].rglob("*.html") if p != overview]
figures = list(reports[0].rglob("figures/*.svg"))
h.check(pages and figures, "the report holds %d further pages and %d figures" % (len(pages), len(figures)))

window = h.picture(run, "TovixExoWindow")
h.check(window is not None, "a picture of the cardio window was saved (%s)" % [p.name for p in run.pictures])
image = h.read_png(window)
h.check(h.distinct_colours(image) > 200, "the cardio window shows data (%d colours)" % h.distinct_colours(image))
h.finish(run)

# As root without the sandbox switch: no web view may be made, and the
# program goes on with its window open.
if os.geteuid() == 0:
    # A short run: what matters is the start-up with the window and the end.
    bare = h.run_example("cardiology", args=("--run-duration-ms=3000",), timeout=120, pictures=True, xvfb=True,
                         unset=("QTWEBENGINE_DISABLE_SANDBOX",))
    h.check(bare.status == 0, "as root without QTWEBENGINE_DISABLE_SANDBOX the run ends with status 0 (got %s)"
            % bare.status)
    h.check(bare.lines("Shutdown completed."), "... and shuts down in order")
    h.check(h.picture(bare, "TovixExoWindow"), "... with the cardio window open")
    h.finish(bare)
