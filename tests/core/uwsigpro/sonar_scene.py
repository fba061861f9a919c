#!/usr/bin/python3
"""Sonar scene model and receive-chain references (float64 numpy/scipy).

The scene: a linear or circular hydrophone array in the plane (positions as
the array setup defines them), a plane wave or point targets whose echoes
reach each hydrophone with a fractional delay (an FFT phase ramp over the
whole record).  The references model the receive chain from the
hydrophone frames on, independently of the C code:

  planewave OUT H R FS FRAMES ARRAY SPACING THETA WINDOW B DRES C K0 K1 SEED
      White noise arriving from THETA degrees (0 broadside, the look
      direction (sin, -cos)); ARRAY "ula" (elements SPACING m apart along
      x) or "circ" (radius SPACING m, elements every 360/H degrees from the
      x axis).  Writes OUT/hyd.f32 [frames][H][R] and OUT/power.f64
      [frames][B]: the delay-and-sum beam power of each frame: square-root
      Hann analysis of the last 2R samples, weights of the window type
      (0 rectangular, 1 Hann, 2 Hamming, 3 Blackman; summing to 1),
      beams DRES degrees apart centred on broadside, bins K0..K1, the power
      summed over the band and divided by R + 1.

  echo OUT H R FS FRAMES SPACING RANGE THETA SPEED C F0 PULSEFRAMES NOISE SEED
      One point target RANGE m away at THETA degrees closing at SPEED m/s
      in front of a linear array of H hydrophones SPACING m apart: the
      sent pulse (a Tukey-tapered tone of F0 Hz, PULSEFRAMES frames,
      written to OUT/pulse.f32) comes back 2 RANGE / C s later, compressed
      by eta = (C - SPEED) / (C + SPEED) (scipy.signal.resample), with
      white noise of standard deviation NOISE; OUT/hyd.f32 [frames][H][R].

  echoes OUT COUNT H R FS FRAMES SPACING C F0 PULSEFRAMES NOISE SEED
      COUNT targets as above at random ranges (20 .. 480 m), directions
      (-55 .. 55 degrees) and speeds (-8 .. 8 m/s): OUT/pulse.f32,
      OUT/hyd_<k>.f32 and OUT/truth.txt (range, direction, speed per line).

  txecho OUT FS R C RANGE THETA SPEED PINGFRAMES GAIN NOISE SEED
      The sonar's own pulses echoed by one point target: reads
      OUT/proj.f32 [frames][P][R] (the projector frames the sonar sent),
      OUT/txpos.f64 [2][P] and OUT/rxpos.f64 [2][H] (element positions, m).
      Per ping (PINGFRAMES frames, emitted from t_k on): the far field
      toward THETA is the sum of the projector signals, each advanced by
      its path difference (u . pos) / C; the target, RANGE m away at t = 0
      and closing at SPEED m/s, returns a sample emitted at t at
      tau0 + eta t (tau0 = 2 RANGE / (C + SPEED), eta = (C - SPEED) /
      (C + SPEED)), so the ping's field comes back compressed by eta
      (scipy.signal.resample), scaled by GAIN, delayed by tau0 + eta t_k
      less each hydrophone's advance (FFT phase ramps), plus white noise
      of standard deviation NOISE.  Writes OUT/hyd.f32 [frames][H][R] and
      prints per ping the echo's delay from the ping's start (samples).

  txechoes OUT FS R C PINGFRAMES GAIN NOISE SEED COUNT RMIN RMAX AMAX VMAX
      COUNT targets as txecho at random ranges (RMIN .. RMAX m), directions
      (-AMAX .. AMAX degrees) and speeds (-VMAX .. VMAX m/s): OUT/hyd_<k>.f32
      and OUT/truth.txt (range, direction, speed, the last ping's delay).

  ring OUT R M K0 K1 FRAMES
      The correlator's ring-slot sums, line by line: reads OUT/beam.f32
      [frames][R] (one beam's frames), OUT/ref.f32 [frames][R] (the copy's
      new frame per window frame, NaN rows: none), writes OUT/corr.f64
      [frames][R] the magnitude frames and OUT/direct.f64 [frames][R] the
      plain correlation sum_q ref[q] beam[(T - M + 1) R + m + q].

  fbsnr IN OUT R
      Reads IN (float32 input) and OUT (float32 output of an analysis and
      synthesis pair); prints the delay (samples) of the best match and the
      SNR in dB of the output against the delayed input.
"""
import sys

import numpy as np
from scipy.signal import windows


def sqrt_hann(n, r):
    i = np.arange(n)
    w = np.sqrt((np.cos(2 * np.pi * (i + 1) / (n + 1) - np.pi) + 1) / 2)
    # Scaled by R over the sum of squares, as the filterbanks scale it.
    return w * (r / np.sum(w * w))


def spatial_window(kind, n):
    if n == 1:
        return np.ones(1)
    if kind == 0:
        w = np.ones(n)
    elif kind == 1:
        w = windows.hann(n, sym=True)
    elif kind == 2:
        w = windows.hamming(n, sym=True)
    else:
        w = windows.blackman(n, sym=True)
    return w / np.sum(w)


def positions(kind, n, spacing):
    if kind == "ula":
        x = (np.arange(n) - (n - 1) / 2) * spacing
        return np.vstack([x, np.zeros(n)])
    phi = np.arange(n) * (2 * np.pi / n)
    return np.vstack([spacing * np.cos(phi), spacing * np.sin(phi)])


def beam_angles(b, dres):
    k0 = int((360.0 / dres - b) * 0.5 + 1)
    return np.radians((k0 + np.arange(b)) * dres - 180.0)


def planewave(out, h, r, fs, frames, array, spacing, theta, window, b, dres, c, k0, k1, seed):
    rng = np.random.default_rng(seed)
    pad = 4096
    length = frames * r + 2 * pad
    s = rng.standard_normal(length)
    pos = positions(array, h, spacing)
    u0 = np.array([np.sin(np.radians(theta)), -np.cos(np.radians(theta))])
    advance = (u0 @ pos) * fs / c  # samples each element hears the wave earlier
    spec = np.fft.rfft(s)
    f = np.arange(spec.size) / length
    hyd = np.empty((h, frames * r))
    for e in range(h):
        x = np.fft.irfft(spec * np.exp(2j * np.pi * f * advance[e]), length)
        hyd[e] = x[pad:pad + frames * r]
    hyd32 = hyd.astype(np.float32)
    np.ascontiguousarray(hyd32.reshape(h, frames, r).transpose(1, 0, 2)).tofile(out + "/hyd.f32")
    # The reference from the float32 frames the C chain gets.
    n = 2 * r
    win = sqrt_hann(n, r)
    phis = beam_angles(b, dres)
    u = np.vstack([np.sin(phis), -np.cos(phis)])
    tau = (u.T @ pos) * fs / c  # [beams][elements] samples
    k = np.arange(k0, k1 + 1)
    steer = np.exp(-2j * np.pi * k[None, None, :] * tau[:, :, None] / n)  # [b][e][k]
    w = spatial_window(window, h)
    hist = np.zeros((h, n))
    power = np.empty((frames, b))
    x64 = hyd32.astype(np.float64)
    for t in range(frames):
        hist = np.concatenate([hist[:, r:], x64[:, t * r:(t + 1) * r]], axis=1)
        spec_e = np.fft.rfft(hist * win[None, :], axis=1)[:, k0:k1 + 1]  # [e][k]
        beams = np.einsum("bek,e,ek->bk", steer, w, spec_e)
        power[t] = np.sum(np.abs(beams) ** 2, axis=1) / (r + 1)
    power.tofile(out + "/power.f64")


def make_pulse(r, fs, f0, pulse_frames):
    from scipy.signal.windows import tukey
    n_pulse = pulse_frames * r
    t = np.arange(n_pulse) / fs
    return (np.sin(2 * np.pi * f0 * t) * tukey(n_pulse, 0.2)).astype(np.float32)


def echo_frames(pulse, h, r, fs, frames, spacing, rng_m, theta, speed, c, noise, gen):
    from scipy.signal import resample
    eta = (c - speed) / (c + speed)
    pad = 256
    padded = np.concatenate([np.zeros(pad), pulse.astype(np.float64), np.zeros(pad)])
    echo_pulse = resample(padded, int(round(eta * padded.size)))
    length = frames * r + 4096
    base = np.zeros(length)
    start = 2048
    base[start:start + echo_pulse.size] = echo_pulse
    # Moves the pulse's first sample (at start + eta pad) to the echo's time.
    delay = 2 * rng_m / c * fs - eta * pad - start
    pos = positions("ula", h, spacing)
    u0 = np.array([np.sin(np.radians(theta)), -np.cos(np.radians(theta))])
    advance = (u0 @ pos) * fs / c
    spec = np.fft.rfft(base)
    f = np.arange(spec.size) / length
    hyd = np.empty((h, frames * r))
    for e in range(h):
        x = np.fft.irfft(spec * np.exp(-2j * np.pi * f * (delay - advance[e])), length)
        hyd[e] = x[:frames * r] + noise * gen.standard_normal(frames * r)
    return hyd.astype(np.float32).reshape(h, frames, r).transpose(1, 0, 2)


def echo(out, h, r, fs, frames, spacing, rng_m, theta, speed, c, f0, pulse_frames, noise, seed):
    gen = np.random.default_rng(seed)
    pulse = make_pulse(r, fs, f0, pulse_frames)
    pulse.tofile(out + "/pulse.f32")
    np.ascontiguousarray(echo_frames(pulse, h, r, fs, frames, spacing, rng_m, theta, speed, c, noise,
                                     gen)).tofile(out + "/hyd.f32")


def echoes(out, count, h, r, fs, frames, spacing, c, f0, pulse_frames, noise, seed):
    gen = np.random.default_rng(seed)
    pulse = make_pulse(r, fs, f0, pulse_frames)
    pulse.tofile(out + "/pulse.f32")
    with open(out + "/truth.txt", "w") as truth:
        for k in range(count):
            rng_m = gen.uniform(20.0, 480.0)
            theta = gen.uniform(-55.0, 55.0)
            speed = gen.uniform(-8.0, 8.0)
            truth.write("%.6f %.6f %.6f\n" % (rng_m, theta, speed))
            np.ascontiguousarray(echo_frames(pulse, h, r, fs, frames, spacing, rng_m, theta, speed, c, noise,
                                             gen)).tofile(out + "/hyd_%d.f32" % k)


def shifted(x, shift):
    """x delayed by shift samples (fractional, circular over x's length)."""
    spec = np.fft.rfft(x)
    f = np.arange(spec.size) / x.size
    return np.fft.irfft(spec * np.exp(-2j * np.pi * f * shift), x.size)


def load_transmit(out, r):
    txpos = np.fromfile(out + "/txpos.f64").reshape(2, -1)
    rxpos = np.fromfile(out + "/rxpos.f64").reshape(2, -1)
    p = txpos.shape[1]
    proj = np.fromfile(out + "/proj.f32", dtype=np.float32).astype(np.float64).reshape(-1, p, r)
    frames = proj.shape[0]
    return proj.transpose(1, 0, 2).reshape(p, frames * r), txpos, rxpos, frames


def txecho_frames(sent, txpos, rxpos, fs, r, frames, c, rng_m, theta, speed, ping_frames, gain, noise, gen):
    from scipy.signal import resample
    p, h = txpos.shape[1], rxpos.shape[1]
    u0 = np.array([np.sin(np.radians(theta)), -np.cos(np.radians(theta))])
    tx_adv = (u0 @ txpos) * fs / c
    rx_adv = (u0 @ rxpos) * fs / c
    eta = (c - speed) / (c + speed)
    tau0 = 2 * rng_m / (c + speed) * fs
    hyd = noise * gen.standard_normal((h, frames * r))
    pad = 512
    n_ping = ping_frames * r
    delays = []
    for t_k in range(0, frames * r, n_ping):
        seg = sent[:, t_k:t_k + n_ping]
        seg = np.concatenate([np.zeros((p, pad)), seg, np.zeros((p, pad))], axis=1)
        field = sum(shifted(seg[q], -tx_adv[q]) for q in range(p))
        comp = gain * resample(field, int(round(eta * field.size)))
        delays.append(tau0 + eta * t_k - t_k)
        # The padded field starts pad samples before the ping.
        delay = tau0 + eta * (t_k - pad)
        n0 = int(np.floor(delay)) - pad
        buf = np.concatenate([comp, np.zeros(2 * pad)])
        for e in range(h):
            x = shifted(buf, delay - rx_adv[e] - n0)
            lo, hi = max(n0, 0), min(n0 + buf.size, frames * r)
            if lo < hi:
                hyd[e, lo:hi] += x[lo - n0:hi - n0]
    return np.ascontiguousarray(hyd.astype(np.float32).reshape(h, frames, r).transpose(1, 0, 2)), delays


def txecho(out, fs, r, c, rng_m, theta, speed, ping_frames, gain, noise, seed):
    gen = np.random.default_rng(seed)
    sent, txpos, rxpos, frames = load_transmit(out, r)
    hyd, delays = txecho_frames(sent, txpos, rxpos, fs, r, frames, c, rng_m, theta, speed, ping_frames, gain, noise,
                                gen)
    hyd.tofile(out + "/hyd.f32")
    for d in delays:
        print("%.4f" % d)


def txechoes(out, fs, r, c, ping_frames, gain, noise, seed, count, rmin, rmax, amax, vmax):
    gen = np.random.default_rng(seed)
    sent, txpos, rxpos, frames = load_transmit(out, r)
    with open(out + "/truth.txt", "w") as truth:
        for k in range(count):
            rng_m = gen.uniform(rmin, rmax)
            theta = gen.uniform(-amax, amax)
            speed = gen.uniform(-vmax, vmax)
            hyd, delays = txecho_frames(sent, txpos, rxpos, fs, r, frames, c, rng_m, theta, speed, ping_frames, gain,
                                        noise, gen)
            hyd.tofile(out + "/hyd_%d.f32" % k)
            truth.write("%.6f %.6f %.6f %.4f\n" % (rng_m, theta, speed, delays[-1]))


def ring(out, r, m, k0, k1, frames):
    n = 2 * r
    beam = np.fromfile(out + "/beam.f32", dtype=np.float32).astype(np.float64).reshape(frames, r)
    refs = np.fromfile(out + "/ref.f32", dtype=np.float32).astype(np.float64).reshape(frames, r)
    q_slots = m - 1
    parts = np.zeros((m, r + 1), dtype=complex)
    slots = np.zeros((q_slots, r + 1), dtype=complex)
    copy_block = np.zeros(n)
    beam_block = np.zeros(n)
    count = 0
    corr = np.zeros((frames, r))
    band = slice(k0, k1 + 1)
    for d in range(frames):
        beam_block = np.concatenate([beam_block[r:], beam[d]])
        x = np.fft.rfft(beam_block)
        if not np.isnan(refs[d, 0]) and count + 1 <= m and d <= m:
            count += 1
            copy_block = np.concatenate([copy_block[r:], refs[d]])
            padded = np.concatenate([copy_block[:n - r], np.zeros(r)])
            parts[count - 1] = np.conj(np.fft.rfft(padded))
        q = d % q_slots
        slots[q, band] += parts[m - 1, band] * x[band]
        corr[d] = np.abs(np.fft.irfft(slots[q], n)[:r])
        for l in range(1, m - 1):
            slots[(q + l) % q_slots, band] += parts[m - 1 - l, band] * x[band]
        slots[q] = 0
        slots[q, band] = parts[0, band] * x[band]
    corr.tofile(out + "/corr.f64")
    # The plain correlation of the whole beam with the whole copy (valid
    # once every partition was complete before the slot started).
    ref_all = np.concatenate([row for row in refs if not np.isnan(row[0])])
    signal = beam.reshape(-1)
    lr = ref_all.size
    padded_signal = np.concatenate([np.zeros(lr), signal, np.zeros(lr)])
    full = np.correlate(padded_signal, ref_all, mode="valid")  # index j: lag j - lr
    direct = np.zeros((frames, r))
    for t in range(frames):
        lags = (t - m + 1) * r + np.arange(r)
        direct[t] = np.abs(full[lags + lr])
    direct.tofile(out + "/direct.f64")


def fbsnr(path_in, path_out, r):
    x = np.fromfile(path_in, dtype=np.float32).astype(np.float64)
    y = np.fromfile(path_out, dtype=np.float32).astype(np.float64)
    best = None
    for delay in range(0, 4 * r):
        xs = x[:x.size - delay]
        ys = y[delay:]
        skip = 4 * r
        e = ys[skip:] - xs[skip:]
        snr = 10 * np.log10(np.sum(xs[skip:] ** 2) / np.sum(e ** 2))
        if best is None or snr > best[1]:
            best = (delay, snr)
    print(best[0], "%.3f" % best[1])


def main():
    cmd = sys.argv[1]
    a = sys.argv[2:]
    if cmd == "planewave":
        planewave(a[0], int(a[1]), int(a[2]), float(a[3]), int(a[4]), a[5], float(a[6]), float(a[7]), int(a[8]),
                  int(a[9]), float(a[10]), float(a[11]), int(a[12]), int(a[13]), int(a[14]))
    elif cmd == "echo":
        echo(a[0], int(a[1]), int(a[2]), float(a[3]), int(a[4]), float(a[5]), float(a[6]), float(a[7]), float(a[8]),
             float(a[9]), float(a[10]), int(a[11]), float(a[12]), int(a[13]))
    elif cmd == "echoes":
        echoes(a[0], int(a[1]), int(a[2]), int(a[3]), float(a[4]), int(a[5]), float(a[6]), float(a[7]), float(a[8]),
               int(a[9]), float(a[10]), int(a[11]))
    elif cmd == "txecho":
        txecho(a[0], float(a[1]), int(a[2]), float(a[3]), float(a[4]), float(a[5]), float(a[6]), int(a[7]),
               float(a[8]), float(a[9]), int(a[10]))
    elif cmd == "txechoes":
        txechoes(a[0], float(a[1]), int(a[2]), float(a[3]), int(a[4]), float(a[5]), float(a[6]), int(a[7]),
                 int(a[8]), float(a[9]), float(a[10]), float(a[11]), float(a[12]))
    elif cmd == "ring":
        ring(a[0], int(a[1]), int(a[2]), int(a[3]), int(a[4]), int(a[5]))
    elif cmd == "fbsnr":
        fbsnr(a[0], a[1], int(a[2]))


if __name__ == "__main__":
    main()
