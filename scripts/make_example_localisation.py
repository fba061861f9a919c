#!/usr/bin/env python3
"""Makes the localisation example (resources/examples/localisation/).

The input: signals/sensors.wav, twelve channels, 16-bit PCM at 1024 Hz,
10 s: the field of one magnetic dipole (a coil) at (4, 6, 7) cm with its
moment along x, driven by a 16 Hz sine, as twelve magnetometers see it.  The
sensors lie in a plane at z = 13 cm above the search volume (x at 0, 10/3,
20/3 and 10 cm, y at 0, 5 and 10 cm) and measure the z component.  The field
follows the dipole law of the localisation's lead field,
B = (3 (m.r) r - |r|^2 m) / |r|^5 with r from the source to the sensor, and
the sensors add a little white noise (fixed seed).  At 1024 Hz a 16 Hz sine
has one period per 64-sample frame.

The configuration: the few values the example sets (below) are given to the
program, which writes every file with its own writers (example_writer.py).
The example switches the medical family on with its localisation (target
type 0: the coil is the target, the sensors are the known elements), the
array geometry (a grid of 11 x 11 x 11 points, 0 to 10 cm per axis, and the
twelve sensors), the position estimation with its autocorrelation and
beamformer, and the Kalman filter; it opens the localisation window and
records the estimated position.

    python3 scripts/make_example_localisation.py   (after a build)
"""

import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_writer  # noqa: E402

RATE = 1024
SECONDS = 10
FREQ = 16.0
SEED = 182
SOURCE = np.array([4.0, 6.0, 7.0])
MOMENT = np.array([1.0, 0.0, 0.0])
SENSORS = [np.array([x, y, 13.0]) for y in (0.0, 5.0, 10.0) for x in (0.0, 10 / 3, 20 / 3, 10.0)]
DIRECTION = np.array([0.0, 0.0, 1.0])


def dipole(p, s, m, n):
    r = p - s
    d = np.linalg.norm(r)
    return float(n @ ((3 * (m @ r) * r - d * d * m) / d ** 5))


def sensors():
    gains = np.array([dipole(p, SOURCE, MOMENT, DIRECTION) for p in SENSORS])
    gains *= 0.5 / np.max(np.abs(gains))
    t = np.arange(SECONDS * RATE) / RATE
    rng = np.random.default_rng(SEED)
    x = np.outer(np.sin(2 * np.pi * FREQ * t), gains)
    return x + 0.002 * rng.standard_normal(x.shape)


def geometry():
    lines = []
    for axis in range(3):
        lines += ["ppfLim%d0 = 0" % axis, "ppfLim%d1 = 10" % axis, "piResPoints%d = 11" % axis]
    for j, p in enumerate(SENSORS):
        for k in range(3):
            lines += ["ppfInPos%d%d = %.6g" % (j, k, p[k]), "ppfInDir%d%d = %.6g" % (j, k, DIRECTION[k])]
    return "\n".join(lines) + "\n"


SEEDS = {
    "main.ini": 'bGuiEnabled = true\nbLogFileEnabled = false\niRunDurationMs = 30000\n'
                'pcRecordingsPath = "recordings/"\n',
    "parameters.ini": "bActiveOnStartup = true\nfSampleRate = 1024\niFrameshift = 64\niNumMedIn = 12\n"
                      "iNumMedOut = 1\niNumAuxLspOut = 1\nbMedsigproEnabled = true\nbMeasrecEnabled = true\n"
                      "bExoEnabled = true\n",
    "io.ini": 'bPortaudioEnabled = false\nbFileEnabled = true\neMasterIOType = FILE\n'
              'FILE bTimeSimulation = true\nFILE fFactorFasterThanRealtime = 2\nFILE bSingleIteration = true\n'
              'FILE bAutomaticShutdown = true\nFILE iNumChannelsIn = 12\n'
              + "".join('FILE pcFileDir%d = "signals/"\nFILE pcFileName%d = "sensors.wav"\n' % (k, k) for k in range(12)),
    "medsigpro.ini": "bLocEnabled = true\n",
    "localization.ini": "bLocActive = true\neTargetType = 0\niNumSensors = 12\nbArraygeometryEnabled = true\n"
                        "bPosestEnabled = true\nbKalmanEnabled = true\nbAcfEnabled = true\n"
                        "bBeamformerEnabled = true\n",
    "arraygeometry.ini": geometry(),
    "measrec.ini": 'Recording Enabled = true\nMeasurement Enabled = false\nRecording StartAutomatically = true\n'
                   'Recording WavFormat = 1\n'
                   'Recording bRecordInternalSignal0 = "Tovix.Algcore.Medsigpro.Loc.ppfSrcEstEnh"\n'
                   'Recording bRecordInternalSignal1 = "Tovix.Algcore.Medsigpro.Loc.ppfSrcEstRaw"\n',
    "exo.ini": "OpenDefaultModuleOnStartup = true\nDefaultModule = MeLocalization\nMeLocalizationEnabled = true\n",
    "gui.ini": "bSplashScreenEnabled = false\nbEnableAnimation = false\n",
}


def main():
    folder = example_writer.ROOT / "resources" / "examples" / "localisation"
    example_writer.write_wav(folder / "signals" / "sensors.wav", sensors(), RATE)
    example_writer.write_example("localisation", SEEDS, inputs=["signals/sensors.wav"])


if __name__ == "__main__":
    main()
