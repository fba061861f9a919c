# Recorded pings of a complex baseband tone, and the spectral reference of
# the reader's output.
#   write <folder> <files> <H> <S> <rate> <tone Hz> <amplitude>
#       writes tone_<k>.sig, k = 0 ... files - 1, one ping each: every
#       hydrophone records a * e^(j 2 pi f n / rate), rounded to int16, the
#       phase running on from file to file
#   echo <folder> <files> <H> <S> <rate> <delay s> <pulse s> <amplitude> <noise> <seed>
#       writes echo_<k>.sig, one ping each: every hydrophone records the
#       same complex envelope (a broadside echo at the reader's centre
#       frequency): a Hann window of <pulse s> starting <delay s> into the
#       ping, times <amplitude>, plus complex white noise of standard
#       deviation <noise> per part, rounded to int16
#   ref <output.f32> <rate in> <rate out> <centre Hz> <tone Hz> <amplitude> <skip>
#       the output (float32 samples of one hydrophone) after <skip> samples
#       and numpy's model of it (2 Re{resample_poly(z) e^(j 2 pi fc n / fs)})
#       over as many samples: prints the frequency of each FFT peak (Hz) and
#       each peak's amplitude (a Hann-windowed sine's)
import struct
import sys

import numpy as np
from scipy import signal

if sys.argv[1] == "write":
    folder, files, h, s, rate, tone, amp = sys.argv[2], *map(int, sys.argv[3:6]), *map(float, sys.argv[6:9])
    n0 = 0
    for k in range(files):
        n = np.arange(n0, n0 + s)
        z = amp * np.exp(2j * np.pi * tone * n / rate)
        re, im = np.round(z.real).astype(int), np.round(z.imag).astype(int)
        data = bytearray(b"$SIGNAL_FILE\nSampleRate = %d\nArray Size = %d * %d\n$DATA\n" % (rate, h, s))
        for i in range(s):
            data += struct.pack("<hh", re[i], im[i]) * h
        open("%s/tone_%d.sig" % (folder, k), "wb").write(bytes(data))
        n0 += s
elif sys.argv[1] == "echo":
    folder, files, h, s, rate = sys.argv[2], *map(int, sys.argv[3:7])
    delay, pulse, amp, noise, seed = *map(float, sys.argv[7:11]), int(sys.argv[11])
    gen = np.random.default_rng(seed)
    t = np.arange(s) / rate - delay
    env = np.where((t >= 0) & (t < pulse), 0.5 - 0.5 * np.cos(2 * np.pi * t / pulse), 0.0) * amp
    for k in range(files):
        data = bytearray(b"$SIGNAL_FILE\nSampleRate = %d\nArray Size = %d * %d\n$DATA\n" % (rate, h, s))
        re = np.round(env[:, None] + noise * gen.standard_normal((s, h))).astype(int)
        im = np.round(noise * gen.standard_normal((s, h))).astype(int)
        for i in range(s):
            for b in range(h):
                data += struct.pack("<hh", re[i, b], im[i, b])
        open("%s/echo_%d.sig" % (folder, k), "wb").write(bytes(data))
else:
    path, rate_in, rate_out, fc, tone, amp, skip = sys.argv[2], *map(float, sys.argv[3:9])
    y = np.fromfile(path, dtype="<f4").astype(float)[int(skip):]
    m = len(y)
    up = int(round(rate_out / rate_in))
    n = np.arange(m // up + 200)
    z = np.round(amp * np.exp(2j * np.pi * tone * n / rate_in))
    zr = signal.resample_poly(z, up, 1)[100 * up:100 * up + m]
    ref = 2 * np.real(zr * np.exp(2j * np.pi * fc * np.arange(m) / rate_out))
    out = []
    for x in (y, ref):
        w = np.hanning(m)
        spec = np.abs(np.fft.rfft(x * w)) * 2 / np.sum(w)
        k = int(np.argmax(spec))
        out += [k * rate_out / m, spec[k]]
    print("%.3f %.6g %.3f %.6g %.6g" % (out[0], out[1], out[2], out[3], rate_out / m))
