// The ME frequency-domain signal processing ("Sigpro"): its parameter object
// (spectra registered, the children's objects, the text with its fixed
// blank lines, the post equaliser under the key with the FFT length) and
// its tab (a page per filterbank and enabled child, the block diagram with
// narrow texts below 1600 px), over the module made by the real init from
// a temporary "medsigpro_mesigpro.ini".
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>

#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/medsigpro/mesigpro_sigpro.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/mesigpro_sigpro_algstruct.h"
#include "gui/medsigpro/mesigpro_sigpro_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_sigpro_test {

using tSp = tTovixAlgCoreMedsigproMesigproSigpro;

const char kAllOff[] =
    "Sigpro bCombinerControlEnabled = false\n"
    "Sigpro bCombinerFreqEnabled = false\n"
    "Sigpro bSubbandSelectionEnabled = false\n";
const char kAllOn[] =
    "Sigpro bActive = true\n"
    "Sigpro bPostEqMeEnabled = true\n"
    "Sigpro bNoiseReductionEnabled = true\n"
    "Sigpro bDemodulationEnabled = true\n"
    "SigproNoisered bActive = true\n"
    "SigproNoisered bCanEnabled = true\n"
    "SigproNoisered bControlEnabled = true\n"
    "SigproNoisered bSuppEnabled = true\n";

class MesigproSigproTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tSp* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }

    // 1000 Hz, frame shift 64, FFT length 256 (129 bins).
    tSp* make(const std::string& ini, int iMe = 2, int iSpp = 2)
    {
        QFile::remove(QString::fromStdString(m_folder + "medsigpro_mesigpro.ini"));
        writeConfigFile("medsigpro_mesigpro.ini", ini);
        tSp* ps = TovixAlgCoreMedsigproMesigproSigproInit(psRoot, psRootProfiler, 64, 1000.0f, iMe, iSpp, 256, 129);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }

    static std::string text(tSp* ps)
    {
        TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
        return TovixAlgstructMedsigproMesigproSigpro(ps, &root).generateIniText().toStdString();
    }

private:
    std::vector<tSp*> m_modules;
};

const std::string kRule = "        %" + std::string(105, '-') + "\r\n";

// Every child off (the signal selection is always there): the switches,
// the selection's section, then only the fixed blank lines.  The start-up
// frames are right-justified to the digits of the subband count.
TEST_F(MesigproSigproTest, AllOffTextKeepsItsBlankLines)
{
    tSp* ps = make(std::string(kAllOff) + "Sigpro iNumFramesStartUp = 7\n");
    ASSERT_NE(ps, nullptr);
    const std::string t = text(ps);
    const std::string head =
        "    Sigpro bActive     = false\r\n"
        "    Sigpro iNumSubbandsOut   = 100\r\n"
        "    Sigpro iNumFramesStartUp =   7\r\n"
        "\r\n"
        "    Sigpro bPostEqMeEnabled            = false\r\n"
        "    Sigpro bDemodulationEnabled        = false\r\n"
        "    Sigpro bSignalSelSpp               = true\r\n"
        "    Sigpro bSubbandSelectionEnabled    = false\r\n"
        "    Sigpro bNoiseReductionEnabled      = false\r\n"
        "    Sigpro bCombinerControlEnabled     = false\r\n"
        "    Sigpro bCombinerFreqEnabled        = false\r\n" +
        kRule + "        % Signal selection\r\n" + kRule;
    ASSERT_EQ(t.substr(0, head.size()), head);
    // The selection's section ends with its empty line; then b, d, f, h
    // (two), j (two), l, n (two), p (two), r.
    const std::string tail = "\r\n\r\n" + std::string(14 * 2, ' ');
    std::string blanks;
    for (int n = 0; n < 15; ++n)
        blanks += "\r\n";
    ASSERT_GE(t.size(), head.size() + blanks.size());
    EXPECT_EQ(t.substr(t.size() - blanks.size() - 2), "\r\n" + blanks) << t;
    EXPECT_EQ(t.find("% Subband"), std::string::npos);
    EXPECT_EQ(t.find("% Combiner"), std::string::npos);
}

// Every child on: the sections in their order, the post equaliser under
// "SigproPostMe256", the combiner's and the combiner control's lines
// indented by eight blanks.
TEST_F(MesigproSigproTest, AllOnTextHasEverySectionInOrder)
{
    tSp* ps = make(kAllOn);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPostEqMe, nullptr);
    ASSERT_NE(ps->psNoisered, nullptr);
    const std::string t = text(ps);
    const char* order[] = {"        % Signal selection\r\n",
                           "        % Subband selection (Me)\r\n",
                           "        SigproSubselMe bActive            = true\r\n",
                           "        % Subband selection (Ref)\r\n",
                           "        % Subband selection (Signal ref)\r\n",
                           "        % Post Eq Me\r\n",
                           "        SigproPostMe256 bActive = ",
                           "        % Noise reduction\r\n",
                           "        SigproNoisered bActive            = true\r\n",
                           "           % Control\r\n",
                           "        % Frequency demodulation\r\n",
                           "        SigproFreqdemodulation bActive           = false\r\n",
                           "        % Combiner\r\n",
                           "        % Combiner control\r\n",
                           "        SigproCombcon bActive                    = true\r\n"};
    size_t at = 0;
    for (const char* pc : order)
    {
        const size_t next = t.find(pc, at);
        EXPECT_NE(next, std::string::npos) << pc;
        if (next != std::string::npos)
            at = next;
    }
    EXPECT_EQ(t.substr(t.size() - 4), "\r\n\r\n");

    // The text up to the first subband selection's section, line by line
    // (two ME and two supplementary channels, 31 start-up frames at 1000 Hz
    // and frame shift 64).
    const std::string head =
        "    Sigpro bActive     = true\r\n"
        "    Sigpro iNumSubbandsOut   = 100\r\n"
        "    Sigpro iNumFramesStartUp =  31\r\n"
        "\r\n"
        "    Sigpro bPostEqMeEnabled            = true\r\n"
        "    Sigpro bDemodulationEnabled        = true\r\n"
        "    Sigpro bSignalSelSpp               = true\r\n"
        "    Sigpro bSubbandSelectionEnabled    = true\r\n"
        "    Sigpro bNoiseReductionEnabled      = true\r\n"
        "    Sigpro bCombinerControlEnabled     = true\r\n"
        "    Sigpro bCombinerFreqEnabled        = true\r\n" +
        kRule + "        % Signal selection\r\n" + kRule +
        "        SigproSigsel Active = true\r\n"
        "\r\n"
        "        % --- Settings for output signal  0\r\n"
        "        SigproSigsel Select Signal   0_ 0 = 0\r\n"
        "        SigproSigsel Select Channel  0_ 0 = 0\r\n"
        "\r\n"
        "        SigproSigsel Select Signal   0_ 1 = 0\r\n"
        "        SigproSigsel Select Channel  0_ 1 = 1\r\n"
        "\r\n"
        "        % --- Settings for output signal  1\r\n"
        "        SigproSigsel Select Signal   1_ 0 = -1\r\n"
        "        SigproSigsel Select Channel  1_ 0 = -1\r\n"
        "\r\n"
        "        SigproSigsel Select Signal   1_ 1 = -1\r\n"
        "        SigproSigsel Select Channel  1_ 1 = -1\r\n"
        "\r\n"
        "\r\n"
        "\r\n"
        "\r\n" +
        kRule + "        % Subband selection (Me)\r\n" + kRule +
        "        SigproSubselMe bActive            = true\r\n"
        "        SigproSubselMe piSubbandOffset    0  =     0\r\n"
        "        SigproSubselMe peSubbandDirection 0  =     1 % 0: LOWER_SUB, 1: UPPER_SUB\r\n"
        "        SigproSubselMe piSubbandOffset    1  =     0\r\n"
        "        SigproSubselMe peSubbandDirection 1  =     1 % 0: LOWER_SUB, 1: UPPER_SUB\r\n"
        "\r\n"
        "\r\n" +
        kRule + "        % Subband selection (Ref)\r\n";
    EXPECT_EQ(t.substr(0, head.size()), head);
    // The post equaliser's switch under its key with the FFT length, right
    // after its banner.
    EXPECT_NE(t.find("        % Post Eq Me\r\n" + kRule + "        SigproPostMe256 bActive = true\r\n"),
              std::string::npos);
}

// Keys off their defaults across the tree, written, read by the init,
// written again: the same fields and the same text.
TEST_F(MesigproSigproTest, TextReadsBackThroughTheInit)
{
    tSp* a = make(std::string(kAllOn) + "Sigpro iNumSubbandsOut = 90\n"
                                        "Sigpro iNumFramesStartUp = 12\n"
                                        "SigproSubselMe piSubbandOffset1 = 20\n"
                                        "SigproSubselRef peSubbandDirection0 = 0\n"
                                        "SigproSubselRef piSubbandOffset0 = 95\n"
                                        "SigproFreqdemodulation bActive = true\n"
                                        "SigproFreqdemodulation fMaxFreq = 150\n"
                                        "SigproCombcon iFirstNoiseSubband = 11\n"
                                        "SigproCombcon fSmoothFactor = 40\n"
                                        "SigproPostMe256 bActive = true\n"
                                        "SigproNoiseredCan fSmoothingTime = 0.5\n");
    ASSERT_NE(a, nullptr);
    const std::string first = text(a);
    tSp* b = make(first);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(text(b), first);
    for (const auto& f : {std::make_pair(b->bActive, a->bActive), std::make_pair(b->bPostEqMeEnabled, a->bPostEqMeEnabled),
                          std::make_pair(b->bDemodulationEnabled, a->bDemodulationEnabled),
                          std::make_pair(b->bNoiseReductionEnabled, a->bNoiseReductionEnabled),
                          std::make_pair(b->bSubbandSelectionEnabled, a->bSubbandSelectionEnabled),
                          std::make_pair(b->bCombinerControlEnabled, a->bCombinerControlEnabled),
                          std::make_pair(b->bCombinerFreqEnabled, a->bCombinerFreqEnabled),
                          std::make_pair(b->psPostEqMe->bActive, a->psPostEqMe->bActive),
                          std::make_pair(b->psFreqdemod->bActive, a->psFreqdemod->bActive)})
        EXPECT_EQ(f.first, f.second);
    EXPECT_EQ(b->iNumSubbandsOut, 90);
    EXPECT_EQ(b->iNumFramesStartUp, 12);
    EXPECT_EQ(b->psSubselMe->piSubbandOffsetMeg[1], 20);
    EXPECT_EQ(b->psSubselRef->peSubbandDirection[0], 0);
    EXPECT_EQ(b->psSubselRef->piSubbandOffsetMeg[0], 95);
    EXPECT_EQ(b->psFreqdemod->iNumSubbandsMaxFreq, a->psFreqdemod->iNumSubbandsMaxFreq);
    EXPECT_EQ(b->psCombcon->iFirstNoiseSubband, 11);
    EXPECT_NEAR(b->psCombcon->fSmoothFactor, a->psCombcon->fSmoothFactor, 2e-6);
    EXPECT_EQ(b->psNoisered->psNoisecan->fSmoothingTime, 0.5f);
}

// Nine spectra with the channels there; without supplementary sensors the
// three spectra of the references are neither registered nor shown.
TEST_F(MesigproSigproTest, RegistersTheSpectraThatHaveChannels)
{
    for (int iSpp : {2, 0})
    {
        SCOPED_TRACE(iSpp);
        tSp* ps = make(kAllOff, 2, iSpp);
        ASSERT_NE(ps, nullptr);
        TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
        TovixAlgstructMedsigproMesigproSigpro object(ps, &root);
        EXPECT_EQ(object.registeredSignals(), iSpp > 0 ? 9 : 6);
        for (const char* pc : {"ppcSpecSpp", "ppcSpecRef", "ppcSpecRefSub"})
            EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, pc) != nullptr, iSpp > 0) << pc;
        const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppcSpecMeInSub");
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->fSampleRate, 100.0f * 1000.0f / 129.0f);
        ASSERT_NE(object.scenario(0), nullptr);
        EXPECT_EQ(object.scenario(0)->getNumSignals(), iSpp > 0 ? 4 : 2);
        EXPECT_EQ(object.scenario(1)->getNumSignals(), iSpp > 0 ? 5 : 4);
        EXPECT_EQ(object.scenario(2)->getNumSignals(), 3);
        EXPECT_TRUE(object.scenario(2)->getFullName().endsWith("Spectrogram"));
    }
}

// Every child on: the eleven pages after "Main"; each block enabled, its
// click opening its page and its "On" box bound to the child's switch; at
// 1,500 px the narrow texts, at 1,700 px the wide ones; no layout fault
// (pictures for review).  With every child off only the filterbanks and
// the selection have pages and the other blocks are disabled and unbound.
TEST_F(MesigproSigproTest, DiagramOpensElevenPages)
{
    OverviewFontScope font;
    tSp* ps = make(kAllOn);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigpro tab(ps, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(tab.tabs()),
              QStringList({"Main", "Analysis filterbank", "Signal selection", "Subband selection",
                           "Subband selection (ref)", "Subband selection (signal ref)", "Post. EQ ME",
                           "Noise reduction", "Frequency demodulation", "Combiner", "Combiner control",
                           "Synthesis filterbank"}));
    TabAlgoStructureCommonOverviewGui* o = tab.overview();
    struct Block
    {
        const char* pcWide;
        const char* pcNarrow;
        int n;
        int iRow;
        T_BOOL* pbFlag;
    };
    const Block blocks[] = {
        {"Analysis\nfilterbank", "Ana. FB", 0, 1, &ps->psAnaFbMe->bActive},
        {"Signal\nselection", "Sig.\nsel.", 0, 2, &ps->psSigsel->bActive},
        {"Subband\nselection", "Sub.\nsel.", 0, 3, &ps->psSubselMe->bActive},
        {"Subband\nselection", "Sub.\nsel.", 1, 4, &ps->psSubselRef->bActive},
        {"Subband\nselection", "Sub.\nsel.", 2, 5, &ps->psSubselSignalRef->bActive},
        {"Postequalizer", "Post. EQ", 0, 6, &ps->psPostEqMe->bActive},
        {"Noise\nreduction", "Noise\nred.", 0, 7, &ps->psNoisered->bActive},
        {"Frequency\ndemodulation", "Freq.\ndem.", 0, 8, &ps->psFreqdemod->bActive},
        {"Combiner", "Comb.", 0, 9, &ps->psCombiner->bActive},
        {"Combiner\ncontrol", "Comb.\ncon.", 0, 10, &ps->psCombcon->bActive},
        {"Synthesis\nfilterbank", "Syn. FB", 0, 11, &ps->psSynFbMe->bActive},
    };
    for (int iWidth : {1500, 1700})
    {
        SCOPED_TRACE(iWidth);
        tab.tabs()->setCurrentIndex(0);
        const QStringList faults = layoutFaultsAt(&tab, iWidth, 600);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("medsigpro_mesigpro_sigpro_%1.png").arg(iWidth));
        if (!file.isEmpty())
            tab.grab().save(file);
        // Below the threshold every block shows its narrow text; above it the
        // wide one, where it fits the block (else the narrow one, with the
        // wide text offered as the tool tip).
        int iWide = 0;
        for (const Block& b : blocks)
        {
            SCOPED_TRACE(b.pcWide);
            TovixGuiCommonOverviewPushButton* p = overviewBlock(o, QString::fromLatin1(b.pcWide), b.n);
            ASSERT_NE(p, nullptr);
            if (iWidth < 1600)
            {
                EXPECT_EQ(p->text(), QString::fromLatin1(b.pcNarrow));
            }
            else if (p->text() == QString::fromLatin1(b.pcWide))
            {
                ++iWide;
            }
            else
            {
                EXPECT_EQ(p->text(), QString::fromLatin1(b.pcNarrow));
                EXPECT_TRUE(p->toolTip().contains(QString::fromLatin1(b.pcWide).replace('\n', ' ')) ||
                            p->toolTip().contains(QString::fromLatin1(b.pcWide)))
                    << p->toolTip().toStdString();
            }
        }
        if (iWidth > 1600)
        {
            EXPECT_GE(iWide, 8);
        }
    }
    for (const Block& b : blocks)
    {
        SCOPED_TRACE(b.pcWide);
        TovixGuiCommonOverviewPushButton* p = overviewBlock(o, QString::fromLatin1(b.pcWide), b.n);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->isEnabled());
        p->click();
        EXPECT_EQ(tab.tabs()->currentWidget(), tab.page(b.iRow));
        TovixGuiCommonOverviewCheckBox* box = overviewBoxRightOf(o, p);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->flag(), b.pbFlag);
    }

    tSp* off = make(kAllOff);
    ASSERT_NE(off, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigpro offTab(off, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(offTab.tabs()),
              QStringList({"Main", "Analysis filterbank", "Signal selection", "Synthesis filterbank"}));
    TovixGuiCommonOverviewPushButton* pCombiner = overviewBlock(offTab.overview(), QStringLiteral("Combiner"));
    ASSERT_NE(pCombiner, nullptr);
    EXPECT_FALSE(pCombiner->isEnabled());
    EXPECT_EQ(overviewBoxRightOf(offTab.overview(), pCombiner)->flag(), nullptr);
}

}  // namespace gui_medsigpro_mesigpro_sigpro_test
