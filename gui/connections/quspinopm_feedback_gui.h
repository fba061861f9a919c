#ifndef TOVIX_GUI_CONNECTIONS_QUSPINOPM_FEEDBACK_GUI_H
#define TOVIX_GUI_CONNECTIONS_QUSPINOPM_FEEDBACK_GUI_H

// Feedback pages of the magnetometers: a table with one row per sensor of
// one kind.  A row selects the sensor for the commands (check box, the
// header box sets all), chooses its serial port, and shows its line lamp,
// identification, state lamps, values and status text, all driven by the
// sensor module's signals (queued from its threads).
//
// Ports: the list comes from the port enumerator (the platform's, or one a
// test hands in) and is filled anew, for every sensor whose line is not
// open, on construction, on "Rescan" and whenever a sensor reports its line
// closed; each row then selects the sensor's configured port, or the first
// port when that one is absent.  Every change of a row's port goes to the
// sensor module (setSerialPort) and out as serialPortSelectionChanged(text,
// index) for the control page.  A sensor reporting its line closed is still
// counted as open during that refresh, so its own list keeps the port it
// used; only its box is enabled again.
//
// Lamps change only when the reported state differs from the one shown.
// GUI thread only; the manager and its sensors outlive the page.

#include <QGroupBox>
#include <QPixmap>
#include <QStringList>
#include <QVector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class TovixConnectionsQuspinSensor;
class TovixConnectionsQuspinopm;
class TovixSerialPortEnumerator;

class TovixConnectionsQuspinFeedbackBase : public QGroupBox
{
    Q_OBJECT
public:
    enum
    {
        LAMP_WIDTH = 40
    };

    int sensorCount() const { return m_sensors.size(); }
    QCheckBox* headerSelectBox() const { return m_pHeaderBox; }
    QCheckBox* selectBox(int i) const;
    QComboBox* portList(int i) const;
    // The label in grid column iColumn of sensor i's row (lamps included),
    // null where there is none.
    QLabel* cell(int i, int iColumn) const;
    // The header label of a grid column, or null.
    QLabel* header(int iColumn) const;

signals:
    void sensorSelectionChanged(int iSensorIndex, bool bIsSelected);
    void serialPortSelectionChanged(QString qSerialPort, int iSensorIndex);

public slots:
    void getAvailableSerialPorts();
    void serialPortSelectionChanged(int iSensorIndex);
    void setSensorConnectionStatus(bool bIsConnected, int iSensorIndex);

protected:
    enum ColumnKind
    {
        LAMP,       // off picture at start
        HIERARCHY,  // slave picture at start
        TEXT
    };
    struct Column
    {
        int iColumn;
        int iSpan;
        const char* pcHeader;
        ColumnKind eKind;
        const char* pcInitial;  // a text column's first text
    };
    TovixConnectionsQuspinFeedbackBase(const QString& qTitle, const QVector<TovixConnectionsQuspinSensor*>& sensors,
                                       const TovixSerialPortEnumerator* pPorts, QWidget* pParent);
    // Header, rows and button group of the kind's columns (after the three
    // every kind has), then the first port scan.
    void build(const Column* psColumns, int iCount);
    // A lamp slot: the on or off picture when the value differs from the
    // one shown.
    void showState(QVector<bool>* pShown, int iColumn, bool bValue, int i, const QPixmap& on, const QPixmap& off);

    QPixmap m_off, m_on, m_lineClosed, m_lineOpen, m_slave, m_master;

private:
    QVector<TovixConnectionsQuspinSensor*> m_sensors;  // not owned
    QStringList m_configuredPorts;
    QVector<bool> m_connected;
    const TovixSerialPortEnumerator* m_pPorts;
    QGridLayout* m_pGrid;
    QCheckBox* m_pHeaderBox;
    QButtonGroup* m_pGroup;
    QVector<QCheckBox*> m_selectBoxes;
    QVector<QComboBox*> m_portLists;
    QVector<QVector<QLabel*>> m_cells;  // per sensor, per grid column
    QVector<QLabel*> m_headers;         // per grid column
};

class TovixConnectionsQzfmFeedbackGui : public TovixConnectionsQuspinFeedbackBase
{
    Q_OBJECT
public:
    // Grid columns of the lamps and values.
    enum
    {
        COL_IDENTIFIER = 3,
        COL_HIERARCHY = 5,
        COL_LASER = 6,
        COL_CELL_LOCK = 7,
        COL_LASER_LOCK = 8,
        COL_FIELD_ZERO = 9,
        COL_B0 = 11,
        COL_BY = 13,
        COL_BZ = 15,
        COL_CELL_ERROR = 17,
        COL_STATUS = 19
    };
    TovixConnectionsQzfmFeedbackGui(const QString& qTitle, TovixConnectionsQuspinopm* pManager,
                                    QWidget* pParent = nullptr, const TovixSerialPortEnumerator* pPorts = nullptr);

public slots:
    void setSensorHierarchy(bool bIsMaster, int iSensorIndex);
    void setLaserActivity(bool bIsActive, int iSensorIndex);
    void setCellTemperatureLock(bool bIsLocked, int iSensorIndex);
    void setLaserLock(bool bIsLocked, int iSensorIndex);
    void setFieldZeroing(bool bIsAdjusted, int iSensorIndex);

private:
    QVector<bool> m_masterShown, m_laser, m_laserLock, m_cellLock, m_fieldZero;
};

class TovixConnectionsQtfmFeedbackGui : public TovixConnectionsQuspinFeedbackBase
{
    Q_OBJECT
public:
    enum
    {
        COL_IDENTIFIER = 3,
        COL_LASER = 5,
        COL_LASER_LOCK = 6,
        COL_RF_LOCK = 7,
        COL_CELL_LOCK = 8,
        COL_DATA = 10,
        COL_STRENGTH = 12,
        COL_COUNTER = 14,
        COL_STATUS = 16
    };
    TovixConnectionsQtfmFeedbackGui(const QString& qTitle, TovixConnectionsQuspinopm* pManager,
                                    QWidget* pParent = nullptr, const TovixSerialPortEnumerator* pPorts = nullptr);

public slots:
    void setLaserActivity(bool bIsActive, int iSensorIndex);
    void setLaserLock(bool bIsLocked, int iSensorIndex);
    void setRfLock(bool bIsLocked, int iSensorIndex);
    void setCellTemperatureLock(bool bIsLocked, int iSensorIndex);

private:
    QVector<bool> m_laser, m_laserLock, m_rfLock, m_cellLock;
};

#endif
