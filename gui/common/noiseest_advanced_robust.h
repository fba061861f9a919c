#ifndef TOVIX_GUI_COMMON_NOISEEST_ADVANCED_ROBUST_H
#define TOVIX_GUI_COMMON_NOISEEST_ADVANCED_ROBUST_H
// Tab and parameter object of the advanced robust noise estimation.  The tab
// shows rates in dB/s recomputed from the per-frame constants, thresholds
// and times, in four group boxes, and writes each new value and then its
// derived constant into the running module.  The parameter object adds the
// plot node "Advanced robust" and writes the INI lines of every parameter.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QGroupBox;
class TovixPlotterCategory;
struct tTovixAlgCoreCommonNoiseestAdvancedRobust;

class TabAlgoStructureTovixCommonNoiseestAdvancedRobust : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonNoiseestAdvancedRobust(tTovixAlgCoreCommonNoiseestAdvancedRobust* psRobust,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);

public slots:
    void readSpinBoxMagSmoothing(double dValue);
    void readSpinBoxTrendSmoothingTime(double dValue);
    void readSpinBoxTrendSmoothingFreq(double dValue);
    void readSpinBoxNoiseIncFast(double dValue);
    void readSpinBoxNoiseIncSlow(double dValue);
    void readSpinBoxSpeechIncSlow(double dValue);
    void readSpinBoxTrendUpInc(double dValue);
    void readSpinBoxTrendDownDec(double dValue);
    void readSpinBoxNoiseDecSlow(double dValue);
    void readSpinBoxSNRThreshold(double dValue);
    void readSpinBoxThresholdIncFast(double dValue);
    void readSpinBoxThresholdTrendUp(double dValue);
    void readSpinBoxThresholdTrendDown(double dValue);
    void readSpinBoxWeightingTreshold(double dValue);
    void readSpinBoxWeightingDetectionMultiplier(double dValue);
    QGroupBox* getGroupBoxTimeConst();
    QGroupBox* getGroupBoxSmoothingConst();
    QGroupBox* getGroupBoxThresholds();
    QGroupBox* getGroupBoxWeighting();
    void setGroupBoxesVisible(bool bVisible);

private:
    tTovixAlgCoreCommonNoiseestAdvancedRobust* m_psRobust;  // not owned
    QGroupBox* m_pGroupBoxSmoothingConst = nullptr;
    QGroupBox* m_pGroupBoxTimeConst = nullptr;
    QGroupBox* m_pGroupBoxThresholds = nullptr;
    QGroupBox* m_pGroupBoxWeighting = nullptr;
};

class TovixAlgstructCommonNoiseestAdvancedRobust
{
public:
    TovixAlgstructCommonNoiseestAdvancedRobust(tTovixAlgCoreCommonNoiseestAdvancedRobust* psRobust,
                                               TovixPlotterCategory* pParent);

    // The INI lines of the scheme: the Active line per mode ("noactive", ""
    // or a whole key), then its parameters in groups under key (lines start
    // with the prefix).  Values keep every digit the reader needs; the
    // initialisation regions are written when there are any; "CounterInit"
    // is the configured start of the elapsed time, never the running one.
    QString writeNoiseestAdvancedRobustIniSection(const QString& qMode, const QString& qKey,
                                                  const QString& qPrefix) const;

private:
    tTovixAlgCoreCommonNoiseestAdvancedRobust* m_psRobust;  // not owned
};

#endif
