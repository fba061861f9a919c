#ifndef TOVIX_GUI_SYSSIM_MEDICAL_MFC_RES_TAB_H
#define TOVIX_GUI_SYSSIM_MEDICAL_MFC_RES_TAB_H
// Tab of the MFC model's mechanical resonance, a pure display: on the left
// a page per sensor with its filter parameters, on the right a page per
// sensor with the magnitude (times the attenuation) and phase of its peak
// filter in closed form on a grid from 10 Hz to fs/2, and the measured
// curves of a loaded curve file beside them.  Both sides always show the
// same sensor.  Measured curves are shown only when the block holds them
// (at least two points, ascending inside 10 Hz .. fs/2, which the block
// checks); a curve file that was asked for but not read leaves the
// computed response alone on its default grid.  The block must outlive the
// tab.  GUI thread only.
#include <QList>

#include <vector>

#include "app/widgets/tovix_widget.h"

class QLabel;
class TovixStaticPlotVector;
struct tTovixAlgCoreSyssimMedicalMesimMfcRes;

class TabAlgoStructureTovixSyssimMedicalMesimMfcRes : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalMesimMfcRes(tTovixAlgCoreSyssimMedicalMesimMfcRes* ps,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);
    // Computes the response of sensor iCh on iSamplingPoints grid points and
    // shows it on curve 0 of the sensor's plots.
    void computeFreqResponse(int iCh, int iSamplingPoints);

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

public slots:
    void plotLoadedData(int iCh);
    void changePlotterTab(int iIndex);
    void changeDataTab(int iIndex);

private:
    tTovixAlgCoreSyssimMedicalMesimMfcRes* m_ps;  // not owned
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
