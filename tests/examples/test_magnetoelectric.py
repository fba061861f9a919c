"""The magnetoelectric example: a magnetoelectric sensor read out by magnetic
frequency conversion, simulated by the system simulation, in a loop with the
ME signal processing that excites it and demodulates it, the cardiology
averaging its heart beats and the ME sensor window open.

Checks, against expectations of its own (numpy/scipy on the example's own
files and parameters):
- the run ends by itself with status 0;
- the excitation field at the sensor is the generator's carrier through the
  coil: a sine of the generator's frequency and amplitude times the coil's
  gain (amplitude within 0.1 %, frequency within 0.01 Hz);
- the heart's field at the sensor is signals/mcg.wav times the wave reader's
  gain (within 1e-9 T);
- the sensor signal equals the magnetostriction curve of the example's INI
  file (its Newton coefficients and nodes, evaluated here) at the total field
  (within 1e-5 of its 0.03 range);
- the demodulated signal equals that sensor signal mixed with the carrier
  and low-passed by the demodulator's filter (4 cascades of a 12th-order
  Butterworth low-pass at 100 Hz, designed here with scipy): error below
  1 % of its RMS; and it carries the heart beats: its correlation with the
  heart's field (at the best lag, under 100 ms) is above 0.99;
- the ME sensor window's picture shows data: the averaged MCG curve (red)
  spans more than half of its width.
"""

import re
import sys
import wave
from pathlib import Path

import numpy as np
from scipy.signal import butter, sosfilt

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_harness as h  # noqa: E402

h.parse_args()
folder = h.example_dir("magnetoelectric")


def value(file_name, key):
    return h.ini_value(folder / file_name, key)


FS = float(value("parameters.ini", "fSampleRate"))
CARRIER_HZ = float(value("medsigpro_mesigpro.ini", "SiggenSingenpfFreq0"))
CARRIER_AMPLITUDE = float(value("medsigpro_mesigpro.ini", "SiggenSingenpfAmplitude0"))
COIL_GAIN = float(value("syssim_medical.ini", "SimMedicalCoilpfGain0"))
HEART_GAIN = 10 ** (float(value("syssim_medical.ini", "SimMedicalSiggenMEDesiredWavreaderGaindB0")) / 20)
CUTOFF = float(value("medsigpro_mesigpro.ini", "PreproTimeDemodfCutoffLow"))
SECTIONS = int(value("medsigpro_mesigpro.ini", "PreproTimeDemodiNumBiquads"))
# The pre-processing's calibration of its two channels to microtesla.
CALIBRATION = [10 ** (float(value("medsigpro_mesigpro.ini", "PreproGainAndDelayGain%d" % c)) / 20) for c in (0, 1)]
NL = "SimMedicalSenSimMeSimMfcNlmagneto0"
NL_FILE = "syssim_medical_mesim_mfc_nlmagneto.ini"
ORDER = int(value(NL_FILE, "SimMedicalSenSimMeSimMfcNlmagnetoiPolynomialOrder"))
NODES = np.array([float(value(NL_FILE, "%sfMagnetostrictionX%d" % (NL, i))) for i in range(ORDER + 1)])
COEFFS = np.array([10 ** (float(value(NL_FILE, "%sfNewtonCoefficient%d" % (NL, i))) / 20)
                   * (1 if value(NL_FILE, "%sbNewtonCoefficientPositive%d" % (NL, i)) == "true" else -1)
                   for i in range(ORDER + 1)])


def magnetostriction(x):
    """The Newton polynomial over the curve's nodes, input clamped to them."""
    x = np.clip(x, NODES[0], NODES[-1])
    out, term = np.zeros_like(x), np.ones_like(x)
    for c, node in zip(COEFFS, NODES):
        out += c * term
        term = term * (x - node)
    return out


with wave.open(str(folder / "signals" / "mcg.wav"), "rb") as w:
    heart_file = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768.0

run = h.run_example("magnetoelectric", timeout=120, pictures=True, xvfb=True)
h.check(run.status == 0, "the example ends by itself with status 0 (got %s)" % run.status)
h.check(run.lines("Shutdown completed."), "the program shut down in order")
recs = run.recordings()
h.check(len(recs) == 1, "one recording folder (got %d)" % len(recs))


def recorded(name):
    path = recs[0] / ("internal_%s.tvb" % name)
    h.check(path.is_file(), "%s was recorded" % name)
    x = np.asarray(h.read_tvb(path), dtype=float)
    return x.transpose(1, 0, 2).reshape(x.shape[1], -1)


heart = recorded("ppfDesiredB")[0]
excitation = recorded("ppfAdditionalB")[0]
sensor = recorded("ppfMeasured")[0]
preprocessed = recorded("ppfMePreprocessed")
reference_pt, demodulated = preprocessed[0], preprocessed[1]
n = np.arange(len(excitation))

# The excitation: a sine of the carrier's frequency and amplitude x coil gain
# (least squares over the frames after the first).
live = n >= 64
spectrum = np.abs(np.fft.rfft(excitation[live] * np.hanning(live.sum()), 1 << 20))
peak_hz = np.argmax(spectrum) * FS / (1 << 20)
basis = np.stack([np.cos(2 * np.pi * CARRIER_HZ * n / FS), np.sin(2 * np.pi * CARRIER_HZ * n / FS)], 1)
coef, *_ = np.linalg.lstsq(basis[live], excitation[live], rcond=None)
amplitude = np.hypot(*coef)
expected_amplitude = CARRIER_AMPLITUDE * COIL_GAIN
h.check(abs(peak_hz - CARRIER_HZ) < 0.01, "the excitation field is at %.4f Hz (carrier %.1f Hz)" % (peak_hz, CARRIER_HZ))
h.check(abs(amplitude / expected_amplitude - 1) < 1e-3,
        "its amplitude %.6g T equals the carrier's %.3g x coil gain %.3g within 0.1 %%"
        % (amplitude, CARRIER_AMPLITUDE, COIL_GAIN))

# The heart's field: the file times the reader's gain, from the first
# sample (the last frame, played after the file's end, is left out).
end = min(len(heart), len(heart_file)) - 64
err = np.max(np.abs(heart[:end] - heart_file[:end] * HEART_GAIN))
h.check(err < 1e-9, "the heart's field is signals/mcg.wav x %.3g (error %.2g T)" % (HEART_GAIN, err))
heart, excitation, sensor, demodulated = heart[:end], excitation[:end], sensor[:end], demodulated[:end]
reference_pt = reference_pt[:end]
err = np.max(np.abs(reference_pt - heart * CALIBRATION[0]))
h.check(err < 1e-3 * np.max(reference_pt), "medical input 0 carries the heart's field, in uT (error %.2g uT)" % err)

model = magnetostriction(heart + excitation)
err = np.max(np.abs(sensor - model))
h.check(err < 1e-5, "the sensor signal follows the magnetostriction curve (error %.2g of a range %.3g)"
        % (err, np.ptp(sensor)))

reference = excitation / COIL_GAIN  # the carrier sent, as the pre-processing takes it
sos = butter(2 * SECTIONS, CUTOFF, fs=FS, output="sos")
expected = model * reference
for _ in range(4):
    expected = sosfilt(sos, expected)
expected *= CALIBRATION[1]
rms = np.sqrt(np.mean(demodulated ** 2))
err = np.sqrt(np.mean((demodulated - expected) ** 2))
h.check(err < 0.01 * rms, "the demodulated signal (RMS %.3g) equals the synchronous demodulation of the sensor "
        "signal within %.2g (1 %% allowed)" % (rms, err))
settled = slice(int(2 * FS), None)
lags = range(0, int(0.1 * FS))
corr = [np.corrcoef(demodulated[settled][lag:], heart[settled][:len(heart[settled]) - lag])[0, 1] for lag in lags]
lag = int(np.argmax(np.abs(corr)))
h.check(abs(corr[lag]) > 0.99, "it carries the heart's field: correlation %.4f at a lag of %d ms"
        % (corr[lag], 1000 * lag / FS))

# The calibrated sensor: its signal, at the demodulator's delay, is the
# heart's field in microtesla plus an offset (the curve's odd part at the
# excitation alone): slope within 2 % of 1.
k = lag
fit, *_ = np.linalg.lstsq(np.stack([reference_pt[settled][:len(reference_pt[settled]) - k],
                                    np.ones(len(reference_pt[settled]) - k)], 1),
                          demodulated[settled][k:], rcond=None)
h.check(abs(fit[0] - 1) < 0.02, "the calibrated sensor reads the heart's field (R peak %.1f uT) with a slope of %.4f "
        "(1 within 2 %%) and an offset of %.2f uT" % (reference_pt.max(), fit[0], fit[1]))

window = h.picture(run, "TovixExoWindow")
h.check(window is not None, "a picture of the ME sensor window was saved (%s)" % [p.name for p in run.pictures])
image = h.read_png(window)
h.check(h.distinct_colours(image) > 200, "the ME sensor window shows data (%d colours)" % h.distinct_colours(image))
# The averaged MCG is drawn in red across the time-domain plot; without a
# live beat only the legend's small red square is there.
rgb = image[..., :3].astype(int)
red = np.flatnonzero(((rgb[..., 0] > 180) & (rgb[..., 1] < 80) & (rgb[..., 2] < 80)).any(axis=0))
span = (red.max() - red.min()) / image.shape[1] if len(red) else 0.0
h.check(span > 0.5, "the averaged MCG is drawn across the plot (red over %.0f %% of the width)" % (100 * span))
h.finish(run)
