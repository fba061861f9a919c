# References of the delta-E tab tests.  Usage:
#   medical_deltae_tabs_ref.py freqz <folder> <fs> <att>
#     reads grid.f64 [N] and filters.f64 [K][3] (alpha, beta, gamma of each
#     peak filter H = 1 + gamma (1 - A), A the second-order allpass
#     (-alpha + beta z^-1 + z^-2) / (1 + beta z^-1 - alpha z^-2)); writes
#     mag.f64 = att * prod_k |H_k| and phase.f64 = sum_k angle(H_k) in
#     degrees, each H_k from scipy.signal.freqz on the grid.
#   medical_deltae_tabs_ref.py design <fs> <fc> <bw> <gain>
#     prints alpha, beta, gamma of the closed-form peak filter.
#   medical_deltae_tabs_ref.py curves <folder>
#     writes the resonance curve files of the test: good.ini (2 sensors,
#     400 points from 7300 Hz to 7450 Hz) and hostile<k>.ini.
# Prints "ok" unless stated otherwise.
import sys

import numpy as np
from scipy.signal import freqz


def design(fs, fc, bw, g):
    v = 10.0 ** (g / 20.0)
    t = np.tan(np.pi * bw / fs)
    alpha = (t - 1.0) / (t + 1.0) if v >= 1.0 else (t - v) / (t + v)
    beta = -np.cos(2.0 * np.pi * fc / fs) * (1.0 - alpha)
    gamma = (v - 1.0) / 2.0
    return alpha, beta, gamma


def response(folder, fs, att):
    grid = np.fromfile(folder + "/grid.f64", dtype=np.float64)
    filters = np.fromfile(folder + "/filters.f64", dtype=np.float64).reshape(-1, 3)
    mag = np.full(len(grid), att)
    phase = np.zeros(len(grid))
    for alpha, beta, gamma in filters:
        a = np.array([1.0, beta, -alpha])
        b = a * (1.0 + gamma) - gamma * np.array([-alpha, beta, 1.0])
        _, h = freqz(b, a, worN=grid, fs=fs)
        mag *= np.abs(h)
        phase += np.angle(h, deg=True)
    mag.tofile(folder + "/mag.f64")
    phase.tofile(folder + "/phase.f64")
    print("ok")


def curves(folder):
    def sensor(s, L, f0=7300.0, f1=7450.0, freqs=None):
        out = ["fSensor%dResFrequencyBp = %.3f" % (s, 7368.0 + s), "fSensor%dResFrequencyBr = %.3f" % (s, 7376.0 + s),
               "fSensor%dBandwidth = 6.5" % s, "fSensor%dGaindBBp = 7.5" % s, "fSensor%dGaindBBr = -6.5" % s,
               "fSensor%dAttenuation = 2.5e-06" % s]
        f = np.linspace(f0, f1, max(L, 1)) if freqs is None else freqs
        for m in range(min(L, 400)):
            out.append("fSensor%dFrequency%d = %s" % (s, m + 1, f[m] if m < len(f) else f[-1]))
            out.append("fSensor%dConductance%d = %.9g" % (s, m + 1, 1e-6 * (1.0 + np.sin(0.01 * m + s))))
            out.append("fSensor%dPhase%d = %.9g" % (s, m + 1, 80.0 * np.cos(0.02 * m + s)))
        return out
    good = ["iNumSensor = 2", "iLengthMeasCurves = 400"] + sensor(1, 400) + sensor(2, 400, 7310.0, 7460.0)
    with open(folder + "/good.ini", "w") as fh:
        fh.write("\n".join(good) + "\n")
    files = [
        ["iNumSensor = 1", "iLengthMeasCurves = 1"] + sensor(1, 1),                      # 0 one point
        ["iNumSensor = 1", "iLengthMeasCurves = 1000000"] + sensor(1, 400),              # 1 too long
        ["iNumSensor = 1", "iLengthMeasCurves = 400"] + sensor(1, 400, 7400.0, 7400.0),  # 2 no span
        ["iNumSensor = 1", "iLengthMeasCurves = 400"] + sensor(1, 400, 7400.0, 7300.0),  # 3 descending
        ["iNumSensor = 1", "iLengthMeasCurves = 400"] + sensor(1, 100),                  # 4 points missing
        ["iNumSensor = 1", "iLengthMeasCurves = -7"] + sensor(1, 400),                   # 5 negative length
        ["iNumSensor = 1", "iLengthMeasCurves = 400"] + sensor(1, 400, freqs=["nan"] * 400),    # 6 NaN
        ["iNumSensor = 1", "iLengthMeasCurves = 400"] + sensor(1, 400, freqs=["1e39"] * 400),   # 7 overflow
        ["iNumSensor = 2147483647", "iLengthMeasCurves = 400"] + sensor(1, 400),         # 8 huge count
        ["iNumSensor = 1", "iLengthMeasCurves = 400"] + sensor(1, 400, 1.0, 1e9),        # 9 beyond fs/2
    ]
    for k, lines in enumerate(files):
        with open(folder + "/hostile%d.ini" % k, "w") as fh:
            fh.write("\n".join(lines) + "\n")
    with open(folder + "/hostile%d.ini" % len(files), "wb") as fh:
        fh.write(bytes(range(256)) * 4 + b"iLengthMeasCurves=\xff\xfe\x00 = 3\n")
    print("ok")


if sys.argv[1] == "freqz":
    response(sys.argv[2], float(sys.argv[3]), float(sys.argv[4]))
elif sys.argv[1] == "design":
    print("%.17g %.17g %.17g" % design(*[float(v) for v in sys.argv[2:6]]))
elif sys.argv[1] == "curves":
    curves(sys.argv[2])
