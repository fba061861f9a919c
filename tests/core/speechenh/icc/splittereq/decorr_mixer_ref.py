# Reference of the decorrelation mixer (double precision): reads the inputs
# and settings the test wrote (one file per case, all named on the command
# line), prints per case both outputs per loudspeaker and bin.
# The mixer's tiny noise (at most 1e-10) is taken as 0 here.
import sys
import numpy as np

for case, path in enumerate(sys.argv[1:]):
    P = {}
    S = {}
    lim = {}
    typ = {}
    copy = {}
    gains = {}
    vad = {}
    inj = {}
    for line in open(path):
        f = line.split()
        if f[0] == 'P':
            P[f[1]] = float(f[2])
        elif f[0] in ('in', 'fs', 'nl', 'nz'):
            S[(f[0], int(f[1]), int(f[2]))] = float(f[3]) + 1j * float(f[4])
        elif f[0] == 'vad':
            vad[(int(f[1]), int(f[2]))] = int(f[3])
        elif f[0] == 'inj':
            inj[int(f[1])] = int(f[2])
        elif f[0] == 'lim':
            lim[(int(f[1]), int(f[2]))] = int(f[3])
        elif f[0] == 'type':
            typ[(int(f[1]), int(f[2]))] = int(f[3])
        elif f[0] == 'copy':
            copy[int(f[1])] = int(f[2])
        elif f[0] == 'g':
            gains[int(f[1])] = (float(f[2]), float(f[3]), float(f[4]))

    L, K, B = int(P['L']), int(P['K']), int(P['B'])
    mix = int(P['mix'])
    row = lambda name, i: np.array([S[(name, i, k)] for k in range(K)])
    for i in range(L):
        x, fs, nl, nz = row('in', i), row('fs', i), row('nl', i), row('nz', i)
        v = np.array([vad[(i, k)] for k in range(K)], bool)
        o1 = np.zeros(K, complex)
        o2 = np.zeros(K, complex)

        def by_type(t, sl, nonpro_copy):
            if t == 0:
                o1[sl] = x[sl]
                o2[sl] = 0
            elif t == 1:
                o1[sl] = fs[sl]
                o2[sl] = fs[sl]
            elif t == 2:
                o1[sl] = nl[sl]
                o2[sl] = nl[sl] - x[sl]
            elif t == 3:
                o1[sl] = nz[sl]
                o2[sl] = nz[sl]
            else:
                o1[sl] = x[sl]
                o2[sl] = 0

        if mix == 0:
            o1[:] = x
            o2[:] = 0
            for j in range(B):
                lo = min(max(lim[(i, j)], 0), K)
                hi = min(max(lim[(i, j + 1)], 0), K)
                if hi > lo:
                    by_type(typ[(i, j)], slice(lo, hi), False)
        elif mix == 1:
            gfs, gnl, gn = gains[i]
            g0 = 1 - gfs - gnl - gn
            o1 = gfs * fs + gnl * nl + gn * nz + g0 * x
            o2 = gnl * (nl - x) + gfs * fs + gn * nz
        elif mix == 2:
            by_type(copy[i], slice(0, K), True)
        elif mix == 3:
            if P['addNoise']:
                o1 += nz
                o2 += nz
            if P['addSignal'] and int(P['sigType']) in (0, 1):
                sel = v if P['onlyVad'] else np.ones(K, bool)
                src = x if int(P['sigType']) == 0 else fs
                o1[sel] += src[sel]
                if int(P['sigType']) == 1:
                    o2[sel] += src[sel]
        elif mix == 4:
            def pick(mode):
                return {0: v, 1: ~v, 2: np.ones(K, bool)}.get(mode, np.zeros(K, bool))
            sel = pick(int(P['modeNoise']))
            o1[sel] += nz[sel]
            o2[sel] += P['ovNoise'] * nz[sel]
            sel = pick(int(P['modeFs']))
            o1[sel] += fs[sel]
            o2[sel] += P['ovFs'] * fs[sel]
        if P['inject']:
            for k in range(K):
                if inj[k]:
                    o1[k] = nz[k]
                    o2[k] = nz[k]
        for k in range(K):
            print(case, i, k, repr(o1[k].real), repr(o1[k].imag), repr(o2[k].real), repr(o2[k].imag))
