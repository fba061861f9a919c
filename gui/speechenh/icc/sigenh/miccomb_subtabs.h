#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_MICCOMB_SUBTABS_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_MICCOMB_SUBTABS_H
// Pages of the parts of one seat's microphone combination (the seat in the
// top's iRowSelected / iPosSelected at construction): adaptation control,
// blocking matrix, calibration, delay compensation, fixed beamformer and
// interference canceller.  Each control shows the struct's value at
// construction (set before its signal is connected, so building writes
// nothing); its slot writes the value and then any value derived from it
// into the running struct (one store each).  The ranges are those the
// processing accepts.  GUI thread only.

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
struct tTovixAlgCoreSpeechenhIccSigenh;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc;

// The microphone combination of the seat the top names as selected.
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* selectedMiccomb(const tTovixAlgCoreSpeechenhIccSigenh* psSigenh);

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombAdaptc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombAdaptc(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent);
    QDoubleSpinBox* blockAdaptTimeBox() const { return m_pBlockTime; }
    QDoubleSpinBox* interfcAdaptTimeBox() const { return m_pInterfcTime; }

public slots:
    void updateBlockAdaptTime(double x);
    void updateInterfcAdaptTime(double x);

private:
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc* m_ps;  // not owned
    QDoubleSpinBox* m_pBlockTime;
    QDoubleSpinBox* m_pInterfcTime;
};

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombBlock : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombBlock(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                              TovixWidget* pParentTovixWidget, QWidget* pParent);
    QDoubleSpinBox* stepsizeBox() const { return m_pStepsize; }
    QDoubleSpinBox* filterLimitBox() const { return m_pFilterLimit; }
    QCheckBox* adaptStepsizeBox() const { return m_pAdaptStepsize; }
    QDoubleSpinBox* maxStepsizeBox() const { return m_pMaxStepsize; }

public slots:
    void updateFilterLimit(double x);
    void updateStepsizeFactor(double x);
    void checkAdaptStepsize(int iState);
    void updateMaxStepsize(double x);

private:
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock* m_ps;  // not owned
    QDoubleSpinBox* m_pStepsize;
    QDoubleSpinBox* m_pFilterLimit;
    QCheckBox* m_pAdaptStepsize;
    QDoubleSpinBox* m_pMaxStepsize;
};

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                              TovixWidget* pParentTovixWidget, QWidget* pParent);
    QDoubleSpinBox* smoothingBox() const { return m_pSmoothing; }
    QDoubleSpinBox* increaseBox() const { return m_pIncrease; }
    QDoubleSpinBox* decreaseBox() const { return m_pDecrease; }
    QDoubleSpinBox* powerOffsetBox() const { return m_pPowerOffset; }
    QDoubleSpinBox* maxFactorBox() const { return m_pMaxFactor; }
    QDoubleSpinBox* minFactorBox() const { return m_pMinFactor; }

public slots:
    void updateBeta(double x);
    void updateIncFactor(double x);
    void updateDecFactor(double x);
    void updatePowerOffset(double x);
    // The minimum factor's box never reaches above the maximum, and the
    // maximum's box never below the minimum (nor below 1).
    void updateMaxCalibFactor(double x);
    void updateMinCalibFactor(double x);

private:
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib* m_ps;  // not owned
    QDoubleSpinBox* m_pSmoothing;
    QDoubleSpinBox* m_pIncrease;
    QDoubleSpinBox* m_pDecrease;
    QDoubleSpinBox* m_pPowerOffset;
    QDoubleSpinBox* m_pMaxFactor;
    QDoubleSpinBox* m_pMinFactor;
};

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombDelay : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombDelay(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                              TovixWidget* pParentTovixWidget, QWidget* pParent);
    QCheckBox* delayCorrectionBox() const { return m_pDelayCorr; }
    QDoubleSpinBox* thresholdBox() const { return m_pThreshold; }

public slots:
    // The page holds no plot: a double-click does nothing.
    void mouseDoubleClickEvent(QMouseEvent* pmEvent) override;
    void setDelayCorrectionThreshold(double x);
    void activateDelayCorrection(int iState);

private:
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay* m_ps;  // not owned
    QCheckBox* m_pDelayCorr;
    QDoubleSpinBox* m_pThreshold;
};

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombFixedbf : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombFixedbf(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                                TovixWidget* pParentTovixWidget, QWidget* pParent);
    QComboBox* weightTypeBox() const { return m_pWeightType; }

public slots:
    // The page holds no plot: a double-click does nothing.
    void mouseDoubleClickEvent(QMouseEvent* pmEvent) override;
    void setFixedbfWeight(int iIndex);

private:
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf* m_ps;  // not owned
    QComboBox* m_pWeightType;
};

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombInterfc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombInterfc(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                                TovixWidget* pParentTovixWidget, QWidget* pParent);
    QDoubleSpinBox* stepsizeBox() const { return m_pStepsize; }
    QCheckBox* limitFilterBox() const { return m_pLimitFilter; }
    QDoubleSpinBox* filterLimitBox() const { return m_pFilterLimit; }

public slots:
    void activateFilterLimit(int iState);
    void updateFilterLimit(double x);
    void updateStepsizeFactor(double x);

private:
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc* m_ps;  // not owned
    QDoubleSpinBox* m_pStepsize;
    QCheckBox* m_pLimitFilter;
    QDoubleSpinBox* m_pFilterLimit;
};

#endif
