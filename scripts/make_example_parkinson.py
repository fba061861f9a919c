#!/usr/bin/env python3
"""Makes the Parkinson speech-therapy example (resources/examples/parkinson/).

The inputs, made with espeak-ng and sox (German voice, fixed pitch), so that
they are the same on every machine with those tools:
- audiofiles/reference_<v>_44k1.wav for v = a, i, o, u: the reference vowels
  the n-puzzle trains its codebook from (1 s of the held vowel, 44.1 kHz,
  voice "de" at pitch 50);
- signals/vowels.wav: what the patient says into the microphone, the four
  vowels held for 1 s each, in the order A, I, O, U, each after 0.5 s of
  quiet (voice "de" at pitch 35: another, lower voice), 6 s at 44.1 kHz; it
  ends in the U, so that the game window still shows it when the program
  ends.

The configuration: the logopedic module with its Parkinson top and speech
therapy, whose n-puzzle recognises the vowel frame by frame; the N-puzzle
game window opened at start; a recording of the recognised vowel and the
signal level.  The frame shift is 512 samples: the n-puzzle analyses a
quarter of the input rate with an FFT of a quarter of the frame shift, 128
points at 512 (65 bins), where the default of 64 gives 16 points (9 bins),
too few to tell another voice's vowels apart.  The file plays twice as fast as real time and the program ends
when it has been played once.

    python3 scripts/make_example_parkinson.py   (after a build)
"""

import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent))
import example_writer  # noqa: E402

RATE = 44100
VOWELS = "aiou"
QUIET_S = 0.5
HELD_S = 1.0
REFERENCE_PITCH = 50
PATIENT_PITCH = 35
LEVEL = 0.9  # peak of every vowel (full scale 1)


def read_wav(path):
    with wave.open(str(path), "rb") as w:
        return np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768.0, w.getframerate()


def held_vowel(vowel, pitch, work):
    """1 s of the held vowel, voiced from its first to its last sample:
    espeak-ng's long vowel, cut to where it sounds (its envelope above a
    tenth of its peak, less 50 ms at either end), stretched in time with
    sox's tempo (the pitch stays) and resampled to 44.1 kHz; the middle
    second, peak-normalised."""
    raw = Path(work) / ("%s_%d.wav" % (vowel, pitch))
    cut = Path(work) / ("%s_%d_cut.wav" % (vowel, pitch))
    out = Path(work) / ("%s_%d_44k1.wav" % (vowel, pitch))
    subprocess.run(["espeak-ng", "-v", "de", "-s", "60", "-p", str(pitch), "-w", str(raw), "[[%s::::::]]" % vowel],
                   check=True)
    x, rate = read_wav(raw)
    envelope = np.convolve(np.abs(x), np.ones(int(0.02 * rate)) / int(0.02 * rate), "same")
    loud = np.flatnonzero(envelope > 0.1 * envelope.max())
    margin = int(0.05 * rate)
    example_writer.write_wav(cut, x[loud[0] + margin:loud[-1] - margin], rate)
    subprocess.run(["sox", str(cut), "-r", str(RATE), "-b", "16", str(out), "tempo", "-s", "0.4"], check=True)
    y, _ = read_wav(out)
    n = int(HELD_S * RATE)
    if len(y) < n:
        raise SystemExit("espeak-ng's %s at pitch %d is too short" % (vowel, pitch))
    y = y[(len(y) - n) // 2:][:n]
    return LEVEL * y / np.max(np.abs(y))


SIGNAL = "Tovix.Algcore.Medsigpro.Logo.Parksigpro.ParkSpeechThera.NPuzzle.%s"
RECORDED = ["iRecognizedVowel", "fSignalLevelInDb", "fSignalLevelThresholdInDb"]

SEEDS = {
    "main.ini": 'bGuiEnabled = true\nbLogFileEnabled = false\niRunDurationMs = 30000\n'
                'pcRecordingsPath = "recordings/"\n',
    "parameters.ini": "bActiveOnStartup = true\nfSampleRate = 44100\niFrameshift = 512\niNumAuxMicIn = 1\n"
                      "iNumMedIn = 0\niNumMedOut = 0\niNumAuxLspOut = 1\nbMedsigproEnabled = true\n"
                      "bMeasrecEnabled = true\nbExoEnabled = true\n",
    "io.ini": 'bPortaudioEnabled = false\nbFileEnabled = true\neMasterIOType = FILE\n'
              'FILE bTimeSimulation = true\nFILE fFactorFasterThanRealtime = 2\nFILE bSingleIteration = true\n'
              'FILE bAutomaticShutdown = true\nFILE iNumChannelsIn = 1\n'
              'FILE pcFileDir0 = "signals/"\nFILE pcFileName0 = "vowels.wav"\n',
    "medsigpro.ini": "bLogoEnabled = true\nLOGO bParkinsonEnabled = true\n",
    "parksigpro.ini": "bActiveOnStartup = true\nbSpeechTherapyEnabled = true\n",
    "speechtherapy.ini": "bActiveOnStartup = true\nbNPuzzleEnabled = true\nbSignalGeneratorEnabled = false\n",
    "npuzzle.ini": "".join('referenceFilenameVowel%s = "audiofiles/reference_%s_44k1.wav"\n' % (v.upper(), v)
                           for v in VOWELS),
    "measrec.ini": 'Recording Enabled = true\nMeasurement Enabled = false\nRecording StartAutomatically = true\n'
                   'Recording WavFormat = 1\n' + "".join(
                       'Recording bRecordInternalSignal%d = "%s"\n' % (i, SIGNAL % n) for i, n in enumerate(RECORDED)),
    "exo.ini": "OpenDefaultModuleOnStartup = true\nDefaultModule = Npuzzle\nNpuzzleEnabled = true\n",
    "gui.ini": "bSplashScreenEnabled = false\nbEnableAnimation = false\n",
}


def main():
    folder = example_writer.ROOT / "resources" / "examples" / "parkinson"
    with tempfile.TemporaryDirectory() as work:
        patient = []
        for v in VOWELS:
            example_writer.write_wav(folder / "audiofiles" / ("reference_%s_44k1.wav" % v),
                                     held_vowel(v, REFERENCE_PITCH, work), RATE)
            patient += [np.zeros(int(QUIET_S * RATE)), held_vowel(v, PATIENT_PITCH, work)]
        example_writer.write_wav(folder / "signals" / "vowels.wav", np.concatenate(patient), RATE)
    inputs = ["signals/vowels.wav"] + ["audiofiles/reference_%s_44k1.wav" % v for v in VOWELS]
    example_writer.write_example("parkinson", SEEDS, inputs=inputs)


if __name__ == "__main__":
    main()
