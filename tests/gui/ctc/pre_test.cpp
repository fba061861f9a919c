#include "gui/ctc/pre.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLCDNumber>
#include <QLineEdit>
#include <QStringList>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/ctc/post.h"
#include "core/ctc/pre.h"
#include "core/runtime/sal.h"
#include "ctc_gui_fixture.h"
#include "gui/ctc/post.h"
#include "gui/ctc/pre_comb_delay_correction.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"

namespace gui_ctc_pre_test {

namespace
{

// Every key away from its default (but bCombinerEnabled, whose section is
// written only with it) and a chunk table the generated text must carry
// back, with frequencies in Hz, a reference chunk and a compression factor.
const std::string kFile =
    std::string(kCtcSharedKeysChanged) +
    "bCombinerEnabled = true\nfMemoryEmphasisOldDB = -4.5\nfCCEstRepetitionInSec = 3.25\n"
    "fDelayMaxInMilliSec = 250\nfMaxDelayCompensationInMilliSec = 12.5\niNumOfChunk = 2\n"
    "iChunk0ChIn = 1\niChunk0ChOut = 0\niChunk1ChIn = 2\n" +
    kCtcChunkValues +
    "bChCombinerEnabled = false\nbChunkBasedCombinerEnabled = true\nbChunkPhoneChannelCombinerActive = false\n"
    "bDelayEstActive = false\nbSigAlignActive = false\n";

using CtcPreGui = CtcGuiTest;

// The switches and the chunk table come back; the keys that the module
// reads beyond the written layout (bGainEnabled, bCombinerEnabled,
// iNumOfChunk, the chunk table) are kept.
TEST_F(CtcPreGui, CtcPreIniWithAChunkTableRoundTrips)
{
    roundTrip<TovixAlgstructCtcPre>(
        "ctc_pre.ini", kFile, [&] { return makePre(3, 1); }, TovixAlgCoreCtcPreGetType(), 2, TovixAlgCoreCtcPreFree,
        [](const RoundTrip<tTovixAlgCoreCtcPre>& r) {
            ASSERT_NE(r.psFirst->psCombDelayCorrection, nullptr);
            expectLines(r.first,
                        {"bGainEnabled       = false\r\n", "bCombinerEnabled   = true\r\n",
                         "iNumOfChunk                     = 2\r\n", "fMemoryEmphasisOldDB            = -4.5\r\n",
                         "fCCEstRepetitionInSec           = 3.25\r\n",
                         "fMaxDelayCompensationInMilliSec = 12.5\r\n", "fChunk0StartFreqOut   = 250.25",
                         "fChunk1StartFreqIn    = 4134.375", "bChunk0Ref            = true",
                         "bChCombinerEnabled          = false\r\n", "bChunkBasedCombinerEnabled  = true\r\n",
                         "bChunkPhoneChannelCombinerActive  = false\r\n", "bDelayEstActive = false\r\n",
                         "bSigAlignActive = false\r\n", "bActiveCominer    = true\r\n",
                         "% Cominer and delay correction \r\n"});
            EXPECT_FALSE(r.first.contains(QStringLiteral("bSignalCombinationActive")));
            const tTovixAlgCoreCtcPreCombDelayCorrection* c = r.psSecond->psCombDelayCorrection;
            EXPECT_EQ(c->bChCombinerEnabled, 0);
            EXPECT_EQ(c->bChunkBasedCombinerEnabled, 1);
            EXPECT_EQ(c->psChunkBasedPhoneCombiner->bActive, 0);
            EXPECT_EQ(c->psDelayEst->bActive, 0);
            EXPECT_EQ(c->psSigAlign->bActive, 0);
        });
}

// Defaults: the forgetting rate as -2.99, the repetition as 2, the FFT length
// as 256; a stage that was not created is "false" in the "% Actives" block;
// without the combiner the text ends after that block.
TEST_F(CtcPreGui, DefaultTextAndTextWithoutCombiner)
{
    tTovixAlgCoreCtcPre* ps = makePre(2, 1);
    ASSERT_NE(ps, nullptr);
    const QString t = writtenText<TovixAlgstructCtcPre>(ps);
    expectLines(t, {"CtcActive = true\r\n", "fMemoryEmphasisOldDB            = -2.99\r\n",
                    "fCCEstRepetitionInSec           = 2\r\n", "iFftOrder                       = 256\r\n",
                    "fDelayMaxInMilliSec             = 500\r\n", "bActiveTransqual  = true\r\n",
                    "bChCombinerEnabled          = true\r\n", "bDelayEstActive = true\r\n",
                    "bSigAlignActive = true\r\n", "bSignalCombinationActive = true\r\n",
                    "% Date of generation: 04.03.2026\r\n"});
    EXPECT_FALSE(t.contains(QStringLiteral("Chunk table")));
    EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);

    writeConfig("ctc_pre.ini", "bCombinerEnabled = false\nbMonostereoEnabled = false\n");
    ps = makePre(2, 1);
    ASSERT_NE(ps, nullptr);
    {
        TovixAlgstructCtcPre object(ps);
        const QString t = object.generateIniText(kCtcWhen);
        EXPECT_TRUE(t.endsWith(QStringLiteral("bActiveCominer    = false\r\n\r\n"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("bActiveMonoStereo = false\r\n")));
        const QStringList children = categoryChildren(object.category());
        EXPECT_EQ(children, QStringList{"Input Signal"});
    }
    EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
}

// The object registers "ctc_pre.ini" and the plots: the speech input with
// its channel and sample dimensions, the combiner's spectra and delays, the
// correlation over the L lags with the rate that makes the plotter's axis
// span them in ms, and the scenarios in their order.
TEST_F(CtcPreGui, ParameterObjectRegistersTheFileAndThePlots)
{
    tTovixAlgCoreCtcPre* ps = makePre(3, 2);
    ASSERT_NE(ps, nullptr);
    {
        TovixAlgstructCtcPre object(ps);
        expectRegistered(&object, QStringLiteral("ctc_pre.ini"),
                         QStringLiteral("Channel transmission characteristics (pre)"));
        EXPECT_EQ(object.category()->getName(), QStringLiteral("Channel transmission. char. (pre)"));
        const QStringList children = categoryChildren(object.category());
        EXPECT_EQ(children, (QStringList{"Input Signal", "Delay estimation - results", "Combiner delay correction",
                                         "ChunkBasedPhoneCombiner", "SignalCombination", "SigAlign",
                                         "Delay estimation"}));
        ASSERT_NO_FATAL_FAILURE(expectSpeechInput(ps->psMemManagement, 2));
        const tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* psEst = ps->psCombDelayCorrection->psDelayEst;
        const tTovixAlgCoreSalEntry* cc = TovixAlgCoreSalFindInContext(psEst->psMemManagement, "ppfCCFull");
        ASSERT_NE(cc, nullptr);
        ASSERT_EQ(cc->iNumDims, 2);
        EXPECT_EQ(cc->piDims[0], 2);
        EXPECT_EQ(cc->piDims[1], 693);
        EXPECT_NEAR(cc->fSampleRate, 2.0 * 1000.0 * 693 / 689.0625, 1e-2);
        const tTovixAlgCoreSalEntry* d =
            TovixAlgCoreSalFindInContext(ps->psCombDelayCorrection->psMemManagement, "pfDelayInMilliseconds");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->piDims[0], 3);
    }
    EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
}

// Pages follow what exists: with all stages the family shows its five
// pages; a combiner that could not be created (40000 inputs at FFT length
// 16384) takes the stages after it along: no page, block and box disabled,
// nothing bound to a missing module.
TEST_F(CtcPreGui, TabPagesFollowTheStagesThatExist)
{
    struct Case
    {
        const char* pcFile;
        int iIn;
        QStringList titles;
        bool bCombinerBox;
    };
    const Case cases[] = {
        {"", 2, {"Main", "Channel combiner", "Transmission quality", "Equalizer", "Delay"}, true},
        {"bCombinerEnabled = false\nbGainEnabled = false\n", 2, {"Main", "Transmission quality", "Equalizer"},
         false},
        {"iFftOrder = 16384\n", 40000, {"Main", "Transmission quality"}, false},
    };
    for (const Case& c : cases)
    {
        writeConfig("ctc_pre.ini", c.pcFile);
        tTovixAlgCoreCtcPre* ps = makePre(c.iIn, 1);
        ASSERT_NE(ps, nullptr);
        {
            TabAlgoStructureTovixCtcPre tab(ps, nullptr, false, nullptr);
            EXPECT_EQ(shownTabTitles(tab), c.titles) << c.pcFile;
            const auto& buttons = tab.overview()->pushButtons();
            const auto& boxes = tab.overview()->checkBoxes();
            ASSERT_EQ(buttons.size(), 5u);
            ASSERT_EQ(boxes.size(), 5u);
            EXPECT_EQ(buttons[0]->isEnabled(), c.bCombinerBox) << c.pcFile;
            EXPECT_EQ(boxes[0]->isEnabled(), c.bCombinerBox) << c.pcFile;
            EXPECT_EQ(tab.combinerPage() != nullptr, c.bCombinerBox);
            if (ps->psCombDelayCorrection != nullptr)
            {
                EXPECT_EQ(boxes[0]->flag(), &ps->psCombDelayCorrection->bActive);
                boxes[0]->click();
                EXPECT_EQ(ps->psCombDelayCorrection->bActive, 0);
            }
            EXPECT_EQ(boxes[3]->isEnabled(), ps->psEqualizer != nullptr);
            EXPECT_EQ(boxes[4]->isEnabled(), ps->psDelay != nullptr);
        }
        EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
    }
}

// The combiner's pages: sub-tabs in signal order; without either
// combination no "Signal combination" page and no block; the chunk table's
// page in place of the map when chunks are chosen.
TEST_F(CtcPreGui, CombinerPagesFollowTheCombinationSwitches)
{
    struct Case
    {
        const char* pcFile;
        QStringList titles;
        int iButtons;
    };
    const QStringList all = {"Main", "Analysis filterbank", "Delay estimation", "Signal alignment",
                             "Signal combination", "Synthesis filterbank"};
    const QStringList none = {"Main", "Analysis filterbank", "Delay estimation", "Signal alignment",
                              "Synthesis filterbank"};
    const Case cases[] = {
        {"", all, 5},
        {"bChCombinerEnabled = false\nbChunkBasedCombinerEnabled = true\niNumOfChunk = 1\nfChunk0Len = 500\n", all,
         5},
        {"bChCombinerEnabled = false\n", none, 4},
    };
    for (const Case& c : cases)
    {
        writeConfig("ctc_pre.ini", c.pcFile);
        tTovixAlgCoreCtcPre* ps = makePre(2, 1);
        ASSERT_NE(ps, nullptr);
        {
            TabAlgoStructureTovixCtcPreCombDelayCorrection tab(ps->psCombDelayCorrection, nullptr, nullptr);
            EXPECT_EQ(shownTabTitles(tab), c.titles) << c.pcFile;
            const auto& buttons = tab.overview()->pushButtons();
            EXPECT_EQ(static_cast<int>(buttons.size()), c.iButtons) << c.pcFile;
            // Blocks in their grid cells, the estimation below the signal
            // path; the branch to the estimation is a junction at 1.5.
            const double dCells[5][2] = {{0, 0}, {2, 2}, {4, 0}, {6, 0}, {8, 0}};
            for (int b = 0; b < c.iButtons; ++b)
            {
                const int iCell = (c.iButtons == 4 && b == 3) ? 4 : b;
                EXPECT_EQ(buttons[static_cast<size_t>(b)]->x1, dCells[iCell][0]) << c.pcFile << " block " << b;
                EXPECT_EQ(buttons[static_cast<size_t>(b)]->y1, dCells[iCell][1]) << c.pcFile << " block " << b;
                EXPECT_TRUE(buttons[static_cast<size_t>(b)]->isEnabled()) << c.pcFile << " block " << b;
            }
            bool bBranch = false;
            for (const auto* pSplitter : tab.overview()->splitters())
                bBranch = bBranch || (pSplitter->x == 1.5 && pSplitter->y == 0.5);
            EXPECT_TRUE(bBranch) << c.pcFile;
        }
        EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
    }
}

// The delay displays: a direct timer call shows the estimate and the target
// of every channel; the switches and the forgetting rate reach their
// fields; one spin-box change hands over all manual delays, which the next
// frame takes whole.
TEST_F(CtcPreGui, DelayPagesShowTheDelaysAndSetTheSwitches)
{
    tTovixAlgCoreCtcPre* ps = makePre(3, 2);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreCtcPreCombDelayCorrection* c = ps->psCombDelayCorrection;
    {
        TabAlgoStructureTovixCtcPreCombDelayCorrection tab(c, nullptr, nullptr);
        auto* pEst = tab.delayEstimationPage();
        auto* pAlign = tab.alignmentPage();
        ASSERT_NE(pEst, nullptr);
        ASSERT_NE(pAlign, nullptr);
        ASSERT_EQ(pEst->displays().size(), 2);
        ASSERT_EQ(pAlign->displays().size(), 3);
        EXPECT_EQ(pEst->maxDelayEdit()->text(), QString::number(345.0 * 64 / 44100.0));

        c->psDelayEst->pfDelayGUI[0] = -12.5f;
        c->psDelayEst->pfDelayGUI[1] = 3.25f;
        for (int k = 0; k < 3; ++k)
            c->psSigAlign->pfDelayTarget[k] = 1.5f * (k + 1);
        QTimerEvent estTick(pEst->timerId());
        QCoreApplication::sendEvent(pEst, &estTick);
        QTimerEvent alignTick(pAlign->timerId());
        QCoreApplication::sendEvent(pAlign, &alignTick);
        EXPECT_DOUBLE_EQ(pEst->displays()[0]->value(), -12.5);
        EXPECT_DOUBLE_EQ(pEst->displays()[1]->value(), 3.25);
        for (int k = 0; k < 3; ++k)
            EXPECT_DOUBLE_EQ(pAlign->displays()[k]->value(), 1.5 * (k + 1));

        pEst->prewhiteningBox()->setChecked(false);
        pEst->phaseBox()->setChecked(false);
        pEst->forgettingBox()->setValue(7.0);
        EXPECT_EQ(c->psDelayEst->bPrewhitening, 0);
        EXPECT_EQ(c->psDelayEst->bPhaseNormalization, 0);
        EXPECT_EQ(c->psDelayEst->fMemoryEmphasisOldDB, -7.0f);

        pAlign->manualBox()->setChecked(true);
        EXPECT_EQ(c->psSigAlign->bUseManualDelays, 1);
        for (int k = 0; k < 2; ++k)
        {
            QSignalBlocker block(pAlign->manualBoxes()[k]);
            pAlign->manualBoxes()[k]->setValue(10.0 + k);
        }
        pAlign->manualBoxes()[2]->setValue(4.5);  // the one change
        TestRows<float> in(3, 64), out(2, 64);
        TovixAlgCoreCtcPreProcess(ps, in.ptr(), out.ptr());
        EXPECT_EQ(c->psSigAlign->pfDelayUserDefined[0], 10.0f);
        EXPECT_EQ(c->psSigAlign->pfDelayUserDefined[1], 11.0f);
        EXPECT_EQ(c->psSigAlign->pfDelayUserDefined[2], 4.5f);
    }
    EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
}

}  // namespace

namespace
{

// The tab's slots and timers while a processing thread runs CTC pre: every
// switch, the forgetting rate, the manual delays and the displays are
// exercised between frames (under the thread sanitizer: no data race; under
// the address sanitizer: no invalid access).  Each round waits until the
// processing thread has run frames since the last change (a counter, no
// clock).
TEST_F(CtcPreGui, SlotsRunWhileTheCoreProcesses)
{
    tTovixAlgCoreCtcPre* ps = makePre(2, 1);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCtcPre tab(ps, nullptr, false, nullptr);
        auto* pCombiner = tab.combinerPage();
        ASSERT_NE(pCombiner, nullptr);
        auto* pEst = pCombiner->delayEstimationPage();
        auto* pAlign = pCombiner->alignmentPage();
        ASSERT_NE(pEst, nullptr);
        ASSERT_NE(pAlign, nullptr);
        std::atomic<bool> bStop{false};
        std::atomic<int> iFrames{0};
        std::thread processing([&] {
            TestRows<float> in(2, 64), out(1, 64);
            unsigned u = 7;
            while (!bStop.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int n = 0; n < 64; ++n)
                    {
                        u = u * 1664525u + 1013904223u;
                        in.data[c][n] = float(int(u >> 9) - (1 << 22)) * 1e-7f;
                    }
                TovixAlgCoreCtcPreProcess(ps, in.ptr(), out.ptr());
                iFrames.fetch_add(1);
            }
        });
        const auto& boxes = tab.overview()->checkBoxes();
        for (int iRound = 0; iRound < 40; ++iRound)
        {
            const int iSeen = iFrames.load();
            pEst->prewhiteningBox()->setChecked(iRound % 2 == 0);
            pEst->phaseBox()->setChecked(iRound % 3 == 0);
            pEst->forgettingBox()->setValue(1.0 + iRound % 7);
            pAlign->manualBox()->setChecked(iRound % 4 < 2);
            pAlign->manualBoxes()[iRound % 2]->setValue(0.5 * iRound);
            boxes[0]->click();  // the combiner on and off
            boxes[1]->click();
            QTimerEvent estTick(pEst->timerId());
            QCoreApplication::sendEvent(pEst, &estTick);
            QTimerEvent alignTick(pAlign->timerId());
            QCoreApplication::sendEvent(pAlign, &alignTick);
            while (iFrames.load() < iSeen + 3)
                std::this_thread::yield();
        }
        bStop.store(true);
        processing.join();
        EXPECT_GE(iFrames.load(), 120);
    }
    EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
}

}  // namespace

namespace
{

// The run switches of the "% Actives" block in its order: the chain's
// stages and the family's bridge; empty when one of them was not built.
std::vector<T_BOOL*> runSwitches(tTovixAlgCoreCtcStages* ps, T_BOOL* pbBridge)
{
    if (ps->psTransqual == nullptr || ps->psMonostereo == nullptr || ps->psEqualizer == nullptr ||
        ps->psDelay == nullptr || pbBridge == nullptr)
        return {};
    return {&ps->psTransqual->bActive, &ps->psMonostereo->bActive, &ps->psEqualizer->bActive, &ps->psDelay->bActive,
            pbBridge};
}

// Every run switch of either family, set away from its default in the
// running module, is saved in the family's file and comes back from it in a
// fresh module.
TEST_F(CtcPreGui, EveryRunSwitchSurvivesSaveAndReload)
{
    const char* const kNames[] = {"transmission quality", "mono/stereo", "equalizer", "delay", "bridge"};
    const T_BOOL kDefaults[] = {1, 0, 1, 1, 1};
    auto check = [&](const char* pcFile, auto make, auto bridgeOf, auto text, auto release) {
        SCOPED_TRACE(pcFile);
        auto* psFirst = make();
        ASSERT_NE(psFirst, nullptr);
        const std::vector<T_BOOL*> first = runSwitches(psFirst, bridgeOf(psFirst));
        ASSERT_EQ(first.size(), 5u);
        for (size_t i = 0; i < first.size(); ++i)
        {
            EXPECT_EQ(*first[i], kDefaults[i]) << kNames[i];
            *first[i] = kDefaults[i] ? 0 : 1;
        }
        writeConfig(pcFile, text(psFirst).toStdString());
        delete getPlotterCategoryRoot();  // the first object's plots
        auto* psSecond = make();
        ASSERT_NE(psSecond, nullptr);
        const std::vector<T_BOOL*> second = runSwitches(psSecond, bridgeOf(psSecond));
        ASSERT_EQ(second.size(), 5u);
        for (size_t i = 0; i < second.size(); ++i)
            EXPECT_EQ(*second[i], *first[i]) << kNames[i];
        EXPECT_EQ(release(psFirst), 0);
        EXPECT_EQ(release(psSecond), 0);
    };
    check(
        "ctc_pre.ini", [&] { return makePre(3, 1); },
        [](tTovixAlgCoreCtcPre* ps) {
            return ps->psCombDelayCorrection != nullptr ? &ps->psCombDelayCorrection->bActive : nullptr;
        },
        [](tTovixAlgCoreCtcPre* ps) { return writtenText<TovixAlgstructCtcPre>(ps); }, TovixAlgCoreCtcPreFree);
    check(
        "ctc_post.ini", [&] { return makePost(1, 2); },
        [](tTovixAlgCoreCtcPost* ps) {
            return ps->psChannelSplitter != nullptr ? &ps->psChannelSplitter->bActive : nullptr;
        },
        [](tTovixAlgCoreCtcPost* ps) { return writtenText<TovixAlgstructCtcPost>(ps); }, TovixAlgCoreCtcPostFree);
}

// Three microphones into one output with two sub-channels: init leaves the
// signal combination out (no record), and the file still says it is off,
// with no error on the way.
TEST_F(CtcPreGui, ASignalCombinationLeftOutIsWrittenOff)
{
    MessageCapture capture;
    tTovixAlgCoreCtcPre* ps = makePre(3, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psCombDelayCorrection, nullptr);
    ASSERT_EQ(ps->psCombDelayCorrection->psSignalCombination, nullptr);
    const QString t = writtenText<TovixAlgstructCtcPre>(ps);
    expectLines(t, {"bChCombinerEnabled          = true\r\n", "bSignalCombinationActive = false\r\n"});
    EXPECT_EQ(capture.count("INI:", TOVIX_MESSAGE_ERROR), 0) << capture.dump();
    EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
}

// The stages' own files still set their switches, in either spelling; a
// switch saved in the family's file wins over them.
TEST_F(CtcPreGui, StageFilesSetTheSwitchesAndTheFamilyFileWins)
{
    struct Case
    {
        const char* pcStageFile;
        const char* pcStageText;
        const char* pcFamilyText;
        bool bMonostereo;  // else the transmission quality
        T_BOOL bExpected;
    };
    const Case cases[] = {
        {"transqual.ini", "TransqualActive = false\n", "", false, 0},
        {"transqual.ini", "bActiveTransqual = false\n", "", false, 0},
        {"transqual.ini", "TransqualActive = false\n", "bActiveTransqual  = true\n", false, 1},
        {"ctc.ini", "MonostereoActive = true\n", "", true, 1},
        {"ctc.ini", "MonostereoActive = true\n", "bActiveMonoStereo = false\n", true, 0},
        {"ctc.ini", "", "bActiveMonoStereo = true\n", true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pcStageFile) + ": " + c.pcStageText + " / " + c.pcFamilyText);
        writeConfig("transqual.ini", "");
        writeConfig("ctc.ini", "");
        writeConfig(c.pcStageFile, c.pcStageText);
        writeConfig("ctc_pre.ini", c.pcFamilyText);
        tTovixAlgCoreCtcPre* ps = makePre(2, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psTransqual, nullptr);
        ASSERT_NE(ps->psMonostereo, nullptr);
        EXPECT_EQ(c.bMonostereo ? ps->psMonostereo->bActive : ps->psTransqual->bActive, c.bExpected);
        EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
    }
}

// No phone channel for the speech enhancement: nothing of size 0 is
// registered and the category holds no "Input Signal" scenario.
TEST_F(CtcPreGui, WithoutOutputChannelsNothingIsPlotted)
{
    writeConfig("ctc_pre.ini", "bCombinerEnabled = false\n");
    tTovixAlgCoreCtcPre* ps = makePre(2, 0);
    ASSERT_NE(ps, nullptr);
    {
        TovixAlgstructCtcPre object(ps);
        EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfSpeechenhToTrans"), nullptr);
        int iChildren = 0;
        for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
            iChildren += p->getParent() == object.category() ? 1 : 0;
        EXPECT_EQ(iChildren, 0);
        TestRows<float> in(2, 64, 1.0f), out(1, 64);
        TovixAlgCoreCtcPreProcess(ps, in.ptr(), out.ptr());
    }
    EXPECT_EQ(TovixAlgCoreCtcPreFree(ps), 0);
}

}  // namespace

}  // namespace gui_ctc_pre_test
