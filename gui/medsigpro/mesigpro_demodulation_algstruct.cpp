/*
 * Registers the demodulation's five buffers for plotting and writes the module's settings as ini
 * lines. One local table drives both registration and scenario, so a signal added to it appears in
 * both. Category and scenario are created only after the last registration has succeeded, which is
 * why a null scenario pointer can stand for failure.
 */
#include "gui/medsigpro/mesigpro_demodulation_algstruct.h"

#include "core/medsigpro/mesigpro_demodulation.h"
#include "core/runtime/memman.h"
#include "gui/medsigpro/medsigpro_time_signal.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Plot kind of a time-domain scenario.
const int kDemodTimePlot = 1;

}  // namespace

TovixAlgstructMedsigproMesigproPreproDemodulation::TovixAlgstructMedsigproMesigproPreproDemodulation(
    tTovixAlgCoreMedsigproMesigproPreproDemodulation* psDemod, TovixPlotterCategory* pParent)
    : m_psDemod(psDemod)
{
    tTovixAlgCoreMedsigproMesigproPreproDemodulation* ps = psDemod;
    struct Signal
    {
        void* pvData;
        const char* pcName;
        const char* pcDescription;
        // Chooses between the module's input and output timing.
        bool bOutputRate;
        bool bSamples;  // a sample dimension after the channels
    };
    const Signal aSignals[] = {
        {ps->ppfMeI, "ppfMeI", "Intern Me", false, true},
        {ps->ppfMeQ, "ppfMeQ", "Intern Me (Quad)", false, true},
        {ps->ppfMeIDown, "ppfMeIDown", "Intern Me (down)", true, true},
        {ps->ppfMeQDown, "ppfMeQDown", "Intern Me (Quad, down)", true, true},
        {ps->pfPhaseOffset, "pfPhaseOffset", "Phase offset", true, false},
    };
    for (const Signal& s : aSignals)
    {
        // Frame shift and sample rate are chosen by the same flag and must change together, or the
        // signal's time axis would not fit its frames.
        const T_INT iFrameshift = s.bOutputRate ? ps->iFrameshiftOut : ps->iFrameshift;
        const T_FLOAT fSampleRate = s.bOutputRate ? ps->fSampleRateOut : ps->fSampleRate;
        // Non-zero means failure and leaves the constructor. If ppfMeIDown fails, for instance,
        // ppfMeI and ppfMeQ stay registered, the last two are not tried, and both plotter pointers
        // remain null.
        if (medsigproAddTimeSignal(s.pvData, ps->psMemManagement, s.pcName, s.pcDescription, fSampleRate,
                                   iFrameshift, ps->iNumChannels, s.bSamples) != 0)
            return;
    }
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Time domain demodulation"), pParent, true, nullptr);
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), m_pCategory, true, nullptr);
    m_pScenario->setPlotSetting(kDemodTimePlot);
    for (const Signal& s : aSignals)
        m_pScenario->addSignal(ps->psMemManagement, s.pvData);
}

QString TovixAlgstructMedsigproMesigproPreproDemodulation::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproPreproDemodulation* ps = m_psDemod;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    // A null key becomes an empty string, so the lines are still written, without a module name.
    const QString K = QString::fromUtf8(pcKey != nullptr ? pcKey : "");
    const QString I4(4, QLatin1Char(' '));
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMedsigproMesigproPreproDemodulationGetType();
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, K, ps->fSampleRate, ps->iFrameshift);
    // The values start 16 characters after the blank behind the module key
    // ("bActive" and its padding, "= ").
    const int iValueColumn = K.size() + 1 + 16;
    // The 16 characters are "bActive" (7), 7 of padding and "= " (2). With a module key of 10
    // characters the column is 10 + 1 + 16 = 27, counted from the start of the key, as the indent
    // is put in front afterwards.
    const auto line = [&](const void* pv) { return I4 + iniKeyPadding(w.key(pv), iValueColumn) + w.value(pv) + kCrLf; };

    QString text = line(&ps->bActive);
    text += line(&ps->fCutoffLow);
    text += line(&ps->iNumBiquads);
    // The codes listed here match the item order of DemodulationComboBox; a new type has to be
    // added in both places.
    text += I4 + QStringLiteral("% --- 0: None, 1: Sync, 2:IQ Ampl, 3: IO Phase,  4:ENVD") + kCrLf;
    // Each element's address is passed, so every channel gets a key and value of its own. With no
    // channels the text ends after the list of codes.
    for (int c = 0; c < ps->iNumChannels; ++c)
        text += I4 + w.key(&ps->peDemodulationType[c]) + QStringLiteral("    = ") + w.value(&ps->peDemodulationType[c]) +
                kCrLf;
    return text;
}
