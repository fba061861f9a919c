// Pictures of the GUI kit for a person to look at: the splash window with
// start-up messages and a parameter tab of bound controls, written as PNG
// files to the build folder's "review" folder.  (The block diagram's
// pictures come from the overview page's tests.)  The test also checks what
// can be checked on the pictures: they are drawn at the widgets' sizes and
// are not blank.

#include "app/main/splash.h"
#include "test_support_gui.h"
#include "app/tabs/message_tab.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/matrix_controls.h"
#include "core/runtime/message.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <set>

namespace app_main_review_pictures_test {

namespace {

// The checks are EXPECTs, so a failed one is reported and the calling test still reaches its own
// clean-up. The picture's size is counted in device pixels, so it equals the widget's size at a
// device pixel ratio of 1.
void saveForReview(QWidget* widget, const QString& name)
{
    const QImage image = widget->grab().toImage();
    EXPECT_EQ(image.size(), widget->size());
    // A blank picture has a single colour; more than 20 means that text and control edges were
    // drawn.
    EXPECT_GT(colourCount(image), 20) << name.toStdString();
    const QString file = reviewPicture(name);
    // With an empty file name nothing is written, but the size and colour checks have already run.
    if (!file.isEmpty())
    {
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }
}

// The fields of a module struct that the tab below edits.
struct ModuleFields
{
    float fGain = 0.5f;            // linear amplitude factor
    float fNoisePower = 1e-3f;     // linear power
    float fSmoothing = 0.01f;      // per-frame smoothing constant
    int iHoldFrames = 250;         // frames
    int iDelayFrames = 20;         // frames
    int iFftSize = 512;            // samples
    int iChannels = 2;
    T_BOOL bActive = 1;
    T_BOOL bLimiter = 0;
    T_BOOL bModeA = 1;
    T_BOOL bModeB = 0;
    T_BOOL pbRouting[2][3] = {{1, 0, 1}, {0, 1, 1}};
    // Row pointers into the array above, because the matrix controls take a pointer to rows. A
    // copy of the struct would still point into the original, so the test uses one object in
    // place.
    T_BOOL* ppbRouting[2] = {pbRouting[0], pbRouting[1]};
    int piDelays[2][2] = {{0, 64}, {128, 250}};
    int* ppiDelays[2] = {piDelays[0], piDelays[1]};
    float pfGains[2][2] = {{1.0f, 0.5f}, {0.25f, 2.0f}};
    float* ppfGains[2] = {pfGains[0], pfGains[1]};
};

} // namespace

TEST(ReviewPictures, SplashWithMessages)
{
    TovixGuiPcSplash splash;
    TovixAlgCoreMessage("Starting ToVIX...", TOVIX_MESSAGE_INFO);
    TovixAlgCoreMessage("Using main configuration file:", TOVIX_MESSAGE_INFO);
    TovixAlgCoreMessage("resources/demo/config/main.ini", TOVIX_MESSAGE_INFO);
    TovixAlgCoreMessage("Initialization of the ressource management...", TOVIX_MESSAGE_INFO);
    TovixAlgCoreMessage("Algorithmic core successfully initialized.", TOVIX_MESSAGE_INFO);
    TovixAlgCoreMessage("No main configuration file found!", TOVIX_MESSAGE_WARNING);
    TovixAlgCoreMessage("Real-time processing started.", TOVIX_MESSAGE_INFO);
    splash.showSplash(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    // The tab is refreshed by hand instead of waiting for its timer. The scroll comes after the
    // refresh so that it reaches the newest message, and the event pass lets pending layout run
    // before the picture is taken.
    refreshCurrentMessageTab();
    scrollCurrentMessageTabToBottom();
    QCoreApplication::processEvents();
    saveForReview(&splash, "splash.png");
    splash.hideSplash();
    // The current message tab is shared by the whole process, while this splash is a local that
    // ends with the test. Clearing it keeps later messages and refreshes from reaching a destroyed
    // tab.
    setCurrentMessageTab(nullptr);
}

TEST(ReviewPictures, TabOfBoundControls)
{
    // Widgets take the default locale when they are created, so this comes before the first one.
    // It gives a decimal point on every machine.
    QLocale::setDefault(QLocale::c());
    // Declared before the window, hence destroyed after it: the controls keep the addresses of
    // these fields.
    ModuleFields m;
    // One frame is 64 / 16000 s = 4 ms, so the hold time of 250 frames is 1 s and the delay of 20
    // frames is 80 ms, with a step of 4 ms for one frame.
    const int F = 64;
    const float fs = 16000.0f;

    // The tab as a family tab widget holds it, in a window whose layout
    // gives every control at least its minimum size.
    QWidget window;
    auto* windowLayout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget;
    windowLayout->addWidget(tabs);
    auto* page = new QWidget;
    tabs->addTab(page, "Noise reduction");
    auto* columns = new QHBoxLayout(page);

    auto* parameters = new TovixGuiCheckableGroupBox("Noise reduction", &m.bActive);
    auto* grid = new QGridLayout(parameters);
    struct Row
    {
        const char* label;
        QWidget* control;
        const char* unit;
    };
    // Limits and steps are in the displayed unit, not the field's: the gain runs from -60 to 20 dB
    // over a field holding the factor 0.5, about -6 dB. The controls have no parent until the grid
    // takes them.
    const Row rows[] = {
        {"Gain", new TovixGuiSpinBox(&m.fGain, TOVIX_SCALE_AMPLITUDE_DB, F, fs, -60.0f, 20.0f, 0.5f), "dB"},
        {"Noise floor", new TovixGuiSpinBox(&m.fNoisePower, TOVIX_SCALE_POWER_DB, F, fs, -100.0f, 0.0f, 1.0f), "dB"},
        {"Smoothing", new TovixGuiSpinBox(&m.fSmoothing, TOVIX_SCALE_SMOOTHING_DB_PER_S, F, fs, 0.0f, 1000.0f, 1.0f),
         "dB/s"},
        {"Hold time", new TovixGuiSpinBox(&m.iHoldFrames, TOVIX_SCALE_FRAMES_AS_S, F, fs, 0, 10, 0.1f), "s"},
        {"Delay", new TovixGuiSpinBox(&m.iDelayFrames, TOVIX_SCALE_FRAMES_AS_MS, F, fs, 0, 1000, 4.0f), "ms"},
        {"FFT size", new TovixGuiSpinBox(&m.iFftSize, TOVIX_SCALE_POWER_OF_TWO, F, fs, 16, 4096, 1.0f), "samples"},
        {"Channels", new TovixGuiSpinBox(&m.iChannels, TOVIX_SCALE_INT, F, fs, 1, 8, 1.0f), ""},
    };
    int r = 0;
    for (const Row& row : rows)
    {
        grid->addWidget(new QLabel(row.label), r, 0);
        grid->addWidget(row.control, r, 1);
        grid->addWidget(new QLabel(row.unit), r, 2);
        ++r;
    }
    // After seven rows r is 7: the line takes row 7, the limiter row 8, and both mode buttons
    // share row 9, as only the second one advances r.
    grid->addWidget(new TovixLine(QFrame::HLine), r++, 0, 1, 3);
    grid->addWidget(new TovixGuiCheckBox("Limiter", &m.bLimiter), r++, 0, 1, 3);
    grid->addWidget(new TovixGuiRadioButton("Mode A", &m.bModeA), r, 0);
    grid->addWidget(new TovixGuiRadioButton("Mode B", &m.bModeB), r++, 1);
    columns->addWidget(parameters);

    auto* matrices = new QVBoxLayout;
    // The box receives only the layout; the matrix object stays a local and outlives the picture.
    TovixCheckBoxMatrix routing(m.ppbRouting, 2, 3, "Mic", "Lsp", nullptr);
    auto* routingBox = new QGroupBox("Routing");
    routingBox->setLayout(routing.getLayout());
    matrices->addWidget(routingBox);
    TovixSpinBoxMatrix delays(m.ppiDelays, 2, 2, "Mic ", "Lsp ", TOVIX_SCALE_FRAMES_AS_S, F, fs, 1, 0.1f);
    auto* delaysBox = new QGroupBox("Delays (s)");
    delaysBox->setLayout(delays.getLayout());
    matrices->addWidget(delaysBox);
    TovixSpinBoxMatrix gains(m.ppfGains, 2, 2, "Mic ", "Lsp ", TOVIX_SCALE_AMPLITUDE_DB, F, fs, 1, 0.5f);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
        {
            // A spin box clamps its value to its range, so the limits are set before the value is
            // updated: the gain of 0.25 is about -12 dB and needs a negative minimum.
            gains.spinBoxAt(i, j)->setMinimum(-60.0);
            gains.spinBoxAt(i, j)->setMaximum(20.0);
            gains.updateValue(i, j);
            gains.setLabelText("dB", i, j);
        }
    auto* gainsBox = new QGroupBox("Gains");
    gainsBox->setLayout(gains.getLayout());
    matrices->addWidget(gainsBox);
    columns->addLayout(matrices);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Pending events run first, so a write set off by showing the window would be caught by the
    // checks below.
    QCoreApplication::processEvents();
    // Showing wrote nothing back.
    EXPECT_EQ(m.fGain, 0.5f);
    EXPECT_EQ(m.iHoldFrames, 250);
    EXPECT_EQ(m.piDelays[1][1], 250);
    // Exact comparison matters here: 2.0 is about 6.02 dB, and writing back a rounded 6.0 dB would
    // leave about 1.995.
    EXPECT_EQ(m.pfGains[1][1], 2.0f);
    saveForReview(&window, "bound_controls.png");
}

}  // namespace app_main_review_pictures_test
