// The neurology top's frame with both analyses and every tremor stage on
// (EMG cascades, signal test with all tests, spectra shared with the
// feature extraction, classification), the nerve and tremor converters,
// pause / start / stop requests served and EMG setting changes published
// by the builder in between, allocates nothing (counting allocation
// functions, hence this program of its own).

#include "core/medsigpro/neuro/neuro.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

// 3,000 frames at 44.1 kHz / 64 (tremor path at 1,378 Hz with frames of 2),
// with a reset, requests and a builder-side EMG design change after the
// warm-up: no heap allocation and no memory-manager block in the frames.
TEST(NeuroNoAlloc, ProcessRequestsAndResetAllocateNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    ScopedConfigPath config(folder);
    writeFileBytes(folder + "medsigpro_neuro.ini",
                   "iNumENGIn = 2\niNumMNGIn = 0\niNumEMGIn = 2\niNumAccIn = 2\nbNeuroNerveAnalysis = true\n"
                   "bNeuroTremorAnalysisEnabled = true\nbSamplerateconMedToTremorAnalysisEnabled = true\n"
                   "iDownSampleFactorMedTremor = 32\nbSamplerateconMedToNerveAnalysisEnabled = true\n"
                   "bSamplerateconNeuroMedOutEnabled = true\niDownSampleFactorMed = 2\n");
    writeFileBytes(folder + "neuro_tremor_analysis.ini",
                   "bEmgpreprocessingEnabled = true\nbAccpreprocessingEnabled = true\nbSignaltestEnabled = true\n"
                   "bFeatureextractionEnabled = true\nbClassificationEnabled = true\nbZerotestEnabled = true\n"
                   "bKStestEnabled = true\nbPowertestEnabled = true\nbCombinerEnabled = true\niFftOrder = 256\n"
                   "fInstructionTime = 0.1\nfRecordingTime = 0.2\nfCorrectionTime = 0.05\n");
    writeFileBytes(folder + "neuro_nerve_analysis.ini", "bNeuroPrepro = true\nbLowpassEnabled = true\n");
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int F = 64;
    tTovixAlgCoreNeuro* ps = TovixAlgCoreNeuroInit(psRoot, psProfiler, F, 44100.0f, 1, 6, 1, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psTremorAnalysis, nullptr);
    tTovixAlgCoreNeuroTremorAnalysis* psTremor = ps->psTremorAnalysis;
    ASSERT_NE(psTremor->psEmgpreprocessing, nullptr);
    ASSERT_NE(psTremor->psSignaltest->psPowertest, nullptr);
    ASSERT_NE(ps->psSrcTremorIn, nullptr);
    TestRows<float> mic(1, F), med(6, F), lsp(1, F), out(2, F);
    auto frame = [&](int f) {
        for (int c = 0; c < 6; ++c)
            for (int j = 0; j < F; ++j)
                med.data[c][j] = float(std::sin(0.003 * (f * F + j) * (c + 1)) + 0.1 * std::sin(0.9 * (f * F + j)));
        TovixAlgCoreNeuroProcess(ps, mic.ptr(), med.ptr(), lsp.ptr(), out.ptr());
    };
    for (int f = 0; f < 5; ++f)
        frame(f);  // warm-up: the first designs taken over

    // A builder-side change, published before the counted frames (the
    // publication allocates on the builder's side, as it should).
    psTremor->psEmgpreprocessing->fLowpassCutoff = 20.0f;
    ASSERT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingApplySettings(psTremor->psEmgpreprocessing), 0);

    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (int f = 0; f < 3000; ++f)
    {
        if (f == 1000)
            TovixAlgCoreNeuroTremorAnalysisRequest(psTremor, TOVIX_TREMOR_REQUEST_PAUSE);
        if (f == 1100)
            TovixAlgCoreNeuroTremorAnalysisRequest(psTremor, TOVIX_TREMOR_REQUEST_START);
        if (f == 1500)
            TovixAlgCoreNeuroReset(ps);
        if (f == 2000)
        {
            TovixAlgCoreNeuroTremorAnalysisRequest(psTremor, TOVIX_TREMOR_REQUEST_STOP);
            TovixAlgCoreNeuroTremorAnalysisRequest(psTremor, TOVIX_TREMOR_REQUEST_START);
        }
        frame(f);
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_EQ(psTremor->iSharedSpectraFrames, 3005);
    EXPECT_EQ(psTremor->iFrameCount, 1000);

    EXPECT_EQ(TovixAlgCoreNeuroFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
