#!/usr/bin/env python3
"""Writes an example's configuration files with the program's own writers.

    /usr/bin/python3 scripts/save_example_ini.py <name> [--tovix build/app/tovix]

runs resources/examples/<name>/main.ini once, from a copy of the folder,
with TOVIX_SAVE_INI_FILES set: the program writes every configuration file
from what it has just read, as the INI tab's "save all" does.  The files
that the example already has are replaced by the written ones (so a value
set by hand in an example's file comes back in the program's own layout,
with every key its writer writes); the main settings (written as
"main.tcf") become the example's main.ini.  Only paths are changed on the
way: the configuration path of the copy is left out (the program takes the
folder of the main.ini it is given), and the folders below the user's
configuration folder become the same folders relative to the example's
folder.  The example must end by itself (file device or run limit).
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


def main_ini_text(text, appdata):
    out = []
    for line in text.splitlines(keepends=True):
        body = line.split("%", 1)[0]
        if re.match(r"\s*pcConfigPath\s*=", body):
            # The folder of the copy: the example's main.ini names none, so the
            # program keeps the folder it was started with.
            continue
        m = re.match(r'(\s*pc\w+Path\s*=\s*")([^"]*)(".*)', line, re.S)
        if m and m.group(2).startswith(appdata):
            line = m.group(1) + m.group(2)[len(appdata):] + m.group(3)
        out.append(line)
    # Drop the comment block of the configuration path left without its key.
    return re.sub(r"(      % --- Set global configuration path\r?\n(      % [^\n]*\n)*)\r?\n", "", "".join(out))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("name")
    parser.add_argument("--tovix", default=str(ROOT / "build" / "app" / "tovix"))
    args = parser.parse_args()
    folder = ROOT / "resources" / "examples" / args.name
    with tempfile.TemporaryDirectory(prefix="tovix_save_ini_") as tmp:
        copy = Path(tmp) / args.name
        shutil.copytree(folder, copy, ignore=shutil.ignore_patterns("recordings", "window_settings_*.ini"))
        saved = Path(tmp) / "saved"
        appdata = Path(tmp) / "appdata"
        env = dict(os.environ, TOVIX_SAVE_INI_FILES=str(saved), QT_QPA_PLATFORM="offscreen",
                   XDG_CONFIG_HOME=str(appdata), XDG_RUNTIME_DIR=tmp, JACK_NO_START_SERVER="1")
        env.pop("APPDATA", None)
        run = subprocess.run([args.tovix, str(copy / "main.ini")], cwd=copy, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=300)
        if run.returncode != 0 or not saved.is_dir():
            sys.stdout.write(run.stdout.decode("utf-8", "replace"))
            sys.exit("the run ended with status %d; nothing written" % run.returncode)
        written = []
        for path in sorted(folder.glob("*.ini")):
            source = saved / ("main.tcf" if path.name == "main.ini" else path.name)
            if not source.is_file():
                print("not written by the program (kept as it is): %s" % path.name)
                continue
            text = source.read_text(encoding="utf-8")
            if path.name == "main.ini":
                text = main_ini_text(text, str(appdata / "ToVIX") + "/")
            path.write_text(text, encoding="utf-8")
            written.append(path.name)
        print("written: %s" % " ".join(written))


if __name__ == "__main__":
    main()
