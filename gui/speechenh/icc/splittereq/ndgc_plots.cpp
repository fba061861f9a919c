/*
 * Registers the noise-dependent gain control's data with the signal layer and then builds plots
 * for the noise estimate and, if enabled, the music estimate. Registration covers smoothed
 * listener magnitudes, noise estimates, the music level and each point of the noise-to-gain
 * mapping. All of it goes through one local helper that shares two text buffers and a failure flag
 * with the loops around it. Scenarios are created only if every registration succeeded, because
 * they refer to the signals by the same memory manager and addresses.
 */
#include "gui/speechenh/icc/splittereq/ndgc_plots.h"

#include <QString>

#include <cstdio>
#include <vector>

#include "core/common/noiseest.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/splittereq/ndgc.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{
// Plot kind of a scenario whose signals are shown over their subbands.
const int kPlotSubbands = 4;
}  // namespace

TovixAlgstructSpeechenhIccSplittereqNdgc::TovixAlgstructSpeechenhIccSplittereqNdgc(
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, TovixPlotterCategory* pParent)
{
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const float fs = ps->fSampleRate;
    const int R = ps->iFrameshift;
    const int B = ps->iNumAccumulationBands;
    char pcName[256];
    char pcText[256];
    // Captures by reference, so it reads pcName and pcText as they are at the moment of the call:
    // both must be filled before each use. Rate, frame shift, float type and linear scale are the
    // same for every signal.
    auto add = [&](void* pvData, TovixAlgCoreSalKind eKind, TovixAlgCoreSalDomain eDomain, int iNumDims,
                   const tTovixAlgCoreSalDim* psDims) {
        // After the first failure the flag stays set and later calls do nothing. The loops still
        // run to their end, but they only format names.
        if (m_bFailed)
            return;
        if (TovixAlgCoreSalAddSignal(pvData, psMem, pcName, pcText, fs, R, eKind, TOVIX_SAL_TYPE_FLOAT,
                                     TOVIX_SAL_SCALE_LINEAR, eDomain, iNumDims, psDims) != 0)
            m_bFailed = true;
    };
    for (int r = 0; r < ps->iNumRows; ++r)
    {
        const int L = ps->piNumListenersPerRow[r];
        // Rows without listeners are left out, so their pointers are never handed to the signal
        // layer. The noise loop below relies on the same test before it dereferences
        // ppsNoiseEst[r].
        if (L < 1)
            continue;
        std::snprintf(pcName, sizeof pcName, "pppfListenerAcc_row%d", r);
        std::snprintf(pcText, sizeof pcText, "NDGC smoothed magnitude row %d", r);
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_SEAT, L}, {TOVIX_SAL_AXIS_SUBBAND, B}};
        add(static_cast<void*>(ps->pppfListenerAcc[r]), TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_DOMAIN_FREQUENCY, 2,
            asDims);
    }
    for (int r = 0; r < ps->iNumRows; ++r)
    {
        const int L = ps->piNumListenersPerRow[r];
        if (L < 1)
            continue;
        std::snprintf(pcName, sizeof pcName, "pppfNoiseEstMag_icc_ndgc_row%d", r);
        std::snprintf(pcText, sizeof pcText, "Noise estimate magnitude row %d", r);
        // The noise estimate has one more pointer level than the listener magnitudes, hence the
        // leading dimension of length 1. A row with 2 listeners and 4 bands is described as 1 x 2
        // x 4.
        const tTovixAlgCoreSalDim asDims[3] = {
            {TOVIX_SAL_AXIS_NONE, 1}, {TOVIX_SAL_AXIS_SEAT, L}, {TOVIX_SAL_AXIS_SUBBAND, B}};
        add(static_cast<void*>(ps->ppsNoiseEst[r]->pppfNoiseEstMag), TOVIX_SAL_KIND_SIGNAL,
            TOVIX_SAL_DOMAIN_FREQUENCY, 3, asDims);
    }
    if (ps->bEnabledMDGC && ps->pfMDGCMusicAbsSmoothdB != nullptr)
    {
        std::snprintf(pcName, sizeof pcName, "pfMDGCMusicAbsSmoothdB");
        std::snprintf(pcText, sizeof pcText, "Music estimate");
        const tTovixAlgCoreSalDim asDims[1] = {{TOVIX_SAL_AXIS_NONE, 1}};
        add(static_cast<void*>(ps->pfMDGCMusicAbsSmoothdB), TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_DOMAIN_TIME, 1, asDims);
    }
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumListenersPerRow[r]; ++p)
        {
            // Without a loudspeaker table for the row the count is 0, so the inner loops are
            // skipped and no mapping point of that listener is touched.
            const int S = ps->ppsLspsForListener != nullptr && ps->ppsLspsForListener[r] != nullptr
                              ? ps->ppsLspsForListener[r][p].iNumLsps
                              : 0;
            for (int s = 0; s < S; ++s)
                for (int b = 0; b < B; ++b)
                    for (int m = 0; m < ps->iNumMelBands; ++m)
                        for (int i = 0; i < ps->iNumMappingPoints; ++i)
                        {
                            // Each point yields two scalar signals, registered by the addresses of
                            // its own fields with zero dimensions. All six indices go into the
                            // name to keep it unique. The count grows quickly: 2 listeners with 2
                            // loudspeakers, 1 band, 3 mel bands and 4 points each give 48 points
                            // and 96 signals.
                            tTovixNdgcPoint* P = &ps->ppppppsMappingNoiseToGain[r][p][s][b][m][i];
                            std::snprintf(pcName, sizeof pcName,
                                          "ppppppsMappingNoiseToGainRow%dListener%dLsp%dAccband%dMel%dPoint%d_gain", r,
                                          p, s, b, m, i);
                            std::snprintf(pcText, sizeof pcText,
                                          "Mapping of noise to gain: Row %d Listener %d Loudspeaker %d Accband %d "
                                          "Mel-band %d Mapping point %d -- gain",
                                          r, p, s, b, m, i);
                            add(static_cast<void*>(&P->fGaindB), TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_DOMAIN_TIME, 0,
                                nullptr);
                            std::snprintf(pcName, sizeof pcName,
                                          "ppppppsMappingNoiseToGainRow%dListener%dLsp%dAccband%dMel%dPoint%d_noise", r,
                                          p, s, b, m, i);
                            std::snprintf(pcText, sizeof pcText,
                                          "Mapping of noise to gain: Row %d Listener %d Loudspeaker %d Accband %d "
                                          "Mel-band %d Mapping point %d -- noise",
                                          r, p, s, b, m, i);
                            add(static_cast<void*>(&P->fNoisedB), TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_DOMAIN_TIME, 0,
                                nullptr);
                        }
        }
    if (m_bFailed)
        return;

    m_pNoise = new TovixPlotterScenario(QStringLiteral("NDGC noise estimation"), pParent, true, nullptr);
    m_pNoise->setYAxisLogMin(-80.0f);
    m_pNoise->setYAxisLogMax(-20.0f);
    if (B == 1)
        m_pNoise->setPlotSetting(kPlotSubbands);
    // Every row's signal first (adding a signal resets channels), then the
    // channels row by row, one per listener seat.
    std::vector<int> aiSignals(size_t(ps->iNumRows > 0 ? ps->iNumRows : 0), -1);
    for (int r = 0; r < ps->iNumRows; ++r)
        if (ps->piNumListenersPerRow[r] > 0)
            aiSignals[size_t(r)] =
                m_pNoise->addSignal(psMem, static_cast<void*>(ps->ppsNoiseEst[r]->pppfNoiseEstMag));
    // Runs on across rows instead of restarting. With 2, 0 and 3 listeners, channels 0 and 1 show
    // seats 0 and 1 of row 0, and channels 2 to 4 show seats 0 to 2 of row 2.
    int iChannel = 0;
    for (int r = 0; r < ps->iNumRows; ++r)
    {
        const int L = ps->piNumListenersPerRow[r];
        const int iSignal = aiSignals[size_t(r)];
        if (L < 1 || iSignal < 0)
            continue;
        // Stops when the scenario runs out of channels: in that example, with only 4 channels,
        // seat 2 of row 2 gets none. The remaining rows then end their loops at once.
        for (int k = 0; k < L && iChannel < m_pNoise->getNumChannels(); ++k, ++iChannel)
        {
            m_pNoise->setChannelSignal(iChannel, iSignal);
            m_pNoise->setChannelDimSelectionByKind(iChannel, TOVIX_SAL_AXIS_SEAT, k);
            m_pNoise->setChannelActive(iChannel, true);
        }
    }
    // Must remain the same condition as at the registration above, since the scenario adds the
    // signal by the address registered there. Both axis modes get the same limits, so the visible
    // range does not depend on the mode.
    if (ps->bEnabledMDGC && ps->pfMDGCMusicAbsSmoothdB != nullptr)
    {
        m_pMusic = new TovixPlotterScenario(QStringLiteral("NDGC music estimation"), pParent, true, nullptr);
        m_pMusic->setYAxisLogMin(-50.0f);
        m_pMusic->setYAxisLogMax(20.0f);
        m_pMusic->setYAxisLinMin(-50.0f);
        m_pMusic->setYAxisLinMax(20.0f);
        m_pMusic->addSignal(psMem, static_cast<void*>(ps->pfMDGCMusicAbsSmoothdB));
    }
}
