"""Writes an example folder with the program's own INI writers.

Two ways, one run of the program each (offscreen, with TOVIX_SAVE_INI_FILES
set, so that every parameter object writes its file as the INI tab's "Save
all" does):

- write_example(): an example's script (scripts/make_example_<name>.py)
  gives the few values it sets as short seed files; the run starts from
  them under a short run limit and the folder keeps every file written.
  The values the example sets thus reach the folder through the writers,
  and every file round-trips.  Seed files name inputs relative to the
  example's folder; the run happens in a temporary copy holding the seeds
  and the inputs.

- resave_example() (the command line below): the example's own main.ini
  runs from a copy of its folder, and the files the example already has are
  replaced by the written ones (so a value set by hand in an example's file
  comes back in the program's own layout, with every key its writer
  writes).  Only paths are changed on the way: the configuration path of
  the copy is left out (the program takes the folder of the main.ini it is
  given), and the folders below the user's configuration folder become the
  same folders relative to the example's folder.  The example must end by
  itself (file device or run limit).

      /usr/bin/python3 scripts/example_writer.py <name> [--tovix build/app/tovix]

Either way the main settings, which the program writes as main.tcf, become
main.ini.  Files the program writes for itself at run time (window settings,
plotter settings, recordings) are not kept.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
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


def run_writing(main_ini, cwd, out, name, appdata=None, tovix=None):
    """Runs the program once on main_ini from cwd, writing every
    configuration file into out; appdata: the user's configuration folder
    of the run (else the machine's).  The log goes to
    <tmp>/tovix_write_<name>.log; a run that fails or writes nothing ends
    the script with its log."""
    env = dict(os.environ)
    env.update({"QT_QPA_PLATFORM": "offscreen", "QTWEBENGINE_DISABLE_SANDBOX": "1",
                "QT_QUICK_BACKEND": "software", "JACK_NO_START_SERVER": "1",
                "TOVIX_SAVE_INI_FILES": str(out)})
    env.setdefault("XDG_RUNTIME_DIR", str(Path(out).parent))
    if appdata is not None:
        env["XDG_CONFIG_HOME"] = str(appdata)
        env.pop("APPDATA", None)
    proc = subprocess.run([str(tovix or tovix_program()), str(main_ini)],
                          cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    log = proc.stdout.decode("utf-8", "replace")
    Path(tempfile.gettempdir(), "tovix_write_%s.log" % name).write_text(log)
    if proc.returncode != 0 or "Configuration files saved" not in log:
        raise SystemExit("the writer run failed (status %d):\n%s" % (proc.returncode, log))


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
        run_writing(run / "main.ini", run, out, name)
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


def resaved_main_settings(text, appdata):
    """The main settings of a resaved example: without the configuration
    path of the copy (the example's main.ini names none, so the program
    keeps the folder it was started with) and its comment block, the
    folders below the run's user folder (appdata, ending in "/") relative
    to the example's folder."""
    out = []
    for line in text.splitlines(keepends=True):
        body = line.split("%", 1)[0]
        if re.match(r"\s*pcConfigPath\s*=", body):
            continue
        m = re.match(r'(\s*pc\w+Path\s*=\s*")([^"]*)(".*)', line, re.S)
        if m and m.group(2).startswith(appdata):
            line = m.group(1) + m.group(2)[len(appdata):] + m.group(3)
        out.append(line)
    return re.sub(r"(      % --- Set global configuration path\r?\n(      % [^\n]*\n)*)\r?\n", "", "".join(out))


def resave_example(name, tovix=None):
    """Runs the example's own main.ini and puts the files it already has
    back as the program writes them (see above).  Returns the names
    written."""
    folder = ROOT / "resources" / "examples" / name
    with tempfile.TemporaryDirectory(prefix="tovix_save_ini_") as tmp:
        copy = Path(tmp) / name
        shutil.copytree(folder, copy, ignore=shutil.ignore_patterns("recordings", "window_settings_*.ini"))
        saved = Path(tmp) / "saved"
        appdata = Path(tmp) / "appdata"
        run_writing(copy / "main.ini", copy, saved, name, appdata=appdata, tovix=tovix)
        written = []
        for path in sorted(folder.glob("*.ini")):
            source = saved / ("main.tcf" if path.name == "main.ini" else path.name)
            if not source.is_file():
                print("not written by the program (kept as it is): %s" % path.name)
                continue
            text = source.read_text(encoding="utf-8")
            if path.name == "main.ini":
                text = resaved_main_settings(text, str(appdata / "ToVIX") + "/")
            path.write_text(text, encoding="utf-8")
            written.append(path.name)
        print("written: %s" % " ".join(written))
        return written


def main():
    parser = argparse.ArgumentParser(description="Writes an example's INI files again with the program's writers.")
    parser.add_argument("name")
    parser.add_argument("--tovix", default=None, help="the program (default: the build's app/tovix)")
    args = parser.parse_args()
    resave_example(args.name, args.tovix)


if __name__ == "__main__":
    sys.exit(main())
