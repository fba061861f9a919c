// The data modem tab sends and reads while the modem runs its frames on
// another thread: every message arrives once, in order, nothing is counted
// lost, and (under ThreadSanitizer) no race is reported; it shows its counts
// while the modem is reset on another thread (as the start of processing
// resets the core on the init job).  The frame thread
// runs as far as the GUI side has granted frames (a package's worth a
// round, at most one round ahead of the GUI side, as the tab's timer ticks
// once a package), so the sink cannot run over because a thread was not
// scheduled; nothing waits on a clock.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "gui/uwsigpro/communication/uwd_tab.h"
#include "test_support.h"
#include "../../../core/uwsigpro/communication/uwd_fixture.h"

namespace
{

class UwdTabConcurrencyTest : public CoreRootTest
{
protected:
    // The communication top with the data modem of the fixture's modem file.
    std::unique_ptr<tTovixAlgCoreUwsigpro> makeModemTop()
    {
        writeConfigFile("sonar_processing_underwatercommunication.ini", "bUnderwaterDataCommEnabled = true\n");
        writeConfigFile("sonar_processing_underwater_data_comm.ini", UwdModemFile().text());
        auto made = std::make_unique<tTovixAlgCoreUwsigpro>();
        made->psUnderwaterCommunication =
            TovixAlgCoreUnderwaterCommunicationInit(psRoot, psRootProfiler, 256, 48000.0f, 2, 1, 1, 2, 1024);
        return made;
    }

    std::unique_ptr<tTovixAlgCoreUwsigpro> top;
    tTovixAlgCoreUwd* psModem = nullptr;

    // The top and its data modem (a fatal failure when either is missing).
    void makeModem()
    {
        top = makeModemTop();
        ASSERT_NE(top->psUnderwaterCommunication, nullptr);
        psModem = top->psUnderwaterCommunication->psDataComm;
        ASSERT_NE(psModem, nullptr);
    }

    // An empty message box, processing on.
    static void startTab(TabAlgStructTovixUwcUwd& tab)
    {
        tab.messageInput()->clear();
        tab.startProcessing();
    }
};

TEST_F(UwdTabConcurrencyTest, MessagesSentAndReadWhileFramesRunArriveOnceInOrder)
{
    ASSERT_NO_FATAL_FAILURE(makeModem());
    {
        TabAlgStructTovixUwcUwd tab(top.get(), nullptr, nullptr);
        startTab(tab);

        std::atomic<long> lCredit{0}, lDone{0};
        std::atomic<bool> bStop{false};
        std::thread frames([&] {
            while (!bStop.load())
            {
                if (lDone.load() < lCredit.load())
                {
                    TovixAlgCoreUwdProcess(psModem);
                    ++lDone;
                }
                else
                    std::this_thread::yield();
            }
        });

        const int kMessages = 300;
        QString sent;
        int iNext = 0;
        for (int round = 0; round < 4 * kMessages && iNext < kMessages; ++round)
        {
            // At most the last round's frames still to run: they run while
            // this round sends and reads.
            while (lDone.load() < lCredit.load() - 7)
                std::this_thread::yield();
            // Three characters a message: one package of 28 bits.
            const QString msg = QStringLiteral("%1;").arg(iNext % 100, 2, 10, QLatin1Char('0'));
            tab.messageInput()->setPlainText(msg);
            tab.sendButton()->click();
            if (tab.messageInput()->toPlainText().isEmpty())
            {
                sent += msg;
                ++iNext;
            }
            tab.displayReceivedMessages();
            lCredit += 7;  // one package's frames
        }
        // Let the frame thread finish what was granted, then read the rest.
        lCredit += 7 * 8;
        while (lDone.load() < lCredit.load())
            std::this_thread::yield();
        bStop.store(true);
        frames.join();
        tab.displayReceivedMessages();

        EXPECT_EQ(iNext, kMessages);
        EXPECT_EQ(tab.receivedText()->toPlainText(), sent);
        EXPECT_EQ(tab.overruns(), 0);
        EXPECT_EQ(psModem->psDecoder->iNumPackagesLost, 0);
        EXPECT_EQ(psModem->psDecoder->iNumPackagesReceived, kMessages);
        EXPECT_EQ(psModem->psCoder->iNumPackagesSent, kMessages);
        EXPECT_EQ(tab.lostLabel()->text(), QStringLiteral("Data packages lost: 0"));
        tab.stopProcessing();
    }
    EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(top->psUnderwaterCommunication), 0);
}

// The counts are shown while another thread resets the modem again and
// again (the thread sanitizer reports a plain store of a reset to what the
// tab loads); afterwards the tab shows the reset's zeros.
TEST_F(UwdTabConcurrencyTest, CountsShownWhileTheModemIsResetOnAnotherThread)
{
    ASSERT_NO_FATAL_FAILURE(makeModem());
    {
        TabAlgStructTovixUwcUwd tab(top.get(), nullptr, nullptr);
        startTab(tab);
        // One message through, shown in every count.
        tab.messageInput()->setPlainText(QStringLiteral("42;"));
        tab.sendButton()->click();
        for (int f = 0; f < 7 * 8 && psModem->psDecoder->iNumPackagesReceived < 1; ++f)
            TovixAlgCoreUwdProcess(psModem);
        tab.displayReceivedMessages();
        ASSERT_EQ(tab.receivedLabel()->text(), QStringLiteral("Data packages received: 1"));
        ASSERT_EQ(tab.sentLabel()->text(), QStringLiteral("Data packages sent: 1"));

        std::atomic<bool> bDone{false};
        std::thread resets([&] {
            for (int i = 0; i < 2000; ++i)
                TovixAlgCoreUwdReset(psModem);
            bDone.store(true);
        });
        while (!bDone.load())
            tab.displayReceivedMessages();
        resets.join();
        tab.displayReceivedMessages();
        EXPECT_EQ(tab.receivedLabel()->text(), QStringLiteral("Data packages received: 0"));
        EXPECT_EQ(tab.sentLabel()->text(), QStringLiteral("Data packages sent: 0"));
        EXPECT_EQ(tab.codedLabel()->text(), QStringLiteral("Data packages coded: 0"));
        EXPECT_EQ(tab.lostLabel()->text(), QStringLiteral("Data packages lost: 0"));
        tab.stopProcessing();
    }
    EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(top->psUnderwaterCommunication), 0);
}

}  // namespace
