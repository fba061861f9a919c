/*
 * Registers the spectrum analyser's buffers for plotting, arranges them in three scenarios and
 * writes the module's ini lines. Registration has to succeed completely before a scenario is
 * built, because the scenarios name their signals by the same buffer addresses. If it fails, the
 * category exists but stays without scenarios from here, and the scenario pointers remain null.
 * The ini text reads only the struct, so it does not depend on the outcome.
 */
#include "gui/medsigpro/mesigpro_sigana_spectrum_algstruct.h"

#include "core/medsigpro/mesigpro_sigana_spectrum.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "gui/medsigpro/mesigpro_page_parts.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSiganaSpec tSpecAna;

// Display modes of a scenario's signal.
const int kSpecAnaLinearMode = 0;
const int kSpecAnaDbMode = 2;
const int kSpecAnaLinearDensityMode = 4;

}  // namespace

TovixAlgstructMedsigproMesigproSiganaSpec::TovixAlgstructMedsigproMesigproSiganaSpec(tSpecAna* psSpec,
                                                                                     TovixPlotterCategory* pParent)
    : m_psSpec(psSpec)
{
    tSpecAna* ps = psSpec;
    const int C = ps->iNumChannels, W = ps->iNumSubbandsBW;
    // Band buffers are described with the channel as first axis and the subband as second. The
    // signal window has no channel axis, as one window serves all channels.
    const tTovixAlgCoreSalDim asBand[2] = {{TOVIX_SAL_AXIS_CHANNEL, C}, {TOVIX_SAL_AXIS_SUBBAND, W}};
    const tTovixAlgCoreSalDim asWindow[1] = {{TOVIX_SAL_AXIS_SUBBAND, W}};
    const tTovixAlgCoreSalDim asChannels[1] = {{TOVIX_SAL_AXIS_CHANNEL, C}};
    const MesigproSignal aSpectra[] = {
        {ps->ppfAmplSpec, "ppfAmplSpec", "Linear spectrum density", TOVIX_SAL_TYPE_FLOAT, 2, asBand, TOVIX_SAL_SCALE_LINEAR},
        {ps->ppfSelectedAbs, "ppfSelectedAbs", "Current spectrum", TOVIX_SAL_TYPE_FLOAT, 2, asBand, TOVIX_SAL_SCALE_POWER},
        {ps->ppfSmoothed, "ppfSmoothed", "Smoothed spectrum", TOVIX_SAL_TYPE_FLOAT, 2, asBand, TOVIX_SAL_SCALE_POWER},
        {ps->ppfSmoothedSig, "ppfSmoothedSig", "Estimated signal spectrum", TOVIX_SAL_TYPE_FLOAT, 2, asBand,
         TOVIX_SAL_SCALE_POWER},
        {ps->ppfSmoothedNoise, "ppfSmoothedNoise", "Estimated noise spectrum", TOVIX_SAL_TYPE_FLOAT, 2, asBand,
         TOVIX_SAL_SCALE_POWER},
        {ps->piWindowSig, "piWindowSig", "Signal window", TOVIX_SAL_TYPE_INT, 1, asWindow, TOVIX_SAL_SCALE_LINEAR},
    };
    // Kept apart from the spectra because the domain is given once per registration call: these
    // hold one value per channel and are followed over time, not over frequency.
    const MesigproSignal aLod[] = {
        {ps->pfEstLod, "pfEstLod", "Estimated LOD", TOVIX_SAL_TYPE_FLOAT, 1, asChannels, TOVIX_SAL_SCALE_LINEAR},
        {ps->pfEstLodMean, "pfEstLodMean", "Mean estimated LOD", TOVIX_SAL_TYPE_FLOAT, 1, asChannels,
         TOVIX_SAL_SCALE_LINEAR},
        {ps->pfEstLodStd, "pfEstLodStd", "Std. estimated LOD", TOVIX_SAL_TYPE_FLOAT, 1, asChannels,
         TOVIX_SAL_SCALE_LINEAR},
    };
    // Taken from the arrays themselves, so a new row enters both the registration call and the
    // success test.
    const int iSpectra = int(sizeof aSpectra / sizeof aSpectra[0]), iLod = int(sizeof aLod / sizeof aLod[0]);
    // Success means that the returned count equals the table's length; five of the six spectra
    // would count as failure, and the second table would then not be tried.
    bool bAll = mesigproRegisterSignals(aSpectra, iSpectra, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift,
                                        TOVIX_SAL_DOMAIN_FREQUENCY) == iSpectra;
    if (bAll)
        bAll = mesigproRegisterSignals(aLod, iLod, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift,
                                       TOVIX_SAL_DOMAIN_TIME) == iLod;
    // Created before the failure exit, so category() returns an object even when no scenario
    // follows.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Spectrum analyzer"), pParent, true, nullptr);
    if (!bAll)
        return;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // Width of the analysed band, which is the number of subbands times the bin spacing. With 200
    // subbands, a sample rate of 10000 Hz and an FFT size of 5000 it is 200 * 10000 / 5000 = 400
    // Hz.
    const float fBandHz = float(W) * ps->fSampleRate / float(ps->iFftSize);

    TovixPlotterScenario* pSpectra = new TovixPlotterScenario(QStringLiteral("Spectra"), m_pCategory, true, nullptr);
    // The value returned by addSignal identifies the signal within its scenario and is needed to
    // set the display mode.
    for (void* pv : {static_cast<void*>(ps->ppfSmoothed), static_cast<void*>(ps->ppfSelectedAbs),
                     static_cast<void*>(ps->ppfSmoothedNoise), static_cast<void*>(ps->ppfSmoothedSig)})
        pSpectra->setSignalDisplayMode(pSpectra->addSignal(psMem, pv), kSpecAnaDbMode);
    // The window is an integer buffer registered with linear scale, so it is shown linearly beside
    // the spectra in dB.
    pSpectra->setSignalDisplayMode(pSpectra->addSignal(psMem, ps->piWindowSig), kSpecAnaLinearMode);
    pSpectra->setPlotSetting(kMesigproPlotFrequency);
    // The frequency axis covers the analysed band and not the whole range up to half the sample
    // rate.
    pSpectra->setXLengthFrequency(fBandHz);

    TovixPlotterScenario* pLod = new TovixPlotterScenario(QStringLiteral("LOD estimation"), m_pCategory, true, nullptr);
    // These signals keep the scenario's default display mode and plot setting, since they run over
    // time.
    for (void* pv : {ps->pfEstLod, ps->pfEstLodMean, ps->pfEstLodStd})
        pLod->addSignal(psMem, pv);
    pLod->setYLabel(QStringLiteral("Estimated LoD in pT/sqrt(Hz)"));

    TovixPlotterScenario* pDensity =
        new TovixPlotterScenario(QStringLiteral("Linear spectrum density"), m_pCategory, true, nullptr);
    // The amplitude spectrum has a display mode of its own here, while the window, added last, is
    // again shown linearly.
    pDensity->setSignalDisplayMode(pDensity->addSignal(psMem, ps->ppfAmplSpec), kSpecAnaLinearDensityMode);
    pDensity->setYLabel(QStringLiteral("Linear spectrum density in pT/sqrt(Hz)"));
    pDensity->setPlotSetting(kMesigproPlotFrequency);
    pDensity->setXLengthFrequency(fBandHz);
    pDensity->setSignalDisplayMode(pDensity->addSignal(psMem, ps->piWindowSig), kSpecAnaLinearMode);
    // Stored only at the very end, so scenario() gives either all three or null for each. The
    // indices 0, 1 and 2 follow the order of creation.
    m_apScenarios[0] = pSpectra;
    m_apScenarios[1] = pLod;
    m_apScenarios[2] = pDensity;
}

QString TovixAlgstructMedsigproMesigproSiganaSpec::generateIniText() const
{
    const tSpecAna* ps = m_psSpec;
    const QString key = QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    const IniParamWriter w(TovixAlgCoreMedsigproMesigproSiganaSpecGetType()->ppsTables[0], ps, key, ps->fSampleRate,
                           ps->iFrameshift);
    // The key width is an argument because each group of lines is aligned on its own: 30 for the
    // switch, 17 for the subband numbers and 24 for the smoothing factors and the threshold.
    const auto line = [&](const void* pv, int iKeyWidth) { return mesigproKeyLine(w, key, pv, iKeyWidth); };
    QString text = line(&ps->bActive, 30) + kCrLf;
    text += line(&ps->iNumSubbandsBW, 17) + kCrLf;
    text += line(&ps->iSubbandSig, 17) + line(&ps->iSubbandCarrier, 17) + kCrLf;
    text += line(&ps->fSmoothFactorNoiseSpec, 24) + line(&ps->fSmoothFactorSignalSpec, 24) +
            line(&ps->fSmoothFactorOverTime, 24) + line(&ps->fThNoiseToSig, 24) + kCrLf;
    // Every channel's centre has a line of its own, taken from the address of its array element.
    // It goes through paddedLine with two blanks, not through the key width used above.
    for (int i = 0; i < ps->iNumChannels; ++i)
        text += w.paddedLine(mesigproIndent(), &ps->piCenterSubband[i], 2);
    return text;
}
