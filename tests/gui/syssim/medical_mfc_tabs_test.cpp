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

    tTovixAlgCoreSyssimMedicalMesimMfcAmp* psAmp = nullptr;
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

}  // namespace

}  // namespace gui_syssim_medical_mfc_tabs_test
