// The ambience calibration's frames allocate nothing on the processing
// thread: the room estimation measuring, then (its result job and the
// equaliser's completion on a pool of two workers, which may allocate there:
// the delay rings are sized by the job) the delay module and the equaliser
// adapting until state 2, with the video control's position every frame.
// The equaliser's one warning of no activity (the microphones are silent in
// its first frame) is posted, not logged.

#include "core/ambsim/calib.h"
#include "core/ambsim/vidplay.h"

#include "core/runtime/jobs.h"
#include "core/runtime/resman.h"
#include "core/runtime/shared_field.h"
#include "alloc_counter.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(AmbsimCalibNoAlloc, CalibrationFramesAllocateNothingOnTheProcessingThread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath config(dir.path().toStdString() + "/");
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    const std::string file = dir.path().toStdString() + "/ambsim.ini";
    writeFileBytes(file, "AmbsimCalibbRoomestEnabled = true\nAmbsimCalibbDelayEnabled = true\n"
                         "AmbsimCalibbEqualEnabled = true\nAmbsimCalibRoomestfNlmsTime[s] = 0.2\n"
                         "AmbsimCalibRoomesteMappingSwitch = 2\nAmbsimCalibEqualeAdaptSwitch = 1\n"
                         "AmbsimCalibEqualbTimeSmoothEnabled = false\n"
                         "AmbsimCalibEqualfAdaptationFactor[dB/s] = -7250\n");
    TovixJobPool* pPool = createJobPool(2, 16);
    ASSERT_NE(pPool, nullptr);
    TovixJobPool* pBefore = tovixJobPool();
    setTovixJobPool(pPool);
    const int F = 64, N = 256, B = N / 2 + 1, L = 2, M = 2;
    const float fs = 16000.0f;
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(file.c_str());
    ASSERT_NE(psList, nullptr);
    tTovixAlgCoreAmbsimVidplay* psVid = TovixAlgCoreAmbsimVidplayInit(psRoot, psRootProfiler, psList, nullptr,
                                                                      "Vidplay", "Video player", "Ambsim", F, fs,
                                                                      "v.ogv", 0, 0);
    tTovixAlgCoreAmbsimCalib* ps = TovixAlgCoreAmbsimCalibInit(psRoot, psRootProfiler, psList, psVid, "Calib",
                                                               "Calibration", "Ambsim", F, fs, N, M, M, L, 0);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(psVid, nullptr);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreAmbsimCalibReset(ps), 0);
    TestRows<tTovixAlgCoreComplex> gen(L, B), ref(M, B), mic(M, B), out(L, B), last(L, B);
    for (int l = 0; l < L; ++l)
        for (int b = 0; b < B; ++b)
            gen.data[size_t(l)][size_t(b)] = {0.3f + 0.1f * float(l), 0.1f};
    for (int m = 0; m < M; ++m)
        for (int b = 0; b < B; ++b)
            ref.data[size_t(m)][size_t(b)] = {0.25f, 0.0f};
    const long lBefore = tovixTestThreadAllocations();
    int t = 0;
    for (; t < 1000000 && TovixAlgCoreFlagLoad(&ps->iCalibState) != TOVIX_CALIB_STATE_DONE; ++t)
    {
        TovixAlgCoreAmbsimCalibProcess(ps, ref.ptr(), mic.ptr(), gen.ptr(), out.ptr());
        TovixAlgCoreAmbsimVidplayUpdatePosition(psVid);
        // The room: each microphone hears half of both loudspeakers of the
        // frame before.
        for (int m = 0; m < M; ++m)
            for (int b = 0; b < B; ++b)
                mic.data[size_t(m)][size_t(b)] = {0.5f * (last.data[0][size_t(b)].re + last.data[1][size_t(b)].re),
                                                  0.5f * (last.data[0][size_t(b)].im + last.data[1][size_t(b)].im)};
        for (int l = 0; l < L; ++l)
            last.data[size_t(l)] = out.data[size_t(l)];
    }
    EXPECT_EQ(tovixTestThreadAllocations() - lBefore, 0) << t << " frames";
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iCalibState), int(TOVIX_CALIB_STATE_DONE)) << t;
    EXPECT_EQ(TovixAlgCoreAmbsimCalibFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimVidplayFree(psVid), 0);
    TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    TovixAlgCoreMemmanDeinit(psRoot);
    setTovixJobPool(pBefore);
    delete pPool;
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
