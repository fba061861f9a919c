#ifndef TOVIX_GUI_COMMON_NOISEEST_ADVANCED_H
#define TOVIX_GUI_COMMON_NOISEEST_ADVANCED_H
// Tab and parameter object of the advanced noise estimation.  The tab shows
// the rates in dB/s recomputed from the per-frame factors and the two
// thresholds in seconds, and writes only the derived values (factors, and
// thresholds in counter units) into the running module; the module has no
// configuration keys, so its writer has no parameter lines.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QGroupBox;
class TovixPlotterCategory;
struct tTovixAlgCoreCommonNoiseestAdvanced;

class TabAlgoStructureTovixCommonNoiseestAdvanced : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonNoiseestAdvanced(tTovixAlgCoreCommonNoiseestAdvanced* psAdvanced,
                                                TovixWidget* pParentTovixWidget, QWidget* pParent);

public slots:
    void readSpinBoxSmoothing(double dValue);
    void readSpinBoxNoiseIncFast(double dValue);
    void readSpinBoxNoiseIncSlow(double dValue);
    void readSpinBoxNoiseIncAvg(double dValue);
    void readSpinBoxNoiseDecFast(double dValue);
    void readSpinBoxNoiseDecSlow(double dValue);
    void readSpinBoxThresholdIncFast(double dValue);
    void readSpinBoxThresholdDecFast(double dValue);
    QGroupBox* getGroupBoxTimeConst();
    void setGroupBoxesVisible(bool bVisible);

private:
    tTovixAlgCoreCommonNoiseestAdvanced* m_psAdvanced;  // not owned
    QGroupBox* m_pGroupBoxTimeConst = nullptr;
};

class TovixAlgstructCommonNoiseestAdvanced
{
public:
    TovixAlgstructCommonNoiseestAdvanced(tTovixAlgCoreCommonNoiseestAdvanced* psAdvanced,
                                         TovixPlotterCategory* pParent);

    // The Active line per mode, then a note that the scheme has no keys.
    QString writeNoiseestAdvancedIniSection(const QString& qMode, const QString& qKey, const QString& qPrefix) const;

private:
    tTovixAlgCoreCommonNoiseestAdvanced* m_psAdvanced;  // not owned
};

#endif
