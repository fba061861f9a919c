#!/usr/bin/python3
"""bench_frame_speed.py against stand-in benchmark programs that write made-up
results: each figure is the median of its repetitions in numeric argument
order, judged against its target in the right direction, the road's
hand-over counters are shown beside it, the programs run on the core asked
for, and on a machine counted as loaded (or with busy loops beside the
road) no target is judged."""

import json
import os
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, 'bench_frame_speed.py')

# A stand-in program: three repetitions per benchmark from a table keyed by
# the --benchmark_filter it is given, written where --benchmark_out says;
# it records the cores it was allowed to run on.
FAKE = r'''#!/usr/bin/python3
import json, os, sys
RESULTS = %s
args = dict(a[2:].split("=", 1) for a in sys.argv[1:] if "=" in a)
rows = []
for name, per_rep in RESULTS.get(args["benchmark_filter"], {}).items():
    for values in per_rep:
        entry = {"name": name, "run_name": name, "run_type": "iteration", "time_unit": "us",
                 "real_time": 1.0, "cpu_time": 1.0}
        entry.update(values)
        rows.append(entry)
with open(args["benchmark_out"], "w") as f:
    json.dump({"benchmarks": rows}, f)
with open(os.path.join(os.path.dirname(__file__), os.path.basename(__file__) + ".cores"), "w") as f:
    f.write(",".join(str(c) for c in sorted(os.sched_getaffinity(0))))
'''

RESULTS = {
    'bench_core_speechenh': {'BM_CombCancAgainstFeedbcanc': {
        'BM_CombCancAgainstFeedbcanc/0/1': [{'ratio': 0.99}, {'ratio': 0.90}, {'ratio': 1.30}],
        'BM_CombCancAgainstFeedbcanc/1/1': [{'ratio': 1.10}, {'ratio': 1.20}, {'ratio': 0.95}]}},
    'bench_core_pal': {'BM_FftAlternating': {
        'BM_FftAlternating/FftComplexFwdInv/1024/1/manual_time': [{'ratio_fftw_measure': 1.0}] * 3,
        'BM_FftAlternating/FftComplexFwdInv/128/1/manual_time': [{'ratio_fftw_measure': 1.04}] * 3}},
    'bench_core_splittereq_frame': {'BM_SplitterEqWholeFrame': {
        'BM_SplitterEqWholeFrame/1': [{'cpu_time': 55.0}, {'cpu_time': 70.0}, {'cpu_time': 62.0}]}},
    'bench_core_splittereq': {'BM_Fseqcomb/input:2': {
        'BM_Fseqcomb/input:2': [{'cpu_time': 14.0}, {'cpu_time': 13.0}, {'cpu_time': 21.0}]}},
    'bench_io': {'BM_FileRoadMultiThreaded/': {
        'BM_FileRoadMultiThreaded/min_time:1.000/real_time': [
            {'x realtime': 450.0, 'wakes_per_frame': 0.01}, {'x realtime': 650.0, 'wakes_per_frame': 0.03},
            {'x realtime': 700.0, 'wakes_per_frame': 0.02}]}},
}


def run(idle_load, extra=()):
    with tempfile.TemporaryDirectory() as build:
        os.makedirs(os.path.join(build, 'bench'))
        for program, results in RESULTS.items():
            path = os.path.join(build, 'bench', program)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(FAKE % json.dumps(results))
            os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        core = sorted(os.sched_getaffinity(0))[0]
        result = subprocess.run([sys.executable, SCRIPT, '--build', build, '--core', str(core), '--skip-ratios',
                                 '--idle-load', str(idle_load), '--repetitions', '3'] + list(extra),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
        with open(os.path.join(build, 'bench', 'bench_core_pal.cores'), encoding='utf-8') as f:
            cores = f.read()
    return result.returncode, result.stdout, core, cores


def line_of(output, what, args):
    for line in output.splitlines():
        if line.startswith(what) and line[38:].split()[0] == args:
            return line
    raise AssertionError('no line for %s %s in:\n%s' % (what, args, output))


class FrameSpeed(unittest.TestCase):
    def test_medians_are_judged_against_their_targets(self):
        code, out, core, cores = run(1e9)
        self.assertEqual(code, 0, out)
        self.assertEqual(cores, str(core))
        self.assertIn(' 0.99 ', line_of(out, 'combined / feedback canceller', '0/1'))
        self.assertTrue(line_of(out, 'combined / feedback canceller', '0/1').endswith(': ok'))
        self.assertIn(' 1.1 ', line_of(out, 'combined / feedback canceller', '1/1'))
        self.assertTrue(line_of(out, 'combined / feedback canceller', '1/1').endswith(': MISSED'))
        self.assertIn('<= 60: MISSED', line_of(out, 'splitter/equaliser frame, us', '1'))
        comb = line_of(out, 'frequency-shift eq. comb, us', '-')
        self.assertIn(' 14 ', comb)
        self.assertIn('<= 15: ok', comb)
        road = line_of(out, 'file road multithreaded, x real time', '-')
        self.assertIn(' 650 ', road)
        self.assertIn('>= 500: ok', road)
        self.assertIn('wakes_per_frame=0.02', road)
        fft = [line.split()[-3] for line in out.splitlines() if line.startswith('FFT layer')]
        self.assertEqual(len(fft), 2)
        self.assertLess(out.index('FftComplexFwdInv/128/1'), out.index('FftComplexFwdInv/1024/1'))
        self.assertIn('2 figure(s) miss their target', out)

    def test_a_loaded_machine_judges_nothing(self):
        code, out, _, _ = run(-1.0)
        self.assertEqual(code, 0, out)
        self.assertNotIn(': ok', out)
        self.assertNotIn(': MISSED', out)
        self.assertIn('not judged (loaded)', line_of(out, 'combined / feedback canceller', '0/1'))
        self.assertIn('LOADED MACHINE', out)

    def test_busy_loops_beside_the_road_leave_its_target_unjudged(self):
        code, out, _, _ = run(1e9, ['--road-hogs', '1'])
        self.assertEqual(code, 0, out)
        road = [line for line in out.splitlines() if line.startswith('file road')]
        self.assertEqual(len(road), 1, out)
        self.assertIn('1 busy loops on its cores', road[0])
        self.assertIn('not judged (busy loops)', road[0])
        self.assertIn('2 figure(s) miss their target', out)


if __name__ == '__main__':
    unittest.main()
