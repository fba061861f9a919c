/*
 * Turns the live parameter structs of the telephony stages into the text of their ini sections. A
 * constructor keeps the stage pointer and, where an inner module is enabled and its struct exists,
 * may build a parameter object for it; the section writers return text for the caller to append.
 * The deepest chain runs from speech enhancement through noise suppression to the noise estimator
 * and the Wiener filter, with the key prefix growing and the indent deepening at each level. An
 * IniParamWriter, made from a parameter table, a struct and a prefix, is told by address which
 * field a line is for. No text is kept, so each call reads the structs anew.
 */
#include "gui/uwsigpro/communication/underwater_telephony_stage_algstruct.h"

#include "core/common/agc.h"
#include "core/common/noisered.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/underwater_telephony_bandpass.h"
#include "core/uwsigpro/communication/underwater_telephony_nele.h"
#include "core/uwsigpro/communication/underwater_telephony_speechenh.h"
#include "core/uwsigpro/communication/underwater_telephony_talkint.h"
#include "gui/common/agc.h"
#include "gui/common/noiseest_advanced_robust.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{

// One indent step. A stage's inner headings sit one step in and the sections of its inner modules
// two, so a stage written at no indent has its submodule switches behind 3 blanks and the nested
// sections behind 6.
const QString kUwtStageStep = QStringLiteral("   ");

// Goes through the shared-field load because the value may be read while frames run. The
// comparison with 0 makes every nonzero value come out as true, so 1 and 2 give the same text.
QString uwtStageBool(const T_BOOL* pb)
{
    return iniBoolText(TovixAlgCoreFieldLoad(pb) != 0);
}

// "K Active = true": the module's switch under its prefix.
QString uwtStageActiveLine(const IniParamWriter& w, const QString& indent, const T_BOOL* pbActive)
{
    // The pointer serves twice: its address tells the writer which key to print, and its content
    // supplies the value.
    return w.lineWithValue(indent, pbActive, uwtStageBool(pbActive));
}

// A parameter line: the key, blanks up to the block's "=", the value and
// one blank.
QString uwtStageValueLine(const IniParamWriter& w, const QString& indent, const void* pvField, int iBlanks,
                          const QString& value)
{
    // The writer gets a pointer to this local string, which lives until the call has returned.
    // Callers that use paddedLine directly, without such a pointer, leave the value's text to the
    // writer.
    const QString text = value + QStringLiteral(" ");
    return w.paddedLine(indent, pvField, iBlanks, &text);
}

}  // namespace

// ------------------------------------------------------------- bandpass

TovixAlgstructUnderwaterTelephonyBandpass::TovixAlgstructUnderwaterTelephonyBandpass(
    tTovixAlgCoreUnderwaterTelephonyBandpass* ps, const QString& key)
    : m_ps(ps), m_key(key)
{
}

// The same code serves the microphone and every hydrophone channel. Only m_key tells the sections
// apart: it goes both into the heading and, as prefix, into the writer, so two objects given the
// same key would write the same keys twice.
QString TovixAlgstructUnderwaterTelephonyBandpass::writeUnderwaterTelephonyBandpassIniSection(
    const QString& indent) const
{
    const tTovixAlgCoreUnderwaterTelephonyBandpass* ps = m_ps;
    const IniParamWriter w(TovixAlgCoreUnderwaterTelephonyBandpassTable(), ps, m_key);
    const QString inner = indent + kUwtStageStep;
    QString text = iniSectionHeader(indent, m_key + QStringLiteral(" - Bandpass"));
    text += indent + QStringLiteral("% --- Module activation") + kCrLf;
    text += uwtStageActiveLine(w, indent, &ps->bActive);
    text += kCrLf;
    text += indent + QStringLiteral("% --- Module parameters") + kCrLf;
    text += iniSectionHeader(inner, QStringLiteral("Lower Frequency boundary [Hz]"));
    // The blank counts are set by hand to line up the "=" signs. Counted on the field names, 19
    // letters + 5 blanks here and 20 + 4 for the higher boundary both reach 24, so a key that
    // changes its length needs a new count.
    text += uwtStageValueLine(w, inner, &ps->iLowCutOffFrequency, 5,
                              QString::number(TovixAlgCoreFieldLoad(&ps->iLowCutOffFrequency)));
    text += kCrLf;
    text += iniSectionHeader(inner, QStringLiteral("Higher Frequency boundary [Hz]"));
    text += uwtStageValueLine(w, inner, &ps->iHighCutOffFrequency, 4,
                              QString::number(TovixAlgCoreFieldLoad(&ps->iHighCutOffFrequency)));
    text += kCrLf;
    return text;
}

// --------------------------------------------------------------- NELE

TovixAlgstructUnderwaterTelephonyNele::TovixAlgstructUnderwaterTelephonyNele(tTovixAlgCoreUnderwaterTelephonyNele* ps,
                                                                             TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // Decided once, at construction. If the gain control is off or has no struct, m_pAgc stays
    // null, no AGC signals are registered and the section writer leaves its part out.
    if (ps->Automaticgaincontrolenabled && ps->psAgc != nullptr)
    {
        m_pAgc = std::make_unique<TovixAlgstructCommonAgc>();
        registerAgcPlotSignals(m_pAgc.get(), ps->psAgc, pCategory);
    }
}

// Defined here because the header only forward-declares the AGC object's class, and the unique_ptr
// needs the complete type to delete it.
TovixAlgstructUnderwaterTelephonyNele::~TovixAlgstructUnderwaterTelephonyNele() = default;

QString TovixAlgstructUnderwaterTelephonyNele::writeUnderwaterTelephonyNeleIniSection(const QString& indent) const
{
    const tTovixAlgCoreUnderwaterTelephonyNele* ps = m_ps;
    const QString key = QStringLiteral("Nele");
    const IniParamWriter w(TovixAlgCoreUnderwaterTelephonyNeleTable(), ps, key);
    const QString j = indent + kUwtStageStep;
    QString text = iniSectionHeader(indent, QStringLiteral("Near end listening enhancement"));
    text += indent + QStringLiteral("% --- Module activation") + kCrLf;
    text += uwtStageActiveLine(w, indent, &ps->bActive);
    text += kCrLf;
    text += j + QStringLiteral("% --- Enable or disable the internal submodules") + kCrLf;
    // The submodule enables are written whatever their state, ahead of the sections that depend on
    // them; a disabled submodule thus still shows its switch although its parameters are absent.
    text += w.paddedLine(j, &ps->Automaticgaincontrolenabled, 7);
    // The noise-dependent gain's switch and keys are written too, so that a
    // regenerated file keeps them.
    text += w.paddedLine(j, &ps->Noisedependentgaincontrolenabled, 1);
    text += kCrLf;
    text += j + QStringLiteral("% --- Module parameters") + kCrLf;
    text += kCrLf;
    // Both tests are needed: the enable is read afresh at each write, while m_pAgc reflects the
    // state at construction and can be null.
    if (ps->Automaticgaincontrolenabled && m_pAgc)
        text += writeAgcIniSection(m_pAgc.get(), key, QString(), j + kUwtStageStep);
    // The noise-dependent gain has no parameter object of its own, so its section is written here
    // straight from its struct. The pointer test guards every access below.
    if (ps->Noisedependentgaincontrolenabled && ps->psNdgc != nullptr)
    {
        const tTovixAlgCoreUnderwaterTelephonyNdgc* psNdgc = ps->psNdgc;
        const QString l = j + kUwtStageStep;
        // A second writer with its own table and struct, and the prefix "NeleNdgc". The fields of
        // psNdgc must go through wn, since w is tied to the NELE's table and prefix.
        const IniParamWriter wn(TovixAlgCoreUnderwaterTelephonyNdgcTable(), psNdgc, key + QStringLiteral("Ndgc"));
        text += iniSectionHeader(l, QStringLiteral("Noise dependent gain control"));
        text += uwtStageActiveLine(wn, l, &psNdgc->bActive);
        // Counted on the field names, the four lines reach the same column: 14 + 1, 14 + 1, 13 + 2
        // and 5 + 10 all make 15.
        text += uwtStageValueLine(wn, l, &psNdgc->MinimumNoisedB, 1, iniFloatText(psNdgc->MinimumNoisedB));
        text += uwtStageValueLine(wn, l, &psNdgc->MaximumNoisedB, 1, iniFloatText(psNdgc->MaximumNoisedB));
        text += uwtStageValueLine(wn, l, &psNdgc->MaximumGaindB, 2, iniFloatText(psNdgc->MaximumGaindB));
        text += uwtStageValueLine(wn, l, &psNdgc->alpha, 10, iniFloatText(psNdgc->alpha));
        text += kCrLf;
    }
    text += kCrLf;
    return text;
}

// ---------------------------------------------------- noise suppression

TovixAlgstructUnderwaterTelephonyNoiseSup::TovixAlgstructUnderwaterTelephonyNoiseSup(
    tTovixAlgCoreUnderwaterTelephonyNoiseSup* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // The estimator's object takes the plot category in its constructor, so unlike the AGC no
    // separate registration call follows.
    if (ps->Noiseestimationenabled && ps->psNoiseEst != nullptr)
        m_pNoiseEst = std::make_unique<TovixAlgstructCommonNoiseestAdvancedRobust>(ps->psNoiseEst, pCategory);
}

// Out of line for the same reason as the NELE's destructor: the estimator object's class is
// complete only in this file.
TovixAlgstructUnderwaterTelephonyNoiseSup::~TovixAlgstructUnderwaterTelephonyNoiseSup() = default;

QString TovixAlgstructUnderwaterTelephonyNoiseSup::writeUnderwaterTelephonyNoiseSupIniSection(
    const QString& indent, const QString& prefix) const
{
    const tTovixAlgCoreUnderwaterTelephonyNoiseSup* ps = m_ps;
    // The caller's prefix comes first and the stage's own key part is appended. The result is in
    // turn the prefix for the estimator and the Wiener filter, so a change here moves the keys of
    // both.
    const QString n = prefix + QLatin1String(kTovixAlgCoreUwtNoiseSupKeyPart);
    const IniParamWriter w(TovixAlgCoreUnderwaterTelephonyNoiseSupTable(), ps, n);
    const QString j = indent + kUwtStageStep;
    const QString l = j + kUwtStageStep;
    QString text = iniSectionHeader(indent, QStringLiteral("Noise suppression"));
    text += indent + QStringLiteral("% --- Module activation") + kCrLf;
    text += uwtStageActiveLine(w, indent, &ps->bActive);
    text += kCrLf;
    text += j + QStringLiteral("% --- Enable or disable the internal submodules") + kCrLf;
    text += w.paddedLine(j, &ps->Noiseestimationenabled, 8);
    text += w.paddedLine(j, &ps->WienerFilterenabled, 11);
    text += kCrLf;
    text += j + QStringLiteral("% --- Module parameters") + kCrLf;
    text += kCrLf;
    // As with the AGC, the live enable and the object from construction must both be there before
    // the estimator's section is written.
    if (ps->Noiseestimationenabled && m_pNoiseEst)
    {
        text += iniSectionHeader(l, QStringLiteral("Noise estimation"));
        const QString est = n + QLatin1String(kTovixAlgCoreUwtNoiseEstKeyPart);
        // The estimator reads its switch as "Active" followed by its prefix:
        // its own default switch line restores it.
        text += m_pNoiseEst->writeNoiseestAdvancedRobustIniSection(QString(), est, l);
    }
    text += kCrLf;
    // The Wiener filter is written by a method of this class, because its overestimation and noise
    // floor are fields of the noise suppression struct; only its switch lies behind psWiener.
    if (ps->WienerFilterenabled && ps->psWiener != nullptr)
        text += writeUnderwaterTelephonyWienerIniSection(l, n);
    return text;
}

QString TovixAlgstructUnderwaterTelephonyNoiseSup::writeUnderwaterTelephonyWienerIniSection(
    const QString& indent, const QString& prefix) const
{
    const tTovixAlgCoreUnderwaterTelephonyNoiseSup* ps = m_ps;
    // The Wiener table is paired with the noise suppression struct, not with psWiener, to match
    // where the two parameters are stored.
    const IniParamWriter w(TovixAlgCoreUnderwaterTelephonyNoiseSupWienerTable(), ps,
                           prefix + QLatin1String(kTovixAlgCoreUwtWienerKeyPart));
    const QString inner = indent + kUwtStageStep;
    QString text = iniSectionHeader(indent, QStringLiteral("Wiener Filter"));
    text += indent + QStringLiteral("% --- Module activation") + kCrLf;
    // The caller above has already tested the pointer, but this method is public and can be called
    // by itself. Without a Wiener struct only the switch line drops out; both parameters are still
    // written.
    if (ps->psWiener != nullptr)
        text += uwtStageActiveLine(w, indent, &ps->psWiener->bActive);
    text += kCrLf;
    text += iniSectionHeader(inner, QStringLiteral("Overestimation in dB"));
    // Counted on the field names, 17 + 6 here and 13 + 10 for the noise floor both give 23.
    text += uwtStageValueLine(w, inner, &ps->fOverestimationdB, 6, iniFloatText(ps->fOverestimationdB));
    text += kCrLf;
    text += iniSectionHeader(inner, QStringLiteral("Noisefloor in dB"));
    text += uwtStageValueLine(w, inner, &ps->fNoisefloordB, 10, iniFloatText(ps->fNoisefloordB));
    text += kCrLf;
    return text;
}

// --------------------------------------------------- speech enhancement

TovixAlgstructUnderwaterTelephonySpeechEnh::TovixAlgstructUnderwaterTelephonySpeechEnh(
    tTovixAlgCoreUnderwaterTelephonySpeechEnh* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // This also builds the estimator's object, through the noise suppression's constructor, and
    // hands the same plot category down to it.
    if (ps->Noisesuppressionenabled && ps->psNoiseSup != nullptr)
        m_pNoiseSup = std::make_unique<TovixAlgstructUnderwaterTelephonyNoiseSup>(ps->psNoiseSup, pCategory);
}

TovixAlgstructUnderwaterTelephonySpeechEnh::~TovixAlgstructUnderwaterTelephonySpeechEnh() = default;

QString TovixAlgstructUnderwaterTelephonySpeechEnh::writeUnderwaterTelephonySpeechEnhIniSection(
    const QString& indent) const
{
    const tTovixAlgCoreUnderwaterTelephonySpeechEnh* ps = m_ps;
    // Root of the prefix chain: the keys of the noise suppression, its estimator and its Wiener
    // filter all begin with this word.
    const QString key = QStringLiteral("SpeechEnh");
    const IniParamWriter w(TovixAlgCoreUnderwaterTelephonySpeechEnhTable(), ps, key);
    const QString j = indent + kUwtStageStep;
    QString text = iniSectionHeader(indent, QStringLiteral("Speech enhancement"));
    text += indent + QStringLiteral("% --- Module activation") + kCrLf;
    text += uwtStageActiveLine(w, indent, &ps->bActive);
    text += kCrLf;
    text += j + QStringLiteral("% --- Enable or disable the internal submodules") + kCrLf;
    text += w.paddedLine(j, &ps->Noisesuppressionenabled, 7);
    text += kCrLf;
    text += j + QStringLiteral("% --- Module parameters") + kCrLf;
    text += kCrLf;
    // The indent passed is two steps deeper and grows again inside. For a stage at no indent, the
    // noise suppression starts behind 6 blanks and its estimator and Wiener sections behind 12.
    if (ps->Noisesuppressionenabled && m_pNoiseSup)
        text += m_pNoiseSup->writeUnderwaterTelephonyNoiseSupIniSection(j + kUwtStageStep, key);
    text += kCrLf;
    return text;
}

// ------------------------------------------------------ talk intention

TovixAlgstructUnderwaterTelephonyTalkInt::TovixAlgstructUnderwaterTelephonyTalkInt(
    tTovixAlgCoreUnderwaterTelephonyTalkInt* ps)
    : m_ps(ps)
{
}

// This stage has no inner modules, so there are no submodule switches and no nested sections, and
// its constructor only keeps the pointer.
QString TovixAlgstructUnderwaterTelephonyTalkInt::writeUnderwaterTelephonyTalkIntIniSection(const QString& indent) const
{
    const tTovixAlgCoreUnderwaterTelephonyTalkInt* ps = m_ps;
    const IniParamWriter w(TovixAlgCoreUnderwaterTelephonyTalkIntTable(), ps, QStringLiteral("TalkInt"));
    const QString inner = indent + kUwtStageStep;
    QString text = iniSectionHeader(indent, QStringLiteral("Talk intention"));
    text += indent + QStringLiteral("% --- Module activation") + kCrLf;
    text += uwtStageActiveLine(w, indent, &ps->bActive);
    text += kCrLf;
    text += inner + QStringLiteral("% --- Module parameters") + kCrLf;
    text += iniSectionHeader(inner, QStringLiteral("Functions active at start"));
    // All five parameter lines of this section share one "=" column. Counted on the field names,
    // 16 + 18, 28 + 6, 11 + 23, 19 + 15 and 23 + 11 each give 34.
    text += uwtStageValueLine(w, inner, &ps->Pushtotalkactive, 18, uwtStageBool(&ps->Pushtotalkactive));
    text += uwtStageValueLine(w, inner, &ps->Voiceactivitydetectionactive, 6,
                              uwtStageBool(&ps->Voiceactivitydetectionactive));
    text += uwtStageValueLine(w, inner, &ps->Permanenton, 23, uwtStageBool(&ps->Permanenton));
    text += kCrLf;
    text += iniSectionHeader(inner, QStringLiteral("Voice activity threshold"));
    // The thresholds are loaded through the shared-field access, like the switches, because frames
    // may run during the write.
    text += uwtStageValueLine(w, inner, &ps->Voiceactivitythresh, 15,
                              iniFloatText(TovixAlgCoreFieldLoad(&ps->Voiceactivitythresh)));
    text += kCrLf;
    text += iniSectionHeader(inner, QStringLiteral("Threshold for number of subbands with active noise"));
    text += uwtStageValueLine(w, inner, &ps->Subbandswithvoicethresh, 11,
                              QString::number(TovixAlgCoreFieldLoad(&ps->Subbandswithvoicethresh)));
    text += kCrLf;
    return text;
}
