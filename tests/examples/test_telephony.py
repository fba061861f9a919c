"""The underwater telephony example: speech from the microphone goes out on
the projector shifted up into the 8-11 kHz band, the system simulation hands
the projector signal to the hydrophone, and the receive path shifts it back
down to the loudspeaker (the telephony's test mode runs both paths).

Expected, from the recorded microphone input with numpy:
- the projector carries the speech in the transmission band: at least 95 %
  of its energy between the configured shift and shift + 3.1 kHz;
- the loudspeaker carries the input delayed by 2 (N - R) + R samples (each
  of the two analysis-synthesis passes holds N - R samples, N = 4 R the
  telephony's FFT length, R the frame shift; the system simulation hands
  the projector frame on one frame later), found by cross-correlation within
  +-2 samples;
- at the input's level within 0.5 dB and with a correlation of at least
  0.99 in the 300-3000 Hz speech band (band-limited waveforms, delay
  removed), and a log-spectrogram correlation (32 ms frames, 300-3100 Hz,
  frames with speech) of at least 0.95 as an intelligibility proxy.
The run ends by itself with status 0 and no error message.
"""

import re
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_harness as h  # noqa: E402

h.parse_args()


def ini_number(path, key):
    for line in path.read_text().splitlines():
        line = line.split("%", 1)[0]
        if "=" in line:
            name, value = line.split("=", 1)
            if name.replace(" ", "") == key:
                return float(value)
    raise KeyError(key)


def read_float_wav(path):
    return h.read_float_wav(path).astype(float)


folder = h.example_dir("telephony")
fs = ini_number(folder / "parameters.ini", "fSampleRate")
R = int(ini_number(folder / "parameters.ini", "iFrameshift"))
shift = ini_number(folder / "sonar_processing_underwatertelephony.ini", "ModulationFreqShiftPMShiftCenterChan0PMSbb0")
expected_delay = 2 * (4 * R - R) + R

run = h.run_example("telephony", timeout=60, prepare=h.enable_log_file)
h.check(run.status == 0, "the telephony example ends by itself with status 0 (got %s)" % run.status)
errors = run.messages("Error")
h.check(not errors, "no error message (got %s)" % errors[:3])
recs = run.recordings()
h.check(len(recs) == 1, "one recording folder (got %d)" % len(recs))
mic = read_float_wav(recs[0] / "internal_ppfStdMicIn_0_ch_0.wav")
proj = read_float_wav(recs[0] / "internal_ppfProjOut_0_ch_0.wav")
lsp = read_float_wav(recs[0] / "internal_ppfLspOut_0_ch_0.wav")
h.check(len(mic) >= fs and np.sqrt(np.mean(mic ** 2)) > 0.01, "the microphone recording holds the speech")

P = np.abs(np.fft.rfft(proj)) ** 2
f = np.fft.rfftfreq(len(proj), 1 / fs)
in_band = P[(f >= shift - 50) & (f <= shift + 3150)].sum() / P.sum()
h.check(in_band >= 0.95, "the projector carries the speech between %.0f and %.0f Hz (%.1f %% of its energy)"
        % (shift, shift + 3100, 100 * in_band))

n = len(mic)
N = 1 << (2 * n - 1).bit_length()
fN = np.fft.rfftfreq(N, 1 / fs)


def speech_band(x):
    X = np.fft.rfft(x, N)
    X[(fN < 300) | (fN > 3000)] = 0
    return X


M, L = speech_band(mic), speech_band(lsp)
xcorr = np.fft.irfft(L * np.conj(M), N)[:n // 2]
delay = int(np.argmax(xcorr))
h.check(abs(delay - expected_delay) <= 2, "the loudspeaker is delayed by %d samples, 2 (N - R) + R = %d +-2 (%.2f ms)"
        % (delay, expected_delay, 1000 * delay / fs))
a = np.fft.irfft(M, N)[:n - delay]
b = np.fft.irfft(L, N)[delay:n]
gain_db = 10 * np.log10(np.dot(b, b) / np.dot(a, a))
corr = np.dot(a, b) / np.sqrt(np.dot(a, a) * np.dot(b, b))
h.check(abs(gain_db) <= 0.5, "the loudspeaker has the input's level in the speech band, 0 +-0.5 dB (got %+.2f dB)"
        % gain_db)
h.check(corr >= 0.99, "band-limited correlation with the input at least 0.99 (got %.4f)" % corr)


def log_spectrogram(x):
    window = np.hanning(1536)
    frames = np.array([x[i:i + 1536] * window for i in range(0, len(x) - 1536, 768)])
    S = np.abs(np.fft.rfft(frames, axis=1)) ** 2
    fw = np.fft.rfftfreq(1536, 1 / fs)
    return S[:, (fw >= 300) & (fw <= 3100)]


A = log_spectrogram(mic[:n - delay])
B = log_spectrogram(lsp[delay:n])
speech = A.sum(1) > 0.05 * A.sum(1).max()
proxy = np.corrcoef(np.log10(A[speech] + 1e-12).ravel(), np.log10(B[speech] + 1e-12).ravel())[0, 1]
h.check(proxy >= 0.95, "log-spectrogram correlation (intelligibility proxy) at least 0.95 over %d frames (got %.3f)"
        % (speech.sum(), proxy))
h.finish(run)
