/*
 * Registers the frequency demodulation's phase buffers as time signals, plots them together in one
 * scenario and writes the module's settings as ini lines. Both halves work on one borrowed struct:
 * the constructor reads its buffer addresses once, while the text is built from the current field
 * values at each call. Registration comes first, because the scenario is filled by buffer address.
 */
#include "gui/medsigpro/mesigpro_freqdemod_algstruct.h"

#include "core/medsigpro/mesigpro_freqdemod.h"
#include "gui/medsigpro/medsigpro_time_signal.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "ini/ini_line_break.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// The prefix under which the module's init reads its keys.
const char kFreqdemodPrefix[] = "SigproFreqdemodulation";
// Display mode of a linear curve.
const int kFreqdemodLinear = 0;

}  // namespace

TovixAlgstructMedsigproMesigproSigproFreqdemodulation::TovixAlgstructMedsigproMesigproSigproFreqdemodulation(
    tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* psFreqdemod, TovixPlotterCategory* pParent)
    : m_psFreqdemod(psFreqdemod)
{
    tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps = psFreqdemod;
    struct Signal
    {
        T_FLOAT* pfData;
        const char* pcName;
        const char* pcDescription;
    };
    const Signal aRegistered[] = {
        {ps->pfPhaseOut, "pfPhaseOut", "Phase of out spectrum"},
        {ps->pfPhaseDiffOut, "pfPhaseDiffOut", "Phase diff of out spectrum"},
        {ps->pfPhaseOldOut, "pfPhaseOldOut", "Old phase out spectrum"},
        {ps->pfPhaseMeanOut, "pfPhaseMeanOut", "Mean phase diff out spectrum"},
    };
    // The first failed registration ends the constructor, so m_pScenario stays null; buffers
    // registered before it stay registered.
    for (const Signal& s : aRegistered)
        if (medsigproAddTimeSignal(s.pfData, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                                   ps->iFrameshift, ps->iNumChannels, false) != 0)
            return;
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Frequency demdulation"), pParent, true, nullptr);
    for (T_FLOAT* pf : {ps->pfPhaseOut, ps->pfPhaseOldOut, ps->pfPhaseDiffOut, ps->pfPhaseMeanOut})
    {
        m_pScenario->addSignal(ps->psMemManagement, pf);
        // The signal just added is the last one, hence the index count minus one.
        m_pScenario->setSignalDisplayMode(m_pScenario->getNumSignals() - 1, kFreqdemodLinear);
    }
}

QString TovixAlgstructMedsigproMesigproSigproFreqdemodulation::generateIniText() const
{
    const tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps = m_psFreqdemod;
    const IniParamWriter w(TovixAlgCoreMedsigproMesigproSigproFreqdemodulationGetType()->ppsTables[0], ps,
                           QString::fromLatin1(kFreqdemodPrefix), ps->fSampleRate, ps->iFrameshift);
    const QString I8 = mesigproIndent() + mesigproIndent();
    // The keys padded to the longest, "iFirstSelectedBin", and one blank.
    const int iKeyWidth = 18;
    // sizeof kFreqdemodPrefix is 23: 22 letters plus the terminating zero, which stands in for the
    // blank between prefix and name. The subtraction thus leaves the length of the name: 17
    // letters get 18 - 17 = 1 blank, 7 letters get 11.
    const auto line = [&](const void* pv, const QString* pValue) {
        return w.paddedLine(I8, pv, iKeyWidth - (w.key(pv).size() - int(sizeof kFreqdemodPrefix)), pValue);
    };
    // The band the module copies, in Hz: what was read, rounded down to
    // whole bins (or the bins set on the tab).
    const QString maxFreq =
        iniDoubleText(double(ps->iNumSubbandsMaxFreq) * double(ps->fSampleRate) / double(ps->iFftSize));
    // A null value text leaves the field's own value to the writer; only the band width is
    // replaced. 10 bins at 16000 Hz with an FFT size of 512 give 312.5.
    return line(&ps->bActive, nullptr) + line(&ps->fMaxFreq, &maxFreq) + line(&ps->iFirstSelectedBin, nullptr);
}
