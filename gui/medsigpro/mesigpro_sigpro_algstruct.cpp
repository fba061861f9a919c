/*
 * Registers the spectra of the signal enhancement for plotting, creates a parameter object for
 * each enabled child, and builds three plot scenarios from the registered buffers. The children
 * are created even after a failed registration, since generateIniText needs them to write their
 * sections; only the scenarios depend on complete registration. generateIniText writes the
 * module's own keys first and then the child sections in a fixed order, taking the child pointers
 * set by the constructor as the sign that a section is due.
 */
#include "gui/medsigpro/mesigpro_sigpro_algstruct.h"

#include "core/medsigpro/mesigpro_sigpro.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "gui/common/combiner.h"
#include "gui/common/compressor_params.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/mesigpro_combcon_algstruct.h"
#include "gui/medsigpro/mesigpro_freqdemod_algstruct.h"
#include "gui/medsigpro/mesigpro_ini_keys.h"
#include "gui/medsigpro/mesigpro_noisered_algstruct.h"
#include "gui/medsigpro/mesigpro_subsel_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

typedef tTovixAlgCoreMedsigproMesigproSigpro tSp;

const int kSigproDb = 2;
const int kSigproSpectrogram = 64;

// One separator line: the indent, a percent sign, 105 dashes and the line break.
QString sigproRule(const QString& indent)
{
    return indent + QStringLiteral("%") + QString(105, QLatin1Char('-')) + kCrLf;
}

// The title must bring its own leading percent sign; only the rules above and below get one here.
QString sigproBanner(const QString& indent, const QString& title)
{
    return sigproRule(indent) + indent + title + kCrLf + sigproRule(indent);
}

}  // namespace

TovixAlgstructMedsigproMesigproSigpro::TovixAlgstructMedsigproMesigproSigpro(tSp* psSigpro,
                                                                             TovixPlotterCategory* pParent)
    : m_psSigpro(psSigpro)
{
    tSp* ps = psSigpro;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Signal enhancement"), pParent, true, nullptr);
    const int M = ps->iNumMe, S = ps->iNumSpp, R = ps->iNumRef, B = ps->iNumBins, K = ps->iNumSubbandsOut;
    const float fs = ps->fSampleRate;
    // One row of the table below, which serves registration and later the filling of the
    // scenarios.
    struct Signal
    {
        void* pvData;
        const char* pcName;
        const char* pcDescription;
        int iChannels, iBins;
        float fRate;
    };
    // The order counts: the scenarios pick rows 0 to 3 as full spectra and 4 to 8 as selected ones
    // by index. A row inserted in between shifts these picks, so adjust them together.
    const Signal aSignals[] = {
        {ps->ppcSpecMeIn, "ppcSpecMeIn", "Spectrum ME in (full)", M, B, fs},
        {ps->ppcSpecSpp, "ppcSpecSpp", "Spectrum Spp (full)", S, B, fs},
        {ps->ppcSpecRef, "ppcSpecRef", "Spectrum Ref in (full)", R, B, fs},
        {ps->ppcSpecSignalRef, "ppcSpecSignalRef", "Spectrum signal ref in (full)", M, B, fs},
        {ps->ppcSpecMeInSub, "ppcSpecMeInSub", "Spectrum ME in", M, K, float(K) * fs / float(B)},
        {ps->ppcSpecMeOutSub, "ppcSpecMeOutSub", "Spectrum ME out", M, K, fs},
        {ps->ppcSpecMeCombinedOutSub, "ppcSpecMeCombinedOutSub", "Spectrum ME out (combined)", M, K, fs},
        {ps->ppcSpecRefSub, "ppcSpecRefSub", "Spectrum Ref", R, K, fs},
        {ps->ppcSpecSignalRefSub, "ppcSpecSignalRefSub", "Spectrum Signal Ref", M, K, fs},
    };
    bool bRegistered = true;
    for (const Signal& s : aSignals)
    {
        // A signal without channels is no failure. With no reference channels two of the nine rows
        // are skipped, and m_iRegistered ends at 7 with bRegistered still true.
        if (s.iChannels == 0)
            continue;
        const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_CHANNEL, s.iChannels}, {TOVIX_SAL_AXIS_SUBBAND, s.iBins}};
        if (TovixAlgCoreSalAddSignal(s.pvData, psMem, s.pcName, s.pcDescription, s.fRate, ps->iFrameshift,
                                     TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR,
                                     TOVIX_SAL_DOMAIN_FREQUENCY, asDims) != 0)
        {
            // The first failure ends the loop. Signals registered before it stay registered and
            // counted.
            bRegistered = false;
            break;
        }
        ++m_iRegistered;
    }

    // The children, whatever the registrations gave.
    if (ps->bSubbandSelectionEnabled)
    {
        // One flag enables all three selections, yet each pointer may be null by itself. The order
        // ME, reference, signal reference must match the titles in generateIniText.
        tTovixAlgCoreMedsigproMesigproSigproSubsel* apSubsel[3] = {ps->psSubselMe, ps->psSubselRef,
                                                                   ps->psSubselSignalRef};
        for (int n = 0; n < 3; ++n)
            if (apSubsel[n] != nullptr)
                m_apSubsel[n].reset(new TovixAlgstructMedsigproMesigproSigproSubsel(apSubsel[n], m_pCategory));
    }
    if (ps->bDemodulationEnabled && ps->psFreqdemod != nullptr)
        m_pFreqdemod.reset(new TovixAlgstructMedsigproMesigproSigproFreqdemodulation(ps->psFreqdemod, m_pCategory));
    if (ps->bCombinerFreqEnabled && ps->psCombiner != nullptr)
        m_pCombiner.reset(new TovixAlgstructCommonCombiner(ps->psCombiner, m_pCategory));
    if (ps->bNoiseReductionEnabled && ps->psNoisered != nullptr)
        m_pNoisered.reset(new TovixAlgstructMedsigproMesigproSigproNoisered(ps->psNoisered, m_pCategory));
    if (ps->bCombinerControlEnabled && ps->psCombcon != nullptr)
        m_pCombcon.reset(new TovixAlgstructMedsigproMesigproSigproCombcon(ps->psCombcon, m_pCategory));
    // The equaliser and the signal selection below take no plotter category, unlike the children
    // above: they are here for their ini sections.
    if (ps->bPostEqMeEnabled && ps->psPostEqMe != nullptr)
        m_pPostEq.reset(new TovixAlgstructCommonFdEqualizer(ps->psPostEqMe));
    if (ps->bNoiseSignalSelection && ps->psSigsel != nullptr)
        m_pSigsel.reset(new TovixAlgstructCommonSigsel(ps->psSigsel));
    // From here on each buffer is looked up by address, so the scenarios are built only when all
    // signals with channels are known. Otherwise m_apScenarios is not filled, while the category
    // and children remain.
    if (!bRegistered)
        return;

    // The share of the band from zero to half the sample rate that the K selected of B bins cover:
    // at 1000 Hz with 50 of 100 bins it is 250 Hz.
    const float fHalfSelected = fs * 0.5f * float(K) / float(B);
    TovixPlotterScenario* pFull = new TovixPlotterScenario(QStringLiteral("Spectra (full)"), m_pCategory, true, nullptr);
    pFull->setPlotSetting(kMesigproPlotFrequency);
    // Skips the same empty signals as the registration did, so no unregistered buffer is added.
    for (const Signal& s : {aSignals[0], aSignals[1], aSignals[2], aSignals[3]})
        if (s.iChannels > 0)
            pFull->addSignal(psMem, s.pvData);
    TovixPlotterScenario* pSelected =
        new TovixPlotterScenario(QStringLiteral("Spectra (selected)"), m_pCategory, true, nullptr);
    pSelected->setPlotSetting(kMesigproPlotFrequency);
    for (const Signal& s : {aSignals[4], aSignals[5], aSignals[6], aSignals[7], aSignals[8]})
        if (s.iChannels > 0)
            pSelected->addSignal(psMem, s.pvData);
    for (TovixPlotterScenario* p : {pFull, pSelected})
    {
        // With all four or five signals empty there is no signal 0 to set a mode on.
        if (p->getNumSignals() > 0)
            p->setSignalDisplayMode(0, kSigproDb);
        p->setYAxisLogMin(-80.0f);
        p->setYAxisLogMax(80.0f);
    }
    pFull->setChannelSignal(0, 0);
    // Both plot channels show signal 0, which is the ME input when M is above zero. Dimension 0 is
    // the channel axis in asDims, so plot channel 0 selects ME channel 0 and plot channel 1
    // selects ME channel 1.
    for (int c = 0; c < 2; ++c)
    {
        pSelected->setChannelSignal(c, 0);
        pSelected->setChannelDimSelection(c, 0, c);
    }
    pSelected->setXLengthFrequency(fHalfSelected);
    TovixPlotterScenario* pGram = new TovixPlotterScenario(QStringLiteral("Spectrogram"), m_pCategory, true, nullptr);
    // All three buffers have M channels, so one test stands for the per-signal check used above.
    if (M > 0)
        for (void* pv : {static_cast<void*>(ps->ppcSpecMeInSub), static_cast<void*>(ps->ppcSpecMeOutSub),
                         static_cast<void*>(ps->ppcSpecMeCombinedOutSub)})
        {
            pGram->addSignal(psMem, pv);
            // The signal just added is the last one, so each of the three gets the dB display, not
            // only the first.
            pGram->setSignalDisplayMode(pGram->getNumSignals() - 1, kSigproDb);
        }
    pGram->setZLabel(QStringLiteral("PSD in dB"));
    pGram->setXLabel(QStringLiteral("Time in seconds"));
    pGram->setYLabel(QStringLiteral("Frequency in Hz"));
    pGram->setYAxisLogMax(0.0f);
    pGram->setYAxisLogMin(-300.0f);
    pGram->setPlotSetting(kSigproSpectrogram);
    // The x axis is time here, so its length is in seconds; the frequency range is set separately
    // on the next line.
    pGram->setXLength(10.0f);
    // Bin spacing times the number of selected subbands: 1000 Hz with an FFT of 256 and 32
    // subbands gives 125 Hz. The test avoids a division by zero when no FFT size is set.
    pGram->setXLengthFrequency(ps->iFftSize > 0 ? fs / float(ps->iFftSize) * float(K) : 0.0f);
    m_apScenarios[0] = pFull;
    m_apScenarios[1] = pSelected;
    m_apScenarios[2] = pGram;
}

// Defined here and not in the class, because destroying the owned children needs their complete
// types, which the includes above supply.
TovixAlgstructMedsigproMesigproSigpro::~TovixAlgstructMedsigproMesigproSigpro() = default;

// Values are read from the struct at the time of the call, but whether a child's section appears
// was settled at construction. A flag changed since then alters its own line and does not add or
// remove the section.
QString TovixAlgstructMedsigproMesigproSigpro::generateIniText() const
{
    const tSp* ps = m_psSigpro;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString K = QString::fromUtf8(pcKey != nullptr ? pcKey : "");
    const IniParamWriter w(TovixAlgCoreMedsigproMesigproSigproGetType()->ppsTables[0], ps, K, ps->fSampleRate,
                           ps->iFrameshift);
    // The module's own keys are indented once, the child sections twice.
    const QString I4 = mesigproIndent(), I8 = I4 + I4;
    const auto keyLine = [&](const void* pv, int iWidth, const QString* pValue = nullptr) {
        return mesigproKeyLine(w, K, pv, iWidth, pValue);
    };
    QString text = keyLine(&ps->bActive, 12);
    text += keyLine(&ps->iNumSubbandsOut, 18);
    // Right-aligns the frame count to the digits of the subband count above it: 128 subbands and 5
    // frames give "  5". A longer number is not cut.
    const QString startUp =
        QStringLiteral("%1").arg(ps->iNumFramesStartUp, QString::number(ps->iNumSubbandsOut).size());
    text += keyLine(&ps->iNumFramesStartUp, 18, &startUp);
    text += kCrLf;
    const int kFlagWidth = 28;
    text += keyLine(&ps->bPostEqMeEnabled, kFlagWidth);
    text += keyLine(&ps->bDemodulationEnabled, kFlagWidth);
    // The live selection flag: the init sets it itself and reads no key.
    text += I4 + K + QStringLiteral(" bSignalSelSpp               = ") + iniBoolText(ps->bNoiseSignalSelection != 0) +
            kCrLf;
    text += keyLine(&ps->bSubbandSelectionEnabled, kFlagWidth);
    text += keyLine(&ps->bNoiseReductionEnabled, kFlagWidth);
    text += keyLine(&ps->bCombinerControlEnabled, kFlagWidth);
    text += keyLine(&ps->bCombinerFreqEnabled, kFlagWidth);

    if (m_pSigsel)
    {
        text += sigproBanner(I8, QStringLiteral("% Signal selection"));
        // Appends to text directly, whereas the other children return their text.
        writeSigselIniSection(m_pSigsel.get(), text, I8);
        text += kCrLf;
    }
    // The blank lines between sections are written outside the conditions, so a missing child
    // leaves its gap in place.
    text += kCrLf;
    const char* apcSubsel[3] = {"% Subband selection (Me)", "% Subband selection (Ref)",
                                "% Subband selection (Signal ref)"};
    for (int n = 0; n < 3; ++n)
    {
        if (m_apSubsel[n])
            text += sigproBanner(I8, QString::fromLatin1(apcSubsel[n])) + m_apSubsel[n]->generateIniText() + kCrLf;
        // The whole conditional is appended: one line break after each of the first two selections
        // and two after the third, whether or not the selection exists.
        text += n < 2 ? kCrLf : kCrLf + kCrLf;
    }
    if (m_pPostEq)
    {
        // Joined from key, "PostMe" and FFT size: key "abc" with 256 gives "abcPostMe256". The
        // switch line and the equaliser section both use it, so they carry the same name.
        const QString name = K + QStringLiteral("PostMe") + QString::number(ps->iFftSize);
        text += sigproBanner(I8, QStringLiteral("% Post Eq Me"));
        // The equaliser's switch is found in its own parameter table, so it needs a second writer;
        // w covers only the fields of this module.
        const IniParamWriter eq(TovixAlgCoreMedsigproMesigproSigproPostEqTable(), ps->psPostEqMe, name);
        text += eq.paddedLine(I8, &ps->psPostEqMe->bActive, 1);
        text += m_pPostEq->writeFdEqualizerIniSection(QString(), QString(), name, I8);
    }
    text += kCrLf + kCrLf;
    if (m_pNoisered)
        text += sigproBanner(I8, QStringLiteral("% Noise reduction")) + m_pNoisered->generateIniText() + kCrLf;
    text += kCrLf;
    if (m_pFreqdemod)
        text += sigproBanner(I8, QStringLiteral("% Frequency demodulation")) + m_pFreqdemod->generateIniText() + kCrLf;
    text += kCrLf + kCrLf;
    if (m_pCombiner)
    {
        text += sigproRule(I8);
        // The prefix has to be set before generateIniText is called in the next statement. The
        // rules and title written around it give the same three lines as sigproBanner.
        m_pCombiner->setIniPrefix(I8);
        text += I8 + QStringLiteral("% Combiner") + kCrLf + sigproRule(I8) + m_pCombiner->generateIniText() + kCrLf;
    }
    text += kCrLf + kCrLf;
    if (m_pCombcon)
    {
        text += sigproRule(I8);
        // Same order as for the combiner: prefix first, then the text.
        m_pCombcon->setIniPrefix(I8);
        text += I8 + QStringLiteral("% Combiner control") + kCrLf + sigproRule(I8) + m_pCombcon->generateIniText() +
                kCrLf;
    }
    text += kCrLf;
    return text;
}
