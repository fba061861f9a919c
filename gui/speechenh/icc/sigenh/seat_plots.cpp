/*
 * Builds the plot tree entries of one seat in a single constructor. Categories for the enabled
 * sub-modules come first, then the sub-modules register their own signals, then the seat registers
 * its buffers, and finally scenarios are made that refer to those buffers by their data pointers.
 * Two flags carry the outcome: bAll collects the success of all the seat's own registrations and
 * decides on most scenarios, while bLast holds the latest result and gates the chain of residual
 * estimates. The "Noise reduction" scenario is made in either case.
 */
#include "gui/speechenh/icc/sigenh/seat_plots.h"

#include <QString>

#include <initializer_list>

#include "core/common/noiseest.h"
#include "core/common/noisered.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "gui/speechenh/icc/sigenh/headori_tab.h"
#include "gui/speechenh/icc/sigenh/instatdet_plots.h"
#include "gui/speechenh/icc/sigenh/miccomb_plots.h"
#include "gui/speechenh/icc/sigenh/post_plots.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tSeatPlotsSeat;

// Supplies the seat's memory context, sample rate and frameshift, and passes on the registry's
// status, where 0 means success. The array behind dims lives until the caller's full expression
// ends, so handing out dims.begin() is valid for the duration of the call.
int add(const tSeatPlotsSeat* ps, void* pvData, const QByteArray& name, const QByteArray& description,
        TovixAlgCoreSalDataType eType, TovixAlgCoreSalDomain eDomain, std::initializer_list<tTovixAlgCoreSalDim> dims)
{
    return TovixAlgCoreSalAddSignal(pvData, ps->psMemManagement, name.constData(), description.constData(),
                                    ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, eType,
                                    TOVIX_SAL_SCALE_LINEAR, eDomain, static_cast<int>(dims.size()), dims.begin());
}

// Returned by value: the temporary lasts until the end of the add call that uses it.
QByteArray seatName(const char* pcFormat, int r, int p)
{
    return QString::asprintf(pcFormat, r, p).toLatin1();
}

TovixPlotterScenario* seatPlotsScenario(const QString& name, TovixPlotterCategory* pCategory)
{
    return new TovixPlotterScenario(name, pCategory, true, nullptr);
}

}  // namespace

// psTalker is only passed on to the microphone combiner's registration.
registerSigenhCombpfPlotSignals::registerSigenhCombpfPlotSignals(
    tTovixAlgCoreSpeechenhIccSigenhCombpf* ps, tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalker,
    TovixPlotterCategory* pCategory, int r, int p)
{
    // Fills %1 with the row and %2 with the position, so row 1 and position 0 give "Postfilter row
    // 1, pos 0".
    auto title = [r, p](const char* pcText) { return QString::fromLatin1(pcText).arg(r).arg(p); };
    // A category depends on the enable flag alone, while the registrations further down also need
    // the struct. An enabled sub-module without a struct therefore gets an empty category.
    if (ps->bEnabledInstatdet)
        m_pInstatdet =
            new TovixPlotterCategory(title("Instationary noise detection row %1, pos %2"), pCategory, true, nullptr);
    if (ps->bEnabledMiccomb)
        m_pMiccomb = new TovixPlotterCategory(title("Microphone combiner row %1, pos %2"), pCategory, true, nullptr);
    if (ps->bEnabledPost)
        m_pPost = new TovixPlotterCategory(title("Postfilter row %1, pos %2"), pCategory, true, nullptr);
    if (ps->bEnabledInstatdet && ps->psInstatdet != nullptr)
    {
        m_pInstatdetPlots.reset(new tInstatdetPlotObject);
        registerInstatdetPlotSignals(m_pInstatdetPlots.get(), ps, ps->psInstatdet, m_pInstatdet, r, p);
    }
    if (ps->bEnabledMiccomb && ps->psMiccomb != nullptr)
        m_pMiccombPlots.reset(new registerMiccombPlotSignals(ps->psMiccomb, psTalker, m_pMiccomb, r, p));
    if (ps->bEnabledPost && ps->psPost != nullptr)
    {
        // The holder is created first and then filled by a function, unlike the combiner's object,
        // which gets its arguments in its constructor.
        m_pPostPlots.reset(new tCombpfPostPlotObject);
        registerCombpfPostPlotSignals(m_pPostPlots.get(), ps->psPost, m_pPost, r, p);
    }
    // Head orientation has no category of its own here and is given the seat's parent category.
    if (ps->bEnabledHeadOriEst && ps->psHeadOriEst != nullptr)
        m_pHeadOri.reset(new TovixAlgstructSpeechenhIccSigenhCombpfHeadorientationest(ps->psHeadOriEst, pCategory, r, p));

    const int K = ps->iNumSubbands, M = ps->iMicPerTalker;
    const TovixAlgCoreSalDomain eFreq = TOVIX_SAL_DOMAIN_FREQUENCY;
    // The pointer handed to the registry is also what the scenarios use to name a signal, so it is
    // kept in a local and passed unchanged in both places.
    void* pvSelection = ps->ppppcMicSignalselOut != nullptr ? ps->ppppcMicSignalselOut[0] : nullptr;
    void* pvHeadSelection =
        ps->pppcMicHeadOriEstSignalselOut != nullptr ? ps->pppcMicHeadOriEstSignalselOut[0] : nullptr;
    // The &= operator does not short-circuit: each add on its right-hand side runs even after an
    // earlier one has failed.
    bool bAll = true;
    bAll &= add(ps, pvSelection, seatName("ppcMicSignalselOut_row%d_pos%d", r, p), "Signal selection 1 main output",
                TOVIX_SAL_TYPE_COMPLEX, eFreq, {{TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_SUBBAND, K}}) == 0;
    bAll &= add(ps, pvHeadSelection, seatName("ppcMicHeadOriEstSignalselOut_row%d_pos%d", r, p),
                "Signal selection 2 main output", TOVIX_SAL_TYPE_COMPLEX, eFreq,
                {{TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_SUBBAND, K}}) == 0;
    bAll &= add(ps, ps->pcMiccombOut, seatName("pcMiccombOut_row%d_pos%d", r, p), "Microphone combiner output",
                TOVIX_SAL_TYPE_COMPLEX, eFreq, {{TOVIX_SAL_AXIS_SUBBAND, K}}) == 0;
    // First value of bLast. With a single microphone the delay loop below does not run, and this
    // result alone decides whether the residual chain starts.
    bool bLast = add(ps, ps->pfMiccombResinterfestOut, seatName("pfMiccombResinterfestOut_row%d_pos%d", r, p),
                     "Residual interference", TOVIX_SAL_TYPE_FLOAT, eFreq, {{TOVIX_SAL_AXIS_SUBBAND, K}}) == 0;
    bAll &= bLast;
    // Triangular table of microphone pairs: row i holds M - 1 - i delays. Four microphones give
    // rows of 3, 2 and 1, six pairs in all; one microphone gives none.
    for (int i = 0; i + 1 < M; ++i)
    {
        const QByteArray name = QString::asprintf("ppfIccDelayEst_row%d_pos%d_mic%d", r, p, i).toLatin1();
        const QByteArray description = QString::asprintf("Delay estimation row%d pos%d mic%d", r, p, i).toLatin1();
        bLast = add(ps, ps->ppfIccDelayEst != nullptr ? ps->ppfIccDelayEst[i] : nullptr, name, description,
                    TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_MICROPHONE, M - 1 - i}}) == 0;
        // bLast keeps just the last row's result. A failure in an earlier row clears bAll but does
        // not stop the residual chain.
        bAll &= bLast;
    }
    // The residual estimates: each only while the one before it succeeded.
    const struct
    {
        void* pvData;
        const char* pcName;
        const char* pcDescription;
        TovixAlgCoreSalDataType eType;
    } kChain[] = {
        {ps->pfResidualFeedbackEstMagTalker, "pfResidualFeedbackEstMag_row%d_pos%d",
         "Residual feedback estimate  row%d pos%d", TOVIX_SAL_TYPE_FLOAT},
        {ps->pfResidualEchoEstMagTalker, "pfResidualEchoEstMag_row%d_pos%d", "Residual echo estimate  row%d pos%d",
         TOVIX_SAL_TYPE_FLOAT},
        {ps->pfInstatSpecMagTalker, "pfInstatSpecMag_row%d_pos%d", "Instationary noise estimate  row%d pos%d",
         TOVIX_SAL_TYPE_FLOAT},
        {ps->pbComfortNoiseInjectionTalker, "pbComfortNoiseInjectionTalker_row%d_pos%d",
         "Comfort noise injection  row%d pos%d", TOVIX_SAL_TYPE_BOOL},
    };
    // If the echo estimate fails, for example, the instationary noise and comfort noise entries
    // are not attempted.
    for (const auto& c : kChain)
    {
        if (!bLast)
        {
            bAll = false;
            break;
        }
        bLast = add(ps, c.pvData, seatName(c.pcName, r, p), seatName(c.pcDescription, r, p), c.eType, eFreq,
                    {{TOVIX_SAL_AXIS_SUBBAND, K}}) == 0;
        bAll &= bLast;
    }
    // Covers the seat's own signals only; what the sub-modules registered above does not enter
    // into it.
    m_bRegistered = bAll;

    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // All or nothing: one failed registration leaves out every scenario in this block, including
    // those whose own signal was registered.
    if (bAll)
    {
        TovixPlotterScenario* pSel =
            seatPlotsScenario(title("Signal selection 1 main output row %1, pos %2"), pCategory);
        pSel->addSignal(psMem, pvSelection);
        pSel->setYAxisLinMin(-80.0f);
        pSel->setYAxisLinMax(0.0f);
        TovixPlotterScenario* pHead =
            seatPlotsScenario(title("Signal selection 2 main output row %1, pos %2"), pCategory);
        pHead->addSignal(psMem, pvHeadSelection);
        pHead->setYAxisLinMin(-80.0f);
        pHead->setYAxisLinMax(0.0f);
        // The localisation struct is needed as well, because its maximum delay sets the axis
        // range, symmetric about zero.
        if (ps->bEnabledLoc && ps->psLoc != nullptr)
        {
            TovixPlotterScenario* pDelay = seatPlotsScenario(title("Delay estimation row %1, pos %2"), pCategory);
            for (int i = 0; i + 1 < M; ++i)
                pDelay->addSignal(psMem, ps->ppfIccDelayEst[i]);
            pDelay->setYAxisLinMin(-ps->psLoc->fMaxDelay);
            pDelay->setYAxisLinMax(ps->psLoc->fMaxDelay);
        }
        TovixPlotterScenario* pOut = seatPlotsScenario(title("Microphone combiner output row %1, pos %2"), pCategory);
        pOut->addSignal(psMem, ps->pcMiccombOut);
        pOut->setYAxisLogMin(-100.0f);
        pOut->setYAxisLogMax(0.0f);
        TovixPlotterScenario* pInterf = seatPlotsScenario(title("Residual interference row %1, pos %2"), pCategory);
        pInterf->addSignal(psMem, ps->pfMiccombResinterfestOut);
        pInterf->setYAxisLogMin(-100.0f);
        pInterf->setYAxisLogMax(0.0f);
    }

    // Without a postfilter the seatPlotsScenario goes to the top of the plot tree.
    m_pNoiseReduction = new TovixPlotterScenario(QStringLiteral("Noise reduction"), m_pPost, true, nullptr);
    if (m_pPost != nullptr && ps->psPost != nullptr)
    {
        // The postfilter's own buffers, registered by its plot object; only
        // those the registry holds are added.
        tTovixAlgCoreSpeechenhIccSigenhCombpfPost* psPost = ps->psPost;
        // These must be the same pointers that registerCombpfPostPlotSignals registers; a buffer
        // changed in one place only would not be found by the lookup below.
        void* const apvPost[] = {
            psPost->psNoiseest != nullptr ? static_cast<void*>(psPost->psNoiseest->pppfSmoothedMag) : nullptr,
            psPost->psNoiseest != nullptr ? static_cast<void*>(psPost->psNoiseest->pppfNoiseEstMag) : nullptr,
            psPost->psNoisered != nullptr && psPost->psNoisered->ppfAttFactor != nullptr
                ? static_cast<void*>(psPost->psNoisered->ppfAttFactor[0])
                : nullptr};
        // The lookup uses the postfilter's own memory context, in which its signals were
        // registered. It also skips entries left out when that registration ended early.
        for (void* pv : apvPost)
            if (pv != nullptr && TovixAlgCoreSalFindSignalByData(psPost->psMemManagement, pv) != nullptr)
                m_pNoiseReduction->addSignal(psPost->psMemManagement, pv);
    }
    // A negative result is no usable index, so the display mode is set only when the signal was
    // taken.
    const int iComfort = m_pNoiseReduction->addSignal(psMem, ps->pbComfortNoiseInjectionTalker);
    if (iComfort >= 0)
        m_pNoiseReduction->setSignalDisplayMode(iComfort, 0);
    m_pNoiseReduction->addSignal(psMem, ps->pfResidualFeedbackEstMagTalker);
    m_pNoiseReduction->addSignal(psMem, ps->pfResidualEchoEstMagTalker);
    m_pNoiseReduction->addSignal(psMem, ps->pfMiccombResinterfestOut);
    m_pNoiseReduction->addSignal(psMem, ps->pfInstatSpecMagTalker);
    // Logarithmic and linear ranges are separate settings. The upper limits of 5 and 1.1 keep 0 dB
    // and a factor of 1.0 just inside the picture.
    m_pNoiseReduction->setYAxisLogMin(-80.0f);
    m_pNoiseReduction->setYAxisLogMax(5.0f);
    m_pNoiseReduction->setYAxisLinMin(0.0f);
    m_pNoiseReduction->setYAxisLinMax(1.1f);
}

// Defaulted here, where the plot object types are complete, as deleting the objects held by the
// members requires.
registerSigenhCombpfPlotSignals::~registerSigenhCombpfPlotSignals() = default;
