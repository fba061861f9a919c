#include "gui/syssim/medical_mfc_res_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "app/widgets/overview_page.h"
#include "core/syssim/medical_mfc_res.h"
#include "gui/syssim/medical_resonance_pages.h"
#include "plotter/static_plot_vector.h"

namespace
{

const double kLowestFrequency = kMedicalResonanceLowest;


}  // namespace

TabAlgoStructureTovixSyssimMedicalMesimMfcRes::TabAlgoStructureTovixSyssimMedicalMesimMfcRes(
    tTovixAlgCoreSyssimMedicalMesimMfcRes* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_mfc_mech_resonance_overview.html")),
      m_ps(ps)
{
    const int R = ps->iNumChannels;
    const double fs = ps->fSampleRate;
    const int L = ps->iLengthMeasCurves;
    m_bMeasured = ps->bLoadResonanceCurve && ps->ppfMeasFrequency != nullptr && L >= 2;
    m_iNumPoints = m_bMeasured ? L : static_cast<int>(2.0f * ps->fSampleRate);
    m_grid.resize(static_cast<size_t>(R));
    m_magnitude.resize(static_cast<size_t>(R));
    m_phase.resize(static_cast<size_t>(R));

    QWidget* pContent = new QWidget(this);
    QGridLayout* pOuter = new QGridLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    pOuter->addWidget(pContent, 0, 0);
    QGridLayout* pGrid = new QGridLayout(pContent);
    m_pDataTabs = new TovixTabWidget(pContent);
    m_pDataTabs->setPagesScroll(false);  // the parameter list shown whole; the plots give way
    m_pPlotTabs = new TovixTabWidget(pContent);

    for (int i = 0; i < R; ++i)
    {
        const int n = i + 1;
        QWidget* pPage = new QWidget(m_pDataTabs);
        QGridLayout* pPageGrid = new QGridLayout(pPage);
        QGroupBox* pGroup = new QGroupBox(tr("Peak equalizer parameters for channel %1").arg(n), pPage);
        pPageGrid->addWidget(pGroup, 0, 0, Qt::AlignTop);
        QGridLayout* pBox = new QGridLayout(pGroup);
        pBox->setContentsMargins(5, 5, 5, 5);
        pBox->setAlignment(Qt::AlignTop);
        pBox->addWidget(new QLabel(QStringLiteral(" "), pGroup), 0, 0);
        const QString names[4] = {tr("Resonance frequency"), tr("Bandwidth"), tr("Gain"), tr("Attenuation")};
        const QString texts[4] = {medicalValueText(ps->pfResFrequency[i], QStringLiteral("Hz")),
                                  medicalValueText(ps->pfBandwidth[i], QStringLiteral("Hz")),
                                  medicalValueText(ps->pfGaindB[i], QStringLiteral("dB")),
                                  medicalValueText(ps->pfAttenuation[i], QStringLiteral("V"))};
        QList<QLabel*> labels;
        for (int r = 0; r < 4; ++r)
        {
            pBox->addWidget(new QLabel(names[r], pGroup), r + 1, 0);
            QLabel* pValue = new QLabel(texts[r], pGroup);
            pBox->addWidget(pValue, r + 1, 1);
            labels.append(pValue);
        }
        keepMinimumWidth(pGroup, 0);  // the title shown whole, in the fonts it gets
        m_parameters.append(labels);
        m_pDataTabs->addTab(pPage, tr("Sensor %1").arg(n));

        QWidget* pPlotPage = new QWidget(m_pPlotTabs);
        QVBoxLayout* pColumn = new QVBoxLayout(pPlotPage);
        auto addPlot = [&](const QString& qTitle, const QString& qYLabel) {
            QLabel* pTitle = new QLabel(qTitle, pPlotPage);
            pTitle->setAlignment(Qt::AlignCenter);
            pColumn->addWidget(pTitle);
            TovixStaticPlotVector* p = new TovixStaticPlotVector(pPlotPage, static_cast<float>(kLowestFrequency),
                                                                 0.5f * ps->fSampleRate, m_iNumPoints, 2, 2, false, true);
            p->setXLabel(tr("Frequency in Hz"));
            p->setYLabel(qYLabel);
            p->setDataLabel(0, tr("Simulated sensor"));
            p->setDataLabelPosition(-1, 0, 0);
            p->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            p->setMinimumWidth(kPlotMinimumWidth);  // gives way to the parameter list
            pColumn->addWidget(p, 1);
            return p;
        };
        m_magnitudePlots.append(addPlot(tr("Bandpass filter - frequency response"), tr("Voltage in V")));
        m_phasePlots.append(addPlot(tr("Bandpass filter - phase response"), tr("Phase in degrees")));
        m_pPlotTabs->addTab(pPlotPage, tr("Resonance %1").arg(n));

        // Grid points: with measured curves as dense as the measurement over
        // 10 Hz .. fs/2 (bounded), else 2 fs.
        int iGridPoints = m_iNumPoints;
        float fXFirst = ps->pfResFrequency[i] - 4.0f * ps->pfBandwidth[i];
        float fXLast = ps->pfResFrequency[i] + 4.0f * ps->pfBandwidth[i];
        if (m_bMeasured)
        {
            fXFirst = ps->ppfMeasFrequency[i][0];
            fXLast = ps->ppfMeasFrequency[i][L - 1];
            const double dPoints = L / (static_cast<double>(fXLast) - fXFirst) * (0.5 * fs - kLowestFrequency);
            const double dMax = 8.0 * fs + L;
            iGridPoints = static_cast<int>(dPoints < dMax ? dPoints : dMax);
            if (iGridPoints < L)
                iGridPoints = L;
        }
        computeFreqResponse(i, iGridPoints);
        if (m_bMeasured)
            plotLoadedData(i);
        for (TovixStaticPlotVector* p : {m_magnitudePlots[i], m_phasePlots[i]})
            p->setXLimits(fXFirst, fXLast);
    }
    connect(m_pDataTabs, &QTabWidget::currentChanged, this,
            &TabAlgoStructureTovixSyssimMedicalMesimMfcRes::changePlotterTab);
    connect(m_pPlotTabs, &QTabWidget::currentChanged, this,
            &TabAlgoStructureTovixSyssimMedicalMesimMfcRes::changeDataTab);
    if (R > 0)
    {
        m_pDataTabs->setCurrentIndex(0);
        m_pPlotTabs->setCurrentIndex(0);
    }
    pGrid->addWidget(m_pDataTabs, 0, 0);
    pGrid->addWidget(m_pPlotTabs, 0, 1);
    pGrid->setColumnStretch(0, 30);
    pGrid->setColumnStretch(1, 70);
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcRes::computeFreqResponse(int iCh, int iSamplingPoints)
{
    if (iCh < 0 || iCh >= m_ps->iNumChannels || iSamplingPoints < 2)
        return;
    const int n = iSamplingPoints;
    const double fs = m_ps->fSampleRate;
    const double g = m_ps->pfGaindB[iCh];
    const double B = m_ps->pfBandwidth[iCh];
    const double fc = m_ps->pfResFrequency[iCh];
    std::vector<double>& x = m_grid[static_cast<size_t>(iCh)];
    std::vector<double>& mag = m_magnitude[static_cast<size_t>(iCh)];
    std::vector<double>& ph = m_phase[static_cast<size_t>(iCh)];
    x.assign(static_cast<size_t>(n), 0.0);
    mag.assign(static_cast<size_t>(n), 0.0);
    ph.assign(static_cast<size_t>(n), 0.0);
    double alpha = 0.0, beta = 0.0, gamma = 0.0;
    medicalPeakFilterDesign(fc, B, g, fs, &alpha, &beta, &gamma);
    const double att = m_ps->pfAttenuation[iCh];
    for (int k = 0; k < n; ++k)
    {
        const double f = medicalResonanceGridPoint(k, n, fs);
        double dMag = 0.0, dPhase = 0.0;
        medicalPeakFilterResponse(alpha, beta, gamma, f, fs, &dMag, &dPhase);
        x[static_cast<size_t>(k)] = f;
        mag[static_cast<size_t>(k)] = dMag * att;
        ph[static_cast<size_t>(k)] = dPhase;
    }
    showMedicalResponse(m_magnitudePlots[iCh], m_phasePlots[iCh], x.data(), mag.data(), ph.data(), n, m_iNumPoints,
                        m_bMeasured ? m_ps->ppfMeasFrequency[iCh] : nullptr);
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcRes::plotLoadedData(int iCh)
{
    if (!m_bMeasured || iCh < 0 || iCh >= m_ps->iNumChannels)
        return;
    showMedicalMeasured(m_magnitudePlots[iCh], m_phasePlots[iCh], m_ps->ppfMeasFrequency[iCh], m_ps->ppfMeasVoltage[iCh],
                        m_ps->ppfMeasPhase[iCh], m_iNumPoints);
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcRes::changePlotterTab(int iIndex)
{
    selectSamePage(m_pPlotTabs, iIndex);
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcRes::changeDataTab(int iIndex)
{
    selectSamePage(m_pDataTabs, iIndex);
}
