/*
 * Builds the page that edits a UDP/IP audio module's address, ports and concealment settings, and
 * starts and stops its thread. User input goes straight from the slots into the module, while the
 * end of the thread comes back as a queued signal. m_bShownConnected, changed only by
 * showConnected after construction, holds what the page displays, and moduleThreadFinished uses it
 * to tell an unexpected end from a requested one. Each switch between connected and disconnected
 * also adds a protocol row and leaves through moduleStatusChanged.
 */
#include "gui/connections/udpip_audio_gui.h"
#include "app/widgets/list_columns.h"

#include "app/widgets/bound_controls.h"
#include "connections/udpip/udpip_audio.h"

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
#include <QTreeWidget>

#include <vector>

// The widgets are filled from the module first and connected afterwards, so loading the initial
// values does not write them back. The page starts out disconnected even if the module already
// runs; showRunningState has to be called later to correct that.
TovixConnectionsUdpipAudioGui::TovixConnectionsUdpipAudioGui(TovixWidget* pParentTovixWidget,
                                                             TovixConnectionsUdpipAudio* pModule, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_connections_udpip.html")),
      m_pModule(pModule)
{
    QGridLayout* pPageLayout = new QGridLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    QWidget* pContents = new QWidget;
    QGridLayout* pGrid = new QGridLayout(pContents);
    pScroll->setWidget(pContents);
    pPageLayout->addWidget(pScroll, 0, 0);

    QGroupBox* pControl = new QGroupBox(tr("UDP/IP control"), pContents);
    // As narrow as its controls allow (250 pixels in the plain style; wider
    // where the style's bold texts need it), the protocol takes the rest.
    pControl->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    QGridLayout* g = new QGridLayout(pControl);
    m_pConnect = new QPushButton(tr("&Connect"), pControl);
    m_pDisconnect = new QPushButton(tr("&Disconnect"), pControl);
    g->addWidget(m_pConnect, 0, 0);
    g->addWidget(m_pDisconnect, 0, 1);
    m_pStatus = new QLabel(tr("UDP/IP disconnected"), pControl);
    g->addWidget(m_pStatus, 1, 0, 1, 2);
    g->setRowMinimumHeight(2, 15);
    g->addWidget(new QLabel(tr("IP address receiver"), pControl), 3, 0);
    m_pAddress = new QLineEdit(pModule->getRemoteAddressText(), pControl);
    g->addWidget(m_pAddress, 3, 1);
    g->addWidget(new QLabel(tr("Port out"), pControl), 4, 0);
    m_pPortOut = new QLineEdit(QString::number(pModule->getPortOut()), pControl);
    g->addWidget(m_pPortOut, 4, 1);
    g->addWidget(new QLabel(tr("Port in"), pControl), 5, 0);
    m_pPortIn = new QLineEdit(QString::number(pModule->getPortIn()), pControl);
    g->addWidget(m_pPortIn, 5, 1);
    m_pErrConceal = new QCheckBox(tr("Error concealment"), pControl);
    m_pErrConceal->setChecked(pModule->isErrorConcealmentActive());
    g->addWidget(m_pErrConceal, 6, 0, 1, 2);
    g->addWidget(new QLabel(tr("Max. repetitions"), pControl), 7, 0);
    m_pMaxReps = new QDoubleSpinBox(pControl);
    m_pMaxReps->setDecimals(0);
    m_pMaxReps->setRange(0, 100);
    m_pMaxReps->setSingleStep(1);
    // The range limits what is shown: a module value above 100 appears as 100. The module keeps
    // its own value until the user changes the box, because valueChanged is not connected yet.
    m_pMaxReps->setValue(pModule->getMaxFrameRepetitions());
    g->addWidget(m_pMaxReps, 7, 1);
    // Unlike the box above, this one has no slot in the page; it is handed the module's flag when
    // it is made.
    m_pExperimental = new TovixGuiCheckBox(tr("Experimental error concealment"), pModule->experimentalConcealmentFlag(),
                                           pControl);
    g->addWidget(m_pExperimental, 8, 0, 1, 2);
    // The spacer in row 9 takes up spare height, which keeps the rows above it together at the
    // top.
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 2);
    pGrid->addWidget(pControl, 0, 0);

    // This call sets m_pProtocol, so it must run before the first addProtocolItem further down.
    pGrid->addWidget(connectionProtocolGroup(pContents, &m_pProtocol), 0, 1);

    m_pConnect->setEnabled(true);
    m_pDisconnect->setEnabled(false);

    connect(m_pConnect, &QPushButton::clicked, this, &TovixConnectionsUdpipAudioGui::mPushButtonUdpStartClicked);
    connect(m_pDisconnect, &QPushButton::clicked, this, &TovixConnectionsUdpipAudioGui::mPushButtonUdpStopClicked);
    // editingFinished comes on Return or on loss of focus, not on each keystroke, so half-typed
    // addresses are not passed on while typing.
    for (QLineEdit* pEdit : {m_pAddress, m_pPortOut, m_pPortIn})
        connect(pEdit, &QLineEdit::editingFinished, this, &TovixConnectionsUdpipAudioGui::updateAddressAndPorts);
    // clicked reports user actions only; a setChecked from code would not reach the module through
    // this connection.
    connect(m_pErrConceal, &QCheckBox::clicked, this, &TovixConnectionsUdpipAudioGui::slotErrConcealClicked);
    connect(m_pMaxReps, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TovixConnectionsUdpipAudioGui::slotMaxFrameRepsChanged);
    // Emitted by the module's thread: queued to this thread.
    connect(pModule, &TovixConnectionsUdpipAudio::runningChanged, this,
            [this](bool bRunning) {
                // A start needs no handling here, because the Connect slot and showRunningState
                // already display it themselves.
                if (!bRunning)
                    moduleThreadFinished();
            },
            Qt::QueuedConnection);

    if (pModule->isMultipleSourcesEnabled())
    {
        addProtocolItem(tr("Channel mapping for network inputs:"));
        const std::vector<int> channels = pModule->getSourceChannels();
        const QStringList names = pModule->getSourceNames();
        // k counts network channels across all sources, while c restarts at 0 for each source.
        // With channel counts {2, 1} and three input channels, k = 0 and 1 are channels 0 and 1 of
        // the first source, and k = 2 is channel 0 of the second. Both loops test k, so the list
        // ends at the module's channel count even if the sources offer more. A source without a
        // name gets an empty one from value().
        int k = 0;
        for (size_t j = 0; j < channels.size() && k < pModule->getNumChannelsInTime(); j++)
            for (int c = 0; c < channels[j] && k < pModule->getNumChannelsInTime(); c++, k++)
                addProtocolItem(tr("Network input channel ") + QString::number(k) + QStringLiteral(": ") +
                                names.value(static_cast<int>(j)) + tr(" channel ") + QString::number(c));
    }
}

QString TovixConnectionsUdpipAudioGui::infoText() const
{
    return tr("IP-address: %1").arg(m_pAddress->text());
}

void TovixConnectionsUdpipAudioGui::addProtocolItem(const QString& qMessage)
{
    // Constructing the item with the tree as parent appends it as the last row and gives the tree
    // ownership.
    QTreeWidgetItem* pItem = new QTreeWidgetItem(m_pProtocol);
    pItem->setText(0, QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    pItem->setText(1, QTime::currentTime().toString(QStringLiteral("hh:mm:ss,zzz")));
    pItem->setText(2, qMessage);
    m_pProtocol->scrollToBottom();
}

// Changes the page only: it neither calls the module nor emits a signal, so callers do both
// themselves. Address and ports are locked while connected; the concealment controls stay usable.
void TovixConnectionsUdpipAudioGui::showConnected(bool bConnected)
{
    m_bShownConnected = bConnected;
    m_pConnect->setEnabled(!bConnected);
    m_pDisconnect->setEnabled(bConnected);
    for (QLineEdit* pEdit : {m_pAddress, m_pPortOut, m_pPortIn})
        pEdit->setEnabled(!bConnected);
    m_pStatus->setText(bConnected ? tr("UDP/IP connected") : tr("UDP/IP disconnected"));
}

void TovixConnectionsUdpipAudioGui::showRunningState()
{
    if (!m_pModule->isActive())
        return;
    showConnected(true);
    addProtocolItem(tr("UDP/IP activated - sending to IP-address: ") + m_pAddress->text() + tr(" - Port: ") +
                    m_pPortOut->text() + tr(" - listen to Port: ") + m_pPortIn->text());
    emit moduleStatusChanged(true, infoText());
}

// The texts are handed over before startThread, so the new thread finds the current address and
// ports. If it ends at once, its queued runningChanged(false) is handled only after this slot
// returns, and the stop row therefore follows the activation row.
void TovixConnectionsUdpipAudioGui::mPushButtonUdpStartClicked()
{
    showConnected(true);
    m_pModule->setAddressAndPorts(m_pAddress->text(), m_pPortOut->text(), m_pPortIn->text());
    m_pModule->startThread();
    addProtocolItem(tr("UDP/IP activated - sending to IP-address: ") + m_pAddress->text() + tr(" - Port: ") +
                    m_pPortOut->text() + tr(" - listen to Port: ") + m_pPortIn->text());
    emit moduleStatusChanged(true, infoText());
}

// The page is switched to disconnected before the thread is stopped. The runningChanged(false)
// that follows then finds m_bShownConnected false and adds no second row.
void TovixConnectionsUdpipAudioGui::mPushButtonUdpStopClicked()
{
    showConnected(false);
    m_pModule->stopThread();
    addProtocolItem(tr("UDP/IP deactivated"));
    emit moduleStatusChanged(false, infoText());
}

// For example, after a quick Disconnect and Connect, the first thread's queued signal may arrive
// while the page already shows connected again. isActive() is then true for the new run, and the
// page stays as it is.
void TovixConnectionsUdpipAudioGui::moduleThreadFinished()
{
    // A thread ended by Disconnect, or an old one whose successor already
    // runs, changes nothing.
    if (!m_bShownConnected || m_pModule->isActive())
        return;
    showConnected(false);
    addProtocolItem(tr("UDP/IP stopped by the module (see the messages)"));
    emit moduleStatusChanged(false, infoText());
}

// The signal passes the new address text on to its receivers. It carries false because the edits
// are enabled only in the disconnected state.
void TovixConnectionsUdpipAudioGui::updateAddressAndPorts()
{
    m_pModule->setAddressAndPorts(m_pAddress->text(), m_pPortOut->text(), m_pPortIn->text());
    emit moduleStatusChanged(false, infoText());
}

void TovixConnectionsUdpipAudioGui::slotErrConcealClicked(bool bChecked)
{
    m_pModule->setErrorConcealment(bChecked);
}

// The spin box has no decimals, so the cast to int drops nothing.
void TovixConnectionsUdpipAudioGui::slotMaxFrameRepsChanged(double dValue)
{
    m_pModule->setMaxFrameRepetitions(static_cast<int>(dValue));
}
