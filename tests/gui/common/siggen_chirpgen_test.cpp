/*
 * Checks that edits in the chirp generator's tab reach the core module at once and that its
 * settings survive the way through the INI text. A first module is changed through the tab's boxes
 * and written as text; the text is loaded as a config, and a second module built from it is
 * compared with the first, channel by channel. The tab is destroyed before the text is made.
 */
#include "gui/common/siggen_chirpgen.h"

#include <QComboBox>

#include "app/widgets/bound_controls.h"
#include "app/widgets/info_tab.h"
#include "core/common/siggen_chirpgen.h"
#include "estimators_gui_fixture.h"

namespace gui_common_siggen_chirpgen_test {

namespace
{

class ChirpgenGui : public EstimatorsGui
{
protected:
    // Writer and reader differ only in psConfig. They share the module name, so the keys written
    // by one are those looked up by the other.
    tTovixAlgCoreCommonSiggenChirpgen* make(const tTovixAlgCoreConfig* psConfig)
    {
        return TovixAlgCoreCommonSiggenChirpgenInit(psRoot, nullptr, psConfig, "SiggenChirpgen", "", 64, 44100.0f, 3);
    }
};

}  // namespace

// Choosing another mode in any channel sets that channel's mode and asks
// for a restart of all channels; the boxes write the module.  The written
// section, read back by init, reproduces every channel's mode, amplitude,
// frequencies, rise time and switch.
TEST_F(ChirpgenGui, TabWritesTheModuleAndTheSectionRoundTrips)
{
    tTovixAlgCoreCommonSiggenChirpgen* psWriter = make(nullptr);
    ASSERT_NE(psWriter, nullptr);
    {
        TabAlgoStructureTovixCommonSiggenChirpgen tab(psWriter, nullptr, nullptr);
        // The tab names its information page, and the page is compiled in.
        ASSERT_NE(tab.infoTab(), nullptr);
        EXPECT_EQ(tab.infoTab()->url(), QStringLiteral("qrc:/res/gui_pc_common_siggen_chirpgen.html"));
        EXPECT_TRUE(tab.infoTab()->isAvailable());
        ASSERT_EQ(tab.channels().size(), 3);
        EXPECT_EQ(tab.channels()[0]->modeBox()->count(), 3);
        EXPECT_EQ(tab.channels()[0]->modeBox()->itemText(2), QStringLiteral("linear recursive"));
        // Building the tab must not ask for a restart; otherwise the 1 expected below would prove
        // nothing about the mode change.
        EXPECT_EQ(psWriter->bReset, 0);
        tab.channels()[1]->modeBox()->setCurrentIndex(1);
        EXPECT_EQ(psWriter->piMode[1], TOVIX_CHIRP_LOGARITHMIC);
        EXPECT_EQ(psWriter->bReset, 1);
        tab.channels()[2]->modeBox()->setCurrentIndex(2);
        tab.channels()[1]->startBox()->setValue(125.5);
        tab.channels()[1]->stopBox()->setValue(8000.0);
        tab.channels()[1]->riseTimeBox()->setValue(2.5);
        tab.channels()[1]->amplitudeBox()->setValue(-0.75);
        tab.channels()[1]->activeBox()->click();
        // 125.5 and -0.75 are exact in binary, so the conversion from the box's double to float
        // allows exact comparison.
        EXPECT_EQ(psWriter->pfFrequencyStart[1], 125.5f);
        EXPECT_EQ(psWriter->pfAmplitude[1], -0.75f);
        EXPECT_EQ(psWriter->pbActive[1], 1);
    }
    // Set directly in the module, so the text has to pick it up from there.
    psWriter->bActive = 1;
    const QString text = TovixAlgstructCommonSiggenChirpgen(psWriter).generateIniText();
    EXPECT_TRUE(text.contains(QStringLiteral("    % Chirp generator: SiggenChirpgen\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    SiggenChirpgen piMode 2               = linear recursive\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("    SiggenChirpgen pfFrequencyStart 1     = 125.5\r\n")));
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSiggenChirpgen* psReader = make(psConfig);
    // Freed before the comparisons, which therefore see only what the reader itself has kept.
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(psReader->bActive, 1);
    // Channel 0 was never edited, so the loop also covers values that the writer's init chose.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(psReader->piMode[i], psWriter->piMode[i]) << i;
        EXPECT_EQ(psReader->pfAmplitude[i], psWriter->pfAmplitude[i]);
        EXPECT_EQ(psReader->pfFrequencyStart[i], psWriter->pfFrequencyStart[i]);
        EXPECT_EQ(psReader->pfFrequencyStop[i], psWriter->pfFrequencyStop[i]);
        EXPECT_EQ(psReader->pfRiseTime[i], psWriter->pfRiseTime[i]);
        EXPECT_EQ(psReader->pbActive[i], psWriter->pbActive[i]);
    }
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenChirpgenFree(psWriter), 0);
}

}  // namespace gui_common_siggen_chirpgen_test
