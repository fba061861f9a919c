#ifndef TOVIX_GUI_SYSSIM_MEDICAL_RESONANCE_TAB_H
#define TOVIX_GUI_SYSSIM_MEDICAL_RESONANCE_TAB_H
// What the resonance tabs of the magnetoelectric sensor models share (the
// delta-E model's mechanical resonance and resonance curve, the MFC model's
// mechanical resonance): the two-sided pages of medical_resonance_pages.h,
// kept on the same sensor, and the last computed response of every sensor.
// Each tab fills the pages with its own filter.  GUI thread only.
#include <QList>

#include <functional>
#include <vector>

#include "app/widgets/tovix_widget.h"
#include "gui/syssim/medical_resonance_pages.h"

class QLabel;
class TovixStaticPlotVector;

class TovixMedicalResonanceTab : public TovixWidget
{
    Q_OBJECT
public:
    TovixMedicalResonanceTab(QWidget* pParent, TovixWidget* pParentTovixWidget, const QString& qInfoPage);

    TovixTabWidget* dataTabs() const { return m_pDataTabs; }
    TovixTabWidget* plotTabs() const { return m_pPlotTabs; }
    TovixStaticPlotVector* magnitudePlot(int iCh) const { return m_magnitudePlots[iCh]; }
    TovixStaticPlotVector* phasePlot(int iCh) const { return m_phasePlots[iCh]; }
    // The parameter texts (" = 1000 Hz", ...) of sensor iCh.
    const QList<QLabel*>& parameterLabels(int iCh) const { return m_parameters[iCh]; }
    // Plot points: the measured curve's length with measured curves, else 2 fs.
    int numPoints() const { return m_iNumPoints; }
    bool showsMeasuredCurves() const { return m_bMeasured; }
    // The last computed grid (Hz), magnitude and phase (degrees) of sensor iCh.
    const std::vector<double>& grid(int iCh) const { return m_grid[iCh]; }
    const std::vector<double>& magnitude(int iCh) const { return m_magnitude[iCh]; }
    const std::vector<double>& phase(int iCh) const { return m_phase[iCh]; }

    // Computes the response of sensor iCh on iSamplingPoints grid points and
    // shows it on curve 0 of the sensor's plots.
    virtual void computeFreqResponse(int iCh, int iSamplingPoints) = 0;

public slots:
    // Shows the measured curves of sensor iCh (a tab with curve files).
    virtual void plotLoadedData(int /*iCh*/) {}
    void changePlotterTab(int iIndex);
    void changeDataTab(int iIndex);

protected:
    // Takes the built pages of iNumChannels sensors.
    void adoptPages(const tMedicalResonancePages& pages, int iNumChannels);
    // Connects the two sides so that they show the same sensor and shows the
    // first one.
    void linkPages();
    // Fills the plots of a tab with measured curves (ppfMeasFrequency, L
    // points per sensor, used while m_bMeasured): per sensor the response on
    // the measured grid (else on numPoints points), the measured curves and
    // the x range of the measurement (else the one defaultRange gives); then
    // links the pages.
    void fillSensors(int iNumChannels, float* const* ppfMeasFrequency, int L, double dSampleRate,
                     const std::function<void(int, double*, double*)>& defaultRange);
    // Grid points of a sensor whose measured curve of L points spans
    // dFirst .. dLast Hz: about the measured point spacing over 10 Hz .. fs/2,
    // bounded so that a very narrow measurement cannot ask for a huge grid,
    // and never fewer than L.
    static int measuredGridPoints(int L, double dFirst, double dLast, double dSampleRate);
    // Sets sensor iCh's arrays to n points of 0 for a new response.
    void clearResponse(int iCh, int n);
    // Shows sensor iCh's computed response of n points (with the measured
    // frequencies of pfMeasured, null without measured curves).
    void showResponse(int iCh, int n, const float* pfMeasured);

    TovixTabWidget* m_pDataTabs = nullptr;
    TovixTabWidget* m_pPlotTabs = nullptr;
    QList<TovixStaticPlotVector*> m_magnitudePlots;
    QList<TovixStaticPlotVector*> m_phasePlots;
    QList<QList<QLabel*>> m_parameters;
    std::vector<std::vector<double>> m_grid;
    std::vector<std::vector<double>> m_magnitude;
    std::vector<std::vector<double>> m_phase;
    int m_iNumPoints = 0;
    bool m_bMeasured = false;
};

#endif
