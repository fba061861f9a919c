#ifndef TOVIX_GUI_CONNECTIONS_CONNECTIONS_OVERVIEW_GUI_H
#define TOVIX_GUI_CONNECTIONS_CONNECTIONS_OVERVIEW_GUI_H

// "Main" page of the connections tab: one status box per connection module
// (GPS, CAN, GSM, TCP/IP, UDP/IP audio, OSC, answering machine, hands-free,
// QuSpin OPM), side by side.  A box is enabled only when its module's
// switch is on (CAN never); it shows "Connected" or "Disconnected" in
// colour and an info line, following the status signal of its module's
// page, and its button asks for the module's page.  The signals are fed
// and consumed by the connections tab.  GUI thread only.

#include <QGroupBox>

#include "app/widgets/tovix_widget.h"

class QLabel;
class QPushButton;
class TovixConnections;

class WidgetConnectionModuleBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit WidgetConnectionModuleBox(const QString& qModuleName, QWidget* pParent = nullptr);

    // At least 200 pixels wide, wider when its texts need it.
    QSize minimumSizeHint() const override;

    QPushButton* button() const { return m_pButton; }
    QLabel* connectedLabel() const { return m_pConnected; }
    QLabel* disconnectedLabel() const { return m_pDisconnected; }
    QLabel* infoLabel() const { return m_pInfo; }

signals:
    void switchToConnectionModuleTab();

public slots:
    void updateModuleStatus(bool bConnected, QString qInfoText);

private:
    QPushButton* m_pButton;
    QLabel* m_pConnected;
    QLabel* m_pDisconnected;
    QLabel* m_pInfo;
};

class TovixConnectionsOverviewGui : public TovixWidget
{
    Q_OBJECT
public:
    // The boxes in their order.
    enum Box
    {
        BOX_GPS,
        BOX_CAN,
        BOX_GSM,
        BOX_TCPIP,
        BOX_UDPIP,
        BOX_OSC,
        BOX_ANSWERMA,
        BOX_HANDSFREE,
        BOX_QUSPINOPM,
        NUM_BOXES
    };

    TovixConnectionsOverviewGui(TovixWidget* pParentTovixWidget, TovixConnections* pManager,
                                QWidget* pParent = nullptr);

    WidgetConnectionModuleBox* box(int iBox) const { return iBox >= 0 && iBox < NUM_BOXES ? m_apBoxes[iBox] : nullptr; }
    // The manager's switch of a box.
    static int switchOfBox(int iBox);

signals:
    void moduleStatusChangedGps(bool bConnected, QString qInfoText);
    void moduleStatusChangedCan(bool bConnected, QString qInfoText);
    void moduleStatusChangedGsm(bool bConnected, QString qInfoText);
    void moduleStatusChangedTcpip(bool bConnected, QString qInfoText);
    void moduleStatusChangedUdpip(bool bConnected, QString qInfoText);
    void moduleStatusChangedOsc(bool bConnected, QString qInfoText);
    void moduleStatusChangedAnswerma(bool bConnected, QString qInfoText);
    void moduleStatusChangedHandsfree(bool bConnected, QString qInfoText);
    void moduleStatusChangedQuspinOpm(bool bConnected, QString qInfoText);
    void switchToTabConnectionsGps();
    void switchToTabConnectionsCan();
    void switchToTabConnectionsGsm();
    void switchToTabConnectionsTcpip();
    void switchToTabConnectionsUdp();
    void switchToTabConnectionsOsc();
    void switchToTabConnectionsAnswerma();
    void switchToTabConnectionsHandsfree();
    void switchToTabConnectionsQuspinOpm();

private:
    TovixConnections* m_pManager;  // not owned
    WidgetConnectionModuleBox* m_apBoxes[NUM_BOXES] = {};
};

#endif
