"""Audio helpers of the examples' end-to-end tests: the program's 32-bit
float WAV recordings and 16-bit inputs read into numpy, levels, and the
delay between two signals."""

import wave
from pathlib import Path

import numpy as np


def read_float_wav(path):
    """Samples of a 32-bit float WAV file (the program's recordings); the
    data chunk is read directly."""
    data = Path(path).read_bytes()
    pos = 12
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        if kind == b"data":
            return np.frombuffer(data, dtype="<f4", count=size // 4, offset=pos + 8).astype(np.float64)
        pos += 8 + size + (size & 1)
    raise ValueError("no data chunk in %s" % path)


def read_pcm16_wav(path):
    """Channels (rows) of a 16-bit PCM WAV file as floats in [-1, 1)."""
    with wave.open(str(path), "rb") as w:
        n, channels = w.getnframes(), w.getnchannels()
        x = np.frombuffer(w.readframes(n), dtype="<i2").astype(np.float64) / 32768.0
    return x.reshape(-1, channels).T


def level_db(x):
    """RMS level in dB (re full scale 1.0)."""
    return 10 * np.log10(np.mean(np.square(x)) + 1e-30)


def delay_samples(reference, delayed, max_delay):
    """The lag (0 .. max_delay samples) at which delayed best matches
    reference (largest magnitude of the cross-correlation)."""
    n = len(reference) + len(delayed)
    corr = np.fft.irfft(np.fft.rfft(delayed, n) * np.conj(np.fft.rfft(reference, n)), n)
    return int(np.argmax(np.abs(corr[:max_delay + 1])))


def looped(x, n, d=0):
    """x played in a loop from sample d on (zeros before), n samples."""
    y = np.zeros(n)
    y[d:] = np.tile(x, (n - d) // len(x) + 1)[:n - d]
    return y


def level_at(x, f, fs):
    """Amplitude of the component at f (Hann-windowed, whole signal)."""
    n = np.arange(len(x))
    w = np.hanning(len(x))
    return 2 * abs(np.sum(w * x * np.exp(-2j * np.pi * f * n / fs))) / np.sum(w)


def keep_log(folder):
    """prepare() for run_example: the copy's main.ini also writes the log
    file (into <copy>/logs/), whose lines carry the message levels."""
    main = Path(folder) / "main.ini"
    text = main.read_text(encoding="utf-8")
    lines = []
    for line in text.splitlines(keepends=True):
        key = line.split("%", 1)[0].split("=", 1)[0].strip()
        if key in ("bLogFileEnabled", "pcLogPath"):
            continue
        lines.append(line)
    lines.append("bLogFileEnabled = true\npcLogPath = \"logs/\"\n")
    main.write_text("".join(lines), encoding="utf-8")


def logged(run, level):
    """The run's messages of a level ("Error", "Warning", ...) from its log."""
    found = []
    for log in sorted((run.folder / "logs").glob("log_*.log")):
        for line in log.read_text(encoding="utf-8", errors="replace").splitlines():
            parts = line.split("\t", 2)
            if len(parts) == 3 and parts[1] == level:
                found.append(parts[2])
    return found


def check_clean_run(harness, run, recordings=1):
    """The checks every example run of these tests starts with: status 0,
    its log written (keep_log), no error message in it, and the number of
    recording folders.  Returns the recording folders."""
    harness.check(run.status == 0, "the example ends by itself with status 0 (got %s)" % run.status)
    harness.check(list((run.folder / "logs").glob("log_*.log")), "the run wrote its log")
    errors = logged(run, "Error")
    harness.check(not errors, "no error message (%s)" % errors[:3])
    recs = run.recordings()
    harness.check(len(recs) == recordings, "%d recording folder(s) (got %d)" % (recordings, len(recs)))
    return recs


def check_main_window(harness, run):
    """The main window's picture was saved and shows more than a blank page."""
    main = harness.picture(run, "")
    harness.check(main is not None, "a window picture was saved")
    harness.check(harness.distinct_colours(harness.read_png(main)) > 50, "the main window shows more than a blank page")
