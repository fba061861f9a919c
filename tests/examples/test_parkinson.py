"""The Parkinson speech-therapy example: four held vowels (signals/vowels.wav,
another voice than the references') through the logopedic module's speech
therapy, whose n-puzzle recognises the vowel against the codebook it trained
from audiofiles/reference_<v>_44k1.wav, with the N-puzzle game window open.

Checks, against expectations of its own:
- the run ends by itself with status 0;
- the codebook was trained from the four references (no reference refused);
- per held vowel, where it sounds (from 0.2 s after its onset to its end;
  the onsets are where the input's envelope, computed here, first exceeds a
  tenth of its peak), the recognised vowel is the one spoken and the frame
  counts as a vowel (its level at or above the recognition's threshold) in
  at least 95 % of the frames;
- in the quiet between the vowels (from 0.2 s after a vowel's end) no frame
  counts as a vowel;
- the N-puzzle window's picture shows data.
"""

import sys
import wave
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_harness as h  # noqa: E402

MIN_SHARE = 0.95
h.parse_args()
folder = h.example_dir("parkinson")


def value(file_name, key):
    return h.ini_value(folder / file_name, key)


FS = float(value("parameters.ini", "fSampleRate"))
FRAME = int(value("parameters.ini", "iFrameshift"))

with wave.open(str(folder / "signals" / "vowels.wav"), "rb") as w:
    x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768.0
win = int(0.02 * FS)
envelope = np.convolve(np.abs(x), np.ones(win) / win, "same")
loud = envelope > 0.1 * envelope.max()
edges = np.flatnonzero(np.diff(loud.astype(int)))
onsets, ends = edges[0::2] + 1, np.append(edges[1::2] + 1, len(x))[:4]  # the last vowel lasts to the end
h.check(len(onsets) == 4 and len(ends) == 4, "the input holds four vowels (%d onsets, %d ends)"
        % (len(onsets), len(ends)))
print("vowels at %s s" % ", ".join("%.2f-%.2f" % (a / FS, b / FS) for a, b in zip(onsets, ends)))

run = h.run_example("parkinson", timeout=120, pictures=True, xvfb=True)
h.check(run.status == 0, "the example ends by itself with status 0 (got %s)" % run.status)
h.check(run.lines("Shutdown completed."), "the program shut down in order")
h.check(not run.lines("N-puzzle: reference vowel"), "every reference vowel was used for the codebook")
recs = run.recordings()
h.check(len(recs) == 1, "one recording folder (got %d)" % len(recs))


def recorded(name):
    path = recs[0] / ("internal_%s.tvb" % name)
    h.check(path.is_file(), "%s was recorded" % name)
    return np.asarray(h.read_tvb(path)).reshape(-1)


vowel = recorded("iRecognizedVowel")
level = recorded("fSignalLevelInDb")
threshold = recorded("fSignalLevelThresholdInDb")
valid = level >= threshold


def frames(a, b):
    """The frames that lie wholly within samples a .. b."""
    return slice(int(np.ceil(a / FRAME)), int(b // FRAME))


for k, (a, b) in enumerate(zip(onsets, ends)):
    f = frames(a + 0.2 * FS, b)
    right = np.mean((vowel[f] == k) & valid[f])
    h.check(right >= MIN_SHARE, "%s: recognised as %s in %.0f %% of its %d frames (%.0f %% asked), level %.1f dB "
            "(threshold %.1f dB)" % ("AIOU"[k], "AIOU"[k], 100 * right, len(vowel[f]), 100 * MIN_SHARE,
                                     np.median(level[f]), np.median(threshold[f])))
    if k + 1 == len(onsets):
        break
    q = frames(b + 0.2 * FS, onsets[k + 1])
    h.check(not valid[q].any(), "the quiet after %s counts as no vowel (%d frames)" % ("AIOU"[k], len(valid[q])))

window = h.picture(run, "TovixExoWindow")
h.check(window is not None, "a picture of the N-puzzle window was saved (%s)" % [p.name for p in run.pictures])
image = h.read_png(window)
h.check(h.distinct_colours(image) > 200, "the N-puzzle window shows data (%d colours)" % h.distinct_colours(image))
h.finish(run)
