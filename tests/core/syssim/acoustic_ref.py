# Reference of the acoustic simulation's loudspeaker path: two loudspeakers,
# two microphones, a room response per pair, then a gain and a whole-sample
# delay per microphone.  Writes into the folder given:
#   h<i>To<j>.fir  responses (int32 count, float32 samples)
#   x.f32          loudspeaker signals [2][N] (float32)
#   y.f64          expected microphone signals [2][N] (float64)
#   noise.wav      16-bit local noise, two channels
#   noise.f64      the same samples as values (sample / 32768)
#   zeros.fir      a silent response (one zero tap)
# and prints "ok".
import struct
import sys

import numpy as np
from scipy.io import wavfile
from scipy.signal import fftconvolve

folder = sys.argv[1]
rng = np.random.default_rng(1234)
N = 64 * 40
L = 300
gains_db = [-6.0, 3.0]
delays = [16, 8]  # samples: 1 ms and 0.5 ms at 16 kHz

h = rng.standard_normal((2, 2, L)).astype(np.float32) * np.exp(-np.arange(L) / 60.0).astype(np.float32)
for i in range(2):
    for j in range(2):
        with open('%s/h%dTo%d.fir' % (folder, i, j), 'wb') as f:
            f.write(struct.pack('<i', L))
            f.write(h[i, j].astype('<f4').tobytes())

with open(folder + '/zeros.fir', 'wb') as f:
    f.write(struct.pack('<i', 1))
    f.write(np.zeros(1, dtype='<f4').tobytes())

x = (0.3 * rng.standard_normal((2, N))).astype(np.float32)
x.astype('<f4').tofile(folder + '/x.f32')

y = np.zeros((2, N))
for j in range(2):
    acc = np.zeros(N)
    for i in range(2):
        acc += fftconvolve(x[i].astype(np.float64), h[i, j].astype(np.float64))[:N]
    acc *= 10.0 ** (gains_db[j] / 20.0)
    y[j, delays[j]:] = acc[:N - delays[j]]
y.astype('<f8').tofile(folder + '/y.f64')

noise = rng.integers(-12000, 12000, size=(N, 2), dtype=np.int16)
wavfile.write(folder + '/noise.wav', 16000, noise)
(noise.T.astype(np.float64) / 32768.0).astype('<f8').tofile(folder + '/noise.f64')
print('ok')
