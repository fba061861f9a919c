// Impulse-response measurement (see measrec_impres.h).

#include "core/measrec/measrec_impres.h"

#include <cmath>
#include <cstring>

#include "core/pal/fft.h"
#include "core/pal/random.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/wavfile.h"

namespace
{

// Measures the response from loudspeaker to microphone, one selected pair after another, by
// adapting a partitioned frequency-domain filter while random noise plays. Start sizes the arrays
// and builds the pair table; Process then runs once per frame, updates the filter from the
// microphone block and ends a pair when its error is low enough or its frames run out. A
// background job turns the finished filter into a time response, a file and a log line. The
// threads share iSnapshotPair, iPairsDone, iPairsWritten and bWriteBusy, and pending writes must
// end before the arrays are released.
typedef tTovixAlgCoreMeasrecMeasImpres tImp;

// Key parts of pair (loudspeaker i, microphone j): whether each is a
// standard or an auxiliary channel, and its number among all of its kind.
int selectionKeyParts(const void* pvOwner, int i, int j, const char** ppcNames, int* piIndices)
{
    const tImp* ps = static_cast<const tImp*>(pvOwner);
    // Both indices run over the standard channels first and then the auxiliary ones. The number in
    // the key does not restart for auxiliary channels: with two standard loudspeakers, i = 2 gives
    // "Aux" with 2, whereas PairName calls the same channel auxlsp0.
    ppcNames[0] = i < ps->iNumStdLsp ? "Std" : "Aux";
    piIndices[0] = i;
    ppcNames[1] = j < ps->iNumStdMic ? "Std" : "Aux";
    piIndices[1] = j;
    return 0;
}

// Only the two durations carry a range here; error target, gain and step size are taken without
// limits. The matrix of pairs has to stay the last entry, because kSelection finds it by position.
const tTovixAlgCoreParam kMeasrecImpresSettings[] = {
    TOVIX_PARAM(tImp, bStartAutomatically, "ImpulseResponseMeasurementStartAutomatically")
        .byDefault(0)
        .written("ImpulseResponseMeasurement StartAutomatically"),
    TOVIX_PARAM(tImp, iImpulseResponseDuration, "ImpulseResponseDuration")
        .byDefault(50)
        .min(1)
        .max(10000)
        .unit("ms")
        .column(29),
    TOVIX_PARAM(tImp, fMeasurementError, "MeasurementError").byDefault(-30.0f).unit("dB").column(29),
    TOVIX_PARAM(tImp, fMaxMeasurementDuration, "MaxMeasurementDuration")
        .byDefault(800.0f)
        .min(1.0f)
        .max(3.6e6f)
        .unit("ms")
        .column(29),
    TOVIX_PARAM(tImp, fNoiseGeneratorGain, "NoiseGeneratorGain").byDefault(-30.0f).unit("dB").column(29),
    TOVIX_PARAM(tImp, fStepSize, "StepSize").byDefault(0.7f).column(29),
    TOVIX_PARAM(tImp, pcFoldername, "ImpulseResponseMeasurementFoldername")
        .written("ImpulseResponseMeasurement Foldername")
        .column(48),
    // The pairs to measure, read once the selection exists.
    TOVIX_PARAM_MATRIX(tImp, ppbMeasureActive, "MeasureImpulseResponse%sLsp%dTo%sMic%d", ps->iNumLsp, ps->iNumMic)
        .written("Measure ImpulseResponse %sLsp%d To %sMic%d")
        .keyParts(selectionKeyParts),
};
// Points at the last entry of the table, so that readSelection can read the matrix alone. A
// setting appended behind the matrix would be read in its place.
const tTovixAlgCoreParam* const kSelection =
    &kMeasrecImpresSettings[sizeof(kMeasrecImpresSettings) / sizeof(kMeasrecImpresSettings[0]) - 1];
const tTovixAlgCoreParamTable kMeasrecImpresSettingsTable =
    TOVIX_PARAM_TABLE("Impulse response measurement settings", kMeasrecImpresSettings);
const tTovixAlgCoreParamTable* const kMeasrecImpresTables[] = {&kMeasrecImpresSettingsTable};

// The sizes are expressions on the instance, so every length and count they name must be set
// before an allocation. The managed entries depend on iNumPairs, iIrLength, iMaxFrames and
// iNumPartitions, which Start may change between measurements.
const tTovixAlgCoreModuleArray kMeasrecImpresArrays[] = {
    TOVIX_MODULE_ARRAY(tImp, pfWindow, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tImp, pfInBufferTime, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tImp, pfBufferTimeWindowed, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tImp, pfRefBufferTime, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tImp, pfErrorTimeDomain, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tImp, pcInBufferSpec, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tImp, pcErrorSpec, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tImp, pfOutNorm, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tImp, piOLAAddresses, 3, ps->iNumBlocksPerFft),
    TOVIX_MODULE_ARRAY(tImp, pfRandNoise, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tImp, ppbMeasureActive, TovixAlgCoreAtLeastOne(ps->iNumLsp), TovixAlgCoreAtLeastOne(ps->iNumMic)),
    TOVIX_MODULE_ARRAY(tImp, piNumIrPerLsp, TovixAlgCoreAtLeastOne(ps->iNumLsp)),
    TOVIX_MODULE_ARRAY(tImp, ppfFinalError, TovixAlgCoreAtLeastOne(ps->iNumLsp), TovixAlgCoreAtLeastOne(ps->iNumMic)),
    TOVIX_MODULE_ARRAY(tImp, piFileResult, TovixAlgCoreAtLeastOne(ps->iNumLsp * ps->iNumMic)),
    TOVIX_MODULE_ARRAY(tImp, piRowFirstPair, TovixAlgCoreAtLeastOne(ps->iNumLsp)),
    TOVIX_MODULE_ARRAY(tImp, pfJobTime, ps->iFftLength),
    TOVIX_MODULE_ARRAY(tImp, pcJobSpec, ps->iNumBins),
    TOVIX_MODULE_ARRAY(tImp, pcJobScratch, ps->iNumBins),
    // Of the running measurement: released and allocated again by Start.
    TOVIX_MODULE_ARRAY_MANAGED(tImp, piPairLsp, TovixAlgCoreAtLeastOne(ps->iNumPairs)),
    TOVIX_MODULE_ARRAY_MANAGED(tImp, piPairMic, TovixAlgCoreAtLeastOne(ps->iNumPairs)),
    TOVIX_MODULE_ARRAY_MANAGED(tImp, ppfImpulseResponse, TovixAlgCoreAtLeastOne(ps->iNumPairs), ps->iIrLength),
    TOVIX_MODULE_ARRAY_MANAGED(tImp, ppfPowerError, TovixAlgCoreAtLeastOne(ps->iNumPairs), ps->iMaxFrames),
    TOVIX_MODULE_ARRAY_MANAGED(tImp, ppfPowerIn, TovixAlgCoreAtLeastOne(ps->iNumPairs), ps->iMaxFrames),
    TOVIX_MODULE_ARRAY_MANAGED(tImp, ppcOutBufferSpec, ps->iNumPartitions, ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tImp, ppcFilterCoeffs, ps->iNumPartitions, ps->iNumBins),
    TOVIX_MODULE_ARRAY_MANAGED(tImp, ppcFilterSnapshot, ps->iNumPartitions, ps->iNumBins),
};
const tTovixAlgCoreModuleType kMeasrecImpresType = TOVIX_MODULE_TYPE(
    tImp, "Impres", "Measurement of impulse responses", TOVIX_MODULE_PROFILER_ALWAYS, kMeasrecImpresArrays,
    TOVIX_MODULE_COUNT(kMeasrecImpresArrays), kMeasrecImpresTables, TOVIX_MODULE_COUNT(kMeasrecImpresTables));

// Start releases and allocates these by name, so each string must match the field of a managed
// entry in kMeasrecImpresArrays. A new managed array needs a line in both lists.
const char* const kStartArrays[] = {"piPairLsp",     "piPairMic",        "ppfImpulseResponse", "ppfPowerError",
                                    "ppfPowerIn",    "ppcOutBufferSpec", "ppcFilterCoeffs",
                                    "ppcFilterSnapshot"};


// Fewest frames a response is adapted for (400 ms), before the error may end it.
int minFrames(const tImp* ps)
{
    // The fraction is cut off: a shift of 256 at 48000 Hz gives 400 / 256 * 48 = 75 frames. The
    // result can exceed iMaxFrames, so both callers' paths limit it afterwards.
    return int(400.0 / ps->iFrameshift * ps->fSampleRate / 1000.0);
}

// Derived lengths of the parameters (init; Start takes the tab's "Next" values).
void deriveLengths(tImp* ps)
{
    const float fs = ps->fSampleRate;
    const int R = ps->iFrameshift;
    // Whole samples per millisecond are used, which Init keeps at 1 or more by refusing rates
    // below 1000 Hz. One FFT length is added as room for the overlapping blocks of synthesise: 50
    // ms at 16000 Hz with N = 256 gives 50 * 16 + 256 = 1056.
    ps->iIrLengthNext = ps->iImpulseResponseDuration * int(fs / 1000.0f) + ps->iFftLength;
    double dMax = double(ps->fMaxMeasurementDuration) / R * fs / 1000.0;
    // The bounds are applied while the value is still a double, since converting one too large for
    // an int is undefined. 800 ms at 16000 Hz with a shift of 64 gives 200 frames.
    ps->iMaxFramesNext = dMax < 1.0 ? 1 : (dMax > 1e8 ? 100000000 : int(dMax));
    ps->iMinFrames = minFrames(ps);
}

// Turns the dB settings into the linear values Process uses. A target of -30 dB becomes a
// threshold of 1000, the factor by which the input power must exceed the error power; a gain of
// -30 dB becomes 0.0316 / 0.5771, about 0.055. Process calls this for each measured frame, so a
// changed setting acts from the next one.
void deriveRates(tImp* ps)
{
    // The tab writes these too (relaxed, like the dB values they come from).
    TovixAlgCoreFieldStore(&ps->fErrorThreshold,
                           std::pow(10.0f, -TovixAlgCoreFieldLoad(&ps->fMeasurementError) / 10.0f));
    TovixAlgCoreFieldStore(&ps->fNoiseAmplitude,
                           std::pow(10.0f, TovixAlgCoreFieldLoad(&ps->fNoiseGeneratorGain) / 20.0f) / 0.5771f);
}

// Runs after the arrays are allocated, because the matrix is sized by the channel counts. Without
// a list the selection stays as it is.
void readSelection(tImp* ps, const tTovixAlgCoreConfig* psList)
{
    if (psList != nullptr)
        TovixAlgCoreParamRead(kSelection, ps, "", psList, ps->iFrameshift, ps->fSampleRate);
}

// Maps the combined index to its frame: with four standard microphones, m = 5 is the auxiliary
// frame 1. The index must be below iNumMic.
T_FLOAT* micFrame(tImp* ps, int m, T_FLOAT** ppfStdMicIn, T_FLOAT** ppfAuxMicIn)
{
    return m < ps->iNumStdMic ? ppfStdMicIn[m] : ppfAuxMicIn[m - ps->iNumStdMic];
}

// The same mapping for loudspeakers; the returned frame is written to by Process.
T_FLOAT* lspFrame(tImp* ps, int l, T_FLOAT** ppfStdLspOut, T_FLOAT** ppfAuxLspOut)
{
    return l < ps->iNumStdLsp ? ppfStdLspOut[l] : ppfAuxLspOut[l - ps->iNumStdLsp];
}

// Called with the first written pair and not by Start, so the settings logged are those in force
// when that pair is written.
void logParameters(tImp* ps)
{
    FILE* f = ps->pLogFile;
    const int N = ps->iFftLength;
    std::fprintf(f, "Measurement parameters\r\n-----------------------\r\n\r\n");
    std::fprintf(f, "Sample rate ................................. %.1f Hz\r\n", double(ps->fSampleRate));
    // The extra FFT length is taken off again, so 1056 samples with N = 256 at 16000 Hz are logged
    // as 50.0 ms.
    std::fprintf(f, "Impulse response length ..................... %.1f ms\r\n",
                 double(ps->iIrLength - N) * 1000.0 / ps->fSampleRate);
    std::fprintf(f, "Measurement duration per impulse response ... %.1f ms\r\n", double(TovixAlgCoreFieldLoad(&ps->fMaxMeasurementDuration)));
    std::fprintf(f, "Target measurement error .................... %.1f dB\r\n", double(TovixAlgCoreFieldLoad(&ps->fMeasurementError)));
    std::fprintf(f, "Internal noise generator gain ............... %.1f dB\r\n", double(TovixAlgCoreFieldLoad(&ps->fNoiseGeneratorGain)));
    std::fprintf(f, "NLMS step size .............................. %.3f\r\n", double(TovixAlgCoreFieldLoad(&ps->fStepSize)));
    // A negative latency stands for an unknown one and is logged as n/a, as is an absent pointer.
    const float fLatency = ps->pfIoLatency != nullptr ? TovixAlgCoreFieldLoad(ps->pfIoLatency) : -1.0f;
    if (fLatency >= 0.0f)
        std::fprintf(f, "Overall input output delay .................. %.2f ms\r\n", double(fLatency));
    else
        std::fprintf(f, "Overall input output delay .................. n/a\r\n");
    std::fprintf(f, "\r\n\r\nMeasurement error\r\n------------------\r\n\r\n");
}

// Turns a partitioned filter W into the time-domain response of a pair:
// for every block offset j the spectrum of the windowed unit impulse at
// N-1-jR, times conj(W_q), back to time, windowed, added at (j+q)R.
// pcScratch, pcProduct and pfTime are the caller's scratch, psFft its own
// set-up (the processing thread and the write job each have theirs).
void synthesise(const tImp* ps, tTovixAlgCoreComplex* const* ppcW, T_FLOAT* pfIr, tTovixAlgCorePalFft* psFft,
                tTovixAlgCoreComplex* pcScratch, tTovixAlgCoreComplex* pcProduct, T_FLOAT* pfTime)
{
    const int N = ps->iFftLength;
    const int R = ps->iFrameshift;
    const int K = ps->iNumBlocksPerFft;
    const int P = ps->iNumPartitions;
    const int B = ps->iNumBins;
    for (int j = 0; j < K; ++j)
    {
        std::memset(pfTime, 0, sizeof(T_FLOAT) * N);
        // The impulse moves back by R as the block moves forward by R, so zero delay of partition
        // 0 lands at index N - 1 for every j. writePair therefore starts reading there. The K
        // weighted copies together rebuild the filter's overlap-add behaviour.
        pfTime[N - 1 - j * R] = ps->pfWindow[N - 1 - j * R];
        TovixAlgCorePalFftForwardReal(psFft, pfTime, pcScratch);
        for (int q = 0; q < P; ++q)
        {
            // Keeps the N samples added below inside pfIr. With N = 256, R = 64 and a length of
            // 1056, blocks up to j + q = 12 are used, ending at 1024; block 13 would end at 1088.
            if ((j + q) * R + N >= ps->iIrLength)
                continue;
            const tTovixAlgCoreComplex* W = ppcW[q];
            for (int k = 0; k < B; ++k)
            {
                // x * conj(w)
                pcProduct[k].re = pcScratch[k].re * W[k].re + pcScratch[k].im * W[k].im;
                // The conjugate must match the error computation in Process, where the filter is
                // also applied as X * conj(W). Dropping it on one side only would yield a wrong
                // response.
                pcProduct[k].im = pcScratch[k].im * W[k].re - pcScratch[k].re * W[k].im;
            }
            TovixAlgCorePalFftInverseReal(psFft, pcProduct, pfTime);
            // Blocks are added to what is there, so pfIr must hold zeros on entry and a pair may
            // be synthesised only once.
            T_FLOAT* pfDst = pfIr + (j + q) * R;
            for (int n = 0; n < N; ++n)
                pfDst[n] += pfTime[n] * ps->pfWindow[n];
        }
    }
}

// Ends the current pair on the processing thread: its reached error, its
// filter handed to the write job (or, when the job still holds an earlier
// one, its response made here), the write job asked for, and the move to
// the next response of the row.
void finishPair(tImp* ps)
{
    const int l = ps->iLsp;
    const int m = ps->iMic;
    // Index into the arrays of the pair table: the first pair of this loudspeaker plus the pairs
    // already finished in its row.
    const int iPair = ps->piRowFirstPair[l] + ps->iIrIdx;
    // Process has already counted the current frame, so the last stored powers are one below
    // iFrameCount.
    const int iLast = ps->iFrameCount - 1;
    const float fErr = ps->ppfPowerError[iPair][iLast];
    const float fIn = ps->ppfPowerIn[iPair][iLast];
    // A ratio of powers; the small constant avoids a division by zero when the microphone was
    // silent.
    ps->ppfFinalError[l][m] = fErr / (fIn + 1e-15f);

    // A negative value means the single snapshot slot is free. The processing thread alone fills
    // it and the write job alone empties it during a measurement, so a free slot cannot be taken
    // in between.
    if (TovixAlgCoreFlagLoad(&ps->iSnapshotPair) < 0)
    {
        for (int q = 0; q < ps->iNumPartitions; ++q)
            std::memcpy(ps->ppcFilterSnapshot[q], ps->ppcFilterCoeffs[q], sizeof(tTovixAlgCoreComplex) * ps->iNumBins);
        // Published after the copy, so that a job which sees this pair number finds the complete
        // filter.
        TovixAlgCoreFlagStore(&ps->iSnapshotPair, iPair);
    }
    else
        synthesise(ps, ps->ppcFilterCoeffs, ps->ppfImpulseResponse[iPair], ps->psFft, ps->pcErrorSpec,
                   ps->pcInBufferSpec, ps->pfBufferTimeWindowed);
    // Comes after the final error and either the snapshot or the response are in place, since the
    // job may take the pair as soon as the count rises.
    TovixAlgCoreFlagStore(&ps->iPairsDone, iPair + 1);
    // At most one write job is queued or running. If the claim fails, the job still at work finds
    // the pair in its last look before it returns.
    if (TovixAlgCoreFlagClaim(&ps->bWriteBusy, 0, 1))
        ps->sWriteJob = TovixAlgCoreJobmanAddJob(TovixAlgCoreMeasrecMeasImpresWriteJob, ps, 0, false);

    ps->iIrIdx += 1;
    ps->iFrameCount = 0;
    ps->iPartition = 0;
    ps->fPowerError = 0.0f;
    ps->fPowerIn = 0.0f;
    // The row's selected pairs are all done, so the count moves on to the next loudspeaker that
    // has any. iLspRow counts such loudspeakers, while iLsp is advanced through all of them by
    // nextPair.
    if (ps->iIrIdx > ps->piNumIrPerLsp[l] - 1)
    {
        ps->iLspRow += 1;
        ps->iIrIdx = 0;
    }
}

// Write-job side of one finished pair: its response (from the filter copy
// when it waits there), its ".fir" file and its log line.
void writePair(tImp* ps, int iPair)
{
    const int N = ps->iFftLength;
    T_FLOAT* pfIr = ps->ppfImpulseResponse[iPair];
    // If the slot holds another pair or none, finishPair has already made this response on the
    // processing thread.
    if (TovixAlgCoreFlagLoad(&ps->iSnapshotPair) == iPair)
    {
        synthesise(ps, ps->ppcFilterSnapshot, pfIr, ps->psFftJob, ps->pcJobScratch, ps->pcJobSpec, ps->pfJobTime);
        // The slot is released only once synthesise has read it, because the processing thread may
        // overwrite it at once.
        TovixAlgCoreFlagStore(&ps->iSnapshotPair, -1);
    }
    const int l = ps->piPairLsp[iPair];
    const int m = ps->piPairMic[iPair];
    char pcName[64];
    TovixAlgCoreMeasrecMeasImpresPairName(ps, l, m, pcName, sizeof pcName);
    char pcFile[TOVIX_TEXT_SIZE + 96];
    std::snprintf(pcFile, sizeof pcFile, "%simpulse_response_%s.fir", ps->pcMeasurementPath, pcName);
    const bool bFolder = ps->pcMeasurementPath[0] != '\0';
    // Skips the N - 1 samples before zero delay and writes the wanted length: 1056 - 256 = 800
    // samples, or 50 ms at 16000 Hz. Without a folder the result is -1 and no warning is given.
    const int iWrite = bFolder ? TovixAlgCoreFloatFileWrite(pcFile, pfIr + N - 1, ps->iIrLength - N) : -1;
    // Indexed by loudspeaker and microphone, not by pair number, so unselected pairs have a place
    // too and keep the 0 set by Start.
    ps->piFileResult[l * ps->iNumMic + m] = iWrite;
    if (iWrite != 0 && bFolder)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Impulse response %s could not be written to %s.", pcName, pcFile);
    if (ps->pLogFile != nullptr)
    {
        if (iPair == 0)
            logParameters(ps);
        // The final error is a power ratio, hence the factor 10: 0.001 is logged as -30.00 dB.
        std::fprintf(ps->pLogFile, "%s ... %.2f dB%s\r\n", pcName, 10.0 * std::log10(double(ps->ppfFinalError[l][m])),
                     iWrite != 0 ? " (file not written)" : "");
        std::fflush(ps->pLogFile);
    }
}

void writePending(tImp* ps)
{
    // iPairsDone is loaded anew for each pass, so pairs finished during a write are included. Only
    // the holder of bWriteBusy, or FinishWrites after its wait, may run this; two callers at once
    // would write the same pair twice.
    for (int k = ps->iPairsWritten; k < TovixAlgCoreFlagLoad(&ps->iPairsDone); k = ps->iPairsWritten)
    {
        writePair(ps, k);
        // Raised only after the pair is completely written, which keeps iPairsWritten from passing
        // unfinished work.
        TovixAlgCoreFlagStore(&ps->iPairsWritten, k + 1);
    }
}

// Steps through all pairs, selected or not, with the microphone running fastest.
void nextPair(tImp* ps)
{
    if (ps->iMic < ps->iNumMic - 1)
        ps->iMic += 1;
    else if (ps->iLsp < ps->iNumLsp - 1)
    {
        ps->iMic = 0;
        ps->iLsp += 1;
    }
    else
    {
        // After the last pair the indices stay where they are and a stop is requested. Further
        // frames before the stop is served find no selected pair and only repeat the request.
        TovixAlgCoreFlagStore(&ps->bStopRequest, T_BOOL(1));
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    }
    // The next pair adapts from a zero filter. This must follow finishPair, which still reads the
    // coefficients.
    for (int q = 0; q < ps->iNumPartitions; ++q)
        std::memset(ps->ppcFilterCoeffs[q], 0, sizeof(tTovixAlgCoreComplex) * ps->iNumBins);
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreMeasrecMeasImpresGetType()
{
    return &kMeasrecImpresType;
}

void TovixAlgCoreMeasrecMeasImpresPairName(const tTovixAlgCoreMeasrecMeasImpres* ps, int iLsp, int iMic, char* pcOut,
                                           int iSize)
{
    const bool bStdLsp = iLsp < ps->iNumStdLsp;
    const bool bStdMic = iMic < ps->iNumStdMic;
    // Auxiliary channels are numbered from 0 again: with two standard loudspeakers, loudspeaker 3
    // and microphone 0 give auxlsp1_to_mic0, or auxmic0 if there are no standard microphones. Too
    // long a name is cut to iSize.
    std::snprintf(pcOut, size_t(iSize), "%slsp%d_to_%smic%d", bStdLsp ? "" : "aux", bStdLsp ? iLsp : iLsp - ps->iNumStdLsp,
                  bStdMic ? "" : "aux", bStdMic ? iMic : iMic - ps->iNumStdMic);
}

tTovixAlgCoreMeasrecMeasImpres* TovixAlgCoreMeasrecMeasImpresInit(
    tTovixAlgCoreMemManagement* psParentMem, tTovixAlgCoreProfiler* psParentProfiler, T_FLOAT fSampleRate,
    T_INT iFrameshift, T_INT iNumStdMic, T_INT iNumStdLsp, T_INT iNumAuxMic, T_INT iNumAuxLsp,
    const T_FLOAT* pfIoLatency, const tTovixAlgCoreConfig* psList)
{
    // The negated comparison also refuses a rate that is not a number.
    if (iFrameshift < 1 || !(fSampleRate >= 1000.0f))
        return nullptr;
    tImp* ps =
        TovixAlgCoreModuleCreate<tImp>(&kMeasrecImpresType, psParentMem, psParentProfiler, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    const int R = iFrameshift;
    int N = 1;
    // N becomes the smallest power of two above twice the shift. For R = 64, 128 is not enough, so
    // N = 256 with 4 blocks and 129 bins.
    while (N <= 2 * R)
        N *= 2;
    ps->iFftLength = N;
    ps->iNumBins = N / 2 + 1;
    ps->iNumBlocksPerFft = N / R;
    ps->iNumStdMic = iNumStdMic > 0 ? iNumStdMic : 0;
    ps->iNumStdLsp = iNumStdLsp > 0 ? iNumStdLsp : 0;
    ps->iNumMic = ps->iNumStdMic + (iNumAuxMic > 0 ? iNumAuxMic : 0);
    ps->iNumLsp = ps->iNumStdLsp + (iNumAuxLsp > 0 ? iNumAuxLsp : 0);
    // Only the pointer is kept, so the latency value must outlive the module.
    ps->pfIoLatency = pfIoLatency;
    TovixAlgCoreParamTableSetDefaults(&kMeasrecImpresSettingsTable, ps, iFrameshift, fSampleRate);
    ps->pcFoldername[0] = '\0';
    TovixAlgCoreParamTableRead(&kMeasrecImpresSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    // Lengths follow from the settings just read and must be known before the arrays are allocated
    // below.
    deriveLengths(ps);
    ps->iIrLength = ps->iIrLengthNext;
    ps->iMaxFrames = ps->iMaxFramesNext;
    if (ps->iMinFrames > ps->iMaxFrames)
        ps->iMinFrames = ps->iMaxFrames;
    // Rounded up: 1056 samples in steps of 64 give 17 partitions.
    ps->iNumPartitions = (ps->iIrLength + R - 1) / R;
    ps->fSmoothingDecay = 600.0f;
    // Share of the new frame in the smoothed powers, made independent of the frame length. R = 64
    // at 16000 Hz gives 1 - 10^-0.12, about 0.24.
    ps->fSmoothingFactor = 1.0f - std::pow(10.0f, -ps->fSmoothingDecay / 20.0f * float(R) / fSampleRate);
    deriveRates(ps);
    // Free copes with a half-built module, since it checks the FFT set-ups and the response array
    // for null.
    if (TovixAlgCoreModuleAllocArrays(&kMeasrecImpresType, ps) != 0)
    {
        TovixAlgCoreMeasrecMeasImpresFree(ps);
        return nullptr;
    }
    double dSum = 0.0;
    for (int i = 0; i < N; ++i)
        ps->pfWindow[i] = float(0.5 * (1.0 + std::cos(2.0 * M_PI * double(i + 1) / double(N + 1) - M_PI)));
    // The window is applied before the forward and again after the inverse transform. Scaling its
    // squares at steps of R to a sum of 1 keeps the overlap-add at unit gain.
    for (int k = 0; k < ps->iNumBlocksPerFft; ++k)
        dSum += double(ps->pfWindow[k * R]) * ps->pfWindow[k * R];
    const float fNorm = float(1.0 / std::sqrt(dSum));
    for (int i = 0; i < N; ++i)
        ps->pfWindow[i] *= fNorm;
    const int K = ps->iNumBlocksPerFft;
    for (int i = 0; i < K; ++i)
    {
        // Positions in the circular error buffer for block i: where the block starts, where the
        // previous one started, and how many samples fit before the end. For i = 1 with N = 256
        // and R = 64 these are 64, 0 and 192.
        ps->piOLAAddresses[0][i] = i * R;
        ps->piOLAAddresses[1][i] = i == 0 ? (K - 1) * R : (i - 1) * R;
        ps->piOLAAddresses[2][i] = N - i * R;
    }
    readSelection(ps, psList);
    ps->iSnapshotPair = -1;
    ps->psFft = TovixAlgCorePalFftInit(ps->psMemManagement, N, TOVIX_PAL_FFT_REAL);
    // The write job has a set-up of its own, as it can transform while Process does.
    ps->psFftJob = TovixAlgCorePalFftInit(ps->psMemManagement, N, TOVIX_PAL_FFT_REAL);
    if (ps->psFft == nullptr || ps->psFftJob == nullptr)
    {
        TovixAlgCoreMeasrecMeasImpresFree(ps);
        return nullptr;
    }
    return ps;
}

// Prepares a new measurement from the current selection and lengths; returns 1 if memory runs out,
// otherwise 0. No write job may be active, since its arrays and counters are replaced. bRunning is
// left at 0.
int TovixAlgCoreMeasrecMeasImpresStart(tTovixAlgCoreMeasrecMeasImpres* ps)
{
    ps->iFrameCount = ps->iPartition = ps->iMic = ps->iLsp = ps->iIrIdx = ps->iLspRow = 0;
    ps->fPowerError = ps->fPowerIn = 0.0f;
    TovixAlgCoreFlagStore(&ps->iPairsDone, 0);
    TovixAlgCoreFlagStore(&ps->iPairsWritten, 0);
    TovixAlgCoreFlagStore(&ps->iSnapshotPair, -1);
    TovixAlgCoreFlagStore(&ps->bWriteBusy, T_BOOL(0));
    ps->sWriteJob = tTovixAlgCoreJob{nullptr, 0};
    TovixAlgCoreFlagStore(&ps->bStartRequest, T_BOOL(0));
    TovixAlgCoreFlagStore(&ps->bStopRequest, T_BOOL(0));
    TovixAlgCoreFlagStore(&ps->bRunning, T_BOOL(0));
    std::memset(ps->pfInBufferTime, 0, sizeof(T_FLOAT) * ps->iFftLength);
    for (int i = 0; i < ps->iNumLsp; ++i)
        for (int j = 0; j < ps->iNumMic; ++j)
        {
            // A ratio of 1 is 0 dB, the value of a pair without a result.
            ps->ppfFinalError[i][j] = 1.0f;
            ps->piFileResult[i * ps->iNumMic + j] = 0;
        }
    // The old arrays go before the lengths and the pair count that describe them are changed.
    for (const char* pcArray : kStartArrays)
        TovixAlgCoreModuleFreeArray(&kMeasrecImpresType, ps, pcArray);

    // The lengths the tab (or init) left for the next measurement; the tab
    // keeps them within its ranges, a test may set anything positive.
    const int N = ps->iFftLength;
    const int iIrNext = TovixAlgCoreFieldLoad(&ps->iIrLengthNext);
    const int iMaxNext = TovixAlgCoreFieldLoad(&ps->iMaxFramesNext);
    // At least one sample beyond N, so that the file length iIrLength - N stays positive.
    ps->iIrLength = iIrNext > N ? iIrNext : N + 1;
    ps->iMaxFrames = iMaxNext > 0 ? iMaxNext : 1;
    ps->iMinFrames = minFrames(ps);
    if (ps->iMinFrames > ps->iMaxFrames)
        ps->iMinFrames = ps->iMaxFrames;
    ps->iNumPartitions = (ps->iIrLength + ps->iFrameshift - 1) / ps->iFrameshift;
    ps->iNumLspMeasured = 0;
    ps->iNumPairs = 0;
    // A first count, needed to size the arrays that hold one row per pair.
    for (int i = 0; i < ps->iNumLsp; ++i)
    {
        int n = 0;
        for (int j = 0; j < ps->iNumMic; ++j)
            n += TovixAlgCoreFieldLoad(&ps->ppbMeasureActive[i][j]) ? 1 : 0;
        ps->piNumIrPerLsp[i] = n;
        ps->piRowFirstPair[i] = ps->iNumPairs;
        ps->iNumPairs += n;
        ps->iNumLspMeasured += n > 0 ? 1 : 0;
    }
    for (const char* pcArray : kStartArrays)
        if (TovixAlgCoreModuleAllocArray(&kMeasrecImpresType, ps, pcArray) != 0)
        {
            // A partial set is released completely, so that a later call does not find some arrays
            // present and others null.
            for (const char* pc : kStartArrays)
                TovixAlgCoreModuleFreeArray(&kMeasrecImpresType, ps, pc);
            ps->pLogFile = nullptr;
            return 1;
        }
    // The selection read once more, now into the pair table, and the counts
    // taken from that reading (the tab may have changed it meanwhile).
    int p = 0;
    ps->iNumLspMeasured = 0;
    for (int i = 0; i < ps->iNumLsp; ++i)
    {
        ps->piRowFirstPair[i] = p;
        int n = 0;
        // The limit on p protects the tables if pairs were added since the first count: with 3
        // counted and 4 now selected, the fourth is left out. With fewer selected, iNumPairs
        // shrinks below.
        for (int j = 0; j < ps->iNumMic; ++j)
            if (TovixAlgCoreFieldLoad(&ps->ppbMeasureActive[i][j]) && p < ps->iNumPairs)
            {
                ps->piPairLsp[p] = i;
                ps->piPairMic[p] = j;
                ++p;
                ++n;
            }
        ps->piNumIrPerLsp[i] = n;
        ps->iNumLspMeasured += n > 0 ? 1 : 0;
    }
    ps->iNumPairs = p;
    // No folder (a start outside the start job): results stay in memory, no
    // log and no files land in the working directory.
    if (ps->pcMeasurementPath[0] == '\0')
    {
        ps->pLogFile = nullptr;
        return 0;
    }
    char pcLog[TOVIX_TEXT_SIZE + 16];
    std::snprintf(pcLog, sizeof pcLog, "%slog.txt", ps->pcMeasurementPath);
    // Binary mode keeps the explicit line ends as written on every platform. If the file cannot be
    // opened, the measurement still runs and only the log is missing.
    ps->pLogFile = std::fopen(pcLog, "wb");
    if (ps->pLogFile != nullptr)
        std::fprintf(ps->pLogFile, "Logfile of ToVIX impulse response measurement\r\n%s\r\n\r\n\r\n",
                     "==============================================");
    else
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Could not open the measurement log %s.", pcLog);
    return 0;
}

bool TovixAlgCoreMeasrecMeasImpresBusy(const tTovixAlgCoreMeasrecMeasImpres* ps)
{
    return ps != nullptr && (TovixAlgCoreFlagLoad(&ps->bRunning) != 0 ||
                             TovixAlgCoreFlagLoad(&ps->bJobPending) != 0);
}

void TovixAlgCoreMeasrecMeasImpresWriteJob(void* pvModule, int)
{
    tImp* ps = static_cast<tImp*>(pvModule);
    for (;;)
    {
        writePending(ps);
        // The flag is given up before the counters are compared. In the other order a pair
        // finished between the two steps could find the job busy and be left unwritten.
        TovixAlgCoreFlagStore(&ps->bWriteBusy, T_BOOL(0));
        // A pair published after the last look, whose finisher still saw
        // this job busy, is taken here.
        if (TovixAlgCoreFlagLoad(&ps->iPairsWritten) == TovixAlgCoreFlagLoad(&ps->iPairsDone))
            return;
        // If the claim fails, finishPair has taken the flag and queued another job, which will
        // write the pair.
        if (!TovixAlgCoreFlagClaim(&ps->bWriteBusy, 0, 1))
            return;
    }
}

// Waits for the queued job, then writes what is left on the calling thread. Process must no longer
// finish pairs by then. The log is closed last because each written pair adds a line to it.
void TovixAlgCoreMeasrecMeasImpresFinishWrites(tTovixAlgCoreMeasrecMeasImpres* ps)
{
    TovixAlgCoreJobmanWait(ps->sWriteJob);
    // The arrays are missing after a failed Start, and then there is nothing to write.
    if (ps->ppfImpulseResponse != nullptr)
        writePending(ps);
    TovixAlgCoreMeasrecMeasImpresCloseLog(ps);
}

void TovixAlgCoreMeasrecMeasImpresCloseLog(tTovixAlgCoreMeasrecMeasImpres* ps)
{
    if (ps->pLogFile != nullptr)
        std::fclose(ps->pLogFile);
    ps->pLogFile = nullptr;
}

void TovixAlgCoreMeasrecMeasImpresProcess(tTovixAlgCoreMeasrecMeasImpres* ps, T_FLOAT** ppfStdMicIn,
                                          T_FLOAT** ppfAuxMicIn, T_FLOAT** ppfStdLspOut, T_FLOAT** ppfAuxLspOut)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    // Without a microphone or loudspeaker there is no pair to look up, so the measurement asks to
    // be stopped.
    if (ps->iNumMic <= 0 || ps->iNumLsp <= 0)
    {
        TovixAlgCoreFlagStore(&ps->bStopRequest, T_BOOL(1));
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
        return;
    }
    const int N = ps->iFftLength;
    const int R = ps->iFrameshift;
    const int K = ps->iNumBlocksPerFft;
    const int P = ps->iNumPartitions;
    const int B = ps->iNumBins;
    const int l = ps->iLsp;
    const int m = ps->iMic;
    const int p = ps->iPartition;
    const int b = ps->iOlaBlock;
    const int a0 = ps->piOLAAddresses[0][b];
    const int a1 = ps->piOLAAddresses[1][b];
    const int c = ps->piOLAAddresses[2][b];
    // The selection as it was at the start.
    const int iPair = ps->piRowFirstPair[l] + ps->iIrIdx;
    // The bounds are tested before the table is read. A loudspeaker without pairs shares its first
    // index with the next one: if only loudspeaker 1 is selected, both rows start at 0, and the
    // entry for pair 0 names loudspeaker 1, so loudspeaker 0 does not match.
    const bool bSelected = ps->iLspRow < ps->iNumLspMeasured && iPair < ps->iNumPairs && ps->piPairLsp[iPair] == l &&
                           ps->piPairMic[iPair] == m;
    if (!bSelected)
    {
        // An unselected pair costs one frame, in which no noise is played.
        nextPair(ps);
        return;
    }
    const float mu = TovixAlgCoreFieldLoad(&ps->fStepSize);
    deriveRates(ps);

    // Microphone block and its spectrum.
    const T_FLOAT* y = micFrame(ps, m, ppfStdMicIn, ppfAuxMicIn);
    std::memmove(ps->pfInBufferTime, ps->pfInBufferTime + R, sizeof(T_FLOAT) * (N - R));
    std::memcpy(ps->pfInBufferTime + N - R, y, sizeof(T_FLOAT) * R);
    for (int n = 0; n < N; ++n)
        ps->pfBufferTimeWindowed[n] = ps->pfInBufferTime[n] * ps->pfWindow[n];
    TovixAlgCorePalFftForwardReal(ps->psFft, ps->pfBufferTimeWindowed, ps->pcInBufferSpec);

    // Error spectrum E = Y - sum_q X_(p-q) conj(W_q).
    tTovixAlgCoreComplex* E = ps->pcErrorSpec;
    std::memcpy(E, ps->pcInBufferSpec, sizeof(tTovixAlgCoreComplex) * B);
    for (int q = 0; q < P; ++q)
    {
        // Within a pair, slot p holds the loudspeaker spectrum stored at the end of the previous
        // frame, and older ones lie behind it in the ring. Adding P repairs the negative
        // remainder: p = 1, q = 3, P = 17 gives 15.
        const tTovixAlgCoreComplex* X = ps->ppcOutBufferSpec[((p - q) % P + P) % P];
        const tTovixAlgCoreComplex* W = ps->ppcFilterCoeffs[q];
        for (int k = 0; k < B; ++k)
        {
            E[k].re -= X[k].re * W[k].re + X[k].im * W[k].im;
            E[k].im -= X[k].im * W[k].re - X[k].re * W[k].im;
        }
    }
    // Time-domain error by overlap-add.
    TovixAlgCorePalFftInverseReal(ps->psFft, E, ps->pfBufferTimeWindowed);
    for (int n = 0; n < N; ++n)
        ps->pfBufferTimeWindowed[n] *= ps->pfWindow[n];
    // The previous frame has read this part of the ring, which now becomes the newest tail of the
    // overlap-add and must start from zero.
    std::memset(ps->pfErrorTimeDomain + a1, 0, sizeof(T_FLOAT) * R);
    // The block is added in two pieces, up to the end of the ring and then from its start. For
    // block 1 of 4 with R = 64 that is 192 samples from 64 on and 64 samples from 0 on.
    for (int n = 0; n < c; ++n)
        ps->pfErrorTimeDomain[a0 + n] += ps->pfBufferTimeWindowed[n];
    for (int n = 0; n < a0; ++n)
        ps->pfErrorTimeDomain[n] += ps->pfBufferTimeWindowed[c + n];
    // These R samples have now received all their overlapping blocks and are final.
    const T_FLOAT* e = ps->pfErrorTimeDomain + a0;
    double dPe = 0.0, dPy = 0.0;
    for (int n = 0; n < R; ++n)
    {
        dPe += double(e[n]) * e[n];
        dPy += double(y[n]) * y[n];
    }
    const float alpha = ps->fSmoothingFactor;
    ps->fPowerError += alpha * (float(dPe / R) - ps->fPowerError);
    ps->fPowerIn += alpha * (float(dPy / R) - ps->fPowerIn);
    // The index stays below iMaxFrames because a pair ends as soon as its frame count reaches that
    // limit.
    ps->ppfPowerError[iPair][ps->iFrameCount] = ps->fPowerError;
    ps->ppfPowerIn[iPair][ps->iFrameCount] = ps->fPowerIn;

    // NLMS update: W_q += mu / norm * conj(E) X_(p-q).
    for (int k = 0; k < B; ++k)
        ps->pfOutNorm[k] = 1e-15f;
    // The norm per bin is the power over all partitions, so one step size suits any excitation
    // level. The small start value prevents a division by zero before anything was played.
    for (int i = 0; i < P; ++i)
        for (int k = 0; k < B; ++k)
            ps->pfOutNorm[k] += ps->ppcOutBufferSpec[i][k].re * ps->ppcOutBufferSpec[i][k].re +
                                ps->ppcOutBufferSpec[i][k].im * ps->ppcOutBufferSpec[i][k].im;
    for (int q = 0; q < P; ++q)
    {
        const tTovixAlgCoreComplex* X = ps->ppcOutBufferSpec[((p - q) % P + P) % P];
        tTovixAlgCoreComplex* W = ps->ppcFilterCoeffs[q];
        for (int k = 0; k < B; ++k)
        {
            const float g = mu / ps->pfOutNorm[k];
            W[k].re += g * (E[k].re * X[k].re + E[k].im * X[k].im);
            W[k].im += g * (E[k].re * X[k].im - E[k].im * X[k].re);
        }
    }
    ps->iOlaBlock = (b + 1) % K;
    ps->iFrameCount += 1;
    // Advanced before the reference spectrum is stored below, which thus replaces the oldest slot
    // and is the newest one for the next frame.
    ps->iPartition = (p + 1) % P;

    // Excitation into the loudspeaker's frame, and the reference spectrum.
    T_FLOAT* x = lspFrame(ps, l, ppfStdLspOut, ppfAuxLspOut);
    TovixPalSet1DFloatToRandomUniform(R, ps->pfRandNoise, TovixAlgCoreFieldLoad(&ps->fNoiseAmplitude));
    // Noise is added to what the loudspeaker already plays, and the reference is taken from the
    // sum. A later change of this frame would be unknown to the filter and act as a disturbance.
    for (int n = 0; n < R; ++n)
        x[n] += ps->pfRandNoise[n];
    std::memmove(ps->pfRefBufferTime, ps->pfRefBufferTime + R, sizeof(T_FLOAT) * (N - R));
    std::memcpy(ps->pfRefBufferTime + N - R, x, sizeof(T_FLOAT) * R);
    for (int n = 0; n < N; ++n)
        ps->pfBufferTimeWindowed[n] = ps->pfRefBufferTime[n] * ps->pfWindow[n];
    TovixAlgCorePalFftForwardReal(ps->psFft, ps->pfBufferTimeWindowed, ps->ppcOutBufferSpec[ps->iPartition]);

    // End of the pair?
    if (ps->iFrameCount < ps->iMaxFrames)
    {
        const int iLast = ps->iFrameCount - 1;
        // The error cannot end a pair within the first iMinFrames frames, while the powers are
        // still settling. After that the input must exceed the error by the threshold, 1000 times
        // for -30 dB. The negated comparison lets a pair with invalid powers run on to its frame
        // limit.
        if (ps->iFrameCount <= ps->iMinFrames ||
            !(ps->ppfPowerIn[iPair][iLast] > ps->ppfPowerError[iPair][iLast] * TovixAlgCoreFieldLoad(&ps->fErrorThreshold)))
        {
            return;
        }
    }
    // The order matters: finishPair needs the current indices and coefficients, which nextPair
    // moves on and clears.
    finishPair(ps);
    nextPair(ps);
}

int TovixAlgCoreMeasrecMeasImpresFree(tTovixAlgCoreMeasrecMeasImpres* ps)
{
    if (ps == nullptr)
        return 0;
    // A start or finishing job still being served ends first, then the
    // writes of a measurement that was never stopped.
    if (TovixAlgCoreFlagLoad(&ps->bJobPending))
        TovixAlgCoreJobmanWait(ps->sServeJob);
    // Must come before the transforms are released, since pending pairs may still need psFftJob.
    TovixAlgCoreMeasrecMeasImpresFinishWrites(ps);
    if (ps->psFft != nullptr)
        TovixAlgCorePalFftFree(ps->psFft);
    ps->psFft = nullptr;
    if (ps->psFftJob != nullptr)
        TovixAlgCorePalFftFree(ps->psFftJob);
    ps->psFftJob = nullptr;
    return TovixAlgCoreModuleDestroy(&kMeasrecImpresType, ps);
}
