#ifndef TOVIX_CONNECTIONS_SERIAL_SERIAL_MODULE_H
#define TOVIX_CONNECTIONS_SERIAL_SERIAL_MODULE_H

// One serial port driven by a thread of its own with a text-line protocol:
// commands go out followed by CR LF, received text is cut at line feeds
// (carriage returns removed, empty lines dropped), and the device that owns
// the module is called back (newSerialInput) for every line, in order, on
// this thread.  Every event is also published as a protocol item (kind,
// text): 0 received line, 1 sent command, 2 port event, 3 warning.
//
// Keys (read under the owner's prefix from the owner's INI file, written by
// writeIniSection): SerialPort, Waitms, Baudrate, Datasize, Parity,
// Stopbits, Flowcontrol, Errorpolicy, the four protocol filters and
// ConnectOnStartup (the port opens when the owner has made the module, as
// the page's Connect button opens it; a device that runs without a person
// at the page needs it).  The
// numeric codes are those of QSerialPort; an invalid one is reported as a
// warning item when a port is opened and replaced for that port only.
//
// Threads: the module's thread owns the port (created, used and deleted
// there) and emits every signal; receivers in other threads get them
// queued.  The module object belongs to the thread that created it, which
// may run no event loop, so its slots are called directly from any thread
// (connections to them must be direct).  Open, close and send are one-slot
// mailboxes: a caller waits while an earlier request of the same kind is
// pending, hands its argument over and sets the request; the thread serves
// at most one request per pass (close before open before send) and clears
// it when done.  The settings are guarded by a small lock, because the
// page writes them while the thread may configure a port.

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "connections/common/common_module.h"
#include "connections/common/line_assembler.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"

class QSerialPort;

class TovixSerialModule : public QThread, public TovixConnectionsCommonModule
{
    Q_OBJECT

public:
    enum ProtocolItem
    {
        ITEM_RECEIVE = 0,
        ITEM_SEND = 1,
        ITEM_COM = 2,
        ITEM_WARNING = 3
    };
    enum
    {
        COMPORT_SIZE = 256,
        // The longest port name kept (UTF-8 bytes): the reader keeps 255
        // bytes of a line, and the name's line also holds the indent, the
        // prefix, the key and the quotes.
        COMPORT_MAX_BYTES = 200,
        // Received text that waits for its line feed; a longer line is
        // dropped with one warning.
        RECEIVE_CAP = 65536,
        WAIT_MAX_MS = 999
    };

    // Creates the memory context "Serial" under psMemParent, reads the keys
    // (name + key) from the INI file when the name is not empty, and starts
    // the thread.  The owner is called back per line (may be null).
    TovixSerialModule(TovixConnectionsCommonModule* pOwner, tTovixAlgCoreMemManagement* psMemParent,
                      const char* pcName, const char* pcIniFile);
    // Closes an open port and waits until the thread has ended.
    ~TovixSerialModule() override;

    static const tTovixAlgCoreParamTable* paramTable();
    // The port a device's section of a loaded INI list names (its prefix,
    // e.g. "GPS"), or an empty text.
    static QString configuredPort(const char* pcPrefix, const struct tTovixAlgCoreConfig* psList);

    // The thread ends after its current pass (closing an open port); nothing
    // is waited for.
    void requestStop();

    bool isConnected() const { return m_bConnected.load(std::memory_order_acquire); }
    bool isStatusChanged() const { return m_bStatusChanged.load(std::memory_order_acquire); }
    void setStatusChanged(bool b) { m_bStatusChanged.store(b, std::memory_order_release); }
    QString getStatusText() const;
    const QString* getName() const { return &m_qsName; }
    // The last received line; the owner reads it during its newSerialInput
    // call (the object stays the same for the module's life).
    const QString* getSerialInputData() const { return &m_qsLastLine; }
    // A copy of the last received line, for any thread.
    QString lastReceivedLine() const;

    int getWaitms() const;
    void setWaitms(int i);
    int getBaudrate() const;
    void setBaudrate(int i);
    int getDatasize() const;
    void setDatasize(int i);
    int getParity() const;
    void setParity(int i);
    int getStopbits() const;
    void setStopbits(int i);
    int getFlowcontrol() const;
    void setFlowcontrol(int i);
    int getErrorpolicy() const;
    void setErrorpolicy(int i);
    QString getComport() const;
    // Free text from the page: a name holding '%', '"', CR or LF cannot be
    // written to the INI file and is refused with a message naming the
    // character (false); otherwise stored as UTF-8 cut to COMPORT_MAX_BYTES
    // (at a character boundary).
    bool setComport(const QString& qs);
    bool getProtocolShowReceive() const;
    bool getProtocolShowSend() const;
    bool getProtocolShowCom() const;
    bool getProtocolShowWarning() const;

    // The settings as INI text: the devices pass an indent of three blanks
    // and their prefix followed by a blank ("GPS ").
    QString writeIniSection(const QString& indent, const QString& prefix) const;

    // The settings text of a port opened with these settings, with the
    // warning of each invalid one ("9600-8/N/1-NoFC-Ign"); iCurrentBaud and
    // iCurrentDataBits stand for the port's own values where a setting is
    // invalid.
    struct Settings
    {
        int iWaitms, iBaudrate, iDatasize, iParity, iStopbits, iFlowcontrol, iErrorpolicy;
    };
    static QString settingsText(const Settings& s, int iCurrentBaud, int iCurrentDataBits, QStringList* pWarnings);

    // Opens the configured port when ConnectOnStartup is set.  The owner
    // calls it once it has wired the module (its connections made, its
    // settings given, its pointer to the module stored): the module's thread
    // reports the connection and calls the owner back from the first line
    // on, so nothing of the owner may still be in the making.
    void connectOnStartup();

public slots:
    void openSerialPort(QString qsPort);
    void closeSerialPort();
    void sendCommand(QString qsCommand);
    void setProtocolShowReceive(bool b);
    void setProtocolShowSend(bool b);
    void setProtocolShowCom(bool b);
    void setProtocolShowWarning(bool b);
    // Reads what the port has received and hands out complete lines
    // (module thread).
    void handleSerialInput();

signals:
    void newSerialInputData();
    void connectionStatusChanged(bool bConnected, QString qInfoText);
    void newProtocolItem(int iMessageTye, QString qStrSerialInputData);

protected:
    void run() override;

private:
    enum Request
    {
        REQUEST_NONE,
        REQUEST_CLOSE,
        REQUEST_OPEN,
        REQUEST_SEND
    };
    // Hands a request over: waits while one of its kind is pending.
    void post(std::atomic<bool>& bRequest, QString* pArgument, const QString& qsArgument);
    void openPort(const QString& qsPort);
    void closePort();
    void writeCommand(const QString& qsCommand);
    void configurePort();
    void statusChanged();
    // Waits up to iMs, or until a request or the stop comes (bAnyRequest),
    // or until the stop only.
    void idle(int iMs, bool bAnyRequest);
    Settings settings() const;

    std::atomic<bool> m_bOpenRequest{false};
    std::atomic<bool> m_bCloseRequest{false};
    std::atomic<bool> m_bSendRequest{false};
    QString m_qsRequestedPort;
    QString m_qsPendingCommand;
    // Commands sent from this thread itself (its line handlers' answers);
    // only this thread touches it.
    QStringList m_ownCommands;
    std::atomic<bool> m_bStopRequest{false};
    std::atomic<bool> m_bThreadEnded{false};
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bStatusChanged{false};
    QString m_qsLastLine;
    QString m_qsName;
    TovixConnectionsCommonModule* m_pOwner;
    char* pcComport = nullptr;
    int iWaitms = 150;
    int iBaudrate = 9600;
    int iDatasize = 8;
    int iParity = 0;
    int iStopbits = 1;
    int iFlowcontrol = 0;
    int iErrorpolicy = 2;
    bool bProtcolShowReceive = true;
    bool bProtocolShowSend = true;
    bool bProtcolShowCom = true;
    bool bProtcolShowWarning = true;
    bool bConnectOnStartup = false;
    QSerialPort* m_pPort = nullptr;
    TovixLineAssembler m_receive{RECEIVE_CAP, true};
    QString m_qsStatusText;

    // Mailboxes and the thread's idle wait.
    mutable std::mutex m_requestMutex;
    std::condition_variable m_requestCondition;
    // Settings, port name, status text and last line.
    mutable std::mutex m_settingsMutex;
    tTovixAlgCoreMessageLimiter m_sDropLimiter = {0, 0, 0};
};

#endif
