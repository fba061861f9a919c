/*
 * Runs a settings tab and a parameter object against a freshly initialised pitch estimation
 * module. In the first test, typed text passes through a spin box into the module's fields, with
 * percent turned into fractions on the way. In the second, constructing the parameter object with
 * a category registers two signals, which are then found both in the scenario and in the module's
 * memory context. Both objects work on the module through a pointer, and the tab is closed before
 * the module is freed.
 */
#include "gui/common/pitchest.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>

#include "core/common/pitchest.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "estimators_gui_fixture.h"
#include "noiseest_gui_fixture.h"

namespace gui_common_pitchest_test {

namespace
{

class PitchestGui : public EstimatorsGui
{
};

}  // namespace

// The tab shows the module's parameters (percent and Hz) with the ranges of
// its four rows; values typed in reach the module as fractions and Hz, and
// the range limits what can be typed.  The INI text is empty.
TEST_F(PitchestGui, TabShowsAndWritesTheParameters)
{
    tTovixAlgCoreCommonPitchest* ps = TovixAlgCoreCommonPitchestInit(psRoot, psRootProfiler, 1024, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonPitchest tab(ps, nullptr, nullptr);
        ASSERT_NE(tab.findChild<QGroupBox*>(), nullptr);
        EXPECT_EQ(tab.findChild<QGroupBox*>()->title(), QStringLiteral("Pitch estimation parameters"));
        QStringList labels;
        for (const QLabel* pLabel : tab.findChildren<QLabel*>())
            labels << pLabel->text();
        for (const char* pc : {"Center Clipping Threshold", "Minimum ACF Peak Height", "Minimum Pitch Frequency",
                               "Maximum Pitch Frequency", "%", "Hz"})
            EXPECT_TRUE(labels.contains(QString::fromLatin1(pc))) << pc;
        // The two thresholds are fractions in the module and percent in the tab, so 15.0 stands
        // for 0.15.
        EXPECT_DOUBLE_EQ(tab.clipThresholdBox()->value(), 15.0);
        EXPECT_DOUBLE_EQ(tab.peakHeightBox()->value(), 30.0);
        EXPECT_DOUBLE_EQ(tab.freqMinBox()->value(), 80.0);
        EXPECT_DOUBLE_EQ(tab.freqMaxBox()->value(), 400.0);
        EXPECT_DOUBLE_EQ(tab.freqMinBox()->minimum(), 1.0);
        EXPECT_DOUBLE_EQ(tab.freqMaxBox()->maximum(), 500.0);
        EXPECT_DOUBLE_EQ(tab.clipThresholdBox()->singleStep(), 0.1);

        typeValue(tab.clipThresholdBox(), QStringLiteral("25.5"));
        typeValue(tab.peakHeightBox(), QStringLiteral("42"));
        typeValue(tab.freqMinBox(), QStringLiteral("120"));
        // 700 lies above the maximum of 500. Only the upper limit is checked afterwards, because
        // the value left in the box depends on which keystrokes it accepts.
        typeValue(tab.freqMaxBox(), QStringLiteral("700"));
        // 25.5 percent is divided by 100 on its way to the module; the frequencies below pass
        // unscaled.
        EXPECT_FLOAT_EQ(ps->fClipThreshold, 0.255f);
        EXPECT_FLOAT_EQ(ps->fPeakHeight, 0.42f);
        EXPECT_FLOAT_EQ(ps->fFreqMin, 120.0f);
        EXPECT_LE(ps->fFreqMax, 500.0f);
    }
    // Built without a category, as the text needs no plot registration; the temporary is gone at
    // the end of this statement, before the module is freed.
    EXPECT_TRUE(TovixAlgstructCommonPitchest(ps).generateIniText().isEmpty());
    EXPECT_EQ(TovixAlgCoreCommonPitchestFree(ps), 0);
}

// The parameter object registers the input copy and the pitch output and
// offers both in the scenario "Pitch estimation" under the given category.
TEST_F(PitchestGui, PlotSignalsAndScenario)
{
    tTovixAlgCoreCommonPitchest* ps = TovixAlgCoreCommonPitchestInit(psRoot, psRootProfiler, 512, 16000.0f, 2);
    ASSERT_NE(ps, nullptr);
    auto* pParent = new TovixPlotterCategory(QStringLiteral("Speech"), nullptr, false, nullptr);
    TovixAlgstructCommonPitchest object(ps, pParent);
    ASSERT_NE(object.scenario(), nullptr);
    EXPECT_EQ(object.scenario()->getName(), QStringLiteral("Pitch estimation"));
    ASSERT_EQ(object.scenario()->getNumSignals(), 2);
    EXPECT_EQ(object.scenario()->getSignalDescription(0), QStringLiteral("Microphone input signals"));
    EXPECT_EQ(object.scenario()->getSignalDescription(1), QStringLiteral("Pitch estimate"));
    const tTovixAlgCoreSalEntry* psIn = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfMicIn");
    const tTovixAlgCoreSalEntry* psOut = TovixAlgCoreSalFindInContext(ps->psMemManagement, "pfPitchOut");
    ASSERT_TRUE(psIn && psOut);
    // The input copy is laid out as channels by samples, here 2 by 512.
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psIn, 0), 2);
    EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psIn, 1), 512);
    // The shift is the number of input samples per stored value: the input has one value per
    // sample, the pitch one per block of 512.
    EXPECT_EQ(TovixAlgCoreSalGetFrameShift(psIn), 1);
    EXPECT_EQ(TovixAlgCoreSalGetFrameShift(psOut), 512);
    delete pParent;
    EXPECT_EQ(TovixAlgCoreCommonPitchestFree(ps), 0);
}

}  // namespace gui_common_pitchest_test
