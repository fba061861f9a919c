#ifndef TOVIX_GUI_COMMON_LIMITER_CUBIC_H
#define TOVIX_GUI_COMMON_LIMITER_CUBIC_H

// Page of a cubic soft limiter (core/common/limiter_cubic.h): its input and
// output scales, stored at once, and a plot of its transfer curve.

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonLimiterCubic;

class TabAlgoStructureTovixCubicLimiter : public TovixWidget
{
    Q_OBJECT
public:
    enum
    {
        kNumIntervals = 65,
        kNumPoints = kNumIntervals + 1
    };

    TabAlgoStructureTovixCubicLimiter(tTovixAlgCoreCommonLimiterCubic* psLimiter, TovixWidget* pParentTovixWidget,
                                      QWidget* pParent);

    QDoubleSpinBox* inputScaleBox() const { return m_pInputScale; }
    QDoubleSpinBox* outputScaleBox() const { return m_pOutputScale; }
    TovixStaticPlotVector* curvePlot() const { return m_pPlot; }
    // The curve's points as last computed.
    const float* curveX() const { return m_pfX; }
    const float* curveY() const { return m_pfY; }
    // Points at each end that lie in saturation (2/d, d the point spacing).
    int saturatedPointsPerEnd() const { return m_iSaturated; }

public slots:
    void updateinputscale(double dValue);
    void updateoutputscale(double dValue);

private:
    void computeLimiterCurve(float fInputScale, float fOutputScale);
    void plotLimiterCurve(float fYmax);

    tTovixAlgCoreCommonLimiterCubic* m_psLimiter;  // not owned
    QDoubleSpinBox* m_pInputScale;
    QDoubleSpinBox* m_pOutputScale;
    TovixStaticPlotVector* m_pPlot;
    int m_iSaturated = 0;
    float m_pfX[kNumPoints];
    float m_pfY[kNumPoints];
};

#endif
