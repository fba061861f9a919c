#!/usr/bin/python3
# Detection quality of our DTMF detector beside multimon-ng (-a DTMF, fed
# 22050 Hz 16-bit raw made with sox) on the same signals, with the key of
# every signal known:
#   - probability of detection against SNR (40 ms tones), tone length
#     (15 dB), twist +-8 dB and frequency offset +-1.5 % (should be
#     accepted) and +-3.5 % (should be rejected);
#   - false keys per minute on white noise and on espeak-ng speech (talk-off).
# Signals are made at 44.1 kHz with numpy; our detector runs in its real
# set-up (44.1 kHz, 64-sample frames, 2048 points) through tovix_dtmf_decode.
# SNR: power of the two tones together over the white noise's power.
#
#   dtmf_compare.py DECODER [--trials N] [--speech-minutes M]
# Prints one table; a detector that is not installed shows "-".
import argparse
import os
import shutil
import subprocess
import tempfile
import numpy as np

FS = 44100
LOW = [697, 770, 852, 941]
HIGH = [1209, 1336, 1477, 1633]
CODES = [[1, 2, 3, 0], [4, 5, 6, 0], [7, 8, 9, 0], [10, 11, 12, 0]]
# multimon-ng names the keys by their keypad characters.
CHAR_TO_CODE = {'1': 1, '2': 2, '3': 3, 'A': 0, '4': 4, '5': 5, '6': 6, 'B': 0,
                '7': 7, '8': 8, '9': 9, 'C': 0, '*': 10, '0': 11, '#': 12, 'D': 0}


def burst(rng, lo, hi, ms, snr_db, twist_db=0.0, offset=0.0):
    n = int(round(ms * 1e-3 * FS))
    lead, tail = int(0.2 * FS), int(0.3 * FS)
    t = np.arange(n) / FS
    a_hi = 0.2 * 10 ** (twist_db / 20)  # twist: high tone over low tone
    tone = 0.2 * np.sin(2 * np.pi * LOW[lo] * (1 + offset) * t + rng.uniform(0, 6.3)) + \
        a_hi * np.sin(2 * np.pi * HIGH[hi] * (1 + offset) * t + rng.uniform(0, 6.3))
    p_tone = 0.5 * 0.2 ** 2 + 0.5 * a_hi ** 2
    x = np.zeros(lead + n + tail)
    x[lead:lead + n] = tone
    x += np.sqrt(p_tone / 10 ** (snr_db / 10)) * rng.standard_normal(len(x))
    return x


class Detectors:
    def __init__(self, decoder, folder):
        self.decoder = decoder
        self.folder = folder
        self.multimon = shutil.which("multimon-ng")
        self.sox = shutil.which("sox")

    def ours(self, x):
        path = os.path.join(self.folder, "x.f32")
        x.astype(np.float32).tofile(path)
        out = subprocess.run([self.decoder, path, str(FS), "64", "2048"], capture_output=True, text=True).stdout
        keys, last_frame, last_key = [], -100, -1
        for line in out.split("\n"):
            if not line.strip():
                continue
            frame, key = (int(v) for v in line.split())
            # Reports of one held key (every 3 frames) are one press.
            if key != last_key or frame - last_frame > 4:
                keys.append(key)
            last_frame, last_key = frame, key
        return keys

    def theirs(self, x):
        if not (self.multimon and self.sox):
            return None
        f32 = os.path.join(self.folder, "m.f32")
        raw = os.path.join(self.folder, "m.raw")
        np.clip(x, -1, 1).astype(np.float32).tofile(f32)
        subprocess.run([self.sox, "-t", "raw", "-e", "floating-point", "-b", "32", "-r", str(FS), "-c", "1", f32,
                        "-t", "raw", "-e", "signed-integer", "-b", "16", "-r", "22050", "-c", "1", raw], check=True)
        out = subprocess.run([self.multimon, "-q", "-a", "DTMF", "-t", "raw", raw], capture_output=True,
                             text=True).stdout
        return [CHAR_TO_CODE[l.split(":")[1].strip()] for l in out.split("\n") if l.startswith("DTMF:")]


def cell(det, rng, trials, **kw):
    hits = {"ours": 0, "theirs": 0}
    false = {"ours": 0, "theirs": 0}
    have_theirs = True
    for i in range(trials):
        lo, hi = i % 4, (i // 4) % 4
        x = burst(rng, lo, hi, **kw)
        for name, fn in (("ours", det.ours), ("theirs", det.theirs)):
            keys = fn(x)
            if keys is None:
                have_theirs = False
                continue
            hits[name] += CODES[lo][hi] in keys
            false[name] += sum(1 for k in keys if k != CODES[lo][hi])
    fmt = lambda name: "%.3f (%d false)" % (hits[name] / trials, false[name])
    return fmt("ours"), fmt("theirs") if have_theirs else "-"


def speech(folder, minutes):
    espeak = shutil.which("espeak-ng")
    sox = shutil.which("sox")
    if not (espeak and sox):
        return None
    text = ("The quick brown fox jumps over the lazy dog. Please call me back at your earliest convenience. "
            "Numbers like one two three four five six seven eight nine zero are spoken here. "
            "She sells sea shells by the sea shore, and the weather tomorrow will be sunny with some clouds. ")
    parts = []
    voices = ["en", "en+f3", "en+m3", "de", "fr"]
    i = 0
    while sum(len(p) for p in parts) < minutes * 60 * FS:
        wav = os.path.join(folder, "s.wav")
        f32 = os.path.join(folder, "s.f32")
        subprocess.run([espeak, "-v", voices[i % len(voices)], "-s", str(140 + 20 * (i % 3)), "-p",
                        str(30 + 15 * (i % 4)), "-w", wav, text * 4], check=True)
        subprocess.run([sox, wav, "-t", "raw", "-e", "floating-point", "-b", "32", "-r", str(FS), "-c", "1", f32],
                       check=True)
        parts.append(np.fromfile(f32, dtype=np.float32))
        i += 1
    x = np.concatenate(parts)
    return x / max(1e-9, np.max(np.abs(x))) * 0.5


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("decoder")
    ap.add_argument("--trials", type=int, default=48)
    ap.add_argument("--speech-minutes", type=float, default=10.0)
    args = ap.parse_args()
    rng = np.random.default_rng(2026)
    with tempfile.TemporaryDirectory() as folder:
        det = Detectors(args.decoder, folder)
        rows = []
        for snr in (0, 5, 10, 15, 20, 30):
            rows.append(("SNR %d dB, 40 ms" % snr,) + cell(det, rng, args.trials, ms=40, snr_db=snr))
        for ms in (20, 30, 60, 100):
            rows.append(("15 dB, %d ms" % ms,) + cell(det, rng, args.trials, ms=ms, snr_db=15))
        for tw in (-8, 8):
            rows.append(("15 dB, 40 ms, twist %+d dB" % tw,) +
                        cell(det, rng, args.trials, ms=40, snr_db=15, twist_db=tw))
        for off in (-0.015, 0.015, -0.035, 0.035):
            rows.append(("15 dB, 40 ms, offset %+.1f %%" % (100 * off),) +
                        cell(det, rng, args.trials, ms=40, snr_db=15, offset=off))
        print("%-34s %-22s %-22s" % ("case (P_detect, false keys)", "ours", "multimon-ng"))
        for r in rows:
            print("%-34s %-22s %-22s" % r)
        noise = 0.1 * rng.standard_normal(60 * FS)
        n_ours, n_theirs = len(det.ours(noise)), det.theirs(noise)
        print("%-34s %-22s %-22s" % ("white noise, keys per minute", n_ours,
                                     "-" if n_theirs is None else len(n_theirs)))
        x = speech(folder, args.speech_minutes)
        if x is not None:
            minutes = len(x) / FS / 60
            ours = det.ours(x)
            theirs = det.theirs(x)
            print("%-34s %-22s %-22s" % ("speech %.1f min, false keys" % minutes, len(ours),
                                         "-" if theirs is None else len(theirs)))


main()
