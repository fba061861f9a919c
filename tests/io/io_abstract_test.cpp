// The synchronous device base with a device of our own: master and slave
// roles, the chain read from io.ini, a slave's rate conversion under the
// master, the ring transfer and the failure messages.

#include "io/io_abstract.h"

#include "connections/common/ringbuffer.h"
#include "core/common/aagc.h"
#include "core/common/calibpower.h"
#include "core/common/conv_diag.h"
#include "core/common/equalizer_fir.h"
#include "core/common/equalizer_peak.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "io/common_aagc.h"
#include "io/common_calibpower.h"
#include "io/io_types.h"
#include "ini/equalizer_sections.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace io_io_abstract_test {

namespace
{

const double kPi = 3.14159265358979323846;

// Tests that call this helper name their device m, first or second, because a local variable named
// s, as in the slave tests, hides the function.
std::string s(const QString& q)
{
    return q.toStdString();
}

// A device driven by the test thread: the test fills mppfBufferIn and runs
// the frame loop; analog gains sent are recorded.
class ScriptedIODevice : public IOAbstract
{
public:
    // configureRole() is called here and not left to the base constructor, where a virtual call
    // would not reach this override. It has to follow the initialisers, since it copies m_iInputs
    // and m_iOutputs into the channel counts.
    ScriptedIODevice(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, int iInputs, int iOutputs)
        : IOAbstract(psMem, psProfiler), m_iInputs(iInputs), m_iOutputs(iOutputs)
    {
        configureRole();
    }
    // The slave form hands the master's rate and frameshift to the base. configureRole() takes
    // them over as the device's own, and keys in io.ini can replace them during init().
    ScriptedIODevice(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler, float fMasterRate,
                     float fMasterFrameshift, int iInputs, int iOutputs)
        : IOAbstract(psMem, psProfiler, fMasterRate, fMasterFrameshift), m_iInputs(iInputs), m_iOutputs(iOutputs)
    {
        configureRole();
    }
    // Runs while the derived object still exists, before the IOAbstract part is destroyed.
    ~ScriptedIODevice() override { freeBuffers(); }

    void configureRole() override
    {
        eIOType = IO_UDP;
        // This name is the prefix of the device's io.ini keys ("UDP fSampleRate"), of its modules'
        // keys ("UDPAagc bActive") and of its messages ("UDP: ..."). Changing it breaks the texts
        // the tests write and expect.
        qsModuleName = QStringLiteral("UDP");
        if (bIsMaster)
        {
            // A master defines the timing, so its own values and the master values are set
            // together. The slave branch below copies in the other direction, from the master
            // values to its own.
            iFrameshift = iMasterFrameshift = 64;
            fSampleRate = fMasterSampleRate = 44100.0f;
            logMessage("is master IO module.", TOVIX_MESSAGE_INFO);
        }
        else
        {
            logMessage("initialized as slave IO.", TOVIX_MESSAGE_INFO);
            fSampleRate = fMasterSampleRate;
            iFrameshift = iMasterFrameshift;
        }
        iNumInputs = m_iInputs;
        iNumOutputs = m_iOutputs;
    }
    // A test sets initResult between construction and init(). With -1 it makes init() fail at the
    // device-specific step.
    int initDevice() override { return initResult; }
    // Left empty because the base reads the keys these tests use. Rates, switches and equaliser
    // types from io.ini take effect without any code here.
    void readIni() override {}
    int start() override { return 0; }
    int reset() override { return 0; }
    void sendAnalogGains() override
    {
        // Appends the gains of all inputs on each call, not only the one that changed. Two calls
        // on a device with two inputs therefore leave four entries, ordered by call and then by
        // channel.
        for (int c = 0; c < iNumInputs; c++)
            sentGains.push_back(mpfGains[c]);
        sendCalls++;
    }
    QString writeIni() override { return generateIniSection(); }
    void callFrameCallback() override
    {
        // Only a master drives the processing, so a slave returns without a call even when a
        // callback is set. The argument is 1 while processing is active and 0 otherwise; the
        // callbacks in these tests ignore it.
        if (bIsMaster && frameCallback)
            frameCallback(isProcessingActive() ? 1 : 0);
    }
    bool callReadyCallback() override { return true; }
    void activate() override { setProcessingActive(true); }
    void deactivate() override { setProcessingActive(false); }

    // Device side of one frame: input chain, ring, frame callback, output.
    void runFrame()
    {
        // The order matters. The input must be in the ring before the callback reads it, and the
        // output ring is read only after the callback has written to it, otherwise the output
        // would lag or be missing. The output equaliser comes last because it works on
        // mppfBufferOut, which the ring read has just filled.
        applyAnalogGainControl();
        applyInputProcessing();
        writeInputToRingbuffer();
        callFrameCallback();
        readOutputFromRingbuffer();
        applyOutputEqualizer();
    }

    int initResult = 0;
    int sendCalls = 0;
    std::vector<float> sentGains;

private:
    int m_iInputs;
    int m_iOutputs;
};

// Sample rows together with the float* array that the ring functions take. The pointers refer to
// the vectors in data, so a copy of a Rows would still point into the original, and resizing a row
// can leave its pointer dangling.
struct Rows
{
    Rows(int iRows, int iCols) : data(iRows, std::vector<float>(iCols, 0.0f))
    {
        for (auto& r : data)
            ptrs.push_back(r.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> ptrs;
};

// Gives each test its own configuration folder, memory root, profiler and IOManager context.
// Devices are made through master() and slave() and belong to the fixture, so a test must not
// delete them.
class IOAbstractTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The closing slash is needed because file names are appended directly, as in folder +
        // "io.ini".
        folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(folder));
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 64, 44100.0f);
        // Devices are created below this context and not directly below the root, so TearDown()
        // can look for leftovers of devices alone.
        psIo = TovixAlgCoreMemmanInit(psRoot, "IOManager", "IO Manager");
    }
    void TearDown() override
    {
        // Devices go first, since their contexts hang below psIo and they were given the root
        // profiler. After that the contexts are released in the reverse order of SetUp(): psIo,
        // the profiler, then the root it was made from.
        devices.clear();
        // The contexts form a list in which a child follows its parent with a greater iDepth. Once
        // the devices are gone, the entry after psIo must be absent or no deeper than psIo; a
        // deeper one would be a context that a device left behind.
        EXPECT_EQ(psIo->psNext == nullptr || psIo->psNext->iDepth <= psIo->iDepth, true) << "device contexts left";
        TovixAlgCoreMemmanDeinit(psIo);
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        m_config.reset();
    }
    // Call this before init() of the device that is to see the text.
    void writeIoIni(const std::string& text) { writeFileBytes(folder + "io.ini", text); }
    // Returns a device that is not yet initialised, so a test can still set initResult or the
    // callback. The pointer stays valid while further devices are added, because the vector holds
    // unique_ptrs, and ends with devices.clear().
    ScriptedIODevice* master(int iInputs, int iOutputs)
    {
        devices.emplace_back(new ScriptedIODevice(psIo, psRootProfiler, iInputs, iOutputs));
        devices.back()->configureMaster(64, 44100.0f);
        return devices.back().get();
    }
    // The slave is told 44100 Hz and 64 samples, the same values master() uses, although no master
    // device needs to exist for it.
    ScriptedIODevice* slave(int iInputs, int iOutputs)
    {
        devices.emplace_back(new ScriptedIODevice(psIo, psRootProfiler, 44100.0f, 64.0f, iInputs, iOutputs));
        return devices.back().get();
    }

    std::string folder;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreMemManagement* psIo = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    std::vector<std::unique_ptr<ScriptedIODevice>> devices;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
};

}  // namespace

// The master's rings hold one frame: a frame written on the device side is
// read by the frame callback, processed and back on the device side within
// the same frame.
TEST_F(IOAbstractTest, MasterPassesEachFrameThroughItsRingsWithinTheFrame)
{
    ScriptedIODevice* m = master(2, 2);
    ASSERT_EQ(m->init(), 0);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(m->psMemManagement), "UDP");
    EXPECT_EQ(m->bSampleRateConversion, 0);
    EXPECT_EQ(m->psBufferIn->iSize, 64);
    EXPECT_EQ(m->psBufferOut->iSize, 64);
    Rows core(2, 64);
    // An ASSERT inside the lambda leaves only the lambda, not the test. If the read fails, nothing
    // is written back and the comparison after runFrame() fails as well.
    m->frameCallback = [&](int) {
        ASSERT_TRUE(m->readInputFromRingbuffer(core.ptrs.data()));
        for (auto& row : core.data)
            for (float& x : row)
                x = -x;
        m->writeOutputToRingbuffer(core.ptrs.data());
    };
    for (int k = 0; k < 10; k++)
    {
        // Each sample value names its frame, channel and position: frame 3, channel 1, sample 5 is
        // 3105 and must come back as -3105. A stale frame, swapped channels or a shifted sample
        // would all show. The values are whole numbers that a float holds exactly, so they can be
        // compared for equality.
        for (int c = 0; c < 2; c++)
            for (int n = 0; n < 64; n++)
                m->mppfBufferIn[c][n] = static_cast<float>(k * 1000 + c * 100 + n);
        m->runFrame();
        for (int c = 0; c < 2; c++)
            for (int n = 0; n < 64; n++)
                ASSERT_EQ(m->mppfBufferOut[c][n], -static_cast<float>(k * 1000 + c * 100 + n));
    }
}

TEST_F(IOAbstractTest, SlaveAtTheMasterRateNeedsNoConversionAndReadsZerosWhenEmpty)
{
    ScriptedIODevice* s = slave(3, 1);
    ASSERT_EQ(s->init(), 0);
    EXPECT_EQ(s->bSampleRateConversion, 0);
    EXPECT_EQ(s->psSrcIn, nullptr);
    EXPECT_EQ(s->psBufferIn->iSize, 64);
    Rows in(3, 64);
    // A value other than zero is planted first, so the check below proves that a failed read
    // overwrites the caller's rows with zeros and does not just leave them alone.
    in.data[2][5] = 4.0f;
    EXPECT_FALSE(s->readInputFromRingbuffer(in.ptrs.data()));
    EXPECT_EQ(in.data[2][5], 0.0f);
    // A slave's frame callback calls nothing.
    bool bCalled = false;
    s->frameCallback = [&](int) { bCalled = true; };
    s->callFrameCallback();
    EXPECT_FALSE(bCalled);
}

// A 22.05 kHz slave with frames of 32 under a 44.1 kHz master with frames of
// 64: converters in both directions, rings of eight times the larger block,
// and a 1 kHz tone arrives at the master's rate with its level.
TEST_F(IOAbstractTest, SlaveAtHalfTheRateIsConvertedToTheMasterRate)
{
    writeIoIni("UDP fSampleRate = 22050\r\nUDP iFrameshift = 32\r\n");
    ScriptedIODevice* s = slave(1, 1);
    ASSERT_EQ(s->init(), 0);
    EXPECT_EQ(s->fSampleRate, 22050.0f);
    EXPECT_EQ(s->iFrameshift, 32);
    ASSERT_EQ(s->bSampleRateConversion, 1);
    ASSERT_NE(s->psSrcIn, nullptr);
    ASSERT_NE(s->psSrcOut, nullptr);
    // The converter's block can be larger than a frame, hence the maximum. The input ring is
    // counted at the master's rate and holds at least 8 x 64 = 512 samples, the output ring at the
    // slave's rate at least 8 x 32 = 256.
    EXPECT_EQ(s->psBufferIn->iSize, 8 * std::max(s->iFrameshiftInSRC, 64));
    EXPECT_EQ(s->psBufferOut->iSize, 8 * std::max(s->iFrameshiftOutSRC, 32));
    Rows master(1, 64);
    std::vector<float> received;
    long n0 = 0;
    for (int k = 0; k < 400; k++)
    {
        // n0 runs on across the blocks, so the tone has no phase jump at block borders that would
        // disturb the level measured below.
        for (int n = 0; n < 32; n++, n0++)
            s->mppfBufferIn[0][n] = static_cast<float>(0.5 * std::sin(2.0 * kPi * 1000.0 * n0 / 22050.0));
        s->writeInputToRingbuffer();
        // Reads until no full frame of 64 is left, as one slave block need not yield exactly one
        // master frame. In total 400 x 32 = 12800 samples go in and about 25600 come out, less the
        // rest in the ring.
        while (s->readInputFromRingbuffer(master.ptrs.data()))
            received.insert(received.end(), master.data[0].begin(), master.data[0].end());
    }
    // Two master samples per slave sample, less what is still in the ring.
    EXPECT_GE(received.size(), 2u * 32u * 400u - 2u * static_cast<size_t>(s->psBufferIn->iSize));
    // Level of the settled half: a sine of amplitude 0.5 has the RMS 0.3536.
    double dSum = 0.0;
    // The first half is left out so that the converter's start does not count towards the level.
    const size_t uHalf = received.size() / 2;
    for (size_t i = uHalf; i < received.size(); i++)
        dSum += static_cast<double>(received[i]) * received[i];
    EXPECT_NEAR(std::sqrt(dSum / static_cast<double>(received.size() - uHalf)), 0.5 / std::sqrt(2.0), 0.02);
}

TEST_F(IOAbstractTest, FailuresAreReportedWithTheDeviceName)
{
    struct Case
    {
        const char* name;
        const char* ini;
        bool slave;
        int initDevice;
        const char* message;
    };
    // The first case fails in the device's own step, the others in the set-up of the rates. At an
    // equal rate a different frameshift alone is already refused. The frameshift of 2000000000
    // still fits in an int, whose limit is 2147483647, so the value itself reaches the check.
    const Case cases[] = {
        {"device", "", false, -1, "UDP: Error in initializing module specific resources."},
        {"same rate, other frameshift", "UDP iFrameshift = 32\r\n", true, 0,
         "UDP: Error allocating samplerate conversion."},
        {"infinite rate", "UDP fSampleRate = inf\r\n", true, 0, "UDP: Invalid channel counts"},
        {"rate below 1 Hz", "UDP fSampleRate = 1e-30\r\n", true, 0, "UDP: Invalid channel counts"},
        {"frameshift beyond the core's", "UDP iFrameshift = 2000000000\r\n", true, 0,
         "UDP: Invalid channel counts"},
        // 44100 Hz / 1 Hz x 64 samples: blocks of 2.8 million samples.
        {"rate ratio beyond the converter", "UDP fSampleRate = 1\r\n", true, 0,
         "UDP: Error allocating samplerate conversion."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeIoIni(c.ini);
        // A new capture for each case, so that a message from an earlier case cannot satisfy the
        // check.
        MessageCapture capture;
        ScriptedIODevice* d = c.slave ? slave(1, 1) : master(1, 1);
        d->initResult = c.initDevice;
        EXPECT_EQ(d->init(), -1);
        EXPECT_TRUE(capture.contains(c.message, TOVIX_MESSAGE_ERROR)) << capture.dump();
        // Destroys the device whose init() has just failed, which also runs the clean-up of a
        // partly initialised device in each case.
        devices.clear();
    }
    MessageCapture capture;
    ScriptedIODevice* s = slave(1, 1);
    // The device is not initialised here, so io.ini, which still holds the last case, plays no
    // part. The frameshift of 64 checked below comes from the constructor.
    s->configureMaster(128, 48000.0f);
    EXPECT_TRUE(capture.contains("UDP: This module is not master. configureMaster() function call has no effect.",
                                 TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(s->iFrameshift, 64);
}

TEST_F(IOAbstractTest, MasterIgnoresRateKeysAndEqualizerTypesAreExactKeys)
{
    writeIoIni("UDP fSampleRate = 22050\r\nUDP iFrameshift = 32\r\nUDP eEqualizerInputType = fir\r\n"
               "UDP eEqualizerOutputType = FIR\r\n");
    ScriptedIODevice* m = master(1, 1);
    ASSERT_EQ(m->init(), 0);
    EXPECT_EQ(m->fSampleRate, 44100.0f);
    EXPECT_EQ(m->iFrameshift, 64);
    // The input was given "fir" in lower case, which is not taken as FIR and leaves the type at
    // BIQUAD. The output, given "FIR", changes.
    EXPECT_EQ(m->eEqualizerInputType, IO_EQ_BIQUAD);
    EXPECT_EQ(m->eEqualizerOutputType, IO_EQ_FIR);
}

// Every chain module switched on: the analog gain control divides by the
// initial gain (40) and announces it per controlled channel at reset, the
// equalisers at 0 dB pass, the calibration applies its gains.
TEST_F(IOAbstractTest, ChainWithEveryModuleRunsInItsOrder)
{
    // The two words are the floats 2 and 1, one gain per input channel, stored in little-endian
    // order. The file name starts with the device's name.
    writeFileBytes(folder + "UDPCalibpower_calibration.cfg", littleEndian32(0x40000000u) + littleEndian32(0x3f800000u));
    writeIoIni("UDP bAnalogGainControlEnabled = true\r\nUDP bCalibpowerEnabled = true\r\n"
               "UDP bEqualizerInput = true\r\nUDP bEqualizerOutput = true\r\n"
               "UDPAagc bActive = true\r\nUDPAagc pbChannelActiveCh0 = true\r\nUDPAagc pbChannelActiveCh1 = true\r\n"
               "UDPCalibpower bSaveGainsToFile = false\r\n");
    ScriptedIODevice* m = master(2, 1);
    ASSERT_EQ(m->init(), 0);
    ASSERT_NE(m->psAagc, nullptr);
    ASSERT_NE(m->psCalibpower, nullptr);
    ASSERT_NE(m->psEqualizerPeakIn, nullptr);
    ASSERT_NE(m->psEqualizerPeakOut, nullptr);
    EXPECT_EQ(m->sendCalls, 2);  // one per controlled channel at reset
    // Two calls with two inputs each. Entry 0 is channel 0 of the first call and entry 3 is
    // channel 1 of the second.
    ASSERT_EQ(m->sentGains.size(), 4u);
    EXPECT_EQ(m->sentGains[0], 40.0f);
    EXPECT_EQ(m->sentGains[3], 40.0f);
    Rows core(2, 64);
    std::vector<float> seen;
    m->frameCallback = [&](int) {
        m->readInputFromRingbuffer(core.ptrs.data());
        seen.assign(core.data[0].begin(), core.data[0].end());
        seen.insert(seen.end(), core.data[1].begin(), core.data[1].end());
        m->writeOutputToRingbuffer(core.ptrs.data());
    };
    // On channel 0 the control turns 0.04 into 0.04 / 40 = 0.001 and the calibration makes it
    // 0.002; channel 1 stays at 0.001. The callback hands the rows back unchanged, so the single
    // output carries the 0.002 of channel 0.
    for (int c = 0; c < 2; c++)
        for (int n = 0; n < 64; n++)
            m->mppfBufferIn[c][n] = 0.04f;
    m->runFrame();
    ASSERT_EQ(seen.size(), 128u);
    EXPECT_NEAR(seen[10], 0.04f / 40.0f * 2.0f, 1e-7f);  // calibration gain 2 on channel 0
    EXPECT_NEAR(seen[64 + 10], 0.04f / 40.0f, 1e-7f);
    EXPECT_NEAR(m->mppfBufferOut[0][10], 0.04f / 40.0f * 2.0f, 1e-7f);
    // Switched off by the core's request: the frame passes undivided.
    m->setAnalogGainControlActive(false);
    EXPECT_EQ(m->psAagc->bActive, 0);
    // The input chain works in place, so the buffer holds the processed samples of the last frame
    // and must be filled again. Only channel 1 is refilled, as only that one is checked; its
    // calibration gain is 1.
    for (int n = 0; n < 64; n++)
        m->mppfBufferIn[1][n] = 0.04f;
    m->runFrame();
    EXPECT_NEAR(seen[64 + 10], 0.04f, 1e-7f);
}

TEST_F(IOAbstractTest, CommonSectionStartsWithTheSwitches)
{
    writeIoIni("UDP bEqualizerOutput = true\r\n");
    ScriptedIODevice* m = master(1, 1);
    ASSERT_EQ(m->init(), 0);
    EXPECT_EQ(m->pPlotCategory, nullptr);
    const std::string switches = "UDP bAnalogGainControlEnabled = false\r\n"
                                 "UDP bCalibpowerEnabled        = false\r\n"
                                 "UDP bEqualizerInput           = false\r\n"
                                 "UDP bEqualizerOutput          = true\r\n"
                                 "UDP bPlotterEnabled           = false\r\n"
                                 "\r\n";
    // The switched-on output equaliser's section follows the switches.
    EXPECT_EQ(m->writeIni().toStdString(),
              switches + s(iniSectionHeader(QString(), "Configuration of the output equalizer")) +
                  "      % Types: BIQUAD, FIR \r\n      UDP eEqualizerOutputType = BIQUAD\r\n\r\n" +
                  s(TovixAlgstructCommonEqualizerPeak(m->psEqualizerPeakOut)
                        .writeEqualizerPeakIniSection("", "Output", "UDPEqOut", "      ")) +
                  "\r\n");
}

// The chain section written by one device is read by a fresh one and written
// again unchanged; without keys the control's text shows its linear defaults
// in dB.
TEST_F(IOAbstractTest, SectionWithAnalogGainControlRoundTripsThroughAFreshDevice)
{
    writeIoIni("UDP bAnalogGainControlEnabled = true\r\n");
    ScriptedIODevice* first = master(3, 1);
    ASSERT_EQ(first->init(), 0);
    const QString defaults = first->writeIni();
    // Gains are linear in the structure and in dB in the text: 20 log10(40) = 32.0412 and 20
    // log10(2) = 6.0206. The waiting time is kept in whole frames of 64 / 44100 s, so 5 s becomes
    // 3445 frames, which are written as 4.99955 s.
    for (const char* line : {"UDPAagc bActive                  = false\r\n",
                             "UDPAagc fInitialGain             = 32.0412 % dB\r\n",
                             "UDPAagc fMaxGain                 = 65 % dB\r\n",
                             "UDPAagc fMinGain                 = 20 % dB\r\n",
                             "UDPAagc fTargetModulation        = -20 % dB\r\n",
                             "UDPAagc fTolerance               = 6.0206 % dB\r\n",
                             "UDPAagc fTimeNoAction            = 4.99955 % seconds\r\n",
                             "UDPAagc pbChannelActive Ch 2     = false\r\n",
                             "% Configuration of the analog gain control\r\n"})
        EXPECT_TRUE(defaults.contains(QLatin1String(line))) << line << "\n" << defaults.toStdString();

    // Other values, switched on from the page, then written and read back.
    first->psAagc->bActive = 1;
    first->psAagc->fInitialGain = 20.0f;
    first->psAagc->fTolerance = 1.5f;
    // 689 frames are 0.999909 s when written with six digits, and that gives 688.9998 frames on
    // the way back. The reader has to round to return 689; cutting off the fraction would give
    // 688.
    first->psAagc->iTimeNoAction = 689;
    first->psAagc->pbChannelActive[1] = 1;
    const QString text = first->writeIni();
    writeIoIni(text.toStdString());
    // Ends the first device, so its pointer must not be used from here on. Its text lives on in
    // the QString.
    devices.clear();
    ScriptedIODevice* second = master(3, 1);
    ASSERT_EQ(second->init(), 0);
    EXPECT_EQ(second->psAagc->pbChannelActive[1], 1);
    EXPECT_EQ(second->psAagc->iTimeNoAction, 689);
    EXPECT_EQ(second->writeIni().toStdString(), text.toStdString());
}

// Both kinds of equaliser switched on (one per direction, then the other way
// round), edited as the pages would: the section written by one device is
// read by a fresh one, which filters alike and writes the same text.
TEST_F(IOAbstractTest, SectionWithBothEqualizerKindsRoundTripsThroughAFreshDevice)
{
    struct Case
    {
        const char* name;
        const char* pcInType;
        const char* pcOutType;
    };
    const Case cases[] = {{"peak in, FIR out", "BIQUAD", "FIR"}, {"FIR in, peak out", "FIR", "BIQUAD"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears at the start of each round and not at the end, because first and second must
        // exist side by side until their samples are compared. TearDown() removes the last pair.
        devices.clear();
        writeIoIni(std::string("UDP bEqualizerInput = true\r\nUDP bEqualizerOutput = true\r\n") +
                   "UDP eEqualizerInputType = " + c.pcInType + "\r\nUDP eEqualizerOutputType = " + c.pcOutType +
                   "\r\nUDPEqInInput0NumPeakFilters = 2\r\nUDPEqOutOutput1NumPeakFilters = 0\r\n"
                   "UDPEqInMaxFilterLength = 128\r\nUDPEqOutMaxFilterLength = 128\r\n");
        ScriptedIODevice* first = master(2, 2);
        ASSERT_EQ(first->init(), 0);
        // Picks the direction that has the peak equaliser; the FIR equaliser is in the other one.
        // The pointers and key prefixes below follow from this flag, so one body serves both
        // cases.
        const bool bPeakIn = std::string(c.pcInType) == "BIQUAD";
        tTovixAlgCoreCommonEqualizerPeak* psPeak = bPeakIn ? first->psEqualizerPeakIn : first->psEqualizerPeakOut;
        tTovixAlgCoreCommonEqualizerFir* psFir = bPeakIn ? first->psEqualizerFirOut : first->psEqualizerFirIn;
        ASSERT_NE(psPeak, nullptr);
        ASSERT_NE(psFir, nullptr);
        EXPECT_EQ(bPeakIn ? first->psEqualizerFirIn : first->psEqualizerFirOut, nullptr);
        EXPECT_EQ(bPeakIn ? first->psEqualizerPeakOut : first->psEqualizerPeakIn, nullptr);
        // The low shelf goes on this channel and the high shelf on the other, so a mix-up of
        // channels in the text would be noticed. It is also the channel whose filtering is checked
        // at the end.
        const int iPeakChannel = bPeakIn ? 0 : 1;
        ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetLowShelv(psPeak, iPeakChannel, 6.5f, 150.25f), 0);
        ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetHighShelv(psPeak, 1 - iPeakChannel, -3.0f, 9000.0f), 0);
        // Only the input's channel 0 is given two peak filters in io.ini, so the filter with index
        // 1 exists in this case alone.
        if (bPeakIn)
        {
            ASSERT_EQ(TovixAlgCoreCommonEqualizerPeakSetPeakFilter(psPeak, 0, 1, -9.0f, 1000.0f, 250.5f), 0);
        }
        psFir->iTargetFilterLength = 31;
        psFir->bEqualizePower = 0;
        // With the convolution off, the FIR direction passes its samples unchanged.
        psFir->psConv->bActive = 0;

        const QString text = first->writeIni();
        const QString K = bPeakIn ? "UDPEqIn" : "UDPEqOut";
        const QString W = bPeakIn ? "Input" : "Output";
        const QString F = bPeakIn ? "UDPEqOut" : "UDPEqIn";
        for (const QString& line :
             {QString("% Configuration of the input equalizer\r\n"), QString("% Configuration of the output equalizer\r\n"),
              QString("      % Types: BIQUAD, FIR \r\n"),
              QString("      UDP eEqualizerInputType = %1\r\n").arg(c.pcInType),
              QString("      UDP eEqualizerOutputType = %1\r\n").arg(c.pcOutType),
              QString("      Active %1Equalizer = true\r\n").arg(K),
              QString("      %1%2%3 LowShelv  Gain       =     6.50\r\n").arg(K, W).arg(iPeakChannel),
              QString("      %1 Target Filter Length       = 31\r\n").arg(F),
              QString("      % Convolution settings\r\n")})
            EXPECT_TRUE(text.contains(line)) << s(line) << "\n" << s(text);

        writeIoIni(s(text));
        ScriptedIODevice* second = master(2, 2);
        ASSERT_EQ(second->init(), 0);
        tTovixAlgCoreCommonEqualizerPeak* psPeak2 = bPeakIn ? second->psEqualizerPeakIn : second->psEqualizerPeakOut;
        tTovixAlgCoreCommonEqualizerFir* psFir2 = bPeakIn ? second->psEqualizerFirOut : second->psEqualizerFirIn;
        ASSERT_NE(psPeak2, nullptr);
        ASSERT_NE(psFir2, nullptr);
        // In the first case this is the input's channel 0, set to 2 in io.ini. In the second it is
        // the output's channel 0, for which no key was given, so it has the default of 1; the 0 in
        // io.ini is for output channel 1.
        EXPECT_EQ(psPeak2->piNumPeakFilters[0], bPeakIn ? 2 : 1);
        EXPECT_EQ(psPeak2->pfLowShelvBandwidth_Hz[iPeakChannel], 150.25f);
        EXPECT_EQ(psFir2->iTargetFilterLength, 31);
        EXPECT_EQ(psFir2->bEqualizePower, 0);
        EXPECT_EQ(psFir2->psConv->bActive, 0);
        EXPECT_EQ(s(second->writeIni()), s(text));

        // The same frame through both devices' chains gives the same samples.
        for (ScriptedIODevice* d : {first, second})
        {
            // Both devices are reset so that they filter the frame from the same starting state.
            // The chain is then called directly, without rings or a callback.
            d->resetModules();
            for (int ch = 0; ch < 2; ch++)
                for (int n = 0; n < 64; n++)
                    d->mppfBufferIn[ch][n] = d->mppfBufferOut[ch][n] = std::sin(0.37 * n + ch);
            d->applyInputProcessing();
            d->applyOutputEqualizer();
        }
        for (int ch = 0; ch < 2; ch++)
            for (int n = 0; n < 64; n++)
            {
                // The values must be identical, not just close: the second device got its settings
                // only through the text, so a setting rounded there could show up here.
                ASSERT_EQ(first->mppfBufferIn[ch][n], second->mppfBufferIn[ch][n]) << ch << " " << n;
                ASSERT_EQ(first->mppfBufferOut[ch][n], second->mppfBufferOut[ch][n]) << ch << " " << n;
            }
        // The peak equaliser's direction is filtered, the other passes (its
        // FIR convolution is switched off).
        float* pfPeakRow = bPeakIn ? first->mppfBufferIn[0] : first->mppfBufferOut[1];
        // The right side is the input sample, computed as it was when the buffers were filled. The
        // channel is 0 for the input and 1 for the output, the one that was given the 6.5 dB low
        // shelf.
        EXPECT_NE(pfPeakRow[10], static_cast<float>(std::sin(0.37 * 10 + (bPeakIn ? 0 : 1))));
    }
}

// A direction without channels has nothing to equalise: its switch does not
// fail the device, no equaliser is made for it, and it is written back.
TEST_F(IOAbstractTest, EqualizerOfADirectionWithoutChannelsIsNotMade)
{
    writeIoIni("UDP bEqualizerInput = true\r\nUDP bEqualizerOutput = true\r\n");
    ScriptedIODevice* m = master(1, 0);
    ASSERT_EQ(m->init(), 0);
    EXPECT_NE(m->psEqualizerPeakIn, nullptr);
    EXPECT_EQ(m->psEqualizerPeakOut, nullptr);
    EXPECT_EQ(m->bEqualizerOutput, 1);
    // The switch is on but there is no equaliser, so this call has to cope with the null pointer.
    m->applyOutputEqualizer();
    const QString text = m->writeIni();
    EXPECT_TRUE(text.contains("UDP bEqualizerOutput          = true\r\n")) << s(text);
    // The heading and the type are still written, but no filter settings follow, as there is no
    // equaliser to take them from.
    EXPECT_TRUE(text.endsWith("% Configuration of the output equalizer\r\n" + iniRuleLine(QString()) +
                              "      % Types: BIQUAD, FIR \r\n      UDP eEqualizerOutputType = BIQUAD\r\n\r\n\r\n"))
        << s(text);
}

// With the device's plots on, the gain control's and the calibration's
// scenarios stand under the device's category.
TEST_F(IOAbstractTest, ChainScenariosStandUnderTheDevicesCategory)
{
    writeIoIni("UDP bAnalogGainControlEnabled = true\r\nUDP bCalibpowerEnabled = true\r\n"
               "UDP bPlotterEnabled = true\r\nUDPCalibpower bSaveGainsToFile = false\r\n");
    ScriptedIODevice* m = master(2, 1);
    ASSERT_EQ(m->init(), 0);
    ASSERT_NE(m->pPlotCategory, nullptr);
    ASSERT_NE(m->pAagcAlgstruct, nullptr);
    ASSERT_NE(m->pCalibpowerPlot, nullptr);
    ASSERT_NE(m->pAagcAlgstruct->scenario(), nullptr);
    ASSERT_NE(m->pCalibpowerPlot->scenario(), nullptr);
    EXPECT_EQ(m->pAagcAlgstruct->scenario()->getParent(), m->pPlotCategory);
    EXPECT_EQ(m->pCalibpowerPlot->scenario()->getParent(), m->pPlotCategory);
    EXPECT_EQ(m->pCalibpowerPlot->scenario()->getName(), QStringLiteral("1kHz Calibration"));
    // The devices go before the plot tree, so none of them is left with pointers to a deleted
    // category or scenario. TearDown() then finds the list already empty.
    devices.clear();
    // The plot tree owns the category and the scenarios.
    delete getPlotterCategoryRoot();
}

}  // namespace io_io_abstract_test
