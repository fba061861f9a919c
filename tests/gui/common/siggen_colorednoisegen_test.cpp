#include "gui/common/siggen_colorednoisegen.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <complex>

#include "app/widgets/info_tab.h"
#include "core/common/siggen_colorednoisegen.h"
#include "estimators_gui_fixture.h"
#include "plotter/static_plot_vector.h"

namespace gui_common_siggen_colorednoisegen_test {

namespace
{

class ColoredNoisegenGui : public EstimatorsGui
{
protected:
    tTovixAlgCoreCommonSiggenColoredNoisegen* make(const QString& extra)
    {
        tTovixAlgCoreConfig* psConfig =
            load(QStringLiteral("CniFftOrderSupPoints = 1024\r\nCniFilterLength = 32\r\nCniNumSuppoints = 3\r\n"
                                "Cn0ppfSuppointsFreq1 = 2000\r\nCn0ppfSuppointsFreq2 = 8000\r\n"
                                "Cn0ppfSuppointsVdB1 = -10\r\nCn0ppfSuppointsVdB2 = -10\r\n"
                                "Cn1ppfSuppointsFreq1 = 8000\r\n") +
                 extra);
        tTovixAlgCoreCommonSiggenColoredNoisegen* ps =
            TovixAlgCoreCommonSiggenColoredNoisegenInit(psRoot, nullptr, psConfig, "Cn", "Noise", 64, 16000.0f, 2);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

}  // namespace

// Editing a frequency changes the module only at Update; editing a level
// changes it at once and widens the plot's level range; Update sorts the
// points with their levels (module and boxes), has the filter designed and,
// once the request is served, the plot shows the filter's magnitude (the
// DFT of the filter on the design grid, against a double-precision sum).
TEST_F(ColoredNoisegenGui, PointsEditsUpdateAndResponse)
{
    tTovixAlgCoreCommonSiggenColoredNoisegen* ps = make(QString());
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonSiggenColoredNoisegen tab(ps, nullptr, nullptr);
        // The tab names its information page, and the page is compiled in.
        ASSERT_NE(tab.infoTab(), nullptr);
        EXPECT_EQ(tab.infoTab()->url(), QStringLiteral("qrc:/res/gui_pc_common_siggen_colorednoisegen.html"));
        EXPECT_TRUE(tab.infoTab()->isAvailable());
        ASSERT_EQ(tab.frequencyBoxes().size(), 6);
        EXPECT_EQ(tab.channelPages()->tabText(1), QStringLiteral("Channel 2"));
        EXPECT_FALSE(tab.updateButtons()[0]->isEnabled());
        EXPECT_TRUE(tab.logXBox()->isChecked());
        EXPECT_EQ(tab.levelMaximum(), 0.0f);
        EXPECT_EQ(tab.levelMinimum(), -10.0f);

        tab.frequencyBoxes()[0]->setValue(5000.0);  // point 0 of channel 0, now out of order
        EXPECT_EQ(ps->ppfSupPointsFreq[0][0], 0.0f);
        EXPECT_TRUE(tab.updateButtons()[0]->isEnabled());
        tab.levelBoxes()[0]->setValue(12.0);
        EXPECT_EQ(ps->ppfSupPointsVdB[0][0], 12.0f);
        EXPECT_EQ(tab.levelMaximum(), 12.0f);
        EXPECT_FLOAT_EQ(tab.plot()->getYmax(), 12.0f);

        QTest::mouseClick(tab.updateButtons()[0], Qt::LeftButton);
        const float pfFreq[3] = {2000.0f, 5000.0f, 8000.0f}, pfLevel[3] = {-10.0f, 12.0f, -10.0f};
        for (int p = 0; p < 3; ++p)
        {
            EXPECT_EQ(ps->ppfSupPointsFreq[0][p], pfFreq[p]) << p;
            EXPECT_EQ(ps->ppfSupPointsVdB[0][p], pfLevel[p]) << p;
            EXPECT_EQ(tab.frequencyBoxes()[p]->value(), double(pfFreq[p])) << p;
            EXPECT_EQ(tab.levelBoxes()[p]->value(), double(pfLevel[p])) << p;
        }
        EXPECT_FALSE(tab.updateButtons()[0]->isEnabled());
        EXPECT_EQ(ps->pbUpdateNecessary[0], 0);
        EXPECT_TRUE(tab.pollTimer().isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!tab.pollTimer().isActive(), 5000);
        for (int k : {0, 40, 128, 300, 511})
        {
            std::complex<double> s = 0.0;
            for (int j = 0; j < ps->iFilterLength; ++j)
                s += double(ps->ppfLpc[0][j]) * std::polar(1.0, -6.28318530717959 * j * k / 1024.0);
            EXPECT_NEAR(ps->ppfMagnitude[0][k], std::abs(s), 1e-5 * (1.0 + std::abs(s))) << k;
            EXPECT_NEAR(tab.plot()->getYDataOfCurve(0, k), 20.0 * std::log10(std::abs(s)), 1e-3) << k;
        }
        // The designed filter follows the new points: +12 dB at 5 kHz.
        EXPECT_NEAR(20.0 * std::log10(ps->ppfMagnitude[0][320]), 12.0, 1.5);
        tab.logXBox()->setChecked(false);

        // A second Update while the first still polls stops the polling;
        // the response shown stays as it was.
        const float fShown = ps->ppfMagnitude[1][100];
        tab.levelBoxes()[3]->setValue(-6.0);
        QTest::mouseClick(tab.updateButtons()[1], Qt::LeftButton);
        EXPECT_TRUE(tab.pollTimer().isActive());
        tab.levelBoxes()[4]->setValue(-3.0);
        QTest::mouseClick(tab.updateButtons()[1], Qt::LeftButton);
        EXPECT_FALSE(tab.pollTimer().isActive());
        EXPECT_EQ(ps->ppfMagnitude[1][100], fShown);
    }
    EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(ps), 0);
}

// The INI section, read back by the generator's init, gives the same
// settings, switches and points.
TEST_F(ColoredNoisegenGui, IniSectionRoundTripsThroughInit)
{
    tTovixAlgCoreCommonSiggenColoredNoisegen* psWriter =
        make(QStringLiteral("CnbActive = 1\r\nCnpbActive1 = 1\r\nCnbShowColoredNoiseSpec = 1\r\n"));
    ASSERT_NE(psWriter, nullptr);
    psWriter->ppfSupPointsVdB[1][2] = -33.25f;
    TovixAlgstructCommonSiggenColoredNoisegen object(psWriter, nullptr);
    EXPECT_TRUE(object.registered());
    const QString text = object.generateIniText();
    EXPECT_TRUE(text.contains(QStringLiteral("    % ColoredNoisegenerator: Cn\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    Cn1 ppfSuppointsVdB2        = -33.25\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("    Cn pbActive1              = true\r\n")));
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSiggenColoredNoisegen* psReader =
        TovixAlgCoreCommonSiggenColoredNoisegenInit(psRoot, nullptr, psConfig, "Cn", "Noise", 64, 16000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(psReader->bActive, 1);
    EXPECT_EQ(psReader->bShowColoredNoiseSpec, 1);
    EXPECT_EQ(psReader->iFftOrderSupPoints, 1024);
    EXPECT_EQ(psReader->iFilterLength, 32);
    EXPECT_EQ(psReader->iNumSuppoints, 3);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(psReader->pbActive[c], psWriter->pbActive[c]);
        for (int p = 0; p < 3; ++p)
        {
            EXPECT_EQ(psReader->ppfSupPointsFreq[c][p], psWriter->ppfSupPointsFreq[c][p]);
            EXPECT_EQ(psReader->ppfSupPointsVdB[c][p], psWriter->ppfSupPointsVdB[c][p]);
        }
    }
    EXPECT_EQ(psReader->psConvolution->eActiveConvType, psWriter->psConvolution->eActiveConvType);
    EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenColoredNoisegenFree(psWriter), 0);
}

}  // namespace gui_common_siggen_colorednoisegen_test
