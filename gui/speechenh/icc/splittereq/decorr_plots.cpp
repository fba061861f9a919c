/*
 * Makes the decorrelation's buffers available to the plotter and groups them into scenarios. A
 * buffer is first registered through TovixAlgCoreSalAddSignal with its axes, type and memory
 * context, then added to a scenario by context and data pointer. The top-level constructor builds
 * the branch objects first, registers the four common output buffers next and creates its own
 * scenarios last, because these also show magnitudes the voice activity branch has registered. A
 * failed registration ends the constructor concerned early, so what follows it there is not
 * created.
 */
#include "gui/speechenh/icc/splittereq/decorr_plots.h"

#include <QString>

#include "core/runtime/sal.h"
#include "core/speechenh/icc/splittereq/decorr.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{
// Linear y range of the phase plots: 0 .. 2 pi with a margin of 0.1.
const float kPhaseMin = -0.1f;
const float kPhaseMax = 6.3831854f;

// One [loudspeaker][subband] buffer in the frequency domain; true when it
// was registered.
bool addSpectrum(void* pvData, tTovixAlgCoreMemManagement* psMem, const char* pcName, const char* pcDescription,
                 T_FLOAT fSampleRate, int iFrameshift, TovixAlgCoreSalKind eKind, TovixAlgCoreSalDataType eType,
                 int iNumLoudspeakers, int iNumSubbands)
{
    // The axis order follows the indexing of the buffer, loudspeaker first. Swapped entries would
    // exchange the two counts.
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_LOUDSPEAKER, iNumLoudspeakers},
                                           {TOVIX_SAL_AXIS_SUBBAND, iNumSubbands}};
    // The registration reports success as 0; it is turned into true here so callers can test it
    // directly.
    return TovixAlgCoreSalAddSignal(pvData, psMem, pcName, pcDescription, fSampleRate, iFrameshift, eKind, eType,
                                    TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, 2, asDims) == 0;
}

// The buffer must already be registered, with the same psMem and pvData, since addSignal gets
// nothing else to identify it. The handle it returns is passed on to distributeSignals together
// with the loudspeaker count.
TovixPlotterScenario* phaseScenario(const char* pcName, TovixPlotterCategory* pCategory,
                                    tTovixAlgCoreMemManagement* psMem, void* pvData, int iNumLoudspeakers)
{
    TovixPlotterScenario* p = new TovixPlotterScenario(QString::fromLatin1(pcName), pCategory, true, nullptr);
    const int s = p->addSignal(psMem, pvData);
    p->setYAxisLinMin(kPhaseMin);
    p->setYAxisLinMax(kPhaseMax);
    p->distributeSignals(iNumLoudspeakers, s);
    return p;
}
}  // namespace

TovixAlgstructSpeechenhIccSplittereqDecorrFreqshiftbasic::TovixAlgstructSpeechenhIccSplittereqDecorrFreqshiftbasic(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // Created before the registrations, so the category remains, without scenarios, if one of them
    // fails.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Frequency shift basic"), pParent, true, nullptr);
    const int L = ps->iNumLoudspeakers;
    const tTovixAlgCoreSalDim asAngle[1] = {{TOVIX_SAL_AXIS_LOUDSPEAKER, L}};
    // The factor has its own subband count, iNumPMShiftSubbands, and both buffers are registered
    // in the time domain. That is why addSpectrum is not used for them.
    const tTovixAlgCoreSalDim asFactor[2] = {{TOVIX_SAL_AXIS_LOUDSPEAKER, L},
                                             {TOVIX_SAL_AXIS_SUBBAND, ps->iNumPMShiftSubbands}};
    if (TovixAlgCoreSalAddSignal(static_cast<void*>(ps->pfModAngle), ps->psMemManagement, "pfModAngle",
                                 "Modulation angle", ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_PARAMETER,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 1,
                                 asAngle) != 0)
        return;
    // Reached only once the angle is registered. If this call fails, the angle stays registered
    // but neither scenario is created.
    if (TovixAlgCoreSalAddSignal(static_cast<void*>(ps->ppfPMFactor), ps->psMemManagement, "ppfPMFactor",
                                 "Modulation factor", ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_PARAMETER,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 2,
                                 asFactor) != 0)
        return;
    m_pAngle = phaseScenario("Modulation angle", m_pCategory, ps->psMemManagement, ps->pfModAngle, L);
    m_pFactor = phaseScenario("Modulation factor", m_pCategory, ps->psMemManagement, ps->ppfPMFactor, L);
}

// The result is not null even when a registration failed, so it does not tell whether there is
// anything to plot. ps is dereferenced by the constructor and must not be null; the caller below
// tests it.
std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqDecorrFreqshiftbasic> registerFreqshiftbasicPlotSignals(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* ps, TovixPlotterCategory* pParent)
{
    return std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqDecorrFreqshiftbasic>(
        new TovixAlgstructSpeechenhIccSplittereqDecorrFreqshiftbasic(ps, pParent));
}

TovixAlgstructSpeechenhIccSplittereqDecorrVadNoiseest::TovixAlgstructSpeechenhIccSplittereqDecorrVadNoiseest(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* ps)
    : m_ps(ps)
{
    // The estimator's arrays, in this branch's context (the estimator has
    // its own context below it).
    if (ps->psNoiseEst == nullptr)
        return;
    // Registered under ps->psMemManagement, not the estimator's context; whoever plots these
    // arrays has to pass the same context. No scenario is made here, the enclosing object uses the
    // two flags to decide what it shows.
    m_bSmoothed = addSpectrum(static_cast<void*>(ps->psNoiseEst->ppfSmoothedMag), ps->psMemManagement,
                              "ppfSmoothedMag", "Loudspeaker smoothed magnitude", ps->fSampleRate, ps->iFrameshift,
                              TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, ps->iNumLoudspeakers, ps->iNumSubbands);
    if (!m_bSmoothed)
        return;
    // Tried only after the smoothed magnitude was registered, so a failure there leaves the noise
    // estimate out as well.
    m_bNoise = addSpectrum(static_cast<void*>(ps->psNoiseEst->ppfNoiseEstMag), ps->psMemManagement,
                           "ppfNoiseEstMag", "Loudspeaker noise estimate", ps->fSampleRate, ps->iFrameshift,
                           TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, ps->iNumLoudspeakers, ps->iNumSubbands);
}

TovixAlgstructSpeechenhIccSplittereqDecorrNoisegen::TovixAlgstructSpeechenhIccSplittereqDecorrNoisegen(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // Unlike the basic frequency shift, the scenario comes before the registration: if that fails,
    // an empty "Noise generation" entry remains.
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Noise generation"), pParent, true, nullptr);
    m_bRegistered = addSpectrum(static_cast<void*>(ps->ppfPeSpreadSpec), ps->psMemManagement, "ppfPeSpreadSpec",
                                "Spread spectrum", ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                TOVIX_SAL_TYPE_FLOAT, ps->iNumLoudspeakers, ps->iNumSubbands);
    // An unregistered buffer is not handed to the plotter.
    if (m_bRegistered)
        m_pScenario->addSignal(ps->psMemManagement, static_cast<void*>(ps->ppfPeSpreadSpec));
}

TovixAlgstructSpeechenhIccSplittereqDecorr::TovixAlgstructSpeechenhIccSplittereqDecorr(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Signal decorrelation"), pParent, true, nullptr);
    // At most one of the two frequency-shift objects is created, and the extended flag takes
    // precedence. The basic one gets m_pCategory as parent and so appears below "Signal
    // decorrelation".
    if (ps->bEnabledFrequencyShift)
    {
        if (ps->bEnabledFrequencyShiftExtended)
            m_pFreqshift.reset(new TovixAlgstructSpeechenhIccSplittereqDecorrFreqshift(ps->psFreqshift));
        else if (ps->psFreqshiftbasic != nullptr)
            m_pFreqshiftbasic = registerFreqshiftbasicPlotSignals(ps->psFreqshiftbasic, m_pCategory);
    }
    if (ps->bEnabledMixer)
        m_pMixer.reset(new TovixAlgstructSpeechenhIccSplittereqDecorrMixer(ps->psMixer));
    // Has to come before the scenarios below, which ask this object what it has registered.
    if (ps->bEnabledNoiseEstVad && ps->psVadNoiseest != nullptr)
        m_pVadNoiseest.reset(new TovixAlgstructSpeechenhIccSplittereqDecorrVadNoiseest(ps->psVadNoiseest));
    if (ps->bEnabledNoiseGenerator && ps->psNoisegen != nullptr)
        m_pNoisegen.reset(new TovixAlgstructSpeechenhIccSplittereqDecorrNoisegen(ps->psNoisegen, m_pCategory));
    if (ps->bEnabledNonlinearProcessing)
        m_pNonlin.reset(new TovixAlgstructSpeechenhIccSplittereqDecorrNonlin(ps->psNonlin));

    const int L = ps->iNumLoudspeakers;
    const int K = ps->iNumSubbands;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // The outputs are registered whether or not their branch is enabled; the enable flags matter
    // only when the scenarios are filled. The voice activity is the one boolean buffer, the others
    // are complex.
    const struct
    {
        void* pvData;
        const char* pcName;
        const char* pcDescription;
        TovixAlgCoreSalDataType eType;
    } entries[] = {
        {static_cast<void*>(ps->ppcDecorrFreqshiftOut), "ppcDecorrFreqshiftOut", "Frequency shifted signal",
         TOVIX_SAL_TYPE_COMPLEX},
        {static_cast<void*>(ps->ppcDecorrNonlinOut), "ppcDecorrNonlinOut", "Nonlinearly processed signal",
         TOVIX_SAL_TYPE_COMPLEX},
        {static_cast<void*>(ps->ppcDecorrNoiseOut), "ppcDecorrNoiseOut", "Decorrelation noise generator output",
         TOVIX_SAL_TYPE_COMPLEX},
        {static_cast<void*>(ps->ppbDecorrVadOut), "ppbDecorrVadOut", "Loudspeaker voice activity",
         TOVIX_SAL_TYPE_BOOL},
    };
    // The first failure ends the constructor. If the noise output fails, for example, the two
    // before it stay registered, the voice activity is not tried, and neither "Signals" nor "Voice
    // activity detection" is created.
    for (const auto& e : entries)
        if (!addSpectrum(e.pvData, psMem, e.pcName, e.pcDescription, ps->fSampleRate, ps->iFrameshift,
                         TOVIX_SAL_KIND_SIGNAL, e.eType, L, K))
            return;

    // The voice activity branch's magnitudes, where it registered them.
    const TovixAlgstructSpeechenhIccSplittereqDecorrVadNoiseest* pVad =
        ps->bEnabledNoiseEstVad ? m_pVadNoiseest.get() : nullptr;
    // The magnitudes were registered in the branch's context, so psMem would be the wrong one for
    // them. A non-null pVad implies a non-null psVadNoiseest, because the object is created only
    // in that case.
    tTovixAlgCoreMemManagement* psVadMem = pVad != nullptr ? ps->psVadNoiseest->psMemManagement : nullptr;
    void* pvSmoothed = pVad != nullptr ? static_cast<void*>(ps->psVadNoiseest->psNoiseEst->ppfSmoothedMag) : nullptr;
    void* pvNoise = pVad != nullptr ? static_cast<void*>(ps->psVadNoiseest->psNoiseEst->ppfNoiseEstMag) : nullptr;

    m_pSignals = new TovixPlotterScenario(QStringLiteral("Signals"), m_pCategory, true, nullptr);
    m_pSignals->setYAxisLogMin(-90.0f);
    m_pSignals->setYAxisLogMax(0.0f);
    // A handle left at -1 stands for a signal that is not in the scenario. The handles are passed
    // to distributeSignals as they are, so a disabled branch needs no separate call.
    int sShift = -1, sNonlin = -1, sNoise = -1, sNoiseEst = -1, sSmoothed = -1;
    if (ps->bEnabledFrequencyShift || ps->bEnabledFrequencyShiftExtended)
        sShift = m_pSignals->addSignal(psMem, static_cast<void*>(ps->ppcDecorrFreqshiftOut));
    if (ps->bEnabledNonlinearProcessing)
        sNonlin = m_pSignals->addSignal(psMem, static_cast<void*>(ps->ppcDecorrNonlinOut));
    if (ps->bEnabledNoiseGenerator)
        sNoise = m_pSignals->addSignal(psMem, static_cast<void*>(ps->ppcDecorrNoiseOut));
    // Two conditions, as the branch object may exist without having registered its arrays. If only
    // the smoothed magnitude was registered, sNoiseEst stays -1 and sSmoothed gets a handle.
    if (pVad != nullptr && pVad->noiseRegistered())
        sNoiseEst = m_pSignals->addSignal(psVadMem, pvNoise);
    if (pVad != nullptr && pVad->smoothedRegistered())
        sSmoothed = m_pSignals->addSignal(psVadMem, pvSmoothed);
    m_pSignals->distributeSignals(L, sShift, sNonlin, sNoise, sNoiseEst, sSmoothed);

    // Without the branch there is no voice activity scenario, although ppbDecorrVadOut itself has
    // been registered above.
    if (!ps->bEnabledNoiseEstVad)
        return;
    // Needs only the enable flag: with psVadNoiseest null the scenario is still created and shows
    // the voice activity alone.
    m_pVad = new TovixPlotterScenario(QStringLiteral("Voice activity detection"), m_pCategory, true, nullptr);
    m_pVad->setYAxisLogMin(-90.0f);
    m_pVad->setYAxisLogMax(0.0f);
    // The scenario mixes two kinds of signal, so both ranges are set: the linear one holds a flag
    // of 0 or 1 with a margin of 0.1, the logarithmic one matches the "Signals" scenario.
    m_pVad->setYAxisLinMin(-0.1f);
    m_pVad->setYAxisLinMax(1.1f);
    const int sVad = m_pVad->addSignal(psMem, static_cast<void*>(ps->ppbDecorrVadOut));
    const int sMag = pVad != nullptr && pVad->smoothedRegistered() ? m_pVad->addSignal(psVadMem, pvSmoothed) : -1;
    const int sEst = pVad != nullptr && pVad->noiseRegistered() ? m_pVad->addSignal(psVadMem, pvNoise) : -1;
    // The display mode is set only with a valid handle, as addSignal may return a negative one.
    if (sVad >= 0)
        m_pVad->setSignalDisplayMode(sVad, 0);
    m_pVad->distributeSignals(L, sVad, sMag, sEst);
}

// The branch objects are released by their smart pointers. The category and the scenarios created
// with new are not deleted here; they were given their parent category on creation.
TovixAlgstructSpeechenhIccSplittereqDecorr::~TovixAlgstructSpeechenhIccSplittereqDecorr() = default;
