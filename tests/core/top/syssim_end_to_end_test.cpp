// The system simulation inside the core: a loudspeaker chirp (the audio
// input passed to the loudspeaker by the audio enhancement) reaches the
// simulated microphone one frame late through a room response file, with a
// local noise file added, over 200 frames of the core's process; the
// microphone signal every later family reads equals the scipy model.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/syssim/syssim.h"
#include "core/top/algcore.h"
#include "test_support.h"

namespace core_top_syssim_end_to_end_test {

namespace
{

// kF has to agree with the iFrameshift = 64 written to parameters.ini below, since the buffers are
// cut into frames by it. The whole run is 64 * 200 = 12800 samples, or 0.8 s at 16 kHz.
const int kF = 64;
const int kFrames = 200;
const int kN = kF * kFrames;

// The expected microphone signal is computed in advance by a Python script. The core then runs on
// the same chirp, and its internal microphone row is collected frame by frame and compared with
// that result.
TEST(SyssimFamilyEndToEnd, LoudspeakerChirpAndLocalNoiseReachTheMicrophoneAsTheModelSays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/syssim_e2e_ref.py");
    ASSERT_FALSE(script.empty());
    // The script must finish before the core is built: the chirp and the model's output are read
    // back from this folder, and syssim.ini points the core at the same place for h.fir and
    // noise.wav.
    ASSERT_EQ(runPythonScript(script, folder + "syssim_e2e_ref.py",
                              folder + " " + std::to_string(kF) + " " + std::to_string(kFrames) + " 16000"),
              "ok\n");
    writeFileBytes(folder + "parameters.ini",
                   "bActiveOnStartup = true\nbSyssimEnabled = true\nbAudioenhEnabled = true\n"
                   "fSampleRate = 16000\niFrameshift = 64\niNumAudioIn = 1\niNumStdLspOut = 1\n"
                   "iNumAuxLspOut = 0\niNumStdMicIn = 1\niNumAuxMicIn = 0\n");
    // One loudspeaker path and one noise file are configured, while the other sources, the
    // equaliser and the limiter are switched off, so the model needs to cover only those two
    // contributions.
    writeFileBytes(folder + "syssim.ini",
                   "SysSimulationActive = 1\nSigselStdAuxLspInEnabled = 1\nSimMicEnabled = 1\n"
                   "SimMicActive = 1\nSimMicConvLocalSourceEnabled = 0\nSimMicConvLocalNoiseEnabled = 0\n"
                   "SimMicGainDelayLspEnabled = 0\nSimMicGainDelayLocalSourceEnabled = 0\n"
                   "SimMicGainDelayLocalNoiseEnabled = 0\nSimMicSnrEstimationEnabled = 0\n"
                   "SimMicEqualizerEnabled = 0\nSimMicLimiterEnabled = 0\n"
                   "SimMicConvLspCommonPath = \"" + folder + "\"\nSimMicConvLspImpRes0To0 = \"h.fir\"\n"
                   "SimMicConvLspMaxFilterLength = 1000\n"
                   "SimMicLocalNoiseCommonPath = \"" + folder + "\"\nSimMicLocalNoiseFileName0 = \"noise.wav\"\n"
                   "SimMicLocalNoiseSignalsFadeIn = 0\n");
    const std::vector<float> x = readRawValues<float>(folder + "chirp.f32");
    const std::vector<double> y = readRawValues<double>(folder + "y.f64");
    // The loops below index both signals up to kN without further checks, so a short file has to
    // stop the test here.
    ASSERT_EQ(x.size(), size_t(kN));
    ASSERT_EQ(y.size(), size_t(kN));

    ScopedConfigPath config(folder);
    tTovixAlgCoreGlobals* psPrevious = TovixAlgCoreGetGlobals();
    TovixAlgCoreResmanSetDefaults();
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    tTovixAlgCoreProfiler* psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    std::unique_ptr<tTovixAlgCore> core(new tTovixAlgCore());
    TovixAlgCoreInit(core.get(), psRoot, psRootProfiler);
    ASSERT_EQ(core->iInitResult, 0);
    ASSERT_NE(core->psSyssim, nullptr);
    ASSERT_NE(core->psSyssim->psSimMic, nullptr);
    ASSERT_EQ(core->psSyssim->iNumMicInternal, 1);
    TovixAlgCoreReset(core.get());
    const tTovixAlgCoreMainSignals& s = core->sMainSignals;
    std::vector<float> mic(kN);
    for (int k = 0; k < kFrames; ++k)
    {
        std::memcpy(s.ppfAudioIn[0], x.data() + k * kF, kF * sizeof(float));
        // The real microphone is silent, so the row read after the frame holds the simulation's
        // contribution alone.
        std::memset(s.ppfStdMicIn[0], 0, kF * sizeof(float));
        TovixAlgCoreProcess(core.get());
        // The row is reused from frame to frame, so each frame is copied out before the next call.
        std::memcpy(mic.data() + k * kF, s.ppfStdMicAndSyssimInternal[0], kF * sizeof(float));
    }
    double dNorm = 0.0, dError = 0.0;
    for (int t = 0; t < kN; ++t)
    {
        dNorm += y[t] * y[t];
        dError += (mic[t] - y[t]) * (mic[t] - y[t]);
    }
    std::printf("error %.3g of the model's norm\n", std::sqrt(dError / dNorm));
    // Guards against a nearly silent model, for which a small error would prove little. The limit
    // below is relative: a squared norm of 100 allows an error norm of 1e-5 * 10 = 1e-4.
    EXPECT_GT(dNorm, 10.0);
    EXPECT_LE(std::sqrt(dError), 1e-5 * std::sqrt(dNorm));
    // The first frame hears no loudspeaker yet: the noise alone.
    for (int t = 0; t < kF; ++t)
        ASSERT_EQ(mic[t], float(y[t])) << "sample " << t;

    // Teardown runs opposite to the setup: the core uses the root profiler and the root memory
    // block, and the profiler was itself created on that block.
    TovixAlgCoreFree(core.get());
    TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    // psPrevious was read before this core was allocated, so the two addresses match only if an
    // earlier core lived at the same place. Restoring it then would leave the global pointer aimed
    // at memory that the unique_ptr is about to release, so null is set instead.
    TovixAlgCoreSetGlobals(psPrevious == &core->sGlobals ? nullptr : psPrevious);
}

}  // namespace

}  // namespace core_top_syssim_end_to_end_test
