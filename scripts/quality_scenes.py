#!/usr/bin/env python3
"""Writes the echo-cancellation quality scenes (16 kHz, 16-bit WAV) into a folder.

Usage: quality_scenes.py FOLDER

Every scene is a subfolder with far.wav (the loudspeaker signal), mic.wav (echo
plus near-end noise, plus the near-end talker where there is one), echo.wav
(the echo alone), near.wav (the near-end talker alone, silent where there is
none), noise.wav and scene.txt (key = value lines: room, noise, the double-talk
interval, the time of the echo-path change, the echo's active level).

Far-end and near-end speech come from espeak-ng (two voices, sentences with
pauses between them), the room responses from a shoebox image-source model
(RT60 by Sabine's absorption, fractional delays by Hann-windowed sinc).  The
near-end noise (white, pink or babble) lies 30 dB below the echo.  Everything
is drawn from fixed seeds, so two runs write the same files.

The subfolder nr holds the noise-reduction scenes (see
noise_reduction_scenes).
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import wavfile
from scipy.signal import butter, fftconvolve, lfilter, resample_poly

FS = 16000
C = 343.0

SENTENCES = [
    "The window in the back seat does not close all the way.",
    "Please call me back when you reach the next town.",
    "We measured the level in the cabin at every speed.",
    "Turn left at the second light and park behind the shop.",
    "The meeting moved to Thursday afternoon at three.",
    "Nobody noticed that the heater had been running all night.",
    "Bring the blue folder and the spare keys to the office.",
    "The road along the river is closed for repairs until May.",
    "She read the numbers twice before she signed the form.",
    "A quiet engine makes a long drive much less tiring.",
    "The children were asleep before we left the motorway.",
    "Write down the address, the phone line keeps dropping.",
    "It rained so hard that the wipers could not keep up.",
    "Our train leaves early, so we should pack tonight.",
    "He tuned the radio until the voice was clear again.",
    "The last bridge before the border has a toll.",
]

# Far-end talker, near-end talker, and the talkers of the babble.
FAR_VOICE = "en-us+m3"
NEAR_VOICE = "en-gb+f3"
BABBLE_VOICES = ["en-us+f2", "en-gb-scotland+m1", "en-gb-x-rp+f4", "en+m7", "en-us+m5", "en-gb+f1"]

ROOMS = {
    # name: (dimensions m, loudspeaker, microphone, second microphone position, RT60 s)
    "car": ((2.6, 1.6, 1.2), (0.45, 0.30, 0.55), (1.05, 0.80, 0.95), (1.60, 0.55, 0.85), 0.16),
    "office": ((5.2, 4.1, 2.9), (1.20, 1.00, 1.10), (2.90, 2.30, 1.40), (3.80, 1.40, 1.25), 0.38),
}


def speak(text, voice, speed=160, pitch=None):
    """One utterance from espeak-ng at 16 kHz, float64, peak near 1."""
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "s.wav")
        cmd = ["espeak-ng", "-v", voice, "-s", str(speed), "-w", path]
        if pitch is not None:
            cmd += ["-p", str(pitch)]
        subprocess.run(cmd + [text], check=True)
        rate, x = wavfile.read(path)
    x = x.astype(np.float64) / 32768.0
    if x.ndim > 1:
        x = x[:, 0]
    g = np.gcd(FS, rate)
    x = resample_poly(x, FS // g, rate // g)
    # Trim espeak's own leading and trailing silence.
    nz = np.flatnonzero(np.abs(x) > 1e-3)
    return x[nz[0]:nz[-1] + 1] if nz.size else x


def talk(voice, seconds, rng, pause=(0.4, 1.5), lead=0.3, first=0):
    """Sentences of one voice with pauses drawn from `pause`, `seconds` long."""
    n = int(seconds * FS)
    out = np.zeros(n)
    t = int(lead * FS)
    i = first
    while t < n:
        s = speak(SENTENCES[i % len(SENTENCES)], voice)
        i += 1
        m = min(len(s), n - t)
        out[t:t + m] = s[:m]
        t += m + int(rng.uniform(*pause) * FS)
    return out


def active_rms(x, frame=320):
    """RMS over the 20 ms frames within 30 dB of the loudest (the active level)."""
    f = x[: len(x) // frame * frame].reshape(-1, frame)
    p = np.mean(f ** 2, axis=1)
    on = p > p.max() * 1e-3
    return float(np.sqrt(np.mean(p[on]))) if np.any(on) else 0.0


def image_source(dims, src, mic, rt60, seconds):
    """Shoebox room response by the image-source model, `seconds` long."""
    L = np.asarray(dims, dtype=np.float64)
    V = float(np.prod(L))
    S = 2.0 * (L[0] * L[1] + L[0] * L[2] + L[1] * L[2])
    alpha = min(0.161 * V / (S * rt60), 0.99)  # Sabine
    beta = np.sqrt(1.0 - alpha)  # wall reflection coefficient (pressure)
    n_taps = int(seconds * FS)
    dmax = C * seconds
    half = 16  # sinc half-width in samples
    h = np.zeros(n_taps + 2 * half + 2)
    # Per axis: image coordinates and reflection counts.
    axes = []
    for a in range(3):
        nmax = int(np.ceil(dmax / (2.0 * L[a]))) + 1
        n = np.arange(-nmax, nmax + 1)
        pos, refl = [], []
        for q in (0, 1):
            pos.append((1 - 2 * q) * src[a] + 2.0 * n * L[a] - mic[a])
            refl.append(np.abs(n - q) + np.abs(n))
        axes.append((np.concatenate(pos), np.concatenate(refl)))
    (px, rx), (py, ry), (pz, rz) = axes
    taps = np.arange(-half + 1, half + 1)
    win = 0.5 * (1.0 + np.cos(np.pi * taps / (half + 0.5)))
    for ix in range(len(px)):
        d2 = px[ix] ** 2 + py[:, None] ** 2 + pz[None, :] ** 2
        d = np.sqrt(d2).ravel()
        r = (rx[ix] + ry[:, None] + rz[None, :]).ravel()
        keep = d < dmax
        if not np.any(keep):
            continue
        d, r = d[keep], r[keep]
        amp = beta ** r / (4.0 * np.pi * d)
        tau = d / C * FS
        base = np.floor(tau).astype(np.int64)
        frac = tau - base
        idx = (base[:, None] + taps[None, :] + half).ravel()
        val = (amp[:, None] * win[None, :] * np.sinc(taps[None, :] - frac[:, None])).ravel()
        h += np.bincount(idx, weights=val, minlength=len(h))[: len(h)]
    h = h[half: half + n_taps]
    # Walls do not reflect DC: a gentle high-pass at 60 Hz.
    b, a = butter(2, 60.0 / (FS / 2), btype="high")
    return lfilter(b, a, h)


def pink(n, rng):
    """Pink noise by spectral shaping (1/f power), unit RMS."""
    w = np.fft.rfft(rng.standard_normal(n))
    f = np.arange(len(w), dtype=np.float64)
    f[0] = 1.0
    x = np.fft.irfft(w / np.sqrt(f), n)
    return x / np.sqrt(np.mean(x ** 2))


def babble(n, rng):
    """Six talkers at once, continuous, unit RMS."""
    x = np.zeros(n)
    for i, v in enumerate(BABBLE_VOICES):
        x += talk(v, n / FS, rng, pause=(0.05, 0.3), lead=rng.uniform(0.0, 0.5), first=3 * i)
    return x / np.sqrt(np.mean(x ** 2))


def noise(kind, n, rng):
    if kind == "white":
        return rng.standard_normal(n)
    if kind == "pink":
        return pink(n, rng)
    return babble(n, rng)


def write(folder, name, x):
    y = np.clip(np.round(x * 32768.0), -32768, 32767).astype(np.int16)
    wavfile.write(os.path.join(folder, name + ".wav"), FS, y)


def scene(root, name, far, h1, h2, change, noise_kind, near, dt, seed, room, filter_ms=None):
    """Echo = far * room (h2 from sample `change` on), near-end noise 30 dB down."""
    folder = os.path.join(root, name)
    os.makedirs(folder, exist_ok=True)
    n = len(far)
    echo = fftconvolve(far, h1)[:n]
    if change is not None:
        e2 = fftconvolve(far, h2)[:n]
        echo[change:] = e2[change:]
    # Echo at -26 dBFS active level.
    g = 10 ** (-26 / 20) / active_rms(echo)
    echo *= g
    level = active_rms(echo)
    rng = np.random.default_rng(seed)
    nz = noise(noise_kind, n, rng)
    nz *= level * 10 ** (-30 / 20) / np.sqrt(np.mean(nz ** 2))
    nearsig = np.zeros(n)
    if near is not None:
        nearsig[: len(near)] = near[:n] * level / active_rms(near)
    mic = echo + nz + nearsig
    for k, v in (("far", far), ("mic", mic), ("echo", echo), ("near", nearsig), ("noise", nz)):
        write(folder, k, v)
    with open(os.path.join(folder, "scene.txt"), "w") as f:
        f.write("room = %s\nnoise = %s\n" % (room, noise_kind))
        f.write("seconds = %.3f\n" % (n / FS))
        f.write("double_talk_start = %.3f\ndouble_talk_end = %.3f\n" % dt if dt else "")
        f.write("path_change = %.3f\n" % (change / FS) if change is not None else "")
        f.write("echo_level_dbfs = %.2f\n" % (20 * np.log10(level)))
        f.write("filter_ms = %d\n" % (filter_ms or (128 if room == "car" else 256)))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    root = sys.argv[1]
    os.makedirs(root, exist_ok=True)
    rng = np.random.default_rng(1234)
    far30 = talk(FAR_VOICE, 30.0, rng)
    far30 *= 10 ** (-20 / 20) / active_rms(far30)
    far60 = talk(FAR_VOICE, 60.0, np.random.default_rng(77), pause=(1.0, 4.0), first=5)
    far60 *= 10 ** (-20 / 20) / active_rms(far60)
    # The near-end talker: 3.4 s of the other voice from 14 s on.
    dt0, dt1 = 14.0, 17.4
    near = np.zeros(len(far30))
    s = np.concatenate([speak(SENTENCES[i], NEAR_VOICE) for i in (8, 13)])
    s = s[: int((dt1 - dt0) * FS)]
    near[int(dt0 * FS): int(dt0 * FS) + len(s)] = s
    # The echo path changes 0.25 s into the first talk spurt after 14.5 s
    # that goes on for most of the next 1.5 s, so that the far end talks on
    # after the change.
    env = np.convolve(np.abs(far30), np.ones(160) / 160, mode="same") > 1e-3
    onsets = np.flatnonzero(env[1:] & ~env[:-1]) + 1
    onsets = [o for o in onsets if o >= int(14.5 * FS) and env[o:o + int(1.5 * FS)].mean() > 0.85]
    change = int(onsets[0] + 0.25 * FS)
    for room, (dims, spk, mic, mic2, rt60) in ROOMS.items():
        h1 = image_source(dims, spk, mic, rt60, rt60)
        h2 = image_source(dims, spk, mic2, rt60, rt60)
        np.savetxt(os.path.join(root, room + "_room.txt"), h1)
        scene(root, room + "_speech", far30, h1, None, None, "pink", None, None, 11, room)
        scene(root, room + "_doubletalk", far30, h1, None, None, "pink", near, (dt0, dt1), 12, room)
        scene(root, room + "_pathchange", far30, h1, h2, change, "pink", None, None, 13, room)
    dims, spk, mic, _, rt60 = ROOMS["office"]
    h = image_source(dims, spk, mic, rt60, rt60)
    scene(root, "office_speech_white", far30, h, None, None, "white", None, None, 14, "office")
    scene(root, "office_speech_babble", far30, h, None, None, "babble", None, None, 15, "office")
    dims, spk, mic, _, rt60 = ROOMS["car"]
    h = image_source(dims, spk, mic, rt60, rt60)
    scene(root, "car_pauses60", far60, h, None, None, "pink", None, None, 16, "car")
    # A short room (the car's response cut to 24 ms with a half-Hann fade)
    # for the canceller's default filter of 30 ms.
    n24 = int(0.024 * FS)
    m = n24 - n24 // 2
    h24 = h[:n24] * np.concatenate([np.ones(n24 // 2), np.hanning(2 * m)[m:]])
    scene(root, "short_pauses60", far60, h24, None, None, "pink", None, None, 17, "car", filter_ms=30)
    noise_reduction_scenes(os.path.join(root, "nr"))
    return 0


def noise_reduction_scenes(folder):
    """Noise-reduction scenes: two talkers, 12 s each with pauses, clean and
    with white, pink or six-talker babble noise at 0, 5, 10 and 15 dB (speech
    active level over noise RMS): TALKER_clean.wav, TALKER_NOISE_SNR.wav."""
    os.makedirs(folder, exist_ok=True)
    n = 12 * FS
    babble_noise = babble(n, np.random.default_rng(91))
    for t, (name, voice) in enumerate((("m", FAR_VOICE), ("f", NEAR_VOICE))):
        x = talk(voice, 12.0, np.random.default_rng(80 + t), pause=(0.5, 1.5), lead=0.8, first=4 * t)
        x *= 10 ** (-26 / 20) / active_rms(x)
        write(folder, name + "_clean", x)
        level = active_rms(x)
        for kind in ("white", "pink", "babble"):
            nz = babble_noise if kind == "babble" else noise(kind, n, np.random.default_rng(100 + t))
            nz = nz / np.sqrt(np.mean(nz ** 2))
            for snr in (0, 5, 10, 15):
                write(folder, "%s_%s_%d" % (name, kind, snr), x + nz * level * 10 ** (-snr / 20))


if __name__ == "__main__":
    sys.exit(main())
