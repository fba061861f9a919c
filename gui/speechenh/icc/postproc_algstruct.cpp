/*
 * Turns the live post-processing struct into its ini text and registers the mute flags and the
 * audio effects' plot signals. The constructor registers once and builds a de-emphasis writer when
 * there is a filter to describe; generateIniText then only reads, so each call reflects the values
 * of that moment. Sections follow a fixed order, and a part's section appears only when the part
 * is both enabled and built. The writers take a field's address to choose the key, while several
 * values are recomputed from what the processing uses.
 */
#include "gui/speechenh/icc/postproc_algstruct.h"
#include "gui/speechenh/icc/part_switch.h"
#include "ini/ini_line_break.h"

#include <cmath>

#include "core/common/limiter_hybrid_keys.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/postproc.h"
#include "gui/common/biquad.h"
#include "gui/common/channelstrip.h"
#include "gui/speechenh/icc/synfb_lsp_text.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{

const QString kPostprocAlgstructIndent = QStringLiteral("   ");

}  // namespace

TovixAlgstructSpeechenhIccPostproc::TovixAlgstructSpeechenhIccPostproc(tTovixAlgCoreSpeechenhIccPostproc* psPostproc,
                                                                       TovixPlotterCategory* pCategory)
    : m_ps(psPostproc)
{
    tTovixAlgCoreSpeechenhIccPostproc* ps = psPostproc;
    // The object made here serves the plot signals; the ini text of the effects is written from
    // the struct itself. The flag alone does not prove that the part exists, so the pointer is
    // tested too.
    if (ps->bEnabledAudioEffects && ps->psAudioEffects != nullptr)
    {
        m_pAudioEffects = std::make_unique<TovixAlgstructCommonChannelstrip>();
        registerChannelstripPlotSignals(m_pAudioEffects.get(), ps->psAudioEffects, pCategory);
    }
    if (ps->bEnabledSynFBLspOut && ps->psSynFB != nullptr && ps->psSynFB->psDeEmphasis != nullptr)
        m_pDeEmphase = std::make_unique<TovixAlgstructCommonBiquad>(ps->psSynFB->psDeEmphasis);
    // A dimension of 0 loudspeakers registers nothing (the layer's rule).
    if (ps->pbMuteChannel == nullptr || ps->iNumLspOut <= 0)
    {
        // Nothing to register counts as success, so registered() is false only after a failed
        // registration.
        m_bRegistered = true;
        return;
    }
    // One channel axis with iNumLspOut entries, so the signal covers one flag per loudspeaker.
    const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumLspOut}};
    m_bRegistered = TovixAlgCoreSalAddSignal(ps->pbMuteChannel, ps->psMemManagement, "pbMuteChannel", "Mute channel",
                                             ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_PARAMETER,
                                             TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                             asDims) == 0;
}

// Defined here, where the biquad and channel strip headers are included: the unique_ptr members
// need complete types to delete their objects, and the class header only forward-declares them.
TovixAlgstructSpeechenhIccPostproc::~TovixAlgstructSpeechenhIccPostproc() = default;

QString TovixAlgstructSpeechenhIccPostproc::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccPostproc* ps = m_ps;
    // Three tables of the module are used below: 0 for its own keys, 1 for the arrays with one
    // entry per loudspeaker, 2 for the run switches that live in sub-structs such as psSynFB and
    // psDelay.
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreSpeechenhIccPostprocGetType()->ppsTables[0];
    // 1. / 2. / 3.
    QString text = iniSectionHeader(QString(), QStringLiteral("ICC module: postprocessing "));
    // The ICC frame reads the module's switch ("Active%p" under the part's
    // name), the spelling the PAS's file shares.
    text += iccPartSwitchKey(&ps->bActive, "Postproc") + QStringLiteral(" = ") + iniBoolText(ps->bActive != 0) + kCrLf + kCrLf;
    // The parts' run switches.
    const IniParamWriter sw(TovixAlgCoreSpeechenhIccPostprocGetType()->ppsTables[2], ps);
    const IniParamWriter w(psTable, ps);
    // Written for disabled parts as well, so the file states all six enable flags even where the
    // matching section is left out below.
    for (const T_BOOL* pb : {&ps->bEnabledSynFBLspOut, &ps->bEnabledEqualizer, &ps->bEnabledGainDelay,
                             &ps->bEnabledAudioEffects, &ps->bEnabledLimiter, &ps->bEnabledPreprocessing})
        text += w.line(pb);
    text += kCrLf;
    // 4.
    if (ps->bEnabledSynFBLspOut && ps->psSynFB != nullptr)
    {
        text += iccSynFbLspOutHead(kPostprocAlgstructIndent);
        text += sw.line(kPostprocAlgstructIndent, &ps->psSynFB->bActive) + kCrLf;
        // The note is written even without a filter; only the biquad section depends on
        // m_pDeEmphase, which the constructor leaves null when there is no de-emphasis.
        text += iccDeEmphaseNote();
        if (m_pDeEmphase)
            text += m_pDeEmphase->writeBiquadIniSection(QStringLiteral("noactive"), QStringLiteral("DeEmphase "),
                                                        kPostprocAlgstructIndent, false, false);
    }
    // 5.  The equaliser's three tables: its switch under "Postproc", its
    // channels and peaks under "PostprocLoudspeaker".
    if (ps->bEnabledEqualizer && ps->psEqualizer != nullptr)
    {
        text += iniRuleLine(kPostprocAlgstructIndent);
        text += QStringLiteral("   % Peakfilter EQ parameters (gain in dB, bandwidth and center frequency in Hz)  ") +
                kCrLf;
        text += iniRuleLine(kPostprocAlgstructIndent);
        const tTovixAlgCoreModuleType* psEqType = TovixAlgCoreCommonEqualizerPeakGetType();
        for (int t = 0; t < psEqType->iNumTables; ++t)
        {
            const QString qPrefix = t == 0 ? QStringLiteral("Postproc") : QStringLiteral("PostprocLoudspeaker");
            const QString qLines = iniParamLines(psEqType->ppsTables[t], ps->psEqualizer, qPrefix, 40,
                                                 ps->fSampleRate, ps->iFrameshift);
            // Splitting the block allows the indent to be put before each line. SkipEmptyParts
            // drops empty pieces, such as the one after a final line break, which would otherwise
            // become lines holding nothing but the indent.
            for (const QString& l : qLines.split(kCrLf, Qt::SkipEmptyParts))
                text += kPostprocAlgstructIndent + l + kCrLf;
        }
        text += kCrLf;
    }
    // 6.
    if (ps->bEnabledGainDelay && ps->pfGainsPerChannel != nullptr)
    {
        text += iniRuleLine(kPostprocAlgstructIndent);
        text += QStringLiteral("   % Gain and delay (delay in milliseconds, gain in dB)  ") + kCrLf;
        text += iniRuleLine(kPostprocAlgstructIndent);
        text += w.line(kPostprocAlgstructIndent, &ps->bActiveGainDelay);
        text += w.line(kPostprocAlgstructIndent, &ps->bActiveGain);
        // Init builds the delay line with the gains (or fails).
        if (ps->psDelay != nullptr)
            text += sw.line(kPostprocAlgstructIndent, &ps->psDelay->bActive);
        text += kCrLf;
        text += QStringLiteral("   % --- Channel muting (intended for testing purposes)") + kCrLf;
        text += w.line(kPostprocAlgstructIndent, &ps->bMuteAll) + kCrLf;
        // Writer for the per-loudspeaker arrays; the loops below hand it the address of element i
        // to get the line of loudspeaker i.
        const IniParamWriter lsp(TovixAlgCoreSpeechenhIccPostprocGetType()->ppsTables[1], ps);
        for (int i = 0; i < ps->iNumLspOut; ++i)
            text += iniPaddedLine(lsp, kPostprocAlgstructIndent, &ps->pbMuteChannel[i], 3);
        text += kCrLf;
        // In the gain lines below, pfGainsIndB only supplies the key. The value is computed from
        // the linear pfGainsPerChannel, the field the gain boxes of the tab write, so edits made
        // there reach the file: a gain of 0.5 is written as 20 * log10(0.5) = -6.02.
        text += QStringLiteral("   % --- Gain parameters (gains in dB)") + kCrLf;
        text += w.line(kPostprocAlgstructIndent, &ps->fMaxGain);
        text += w.line(kPostprocAlgstructIndent, &ps->fMinGain) + kCrLf;
        // The configured gains: a running fade scales them on the
        // processing side only, so the saved file never holds a faded gain.
        for (int i = 0; i < ps->iNumLspOut; ++i)
            text += lsp.lineWithValue(kPostprocAlgstructIndent, &ps->pfGainsIndB[i],
                                      iniFixedText(20.0 * std::log10(double(ps->pfGainsPerChannel[i])), 6, 2));
        text += kCrLf;
        text += QStringLiteral("   % --- Fading parameters (times in ms)") + kCrLf;
        // Length of one frame in ms: 64 samples at 16000 Hz give 4 ms, so a fade of 25 frames is
        // written as 100. A time that is no multiple of the frame therefore appears as the time of
        // its whole frame count, not as it was entered.
        const double dFrameMs = 1000.0 * double(ps->iFrameshift) / double(ps->fSampleRate);
        // The times the fades run, from their frame counts.
        text += w.lineWithValue(kPostprocAlgstructIndent, &ps->fFadeInTimeMs,
                                iniDoubleText(double(ps->iFadeInFrames) * dFrameMs));
        text += w.lineWithValue(kPostprocAlgstructIndent, &ps->fFadeOutTimeMs,
                                iniDoubleText(double(ps->iFadeOutFrames) * dFrameMs)) +
                kCrLf;
        text += QStringLiteral("   % --- Delay parameters (delays in ms)") + kCrLf;
        // In samples: 4800 at 48000 Hz are written as 100.00. Without a delay line the maximum and
        // all channel delays are written as 0, so the keys stay in the file.
        const int iMax = ps->psDelay != nullptr ? ps->psDelay->iMaxDelay : 0;
        // The longest delay the delay postprocAlgstructLine holds.
        text += w.lineWithValue(kPostprocAlgstructIndent, &ps->fMaxDelayMs,
                                iniFixedText(double(iMax) / double(ps->fSampleRate) * 1000.0, 0, 2)) +
                kCrLf;
        // The delays the delay postprocAlgstructLine holds.
        for (int i = 0; i < ps->iNumLspOut; ++i)
            text += lsp.lineWithValue(
                kPostprocAlgstructIndent, &ps->pfDelaysInMs[i],
                iniFixedText(ps->psDelay != nullptr ? double(ps->psDelay->pfChannelSpecDelayInMs[i]) : 0.0, 6, 2));
        text += kCrLf;
    }
    // 7.
    if (ps->bEnabledAudioEffects && ps->psAudioEffects != nullptr)
    {
        text += iniRuleLine(kPostprocAlgstructIndent);
        text += QStringLiteral("   % Audio effects") + kCrLf;
        text += iniRuleLine(kPostprocAlgstructIndent);
        text += writeChannelstripIniSection(ps->psAudioEffects, QString(), QStringLiteral("Postproc AudioEffects"),
                                            kPostprocAlgstructIndent);
    }
    // 8.
    if (ps->bEnabledLimiter && ps->psLimiter != nullptr)
    {
        text += iniRuleLine(kPostprocAlgstructIndent);
        text += QStringLiteral("   % Limiter (thresholds in dB)") + kCrLf;
        text += iniRuleLine(kPostprocAlgstructIndent);
        // The limiter's keys of an owner: "Active Postproc Limiter" and the
        // thresholds without a name.
        const tTovixAlgCoreParamTable* psKeys = TovixAlgCoreCommonLimiterHybridOwnerTable();
        // Hides the outer sw inside this block: this one reads the limiter's table and struct, the
        // outer one those of the post-processing. The two writers here differ only in the name
        // given, so swapping them would change the keys.
        const IniParamWriter sw(psKeys, ps->psLimiter, QStringLiteral("Postproc Limiter"));
        const IniParamWriter tw(psKeys, ps->psLimiter);
        text += sw.line(kPostprocAlgstructIndent, &ps->psLimiter->bActive) + kCrLf;
        text += tw.line(kPostprocAlgstructIndent, &ps->psLimiter->fSoftThreshold);
        text += tw.line(kPostprocAlgstructIndent, &ps->psLimiter->fHardThreshold) + kCrLf;
    }
    // 9.
    if (ps->bEnabledPreprocessing && ps->psPreproc != nullptr)
    {
        text += iniRuleLine(kPostprocAlgstructIndent);
        text += QStringLiteral("   % Preprocessing for internal feedback of loudspeaker signals") + kCrLf;
        text += QStringLiteral("   % (Note: all parameter settings are used from the microphone preprocessing)") + kCrLf;
        text += iniRuleLine(kPostprocAlgstructIndent);
        // This is the outer sw again: the key of this switch is in the post-processing's table
        // although the field lives in psPreproc. The two enable flags after it come from the
        // preprocessing's own table, hence the second writer.
        text += sw.line(kPostprocAlgstructIndent, &ps->psPreproc->bActive) + kCrLf;
        const IniParamWriter pw(TovixAlgCoreSpeechenhIccPostprocPreprocGetType()->ppsTables[0], ps->psPreproc);
        text += pw.line(kPostprocAlgstructIndent, &ps->psPreproc->bEnabledHighpassLsp);
        text += pw.line(kPostprocAlgstructIndent, &ps->psPreproc->bEnabledAnalysisFbLsp) + kCrLf;
    }
    return text;
}
