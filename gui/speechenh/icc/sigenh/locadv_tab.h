#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_LOCADV_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_LOCADV_TAB_H
// "Advanced localization" page of the signal-enhancement tab: GCC weighting
// and smoothing, the two peak reliability tests and the position search
// (iteration step, iterations, delay locking, position lagging) of the
// advanced localisation.  PHAT-MX weighting needs exactly two arrays; with
// any other number its entry cannot be chosen.  Lengths are shown in
// millimetres and stored in metres.  Controls show the struct's values at
// construction (set before their signals are connected); slots write the
// value and its derived form.  GUI thread only.
//
// Also the plot object and registration of the advanced localisation and
// its part of the signal-enhancement section.

#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QListWidget;
class QSpinBox;
class TovixPlotterCategory;
struct tTovixAlgCoreSpeechenhIccSigenhLocadv;

class TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv(tTovixAlgCoreSpeechenhIccSigenhLocadv* psLocadv,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);

    QComboBox* weightBox() const { return m_pWeight; }
    QListWidget* weightList() const { return m_pWeightList; }
    QDoubleSpinBox* mixtureWeightBox() const { return m_pMxWeight; }
    QDoubleSpinBox* cpsdSmoothBox() const { return m_pCpsdSmooth; }
    QDoubleSpinBox* peakIndexRangeBox() const { return m_pPeakIndexRange; }
    QDoubleSpinBox* thresholdFactorBox() const { return m_pThresholdFactor; }
    QDoubleSpinBox* histSmoothBox() const { return m_pHistSmooth; }
    QDoubleSpinBox* histThresholdBox() const { return m_pHistThreshold; }
    QSpinBox* spatialStepBox() const { return m_pSpatialStep; }
    QSpinBox* maxIterationsBox() const { return m_pMaxIterations; }
    QSpinBox* delayLockBox() const { return m_pDelayLock; }
    QCheckBox* laggingBox() const { return m_pLagging; }
    QSpinBox* laggingConstantBox() const { return m_pLaggingConstant; }
    QSpinBox* positionVarianceBox() const { return m_pPosVariance; }

private slots:
    void setLocWeight(int iIndex);
    void readSpinBoxMxWeightFactor(double dValue);
    void readSpinBoxCpsdSmooth(double dValue);
    void readSpinBoxPeakIndexRange(double dValue);
    void readSpinBoxThresholdFactor(double dValue);
    void readSpinboxSmoothHistFactor(double dValue);
    void readSpinboxHistThreshold(double dValue);
    void readSpinboxSpatItStepThresh(int iValue);
    void readSpinboxMaxItCount(int iValue);
    void readSpinboxDelayLockCount(int iValue);
    void readCheckboxPosLagEnabled(int iValue);
    void readSpinBoxLaggingConstant(int iValue);
    void readSpinBoxPosVariance(int iValue);

private:
    T_FLOAT smoothingOf(double dDbPerSecond) const;
    tTovixAlgCoreSpeechenhIccSigenhLocadv* m_psLocadv;  // not owned
    QComboBox* m_pWeight = nullptr;
    QListWidget* m_pWeightList = nullptr;
    QDoubleSpinBox* m_pMxWeight = nullptr;
    QDoubleSpinBox* m_pCpsdSmooth = nullptr;
    QDoubleSpinBox* m_pPeakIndexRange = nullptr;
    QDoubleSpinBox* m_pThresholdFactor = nullptr;
    QDoubleSpinBox* m_pHistSmooth = nullptr;
    QDoubleSpinBox* m_pHistThreshold = nullptr;
    QSpinBox* m_pSpatialStep = nullptr;
    QSpinBox* m_pMaxIterations = nullptr;
    QSpinBox* m_pDelayLock = nullptr;
    QGroupBox* m_pLaggingGroup = nullptr;
    QCheckBox* m_pLagging = nullptr;
    QSpinBox* m_pLaggingConstant = nullptr;
    QSpinBox* m_pPosVariance = nullptr;
};

// Plot object of the advanced localisation (owned by the signal-enhancement
// parameter object).
struct tLocadvPlotObject
{
    tTovixAlgCoreSpeechenhIccSigenhLocadv* psLocadv = nullptr;  // not owned
    bool bScenarios = false;
};

// Measured delays per array and microphone row, the delays of the localised
// positions (under "pppfLocadvDelaysOut_Array%d_mic%d"), the positions, and
// three scenarios under pCategory.  A failed last registration of a group
// skips the groups after it.
tLocadvPlotObject* registerLocadvPlotSignals(tTovixAlgCoreSpeechenhIccSigenhLocadv* psLocadv,
                                             TovixPlotterCategory* pCategory);

// The advanced localisation's lines of the section (indent s, sub-blocks 2 s).
QString writeLocadvIniSection(const tLocadvPlotObject* pObject, const QString& indent);

#endif
