#!/usr/bin/python3
"""Reference model of the automatic gain control (numpy).

Usage: agc_ref.py gains <input.bin> <output.bin> F C K B ext vad a inc dec
       smooth peakinc peakdec gaininc gaindec snr upper lower peakdes needed

Input (float64): the mel weights as applied (B x K), the spectra (F x C x K
complex as re, im pairs), and with ext the noise spectra (F x C x K) and the
voice-activity spectra (F x C x K).  a, inc, dec are the own noise
estimator's per-frame factors, the rest the module's derived values (float32
numbers).  Output: per frame and channel the gain after the frame and 1 when
the frame took a gain step (else 0).

Band values only decide (speech, peak up or down), so they are formed in
float64; peaks, their mean and the gains are float32 products in the
module's order.
"""
import sys
import numpy as np

f32 = np.float32


def gains(args, data):
    F, C, K, B = (int(a) for a in args[:4])
    ext, vad = int(args[4]) != 0, int(args[5]) != 0
    a, inc, dec, smooth, pinc, pdec, ginc, gdec, snr, upper, lower, pdes = (f32(x) for x in args[6:18])
    needed = int(args[18])
    pos = 0
    w = data[pos:pos + B * K].reshape(B, K)
    pos += B * K
    spec = data[pos:pos + F * C * K * 2].reshape(F, C, K, 2).astype(np.float32)
    pos += F * C * K * 2
    if ext:
        noise = data[pos:pos + F * C * K].reshape(F, C, K)
        pos += F * C * K
        act = data[pos:pos + F * C * K].reshape(F, C, K)
    inv = f32(f32(1.0) / f32(B))
    peak = np.full((C, B), f32(0.01), dtype=np.float32)
    gain = np.ones(C, dtype=np.float32)
    smag = np.zeros((C, K))
    s_est = np.full((C, B), 0.5)
    n_est = np.full((C, B), 0.5)
    out = []
    for fr in range(F):
        mag = (np.abs(spec[fr, :, :, 0]) + np.abs(spec[fr, :, :, 1])).astype(np.float64)
        if ext:
            smag += float(smooth) * (mag - smag)
            band = smag @ w.T
            nband = noise[fr] @ w.T
            vband = act[fr] @ w.T
        else:
            x = mag @ w.T
            s_est += float(a) * (x + 1e-10 - s_est)
            n_est = np.maximum(1e-10, n_est * np.where(s_est > n_est, float(inc), float(dec)))
            band, nband = s_est, n_est
        for c in range(C):
            count = 0
            est = f32(0.0)
            for b in range(B):
                speech = vband[c, b] > 0.0 if (ext and vad) else band[c, b] > nband[c, b] * float(snr)
                if speech:
                    count += 1
                    peak[c, b] = f32(peak[c, b] * (pinc if band[c, b] > peak[c, b] else pdec))
                est = f32(est + f32(peak[c, b] * inv))
            step = count >= needed
            if step:
                g = f32(gain[c] * (gdec if f32(gain[c] * est) > pdes else ginc))
                if g >= upper:
                    g = upper
                if g <= lower:
                    g = lower
                gain[c] = g
            out += [float(gain[c]), 1.0 if step else 0.0]
    return np.array(out)


def main():
    cmd, fin, fout = sys.argv[1], sys.argv[2], sys.argv[3]
    args = [float(a) for a in sys.argv[4:]]
    data = np.fromfile(fin, dtype=np.float64)
    if cmd == "gains":
        out = gains(args, data)
    else:
        raise SystemExit("unknown command " + cmd)
    np.asarray(out, dtype=np.float64).tofile(fout)


if __name__ == "__main__":
    main()
