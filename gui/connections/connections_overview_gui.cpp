#include "gui/connections/connections_overview_gui.h"

#include "connections/manager/connections.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace
{

struct BoxRow
{
    const char* pcText;
    int iSwitch;
    void (TovixConnectionsOverviewGui::*pfStatus)(bool, QString);
    void (TovixConnectionsOverviewGui::*pfSwitch)();
};

typedef TovixConnectionsOverviewGui O;
const BoxRow kBoxes[O::NUM_BOXES] = {
    {"GPS module", TovixConnections::GPS, &O::moduleStatusChangedGps, &O::switchToTabConnectionsGps},
    {"CAN module", TovixConnections::CAN, &O::moduleStatusChangedCan, &O::switchToTabConnectionsCan},
    {"GSM module", TovixConnections::GSM, &O::moduleStatusChangedGsm, &O::switchToTabConnectionsGsm},
    {"TCP/IP module", TovixConnections::TCPIP, &O::moduleStatusChangedTcpip, &O::switchToTabConnectionsTcpip},
    {"UDP/IP audio module", TovixConnections::UDPIP, &O::moduleStatusChangedUdpip, &O::switchToTabConnectionsUdp},
    {"OSC module", TovixConnections::OSC, &O::moduleStatusChangedOsc, &O::switchToTabConnectionsOsc},
    {"Answering machine module", TovixConnections::ANSWERMA, &O::moduleStatusChangedAnswerma,
     &O::switchToTabConnectionsAnswerma},
    {"Handsfree module", TovixConnections::HANDSFREE, &O::moduleStatusChangedHandsfree,
     &O::switchToTabConnectionsHandsfree},
    {"QuSpin OPM module", TovixConnections::QUSPINOPM, &O::moduleStatusChangedQuspinOpm,
     &O::switchToTabConnectionsQuspinOpm},
};

}  // namespace

WidgetConnectionModuleBox::WidgetConnectionModuleBox(const QString& qModuleName, QWidget* pParent)
    : QGroupBox(pParent)
{
    QGridLayout* g = new QGridLayout(this);
    m_pButton = new QPushButton(qModuleName, this);
    g->addWidget(m_pButton, 0, 0);
    g->setRowMinimumHeight(1, 10);
    g->addWidget(new QLabel(tr("Connection status:"), this), 2, 0);
    m_pConnected = new QLabel(tr("   Connected"), this);
    m_pConnected->setStyleSheet(QStringLiteral("QLabel:enabled { color : green; }"));
    g->addWidget(m_pConnected, 3, 0);
    m_pDisconnected = new QLabel(tr("   Disconnected"), this);
    m_pDisconnected->setStyleSheet(QStringLiteral("QLabel:enabled { color : darkRed; }"));
    g->addWidget(m_pDisconnected, 4, 0);
    g->setRowMinimumHeight(5, 10);
    m_pInfo = new QLabel(tr("Some info here"), this);
    g->addWidget(m_pInfo, 6, 0);
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 1);
    connect(m_pButton, &QPushButton::clicked, this, &WidgetConnectionModuleBox::switchToConnectionModuleTab);
}

QSize WidgetConnectionModuleBox::minimumSizeHint() const
{
    const QSize hint = QGroupBox::minimumSizeHint();
    return QSize(std::max(200, hint.width()), hint.height());
}

void WidgetConnectionModuleBox::updateModuleStatus(bool bConnected, QString qInfoText)
{
    m_pConnected->setEnabled(bConnected);
    m_pInfo->setEnabled(bConnected);
    m_pDisconnected->setEnabled(!bConnected);
    m_pInfo->setText(qInfoText);
}

int TovixConnectionsOverviewGui::switchOfBox(int iBox)
{
    return iBox >= 0 && iBox < NUM_BOXES ? kBoxes[iBox].iSwitch : -1;
}

TovixConnectionsOverviewGui::TovixConnectionsOverviewGui(TovixWidget* pParentTovixWidget, TovixConnections* pManager,
                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_connections.html")),
      m_pManager(pManager)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget;
    QGridLayout* pGrid = new QGridLayout(pInner);
    pScroll->setWidget(pInner);
    pLayout->addWidget(pScroll);
    for (int b = 0; b < NUM_BOXES; b++)
    {
        const BoxRow& r = kBoxes[b];
        WidgetConnectionModuleBox* pBox = new WidgetConnectionModuleBox(tr(r.pcText), pInner);
        // CAN is never enabled: the manager forces its switch off.
        pBox->setEnabled(pManager != nullptr && pManager->isEnabled(static_cast<TovixConnections::Switch>(r.iSwitch)));
        pBox->updateModuleStatus(false, QString());
        connect(pBox, &WidgetConnectionModuleBox::switchToConnectionModuleTab, this, r.pfSwitch);
        connect(this, r.pfStatus, pBox, &WidgetConnectionModuleBox::updateModuleStatus);
        pGrid->addWidget(pBox, 0, b);
        m_apBoxes[b] = pBox;
    }
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, NUM_BOXES);
}
