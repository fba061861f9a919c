#ifndef TOVIX_GUI_CONNECTIONS_GPS_GUI_H
#define TOVIX_GUI_CONNECTIONS_GPS_GUI_H

// Page of the GPS receiver in the connections tab: the texts of the last
// GPRMC sentence ("GPS information", enabled while the port is open), the
// GPX recording with its buttons, the automatic start and stop with
// real-time processing and a note for the next track point ("Record GPS
// data"), and the serial port's two boxes.  GUI thread only; the module
// outlives the page.

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TovixConnectionsGps;
class TovixSerialModuleGui;
class TovixSerialPortEnumerator;

class TovixConnectionsGpsGui : public TovixWidget
{
    Q_OBJECT
public:
    // pPorts: the serial page's port list (null: the platform's).
    TovixConnectionsGpsGui(TovixWidget* pParentTovixWidget, TovixConnectionsGps* pModule, QWidget* pParent,
                           const TovixSerialPortEnumerator* pPorts = nullptr);

    // The path after "GPS": exactly "Serial" refreshes the serial boxes;
    // the texts are refreshed in every case.
    Q_INVOKABLE void handleUpdateRequest(QString qPath);
    // Processing started: a recording starts when the automatic switch is
    // on and none runs.  Processing stopped: a running recording ends.
    Q_INVOKABLE void autoStartRecording();
    Q_INVOKABLE void autoStopRecording();

    TovixSerialModuleGui* serialGui() const { return m_pSerialGui; }
    QGroupBox* informationBox() const { return m_pInfo; }
    QLabel* valueLabel(int iRow) const { return iRow >= 0 && iRow < 5 ? m_apValues[iRow] : nullptr; }
    QCheckBox* autoRecordBox() const { return m_pAuto; }
    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QLabel* startedLabel() const { return m_pStarted; }
    QLabel* elapsedLabel() const { return m_pElapsed; }
    QLineEdit* noteEdit() const { return m_pNote; }
    QPushButton* noteButton() const { return m_pWriteNote; }

signals:
    void moduleStatusChanged(bool bConnected, QString qInfoText);

public slots:
    void checkBoxAutoRecordClicked(bool bAct);
    void startRecordGpsData();
    void stopRecordGpsData();
    void connectionStatusChanged(bool bConnected);
    void updateGpsDataLabels();
    void pushButtonTrkptInfoClicked();

private:
    TovixConnectionsGps* m_pModule;  // not owned
    TovixSerialModuleGui* m_pSerialGui;
    QGroupBox* m_pInfo;
    QLabel* m_apValues[5];
    QCheckBox* m_pAuto;
    QPushButton* m_pStart;
    QPushButton* m_pStop;
    QLabel* m_pStarted;
    QLabel* m_pElapsed;
    QLineEdit* m_pNote;
    QPushButton* m_pWriteNote;
};

#endif
