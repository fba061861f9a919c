#!/usr/bin/python3
# Reference model of the DTMF detector in numpy: the analysis filterbank's
# history and Hann window, the power spectrum, the group decisions with the
# harmonic veto, the pair checks (share of the frame's power, twist) and
# the reporting rule, frame by frame.
#
#   dtmf_ref.py keys OUT.f32 OUT.i32 FS F N SEED     all 16 keys, 60 ms each with 60 ms gaps
#   dtmf_ref.py burst OUT.f32 OUT.i32 FS F N KEY MS  one burst of a key
#   dtmf_ref.py veto FS F N                          harmonic-veto thresholds (dB) of the 8 tones
# keys and burst write the signal (float32) and the model's steering value
# of every frame (int32); both print the reported keys, one line.
import sys
import numpy as np

LOW = [697, 770, 852, 941]
HIGH = [1209, 1336, 1477, 1633]
CODES = [[1, 2, 3, 0], [4, 5, 6, 0], [7, 8, 9, 0], [10, 11, 12, 0]]


def bin_of(f, fs, n):
    x = f / fs * n
    return int(np.floor(x + 0.5))


def window(n, f):
    # Hann over n + 1 points without its zero ends; its square root when
    # the history is twice the frame.
    i = np.arange(n, dtype=np.float64)
    w = 0.5 * (1.0 - np.cos(2.0 * np.pi * (i + 1) / (n + 1)))
    return np.sqrt(w) if n == 2 * f else w


def winner(psd, bins):
    s = sum(psd[b] for b in bins)
    for i, b in enumerate(bins):
        p = psd[b]
        if p > 8.0 * (s - p):
            return -1 if 4.0 * psd[2 * b] > p else i
    return -1


def valid_pair(psd, nb, lb, hb, fs, n):
    """The pair checks: the two tones (each its bin and two bins either
    side) hold at least 80 % of the frame's power up to 3.4 kHz, each at
    least 5 %, and neither is more than 10 dB above the other."""
    def energy(b):
        return sum(psd[k] for k in range(b - 2, b + 3) if 0 <= k < nb)
    total = np.sum(psd[:min(nb, int(3400.0 / fs * n) + 1)])
    el, eh = energy(lb), energy(hb)
    if total <= 0 or el + eh < 0.8 * total:
        return False
    if el < 0.05 * total or eh < 0.05 * total:
        return False
    return eh <= 10.0 * el and el <= 10.0 * eh


def frame_keys(x, fs, f, n):
    """The key seen in every frame (before the reporting rule)."""
    w = window(n, f)
    lb = [bin_of(t, fs, n) for t in LOW]
    hb = [bin_of(t, fs, n) for t in HIGH]
    hist = np.zeros(n)
    keys = []
    for j in range(len(x) // f):
        hist = np.concatenate([hist[f:], x[j * f:(j + 1) * f].astype(np.float64)])
        if not np.any(np.abs(hist) > 1e-30):
            keys.append(-1)
            continue
        spectrum = np.fft.rfft(w * hist)
        psd = np.zeros(n)
        psd[:n // 2 + 1] = spectrum.real ** 2 + spectrum.imag ** 2
        lo = winner(psd, lb)
        hi = winner(psd, hb) if lo >= 0 else -1
        ok = lo >= 0 and hi >= 0 and valid_pair(psd, n // 2 + 1, lb[lo], hb[hi], fs, n)
        keys.append(CODES[lo][hi] if ok else -1)
    return keys


def report(keys, space=2):
    prev, hold, out = -1, 0, []
    for k in keys:
        if k >= 0 and k == prev and hold == 0:
            out.append(k)
            hold = space
        else:
            out.append(-1)
            prev = k
            if hold > 0:
                hold -= 1
    return out


def tone_pair(lo, hi, samples, fs, amp=0.3, ph=(0.0, 0.0)):
    t = np.arange(samples) / fs
    return amp * np.sin(2 * np.pi * LOW[lo] * t + ph[0]) + amp * np.sin(2 * np.pi * HIGH[hi] * t + ph[1])


def write(x, steering, sig_path, steer_path):
    x.astype(np.float32).tofile(sig_path)
    np.asarray(steering, dtype=np.int32).tofile(steer_path)
    print(" ".join(str(k) for k in steering if k >= 0))


def main():
    cmd = sys.argv[1]
    if cmd == "keys":
        sig, steer, fs, f, n, seed = sys.argv[2], sys.argv[3], float(sys.argv[4]), int(sys.argv[5]), \
            int(sys.argv[6]), int(sys.argv[7])
        rng = np.random.default_rng(seed)
        on, off = int(0.06 * fs), int(0.06 * fs)
        parts = [np.zeros(off)]
        for lo in range(4):
            for hi in range(4):
                parts.append(tone_pair(lo, hi, on, fs, ph=tuple(rng.uniform(0, 2 * np.pi, 2))))
                parts.append(np.zeros(off))
        x = np.concatenate(parts)
        x = x + 0.003 * rng.standard_normal(len(x))  # 40 dB below the tones
        x = x.astype(np.float32)
        write(x, report(frame_keys(x, fs, f, n)), sig, steer)
    elif cmd == "burst":
        sig, steer, fs, f, n, key, ms = sys.argv[2], sys.argv[3], float(sys.argv[4]), int(sys.argv[5]), \
            int(sys.argv[6]), int(sys.argv[7]), float(sys.argv[8])
        lo, hi = [(r, c) for r in range(4) for c in range(4) if CODES[r][c] == key][0]
        x = np.concatenate([np.zeros(n), tone_pair(lo, hi, int(round(ms * 1e-3 * fs)), fs), np.zeros(2 * n)])
        x = x.astype(np.float32)
        write(x, report(frame_keys(x, fs, f, n)), sig, steer)
    elif cmd == "veto":
        fs, f, n = float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
        out = []
        # Tone g of the low group with the high tone 0, then tone g of the
        # high group with the low tone 0; the harmonic at twice the tone.
        for group in range(2):
            for g in range(4):
                lo, hi = (g, 0) if group == 0 else (0, g)
                base = (LOW if group == 0 else HIGH)[g]
                length = 3 * n

                def seen(db):
                    t = np.arange(length) / fs
                    x = tone_pair(lo, hi, length, fs) + 0.3 * 10 ** (db / 20) * np.sin(2 * np.pi * 2 * base * t)
                    x = x.astype(np.float32)
                    # Only the last frame matters: its history is the last n samples.
                    return frame_keys(x[-n - f:], fs, f, n)[-1] >= 0
                a, b = -40.0, 10.0
                assert seen(a) and not seen(b)
                for _ in range(40):
                    m = 0.5 * (a + b)
                    if seen(m):
                        a = m
                    else:
                        b = m
                out.append(0.5 * (a + b))
        print(" ".join("%.4f" % v for v in out))


main()
