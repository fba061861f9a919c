// Splitter and equaliser: seat maps and sub-modules from real
// "speechenh_icc.ini" text, the frame chain with every fallback, reset and
// the failure of a sub-module's init.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "splittereq_fixture.h"

namespace
{

// Init, one or more frames, reset and release of the module are driven through an IccHarness and
// judged by the module's own fields, by the two loudspeaker outputs and by the captured messages.
// A test sets up the harness and, where it needs one, a MessageCapture before it calls make,
// because the warnings and success messages come during init. The two helpers below turn counted C
// arrays into vectors, so that a whole seat map compares in one assertion. The table-driven tests
// build a new harness and module per case, so no state passes from case to case. A test that gets
// a module frees it and expects 0.
struct Seat
{
    int row;
    int pos;
};

// Copies the first iNumLsps entries in slot order, so a comparison checks the order as well as the
// content. A count of 0 gives an empty vector. The seat is not range-checked here: r and p must
// lie inside the listener table.
std::vector<int> lspsOf(const tTovixAlgCoreSpeechenhIccSplitterEq* ps, int r, int p)
{
    const tTovixAlgCoreSpeechenhIccLspsForListener& s = ps->ppsLspsForListener[r][p];
    return std::vector<int>(s.piLsps, s.piLsps + s.iNumLsps);
}

// The row and position arrays run in parallel: entry i of both together names one listener seat.
// The pairs keep the order of the entries, which the expected maps rely on.
std::vector<std::pair<int, int>> listenersOf(const tTovixAlgCoreSpeechenhIccSplitterEq* ps, int r, int t)
{
    const tTovixAlgCoreSpeechenhIccListenersForTalker& s = ps->ppsListenersForTalker[r][t];
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < s.iNumListeners; ++i)
        v.emplace_back(s.piListenerRow[i], s.piListenerPos[i]);
    return v;
}

// Lets an expected map be written in place as Pairs{{0, 0}}. Inside an EXPECT macro it also needs
// round brackets, since the preprocessor splits arguments at a comma that stands only in braces.
typedef std::vector<std::pair<int, int>> Pairs;

}  // namespace

TEST_F(SplitterEqTest, WithoutConfigurationListenerSeatKIsServedByLoudspeakerKModuloTheCount)
{
    // Two rows of three listener seats, four loudspeakers: seats 0..5 in
    // seat order get loudspeakers 0 1 2 3 0 1; every talker is heard by (0,0).
    for (const char* pcIni : {static_cast<const char*>(nullptr), ""})
    {
        // Both runs must end in the same defaults: the null text leaves no file to read, the other
        // run reads a file without entries.
        IccHarness h({2, 2}, {3, 3}, 4, 17);
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccSplitterEq* ps = make(pcIni, h);
        ASSERT_NE(ps, nullptr) << messages.dump();
        // With three seats per row the seat number is 3 r + p. Seat (1, 0) is number 3 and gets
        // loudspeaker 3; seat (1, 1) is number 4 and gets 4 mod 4 = 0.
        const int expected[2][3] = {{0, 1, 2}, {3, 0, 1}};
        for (int r = 0; r < 2; ++r)
            for (int p = 0; p < 3; ++p)
            {
                EXPECT_EQ(lspsOf(ps, r, p), std::vector<int>{expected[r][p]}) << r << "," << p;
                // The loop below reads slot 0 of this array, so a missing one has to end the test
                // here. Slot 0 is enough, as the map check has just shown one loudspeaker per
                // seat.
                ASSERT_NE(ps->ppppfNdgcGain[r][p], nullptr);
                for (int k = 0; k < h.K; ++k)
                    EXPECT_EQ(ps->ppppfNdgcGain[r][p][0][k], 1.0f);
            }
        for (int r = 0; r < 2; ++r)
            for (int t = 0; t < 2; ++t)
                EXPECT_EQ(listenersOf(ps, r, t), (Pairs{{0, 0}}));
        // A null pointer means that a sub-module was not created. Without entries four are made,
        // while the de-esser and the decorrelation have to be asked for by their keys.
        EXPECT_NE(ps->psFseqcomb, nullptr);
        EXPECT_NE(ps->psNdgc, nullptr);
        EXPECT_NE(ps->psSplitter, nullptr);
        EXPECT_NE(ps->psFreqEq, nullptr);
        EXPECT_EQ(ps->psDeEsserFd, nullptr);
        EXPECT_EQ(ps->psDecorr, nullptr);
        EXPECT_TRUE(messages.contains("Initialization of the frequency shift equalizer combination module has been "
                                      "successful",
                                      TOVIX_MESSAGE_DEBUG));
        EXPECT_TRUE(messages.contains("Initialization of the frequency domain equalizer module has been successful",
                                      TOVIX_MESSAGE_DEBUG));
        EXPECT_EQ(messages.count("", TOVIX_MESSAGE_ERROR), 0) << messages.dump();
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
    }
}

// One case of the seat-map table: the file's text, the warnings it must give
// (in this order) and the maps it must yield.
struct MapCase
{
    const char* name;
    std::vector<int> talkers;
    std::vector<int> listeners;
    int iLsp;
    const char* ini;
    // Compared as a whole list: an additional warning, a missing one or a changed order fails the
    // case.
    std::vector<std::string> warnings;
    // Seats not listed here are not compared. A listed seat with an empty vector must have no
    // loudspeaker at all, which differs from leaving the seat out.
    std::vector<std::pair<Seat, std::vector<int>>> lsps;
    // For a talker seat, the listener seats left after correction, in order. An empty list means
    // that every entry of that talker was dropped.
    std::vector<std::pair<Seat, Pairs>> heard;
};

// Bad entries must not make init fail: each case still expects a module, with the entry replaced
// or dropped and a warning that names the seat.
TEST_F(SplitterEqTest, SeatMapsFromTheFileAreCorrectedWithTheirWarnings)
{
    // Some cases turn on the order of the corrections. With listener rows of 3 and 1 seats, row -1
    // becomes 1 and position 2 then becomes 0; against row 0, position 2 would have been valid and
    // given no warning. Where row 1 has no seats, talker (0, 1) loses its first entry and the
    // second, (0, 1), moves up to the front. Of the loudspeaker indices with three outputs, 7 in
    // slot 0 becomes 2 and -2 in slot 1 becomes 1, not 0.
    const std::vector<MapCase> cases = {
        {"count above the loudspeakers",
         {1},
         {2},
         3,
         "ListenerRow0Pos0NumLoudspeakers = 5\n",
         {"Number of loudspeakers for listener (Row=0, Pos=0) exceeds the number of loudspeakers inputs. Set to 3."},
         // Slots 0..2 of seat (0,0) take 0 1 2, seat (0,1) goes on with 3 mod 3.
         {{{0, 0}, {0, 1, 2}}, {{0, 1}, {0}}},
         {}},
        {"count 0: no loudspeaker", {1}, {2}, 3, "ListenerRow0Pos1NumLoudspeakers = 0\n", {}, {{{0, 1}, {}}}, {}},
        {"negative count",
         {1},
         {2},
         3,
         "ListenerRow0Pos1NumLoudspeakers = -4\n",
         {"Number of loudspeakers for listener (Row=0, Pos=1) is negative (-4). Set to 1."},
         {{{0, 1}, {1}}},
         {}},
        {"loudspeaker indices out of range",
         {1},
         {2},
         3,
         "ListenerRow0Pos0NumLoudspeakers = 2\nListenerRow0Pos0Loudspeaker0 = 7\nListenerRow0Pos0Loudspeaker1 = -2\n"
         "ListenerRow0Pos1Loudspeaker0 = 0\n",
         {"Loudspeakers output 7 for listener (Row=0, Pos=0, Mic=0) does not exist. Set to 2.",
          "Loudspeakers output -2 for listener (Row=0, Pos=0, Mic=1) does not exist. Set to 1."},
         {{{0, 0}, {2, 1}}, {{0, 1}, {0}}},
         {}},
        {"row corrected first, then the position against the corrected row",
         {1, 1},
         {3, 1},
         2,
         "TalkerRow0Pos0Listener0Row = -1\nTalkerRow0Pos0Listener0Pos = 2\n",
         {"Row number of listener 0 for talker (Row=0, Pos=0) not available. Set to 1",
          "Position number of listener 0 for talker (Row=0, Pos=0) not available. Set to 0."},
         {},
         {{{0, 0}, {{1, 0}}}, {{1, 0}, {{0, 0}}}}},
        {"a row without listener seats drops the entry",
         {2, 1},
         {2, 0},
         2,
         "TalkerRow0Pos1NumListeners = 2\nTalkerRow0Pos1Listener0Row = 1\nTalkerRow0Pos1Listener0Pos = 0\n"
         "TalkerRow0Pos1Listener1Row = 0\nTalkerRow0Pos1Listener1Pos = 1\nTalkerRow1Pos0Listener0Row = 5\n",
         {"Listener 0 for talker (Row=0, Pos=1): row 1 has no listener seats. Entry dropped.",
          "Row number of listener 0 for talker (Row=1, Pos=0) not available. Set to 1",
          "Listener 0 for talker (Row=1, Pos=0): row 1 has no listener seats. Entry dropped."},
         {},
         {{{0, 0}, {{0, 0}}}, {{0, 1}, {{0, 1}}}, {{1, 0}, {}}}},
        {"listener counts above the total and negative",
         {2},
         {2},
         2,
         "TalkerRow0Pos0NumListeners = 9\nTalkerRow0Pos0Listener1Pos = 1\nTalkerRow0Pos1NumListeners = -1\n",
         {"Number of listeners for talker (Row=0, Pos=0) exceeds the number of listeners. Set to 2.",
          "Number of listeners for talker (Row=0, Pos=1) is negative (-1). Set to 1."},
         {},
         {{{0, 0}, {{0, 0}, {0, 1}}}, {{0, 1}, {{0, 0}}}}},
    };
    for (const MapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        IccHarness h(c.talkers, c.listeners, c.iLsp, 9);
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccSplitterEq* ps = make(c.ini, h);
        ASSERT_NE(ps, nullptr) << messages.dump();
        std::vector<std::string> warnings;
        // These cases write no parameter files, so warnings that mention one are left out before
        // the lists are compared.
        for (const MessageCapture::Entry& e : messages.entries())
            if (e.level == TOVIX_MESSAGE_WARNING && e.text.find("parameter file") == std::string::npos)
                warnings.push_back(e.text);
        EXPECT_EQ(warnings, c.warnings) << messages.dump();
        for (const auto& l : c.lsps)
        {
            EXPECT_EQ(lspsOf(ps, l.first.row, l.first.pos), l.second) << l.first.row << "," << l.first.pos;
            // A seat without loudspeakers has no gain array.
            EXPECT_EQ(ps->ppppfNdgcGain[l.first.row][l.first.pos] == nullptr, l.second.empty());
        }
        for (const auto& t : c.heard)
            EXPECT_EQ(listenersOf(ps, t.first.row, t.first.pos), t.second) << t.first.row << "," << t.first.pos;
        // The chain runs on these maps (the sanitizer builds check the indices).
        h.fillTalkersRandom(3);
        h.process(ps);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
    }
}

// A sub-module that lacks what it depends on is left out with a warning, and init still succeeds.
// The noise estimation is missing both when its own key is false and when the whole signal
// enhancement is off.
TEST_F(SplitterEqTest, DependencyChecksSwitchSubModulesOffWithTheirWarnings)
{
    struct Case
    {
        const char* ini;
        std::vector<std::string> warnings;
        // Whether each sub-module must exist after init. This is about the pointer, not about
        // bActive, which can only be switched on something that was created.
        bool bNdgc, bSplitter, bFreqEq;
    } cases[] = {
        {"EnabledSigenhNoiseest = false\n",
         {"ICC NDGC cannot work without the noise estimation of ICC signal enhancement. NDGC deactivated.",
          "ICC splitter cannot work without the noise estimation of ICC signal enhancement. Splitter deactivated."},
         false,
         false,
         true},
        {"EnabledSigenh = 0\nEnabledNoiseDepGainControl = 0\n",
         {"ICC splitter cannot work without the noise estimation of ICC signal enhancement. Splitter deactivated."},
         false,
         false,
         true},
        {"EnabledMagnitudeEq = false\nEnabledPhaseEq = false\n",
         {"ICC frequency domain magnitude and phase EQ disabled. Disabled entire frequency domain EQ module."},
         true,
         true,
         false},
        {"EnabledMagnitudeEq = false\nEnabledPhaseEq = true\n", {}, true, true, true},
        {"EnabledMagnitudeEq = false\n", {}, true, true, true},
    };
    // In the second case the gain control is switched off by its own key, so its dependency is not
    // reported and just the splitter's warning remains. In the last case the phase key is absent,
    // and the equaliser stays: it goes only when both of its parts are off.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        IccHarness h({2}, {2}, 2, 9);
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccSplitterEq* ps = make(c.ini, h);
        ASSERT_NE(ps, nullptr) << messages.dump();
        std::vector<std::string> warnings;
        for (const MessageCapture::Entry& e : messages.entries())
            if (e.level == TOVIX_MESSAGE_WARNING && e.text.find("parameter file") == std::string::npos)
                warnings.push_back(e.text);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(ps->psNdgc != nullptr, c.bNdgc);
        EXPECT_EQ(ps->psSplitter != nullptr, c.bSplitter);
        EXPECT_EQ(ps->psFreqEq != nullptr, c.bFreqEq);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
    }
}

// Talker seats are numbered through the rows, and loudspeaker l takes seat l modulo their total.
// With rows of 2 and 3 talkers there are five seats, so loudspeaker 4 gets (1, 2) and loudspeaker
// 5 starts again at (0, 0). A total of 0 leaves nothing to take the remainder by, hence the silent
// case.
TEST_F(SplitterEqTest, WithoutSplitterTheLoudspeakersTakeTheTalkerSeatsCyclically)
{
    struct Case
    {
        const char* name;
        std::vector<int> talkers;
        int iLsp;
        std::vector<Seat> expected;  // row -1: silence
    } cases[] = {
        {"2 and 3 talkers, 7 loudspeakers", {2, 3}, 7, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}}},
        {"a first row without talkers is skipped", {0, 2}, 3, {{1, 0}, {1, 1}, {1, 0}}},
        {"a middle row without talkers is skipped", {1, 0, 1}, 3, {{0, 0}, {2, 0}, {0, 0}}},
        {"no talker at all: silence", {0, 0}, 2, {{-1, 0}, {-1, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IccHarness h(c.talkers, std::vector<int>(c.talkers.size(), 2), c.iLsp, 13);
        // The codes make a wrong seat visible in the values: bin 0 of seat (1, 2) is (121, -1),
        // while that of seat (0, 2) would be (21, -1).
        h.fillTalkersWithSeatCodes();
        MessageCapture messages;
        // "EnabledSplitter = false"; magnitude equaliser without files: unity.
        tTovixAlgCoreSpeechenhIccSplitterEq* ps = make("EnabledSplitter = false\n", h);
        ASSERT_NE(ps, nullptr) << messages.dump();
        ASSERT_EQ(ps->psSplitter, nullptr);
        h.process(ps);
        for (int l = 0; l < c.iLsp; ++l)
        {
            for (int k = 0; k < h.K; ++k)
            {
                // The comparison has no tolerance, so the stages before and after the feed must
                // pass this frame's values on unaltered. The row is tested first because -1 must
                // not be used as an index.
                const tTovixAlgCoreComplex want = c.expected[l].row < 0
                                                      ? tTovixAlgCoreComplex{0.0f, 0.0f}
                                                      : h.talkerData[c.expected[l].row][c.expected[l].pos][k];
                ASSERT_EQ(h.lspEqData[l][k].re, want.re) << "loudspeaker " << l << " bin " << k;
                ASSERT_EQ(h.lspEqData[l][k].im, want.im) << "loudspeaker " << l << " bin " << k;
                // Decorrelation off: the uncorrelated part is zero.
                ASSERT_EQ(h.uncorrData[l][k].re, 0.0f);
                ASSERT_EQ(h.uncorrData[l][k].im, 0.0f);
            }
            // Bins beyond K are not touched.
            for (int k = h.K; k < h.iBins; ++k)
            {
                // -7 and 7 are marker values that must still stand here. A stage that wrote over
                // all iBins instead of the first K would overwrite them.
                ASSERT_EQ(h.lspEqData[l][k].re, -7.0f);
                ASSERT_EQ(h.uncorrData[l][k].im, 7.0f);
            }
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
    }
}

// Differs from the test before in that the stages are created and then made inactive, so the
// fallbacks are chosen inside the frame and not at init.
TEST_F(SplitterEqTest, EverySubModuleSwitchedOffStillFeedsTheLoudspeakers)
{
    // Every stage exists, every bActive is cleared at run time: copy, no NDGC
    // write, cyclic feed, no equaliser, no de-esser, copy with zeroed
    // uncorrelated part.
    IccHarness h({2, 3}, {2, 2}, 7, 33);
    h.fillTalkersWithSeatCodes();
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccSplitterEq* ps =
        make("EnabledDeEsserFd = 1\nEnabledDecorrelation = 1\nEnabledPhaseEq = 1\n", h);
    ASSERT_NE(ps, nullptr) << messages.dump();
    // The de-esser and the decorrelation are not created by default. These two checks guard the
    // direct accesses to their bActive below.
    ASSERT_NE(ps->psDeEsserFd, nullptr);
    ASSERT_NE(ps->psDecorr, nullptr);
    ps->psFseqcomb->bActive = 0;
    ps->psNdgc->bActive = 0;
    ps->psSplitter->bActive = 0;
    ps->psFreqEq->bActive = 0;
    ps->psDeEsserFd->bActive = 0;
    ps->psDecorr->bActive = 0;
    h.process(ps);
    // The same order as the cyclic feed without a splitter object: five seats over seven
    // loudspeakers, so the last two start again at (0, 0).
    const Seat expected[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}};
    for (int l = 0; l < 7; ++l)
        for (int k = 0; k < h.K; ++k)
        {
            ASSERT_EQ(h.lspEqData[l][k].re, h.talkerData[expected[l].row][expected[l].pos][k].re);
            ASSERT_EQ(h.uncorrData[l][k].re, 0.0f);
        }
    // The frame with every stage on runs as well.
    ps->psFseqcomb->bActive = ps->psNdgc->bActive = ps->psSplitter->bActive = 1;
    // For the second frame it is enough that it runs after the switches come back on; its values
    // are not compared.
    ps->psFreqEq->bActive = ps->psDeEsserFd->bActive = ps->psDecorr->bActive = 1;
    h.process(ps);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
}

TEST_F(SplitterEqTest, NdgcGainsKeepTheirValuesWhileTheNdgcIsOffAndResetSetsThemToOne)
{
    IccHarness h({2}, {2}, 2, 9);
    h.fillTalkersWithSeatCodes();
    // The key leaves the sub-module in place and just clears its switch, so psNdgc can be read on
    // the next lines.
    tTovixAlgCoreSpeechenhIccSplitterEq* ps = make("ActiveSplitterEqNoiseDepGainControl = 0\n", h);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psNdgc->bActive, 0);
    // Neither value is one the module would set by itself here: 0.25 differs from the initial gain
    // of 1, so both a rewrite by the frame and a reset can be told from leaving it alone.
    ps->ppppfNdgcGain[0][1][0][3] = 0.25f;
    ps->pfAverageNdgcGainInDb[0] = 4.0f;
    h.process(ps);
    EXPECT_EQ(ps->ppppfNdgcGain[0][1][0][3], 0.25f);
    EXPECT_EQ(ps->pfAverageNdgcGainInDb[0], 4.0f);
    // Taken as a copy before the reset, since the pointer would show the array's later content.
    const tTovixAlgCoreComplex before = ps->pppcFseqcombOutSpec[0][1][5];
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqReset(ps), 0);
    EXPECT_EQ(ps->ppppfNdgcGain[0][1][0][3], 1.0f);
    // Reset treats the two differently: the gains per bin go back to one, the averages in dB stay.
    EXPECT_EQ(ps->pfAverageNdgcGainInDb[0], 4.0f);
    // Reset leaves the combination's output as it was and clears the internal spectra.
    EXPECT_EQ(ps->pppcFseqcombOutSpec[0][1][5].re, before.re);
    EXPECT_EQ(ps->pppcFseqcombOutSpec[0][1][5].im, before.im);
    EXPECT_EQ(ps->ppcSplitterEqLspInternal[1][5].re, 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
}

// An "Enabled" key decides whether a sub-module is created, an "Active" key sets the initial state
// of its switch. The decorrelation therefore needs both here, or psDecorr would be null. The gain
// control has no entry in this text and must start active. The value "f" counts as false.
TEST_F(SplitterEqTest, ActivityKeysSetTheSubModuleSwitches)
{
    IccHarness h({2}, {2}, 2, 9);
    tTovixAlgCoreSpeechenhIccSplitterEq* ps =
        make("EnabledDecorrelation = 1\nActiveSplitterEqFseqcomb = 0\nActiveSplitterEqAdaptiveSplitter = f\n"
             "ActiveSplitterEqDecorrelation = 0\nActiveSplitterEqEqualizer = 0\n",
             h);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->psFseqcomb->bActive, 0);
    EXPECT_EQ(ps->psNdgc->bActive, 1);
    EXPECT_EQ(ps->psSplitter->bActive, 0);
    EXPECT_EQ(ps->psFreqEq->bActive, 0);
    EXPECT_EQ(ps->psDecorr->bActive, 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
}

TEST_F(SplitterEqTest, AFailingSubModuleFailsTheModuleAtLevel3AndReleasesWhatWasMade)
{
    // The NDGC refuses a negative microphone count: the combination exists by
    // then, nothing after the NDGC is made, and everything is released.
    IccHarness h({2}, {2}, 2, 9);
    // Changed after the harness was built, so its buffers still fit two microphones and init alone
    // meets the bad count.
    h.iMics = -1;
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccSplitterEq* ps = make("EnabledDeEsserFd = 1\nEnabledDecorrelation = 1\n", h);
    EXPECT_EQ(ps, nullptr);
    // Together the messages fix the point of failure: success for the first stage, an error for
    // the gain control, then silence from the later stages. The last check shows that the release
    // on this path was complete.
    EXPECT_TRUE(messages.contains(
        "Initialization of the frequency shift equalizer combination module has been successful", TOVIX_MESSAGE_DEBUG));
    EXPECT_TRUE(messages.contains("Initialization of the noise dependent gain control module has not been successful",
                                  TOVIX_MESSAGE_ERROR));
    EXPECT_FALSE(messages.contains("adaptive splitter module")) << messages.dump();
    EXPECT_FALSE(messages.contains("de-esser module"));
    EXPECT_FALSE(messages.contains("Memory leak")) << messages.dump();
}

TEST_F(SplitterEqTest, AFailingEqualiserReleasesTheSplitterAndEverythingBefore)
{
    // The equaliser refuses an FFT length of 0; the combination and the
    // splitter with its loss control exist by then.  The NDGC needs the FFT
    // length for its band limits, so it is left out here.
    IccHarness h({2}, {2}, 2, 9);
    h.iFft = 0;
    MessageCapture messages;
    EXPECT_EQ(make("EnabledDeEsserFd = 1\nEnabledNoiseDepGainControl = 0\n", h), nullptr);
    // The splitter's success message proves that init got past it, so there really was something
    // to release when the equaliser failed.
    EXPECT_TRUE(messages.contains("Initialization of the adaptive splitter module has been successful",
                                  TOVIX_MESSAGE_DEBUG));
    EXPECT_TRUE(messages.contains("Initialization of the frequency domain equalizer module has not been successful",
                                  TOVIX_MESSAGE_ERROR));
    EXPECT_FALSE(messages.contains("de-esser module"));
    EXPECT_FALSE(messages.contains("Memory leak")) << messages.dump();
}

TEST_F(SplitterEqTest, NegativeSeatCountsOfTheFrameAreRefused)
{
    IccHarness h({2}, {2}, 2, 9);
    // Set after construction, as the harness itself has to size its tables by valid counts.
    h.talkers[0] = -1;
    MessageCapture messages;
    EXPECT_EQ(make(nullptr, h), nullptr);
    // Exactly one error may name the module, so the refusal is reported once and not again on the
    // way out.
    EXPECT_EQ(messages.count("Splitter and equalizer", TOVIX_MESSAGE_ERROR), 1) << messages.dump();
}

namespace
{
// Every run-time switch of the chain, as the tabs write them.
std::vector<T_BOOL*> switchesOf(tTovixAlgCoreSpeechenhIccSplitterEq* ps)
{
    // Every sub-module, also the loss control and the phase equaliser, must exist, because the
    // addresses are formed through their pointers without a check. There are 11 single switches
    // and 2 per loudspeaker, so 19 for four loudspeakers. The addresses hold until the module is
    // freed.
    std::vector<T_BOOL*> v = {&ps->psFseqcomb->bActive,
                              &ps->psNdgc->bActive,
                              &ps->psSplitter->bActive,
                              &ps->psSplitter->bActiveMapTalkerToListener,
                              &ps->psSplitter->bActiveMapListenerSpeaker,
                              &ps->psSplitter->psLosscontrol->bActive,
                              &ps->psFreqEq->bActive,
                              &ps->psFreqEq->bActiveMagnitudeEq,
                              &ps->psFreqEq->psPhaseEq->bActive,
                              &ps->psDeEsserFd->bActive,
                              &ps->psDecorr->bActive};
    for (int l = 0; l < ps->iNumLspOut; ++l)
    {
        v.push_back(&ps->psFreqEq->pbMagEqActive[l]);
        v.push_back(&ps->psFreqEq->psPhaseEq->pbChannelActive[l]);
    }
    return v;
}
}  // namespace

TEST_F(SplitterEqTest, SwitchesToggledByAnotherThreadTakeEffectAtFrameBoundaries)
{
    // A second thread stands for the tabs: it flips every switch while the
    // chain runs (the thread-sanitizer build checks the accesses).
    IccHarness h({2, 3}, {2, 2}, 4, 33);
    h.fillTalkersRandom(7);
    tTovixAlgCoreSpeechenhIccSplitterEq* ps =
        make("EnabledDeEsserFd = 1\nEnabledDecorrelation = 1\nEnabledPhaseEq = 1\n", h);
    ASSERT_NE(ps, nullptr);
    std::vector<T_BOOL*> switches = switchesOf(ps);
    std::atomic<bool> bStop(false);
    std::atomic<long> iFlips(0);
    // Between this start and the join no assertion may leave the test: destroying a std::thread
    // that is still joinable ends the program.
    std::thread toggler([&]() {
        unsigned u = 1;
        while (!bStop.load())
        {
            // The unsigned product wraps modulo 2 to the 32. The index and the value come from
            // higher bits, as the low bits of such a generator repeat after few steps. The first
            // step gives 1015568748: shifted by 8 and taken modulo 19 this is index 17, the
            // magnitude switch of loudspeaker 3, and bit 20 is 0, so that switch is cleared.
            u = u * 1664525u + 1013904223u;
            T_BOOL* pb = switches[(u >> 8) % switches.size()];
            TovixAlgCoreFieldStore(pb, (u >> 20) & 1u);
            // Counts stores, not changes: a store may write the value the switch already has.
            iFlips.fetch_add(1);
        }
    });
    // The limit of 200000 frames ends the loop even if the other thread hardly gets to run.
    int iFrames = 0;
    // At least 300 frames, and on until the other thread has flipped many switches.
    while (iFrames < 300 || (iFlips.load() < 2000 && iFrames < 200000))
    {
        h.process(ps);
        ++iFrames;
    }
    // The thread writes into the module's memory, so it must have ended before the module is
    // freed.
    bStop.store(true);
    toggler.join();
    // Which switches were on in the last frame depends on timing, so no exact values can be
    // expected, just finite ones.
    for (int l = 0; l < h.iLsp; ++l)
        for (int k = 0; k < h.K; ++k)
            ASSERT_TRUE(std::isfinite(h.lspEqData[l][k].re) && std::isfinite(h.lspEqData[l][k].im));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
}
