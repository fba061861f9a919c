#!/usr/bin/env python3
"""Writes the clock inputs of the sonar and the data modem examples:
resources/examples/sonar/signals/clock.wav and
resources/examples/data_modem/signals/clock.wav.

Both examples make all their signals themselves (the sonar simulation, the
modem's own channel); the file device only paces the run and ends it:
silence, mono, 16-bit PCM at the example's rate, 8 s at 44.1 kHz for the
sonar (eight pings, one a second) and 1 s at 48 kHz for the data modem
(the four packages of "Hello World!" take 33 ms each).  Only the standard
library is used:

    python3 scripts/make_example_clocks.py
"""
from example_signals import write_example_wav

CLOCKS = [("sonar", 44100, 8), ("data_modem", 48000, 1)]


def main():
    for example, rate, seconds in CLOCKS:
        write_example_wav(example, "clock.wav", rate, bytes(2 * rate * seconds))


if __name__ == "__main__":
    main()
