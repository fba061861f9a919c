// Plot registration of the feedback and the combined canceller against the
// real signal registry and plot tree: which buffers are registered (names,
// order, sizes), which scenarios exist, the channel set-up of the response
// scenario, and the plotter capturing every scenario while the cancellers
// run (the sanitizer builds catch any registered size beyond a buffer).

#include "gui/speechenh/icc/feedbackest/feedbcanc_plots.h"

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "feedbcanc_gui_fixture.h"
#include "plotter/plot_channel.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"

namespace gui_speechenh_icc_feedbackest_feedbcanc_plots_test {

namespace
{

// The plot tree's template chain starts empty and is removed at the end.
class TreeGuard
{
public:
    TreeGuard()
    {
        EXPECT_EQ(getPlotterCategoryRoot(), nullptr);
        parent = new TovixPlotterCategory(QStringLiteral("Echo and feedback estimation"), nullptr, true, nullptr);
    }
    ~TreeGuard() { delete getPlotterCategoryRoot(); }
    TovixPlotterCategory* parent;
};

// Names registered in a context, oldest first.
std::vector<std::string> salNames(const tTovixAlgCoreMemManagement* psMem)
{
    std::vector<std::string> names;
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(psMem); e != nullptr; e = e->psNext)
        names.insert(names.begin(), e->pcName);
    return names;
}

// Scenarios directly under a category, in the order they were made (the
// tree puts a newer child before the older ones).
std::vector<TovixPlotterScenario*> scenariosOf(const TovixPlotterCategory* pCategory)
{
    std::vector<TovixPlotterScenario*> list;
    for (TovixPlotterCategory* n = pCategory->getNext(); n != nullptr; n = n->getNext())
        if (n->getParent() == pCategory && n->isScenario())
            list.insert(list.begin(), static_cast<TovixPlotterScenario*>(n));
    return list;
}

std::string scenarioNames(const TovixPlotterCategory* pCategory)
{
    std::string text;
    for (const TovixPlotterScenario* p : scenariosOf(pCategory))
        text += (text.empty() ? "" : "|") + p->getName().toStdString();
    return text;
}

TovixPlotterScenario* scenarioNamed(const TovixPlotterCategory* pCategory, const char* pcName)
{
    for (TovixPlotterScenario* p : scenariosOf(pCategory))
        if (p->getName() == QLatin1String(pcName))
            return p;
    return nullptr;
}

std::string join(const std::vector<std::string>& v)
{
    std::string text;
    for (const std::string& s : v)
        text += (text.empty() ? "" : " ") + s;
    return text;
}

const char* const kPairs23 =
    "ppppcEstimatedFrequencyResponse_lsp0_mic0 ppppcEstimatedFrequencyResponse_lsp1_mic0 "
    "ppppcEstimatedFrequencyResponse_lsp2_mic0 ppppcEstimatedFrequencyResponse_lsp0_mic1 "
    "ppppcEstimatedFrequencyResponse_lsp1_mic1 ppppcEstimatedFrequencyResponse_lsp2_mic1";

class CancellerPlots : public FeedbcancGuiTest
{
protected:
    void TearDown() override
    {
        if (cc != nullptr)
            TovixAlgCoreSpeechenhIccCombCancFree(cc);
        FeedbcancGuiTest::TearDown();
    }
    // A combined canceller (M 2, L 3, K 33) from the same kind of file.
    void makeCombined(const std::string& text, int iNumRefs = 3)
    {
        writeFileBytes(m_folder + "speechenh_icc.ini", text);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        ASSERT_NE(psConfig, nullptr);
        cc = TovixAlgCoreSpeechenhIccCombCancInit(psConfig, psRoot, psProfiler, nullptr, 64, 33, 16000.0f, 64, 2, 3,
                                                  iNumRefs);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(cc, nullptr);
    }
    tTovixAlgCoreSpeechenhIccCombCanc* cc = nullptr;
};

}  // namespace

// The canceller's own context holds the pairs (microphone outer, loudspeaker
// inner) and then the rows the switches ask for; the noise estimators'
// buffers sit in their own contexts; the scenarios follow the switches.
TEST_F(CancellerPlots, FeedbackRegistrationFollowsTheSwitches)
{
    const struct
    {
        const char* text;
        const char* names;  // after the pairs
        const char* scenarios;
        bool noiseContexts;
    } cases[] = {
        {"",
         "piDecorrNoiseInjCounter cDivDetPhasecorr.re cDivDetPhasecorr.im ppfRatioErrToMic ppfRatioErrToMicSmoothed "
         "pppfSmoothedDelayedLspOut ppfStepSizeMatrix pppfStepSizeMatrix ppfSmoothedEstFeedbackComponent "
         "ppfUndistortedErrorSignal pppfCouplingFactors ppfEstimatedDelayOfLspOutSignal pppfSignalNorm",
         "Estimated frequency response|Magnitude and noise estimates|Ratio error to mic|Ratio error to mic "
         "(smoothed)|Noise injection counter|Stepsize control (common)|Stepsize control (individual)|Delay "
         "estimate|Signal norm|Div det phase corr",
         true},
        // Rows 1-4 and 16-23 only.
        {"EnabledFCNoiseest = false\n",
         "piDecorrNoiseInjCounter cDivDetPhasecorr.re cDivDetPhasecorr.im pppfSmoothedDelayedLspOut ppfStepSizeMatrix "
         "pppfStepSizeMatrix ppfSmoothedEstFeedbackComponent ppfUndistortedErrorSignal pppfCouplingFactors "
         "ppfEstimatedDelayOfLspOutSignal pppfSignalNorm",
         "Estimated frequency response|Delay estimate|Signal norm|Div det phase corr", false},
        // The delay estimate and the norm are registered without the control
        // and the delay estimation too, so their scenarios find them.
        {"EnabledFCStepsizeControl = false\nEnabledFCDelayEstimation = false\n",
         "piDecorrNoiseInjCounter cDivDetPhasecorr.re cDivDetPhasecorr.im ppfRatioErrToMic ppfRatioErrToMicSmoothed "
         "ppfEstimatedDelayOfLspOutSignal pppfSignalNorm",
         "Estimated frequency response|Magnitude and noise estimates|Ratio error to mic|Ratio error to mic "
         "(smoothed)|Noise injection counter|Delay estimate|Signal norm|Div det phase corr",
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        make(c.text);
        MessageCapture capture;
        {
            TreeGuard tree;
            TovixAlgstructSpeechenhIccFeedbcanc object(ps, tree.parent);
            EXPECT_TRUE(object.isComplete());
            EXPECT_EQ(object.feedbcanc(), ps);
            EXPECT_EQ(object.category()->getFullName(),
                      QStringLiteral("Echo and feedback estimation.Feedback cancelation"));
            EXPECT_EQ(join(salNames(ps->psMemManagement)), std::string(kPairs23) + " " + c.names);
            EXPECT_EQ(scenarioNames(object.category()), c.scenarios);
            EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 0) << capture.dump();
            EXPECT_EQ(capture.count("not unique"), 0) << capture.dump();
            if (c.noiseContexts)
            {
                EXPECT_EQ(join(salNames(ps->psNoiseestErrMic->psMemManagement)),
                          "ppfSmoothedMag1 ppfSmoothedMag2 ppfNoiseEstMag");
                EXPECT_EQ(join(salNames(ps->psNoiseestErrUncorr->psMemManagement)), "ppfSmoothedMag1 ppfNoiseEstMag");
                EXPECT_EQ(join(salNames(ps->psNoiseestLsp->psMemManagement)), "ppfSmoothedMag ppfNoiseEstMag");
                EXPECT_EQ(join(salNames(ps->psNoiseestLspUncorr->psMemManagement)), "ppfSmoothedMag ppfNoiseEstMag");
                // "Magnitude and noise estimates" takes rows 5, 6, 7, 12, 13, 8, 9, 14, 15.
                TovixPlotterScenario* p = scenarioNamed(object.category(), "Magnitude and noise estimates");
                ASSERT_NE(p, nullptr);
                const void* expected[] = {ps->psNoiseestErrMic->ppfSmoothedMag1,  ps->psNoiseestErrMic->ppfSmoothedMag2,
                                          ps->psNoiseestErrMic->ppfNoiseEstMag,   ps->psNoiseestLsp->ppfSmoothedMag,
                                          ps->psNoiseestLsp->ppfNoiseEstMag,      ps->psNoiseestErrUncorr->ppfSmoothedMag,
                                          ps->psNoiseestErrUncorr->ppfNoiseEstMag, ps->psNoiseestLspUncorr->ppfSmoothedMag,
                                          ps->psNoiseestLspUncorr->ppfNoiseEstMag};
                ASSERT_EQ(p->getNumSignals(), 9);
                for (int s = 0; s < 9; ++s)
                    EXPECT_EQ(p->getSignal(s)->getData(), expected[s]) << s;
            }
        }
        TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        ps = nullptr;
    }
}

// The per-pair responses: the third name carries loudspeaker 2 and
// microphone 0, the description keeps its trailing blank, each entry has
// its pair's number of partitions, and the response scenario lists the
// pairs in registration order.
TEST_F(CancellerPlots, PairResponsesInMicrophoneMajorOrder)
{
    make("FCImpRespLengthInMilliSecondsLsp2ToMic0 = 40\nFCImpRespSubsamplingFactor = 2\n");
    TreeGuard tree;
    TovixAlgstructSpeechenhIccFeedbcanc object(ps, tree.parent);
    const tTovixAlgCoreSalEntry* e =
        TovixAlgCoreSalFindSignalByData(ps->psMemManagement, ps->ppppcEstimatedFrequencyResponse[0][2]);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->pcName, "ppppcEstimatedFrequencyResponse_lsp2_mic0");
    EXPECT_STREQ(e->pcDescription, "Estimated frequency response loudspeaker 2 to microphone 0 ");
    EXPECT_EQ(e->iDataType, TOVIX_SAL_TYPE_COMPLEX);
    // 40 ms at 16 kHz/64 is 11 frames, 6 partitions of 2; 20 ms 6 frames, 3 partitions.
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(e, 0), 6);
    EXPECT_EQ(e->piAxes[0], TOVIX_SAL_AXIS_LAG);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(e, 1), 33);
    TovixPlotterScenario* p = scenarioNamed(object.category(), "Estimated frequency response");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->getNumSignals(), 6);
    for (int m = 0, s = 0; m < 2; ++m)
        for (int l = 0; l < 3; ++l, ++s)
        {
            const tTovixAlgCoreSalEntry* pe = p->getSignal(s)->entry;
            EXPECT_EQ(pe->pvData, ps->ppppcEstimatedFrequencyResponse[m][l]);
            EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(pe, 0), ps->ppiImpRespLengthInFramesSubsampled[m][l]);
        }
    // Settings of a few scenarios.
    TovixPlotterScenario* ind = scenarioNamed(object.category(), "Stepsize control (individual)");
    ASSERT_NE(ind, nullptr);
    EXPECT_EQ(ind->getSignal(0)->displayMode, 0);
    EXPECT_FLOAT_EQ(ind->getYAxisLinMin(), -0.1f);
    EXPECT_FLOAT_EQ(ind->getYAxisLinMax(), 1.1f);
    // distributeSignals with M = 2: channels 0 and 1 show microphones 0 and 1, channel 2 nothing.
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(ind->getChannel(c)->getSignalIndex(), 0);
        EXPECT_EQ(*ind->getChannel(c)->getDimSelection(0), c);
    }
    EXPECT_EQ(ind->getChannel(2)->getSignalIndex(), -1);
    TovixPlotterScenario* norm = scenarioNamed(object.category(), "Signal norm");
    ASSERT_NE(norm, nullptr);
    EXPECT_FLOAT_EQ(norm->getYAxisLogMin(), -100.0f);
    EXPECT_FLOAT_EQ(norm->getYAxisLogMax(), 20.0f);
    EXPECT_EQ(norm->getSignal(0)->entry->iScale, TOVIX_SAL_SCALE_POWER);
}

// "Estimated frequency response": channel c shows partition c of the first
// pair and is on only below that pair's length, whatever the others' lengths.
TEST_F(CancellerPlots, ResponseChannelsFollowTheFirstPairsLength)
{
    const struct
    {
        const char* text;
        bool combined;
        bool on[3];
    } cases[] = {
        // 4 ms at 16 kHz/64: 2 frames (and 2 partitions).
        {"FCImpRespLengthInMilliSecondsLsp0ToMic0 = 4\n", false, {true, true, false}},
        {"FCImpRespLengthInMilliSecondsLsp0ToMic0 = 4\n", true, {true, true, false}},
        {"FCImpRespLengthInMilliSecondsLsp0ToMic0 = 0\nFCImpRespLengthInMilliSecondsLsp1ToMic1 = 200\n", false,
         {true, false, false}},
        {"", false, {true, true, true}},
        {"", true, {true, true, true}},
        // 20 ms, S 4: 6 frames in 2 partitions.
        {"FCImpRespSubsamplingFactor = 4\n", false, {true, true, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + (c.combined ? " combined" : " feedback"));
        TreeGuard tree;
        TovixPlotterCategory* pCategory = nullptr;
        if (c.combined)
        {
            makeCombined(c.text);
            pCategory = TovixAlgstructSpeechenhIccCombCanc(cc, tree.parent).category();
        }
        else
        {
            make(c.text);
            pCategory = TovixAlgstructSpeechenhIccFeedbcanc(ps, tree.parent).category();
        }
        TovixPlotterScenario* p = scenarioNamed(pCategory, "Estimated frequency response");
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->getNumChannels(), 3);
        for (int ch = 0; ch < 3; ++ch)
        {
            TovixPlotterChannel* pc = p->getChannel(ch);
            EXPECT_EQ(pc->getSignalIndex(), 0) << ch;
            EXPECT_EQ(pc->isActive(), c.on[ch]) << ch;
            if (c.on[ch])
            {
                EXPECT_EQ(*pc->getDimSelection(0), ch) << ch;
            }
        }
        if (cc != nullptr)
            TovixAlgCoreSpeechenhIccCombCancFree(cc);
        if (ps != nullptr)
            TovixAlgCoreSpeechenhIccFeedbcancFree(ps);
        cc = nullptr;
        ps = nullptr;
    }
}

// The combined canceller: the whole 4-D response only with equal pair
// lengths (else its 2-D scenario takes the pairs), the external signals'
// tables with the L rows they have (also with four times as many references
// as loudspeakers), and the coupling-factor table when the estimation exists.
TEST_F(CancellerPlots, CombinedRegistrationKeepsToTheBuffers)
{
    const struct
    {
        const char* text;
        int refs;
        bool whole;
        int signals2d;
        bool couplfac;
    } cases[] = {
        {"", 3, true, 1, true},
        {"FCImpRespLengthInMilliSecondsLsp1ToMic1 = 40\n", 12, false, 6, true},
        {"EnabledFCCouplingFactors = false\n", 1, true, 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        makeCombined(c.text, c.refs);
        MessageCapture capture;
        {
            TreeGuard tree;
            TovixAlgstructSpeechenhIccCombCanc object(cc, tree.parent);
            EXPECT_TRUE(object.isComplete());
            EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 0) << capture.dump();
            const tTovixAlgCoreSalEntry* pWhole =
                TovixAlgCoreSalFindSignalByData(cc->psMemManagement, cc->ppppcEstimatedFrequencyResponse);
            EXPECT_EQ(pWhole != nullptr, c.whole);
            if (pWhole != nullptr)
            {
                EXPECT_EQ(pWhole->iDomain, TOVIX_SAL_DOMAIN_COLOR);
                const int dims[] = {2, 3, cc->ppiImpRespLengthInFrames[0][0], 33};
                for (int d = 0; d < 4; ++d)
                    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(pWhole, d), dims[d]) << d;
            }
            TovixPlotterScenario* p2 = scenarioNamed(object.category(), "Estimated frequency responses (2D)");
            ASSERT_NE(p2, nullptr);
            EXPECT_EQ(p2->getNumSignals(), c.signals2d);
            EXPECT_EQ(p2->getPlotSetting(), 32);
            EXPECT_EQ(p2->getZLabel(), QStringLiteral("Amplitude"));
            for (const void* pv : {static_cast<const void*>(cc->ppiVADActivePhone),
                                   static_cast<const void*>(cc->psNoiseestLsp->ppfNoiseEstMag)})
            {
                const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindSignalByData(
                    pv == cc->ppiVADActivePhone ? cc->psMemManagement : cc->psNoiseestLsp->psMemManagement, pv);
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(e, 0), 3);
                EXPECT_EQ(e->piAxes[0], TOVIX_SAL_AXIS_REFERENCE);
            }
            const bool bCf = TovixAlgCoreSalFindInContext(cc->psMemManagement, "pppfCouplingFactorsLspMic") != nullptr;
            EXPECT_EQ(bCf, c.couplfac);
            TovixPlotterScenario* common = scenarioNamed(object.category(), "Stepsize control (common)");
            ASSERT_NE(common, nullptr);
            EXPECT_EQ(common->getNumSignals(), c.couplfac ? 15 : 14);
            EXPECT_EQ(common->getSignal(3)->displayMode, 0);  // external step size
            EXPECT_EQ(common->getSignal(4)->displayMode, 0);  // ICC step size
            EXPECT_STREQ(common->getSignal(1)->entry->pcName, "pppfSmoothedDelayedIcLspOut");
        }
        TovixAlgCoreSpeechenhIccCombCancFree(cc);
        cc = nullptr;
    }
}

// Both cancellers under one parent: two sibling categories with names of
// their own, and no warning about a name that is not unique.
TEST_F(CancellerPlots, BothCancellersGiveTwoCategoriesWithNamesOfTheirOwn)
{
    make("");
    makeCombined("");
    MessageCapture capture;
    TreeGuard tree;
    TovixAlgstructSpeechenhIccFeedbcanc feedback(ps, tree.parent);
    TovixAlgstructSpeechenhIccCombCanc combined(cc, tree.parent);
    EXPECT_EQ(capture.count("is not unique!", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
    EXPECT_NE(feedback.category(), combined.category());
    EXPECT_EQ(feedback.category()->getName(), QStringLiteral("Feedback cancelation"));
    EXPECT_EQ(combined.category()->getName(), QStringLiteral("Combined cancellation"));
    EXPECT_EQ(feedback.category()->getParent(), tree.parent);
    EXPECT_EQ(combined.category()->getParent(), tree.parent);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 0) << capture.dump();
}

// A window's copy of the tree captures every signal of every scenario of
// both cancellers while they process frames (unequal pair lengths, more references than
// loudspeakers); no captured value is NaN (a dB view of an exact zero
// may show -inf).
TEST_F(CancellerPlots, PlotterCapturesEveryScenarioWhileTheCancellersRun)
{
    make("FCImpRespLengthInMilliSecondsLsp1ToMic0 = 40\nActiveFCFcSubtraction = true\n");
    makeCombined("FCImpRespLengthInMilliSecondsLsp2ToMic1 = 8\n", 9);
    TreeGuard tree;
    TovixAlgstructSpeechenhIccFeedbcanc feedback(ps, tree.parent);
    TovixAlgstructSpeechenhIccCombCanc combined(cc, tree.parent);
    std::unique_ptr<TovixPlotterCategory> copy(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterSettings settings(QStringLiteral("plotter_feedbcanc_test.ini"));
    settings.setup(nullptr, 64, 16000.0f);
    std::vector<TovixPlotterScenario*> scenarios;
    for (TovixPlotterCategory* n = copy.get(); n != nullptr; n = n->getNext())
        if (n->isScenario())
        {
            scenarios.push_back(static_cast<TovixPlotterScenario*>(n));
            scenarios.back()->setSettings(&settings);
        }
    ASSERT_EQ(scenarios.size(), 20u);
    registerPlotterWindow(&settings);

    const int M = 2, L = 3, K = 33;
    std::mt19937 gen(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<tTovixAlgCoreComplex> store(7 * 3 * K);
    std::vector<tTovixAlgCoreComplex*> rows(7 * 3);
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r] = &store[r * K];
    tTovixAlgCoreComplex** mic = &rows[0];
    tTovixAlgCoreComplex** lsp = &rows[3];
    tTovixAlgCoreComplex** ext = &rows[6];
    tTovixAlgCoreComplex** icc = &rows[9];
    tTovixAlgCoreComplex** out = &rows[12];
    tTovixAlgCoreComplex** out2 = &rows[15];
    std::vector<T_BOOL> flags(K, 0), flags2(K, 0);
    for (TovixPlotterScenario* s : scenarios)
    {
        SCOPED_TRACE(s->getFullName().toStdString());
        ASSERT_TRUE(settings.setCurrentScenario(s));
        // Every signal of the scenario on channel 0, at the last element of
        // every dimension but the plotted one (where a registered size
        // beyond the buffer would read outside it), a few frames each.
        const int iFrames = 3 * s->getNumSignals();
        for (int f = 0; f < iFrames; ++f)
        {
            if (f % 3 == 0)
            {
                const int sig = f / 3;
                settings.setChannelSignal(0, sig);
                const TovixPlotterScenarioSignal* pSig = s->getSignal(sig);
                for (int d = 0; d + 1 < pSig->getNumDims(); ++d)
                    s->setChannelDimSelection(0, d, pSig->getDimSize(d) - 1);
            }
            for (int l = 0; l < L; ++l)
                for (int k = 0; k < K; ++k)
                {
                    lsp[l][k] = {noise(gen), noise(gen)};
                    ext[l][k] = {0.5f * noise(gen), 0.5f * noise(gen)};
                    icc[l][k] = {lsp[l][k].re - ext[l][k].re, lsp[l][k].im - ext[l][k].im};
                }
            for (int m = 0; m < M; ++m)
                for (int k = 0; k < K; ++k)
                    mic[m][k] = {0.3f * lsp[0][k].re + 0.01f * noise(gen), 0.2f * lsp[1][k].im};
            TovixAlgCoreSpeechenhIccFeedbcancProcess(ps, mic, lsp, lsp, out, flags.data());
            TovixAlgCoreSpeechenhIccCombCancProcess(cc, mic, lsp, ext, icc, out2, flags2.data());
            capturePlotData();
        }
        EXPECT_TRUE(s->isShown());
        for (int kind : {TOVIX_PLOT_BUFFER_TIME, TOVIX_PLOT_BUFFER_FREQUENCY, TOVIX_PLOT_BUFFER_SUBBAND})
            for (int c = 0; c < s->getNumChannels(); ++c)
            {
                const double* pd = settings.getChannelBuffer(kind, c);
                const int n = pd != nullptr && s->getChannel(c)->isActive() ? s->getBufferLength(kind) : 0;
                for (int i = 0; i < n; ++i)
                    ASSERT_FALSE(std::isnan(pd[i])) << kind << " " << c << " " << i;
            }
    }
    unregisterPlotterWindow(&settings);
    settings.setCurrentScenario(nullptr);
}

}  // namespace gui_speechenh_icc_feedbackest_feedbcanc_plots_test
