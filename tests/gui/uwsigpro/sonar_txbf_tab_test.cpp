// The transmit beamformer tab over a real sonar: both snapping rules against
// an exact model, the values it stores and what the sonar's reset makes of
// them, the locks while processing runs, and the type and signal hand-over
// with the operator window (a stand-in with the window's signals and slot).
#include "sonar_tab_fixture.h"

#include <QDial>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tx_beamformer.h"
#include "gui/uwsigpro/sonar_txbf_tab.h"
#include "layout_checks.h"
#include "sonar_operator_fixture.h"
#include "test_support_gui.h"

namespace gui_uwsigpro_sonar_txbf_tab_test {

namespace
{

// Three processed signals make 0 to 2 the valid signal indices and 3 the first one to be refused;
// the type starts at 0, so that choosing 1, 2 or 3 is a real change.
const char kSonar[] = "EnableDetection = false\nSoundVelocity = 1500\nFseCenterFrequency = 10000\n"
                      "FseBandwidth = 4000\nMaximumNumberProcessedSignals = 3\nNumberProcessedSignals = 3\n"
                      "EnableTransmitBeamformer = true\nTxBfFanWidth = 120\nTxBfAngularResolution = 2\n"
                      "TxBfBeamformerType = 0\n";

class SonarTxBfTabTest : public SonarTabTest
{
protected:
    // Gives null also when the sonar came up without its signal generation or transmit beamformer,
    // so that one ASSERT_NE in a test covers the whole pointer chain it follows afterwards.
    tTovixAlgCoreSonar* makeSonar()
    {
        tTovixAlgCoreSonar* ps = make(kSonar);
        if (ps != nullptr && (ps->psSignalGeneration == nullptr ||
                              ps->psSignalGeneration->psTransmitBeamformer == nullptr))
            return nullptr;
        return ps;
    }
    // The constructor shows what the sonar holds at that moment, so a test that wants given
    // directions on the dial stores them in piSteerDir before it calls this.
    std::unique_ptr<TabAlgStructTovixSonarTransmitBf> makeTab()
    {
        return std::make_unique<TabAlgStructTovixSonarTransmitBf>(&m_uw, nullptr, nullptr, 0, 180, 1.0f, 1.0f,
                                                                  20.0f);
    }
    // Moves the resolution dial and then lets it go as a mouse user would. setValue() alone does
    // not emit sliderReleased, and the nearest-multiple rule hangs on that signal; the value comes
    // first because the release works on it.
    static void release(TabAlgStructTovixSonarTransmitBf& tab, int iResolution)
    {
        tab.angleResDial()->setValue(iResolution);
        emit tab.angleResDial()->sliderReleased();
    }
};

// The degree sign is given by its code point, so the comparison does not depend on the encoding of
// the source.
const QString kDeg = QString(QChar(0x00B0));

}  // namespace

// An independent Python model writes one line of four integers for each case: resolution,
// direction, and the results of both rules. The C++ functions must agree on every line.
TEST(SonarTxBfSnapping, BothRulesMatchTheExactModelOverEveryDirectionAndResolution)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string out = runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/steer_snap_model.py"),
                                            dir.path().toStdString() + "/steer_snap_model.py", "");
    std::istringstream lines(out);
    int r = 0, v = 0, iTowardZero = 0, iNearest = 0, iCases = 0, iMismatches = 0;
    // The loop ends at the end of the output or at the first text that is no integer, so an error
    // message from the script simply stops it.
    while (lines >> r >> v >> iTowardZero >> iNearest)
    {
        ++iCases;
        if (sonar_txbf::snapTowardZero(v, float(r)) != iTowardZero || sonar_txbf::snapNearest(v, float(r)) != iNearest)
        {
            ++iMismatches;
            ADD_FAILURE() << "r " << r << " v " << v << ": " << sonar_txbf::snapTowardZero(v, float(r)) << " / "
                          << sonar_txbf::snapNearest(v, float(r)) << ", model " << iTowardZero << " / " << iNearest;
        }
    }
    // Without this count of 3620 cases, an empty or cut-off model output would pass with no
    // mismatch at all.
    EXPECT_EQ(iCases, 20 * 181);
    EXPECT_EQ(iMismatches, 0);
    // The worked examples, and a resolution below 1 taken as 1.
    struct Case
    {
        int v;
        float r;
        int iTowardZero, iNearest;
    };
    // Ties of the nearest rule go away from zero: 5 at 2 is 2.5 steps and becomes 6, -5 becomes
    // -6. Off a tie the closer multiple wins: 12 at 5 is 2.4 steps and gives 10, 13 is 2.6 steps
    // and gives 15. The other rule drops the fraction, so 13 and -13 give 10 and -10. NaN also has
    // to count as 1, although it is not below 1 in a comparison.
    const Case cases[] = {{5, 2, 4, 6},    {-5, 2, -4, -6},  {7, 2, 6, 8},     {-7, 2, -6, -8},  {6, 4, 4, 8},
                          {-6, 4, -4, -8}, {5, 4, 4, 4},     {12, 5, 10, 10},  {-13, 5, -10, -15}, {13, 5, 10, 15},
                          {7, 0.0f, 7, 7}, {-3, 0.5f, -3, -3}, {4, std::nanf(""), 4, 4}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(sonar_txbf::snapTowardZero(c.v, c.r), c.iTowardZero) << c.v << " at " << c.r;
        EXPECT_EQ(sonar_txbf::snapNearest(c.v, c.r), c.iNearest) << c.v << " at " << c.r;
    }
}

TEST_F(SonarTxBfTabTest, TabToCoreAndTheSonarsResetTurnsTheDirectionIntoItsBeamIndex)
{
    tTovixAlgCoreSonar* ps = makeSonar();
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonarTransmitBeamformer* T = ps->psSignalGeneration->psTransmitBeamformer;
    // Stored before the tab exists; the checks below show that the constructor reads it and does
    // not replace it by a default.
    ps->piSteerDir[0] = 4;
    auto tab = makeTab();
    // As stored: nothing written during construction.
    EXPECT_EQ(tab->fanwidthBox()->value(), 120);
    // The dial covers half the fan width to each side: 120 / 2 = 60.
    EXPECT_EQ(tab->steerDirDial()->minimum(), -60);
    EXPECT_EQ(tab->steerDirDial()->maximum(), 60);
    EXPECT_EQ(tab->steerDirDial()->singleStep(), 2);
    EXPECT_EQ(tab->steerDirDial()->value(), 4);
    EXPECT_EQ(tab->angleResLabel()->text(), QStringLiteral("2") + kDeg);
    EXPECT_EQ(tab->steerDirLabel()->text(), QStringLiteral("4") + kDeg);
    EXPECT_EQ(tab->activeSignalLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(tab->typeButton(0)->isChecked());

    tab->typeButton(1)->click();
    EXPECT_EQ(ps->iBeamformerType, 1);
    // The resolution lives twice, in the beamformer and in the sonar, and the tab has to write
    // both. A change to one alone would leave the tab's snapping and the sonar's settings apart.
    tab->angleResDial()->setValue(5);
    EXPECT_EQ(T->fAngularResolution, 5.0f);
    EXPECT_EQ(ps->fTxBfAngularResolution, 5.0f);
    EXPECT_EQ(tab->steerDirDial()->singleStep(), 5);
    EXPECT_EQ(tab->angleResLabel()->text(), QStringLiteral("5") + kDeg);
    // 13 / 5 is 2.6 and is cut to 2 steps, so the dial itself jumps back to 10, and the stored
    // value and the label agree with it.
    tab->steerDirDial()->setValue(13);
    EXPECT_EQ(tab->steerDirDial()->value(), 10);
    EXPECT_EQ(ps->piSteerDir[0], 10);
    EXPECT_EQ(tab->steerDirLabel()->text(), QStringLiteral("10") + kDeg);
    // The sonar builds its beam table at reset: (60 + 10) / 5.
    ASSERT_EQ(TovixAlgCoreSonarReset(ps), 0);
    // The stored direction stays in degrees; the reset turns it into a position counted from the
    // left edge, so at this resolution -60 is 0, straight ahead is 12 and 10 degrees is 14.
    EXPECT_EQ(ps->piInternalSteerDirGeneral[0], 14);

    // Dial moves truncate toward zero; a released resolution dial moves the
    // direction to the nearest multiple (dial values at resolution 1 first).
    struct Step
    {
        // iReleasedAt is the resolution at which the dial is let go; 0 stands for no release, so
        // that only the rule for dial moves applies.
        int iResolution, iDial, iReleasedAt, iExpected;
    };
    // The pairs tell the rules apart: 13 at 5 is 2.6 steps and gives 15 by the nearest rule, where
    // cutting would give 10. 12 is 2.4 steps and gives 10 by either.
    const Step steps[] = {
        {2, 7, 0, 6}, {2, -7, 0, -6}, {1, 12, 5, 10}, {1, -13, 5, -15}, {1, 13, 5, 15}, {1, -12, 5, -10},
    };
    for (const Step& s : steps)
    {
        // The resolution goes first, because a dial move snaps with the resolution in force at
        // that time. At 1 the dial keeps 12 or 13 as it is, and the release then has something to
        // round.
        tab->angleResDial()->setValue(s.iResolution);
        tab->steerDirDial()->setValue(s.iDial);
        if (s.iReleasedAt != 0)
            release(*tab, s.iReleasedAt);
        EXPECT_EQ(tab->steerDirDial()->value(), s.iExpected) << s.iDial << " " << s.iReleasedAt;
        EXPECT_EQ(ps->piSteerDir[0], s.iExpected) << s.iDial << " " << s.iReleasedAt;
    }

    // Fan width: both copies; half the width truncated toward zero; 0
    // collapses the dial and stores 0.
    for (int iFan : {179, 180})
    {
        // The odd width shows the integer division: 179 gives -89 to 89, and 180 gives -90 to 90.
        tab->fanwidthBox()->setValue(iFan);
        EXPECT_EQ(T->fFanWidth, float(iFan));
        EXPECT_EQ(ps->fTxBfFanWidth, float(iFan));
        EXPECT_EQ(tab->steerDirDial()->minimum(), -(iFan / 2));
        EXPECT_EQ(tab->steerDirDial()->maximum(), iFan / 2);
    }
    // A range of 0 to 0 forces the dial to 0, and this must reach the stored direction as well.
    // Entry 1 has to read 0 too, although the dial has shown signal 0 throughout.
    tab->fanwidthBox()->setValue(0);
    EXPECT_EQ(tab->steerDirDial()->maximum(), 0);
    EXPECT_EQ(ps->piSteerDir[0], 0);
    EXPECT_EQ(ps->piSteerDir[1], 0);
}

TEST_F(SonarTxBfTabTest, TypesLocksAndAResolutionBelowOne)
{
    tTovixAlgCoreSonar* ps = makeSonar();
    ASSERT_NE(ps, nullptr);
    auto tab = makeTab();
    struct TypeCase
    {
        int iType;
        bool bDials;
    };
    // The sonar starts with type 0, so beginning with 2 makes every click a change. The list ends
    // with a type that enables the dials; the lock checks below rely on that.
    for (const TypeCase& c : {TypeCase{2, false}, TypeCase{3, false}, TypeCase{0, true}, TypeCase{1, true}})
    {
        tab->typeButton(c.iType)->click();
        EXPECT_EQ(ps->iBeamformerType, c.iType);
        EXPECT_EQ(tab->angleResDial()->isEnabled(), c.bDials) << c.iType;
        EXPECT_EQ(tab->steerDirDial()->isEnabled(), c.bDials) << c.iType;
    }
    // Processing locks the fan width and the resolution, while direction and type stay open to the
    // operator.
    tab->startProcessing();
    EXPECT_FALSE(tab->fanwidthBox()->isEnabled());
    EXPECT_FALSE(tab->angleResDial()->isEnabled());
    EXPECT_TRUE(tab->steerDirDial()->isEnabled());
    EXPECT_TRUE(tab->typeButton(2)->isEnabled());
    tab->stopProcessing();
    EXPECT_TRUE(tab->fanwidthBox()->isEnabled());
    EXPECT_TRUE(tab->angleResDial()->isEnabled());

    // A resolution below 1 degree in the core: snapping works with 1 and
    // says so once.
    MessageCapture messages;
    // Written straight into the beamformer's copy, past the dial; this is the copy that snapping
    // reads on each move.
    ps->psSignalGeneration->psTransmitBeamformer->fAngularResolution = 0.0f;
    // Odd values show the step in use: with the former resolution of 2, -9 would have been stored
    // as -8. Two moves with one message show that the warning is not repeated.
    tab->steerDirDial()->setValue(7);
    tab->steerDirDial()->setValue(-9);
    EXPECT_EQ(ps->piSteerDir[0], -9);
    EXPECT_EQ(messages.count("below 1 degree", 2), 1) << messages.dump();
}

TEST_F(SonarTxBfTabTest, OperatorWindowFollowsOnceWithoutEchoAndNothingAfterDisconnect)
{
    tTovixAlgCoreSonar* ps = makeSonar();
    ASSERT_NE(ps, nullptr);
    // Three different directions, so that the number on the dial tells which signal's entry it
    // came from.
    ps->piSteerDir[0] = 4;
    ps->piSteerDir[1] = -20;
    ps->piSteerDir[2] = 30;
    auto tab = makeTab();
    // Held by a pointer so that the test can destroy the window while the tab is still connected
    // to it.
    auto window = std::make_unique<SonarOperatorStandIn>(ps);
    tab->connectExoSonarOperator(window.get());
    EXPECT_EQ(tab->operatorConnections(), 6);
    QSignalSpy windowTypes(window.get(), &SonarOperatorStandIn::signalTxbfSteerTypeChanged);
    // clicked comes from a user's click or click(), but not from setChecked(). A count of 0
    // therefore proves that the tab follows the window without acting as if its own button had
    // been pressed.
    QSignalSpy tabNotchClicks(tab->typeButton(0), &QRadioButton::clicked);

    // Tab to window: stored first, the window follows once, nothing back.
    tab->typeButton(2)->click();
    EXPECT_EQ(ps->iBeamformerType, 2);
    // Exactly one update: two would mean a doubled connection or an echo that came round again.
    EXPECT_EQ(window->typeUpdates(), 1);
    EXPECT_TRUE(window->typeButton(2)->isChecked());
    EXPECT_FALSE(window->transmitControls()->isEnabled());
    EXPECT_EQ(windowTypes.count(), 0);

    // Window to tab: the tab's button and dials follow, no click comes back.
    window->typeButton(0)->click();
    // The window's choice reaches the sonar and the tab, while typeUpdates() stays at 1 because
    // the tab sends nothing back.
    EXPECT_EQ(ps->iBeamformerType, 0);
    EXPECT_TRUE(tab->typeButton(0)->isChecked());
    EXPECT_TRUE(tab->steerDirDial()->isEnabled());
    EXPECT_EQ(tabNotchClicks.count(), 0);
    EXPECT_EQ(window->typeUpdates(), 1);
    EXPECT_EQ(windowTypes.count(), 1);

    // The window's signal choice: the dial shows that signal's direction and
    // later moves store into its entry.
    window->chooseSignal(1);
    EXPECT_EQ(tab->activeSignal(), 1);
    EXPECT_EQ(tab->activeSignalLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(tab->steerDirDial()->value(), -20);
    EXPECT_EQ(tab->steerDirLabel()->text(), QStringLiteral("-20") + kDeg);
    // -31 at resolution 2 is cut toward zero to -30, not to -32. It goes to entry 1, and entry 0
    // keeps its 4.
    tab->steerDirDial()->setValue(-31);
    EXPECT_EQ(ps->piSteerDir[1], -30);
    EXPECT_EQ(ps->piSteerDir[0], 4);

    // Indices outside the processed signals are refused with a warning.
    {
        MessageCapture messages;
        // With three processed signals, 3 is the first index past the end. Each refusal warns once
        // and leaves the active signal, its label and its direction as they were.
        for (int iBad : {-1, 3, 99})
            window->chooseSignal(iBad);
        EXPECT_EQ(messages.count("is not a processed signal", 2), 3) << messages.dump();
        EXPECT_EQ(tab->activeSignal(), 1);
        EXPECT_EQ(tab->activeSignalLabel()->text(), QStringLiteral("1"));
        EXPECT_EQ(ps->piSteerDir[1], -30);
    }

    // After disconnection neither side reaches the other.
    tab->disconnectExoSonarOperator();
    // From here the two sides go apart on purpose: the tab holds type 3, and the window's later
    // choice of type and signal must not change the tab.
    tab->typeButton(3)->click();
    EXPECT_EQ(window->typeUpdates(), 1);
    EXPECT_FALSE(window->typeButton(3)->isChecked());
    window->typeButton(1)->click();
    EXPECT_TRUE(tab->typeButton(3)->isChecked());
    window->chooseSignal(2);
    EXPECT_EQ(tab->activeSignal(), 1);

    // Opened again: connected again; a window destroyed while connected
    // takes its connections with it.
    tab->connectExoSonarOperator(window.get());
    // One more update and not two, so connecting again after a disconnect does not double the
    // connections.
    tab->typeButton(1)->click();
    EXPECT_EQ(window->typeUpdates(), 2);
    // Qt drops the connections of a destroyed object, so the next click has only the sonar to
    // reach.
    window.reset();
    tab->typeButton(0)->click();
    EXPECT_EQ(ps->iBeamformerType, 0);
    // Called with the window already gone, so the tab may not follow a plain pointer to it here.
    tab->disconnectExoSonarOperator();
}

TEST_F(SonarTxBfTabTest, LayoutAndReviewPicture)
{
    // Only the success matters here; the sonar stays with the fixture, and the tab finds it
    // through m_uw.
    ASSERT_NE(makeSonar(), nullptr);
    auto tab = makeTab();
    for (const QSize& size : {QSize(1100, 700), QSize(1600, 700)})
        EXPECT_EQ(layoutFaultsAt(tab.get(), size.width(), size.height()), QStringList());
    tab->resize(640, 480);
    const QImage picture = tab->grab().toImage();
    // A blank or unpainted widget would show only one or two colours.
    EXPECT_GT(colourCount(picture), 2);
    // An empty name means that no picture is wanted; the test then passes without writing a file.
    const QString file = reviewPicture(QStringLiteral("uwsigpro_sonar_txbf.png"));
    if (!file.isEmpty())
    {
        EXPECT_TRUE(picture.save(file));
    }
}

}  // namespace gui_uwsigpro_sonar_txbf_tab_test
