"""Runs a shipped example (resources/examples/<name>/) as a user runs it.

Each example's end-to-end test (test_<name>.py beside this file) calls
run_example(): the example folder is copied to a fresh temporary folder, so
that its recordings and window settings never land in the source tree, and
the real program runs there headless under a run limit, on the offscreen
platform or, where the example has windows, on its own virtual X server.
With pictures=True the program saves a picture of each of its windows just
before it takes its GUI down (TOVIX_WINDOW_PICTURES); the test keeps them in
the build's review folder and can ask whether a region of one shows data.

Command line of every test script (set by tests/examples/CMakeLists.txt):
    test_<name>.py --tovix <program> --source <tree> --review <folder>
"""

import argparse
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

import numpy as np

ARGS = None


def parse_args(argv=None):
    """Reads the test's command line once; returns it."""
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--tovix", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--review", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the run's folder")
    ARGS, _ = parser.parse_known_args(argv)
    return ARGS


def example_dir(name):
    return Path(ARGS.source) / "resources" / "examples" / name


class Run:
    """What one run left: exit status, log, its folder, its pictures."""

    def __init__(self, status, log, folder, pictures):
        self.status = status
        self.log = log
        self.folder = Path(folder)
        self.pictures = pictures

    def recordings(self):
        """The recording folders the run made, oldest first."""
        rec = self.folder / "recordings"
        if not rec.is_dir():
            return []
        return sorted(p for p in rec.iterdir() if p.is_dir())

    def lines(self, text):
        return [line for line in self.log.splitlines() if text in line]

    def messages(self, level=None):
        """(level, text) of every message of the run's log file (written
        when the example was prepared with enable_log_file); level one of
        "Debug", "Info", "Warning", "Error"; only that level when given."""
        found = []
        for log in sorted((self.folder / "logs").glob("*.log")):
            for line in log.read_text(errors="replace").splitlines():
                parts = line.split("\t", 2)
                if len(parts) == 3 and (level is None or parts[1] == level):
                    found.append((parts[1], parts[2]))
        return found


def _start_xvfb(size):
    """Starts a virtual X server on a free display; returns (process, ':N')."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_fd,),
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def run_example(name, *, args=(), timeout=120, xvfb=False, pictures=False, size="1920x1080x24", env=None,
                main_ini="main.ini", prepare=None, source=None, unset=()):
    """Runs the example's main.ini from a copy of its folder.

    args: extra program options (for example "--run-duration-ms=5000").
    xvfb: run on a virtual X server of its own (GL windows need one); else
    on the offscreen platform.  pictures: save the windows' pictures.
    prepare(folder): called on the copy before the run (to add or change an
    input).  source: the folder to copy instead of the example's (the demo
    passes resources/demo, whose main.ini is config/main.ini).  unset: names
    of environment variables the run must not have, also those the harness
    sets itself (for example QTWEBENGINE_DISABLE_SANDBOX).  A run that
    does not end by itself within timeout seconds is
    killed and reported with status None.
    """
    return start_example(name, args=args, xvfb=xvfb, pictures=pictures, size=size, env=env, main_ini=main_ini,
                         prepare=prepare, source=source, unset=unset).finish(timeout)


class StartedExample:
    """A run that start_example() started and that has not ended yet: the
    test talks to the running program (over a socket, say) and then calls
    finish(), which waits for the run to end by itself and returns its Run."""

    def __init__(self, name, folder, proc, xserver, picture_dir, pictures, output):
        self.output = output
        self.name = name
        self.folder = folder
        self.proc = proc
        self.xserver = xserver
        self.picture_dir = picture_dir
        self.pictures = pictures

    def running(self):
        return self.proc.poll() is None

    def finish(self, timeout=120):
        try:
            try:
                status = self.proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
                status = None
        finally:
            self.output.close()
            if self.xserver:
                self.xserver.terminate()
                self.xserver.wait()
        log = Path(self.output.name).read_bytes().decode("utf-8", "replace")
        saved = []
        if self.pictures and self.picture_dir.is_dir():
            review = Path(ARGS.review) / "examples"
            review.mkdir(parents=True, exist_ok=True)
            for png in sorted(self.picture_dir.glob("*.png")):
                target = review / ("%s_%s" % (self.name, png.name))
                shutil.copyfile(png, target)
                saved.append(target)
        return Run(status, log, self.folder, saved)


def start_example(name, *, args=(), xvfb=False, pictures=False, size="1920x1080x24", env=None, main_ini="main.ini",
                  prepare=None, source=None, unset=()):
    """Starts the example as run_example() runs it, without waiting for its
    end: returns a StartedExample (its folder is the copy the program runs
    in)."""
    work = Path(tempfile.mkdtemp(prefix="tovix_example_%s_" % name))
    folder = work / name
    shutil.copytree(Path(source) if source else example_dir(name), folder,
                    ignore=shutil.ignore_patterns("recordings", "reports", "window_settings_*.ini", "plotter_*.ini"))
    if prepare:
        prepare(folder)
    run_env = dict(os.environ)
    run_env.update({"QTWEBENGINE_DISABLE_SANDBOX": "1", "QT_QUICK_BACKEND": "software", "JACK_NO_START_SERVER": "1"})
    run_env.setdefault("XDG_RUNTIME_DIR", str(work))
    picture_dir = work / "pictures"
    if pictures:
        run_env["TOVIX_WINDOW_PICTURES"] = str(picture_dir)
    xserver = None
    if xvfb:
        xserver, display = _start_xvfb(size)
        run_env["DISPLAY"] = display
        run_env.pop("QT_QPA_PLATFORM", None)
        run_env.pop("WAYLAND_DISPLAY", None)
    else:
        run_env["QT_QPA_PLATFORM"] = "offscreen"
    if env:
        run_env.update(env)
    for variable in unset:
        run_env.pop(variable, None)
    cmd = [ARGS.tovix, str(folder / main_ini)] + list(args)
    # The program's output goes to a file, so that a long run never blocks
    # on a full pipe while the test talks to it.
    output = open(work / "output.log", "wb")
    try:
        proc = subprocess.Popen(cmd, cwd=folder, env=run_env, stdout=output, stderr=subprocess.STDOUT,
                                start_new_session=True)
    except BaseException:
        output.close()
        if xserver:
            xserver.terminate()
            xserver.wait()
        raise
    return StartedExample(name, folder, proc, xserver, picture_dir, pictures, output)


def enable_log_file(folder):
    """For prepare=: the run also writes its log file (every message with
    its level) into <folder>/logs/; Run.messages() reads it."""
    main = Path(folder) / "main.ini"
    text = main.read_text()
    text = re.sub(r"(?m)^(\s*bLogFileEnabled\s*=\s*)false", r"\g<1>true", text)
    if "pcLogPath" not in text:
        text += '\npcLogPath = "logs/"\n'
    main.write_text(text)


def read_float_wav(path):
    """The samples of a recording (32-bit float WAV, as the program records
    internal signals), read from its data chunk."""
    data = Path(path).read_bytes()
    pos = 12
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        if kind == b"data":
            return np.frombuffer(data, dtype="<f4", count=size // 4, offset=pos + 8)
        pos += 8 + size + (size & 1)
    raise ValueError("no data chunk in %s" % path)


def read_tvb(path):
    """Reads a binary data file (.tvb) into an array of its dimensions
    (int32, float32 or complex64 elements)."""
    data = Path(path).read_bytes()
    if data[:8] != b"ToVIXdat":
        raise ValueError("%s is no binary data file" % path)
    offset, kind, size, dims = struct.unpack("<IBBB", data[8:15])
    shape = struct.unpack("<%di" % dims, data[15:15 + 4 * dims])
    if data[offset:offset + 4] != b"data":
        raise ValueError("%s: no data marker" % path)
    dtype = {1: "<i4", 2: "<f4", 3: "<c8"}.get(kind, "<f4")
    count = int(np.prod(shape))
    return np.frombuffer(data, dtype=dtype, count=count, offset=offset + 4).reshape(shape)


def ini_value(path, key):
    """The value of a key in an INI file as the program reads it (blanks in
    the key ignored, "%" comments cut, quotes removed); KeyError if absent."""
    for line in Path(path).read_text().splitlines():
        line = line.split("%", 1)[0]
        if "=" in line and line.split("=", 1)[0].replace(" ", "") == key:
            return line.split("=", 1)[1].strip().strip('"')
    raise KeyError("%s: %s" % (path, key))


def picture(run, stem):
    """The saved picture whose window name contains stem (None if none)."""
    for path in run.pictures:
        if stem in path.stem:
            return path
    return None


def read_png(path):
    """Decodes an 8-bit, non-interlaced PNG (as Qt writes them) into an
    array of shape (height, width, channels)."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is no PNG file" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise ValueError("%s: PNG kind not read here" % path)
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray(height * stride)
    prev = bytes(stride)
    # The filters run on plain byte strings (a numpy element per step would
    # take seconds for a full window picture).
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = raw[start + 1:start + 1 + stride]
        if kind == 0:
            cur = bytearray(line)
        elif kind == 1:
            cur = bytearray(line)
            for x in range(channels, stride):
                cur[x] = (cur[x] + cur[x - channels]) & 255
        elif kind == 2:
            cur = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind == 3:
            cur = bytearray(line)
            for x in range(stride):
                left = cur[x - channels] if x >= channels else 0
                cur[x] = (cur[x] + ((left + prev[x]) >> 1)) & 255
        elif kind == 4:
            cur = bytearray(line)
            for x in range(channels):
                cur[x] = (cur[x] + prev[x]) & 255
            for x in range(channels, stride):
                a = cur[x - channels]
                b = prev[x]
                c = prev[x - channels]
                pa = b - c if b > c else c - b
                pb = a - c if a > c else c - a
                pc = a + b - c - c
                if pc < 0:
                    pc = -pc
                cur[x] = (cur[x] + (a if (pa <= pb and pa <= pc) else (b if pb <= pc else c))) & 255
        else:
            raise ValueError("%s: unknown PNG filter %d" % (path, kind))
        out[y * stride:(y + 1) * stride] = cur
        prev = cur
    out = np.frombuffer(bytes(out), dtype=np.uint8).reshape(height, stride)
    return out.reshape(height, width, channels)


def distinct_colours(image, box=None):
    """How many distinct colours a region (x0, y0, x1, y1 in fractions of the
    picture, default the whole) holds: a blank page has one or two."""
    h, w = image.shape[:2]
    if box:
        x0, y0, x1, y1 = box
        image = image[int(y0 * h):int(y1 * h), int(x0 * w):int(x1 * w)]
    rgb = image[..., :3].reshape(-1, 3).astype(np.uint32)
    return len(np.unique((rgb[:, 0] << 16) | (rgb[:, 1] << 8) | rgb[:, 2]))


def check(condition, message):
    """Fails the test with message (and a non-zero status) unless condition."""
    if not condition:
        print("FAILED: " + message)
        sys.exit(1)
    print("ok: " + message)


def finish(run):
    """Removes the run's folder unless --keep was given; prints 'passed'."""
    if ARGS.keep:
        print("run folder kept: %s" % run.folder)
    else:
        shutil.rmtree(run.folder.parent, ignore_errors=True)
    print("example run done")
