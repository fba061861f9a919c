#ifndef TOVIX_IO_IO_GPS_ASYNC_H
#define TOVIX_IO_IO_GPS_ASYNC_H

// The asynchronous GPS device: one TCP connection per configured receiver
// (a source), NMEA text read from it, the latest values kept per source and
// read by the core by user id (io.ini "UserDefinedId").
//
// Connections are made when the device starts and on request (connect,
// disconnect, reconnect); a connection the receiver drops stays down until
// a request opens it again.
//
// Threads: construction, init, start and destruction run on the I/O
// manager's jobs; the device thread runs the connection pass, every socket
// operation, the data handler and the trigger slots (the page's requests
// arrive as queued calls); the page reads and sets the source parameters by
// index from the GUI thread; the core reads the values by user id from the
// processing thread.  Numeric values are whole 32-bit fields written and
// read with relaxed atomic accesses; the texts of a source (last chunk,
// address) are guarded by the source's lock.  Sockets exist only on the
// device thread: each is made by the connect that uses it and deleted by
// the disconnect.

#include <QObject>

#include <functional>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "core/runtime/message.h"
#include "io/io_async_abstract.h"
#include "io/io_nmea.h"

class QTcpSocket;
class QThread;

struct IOGpsAsyncSource
{
    int iId = 0;
    int iUserDefinedId = 0;
    T_BOOL bActive = 0;
    QString qIpAddress;  // guarded by textLock
    int iPort = 8080;
    int iConnectionRetries = 5;
    T_BOOL bNewData = 0;
    T_BOOL bConnectionFailed = 0;
    QTcpSocket* pSocket = nullptr;  // device thread only
    IONmeaLineAssembler lines;      // device thread only
    IOGpsAsyncRmcData sRmc;         // qLastText guarded by textLock
    IOGpsAsyncSensorData sSensors;
    mutable std::mutex textLock;
};

// True when the text can be a receiver's host name or address (letters,
// digits and ". - : _" only; empty too): io.ini keeps it bare.
bool ioGpsAddressUsable(const QString& address);

class IOGpsAsync : public QObject, public IOAsyncAbstract
{
    Q_OBJECT

public:
    IOGpsAsync(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent);
    // The keys of one receiver (prefix K + its number; written K, blank,
    // number).
    static const tTovixAlgCoreParamTable* sourceParamTable();
    ~IOGpsAsync() override;

    void initDevice() override;
    void readDeviceIni() override;
    int start() override;
    int reconnect() override;
    int disconnect() override;
    QString writeIni() override;
    void activate() override;
    void deactivate() override;

    virtual void takeNewRmcData(IOGpsAsyncRmcData* psData);
    virtual void unusedOperation() {}
    virtual bool hasNewData() const;

    // Getters by user id (processing thread): the first source with the
    // user id; -1 (false) and a rate-limited warning when there is none.
    float getLatitude(int iUserId);
    float getLongitude(int iUserId);
    float getAccelerationX(int iUserId);
    float getAccelerationY(int iUserId);
    float getAccelerationZ(int iUserId);
    float getMagneticFieldX(int iUserId);
    float getMagneticFieldY(int iUserId);
    float getMagneticFieldZ(int iUserId);
    float getRotationalAccelerationX(int iUserId);
    float getRotationalAccelerationY(int iUserId);
    float getRotationalAccelerationZ(int iUserId);
    int getTimeSinceLastUpdate(int iUserId);
    bool isActive(int iUserId) const;

    // Accessors by index (the page).
    int numSources() const { return static_cast<int>(m_sources.size()); }
    bool isSourceActive(int iId) const;
    bool hasConnectionFailed(int iId) const;
    int getUserId(int iId) const;
    QString getLastReceivedText(int iId) const;
    int getConnectionRetries(int iId) const;
    QString getIpAddress(int iId) const;
    int getPort(int iId) const;
    void setSourceActive(int iId, bool bActive);
    void setConnectionRetries(int iId, int iRetries);
    void setIpAddress(int iId, const QString& address);
    void setPort(int iId, int iPort);
    void setUserId(int iId, int iUserId);
    // The receiver at index iId, or null (its settings' table, tests).
    IOGpsAsyncSource* source(int iId) { return validIndex(iId) ? m_sources[static_cast<size_t>(iId)].get() : nullptr; }
    // A copy of a source's values (tests, the page).
    IOGpsAsyncRmcData rmcData(int iId) const;
    IOGpsAsyncSensorData sensorData(int iId) const;

    // Longest wait for one connection attempt and for a close (5000 ms);
    // tests shorten it.  Set before start.
    void setSocketTimeoutMs(int iMs) { m_iSocketTimeoutMs = iMs; }
    // Largest number of connection attempts per source (io.ini and setter):
    // a pass over every source then ends within a bounded time.
    static constexpr int kMaxConnectionRetries = 20;
    bool connectionPassDone() const { return bConnectionPassDone.load(); }

    // Parses one chunk of source iId's stream (the data handler's work after
    // reading the socket); true when a sentence was handled.  Public for the
    // fuzz target and tests; the device thread calls it for live data.
    bool handleChunk(int iId, const QByteArray& chunk);

signals:
    void finished();
    void newInput(int iId);
    void connectionFailed(int iId);
    void connectionStarted(int iId);
    void connectionFinished(int iId);
    // Attempt iAttempt of iRetries of source iId has begun (device thread).
    void connectionProgress(int iId, int iAttempt, int iRetries);

public slots:
    void triggerReconnect(int iId);
    void triggerConnect(int iId);
    void triggerDisconnect(int iId);

private slots:
    void process();

private:
    // False when the caller is the device thread (it runs the request
    // itself); else queues the slot pcSlot (with iId when not negative)
    // there, or starts the thread, whose first pass connects every active
    // source.
    bool runsOnDeviceThread(const char* pcSlot, int iId = -1);

private slots:
    void socketConnected();
    // Queued to the device thread by reconnect() and disconnect().
    void disconnectAllSources();
    void reconnectAllSources();

private:
    void createSources();
    void connectSource(int iId);
    void disconnectSource(int iId);
    void reconnectSource(int iId);
    void connectAllSources();
    void onReadyRead(int iId);
    IOGpsAsyncSource* sourceByUserId(int iUserId) const;
    bool validIndex(int iId) const { return iId >= 0 && iId < numSources(); }
    // Sleeps in slices that end when a stop is requested.
    void pause(int iMs);
    float wrongUserId(int iGetter);

    std::atomic<bool> bStopRequested{false};
    std::atomic<bool> bConnectionPassDone{true};
    std::atomic<bool> bDeviceActive{false};
    std::atomic<bool> m_bThreadFinished{false};  // the device thread's last act
    bool bDeviceIniRead = false;
    QThread* pDeviceThread = nullptr;
    std::vector<std::unique_ptr<IOGpsAsyncSource>> m_sources;
    int m_iSocketTimeoutMs = 5000;
    enum { NUM_GETTERS = 12 };
    tTovixAlgCoreMessageLimiter m_getterLimiters[NUM_GETTERS] = {};
    tTovixAlgCoreMessageLimiter m_checksumLimiter = {0, 0, 0};
};

// The core's GPS services through the I/O manager (pvIoManager: the
// manager, or null): the quantity of the source with the user id.  0 with
// *pdValue set, -1 when there is no manager or no GPS device.
int IOGpsAsyncServiceRead(void* pvIoManager, int iUserId, int eQuantity, double* pdValue);
bool IOGpsAsyncServiceIsActive(void* pvIoManager, int iUserId);

// The hooks of the core's application services that the I/O layer serves
// (GPS readings, the analog gain control switch), each taking the I/O
// manager as its pointer argument; the window's user-control hook is null.
// The table is static: install it with TovixAppServicesInstall once the
// manager is initialised, and remove it before the manager is deleted.
struct TovixAppServiceHooks;
const TovixAppServiceHooks* IOManagerServiceHooks();

#endif
