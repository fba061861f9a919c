// The nerve analysis's frame, with every child switched on (pre-processing
// with offset removal, low-pass and notch, the trigger generator, averaging,
// conduction speed with its signal selection, the two nodes), allocates
// nothing over windows, edges and a reset (counting allocation functions,
// hence this program of its own).

#include "core/medsigpro/neuro/nerve_analysis.h"

#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"

#include "alloc_counter.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

// 3,000 frames at 22.05 kHz / 32 (more than 40 windows of the conduction
// speed, 130 pulses at 9.573 Hz) after a warm-up, with a reset between
// them: no heap allocation, no memory-manager block.
TEST(NerveNoAlloc, ProcessAndResetAllocateNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString() + "/";
    ScopedConfigPath config(folder);
    writeFileBytes(folder + "neuro_nerve_analysis.ini",
                   "bNeuroPrepro = true\nbNeuroAverage = true\nbNeuroFilterbank = true\nbNeuroNerveconsp = true\n"
                   "bNeuroSiggen = true\nbNeuroNerveloca = true\nbDetrendEnabled = true\nbLowpassEnabled = true\n"
                   "Prepro.NumBiquads = 2\nPrepro.Cutoff = 3000\nbNotchEnabled = true\nbSigSelNCSEnabled = true\n"
                   "Nerv_ana.TriggenfPulseRate = 9.573\n");
    TovixAlgCoreResmanSetDefaults();
    TovixAlgCoreProfilerSetClock(&tovixTestStillClock, 1000000000);
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    tTovixAlgCoreProfiler* psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    const int F = 32;
    tTovixAlgCoreNeuroNerveAnalysis* ps = TovixAlgCoreNeuroNerveAnalysisInit(psRoot, psProfiler, F, 22050.0f, 2, 1, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPreprocessing->psNotch, nullptr);
    ASSERT_NE(ps->psNerveconductionspeed->psSigsel, nullptr);
    ASSERT_NE(ps->psSignalgeneration->psTriggerGenerator, nullptr);
    TestRows<float> in(3, F), out(2, F);
    for (int f = 0; f < 5; ++f)
        TovixAlgCoreNeuroNerveAnalysisProcess(ps, in.ptr(), out.ptr());  // warm-up

    const long lBefore = tovixTestAllocations();
    const int iBlocksBefore = TovixAlgCoreMemmanGetBlockCount();
    for (int f = 0; f < 3000; ++f)
    {
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < F; ++j)
                in.data[c][j] = float(std::sin(0.01 * (f * F + j) + c));
        TovixAlgCoreNeuroNerveAnalysisProcess(ps, in.ptr(), out.ptr());
        if (f == 1500)
            TovixAlgCoreNeuroNerveAnalysisReset(ps);
    }
    EXPECT_EQ(tovixTestAllocations() - lBefore, 0);
    EXPECT_EQ(TovixAlgCoreMemmanGetBlockCount(), iBlocksBefore);
    EXPECT_EQ(ps->psAveraging->iNumAverages, 21);  // pulses since the reset: 1,499 frames of 32 over 2,304
    EXPECT_GT(ps->psNerveconductionspeed->iNumBlocks, 40);

    EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisFree(ps), 0);
    TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    TovixAlgCoreProfilerSetClock(nullptr, 0);
}
