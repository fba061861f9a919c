/*
 * Builds the sensor modules the ini file asks for, hands them out by index or as lists, and writes
 * the manager's settings back as ini text. The constructor takes the counts from the file and
 * creates the sensors under the manager's memory context, so the destructor has to delete them
 * before it gives that context up. Lookups and list copies hold the mutex only while they read the
 * vectors; the pointers they return still belong to the manager and are not valid after its
 * destruction.
 */
#include "connections/quspinopm/quspinopm.h"

#include "connections/quspinopm/quspin_sensor.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

#include <QMutexLocker>

namespace
{
const char* const kOpmIniFile = "connections.ini";
const char* const kSensorIndent = "   ";
} // namespace

const tTovixAlgCoreParamTable* TovixConnectionsQuspinopm::paramTable()
{
    // The table is static and describes fields, not one object, so the same table serves for
    // setting defaults, reading and writing.
    typedef TovixConnectionsQuspinopm T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, iNumberOfQzfmSensors, "iNumberOfQzfmSensors").byDefault(0).range(0, MAX_SENSORS_PER_KIND).clamp(),
        TOVIX_PARAM(T, iNumberOfQtfmSensors, "iNumberOfQtfmSensors").byDefault(0).range(0, MAX_SENSORS_PER_KIND).clamp(),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("QuSpin OPM module", kParams);
    return &kTable;
}

TovixConnectionsQuspinopm::TovixConnectionsQuspinopm(tTovixAlgCoreMemManagement* psMemParent)
{
    psMemManagement = TovixAlgCoreMemmanInit(psMemParent, "QuSpin OPM", "QuSpin OPM module");
    // Defaults go in before the file is read, so a missing file leaves both counts at 0 and no
    // sensor is created.
    TovixAlgCoreParamTableSetDefaults(paramTable(), this);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(kOpmIniFile);
    if (psList != nullptr)
        TovixAlgCoreParamTableRead(paramTable(), this, "", psList, 1, 1.0f);
    // Summed after the read has clamped the counts: 40 QZFM and 2 QTFM in the file give 32 + 2 =
    // 34.
    iNumberOfSensors = iNumberOfQzfmSensors + iNumberOfQtfmSensors;
    for (int i = 0; i < iNumberOfQzfmSensors; i++)
        m_qzfmSensors.append(new TovixConnectionsQzfm(psMemManagement, i));
    for (int i = 0; i < iNumberOfQtfmSensors; i++)
        m_qtfmSensors.append(new TovixConnectionsQtfm(psMemManagement, i));
    if (psList != nullptr)
        TovixAlgCoreConfigFree(psList);
}

TovixConnectionsQuspinopm::~TovixConnectionsQuspinopm()
{
    // Every sensor's threads are asked to end first, so that the deletions
    // below do not wait one after the other.
    endSensorThreads();
    qDeleteAll(m_qzfmSensors);
    m_qzfmSensors.clear();
    qDeleteAll(m_qtfmSensors);
    m_qtfmSensors.clear();
    if (psMemManagement != nullptr)
        TovixAlgCoreMemmanDeinit(psMemManagement);
    psMemManagement = nullptr;
    TovixAlgCoreMessage("QuSpin OPM module deinitialized.", TOVIX_MESSAGE_DEBUG);
}

TovixConnectionsQzfm* TovixConnectionsQuspinopm::qzfmSensor(int iIndex) const
{
    QMutexLocker lock(&m_mutex);
    // The range test and the access stand under one lock; an index equal to the list's size
    // already gives null.
    return iIndex >= 0 && iIndex < m_qzfmSensors.size() ? m_qzfmSensors[iIndex] : nullptr;
}

TovixConnectionsQtfm* TovixConnectionsQuspinopm::qtfmSensor(int iIndex) const
{
    QMutexLocker lock(&m_mutex);
    return iIndex >= 0 && iIndex < m_qtfmSensors.size() ? m_qtfmSensors[iIndex] : nullptr;
}

namespace
{
// Copies the pointers into a list of the base type, because a QVector of derived pointers does not
// convert to one of base pointers. The order is kept, and ownership stays with the manager.
template <class Sensor>
QVector<TovixConnectionsQuspinSensor*> asSensors(const QVector<Sensor*>& sensors)
{
    QVector<TovixConnectionsQuspinSensor*> v;
    for (Sensor* p : sensors)
        v.append(p);
    return v;
}
} // namespace

QVector<TovixConnectionsQuspinSensor*> TovixConnectionsQuspinopm::qzfmSensorList() const
{
    QMutexLocker lock(&m_mutex);
    return asSensors(m_qzfmSensors);
}

QVector<TovixConnectionsQuspinSensor*> TovixConnectionsQuspinopm::qtfmSensorList() const
{
    QMutexLocker lock(&m_mutex);
    return asSensors(m_qtfmSensors);
}

// Takes no lock, and may be called before destruction as well as by it, since it only passes the
// request on and leaves the lists unchanged.
void TovixConnectionsQuspinopm::endSensorThreads()
{
    for (TovixConnectionsQzfm* p : m_qzfmSensors)
        p->setThreadEnding();
    for (TovixConnectionsQtfm* p : m_qtfmSensors)
        p->setThreadEnding();
}

QString TovixConnectionsQuspinopm::writeQuspinOpmIniSection() const
{
    // The writer finds a parameter by the address of its field, which is why the lines below pass
    // the members themselves.
    const IniParamWriter w(paramTable(), this);
    // A line of one blank after each count.
    const QString blankLine = QStringLiteral(" ") + kCrLf;
    QString t = iniSectionHeader(QString(), QStringLiteral("QuSpin OPM module"));
    t += kCrLf;
    t += w.line(&iNumberOfQzfmSensors) + blankLine;
    t += w.line(&iNumberOfQtfmSensors) + blankLine;
    const QString indent = QString::fromLatin1(kSensorIndent);
    for (const TovixConnectionsQzfm* p : m_qzfmSensors)
        t += p->writeSensorIniSection(indent);
    for (const TovixConnectionsQtfm* p : m_qtfmSensors)
        t += p->writeSensorIniSection(indent);
    return t;
}
