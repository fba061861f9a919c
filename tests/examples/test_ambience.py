"""The ambience example: the ambience simulation plays its scenario
"Four loudspeakers" (scenario_0.ini: the scene's four recorded loudspeaker
signals and the reference of the auxiliary microphone), renders one virtual
source (ambsim.ini: source_0.wav, fixed at the position of its trajectory)
on the ring of four auxiliary loudspeakers by Ambisonics, and a Lombard
speaker (lombardspk.ini: a question and an answer in a normal and a raised
voice) answers the noise at the auxiliary microphone on loudspeaker 0; the
scene starts by itself when the processing starts (ambsim.ini
"bStartOnStartup").  The inputs are made by scripts/make_example_ambience.py.
Checked against the example's own files:
- auxiliary loudspeaker j carries lsp_j.wav plus g_j x source_0.wav, both
  one filterbank delay later (FFT length 256 less the frame shift 64 = 192
  samples, exactly), lsp_j at its own level (loudspeakers 1 .. 3: -23, -26
  and -29 dBFS) +/- 0.05 dB;
- g_j is the decoder's gain for the geometry in the files: 1/sqrt(2) +
  cos(psi_j - phi), psi_j = atan2(y, x) of loudspeaker j in
  device_parameters.ini, phi of the source's position in ambsim.ini, within
  2e-4; what is left on loudspeakers 1 .. 3 is below -80 dBFS;
- what is left on loudspeaker 0 is the Lombard speaker's utterances, each one
  of the data set's recordings times one gain (correlation > 0.999); the
  gain follows the noise: inc x (N - L), L the played recording's noise level
  and inc the file's "fLGAInc in dB/dB", so the noise level N that the gains
  imply is one value within each settled half of the run (+/- 0.5 dB) and
  rises from the first half to the second by the step of the microphone
  noise measured with numpy (10 dB), +/- 0.5 dB;
- each utterance whose recording was chosen within a settled half is the
  recording of the level nearest to that half's noise (level 0 before the
  step, level 1 after it: the raised voice);
- the main window's picture is more than a blank page."""

import math
import re
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import audio_checks as ac  # noqa: E402
import example_harness as h  # noqa: E402

FILTERBANK_DELAY = 256 - 64
RATE = 16000
SETTLE_S = 0.8  # the noise estimate follows a step within this time


def keys(path):
    """key (blanks removed) -> value text of an INI file."""
    out = {}
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        body = line.split("%", 1)[0]
        if "=" in body:
            k, v = body.split("=", 1)
            out[k.replace(" ", "")] = v.strip().strip('"')
    return out


def utterances(r, recordings):
    """(start, key, correlation, gain) of every whole recording in r."""
    found = []
    n = len(r)
    for key, x in recordings.items():
        m = len(x)
        size = n + m
        corr = np.fft.irfft(np.fft.rfft(r, size) * np.conj(np.fft.rfft(x, size)), size)[:n - m + 1]
        cumulative = np.concatenate([[0.0], np.cumsum(r ** 2)])
        energy = np.maximum(cumulative[m:] - cumulative[:-m], 0.0)
        rho = corr / (np.sqrt(energy * np.sum(x ** 2)) + 1e-20)
        for i in np.where(rho > 0.9)[0]:
            if rho[i] == rho[max(0, i - 400):i + 400].max():
                found.append((int(i), key, float(rho[i]), float(np.dot(r[i:i + m], x) / np.dot(x, x))))
    return sorted(found)


h.parse_args()
run = h.run_example("ambience", timeout=120, pictures=True, prepare=ac.keep_log)
recs = ac.check_clean_run(h, run)
sig = run.folder / "signals"
outs = [ac.read_float_wav(recs[0] / ("internal_ppfAuxLspOut_%d_ch_%d.wav" % (j, j))) for j in range(4)]
n = len(outs[0])

# The geometry and the source's file.
dev = keys(run.folder / "device_parameters.ini")
amb = keys(run.folder / "ambsim.ini")
phi = math.atan2(float(amb["TrajectMovingSource0Pos0Y"]), float(amb["TrajectMovingSource0Pos0X"]))
source = ac.read_pcm16_wav(sig / amb["VsourcesFileName0"])[0]
played_source = ac.looped(source, n, FILTERBANK_DELAY)

# Lombard data set: recordings, their noise levels, the gain slope.
lomb = keys(run.folder / "lombardspk.ini")
inc = float(lomb["fLGAIncindB/dB"])
recordings, noise_levels = {}, {}
for s in range(int(lomb["iNumStatesOfDataSet"])):
    for lvl in range(int(lomb["StateId%diNumLombardLevel" % s])):
        name = lomb["StateId%dppcWavFileNameLombardLevelNo%d" % (s, lvl)]
        recordings[(s, lvl)] = ac.read_pcm16_wav(sig / lomb["CommonPath"].replace("signals/", "", 1) / name)[0]
        noise_levels[(s, lvl)] = float(lomb["StateId%dpfNoiseLevel%d" % (s, lvl)])

residual0 = None
for j, level in enumerate((-20.0, -23.0, -26.0, -29.0)):
    scene = ac.read_pcm16_wav(sig / ("lsp_%d.wav" % j))[0]
    psi = math.atan2(float(dev["fAuxLsp%dPosY" % j]), float(dev["fAuxLsp%dPosX" % j]))
    gain = 1 / math.sqrt(2) + math.cos(psi - phi)
    d = ac.delay_samples(scene, outs[j] - gain * played_source, 4000)
    h.check(d == FILTERBANK_DELAY, "loudspeaker %d plays its file %d samples later (got %d)" % (j, FILTERBANK_DELAY, d))
    played = outs[j][d:d + len(scene)] - gain * played_source[d:d + len(scene)]
    if j > 0:
        got = ac.level_db(played)
        h.check(abs(got - level) < 0.05, "loudspeaker %d at %.0f dBFS +/- 0.05 dB (got %.3f dB)" % (j, level, got))
    r = outs[j] - ac.looped(scene, n, FILTERBANK_DELAY)
    if j == 0:
        residual0 = r - gain * played_source
        continue
    g = np.dot(r, played_source) / np.dot(played_source, played_source)
    h.check(abs(g - gain) < 2e-4, "loudspeaker %d renders the source with 1/sqrt(2) + cos(%.1f - %.1f deg) = %.6f "
            "+/- 2e-4 (got %.6f)" % (j, math.degrees(psi), math.degrees(phi), gain, g))
    left = ac.level_db(r - g * played_source)
    h.check(left < -80, "loudspeaker %d carries nothing else (%.1f dBFS left)" % (j, left))

# The Lombard speaker on loudspeaker 0.
mic = ac.read_pcm16_wav(sig / "aux_microphone.wav")[0]
step = None
for i in range(RATE, len(mic) - RATE, 64):
    if abs(ac.level_db(mic[i:i + 64 * 8]) - ac.level_db(mic[i - 64 * 8:i])) > 6:
        step = i
        break
h.check(step is not None, "the microphone noise has a level step")
step_db = ac.level_db(mic[step:]) - ac.level_db(mic[:step])
found = utterances(residual0, recordings)
windows = ((RATE, step), (step + int(SETTLE_S * RATE), n))
implied = ([], [])
for k, (start, key, rho, g) in enumerate(found):
    end = start + len(recordings[key])
    print("utterance at %.3f s: state %d level %d, correlation %.5f, gain %+.2f dB"
          % (start / RATE, key[0], key[1], rho, 20 * math.log10(abs(g))))
    for w, (a, b) in enumerate(windows):
        if a <= start and end <= b:
            h.check(rho > 0.999, "the utterance at %.2f s is its recording times one gain (correlation %.5f)"
                    % (start / RATE, rho))
            implied[w].append(noise_levels[key] + 20 * math.log10(abs(g)) / inc)
h.check(len(found) >= 4, "loudspeaker 0 carries at least four utterances (got %d)" % len(found))
h.check(all(implied), "an utterance plays within each settled half (%d and %d)" % tuple(map(len, implied)))
if all(implied):
    for w in range(2):
        h.check(max(implied[w]) - min(implied[w]) < 0.5, "half %d: the gains imply one noise level +/- 0.5 dB (%s)"
                % (w + 1, ", ".join("%.2f" % v for v in implied[w])))
    levels = [float(np.mean(v)) for v in implied]
    rise = levels[1] - levels[0]
    h.check(abs(rise - step_db) < 0.5, "the Lombard gain follows the noise step of %.2f dB +/- 0.5 dB (got %.2f dB)"
            % (step_db, rise))
    for k in range(1, len(found)):
        chosen_at = found[k - 1][0] + 64
        for w, (a, b) in enumerate(windows):
            if a <= chosen_at < b:
                s, lvl = found[k][1]
                nearest = min((abs(noise_levels[(s, m)] - levels[w]), m) for m in range(2))[1]
                h.check(lvl == nearest, "the utterance at %.2f s, chosen at %.2f s (noise %.1f dB), is level %d "
                        "(got %d)" % (found[k][0] / RATE, chosen_at / RATE, levels[w], nearest, lvl))
    h.check(any(key[1] == 1 for start, key, _, _ in found if start > step), "the raised voice plays after the step")
ac.check_main_window(h, run)
h.finish(run)
