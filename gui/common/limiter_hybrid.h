#ifndef TOVIX_GUI_COMMON_LIMITER_HYBRID_H
#define TOVIX_GUI_COMMON_LIMITER_HYBRID_H

// Page of a hybrid limiter (core/common/limiter_hybrid.h): its soft and hard
// thresholds in dB below full scale.  A change stores the linear threshold
// (which the processing reads once per frame) and then the value in dB.
// Owners of a bare hybrid limiter use this page on its own.

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
struct tTovixAlgCoreCommonLimiterHybrid;

class TabAlgoStructureTovixCommonHardLimiter : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonHardLimiter(tTovixAlgCoreCommonLimiterHybrid* psLimiter,
                                           TovixWidget* pParentTovixWidget, QWidget* pParent);

    QDoubleSpinBox* softThresholdBox() const { return m_pSoft; }
    QDoubleSpinBox* hardThresholdBox() const { return m_pHard; }

public slots:
    void updateSoftLimiter(double dThresholdInDb);
    void updateHardLimiter(double dThresholdInDb);

private:
    tTovixAlgCoreCommonLimiterHybrid* m_psLimiter;  // not owned
    QDoubleSpinBox* m_pSoft;
    QDoubleSpinBox* m_pHard;
};

#endif
