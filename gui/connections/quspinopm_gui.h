#ifndef TOVIX_GUI_CONNECTIONS_QUSPINOPM_GUI_H
#define TOVIX_GUI_CONNECTIONS_QUSPINOPM_GUI_H

// The magnetometers' page of the "Connections" tab: for each kind with
// sensors, its command page above its feedback page, in a scroll area (QZFM
// first).  The feedback page's selection and ports reach the command page,
// "Rescan" reaches the feedback page; each sensor and the command page get
// the port of its row once the pages are built.
//
// The overview's lamp: the page counts open sensor lines from the sensors'
// own reports (sensorConnectionStatusChanged, the real line state) through
// connectionStatusChanged, kept to 0 .. number of sensors, and says
// moduleStatusChanged(true, "At least one sensor connected") when the count
// leaves 0 and (false, "") when it returns to 0.
//
// Update requests addressed to the module refresh nothing: the pages follow
// the sensors through their signals.  GUI thread only; the manager outlives
// the page.

#include "app/widgets/tovix_widget.h"

class QGridLayout;
class QScrollArea;
class TovixConnectionsQuspinopm;
class TovixConnectionsQtfmControlGui;
class TovixConnectionsQtfmFeedbackGui;
class TovixConnectionsQzfmControlGui;
class TovixConnectionsQzfmFeedbackGui;
class TovixSerialPortEnumerator;

class TovixConnectionsQuspinopmGui : public TovixWidget
{
    Q_OBJECT
public:
    // pPorts: the port list of the feedback pages (null: the platform's).
    TovixConnectionsQuspinopmGui(TovixWidget* pParentTovixWidget, TovixConnectionsQuspinopm* pManager,
                                 QWidget* pParent = nullptr, const TovixSerialPortEnumerator* pPorts = nullptr);

    int connectedSensors() const { return m_iConnected; }
    TovixConnectionsQzfmControlGui* qzfmControl() const { return m_pQzfmControl; }
    TovixConnectionsQzfmFeedbackGui* qzfmFeedback() const { return m_pQzfmFeedback; }
    TovixConnectionsQtfmControlGui* qtfmControl() const { return m_pQtfmControl; }
    TovixConnectionsQtfmFeedbackGui* qtfmFeedback() const { return m_pQtfmFeedback; }
    QGridLayout* pageGrid() const { return m_pGrid; }

signals:
    void moduleStatusChanged(bool bIsConnected, QString qInfoText);

public slots:
    void connectionStatusChanged(bool bConnected, QString qStatus);
    void handleUpdateRequest(QString qModulePath);

private:
    TovixConnectionsQuspinopm* m_pManager;  // not owned
    int m_iQzfm;
    int m_iQtfm;
    int m_iTotal;
    int m_iConnected = 0;
    int m_iPreviousConnected = 0;
    TovixConnectionsQzfmControlGui* m_pQzfmControl = nullptr;
    TovixConnectionsQzfmFeedbackGui* m_pQzfmFeedback = nullptr;
    TovixConnectionsQtfmControlGui* m_pQtfmControl = nullptr;
    TovixConnectionsQtfmFeedbackGui* m_pQtfmFeedback = nullptr;
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pInner = nullptr;
    QGridLayout* m_pGrid = nullptr;
};

#endif
