/*
 * Checks the sine generator's INI writer and its tab against real core modules instead of mocks.
 * The fixture builds each generator under the root it inherits, and the tests write module fields
 * directly, then look at what the GUI classes make of them. In the first test the data goes from
 * module to text to config to a second module. In the second it goes both ways between widgets and
 * one module, so the order of clicks, processed frames and refreshes matters.
 */
#include "gui/common/siggen_singen.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/info_tab.h"
#include "core/common/siggen_singen.h"
#include "estimators_gui_fixture.h"

namespace gui_common_siggen_singen_test {

namespace
{

// Output rows for one frame.
struct Frames2
{
    // The row pointers are taken after data has its final size and point into its inner vectors.
    // Resizing data later, or copying the struct, would leave rows pointing at the old storage.
    Frames2(int iRows, int iCols) : data(size_t(iRows), std::vector<float>(size_t(iCols), 0.0f))
    {
        for (auto& row : data)
            rows.push_back(row.data());
    }
    float** ptr() { return rows.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> rows;
};

class SingenGui : public EstimatorsGui
{
protected:
    // A null psConfig leaves the module on its defaults. Writer and reader share the name
    // "SiggenSingen", which starts the key lines of the section, so the reader finds what the
    // writer's section holds.
    tTovixAlgCoreCommonSiggenSingen* make(const tTovixAlgCoreConfig* psConfig, int n)
    {
        return TovixAlgCoreCommonSiggenSingenInit(psRoot, nullptr, psConfig, "SiggenSingen", "", 64, 44100.0f, n);
    }
};

}  // namespace

// Two channels: the section header, 3 + 2 x 6 key lines; an amplitude of 1
// is written as 1 and a phase of 90 as 90; every field comes back through
// the sine generator's init.
TEST_F(SingenGui, IniSectionRoundTripsThroughInit)
{
    tTovixAlgCoreCommonSiggenSingen* psWriter = make(nullptr, 2);
    ASSERT_NE(psWriter, nullptr);
    psWriter->bRecursionEnabled = 1;
    // These floats are exact in binary, which lets the reader be compared with EXPECT_EQ after the
    // detour through decimal text.
    psWriter->pfPhase[0] = 90.0f;
    psWriter->pfPhase[1] = -12.5f;
    psWriter->pfAmplitude[1] = 0.125f;
    psWriter->pbFftBase[1] = 1;
    psWriter->pfFreq[0] = 1234.5f;
    psWriter->piFreqBin[1] = 23;
    psWriter->piFftOrder[1] = 512;
    const QString text = TovixAlgstructCommonSiggenSingen(psWriter).generateIniText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("    %---")));
    EXPECT_TRUE(text.contains(QStringLiteral("    % Sinegenerator: SiggenSingen\r\n")));
    // The count of 15 also catches an extra or lost key line that none of the literal checks
    // names.
    EXPECT_EQ(text.count(QStringLiteral(" = ")), 3 + 2 * 6);
    EXPECT_TRUE(text.contains(QStringLiteral("    SiggenSingen pfAmplitude 0      = 1\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("    SiggenSingen pfPhase 0          = 90\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    SiggenSingen bRecursionEnabled   = true\r\n")));
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSiggenSingen* psReader = make(psConfig, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(psReader->bRecursionEnabled, 1);
    // The writer never set this switch, so its default has to survive next to the changed one.
    EXPECT_EQ(psReader->bFramebasedEnabled, 0);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(psReader->pfPhase[i], psWriter->pfPhase[i]);
        EXPECT_EQ(psReader->pfAmplitude[i], psWriter->pfAmplitude[i]);
        EXPECT_EQ(psReader->pbFftBase[i], psWriter->pbFftBase[i]);
        EXPECT_EQ(psReader->pfFreq[i], psWriter->pfFreq[i]);
        EXPECT_EQ(psReader->piFreqBin[i], psWriter->piFreqBin[i]);
        EXPECT_EQ(psReader->piFftOrder[i], psWriter->piFftOrder[i]);
    }
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(psWriter), 0);
}

// The channel table: switching a channel's FFT base on shows its bin, order
// and frequency label and hides its frequency box; an order of 512 limits
// the bin to 255 and updates the label (bin fs / 512); with recursion off
// the oscillator column shows the shared counter; a channel driven from
// outside has its boxes disabled after the next refresh and enabled again
// after the drive ends; "Reset" asks for a restart.
TEST_F(SingenGui, ChannelTableFollowsTheModule)
{
    tTovixAlgCoreCommonSiggenSingen* ps = make(nullptr, 2);
    ASSERT_NE(ps, nullptr);
    // With equal frequencies the search below lets channel 1 share oscillator 0, hence the "0"
    // expected in the second label.
    ps->pfFreq[0] = 500.0f;
    ps->pfFreq[1] = 500.0f;
    TovixAlgCoreCommonSiggenSingenFindSharedOscillators(ps);
    {
        // The tab works on ps directly, so the inner block ends its life before the module is
        // freed.
        TabAlgoStructureTovixCommonSiggenSingen tab(ps, nullptr, nullptr);
        // The tab names its information page, and the page is compiled in.
        ASSERT_NE(tab.infoTab(), nullptr);
        EXPECT_EQ(tab.infoTab()->url(), QStringLiteral("qrc:/res/gui_pc_common_siggen_singen.html"));
        EXPECT_TRUE(tab.infoTab()->isAvailable());
        EXPECT_EQ(tab.pages()->currentIndex(), 1);
        EXPECT_EQ(tab.oscillatorLabels()[1]->text(), QStringLiteral("0"));
        // The tab is never shown, so isVisible() would be false for every widget. isHidden() still
        // tells which ones were hidden explicitly.
        EXPECT_FALSE(tab.oscillatorLabels()[1]->isHidden());
        EXPECT_TRUE(tab.binBoxes()[0]->isHidden());
        EXPECT_FALSE(tab.frequencyBoxes()[0]->isHidden());

        tab.fftBaseBoxes()[0]->click();
        EXPECT_EQ(ps->pbFftBase[0], 1);
        EXPECT_FALSE(tab.binBoxes()[0]->isHidden());
        EXPECT_FALSE(tab.orderBoxes()[0]->isHidden());
        EXPECT_FALSE(tab.frequencyLabels()[0]->isHidden());
        EXPECT_TRUE(tab.frequencyBoxes()[0]->isHidden());
        EXPECT_TRUE(tab.binBoxes()[1]->isHidden());

        tab.orderBoxes()[0]->setValue(512.0);
        EXPECT_EQ(ps->piFftOrder[0], 512);
        EXPECT_EQ(tab.binBoxes()[0]->maximum(), 255.0);
        tab.binBoxes()[0]->setValue(16.0);
        EXPECT_EQ(ps->piFreqBin[0], 16);
        // 16 * 44100 / 512 is 1378.125, one digit more than the six that are displayed. Formatting
        // the expected text the same way avoids spelling out the rounding.
        EXPECT_EQ(tab.frequencyLabels()[0]->text(), QString::number(double(16.0f * 44100.0f / 512.0f), 'g', 6) + " Hz");

        tTovixAlgCoreCommonSiggenSingenExternalControl* psControl =
            TovixAlgCoreCommonSiggenSingenInitExternalControl(ps);
        ASSERT_NE(psControl, nullptr);
        psControl->pbActive[1] = 1;
        psControl->pfFrequency[1] = 300.0f;
        psControl->pfAmplitude[1] = 0.5f;
        Frames2 out(2, 64);
        // The tab is not handed psControl. It sees the drive after a frame has been processed with
        // it and a refresh has followed, and the same two steps are repeated after the
        // deactivation.
        TovixAlgCoreCommonSiggenSingenProcess(ps, psControl, out.ptr());
        tab.handleUpdateRequest(QString());
        EXPECT_FALSE(tab.amplitudeBoxes()[1]->isEnabled());
        EXPECT_FALSE(tab.frequencyBoxes()[1]->isEnabled());
        EXPECT_FALSE(tab.orderBoxes()[1]->isEnabled());
        EXPECT_TRUE(tab.amplitudeBoxes()[0]->isEnabled());
        // The box shows the driven 300 Hz in place of the 500 Hz stored above.
        EXPECT_DOUBLE_EQ(tab.frequencyBoxes()[1]->value(), 300.0);
        TovixAlgCoreCommonSiggenSingenDeactivateExternalControl(psControl);
        TovixAlgCoreCommonSiggenSingenProcess(ps, psControl, out.ptr());
        tab.handleUpdateRequest(QString());
        EXPECT_TRUE(tab.amplitudeBoxes()[1]->isEnabled());
        EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFreeExternalControl(ps, psControl), 0);

        tab.recursionBox()->click();
        EXPECT_EQ(ps->bRecursionEnabled, 1);
        EXPECT_TRUE(tab.framebasedBox()->isEnabled());
        EXPECT_TRUE(tab.oscillatorLabels()[0]->isHidden());
        tab.framebasedBox()->click();
        EXPECT_EQ(ps->bFramebasedEnabled, 1);
        EXPECT_EQ(ps->piFreqBinOld[0], -1);
        QTest::mouseClick(tab.resetButton(), Qt::LeftButton);
        // No frame is processed after the click, so the flag is read while the request is still
        // pending.
        EXPECT_EQ(ps->bReset, 1);
    }
    EXPECT_EQ(TovixAlgCoreCommonSiggenSingenFree(ps), 0);
}

}  // namespace gui_common_siggen_singen_test
