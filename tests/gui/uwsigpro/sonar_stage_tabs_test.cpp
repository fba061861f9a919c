// The preprocessing, output-normalisation and receive-beamformer pages over
// a real sonar: the diagram's one live block, the normalisation edits in the
// module, the sonar's copies and a saved "sonar.ini", and the beamformer's
// information rows per array kind.
#include "sonar_tab_fixture.h"

#include <QDoubleSpinBox>
#include <QLabel>

#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/sonar/filterbanks.h"
#include "core/uwsigpro/sonar/output_normalization.h"
#include "core/uwsigpro/sonar/rx_beamformer.h"
#include "gui/common/filterbank.h"
#include "gui/uwsigpro/sonar_algstruct.h"
#include "gui/uwsigpro/sonar_stage_tabs.h"
#include "layout_checks.h"
#include "test_support_gui.h"

namespace gui_uwsigpro_sonar_stage_tabs_test {

namespace
{

// Base settings the tests below share. The beam count follows from two of them: a 120 degree fan
// in 4 degree steps gives 120 / 4 + 1 = 31 beams, the number the beamformer test expects. Changing
// a value here also means changing the expected rows and the edit table further down.
const char kSonar[] = "EnableDetection = false\nEnableOutputNormalization = true\nNormOutDesiredMaxAmplitude = 0.8\n"
                      "NormOutOutputHysteresis = 0.05\nSoundVelocity = 1500\nFseCenterFrequency = 10000\n"
                      "FseBandwidth = 4000\nRxBfFanWidth = 120\nRxBfAngularResolution = 4\nRxBfWindowType = 2\n"
                      "RxBfUlaInterStaveDistance = 0.015\n";

class SonarStageTabsTest : public SonarTabTest
{
};

// Keeps the labels' order, so comparing the result with an expected list also checks the order and
// the number of rows.
QStringList texts(const std::vector<QLabel*>& labels)
{
    QStringList list;
    for (const QLabel* l : labels)
        list << l->text();
    return list;
}

}  // namespace

// Works in two rounds. The first edits the page's boxes and compares the module and the sonar's
// own copies after each edit. The second turns the edited sonar into ini text, builds another
// sonar from it and looks for the last pair of values, 1.75 and 0.9, there.
TEST_F(SonarStageTabsTest, NormalisationEditsReachTheModuleTheCopiesAndTheSavedFile)
{
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarOutputNormalization* N = ps->psOutputNormalization;
    ASSERT_NE(N, nullptr);
    // A stored amplitude below the box's minimum is shown clamped, not written.
    N->fDesiredMaxAmplitude = 0.05f;
    // Cleared so that the bound checked after the first edit, 0.6 - 0.05 = 0.55, can only come
    // from that edit and not from the sonar's init.
    N->fLowerBound = 0.0f;
    {
        TabAlgStructTovixSonarNormout tab(&m_uw, nullptr, nullptr);
        ASSERT_NE(tab.amplitudeBox(), nullptr);
        EXPECT_EQ(tab.amplitudeBox()->text(), QStringLiteral("0.10"));
        // The box reads 0.10 while the module still holds 0.05: opening the page must not write
        // the clamped value back.
        EXPECT_EQ(N->fDesiredMaxAmplitude, 0.05f);
        EXPECT_EQ(tab.amplitudeBox()->maximum(), 99.99);
        EXPECT_EQ(tab.hysteresisBox()->singleStep(), 0.1);
        struct Edit
        {
            QDoubleSpinBox* pBox;
            double v;
            float fAmplitude, fHysteresis;
        };
        // The edits build on each other, so each row lists both values as they stand after its own
        // edit. The first row's hysteresis, 0.05, is still the one from the ini text, and the
        // third gives a bound of 0.6 - 0.9 = -0.3.
        const Edit edits[] = {
            {tab.amplitudeBox(), 0.6, 0.6f, 0.05f},
            {tab.hysteresisBox(), 0.25, 0.6f, 0.25f},
            // Hysteresis above the amplitude: a negative lower bound.
            {tab.hysteresisBox(), 0.9, 0.6f, 0.9f},
            {tab.amplitudeBox(), 1.75, 1.75f, 0.9f},
        };
        for (const Edit& e : edits)
        {
            e.pBox->setValue(e.v);
            EXPECT_EQ(N->fDesiredMaxAmplitude, e.fAmplitude);
            EXPECT_EQ(N->fOutputHysteresis, e.fHysteresis);
            // The sonar struct holds its own pair of these values beside the module's, and one
            // edit has to change both places.
            EXPECT_EQ(ps->fDesiredMaxAmplitude, e.fAmplitude);
            EXPECT_EQ(ps->fOutputHysteresis, e.fHysteresis);
            // An exact comparison: the bound has to be the single-precision difference of the two
            // stored values. A bound worked out in double from the box values could differ in the
            // last bits.
            EXPECT_EQ(N->fLowerBound, e.fAmplitude - e.fHysteresis);
            EXPECT_EQ(N->fLowerBound < 0.0f, e.fHysteresis > e.fAmplitude);
        }
    }
    // The saved text carries the edits: a sonar made from it has them.
    QString text;
    {
        // The inner block ends the object's life before the plotter category root is deleted
        // below; only the text outlives it.
        TovixAlgstructSonar object(ps);
        text = object.generateIniText();
    }
    delete getPlotterCategoryRoot();
    // 1.75 has an exact binary form, so its short decimal spelling can be searched for in the
    // text.
    EXPECT_TRUE(text.contains(QStringLiteral("1.75"))) << text.toStdString();
    // This overwrites "sonar.ini" with the generated text and points m_uw at the new sonar. The
    // first sonar stays in the fixture's list and is freed at the teardown.
    tTovixAlgCoreSonar* ps2 = make(text.toStdString());
    ASSERT_NE(ps2, nullptr);
    ASSERT_NE(ps2->psOutputNormalization, nullptr);
    // Exact equality means the text has to carry enough digits to bring back the same float, which
    // matters for 0.9 as it has no exact binary form.
    EXPECT_EQ(ps2->psOutputNormalization->fDesiredMaxAmplitude, 1.75f);
    EXPECT_EQ(ps2->psOutputNormalization->fOutputHysteresis, 0.9f);
}

TEST_F(SonarStageTabsTest, NormalisationOffShowsOnlyTheMessage)
{
    tTovixAlgCoreSonar* ps = make(std::string(kSonar) + "EnableOutputNormalization = false\n");
    ASSERT_NE(ps, nullptr);
    // The text above holds the enable key twice, first true and then false. Setting the flag
    // directly keeps the test independent of which of the two the reader takes.
    ps->bEnableOutputNormalization = 0;
    TabAlgStructTovixSonarNormout tab(&m_uw, nullptr, nullptr);
    EXPECT_EQ(tab.amplitudeBox(), nullptr);
    EXPECT_EQ(tab.hysteresisBox(), nullptr);
    // Looks through the whole page, so an edit box that the two accessors don't report would be
    // found as well.
    EXPECT_TRUE(tab.findChildren<QDoubleSpinBox*>().isEmpty());
    QStringList shown;
    for (const QLabel* l : tab.findChildren<QLabel*>())
        shown << l->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("The output normalization module has been disabled!")));
}

TEST_F(SonarStageTabsTest, PreprocessingDiagramHasOneLiveBlock)
{
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarPreprocFilterbank* P = ps->psPreprocFilterbank;
    ASSERT_NE(P, nullptr);
    TabAlgStructTovixSonarPreproc page(&m_uw, nullptr, nullptr);
    ASSERT_NE(page.filterbankTab(), nullptr);
    EXPECT_EQ(page.tabs()->count(), 2);
    EXPECT_EQ(page.tabs()->tabText(0), QStringLiteral("Main"));
    EXPECT_EQ(page.tabs()->tabText(1), QStringLiteral("Analysis filterbank"));
    // Counts the enabled blocks. The checks in the loop would also pass on a diagram without any
    // button, so the count of one is what proves that the filterbank block is there.
    int iLive = 0;
    for (TovixGuiCommonOverviewPushButton* b : page.mainPage()->findChildren<TovixGuiCommonOverviewPushButton*>())
    {
        const bool bFb = b->qWideText == QStringLiteral("Analysis\nfilterbank");
        EXPECT_EQ(b->isEnabled(), bFb) << b->qWideText.toStdString();
        // A disabled block must have no target page; the live one must point at the very tab the
        // page reports.
        EXPECT_EQ(b->pTargetPage, bFb ? static_cast<QWidget*>(page.filterbankTab()) : nullptr);
        iLive += b->isEnabled();
        if (bFb)
        {
            b->click();
            EXPECT_EQ(page.tabs()->currentWidget(), page.filterbankTab());
        }
    }
    EXPECT_EQ(iLive, 1);
    int iBound = 0;
    for (TovixGuiCommonOverviewCheckBox* box : page.mainPage()->findChildren<TovixGuiCommonOverviewCheckBox*>())
    {
        // A box without a flag has nothing to switch and must be disabled. Exactly one box may be
        // bound, and its flag must be the filterbank's own byte, not a copy.
        if (box->flag() == nullptr)
        {
            EXPECT_FALSE(box->isEnabled());
            continue;
        }
        ++iBound;
        EXPECT_EQ(box->flag(), &P->bActive);
        const T_BOOL before = P->bActive;
        box->click();
        EXPECT_NE(P->bActive, before);
    }
    EXPECT_EQ(iBound, 1);
}

TEST_F(SonarStageTabsTest, ReceiveBeamformerRowsPerArray)
{
    // One sonar set-up and the rows it must produce. An empty values list means that only the last
    // row, the window's name, is compared.
    struct Case
    {
        const char* pcName;
        std::string ini;
        int iWindow;        // written into the sonar before building (-1: as read)
        bool bDropUla;      // the array's linear parameters taken away
        QStringList names, values;
    };
    const QStringList kHead = {"Number of input hydrophones:", "Sound velocity:", "Number of beams:",
                               "Processed frequency bandwidth:", "Center frequency:", "Fanwidth:",
                               "Angle resolution:"};
    // Four hydrophones is the default of make(); the other figures come from kSonar or, for the 31
    // beams, follow from it. The leading tab is part of each label's text.
    const QStringList kHeadValues = {"\t4",          "\t1500.00 m/s", "\t31",        "\t4000.00 Hz",
                                     "\t10000.00 Hz", "\t120.00°",     "\t4.00°/step"};
    // Between them the cases cover window types 0, 2, 3 and 4, the last having no name. The stave
    // distance 0.015 is held as a float slightly below that value, so two decimals show it as
    // 0.01.
    const Case cases[] = {
        {"linear array", kSonar, -1, false, kHead + QStringList{"Distance between staves:", "Filtering window:"},
         kHeadValues + QStringList{"\t0.01 m", "\tHamming"}},
        {"window 4", kSonar, 4, false, kHead + QStringList{"Distance between staves:", "Filtering window:"},
         kHeadValues + QStringList{"\t0.01 m", "\tUNKNOWN"}},
        {"linear array without its parameters", kSonar, 0, true,
         kHead + QStringList{"Distance between staves:", "Filtering window:"},
         kHeadValues + QStringList{"\t–", "\tRectangular"}},
        {"circular array", std::string(kSonar) + "RxBfArrayType = 1\n", 3, false,
         kHead + QStringList{"Filtering window:"}, QStringList()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreSonar* ps = make(c.ini);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreSonarReceiveBeamformer* B = ps->psReceiveBeamformer;
        ASSERT_NE(B, nullptr);
        // Written after the init and before the page is built, so the name shown has to come from
        // the sonar's field at construction time.
        if (c.iWindow >= 0)
            ps->iRxBfWindowType = c.iWindow;
        tTovixAlgCoreUwsigproCommonUlaParams* pUla = B->psArray->ptULAParams;
        // The pointer is missing only while the page is being built. It is put back before any
        // check, so the sonar is whole again when the teardown frees it.
        if (c.bDropUla)
            B->psArray->ptULAParams = nullptr;
        TabAlgStructTovixSonarReceiveBf tab(&m_uw, nullptr, nullptr);
        B->psArray->ptULAParams = pUla;
        // Compares the complete list, so a stave distance row appearing for the circular array
        // would fail here.
        EXPECT_EQ(texts(tab.nameLabels()), c.names);
        if (!c.values.isEmpty())
            EXPECT_EQ(texts(tab.valueLabels()), c.values);
        else
            EXPECT_EQ(tab.valueLabels().back()->text(), QStringLiteral("\tBlackman"));
    }
}

TEST_F(SonarStageTabsTest, LayoutHoldsAtBothWidths)
{
    // The pointer itself isn't kept: the three pages find the sonar through m_uw, which make() has
    // filled in.
    ASSERT_NE(make(kSonar), nullptr);
    TabAlgStructTovixSonarPreproc preproc(&m_uw, nullptr, nullptr);
    TabAlgStructTovixSonarNormout normout(&m_uw, nullptr, nullptr);
    TabAlgStructTovixSonarReceiveBf rxbf(&m_uw, nullptr, nullptr);
    const std::pair<QWidget*, const char*> pages[] = {
        {&preproc, "preproc"}, {&normout, "normout"}, {&rxbf, "rxbf"}};
    // Each page is checked at a narrow and a wide size of equal height, and the trace names the
    // page that failed.
    for (int iWidth : {1100, 1600})
        for (const auto& p : pages)
        {
            SCOPED_TRACE(p.second);
            const QStringList faults = layoutFaultsAt(p.first, iWidth, 700);
            EXPECT_TRUE(faults.isEmpty()) << iWidth << ": " << faults.join("\n").toStdString();
            const QString file =
                reviewPicture(QStringLiteral("uwsigpro_sonar_%1_%2.png").arg(QLatin1String(p.second)).arg(iWidth));
            // A picture is written only when reviewPicture() returns a file name; with an empty
            // one the test does the layout checks alone.
            if (!file.isEmpty())
                p.first->grab().save(file);
        }
}

}  // namespace gui_uwsigpro_sonar_stage_tabs_test
