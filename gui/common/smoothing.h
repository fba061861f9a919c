#ifndef TOVIX_GUI_COMMON_SMOOTHING_H
#define TOVIX_GUI_COMMON_SMOOTHING_H
// Settings group box of a spectrum smoothing module: the time smoothing and
// the inc/dec tracker in dB/s, the smoothing across frequency in dB/kHz, and
// the three switches.  Every control is bound to its field and writes it at
// once from the GUI thread; the processing thread uses the new value on its
// next frame.  The module must outlive the box.
#include <QGroupBox>
#include <QString>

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

// Section object of a smoothing module: what its section writer and its
// plot registration work on.  Holds the module (not owned).
class TovixAlgstructCommonSmoothing
{
public:
    tTovixAlgCoreCommonSmoothing* psSmoothing = nullptr;
};

// The module's INI section: activation, the three switches, the rates over
// time in whole dB/s and along frequency in dB/kHz (6 significant digits).
// Every line is led by indent, every key by "<prefix> <module key>" (the
// module key alone for an empty prefix), and ends with CR LF; read back
// without blanks the keys are the ones init reads under the prefix.
QString writeSmoothingIniSection(const TovixAlgstructCommonSmoothing* pObject, const QString& indent,
                                 const QString& prefix);

// Stores the module in the object and registers, in the module's memory
// context, each group's time-smoothed, frequency-smoothed and output
// spectra (all groups' time buffers first, then frequency, then output).
// Group 0 keeps the buffer names; group g > 0 has g appended
// ("ppfSmoothedTime1").  The first failing registration ends it.
void registerSmoothingPlotSignals(TovixAlgstructCommonSmoothing* pObject, tTovixAlgCoreCommonSmoothing* psSmoothing);

#endif
