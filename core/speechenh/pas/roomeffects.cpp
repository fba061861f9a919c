/*
 * Plays the loudest microphone to eight loudspeakers, each with the delay of its distance from the
 * talker's position. Init turns the geometry into a table of delays, split into whole frames and
 * leftover samples, and precomputes a phase vector for each position and loudspeaker.
 * MatchFilterbanks can then fold a level correction into those vectors once the windows are known.
 * Process ranks the microphones, picks a position, stores the loudest spectrum in a ring and
 * writes each output as an older ring slot times a phase vector. The ring, its write index and the
 * smoothed levels carry over from frame to frame.
 */
#include "core/speechenh/pas/roomeffects.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSpeechenhPasRoomEffects tRe;
typedef tTovixAlgCoreComplex Cx;

// This macro and the sizes in kArrays are expressions on ps, so iFftSize, iNumMicIn and
// iNumHistoryFrames must be set before the arrays are allocated. An FFT size of 512 gives 257
// bins.
#define RE_B (ps->iFftSize / 2 + 1)
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tRe, pfLspDist, TOVIX_PAS_ROOM_NUM_POSITIONS),
    TOVIX_MODULE_ARRAY(tRe, ppfDelayMat, TOVIX_PAS_ROOM_NUM_POSITIONS, TOVIX_PAS_ROOM_NUM_LSP),
    TOVIX_MODULE_ARRAY(tRe, ppcMem, ps->iNumHistoryFrames, RE_B),
    TOVIX_MODULE_ARRAY(tRe, ppfAPSD, ps->iNumMicIn, RE_B),
    TOVIX_MODULE_ARRAY(tRe, ppfAPSDAbs, ps->iNumMicIn, RE_B),
    TOVIX_MODULE_ARRAY(tRe, pfAPSDAv, ps->iNumMicIn),
    TOVIX_MODULE_ARRAY(tRe, pfAPSDAvNew, ps->iNumMicIn),
    TOVIX_MODULE_ARRAY(tRe, pfDelayFrames, TOVIX_PAS_ROOM_NUM_LSP),
    TOVIX_MODULE_ARRAY(tRe, piDelayFrames, TOVIX_PAS_ROOM_NUM_LSP),
    TOVIX_MODULE_ARRAY(tRe, piDelaySamples, TOVIX_PAS_ROOM_NUM_LSP),
    TOVIX_MODULE_ARRAY(tRe, pppcDelayTerms, TOVIX_PAS_ROOM_NUM_POSITIONS, TOVIX_PAS_ROOM_NUM_LSP, RE_B),
    TOVIX_MODULE_ARRAY(tRe, ppiDelayFramesOf, TOVIX_PAS_ROOM_NUM_POSITIONS, TOVIX_PAS_ROOM_NUM_LSP),
    TOVIX_MODULE_ARRAY(tRe, ppiDelaySamplesOf, TOVIX_PAS_ROOM_NUM_POSITIONS, TOVIX_PAS_ROOM_NUM_LSP),
    TOVIX_MODULE_ARRAY(tRe, ppfDelayGainOf, TOVIX_PAS_ROOM_NUM_POSITIONS, TOVIX_PAS_ROOM_NUM_LSP),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tRe, "RoomEffects", "room_effects", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), nullptr, 0);

// exp(-i 2 pi k d / N) for k < B (2 pi as the float 6.2831855), times g.
void fillDelayTerm(Cx* pc, int B, int d, int N, float g)
{
    for (int k = 0; k < B; ++k)
    {
        // For N = 512, d = 128 and k = 1 the angle is pi / 2, so the term is about (0, -g): a
        // quarter turn backwards. With d = 0 each term is g, and a gain of 1 then leaves the
        // spectrum as it is.
        const float w = 6.2831855f * float(k) * float(d) / float(N);
        pc[k].re = std::cos(w) * g;
        pc[k].im = -std::sin(w) * g;
    }
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreSpeechenhPasRoomEffectsGetType()
{
    return &kType;
}

T_INT TovixAlgCoreSpeechenhPasRoomEffectsRound(T_FLOAT f)
{
    // std::lround does not depend on the current rounding mode, so the split into frames and
    // samples comes out the same in any mode.
    return static_cast<T_INT>(std::lround(f));
}

tTovixAlgCoreSpeechenhPasRoomEffects* TovixAlgCoreSpeechenhPasRoomEffectsInit(
    tTovixAlgCoreProfiler* psProfilerParent, tTovixAlgCoreMemManagement* psMemParent, T_INT iNumLspOut,
    T_INT iNumMicIn, T_INT iFrameshift, T_INT iFftSize, T_FLOAT fSampleRate)
{
    // 2. (checked before anything is created)
    if (iNumLspOut != TOVIX_PAS_ROOM_NUM_LSP)
    {
        TovixAlgCoreMessage("Number of loudspeakers is not correct!", TOVIX_MESSAGE_WARNING);
        return nullptr;
    }
    // Process compares the levels of microphones 0 and 1 without a check, so fewer than two must
    // not get through.
    if (iNumMicIn != 2 && iNumMicIn != 6)
    {
        TovixAlgCoreMessage("Number of microphones is not correct!", TOVIX_MESSAGE_WARNING);
        return nullptr;
    }
    // The rate test is written as a negation so that NaN is refused too. A frame shift of at least
    // 1 also protects the divisions below.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f) || iFftSize < 2)
        return nullptr;
    const T_FLOAT fHistory = 0.1f;
    // At 16000 Hz with a frame shift of 256 this is 1600 / 256 = 6.25, so 6 slots. The longest
    // path of the geometry, about 12.4 m or 36 ms, is well below the 0.1 s kept.
    const T_INT iHistory = TovixAlgCoreSpeechenhPasRoomEffectsRound(fSampleRate * fHistory / float(iFrameshift));
    if (iHistory < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "PAS room effects: the frame shift %d is too long for a history of 0.1 s at %g Hz.",
                             iFrameshift, double(fSampleRate));
        return nullptr;
    }
    // 1.
    tRe* ps = TovixAlgCoreModuleCreate<tRe>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    ps->iNumLspOut = iNumLspOut;
    ps->iNumMicIn = iNumMicIn;
    ps->fSpeedOfSound = 343.2f;
    ps->fPowerSmoothing = 0.99f;
    ps->iFftSize = iFftSize;
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    ps->fHistoryLength = fHistory;
    ps->iNumHistoryFrames = iHistory;
    ps->fRowSpacing = 1.875f;
    ps->fListenerDistance = 6.25f;
    ps->iTalkerPosition = TOVIX_PAS_ROOM_NUM_POSITIONS - 1;
    // 3. / 4.
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
    {
        // No children exist here, so destroying the module is the whole clean-up.
        TovixAlgCoreModuleDestroy(&kType, ps);
        return nullptr;
    }
    const float afDist[TOVIX_PAS_ROOM_NUM_POSITIONS] = {0.0f, 3.75f, 6.25f, 9.375f};
    for (int i = 0; i < TOVIX_PAS_ROOM_NUM_POSITIONS; ++i)
        ps->pfLspDist[i] = afDist[i];
    const int B = iFftSize / 2 + 1;
    const int H = TOVIX_PAS_ROOM_NUM_LSP / 2;
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < H; ++j)
        {
            // Only the offset along the rows differs between positions; the distance across them
            // is fixed per row. Column j is the front row and j + H the one behind it. Straight
            // ahead, with dx = 0, the delays are 6.25 / 343.2 = 18.2 ms and 8.125 / 343.2 = 23.7
            // ms.
            const float dx = std::fabs(ps->pfLspDist[j] - ps->pfLspDist[i]);
            const float d1 = ps->fListenerDistance;
            const float d2 = ps->fListenerDistance + ps->fRowSpacing;
            ps->ppfDelayMat[i][j] = std::sqrt(d1 * d1 + dx * dx) / ps->fSpeedOfSound;
            ps->ppfDelayMat[i][j + H] = std::sqrt(d2 * d2 + dx * dx) / ps->fSpeedOfSound;
        }
    // Delays and phase terms of every position and loudspeaker.
    for (int r = 0; r < TOVIX_PAS_ROOM_NUM_POSITIONS; ++r)
        for (int j = 0; j < TOVIX_PAS_ROOM_NUM_LSP; ++j)
        {
            const float fFrames = ps->ppfDelayMat[r][j] * fSampleRate / float(iFrameshift);
            const int iFrames = TovixAlgCoreSpeechenhPasRoomEffectsRound(fFrames);
            // Rounding to the nearest frame lets the remainder go negative. At 16000 Hz and a
            // frame shift of 256, position 0 to loudspeaker 2 takes about 412 samples or 1.61
            // frames, which becomes 2 frames and -100 samples. Position 0 to loudspeaker 0 takes
            // about 291 samples: 1 frame and 35 samples.
            const int d = TovixAlgCoreSpeechenhPasRoomEffectsRound((fFrames - float(iFrames)) * float(iFrameshift));
            ps->ppiDelayFramesOf[r][j] = iFrames;
            ps->ppiDelaySamplesOf[r][j] = d;
            ps->ppfDelayGainOf[r][j] = 1.0f;
            fillDelayTerm(ps->pppcDelayTerms[r][j], B, d, iFftSize, 1.0f);
        }
    // The inner loop starts at bin 1, so the DC weight keeps the value it has from the allocation.
    for (int m = 0; m < iNumMicIn; ++m)
        for (int k = 1; k < B; ++k)
            ps->ppfAPSD[m][k] = 1.0f;
    // Borrowed pointer into pppcDelayTerms, set here so that it is valid before the first frame.
    ps->pcExpontentialDelayTerm = ps->pppcDelayTerms[ps->iTalkerPosition][0];
    return ps;
}

double TovixAlgCoreSpeechenhPasRoomEffectsShiftPowerRatio(const T_FLOAT* pfAnalysisWindow, T_INT iFftSize,
                                                          const T_FLOAT* pfSynthesisWindow, T_INT iSynthesisLength,
                                                          T_INT iFrameshift, T_INT d)
{
    const int N = iFftSize, L = iSynthesisLength, F = iFrameshift;
    // With d strictly between -N and N, one added or subtracted N brings an index back into the
    // window. L being a multiple of F gives each output phase the same number of overlapping
    // frames.
    if (pfAnalysisWindow == nullptr || pfSynthesisWindow == nullptr || N < 2 || F < 1 || L < F || L > N ||
        L % F != 0 || d <= -N || d >= N)
        return 0.0;
    const int iOffset = N - L;
    // Per output phase n: the frames' contributions that read the same input
    // sample add up first (direct: p - d inside the frame; wrapped: outside,
    // one frame length earlier or later).
    const auto power = [&](int iShift) {
        // Example with N = L = 4, F = 2 and windows of ones. Without shift both phases sum to 2,
        // so the power is 4 + 4 = 8. With d = 1, phase 0 has one direct and one wrapped sample, 1
        // + 1 = 2, and phase 1 has two direct ones, 4. The ratio is 6 / 8 = 0.75.
        double dPower = 0.0;
        for (int n = 0; n < F; ++n)
        {
            double dDirect = 0.0, dWrapped = 0.0;
            for (int p = iOffset + n; p < N; p += F)
            {
                const int q = p - iShift;
                const double w = double(pfSynthesisWindow[p - iOffset]);
                if (q >= 0 && q < N)
                    dDirect += w * double(pfAnalysisWindow[q]);
                else
                    dWrapped += w * double(pfAnalysisWindow[q < 0 ? q + N : q - N]);
            }
            dPower += dDirect * dDirect + dWrapped * dWrapped;
        }
        return dPower;
    };
    const double dZero = power(0);
    // Windows whose unshifted power is zero give 0, the same answer as windows that do not fit,
    // and MatchFilterbanks refuses both.
    return dZero > 0.0 ? power(d) / dZero : 0.0;
}

int TovixAlgCoreSpeechenhPasRoomEffectsMatchFilterbanks(tTovixAlgCoreSpeechenhPasRoomEffects* ps,
                                                        const T_FLOAT* pfAnalysisWindow, T_INT iAnalysisLength,
                                                        const T_FLOAT* pfSynthesisWindow, T_INT iSynthesisLength)
{
    if (ps == nullptr || iAnalysisLength != ps->iFftSize)
        return -1;
    const int B = ps->iFftSize / 2 + 1;
    // The gains are collected here first and written only after the last one has passed, so a
    // return of -1 leaves the phase terms as they were.
    float afGain[TOVIX_PAS_ROOM_NUM_POSITIONS][TOVIX_PAS_ROOM_NUM_LSP];
    for (int r = 0; r < TOVIX_PAS_ROOM_NUM_POSITIONS; ++r)
        for (int j = 0; j < TOVIX_PAS_ROOM_NUM_LSP; ++j)
        {
            const int d = ps->ppiDelaySamplesOf[r][j];
            if (d == 0)
            {
                afGain[r][j] = 1.0f;
                continue;
            }
            const double dRatio = TovixAlgCoreSpeechenhPasRoomEffectsShiftPowerRatio(
                pfAnalysisWindow, ps->iFftSize, pfSynthesisWindow, iSynthesisLength, ps->iFrameshift, d);
            // The negated comparison catches NaN as well as the 0 that stands for unusable
            // windows.
            if (!(dRatio > 0.0) || !std::isfinite(dRatio))
                return -1;
            // The ratio is a power and the factor acts on amplitudes, hence the root: a ratio of
            // 0.75 gives a gain of about 1.155.
            afGain[r][j] = static_cast<T_FLOAT>(std::sqrt(1.0 / dRatio));
        }
    for (int r = 0; r < TOVIX_PAS_ROOM_NUM_POSITIONS; ++r)
        for (int j = 0; j < TOVIX_PAS_ROOM_NUM_LSP; ++j)
        {
            ps->ppfDelayGainOf[r][j] = afGain[r][j];
            // The terms are computed afresh and not scaled, so a second call with other windows
            // replaces the gain instead of multiplying onto it.
            fillDelayTerm(ps->pppcDelayTerms[r][j], B, ps->ppiDelaySamplesOf[r][j], ps->iFftSize, afGain[r][j]);
        }
    return 0;
}

void TovixAlgCoreSpeechenhPasRoomEffectsProcess(tTovixAlgCoreSpeechenhPasRoomEffects* ps, tTovixAlgCoreComplex** ppcIn,
                                                tTovixAlgCoreComplex** ppcOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int B = ps->iFftSize / 2 + 1;
    const int M = ps->iNumMicIn;
    const float a = ps->fPowerSmoothing;
    // 1.
    for (int m = 0; m < M; ++m)
    {
        const Cx* pcX = ppcIn[m];
        const float* pfW = ps->ppfAPSD[m];
        float* pfAbs = ps->ppfAPSDAbs[m];
        float fSum = 0.0f;
        for (int k = 0; k < B; ++k)
        {
            // Magnitudes are summed here, not their squares, so the levels compared below are
            // weighted magnitude sums.
            pfAbs[k] = std::sqrt(pcX[k].re * pcX[k].re + pcX[k].im * pcX[k].im) * pfW[k];
            fSum += pfAbs[k];
        }
        ps->pfAPSDAvNew[m] = fSum;
        // A new level enters slowly: from a smoothed value of 0, a frame sum of 100 gives 1 after
        // one frame. Brief peaks therefore hardly change the ranking.
        ps->pfAPSDAv[m] = a * ps->pfAPSDAv[m] + (1.0f - a) * fSum;
    }
    // 2.  Ties go to the later microphone.
    const float* pfP = ps->pfAPSDAv;
    // Index b holds the loudest microphone and s the second loudest. Levels 4, 9, 9, 2, 1, 3 start
    // with b = 1 and s = 0; microphone 2 ties with 1 and takes over, leaving b = 2 and s = 1, so
    // the position is 1.
    int b = 1, s = 0;
    if (pfP[0] > pfP[1])
    {
        b = 0;
        s = 1;
    }
    for (int m = 2; m < M; ++m)
    {
        if (pfP[m] >= pfP[b])
        {
            s = b;
            b = m;
        }
        else if (pfP[m] >= pfP[s])
            s = m;
    }
    // 3.
    int r = M > 2 ? (b < s ? b : s) : TOVIX_PAS_ROOM_NUM_POSITIONS - 1;
    // The cap matters only when microphones 4 and 5 are the two loudest: the smaller index is then
    // 4, but the tables end at position 3.
    r = r > TOVIX_PAS_ROOM_NUM_POSITIONS - 1 ? TOVIX_PAS_ROOM_NUM_POSITIONS - 1 : r;
    ps->iTalkerPosition = r;
    // 4.
    const int H = ps->iNumHistoryFrames;
    // The index moves before the copy, so it names the newest slot while the loudspeakers are
    // served, and a delay of 0 frames reads the current frame.
    ps->iWriteIndex = ps->iWriteIndex + 1 > H - 1 ? 0 : ps->iWriteIndex + 1;
    // This copy must come before the output loop. The caller may pass the same rows as input and
    // output, and from here on only the ring is read.
    TovixPalCopy1DComplex(ppcIn[b], ps->ppcMem[ps->iWriteIndex], B);
    // 5.
    for (int j = 0; j < TOVIX_PAS_ROOM_NUM_LSP; ++j)
    {
        // The fractional delay is just recorded; the reads below use the rounded split from Init.
        ps->pfDelayFrames[j] = ps->ppfDelayMat[r][j] * ps->fSampleRate / float(ps->iFrameshift);
        ps->piDelayFrames[j] = ps->ppiDelayFramesOf[r][j];
        ps->piDelaySamples[j] = ps->ppiDelaySamplesOf[r][j];
        // The remainder of a negative number is negative in C++, so H is added back. With H = 6,
        // write slot 1 and a delay of 2 frames, -1 becomes slot 5.
        int iRead = (ps->iWriteIndex - ps->piDelayFrames[j]) % H;
        ps->iReadIndex = iRead < 0 ? iRead + H : iRead;
        const Cx* pcMem = ps->ppcMem[ps->iReadIndex];
        const Cx* pcPhase = ps->pppcDelayTerms[r][j];
        ps->pcExpontentialDelayTerm = pcPhase;
        Cx* pcOut = ppcOut[j];
        for (int k = 0; k < B; ++k)
        {
            const float re = pcMem[k].re * pcPhase[k].re - pcMem[k].im * pcPhase[k].im;
            const float im = pcMem[k].re * pcPhase[k].im + pcMem[k].im * pcPhase[k].re;
            pcOut[k].re = re;
            pcOut[k].im = im;
        }
    }
}

int TovixAlgCoreSpeechenhPasRoomEffectsReset(tTovixAlgCoreSpeechenhPasRoomEffects*)
{
    return 0;
}

int TovixAlgCoreSpeechenhPasRoomEffectsFree(tTovixAlgCoreSpeechenhPasRoomEffects* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
