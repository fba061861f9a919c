// Neurology top: the fixed split of the medical inputs, the converter
// checks (factors, pairs of input and output converters, the tremor path),
// channel-count bounds, the pulse reshaping of medical output row 0, and
// the tremor chain reached through the top at its reduced rate.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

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
        {
            EXPECT_EQ(messages.count(k.pcMessage), 1) << messages.dump();
        }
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

// 60 s offline at 44.1 kHz with frames of 64: 2 ENG, 2 EMG and 2
// accelerometer rows, tremor path at fs / 32 (frames of 2), every tremor
// stage on with an FFT of 512, phase times 2, 3 and 1 s, the nerve
// analysis with its trigger generator (3 Hz, amplitude 5, 1 ms).  Checked:
// piTestOut every frame equals the numpy model's decisions on the rows the
// signal test received (a 5 Hz tremor row passes, a white-noise row
// fails); the posture trace runs through once; medical output row 0 holds
// only 0 and 5, in pulses of 44 samples starting every 14,701 samples.
TEST_F(NeuroTest, OfflineMinuteThroughTheTop)
{
    writeNeuroIni("iNumENGIn = 2\r\niNumMNGIn = 0\r\niNumEMGIn = 2\r\niNumAccIn = 2\r\nbNeuroNerveAnalysis = true\r\n"
                  "bNeuroTremorAnalysisEnabled = true\r\nbSamplerateconMedToTremorAnalysisEnabled = true\r\n"
                  "iDownSampleFactorMedTremor = 32\r\n");
    writeTremorIni("bEmgpreprocessingEnabled = true\r\nbAccpreprocessingEnabled = true\r\nbSignaltestEnabled = true\r\n"
                   "bFeatureextractionEnabled = true\r\nbClassificationEnabled = true\r\nbZerotestEnabled = true\r\n"
                   "bKStestEnabled = true\r\nbPowertestEnabled = true\r\nbCombinerEnabled = true\r\n"
                   "iFftOrder = 512\r\nfInstructionTime = 2\r\nfRecordingTime = 3\r\nfCorrectionTime = 1\r\n");
    writeNerveIni("bNeuroSiggen = true\r\n");
    const int F = 64;
    const float fs = 44100.0f;
    tNeuro* ps = TovixAlgCoreNeuroInit(psRoot, psRootProfiler, F, fs, 0, 6, 0, 1);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreNeuroTremorAnalysis* psTremor = ps->psTremorAnalysis;
    ASSERT_NE(psTremor, nullptr);
    ASSERT_EQ(psTremor->iFrameshift, 2);
    ASSERT_NE(psTremor->psSignaltest->psPowertest, nullptr);
    const int T = int(60.0f * fs) / F, FT = 2, C = 4;
    TopRows rows(ps);
    std::mt19937 gen(60);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<float> x(size_t(C) * T * FT), decisions, ratios, out0;
    std::vector<int> trace{0};
    for (int t = 0; t < T; ++t)
    {
        for (int n = 0; n < F; ++n)
        {
            const double s = (t * F + n) / double(fs);
            const float fTremor = float(std::sin(2.0 * M_PI * 5.0 * s));
            rows.med.data[0][n] = 0.01f * noise(gen);
            rows.med.data[1][n] = 0.01f * noise(gen);
            rows.med.data[2][n] = (1.0f + fTremor) * noise(gen);  // EMG bursts at the tremor rate
            rows.med.data[3][n] = noise(gen);
            rows.med.data[4][n] = fTremor + 0.02f * noise(gen);  // tremor
            rows.med.data[5][n] = noise(gen);                     // white noise
        }
        rows.frame(ps);
        for (int c = 0; c < C; ++c)
        {
            const float* pf = c < 2 ? psTremor->ppfAccEnh[c] : psTremor->ppfEmgEnh[c - 2];
            for (int n = 0; n < FT; ++n)
                x[size_t(c) * T * FT + size_t(t) * FT + n] = pf[n];
            decisions.push_back(float(psTremor->piTestOut[c]));
            const auto* psPower = psTremor->psSignaltest->psPowertest;
            ratios.push_back(c < 2 ? psPower->pfRatioAcc[c] : psPower->pfRatioEmg[c - 2]);
        }
        if (psTremor->iSequenceState != trace.back())
            trace.push_back(psTremor->iSequenceState);
        out0.insert(out0.end(), rows.out.data[0].begin(), rows.out.data[0].end());
    }
    const std::vector<double> r =
        python(kTremorSpectraModelScript, " " + writeSamples("x.f32", x) + " - " + writeSamples("ratio.f32", ratios) +
                                              " 4 2 512" + numbersText(std::vector<double>{44100.0 / 32.0, 0.9}) +
                                              " " + writeSamples("decision.f32", decisions));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1], 0.0) << "decisions differing from the model";
    EXPECT_LT(r[2], 5.0) << "frames at the threshold";
    EXPECT_LT(r[3], 1e-5) << "ratio";
    int piPassed[4] = {0, 0, 0, 0};
    for (int t = T / 10; t < T; ++t)
        for (int c = 0; c < C; ++c)
            piPassed[c] += int(decisions[size_t(t) * C + c]);
    const int iCounted = T - T / 10;
    EXPECT_EQ(piPassed[0], iCounted) << "tremor row";
    EXPECT_EQ(piPassed[1], 0) << "white-noise row";
    RecordProperty("emg_bursts_passed", std::to_string(piPassed[2]) + " of " + std::to_string(iCounted));
    RecordProperty("emg_noise_passed", std::to_string(piPassed[3]) + " of " + std::to_string(iCounted));
    EXPECT_EQ(trace, (std::vector<int>{0, 1, 9, 2, 3, 7, 9, 4, 5, 8, 9, 6, 10, 0}));

    // Output row 0: pulses of 5, 44 samples each, every 14,701 samples.
    std::vector<size_t> starts;
    size_t iHigh = 0;
    for (size_t i = 0; i < out0.size(); ++i)
    {
        ASSERT_TRUE(out0[i] == 0.0f || out0[i] == 5.0f) << i << ": " << out0[i];
        if (out0[i] == 5.0f)
        {
            ++iHigh;
            if (i == 0 || out0[i - 1] == 0.0f)
                starts.push_back(i);
        }
    }
    ASSERT_GE(starts.size(), 179u);
    for (size_t k = 1; k < starts.size(); ++k)
        ASSERT_EQ(starts[k] - starts[k - 1], 14701u) << k;
    EXPECT_EQ(iHigh, 44 * starts.size());
    EXPECT_EQ(TovixAlgCoreNeuroFree(ps), 0);
}

// The tremor analysis's saved switch, "Tremorana bActive" in its own file,
// is what the neurology module sets after its init (on without the line).
TEST_F(NeuroTest, TremorAnalysisTakesItsSavedSwitch)
{
    for (const char* pcLine : {"", "    Tremorana bActive            = false\r\n", "    Tremorana bActive = true\r\n"})
    {
        SCOPED_TRACE(pcLine);
        writeNeuroIni("iNumEMGIn = 1\r\niNumAccIn = 1\r\nbNeuroTremorAnalysisEnabled = true\r\n");
        writeTremorIni(std::string("bActive = true\r\n") + pcLine);
        tNeuro* ps = TovixAlgCoreNeuroInit(psRoot, psRootProfiler, 64, 44100.0f, 0, 2, 0, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psTremorAnalysis, nullptr);
        EXPECT_EQ(ps->psTremorAnalysis->bActive, std::string(pcLine).find("false") == std::string::npos ? 1 : 0);
        EXPECT_EQ(TovixAlgCoreNeuroFree(ps), 0);
    }
}
