#ifndef TOVIX_GUI_CONNECTIONS_TCPIP_GUI_H
#define TOVIX_GUI_CONNECTIONS_TCPIP_GUI_H

// Page of the TCP/IP remote-control server in the connections tab: Start
// and Stop with the address and port to listen on, a status line and the
// connection protocol (the server thread's lines, clients coming and
// going).  The page follows the server's state: a listen that fails (port
// taken, an address of another machine, no password off the loopback
// interface) shows the server as not running and lets Start be pressed
// again; a port of 0 (or no number) shows the port the system chose.
// GUI thread only; the module outlives the page, and its signals come
// queued from the server thread.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TovixConnectionsTcpip;

class TovixConnectionsTcpipGui : public TovixWidget
{
    Q_OBJECT
public:
    TovixConnectionsTcpipGui(TovixWidget* pParentTovixWidget, TovixConnectionsTcpip* pModule, QWidget* pParent);

    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QLabel* statusLabel() const { return m_pStatus; }
    QLineEdit* addressEdit() const { return m_pAddress; }
    QLineEdit* portEdit() const { return m_pPort; }
    QTreeWidget* protocol() const { return m_pProtocol; }

signals:
    void moduleStatusChanged(bool bConnected, QString qInfoText);

public slots:
    void mPushButtonTcpStartClicked();
    void mPushButtonTcpStopClicked();
    void addProtocolItem(QString qstrMessage);
    // The server began to listen, or could not (from the server thread).
    void serverStateChanged(bool bListening, QString qText);

private:
    void showRunning(bool bRunning);
    QString infoText() const;

    TovixConnectionsTcpip* m_pModule;  // not owned
    QPushButton* m_pStart;
    QPushButton* m_pStop;
    QLabel* m_pStatus;
    QLineEdit* m_pAddress;
    QLineEdit* m_pPort;
    QTreeWidget* m_pProtocol;
};

#endif
