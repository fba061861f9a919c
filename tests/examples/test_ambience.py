"""The ambience example: the ambience simulation plays its scenario
"Four loudspeakers" (scenario_0.ini: the scene's four recorded loudspeaker
signals and the reference of the auxiliary microphone, made by
scripts/make_example_ambience.py) over the four auxiliary loudspeakers of a
ring, starting by itself when the processing starts (ambsim.ini
"bStartOnStartup").  Checked against the scene's files:
- auxiliary loudspeaker j carries lsp_j.wav one filterbank delay later
  (FFT length 256 less the frame shift 64 = 192 samples, exactly);
- at its own level (the files at -20, -23, -26 and -29 dBFS), +/- 0.05 dB,
  and sample for sample within 1e-3 (analysis and synthesis filterbank);
- the main window's picture is more than a blank page."""

import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import audio_checks as ac  # noqa: E402
import example_harness as h  # noqa: E402

FILTERBANK_DELAY = 256 - 64

h.parse_args()
run = h.run_example("ambience", timeout=120, pictures=True, prepare=ac.keep_log)
recs = ac.check_clean_run(h, run)
for j, level in enumerate((-20.0, -23.0, -26.0, -29.0)):
    scene = ac.read_pcm16_wav(run.folder / "signals" / ("lsp_%d.wav" % j))[0]
    out = ac.read_float_wav(recs[0] / ("internal_ppfAuxLspOut_%d_ch_%d.wav" % (j, j)))
    d = ac.delay_samples(scene, out, 4000)
    h.check(d == FILTERBANK_DELAY, "loudspeaker %d plays its file %d samples later (got %d)" % (j, FILTERBANK_DELAY, d))
    h.check(len(out) >= d + len(scene), "loudspeaker %d plays the whole file (%d of %d samples)"
            % (j, len(out) - d, len(scene)))
    played = out[d:d + len(scene)]
    got = ac.level_db(played)
    h.check(abs(got - level) < 0.05 and abs(ac.level_db(scene) - level) < 0.05,
            "loudspeaker %d at %.0f dBFS +/- 0.05 dB (got %.3f dB)" % (j, level, got))
    err = np.abs(played - scene).max()
    h.check(err < 1e-3, "loudspeaker %d is its file sample for sample within 1e-3 (got %.2g)" % (j, err))
ac.check_main_window(h, run)
h.finish(run)
