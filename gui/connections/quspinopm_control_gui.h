#ifndef TOVIX_GUI_CONNECTIONS_QUSPINOPM_CONTROL_GUI_H
#define TOVIX_GUI_CONNECTIONS_QUSPINOPM_CONTROL_GUI_H

// Command pages of the magnetometers: push buttons grouped by purpose,
// each acting on every sensor of the page's kind that is selected on the
// feedback page and (except "Connect") whose line is open, in index order.
// "Connect" opens the line of each selected sensor not reported open on the
// port its feedback row shows; a command goes to the sensor module, which
// hands it to the open line (the same character means different things to
// the two kinds, so a page only ever talks to its own kind).  "Rescan" asks
// the feedback page for a new port list.
//
// The selection and ports follow the feedback page (sensorSelectionChanged,
// serialPortSelectionChanged), the open lines the sensors' reports.  The
// toggle buttons keep their own state.  GUI thread only.

#include <QGroupBox>
#include <QString>
#include <QVector>

class QGridLayout;
class QPushButton;
class QSizePolicy;
class TovixConnectionsQuspinSensor;
class TovixConnectionsQuspinopm;

class TovixConnectionsQuspinControlBase : public QGroupBox
{
    Q_OBJECT
public:
    // The button with that text (null when there is none).
    QPushButton* button(const QString& qText) const;
    bool isSelected(int i) const { return i >= 0 && i < m_selected.size() && m_selected[i]; }
    bool isConnected(int i) const { return i >= 0 && i < m_connected.size() && m_connected[i]; }
    QString portName(int i) const { return i >= 0 && i < m_ports.size() ? m_ports[i] : QString(); }

signals:
    void availableSerialPortsUpdateRequest();

public slots:
    void sensorSelectionChanged(int iSensorIndex, bool bIsSelected);
    void serialPortSelectionChanged(QString qSerialPort, int iSensorIndex);
    void connectSensors();
    void disconnectSensors();
    void autoStartSensors();
    void sendCommandToSensors(QString qCommand);
    void setSensorConnectionStatus(bool bIsConnected, int iSensorIndex);

protected:
    TovixConnectionsQuspinControlBase(const QString& qTitle, const QVector<TovixConnectionsQuspinSensor*>& sensors,
                                      QWidget* pParent);
    // A group in the page's row at that column with its column stretch.
    QGroupBox* addGroup(const char* pcTitle, int iColumn, int iStretch, QGridLayout** ppGrid);
    // A button of a group (text through the translation function).
    QPushButton* addButton(QGroupBox* pGroup, QGridLayout* pGrid, const char* pcText, int iRow, int iColumn,
                           int iRowSpan = 1, int iColumnSpan = 1, bool bExpanding = true);
    // "Connect", "Disonnect" and "Auto start" in the first columns of a row.
    void addConnectButtons(QGroupBox* pGroup, QGridLayout* pGrid);
    // "Rescan" at that place.
    void addRescanButton(QGroupBox* pGroup, QGridLayout* pGrid, int iRow, int iColumn);

private:
    QVector<TovixConnectionsQuspinSensor*> m_sensors;  // not owned
    QVector<bool> m_selected;
    QVector<bool> m_connected;
    QVector<QString> m_ports;
    QGridLayout* m_pGrid;
};

class TovixConnectionsQzfmControlGui : public TovixConnectionsQuspinControlBase
{
    Q_OBJECT
public:
    TovixConnectionsQzfmControlGui(const QString& qTitle, TovixConnectionsQuspinopm* pManager,
                                   QWidget* pParent = nullptr);

public slots:
    void setFieldZeroingOfSensors(bool bOn);
    void calibrateSensors();
    void setZeroFieldOfSensorsToXyzAxes();
    void setZeroFieldOfSensorsToYzAxes();
    void resetZeroFieldOfSensors();
    void setSensitiveAxisOfSensorsToZ();
    void setSensitiveAxisOfSensorsToY();
    void setSensitiveAxisOfSensorsToDualAxes();
    void setAnalogOutputGainOfSensorsToOneThird();
    void setAnalogOutputGainOfSensorsToOne();
    void setAnalogOutputGainOfSensorsToThree();
    void rebootSensors();
};

class TovixConnectionsQtfmControlGui : public TovixConnectionsQuspinControlBase
{
    Q_OBJECT
public:
    TovixConnectionsQtfmControlGui(const QString& qTitle, TovixConnectionsQuspinopm* pManager,
                                   QWidget* pParent = nullptr);

public slots:
    void changeDataRateOfSensors();
    void activateRfLockOfSensorsManually(bool bOn);
    void activateLineFilterOfSensors(bool bOn);
    void activateIsrOfSensors(bool bOn);
    void checkComsOfSensors();
    void dataRateAnnouncementsOfSensors();
    void serialNumberAnnouncementsOfSensors();
    void starCodeAnnouncementsOfSensors();
    void firmwareAnnouncementsOfSensors();
    void resetZeroCylcleCounterOfSensors();
    void resetSensors();
};

#endif
