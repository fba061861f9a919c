/*
 * Ties the core structs of the phone signal enhancement to the plotter and to the ini text. The
 * constructors run top down, from the whole enhancement through spatial processing to state
 * detection and state analysis; they create plot categories below the one passed in, register core
 * variables as signals and add these to scenarios. generateIniText() walks the same objects and
 * builds its text from the values the core structs hold at the time of the call. A child object
 * that was not created adds no section. The core structs are held by plain pointers and must
 * outlive these objects.
 */
#include "gui/speechenh/icc/phonesigenh_algstruct.h"
#include "gui/speechenh/icc/part_switch.h"
#include "ini/ini_line_break.h"

#include "core/runtime/sal.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/phonesigenh.h"
#include "gui/common/noiseest.h"
#include "gui/common/sigsel.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_scenario.h"

namespace
{

// The length of this indent also enters the mixer's value columns, so changing it moves those
// values along with the keys.
const QString kPhonesigenhAlgstructIndent = QStringLiteral("   ");
const QString kPhonesigenhAlgstructIndent6 = QStringLiteral("      ");

QString phonesigenhAlgstructLine(const QString& key, const QString& value)
{
    return key + value + kCrLf;
}

// Compares with 0 so that every nonzero value gives the same text: 2 is written like 1.
QString phonesigenhAlgstructB(T_BOOL v)
{
    return iniBoolText(v != 0);
}

// One registration in the module's context: true when it succeeded.
template <typename M, size_t D>
bool reg(const M* ps, void* pv, const char* pcName, const char* pcDescription, TovixAlgCoreSalDataType eType,
         TovixAlgCoreSalDomain eDomain, const tTovixAlgCoreSalDim (&asDims)[D])
{
    // M can be any core struct that has psMemManagement, fSampleRate and iFrameshift. D is deduced
    // from the array, so the number of axes always matches the list. The core call returns 0 on
    // success; turning that into true lets callers chain !reg(...) with || and stop at the first
    // failure, leaving the later variables unregistered.
    return TovixAlgCoreSalAddSignal(pv, ps->psMemManagement, pcName, pcDescription, ps->fSampleRate, ps->iFrameshift,
                                    TOVIX_SAL_KIND_SIGNAL, eType, TOVIX_SAL_SCALE_LINEAR, eDomain, asDims) == 0;
}

// Dimension list for scalars: one element without a named axis, used together with the address of
// the single variable.
const tTovixAlgCoreSalDim kOne[] = {{TOVIX_SAL_AXIS_NONE, 1}};

// The new node hangs below pParent, and the plot tree owns it, so callers may drop the returned
// pointer and must not delete it.
TovixPlotterScenario* phonesigenhAlgstructScenario(const QString& qName, TovixPlotterCategory* pParent)
{
    return new TovixPlotterScenario(qName, pParent, true, nullptr);
}

// The VAD's, the noise analysis's and the state analysis's registrations and
// scenarios (each ends at its first failed registration).
void registerVad(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* v, TovixPlotterCategory* pParent)
{
    // Created before the registrations, so after a failed one the category stays in the tree
    // without a scenario.
    TovixPlotterCategory* pCat =
        new TovixPlotterCategory(QStringLiteral("Voice activity detection"), pParent, true, nullptr);
    // One axis per pointer level, outer level first: both variables are float** and are described
    // as channels by subbands.
    const tTovixAlgCoreSalDim d[] = {{TOVIX_SAL_AXIS_CHANNEL, v->iNumChannels}, {TOVIX_SAL_AXIS_SUBBAND, v->iNumSubbands}};
    if (!reg(v, v->ppfPhoneMag, "ppfPhoneMag", "Phone signal magnitude (smoothed)", TOVIX_SAL_TYPE_FLOAT,
             TOVIX_SAL_DOMAIN_FREQUENCY, d) ||
        !reg(v, v->ppfWienerFilter, "ppfWienerFilter", "Wiener filter", TOVIX_SAL_TYPE_FLOAT,
             TOVIX_SAL_DOMAIN_FREQUENCY, d))
        return;
    TovixPlotterScenario* p = phonesigenhAlgstructScenario(QStringLiteral("VAD"), pCat);
    // addSignal() gets the same memory management and address that reg() used above, which is why
    // the registrations come first.
    p->addSignal(v->psMemManagement, v->ppfPhoneMag);
    p->addSignal(v->psMemManagement, v->ppfWienerFilter);
}

void registerNoiseana(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana* a, TovixPlotterCategory* pParent)
{
    TovixPlotterCategory* pCat = new TovixPlotterCategory(QStringLiteral("Noise analysis"), pParent, true, nullptr);
    // Three shapes are needed here. The mel magnitudes have iNumMelBands values per channel, the
    // phases iNumSubbands per channel, and the phase difference is one row of iNumSubbands without
    // a channel axis. Using the mel shape for a phase would describe the wrong row length.
    const tTovixAlgCoreSalDim dMel[] = {{TOVIX_SAL_AXIS_CHANNEL, a->iNumChannels},
                                        {TOVIX_SAL_AXIS_SUBBAND, a->iNumMelBands}};
    const tTovixAlgCoreSalDim dBins[] = {{TOVIX_SAL_AXIS_SUBBAND, a->iNumSubbands}};
    const tTovixAlgCoreSalDim dPhase[] = {{TOVIX_SAL_AXIS_CHANNEL, a->iNumChannels},
                                          {TOVIX_SAL_AXIS_SUBBAND, a->iNumSubbands}};
    const auto F = TOVIX_SAL_TYPE_FLOAT;
    // The || chain registers in order and stops at the first failure. No scenario has been created
    // at that point, so none can refer to a variable that was not registered.
    if (!reg(a, a->ppfPhoneInMel, "ppfPhoneInMel", "Phone magnitude smoothed (mel)", F, TOVIX_SAL_DOMAIN_FREQUENCY,
             dMel) ||
        !reg(a, &a->fDeltaSignal, "fDeltaSignal", "Delta phone", F, TOVIX_SAL_DOMAIN_TIME, kOne) ||
        !reg(a, &a->fMagThreshold, "fDeltaThreshold", "Delta threshold", F, TOVIX_SAL_DOMAIN_TIME, kOne) ||
        !reg(a, a->pfDeltaPhase, "pfDeltaPhase", "Delta phase", F, TOVIX_SAL_DOMAIN_FREQUENCY, dBins) ||
        !reg(a, a->ppfPhonePhase, "ppfPhonePhase", "Phone phase", F, TOVIX_SAL_DOMAIN_FREQUENCY, dPhase) ||
        !reg(a, &a->fDeltaPhase, "fDeltaPhase", "Delta phase", F, TOVIX_SAL_DOMAIN_TIME, kOne) ||
        !reg(a, &a->fPhaseThreshold, "fPhaseThreshold", "Phase threshold", F, TOVIX_SAL_DOMAIN_TIME, kOne))
        return;
    // The two kinds are flags joined into one setting, shared by the mel and the phase scenario.
    const int kFrequencyPlot = TOVIX_PLOT_KIND_SPECTRUM | TOVIX_PLOT_KIND_SUBBANDS;
    // One plot channel per phone channel, each on its row of the mel bands
    // (shown in dB, the default of frequency-domain signals).
    TovixPlotterScenario* pMel = phonesigenhAlgstructScenario(QStringLiteral("Mel-filtered signals"), pCat);
    pMel->addSignal(a->psMemManagement, a->ppfPhoneInMel);
    for (int c = 0; c < a->iNumChannels; ++c)
    {
        // 0 is the index of the one signal added above. With two phone channels, plot channel 0
        // shows row 0 and plot channel 1 shows row 1 of the same signal.
        pMel->setChannelSignal(c, 0);
        pMel->setChannelDimSelectionByKind(c, TOVIX_SAL_AXIS_CHANNEL, c);
    }
    pMel->setPlotSetting(kFrequencyPlot);
    // The two distances beside their thresholds.
    TovixPlotterScenario* pDeltas = phonesigenhAlgstructScenario(QStringLiteral("Deltas"), pCat);
    // The casts give the list one element type, which the range-based for needs to deduce it. The
    // order fixes the signal indices: 0 and 1 are the distances of magnitude and phase, 2 and 3
    // their thresholds in the same order.
    for (void* pv : {static_cast<void*>(&a->fDeltaSignal), static_cast<void*>(&a->fDeltaPhase),
                     static_cast<void*>(&a->fMagThreshold), static_cast<void*>(&a->fPhaseThreshold)})
        pDeltas->addSignal(a->psMemManagement, pv);
    for (int c = 0; c < a->iNumChannels; ++c)
        pDeltas->setChannelSignal(c, c);
    // The lower limit below zero keeps a curve resting at 0 clear of the plot's edge.
    pDeltas->setYAxisLinMin(-0.25f);
    pDeltas->setYAxisLinMax(1.0f);
    // Phases in radians: a dB display would be meaningless.
    TovixPlotterScenario* pPhase = phonesigenhAlgstructScenario(QStringLiteral("Phase"), pCat);
    // The returned indices are kept because the display mode is set per signal, not for the whole
    // scenario.
    const int sDelta = pPhase->addSignal(a->psMemManagement, a->pfDeltaPhase);
    const int sPhase = pPhase->addSignal(a->psMemManagement, a->ppfPhonePhase);
    pPhase->setSignalDisplayMode(sDelta, 0);
    pPhase->setSignalDisplayMode(sPhase, 0);
    pPhase->setPlotSetting(kFrequencyPlot);
}

void registerStateana(tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* t, TovixPlotterCategory* pParent)
{
    // As with the other analyses, this node exists even if a registration below fails; the two
    // scenarios then do not.
    TovixPlotterCategory* pCat = new TovixPlotterCategory(QStringLiteral("State analysis"), pParent, true, nullptr);
    // The voice counters are arrays with one entry per channel, whereas the noise counters and the
    // frame limits are scalars and use kOne.
    const tTovixAlgCoreSalDim dCh[] = {{TOVIX_SAL_AXIS_CHANNEL, t->iNumChannels}};
    const auto I = TOVIX_SAL_TYPE_INT;
    const auto T = TOVIX_SAL_DOMAIN_TIME;
    if (!reg(t, &t->iHoldFramesNoise, "iHoldFramesNoise", "Hold frames noise", I, T, kOne) ||
        !reg(t, &t->iHoldFramesVoice, "iHoldFramesVoice", "Hold frames voice", I, T, kOne) ||
        !reg(t, &t->iMinFramesNoise, "iMinFramesNoise", "Min. frames noise", I, T, kOne) ||
        !reg(t, &t->iMinFramesVoice, "iMinFramesVoice", "Min. frames voice", I, T, kOne) ||
        !reg(t, &t->iNoiseFrameCounter, "iNoiseFrameCounter", "Noise frame counter", I, T, kOne) ||
        !reg(t, &t->iNoiseHoldCounter, "iNoiseHoldCounter", "Noise hold counter", I, T, kOne) ||
        !reg(t, t->piVoiceFrameCounter, "piVoiceFrameCounter", "Voice frame counter", I, T, dCh) ||
        !reg(t, t->piVoiceHoldCounter, "piVoiceHoldCounter", "Voice hold counter", I, T, dCh))
        return;
    TovixPlotterScenario* pVoice = phonesigenhAlgstructScenario(QStringLiteral("Voice activity analysis"), pCat);
    // The order sets the indices used in aiSignals: 0 is the minimum, 1 the hold limit, 2 the
    // frame counters and 3 the hold counters. Reordering this list without aiSignals would put the
    // wrong curves on the plot channels.
    for (void* pv : {static_cast<void*>(&t->iMinFramesVoice), static_cast<void*>(&t->iHoldFramesVoice),
                     static_cast<void*>(t->piVoiceFrameCounter), static_cast<void*>(t->piVoiceHoldCounter)})
        pVoice->addSignal(t->psMemManagement, pv);
    // Signals 2 and 3 appear twice because they have a channel axis. Plot channels 2 and 3 both
    // show the frame counter and 4 and 5 the hold counter; the calls below move 3 and 5 to phone
    // channel 1, while 2 and 4 keep their default selection.
    const int aiSignals[6] = {0, 1, 2, 2, 3, 3};
    for (int c = 0; c < 6; ++c)
        pVoice->setChannelSignal(c, aiSignals[c]);
    pVoice->setChannelDimSelectionByKind(3, TOVIX_SAL_AXIS_CHANNEL, 1);
    pVoice->setChannelDimSelectionByKind(5, TOVIX_SAL_AXIS_CHANNEL, 1);
    pVoice->setYAxisLinMin(-0.25f);
    // Leaves one frame of headroom above the hold limit: 20 hold frames give an upper limit of 21.
    // The value is read once, so a later change of iHoldFramesVoice does not move the axis from
    // here.
    pVoice->setYAxisLinMax(float(t->iHoldFramesVoice + 1));
    TovixPlotterScenario* pNoise = phonesigenhAlgstructScenario(QStringLiteral("Noise analysis"), pCat);
    for (void* pv : {static_cast<void*>(&t->iMinFramesNoise), static_cast<void*>(&t->iHoldFramesNoise),
                     static_cast<void*>(&t->iNoiseFrameCounter), static_cast<void*>(&t->iNoiseHoldCounter)})
        pNoise->addSignal(t->psMemManagement, pv);
    // All four noise signals are scalars, so signal and plot channel match one to one and no
    // channel selection is needed.
    for (int c = 0; c < 4; ++c)
        pNoise->setChannelSignal(c, c);
    pNoise->setYAxisLinMin(-0.25f);
    pNoise->setYAxisLinMax(float(t->iHoldFramesNoise + 1));
}

}  // namespace

// ------------------------------------------------------ mixer and decorrelation

TovixAlgstructSpeechenhIccPhonesigenhMixanddec::TovixAlgstructSpeechenhIccPhonesigenhMixanddec(
    tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* /*ps*/, TovixPlotterCategory* pCategory)
{
    // Adds an empty scenario and keeps no pointer to it, nor to the core struct.
    phonesigenhAlgstructScenario(QStringLiteral("Mixer and Decorrelation"), pCategory);
}

// ------------------------------------------------------------------- mixer

TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcMixer::TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcMixer(
    tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    (void)pCategory;
}

// Writes two groups from two parameter tables: table 0 for the mixer's own settings, then table 1
// once per state for its name and mixing factors. The values are read from the core struct at the
// time of the call, so changes made since construction are included.
QString TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcMixer::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps = m_ps;
    QString text = iniSectionHeader(kPhonesigenhAlgstructIndent, QStringLiteral("Mixer"));
    // The mixer's switch and settings under its prefix, values lined up; the
    // fade time with one decimal.
    const QString& I = kPhonesigenhAlgstructIndent;
    // With the indent of three characters the values start at column 29. The switch line below
    // uses its own column, 3 + 16 = 19.
    const int iColumn = I.length() + 26;
    const IniParamWriter w(TovixAlgCoreSpeechenhIccPhonesigenhMixerGetType()->ppsTables[0], ps, QStringLiteral("Mixer"));
    // The writer is told which parameter is meant by the address of the field, so the field must
    // belong to the struct and the table that the writer was made with. The extra line break
    // leaves a blank line after the switch.
    text += w.line(I, &ps->bActive, I.length() + 16) + kCrLf;
    text += w.line(I, &ps->iNumStates, iColumn);
    text += w.line(I, &ps->iInitialState, iColumn);
    text += w.lineWithValue(I, &ps->fFadeTimeInSeconds, w.fixed(&ps->fFadeTimeInSeconds, 0, 1), iColumn);
    text += w.line(I, &ps->bManualMode, iColumn) + kCrLf;
    // The states' names and factors; the values keep the file's forms (a
    // name as 8-bit text between quotes, factors with two decimals).
    const IniParamWriter states(TovixAlgCoreSpeechenhIccPhonesigenhMixerGetType()->ppsTables[1], ps,
                                QStringLiteral("Mixer"));
    for (int s = 0; s < ps->iNumStates; ++s)
    {
        const tTovixAlgCoreSpeechenhIccPhonesigenhMixerState* psState = ps->ppsStates[s];
        // The core keeps only names that read back (no '%', '"' or control
        // characters), taken as 8-bit text.
        const QString qName = QString::fromLocal8Bit(psState->pcName);
        // The name appears twice, here as part of the section title and below as the value between
        // quotes. For state 0 named Mono the title is "Mixing state 0 (Mono)".
        text +=
            iniSectionHeader(kPhonesigenhAlgstructIndent6, QStringLiteral("Mixing state %1 (%2)").arg(s).arg(qName));
        text += states.lineWithValue(kPhonesigenhAlgstructIndent6, psState->pcName,
                                     QLatin1Char('"') + qName + QLatin1Char('"')) +
                kCrLf;
        // The input is the outer loop, so all outputs of input 0 come before those of input 1. Two
        // inputs and two outputs give four lines per state, in the order [0][0], [0][1], [1][0],
        // [1][1].
        for (int i = 0; i < ps->iNumIn; ++i)
            for (int o = 0; o < ps->iNumOut; ++o)
                text += states.lineWithValue(kPhonesigenhAlgstructIndent6, &psState->ppfMixMatrix[i][o],
                                             QString::number(double(psState->ppfMixMatrix[i][o]), 'f', 2));
        // The blank line separates this state's factors from the next state's header.
        text += kCrLf;
    }
    // With no states the loop adds nothing and the text ends after the mixer's settings.
    return text;
}

// ---------------------------------------------------------- state analysis

TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedetStateana::
    TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedetStateana(
        tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // Registration and plotting are done once, here; m_ps is kept for generateIniText().
    registerStateana(ps, pCategory);
}

// Writes the settings in blocks divided by blank lines: the switch, the state numbers, the voice
// limits and the noise limits. The running counters that are plotted are not part of the text.
QString TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedetStateana::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* ps = m_ps;
    const IniParamWriter w(TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaGetType()->ppsTables[0], ps);
    QString text = iniSectionHeader(kPhonesigenhAlgstructIndent, QStringLiteral("State analysis"));
    text += w.line(kPhonesigenhAlgstructIndent, &ps->bActive) + kCrLf;
    text += w.line(kPhonesigenhAlgstructIndent, &ps->iStateMono) +
            w.line(kPhonesigenhAlgstructIndent, &ps->iStateMultichannel) +
            w.line(kPhonesigenhAlgstructIndent, &ps->iStateNewSpeakerOnChannel0) +
            w.line(kPhonesigenhAlgstructIndent, &ps->iStateNewSpeakerOnChannel1) +
            w.line(kPhonesigenhAlgstructIndent, &ps->iStateMultichannelSpatNoise) + kCrLf;
    text += w.line(kPhonesigenhAlgstructIndent, &ps->iMinFramesVoice) +
            w.line(kPhonesigenhAlgstructIndent, &ps->iHoldFramesVoice) + kCrLf;
    text += w.line(kPhonesigenhAlgstructIndent, &ps->iMinFramesNoise) +
            w.line(kPhonesigenhAlgstructIndent, &ps->iHoldFramesNoise) + kCrLf;
    return text;
}

// --------------------------------------------------------- state detection

TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet::TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet(
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // Parent node for the parts below. Each part is handled when its core pointer is set, whatever
    // the enable flags say, so this object follows what the core has allocated.
    TovixPlotterCategory* pCat = new TovixPlotterCategory(QStringLiteral("State detection"), pCategory, true, nullptr);
    if (ps->psVad != nullptr)
        registerVad(ps->psVad, pCat);
    if (ps->psVaana != nullptr)
        new TovixPlotterCategory(QStringLiteral("Voice activity analysis"), pCat, true, nullptr);
    if (ps->psNoiseana != nullptr)
        registerNoiseana(ps->psNoiseana, pCat);
    // m_pStateana stays null without a state analysis, and generateIniText() tests it before use.
    if (ps->psStateana != nullptr)
        m_pStateana =
            std::make_unique<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedetStateana>(ps->psStateana, pCat);
    TovixPlotterScenario* pVoice = phonesigenhAlgstructScenario(QStringLiteral("Voice activity"), pCat);
    // The scenario above exists in any case and stays empty without a VAD. The return is needed
    // because the registrations below take the address of a field inside psVad.
    if (ps->psVad == nullptr)
        return;
    const tTovixAlgCoreSalDim dCh[] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannels}};
    // All four variables, including the threshold that lives in the VAD struct, are registered
    // through ps. The addSignal() calls below must therefore use ps->psMemManagement as well, not
    // that of the VAD.
    if (!reg(ps, ps->pfVoiceActivity, "pfVoiceActivity", "Voice activity measure", TOVIX_SAL_TYPE_FLOAT,
             TOVIX_SAL_DOMAIN_TIME, dCh) ||
        !reg(ps, &ps->bGeneralActivity, "bGeneralActivity", "General voice activity", TOVIX_SAL_TYPE_BOOL,
             TOVIX_SAL_DOMAIN_TIME, kOne) ||
        !reg(ps, &ps->psVad->fActivityThreshold, "fActivityThreshold", "Voice activity threshold",
             TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, kOne) ||
        !reg(ps, &ps->iActiveChannel, "iActiveChannel", "Active channel", TOVIX_SAL_TYPE_INT, TOVIX_SAL_DOMAIN_TIME,
             kOne))
        return;
    pVoice->addSignal(ps->psMemManagement, ps->pfVoiceActivity);
    pVoice->addSignal(ps->psMemManagement, &ps->bGeneralActivity);
    pVoice->addSignal(ps->psMemManagement, &ps->psVad->fActivityThreshold);
    pVoice->addSignal(ps->psMemManagement, &ps->iActiveChannel);
    // The first plot channels show the activity per phone channel, and the next two the general
    // activity and the threshold. With two phone channels, plot channels 0 and 1 show the
    // activity, 2 the general activity and 3 the threshold.
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        pVoice->setChannelSignal(c, 0);
        pVoice->setChannelDimSelectionByKind(c, TOVIX_SAL_AXIS_CHANNEL, c);
    }
    pVoice->setChannelSignal(ps->iNumChannels, 1);
    pVoice->setChannelSignal(ps->iNumChannels + 1, 2);
    // The margin of 0.05 on both sides keeps curves at exactly 0 or 1, such as the general
    // activity flag, visible inside the plot.
    pVoice->setYAxisLinMin(-0.05f);
    pVoice->setYAxisLinMax(1.05f);
}

// Destroys the state analysis object through its unique_ptr, which needs the complete type at this
// point. Neither the core struct nor the plot nodes are deleted here.
TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet::~TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet() =
    default;

// Writes the detection's own switches first, then a section per existing part: VAD, voice activity
// analysis, noise analysis and state analysis. The first three are written here straight from the
// core structs; the state analysis writes its own section.
QString TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* ps = m_ps;
    const IniParamWriter w(TovixAlgCoreSpeechenhIccPhonesigenhStatedetGetType()->ppsTables[0], ps);
    QString text = iniSectionHeader(kPhonesigenhAlgstructIndent, QStringLiteral("State detection"));
    text += w.line(kPhonesigenhAlgstructIndent, &ps->bActive) + kCrLf;
    // These enable flags are written even if the matching part does not exist, while the sections
    // below depend on the part's pointer. A flag can therefore appear without its section.
    text += w.line(kPhonesigenhAlgstructIndent, &ps->bVadEnabled) +
            w.line(kPhonesigenhAlgstructIndent, &ps->bVadAnalysisEnabled) +
            w.line(kPhonesigenhAlgstructIndent, &ps->bNoiseAnalysisEnabled) +
            w.line(kPhonesigenhAlgstructIndent, &ps->bStateAnalysisEnabled) + kCrLf;
    if (ps->psVad != nullptr)
    {
        const auto* v = ps->psVad;
        // A writer is bound to one table and one struct, so the VAD's fields need their own
        // writer; w covers just the fields of ps. The two parts below do the same.
        const IniParamWriter vw(TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadGetType()->ppsTables[0], v);
        text += iniSectionHeader(kPhonesigenhAlgstructIndent, QStringLiteral("Voice activity detection"));
        text += vw.line(kPhonesigenhAlgstructIndent, &v->bActive) + kCrLf;
        text += vw.line(kPhonesigenhAlgstructIndent, &v->fOverestdB) +
                vw.line(kPhonesigenhAlgstructIndent, &v->fSmoothingdBps) +
                vw.line(kPhonesigenhAlgstructIndent, &v->fActivityThreshold) +
                vw.line(kPhonesigenhAlgstructIndent, &v->fMaxVADFreq) +
                vw.line(kPhonesigenhAlgstructIndent, &v->iGracePeriod) + kCrLf;
    }
    if (ps->psVaana != nullptr)
    {
        const IniParamWriter aw(TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaGetType()->ppsTables[0], ps->psVaana);
        text += iniSectionHeader(kPhonesigenhAlgstructIndent, QStringLiteral("Voice activity analysis"));
        text += aw.line(kPhonesigenhAlgstructIndent, &ps->psVaana->bActive) + kCrLf;
    }
    if (ps->psNoiseana != nullptr)
    {
        const auto* a = ps->psNoiseana;
        const IniParamWriter nw(TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaGetType()->ppsTables[0], a);
        text += iniSectionHeader(kPhonesigenhAlgstructIndent, QStringLiteral("Noise analysis"));
        text += nw.line(kPhonesigenhAlgstructIndent, &a->bActive) + kCrLf;
        text += nw.line(kPhonesigenhAlgstructIndent, &a->iNumMelBands) +
                nw.line(kPhonesigenhAlgstructIndent, &a->fMaxFreq) +
                nw.line(kPhonesigenhAlgstructIndent, &a->fMagThreshold) +
                nw.line(kPhonesigenhAlgstructIndent, &a->fPhaseThreshold) +
                nw.line(kPhonesigenhAlgstructIndent, &a->fSmoothingMagdBps) +
                nw.line(kPhonesigenhAlgstructIndent, &a->fSmoothingPhaseRadps) + kCrLf;
    }
    if (m_pStateana)
        text += m_pStateana->generateIniText();
    return text;
}

// ------------------------------------------------------ spatial processing

TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc::TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc(
    tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // The parameter is redirected to the new node, so the mixer and the state detection created
    // below hang under "Spatial processing" and not directly under the caller's category.
    pCategory = new TovixPlotterCategory(QStringLiteral("Spatial processing"), pCategory, true, nullptr);
    // Both the flag and the pointer are tested: a mixer that exists but is switched off gets no
    // object here, and so no ini section either.
    if (ps->bMixerEnabled && ps->psMixer != nullptr)
        m_pMixer = std::make_unique<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcMixer>(ps->psMixer, pCategory);
    if (ps->bStateDetEnabled && ps->psStatedet != nullptr)
    {
        m_pStatedet =
            std::make_unique<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet>(ps->psStatedet, pCategory);
        // The two signal selections are created together with the state detection.
        // generateIniText() relies on this when it uses them after testing m_pStatedet alone.
        m_pSigselSignal = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselSignal);
        m_pSigselNoise = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselNoise);
    }
}

TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc::~TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc() = default;

// Writes the switches, then both signal selections and the state detection, and the mixer last.
// This differs from the constructor, which creates the mixer first; the order of the ini sections
// is set here alone.
QString TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* ps = m_ps;
    const IniParamWriter w(TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcGetType()->ppsTables[0], ps);
    QString text = iniSectionHeader(kPhonesigenhAlgstructIndent, QStringLiteral("Spatial processing"));
    text += w.line(kPhonesigenhAlgstructIndent, &ps->bActive) + kCrLf;
    text += w.line(kPhonesigenhAlgstructIndent, &ps->bMixerEnabled) +
            w.line(kPhonesigenhAlgstructIndent, &ps->bStateDetEnabled) + kCrLf;
    if (m_pStatedet)
    {
        text += iniRuleLine(QString());
        // Lines that begin with '%' are comments in the ini text; together with the two rule lines
        // this forms the heading of the selection that follows.
        text += QStringLiteral("% Signal selection for phone inputs spectrum") + kCrLf;
        text += iniRuleLine(QString());
        writeSigselIniSection(m_pSigselSignal.get(), text, kPhonesigenhAlgstructIndent);
        text += iniRuleLine(QString());
        text += QStringLiteral("% Signal selection for noise inputs spectrum ") + kCrLf;
        text += iniRuleLine(QString());
        writeSigselIniSection(m_pSigselNoise.get(), text, kPhonesigenhAlgstructIndent);
        text += m_pStatedet->generateIniText();
    }
    if (m_pMixer)
        text += m_pMixer->generateIniText();
    return text;
}

// -------------------------------------------------------------------- top

TovixAlgstructSpeechenhIccPhoneSigEnh::TovixAlgstructSpeechenhIccPhoneSigEnh(tTovixAlgCoreSpeechenhIcc* psIcc,
                                                                             tTovixAlgCoreSpeechenhIccPhonesigenh* ps,
                                                                             TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // 2.  The plot tree owns its nodes.
    TovixPlotterCategory* pOwn =
        new TovixPlotterCategory(QStringLiteral("Phone signal enhancement"), pCategory, true, nullptr);
    // This node is created even without a noise estimation, because the spectra scenario at the
    // end of the constructor is placed under it too.
    TovixPlotterCategory* pNoise = new TovixPlotterCategory(QStringLiteral("Noise estimation"), pOwn, true, nullptr);
    // 3. / 4.
    if (ps->bNoiseestEnabled && ps->psNoiseest != nullptr)
        m_pNoiseest = std::make_unique<TovixAlgstructCommonNoiseest>(ps->psNoiseest, pNoise);
    // The same double test of flag and pointer as for the other parts; a part that fails it leaves
    // its member null, and generateIniText() skips it.
    if (ps->bSpatialProcEnabled && ps->psSpatialProc != nullptr)
        m_pSpatialProc = std::make_unique<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc>(ps->psSpatialProc, pOwn);
    if (ps->bMixAndDecEnabled && ps->psMixAndDec != nullptr)
        m_pMixanddec = std::make_unique<TovixAlgstructSpeechenhIccPhonesigenhMixanddec>(ps->psMixAndDec, pOwn);
    // 5. / 6.  A failed registration ends the constructor.
    if (psIcc != nullptr && psIcc->iNumPhoneIn > 0 && psIcc->ppcPhoneInSpec != nullptr)
    {
        // The input spectrum belongs to the ICC struct, so its channel and subband counts, sample
        // rate and memory management are taken from psIcc and not from ps.
        const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_CHANNEL, psIcc->iNumPhoneIn},
                                              {TOVIX_SAL_AXIS_SUBBAND, psIcc->iNumSubbands}};
        if (TovixAlgCoreSalAddSignal(psIcc->ppcPhoneInSpec, psIcc->psMemManagement, "ppcPhoneInSpec",
                                     "Phone signal input spectrum", psIcc->fSampleRate, psIcc->iFrameshift,
                                     TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR,
                                     TOVIX_SAL_DOMAIN_FREQUENCY, asDims) != 0)
            return;
    }
    // This depends on the pointer and the channel count, not on bNoiseestEnabled, so the estimate
    // is registered even when no m_pNoiseest was created.
    if (ps->psNoiseest != nullptr && ps->iNumPhoneIn > 0)
    {
        // The variable has three pointer levels, so three axes are given. The outer level has a
        // single element and no named axis, followed by channels and subbands.
        const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_NONE, 1},
                                              {TOVIX_SAL_AXIS_CHANNEL, ps->iNumPhoneIn},
                                              {TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbands}};
        if (TovixAlgCoreSalAddSignal(ps->psNoiseest->pppfNoiseEstMag, ps->psMemManagement, "pppfNoiseEstMag",
                                     "Phone signal noise estimation", ps->fSampleRate, ps->iFrameshift,
                                     TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                     TOVIX_SAL_DOMAIN_FREQUENCY, asDims) != 0)
            return;
    }
    // 7.
    TovixPlotterScenario* pSpectra = phonesigenhAlgstructScenario(QStringLiteral("Noise estimation spectra"), pNoise);
    if (psIcc != nullptr && ps->iNumPhoneIn > 0 && ps->psNoiseest != nullptr)
    {
        // Each signal is added with the memory management it was registered with: the input
        // spectrum with that of psIcc, the estimate with that of ps. Both then share one plot for
        // comparison.
        pSpectra->addSignal(psIcc->psMemManagement, psIcc->ppcPhoneInSpec);
        pSpectra->addSignal(ps->psMemManagement, ps->psNoiseest->pppfNoiseEstMag);
    }
    // Limits of the logarithmic axis, from -100 to 0; they are set even if the scenario received
    // no signals.
    pSpectra->setYAxisLogMin(-100.0f);
    pSpectra->setYAxisLogMax(0.0f);
}

// The unique_ptr members delete the part objects here, where their complete types are known; the
// plot nodes stay with the plot tree.
TovixAlgstructSpeechenhIccPhoneSigEnh::~TovixAlgstructSpeechenhIccPhoneSigEnh() = default;

// Writes the module header, the run switch and the enable flags, then the sections of the noise
// estimation and the spatial processing if these objects exist. The mixer and decorrelation part
// adds its enable flag but no section of its own.
QString TovixAlgstructSpeechenhIccPhoneSigEnh::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccPhonesigenh* ps = m_ps;
    QString text = iniSectionHeader(QString(), QStringLiteral(" ICC module: phone signal enhancement"));
    // The run switch does not go through the writer: its key comes from iccPartSwitchKey(), and
    // the line is put together by hand. The writer below handles the remaining flags.
    text +=
        phonesigenhAlgstructLine(iccPartSwitchKey(&ps->bActive, "Phonesigenh") + QStringLiteral(" = "), phonesigenhAlgstructB(ps->bActive)) + kCrLf;
    const IniParamWriter w(TovixAlgCoreSpeechenhIccPhonesigenhGetType()->ppsTables[0], ps);
    text += w.line(&ps->bNoiseSupEnabled) + w.line(&ps->bGcEnabled) + w.line(&ps->bSpatialProcEnabled) +
            w.line(&ps->bMixAndDecEnabled) + kCrLf;
    if (m_pNoiseest)
    {
        text += iniSectionHeader(kPhonesigenhAlgstructIndent, QStringLiteral(" Noise estimation"));
        text += m_pNoiseest->writeNoiseestIniSection(QString(), QStringLiteral("Phonesigenh "),
                                                     kPhonesigenhAlgstructIndent);
    }
    if (m_pSpatialProc)
        text += m_pSpatialProc->generateIniText();
    return text;
}
