// The talk intention's page and the telephony's block diagrams driven while
// the telephony runs its frames on another thread: the controls write their
// fields, the lamps read the talk flags, and (under ThreadSanitizer) no race
// is reported.  The frame thread runs as far as the GUI side has granted
// frames, at most one round ahead; nothing waits on a clock, and nothing
// asserts how far the other thread got.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "gui/uwsigpro/communication/underwater_telephony_stage_tabs.h"
#include "gui/uwsigpro/communication/underwater_telephony_tab.h"
#include "gui/uwsigpro/communication/underwater_telephony_talkint_tab.h"

namespace
{

class UnderwaterTelephonyTabConcurrencyTest : public CoreRootTest
{
};

// Two counters tie the threads together: this thread raises lCredit after each control, and the
// frame thread counts lDone up to it. A control is therefore operated while up to two granted
// frames may still be running, which gives the overlap.
TEST_F(UnderwaterTelephonyTabConcurrencyTest, ControlsDrivenWhileFramesRunWriteTheirFields)
{
    writeConfigFile("sonar_processing_underwatercommunication.ini",
                    "bUnderwaterSpeechCommEnabled = true\nbMadCommEnabled = false\n");
    writeConfigFile("sonar_processing_underwatertelephony.ini", "TalkIntVoiceactivitydetectionactive = true\n");
    const int R = 256;
    auto top = std::make_unique<tTovixAlgCoreUwsigpro>();
    top->psUnderwaterCommunication =
        TovixAlgCoreUnderwaterCommunicationInit(psRoot, psRootProfiler, R, 48000.0f, 2, 1, 1, 1, 1024);
    ASSERT_NE(top->psUnderwaterCommunication, nullptr);
    tTovixAlgCoreUnderwaterTelephony* ps = top->psUnderwaterCommunication->psSpeechComm->psAnalogTelephony;
    ASSERT_NE(ps, nullptr);
    {
        // The page lives in an inner block so that it is destroyed before the communication node,
        // whose fields its controls write, is freed at the end.
        TabAlgStructTovixAnalogUnderwaterTelephony tab(top.get(), nullptr, nullptr);
        TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt* pTalk = nullptr;
        TabAlgoStructureTovixSonarsigproUnderwaterTelephonyNele* pNele = nullptr;
        for (int i = 0; i < tab.pages()->count(); i++)
        {
            if (auto* p = qobject_cast<TabAlgoStructureTovixSonarsigproUnderwaterTelephonyTalkInt*>(tab.pages()->widget(i)))
                pTalk = p;
            if (auto* p = qobject_cast<TabAlgoStructureTovixSonarsigproUnderwaterTelephonyNele*>(tab.pages()->widget(i)))
                pNele = p;
        }
        // Every ASSERT stands before the thread starts: an early return past that point would
        // destroy a joinable std::thread, which ends the program through std::terminate.
        ASSERT_NE(pTalk, nullptr);
        ASSERT_NE(pNele, nullptr);
        pTalk->lampTimer()->stop();  // the lamps are refreshed by the rounds below

        std::vector<float> mic(2 * R), hyd(R), proj(R), lsp(R);
        std::atomic<long> lCredit{0}, lDone{0};
        std::atomic<bool> bStop{false};
        std::thread frames([&] {
            T_FLOAT* apMic[] = {mic.data(), mic.data() + R};
            T_FLOAT* apHyd[] = {hyd.data()};
            T_FLOAT* apProj[] = {proj.data()};
            T_FLOAT* apLsp[] = {lsp.data()};
            unsigned uSeed = 1;
            while (!bStop.load())
            {
                if (lDone.load() < lCredit.load())
                {
                    // The seed is fixed, so each run feeds the same samples. The shift binds
                    // tighter than the mask, which leaves 0 to 32767, scaled to -0.5 up to just
                    // under 0.5: the first state 1103527590 gives 16838 and a sample of about
                    // 0.0139.
                    for (float& x : mic)
                        x = float((uSeed = uSeed * 1103515245u + 12345u) >> 16 & 0x7fff) / 32768.0f - 0.5f;
                    for (float& x : hyd)
                        x = float((uSeed = uSeed * 1103515245u + 12345u) >> 16 & 0x7fff) / 32768.0f - 0.5f;
                    TovixAlgCoreUnderwaterTelephonyProcess(ps, apHyd, apMic, apProj, apLsp);
                    // Counted after the frame returns, so a value of lDone seen by the other
                    // thread means that many frames are finished.
                    ++lDone;
                }
                else
                    std::this_thread::yield();
            }
        });

        TabAlgoStructureCommonOverviewGui* o = tab.overview();
        const int kRounds = 200;
        for (int round = 0; round < kRounds; ++round)
        {
            // Round 5 begins with 10 frames granted and waits until 8 are done; the other two can
            // run alongside the control below. In rounds 0 and 1 the bound is not above zero, so
            // there is no wait.
            while (lDone.load() < lCredit.load() - 2)
                std::this_thread::yield();
            switch (round % 8)
            {
            case 0:
                QTest::mousePress(pTalk->pushToTalkButton(), Qt::LeftButton);
                break;
            case 1:
                QTest::mouseRelease(pTalk->pushToTalkButton(), Qt::LeftButton);
                break;
            case 2:
                pTalk->voiceDetectionBox()->click();
                break;
            case 3:
                pTalk->permanentBox()->click();
                break;
            case 4:
                pTalk->thresholdBox()->setValue(0.05 * (round % 20));
                // Rounds 4, 12 and 20 ask for 5, 13 and 21 subbands; the last one, round 196,
                // gives 1 + 46 = 47, the value expected after the join.
                pTalk->subbandsBox()->setValue(1 + round % 50);
                break;
            case 5:
                // The index round / 8 runs from 0 to 24, so boxes 0 to 2 are clicked three times
                // and the rest twice.
                o->checkBoxes()[size_t(round / 8) % 11]->click();
                break;
            case 6:
                pNele->overview()->checkBoxes()[size_t(round / 8) % 2]->click();
                break;
            default:
                pTalk->pushToTalkBox()->click();
                break;
            }
            QMetaObject::invokeMethod(pTalk, "changeColor");
            lCredit += 2;
        }
        // Two more frames are granted after the last control and all are waited for, so the
        // settings as they finally stand have been run before the stop flag is raised.
        lCredit += 2;
        while (lDone.load() < lCredit.load())
            std::this_thread::yield();
        bStop.store(true);
        frames.join();
        // The last writes reached the fields.
        EXPECT_EQ(ps->psTalkInt->Subbandswithvoicethresh, 1 + 196 % 50);
        EXPECT_EQ(ps->psTalkInt->bPushToTalkPressed, 0);
        // One more refresh brings the lamps up to the flags of the last frame, which may have
        // changed since the refresh in round 199.
        QMetaObject::invokeMethod(pTalk, "changeColor");
        for (int c = 0; c < 2; c++)
            EXPECT_EQ(pTalk->lamps()[c]->styleSheet().contains(QStringLiteral("green")), ps->psTalkInt->ppbOut[c] == 1);
    }
    EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(top->psUnderwaterCommunication), 0);
}

}  // namespace
