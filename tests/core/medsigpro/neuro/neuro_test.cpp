// Neurology top: the fixed split of the medical inputs, the converter
// checks (factors, pairs of input and output converters, the tremor path),
// channel-count bounds, the pulse reshaping of medical output row 0, and
// the tremor chain reached through the top at its reduced rate.
#include <gtest/gtest.h>

#include <cmath>

#include "core/medsigpro/neuro/neuro.h"
#include "core/medsigpro/neuro/neuro_ini.h"
#include "tremor_fixture.h"

namespace
{

typedef tTovixAlgCoreNeuro tNeuro;

class NeuroTest : public TremorTest
{
protected:
    void writeNeuroIni(const std::string& text) { writeConfigFile(kTovixNeuroIniFile, text); }
};

struct TopRows
{
    TopRows(const tNeuro* ps)
        : mic(ps->iNumAuxMicIn, ps->iFrameshift), med(ps->iNumMedIn, ps->iFrameshift),
          lsp(ps->iNumAuxLspOut, ps->iFrameshift), out(ps->iNumMedOut, ps->iFrameshift)
    {
    }
    void frame(tNeuro* ps) { TovixAlgCoreNeuroProcess(ps, mic.rows(), med.rows(), lsp.rows(), out.rows()); }
    FrameRows mic, med, lsp, out;
};

}  // namespace

// Without the medical selection the inputs split in the order ENG, MNG,
// EMG, accelerometer; a destination past the last input row is zero.
// iNumMedIn 3 with ENG 2 and MNG 2 leaves MNG row 1 zero; further cases
// move the tremor rows.
TEST_F(NeuroTest, FixedSplitOfTheMedicalInputs)
{
    struct Case
    {
        int iMedIn, iEng, iMng, iEmg, iAcc;
    } cases[] = {{3, 2, 2, 0, 0}, {6, 2, 0, 2, 2}, {5, 1, 1, 2, 2}, {2, 0, 0, 1, 2}};
    const int F = 64;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.iMedIn << " inputs: " << k.iEng << " " << k.iMng << " " << k.iEmg << " "
                                        << k.iAcc);
        writeNeuroIni("iNumENGIn = " + std::to_string(k.iEng) + "\r\niNumMNGIn = " + std::to_string(k.iMng) +
                      "\r\niNumEMGIn = " + std::to_string(k.iEmg) + "\r\niNumAccIn = " + std::to_string(k.iAcc) +
                      "\r\n");
        tNeuro* ps = TovixAlgCoreNeuroInit(psRoot, psRootProfiler, F, 44100.0f, 0, k.iMedIn, 0, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumNerveChannels, k.iEng + k.iMng);
        EXPECT_EQ(ps->iNumTremorChannels, k.iEmg + k.iAcc);
        TopRows rows(ps);
        for (int r = 0; r < k.iMedIn; ++r)
            for (int n = 0; n < F; ++n)
                rows.med.data[r][n] = float(100 * (r + 1) + n);
        rows.frame(ps);
        auto expectRow = [&](const float* pf, int iSource, const char* pcWhat, int i) {
            for (int n = 0; n < F; ++n)
                ASSERT_EQ(pf[n], iSource < k.iMedIn ? float(100 * (iSource + 1) + n) : 0.0f)
                    << pcWhat << " row " << i << " sample " << n;
        };
        for (int i = 0; i < k.iEng; ++i)
            expectRow(ps->ppfEngNeuroMedIn[i], i, "ENG", i);
        for (int i = 0; i < k.iMng; ++i)
            expectRow(ps->ppfMngNeuroMedIn[i], k.iEng + i, "MNG", i);
        for (int i = 0; i < k.iEmg; ++i)
            expectRow(ps->ppfEmgTremorMedIn[i], k.iEng + k.iMng + i, "EMG", i);
        for (int i = 0; i < k.iAcc; ++i)
            expectRow(ps->ppfAccTremorMedIn[i], k.iEng + k.iMng + k.iEmg + i, "ACC", i);
        EXPECT_EQ(TovixAlgCoreNeuroFree(ps), 0);
    }
}

// The converter checks at 44.1 kHz with frames of 64: factor 3 does not
// divide 64 (warning, full rate); 2 with both nerve converters halves the
// nerve path's frame and rate (the nerve analysis gets them); an input
// converter without its output converter is switched off with a warning;
// factor 1 is named and switched off; the tremor path has no output
// converter and runs at fs / 32 with frames of 2.
TEST_F(NeuroTest, ConverterChecks)
{
    struct Case
    {
        const char* pcIni;
        int iNerveF, iTremorF;
        float fNerveRate, fTremorRate;
        const char* pcMessage;  // expected once, or null
        bool bNerveDown, bNerveUp, bTremorDown;
    } cases[] = {
        {"bSamplerateconMedToNerveAnalysisEnabled = true\r\nbSamplerateconNeuroMedOutEnabled = true\r\n"
         "iDownSampleFactorMed = 3\r\n",
         64, 64, 44100.0f, 44100.0f, "Downsample factor not supported. SRC will be disabled.", false, false, false},
        {"bSamplerateconMedToNerveAnalysisEnabled = true\r\nbSamplerateconNeuroMedOutEnabled = true\r\n"
         "iDownSampleFactorMed = 2\r\n",
         32, 64, 22050.0f, 44100.0f, nullptr, true, true, false},
        {"bSamplerateconMedToNerveAnalysisEnabled = true\r\niDownSampleFactorMed = 2\r\n", 64, 64, 44100.0f,
         44100.0f, "its Med output SRC is not created", false, false, false},
        {"bSamplerateconNeuroMedOutEnabled = true\r\n", 64, 64, 44100.0f, 44100.0f,
         "Med Output Channels=0 or SRC Input disabled", false, false, false},
        {"bSamplerateconMedToNerveAnalysisEnabled = true\r\nbSamplerateconNeuroMedOutEnabled = true\r\n"
         "iDownSampleFactorMed = 1\r\n",
         64, 64, 44100.0f, 44100.0f, "SRC disabled because ratio is equal one.", false, false, false},
        {"bSamplerateconMedToTremorAnalysisEnabled = true\r\niDownSampleFactorMedTremor = 32\r\n", 64, 2, 44100.0f,
         44100.0f / 32.0f, nullptr, false, false, true},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.pcIni);
        writeNeuroIni(std::string(k.pcIni) +
                      "iNumENGIn = 2\r\niNumEMGIn = 2\r\niNumAccIn = 2\r\nbNeuroNerveAnalysis = true\r\n"
                      "bNeuroTremorAnalysisEnabled = true\r\n");
        MessageCapture messages;
        tNeuro* ps = TovixAlgCoreNeuroInit(psRoot, psRootProfiler, 64, 44100.0f, 1, 6, 1, 1);
        ASSERT_NE(ps, nullptr) << messages.dump();
        EXPECT_EQ(ps->iFrameshiftNerve, k.iNerveF);
        EXPECT_EQ(ps->fSampleRateNerve, k.fNerveRate);
        EXPECT_EQ(ps->iFrameshiftTremor, k.iTremorF);
        EXPECT_EQ(ps->fSampleRateTremor, k.fTremorRate);
        EXPECT_EQ(ps->psSrcNerveIn != nullptr, k.bNerveDown);
        EXPECT_EQ(ps->psSrcMedOut != nullptr, k.bNerveUp);
        EXPECT_EQ(ps->psSrcTremorIn != nullptr, k.bTremorDown);
        if (k.pcMessage != nullptr)
            EXPECT_EQ(messages.count(k.pcMessage), 1) << messages.dump();
        ASSERT_NE(ps->psNerveAnalysis, nullptr);
        ASSERT_NE(ps->psTremorAnalysis, nullptr);
        EXPECT_EQ(ps->psNerveAnalysis->iFrameshift, k.iNerveF);
        EXPECT_EQ(ps->psTremorAnalysis->iFrameshift, k.iTremorF);
        EXPECT_EQ(ps->psTremorAnalysis->fSampleRate, k.fTremorRate);
        EXPECT_EQ(ps->psTremorAnalysis->bActive, 1);
        TopRows rows(ps);
        for (int f = 0; f < 10; ++f)
            rows.frame(ps);
        EXPECT_EQ(ps->psTremorAnalysis->iFrameCount, 10);
        EXPECT_EQ(TovixAlgCoreNeuroFree(ps), 0);
    }
}

// Channel counts: a file count outside 0..64 keeps its default with a
// message; init arguments outside 0..64 give no module.
TEST_F(NeuroTest, ChannelCountsAreBounded)
{
    writeNeuroIni("iNumENGIn = -2\r\niNumMNGIn = 65\r\niNumEMGIn = 1000000\r\niNumAccIn = 3\r\n");
    MessageCapture messages;
    tNeuro* ps = TovixAlgCoreNeuroInit(psRoot, psRootProfiler, 64, 44100.0f, 0, 4, 0, 1);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumENGIn, 4);
    EXPECT_EQ(ps->iNumMNGIn, 0);
    EXPECT_EQ(ps->iNumEMGIn, 0);
    EXPECT_EQ(ps->iNumAccIn, 3);
    EXPECT_GE(messages.count("iNumENGIn"), 1) << messages.dump();
    EXPECT_EQ(TovixAlgCoreNeuroFree(ps), 0);
    const int args[][4] = {{-1, 1, 1, 1}, {1, -1, 1, 1}, {1, 1, -1, 1}, {1, 1, 1, -1}, {1, 65, 1, 1}, {1, 1, 1, 65}};
    for (const auto& a : args)
        EXPECT_EQ(TovixAlgCoreNeuroInit(psRoot, psRootProfiler, 64, 44100.0f, a[0], a[1], a[2], a[3]), nullptr);
}

// Medical output row 0 as clean pulses: with amplitude 1.2 the row 0, 0.6,
// 0.7, 1.2, 0.3 becomes 0, 0, 1.2, 1.2, 0 (0.6 itself gives 0).  With the
// nerve analysis off the row is 0 whatever the caller left in it, and the
// loudspeakers get zeros.
TEST_F(NeuroTest, MedicalOutputRowZeroBecomesCleanPulses)
{
    struct Case
    {
        float fAmp;
        std::vector<float> in, out;
    } cases[] = {{1.2f, {0.0f, 0.6f, 0.7f, 1.2f, 0.3f}, {0.0f, 0.0f, 1.2f, 1.2f, 0.0f}},
                 {0.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
                 {5.0f, {5.0f, 2.5f, 2.6f, -5.0f}, {5.0f, 0.0f, 5.0f, 0.0f}}};
    for (Case& k : cases)
    {
        TovixAlgCoreNeuroShapePulses(k.in.data(), int(k.in.size()), k.fAmp);
        EXPECT_EQ(k.in, k.out);
    }
    tNeuro* ps = TovixAlgCoreNeuroInit(psRoot, psRootProfiler, 64, 44100.0f, 1, 2, 1, 2);
    ASSERT_NE(ps, nullptr);
    TopRows rows(ps);
    for (auto* r : {&rows.out, &rows.lsp})
        for (auto& row : r->data)
            for (float& v : row)
                v = 7.0f;
    rows.frame(ps);
    for (auto* r : {&rows.out, &rows.lsp})
        for (auto& row : r->data)
            for (float v : row)
                ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(ps->fPulseAmplitude, 2.0f);
    EXPECT_EQ(TovixAlgCoreNeuroFree(ps), 0);
}
