/*
 * Starts and stops the TCP/IP server from the address and port fields and logs what happens. A
 * click shows the new state at once, without waiting for the server; the server's later report
 * confirms it or takes it back in serverStateChanged. Whether Stop is enabled serves as the page's
 * own record of running, and it lets that slot tell a failure from a stop made here.
 */
#include "gui/connections/tcpip_gui.h"
#include "app/widgets/list_columns.h"

#include <QDate>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTime>
#include <QTreeWidget>

#include "app/widgets/scroll_page.h"
#include "connections/tcpip/tcpip.h"

namespace
{
const char* const kTcpipInfoPage = "qrc:/res/gui_pc_connections_tcpip.html";
}  // namespace

TovixConnectionsTcpipGui::TovixConnectionsTcpipGui(TovixWidget* pParentTovixWidget, TovixConnectionsTcpip* pModule,
                                                   QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString::fromLatin1(kTcpipInfoPage)), m_pModule(pModule)
{
    // Filled in by scrollGridPage, so it is valid as a parent only after that call, which also has
    // to give this widget the layout used below.
    QWidget* pContents = nullptr;
    QGridLayout* pContentsGrid = scrollGridPage(this, &pContents);
    layout()->setContentsMargins(0, 0, 0, 0);

    QGroupBox* pControl = new QGroupBox(tr("TCP/IP server control"), pContents);
    QGridLayout* g = new QGridLayout(pControl);
    m_pStart = new QPushButton(tr("&Start"), pControl);
    m_pStop = new QPushButton(tr("&Stop"), pControl);
    g->addWidget(m_pStart, 0, 0);
    g->addWidget(m_pStop, 0, 1);
    m_pStatus = new QLabel(tr("TCP/IP server disconnected"), pControl);
    m_pStatus->setWordWrap(true);
    g->addWidget(m_pStatus, 1, 0, 1, 2);
    QWidget* pGap = new QWidget(pControl);
    pGap->setMinimumHeight(15);
    g->addWidget(pGap, 2, 0);
    g->addWidget(new QLabel(tr("Server IP address"), pControl), 3, 0);
    m_pAddress = new QLineEdit(pModule->getAddressText(), pControl);
    // A whole IPv4 address stays readable.
    m_pAddress->setMinimumWidth(m_pAddress->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + 16);
    g->addWidget(m_pAddress, 3, 1);
    g->addWidget(new QLabel(tr("Port"), pControl), 4, 0);
    m_pPort = new QLineEdit(QString::number(pModule->getPort()), pControl);
    g->addWidget(m_pPort, 4, 1);
    // The spacer below the last control takes the spare height, so the rows above stay together at
    // the top.
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Ignored, QSizePolicy::Expanding), 5, 2);
    // As narrow as its controls allow in the style it is shown in (a width
    // fixed here, before the window's style applies, cuts its bold texts);
    // the protocol takes the rest.
    pControl->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    pContentsGrid->addWidget(pControl, 0, 0);

    QGroupBox* pProtocolGroup = new QGroupBox(tr("Connection protocol"), pContents);
    QGridLayout* pProtocolGrid = new QGridLayout(pProtocolGroup);
    m_pProtocol = new QTreeWidget(pProtocolGroup);
    m_pProtocol->setColumnCount(3);
    m_pProtocol->setHeaderLabels({tr("Date"), tr("Time"), tr("Message")});
    m_pProtocol->setAlternatingRowColors(true);
    m_pProtocol->setRootIsDecorated(false);
    // Wide enough for a whole date and time in the page's font.
    const QFontMetrics fm(m_pProtocol->font());
    // The sample text has as many characters as a dd.MM.yyyy date. The measured width plus 16
    // applies once it exceeds 64 pixels, so a large font widens the column.
    m_pProtocol->setColumnWidth(0, qMax(64, fm.horizontalAdvance(QStringLiteral("00.00.0000")) + 16));
    m_pProtocol->setColumnWidth(1, qMax(100, fm.horizontalAdvance(QStringLiteral("00:00:00,000")) + 16));
    fitListColumnsToContents(m_pProtocol);
    pProtocolGrid->addWidget(m_pProtocol, 0, 0);
    pContentsGrid->addWidget(pProtocolGroup, 0, 1);

    connect(m_pStart, &QPushButton::clicked, this, &TovixConnectionsTcpipGui::mPushButtonTcpStartClicked);
    connect(m_pStop, &QPushButton::clicked, this, &TovixConnectionsTcpipGui::mPushButtonTcpStopClicked);
    // From the server thread: queued to this (GUI) thread.
    connect(pModule, &TovixConnectionsTcpip::newTcpProtocolItem, this, &TovixConnectionsTcpipGui::addProtocolItem);
    // Connected before the state is read below, so a change that happens between the two steps
    // still arrives as a queued call.
    connect(pModule, &TovixConnectionsTcpip::serverStateChanged, this, &TovixConnectionsTcpipGui::serverStateChanged);

    // A server the configuration started is shown running.
    showRunning(pModule->isServerRunning() && pModule->isListening());
    // Both conditions have to hold; otherwise the label keeps its "disconnected" text and Start
    // stays available.
    if (pModule->isServerRunning() && pModule->isListening())
        m_pStatus->setText(tr("TCP/IP server running."));
}

// Reads the address field and not the module, so after Start it names the address as typed until
// the server reports the one in use.
QString TovixConnectionsTcpipGui::infoText() const
{
    return tr("IP-address: %1").arg(m_pAddress->text());
}

// The one place that switches the controls. Stop has to stay the exact opposite of Start, because
// serverStateChanged reads its enabled state to learn whether the page counts as running.
void TovixConnectionsTcpipGui::showRunning(bool bRunning)
{
    m_pStart->setEnabled(!bRunning);
    m_pStop->setEnabled(bRunning);
    m_pAddress->setEnabled(!bRunning);
    m_pPort->setEnabled(!bRunning);
}

void TovixConnectionsTcpipGui::mPushButtonTcpStartClicked()
{
    showRunning(true);
    // The module gets the address and port before its thread is started, so that the thread begins
    // with these values. The port is passed as text, just as typed.
    m_pModule->setServerAddress(m_pAddress->text(), m_pPort->text());
    m_pModule->startServerThread();
    m_pStatus->setText(tr("TCP/IP server running."));
    addProtocolItem(tr("TCP/IP server activated - waiting for connection at IP address ") + m_pAddress->text() +
                    tr(", port ") + m_pPort->text() + QStringLiteral("."));
    // Sent before it is known whether listening succeeds. If it fails, serverStateChanged sends
    // the matching false.
    emit moduleStatusChanged(true, infoText());
}

void TovixConnectionsTcpipGui::mPushButtonTcpStopClicked()
{
    // Disabling Stop marks the stop as made here, so a later report from the server thread that it
    // no longer listens adds no second log line or signal.
    showRunning(false);
    m_pModule->stopServer();
    m_pStatus->setText(tr("TCP/IP server stopped."));
    addProtocolItem(tr("TCP/IP server closed."));
    emit moduleStatusChanged(false, infoText());
}

void TovixConnectionsTcpipGui::serverStateChanged(bool bListening, QString qText)
{
    // With 0 typed as the port and, say, 50123 chosen by the system, the field changes to 50123,
    // and the next Start asks for that number again.
    if (bListening)
    {
        // The address and port really listened on (a free port for 0).
        m_pAddress->setText(m_pModule->getAddressText());
        m_pPort->setText(QString::number(m_pModule->getPort()));
        // If Stop was pressed before this queued report arrived, the fields are still updated but
        // no line is logged.
        if (m_pStop->isEnabled())
            addProtocolItem(qText);
        return;
    }
    if (!m_pStop->isEnabled())
        return;  // stopped here already
    // Reached only while the page still shows the server as running, for example after a failed
    // listen. The fields are unlocked so that the address or port can be corrected before the next
    // Start.
    showRunning(false);
    m_pStatus->setText(tr("TCP/IP server not running."));
    addProtocolItem(qText);
    emit moduleStatusChanged(false, infoText());
}

void TovixConnectionsTcpipGui::addProtocolItem(QString qstrMessage)
{
    QTreeWidgetItem* pItem = new QTreeWidgetItem(m_pProtocol);
    pItem->setText(0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    pItem->setText(1, QTime::currentTime().toString(QStringLiteral("hh:mm:ss,zzz")));
    pItem->setText(2, qstrMessage);
    m_pProtocol->scrollToBottom();
}
