// Parameter object and tab of the input spectrum analyser over analysers
// built by the real init from temporary "medsigpro_mesigpro.ini" files: the
// text against the layout derived by hand, read back by the init and
// written again identically; the buffers registered for the plotter; the
// tab's controls bound to the struct, its frequency labels (the FFT length
// divides), the spin-box ranges that keep every band inside the spectrum,
// and its layout at two widths.
#include <gtest/gtest.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QString>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/inputspec.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/mesigpro_input_analyser.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_input_analyser_test {

constexpr int kF = 64;
constexpr float kFs = 1000.0f;
constexpr int kInputs = 3;

// Every written key away from its default: two analyses of two bands,
// 2.5 Hz bands of 328 bins (ceil(2.5 / 1000 * 131072)).
const char kIni[] =
    "InputspecbActive = false\n"
    "InputspeciNumFft = 2\n"
    "InputspeciNumChAFft = 2\n"
    "InputspeciFftOrder = 131072\n"
    "InputspecfFrequencyAna = 2.5\n"
    "InputspecfSmoothingConstant = 0.75\n"
    "InputspecpiChannelSelectionFft0 = 2\n"
    "InputspecpiChannelSelectionFft1 = 1\n"
    "InputspecppiCenterBinFft0Sub0 = 1000\n"
    "InputspecppiCenterBinFft0Sub1 = 2000\n"
    "InputspecppiCenterBinFft1Sub0 = 3000\n"
    "InputspecppiCenterBinFft1Sub1 = 4000\n";

// kIni in the writer's layout, derived by hand.
const char kText[] =
    "    Inputspec bActive           = false\r\n"
    "\r\n"
    "    Inputspec iNumFft              = 2\r\n"
    "    Inputspec iNumChAFft           = 2\r\n"
    "    Inputspec iFftOrder            = 131072\r\n"
    "    Inputspec fFrequencyAna        = 2.5\r\n"
    "    Inputspec fSmoothingConstant   = 0.75\r\n"
    "\r\n"
    "    Inputspec piChannelSelection  Fft 0  = 2\r\n"
    "    Inputspec ppiCenterBin  Fft 0 Sub 0  = 1000\r\n"
    "    Inputspec ppiCenterBin  Fft 0 Sub 1  = 2000\r\n"
    "\r\n"
    "    Inputspec piChannelSelection  Fft 1  = 1\r\n"
    "    Inputspec ppiCenterBin  Fft 1 Sub 0  = 3000\r\n"
    "    Inputspec ppiCenterBin  Fft 1 Sub 1  = 4000\r\n"
    "\r\n";

// One analysis of three bands at FFT length 262144 and 1 Hz bands (263
// bins), centre bins 1000, 1500 and 131000, a tenth of the new power per
// frame.
const char kLongIni[] =
    "InputspeciNumFft = 1\n"
    "InputspecfFrequencyAna = 1\n"
    "InputspecfSmoothingConstant = 0.1\n"
    "InputspecppiCenterBinFft0Sub0 = 1000\n"
    "InputspecppiCenterBinFft0Sub1 = 1500\n"
    "InputspecppiCenterBinFft0Sub2 = 131000\n";

class InputspecObjectTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tTovixAlgCoreMagsigenhInputspec* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreMagsigenhInputspecFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreMagsigenhInputspec* make(const std::string& ini)
    {
        writeConfigFile("medsigpro_mesigpro.ini", ini);
        tTovixAlgCoreMagsigenhInputspec* ps =
            TovixAlgCoreMagsigenhInputspecInit(psRoot, psRootProfiler, "Inputspec", kF, kFs, kInputs, 2);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }

private:
    std::vector<tTovixAlgCoreMagsigenhInputspec*> m_modules;
};

TovixPlotterScenario* scenarioNamed(const TovixPlotterCategory* pParent, const char* pcName)
{
    for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
        if (p->getParent() == pParent && p->isScenario() && p->getName() == QLatin1String(pcName))
            return static_cast<TovixPlotterScenario*>(p);
    return nullptr;
}

// The text of kIni as derived by hand; the init reads it back to the same
// values, and written again it is the same text.  Without analyses the
// text ends after its eighth line.
TEST_F(InputspecObjectTest, TextLayoutAndRoundTrip)
{
    tTovixAlgCoreMagsigenhInputspec* ps = make(kIni);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumBinsBand, 328);
    // Deleted at the end: the category chain is shared by the whole program.
    std::unique_ptr<TovixPlotterCategory> pRootOwned(new TovixPlotterCategory(QStringLiteral("Inputspec text"), nullptr, true, nullptr));
    TovixPlotterCategory* pRoot = pRootOwned.get();
    TovixAlgstructMagsigenhInputspec object(ps, pRoot);
    const QString text = object.generateIniText();
    EXPECT_EQ(text.toStdString(), std::string(kText));

    tTovixAlgCoreMagsigenhInputspec* psBack = make(text.toStdString());
    ASSERT_NE(psBack, nullptr);
    EXPECT_EQ(psBack->bActive, ps->bActive);
    EXPECT_EQ(psBack->iNumFft, 2);
    EXPECT_EQ(psBack->iNumChAFft, 2);
    EXPECT_EQ(psBack->iFftOrder, 131072);
    EXPECT_EQ(psBack->fFrequencyAna, 2.5f);
    EXPECT_EQ(psBack->fSmoothingConstant, 0.75f);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(psBack->piChannelSelection[i], ps->piChannelSelection[i]) << i;
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(psBack->ppiCenterBin[i][j], ps->ppiCenterBin[i][j]) << i << " " << j;
    }
    TovixAlgstructMagsigenhInputspec back(psBack, pRoot);
    EXPECT_EQ(back.generateIniText(), text);

    // No analyses (the reader keeps at least one; the text must still
    // stop after the settings).
    const T_INT iSaved = ps->iNumFft;
    ps->iNumFft = 0;
    const QString empty = object.generateIniText();
    ps->iNumFft = iSaved;
    std::string head(kText);
    head = head.substr(0, head.find("    Inputspec piChannelSelection"));
    head.replace(head.find("= 2"), 3, "= 0");
    EXPECT_EQ(empty.toStdString(), head);
    EXPECT_EQ(empty.count(QStringLiteral("\r\n")), 8);
}

// The three buffers registered with their shapes and scales; the category
// "Input spectrum" with both scenarios, the sub spectrum shown around the
// band's centre; a failed first registration stops the others and the
// scenarios are made all the same.
TEST_F(InputspecObjectTest, PlotRegistrations)
{
    tTovixAlgCoreMagsigenhInputspec* ps = make(kIni);
    ASSERT_NE(ps, nullptr);
    // Deleted at the end: the category chain is shared by the whole program.
    std::unique_ptr<TovixPlotterCategory> pRootOwned(new TovixPlotterCategory(QStringLiteral("Inputspec plots"), nullptr, true, nullptr));
    TovixPlotterCategory* pRoot = pRootOwned.get();
    TovixAlgstructMagsigenhInputspec object(ps, pRoot);
    EXPECT_TRUE(object.signalsRegistered());
    struct Expected
    {
        const char* pcName;
        const char* pcDescription;
        int iType;
        int iScale;
        std::vector<int> dims;
    };
    const Expected expected[] = {
        {"ppcSpec", "Spectrum", TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR, {2, 131072 / 2 + 1}},
        {"pppfSpecCurrent", "Current spectrum", TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_POWER, {2, 2, 328}},
        {"pppfSpecSmoothed", "Smoothed spectrum", TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_POWER, {2, 2, 328}},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.pcName);
        const tTovixAlgCoreSalEntry* p = TovixAlgCoreSalFindInContext(ps->psMemManagement, e.pcName);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(QString::fromLatin1(p->pcDescription), QLatin1String(e.pcDescription));
        EXPECT_EQ(p->iDataType, e.iType);
        EXPECT_EQ(p->iScale, e.iScale);
        EXPECT_EQ(p->iKind, int(TOVIX_SAL_KIND_SIGNAL));
        EXPECT_EQ(p->iDomain, int(TOVIX_SAL_DOMAIN_FREQUENCY));
        ASSERT_EQ(p->iNumDims, int(e.dims.size()));
        for (int d = 0; d < p->iNumDims; ++d)
            EXPECT_EQ(p->piDims[d], e.dims[size_t(d)]) << d;
    }
    ASSERT_NE(object.category(), nullptr);
    EXPECT_EQ(object.category()->getName(), QStringLiteral("Input spectrum"));
    EXPECT_EQ(object.category()->getParent(), pRoot);
    TovixPlotterScenario* pComplete = scenarioNamed(object.category(), "Complete spectrum");
    ASSERT_NE(pComplete, nullptr);
    EXPECT_EQ(pComplete->getNumSignals(), 1);
    EXPECT_EQ(pComplete->getPlotSetting(), 2);
    TovixPlotterScenario* pSub = scenarioNamed(object.category(), "Sub spectrum");
    ASSERT_NE(pSub, nullptr);
    EXPECT_EQ(pSub->getNumSignals(), 2);
    EXPECT_EQ(pSub->getPlotSetting(), 2);

    tTovixAlgCoreMagsigenhInputspec* psFail = make(kIni);
    ASSERT_NE(psFail, nullptr);
    tTovixAlgCoreComplex** ppcSaved = psFail->ppcSpec;
    psFail->ppcSpec = nullptr;
    // Appended to the chain pRoot heads, and freed with it.
    TovixPlotterCategory* pRoot2 = new TovixPlotterCategory(QStringLiteral("Inputspec fail"), nullptr, true, nullptr);
    TovixAlgstructMagsigenhInputspec failing(psFail, pRoot2);
    psFail->ppcSpec = ppcSaved;
    EXPECT_FALSE(failing.signalsRegistered());
    EXPECT_EQ(TovixAlgCoreSalFindInContext(psFail->psMemManagement, "pppfSpecCurrent"), nullptr);
    EXPECT_NE(scenarioNamed(failing.category(), "Complete spectrum"), nullptr);
    EXPECT_NE(scenarioNamed(failing.category(), "Sub spectrum"), nullptr);
}

// Bin 1000 at 1000 Hz and FFT length 262144 reads 3.8147 Hz (the FFT
// length divides, not the bins); the band width and ENBW labels; the bin
// boxes keep every band inside the spectrum; changing one bin box writes
// the bin and refreshes every label; the smoothing box shows and writes
// dB/s; the channel box writes the channel.
TEST_F(InputspecObjectTest, TabControlsAndLabels)
{
    tTovixAlgCoreMagsigenhInputspec* ps = make(kLongIni);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iFftOrder, 262144);
    ASSERT_EQ(ps->iNumBinsBand, 263);
    TabAlgoStructureTovixMagsigenhInputspec tab(ps, nullptr, nullptr);
    ASSERT_EQ(tab.binLabels().size(), 1);
    ASSERT_EQ(tab.binLabels()[0].size(), 3);
    EXPECT_EQ(tab.binLabels()[0][0]->text(), QStringLiteral("3.8147 Hz"));
    EXPECT_EQ(tab.binLabels()[0][1]->text(), QStringLiteral("5.72205 Hz"));
    EXPECT_EQ(tab.bandwidthLabel()->text(), QStringLiteral("1.00327 Hz"));  // 263 * 1000 / 262144
    EXPECT_EQ(tab.enbwLabel()->text(), QString::number(double(ps->fEnbwHz), 'g', 6) + QStringLiteral(" Hz"));
    EXPECT_GT(ps->fEnbwHz, 0.0f);

    TovixGuiSpinBox* pBin = tab.binBoxes()[0][1];
    EXPECT_EQ(pBin->minimum(), 131.0);
    EXPECT_EQ(pBin->maximum(), 131073.0 - 131.0);
    EXPECT_EQ(pBin->prefix(), QStringLiteral("Bin "));
    EXPECT_EQ(pBin->value(), 1500.0);
    // A label set stale by hand is refreshed by a change of another box.
    tab.binLabels()[0][0]->setText(QStringLiteral("stale"));
    pBin->setValue(2000.0);
    EXPECT_EQ(ps->ppiCenterBin[0][1], 2000);
    EXPECT_EQ(tab.binLabels()[0][1]->text(), QStringLiteral("7.62939 Hz"));
    EXPECT_EQ(tab.binLabels()[0][0]->text(), QStringLiteral("3.8147 Hz"));
    pBin->setValue(10.0);  // below half a band: held at the edge
    EXPECT_EQ(ps->ppiCenterBin[0][1], 131);

    // The old value's weight 0.9 per frame of 64 samples at 1 kHz:
    // -20 log10(0.9) * 1000 / 64 = 14.3 dB/s, shown to one decimal.
    const double dDbPerS = -20.0 * std::log10(0.9) * kFs / kF;
    EXPECT_NEAR(tab.smoothingBox()->value(), dDbPerS, 0.05 + 1e-9);
    EXPECT_EQ(tab.smoothingBox()->suffix(), QStringLiteral(" dB/s"));
    EXPECT_EQ(tab.smoothingBox()->decimals(), 1);
    tab.smoothingBox()->setValue(20.0);
    EXPECT_NEAR(ps->fSmoothingConstant, 1.0 - std::pow(10.0, -20.0 / 20.0 * kF / kFs), 1e-5);

    TovixGuiSpinBox* pChannel = tab.channelBoxes()[0];
    EXPECT_EQ(pChannel->maximum(), double(kInputs - 1));
    EXPECT_EQ(pChannel->prefix(), QStringLiteral("Input channel "));
    pChannel->setValue(2.0);
    EXPECT_EQ(ps->piChannelSelection[0], 2);
}

// Rows: three settings rows, the band headings, one row per analysis; none
// beyond row 3 without analyses.
TEST_F(InputspecObjectTest, TabRowsFollowTheCounts)
{
    tTovixAlgCoreMagsigenhInputspec* ps = make(kIni);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixMagsigenhInputspec tab(ps, nullptr, nullptr);
        QGridLayout* g = qobject_cast<QGridLayout*>(tab.parameters()->layout());
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->rowCount(), 4 + 2);
        EXPECT_EQ(tab.binBoxes().size(), 2);
        EXPECT_EQ(tab.binBoxes()[1].size(), 2);
        QLayoutItem* pHeading = g->itemAtPosition(3, 4);
        ASSERT_NE(pHeading, nullptr);
        QLabel* pLabel = qobject_cast<QLabel*>(pHeading->widget());
        ASSERT_NE(pLabel, nullptr);
        EXPECT_EQ(pLabel->text(), QStringLiteral("Selection 1"));
        QLabel* pRow = qobject_cast<QLabel*>(g->itemAtPosition(5, 0)->widget());
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(pRow->text(), QStringLiteral("Spectrum 1"));
    }
    const T_INT iSaved = ps->iNumFft;
    ps->iNumFft = 0;
    TabAlgoStructureTovixMagsigenhInputspec empty(ps, nullptr, nullptr);
    ps->iNumFft = iSaved;
    QGridLayout* g = qobject_cast<QGridLayout*>(empty.parameters()->layout());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rowCount(), 4);
    EXPECT_TRUE(empty.binBoxes().isEmpty());
    EXPECT_TRUE(empty.channelBoxes().isEmpty());
}

TEST_F(InputspecObjectTest, TabShowsNoLayoutFaultAtEitherWidth)
{
    OverviewFontScope font;
    tTovixAlgCoreMagsigenhInputspec* ps = make(kLongIni);
    ASSERT_NE(ps, nullptr);
    std::unique_ptr<QWidget> pPage(new TabAlgoStructureTovixMagsigenhInputspec(ps, nullptr, nullptr));
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = layoutFaultsAt(pPage.get(), iWidth, 800);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("medsigpro_mesigpro_input_analyser_%1.png").arg(iWidth));
        if (!file.isEmpty())
            pPage->grab().save(file);
    }
}

}  // namespace gui_medsigpro_mesigpro_input_analyser_test
