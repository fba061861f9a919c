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

Impls named "ours_<variant>" (the module forced onto one instruction set,
another mode of ours) are ours too: they are neither paired as peers nor
compared unless named with --ours.

What is compared: when both sides report the same per-unit counter
"ns_per_<unit>" (calls that differ in their output count, such as the
sample-rate converters), its medians; otherwise the time.  With --time auto
(the default) the time is wall (real) time where either side measures it
(benchmarks with UseRealTime or UseManualTime: threaded paths, worker jobs,
GUI rendering) and CPU time of the main thread elsewhere.

Benchmarks may also report user counters named "ratio", "ratio_<peer>" or
"ours_over_<peer>"
(measured alternately inside one benchmark, e.g. BM_FilterbankPairAlternating);
their medians are printed as they are.  Where a comparison runs both ways
(BM_<Name>Alternating beside the separately timed BM_<Name>/ours and its
peers: the vector layer's members and the biquad cascade against their plain
loops, the FFT and the filterbank pair against FFTW's measured plans), the
alternating counter carries the target and the separate pair is printed as
information, since on a loaded machine separately timed rows scatter.

Every ratio is printed with its target from TARGETS below (or --limit), or
"no target" where none is set; benchmarks that pair with nothing are listed at
the end, so that none is left out silently.  Every program run also gets a
line with its exit status in each round (target: 0 in every round; a crash
on the way out counts, even when the results were written).  The figures are ratios measured
on the machine as it is; on a loaded machine they say how the contenders
compare, not whether an absolute budget is met.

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
DEFAULT_PROGRAMS = ["bench_core_pal", "bench_core_fft_estimate", "bench_core_common", "bench_plotter"]

# The comparisons that also run alternately inside one benchmark
# (BM_<Name>Alternating, counters "ratio" or "ratio_<peer>"): the alternating
# row carries the target, the separately timed pair is shown for information.
TIMED_APART = "timed apart; the alternating row carries the target"
PLAIN_LOOP = "a vector kernel is not slower than a plain loop"
# The vector-layer members of bench_core_pal, the biquad cascade, the NLMS frame, the two
# limiters, the wave player, the fixed beamformer, the mixing matrix, the signal
# selection and gain/delay, timed against their plain loops both ways
# (the player's peer is named "plain": its counter is ratio_plain).
ALTERNATED_PLAIN = ["BM_Copy", "BM_Add", "BM_Mult", "BM_MultAcc", "BM_ComplexMult", "BM_ComplexMultAcc",
                    "BM_ComplexMultAccConj", "BM_Magnitude", "BM_SquaredMagnitude", "BM_Sum", "BM_MaxWithIndex",
                    "BM_ThresholdGreaterThan", "BM_BiquadCascade", "BM_NlmsProcessAndAdapt",
                    "BM_LimiterHybrid", "BM_LimiterCubic", "BM_WavPlay", "BM_FixedbfFrame", "BM_Mixmatrix",
                    "BM_SigselRoutes", "BM_GainDelay"]

# (benchmark glob, peer or counter glob, target ratio ours / peer, where the
# target comes from).  The first match counts; --limit entries come first.
TARGETS = [
    ("*NullAlternating", "ratio_ours_again", None,
     "ours against a second instance of ours: what the turns give two equal contenders, information"),
    ("*Alternating", "ratio_plain_isa_fused", None,
     "the v3 loop with fused multiply-adds: other results than the layer's, information"),
    ("*Alternating", "ratio_plain*", 1.0, PLAIN_LOOP),
    ("BM_Fft*", "ratio_fftw_measure_rows", None, "FFTW_UNALIGNED plans on the rows: another method, information"),
    ("BM_Fft*", "*_rows", None, "FFTW_UNALIGNED plans on the rows: another method, information"),
    ("BM_FftAlternating", "ratio_fftw_measure", 1.05, "the layer adds at most 5 % to FFTW's measured plans"),
    ("BM_FftEstimateAlternating", "ratio_fftw_estimate", 1.05, "measured plans are never slower than estimated ones"),
    ("BM_Fft*", "fftw_measure", None, TIMED_APART),
    ("BM_Fft*", "fftw_estimate", None, TIMED_APART),
    ("BM_FilterbankPairAlternating", "ratio", 1.3, "the filterbank pair within 1.3 times its bare transforms"),
    ("BM_FilterbankPairEstimateAlternating", "ratio_fftw_estimate", 1.3,
     "the filterbank pair within 1.3 times its bare transforms"),
    ("BM_FilterbankPair", "fftw_measure", None, TIMED_APART),
    ("BM_FilterbankPair", "fftw_estimate", None, TIMED_APART),
    ("BM_FilterbankPair*", "*fftw*", 1.3, "the filterbank pair within 1.3 times its bare transforms"),
] + [(family, "plain*", None, TIMED_APART) for family in ALTERNATED_PLAIN] + [
    ("BM_Src48to16x8Alternating", "ratio_soxr_mq", 1.0, "no slower per output sample than soxr's medium quality"),
    ("BM_Src48to16x1Alternating", "ratio_soxr_mq", 1.0,
     "one channel: no slower per output sample than soxr's medium quality"),
    ("BM_Src48to16x8", "soxr_mq", None, TIMED_APART),
    ("BM_Src48to16x8", "soxr_*", None, "soxr's low and high qualities beside it: information"),
    ("BM_Conv1sAlternating", "ratio_zita", 1.0, "partitioned convolution not slower than zita-convolver"),
    ("BM_Conv1sPacedAlternating", "ratio_zita", 1.0,
     "partitioned convolution paced at real time: the process call not slower than zita-convolver's"),
    ("BM_Conv1s", "zita", None, TIMED_APART),
    ("BM_Conv1sPaced", "zita", None, TIMED_APART),
    ("BM_Crosscorrelation*", "*fftw_measure", None,
     "the same correlation by FFTW directly: information, no target set for it"),
    ("BM_CrosscorrelationAlternating", "ratio_direct_loop", 1.0, "the FFT method beats the direct sums"),
    ("BM_Crosscorrelation", "direct_loop", None, TIMED_APART),
    ("BM_AgcAlternating", "ratio_speexdsp_agc_only", 1.0,
     "the whole job (analysis, gain, synthesis) not slower than speexdsp's preprocessor with only its AGC on"),
    ("BM_Agc", "speexdsp_agc_only", None, TIMED_APART),
    ("BM_PosestBeamformerProduct", "openblas", 1.2, "the beamformer's frame product within 1.2 times OpenBLAS's sgemm"),
    ("BM_PosestSvd", "lapack_sgesvd", None, "MUSIC's decomposition beside LAPACK's: information"),
    ("*", "plain*", 1.0, PLAIN_LOOP),
    ("*Alternating", "ratio_old", 1.0, "not slower than the code it replaced"),
    ("BM_BiquadCascade", "old", None, TIMED_APART),
    ("BM_Src48to16x8", "old", None, TIMED_APART),
    ("*", "old", 1.0, "not slower than the code it replaced"),
    ("*", "direct_loop", 1.0, "the FFT method beats the direct sums"),
    ("*", "soxr_quick", None, "cubic interpolation without anti-alias filter: no peer of equal quality"),
    ("*", "*floor*", None, "a floor (the least the job needs), not a peer"),
    ("*", "replot_only", None, "a floor (the replot without the display copy), not a peer"),
    ("*", "direct_image_fill", None, "a floor (the pixels straight from the matrices), not a peer"),
    ("BM_TrackScene*", "ours_over_plain", None, "the plain peer keeps no scene: a floor, not a peer"),
    ("*", "ours_over_plain", 1.0, PLAIN_LOOP),
]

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


def suffixes(name):
    found = []
    while True:
        m = SUFFIX.search(name)
        if not m:
            return found
        found.append(m.group(1))
        name = name[:m.start()]


def run_program(path, args, out_file):
    command = [path, "--benchmark_format=json", "--benchmark_out=" + out_file, "--benchmark_out_format=json",
               "--benchmark_repetitions=%d" % args.repetitions, "--benchmark_enable_random_interleaving=true",
               "--benchmark_report_aggregates_only=false", "--benchmark_display_aggregates_only=false",
               "--benchmark_min_time=%g" % args.min_time]
    if args.filter:
        command.append("--benchmark_filter=" + args.filter)
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    run_program.exits.setdefault(os.path.basename(path), []).append(result.returncode)
    document = None
    try:
        with open(out_file, encoding="utf-8") as f:
            document = json.load(f)
    except (OSError, ValueError):
        pass
    if result.returncode != 0:
        sys.stderr.write("WARNING: %s ended with %d%s:\n%s\n" % (
            path, result.returncode, "" if document is None else " after writing its results (used)",
            result.stderr[-2000:]))
    return document


# program -> its exit status in every round (negative: the signal that ended it).
run_program.exits = {}


def exit_text(code):
    return "%d" % code if code >= 0 else "signal %d" % -code


def exit_lines(exits):
    """One line per program run, with the target that it exits 0 in every round; and the
    count of programs that did not."""
    lines, bad = [], 0
    for program in sorted(exits):
        codes = exits[program]
        failed = [c for c in codes if c != 0]
        bad += 1 if failed else 0
        lines.append("%-28s %-22s exit status %-18s  target: exits 0 in every round: %s" % (
            "program exit", program, ", ".join(exit_text(c) for c in codes),
            "OVER (%d of %d rounds)" % (len(failed), len(codes)) if failed else "ok"))
    return lines, bad


def collect(documents):
    """name -> {"cpu": [ns], "real": [ns], "ns_per_*": [values]}, name -> counter -> values, the
    names that measure wall time, and the names that ended in an error."""
    measures, counters, wall, errors = {}, {}, set(), set()
    for doc in documents:
        for b in doc.get("benchmarks", []):
            raw = b.get("run_name", b["name"])
            name = base_name(raw)
            if b.get("run_type", "iteration") != "iteration":
                continue
            if b.get("error_occurred"):
                errors.add(name)
                continue
            if set(suffixes(raw)) & {"real_time", "manual_time"}:
                wall.add(name)
            scale = TO_NS.get(b.get("time_unit", "ns"), 1.0)
            m = measures.setdefault(name, {})
            m.setdefault("cpu", []).append(float(b["cpu_time"]) * scale)
            m.setdefault("real", []).append(float(b["real_time"]) * scale)
            for key, value in b.items():
                if key.startswith("ns_per_") and isinstance(value, (int, float)):
                    m.setdefault(key, []).append(float(value))
                if key == "ratio" or key.startswith("ratio_") or key.startswith("ours_over_"):
                    counters.setdefault(name, {}).setdefault(key, []).append(float(value))
    return measures, counters, wall, errors


def target_for(targets, family, peer):
    for glob_name, glob_peer, limit, why in targets:
        if fnmatch.fnmatch(family, glob_name) and fnmatch.fnmatch(peer, glob_peer):
            return limit, why
    return None, "no target set"


def target_text(value, limit, why):
    if limit is None:
        return "target: none (%s)" % why, 0
    if value <= limit:
        return "target <= %g: ok (%s)" % (limit, why), 0
    return "target <= %g: OVER (%s)" % (limit, why), 1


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
    parser.add_argument("--time", choices=["auto", "cpu", "real"], default="auto",
                        help="time compared (default auto: wall time where a benchmark measures it, "
                             "threaded paths; CPU time of the main thread elsewhere)")
    parser.add_argument("--ours", default="ours", help="comma-separated <impl> names that are ours (default ours)")
    parser.add_argument("--limit", action="append", default=[],
                        help="NAME_GLOB:PEER_GLOB:LIMIT, a target before the built-in ones (repeatable)")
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

    measures, counters, wall, errors = collect(documents)
    ours = set(x for x in args.ours.split(",") if x)
    targets = []
    for text in args.limit:
        parts = text.rsplit(":", 2)
        if len(parts) != 3:
            sys.stderr.write("--limit needs NAME_GLOB:PEER_GLOB:LIMIT, not %s\n" % text)
            return 2
        targets.append((parts[0], parts[1], float(parts[2]), "--limit"))
    targets.extend(TARGETS)

    # family -> args -> impl -> name
    table = {}
    for name in measures:
        m = NAME.match(name)
        if m:
            table.setdefault(m.group(1), {}).setdefault(m.group(3) or "", {})[m.group(2)] = name

    def is_peer(impl):
        return impl not in ours and not impl.startswith("ours_")

    def compared(n_ours, n_peer):
        """(label, median ours, median peer, runs ours, runs peer)"""
        mo, mp = measures[n_ours], measures[n_peer]
        common = sorted(k for k in mo if k.startswith("ns_per_") and k in mp)
        if common:
            key = common[0]
        elif args.time == "auto":
            key = "real" if (n_ours in wall or n_peer in wall) else "cpu"
        else:
            key = args.time
        return key, statistics.median(mo[key]), statistics.median(mp[key]), len(mo[key]), len(mp[key])

    lines, over, paired = [], 0, set()
    for family in sorted(table):
        peers = sorted(set(i for a in table[family].values() for i in a if is_peer(i)))
        for peer in peers:
            for a in sorted(table[family], key=arg_key):
                impls = table[family][a]
                if peer not in impls:
                    continue
                for mine in sorted(i for i in impls if i in ours):
                    key, t_ours, t_peer, n_ours, n_peer = compared(impls[mine], impls[peer])
                    paired.update((impls[mine], impls[peer]))
                    ratio = t_ours / t_peer if t_peer > 0 else float("inf")
                    limit, why = target_for(targets, family, peer)
                    text, bad = target_text(ratio, limit, why)
                    over += bad
                    shown = ("%s / %s" % (fmt_ns(t_ours), fmt_ns(t_peer)) if key in ("cpu", "real")
                             else "%.3g / %.3g" % (t_ours, t_peer))
                    lines.append("%-28s %-22s %-30s %6.3f  %-6s (%s %s, %d/%d runs)  %s" % (
                        family, a, "%s/%s" % (mine, peer), ratio, key if key in ("cpu", "real") else "unit",
                        key, shown, n_ours, n_peer, text))
    for name in sorted(counters, key=lambda n: (n.split("/")[0], arg_key("/".join(n.split("/")[1:])))):
        family, _, a = name.partition("/")
        paired.add(name)
        for key in sorted(counters[name]):
            values = counters[name][key]
            value = statistics.median(values)
            limit, why = target_for(targets, family, key)
            text, bad = target_text(value, limit, why)
            over += bad
            lines.append("%-28s %-22s %-30s %6.3f  %-6s (median of %d, %.3f ... %.3f)  %s" % (
                family, a, key, value, "alt", len(values), min(values), max(values), text))
    status_lines, crashed = exit_lines(run_program.exits)
    if not lines:
        sys.stderr.write("no pairs found: names must read BM_<Name>/<impl>/<args> with an impl named %s\n"
                         % "/".join(sorted(ours)))
        for line in status_lines:
            print(line)
        return 1
    print("%-28s %-22s %-30s %6s  %-6s" % ("benchmark", "args", "ours/peer", "ratio", "time"))
    for line in lines:
        print(line)
    print("%d ratio(s) above their target" % over)
    for line in status_lines:
        print(line)
    if status_lines:
        print("%d program(s) did not exit 0" % crashed)
    alone = sorted(n for n in measures if n not in paired)
    if alone:
        print("not compared (no ours/peer pair, no ratio counter): %d benchmark(s)" % len(alone))
        for name in alone:
            print("    %s" % name)
    if errors:
        print("ended in an error (skipped): %s" % ", ".join(sorted(errors)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
