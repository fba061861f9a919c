#include "gui/ctc/post.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStringList>

#include <algorithm>
#include <cstring>

#include "app/widgets/overview_page.h"
#include "core/ctc/post.h"
#include "core/runtime/sal.h"
#include "ctc_gui_fixture.h"
#include "gui/ctc/post_channel_splitter.h"
#include "gui/ctc/transqual.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"

namespace gui_ctc_post_test {

namespace
{

// A file with every key but bSplitterEnabled away from its default (the
// splitter's section is written only with it) and a chunk table that the
// generated text must carry back: the chunk frequencies in Hz, a reference
// chunk, a compression factor, an absent gain.
const std::string kFile =
    std::string(kCtcSharedKeysChanged) + "bSplitterEnabled = true\niNumOfChunk = 3\n" +
    "iChunk0ChIn = 0\niChunk0ChOut = 1\niChunk1ChOut = 2\n" + kCtcChunkValues +
    "iChunk2ChIn = 7\nfChunk2Gain = 0.25\nfChunk2Len = 100\n"
    "bChSplitterEnabled = false\nbChunkBasedSplitterEnabled = true\nbChunkPhoneChannelSplitterActive = true\n";

using CtcPostGui = CtcGuiTest;

// The chunk table comes back with its frequencies in Hz, its reference
// chunk and compression factor, the absent gain as 0.
TEST_F(CtcPostGui, CtcPostIniWithAChunkTableRoundTrips)
{
    roundTrip<TovixAlgstructCtcPost>(
        "ctc_post.ini", kFile, [&] { return makePost(1, 3); }, TovixAlgCoreCtcPostGetType(), 3,
        TovixAlgCoreCtcPostFree, [](const RoundTrip<tTovixAlgCoreCtcPost>& r) {
            expectLines(r.first, {"bGainEnabled       = false", "bSplitterEnabled   = true",
                                  "iNumOfChunk                = 3", "iFftOrder                  = 512",
                                  "fBRefSig                   = 400.5", "fChunk0StartFreqOut   = 250.25",
                                  "fChunk1StartFreqIn    = 4134.375", "bChunk0Ref            = true",
                                  "bChunkPhoneChannelSplitterActive  = true", "bChunkBasedSplitterEnabled  = true"});
            EXPECT_EQ(r.psSecond->ppsChunk[0]->fStartFreqOut, 250.25f);
            EXPECT_EQ(r.psSecond->ppsChunk[1]->fStartFreqIn, 4134.375f);
            EXPECT_EQ(r.psSecond->ppsChunk[0]->fCompFactor, 1.5f);
            EXPECT_EQ(r.psSecond->ppsChunk[1]->fGain, 0.0f);
            EXPECT_EQ(r.psSecond->psChannelSplitter->psChunkBasedPhoneSplitter->bActive, 1);
        });
}

// Defaults: the values the file keeps, the splitter's section with the
// phone-channel line only; without the splitter the text ends after the
// "Actives" block.
TEST_F(CtcPostGui, DefaultTextAndTextWithoutSplitter)
{
    tTovixAlgCoreCtcPost* ps = makePost(1, 2);
    ASSERT_NE(ps, nullptr);
    const QString t = writtenText<TovixAlgstructCtcPost>(ps);
    expectLines(t, {"CtcActive = true\r\n", "bTransqualEnabled  = true\r\n", "iNumSubChannelsPerChannel  = 2\r\n",
                    "iFftOrder                  = 256\r\n", "fBRefSig                   = 500\r\n",
                    "fBSubChannel               = 3500\r\n", "iNumOfChunk                = 0\r\n",
                    "bActiveTransqual  = true\r\n", "bActiveMonoStereo = false\r\n",
                    "bChSplitterEnabled          = true\r\n", "bChunkBasedSplitterEnabled  = false\r\n",
                    "bPhoneChannelSplitterActive = true\r\n"});
    EXPECT_FALSE(t.contains(QStringLiteral("bChunkPhoneChannelSplitterActive")));
    EXPECT_FALSE(t.contains(QStringLiteral("Chunk table")));
    EXPECT_TRUE(t.startsWith(QStringLiteral("%---")));
    EXPECT_TRUE(t.contains(QStringLiteral("% Date of generation: 04.03.2026\r\n")));
    EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);

    writeConfig("ctc_post.ini", "bSplitterEnabled = false\nbTransqualEnabled = false\n");
    ps = makePost(1, 2);
    ASSERT_NE(ps, nullptr);
    const QString without = writtenText<TovixAlgstructCtcPost>(ps);
    EXPECT_TRUE(without.endsWith(QStringLiteral("bActiveSplitter   = false\r\n\r\n"))) << without.toStdString();
    EXPECT_TRUE(without.contains(QStringLiteral("bActiveTransqual  = false\r\n")));
    EXPECT_TRUE(without.contains(QStringLiteral("bSplitterEnabled   = false\r\n")));
    EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);
}

// The object registers "ctc_post.ini" and the family's plots: the speech
// input with its channel and sample dimensions, the splitter's spectra, and
// the scenarios under the family's category in their order.
TEST_F(CtcPostGui, ParameterObjectRegistersTheFileAndThePlots)
{
    writeConfig("ctc_post.ini", "bChunkBasedSplitterEnabled = true\n");
    tTovixAlgCoreCtcPost* ps = makePost(2, 4);
    ASSERT_NE(ps, nullptr);
    {
        TovixAlgstructCtcPost object(ps);
        expectRegistered(&object, QStringLiteral("ctc_post.ini"),
                         QStringLiteral("Channel transmission characteristics (post)"));
        ASSERT_NE(object.category(), nullptr);
        EXPECT_EQ(object.category()->getName(), QStringLiteral("Channel transmission. char. (post)"));
        const QStringList children = categoryChildren(object.category());
        // Created in this order (the chain lists the newest first).
        EXPECT_EQ(children, (QStringList{"Input Signal", "ChannelSplitter", "Splitter", "ChunkBasedPhoneSplitter"}));

        ASSERT_NO_FATAL_FAILURE(expectSpeechInput(ps->psMemManagement, 2));
        const tTovixAlgCoreSalEntry* s =
            TovixAlgCoreSalFindInContext(ps->psChannelSplitter->psMemManagement, "ppcFBSynIn");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->iNumDims, 2);
        EXPECT_EQ(s->piDims[0], 4);
        EXPECT_EQ(s->piDims[1], 129);
    }
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        EXPECT_NE(e->iniFileName, QStringLiteral("ctc_post.ini")) << "unregistered with the object";
    EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);
}

// The family tab builds with the transmission quality switched off in the
// file (no page, block and check box disabled) and with the gain switched
// off (no gain-and-delay page, the delay's check box still bound).
TEST_F(CtcPostGui, TabPagesFollowTheStagesThatExist)
{
    struct Case
    {
        const char* pcFile;
        QStringList titles;
        bool bTransqualBox, bDelayBox;
    };
    const Case cases[] = {
        {"", {"Main", "Transmission quality", "Equalizer", "Delay", "Splitter"}, true, true},
        {"bTransqualEnabled = false\n", {"Main", "Equalizer", "Delay", "Splitter"}, false, true},
        {"bGainEnabled = false\nbSplitterEnabled = false\n", {"Main", "Transmission quality", "Equalizer"}, true,
         true},
        {"bTransqualEnabled = false\nbEqualizerEnabled = false\nbDelayEnabled = false\nbSplitterEnabled = false\n",
         {"Main"}, false, false},
    };
    for (const Case& c : cases)
    {
        writeConfig("ctc_post.ini", c.pcFile);
        tTovixAlgCoreCtcPost* ps = makePost(1, 2);
        ASSERT_NE(ps, nullptr);
        {
            TabAlgoStructureTovixCtcPost tab(ps, nullptr, nullptr);
            EXPECT_EQ(shownTabTitles(tab), c.titles) << c.pcFile;
            const auto& buttons = tab.overview()->pushButtons();
            const auto& boxes = tab.overview()->checkBoxes();
            ASSERT_EQ(buttons.size(), 5u);
            ASSERT_EQ(boxes.size(), 5u);
            EXPECT_EQ(buttons[0]->isEnabled(), c.bTransqualBox) << c.pcFile;
            EXPECT_EQ(boxes[0]->isEnabled(), c.bTransqualBox) << c.pcFile;
            EXPECT_EQ(boxes[3]->isEnabled(), c.bDelayBox) << c.pcFile;
            if (ps->psDelay != nullptr)
            {
                EXPECT_EQ(boxes[3]->flag(), &ps->psDelay->bActive);
                boxes[3]->click();
                EXPECT_EQ(ps->psDelay->bActive, 0);
            }
            if (tab.transqualPage() != nullptr)
            {
                EXPECT_EQ(tab.tabs()->indexOf(static_cast<QWidget*>(tab.transqualPage())), 1);
            }
        }
        EXPECT_EQ(TovixAlgCoreCtcPostFree(ps), 0);
    }
}

}  // namespace

}  // namespace gui_ctc_post_test
