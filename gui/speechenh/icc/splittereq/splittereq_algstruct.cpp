#include "gui/speechenh/icc/splittereq/splittereq_algstruct.h"

#include <cstdio>
#include <vector>

#include "core/common/noiseest.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "gui/common/compressor_params.h"
#include "gui/common/noiseest.h"
#include "gui/speechenh/icc/splittereq/decorr_plots.h"
#include "gui/speechenh/icc/splittereq/fseqcomb_plots.h"
#include "gui/speechenh/icc/splittereq/ndgc_plots.h"
#include "gui/speechenh/icc/splittereq/splitter_algstruct.h"
#include "gui/speechenh/icc/splittereq/splittereq_ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{
// Display mode of a scenario signal shown in dB.
const int kDisplayDb = 2;
}  // namespace

TovixAlgstructSpeechenhIccSplittereq::TovixAlgstructSpeechenhIccSplittereq(tTovixAlgCoreSpeechenhIccSplitterEq* ps,
                                                                           TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Splitter and equalizer"), pParent, true, nullptr);
    if (ps->bEnabledFreqshiftEqComb && ps->psFseqcomb != nullptr)
        m_pFseqcomb = registerFseqcombPlotSignals(ps->psFseqcomb, m_pCategory);
    if (ps->bEnabledDecorrelation && ps->psDecorr != nullptr)
        m_pDecorr.reset(new TovixAlgstructSpeechenhIccSplittereqDecorr(ps->psDecorr, m_pCategory));
    if (ps->bEnabledNoiseDepGainControl && ps->psNdgc != nullptr)
    {
        m_pNdgc.reset(new TovixAlgstructSpeechenhIccSplittereqNdgc(ps->psNdgc, m_pCategory));
        if (ps->psNdgc->iNumRows > 0 && ps->psNdgc->ppsNoiseEst[0] != nullptr)
            m_pNdgcNoiseest.reset(new TovixAlgstructCommonNoiseest(ps->psNdgc->ppsNoiseEst[0], m_pCategory));
    }
    if (ps->bEnabledSplitter && ps->psSplitter != nullptr)
        m_pSplitter.reset(new TovixAlgstructSpeechenhIccSplittereqSplitter(ps->psSplitter));
    if (ps->bEnabledDeEsserFd && ps->psDeEsserFd != nullptr)
        m_pDeEsser.reset(new TovixAlgstructCommonDeEsserFd(registerDeEsserFdPlotSignals(ps->psDeEsserFd, m_pCategory)));
    registerSignals();
    if (!m_bFailed)
        makeScenarios();
}

TovixAlgstructSpeechenhIccSplittereq::~TovixAlgstructSpeechenhIccSplittereq() = default;

void TovixAlgstructSpeechenhIccSplittereq::registerSignals()
{
    tTovixAlgCoreSpeechenhIccSplitterEq* ps = m_ps;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int K = ps->iNumSubbands;
    if (ps->iNumLspOut >= 1)
    {
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_LOUDSPEAKER, ps->iNumLspOut},
                                               {TOVIX_SAL_AXIS_SUBBAND, K}};
        if (TovixAlgCoreSalAddSignal(static_cast<void*>(ps->ppcSplitterEqLspInternal), psMem,
                                     "ppcSplitterEqLspInternal", "Loudspeaker signal after frequency domain EQ",
                                     ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, 2, asDims) != 0)
        {
            m_bFailed = true;
            return;
        }
    }
    // The gain arrays exist whether or not the NDGC was created.
    char pcName[256];
    char pcText[256];
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumListenersPerRow[r]; ++p)
        {
            const int S = ps->ppsLspsForListener[r][p].iNumLsps;
            if (S < 1)
                continue;
            std::snprintf(pcName, sizeof pcName, "ppppfNDGCgain_row%d_seat%d", r, p);
            std::snprintf(pcText, sizeof pcText, "NDGC gain vectors row %d, seat %d", r, p);
            const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_LOUDSPEAKER, S}, {TOVIX_SAL_AXIS_SUBBAND, K}};
            if (TovixAlgCoreSalAddSignal(static_cast<void*>(ps->ppppfNdgcGain[r][p]), psMem, pcName, pcText,
                                         ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_PARAMETER,
                                         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, 2,
                                         asDims) != 0)
            {
                m_bFailed = true;
                return;
            }
        }
}

void TovixAlgstructSpeechenhIccSplittereq::makeScenarios()
{
    tTovixAlgCoreSpeechenhIccSplitterEq* ps = m_ps;
    m_pNdgcGain = new TovixPlotterScenario(QStringLiteral("NDGC gain"), m_pCategory, true, nullptr);
    m_pNdgcGain->setYAxisLogMin(0.0f);
    m_pNdgcGain->setYAxisLogMax(40.0f);
    // Every seat's signal first (adding a signal resets the channels), then
    // the channels in the same seat order, one per loudspeaker slot.
    struct Seat
    {
        int iSignal;
        int iSlots;
    };
    std::vector<Seat> seats;
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumListenersPerRow[r]; ++p)
        {
            const int S = ps->ppsLspsForListener[r][p].iNumLsps;
            if (S >= 1)
                seats.push_back({m_pNdgcGain->addSignal(ps->psMemManagement,
                                                        static_cast<void*>(ps->ppppfNdgcGain[r][p])),
                                 S});
        }
    int iChannel = 0;
    for (const Seat& s : seats)
        for (int e = 0; e < s.iSlots && iChannel < m_pNdgcGain->getNumChannels(); ++e)
        {
            if (s.iSignal < 0)
                continue;
            m_pNdgcGain->setChannelSignal(iChannel, s.iSignal);
            m_pNdgcGain->setChannelDimSelectionByKind(iChannel, TOVIX_SAL_AXIS_LOUDSPEAKER, e);
            m_pNdgcGain->setChannelActive(iChannel, true);
            ++iChannel;
        }

    const tTovixAlgCoreSpeechenhIccSplitterEqSplitter* psSplitter = ps->psSplitter;
    if (psSplitter == nullptr || !psSplitter->bEnabledLossControl)
        return;
    m_pLossControl = new TovixPlotterScenario(QStringLiteral("Loss control"), m_pCategory, true, nullptr);
    std::vector<int> rowSignal(size_t(ps->iNumRows > 0 ? ps->iNumRows : 0), -1);
    for (int r = 0; r < ps->iNumRows; ++r)
        if (ps->piNumTalkersPerRow[r] > 0)
        {
            rowSignal[size_t(r)] = m_pLossControl->addSignal(psSplitter->psMemManagement,
                                                           static_cast<void*>(psSplitter->ppfLossControlAtt[r]));
            if (rowSignal[size_t(r)] >= 0)
                m_pLossControl->setSignalDisplayMode(rowSignal[size_t(r)], kDisplayDb);
        }
    iChannel = 0;
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int k = 0; k < ps->piNumTalkersPerRow[r] && iChannel < m_pLossControl->getNumChannels(); ++k)
        {
            if (rowSignal[size_t(r)] < 0)
                continue;
            m_pLossControl->setChannelSignal(iChannel, rowSignal[size_t(r)]);
            m_pLossControl->setChannelDimSelectionByKind(iChannel, TOVIX_SAL_AXIS_SEAT, k);
            m_pLossControl->setChannelActive(iChannel, true);
            ++iChannel;
        }
}

QString TovixAlgstructSpeechenhIccSplittereq::generateIniText() const
{
    return tovixSplittereqIniText(m_ps, m_pNdgcNoiseest.get(), m_pDeEsser.get());
}
