/*
 * Checks that the tab of the advanced noise estimator shows the module's rates and thresholds, and
 * that typing changes the derived per-frame values while the configured ones checked here stay as
 * they were. A second test pins the complete text of its INI writer and the plot node its
 * parameter object creates. Both build the module directly with its default values.
 */
#include "gui/common/noiseest_advanced.h"

#include <QDoubleSpinBox>
#include <QGroupBox>

#include <cmath>

#include "core/common/noiseest_advanced.h"
#include "noiseest_gui_fixture.h"
#include "plotter/plotter_category.h"

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class NoiseestAdvancedTabTest : public NoiseestGuiTest
{
};

// The tab shows the default rates and thresholds and writes only derived
// values: factors, and thresholds in counter units ((fs/R)^2 per second:
// 3 s at fs/R = 689.0625 is 1,424,421.4).
TEST_F(NoiseestAdvancedTabTest, ShowsAndStoresDerivedValues)
{
    // 44100 / 64 = 689.0625 frames per second, the number that appears as a literal in the
    // expectations below.
    tTovixAlgCoreCommonNoiseestAdvanced* ps = TovixAlgCoreCommonNoiseestAdvancedInit(psRoot, 44100.0f, 17, 64, 1);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonNoiseestAdvanced tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.getGroupBoxTimeConst()->title(), QStringLiteral("Time constants and thresholds"));
    struct Shown
    {
        const char* pcName;
        const char* pcText;
    };
    const Shown shown[] = {{"spinBoxSmoothing", "300.00"},        {"spinBoxNoiseIncAvg", "10.00"},
                           {"spinBoxNoiseIncSlow", "1.00"},       {"spinBoxNoiseIncFast", "30.00"},
                           {"spinBoxNoiseDecFast", "20.00"},      {"spinBoxNoiseDecSlow", "6.00"},
                           {"spinBoxThresholdDecFast", "0.05"},  {"spinBoxThresholdIncFast", "3.00"}};
    for (const Shown& s : shown)
    {
        QDoubleSpinBox* pSpin = tab.findChild<QDoubleSpinBox*>(QString::fromLatin1(s.pcName));
        ASSERT_NE(pSpin, nullptr) << s.pcName;
        EXPECT_EQ(pSpin->text(), QString::fromLatin1(s.pcText)) << s.pcName;
    }
    QDoubleSpinBox* pThreshold = tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxThresholdIncFast"));
    typeValue(pThreshold, QStringLiteral("4"));
    // 4 s becomes 4 * 474,807.13 = 1,899,228.5 counter units. The tolerance of 2 is about one part
    // in a million, as floats of this size are 0.125 apart.
    EXPECT_NEAR(ps->fFastIncThreshold, 4.0 * 689.0625 * 689.0625, 2.0);
    typeValue(pThreshold, QStringLiteral("3"));
    EXPECT_NEAR(ps->fFastIncThreshold, 1424421.4, 1.5);
    EXPECT_EQ(ps->fFastIncThresholdInSeconds, 3.0f);  // seconds are not rewritten
    typeValue(tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxNoiseDecFast")), QStringLiteral("25"));
    // 25 dB/s downwards gives a factor of about 0.995832 per frame.
    EXPECT_NEAR(ps->fDecFastFactor, std::pow(10.0, -25.0 / 20.0 / 689.0625), 1e-7);
    // The rate field keeps its default of 20 although 25 was typed: only the factor follows the
    // box.
    EXPECT_EQ(ps->fDecFastdBPerSecond, 20.0f);
    typeValue(tab.findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxThresholdDecFast")), QStringLiteral("0.1"));
    EXPECT_NEAR(ps->fFastDecThreshold, 0.1 * 689.0625 * 689.0625, 0.05);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedFree(ps), 0);
}

TEST_F(NoiseestAdvancedTabTest, WriterHasTheActiveLineOnly)
{
    tTovixAlgCoreCommonNoiseestAdvanced* ps = TovixAlgCoreCommonNoiseestAdvancedInit(psRoot, 44100.0f, 17, 64, 1);
    ASSERT_NE(ps, nullptr);
    TovixAlgstructCommonNoiseestAdvanced object(ps, nullptr);
    // The whole text is compared, not just its start, so an extra or missing line fails. The
    // one-blank prefix stands before both text lines but not on the empty line between them.
    EXPECT_EQ(object.writeNoiseestAdvancedIniSection(QString(), QStringLiteral("SigenhNoiseestAdvanced"),
                                                     QStringLiteral(" ")),
              QStringLiteral(" Active SigenhNoiseestAdvanced = true\r\n\r\n"
                             " Automatic ini file generation not available, yet. \r\n"));
    // With no parent category given, the node made by the parameter object is itself the root of
    // the plot tree; TearDown deletes it.
    EXPECT_EQ(getPlotterCategoryRoot()->getName(), QStringLiteral("Advanced"));
    EXPECT_EQ(TovixAlgCoreCommonNoiseestAdvancedFree(ps), 0);
}
