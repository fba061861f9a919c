/*
 * Translates between the settings of a serial module and the rows of the lists that show them, and
 * keeps a filtered log of the traffic. The constructor selects the rows from the module's values
 * and only then connects the lists; from there a change of one setting writes the whole set back.
 * Connect and Disconnect only ask the module to act: the buttons, the status label and the log
 * follow later, when handleUpdateRequest finds the module's status flag set. Log lines from the
 * module and from the widget itself pass through addProtocolItem, where the check boxes filter
 * them.
 */
#include "gui/connections/serial_module_gui.h"
#include "app/widgets/list_columns.h"

#include "connections/serial/serial_module.h"
#include "connections/serial/serial_ports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QSignalBlocker>
#include <QTime>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

// The order has to match the entries of the baud rate list, since a row number is used as an index
// here and a rate is turned back into its row by indexOf.
const int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// Parity codes of the entries "none", "even", "odd", "space", "mark".
const int kParityCodes[] = {0, 2, 3, 4, 5};

QComboBox* list(const QStringList& entries, QWidget* pParent)
{
    QComboBox* p = new QComboBox(pParent);
    p->addItems(entries);
    return p;
}

// Returns the position of the first match, or iElse when the value is not in the table. With
// kParityCodes, 3 gives row 2 ("odd"), while 1 is not listed and gives the fallback row.
int indexOf(const int* piValues, int iCount, int iValue, int iElse)
{
    for (int i = 0; i < iCount; i++)
        if (piValues[i] == iValue)
            return i;
    return iElse;
}

}  // namespace

// The name and the last input line are kept as the pointers the module returns and are read when
// needed, so they have to stay valid as long as this widget.
TovixSerialModuleGui::TovixSerialModuleGui(TovixSerialModule* pModule, const TovixSerialPortEnumerator* pPorts)
    : QWidget(nullptr),
      m_pModule(pModule),
      m_pPortSource(pPorts != nullptr ? pPorts : TovixSerialPortEnumerator::system()),
      m_pName(pModule->getName()),
      m_pLastLine(pModule->getSerialInputData())
{
    // Made without a parent, like the protocol box below. The device page becomes the owner by
    // placing it, and the QPointer turns null if that page deletes it first.
    serialPortBox = new QGroupBox(tr("Serial port"));
    QGridLayout* g = new QGridLayout(serialPortBox);
    g->setRowMinimumHeight(0, 10);
    m_pConnect = new QPushButton(tr("Connect"), serialPortBox);
    g->addWidget(m_pConnect, 1, 0);
    m_pDisconnect = new QPushButton(tr("Disconnect"), serialPortBox);
    m_pDisconnect->setEnabled(false);
    g->addWidget(m_pDisconnect, 1, 1, 1, 2);
    m_pStatus = new QLabel(tr("Not connected"), serialPortBox);
    m_pStatus->setEnabled(false);
    g->addWidget(m_pStatus, 2, 0, 1, 3);
    g->setRowMinimumHeight(3, 15);
    g->addWidget(new QLabel(tr("Wait time"), serialPortBox), 4, 0);
    m_pWait = new QDoubleSpinBox(serialPortBox);
    // Without decimals the value is a whole number, so the cast to int in updateSerialPortSettings
    // loses nothing.
    m_pWait->setDecimals(0);
    m_pWait->setRange(0, 999);
    m_pWait->setSingleStep(5);
    m_pWait->setValue(pModule->getWaitms());
    g->addWidget(m_pWait, 4, 1);
    g->addWidget(new QLabel(tr("ms"), serialPortBox), 4, 2);
    g->addWidget(new QLabel(tr("Serial port"), serialPortBox), 5, 0);
    m_pPorts = new QComboBox(serialPortBox);
    g->addWidget(m_pPorts, 5, 1);
    m_pRefresh = new QToolButton(serialPortBox);
    m_pRefresh->setText(QStringLiteral("R"));
    m_pRefresh->setToolTip(tr("Refresh serial port list"));
    g->addWidget(m_pRefresh, 5, 2);
    g->addWidget(new QLabel(tr("Baudrate"), serialPortBox), 6, 0);
    m_pBaud = list({QStringLiteral("  1200 bit"), QStringLiteral("  2400 bit"), QStringLiteral("  4800 bit"),
                    QStringLiteral("  9600 bit"), QStringLiteral(" 19200 bit"), QStringLiteral(" 38400 bit"),
                    QStringLiteral(" 57600 bit"), QStringLiteral("115200 bit")},
                   serialPortBox);
    g->addWidget(m_pBaud, 6, 1, 1, 2);
    g->addWidget(new QLabel(tr("Data size"), serialPortBox), 7, 0);
    m_pData = list({tr("5 bit"), tr("6 bit"), tr("7 bit"), tr("8 bit")}, serialPortBox);
    g->addWidget(m_pData, 7, 1, 1, 2);
    g->addWidget(new QLabel(tr("Parity check"), serialPortBox), 8, 0);
    m_pParity = list({tr("none"), tr("even"), tr("odd"), tr("space"), tr("mark")}, serialPortBox);
    g->addWidget(m_pParity, 8, 1, 1, 2);
    g->addWidget(new QLabel(tr("Stop bits"), serialPortBox), 9, 0);
    // The order is 1, 2, 1.5 and not by size, because the module's value is the row plus one: 1.5
    // stop bits are stored as 3.
    m_pStop = list({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1.5")}, serialPortBox);
    g->addWidget(m_pStop, 9, 1, 1, 2);
    g->addWidget(new QLabel(tr("Flow control"), serialPortBox), 10, 0);
    m_pFlow = list({tr("none"), tr("hardware"), tr("software")}, serialPortBox);
    g->addWidget(m_pFlow, 10, 1, 1, 2);
    g->addWidget(new QLabel(tr("Error policy"), serialPortBox), 11, 0);
    // The row number itself is the module's error policy value, so moving an entry would change
    // the meaning of stored settings. The flow control list above works the same way.
    m_pError = list({tr("Skip"), tr("Pass zero"), tr("Ignore"), tr("Stop receiving"), tr("Unknown")}, serialPortBox);
    g->addWidget(m_pError, 11, 1, 1, 2);
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 12, 2);

    protocolBox = new QGroupBox(tr("Connection protocol"));
    QGridLayout* p = new QGridLayout(protocolBox);
    p->setRowMinimumHeight(0, 10);
    m_pCommand = new QLineEdit(protocolBox);
    p->addWidget(m_pCommand, 1, 0, 1, 6);
    m_pSend = new QPushButton(tr("Send"), protocolBox);
    m_pSend->setEnabled(false);
    p->addWidget(m_pSend, 1, 6);
    m_pProtocol = new QTreeWidget(protocolBox);
    m_pProtocol->setColumnCount(4);
    m_pProtocol->setHeaderLabels({tr("Date"), tr("Time"), tr("Type"), tr("Message")});
    m_pProtocol->setAlternatingRowColors(true);
    for (int c = 0; c < 3; c++)
        m_pProtocol->setColumnWidth(c, 100);
    fitListColumnsToContents(m_pProtocol);
    p->addWidget(m_pProtocol, 2, 0, 1, 7);
    m_pClear = new QPushButton(tr("Clear"), protocolBox);
    p->addWidget(m_pClear, 3, 0);
    p->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 1);
    p->addWidget(new QLabel(tr("Show:  "), protocolBox), 3, 2);
    // The order is that of the message types 0 to 3: addProtocolItem uses the type as an index
    // into these check boxes.
    const char* const kShow[4] = {"Receive", "Send", "COM", "Warning"};
    const bool abShow[4] = {pModule->getProtocolShowReceive(), pModule->getProtocolShowSend(),
                            pModule->getProtocolShowCom(), pModule->getProtocolShowWarning()};
    for (int k = 0; k < 4; k++)
    {
        m_apShow[k] = new QCheckBox(tr(kShow[k]), protocolBox);
        m_apShow[k]->setChecked(abShow[k]);
        p->addWidget(m_apShow[k], 3, 3 + k);
    }

    // Initial selections, before anything writes back.
    m_pBaud->setCurrentIndex(indexOf(kBaudRates, 8, pModule->getBaudrate(), 0));
    // Sizes 5 to 8 map to rows 0 to 3, so 8 selects row 3; a value outside that range falls back
    // to row 0, "5 bit".
    const int iData = pModule->getDatasize();
    m_pData->setCurrentIndex(iData >= 5 && iData <= 8 ? iData - 5 : 0);
    m_pParity->setCurrentIndex(indexOf(kParityCodes, 5, pModule->getParity(), 0));
    // A stored 3 becomes row 2, "1.5". Anything outside 1 to 3 selects row 0.
    const int iStop = pModule->getStopbits() - 1;
    m_pStop->setCurrentIndex(iStop >= 0 && iStop < 3 ? iStop : 0);
    const int iFlow = pModule->getFlowcontrol();
    m_pFlow->setCurrentIndex(iFlow >= 0 && iFlow < 3 ? iFlow : 0);
    const int iPolicy = pModule->getErrorpolicy();
    m_pError->setCurrentIndex(iPolicy >= 0 && iPolicy < 5 ? iPolicy : 0);
    procShowPorts();

    // The module emits from its thread: queued.
    connect(pModule, &TovixSerialModule::newSerialInputData, this, &TovixSerialModuleGui::newSerialInputData);
    // The target is this widget's own signal of the same name, so the module's report is passed on
    // to whoever is connected to the widget.
    connect(pModule, &TovixSerialModule::connectionStatusChanged, this,
            &TovixSerialModuleGui::connectionStatusChanged);
    connect(pModule, &TovixSerialModule::newProtocolItem, this, &TovixSerialModuleGui::addProtocolItem);
    connect(m_pConnect, &QPushButton::clicked, this, &TovixSerialModuleGui::pushButtonConnectClicked);
    connect(m_pDisconnect, &QPushButton::clicked, this, &TovixSerialModuleGui::pushButtonDisconnectClicked);
    connect(m_pClear, &QPushButton::clicked, this, &TovixSerialModuleGui::pushButtonClearProtocolClicked);
    connect(m_pRefresh, &QToolButton::clicked, this, &TovixSerialModuleGui::procShowPorts);
    connect(m_pSend, &QPushButton::clicked, this, &TovixSerialModuleGui::pushButtonSendClicked);
    connect(m_pCommand, &QLineEdit::returnPressed, this, &TovixSerialModuleGui::pushButtonSendClicked);
    // clicked comes from the user and not from setChecked, so ticking a box in code leaves the
    // module's filter setting as it is.
    connect(m_apShow[0], &QCheckBox::clicked, this, &TovixSerialModuleGui::setProtocolShowReceive);
    connect(m_apShow[1], &QCheckBox::clicked, this, &TovixSerialModuleGui::setProtocolShowSend);
    connect(m_apShow[2], &QCheckBox::clicked, this, &TovixSerialModuleGui::setProtocolShowCom);
    connect(m_apShow[3], &QCheckBox::clicked, this, &TovixSerialModuleGui::setProtocolShowWarning);
    // One slot serves all the lists and the wait time. It takes no argument and reads every
    // control itself, so it does not matter which of them changed.
    for (QComboBox* pList : {m_pPorts, m_pBaud, m_pData, m_pParity, m_pStop, m_pFlow, m_pError})
        connect(pList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TovixSerialModuleGui::updateSerialPortSettings);
    connect(m_pWait, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TovixSerialModuleGui::updateSerialPortSettings);

    // Can only come after the list and the check boxes exist. It is filtered too: with "COM"
    // unticked the log starts empty.
    addProtocolItem(TovixSerialModule::ITEM_COM, tr("Serial device disconnected."));
}

TovixSerialModuleGui::~TovixSerialModuleGui()
{
    // A null pointer means that the page has already deleted the box, and a parent means that it
    // will. Only a box that was never placed is deleted here, which avoids a double delete.
    for (QGroupBox* pBox : {serialPortBox.data(), protocolBox.data()})
        if (pBox != nullptr && pBox->parent() == nullptr)
            delete pBox;
}

void TovixSerialModuleGui::procShowPorts()
{
    // The list's change notifications are held back while it is refilled:
    // otherwise an empty name and then the first port would be written to
    // the module before the configured one is looked for.
    {
        const QSignalBlocker blocker(m_pPorts);
        m_pPorts->clear();
        const QString configured = m_pModule->getComport();
        // The configured port is handed to the enumerator so that it can be offered even when the
        // platform does not list it at the moment.
        for (const QString& name : m_pPortSource->availablePorts(QStringList{configured}))
        {
            const QSerialPortInfo info(name);
            // handleUpdateRequest reads this list by position: 0 is the location, 1 the
            // description and 2 the manufacturer. The data also marks the entry as usable, since
            // Connect refuses an entry without any.
            m_pPorts->addItem(name, QStringList{info.systemLocation().isEmpty() ? name : info.systemLocation(),
                                                info.description(), info.manufacturer()});
        }
        // A missing name gives -1 and selects the first port instead. As notifications are still
        // blocked, the module keeps its configured port until a setting is changed. In an empty
        // list the index stays -1, which Connect tests for.
        const int i = m_pPorts->findText(configured);
        m_pPorts->setCurrentIndex(i >= 0 ? i : 0);
    }
}

// Writes the whole set, port included, whichever control changed. It reverses the mappings used
// for the initial selections, so both sides have to be changed together.
void TovixSerialModuleGui::updateSerialPortSettings()
{
    m_pModule->setComport(m_pPorts->currentText());
    m_pModule->setWaitms(static_cast<int>(m_pWait->value()));
    const int iBaud = m_pBaud->currentIndex();
    // Without a selection the index is -1, which must not reach the table; the lowest rate is used
    // then.
    m_pModule->setBaudrate(iBaud >= 0 && iBaud < 8 ? kBaudRates[iBaud] : kBaudRates[0]);
    const int iData = m_pData->currentIndex();
    // Rows 0 to 2 give 5 to 7. Row 3 and a missing selection both give 8, unlike the initial
    // selection, where an unknown size shows as 5.
    m_pModule->setDatasize(iData >= 0 && iData <= 2 ? 5 + iData : 8);
    const int iParity = m_pParity->currentIndex();
    m_pModule->setParity(iParity >= 0 && iParity < 5 ? kParityCodes[iParity] : 0);
    m_pModule->setStopbits(m_pStop->currentIndex() + 1);
    m_pModule->setFlowcontrol(m_pFlow->currentIndex());
    m_pModule->setErrorpolicy(m_pError->currentIndex());
}

void TovixSerialModuleGui::pushButtonConnectClicked()
{
    // Both an empty list and an entry without port data end here, with a log line in place of an
    // attempt to open.
    if (m_pPorts->currentIndex() < 0 || m_pPorts->currentData().isNull())
    {
        addProtocolItem(TovixSerialModule::ITEM_COM,
                        tr("%1 module cannot be connected. No port information available.").arg(*m_pName));
        return;
    }
    // Nothing on the page changes yet: the controls are switched in handleUpdateRequest, after the
    // module has reported its new status.
    m_pModule->openSerialPort(m_pPorts->currentText());
}

void TovixSerialModuleGui::pushButtonDisconnectClicked() { m_pModule->closeSerialPort(); }

void TovixSerialModuleGui::pushButtonClearProtocolClicked() { m_pProtocol->clear(); }

void TovixSerialModuleGui::sendCommand(QString qsCommand) { m_pModule->sendCommand(qsCommand); }

// Hands out the pointer received from the module at construction, not a copy. Writing through it
// would change that same string.
QString* TovixSerialModuleGui::getSerialInputData() { return const_cast<QString*>(m_pLastLine); }

// These four only store the choice in the module. The filter in addProtocolItem looks at the check
// boxes, so calling a setter directly does not change what is logged here.
void TovixSerialModuleGui::setProtocolShowReceive(bool b) { m_pModule->setProtocolShowReceive(b); }
void TovixSerialModuleGui::setProtocolShowSend(bool b) { m_pModule->setProtocolShowSend(b); }
void TovixSerialModuleGui::setProtocolShowCom(bool b) { m_pModule->setProtocolShowCom(b); }
void TovixSerialModuleGui::setProtocolShowWarning(bool b) { m_pModule->setProtocolShowWarning(b); }

void TovixSerialModuleGui::pushButtonSendClicked()
{
    // Needed although Send is disabled while disconnected: the command line stays enabled, and its
    // Return key leads here too. The typed text is kept in that case.
    if (!m_pModule->isConnected())
        return;
    m_pModule->sendCommand(m_pCommand->text());
    m_pCommand->clear();
}

void TovixSerialModuleGui::addProtocolItem(int iMessageType, QString qstrMessage)
{
    static const char* const kTypes[4] = {"Receive", "Send", "COM", "Warning"};
    QString type;
    // A type outside 0 to 3 skips the filter and is logged with an empty type column.
    if (iMessageType >= 0 && iMessageType < 4)
    {
        // The filter acts when a line arrives. Unticking a box leaves older lines in place, and
        // lines dropped here do not come back when it is ticked again.
        if (!m_apShow[iMessageType]->isChecked())
            return;
        type = tr(kTypes[iMessageType]);
    }
    // Constructing the item with the list as parent appends it and gives the list ownership, so
    // Clear also frees it.
    QTreeWidgetItem* pItem = new QTreeWidgetItem(m_pProtocol);
    pItem->setText(0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    pItem->setText(1, QTime::currentTime().toString(QStringLiteral("hh:mm:ss,zzz")));
    pItem->setText(2, type);
    pItem->setText(3, qstrMessage);
    m_pProtocol->scrollToBottom();
}

void TovixSerialModuleGui::handleUpdateRequest(const QString& qPath)
{
    (void)qPath;
    // Requests can come without a change of the port. Without this test each of them would add
    // another connected or disconnected line.
    if (!m_pModule->isStatusChanged())
        return;
    const bool bConnected = m_pModule->isConnected();
    // The settings can be edited only while the port is closed; the same state drives Disconnect
    // and Send the opposite way.
    for (QWidget* p : std::initializer_list<QWidget*>{m_pPorts, m_pConnect, m_pWait, m_pBaud, m_pData, m_pParity,
                                                      m_pStop, m_pFlow, m_pError})
        p->setEnabled(!bConnected);
    m_pDisconnect->setEnabled(bConnected);
    m_pSend->setEnabled(bConnected);
    if (!bConnected)
    {
        addProtocolItem(TovixSerialModule::ITEM_COM, tr("%1 module disconnected").arg(*m_pName));
        m_pStatus->setText(tr("Not connected"));
    }
    else
    {
        // value() gives an empty string for a missing position, so a port without data still
        // produces a line. The texts are filled in by one arg() call, so a percent sign in a
        // device name is not taken for a place marker.
        const QStringList data = m_pPorts->currentData().toStringList();
        addProtocolItem(TovixSerialModule::ITEM_COM, tr("%1 module connected with: %2 - %3")
                                                         .arg(*m_pName, data.value(2), data.value(1)));
        m_pStatus->setText(m_pModule->getStatusText());
    }
    // Marks the change as handled, so that the next request returns at the top.
    m_pModule->setStatusChanged(false);
}
