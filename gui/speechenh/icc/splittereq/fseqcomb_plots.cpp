/*
 * Makes per-row blocks of seats by subbands available to the plotter in two steps: registerRows
 * announces each block to the signal layer, then rowScenario builds a plot that refers to the same
 * blocks by memory manager and address. Both constructors keep that order and return after a
 * failed registration, which leaves their category in place without the scenarios. The combination
 * object creates its category first and passes it as parent to the automatic equaliser object, so
 * the plots nest like the core structs.
 */
#include "gui/speechenh/icc/splittereq/fseqcomb_plots.h"

#include <QString>

#include <cstdio>

#include "core/runtime/sal.h"
#include "core/speechenh/icc/splittereq/fseqcomb.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{
// Registers the block of each row [S_i][K] as "<name>_row<i>"; false after
// the first failure (no further one is tried).
bool registerRows(T_FLOAT*** pppf, tTovixAlgCoreMemManagement* psMem, const char* pcName,
                  const char* pcDescription, int iNumRows, const T_INT* piSeats, int K, float fs, int R)
{
    for (int i = 0; i < iNumRows; ++i)
    {
        char pcKey[96];
        char pcText[128];
        std::snprintf(pcKey, sizeof pcKey, "%s_row%d", pcName, i);
        std::snprintf(pcText, sizeof pcText, "%s %d", pcDescription, i);
        // The seat count differs from row to row while K is shared, so the dimensions are rebuilt
        // on each pass. With pcName "pppfEqFilter", i = 1, two seats and K = 129, the key is
        // "pppfEqFilter_row1" and the block is described as 2 x 129.
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_SEAT, piSeats[i]}, {TOVIX_SAL_AXIS_SUBBAND, K}};
        if (TovixAlgCoreSalAddSignal(static_cast<void*>(pppf[i]), psMem, pcKey, pcText, fs, R, TOVIX_SAL_KIND_SIGNAL,
                                     TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, 2,
                                     asDims) != 0)
            return false;
    }
    return true;
}

// Builds one plot that holds the blocks of the rows. The pointers must be the ones given to
// registerRows with the same psMem, so call this only after that has succeeded. fMin and fMax
// limit the logarithmic axis only.
TovixPlotterScenario* rowScenario(const QString& qName, TovixPlotterCategory* pCategory, T_FLOAT*** pppf,
                                  tTovixAlgCoreMemManagement* psMem, int iNumRows, const T_INT* piSeats, float fMin,
                                  float fMax)
{
    TovixPlotterScenario* p = new TovixPlotterScenario(qName, pCategory, true, nullptr);
    for (int i = 0; i < iNumRows; ++i)
        if (piSeats[i] > 0)
            p->addSignal(psMem, static_cast<void*>(pppf[i]));
    p->setYAxisLogMin(fMin);
    p->setYAxisLogMax(fMax);
    return p;
}
}  // namespace

TovixAlgstructSpeechenhIccSplittereqFseqcombAeqc::TovixAlgstructSpeechenhIccSplittereqFseqcombAeqc(
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* ps, TovixPlotterCategory* pParent)
{
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Automatic equalizer control"), pParent, true, nullptr);
    // The || stops at the first failing group, so the normalised blocks are not tried once the
    // slow ones have failed. Both scenarios wait for both groups: one failure leaves both pointers
    // null, while blocks registered before it are not withdrawn here.
    if (!registerRows(ps->pppfSigInSmoothSlow, ps->psMemManagement, "pppfSigInSmoothSlow",
                      "Smoothed signal magnitude row", ps->iNumRows, ps->piNumTalkersPerRow, ps->iNumSubbands,
                      ps->fSampleRate, ps->iFrameshift) ||
        !registerRows(ps->pppfSigInSmoothNorm, ps->psMemManagement, "pppfSigInSmoothNorm",
                      "Normalized smoothed signal magnitude row", ps->iNumRows, ps->piNumTalkersPerRow,
                      ps->iNumSubbands, ps->fSampleRate, ps->iFrameshift))
        return;
    m_pSlow = rowScenario(QStringLiteral("Smoothed signal magnitude"), m_pCategory, ps->pppfSigInSmoothSlow,
                          ps->psMemManagement, ps->iNumRows, ps->piNumTalkersPerRow, -150.0f, -20.0f);
    m_pNorm = rowScenario(QStringLiteral("Normalized smoothed signal magnitude"), m_pCategory,
                          ps->pppfSigInSmoothNorm, ps->psMemManagement, ps->iNumRows, ps->piNumTalkersPerRow, -5.0f,
                          20.0f);
}

TovixAlgstructSpeechenhIccSplittereqFseqcomb::TovixAlgstructSpeechenhIccSplittereqFseqcomb(
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* ps, TovixPlotterCategory* pParent)
{
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Freqshift eq combination"), pParent, true, nullptr);
    // The child is built before the notch filters are registered, so it remains available through
    // aeqc() even when that registration fails and filterScenario() stays null.
    if (ps->bEnabledAeqc && ps->psAeqc != nullptr)
        m_pAeqc = registerAeqcPlotSignals(ps->psAeqc, m_pCategory);
    if (!registerRows(ps->pppfEqFilter, ps->psMemManagement, "pppfEqFilter", "Notch filter row", ps->iNumRows,
                      ps->piNumTalkersPerRow, ps->iNumSubbands, ps->fSampleRate, ps->iFrameshift))
        return;
    m_pFilter = rowScenario(QStringLiteral("Notch filter"), m_pCategory, ps->pppfEqFilter, ps->psMemManagement,
                            ps->iNumRows, ps->piNumTalkersPerRow, -40.0f, 0.0f);
}

// Frees the automatic equaliser object through its unique_ptr. The category and scenario are plain
// pointers and are not deleted here.
TovixAlgstructSpeechenhIccSplittereqFseqcomb::~TovixAlgstructSpeechenhIccSplittereqFseqcomb() = default;

std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqFseqcomb> registerFseqcombPlotSignals(
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* psFseqcomb, TovixPlotterCategory* pParent)
{
    return std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqFseqcomb>(
        new TovixAlgstructSpeechenhIccSplittereqFseqcomb(psFseqcomb, pParent));
}

std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqFseqcombAeqc> registerAeqcPlotSignals(
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* psAeqc, TovixPlotterCategory* pParent)
{
    return std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqFseqcombAeqc>(
        new TovixAlgstructSpeechenhIccSplittereqFseqcombAeqc(psAeqc, pParent));
}
