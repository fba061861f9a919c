/*
 * Connects the in-car communication module to the ini files and the plotter. The constructor
 * registers the ini file, creates the plot categories, builds the part objects its flags allow,
 * registers the module's buffers as plot signals and, only if that succeeded, builds scenarios
 * that refer to those buffers by pointer. Three parts come from a shared factory table instead of
 * being constructed directly, so installIccFamilyParameterObject has to fill the table before a
 * module object is created. Signal registration and scenario building leave out rows without
 * talkers and empty channel groups under matching conditions, which must be kept in step.
 */
#include "gui/speechenh/icc/icc_algstruct.h"

#include <map>

#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/speechenh.h"
#include "gui/speechenh/icc/addout_algstruct.h"
#include "gui/speechenh/icc/buttons_tab.h"
#include "gui/speechenh/icc/fctest_algstruct.h"
#include "gui/speechenh/icc/feedbackest/feedbackest_params.h"
#include "gui/speechenh/icc/postproc_algstruct.h"
#include "gui/speechenh/icc/preproc_algstruct.h"
#include "gui/speechenh/icc/phonesigenh_algstruct.h"
#include "gui/speechenh/icc/sigenh/sigenh.h"
#include "gui/speechenh/icc/splittereq/splittereq_algstruct.h"
#include "gui/speechenh/speechenh_algstruct.h"
#include "ini/ini_registry.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// A static inside the function is constructed on first use, so a factory can be registered at any
// point of program start without depending on the initialisation order of other source files. The
// table is shared by all module objects and has no lock.
std::map<TovixAlgstructSpeechenhIcc::Part, TovixAlgstructSpeechenhIcc::PartFactory>& partFactories()
{
    static std::map<TovixAlgstructSpeechenhIcc::Part, TovixAlgstructSpeechenhIcc::PartFactory> s_factories;
    return s_factories;
}

std::shared_ptr<TovixAlgstructConfigIni> makePart(TovixAlgstructSpeechenhIcc::Part ePart,
                                                  tTovixAlgCoreSpeechenhIcc* ps, TovixPlotterCategory* pCategory)
{
    // A part that was never registered and one registered with an empty factory are treated alike:
    // the caller gets null and the part is left out. Using find instead of operator[] keeps the
    // lookup from adding empty entries.
    auto it = partFactories().find(ePart);
    if (it == partFactories().end() || !it->second)
        return nullptr;
    return it->second(ps, pCategory);
}

// Rows of the seat configuration that have talkers, in row order.
template <typename F>
void forRowsWithTalkers(const tTovixAlgCoreSpeechenhIcc* ps, F f)
{
    // f receives the real row index, not a count of the rows visited, so it can index the per-row
    // arrays directly. With talkers {2, 0, 3} it is called as f(0, 2) and f(2, 3).
    for (int r = 0; r < ps->iNumRows; ++r)
        if (ps->piNumTalkersPerRow[r] > 0)
            f(r, ps->piNumTalkersPerRow[r]);
}

// Channels of a seat scenario: a running channel c over every talker t of
// every row with talkers shows that row's signal (aiSignal[row]) with Seat
// element t, switched on.  Returns the number of channels assigned.
int assignSeatChannels(TovixPlotterScenario* p, const tTovixAlgCoreSpeechenhIcc* ps, const int* aiSignal,
                       double dOffsetStep)
{
    // c runs on across the rows while t restarts in each. With talkers {2, 0, 3} and enough
    // channels, channels 0 and 1 show seats 0 and 1 of row 0, channels 2 to 4 show seats 0 to 2 of
    // row 2, and 5 is returned. If the scenario has only 4 channels, the last seat is dropped and
    // 4 is returned.
    int c = 0;
    forRowsWithTalkers(ps, [&](int r, int iTalkers) {
        for (int t = 0; t < iTalkers && c < p->getNumChannels(); ++t)
        {
            // A negative index means the row's signal could not be added. Its channels are left
            // untouched but still counted, so the rows after it keep their channel positions.
            if (aiSignal[r] >= 0)
            {
                p->setChannelSignal(c, aiSignal[r]);
                p->setChannelDimSelectionByKind(c, TOVIX_SAL_AXIS_SEAT, t);
                p->setChannelActive(c, true);
                // The offset grows with the channel number and separates curves that would
                // otherwise lie on top of each other: with a step of 0.01, channel 3 is shifted by
                // 0.03.
                if (dOffsetStep != 0.0)
                    p->setChannelOffset(c, double(c) * dOffsetStep);
            }
            ++c;
        }
    });
    return c;
}

}  // namespace

QString TovixAlgstructSpeechenhIccHwbuttons::writeIniSection() const
{
    return writeIccHwbuttonsIniSection(m_ps);
}

// Replaces an earlier factory for the same part. Factories are looked up only while a module
// object is being constructed, so a later change does not affect existing objects.
void TovixAlgstructSpeechenhIcc::setPartFactory(Part ePart, PartFactory factory)
{
    partFactories()[ePart] = std::move(factory);
}

// psIcc must not be null, as it is read without a test; the family factory at the end checks this
// before it constructs the object. The pointer is kept but not owned.
TovixAlgstructSpeechenhIcc::TovixAlgstructSpeechenhIcc(tTovixAlgCoreSpeechenhIcc* psIcc, TovixPlotterCategory* pParent)
    : m_ps(psIcc)
{
    tTovixAlgCoreSpeechenhIcc* ps = m_ps;
    registerIniFile(this, QStringLiteral("   In-car communication system"), QStringLiteral("speechenh_icc.ini"));
    m_pCategory = new TovixPlotterCategory(QStringLiteral("In-car communication"), pParent, true, nullptr);
    // This category and the next are created whatever the flags say, so they are present, though
    // possibly empty, when a part is disabled. buildScenarios hangs its own scenarios under them
    // too.
    m_pSigenhCategory = new TovixPlotterCategory(QStringLiteral("Signal enhancement"), m_pCategory, true, nullptr);
    m_pPostprocCategory = new TovixPlotterCategory(QStringLiteral("Postprocessing"), m_pCategory, true, nullptr);

    // Part objects, each only under its flag (a flag whose struct is missing
    // counts as off: the core clears a part it could not build).
    if (ps->bEnabledPreproc && ps->psPreproc != nullptr)
        m_pPreproc.reset(new TovixAlgstructSpeechenhIccPreproc(ps->psPreproc, m_pCategory));
    if (ps->bEnabledFeedbackest && ps->psFeedbackest != nullptr)
        m_pFeedbackest.reset(new TovixAlgstructSpeechenhIccFeedbackest(ps->psFeedbackest, m_pCategory));
    if (ps->bEnabledSigenh && ps->psSigenh != nullptr)
        m_pSigenh.reset(new TovixAlgstructSpeechenhIccSigenh(ps->psSigenh, m_pSigenhCategory));
    if (ps->bEnabledSplitterEq && ps->psSplitterEq != nullptr)
        m_pSplitterEq = makePart(Part::SplitterEq, ps, m_pCategory);
    if (ps->bEnabledPostproc && ps->psPostproc != nullptr)
        m_pPostproc.reset(new TovixAlgstructSpeechenhIccPostproc(ps->psPostproc, m_pPostprocCategory));
    // Only the flag is tested here, as for the phone part below. The installed factories check the
    // struct themselves and return null if it is missing.
    if (ps->bEnabledAdditionalOutputs)
        m_pAddout = makePart(Part::AdditionalOutputs, ps, m_pCategory);
    if (ps->bEnabledFeedbackCancellationTest && ps->psFctest != nullptr)
        m_pFctest.reset(new TovixAlgstructSpeechenhIccFctest(ps->psFctest, m_pCategory));
    if (ps->bEnabledPhonesigenh)
        m_pPhoneSigEnh = makePart(Part::PhoneSigEnh, ps, m_pCategory);
    if (ps->bEnabledHwbuttons && ps->psHwbuttons != nullptr)
        m_pHwbuttons.reset(new TovixAlgstructSpeechenhIccHwbuttons(ps->psHwbuttons));

    // Signals come before scenarios because the scenarios look the buffers up by the pointers
    // registered here. After a failed registration no scenario is built, and the object still
    // serves the ini side.
    registerSignals();
    if (m_bSignals)
        buildScenarios();
}

TovixAlgstructSpeechenhIcc::~TovixAlgstructSpeechenhIcc()
{
    // The registry was given this raw pointer in the constructor, so the entry has to go before
    // the object does.
    unregisterIniFile(this);
}

// Gives access only to the parts made by factories. The result is null for a part that was not
// built and stays owned by this object, so callers must not delete it or keep it longer.
TovixAlgstructConfigIni* TovixAlgstructSpeechenhIcc::part(Part ePart) const
{
    switch (ePart)
    {
    case Part::SplitterEq:
        return m_pSplitterEq.get();
    case Part::AdditionalOutputs:
        return m_pAddout.get();
    case Part::PhoneSigEnh:
        return m_pPhoneSigEnh.get();
    }
    return nullptr;
}

// Registers the module's buffers under its memory management, all with the same sample rate and
// frame shift. The outcome is kept in m_bSignals, which decides whether scenarios are built.
void TovixAlgstructSpeechenhIcc::registerSignals()
{
    tTovixAlgCoreSpeechenhIcc* ps = m_ps;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const float fs = ps->fSampleRate;
    const int F = ps->iFrameshift;
    const int Mi = ps->iNumMicInternal;
    const int K = ps->iNumSubbands;  // processed subbands
    const int B = ps->iNumBins;      // FFT bins
    const int L = ps->iNumLspOut;
    // Every registration is tried only while the earlier ones succeeded; a
    // buffer without channels is skipped and counts as success.
    bool bOk = true;
    auto add = [&](void* pv, const char* pcName, const char* pcDescription, TovixAlgCoreSalDataType eType,
                   TovixAlgCoreSalDomain eDomain, int iNumDims, const tTovixAlgCoreSalDim* psDims) {
        // Only the first dimension, the number of channels, is checked. With iNumRefIn = 0 the
        // reference spectra are skipped and bOk stays true, so the following buffers are still
        // registered.
        if (!bOk || (iNumDims > 0 && psDims[0].iSize < 1))
            return;
        bOk = TovixAlgCoreSalAddSignal(pv, psMem, pcName, pcDescription, fs, F, TOVIX_SAL_KIND_SIGNAL, eType,
                                       TOVIX_SAL_SCALE_LINEAR, eDomain, iNumDims, psDims) == 0;
    };
    const TovixAlgCoreSalDataType C = TOVIX_SAL_TYPE_COMPLEX;
    const TovixAlgCoreSalDomain Fq = TOVIX_SAL_DOMAIN_FREQUENCY;
    // The dimensions must match the buffers' layout: microphone and talker data hold K processed
    // subbands per channel, while reference and loudspeaker spectra hold B FFT bins.
    const tTovixAlgCoreSalDim asMic[] = {{TOVIX_SAL_AXIS_MICROPHONE, Mi}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asRef[] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumRefIn}, {TOVIX_SAL_AXIS_SUBBAND, B}};
    const tTovixAlgCoreSalDim asLsp[] = {{TOVIX_SAL_AXIS_LOUDSPEAKER, L}, {TOVIX_SAL_AXIS_SUBBAND, B}};
    char pcName[256];
    char pcDescription[256];
    add(ps->ppcMicInSpec, "ppcMicInSpec", "Input microphone spectra", C, Fq, 2, asMic);
    add(ps->ppcReferenceSpec, "ppcReferenceSpec", "Input reference spectra", C, Fq, 2, asRef);
    add(ps->ppcMicFeedbackCancSpec, "ppcMicFeedbackCancSpec", "Echo- and feedback cancelled microphone spectra", C, Fq,
        2, asMic);
    forRowsWithTalkers(ps, [&](int r, int iTalkers) {
        const tTovixAlgCoreSalDim asSeat[] = {{TOVIX_SAL_AXIS_SEAT, iTalkers}, {TOVIX_SAL_AXIS_SUBBAND, K}};
        // The row number keeps the names distinct, since each row has its own buffer: row 2
        // becomes "pppcTalkerSigEnhSpec_row2". Skipped rows leave gaps in the numbering.
        TovixAlgCoreFormatString(pcName, sizeof pcName, "pppcTalkerSigEnhSpec_row%d", r);
        TovixAlgCoreFormatString(pcDescription, sizeof pcDescription, "Talker signals row %d", r);
        add(ps->pppcTalkerSigEnhSpec[r], pcName, pcDescription, C, Fq, 2, asSeat);
    });
    add(ps->ppcLspEqSpec, "ppcLspEqSpec", "Output loudspeaker spectra (before time-domain postprocessing)", C, Fq, 2,
        asLsp);
    add(ps->ppcLspOutSpec, "ppcLspOutSpec", "Output loudspeaker spectra (after time-domain postprocessing)", C, Fq, 2,
        asLsp);
    add(ps->ppcLspOutUncorrSpec, "ppcLspOutUncorrSpec", "Uncorrelated loudspeaker component spectra", C, Fq, 2, asLsp);
    add(ps->ppfResidualFeedbackEstSpec, "ppfResidualFeedbackEstSpec", "Residual feedback estimate",
        TOVIX_SAL_TYPE_FLOAT, Fq, 2, asMic);
    add(ps->ppfResiudalEchoEstSpec, "ppfResiudalEchoEstSpec", "Residual echo estimate", TOVIX_SAL_TYPE_FLOAT, Fq, 2,
        asMic);
    forRowsWithTalkers(ps, [&](int r, int iTalkers) {
        const tTovixAlgCoreSalDim asSeat[] = {{TOVIX_SAL_AXIS_SEAT, iTalkers}};
        TovixAlgCoreFormatString(pcName, sizeof pcName, "ppbVoiceActive_row%d", r);
        TovixAlgCoreFormatString(pcDescription, sizeof pcDescription, "Voice activity detection row %d", r);
        add(ps->ppbVoiceActive[r], pcName, pcDescription, TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_DOMAIN_TIME, 1, asSeat);
    });
    // Registered without the helper because it is a parameter and not a signal, and a single value
    // without dimensions. The test on bOk repeats the helper's rule that nothing follows a
    // failure.
    if (bOk)
        bOk = TovixAlgCoreSalAddSignal(&ps->bActive, psMem, "bActive", "Active flag", fs, F, TOVIX_SAL_KIND_PARAMETER,
                                       TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0,
                                       nullptr) == 0;
    m_bSignals = bOk;
}

// Relies on the signals being registered and on the signal enhancement and postprocessing
// categories made in the constructor.
void TovixAlgstructSpeechenhIcc::buildScenarios()
{
    tTovixAlgCoreSpeechenhIcc* ps = m_ps;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // These mirror the skipping of empty buffers in registerSignals: without microphones or
    // loudspeakers the buffers were not registered, so they must not be added to a scenario.
    const bool bMics = ps->iNumMicInternal > 0;
    const bool bLsps = ps->iNumLspOut > 0;
    m_pInternalCategory = new TovixPlotterCategory(QStringLiteral("Internal signals"), m_pCategory, true, nullptr);

    // Spectrogram of the microphone spectra (the buffer twice, so that two
    // microphones can be compared).
    TovixPlotterScenario* p = new TovixPlotterScenario(QStringLiteral("Spectrogram"), m_pInternalCategory, true, nullptr);
    if (bMics)
        for (int i = 0; i < 2; ++i)
        {
            const int s = p->addSignal(psMem, ps->ppcMicInSpec);
            // addSignal returns a negative index on failure, which must not be used to address a
            // signal.
            if (s >= 0)
                p->setSignalDisplayMode(s, 2);
        }
    p->setZLabel(QStringLiteral("Magnitude in dB"));
    p->setXLabel(QStringLiteral("Time in seconds"));
    p->setYLabel(QStringLiteral("Frequency in Hz"));
    p->setYAxisLogMax(0.0f);
    p->setYAxisLogMin(-60.0f);
    p->setPlotSetting(TOVIX_PLOT_KIND_SPECTROGRAM);
    p->setXLength(5.0f);
    // The frequency axis ends at half the sample rate, the highest frequency the spectra can hold:
    // 8000 Hz for a rate of 16000 Hz.
    p->setXLengthFrequency(ps->fSampleRate * 0.5f);

    p = new TovixPlotterScenario(QStringLiteral("Spectra"), m_pInternalCategory, true, nullptr);
    if (ps->iNumRefIn > 0)
        p->addSignal(psMem, ps->ppcReferenceSpec);
    if (bMics)
    {
        p->addSignal(psMem, ps->ppcMicInSpec);
        p->addSignal(psMem, ps->ppcMicFeedbackCancSpec);
    }
    forRowsWithTalkers(ps, [&](int r, int) { p->addSignal(psMem, ps->pppcTalkerSigEnhSpec[r]); });
    if (bLsps)
    {
        p->addSignal(psMem, ps->ppcLspEqSpec);
        p->addSignal(psMem, ps->ppcLspOutSpec);
        p->addSignal(psMem, ps->ppcLspOutUncorrSpec);
    }
    p->setYAxisLogMin(-100.0f);
    p->setYAxisLogMax(0.0f);

    p = new TovixPlotterScenario(QStringLiteral("Magnitude spectra"), m_pInternalCategory, true, nullptr);
    if (bMics)
    {
        p->addSignal(psMem, ps->ppfResidualFeedbackEstSpec);
        p->addSignal(psMem, ps->ppfResiudalEchoEstSpec);
        p->setYAxisLogMin(-100.0f);
        p->setYAxisLogMax(0.0f);
    }

    if (ps->bEnabledSigenh)
    {
        int aiTalker[64];
        int aiVad[64];
        const int iRows = ps->iNumRows < 64 ? ps->iNumRows : 64;
        // Starting from -1 marks a row as having no signal, which is what assignSeatChannels tests
        // for.
        for (int r = 0; r < 64; ++r)
            aiTalker[r] = aiVad[r] = -1;
        p = new TovixPlotterScenario(QStringLiteral("Enhanced talker spectrum"), m_pSigenhCategory, true, nullptr);
        for (int r = 0; r < iRows; ++r)
            if (ps->piNumTalkersPerRow[r] > 0)
                aiTalker[r] = p->addSignal(psMem, ps->pppcTalkerSigEnhSpec[r]);
        assignSeatChannels(p, ps, aiTalker, 0.0);
        p->setYAxisLogMin(-100.0f);
        p->setYAxisLogMax(0.0f);

        p = new TovixPlotterScenario(QStringLiteral("Noise and residual feedback est."), m_pSigenhCategory, true,
                                     nullptr);
        const tTovixAlgCoreSpeechenhIccSigenh* psSigenh = ps->psSigenh;
        // bEnabledSigenh alone opened this block, so the struct is tested again before its noise
        // estimation is read. These two buffers belong to the signal enhancement's own memory
        // management and are therefore looked up there and not in psMem.
        if (psSigenh != nullptr && psSigenh->bEnabledNoiseest && psSigenh->psNoiseest != nullptr)
        {
            p->addSignal(psSigenh->psMemManagement, psSigenh->psNoiseest->pppfSmoothedMag);
            p->addSignal(psSigenh->psMemManagement, psSigenh->psNoiseest->pppfNoiseEstMag);
        }
        if (bMics)
            p->addSignal(psMem, ps->ppfResidualFeedbackEstSpec);
        p->setYAxisLogMin(-100.0f);
        p->setYAxisLogMax(0.0f);

        p = new TovixPlotterScenario(QStringLiteral("Voice activity detection"), m_pSigenhCategory, true, nullptr);
        for (int r = 0; r < iRows; ++r)
            if (ps->piNumTalkersPerRow[r] > 0)
                aiVad[r] = p->addSignal(psMem, ps->ppbVoiceActive[r]);
        const int n = assignSeatChannels(p, ps, aiVad, 0.01);
        p->setYAxisLinMin(0.0f);
        // The flags are 0 or 1 and channel c is raised by c * 0.01, so the axis needs room above
        // 1. With n = 4 the highest curve reaches 1.03 and the axis ends at 1.04.
        p->setYAxisLinMax(float(n) * 0.01f + 1.0f);
    }

    if (ps->bEnabledPostproc && bLsps)
    {
        p = new TovixPlotterScenario(QStringLiteral("Spectra"), m_pPostprocCategory, true, nullptr);
        p->setYAxisLogMin(-100.0f);
        p->setYAxisLogMax(-10.0f);
        const int a = p->addSignal(psMem, ps->ppcLspEqSpec);
        const int b = p->addSignal(psMem, ps->ppcLspOutUncorrSpec);
        // Channels are used in pairs, the even one for the equalised spectrum and the odd one for
        // the uncorrelated component of the same loudspeaker. Loudspeaker 1 takes channels 2 and
        // 3. The test on 2 * l + 1 admits only complete pairs: with 5 channels the loop ends after
        // l = 1 and channel 4 keeps its settings.
        for (int l = 0; 2 * l + 1 < p->getNumChannels() && l < ps->iNumLspOut; ++l)
        {
            p->setChannelSignal(2 * l, a);
            p->setChannelSignal(2 * l + 1, b);
            p->setChannelDimSelectionByKind(2 * l, TOVIX_SAL_AXIS_LOUDSPEAKER, l);
            p->setChannelDimSelectionByKind(2 * l + 1, TOVIX_SAL_AXIS_LOUDSPEAKER, l);
            p->setChannelActive(2 * l, true);
            p->setChannelActive(2 * l + 1, true);
        }
    }
}

// Has to run before the first module object is built, since a part whose factory is missing at
// that time stays null. Calling it again only replaces the entries with equal ones.
void installIccFamilyParameterObject()
{
    // The parts' own objects; a part whose struct the core could not build
    // gets none (its section is then missing, as for a disabled part).
    TovixAlgstructSpeechenhIcc::setPartFactory(
        TovixAlgstructSpeechenhIcc::Part::SplitterEq,
        [](tTovixAlgCoreSpeechenhIcc* ps, TovixPlotterCategory* pCategory) -> std::shared_ptr<TovixAlgstructConfigIni> {
            if (ps == nullptr || ps->psSplitterEq == nullptr)
                return nullptr;
            return std::make_shared<TovixAlgstructSpeechenhIccSplittereq>(ps->psSplitterEq, pCategory);
        });
    TovixAlgstructSpeechenhIcc::setPartFactory(
        TovixAlgstructSpeechenhIcc::Part::AdditionalOutputs,
        [](tTovixAlgCoreSpeechenhIcc* ps, TovixPlotterCategory* pCategory) -> std::shared_ptr<TovixAlgstructConfigIni> {
            if (ps == nullptr || ps->psAddoutput == nullptr)
                return nullptr;
            return std::make_shared<TovixAlgstructSpeechenhIccAddout>(ps->psAddoutput, pCategory);
        });
    TovixAlgstructSpeechenhIcc::setPartFactory(
        TovixAlgstructSpeechenhIcc::Part::PhoneSigEnh,
        [](tTovixAlgCoreSpeechenhIcc* ps, TovixPlotterCategory* pCategory) -> std::shared_ptr<TovixAlgstructConfigIni> {
            if (ps == nullptr || ps->psPhonesigenh == nullptr)
                return nullptr;
            // Unlike the other two parts, this one is also given the whole module struct.
            return std::make_shared<TovixAlgstructSpeechenhIccPhoneSigEnh>(ps, ps->psPhonesigenh, pCategory);
        });
    // Hooks the module into the speech enhancement object: when that asks for the Icc family, this
    // factory constructs the module object, whose constructor then calls the part factories set
    // above. A null result means there is no in-car communication struct to show.
    TovixAlgstructSpeechenh::setFamilyFactory(
        TovixAlgstructSpeechenh::Family::Icc,
        [](tTovixAlgCoreSpeechenh* psSpeechenh,
           TovixPlotterCategory* pCategory) -> std::shared_ptr<TovixAlgstructConfigIni> {
            if (psSpeechenh == nullptr || psSpeechenh->psIcc == nullptr)
                return nullptr;
            return std::make_shared<TovixAlgstructSpeechenhIcc>(psSpeechenh->psIcc, pCategory);
        });
}
