// The six pages of a seat's microphone combination over the fixture's GSC
// seats (16 kHz, frame shift 64): every control driven once, with the value
// and its derived form checked against double-precision references; the
// ranges the processing accepts; and that building a page writes nothing.

#include "gui/speechenh/icc/sigenh/miccomb_subtabs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTest>

#include <cmath>
#include <functional>

#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "core/speechenh/icc/sigenh/miccomb_beam.h"
#include "core/speechenh/icc/sigenh/miccomb_calib.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "sigenh_gui_fixture.h"

namespace gui_speechenh_icc_sigenh_miccomb_subtabs_test {

namespace
{
using Adaptc = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombAdaptc;
using Block = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombBlock;
using Calib = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib;
using Delay = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombDelay;
using Fixedbf = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombFixedbf;
using Interfc = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombInterfc;

// Per-frame factor of x dB/s at 16 kHz and frame shift 64, in double.
double perFrame(double x)
{
    // One frame lasts 64 / 16000 = 0.004 s, so 6 dB/s is 0.024 dB per frame and the result is
    // 10^0.0012, about 1.00277. The division by 20 makes it a factor on magnitudes, not on powers.
    return std::pow(10.0, x / 20.0 * 64.0 / 16000.0);
}

class MiccombSubtabsTest : public SigenhGuiTest
{
protected:
    // The fixture's seat (1,1) (type 3) or (1,0) (type 2), selected.
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* seat(int iPos)
    {
        // Each call builds a new top and points m_ps at it, so the pages have to be constructed
        // after seat() and from the m_ps it leaves behind.
        m_ps = makeTop(sigenhFixtureIni());
        // ASSERT_NE returns without a value and so cannot stand in a function that returns a
        // pointer. The failure is recorded here, the null goes back, and each caller asserts on
        // it.
        EXPECT_NE(m_ps, nullptr);
        if (m_ps == nullptr)
            return nullptr;
        // The pages are handed only the top, so this selection is what ties them to the seat
        // returned below.
        m_ps->iRowSelected = 1;
        m_ps->iPosSelected = iPos;
        return m_ps->pppsCombpf[1][iPos]->psMiccomb;
    }
    tTovixAlgCoreSpeechenhIccSigenh* m_ps = nullptr;
};

// One control set to a value, and the fields expected afterwards.
struct SpinCase
{
    const char* name;
    // A callable, so the page is asked for its box only when the loop reaches the case.
    std::function<QDoubleSpinBox*()> box;
    double value;
    // Points into the seat's own structures, so a check reads what the processing would read and
    // not a copy held by the page.
    T_FLOAT* field;
    T_FLOAT* derived;         // or null
    double derivedExpected;   // reference in double
    // Zero demands equality, which suits references that single precision holds exactly, such as
    // 62.5 or 1.0.
    double tolerance;         // absolute, on the derived value
};

// Table-driven: each row names a box, a value to enter, the field that must take it and, where
// there is one, the second field computed from it.
TEST_F(MiccombSubtabsTest, EverySpinBoxStoresItsValueAndItsDerivedForm)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = seat(1);
    ASSERT_NE(M, nullptr);
    // perFrame() and the frame counts in the table have 16 kHz and 64 written into them. With
    // another fixture rate the references would be wrong, so the test stops here.
    ASSERT_EQ(M->psCalib->fSampleRate, 16000.0f);
    ASSERT_EQ(M->psCalib->iFrameshift, 64);
    // Five pages over the same seat are alive together; each case touches one box and then reads
    // the fields belonging to it.
    Adaptc adaptc(m_ps, nullptr, nullptr);
    Block block(m_ps, nullptr, nullptr);
    Calib calib(m_ps, nullptr, nullptr);
    Delay delay(m_ps, nullptr, nullptr);
    Interfc interfc(m_ps, nullptr, nullptr);
    auto* A = M->psAdaptc;
    auto* C = M->psCalib;
    // Single-precision pow of an exponent near 0: a few ulp of 1 (1e-6).
    const double kPow = 1e-6;
    // Times turn into frames of 4 ms: 250 ms gives 62.5 and 100 ms gives 25, fractions kept.
    // Slopes go through perFrame(): 40 dB/s is a factor of about 1.01859, so the smoothing
    // constant is 1 - 1/1.01859, about 0.01825. The decrease uses the reciprocal of the increase,
    // and 0 dB/s must give exactly 1, or 0 for the smoothing.
    const SpinCase cases[] = {
        {"block adaptation 0 ms", [&] { return adaptc.blockAdaptTimeBox(); }, 0, &A->fBlockAdaptTime,
         &A->fBlockAdaptFrames, 0.0, 0.0},
        {"block adaptation 250 ms", [&] { return adaptc.blockAdaptTimeBox(); }, 250, &A->fBlockAdaptTime,
         &A->fBlockAdaptFrames, 62.5, 0.0},
        {"interfc adaptation 0 ms", [&] { return adaptc.interfcAdaptTimeBox(); }, 0, &A->fInterfcAdaptTime,
         &A->fInterfcAdaptFrames, 0.0, 0.0},
        {"interfc adaptation 100 ms", [&] { return adaptc.interfcAdaptTimeBox(); }, 100, &A->fInterfcAdaptTime,
         &A->fInterfcAdaptFrames, 25.0, 0.0},
        {"smoothing 0 dB/s", [&] { return calib.smoothingBox(); }, 0, &C->fSmoothFactor, &C->fBeta, 0.0, 0.0},
        {"smoothing 40 dB/s", [&] { return calib.smoothingBox(); }, 40, &C->fSmoothFactor, &C->fBeta,
         1.0 - 1.0 / perFrame(40), kPow},
        {"increase 0 dB/s", [&] { return calib.increaseBox(); }, 0, &C->fIncFactor, &C->fIncFactorLin, 1.0, 0.0},
        {"increase 6 dB/s", [&] { return calib.increaseBox(); }, 6, &C->fIncFactor, &C->fIncFactorLin,
         perFrame(6), kPow},
        {"decrease 0 dB/s", [&] { return calib.decreaseBox(); }, 0, &C->fDecFactor, &C->fDecFactorLin, 1.0, 0.0},
        {"decrease 6 dB/s", [&] { return calib.decreaseBox(); }, 6, &C->fDecFactor, &C->fDecFactorLin,
         1.0 / perFrame(6), kPow},
        {"power offset", [&] { return calib.powerOffsetBox(); }, 0.25, &C->fPowerOffset, nullptr, 0, 0},
        {"block step size", [&] { return block.stepsizeBox(); }, 0.12, &M->psBlock->fBasicStepsize, nullptr, 0, 0},
        {"block filter limit", [&] { return block.filterLimitBox(); }, 123, &M->psBlock->fFilterLimit, nullptr, 0, 0},
        {"block max step size", [&] { return block.maxStepsizeBox(); }, 1.5, &M->psBlock->fMaxStepsize, nullptr, 0,
         0},
        {"delay threshold", [&] { return delay.thresholdBox(); }, 0.25, &M->psDelay->fDelayCorrThreshold, nullptr, 0,
         0},
        {"interfc step size", [&] { return interfc.stepsizeBox(); }, 0.2, &M->psInterfc->fStepsize, nullptr, 0, 0},
        {"interfc filter limit", [&] { return interfc.filterLimitBox(); }, 77, &M->psInterfc->fFilterLimit, nullptr,
         0, 0},
    };
    for (const SpinCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QDoubleSpinBox* box = c.box();
        // setValue() also works on a disabled box, so without this check a control the user cannot
        // reach would still pass.
        ASSERT_TRUE(box->isEnabled());
        // From a different value, so that the box reports a change.
        box->setValue(c.value == box->minimum() ? box->maximum() : box->minimum());
        box->setValue(c.value);
        // The expected value goes through the same narrowing as the stored one: 0.12 has no exact
        // binary form, and the float compared with the double 0.12 would differ.
        EXPECT_EQ(*c.field, static_cast<T_FLOAT>(c.value));
        if (c.derived != nullptr)
        {
            EXPECT_NEAR(*c.derived, c.derivedExpected, c.tolerance);
        }
    }
}

// The table covers the three check boxes in one loop; the weight type is a combo box and is
// checked separately after it.
TEST_F(MiccombSubtabsTest, SwitchesStoreTheirStates)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = seat(1);
    ASSERT_NE(M, nullptr);
    Block block(m_ps, nullptr, nullptr);
    Delay delay(m_ps, nullptr, nullptr);
    Interfc interfc(m_ps, nullptr, nullptr);
    Fixedbf fixedbf(m_ps, nullptr, nullptr);
    struct Case
    {
        const char* name;
        QCheckBox* box;
        T_BOOL* flag;
        // Qt::Checked is 2, so the limit switch is expected to leave 2 in its flag where the other
        // two leave 1.
        int checked;  // value stored when ticked
    };
    const Case cases[] = {
        {"adapt step size", block.adaptStepsizeBox(), &M->psBlock->bAdaptStepsize, 1},
        {"delay correction", delay.delayCorrectionBox(), &M->psDelay->bDelayCorr, 1},
        // The limit switch stores the raw check state.
        {"limit filter", interfc.limitFilterBox(), &M->psInterfc->bLimitFilter, Qt::Checked},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Before any click the box has to mirror the flag, whatever state the fixture gives it.
        EXPECT_EQ(c.box->isChecked(), *c.flag != 0);
        // Brings every box to unticked first, so that the next click is certain to tick it. A box
        // that starts unticked is not clicked here, and its flag is 0 already by the check above.
        if (c.box->isChecked())
            c.box->click();
        EXPECT_EQ(*c.flag, 0);
        c.box->click();
        EXPECT_EQ(*c.flag, c.checked);
        // A partial state leaves a two-state flag alone.
        if (c.checked == 1)
        {
            c.box->setTristate(true);
            c.box->setCheckState(Qt::PartiallyChecked);
            EXPECT_EQ(*c.flag, 1);
        }
    }
    QComboBox* weights = fixedbf.weightTypeBox();
    ASSERT_EQ(weights->count(), 2);
    EXPECT_EQ(weights->itemText(0), "Inverse mic");
    EXPECT_EQ(weights->itemText(1), "SNR subband");
    // With indices 0 and 1, one minus the current type is the other entry. Selecting the entry
    // already shown would signal no change and prove nothing.
    const int iOther = 1 - M->psFixedbf->iWeightType;
    weights->setCurrentIndex(iOther);
    EXPECT_EQ(M->psFixedbf->iWeightType, iOther);
}

// The two calibration limits bound each other: the upper end of the minimum's box follows the
// maximum, and the lower end of the maximum's box is the larger of 1.0 and the minimum.
TEST_F(MiccombSubtabsTest, RangesFollowWhatTheProcessingAccepts)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = seat(1);
    ASSERT_NE(M, nullptr);
    // The default delay-correction margin 0.5 lies inside the box's range and
    // is shown as it is; building the page writes nothing.
    M->psDelay->fDelayCorrThreshold = 0.5f;
    Delay delay(m_ps, nullptr, nullptr);
    EXPECT_EQ(delay.thresholdBox()->minimum(), 0.0);
    // Strictly below 1.0, so a threshold of exactly 1 cannot be entered.
    EXPECT_LT(delay.thresholdBox()->maximum(), 1.0);
    EXPECT_DOUBLE_EQ(delay.thresholdBox()->value(), 0.5);
    EXPECT_EQ(M->psDelay->fDelayCorrThreshold, 0.5f);

    // Both factors are set before the page is built, because the first range checks look at what
    // the constructor makes of them. The minimum 0.5 lies below 1.0, so the maximum's box starts
    // at 1.0.
    M->psCalib->fMaxCalibFactor = 2.0f;
    M->psCalib->fMinCalibFactor = 0.5f;
    Calib calib(m_ps, nullptr, nullptr);
    EXPECT_EQ(calib.maxFactorBox()->minimum(), 1.0);
    EXPECT_EQ(calib.maxFactorBox()->maximum(), 3.0);
    EXPECT_EQ(calib.minFactorBox()->maximum(), 2.0);
    calib.maxFactorBox()->setValue(1.5);
    EXPECT_EQ(M->psCalib->fMaxCalibFactor, 1.5f);
    // Lowering the maximum from 2.0 to 1.5 must pull the other box's upper end along at once,
    // without rebuilding the page.
    EXPECT_EQ(calib.minFactorBox()->maximum(), 1.5);
    calib.minFactorBox()->setValue(1.2);
    EXPECT_EQ(M->psCalib->fMinCalibFactor, 1.2f);
    // Now the minimum exceeds 1.0 and takes over as the lower end. 1.2f widened to double is about
    // 1.20000005, which this comparison would reject, so the bound has to be 1.2 to double
    // precision.
    EXPECT_DOUBLE_EQ(calib.maxFactorBox()->minimum(), 1.2);
    // The maximum cannot be set below the minimum.
    calib.maxFactorBox()->setValue(1.0);
    EXPECT_DOUBLE_EQ(calib.maxFactorBox()->value(), 1.2);
    EXPECT_GE(M->psCalib->fMaxCalibFactor, M->psCalib->fMinCalibFactor);
    // With the minimum back under 1.0 the bound has to loosen again, but no further than 1.0.
    calib.minFactorBox()->setValue(0.3);
    EXPECT_EQ(calib.maxFactorBox()->minimum(), 1.0);
}

TEST_F(MiccombSubtabsTest, TheFixedBlockingMatrixShowsItsControlsDisabled)
{
    // Position 0 has combiner type 2 and position 1 type 3. Every pass gets its own top from
    // seat(), so M and the page are fetched anew.
    for (int iPos : {0, 1})
    {
        tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = seat(iPos);
        ASSERT_NE(M, nullptr);
        const bool bAdaptive = M->psBlock->iMiccombType > 2;
        // Pins the fixture: if both seats had the same type, the four checks below would cover
        // only one of the two states.
        EXPECT_EQ(bAdaptive, iPos == 1);
        Block block(m_ps, nullptr, nullptr);
        EXPECT_EQ(block.stepsizeBox()->isEnabled(), bAdaptive);
        EXPECT_EQ(block.filterLimitBox()->isEnabled(), bAdaptive);
        EXPECT_EQ(block.adaptStepsizeBox()->isEnabled(), bAdaptive);
        EXPECT_EQ(block.maxStepsizeBox()->isEnabled(), bAdaptive);
    }
}

TEST_F(MiccombSubtabsTest, ADoubleClickOnAPageWithoutPlotDoesNothing)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* M = seat(1);
    ASSERT_NE(M, nullptr);
    Delay delay(m_ps, nullptr, nullptr);
    Fixedbf fixedbf(m_ps, nullptr, nullptr);
    delay.show();
    fixedbf.show();
    // Counted after both pages are shown, so that their own windows are part of the baseline. The
    // list also holds hidden top-level widgets, which means a dialog created but not displayed
    // would change the count too.
    const int iWindows = QApplication::topLevelWidgets().size();
    QTest::mouseDClick(&delay, Qt::LeftButton);
    QTest::mouseDClick(&fixedbf, Qt::LeftButton);
    // No dialog opened.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), iWindows);
}

} // namespace

}  // namespace gui_speechenh_icc_sigenh_miccomb_subtabs_test
