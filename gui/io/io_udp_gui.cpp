/*
 * Builds the UDP parameter page from the device's current settings and passes user changes on to
 * the device. The address and both ports travel together through one device call, whose last
 * argument is true for the update button and false for a finished edit. The concealment controls
 * have setters of their own and act without the button. Results come back by polling: a timer
 * compares the device's connection count with the one last shown and rewrites the status label
 * when they differ.
 */
#include "gui/io/io_udp_gui.h"
#include "app/widgets/list_columns.h"

#include <QCheckBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>

#include "io/io_udp.h"

namespace
{
const char* const kUdpInfoPage = "qrc:/res/gui_pc_io_udp.html";
const char* const kConnected = "UDP/IP connected";
}  // namespace

IOUdpGui::IOUdpGui(IOUdp* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : IOAbstractGui(pDevice, pParentTovixWidget, pParent, QString::fromLatin1(kUdpInfoPage)), m_pUdp(pDevice)
{
    QScrollArea* pScroll = new QScrollArea(parameterPage);
    pScroll->setWidgetResizable(true);
    // Has no parent because setWidget() below gives it to the scroll area, which then owns it. Its
    // layout is installed before that call, since a layout added afterwards would leave the
    // contents invisible.
    QWidget* pContents = new QWidget;
    QGridLayout* pContentsGrid = new QGridLayout(pContents);
    pScroll->setWidget(pContents);
    parameterLayout->addWidget(pScroll, 0, 1);

    QGroupBox* pControl = new QGroupBox(tr("UDP/IP control"), pContents);
    pControl->setMaximumWidth(250);
    QGridLayout* g = new QGridLayout(pControl);
    m_pUpdate = new QPushButton(tr("&Update Connection"), pControl);
    g->addWidget(m_pUpdate, 0, 0, 1, 2);
    m_pStatus = new QLabel(tr("UDP/IP disconnected"), pControl);
    g->addWidget(m_pStatus, 1, 0, 1, 2);
    QWidget* pGap = new QWidget(pControl);
    pGap->setMinimumHeight(15);
    g->addWidget(pGap, 2, 0);
    g->addWidget(new QLabel(tr("IP address receiver"), pControl), 3, 0);
    m_pAddress = new QLineEdit(pDevice->pendingRemoteAddress(), pControl);
    g->addWidget(m_pAddress, 3, 1);
    g->addWidget(new QLabel(tr("Port out"), pControl), 4, 0);
    m_pPortOut = new QLineEdit(QString::number(pDevice->portOut()), pControl);
    g->addWidget(m_pPortOut, 4, 1);
    g->addWidget(new QLabel(tr("Port in"), pControl), 5, 0);
    m_pPortIn = new QLineEdit(QString::number(pDevice->portIn()), pControl);
    g->addWidget(m_pPortIn, 5, 1);
    m_pErrConceal = new QCheckBox(tr("Error concealment"), pControl);
    m_pErrConceal->setChecked(pDevice->isErrConcealActive());
    g->addWidget(m_pErrConceal, 6, 0, 1, 2);
    g->addWidget(new QLabel(tr("Max. repetitions"), pControl), 7, 0);
    m_pMaxReps = new QDoubleSpinBox(pControl);
    m_pMaxReps->setRange(0, 100);
    m_pMaxReps->setSingleStep(1);
    m_pMaxReps->setDecimals(0);
    // Set before valueChanged is connected, so that filling the box does not write back to the
    // device. A device value of 120 would show as 100, the top of the range, while the box sent
    // nothing until it is changed.
    m_pMaxReps->setValue(pDevice->maxFrameReps());
    g->addWidget(m_pMaxReps, 7, 1);
    // The experimental switch is an atomic flag of the receiver, read by the
    // device thread per datagram; the box writes it through the device.
    m_pExperimental = new QCheckBox(tr("Experimental error concealment"), pControl);
    m_pExperimental->setChecked(pDevice->experimentalConcealment());
    g->addWidget(m_pExperimental, 8, 0, 1, 2);
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Ignored, QSizePolicy::Expanding), 9, 2);
    pContentsGrid->addWidget(pControl, 0, 0);

    // Fills m_pProtocol, which addProtocolLine() dereferences, so this has to precede the first
    // line logged below.
    pContentsGrid->addWidget(connectionProtocolGroup(pContents, &m_pProtocol), 0, 1);

    connect(m_pUpdate, &QPushButton::clicked, this, &IOUdpGui::newConnection);
    // editingFinished comes with Return or loss of focus, so the device is not called for each
    // typed character. Whichever field finishes, all three texts are sent.
    for (QLineEdit* pEdit : {m_pAddress, m_pPortOut, m_pPortIn})
        connect(pEdit, &QLineEdit::editingFinished, this, &IOUdpGui::updateAddressAndPorts);
    connect(m_pErrConceal, &QCheckBox::clicked, this, &IOUdpGui::slotErrConcealClicked);
    connect(m_pMaxReps, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &IOUdpGui::slotMaxFrameRepsChanged);
    connect(m_pExperimental, &QCheckBox::clicked, this, &IOUdpGui::slotExperimentalClicked);

    const std::vector<int> channels = pDevice->channelsPerSource();
    const QStringList names = pDevice->sourceNames();
    if (pDevice->bMultipleSourcesEnabled && !channels.empty())
    {
        addProtocolLine(tr("Channel mapping for network inputs:"));
        // Runs on across the sources while c restarts at 0 for each: channels {2, 1} give network
        // inputs 0 and 1 for the first source and input 2 for channel 0 of the second.
        int k = 0;
        for (size_t j = 0; j < channels.size(); j++)
        {
            const QString name = static_cast<int>(j) < names.size() ? names[static_cast<int>(j)] : QString();
            for (int c = 0; c < channels[j]; c++, k++)
                addProtocolLine(tr("Network input channel ") + QString::number(k) + QStringLiteral(": ") + name +
                                tr(" channel ") + QString::number(c));
        }
    }
    m_pStatus->setText(tr(kConnected));
    logActivation();

    // The thread binds its sockets after the page is built and after every
    // "Update Connection"; a failed bind is shown when it is known.
    QTimer* pTimer = new QTimer(this);
    connect(pTimer, &QTimer::timeout, this, &IOUdpGui::refreshStatus);
    pTimer->start(1000);
}

void IOUdpGui::addProtocolLine(const QString& qText)
{
    QTreeWidgetItem* pItem = new QTreeWidgetItem(m_pProtocol);
    pItem->setText(0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    pItem->setText(1, QTime::currentTime().toString(QStringLiteral("hh:mm:ss,zzz")));
    pItem->setText(2, qText);
    m_pProtocol->scrollToBottom();
}

// Takes the texts from the edit fields and not from the device, so the line shows what was typed.
void IOUdpGui::logActivation()
{
    addProtocolLine(tr("UDP/IP activated - sending to IP-address: ") + m_pAddress->text() + tr(" - Port: ") +
                    m_pPortOut->text() + tr(" - listen to Port: ") + m_pPortIn->text());
}

void IOUdpGui::refreshStatus()
{
    const int iConnections = m_pUdp->connectionCount();
    // An unchanged count means nothing new to show; without this return a lasting failure would
    // add a protocol line every second. The shown count starts at -1, so a first count of 0 still
    // gets through.
    if (iConnections == m_iShownConnections)
        return;
    m_iShownConnections = iConnections;
    if (m_pUdp->connectionState() == IOUdp::CONNECTION_FAILED)
    {
        const QString text = tr("UDP/IP could not bind port ") + QString::number(m_pUdp->portIn());
        m_pStatus->setText(text);
        addProtocolLine(text);
    }
    else
        m_pStatus->setText(tr(kConnected));
}

void IOUdpGui::newConnection()
{
    m_pUdp->applyConnectionSettings(m_pAddress->text(), m_pPortOut->text(), m_pPortIn->text(), true);
    // Shown before the outcome is known; refreshStatus() replaces it once the count has changed
    // and the state is failed.
    m_pStatus->setText(tr(kConnected));
    logActivation();
}

void IOUdpGui::updateAddressAndPorts()
{
    m_pUdp->applyConnectionSettings(m_pAddress->text(), m_pPortOut->text(), m_pPortIn->text(), false);
}

void IOUdpGui::slotErrConcealClicked(bool bChecked)
{
    m_pUdp->setErrConcealActive(bChecked);
}

void IOUdpGui::slotMaxFrameRepsChanged(double dValue)
{
    // The box has no decimals, so the cast drops nothing.
    m_pUdp->setMaxFrameReps(static_cast<int>(dValue));
}

void IOUdpGui::slotExperimentalClicked(bool bChecked)
{
    m_pUdp->setExperimentalConcealment(bChecked);
}
