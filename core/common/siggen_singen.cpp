/*
 * Generates a sine per channel, its frequency given either in Hz or as a bin of an FFT order.
 * Process first copies driven channels from the control record into the module's fields, then
 * generates at unit amplitude and scales last. By default a phase accumulator feeds std::sin; the
 * recursion instead turns a sine/cosine pair, sample by sample or a whole frame at once. Init and
 * Reset end with UpdateOscillators, which gives both methods their start state. Channels are
 * handled in ascending order, because one may read the phase counter of a lower channel with the
 * same frequency setting.
 */
#include "core/common/siggen_singen.h"

#include <cmath>

#include "core/pal/pal_arith.h"
#include "core/pal/pal_fill_copy.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonSiggenSingen tSingen;
typedef tTovixAlgCoreCommonSiggenSingenExternalControl tControl;

const double kTwoPi = 6.283185307179586;
const double kPi = 3.141592653589793;

// With both oscillator flags at 0, Process takes the accumulator path. bFramebasedEnabled picks
// between the two forms of the recursion and has no effect on the accumulator.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSingen, bActive, "bActive").byDefault(1),
    TOVIX_PARAM(tSingen, bRecursionEnabled, "bRecursionEnabled").byDefault(0),
    TOVIX_PARAM(tSingen, bFramebasedEnabled, "bFramebasedEnabled").byDefault(0),
};
// The tab's ranges; the file's values are not range-checked (an FFT order
// of 0 or a non-finite frequency gives a silent channel).
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY(tSingen, piFreqBin, "piFreqBin%d", ps->iNumChannels)
        .written("piFreqBin %d").byDefault(0).range(0, 524287).ownerChecks(),
    TOVIX_PARAM_ARRAY(tSingen, piFftOrder, "piFftOrder%d", ps->iNumChannels)
        .written("piFftOrder %d")
        .byDefault(1024)
        .range(2, 1048576)
        .ownerChecks(),
    TOVIX_PARAM_ARRAY(tSingen, pfPhase, "pfPhase%d", ps->iNumChannels)
        .written("pfPhase %d").byDefault(0).range(-360, 360).ownerChecks(),
    TOVIX_PARAM_ARRAY(tSingen, pfFreq, "pfFreq%d", ps->iNumChannels)
        .written("pfFreq %d")
        .byDefault(0)
        .range(0, 0.5)
        .rangeInFs()
        .unit("Hz")
        .ownerChecks(),
    TOVIX_PARAM_ARRAY(tSingen, pbFftBase, "pbFftBase%d", ps->iNumChannels)
        .written("pbFftBase %d").byDefault(0),
    TOVIX_PARAM_ARRAY(tSingen, pfAmplitude, "pfAmplitude%d", ps->iNumChannels)
        .written("pfAmplitude %d")
        .byDefault(1)
        .range(0, 1000)
        .ownerChecks(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Sine generator settings", kSettings);
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("Sine generator channels", kChannels);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable};

// In pppfState and pppfStateNew the second index is 0 for the sine and 1 for the cosine, with one
// frame of samples each. The sample-by-sample recursion carries its state in sample 0; the
// frame-based one needs the whole frame.
const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tSingen, piFreqBin, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSingen, piFreqBinOld, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSingen, piFftOrder, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSingen, piFftOrderOld, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSingen, pfPhase, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSingen, pbFftBase, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSingen, pfFreq, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSingen, pfAmplitude, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSingen, piOscIdx, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSingen, pbExtConActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tSingen, pppfState, TovixAlgCoreAtLeastOne(ps->iNumChannels), 2,
                       TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY(tSingen, pppfStateNew, TovixAlgCoreAtLeastOne(ps->iNumChannels), 2,
                       TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY(tSingen, pppfTransformation, TovixAlgCoreAtLeastOne(ps->iNumChannels), 2, 2),
    TOVIX_MODULE_ARRAY(tSingen, ppfCounter, TovixAlgCoreAtLeastOne(ps->iNumChannels),
                       TovixAlgCoreAtLeastOne(ps->iFrameshift)),
    TOVIX_MODULE_ARRAY(tSingen, pdPhase, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tSingen, "Sinegenerator", "Sinegenerator", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// Two channels have the same frequency setting.
bool sameSetting(const tSingen* ps, int i, int j)
{
    const bool bFft = TovixAlgCoreFieldLoad(&ps->pbFftBase[i]) != 0;
    if (bFft != (TovixAlgCoreFieldLoad(&ps->pbFftBase[j]) != 0))
        return false;
    // Order and bin are compared as they stand, not as a ratio: bin 1 of 512 and bin 2 of 1024 are
    // the same frequency but count as different, so such channels keep separate counters.
    if (bFft)
        return TovixAlgCoreFieldLoad(&ps->piFftOrder[i]) == TovixAlgCoreFieldLoad(&ps->piFftOrder[j]) &&
               TovixAlgCoreFieldLoad(&ps->piFreqBin[i]) == TovixAlgCoreFieldLoad(&ps->piFreqBin[j]);
    return TovixAlgCoreFieldLoad(&ps->pfFreq[i]) == TovixAlgCoreFieldLoad(&ps->pfFreq[j]);
}

// Phase increment per sample in radians, as the accumulator adds it.
double accumulatorIncrement(const tSingen* ps, int i)
{
    // Bin 8 of order 1024 gives 8 * 2pi / 1024 = 0.0490874 radians per sample. An order of 0 would
    // divide by zero here; Process calls this after Cycles has accepted the channel, which rules
    // that out.
    if (TovixAlgCoreFieldLoad(&ps->pbFftBase[i]))
        return TovixAlgCoreFieldLoad(&ps->piFreqBin[i]) * kTwoPi / TovixAlgCoreFieldLoad(&ps->piFftOrder[i]);
    return TovixAlgCoreFieldLoad(&ps->pfFreq[i]) * kTwoPi / ps->fSampleRate;
}

// Fills the matrix that turns a (sine, cosine) pair by w radians. Row 0 gives sin(a + w) = c *
// sin(a) + s * cos(a), row 1 gives cos(a + w) = c * cos(a) - s * sin(a). With w = 0 it is the
// identity.
void rotation(float** ppfT, float w)
{
    const float c = std::cos(w), s = std::sin(w);
    ppfT[0][0] = c;
    ppfT[0][1] = s;
    ppfT[1][0] = -s;
    ppfT[1][1] = c;
}

// The record the owner drives the generator with, sized by its channels.
const tTovixAlgCoreModuleArray kControlArrays[] = {
    TOVIX_MODULE_ARRAY(tControl, pbActive, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tControl, pfAmplitude, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tControl, pfFrequency, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
    TOVIX_MODULE_ARRAY(tControl, pfPhase, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreRecordType kControlType = TOVIX_RECORD_TYPE(tControl, "psExternalControl", kControlArrays);

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonSiggenSingenGetType()
{
    return &kType;
}

// Works out the frequency in cycles per sample and returns false for a channel that is to stay
// silent. The result is set to 0 before the checks, so UpdateOscillators can ignore the return
// value. Bin 8 of order 1024 gives 0.0078125; 1000 Hz at 48000 Hz gives about 0.02083.
bool TovixAlgCoreCommonSiggenSingenCycles(const tTovixAlgCoreCommonSiggenSingen* ps, T_INT i, T_FLOAT* pfCycles)
{
    *pfCycles = 0.0f;
    float r = 0.0f;
    if (TovixAlgCoreFieldLoad(&ps->pbFftBase[i]))
    {
        const int iOrder = TovixAlgCoreFieldLoad(&ps->piFftOrder[i]);
        const int iBin = TovixAlgCoreFieldLoad(&ps->piFreqBin[i]);
        // Bin 0 counts as silence, not as a constant: with a phase of 90 degrees it would
        // otherwise put out a steady 1. Negative bins pass and turn the oscillator backwards.
        if (iOrder <= 0 || iBin == 0)
            return false;
        r = static_cast<float>(iBin) / static_cast<float>(iOrder);
    }
    else
    {
        const float f = TovixAlgCoreFieldLoad(&ps->pfFreq[i]);
        // The sample rate test is written as a negation so that a NaN rate fails it too.
        if (f == 0.0f || !std::isfinite(f) || !(ps->fSampleRate > 0.0f))
            return false;
        r = f / ps->fSampleRate;
    }
    // Two finite numbers can still overflow in the division, for example with a very small sample
    // rate.
    if (!std::isfinite(r))
        return false;
    *pfCycles = r;
    return true;
}

// Restarts the oscillators of the whole module from the current settings: rotation matrix,
// sine/cosine state and phase accumulator. Running phases are lost, so calling it between two
// frames usually causes a jump in the signal.
void TovixAlgCoreCommonSiggenSingenUpdateOscillators(tTovixAlgCoreCommonSiggenSingen* ps)
{
    const int N = ps->iFrameshift;
    const bool bFrames = TovixAlgCoreFieldLoad(&ps->bFramebasedEnabled) == 1;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        ps->ppfCounter[i][0] = 0.0f;
        float r = 0.0f;
        TovixAlgCoreCommonSiggenSingenCycles(ps, i, &r);  // invalid channels rotate by 0 (and stay silent)
        const double dOmega = kTwoPi * static_cast<double>(r);
        const float w = static_cast<float>(dOmega);
        rotation(ps->pppfTransformation[i], w);
        // The phase setting is in degrees, so 90 becomes 1.5708 and the pair starts at sine 1,
        // cosine 0.
        const float fPhi = static_cast<float>(TovixAlgCoreFieldLoad(&ps->pfPhase[i]) * kPi / 180.0);
        float* pfSin = ps->pppfState[i][0];
        float* pfCos = ps->pppfState[i][1];
        pfCos[0] = std::cos(fPhi);
        pfSin[0] = std::sin(fPhi);
        const float c = std::cos(w), s = std::sin(w);
        // Sample k is sample k - 1 turned by w, which fills a frame of state with one sine and one
        // cosine call per channel instead of one per sample.
        for (int k = 1; k < N; ++k)
        {
            pfSin[k] = pfCos[k - 1] * s + pfSin[k - 1] * c;
            pfCos[k] = pfCos[k - 1] * c - pfSin[k - 1] * s;
        }
        // The state already holds a full frame, so the frame-based path needs a turn by N samples:
        // sample k then moves to sample k of the next frame. With N = 64 and bin 8 of 1024 that is
        // 64 * 0.0490874 = pi, half a turn.
        if (bFrames)
            rotation(ps->pppfTransformation[i], static_cast<float>(N * dOmega));
        // Process compares these copies with the live settings; storing them here is what ends a
        // detected change.
        TovixAlgCoreFieldStore(&ps->piFreqBinOld[i], TovixAlgCoreFieldLoad(&ps->piFreqBin[i]));
        TovixAlgCoreFieldStore(&ps->piFftOrderOld[i], TovixAlgCoreFieldLoad(&ps->piFftOrder[i]));
    }
    // The accumulators restart together at 0 without the phase setting, which Process adds at the
    // output. Channels thus begin aligned, whatever their frequencies.
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        TovixPalSet1DFloatToZero(ps->ppfCounter[i], N);
        ps->pdPhase[i] = 0.0;
    }
}

// Gives each channel the lowest channel with the same frequency setting as its counter. Settings
// of 100, 200 and 100 Hz give the indices 0, 1, 0. Two channels tuned to one frequency at
// different times then run in step and differ by their phase settings alone. Since a channel
// normally matches itself, the index found is not above its own.
void TovixAlgCoreCommonSiggenSingenFindSharedOscillators(tTovixAlgCoreCommonSiggenSingen* ps)
{
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        int iIdx = i;  // no match (a NaN frequency): its own counter
        for (int j = 0; j < ps->iNumChannels; ++j)
            if (sameSetting(ps, i, j))
            {
                iIdx = j;
                break;
            }
        TovixAlgCoreFieldStore(&ps->piOscIdx[i], iIdx);
    }
}

tTovixAlgCoreCommonSiggenSingen* TovixAlgCoreCommonSiggenSingenInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                    tTovixAlgCoreProfiler* psProfilerParent,
                                                                    const tTovixAlgCoreConfig* psConfig,
                                                                    const char* pcModuleKey, const char* pcCaller,
                                                                    T_INT iFrameshift, T_FLOAT fSampleRate,
                                                                    T_INT iNumChannels)
{
    // A frame needs at least one sample: the oscillator start values go into sample 0, and the
    // update interval below divides by iFrameshift. Zero channels are accepted.
    if (iFrameshift < 1 || iNumChannels < 0)
        return nullptr;
    tSingen* ps = TovixAlgCoreModuleCreate<tSingen>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                    pcModuleKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    // The array sizes in kArrays read this count, so it must be set before the allocation.
    ps->iNumChannels = iNumChannels;
    ps->iStateSize = 2;
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps);
    TovixAlgCoreParamTableSetDefaults(&kChannelsTable, ps);
    for (int i = 0; i < iNumChannels; ++i)
        ps->piFftOrderOld[i] = 512;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, pcKey, psConfig, iFrameshift, fSampleRate);
    TovixAlgCoreParamTableRead(&kChannelsTable, ps, pcKey, psConfig, iFrameshift, fSampleRate);
    // The search compares configured frequencies, so it has to follow the parameter reads.
    TovixAlgCoreCommonSiggenSingenFindSharedOscillators(ps);
    // The number of frames in half a second, rounded down: 48000 * 0.5 / 64 = 375. Frames longer
    // than half a second give 0, and Process then notifies after each frame.
    ps->iFramesPerGuiUpdate = static_cast<int>(static_cast<double>(fSampleRate) * 0.5 / iFrameshift);
    TovixAlgCoreCommonSiggenSingenUpdateOscillators(ps);
    return ps;
}

int TovixAlgCoreCommonSiggenSingenFree(tTovixAlgCoreCommonSiggenSingen* ps)
{
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

// Clears the oscillator state and starts it again from the current settings, which are themselves
// kept. The frame counter goes to 0 as well, so the next Process in accumulator mode searches for
// shared oscillators again.
int TovixAlgCoreCommonSiggenSingenReset(tTovixAlgCoreCommonSiggenSingen* ps)
{
    const int N = ps->iFrameshift;
    ps->iFrameCounter = 0;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        for (int r = 0; r < 2; ++r)
        {
            TovixPalSet1DFloatToZero(ps->pppfState[i][r], N);
            TovixPalSet1DFloatToZero(ps->pppfStateNew[i][r], N);
            TovixPalSet1DFloatToZero(ps->pppfTransformation[i][r], 2);
        }
        TovixPalSet1DFloatToZero(ps->ppfCounter[i], N);
    }
    // Has to follow the clearing: a sine and cosine that are both 0 do not lie on the unit circle,
    // and turning them gives 0 again.
    TovixAlgCoreCommonSiggenSingenUpdateOscillators(ps);
    return 0;
}

void TovixAlgCoreCommonSiggenSingenProcess(tTovixAlgCoreCommonSiggenSingen* ps, tControl* psControl,
                                           T_FLOAT** ppfOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int N = ps->iFrameshift;
    const int n = ps->iNumChannels;
    // A requested reset is carried out at the start of a frame, before any output is made. It also
    // switches off the control record, so this frame runs on the module's own fields until the
    // owner sets its flags again.
    if (TovixAlgCoreFieldLoad(&ps->bReset))
    {
        TovixAlgCoreCommonSiggenSingenUpdateOscillators(ps);
        if (psControl != nullptr)
            TovixPalSet1DBoolToValue(psControl->pbActive, psControl->iNumChannels, 0);
        TovixAlgCoreFieldStore(&ps->bReset, 0);
    }
    // Silence is the starting point, so the loop below can skip a channel and leave a valid frame
    // of zeros.
    for (int i = 0; i < n; ++i)
        TovixPalSet1DFloatToZero(ppfOut[i], N);

    // Outside control first, so that the whole frame sees one setting.
    for (int i = 0; i < n; ++i)
    {
        T_BOOL bDriven = 0;
        // The driven values go into the module's own settings, so they stay in force after the
        // flag is cleared.
        if (psControl != nullptr && psControl->pbActive[i] == 1)
        {
            if (TovixAlgCoreFieldLoad(&ps->pbFftBase[i]))
            {
                // The requested Hz become a bin, and adding 0.5 before the cast rounds positive
                // requests to the nearest one. At 48000 Hz and order 1024, 1000 Hz gives 21.33 +
                // 0.5, so bin 21, which sounds at 984.375 Hz. Positive requests below 23.4375 Hz
                // end in bin 0 and silence the channel.
                const float fBin = psControl->pfFrequency[i] / ps->fSampleRate *
                                   static_cast<float>(TovixAlgCoreFieldLoad(&ps->piFftOrder[i]));
                const double dBin = static_cast<double>(fBin) + 0.5;
                // Bins beyond the int range (a non-finite request) give bin 0.
                TovixAlgCoreFieldStore(&ps->piFreqBin[i],
                                       (dBin >= -2147483648.0 && dBin < 2147483648.0) ? static_cast<int>(dBin) : 0);
            }
            else
            {
                TovixAlgCoreFieldStore(&ps->pfFreq[i], psControl->pfFrequency[i]);
            }
            TovixAlgCoreFieldStore(&ps->pfPhase[i], psControl->pfPhase[i]);
            TovixAlgCoreFieldStore(&ps->pfAmplitude[i], psControl->pfAmplitude[i]);
            bDriven = 1;
        }
        else if (psControl != nullptr)
        {
            // A channel that is not driven reports its settings back, so an owner that later sets
            // the flag starts from the values in force.
            psControl->pfPhase[i] = TovixAlgCoreFieldLoad(&ps->pfPhase[i]);
            psControl->pfFrequency[i] = TovixAlgCoreFieldLoad(&ps->pfFreq[i]);
            psControl->pfAmplitude[i] = TovixAlgCoreFieldLoad(&ps->pfAmplitude[i]);
        }
        TovixAlgCoreFieldStore(&ps->pbExtConActive[i], bDriven);
    }

    // Both modes are read once per frame, so a switch made during the frame cannot split the
    // channels between two methods.
    const bool bRecursion = TovixAlgCoreFieldLoad(&ps->bRecursionEnabled) != 0;
    const bool bFrames = TovixAlgCoreFieldLoad(&ps->bFramebasedEnabled) != 0;
    // The search compares channels pairwise, so it runs once per update interval and not in each
    // frame. A new match may therefore wait until the interval ends; a lost match is caught
    // further down.
    if (!bRecursion && ps->iFrameCounter == 0)
        TovixAlgCoreCommonSiggenSingenFindSharedOscillators(ps);
    for (int i = 0; i < n; ++i)
    {
        float r = 0.0f;
        // A skipped channel does not advance its oscillator either, so without a restart it
        // resumes from the phase at which it stopped.
        if (!TovixAlgCoreCommonSiggenSingenCycles(ps, i, &r))
            continue;  // silent
        // An amplitude or phase without a number (infinite, from a file)
        // silences the channel too.
        if (!std::isfinite(TovixAlgCoreFieldLoad(&ps->pfAmplitude[i])) ||
            !std::isfinite(TovixAlgCoreFieldLoad(&ps->pfPhase[i])))
            continue;
        float* pfOut = ppfOut[i];
        if (bRecursion)
        {
            // A changed bin or order needs a new matrix. The update covers the whole module, so
            // the other channels restart from their phase settings too. It must come before c and
            // s are read below.
            if (TovixAlgCoreFieldLoad(&ps->piFreqBin[i]) != TovixAlgCoreFieldLoad(&ps->piFreqBinOld[i]) ||
                TovixAlgCoreFieldLoad(&ps->piFftOrder[i]) != TovixAlgCoreFieldLoad(&ps->piFftOrderOld[i]))
                TovixAlgCoreCommonSiggenSingenUpdateOscillators(ps);
            float** ppfT = ps->pppfTransformation[i];
            float** ppfS = ps->pppfState[i];
            if (!bFrames)
            {
                const float c = ppfT[0][0], s = ppfT[0][1];
                float x = ppfS[0][0], y = ppfS[1][0];
                for (int k = 0; k < N; ++k)
                {
                    // Both new values need the old pair, hence the temporaries. The turn comes
                    // before the output, so the first sample after a restart lies one step past
                    // the phase setting.
                    const float x1 = x * c + y * s;
                    const float y1 = y * c - x * s;
                    pfOut[k] = x1;
                    x = x1;
                    y = y1;
                }
                // Rounding slowly changes the length of the pair, so its squared length is checked
                // once per frame. Outside the limits the sine is kept, to avoid a jump in the
                // output, and the cosine is recomputed with its old sign: 0.6 and 0.81 give
                // 1.0161, and the cosine becomes 0.8.
                const float fPower = x * x + y * y;
                if (fPower > 1.0001f || fPower < 0.999f)
                {
                    // A sine beyond +-1 cannot be repaired through the
                    // cosine: it is put back on the unit circle itself.
                    const float fRest = 1.0f - x * x;
                    if (fRest < 0.0f)
                        x = x < 0.0f ? -1.0f : 1.0f;
                    y = fRest < 0.0f ? 0.0f : (y < 0.0f ? -std::sqrt(fRest) : std::sqrt(fRest));
                }
                ppfS[0][0] = x;
                ppfS[1][0] = y;
            }
            else
            {
                const float c = ppfT[0][0], s = ppfT[0][1];
                float** ppfNew = ps->pppfStateNew[i];
                for (int k = 0; k < N; ++k)
                {
                    // Each stored sample is turned by a whole frame. Both rows need the old
                    // values, so the results go to pppfStateNew first and are copied back after
                    // the loop.
                    ppfNew[0][k] = c * ppfS[0][k] + s * ppfS[1][k];
                    ppfNew[1][k] = c * ppfS[1][k] - s * ppfS[0][k];
                }
                TovixPalCopy1DFloat(ppfNew[0], ppfS[0], N);
                TovixPalCopy1DFloat(ppfNew[1], ppfS[1], N);
                // The output gets a copy, so the amplitude applied at the end does not reach the
                // state.
                TovixPalCopy1DFloat(ppfS[0], pfOut, N);
            }
        }
        else
        {
            const double dDelta = accumulatorIncrement(ps, i);
            float* pfCounter = ps->ppfCounter[i];
            double dPhase = ps->pdPhase[i];
            for (int k = 0; k < N; ++k)
            {
                // The sum is kept in double, as its rounding error adds up over the whole run; the
                // float counter is just a copy for this frame.
                dPhase += dDelta;
                if (dPhase > kTwoPi)
                    dPhase -= kTwoPi;
                else if (dPhase < -kTwoPi)
                    dPhase += kTwoPi;  // negative frequencies from outside stay bounded too
                // One subtraction is enough for steps of up to a full turn. A step of 15 from 0
                // leaves 15 - 6.283 = 8.717, still too large, and fmod brings it to 2.434.
                if (dPhase > kTwoPi || dPhase < -kTwoPi)
                    dPhase = std::fmod(dPhase, kTwoPi);  // steps beyond a turn (from outside)
                pfCounter[k] = static_cast<float>(dPhase);
            }
            // The channel's own phase advances even when it reads another channel's counter, so it
            // has a running one to fall back on.
            ps->pdPhase[i] = dPhase;
            // A shared counter that no longer has this channel's frequency
            // (changed since the last search) is not used.
            int j = TovixAlgCoreFieldLoad(&ps->piOscIdx[i]);
            // Counters above i have not been filled for this frame yet, so an index beyond the
            // channel itself is refused.
            if (j < 0 || j > i || !sameSetting(ps, i, j))
                j = i;
            const float* pfShared = ps->ppfCounter[j];
            // The phase setting is added here and not to the accumulator, so a change acts once
            // and does not build up. Two channels on one counter with 0 and 90 degrees give a sine
            // and a cosine.
            const double dPhi = TovixAlgCoreFieldLoad(&ps->pfPhase[i]) * kPi / 180.0;
            for (int k = 0; k < N; ++k)
                pfOut[k] = std::sin(static_cast<float>(static_cast<double>(pfShared[k]) + dPhi));
        }
        // One amplitude applies to the whole frame, so a change takes effect as a step at a frame
        // start.
        TovixPalMult1DFloatWithScalar(pfOut, TovixAlgCoreFieldLoad(&ps->pfAmplitude[i]), N);
    }

    // Going back to 0 also lets the next Process in accumulator mode repeat the search for shared
    // oscillators.
    if (++ps->iFrameCounter >= ps->iFramesPerGuiUpdate)
    {
        ps->iFrameCounter = 0;
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    }
}

tTovixAlgCoreCommonSiggenSingenExternalControl* TovixAlgCoreCommonSiggenSingenInitExternalControl(
    tTovixAlgCoreCommonSiggenSingen* ps)
{
    if (ps == nullptr)
        return nullptr;
    // The record takes its array sizes from its own count, which the callback copies from the
    // module.
    return TovixAlgCoreRecordCreate<tControl>(&kControlType, ps->psMemManagement,
                                              [&](tControl* p) { p->iNumChannels = ps->iNumChannels; });
}

int TovixAlgCoreCommonSiggenSingenFreeExternalControl(tTovixAlgCoreCommonSiggenSingen* ps, tControl* psControl)
{
    if (ps == nullptr || psControl == nullptr)
        return 0;
    // Just the local copy of the pointer is passed on, so the caller has to drop its own after
    // this call.
    TovixAlgCoreRecordFree(&kControlType, &psControl, ps->psMemManagement);
    return 0;
}

int TovixAlgCoreCommonSiggenSingenDeactivateExternalControl(tControl* psControl)
{
    // Ends the outside drive. Frequency, phase and amplitude stay as Process last stored them in
    // the module, so a driven channel keeps sounding with those values.
    if (psControl != nullptr)
        TovixPalSet1DBoolToValue(psControl->pbActive, psControl->iNumChannels, 0);
    return 0;
}
