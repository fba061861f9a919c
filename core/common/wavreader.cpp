#include "core/common/wavreader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>
#if defined(__NR_membarrier)
#define TOVIX_WAVREADER_MEMBARRIER 1
#endif
#endif

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_arith.h"
#include "core/pal/pal_primitives.h"
#include "core/pal/pal_scale_avx2.h"
#if defined(TOVIX_PAL_HAVE_SCALE_AVX2)
#define TOVIX_WAVREADER_X86 1
#endif
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreCommonWavreader tReader;
typedef tTovixAlgCoreCommonWavreaderWaveAbstraction tChannel;

const int kRingHalfMax = TOVIX_WAVREADER_SEQUENTIAL_BLOCK / 2;

const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tReader, bActive, "Active").byDefault(1),
    TOVIX_PARAM(tReader, bLoadSequentialEnabled, "LoadSequentialEnabled").byDefault(1),
    TOVIX_PARAM(tReader, bSamplerateControlActive, "SamplerateControlActive").byDefault(0),
    TOVIX_PARAM(tReader, fGlobalGain, "GlobalGaindB").db().byDefault(0).range(-100, 40).unit("dB"),
    TOVIX_PARAM(tReader, bSignalsLoop, "SignalsLoop").byDefault(1),
    TOVIX_PARAM(tReader, bSignalsFadeIn, "SignalsFadeIn").byDefault(0),
    TOVIX_PARAM(tReader, iFadeOutFrames, "SignalsFadeOutTimeInSec").seconds().byDefault(5).range(0, 40).unit("s"),
    // The folder relative file names are taken from (by default the
    // local-signal folder); the reader ends it with a separator.
    TOVIX_PARAM(tReader, pcCommonPath, "CommonPath"),
    // A loop section is set only when the file gives both ends.
    TOVIX_PARAM(tReader, fLoopStartAtSecond, "LoopStartAtSecond").byDefault(0).unit("s"),
    TOVIX_PARAM(tReader, fLoopStopAtSecond, "LoopStopAtSecond").byDefault(0).unit("s"),
};
const tTovixAlgCoreParam kChannels[] = {
    TOVIX_PARAM_ARRAY_MEMBER(tReader, psWaveAbstraction, bActive, "Active%d", ps->iNumChannels)
        .byDefault(1)
        .written("Active %2d"),
    TOVIX_PARAM_ARRAY_MEMBER(tReader, psWaveAbstraction, fGain, "GaindB%d", ps->iNumChannels)
        .written("GaindB %2d")
        .db()
        .byDefault(0)
        .range(-100, 40)
        .unit("dB"),
};
// The file of each channel as the file gives it: relative to the common path
// or absolute (the reader joins the two).
const tTovixAlgCoreParam kWavreaderFileNames[] = {
    TOVIX_PARAM_ARRAY_MEMBER(tReader, psWaveAbstraction, pcFileName, "FileName%d", ps->iNumChannels)
        .written("FileName %2d"),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Wave reader settings", kSettings);
const tTovixAlgCoreParamTable kChannelsTable = TOVIX_PARAM_TABLE("Wave reader channels", kChannels);
const tTovixAlgCoreParamTable kWavreaderFileNamesTable = TOVIX_PARAM_TABLE("Wave reader file names",
                                                                           kWavreaderFileNames);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable, &kChannelsTable, &kWavreaderFileNamesTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tReader, psWaveAbstraction, TovixAlgCoreAtLeastOne(ps->iNumChannels)),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tReader, "Wavreader", "Wave reader", TOVIX_MODULE_PROFILER_UNDER_PARENT, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

// ------------------------------------------------ handshake with process

// Load, reset and the position operations take the reader: set bLoading,
// then wait until no process call runs.  Process sets bProcessing, then
// tests bLoading.  Both sides store before they load, and each store is
// ordered before its side's load, so at most one of them goes on.
//
// The processing side pays no barrier of its own where the kernel offers
// membarrier: the holding side then issues it between its store and its
// load, which makes every running thread of the program pass a full
// barrier, so a compiler barrier is all the process needs (the pair acts
// as a full barrier on both sides).  Elsewhere the process stores with a
// full barrier.  Decided once, on the first reader's init.
bool asymmetricHandover()
{
    static const bool s_bAsymmetric = [] {
#if defined(TOVIX_WAVREADER_MEMBARRIER)
        const long lCommands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        return lCommands > 0 && (lCommands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
               syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#else
        return false;
#endif
    }();
    return s_bAsymmetric;
}

// Returns the previous bLoading (a reader left held after a sample-rate
// mismatch stays held).
T_BOOL holdReader(tReader* ps)
{
    const T_BOOL bWas = __atomic_exchange_n(&ps->bLoading, T_BOOL(1), __ATOMIC_SEQ_CST);
#if defined(TOVIX_WAVREADER_MEMBARRIER)
    if (asymmetricHandover())
        syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
#endif
    while (__atomic_load_n(&ps->bProcessing, __ATOMIC_SEQ_CST) != 0)
        std::this_thread::yield();
    return bWas;
}

void releaseReader(tReader* ps, T_BOOL bWas)
{
    __atomic_store_n(&ps->bLoading, bWas, __ATOMIC_SEQ_CST);
}

// A refill job of the channel must have finished before its ring is
// zeroed, replaced or freed, or its positions change.
void waitForRefill(tChannel* psCh)
{
    TovixAlgCoreJobmanWait(psCh->sJob);
    psCh->sJob = tTovixAlgCoreJob{nullptr, 0};
}

void waitForAllRefills(tReader* ps)
{
    for (int i = 0; i < ps->iNumChannels; ++i)
        waitForRefill(&ps->psWaveAbstraction[i]);
}

void report(tReader* ps, int iState)
{
    if (ps->pStateCallback != nullptr)
        ps->pStateCallback(ps->pCallbackData, iState);
}

void refillJob(void* pvReader, int iChannel)
{
    TovixAlgCoreCommonWavreaderLoadBlock(static_cast<tReader*>(pvReader), iChannel);
}

void freeChannelBuffer(tReader* ps, tChannel* psCh)
{
    if (psCh->pfSignalBuffer != nullptr)
        TovixAlgCoreMemmanFree1D(&psCh->pfSignalBuffer, TovixAlgCoreAtLeastOne(psCh->iBufferSize),
                                 static_cast<int>(sizeof(T_FLOAT)), ps->psMemManagement);
    psCh->pfSignalBuffer = nullptr;
}

// Section the channel plays: [start, end).
void sectionOf(const tReader* ps, const tChannel* psCh, int* piStart, int* piEnd)
{
    if (psCh->bLoopSection)
    {
        *piStart = ps->iLoopStart;
        *piEnd = ps->iLoopStop;
    }
    else
    {
        *piStart = 0;
        *piEnd = psCh->iLength;
    }
}

// Frame of a buffered channel: the buffer holds the whole playable file, and
// the read position is the play position, wrapped into the section so that
// a frame that crosses the section end continues at its start (as the ring
// of a streamed channel does).
void playBuffered(const tReader* ps, const tChannel* psCh, T_FLOAT fGain, T_FLOAT* pfOut)
{
    int iStart = 0;
    int iEnd = 0;
    sectionOf(ps, psCh, &iStart, &iEnd);
    const int iSpan = iEnd - iStart;
    const int n = ps->iFrameshift;
    int iPos = psCh->iPlayPos;
    if (iSpan <= 0 || iEnd > psCh->iBufferSize)
    {
        TovixPalSet1DFloatToValue(pfOut, n, 0.0f);
        return;
    }
    if (iPos < 0)
        iPos = iStart;
    if (iPos >= iEnd)
        iPos = iStart + (iPos - iEnd) % iSpan;
    if (iPos + n <= iEnd)
    {
        TovixPalMult1DFloatWithScalarToDest(psCh->pfSignalBuffer + iPos, pfOut, fGain, n);
        return;
    }
    for (int k = 0; k < n; ++k)
    {
        pfOut[k] = fGain * psCh->pfSignalBuffer[iPos];
        if (++iPos >= iEnd)
            iPos = iStart;
    }
}

void setDefaultsUnheld(tReader* ps)
{
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, ps->iFrameshift, ps->fSampleRate);
    ps->fGlobalGain = 1.0f;
    ps->iFadeInCounter = 0;
    ps->bFadeOutRequest = 0;
    ps->iFadeOutCounter = 0;
    ps->iLoopStart = 0;
    ps->iLoopStop = 0;
    const int iFiveSeconds =
        ps->iFrameshift > 0 ? static_cast<int>(5.0f * ps->fSampleRate / static_cast<float>(ps->iFrameshift)) : 0;
    ps->iFadeInFrames = iFiveSeconds;
    ps->iFadeOutFrames = iFiveSeconds;
    for (int i = 0; i < ps->iNumChannels; ++i)
        ps->psWaveAbstraction[i].bActive = 1;
    ps->bActive = 1;
}

void setLoopPositionsUnheld(tReader* ps, T_FLOAT fStart, T_FLOAT fStop)
{
    const int iA = static_cast<int>(fStart * ps->fSampleRate);
    const int iB = static_cast<int>(fStop * ps->fSampleRate);
    if (iB <= iA || iA < 0)
    {
        ps->iLoopStart = 0;
        ps->iLoopStop = 0;
        for (int i = 0; i < ps->iNumChannels; ++i)
            ps->psWaveAbstraction[i].bLoopSection = 0;
        return;
    }
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        tChannel* psCh = &ps->psWaveAbstraction[i];
        if (iB <= psCh->iLength)
        {
            psCh->bLoopSection = 1;
            if (iA < psCh->iLength)
            {
                if (psCh->bSequential)
                {
                    psCh->iPlayPos += iA - psCh->iLoadPos;
                    psCh->iLoadPos = iA;
                }
                else
                    psCh->iPlayPos = iA;
            }
        }
        else
        {
            psCh->bLoopSection = 0;
            if (psCh->iLength > 0)
            {
                if (psCh->bSequential)
                {
                    psCh->iPlayPos -= psCh->iLoadPos;
                    psCh->iLoadPos = 0;
                }
                else
                    psCh->iPlayPos = 0;
            }
        }
    }
    ps->iLoopStart = iA;
    ps->iLoopStop = iB;
}

int loadFilesHeld(tReader* ps)
{
    int iResult = 0;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        tChannel* psCh = &ps->psWaveAbstraction[i];
        if (!psCh->bFileChanged)
            continue;
        waitForRefill(psCh);
        freeChannelBuffer(ps, psCh);
        if (psCh->psFileInfo != nullptr)
            TovixAlgCoreWavefileClose(&psCh->psFileInfo, ps->psMemManagement);
        psCh->bSequential = 0;
        psCh->bLoopSection = 0;
        psCh->bConvertedFileExists = 0;
        psCh->iLength = 0;
        psCh->iLoadPos = 0;
        psCh->iBufferSize = 0;
        psCh->iPlayPos = 0;
        psCh->iBufferPos = 0;
        psCh->iFillOffset = 0;
        psCh->bLoaded = 0;
        psCh->bFileChanged = 0;
        psCh->psFileInfo = nullptr;

        tTovixAlgCoreWavefileInfo* psInfo = TovixAlgCoreWavefileOpen(psCh->pcFileName, ps->psMemManagement);
        if (psInfo == nullptr)
        {
            TovixAlgCoreMessage("Wavreader: Could not load wave file.", TOVIX_MESSAGE_ERROR);
            report(ps, TOVIX_WAVREADER_FILE_FAILED);
            continue;
        }
        psCh->psFileInfo = psInfo;
        if (TovixAlgCoreWavefileCheck(psInfo) == 0)
        {
            const float fFileRate = TovixAlgCoreWavefileGetSampleRate(psInfo);
            if (ps->bSamplerateControlActive && !psCh->bSkipRateCheck && !(fFileRate == ps->fSampleRate))
            {
                TovixAlgCoreMessage("Samplerate of the loaded file differs to the system samplerate.",
                                    TOVIX_MESSAGE_WARNING);
                psCh->fFileSampleRate = fFileRate;
                psCh->iFileLength = psInfo->iFrames;
                psCh->iFileBytesPerSample = psInfo->iBytesPerSample;
                psCh->bRateMismatch = 1;
                return 1;  // the reader stays held until the next load call
            }
            // Kept for the embedding module, which may check it itself (the
            // loads made while the configuration is applied do not).
            psCh->fFileSampleRate = fFileRate;
            psCh->iLength = psInfo->iFrames;
            if (ps->bLoadSequentialEnabled && psInfo->iFrames > 2 * ps->iSequentialBlockSize)
            {
                psCh->bSequential = 1;
                psCh->iBufferSize = 2 * ps->iRingHalf;
            }
            else
            {
                psCh->bSequential = 0;
                psCh->iLength = ps->iFrameshift > 0 ? psInfo->iFrames / ps->iFrameshift * ps->iFrameshift : 0;
                psCh->iBufferSize = psCh->iLength;
            }
            const int iAlloc = TovixAlgCoreMemmanAlloc1D(&psCh->pfSignalBuffer, TovixAlgCoreAtLeastOne(psCh->iBufferSize),
                                                         static_cast<int>(sizeof(T_FLOAT)), "pfSignalBuffer",
                                                         ps->psMemManagement);
            if (iAlloc != 0)
            {
                TovixAlgCoreMessage("Wavreader: Calloc of buffer memory failed.", TOVIX_MESSAGE_ERROR);
                TovixAlgCoreMessage("Loading audio files failed!", TOVIX_MESSAGE_ERROR);
                psCh->pfSignalBuffer = nullptr;
                psCh->iBufferSize = 0;
                psCh->iLength = 0;
                TovixAlgCoreWavefileClose(&psCh->psFileInfo, ps->psMemManagement);
                iResult = iAlloc;
                break;
            }
            if (ps->iLoopStop != 0 && ps->iLoopStop < psCh->iLength)
            {
                psCh->iLoadPos = ps->iLoopStart;
                psCh->iPlayPos = ps->iLoopStart;
                psCh->bLoopSection = 1;
            }
            TovixAlgCoreCommonWavreaderLoadBlock(ps, i);
            if (psInfo->iStatus == TOVIX_WAV_OK)
            {
                psCh->bLoaded = 1;
                report(ps, TOVIX_WAVREADER_FILE_LOADED);
            }
        }
        if (TovixAlgCoreWavefileCheck(psInfo) < 0)
        {
            // Opened, but not a readable WAV file (or its first block failed):
            // the channel stays silent.
            TovixAlgCoreMessage("Wavreader: Could not load wave file.", TOVIX_MESSAGE_ERROR);
            TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "%s (%s)", TovixAlgCoreWavefileGetErrorText(psInfo),
                                 psCh->pcFileName);
            report(ps, TOVIX_WAVREADER_FILE_FAILED);
            psCh->bLoaded = 0;
            psCh->bSequential = 0;
            freeChannelBuffer(ps, psCh);
            psCh->iBufferSize = 0;
            psCh->iLength = 0;
        }
        if (!psCh->bSequential)
            TovixAlgCoreWavefileClose(&psCh->psFileInfo, ps->psMemManagement);
    }
    return iResult;
}

void resetHeld(tReader* ps)
{
    waitForAllRefills(ps);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        tChannel* psCh = &ps->psWaveAbstraction[i];
        const int iStart = psCh->bLoopSection ? ps->iLoopStart : 0;
        psCh->iLoadPos = iStart;
        psCh->iPlayPos = iStart;
        psCh->iBufferPos = 0;
        psCh->iFillOffset = 0;
        if (psCh->bSequential && psCh->pfSignalBuffer != nullptr)
        {
            TovixPalSet1DFloatToValue(psCh->pfSignalBuffer, psCh->iBufferSize, 0.0f);
            TovixAlgCoreCommonWavreaderLoadBlock(ps, i);
        }
    }
    ps->iFadeInCounter = ps->bSignalsFadeIn ? ps->iFadeInFrames : 0;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreCommonWavreaderGetType()
{
    return &kType;
}

tTovixAlgCoreCommonWavreader* TovixAlgCoreCommonWavreaderInit(tTovixAlgCoreMemManagement* psMemParent,
                                                              tTovixAlgCoreProfiler* psProfilerParent,
                                                              const tTovixAlgCoreConfig* psConfig,
                                                              const char* pcModuleKey, const char* pcCaller,
                                                              const char* pcKeyPrefix, T_INT iFrameshift,
                                                              T_FLOAT fSampleRate, T_INT iNumChannels)
{
    TovixAlgCoreMessage("Initialization of wave reader module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1 || iNumChannels < 0 || !(fSampleRate > 0.0f))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR,
                             "Wavreader: frame shift %d, sample rate %g Hz and %d channels cannot be played.",
                             iFrameshift, static_cast<double>(fSampleRate), iNumChannels);
        return nullptr;
    }
    tReader* ps = TovixAlgCoreModuleCreate<tReader>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate,
                                                    pcModuleKey, pcCaller);
    if (ps == nullptr)
        return nullptr;
    ps->iNumChannels = iNumChannels;
    ps->bLoading = 0;
    ps->bProcessing = 0;
    // The hand-over's kind is settled (and membarrier registered) before any
    // frame is processed; process reads the reader's copy.
    ps->bAsymmetricHandover = asymmetricHandover() ? 1 : 0;
    ps->bSamplerateControlActive = 0;
    ps->iSequentialBlockSize = TOVIX_WAVREADER_SEQUENTIAL_BLOCK;
    // Each ring half a whole number of frames, so the refills start exactly
    // at the two half boundaries and no frame reads past the ring's end.
    ps->iRingHalf = kRingHalfMax / iFrameshift * iFrameshift;
    if (ps->iRingHalf < iFrameshift)
        ps->iRingHalf = iFrameshift;
    if (TovixAlgCoreModuleAllocArraysOrDestroy(&kType, ps) != 0)
        return nullptr;
    for (int i = 0; i < iNumChannels; ++i)
    {
        tChannel* psCh = &ps->psWaveAbstraction[i];
        psCh->fGain = 1.0f;
        psCh->bActive = 1;
        char pcDescription[64];
        std::snprintf(pcDescription, sizeof(pcDescription), "Sequential load ch %02d", i);
        if (ps->psProfiler != nullptr)
            psCh->psSeqloadProfiler =
                TovixAlgCoreProfilerInit(ps->psProfiler, ps->psMemManagement, "Seqload", pcDescription,
                                         TovixAlgCoreAtLeastOne(ps->iSequentialBlockSize /
                                                                TovixAlgCoreAtLeastOne(iNumChannels)),
                                         fSampleRate);
    }
    TovixAlgCoreCommonWavreaderReadConfig(ps, psConfig, pcKeyPrefix);
    return ps;
}

int TovixAlgCoreCommonWavreaderFree(tTovixAlgCoreCommonWavreader* ps)
{
    if (ps == nullptr)
        return 0;
    holdReader(ps);
    if (ps->psWaveAbstraction != nullptr)
    {
        waitForAllRefills(ps);
        for (int i = 0; i < ps->iNumChannels; ++i)
        {
            tChannel* psCh = &ps->psWaveAbstraction[i];
            if (psCh->psFileInfo != nullptr)
                TovixAlgCoreWavefileClose(&psCh->psFileInfo, ps->psMemManagement);
            if (psCh->psSeqloadProfiler != nullptr)
                TovixAlgCoreProfilerDeinit(psCh->psSeqloadProfiler, ps->psMemManagement);
            psCh->psSeqloadProfiler = nullptr;
            freeChannelBuffer(ps, psCh);
        }
    }
    return TovixAlgCoreModuleDestroy(&kType, ps);
}

void TovixAlgCoreCommonWavreaderSetDefaults(tTovixAlgCoreCommonWavreader* ps)
{
    setDefaultsUnheld(ps);
}

namespace
{
// One setting, named by its field, in the order the reading needs.  0 when
// the file gives it.
int readSetting(tTovixAlgCoreCommonWavreader* ps, const void* pvField, const char* pcPrefix,
                const tTovixAlgCoreConfig* psConfig)
{
    return TovixAlgCoreParamRead(TovixAlgCoreParamFindElement(&kSettingsTable, ps, pvField, nullptr, nullptr), ps,
                                 pcPrefix, psConfig, ps->iFrameshift, ps->fSampleRate);
}
}  // namespace

void TovixAlgCoreCommonWavreaderReadConfig(tTovixAlgCoreCommonWavreader* ps, const tTovixAlgCoreConfig* psConfig,
                                           const char* pcKeyPrefix)
{
    setDefaultsUnheld(ps);
    if (psConfig == nullptr)
        return;
    char pcPrefix[TOVIX_TEXT_SIZE];
    std::snprintf(pcPrefix, sizeof(pcPrefix), "%s%s", pcKeyPrefix != nullptr ? pcKeyPrefix : "",
                  TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    const int R = ps->iFrameshift;
    const float fs = ps->fSampleRate;
    readSetting(ps, &ps->bActive, pcPrefix, psConfig);

    // Relative file names are taken from the common path (by default the
    // local-signal folder); absolute names as they are.
    ps->pcCommonPath[0] = '\0';
    const char* pcLocal = TovixAlgCoreGetGlobals()->pcLocalSignalPath;
    if (pcLocal != nullptr)
        TovixAlgCoreStringCopy(pcLocal, ps->pcCommonPath, TOVIX_WAVREADER_NAME_SIZE);
    readSetting(ps, &ps->pcCommonPath, pcPrefix, psConfig);
    const size_t nPath = std::strlen(ps->pcCommonPath);
    if (nPath > 0 && ps->pcCommonPath[nPath - 1] != '/' && ps->pcCommonPath[nPath - 1] != '\\')
        TovixAlgCoreAppendPathSeparator(ps->pcCommonPath, TOVIX_WAVREADER_NAME_SIZE);

    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        tChannel* psCh = &ps->psWaveAbstraction[i];
        // The name as the file gives it, then joined with the common path.
        if (TovixAlgCoreParamReadElement(&kWavreaderFileNames[0], ps, pcPrefix, psConfig, R, fs, i, 0) == 0)
        {
            const char* pcGiven = psCh->pcFileName;
            char pcFull[2 * TOVIX_TEXT_SIZE];
            if (pcGiven[0] == '\0' || TovixAlgCoreIsAbsolutePath(pcGiven))
                std::snprintf(pcFull, sizeof(pcFull), "%s", pcGiven);
            else
                std::snprintf(pcFull, sizeof(pcFull), "%s%s", ps->pcCommonPath, pcGiven);
            TovixAlgCoreCommonWavreaderSetFileName(ps, i, pcFull);
        }
        psCh->bFileChanged = 1;
        TovixAlgCoreParamTableReadRow(&kChannelsTable, ps, pcPrefix, psConfig, R, fs, i);
    }
    readSetting(ps, &ps->bLoadSequentialEnabled, pcPrefix, psConfig);
    TovixAlgCoreCommonWavreaderLoadFiles(ps);
    readSetting(ps, &ps->bSamplerateControlActive, pcPrefix, psConfig);
    readSetting(ps, &ps->fGlobalGain, pcPrefix, psConfig);
    if (readSetting(ps, &ps->fLoopStartAtSecond, pcPrefix, psConfig) == 0 &&
        readSetting(ps, &ps->fLoopStopAtSecond, pcPrefix, psConfig) == 0)
        TovixAlgCoreCommonWavreaderSetLoopPositions(ps, ps->fLoopStartAtSecond, ps->fLoopStopAtSecond);
    readSetting(ps, &ps->bSignalsLoop, pcPrefix, psConfig);
    readSetting(ps, &ps->bSignalsFadeIn, pcPrefix, psConfig);
    readSetting(ps, &ps->iFadeOutFrames, pcPrefix, psConfig);
}

int TovixAlgCoreCommonWavreaderLoadFiles(tTovixAlgCoreCommonWavreader* ps)
{
    holdReader(ps);
    const int iResult = loadFilesHeld(ps);
    if (iResult != 1)
        releaseReader(ps, 0);
    return iResult;
}

void TovixAlgCoreCommonWavreaderLoadBlock(tTovixAlgCoreCommonWavreader* ps, int iChannel)
{
    tChannel* psCh = &ps->psWaveAbstraction[iChannel];
    if (ps->pfRefillHook != nullptr)
        ps->pfRefillHook(ps->pvRefillHookData, iChannel);
    tTovixAlgCoreProfilerScope sProfileSeqload(psCh->psSeqloadProfiler);
    tTovixAlgCoreWavefileInfo* psInfo = psCh->psFileInfo;
    if (psInfo != nullptr && psInfo->iStatus == TOVIX_WAV_OK && psCh->pfSignalBuffer != nullptr)
    {
        if (!psCh->bSequential)
        {
            // The whole playable file, from its start; playback follows the
            // play position (see playBuffered).
            if (psCh->iBufferSize > 0 &&
                TovixAlgCoreWavefileRead(psInfo, psCh->pfSignalBuffer, 0, psCh->iBufferSize, 0) != 0)
                TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Buffering audio file failed! %s",
                                     TovixAlgCoreWavefileGetErrorText(psInfo));
            psCh->iLoadPos = psCh->iBufferSize;
        }
        else
        {
            int iStart = 0;
            int iEnd = 0;
            sectionOf(ps, psCh, &iStart, &iEnd);
            const int h = psCh->iBufferSize / 2;
            T_FLOAT* pfBlock = psCh->pfSignalBuffer + psCh->iFillOffset;
            int iFilled = 0;
            int iGuard = 0;
            if (psCh->iLoadPos < iStart || psCh->iLoadPos > iEnd)
                psCh->iLoadPos = iStart;
            while (iFilled < h && iEnd > iStart)
            {
                int n = iEnd - psCh->iLoadPos;
                if (n > h - iFilled)
                    n = h - iFilled;
                if (n > 0)
                {
                    if (TovixAlgCoreWavefileRead(psInfo, pfBlock + iFilled, psCh->iLoadPos, n, 0) != 0)
                    {
                        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Buffering audio file failed! %s",
                                             TovixAlgCoreWavefileGetErrorText(psInfo));
                        break;
                    }
                    psCh->iLoadPos += n;
                    iFilled += n;
                }
                if (iFilled < h)
                    psCh->iLoadPos = iStart;
                if (++iGuard > h + 2)
                    break;
            }
            psCh->iFillOffset = psCh->iFillOffset == 0 ? h : 0;
        }
    }
}

namespace
{

// Every row silent: a load holds the reader.  Out of line, like the other
// rare parts of a frame below, so that the common frame (buffered channels,
// no fade running) is short straight-line code that keeps its values in
// registers rather than on the stack.
__attribute__((noinline)) void silenceAll(const tReader* ps, T_FLOAT** ppfOut)
{
    for (int i = 0; i < ps->iNumChannels; ++i)
        TovixPalSet1DFloatToValue(ppfOut[i], ps->iFrameshift, 0.0f);
}

// One frame of a running fade: its factor, the counters advanced and the
// states reported.  Takes the frame's copies of the shared fields, so the
// frame decides on the values it tested.  bFadeIn: the fade-in runs;
// otherwise a fade-out was requested and iFadeOutFrames is not 0.
__attribute__((noinline)) float fadeStep(tReader* ps, bool bFadeIn, T_INT iFadeInCounter, T_INT iFadeInFrames,
                                         T_INT iFadeOutFrames)
{
    if (bFadeIn)
    {
        if (iFadeInCounter == iFadeInFrames)
            report(ps, TOVIX_WAVREADER_FADE_IN_STARTED);
        const float f = 1.0f - static_cast<float>(iFadeInCounter) / static_cast<float>(iFadeInFrames);
        TovixAlgCoreFieldStore(&ps->iFadeInCounter, iFadeInCounter - 1);
        if (iFadeInCounter - 1 == 0)
            report(ps, TOVIX_WAVREADER_FADE_IN_ENDED);
        return f;
    }
    const int n = ps->iFadeOutCounter;
    if (n == 0)
        report(ps, TOVIX_WAVREADER_FADE_OUT_STARTED);
    ps->iFadeOutCounter = n + 1;
    const float f = 1.0f - static_cast<float>(n) / static_cast<float>(iFadeOutFrames);
    if (n + 1 >= iFadeOutFrames)
    {
        TovixAlgCoreFieldStore(&ps->bFadeOutRequest, 0);
        ps->iFadeOutCounter = 0;
        for (int i = 0; i < ps->iNumChannels; ++i)
            TovixAlgCoreFieldStore(&ps->psWaveAbstraction[i].bActive, 0);
        report(ps, TOVIX_WAVREADER_PLAYBACK_STOPPED);
    }
    return f;
}

// The channel reached its section end without loop: it stops (a channel
// without section rewinds), and the last channel reports.
__attribute__((noinline)) void stopAtEnd(tReader* ps, tChannel* psCh, int iChannel)
{
    if (!TovixAlgCoreFieldLoad(&psCh->bActive))
        return;
    if (!psCh->bLoopSection)
        psCh->iPlayPos -= psCh->iLength;
    TovixAlgCoreFieldStore(&psCh->bActive, 0);
    if (iChannel == ps->iNumChannels - 1)
        report(ps, TOVIX_WAVREADER_PLAYBACK_STOPPED);
}

// Frame of a streamed channel: its ring from the ring position (silence
// while a refill still writes the half due now), the next refill started
// at a half boundary, and the ring position advanced.
__attribute__((noinline)) void playStreamed(tReader* ps, tChannel* psCh, int iChannel, bool bOn, T_FLOAT fGain,
                                            T_FLOAT* pfOut)
{
    const int R = ps->iFrameshift;
    const int h = psCh->iBufferSize / 2;
    // A refill that is still writing the half due now (it came too late)
    // gives silence rather than samples torn between old and new.
    const bool bHalfBusy = psCh->iBufferPos >= psCh->iRefillHalf && psCh->iBufferPos < psCh->iRefillHalf + h &&
                           !TovixAlgCoreJobmanIsDone(psCh->sJob);
    if (!bOn || bHalfBusy)
        TovixPalSet1DFloatToValue(pfOut, R, 0.0f);
    else
        TovixPalMult1DFloatWithScalarToDest(psCh->pfSignalBuffer + psCh->iBufferPos, pfOut, fGain, R);

    if (psCh->iBufferPos == 0 || psCh->iBufferPos == h)
    {
        if (!TovixAlgCoreJobmanIsDone(psCh->sJob))
            TovixAlgCoreMessageLimited(&ps->sSlowLimiter, "Wavreader: File access seems to be too slow!",
                                       TOVIX_MESSAGE_ERROR);
        else
        {
            psCh->iRefillHalf = psCh->iBufferPos == 0 ? h : 0;
            // The job fills the half held busy above, also after a refill
            // that came too late was not followed by one.
            psCh->iFillOffset = psCh->iRefillHalf;
            psCh->sJob = TovixAlgCoreJobmanAddJob(&refillJob, ps, iChannel, false);
        }
    }
    psCh->iBufferPos += R;
    if (psCh->iBufferPos >= psCh->iBufferSize)
        psCh->iBufferPos = 0;
}

// Every frame that is not a plain scaled copy from a buffer: streamed
// channels, channels that are off, frames that wrap at the section end or
// start outside the buffer.
__attribute__((noinline)) void playOther(tReader* ps, tChannel* psCh, int iChannel, bool bOn, T_FLOAT fGain,
                                         T_FLOAT* pfOut)
{
    if (psCh->bSequential)
        playStreamed(ps, psCh, iChannel, bOn, fGain, pfOut);
    else if (!bOn)
        TovixPalSet1DFloatToValue(pfOut, ps->iFrameshift, 0.0f);
    else
        playBuffered(ps, psCh, fGain, pfOut);
}

// The channels of a frame.  The common frame of a channel is a scaled copy
// from its buffer (Scale::run); every other case goes out of line.
template <class Scale>
inline __attribute__((always_inline)) void playChannels(tReader* ps, T_FLOAT** ppfOut, float g, T_BOOL bLoop)
{
    // Read once: the channel loop stores to the channels, which the compiler
    // cannot tell apart from the reader's own fields.
    const int iChannels = ps->iNumChannels;
    const int R = ps->iFrameshift;
    tChannel* const psChannels = ps->psWaveAbstraction;
    for (int i = 0; i < iChannels; ++i)
    {
        tChannel* psCh = &psChannels[i];
        T_FLOAT* pfOut = ppfOut[i];
        if (!psCh->bLoaded)
        {
            TovixPalSet1DFloatToValue(pfOut, R, 0.0f);
            continue;
        }
        int iStart = 0;
        int iEnd = 0;
        sectionOf(ps, psCh, &iStart, &iEnd);
        if (psCh->iPlayPos >= iEnd)
        {
            if (bLoop)
                psCh->iPlayPos += iStart - iEnd;
            else
                stopAtEnd(ps, psCh, i);
        }

        const bool bOn = TovixAlgCoreFieldLoad(&psCh->bActive) != 0;
        const float fGain = g * TovixAlgCoreFieldLoad(&psCh->fGain);
        const int iPos = psCh->iPlayPos;
        // The common frame: a buffered channel that plays, from a position
        // whose whole frame lies in its section and buffer (else playBuffered
        // wraps it or gives silence).
        if (bOn && !psCh->bSequential && iPos >= 0 && iPos <= iEnd - R && iEnd <= psCh->iBufferSize &&
            iStart < iEnd)
            Scale::run(psCh->pfSignalBuffer + iPos, pfOut, fGain, R);
        else
            playOther(ps, psCh, i, bOn, fGain, pfOut);
        psCh->iPlayPos += R;
    }
}

// The scaled copy through the vector layer.
struct ScaleByLayer
{
    static void run(const T_FLOAT* pfSrc, T_FLOAT* pfDst, T_FLOAT fGain, int n)
    {
        TovixPalMult1DFloatWithScalarToDest(pfSrc, pfDst, fGain, n);
    }
};

// One frame: the hand-over with a load, the fades, the channels.
template <class Scale>
inline __attribute__((always_inline)) void processFrame(tReader* ps, T_FLOAT** ppfOut)
{
    if (ps->bAsymmetricHandover)
    {
        // The holder's membarrier stands in for this side's full barrier;
        // the compiler keeps the store before the test.
        __atomic_store_n(&ps->bProcessing, T_BOOL(1), __ATOMIC_RELAXED);
        __atomic_signal_fence(__ATOMIC_SEQ_CST);
    }
    else
        __atomic_store_n(&ps->bProcessing, T_BOOL(1), __ATOMIC_SEQ_CST);
    if (__atomic_load_n(&ps->bLoading, __ATOMIC_SEQ_CST) != 0)
    {
        silenceAll(ps, ppfOut);
        __atomic_store_n(&ps->bProcessing, T_BOOL(0), __ATOMIC_RELEASE);
        return;
    }
    // Started and stopped here only when there is a profiler (no call for a
    // reader made without one); nothing returns in between.
    tTovixAlgCoreProfiler* const psProfiler = ps->psProfiler;
    if (psProfiler != nullptr)
        TovixAlgCoreProfilerStart(psProfiler);

    const T_INT iFadeInFrames = TovixAlgCoreFieldLoad(&ps->iFadeInFrames);
    const T_INT iFadeOutFrames = TovixAlgCoreFieldLoad(&ps->iFadeOutFrames);
    const T_INT iFadeInCounter = TovixAlgCoreFieldLoad(&ps->iFadeInCounter);
    const bool bFadeIn = TovixAlgCoreFieldLoad(&ps->bSignalsFadeIn) && iFadeInCounter != 0 && iFadeInFrames != 0;
    float g = TovixAlgCoreFieldLoad(&ps->fGlobalGain);
    if (__builtin_expect(bFadeIn || (TovixAlgCoreFieldLoad(&ps->bFadeOutRequest) && iFadeOutFrames != 0), 0))
        g *= fadeStep(ps, bFadeIn, iFadeInCounter, iFadeInFrames, iFadeOutFrames);
    const T_BOOL bLoop = TovixAlgCoreFieldLoad(&ps->bSignalsLoop);

    playChannels<Scale>(ps, ppfOut, g, bLoop);

    if (psProfiler != nullptr)
        TovixAlgCoreProfilerStop(psProfiler);
    // Only the flag's set and the test of bLoading need the total order; its
    // clearing publishes the frame's writes to a waiting load (release).
    __atomic_store_n(&ps->bProcessing, T_BOOL(0), __ATOMIC_RELEASE);
}

// Out of line: inlined into the member, its register saves would run before
// the instruction-set test, also on the way to the AVX2 frame.
__attribute__((noinline)) void processPlain(tReader* ps, T_FLOAT** ppfOut)
{
    processFrame<ScaleByLayer>(ps, ppfOut);
}

#if defined(TOVIX_WAVREADER_X86)
// The vector layer's AVX2 scaled copy taken into the channel loop itself (a
// call per channel cost as much as the copy of a short frame).
struct ScaleAvx2
{
    __attribute__((target("avx2"))) static inline void run(const T_FLOAT* pfSrc, T_FLOAT* pfDst, T_FLOAT fGain,
                                                           int n)
    {
        tovixpal::scaleAvx2(pfSrc, pfDst, fGain, n);
    }
};

// The whole frame in AVX2 code, so that the channel loop calls nothing in
// its common case.  flatten: the copy inlined into the loop, which the
// target's options allow here and not in the template on its own.
__attribute__((target("avx2"), flatten)) void processAvx2(tReader* ps, T_FLOAT** ppfOut)
{
    processFrame<ScaleAvx2>(ps, ppfOut);
}
#endif

}  // namespace

void TovixAlgCoreCommonWavreaderProcess(tTovixAlgCoreCommonWavreader* ps, T_FLOAT** ppfOut)
{
#if defined(TOVIX_WAVREADER_X86)
    if (tovixpal::avx2InForce())
        return processAvx2(ps, ppfOut);
#endif
    processPlain(ps, ppfOut);
}

int TovixAlgCoreCommonWavreaderReset(tTovixAlgCoreCommonWavreader* ps)
{
    const T_BOOL bWas = holdReader(ps);
    resetHeld(ps);
    releaseReader(ps, bWas);
    return 0;
}

void TovixAlgCoreCommonWavreaderSetFileName(tTovixAlgCoreCommonWavreader* ps, int iChannel, const char* pcFileName)
{
    if (iChannel < 0 || iChannel >= ps->iNumChannels || pcFileName == nullptr)
        return;
    tChannel* psCh = &ps->psWaveAbstraction[iChannel];
    if (std::strlen(pcFileName) >= TOVIX_WAVREADER_NAME_SIZE)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Wavreader: file name %s is longer than %d characters and is cut.",
                             pcFileName, TOVIX_WAVREADER_NAME_SIZE - 1);
    std::snprintf(psCh->pcFileName, sizeof(psCh->pcFileName), "%s", pcFileName);
    psCh->bFileChanged = 1;
}

void TovixAlgCoreCommonWavreaderStart(tTovixAlgCoreCommonWavreader* ps)
{
    report(ps, TOVIX_WAVREADER_START_CALLED);
    for (int i = 0; i < ps->iNumChannels; ++i)
        TovixAlgCoreFieldStore(&ps->psWaveAbstraction[i].bActive, 1);
    TovixAlgCoreFieldStore(&ps->iFadeInCounter, ps->bSignalsFadeIn ? ps->iFadeInFrames : 0);
}

void TovixAlgCoreCommonWavreaderStop(tTovixAlgCoreCommonWavreader* ps)
{
    report(ps, TOVIX_WAVREADER_STOP_CALLED);
    for (int i = 0; i < ps->iNumChannels; ++i)
        TovixAlgCoreFieldStore(&ps->psWaveAbstraction[i].bActive, 0);
}

void TovixAlgCoreCommonWavreaderStartFadeOut(tTovixAlgCoreCommonWavreader* ps)
{
    TovixAlgCoreFieldStore(&ps->bFadeOutRequest, 1);
}

void TovixAlgCoreCommonWavreaderSetCallback(tTovixAlgCoreCommonWavreader* ps,
                                            tTovixAlgCoreCommonWavreaderCallback pfCallback, void* pvData)
{
    ps->pStateCallback = pfCallback;
    ps->pCallbackData = pvData;
}

T_FLOAT TovixAlgCoreCommonWavreaderSetGlobalGainDb(tTovixAlgCoreCommonWavreader* ps, T_FLOAT fGainDb)
{
    const T_FLOAT fGain = std::pow(10.0f, fGainDb / 20.0f);
    TovixAlgCoreFieldStore(&ps->fGlobalGain, fGain);
    return fGain;
}

T_FLOAT TovixAlgCoreCommonWavreaderGetGlobalGainDb(const tTovixAlgCoreCommonWavreader* ps)
{
    return 20.0f * std::log10(ps->fGlobalGain);
}

T_FLOAT TovixAlgCoreCommonWavreaderGetChannelGainDb(const tTovixAlgCoreCommonWavreader* ps, int iChannel)
{
    if (iChannel < 0 || iChannel >= ps->iNumChannels)
        return 0.0f;
    return 20.0f * std::log10(ps->psWaveAbstraction[iChannel].fGain);
}

T_INT TovixAlgCoreCommonWavreaderGetFadeOutFrames(const tTovixAlgCoreCommonWavreader* ps)
{
    return ps->iFadeOutFrames;
}

T_INT TovixAlgCoreCommonWavreaderGetChannelLength(const tTovixAlgCoreCommonWavreader* ps, int iChannel)
{
    if (iChannel < 0 || iChannel >= ps->iNumChannels)
        return 0;
    return ps->psWaveAbstraction[iChannel].iLength;
}

const char* TovixAlgCoreCommonWavreaderGetFileName(const tTovixAlgCoreCommonWavreader* ps, int iChannel)
{
    if (iChannel < 0 || iChannel >= ps->iNumChannels)
        return "";
    return ps->psWaveAbstraction[iChannel].pcFileName;
}

void TovixAlgCoreCommonWavreaderGetLoopPositions(const tTovixAlgCoreCommonWavreader* ps, T_FLOAT* pfStart,
                                                 T_FLOAT* pfStop)
{
    *pfStart = static_cast<T_FLOAT>(ps->iLoopStart) / ps->fSampleRate;
    *pfStop = static_cast<T_FLOAT>(ps->iLoopStop) / ps->fSampleRate;
}

void TovixAlgCoreCommonWavreaderSetLoopPositions(tTovixAlgCoreCommonWavreader* ps, T_FLOAT fStart, T_FLOAT fStop)
{
    const T_BOOL bWas = holdReader(ps);
    waitForAllRefills(ps);
    setLoopPositionsUnheld(ps, fStart, fStop);
    releaseReader(ps, bWas);
}

int TovixAlgCoreCommonWavreaderGotoFilePosition(tTovixAlgCoreCommonWavreader* ps, T_FLOAT fPosition)
{
    const T_BOOL bWas = holdReader(ps);
    waitForAllRefills(ps);
    const int p = static_cast<int>(fPosition * ps->fSampleRate);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        tChannel* psCh = &ps->psWaveAbstraction[i];
        if (p < 0 || p >= psCh->iLength)
            continue;
        if (psCh->bSequential)
        {
            psCh->iPlayPos += p - psCh->iLoadPos;
            psCh->iLoadPos = p;
        }
        else
            psCh->iPlayPos = p;
    }
    releaseReader(ps, bWas);
    return 0;
}
