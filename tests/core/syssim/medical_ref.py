# References of the medical simulation tests.  Usage:
#   medical_ref.py chain <folder> <seed> <F> <frames>
#     the linear chain (DA converter, coil, desired field, AD converter,
#     sensor simulation off) in single precision as the core computes it,
#     with the converters' quantisation noise drawn from a model of the
#     core's uniform generator (random_ref.py: 32-bit LCG x' = 2147001325 x
#     + 715136305, value float(x') * 2^-31 - 1).  Writes drive.f32 [2][N]
#     (the drive the test feeds), out.f32 [2][N] (the expected output, bit
#     for bit) and
#     clean.f64 [2][N] = g_a (g_c g_d drive + desired) without noise.
#   medical_ref.py full <folder> <seed> <F> <frames>
#     the chain with every child made but the sensor models: one MI and one
#     flux-gate sensor, the chain's converters and coil, the desired field
#     plus the nerve response (nerve.f32, amplitude 0.5) triggered by input
#     row 2 in frame 10, the magnetic coupling of the sensor simulation
#     (coeffs.f64 [2][2][2][6]) with its selections' default maps, the
#     medical output selection's default map (MI, flux-gate, desired).
#     Writes drive3.f32 [3][N] and full.f64 [4][N].
#   medical_ref.py sos <folder> <S> <sections> <N>
#     reads coeffs.f64 [S][S][sections][6] (b0 b1 b2 1 a1 a2) and
#     x.f64 [S][N]; writes y.f64 [S][S][N], y[i][j] = sosfilt(sos(i, j), x[j]).
# Prints "ok".
import sys

import numpy as np
from scipy.signal import sosfilt

from random_ref import Uniform  # copied beside this script by the test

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
    rng = Uniform(seed)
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


def full(folder, seed, F, frames):
    N = F * frames
    t = np.arange(N)
    drive = np.zeros((3, N), dtype=np.float32)
    drive[0] = np.sin(2 * np.pi * 0.013 * t)
    drive[1] = 0.8 * np.cos(2 * np.pi * 0.031 * t)
    drive[2, 10 * F] = 5.0
    drive.tofile(folder + '/drive3.f32')
    nerve = np.fromfile(folder + '/nerve.f32', dtype=np.float32)
    sos_ = np.fromfile(folder + '/coeffs.f64').reshape(2, 2, 2, 6)
    rng = Uniform(seed)
    desired = np.zeros((2, N), dtype=np.float32)
    b = np.zeros((2, N))
    adc = np.zeros((2, N), dtype=np.float32)
    dac = np.zeros((2, N), dtype=np.float32)
    for k in range(frames):
        s_ = slice(k * F, (k + 1) * F)
        for i in range(2):
            dac[i, s_] = convert(rng, drive[i, s_], GAIN_DAC, DAC_LIMITS, DAC_BITS)
        pulse = np.zeros(F, dtype=np.float32)
        if 10 <= k < 10 + len(nerve) // F:
            pulse = (nerve[(k - 10) * F:(k - 9) * F] * f32(0.5)).astype(np.float32)
        for i in range(2):
            desired[i, s_] = (DESIRED[i] + pulse).astype(np.float32)
            additional = (dac[i, s_] * GAIN_COIL).astype(np.float32)
            b[i, s_] = desired[i, s_].astype(np.float64) + additional.astype(np.float64)
        # The ADC's draws of this frame come after the whole frame of the
        # DAC; the sensor simulation needs the whole signal (filter
        # histories), so the ADC noise is drawn here and added below.
        adc[:, s_] = np.stack([rng.symmetric(F) for _ in range(2)]) * f32(f32(0.5) * f32(16.0 / 4096.0))
    bf = b.astype(np.float32).astype(np.float64)
    # Internal rows: MI (caller row 1), flux-gate (caller row 0); row i gets
    # cascade (i, j) of caller row j for every j (the diagonal is silent).
    internal = [b[1].copy(), b[0].copy()]
    for i in range(2):
        for j in range(2):
            internal[i] += sosfilt(sos_[i, j], bf[j])
    measured = [internal[1].astype(np.float32), internal[0].astype(np.float32)]
    out = np.zeros((4, N))
    for i in range(2):
        y = (measured[i] * GAIN_ADC).astype(np.float32) + adc[i]
        out[i] = np.clip(y, ADC_LIMITS[0], ADC_LIMITS[1])
    out[2] = desired[0]
    out[3] = desired[1]
    out.tofile(folder + '/full.f64')


if sys.argv[1] == 'full':
    full(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
elif sys.argv[1] == 'chain':
    chain(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
else:
    sos(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
print('ok')
