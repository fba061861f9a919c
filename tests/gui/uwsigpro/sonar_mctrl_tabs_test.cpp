// The main control unit pages over a real sonar's unit: which pages exist
// for the unit's and the extraction's flags, what the diagrams' boxes write,
// the decision's cell counts and mode enabling, the extraction's modes and
// the parameter adjustment summary's texts.
#include "sonar_tab_fixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>

#include <cstring>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/runtime/types.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/rx_beamformer.h"
#include "gui/uwsigpro/sonar_mctrl_tabs.h"
#include "gui/uwsigpro/sonar_stage_tabs.h"
#include "test_support.h"

namespace gui_uwsigpro_sonar_mctrl_tabs_test {

namespace
{

// The stave distance of 0.015 shows up again in the summary test, where two decimals turn it into
// 0.01.
const char kSonar[] = "EnableDetection = false\nSoundVelocity = 1500\nFseCenterFrequency = 26000\n"
                      "FseBandwidth = 20000\nEnableTracking = true\nEnableMainControlUnit = true\n"
                      "RxBfUlaInterStaveDistance = 0.015\n";

using Titles = std::vector<std::string>;

class SonarMctrlTabsTest : public SonarTabTest
{
};

// The texts of the labels of a group box's grid, row by row ("name|value").
std::vector<std::string> boxRows(QWidget* pPage, const QString& qTitle)
{
    // Searches all descendants and uses the first box with this title, so a title that occurs
    // twice on a page would hide the second box.
    for (QGroupBox* pBox : pPage->findChildren<QGroupBox*>())
    {
        if (pBox->title() != qTitle)
            continue;
        QGridLayout* pGrid = pBox->findChild<QGridLayout*>();
        std::vector<std::string> rows;
        // Grid rows without text are left out of the result, so an index into it counts the filled
        // rows and may differ from the grid's row number.
        for (int r = 0; r < pGrid->rowCount(); ++r)
        {
            std::string row;
            for (int c = 0; c < 2; ++c)
            {
                QLayoutItem* pItem = pGrid->itemAtPosition(r, c);
                // Null for an empty cell, for a nested layout and for a widget that is not a
                // label; such cells add nothing to the row.
                QLabel* pLabel = pItem != nullptr ? qobject_cast<QLabel*>(pItem->widget()) : nullptr;
                // The separator belongs to the second column: a row with one label in the first
                // column has no bar, and the tabs inside the texts are kept.
                if (pLabel != nullptr)
                    row += (c > 0 ? "|" : "") + pLabel->text().toStdString();
            }
            if (!row.empty())
                rows.push_back(row);
        }
        return rows;
    }
    // A missing box yields one row naming it, so the caller's comparison fails with a readable
    // message instead of meeting an empty list.
    return {"no box " + qTitle.toStdString()};
}

}  // namespace

TEST(SonarMctrlCells, ExtentsCountInCellsHalvesAwayFromZero)
{
    const struct
    {
        float fExtent, fResolution;
        // A map size of 0 sets no map limit: 1e30 / 0.01 then ends at 2000000000, which still fits
        // a 32-bit int.
        int iMapCells, iCells;
        bool bWarning;
    } cases[] = {
        {27.5f, 5.0f, 101, 6, false},   {27.4f, 5.0f, 101, 5, false},  {-7.5f, 5.0f, 73, -2, false},
        {7.5f, 5.0f, 73, 2, false},     {0.0f, 1.0f, 1, 0, false},     {25.0f, 5.0f, 101, 5, false},
        {2.5f, 5.0f, 101, 1, false},    {-2.5f, 5.0f, 101, -1, false}, {2.4f, 5.0f, 101, 0, false},
        // Beyond the map: the map's size.
        {5000.0f, 5.0f, 101, 101, false}, {-400.0f, 5.0f, 73, -73, false}, {1e30f, 0.01f, 0, 2000000000, false},
        // A cell size not above 0 (or not a number): one cell, with a warning.
        {27.5f, 0.0f, 101, 1, true},    {-7.5f, -5.0f, 73, 1, true},   {27.5f, std::nanf(""), 101, 1, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fExtent) + " / " + std::to_string(c.fResolution));
        // One capture per case, so the count below cannot include a warning from an earlier row.
        MessageCapture capture;
        EXPECT_EQ(sonar_mctrl::cellsOfExtent(c.fExtent, c.fResolution, c.iMapCells), c.iCells);
        EXPECT_EQ(capture.count("counts the area of interest as one cell", 2), c.bWarning ? 1 : 0);
    }
}

// For each set of flags a page is built on a new sonar, then its tabs, diagram blocks and check
// boxes are compared with the flags. One check serves both the unit's diagram and the
// extraction's.
TEST_F(SonarMctrlTabsTest, PagesBlocksAndBoxesFollowTheFlags)
{
    struct Case
    {
        const char* pcName;
        bool abUnit[3];        // extraction, decision, parameter adjustment
        bool abExtraction[3];  // prediction, mode offset, reduction
        // Expected tab titles. The extraction list is compared only if the unit has an extraction
        // page, so it stays empty where that flag is off.
        Titles unit, extraction;
    };
    const Case cases[] = {
        {"all", {true, true, true}, {true, true, true},
         {"Main", "Extraction", "Decision", "Parameter adjustment"}, {"Main", "Prediction", "Mode offset", "Reduction"}},
        {"no decision, no mode offset", {true, false, true}, {true, false, true},
         {"Main", "Extraction", "Parameter adjustment"}, {"Main", "Prediction", "Reduction"}},
        {"only decision", {false, true, false}, {true, true, true}, {"Main", "Decision"}, {}},
        {"none", {false, false, false}, {false, false, false}, {"Main"}, {}},
        {"extraction without children", {true, true, true}, {false, false, false},
         {"Main", "Extraction", "Decision", "Parameter adjustment"}, {"Main"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreSonar* ps = make(kSonar);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSonarMctrlUnit* U = ps->psMctrlUnit;
        ASSERT_NE(U, nullptr);
        // Its flags are set in every case, even where the unit's extraction flag is off and no
        // page for it appears.
        tTovixAlgCoreSonarMainCtrlExtraction* E = U->psExtraction;
        // All six flags are set before the page is built, because the tabs are compared right
        // after construction and the page is not asked to rebuild them.
        U->bExtraction = c.abUnit[0];
        U->bDecision = c.abUnit[1];
        U->bParameterAdjustment = c.abUnit[2];
        E->bPrediction = c.abExtraction[0];
        E->bModeOffset = c.abExtraction[1];
        E->bReduction = c.abExtraction[2];
        TabAlgStructTovixSonarMainCtrl tab(&m_uw, nullptr, nullptr);
        EXPECT_EQ(tabTitles(tab.tabs()), c.unit);
        // Tested before the diagram check, whose button clicks move the current tab.
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);

        struct Expected
        {
            // One diagram block: its text, whether its module is on, and the byte its check box
            // should write. For a block that is off the box must hold no byte at all, whatever
            // pbActive says.
            const char* pcText;
            bool bOn;
            T_BOOL* pbActive;
        };
        // pExpected must list the blocks in diagram order, since entry i is compared with block i.
        // A failed ASSERT leaves this lambda only; the test then goes on with its next statement.
        auto check = [&](TabAlgoStructureCommonOverviewGui* pPage, QTabWidget* pTabs, const Expected* pExpected,
                         size_t n) {
            const std::vector<DiagramBlock> blocks = diagramBlocks(pPage);
            ASSERT_EQ(blocks.size(), n);
            for (size_t i = 0; i < n; ++i)
            {
                const DiagramBlock& b = blocks[i];
                const Expected& e = pExpected[i];
                SCOPED_TRACE(e.pcText);
                EXPECT_EQ(b.pButton->qWideText.toStdString(), e.pcText);
                EXPECT_EQ(b.pButton->isEnabled(), e.bOn);
                EXPECT_EQ(b.pButton->pTargetPage == nullptr, !e.bOn);
                EXPECT_EQ(b.pBox->isEnabled(), e.bOn);
                EXPECT_EQ(b.pBox->flag(), e.bOn ? e.pbActive : nullptr);
                // A block that is off has no page to open and no byte to switch, so the click
                // tests apply to enabled ones.
                if (!e.bOn)
                    continue;
                // Clicking the block must bring its own page to the front of the given tab widget.
                b.pButton->click();
                EXPECT_EQ(pTabs->currentWidget(), b.pButton->pTargetPage);
                // The box writes its child's byte, and only that one.
                const T_BOOL before = *e.pbActive;
                // The other bytes are set to 1 first, so that a box which also cleared or toggled
                // one of them would leave a 0 there. They stay at 1 afterwards, which is why the
                // value before the click is read anew for each block.
                for (size_t k = 0; k < n; ++k)
                    if (k != i && pExpected[k].pbActive != nullptr)
                        *pExpected[k].pbActive = 1;
                b.pBox->click();
                EXPECT_EQ(*e.pbActive, before ? 0 : 1);
                for (size_t k = 0; k < n; ++k)
                    if (k != i && pExpected[k].pbActive != nullptr)
                    {
                        EXPECT_EQ(*pExpected[k].pbActive, 1);
                    }
                // The second click must bring the old value back, which shows that the box
                // switches both ways.
                b.pBox->click();
                EXPECT_EQ(*e.pbActive, before);
            }
        };
        // The block text breaks the line in "Parameter\nadjustment", whereas the tab title has a
        // space there, so the two cannot share one string.
        const Expected unitBlocks[] = {{"Extraction", c.abUnit[0], &U->psExtraction->bActive},
                                       {"Decision", c.abUnit[1], &U->psDecision->bActive},
                                       {"Parameter\nadjustment", c.abUnit[2], &U->psParameterAdjustment->bActive}};
        check(tab.mainPage(), tab.tabs(), unitBlocks, 3);
        // A page's accessor returns null exactly when its flag was off, so callers have to test it
        // before use, as the block below does.
        EXPECT_EQ(tab.extractionTab() != nullptr, c.abUnit[0]);
        EXPECT_EQ(tab.decisionTab() != nullptr, c.abUnit[1]);
        EXPECT_EQ(tab.parameterAdjustmentTab() != nullptr, c.abUnit[2]);
        if (tab.extractionTab() != nullptr)
        {
            TabAlgStructTovixMainCtrlExtraction* x = tab.extractionTab();
            EXPECT_EQ(tabTitles(x->tabs()), c.extraction);
            // The expected bytes come from E's children, so the same check also proves that the
            // inner boxes do not write the unit's bytes.
            const Expected extractionBlocks[] = {{"Prediction", c.abExtraction[0], &E->psPrediction->bActive},
                                                 {"Mode offset", c.abExtraction[1], &E->psModeOffset->bActive},
                                                 {"Reduction", c.abExtraction[2], &E->psReduction->bActive}};
            check(x->mainPage(), x->tabs(), extractionBlocks, 3);
        }
        // Refresh requests re-read nothing.
        tab.handleUpdateRequest(QStringLiteral("Decision.X"));
        // An empty request must be accepted as well as a named one, and neither may add or remove
        // a tab.
        tab.handleUpdateRequest(QString());
        EXPECT_EQ(tab.tabs()->count(), int(c.unit.size()));
    }
}

// Follows one decision page from its opening state through mode changes to edits of its values.
// The steps build on one another: each relies on the mode and the values the previous one left.
TEST_F(SonarMctrlTabsTest, DecisionOpensWithTheStoredValuesAndWritesCellsAndModes)
{
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    TabAlgStructTovixMainCtrlDecision tab(&m_uw, nullptr);
    // The defaults: mode 1 checked, the area boxes disabled at their values.
    EXPECT_TRUE(tab.modeGroup()->button(1)->isChecked());
    EXPECT_EQ(tab.modeGroup()->button(1)->text(), QStringLiteral("Automatic volume around maximum"));
    // Mode 1 uses the threshold, so the area boxes are disabled but still show their stored
    // values.
    EXPECT_FALSE(tab.rangeBox()->isEnabled());
    EXPECT_EQ(tab.rangeBox()->text(), QStringLiteral("25.00 m"));
    EXPECT_EQ(tab.azimuthBox()->text(), QStringLiteral("15.00 \u00B0"));
    // The stored elevation is 0, outside the box's range, so the box shows 90 while the field must
    // keep its 0: clamping for display is not an edit.
    EXPECT_EQ(tab.elevationBox()->text(), QStringLiteral("90.00 \u00B0"));  // 90 to 90: clamped
    EXPECT_TRUE(tab.thresholdBox()->isEnabled());
    EXPECT_EQ(tab.thresholdBox()->text(), QStringLiteral("0.95"));
    // Building wrote nothing but the mode.
    EXPECT_EQ(ps->fElevationOfInterest, 0.0f);
    EXPECT_EQ(ps->iDecisionMode, 1);

    // Modes: the button's id and the enabling.
    const struct
    {
        // Mode 0 enables the three area boxes and disables the threshold; modes 1 and 2 do the
        // reverse. The rows start away from the opening mode 1, so each click changes the checked
        // button, and they end on 0 for the next step.
        int iButton, iStored;
        bool bArea;
    } modes[] = {{0, 0, true}, {2, 2, false}, {1, 1, false}, {0, 0, true}};
    for (const auto& m : modes)
    {
        tab.modeGroup()->button(m.iButton)->click();
        EXPECT_EQ(ps->iDecisionMode, m.iStored);
        EXPECT_EQ(tab.rangeBox()->isEnabled(), m.bArea);
        EXPECT_EQ(tab.azimuthBox()->isEnabled(), m.bArea);
        EXPECT_EQ(tab.elevationBox()->isEnabled(), m.bArea);
        EXPECT_EQ(tab.thresholdBox()->isEnabled(), !m.bArea);
    }
    // The checked button again writes nothing.
    ps->iDecisionMode = 7;
    // Button 0 is already checked. The 7 stored beforehand is a marker that survives only if the
    // click writes nothing; a handler that ran on every click would overwrite it with 0.
    tab.modeGroup()->button(0)->click();
    EXPECT_EQ(ps->iDecisionMode, 7);
    // Puts back the mode that the checked button shows before the extents are edited.
    ps->iDecisionMode = 0;

    // Extents and their cells.
    const struct
    {
        // Each row names the box, the value entered, and the two fields that must follow it. The
        // counts fit cells of 5 units: 27.4 / 5 = 5.48 gives 5, 500 / 5 gives 100, and 12.5 / 5 =
        // 2.5 gives 3.
        QDoubleSpinBox* pBox;
        double v;
        T_FLOAT* pfExtent;
        T_INT* piCells;
        float fExtent;
        int iCells;
    } edits[] = {
        {tab.rangeBox(), 27.5, &ps->fRangeOfInterest, &ps->iRangeCellsOfInterest, 27.5f, 6},
        {tab.rangeBox(), 27.4, &ps->fRangeOfInterest, &ps->iRangeCellsOfInterest, 27.4f, 5},
        {tab.rangeBox(), 500, &ps->fRangeOfInterest, &ps->iRangeCellsOfInterest, 500.0f, 100},
        {tab.azimuthBox(), -7.5, &ps->fAzimuthOfInterest, &ps->iAzimuthCellsOfInterest, -7.5f, -2},
        {tab.azimuthBox(), 12.5, &ps->fAzimuthOfInterest, &ps->iAzimuthCellsOfInterest, 12.5f, 3},
    };
    for (const auto& e : edits)
    {
        SCOPED_TRACE(e.v);
        // Consecutive values for one box differ, because setValue emits its change signal, and so
        // stores something, only if the value really changes.
        e.pBox->setValue(e.v);
        EXPECT_EQ(*e.pfExtent, e.fExtent);
        EXPECT_EQ(*e.piCells, e.iCells);
    }
    // The elevation box of a map from 90 to 90 cannot change.
    tab.elevationBox()->setValue(45.0);
    // 45 is clamped to the 90 already shown, so no change is signalled and the stored 0 remains.
    EXPECT_EQ(ps->fElevationOfInterest, 0.0f);
    tab.thresholdBox()->setValue(0.5);
    EXPECT_EQ(ps->fWeightingOfThresholdOfSearchArea, 0.5f);
}

TEST_F(SonarMctrlTabsTest, DecisionWithAZeroCellSizeOrAnUnknownModeStaysSound)
{
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    // Both values are damaged before the page is built, so construction has to cope with them, not
    // just a later edit.
    ps->fDecisionMapRangeResolution = 0.0f;
    ps->iDecisionMode = 9;
    // Starts ahead of the page, so that the count at the end covers its construction as well as
    // the edit.
    MessageCapture capture;
    TabAlgStructTovixMainCtrlDecision tab(&m_uw, nullptr);
    // An unknown mode is turned into 0 and shown as such.
    EXPECT_EQ(ps->iDecisionMode, 0);
    // The page must match the corrected mode: button 0 checked, area boxes enabled and threshold
    // disabled, the same state as for a stored 0.
    EXPECT_TRUE(tab.modeGroup()->button(0)->isChecked());
    EXPECT_TRUE(tab.rangeBox()->isEnabled());
    EXPECT_FALSE(tab.thresholdBox()->isEnabled());
    tab.rangeBox()->setValue(27.5);
    EXPECT_EQ(ps->fRangeOfInterest, 27.5f);
    // With a cell size of 0 there is no quotient to round, so the count falls back to one cell
    // while the extent itself is stored as entered.
    EXPECT_EQ(ps->iRangeCellsOfInterest, 1);
    // Exactly one warning for building the page and making one edit, so the warning is not
    // repeated within that sequence.
    EXPECT_EQ(capture.count("counts the area of interest as one cell", 2), 1);
}

// Compares the three extraction pages with their opening values, then runs through the modes and
// value boxes and checks the sonar's fields after each change.
TEST_F(SonarMctrlTabsTest, ExtractionPagesOpenWithTheStoredValuesAndWriteThem)
{
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    TabAlgStructTovixMainCtrlExtraction tab(&m_uw, nullptr);
    TabAlgStructTovixMainCtrlExtractionModeOffset* m = tab.modeOffsetTab();
    TabAlgStructTovixMainCtrlExtractionReduction* r = tab.reductionTab();
    TabAlgStructTovixMainCtrlExtractionPrediction* p = tab.predictionTab();
    // The three pages exist only if the matching extraction flags are set, so the pointers are
    // checked before use.
    ASSERT_TRUE(m != nullptr && r != nullptr && p != nullptr);
    // Defaults as shown.
    EXPECT_TRUE(m->modeGroup()->button(2)->isChecked());
    EXPECT_EQ(m->modeGroup()->button(2)->text(), QStringLiteral("Short range uniform"));
    EXPECT_EQ(m->weightingBox()->text(), QStringLiteral("0.50"));
    EXPECT_EQ(m->deviationBox()->text(), QStringLiteral("50.00"));
    EXPECT_TRUE(r->modeGroup()->button(1)->isChecked());
    // Reduction mode 1 works with the volume weighting and mode 0 with the error covariance; the
    // box of the mode not chosen is disabled.
    EXPECT_FALSE(r->errorCovarianceBox()->isEnabled());
    EXPECT_EQ(r->errorCovarianceBox()->text(), QStringLiteral("25000.00"));
    EXPECT_TRUE(r->volumeWeightingBox()->isEnabled());
    EXPECT_EQ(r->volumeWeightingBox()->text(), QStringLiteral("100.00"));
    EXPECT_EQ(p->weightingBox()->text(), QStringLiteral("1.00"));

    // Every extraction mode writes its id and changes no other widget.
    for (int id : {5, 0, 3, 1, 4, 2})
    {
        // Mode 2 is checked at the start and comes last in the list, so each click selects a
        // different button and has something to write.
        m->modeGroup()->button(id)->click();
        EXPECT_EQ(ps->iExtractionMode, id);
        EXPECT_EQ(m->weightingBox()->value(), 0.5);
        EXPECT_EQ(m->deviationBox()->value(), 50.0);
    }
    // The reduction modes.
    const struct
    {
        // Starts with 0 because 1 is already checked, and returns to 0 to show that the enabling
        // follows in both directions.
        int iButton;
        bool bCovariance;
    } reductions[] = {{0, true}, {1, false}, {0, true}};
    for (const auto& c : reductions)
    {
        r->modeGroup()->button(c.iButton)->click();
        EXPECT_EQ(ps->iReductionMode, c.iButton);
        EXPECT_EQ(r->errorCovarianceBox()->isEnabled(), c.bCovariance);
        EXPECT_EQ(r->volumeWeightingBox()->isEnabled(), !c.bCovariance);
    }
    // The value boxes, each into its field.
    const struct
    {
        // Where a box's opening value was checked above, the entry here differs from it, so a
        // field that already held the right number cannot pass as a successful write.
        QDoubleSpinBox* pBox;
        double v;
        T_FLOAT* pfField;
    } values[] = {
        {p->weightingBox(), 0.25, &ps->fWeightingOfPredictionModule},
        {m->weightingBox(), 0.75, &ps->fWeightingOfModeOffsetModule},
        {m->deviationBox(), 120, &ps->fStandardDeviationOfModeOffsetModule},
        {r->weightingBox(), 0.3, &ps->fWeightingOfReductionModule},
        {r->errorCovarianceBox(), 12500, &ps->fErrorCovarianceValue},
        {r->volumeWeightingBox(), 250, &ps->fReductionVolumeWeighting},
    };
    for (const auto& v : values)
    {
        // The page is in reduction mode 0 here, so the volume weighting box is disabled. setValue
        // still works on it, since disabling a widget blocks user input and not calls.
        v.pBox->setValue(v.v);
        // Compared after conversion to float, because 0.3 has no exact binary form and the stored
        // single-precision value differs from the double.
        EXPECT_EQ(*v.pfField, float(v.v));
    }
}

// Extraction modes 0 to 5 and reduction modes 0 and 1 are kept; anything else becomes 0. The row
// {1, 2} shows that the two are treated separately: the extraction mode 1 stays while the
// reduction mode 2 turns into 0.
TEST_F(SonarMctrlTabsTest, UnknownStoredModesAreNormalisedToZero)
{
    const struct
    {
        int iExtraction, iReduction, iExtractionAfter, iReductionAfter;
    } cases[] = {{7, 3, 0, 0}, {-1, -4, 0, 0}, {5, 1, 5, 1}, {0, 0, 0, 0}, {1, 2, 1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.iExtraction) + "," + std::to_string(c.iReduction));
        tTovixAlgCoreSonar* ps = make(kSonar);
        ASSERT_NE(ps, nullptr);
        // Stored before the page is built, because it is the constructor that is expected to write
        // the corrected modes back.
        ps->iExtractionMode = c.iExtraction;
        ps->iReductionMode = c.iReduction;
        TabAlgStructTovixMainCtrlExtraction tab(&m_uw, nullptr);
        EXPECT_EQ(ps->iExtractionMode, c.iExtractionAfter);
        EXPECT_EQ(ps->iReductionMode, c.iReductionAfter);
        EXPECT_TRUE(tab.modeOffsetTab()->modeGroup()->button(c.iExtractionAfter)->isChecked());
        EXPECT_TRUE(tab.reductionTab()->modeGroup()->button(c.iReductionAfter)->isChecked());
        // The enabling has to follow the corrected mode, so a stored 3 or -4 leads to an enabled
        // covariance box, just as 0 does.
        EXPECT_EQ(tab.reductionTab()->errorCovarianceBox()->isEnabled(), c.iReductionAfter == 0);
    }
}

// First checks the full texts of one FM signal, then runs a table of unusual set-ups. Each page is
// built after the sonar's fields have been changed, so its texts reflect those values.
TEST_F(SonarMctrlTabsTest, ParameterAdjustmentSummaryTexts)
{
    {
        SCOPED_TRACE("one FM signal at 26 kHz, 20 kHz wide");
        tTovixAlgCoreSonar* ps = make(kSonar, 96000.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psReceiveBeamformer, nullptr);
        // Code 2 is the one shown as "FM-Signal"; the other two fields supply the frequencies in
        // the rows below.
        ps->peSigType[0] = 2;
        ps->pfTransmSigCenterfreq[0] = 26000.0f;
        ps->pfTransmSigBdwdth[0] = 20000.0f;
        TabAlgStructTovixMainCtrlParameterAdjustment tab(&m_uw, nullptr);
        const std::vector<std::string> rx = boxRows(&tab, QStringLiteral("RX beamformer:"));
        // Guards the fixed indices up to 7 that follow; a missing box would return a single row
        // and stop here.
        ASSERT_GE(rx.size(), 8u);
        EXPECT_EQ(rx[0], "Number of input hydrophones:|\t" + std::to_string(ps->psReceiveBeamformer->iNumHydrophones));
        EXPECT_EQ(rx[2], "Processed frequency bandwidth:|\t20000.00 Hz");
        EXPECT_EQ(rx[3], "Center frequency:|\t26000.00 Hz");
        // 0.015 held as a float lies just below 0.015, so two decimals give 0.01 and not 0.02.
        EXPECT_EQ(rx[6], "Distance between staves:|\t0.01 m");
        EXPECT_EQ(rx[7], "Filtering window:|\t" + TabAlgStructTovixSonarReceiveBf::windowName(ps->iRxBfWindowType).toStdString());
        const std::vector<std::string> gen = boxRows(&tab, QStringLiteral("Signal generator:"));
        // Compared as a whole, so an extra or missing row fails too. Pulse length and Doppler
        // velocity are formatted from the sonar's own fields, which keeps the test independent of
        // their defaults.
        EXPECT_EQ(gen, std::vector<std::string>({"Number of transmitted signals:|1", "Transmitted Signal 0:",
                                                 "\tType:|FM-Signal", "\tCenter frequency:|26000 Hz",
                                                 "\tBandwidth:|20000 Hz",
                                                 "Puls length:|" + QString::number(ps->fPulseLength, 'f', 2).toStdString() + " s",
                                                 "Doppler velocity:|" +
                                                     QString::number(ps->fMaxTargetSpeed, 'f', 2).toStdString() + " m/s"}));
        // One label per transmitted signal, which makes index 0 valid in the next two checks.
        ASSERT_EQ(tab.signalTypeLabels().size(), 1);
        EXPECT_EQ(tab.centerFrequencyLabels()[0]->text(), QStringLiteral("26000 Hz"));
        EXPECT_EQ(tab.bandwidthLabels()[0]->text(), QStringLiteral("20000 Hz"));
        EXPECT_EQ(boxRows(&tab, QStringLiteral("Cognitive mode:")),
                  std::vector<std::string>({"Cognitive Mode:", "The Cognitive Mode module has been disabled!"}));
        EXPECT_EQ(tab.cognitiveModeComboBox()->currentText(), QStringLiteral("On"));
        // "Off" changes nothing in the system.
        const T_BOOL bCognitive = ps->bEnableCognitiveMode;
        tab.cognitiveModeComboBox()->setCurrentIndex(1);
        EXPECT_EQ(ps->bEnableCognitiveMode, bCognitive);
    }
    // Codes outside the name tables, a circular array, a missing linear
    // set-up, the cognitive mode on, every module off.
    const struct
    {
        const char* pcName;
        // iSigType and iRxWindow include codes outside the name tables, such as 9 and 4, for which
        // the page must show its fallback texts.
        int iSigType, iRxWindow, iArrayType;
        bool bDropUla, bCognitive, bAllOff;
        const char* pcType;
        const char* pcWindow;
        const char* pcStaves;  // null: no stave row
        const char* pcActive;  // null: no active-mode label
    } cases[] = {
        {"type 9, window 4", 9, 4, 0, false, false, false, "ERROR DETECTING SIGNAL TYPE", "UNKNOWN", "\t0.01 m",
         nullptr},
        {"type 6, window 3", 6, 3, 0, false, true, false, "HFM (LPM) up - Signal", "Blackman", "\t0.01 m",
         "Scan mode"},
        {"circular array", 0, 1, 1, false, false, false, "Noise", "Hann", nullptr, nullptr},
        {"no linear set-up", 2, 2, 0, true, false, false, "FM-Signal", "Hamming", "\t–", nullptr},
        {"all off", 2, 0, 0, false, false, true, nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreSonar* ps = make(kSonar);
        ASSERT_NE(ps, nullptr);
        ps->peSigType[0] = c.iSigType;
        ps->iRxBfWindowType = c.iRxWindow;
        tTovixAlgCoreUwsigproCommonArrayParams* A = ps->psReceiveBeamformer->psArray;
        // The array type and the linear set-up pointer are remembered because the case overwrites
        // them in the sonar itself; both are put back at the end of the loop body.
        const int iType = ps->psRxArray->Params.eArrayType;
        tTovixAlgCoreUwsigproCommonUlaParams* psUla = A->ptULAParams;
        ps->psRxArray->Params.eArrayType = c.iArrayType;
        if (c.bDropUla)
            A->ptULAParams = nullptr;
        ps->bEnableCognitiveMode = c.bCognitive;
        // All four modules go off together, so one page shows each box's "disabled" message.
        if (c.bAllOff)
            ps->bEnableReceiveBeamformer = ps->bEnableTransmitBeamformer = ps->bEnableMultichannelCorrelation =
                ps->bEnableSignalGeneration = 0;
        {
            // Lives in a block of its own, so the page is gone before the array data it was built
            // from is restored.
            TabAlgStructTovixMainCtrlParameterAdjustment tab(&m_uw, nullptr);
            const std::vector<std::string> rx = boxRows(&tab, QStringLiteral("RX beamformer:"));
            if (c.bAllOff)
            {
                EXPECT_EQ(rx, std::vector<std::string>({"The beamformer module has been disabled!"}));
                EXPECT_EQ(boxRows(&tab, QStringLiteral("TX beamformer:")),
                          std::vector<std::string>({"The tx beamformer module has been disabled!"}));
                EXPECT_EQ(boxRows(&tab, QStringLiteral("Multichannel correlator:")),
                          std::vector<std::string>({"The correlation module has been disabled!"}));
                EXPECT_EQ(boxRows(&tab, QStringLiteral("Signal generator:")),
                          std::vector<std::string>({"The signal generation module has been disabled!"}));
                // With signal generation off no signal rows are made, so the label list is empty
                // and must not be indexed.
                EXPECT_TRUE(tab.signalTypeLabels().isEmpty());
            }
            else
            {
                // A circular array has no stave row, which leaves seven rows. A linear array whose
                // set-up is missing keeps the row and shows a dash, so it still has eight.
                ASSERT_EQ(rx.size(), c.pcStaves != nullptr ? 8u : 7u);
                // Row 6 is the stave distance if there is one; without it the filtering window
                // moves up from row 7 to row 6.
                EXPECT_EQ(rx[6], c.pcStaves != nullptr ? std::string("Distance between staves:|") + c.pcStaves
                                                       : std::string("Filtering window:|\t") + c.pcWindow);
                EXPECT_EQ(rx.back(), std::string("Filtering window:|\t") + c.pcWindow);
                ASSERT_EQ(tab.signalTypeLabels().size(), 1);
                EXPECT_EQ(tab.signalTypeLabels()[0]->text().toStdString(), c.pcType);
            }
            // The label exists only in the case with the cognitive mode on; in the others the
            // accessor returns null.
            EXPECT_EQ(tab.activeModeLabel() != nullptr, c.pcActive != nullptr);
            if (c.pcActive != nullptr)
            {
                EXPECT_EQ(tab.activeModeLabel()->text().toStdString(), c.pcActive);
            }
        }
        ps->psRxArray->Params.eArrayType = iType;
        // The sonar gets its own pointer back before it is replaced or torn down; left at null, it
        // would no longer lead to its linear set-up.
        A->ptULAParams = psUla;
    }
}

// Each row puts one code through three tables of different length: windows and beamformer modes
// have names for 0 to 3, signal types for 0 to 6. Codes 4 and 7 are the first beyond the ends, and
// -1 shows that a negative code gets the fallback text too.
TEST(SonarMctrlNames, NameTables)
{
    const struct
    {
        int iCode;
        const char *pcWindow, *pcMode, *pcType;
    } rows[] = {
        {0, "Rectangular", "Steered notch", "Noise"},
        {1, "Hann", "Steered beam", "CW-Signal"},
        {2, "Hamming", "Pseudo omnidirectional", "FM-Signal"},
        {3, "Blackman", "Omnidirectional", "SFM-Signal"},
        {4, "UNKNOWN", "UNKNOWN", "CutFM-Signal"},
        {5, "UNKNOWN", "UNKNOWN", "HFM (LPM) down - Signal"},
        {6, "UNKNOWN", "UNKNOWN", "HFM (LPM) up - Signal"},
        {7, "UNKNOWN", "UNKNOWN", "ERROR DETECTING SIGNAL TYPE"},
        {9, "UNKNOWN", "UNKNOWN", "ERROR DETECTING SIGNAL TYPE"},
        {-1, "UNKNOWN", "UNKNOWN", "ERROR DETECTING SIGNAL TYPE"},
    };
    for (const auto& r : rows)
    {
        EXPECT_EQ(TabAlgStructTovixSonarReceiveBf::windowName(r.iCode).toStdString(), r.pcWindow) << r.iCode;
        EXPECT_EQ(sonar_mctrl::beamformerModeName(r.iCode).toStdString(), r.pcMode) << r.iCode;
        EXPECT_EQ(sonar_mctrl::signalTypeName(r.iCode).toStdString(), r.pcType) << r.iCode;
    }
}

}  // namespace gui_uwsigpro_sonar_mctrl_tabs_test
