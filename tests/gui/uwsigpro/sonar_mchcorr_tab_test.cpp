// The multichannel correlation page over a real sonar: the Doppler grid
// shown as speeds (against a numpy model of the grid), a speed entered
// stored as its Doppler factor and nothing else, the information rows, the
// block diagram.
#include "sonar_tab_fixture.h"

#include <QLabel>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/common/interpolation.h"
#include "core/uwsigpro/sonar/mch_corr.h"
#include "gui/uwsigpro/sonar_mchcorr_tab.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_uwsigpro_sonar_mchcorr_tab_test {

namespace
{

// A test case puts its own settings in front of this text, and the first value of a repeated key
// is expected to hold: 7 spreads placed ahead of the 11 here give a grid of 7.
const char kSonar[] = "SoundVelocity = 1500\nMchCorrNumberSpreads = 11\nMchCorrMaxTargetSpeed = 5\n"
                      "MchCorrMinTargetSpeed = -5\nEnableDetection = false\n"
                      "FseCenterFrequency = 10000\nFseBandwidth = 4000\nMaximumNumberProcessedSignals = 3\n"
                      "NumberProcessedSignals = 2\n";

class SonarMchCorrTabTest : public SonarTabTest
{
protected:
    // Runs the Python model with the grid's data as arguments and returns its output lines as
    // text, so they compare directly with what the boxes show. Blank lines are dropped and the
    // ends trimmed, which also removes carriage returns. std::to_string passes six decimals.
    std::vector<std::string> modelSpeeds(int S, double vmin, double vmax, double c, double vs)
    {
        const std::string out =
            runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/spread_speeds_model.py"),
                            m_folder + "spread_speeds_model.py",
                            std::to_string(S) + " " + std::to_string(vmin) + " " + std::to_string(vmax) + " " +
                                std::to_string(c) + " " + std::to_string(vs));
        std::vector<std::string> lines;
        for (const QString& l : QString::fromStdString(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            lines.push_back(l.trimmed().toStdString());
        return lines;
    }
};

}  // namespace

// Eleven spreads over -5 ... 5 m/s: the factors, not the speeds, are evenly
// spaced.
TEST_F(SonarMchCorrTabTest, SpreadBoxesShowTheGridAsTheModelDoes)
{
    struct Case
    {
        const char* pcExtra;
        int S;
        // Lowest and highest target speed and the sonar's own speed, in m/s. They repeat what the
        // settings say, because the model gets them from here and not from the sonar.
        double vmin, vmax, vs;
    };
    const Case cases[] = {
        {"", 11, -5.0, 5.0, 0.0},
        {"MchCorrNumberSpreads = 7\nMchCorrMaxTargetSpeed = 12\nMchCorrMinTargetSpeed = -3\n", 7, -3.0, 12.0, 0.0},
        {"MchCorrNumberSpreads = 5\nMchCorrSpeedOfSonar = 4\n", 5, -5.0, 5.0, 4.0},
        {"MchCorrNumberSpreads = 1\n", 1, -5.0, 5.0, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcExtra);
        tTovixAlgCoreSonar* ps = make(std::string(c.pcExtra) + kSonar);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psMchCorr, nullptr);
        ASSERT_EQ(ps->fSpeedOfSonar, float(c.vs));
        tTovixAlgCoreCommonInterpolation* I = ps->psMchCorr->psInterpolation;
        ASSERT_EQ(I->iNumSpreads, c.S);
        // Copied before the page exists, so that a write made while it is being built shows in the
        // comparison below.
        std::vector<float> before(I->pfSpreads, I->pfSpreads + c.S);
        TabAlgStructTovixSonarMultichannelCorrInterpolation tab(I, ps, nullptr, nullptr);
        const std::vector<std::string> model = modelSpeeds(c.S, c.vmin, c.vmax, 1500.0, c.vs);
        ASSERT_EQ(model.size(), size_t(c.S));
        ASSERT_EQ(tab.spreadBoxes().size(), size_t(c.S));
        for (int i = 0; i < c.S; ++i)
            EXPECT_EQ(tab.spreadBoxes()[size_t(i)]->text().toStdString(), model[size_t(i)]) << i;
        // Showing the grid wrote nothing.
        EXPECT_EQ(std::memcmp(before.data(), I->pfSpreads, sizeof(float) * size_t(c.S)), 0);
        // Literal values tie the first case down without the model. The middle entry is -0.02 and
        // not 0: the end factors 1505/1495 and 1495/1505 average to about 1.0000222, which
        // corresponds to -0.0167 m/s.
        if (c.S == 11)
        {
            const char* const kListed[11] = {"-5.00", "-4.01", "-3.01", "-2.01", "-1.02", "-0.02",
                                             "0.98",  "1.99",  "2.99",  "3.99",  "5.00"};
            for (int i = 0; i < 11; ++i)
                EXPECT_EQ(tab.spreadBoxes()[size_t(i)]->text().toStdString(), kListed[i]) << i;
        }
    }
}

// 2.5 m/s in the fourth box (c = 1500 m/s, own speed 0) stores
// 1 / (1502.5 / 1497.5) in that factor only; the boxes clamp to the target
// speeds.
TEST_F(SonarMchCorrTabTest, SpeedIsStoredAsItsDopplerFactorAlone)
{
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreCommonInterpolation* I = ps->psMchCorr->psInterpolation;
    TabAlgStructTovixSonarMultichannelCorr page(&m_uw, nullptr, nullptr);
    ASSERT_NE(page.interpolationTab(), nullptr);
    const std::vector<ownQDoubleSpinbox*>& boxes = page.interpolationTab()->spreadBoxes();
    // The factors lie behind a pointer, so they need a copy of their own; the two structure copies
    // below hold the pointer and not the values it leads to.
    std::vector<float> before(I->pfSpreads, I->pfSpreads + I->iNumSpreads);
    const tTovixAlgCoreCommonInterpolation copy = *I;
    const tTovixAlgCoreSonarMultichannelCorrelation mcopy = *ps->psMchCorr;
    // The box held -2.01, so this is a real change; setting a spin box to the value it already has
    // emits no signal and would store nothing.
    boxes[3]->setValue(2.5);
    EXPECT_NEAR(I->pfSpreads[3], 0.996672, 1e-6);
    EXPECT_NEAR(I->pfSpreads[3], 1.0 / (1502.5 / 1497.5), 1e-6);
    for (int i = 0; i < I->iNumSpreads; ++i)
    {
        // Byte comparison of the other factors: recomputing them from their rounded texts would
        // change them slightly, and a tolerance could hide that.
        if (i != 3)
        {
            EXPECT_EQ(std::memcmp(&before[size_t(i)], &I->pfSpreads[i], sizeof(float)), 0) << i;
        }
    }
    // No other field of the interpolation or the correlation changed.
    EXPECT_EQ(std::memcmp(&copy, I, sizeof(copy)), 0);
    // Equal bytes also mean that the pointers inside the structures are unchanged, so the factor
    // was written in place and not into a new array.
    EXPECT_EQ(std::memcmp(&mcopy, ps->psMchCorr, sizeof(mcopy)), 0);
    // Beyond the target speeds the box clamps.
    boxes[0]->setValue(-9.0);
    // -9 becomes -5, and the factor stored is that of the clamped speed: 1505 / 1495, about
    // 1.00669.
    EXPECT_EQ(boxes[0]->value(), -5.0);
    EXPECT_NEAR(I->pfSpreads[0], 1.0 / (1495.0 / 1505.0), 1e-6);
    boxes[10]->setValue(7.0);
    EXPECT_EQ(boxes[10]->value(), 5.0);
    // The shown speed of a stored factor comes back through the page.
    page.interpolationTab()->updateSpreadSpinBoxes();
    // The text is recomputed from the single-precision factor; the rounding error left in the
    // speed is far below the two decimals shown.
    EXPECT_EQ(boxes[3]->text(), QStringLiteral("2.50"));
}

// Switches the two stages on and off in the module, builds a new page for each combination and
// compares its tabs, diagram blocks and information rows with the flags.
TEST_F(SonarMchCorrTabTest, PagesShowTheirRowsAndTheDiagramFollowsTheStages)
{
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarMultichannelCorrelation* M = ps->psMchCorr;
    struct Case
    {
        bool bInterp, bCorr;
        QStringList titles;
    };
    const Case cases[] = {
        {true, true, {"Main", "Interpolation", "Correlation"}},
        {false, true, {"Main", "Correlation"}},
        {true, false, {"Main", "Interpolation"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.titles.join(",").toStdString());
        // Set before the page is built, since the tabs expected below are those present right
        // after construction.
        M->bInterpolationEnabled = c.bInterp ? 1 : 0;
        M->bCorrelatorEnabled = c.bCorr ? 1 : 0;
        TabAlgStructTovixSonarMultichannelCorr page(&m_uw, nullptr, nullptr);
        QStringList titles;
        for (int i = 0; i < page.tabs()->count(); ++i)
            titles << page.tabs()->tabText(i);
        EXPECT_EQ(titles, c.titles);
        const QList<TovixGuiCommonOverviewPushButton*> blocks =
            page.mainPage()->findChildren<TovixGuiCommonOverviewPushButton*>();
        ASSERT_EQ(blocks.size(), 2);
        for (TovixGuiCommonOverviewPushButton* b : blocks)
        {
            // Blocks are told apart by their text, so the check does not rest on the order in
            // which findChildren returns them.
            const bool bInterp = b->qWideText == QStringLiteral("Interpolation");
            EXPECT_EQ(b->isEnabled(), bInterp ? c.bInterp : c.bCorr);
            // A block has a target page exactly when its stage is enabled; a disabled one must
            // have nowhere to lead.
            EXPECT_EQ(b->pTargetPage == nullptr, !(bInterp ? c.bInterp : c.bCorr));
        }
        // Both boxes switch the whole module.
        for (TovixGuiCommonOverviewCheckBox* box : page.mainPage()->findChildren<TovixGuiCommonOverviewCheckBox*>())
        {
            EXPECT_EQ(box->flag(), &M->bActive);
            const T_BOOL before = M->bActive;
            // Two clicks, so bActive ends as it began and the next box and the next case start
            // from the same state.
            box->click();
            EXPECT_NE(M->bActive, before);
            box->click();
        }
        // The correlation page is used only in the cases that enable its stage.
        if (c.bCorr)
        {
            QStringList values;
            for (QLabel* l : page.correlationTab()->infoValues())
                values << l->text();
            // Bandwidth, centre frequency, maximum and processed number of signals, then spreads,
            // all as set in kSonar. The leading tab is part of each label's text.
            EXPECT_EQ(values, QStringList({"\t4000.00 Hz", "\t10000.00 Hz", "\t3", "\t2", "\t11"}));
        }
        if (c.bInterp)
        {
            QStringList values;
            for (QLabel* l : page.interpolationTab()->infoValues())
                values << l->text();
            // The first four rows are the spread count, the lowest and highest target speed and
            // the own speed; of the remaining two only the presence is checked.
            EXPECT_EQ(values.mid(0, 4), QStringList({"\t11", "\t-5 m/s", "\t5 m/s", "\t0.00 m/s"}));
            EXPECT_EQ(values.size(), 6);
        }
    }
}

TEST_F(SonarMchCorrTabTest, LayoutHoldsAtBothWidths)
{
    // The sonar has to exist before the page, which is built from m_uw.
    ASSERT_NE(make(kSonar), nullptr);
    TabAlgStructTovixSonarMultichannelCorr page(&m_uw, nullptr, nullptr);
    for (int iWidth : {1100, 1600})
        for (int iPage = 0; iPage < page.tabs()->count(); ++iPage)
        {
            SCOPED_TRACE(iWidth);
            // Made current before the check, so that both the layout check and the picture see
            // this tab in front.
            page.tabs()->setCurrentIndex(iPage);
            const QStringList faults = layoutFaultsAt(&page, iWidth, 700);
            EXPECT_TRUE(faults.isEmpty()) << iPage << ": " << faults.join("\n").toStdString();
            // An empty name means that no picture is wanted. Otherwise page and width go into the
            // name, as in uwsigpro_sonar_mchcorr_1_1600.png, so pictures of different passes do
            // not overwrite one another.
            const QString file = reviewPicture(QStringLiteral("uwsigpro_sonar_mchcorr_%1_%2.png").arg(iPage).arg(iWidth));
            if (!file.isEmpty())
                page.grab().save(file);
        }
}

}  // namespace gui_uwsigpro_sonar_mchcorr_tab_test
