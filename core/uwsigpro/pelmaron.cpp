#include "core/uwsigpro/pelmaron.h"

#include <cmath>
#include <cstring>

#include "core/pal/pal_fill_copy.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/published_set.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreUwsigproPelmaron tPm;

const char kFileName[] = "pelmaron.ini";
const char kDataFolder[] = "pelmaron/";
// A ping's cells (hydrophones x samples), held six times over (ping, ring
// of two pings, real and imaginary): at most 384 MB.
const double kMaxPingCells = 16777216.0;
const float kMaxResampleRatio = 1024.0f;

// Set while this thread runs the reader's process: a loader run that opens
// a file under it runs on the processing thread (no job pool).
thread_local bool tl_bInProcess = false;

const tTovixAlgCoreParam kSettings[] = {
    // "Pelmaron" is the spelling of older files.
    TOVIX_PARAM(tPm, bActive, "PelmaronActive").byDefault(1).written("Pelmaron Active").alias("Pelmaron"),
    TOVIX_PARAM(tPm, eReceiverType, "ReceiverType").byDefault(0).written("Receiver Type"),
    // The geometry sizes the buffers and the converters.
    TOVIX_PARAM(tPm, iNumHydrophones, "NumberofHydrophons")
        .byDefault(256)
        .range(1, TOVIX_PELMARON_MAX_HYDROPHONES)
        .shape(),
    TOVIX_PARAM(tPm, iSamplesPerHydrophonePing, "SamplesperHydrophonPing")
        .byDefault(18848)
        .range(1, TOVIX_PELMARON_MAX_SAMPLES)
        .shape(),
    TOVIX_PARAM(tPm, fCurentSamplerate, "CurentSamplerate").byDefault(26041).range(1, 1e7).shape(),
    TOVIX_PARAM(tPm, fDesiredSamplerate, "DesiredSamplerate").byDefault(240000).range(1, 1e7).shape(),
    TOVIX_PARAM(tPm, fStartFrequency, "StartFrequency").byDefault(90000),
    TOVIX_PARAM(tPm, fStopFrequency, "StopFrequency").byDefault(110000),
    TOVIX_PARAM(tPm, fCentreFrequency, "CentreFrequency").byDefault(100000),
    TOVIX_PARAM(tPm, dCompass, "Compass").byDefault(0),
    TOVIX_PARAM(tPm, bResetEnabled, "ResetEnabled").byDefault(0),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Recorded-ping reader settings", kSettings);
const tTovixAlgCoreParamTable* const kTables[] = {&kSettingsTable};

const tTovixAlgCoreModuleArray kArrays[] = {
    TOVIX_MODULE_ARRAY(tPm, psFileLists, 2),
    TOVIX_MODULE_ARRAY(tPm, pfModulationReal, ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tPm, pfModulationImag, ps->iFrameshift),
};
const tTovixAlgCoreModuleType kType =
    TOVIX_MODULE_TYPE(tPm, "Pelmaron", "Pelmaron", TOVIX_MODULE_PROFILER_ALWAYS, kArrays,
                      TOVIX_MODULE_COUNT(kArrays), kTables, TOVIX_MODULE_COUNT(kTables));

typedef tTovixUwsigproPelmaronGeometry tGeo;
const tTovixAlgCoreModuleArray kGeometryArrays[] = {
    TOVIX_MODULE_ARRAY(tGeo, ppfRealPing, ps->iNumHydrophones, ps->iSamplesPerHydrophonePing),
    TOVIX_MODULE_ARRAY(tGeo, ppfImagPing, ps->iNumHydrophones, ps->iSamplesPerHydrophonePing),
    TOVIX_MODULE_ARRAY(tGeo, ppfRealPingBuffer, ps->iNumHydrophones, 2 * ps->iSamplesPerHydrophonePing),
    TOVIX_MODULE_ARRAY(tGeo, ppfImagPingBuffer, ps->iNumHydrophones, 2 * ps->iSamplesPerHydrophonePing),
    TOVIX_MODULE_ARRAY(tGeo, ppfRealFrame, ps->iNumHydrophones, ps->iBlockColumns),
    TOVIX_MODULE_ARRAY(tGeo, ppfImagFrame, ps->iNumHydrophones, ps->iBlockColumns),
    TOVIX_MODULE_ARRAY(tGeo, ppfIntRealFrame, ps->iNumHydrophones, ps->iRatioCeil * ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tGeo, ppfIntImagFrame, ps->iNumHydrophones, ps->iRatioCeil * ps->iFrameshift),
    TOVIX_MODULE_ARRAY(tGeo, ppfIntRealBuffer, ps->iNumHydrophones, ps->iIntRingLength),
    TOVIX_MODULE_ARRAY(tGeo, ppfIntImagBuffer, ps->iNumHydrophones, ps->iIntRingLength),
    TOVIX_MODULE_ARRAY(tGeo, ppfOutput, ps->iNumHydrophones, ps->iFrameshift),
};
const tTovixAlgCoreRecordType kGeometryType = TOVIX_RECORD_TYPE(tGeo, "psGeometry", kGeometryArrays);

int ratioCeil(const tPm* ps)
{
    return int(std::ceil(ps->fResampleRatio));
}

// Frees a geometry's converters and buffers (any thread but the processing
// one while it uses the set): 0 or the first converter's error.
int freeGeometry(tPm* ps, tGeo* psGeo)
{
    if (psGeo == nullptr)
        return 0;
    int iResult = TovixAlgCoreCommonSamplerateconV2Free(psGeo->psSamplerateconImag);
    const int iReal = TovixAlgCoreCommonSamplerateconV2Free(psGeo->psSamplerateconReal);
    if (iResult == 0)
        iResult = iReal;
    TovixAlgCoreRecordFree(&kGeometryType, &psGeo, ps->psMemManagement);
    return iResult;
}

void dropGeometry(tPm* ps, tGeo* psGeo)
{
    freeGeometry(ps, psGeo);
}

// Why H hydrophones, S samples per ping recorded at fRate cannot be played
// at the output rate, or null when they can.
const char* geometryFault(const tPm* ps, int H, int S, float fRate, char* pc, size_t iSize)
{
    const float fRatio = ps->fDesiredSamplerate / fRate;
    // The converter takes ratio times a frame per call (and its profiler a
    // frame of as many seconds): a recording far below the sonar's rate is
    // refused.
    if (fRatio > kMaxResampleRatio)
    {
        std::snprintf(pc, iSize, "the recording rate %g Hz is more than %d times below %g Hz", double(fRate),
                      int(kMaxResampleRatio), double(ps->fDesiredSamplerate));
        return pc;
    }
    // The block copy and the converter need an up-conversion the converter
    // can do.
    if (!(fRatio >= 1.0f) || TovixAlgCoreCommonSamplerateconV2Design(ps->fDesiredSamplerate, fRate, ps->iFrameshift,
                                                                       1, 1, 0, nullptr) < -1)
    {
        std::snprintf(pc, iSize, "the recording rate %g Hz cannot be converted to %g Hz", double(fRate),
                      double(ps->fDesiredSamplerate));
        return pc;
    }
    if (double(H) * S > kMaxPingCells)
    {
        std::snprintf(pc, iSize, "hydrophones times samples per ping exceed 16777216");
        return pc;
    }
    // Each converter keeps a row per hydrophone and two of its own, each of
    // about ratio x ratio frames (its input block is ratio frames long): a
    // recording far enough below the sonar's rate would need gigabytes.
    const double dRatioCeil = std::ceil(double(fRatio));
    if ((double(H) + 2.0) * dRatioCeil * dRatioCeil * double(ps->iFrameshift) > kMaxPingCells)
    {
        std::snprintf(pc, iSize, "the recording rate %g Hz needs converter buffers of more than 16777216 samples",
                      double(fRate));
        return pc;
    }
    if (int(float(ps->iFrameshift) / fRatio) + 1 > S)
    {
        std::snprintf(pc, iSize, "a ping is shorter than one block");
        return pc;
    }
    return nullptr;
}

// The sizes, converters and buffers of H hydrophones, S samples per ping
// recorded at fRate (checked with geometryFault), or null when something
// could not be made.
tGeo* buildGeometry(tPm* ps, int H, int S, float fRate)
{
    const int F = ps->iFrameshift;
    tGeo* psGeo = TovixAlgCoreRecordCreate<tGeo>(&kGeometryType, ps->psMemManagement, [&](tGeo* p) {
        p->iNumHydrophones = H;
        p->iSamplesPerHydrophonePing = S;
        p->fCurentSamplerate = fRate;
        p->fResampleRatio = ps->fDesiredSamplerate / fRate;
        p->iFrameshift = F;
        p->iRatioCeil = int(std::ceil(p->fResampleRatio));
        p->iInputSamplesPerFrame = int(float(F) / p->fResampleRatio) + 1;
        const int n = p->iInputSamplesPerFrame;
        p->iFramesPerPing = (S + n - 1) / n;
        p->iBlockColumns = F > n ? F : n;
        p->iIntRingLength = (p->iRatioCeil + 1) * F;
    });
    if (psGeo == nullptr)
        return nullptr;
    for (tTovixAlgCoreCommonSamplerateconV2** pps : {&psGeo->psSamplerateconReal, &psGeo->psSamplerateconImag})
        *pps = TovixAlgCoreCommonSamplerateconV2Init(ps->psMemManagement, ps->psProfiler, fRate,
                                                     ps->fDesiredSamplerate, psGeo->iRatioCeil * F, H, 1, 0);
    if (psGeo->psSamplerateconReal == nullptr || psGeo->psSamplerateconImag == nullptr)
    {
        freeGeometry(ps, psGeo);
        return nullptr;
    }
    return psGeo;
}

// The module's copy of a geometry, for the frame, the parent and the tab.
void useGeometry(tPm* ps, const tGeo* psGeo)
{
    ps->iNumHydrophones = psGeo->iNumHydrophones;
    ps->iSamplesPerHydrophonePing = psGeo->iSamplesPerHydrophonePing;
    ps->fCurentSamplerate = psGeo->fCurentSamplerate;
    ps->fResampleRatio = psGeo->fResampleRatio;
    ps->iInputSamplesPerFrame = psGeo->iInputSamplesPerFrame;
    ps->iFramesPerPing = psGeo->iFramesPerPing;
    ps->iBlockColumns = psGeo->iBlockColumns;
    ps->iIntRingLength = psGeo->iIntRingLength;
    ps->psSamplerateconReal = psGeo->psSamplerateconReal;
    ps->psSamplerateconImag = psGeo->psSamplerateconImag;
    ps->ppfRealPing = psGeo->ppfRealPing;
    ps->ppfImagPing = psGeo->ppfImagPing;
    ps->ppfRealPingBuffer = psGeo->ppfRealPingBuffer;
    ps->ppfImagPingBuffer = psGeo->ppfImagPingBuffer;
    ps->ppfRealFrame = psGeo->ppfRealFrame;
    ps->ppfImagFrame = psGeo->ppfImagFrame;
    ps->ppfIntRealFrame = psGeo->ppfIntRealFrame;
    ps->ppfIntImagFrame = psGeo->ppfIntImagFrame;
    ps->ppfIntRealBuffer = psGeo->ppfIntRealBuffer;
    ps->ppfIntImagBuffer = psGeo->ppfIntImagBuffer;
    ps->ppfOutput = psGeo->ppfOutput;
}

tPm* failInit(tPm* ps, const char* pcText)
{
    if (pcText != nullptr)
        TovixAlgCoreMessage(pcText, TOVIX_MESSAGE_ERROR);
    TovixAlgCoreUwsigproPelmaronFree(ps);
    return nullptr;
}

// Recorded samples of the next block: iInputSamplesPerFrame, the last block
// of a ping the rest of it, so that every sample of the ping is played and
// the ping lasts S times the rate ratio output samples (the sonar's ping
// interval) rather than a frame less.
int blockSamples(const tPm* ps)
{
    const int iRest = ps->iSamplesPerHydrophonePing - ps->iPingBlockCount * ps->iInputSamplesPerFrame;
    return iRest < ps->iInputSamplesPerFrame ? iRest : ps->iInputSamplesPerFrame;
}

// Counters that make the first process call read a ping.
void startCounters(tPm* ps)
{
    ps->iPingBlockCount = ps->iFramesPerPing;
    ps->iIntFrameCount = ps->iIntFramesAvailable = int(ps->fDesiredSamplerate / ps->fCurentSamplerate);
}

// The open file (pcName, or null while none is open) and the reference
// position as one set for readers on other threads.
void publishPosition(tPm* ps, const char* pcName)
{
    tTovixUwsigproPelmaronPositionSet* psSet = TovixAlgCorePublishedSetFree(
        ps->asPositionSets, int(TOVIX_PELMARON_NUM_POSITION_SETS), &ps->psPublishedPosition);
    if (psSet == nullptr)
    {
        ++ps->iUnpublishedPositions;
        return;
    }
    tTovixUwsigproPelmaronPosition& s = psSet->sPosition;
    s.bFileOpen = pcName != nullptr;
    std::snprintf(s.acFileName, sizeof(s.acFileName), "%s", pcName != nullptr ? pcName : "");
    s.dReferenceLat = ps->dReferenceLat;
    s.dReferenceLong = ps->dReferenceLong;
    TovixAlgCorePublishedSetPublish(&ps->psPublishedPosition, psSet);
}

void closeFile(tPm* ps)
{
    if (ps->pFile != nullptr)
    {
        std::fclose(ps->pFile);
        ps->pFile = nullptr;
        publishPosition(ps, nullptr);
    }
    ps->iFileSize = ps->iFilePos = 0;
}

void logChange(const char* pcName)
{
    char ac[128];
    std::snprintf(ac, sizeof(ac), "The pelmaron parameter '%s' has been changed.", pcName);
    TovixAlgCoreMessagePost(ac, TOVIX_MESSAGE_INFO);
}

// The header of the file just opened: false when the file cannot be played
// with the reader's geometry (said at level 3).
bool takeHeader(tPm* ps, const char* pcName)
{
    tTovixUwsigproPelmaronHeader s;
    const int iResult = TovixUwsigproPelmaronReadHeader(ps->pFile, &s);
    char ac[TOVIX_MESSAGE_POST_TEXT_SIZE];
    if (iResult == TOVIX_PELMARON_HEADER_ARRAY_SIZE_OUT_OF_RANGE)
    {
        std::snprintf(ac, sizeof(ac), "Pelmaron: the array size %d * %d of '%.99s' is out of range; file skipped.",
                      s.iNumHydrophones, s.iSamplesPerPing, pcName);
        TovixAlgCoreMessagePost(ac, TOVIX_MESSAGE_ERROR);
        return false;
    }
    // Compared with the newest geometry the loader built: the next file
    // with the same header says nothing.
    const tGeo* psGeo = ps->psLoaderGeometry;
    const bool bRate = s.bSampleRate && s.iSampleRate != 0 && float(s.iSampleRate) != psGeo->fCurentSamplerate;
    const bool bRows = s.bArraySize && s.iNumHydrophones != psGeo->iNumHydrophones;
    const bool bSamples = s.bArraySize && s.iSamplesPerPing != psGeo->iSamplesPerHydrophonePing;
    if (bRate)
        logChange("SampleRate");
    if (bRows)
        logChange("NumHydrophon");
    if (bSamples)
        logChange("SamplesPerHydrophonPing");
    if (bRate || bRows || bSamples)
    {
        const int H = bRows ? s.iNumHydrophones : psGeo->iNumHydrophones;
        const int S = bSamples ? s.iSamplesPerPing : psGeo->iSamplesPerHydrophonePing;
        const float fRate = bRate ? float(s.iSampleRate) : psGeo->fCurentSamplerate;
        char acWhy[128];
        const char* pcWhy = geometryFault(ps, H, S, fRate, acWhy, sizeof(acWhy));
        tGeo* psNew = pcWhy == nullptr ? buildGeometry(ps, H, S, fRate) : nullptr;
        if (psNew == nullptr)
        {
            std::snprintf(ac, sizeof(ac), "Pelmaron: '%.99s' is recorded with %d * %d samples at %g Hz: %s; file skipped.",
                          pcName, H, S, double(fRate), pcWhy != nullptr ? pcWhy : "its buffers could not be made");
            TovixAlgCoreMessagePost(ac, TOVIX_MESSAGE_ERROR);
            return false;
        }
        // Taken over by the processing thread with the first ping read
        // into it.
        TovixAlgCoreFrameSwapHandOver(&ps->sGeometrySwap, psNew, ps, dropGeometry);
        ps->psLoaderGeometry = psNew;
    }
    struct Frequency
    {
        bool bFound;
        int iValue;
        T_FLOAT* pf;
        const char* pcName;
    } const asFrequencies[] = {{s.bStartFrequency, s.iStartFrequency, &ps->fStartFrequency, "StartFrequency"},
                               {s.bStopFrequency, s.iStopFrequency, &ps->fStopFrequency, "StopFrequency"},
                               {s.bCentreFrequency, s.iCentreFrequency, &ps->fCentreFrequency, "CentreFrequency"}};
    for (const Frequency& f : asFrequencies)
        if (f.bFound && float(f.iValue) != *f.pf)
        {
            logChange(f.pcName);
            if (f.iValue != 0)
                *f.pf = T_FLOAT(f.iValue);
        }
    if (s.bReferenceLat && s.dReferenceLat != ps->dReferenceLat)
    {
        logChange("Pelm Reference Lat");
        ps->dReferenceLat = s.dReferenceLat;
    }
    if (s.bReferenceLong && s.dReferenceLong != ps->dReferenceLong)
    {
        logChange("Pelm Reference Long");
        ps->dReferenceLong = s.dReferenceLong;
    }
    return true;
}

// Opens the next playable file of a fresh scan; false when there is none.
bool openNextFile(tPm* ps)
{
    closeFile(ps);
    const int iFill = 1 - TovixAlgCoreFieldLoad(&ps->iShownList);
    tTovixUwsigproPelmaronFileList* psList = &ps->psFileLists[iFill];
    const bool bListed = TovixUwsigproPelmaronScan(ps->pcDataDirectory, psList) == 0;
    TovixAlgCoreFieldStore(&ps->iShownList, iFill);
    ps->iNumFiles = psList->iNumFiles;
    if (ps->iNumFiles == 0)
    {
        // Said once until files come (the scan is repeated about once a second).
        if (!ps->bNoFilesReported)
        {
            if (!bListed)
                TovixAlgCoreMessagePost("Not existing file directory for the pelmaron module.", TOVIX_MESSAGE_ERROR);
            TovixAlgCoreMessagePost("Couldn't find pelmaron files in the directory.", TOVIX_MESSAGE_ERROR);
        }
        ps->bNoFilesReported = 1;
        return false;
    }
    ps->bNoFilesReported = 0;
    char acPath[TOVIX_TEXT_SIZE];
    for (int iTried = 0; iTried < ps->iNumFiles; ++iTried)
    {
        if (ps->iFileIndex >= ps->iNumFiles)
            ps->iFileIndex = 0;
        const char* pcName = psList->aacNames[ps->iFileIndex];
        ps->iFileIndex = (ps->iFileIndex + 1) % ps->iNumFiles;
        if (std::snprintf(acPath, sizeof(acPath), "%s%s", ps->pcDataDirectory, pcName) >= int(sizeof(acPath)))
            continue;
        ps->pFile = TovixAlgCoreFileOpenRegular(acPath, nullptr);
        if (ps->pFile == nullptr)
            continue;
        if (tl_bInProcess)
            ++ps->iOpenedOnProcessingThread;
        std::fseek(ps->pFile, 0, SEEK_END);
        ps->iFileSize = std::ftell(ps->pFile);
        std::rewind(ps->pFile);
        if (takeHeader(ps, pcName))
        {
            publishPosition(ps, pcName);
            return true;
        }
        closeFile(ps);
    }
    return false;
}

// The loader: the next ping into ppfRealPing / ppfImagPing, from the open
// file or the next ones.  Runs as a job (or at once without a pool).
void loadPing(void* pv, int)
{
    tPm* ps = static_cast<tPm*>(pv);
    ps->bPingReady = 0;
    // Sets the processing thread gave back at its last ping boundary.
    while (tGeo* psRetired = TovixAlgCoreFrameSwapCollect(&ps->sGeometrySwap))
        freeGeometry(ps, psRetired);
    // The compass is taken once per ping: a rotation the GUI stores meanwhile
    // applies from the next ping on.
    const double dCompass = TovixAlgCoreFieldLoad(&ps->dCompass);
    // Every file gets one chance per run, so a folder of unplayable files
    // ends the run.
    for (int iFiles = 0; iFiles <= TOVIX_PELMARON_MAX_FILES; ++iFiles)
    {
        if (ps->pFile == nullptr || ps->iFilePos >= ps->iFileSize)
        {
            if (!openNextFile(ps))
                return;
        }
        std::fseek(ps->pFile, ps->iFilePos, SEEK_SET);
        // Into the geometry of the file's header (the newest set).
        tGeo* psGeo = ps->psLoaderGeometry;
        const tTovixUwsigproPelmaronPingLayout sLayout = {psGeo->iNumHydrophones, psGeo->iSamplesPerHydrophonePing,
                                                          dCompass, ps->eReceiverType};
        const int iResult = TovixUwsigproPelmaronReadPing(ps->pFile, &sLayout, psGeo->ppfRealPing, psGeo->ppfImagPing);
        ps->iFilePos = std::ftell(ps->pFile);
        if (iResult == TOVIX_PELMARON_PING_OK)
        {
            ps->bPingReady = 1;
            return;
        }
        if (iResult == TOVIX_PELMARON_PING_TRUNCATED)
            TovixAlgCoreMessagePost("Pelmaron: a ping ends before its last sample; the rest of the file is skipped.",
                                    TOVIX_MESSAGE_ERROR);
        // No further ping in this file: the next one.
        ps->iFilePos = ps->iFileSize;
    }
}

void submitLoader(tPm* ps)
{
    ps->bLoaderPending = 1;
    ps->sLoader = TovixAlgCoreJobmanAddJob(&loadPing, ps, 0, false);
}

void convert(void* pv, int iPart)
{
    tPm* ps = static_cast<tPm*>(pv);
    // The frame thread waits for both parts before it counts the block.
    const int n = blockSamples(ps);
    if (iPart == 0)
        ps->iNumOutReal =
            TovixAlgCoreCommonSamplerateconV2Process(ps->psSamplerateconReal, n, ps->ppfRealFrame, ps->ppfIntRealFrame);
    else
        ps->iNumOutImag =
            TovixAlgCoreCommonSamplerateconV2Process(ps->psSamplerateconImag, n, ps->ppfImagFrame, ps->ppfIntImagFrame);
}

void fromRing(T_FLOAT** ppfRing, int iPos, int L, T_FLOAT** ppfTo, int H, int n)
{
    for (int h = 0; h < H; ++h)
        TovixPalCopy1DFloatFromRingbuffer(ppfRing[h], ppfTo[h], iPos, n, L);
}

void toRing(T_FLOAT** ppfFrom, int H, int n, T_FLOAT** ppfRing, int iPos, int L)
{
    for (int h = 0; h < H; ++h)
        TovixPalCopy1DFloatToRingbuffer(ppfFrom[h], ppfRing[h], iPos, n, L);
}

// Takes over the set the ready ping was read into, at the ping boundary
// (the loader is not running): false when the exchange did not give it.
bool takeLoaderGeometry(tPm* ps)
{
    tGeo* psPrevious = nullptr;
    tGeo* psCurrent = TovixAlgCoreFrameSwapAcquire(&ps->sGeometrySwap, &psPrevious);
    if (psPrevious != nullptr)
    {
        useGeometry(ps, psCurrent);
        // Freed by the loader's next run.
        TovixAlgCoreFrameSwapRetire(&ps->sGeometrySwap, psPrevious);
    }
    return psCurrent == ps->psLoaderGeometry;
}

struct tFreeAll
{
    tPm* ps;
    int iResult;
};

void freeInto(tFreeAll* psAll, tGeo* psGeo)
{
    const int iResult = freeGeometry(psAll->ps, psGeo);
    if (psAll->iResult == 0)
        psAll->iResult = iResult;
}

}  // namespace

const tTovixAlgCoreModuleType* TovixAlgCoreUwsigproPelmaronGetType()
{
    return &kType;
}

tTovixAlgCoreUwsigproPelmaron* TovixAlgCoreUwsigproPelmaronInit(tTovixAlgCoreMemManagement* psMemParent,
                                                                tTovixAlgCoreProfiler* psProfilerParent,
                                                                T_INT iFrameshift, T_FLOAT fSampleRate)
{
    TovixAlgCoreMessage("Initialization of the pelmaron module...", TOVIX_MESSAGE_DEBUG);
    if (iFrameshift < 1)
        return nullptr;
    tPm* ps = TovixAlgCoreModuleCreate<tPm>(&kType, psMemParent, psProfilerParent, iFrameshift, fSampleRate);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, ps, iFrameshift, fSampleRate);
    const char* pcConfig = TovixAlgCoreGetConfigPath();
    std::snprintf(ps->pcDataDirectory, sizeof(ps->pcDataDirectory), "%s%s", pcConfig != nullptr ? pcConfig : "",
                  kDataFolder);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kFileName);
    TovixAlgCoreParamTableRead(&kSettingsTable, ps, "", psList, iFrameshift, fSampleRate);
    TovixAlgCoreConfigFree(psList);

    char acWhy[128];
    if (const char* pcWhy = geometryFault(ps, ps->iNumHydrophones, ps->iSamplesPerHydrophonePing,
                                          ps->fCurentSamplerate, acWhy, sizeof(acWhy)))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Pelmaron: %s.", pcWhy);
        return failInit(ps, nullptr);
    }
    if (TovixAlgCoreModuleAllocArrays(&kType, ps) != 0)
        return failInit(ps, nullptr);
    tGeo* psGeo = buildGeometry(ps, ps->iNumHydrophones, ps->iSamplesPerHydrophonePing, ps->fCurentSamplerate);
    if (psGeo == nullptr)
        return failInit(ps, "Pelmaron: the sample-rate converters or the buffers could not be made.");
    TovixAlgCoreFrameSwapInstall(&ps->sGeometrySwap, psGeo);
    ps->psLoaderGeometry = psGeo;
    useGeometry(ps, psGeo);
    startCounters(ps);
    publishPosition(ps, nullptr);
    const float fFramesPerSecond = fSampleRate / float(iFrameshift);
    ps->iGuiRequestFrames = fFramesPerSecond > 10.0f ? int(std::ceil(fFramesPerSecond / 10.0f)) : 1;
    // 2 Re{z e^(j 2 pi fc n / fs)} = 2 cos(.) re - 2 sin(.) im; the table
    // stays as it is built here.
    for (int n = 0; n < iFrameshift; ++n)
    {
        const double dPhase = 2.0 * M_PI * double(ps->fCentreFrequency) / double(ps->fDesiredSamplerate) * n;
        ps->pfModulationReal[n] = T_FLOAT(2.0 * std::cos(dPhase));
        ps->pfModulationImag[n] = T_FLOAT(-2.0 * std::sin(dPhase));
    }
    return ps;
}

void TovixAlgCoreUwsigproPelmaronProcess(tTovixAlgCoreUwsigproPelmaron* ps)
{
    tTovixAlgCoreProfilerScope sProfile(ps->psProfiler);
    struct InProcess
    {
        InProcess() { tl_bInProcess = true; }
        ~InProcess() { tl_bInProcess = false; }
    } sInProcess;
    const bool bBlockDue = ps->iIntFrameCount == ps->iIntFramesAvailable;

    // Ping: when the last block of the current one is out.
    if (ps->iPingBlockCount == ps->iFramesPerPing && bBlockDue)
    {
        if (!ps->bLoaderPending && ps->iLoaderRetryFrames <= 0)
            submitLoader(ps);
        if (ps->bLoaderPending)
        {
            // Read one ping ahead, so that this wait is for a finished job.
            TovixAlgCoreJobmanWait(ps->sLoader);
            ps->bLoaderPending = 0;
            ++ps->iPingCount;
            // A ping read under a new header comes in the loader's new set.
            if (ps->bPingReady && takeLoaderGeometry(ps))
            {
                const int H = ps->iNumHydrophones;
                const int S = ps->iSamplesPerHydrophonePing;
                for (int h = 0; h < H; ++h)
                {
                    TovixPalCopy1DFloat(ps->ppfRealPing[h], ps->ppfRealPingBuffer[h], S);
                    TovixPalCopy1DFloat(ps->ppfImagPing[h], ps->ppfImagPingBuffer[h], S);
                }
                ps->iIntWritePos = ps->iIntReadPos = ps->iPingReadPos = ps->iPingBlockCount = ps->iIntRemainder = 0;
                submitLoader(ps);
            }
            else
            {
                // Nothing to play: look again in about a second.
                ps->iLoaderRetryFrames = ps->iGuiRequestFrames * 10;
            }
        }
    }
    if (ps->iLoaderRetryFrames > 0)
        --ps->iLoaderRetryFrames;
    const int H = ps->iNumHydrophones;
    const int F = ps->iFrameshift;
    const int S = ps->iSamplesPerHydrophonePing;

    // Block: the next recorded samples through both converters, once every
    // whole frame of the previous block is out.
    if (ps->iPingBlockCount < ps->iFramesPerPing && ps->iIntFrameCount == ps->iIntFramesAvailable)
    {
        const int n = blockSamples(ps);
        fromRing(ps->ppfRealPingBuffer, ps->iPingReadPos, 2 * S, ps->ppfRealFrame, H, n);
        fromRing(ps->ppfImagPingBuffer, ps->iPingReadPos, 2 * S, ps->ppfImagFrame, H, n);
        ps->iPingReadPos = (ps->iPingReadPos + n) % (2 * S);
        ps->asConversion[0] = TovixAlgCoreJobmanAddJob(&convert, ps, 0, false);
        ps->asConversion[1] = TovixAlgCoreJobmanAddJob(&convert, ps, 1, false);
        TovixAlgCoreJobmanWait(ps->asConversion[0]);
        TovixAlgCoreJobmanWait(ps->asConversion[1]);
        if (ps->iNumOutReal >= 0 && ps->iNumOutImag >= 0)
        {
            const int L = ps->iIntRingLength;
            toRing(ps->ppfIntRealFrame, H, ps->iNumOutReal, ps->ppfIntRealBuffer, ps->iIntWritePos, L);
            toRing(ps->ppfIntImagFrame, H, ps->iNumOutImag, ps->ppfIntImagBuffer, ps->iIntWritePos, L);
            ps->iIntWritePos = (ps->iIntWritePos + ps->iNumOutImag) % L;
            ps->iIntFrameCount = 0;
            ps->iIntFramesAvailable = (ps->iIntRemainder + ps->iNumOutImag) / F;
            ps->iIntRemainder = (ps->iIntRemainder + ps->iNumOutImag) % F;
            ++ps->iPingBlockCount;
        }
    }

    // Output: one converted frame, modulated.
    if (ps->iPingCount > 0 && ps->iNumOutImag >= 0 && ps->iIntFrameCount < ps->iIntFramesAvailable)
    {
        fromRing(ps->ppfIntRealBuffer, ps->iIntReadPos, ps->iIntRingLength, ps->ppfRealFrame, H, F);
        fromRing(ps->ppfIntImagBuffer, ps->iIntReadPos, ps->iIntRingLength, ps->ppfImagFrame, H, F);
        ps->iIntReadPos = (ps->iIntReadPos + F) % ps->iIntRingLength;
        ++ps->iIntFrameCount;
        for (int h = 0; h < H; ++h)
            for (int i = 0; i < F; ++i)
                ps->ppfOutput[h][i] =
                    ps->pfModulationReal[i] * ps->ppfRealFrame[h][i] + ps->pfModulationImag[i] * ps->ppfImagFrame[h][i];
    }
    else
    {
        // Nothing recorded to put out (no file, or every frame of the last
        // ping is out): silence rather than the last frame again.
        TovixPalSet2DFloatToZero(ps->ppfOutput, H, F);
    }

    if (++ps->iGuiRequestCount >= ps->iGuiRequestFrames)
    {
        ps->iGuiRequestCount = 0;
        TovixAlgCoreNotifyGuiModule(ps->psMemManagement);
    }
}

int TovixAlgCoreUwsigproPelmaronReset(tTovixAlgCoreUwsigproPelmaron* ps)
{
    if (ps->bLoaderPending)
        TovixAlgCoreJobmanWait(ps->sLoader);
    ps->bLoaderPending = 0;
    ps->bPingReady = 0;
    ps->iLoaderRetryFrames = 0;
    const int H = ps->iNumHydrophones;
    const int S = ps->iSamplesPerHydrophonePing;
    TovixPalSet2DFloatToZero(ps->ppfRealPing, H, S);
    TovixPalSet2DFloatToZero(ps->ppfImagPing, H, S);
    TovixPalSet2DFloatToZero(ps->ppfRealPingBuffer, H, 2 * S);
    TovixPalSet2DFloatToZero(ps->ppfImagPingBuffer, H, 2 * S);
    TovixPalSet2DFloatToZero(ps->ppfRealFrame, H, ps->iBlockColumns);
    TovixPalSet2DFloatToZero(ps->ppfImagFrame, H, ps->iBlockColumns);
    TovixPalSet2DFloatToZero(ps->ppfIntRealFrame, H, ratioCeil(ps) * ps->iFrameshift);
    TovixPalSet2DFloatToZero(ps->ppfIntImagFrame, H, ratioCeil(ps) * ps->iFrameshift);
    TovixPalSet2DFloatToZero(ps->ppfIntRealBuffer, H, ps->iIntRingLength);
    TovixPalSet2DFloatToZero(ps->ppfIntImagBuffer, H, ps->iIntRingLength);
    TovixPalSet2DFloatToZero(ps->ppfOutput, H, ps->iFrameshift);
    int iResult = TovixAlgCoreCommonSamplerateconV2Reset(ps->psSamplerateconReal);
    const int iImag = TovixAlgCoreCommonSamplerateconV2Reset(ps->psSamplerateconImag);
    if (iResult == 0)
        iResult = iImag;
    ps->iNumFiles = ps->iFileIndex = ps->iPingCount = 0;
    ps->bNoFilesReported = 0;
    ps->iNumOutReal = ps->iNumOutImag = 0;
    ps->iIntWritePos = ps->iIntReadPos = ps->iPingReadPos = ps->iIntRemainder = 0;
    closeFile(ps);
    startCounters(ps);
    return iResult;
}

bool TovixAlgCoreUwsigproPelmaronPosition(tTovixAlgCoreUwsigproPelmaron* ps, tTovixUwsigproPelmaronPosition* psPosition)
{
    const tTovixUwsigproPelmaronPositionSet* psSet = TovixAlgCorePublishedSetAcquire(&ps->psPublishedPosition);
    if (psSet == nullptr)
    {
        *psPosition = tTovixUwsigproPelmaronPosition();
        return false;
    }
    *psPosition = psSet->sPosition;
    TovixAlgCorePublishedSetRelease(psSet);
    return true;
}

int TovixAlgCoreUwsigproPelmaronFree(tTovixAlgCoreUwsigproPelmaron* ps)
{
    if (ps == nullptr)
        return 0;
    if (ps->bLoaderPending)
        TovixAlgCoreJobmanWait(ps->sLoader);
    closeFile(ps);
    // The set in use, one not taken yet and those given back.
    tFreeAll sAll = {ps, 0};
    TovixAlgCoreFrameSwapDrain(&ps->sGeometrySwap, &sAll, freeInto);
    ps->psLoaderGeometry = nullptr;
    ps->psSamplerateconReal = ps->psSamplerateconImag = nullptr;
    if (sAll.iResult != 0)
        return sAll.iResult;
    return TovixAlgCoreModuleDestroy(&kType, ps);
}
