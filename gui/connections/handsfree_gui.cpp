/*
 * Turns clicks on the hands-free page into text commands for the serial port. Call commands and
 * tones pass through handsfreeLinked, which puts the phone's link id in front; media, volume,
 * reset and list commands go out without it. What a dial or tone key does depends on the module's
 * ringing and call state at the moment of the click, so the page keeps no call state of its own.
 * The controls work only between the port's connected and disconnected reports, as
 * connectionStatusChanged switches their common group box.
 */
#include "gui/connections/handsfree_gui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "connections/handsfree/handsfree.h"
#include "connections/serial/serial_module.h"
#include "gui/connections/serial_module_gui.h"

namespace
{

const char* const kHandsfreeInfoPage = "qrc:/res/gui_pc_connections_handsfree.html";
// The position in this array ties a tone button together: m_apTones, aTones, aiRow and aiColumn
// use the same order. There is no terminating zero, so it cannot be handed to string functions.
const char kHandsfreeTones[6] = {'A', 'B', 'C', 'D', '#', '*'};

// A push button of at least the page's height, as wide as the style's
// text needs (a fixed size cuts it).
QPushButton* handsfreeButton(const QString& text, int iHeight, const char* pcColour, QWidget* pParent)
{
    QPushButton* b = new QPushButton(text, pParent);
    b->setMinimumHeight(iHeight);
    if (pcColour != nullptr)
        b->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(pcColour)));
    return b;
}

// The link id is read anew for each command, so a command goes to the link the module holds at
// that moment. With a link id of 14, "HANGUP" becomes "@14 HANGUP".
QString handsfreeLinked(const TovixConnectionsHandsfree* p, const QString& command)
{
    return QStringLiteral("@") + p->linkId() + QStringLiteral(" ") + command;
}

}  // namespace

WidgetHandsfreeDialButton::WidgetHandsfreeDialButton(TovixConnectionsHandsfree* pModule,
                                                     TovixSerialModuleGui* pSerial, QLineEdit* pNumber, int iDigit,
                                                     QWidget* pParent)
    : TovixPhoneDialButton(pNumber, iDigit, pParent), m_pModule(pModule), m_pSerial(pSerial)
{
}

// For digit 5 an active call gives "AT+VTS=5" on the link; without a call the base class inserts
// the 5 into the number field.
void WidgetHandsfreeDialButton::pushButtonDialClicked()
{
    if (m_pModule->isCallActive())
        m_pSerial->sendCommand(handsfreeLinked(m_pModule, QStringLiteral("AT+VTS=%1").arg(m_iDigit)));
    else
        TovixPhoneDialButton::pushButtonDialClicked();
}

TovixConnectionsHandsfreeGui::TovixConnectionsHandsfreeGui(TovixWidget* pParentTovixWidget,
                                                           TovixConnectionsHandsfree* pModule, QWidget* pParent,
                                                           const TovixSerialPortEnumerator* pPorts)
    : TovixWidget(pParent, pParentTovixWidget, QString::fromLatin1(kHandsfreeInfoPage)), m_pModule(pModule)
{
    // This object stays hidden and serves for its commands and signals; phonePageFrame moves its
    // port and protocol boxes into the visible page. It has to exist before the keypad, whose
    // buttons store the pointer.
    m_pSerialGui = new TovixSerialModuleGui(pModule->getSerialModule(), pPorts);
    m_pSerialGui->setParent(this);
    m_pSerialGui->hide();

    m_pControl = new QGroupBox(tr("Handsfree control"));
    m_pControl->setEnabled(false);
    QGridLayout* g = new QGridLayout(m_pControl);
    g->setRowMinimumHeight(0, 10);
    m_pDial = handsfreeButton(tr("Dial \n Answer"), 50, "darkgreen", m_pControl);
    g->addWidget(m_pDial, 1, 0);
    m_pClear = handsfreeButton(tr("Clear"), 50, nullptr, m_pControl);
    g->addWidget(m_pClear, 1, 1);
    m_pHangUp = handsfreeButton(tr("Hang up"), 50, "darkred", m_pControl);
    g->addWidget(m_pHangUp, 1, 2);
    m_pNumber = new QLineEdit(m_pControl);
    g->addWidget(m_pNumber, 2, 0, 1, 3);
    QGridLayout* pKeys = new QGridLayout;
    for (int d = 0; d <= 9; d++)
    {
        WidgetHandsfreeDialButton* k = new WidgetHandsfreeDialButton(pModule, m_pSerialGui, m_pNumber, d, m_pControl);
        k->button()->setFixedSize(40, 40);
        // Appended in the order 0 to 9, so the index in m_keypad is the digit, as keypadButton
        // expects.
        m_keypad << k;
        // Telephone order: 5 goes to row (5 - 1) / 3 = 1 and column (5 - 1) % 3 = 1, 9 to row 2,
        // column 2. The formula does not fit 0, where the remainder would be -1, so 0 gets its own
        // place below the 8.
        if (d == 0)
            pKeys->addWidget(k, 3, 1);
        else
            pKeys->addWidget(k, (d - 1) / 3, (d - 1) % 3);
    }
    typedef void (TovixConnectionsHandsfreeGui::*Slot)();
    const Slot aTones[6] = {&TovixConnectionsHandsfreeGui::pushButtonDTMFAButtonClicked,
                            &TovixConnectionsHandsfreeGui::pushButtonDTMFBButtonClicked,
                            &TovixConnectionsHandsfreeGui::pushButtonDTMFCButtonClicked,
                            &TovixConnectionsHandsfreeGui::pushButtonDTMFDButtonClicked,
                            &TovixConnectionsHandsfreeGui::pushButtonDTMFHashButtonClicked,
                            &TovixConnectionsHandsfreeGui::pushButtonDTMFAsteriskButtonClicked};
    // A to D down the right column, "*" and "#" beside the 0.
    const int aiRow[6] = {0, 1, 2, 3, 3, 3};
    const int aiColumn[6] = {3, 3, 3, 3, 2, 0};
    for (int i = 0; i < 6; i++)
    {
        m_apTones[i] = new QToolButton(m_pControl);
        m_apTones[i]->setText(QString(QLatin1Char(kHandsfreeTones[i])));
        m_apTones[i]->setFixedSize(40, 40);
        pKeys->addWidget(m_apTones[i], aiRow[i], aiColumn[i]);
        connect(m_apTones[i], &QToolButton::clicked, this, aTones[i]);
    }
    g->addLayout(pKeys, 3, 0, 1, 3);
    g->addWidget(new QLabel(tr("Audio control"), m_pControl), 4, 0);
    g->setRowMinimumHeight(4, 15);
    // The index ties text, slot and grid place together, and audioButton hands out the same index.
    // Entry 3, the restart button, lands at row 5, column 1, right above entry 2, "Forward".
    const char* const apcAudio[6] = {"Play", "Pause", "Forward", "Restart\ndevice", "Volume \n up", "Volume \n down"};
    const Slot aAudio[6] = {&TovixConnectionsHandsfreeGui::pushButtonAudioPlayClicked,
                            &TovixConnectionsHandsfreeGui::pushButtonAudioPauseClicked,
                            &TovixConnectionsHandsfreeGui::pushButtonAudioForwardClicked,
                            &TovixConnectionsHandsfreeGui::pushButtonAudioRestartClicked,
                            &TovixConnectionsHandsfreeGui::pushButtonAudioVolumeUpClicked,
                            &TovixConnectionsHandsfreeGui::pushButtonAudioVolumeDownClicked};
    const int aiAudioRow[6] = {5, 6, 6, 5, 5, 6};
    const int aiAudioColumn[6] = {0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 6; i++)
    {
        m_apAudio[i] = handsfreeButton(tr(apcAudio[i]), 50, nullptr, m_pControl);
        g->addWidget(m_apAudio[i], aiAudioRow[i], aiAudioColumn[i]);
        connect(m_apAudio[i], &QPushButton::clicked, this, aAudio[i]);
    }
    phoneBookRows(g, 8, m_pControl, pModule->phoneBook(), &m_pPhoneBookLabel, &m_pPhoneBook);
    phonePageFrame(this, m_pControl, m_pSerialGui);

    // Both connections listen to the same signal, and Qt calls slots in the order of connecting.
    // The page has therefore set its flags and asked for the list before moduleStatusChanged is
    // passed on.
    connect(m_pSerialGui, &TovixSerialModuleGui::connectionStatusChanged, this,
            [this](bool bConnected, QString) { connectionStatusChanged(bConnected); });
    connect(m_pSerialGui, &TovixSerialModuleGui::connectionStatusChanged, this,
            &TovixConnectionsHandsfreeGui::moduleStatusChanged);
    connect(m_pDial, &QPushButton::clicked, this, &TovixConnectionsHandsfreeGui::pushButtonAnswerClicked);
    connect(m_pHangUp, &QPushButton::clicked, this, &TovixConnectionsHandsfreeGui::pushButtonHangUpClicked);
    connect(m_pClear, &QPushButton::clicked, this, &TovixConnectionsHandsfreeGui::pushButtonBackspaceClicked);
    // activated is emitted for a choice by the user only, even of the entry already shown. Setting
    // index 0 in pushButtonHangUpClicked therefore puts no number into the field.
    connect(m_pPhoneBook, QOverload<int>::of(&QComboBox::activated), this,
            &TovixConnectionsHandsfreeGui::readComboBoxPhoneBook);
}

QToolButton* TovixConnectionsHandsfreeGui::toneButton(char c) const
{
    for (int i = 0; i < 6; i++)
        if (kHandsfreeTones[i] == c)
            return m_apTones[i];
    return nullptr;
}

void TovixConnectionsHandsfreeGui::pushButtonAnswerClicked()
{
    if (m_pModule->isRinging())
    {
        m_pSerialGui->sendCommand(handsfreeLinked(m_pModule, QStringLiteral("ANSWER")));
        // With the flag cleared the next click dials instead of answering again.
        m_pModule->setRinging(false);
        return;
    }
    const QString number = m_pNumber->text();
    // An empty field is dropped silently, before the check that can add a protocol warning. A
    // refused number stays in the field for correcting; only a sent one is cleared.
    if (number.isEmpty() || !phoneDialable(number, true, m_pSerialGui))
        return;
    // In the AT command set the closing semicolon asks for a voice call; "0123" goes out as
    // "ATD0123;" behind the link prefix.
    m_pSerialGui->sendCommand(handsfreeLinked(m_pModule, QStringLiteral("ATD") + number + QStringLiteral(";")));
    m_pNumber->clear();
}

// Sent without a look at the call state, so it serves a ringing phone and an active call alike.
// Clearing the ringing flag makes the next click on the dial button dial.
void TovixConnectionsHandsfreeGui::pushButtonHangUpClicked()
{
    m_pSerialGui->sendCommand(handsfreeLinked(m_pModule, QStringLiteral("HANGUP")));
    if (m_pPhoneBook->count() > 0)
        m_pPhoneBook->setCurrentIndex(0);
    m_pNumber->clear();
    m_pModule->setRinging(false);
}

void TovixConnectionsHandsfreeGui::pushButtonBackspaceClicked()
{
    m_pNumber->backspace();
}

void TovixConnectionsHandsfreeGui::pushButtonAudioPlayClicked()
{
    m_pSerialGui->sendCommand(QStringLiteral("AVRCP PLAY"));
}

void TovixConnectionsHandsfreeGui::pushButtonAudioPauseClicked()
{
    m_pSerialGui->sendCommand(QStringLiteral("AVRCP PAUSE"));
}

void TovixConnectionsHandsfreeGui::pushButtonAudioRestartClicked()
{
    m_pSerialGui->sendCommand(QStringLiteral("RESET"));
}

void TovixConnectionsHandsfreeGui::pushButtonAudioForwardClicked()
{
    m_pSerialGui->sendCommand(QStringLiteral("AVRCP FORWARD"));
}

void TovixConnectionsHandsfreeGui::pushButtonAudioVolumeUpClicked()
{
    m_pSerialGui->sendCommand(QStringLiteral("VOLUME UP"));
}

void TovixConnectionsHandsfreeGui::pushButtonAudioVolumeDownClicked()
{
    m_pSerialGui->sendCommand(QStringLiteral("VOLUME DOWN"));
}

void TovixConnectionsHandsfreeGui::sendTone(char c)
{
    if (m_pModule->isCallActive())
        m_pSerialGui->sendCommand(handsfreeLinked(m_pModule, QStringLiteral("AT+VTS=") + QLatin1Char(c)));
}

void TovixConnectionsHandsfreeGui::pushButtonDTMFAButtonClicked() { sendTone('A'); }
void TovixConnectionsHandsfreeGui::pushButtonDTMFBButtonClicked() { sendTone('B'); }
void TovixConnectionsHandsfreeGui::pushButtonDTMFCButtonClicked() { sendTone('C'); }
void TovixConnectionsHandsfreeGui::pushButtonDTMFDButtonClicked() { sendTone('D'); }
void TovixConnectionsHandsfreeGui::pushButtonDTMFHashButtonClicked() { sendTone('#'); }
void TovixConnectionsHandsfreeGui::pushButtonDTMFAsteriskButtonClicked() { sendTone('*'); }

void TovixConnectionsHandsfreeGui::readComboBoxPhoneBook(int iIndex)
{
    m_pNumber->setText(m_pModule->phoneBook().number(iIndex));
}

void TovixConnectionsHandsfreeGui::connectionStatusChanged(bool bConnected)
{
    if (bConnected)
    {
        // The flag is set before the command goes out, so it is in place when the unit's reply
        // arrives.
        m_pModule->setListRequested(true);
        m_pSerialGui->sendCommand(QStringLiteral("LIST"));
    }
    else
    {
        // A ring must not outlive its connection, or the first click on the dial button after
        // reconnecting would send "ANSWER" instead of dialling.
        m_pModule->setRinging(false);
        m_pModule->setListRequested(false);
    }
    m_pControl->setEnabled(bConnected);
}

void TovixConnectionsHandsfreeGui::handleUpdateRequest(QString qModulePath)
{
    if (qModulePath == QLatin1String("Serial"))
        m_pSerialGui->handleUpdateRequest(QString());
}
