#ifndef TOVIX_PLOTTER_PLOT_BIQUAD_SRC_H
#define TOVIX_PLOTTER_PLOT_BIQUAD_SRC_H

// Response plot of a sample-rate converter's anti-alias cascade: magnitude
// in dB (left axis) and group delay in ms (right axis) over 0 ... fs/2, for
// sections that add their denominator terms,
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2].
// The plot keeps the caller's coefficient tables (numerators [sections][3],
// denominators [sections][2]) and reads them at every updatePlot(); the
// converters' editing tables, which their tabs change, belong to the GUI
// thread (the processing side works on published copies).  GUI thread only.

#include <qwt_plot.h>

#include "core/runtime/types.h"

class QwtPlotCurve;
class QwtPlotMarker;

class PlotBiQuadSrc : public QwtPlot
{
    Q_OBJECT
public:
    // Points of the frequency grid, 0 ... fs/2 inclusive.
    enum { kNumPoints = 8000 };

    PlotBiQuadSrc(float fSampleRate, T_FLOAT** ppfNumerator, T_FLOAT** ppfDenominator, int iNumSections,
                  QWidget* pParent = nullptr);

    QwtPlotCurve* magnitudeCurve() const { return m_pMagnitude; }
    QwtPlotCurve* groupDelayCurve() const { return m_pGroupDelay; }
    QwtPlotMarker* groupDelayMarker() const { return m_pGroupDelayMarker; }
    QwtPlotMarker* maximumMarker() const { return m_pMaximumMarker; }

public slots:
    void updatePlot();

private:
    float m_fSampleRate;
    T_FLOAT** m_ppfNumerator;    // the caller's
    T_FLOAT** m_ppfDenominator;  // the caller's
    int m_iNumSections;
    QwtPlotCurve* m_pMagnitude;
    QwtPlotCurve* m_pGroupDelay;
    QwtPlotMarker* m_pGroupDelayMarker;
    QwtPlotMarker* m_pMaximumMarker;
};

#endif
