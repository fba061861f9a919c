#!/usr/bin/python3
"""Every shipped example (resources/examples/*, and the demo) as a benchmark.

Each example's configuration runs from a copy of its folder, as its test
runs it (tests/examples/example_harness.py), headless (no display, the GUI
switched off in main.ini) and pinned to one core (--core), the file master
looping its recording:

  fast   FILE bTimeSimulation = false: the frames as fast as the processing
         takes them, until --seconds of signal (default 60) have gone through
         the core (--run-signal-ms);
  paced  FILE bTimeSimulation = true at factor 1 (real time) for
         --paced-seconds of signal (default 20; 0 skips the paced runs).

The program writes its profiler's figures at the end of the run
(--profile-report): the real-time factor is the frame period over the mean
time of the core's frame ("Algcore"), the worst frame its longest call; a
paced run lost a frame when a call of the core took longer than its frame
period (what the profiler reports as a potential frame loss where a sound
card is the master).  The costliest nodes of the profiler tree (time per
frame of the core: all calls of a node over the core's frames, nodes called
less often or on other threads of the one core included) are listed with each
example: the path that costs where an example is slow.

    scripts/bench_examples.py                       # all, core 2, 60 s fast + 20 s paced
    scripts/bench_examples.py --only cardiology,sonar --paced-seconds 0
    scripts/bench_examples.py --json figures.json   # for scripts/bench_ratios.py --examples-json
"""

import argparse
import json
import os
import re
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "examples"))
import example_harness as harness  # noqa: E402

GOAL_RTF = 2.0
# Examples whose test needs a peer or a setting of its own to run at all are
# run as their tests run them, with that set-up (none needed so far for a
# headless file-master run).
DEMO = "demo"


def set_key(path, key, value):
    """Sets every line's value of key (the blanks inside keys ignored) in an INI file; appends it when absent."""
    text = path.read_text(errors="replace")
    pattern = re.compile(r"(?m)^(\s*" + r"\s*".join(re.escape(part) for part in key.split()) +
                         r"\s*=\s*)[^\r\n%]*?([ \t]*(?:%|\r?$))")
    new, count = pattern.subn(lambda m: m.group(1) + value + m.group(2), text)
    if count == 0:
        new = text + "\n      %s = %s\n" % (key, value)
    path.write_text(new)


def prepare(paced):
    def change(folder):
        main = folder / ("config/main.ini" if (folder / "config" / "main.ini").is_file() else "main.ini")
        io = main.parent / "io.ini"
        set_key(main, "bGuiEnabled", "false")
        set_key(main, "iRunDurationMs", "0")
        set_key(io, "FILE bTimeSimulation", "true" if paced else "false")
        set_key(io, "FILE fFactorFasterThanRealtime", "1")
        set_key(io, "FILE bSingleIteration", "false")
        set_key(io, "FILE bAutomaticShutdown", "false")
        set_key(io, "FILE bStepwise", "false")
    return change


def read_profile(path):
    """The profiler records of a --profile-report file: dicts in depth-first order."""
    return read_profile_text(Path(path).read_text(errors="replace"))


def read_profile_text(text):
    rows = []
    for line in text.splitlines()[1:]:
        parts = line.split("\t")
        if len(parts) != 7:
            continue
        rows.append({"depth": int(parts[0]), "name": parts[1], "description": parts[2], "calls": int(parts[3]),
                     "mean_us": float(parts[4]), "max_us": float(parts[5]), "period_us": float(parts[6])})
    return rows


def path_of(rows, index):
    """Dotted path of record index (its ancestors' names)."""
    names, depth = [rows[index]["name"]], rows[index]["depth"]
    for k in range(index - 1, -1, -1):
        if rows[k]["depth"] < depth:
            names.insert(0, rows[k]["name"])
            depth = rows[k]["depth"]
    return ".".join(names)


def run_once(name, paced, seconds, core, timeout):
    work = Path(tempfile.mkdtemp(prefix="tovix_bench_example_"))
    report = work / "profile.tsv"
    source = ROOT / "resources" / "demo" if name == DEMO else None
    main_ini = "config/main.ini" if name == DEMO else "main.ini"
    args = ["--run-signal-ms=%d" % int(seconds * 1000), "--profile-report=%s" % report]
    started = time.monotonic()
    # The program inherits this script's one core (set in main), its threads too.
    run = harness.start_example(name, args=args, prepare=prepare(paced), source=source, main_ini=main_ini)
    result = run.finish(timeout)
    wall = time.monotonic() - started
    row = {"status": result.status, "wall_s": wall}
    if not report.is_file():
        row["error"] = "no profile report (status %s): %s" % (result.status, result.log[-300:].replace("\n", " | "))
        return row
    row.update(summarise(read_profile(report)))
    if "error" not in row:
        harness.shutil.rmtree(result.folder.parent, ignore_errors=True)
    return row


def summarise(rows):
    """The figures of one run from its profiler records: the core's real-time factor, its worst frame,
    the costliest nodes by time per frame and the path of the worst frame."""
    row = {}
    core_rows = [k for k, r in enumerate(rows) if r["name"] == "Algcore"]
    if not core_rows or rows[core_rows[0]]["calls"] == 0:
        row["error"] = "the core processed no frame"
        return row
    top = rows[core_rows[0]]
    row.update({"frames": top["calls"], "mean_us": top["mean_us"], "worst_us": top["max_us"],
                "period_us": top["period_us"],
                "rtf": top["period_us"] / top["mean_us"] if top["mean_us"] > 0 else float("inf"),
                "signal_s": top["calls"] * top["period_us"] / 1e6})
    # Nodes by their time per frame of the core (all their calls over the
    # core's frames: a node called once a ping, or on a writer thread, costs
    # the one core as much); the leaves of a chain that costs come after the
    # chain's upper nodes, which contain them.
    nodes = []
    for k, r in enumerate(rows):
        if k == core_rows[0] or r["calls"] == 0 or r["name"] == "Tovix":
            continue
        per_frame = r["mean_us"] * r["calls"] / top["calls"]
        nodes.append((per_frame, path_of(rows, k), r["max_us"], r["calls"], r["mean_us"]))
    nodes.sort(reverse=True)
    # The path of the worst frame: the deepest node whose longest call makes
    # most of the core's longest one.
    worst = [(p.count("."), x, p) for f, p, x, c, m in nodes if x >= 0.8 * top["max_us"]]
    row["worst_path"] = max(worst)[2] if worst else ""
    row["costliest"] = [{"path": p, "us_per_frame": f, "max_us": x, "calls": c, "mean_us": m,
                         "share": f / top["period_us"] if top["period_us"] > 0 else 0.0}
                        for f, p, x, c, m in nodes[:5]]
    return row


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.environ.get("TOVIX_BUILD_DIR", str(ROOT / "build-bench")),
                        help="build folder (default: $TOVIX_BUILD_DIR or ./build-bench)")
    parser.add_argument("--tovix", help="the program (default: <build>/app/tovix)")
    parser.add_argument("--core", type=int, default=2, help="the one core every run is pinned to (default 2)")
    parser.add_argument("--seconds", type=float, default=60.0, help="signal of the fast run (default 60 s)")
    parser.add_argument("--paced-seconds", type=float, default=20.0,
                        help="signal of the paced run (default 20 s; 0: no paced run)")
    parser.add_argument("--only", default="", help="comma-separated examples (default: all and the demo)")
    parser.add_argument("--json", help="write the figures to this file")
    args = parser.parse_args()

    program = args.tovix or os.path.join(args.build, "app", "tovix")
    if not os.access(program, os.X_OK):
        sys.stderr.write("not built: %s\n" % program)
        return 2
    if args.core not in os.sched_getaffinity(0):
        sys.stderr.write("core %d is not available\n" % args.core)
        return 2
    os.sched_setaffinity(0, {args.core})
    review = tempfile.mkdtemp(prefix="tovix_bench_examples_review_")
    harness.parse_args(["--tovix", program, "--source", str(ROOT), "--review", review])
    names = sorted(p.name for p in (ROOT / "resources" / "examples").iterdir() if (p / "main.ini").is_file())
    names.append(DEMO)
    if args.only:
        wanted = set(args.only.split(","))
        names = [n for n in names if n in wanted]

    results = []
    print("load average before: %.2f %.2f %.2f" % os.getloadavg())
    for name in names:
        sys.stderr.write("%s: %g s of signal as fast as it goes on core %d\n" % (name, args.seconds, args.core))
        row = {"example": name}
        fast = run_once(name, False, args.seconds, args.core, timeout=max(120.0, 4 * args.seconds))
        row.update(fast)
        if args.paced_seconds > 0 and "error" not in fast:
            sys.stderr.write("%s: %g s paced at real time\n" % (name, args.paced_seconds))
            paced = run_once(name, True, args.paced_seconds, args.core, timeout=3 * args.paced_seconds + 60)
            if "error" in paced:
                row["paced_error"] = paced["error"]
            else:
                row["paced_worst_us"] = paced["worst_us"]
                row["paced_late_frames"] = 1 if paced["worst_us"] > paced["period_us"] else 0
                row["paced_signal_s"] = paced["signal_s"]
                row["paced_wall_s"] = paced["wall_s"]
        results.append(row)

    print("%-20s %8s %9s %10s %10s %9s %s" % ("example", "x rt", "signal s", "mean us", "worst us", "period",
                                             "paced worst / late   costliest nodes (us per frame, share of the frame)"))
    below = 0
    for row in results:
        if "rtf" not in row:
            print("%-20s %s" % (row["example"], row.get("error", "?")))
            below += 1
            continue
        paced = ("%8.0f / %d" % (row["paced_worst_us"], row["paced_late_frames"]) if "paced_worst_us" in row
                 else row.get("paced_error", "not paced")[:40])
        nodes = "; ".join("%s %.1f (%.0f %%%s)" % (
            n["path"], n["us_per_frame"], 100 * n["share"],
            "" if n["calls"] == row["frames"] else ", %d calls of %.0f us" % (n["calls"], n["mean_us"]))
            for n in row.get("costliest", [])[:3])
        ok = row["rtf"] >= GOAL_RTF and row.get("paced_late_frames", 0) == 0
        below += 0 if ok else 1
        print("%-20s %8.2f %9.1f %10.1f %10.0f %9.0f %s   %s%s%s" % (
            row["example"], row["rtf"], row["signal_s"], row["mean_us"], row["worst_us"], row["period_us"], paced,
            nodes, "; worst frame in %s" % row["worst_path"] if row.get("worst_path") else "",
            "" if ok else "   BELOW GOAL"))
    print("%d example(s) below %gx real time on one core or with a late paced frame" % (below, GOAL_RTF))
    print("load average after: %.2f %.2f %.2f" % os.getloadavg())
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump({"goal_rtf": GOAL_RTF, "core": args.core, "examples": results}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
