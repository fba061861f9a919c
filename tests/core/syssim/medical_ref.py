# References of the medical simulation tests.  Usage:
#   medical_ref.py chain <folder> <seed> <F> <frames>
#     the linear chain (DA converter, coil, desired field, AD converter,
#     sensor simulation off) in single precision as the core computes it,
#     with the converters' quantisation noise drawn from a model of the
#     core's uniform generator (32-bit LCG x' = 2147001325 x + 715136305,
#     value float(x') * 2^-31 - 1).  Writes drive.f32 [2][N] (the drive the
#     test feeds), out.f32 [2][N] (the expected output, bit for bit) and
#     clean.f64 [2][N] = g_a (g_c g_d drive + desired) without noise.
#   medical_ref.py sos <folder> <S> <sections> <N>
#     reads coeffs.f64 [S][S][sections][6] (b0 b1 b2 1 a1 a2) and
#     x.f64 [S][N]; writes y.f64 [S][S][N], y[i][j] = sosfilt(sos(i, j), x[j]).
# Prints "ok".
import sys

import numpy as np
from scipy.signal import sosfilt

f32 = np.float32

# Gains, limits and bits of the chain; the test writes the same values
# into "syssim_medical.ini".
GAIN_DAC = f32(0.5)
GAIN_COIL = f32(1.5)
GAIN_ADC = f32(2.0)
DAC_LIMITS = (f32(-1.0), f32(1.0))
DAC_BITS = 24
ADC_LIMITS = (f32(-8.0), f32(8.0))
ADC_BITS = 12
DESIRED = (f32(0.25), f32(-0.125))


class Lcg:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def symmetric(self, n):
        out = np.empty(n, dtype=np.float32)
        for t in range(n):
            self.state = (2147001325 * self.state + 715136305) & 0xFFFFFFFF
            out[t] = f32(f32(self.state) * f32(2.0 ** -31)) - f32(1.0)
        return out


def convert(rng, x, gain, limits, bits):
    down, up = limits
    y = (x * gain).astype(np.float32)
    step = f32((up - down) / f32(2.0 ** bits))
    noise = (rng.symmetric(len(x)) * f32(f32(0.5) * step)).astype(np.float32)
    y = (y + noise).astype(np.float32)
    y = np.minimum(y, up)
    y = np.maximum(y, down)
    return y


def chain(folder, seed, F, frames):
    N = F * frames
    t = np.arange(N)
    drive = np.stack([np.sin(2 * np.pi * 0.013 * t), 0.8 * np.cos(2 * np.pi * 0.031 * t)]).astype(np.float32)
    drive.tofile(folder + '/drive.f32')
    rng = Lcg(seed)
    out = np.zeros((2, N), dtype=np.float32)
    for k in range(frames):
        s = slice(k * F, (k + 1) * F)
        dac = [convert(rng, drive[i, s], GAIN_DAC, DAC_LIMITS, DAC_BITS) for i in range(2)]
        measured = []
        for i in range(2):
            additional = (dac[i] * GAIN_COIL).astype(np.float32)
            total = np.float64(DESIRED[i]) + additional.astype(np.float64)
            measured.append(total.astype(np.float32))
        for i in range(2):
            out[i, s] = convert(rng, measured[i], GAIN_ADC, ADC_LIMITS, ADC_BITS)
    out.tofile(folder + '/out.f32')
    clean = np.stack([float(GAIN_ADC) * (float(GAIN_COIL) * float(GAIN_DAC) * drive[i].astype(np.float64)
                                         + float(DESIRED[i])) for i in range(2)])
    clean.tofile(folder + '/clean.f64')


def sos(folder, S, sections, N):
    c = np.fromfile(folder + '/coeffs.f64').reshape(S, S, sections, 6)
    x = np.fromfile(folder + '/x.f64').reshape(S, N)
    y = np.zeros((S, S, N))
    for i in range(S):
        for j in range(S):
            y[i, j] = sosfilt(c[i, j], x[j])
    y.tofile(folder + '/y.f64')


if sys.argv[1] == 'chain':
    chain(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
else:
    sos(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
print('ok')
