/*
 * Builds the plotter tree and the settings text of the public address system from the module's
 * live core structures. The top object creates one helper per enabled and existing part; signal
 * enhancement and the top object also register signals with the signal layer and then build
 * scenarios that find these signals again by their data pointers. The settings text is put
 * together on request: the top object writes the header and its own entries, then appends the text
 * of pre-processing, signal enhancement and post-processing in that order. All values are read
 * from the core at that moment, so the core structures must outlive these objects.
 */
#include "gui/speechenh/pas/pas_algstruct.h"
#include "gui/speechenh/icc/part_switch.h"
#include "gui/speechenh/icc/synfb_lsp_text.h"
#include "ini/ini_line_break.h"

#include "core/common/limiter_hybrid.h"
#include "core/common/noiseest.h"
#include "core/runtime/module_type.h"
#include "core/runtime/sal.h"
#include "core/speechenh/pas/noisered.h"
#include "core/speechenh/pas/pas.h"
#include "core/speechenh/pas/postproc.h"
#include "core/speechenh/pas/preproc.h"
#include "core/speechenh/pas/roomeffects.h"
#include "core/speechenh/pas/sigenh.h"
#include "core/speechenh/pas/vad.h"
#include "core/speechenh/speechenh.h"
#include "gui/common/biquad.h"
#include "gui/common/compressor_params.h"
#include "gui/common/noiseest.h"
#include "ini/equalizer_sections.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// The comment lines written further down spell the same three blanks out in their literals, so a
// change of the indent has to be made there as well.
const QString kPasAlgstructIndent = QStringLiteral("   ");

// Any nonzero byte counts as true, so a T_BOOL holding 2 is written like one holding 1.
QString pasAlgstructB(T_BOOL v)
{
    return iniBoolText(v != 0);
}

// The key has to bring its own " = ", because nothing is put between key and value. It serves
// entries whose key text does not come from a parameter table.
QString pasAlgstructLine(const QString& key, const QString& value)
{
    return key + value + kCrLf;
}

// Pads on the left but does not cut: with width 3, "6" becomes two blanks and "6", while "-12.5"
// stays as it is and makes the line longer.
QString w(const QString& text, int width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

// A writer over every parameter table of the module type.
IniParamWriter pasAlgstructWriterOf(const tTovixAlgCoreModuleType* psType, const void* pvOwner)
{
    // The type needs at least one table, since ppsTables[0] is read on both paths. With more than
    // one, exactly the first two are handed to the writer.
    if (psType->iNumTables > 1)
        return IniParamWriter({psType->ppsTables[0], psType->ppsTables[1]}, pvOwner);
    return IniParamWriter(psType->ppsTables[0], pvOwner);
}

// The entry's pasAlgstructLine with its value right-justified to the width.
QString justified(const IniParamWriter& wr, const QString& indent, const void* pvElement, int width, int column = -1)
{
    // The address of the field selects the entry. The value text is fetched from the writer,
    // padded, and handed back to it as a replacement, so the number format stays the writer's. A
    // column of -1 is passed on when the caller gives none.
    return wr.lineWithValue(indent, pvElement, w(wr.value(pvElement), width), column);
}

// Three blanks, "%" and 109 dashes (R3b); with one more blank (R3c).
QString rule3b()
{
    return kPasAlgstructIndent + QStringLiteral("%") + QString(109, QLatin1Char('-')) + kCrLf;
}

// The extra blank stands at the end of the line, after the dashes. The two rules therefore look
// alike in an editor, and trimming trailing blanks would make them equal.
QString rule3c()
{
    return kPasAlgstructIndent + QStringLiteral("%") + QString(109, QLatin1Char('-')) + QStringLiteral(" ") + kCrLf;
}

// Channel c of the scenario shows element e of signal s (or nothing).
void showElement(TovixPlotterScenario* p, int c, int s, int iDim, int e)
{
    // Callers may run past the last channel without checking. In a scenario of 8 channels with 8
    // microphones, for example, a signal meant for channel 8 is dropped while channels 0 to 7 stay
    // as set.
    if (c >= p->getNumChannels())
        return;
    p->setChannelSignal(c, s);
    // iDim counts the dimensions in the order they were registered, so the microphone is dimension
    // 0 for a microphone by subband signal, but 1 when a dimension of length 1 stands in front.
    p->setChannelDimSelection(c, iDim, e);
    p->setChannelActive(c, true);
    // With 0 dB and no offset the curve shows the signal's own values.
    p->setChannelGainDb(c, 0.0);
    p->setChannelOffset(c, 0.0);
}

// Takes the signal (-1) and the active mark from each channel of a new scenario. It has to run
// before showElement, as it would wipe what that has set, and it leaves channels nobody fills
// empty.
void clearChannels(TovixPlotterScenario* p)
{
    for (int c = 0; c < p->getNumChannels(); ++c)
    {
        p->setChannelSignal(c, -1);
        p->setChannelActive(c, false);
    }
}

}  // namespace

// ------------------------------------------------------- pre-processing

TovixAlgstructSpeechenhPasPreproc::TovixAlgstructSpeechenhPasPreproc(tTovixAlgCoreSpeechenhPasPreproc* ps,
                                                                     const tTovixAlgCoreSpeechenhPas* psPas,
                                                                     TovixPlotterCategory* pParent)
    : m_ps(ps), m_psPas(psPas)
{
    // The category is reached through pParent; no pointer to it is kept, and this class puts
    // nothing under it.
    new TovixPlotterCategory(QStringLiteral("Preprocessing"), pParent, true, nullptr);
    // The helpers stay null when their filter does not exist, which generateIniText relies on. The
    // pre-emphasis belongs to the analysis filter bank, so the bank's pointer is tested first.
    if (ps->psHighpassMic != nullptr)
        m_pHighpass = std::make_unique<TovixAlgstructCommonBiquad>(ps->psHighpassMic);
    if (ps->psAnaFBMic != nullptr && ps->psAnaFBMic->psPreEmphasis != nullptr)
        m_pPreEmphase = std::make_unique<TovixAlgstructCommonBiquad>(ps->psAnaFBMic->psPreEmphasis);
}

TovixAlgstructSpeechenhPasPreproc::~TovixAlgstructSpeechenhPasPreproc() = default;

// Writes the switches first, then one section per existing filter. The core pointers are read anew
// on each call, while the helpers were fixed in the constructor; this is why the highpass section
// asks for both.
QString TovixAlgstructSpeechenhPasPreproc::generateIniText() const
{
    const tTovixAlgCoreSpeechenhPasPreproc* ps = m_ps;
    const IniParamWriter wr = pasAlgstructWriterOf(TovixAlgCoreSpeechenhPasPreprocGetType(), ps);
    // 1.
    QString text = iniSectionHeader(QString(), QStringLiteral("PAS module: preprocessing and analysis filterbank "));
    // The line already ends with a line break, so the second kCrLf produces the blank line after
    // it. The same pattern separates groups throughout the text.
    text += pasAlgstructLine(iccPartSwitchKey(&ps->bActive, "Preproc") + QStringLiteral(" = "), pasAlgstructB(ps->bActive)) + kCrLf;
    // The enable bytes are written whether or not the filters exist, so the file also records a
    // filter that is switched off.
    text += wr.line(&ps->bEnabledHighpassMic);
    text += wr.line(&ps->bEnabledAnaFBMic) + kCrLf;
    // 2.
    if (ps->psHighpassMic != nullptr && m_pHighpass)
    {
        text += iniRuleLine(kPasAlgstructIndent);
        text += QStringLiteral("   % Highpass filter for microphone input signals ") + kCrLf;
        text += iniRuleLine(kPasAlgstructIndent);
        // The field lies in the filter's structure, yet its entry is taken through the writer over
        // the pre-processing tables.
        text += wr.line(kPasAlgstructIndent, &ps->psHighpassMic->bActive) + kCrLf;
        text += m_pHighpass->writeBiquadIniSection(QStringLiteral("noactive"), QStringLiteral("HighpassMic "),
                                                   kPasAlgstructIndent, true, true);
    }
    // 3.
    if (ps->psAnaFBMic != nullptr)
    {
        text += rule3c();
        text += QStringLiteral("   % Analysis filter bank for microphone input signals ") + kCrLf;
        text += rule3b();
        text += wr.line(kPasAlgstructIndent, &ps->psAnaFBMic->bActive) + kCrLf;
        text += rule3b();
        text += QStringLiteral("   % Global parameters for all analysis filterbanks: pre-emphase filters ") + kCrLf;
        text += rule3b();
        // The count the filter bank was built with, under the module's key.
        const IniParamWriter wrPas = pasAlgstructWriterOf(TovixAlgCoreSpeechenhPasGetType(), m_psPas);
        // The address of the module's field supplies the key and the filter bank supplies the
        // number, so the bank's count is written even if the module's field holds another one by
        // now. A count of 4 is padded to a blank and "4".
        text += wrPas.lineWithValue(kPasAlgstructIndent, &m_psPas->iPreDeEmphaseNumBiquads,
                                    w(QString::number(ps->psAnaFBMic->iNumBiquads), 2)) +
                kCrLf;
        // A bank without pre-emphasis still gets its count line above, only the coefficients are
        // left out.
        if (m_pPreEmphase)
            text += m_pPreEmphase->writeBiquadIniSection(QStringLiteral("noactive"), QStringLiteral("PreEmphase "),
                                                         kPasAlgstructIndent, false, true);
    }
    // 4.
    return text + kCrLf;
}

// --------------------------------------------------- signal enhancement

TovixAlgstructSpeechenhPasSigenh::TovixAlgstructSpeechenhPasSigenh(tTovixAlgCoreSpeechenhPasSigenh* ps,
                                                                   TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // Kept in a local because the noise estimation helper and the three scenarios below all hang
    // under it.
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Signal Enhancement"), pParent, true,
                                                               nullptr);
    if (ps->psNoiseest != nullptr)
        m_pNoiseest = std::make_unique<TovixAlgstructCommonNoiseest>(ps->psNoiseest, pCategory);
    const int M = ps->iNumMicIn, K = ps->iNumSubbands, F = ps->iFrameshift;
    const float fs = ps->fSampleRate;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const TovixAlgCoreSalKind S = TOVIX_SAL_KIND_SIGNAL;
    const TovixAlgCoreSalScale L = TOVIX_SAL_SCALE_LINEAR;
    // A dimension of 0 microphones registers nothing (the layer's rule).
    if (M <= 0)
    {
        // Having nothing to register counts as success. The return also skips the scenarios, so
        // without microphones the category holds at most what the noise estimation helper has put
        // there.
        m_bSignals = true;
        return;
    }
    const tTovixAlgCoreSalDim asMics[] = {{TOVIX_SAL_AXIS_MICROPHONE, M}};
    const tTovixAlgCoreSalDim asOne[] = {{TOVIX_SAL_AXIS_CHANNEL, 1}};
    const tTovixAlgCoreSalDim asNone[] = {{TOVIX_SAL_AXIS_NONE, 1}};
    // The number of dimensions follows the pointer levels of the data: the pppf arrays need three,
    // the first of length 1 without an axis, and ppfAttFactor needs two. The lengths must match
    // the arrays, as the signal layer is told the shape here.
    const tTovixAlgCoreSalDim asSpectra3[] = {
        {TOVIX_SAL_AXIS_NONE, 1}, {TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asSpectra2[] = {{TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    // A return of 0 means success. The conditions are chained, so the first failure skips all
    // later registrations, and the tests on bOk carry this through the optional parts.
    bool bOk = TovixAlgCoreSalAddSignal(ps->pfVoiceActivity, psMem, "pfVoiceActivity", "Voice Activity", fs, F, S,
                                        TOVIX_SAL_TYPE_FLOAT, L, TOVIX_SAL_DOMAIN_TIME, asMics) == 0 &&
               TovixAlgCoreSalAddSignal(&ps->bGeneralActivity, psMem, "bGeneralActivity", "General voice activity", fs,
                                        F, S, TOVIX_SAL_TYPE_BOOL, L, TOVIX_SAL_DOMAIN_TIME, asOne) == 0;
    if (bOk && ps->psVad != nullptr)
        bOk = TovixAlgCoreSalAddSignal(&ps->psVad->fActivityThreshold, psMem, "fActivityThreshold",
                                       "Voice activity threshold", fs, F, S, TOVIX_SAL_TYPE_FLOAT, L,
                                       TOVIX_SAL_DOMAIN_TIME, asNone) == 0;
    if (bOk && ps->psNoiseest != nullptr)
        bOk = TovixAlgCoreSalAddSignal(ps->psNoiseest->pppfNoiseEstMag, psMem, "pppfNoiseEstMag", "Noise estimation",
                                       fs, F, S, TOVIX_SAL_TYPE_FLOAT, L, TOVIX_SAL_DOMAIN_FREQUENCY,
                                       asSpectra3) == 0 &&
              TovixAlgCoreSalAddSignal(ps->psNoiseest->pppfSmoothedMag, psMem, "pppfSmoothedMag",
                                       "Smooothed magnitude", fs, F, S, TOVIX_SAL_TYPE_FLOAT, L,
                                       TOVIX_SAL_DOMAIN_FREQUENCY, asSpectra3) == 0;
    if (bOk && ps->psNoiseRed != nullptr)
        bOk = TovixAlgCoreSalAddSignal(ps->psNoiseRed->ppfAttFactor, psMem, "ppfAttFactor", "Wiener Filter", fs, F, S,
                                       TOVIX_SAL_TYPE_FLOAT, L, TOVIX_SAL_DOMAIN_FREQUENCY, asSpectra2) == 0;
    if (bOk)
        bOk = TovixAlgCoreSalAddSignal(&ps->iActiveChannel, psMem, "iActiveChannel", "Active channel", fs, F, S,
                                       TOVIX_SAL_TYPE_INT, L, TOVIX_SAL_DOMAIN_TIME, asOne) == 0;
    m_bSignals = bOk;
    // The scenarios look the signals up by data pointer, so they are built only once every
    // registration has succeeded.
    if (!bOk)
        return;
    // Scenarios.
    TovixPlotterScenario* pVoice = new TovixPlotterScenario(QStringLiteral("Voice Activity"), pCategory, true, nullptr);
    pVoice->setPlotSetting(TOVIX_PLOT_KIND_TIME);
    clearChannels(pVoice);
    // The same memory management and data pointer as in the registration identify the signal. The
    // returned number is what the channels of this scenario refer to.
    const int sActivity = pVoice->addSignal(psMem, ps->pfVoiceActivity);
    const int sFlag = pVoice->addSignal(psMem, &ps->bGeneralActivity);
    for (int i = 0; i < M; ++i)
        showElement(pVoice, i, sActivity, 0, i);
    // The flag and the threshold follow the microphones: with M = 2, channels 0 and 1 show the
    // microphones, 2 the general activity and 3 the threshold. The threshold's channel stays empty
    // without a VAD.
    showElement(pVoice, M, sFlag, 0, 0);
    if (ps->psVad != nullptr)
        showElement(pVoice, M + 1, pVoice->addSignal(psMem, &ps->psVad->fActivityThreshold), 0, 0);
    // Leaves a margin of 0.05 below 0 and above 1, so a flag at either value is drawn inside the
    // frame.
    pVoice->setYAxisLinMin(-0.05f);
    pVoice->setYAxisLinMax(1.05f);

    TovixPlotterScenario* pSpectra = new TovixPlotterScenario(QStringLiteral("VAD spectra"), pCategory, true, nullptr);
    pSpectra->setPlotSetting(TOVIX_PLOT_KIND_SPECTRUM | TOVIX_PLOT_KIND_SUBBANDS);
    clearChannels(pSpectra);
    // Counts the channels used so far, which closes the gap when a part is missing: the Wiener
    // filter is shown in channel 2 after the two noise estimation spectra, but in channel 0
    // without them.
    int c = 0;
    if (ps->psNoiseest != nullptr)
    {
        // Dimension 1 is the microphone here, because these arrays were registered with a leading
        // dimension of length 1; element 0 picks the first microphone.
        showElement(pSpectra, c++, pSpectra->addSignal(psMem, ps->psNoiseest->pppfNoiseEstMag), 1, 0);
        showElement(pSpectra, c++, pSpectra->addSignal(psMem, ps->psNoiseest->pppfSmoothedMag), 1, 0);
    }
    // This signal has no leading dimension, so the first microphone is element 0 of dimension 0.
    if (ps->psNoiseRed != nullptr)
        showElement(pSpectra, c++, pSpectra->addSignal(psMem, ps->psNoiseRed->ppfAttFactor), 0, 0);
    pSpectra->setYAxisLogMin(-80.0f);
    pSpectra->setYAxisLogMax(0.0f);

    TovixPlotterScenario* pActive = new TovixPlotterScenario(QStringLiteral("Active channel"), pCategory, true, nullptr);
    pActive->setPlotSetting(TOVIX_PLOT_KIND_TIME);
    clearChannels(pActive);
    showElement(pActive, 0, pActive->addSignal(psMem, &ps->iActiveChannel), 0, 0);
    pActive->setYAxisLinMin(-0.2f);
    // Channel numbers start at 0. With M = 4 the axis runs from -0.2 to 3.1, which holds the
    // numbers 0 to 3 with a little room on both sides.
    pActive->setYAxisLinMax(float(M) - 0.9f);
}

TovixAlgstructSpeechenhPasSigenh::~TovixAlgstructSpeechenhPasSigenh() = default;

// Writes the module's switches, then a section for each sub-module that exists. The enable bytes
// appear in either case, so a disabled sub-module is still visible in the file.
QString TovixAlgstructSpeechenhPasSigenh::generateIniText() const
{
    const tTovixAlgCoreSpeechenhPasSigenh* ps = m_ps;
    const IniParamWriter wr = pasAlgstructWriterOf(TovixAlgCoreSpeechenhPasSigenhGetType(), ps);
    // 1.
    QString text = iniSectionHeader(QString(), QStringLiteral("PAS module: Signal Enhancement "));
    text += wr.line(&ps->bActive) + kCrLf;
    text += wr.line(&ps->bEnabledSigenhVAD);
    text += wr.line(&ps->bEnabledSigenhNoiseest);
    text += wr.line(&ps->bEnabledSigenhNoiseRed) + kCrLf;
    // 2.
    if (const tTovixAlgCoreSpeechenhPasVad* v = ps->psVad)
    {
        text += rule3b();
        text += QStringLiteral("   % Parameters for VAD ") + kCrLf;
        text += rule3b();
        // The fields of the VAD are described by the tables of its own type, so they need a writer
        // bound to the VAD and not the one above.
        const IniParamWriter wv = pasAlgstructWriterOf(TovixAlgCoreSpeechenhPasVadGetType(), v);
        text += wv.line(kPasAlgstructIndent, &v->bActive);
        // This separator holds the three blanks of the indent and is not an empty line.
        text += kPasAlgstructIndent + kCrLf;
        // Width 3 lines up short numbers: "6" gets two blanks in front, "-40" fits exactly, and a
        // longer value is written in full.
        text += justified(wv, kPasAlgstructIndent, &v->fOverestdB, 3);
        text += justified(wv, kPasAlgstructIndent, &v->fSmoothingdBps, 3);
        text += justified(wv, kPasAlgstructIndent, &v->fActivityThreshold, 3);
        text += kPasAlgstructIndent + kCrLf;
    }
    // 3.
    if (const tTovixAlgCoreSpeechenhPasNoiseRed* n = ps->psNoiseRed)
    {
        text += rule3b();
        text += QStringLiteral("   % Parameters for Noise Reduction ") + kCrLf;
        text += rule3b();
        const IniParamWriter wn = pasAlgstructWriterOf(TovixAlgCoreSpeechenhPasNoiseRedGetType(), n);
        text += wn.line(kPasAlgstructIndent, &n->bActive);
        text += wn.line(kPasAlgstructIndent, &n->bComfortNoise);
        text += kPasAlgstructIndent + kCrLf;
        text += justified(wn, kPasAlgstructIndent, &n->fOverestNoisedB, 3);
        text += justified(wn, kPasAlgstructIndent, &n->fSpectralFloordB, 3);
        // A field of the noise reduction itself, separate from the VAD's threshold of the same
        // name; the two sections can show different values.
        text += justified(wn, kPasAlgstructIndent, &n->fActivityThreshold, 3);
        text += kPasAlgstructIndent + kCrLf;
    }
    // 4.
    if (ps->psNoiseest != nullptr && m_pNoiseest)
    {
        text += iniRuleLine(kPasAlgstructIndent);
        text += QStringLiteral("   % Parameters for Noise Estiminiation  ") + kCrLf;
        text += iniRuleLine(kPasAlgstructIndent);
        text += m_pNoiseest->writeNoiseestIniSection(QString(), QStringLiteral("Sigenh "), kPasAlgstructIndent);
    }
    return text;
}

// --------------------------------------------------------- room effects

TovixAlgstructSpeechenhPasRoomEffects::TovixAlgstructSpeechenhPasRoomEffects(
    tTovixAlgCoreSpeechenhPasRoomEffects* /*ps*/, TovixPlotterCategory* pParent)
{
    // The scenario hangs directly under pParent and no signal is added to it. This part also has
    // no section in the settings text.
    new TovixPlotterScenario(QStringLiteral("room_effects"), pParent, true, nullptr);
}

// ------------------------------------------------------ post-processing

TovixAlgstructSpeechenhPasPostproc::TovixAlgstructSpeechenhPasPostproc(tTovixAlgCoreSpeechenhPasPostproc* ps)
    : m_ps(ps)
{
    // As in pre-processing, a helper exists only where its filter does, and the de-emphasis is
    // reached through the synthesis filter bank. No plotter category is needed, since this part
    // only writes text.
    if (ps->psSynFBLspOut != nullptr && ps->psSynFBLspOut->psDeEmphasis != nullptr)
        m_pDeEmphase = std::make_unique<TovixAlgstructCommonBiquad>(ps->psSynFBLspOut->psDeEmphasis);
    if (ps->psEqualizer != nullptr)
        m_pEqualizer = std::make_unique<TovixAlgstructCommonEqualizerPeak>(ps->psEqualizer);
    if (ps->psFreqEq != nullptr)
        m_pFreqEq = std::make_unique<TovixAlgstructCommonFdEqualizer>(ps->psFreqEq);
}

TovixAlgstructSpeechenhPasPostproc::~TovixAlgstructSpeechenhPasPostproc() = default;

// Called by the top object's generateIniText as the last of the part texts. The limiter needs no
// helper object: its few entries are written here directly.
QString TovixAlgstructSpeechenhPasPostproc::writeIniSection() const
{
    const tTovixAlgCoreSpeechenhPasPostproc* ps = m_ps;
    const IniParamWriter wr = pasAlgstructWriterOf(TovixAlgCoreSpeechenhPasPostprocGetType(), ps);
    // 1.
    QString text = iniSectionHeader(QString(), QStringLiteral("PAS module: postprocessing "));
    text += pasAlgstructLine(iccPartSwitchKey(&ps->bActive, "Postproc") + QStringLiteral(" = "), pasAlgstructB(ps->bActive)) + kCrLf;
    text += wr.line(&ps->bEnabledFreqEq);
    text += wr.line(&ps->bEnabledSynFBLspOut);
    text += wr.line(&ps->bEnabledEqualizer);
    text += wr.line(&ps->bEnabledLimiter) + kCrLf;
    // 2.
    if (ps->psSynFBLspOut != nullptr)
    {
        text += iccSynFbLspOutHead(kPasAlgstructIndent);
        text += wr.line(kPasAlgstructIndent, &ps->psSynFBLspOut->bActive) + kCrLf;
        // The note belongs to the filter bank's section and is written even if no coefficients
        // follow. It points to the pre-emphase filters for the number of biquads; that count
        // stands in the pre-processing section.
        text += iccDeEmphaseNote();
        if (m_pDeEmphase)
            text += m_pDeEmphase->writeBiquadIniSection(QStringLiteral("noactive"), QStringLiteral("DeEmphase "),
                                                        kPasAlgstructIndent, false, false);
    }
    // 3.
    if (ps->psFreqEq != nullptr && m_pFreqEq)
    {
        text += iniRuleLine(kPasAlgstructIndent);
        text += QStringLiteral("   % Freq. EQ parameters (gain in dB, bandwidth and center frequency in Hz)  ") + kCrLf;
        text += iniRuleLine(kPasAlgstructIndent);
        text += m_pFreqEq->writeFdEqualizerIniSection(QString(), QStringLiteral("Loudspeaker"),
                                                      QStringLiteral("Postproc "), kPasAlgstructIndent);
    }
    // 4.
    if (ps->psEqualizer != nullptr && m_pEqualizer)
    {
        text += iniRuleLine(kPasAlgstructIndent);
        text += QStringLiteral("   % Peakfilter EQ parameters (gain in dB, bandwidth and center frequency in Hz)  ") +
                kCrLf;
        text += iniRuleLine(kPasAlgstructIndent);
        text += m_pEqualizer->writeEqualizerPeakIniSection(QString(), QStringLiteral("Loudspeaker"),
                                                           QStringLiteral("Postproc "), kPasAlgstructIndent);
    }
    // 5.
    if (ps->psLimiter != nullptr)
    {
        text += iniRuleLine(kPasAlgstructIndent);
        text += QStringLiteral("   % Limiter (thresholds in dB)") + kCrLf;
        text += iniRuleLine(kPasAlgstructIndent);
        // This key is literal text with its indent included, so it does not follow changes in the
        // limiter's tables, unlike the two thresholds below.
        text +=
            pasAlgstructLine(QStringLiteral("   Active Postproc Limiter = "), pasAlgstructB(ps->psLimiter->bActive)) +
            kCrLf;
        const IniParamWriter wl = pasAlgstructWriterOf(TovixAlgCoreCommonLimiterHybridGetType(), ps->psLimiter);
        text += wl.line(kPasAlgstructIndent, &ps->psLimiter->fSoftThreshold);
        text += wl.line(kPasAlgstructIndent, &ps->psLimiter->fHardThreshold) + kCrLf;
    }
    return text;
}

// ------------------------------------------------------------------ top

TovixAlgstructSpeechenhPas::TovixAlgstructSpeechenhPas(tTovixAlgCoreSpeechenhPas* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // 1.
    registerIniFile(this, QStringLiteral("   Public address system"), QStringLiteral("speechenh_pas.ini"));
    // Must exist before the parts are built, because they are given it as the parent of their own
    // categories and scenarios.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Public address system"), pParent, true, nullptr);
    // 2.
    if (ps->bEnabledPreproc && ps->psPreproc != nullptr)
        m_pPreproc = std::make_unique<TovixAlgstructSpeechenhPasPreproc>(ps->psPreproc, ps, m_pCategory);
    // Each part needs both its enable byte and its structure. Otherwise its pointer stays null and
    // generateIniText leaves the section out.
    if (ps->bEnabledSigenh && ps->psSigenh != nullptr)
        m_pSigenh = std::make_unique<TovixAlgstructSpeechenhPasSigenh>(ps->psSigenh, m_pCategory);
    if (ps->bEnabledPostproc && ps->psPostproc != nullptr)
        m_pPostproc = std::make_unique<TovixAlgstructSpeechenhPasPostproc>(ps->psPostproc);
    if (ps->bEnabledRoomeffects && ps->psRoomEffects != nullptr)
        m_pRoomEffects = std::make_unique<TovixAlgstructSpeechenhPasRoomEffects>(ps->psRoomEffects, m_pCategory);
    // 3.
    if (ps->iNumMicIn > 0)
    {
        const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_MICROPHONE, ps->iNumMicIn},
                                              {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}};
        // On failure the constructor ends early without setting m_bSignals and without the
        // internal scenario. The parts and the registered settings file remain usable, as both
        // were set up before.
        if (TovixAlgCoreSalAddSignal(ps->ppcMicInSpec, ps->psMemManagement, "ppcMicInSpec", "Input microphone spectra",
                                     ps->fPasSampleRate, ps->iPasFrameShift, TOVIX_SAL_KIND_SIGNAL,
                                     TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                                     asDims) != 0)
            return;
    }
    // Also reached without microphones, when there is nothing to register. It speaks for the input
    // spectra alone; the result of the signal enhancement is kept in that object's own flag.
    m_bSignals = true;
    // 4.
    TovixPlotterCategory* pInternal = new TovixPlotterCategory(QStringLiteral("Internal signals"), m_pCategory, true,
                                                               nullptr);
    TovixPlotterScenario* pSpectra = new TovixPlotterScenario(QStringLiteral("Spectra"), pInternal, true, nullptr);
    pSpectra->setPlotSetting(TOVIX_PLOT_KIND_SPECTRUM | TOVIX_PLOT_KIND_SUBBANDS);
    clearChannels(pSpectra);
    // Without microphones the signal was not registered, so it must not be looked up; the scenario
    // is then still created but shows nothing.
    if (ps->iNumMicIn > 0)
    {
        const int s = pSpectra->addSignal(ps->psMemManagement, ps->ppcMicInSpec);
        // One channel per microphone, each showing that microphone's spectrum. Microphones beyond
        // the scenario's channel count are dropped by showElement.
        for (int i = 0; i < ps->iNumMicIn; ++i)
            showElement(pSpectra, i, s, 0, i);
    }
    pSpectra->setYAxisLogMin(-100.0f);
    pSpectra->setYAxisLogMax(0.0f);
}

TovixAlgstructSpeechenhPas::~TovixAlgstructSpeechenhPas()
{
    // The registry was given this object's address in the constructor, so the entry has to go
    // before the object does.
    unregisterIniFile(this);
}

// Returns the complete text of the settings file and changes nothing. The order of the sections is
// fixed here, and each part adds its own text at the end.
QString TovixAlgstructSpeechenhPas::generateIniText() const
{
    const tTovixAlgCoreSpeechenhPas* ps = m_ps;
    const IniParamWriter wr = pasAlgstructWriterOf(TovixAlgCoreSpeechenhPasGetType(), ps);
    // 1.
    QString text = iniFileHeader(QStringLiteral("Settings of the public address system module")) + kCrLf;
    // 2.
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    text += wr.line(&ps->bActive) + kCrLf;
    // 3.
    text += iniSectionHeader(QString(), QStringLiteral("Enable PAS modules"));
    text += wr.line(&ps->bEnabledPreproc);
    text += wr.line(&ps->bEnabledSigenh);
    text += wr.line(&ps->bEnabledPostproc);
    text += wr.line(&ps->bEnabledRoomeffects) + kCrLf;
    // 4.
    text += iniSectionHeader(QString(), QStringLiteral("PAS main parameters"));
    text += wr.line(&ps->fPasSampleRate);
    text += wr.line(&ps->fProcessingBandwidth) + kCrLf;
    // 5.
    text += QStringLiteral("% --- General filterbank parameters") + kCrLf;
    text += justified(wr, QString(), &ps->iPasFrameShift, 3);
    text += justified(wr, QString(), &ps->iPasFftSize, 3);
    text += wr.line(&ps->bLowDelayFilterbanks) + kCrLf;
    // 6.
    text += QStringLiteral("% --- Filterbank decimation parameters") + kCrLf;
    // The decimation entries are shared with the filter banks: this file
    // aligns them at a column of its own.
    const int iDecColumn = 22;
    text += wr.line(QString(), &ps->bFbDecEnabled, iDecColumn);
    // The details of the decimation are written only while it is on; with it off, the block
    // consists of the switch alone.
    if (ps->bFbDecEnabled)
    {
        text += justified(wr, QString(), &ps->fMainCutoffFreq, 3, iDecColumn);
        text += justified(wr, QString(), &ps->fDecFactor, 3, iDecColumn);
        text += justified(wr, QString(), &ps->iNumNeighboringBins, 3, iDecColumn);
        text += wr.line(QString(), &ps->bDemoMode, iDecColumn);
    }
    // Stands outside the condition, so the blank line ends the block in both cases.
    text += kCrLf;
    // 7.
    text += QStringLiteral("% --- Signal channels") + kCrLf;
    // Width 2 aligns the two counts: 4 becomes a blank and "4", 16 is written unchanged.
    text += justified(wr, QString(), &ps->iNumMicIn, 2);
    text += justified(wr, QString(), &ps->iNumLspOut, 2) + kCrLf;
    // 8.
    if (m_pPreproc)
        text += m_pPreproc->generateIniText();
    if (m_pSigenh)
        text += m_pSigenh->generateIniText();
    if (m_pPostproc)
        text += m_pPostproc->writeIniSection();
    return text;
}

// Returns null when there is no speech enhancement, when the public address system is switched off
// or when its structure is missing. The tests run in this order so that no null pointer is
// followed. The caller shares ownership of the result, which keeps a plain pointer to psPas and
// does not own it.
std::shared_ptr<TovixAlgstructConfigIni> makeSpeechenhPasAlgstruct(tTovixAlgCoreSpeechenh* psSpeechenh,
                                                                   TovixPlotterCategory* pCategory)
{
    if (psSpeechenh == nullptr || !psSpeechenh->bPasEnabled || psSpeechenh->psPas == nullptr)
        return nullptr;
    return std::make_shared<TovixAlgstructSpeechenhPas>(psSpeechenh->psPas, pCategory);
}
