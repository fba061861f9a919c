"""Writes an example folder with the program's own INI writers.

An example's script (scripts/make_example_<name>.py) gives the few values it
sets as short seed files; write_example() runs the program once on them
(offscreen, under a short run limit) with TOVIX_SAVE_INI_FILES set, so that
every parameter object writes its file as the INI tab's "Save all" does, and
keeps those files in resources/examples/<name>/.  The values the example sets
thus reach the folder through the writers, and every file round-trips.

Seed files name inputs relative to the example's folder; the run happens in
a temporary copy holding the seeds and the inputs.  Files the program writes
for itself at run time (window settings, plotter settings, recordings) are
not kept.
"""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Written by the program for itself, not part of an example.
RUNTIME_FILES = ("window_settings_", "plotter_")


def write_wav(path, x, rate):
    """Writes x (samples, or samples x channels, full scale 1) as 16-bit
    PCM, each sample floor(32768 x) clamped, as the program reads it."""
    import wave

    import numpy as np

    x = np.asarray(x)
    if x.ndim == 1:
        x = x[:, None]
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    pcm = np.clip(np.floor(32768 * x), -32768, 32767).astype("<i2")
    with wave.open(str(path), "wb") as w:
        w.setnchannels(x.shape[1])
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def tovix_program():
    build = Path(os.environ.get("TOVIX_BUILD_DIR", ROOT / "build"))
    return build / "app" / "tovix"


def main_settings(text, run):
    """The main settings as written, without the folder lines that name the
    run's temporary folder or the machine's default folders: an example's
    folders are relative to its own folder, or the program's defaults."""
    home = os.path.expanduser("~")
    lines = []
    for line in text.splitlines(keepends=True):
        value = line.split("=", 1)[1].strip().strip('"') if "=" in line and not line.lstrip().startswith("%") else ""
        if value.startswith((str(run), home + "/")):
            # The comment lines of the folder go with it.
            while lines and lines[-1].lstrip().startswith("% ---"):
                lines.pop()
            continue
        lines.append(line)
    return "".join(lines)


def write_example(name, seeds, inputs=(), keep=None):
    """seeds: {file name: text} of the values set (main.ini with its run
    limit: the run is the example's own); inputs: paths (relative to the
    example folder) of input files already there, copied into the run.
    keep: the file names to keep (default: every file written).  The main
    settings, which the program writes as main.tcf, become main.ini, with
    the folders that only name this machine's defaults left out (the
    program takes them anyway).  Returns the example folder."""
    folder = ROOT / "resources" / "examples" / name
    folder.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="tovix_write_%s_" % name))
    try:
        run = work / "run"
        out = work / "written"
        run.mkdir()
        out.mkdir()
        for file_name, text in seeds.items():
            (run / file_name).write_text(text)
        for rel in inputs:
            target = run / rel
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copyfile(folder / rel, target)
        env = dict(os.environ)
        env.update({"QT_QPA_PLATFORM": "offscreen", "QTWEBENGINE_DISABLE_SANDBOX": "1",
                    "QT_QUICK_BACKEND": "software", "JACK_NO_START_SERVER": "1",
                    "TOVIX_SAVE_INI_FILES": str(out)})
        env.setdefault("XDG_RUNTIME_DIR", str(work))
        proc = subprocess.run([str(tovix_program()), str(run / "main.ini")],
                              cwd=run, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        log = proc.stdout.decode("utf-8", "replace")
        Path(tempfile.gettempdir(), "tovix_write_%s.log" % name).write_text(log)
        if proc.returncode != 0 or "Configuration files saved" not in log:
            raise SystemExit("the writer run failed (status %d):\n%s" % (proc.returncode, log))
        for old in list(folder.glob("*.ini")) + list(folder.glob("*.tcf")):
            old.unlink()
        kept = []
        for path in sorted(out.iterdir()):
            if path.name.startswith(RUNTIME_FILES) or (keep is not None and path.name not in keep):
                continue
            if path.name == "main.tcf":
                (folder / "main.ini").write_text(main_settings(path.read_text(), run))
                kept.append("main.ini")
                continue
            shutil.copyfile(path, folder / path.name)
            kept.append(path.name)
        print("%s: %s" % (folder, ", ".join(kept)))
        return folder
    finally:
        shutil.rmtree(work, ignore_errors=True)
