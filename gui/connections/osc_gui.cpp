/*
 * Shows the mixer's address and passes channel, gain and volume from the spin boxes to the OSC
 * module. The send slots read the boxes at the time of the call, so the widgets are the page's
 * only store of these values. A changed gain or volume sends itself; a changed channel sends
 * nothing until one of the two changes or "Set" is clicked.
 */
#include "gui/connections/osc_gui.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

#include "app/widgets/scroll_page.h"
#include "connections/osc/osc_connection.h"

TovixConnectionsOSCGui::TovixConnectionsOSCGui(TovixWidget* pParentTovixWidget, TovixConnectionsOSC* pModule,
                                               QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_pModule(pModule)
{
    QWidget* pContents = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pContents);
    // Relies on the layout that scrollGridPage has given the page, so it must follow that call.
    layout()->setContentsMargins(0, 0, 0, 0);

    QGroupBox* pParams = new QGroupBox(tr("Parameter"), pContents);
    QGridLayout* p = new QGridLayout(pParams);
    p->addWidget(new QLabel(tr("IP:"), pParams), 0, 0);
    m_pIp = new QLabel(pModule->ipText(), pParams);
    p->addWidget(m_pIp, 0, 1);
    p->addWidget(new QLabel(tr("Port:"), pParams), 1, 0);
    m_pPort = new QLabel(QString::number(pModule->portNumber()), pParams);
    p->addWidget(m_pPort, 1, 1);
    p->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    pGrid->addWidget(pParams, 0, 0);

    QGroupBox* pControl = new QGroupBox(tr("Control"), pContents);
    QGridLayout* c = new QGridLayout(pControl);
    c->addWidget(new QLabel(tr("Channel:"), pControl), 0, 0);
    m_pChannel = new QSpinBox(pControl);
    // Only the lower bound is set; Qt's default maximum of 99 stays the highest channel.
    m_pChannel->setMinimum(0);
    m_pChannel->setSingleStep(1);
    m_pChannel->setValue(0);
    c->addWidget(m_pChannel, 0, 1);
    m_pSet = new QPushButton(tr("Set"), pControl);
    c->addWidget(m_pSet, 0, 2);
    c->addWidget(new QLabel(tr("Gain:"), pControl), 1, 0);
    m_pGain = new QDoubleSpinBox(pControl);
    m_pGain->setRange(0.0, 65.0);
    m_pGain->setSingleStep(0.5);
    m_pGain->setDecimals(2);
    m_pGain->setSuffix(tr(" dB"));
    m_pGain->setValue(0.0);
    c->addWidget(m_pGain, 1, 1);
    c->addWidget(new QLabel(tr("Volume:"), pControl), 2, 0);
    m_pVolume = new QDoubleSpinBox(pControl);
    m_pVolume->setRange(0.0, 1.0);
    m_pVolume->setSingleStep(0.01);
    m_pVolume->setDecimals(2);
    m_pVolume->setValue(0.0);
    c->addWidget(m_pVolume, 2, 1);
    c->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    pGrid->addWidget(pControl, 0, 1);
    pGrid->setColumnStretch(0, 20);
    pGrid->setColumnStretch(1, 20);
    pGrid->setColumnStretch(2, 60);

    // Connected after the start values are set, so building the page sends nothing. Spin boxes
    // track the keyboard by default: typing 12 over 0 sends a gain of 1 and then of 12.
    connect(m_pSet, &QPushButton::clicked, this, &TovixConnectionsOSCGui::sendCommands);
    connect(m_pGain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TovixConnectionsOSCGui::sendCommandGain);
    connect(m_pVolume, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TovixConnectionsOSCGui::sendCommandVolume);
}

// Kept out of the constructor, where no receiver could yet be connected to the signal.
void TovixConnectionsOSCGui::emitModuleStatus()
{
    if (m_pModule != nullptr)
        emit moduleStatusChanged(true, QString());
}

void TovixConnectionsOSCGui::sendCommandGain()
{
    m_pModule->sendGain(m_pChannel->value(), static_cast<float>(m_pGain->value()));
}

void TovixConnectionsOSCGui::sendCommandVolume()
{
    m_pModule->sendVolume(m_pChannel->value(), static_cast<float>(m_pVolume->value()));
}

// Sends even when no value has changed, which is how the shown gain and volume reach a newly
// chosen channel.
void TovixConnectionsOSCGui::sendCommands()
{
    sendCommandGain();
    sendCommandVolume();
}
