"""The sonar example: the active sonar chain fed by the sonar simulation.

The sonar pings once a second for the 8 s of its clock file; the simulated
channel carries each ping to one still target and back to 16 simulated
hydrophones.  Expected from the example's own syssim.ini, by plane geometry:
the range is the distance from the projector to the target, the bearing the
angle between the array's broadside (+y) and the target, positive toward +x
(the hydrophones lie along x).  The chain's tracking summary (said when the
run ends) must name a track that contacts followed in at least half of the
pings at that range within 15 m (the chain's ranges carry a fixed offset of
its own, +13.3 m at these settings) and at that bearing within 2 degrees
(one receive beam), and that track must be confirmed when the run ends.  The run ends by itself with status 0 and no error
message; the sonar operator window shows the echo on its plan position
indicator.  A second run opens the sonar simulator window instead.  Both runs
go faster than the example (4 and 8 times real time instead of 2).
"""

import math
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_harness as h  # noqa: E402

h.parse_args()


def ini_value(text, key):
    """The value of a key as the reader sees it (blanks in keys dropped)."""
    for line in text.splitlines():
        line = line.split("%", 1)[0]
        if "=" in line:
            name, value = line.split("=", 1)
            if name.replace(" ", "").replace("\t", "") == key:
                return float(value.strip().strip('"'))
    raise KeyError(key)


syssim = (h.example_dir("sonar") / "syssim.ini").read_text()
target = [ini_value(syssim, "SonarSimEnvTarget0Wp0Pos%s[m]" % a) for a in "XYZ"]
projector = [ini_value(syssim, "SonarSimSysProj0Pos%s[m]" % a) for a in "XYZ"]
hydrophones = [[ini_value(syssim, "SonarSimSysHyd%dPos%s[m]" % (i, a)) for a in "XYZ"] for i in range(16)]
centre = [sum(p[k] for p in hydrophones) / 16 for k in range(3)]
expected_range = math.dist(projector, target)
expected_bearing = math.degrees(math.atan2(target[0] - centre[0], target[1] - centre[1]))

def faster(folder, factor):
    io = Path(folder) / "io.ini"
    io.write_text(re.sub(r"(?m)^(FILE fFactorFasterThanRealtime\s*=\s*)\S+", r"\g<1>%d" % factor, io.read_text()))


def operator_window(folder):
    h.enable_log_file(folder)
    faster(folder, 4)


run = h.run_example("sonar", xvfb=True, pictures=True, timeout=120, prepare=operator_window)
h.check(run.status == 0, "the sonar example ends by itself with status 0 (got %s)" % run.status)
errors = run.messages("Error")
h.check(not errors, "no error message (got %s)" % errors[:3])
summary = run.lines("Sonar tracking after")
h.check(len(summary) == 1, "the tracking says its summary once (got %d)" % len(summary))
pings = int(re.search(r"after (\d+) pings", summary[0]).group(1))
h.check(pings == 8, "eight pings in the 8 s run (got %d)" % pings)
tracks = [(int(n), c == ", confirmed", float(r), float(b)) for n, c, r, b in
          re.findall(r"contacts in (\d+) pings(, confirmed)?\) at ([-\d.]+) m, ([-\d.]+) degrees", summary[0])]
near = [t for t in tracks if abs(t[2] - expected_range) <= 15.0 and abs(t[3] - expected_bearing) <= 2.0]
h.check(any(n * 2 >= pings for n, _, _, _ in near),
        "a track at the target's %.1f m (+-15 m) and %.1f degrees (+-2) followed in half of the pings or more "
        "(tracks: %s)" % (expected_range, expected_bearing, tracks))
h.check(any(n * 2 >= pings and c for n, c, _, _ in near),
        "that track is confirmed (tracks: %s)" % (tracks,))
for n, c, r, b in near:
    print("target track: contacts in %d of %d pings%s at %.1f m (%+.1f m), %.1f degrees (%+.1f)"
          % (n, pings, ", confirmed" if c else "", r, r - expected_range, b, b - expected_bearing))

operator = h.picture(run, "TovixExoWindow")
h.check(operator is not None, "the sonar operator window's picture was saved")
# Kept under its own name (the second run saves its window under the same).
operator = operator.replace(operator.with_name("sonar_operator.png"))
image = h.read_png(operator)
# The plan position indicator (left of the window's middle) shows the echo
# in the colour scale's warm colours on the dark blue of an empty map.
ppi = image[int(0.15 * image.shape[0]):int(0.95 * image.shape[0]), int(0.23 * image.shape[1]):int(0.69 * image.shape[1]), :3]
warm = ((ppi[..., 0] > 180) & (ppi[..., 2] < 120)).sum()
h.check(warm >= 10, "the operator's plan position indicator shows the echo (%d warm pixels)" % warm)
h.finish(run)


def simulator_window(folder):
    h.enable_log_file(folder)
    exo = Path(folder) / "exo.ini"
    exo.write_text(re.sub(r"(?m)^(\s*DefaultModule\s*=\s*)SonarOperator", r"\g<1>SonarSimulator", exo.read_text()))
    faster(folder, 8)


run = h.run_example("sonar", xvfb=True, pictures=True, timeout=120, prepare=simulator_window)
h.check(run.status == 0, "the run with the sonar simulator window ends with status 0 (got %s)" % run.status)
h.check(not run.lines("Sonar simulator window not opened"), "the sonar simulator window opens")
simulator = h.picture(run, "TovixExoWindow")
h.check(simulator is not None, "the sonar simulator window's picture was saved")
simulator = simulator.replace(simulator.with_name("sonar_simulator.png"))
h.check(h.distinct_colours(h.read_png(simulator)) > 50, "the sonar simulator window shows more than a blank page")
h.finish(run)
