// The ICC panel on ICC records of our own: the gain correction, the mute
// button, the reduction-stage cascade and what each switch writes.

#include "exo/exo_icc.h"
#include "exo/exo_settings.h"
#include "exo/exo_window.h"

#include "core/common/noisered.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "core/speechenh/icc/feedbackest/feedbackest.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/postproc.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/post.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "core/speechenh/speechenh.h"
#include "core/top/algcore.h"

#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QSlider>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace
{

// Two microphones, two loudspeakers, one reference; one seat row of two
// talkers, each with a post filter.
struct FakeIcc
{
    // The unique_ptr members own the records, while the constructor links them by raw pointer, so
    // a panel built on this object must be gone before the object is.
    std::unique_ptr<tTovixAlgCore> core{new tTovixAlgCore()};
    std::unique_ptr<tTovixAlgCoreSpeechenh> speechenh{new tTovixAlgCoreSpeechenh()};
    std::unique_ptr<tTovixAlgCoreSpeechenhIcc> icc{new tTovixAlgCoreSpeechenhIcc()};
    std::unique_ptr<tTovixAlgCoreSpeechenhIccPostproc> post{new tTovixAlgCoreSpeechenhIccPostproc()};
    std::unique_ptr<tTovixAlgCoreSpeechenhIccFeedbackest> fe{new tTovixAlgCoreSpeechenhIccFeedbackest()};
    std::unique_ptr<tTovixAlgCoreSpeechenhIccFeedbcanc> fc{new tTovixAlgCoreSpeechenhIccFeedbcanc()};
    std::unique_ptr<tTovixAlgCoreSpeechenhIccEchocanc> ec{new tTovixAlgCoreSpeechenhIccEchocanc()};
    std::unique_ptr<tTovixAlgCoreSpeechenhIccSigenh> sig{new tTovixAlgCoreSpeechenhIccSigenh()};
    tTovixAlgCoreSpeechenhIccSigenhCombpf comb[2] = {};
    tTovixAlgCoreSpeechenhIccSigenhCombpfPost postfilter[2] = {};
    tTovixAlgCoreCommonNoisered5Terms noisered[2] = {};
    // These tables point into the object itself; rows[0][1], for example, reaches comb[1]. The
    // unique_ptr members rule out copying, which would otherwise leave a copy pointing at the
    // first object's arrays.
    tTovixAlgCoreSpeechenhIccSigenhCombpf* row0[2] = {&comb[0], &comb[1]};
    tTovixAlgCoreSpeechenhIccSigenhCombpf** rows[1] = {row0};
    T_INT talkers[1] = {2};
    // The gains differ so that scaling can be told from overwriting: a factor common to both
    // channels keeps gains[1] / gains[0] at 0.5.
    float gains[2] = {0.5f, 0.25f};
    T_BOOL fcActive[2][2] = {{1, 1}, {1, 1}};
    T_BOOL* fcRows[2] = {fcActive[0], fcActive[1]};
    // Two microphones by one reference, so each row has a single column.
    T_BOOL ecActive[2][1] = {{1}, {1}};
    T_BOOL* ecRows[2] = {ecActive[0], ecActive[1]};

    FakeIcc()
    {
        // A stage needs its enable flag as well as its pointer. Tests make a stage absent by
        // clearing the flag alone, which leaves the pointer below it set.
        core->sMainParams.bSpeechenhEnabled = 1;
        core->psSpeechenh = speechenh.get();
        speechenh->bIccEnabled = 1;
        speechenh->psIcc = icc.get();
        icc->iNumMicIn = 2;
        icc->iNumLspOut = 2;
        icc->iNumRefIn = 1;
        icc->bEnabledPostproc = 1;
        icc->psPostproc = post.get();
        post->iNumLspOut = 2;
        post->pfGainsPerChannel = gains;
        icc->bEnabledFeedbackest = 1;
        icc->psFeedbackest = fe.get();
        fe->bEnabledFeedbackCancellation = 1;
        fe->bEnabledEchoCancellation = 1;
        fe->psFeedbcanc = fc.get();
        fe->psEchocanc = ec.get();
        fc->iNumMics = 2;
        fc->iNumLsps = 2;
        fc->ppbActiveConvolution = fcRows;
        ec->iNumMics = 2;
        ec->iNumRefs = 1;
        ec->ppbActiveConvolution = ecRows;
        icc->bEnabledSigenh = 1;
        icc->psSigenh = sig.get();
        sig->bEnabledCombPost = 1;
        sig->iNumRows = 1;
        sig->piNumTalkersPerRow = talkers;
        sig->pppsCombpf = rows;
        for (int p = 0; p < 2; ++p)
        {
            comb[p].bEnabledPost = 1;
            comb[p].psPost = &postfilter[p];
            postfilter[p].psNoisered = &noisered[p];
            noisered[p] = {};
            // All five switches start on, so any 0 that later shows up in switches() was written
            // by a panel.
            noisered[p].bStatNoiseSupp = noisered[p].bInstatNoiseSupp = noisered[p].bEchoSupp = 1;
            noisered[p].bTerm4 = noisered[p].bResInterfSupp = 1;
        }
    }

    // The switches as one text: feedback canceller, echo canceller, then per
    // post filter stationary, instationary, echo, feedback, interference.
    std::string switches() const
    {
        std::string s;
        // With everything on the text is "1111 11 11111 11111". A last group of 10101 means
        // stationary, echo and interference on, instationary and feedback off. The expected
        // strings in the tests depend on this order.
        for (auto& r : fcActive)
            for (T_BOOL b : r)
                s += b ? '1' : '0';
        s += ' ';
        for (auto& r : ecActive)
            s += r[0] ? '1' : '0';
        for (const auto& n : noisered)
        {
            s += ' ';
            for (T_BOOL b : {n.bStatNoiseSupp, n.bInstatNoiseSupp, n.bEchoSupp, n.bTerm4, n.bResInterfSupp})
                s += b ? '1' : '0';
        }
        return s;
    }
};

// GoogleTest builds a new fixture object for each test, so gains, switches and settings do not
// carry over from one test to the next. Within one test they do, even across several panels.
class ExoIccTest : public ::testing::Test
{
protected:
    FakeIcc fake;
    TovixExoIccSettings settings;
    bool bFullscreen = false;
    // The window keeps the address of bFullscreen, so the flag is declared first and outlives it.
    TovixExoWindow window{&bFullscreen};
};

// Amplitude factor of a dB value, 10^(dB / 20): 6 / 20 = 0.3 and 10^0.3 = 1.99526.
const double kSixDb = std::pow(10.0, 6.0 / 20.0);  // 1.99526

TEST_F(ExoIccTest, GainCorrectionIsAbsolute)
{
    settings.PostprocGainCorrection = 6.0f;
    {
        // The inner scope ends the panel's life, because its destruction has to put the
        // uncorrected gains back.
        TovixExoIcc panel(fake.core.get(), &settings, &window);
        EXPECT_NEAR(fake.gains[0], 0.5 * kSixDb, 1e-6);
        EXPECT_NEAR(fake.gains[1], 0.25 * kSixDb, 1e-6);
        EXPECT_EQ(panel.gainLabel()->text(), "ICC gain correction: 6 dB");
        // setValue emits the slider's change signal before it returns, so the gains can be checked
        // without running an event loop.
        panel.gainSlider()->setValue(0);
        EXPECT_NEAR(fake.gains[0], 0.5, 1e-6);
        EXPECT_NEAR(fake.gains[1], 0.25, 1e-6);
        panel.gainSlider()->setValue(-3);
        EXPECT_NEAR(fake.gains[0], 0.5 * std::pow(10.0, -3.0 / 20.0), 1e-6);
    }
    // The slider was left at -3 dB, yet the gain is 0.5 again once the panel is gone.
    EXPECT_NEAR(fake.gains[0], 0.5, 1e-6);
    // Three launches with 6 dB stored: the correction once, not three times.
    for (int i = 0; i < 3; ++i)
    {
        // The settings must still hold 6 dB here, so moving the slider earlier may not have
        // changed the record. If a correction stayed behind at each closing, the third pass would
        // read 0.5 * 10^0.9 = 3.97 instead of 0.998.
        std::unique_ptr<TovixExoIcc> panel(new TovixExoIcc(fake.core.get(), &settings, &window));
        EXPECT_NEAR(fake.gains[0], 0.5 * kSixDb, 1e-6) << i;
        EXPECT_NEAR(fake.gains[1] / fake.gains[0], 0.5, 1e-6) << i;
    }
    EXPECT_NEAR(fake.gains[0], 0.5, 1e-6);
    // The slider range is the stored one, in whole dB.
    settings.PostprocGainCorrectionMin = -12.7f;
    TovixExoIcc panel(fake.core.get(), &settings, &window);
    // -12.7 is cut towards zero to -12; rounding to -13 would let the slider go below the stored
    // minimum.
    EXPECT_EQ(panel.gainSlider()->minimum(), -12);
    EXPECT_EQ(panel.gainSlider()->maximum(), 10);
}

TEST_F(ExoIccTest, IccButtonFollowsTheLiveMute)
{
    for (T_BOOL bMuted : {0, 1})
    {
        fake.post->bMuteAll = bMuted;
        // Checked means audible, so the button is the inverse of bMuteAll. The setting is given
        // the opposite of the live state, which makes a panel that reads the setting fail in both
        // passes.
        settings.MuteIcc = bMuted == 0;  // the stored value disagrees: the live state wins
        TovixExoIcc panel(fake.core.get(), &settings, &window);
        EXPECT_EQ(panel.iccButton()->isChecked(), bMuted == 0);
        EXPECT_EQ(fake.post->bMuteAll, bMuted);  // showing it changes nothing
        panel.iccButton()->click();
        // From unmuted, the click sets bMuteAll to 1 and the text ends in "(off)"; from muted it
        // is the other way round.
        EXPECT_EQ(fake.post->bMuteAll, bMuted == 0 ? 1 : 0);
        EXPECT_TRUE(panel.iccButton()->text().endsWith(bMuted == 0 ? "(off)" : "(on)"));
    }
}

TEST_F(ExoIccTest, ReductionCascade)
{
    TovixExoIcc panel(fake.core.get(), &settings, &window);
    EXPECT_EQ(fake.switches(), "1111 11 11111 11111");
    // The steps build on each other: every expected text includes the clicks before it, so a step
    // cannot be moved or removed alone. A switch is written as on when its own button and the
    // group buttons above it are on, which is why a group can go off and return without losing its
    // children's states.
    struct Step
    {
        int iButton;
        const char* pcAfter;
    } const steps[] = {
        {TovixExoIcc::NOISE_INSTAT, "1111 11 10111 10111"},  // one noise switch off
        {TovixExoIcc::NOISE, "1111 11 00110 00110"},         // noise off: its three switches
        {TovixExoIcc::DISTURBANCE, "0000 00 00000 00000"},   // everything off
        {TovixExoIcc::DISTURBANCE, "1111 11 00110 00110"},   // back as the buttons show (noise stays off)
        {TovixExoIcc::NOISE, "1111 11 10111 10111"},         // noise on: instationary stays off
        {TovixExoIcc::FEEDBACK, "0000 11 10101 10101"},      // feedback: canceller and post filter
        {TovixExoIcc::ECHO_CANC, "0000 00 10101 10101"},
        {TovixExoIcc::ECHO, "0000 00 10001 10001"},
        {TovixExoIcc::ECHO, "0000 00 10101 10101"},          // echo on: its canceller stays off
        {TovixExoIcc::FEEDBACK, "1111 00 10111 10111"},
    };
    for (const Step& s : steps)
    {
        // click() does nothing on a disabled button, so a child may be clicked only while its
        // groups are on. That is why DISTURBANCE is switched back on before NOISE is clicked.
        panel.button(s.iButton)->click();
        EXPECT_EQ(fake.switches(), s.pcAfter) << panel.button(s.iButton)->text().toStdString();
    }
    // Children of a switched-off group cannot be clicked.
    panel.button(TovixExoIcc::DISTURBANCE)->click();
    // NOISE sits directly below DISTURBANCE, FEEDBACK_CANC one group deeper below FEEDBACK, which
    // is itself still on. Both levels must be locked.
    EXPECT_FALSE(panel.button(TovixExoIcc::NOISE)->isEnabled());
    EXPECT_FALSE(panel.button(TovixExoIcc::FEEDBACK_CANC)->isEnabled());
}

TEST_F(ExoIccTest, StoredSwitchesAppliedAtOpening)
{
    settings.ActiveEchoRed = false;
    settings.ActiveNoiseRedInterference = false;
    TovixExoIcc panel(fake.core.get(), &settings, &window);
    // Echo reduction off clears the echo canceller's pair and the third digit of each post filter;
    // interference off clears the fifth. Opening the panel is enough, no click is needed.
    EXPECT_EQ(fake.switches(), "1111 00 11010 11010");
    EXPECT_FALSE(panel.button(TovixExoIcc::ECHO)->isChecked());
}

TEST_F(ExoIccTest, VisibilityAndAbsentStages)
{
    {
        // The flags are cleared before the panel is built, since it has to find the stages absent
        // at opening.
        fake.fe->bEnabledEchoCancellation = 0;
        fake.sig->bEnabledCombPost = 0;
        TovixExoIcc panel(fake.core.get(), &settings, &window);
        // The panel is never shown here, so isVisible() would be false for every button.
        // isHidden() tells the explicitly hidden ones apart.
        EXPECT_FALSE(panel.button(TovixExoIcc::FEEDBACK_CANC)->isHidden());
        EXPECT_TRUE(panel.button(TovixExoIcc::ECHO_CANC)->isHidden());
        for (int i : {TovixExoIcc::FEEDBACK_POST, TovixExoIcc::ECHO_POST, TovixExoIcc::NOISE,
                      TovixExoIcc::NOISE_STAT, TovixExoIcc::NOISE_INSTAT, TovixExoIcc::NOISE_INTERF})
            EXPECT_TRUE(panel.button(i)->isHidden()) << i;
        // Stages that are not configured are left alone.
        panel.button(TovixExoIcc::DISTURBANCE)->click();
        // Only the feedback canceller drops to 0000. The echo canceller and post filter keep their
        // ones, although the group above them was switched off.
        EXPECT_EQ(fake.switches(), "0000 11 11111 11111");
    }
    // Without ICC (speech enhancement off): only the buttons change.
    fake.core->sMainParams.bSpeechenhEnabled = 0;
    // A non-zero correction is stored so that the gain check below would notice any write.
    settings.PostprocGainCorrection = 6.0f;
    settings.ShowControls = false;
    TovixExoIcc panel(fake.core.get(), &settings, &window);
    // The speech enhancement pointer is still set; the cleared flag alone must make the panel
    // treat ICC as missing.
    EXPECT_EQ(panel.icc(), nullptr);
    EXPECT_FALSE(panel.mainBox()->isEnabled());
    EXPECT_FALSE(panel.enhancementBox()->isEnabled());
    EXPECT_NEAR(fake.gains[0], 0.5, 1e-7);
    EXPECT_TRUE(panel.navigation()->isHidden());
    settings.ShowControls = true;
    panel.applySettings();
    EXPECT_FALSE(panel.navigation()->isHidden());
}

TEST_F(ExoIccTest, NavigationAndWindowButton)
{
    TovixExoIcc panel(fake.core.get(), &settings, &window);
    EXPECT_TRUE(panel.startButton()->isEnabled());
    EXPECT_FALSE(panel.stopButton()->isEnabled());
    panel.onProcessingStarted();
    EXPECT_FALSE(panel.startButton()->isEnabled());
    EXPECT_TRUE(panel.stopButton()->isEnabled());
    EXPECT_EQ(panel.windowButton()->text(), "Fullscreen");
    QSignalSpy toggles(&panel, SIGNAL(toggleFullscreen()));
    // The test plays the owner of the flag: the panel emits the signal and the lambda flips
    // bFullscreen. The connection is direct, so the flag has changed before click() returns and
    // the button can already read "Windowed".
    QObject::connect(&panel, &TovixExoIcc::toggleFullscreen, [this] { bFullscreen = !bFullscreen; });
    panel.windowButton()->click();
    EXPECT_EQ(toggles.count(), 1);
    EXPECT_EQ(panel.windowButton()->text(), "Windowed");
    QTest::mouseDClick(&panel, Qt::LeftButton);
    EXPECT_EQ(toggles.count(), 2);
}

TEST_F(ExoIccTest, PreferencesTab)
{
    // The tab gets the address of the setting and writes through it, so the record must outlive
    // the tab.
    TabTovixExoIcc tab(&settings.ShowControls, nullptr);
    QSignalSpy changed(&tab, SIGNAL(paramsChanged()));
    EXPECT_FALSE(tab.showControlsBox()->isChecked());
    tab.showControlsBox()->click();
    EXPECT_TRUE(settings.ShowControls);
    EXPECT_EQ(changed.count(), 1);
}

// The panel writes gains and switches while a processing thread reads them
// frame by frame (each value one relaxed access).
TEST_F(ExoIccTest, WritesWhileProcessingRuns)
{
    TovixExoIcc panel(fake.core.get(), &settings, &window);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::atomic<double> sink{0.0};
    // Nothing between here and join() may leave the test early, as an ASSERT would: destroying a
    // thread that is still joinable ends the program.
    std::thread processing([&] {
        double dSum = 0.0;
        while (!stop.load())
        {
            // The reads go through TovixAlgCoreFieldLoad because the panel writes the same fields
            // at that moment; plain reads would be a data race.
            for (const float& g : fake.gains)
                dSum += TovixAlgCoreFieldLoad(&g);
            for (auto& r : fake.fcActive)
                for (const T_BOOL& b : r)
                    dSum += TovixAlgCoreFieldLoad(&b);
            dSum += TovixAlgCoreFieldLoad(&fake.noisered[0].bStatNoiseSupp);
            dSum += TovixAlgCoreFieldLoad(&fake.post->bMuteAll);
            frames.fetch_add(1);
        }
        sink.store(dSum);  // what was read is used (the thread may not have run a frame at all)
    });
    for (int i = 0; i < 200; ++i)
    {
        // The value alternates because a slider emits nothing when set to the value it already
        // has. The 200 clicks on each button are an even number, so both end where they began.
        panel.gainSlider()->setValue(i % 2 == 0 ? 6 : -6);
        panel.button(TovixExoIcc::DISTURBANCE)->click();
        panel.iccButton()->click();
    }
    stop.store(true);
    // After the join no other thread touches the record, so the plain read of the gain below is no
    // race.
    processing.join();
    panel.gainSlider()->setValue(0);
    // After 200 changes the gain is back at 0.5, so rounding errors do not pile up either.
    EXPECT_NEAR(fake.gains[0], 0.5, 1e-5);
}

}  // namespace

namespace
{

TEST_F(ExoIccTest, PanelForReview)
{
    settings.ShowControls = true;
    settings.ActiveNoiseRedInstationary = false;
    TovixExoIcc panel(fake.core.get(), &settings, &window);
    window.resize(1100, 520);
    panel.resize(1100, 520);
    window.show();
    // Layouts give the buttons their final sizes when the window is shown, so the width checks
    // have to wait for the exposure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < TovixExoIcc::NUM_BUTTONS; ++i)
        EXPECT_GE(panel.button(i)->width(), panel.button(i)->minimumSizeHint().width()) << i;
    EXPECT_EQ(panel.button(TovixExoIcc::NOISE_INSTAT)->text(), "Instationary\n (off)");
    const QImage picture = panel.grab().toImage();
    EXPECT_TRUE(picture.save(reviewPicture("exo_icc_panel.png")));
    // An empty or unpainted panel would have only a few colours.
    EXPECT_GT(colourCount(picture), 10);
}

}  // namespace
