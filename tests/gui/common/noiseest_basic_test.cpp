/*
 * Checks the basic noise estimator's settings tab and INI writer against real module instances.
 * Rates typed into the tab must reach the module both as entered and as per-frame factors, and a
 * second tab must show them again. The writer's text is loaded into a second module, whose fields
 * must equal those of the first. Unlike typing, the writer test sets the fields directly, so it
 * can use values the boxes do not offer.
 */
#include "gui/common/noiseest_basic.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryFile>

#include <cmath>
#include <memory>

#include "core/common/noiseest_basic.h"
#include "ini/ini_text.h"
#include "noiseest_gui_fixture.h"
#include "plotter/plotter_category.h"

namespace gui_common_noiseest_basic_test {

namespace
{
// 689.0625, from the sampling rate and frame step given to the init calls; all of them have to
// change together.
const double kFramesPerSecond = 44100.0 / 64.0;

// Collects label texts at any depth below the widget, since findChildren searches recursively. The
// caller tests only for membership, so the order does not matter.
QStringList labelTexts(const QWidget* pWidget)
{
    QStringList texts;
    for (const QLabel* pLabel : pWidget->findChildren<QLabel*>())
        texts << pLabel->text();
    return texts;
}
}  // namespace

class NoiseestBasicTabTest : public NoiseestGuiTest
{
};

// At 44.1 kHz and R = 64 the tab shows the default rates recomputed from
// the per-frame constants; a rate typed in stores the rate and its
// constant, and a tab built again shows it.
TEST_F(NoiseestBasicTabTest, ShowsAndStoresTheRates)
{
    tTovixAlgCoreCommonNoiseestBasic* ps =
        TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "SigenhNoiseestBasic", 1, 44100.0f, 17, 64, 2);
    ASSERT_NE(ps, nullptr);
    {
        // This tab ends with the scope, so the one built afterwards has only the module to take
        // its values from.
        TabAlgoStructureTovixCommonNoiseestBasic tab(ps, nullptr, nullptr);
        EXPECT_EQ(tab.getGroupBoxTimeConst()->title(), QStringLiteral("Time constants"));
        const QStringList labels = labelTexts(&tab);
        EXPECT_TRUE(labels.contains(QStringLiteral("Magnitude smoothing (dB/sec)")));
        EXPECT_TRUE(labels.contains(QStringLiteral("Noise estimate increment (dB/sec)")));
        EXPECT_TRUE(labels.contains(QStringLiteral("Noise estimate decrement (dB/sec)")));
        QDoubleSpinBox* pSmoothing = tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxSmoothing"));
        QDoubleSpinBox* pInc = tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxNoiseInc"));
        QDoubleSpinBox* pDec = tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxNoiseDec"));
        // Stops the test if a box is missing, because all three pointers are dereferenced from
        // here on.
        ASSERT_TRUE(pSmoothing && pInc && pDec);
        EXPECT_EQ(pSmoothing->text(), QStringLiteral("300.00"));
        EXPECT_EQ(pInc->text(), QStringLiteral("3.00"));
        EXPECT_EQ(pDec->text(), QStringLiteral("10.00"));
        EXPECT_EQ(pSmoothing->minimum(), 5.0);
        EXPECT_EQ(pSmoothing->maximum(), 1000.0);
        EXPECT_EQ(pInc->singleStep(), 0.1);

        typeValue(pInc, QStringLiteral("6"));
        typeValue(pDec, QStringLiteral("12.5"));
        typeValue(pSmoothing, QStringLiteral("150"));
        EXPECT_EQ(ps->fNoiseestIncrease, 6.0f);
        // 6 / 20 / 689.0625 = 0.00043537, and 10 to that power is about 1.001003, a rise on each
        // frame.
        EXPECT_NEAR(ps->fIncreaseFactor, std::pow(10.0, 6.0 / 20.0 / kFramesPerSecond), 1e-7);
        EXPECT_EQ(ps->fNoiseestDecrease, 12.5f);
        // The typed decrement is positive; the sign enters in the exponent, giving about 0.997914.
        EXPECT_NEAR(ps->fDecreaseFactor, std::pow(10.0, -12.5 / 20.0 / kFramesPerSecond), 1e-7);
        EXPECT_EQ(ps->fSmoothingTimeCostantMagnitude, 150.0f);
        // One minus the per-frame decay: 150 dB/s decays to about 0.975249, so the factor is about
        // 0.024751. A faster rate gives a larger factor.
        EXPECT_NEAR(ps->fSmoothingFactor, 1.0 - std::pow(10.0, -150.0 / 20.0 / kFramesPerSecond), 1e-7);

        tab.setGroupBoxesVisible(false);
        // This tab is never shown, so isVisible() would be false for its boxes in any case;
        // isHidden() tells that the box itself was hidden.
        EXPECT_TRUE(tab.getGroupBoxTimeConst()->isHidden());
    }
    TabAlgoStructureTovixCommonNoiseestBasic again(ps, nullptr, nullptr);
    EXPECT_EQ(again.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxNoiseInc"))->text(), QStringLiteral("6.00"));
    EXPECT_EQ(again.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxNoiseDec"))->text(), QStringLiteral("12.50"));
    EXPECT_EQ(again.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxSmoothing"))->text(),
              QStringLiteral("150.00"));
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicFree(ps), 0);
}

// The writer's lines read back through the module's own init: every rate,
// with the digits the reader needs (a rate of 1000 and more, and one with
// four significant digits), and the Active line per mode.
TEST_F(NoiseestBasicTabTest, WriterRoundTrip)
{
    tTovixAlgCoreCommonNoiseestBasic* psWriter =
        TovixAlgCoreCommonNoiseestBasicInit(psRoot, nullptr, "AgcNoiseestBasic", 1, 44100.0f, 17, 64, 1);
    ASSERT_NE(psWriter, nullptr);
    // Not deleted here: the category belongs to the plot tree, which the fixture's TearDown
    // deletes.
    TovixPlotterCategory* pFamily = new TovixPlotterCategory(QStringLiteral("Agc"), nullptr, true, nullptr);
    TovixAlgstructCommonNoiseestBasic object(psWriter, pFamily);
    ASSERT_NE(pFamily->getNext(), nullptr);
    // The full name joins the parent's name and the node's own with a dot, so this also shows that
    // the new node was attached to the family.
    EXPECT_EQ(pFamily->getNext()->getFullName(), QStringLiteral("Agc.Basic"));

    psWriter->bActive = 0;
    // Above the spin box maximum of 1000, so typing could not produce it. The fields are set after
    // the writer object was built, which therefore has to read them when it writes.
    psWriter->fSmoothingTimeCostantMagnitude = 1234.5f;
    psWriter->fNoiseestIncrease = 2.375f;
    psWriter->fNoiseestDecrease = 0.0123f;
    const QString text = object.writeNoiseestBasicIniSection(QString(), QStringLiteral("AgcNoiseestBasic"),
                                                             QStringLiteral("  "));
    EXPECT_TRUE(text.startsWith(QStringLiteral("  Active AgcNoiseestBasic = false\r\n\r\n"
                                               "  % --- Time constants in dB/s\r\n"
                                               "  AgcNoiseestBasic SmoothingTimeCostantMagnitude = 1234.5\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("  AgcNoiseestBasic NoiseestDecrease              = 0.0123\r\n")));
    tTovixAlgCoreConfig* psConfig = configFromText(iniFileHeader(QStringLiteral("test")) + text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonNoiseestBasic* psReader =
        TovixAlgCoreCommonNoiseestBasicInit(psRoot, psConfig, "AgcNoiseestBasic", 1, 44100.0f, 17, 64, 1);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(psReader->bActive, 0);
    // Exact equality is meant: the text must carry enough digits for each float to be parsed back
    // unchanged, also for 0.0123, which has no exact binary form.
    EXPECT_EQ(psReader->fSmoothingTimeCostantMagnitude, 1234.5f);
    EXPECT_EQ(psReader->fNoiseestIncrease, 2.375f);
    EXPECT_EQ(psReader->fNoiseestDecrease, 0.0123f);

    // Other modes: no Active line, or the mode as the whole key.
    EXPECT_TRUE(object.writeNoiseestBasicIniSection(QStringLiteral("noactive"), QStringLiteral("B"), QString())
                    .startsWith(QStringLiteral("% --- Time constants")));
    // A mode that is neither empty nor "noactive" becomes the key itself, without "Active" or the
    // section name "B". The value is still the module's bActive, set to 0 above.
    EXPECT_TRUE(object.writeNoiseestBasicIniSection(QStringLiteral("bAgcNoiseOn"), QStringLiteral("B"), QString())
                    .startsWith(QStringLiteral("bAgcNoiseOn = false\r\n\r\n")));
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestBasicFree(psWriter), 0);
}

}  // namespace gui_common_noiseest_basic_test
