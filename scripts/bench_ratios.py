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

After the table, every speed goal of the project's issue (GOALS) gets a row
with its goal and its measured figure: the frame road, the paths that must
stay at half their frame or less, the targets against peers or budgets; the
benchmarks those goals read are run once after the rounds (--skip-goals
leaves them out).  With --examples (or --examples-json) the shipped examples
of scripts/bench_examples.py are listed against twice real time on one core.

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
    scripts/bench_ratios.py --skip-goals --examples-json examples.json   # the examples of a saved run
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
DEFAULT_PROGRAMS = ["bench_core_pal", "bench_core_fft_estimate", "bench_core_common", "bench_plotter",
                    "bench_core_medsigpro_logo", "bench_core_medsigpro_peers"]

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
    ("BM_BiquadCascadeAlternating/8", "ratio_plain_isa", 0.35,
     "8 channels, frame 64: at most 0.35 of the plain lanes loop built for the same instruction set"),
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
    ("BM_CrosscorrelationAlternating", "ratio_fftw_measure", 1.3,
     "within 1.3 times the same correlation done by FFTW directly (measured plans), its peer of equal method"),
    ("BM_Crosscorrelation*", "*fftw_measure_min", None,
     "FFTW on the shortest length without wrap (F >= 2N - 1), half the module's fixed length F >= 2N + 1 at powers "
     "of two: information"),
    ("BM_Crosscorrelation", "fftw_measure", None, TIMED_APART),
    ("BM_Crosscorrelation*", "*direct_loop", None,
     "the direct sums: what the FFT saves, another method, information"),
    ("BM_AgcAlternating", "ratio_speexdsp_agc_only", 1.0,
     "the whole job (analysis, gain, synthesis) not slower than speexdsp's preprocessor with only its AGC on"),
    ("BM_Agc", "speexdsp_agc_only", None, TIMED_APART),
    ("BM_PosestBeamformerProduct", "openblas", 1.2,
     "the beamformer's frame product within 1.2 times OpenBLAS's sgemm on one thread, as ours runs"),
    ("BM_PosestBeamformerProduct", "openblas_threads", None,
     "OpenBLAS's sgemm with its normal threads, wall time: information"),
    ("BM_PosestSvd", "lapack_sgesvd", None, "MUSIC's decomposition beside LAPACK's: information"),
    ("BM_NpuzzleFrame", "ratio", 1.0,
     "the n-puzzle frame not slower than plain loops and FFTW doing the same work at its sizes"),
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

# The speed goals of the project's issue, each with the benchmark that
# measures it: (goal, program, benchmark name regular expression, measure,
# relation, limit).  Measures: ("share",) the share of the frame from the
# counter budget_share or frame_share (fractions) or pct_of_frame (percent);
# ("share_of", counter, frame us) a time counter over the frame period;
# ("counter", key) a counter's median; ("cpu_us",) / ("real_us",) the median
# time per iteration; ("pair", peer regex, key) ours / the peer of the same
# arguments, medians of key ("cpu", "real" or a counter); ("quotient", a, b)
# median of counter a over median of counter b.  Where a benchmark runs the
# contenders in turns in one loop (BM_<Name>Alternating), the goal reads its
# counter, as the ratio table does.  Every goal gets a row, the
# ones no benchmark of the run measured too ("not measured").
GOALS = [
    ("ME input spectrum analyser, 1 analysis, shift 64: share of the frame", "bench_core_medsigpro",
     r"^BM_Inputspec/1/64/1$", ("counter", "new_share"), "<=", 0.5),
    ("ME input spectrum analyser, 2 analyses: share of the frame", "bench_core_medsigpro",
     r"^BM_Inputspec/2/64/1$", ("counter", "new_share"), "<=", 0.5),
    ("ME input spectrum analyser, 3 analyses: share of the frame", "bench_core_medsigpro",
     r"^BM_Inputspec/3/64/1$", ("counter", "new_share"), "<=", 0.5),
    ("ME input spectrum analyser, 4 analyses: share of the frame", "bench_core_medsigpro",
     r"^BM_Inputspec/4/64/1$", ("counter", "new_share"), "<=", 0.5),
    ("ME input spectrum analyser / bare FFTW of the same size", "bench_core_medsigpro",
     r"^BM_Inputspec/1/64/1$", ("counter", "ratio"), "<=", 1.3),
    ("ME frequency-domain stage, FFT 65536: share of the frame", "bench_core_medsigpro",
     r"^BM_SigproStage/65536$", ("share",), "<=", 0.5),
    ("ME frequency-domain stage, FFT 4096: share of the frame", "bench_core_medsigpro",
     r"^BM_SigproStage/4096$", ("share",), "<=", 0.10),
    ("ME analysis top, every frame shift: share of the frame", "bench_core_medsigpro", r"^BM_MeAnalysis/",
     ("share",), "<=", 0.5),
    ("cardiology report without pool, 44.1 kHz: p99 minute-step frame / frame", "bench_core_medsigpro",
     r"^BM_ReportMinute/44100/0", ("quotient", "step_p99_us", "budget_us"), "<=", 0.5),
    ("sonar channel, tracing inline: share of the frame", "bench_core_syssim", r"^BM_SonarChannelFrame/0",
     ("share",), "<=", 0.5),
    ("sonar channel, tracing as a job: share of the frame", "bench_core_syssim", r"^BM_SonarChannelFrame/1",
     ("share",), "<=", 0.5),
    ("sonar receive chain, 3 signals x 5 spreads: share of the frame", "bench_core_uwsigpro",
     r"^BM_SonarRxFrame/ours/15$", ("share_of", "us_per_frame", 64.0 / 44100.0 * 1e6), "<=", 0.5),
    ("sea-surface step / bare 2-D FFTW", "bench_core_syssim", r"^BM_SonarSurface/ours",
     ("pair", r"^BM_SonarSurface/fftw", "us_per_frame"), "<=", 1.3),
    ("delta-E model, 64 sensors: share of the frame", "bench_core_syssim", r"^BM_SyssimDeltae/64",
     ("share",), "<=", 0.5),
    ("partitioned convolution 1 s / zita-convolver, wall time per frame", "bench_core_common",
     r"^BM_Conv1sAlternating/ours/64", ("counter", "ratio_zita"), "<=", 1.0),
    ("partitioned convolution 1 s paced at real time: late frames", "bench_core_common",
     r"^BM_Conv1sPaced/ours/64", ("counter", "late_frames"), "<=", 0.0),
    ("echo canceller, large frame (M8 R8 K257 P21), us", "bench_core_speechenh", r"^BM_EchocancFrame/1",
     ("cpu_us",), "<=", 500.0),
    ("residual feedback estimation, us", "bench_core_speechenh", r"^BM_ResidualFeedbackEstimating",
     ("cpu_us",), "<=", 50.0),
    ("combined / feedback canceller, every adaptation", "bench_core_speechenh", r"^BM_CombCancAgainstFeedbcanc",
     ("counter", "ratio"), "<=", 1.0),
    ("filterbank pair, one channel, N 256 / bare transforms", "bench_core_common",
     r"^BM_FilterbankPairAlternating/256/[0-9]+/1/", ("counter", "ratio"), "<=", 1.3),
    ("biquad cascade, 8 channels, frame 64 / plain loop for the same set", "bench_core_common",
     r"^BM_BiquadCascadeAlternating/8(/|$)", ("counter", "ratio_plain_isa"), "<=", 0.35),
    ("mono sample-rate converter / soxr MQ per output sample", "bench_core_common", r"^BM_Src48to16x1Alternating",
     ("counter", "ratio_soxr_mq"), "<=", 1.0),
    ("8-channel sample-rate converter / soxr MQ per output sample", "bench_core_common",
     r"^BM_Src48to16x8Alternating", ("counter", "ratio_soxr_mq"), "<=", 1.0),
    ("file road, multithreaded: x real time", "bench_io", r"^BM_FileRoadMultiThreaded$", ("counter", "x realtime"),
     ">=", 500.0),
]
# Every shipped example at twice real time or more on one core
# (scripts/bench_examples.py), and no late frame when paced at real time.
EXAMPLE_GOAL_RTF = 2.0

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


def target_for(targets, family, peer, args=""):
    """A name glob with a "/" is matched against <family>/<args>, one without against the family."""
    for glob_name, glob_peer, limit, why in targets:
        subject = "%s/%s" % (family, args) if "/" in glob_name else family
        if fnmatch.fnmatch(subject, glob_name) and fnmatch.fnmatch(peer, glob_peer):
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


def numbers_by_name(documents):
    """Base name -> key -> values of every iteration row: "cpu" and "real" (ns) and every numeric counter."""
    found = {}
    for doc in documents:
        for b in doc.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
                continue
            m = found.setdefault(base_name(b.get("run_name", b["name"])), {})
            scale = TO_NS.get(b.get("time_unit", "ns"), 1.0)
            m.setdefault("cpu", []).append(float(b["cpu_time"]) * scale)
            m.setdefault("real", []).append(float(b["real_time"]) * scale)
            for key, value in b.items():
                if key not in ("cpu_time", "real_time", "iterations", "repetitions", "repetition_index",
                               "threads", "family_index", "per_family_instance_index") and \
                        isinstance(value, (int, float)) and not isinstance(value, bool):
                    m.setdefault(key, []).append(float(value))
    return found


def goal_value(numbers, pattern, measure, relation="<="):
    """(value, name measured) of one goal, or (None, why not).  Where the pattern matches several
    benchmarks (settings of one path), the worst of them against the goal."""
    names = sorted(n for n in numbers if re.search(pattern, n))
    if not names:
        return None, "not measured in this run"
    found = [one_goal_value(numbers, name, measure) for name in names]
    measured = [f for f in found if f[0] is not None]
    if not measured:
        return found[0]
    return (max if relation == "<=" else min)(measured, key=lambda f: f[0])


def one_goal_value(numbers, name, measure):
    m = numbers[name]
    med = lambda key: statistics.median(m[key]) if key in m else None  # noqa: E731
    kind = measure[0]
    if kind == "share":
        for key, scale in (("budget_share", 1.0), ("frame_share", 1.0), ("pct_of_frame", 0.01)):
            if key in m:
                return med(key) * scale, name
        return None, "%s reports no share of its frame" % name
    if kind == "share_of":
        v = med(measure[1])
        return (v / measure[2], name) if v is not None else (None, "%s has no counter %s" % (name, measure[1]))
    if kind == "counter":
        v = med(measure[1])
        return (v, name) if v is not None else (None, "%s has no counter %s" % (name, measure[1]))
    if kind in ("cpu_us", "real_us"):
        return med(kind[:-3]) / 1e3, name
    if kind == "quotient":
        a, b = med(measure[1]), med(measure[2])
        if a is None or not b:
            return None, "%s lacks %s or %s" % (name, measure[1], measure[2])
        return a / b, name
    if kind == "pair":
        peers = sorted(n for n in numbers if re.search(measure[1], n))
        if not peers:
            return None, "no peer %s in this run" % measure[1]
        key = measure[2]
        a, b = med(key), (statistics.median(numbers[peers[0]][key]) if key in numbers[peers[0]] else None)
        if a is None or not b:
            return None, "%s or %s has no %s" % (name, peers[0], key)
        return a / b, "%s / %s" % (name, peers[0])
    return None, "unknown measure %s" % kind


def goal_lines(numbers, examples):
    """The goal rows (one per goal of GOALS, one per example) and the count of goals missed."""
    lines, missed = [], 0
    for what, program, pattern, measure, relation, limit in GOALS:
        value, source = goal_value(numbers, pattern, measure, relation)
        if value is None:
            verdict = "NOT MEASURED (%s, %s)" % (program, source)
        else:
            met = value <= limit if relation == "<=" else value >= limit
            missed += 0 if met else 1
            verdict = "%s (%s)" % ("ok" if met else "MISSED", source)
        shown = "%10.4g" % value if value is not None else "%10s" % "-"
        lines.append("%-72s %s  goal %s %-8g %s" % (what, shown, relation, limit, verdict))
    for row in examples:
        rtf = row.get("rtf")
        late = row.get("paced_late_frames")
        if rtf is None:
            verdict = "NOT MEASURED (%s)" % row.get("error", "no figures")
        else:
            met = rtf >= EXAMPLE_GOAL_RTF and (late is None or late == 0)
            missed += 0 if met else 1
            verdict = "%s (worst frame %.0f us of %.0f us%s)" % (
                "ok" if met else "MISSED", row.get("worst_us", 0.0), row.get("period_us", 0.0),
                "" if late is None else ", paced: %d late frame(s)" % late)
        shown = "%10.4g" % rtf if rtf is not None else "%10s" % "-"
        lines.append("%-72s %s  goal >= %-8g %s" % ("example %s: x real time on one core" % row["example"], shown,
                                                   EXAMPLE_GOAL_RTF, verdict))
    return lines, missed


def example_rows(args):
    """The rows of scripts/bench_examples.py: from its saved --json file, or from a run of it."""
    path = args.examples_json
    if not path:
        handle, path = tempfile.mkstemp(prefix="tovix_examples_", suffix=".json")
        os.close(handle)
        command = [sys.executable, os.path.join(ROOT, "scripts", "bench_examples.py"), "--build", args.build,
                   "--json", path] + [a for a in args.examples_args.split() if a]
        sys.stderr.write("examples: %s\n" % " ".join(command))
        subprocess.run(command, stdout=sys.stderr)
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f).get("examples", [])
    except (OSError, ValueError) as error:
        sys.stderr.write("no example figures in %s: %s\n" % (path, error))
        return []
    finally:
        if not args.examples_json:
            os.remove(path)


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
    parser.add_argument("--skip-goals", action="store_true",
                        help="do not run the benchmarks of the issue's goals (GOALS: the frame road, the paths "
                             "that use most of a frame, the targets still missed)")
    parser.add_argument("--examples", action="store_true",
                        help="also run scripts/bench_examples.py (every shipped example on one core) and list them")
    parser.add_argument("--examples-json", help="list the examples of a saved scripts/bench_examples.py --json file")
    parser.add_argument("--examples-args", default="",
                        help="options passed on to scripts/bench_examples.py (one string, split at blanks)")
    args = parser.parse_args()

    documents, goal_documents = [], []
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
        if not args.skip_goals:
            # The goals' benchmarks, once, each program with only the rows the
            # goals read (and their peers); a program not built is named in
            # its goals' rows.
            for program in sorted(set(g[1] for g in GOALS)):
                path = os.path.join(args.build, "bench", program)
                if not os.access(path, os.X_OK):
                    continue
                patterns = [g[2] for g in GOALS if g[1] == program]
                patterns += [g[3][1] for g in GOALS if g[1] == program and g[3][0] == "pair"]
                goal_args = argparse.Namespace(**vars(args))
                goal_args.filter = "|".join("(%s)" % p.lstrip("^").rstrip("$") for p in patterns)
                sys.stderr.write("goals: %s\n" % program)
                doc = run_program(path, goal_args, os.path.join(out_dir, "%s.goals.json" % program))
                if doc is not None:
                    goal_documents.append(doc)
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
                    limit, why = target_for(targets, family, peer, a)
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
            limit, why = target_for(targets, family, key, a)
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
    examples = []
    if args.examples_json or args.examples:
        examples = example_rows(args)
    numbers = numbers_by_name(documents + goal_documents)
    if not args.skip_goals or examples:
        goals, missed = goal_lines(numbers, examples)
        print("")
        print("%-72s %10s  %s" % ("goal of the speed issue", "measured", "goal and verdict"))
        for line in goals:
            print(line)
        print("%d goal(s) missed" % missed)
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
