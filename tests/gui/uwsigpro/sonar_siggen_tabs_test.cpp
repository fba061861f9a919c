// The signal generation and signal file reader pages over a real sonar:
// pages and blocks for the core's switches, the two signal sources
// excluding each other in the core, the hooks passed on to the transmit
// beamformer, and the pulse-length check at the start of processing with
// wave files of known lengths loaded through the real wave reader tab.
#include "sonar_tab_fixture.h"

#include <QComboBox>
#include <QDial>
#include <QSpinBox>

#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/common/sigsel.h"
#include "core/common/wavreader.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "gui/common/sigsel.h"
#include "gui/common/wavreader.h"
#include "gui/uwsigpro/sonar_siggen_tabs.h"
#include "gui/uwsigpro/sonar_txbf_tab.h"
#include "layout_checks.h"
#include "sonar_operator_fixture.h"
#include "test_support_gui.h"

namespace gui_uwsigpro_sonar_siggen_tabs_test {

namespace
{

// The common starting point: both signal sources and the transmit beamformer are built, with the
// prototype switched off. Tests change single keys by putting their own lines in front of this
// text.
const char kSonar[] = "EnableDetection = false\nSoundVelocity = 1500\nFseCenterFrequency = 10000\n"
                      "FseBandwidth = 4000\nMaximumNumberProcessedSignals = 2\nNumberProcessedSignals = 2\n"
                      "EnableSignalGeneration = true\nEnableTransmitBeamformer = true\n"
                      "ActivateSignalPrototyping = false\nActive = true\nEnableWavreader = true\n"
                      "EnableSignalselection = true\n";

const char kShorter[] = "Signalgenerator Wav-File-Length is shorter then the pulse time. Uses zero padding for the "
                        "remaining time.";
const char kLarger[] = "Signalgenerator Wav-File-Length is larger then the pulse time. Can not use the whole file.";

using Titles = std::vector<std::string>;

class SonarSiggenTabsTest : public SonarTabTest
{
protected:
    tTovixAlgCoreSonarSignalGeneration* makeSonar(const std::string& extra = std::string())
    {
        // The first definition of a key wins: the case's keys first.
        tTovixAlgCoreSonar* ps = make(extra + kSonar);
        // A failed build comes back as null instead of being followed, so the ASSERT_NE in each
        // test reports it. The sonar itself stays reachable as m_uw.psSonar.
        return ps != nullptr ? ps->psSignalGeneration : nullptr;
    }
};

}  // namespace

TEST_F(SonarSiggenTabsTest, PagesBlocksAndTheTwoSourcesExcludeEachOther)
{
    tTovixAlgCoreSonarSignalGeneration* G = makeSonar();
    ASSERT_NE(G, nullptr);
    ASSERT_NE(G->psPrototype, nullptr);
    ASSERT_NE(G->psFilereader, nullptr);
    TabAlgStructTovixSonarSiggen tab(&m_uw, nullptr, nullptr);
    EXPECT_EQ(tabTitles(tab.tabs()), Titles({"Main", "Transmit Beamformer", "Signal file reader"}));
    EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    const std::vector<DiagramBlock> blocks = diagramBlocks(tab.mainPage());
    ASSERT_EQ(blocks.size(), 3u);
    // A null target stands for a block without a page of its own, as the prototype has.
    const struct
    {
        const char* pcText;
        QWidget* pTarget;
        T_BOOL* pbActive;
    } expected[] = {{"Signal\nprototype", nullptr, &G->psPrototype->bActive},
                    {"Signal\nfile reader", tab.filereaderTab(), &G->psFilereader->bActive},
                    {"Transmit\nbeamformer", tab.transmitBfTab(), &G->psTransmitBeamformer->bActive}};
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(blocks[i].pButton->qWideText.toStdString(), expected[i].pcText);
        EXPECT_TRUE(blocks[i].pButton->isEnabled());
        EXPECT_EQ(blocks[i].pButton->pTargetPage, expected[i].pTarget);
        // Compares addresses, not values: the box has to work on the core's own switch, so that no
        // second copy can drift away from it.
        EXPECT_EQ(blocks[i].pBox->flag(), expected[i].pbActive);
        // Going back to the main page first makes sure that the click causes the change of page.
        // For the prototype, the click must leave the main page showing.
        tab.tabs()->setCurrentIndex(0);
        blocks[i].pButton->click();
        EXPECT_EQ(tab.tabs()->currentWidget(), expected[i].pTarget != nullptr ? expected[i].pTarget
                                                                             : static_cast<QWidget*>(tab.mainPage()));
    }

    // Switching one source on switches the other off, in the core too;
    // switching one off leaves the other.
    T_BOOL& bPrototype = G->psPrototype->bActive;
    T_BOOL& bFilereader = G->psFilereader->bActive;
    // The steps below start from this state, prototype off and reader on, so that the first one
    // already has a source to switch off.
    ASSERT_EQ(bPrototype, 0);
    ASSERT_EQ(bFilereader, 1);
    struct Step
    {
        TovixGuiCommonOverviewCheckBox* pBox;
        bool bChecked;
        T_BOOL bPrototype, bFilereader;
    };
    // Written as (prototype, reader), the state runs from (0,1) through (1,0), (0,1), (0,0), (1,0)
    // and (0,0) back to (0,1). Both off is allowed, both on never appears. Each source is switched
    // on once while the other is active and once while it is not.
    const Step steps[] = {
        {tab.prototypeBox(), true, 1, 0},  {tab.filereaderBox(), true, 0, 1}, {tab.filereaderBox(), false, 0, 0},
        {tab.prototypeBox(), true, 1, 0},  {tab.prototypeBox(), false, 0, 0}, {tab.filereaderBox(), true, 0, 1},
    };
    for (const Step& s : steps)
    {
        s.pBox->setChecked(s.bChecked);
        EXPECT_EQ(bPrototype, s.bPrototype);
        EXPECT_EQ(bFilereader, s.bFilereader);
        // The box that was not touched has to follow as well, otherwise the page would show a
        // source as active that the core has switched off.
        EXPECT_EQ(tab.prototypeBox()->isChecked(), s.bPrototype != 0);
        EXPECT_EQ(tab.filereaderBox()->isChecked(), s.bFilereader != 0);
    }

    // The hooks and the operator window's calls reach the transmit
    // beamformer.
    TabAlgStructTovixSonarTransmitBf* pTx = tab.transmitBfTab();
    ASSERT_NE(pTx, nullptr);
    tab.startProcessing();
    // While processing runs, these transmit settings are locked. That they are shows that the
    // outer tab passes the hook on to its inner page.
    EXPECT_FALSE(pTx->fanwidthBox()->isEnabled());
    EXPECT_FALSE(pTx->angleResDial()->isEnabled());
    tab.stopProcessing();
    EXPECT_TRUE(pTx->fanwidthBox()->isEnabled());
    // Declared after the tab, so it is destroyed before it; the test disconnects the two while
    // both still exist.
    SonarOperatorStandIn window(m_uw.psSonar);
    tab.connectExoSonarOperator(&window);
    EXPECT_EQ(pTx->operatorConnections(), 6);
    pTx->typeButton(2)->click();
    EXPECT_EQ(window.typeUpdates(), 1);
    tab.disconnectExoSonarOperator();
    pTx->typeButton(1)->click();
    // The count stays at 1 because the click after disconnecting no longer reaches the window.
    EXPECT_EQ(window.typeUpdates(), 1);
}

TEST_F(SonarSiggenTabsTest, WithoutTransmitBeamformerOrSignalSelection)
{
    tTovixAlgCoreSonarSignalGeneration* G =
        makeSonar("EnableTransmitBeamformer = false\nEnableSignalselection = false\n");
    ASSERT_NE(G, nullptr);
    ASSERT_EQ(G->psTransmitBeamformer, nullptr);
    TabAlgStructTovixSonarSiggen tab(&m_uw, nullptr, nullptr);
    EXPECT_EQ(tab.transmitBfTab(), nullptr);
    EXPECT_EQ(tabTitles(tab.tabs()), Titles({"Main", "Signal file reader"}));
    const std::vector<DiagramBlock> blocks = diagramBlocks(tab.mainPage());
    // The diagram keeps its third block even though the stage is not built. The block is only
    // disabled, with neither a page to open nor a switch to work on.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_FALSE(blocks[2].pButton->isEnabled());
    EXPECT_EQ(blocks[2].pButton->pTargetPage, nullptr);
    EXPECT_EQ(blocks[2].pBox->flag(), nullptr);
    EXPECT_FALSE(blocks[2].pBox->isEnabled());
    SonarOperatorStandIn window(m_uw.psSonar);
    tab.connectExoSonarOperator(&window);  // nothing to pass it to
    // With no transmit beamformer page to forward to, the hooks and the disconnect must still run
    // through. There is no result to compare; getting past these calls is the check.
    tab.startProcessing();
    tab.stopProcessing();
    tab.disconnectExoSonarOperator();

    TabAlgStructTovixSonarSignalFilereader* pReader = tab.filereaderTab();
    ASSERT_NE(pReader, nullptr);
    EXPECT_EQ(pReader->sigselTab(), nullptr);
    EXPECT_EQ(tabTitles(pReader->tabs()), Titles({"Main", "Wavereader"}));
    const std::vector<DiagramBlock> readerBlocks = diagramBlocks(pReader->mainPage());
    ASSERT_EQ(readerBlocks.size(), 2u);
    EXPECT_TRUE(readerBlocks[0].pButton->isEnabled());
    // The reader page follows the same pattern one level down: the wave reader's box works on the
    // core's switch, while the signal selection that was not built keeps a disabled block without
    // one.
    EXPECT_EQ(readerBlocks[0].pBox->flag(), &G->psFilereader->psWavreader->bActive);
    EXPECT_FALSE(readerBlocks[1].pButton->isEnabled());
    EXPECT_EQ(readerBlocks[1].pButton->qNarrowText.toStdString(), "SigSel");
    EXPECT_EQ(readerBlocks[1].pBox->flag(), nullptr);
}

TEST_F(SonarSiggenTabsTest, PulseLengthCheckLocksOnlyMatchingFiles)
{
    tTovixAlgCoreSonarSignalGeneration* G = makeSonar();
    ASSERT_NE(G, nullptr);
    tTovixAlgCoreSonar* S = m_uw.psSonar;
    ASSERT_EQ(S->iFrameshift, 64);
    // Sets the pulse directly in the core: 100 frames of 64 samples are 6400 samples. In whole
    // frames, 6399 samples give 99, 6400 and 6463 give 100, and 6464 give 101, so the four files
    // sit on both sides of each limit.
    S->iPulseFrames = 100;
    const std::string out =
        runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/write_pulse_wavs.py"), m_folder + "write_pulse_wavs.py",
                        m_folder + " " + std::to_string(int(S->fSampleRate)) + " 6399 6400 6463 6464");
    // The script prints each length, so this confirms that it ran through for all four before any
    // file is loaded.
    ASSERT_EQ(out, "6399\n6400\n6463\n6464\n");
    TabAlgStructTovixSonarSiggen tab(&m_uw, nullptr, nullptr);
    TabAlgStructTovixSonarSignalFilereader* pReader = tab.filereaderTab();
    ASSERT_NE(pReader, nullptr);
    EXPECT_EQ(tabTitles(pReader->tabs()), Titles({"Main", "Wavereader", "Signal selection"}));
    TabAlgoStructureTovixCommonWavreader* pWav = pReader->wavreaderTab();
    ASSERT_NE(pWav, nullptr);
    const tTovixAlgCoreCommonWavreader* W = G->psFilereader->psWavreader;
    // The cases below load one file per channel and index both lists with 0 and 1, so the counts
    // have to be settled first.
    ASSERT_EQ(W->iNumChannels, 2);
    ASSERT_EQ(pWav->channels().size(), 2);

    struct Case
    {
        int aiLengths[2];
        bool bLocked;
        int iShorter, iLarger;
    };
    // Whole frames are compared: 6463 counts as a match since its 63 extra samples do not fill
    // another frame. One channel that does not match leaves both file boxes unlocked, and one
    // start reports at most one message even if both channels are off.
    const Case cases[] = {
        {{6400, 6400}, true, 0, 0},  {{6463, 6400}, true, 0, 0},  {{6464, 6400}, false, 0, 1},
        {{6399, 6400}, false, 1, 0}, {{6400, 6464}, false, 0, 1}, {{6400, 6399}, false, 1, 0},
        // The first channel decides: "shorter" wins over a later "longer".
        {{6399, 6464}, false, 1, 0}, {{6464, 6399}, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.aiLengths[0]) + " " + std::to_string(c.aiLengths[1]));
        for (int ch = 0; ch < 2; ++ch)
        {
            // Loads the file through the page, as a choice by the user would, so page and core
            // both know it.
            pWav->channels()[ch]->getNewFile(
                QString::fromStdString(m_folder + "pulse_" + std::to_string(c.aiLengths[ch]) + ".wav"));
            // The reader keeps whole frames of the file.
            ASSERT_EQ(TovixAlgCoreCommonWavreaderGetChannelLength(W, ch) / 64, c.aiLengths[ch] / 64);
        }
        // Created after the files are loaded and anew for each case, so the counts cover only what
        // the start of processing reports.
        MessageCapture messages;
        tab.startProcessing();
        EXPECT_EQ(messages.count(kShorter, 2), c.iShorter) << messages.dump();
        EXPECT_EQ(messages.count(kLarger, 2), c.iLarger) << messages.dump();
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(pWav->channels()[ch]->fileBox()->isEnabled(), !c.bLocked);
        // Besides being checked here, the unlocking gives the next case file boxes that are free
        // again.
        tab.stopProcessing();
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE(pWav->channels()[ch]->fileBox()->isEnabled());
    }

    // With the file reader switched off (the prototype on) nothing is
    // checked or locked; stopping still unlocks.
    tab.prototypeBox()->setChecked(true);
    // Nobody has touched the reader's own box: it went off because the prototype was switched on.
    ASSERT_EQ(G->psFilereader->bActive, 0);
    // 6399 samples would bring the "shorter" message if the check ran, so the silence below shows
    // that it was skipped and not that the files happened to fit.
    for (int ch = 0; ch < 2; ++ch)
        pWav->channels()[ch]->getNewFile(QString::fromStdString(m_folder + "pulse_6399.wav"));
    {
        MessageCapture messages;
        tab.startProcessing();
        // This fragment occurs in both message texts, so one count rules out either of them.
        EXPECT_EQ(messages.count("Wav-File-Length"), 0) << messages.dump();
        EXPECT_TRUE(pWav->channels()[0]->fileBox()->isEnabled());
    }
    // The start has locked nothing this time, so the selection is locked by hand. Otherwise the
    // box would be enabled anyway and the last check would prove nothing about stopping.
    pWav->disableFileSelection();
    tab.stopProcessing();
    EXPECT_TRUE(pWav->channels()[0]->fileBox()->isEnabled());
}

TEST_F(SonarSiggenTabsTest, LayoutAndReviewPicture)
{
    ASSERT_NE(makeSonar(), nullptr);
    TabAlgStructTovixSonarSiggen tab(&m_uw, nullptr, nullptr);
    // Each page is laid out at a narrow and a wide size, since text that fits at 1600 may be cut
    // off at 1100.
    for (int iWidth : {1100, 1600})
        for (int i = 0; i < tab.tabs()->count(); ++i)
        {
            tab.tabs()->setCurrentIndex(i);
            const QStringList faults = layoutFaultsAt(&tab, iWidth, 700);
            EXPECT_TRUE(faults.isEmpty()) << iWidth << " " << i << ": " << faults.join("\n").toStdString();
        }
    // The loop above ends on the last page; the first picture is meant to show the main one.
    tab.tabs()->setCurrentIndex(0);
    for (int iPage : {0, 1})
    {
        QWidget* pTop = iPage == 0 ? static_cast<QWidget*>(&tab) : static_cast<QWidget*>(tab.filereaderTab());
        pTop->resize(1100, 700);
        const QImage picture = pTop->grab().toImage();
        // A page that was not drawn would come out in one or two colours, so this catches an empty
        // picture even when no file is saved.
        EXPECT_GT(colourCount(picture), 2);
        const QString file = reviewPicture(QStringLiteral("uwsigpro_sonar_siggen_%1.png").arg(iPage));
        // An empty name means that no picture is wanted in this run; the test then passes on the
        // colour check alone.
        if (!file.isEmpty())
        {
            EXPECT_TRUE(picture.save(file));
        }
    }
}

}  // namespace gui_uwsigpro_sonar_siggen_tabs_test
