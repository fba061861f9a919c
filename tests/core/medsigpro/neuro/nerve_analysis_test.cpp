// The nerve analysis as a whole: the chain at 22.05 kHz / 32 over 40 s of a
// stimulus-locked response in noise, and the switch combinations that decide
// what is created and what reaches the medical outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/neuro/nerve_analysis.h"
#include "nerve_fixture.h"
#include "nerve_response.h"

namespace
{

typedef tTovixAlgCoreNeuroNerveAnalysis tNerve;

}  // namespace

// Every module switch on, 2 ENG rows: a biphasic response 110 samples
// (5 ms) after each pulse in unit white noise, the second row the first
// delayed by 20 samples, sensors 30 cm apart.  After 40 s:
//  - iNumAverages equals the generator's pulses (+-1): 383 at 9.573 Hz
//    (a period of exactly 72 frames) and 120 at the default 3 Hz, whose
//    1 ms pulses straddle frame boundaries (counted once each);
//  - the noise in the mean is at least 10 log10(N) - 1 dB below one
//    window's (at 9.573 Hz the window holds the previous pulse's response,
//    which is taken out; at 3 Hz the window holds background only);
//  - |speed| is within 3 % of 0.3 m / (20 / 22,050 s) = 330.75 m/s.
// Without "fAmplitude" in the file the averaging takes the generator's
// height (5) and still finds every pulse.
TEST_F(NerveTest, ChainAveragesEveryPulseAndEstimatesTheSpeed)
{
    struct Case
    {
        const char* pcRate;  // "Nerv_ana.TriggenfPulseRate", or null
        int iPulses;
        bool bAligned;
    } cases[] = {{"9.573", 383, true}, {nullptr, 120, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcRate ? c.pcRate : "3 Hz");
        writeNerveIni(nerveChainIni(c.pcRate));
        NerveChainRun run = runNerveChain(psRoot, psRootProfiler, 40.0);
        tNerve* ps = run.ps;
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psAveraging, nullptr);
        ASSERT_NE(ps->psNerveconductionspeed, nullptr);
        EXPECT_EQ(run.iPulses, c.iPulses);
        EXPECT_NEAR(ps->psAveraging->iNumAverages, run.iPulses, 1);
        const double dTen = 10.0 * std::log10(double(ps->psAveraging->iNumAverages));
        const double dDrop = meanNoiseDropDb(ps->psAveraging, c.bAligned);
        std::printf("pulses %d, averages %d, noise drop %.2f dB (10 log10 N = %.2f), speed %.3f m/s\n", run.iPulses,
                    ps->psAveraging->iNumAverages, dDrop, dTen, ps->psNerveconductionspeed->fConductionSpeed);
        EXPECT_GE(dDrop, dTen - 1.0);
        EXPECT_TRUE(ps->psNerveconductionspeed->bSpeedValid);
        EXPECT_NEAR(std::fabs(ps->psNerveconductionspeed->fConductionSpeed), 330.75, 0.03 * 330.75);
        EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisFree(ps), 0);
    }
}

// What is created and what reaches the medical outputs (2 frames with the
// generator at 3 Hz: the first frame starts with a pulse of 22 samples):
//  - no file: every switch off, only the buffers; outputs zero;
//  - generator off: outputs zero, the averaging never triggers;
//  - no nerve channels and one medical output: no sub-module, the pulses
//    reach the output;
//  - one generator row for three outputs: the pulses in row 0, zeros in the
//    others (never a row past the generator's buffer);
//  - the conduction speed with a single channel: the child is refused, the
//    whole init fails with its message and nothing is left behind.
TEST_F(NerveTest, SwitchesDecideChildrenAndOutputs)
{
    struct Case
    {
        const char* pcName;
        const char* pcIni;
        int iEng, iOut;
        bool bCreated;
        bool bPulses;  // medical output row 0 carries the pulse
        const char* pcMessage;
    } cases[] = {
        {"no file", nullptr, 2, 1, true, false, nullptr},
        {"generator off", "bNeuroAverage = true\r\n", 2, 1, true, false, nullptr},
        {"no nerve channels", "bNeuroSiggen = true\r\nbNeuroAverage = true\r\nbNeuroPrepro = true\r\n", 0, 1, true,
         true, "Med Input Channels=0"},
        {"fewer generator rows", "bNeuroSiggen = true\r\n", 2, 3, true, true, nullptr},
        {"refused child", "bNeuroNerveconsp = true\r\n", 1, 1, false, false, "Nerve cond. speed est. initialization failed!"},
    };
    const int F = 32;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        if (c.pcIni != nullptr)
            writeNerveIni(c.pcIni);
        else
            std::remove((m_folder + "neuro_nerve_analysis.ini").c_str());
        MessageCapture messages;
        tNerve* ps = TovixAlgCoreNeuroNerveAnalysisInit(psRoot, psRootProfiler, F, 22050.0f, c.iEng, 0, c.iOut);
        if (c.pcMessage != nullptr)
        {
            EXPECT_TRUE(messages.contains(c.pcMessage)) << messages.dump();
        }
        if (!c.bCreated)
        {
            EXPECT_EQ(ps, nullptr);
            continue;
        }
        ASSERT_NE(ps, nullptr);
        if (c.iEng == 0)
        {
            EXPECT_TRUE(ps->psAveraging == nullptr && ps->psPreprocessing == nullptr);
        }
        TestRows<float> in(std::max(c.iEng, 1), F, 0.25f), out(c.iOut, F, 7.0f);
        for (int frame = 0; frame < 2; ++frame)
        {
            TovixAlgCoreNeuroNerveAnalysisProcess(ps, in.ptr(), out.ptr());
            for (int r = 0; r < c.iOut; ++r)
                for (int j = 0; j < F; ++j)
                {
                    const bool bHigh = c.bPulses && r == 0 && frame == 0 && j < 22;
                    ASSERT_EQ(out.data[r][j], bHigh ? 5.0f : 0.0f) << "row " << r << " frame " << frame << " " << j;
                }
        }
        if (ps->psAveraging != nullptr)
        {
            EXPECT_EQ(ps->psAveraging->iNumAverages, c.bPulses ? 1 : 0);
        }
        EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisFree(ps), 0);
    }
}
