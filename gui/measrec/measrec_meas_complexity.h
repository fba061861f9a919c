#ifndef TOVIX_GUI_MEASREC_MEASREC_MEAS_COMPLEXITY_H
#define TOVIX_GUI_MEASREC_MEASREC_MEAS_COMPLEXITY_H

// Tab of the computational-complexity measurement: start and stop, the
// automatic start, which operations run, their cycle counts and modes, and
// the FIR filter's used length.  It writes the module's fields directly
// (read by the processing side once per frame) and sets the request bytes;
// the running times themselves are shown by the profiler view.  GUI thread
// only.

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreMeasrecMeasComplexity;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class TovixGuiCheckBox;

class TabAlgoStructureTovixMeasrecMeasComplexity : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMeasrecMeasComplexity(tTovixAlgCoreMeasrecMeasComplexity* psComplexity,
                                               TovixWidget* pParentTovixWidget, QWidget* pParent = nullptr);

    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    TovixGuiCheckBox* automaticBox() const { return m_pAutomatic; }
    // Division, FFT, FIR, inverse square root (the rows of the settings).
    QDoubleSpinBox* cyclesBox(int iRow) const { return m_pCycles[iRow]; }
    QDoubleSpinBox* orderBox() const { return m_pOrder; }
    QComboBox* modeFFTBox() const { return m_pModeFFT; }
    QComboBox* modeISQRTBox() const { return m_pModeISQRT; }

public slots:
    void startProcessing();
    void stopProcessing();
    void startMeasurement();
    void stopMeasurement();
    void readCheckBoxFFT(bool b);
    void readCheckBoxFIR(bool b);
    void readCheckBoxISQRT(bool b);
    void readCheckBoxDIV(bool b);
    void readSpinBoxCyclesFFT(double d);
    void readSpinBoxCyclesFIR(double d);
    void readSpinBoxCyclesISQRT(double d);
    void readSpinBoxCyclesDIV(double d);
    void readComboBoxModeFFT(int i);
    void readComboBoxModeISQRT(int i);
    void readSpinBoxModeFIR(double d);

private:
    tTovixAlgCoreMeasrecMeasComplexity* m_ps;
    QPushButton* m_pStart;
    QPushButton* m_pStop;
    TovixGuiCheckBox* m_pAutomatic;
    QDoubleSpinBox* m_pCycles[4];
    QDoubleSpinBox* m_pOrder;
    QComboBox* m_pModeFFT;
    QComboBox* m_pModeISQRT;
};

#endif
