/*
 * Registers the four result buffers of the time-domain analysis for plotting and groups them into
 * two scenarios. Registration comes first, since the scenarios refer to the buffers by address,
 * and a failure ends the constructor with the category in place but both scenarios null. The ini
 * text is produced separately from the live parameter struct, so it does not depend on how the
 * registration went.
 */
#include "gui/medsigpro/mesigpro_sigana_tdana_algstruct.h"

#include "core/medsigpro/mesigpro_sigana_tdana.h"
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

typedef tTovixAlgCoreMedsigproMesigproSiganaTdana tTdAna;

const int kTdAnaLinearMode = 0;

}  // namespace

TovixAlgstructMedsigproMesigproSiganaTdana::TovixAlgstructMedsigproMesigproSiganaTdana(tTdAna* psTdana,
                                                                                       TovixPlotterCategory* pParent)
    : m_psTdana(psTdana)
{
    tTdAna* ps = psTdana;
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Time domain analysis"), pParent, true, nullptr);
    const int C = ps->iNumChannels;
    const tTovixAlgCoreSalDim asChannels[1] = {{TOVIX_SAL_AXIS_CHANNEL, C}};
    // The second dimension has room for lag zero and iMaxLag lags on either side: a maximum lag of
    // 100 gives 201 values per channel.
    const tTovixAlgCoreSalDim asXCorr[2] = {{TOVIX_SAL_AXIS_CHANNEL, C}, {TOVIX_SAL_AXIS_SUBBAND, 2 * ps->iMaxLag + 1}};
    const MesigproSignal aTime[] = {
        {ps->pfMax, "pfMax", "Maximum", TOVIX_SAL_TYPE_FLOAT, 1, asChannels, TOVIX_SAL_SCALE_LINEAR},
        {ps->pfMin, "pfMin", "Minimum", TOVIX_SAL_TYPE_FLOAT, 1, asChannels, TOVIX_SAL_SCALE_LINEAR},
        {ps->pfDelay, "pfDelay", "Delay", TOVIX_SAL_TYPE_FLOAT, 1, asChannels, TOVIX_SAL_SCALE_LINEAR},
    };
    // Kept apart from the time signals because the lag axis is registered as a subband axis in the
    // frequency domain, and the domain is given once per call.
    const MesigproSignal aXCorr[] = {
        {ps->ppfXCorr, "ppfXCorr", "Cross-correlation", TOVIX_SAL_TYPE_FLOAT, 2, asXCorr, TOVIX_SAL_SCALE_LINEAR},
    };
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // Each call must report as many signals as its table holds. If the first falls short the
    // second is not made, and the scenarios are not created.
    if (mesigproRegisterSignals(aTime, 3, psMem, ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_DOMAIN_TIME) != 3 ||
        mesigproRegisterSignals(aXCorr, 1, psMem, ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_DOMAIN_FREQUENCY) != 1)
        return;
    TovixPlotterScenario* pOvertime = new TovixPlotterScenario(QStringLiteral("Overtime"), m_pCategory, true, nullptr);
    // The chain's post-processed signal, registered by the chain's object
    // in the chain's context two levels up (the plotter reports a missing name).
    tTovixAlgCoreMemManagement* psChain = TovixAlgCoreMemmanGetParent(psMem);
    // Each step up is checked, so a module with no context two levels above simply goes without
    // the chain's signal.
    if (psChain != nullptr)
        psChain = TovixAlgCoreMemmanGetParent(psChain);
    if (psChain != nullptr)
        pOvertime->addSignalByName(psChain, "ppfMePostproOut");
    for (void* pv : {ps->pfMax, ps->pfMin, ps->pfDelay})
        pOvertime->addSignal(psMem, pv);
    TovixPlotterScenario* pXCorr =
        new TovixPlotterScenario(QStringLiteral("Cross-correlation"), m_pCategory, true, nullptr);
    // addSignal returns the index of the new signal, which the display mode needs.
    pXCorr->setSignalDisplayMode(pXCorr->addSignal(psMem, ps->ppfXCorr), kTdAnaLinearMode);
    pXCorr->setPlotSetting(kMesigproPlotFrequency);
    // The frequency plot setting is used for a lag axis, so the label is set to samples here.
    pXCorr->setXLabel(QStringLiteral("Sample"));
    // Stored together at the end, so callers see either both scenarios or neither.
    m_apScenarios[0] = pOvertime;
    m_apScenarios[1] = pXCorr;
}

QString TovixAlgstructMedsigproMesigproSiganaTdana::generateIniText() const
{
    const tTdAna* ps = m_psTdana;
    const QString key = QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement));
    const IniParamWriter w(TovixAlgCoreMedsigproMesigproSiganaTdanaGetType()->ppsTables[0], ps, key, ps->fSampleRate,
                           ps->iFrameshift);
    // The writer is given the address of a field, not its name, so pass the member of the struct
    // itself and never a local copy; a text that differs from the default format goes in pValue.
    const auto line = [&](const void* pv, const QString* pValue = nullptr) {
        return mesigproKeyLine(w, key, pv, 21, pValue);
    };
    // Fixed notation with ten decimals keeps small targets readable: 1e-5 is written as
    // 0.0000100000, not with an exponent.
    const QString target = QString::number(double(ps->fTargetAmplitude), 'f', 10);
    QString text = line(&ps->bActive) + kCrLf;
    text += line(&ps->bAutotune) + line(&ps->fTimeTillAutotune) + line(&ps->fDelaySizeInSeconds);
    text += line(&ps->fTargetAmplitude, &target) + line(&ps->fTimeSmooth);
    // The lines alternate per channel: time channel 0, spectrum channel 0, time channel 1 and so
    // on. With no channels only the closing blank line follows.
    for (int i = 0; i < ps->iNumChannels; ++i)
        text += w.paddedLine(mesigproIndent(), &ps->piChannel[i], 7) +
                w.paddedLine(mesigproIndent(), &ps->piSpecChannel[i], 3);
    return text + kCrLf;
}
