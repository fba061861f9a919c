/*
 * Connects the live post-processing struct to the plotter and to its part of the ini file. The
 * constructor first builds a section writer per enabled stage, then registers the buffers and
 * groups them in one plot scenario; a refused buffer ends it there, with the writers already in
 * place. generateIniText reads the switches from the struct at the moment of the call, while the
 * writers stay those chosen at construction.
 */
#include "gui/medsigpro/mesigpro_postpro_algstruct.h"

#include "core/medsigpro/mesigpro_postpro.h"
#include "core/runtime/memman.h"
#include "gui/common/biquad.h"
#include "gui/common/gain_delay.h"
#include "gui/medsigpro/medsigpro_ini_lines.h"
#include "gui/medsigpro/medsigpro_time_signal.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Plot kind of a time-domain scenario.
const int kPostproTimePlot = 1;
// The "=" of the switch lines stands this many characters after the blank
// behind the module key.
const int kPostproSwitchKeyWidth = 25;

}  // namespace

TovixAlgstructMedsigproMesigproPostpro::TovixAlgstructMedsigproMesigproPostpro(
    tTovixAlgCoreMedsigproMesigproPostpro* psPostpro, TovixPlotterCategory* pParent)
    : m_psPostpro(psPostpro)
{
    tTovixAlgCoreMedsigproMesigproPostpro* ps = psPostpro;
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Postprocessing"), pParent, true, nullptr);
    if (ps->bGainAndDelayEnabled)
        m_pGainDelay.reset(new TovixAlgstructCommonGainDelay(ps->psGainAndDelay));
    if (ps->bHighpassBiquadsEnabled)
        m_pHighpass.reset(new TovixAlgstructCommonBiquad(ps->psHighpass));
    if (ps->bLowpassBiquadsEnabled)
        m_pLowpass.reset(new TovixAlgstructCommonBiquad(ps->psLowpass));

    // One table feeds both loops below, so the scenario shows the buffers in the order of their
    // registration, and addSignal gets the same pointer that was registered.
    struct Signal
    {
        T_FLOAT** ppfData;
        const char* pcName;
        const char* pcDescription;
    };
    const Signal aSignals[] = {
        {ps->ppfIn, "ppfIn", "Input"},
        {ps->ppfDetrended, "ppfDetrended", "Detrended"},
        {ps->ppfLpHpFiltered, "ppfLpHpFiltered", "Low- and highpass filtered"},
        {ps->ppfGainedAndDelayed, "ppfGainedAndDelayed", "Gained and delays"},
    };
    for (const Signal& s : aSignals)
    {
        // Leaving here keeps m_bSignals false and m_pScenario null; the buffers registered before
        // the refused one are not withdrawn.
        if (medsigproAddTimeSignal(s.ppfData, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                                   ps->iFrameshift, ps->iNumChannels) != 0)
            return;
    }
    m_bSignals = true;

    m_pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), m_pCategory, true, nullptr);
    m_pScenario->setPlotSetting(kPostproTimePlot);
    for (const Signal& s : aSignals)
        m_pScenario->addSignal(ps->psMemManagement, s.ppfData);
}

// Defaulted here and not in the header, because unique_ptr needs the complete writer types to
// delete them and the header only forward-declares them.
TovixAlgstructMedsigproMesigproPostpro::~TovixAlgstructMedsigproMesigproPostpro() = default;

QString TovixAlgstructMedsigproMesigproPostpro::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproPostpro* ps = m_psPostpro;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString K = QString::fromUtf8(pcKey != nullptr ? pcKey : "Postpro");
    const QString I4(4, QLatin1Char(' '));
    const IniParamWriter w(TovixAlgCoreMedsigproMesigproPostproGetType()->ppsTables[0], ps, K);
    // The width grows with the module key, so the "=" keeps its distance from it: for K =
    // "Postpro" (7 characters) it is 7 + 1 + 25 + 2 = 35, the indent I4 not counted. pb must point
    // into *ps, since the key is looked up by the field's address.
    const auto switchLine = [&](const T_BOOL* pb) {
        return I4 + iniKeyPadding(w.key(pb), K.size() + 1 + kPostproSwitchKeyWidth + 2) + iniBoolText(*pb != 0) + kCrLf;
    };
    const auto rule = [&]() { return medsigproRule(I4, 105); };

    QString text = switchLine(&ps->bActive);
    text += kCrLf;
    text += rule() + I4 + QStringLiteral("% Biquads (High- and lowpass)") + kCrLf + rule();
    text += switchLine(&ps->bHighpassBiquadsEnabled);
    text += switchLine(&ps->bLowpassBiquadsEnabled);
    text += kCrLf;
    // Flag and writer are both tested: a flag set after construction has no writer, and a flag
    // cleared since then drops the section although its writer still exists. The empty line behind
    // the section is written in either case.
    if (ps->bLowpassBiquadsEnabled && m_pLowpass)
        text += m_pLowpass->writeBiquadIniSection(QStringLiteral("noactive"), K + QStringLiteral("Lp"), I4, true,
                                                  false);
    text += kCrLf;
    if (ps->bHighpassBiquadsEnabled && m_pHighpass)
        text += m_pHighpass->writeBiquadIniSection(QStringLiteral("noactive"), K + QStringLiteral("Hp"), I4, true,
                                                   false);
    text += kCrLf;
    if (ps->bGainAndDelayEnabled && m_pGainDelay)
    {
        // The section's keys are the gain and delay's own module key
        // (K + "GainAndDelay"), which its init reads.
        text += rule() + I4 + QStringLiteral("% Gain and delay") + kCrLf + rule();
        text += m_pGainDelay->writeGainDelayIniSection(I4, QString()) + kCrLf;
    }
    return text;
}
