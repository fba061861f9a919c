"""The tremor example: a 20 s synthetic tremor recording (signals/tremor.wav:
an accelerometer with a 4.8 Hz tremor and a forearm EMG bursting with it)
through the neurology's tremor analysis with the tremor window open.

Checks, against expectations of its own:
- the run ends by itself with status 0 (the file device's shut-down);
- the tremor frequency the chain reports, the peak of the recorded smoothed
  accelerometer spectrum (0 to 20 Hz, one bin per fSampleRate / iFftOrder
  as the example's files set them), equals the tremor frequency of the
  input, measured here with numpy over the whole file, within half a bin of
  the chain's spectrum (0.5 Hz), in every frame of the last ten seconds;
- the tremor window's picture is more than a blank page.
"""

import re
import sys
import wave
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_harness as h  # noqa: E402

h.parse_args()
folder = h.example_dir("tremor")


def ini_value(name, key):
    text = (folder / name).read_text()
    return float(re.search(r"^\s*%s\s*=\s*([-0-9.eE+]+)" % key, text, re.M).group(1))


def input_tremor(path):
    """Frequency of the largest component of the accelerometer (channel 0)."""
    with wave.open(str(path), "rb") as w:
        fs = w.getframerate()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, w.getnchannels())[:, 0] / 32768.0
    spectrum = np.abs(np.fft.rfft((x - x.mean()) * np.hanning(len(x))))
    return np.argmax(spectrum) * fs / len(x)


expected = input_tremor(folder / "signals" / "tremor.wav")
bin_hz = ini_value("parameters.ini", "fSampleRate") / ini_value("neuro_tremor_analysis.ini", "iFftOrder")
print("input tremor %.2f Hz; the chain's spectrum has %.3f Hz per bin" % (expected, bin_hz))

run = h.run_example("tremor", timeout=120, pictures=True, xvfb=True)
h.check(run.status == 0, "the example ends by itself with status 0 (got %s)" % run.status)
h.check(run.lines("Shutdown completed."), "the program shut down in order")
recs = run.recordings()
h.check(len(recs) == 1, "one recording folder (got %d)" % len(recs))
tvb = list(recs[0].glob("*ppfSmoothedLogShortenedPsdAcc*.tvb"))
h.check(len(tvb) == 1, "the accelerometer's tremor spectrum was recorded (%s)" % [p.name for p in recs[0].iterdir()])
psd = h.read_tvb(tvb[0])
frames = psd.shape[0]
psd = psd.reshape(frames, -1)
h.check(psd.shape[1] * bin_hz >= 15, "the spectrum reaches %.0f Hz" % (psd.shape[1] * bin_hz))
frame_s = 64 / ini_value("parameters.ini", "fSampleRate")
late = psd[frames - int(10 / frame_s):]
peaks = np.argmax(late, axis=1) * bin_hz
worst = np.max(np.abs(peaks - expected))
h.check(worst <= 0.5 * bin_hz + 1e-6, "the reported tremor frequency %.2f .. %.2f Hz equals the input's %.2f Hz "
        "within half a bin (%.2f Hz)" % (peaks.min(), peaks.max(), expected, 0.5 * bin_hz))
window = h.picture(run, "TovixExoWindow")
h.check(window is not None, "a picture of the tremor window was saved (%s)" % [p.name for p in run.pictures])
colours = h.distinct_colours(h.read_png(window))
h.check(colours > 100, "the tremor window is more than a blank page (%d colours)" % colours)
h.finish(run)
