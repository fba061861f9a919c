"""The public-address example: a talker's two microphones (a spoken
announcement over hall noise, scripts/make_example_public_address.py)
through the public-address system with its noise reduction and room
effects to eight loudspeakers in two rows of four.  Checked against the
recorded microphones and the room's geometry (loudspeakers at 0, 3.75,
6.25 and 9.375 m along the rows, rows 6.25 m and 8.125 m from the talker
line, the talker at 9.375 m, sound at 343.2 m/s, 16 kHz):
- every loudspeaker carries the announcement as late as its distance from
  the talker, plus the filterbanks' delay of one frame (64 samples),
  +/- 2 samples;
- the nearest loudspeaker (3) speaks first and the farthest (4) last;
- every loudspeaker carries the announcement within 1 dB of microphone 0,
  and the eight levels lie within 0.5 dB of each other (a delay, whole
  frames or a sub-frame phase term, keeps the level; the noise reduction
  takes a fraction of a dB of the announcement);
- in the hall noise alone the loudspeakers are at least 6 dB below the
  microphone (noise reduction with a spectral floor of 9 dB);
- the main window's picture is more than a blank page."""

import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import audio_checks as ac  # noqa: E402
import example_harness as h  # noqa: E402

RATE = 16000
FILTERBANK_DELAY = 64
ALONG = [0.0, 3.75, 6.25, 9.375]
TALKER = 9.375


def geometric_delay(j):
    across = 6.25 + (1.875 if j >= 4 else 0.0)
    return np.hypot(across, TALKER - ALONG[j % 4]) / 343.2 * RATE


h.parse_args()
run = h.run_example("public_address", timeout=120, pictures=True, prepare=ac.keep_log)
recs = ac.check_clean_run(h, run)
mic = ac.read_float_wav(recs[0] / "internal_ppfStdMicIn_0_ch_0.wav")
source = ac.read_pcm16_wav(run.folder / "signals" / "talker.wav")
h.check(abs(mic[:source.shape[1]] - source[0]).max() < 1e-6, "microphone 0 is the example's input")
lsp = [ac.read_float_wav(recs[0] / ("internal_ppfLspOut_%d_ch_%d.wav" % (j, j))) for j in range(8)]

speech = slice(RATE // 2 + RATE // 4, source.shape[1] - RATE // 2)
noise = slice(RATE // 16, RATE // 2)
delays = []
levels = []
for j in range(8):
    d = ac.delay_samples(mic, lsp[j], 3000)
    delays.append(d)
    want = geometric_delay(j) + FILTERBANK_DELAY
    h.check(abs(d - want) <= 2, "loudspeaker %d: %.1f samples late +/- 2 (got %d)" % (j, want, d))
    level = ac.level_db(lsp[j][speech.start + d:speech.stop + d]) - ac.level_db(mic[speech])
    levels.append(level)
    h.check(abs(level) < 1, "loudspeaker %d carries the announcement within 1 dB (got %+.2f dB)" % (j, level))
    reduction = ac.level_db(lsp[j][noise.start + d:noise.stop + d]) - ac.level_db(mic[noise])
    h.check(reduction < -6, "loudspeaker %d: the hall noise at least 6 dB down (got %.1f dB)" % (j, reduction))
h.check(max(levels) - min(levels) < 0.5,
        "the loudspeakers' levels lie within 0.5 dB (got %.2f to %.2f dB)" % (min(levels), max(levels)))
h.check(int(np.argmin(delays)) == 3 and int(np.argmax(delays)) == 4,
        "loudspeaker 3 speaks first and loudspeaker 4 last (delays %s)" % delays)

ac.check_main_window(h, run)
h.finish(run)
