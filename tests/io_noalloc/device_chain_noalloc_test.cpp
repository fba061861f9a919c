// A device's frame path allocates nothing (counting allocation functions,
// see alloc_counter.h): the whole chain switched on (analog gain control,
// input peak equaliser, power calibration, output FIR equaliser), the ring
// transfer and the frame callback, over equaliser edits that the builder
// publishes between frames (the frames that take a new set over are
// counted).

#include "io/io_abstract.h"

#include "core/common/equalizer_fir.h"
#include "core/common/equalizer_peak.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/wavfile.h"
#include "io/io_types.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A master driven by the test thread.
class ChainDevice : public IOAbstract
{
public:
    // The base class constructor has finished by the time this body runs, so the virtual call
    // reaches the role set below and overwrites whatever the base put into the same fields.
    ChainDevice(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler) : IOAbstract(psMem, psProfiler)
    {
        configureRole();
    }
    ~ChainDevice() override { freeBuffers(); }
    void configureRole() override
    {
        // The module name is the prefix of the keys the test writes to io.ini ("UDP
        // bEqualizerInput", "UDPAagc bActive"), so name and settings have to change together.
        eIOType = IO_UDP;
        qsModuleName = QStringLiteral("UDP");
        // Device and master get the same frame shift and the same rate, which matches the loop
        // below: one block of 64 samples per channel goes in and one comes out for each callback.
        iFrameshift = iMasterFrameshift = 64;
        fSampleRate = fMasterSampleRate = 44100.0f;
        iNumInputs = 2;
        iNumOutputs = 2;
    }
    int initDevice() override { return 0; }
    void readIni() override {}
    int start() override { return 0; }
    int reset() override { return 0; }
    void sendAnalogGains() override {}
    QString writeIni() override { return generateIniSection(); }
    void callFrameCallback() override
    {
        // The test assigns the callback only after init(), so a call before that finds it empty
        // and does nothing.
        if (frameCallback)
            frameCallback(1);
    }
    bool callReadyCallback() override { return true; }
    void activate() override { setProcessingActive(true); }
    void deactivate() override { setProcessingActive(false); }
};

}  // namespace

TEST(DeviceChainNoAlloc, FramesWithEveryChainModuleAllocateNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // File names are appended directly to this folder, so it has to end with the slash.
    const std::string folder = dir.path().toStdString() + "/";
    ScopedConfigPath config(folder);
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    writeFileBytes(folder + "UDPCalibpower_calibration.cfg", littleEndian32(0x40000000u) + littleEndian32(0x3f800000u));
    // Calibration file and settings are on disk before the device is built and initialised; they
    // switch on the modules whose pointers are checked after init().
    writeFileBytes(folder + "io.ini",
                   "UDP bAnalogGainControlEnabled = true\r\nUDP bCalibpowerEnabled = true\r\n"
                   "UDP bEqualizerInput = true\r\nUDP bEqualizerOutput = true\r\nUDP eEqualizerOutputType = FIR\r\n"
                   "UDPAagc bActive = true\r\nUDPAagc pbChannelActiveCh0 = true\r\n"
                   "UDPCalibpower bSaveGainsToFile = false\r\nUDPEqInInput0NumPeakFilters = 2\r\n"
                   "UDPEqOutFftOrder = 1024\r\nUDPEqOutMaxFilterLength = 64\r\n");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 64, 44100.0f);
    {
        // The device works with the memory root and the profiler it is given, so the inner block
        // ends its life before either of them is released.
        ChainDevice device(psRoot, psProfiler);
        ASSERT_EQ(device.init(), 0);
        // A module that was not created would leave its step idle, and a count of zero would then
        // prove nothing about it.
        ASSERT_NE(device.psAagc, nullptr);
        ASSERT_NE(device.psCalibpower, nullptr);
        ASSERT_NE(device.psEqualizerPeakIn, nullptr);
        ASSERT_NE(device.psEqualizerFirOut, nullptr);
        // A designed filter in the output equaliser's convolution.
        const float fImpulse[3] = {1.0f, -0.5f, 0.25f};
        // The response is written, loaded, designed and applied in this order, since each call
        // works on the result of the one before. It happens ahead of the loop and so stays out of
        // the count.
        const std::string ir = folder + "room.fir";
        ASSERT_EQ(TovixAlgCoreFloatFileWrite(ir.c_str(), fImpulse, 3), 0);
        ASSERT_EQ(TovixAlgCoreCommonEqualizerFirLoadIrToInvert(device.psEqualizerFirOut, ir.c_str()), 0);
        ASSERT_EQ(TovixAlgCoreCommonEqualizerFirDesign(device.psEqualizerFirOut, 31), 0);
        ASSERT_EQ(TovixAlgCoreCommonEqualizerFirApply(device.psEqualizerFirOut, 1), 0);

        std::vector<std::vector<float>> core(2, std::vector<float>(64, 0.0f));
        float* ppfCore[2] = {core[0].data(), core[1].data()};
        // The core is a plain loop-through: the block taken from the input ring goes unchanged to
        // the output ring, so the output depends on the signal fed in.
        device.frameCallback = [&](int) {
            device.readInputFromRingbuffer(ppfCore);
            device.writeOutputToRingbuffer(ppfCore);
        };
        long iAllocations = 0;
        double dEnergy = 0.0;
        // Edits come at k = 0, 10, 20 and so on, 30 in 300 frames, with the gain argument
        // alternating between -6 and 6, so successive edits differ.
        for (int k = 0; k < 300; ++k)
        {
            // Builder side, between frames.
            if (k % 10 == 0)
                TovixAlgCoreCommonEqualizerPeakSetPeakFilter(device.psEqualizerPeakIn, 0, k % 2,
                                                             k % 20 ? 6.0f : -6.0f, 500.0f + k, 200.0f);
            // The phase runs on across frames: sample 63 of frame 0 has index 63 and sample 0 of
            // frame 1 has index 64. The second channel is one radian ahead.
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 64; ++n)
                    device.mppfBufferIn[c][n] = 0.02f * static_cast<float>(std::sin(0.05 * (64 * k + n) + c));
            // Taken after the edit and the signal fill, so allocations on the builder side do not
            // count against the frame.
            const long iBefore = tovixTestAllocations();
            device.applyAnalogGainControl();
            device.applyInputProcessing();
            device.writeInputToRingbuffer();
            device.callFrameCallback();
            device.readOutputFromRingbuffer();
            device.applyOutputEqualizer();
            iAllocations += tovixTestAllocations() - iBefore;
            for (int n = 0; n < 64; ++n)
                dEnergy += double(device.mppfBufferOut[1][n]) * device.mppfBufferOut[1][n];
        }
        EXPECT_EQ(iAllocations, 0);
        // Output energy shows that the signal came through the chain; silence would allocate
        // nothing either. One infinite or NaN sample makes the sum non-finite.
        EXPECT_GT(dEnergy, 0.0);
        EXPECT_TRUE(std::isfinite(dEnergy));
    }
    // The profiler was created from the memory root, so it goes first.
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
