/*
 * Shows the answering machine's commands beside two panels of the serial page and turns clicks and
 * update requests into calls on the module. The serial page's connection signal drives the state:
 * it enables or greys the command box and puts the buttons back to deactivated, and a lost
 * connection also deactivates the machine. Activate and Deactivate run through the same slots
 * whether clicked or requested, so the buttons follow the last command.
 */
#include "gui/connections/answerma_gui.h"

#include "connections/answerma/answerma.h"
#include "gui/connections/serial_module_gui.h"

#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>

namespace
{

// The button is created without a parent; adding it to the grid hands it to the widget that owns
// the layout. pColor is only read during the call, so the address of a local will do, and null
// keeps the default text colour.
QPushButton* answermaButton(QGridLayout* pGrid, int iRow, const char* pcText, bool bEnabled, const QColor* pColor)
{
    QPushButton* p = new QPushButton(QString::fromLatin1(pcText));
    // 25 x 35 pixels at least, and never narrower than its text.
    p->setMinimumSize(qMax(25, p->sizeHint().width()), 35);
    p->setEnabled(bEnabled);
    if (pColor != nullptr)
    {
        QPalette pal = p->palette();
        // Without a colour group this sets the active, inactive and disabled groups alike, so the
        // palette keeps the text colour in a disabled button too.
        pal.setColor(QPalette::ButtonText, *pColor);
        p->setPalette(pal);
    }
    pGrid->addWidget(p, iRow, 0, 1, 2);
    return p;
}

} // namespace

TovixConnectionsAnswermaGui::TovixConnectionsAnswermaGui(TovixWidget* pParentTovixWidget,
                                                         TovixConnectionsAnswerma* pModule, QWidget* pParent,
                                                         const TovixSerialPortEnumerator* pPorts)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_connections_answerma.html")),
      m_pModule(pModule)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidgetResizable(true);
    pLayout->addWidget(m_pScroll);
    m_pInner = new QWidget;
    m_pGrid = new QGridLayout(m_pInner);
    // The grid must be installed on m_pInner before this call, or the scroll area would not show
    // the widget. The scroll area takes ownership of it.
    m_pScroll->setWidget(m_pInner);

    m_pSerialGui = new TovixSerialModuleGui(pModule->serialModule(), pPorts);
    m_pSerialGui->setParent(this);
    // Only two boxes of the serial page are shown, moved into the grid below. The page itself
    // stays as a hidden child because it still sends the status signal and takes the serial
    // requests.
    m_pSerialGui->hide();
    connect(m_pSerialGui, &TovixSerialModuleGui::connectionStatusChanged, this,
            [this](bool bConnected, QString) { connectionStatusChanged(bConnected); });
    // Connected after the lambda, so this page's own buttons are already updated when the status
    // goes on to outside receivers.
    connect(m_pSerialGui, &TovixSerialModuleGui::connectionStatusChanged, this,
            &TovixConnectionsAnswermaGui::moduleStatusChanged);

    m_pControl = new QGroupBox(tr("Answering machine control"));
    QGridLayout* pBox = new QGridLayout(m_pControl);
    const QColor green(Qt::darkGreen);
    const QColor red(Qt::darkRed);
    m_pActivate = answermaButton(pBox, 0, "Activate answering machine", true, &green);
    m_pDeactivate = answermaButton(pBox, 1, "Deactivate answering  machine", false, &red);
    m_pPickUp = answermaButton(pBox, 2, "Pick up answering  machine", false, &green);
    m_pHangUp = answermaButton(pBox, 3, "Hang up answering  machine", false, &red);
    m_pReset = answermaButton(pBox, 4, "Reset answering  machine", true, nullptr);
    connect(m_pActivate, &QPushButton::clicked, this, &TovixConnectionsAnswermaGui::pushButtonActivateAnswerMaClicked);
    connect(m_pDeactivate, &QPushButton::clicked, this,
            &TovixConnectionsAnswermaGui::pushButtonDeactivateAnswerMaClicked);
    connect(m_pPickUp, &QPushButton::clicked, this, &TovixConnectionsAnswermaGui::pushButtonPickUpAnswerMaClicked);
    connect(m_pHangUp, &QPushButton::clicked, this, &TovixConnectionsAnswermaGui::pushButtonHangUpAnswerMaClicked);
    connect(m_pReset, &QPushButton::clicked, this, &TovixConnectionsAnswermaGui::pushButtonResetAnswerMaClicked);

    // 250 pixels, or what the button texts need in this font.
    m_pControl->setMinimumWidth(qMax(250, m_pControl->minimumSizeHint().width()));
    m_pControl->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_pGrid->addWidget(m_pControl, 0, 0);
    m_pGrid->addWidget(m_pSerialGui->serialPortBox, 0, 1);
    m_pGrid->addWidget(m_pSerialGui->protocolBox, 0, 2);
    // Usable once the serial port is open.
    m_pControl->setEnabled(false);
}

// Changes only the buttons; commanding the module is left to the callers. Reset is left out
// because it does not depend on activation.
void TovixConnectionsAnswermaGui::setActivatedButtons(bool bActivated)
{
    m_pActivate->setEnabled(!bActivated);
    m_pDeactivate->setEnabled(bActivated);
    m_pPickUp->setEnabled(bActivated);
    m_pHangUp->setEnabled(bActivated);
}

void TovixConnectionsAnswermaGui::pushButtonActivateAnswerMaClicked()
{
    setActivatedButtons(true);
    m_pModule->activate();
}

void TovixConnectionsAnswermaGui::pushButtonDeactivateAnswerMaClicked()
{
    setActivatedButtons(false);
    m_pModule->deactivate();
}

void TovixConnectionsAnswermaGui::pushButtonPickUpAnswerMaClicked() { m_pModule->pickUp(); }
void TovixConnectionsAnswermaGui::pushButtonHangUpAnswerMaClicked() { m_pModule->hangUp(); }
void TovixConnectionsAnswermaGui::pushButtonResetAnswerMaClicked() { m_pModule->reset(); }

// Both directions fall back to deactivated: after a reconnect the machine has to be activated
// again.
void TovixConnectionsAnswermaGui::connectionStatusChanged(bool bConnected)
{
    m_pControl->setEnabled(bConnected);
    setActivatedButtons(false);
    // A lost line leaves the machine off.
    if (!bConnected)
        m_pModule->deactivate();
}

// Names must match exactly, and an unknown one is ignored. PickUp, HangUp and Reset can go
// straight to the module because they change no button.
void TovixConnectionsAnswermaGui::handleUpdateRequest(QString qPath)
{
    if (qPath == QLatin1String("Activate"))
        pushButtonActivateAnswerMaClicked();
    else if (qPath == QLatin1String("PickUp"))
        m_pModule->pickUp();
    else if (qPath == QLatin1String("HangUp"))
        m_pModule->hangUp();
    else if (qPath == QLatin1String("Deactivate"))
        pushButtonDeactivateAnswerMaClicked();
    else if (qPath == QLatin1String("Reset"))
        m_pModule->reset();
    if (qPath == QLatin1String("Serial"))
        m_pSerialGui->handleUpdateRequest(QString());
}
