/*
 * Produces the transmit signals of a ping, either from pulses computed in advance or from wav
 * files, and turns their spectra into projector spectra. The generation owns a prototype, a file
 * reader and, if enabled, a transmit beamformer. Its Process first runs the active source, which
 * fills the time frames and spectra, and then the beamformer, which reads those spectra. In both
 * sources the ping frame counter decides whether a frame belongs to the pulse or is silence. The
 * active flags may change between calls, so Process loads them each time. Free releases the
 * children before the module that holds them.
 */
#include "core/uwsigpro/sonar/signal_generation.h"

#include <cmath>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/module_type.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreSonarSignalGeneration tGen;
typedef tTovixAlgCoreSonarSignalPrototype tProt;
typedef tTovixAlgCoreSonarSignalFilereader tReader;

const double kTwoPi = 6.283185307179586476925;
const double kPi = 3.14159265358979323846;
// Peak of the generated sines before windowing, just under 1.
const double kAmplitude = 0.999;

// ------------------------------------------------------------ prototype

const tTovixAlgCoreParam kProtParams[] = {
    TOVIX_PARAM(tProt, bActive, "ActivateSignalPrototyping").byDefault(1),
};
const tTovixAlgCoreParamTable kProtTable = TOVIX_PARAM_TABLE("Sonar signal prototype", kProtParams);
const tTovixAlgCoreParamTable* const kProtTables[] = {&kProtTable};

// The sizes come from the instance, so iNumSignals and iPulseSamples must be stored before the
// allocation. The pulse buffers fit the pulse length of that init; generating again can change the
// types and frequencies but not the length.
const tTovixAlgCoreModuleArray kProtArrays[] = {
    TOVIX_MODULE_ARRAY(tProt, pfWindow, TovixAlgCoreAtLeastOne(ps->iPulseSamples)),
    TOVIX_MODULE_ARRAY(tProt, pfHannWindowCutFm, TovixAlgCoreAtLeastOne(ps->iPulseSamples)),
    TOVIX_MODULE_ARRAY(tProt, pfCutFmCutter, TovixAlgCoreAtLeastOne(ps->iPulseSamples)),
    TOVIX_MODULE_ARRAY(tProt, ppfPulseBuff, ps->iNumSignals, TovixAlgCoreAtLeastOne(ps->iPulseSamples)),
    TOVIX_MODULE_ARRAY(tProt, pfPulseEnergy, ps->iNumSignals),
    TOVIX_MODULE_ARRAY(tProt, piCutFmBurstLength, ps->iNumSignals),
};
const tTovixAlgCoreModuleType kProtType = TOVIX_MODULE_TYPE(tProt, "Sigprot", "Signal prototype",
                                                            TOVIX_MODULE_PROFILER_ALWAYS, kProtArrays,
                                                            TOVIX_MODULE_COUNT(kProtArrays), kProtTables, 1);

// ------------------------------------------------------------ file reader

const tTovixAlgCoreParam kReaderParams[] = {
    TOVIX_PARAM(tReader, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tReader, bWavreaderEnabled, "EnableWavreader").byDefault(1),
    TOVIX_PARAM(tReader, bSignalselEnabled, "EnableSignalselection").byDefault(1),
};
const tTovixAlgCoreParamTable kReaderTable = TOVIX_PARAM_TABLE("Sonar signal file reader", kReaderParams);
const tTovixAlgCoreParamTable* const kReaderTables[] = {&kReaderTable};

// Holds the frame as read from the files, before the signal selection.
const tTovixAlgCoreModuleArray kReaderArrays[] = {
    TOVIX_MODULE_ARRAY(tReader, ppfBufferTime, ps->iNumSignals, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kReaderType = TOVIX_MODULE_TYPE(tReader, "Sigfilereader", "Signal Filereader",
                                                              TOVIX_MODULE_PROFILER_ALWAYS, kReaderArrays,
                                                              TOVIX_MODULE_COUNT(kReaderArrays), kReaderTables, 1);

// ------------------------------------------------------------ generation

// Read by the sonar once the generation is built.
const tTovixAlgCoreParam kGenParams[] = {
    TOVIX_PARAM(tGen, bActive, "ActivateSignalGeneration").byDefault(1),
};
const tTovixAlgCoreParamTable kGenTable = TOVIX_PARAM_TABLE("Sonar signal generation activity", kGenParams);
const tTovixAlgCoreParamTable* const kGenTables[] = {&kGenTable};

const tTovixAlgCoreModuleType kGenType = TOVIX_MODULE_TYPE(tGen, "SigGen", "Signal generation",
                                                           TOVIX_MODULE_PROFILER_ALWAYS, nullptr, 0, kGenTables, 1);

// Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3. Large positive values end at
// 2000000000, because converting a double that does not fit into an int is undefined.
int nearestToInt(double d)
{
    // Positive infinity takes the upper limit; negative infinity and NaN give 0, which the burst
    // length clamp then raises to 1.
    if (!std::isfinite(d))
        return d > 0.0 ? 2000000000 : 0;
    if (d > 2e9)
        return 2000000000;
    return int(d < 0.0 ? std::ceil(d - 0.5) : std::floor(d + 0.5));
}

// Hann window over n samples that leaves out the zero end points:
// (cos(2 pi (m + 1) / (n + 1) - pi) + 1) / 2.
void hannWithoutZeros(T_FLOAT* pf, int n)
{
    // For n = 3 this gives 0.5, 1, 0.5, and for n = 1 a single 1, so even a burst of one sample is
    // not wiped out.
    for (int m = 0; m < n; ++m)
        pf[m] = T_FLOAT((std::cos(kTwoPi * (m + 1) / (n + 1) - kPi) + 1.0) / 2.0);
}

// The burst pattern of a CutFM pulse of N samples with bursts of L samples
// and gaps of 2L; returns L (1 .. N).
int makeCutFmPattern(tProt* ps, double dBandwidth)
{
    const int N = ps->iPulseSamples;
    const double fs = ps->fSampleRate;
    // A bandwidth of 0 (or a burst longer than the pulse) would make bursts
    // of infinite length or write past the pattern: one burst over the pulse.
    int L = dBandwidth > 0.0 ? nearestToInt(std::sqrt(N / dBandwidth * fs) / 3.0) : N;
    // L of at least 1 keeps the division below defined, and L of at most N keeps the burst window
    // inside its buffer.
    L = L < 1 ? 1 : (L > N ? N : L);
    hannWithoutZeros(ps->pfHannWindowCutFm, L);
    // Each CutFM pulse has its own pattern: bursts of another pulse's length
    // would fill its gaps.
    TovixPalSet1DFloatToZero(ps->pfCutFmCutter, N);
    // Counts only bursts that fit whole. With N = 9600 and L = 320 there are 30 slots and iLast is
    // 29 / 3 = 9: ten bursts, the last from sample 8640 to 8959. With N = 95 and L = 10, iLast is
    // 2, and the half burst that would start at 90 is left out.
    const int iLast = (N / L - 1) / 3;
    for (int n = 0; n <= iLast; ++n)
        for (int i = 0; i < L && 3 * L * n + i < N; ++i)
            ps->pfCutFmCutter[3 * L * n + i] = ps->pfHannWindowCutFm[i];
    return L;
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreSonarSignalGenerationParamTable()
{
    return &kGenTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSonarSignalPrototypeParamTable()
{
    return &kProtTable;
}

const tTovixAlgCoreParamTable* TovixAlgCoreSonarSignalFilereaderParamTable()
{
    return &kReaderTable;
}

// ------------------------------------------------------------ prototype

tTovixAlgCoreSonarSignalPrototype* TovixAlgCoreSonarSignalPrototypeInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iLowerBin, T_INT iUpperBin, T_INT iNumBins, T_INT iFftSize,
    T_INT iNumSignals, const T_INT* peSigType, const T_FLOAT* pfCenterFrequency, const T_FLOAT* pfBandwidth,
    T_INT iPulseSamples, T_INT iPulseSamplesMax, T_FLOAT* pfNormalizeValue)
{
    TovixAlgCoreMessage("Initialization of the signal gen. signal prototype generation...", 0);
    (void)iPulseSamplesMax;  // the buffers hold the pulse of this init
    // A pulse of at least one sample keeps the pulse duration above zero, by which the sweeps
    // divide.
    if (iNumSignals < 1 || iPulseSamples < 1 || iFrameshift < 1)
        return nullptr;
    tProt* ps = TovixAlgCoreModuleCreate<tProt>(&kProtType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Defaults go in first, so that a null configuration still leaves a defined active flag.
    TovixAlgCoreParamTableSetDefaults(&kProtTable, ps, iFrameshift, fSampleRate);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kProtTable, ps, "", psConfig, iFrameshift, fSampleRate);
    ps->iLowerBin = iLowerBin;
    ps->iUpperBin = iUpperBin;
    ps->iNumBins = iNumBins;
    ps->iNumBandBins = iUpperBin >= iLowerBin ? iUpperBin - iLowerBin + 1 : 0;
    ps->iFftSize = iFftSize;
    ps->iNumSignals = iNumSignals;
    ps->iPulseSamples = iPulseSamples;
    ps->bAnalysisEnabled = 1;
    ps->psAnalysis = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, nullptr, "", "",
                                                              "Prototype signal generation", 0, iFftSize, iFrameshift,
                                                              fSampleRate, iNumSignals, 0);
    if (ps->psAnalysis == nullptr)
    {
        TovixAlgCoreMessage("Initialization of the analysis filterbank not successful", 3);
        TovixAlgCoreSonarSignalPrototypeFree(ps);
        return nullptr;
    }
    TovixAlgCoreMessage("Initialization of the analysis filterbank was successful", 0);
    // Comes after the sizes are stored and before the pulses are generated, which write into these
    // arrays. On failure Free also releases the filterbank made above.
    if (TovixAlgCoreModuleAllocArrays(&kProtType, ps) != 0)
    {
        TovixAlgCoreSonarSignalPrototypeFree(ps);
        return nullptr;
    }
    TovixAlgCoreSonarSignalPrototypeGenerate(ps, peSigType, pfCenterFrequency, pfBandwidth, pfNormalizeValue);
    return ps;
}

// Fills one windowed pulse per signal, notes its energy and divides *pfNormalizeValue by the
// largest one. It can be called again after the types or frequencies change. The division works on
// whatever value it finds, so the caller has to restore the undivided value before another call.
// The three signal arrays need iNumSignals entries each.
int TovixAlgCoreSonarSignalPrototypeGenerate(tTovixAlgCoreSonarSignalPrototype* ps, const T_INT* peSigType,
                                             const T_FLOAT* pfCenterFrequency, const T_FLOAT* pfBandwidth,
                                             T_FLOAT* pfNormalizeValue)
{
    const int N = ps->iPulseSamples;
    const double fs = ps->fSampleRate;
    const double T = N / fs;
    hannWithoutZeros(ps->pfWindow, N);
    // Removes the pattern of an earlier call, which would otherwise stay when no signal is CutFM
    // this time.
    TovixPalSet1DFloatToZero(ps->pfCutFmCutter, N);
    double dMaxEnergy = 0.0;
    for (int i = 0; i < ps->iNumSignals; ++i)
    {
        T_FLOAT* s = ps->ppfPulseBuff[i];
        const double fc = pfCenterFrequency[i], B = pfBandwidth[i];
        const int iType = peSigType[i];
        // Stays 0 for the types without bursts.
        ps->piCutFmBurstLength[i] = 0;
        // Tells the signals with a fixed pulse from those made frame by frame, whose energy is
        // reported as 0.
        bool bWritten = true;
        switch (iType)
        {
        case TOVIX_SONAR_SIGNAL_CW:
            for (int m = 0; m < N; ++m)
                s[m] = T_FLOAT(kAmplitude * std::sin(kTwoPi * fc * (m / fs)));
            break;
        case TOVIX_SONAR_SIGNAL_FM:
            // Linear sweep: the derivative of the phase is fc - B / 2 + B * t / T. With fc = 30
            // kHz and B = 4 kHz it starts at 28 kHz, passes 30 kHz at half the pulse and reaches
            // 32 kHz at its end.
            for (int m = 0; m < N; ++m)
            {
                const double t = m / fs;
                s[m] = T_FLOAT(kAmplitude * std::sin(kTwoPi * ((fc - B / 2.0) * t + B / (2.0 * T) * t * t)));
            }
            break;
        case TOVIX_SONAR_SIGNAL_SFM:
            // The frequency swings around fc, and the swing is set by the constants in the phase
            // alone; the bandwidth has no influence on this type.
            for (int m = 0; m < N; ++m)
            {
                const double t = m / fs;
                s[m] = T_FLOAT(kAmplitude * std::sin(kTwoPi * fc * t + 9.0 * std::sin(2356.1946 * t)));
            }
            break;
        case TOVIX_SONAR_SIGNAL_CUTFM:
            // Must come before the loop that reads the pattern. All CutFM signals share
            // pfCutFmCutter, so it is rebuilt for each of them and afterwards belongs to the last
            // one.
            ps->piCutFmBurstLength[i] = makeCutFmPattern(ps, B);
            for (int m = 0; m < N; ++m)
            {
                // The time runs on through the gaps, so each burst takes up the linear sweep where
                // it would be by then instead of starting again at the lowest frequency.
                const double t = m / fs;
                s[m] = T_FLOAT(kAmplitude * std::sin(kTwoPi * ((fc - B / 2.0) * t + B * t * t / (2.0 * T))) *
                               ps->pfCutFmCutter[m]);
            }
            break;
        case TOVIX_SONAR_SIGNAL_HFM_DOWN:
        case TOVIX_SONAR_SIGNAL_HFM_UP:
        {
            // The sweep runs from f0 to f0 + delta around fc. With fc = 30 kHz and B = 4 kHz, up
            // goes from 28 to 32 kHz and down from 32 to 28 kHz.
            const double delta = iType == TOVIX_SONAR_SIGNAL_HFM_DOWN ? -B : B;
            const double f0 = fc - delta / 2.0;
            // Both ends must be positive for the logarithm below to have a positive argument over
            // the pulse. With fc = 1000 Hz and B = 3000 Hz the downward sweep would go from 2500
            // Hz to -500 Hz and is refused.
            if (!(f0 > 0.0) || !(f0 + delta > 0.0))
            {
                TovixAlgCoreMessagef(2,
                                     "Signal %d: a hyperbolic sweep from %.1f Hz to %.1f Hz cannot be made "
                                     "(frequencies must stay above 0 Hz); the signal stays silent.",
                                     i, f0, f0 + delta);
                // The buffer may hold a pulse of an earlier call, so it is cleared. The break
                // leaves the switch only; window and energy still run and give an energy of 0.
                TovixPalSet1DFloatToZero(s, N);
                break;
            }
            // Without bandwidth k below would be 0 and the phase would divide by it.
            if (delta == 0.0)
            {
                // The sweep's limit for no bandwidth: a CW at f0.
                for (int m = 0; m < N; ++m)
                    s[m] = T_FLOAT(kAmplitude * std::sin(kTwoPi * f0 * (m / fs)));
                break;
            }
            // This is -delta / (f0 * f1 * T) with f1 = f0 + delta. The frequency is f0 / (1 + k *
            // f0 * t), so from 28 to 32 kHz the denominator falls from 1 to 0.875 at the pulse's
            // end, and 28 / 0.875 = 32.
            const double k = -(delta / f0) / N * fs / (f0 + delta);
            for (int m = 0; m < N; ++m)
                s[m] = T_FLOAT(kAmplitude * std::sin((kTwoPi / k) * std::log(1.0 + k * f0 * (m / fs))));
            break;
        }
        default:
            // Noise is made per frame; its buffer stays as it is (zero).
            bWritten = false;
            break;
        }
        // The window covers the whole pulse, so CutFM bursts are shaped twice: by their own window
        // and by this one. The energy is that of the windowed pulse, summed in double to keep
        // small terms of long pulses.
        double E = 0.0;
        for (int m = 0; m < N; ++m)
        {
            s[m] *= ps->pfWindow[m];
            E += double(s[m]) * double(s[m]);
        }
        ps->pfPulseEnergy[i] = bWritten ? T_FLOAT(E) : 0.0f;
        // Keeps the largest energy so far, rounded up to a whole number: energies of 0.3 and 2.4
        // give 1 and then 3. A pulse with any energy therefore gives a divisor of at least 1.
        dMaxEnergy = std::ceil(E > dMaxEnergy ? E : dMaxEnergy);
    }
    ps->fMaxPulseEnergy = T_FLOAT(dMaxEnergy);
    if (pfNormalizeValue != nullptr)
    {
        // With a largest energy of 3 a value of 6 becomes 2. Without energy the value stays as it
        // came, since dividing by 0 would spoil it.
        if (dMaxEnergy > 0.0)
            *pfNormalizeValue = T_FLOAT(double(*pfNormalizeValue) / dMaxEnergy);
        else
            TovixAlgCoreMessage("Signal prototype: no signal with a fixed pulse (all noise); the correlation output "
                                "is not normalised by a pulse energy.",
                                2);
    }
    return 0;
}

// Cuts one frame per signal out of the prepared pulses and analyses all of them together. A type
// changed between noise and a fixed pulse takes effect here at once, but the pulse itself changes
// only through TovixAlgCoreSonarSignalPrototypeGenerate.
void TovixAlgCoreSonarSignalPrototypeProcess(tTovixAlgCoreSonarSignalPrototype* ps, T_FLOAT** ppfTime,
                                             tTovixAlgCoreComplex** ppcSpectra, const T_INT* peSigType,
                                             T_INT iPulseFrames, T_INT iPingFrame)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift, c = iPingFrame;
    for (int i = 0; i < ps->iNumSignals; ++i)
    {
        // The pulse covers frames 0 to iPulseFrames - 1; the rest of the ping is silence.
        if (c < 0 || c >= iPulseFrames)
            TovixPalSet1DFloatToZero(ppfTime[i], F);
        else if (peSigType[i] == TOVIX_SONAR_SIGNAL_NOISE)
            TovixPalSet1DFloatToRandomUniform(F, ppfTime[i], kTovixSonarNoisePulseAmplitude);
        else
        {
            // The pulse holds iPulseFrames frames; a pulse of another length
            // (changed types at run time do not resize it) ends in zeros.
            const int iStart = c * F;
            // Example: 1000 pulse samples in frames of 256. Frame 3 starts at 768 and gets 232
            // samples and 24 zeros; frame 4 would start at 1024, past the end, and gets zeros
            // only.
            const int n = iStart >= ps->iPulseSamples ? 0 : (ps->iPulseSamples - iStart < F ? ps->iPulseSamples - iStart : F);
            if (n > 0)
                TovixPalCopy1DFloat(ps->ppfPulseBuff[i] + iStart, ppfTime[i], n);
            if (n < F)
                TovixPalSet1DFloatToZero(ppfTime[i] + n, F - n);
        }
    }
    // Runs in silent frames too, so the spectra follow the time frames instead of keeping those of
    // the last pulse frame.
    if (ps->psAnalysis != nullptr && ps->bAnalysisEnabled)
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnalysis, ppfTime, ppcSpectra);
}

// Releases the filterbank first, then the module. If the filterbank cannot be freed, its error is
// returned and the instance stays.
int TovixAlgCoreSonarSignalPrototypeFree(tTovixAlgCoreSonarSignalPrototype* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnalysis);
    if (iResult != 0)
        return iResult;
    // Cleared so that a call repeated after a failing destroy does not pass on a freed filterbank.
    ps->psAnalysis = nullptr;
    return TovixAlgCoreModuleDestroy(&kProtType, ps);
}

// ------------------------------------------------------------ file reader

tTovixAlgCoreSonarSignalFilereader* TovixAlgCoreSonarSignalFilereaderInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    const char* pcPrefix, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumBins, T_INT iFftSize, T_INT iNumSignals,
    tTovixAlgCoreMemManagement* psSelectionContext)
{
    TovixAlgCoreMessage("Initialization of the signal gen. signal filereader generation...", 0);
    if (iNumSignals < 1 || iFrameshift < 1)
        return nullptr;
    tReader* ps = TovixAlgCoreModuleCreate<tReader>(&kReaderType, psMemParent, psProfilerParent, iFrameshift,
                                                    fSampleRate);
    if (ps == nullptr)
        return nullptr;
    const char* pcKeyPrefix = pcPrefix != nullptr ? pcPrefix : "";
    // Has to precede the steps below, since the flags read here decide whether the wav reader and
    // the signal selection are built at all.
    TovixAlgCoreParamTableSetDefaults(&kReaderTable, ps, iFrameshift, fSampleRate);
    if (psConfig != nullptr)
        TovixAlgCoreParamTableRead(&kReaderTable, ps, pcKeyPrefix, psConfig, iFrameshift, fSampleRate);
    ps->iNumSignals = iNumSignals;
    ps->iNumBins = iNumBins;
    ps->iFftSize = iFftSize;
    ps->bAnalysisEnabled = 1;
    // The loop warning comes from Process, where a flag set again and again could otherwise fill
    // the log.
    ps->sLoopLimiter.iIntervalMs = 1000;
    bool bFailed = false;
    if (ps->bWavreaderEnabled)
    {
        ps->psWavreader = TovixAlgCoreCommonWavreaderInit(ps->psMemManagement, ps->psProfiler, psConfig, "", "",
                                                          pcKeyPrefix, iFrameshift, fSampleRate, iNumSignals);
        bFailed = ps->psWavreader == nullptr;
        if (!bFailed)
        {
            // A pulse is played once per ping and rewound after it.
            ps->psWavreader->bSignalsLoop = 0;
            int iLoad = TovixAlgCoreCommonWavreaderLoadFiles(ps->psWavreader);
            for (int i = 0; i < iNumSignals && iLoad == 0; ++i)
            {
                // A channel without a file name is accepted; one bad file among the named ones
                // fails the whole init.
                const tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWavreader->psWaveAbstraction[i];
                // A file named but not loaded (missing, unreadable, another rate).
                if (psCh->pcFileName[0] != '\0' && !psCh->bLoaded)
                    iLoad = 1;
            }
            bFailed = iLoad != 0;
        }
        if (bFailed)
            TovixAlgCoreMessage("Wavereader for sonar signalgeneration filereader failed!", 3);
    }
    if (!bFailed)
    {
        ps->psAnalysis = TovixAlgCoreCommonFilterbankAnalysisInit(ps->psMemManagement, ps->psProfiler, psConfig, "",
                                                                  "", "Filereader", 0, iFftSize, iFrameshift,
                                                                  fSampleRate, iNumSignals, 0);
        bFailed = ps->psAnalysis == nullptr;
        if (bFailed)
            TovixAlgCoreMessage("AnalyseFB for sonar signalgeneration filereader failed!", 3);
    }
    if (!bFailed && ps->bSignalselEnabled)
    {
        // One block of iNumSignals channels goes in and one comes out, matching the single input
        // and output that Process passes.
        const T_INT aiChannels[1] = {iNumSignals};
        // The memory context may belong to the caller, but the selection is still this reader's to
        // free.
        ps->psSigsel = TovixAlgCoreCommonSigselInit(psSelectionContext != nullptr ? psSelectionContext
                                                                                  : ps->psMemManagement,
                                                    ps->psProfiler, psConfig, "SignalSel", "sonar signal generation",
                                                    iFrameshift, fSampleRate, iFrameshift, 1, aiChannels, 1,
                                                    aiChannels);
        bFailed = ps->psSigsel == nullptr;
        if (bFailed)
            TovixAlgCoreMessage("Signal selection for sonar signalgeneration filereader failed!", 3);
    }
    if (!bFailed)
        bFailed = TovixAlgCoreModuleAllocArrays(&kReaderType, ps) != 0;
    // The steps above stop at the first failure, so Free may meet a reader with only some of its
    // children.
    if (bFailed)
    {
        TovixAlgCoreSonarSignalFilereaderFree(ps);
        return nullptr;
    }
    return ps;
}

// Plays the files during the pulse and silence otherwise, then passes the frame through the
// selection into ppfTime. The spectra are taken from the frame as played, so the selection affects
// ppfTime only. iPingFrame selects pulse or silence but not a file position: the files advance by
// one frame per call within the pulse.
void TovixAlgCoreSonarSignalFilereaderProcess(tTovixAlgCoreSonarSignalFilereader* ps, T_FLOAT** ppfTime,
                                              tTovixAlgCoreComplex** ppcSpectra, T_INT iPingFrame,
                                              T_INT iPulseFrames)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    const int F = ps->iFrameshift;
    tTovixAlgCoreCommonWavreader* psWav = ps->psWavreader;
    if (psWav != nullptr && TovixAlgCoreFieldLoad(&psWav->bActive))
    {
        if (TovixAlgCoreFieldLoad(&psWav->bSignalsLoop))
        {
            TovixAlgCoreMessageLimited(&ps->sLoopLimiter,
                                       "Activation of wavreader loop is not allowed in signal generation of sonar "
                                       "signal processing",
                                       2);
            // Switched off in the same call, before the frame is read, so a loop set at run time
            // does not reach the pulse.
            TovixAlgCoreFieldStore(&psWav->bSignalsLoop, 0);
        }
        if (iPingFrame >= 0 && iPingFrame < iPulseFrames)
        {
            TovixAlgCoreCommonWavreaderProcess(psWav, ps->ppfBufferTime);
            // Remembers that the files have moved on. The first silent frame that finds no load
            // running rewinds them and clears the flag, so there is one rewind for the pulse and
            // not one per silent frame.
            ps->bRewindPending = 1;
        }
        else
        {
            TovixPalSet2DFloatToZero(ps->ppfBufferTime, ps->iNumSignals, F);
            // A load from the tab holds the reader: the rewind waits for a
            // later frame rather than touch the channels beside it.
            if (ps->bRewindPending && __atomic_load_n(&psWav->bLoading, __ATOMIC_SEQ_CST) == 0)
            {
                TovixAlgCoreCommonWavreaderReset(psWav);
                // Each channel is switched on again after the rewind, whatever its state was, so
                // that the next pulse plays all of them.
                for (int i = 0; i < psWav->iNumChannels; ++i)
                    TovixAlgCoreFieldStore(&psWav->psWaveAbstraction[i].bActive, 1);
                ps->bRewindPending = 0;
                ++ps->iRewinds;
            }
        }
    }
    else
        TovixPalSet2DFloatToZero(ps->ppfBufferTime, ps->iNumSignals, F);
    // The selection may be absent (not enabled at init) or switched off at run time; both cases
    // take the plain copy.
    if (ps->psSigsel != nullptr && TovixAlgCoreFieldLoad(&ps->psSigsel->bActive))
        TovixAlgCoreCommonSigselProcess(ps->psSigsel, &ps->ppfBufferTime, &ppfTime);
    else
        // Without the selection the played frames are the reference as they
        // are (else the correlation would look for a pulse never sent).
        TovixPalCopy2DFloat(ps->ppfBufferTime, ppfTime, ps->iNumSignals, F);
    if (ps->psAnalysis != nullptr && ps->bAnalysisEnabled)
        TovixAlgCoreCommonFilterbankAnalysisProcess(ps->psAnalysis, ps->ppfBufferTime, ppcSpectra);
}

// Rewinds the files and then clears the filterbank; an error of the first skips the second and is
// returned.
int TovixAlgCoreSonarSignalFilereaderReset(tTovixAlgCoreSonarSignalFilereader* ps)
{
    int iResult = 0;
    if (ps->psWavreader != nullptr)
        iResult = TovixAlgCoreCommonWavreaderReset(ps->psWavreader);
    if (iResult == 0 && ps->psAnalysis != nullptr)
        iResult = TovixAlgCoreCommonFilterbankAnalysisReset(ps->psAnalysis);
    // The files have just been rewound, so the next silent frame need not do it again.
    ps->bRewindPending = 0;
    return iResult;
}

// Frees wav reader, filterbank and selection in turn and the module last. Each pointer is cleared
// once its object is gone, so a call repeated after an error continues with what is left.
int TovixAlgCoreSonarSignalFilereaderFree(tTovixAlgCoreSonarSignalFilereader* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = TovixAlgCoreCommonWavreaderFree(ps->psWavreader);
    if (iResult != 0)
        return iResult;
    ps->psWavreader = nullptr;
    if ((iResult = TovixAlgCoreCommonFilterbankAnalysisFree(ps->psAnalysis)) != 0)
        return iResult;
    ps->psAnalysis = nullptr;
    if ((iResult = TovixAlgCoreCommonSigselFree(ps->psSigsel)) != 0)
        return iResult;
    ps->psSigsel = nullptr;
    return TovixAlgCoreModuleDestroy(&kReaderType, ps);
}

// ------------------------------------------------------------ generation

tTovixAlgCoreSonarSignalGeneration* TovixAlgCoreSonarSignalGenerationInit(
    tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, const tTovixAlgCoreConfig* psConfig,
    T_BOOL bTransmitBeamformerEnabled, tTovixAlgCoreUwsigproCommonArray* psTxArray, T_INT iBeamformerType,
    const T_INT* piOmniActiveStave, T_INT iFrameshift, T_FLOAT fSampleRate, T_INT iNumHydrophones,
    T_INT iNumProjectors, T_INT iLowerBin, T_INT iUpperBin, T_INT iNumBins, T_FLOAT fSoundVelocity,
    T_FLOAT fInterStaveDistance, T_INT iFftSize, T_INT iNumSignals, const T_INT* peSigType,
    const T_FLOAT* pfBandwidth, const T_FLOAT* pfCenterFrequency, T_INT iPulseSamples, T_INT iPulseSamplesMax,
    T_FLOAT fTxAngularResolution, T_FLOAT fTxFanWidth, T_FLOAT* pfNormalizeValue, T_INT iTxWindowType,
    T_INT iBeamAreaWidth)
{
    TovixAlgCoreMessage("Initialization of the signal generation module...", 0);
    tGen* ps = TovixAlgCoreModuleCreate<tGen>(&kGenType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    // Stores the array and band values in the instance before the children are built.
    TovixAlgCoreSonarTransmitKeepArrayAndBand(ps, iNumHydrophones, iNumProjectors, fInterStaveDistance, fSoundVelocity,
                                              iNumBins, iLowerBin, iUpperBin);
    ps->iFftSize = iFftSize;
    ps->bPrototypeEnabled = 1;
    ps->bFileReaderEnabled = 1;
    ps->bTransmitBeamformerEnabled = bTransmitBeamformerEnabled;
    bool bFailed = false;
    // When not enabled the pointer stays unset, and Process then leaves the projector spectra
    // alone.
    if (bTransmitBeamformerEnabled)
    {
        ps->psTransmitBeamformer = TovixAlgCoreSonarTransmitBeamformerInit(
            ps->psMemManagement, ps->psProfiler, psTxArray, iBeamformerType, piOmniActiveStave, iFrameshift,
            fSampleRate, iNumHydrophones, iNumProjectors, iLowerBin, iUpperBin, iNumBins, fSoundVelocity,
            fInterStaveDistance, fTxAngularResolution, fTxFanWidth, iNumSignals, iTxWindowType, iBeamAreaWidth);
        bFailed = ps->psTransmitBeamformer == nullptr;
    }
    if (!bFailed)
    {
        // Also divides *pfNormalizeValue by the pulse energy. The value is therefore already
        // changed if the file reader below fails and the init returns null.
        ps->psPrototype = TovixAlgCoreSonarSignalPrototypeInit(
            ps->psMemManagement, ps->psProfiler, psConfig, iFrameshift, fSampleRate, iLowerBin, iUpperBin, iNumBins,
            iFftSize, iNumSignals, peSigType, pfCenterFrequency, pfBandwidth, iPulseSamples, iPulseSamplesMax,
            pfNormalizeValue);
        bFailed = ps->psPrototype == nullptr;
    }
    if (!bFailed)
    {
        // Both sources are built even if only one is active, so that Process can change over when
        // the flags change.
        ps->psFilereader = TovixAlgCoreSonarSignalFilereaderInit(ps->psMemManagement, ps->psProfiler, psConfig, "",
                                                                 iFrameshift, fSampleRate, iNumBins, iFftSize,
                                                                 iNumSignals, ps->psMemManagement);
        bFailed = ps->psFilereader == nullptr;
    }
    if (bFailed)
    {
        TovixAlgCoreSonarSignalGenerationFree(ps);
        return nullptr;
    }
    // Both sources write the same time frames and spectra, and the reader runs second, so it would
    // overwrite the prototype's pulse. With both configured active, the prototype wins.
    if (ps->psPrototype->bActive && ps->psFilereader->bActive)
        ps->psFilereader->bActive = 0;
    return ps;
}

// The sources must run before the beamformer, which reads the spectra they write. If neither is
// active, ppfTime and ppcSpectra keep what the caller had in them, and an active beamformer works
// on that.
void TovixAlgCoreSonarSignalGenerationProcess(tTovixAlgCoreSonarSignalGeneration* ps, const void* pvCognitiveParams,
                                              T_FLOAT** ppfTime, tTovixAlgCoreComplex** ppcSpectra,
                                              tTovixAlgCoreComplex** ppcProjectors, const T_INT* peSigType,
                                              const T_INT* piSteerCount, const T_INT* piSteerDir, T_INT iPulseFrames,
                                              T_INT iPingFrame, T_INT iBeamformerType)
{
    (void)pvCognitiveParams;
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    if (ps->bPrototypeEnabled && ps->psPrototype != nullptr && TovixAlgCoreFieldLoad(&ps->psPrototype->bActive))
        TovixAlgCoreSonarSignalPrototypeProcess(ps->psPrototype, ppfTime, ppcSpectra, peSigType, iPulseFrames,
                                                iPingFrame);
    if (ps->bFileReaderEnabled && ps->psFilereader != nullptr && TovixAlgCoreFieldLoad(&ps->psFilereader->bActive))
        TovixAlgCoreSonarSignalFilereaderProcess(ps->psFilereader, ppfTime, ppcSpectra, iPingFrame, iPulseFrames);
    // The flag is loaded on each call; while it is off, ppcProjectors is not written here, so the
    // caller must not expect silence in it.
    if (ps->bTransmitBeamformerEnabled && ps->psTransmitBeamformer != nullptr &&
        TovixAlgCoreFieldLoad(&ps->psTransmitBeamformer->bActive))
        TovixAlgCoreSonarTransmitBeamformerProcess(ps->psTransmitBeamformer, ppcSpectra, ppcProjectors, piSteerCount,
                                                   piSteerDir, iBeamformerType);
}

// Resets the file reader first and the beamformer only if that went well; the first error is
// returned. Children that do not exist are passed over.
int TovixAlgCoreSonarSignalGenerationReset(tTovixAlgCoreSonarSignalGeneration* ps, T_INT iBeamformerType,
                                           T_INT iBeamAreaWidth)
{
    int iResult = 0;
    if (ps->psFilereader != nullptr)
        iResult = TovixAlgCoreSonarSignalFilereaderReset(ps->psFilereader);
    if (iResult == 0 && ps->psTransmitBeamformer != nullptr)
        iResult = TovixAlgCoreSonarTransmitBeamformerReset(ps->psTransmitBeamformer, iBeamformerType, iBeamAreaWidth);
    return iResult;
}

// Takes a partly built instance as well, since a failed init ends here. It stops at the first
// child that cannot be freed and returns its error; the module itself is destroyed only when all
// children are gone.
int TovixAlgCoreSonarSignalGenerationFree(tTovixAlgCoreSonarSignalGeneration* ps)
{
    if (ps == nullptr)
        return 0;
    int iResult = TovixAlgCoreSonarSignalPrototypeFree(ps->psPrototype);
    if (iResult != 0)
        return iResult;
    ps->psPrototype = nullptr;
    if ((iResult = TovixAlgCoreSonarSignalFilereaderFree(ps->psFilereader)) != 0)
        return iResult;
    ps->psFilereader = nullptr;
    if ((iResult = TovixAlgCoreSonarTransmitBeamformerFree(ps->psTransmitBeamformer)) != 0)
        return iResult;
    ps->psTransmitBeamformer = nullptr;
    return TovixAlgCoreModuleDestroy(&kGenType, ps);
}
