#ifndef TOVIX_GUI_SPEECHENH_ICC_SPKSEP_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SPKSEP_TAB_H
// Speaker-separation page of the additional-outputs tab: the "Control" page
// (overestimation, smoothing and spectral floor in dB with their derived
// values, the switches and the full-comfort threshold) and the noise
// estimation's tab.  The dB boxes take their values from the struct at
// construction only; each write stores the dB value and then its derived
// value (the frame uses only the derived one).  GUI thread only.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class QLabel;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep;

class TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl(tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps,
                                                                TovixWidget* pParentTovixWidget, QWidget* pParent);

    QDoubleSpinBox* overestBox() const { return m_pOverest; }
    QDoubleSpinBox* smoothingBox() const { return m_pSmoothing; }
    QDoubleSpinBox* floorBox() const { return m_pFloor; }
    QLabel* overestLinearLabel() const { return m_pOverestLin; }
    TovixGuiCheckBox* smoothingCheck() const { return m_apChecks[0]; }
    TovixGuiCheckBox* comfortCheck() const { return m_apChecks[1]; }
    TovixGuiCheckBox* fullComfortCheck() const { return m_apChecks[2]; }
    TovixGuiSpinBox* thresholdBox() const { return m_pThreshold; }

public slots:
    void handleUpdateRequest(QString qModulePath);
    void onOverestChanged(double dValue);
    void onSmoothingChanged(double dValue);
    void onSpectralFloorChanged(double dValue);

private:
    tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* m_ps;  // not owned
    QDoubleSpinBox* m_pOverest = nullptr;
    QDoubleSpinBox* m_pSmoothing = nullptr;
    QDoubleSpinBox* m_pFloor = nullptr;
    QLabel* m_pOverestLin = nullptr;
    TovixGuiCheckBox* m_apChecks[3] = {};
    TovixGuiSpinBox* m_pThreshold = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSep : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSep(tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* ps,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabWidget() const { return m_pTabWidget; }
    TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl* controlPage() const { return m_pControl; }

public slots:
    void handleUpdateRequest(QString qModulePath);

private:
    TovixTabWidget* m_pTabWidget = nullptr;
    TabAlgoStructureTovixSpeechEnhIccAddOutputSpeakerSepControl* m_pControl = nullptr;
};

#endif
