# References of the ME signal analysis, input spectrum analyser and system
# analysis tests.
#
# windows <file> <n5> <n7>: the file holds (float32) the module's 5-term
#   flat-top window of n5 samples, then its 7-term window of n7 samples.
#   Prints the largest difference of each to scipy's general_cosine (sym=False)
#   and each window's equivalent noise bandwidth in bins (float64 sums).
# welch <file> <n> <fs> <nperseg>: white noise (float32, n samples); prints
#   the median over the bins of scipy.signal.welch(window='flattop') (density,
#   one-sided).
# floor <file> <W> <s> <thr> <a_noise> <a_signal>: the file holds (float32)
#   the smoothed PSD of the band and the module's floor (W values each);
#   prints the largest relative difference of the floor to a float64 model.
# sysana <json> <out>: runs a float32 model of the scenario sequencer for the
#   frames and channels the json gives and writes per frame and channel the
#   ten values sine on, sine frequency, sine amplitude, DC on, DC level, chirp
#   on, chirp amplitude, wave on, amplitude act, phase act (float32).
# wav <path> <fs> <n> <seed>: writes a mono float32 wave file of n samples
#   of uniform noise in [-0.5, 0.5) with scipy.io.wavfile.
import json
import sys

import numpy as np
from scipy import signal
from scipy.io import wavfile

F5 = [1, 1.93, 1.29, 0.388, 0.028]
F7 = [1, 1.96760033, 1.57983607, 0.81123644, 0.22583558, 0.02773848, 0.00090360]


def enbw(w):
    w = w.astype(np.float64)
    return len(w) * np.sum(w * w) / np.sum(w) ** 2


mode = sys.argv[1]
if mode == "windows":
    path, n5, n7 = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    d = np.fromfile(path, dtype=np.float32)
    w5, w7 = d[:n5], d[n5:n5 + n7]
    r5 = signal.windows.general_cosine(n5, F5, sym=False)
    r7 = signal.windows.general_cosine(n7, F7, sym=False)
    print("%.3e %.3e %.6f %.6f" % (np.max(np.abs(w5 - r5)), np.max(np.abs(w7 - r7)), enbw(w5), enbw(w7)))
elif mode == "welch":
    path, n, fs, nperseg = sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
    x = np.fromfile(path, dtype=np.float32)[:n].astype(np.float64)
    f, p = signal.welch(x, fs=fs, window="flattop", nperseg=nperseg, scaling="density")
    print("%.9e" % np.median(p[1:-1]))
elif mode == "floor":
    path, W, s = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    thr, an, asg = float(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7])
    d = np.fromfile(path, dtype=np.float32).astype(np.float64)
    x, y = d[:W], d[W:2 * W]
    out = np.zeros(W)
    out[s] = x[s]
    for k in range(s + 1, W):
        a = an if x[k] > thr * out[k - 1] else asg
        out[k] = (1 - a) * out[k - 1] + a * x[k]
    out[W - 1] = 0.5 * x[W - 1] + 0.5 * out[W - 1]
    for k in range(W - 2, s - 1, -1):
        a = an if out[k] > thr * out[k + 1] else asg
        out[k] = (1 - a) * out[k + 1] + a * out[k]
    print("%.3e" % np.max(np.abs(y[s:] - out[s:]) / np.abs(out[s:])))
elif mode == "sysana":
    cfg = json.load(open(sys.argv[2]))
    f32 = np.float32
    N, fs, C, S = cfg["N"], f32(cfg["fs"]), cfg["channels"], cfg["scenarios"]
    names = ["DISABLED", "OFF", "DC", "SINE", "CHIRP", "STEP", "RAMP", "WAV", "NOISE"]
    modes = [[1] * C for _ in range(S)] + [[0] * C]
    for key, text in cfg["modes"].items():
        sc, ch = map(int, key.split(","))
        modes[sc][ch] = names.index(text) if text in names else 0

    def table(name):
        t = [[f32(0)] * C for _ in range(S)]
        for key, v in cfg.get(name, {}).items():
            sc, ch = map(int, key.split(","))
            t[sc][ch] = f32(v)
        return t

    a0, a1, astep, atime = table("start"), table("stop"), table("stepamp"), table("steptime")
    fr0 = table("freq")
    times = [f32(v) for v in cfg["times"]]
    two_pi = f32(6.2831853)
    dt = f32(N) / fs
    amp = [a0[0][c] for c in range(C)]
    ph = [f32(0)] * C
    cnt = [0] * C
    sc, step = 0, 0
    sine_on, sine_f, sine_a = [0] * C, [f32(0)] * C, [f32(0)] * C
    dc_on, dc_a = [0] * C, [f32(0)] * C
    ch_on, ch_a = [0] * C, [f32(0)] * C
    wav_on = [0] * C
    out = []

    def stepamp(scp, c):
        if f32(cnt[c]) * dt >= atime[scp][c]:
            amp[c] = f32(amp[c] + astep[scp][c])
            cnt[c] = 0
        else:
            cnt[c] += 1

    for frame in range(cfg["frames"]):
        row = min(sc, S)
        scp = min(sc, S - 1)
        for c in range(C):
            m = modes[row][c]
            if m == 0:
                sine_on[c] = dc_on[c] = ch_on[c] = wav_on[c] = 0
                continue
            if m in (7, 8):
                sine_on[c] = dc_on[c] = ch_on[c] = wav_on[c] = 1
                continue
            sine_on[c] = dc_on[c] = ch_on[c] = 1
            wav_on[c] = 0
            if m == 1:
                dc_a[c] = sine_a[c] = sine_f[c] = ch_a[c] = f32(0)
                amp[c] = ph[c] = f32(0)
            elif m == 2:
                dc_a[c] = a0[scp][c]
                sine_a[c] = sine_f[c] = ch_a[c] = f32(0)
                amp[c] = a0[scp][c]
                ph[c] = f32(0)
            elif m == 3:
                f0 = fr0[scp][c]
                sine_f[c] = f0
                dc_a[c] = ch_a[c] = f32(0)
                stepamp(scp, c)
                if abs(f32(amp[c] - a0[scp][c])) > abs(f32(a1[scp][c] - a0[scp][c])):
                    amp[c] = a1[scp][c]
                sine_a[c] = amp[c]
                p = f32(ph[c] + f32(f32(f32(f0 * two_pi) * f32(N)) / fs))
                if p > two_pi:
                    p = f32(p - f32(f32(1) + np.floor(f32(p / two_pi))) * two_pi)
                elif p < -two_pi:
                    p = f32(p + f32(f32(1) + np.floor(f32(abs(p) / two_pi))) * two_pi)
                ph[c] = p
            elif m == 5:
                dc_a[c] = amp[c]
                stepamp(scp, c)
                if abs(amp[c]) >= abs(a1[scp][c]):
                    amp[c] = a1[scp][c]
                sine_a[c] = sine_f[c] = ch_a[c] = f32(0)
                ph[c] = f32(0)
            elif m == 6:
                dc_a[c] = amp[c]
                if atime[scp][c] > 0:
                    astep[scp][c] = f32(f32(f32(f32(a1[scp][c] - a0[scp][c]) / atime[scp][c]) * f32(N)) / fs)
                    amp[c] = f32(amp[c] + astep[scp][c])
                    if abs(f32(amp[c] - a0[scp][c])) >= abs(f32(a1[scp][c] - a0[scp][c])):
                        amp[c] = a1[scp][c]
                else:
                    amp[c] = a1[scp][c]
                sine_a[c] = sine_f[c] = ch_a[c] = f32(0)
                ph[c] = f32(0)
        if sc >= S:
            modes[S] = [1] * C
        elif f32(f32(step) * dt) >= times[sc]:
            for c in range(C):
                cnt[c] = 0
                if sc + 1 < S:
                    amp[c] = a0[sc + 1][c]
                ph[c] = f32(0)
            sc += 1
            step = 0
        else:
            step += 1
        for c in range(C):
            out += [sine_on[c], sine_f[c], sine_a[c], dc_on[c], dc_a[c], ch_on[c], ch_a[c], wav_on[c], amp[c], ph[c]]
    np.array(out, dtype=np.float32).tofile(sys.argv[3])
    print("ok")
elif mode == "wav":
    path, fs, n, seed = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    x = (np.random.default_rng(seed).random(n) - 0.5).astype(np.float32)
    wavfile.write(path, fs, x)
    print("ok")
