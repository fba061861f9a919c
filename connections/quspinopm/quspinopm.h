#ifndef TOVIX_CONNECTIONS_QUSPINOPM_QUSPINOPM_H
#define TOVIX_CONNECTIONS_QUSPINOPM_QUSPINOPM_H

// The magnetometer manager: reads how many QZFM and QTFM sensors there are
// ("iNumberOfQzfmSensors", "iNumberOfQtfmSensors" in "connections.ini",
// empty prefix) and owns one sensor module per sensor, QZFM 0 .. n-1, then
// QTFM 0 .. m-1.  Every sensor runs two threads (its serial line and its
// connection watch), so each count is kept to 0 .. 32; a count outside is
// clamped with a warning and written back clamped.
//
// The counts and lists are fixed after construction; the manager's thread
// base is never started.  Its mutex covers the lookup of a sensor.

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>

#include "connections/common/common_module.h"
#include "core/runtime/param_table.h"

class TovixConnectionsQuspinSensor;
class TovixConnectionsQzfm;
class TovixConnectionsQtfm;

class TovixConnectionsQuspinopm : public QThread, public TovixConnectionsCommonModule
{
    Q_OBJECT
public:
    enum
    {
        MAX_SENSORS_PER_KIND = 32
    };

    explicit TovixConnectionsQuspinopm(tTovixAlgCoreMemManagement* psMemParent);
    ~TovixConnectionsQuspinopm() override;

    static const tTovixAlgCoreParamTable* paramTable();

    int numberOfQzfmSensors() const { return iNumberOfQzfmSensors; }
    int numberOfQtfmSensors() const { return iNumberOfQtfmSensors; }
    int numberOfSensors() const { return iNumberOfSensors; }
    // The sensor of that index (null outside 0 .. count - 1).
    TovixConnectionsQzfm* qzfmSensor(int iIndex) const;
    TovixConnectionsQtfm* qtfmSensor(int iIndex) const;
    // The sensors of one kind in index order.
    QVector<TovixConnectionsQuspinSensor*> qzfmSensorList() const;
    QVector<TovixConnectionsQuspinSensor*> qtfmSensorList() const;

    // The module's section of "connections.ini".
    QString writeQuspinOpmIniSection() const;
    // Asks the threads of every sensor to end (QZFM first); nothing is
    // waited for.
    void endSensorThreads();

private:
    mutable QMutex m_mutex;
    int iNumberOfQzfmSensors = 0;
    int iNumberOfQtfmSensors = 0;
    int iNumberOfSensors = 0;
    QVector<TovixConnectionsQzfm*> m_qzfmSensors;
    QVector<TovixConnectionsQtfm*> m_qtfmSensors;
};

#endif
