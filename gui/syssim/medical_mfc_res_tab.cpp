/*
 * Shows each sensor's peak filter as parameter texts and as magnitude and phase curves. The
 * constructor decides once whether measured curves are usable and how many points the plots hold,
 * then builds the pages and starts the filling of the sensors. The response is computed from the
 * block's parameters with the shared peak filter functions, and measured data is drawn beside it.
 */
#include "gui/syssim/medical_mfc_res_tab.h"

#include <cmath>

#include "core/syssim/medical_mfc_res.h"
#include "gui/syssim/medical_resonance_pages.h"
#include "plotter/static_plot_vector.h"

TabAlgoStructureTovixSyssimMedicalMesimMfcRes::TabAlgoStructureTovixSyssimMedicalMesimMfcRes(
    tTovixAlgCoreSyssimMedicalMesimMfcRes* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixMedicalResonanceTab(pParent, pParentTovixWidget,
                               QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_mfc_mech_resonance_overview.html")),
      m_ps(ps)
{
    const int R = ps->iNumChannels;
    const double fs = ps->fSampleRate;
    const int L = ps->iLengthMeasCurves;
    m_bMeasured = ps->bLoadResonanceCurve && ps->ppfMeasFrequency != nullptr && L >= 2;
    // The plots are sized for the measured length or for two points per hertz of sample rate: fs =
    // 1000 gives 2000 points, about 0.245 Hz apart between 10 and 500 Hz.
    m_iNumPoints = m_bMeasured ? L : static_cast<int>(2.0f * ps->fSampleRate);
    tMedicalResonanceLayout layout;
    layout.qMagnitudeTitle = tr("Bandpass filter - frequency response");
    layout.qPhaseTitle = tr("Bandpass filter - phase response");
    layout.qMagnitudeYLabel = tr("Voltage in V");
    layout.iNumPoints = m_iNumPoints;
    layout.iNumCurves = 2;
    layout.bStacked = true;
    // Called once per sensor while the pages are being built, so capturing by reference is enough.
    // The order of the rows is also the order of the labels in parameterLabels.
    const tMedicalResonancePages pages = buildMedicalResonancePages(this, R, fs, layout, [&](int i) {
        return QList<QPair<QString, QString>>{
            {tr("Resonance frequency"), medicalValueText(ps->pfResFrequency[i], QStringLiteral("Hz"))},
            {tr("Bandwidth"), medicalValueText(ps->pfBandwidth[i], QStringLiteral("Hz"))},
            {tr("Gain"), medicalValueText(ps->pfGaindB[i], QStringLiteral("dB"))},
            {tr("Attenuation"), medicalValueText(ps->pfAttenuation[i], QStringLiteral("V"))}};
    });
    adoptPages(pages, R);
    // Without measured curves the peak's surroundings, four bandwidths each side.
    fillSensors(R, ps->ppfMeasFrequency, L, fs, [ps](int i, double* pdFirst, double* pdLast) {
        *pdFirst = ps->pfResFrequency[i] - 4.0f * ps->pfBandwidth[i];
        *pdLast = ps->pfResFrequency[i] + 4.0f * ps->pfBandwidth[i];
    });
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
    // The loop below writes by index up to n - 1, so the sensor's three vectors must hold n values
    // when this returns.
    clearResponse(iCh, n);
    std::vector<double>& x = m_grid[static_cast<size_t>(iCh)];
    std::vector<double>& mag = m_magnitude[static_cast<size_t>(iCh)];
    std::vector<double>& ph = m_phase[static_cast<size_t>(iCh)];
    double alpha = 0.0, beta = 0.0, gamma = 0.0;
    // The coefficients do not depend on the frequency, so one design serves the whole grid.
    medicalPeakFilterDesign(fc, B, g, fs, &alpha, &beta, &gamma);
    const double att = m_ps->pfAttenuation[iCh];
    for (int k = 0; k < n; ++k)
    {
        const double f = medicalResonanceGridPoint(k, n, fs);
        double dMag = 0.0, dPhase = 0.0;
        medicalPeakFilterResponse(alpha, beta, gamma, f, fs, &dMag, &dPhase);
        x[static_cast<size_t>(k)] = f;
        // The attenuation is a linear factor on the magnitude and leaves the phase alone: a gain
        // of 20 dB (factor 10) with an attenuation of 0.5 peaks at 5.
        mag[static_cast<size_t>(k)] = dMag * att;
        ph[static_cast<size_t>(k)] = dPhase;
    }
    // Without measured curves ppfMeasFrequency may be null, so it is not indexed then.
    showResponse(iCh, n, m_bMeasured ? m_ps->ppfMeasFrequency[iCh] : nullptr);
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcRes::plotLoadedData(int iCh)
{
    if (!m_bMeasured || iCh < 0 || iCh >= m_ps->iNumChannels)
        return;
    // When m_bMeasured is set, m_iNumPoints is the length of the measured curves.
    showMedicalMeasured(m_magnitudePlots[iCh], m_phasePlots[iCh], m_ps->ppfMeasFrequency[iCh], m_ps->ppfMeasVoltage[iCh],
                        m_ps->ppfMeasPhase[iCh], m_iNumPoints);
}
