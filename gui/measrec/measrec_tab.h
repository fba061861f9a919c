#ifndef TOVIX_GUI_MEASREC_MEASREC_TAB_H
#define TOVIX_GUI_MEASREC_MEASREC_TAB_H

// Tabs of the measurements-and-recordings family: the "Recording" page
// (start, stop, single frames, automatic start, WAV format, and the
// "Internal signals" tree) and the family tab that holds it (and, with the
// measurements module, the "Measurements" page).  Both reach the top and the
// recordings module through the core's main record, write the module's
// fields directly and send requests through its request functions; the
// buttons follow the recording state on every update request the module
// posts after its start and finishing jobs.  GUI thread only.

#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCore;
struct tTovixAlgCoreMeasrecRec;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTimer;
class TovixGuiCheckBox;
class TabAlgoStructureTovixMeasrecRecInternal;
class TabAlgoStructureTovixMeasrecMeas;

class TabAlgoStructureTovixMeasrecRec : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMeasrecRec(tTovixAlgCore* psCore, TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);

    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QPushButton* singleButton() const { return m_pSingle; }
    QPushButton* repeatButton() const { return m_pRepeat; }
    QSpinBox* intervalBox() const { return m_pInterval; }
    QComboBox* formatBox() const { return m_pFormat; }
    TovixGuiCheckBox* automaticBox() const { return m_pAutomatic; }
    TabAlgoStructureTovixMeasrecRecInternal* internalPage() const { return m_pInternal; }
    QTimer* repeatTimer() const { return m_pRepeatTimer; }

public slots:
    void startProcessing();
    void stopProcessing();
    void startRecording();
    void stopRecording();
    void singleRecording();
    void slotSelectWavFormat(int iIndex);
    void singleRepeatRecording();
    void handleUpdateRequest(QString qModulePath);

private:
    tTovixAlgCoreMeasrecRec* rec() const;
    void updateButtons();

    tTovixAlgCore* m_psCore;
    QPushButton* m_pStart;
    TovixGuiCheckBox* m_pAutomatic;
    QPushButton* m_pSingle;
    QPushButton* m_pRepeat;
    QSpinBox* m_pInterval;
    QPushButton* m_pStop;
    QComboBox* m_pFormat;
    TabAlgoStructureTovixMeasrecRecInternal* m_pInternal;
    QTimer* m_pRepeatTimer = nullptr;
};

class TabAlgoStructureTovixMeasrec : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMeasrec(tTovixAlgCore* psCore, TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);

    TovixTabWidget* tabWidget() const { return m_pTabs; }
    TabAlgoStructureTovixMeasrecRec* recordingPage() const { return m_pRec; }
    TabAlgoStructureTovixMeasrecMeas* measurementsPage() const { return m_pMeas; }

public slots:
    void switchToRecordingsTab();
    void switchToMeasurementsTab();
    void handleUpdateRequest(QString qModulePath);
    void startProcessing();
    void stopProcessing();

private:
    tTovixAlgCore* m_psCore;
    TovixTabWidget* m_pTabs;
    TabAlgoStructureTovixMeasrecRec* m_pRec = nullptr;
    TabAlgoStructureTovixMeasrecMeas* m_pMeas = nullptr;
};

#endif
