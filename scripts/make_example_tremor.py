#!/usr/bin/env python3
"""Makes the tremor example (resources/examples/tremor/).

The input: signals/tremor.wav, two channels, 16-bit PCM at 1024 Hz, 20 s:
channel 0 an accelerometer on the hand with a 4.8 Hz tremor (a sine of
0.3 full scale and a little white noise), channel 1 the EMG of the forearm
flexor, white noise whose envelope beats with the tremor (bursts at
4.8 Hz).  Fixed seed, the same on every machine.

The configuration: the few values the example sets (below) are given to the
program, which writes every file with its own writers (example_writer.py).
The example switches the medical family on with its neurology and the
tremor analysis (EMG and accelerometer pre-processing, signal test, feature
extraction with a 1024-point spectrum, 1 Hz per bin), opens the tremor
window at start and records the tremor spectrum of the accelerometer.  The
file plays four times faster than real time; the program ends when it has
been played once.

    python3 scripts/make_example_tremor.py   (after a build)
"""

import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_writer  # noqa: E402

RATE = 1024
SECONDS = 20
TREMOR_HZ = 4.8
SEED = 182


def tremor():
    t = np.arange(SECONDS * RATE) / RATE
    rng = np.random.default_rng(SEED)
    acc = 0.3 * np.sin(2 * np.pi * TREMOR_HZ * t) + 0.02 * rng.standard_normal(len(t))
    envelope = 0.5 * (1 + np.cos(2 * np.pi * TREMOR_HZ * t)) ** 2 / 2
    emg = 0.25 * envelope * rng.standard_normal(len(t))
    return np.stack([acc, emg], axis=1)


TREMOR_SIGNAL = "Tovix.Algcore.Medsigpro.Neuro.Tremorana.Featextr.ppfSmoothedLogShortenedPsdAcc"

SEEDS = {
    "main.ini": 'bGuiEnabled = true\nbLogFileEnabled = false\niRunDurationMs = 30000\n'
                'pcRecordingsPath = "recordings/"\n',
    "parameters.ini": "bActiveOnStartup = true\nfSampleRate = 1024\niFrameshift = 64\niNumMedIn = 2\n"
                      "iNumMedOut = 1\niNumAuxLspOut = 1\nbMedsigproEnabled = true\nbMeasrecEnabled = true\n"
                      "bExoEnabled = true\n",
    "io.ini": 'bPortaudioEnabled = false\nbFileEnabled = true\neMasterIOType = FILE\n'
              'FILE bTimeSimulation = true\nFILE fFactorFasterThanRealtime = 4\nFILE bSingleIteration = true\n'
              'FILE bAutomaticShutdown = true\nFILE iNumChannelsIn = 2\n'
              + "".join('FILE pcFileDir%d = "signals/"\nFILE pcFileName%d = "tremor.wav"\n' % (k, k) for k in range(2)),
    "medsigpro.ini": "bNeuroEnabled = true\n",
    "medsigpro_neuro.ini": "bActive = true\nbNeuroTremorAnalysisEnabled = true\niNumEMGIn = 1\niNumAccIn = 1\n"
                           "bSignalselEnhMedToNerveAnalysisEnabled = true\n"
                           "bSamplerateconMedToTremorAnalysisEnabled = false\n"
                           "NeuroSignalSelEnhMedInput Select Signal 2_ 0 = 0\n"
                           "NeuroSignalSelEnhMedInput Select Channel 2_ 0 = 1\n"
                           "NeuroSignalSelEnhMedInput Select Signal 3_ 0 = 0\n"
                           "NeuroSignalSelEnhMedInput Select Channel 3_ 0 = 0\n",
    "neuro_tremor_analysis.ini": "bEmgpreprocessingEnabled = true\nbAccpreprocessingEnabled = true\n"
                                 "bSignaltestEnabled = true\nbFeatureextractionEnabled = true\niFftOrder = 1024\n"
                                 "fRecordingTime = 5\nfInstructionTime = 2\nfCorrectionTime = 1\n",
    "measrec.ini": 'Recording Enabled = true\nMeasurement Enabled = false\nRecording StartAutomatically = true\n'
                   'Recording WavFormat = 1\n'
                   'Recording bRecordInternalSignal0 = "%s"\n' % TREMOR_SIGNAL,
    "exo.ini": "OpenDefaultModuleOnStartup = true\nDefaultModule = Tremor\nTremorEnabled = true\n",
    "gui.ini": "bSplashScreenEnabled = false\nbEnableAnimation = false\n",
}


def main():
    folder = example_writer.ROOT / "resources" / "examples" / "tremor"
    example_writer.write_wav(folder / "signals" / "tremor.wav", tremor(), RATE)
    example_writer.write_example("tremor", SEEDS, inputs=["signals/tremor.wav"])


if __name__ == "__main__":
    main()
