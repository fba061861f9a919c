/*
 * Plays and records through PortAudio. initDevice initialises the library, selects devices, opens
 * the stream and checks the mixer; start lets the stream run, and PortAudio then calls
 * paStreamCallback, which passes each buffer to processBuffer. readIni has to come before
 * initDevice to have a say in which driver is used. The callback works on the frame arrays from
 * PortAudio's own thread, so the stream must be closed before those arrays are freed. PaState
 * holds the stream and the selection, which keeps PortAudio's types out of the class declaration.
 */
#include "io/io_portaudio.h"
#include "ini/ini_line_break.h"

#include "connections/common/ringbuffer.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "io/io_mixer_control.h"
#include "io/io_types.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

#include <portaudio.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// Pa_Initialize lists the devices: ALSA opens every PCM of its
// configuration, loading each PCM's plugin with the plugin's libraries (the
// a52 plugin brings the video codecs), runs their static constructors, and
// unloads them all again at Pa_Terminate.  What those constructors allocated
// is lost with its library, and the allocation stacks end in a library that
// is gone, so no LeakSanitizer rule by function or library name can match
// them.  The leak check leaves out what this one call allocates on this
// thread; Pa_Initialize runs nothing of ours.
PaError initializePortaudio()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    const PaError iResult = Pa_Initialize();
#if defined(__SANITIZE_ADDRESS__)
    // Switched on again whether or not the call succeeded; left off, it would hide later leaks of
    // this thread.
    __lsan_enable();
#endif
    return iResult;
}

struct DriverRow
{
    int iType;
    const char* pcName;
};

// io.ini names of the drivers, in the order the reader accepts them.
const DriverRow kDrivers[] = {{paASIO, "ASIO"}, {paDirectSound, "DirectSound"}, {paMME, "MME"}, {paWDMKS, "WDM"},
                              {paALSA, "ALSA"}, {paOSS, "OSS"},                 {paJACK, "JACK"}};

// Runs on PortAudio's thread. The stream is opened with paNonInterleaved, so both buffers are
// arrays of one sample pointer per channel, which is what the casts rely on. pUserData is the
// device that openStream passed. A buffer flagged for overflow or underflow is reported through
// noteXrun and still processed.
int paStreamCallback(const void* pInput, void* pOutput, unsigned long uFrames, const PaStreamCallbackTimeInfo*,
                     PaStreamCallbackFlags flags, void* pUserData)
{
    if ((flags & (paInputOverflow | paInputUnderflow | paOutputUnderflow | paOutputOverflow)) != 0)
        static_cast<IOPortaudio*>(pUserData)->noteXrun();
    static_cast<IOPortaudio*>(pUserData)->processBuffer(static_cast<const float* const*>(pInput),
                                                        static_cast<float* const*>(pOutput), uFrames);
    // Asks PortAudio to keep calling; the stream is ended from outside, by closeStream.
    return paContinue;
}

// A null record gives an empty name, so inputDeviceName and outputDeviceName can be asked before a
// selection or for a direction the card lacks.
QString deviceName(const PaDeviceInfo* psInfo)
{
    return psInfo != nullptr && psInfo->name != nullptr ? QString::fromUtf8(psInfo->name) : QString();
}

}  // namespace

// The two info pointers refer to PortAudio's own device records: they are not freed here and end
// with Pa_Terminate.
struct IOPortaudio::PaState
{
    // Null means there is no stream to start or close.
    PaStream* psStream = nullptr;
    const PaDeviceInfo* psInputInfo = nullptr;
    const PaDeviceInfo* psOutputInfo = nullptr;
    PaStreamParameters sInput{};
    PaStreamParameters sOutput{};
};

IOPortaudio::IOPortaudio(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent)
    : IOAbstract(psMemParent, psProfilerParent), m_pa(new PaState)
{
    configureRole();
}

// pMixer may be null: if analog gain control is enabled, configureOsc then switches it off and
// initDevice fails.
IOPortaudio::IOPortaudio(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                         IOSoundcardMixerControl* pMixer)
    : IOAbstract(psMemParent, psProfilerParent), m_pa(new PaState), m_pMixer(pMixer)
{
    configureRole();
}

IOPortaudio::IOPortaudio(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                         float fMasterSampleRateIn, float fMasterFrameshiftIn)
    : IOAbstract(psMemParent, psProfilerParent, fMasterSampleRateIn, fMasterFrameshiftIn), m_pa(new PaState)
{
    configureRole();
}

IOPortaudio::IOPortaudio(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                         float fMasterSampleRateIn, float fMasterFrameshiftIn, IOSoundcardMixerControl* pMixer)
    : IOAbstract(psMemParent, psProfilerParent, fMasterSampleRateIn, fMasterFrameshiftIn), m_pa(new PaState),
      m_pMixer(pMixer)
{
    configureRole();
}

IOPortaudio::~IOPortaudio()
{
    // The stream goes first: its callback uses the arrays that freeBuffers releases, and closing
    // it needs a library that is still initialised.
    closeStream();
    // Undoes this device's own initialisations only: another user of
    // PortAudio in the process keeps its library.
    for (; m_iInitialisations > 0; m_iInitialisations--)
        Pa_Terminate();
    freeBuffers();
}

// A type outside the table gives an empty name, not null; writeIni tests for that and leaves the
// driver line out.
const char* IOPortaudio::driverName(int iType)
{
    for (const DriverRow& r : kDrivers)
        if (r.iType == iType)
            return r.pcName;
    return "";
}

// The match is exact and case-sensitive: "ALSA" is found, "alsa" gives -1. The types in the table
// are not negative, so -1 is free to mean unknown.
int IOPortaudio::driverType(const char* pcName)
{
    if (pcName == nullptr)
        return -1;
    for (const DriverRow& r : kDrivers)
        if (std::strcmp(r.pcName, pcName) == 0)
            return r.iType;
    return -1;
}

void IOPortaudio::configureRole()
{
    eIOType = IO_PA;
    qsModuleName = QStringLiteral("Soundcard");
    if (bIsMaster)
    {
        iFrameshift = iMasterFrameshift = 64;
        fSampleRate = fMasterSampleRate = 44100.0f;
        logMessage(QStringLiteral("is master IO module."), TOVIX_MESSAGE_INFO);
    }
    else
    {
        // A slave runs at the timing handed to its constructor, so that its frames match the
        // master's.
        iFrameshift = iMasterFrameshift;
        fSampleRate = fMasterSampleRate;
        logMessage(QStringLiteral("initialized as slave IO."), TOVIX_MESSAGE_INFO);
    }
    iNumInputs = -1;
    iNumOutputs = -1;
    // The starting choice until readIni finds a driver name. Where the library has no ASIO,
    // selectDevices turns to the default devices.
    iDriverType = paASIO;
}

namespace
{

// The driver by its name; an empty name keeps the present driver, an
// unknown one too, with a warning.
int parseDriver(void* pvField, const char* pcText)
{
    if (pcText[0] == '\0')
        return 0;
    const int iType = IOPortaudio::driverType(pcText);
    if (iType < 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Unknown audio driver model %s.", pcText);
    else
        *static_cast<int*>(pvField) = iType;
    return 0;
}

void formatDriver(const void* pvField, char* pcText, int iSize)
{
    // A name longer than the buffer is cut and still ends in a zero byte. An unlisted type becomes
    // an empty text, which parseDriver takes as no change.
    std::snprintf(pcText, static_cast<size_t>(iSize), "%s", IOPortaudio::driverName(*static_cast<const int*>(pvField)));
}

}  // namespace

const tTovixAlgCoreParamTable* IOPortaudio::paramTable()
{
    typedef IOPortaudio T;
    // Static because the caller receives a pointer to the table. Parser and formatter form a pair:
    // the name that writeIni writes is one that readIni accepts.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_CUSTOM(T, iDriverType, "pcAudioDriver", parseDriver, formatDriver).bare(),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Sound card device", kParams);
    return &kTable;
}

void IOPortaudio::readIni()
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("io.ini");
    // Without the list the driver type stays as it was, which for a new device is the value from
    // configureRole.
    if (psList == nullptr)
        return;
    TovixAlgCoreParamTableRead(paramTable(), this, "PA", psList, 1, 1.0f);
    TovixAlgCoreConfigFree(psList);
}

// The order matters: devices can be queried only after Pa_Initialize, the channel counts come from
// the selection, openStream uses the selected records, and configureOsc needs the name of the
// selected input.
int IOPortaudio::initDevice()
{
    if (initializePortaudio() != paNoError)
    {
        logMessage(QStringLiteral("Error initializing."), TOVIX_MESSAGE_ERROR);
        return -1;
    }
    // Counted only after success, since PortAudio wants one Pa_Terminate for each successful
    // Pa_Initialize. The destructor works the count off, also when a later step here fails.
    m_iInitialisations++;
    selectDevices();
    // A direction that was not selected has a zeroed record, so its count becomes 0 in place of
    // the -1 set by configureRole.
    iNumInputs = m_pa->sInput.channelCount;
    iNumOutputs = m_pa->sOutput.channelCount;
    if (openStream() < 0)
    {
        logMessage(QStringLiteral("Error in opening streams."), TOVIX_MESSAGE_ERROR);
        return -1;
    }
    if (configureOsc() < 0)
    {
        logMessage(QStringLiteral("Error configure OSC."), TOVIX_MESSAGE_ERROR);
        return -1;
    }
    return 0;
}

// Looks first at the host API of iDriverType, or at the library's default devices if that API is
// absent, then at the default host API if neither direction was found. Giving up leaves both
// channel counts at 0, which makes openStream fail. iDriverType may change on the way to the API
// found, and writeIni then writes that one.
void IOPortaudio::selectDevices()
{
    PaState& s = *m_pa;
    s.psInputInfo = nullptr;
    s.psOutputInfo = nullptr;
    s.sInput = PaStreamParameters{};
    s.sOutput = PaStreamParameters{};
    // A zeroed record would name device 0, which can be a real device, so the mark for no device
    // is set explicitly.
    s.sInput.device = paNoDevice;
    s.sOutput.device = paNoDevice;

    // A host API without a default device in one direction reports paNoDevice, for which
    // Pa_GetDeviceInfo returns null. The other direction is kept.
    auto takeDefaults = [&s](PaHostApiIndex iHost) {
        const PaHostApiInfo* psHost = Pa_GetHostApiInfo(iHost);
        s.psInputInfo = psHost != nullptr ? Pa_GetDeviceInfo(psHost->defaultInputDevice) : nullptr;
        s.psOutputInfo = psHost != nullptr ? Pa_GetDeviceInfo(psHost->defaultOutputDevice) : nullptr;
    };
    // The type is a fixed identifier, the index a position in this library's list; a negative
    // result means the API is not there.
    const PaHostApiIndex iIndex = Pa_HostApiTypeIdToHostApiIndex(static_cast<PaHostApiTypeId>(iDriverType));
    if (iIndex < 0)
    {
        logMessage(QStringLiteral("Device type not available, try to load default device."), TOVIX_MESSAGE_DEBUG);
        s.psInputInfo = Pa_GetDeviceInfo(Pa_GetDefaultInputDevice());
        s.psOutputInfo = Pa_GetDeviceInfo(Pa_GetDefaultOutputDevice());
        // Either direction can tell the host API, since a card may have just one of them.
        const PaDeviceInfo* psAny = s.psInputInfo != nullptr ? s.psInputInfo : s.psOutputInfo;
        if (psAny != nullptr)
        {
            const PaHostApiInfo* psHost = Pa_GetHostApiInfo(psAny->hostApi);
            if (psHost != nullptr)
                iDriverType = psHost->type;
        }
    }
    else
        takeDefaults(iIndex);

    // A card with only one direction (no default input, or no default
    // output) is opened for that direction alone; only a driver without
    // any default device falls back.
    if (s.psInputInfo == nullptr && s.psOutputInfo == nullptr)
    {
        // The fallback is the platform's default host API (DirectSound
        // where these defaults come from).
        const PaHostApiIndex iDefault = Pa_GetDefaultHostApi();
        const PaHostApiInfo* psDefault = iDefault >= 0 ? Pa_GetHostApiInfo(iDefault) : nullptr;
        const QString name = psDefault != nullptr && psDefault->name != nullptr ? QString::fromUtf8(psDefault->name)
                                                                                : QStringLiteral("DirectSound");
        logMessage(QStringLiteral("Default device not available. Fallback to %1.").arg(name), TOVIX_MESSAGE_WARNING);
        if (psDefault != nullptr)
        {
            iDriverType = psDefault->type;
            takeDefaults(iDefault);
        }
        if (psDefault == nullptr || (s.psInputInfo == nullptr && s.psOutputInfo == nullptr))
        {
            logMessage(QStringLiteral("No %1 device available. Giving up.").arg(name), TOVIX_MESSAGE_ERROR);
            s.psInputInfo = nullptr;
            s.psOutputInfo = nullptr;
            return;
        }
    }
    if (s.psInputInfo != nullptr && s.psOutputInfo != nullptr && s.psInputInfo->hostApi != s.psOutputInfo->hostApi)
    {
        // Nothing can be opened across two host APIs: the selection ends as
        // in the give-up case, so the open fails.
        logMessage(QStringLiteral("Input and output device types differ."), TOVIX_MESSAGE_ERROR);
        s.psInputInfo = nullptr;
        s.psOutputInfo = nullptr;
        return;
    }
    if (s.psInputInfo != nullptr)
        logMessage(QStringLiteral("Input device: %1").arg(deviceName(s.psInputInfo)), TOVIX_MESSAGE_INFO);
    else
        logMessage(QStringLiteral("No input device: the stream is opened for output only."), TOVIX_MESSAGE_INFO);
    if (s.psOutputInfo != nullptr)
        logMessage(QStringLiteral("Output device: %1").arg(deviceName(s.psOutputInfo)), TOVIX_MESSAGE_INFO);
    else
        logMessage(QStringLiteral("No output device: the stream is opened for input only."), TOVIX_MESSAGE_INFO);

    // Looked up again because the fallbacks above may have changed iDriverType; the device numbers
    // below are taken from this API.
    const PaHostApiInfo* psHost =
        Pa_GetHostApiInfo(Pa_HostApiTypeIdToHostApiIndex(static_cast<PaHostApiTypeId>(iDriverType)));
    if (psHost == nullptr)
    {
        s.psInputInfo = nullptr;
        s.psOutputInfo = nullptr;
        return;
    }
    // One float array per channel, the layout that paStreamCallback casts to.
    const PaSampleFormat format = paFloat32 | paNonInterleaved;
    if (s.psInputInfo != nullptr)
    {
        s.sInput.device = psHost->defaultInputDevice;
        // Takes all the channels the device offers: a card with 18 inputs leads to iNumInputs =
        // 18.
        s.sInput.channelCount = s.psInputInfo->maxInputChannels;
        s.sInput.sampleFormat = format;
        const PaDeviceInfo* psIn = Pa_GetDeviceInfo(s.sInput.device);
        // The low latency is a suggestion to PortAudio; startStream reads back the value reached.
        s.sInput.suggestedLatency = psIn != nullptr ? psIn->defaultLowInputLatency : 0.0;
        s.sInput.hostApiSpecificStreamInfo = nullptr;
    }
    if (s.psOutputInfo != nullptr)
    {
        s.sOutput.device = psHost->defaultOutputDevice;
        s.sOutput.channelCount = s.psOutputInfo->maxOutputChannels;
        s.sOutput.sampleFormat = format;
        const PaDeviceInfo* psOut = Pa_GetDeviceInfo(s.sOutput.device);
        s.sOutput.suggestedLatency = psOut != nullptr ? psOut->defaultLowOutputLatency : 0.0;
        s.sOutput.hostApiSpecificStreamInfo = nullptr;
    }
}

int IOPortaudio::openStream()
{
    PaState& s = *m_pa;
    // A direction without channels is left out: PortAudio refuses a
    // parameter record with no channels, which would fail the whole stream.
    const PaStreamParameters* psIn = s.sInput.channelCount > 0 ? &s.sInput : nullptr;
    const PaStreamParameters* psOut = s.sOutput.channelCount > 0 ? &s.sOutput : nullptr;
    // Set in advance so that a selection with no channels at all takes the error path below
    // without a library call.
    PaError err = paInvalidChannelCount;
    // The stream is asked for exactly iFrameshift frames per buffer, so one callback handles one
    // frame of this device.
    if (psIn != nullptr || psOut != nullptr)
        err = Pa_OpenStream(&s.psStream, psIn, psOut, static_cast<double>(fSampleRate),
                            static_cast<unsigned long>(iFrameshift), paNoFlag, &paStreamCallback, this);
    if (err != paNoError)
    {
        logMessage(QStringLiteral("Failed to open audio stream."), TOVIX_MESSAGE_ERROR);
        logMessage(QString::fromUtf8(Pa_GetErrorText(err)), TOVIX_MESSAGE_ERROR);
        // Keeps startStream and closeStream away from a stream that was never opened.
        s.psStream = nullptr;
        TovixAlgCoreNotifyGui("Tovix.System.Stop");
        return -1;
    }
    return 0;
}

// With gain control off there is nothing to check. Otherwise a missing mixer or an unsupported
// card clears the flag and returns -1, which initDevice passes on as a failure. The card is judged
// by its input device, as the gains are input gains.
int IOPortaudio::configureOsc()
{
    if (!bAnalogGainControlEnabled)
        return 0;
    if (m_pMixer == nullptr)
    {
        bAnalogGainControlEnabled = 0;
        logMessage(QStringLiteral("No OSC connection enabled."), TOVIX_MESSAGE_WARNING);
        return -1;
    }
    if (!m_pMixer->isSoundcardSupported(inputDeviceName()))
    {
        bAnalogGainControlEnabled = 0;
        logMessage(QStringLiteral("OSC control for soundcard not supported."), TOVIX_MESSAGE_WARNING);
        return -1;
    }
    return 0;
}

int IOPortaudio::start()
{
    // start returns 0 even if this fails; a failed start shows in the log, in the GUI notification
    // and in hasStream turning false.
    startStream();
    return 0;
}

void IOPortaudio::startStream()
{
    PaState& s = *m_pa;
    if (s.psStream == nullptr)
        return;
    const PaError err = Pa_StartStream(s.psStream);
    if (err != paNoError)
    {
        logMessage(QStringLiteral("Failed to start audio stream."), TOVIX_MESSAGE_ERROR);
        logMessage(QString::fromUtf8(Pa_GetErrorText(err)), TOVIX_MESSAGE_ERROR);
        // The stream is still open: it is closed, not only forgotten.
        Pa_CloseStream(s.psStream);
        s.psStream = nullptr;
        TovixAlgCoreNotifyGui("Tovix.System.Stop");
        return;
    }
    logMessage(QStringLiteral("Audio connection established."), TOVIX_MESSAGE_INFO);
    // PortAudio reports seconds: 0.0058 is logged as 5.80 ms, while the fields keep the seconds.
    // Without stream information both latencies are 0.
    const PaStreamInfo* psInfo = Pa_GetStreamInfo(s.psStream);
    const double dIn = psInfo != nullptr ? psInfo->inputLatency : 0.0;
    const double dOut = psInfo != nullptr ? psInfo->outputLatency : 0.0;
    logMessage(QString::asprintf("Input latency: %.2f ms", dIn * 1000.0), TOVIX_MESSAGE_INFO);
    logMessage(QString::asprintf("Output latency: %.2f ms", dOut * 1000.0), TOVIX_MESSAGE_INFO);
    fInputLatency = static_cast<float>(dIn);
    fOutputLatency = static_cast<float>(dOut);
    // Stored after the latencies, so a thread that sees true here also sees them. The callback may
    // already be running by now.
    m_bRunning.store(true);
}

// Can be called again after a close, as the destructor does: with no stream left it ends after the
// log message.
void IOPortaudio::closeStream()
{
    PaState& s = *m_pa;
    m_bRunning.store(false);
    logMessage(QStringLiteral("Try to close audio connection."), TOVIX_MESSAGE_INFO);
    if (s.psStream == nullptr)
        return;
    // Pa_IsStreamStopped gives 0 for a stream that has not been stopped, and just then
    // Pa_StopStream is called, since stopping a stopped stream is an error in PortAudio.
    // Pa_StopStream waits for pending buffers to finish.
    if (Pa_IsStreamStopped(s.psStream) == 0 && Pa_StopStream(s.psStream) != paNoError)
    {
        logMessage(QStringLiteral("Failed stopping stream."), TOVIX_MESSAGE_INFO);
        return;
    }
    // The pointer is dropped only after a successful close, so after a failure hasStream stays
    // true and the close can be tried again.
    if (Pa_CloseStream(s.psStream) != paNoError)
        logMessage(QStringLiteral("Failed closing stream."), TOVIX_MESSAGE_INFO);
    else
    {
        logMessage(QStringLiteral("Audio connection closed."), TOVIX_MESSAGE_INFO);
        s.psStream = nullptr;
    }
}

bool IOPortaudio::hasStream() const
{
    return m_pa->psStream != nullptr;
}

QString IOPortaudio::inputDeviceName() const
{
    return deviceName(m_pa->psInputInfo);
}

QString IOPortaudio::outputDeviceName() const
{
    return deviceName(m_pa->psOutputInfo);
}

void IOPortaudio::callFrameCallback()
{
    if (frameCallback)
        frameCallback(isProcessingActive() ? 1 : 0);
}

// Handles one buffer on the callback thread. The input is conditioned before it enters the ring,
// and the frame callback runs between writing that ring and reading the output ring, so output
// produced inside the callback can go out with the same buffer.
void IOPortaudio::processBuffer(const float* const* ppfIn, float* const* ppfOut, unsigned long uFrames)
{
    // Relaxed order is enough, as the counter publishes no other data.
    m_iCallbacks.fetch_add(1, std::memory_order_relaxed);
    // PortAudio delivers exactly the frames per buffer asked for; a shorter
    // buffer is padded with silence, a longer one is cut, so the frame
    // arrays are never overrun.
    const size_t F = static_cast<size_t>(iFrameshift);
    // With a frame shift of 64, a buffer of 48 gives n = 48 and 16 zeros of padding per input
    // channel; a buffer of 80 gives n = 64, and the last 16 output samples become silence.
    const size_t n = uFrames < F ? static_cast<size_t>(uFrames) : F;
    for (int c = 0; c < iNumInputs && mppfBufferIn != nullptr; c++)
    {
        if (ppfIn != nullptr && ppfIn[c] != nullptr)
            std::memcpy(mppfBufferIn[c], ppfIn[c], n * sizeof(float));
        else
            std::memset(mppfBufferIn[c], 0, n * sizeof(float));
        if (n < F)
            std::memset(mppfBufferIn[c] + n, 0, (F - n) * sizeof(float));
    }
    applyAnalogGainControl();
    applyInputProcessing();
    writeInputToRingbuffer();
    callFrameCallback();
    // An empty ring gives a frame of zeros.
    if (mppfBufferOut != nullptr)
        readOutputFromRingbuffer();
    applyOutputEqualizer();
    for (int c = 0; c < iNumOutputs && ppfOut != nullptr; c++)
    {
        if (ppfOut[c] == nullptr)
            continue;
        size_t k = 0;
        if (mppfBufferOut != nullptr)
        {
            std::memcpy(ppfOut[c], mppfBufferOut[c], n * sizeof(float));
            k = n;
        }
        // Silences what the copy did not fill: the tail of a longer buffer, or the whole channel
        // when there are no output arrays. The card would otherwise play whatever the memory held.
        if (static_cast<size_t>(uFrames) > k)
            std::memset(ppfOut[c] + k, 0, (static_cast<size_t>(uFrames) - k) * sizeof(float));
    }
}

// Gains are linear factors sent as dB: 1 gives 0 dB, 2 about 6.02 dB, 0.5 about -6.02 dB. Zero and
// negative factors have no finite dB value, so nothing is sent for that channel.
void IOPortaudio::sendAnalogGains()
{
    if (m_pMixer == nullptr || mpfGains == nullptr)
        return;
    for (int i = 0; i < iNumInputs; i++)
        if (mpfGains[i] > 0.0f)
            m_pMixer->sendInputGain(i, 20.0f * std::log10(mpfGains[i]));
}

QString IOPortaudio::writeIni()
{
    // Must be the prefix that readIni passes to the table reader, or the driver line would not be
    // found again.
    const QString P = QStringLiteral("PA");
    const QString rule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
    QString t;
    t += rule + kCrLf;
    t += QStringLiteral("% Portaudio ") + kCrLf;
    t += rule + kCrLf;
    t += generateIniSection();
    t += QStringLiteral("% Audio driver selection (options are 'ASIO', 'DirectSound', 'MME', 'WDM', 'ALSA', 'OSS', "
                        "or 'JACK')") +
         kCrLf;
    if (driverName(iDriverType)[0] != '\0')
        t += IniParamWriter(paramTable(), this, P).line(&iDriverType);
    t += kCrLf;
    t += QStringLiteral("% These params only apply when the module is not master ") + kCrLf;
    // This table describes fields of the base class, so the writer is given the base part of the
    // object.
    const IniParamWriter w(slaveParamTable(), static_cast<const IOAbstract*>(this), P);
    t += w.line(&fSampleRate);
    t += w.line(&iFrameshift);
    t += kCrLf;
    return t;
}
