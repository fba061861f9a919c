#!/usr/bin/env python3
"""Writes the input of the audio-enhancement example,
resources/examples/audio_enhancement/signals/car_inputs.wav: 16 kHz, three
channels, 4 s.
- channel 0, the audio input (the source that the spatial panning places):
  a 500 Hz tone at amplitude 0.1;
- channel 1, the phone downlink (into the channel transmission pre): tones
  of 1 kHz and 6 kHz at amplitude 0.1 each, the second beyond the band of a
  telephone line;
- channel 2, the microphone (whose uplink leaves through the channel
  transmission post): a spoken sentence at -22 dBFS.
Every channel fades in and out over 50 ms.

It also writes the two files of the channel transmission that no writer of
the program writes (both the pre and the post instance read them):
"transqual.ini", the transmission quality's cascade as a telephone line (a
Butterworth band-pass of 300 Hz to 3.4 kHz, six sections, designed with
scipy), and "ctc.ini" (mono/stereo off).

    /usr/bin/python3 scripts/make_example_audio_enhancement.py
"""
import numpy as np
from scipy.signal import butter

import example_signals as es

SENTENCE = "Call the workshop and tell them the car is on its way."
SECONDS = 4.0


def faded(x):
    n = es.RATE // 20
    ramp = 0.5 - 0.5 * np.cos(np.pi * np.arange(n) / n)
    x = x.copy()
    x[:n] *= ramp
    x[-n:] *= ramp[::-1]
    return x


def telephone_line_sections():
    """Second-order sections (b0 b1 b2 1 a1 a2) of the telephone line."""
    return butter(6, [300, 3400], btype="bandpass", fs=es.RATE, output="sos")


def write_transmission_files(folder):
    lines = ["% Transmission quality of the channel transmission (pre and post): a telephone line,",
             "% a Butterworth band-pass of 300 Hz to 3.4 kHz in six sections",
             "% (scripts/make_example_audio_enhancement.py).",
             "TransqualActive = true"]
    for i, section in enumerate(telephone_line_sections()):
        for name, value in zip(("b0", "b1", "b2"), section[:3]):
            lines.append("TransqualBiquad Biquad%d %s = %.9g" % (i, name, value))
        lines.append("TransqualBiquad Biquad%d a1 = %.9g" % (i, section[4]))
        lines.append("TransqualBiquad Biquad%d a2 = %.9g" % (i, section[5]))
    (folder / "transqual.ini").write_text("\n".join(lines) + "\n", encoding="utf-8")
    (folder / "ctc.ini").write_text("% Mono/stereo of the channel transmission: off.\nMonostereoActive = false\n",
                                    encoding="utf-8")


def main():
    n = int(SECONDS * es.RATE)
    t = np.arange(n) / es.RATE
    audio = 0.1 * np.sin(2 * np.pi * 500 * t)
    phone = 0.1 * np.sin(2 * np.pi * 1000 * t) + 0.1 * np.sin(2 * np.pi * 6000 * t)
    speech = es.scale_to_db(es.speak(SENTENCE), -22.0)
    mic = np.zeros(n)
    start = es.RATE // 4
    mic[start:start + min(len(speech), n - start)] = speech[:n - start]
    x = np.vstack([faded(audio), faded(phone), faded(mic)])
    print(es.write_wav16(es.example_folder("audio_enhancement") / "signals" / "car_inputs.wav", x))
    write_transmission_files(es.example_folder("audio_enhancement"))


if __name__ == "__main__":
    main()
