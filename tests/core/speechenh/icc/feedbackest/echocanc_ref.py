#!/usr/bin/python3
"""Step-exact float64 model of the ICC echo canceller's frame (echo estimate,
divergence guard, emergency clear, shadow filters, control block, residual
echo and NLMS adaptation).

Usage: echocanc_ref.py DATA [debug]   (debug: one line of deviations per frame)
DATA is written by the C++ test: the module's parameters, shadow map and mel
weights, then per frame the switches, the inputs and the module's results.
The model runs on the inputs alone and prints, per quantity, the largest
deviation of the module from the model (relative as the test states), and
the number of frames in which each control branch ran.
"""
import sys

import numpy as np


def read(path):
    params, arrays, frames = {}, {}, []
    with open(path) as f:
        cur = None
        for line in f:
            t = line.split()
            if not t:
                continue
            if t[0] == 'P':
                params[t[1]] = float(t[2])
            elif t[0] == 'A':
                arrays[t[1]] = np.array([float(v) for v in t[2:]])
            elif t[0] == 'F':
                cur = {'switch': [int(v) for v in t[1:]]}
                frames.append(cur)
            else:
                cur[t[0]] = np.array([float(v) for v in t[1:]])
    return params, arrays, frames


def cplx(v, shape):
    return (v[0::2] + 1j * v[1::2]).reshape(shape)


def l1(z):
    return np.abs(z.real) + np.abs(z.imag)


def main():
    p, a, frames = read(sys.argv[1])
    M, R, K, P = int(p['M']), int(p['R']), int(p['K']), int(p['P'])
    S, B = int(p['S']), int(p['B'])
    smap = a['map'].astype(int)
    melE = a['melE'].reshape(B, K)
    melM = a['melM'].reshape(B, K)

    hist = np.zeros((R, P, K), complex)
    H = np.zeros((M, R, P, K), complex)
    Hs = np.zeros((M, R, P, S), complex)
    norm = np.zeros((M, R, K))
    # the partitions' step-size weights: each partition's |re| + |im| summed
    # over microphones and subbands (refreshed for ceil(P / 32) partitions a
    # frame from a cursor), plus half the mean, scaled to a mean of 1
    wnorm = np.zeros((M, R, K))
    PM = np.zeros((R, P))
    W = np.ones((R, P))
    cursor = 0
    cnt = np.zeros((M, K), int)
    # error and microphone power over the filter's length (the guard's)
    GE = np.zeros((M, K))
    GY = np.zeros((M, K))
    Sr = np.full((R, K), 0.5)
    Nr = np.full((R, K), 0.5)
    S1 = np.full((M, K), 0.5)
    S2 = np.full((M, K), 0.5)
    Nl = np.full((M, K), 0.5)
    NW = np.zeros(M)
    DD = np.zeros(M)
    delay = np.zeros((M, R))
    dIdx = 0
    SDX = np.zeros((M, R, K))
    SE = np.zeros((M, K))
    Esh = np.zeros((M, S))
    act = np.zeros((R, K))
    mu = np.zeros((M, K))
    mus = np.zeros((M, S))
    Cm = np.full((M, K), p['CmIni'])
    Cl = np.full((M, R, K), p['ClIni'])
    delta = np.zeros(M)
    TIE = np.zeros((M, K))
    Rres = np.zeros((M, K))
    temp2 = np.zeros(K)
    idx = 0
    err = {n: 0.0 for n in ('out', 'rres', 'mu', 'cm', 'cl', 'delta', 'delay', 'esh')}
    branch = {n: 0 for n in ('rad_off', 'rad_zero', 'rad_flag', 'soft_and_hard', 'hard', 'hard_held', 'soft',
                             'shadow_reset',
                             'smoothing_off', 'overest_nospeech', 'overest_partial', 'overest_full', 'guard_reset',
                             'guard_watch', 'guard_restart', 'delay_moves', 'coupling_fall', 'coupling_rise', 'mic_rise', 'mic_fall',
                             'emergency', 'norm_hold')}
    branch_ties = [0]
    for nfr, fr in enumerate(frames):
        bRad, bSoft, bHard, bSmooth = fr['switch']
        if 'CLEAR' in fr:
            # The main filters of one microphone cleared by the test before
            # the frame (a sudden room change for the detection).
            H[int(fr['CLEAR'][0])] = 0.0
        if 'SCALE' in fr:
            # The main filters of one microphone scaled by the test before
            # the frame (turned against the echo for the divergence guard).
            i, v = fr['SCALE']
            H[int(i)] *= v
        if 'INJECT' in fr:
            # A runaway filter bin set by the test before the frame.
            i, j, k, v = fr['INJECT']
            H[int(i), int(j), :, int(k)] = v
        Y = cplx(fr['Y'], (M, K))
        X = cplx(fr['X'], (R, K))
        # 1. partition weights, history and norms
        n_part = (P + 31) // 32
        for n in range(n_part):
            l = (cursor + n) % P
            PM[:, l] = l1(H[:, :, l, :]).sum(axis=(0, 2))
        cursor = (cursor + n_part) % P
        for j in range(R):
            mean = PM[j].mean()
            W[j] = (PM[j] + 0.5 * mean) / (1.5 * mean) if mean > 0 else 1.0
        for j in range(R):
            hist[j, idx] = X[j]
            norm[:, j] = (np.abs(hist[j]) ** 2).sum(axis=0)
            wslot = np.empty(P)
            wslot[(idx - np.arange(P)) % P] = W[j]
            wnorm[:, j] = (wslot[:, None] * np.abs(hist[j]) ** 2).sum(axis=0)
        # 2. convolution
        D = np.zeros((M, K), complex)
        Ds = np.zeros((M, S), complex)
        for i in range(M):
            for j in range(R):
                for l in range(P):
                    c = (idx - l) % P
                    D[i] += hist[j, c] * np.conj(H[i, j, l])
                    Ds[i] += hist[j, c, smap] * np.conj(Hs[i, j, l])
        # 3.-4. error and guarded output
        E = Y - D
        out = np.empty((M, K), complex)
        GE += (np.abs(E) ** 2 - GE) / P
        GY += (np.abs(Y) ** 2 - GY) / P
        for i in range(M):
            for k in range(K):
                if S1[i, k] / S2[i, k] <= p['maxDelta']:
                    out[i, k] = E[i, k]
                    cnt[i, k] = max(cnt[i, k] - int(p['dec']), 0)
                else:
                    out[i, k] = Y[i, k]
                    branch['guard_watch'] += 1
                    # worse than the microphone over the filter's length: the
                    # error coupling starts again (only without the hard
                    # room-change reaction)
                    if not bHard and GE[i, k] > GY[i, k] + 1e-12:
                        Cm[i, k] = p['CmRestart']
                        branch['guard_restart'] += 1
                    if not GE[i, k] > p['maxDelta'] ** 2 * GY[i, k] + 1e-12:
                        continue
                    cnt[i, k] += int(p['inc'])
                    if cnt[i, k] > int(p['maxErrors']):
                        cnt[i, k] = 0
                        H[i, :, :, k] *= p['att']
                        branch['guard_reset'] += 1
        # 5. emergency clear
        s = l1(H).sum(axis=2)
        mask = s > p['emergency']
        if mask.any():
            branch['emergency'] += 1
            for i, j, k in zip(*np.nonzero(mask)):
                H[i, j, :, k] = 0
        # 6. shadow error
        Es = Y[:, smap] - Ds
        # 7.1 noise estimation
        Sr += p['aR'] * (l1(X) + 1e-10 - Sr)
        Nr = np.maximum(p['epsR'], Nr * np.where(Sr > Nr, p['incR'], p['decR']))
        S1 += p['aL1'] * (l1(E) + 1e-10 - S1)
        S2 += p['aL2'] * (l1(Y) + 1e-10 - S2)
        m = np.minimum(S1, S2)
        Nl = np.maximum(p['epsL'], Nl * np.where(m > Nl, p['incL'], p['decL']))
        # 7.2 local speech
        for i in range(M):
            em = melE @ np.abs(D[i])
            ym = melM @ np.abs(Y[i])
            nm = melE @ Nl[i]
            el = 20 * np.log10(em + 1e-15)
            yl = 20 * np.log10(ym + 1e-15)
            active = ym > nm * p['noiseConst']
            n = active.sum()
            dist = np.sum(np.where(active, np.minimum(np.abs(el - yl), p['maxDist']), 0.0)) / (n + 1e-15)
            NW[i] = n / (B + 1e-15) * p['wt'] + (1 - p['wt']) * NW[i]
            DD[i] = min(dist, p['maxDist']) * p['dl'] + (1 - p['dl']) * DD[i]
        # 7.3 delay
        steps = min(int(p['delaySteps']), K)
        c0 = dIdx
        k = c0
        w = p['decay'] ** np.arange(1, P + 1)
        for i in range(M):
            for j in range(R):
                k = c0
                for _ in range(steps):
                    k = (k + 1) % K
                    lmax = int(np.argmax(l1(H[i, j, :, k]) * w))
                    if Cl[i, j, k] < 0.3:
                        delay[i, j] += (lmax - delay[i, j]) * p['aDelay']
                        branch['delay_moves'] += 1
        dIdx = k
        # 7.4 smoothed magnitudes
        aS = p['aSm']
        for i in range(M):
            for j in range(R):
                c = (idx - int(delay[i, j] + 0.5)) % P
                SDX[i, j] += aS * (l1(hist[j, c]) + 1e-10 - SDX[i, j])
            SE[i] += aS * (l1(D[i]) + 1e-10 - SE[i])
            Esh[i] += aS * (l1(Es[i]) + 1e-10 - Esh[i])
        # 7.5 remote activity
        if bRad:
            act = np.where(Sr <= p['radSnr'] * Nr, 0.0, 1.0)
            if act.sum() > p['radMin']:
                branch['rad_flag'] += 1
            if (act == 0).any():
                branch['rad_zero'] += 1
        else:
            act = np.ones((R, K))
            branch['rad_off'] += 1
        # 7.6-7.7
        amax = np.maximum(0.0, act.max(axis=0))
        mus = np.tile(p['muShadow'] * amax[smap], (M, 1))
        temp2 = (act == 1.0).any(axis=0).astype(float)
        # 7.8 enclosure dislocation
        tie = np.zeros(M, bool)
        for i in range(M):
            d = 0.0
            nSoft = nHard = 0
            for s_ in range(S):
                em_ = S1[i, smap[s_]]
                # Only subbands that a reference excites take part.
                excited = act[:, smap[s_]].max() > 0.5
                # Comparisons that float32 and float64 may decide apart.
                for c_ in (p['softC'], p['hardC']):
                    if excited and abs(em_ - c_ * Esh[i, s_]) <= 1e-5 * em_:
                        tie[i] = True
                if bSoft and excited and em_ > p['softC'] * Esh[i, s_]:
                    nSoft += 1
                    if d < p['softMax']:
                        d += p['softInc']
                if bHard and excited and em_ > p['hardC'] * Esh[i, s_]:
                    nHard += 1
                    if d < p['hardMax']:
                        d += p['hardInc']
                if Esh[i, s_] > em_ * p['resetC']:
                    Esh[i, s_] = em_
                    delta[i] = 0.0
                    Hs[i, :, :, s_] = H[i, :, :, smap[s_]]
                    branch['shadow_reset'] += 1
            # Above the threshold after a hard reaction: held, no new reaction
            # until a shadow reset clears it.
            # A frame counts only with at least the configured share of the
            # shadow subbands (the per-frame maximum of the increments);
            # one short of it ends the climb but keeps a negative indicator.
            counts = ((bSoft and nSoft >= p['softMax'] / p['softInc']) or
                      (bHard and nHard >= p['hardMax'] / p['hardInc']))
            latched = delta[i] > p['hardThr']
            branch['hard_held'] += int(latched)
            if not latched and counts:
                delta[i] = min(delta[i] + d, p['hardThr'])
            elif not latched:
                delta[i] = min(delta[i], 0.0)
            hard = soft = False
            if bHard and not latched and delta[i] >= p['hardThr']:
                delta[i] = p['hardThr'] * p['hardFactor']
                Cm[i] = p['CmIni']
                Cl[i] = p['ClIni']
                hard = True
            if bSoft and delta[i] >= p['softThr']:
                delta[i] = p['softThr'] * p['softFactor']
                Cm[i] = np.minimum(Cm[i] * p['mult'], p['maxC'])
                Cl[i] = np.minimum(Cl[i] * p['mult'], p['maxC'])
                soft = True
            branch['hard'] += hard
            branch['soft'] += soft
            branch['soft_and_hard'] += hard and soft
        # 7.9 coupling factors
        for i in range(M):
            for j in range(R):
                on = act[j] > 0.5
                fall = S1[i] <= Cl[i, j] * Sr[j]
                rise = ~fall & (p['snr'] * Nl[i] < S1[i])
                branch['coupling_fall'] += int((on & fall).sum())
                branch['coupling_rise'] += int((on & rise).sum())
                c = Cl[i, j] * np.where(fall, p['fall'], np.where(rise, p['rise'], 1.0))
                Cl[i, j] = np.where(on, np.minimum(c, p['maxC']), Cl[i, j])
            on = (amax > 0.5) & (p['micSnr'] * Nl[i] < SE[i])
            up = SE[i] * Cm[i] < S1[i]
            branch['mic_rise'] += int((on & up).sum())
            branch['mic_fall'] += int((on & ~up).sum())
            c = Cm[i] * np.where(up, p['riseMic'], p['fallMic'])
            Cm[i] = np.where(on, np.minimum(c, p['maxCm']), Cm[i])
        # 7.10 step sizes and residual echo
        for i in range(M):
            TSE = SE[i] * Cm[i]
            # excitation: delayed smoothed magnitude, at least the RMS
            # magnitude over the filter's partitions
            RT = (np.maximum(SDX[i], np.sqrt(norm[i] / P)) * Cl[i]).sum(axis=0)
            r = np.maximum.reduce([p['t60'] * TIE[i], TSE, l1(D[i]) * Cm[i], RT])
            TIE[i] = r.copy()
            if bSmooth:
                for k in range(1, K):
                    r[k] = max(r[k], p['freqDecay'] * r[k - 1])
                for k in range(K - 2, -1, -1):
                    r[k] = max(r[k], p['freqDecay'] * r[k + 1])
            RT = np.maximum(RT, TSE)
            q = (RT / S1[i]) ** 2
            mu[i] = np.minimum(np.where(q >= 0, q, 0.0), 1.0)
            Rres[i] = r
        if not bSmooth:
            branch['smoothing_off'] += 1
        # 8. overestimation of the fresh estimate
        for i in range(M):
            if p['nsThr'] > NW[i]:
                f = p['overNoSpeech']
                branch['overest_nospeech'] += 1
            elif DD[i] > p['partThr']:
                f = p['overPartial']
                branch['overest_partial'] += 1
            else:
                f = p['overFull']
                branch['overest_full'] += 1
            Rres[i] *= f
        # 10. adaptation
        mu *= temp2
        mus *= temp2[smap]
        # main step sizes held where the norm over the partitions lies more
        # than 10 dB below min(P, 8) times the squared smoothed reference
        # magnitude
        for i in range(M):
            collapsed = norm[i].sum(axis=0) < 0.1 * min(P, 8) * (Sr ** 2).sum(axis=0)
            mu[i] = np.where(collapsed, 0.0, mu[i])
            branch['norm_hold'] += int(collapsed.any())
        for i in range(M):
            g = wnorm[i].sum(axis=0)
            g = np.where(g < 1e-5, 0.0, 1.0 / (g + 1e-15)) * mu[i]
            u = np.conj(E[i]) * g
            gs = norm[i][:, smap].sum(axis=0)
            gs = np.where(gs < 1e-10, 0.0, 1.0 / (gs + 1e-15)) * mus[i]
            us = np.conj(Es[i]) * gs
            for j in range(R):
                for l in range(P):
                    c = (idx - l) % P
                    H[i, j, l] += W[j, l] * hist[j, c] * u
                    Hs[i, j, l] += hist[j, c, smap] * us
        idx = (idx + 1) % P
        # comparison with the module; an indicator decided by a near-tie
        # takes the module's value (counted)
        for i in np.nonzero(tie)[0]:
            if fr['DELTA'][i] != delta[i]:
                branch_ties[0] += 1
                delta[i] = fr['DELTA'][i]
        ny = np.linalg.norm(Y) + 1e-30
        if len(sys.argv) > 2:
            fe = [np.max(np.abs(cplx(fr['OUT'], (M, K)) - out)) / ny, np.max(np.abs(fr['MU'].reshape(M, K) - mu)),
                  np.max(np.abs(fr['CM'].reshape(M, K) - Cm) / Cm), np.max(np.abs(fr['CL'].reshape(M, R, K) - Cl) / Cl),
                  np.max(np.abs(fr['DELTA'] - delta)), np.max(np.abs(fr['DELAY'].reshape(M, R) - delay)),
                  np.max(np.abs(fr['RRES'].reshape(M, K) - Rres)) / (np.max(Rres) + 1e-30),
                  np.max(np.abs(fr['ESH'].reshape(M, S) - Esh) / Esh)]
            print('frame', nfr, ' '.join('%.2e' % e for e in fe))
        err['out'] = max(err['out'], np.max(np.abs(cplx(fr['OUT'], (M, K)) - out)) / ny)
        err['rres'] = max(err['rres'], np.max(np.abs(fr['RRES'].reshape(M, K) - Rres)) / (np.max(Rres) + 1e-30))
        err['mu'] = max(err['mu'], np.max(np.abs(fr['MU'].reshape(M, K) - mu)))
        err['cm'] = max(err['cm'], np.max(np.abs(fr['CM'].reshape(M, K) - Cm) / Cm))
        err['cl'] = max(err['cl'], np.max(np.abs(fr['CL'].reshape(M, R, K) - Cl) / Cl))
        err['delta'] = max(err['delta'], np.max(np.abs(fr['DELTA'] - delta) / np.maximum(1.0, np.abs(delta))))
        err['delay'] = max(err['delay'], np.max(np.abs(fr['DELAY'].reshape(M, R) - delay)))
        err['esh'] = max(err['esh'], np.max(np.abs(fr['ESH'].reshape(M, S) - Esh) / Esh))
    for n, v in err.items():
        print('err %s %.3e' % (n, v))
    for n, v in branch.items():
        print('branch %s %d' % (n, v))
    print('ties indicator %d' % branch_ties[0])


if __name__ == '__main__':
    main()
