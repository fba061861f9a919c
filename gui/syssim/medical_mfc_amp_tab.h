#ifndef TOVIX_GUI_SYSSIM_MEDICAL_MFC_AMP_TAB_H
#define TOVIX_GUI_SYSSIM_MEDICAL_MFC_AMP_TAB_H
// Tab of the MFC model's charge amplifier: its mode (shown, fixed at init)
// and its gain in a spin box (3 decimals, 0 .. 100000, step 5) that writes
// the amplifier's fAmplifierGain at once, in every mode; the processing
// takes it in its next frame.  The spin box is not refreshed from the
// struct.  The amplifier must outlive the tab.  GUI thread only.
#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QScrollArea;
struct tTovixAlgCoreSyssimMedicalMesimMfcAmp;

class TabAlgoStructureTovixSyssimMedicalMesimMfcAmp : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalMesimMfcAmp(tTovixAlgCoreSyssimMedicalMesimMfcAmp* ps,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);
    QDoubleSpinBox* gainBox() const { return m_pGain; }
    QLabel* modeLabel() const { return m_pMode; }
    QGroupBox* groupBox() const { return m_pGroup; }

public slots:
    void updateAmplifierGain(double dGain);

private:
    tTovixAlgCoreSyssimMedicalMesimMfcAmp* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QLabel* m_pMode = nullptr;
    QDoubleSpinBox* m_pGain = nullptr;
};

#endif
