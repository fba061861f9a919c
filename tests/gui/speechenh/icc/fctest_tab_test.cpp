// Feedback-cancellation test tab over a real ICC with the test's core,
// offscreen: the status and button table, the state requests of the
// buttons, the MSC source boxes (items, codes, the rows they select), the
// noise-level and step-size boxes during and outside a measurement, the
// ranges with their unit labels, and a processing thread running the real
// ICC frames while the page drives the test through a measurement ended by
// its timer, by "Stop" and by stopping processing, each time checking that
// the settings the measurement overrode come back.

#include "gui/speechenh/icc/fctest_tab.h"

#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "app/widgets/bound_controls.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/fctest.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/splittereq/decorr.h"
#include "core/speechenh/icc/splittereq/decorr_noisegen.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "icc_gui_fixture.h"

namespace gui_speechenh_icc_fctest_tab_test {

namespace
{

class FctestTab : public IccGuiTest
{
protected:
    void TearDown() override
    {
        stopThread();
        IccGuiTest::TearDown();
    }
    // 3 microphone inputs of which 2 are internal, 3 loudspeakers.
    tTovixAlgCoreSpeechenhIccFctest* makeTest(const std::string& lines = std::string())
    {
        IccCounts c;
        c.iMics = 3;
        c.iLsps = 3;
        writeIni(iccWithFctest(lines + "IccNumMicInternal = 2\r\n"));
        if (makeFromFile(c) == nullptr)
            return nullptr;
        return ps->psFctest;
    }
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* decorr() const { return ps->psSplitterEq->psDecorr; }
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* noisegen() const { return decorr()->psNoisegen; }

    // The processing thread: real ICC frames, as many as the test thread
    // has granted, until told to stop.
    void startThread()
    {
        const int R = ps->iFrameshift;
        m_rows.reset(new Rows{{ps->iNumMicIn, R}, {ps->iNumRefIn, R}, {ps->iNumPhoneIn, R}, {ps->iNumLspOut, R},
                              {ps->iNumNetworkOut, R}, {ps->iNumRecognizerOut, R}, {ps->iNumPhoneLspOut, R}});
        for (size_t i = 0; i < m_rows->mic.data.size(); ++i)
            for (size_t n = 0; n < m_rows->mic.data[i].size(); ++n)
                m_rows->mic.data[i][n] = 0.1f * float((n * 7 + i * 3) % 11) - 0.5f;
        m_stop = false;
        m_granted = m_frames.load();
        m_thread = std::thread([this] {
            while (!m_stop.load())
            {
                if (m_frames.load() >= m_granted.load())
                {
                    std::this_thread::yield();
                    continue;
                }
                Rows& r = *m_rows;
                TovixAlgCoreSpeechenhIccProcess(ps, r.mic.ptr(), r.ref.ptr(), r.phone.ptr(), r.lsp.ptr(), r.net.ptr(),
                                                r.rec.ptr(), r.phoneLsp.ptr());
                m_frames.fetch_add(1);
            }
        });
    }
    void stopThread()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Grants n more frames to the processing thread.
    void grantFrames(long n) { m_granted.fetch_add(n); }
    // Waits until the processing thread has run every frame granted.
    void waitForFrames()
    {
        while (m_frames.load() < m_granted.load())
            std::this_thread::yield();
    }
    void runFrames(long n)
    {
        grantFrames(n);
        waitForFrames();
    }
    int state() const { return TovixAlgCoreFieldLoad(&ps->psFctest->iState); }

    struct Rows
    {
        TestRows<T_FLOAT> mic, ref, phone, lsp, net, rec, phoneLsp;
    };
    std::unique_ptr<Rows> m_rows;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_frames{0};
    std::atomic<long> m_granted{0};
};

QString buttons(TabAlgoStructureTovixSpeechEnhIccFcTest& tab)
{
    QString s;
    for (QPushButton* p :
         {tab.startMeasureButton(), tab.stopMeasureButton(), tab.startTestButton(), tab.stopTestButton()})
        s += p->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

}  // namespace

// Processing stopped: whatever the state, the stopped text and four disabled
// buttons.  Running: the table of texts and buttons (measurement start,
// stop, comparison start, stop); an unknown state changes nothing.
TEST_F(FctestTab, StatusAndButtonsFollowTheState)
{
    tTovixAlgCoreSpeechenhIccFctest* psT = makeTest();
    ASSERT_NE(psT, nullptr);
    TabAlgoStructureTovixSpeechEnhIccFcTest tab(psT, nullptr, nullptr);
    EXPECT_EQ(buttons(tab), QStringLiteral("0000"));
    for (int s = 0; s <= 4; ++s)
    {
        psT->iState = s;
        tab.updateStatus();
        EXPECT_EQ(tab.statusLabel()->text(), QStringLiteral("Current status: main processing stopped")) << s;
        EXPECT_EQ(buttons(tab), QStringLiteral("0000")) << s;
    }
    tab.startProcessing();
    struct Case
    {
        int iState;
        bool bReference;
        const char* pcStatus;
        const char* pcButtons;
    };
    const Case aCases[] = {
        {0, false, "Current status: inactive", "1000"},
        {0, true, "Current status: inactive", "1010"},
        {1, true, "Current status: measurement started", "0100"},
        {3, false, "Current status: measurement stopped", "1010"},
        {4, true, "Current status: testing", "0001"},
        {7, true, "Current status: testing", "0001"},  // unknown: as before
        {2, true, "Current status: measurement started", "0100"},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.iState);
        psT->iState = c.iState;
        psT->bReferenceAvailable = c.bReference;
        tab.updateStatus();
        EXPECT_EQ(tab.statusLabel()->text(), QString::fromLatin1(c.pcStatus));
        EXPECT_EQ(buttons(tab), QString::fromLatin1(c.pcButtons));
        if (c.iState != 2)
        {
            EXPECT_EQ(tab.referenceLabel()->text(), QStringLiteral("No reference frequency response measured"));
        }
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Last measurement started at \\d\\d:\\d\\d:\\d\\d$"))
                    .match(tab.referenceLabel()->text())
                    .hasMatch())
        << tab.referenceLabel()->text().toStdString();
}

// Each button moves the state only from the states it is meant for.
TEST_F(FctestTab, ButtonsRequestStatesOnlyFromTheirStates)
{
    tTovixAlgCoreSpeechenhIccFctest* psT = makeTest();
    ASSERT_NE(psT, nullptr);
    TabAlgoStructureTovixSpeechEnhIccFcTest tab(psT, nullptr, nullptr);
    using Slot = void (TabAlgoStructureTovixSpeechEnhIccFcTest::*)();
    const Slot start = &TabAlgoStructureTovixSpeechEnhIccFcTest::pushButtonStartMeasureClicked;
    const Slot stop = &TabAlgoStructureTovixSpeechEnhIccFcTest::pushButtonStopMeasureClicked;
    const Slot startTest = &TabAlgoStructureTovixSpeechEnhIccFcTest::pushButtonStartTestClicked;
    const Slot stopTest = &TabAlgoStructureTovixSpeechEnhIccFcTest::pushButtonStopTestClicked;
    struct Case
    {
        const char* pcWhat;
        Slot slot;
        int iFrom;
        int iTo;
    };
    const Case aCases[] = {
        {"start from 0", start, 0, 1},           {"start from 3", start, 3, 1},
        {"start from 4", start, 4, 1},           {"start while measuring", start, 2, 2},
        {"stop while measuring", stop, 2, 3},    {"stop after start request", stop, 1, 1},
        {"stop while testing", stop, 4, 4},      {"stop while inactive", stop, 0, 0},
        {"compare from 0", startTest, 0, 4},     {"compare before the end ran", startTest, 3, 3},
        {"compare while measuring", startTest, 2, 2}, {"end comparison", stopTest, 4, 0},
        {"end comparison while measuring", stopTest, 2, 2},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pcWhat);
        psT->iState = c.iFrom;
        (tab.*c.slot)();
        EXPECT_EQ(psT->iState, c.iTo);
    }
    psT->psFeedbackCanceller->bReset = 0;
    tab.pushButtonResetFreqRespClicked();
    EXPECT_NE(psT->psFeedbackCanceller->bReset, 0);
}

// With 3 loudspeakers and 2 internal microphones (of 3 inputs) each source
// box lists 6 x 3 + 2 = 20 items; the last is microphone 1 with code 6001
// and selects row 1 of the microphone spectra; code 3002 is loudspeaker 2
// after the frequency shift.  Building the page changes no source.
TEST_F(FctestTab, MscSourcesListInternalMicrophonesAndDecodeTheirCodes)
{
    tTovixAlgCoreSpeechenhIccFctest* psT = makeTest("FCTestMscComputationNumChannels = 2\r\n");
    ASSERT_NE(psT, nullptr);
    ASSERT_EQ(ps->iNumMicIn, 3);
    ASSERT_EQ(ps->iNumMicInternal, 2);
    TabAlgoStructureTovixSpeechEnhIccFcTest tab(psT, nullptr, nullptr);
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 2; ++s)
            EXPECT_EQ(psT->pppcMscSource[c][s], ps->ppcLspOutSpec[0]);
    ASSERT_EQ(tab.mscSources(0).size(), 2);
    ComboBoxMscSource* pBox = tab.mscSources(0)[1];
    ASSERT_EQ(pBox->count(), 20);
    EXPECT_EQ(pBox->itemText(0), QStringLiteral("Loudspeaker 0"));
    EXPECT_EQ(pBox->itemText(19), QStringLiteral("Microphone 1"));
    EXPECT_EQ(pBox->itemData(19).toInt(), 6001);
    EXPECT_EQ(pBox->itemText(11), QStringLiteral("Loudspeaker 2 (after decorrelation frequency shift)"));
    EXPECT_EQ(pBox->itemData(11).toInt(), 3002);
    QSignalSpy spy(pBox, SIGNAL(setMscSource(int, int, int, int)));
    pBox->setCurrentIndex(19);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0], (QList<QVariant>{1, 0, 6, 1}));
    EXPECT_EQ(psT->pppcMscSource[1][0], ps->ppcMicInSpec[1]);
    ComboBoxMscSource* pOther = tab.mscSources(1)[0];
    pOther->setCurrentIndex(11);
    EXPECT_EQ(psT->pppcMscSource[0][1], decorr()->ppcDecorrFreqshiftOut[2]);
    // Choices that name no existing row change nothing.
    const int aaiChoices[][4] = {{0, 0, 6, 2}, {0, 0, 7, 0}, {2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 0, 3}, {-1, 0, 0, 0}};
    for (const auto& c : aaiChoices)
        tab.setMscSource(c[0], c[1], c[2], c[3]);
    EXPECT_EQ(psT->pppcMscSource[0][0], ps->ppcLspOutSpec[0]);
    EXPECT_EQ(psT->pppcMscSource[0][1], decorr()->ppcDecorrFreqshiftOut[2]);
    EXPECT_EQ(psT->pppcMscSource[1][0], ps->ppcMicInSpec[1]);
    EXPECT_EQ(psT->pppcMscSource[1][1], ps->ppcLspOutSpec[0]);
}

// Outside a measurement the boxes change only the test's settings; while
// it measures they also set the noise generator's level and the canceller's
// fixed step size, and the state is measuring again afterwards.
TEST_F(FctestTab, NoiseLevelAndStepSizeActOnlyWhileMeasuring)
{
    tTovixAlgCoreSpeechenhIccFctest* psT = makeTest();
    ASSERT_NE(psT, nullptr);
    TabAlgoStructureTovixSpeechEnhIccFcTest tab(psT, nullptr, nullptr);
    tTovixAlgCoreSpeechenhIccFeedbcanc* fc = psT->psFeedbackCanceller;
    noisegen()->fFixedNoiseLevel = 0.5f;
    fc->fFixedStepSize = 0.125f;
    for (int s : {0, 1, 3, 4})
    {
        SCOPED_TRACE(s);
        psT->iState = s;
        tab.noiseGainBox()->setValue(-20.0 - s);
        tab.stepSizeBox()->setValue(0.3 + 0.1 * s);
        EXPECT_NEAR(psT->fMeasureNoiseGain, std::pow(10.0, (-20.0 - s) / 20.0), 1e-6);
        EXPECT_NEAR(psT->fMeasureFixedStepSize, 0.3 + 0.1 * s, 1e-6);
        EXPECT_EQ(noisegen()->fFixedNoiseLevel, 0.5f);
        EXPECT_EQ(fc->fFixedStepSize, 0.125f);
        EXPECT_EQ(psT->iState, s);
    }
    psT->iState = 2;
    tab.noiseGainBox()->setValue(-6.0);
    tab.stepSizeBox()->setValue(0.9);
    // dB to amplitude in single precision: relative 1e-6.
    EXPECT_NEAR(noisegen()->fFixedNoiseLevel, std::pow(10.0, -6.0 / 20.0), 1e-6);
    EXPECT_NEAR(fc->fFixedStepSize, 0.9, 1e-6);
    EXPECT_EQ(psT->iState, 2);
}

// The ranges keep minimum <= maximum and show their units: a lag is
// S F 1000 / fs ms, a subband fs / N Hz; the constructor set labels and
// limits from the struct.
TEST_F(FctestTab, RangesKeepTheirOrderAndShowUnits)
{
    tTovixAlgCoreSpeechenhIccFctest* psT = makeTest();
    ASSERT_NE(psT, nullptr);
    const tTovixAlgCoreSpeechenhIccFeedbcanc* fc = psT->psFeedbackCanceller;
    const double dMsPerLag = double(fc->iImpRespSubsamplingFactor) * ps->iFrameshift * 1000.0 / ps->fSampleRate;
    const double dHzPerSubband = double(ps->fSampleRate) / fc->iFftSize;
    TabAlgoStructureTovixSpeechEnhIccFcTest tab(psT, nullptr, nullptr);
    const int P = fc->iMaxImpRespLengthInFramesSubsampled;
    ASSERT_GE(P, 4);
    // Building the page writes nothing back, also where the struct holds
    // more than the boxes' first range (129 subbands > 100).
    ASSERT_GT(psT->iNumSubbands, 100);
    EXPECT_EQ(psT->iSubbandMax, psT->iNumSubbands);
    EXPECT_EQ(tab.subbandMaxBox()->value(), psT->iNumSubbands);
    EXPECT_EQ(psT->iLastPartition, P);
    EXPECT_EQ(tab.lagMaxBox()->maximum(), P);
    EXPECT_EQ(tab.lagMaxBox()->value(), psT->iLastPartition);
    EXPECT_EQ(tab.lagMinBox()->maximum(), psT->iLastPartition);
    EXPECT_EQ(tab.subbandMaxBox()->maximum(), psT->iNumSubbands);
    EXPECT_EQ(tab.lagMaxUnit()->text(), QStringLiteral("(%1 ms)").arg(P * dMsPerLag, 0, 'f', 1));
    EXPECT_EQ(tab.lagMinUnit()->text(), QStringLiteral("(0.0 ms)"));
    tab.lagMinBox()->setValue(3);
    EXPECT_EQ(psT->iFirstPartition, 3);
    EXPECT_EQ(tab.lagMaxBox()->minimum(), 3);
    EXPECT_EQ(tab.lagMinUnit()->text(), QStringLiteral("(%1 ms)").arg(3 * dMsPerLag, 0, 'f', 1));
    tab.lagMaxBox()->setValue(1);  // below the minimum: held at it
    EXPECT_EQ(psT->iLastPartition, 3);
    EXPECT_EQ(tab.lagMinBox()->maximum(), 3);
    tab.subbandMaxBox()->setValue(10);
    EXPECT_EQ(psT->iSubbandMax, 10);
    EXPECT_EQ(tab.subbandMinBox()->maximum(), 10);
    EXPECT_EQ(tab.subbandMaxUnit()->text(), QStringLiteral("(%1 Hz)").arg(10 * dHzPerSubband, 0, 'f', 1));
    tab.subbandMinBox()->setValue(12);
    EXPECT_EQ(psT->iSubbandMin, 10);
    // Modes and the MSC switch.
    tab.errorModeBox()->setCurrentIndex(2);
    tab.accRespModeBox()->setCurrentIndex(0);
    EXPECT_EQ(psT->iComputationModeError, 2);
    EXPECT_EQ(psT->iComputationModeAccResp, 0);
    EXPECT_EQ(tab.errorModeBox()->itemText(1), QStringLiteral("Exact calcualtion"));
    tab.mscGroup()->setChecked(true);
    tab.mscCompActivated(true);
    EXPECT_EQ(psT->bMscComputationActive, 1);
}

// The MSC time constant: the box shows the stored factor as ms (40), the
// label keeps its text until a change, and a change stores the factor of
// 1 - 0.1^(1 / (t fs / (F 1000) + 1)) and names it.
TEST_F(FctestTab, MscTimeConstantStoresTheFactor)
{
    tTovixAlgCoreSpeechenhIccFctest* psT = makeTest();
    ASSERT_NE(psT, nullptr);
    TabAlgoStructureTovixSpeechEnhIccFcTest tab(psT, nullptr, nullptr);
    EXPECT_NEAR(tab.mscTimeConstantBox()->value(), 40.0, 0.005);
    EXPECT_EQ(tab.mscTimeConstantLabel()->text(), QStringLiteral("Time constant (ms)"));
    tab.mscTimeConstantBox()->setValue(25.0);
    const double x = 25.0 * ps->fSampleRate / (ps->iFrameshift * 1000.0);
    const double aModel = 1.0 - std::pow(0.1, 1.0 / (x + 1.0));
    EXPECT_NEAR(psT->fMscComputationTimeConstant, aModel, 3e-7);  // a few ulp of 1 in single precision
    EXPECT_EQ(tab.mscTimeConstantLabel()->text(),
              QStringLiteral("Time constant (ms, internal value %1)").arg(double(psT->fMscComputationTimeConstant), 0, 'g'));
}

// A processing thread runs the real ICC while the page drives the test
// 0 -> 1 -> 2 -> 3 -> 4 -> 0, the measurement ended by its timer, by
// "Stop", and by stopping processing; every time the settings the
// measurement overrode are back afterwards, also the step size the page
// changed during the measurement.
TEST_F(FctestTab, MeasurementsEndWithTheSettingsRestored)
{
    tTovixAlgCoreSpeechenhIccFctest* psT = makeTest("FCTestAutoStartComparison = true\r\n");
    ASSERT_NE(psT, nullptr);
    tTovixAlgCoreSpeechenhIccFeedbcanc* fc = psT->psFeedbackCanceller;
    ASSERT_NE(ps->psSigenh, nullptr);
    TabAlgoStructureTovixSpeechEnhIccFcTest tab(psT, nullptr, nullptr);
    // The user's settings that a measurement overrides.
    fc->fFixedStepSize = 0.125f;
    fc->bActiveFixedStepSize = 0;
    noisegen()->fFixedNoiseLevel = 0.5f;
    ps->psSigenh->bActive = 1;
    const int iMasking = noisegen()->eMaskingType;
    auto restored = [&] {
        EXPECT_EQ(TovixAlgCoreFieldLoad(&fc->fFixedStepSize), 0.125f);
        EXPECT_EQ(TovixAlgCoreFieldLoad(&fc->bActiveFixedStepSize), 0);
        EXPECT_EQ(TovixAlgCoreFieldLoad(&noisegen()->fFixedNoiseLevel), 0.5f);
        EXPECT_EQ(TovixAlgCoreFieldLoad(&noisegen()->eMaskingType), iMasking);
        EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->psSigenh->bActive), 1);
    };
    enum class End
    {
        Timer,
        StopButton,
        StopProcessing
    };
    for (End eEnd : {End::Timer, End::StopButton, End::StopProcessing})
    {
        SCOPED_TRACE(int(eEnd));
        TovixAlgCoreFieldStore(&psT->bUseMeasureTimer, eEnd == End::Timer ? 1 : 0);
        TovixAlgCoreFieldStore(&psT->fMeasureDuration, 40.0f);  // ten frames
        tab.startProcessing();
        startThread();
        ASSERT_EQ(state(), 0);
        tab.pushButtonStartMeasureClicked();
        runFrames(1);
        ASSERT_EQ(state(), 2);
        // Measuring: the overrides are in place.  The page changes the step
        // size while frames run (4 ms each, the timer's 40 ms not reached).
        EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->psSigenh->bActive), 0);
        EXPECT_EQ(TovixAlgCoreFieldLoad(&fc->bActiveFixedStepSize), 1);
        grantFrames(5);
        tab.stepSizeBox()->setValue(0.6);
        waitForFrames();
        EXPECT_EQ(state(), 2);
        EXPECT_NEAR(TovixAlgCoreFieldLoad(&fc->fFixedStepSize), 0.6, 1e-6);
        switch (eEnd)
        {
        case End::Timer:
            runFrames(10);
            break;
        case End::StopButton:
            tab.pushButtonStopMeasureClicked();
            EXPECT_EQ(state(), 3);
            runFrames(1);
            break;
        case End::StopProcessing:
            stopThread();
            tab.stopProcessing();
            break;
        }
        EXPECT_EQ(state(), 4);
        tab.updateStatus();
        if (eEnd != End::StopProcessing)
        {
            EXPECT_EQ(tab.statusLabel()->text(), QStringLiteral("Current status: testing"));
            tab.pushButtonStopTestClicked();
            EXPECT_EQ(state(), 0);
            runFrames(1);
            stopThread();
            tab.stopProcessing();
            tab.updateStatus();
        }
        EXPECT_EQ(tab.statusLabel()->text(), QStringLiteral("Current status: main processing stopped"));
        restored();
        EXPECT_NE(psT->bReferenceAvailable, 0);
        TovixAlgCoreFieldStore(&psT->iState, 0);
        TovixAlgCoreFieldStore(&psT->fMeasureFixedStepSize, 0.7f);
        tab.stepSizeBox()->updateValue();
    }
}

}  // namespace gui_speechenh_icc_fctest_tab_test
