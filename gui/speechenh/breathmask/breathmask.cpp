/*
 * Writes speechenh_breathmask.ini from the live breathing mask module and registers its plot
 * categories and spectra. The top object builds one child object for each of the pre-processing,
 * signal enhancement and post-processing stages that the core has, and these in turn wrap the
 * submodules they find. Its generateIniText() first writes the enable switches of the stages and
 * the main parameters, then appends the texts of the children in processing order. The objects
 * keep plain pointers into the core structures and read the values when the text is generated, so
 * the core module must outlive them. Most lines are found by the address of the element in the
 * parameter table of its owner, so a caller has to pass the live element and not a copy.
 */
#include "gui/speechenh/breathmask/breathmask.h"
#include "ini/ini_line_break.h"

#include <cmath>

#include "core/common/limiter.h"
#include "core/common/limiter_cubic.h"
#include "core/common/limiter_hybrid.h"
#include "core/runtime/module_type.h"
#include "core/runtime/sal.h"
#include "core/speechenh/breathmask/breathmask.h"
#include "core/speechenh/breathmask/eq.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/postproc.h"
#include "core/speechenh/breathmask/preproc.h"
#include "core/speechenh/breathmask/radiosigenh.h"
#include "core/speechenh/breathmask/sigenh.h"
#include "gui/common/agc.h"
#include "gui/common/biquad.h"
#include "gui/common/compressor_params.h"
#include "gui/speechenh/breathmask/eq.h"
#include "gui/speechenh/breathmask/micsigenh.h"
#include "gui/speechenh/breathmask/radiosigenh.h"
#include "ini/equalizer_sections.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

namespace
{


// "%" and 113 dashes after the indent (the dash count does not shrink).
QString rule(const QString& indent)
{
    // The line end is included, so callers join rules directly and add kCrLf just to the title
    // between them. With an indent of three the line is 117 characters wide, without one 114.
    return indent + QLatin1Char('%') + QString(113, QLatin1Char('-')) + kCrLf;
}

QString flag(T_BOOL b)
{
    // Any nonzero value of the core's flag type counts as set.
    return iniBoolText(b != 0);
}

QString right(int n, int w)
{
    // Pads but never cuts: right(64, 3) gives " 64", while right(1024, 3) stays "1024".
    return QString::number(n).rightJustified(w, QLatin1Char(' '));
}

// The line of the element at pvElement of the owner, the key, its spelling
// and column from the table of the owner's module type; the value as the
// table writes it (wline) or as given (vline).
QString wline(const tTovixAlgCoreModuleType* psType, const void* pvOwner, const QString& indent,
              const void* pvElement)
{
    // Looks in the first table of the type, so pvElement has to be an element which that table
    // describes for pvOwner. The line brings its own line end; callers add kCrLf where a blank
    // line is to follow.
    return IniParamWriter(psType->ppsTables[0], pvOwner).line(indent, pvElement);
}

QString vline(const tTovixAlgCoreModuleType* psType, const void* pvOwner, const QString& indent,
              const void* pvElement, const QString& value)
{
    // The text is used as passed, so the caller must take it from the same element that pvElement
    // points to; nothing here ties the two together.
    return IniParamWriter(psType->ppsTables[0], pvOwner).lineWithValue(indent, pvElement, value);
}

// A value as its entry writes it (six significant digits), right-aligned in
// three characters.
QString right3(const QString& value)
{
    // "-6" becomes " -6", while a longer text such as "-12.5" is kept whole and simply runs past
    // the column.
    return value.rightJustified(3, QLatin1Char(' '));
}

}  // namespace

// ------------------------------------------------------------ pre-processing

TovixAlgstructSpeechenhBreathmaskPreproc::TovixAlgstructSpeechenhBreathmaskPreproc(
    tTovixAlgCoreSpeechenhBreathmaskPreproc* ps)
    : m_ps(ps)
{
    // The order loudspeaker, microphone, radio, dialog is shared with kTitles and kKeys in
    // generateIniText(), which use the same index. A change here has to be made in all three
    // arrays.
    tTovixAlgCoreCommonBiquad* const aps[4] = {ps->psHighpassLsp, ps->psHighpassMic, ps->psHighpassRadio,
                                               ps->psHighpassTts};
    // A high-pass that the core did not create leaves its slot empty, and generateIniText() skips
    // that slot.
    for (int i = 0; i < 4; ++i)
        if (aps[i] != nullptr)
            m_apHighpass[i].reset(new TovixAlgstructCommonBiquad(aps[i]));
}

TovixAlgstructSpeechenhBreathmaskPreproc::~TovixAlgstructSpeechenhBreathmaskPreproc() = default;

QString TovixAlgstructSpeechenhBreathmaskPreproc::generateIniText() const
{
    const QString I3 = QStringLiteral("   "), I6 = QStringLiteral("      ");
    QString text;
    // 1.
    text += iniSectionHeader(I3, QStringLiteral("Preprocessing module activation"));
    // Written even if the stage has no submodules, so the stage's switch is never missing from its
    // text.
    text += wline(TovixAlgCoreSpeechenhBreathmaskPreprocGetType(), m_ps, I3, &m_ps->bActive) + kCrLf;
    // 2.
    const bool bFb = m_ps->psAnaFbLsp != nullptr;
    bool bAny = bFb;
    for (const auto& p : m_apHighpass)
        bAny = bAny || p != nullptr;
    // Without any high-pass or filterbank the text ends after the activation line, so no heading
    // stands over an empty block.
    if (!bAny)
        return text;
    text += rule(I3) + I3 + QStringLiteral("% Activate preprocessing modules") + kCrLf + rule(I3);
    static const char* const kTitles[4] = {"Highpass for loudspeaker", "Highpass for microphone",
                                           "Highpass for radio", "Highpass for dialog"};
    static const char* const kKeys[4] = {"Preproc Highpass Lsp ", "Preproc Highpass Mic ", "Preproc Highpass Radio ",
                                         "Preproc Highpass Tts "};
    for (int i = 0; i < 4; ++i)
    {
        if (m_apHighpass[i] == nullptr)
            continue;
        text += iniSectionHeader(I6, QString::fromLatin1(kTitles[i]));
        // With its section count, which its tab edits and the cascade reads.
        text += m_apHighpass[i]->writeBiquadIniSection(QString(), QString::fromLatin1(kKeys[i]), I6, true, true);
    }
    // The analysis filterbank has no wrapper object of its own, so its switch is written straight
    // from the core structure.
    if (bFb)
    {
        text += iniSectionHeader(I6, QStringLiteral("Preproc analysis filterbank"));
        // The switch lies in the filterbank's structure, but its key comes from the table of the
        // pre-processing, hence m_ps as the owner. The value is passed in as text.
        text += vline(TovixAlgCoreSpeechenhBreathmaskPreprocGetType(), m_ps, I6, &m_ps->psAnaFbLsp->bActive,
                      flag(m_ps->psAnaFbLsp->bActive));
    }
    text += kCrLf;
    return text;
}

// ----------------------------------------------------------- post-processing

TovixAlgstructSpeechenhBreathmaskPostproc::TovixAlgstructSpeechenhBreathmaskPostproc(
    tTovixAlgCoreSpeechenhBreathmaskPostproc* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // The AGC object is created empty and gets its core module through registerAgcPlotSignals().
    // The two calls belong together, since generateIniText() later hands over nothing but this
    // object.
    if (ps->psAgc != nullptr)
    {
        m_pAgc.reset(new TovixAlgstructCommonAgc());
        registerAgcPlotSignals(m_pAgc.get(), ps->psAgc, pCategory);
    }
    if (ps->psNdgc != nullptr)
    {
        // The common AGC object always adds its plot node; under a category
        // of its own it cannot clash with the AGC's node (nor become a
        // top-level node of the plot tree).
        m_pNdgc.reset(new TovixAlgstructCommonAgc());
        // With no parent category none is created here either, and null is passed on; the gain
        // control itself is still registered.
        TovixPlotterCategory* pNdgc =
            pCategory != nullptr
                ? new TovixPlotterCategory(QStringLiteral("Noise dependent gain control"), pCategory, true, nullptr)
                : nullptr;
        registerAgcPlotSignals(m_pNdgc.get(), ps->psNdgc, pNdgc);
    }
    if (ps->psTdEqLoudsp != nullptr)
        m_pEqLoudsp.reset(new TovixAlgstructCommonEqualizerPeak(ps->psTdEqLoudsp));
    if (ps->psTdEqRadio != nullptr)
        m_pEqRadio.reset(new TovixAlgstructCommonEqualizerPeak(ps->psTdEqRadio));
}

TovixAlgstructSpeechenhBreathmaskPostproc::~TovixAlgstructSpeechenhBreathmaskPostproc() = default;

QString TovixAlgstructSpeechenhBreathmaskPostproc::generateIniText() const
{
    const tTovixAlgCoreSpeechenhBreathmaskPostproc* ps = m_ps;
    const QString I3 = QStringLiteral("   "), I6 = QStringLiteral("      ");
    QString text;
    // 1.
    text += iniSectionHeader(I3, QStringLiteral("Postprocessing module activation"));
    text += wline(TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), ps, I3, &ps->bActive) + kCrLf;
    // 2.
    const bool bAny = ps->psNdgc || ps->psAgc || ps->psSynFbLsp || ps->psTdEqLoudsp || ps->psTdEqRadio ||
                      ps->psGain || ps->psLimiterLsp;
    // The test looks at the core pointers and not at the wrapper objects, because the synthesis
    // filterbank, the gain and the limiter have no wrapper and would otherwise be overlooked.
    if (!bAny)
        return text;
    text += iniSectionHeader(I6, QStringLiteral("Submodules")) + kCrLf;
    // Both gain controls go through the same writer, and only "Lsp" and "Radio" tell their entries
    // apart. Each text must therefore stay with its object: the noise dependent one is the
    // loudspeaker's, the AGC is the radio's.
    if (m_pNdgc != nullptr)
        text += writeAgcIniSection(m_pNdgc.get(), QStringLiteral("Postproc"), QStringLiteral("Lsp"), I6) + kCrLf;
    if (m_pAgc != nullptr)
        text += writeAgcIniSection(m_pAgc.get(), QStringLiteral("Postproc"), QStringLiteral("Radio"), I6) + kCrLf;
    if (ps->psSynFbLsp != nullptr)
    {
        text += iniSectionHeader(I6, QStringLiteral("Synthesis filterbank activation"));
        // As with the analysis filterbank, the switch belongs to the filterbank's structure while
        // its key is taken from the table of the enclosing stage.
        text += vline(TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), ps, I6, &ps->psSynFbLsp->bActive,
                      flag(ps->psSynFbLsp->bActive)) +
                kCrLf;
    }
    // The two equalizers share one writer and the same channel text; the prefixes "Postproc
    // Loudspeaker " and "Postproc Radio " keep their keys distinct.
    if (m_pEqLoudsp != nullptr)
    {
        text += iniSectionHeader(I6, QStringLiteral("Time domain equalizer for loudspeaker"));
        text += m_pEqLoudsp->writeEqualizerPeakIniSection(QString(), QStringLiteral("Channel "),
                                                          QStringLiteral("Postproc Loudspeaker "), I6) +
                kCrLf;
    }
    if (m_pEqRadio != nullptr)
    {
        text += iniSectionHeader(I6, QStringLiteral("Time domain equalizer for radio activation"));
        text += m_pEqRadio->writeEqualizerPeakIniSection(QString(), QStringLiteral("Channel "),
                                                         QStringLiteral("Postproc Radio "), I6) +
                kCrLf;
    }
    if (const tTovixAlgCoreSpeechenhBreathmaskPostprocGain* psGain = ps->psGain)
    {
        text += iniSectionHeader(I6, QStringLiteral("Gain activation and parameters"));
        // One writer serves the whole section, both to convert a gain through w.value() and to
        // write its line. A factor of 1 is 0 dB and is written as "  0"; a factor of 2 gives
        // "6.0206", which is longer than three characters and stays as it is.
        const IniParamWriter w(TovixAlgCoreSpeechenhBreathmaskPostprocGainGetType()->ppsTables[0], psGain);
        text += w.line(I6, &psGain->bActive) + kCrLf;
        // The level change in dB (20 log10 of the factor), right-aligned in three
        // characters.
        for (int i = 0; i < psGain->iNumLspOut; ++i)
            text += w.lineWithValue(I6, &psGain->pfGain[i], right3(w.value(&psGain->pfGain[i])));
        // The radio gains have their own array and their own count, so the two loops must not
        // share a bound.
        for (int i = 0; i < psGain->iNumRadioOut; ++i)
            text += w.lineWithValue(I6, &psGain->pfGainRadio[i], right3(w.value(&psGain->pfGainRadio[i])));
        text += kCrLf;
    }
    if (ps->psLimiterLsp != nullptr)
    {
        const tTovixAlgCoreCommonLimiter* psLim = ps->psLimiterLsp;
        text += iniSectionHeader(I6, QStringLiteral("Limiter activation and parameters"));
        // The limiter's own keys under the section's prefix; the settings
        // line up at one column, the switch does not.
        const QString limiterPrefix = QStringLiteral("Postproc Limiter");
        // Six characters of indent plus 41 give column 47, used for every limiter setting below,
        // including those of the hybrid and cubic limiters.
        const int iColumn = I6.length() + 41;
        const IniParamWriter w(TovixAlgCoreCommonLimiterGetType()->ppsTables[0], psLim, limiterPrefix);
        text += w.lineWithValue(I6, &psLim->bActive, flag(psLim->bActive), 0) + kCrLf;
        // Both enable switches and the default limiter are written whatever their values, while
        // the thresholds and scales below appear just for a limiter that is enabled.
        text += w.lineWithValue(I6, &psLim->bCubicLimiterEnabled, flag(psLim->bCubicLimiterEnabled), iColumn);
        text += w.lineWithValue(I6, &psLim->bHybridLimiterEnabled, flag(psLim->bHybridLimiterEnabled), iColumn);
        text += w.lineWithValue(I6, &psLim->iDefaultLimiter, QString::number(psLim->iDefaultLimiter), iColumn);
        // The switch alone is not enough: the structure is read in this block, so it must exist as
        // well.
        if (psLim->bHybridLimiterEnabled && psLim->psHybridLimiter != nullptr)
        {
            const tTovixAlgCoreCommonLimiterHybrid* psHybrid = psLim->psHybridLimiter;
            // The hybrid limiter has its own parameter table and so needs its own writer. It gets
            // the same prefix, which keeps its keys in the limiter's group.
            const IniParamWriter wHybrid(TovixAlgCoreCommonLimiterHybridGetType()->ppsTables[0], psHybrid,
                                         limiterPrefix);
            text += wHybrid.lineWithValue(I6, &psHybrid->fSoftThreshold,
                                          right3(wHybrid.value(&psHybrid->fSoftThreshold)), iColumn);
            text += wHybrid.lineWithValue(I6, &psHybrid->fHardThreshold,
                                          right3(wHybrid.value(&psHybrid->fHardThreshold)), iColumn);
        }
        // Independent of the hybrid block: if both limiters are enabled, both sets of parameters
        // are written, the hybrid one first.
        if (psLim->bCubicLimiterEnabled && psLim->psCubicLimiter != nullptr)
        {
            const tTovixAlgCoreCommonLimiterCubic* psCubic = psLim->psCubicLimiter;
            const IniParamWriter wCubic(TovixAlgCoreCommonLimiterCubicGetType()->ppsTables[0], psCubic,
                                        limiterPrefix);
            text += wCubic.lineWithValue(I6, &psCubic->fMaxInputScale, right3(wCubic.value(&psCubic->fMaxInputScale)),
                                         iColumn);
            text += wCubic.lineWithValue(I6, &psCubic->fMaxOutputScale,
                                         right3(wCubic.value(&psCubic->fMaxOutputScale)), iColumn) +
                    kCrLf;
        }
    }
    return text;
}

// ------------------------------------------------------- signal enhancement

TovixAlgstructSpeechenhBreathmaskSigenh::TovixAlgstructSpeechenhBreathmaskSigenh(
    tTovixAlgCoreSpeechenhBreathmaskSigenh* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // Created before the submodules because the microphone and radio objects are given it as the
    // parent for their plots. It exists even if neither of them does.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Signal enhancement"), pParent, true, nullptr);
    if (ps->psMicsigenh != nullptr)
        m_pMic.reset(new TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh(ps->psMicsigenh, m_pCategory));
    if (ps->psRadiosigenh != nullptr)
        m_pRadio.reset(new TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh(ps->psRadiosigenh, m_pCategory));
    if (ps->psEq != nullptr)
    {
        // m_pEq stands for the equalizer and combiner module as a whole, while m_apFdEq holds one
        // object for each single equalizer inside it.
        m_pEq.reset(new TovixAlgstructSpeechenhBreathmaskSigenhEq(ps->psEq));
        for (int e = 0; e < TOVIX_BREATHMASK_EQ_COUNT; ++e)
        {
            // The slot function returns the address of the pointer, hence the extra dereference.
            // The result may be null, which is tested before it is wrapped.
            tTovixAlgCoreCommonFdEqualizer* psEq = *TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(ps->psEq, e);
            // An equalizer that is not enabled gets no object even if its structure exists, and so
            // it is left out of the ini text.
            if (*TovixAlgCoreSpeechenhBreathmaskSigenhEqEnabled(ps->psEq, e) && psEq != nullptr)
                m_apFdEq[e].reset(new TovixAlgstructCommonFdEqualizer(psEq));
        }
    }
}

TovixAlgstructSpeechenhBreathmaskSigenh::~TovixAlgstructSpeechenhBreathmaskSigenh() = default;

QString TovixAlgstructSpeechenhBreathmaskSigenh::generateIniText() const
{
    const QString I3 = QStringLiteral("   "), I6 = QStringLiteral("      ");
    QString text;
    // 1.
    text += iniSectionHeader(I3, QStringLiteral("Signal enhancement module activation"));
    text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhGetType(), m_ps, I3, &m_ps->bActive) + kCrLf;
    // 2.
    if (m_pMic != nullptr)
        text += m_pMic->generateIniText();
    if (m_pRadio != nullptr)
        text += m_pRadio->generateIniText();
    // 3.
    if (m_ps->psTtssigenh != nullptr)
    {
        // The TTS part contributes nothing but its switch, so it is written directly here with the
        // table of its own type.
        text += iniSectionHeader(I6, QStringLiteral("Tts signal enhancement module activation"));
        text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhGetType(), m_ps->psTtssigenh, I6,
                      &m_ps->psTtssigenh->bActive) +
                kCrLf;
    }
    // 4.
    if (m_ps->psEq != nullptr)
    {
        text += iniSectionHeader(I6, QStringLiteral("Equalizer and combiner module activation"));
        text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType(), m_ps->psEq, I6, &m_ps->psEq->bActive) +
                kCrLf;
        // Loudspeaker, radio in, radio out, TTS, recognizer.
        struct Row
        {
            int e;
            const char* pcKey;
        };
        // This list alone fixes the order in the file, and r.e selects the matching slot of
        // m_apFdEq. An equalizer added to the core needs a row here too, otherwise it is wrapped
        // by the constructor but never written.
        const Row rows[] = {{TOVIX_BREATHMASK_EQ_LSP, "Sigenh Eq Lsp "},
                            {TOVIX_BREATHMASK_EQ_RADIOIN, "Sigenh Eq RadioIn "},
                            {TOVIX_BREATHMASK_EQ_RADIOOUT, "Sigenh Eq RadioOut "},
                            {TOVIX_BREATHMASK_EQ_TTS, "Sigenh Eq Tts "},
                            {TOVIX_BREATHMASK_EQ_RECOG, "Sigenh Eq Recog "}};
        // The heading below is written only if at least one equalizer has an object, so it never
        // stands alone.
        bool bAny = false;
        for (const auto& p : m_apFdEq)
            bAny = bAny || p != nullptr;
        if (bAny)
        {
            text += kCrLf + iniSectionHeader(I6, QStringLiteral("Activate frequency domain equalizer"));
            for (const Row& r : rows)
            {
                const TovixAlgstructCommonFdEqualizer* p = m_apFdEq[r.e].get();
                if (p == nullptr)
                    continue;
                // The switch is read from the equalizer's structure, but its key is looked up in
                // the table of the enclosing module, which is therefore passed as the owner.
                text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType(), m_ps->psEq, I6,
                              &p->equalizer()->bActive);
                text += p->writeFdEqualizerIniSection(QString(), QString(), QString::fromLatin1(r.pcKey), I6);
            }
        }
        // The remaining settings of the equalizer and combiner module follow after the single
        // equalizers.
        if (m_pEq != nullptr)
            text += m_pEq->generateIniText();
    }
    // 5.
    text += kCrLf;
    return text;
}

// ----------------------------------------------------------------------- top

TovixAlgstructSpeechenhBreathmask::TovixAlgstructSpeechenhBreathmask(tTovixAlgCoreSpeechenhBreathmask* ps,
                                                                     TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // 1.
    registerIniFile(this, QStringLiteral("   Breathing mask system"), QStringLiteral("speechenh_breathmask.ini"));
    // 2.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Breathing mask"), pParent, true, nullptr);
    // 3.
    if (ps->psPreproc != nullptr)
        m_pPre.reset(new TovixAlgstructSpeechenhBreathmaskPreproc(ps->psPreproc));
    if (ps->psSigenh != nullptr)
        m_pSig.reset(new TovixAlgstructSpeechenhBreathmaskSigenh(ps->psSigenh, m_pCategory));
    if (ps->psPostproc != nullptr)
        m_pPost.reset(new TovixAlgstructSpeechenhBreathmaskPostproc(ps->psPostproc, m_pCategory));
    // 4.
    struct Spectrum
    {
        // Untyped, so that one list can hold both spectra; the element type is stated separately
        // in the registration call.
        void* pv;
        const char* pcName;
        const char* pcDescription;
        int iChannels;
    };
    const Spectrum spectra[] = {{ps->ppcLspOut, "ppcLspOut", "LspPsd", ps->iNumLspOut},
                                {ps->ppcMicIn, "ppcMicIn", "MicPsd", ps->iNumMicIn}};
    // Stays true only if both spectra are registered. A failure of one does not end the loop, so
    // the other is still offered for plotting.
    m_bSignals = true;
    for (const Spectrum& s : spectra)
    {
        // The channel comes first and the subband second. Two microphones with 129 bins, for
        // example, are described as 2 by 129. The number 2 in the call below is the count of these
        // dimensions.
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, s.iChannels},
                                               {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}};
        if (TovixAlgCoreSalAddSignal(s.pv, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                                     TOVIX_SAL_SCALE_DB, TOVIX_SAL_DOMAIN_FREQUENCY, 2, asDims) != 0)
            m_bSignals = false;
    }
}

TovixAlgstructSpeechenhBreathmask::~TovixAlgstructSpeechenhBreathmask()
{
    // Undoes the registration of the constructor. The body of a destructor runs before the members
    // are destroyed, so the object leaves the list while its child objects still exist.
    unregisterIniFile(this);
}

QString TovixAlgstructSpeechenhBreathmask::generateIniText() const
{
    const tTovixAlgCoreSpeechenhBreathmask* ps = m_ps;
    const QString I3 = QStringLiteral("   "), I6 = QStringLiteral("      ");
    // The type is fetched once, because the top module's own lines are spread over the whole
    // function.
    const tTovixAlgCoreModuleType* psTop = TovixAlgCoreSpeechenhBreathmaskGetType();
    QString text;
    // 1.
    text += iniFileHeader(QStringLiteral("Settings of the breathing mask module")) + kCrLf;
    // 2.
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    text += wline(psTop, ps, QString(), &ps->bActive) + kCrLf;
    // 3.
    text += rule(QString()) + QStringLiteral("% Enable breathing mask modules") + kCrLf + rule(QString());
    // These three switches are written whether or not the stages exist, since they lie in the top
    // structure. The finer switches below lie in the structures of the stages and need those to be
    // present.
    text += wline(psTop, ps, QString(), &ps->bPreprocEnabled);
    text += wline(psTop, ps, QString(), &ps->bSigenhEnabled);
    text += wline(psTop, ps, QString(), &ps->bPostprocEnabled) + kCrLf;
    // 4.
    if (const tTovixAlgCoreSpeechenhBreathmaskPreproc* p = ps->psPreproc)
    {
        // The enable switches of all stages are gathered in this first part of the file; the
        // activation and settings of each stage follow at the end, from the child objects.
        text += rule(I3) + I3 + QStringLiteral("% Enable preprocessing modules") + kCrLf + rule(I3);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPreprocGetType(), p, I3, &p->bHighpassLspEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPreprocGetType(), p, I3, &p->bHighpassMicEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPreprocGetType(), p, I3, &p->bHighpassRadioEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPreprocGetType(), p, I3, &p->bHighpassTtsEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPreprocGetType(), p, I3, &p->bAnaFbEnabled) + kCrLf;
    }
    // 5.
    if (const tTovixAlgCoreSpeechenhBreathmaskSigenh* s = ps->psSigenh)
    {
        text += rule(I3) + I3 + QStringLiteral("% Enable signal enhancement modules") + kCrLf + rule(I3);
        text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhGetType(), s, I3, &s->bEqEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhGetType(), s, I3, &s->bMicsigenhEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhGetType(), s, I3, &s->bRadiosigenhEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhGetType(), s, I3, &s->bTtssigenhEnabled) + kCrLf;
        // Reached only inside the signal enhancement block, because the pointer lies in that
        // structure. The indent of six marks the level below the stage.
        if (const tTovixAlgCoreSpeechenhBreathmaskMicsigenh* m = s->psMicsigenh)
        {
            text += rule(I6) + I6 + QStringLiteral("% Enable microphone signal enhancement modules") + kCrLf +
                    rule(I6);
            text += wline(TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType(), m, I6, &m->bNoiseestEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType(), m, I6, &m->bFeedbackestEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType(), m, I6, &m->bBreathdetEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType(), m, I6, &m->bNoisefeedbsuppEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType(), m, I6, &m->bSpecshiftEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType(), m, I6, &m->bSpeccompEnabled) + kCrLf;
        }
        if (const tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* r = s->psRadiosigenh)
        {
            text += rule(I6) + I6 + QStringLiteral("% Enable radio signal enhancement modules") + kCrLf + rule(I6);
            text += wline(TovixAlgCoreSpeechenhBreathmaskRadiosigenhGetType(), r, I6, &r->bBandwidthextEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskRadiosigenhGetType(), r, I6, &r->bNoisesuppEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskRadiosigenhGetType(), r, I6, &r->bNoiseestEnabled) + kCrLf;
        }
        if (const tTovixAlgCoreSpeechenhBreathmaskSigenhEq* e = s->psEq)
        {
            text += iniSectionHeader(I6, QStringLiteral("Enable frequency domain equalizer"));
            // Radio out stands before radio in here, the reverse of the order in which the signal
            // enhancement object writes the equalizers themselves.
            text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType(), e, I6, &e->bEqLspEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType(), e, I6, &e->bEqRadiooutEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType(), e, I6, &e->bEqRadioinEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType(), e, I6, &e->bEqTtsEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType(), e, I6, &e->bEqRecogEnabled);
            text += wline(TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType(), e, I6, &e->bMixerEnabled) + kCrLf;
        }
    }
    // Written in both cases, so that a saved file restores it.
    text += wline(psTop, ps, I3, &ps->bBasestationEnabled) + kCrLf;
    // 6.
    if (const tTovixAlgCoreSpeechenhBreathmaskPostproc* p = ps->psPostproc)
    {
        // As for the other stages, these switches are left out when the core has no
        // post-processing structure to read them from.
        text += rule(I3) + I3 + QStringLiteral("% Enable postprocessing modules") + kCrLf + rule(I3);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), p, I3, &p->bTdEqLoudspEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), p, I3, &p->bTdEqRadioEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), p, I3, &p->bAgcEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), p, I3, &p->bNdgcEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), p, I3, &p->bGainEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), p, I3, &p->bLimiterEnabled);
        text += wline(TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), p, I3, &p->bSynfbEnabled) + kCrLf;
    }
    // 7.
    text += rule(QString()) + QStringLiteral("% Breathing mask main parameters ") + kCrLf + rule(QString());
    // The sample rates are written at their natural length, without the padding that the integer
    // parameters below receive.
    text += vline(psTop, ps, QString(), &ps->fSampleRate, iniFloatText(ps->fSampleRate));
    text += vline(psTop, ps, QString(), &ps->fSampleRateTts, iniFloatText(ps->fSampleRateTts)) + kCrLf;
    // 8.
    text += QStringLiteral("% --- General filterbank parameters") + kCrLf;
    // Right-aligned to three characters, so 64 and 256 end in the same column, while a size of
    // 1024 is written in full and reaches one character further.
    text += vline(psTop, ps, QString(), &ps->iFrameshift, right(ps->iFrameshift, 3));
    text += vline(psTop, ps, QString(), &ps->iFrameshiftTts, right(ps->iFrameshiftTts, 3));
    text += vline(psTop, ps, QString(), &ps->iFftSize, right(ps->iFftSize, 3));
    // The window length is a member of the post-processing structure, so its key comes from that
    // table although it is listed with the main parameters. Without that stage the line is left
    // out.
    if (ps->psPostproc != nullptr)
        text += vline(TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), ps->psPostproc, QString(),
                      &ps->psPostproc->iWindowLengthSynthesisFilterbank,
                      right(ps->psPostproc->iWindowLengthSynthesisFilterbank, 3));
    text += kCrLf;
    // 9.
    text += QStringLiteral("% --- Signal channels") + kCrLf;
    // Holds addresses and not values, because vline() finds the key by the address of the element;
    // copies of the counts could not be matched to their entries.
    const T_INT* const counts[] = {&ps->iNumMicIn,   &ps->iNumRadioIn,   &ps->iNumTtsIn,
                                   &ps->iNumLspOut,  &ps->iNumLspIn,     &ps->iNumRadioOut,
                                   &ps->iNumRecognizerOut, &ps->iNumPreDeEmphaseBiquads};
    // The array order is the order of the lines in the file. Two characters are enough to align
    // counts up to 99.
    for (const T_INT* piCount : counts)
        text += vline(psTop, ps, QString(), piCount, right(*piCount, 2));
    text += wline(psTop, ps, QString(), &ps->bLowDelayProcessingEnabled) +
            kCrLf;
    // 10.
    if (m_pPre != nullptr)
        text += m_pPre->generateIniText();
    // The test is on the child object and not on the core pointer, since the child holds the
    // wrappers that produce the text. The stages keep the order pre-processing, signal
    // enhancement, post-processing.
    if (m_pSig != nullptr)
        text += m_pSig->generateIniText();
    if (m_pPost != nullptr)
        text += m_pPost->generateIniText();
    return text;
}
