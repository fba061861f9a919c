#include "gui/speechenh/icc/phonesigenh_algstruct.h"

#include "core/runtime/sal.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/phonesigenh.h"
#include "gui/common/noiseest.h"
#include "gui/common/sigsel.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

namespace
{

const QString kEol = QStringLiteral("\r\n");
const QString kIndent = QStringLiteral("   ");
const QString kIndent6 = QStringLiteral("      ");

QString line(const QString& key, const QString& value)
{
    return key + value + kEol;
}

QString b(T_BOOL v)
{
    return iniBoolText(v != 0);
}

QString n(int v)
{
    return QString::number(v);
}

}  // namespace

// ------------------------------------------------------ mixer and decorrelation

TovixAlgstructSpeechenhIccPhonesigenhMixanddec::TovixAlgstructSpeechenhIccPhonesigenhMixanddec(
    tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    (void)pCategory;
}

// ------------------------------------------------------------------- mixer

TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcMixer::TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcMixer(
    tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    (void)pCategory;
}

QString TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcMixer::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccPhonesigenhMixer* ps = m_ps;
    QString text = iniSectionHeader(kIndent, QStringLiteral("Mixer"));
    text += line(kIndent + QStringLiteral("Active Mixer  = "), b(ps->bActive)) + kEol;
    text += line(kIndent + QStringLiteral("Mixer NumStates         = "), n(ps->iNumStates));
    text += line(kIndent + QStringLiteral("Mixer InitialState      = "), n(ps->iInitialState));
    text += line(kIndent + QStringLiteral("Mixer FadeTimeInSeconds = "),
                 QString::number(double(ps->fFadeTimeInSeconds), 'f', 1));
    text += line(kIndent + QStringLiteral("Mixer ManualMode        = "), b(ps->bManualMode)) + kEol;
    for (int s = 0; s < ps->iNumStates; ++s)
    {
        const tTovixAlgCoreSpeechenhIccPhonesigenhMixerState* psState = ps->ppsStates[s];
        // The core keeps only names that read back (no '%', '"' or control
        // characters), taken as 8-bit text.
        const QString qName = QString::fromLocal8Bit(psState->pcName);
        text += iniSectionHeader(kIndent6, QStringLiteral("Mixing state %1 (%2)").arg(s).arg(qName));
        text += kIndent6 + QStringLiteral("Mixer State ") + n(s) + QStringLiteral(" Name = \"") + qName +
                QStringLiteral("\"") + kEol + kEol;
        for (int i = 0; i < ps->iNumIn; ++i)
            for (int o = 0; o < ps->iNumOut; ++o)
                text += kIndent6 + QStringLiteral("Mixer State ") + n(s) + QStringLiteral("   In ") + n(i) +
                        QStringLiteral("   Out ") + n(o) + QStringLiteral(" = ") +
                        QString::number(double(psState->ppfMixMatrix[i][o]), 'f', 2) + kEol;
        text += kEol;
    }
    return text;
}

// ---------------------------------------------------------- state analysis

TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedetStateana::
    TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedetStateana(
        tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    (void)pCategory;
}

QString TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedetStateana::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana* ps = m_ps;
    QString text = iniSectionHeader(kIndent, QStringLiteral("State analysis"));
    text += line(kIndent + QStringLiteral("ActivePhonesigenhStateana = "), b(ps->bActive)) + kEol;
    text += line(kIndent + QStringLiteral("Stateana State Mono                  = "), n(ps->iStateMono));
    text += line(kIndent + QStringLiteral("Stateana State Multichannel          = "), n(ps->iStateMultichannel));
    text += line(kIndent + QStringLiteral("Stateana State NewSpeakerOnChannel0  = "),
                 n(ps->iStateNewSpeakerOnChannel0));
    text += line(kIndent + QStringLiteral("Stateana State NewSpeakerOnChannel1  = "),
                 n(ps->iStateNewSpeakerOnChannel1));
    text += line(kIndent + QStringLiteral("Stateana State MultichannelSpatNoise = "),
                 n(ps->iStateMultichannelSpatNoise)) +
            kEol;
    text += line(kIndent + QStringLiteral("Stateana MinFrames Voice      = "), n(ps->iMinFramesVoice));
    text += line(kIndent + QStringLiteral("Stateana HoldFrames Voice     = "), n(ps->iHoldFramesVoice)) + kEol;
    text += line(kIndent + QStringLiteral("Stateana MinFrames Noise      = "), n(ps->iMinFramesNoise));
    text += line(kIndent + QStringLiteral("Stateana HoldFrames Noise     = "), n(ps->iHoldFramesNoise)) + kEol;
    return text;
}

// --------------------------------------------------------- state detection

TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet::TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet(
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    if (ps->psStateana != nullptr)
        m_pStateana =
            std::make_unique<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedetStateana>(ps->psStateana,
                                                                                                pCategory);
}

TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet::~TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet() =
    default;

QString TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* ps = m_ps;
    QString text = iniSectionHeader(kIndent, QStringLiteral("State detection"));
    text += line(kIndent + QStringLiteral("ActivePhonesigenhStatedet = "), b(ps->bActive)) + kEol;
    text += line(kIndent + QStringLiteral("Enabled Statedet Vad           = "), b(ps->bVadEnabled));
    text += line(kIndent + QStringLiteral("Enabled Statedet VadAnalysis   = "), b(ps->bVadAnalysisEnabled));
    text += line(kIndent + QStringLiteral("Enabled Statedet NoiseAnalysis = "), b(ps->bNoiseAnalysisEnabled));
    text += line(kIndent + QStringLiteral("Enabled Statedet StateAnalysis = "), b(ps->bStateAnalysisEnabled)) + kEol;
    if (ps->psVad != nullptr)
    {
        const auto* v = ps->psVad;
        text += iniSectionHeader(kIndent, QStringLiteral("Voice activity detection"));
        text += line(kIndent + QStringLiteral("Active Statedet Vad = "), b(v->bActive)) + kEol;
        text += line(kIndent + QStringLiteral("Vad OverestdB          = "), iniFloatText(v->fOverestdB));
        text += line(kIndent + QStringLiteral("Vad SmoothingdBps      = "), iniFloatText(v->fSmoothingdBps));
        text += line(kIndent + QStringLiteral("Vad Activity Threshold = "), iniFloatText(v->fActivityThreshold));
        text += line(kIndent + QStringLiteral("Vad Max VAD Freq       = "), iniFloatText(v->fMaxVADFreq));
        text += line(kIndent + QStringLiteral("Vad Grace Period       = "), n(v->iGracePeriod)) + kEol;
    }
    if (ps->psVaana != nullptr)
    {
        text += iniSectionHeader(kIndent, QStringLiteral("Voice activity analysis"));
        text += line(kIndent + QStringLiteral("Active Statedet Vaana = "), b(ps->psVaana->bActive)) + kEol;
    }
    if (ps->psNoiseana != nullptr)
    {
        const auto* a = ps->psNoiseana;
        text += iniSectionHeader(kIndent, QStringLiteral("Noise analysis"));
        text += line(kIndent + QStringLiteral("Active Statedet Noiseana = "), b(a->bActive)) + kEol;
        text += line(kIndent + QStringLiteral("Noiseana NumMelBands          = "), n(a->iNumMelBands));
        text += line(kIndent + QStringLiteral("Noiseana MaxFreq              = "), iniFloatText(a->fMaxFreq));
        text += line(kIndent + QStringLiteral("Noiseana MagThreshold         = "), iniFloatText(a->fMagThreshold));
        text += line(kIndent + QStringLiteral("Noiseana PhaseThreshold       = "), iniFloatText(a->fPhaseThreshold));
        text += line(kIndent + QStringLiteral("Noiseana SmoothingMagdBps     = "), iniFloatText(a->fSmoothingMagdBps));
        text += line(kIndent + QStringLiteral("Noiseana SmoothingPhaseRadps  = "),
                     iniFloatText(a->fSmoothingPhaseRadps)) +
                kEol;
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
    if (ps->bMixerEnabled && ps->psMixer != nullptr)
        m_pMixer = std::make_unique<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcMixer>(ps->psMixer, pCategory);
    if (ps->bStateDetEnabled && ps->psStatedet != nullptr)
    {
        m_pStatedet =
            std::make_unique<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProcStatedet>(ps->psStatedet, pCategory);
        m_pSigselSignal = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselSignal);
        m_pSigselNoise = std::make_unique<TovixAlgstructCommonSigsel>(ps->psSigselNoise);
    }
}

TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc::~TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc() = default;

QString TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* ps = m_ps;
    QString text = iniSectionHeader(kIndent, QStringLiteral("Spatial processing"));
    text += line(kIndent + QStringLiteral("Active Phonesigenh SpatialProc = "), b(ps->bActive)) + kEol;
    text += line(kIndent + QStringLiteral("Enabled SpatialProc Mixer             = "), b(ps->bMixerEnabled));
    text += line(kIndent + QStringLiteral("Enabled SpatialProc StateDet          = "), b(ps->bStateDetEnabled)) + kEol;
    if (m_pStatedet)
    {
        text += iniRuleLine(QString());
        text += QStringLiteral("% Signal selection for phone inputs spectrum") + kEol;
        text += iniRuleLine(QString());
        writeSigselIniSection(m_pSigselSignal.get(), text, kIndent);
        text += iniRuleLine(QString());
        text += QStringLiteral("% Signal selection for noise inputs spectrum ") + kEol;
        text += iniRuleLine(QString());
        writeSigselIniSection(m_pSigselNoise.get(), text, kIndent);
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
    : m_psIcc(psIcc), m_ps(ps)
{
    // 2.  The plot tree owns its nodes.
    TovixPlotterCategory* pOwn =
        new TovixPlotterCategory(QStringLiteral("Phone signal enhancement"), pCategory, true, nullptr);
    TovixPlotterCategory* pNoise = new TovixPlotterCategory(QStringLiteral("Noise estimation"), pOwn, true, nullptr);
    // 3. / 4.
    if (ps->bNoiseestEnabled && ps->psNoiseest != nullptr)
        m_pNoiseest = std::make_unique<TovixAlgstructCommonNoiseest>(ps->psNoiseest, pNoise);
    if (ps->bSpatialProcEnabled && ps->psSpatialProc != nullptr)
        m_pSpatialProc = std::make_unique<TovixAlgstructSpeechenhIccPhoneSigEnhSpatialProc>(ps->psSpatialProc, pOwn);
    if (ps->bMixAndDecEnabled && ps->psMixAndDec != nullptr)
        m_pMixanddec = std::make_unique<TovixAlgstructSpeechenhIccPhonesigenhMixanddec>(ps->psMixAndDec, pOwn);
    // 5. / 6.  A failed registration ends the constructor.
    if (psIcc != nullptr && psIcc->iNumPhoneIn > 0 && psIcc->ppcPhoneInSpec != nullptr)
    {
        const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_CHANNEL, psIcc->iNumPhoneIn},
                                              {TOVIX_SAL_AXIS_SUBBAND, psIcc->iNumSubbands}};
        if (TovixAlgCoreSalAddSignal(psIcc->ppcPhoneInSpec, psIcc->psMemManagement, "ppcPhoneInSpec",
                                     "Phone signal input spectrum", psIcc->fSampleRate, psIcc->iFrameshift,
                                     TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR,
                                     TOVIX_SAL_DOMAIN_FREQUENCY, asDims) != 0)
            return;
    }
    if (ps->psNoiseest != nullptr && ps->iNumPhoneIn > 0)
    {
        const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_NONE, 1},
                                              {TOVIX_SAL_AXIS_CHANNEL, ps->iNumPhoneIn},
                                              {TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbands}};
        TovixAlgCoreSalAddSignal(ps->psNoiseest->pppfNoiseEstMag, ps->psMemManagement, "pppfNoiseEstMag",
                                 "Phone signal noise estimation", ps->fSampleRate, ps->iFrameshift,
                                 TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_FREQUENCY, asDims);
    }
}

TovixAlgstructSpeechenhIccPhoneSigEnh::~TovixAlgstructSpeechenhIccPhoneSigEnh() = default;

QString TovixAlgstructSpeechenhIccPhoneSigEnh::generateIniText() const
{
    const tTovixAlgCoreSpeechenhIccPhonesigenh* ps = m_ps;
    QString text = iniSectionHeader(QString(), QStringLiteral(" ICC module: phone signal enhancement"));
    text += line(QStringLiteral("Active Phonesigenh = "), b(ps->bActive)) + kEol;
    text += line(QStringLiteral("Enabled Phonesigenh NoiseSup    = "), b(ps->bNoiseSupEnabled));
    text += line(QStringLiteral("Enabled Phonesigenh Gc          = "), b(ps->bGcEnabled));
    text += line(QStringLiteral("Enabled Phonesigenh SpatialProc = "), b(ps->bSpatialProcEnabled));
    text += line(QStringLiteral("Enabled Phonesigenh MixAndDec   = "), b(ps->bMixAndDecEnabled)) + kEol;
    if (m_pNoiseest)
    {
        text += iniSectionHeader(kIndent, QStringLiteral(" Noise estimation"));
        text += m_pNoiseest->writeNoiseestIniSection(QString(), QStringLiteral("Phonesigenh "), kIndent);
    }
    if (m_pSpatialProc)
        text += m_pSpatialProc->generateIniText();
    return text;
}
