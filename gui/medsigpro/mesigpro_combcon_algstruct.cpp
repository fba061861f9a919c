/*
 * Registers the combiner control's buffers with the signal layer, arranges them in plotter
 * scenarios and writes the module's parameters as ini lines. The constructor does the first two
 * once and in that order, because the scenarios are given their signals as a memory management
 * object plus a buffer address. generateIniText() needs none of that: it reads the fields of the
 * same struct at each call, so its text follows later parameter changes.
 */
#include "gui/medsigpro/mesigpro_combcon_algstruct.h"

#include "core/medsigpro/mesigpro_combctrl.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "gui/medsigpro/mesigpro_page_parts.h"
#include "ini/ini_line_break.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Plot kinds and display modes of the scenarios.
const int kCombconColourPlot = 32;
const int kCombconLinear = 0;

}  // namespace

// The category is created before the registrations and stays in the plot tree when one of them
// fails. m_apScenarios is filled only after everything else has succeeded, so scenario() gives
// either all the scenarios or null for every index.
TovixAlgstructMedsigproMesigproSigproCombcon::TovixAlgstructMedsigproMesigproSigproCombcon(
    tTovixAlgCoreMedsigproMesigproSigproCombcon* psCombcon, TovixPlotterCategory* pParent)
    : m_psCombcon(psCombcon)
{
    tTovixAlgCoreMedsigproMesigproSigproCombcon* ps = psCombcon;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Combiner control"), pParent, true, nullptr);

    const int I = ps->iNumChannels;
    const int K = ps->iNumSubbands;
    const tTovixAlgCoreSalDim asBand[] = {{TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asMatrix[] = {{TOVIX_SAL_AXIS_ANGLE, I}, {TOVIX_SAL_AXIS_LAG, I}};
    const tTovixAlgCoreSalDim asMatrices[] = {{TOVIX_SAL_AXIS_SUBBAND, K}, {TOVIX_SAL_AXIS_ANGLE, I},
                                              {TOVIX_SAL_AXIS_LAG, I}};
    const tTovixAlgCoreSalDim asSpectra[] = {{TOVIX_SAL_AXIS_CHANNEL, I}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    // The fast-smoothing marks are kept as floats (0 or 1) by the module.
    const TovixAlgCoreSalDataType F = TOVIX_SAL_TYPE_FLOAT;
    const TovixAlgCoreSalScale L = TOVIX_SAL_SCALE_LINEAR;
    const MesigproSignal aFrequency[] = {
        {ps->piNoiseSubband, "piNoiseSubband", "Noise subband mask", TOVIX_SAL_TYPE_INT, 1, asBand, L},
    };
    const MesigproSignal aMatrices[] = {
        {ps->ppfCorr, "ppfCorr", "Autocorrelation matrix", F, 2, asMatrix, L},
        {ps->pppfCorr, "pppfCorr", "Autocorrelation matrix (frequency selective)", F, 3, asMatrices, L},
    };
    const MesigproSignal aSpectra[] = {
        {ps->ppfSmoothedNoise, "ppfSmoothedNoise", "Smoothed input spectrum", F, 2, asSpectra, L},
        {ps->ppfBackgroundNoise, "ppfBackgroundNoise", "Background input spectrum", F, 2, asSpectra, L},
        {ps->ppfBackgroundNoiseNorm, "ppfBackgroundNoiseNorm", "Background input spectrum (normalized)", F, 2,
         asSpectra, L},
        {ps->ppfCurrentMag, "ppfCurrentNoise", "Current spectrum", F, 2, asSpectra, L},
        {ps->ppfFastActive, "ppiFastActive", "Fast smoothing factor active", F, 2, asSpectra, L},
    };
    const float fs = ps->fSampleRate;
    const int R = ps->iFrameshift;
    // Each result is compared with the length of its list, so these counts must change together
    // with the arrays above. The || stops at the first group that fails; groups registered before
    // it are not taken back here.
    if (mesigproRegisterSignals(aFrequency, 1, psMem, fs, R, TOVIX_SAL_DOMAIN_FREQUENCY) != 1 ||
        mesigproRegisterSignals(aMatrices, 2, psMem, fs, R, TOVIX_SAL_DOMAIN_COLOR) != 2 ||
        mesigproRegisterSignals(aSpectra, 5, psMem, fs, R, TOVIX_SAL_DOMAIN_FREQUENCY) != 5)
        return;

    // Upper end of the frequency axis in Hz: bin width times number of subbands. For 48000 Hz, an
    // FFT size of 256 and K = 129 this is 187.5 * 129 = 24187.5. An FFT size of 0 gives 0 instead
    // of a division by zero.
    const float fVisible = ps->iFftSize > 0 ? ps->fSampleRate / float(ps->iFftSize) * float(K) : 0.0f;
    TovixPlotterScenario* pControl =
        new TovixPlotterScenario(QStringLiteral("Combiner control"), m_pCategory, true, nullptr);
    pControl->addSignal(psMem, ps->piNoiseSubband);
    pControl->setSignalDisplayMode(0, kCombconLinear);
    // This spectrum belongs to the parent module, so it is looked up by name in the parent's
    // memory management; the struct here has no pointer to it.
    pControl->addSignalByName(TovixAlgCoreMemmanGetParent(psMem), "ppcSpecMeOutSub");
    pControl->setPlotSetting(kMesigproPlotFrequency);
    pControl->setXLengthFrequency(fVisible);

    TovixPlotterScenario* pCorr =
        new TovixPlotterScenario(QStringLiteral("Autocorrelation matrix"), m_pCategory, true, nullptr);
    pCorr->addSignal(psMem, ps->ppfCorr);
    pCorr->setSignalDisplayMode(0, kCombconLinear);
    pCorr->addSignal(psMem, ps->pppfCorr);
    pCorr->setSignalDisplayMode(1, kCombconLinear);
    pCorr->setZLabel(QStringLiteral("Value"));
    pCorr->setYLabel(QStringLiteral("Channel"));
    pCorr->setXLabel(QStringLiteral("Channel"));
    pCorr->setYAxisLinMax(1000.0f);
    pCorr->setYAxisLinMin(0.0f);
    pCorr->setPlotSetting(kCombconColourPlot);

    TovixPlotterScenario* pSpectra =
        new TovixPlotterScenario(QStringLiteral("Frequency seletice combining"), m_pCategory, true, nullptr);
    for (void* pv : {static_cast<void*>(ps->ppfSmoothedNoise), static_cast<void*>(ps->ppfCurrentMag),
                     static_cast<void*>(ps->ppfBackgroundNoise), static_cast<void*>(ps->ppfBackgroundNoiseNorm),
                     static_cast<void*>(ps->ppfFastActive)})
        pSpectra->addSignal(psMem, pv);
    // The last signal added is ppfFastActive, whose values are 0 or 1, so it is shown linearly.
    // Keep it at the end of the list above, or this mode lands on a spectrum.
    pSpectra->setSignalDisplayMode(pSpectra->getNumSignals() - 1, kCombconLinear);
    pSpectra->setPlotSetting(kMesigproPlotFrequency);
    pSpectra->setXLengthFrequency(fVisible);
    m_apScenarios[0] = pControl;
    m_apScenarios[1] = pCorr;
    m_apScenarios[2] = pSpectra;
}

QString TovixAlgstructMedsigproMesigproSigproCombcon::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproSigproCombcon* ps = m_psCombcon;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    // K is the module key in this method, not the number of subbands as in the constructor.
    const QString K = QString::fromUtf8(pcKey != nullptr ? pcKey : "");
    // The sample rate and frame shift give the writer the frame duration it needs to turn
    // per-frame constants into rates per second.
    const IniParamWriter w(TovixAlgCoreMedsigproMesigproSigproCombconGetType()->ppsTables[0], ps, K, ps->fSampleRate,
                           ps->iFrameshift);
    // The keys padded to the longest, "fDiffForSmoothFactorSwitch", and one
    // blank; the values through the table's conversions (dB/s, dB).
    const int iKeyWidth = 27;
    // The bare name's length is the full key's minus the module key and one separator. "bActive"
    // has 7 characters and gets 27 - 7 = 20 blanks, the longest name has 26 and gets 1, so the
    // values line up.
    const auto line = [&](const void* pv) {
        return w.paddedLine(m_qPrefix, pv, iKeyWidth - (w.key(pv).size() - K.size() - 1));
    };
    QString text = line(&ps->bActive) + kCrLf;
    text += line(&ps->bBackgroundEstEnabled) + line(&ps->iFirstNoiseSubband) + line(&ps->iLastNoiseSubband) + kCrLf;
    text += line(&ps->fSmoothFactor) + line(&ps->fSmoothFactorFast) + line(&ps->fDiffForSmoothFactorSwitch) + kCrLf;
    text += line(&ps->fBackgroundNoiseIncFactor);
    return text;
}
