// The ICC pre-processing tab over a real pre-processing: sub-tab order and
// titles per enable switch, the "Main" diagram's blocks and boxes (bound,
// clickable, disabled), the calibration page's slots and the fixed-beamformer
// page.  Offscreen; pictures are saved for review.

#include "gui/speechenh/icc/preproc_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QtTest/QTest>

#include <cmath>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/preproc.h"
#include "gui/common/biquad.h"
#include "gui/common/filterbank.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/icc/calibration_tab.h"
#include "gui/speechenh/icc/fixedbf_tab.h"
#include "gui/common/beamform_fixedbf.h"
#include "gui/speechenh/icc/sigana_tab.h"
#include "preproc_gui_fixture.h"

namespace gui_speechenh_icc_preproc_tab_test {

namespace
{

// Returns the tab texts in index order, so comparing against a list checks the order and number of
// pages as well as their titles.
std::vector<std::string> titles(const QTabWidget* pTabs)
{
    std::vector<std::string> list;
    for (int i = 0; i < pTabs->count(); ++i)
        list.push_back(pTabs->tabText(i).toStdString());
    return list;
}

// Switches off all eleven sub-modules. The fixture still appends its own EnabledPhonesigenh line,
// which none of these keys override, so the phone highpass and filterbank are off because of their
// own switches here.
const char* const kEverySwitchOff =
    "EnabledSignalAnaMic = false\r\nEnabledSignalAnaRef = false\r\nEnabledHighpassMic = false\r\n"
    "EnabledHighpassRef = false\r\nEnabledHighpassPhone = false\r\nEnabledAnaFBMic = false\r\n"
    "EnabledAnaFBRef = false\r\nEnabledAnaFBPhone = false\r\nEnabledCalibration = false\r\n"
    "EnabledRefSigSel = false\r\nEnabledBeamform = false\r\n";

}  // namespace

// Each test makes its tab as a local after make(). The tab is therefore destroyed before
// TearDown() frees the pre-processing whose structs its boxes write to.
class PreprocTab : public PreprocGuiTest
{
};

// Everything on: the pages in build order behind "Main"; each block opens
// its page and each box writes its sub-module's run switch.
TEST_F(PreprocTab, EverySubModuleHasItsPageBlockAndBox)
{
    make("");
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFb tab(ps, nullptr, nullptr);
    EXPECT_EQ(titles(tab.tabs()),
              (std::vector<std::string>{"Main", "Highpass (mic.)", "Highpass (ref.)", "Highpass (phone)",
                                        "Signal analysis (mic.)", "Signal analysis (ref.)",
                                        "Analysis filterbank (mic.)", "Analysis filterbank (ref.)",
                                        "Analysis filterbank (phone)", "Fixed beamformer", "Microphone calibration",
                                        "Reference signal selection"}));
    EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    tab.resize(1000, 700);
    tab.show();
    // The clicks and the height comparison below need a laid-out, visible window, so the test
    // waits for it before touching any block.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    TabAlgoStructureCommonOverviewGui* o = tab.mainPage();
    ASSERT_EQ(o->pushButtons().size(), 11u);
    ASSERT_EQ(o->checkBoxes().size(), 11u);
    EXPECT_EQ(o->connectors().size() >= 18u, true);
    // The picture is only saved, not compared, so a changed look does not fail the test.
    tab.grab().save(reviewPicture(QStringLiteral("preproc_main.png")));
    // One expected diagram entry: the page its block opens, the run switch its box writes, and the
    // block's caption in the wide layout.
    struct Case
    {
        QWidget* pPage;
        T_BOOL* pbActive;
        std::string wide;
    };
    // Rows follow the order of blocks in the diagram, which is not the tab order. The microphone
    // filterbank is row 1 but tab 6, and the fixed beamformer is row 10 but tab 9. A new block
    // must be added at the matching position, because the loop pairs rows, blocks and boxes by
    // index.
    const Case cases[] = {
        {tab.highpassMic(), &ps->psHighpassMic->bActive, "Highpass\nfilter"},
        {tab.anaFBMic(), &ps->psAnaFBMic->bActive, "Analysis\nfilterbank"},
        {tab.siganaMic(), &ps->psSiganaMic->bActive, "Signal\nanalysis"},
        {tab.highpassRef(), &ps->psHighpassRef->bActive, "Highpass\nfilter"},
        {tab.anaFBRef(), &ps->psAnaFBRef->bActive, "Analysis\nfilterbank"},
        {tab.siganaRef(), &ps->psSiganaRef->bActive, "Signal\nanalysis"},
        {tab.calibration(), &ps->psCalibration->bActive, "Microphone\ncalibration"},
        {tab.highpassPhone(), &ps->psHighpassPhone->bActive, "Highpass\nfilter"},
        {tab.anaFBPhone(), &ps->psAnaFBPhone->bActive, "Analysis\nfilterbank"},
        {tab.refSigSel(), &ps->psRefSigSel->bActive, "Reference\nsignal sel."},
        {tab.fixedbf(), &ps->psFixedbf->bActive, "Fixed\nbeamformer"},
    };
    for (size_t i = 0; i < 11; ++i)
    {
        SCOPED_TRACE(i);
        TovixGuiCommonOverviewPushButton* pBlock = o->pushButtons()[i];
        TovixGuiCommonOverviewCheckBox* pBox = o->checkBoxes()[i];
        // Stops on a missing page; otherwise a block without a target would match a null entry in
        // the comparison below.
        ASSERT_NE(cases[i].pPage, nullptr);
        EXPECT_EQ(pBlock->qWideText.toStdString(), cases[i].wide);
        EXPECT_TRUE(pBlock->isEnabled());
        EXPECT_TRUE(pBox->isEnabled());
        EXPECT_EQ(pBlock->pTargetPage, cases[i].pPage);
        QTest::mouseClick(pBlock, Qt::LeftButton);
        EXPECT_EQ(tab.tabs()->currentWidget(), cases[i].pPage);
        // The blocks lie on "Main", so it has to be in front again before the next pass clicks
        // one.
        tab.tabs()->setCurrentIndex(0);
        // The switch has to start at 1: unchecking a box that is already unchecked emits no
        // toggle, and the write would go untested.
        ASSERT_EQ(*cases[i].pbActive, 1);
        pBox->setChecked(false);
        EXPECT_EQ(*cases[i].pbActive, 0);
        // Pausing a sub-module through its run switch leaves its block usable; only a missing
        // sub-module disables it.
        EXPECT_TRUE(pBlock->isEnabled());
        pBox->setChecked(true);
        EXPECT_EQ(*cases[i].pbActive, 1);
    }
    // The reference selection block spans three grid rows.
    EXPECT_GT(o->pushButtons()[9]->height(), 2 * o->pushButtons()[0]->height());
    // A request routed to the tab changes nothing.
    tab.tabs()->setCurrentIndex(3);
    // The request names the microphone analysis, whose page is tab 4, while tab 3 is in front. A
    // jump to the named page would therefore show up in the index check.
    tab.handleUpdateRequest(QStringLiteral("SiganaMic.pfMean"));
    EXPECT_EQ(tab.tabs()->currentIndex(), 3);
    EXPECT_EQ(tab.tabs()->count(), 12);
}

// Every switch off: only "Main", every block and box disabled and unbound.
TEST_F(PreprocTab, EverySwitchOffLeavesOnlyMain)
{
    make(kEverySwitchOff);
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFb tab(ps, nullptr, nullptr);
    EXPECT_EQ(titles(tab.tabs()), (std::vector<std::string>{"Main"}));
    tab.resize(1000, 700);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    tab.grab().save(reviewPicture(QStringLiteral("preproc_main_all_off.png")));
    TabAlgoStructureCommonOverviewGui* o = tab.mainPage();
    ASSERT_EQ(o->pushButtons().size(), 11u);
    for (size_t i = 0; i < 11; ++i)
    {
        EXPECT_FALSE(o->pushButtons()[i]->isEnabled()) << i;
        EXPECT_FALSE(o->checkBoxes()[i]->isEnabled()) << i;
        QTest::mouseClick(o->pushButtons()[i], Qt::LeftButton);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    }
    EXPECT_EQ(tab.highpassMic(), nullptr);
    EXPECT_EQ(tab.fixedbf(), nullptr);
}

// One switch off removes its page and disables its block; the others stay.
TEST_F(PreprocTab, OneSwitchOffRemovesItsPage)
{
    make("EnabledCalibration = false\r\n");
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFb tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.calibration(), nullptr);
    EXPECT_EQ(tab.tabs()->count(), 11);
    // The diagram keeps its positions when a sub-module is missing: index 6 is still the
    // calibration and index 5 the reference analysis, although the tab bar has lost a page.
    EXPECT_FALSE(tab.mainPage()->pushButtons()[6]->isEnabled());
    EXPECT_FALSE(tab.mainPage()->checkBoxes()[6]->isEnabled());
    EXPECT_TRUE(tab.mainPage()->pushButtons()[5]->isEnabled());
}

// Calibration slots: the limits and factors against closed forms in double
// precision (the slot works in single precision: 2 ulp relative).
TEST_F(PreprocTab, CalibrationSlotsWriteValueAndDerivedFactors)
{
    make("");
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFb tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration* pPage = tab.calibration();
    ASSERT_NE(pPage, nullptr);
    tTovixAlgCoreSpeechenhIccCalibration* C = ps->psCalibration;
    EXPECT_EQ(pPage->maxCalibrationBox()->value(), 10.0);  // shown as configured, nothing written
    EXPECT_EQ(pPage->slopeBox()->value(), 10.0);
    // Two float epsilons are about 2.38e-7, rounded up a little.
    const double kRel = 2.5e-7;
    // The box starts at 10, so the first value and each later one is a real change. A spin box
    // emits no valueChanged when set to the value it already holds, and the slot would not run.
    for (double x : {0.0, 50.0, 6.5, 12.0})
    {
        pPage->maxCalibrationBox()->setValue(x);
        EXPECT_EQ(C->fMaxCalibration, float(x));
        // The tolerance scales with the expected value because the factors span a wide range: 50
        // dB gives about 0.00316 and 316, 6.5 dB about 0.473 and 2.11.
        EXPECT_NEAR(C->fMinFactor, std::pow(10.0, -x / 20.0), kRel * std::pow(10.0, -x / 20.0)) << x;
        EXPECT_NEAR(C->fMaxFactor, std::pow(10.0, x / 20.0), kRel * std::pow(10.0, x / 20.0)) << x;
    }
    for (double x : {0.0, 10.0, 500.0, 37.5})
    {
        pPage->slopeBox()->setValue(x);
        // Turns a slope in dB per second into the exponent for one frame of 64 / 16000 = 4 ms. For
        // 500 this is 25 * 0.004 = 0.1, so the factor is about 1.259 up and 0.794 down.
        const double dExp = x / 20.0 * 64.0 / 16000.0;
        EXPECT_EQ(C->fIncDec, float(x));
        // An absolute tolerance is enough here, since these factors stay close to 1.
        EXPECT_NEAR(C->fIncFactor, std::pow(10.0, dExp), kRel) << x;
        EXPECT_NEAR(C->fDecFactor, std::pow(10.0, -dExp), kRel) << x;
    }
    // Zero gives 10 to the power 0, which is exactly 1 in floating point, so the checks need no
    // tolerance.
    pPage->slopeBox()->setValue(0.0);
    EXPECT_EQ(C->fIncFactor, 1.0f);
    EXPECT_EQ(C->fDecFactor, 1.0f);
    pPage->maxCalibrationBox()->setValue(0.0);
    EXPECT_EQ(C->fMinFactor, 1.0f);
    EXPECT_EQ(C->fMaxFactor, 1.0f);
}

// Two arrays: the beamformer's selection shows one group per array, titled
// by the template; both sub-modules get blocks bound to their switches.
TEST_F(PreprocTab, FixedBeamformerPageWithTwoArrays)
{
    make("");
    ASSERT_EQ(ps->psFixedbf->iNumArrays, 2);
    // The page is built directly on the beamformer struct, without the surrounding pre-processing
    // tab.
    TabAlgoStructureTovixSpeechEnhIccPreProcFixedbf page(ps->psFixedbf, nullptr, nullptr);
    EXPECT_EQ(titles(page.tabs()), (std::vector<std::string>{"Main", "Signal selection", "Fixed beamformer"}));
    ASSERT_NE(page.sigselPage(), nullptr);
    ASSERT_EQ(page.sigselPage()->groups().size(), 2);
    EXPECT_EQ(page.sigselPage()->groups()[0]->groupBox()->title(), QStringLiteral("Microphone signals array 0"));
    EXPECT_EQ(page.sigselPage()->groups()[1]->groupBox()->title(), QStringLiteral("Microphone signals array 1"));
    page.resize(800, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.grab().save(reviewPicture(QStringLiteral("preproc_fixedbf_main.png")));
    TabAlgoStructureCommonOverviewGui* o = page.mainPage();
    ASSERT_EQ(o->pushButtons().size(), 2u);
    QTest::mouseClick(o->pushButtons()[1], Qt::LeftButton);
    // The cast gives both sides the type QWidget*, as currentWidget() returns it.
    EXPECT_EQ(page.tabs()->currentWidget(), static_cast<QWidget*>(page.beamformerPage()));
    // Unchecking the first box must clear the signal selection's switch alone; the beamformer's
    // own switch stays at 1, which shows that the two boxes are not bound to the same field.
    o->checkBoxes()[0]->setChecked(false);
    EXPECT_EQ(ps->psFixedbf->psSigSel->bActive, 0);
    EXPECT_EQ(ps->psFixedbf->psBeamformer->bActive, 1);
}

// Both sub-modules off: only "Main" with two disabled blocks.
TEST_F(PreprocTab, FixedBeamformerWithoutSubModules)
{
    // Only the two inner switches are off. The outer beamformer keeps its default, so psFixedbf
    // exists and the page can be built on it.
    make("EnabledFixedbfSigSel = false\r\nEnabledFixedbfBeamform = false\r\n");
    TabAlgoStructureTovixSpeechEnhIccPreProcFixedbf page(ps->psFixedbf, nullptr, nullptr);
    EXPECT_EQ(titles(page.tabs()), (std::vector<std::string>{"Main"}));
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(page.mainPage()->pushButtons()[i]->isEnabled());
        EXPECT_FALSE(page.mainPage()->checkBoxes()[i]->isEnabled());
    }
}

}  // namespace gui_speechenh_icc_preproc_tab_test
