// Frequency modulation tab and section: the writer's layout and round trip,
// one row per unit, the values the tab stores while it is built, and the
// conversions of the bound controls.

#include "gui/common/freqmod.h"

#include <QGridLayout>
#include <QLabel>
#include <QtTest/QTest>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/common/freqmod.h"
#include "modulation_gui_fixture.h"

namespace gui_common_freqmod_test {

namespace
{

// Drives the frequency modulation module through ini text, the section writer and the tab, and
// compares the module's fields after each step. create() builds a module from ini text, or from
// the defaults when the text is empty, and frees the configuration as soon as init is done; the
// caller frees the module. Writer and tab work on the same struct, so an edit in a control shows
// in the next written section. The struct holds linear gains and a smoothing factor per sample
// while text and controls use dB and dB/s, so many expected values are closed-form conversions.
class FreqmodGui : public ModulationGuiTest
{
protected:
    tTovixAlgCoreCommonFreqmod* create(const QString& text, const char* pcPrefix = "X", float fs = 44100.0f)
    {
        tTovixAlgCoreConfig* psConfig = text.isEmpty() ? nullptr : load(text);
        tTovixAlgCoreCommonFreqmod* ps = TovixAlgCoreCommonFreqmodInit(psRoot, nullptr, psConfig, pcPrefix, fs, 64, 2);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

}  // namespace

TEST_F(FreqmodGui, SectionLayout)
{
    tTovixAlgCoreCommonFreqmod* ps = create(QString());
    ASSERT_NE(ps, nullptr);
    const QString K = QStringLiteral(" Fm ");
    // An empty second argument writes the switch under the plain name Active; the third goes in
    // front of the keys and the fourth in front of the non-empty lines. The numbers are the
    // defaults of a module built without configuration, and columns, decimals and CRLF ends all
    // count.
    EXPECT_EQ(writeFreqmodIniSection(ps, QString(), QStringLiteral("Fm "), QStringLiteral(" ")),
              QStringLiteral(" Fm Active = true\r\n\r\n"
                             " % --- Number of parallel modulation units\r\n"
                             " Fm NumParallelModulations = 2\r\n\r\n"
                             " % --- Modulation frequency for each modulation unit\r\n"
                             " Fm ModulationFrequency0 =   500.0\r\n"
                             " Fm ModulationFrequency1 =   500.0\r\n\r\n"
                             " % --- Modulation index for each modulation unit\r\n"
                             " Fm ModulationIndex0 =  1000\r\n"
                             " Fm ModulationIndex1 =  1000\r\n\r\n"
                             " % --- Gain of each modulation unit (in dB)\r\n"
                             " Fm Gain0 =   0.0\r\n"
                             " Fm Gain1 =   0.0\r\n\r\n"
                             " % --- Signal power adjustment (time constant in dB/s, overestimation in dB)\r\n"
                             " Fm Poweradjust Active          = true\r\n"
                             " Fm Poweradjust TimeconstSmooth =  100.00\r\n"
                             " Fm Poweradjust Overestimation  =    0.00\r\n\r\n"));
    // The word noactive does not become a key: it drops the switch line, so the section begins at
    // the unit count.
    EXPECT_TRUE(writeFreqmodIniSection(ps, QStringLiteral("noactive"), QString(), QString())
                    .startsWith(QStringLiteral("% --- Number of parallel")));
    // This text becomes the key of the switch line in place of Active.
    EXPECT_TRUE(writeFreqmodIniSection(ps, QStringLiteral("Use Fm"), QString(), QString())
                    .startsWith(QStringLiteral("Use Fm = true\r\n\r\n")));
    TovixAlgCoreCommonFreqmodFree(ps);
}

TEST_F(FreqmodGui, SectionRoundTripsThroughInit)
{
    // First the defaults, then three units with values away from the defaults, so a key lost on
    // the way falls back to its default and shows as a mismatch. The numbers fit the decimals the
    // writer prints.
    const QString settings[] = {
        QString(),
        QStringLiteral("X Active = false\nX NumParallelModulations = 3\nX PoweradjustActive = false\n"
                       "X PoweradjustTimeconstSmooth = 37.25\nX PoweradjustOverestimation = -4.5\n"
                       "X ModulationFrequency0 = 120.5\nX ModulationFrequency1 = 4410\nX ModulationFrequency2 = 7.5\n"
                       "X ModulationIndex0 = 5\nX ModulationIndex1 = 2500\nX ModulationIndex2 = 10000\n"
                       "X Gain0 = -6\nX Gain1 = 3.5\nX Gain2 = -40.5\n"),
    };
    // The smoothing field depends on the sample rate, as 1 - 10^(-rate / (20 fs)): 37.25 dB/s
    // gives about 9.72e-5 at 44100 Hz and 2.68e-4 at 16000 Hz. Two rates show that the writer
    // converts back with the module's own rate.
    for (float fs : {44100.0f, 16000.0f})
        for (const QString& s : settings)
        {
            SCOPED_TRACE(s.toStdString());
            tTovixAlgCoreCommonFreqmod* psWriter = create(s, "X", fs);
            ASSERT_NE(psWriter, nullptr);
            // The written prefix has blanks and the one given to the reader has none, so this
            // passes only if blanks inside a key do not count.
            tTovixAlgCoreConfig* psConfig =
                load(writeFreqmodIniSection(psWriter, QString(), QStringLiteral("Postproc Row0 Col0 "), QString()));
            tTovixAlgCoreCommonFreqmod* psReader =
                TovixAlgCoreCommonFreqmodInit(psRoot, nullptr, psConfig, "PostprocRow0Col0", fs, 64, 2);
            TovixAlgCoreConfigFree(psConfig);
            ASSERT_NE(psReader, nullptr);
            EXPECT_EQ(psReader->bActive, psWriter->bActive);
            // Fatal on a mismatch, because the loop below indexes the reader's arrays with the
            // writer's count.
            ASSERT_EQ(psReader->iNumParallelModulations, psWriter->iNumParallelModulations);
            EXPECT_EQ(psReader->bPoweradjustActive, psWriter->bPoweradjustActive);
            // Written with two decimals; read back to float precision.
            EXPECT_NEAR(psReader->fPoweradjustSmoothing, psWriter->fPoweradjustSmoothing,
                        1e-6 * psWriter->fPoweradjustSmoothing);
            EXPECT_FLOAT_EQ(psReader->fPoweradjustOverestimation, psWriter->fPoweradjustOverestimation);
            for (int k = 0; k < psWriter->iNumParallelModulations; ++k)
            {
                EXPECT_EQ(psReader->pfModulationFrequency[k], psWriter->pfModulationFrequency[k]);
                EXPECT_EQ(psReader->piModulationIndex[k], psWriter->piModulationIndex[k]);
                // Gains go from linear to dB and back, so the last bits may differ; frequencies
                // and indices need no such conversion and are compared exactly.
                EXPECT_FLOAT_EQ(psReader->pfGain[k], psWriter->pfGain[k]);
            }
            TovixAlgCoreCommonFreqmodFree(psReader);
            TovixAlgCoreCommonFreqmodFree(psWriter);
        }
}

TEST_F(FreqmodGui, OneRowPerUnitUnderTheHeaders)
{
    tTovixAlgCoreCommonFreqmod* ps = create(QStringLiteral("X NumParallelModulations = 4\n"));
    ASSERT_NE(ps, nullptr);
    {
        // The inner block destroys the tab before the module it points to is freed.
        TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation tab(ps, nullptr, nullptr);
        ASSERT_EQ(tab.units().size(), 4);
        QGridLayout* pGrid = tab.unitGrid();
        const char* const pcHeaders[] = {"Modulation frequency (Hz)", "Modulation index", "Gain (dB)"};
        // Row 0 holds the headers and column 0 the unit names, so column c takes entry c - 1 and
        // unit k sits in row k + 1.
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(qobject_cast<QLabel*>(pGrid->itemAtPosition(0, c)->widget())->text(),
                      QString::fromLatin1(pcHeaders[c - 1]));
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ(qobject_cast<QLabel*>(pGrid->itemAtPosition(k + 1, 0)->widget())->text(),
                      QStringLiteral("Modulation %1").arg(k));
            EXPECT_EQ(pGrid->itemAtPosition(k + 1, 1)->widget(), tab.units()[k]->frequencyBox());
            EXPECT_EQ(pGrid->itemAtPosition(k + 1, 3)->widget(), tab.units()[k]->gainBox());
        }
    }
    TovixAlgCoreCommonFreqmodFree(ps);
}

// While the tab is built a value that the final minimum or a final maximum
// below 100 moves is stored limited; others only show at the bound.
TEST_F(FreqmodGui, BuildingTheTabStoresWhatItsRangesMove)
{
    // The values lie below, above and inside the ranges; what is not set keeps its default, such
    // as 500 Hz for unit 2.
    tTovixAlgCoreCommonFreqmod* ps = create(QStringLiteral(
        "X NumParallelModulations = 3\nX ModulationFrequency0 = 2\nX ModulationFrequency1 = 20000\n"
        "X ModulationIndex0 = 1\nX Gain0 = 20\nX Gain1 = -150\nX PoweradjustTimeconstSmooth = 0.5\n"
        "X PoweradjustOverestimation = 40\n"));
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation tab(ps, nullptr, nullptr);
        EXPECT_EQ(ps->pfModulationFrequency[0], 5.0f);
        EXPECT_EQ(ps->pfModulationFrequency[1], 20000.0f);  // shown at 10000, kept
        EXPECT_EQ(ps->pfModulationFrequency[2], 500.0f);
        EXPECT_EQ(ps->piModulationIndex[0], 5);
        EXPECT_EQ(ps->piModulationIndex[1], 1000);
        // 20 dB is cut to the maximum of 10 dB, a linear gain of 3.162278.
        EXPECT_NEAR(ps->pfGain[0], std::pow(10.0, 10.0 / 20.0), 1e-6);
        EXPECT_NEAR(ps->pfGain[1], std::pow(10.0, -150.0 / 20.0), 1e-12);  // shown at -100, kept
        // 0.5 dB/s is raised to 1 dB/s, a factor of only about 2.61e-6 at 44100 Hz, hence the tiny
        // tolerance.
        EXPECT_NEAR(ps->fPoweradjustSmoothing, 1.0 - std::pow(10.0, -1.0 / (20.0 * 44100.0)), 1e-12);
        // 40 dB is cut to 30 dB, a linear 31.6228.
        EXPECT_NEAR(ps->fPoweradjustOverestimation, std::pow(10.0, 30.0 / 20.0), 1e-5);
        EXPECT_DOUBLE_EQ(tab.units()[1]->frequencyBox()->value(), 10000.0);
    }
    TovixAlgCoreCommonFreqmodFree(ps);
}

TEST_F(FreqmodGui, ControlsStoreConvertedValues)
{
    tTovixAlgCoreCommonFreqmod* ps = create(QString());
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation tab(ps, nullptr, nullptr);
    tab.units()[1]->gainBox()->setValue(-6.0);
    EXPECT_NEAR(ps->pfGain[1], 0.501187, 1e-6);
    // The writer has only the stored linear gain to work from, so 0.501187 must turn back into
    // -6.0 dB.
    EXPECT_TRUE(writeFreqmodIniSection(ps, QStringLiteral("noactive"), QString(), QString())
                    .contains(QStringLiteral("Gain1 =  -6.0\r\n")));
    // The box already stands at 100, and a Qt spin box signals only a change of value, so setting
    // 100 alone would store nothing. Going over 250 makes the second call a real edit.
    tab.smoothingBox()->setValue(250.0);
    tab.smoothingBox()->setValue(100.0);
    EXPECT_NEAR(ps->fPoweradjustSmoothing, 0.000261030, 1e-9);
    EXPECT_TRUE(writeFreqmodIniSection(ps, QStringLiteral("noactive"), QString(), QString())
                    .contains(QStringLiteral("Poweradjust TimeconstSmooth =  100.00\r\n")));
    tab.overestimationBox()->setValue(6.0);
    EXPECT_NEAR(ps->fPoweradjustOverestimation, 1.995262, 1e-6);
    tab.units()[0]->indexBox()->setValue(250.0);
    EXPECT_EQ(ps->piModulationIndex[0], 250);
    // Power adjustment is on by default, so one click turns it off.
    tab.powerBox()->click();
    EXPECT_EQ(ps->bPoweradjustActive, 0);
    TovixAlgCoreCommonFreqmodFree(ps);
}

}  // namespace gui_common_freqmod_test
