// mixer.ini writer.

#include "gui/mixer/mixer_algstruct.h"
#include "ini/ini_line_break.h"

#include <cmath>

#include "core/mixer/mixer.h"
#include "gui/common/siggen.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{

// Used for the blank line ahead of the larger sections, while the other lines end with kCrLf.
// Replacing one by the other changes the bytes of the written file.
const QString kLf = QStringLiteral("\n");

QString line(const QString& text)
{
    return text + kCrLf;
}

// Width the input number of a pair key is justified to, so that the "="
// signs of a group line up; one less for output numbers of two digits.
int inputNumberWidth(int iGroup, int n)
{
    // Group name and width add up to the same column: Audio 5 + 10, Speechenh 9 + 6 and Siggen 6 +
    // 9 all give 15, so these groups line up with one another too. The remaining groups keep 10
    // and line up within themselves. A renamed group needs a new width.
    int w = 10;
    if (iGroup == TOVIX_MIXER_IN_SPEECHENH)
        w = 6;
    else if (iGroup == TOVIX_MIXER_IN_SIGGEN)
        w = 9;
    // The output number stands earlier in the key, so its second digit pushes the rest one place
    // to the right. Taking one blank away restores the column, for n up to 99.
    return n >= 10 ? w - 1 : w;
}

// The key of the element, its last number left-justified to the width.
QString keyWithNumber(const IniParamWriter& w, const void* pvElement, int iNumber, int iWidth)
{
    // iNumber supplies nothing but its digit count; the key text itself comes from the writer.
    // With width 6, number 3 gets 5 blanks and number 12 gets 4. A number as wide as the width or
    // wider leaves the key unpadded.
    const int iBlanks = iWidth - QString::number(iNumber).size();
    return iBlanks > 0 ? w.key(pvElement) + QString(iBlanks, QLatin1Char(' ')) : w.key(pvElement);
}

// The route switches or gains of every pair, one block per output kind that
// has outputs, one group of lines per input group.
QString pairBlocks(const tTovixAlgCoreMixer* ps, bool bGains)
{
    // Switches and gains share this loop, so both blocks of the file list the pairs in the same
    // order. The writer finds a key by element address, so pv below must point into the mixer's
    // own arrays.
    const IniParamWriter w(TovixAlgCoreMixerGetType()->ppsTables[0], ps);
    QString t;
    for (int iKind = 0; iKind < TOVIX_MIXER_NUM_OUT_KINDS; ++iKind)
    {
        const int iOutStart = TovixAlgCoreMixerKindStart(ps, iKind);
        const int iOuts = TovixAlgCoreMixerKindSize(ps, iKind);
        // A kind without outputs leaves no trace, not even the blank line that closes a block.
        if (iOuts <= 0)
            continue;
        for (int g = 0; g < TOVIX_MIXER_NUM_IN_GROUPS; ++g)
        {
            const int iInStart = TovixAlgCoreMixerGroupStart(ps, g);
            const int iIns = TovixAlgCoreMixerGroupSize(ps, g);
            if (iIns <= 0)
                continue;
            // Separates the groups within a block. The audio group gets no blank line before it;
            // any other group with inputs does, even if the audio group was empty and skipped.
            if (g != TOVIX_MIXER_IN_AUDIO)
                t += kCrLf;
            // The outputs run fastest: two inputs and two outputs come out as 0-0, 0-1, 1-0, 1-1.
            for (int k = 0; k < iIns; ++k)
                for (int n = 0; n < iOuts; ++n)
                {
                    // k and n count within the group and the kind, j and i across the whole mixer.
                    // With a group starting at input 8 and a kind starting at output 4, k = 1 and
                    // n = 2 address element [9][6]. The padding above needs the local numbers, the
                    // arrays need the global ones.
                    const int j = iInStart + k;
                    const int i = iOutStart + n;
                    // The two arrays have different element types, so both addresses are cast to a
                    // common pointer type for the conditional expression.
                    const void* pv = bGains ? static_cast<const void*>(&ps->ppfInToOutGain[j][i])
                                            : static_cast<const void*>(&ps->ppbInToOutActive[j][i]);
                    const QString key = keyWithNumber(w, pv, k, inputNumberWidth(g, n));
                    // The struct holds linear factors and the file holds decibels: a gain of 1 is
                    // written as 0 dB, 10 as 20 dB and 0.5 as about -6.02 dB.
                    const QString value =
                        bGains ? iniFixedText(20.0 * std::log10(double(ps->ppfInToOutGain[j][i])), 0, 2)
                               : iniBoolText(ps->ppbInToOutActive[j][i] != 0);
                    t += line(key + QStringLiteral(" = ") + value);
                }
        }
        t += kCrLf;
    }
    return t;
}

// Help text copied into the file as it stands. The keys of the real lines come from the parameter
// table, so a key renamed there has to be changed here by hand. The strings are read as Latin-1.
const char* const kRouteComments[] = {
    "%    - Audio     -> Loudspeaker   : ActiveOutLspNInAudioW          (N = loudspeaker N, audio in W )",
    "%    - Speechenh -> Loudspeaker   : ActiveOutLspNInSpeechenhX      (M = number of lsp output, speech enh. in X)",
    "%    - SonarLsp  -> Loudspeaker   : ActiveOutLspNInSonarLspY       (M = number of lsp output, Sonar Lsp. in Y)",
    "%    - SonarProj -> Loudspeaker   : ActiveOutLspNInSonarProjZ      (M = number of lsp output, Sonar Proj. in Z)",
    "%    - Audio     -> Reference     : ActiveOutRefMInAudioW          (N = reference output M, audio in W)",
    "%    - Speechenh -> Refereence    : ActiveOutRefMInSpeechenhX      (M = number of ref output, speech enh. in X)",
    "%    - SonarLsp  -> Reference     : ActiveOutRefMInSonarLspY       (M = number of ref output, Sonar Lsp. in Y)",
    "%    - SonarProj -> Reference     : ActiveOutRefMInSonarProjZ      (M = number of ref output, Sonar Proj. in Z)",
    "%    - Audio     -> Projector     : ActiveOutProjMInAudioW         (N = projector output M, audio in W)",
    "%    - Speechenh -> Projector     : ActiveOutProjMInSpeechenhX     (M = number of proj output, speech enh. in X)",
    "%    - SonarLsp  -> Projector     : ActiveOutProjMInSonarLspY      (M = number of proj output, Sonar Lsp. in Y)",
    "%    - SonarProj -> Projector     : ActiveOutProjMInSonarProjZ     (M = number of proj output, Sonar Proj. in Z)",
    "%    - Siggen    -> any output    : ActiveOut<kind>NInSiggenV      (V = signal generator channel V)",
};

// Counterpart of the list above for the gain keys; a new input group or output kind needs an entry
// in both.
const char* const kGainComments[] = {
    "%    - Audio     -> Loudspeaker   gain : GainOutLspNInAudioW          (N = loudspeaker N, audio in W )",
    "%    - Speechenh -> Loudspeaker   gain : GainOutLspNInSpeechenhX      (M = number of lsp output, speech enh. in X)",
    "%    - SonarLsp  -> Loudspeaker   gain : GainOutLspNInSonarLspY       (M = number of lsp output, Sonar Lsp. in Y)",
    "%    - SonarProj -> Loudspeaker   gain : GainOutLspNInSonarProjZ      (M = number of lsp output, Sonar Proj. in Z)",
    "%    - Audio     -> Reference     gain : GainOutRefMInAudioW          (N = reference output M, audio in W)",
    "%    - Speechenh -> Reference     gain : GainOutRefMInSpeechenhX      (M = number of ref output, speech enh. in X)",
    "%    - SonarLsp  -> Reference     gain : GainOutRefMInSonarLspY       (M = number of ref output, Sonar Lsp. in Y)",
    "%    - SonarProj -> Reference     gain : GainOutRefMInSonarProjZ      (M = number of ref output, Sonar Proj. in Z)",
    "%    - Audio     -> Projector     gain : GainOutProjMInAudioW         (N = projector output M, audio in W)",
    "%    - Speechenh -> Projector     gain : GainOutProjMInSpeechenhX     (M = number of proj output, speech enh. in X)",
    "%    - SonarLsp  -> Projector     gain : GainOutProjMInSonarLspY      (M = number of proj output, Sonar Proj. in Y)",
    "%    - SonarProj -> Projector     gain : GainOutProjMInSonarProjZ     (M = number of proj output, Sonar Proj. in Z)",
    "%    - Siggen    -> any output    gain : GainOut<kind>NInSiggenV      (V = signal generator channel V)",
};

}  // namespace

// The object registers itself even for a null struct; its file then consists of the header alone.
// The signal generator's object is made once, here, and its text becomes a section of the mixer's
// own file.
TovixAlgstructMixer::TovixAlgstructMixer(tTovixAlgCoreMixer* psMixer) : m_psMixer(psMixer)
{
    registerIniFile(this, QStringLiteral("Mixer module"), QStringLiteral("mixer.ini"));
    if (psMixer != nullptr && psMixer->bSiggenEnabled && psMixer->psSiggen != nullptr)
        m_pSiggen.reset(new TovixAlgstructCommonSiggen(psMixer->psSiggen, nullptr));
}

TovixAlgstructMixer::~TovixAlgstructMixer()
{
    // The registry was given this object's pointer, so the entry has to go before the object does.
    // At this point the members are still alive.
    unregisterIniFile(this);
}

QString TovixAlgstructMixer::generateIniText() const
{
    return generateIniText(QDateTime::currentDateTime());
}

// Takes the time as an argument, so the same settings and the same time give the same text. The
// struct is read live, without a copy.
QString TovixAlgstructMixer::generateIniText(const QDateTime& when) const
{
    QString t = iniFileHeader(QStringLiteral("Settings of the mixer module"), IniHeaderStyle::Standard, when);
    const tTovixAlgCoreMixer* ps = m_psMixer;
    if (ps == nullptr)
        return t;
    const QString rule = iniRuleLine(QString());

    t += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    const IniParamWriter w(TovixAlgCoreMixerGetType()->ppsTables[0], ps);
    t += w.line(&ps->bActive);
    t += w.line(&ps->bSiggenEnabled);
    t += w.line(&ps->iNumSiggenIn);
    t += kCrLf;

    t += rule;
    t += line(QStringLiteral("% Activations of the output channels (set to 'true' or 'false')"));
    t += line(QStringLiteral("% Available: "));
    t += line(QStringLiteral("%    - Loudspeaker : ActiveOutLspN (N = loudspeaker N)"));
    t += line(QStringLiteral("%    - Reference   : ActiveOutRefM (M = reference output M)"));
    t += line(QStringLiteral("%    - Projector   : ActiveOutProjM (M = reference output M)"));
    t += rule;
    // Outputs are stored kind after kind, so iStart + n is the index across the mixer while n
    // alone sets the padding.
    for (int iKind = 0; iKind < TOVIX_MIXER_NUM_OUT_KINDS; ++iKind)
    {
        const int iStart = TovixAlgCoreMixerKindStart(ps, iKind);
        const int iCount = TovixAlgCoreMixerKindSize(ps, iKind);
        for (int n = 0; n < iCount; ++n)
            t += line(keyWithNumber(w, &ps->pbOutActive[iStart + n], n, 6) + QStringLiteral(" = ") +
                      iniBoolText(ps->pbOutActive[iStart + n] != 0));
        // A blank line between kinds, written when the kind has outputs and more outputs follow
        // it. Four loudspeakers out of iNumOut = 4 give 0 + 4 < 4, so no line; with iNumOut = 6
        // there is one. The test relies on the projector being the last kind.
        if (iCount > 0 && iKind < TOVIX_MIXER_OUT_PROJ && iStart + iCount < ps->iNumOut)
            t += kCrLf;
    }

    t += kLf;
    t += rule;
    t += line(QStringLiteral("% Activations of each input / output channel combination (set to 'true' or 'false')"));
    t += line(QStringLiteral("% Available: "));
    for (const char* pc : kRouteComments)
        t += line(QString::fromLatin1(pc));
    t += rule;
    t += pairBlocks(ps, false);

    t += kLf;
    t += rule;
    t += line(QStringLiteral("% Gain of each input / output channel combination"));
    t += line(QStringLiteral("% Available: "));
    for (const char* pc : kGainComments)
        t += line(QString::fromLatin1(pc));
    t += rule;
    t += pairBlocks(ps, true);

    // Needs the live switch and the object made in the constructor. Switching the generator off
    // drops the section; switching it on after construction does not add one.
    if (ps->bSiggenEnabled && m_pSiggen)
    {
        t += kLf;
        t += rule;
        t += line(QStringLiteral("% Signal generator "));
        t += rule;
        t += m_pSiggen->generateIniText();
        t += kCrLf;
    }
    return t;
}
