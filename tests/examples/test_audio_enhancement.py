"""The audio-enhancement example: a car's audio with a phone call
(scripts/make_example_audio_enhancement.py).  The audio enhancement places
its source (a 500 Hz tone on the audio input) between two loudspeakers by
spatial panning; the phone downlink (1 kHz and 6 kHz tones) passes the
channel transmission pre, a telephone line, and reaches both loudspeakers
through the breathing mask's base-station routing, which also sends the
microphone (a spoken sentence) up the phone line through the channel
transmission post.  Checked against the recorded inputs:
- the source 1 m from loudspeaker 0 and 2 m from loudspeaker 1 is played with
  the weights 2/3 and 1/3 (inverse distances summing to 1), +/- 0.5 %;
- each channel transmission filters its phone signal exactly as the
  telephone line's band-pass (scipy's sosfilt of the same sections, on the
  recorded input of the stage) within 1e-4; the downlink's 6 kHz tone
  reaches the loudspeakers at least 50 dB down, its 1 kHz tone within 0.1 dB;
- the uplink carries the sentence's telephone band (300 Hz to 3.4 kHz)
  within 0.5 dB and its band above 5 kHz at least 40 dB down;
- the main window's picture is more than a blank page."""

import sys
from pathlib import Path

import numpy as np
from scipy.signal import sosfilt

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parent.parent.parent / "scripts"))
import audio_checks as ac  # noqa: E402
import example_harness as h  # noqa: E402
import make_example_audio_enhancement as made  # noqa: E402

RATE = 16000

h.parse_args()
run = h.run_example("audio_enhancement", timeout=120, pictures=True, prepare=ac.keep_log)
recs = ac.check_clean_run(h, run)


def rec(name):
    return ac.read_float_wav(recs[0] / ("internal_%s_0_ch_0.wav" % name))


audio, card_down, down, up, card_up = (rec(n) for n in ("ppfAudioIn", "PhoneToCtcPre", "ppfPhoneIn", "ppfPhoneOut",
                                                        "PhoneFromCtcPost"))
mic = rec("ppfStdMicIn")
lsp = [ac.read_float_wav(recs[0] / ("internal_ppfLspOut_%d_ch_%d.wav" % (j, j))) for j in range(2)]
source = ac.read_pcm16_wav(run.folder / "signals" / "car_inputs.wav")
n = source.shape[1]
for name, got, want in (("audio input", audio, source[0]), ("phone downlink", card_down, source[1]),
                        ("microphone", mic, source[2])):
    h.check(abs(got[:n] - want).max() < 1e-6, "the recorded %s is the example's input" % name)

steady = slice(RATE, 3 * RATE)
for j, weight in enumerate((2 / 3, 1 / 3)):
    got = ac.level_at(lsp[j][steady], 500, RATE) / ac.level_at(audio[steady], 500, RATE)
    h.check(abs(got / weight - 1) < 0.005, "loudspeaker %d plays the source with the weight %.4f +/- 0.5 %% (got %.4f)"
            % (j, weight, got))

line = made.telephone_line_sections()
for name, stage_in, stage_out in (("pre (downlink)", card_down, down), ("post (uplink)", up, card_up)):
    want = sosfilt(line, stage_in)
    err = np.abs(stage_out - want).max()
    h.check(err < 1e-4, "the channel transmission %s is the telephone line's band-pass within 1e-4 (got %.2g)"
            % (name, err))
    h.check(np.abs(stage_out).max() > 0.01, "the channel transmission %s carries a signal" % name)

for j in range(2):
    d1k = 20 * np.log10(ac.level_at(lsp[j][steady], 1000, RATE) / ac.level_at(card_down[steady], 1000, RATE))
    d6k = 20 * np.log10(ac.level_at(lsp[j][steady], 6000, RATE) / ac.level_at(card_down[steady], 6000, RATE))
    h.check(abs(d1k) < 0.1, "loudspeaker %d: the downlink's 1 kHz within 0.1 dB (got %+.3f dB)" % (j, d1k))
    h.check(d6k < -50, "loudspeaker %d: the downlink's 6 kHz at least 50 dB down (got %.1f dB)" % (j, d6k))


def band_db(x, lo, hi):
    spectrum = np.abs(np.fft.rfft(x)) ** 2
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    return 10 * np.log10(spectrum[(f >= lo) & (f < hi)].sum() + 1e-30)


in_band = band_db(card_up, 300, 3400) - band_db(mic, 300, 3400)
above = band_db(card_up, 5000, 8000) - band_db(mic, 5000, 8000)
h.check(abs(in_band) < 0.5, "the uplink carries the sentence's telephone band within 0.5 dB (got %+.2f dB)" % in_band)
h.check(above < -40, "the uplink's band above 5 kHz at least 40 dB down (got %.1f dB)" % above)

ac.check_main_window(h, run)
h.finish(run)
