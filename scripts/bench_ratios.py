#!/usr/bin/python3
"""Runs benchmark programs and prints one line per ratio ours / peer.

Naming convention (every benchmark that has peers follows it):

    BM_<Name>/<impl>/<args...>

<impl> "ours" is this project's implementation; every other <impl> of the
same <Name> and the same <args> is a peer of it (fftw_measure, fftw_estimate,
plain_vec, plain_novec, soxr_medium, ...).  Peers may live in another program
(the estimated FFTW plans run in bench_core_fft_estimate, a process that has
measured nothing).  Suffixes that Google Benchmark appends (/manual_time,
/real_time, /repeats:N, ...) are ignored.  A ratio below 1 means ours is
faster.

Benchmarks may also report user counters named "ratio" or "ratio_<peer>"
(measured alternately inside one benchmark, e.g. BM_FilterbankPairAlternating);
their medians are printed as they are.

The programs are run round after round (each round runs every program once
with --benchmark_repetitions and random interleaving of the repetitions), so
that the contenders alternate in time and a busy machine slows them alike.
Every figure is the median over all repetitions of all rounds.

Examples:
    scripts/bench_ratios.py                                  # the default programs
    scripts/bench_ratios.py --filter 'BM_Fft' --rounds 3
    scripts/bench_ratios.py --programs bench_core_common --filter Filterbank
    scripts/bench_ratios.py --limit 'BM_FilterbankPair*:fftw_measure:1.3' --limit 'BM_Fft*:fftw_measure:1.05'
    scripts/bench_ratios.py --from-json results/*.json       # summarise saved runs only
"""

import argparse
import fnmatch
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_PROGRAMS = ["bench_core_pal", "bench_core_fft_estimate", "bench_core_common"]
NAME = re.compile(r"^(BM_[^/]+)/([^/]+)(?:/(.*))?$")
SUFFIX = re.compile(r"/(manual_time|real_time|process_time|threads:\d+|repeats:\d+|min_time:[0-9.]+s?|"
                    r"iterations:\d+|min_warmup_time:[0-9.]+)$")
TO_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def base_name(name):
    while True:
        stripped = SUFFIX.sub("", name)
        if stripped == name:
            return name
        name = stripped


def run_program(path, args, out_file):
    command = [path, "--benchmark_format=json", "--benchmark_out=" + out_file, "--benchmark_out_format=json",
               "--benchmark_repetitions=%d" % args.repetitions, "--benchmark_enable_random_interleaving=true",
               "--benchmark_report_aggregates_only=false", "--benchmark_display_aggregates_only=false",
               "--benchmark_min_time=%g" % args.min_time]
    if args.filter:
        command.append("--benchmark_filter=" + args.filter)
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.stderr.write("%s failed (%d):\n%s\n" % (path, result.returncode, result.stderr[-2000:]))
        return None
    with open(out_file, encoding="utf-8") as f:
        return json.load(f)


def collect(documents, time_field):
    """name -> list of times (ns) and name -> counter -> list of values."""
    times, counters = {}, {}
    for doc in documents:
        for b in doc.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
                continue
            name = base_name(b.get("run_name", b["name"]))
            scale = TO_NS.get(b.get("time_unit", "ns"), 1.0)
            times.setdefault(name, []).append(float(b[time_field]) * scale)
            for key, value in b.items():
                if key == "ratio" or key.startswith("ratio_"):
                    counters.setdefault(name, {}).setdefault(key, []).append(float(value))
    return times, counters


def arg_key(args):
    return [(0, int(p), "") if p.isdigit() else (1, 0, p) for p in (args or "").split("/")]


def fmt_ns(ns):
    if ns >= 1e6:
        return "%.3g ms" % (ns / 1e6)
    if ns >= 1e3:
        return "%.3g us" % (ns / 1e3)
    return "%.3g ns" % ns


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.environ.get("TOVIX_BUILD_DIR", os.path.join(ROOT, "build")),
                        help="build folder (default: $TOVIX_BUILD_DIR or ./build)")
    parser.add_argument("--programs", default=",".join(DEFAULT_PROGRAMS),
                        help="comma-separated programs in <build>/bench (default: %(default)s)")
    parser.add_argument("--filter", default="", help="--benchmark_filter regular expression")
    parser.add_argument("--rounds", type=int, default=3, help="rounds over all programs (default 3)")
    parser.add_argument("--repetitions", type=int, default=5, help="repetitions per program and round (default 5)")
    parser.add_argument("--min-time", type=float, default=0.05, help="seconds per repetition (default 0.05)")
    parser.add_argument("--time", choices=["cpu", "real"], default="cpu",
                        help="time compared (default cpu: a thread that a busy machine puts aside is not charged)")
    parser.add_argument("--ours", default="ours", help="comma-separated <impl> names that are ours (default ours)")
    parser.add_argument("--limit", action="append", default=[],
                        help="NAME_GLOB:PEER_GLOB:LIMIT, marks ratios above LIMIT (repeatable)")
    parser.add_argument("--json-dir", help="keep the programs' JSON output in this folder")
    parser.add_argument("--from-json", nargs="*", help="summarise these JSON files instead of running anything")
    args = parser.parse_args()

    documents = []
    if args.from_json:
        for path in args.from_json:
            with open(path, encoding="utf-8") as f:
                documents.append(json.load(f))
    else:
        programs = [p for p in args.programs.split(",") if p]
        paths = [p if os.path.isabs(p) else os.path.join(args.build, "bench", p) for p in programs]
        missing = [p for p in paths if not os.access(p, os.X_OK)]
        if missing:
            sys.stderr.write("not built: %s (run scripts/build.sh)\n" % ", ".join(missing))
            return 2
        out_dir = args.json_dir or tempfile.mkdtemp(prefix="tovix_bench_")
        os.makedirs(out_dir, exist_ok=True)
        for r in range(args.rounds):
            for path in paths:
                out_file = os.path.join(out_dir, "%s.round%d.json" % (os.path.basename(path), r))
                sys.stderr.write("round %d/%d: %s\n" % (r + 1, args.rounds, os.path.basename(path)))
                doc = run_program(path, args, out_file)
                if doc is not None:
                    documents.append(doc)
        if not args.json_dir:
            for name in os.listdir(out_dir):
                os.remove(os.path.join(out_dir, name))
            os.rmdir(out_dir)

    times, counters = collect(documents, "cpu_time" if args.time == "cpu" else "real_time")
    ours = set(x for x in args.ours.split(",") if x)
    limits = []
    for text in args.limit:
        parts = text.rsplit(":", 2)
        if len(parts) != 3:
            sys.stderr.write("--limit needs NAME_GLOB:PEER_GLOB:LIMIT, not %s\n" % text)
            return 2
        limits.append((parts[0], parts[1], float(parts[2])))

    # family -> args -> impl -> median ns
    table = {}
    for name, values in times.items():
        m = NAME.match(name)
        if m:
            table.setdefault(m.group(1), {}).setdefault(m.group(3) or "", {})[m.group(2)] = (
                statistics.median(values), len(values))

    lines, over = [], 0
    for family in sorted(table):
        peers = sorted(set(i for a in table[family].values() for i in a if i not in ours))
        for peer in peers:
            for a in sorted(table[family], key=arg_key):
                impls = table[family][a]
                if peer not in impls:
                    continue
                for mine in sorted(i for i in impls if i in ours):
                    t_ours, n_ours = impls[mine]
                    t_peer, n_peer = impls[peer]
                    ratio = t_ours / t_peer if t_peer > 0 else float("inf")
                    mark = ""
                    for glob_name, glob_peer, limit in limits:
                        if fnmatch.fnmatch(family, glob_name) and fnmatch.fnmatch(peer, glob_peer):
                            mark = "  ok (<= %g)" % limit if ratio <= limit else "  OVER %g" % limit
                            over += ratio > limit
                    lines.append("%-28s %-22s %-26s %6.3f  (%s / %s, %d/%d runs)%s" % (
                        family, a, "%s/%s" % (mine, peer), ratio, fmt_ns(t_ours), fmt_ns(t_peer), n_ours, n_peer,
                        mark))
    for name in sorted(counters, key=lambda n: (n.split("/")[0], arg_key("/".join(n.split("/")[1:])))):
        family, _, a = name.partition("/")
        for key in sorted(counters[name]):
            values = counters[name][key]
            value = statistics.median(values)
            mark = ""
            for glob_name, glob_peer, limit in limits:
                if fnmatch.fnmatch(family, glob_name) and fnmatch.fnmatch(key, glob_peer):
                    mark = "  ok (<= %g)" % limit if value <= limit else "  OVER %g" % limit
                    over += value > limit
            lines.append("%-28s %-22s %-26s %6.3f  (counter, median of %d, %.3f ... %.3f)%s" % (
                family, a, key, value, len(values), min(values), max(values), mark))
    if not lines:
        sys.stderr.write("no pairs found: names must read BM_<Name>/<impl>/<args> with an impl named %s\n"
                         % "/".join(sorted(ours)))
        return 1
    print("%-28s %-22s %-26s %6s" % ("benchmark", "args", "ours/peer", "ratio"))
    for line in lines:
        print(line)
    if limits:
        print("%d ratio(s) above their limit" % over)
    return 0


if __name__ == "__main__":
    sys.exit(main())
