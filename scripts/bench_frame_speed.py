#!/usr/bin/python3
"""Per-frame speed figures with their targets, taken the way idle-machine figures are taken.

Every benchmark program runs in one process pinned to one core (the file
road, which needs two threads at once, to two), with N repetitions randomly
interleaved; each figure is the median over the repetitions.  The ratios are
measured by the benchmarks themselves, alternating ours and the peer within
one process:

  combined / feedback canceller   BM_CombCancAgainstFeedbcanc  counter ratio               <= 1.0
  FFT layer / FFTW, same rows      BM_FftAlternating            counter ratio_fftw_measure  <= 1.05
  splitter/equaliser frame         BM_SplitterEqWholeFrame      time per frame (a) < 20 us, (b) < 60 us
  freq.-shift equaliser comb       BM_Fseqcomb/input:2          time per frame (peak in every other band) < 15 us
  file road, multithreaded         BM_FileRoadMultiThreaded     counter "x realtime"        >= 500

with the hand-over's sleeps, wake-ups and lost spins per frame beside the
road.  Afterwards scripts/bench_ratios.py runs on the same core and its table
follows.

The load average is printed before and after.  The machine counts as loaded
when the 1-minute load average before the first benchmark, or the other work
while they ran (the busy cores of the whole machine, from /proc/stat, less
the CPU time of this script's own benchmark programs, over the time they
took), is above --idle-load: the figures are printed, but no target is judged
from them, since other work on the machine decides them as much as the code
does.  (The load average after the run counts the benchmarks' own busy core,
so it is shown, not judged.)  Instruction counts (valgrind --tool=callgrind) are the
repeatable evidence on a shared machine.

    scripts/bench_frame_speed.py                        # build-bench, core 2 (and 3 for the road), 9 repetitions
    scripts/bench_frame_speed.py --build build-bench --core 5 --repetitions 15
    scripts/bench_frame_speed.py --skip-ratios          # without scripts/bench_ratios.py
    scripts/bench_frame_speed.py --only road --road-hogs 2 --skip-ratios   # the road on two busy cores
"""

import argparse
import json
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from bench_ratios import arg_key  # noqa: E402  (the ratio table's order of arguments)

# (what, program, filter, counter or "time_us", "<=" or ">=", target per args (None: any args), extra counters)
ROWS = [
    ("combined / feedback canceller", "bench_core_speechenh", "BM_CombCancAgainstFeedbcanc", "ratio", "<=",
     {None: 1.0}, []),
    ("FFT layer / FFTW measured, same rows", "bench_core_pal", "BM_FftAlternating", "ratio_fftw_measure", "<=",
     {None: 1.05}, []),
    ("splitter/equaliser frame, us", "bench_core_splittereq_frame", "BM_SplitterEqWholeFrame", "time_us", "<=",
     {"0": 20.0, "1": 60.0}, []),
    ("frequency-shift eq. comb, us", "bench_core_splittereq", "BM_Fseqcomb/input:2", "time_us", "<=",
     {None: 15.0}, []),
    ("file road multithreaded, x real time", "bench_io", "BM_FileRoadMultiThreaded/", "x realtime", ">=",
     {None: 500.0}, ["sleeps_per_frame_processing", "sleeps_per_frame_device", "wakes_per_frame",
                     "partner_spins_lost_per_frame", "sleeps_timed_out"]),
]
ROAD_PROGRAM = "bench_io"
TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def args_of(name, family):
    """The arguments after the family, without Google Benchmark's suffixes."""
    rest = name[len(family):].strip("/")
    parts = [p for p in rest.split("/") if p and ":" not in p and p not in ("real_time", "manual_time")]
    return "/".join(parts)


def machine_busy_seconds():
    """CPU seconds all cores have spent on work since boot (None where /proc/stat is not there)."""
    try:
        with open("/proc/stat", encoding="ascii") as f:
            fields = f.readline().split()
    except OSError:
        return None
    if not fields or fields[0] != "cpu":
        return None
    # user nice system idle iowait irq softirq steal ...: everything but idle and iowait
    ticks = [int(x) for x in fields[1:9]]
    busy = sum(ticks) - ticks[3] - (ticks[4] if len(ticks) > 4 else 0)
    return busy / os.sysconf("SC_CLK_TCK")


def own_children_seconds():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(path, cores, flt, repetitions, min_time):
    out = tempfile.NamedTemporaryFile(prefix="tovix_speed_", suffix=".json", delete=False)
    out.close()
    command = [path, "--benchmark_filter=" + flt, "--benchmark_repetitions=%d" % repetitions,
               "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=%g" % min_time,
               "--benchmark_out=" + out.name, "--benchmark_out_format=json"]
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            preexec_fn=lambda: os.sched_setaffinity(0, cores))
    try:
        with open(out.name, encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError):
        document = {"benchmarks": []}
    os.remove(out.name)
    if result.returncode != 0:
        sys.stderr.write("WARNING: %s ended with %d:\n%s\n" % (path, result.returncode, result.stderr[-1500:]))
    return document


def medians(document, family, counter, extra):
    """args -> (median, min, max, count, {extra: median})"""
    values, extras = {}, {}
    for b in document.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        if not name.startswith(family):
            continue
        a = args_of(name, family.rstrip("/"))
        if counter == "time_us":
            # CPU time of the pinned thread: what the frame costs, without
            # the time the thread waited for its core.
            v = float(b["cpu_time"]) * TO_US.get(b.get("time_unit", "ns"), 1e-3)
        elif counter in b:
            v = float(b[counter])
        else:
            continue
        values.setdefault(a, []).append(v)
        for e in extra:
            if e in b:
                extras.setdefault(a, {}).setdefault(e, []).append(float(b[e]))
    return {a: (statistics.median(v), min(v), max(v), len(v),
                {e: statistics.median(x) for e, x in extras.get(a, {}).items()}) for a, v in values.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.environ.get("TOVIX_BUILD_DIR", os.path.join(ROOT, "build-bench")),
                        help="build folder with the benchmarks (default: $TOVIX_BUILD_DIR or ./build-bench)")
    parser.add_argument("--core", type=int, default=2, help="core to pin to; the road also takes the next one")
    parser.add_argument("--repetitions", type=int, default=9, help="repetitions per benchmark (default 9)")
    parser.add_argument("--min-time", type=float, default=0.2, help="seconds per repetition (default 0.2)")
    parser.add_argument("--idle-load", type=float, default=1.0,
                        help="1-minute load average above which the machine counts as loaded (default 1.0)")
    parser.add_argument("--skip-ratios", action="store_true", help="do not run scripts/bench_ratios.py")
    parser.add_argument("--only", default="", help="only the figures whose name contains this text (e.g. road)")
    parser.add_argument("--road-hogs", type=int, default=0,
                        help="busy loops run on the road's two cores while it runs (the loaded-core case: the "
                             "road must slow down with its share of the cores, not collapse); default 0")
    args = parser.parse_args()

    available = sorted(os.sched_getaffinity(0))
    if args.core not in available:
        sys.stderr.write("core %d is not available (cores: %s)\n" % (args.core, available))
        return 2
    one = {args.core}
    later = [c for c in available if c > args.core]
    two = {args.core, later[0] if later else available[0]}
    load_before = os.getloadavg()
    print("load average before: %.2f %.2f %.2f (%d cores)" % (load_before + (os.cpu_count(),)))

    busy_before, own_before, clock_before = machine_busy_seconds(), own_children_seconds(), time.monotonic()
    lines, over, missing = [], 0, []
    for what, program, flt, counter, relation, targets, extra in ROWS:
        if args.only not in what:
            continue
        path = os.path.join(args.build, "bench", program)
        if not os.access(path, os.X_OK):
            missing.append(program)
            continue
        cores = two if program == ROAD_PROGRAM else one
        hogs = args.road_hogs if program == ROAD_PROGRAM else 0
        sys.stderr.write("%s on core(s) %s%s\n" % (program, sorted(cores), ", %d busy loops beside it" % hogs
                                                     if hogs else ""))
        busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"],
                                 preexec_fn=lambda: os.sched_setaffinity(0, cores)) for _ in range(hogs)]
        try:
            document = run(path, cores, flt, args.repetitions, args.min_time)
        finally:
            for p in busy:
                p.kill()
                p.wait()
        if hogs:
            what = "%s, %d busy loops on its cores" % (what, hogs)
        found = medians(document, flt, counter, extra)
        for a, (value, low, high, count, ex) in sorted(found.items(), key=lambda item: arg_key(item[0])):
            target = targets.get(a, targets.get(None))
            met = value <= target if relation == "<=" else value >= target
            if hogs:
                met = None  # a target for idle cores
            over += 0 if met or met is None else 1
            extra_text = "  " + " ".join("%s=%.4g" % (k, v) for k, v in sorted(ex.items())) if ex else ""
            lines.append((what, a, value, low, high, count, relation, target, met, extra_text))

    load_after = os.getloadavg()
    busy_after, own_after, clock_after = machine_busy_seconds(), own_children_seconds(), time.monotonic()
    other = None
    # (/proc/stat counts in ticks: over less than a few seconds the figure says nothing)
    if busy_before is not None and busy_after is not None and clock_after - clock_before >= 5.0:
        other = max(0.0, (busy_after - busy_before) - (own_after - own_before)) / (clock_after - clock_before)
    loaded = load_before[0] > args.idle_load or (other is not None and other > args.idle_load)
    print("%-38s %-22s %10s  %-24s %s" % ("figure", "args", "median", "(min ... max, runs)", "target"))
    if args.road_hogs:
        print("(the road's target holds for idle cores; with busy loops beside it the figure shows only that it "
              "does not collapse)")
    for what, a, value, low, high, count, relation, target, met, extra_text in lines:
        verdict = ("not judged (loaded)" if loaded else "not judged (busy loops)" if met is None
                   else "ok" if met else "MISSED")
        print("%-38s %-22s %10.4g  (%.4g ... %.4g, %d)  %s %g: %s%s" % (
            what, a or "-", value, low, high, count, relation, target, verdict, extra_text))
    print("load average after: %.2f %.2f %.2f (counts the benchmarks' own busy core)" % load_after)
    if other is not None:
        print("other work while the benchmarks ran: %.2f busy cores" % other)
    if loaded:
        print("LOADED MACHINE (load before or other work above %g): the figures are not idle-machine figures; "
              "no target is judged from them" % args.idle_load)
    else:
        print("%d figure(s) miss their target" % over)
    if missing:
        print("not built (configure with -DTOVIX_BUILD_BENCH=ON): %s" % ", ".join(missing))

    if not args.skip_ratios:
        sys.stdout.flush()
        # Its goal rows would time the road on this one core: the road's own
        # row above is taken on two.
        command = [sys.executable, os.path.join(ROOT, "scripts", "bench_ratios.py"), "--build", args.build,
                   "--skip-goals"]
        subprocess.run(command, preexec_fn=lambda: os.sched_setaffinity(0, one))
        print("load average after the ratio table: %.2f %.2f %.2f" % os.getloadavg())
    return 0


if __name__ == "__main__":
    sys.exit(main())
