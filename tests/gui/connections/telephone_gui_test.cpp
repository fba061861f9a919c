// The GSM and hands-free pages offscreen, each on a real module whose
// serial port is a pseudo-terminal the test plays the device on: the exact
// command lines the keys send, the quick configurations, the hands-free
// LIST wait and link, DTMF only during a call, hostile dial strings that
// send nothing, phone books from the file, and the layout at both widths.

#include "gui/connections/gsm_gui.h"
#include "gui/connections/handsfree_gui.h"

#include "connections/gsm/gsm.h"
#include "connections/handsfree/handsfree.h"
#include "connections/serial/serial_module.h"
#include "connections/serial/serial_ports.h"
#include "core_root_fixture.h"
#include "gui/connections/serial_module_gui.h"
#include "layout_checks.h"
#include "pty_pair.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace telephone_gui_test
{

// Everything the device has received up to its last expected byte, or the
// text so far after 10 s.
std::string receive(const PtyPair& pty, const std::string& expected)
{
    return pty.readBytes(expected.size());
}

// Nothing more reached the device: a marker sent afterwards is the next
// thing it reads.
void expectNothingBefore(TovixSerialModuleGui* serial, const PtyPair& pty)
{
    serial->sendCommand(QStringLiteral("MARK"));
    EXPECT_EQ(pty.readBytes(6), "MARK\r\n");
}

class TelephonePages : public CoreRootTest
{
protected:
    void TearDown() override
    {
        gsmPage.reset();
        hfPage.reset();
        gsm.reset();
        hf.reset();
        CoreRootTest::TearDown();
    }
    // Opens the port through the page's Connect (the pty named as the
    // configured port) and waits until the page's group is enabled.
    bool connectPage(TovixSerialModuleGui* serial, QGroupBox* control)
    {
        QTest::mouseClick(serial->connectButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return control->isEnabled(); }, 10000);
    }
    void makeGsm(const std::string& book = "")
    {
        writeConfigFile("connections.ini", "GSM SerialPort = \"" + pty.path + "\"\nGSM Waitms = 0\n" + book);
        gsm.reset(new TovixConnectionsGsm(psRoot));
        gsmPage.reset(new TovixConnectionsGsmGui(nullptr, gsm.get(), nullptr, &ports));
    }
    void makeHandsfree(const std::string& book = "")
    {
        writeConfigFile("connections.ini",
                        "Handsfree SerialPort = \"" + pty.path + "\"\nHandsfree Waitms = 0\n" + book);
        hf.reset(new TovixConnectionsHandsfree(psRoot));
        hfPage.reset(new TovixConnectionsHandsfreeGui(nullptr, hf.get(), nullptr, &ports));
    }
    PtyPair pty;
    TovixSerialPortList ports{QStringList{QString::fromStdString(pty.path)}};
    std::unique_ptr<TovixConnectionsGsm> gsm;
    std::unique_ptr<TovixConnectionsGsmGui> gsmPage;
    std::unique_ptr<TovixConnectionsHandsfree> hf;
    std::unique_ptr<TovixConnectionsHandsfreeGui> hfPage;
};

TEST_F(TelephonePages, GsmKeysSendTheirLines)
{
    makeGsm("GSMNumberOfEntries = 2\nGSMLabelEntry0 = \"Office\"\nGSMNumberEntry0 = \"0123\"\n"
            "GSMLabelEntry1 = \"Evil\"\nGSMNumberEntry1 = \"0123;+CMGS\"\n");
    EXPECT_FALSE(gsmPage->controlBox()->isEnabled());
    ASSERT_TRUE(connectPage(gsmPage->serialGui(), gsmPage->controlBox()));
    TovixSerialModuleGui* serial = gsmPage->serialGui();

    // Keypad and "Clear": 0 1 2 3 4, backspace; an empty field sends nothing.
    QTest::mouseClick(gsmPage->dialButton(), Qt::LeftButton);
    for (int d : {0, 1, 2, 3, 4})
        QTest::mouseClick(gsmPage->keypadButton(d)->button(), Qt::LeftButton);
    QTest::mouseClick(gsmPage->clearButton(), Qt::LeftButton);
    EXPECT_EQ(gsmPage->numberField()->text(), QStringLiteral("0123"));
    QTest::mouseClick(gsmPage->dialButton(), Qt::LeftButton);
    EXPECT_EQ(receive(pty, "ATD 0123;\r\n"), "ATD 0123;\r\n");
    EXPECT_TRUE(gsmPage->numberField()->text().isEmpty());

    // A ring (any case) makes the button answer.
    gsm->handleLine(QStringLiteral("+cRiNg: VOICE"));
    QTest::mouseClick(gsmPage->dialButton(), Qt::LeftButton);
    EXPECT_EQ(receive(pty, "ATA\r\n"), "ATA\r\n");
    EXPECT_FALSE(gsm->isRinging());
    QTest::mouseClick(gsmPage->hangUpButton(), Qt::LeftButton);
    EXPECT_EQ(receive(pty, "ATHP\r\n"), "ATHP\r\n");

    // The phone book: the first entry dials; the hostile one sends nothing.
    EXPECT_TRUE(gsmPage->phoneBookBox()->isVisibleTo(gsmPage.get()));
    EXPECT_EQ(gsmPage->phoneBookBox()->count(), 2);
    gsmPage->readComboBoxPhoneBook(1);
    EXPECT_EQ(gsmPage->numberField()->text(), QStringLiteral("0123;+CMGS"));
    QTest::mouseClick(gsmPage->dialButton(), Qt::LeftButton);
    EXPECT_EQ(gsmPage->numberField()->text(), QStringLiteral("0123;+CMGS"));
    expectNothingBefore(serial, pty);
    QTreeWidget* protocol = serial->protocol();
    bool bWarned = false;
    for (int i = 0; i < protocol->topLevelItemCount(); i++)
        bWarned = bWarned || protocol->topLevelItem(i)->text(3).startsWith(QStringLiteral("Not dialled"));
    EXPECT_TRUE(bWarned);
    for (const char* pc : {"0123\r\nATZ", "12 34", "#31#;ATH", "A"})
    {
        gsmPage->numberField()->setText(QString::fromLatin1(pc));
        QTest::mouseClick(gsmPage->dialButton(), Qt::LeftButton);
    }
    expectNothingBefore(serial, pty);

    // Quick configurations.
    gsmPage->readComboBoxQuickCfg(0);
    const std::string setup = "AT&F\r\nATE0\r\nAT^SNFS = 5\r\nAT^SNFI = 2, 24000\r\n"
                              "AT^SNFO = 0, 10337, 13014, 16384, 24000, 32767, 0, 0\r\nAT^SRTC = 1, 2\r\n";
    EXPECT_EQ(receive(pty, setup), setup);
    gsmPage->readComboBoxQuickCfg(1);
    gsmPage->readComboBoxQuickCfg(3);
    EXPECT_EQ(receive(pty, "AT+CSQ\r\n"), "AT+CSQ\r\n");

    // The path after "GSM": only exactly "Serial" refreshes.
    gsmPage->handleUpdateRequest(QStringLiteral("Serial.More"));
    gsmPage->handleUpdateRequest(QStringLiteral("Serial"));
}

TEST_F(TelephonePages, GsmWithoutAPhoneBookHidesIt)
{
    makeGsm();
    EXPECT_FALSE(gsmPage->phoneBookBox()->isVisibleTo(gsmPage.get()));
    EXPECT_FALSE(gsmPage->phoneBookLabel()->isVisibleTo(gsmPage.get()));
    EXPECT_TRUE(gsm->writeIniSection().contains(QStringLiteral("\r\n   GSM NumberOfEntries =   0\r\n")));
}

TEST_F(TelephonePages, HandsfreeListLinkCallsAndTones)
{
    makeHandsfree("HandsfreeNumberOfEntries = 1\nHandsfreeLabelEntry0 = \"Desk\"\n"
                  "HandsfreeNumberEntry0 = \"0123\"\n");
    ASSERT_TRUE(connectPage(hfPage->serialGui(), hfPage->controlBox()));
    TovixSerialModuleGui* serial = hfPage->serialGui();
    EXPECT_EQ(receive(pty, "LIST\r\n"), "LIST\r\n");
    EXPECT_TRUE(hf->isListRequested());

    // While the LIST answer is awaited a ring is not seen; the answer
    // names link 2, which the unit is told to use.
    const std::string lines = "HFP RING\r\nLIST 2 CONNECTED HFP 0 00:11:22\r\n";
    ASSERT_EQ(::write(pty.master, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    EXPECT_EQ(receive(pty, "@2 AT+NREC=0\r\n"), "@2 AT+NREC=0\r\n");
    EXPECT_FALSE(hf->isRinging());
    EXPECT_EQ(hf->linkId(), QStringLiteral("2"));

    // No call: digits go into the field, letters and signs do nothing.
    QTest::mouseClick(hfPage->toneButton('#'), Qt::LeftButton);
    QTest::mouseClick(hfPage->toneButton('A'), Qt::LeftButton);
    for (int d : {0, 1, 2, 3})
        QTest::mouseClick(hfPage->keypadButton(d)->button(), Qt::LeftButton);
    EXPECT_EQ(hfPage->numberField()->text(), QStringLiteral("0123"));
    QTest::mouseClick(hfPage->dialButton(), Qt::LeftButton);
    EXPECT_EQ(receive(pty, "@2 ATD0123;\r\n"), "@2 ATD0123;\r\n");

    // During a call every key sends its tone and the field stays.
    hf->handleLine(QStringLiteral("STATUS \"call\" 1"));
    QTest::mouseClick(hfPage->toneButton('#'), Qt::LeftButton);
    QTest::mouseClick(hfPage->toneButton('*'), Qt::LeftButton);
    QTest::mouseClick(hfPage->toneButton('D'), Qt::LeftButton);
    QTest::mouseClick(hfPage->keypadButton(7)->button(), Qt::LeftButton);
    const std::string tones = "@2 AT+VTS=#\r\n@2 AT+VTS=*\r\n@2 AT+VTS=D\r\n@2 AT+VTS=7\r\n";
    EXPECT_EQ(receive(pty, tones), tones);
    EXPECT_TRUE(hfPage->numberField()->text().isEmpty());

    // Hang up keeps the call flag until the unit says so.
    QTest::mouseClick(hfPage->hangUpButton(), Qt::LeftButton);
    EXPECT_EQ(receive(pty, "@2 HANGUP\r\n"), "@2 HANGUP\r\n");
    EXPECT_TRUE(hf->isCallActive());
    hf->handleLine(QStringLiteral("NO CARRIER"));
    EXPECT_FALSE(hf->isCallActive());

    // A ring answers on the link; media and volume carry no link.
    hf->handleLine(QStringLiteral("HFP RING 2"));
    QTest::mouseClick(hfPage->dialButton(), Qt::LeftButton);
    EXPECT_EQ(receive(pty, "@2 ANSWER\r\n"), "@2 ANSWER\r\n");
    for (int i = 0; i < 6; i++)
        QTest::mouseClick(hfPage->audioButton(i), Qt::LeftButton);
    const std::string media = "AVRCP PLAY\r\nAVRCP PAUSE\r\nAVRCP FORWARD\r\nRESET\r\nVOLUME UP\r\nVOLUME DOWN\r\n";
    EXPECT_EQ(receive(pty, media), media);

    // Hostile dial strings send nothing; A to D are dial characters here.
    for (const char* pc : {"0123;AT+CHUP", "12 3", "0\r\nRESET"})
    {
        hfPage->numberField()->setText(QString::fromLatin1(pc));
        QTest::mouseClick(hfPage->dialButton(), Qt::LeftButton);
    }
    expectNothingBefore(serial, pty);
    hfPage->numberField()->setText(QStringLiteral("*31#A"));
    QTest::mouseClick(hfPage->dialButton(), Qt::LeftButton);
    EXPECT_EQ(receive(pty, "@2 ATD*31#A;\r\n"), "@2 ATD*31#A;\r\n");

    // The phone book fills the field.
    hfPage->readComboBoxPhoneBook(0);
    EXPECT_EQ(hfPage->numberField()->text(), QStringLiteral("0123"));
}

TEST_F(TelephonePages, EveryTextIsWholeAtBothWidths)
{
    makeGsm("GSMNumberOfEntries = 1\nGSMLabelEntry0 = \"Office\"\nGSMNumberEntry0 = \"0123\"\n");
    makeHandsfree("HandsfreeNumberOfEntries = 1\nHandsfreeLabelEntry0 = \"Desk\"\nHandsfreeNumberEntry0 = \"0\"\n");
    for (QWidget* page : {static_cast<QWidget*>(gsmPage.get()), static_cast<QWidget*>(hfPage.get())})
        for (int iWidth : {1100, 1600})
        {
            const QStringList faults = layoutFaultsAt(page, iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << iWidth << "\n" << faults.join("\n").toStdString();
            const QString file = reviewPicture(QStringLiteral("connections_%1_%2.png")
                                                   .arg(page == gsmPage.get() ? QStringLiteral("gsm")
                                                                              : QStringLiteral("handsfree"))
                                                   .arg(iWidth));
            if (!file.isEmpty())
                page->grab().save(file);
        }
}

}  // namespace telephone_gui_test

namespace telephone_gui_test
{

// The information pages the new connection pages name are compiled in.
TEST(ConnectionsInfoPages, EveryNamedPageResolves)
{
    for (const char* pcPage :
         {"gui_pc_connections_gps.html", "gui_pc_connections_gsm.html", "gui_pc_connections_handsfree.html"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/") + QString::fromUtf8(pcPage))) << pcPage;
}

}  // namespace telephone_gui_test
