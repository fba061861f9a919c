/*
 * Writes the settings text of the additional outputs and registers the recognizer and phone
 * spectra as signals. The constructor builds the speaker separation's child object and, if the
 * mixer is enabled, adds the signals, noting in m_bRegistered whether this worked.
 * generateIniText() then reads the core struct section by section, each optional section depending
 * on its enable switch, and hands the mixer's part to tovixAddoutMixerIniText(). That function
 * needs only the struct and no parameter object.
 */
#include "gui/speechenh/icc/addout_algstruct.h"
#include "ini/ini_line_break.h"

#include <cmath>

#include "core/common/limiter_hybrid_keys.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/addout.h"
#include "gui/speechenh/icc/spksep_algstruct.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

namespace
{

// Indents the subsections; the module's own header and its enable switches start at the left
// margin.
const QString kAddoutAlgstructIndent = QStringLiteral("   ");

// Lines of one plane of the mixer's selection: per output and input
// "   AddOut <plane word> <Kind><n> In<j> = <value>", an empty line after
// each output.
QString planeLines(const IniParamWriter& w, const tTovixAlgCoreSpeechenhIccAddoutput* ps, T_INT* const* ppiPlane)
{
    // Rows of the plane are outputs and columns are mixer inputs. With 2 outputs and 3 inputs this
    // gives 6 value lines and 2 empty ones; with no inputs only the empty line of each output
    // remains.
    QString text;
    for (int n = 0; n < ps->iNumOutputs; ++n)
    {
        for (int j = 0; j < ps->iNumMixerInputs; ++j)
            text += w.line(kAddoutAlgstructIndent, &ppiPlane[n][j]);
        text += kCrLf;
    }
    return text;
}

}  // namespace

QString tovixAddoutMixerIniText(const tTovixAlgCoreSpeechenhIccAddoutput* ps)
{
    // 1. / 2. / 3.
    QString text = iniSectionHeader(kAddoutAlgstructIndent, QStringLiteral("Mixer configuration"));
    // Three writers share the struct but use different parameter tables: this one for the single
    // values, the next for the arrays with one value per output, the last for the planes with one
    // value per output and input.
    const IniParamWriter w(TovixAlgCoreSpeechenhIccAddoutputGetType()->ppsTables[0], ps);
    text += w.line(kAddoutAlgstructIndent, &ps->bActiveAddOutMixer) + kCrLf;
    text += w.line(kAddoutAlgstructIndent, &ps->iNumMixerInputs) + kCrLf;
    // 4. / 5.
    text += kAddoutAlgstructIndent + QStringLiteral("% --- Output channel activation") + kCrLf;
    const IniParamWriter outputs(TovixAlgCoreSpeechenhIccAddoutputGetType()->ppsTables[1], ps);
    for (int n = 0; n < ps->iNumOutputs; ++n)
        text += outputs.line(kAddoutAlgstructIndent, &ps->pbOutputActive[n]);
    text += kCrLf;
    text += kAddoutAlgstructIndent + QStringLiteral("% --- Output channel gain (in dB)") + kCrLf;
    // The struct keeps the gain as a linear factor while the file shows dB, so the value is
    // converted and passed in as text: a factor of 1 gives 0 dB, 2 about 6.02 and 0.5 about -6.02.
    for (int n = 0; n < ps->iNumOutputs; ++n)
        text += outputs.lineWithValue(kAddoutAlgstructIndent, &ps->pfOutputGain[n],
                                      iniFixedText(20.0 * std::log10(double(ps->pfOutputGain[n])), 6, 2));
    text += kCrLf;
    // 6. - 11.
    const IniParamWriter selection(TovixAlgCoreSpeechenhIccAddoutputGetType()->ppsTables[TOVIX_ADDOUT_SELECTION_TABLE],
                                   ps);
    text += kAddoutAlgstructIndent + QStringLiteral("% --- Individual channel activations") + kCrLf;
    text += planeLines(selection, ps, ps->ppiInputActive);
    text += kAddoutAlgstructIndent + QStringLiteral("% --- Input type") + kCrLf;
    // These lines start with a percent sign and are comments in the file; they explain the numbers
    // that planeLines() writes below them.
    text += kAddoutAlgstructIndent + QStringLiteral("%         0 - Microphone input") + kCrLf;
    text +=
        kAddoutAlgstructIndent + QStringLiteral("%         1 - Echo and feedback cancelled microphone signal") + kCrLf;
    text += kAddoutAlgstructIndent + QStringLiteral("%         2 - Enhanced talker signal") + kCrLf;
    text += kAddoutAlgstructIndent + QStringLiteral("%         3 - Uncorrelated loudspeaker signal") + kCrLf;
    text += planeLines(selection, ps, ps->ppiInputType);
    text += kAddoutAlgstructIndent + QStringLiteral("% --- Selection mode") + kCrLf;
    text += kAddoutAlgstructIndent + QStringLiteral("%         0 - Channel selection") + kCrLf;
    text += kAddoutAlgstructIndent + QStringLiteral("%         1 - Talker selection") + kCrLf;
    text += kAddoutAlgstructIndent + QStringLiteral("%         2 - Loudspeaker selection") + kCrLf;
    // The mode does not filter what follows: microphone, talker and loudspeaker numbers are all
    // written for each input, so the choices of the modes not in use are kept as well.
    text += planeLines(selection, ps, ps->ppiSelectionMode);
    text += kAddoutAlgstructIndent + QStringLiteral("% --- Channel selection: microphone number") + kCrLf;
    text += planeLines(selection, ps, ps->ppiSelectionMicNumber);
    text += kAddoutAlgstructIndent + QStringLiteral("% --- Talker selection: row and position number") + kCrLf;
    // Not done with planeLines(), because row and position of one input belong together and the
    // empty line follows each pair instead of each output. 2 outputs with 3 inputs give 12 value
    // lines in 6 pairs.
    for (int n = 0; n < ps->iNumOutputs; ++n)
        for (int j = 0; j < ps->iNumMixerInputs; ++j)
        {
            text += selection.line(kAddoutAlgstructIndent, &ps->ppiSelectionTalkerRow[n][j]);
            text += selection.line(kAddoutAlgstructIndent, &ps->ppiSelectionTalkerPos[n][j]) + kCrLf;
        }
    text += kAddoutAlgstructIndent + QStringLiteral("% --- Channel selection: loudspeaker number") + kCrLf;
    text += planeLines(selection, ps, ps->ppiSelectionLspNumber);
    return text;
}

TovixAlgstructSpeechenhIccAddout::TovixAlgstructSpeechenhIccAddout(tTovixAlgCoreSpeechenhIccAddoutput* psAddout,
                                                                   TovixPlotterCategory* pParent)
    : m_ps(psAddout)
{
    tTovixAlgCoreSpeechenhIccAddoutput* ps = psAddout;
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Additional outputs"), pParent, true,
                                                               nullptr);
    // Comes before the mixer's early return, since the speaker separation does not depend on the
    // mixer.
    if (ps->bEnabledAddOutSpeakerSep && ps->psSpeakerSep != nullptr)
        m_pSpeakerSep = std::make_unique<TovixAlgstructSpeechenhIccAddoutSpeakerSep>(ps->psSpeakerSep, pCategory);
    // Set before the return below: with the mixer off there is nothing to register, and that
    // counts as success.
    m_bRegistered = true;
    if (!ps->bEnabledAddOutMixer)
        return;
    struct Entry
    {
        void* pv;
        int iRows;
        const char* pcName;
        const char* pcDescription;
    } entries[] = {
        {ps->ppcIccRecognizerOutSpec, ps->iNumRecognizerOut, "ppcIccRecognizerOutSpec", "Output recognizer spectra"},
        {ps->ppcIccPhoneOutSpec, ps->iNumPhoneOut, "ppcIccPhoneOutSpec", "Output phone spectra"}};
    for (const Entry& e : entries)
    {
        // An output kind without channels is passed over and does not count as a failure.
        if (e.iRows <= 0)
            continue;
        // The spectra are described as channels by subbands, the channel count being that of the
        // entry and the bin count common to both.
        const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_CHANNEL, e.iRows},
                                              {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}};
        // Any result other than 0 is a failure. It clears m_bRegistered and ends the constructor,
        // so the phone spectra are not tried once the recognizer spectra have failed.
        if (TovixAlgCoreSalAddSignal(e.pv, ps->psMemManagement, e.pcName, e.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, asDims) != 0)
        {
            m_bRegistered = false;
            return;
        }
    }
}

TovixAlgstructSpeechenhIccAddout::~TovixAlgstructSpeechenhIccAddout() = default;

QString TovixAlgstructSpeechenhIccAddout::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccAddoutput* ps = m_ps;
    // 1. - 3.
    QString text = iniSectionHeader(QString(),
                                    QStringLiteral("ICC module: additional outputs (network upling and recognizer output) "));
    const IniParamWriter sw(TovixAlgCoreSpeechenhIccAddoutputGetType()->ppsTables[TOVIX_ADDOUT_SWITCHES_TABLE], ps);
    text += sw.line(&ps->bActive) + kCrLf;
    const IniParamWriter w(TovixAlgCoreSpeechenhIccAddoutputGetType()->ppsTables[0], ps);
    // The switches are written as one block in this fixed order; going through their addresses
    // lets a single call serve all six, and the empty line comes only after the last.
    for (const T_BOOL* pb : {&ps->bEnabledAddOutMixer, &ps->bEnabledAddOutSpeakerSep, &ps->bEnabledSynFbPhoneOut,
                             &ps->bEnabledSynFbRecognizerOut, &ps->bEnabledLimiterPhone,
                             &ps->bEnabledLimiterRecognizer})
        text += w.line(pb);
    text += kCrLf;
    // 4.
    if (ps->bEnabledAddOutSpeakerSep && m_pSpeakerSep)
        text += m_pSpeakerSep->generateIniText();
    // 5.
    if (ps->bEnabledSynFbPhoneOut || ps->bEnabledSynFbRecognizerOut)
    {
        text += iniRuleLine(kAddoutAlgstructIndent);
        text += kAddoutAlgstructIndent + QStringLiteral("% Synthesis filter banks") + kCrLf;
        text += kAddoutAlgstructIndent +
                QStringLiteral("%     Note: The de-emphasis filter coefficients are defined in the synthesis filter "
                               "bank of the postprocessing.") +
                kCrLf;
        text += iniRuleLine(kAddoutAlgstructIndent);
        // The heading above depends on the enable switches alone, while each line also needs the
        // filter bank's struct, because its bActive is read through the pointer.
        if (ps->bEnabledSynFbPhoneOut && ps->psSynFbPhoneOut != nullptr)
            text += sw.line(kAddoutAlgstructIndent, &ps->psSynFbPhoneOut->bActive);
        if (ps->bEnabledSynFbRecognizerOut && ps->psSynFbRecognizerOut != nullptr)
            text += sw.line(kAddoutAlgstructIndent, &ps->psSynFbRecognizerOut->bActive);
        text += kCrLf;
    }
    // 6. / 7.  The thresholds in dB below full scale (the limiter's dB fields).
    struct Limiter
    {
        bool bEnabled;
        const tTovixAlgCoreCommonLimiterHybrid* ps;
        const char* pcTitle;
        const char* pcWord;
    } limiters[] = {{ps->bEnabledLimiterPhone != 0, ps->psLimiterPhone, "phone", "Phone"},
                    {ps->bEnabledLimiterRecognizer != 0, ps->psLimiterRecognizer, "recognizer", "Recognizer"}};
    for (const Limiter& l : limiters)
    {
        // A limiter is left out with its heading when it is switched off or has no struct; the
        // other one is still written.
        if (!l.bEnabled || l.ps == nullptr)
            continue;
        const QString word = QString::fromLatin1(l.pcWord);
        text += iniRuleLine(kAddoutAlgstructIndent);
        text += kAddoutAlgstructIndent +
                QStringLiteral("% Limiter (%1, thresholds in dB)").arg(QString::fromLatin1(l.pcTitle)) + kCrLf;
        text += iniRuleLine(kAddoutAlgstructIndent);
        // The switch "Active Limiter <word>", the thresholds
        // "Softlimiter<word>Threshold" (the limiter's keys of an owner).
        const IniParamWriter sw(TovixAlgCoreCommonLimiterHybridOwnerTable(), l.ps, QStringLiteral("Limiter ") + word);
        // Both writers use the same table and limiter and differ only in the word put into the
        // key: "Limiter Phone" leads to "Active Limiter Phone", while "Phone" leads to
        // "SoftlimiterPhoneThreshold". Inside the loop, sw is this limiter's writer and hides the
        // outer sw.
        const IniParamWriter tw(TovixAlgCoreCommonLimiterHybridOwnerTable(), l.ps, word);
        text += sw.line(kAddoutAlgstructIndent, &l.ps->bActive) + kCrLf;
        // Unlike the output gains of the mixer, the thresholds are already kept in dB and are
        // written without conversion.
        text += tw.line(kAddoutAlgstructIndent, &l.ps->fSoftThreshold);
        text += tw.line(kAddoutAlgstructIndent, &l.ps->fHardThreshold) + kCrLf;
    }
    // 8.
    if (ps->bEnabledAddOutMixer)
        text += tovixAddoutMixerIniText(ps);
    return text;
}
