#ifndef TOVIX_GUI_CONNECTIONS_UDPIP_AUDIO_GUI_H
#define TOVIX_GUI_CONNECTIONS_UDPIP_AUDIO_GUI_H

// Page of the UDP/IP audio stream module in the connections tab: receiver
// address and ports, Connect and Disconnect, the downlink rings' error
// concealment, and a protocol list (with several sources it starts with the
// mapping of network input channels to sources).
//
// The page follows the module's thread: when the module stops by itself (a
// datagram of another format), its runningChanged(false) arrives queued and
// the page shows the disconnected state and says so in the protocol, and the
// overview box follows through moduleStatusChanged.  Calls into the module
// are direct (the module object lives in a thread without an event loop).
// GUI thread only; the module outlives the page.

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TovixConnectionsUdpipAudio;
class TovixGuiCheckBox;

class TovixConnectionsUdpipAudioGui : public TovixWidget
{
    Q_OBJECT
public:
    TovixConnectionsUdpipAudioGui(TovixWidget* pParentTovixWidget, TovixConnectionsUdpipAudio* pModule,
                                  QWidget* pParent = nullptr);

    // After the tab made the page: a module started with the program
    // (ActiveOnStartup) is shown connected, with its protocol line and the
    // status signal, without calling the module.
    void showRunningState();
    // A row of the current date and time and the message; scrolls to it.
    void addProtocolItem(const QString& qMessage);

    bool isShownConnected() const { return m_bShownConnected; }
    QPushButton* connectButton() const { return m_pConnect; }
    QPushButton* disconnectButton() const { return m_pDisconnect; }
    QLabel* statusLabel() const { return m_pStatus; }
    QLineEdit* addressEdit() const { return m_pAddress; }
    QLineEdit* portOutEdit() const { return m_pPortOut; }
    QLineEdit* portInEdit() const { return m_pPortIn; }
    QCheckBox* errConcealBox() const { return m_pErrConceal; }
    QDoubleSpinBox* maxRepsSpin() const { return m_pMaxReps; }
    TovixGuiCheckBox* experimentalBox() const { return m_pExperimental; }
    QTreeWidget* protocol() const { return m_pProtocol; }

signals:
    void moduleStatusChanged(bool bConnected, QString qInfoText);

public slots:
    void mPushButtonUdpStartClicked();
    void mPushButtonUdpStopClicked();
    void updateAddressAndPorts();
    void slotErrConcealClicked(bool bChecked);
    void slotMaxFrameRepsChanged(double dValue);

private slots:
    // The module's thread has ended.
    void moduleThreadFinished();

private:
    void showConnected(bool bConnected);
    QString infoText() const;

    TovixConnectionsUdpipAudio* m_pModule;  // not owned
    QPushButton* m_pConnect;
    QPushButton* m_pDisconnect;
    QLabel* m_pStatus;
    QLineEdit* m_pAddress;
    QLineEdit* m_pPortOut;
    QLineEdit* m_pPortIn;
    QCheckBox* m_pErrConceal;
    QDoubleSpinBox* m_pMaxReps;
    TovixGuiCheckBox* m_pExperimental;
    QTreeWidget* m_pProtocol;
    bool m_bShownConnected = false;
};

#endif
