#!/usr/bin/python3
"""Truth table of the microphone combination's type choice.

Prints one line per case: mask type used accepted warned fails, for every set
of the eight enable flags (bit 0 Delay, 1 Calib, 2 Adaptc, 3 Fixedbf, 4 Block,
5 Interfc, 6 Resinterfest, 7 Snrcomb), every read type -1 .. 4 and the used
microphone counts given on the command line.

The rules: a fixed beamformer needs delay compensation and the beamformer and
at least one used microphone; a GSC needs that, the adaptation control, the
blocking matrix and the interference canceller, and two used microphones (one
blocking output).  Type 0 needs any combiner, type 1 a fixed beamformer, types
2 and 3 a GSC; any other type is refused.  A refused type warns and becomes
the fallback: 0 with the SNR combination, else 1.  Without the SNR combination
and without a fixed beamformer the combination fails.
"""
import sys


def main():
    used_counts = [int(v) for v in sys.argv[1:]] or [3]
    for used in used_counts:
        for mask in range(256):
            delay, calib, adaptc, fixedbf, block, interfc, resinterf, snr = [(mask >> b) & 1 == 1 for b in range(8)]
            fixed = fixedbf and delay and used >= 1
            gsc = fixed and adaptc and block and interfc and used >= 2
            fallback = 0 if snr else 1
            fails = not (snr or fixed)
            for t in range(-1, 5):
                ok = {0: snr or fixed or gsc, 1: fixed or gsc, 2: gsc, 3: gsc}.get(t, False)
                print(mask, t, used, t if ok else fallback, 0 if ok else 1, 1 if fails else 0)


if __name__ == '__main__':
    main()
