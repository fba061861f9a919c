/*
 * Turns calls from the ambience scene into requests for the video window and publishes the scene's
 * length and position in milliseconds. Reset, start/pause, hide and the video switch pass through
 * request(), which sets the shared word and then notifies the window; init sets the word without
 * notifying. Length and position come from the same player lookup, so both fall back to 0
 * together. The switch is the one call that waits for the window to change the word, and its time
 * limit is measured with a replaceable clock.
 */
#include "core/ambsim/vidplay.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/ambsim/ambsim_shared.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/shared_field.h"

namespace
{

typedef tTovixAlgCoreAmbsimVidplay tVidplay;

// This table is both defaulted and read at init. The file name stays in the separate table below,
// so reading the configuration cannot overwrite the name handed to init.
const tTovixAlgCoreParam kVidplaySettings[] = {
    TOVIX_PARAM(tVidplay, bActive, "bActive").byDefault(1),
};
const tTovixAlgCoreParamTable kVidplayTable = TOVIX_PARAM_TABLE("Video player settings", kVidplaySettings);
const tTovixAlgCoreParamTable* const kVidplayTables[] = {&kVidplayTable};
// Written for the file's reader only: the scenario names the video.
const tTovixAlgCoreParam kVidplayShown[] = {
    TOVIX_PARAM(tVidplay, pcFileName, "pcFileName"),
};
const tTovixAlgCoreParamTable kVidplayShownTable = TOVIX_PARAM_TABLE("Video player, written only", kVidplayShown);

const tTovixAlgCoreModuleType kVidplayType =
    TOVIX_MODULE_TYPE(tVidplay, "Vidplay", "Video player", TOVIX_MODULE_PROFILER_UNDER_PARENT, nullptr, 0,
                      kVidplayTables, TOVIX_MODULE_COUNT(kVidplayTables));

int64_t steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Atomic, so the clock can be replaced while a switch on another thread loads it.
std::atomic<TovixAlgCoreAmbsimVidplayClock> g_pfClock{&steadyNanoseconds};

// Channel 0 of the loudspeaker player, or null when the ambiance signals or
// their loudspeaker player do not exist.
const tTovixAlgCoreCommonWavreader* lspPlayer(const tVidplay* ps)
{
    // The channel count is checked as well, because the position update indexes element 0 of the
    // player's channels directly.
    if (ps->psAmbsig == nullptr || ps->psAmbsig->psWavreaderLsp == nullptr ||
        ps->psAmbsig->psWavreaderLsp->iNumChannels < 1)
        return nullptr;
    return ps->psAmbsig->psWavreaderLsp;
}

T_INT toMilliseconds(T_INT iSamples, T_FLOAT fSampleRate)
{
    // Dividing in floating point keeps the fraction until the final cast, which truncates: at
    // 48000 Hz, 72000 samples give 1500 ms and 100 samples give 2 ms. The rate must be above zero,
    // which init enforces.
    return static_cast<T_INT>(static_cast<T_FLOAT>(iSamples) / fSampleRate * 1000.0f);
}

void updateLength(tVidplay* ps)
{
    const tTovixAlgCoreCommonWavreader* psPlayer = lspPlayer(ps);
    const T_INT iSamples = psPlayer != nullptr ? TovixAlgCoreCommonWavreaderGetChannelLength(psPlayer, 0) : 0;
    TovixAlgCoreFieldStore(&ps->iLengthMs, toMilliseconds(iSamples, ps->fSampleRate));
}

void copyName(tVidplay* ps, const char* pcFileName)
{
    // The size limit cuts a long name to 255 characters plus the terminator; a null name is stored
    // as an empty one.
    std::snprintf(ps->pcFileName, sizeof(ps->pcFileName), "%s", pcFileName != nullptr ? pcFileName : "");
}

// Writes the request into the word, logs it and tells the window.
void request(tVidplay* ps, int iState, const char* pcMessage)
{
    // The word must be stored before the notification, since the window's handler reads it to
    // learn what is wanted. It holds a single value, so a second request replaces one that has not
    // been read yet.
    TovixAlgCoreFlagStore(&ps->iVideoPlayerState, iState);
    TovixAlgCoreMessage(pcMessage, TOVIX_MESSAGE_DEBUG);
    TovixAlgCoreNotifyGui(TOVIX_VIDPLAY_REQUEST_WINDOW);
}

}  // namespace

const tTovixAlgCoreParamTable* TovixAlgCoreAmbsimVidplayShownTable()
{
    return &kVidplayShownTable;
}

const tTovixAlgCoreModuleType* TovixAlgCoreAmbsimVidplayGetType()
{
    return &kVidplayType;
}

void TovixAlgCoreAmbsimVidplaySetClock(TovixAlgCoreAmbsimVidplayClock pfClock)
{
    // A switch that is already waiting keeps the clock it loaded at its start; the new one applies
    // from the next switch.
    g_pfClock.store(pfClock != nullptr ? pfClock : &steadyNanoseconds);
}

tTovixAlgCoreAmbsimVidplay* TovixAlgCoreAmbsimVidplayInit(tTovixAlgCoreMemManagement* psMemParent,
                                                          tTovixAlgCoreProfiler* psProfilerParent,
                                                          const tTovixAlgCoreConfig* psList,
                                                          tTovixAlgCoreAmbsimAmbsig* psAmbsig, const char* pcKey,
                                                          const char* pcDescription, const char* pcPrefix,
                                                          T_INT iFrameshift, T_FLOAT fSampleRate,
                                                          const char* pcFileName, T_INT iPosAinSeconds,
                                                          T_INT iPosBinSeconds)
{
    (void)pcDescription;
    // Written as a negated comparison so that a NaN rate is rejected too, along with zero and
    // negative rates.
    if (iFrameshift < 1 || !(fSampleRate > 0.0f))
        return nullptr;
    char acPrefix[TOVIX_AMBSIM_PREFIX_SIZE];
    TovixAlgCoreAmbsimJoinPrefix(acPrefix, pcPrefix, pcKey);
    tVidplay* ps = TovixAlgCoreModuleCreate<tVidplay>(&kVidplayType, psMemParent, psProfilerParent, iFrameshift,
                                                      fSampleRate, pcKey);
    if (ps == nullptr)
        return nullptr;
    TovixAlgCoreParamTableSetDefaults(&kVidplayTable, ps, iFrameshift, fSampleRate);
    ps->iFrameshift = iFrameshift;
    ps->fSampleRate = fSampleRate;
    copyName(ps, pcFileName);
    ps->iPosAinSeconds = iPosAinSeconds;
    ps->iPosBinSeconds = iPosBinSeconds;
    ps->psAmbsig = psAmbsig;
    // Needs the sample rate and the ambiance signals stored above, as it reads both through the
    // module.
    updateLength(ps);
    TovixAlgCoreParamTableRead(&kVidplayTable, ps, acPrefix, psList, iFrameshift, fSampleRate);
    TovixAlgCoreFlagStore(&ps->iVideoPlayerState, TOVIX_VIDPLAY_OPEN_FILE);
    return ps;
}

void TovixAlgCoreAmbsimVidplayUpdatePosition(tTovixAlgCoreAmbsimVidplay* ps)
{
    const tTovixAlgCoreCommonWavreader* psPlayer = lspPlayer(ps);
    const T_INT iSamples = psPlayer != nullptr ? psPlayer->psWaveAbstraction[0].iPlayPos : 0;
    TovixAlgCoreFieldStore(&ps->iPositionMs, toMilliseconds(iSamples, ps->fSampleRate));
}

int TovixAlgCoreAmbsimVidplayReset(tTovixAlgCoreAmbsimVidplay* ps)
{
    // Only the length is refreshed here; the published position keeps its value until the next
    // position update.
    updateLength(ps);
    request(ps, TOVIX_VIDPLAY_OPEN_FILE, "Ambsim: Open new video.");
    return 0;
}

void TovixAlgCoreAmbsimVidplayStartPause(tTovixAlgCoreAmbsimVidplay* ps)
{
    request(ps, TOVIX_VIDPLAY_START, "Ambsim: Start/Pause video playback.");
}

void TovixAlgCoreAmbsimVidplayToggleHide(tTovixAlgCoreAmbsimVidplay* ps)
{
    request(ps, TOVIX_VIDPLAY_HIDE, "Ambsim: Hide/Show video playback.");
}

void TovixAlgCoreAmbsimVidplaySwitchVideo(tTovixAlgCoreAmbsimVidplay* ps, const char* pcFileName)
{
    copyName(ps, pcFileName);
    // Storing the stop request also overwrites a READY left over from before, so the loop below
    // cannot end on an old answer.
    request(ps, TOVIX_VIDPLAY_STOP, "Ambsim: Stop video playback.");
    // The window answers 1 once it has stopped.  Without a window (or when
    // the request was dropped) nobody does: the wait is bounded.
    const TovixAlgCoreAmbsimVidplayClock pfClock = g_pfClock.load();
    const int64_t iStart = pfClock();
    // Widened to 64 bits before multiplying: 2000 ms become 2000000000 ns, close to the top of a
    // 32-bit int, so a limit from 2148 ms up would overflow without the cast.
    const int64_t iLimit = static_cast<int64_t>(TOVIX_VIDPLAY_SWITCH_WAIT_MS) * 1000000;
    while (TovixAlgCoreFlagLoad(&ps->iVideoPlayerState) != TOVIX_VIDPLAY_READY)
    {
        // The word is tested before the time, so an answer that has arrived is accepted even when
        // the limit has passed. Only the difference counts, so the clock may start at any value.
        if (pfClock() - iStart >= iLimit)
        {
            TovixAlgCoreMessage("Ambsim: The video player did not confirm the stop; the new video is opened anyway.",
                                TOVIX_MESSAGE_WARNING);
            break;
        }
        std::this_thread::yield();
    }
    // Reached after a confirmed stop and after a timeout alike; the name was copied before the
    // stop request, so the window finds the new one.
    request(ps, TOVIX_VIDPLAY_OPEN_FILE, "Ambsim: Open new video.");
}

int TovixAlgCoreAmbsimVidplayFree(tTovixAlgCoreAmbsimVidplay* ps)
{
    if (ps == nullptr)
        return 0;
    return TovixAlgCoreModuleDestroy(&kVidplayType, ps);
}
