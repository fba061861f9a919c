#ifndef TOVIX_IO_IO_PORTAUDIO_H
#define TOVIX_IO_IO_PORTAUDIO_H

// Sound-card device through PortAudio: the usual master.  PortAudio's audio
// callback delivers every frame (frames per buffer = the frame shift, 32-bit
// float samples, one buffer per channel); the callback runs the base's input
// chain, hands the frame to the I/O manager's frame callback through the
// base's rings, takes the processed frame back, runs the output equaliser
// and gives it to the card.  The card therefore paces the whole system.
//
// The device always uses the default input and output device of one host
// API ("driver"): ASIO by default; DirectSound, MME, WDM, ALSA, OSS and JACK
// by name in io.ini.  A driver that is missing falls back to the system's
// default devices; when those are missing too, to the default host API
// (DirectSound on the platform the defaults were written for).  The stream
// uses all channels of the chosen devices; a direction without channels is
// opened without that direction.
//
// Threads: the callback runs on PortAudio's audio thread and shares only the
// rings, the processing-active flag and the frame callback with the rest;
// everything else runs on the start-up job.  Nothing in the callback
// allocates, locks or waits (ring operations with a time-out of 0).

#include <atomic>
#include <memory>

#include "io/io_abstract.h"

class IOSoundcardMixerControl;

class IOPortaudio : public IOAbstract
{
public:
    IOPortaudio(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent);
    IOPortaudio(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                IOSoundcardMixerControl* pMixer);
    IOPortaudio(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                float fMasterSampleRate, float fMasterFrameshift);
    IOPortaudio(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                float fMasterSampleRate, float fMasterFrameshift, IOSoundcardMixerControl* pMixer);
    ~IOPortaudio() override;

    void configureRole() override;
    int initDevice() override;
    void readIni() override;
    int start() override;
    int reset() override { return 0; }
    void sendAnalogGains() override;
    QString writeIni() override;
    // The sound card's own keys (prefix "PA").
    static const tTovixAlgCoreParamTable* paramTable();
    void callFrameCallback() override;
    bool callReadyCallback() override { return readyCallback ? readyCallback() : true; }
    void activate() override { setProcessingActive(true); }
    void deactivate() override { setProcessingActive(false); }

    void selectDevices();
    int openStream();
    int configureOsc();
    void startStream();
    void closeStream();
    QString inputDeviceName() const;
    QString outputDeviceName() const;
    bool isRunning() const { return m_bRunning.load(); }
    bool hasStream() const;
    // The audio callback's work on one buffer of uFrames frames (one
    // pointer per channel; null pointers for a direction without channels).
    void processBuffer(const float* const* ppfIn, float* const* ppfOut, unsigned long uFrames);
    // Buffers the callback has handled.
    long long callbackCount() const { return m_iCallbacks.load(std::memory_order_relaxed); }
    // Buffers the driver flagged as late or lost (an input overflow or an
    // output underflow: the card's xruns; one xrun of a server whose period
    // holds several frames flags each of them).
    long long xrunCount() const { return m_iXruns.load(std::memory_order_relaxed); }
    void noteXrun() { m_iXruns.fetch_add(1, std::memory_order_relaxed); }

    // Driver (host-API type id): 1 DirectSound, 2 MME, 3 ASIO, 7 OSS,
    // 8 ALSA, 11 WDM, 12 JACK.
    int iDriverType = 3;
    // The driver's io.ini name, "" for a type without one; and the type of
    // a name (case-sensitive), -1 for an unknown name.
    static const char* driverName(int iType);
    static int driverType(const char* pcName);

private:
    struct PaState;

    std::unique_ptr<PaState> m_pa;
    std::atomic<bool> m_bRunning{false};
    std::atomic<long long> m_iCallbacks{0};
    std::atomic<long long> m_iXruns{0};
    IOSoundcardMixerControl* m_pMixer = nullptr;
    int m_iInitialisations = 0;  // successful Pa_Initialize calls of this device
};

#endif
