// The data modem tab on a real communication node under a top struct: the
// "Hello World!" loop typed and read back, counters, a sink that ran over,
// the timer interval, stop and clear, channel bytes as plain text, and the
// node's file written, read by a fresh node and written again.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/uwsigpro.h"
#include "core_root_fixture.h"
#include "gui/uwsigpro/communication/underwater_communication_algstruct.h"
#include "gui/uwsigpro/communication/uwd_tab.h"
#include "app/widgets/overview_page.h"
#include "layout_checks.h"
#include "overview_layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"
#include "../../../core/uwsigpro/communication/uwd_fixture.h"

namespace
{

const int kTabFrame = 256;

class UwdTabTest : public CoreRootTest
{
protected:
    bool start(const std::string& node, const UwdModemFile& modem)
    {
        writeConfigFile("sonar_processing_underwatercommunication.ini", node);
        writeConfigFile("sonar_processing_underwater_data_comm.ini", modem.text());
        m_top.reset(new tTovixAlgCoreUwsigpro());
        m_top->psUnderwaterCommunication =
            TovixAlgCoreUnderwaterCommunicationInit(psRoot, psRootProfiler, kTabFrame, 48000.0f, 2, 1, 1, 2, 4 * kTabFrame);
        return m_top->psUnderwaterCommunication != nullptr;
    }
    void TearDown() override
    {
        m_tab.reset();
        if (m_top && m_top->psUnderwaterCommunication != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(m_top->psUnderwaterCommunication), 0);
        }
        m_top.reset();
        CoreRootTest::TearDown();
    }
    tTovixAlgCoreUwd* modem() const { return m_top->psUnderwaterCommunication->psDataComm; }
    void frames(int n)
    {
        for (int f = 0; f < n; ++f)
            TovixAlgCoreUwdProcess(modem());
    }
    std::unique_ptr<tTovixAlgCoreUwsigpro> m_top;
    std::unique_ptr<TabAlgStructTovixUwcUwd> m_tab;
};

TEST_F(UwdTabTest, HelloWorldTypedArrivesAsTextWithTheCountersInAgreement)
{
    ASSERT_TRUE(start("bUnderwaterDataCommEnabled = true\n", UwdModemFile()));
    m_tab.reset(new TabAlgStructTovixUwcUwd(m_top.get(), nullptr, nullptr));
    EXPECT_EQ(m_tab->messageInput()->toPlainText(), QStringLiteral("Hello World!"));
    m_tab->sendButton()->click();
    EXPECT_TRUE(m_tab->messageInput()->toPlainText().isEmpty());
    // The bits the coder got: 'H' = 0x48 least significant bit first.
    const T_INT* pb = modem()->psCoder->pbSourceBuffer;
    EXPECT_EQ(std::vector<T_INT>(pb, pb + 8), (std::vector<T_INT>{0, 0, 0, 1, 0, 0, 1, 0}));
    // Package j starts in frame 7 j and is decided in frame 7 j + 6 (the
    // modem's own test); the tab reads every pending package each tick.
    frames(7);
    m_tab->displayReceivedMessages();
    EXPECT_EQ(m_tab->receivedText()->toPlainText(), QStringLiteral("Hel"));  // 28 bits: 3 characters and 4 carried
    frames(3 * 7);
    m_tab->displayReceivedMessages();
    EXPECT_EQ(m_tab->receivedText()->toPlainText(), QStringLiteral("Hello World!"));
    EXPECT_EQ(m_tab->sentLabel()->text(), QStringLiteral("Data packages sent: 4"));
    EXPECT_EQ(m_tab->codedLabel()->text(), QStringLiteral("Data packages coded: 4"));
    EXPECT_EQ(m_tab->receivedLabel()->text(), QStringLiteral("Data packages received: 4"));
    EXPECT_EQ(m_tab->lostLabel()->text(), QStringLiteral("Data packages lost: 0"));
    // A second message starts cleanly after the first one's padding.
    m_tab->messageInput()->setPlainText(QString::fromLatin1("\xe9t\xe9"));  // Latin-1 "été"
    m_tab->sendButton()->click();
    frames(7);
    m_tab->displayReceivedMessages();
    EXPECT_EQ(m_tab->receivedText()->toPlainText(), QString::fromLatin1("Hello World!\xe9t\xe9"));

    // Clear: the text at once, the counters as a request the next frame serves.
    m_tab->clearButton()->click();
    EXPECT_TRUE(m_tab->receivedText()->toPlainText().isEmpty());
    EXPECT_EQ(m_tab->receivedLabel()->text(), QStringLiteral("Data packages received: 0"));
    EXPECT_EQ(modem()->psDecoder->iNumPackagesReceived, 5);
    frames(1);
    EXPECT_EQ(modem()->psDecoder->iNumPackagesReceived, 0);
    EXPECT_EQ(m_tab->sentLabel()->text(), QStringLiteral("Data packages sent: 5"));  // only the two counters cleared

    // Stop (processing has stopped): labels to 0, the modem reset, the text kept.
    m_tab->messageInput()->setPlainText(QStringLiteral("kept"));  // 32 bits: two packages
    m_tab->sendButton()->click();
    frames(2 * 7);
    m_tab->displayReceivedMessages();
    m_tab->stopProcessing();
    EXPECT_EQ(m_tab->receivedText()->toPlainText(), QStringLiteral("kept"));
    for (QLabel* p : {m_tab->sentLabel(), m_tab->codedLabel(), m_tab->receivedLabel(), m_tab->lostLabel()})
        EXPECT_TRUE(p->text().endsWith(QStringLiteral(": 0"))) << p->text().toStdString();
    EXPECT_EQ(modem()->psCoder->iNumPackagesSent, 0);
    EXPECT_EQ(TovixAlgCoreUwdFreePackages(modem()->psCoder), 7);
}

// "pcMessageOnStart": the first start sends it once the modem ran a frame
// since its reset (at start-up the hooks come before the core's reset),
// the typed input stays; each message received is said once at info level
// with its control characters shown as '?'; a second start sends nothing.
TEST_F(UwdTabTest, MessageOnStartIsSentOnceAndEveryReceivedMessageIsSaid)
{
    UwdModemFile file;
    std::string text = file.text() + "pcMessageOnStart = \"Start!\"\n";
    writeConfigFile("sonar_processing_underwatercommunication.ini", "bUnderwaterDataCommEnabled = true\n");
    writeConfigFile("sonar_processing_underwater_data_comm.ini", text);
    m_top.reset(new tTovixAlgCoreUwsigpro());
    m_top->psUnderwaterCommunication =
        TovixAlgCoreUnderwaterCommunicationInit(psRoot, psRootProfiler, kTabFrame, 48000.0f, 2, 1, 1, 2, 4 * kTabFrame);
    ASSERT_NE(m_top->psUnderwaterCommunication, nullptr);
    EXPECT_STREQ(modem()->pcMessageOnStart, "Start!");
    MessageCapture messages;
    m_tab.reset(new TabAlgStructTovixUwcUwd(m_top.get(), nullptr, nullptr));
    m_tab->startProcessing();
    m_tab->displayReceivedMessages();  // no frame since the reset yet
    EXPECT_EQ(TovixAlgCoreUwdFreePackages(modem()->psCoder), 7);
    EXPECT_EQ(TovixAlgCoreUwdReset(modem()), 0);  // the start's reset
    m_tab->displayReceivedMessages();
    EXPECT_EQ(TovixAlgCoreUwdFreePackages(modem()->psCoder), 7);
    frames(1);
    m_tab->displayReceivedMessages();
    EXPECT_EQ(TovixAlgCoreUwdFreePackages(modem()->psCoder), 5);  // 48 bits: two packages
    EXPECT_EQ(m_tab->messageInput()->toPlainText(), QStringLiteral("Hello World!"));
    frames(2 * 7);
    m_tab->displayReceivedMessages();
    EXPECT_EQ(m_tab->receivedText()->toPlainText(), QStringLiteral("Start!"));
    EXPECT_EQ(messages.count("Data modem received: \"Start!\"", TOVIX_MESSAGE_INFO), 1) << messages.dump();
    // A typed message with a tab character: said with '?'.
    m_tab->messageInput()->setPlainText(QStringLiteral("a\tb"));
    m_tab->sendButton()->click();
    frames(7);
    m_tab->displayReceivedMessages();
    EXPECT_EQ(messages.count("Data modem received: \"a?b\"", TOVIX_MESSAGE_INFO), 1) << messages.dump();
    // Stop and start again: the start message is not sent a second time.
    m_tab->stopProcessing();
    m_tab->startProcessing();
    frames(1);
    m_tab->displayReceivedMessages();
    EXPECT_EQ(TovixAlgCoreUwdFreePackages(modem()->psCoder), 7);
    EXPECT_EQ(messages.count("Data modem received:"), 2);
}

TEST_F(UwdTabTest, RefusedMessageStaysAndAnOverrunSinkCountsItsPackagesAsLost)
{
    UwdModemFile file;
    file.iBuffer = 4;  // 3 packages wait at most; the sink holds 4
    ASSERT_TRUE(start("bUnderwaterDataCommEnabled = true\n", file));
    m_tab.reset(new TabAlgStructTovixUwcUwd(m_top.get(), nullptr, nullptr));
    const QString longText = QStringLiteral("This needs more than three packages.");
    m_tab->messageInput()->setPlainText(longText);
    m_tab->sendButton()->click();
    EXPECT_EQ(m_tab->messageInput()->toPlainText(), longText);
    EXPECT_EQ(modem()->psCoder->iNumPackagesCoded, 0);
    EXPECT_EQ(modem()->psCoder->iSourceWriteIndex, 0);

    // Eight packages (3 characters each) while the tab does not look: the
    // sink of 4 ran over; they count as lost, the next ones read cleanly.
    for (int k = 0; k < 8; ++k)
    {
        m_tab->messageInput()->setPlainText(QStringLiteral("abc"));
        m_tab->sendButton()->click();
        ASSERT_TRUE(m_tab->messageInput()->toPlainText().isEmpty()) << k;
        frames(7);
    }
    m_tab->displayReceivedMessages();
    EXPECT_EQ(m_tab->overruns(), 8);
    EXPECT_EQ(m_tab->lostLabel()->text(), QStringLiteral("Data packages lost: 8"));
    EXPECT_TRUE(m_tab->receivedText()->toPlainText().isEmpty());
    // Two packages read in one tick after a pause of two: both arrive.
    for (const char* pc : {"xyz", "uvw"})
    {
        m_tab->messageInput()->setPlainText(QLatin1String(pc));
        m_tab->sendButton()->click();
        frames(7);
    }
    m_tab->displayReceivedMessages();
    EXPECT_EQ(m_tab->receivedText()->toPlainText(), QStringLiteral("xyzuvw"));
    EXPECT_EQ(m_tab->lostLabel()->text(), QStringLiteral("Data packages lost: 8"));
}

TEST_F(UwdTabTest, ChannelBytesAreShownAsPlainTextAndTheTimerNeverDividesByZero)
{
    UwdModemFile file;
    ASSERT_TRUE(start("bUnderwaterDataCommEnabled = true\n", file));
    m_tab.reset(new TabAlgStructTovixUwcUwd(m_top.get(), nullptr, nullptr));
    const QString markup = QStringLiteral("<b>x</b>&amp;<img src=a>");
    m_tab->messageInput()->setPlainText(markup);
    m_tab->sendButton()->click();
    for (int k = 0; k < 7; ++k)  // one tick a package, as the timer runs
    {
        frames(7);
        m_tab->displayReceivedMessages();
    }
    EXPECT_EQ(m_tab->receivedText()->toPlainText(), markup);

    // One tick per package duration (S L + N) / fs: 1,600 / 48 kHz = 33 ms;
    // a rate below the package length (10 bit/s, 32 bits) gives 3.2 s, not
    // a division by zero.
    struct Case
    {
        int iRate, iPackageLength;
        float fs;
        int iMs;
    };
    const Case cases[] = {{1000, 1600, 48000.0f, 33}, {10, 4800 * 32 + 64, 48000.0f, 3201}, {1, 10, 1e6f, 1}};
    for (const Case& c : cases)
    {
        tTovixAlgCoreUwdGenerator g = {};
        g.iDatarate = c.iRate;
        g.iPackageDataLength = 32;
        g.iPackageLength = c.iPackageLength;
        g.fSampleRate = c.fs;
        EXPECT_EQ(TabAlgStructTovixUwcUwd::displayIntervalMs(&g), c.iMs) << c.iRate;
    }
    m_tab->startProcessing();
    EXPECT_TRUE(m_tab->displayTimer()->isActive());
    EXPECT_EQ(m_tab->displayTimer()->interval(), 33);
    m_tab->stopProcessing();
    EXPECT_FALSE(m_tab->displayTimer()->isActive());

    // The parameter pages show the two sets.
    const QStringList rx = TabAlgStructTovixUwcUwdParameters::texts(modem()->psGeneratorReceiving);
    ASSERT_EQ(rx.size(), 12);
    EXPECT_EQ(rx[0], QStringLiteral("Frameshift: 256 samples"));
    EXPECT_EQ(rx[2], QStringLiteral("Signal frequency band Start: 4000 Hz"));
    EXPECT_EQ(rx[5], QStringLiteral("Data rate: 1000 Bit/s"));
    EXPECT_EQ(rx[11], QStringLiteral("Parity Check: yes"));
    ASSERT_EQ(m_tab->pages()->count(), 4);
    const char* const titles[] = {"Main", "Messenger", "Receiver", "Sender"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_tab->pages()->tabText(i), QLatin1String(titles[i]));
    EXPECT_EQ(m_tab->pages()->currentIndex(), 0);
    // The diagram's boxes sit on the switches of receiver, decoder (twice),
    // coder (twice), sender and the modem; only receiver, sender and
    // messenger blocks open pages.
    TabAlgoStructureCommonOverviewGui* o = m_tab->mainPage();
    ASSERT_EQ(o->checkBoxes().size(), 7u);
    ASSERT_EQ(o->pushButtons().size(), 7u);
    const bool enabled[] = {true, false, false, false, false, true, true};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(o->pushButtons()[size_t(i)]->isEnabled(), enabled[i]) << i;
    tTovixAlgCoreUwd* ps = modem();
    T_BOOL* const flags[] = {&ps->psReceiver->bActive, &ps->psDecoder->bActive, &ps->psDecoder->bActive,
                             &ps->psCoder->bActive,    &ps->psCoder->bActive,   &ps->psSender->bActive,
                             &ps->bActive};
    for (int i : {0, 1, 3, 5, 6})
    {
        ASSERT_EQ(*flags[i], 1) << i;
        o->checkBoxes()[size_t(i)]->click();
        EXPECT_EQ(*flags[i], 0) << i;
        o->checkBoxes()[size_t(i)]->click();
        EXPECT_EQ(*flags[i], 1) << i;
    }
    for (int w : {1100, 1600})
    {
        const QStringList faults = overviewFaultsAt(m_tab.get(), w, 650);
        EXPECT_TRUE(faults.isEmpty()) << w << ": " << faults.join(QStringLiteral("\n")).toStdString();
    }
    EXPECT_TRUE(m_tab->grab().save(reviewPicture(QStringLiteral("uwcomm_data_modem_main.png"))));
    m_tab->pages()->setCurrentIndex(1);

    m_tab->resize(900, 600);
    EXPECT_TRUE(layoutFaultsAt(m_tab.get(), 900, 600).isEmpty())
        << layoutFaultsAt(m_tab.get(), 900, 600).join(QStringLiteral("\n")).toStdString();
    EXPECT_TRUE(m_tab->grab().save(reviewPicture(QStringLiteral("uwcomm_data_modem_messenger.png"))));
}

TEST_F(UwdTabTest, CommunicationFileWrittenReadByAFreshNodeAndWrittenAgainIsIdentical)
{
    const QDateTime when(QDate(2026, 12, 17), QTime(4, 5));
    struct Case
    {
        const char* pcFile;
        const char* pcTail;  // the lines after the header
    };
    const Case cases[] = {
        {"bUnderwaterDataCommEnabled = true\n",
         "bCommunicationActive = true\r\n"
         "\r\n"
         "%-----------------------------------------------------------------------------------------------------------------\r\n"
         "% Enable or disable individual modules (set to 'true' or 'false')\r\n"
         "%-----------------------------------------------------------------------------------------------------------------\r\n"
         "bUnderwaterSpeechCommEnabled                                          = false \r\n"
         "bUnderwaterDataCommEnabled                                            = true \r\n"
         "bUnderwaterDataCommActive                                        = true \r\n"},
        {"bCommunicationActive = false\n",
         "bCommunicationActive = false\r\n"
         "\r\n"
         "%-----------------------------------------------------------------------------------------------------------------\r\n"
         "% Enable or disable individual modules (set to 'true' or 'false')\r\n"
         "%-----------------------------------------------------------------------------------------------------------------\r\n"
         "bUnderwaterSpeechCommEnabled                                          = false \r\n"
         "bUnderwaterDataCommEnabled                                            = false \r\n"},
        {"bUnderwaterSpeechCommEnabled = true\nbAnalogCommEnabled = false\nbMadCommEnabled = false\n"
         "bUnderwaterSpeechCommActive = false\n",
         "bCommunicationActive = true\r\n"
         "\r\n"
         "%-----------------------------------------------------------------------------------------------------------------\r\n"
         "% Enable or disable individual modules (set to 'true' or 'false')\r\n"
         "%-----------------------------------------------------------------------------------------------------------------\r\n"
         "bUnderwaterSpeechCommEnabled                                          = true \r\n"
         "bUnderwaterSpeechCommActive                                        = false \r\n"
         "bAnalogCommEnabled                                                 = false \r\n"
         "bMadCommEnabled                                                    = false \r\n"
         "bUnderwaterDataCommEnabled                                            = false \r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcFile);
        ASSERT_TRUE(start(c.pcFile, UwdModemFile()));
        QString first;
        {
            TovixAlgstructUnderwaterCommunication object(m_top->psUnderwaterCommunication);
            first = object.iniText(when);
        }
        const QString head = QStringLiteral("% ToVIX configuration file --- Settings of the underwater communication module");
        EXPECT_TRUE(first.contains(head));
        EXPECT_TRUE(first.contains(QStringLiteral("% Date of generation: 17.12.2026\r\n% Time of generation: 04:05 h\r\n")));
        EXPECT_TRUE(first.endsWith(QStringLiteral("% Module activation\r\n"
                                                  "%-----------------------------------------------------------------------------------------------------------------\r\n") +
                                   QLatin1String(c.pcTail)))
            << first.toStdString();
        // A fresh node from the written file writes it again unchanged (the
        // speech node's two telephony switches are in the file, so it asks
        // for the same variants).
        writeConfigFile("sonar_processing_underwatercommunication.ini", first.toStdString());
        tTovixAlgCoreUnderwaterCommunication* psFresh =
            TovixAlgCoreUnderwaterCommunicationInit(psRoot, psRootProfiler, kTabFrame, 48000.0f, 2, 1, 1, 2, 4 * kTabFrame);
        ASSERT_NE(psFresh, nullptr);
        {
            TovixAlgstructUnderwaterCommunication again(psFresh);
            EXPECT_EQ(again.iniText(when), first);
        }
        EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(psFresh), 0);
        EXPECT_EQ(TovixAlgCoreUnderwaterCommunicationFree(m_top->psUnderwaterCommunication), 0);
        m_top->psUnderwaterCommunication = nullptr;
    }
}

}  // namespace
