#!/usr/bin/env python3
"""Makes the cardiology example (resources/examples/cardiology/).

The input: signals/ecg.wav, a synthetic one-lead ECG, mono, 16-bit PCM at
1 kHz, 62 s long, with a beat every 60/72 s (72 beats per minute): each beat
is a sum of Gaussian P, Q, R, S and T waves, on a slow baseline wander with a
little white noise (fixed seed), so that it is the same on every machine.

The configuration: the few values the example sets (below) are given to the
program, which writes every file with its own writers (example_writer.py).
The example switches the medical family on with its cardiology: the
pre-processing, the feature extraction (R-wave detection and analysis, the
heart-rate histograms and the HRV parameters) and the HTML report (under
reports/), the cardio user window opened at start, and a recording of the
current heart rate.  The file plays ten times faster than real time and the
program ends when it has been played once.

    python3 scripts/make_example_cardiology.py   (after a build)
"""

import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_writer  # noqa: E402

RATE = 1000
SECONDS = 62
BPM = 72.0
SEED = 182

# Amplitude, centre relative to the R wave (s), width (s) of each wave.
WAVES = [(0.12, -0.20, 0.025), (-0.10, -0.035, 0.010), (1.00, 0.0, 0.012), (-0.20, 0.035, 0.010),
         (0.30, 0.28, 0.045)]


def ecg():
    t = np.arange(SECONDS * RATE) / RATE
    x = np.zeros_like(t)
    rr = 60.0 / BPM
    for beat in np.arange(0.5, SECONDS + 0.5, rr):
        for a, c, w in WAVES:
            x += a * np.exp(-0.5 * ((t - beat - c) / w) ** 2)
    rng = np.random.default_rng(SEED)
    x += 0.05 * np.sin(2 * np.pi * 0.3 * t) + 0.01 * rng.standard_normal(len(t))
    return 0.5 * x


CARDIO_SIGNAL = ("Tovix.Algcore.Medsigpro.Card.CardSigPro.CardSigProFeatExt.CardSigProFeatExtrwavealysis."
                 "ParameterExtraction.pfCurentBPM")

SEEDS = {
    "main.ini": 'bGuiEnabled = true\nbLogFileEnabled = false\niRunDurationMs = 30000\n'
                'pcRecordingsPath = "recordings/"\npcCardioReportsPath = "reports/"\n',
    "parameters.ini": "bActiveOnStartup = true\nfSampleRate = 1000\niFrameshift = 64\niNumMedIn = 1\n"
                      "iNumMedOut = 1\niNumAuxLspOut = 1\nbMedsigproEnabled = true\nbMeasrecEnabled = true\n"
                      "bExoEnabled = true\n",
    "io.ini": 'bPortaudioEnabled = false\nbFileEnabled = true\neMasterIOType = FILE\n'
              'FILE bTimeSimulation = true\nFILE fFactorFasterThanRealtime = 10\nFILE bSingleIteration = true\n'
              'FILE bAutomaticShutdown = true\nFILE iNumChannelsIn = 1\n'
              'FILE pcFileDir0 = "signals/"\nFILE pcFileName0 = "ecg.wav"\n',
    "medsigpro.ini": "bCardioEnabled = true\n",
    "medsigpro_cardio.ini": "bCardSigProEnabled = true\n"
                            "CardSigPro bActive = true\nCardSigPro bPreprocessingEnabled = true\n"
                            "CardSigPro bFeatureextractionEnabled = true\nCardSigPro bReportEnabled = true\n"
                            "Prepro bActive = true\n"
                            'Rep pcName = "Example patient"\nRep pcGender = "female"\n'
                            'Rep pcHealthCondition = "none (synthetic ECG)"\nRep iAge = 50\nRep iHeight = 170\n'
                            "Rep fWeight = 65\n",
    "measrec.ini": 'Recording Enabled = true\nMeasurement Enabled = false\nRecording StartAutomatically = true\n'
                   'Recording WavFormat = 1\n'
                   'Recording bRecordInternalSignal0 = "%s"\n' % CARDIO_SIGNAL,
    "exo.ini": "OpenDefaultModuleOnStartup = true\nDefaultModule = Cardio\nCardioEnabled = true\n",
    "gui.ini": "bSplashScreenEnabled = false\nbEnableAnimation = false\n",
}


def main():
    folder = example_writer.ROOT / "resources" / "examples" / "cardiology"
    example_writer.write_wav(folder / "signals" / "ecg.wav", ecg(), RATE)
    example_writer.write_example("cardiology", SEEDS, inputs=["signals/ecg.wav"])


if __name__ == "__main__":
    main()
