// Adaptive splitter against a double-precision model of its two
// distributions (splitter_ref.py), with the maps read from a real file and
// NDGC gains set by the test.  Each output is a sum of at most six products
// of float32 values: its rounding stays below 1e-6 of the sum of the terms'
// magnitudes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/pal/pal_lanes.h"
#include "core/runtime/message.h"
#include "splittereq_fixture.h"

namespace
{
const char* const kMapsIni =
    "EnabledFreqEqualizer = 0\n"
    "ActiveLossControl = 0\n"
    "TalkerRow0Pos0NumListeners = 2\n"
    "TalkerRow0Pos0Listener0Row = 0\nTalkerRow0Pos0Listener0Pos = 0\n"
    "TalkerRow0Pos0Listener1Row = 1\nTalkerRow0Pos0Listener1Pos = 1\n"
    "TalkerRow1Pos0Listener0Row = 1\nTalkerRow1Pos0Listener0Pos = 0\n"
    "TalkerRow1Pos1NumListeners = 0\n"
    "TalkerRow1Pos2NumListeners = 3\n"
    "TalkerRow1Pos2Listener0Row = 0\nTalkerRow1Pos2Listener0Pos = 1\n"
    "TalkerRow1Pos2Listener1Row = 1\nTalkerRow1Pos2Listener1Pos = 0\n"
    "TalkerRow1Pos2Listener2Row = 1\nTalkerRow1Pos2Listener2Pos = 1\n"
    "ListenerRow0Pos0NumLoudspeakers = 2\n"
    "ListenerRow0Pos0Loudspeaker0 = 0\nListenerRow0Pos0Loudspeaker1 = 4\n"
    "ListenerRow1Pos0NumLoudspeakers = 2\n"
    "ListenerRow1Pos0Loudspeaker0 = 2\nListenerRow1Pos0Loudspeaker1 = 3\n"
    "ListenerRow1Pos1Loudspeaker0 = 2\n";
}  // namespace

TEST_F(SplitterEqTest, SplitterDistributionsEqualTheReferenceModel)
{
    IccHarness h({2, 3}, {2, 2}, 5, 16);
    h.fillTalkersRandom(11);
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccSplitterEq* ps = make(kMapsIni, h);
    ASSERT_NE(ps, nullptr) << messages.dump();
    ASSERT_NE(ps->psSplitter, nullptr);
    ASSERT_NE(ps->psSplitter->psLosscontrol, nullptr);
    EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0) << messages.dump();
    ASSERT_EQ(ps->ppsLspsForListener[0][1].piLsps[0], 2);  // the running slot counter's default

    // Test-set NDGC gains, written with the spectra for the model; the NDGC
    // itself stays off so that they are kept.
    ASSERT_NE(ps->psNdgc, nullptr);
    ps->psNdgc->bActive = 0;
    std::ostringstream data;
    data.precision(9);
    for (int r = 0; r < 2; ++r)
        for (int t = 0; t < h.talkers[r]; ++t)
            for (int k = 0; k < h.K; ++k)
                data << "x " << r << ' ' << t << ' ' << k << ' ' << h.talkerData[r][t][k].re << ' '
                     << h.talkerData[r][t][k].im << '\n';
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
            for (int s = 0; s < ps->ppsLspsForListener[r][p].iNumLsps; ++s)
                for (int k = 0; k < h.K; ++k)
                {
                    const float g = 0.25f + 0.03125f * float((7 * r + 3 * p + 5 * s + k) % 23);
                    ps->ppppfNdgcGain[r][p][s][k] = g;
                    data << "g " << r << ' ' << p << ' ' << s << ' ' << k << ' ' << g << '\n';
                }
    const std::string dataPath = m_folder + "splitter_data.txt";
    writeFileBytes(dataPath, data.str());
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR) + "/splitter_ref.py");
    const std::string out =
        runPythonScript(script, m_folder + "splitter_ref.py", dataPath + " " + std::to_string(h.K));
    std::map<std::tuple<std::string, int, int>, std::tuple<double, double, double>> ref;
    std::istringstream lines(out);
    std::string variant;
    int l = 0, k = 0;
    double re = 0, im = 0, mag = 0;
    while (lines >> variant >> l >> k >> re >> im >> mag)
        ref[std::make_tuple(variant, l, k)] = std::make_tuple(re, im, mag);
    ASSERT_EQ(ref.size(), size_t(3 * 5 * h.K)) << out;

    struct Variant
    {
        const char* name;
        T_BOOL bMapI, bMapII;
    } variants[] = {{"both", 1, 1}, {"noI", 0, 1}, {"noII", 1, 0}};
    for (const Variant& v : variants)
    {
        SCOPED_TRACE(v.name);
        ps->psSplitter->bActiveMapTalkerToListener = v.bMapI;
        ps->psSplitter->bActiveMapListenerSpeaker = v.bMapII;
        h.process(ps);
        for (int li = 0; li < 5; ++li)
            for (int ki = 0; ki < h.K; ++ki)
            {
                const auto& e = ref[std::make_tuple(std::string(v.name), li, ki)];
                const double tol = 1e-6 * std::get<2>(e) + 1e-30;
                ASSERT_NEAR(h.lspEqData[li][ki].re, std::get<0>(e), tol) << li << " " << ki;
                ASSERT_NEAR(h.lspEqData[li][ki].im, std::get<1>(e), tol) << li << " " << ki;
            }
    }
    // Loudspeaker 1 is listed by no listener: silent while distribution II is on.
    ps->psSplitter->bActiveMapListenerSpeaker = 1;
    h.process(ps);
    for (int ki = 0; ki < h.K; ++ki)
        EXPECT_EQ(h.lspEqData[1][ki].re, 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
}

TEST_F(SplitterEqTest, SplitterWithBothStagesOffFeedsTalkersTimesTheirLossFactors)
{
    // One row, two talkers, two listeners, two loudspeakers, both stages off:
    // loudspeaker t carries talker t times its factor, without NDGC gains.
    IccHarness h({2}, {2}, 2, 8);
    h.fillTalkersWithSeatCodes();
    tTovixAlgCoreSpeechenhIccSplitterEq* ps =
        make("EnabledFreqEqualizer = 0\nActiveMapTalkerToListener = 0\nActiveMapListenerSpeaker = 0\n", h);
    ASSERT_NE(ps, nullptr);
    ps->ppppfNdgcGain[0][0][0][2] = 0.5f;
    h.voiceData[0][0] = 1;
    h.voiceData[0][1] = 0;
    for (int n = 0; n < 10; ++n)
        h.process(ps);
    const float f0 = ps->psSplitter->ppfLossControlAtt[0][0];
    const float f1 = ps->psSplitter->ppfLossControlAtt[0][1];
    EXPECT_EQ(f0, 1.0f);
    EXPECT_LT(f1, 1.0f);
    for (int k = 0; k < h.K; ++k)
    {
        EXPECT_EQ(h.lspEqData[0][k].re, h.talkerData[0][0][k].re * f0);
        EXPECT_EQ(h.lspEqData[1][k].re, h.talkerData[0][1][k].re * f1);
    }
    // Loss control off at run time: factors 1 at the next frame.
    ps->psSplitter->psLosscontrol->bActive = 0;
    h.process(ps);
    EXPECT_EQ(ps->psSplitter->ppfLossControlAtt[0][1], 1.0f);
    EXPECT_EQ(h.lspEqData[1][3].re, h.talkerData[0][1][3].re);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
}

// Each listener seat of distribution I is 0 plus its talkers' attenuated
// spectra in the order of the talkers and their lists, to the bit: a few
// talkers with one listing the seat twice, and more talkers than the
// one-pass sum takes (the pass per talker), with K leaving tails, in each
// instruction set.
TEST_F(SplitterEqTest, ListenerSeatsSumTheirTalkersInOrderToTheBit)
{
    for (const int iCase : {0, 1, 2, 3})
    {
        // Both instruction sets of the one-pass sum.
        const int iTalkers = iCase % 2 == 0 ? 5 : 70;
        SCOPED_TRACE(std::to_string(iTalkers) + " talkers, instruction set " +
                     std::to_string(TovixPalLanesLimitIsa(iCase < 2 ? TOVIX_PAL_LANES_PLAIN : TOVIX_PAL_LANES_AVX2)));
        std::string ini = "EnabledFreqEqualizer = 0\nActiveLossControl = 0\nEnabledFreqshiftEqComb = 0\n"
                          "ListenerRow0Pos1NumLoudspeakers = 1\nListenerRow0Pos1Loudspeaker0 = 1\n";
        for (int t = 0; t < iTalkers; ++t)
        {
            const std::string seat = "TalkerRow0Pos" + std::to_string(t);
            // Talker 2 lists seat 0 twice; every third talker also feeds seat 1.
            const int n = t == 2 ? 2 : (t % 3 == 0 ? 2 : 1);
            ini += seat + "NumListeners = " + std::to_string(n) + "\n";
            for (int e = 0; e < n; ++e)
                ini += seat + "Listener" + std::to_string(e) + "Row = 0\n" + seat + "Listener" + std::to_string(e) +
                       "Pos = " + std::to_string(t == 2 || e == 0 ? 0 : 1) + "\n";
        }
        IccHarness h({iTalkers}, {2}, 2, 21, 40);
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccSplitterEq* ps = make(ini.c_str(), h);
        ASSERT_NE(ps, nullptr) << messages.dump();
        ASSERT_NE(ps->psSplitter, nullptr);
        for (int n = 0; n < 3; ++n)
        {
            h.fillTalkersRandom(unsigned(n) + 5u);
            // Signed zeros and a wide range of magnitudes, where the order
            // of the additions shows in the last bits.
            h.talkerData[0][1][3] = {-0.0f, -0.0f};
            h.talkerData[0][4][5].re = 3e7f;
            h.process(ps);
            const tTovixAlgCoreSpeechenhIccSplitterEqSplitter* psS = ps->psSplitter;
            for (int p = 0; p < 2; ++p)
            {
                std::vector<tTovixAlgCoreComplex> want(size_t(h.K), tTovixAlgCoreComplex{0.0f, 0.0f});
                for (int t = 0; t < iTalkers; ++t)
                {
                    const tTovixAlgCoreSpeechenhIccListenersForTalker& l = ps->ppsListenersForTalker[0][t];
                    for (int e = 0; e < l.iNumListeners; ++e)
                        if (l.piListenerRow[e] == 0 && l.piListenerPos[e] == p)
                            for (int k = 0; k < h.K; ++k)
                            {
                                want[size_t(k)].re += psS->pppcSplitterInSpecAtt[0][t][k].re;
                                want[size_t(k)].im += psS->pppcSplitterInSpecAtt[0][t][k].im;
                            }
                }
                EXPECT_EQ(std::memcmp(want.data(), psS->pppcListenerSpec[0][p], sizeof(tTovixAlgCoreComplex) * h.K),
                          0)
                    << "seat " << p << " frame " << n;
            }
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
    }
}
