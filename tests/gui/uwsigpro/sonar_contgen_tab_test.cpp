// The contact generation page over a real sonar's CCA: the speed window
// set at construction, the switches and limits written into the module, and
// the marks the module's filters then give contacts of given speeds.
#include "sonar_tab_fixture.h"

#include <QCheckBox>
#include <QSpinBox>

#include <string>
#include <vector>

#include "core/uwsigpro/sonar/detection.h"
#include "gui/uwsigpro/sonar_contgen_tab.h"
#include "layout_checks.h"
#include "test_support_gui.h"

namespace gui_uwsigpro_sonar_contgen_tab_test {

namespace
{

// Doppler usage is switched on here because the first test asserts the module's flag before it
// builds the page.
const char kSonar[] =
    "EnableDetection = true\nEnableCfar = true\nEnableCca = true\nDetDetectionRange = 29.5\n"
    "DetTrackRangeCellLength = 1.5\nDetTrackActivateDopplerDataUsage = true\n";

class SonarContGenTabTest : public SonarTabTest
{
};

}  // namespace

TEST_F(SonarContGenTabTest, ControlsWriteTheModuleAndTheFiltersMarkBySpeed)
{
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarCca* C = ps->psDetection->psCca;
    ASSERT_NE(C, nullptr);
    ASSERT_TRUE(C->bDopplerDataUsage);
    // Values unlike the boxes' -10 and 10, so the checks after construction can pass only if
    // building the page wrote the window.
    C->fSpeedMin = -3.0f;
    C->fSpeedMax = 4.0f;
    TabAlgStructTovixSonarContGen tab(&m_uw, nullptr, nullptr);
    // Building sets the module's window to the boxes' -10 ... 10 m/s.
    EXPECT_EQ(C->fSpeedMin, -10.0f);
    EXPECT_EQ(C->fSpeedMax, 10.0f);
    EXPECT_EQ(tab.lowerSpeedBox()->value(), -10);
    EXPECT_EQ(tab.upperSpeedBox()->value(), 10);
    // The two ranges are offset by one, but neither follows the other box's value: lower 5 with
    // upper -5 is accepted further down.
    EXPECT_EQ(tab.lowerSpeedBox()->minimum(), -10);
    EXPECT_EQ(tab.lowerSpeedBox()->maximum(), 9);
    EXPECT_EQ(tab.upperSpeedBox()->minimum(), -9);
    EXPECT_EQ(tab.upperSpeedBox()->maximum(), 10);
    EXPECT_TRUE(tab.ccaBox()->isEnabled());
    EXPECT_EQ(tab.ccaBox()->isChecked(), C->bCcaActive != 0);
    EXPECT_FALSE(tab.lowerSpeedBox()->isEnabled());

    // Off comes first so that the second call is a real change: QCheckBox signals only when its
    // state changes.
    tab.ccaBox()->setChecked(false);
    EXPECT_EQ(C->bCcaActive, 0);
    tab.ccaBox()->setChecked(true);
    EXPECT_EQ(C->bCcaActive, 1);

    // Marks of contacts by radial speed, per filter setting.
    struct Case
    {
        const char* pcName;
        bool bSpeed, bClutter;
        int iLower, iUpper;
        // Written straight into the module, not through a control of the page.
        bool bDoppler;
        std::vector<float> speeds;
        // One expected result per entry of speeds, 1 for a contact filtered out; the loop indexes
        // both lists together, so their lengths must match.
        std::vector<int> marked;
    };
    const std::vector<float> kSpeeds = {-11.0f, -5.0f, -0.7f, -0.2f, 0.0f, 0.2f, 0.5f, 0.7f, 5.0f, 11.0f};
    // With -1 ... 3, -5 lies below the window and 5 above it, while -0.7 stays. The clutter filter
    // marks -0.2, 0 and 0.2 but not 0.5, and both filters together give the union of their marks.
    // With 5 and -5 each speed is below 5 or above -5: 0 fails the lower limit, 5 the upper one.
    const Case cases[] = {
        {"no filter", false, false, -10, 10, true, kSpeeds, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"clutter only", false, true, -10, 10, true, kSpeeds, {0, 0, 0, 1, 1, 1, 0, 0, 0, 0}},
        {"speed -10 ... 10", true, false, -10, 10, true, kSpeeds, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"speed -1 ... 3", true, false, -1, 3, true, kSpeeds, {1, 1, 0, 0, 0, 0, 0, 0, 1, 1}},
        {"speed and clutter", true, true, -1, 3, true, kSpeeds, {1, 1, 0, 1, 1, 1, 0, 0, 1, 1}},
        // Limits the wrong way round are taken as they are: every contact marked.
        {"lower 5, upper -5", true, false, 5, -5, true, kSpeeds, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"without Doppler data", true, true, 5, -5, false, kSpeeds, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // The cases share one page and module, so each sets all its switches and limits. The last one
    // must leave 5 and -5 behind for the check after the loop.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        C->bDopplerDataUsage = c.bDoppler ? 1 : 0;
        tab.speedFilterBox()->setChecked(c.bSpeed);
        tab.clutterFilterBox()->setChecked(c.bClutter);
        EXPECT_EQ(C->bSpeedFilter, c.bSpeed ? 1 : 0);
        EXPECT_EQ(C->bClutterFilter, c.bClutter ? 1 : 0);
        EXPECT_EQ(tab.lowerSpeedBox()->isEnabled(), c.bSpeed);
        EXPECT_EQ(tab.upperSpeedBox()->isEnabled(), c.bSpeed);
        tab.lowerSpeedBox()->setValue(c.iLower);
        tab.upperSpeedBox()->setValue(c.iUpper);
        EXPECT_EQ(C->fSpeedMin, float(c.iLower));
        EXPECT_EQ(C->fSpeedMax, float(c.iUpper));
        // Loaded after the edits, so that the marks reflect this case's switches, limits and
        // Doppler flag.
        const tTovixAlgCoreSonarCcaSpeedFilters f = TovixAlgCoreSonarCcaLoadSpeedFilters(C);
        for (size_t i = 0; i < c.speeds.size(); ++i)
            EXPECT_EQ(TovixAlgCoreSonarCcaFilteredOut(&f, c.speeds[i]), c.marked[i]) << c.speeds[i] << " m/s";
    }
    // Unticking the speed filter keeps the limits.
    tab.speedFilterBox()->setChecked(false);
    EXPECT_EQ(C->fSpeedMin, 5.0f);
    EXPECT_EQ(C->fSpeedMax, -5.0f);
}

TEST_F(SonarContGenTabTest, ModuleWithoutAnalysisLeavesItsSwitchDisabled)
{
    tTovixAlgCoreSonar* ps = make(kSonar);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarCca* C = ps->psDetection->psCca;
    // Set before the page is built, as the box is checked right after construction. bCcaActive
    // stays 1 to show that the box reads unticked even so.
    C->bCcaAvailable = 0;
    C->bCcaActive = 1;
    TabAlgStructTovixSonarContGen tab(&m_uw, nullptr, nullptr);
    EXPECT_FALSE(tab.ccaBox()->isEnabled());
    EXPECT_FALSE(tab.ccaBox()->isChecked());
    // setChecked works on a disabled box too. Ending on false matters: had the box written
    // through, the flag would now be 0.
    tab.ccaBox()->setChecked(true);
    tab.ccaBox()->setChecked(false);
    EXPECT_EQ(C->bCcaActive, 1);
}

TEST_F(SonarContGenTabTest, LayoutHoldsAtBothWidths)
{
    // The sonar has to exist before the page, which gets only m_uw to find it.
    ASSERT_NE(make(kSonar), nullptr);
    TabAlgStructTovixSonarContGen tab(&m_uw, nullptr, nullptr);
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = layoutFaultsAt(&tab, iWidth, 700);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("uwsigpro_sonar_contgen_%1.png").arg(iWidth));
        // Reached even with layout faults, since EXPECT_TRUE does not end the test; an empty file
        // name skips the picture.
        if (!file.isEmpty())
            tab.grab().save(file);
    }
}

}  // namespace gui_uwsigpro_sonar_contgen_tab_test
