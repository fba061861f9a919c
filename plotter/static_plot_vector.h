#ifndef TOVIX_PLOTTER_STATIC_PLOT_VECTOR_H
#define TOVIX_PLOTTER_STATIC_PLOT_VECTOR_H

// Static curve plot: a fixed number of curves over one shared x grid, each
// with a legend label, an optional free label with a symbol and a fixed
// number of movable point markers.  Tabs feed it float arrays (with offset,
// gain and dB conversion on the way), bar charts, or responses it computes
// itself: of a biquad cascade, of one channel of the shelving and peak
// equaliser, or a direct DFT of a float vector.  "Save data" of the popup
// writes all curves into one binary data file (".tvb").
//
// The x and y vectors are scratch space of data-size doubles each, allocated
// with the plot and never resized; a curve keeps its own copy of what it
// shows.  Curve and marker indexes must be valid (callers pass valid ones).
// The compute slots read the builder side of the module structs (the editing
// tables, the equaliser's parameter arrays), which belongs to the GUI thread.
// GUI thread only.

#include <QColor>
#include <QList>
#include <QString>

#include <qwt_symbol.h>

#include <vector>

#include "plotter/static_plot.h"

class QwtPlotCurve;
class QwtPlotMarker;
struct tTovixAlgCoreCommonBiquad;
struct tTovixAlgCoreCommonEqualizerPeak;

class TovixStaticPlotVector : public TovixStaticPlot
{
    Q_OBJECT
public:
    TovixStaticPlotVector(QWidget* pParent, float fXmin, float fXmax, int iDataSize, int iNumCurves,
                          int iMarkersPerCurve, bool bRightYAxis, bool bAutoScale);
    ~TovixStaticPlotVector() override;

    QwtPlotCurve* curve(int iCurve) const { return m_curves[iCurve]; }
    QwtPlotMarker* pointMarker(int iCurve, int iMarker) const
    {
        return m_pointMarkers[iCurve * m_iMarkersPerCurve + iMarker];
    }
    QwtPlotMarker* dataLabelMarker(int iCurve) const { return m_dataLabels[iCurve]; }
    QwtPlotMarker* additionalLabelMarker(int iCurve) const { return m_additionalLabels[iCurve]; }

public slots:
    // y = fGain * ydata + fOffSet for the first L values (L = iLength, or the
    // data size for 0; no y data: L = 0), 0 beyond; x from xdata when given.
    void showDataLinear(T_INT iCurve, T_FLOAT* ydata = 0, T_FLOAT* xdata = 0, T_FLOAT fOffSet = 0, T_FLOAT fGain = 1,
                        T_INT iLength = 0);
    // As showDataLinear with the first L values of ydata in reversed order.
    void showDataLinearReversed(T_INT iCurve, T_FLOAT* ydata = 0, T_FLOAT* xdata = 0, T_FLOAT fOffSet = 0,
                                T_FLOAT fGain = 1, T_INT iLength = 0);
    // y = 20 log10(ydata + 1e-15) * fGain + fOffSet; without y data the y
    // vector's own first L values are converted in place.
    void showDataDB(T_INT iCurve, T_FLOAT* ydata = 0, T_FLOAT* xdata = 0, T_FLOAT fOffSet = 0, T_FLOAT fGain = 1,
                    T_INT iLength = 0);
    // Bar chart: three points per value, L = 3 x (number of bars); xdata is
    // not used.
    void showDataBar(T_INT iCurve, T_FLOAT* ydata, T_FLOAT* xdata = 0, T_FLOAT fOffSet = 0, T_FLOAT fGain = 1,
                     T_INT iLength = 0, T_BOOL bFlagPlotInDB = false);
    void setDataLabel(T_INT iCurve, QString sLabel);
    void setAdditionalDataLabel(T_INT iCurve, QString sLabel, QColor sDataLabelColor, T_FLOAT fXPos, T_FLOAT fYPos);
    void setAdditionalDataVisible(T_INT iCurve, T_BOOL bVisible);
    // iCurve -1 stacks every data label in the upper right corner.
    void setDataLabelPosition(T_INT iCurve, T_FLOAT fXPos = 0, T_FLOAT fYPos = 0);
    // Line style 0 solid, else dashed; area style 0 none, 1 and 2 hatched
    // (other values: none) down to the baseline.
    void setDataColor(T_INT iCurve, QColor qCurveColor, T_INT iLineStyle = 0, T_INT iAreaStyle = 0,
                      T_FLOAT fBaseLine = 0);
    // Moves point marker iDataMarker of the curve and shows it.
    void SetDataMarker(T_INT iCurve, T_INT iDataMarker, T_FLOAT fYDataPoint, T_FLOAT fXDataPoint);
    void setLinieWidth(T_INT iCurve, T_INT iWidth);
    // A symbol at every sample of the curve, in the curve's colour.
    void setDataMarker(T_INT iCurve, QwtSymbol::Style markerStyle, T_INT iMarkerWidth = 5,
                       T_INT iMarkerHeihgt = 5);
    void setDataVisible(T_INT iCurve, T_BOOL bVisible = true);
    T_BOOL curveIsVisible(T_INT iCurve);
    // Mode 0 linear, 1 logarithmic grid of L points (L = iLength, or the data
    // size for 0); points beyond L are pushed out of sight (1.2 x the last).
    void setXDataVector(T_FLOAT fMin, T_FLOAT fMax, T_INT iMode, T_INT iLength = 0);
    void setYAxis(T_INT iCurve, T_INT iAxes);
    void setYDataSample(T_FLOAT fValue, T_INT iIndex);
    float getXData(int index);
    float getYData(int index);
    // Coordinates of sample `index` of what the curve shows now (0 beyond
    // its samples).
    float getXDataOfCurve(int iCurve, int index);
    float getYDataOfCurve(int iCurve, int index);
    int getDataSize();
    int getNumberOfCurves();
    QColor getDefaultColor(int iColorIndex);
    // Magnitude (linear for iFlagXlog 0, dB for 1) of the cascade on curve
    // iCurve; unless bShowOnlyMagnitude, the group delay in ms
    // (iFlagPhaseGrDelay 0) or the phase in radians (1) on curve iCurve + 1.
    void computeBiquadFreqResponse(tTovixAlgCoreCommonBiquad* psBiquad, T_INT iFlagXlog, T_INT iCurve = 0,
                                   T_INT bShowOnlyMagnitude = 1, T_INT iFlagPhaseGrDelay = 0);
    // Level in dB (curve 0) and phase in degrees (curve 1) of one equaliser
    // channel on a logarithmic grid from 10 Hz to fs/2.
    void computePeakfilterFreqResponse(tTovixAlgCoreCommonEqualizerPeak* psPeakEq, T_INT iChannel);
    // |DFT|^2 (or |DFT|) of M samples at N bins from 0 to fs/2 (exclusive)
    // into the x and y vectors; shows nothing by itself.
    void computeAbsDFT(T_FLOAT* pfYData, T_FLOAT fSampleRate, T_BOOL bSquare = true, T_INT iNumFreqbins = -1,
                       T_INT iDataLength = -1);
    // Null arrays: the plot's own x and y vectors; -1: the data size.
    void showCurve(T_INT iCurve, double* pdYDataIn = 0, double* pdXDataIn = 0, T_INT iSizeIn = -1);

protected slots:
    // "Save data": every curve into one binary data file of
    // {curves, 2, data size} floats, row 0 the y and row 1 the x values.
    void exportDataToFile() override;

private:
    void fillX(const T_FLOAT* xdata, int iLength);
    void zeroFrom(int iFirst);

    int m_iNumCurves;
    int m_iDataSize;
    int m_iMarkersPerCurve;
    bool m_bAutoScale;
    std::vector<double> m_x;
    std::vector<double> m_y;
    QList<QwtPlotCurve*> m_curves;
    QList<QwtPlotMarker*> m_pointMarkers;
};

#endif
