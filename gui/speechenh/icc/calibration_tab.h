#ifndef TOVIX_GUI_SPEECHENH_ICC_CALIBRATION_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_CALIBRATION_TAB_H

// "Microphone calibration" page of the ICC pre-processing tab: the largest
// calibration (dB) with the factor limits it gives, and the adaptation
// speed (dB/s) with the per-frame factors it gives.  The spin boxes show
// the values read when the page was built.  GUI thread only.

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
struct tTovixAlgCoreSpeechenhIccCalibration;

class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration(tTovixAlgCoreSpeechenhIccCalibration* psCalibration,
                                                            TovixWidget* pParentTovixWidget, QWidget* pParent);

    QDoubleSpinBox* maxCalibrationBox() const { return m_pMaxCalibration; }
    QDoubleSpinBox* slopeBox() const { return m_pSlope; }

public slots:
    void readSpinBoxCalSlopeFac(double dValue);
    void readSpinBoxCalFac(double dValue);

private:
    tTovixAlgCoreSpeechenhIccCalibration* m_psCalibration;  // not owned
    QDoubleSpinBox* m_pMaxCalibration;
    QDoubleSpinBox* m_pSlope;
};

#endif
