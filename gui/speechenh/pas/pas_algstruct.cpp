#include "gui/speechenh/pas/pas_algstruct.h"

#include "core/common/noiseest.h"
#include "core/runtime/sal.h"
#include "core/speechenh/pas/pas.h"
#include "core/speechenh/pas/postproc.h"
#include "core/speechenh/pas/preproc.h"
#include "core/speechenh/pas/roomeffects.h"
#include "core/speechenh/pas/sigenh.h"
#include "core/speechenh/speechenh.h"
#include "gui/common/biquad.h"
#include "gui/common/compressor_params.h"
#include "gui/common/noiseest.h"
#include "ini/equalizer_sections.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

const QString kEol = QStringLiteral("\r\n");
const QString kIndent = QStringLiteral("   ");

QString b(T_BOOL v)
{
    return iniBoolText(v != 0);
}

QString line(const QString& key, const QString& value)
{
    return key + value + kEol;
}

QString w(const QString& text, int width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

// Three blanks, "%" and 109 dashes (R3b); with one more blank (R3c).
QString rule3b()
{
    return kIndent + QStringLiteral("%") + QString(109, QLatin1Char('-')) + kEol;
}

QString rule3c()
{
    return kIndent + QStringLiteral("%") + QString(109, QLatin1Char('-')) + QStringLiteral(" ") + kEol;
}

// Channel c of the scenario shows element e of signal s (or nothing).
void showElement(TovixPlotterScenario* p, int c, int s, int iDim, int e)
{
    if (c >= p->getNumChannels())
        return;
    p->setChannelSignal(c, s);
    p->setChannelDimSelection(c, iDim, e);
    p->setChannelActive(c, true);
    p->setChannelGainDb(c, 0.0);
    p->setChannelOffset(c, 0.0);
}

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
                                                                     TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    new TovixPlotterCategory(QStringLiteral("Preprocessing"), pParent, true, nullptr);
    if (ps->psHighpassMic != nullptr)
        m_pHighpass = std::make_unique<TovixAlgstructCommonBiquad>(ps->psHighpassMic);
    if (ps->psAnaFBMic != nullptr && ps->psAnaFBMic->psPreEmphase != nullptr)
        m_pPreEmphase = std::make_unique<TovixAlgstructCommonBiquad>(ps->psAnaFBMic->psPreEmphase);
}

TovixAlgstructSpeechenhPasPreproc::~TovixAlgstructSpeechenhPasPreproc() = default;

QString TovixAlgstructSpeechenhPasPreproc::generateIniText() const
{
    const tTovixAlgCoreSpeechenhPasPreproc* ps = m_ps;
    // 1.
    QString text = iniSectionHeader(QString(), QStringLiteral("PAS module: preprocessing and analysis filterbank "));
    text += line(QStringLiteral("Active Preproc = "), b(ps->bActive)) + kEol;
    text += line(QStringLiteral("Enabled HighpassMic = "), b(ps->bEnabledHighpassMic));
    text += line(QStringLiteral("Enabled AnaFBMic    = "), b(ps->bEnabledAnaFBMic)) + kEol;
    // 2.
    if (ps->psHighpassMic != nullptr && m_pHighpass)
    {
        text += iniRuleLine(kIndent);
        text += QStringLiteral("   % Highpass filter for microphone input signals ") + kEol;
        text += iniRuleLine(kIndent);
        text += line(QStringLiteral("   Active Preproc MicHighpass = "), b(ps->psHighpassMic->bActive)) + kEol;
        text += m_pHighpass->writeBiquadIniSection(QStringLiteral("noactive"), QStringLiteral("HighpassMic "), kIndent,
                                                   true, true);
    }
    // 3.
    if (ps->psAnaFBMic != nullptr)
    {
        text += rule3c();
        text += QStringLiteral("   % Analysis filter bank for microphone input signals ") + kEol;
        text += rule3b();
        text += line(QStringLiteral("   Active Preproc MicAnaFB = "), b(ps->psAnaFBMic->bActive)) + kEol;
        text += rule3b();
        text += QStringLiteral("   % Global parameters for all analysis filterbanks: pre-emphase filters ") + kEol;
        text += rule3b();
        text += line(QStringLiteral("   PreDeEmphaseNumBiquads = "), w(QString::number(ps->psAnaFBMic->iNumBiquads), 2)) +
                kEol;
        if (m_pPreEmphase)
            text += m_pPreEmphase->writeBiquadIniSection(QStringLiteral("noactive"), QStringLiteral("PreEmphase "),
                                                         kIndent, false, true);
    }
    // 4.
    return text + kEol;
}

// --------------------------------------------------- signal enhancement

TovixAlgstructSpeechenhPasSigenh::TovixAlgstructSpeechenhPasSigenh(tTovixAlgCoreSpeechenhPasSigenh* ps,
                                                                   TovixPlotterCategory* pParent)
    : m_ps(ps)
{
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
        m_bSignals = true;
        return;
    }
    const tTovixAlgCoreSalDim asMics[] = {{TOVIX_SAL_AXIS_MICROPHONE, M}};
    const tTovixAlgCoreSalDim asOne[] = {{TOVIX_SAL_AXIS_CHANNEL, 1}};
    const tTovixAlgCoreSalDim asNone[] = {{TOVIX_SAL_AXIS_NONE, 1}};
    const tTovixAlgCoreSalDim asSpectra3[] = {
        {TOVIX_SAL_AXIS_NONE, 1}, {TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asSpectra2[] = {{TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_SUBBAND, K}};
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
    if (!bOk)
        return;
    // Scenarios.
    TovixPlotterScenario* pVoice = new TovixPlotterScenario(QStringLiteral("Voice Activity"), pCategory, true, nullptr);
    pVoice->setPlotSetting(TOVIX_PLOT_KIND_TIME);
    clearChannels(pVoice);
    const int sActivity = pVoice->addSignal(psMem, ps->pfVoiceActivity);
    const int sFlag = pVoice->addSignal(psMem, &ps->bGeneralActivity);
    for (int i = 0; i < M; ++i)
        showElement(pVoice, i, sActivity, 0, i);
    showElement(pVoice, M, sFlag, 0, 0);
    if (ps->psVad != nullptr)
        showElement(pVoice, M + 1, pVoice->addSignal(psMem, &ps->psVad->fActivityThreshold), 0, 0);
    pVoice->setYAxisLinMin(-0.05f);
    pVoice->setYAxisLinMax(1.05f);

    TovixPlotterScenario* pSpectra = new TovixPlotterScenario(QStringLiteral("VAD spectra"), pCategory, true, nullptr);
    pSpectra->setPlotSetting(TOVIX_PLOT_KIND_SPECTRUM | TOVIX_PLOT_KIND_SUBBANDS);
    clearChannels(pSpectra);
    int c = 0;
    if (ps->psNoiseest != nullptr)
    {
        showElement(pSpectra, c++, pSpectra->addSignal(psMem, ps->psNoiseest->pppfNoiseEstMag), 1, 0);
        showElement(pSpectra, c++, pSpectra->addSignal(psMem, ps->psNoiseest->pppfSmoothedMag), 1, 0);
    }
    if (ps->psNoiseRed != nullptr)
        showElement(pSpectra, c++, pSpectra->addSignal(psMem, ps->psNoiseRed->ppfAttFactor), 0, 0);
    pSpectra->setYAxisLogMin(-80.0f);
    pSpectra->setYAxisLogMax(0.0f);

    TovixPlotterScenario* pActive = new TovixPlotterScenario(QStringLiteral("Active channel"), pCategory, true, nullptr);
    pActive->setPlotSetting(TOVIX_PLOT_KIND_TIME);
    clearChannels(pActive);
    showElement(pActive, 0, pActive->addSignal(psMem, &ps->iActiveChannel), 0, 0);
    pActive->setYAxisLinMin(-0.2f);
    pActive->setYAxisLinMax(float(M) - 0.9f);
}

TovixAlgstructSpeechenhPasSigenh::~TovixAlgstructSpeechenhPasSigenh() = default;

QString TovixAlgstructSpeechenhPasSigenh::generateIniText() const
{
    const tTovixAlgCoreSpeechenhPasSigenh* ps = m_ps;
    // 1.
    QString text = iniSectionHeader(QString(), QStringLiteral("PAS module: Signal Enhancement "));
    text += line(QStringLiteral("Active Sigenh = "), b(ps->bActive)) + kEol;
    text += line(QStringLiteral("EnabledSigenhVAD = "), b(ps->bEnabledSigenhVAD));
    text += line(QStringLiteral("EnabledSigenhNoiseest = "), b(ps->bEnabledSigenhNoiseest));
    text += line(QStringLiteral("EnabledSigenhNoiseRed = "), b(ps->bEnabledSigenhNoiseRed)) + kEol;
    // 2.
    if (const tTovixAlgCoreSpeechenhPasVad* v = ps->psVad)
    {
        text += rule3b();
        text += QStringLiteral("   % Parameters for VAD ") + kEol;
        text += rule3b();
        text += line(QStringLiteral("   ActiveVad = "), b(v->bActive));
        text += kIndent + kEol;
        text += line(QStringLiteral("   VadOverestdB = "), w(iniFloatText(v->fOverestdB), 3));
        text += line(QStringLiteral("   VadSmoothingdBps = "), w(iniFloatText(v->fSmoothingdBps), 3));
        text += line(QStringLiteral("   VadActivityThreshold = "), w(iniFloatText(v->fActivityThreshold), 3));
        text += kIndent + kEol;
    }
    // 3.
    if (const tTovixAlgCoreSpeechenhPasNoiseRed* n = ps->psNoiseRed)
    {
        text += rule3b();
        text += QStringLiteral("   % Parameters for Noise Reduction ") + kEol;
        text += rule3b();
        text += line(QStringLiteral("   ActiveNoiseRed     = "), b(n->bActive));
        text += line(QStringLiteral("   ActiveComfortNoise = "), b(n->bComfortNoise));
        text += kIndent + kEol;
        text += line(QStringLiteral("   OverestNoisedB     = "), w(iniFloatText(n->fOverestNoisedB), 3));
        text += line(QStringLiteral("   SpectralFloordB    = "), w(iniFloatText(n->fSpectralFloordB), 3));
        text += line(QStringLiteral("   ActivityThreshold  = "), w(iniFloatText(n->fActivityThreshold), 3));
        text += kIndent + kEol;
    }
    // 4.
    if (ps->psNoiseest != nullptr && m_pNoiseest)
    {
        text += iniRuleLine(kIndent);
        text += QStringLiteral("   % Parameters for Noise Estiminiation  ") + kEol;
        text += iniRuleLine(kIndent);
        text += m_pNoiseest->writeNoiseestIniSection(QString(), QStringLiteral("Sigenh "), kIndent);
    }
    return text;
}

// --------------------------------------------------------- room effects

TovixAlgstructSpeechenhPasRoomEffects::TovixAlgstructSpeechenhPasRoomEffects(tTovixAlgCoreSpeechenhPasRoomEffects* ps,
                                                                             TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    new TovixPlotterScenario(QStringLiteral("room_effects"), pParent, true, nullptr);
}

// ------------------------------------------------------ post-processing

TovixAlgstructSpeechenhPasPostproc::TovixAlgstructSpeechenhPasPostproc(tTovixAlgCoreSpeechenhPasPostproc* ps)
    : m_ps(ps)
{
    if (ps->psSynFBLspOut != nullptr && ps->psSynFBLspOut->psDeEmphase != nullptr)
        m_pDeEmphase = std::make_unique<TovixAlgstructCommonBiquad>(ps->psSynFBLspOut->psDeEmphase);
    if (ps->psEqualizer != nullptr)
        m_pEqualizer = std::make_unique<TovixAlgstructCommonEqualizerPeak>(ps->psEqualizer);
    if (ps->psFreqEq != nullptr)
        m_pFreqEq = std::make_unique<TovixAlgstructCommonFdEqualizer>(ps->psFreqEq);
}

TovixAlgstructSpeechenhPasPostproc::~TovixAlgstructSpeechenhPasPostproc() = default;

QString TovixAlgstructSpeechenhPasPostproc::writeIniSection() const
{
    const tTovixAlgCoreSpeechenhPasPostproc* ps = m_ps;
    // 1.
    QString text = iniSectionHeader(QString(), QStringLiteral("PAS module: postprocessing "));
    text += line(QStringLiteral("Active Postproc = "), b(ps->bActive)) + kEol;
    text += line(QStringLiteral("EnabledFreqEq = "), b(ps->bEnabledFreqEq));
    text += line(QStringLiteral("Enabled SynFBLspOut     = "), b(ps->bEnabledSynFBLspOut));
    text += line(QStringLiteral("Enabled Equalizer       = "), b(ps->bEnabledEqualizer));
    text += line(QStringLiteral("Enabled Limiter         = "), b(ps->bEnabledLimiter)) + kEol;
    // 2.
    if (ps->psSynFBLspOut != nullptr)
    {
        text += iniRuleLine(kIndent);
        text += QStringLiteral("   % Synthesis filter bank for loudspeaker output signals ") + kEol;
        text += QStringLiteral("   %    Note: The parameters are used globally for all synthesis filterbanks in the "
                               "ICC system, except for the") +
                kEol;
        text += QStringLiteral("   %          activation and the pre-/de-emphasis filters of the uncorrelated "
                               "loudspeaker output components. ") +
                kEol;
        text += iniRuleLine(kIndent);
        text += line(QStringLiteral("   ActivePostprocSynFB = "), b(ps->psSynFBLspOut->bActive)) + kEol;
        text += QStringLiteral("   % --- De-emphase filter coefficients, note:") + kEol;
        text += QStringLiteral("   %        - should be matched to the pre-emphase filters") + kEol;
        text += QStringLiteral("   %        - the number of biquad filters is the same as for the pre-emphase filters") +
                kEol;
        if (m_pDeEmphase)
            text += m_pDeEmphase->writeBiquadIniSection(QStringLiteral("noactive"), QStringLiteral("DeEmphase "),
                                                        kIndent, false, false);
    }
    // 3.
    if (ps->psFreqEq != nullptr && m_pFreqEq)
    {
        text += iniRuleLine(kIndent);
        text += QStringLiteral("   % Freq. EQ parameters (gain in dB, bandwidth and center frequency in Hz)  ") + kEol;
        text += iniRuleLine(kIndent);
        text += m_pFreqEq->writeFdEqualizerIniSection(QString(), QStringLiteral("Loudspeaker"),
                                                      QStringLiteral("Postproc "), kIndent);
    }
    // 4.
    if (ps->psEqualizer != nullptr && m_pEqualizer)
    {
        text += iniRuleLine(kIndent);
        text += QStringLiteral("   % Peakfilter EQ parameters (gain in dB, bandwidth and center frequency in Hz)  ") +
                kEol;
        text += iniRuleLine(kIndent);
        text += m_pEqualizer->writeEqualizerPeakIniSection(QString(), QStringLiteral("Loudspeaker"),
                                                           QStringLiteral("Postproc "), kIndent);
    }
    // 5.
    if (ps->psLimiter != nullptr)
    {
        text += iniRuleLine(kIndent);
        text += QStringLiteral("   % Limiter (thresholds in dB)") + kEol;
        text += iniRuleLine(kIndent);
        text += line(QStringLiteral("   Active Postproc Limiter = "), b(ps->psLimiter->bActive)) + kEol;
        text += line(QStringLiteral("   SoftlimiterThreshold = "), iniFloatText(ps->psLimiter->fSoftThreshold));
        text += line(QStringLiteral("   HardlimiterThreshold = "), iniFloatText(ps->psLimiter->fHardThreshold)) + kEol;
    }
    return text;
}

// ------------------------------------------------------------------ top

TovixAlgstructSpeechenhPas::TovixAlgstructSpeechenhPas(tTovixAlgCoreSpeechenhPas* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // 1.
    registerIniFile(this, QStringLiteral("   Public address system"), QStringLiteral("speechenh_pas.ini"));
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Public address system"), pParent, true, nullptr);
    // 2.
    if (ps->bEnabledPreproc && ps->psPreproc != nullptr)
        m_pPreproc = std::make_unique<TovixAlgstructSpeechenhPasPreproc>(ps->psPreproc, m_pCategory);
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
        if (TovixAlgCoreSalAddSignal(ps->ppcMicInSpec, ps->psMemManagement, "ppcMicInSpec", "Input microphone spectra",
                                     ps->fPasSampleRate, ps->iPasFrameShift, TOVIX_SAL_KIND_SIGNAL,
                                     TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                                     asDims) != 0)
            return;
    }
    m_bSignals = true;
    // 4.
    TovixPlotterCategory* pInternal = new TovixPlotterCategory(QStringLiteral("Internal signals"), m_pCategory, true,
                                                               nullptr);
    TovixPlotterScenario* pSpectra = new TovixPlotterScenario(QStringLiteral("Spectra"), pInternal, true, nullptr);
    pSpectra->setPlotSetting(TOVIX_PLOT_KIND_SPECTRUM | TOVIX_PLOT_KIND_SUBBANDS);
    clearChannels(pSpectra);
    if (ps->iNumMicIn > 0)
    {
        const int s = pSpectra->addSignal(ps->psMemManagement, ps->ppcMicInSpec);
        for (int i = 0; i < ps->iNumMicIn; ++i)
            showElement(pSpectra, i, s, 0, i);
    }
    pSpectra->setYAxisLogMin(-100.0f);
    pSpectra->setYAxisLogMax(0.0f);
}

TovixAlgstructSpeechenhPas::~TovixAlgstructSpeechenhPas()
{
    unregisterIniFile(this);
}

QString TovixAlgstructSpeechenhPas::generateIniText() const
{
    const tTovixAlgCoreSpeechenhPas* ps = m_ps;
    // 1.
    QString text = iniFileHeader(QStringLiteral("Settings of the public address system module")) + kEol;
    // 2.
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    text += line(QStringLiteral("Active PAS = "), b(ps->bActive)) + kEol;
    // 3.
    text += iniSectionHeader(QString(), QStringLiteral("Enable PAS modules"));
    text += line(QStringLiteral("Enabled Preproc     = "), b(ps->bEnabledPreproc));
    text += line(QStringLiteral("Enabled Sigenh      = "), b(ps->bEnabledSigenh));
    text += line(QStringLiteral("Enabled Postproc    = "), b(ps->bEnabledPostproc));
    text += line(QStringLiteral("Enabled Roomeffects = "), b(ps->bEnabledRoomeffects)) + kEol;
    // 4.
    text += iniSectionHeader(QString(), QStringLiteral("PAS main parameters"));
    text += line(QStringLiteral("PasSampleRate          = "), iniFloatText(ps->fPasSampleRate));
    text += line(QStringLiteral("PasProcessingBandwidth = "), iniFloatText(ps->fProcessingBandwidth)) + kEol;
    // 5.
    text += QStringLiteral("% --- General filterbank parameters") + kEol;
    text += line(QStringLiteral("PasFrameShift          = "), w(QString::number(ps->iPasFrameShift), 3));
    text += line(QStringLiteral("PasFftOrder            = "), w(QString::number(ps->iPasFftSize), 3));
    text += line(QStringLiteral("PasLowDelayFilterbanks = "), b(ps->bLowDelayFilterbanks)) + kEol;
    // 6.
    text += QStringLiteral("% --- Filterbank decimation parameters") + kEol;
    text += line(QStringLiteral("FbDecEnabled        = "), b(ps->bFbDecEnabled));
    if (ps->bFbDecEnabled)
    {
        text += line(QStringLiteral("MainCutoffFreq      = "), w(iniFloatText(ps->fMainCutoffFreq), 3));
        text += line(QStringLiteral("DecFactor           = "), w(iniFloatText(ps->fDecFactor), 3));
        text += line(QStringLiteral("NumNeighboringBins  = "), w(QString::number(ps->iNumNeighboringBins), 3));
        text += line(QStringLiteral("DemoMode            = "), b(ps->bDemoMode));
    }
    text += kEol;
    // 7.
    text += QStringLiteral("% --- Signal channels") + kEol;
    text += line(QStringLiteral("PasNumMicIn   = "), w(QString::number(ps->iNumMicIn), 2));
    text += line(QStringLiteral("PasNumLspOut  = "), w(QString::number(ps->iNumLspOut), 2)) + kEol;
    // 8.
    if (m_pPreproc)
        text += m_pPreproc->generateIniText();
    if (m_pSigenh)
        text += m_pSigenh->generateIniText();
    if (m_pPostproc)
        text += m_pPostproc->writeIniSection();
    return text;
}

std::shared_ptr<TovixAlgstructConfigIni> makeSpeechenhPasAlgstruct(tTovixAlgCoreSpeechenh* psSpeechenh,
                                                                   TovixPlotterCategory* pCategory)
{
    if (psSpeechenh == nullptr || !psSpeechenh->bPasEnabled || psSpeechenh->psPas == nullptr)
        return nullptr;
    return std::make_shared<TovixAlgstructSpeechenhPas>(psSpeechenh->psPas, pCategory);
}
