/*
 * Collects the buffers of one seat's detection in a table, offers each to the signal list under a
 * name that carries row and position, and then builds plotter scenarios on them. Two memory
 * contexts are in play, the detector's and the seat's. A scenario finds its signal by the same
 * pair of context and data pointer that the table loop used, so registration has to come first.
 * Within a scenario, signals are numbered from 0 in the order in which they are added, and
 * channels refer to those numbers.
 */
#include "gui/speechenh/icc/sigenh/instatdet_plots.h"

#include <QString>

#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{
// pcName: a format of the row and position; bSeatContext: a buffer of the
// seat's context (else of the detector's).
struct tRegistration : tTovixAlgCoreSalRow
{
    // Chooses the memory context, sample rate and frameshift together, and also which microphone
    // count decides whether the row is skipped.
    bool bSeatContext;
    TovixAlgCoreSalScale eScale;
    TovixAlgCoreSalDomain eDomain;
    // True for the rows whose first axis is the microphone; only these are skipped when the count
    // is zero.
    bool bPerMicrophone;
};

// Channel c shows element m of signal s's microphone axis.
void show(TovixPlotterScenario* p, int c, int s, int m)
{
    // The signal is assigned first, since the microphone selection refers to an axis of the signal
    // on this channel.
    p->setChannelSignal(c, s);
    p->setChannelDimSelectionByKind(c, TOVIX_SAL_AXIS_MICROPHONE, m);
    p->setChannelActive(c, true);
}
}  // namespace

tInstatdetPlotObject* registerInstatdetPlotSignals(tInstatdetPlotObject* pObject,
                                                   tTovixAlgCoreSpeechenhIccSigenhCombpf* psSeat,
                                                   tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* I,
                                                   TovixPlotterCategory* pCategory, int r, int p)
{
    pObject->psSeat = psSeat;
    pObject->psInstatdet = I;
    // Cleared before the first registration, so the early return below leaves it false, also when
    // the object was used before.
    pObject->bScenarios = false;
    // M is the detector's own microphone count and MS the seat's; each sizes the buffers of its
    // own side, and the two are read from different fields.
    const int M = I->iNumMics, B = I->iNumMelBands, K = psSeat->iNumSubbands, MS = psSeat->iMicPerTalker;
    const TovixAlgCoreSalKind S = TOVIX_SAL_KIND_SIGNAL, P = TOVIX_SAL_KIND_PARAMETER;
    const TovixAlgCoreSalScale LIN = TOVIX_SAL_SCALE_LINEAR, DB = TOVIX_SAL_SCALE_DB;
    const TovixAlgCoreSalDomain FREQ = TOVIX_SAL_DOMAIN_FREQUENCY, TIME = TOVIX_SAL_DOMAIN_TIME;
    const TovixAlgCoreSalDataType FLT = TOVIX_SAL_TYPE_FLOAT, BOOL = TOVIX_SAL_TYPE_BOOL;
    const TovixAlgCoreSalAxis MIC = TOVIX_SAL_AXIS_MICROPHONE, SBB = TOVIX_SAL_AXIS_SUBBAND;
    // The one-axis rows take the first axis of a pair, or its second.
    const tTovixAlgCoreSalDim asMicBands[2] = {{MIC, M}, {SBB, B}};
    // The seat's buffers run over the K subbands, the detector's above over the B mel bands,
    // though both use the subband axis kind.
    const tTovixAlgCoreSalDim asSeatMicBins[2] = {{MIC, MS}, {SBB, K}};
    const tTovixAlgCoreSalDim asNone[1] = {{TOVIX_SAL_AXIS_NONE, 1}};
    // The inner braces fill the inherited row, the four values after them the members added here.
    // The pointers are taken as they stand at this moment, so the buffers must be allocated before
    // the call. Rows are registered in this order.
    const tRegistration regs[] = {
        {{I->pfMicInMelMagSmoothed, "ppfMicMelMagSmoothed_row%d_pos%d",
          "Smoothed microphone mel magnitude (linear scale)", S, FLT, 2, asMicBands},
         false, LIN, FREQ, true},
        {{I->pfMicInMelMag, "ppfMicMelMag_row%d_pos%d", "Smoothed microphone mel magnitude (dB)", S, FLT, 2,
          asMicBands},
         false, DB, FREQ, true},
        {{I->pfReferenceMelMag, "pfReferenceMelMag_row%d_pos%d", "Reference mel magnitude", S, FLT, 1,
          asMicBands + 1},
         false, DB, FREQ, false},
        {{I->pbVADperMic, "pbVADperMic_row%d_pos%d", "Offset correction VAD", P, BOOL, 1, asMicBands},
         false, LIN, TIME, true},
        {{I->ppfOffsetCorr, "ppfOffsetCorr_row%d_pos%d", "Offset correction factor", P, FLT, 2, asMicBands},
         false, DB, FREQ, true},
        {{&I->fScoreThreshold, "fScoreThreshold_row%d_pos%d", "Instationary detection score threshold", P, FLT, 1,
          asNone},
         false, LIN, TIME, false},
        {{I->pfScore, "pfScore_row%d_pos%d", "Instationary detection score", P, FLT, 1, asMicBands},
         false, LIN, TIME, true},
        {{psSeat->ppfInstatNoiseSpec, "ppfInstatDetSpec_row%d_pos%d", "Instationary noise estimate", S, FLT, 2,
          asSeatMicBins},
         true, LIN, FREQ, true},
        {{psSeat->pbInstatNoiseLongTerm, "pbInstatNoiseLongTerm_row%d_pos%d",
          "Instationary noise detection (long-term)", S, BOOL, 1, asSeatMicBins},
         true, LIN, TIME, true},
        {{psSeat->ppbInstatNoiseShortTerm, "ppbInstatNoiseShortTerm_row%d_pos%d",
          "Instationary noise detection (short-term)", S, BOOL, 2, asSeatMicBins},
         true, LIN, FREQ, true},
        {{&I->bActiveWindNoiseEst, "bActiveWindNoiseEst_row%d_pos%d", "Active flag for wind-noise detection", P,
          BOOL, 0, nullptr},
         true, LIN, TIME, false},
    };
    for (const tRegistration& g : regs)
    {
        // A buffer over no microphone is not offered.
        if (g.bPerMicrophone && (g.bSeatContext ? MS : M) == 0)
            continue;
        // Every format must take exactly two integers, row then position: row 0 and position 1
        // turn the score's format into pfScore_row0_pos1. The bytes are kept in a local so that
        // constData() stays valid through the call below.
        const QByteArray name = QString::asprintf(g.pcName, r, p).toLatin1();
        tTovixAlgCoreMemManagement* psMem = g.bSeatContext ? psSeat->psMemManagement : I->psMemManagement;
        const T_FLOAT fs = g.bSeatContext ? psSeat->fSampleRate : I->fSampleRate;
        const int R = g.bSeatContext ? psSeat->iFrameshift : I->iFrameshift;
        // A non-zero result leaves the function at once; the rows registered before it are not
        // withdrawn here.
        if (TovixAlgCoreSalAddSignal(g.pvData, psMem, name.constData(), g.pcDescription, fs, R, g.eKind, g.eType,
                                     g.eScale, g.eDomain, g.iNumDims, g.psDims) != 0)
            return pObject;
    }

    tTovixAlgCoreMemManagement* psOwn = I->psMemManagement;
    tTovixAlgCoreMemManagement* psSeatMem = psSeat->psMemManagement;
    auto scenario = [pCategory](const char* pcName) {
        return new TovixPlotterScenario(QString::fromLatin1(pcName), pCategory, true, nullptr);
    };
    auto minimum = [](int a, int b) { return a < b ? a : b; };

    // The smoothed microphone levels become signal 0 and the reference signal 1. The reference
    // takes channel 0, which is why microphone m appears on channel m + 1.
    TovixPlotterScenario* pMel = scenario("Mel-spectrum comparison");
    pMel->addSignal(psOwn, I->pfMicInMelMagSmoothed);
    pMel->addSignal(psOwn, I->pfReferenceMelMag);
    pMel->setYAxisLogMin(-90.0f);
    pMel->setYAxisLogMax(10.0f);
    pMel->setChannelSignal(0, 1);
    pMel->setChannelDimSelectionByKind(0, TOVIX_SAL_AXIS_CHANNEL, 0);
    pMel->setChannelActive(0, true);
    // One channel is already taken, hence the minus one: with 4 channels and 6 microphones i runs
    // from 1 to 3 and shows microphones 0 to 2.
    for (int i = 1; i <= minimum(pMel->getNumChannels() - 1, M); ++i)
        show(pMel, i, 0, i - 1);

    // Uses the same level range as the mel comparison, but counts the seat's microphones because
    // the spectrum is a seat buffer.
    TovixPlotterScenario* pSpec = scenario("Estimated spectrum");
    pSpec->addSignal(psSeatMem, psSeat->ppfInstatNoiseSpec);
    pSpec->setYAxisLogMin(-90.0f);
    pSpec->setYAxisLogMax(10.0f);
    for (int i = 0; i < minimum(pSpec->getNumChannels(), MS); ++i)
        show(pSpec, i, 0, i);

    TovixPlotterScenario* pOffset = scenario("Offset compensation");
    pOffset->addSignal(psOwn, I->ppfOffsetCorr);
    // The range leaves a tenth of headroom beyond the correction limit on both sides: a limit of
    // 15 dB gives -16.5 to 16.5. The limit is read once, here.
    pOffset->setYAxisLogMin(-1.1f * I->fOffsetCorrMaxCorr);
    pOffset->setYAxisLogMax(1.1f * I->fOffsetCorrMaxCorr);
    for (int i = 0; i < minimum(pOffset->getNumChannels(), M); ++i)
        show(pOffset, i, 0, i);

    // Shared by the plots of yes/no values. Each channel is lifted by 0.01 times its index, so
    // that microphones with equal decisions do not hide each other.
    auto decisions = [&](const char* pcName, tTovixAlgCoreMemManagement* psMem, void* pv, int iMics, bool bMode) {
        TovixPlotterScenario* s = scenario(pcName);
        s->addSignal(psMem, pv);
        if (bMode)
            s->setSignalDisplayMode(0, 0);
        s->setYAxisLinMin(0.0f);
        // The top makes room for the lifted curves: with 8 channels the last one shows a 1 at
        // 1.07, which is exactly the upper bound.
        s->setYAxisLinMax(1.0f + 0.01f * static_cast<float>(s->getNumChannels() - 1));
        for (int i = 0; i < minimum(s->getNumChannels(), iMics); ++i)
        {
            show(s, i, 0, i);
            s->setChannelOffset(i, 0.01 * i);
        }
    };
    decisions("VAD for offset compensation", psOwn, I->pbVADperMic, M, false);

    // The threshold is added first and so is signal 0. It holds a single value, so channel 0 needs
    // no microphone selection; the scores are signal 1 and follow from channel 1 on.
    TovixPlotterScenario* pScore = scenario("Detection score");
    pScore->addSignal(psOwn, &I->fScoreThreshold);
    pScore->addSignal(psOwn, I->pfScore);
    pScore->setYAxisLinMin(I->fScoreLowerLimit);
    pScore->setYAxisLinMax(I->fScoreUpperLimit);
    pScore->setChannelSignal(0, 0);
    pScore->setChannelActive(0, true);
    for (int i = 1; i < pScore->getNumChannels() && i <= M; ++i)
        show(pScore, i, 1, i - 1);

    decisions("Long-term detection", psSeatMem, psSeat->pbInstatNoiseLongTerm, M, true);
    decisions("Short-term detection", psSeatMem, psSeat->ppbInstatNoiseShortTerm, M, true);
    // Set last, after all scenarios exist.
    pObject->bScenarios = true;
    return pObject;
}
