"""The breathing-mask example: the mask microphone (a spoken sentence over
the mask's steady noise, scripts/make_example_breathing_mask.py) through the
breathing mask's pre-processing, noise estimation and suppression and
post-processing.  Checked against the input the run recorded:
- both loudspeakers carry the microphone one filterbank delay later (FFT
  length 256 less the frame shift 64 = 192 samples, +/- 1);
- loudspeaker 0 is 3 dB below loudspeaker 1 (its gain key names the level
  change, -3 dB, factor 10^(-3/20)), +/- 0.1 dB;
- in the first second (noise alone) loudspeaker 1 is 12 dB below the
  microphone (the suppression's spectral floor of 12 dB), +/- 1.5 dB, while
  the sentence loses less than 3 dB;
- the main window's picture is more than a blank page."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import audio_checks as ac  # noqa: E402
import example_harness as h  # noqa: E402

RATE = 16000
FILTERBANK_DELAY = 256 - 64

h.parse_args()
run = h.run_example("breathing_mask", timeout=120, pictures=True, prepare=ac.keep_log)
recs = ac.check_clean_run(h, run)
mic = ac.read_float_wav(recs[0] / "internal_ppfStdMicIn_0_ch_0.wav")
lsp0 = ac.read_float_wav(recs[0] / "internal_ppfLspOut_0_ch_0.wav")
lsp1 = ac.read_float_wav(recs[0] / "internal_ppfLspOut_1_ch_1.wav")
source = ac.read_pcm16_wav(run.folder / "signals" / "mask_microphone.wav")[0]
h.check(len(mic) >= len(source) and abs(mic[:len(source)] - source).max() < 1e-6,
        "the microphone recording is the example's input file")

d = ac.delay_samples(mic, lsp1, 2000)
h.check(abs(d - FILTERBANK_DELAY) <= 1, "loudspeaker 1 follows the microphone by %d samples (got %d)"
        % (FILTERBANK_DELAY, d))
d0 = ac.delay_samples(mic, lsp0, 2000)
h.check(abs(d0 - FILTERBANK_DELAY) <= 1, "loudspeaker 0 follows by the same delay (got %d)" % d0)

speech = slice(RATE, len(source) - RATE // 2)
out_speech = slice(speech.start + d, speech.stop + d)
gain = ac.level_db(lsp0[out_speech]) - ac.level_db(lsp1[out_speech])
h.check(abs(gain + 3.0) < 0.1, "loudspeaker 0 is 3 dB below loudspeaker 1 +/- 0.1 dB (got %.2f dB)" % gain)

noise = slice(RATE // 8, RATE)   # noise alone, after the noise estimate has settled on it
suppression = ac.level_db(lsp1[noise.start + d:noise.stop + d]) - ac.level_db(mic[noise])
h.check(abs(suppression + 12.0) < 1.5, "the noise alone is 12 dB quieter +/- 1.5 dB (got %.2f dB)" % suppression)
speech_loss = ac.level_db(lsp1[out_speech]) - ac.level_db(mic[speech])
h.check(speech_loss > -3.0, "the sentence loses less than 3 dB (got %.2f dB)" % speech_loss)

ac.check_main_window(h, run)
h.finish(run)
