#ifndef TOVIX_GUI_COMMON_SMOOTHING_H
#define TOVIX_GUI_COMMON_SMOOTHING_H
// Settings group box of a spectrum smoothing module: the time smoothing and
// the inc/dec tracker in dB/s, the smoothing across frequency in dB/kHz, and
// the three switches.  Every control is bound to its field and writes it at
// once from the GUI thread; the processing thread uses the new value on its
// next frame.  The module must outlive the box.
#include <QGroupBox>

class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreCommonSmoothing;

class AlgstructCommonSmoothingSettingsGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    // Without parent; the caller places it.
    explicit AlgstructCommonSmoothingSettingsGroupBox(tTovixAlgCoreCommonSmoothing* psSmoothing);

    TovixGuiSpinBox* timeBox() const { return m_pTime; }
    TovixGuiCheckBox* frequencyCheck() const { return m_pFrequency; }
    TovixGuiSpinBox* fixedBox() const { return m_pFixed; }
    TovixGuiCheckBox* variableCheck() const { return m_pVariable; }
    TovixGuiSpinBox* lowerBox() const { return m_pLower; }
    TovixGuiSpinBox* upperBox() const { return m_pUpper; }
    TovixGuiCheckBox* incdecCheck() const { return m_pIncdec; }
    TovixGuiSpinBox* incdecBox() const { return m_pInc; }

signals:
    // Makes every bound control show its field again.
    void updateValues();

public slots:
    // Enables the controls that the switches make meaningful (the argument
    // is not used).
    void changeActivities(int iUnused);

private:
    tTovixAlgCoreCommonSmoothing* m_psSmoothing;  // not owned
    TovixGuiSpinBox* m_pTime = nullptr;
    TovixGuiCheckBox* m_pFrequency = nullptr;
    TovixGuiSpinBox* m_pFixed = nullptr;
    TovixGuiCheckBox* m_pVariable = nullptr;
    TovixGuiSpinBox* m_pLower = nullptr;
    TovixGuiSpinBox* m_pUpper = nullptr;
    TovixGuiCheckBox* m_pIncdec = nullptr;
    TovixGuiSpinBox* m_pInc = nullptr;
};

#endif
