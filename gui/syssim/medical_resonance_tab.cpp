/*
 * Runs the shared part of a resonance tab: it holds the built pages and a grid, magnitude and
 * phase array per sensor, while the derived tab computes the response. adoptPages has to come
 * first, because the other methods index its plots and arrays without a check. fillSensors then
 * computes and shows sensor after sensor and links the two tab widgets last, so no page change is
 * passed on while the plots are being filled.
 */
#include "gui/syssim/medical_resonance_tab.h"

#include "plotter/static_plot_vector.h"

TovixMedicalResonanceTab::TovixMedicalResonanceTab(QWidget* pParent, TovixWidget* pParentTovixWidget,
                                                   const QString& qInfoPage)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage)
{
}

void TovixMedicalResonanceTab::adoptPages(const tMedicalResonancePages& pages, int iNumChannels)
{
    m_pDataTabs = pages.pDataTabs;
    m_pPlotTabs = pages.pPlotTabs;
    m_magnitudePlots = pages.magnitudePlots;
    m_phasePlots = pages.phasePlots;
    m_parameters = pages.parameterLabels;
    m_grid.resize(static_cast<size_t>(iNumChannels));
    m_magnitude.resize(static_cast<size_t>(iNumChannels));
    m_phase.resize(static_cast<size_t>(iNumChannels));
}

// Call it once per tab, since a second call would connect each signal twice. The two slots trigger
// each other, but this settles because Qt emits currentChanged only when the index really changes.
void TovixMedicalResonanceTab::linkPages()
{
    connect(m_pDataTabs, &QTabWidget::currentChanged, this, &TovixMedicalResonanceTab::changePlotterTab);
    connect(m_pPlotTabs, &QTabWidget::currentChanged, this, &TovixMedicalResonanceTab::changeDataTab);
    if (m_pDataTabs->count() > 0)
    {
        m_pDataTabs->setCurrentIndex(0);
        m_pPlotTabs->setCurrentIndex(0);
    }
}

void TovixMedicalResonanceTab::fillSensors(int iNumChannels, float* const* ppfMeasFrequency, int L, double dSampleRate,
                                           const std::function<void(int, double*, double*)>& defaultRange)
{
    for (int i = 0; i < iNumChannels; ++i)
    {
        int iGridPoints = m_iNumPoints;
        double dXFirst = 0.0, dXLast = 0.0;
        defaultRange(i, &dXFirst, &dXLast);
        if (m_bMeasured)
        {
            dXFirst = ppfMeasFrequency[i][0];
            dXLast = ppfMeasFrequency[i][L - 1];
            iGridPoints = measuredGridPoints(L, dXFirst, dXLast, dSampleRate);
        }
        computeFreqResponse(i, iGridPoints);
        if (m_bMeasured)
            plotLoadedData(i);
        for (TovixStaticPlotVector* p : {m_magnitudePlots[i], m_phasePlots[i]})
            p->setXLimits(static_cast<float>(dXFirst), static_cast<float>(dXLast));
    }
    linkPages();
}

int TovixMedicalResonanceTab::measuredGridPoints(int L, double dFirst, double dLast, double dSampleRate)
{
    // For 100 points over 100 to 200 Hz at fs = 2000 this gives 100 / 100 * 990 = 990 points, well
    // below the limit of 16100. If both ends are equal, the quotient is infinite, the comparison
    // fails and dMax is taken. The limit has to apply before the cast, because an infinite double
    // has no int value.
    const double dPoints = L / (dLast - dFirst) * (0.5 * dSampleRate - kMedicalResonanceLowest);
    const double dMax = 8.0 * dSampleRate + L;
    const int iGridPoints = static_cast<int>(dPoints < dMax ? dPoints : dMax);
    return iGridPoints < L ? L : iGridPoints;
}

void TovixMedicalResonanceTab::clearResponse(int iCh, int n)
{
    m_grid[static_cast<size_t>(iCh)].assign(static_cast<size_t>(n), 0.0);
    m_magnitude[static_cast<size_t>(iCh)].assign(static_cast<size_t>(n), 0.0);
    m_phase[static_cast<size_t>(iCh)].assign(static_cast<size_t>(n), 0.0);
}

void TovixMedicalResonanceTab::showResponse(int iCh, int n, const float* pfMeasured)
{
    showMedicalResponse(m_magnitudePlots[iCh], m_phasePlots[iCh], m_grid[static_cast<size_t>(iCh)].data(),
                        m_magnitude[static_cast<size_t>(iCh)].data(), m_phase[static_cast<size_t>(iCh)].data(), n,
                        m_iNumPoints, pfMeasured);
}

void TovixMedicalResonanceTab::changePlotterTab(int iIndex)
{
    selectSamePage(m_pPlotTabs, iIndex);
}

void TovixMedicalResonanceTab::changeDataTab(int iIndex)
{
    selectSamePage(m_pDataTabs, iIndex);
}
