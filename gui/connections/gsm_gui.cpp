#include "gui/connections/gsm_gui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "connections/gsm/gsm.h"
#include "connections/serial/serial_module.h"
#include "gui/connections/phone_page_parts.h"
#include "gui/connections/serial_module_gui.h"

namespace
{

const char* const kGsmInfoPage = "qrc:/res/gui_pc_connections_gsm.html";

QPushButton* gsmButton(const QString& text, const char* pcColour, QWidget* pParent)
{
    QPushButton* b = new QPushButton(text, pParent);
    // At least the modem keypad's height; as wide as the style's text needs.
    b->setMinimumHeight(35);
    if (pcColour != nullptr)
        b->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(pcColour)));
    return b;
}

}  // namespace

TovixConnectionsGsmGui::TovixConnectionsGsmGui(TovixWidget* pParentTovixWidget, TovixConnectionsGsm* pModule,
                                               QWidget* pParent, const TovixSerialPortEnumerator* pPorts)
    : TovixWidget(pParent, pParentTovixWidget, QString::fromLatin1(kGsmInfoPage)), m_pModule(pModule)
{
    m_pSerialGui = new TovixSerialModuleGui(pModule->getSerialModule(), pPorts);
    m_pSerialGui->setParent(this);
    m_pSerialGui->hide();

    m_pControl = new QGroupBox(tr("GSM control"));
    m_pControl->setEnabled(false);
    QGridLayout* g = new QGridLayout(m_pControl);
    g->setRowMinimumHeight(0, 10);
    m_pDial = gsmButton(tr("Dial \n Answer"), "darkgreen", m_pControl);
    g->addWidget(m_pDial, 1, 0);
    m_pClear = gsmButton(tr("Clear"), nullptr, m_pControl);
    m_pClear->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    g->addWidget(m_pClear, 1, 1);
    m_pHangUp = gsmButton(tr("Hang up"), "darkred", m_pControl);
    g->addWidget(m_pHangUp, 1, 2);
    m_pNumber = new QLineEdit(m_pControl);
    g->addWidget(m_pNumber, 2, 0, 1, 3);
    QGridLayout* pKeys = new QGridLayout;
    for (int d = 0; d <= 9; d++)
    {
        WidgetGsmDialButton* k = new WidgetGsmDialButton(m_pNumber, d, m_pControl);
        k->button()->setMinimumSize(25, 25);
        m_keypad << k;
        if (d == 0)
            pKeys->addWidget(k, 4, 1);
        else
            pKeys->addWidget(k, (d - 1) / 3, (d - 1) % 3);
    }
    // Row 3 of the keypad stays empty, as on the modem's own keypad.
    pKeys->setRowMinimumHeight(3, 10);
    g->addLayout(pKeys, 3, 0, 1, 3);
    g->setRowMinimumHeight(4, 15);
    g->addWidget(new QLabel(tr("Quick configuration"), m_pControl), 5, 0, 1, 3);
    m_pQuickCfg = new QComboBox(m_pControl);
    m_pQuickCfg->addItems({tr("Handsfree setup"), tr("Handset setup"), tr("Reset"), tr("Signal quality"),
                           tr("Shutdown")});
    g->addWidget(m_pQuickCfg, 6, 0, 1, 3);
    phoneBookRows(g, 7, m_pControl, pModule->phoneBook(), &m_pPhoneBookLabel, &m_pPhoneBook);
    phonePageFrame(this, m_pControl, m_pSerialGui);

    connect(m_pSerialGui, &TovixSerialModuleGui::connectionStatusChanged, this,
            [this](bool bConnected, QString) { connectionStatusChanged(bConnected); });
    connect(m_pSerialGui, &TovixSerialModuleGui::connectionStatusChanged, this,
            &TovixConnectionsGsmGui::moduleStatusChanged);
    connect(m_pDial, &QPushButton::clicked, this, &TovixConnectionsGsmGui::pushButtonAnswerClicked);
    connect(m_pHangUp, &QPushButton::clicked, this, &TovixConnectionsGsmGui::pushButtonHangUpClicked);
    connect(m_pClear, &QPushButton::clicked, this, &TovixConnectionsGsmGui::pushButtonBackspaceClicked);
    connect(m_pPhoneBook, QOverload<int>::of(&QComboBox::activated), this,
            &TovixConnectionsGsmGui::readComboBoxPhoneBook);
    connect(m_pQuickCfg, QOverload<int>::of(&QComboBox::activated), this,
            &TovixConnectionsGsmGui::readComboBoxQuickCfg);
}

void TovixConnectionsGsmGui::pushButtonAnswerClicked()
{
    if (m_pModule->isRinging())
    {
        m_pSerialGui->sendCommand(QStringLiteral("ATA"));
        m_pModule->setRinging(false);
        return;
    }
    const QString number = m_pNumber->text();
    if (number.isEmpty() || !phoneDialable(number, false, m_pSerialGui))
        return;
    m_pSerialGui->sendCommand(QStringLiteral("ATD ") + number + QStringLiteral(";"));
    m_pNumber->clear();
}

void TovixConnectionsGsmGui::pushButtonHangUpClicked()
{
    m_pSerialGui->sendCommand(QStringLiteral("ATHP"));
    if (m_pPhoneBook->count() > 0)
        m_pPhoneBook->setCurrentIndex(0);
    m_pNumber->clear();
    m_pModule->setRinging(false);
}

void TovixConnectionsGsmGui::pushButtonBackspaceClicked()
{
    m_pNumber->backspace();
}

void TovixConnectionsGsmGui::readComboBoxPhoneBook(int iIndex)
{
    m_pNumber->setText(m_pModule->phoneBook().number(iIndex));
}

void TovixConnectionsGsmGui::readComboBoxQuickCfg(int iIndex)
{
    const int kWarning = TovixSerialModule::ITEM_WARNING;
    switch (iIndex)
    {
    case 0:
        for (const char* pc : {"AT&F", "ATE0", "AT^SNFS = 5", "AT^SNFI = 2, 24000",
                               "AT^SNFO = 0, 10337, 13014, 16384, 24000, 32767, 0, 0", "AT^SRTC = 1, 2"})
            m_pSerialGui->sendCommand(QString::fromLatin1(pc));
        break;
    case 1:
        m_pSerialGui->addProtocolItem(kWarning, tr("Handset config not implemented, yet."));
        break;
    case 2:
        m_pSerialGui->addProtocolItem(kWarning, tr("Proceeding Module Reset, please wait 5s."));
        m_pSerialGui->sendCommand(QStringLiteral("AT+CFUN = 1, 1"));
        break;
    case 3:
        m_pSerialGui->addProtocolItem(
            kWarning, tr("Checking signal quality: (signal strength, bit error rate) 99 -> no signal/call"));
        m_pSerialGui->sendCommand(QStringLiteral("AT+CSQ"));
        break;
    case 4:
        m_pSerialGui->addProtocolItem(kWarning, tr("Shutting down GSM-module"));
        m_pSerialGui->sendCommand(QStringLiteral("AT^SMSO"));
        break;
    default:
        break;
    }
}

void TovixConnectionsGsmGui::connectionStatusChanged(bool bConnected)
{
    m_pControl->setEnabled(bConnected);
    if (!bConnected)
        m_pModule->setRinging(false);
}

void TovixConnectionsGsmGui::handleUpdateRequest(QString qModulePath)
{
    if (qModulePath == QLatin1String("Serial"))
        m_pSerialGui->handleUpdateRequest(QString());
}
