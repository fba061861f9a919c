#!/usr/bin/python3
"""bench_ratios.py on saved results made up for the purpose (--from-json): the
per-unit counter decides where both sides have it, wall time where a side
measures it, ours_<variant> impls are no peers, every ratio carries its
target, and benchmarks without a pair are listed rather than dropped."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, 'bench_ratios.py')


def bench(name, cpu, real, **counters):
    entry = {'name': name, 'run_name': name, 'run_type': 'iteration', 'time_unit': 'ns',
             'cpu_time': cpu, 'real_time': real, 'iterations': 10}
    entry.update(counters)
    return entry


def summarise(benchmarks):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'run.json')
        with open(path, 'w', encoding='utf-8') as f:
            json.dump({'benchmarks': benchmarks}, f)
        result = subprocess.run([sys.executable, SCRIPT, '--from-json', path], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, universal_newlines=True)
    return result.returncode, result.stdout


def line_of(output, family, pair):
    for line in output.splitlines():
        fields = line.split()
        if fields and fields[0] == family and pair in fields:
            return fields, line
    raise AssertionError('no line for %s %s in:\n%s' % (family, pair, output))


def check_lines(test, output, cases):
    """cases: (family, pair or counter, value, kind of figure, target text) per line."""
    for family, pair, value, kind, target in cases:
        with test.subTest(family=family, pair=pair):
            fields, line = line_of(output, family, pair)
            test.assertIn(value, fields)
            test.assertEqual(fields[fields.index(value) + 1], kind)
            test.assertIn(target, line)


class BenchRatiosTest(unittest.TestCase):
    def setUp(self):
        self.code, self.out = summarise([
            # Calls with different output counts: the counter compares them.
            bench('BM_Src48to16/ours', 500.0, 500.0, ns_per_output=2e-8),
            bench('BM_Src48to16/soxr_hq', 300.0, 300.0, ns_per_output=1e-8),
            # A threaded path measured in wall time beside a CPU-time peer.
            bench('BM_Conv/ours/64/manual_time', 10.0, 40.0),
            bench('BM_Conv/plain_vec/64', 30.0, 20.0),
            # The module forced onto one set is ours, not a peer.
            bench('BM_Biquad/ours/8', 100.0, 100.0),
            bench('BM_Biquad/ours_sse2/8', 50.0, 50.0),
            bench('BM_Biquad/plain_isa/8', 80.0, 80.0),
            bench('BM_FftRealFwd/ours/64/0', 100.0, 100.0),
            bench('BM_FftRealFwd/fftw_measure_rows/64/0', 300.0, 300.0),
            bench('BM_Src48to16x8/ours', 500.0, 500.0, ns_per_output=3e-9),
            bench('BM_Src48to16x8/soxr_mq', 300.0, 300.0, ns_per_output=1.2e-8),
            bench('BM_Src48to16x8/soxr_lq', 300.0, 300.0, ns_per_output=1e-8),
            bench('BM_Agc/ours', 100.0, 100.0),
            bench('BM_Agc/ours_stage', 50.0, 50.0),
            bench('BM_Agc/speexdsp_agc_only', 1000.0, 1000.0),
            bench('BM_Crosscorrelation/ours/64', 150.0, 150.0),
            bench('BM_Crosscorrelation/fftw_measure/64', 100.0, 100.0),
            bench('BM_Scene/60', 5.0, 5.0, ours_over_plain=2.5),
            bench('BM_Alone/ours', 1.0, 1.0),
        ])

    def test_exits_zero(self):
        self.assertEqual(self.code, 0, self.out)

    def test_ratio_measure_and_target_per_pair(self):
        cases = [
            # family, pair, ratio, time, target text
            ('BM_Src48to16', 'ours/soxr_hq', '2.000', 'unit', 'target: none'),
            ('BM_Conv', 'ours/plain_vec', '2.000', 'real', 'target <= 1: OVER'),
            ('BM_Biquad', 'ours/plain_isa', '1.250', 'cpu', 'target <= 1: OVER'),
            ('BM_FftRealFwd', 'ours/fftw_measure_rows', '0.333', 'cpu', 'target: none (FFTW_UNALIGNED'),
            ('BM_Scene', 'ours_over_plain', '2.500', 'alt', 'target <= 1: OVER'),
            ('BM_Src48to16x8', 'ours/soxr_mq', '0.250', 'unit', 'target: none (timed apart'),
            ('BM_Src48to16x8', 'ours/soxr_lq', '0.300', 'unit', 'target: none'),
            ('BM_Agc', 'ours/speexdsp_agc_only', '0.100', 'cpu', 'target: none (timed apart'),
            ('BM_Crosscorrelation', 'ours/fftw_measure', '1.500', 'cpu', 'target: none (timed apart'),
        ]
        check_lines(self, self.out, cases)

    def test_variants_of_ours_are_no_peers(self):
        self.assertNotIn('ours/ours_sse2', self.out)

    def test_unpaired_benchmarks_are_listed(self):
        tail = self.out.split('not compared', 1)
        self.assertEqual(len(tail), 2, self.out)
        self.assertIn('BM_Alone/ours', tail[1])
        self.assertIn('BM_Biquad/ours_sse2/8', tail[1])
        self.assertNotIn('BM_Biquad/plain_isa/8', tail[1])

    def test_count_of_ratios_over_target(self):
        self.assertIn('3 ratio(s) above their target', self.out)

    def test_saved_results_show_no_exit_status(self):
        self.assertNotIn('program exit', self.out)


class AlternatingCarriesTheTarget(unittest.TestCase):
    """Where ours and a peer are timed both alternately and apart, the alternating counter is judged and the
    separately timed pair is information; peers timed only apart keep their targets."""

    def setUp(self):
        self.code, self.out = summarise([
            bench('BM_AddAlternating/64/manual_time', 20.0, 20.0, ns_ours=24.0, ns_plain_vec=20.0,
                  ns_plain_novec=60.0, ratio_plain_vec=1.2, ratio_plain_novec=0.4),
            bench('BM_Add/ours/64', 121.0, 121.0),
            bench('BM_Add/plain_vec/64', 100.0, 100.0),
            bench('BM_ComplexMultAlternating/257/manual_time', 20.0, 20.0, ratio_plain_isa=0.9,
                  ratio_plain_isa_fused=1.1),
            bench('BM_ComplexMult/ours/257', 145.0, 145.0),
            bench('BM_ComplexMult/plain_isa/257', 100.0, 100.0),
            bench('BM_BiquadCascadeAlternating/17/manual_time', 20.0, 20.0, ratio_plain_isa=1.13,
                  ratio_plain_vec=0.3),
            bench('BM_BiquadCascade/ours/17', 113.0, 113.0),
            bench('BM_BiquadCascade/plain_isa/17', 100.0, 100.0),
            bench('BM_BiquadCascade/old/17', 200.0, 200.0),
            bench('BM_BiquadCascadeAlternating/8/manual_time', 20.0, 20.0, ratio_old=1.02),
            bench('BM_Src48to16x8Alternating/manual_time', 20.0, 20.0, ratio_soxr_mq=0.6, ratio_old=0.9),
            bench('BM_Src48to16x8/ours', 60.0, 60.0),
            bench('BM_Src48to16x8/soxr_mq', 100.0, 100.0),
            bench('BM_AgcAlternating/manual_time', 20.0, 20.0, ratio_speexdsp_agc_only=1.1),
            bench('BM_Agc/ours', 90.0, 90.0),
            bench('BM_CrosscorrelationAlternating/64/manual_time', 20.0, 20.0, ratio_direct_loop=0.7,
                  ratio_fftw_measure=1.6, ratio_fftw_measure_min=1.9),
            bench('BM_Crosscorrelation/ours/64', 70.0, 70.0),
            bench('BM_Crosscorrelation/direct_loop/64', 100.0, 100.0),
            bench('BM_Crosscorrelation/fftw_measure_min/64', 35.0, 35.0),
            bench('BM_Agc/speexdsp_agc_only', 100.0, 100.0),
            bench('BM_FftAlternating/RealFwd/64/0/manual_time', 20.0, 20.0, ratio_fftw_measure=1.1,
                  ratio_fftw_measure_rows=0.5),
            bench('BM_FftRealFwd/ours/64/0', 120.0, 120.0),
            bench('BM_FftRealFwd/fftw_measure/64/0', 100.0, 100.0),
            bench('BM_FftRealFwd/fftw_estimate/64/0', 100.0, 100.0),
            bench('BM_FftEstimateAlternating/RealFwd/64/0/manual_time', 20.0, 20.0, ratio_fftw_estimate=1.07),
            bench('BM_FilterbankPairAlternating/512/manual_time', 20.0, 20.0, ratio=1.2),
            bench('BM_FilterbankPair/ours/512', 140.0, 140.0),
            bench('BM_FilterbankPair/fftw_measure/512', 100.0, 100.0),
            bench('BM_FilterbankPair/fftw_estimate/512', 100.0, 100.0),
            bench('BM_FilterbankPairEstimateAlternating/512/manual_time', 20.0, 20.0, ratio_fftw_estimate=1.35),
            bench('BM_LimiterHybridAlternating/2/manual_time', 20.0, 20.0, ratio_plain_loop=0.8),
            bench('BM_LimiterHybrid/ours/2', 120.0, 120.0),
            bench('BM_LimiterHybrid/plain_loop/2', 100.0, 100.0),
            bench('BM_LimiterCubicAlternating/8/manual_time', 20.0, 20.0, ratio_plain_loop=0.9),
            bench('BM_LimiterCubic/ours/8', 130.0, 130.0),
            bench('BM_LimiterCubic/plain_loop/8', 100.0, 100.0),
            bench('BM_WavPlayAlternating/1/manual_time', 20.0, 20.0, ratio_plain=1.1),
            bench('BM_WavPlay/ours/1', 90.0, 90.0),
            bench('BM_WavPlay/plain/1', 100.0, 100.0),
            bench('BM_Mixer/ours/8', 110.0, 110.0),
            bench('BM_Mixer/plain_vec/8', 100.0, 100.0),
            bench('BM_FixedbfFrameAlternating/8/manual_time', 20.0, 20.0, ratio_plain_loop=0.8),
            bench('BM_FixedbfFrame/ours/8', 120.0, 120.0),
            bench('BM_FixedbfFrame/plain_loop/8', 100.0, 100.0),
            bench('BM_MixmatrixAlternating/8/manual_time', 20.0, 20.0, ratio_plain_loop=0.7),
            bench('BM_Mixmatrix/ours/8', 130.0, 130.0),
            bench('BM_Mixmatrix/plain_loop/8', 100.0, 100.0),
            bench('BM_SigselRoutesAlternating/32/manual_time', 20.0, 20.0, ratio_plain_loop=0.95),
            bench('BM_SigselRoutes/ours/32', 140.0, 140.0),
            bench('BM_SigselRoutes/plain_loop/32', 100.0, 100.0),
            bench('BM_GainDelayAlternating/2/manual_time', 20.0, 20.0, ratio_plain_loop=0.9),
            bench('BM_GainDelay/ours/2', 150.0, 150.0),
            bench('BM_GainDelay/plain_loop/2', 100.0, 100.0),
        ])

    def test_each_comparison_is_judged_once(self):
        plain = '(a vector kernel is not slower than a plain loop)'
        apart = 'target: none (timed apart; the alternating row carries the target)'
        cases = [
            # family, pair or counter, value, kind, target text
            ('BM_AddAlternating', 'ratio_plain_vec', '1.200', 'alt', 'target <= 1: OVER ' + plain),
            ('BM_AddAlternating', 'ratio_plain_novec', '0.400', 'alt', 'target <= 1: ok ' + plain),
            ('BM_Add', 'ours/plain_vec', '1.210', 'cpu', apart),
            ('BM_ComplexMultAlternating', 'ratio_plain_isa', '0.900', 'alt', 'target <= 1: ok ' + plain),
            ('BM_ComplexMultAlternating', 'ratio_plain_isa_fused', '1.100', 'alt', 'target: none (the v3 loop with'),
            ('BM_ComplexMult', 'ours/plain_isa', '1.450', 'cpu', apart),
            ('BM_BiquadCascadeAlternating', 'ratio_plain_isa', '1.130', 'alt', 'target <= 1: OVER ' + plain),
            ('BM_BiquadCascadeAlternating', 'ratio_plain_vec', '0.300', 'alt', 'target <= 1: ok ' + plain),
            ('BM_BiquadCascade', 'ours/plain_isa', '1.130', 'cpu', apart),
            ('BM_BiquadCascade', 'ours/old', '0.565', 'cpu', apart),
            ('BM_BiquadCascadeAlternating', 'ratio_old', '1.020', 'alt', 'target <= 1: OVER (not slower than the code'),
            ('BM_Src48to16x8Alternating', 'ratio_soxr_mq', '0.600', 'alt', "target <= 1: ok (no slower per output"),
            ('BM_Src48to16x8Alternating', 'ratio_old', '0.900', 'alt', 'target <= 1: ok (not slower than the code'),
            ('BM_Src48to16x8', 'ours/soxr_mq', '0.600', 'cpu', apart),
            ('BM_AgcAlternating', 'ratio_speexdsp_agc_only', '1.100', 'alt', 'target <= 1: OVER (the whole job'),
            ('BM_Agc', 'ours/speexdsp_agc_only', '0.900', 'cpu', apart),
            # The cross-correlation's peer of equal method is FFTW; the direct sums are information.
            ('BM_CrosscorrelationAlternating', 'ratio_direct_loop', '0.700', 'alt', 'target: none (the direct sums'),
            ('BM_CrosscorrelationAlternating', 'ratio_fftw_measure', '1.600', 'alt',
             'target <= 1.3: OVER (within 1.3 times the same correlation done by FFTW'),
            ('BM_Crosscorrelation', 'ours/direct_loop', '0.700', 'cpu', 'target: none (the direct sums'),
            # The shortest transform without wrap is half the module's fixed length: information.
            ('BM_CrosscorrelationAlternating', 'ratio_fftw_measure_min', '1.900', 'alt',
             'target: none (FFTW on the shortest length'),
            ('BM_Crosscorrelation', 'ours/fftw_measure_min', '2.000', 'cpu', 'target: none (FFTW on the shortest'),
            ('BM_FftAlternating', 'ratio_fftw_measure', '1.100', 'alt', 'target <= 1.05: OVER'),
            ('BM_FftAlternating', 'ratio_fftw_measure_rows', '0.500', 'alt', 'target: none (FFTW_UNALIGNED'),
            ('BM_FftRealFwd', 'ours/fftw_measure', '1.200', 'cpu', apart),
            ('BM_FftRealFwd', 'ours/fftw_estimate', '1.200', 'cpu', apart),
            ('BM_FftEstimateAlternating', 'ratio_fftw_estimate', '1.070', 'alt',
             'target <= 1.05: OVER (measured plans'),
            ('BM_FilterbankPairAlternating', 'ratio', '1.200', 'alt', 'target <= 1.3: ok'),
            ('BM_FilterbankPair', 'ours/fftw_measure', '1.400', 'cpu', apart),
            ('BM_FilterbankPair', 'ours/fftw_estimate', '1.400', 'cpu', apart),
            ('BM_FilterbankPairEstimateAlternating', 'ratio_fftw_estimate', '1.350', 'alt', 'target <= 1.3: OVER'),
            ('BM_LimiterHybridAlternating', 'ratio_plain_loop', '0.800', 'alt', 'target <= 1: ok ' + plain),
            ('BM_LimiterHybrid', 'ours/plain_loop', '1.200', 'cpu', apart),
            ('BM_LimiterCubicAlternating', 'ratio_plain_loop', '0.900', 'alt', 'target <= 1: ok ' + plain),
            ('BM_LimiterCubic', 'ours/plain_loop', '1.300', 'cpu', apart),
            # The player's peer is named "plain": its counter is ratio_plain.
            ('BM_WavPlayAlternating', 'ratio_plain', '1.100', 'alt', 'target <= 1: OVER ' + plain),
            ('BM_WavPlay', 'ours/plain', '0.900', 'cpu', apart),
            ('BM_Mixer', 'ours/plain_vec', '1.100', 'cpu', 'target <= 1: OVER ' + plain),
            ('BM_FixedbfFrameAlternating', 'ratio_plain_loop', '0.800', 'alt', 'target <= 1: ok ' + plain),
            ('BM_FixedbfFrame', 'ours/plain_loop', '1.200', 'cpu', apart),
            ('BM_MixmatrixAlternating', 'ratio_plain_loop', '0.700', 'alt', 'target <= 1: ok ' + plain),
            ('BM_Mixmatrix', 'ours/plain_loop', '1.300', 'cpu', apart),
            ('BM_SigselRoutesAlternating', 'ratio_plain_loop', '0.950', 'alt', 'target <= 1: ok ' + plain),
            ('BM_SigselRoutes', 'ours/plain_loop', '1.400', 'cpu', apart),
            ('BM_GainDelayAlternating', 'ratio_plain_loop', '0.900', 'alt', 'target <= 1: ok ' + plain),
            ('BM_GainDelay', 'ours/plain_loop', '1.500', 'cpu', apart),
        ]
        check_lines(self, self.out, cases)

    def test_count_of_ratios_over_target(self):
        # Add and biquad alternating, biquad against its old code, FFT alternating and estimate
        # alternating, filterbank estimate alternating, AGC alternating, player alternating, mixer,
        # cross-correlation against FFTW.
        self.assertIn('10 ratio(s) above their target', self.out)
        self.assertEqual(self.code, 0, self.out)

    def test_alternating_rows_are_compared(self):
        self.assertNotIn('not compared', self.out)


# A stand-in benchmark program: writes one result where --benchmark_out says,
# then ends as asked (an exit status, or a signal after the results).
FAKE = r'''#!/usr/bin/python3
import json, os, signal, sys
args = dict(a[2:].split("=", 1) for a in sys.argv[1:] if "=" in a)
with open(args["benchmark_out"], "w") as f:
    json.dump({"benchmarks": [{"name": "BM_%s/" + impl, "run_name": "BM_%s/" + impl, "run_type": "iteration",
                               "time_unit": "ns", "cpu_time": 1.0, "real_time": 1.0}
                              for impl in ("ours", "peer")]}, f)
ending = %r
if ending == "segv":
    os.kill(os.getpid(), signal.SIGSEGV)
sys.exit(int(ending))
'''


class ExitStatus(unittest.TestCase):
    def test_every_program_gets_its_exit_status_in_every_round(self):
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for name, ending in (('bench_fine', '0'), ('bench_crashing', 'segv'), ('bench_failing', '3')):
                path = os.path.join(folder, name)
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(FAKE % (name, name, ending))
                os.chmod(path, 0o755)
                paths.append(path)
            result = subprocess.run([sys.executable, SCRIPT, '--programs', ','.join(paths), '--rounds', '2',
                                     '--repetitions', '1', '--skip-goals'], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    universal_newlines=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        cases = [
            ('bench_fine', 'exit status 0, 0', 'target: exits 0 in every round: ok'),
            ('bench_crashing', 'exit status signal 11, signal 11', 'OVER (2 of 2 rounds)'),
            ('bench_failing', 'exit status 3, 3', 'OVER (2 of 2 rounds)'),
        ]
        for program, status, verdict in cases:
            with self.subTest(program=program):
                lines = [l for l in result.stdout.splitlines() if l.startswith('program exit') and program in l]
                self.assertEqual(len(lines), 1, result.stdout)
                self.assertIn(status, lines[0])
                self.assertIn(verdict, lines[0])
        self.assertIn('2 program(s) did not exit 0', result.stdout)
        # The crashed program's results were written and are used.
        self.assertIn('BM_bench_crashing', result.stdout)


def goal_row(output, what):
    for line in output.splitlines():
        if line.startswith(what):
            return line
    raise AssertionError('no goal row %s in:\n%s' % (what, output))


class GoalsOfTheIssue(unittest.TestCase):
    """Every goal of the speed issue gets a row with its measured figure, judged as written; goals no
    benchmark of the run measured are named as such; the examples are listed against twice real time."""

    def setUp(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'run.json')
            with open(path, 'w', encoding='utf-8') as f:
                json.dump({'benchmarks': [
                    bench('BM_FileRoadMultiThreaded/real_time', 10.0, 10.0, **{'x realtime': 640.0}),
                    bench('BM_Inputspec/1/64/1', 10.0, 10.0, new_share=0.95, ratio=1.37),
                    bench('BM_SonarChannelFrame/0', 10.0, 10.0, pct_of_frame=82.0),
                    bench('BM_EchocancFrame/1', 692000.0, 692000.0),
                    bench('BM_BiquadCascadeAlternating/8/manual_time', 20.0, 20.0, ratio_plain_isa=0.82),
                    bench('BM_BiquadCascadeAlternating/1/manual_time', 20.0, 20.0, ratio_plain_isa=0.82),
                    bench('BM_SonarSurface/ours', 10.0, 10.0, us_per_frame=1.29),
                    bench('BM_SonarSurface/fftw', 10.0, 10.0, us_per_frame=1.0),
                    bench('BM_ReportMinute/44100/0', 10.0, 10.0, step_p99_us=145.0, budget_us=1451.0),
                ]}, f)
            examples = os.path.join(folder, 'examples.json')
            with open(examples, 'w', encoding='utf-8') as f:
                json.dump({'examples': [
                    {'example': 'sonar', 'rtf': 13.8, 'worst_us': 1600.0, 'period_us': 1451.0,
                     'paced_late_frames': 0},
                    {'example': 'cardiology', 'rtf': 2400.0, 'worst_us': 4500.0, 'period_us': 64000.0,
                     'paced_late_frames': 1},
                    {'example': 'slow', 'rtf': 1.5, 'worst_us': 900.0, 'period_us': 1333.0},
                    {'example': 'broken', 'error': 'no profile report'},
                ]}, f)
            result = subprocess.run([sys.executable, SCRIPT, '--from-json', path, '--examples-json', examples],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, universal_newlines=True)
        self.code, self.out = result.returncode, result.stdout

    def test_each_goal_is_judged_as_written(self):
        cases = [
            ('file road, multithreaded', '640', 'goal >= 500', 'ok'),
            ('ME input spectrum analyser, 1 analysis', '0.95', 'goal <= 0.5', 'MISSED'),
            ('ME input spectrum analyser / bare FFTW', '1.37', 'goal <= 1.3', 'MISSED'),
            ('sonar channel, tracing inline', '0.82', 'goal <= 0.5', 'MISSED'),
            ('echo canceller, large frame', '692', 'goal <= 500', 'MISSED'),
            ('biquad cascade, 8 channels', '0.82', 'goal <= 0.35', 'MISSED'),
            ('sea-surface step', '1.29', 'goal <= 1.3', 'ok'),
            ('cardiology report without pool', '0.09993', 'goal <= 0.5', 'ok'),
            ('example sonar', '13.8', 'goal >= 2', 'ok'),
            ('example cardiology', '2400', 'goal >= 2', 'MISSED (worst frame 4500 us of 64000 us, paced: 1 late'),
            ('example slow', '1.5', 'goal >= 2', 'MISSED'),
            ('example broken', '-', 'goal >= 2', 'NOT MEASURED (no profile report)'),
        ]
        for what, value, goal, verdict in cases:
            with self.subTest(goal=what):
                line = goal_row(self.out, what)
                self.assertIn(' %s ' % value, line)
                self.assertIn(goal, line)
                self.assertIn(verdict, line)

    def test_goals_without_a_figure_are_named(self):
        line = goal_row(self.out, 'residual feedback estimation')
        self.assertIn('NOT MEASURED (bench_core_speechenh, not measured in this run)', line)

    def test_biquad_goal_holds_for_eight_channels_only(self):
        for channels, target in (('8', 'target <= 0.35: OVER'), ('1', 'target <= 1: ok')):
            rows = [l for l in self.out.splitlines()
                    if l.split()[:3] == ['BM_BiquadCascadeAlternating', channels, 'ratio_plain_isa']]
            self.assertEqual(len(rows), 1, self.out)
            self.assertIn(target, rows[0])

    def test_count_of_goals_missed(self):
        # Analyser share and ratio, sonar channel, echo canceller, biquad, two examples.
        self.assertIn('7 goal(s) missed', self.out)
        self.assertEqual(self.code, 0, self.out)


if __name__ == '__main__':
    unittest.main()
