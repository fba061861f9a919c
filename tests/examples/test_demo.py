"""The demo, run as every example is run (the harness's own check): the
in-car communication demo plays its 1.5 s file once and ends by itself with
status 0; loudspeaker 0 carries the 440 Hz tone of microphone 0 at -6 dB
(the gain of the demo's post-processing, measured at the tone's frequency
against the recorded input), and the main window's picture is more than a
blank page."""

import sys
import wave
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_harness as h  # noqa: E402

h.parse_args()
run = h.run_example("demo", source=Path(h.ARGS.source) / "resources" / "demo", main_ini="config/main.ini",
                    timeout=120, pictures=True)
h.check(run.status == 0, "the demo ends by itself with status 0 (got %s)" % run.status)
recs = run.recordings()
h.check(len(recs) == 1, "one recording folder (got %d)" % len(recs))


def level_at(x, f, fs=16000.0):
    # Amplitude of the component at f (Hann-windowed, over the steady middle).
    x = x[len(x) // 4:3 * len(x) // 4]
    n = np.arange(len(x))
    w = np.hanning(len(x))
    return 2 * abs(np.sum(w * x * np.exp(-2j * np.pi * f * n / fs))) / np.sum(w)


mic = h.read_float_wav(recs[0] / "internal_ppfStdMicIn_0_ch_0.wav")
lsp = h.read_float_wav(recs[0] / "internal_ppfLspOut_0_ch_0.wav")
gain_db = 20 * np.log10(level_at(lsp, 440.0) / level_at(mic, 440.0))
h.check(abs(gain_db + 6.02) < 0.2, "loudspeaker 0 carries the tone at -6 dB +/- 0.2 dB (got %.2f dB)" % gain_db)
main = h.picture(run, "")
h.check(main is not None, "a window picture was saved")
h.check(h.distinct_colours(h.read_png(main)) > 50, "the main window shows more than a blank page")
h.finish(run)
