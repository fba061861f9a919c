// Tabs of the n-puzzle's vowel recognition on a real module: the pages and
// blocks follow the switches (a switched-off module's block disabled, its
// box disabled), the thresholds reach the record (clamped to the boxes'
// ranges), the live values refresh once per analysis frame (2 ms at
// 11025 Hz and 16 samples) while the update runs, and both tabs lay out
// without faults at two widths (pictures for review).
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/medsigpro/logo/npuzzle.h"
#include "core/medsigpro/logo/speechtherapy.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/logo/npuzzle_tab.h"
#include "gui/medsigpro/logo/parksigpro_tab.h"
#include "layout_checks.h"
#include "test_support_gui.h"
#include "../overview_test_helpers.h"

namespace gui_medsigpro_logo_npuzzle_tab_test {

namespace
{

// Checks the two Qt tabs against modules that the core's own init builds from an INI text written
// for the test. The fixture records each module it made and frees them after the test body; the
// tabs are locals of the bodies, so they are destroyed before the modules whose pointers they were
// given. One test compares pages and overview blocks with the two enable switches, the next types
// into the spin boxes and reads the result from the module's record, and the last measures the
// layout of both tabs.
const char* const kNpuzzleBlocks[] = {"Sample rate\nconversion", "Analysis\nfilterbank", "Spectral\nweighting",
                                      "Mel\nfilterbank",        "Vowel\nrecognition",   "Noise\nestimation",
                                      "Pitch\nestimation"};

class NpuzzleTab : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // The modules were initialised with psRoot and psRootProfiler, so they are freed before
        // the base fixture's TearDown runs.
        for (tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyNpuzzleFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* make(const std::string& ini)
    {
        // The file has to be in place before the init below, which takes its switches from it.
        writeConfigFile(kTovixNpuzzleIniFile, ini);
        tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(
            psRoot, psRootProfiler, "NPuzzle", "N-puzzle", "ParksigproParkSpeechThera", 64, 44100.0f, 1);
        // Recorded only on success, so TearDown frees exactly the modules that exist.
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }
    std::vector<tTovixAlgCoreLogoParkSpeechtherapyNpuzzle*> m_modules;
};

TEST_F(NpuzzleTab, PagesAndBlocksFollowTheSwitches)
{
    struct Case
    {
        const char* pcIni;
        bool bSpectral;
        bool bVowel;
    };
    // An empty INI leaves both switches at their defaults, which the first row expects to be on.
    const Case aCases[] = {
        {"", true, true},
        {"bSpectralWeightingEnabled = false\r\nbVowelRecognitionEnabled = false\r\n", false, false},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pcIni);
        tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = make(c.pcIni);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle tab(ps, nullptr, nullptr);
        // Tab order matters in the comparison, so the optional titles are inserted at their place:
        // eight titles with both switches on, six with both off.
        QStringList expected{QStringLiteral("Main"), QStringLiteral("Sample rate conversion"),
                             QStringLiteral("Noise estimation"), QStringLiteral("Pitch estimation"),
                             QStringLiteral("Analysis filterbank")};
        if (c.bSpectral)
            expected << QStringLiteral("Spectral weighting");
        expected << QStringLiteral("Mel filterbank");
        if (c.bVowel)
            expected << QStringLiteral("Vowel recognition");
        EXPECT_EQ(overviewTitles(tab.tabs()), expected);
        EXPECT_EQ(tab.vowelPage() != nullptr, c.bVowel);
        for (const char* pcBlock : kNpuzzleBlocks)
        {
            SCOPED_TRACE(pcBlock);
            const QString text = QString::fromUtf8(pcBlock);
            // Only two blocks depend on a switch. For "Mel\nfilterbank" both inequalities hold, so
            // it is expected enabled in both cases.
            const bool bOn = (text != QStringLiteral("Spectral\nweighting") || c.bSpectral) &&
                             (text != QStringLiteral("Vowel\nrecognition") || c.bVowel);
            TovixGuiCommonOverviewPushButton* b = overviewBlock(tab.overview(), text);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->isEnabled(), bOn);
            TovixGuiCommonOverviewCheckBox* pBox = overviewBoxRightOf(tab.overview(), b);
            ASSERT_NE(pBox, nullptr);
            EXPECT_EQ(pBox->isEnabled(), bOn);
            if (bOn)
            {
                // The block's click has to select the very page stored in its pTargetPage, not
                // just some page with the same title.
                b->click();
                EXPECT_EQ(tab.tabs()->currentWidget(), b->pTargetPage);
            }
        }
        // Without a vowel page the update has nothing to run.
        tab.startUpdateTimer();
        tab.stopUpdateTimer();
    }
}

TEST_F(NpuzzleTab, ThresholdsAndLiveValues)
{
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = make("");
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition* vr = ps->psVowelRecognition;
    ASSERT_NE(vr, nullptr);
    TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixParkNpuzzleVowelrecognition* page = tab.vowelPage();
    ASSERT_NE(page, nullptr);
    // 11025 Hz / 16 samples: 689 frames per second, refreshed every 2 ms.
    EXPECT_FLOAT_EQ(vr->fSampleRate, 11025.0f);
    EXPECT_EQ(vr->iFrameshift, 16);
    // One frame lasts 16 / 11025 s = 1.45 ms, and the interval is the next whole millisecond above
    // it.
    EXPECT_EQ(page->updateIntervalMs(), 2);

    struct Row
    {
        int iBox;
        const char* pcTyped;
        float fExpected;
        // Points into the module's record, so the check sees what the page wrote there and not the
        // box's own value.
        const T_FLOAT* pfField;
    };
    // 25 is cut to 20 and 130 to 120, while 1.5 and 44 lie within range. The first two rows use
    // the same box, so the second one replaces 1.5.
    const Row aRows[] = {
        {0, "1.5", 1.5f, &vr->fMinimumVowelDurationInSeconds},
        {0, "25", 20.0f, &vr->fMinimumVowelDurationInSeconds},
        {1, "130", 120.0f, &vr->relativeSignalLevelThresholdInDb},
        {2, "44", 44.0f, &vr->minimumSignalLevelThresholdInDb},
        {3, "130", 120.0f, &vr->maximumSignalLevelThresholdInDb},
    };
    for (const Row& r : aRows)
    {
        SCOPED_TRACE(r.pcTyped);
        QDoubleSpinBox* pBox = page->spinBox(r.iBox);
        // Selecting the old text first makes the typed digits replace it; Return then commits the
        // entry.
        pBox->selectAll();
        QTest::keyClicks(pBox, QString::fromLatin1(r.pcTyped));
        QTest::keyClick(pBox, Qt::Key_Return);
        EXPECT_FLOAT_EQ(*r.pfField, r.fExpected);
        EXPECT_DOUBLE_EQ(pBox->value(), double(r.fExpected));
    }

    // 43.21875 is exact in a float, and six significant digits turn it into 43.2188. The label
    // must still differ before the refresh, which shows that writing the record alone does not
    // change the page.
    vr->fNoiseLevelInDb = 43.21875f;
    vr->fSignalLevelThresholdInDb = 61.5f;
    EXPECT_NE(page->noiseLevelLabel()->text(), QStringLiteral("43.2188"));
    page->updateVowelRecognitionGui();
    EXPECT_EQ(page->noiseLevelLabel()->text(), QStringLiteral("43.2188"));
    EXPECT_EQ(page->thresholdLabel()->text(), QStringLiteral("61.5"));
    EXPECT_FALSE(page->updateRunning());
    // Started and stopped on the outer tab but observed on the vowel page, so the outer tab has to
    // pass both calls on.
    tab.startUpdateTimer();
    EXPECT_TRUE(page->updateRunning());
    tab.stopUpdateTimer();
    EXPECT_FALSE(page->updateRunning());
}

TEST_F(NpuzzleTab, LaysOutWithoutFaults)
{
    OverviewFontScope font;
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = make("");
    ASSERT_NE(ps, nullptr);
    // The pages have no parent widget, so these pointers own them and destroy them before TearDown
    // frees the module. The second page is built directly on the module's vowel record, and
    // apcNames follows the same order.
    std::unique_ptr<QWidget> apPages[2] = {
        std::unique_ptr<QWidget>(new TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle(ps, nullptr, nullptr)),
        std::unique_ptr<QWidget>(
            new TabAlgoStructureTovixParkNpuzzleVowelrecognition(ps->psVowelRecognition, nullptr, nullptr))};
    const char* const apcNames[2] = {"npuzzle", "vowelrecognition"};
    for (int i = 0; i < 2; ++i)
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(apcNames[i]);
            SCOPED_TRACE(iWidth);
            const QStringList faults = layoutFaultsAt(apPages[i].get(), iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString file = reviewPicture(QStringLiteral("medsigpro_%1_%2.png").arg(apcNames[i]).arg(iWidth));
            // With an empty file name no picture is saved; the layout has been checked by then
            // either way.
            if (!file.isEmpty())
                apPages[i]->grab().save(file);
        }
}

}  // namespace

}  // namespace gui_medsigpro_logo_npuzzle_tab_test
