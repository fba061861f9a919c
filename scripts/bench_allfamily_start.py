#!/usr/bin/python3
"""Start-up time of the main window with every family on, as a user meets it.

Builds a user folder from the suite's all-family configuration
(tests/app/window/layout_check/*.ini, the layout check's core) with a main
file that enables the GUI and the connections and an I/O file without sound
cards, starts the real program on the offscreen platform and times, from the
start of the process:

  built     "ToVIX initialized." (the main window is built and shown)
  ready     the program runs: its run limit (--run-duration-ms) starts when
            the start-up has handed over to the running program, so ready is
            the time of "Run duration reached." less that limit

All runs share one user folder: the first start plans the FFT set-ups
afresh (no wisdom yet in the configuration folder), every later start reads
the wisdom the first one kept, as a user's second start does.  The first
start is shown on its own; the figure judged is the median of the later
ones over --repetitions runs.  The 1-minute load average
is printed before and after (figures taken on a loaded machine say as much
about the other work as about the program).  The target is a ready window in
under 5 s.

    scripts/bench_allfamily_start.py [--build build] [--repetitions 3]
"""

import argparse
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RUN_LIMIT_MS = 1000
TARGET_S = 5.0


def user_folder(base):
    config = os.path.join(base, "config")
    os.makedirs(config)
    os.makedirs(os.path.join(base, "appdata"))
    for name in glob.glob(os.path.join(ROOT, "tests", "app", "window", "layout_check", "*.ini")):
        shutil.copy(name, config)
    with open(os.path.join(config, "main.ini"), "w") as f:
        f.write("bGuiEnabled = true\nbConnectionsEnabled = true\n")
    with open(os.path.join(config, "io.ini"), "w") as f:
        f.write("bPortaudioEnabled = false\neMasterIOType = FILE\n")
    return base


def one_run(program, base):
    env = dict(os.environ)
    env.update({"QT_QPA_PLATFORM": "offscreen", "QTWEBENGINE_DISABLE_SANDBOX": "1",
                "QT_QUICK_BACKEND": "software", "JACK_NO_START_SERVER": "1",
                "APPDATA": os.path.join(base, "appdata"), "XDG_RUNTIME_DIR": tempfile.mkdtemp()})
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    start = time.monotonic()
    p = subprocess.Popen(["stdbuf", "-oL", "-eL", program, "config/main.ini",
                          "--run-duration-ms=%d" % RUN_LIMIT_MS],
                         cwd=base, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    built = ready = None
    for raw in p.stdout:
        line = raw.decode("utf-8", "replace").rstrip("\n")
        now = time.monotonic() - start
        if built is None and line == "ToVIX initialized.":
            built = now
        if ready is None and line == "Run duration reached.":
            ready = now - RUN_LIMIT_MS / 1000.0
    status = p.wait(timeout=120)
    return built, ready, status


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.environ.get("TOVIX_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--repetitions", type=int, default=3)
    args = parser.parse_args()
    program = os.path.join(args.build, "app", "tovix")
    if not os.access(program, os.X_OK):
        sys.exit("no program at %s (build it first)" % program)
    print("load average before: %.2f" % os.getloadavg()[0])
    built_s, ready_s = [], []
    with tempfile.TemporaryDirectory() as base:
        folder = user_folder(os.path.join(base, "user"))
        for k in range(args.repetitions + 1):
            built, ready, status = one_run(program, folder)
            # (The configuration's localisation reports an error of its own,
            # so a run ends with status 1; only a run that never got ready
            # fails.)
            if built is None or ready is None:
                sys.exit("run %d did not start up (status %s)" % (k + 1, status))
            kind = "first start (FFT plans measured)" if k == 0 else "start %d" % (k + 1)
            print("%s: built %.2f s, ready %.2f s (status %d)" % (kind, built, ready, status))
            if k > 0:
                built_s.append(built)
                ready_s.append(ready)
    print("load average after: %.2f" % os.getloadavg()[0])
    ready = statistics.median(ready_s)
    print("median: built %.2f s, ready %.2f s (target < %.1f s): %s"
          % (statistics.median(built_s), ready, TARGET_S, "met" if ready < TARGET_S else "NOT met"))
    return 0 if ready < TARGET_S else 1


if __name__ == "__main__":
    sys.exit(main())
