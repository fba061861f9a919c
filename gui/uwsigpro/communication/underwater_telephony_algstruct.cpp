/*
 * Ties the underwater telephony node to the GUI side: it registers the ini file, makes an object
 * for each optional stage that exists, announces the signals between the stages and sets up plot
 * scenarios for them. The constructor's order matters, because the stage objects take the plot
 * category and the scenarios refer to signals by the buffers announced before. iniText later
 * writes the settings from the live struct, partly itself and partly through the stage objects.
 * Both halves skip a stage that is not enabled or has no struct.
 */
#include "gui/uwsigpro/communication/underwater_telephony_algstruct.h"

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/freqshiftbasic.h"
#include "core/runtime/module_type.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "gui/uwsigpro/communication/underwater_telephony_stage_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// One and two nesting levels. The stage sections use the first, the per-channel sections inside
// them the second.
const QString kUwtIndent1 = QStringLiteral("   ");
const QString kUwtIndent2 = QStringLiteral("      ");

// The blank after the value is part of the file format, as in the other value texts built here.
QString uwtBoolB(const T_BOOL* pb)
{
    return iniBoolText(TovixAlgCoreFieldLoad(pb) != 0) + QStringLiteral(" ");
}

// A stage's switch from the telephony's switch tables, the "=" the given
// number of blanks after the key.
QString uwtSwitchLine(const IniParamWriter& w, const QString& indent, const T_BOOL* pb, int iBlanks)
{
    const QString value = uwtBoolB(pb);
    return w.paddedLine(indent, pb, iBlanks, &value);
}

// The switch line (written by the caller), the number of shifting bands and every band's shift and
// upper limit of one frequency shift, under its prefix ("Modulation",
// "Demodulation").
QString uwtFreqShiftBlock(const tTovixAlgCoreCommonFreqshiftbasic* ps, const QString& prefix, const QString& title,
                          const QString& switchLine, const QString& limitTitle)
{
    // The shift's parameters are spread over two tables of its module type, so the writer gets
    // both. The prefix tells modulator and demodulator keys apart, since both stages use the same
    // struct type.
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonFreqshiftbasicGetType();
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, prefix, ps->fSampleRate,
                           ps->iFrameshift);
    QString text = iniSectionHeader(kUwtIndent1, title);
    // Prepared by the caller because the stage switch comes from the telephony's stage table and
    // not from the two tables used here.
    text += switchLine;
    // Every band is written (not only the first), so that a file read back
    // keeps the bands the shift runs with.
    const QString count = QString::number(ps->iNumPMShiftSubbands) + QStringLiteral(" ");
    text += w.paddedLine(kUwtIndent1, &ps->iNumPMShiftSubbands, 1, &count);
    // Each channel gives a section of centres, an empty line, a section of limits and an empty
    // line. With 2 channels and 3 bands that makes 4 sections of 3 lines each, 12 values in all.
    for (int c = 0; c < ps->iNumChannels; c++)
    {
        const QString channel = QString::number(c);
        text += kCrLf;
        text += iniSectionHeader(kUwtIndent2, QStringLiteral("Center Shift Frequency [Hz] - Channel ") + channel);
        for (int b = 0; b < ps->iNumPMShiftSubbands; b++)
        {
            // The value is loaded through the shared-field helper, while the element's address
            // tells the writer which channel and band the line is for.
            const QString value = iniFloatText(TovixAlgCoreFieldLoad(&ps->ppfPMShiftCenter[c][b])) + QStringLiteral(" ");
            text += w.paddedLine(kUwtIndent2, &ps->ppfPMShiftCenter[c][b], 1, &value);
        }
        text += kCrLf;
        text += iniSectionHeader(kUwtIndent2, limitTitle.arg(channel));
        for (int b = 0; b < ps->iNumPMShiftSubbands; b++)
        {
            const QString value =
                iniFloatText(TovixAlgCoreFieldLoad(&ps->ppfPMShiftFreqLimit[c][b])) + QStringLiteral(" ");
            text += w.paddedLine(kUwtIndent2, &ps->ppfPMShiftFreqLimit[c][b], 1, &value);
        }
        text += kCrLf;
    }
    return text;
}

}  // namespace

TovixAlgstructUnderwaterTelephony::TovixAlgstructUnderwaterTelephony(tTovixAlgCoreUnderwaterTelephony* ps) : m_ps(ps)
{
    registerIniFile(this, QStringLiteral("   Underwater telephony"),
                    QStringLiteral("sonar_processing_underwatertelephony.ini"));
    // Has to exist before the stage objects, since speech enhancement and Nele are given it in
    // their constructors.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Underwater Telephony Signals"), nullptr, true, nullptr);
    // Stage objects are made only here. A stage without a struct at this point keeps a null
    // pointer, and iniText then leaves out its section.
    if (ps->SpeechEnhEnabled && ps->psSpeechEnh != nullptr)
        m_pSpeechEnh = std::make_unique<TovixAlgstructUnderwaterTelephonySpeechEnh>(ps->psSpeechEnh, m_pCategory);
    if (ps->NeleEnabled && ps->psNele != nullptr)
        m_pNele = std::make_unique<TovixAlgstructUnderwaterTelephonyNele>(ps->psNele, m_pCategory);
    if (ps->MicBandpassEnabled && ps->psMicBandpass != nullptr)
        m_pMicBandpass =
            std::make_unique<TovixAlgstructUnderwaterTelephonyBandpass>(ps->psMicBandpass, QStringLiteral("MicBandpass"));
    // One bandpass per loudspeaker channel, not per hydrophone channel. The name keeps the channel
    // index even if an entry is null: with channel 1 of 3 missing, the list holds HydBandpassCh0
    // and HydBandpassCh2.
    if (ps->HydroBandpassEnabled)
        for (int c = 0; c < ps->iNumLspChannels; c++)
            if (ps->ppsUnderwaterTelephonyBpHyd[c] != nullptr)
                m_hydBandpasses.push_back(std::make_unique<TovixAlgstructUnderwaterTelephonyBandpass>(
                    ps->ppsUnderwaterTelephonyBpHyd[c], QStringLiteral("HydBandpassCh%1").arg(c)));
    if (ps->TalkIntEnabled && ps->psTalkInt != nullptr)
        m_pTalkInt = std::make_unique<TovixAlgstructUnderwaterTelephonyTalkInt>(ps->psTalkInt);

    const int K = ps->iNumBins, F = ps->iFrameshift;
    const float fs = ps->fSampleRate;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const TovixAlgCoreSalKind S = TOVIX_SAL_KIND_SIGNAL;
    const TovixAlgCoreSalScale L = TOVIX_SAL_SCALE_LINEAR;
    // The buffers hold at least one row each.
    auto rows = [](int n) { return n > 0 ? n : 1; };
    // One row of the announcement table below: the buffer, its name and description, and its
    // number of channels.
    struct Spectrum
    {
        tTovixAlgCoreComplex** ppc;
        const char* pcName;
        const char* pcDescription;
        int iRows;
    };
    // In the order of the signal flow, microphone path first. The row count changes along the way:
    // microphone channels up to the modulator and projector channels after it; hydrophone channels
    // up to the bandpass and loudspeaker channels after it. A wrong count would describe the
    // buffer with a size it does not have.
    const Spectrum spectra[] = {
        {ps->ppcMicAnaFbToBp, "ppcMicAnaFbToBp", "Analysis fb. to speech enhancement", rows(ps->iNumMicChannels)},
        {ps->ppcMicSpeechEnhOut, "ppcMicSpEnhToBp", "Speech enhancement to bandpass", rows(ps->iNumMicChannels)},
        {ps->ppcMicBpToMod, "ppcMicBpToMod", "Bandpass to modulator", rows(ps->iNumMicChannels)},
        {ps->ppcMicModToSynFb, "ppcMicModToSynFb", "Modulator to synthesis fb.", rows(ps->iNumProjChannels)},
        {ps->ppcHydAnaFbToBp, "ppcHydAnaFbToBp", "Analysis fb. to bandpass", rows(ps->iNumHydChannels)},
        {ps->ppcHydBpToDeMod, "ppcHydBpToDeMod", "Bandpass to demodulator", rows(ps->iNumLspChannels)},
        // These two names carry a trailing comma: recorded files and plot
        // set-ups know them so.
        {ps->ppcHydDeModToNele, "ppcHydDeModToNele,", "Demodulator to Nele", rows(ps->iNumLspChannels)},
        {ps->ppcHydNeleToSynFb, "ppcHydNeleToSynFb,", "Nele to synthesis fb.", rows(ps->iNumLspChannels)},
    };
    for (const Spectrum& s : spectra)
    {
        // Rows by bins. With 2 microphone channels the first buffer is announced as 2 x K, and
        // with 0 channels as 1 x K.
        const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_CHANNEL, s.iRows}, {TOVIX_SAL_AXIS_CHANNEL, K}};
        // A failed announcement ends the constructor early, without plot scenarios and without
        // m_bSignals being set. The ini registration and the stage objects are already in place by
        // then, so the settings text does not depend on this succeeding.
        if (TovixAlgCoreSalAddSignal(s.ppc, psMem, s.pcName, s.pcDescription, fs, F, S, TOVIX_SAL_TYPE_COMPLEX, L,
                                     TOVIX_SAL_DOMAIN_FREQUENCY, asDims) != 0)
            return;
    }
    // The flag has a single dimension, one value per microphone channel, and is announced as a
    // parameter in the time domain, unlike the spectra.
    const tTovixAlgCoreSalDim asFlags[] = {{TOVIX_SAL_AXIS_CHANNEL, rows(ps->iNumMicChannels)}};
    if (TovixAlgCoreSalAddSignal(ps->ppbTalkInttoOutput, psMem, "pbTalkInttoOutput", "VAD flag for each channel", fs, F,
                                 TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_BOOL, L, TOVIX_SAL_DOMAIN_TIME,
                                 asFlags) != 0)
        return;
    // Reached only when all eight spectra and the flag have been announced.
    m_bSignals = true;

    // Sits below m_pCategory, and the scenarios made here all go into it.
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("Underwater Telephony"), m_pCategory, true, nullptr);
    // The signal is named by its data pointer, so pvData must be the same pointer that was
    // announced above.
    auto scenario = [pCategory, psMem](const QString& name, void* pvData) {
        auto* p = new TovixPlotterScenario(name, pCategory, true, nullptr);
        p->addSignal(psMem, pvData);
    };
    // A buffer without channels is still announced with one row, but a path with no channels gets
    // no scenarios. The flag belongs to the microphone side, as its size shows.
    if (ps->iNumMicChannels >= 1)
    {
        scenario(QStringLiteral("VAD / Push-To-Talk flag"), ps->ppbTalkInttoOutput);
        scenario(QStringLiteral("Analysis fb. to speech enhancement"), ps->ppcMicAnaFbToBp);
        scenario(QStringLiteral("Speech enhancement to bandpass"), ps->ppcMicSpeechEnhOut);
        scenario(QStringLiteral("Bandpass to modulator"), ps->ppcMicBpToMod);
        scenario(QStringLiteral("Modulator to synthesis fb."), ps->ppcMicModToSynFb);
    }
    if (ps->iNumHydChannels >= 1)
    {
        scenario(QStringLiteral("Analysis fb. to Bandpass"), ps->ppcHydAnaFbToBp);
        scenario(QStringLiteral("Bandpass to demodulator"), ps->ppcHydBpToDeMod);
        scenario(QStringLiteral("Demodulator to Nele"), ps->ppcHydDeModToNele);
        scenario(QStringLiteral("Nele to Synthesis Fb."), ps->ppcHydNeleToSynFb);
    }
}

TovixAlgstructUnderwaterTelephony::~TovixAlgstructUnderwaterTelephony()
{
    // Takes the object out of the registry before its stage objects are destroyed, as
    // generateIniText would still use them.
    unregisterIniFile(this);
}

QString TovixAlgstructUnderwaterTelephony::generateIniText() const
{
    return iniText(QDateTime::currentDateTime());
}

// The numbered steps follow the order of the file. The three writers work on the same telephony
// struct but with different tables: its own parameters, the stages' switches and the
// postprocessing switches. A field has to go through the writer whose table lists it.
QString TovixAlgstructUnderwaterTelephony::iniText(const QDateTime& when) const
{
    const tTovixAlgCoreUnderwaterTelephony* ps = m_ps;
    const IniParamWriter w(TovixAlgCoreUnderwaterTelephonyTable(), ps);
    const IniParamWriter wStage(TovixAlgCoreUnderwaterTelephonyStageSwitchTable(), ps);
    const IniParamWriter wPost(TovixAlgCoreUnderwaterTelephonyPostprocSwitchTable(), ps);
    auto switchLine = [&w](const QString& indent, const T_BOOL* pb, int iBlanks) {
        const QString value = uwtBoolB(pb);
        return w.paddedLine(indent, pb, iBlanks, &value);
    };
    // 1. to 3.
    QString text = iniFileHeader(QStringLiteral("Settings of the underwater telephony module"),
                                 IniHeaderStyle::Standard, when);
    text += kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Activate module"));
    text += switchLine(QString(), &ps->bActive, 8) + kCrLf;
    text += iniSectionHeader(QString(),
                             QStringLiteral("Activate or deactivate testmode with 1 telephone (set to 'true' or 'false')"));
    text += switchLine(QString(), &ps->TestmodeActive, 9) + kCrLf;
    // 4. the enables, "=" in column 24.
    text += iniSectionHeader(QString(), QStringLiteral("Enable or disable individual modules (set to 'true' or 'false')"));
    // The order of this list is the order of the lines in the file. These are the enables that
    // decide which sections follow, not the stages' run-time switches.
    const T_BOOL* const apbEnables[] = {&ps->FbAnaMicEnabled,     &ps->FbAnaHydroEnabled,  &ps->MicBandpassEnabled,
                                        &ps->HydroBandpassEnabled, &ps->ModulatorEnabled,   &ps->DemodulatorEnabled,
                                        &ps->FbSynMicEnabled,      &ps->PostprocessingEnabled, &ps->SpeechEnhEnabled,
                                        &ps->NeleEnabled,          &ps->TalkIntEnabled};
    for (const T_BOOL* pb : apbEnables)
        text += w.lineWithValue(QString(), pb, uwtBoolB(pb), 25);
    text += kCrLf;
    // 5. to 9.
    text += iniSectionHeader(QString(), QStringLiteral("Activate or deactivate the internal submodules (set to 'true' "
                                                       "or 'false') and set the parameters"));
    text += kCrLf;
    // The empty line after each of these blocks stands outside the condition, so it is written
    // even when the stage is left out; the spacing then shows a gap where the section would be.
    if (ps->FbAnaMicEnabled && ps->psFbAnaMic != nullptr)
    {
        text += iniSectionHeader(kUwtIndent1, QStringLiteral("Analyse filterbank microphon"));
        // The switch lies in the stage's own struct, yet it goes through wStage, which is opened
        // on the telephony struct.
        text += uwtSwitchLine(wStage, kUwtIndent1, &ps->psFbAnaMic->bActive, 7);
    }
    text += kCrLf;
    if (ps->FbAnaHydroEnabled && ps->psFbAnaHyd != nullptr)
    {
        text += iniSectionHeader(kUwtIndent1, QStringLiteral("Analyse filterbank hydrophon"));
        text += uwtSwitchLine(wStage, kUwtIndent1, &ps->psFbAnaHyd->bActive, 5);
    }
    text += kCrLf;
    if (ps->FbSynMicEnabled && ps->psFbSynLsp != nullptr)
    {
        text += iniSectionHeader(kUwtIndent1, QStringLiteral("Synthese filterbank microphon"));
        text += uwtSwitchLine(wStage, kUwtIndent1, &ps->psFbSynLsp->bActive, 7);
    }
    text += kCrLf;
    if (ps->PostprocessingEnabled && ps->psPostproc != nullptr)
    {
        // Not read back; written as the file has always held them.
        text += iniSectionHeader(kUwtIndent1, QStringLiteral("Postprocessing hydrophone"));
        // All three postprocessing switches need wPost, as they are listed in a table of their
        // own.
        text += uwtSwitchLine(wPost, kUwtIndent1, &ps->psPostproc->bActive, 1);
        text += uwtSwitchLine(wPost, kUwtIndent1, &ps->psPostproc->bSynthesisEnabled, 1);
        text += uwtSwitchLine(wPost, kUwtIndent1, &ps->psPostproc->bLimiterEnabled, 1);
    }
    text += kCrLf;
    // 10., 11.
    if (ps->ModulatorEnabled && ps->psModulation != nullptr)
        text += uwtFreqShiftBlock(ps->psModulation, QStringLiteral("Modulation"),
                                  QStringLiteral("Frequencyshift Modulator parameters"),
                                  uwtSwitchLine(wStage, kUwtIndent1, &ps->psModulation->bActive, 1),
                                  QStringLiteral("Modulation band boundaries [Hz] - Channel %1"));
    // No empty line is added between the two shift blocks, because each one ends with an empty
    // line after its last channel. A shift with 0 channels would write only its title, switch and
    // band count.
    if (ps->DemodulatorEnabled && ps->psDemodulation != nullptr)
        text += uwtFreqShiftBlock(ps->psDemodulation, QStringLiteral("Demodulation"),
                                  QStringLiteral("Frequencyshift Demodulator parameters"),
                                  uwtSwitchLine(wStage, kUwtIndent1, &ps->psDemodulation->bActive, 1),
                                  QStringLiteral("Demodulation band boundaries [Hz]%1"));
    // 12. to 16.
    if (ps->MicBandpassEnabled && m_pMicBandpass)
        text += m_pMicBandpass->writeUnderwaterTelephonyBandpassIniSection(kUwtIndent1);
    // Title and switch are written once for all channels, then each channel's section follows one
    // level deeper. They appear even if the list of bandpass objects is empty.
    if (ps->HydroBandpassEnabled)
    {
        text += iniSectionHeader(kUwtIndent1, QStringLiteral("Hydrophone Bandpass"));
        text += w.lineWithValue(kUwtIndent1, &ps->HydroBandpassActive, uwtBoolB(&ps->HydroBandpassActive));
        text += kCrLf;
        for (const auto& p : m_hydBandpasses)
            text += p->writeUnderwaterTelephonyBandpassIniSection(kUwtIndent2);
    }
    // The last three sections are written by the stage objects themselves. Both tests are needed:
    // the object tells whether the stage existed at construction, the enable whether it is wanted
    // now.
    if (ps->SpeechEnhEnabled && m_pSpeechEnh)
        text += m_pSpeechEnh->writeUnderwaterTelephonySpeechEnhIniSection(kUwtIndent1);
    if (ps->NeleEnabled && m_pNele)
        text += m_pNele->writeUnderwaterTelephonyNeleIniSection(kUwtIndent1);
    if (ps->TalkIntEnabled && m_pTalkInt)
        text += m_pTalkInt->writeUnderwaterTelephonyTalkIntIniSection(kUwtIndent1);
    return text;
}
