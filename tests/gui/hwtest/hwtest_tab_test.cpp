// Hardware-test tab offscreen: start and the controls write the module, and
// the refresh after a real test (over a loopback) colours the parts and fills
// the delays.

#include "gui/hwtest/hwtest_tab.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <vector>

#include "core/hwtest/hwtest.h"
#include "../common/utility_gui_fixture.h"

namespace gui_hwtest_hwtest_tab_test {

namespace
{

// The test plays the user and the audio device in turn: it types values into the controls, starts
// the test, feeds the module frames from a simulated room, then asks the tab to refresh. Tab and
// module share the module structure, whose frame counter tells both sides the state: 0 right after
// the start, -1 once the test has finished. The tab shows results only after the refresh request,
// so that call must follow the loopback. The module is freed after the tab and the parameter
// object are destroyed.
class HwtestTabTest : public UtilityGuiTest
{
};

// Runs the started test: microphone 0 hears loudspeaker l one frame and
// l * 10 samples later, microphone 1 is silent.
void runLoopback(tTovixAlgCoreHwtest* ps)
{
    const int F = ps->iFrameshift;
    TestRows<float> mic(2, F, 0.0f), lsp(ps->iNumLsp, F, 0.0f);
    // Everything each loudspeaker has played so far, indexed by absolute sample number, so that
    // later frames can look back.
    std::vector<std::vector<float>> history(size_t(ps->iNumLsp));
    long t = 0;
    int iFrames = 0;
    // The frame limit ends the loop if the test never finishes; the caller then fails on its check
    // of the counter.
    while (ps->iFrameCounter != -1 && iFrames++ < 10000)
    {
        for (int n = 0; n < F; ++n)
        {
            float v = 0.0f;
            for (int l = 0; l < ps->iNumLsp; ++l)
            {
                // With F = 64, loudspeaker 1's sample 0 reaches the microphone at t + n = 74, that
                // is in the second frame (t = 64) at n = 10. Negative values mean that nothing has
                // arrived yet.
                const long s = t + n - F - 10 * l;
                if (s >= 0 && size_t(s) < history[size_t(l)].size())
                    v += 0.5f * history[size_t(l)][size_t(s)];
            }
            mic.data[0][size_t(n)] = v;
        }
        // The microphone frame is built before this call because the loudspeaker frame is only
        // known after it. That is why the simulated path cannot be shorter than one frame.
        TovixAlgCoreHwtestProcess(ps, mic.ptr(), lsp.ptr());
        for (int l = 0; l < ps->iNumLsp; ++l)
            history[size_t(l)].insert(history[size_t(l)].end(), lsp.data[size_t(l)].begin(), lsp.data[size_t(l)].end());
        t += F;
    }
}

}  // namespace

TEST_F(HwtestTabTest, StartControlsAndResultsAfterTheRefresh)
{
    tTovixAlgCoreHwtest* ps = TovixAlgCoreHwtestInit(psRoot, psRootProfiler, 2, 2, 512, 64, 44100.0f, 1024);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixHwtest tab(ps, nullptr, nullptr);
        EXPECT_EQ(tab.startButton()->text(), QStringLiteral("Start  test"));
        EXPECT_FALSE(tab.startButton()->isEnabled());
        tab.enableTest();
        EXPECT_TRUE(tab.startButton()->isEnabled());

        typeInto(tab.durationBox(), QStringLiteral("0.1"));
        EXPECT_FLOAT_EQ(ps->fDuration, 0.1f);
        // 0.1 s at 44100 Hz is 4410 samples, or 68.9 frames of 64; the fraction is dropped.
        EXPECT_EQ(ps->iNumFramesPerLsp, 68);
        EXPECT_EQ(tab.durationBox()->maximum(), 2.0);
        typeInto(tab.gainBox(), QStringLiteral("0.5"));
        EXPECT_FLOAT_EQ(ps->fGain, 0.5f);
        typeInto(tab.thresholdBox(), QStringLiteral("0.02"));
        EXPECT_FLOAT_EQ(ps->fThreshold, 0.02f);

        tab.startButton()->click();
        EXPECT_EQ(ps->iFrameCounter, 0);
        EXPECT_FALSE(tab.startButton()->isEnabled());
        // A start of processing during the test leaves the button off.
        tab.enableTest();
        EXPECT_FALSE(tab.startButton()->isEnabled());

        runLoopback(ps);
        ASSERT_EQ(ps->iFrameCounter, -1);
        // The refresh gives the button back, now that the counter is at -1, and carries the
        // results into the displays.
        tab.handleUpdateRequest(QString());
        EXPECT_TRUE(tab.startButton()->isEnabled());
        EXPECT_EQ(tab.micButtons()[0]->styleSheet(), TabAlgoStructureTovixHwtest::greenStyle());
        // Microphone 1 was fed zeros only, so it is the one part marked red. Both loudspeakers
        // stay green because microphone 0 heard each of them.
        EXPECT_EQ(tab.micButtons()[1]->styleSheet(), TabAlgoStructureTovixHwtest::redStyle());
        EXPECT_EQ(tab.lspButtons()[0]->styleSheet(), TabAlgoStructureTovixHwtest::greenStyle());
        EXPECT_EQ(tab.lspButtons()[1]->styleSheet(), TabAlgoStructureTovixHwtest::greenStyle());
        // Microphone 0: 64 and 74 samples; the latency is unknown.
        EXPECT_EQ(tab.delayEdit(0, 0)->text(), QString::number(double(64.0f / 44100.0f)));
        // Delays are shown in seconds: 74 / 44100 is about 0.001678.
        EXPECT_EQ(tab.delayEdit(0, 1)->text(), QString::number(double(float(74.0 / 44100.0))));
        EXPECT_EQ(tab.distanceEdit(0, 1)->text(), QStringLiteral("n/a"));
        EXPECT_EQ(tab.delayEdit(1, 0)->text(), QStringLiteral("n/a"));  // silent microphone
        EXPECT_TRUE(tab.delayEdit(1, 0)->isReadOnly());
        const QString qFile = reviewPicture("hwtest_results.png");
        if (!qFile.isEmpty())
        {
            tab.resize(1000, 500);
            // Brings the second tab to the front so that the picture shows that page.
            tab.findChild<QTabWidget*>()->setCurrentIndex(1);
            EXPECT_TRUE(tab.grab().save(qFile)) << qFile.toStdString();
        }

        tab.disableTest();
        EXPECT_FALSE(tab.startButton()->isEnabled());
    }
    {
        TovixAlgstructHwtest object(ps);
        EXPECT_NE(object.category(), nullptr);
        EXPECT_TRUE(object.generateIniText().isEmpty());
    }
    EXPECT_EQ(TovixAlgCoreHwtestFree(ps), 0);
}

}  // namespace gui_hwtest_hwtest_tab_test
