# Reference of the system simulation run through the core: a loudspeaker
# chirp heard one frame late through a room response, plus a local noise
# file, at the one simulated microphone.  Writes into the folder given:
#   h.fir      the response (int32 count, float32 samples)
#   noise.wav  16-bit local noise
#   chirp.f32  the loudspeaker signal (float32)
#   y.f64      the expected microphone signal (float64)
# and prints "ok".  Arguments: folder, frame shift, frames, sample rate.
import struct
import sys

import numpy as np
from scipy.io import wavfile
from scipy.signal import chirp, fftconvolve

folder, F, frames, fs = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
N = F * frames
rng = np.random.default_rng(77)
L = 500
h = (rng.standard_normal(L) * np.exp(-np.arange(L) / 80.0)).astype(np.float32)
with open(folder + '/h.fir', 'wb') as f:
    f.write(struct.pack('<i', L))
    f.write(h.astype('<f4').tobytes())

t = np.arange(N) / fs
x = (0.5 * chirp(t, f0=100.0, t1=t[-1], f1=6000.0)).astype(np.float32)
x.astype('<f4').tofile(folder + '/chirp.f32')

noise = rng.integers(-3000, 3000, size=N, dtype=np.int16)
wavfile.write(folder + '/noise.wav', int(fs), noise)

heard = fftconvolve(x.astype(np.float64), h.astype(np.float64))[:N]
y = np.zeros(N)
y[F:] = heard[:N - F]  # the loudspeakers reach the simulation one frame late
y += noise.astype(np.float64) / 32768.0
y.astype('<f8').tofile(folder + '/y.f64')
print('ok')
