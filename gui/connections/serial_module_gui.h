#ifndef TOVIX_GUI_CONNECTIONS_SERIAL_MODULE_GUI_H
#define TOVIX_GUI_CONNECTIONS_SERIAL_MODULE_GUI_H

// User interface of one serial module: the "Serial port" box (connect,
// disconnect, wait time, port and the port settings) and the "Connection
// protocol" box (command line, protocol list with its filters).  The widget
// itself is not shown: the device page that makes it places the two boxes
// in its own layout, sends its commands through sendCommand and hands it
// the update requests that end in "Serial".
//
// The port list comes from a port enumerator (the platform's list plus the
// configured port, or a test's).  The module's signals come from its
// thread and arrive queued; calls into the module are direct.  Settings are
// written back only by user changes (the initial selections are made before
// the lists are connected), and a refilled port list writes nothing until
// its selection is set.  GUI thread only; the module outlives the page.

#include <QGroupBox>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TovixSerialModule;
class TovixSerialPortEnumerator;

class TovixSerialModuleGui : public QWidget
{
    Q_OBJECT
public:
    // pPorts: where the port list comes from (null: the platform's).
    explicit TovixSerialModuleGui(TovixSerialModule* pModule, const TovixSerialPortEnumerator* pPorts = nullptr);
    // Deletes the boxes no page has placed (a placed box goes with its page).
    ~TovixSerialModuleGui() override;

    // The two boxes, without parent: the device page places them.
    QPointer<QGroupBox> serialPortBox;
    QPointer<QGroupBox> protocolBox;

    // Refreshes the enabled states, the status label and the protocol
    // after the module opened or closed its port (the path is not used).
    void handleUpdateRequest(const QString& qPath);

    QPushButton* connectButton() const { return m_pConnect; }
    QPushButton* disconnectButton() const { return m_pDisconnect; }
    QLabel* statusLabel() const { return m_pStatus; }
    QDoubleSpinBox* waitSpin() const { return m_pWait; }
    QComboBox* portList() const { return m_pPorts; }
    QComboBox* baudList() const { return m_pBaud; }
    QComboBox* dataList() const { return m_pData; }
    QComboBox* parityList() const { return m_pParity; }
    QComboBox* stopList() const { return m_pStop; }
    QComboBox* flowList() const { return m_pFlow; }
    QComboBox* errorList() const { return m_pError; }
    QLineEdit* commandLine() const { return m_pCommand; }
    QPushButton* sendButton() const { return m_pSend; }
    QTreeWidget* protocol() const { return m_pProtocol; }
    QCheckBox* showBox(int iKind) const { return iKind >= 0 && iKind < 4 ? m_apShow[iKind] : nullptr; }

signals:
    void newSerialInputData();
    void connectionStatusChanged(bool bConnected, QString qInfoText);

public slots:
    void updateSerialPortSettings();
    void pushButtonConnectClicked();
    void pushButtonDisconnectClicked();
    void addProtocolItem(int iMessageType, QString qstrMessage);
    void sendCommand(QString qsCommand);
    QString* getSerialInputData();
    void setProtocolShowReceive(bool b);
    void setProtocolShowSend(bool b);
    void setProtocolShowCom(bool b);
    void setProtocolShowWarning(bool b);
    TovixSerialModule* getTovixSerialPort() { return m_pModule; }

private slots:
    void pushButtonSendClicked();
    void pushButtonClearProtocolClicked();
    void procShowPorts();

private:
    TovixSerialModule* m_pModule;  // not owned
    const TovixSerialPortEnumerator* m_pPortSource;
    const QString* m_pName;
    const QString* m_pLastLine;
    QPushButton* m_pConnect;
    QPushButton* m_pDisconnect;
    QLabel* m_pStatus;
    QDoubleSpinBox* m_pWait;
    QComboBox* m_pPorts;
    // A tool button: as narrow as its letter in every style.
    QToolButton* m_pRefresh;
    QComboBox* m_pBaud;
    QComboBox* m_pData;
    QComboBox* m_pParity;
    QComboBox* m_pStop;
    QComboBox* m_pFlow;
    QComboBox* m_pError;
    QLineEdit* m_pCommand;
    QPushButton* m_pSend;
    QTreeWidget* m_pProtocol;
    QPushButton* m_pClear;
    QCheckBox* m_apShow[4];
};

#endif
