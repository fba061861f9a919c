// Tabs of the MFC model, offscreen: the amplifier's mode and gain box (the
// gain reaches the next frame in every mode), the layout check at two sizes
// and the review pictures.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>

#include <string>
#include <vector>

#include "core/syssim/medical_mfc.h"
#include "core_root_fixture.h"
#include "gui/syssim/medical_mfc_amp_tab.h"
#include "gui/syssim/medical_mfc_nlmagneto_tab.h"
#include "plotter/static_plot_vector.h"
#include "layout_checks.h"
#include "test_support_gui.h"

namespace gui_syssim_medical_mfc_tabs_test {

namespace
{

const std::string kKey = "SimMedicalSenSimMeSimMfc";

class MfcTabsTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        if (psAmp != nullptr)
            EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcAmpFree(psAmp), 0);
        if (psNl != nullptr)
            EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoFree(psNl), 0);
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreSyssimMedicalMesimMfcAmp* initAmp()
    {
        psAmp = TovixAlgCoreSyssimMedicalMesimMfcAmpInit(psRoot, psRootProfiler, (kKey + "Amp").c_str(), 4, 1000.0f, 2);
        return psAmp;
    }

    // No layout findings at two sizes; the review pictures at both.
    static void checkLayout(QWidget* pTab, const QString& qName)
    {
        for (const QSize& size : {QSize(1100, 700), QSize(1600, 900)})
        {
            const QStringList faults = layoutFaultsAt(pTab, size.width(), size.height());
            EXPECT_TRUE(faults.isEmpty()) << qName.toStdString() << " " << size.width() << ": "
                                          << faults.join(QStringLiteral("; ")).toStdString();
            pTab->grab().save(reviewPicture(QStringLiteral("%1_%2.png").arg(qName).arg(size.width())));
        }
    }

    tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* initNl(int R)
    {
        psNl = TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoInit(psRoot, psRootProfiler, (kKey + "Nlmagneto").c_str(), 4,
                                                              1000.0f, R);
        return psNl;
    }

    tTovixAlgCoreSyssimMedicalMesimMfcAmp* psAmp = nullptr;
    tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* psNl = nullptr;
};

// Mode 2 opens the box at C_ME / C_f; a new value reaches the next frame,
// also in mode 2; the mode is a fixed text; a gain above the box's range is
// shown clamped while the struct keeps it until the box is changed.
TEST_F(MfcTabsTest, AmplifierTabShowsTheModeAndSetsTheGain)
{
    ASSERT_NE(initAmp(), nullptr);
    psAmp->bActive = 1;
    TovixWidget root(nullptr, nullptr, QString());
    {
        TabAlgoStructureTovixSyssimMedicalMesimMfcAmp tab(psAmp, &root, nullptr);
        EXPECT_EQ(tab.groupBox()->title().toStdString(), "Amplifier parameter");
        EXPECT_EQ(tab.modeLabel()->text().toStdString(), " = 2");
        EXPECT_NEAR(tab.gainBox()->value(), 13.640, 5e-4);
        EXPECT_EQ(tab.gainBox()->decimals(), 3);
        EXPECT_EQ(tab.gainBox()->maximum(), 100000.0);
        EXPECT_EQ(tab.gainBox()->singleStep(), 5.0);
        tab.gainBox()->setValue(250.125);
        EXPECT_EQ(psAmp->fAmplifierGain, 250.125f);
        std::vector<double> row0(4, 0.5), row1(4, -2.0);
        double* ppd[2] = {row0.data(), row1.data()};
        TovixAlgCoreSyssimMedicalMesimMfcAmpProcess(psAmp, ppd, ppd);
        EXPECT_EQ(row0[3], 0.5 * 250.125);
        EXPECT_EQ(row1[0], -2.0 * 250.125);
        checkLayout(&tab, QStringLiteral("syssim_mfc_amp_tab"));
    }
    psAmp->fAmplifierGain = 250000.0f;
    TabAlgoStructureTovixSyssimMedicalMesimMfcAmp tab(psAmp, &root, nullptr);
    EXPECT_EQ(tab.gainBox()->value(), 100000.0);
    EXPECT_EQ(psAmp->fAmplifierGain, 250000.0f);
    tab.gainBox()->setValue(7.5);
    EXPECT_EQ(psAmp->fAmplifierGain, 7.5f);
}

// The built-in curve: twelve rows d(0) .. d(11) per sensor with aligned
// signs, one curve per sensor over -2.5 .. 2.5 mT equal to the block's
// polynomial (p(0) = -0.032938 in the middle); a sensor whose nodes reach
// further is plotted over the first sensor's range only.
TEST_F(MfcTabsTest, MagnetostrictionTabListsCoefficientsAndPlotsEverySensor)
{
    writeConfigFile("syssim_medical_mesim_mfc_nlmagneto.ini", kKey + "Nlmagneto1fMagnetostrictionX11 = 0.004\n");
    ASSERT_NE(initNl(3), nullptr);
    TovixWidget root(nullptr, nullptr, QString());
    TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto tab(psNl, &root, nullptr);
    ASSERT_EQ(tab.sensorTabs()->count(), 3);
    EXPECT_EQ(tab.sensorTabs()->tabText(2).toStdString(), "Sensor 3");
    EXPECT_EQ(tab.sensorTabs()->currentIndex(), 0);
    for (int c = 0; c < 3; ++c)
    {
        ASSERT_EQ(tab.coefficientLabels(c).size(), 12);
        EXPECT_EQ(tab.coefficientLabels(c)[0]->text().toStdString(),
                  " = " + QString::number(double(psNl->ppfNewtonCoeff[c][0]), 'g', 6).toStdString());
        EXPECT_EQ(tab.coefficientLabels(c)[4]->text().toStdString(),
                  " =   " + QString::number(double(psNl->ppfNewtonCoeff[c][4]), 'g', 6).toStdString());
    }
    EXPECT_FLOAT_EQ(tab.xMin(), -0.0025f);
    EXPECT_FLOAT_EQ(tab.xMax(), 0.0025f);
    TovixStaticPlotVector* pPlot = tab.plot();
    ASSERT_EQ(pPlot->getNumberOfCurves(), 3);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_FLOAT_EQ(pPlot->getXDataOfCurve(c, 0), -0.0025f);
        EXPECT_FLOAT_EQ(pPlot->getXDataOfCurve(c, 1000), 0.0025f);
        for (int k : {0, 250, 500, 777, 1000})
        {
            std::vector<double> in(12, double(pPlot->getXDataOfCurve(c, k))), out(12);
            double* pin[3] = {&in[0], &in[4], &in[8]};
            double* pout[3] = {&out[0], &out[4], &out[8]};
            TovixAlgCoreSyssimMedicalMesimMfcNlmagnetoProcess(psNl, pin, pout);
            EXPECT_FLOAT_EQ(pPlot->getYDataOfCurve(c, k), float(out[size_t(4 * c)])) << c << " " << k;
        }
    }
    EXPECT_NEAR(pPlot->getYDataOfCurve(0, 500), -0.032938, 1e-6);
    checkLayout(&tab, QStringLiteral("syssim_mfc_nlmagneto_tab"));
}

}  // namespace

}  // namespace gui_syssim_medical_mfc_tabs_test
