/*
 * Lays out the command and feedback pages of the magnetometer kinds that have sensors, and turns
 * the sensors' line reports into one connected state for the module. The sensor counts are read
 * once, at construction, and decide which pages exist. The two pages of a kind talk to each other
 * through the connections made in wirePages, while the sensors' reports go to a counter that
 * signals only when it leaves or reaches zero.
 */
#include "gui/connections/quspinopm_gui.h"

#include "connections/quspinopm/quspin_sensor.h"
#include "connections/quspinopm/quspinopm.h"
#include "gui/connections/quspinopm_control_gui.h"
#include "gui/connections/quspinopm_feedback_gui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>

namespace
{

// Wires a kind's two pages and hands each sensor and the command page the
// port of its row.
template <class Control, class Feedback>
void wirePages(Control* pControl, Feedback* pFeedback, int iCount)
{
    QObject::connect(pFeedback, &TovixConnectionsQuspinFeedbackBase::sensorSelectionChanged, pControl,
                     &TovixConnectionsQuspinControlBase::sensorSelectionChanged);
    QObject::connect(pFeedback,
                     QOverload<QString, int>::of(&TovixConnectionsQuspinFeedbackBase::serialPortSelectionChanged),
                     pControl, &TovixConnectionsQuspinControlBase::serialPortSelectionChanged);
    QObject::connect(pControl, &TovixConnectionsQuspinControlBase::availableSerialPortsUpdateRequest, pFeedback,
                     &TovixConnectionsQuspinFeedbackBase::getAvailableSerialPorts);
    // Has to follow the connections above: what the overload with a row number reports can reach
    // the command page only once the two are connected.
    for (int i = 0; i < iCount; i++)
        pFeedback->serialPortSelectionChanged(i);
}

} // namespace

TovixConnectionsQuspinopmGui::TovixConnectionsQuspinopmGui(TovixWidget* pParentTovixWidget,
                                                           TovixConnectionsQuspinopm* pManager, QWidget* pParent,
                                                           const TovixSerialPortEnumerator* pPorts)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_connections.html")),
      m_pManager(pManager), m_iQzfm(pManager->numberOfQzfmSensors()), m_iQtfm(pManager->numberOfQtfmSensors()),
      m_iTotal(pManager->numberOfSensors())
{
    // A kind without sensors leaves both of its page pointers null, so callers of the accessors
    // have to expect null.
    if (m_iQzfm > 0)
    {
        m_pQzfmControl = new TovixConnectionsQzfmControlGui(tr("QZFM commands"), pManager, this);
        m_pQzfmFeedback = new TovixConnectionsQzfmFeedbackGui(tr("QZFM feedback"), pManager, this, pPorts);
        wirePages(m_pQzfmControl, m_pQzfmFeedback, m_iQzfm);
    }
    if (m_iQtfm > 0)
    {
        m_pQtfmControl = new TovixConnectionsQtfmControlGui(tr("QTFM commands"), pManager, this);
        m_pQtfmFeedback = new TovixConnectionsQtfmFeedbackGui(tr("QTFM feedback"), pManager, this, pPorts);
        wirePages(m_pQtfmControl, m_pQtfmFeedback, m_iQtfm);
    }
    // The overview's lamp follows the real line state of every sensor.
    QVector<TovixConnectionsQuspinSensor*> sensors = pManager->qzfmSensorList() + pManager->qtfmSensorList();
    for (TovixConnectionsQuspinSensor* p : sensors)
        connect(p, &TovixConnectionsQuspinSensor::sensorConnectionStatusChanged, this,
                [this](bool bActive, int) { connectionStatusChanged(bActive, QString()); });

    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidgetResizable(true);
    m_pInner = new QWidget(m_pScroll);
    QHBoxLayout* pPage = new QHBoxLayout(this);
    pPage->addWidget(m_pScroll);
    m_pGrid = new QGridLayout(m_pInner);
    int iRow = 0;
    // The row advances only for a page that exists: with QTFM sensors alone, their pages take rows
    // 0 and 1.
    for (QWidget* p : std::initializer_list<QWidget*>{m_pQzfmControl, m_pQzfmFeedback, m_pQtfmControl, m_pQtfmFeedback})
        if (p != nullptr)
            m_pGrid->addWidget(p, iRow++, 0, 1, 2);
    // The empty row after the last page takes the spare height, which keeps the pages at the top.
    m_pGrid->setRowStretch(iRow, 1);
    m_pScroll->setWidget(m_pInner);
}

void TovixConnectionsQuspinopmGui::connectionStatusChanged(bool bConnected, QString)
{
    // The old count is saved before the step because the signals depend on the change. With two
    // sensors the reports true, true, false, false give 1, 2, 1, 0 and signal only at the first
    // and the last. One more false gives -1, is put back to 0 and signals nothing.
    m_iPreviousConnected = m_iConnected;
    m_iConnected += bConnected ? 1 : -1;
    if (m_iConnected < 0)
        m_iConnected = 0;
    if (m_iConnected > m_iTotal)
        m_iConnected = m_iTotal;
    if (m_iConnected > 0 && m_iPreviousConnected == 0)
        emit moduleStatusChanged(true, tr("At least one sensor connected"));
    else if (m_iConnected == 0 && m_iPreviousConnected != 0)
        emit moduleStatusChanged(false, QString());
}

void TovixConnectionsQuspinopmGui::handleUpdateRequest(QString)
{
    // "QZFM connection" and "QTFM connection" come when a line opens or
    // closes; the pages have followed through the sensors' signals already.
}
