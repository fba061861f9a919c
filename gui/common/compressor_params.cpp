/*
 * Turns the structs of the compressors, the de-essers and the equalizer into ini text and
 * registers buffers of the first two with the plotter. The compressor and de-esser writers hand
 * field addresses to a writer built on the module's parameter table, while the equalizer puts its
 * keys together itself. A de-esser nests its compressor both ways: the section with a longer
 * indent and prefix, the plot category below its own. A null struct gives empty text or an early
 * return, and the register functions hand back a wrapper object in either case.
 */
#include "gui/common/compressor_params.h"
#include "ini/ini_line_break.h"

#include "core/runtime/shared_field.h"

#include <utility>

#include "core/common/compressor.h"
#include "core/common/compressor_fd.h"
#include "core/common/deesser.h"
#include "core/common/deesser_fd.h"
#include "core/common/fd_equalizer.h"
#include "core/common/freqdelay.h"
#include "core/runtime/module_type.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{


// The channel lines shared by both compressors; thresholdField(i) gives the
// threshold entry's element of channel i, threshold(i) the text written for
// it.
template <typename T, typename ThresholdField, typename Threshold>
QString compressorText(const T* ps, const tTovixAlgCoreModuleType* psType, const QString& title, QString qIndent,
                       const QString& qPrefix, ThresholdField thresholdField, Threshold threshold)
{
    // Lines are asked for by the address of a field, so the calls below pass pointers to the
    // module's own data and not to copies.
    const IniParamWriter w(psType->ppsTables[0], ps, qPrefix, ps->fSampleRate, ps->iFrameshift);
    QString text = iniSectionHeader(qIndent, title);
    text += iniPaddedLine(w, qIndent, &ps->bActive, 10);
    text += iniPaddedLine(w, qIndent, &ps->fMinimumLevel, 4);
    text += kCrLf;
    // qIndent is a by-value copy, so the caller's indent is unchanged. With an indent of 3 the
    // section header stands at 3 and the channel blocks at 6.
    qIndent += QStringLiteral("   ");
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        text += iniSectionHeader(qIndent, QStringLiteral(" Compressor settings channel ") + QString::number(i));
        // The configured forms are written, not the derived ones: a ratio of 4 comes from pfRatioX
        // as 4, not from pfRatio as 0.25.
        text += w.line(qIndent, &ps->pfAttackMs[i]);
        text += w.line(qIndent, &ps->pfReleaseMs[i]);
        text += w.line(qIndent, &ps->pfRatioX[i]);
        text += w.line(qIndent, &ps->pbAutoThreshold[i]);
        text += w.line(qIndent, &ps->pfThresholdOffset[i]);
        text += w.line(qIndent, &ps->pfSmoothingdBps[i]);
        // The element and the text come from separate callbacks, so the frequency domain can write
        // a value that is held in another field.
        text += w.lineWithValue(qIndent, thresholdField(i), threshold(i));
        text += w.line(qIndent, &ps->pfMakeUpGain[i]);
        text += kCrLf;
    }
    return text;
}

}  // namespace

// Empty text for a null struct lets a de-esser without a compressor append this result without a
// check of its own.
QString TovixAlgstructCommonCompressor::writeCompressorIniSection(QString qIndent, QString qPrefix) const
{
    const tTovixAlgCoreCommonCompressor* ps = m_psCompressor;
    if (ps == nullptr)
        return QString();
    // With the automatic threshold on, the threshold in use now.
    return compressorText(ps, TovixAlgCoreCommonCompressorGetType(), QStringLiteral(" Compressor (time-domain)"),
                          qIndent, qPrefix, [ps](int i) { return &ps->pfThreshold[i]; },
                          [ps](int i) { return iniFloatText(ps->pfThreshold[i]); });
}

QString TovixAlgstructCommonCompressorFd::writeCompressorFdIniSection(QString qIndent, QString qPrefix) const
{
    const tTovixAlgCoreCommonCompressorFd* ps = m_psCompressor;
    if (ps == nullptr)
        return QString();
    return compressorText(ps, TovixAlgCoreCommonCompressorFdGetType(),
                          QStringLiteral(" Compressor (frequency-domain)"), qIndent, qPrefix,
                          [ps](int i) { return &ps->pfThresholdChannel[i]; }, [ps](int i) {
                              // The manual threshold as the tab last gave it (the row
                              // takes it over only at the next frame); with the
                              // automatic threshold on, the one in use now.
                              const bool bAuto = TovixAlgCoreFieldLoad(&ps->pbAutoThreshold[i]) != 0;
                              // Subband 0 stands for the whole row. With the manual threshold at
                              // -20 and the row at -28.5, automatic on writes -28.5 and off writes
                              // -20, both for the element in pfThresholdChannel. Without subbands
                              // there is no element 0 to read, so the manual value is used.
                              return iniFloatText(bAuto && ps->iNumSubbands > 0
                                                      ? TovixAlgCoreFieldLoad(&ps->ppfThreshold[i][0])
                                                      : TovixAlgCoreFieldLoad(&ps->pfThresholdChannel[i]));
                          });
}

// The compressor pointer is taken once, here, and a null de-esser gives a null compressor. The
// initialiser reads the parameter and not m_psDeEsser, so the member order does not matter.
TovixAlgstructCommonDeEsser::TovixAlgstructCommonDeEsser(tTovixAlgCoreCommonDeEsser* psDeEsser)
    : m_psDeEsser(psDeEsser), m_compressor(psDeEsser != nullptr ? psDeEsser->psCompressor : nullptr)
{
}

QString TovixAlgstructCommonDeEsser::writeDeEsserIniSection(QString qIndent, QString qPrefix) const
{
    const tTovixAlgCoreCommonDeEsser* ps = m_psDeEsser;
    if (ps == nullptr)
        return QString();
    const IniParamWriter w(TovixAlgCoreCommonDeEsserGetType()->ppsTables[0], ps, qPrefix);
    QString text = iniSectionHeader(qIndent, QStringLiteral(" De-esser (time-domain)"));
    text += w.line(qIndent, &ps->bActive);
    text += kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->iNumBiquads, 7);
    // Both pairs of cutoffs are written whatever pbMale says; the choice per channel follows in
    // its own lines.
    text += iniPaddedLine(w, qIndent, &ps->fCutoffMaleLow, 4);
    text += iniPaddedLine(w, qIndent, &ps->fCutoffMaleHigh, 3);
    text += iniPaddedLine(w, qIndent, &ps->fCutoffFemaleLow, 2);
    text += iniPaddedLine(w, qIndent, &ps->fCutoffFemaleHigh, 1);
    text += kCrLf;
    for (int i = 0; i < ps->iNumChannels; ++i)
        text += w.line(qIndent, &ps->pbMale[i]);
    text += kCrLf;
    // The longer prefix sets these keys apart from those of a compressor written with the bare
    // prefix. The indent grows by 3 here and by 3 more for the channels, so a de-esser at 0 has
    // its channel lines at 6.
    text += m_compressor.writeCompressorIniSection(qIndent + QStringLiteral("   "),
                                                   qPrefix + QStringLiteral(" Compressor"));
    return text;
}

TovixAlgstructCommonDeEsserFd::TovixAlgstructCommonDeEsserFd(tTovixAlgCoreCommonDeEsserFd* psDeEsser)
    : m_psDeEsser(psDeEsser), m_compressor(psDeEsser != nullptr ? psDeEsser->psCompressor : nullptr)
{
}

QString TovixAlgstructCommonDeEsserFd::writeDeEsserFdIniSection(QString qIndent, QString qPrefix) const
{
    const tTovixAlgCoreCommonDeEsserFd* ps = m_psDeEsser;
    if (ps == nullptr)
        return QString();
    const IniParamWriter w(TovixAlgCoreCommonDeEsserFdGetType()->ppsTables[0], ps, qPrefix);
    QString text = iniSectionHeader(qIndent, QStringLiteral(" De-esser (frequency-domain)"));
    text += w.line(qIndent, &ps->bActive);
    text += kCrLf;
    // One switch per channel; this variant writes no filter count and no cutoffs.
    for (int i = 0; i < ps->iNumChannels; ++i)
        text += w.line(qIndent, &ps->pbMale[i]);
    text += kCrLf;
    text += m_compressor.writeCompressorFdIniSection(qIndent + QStringLiteral("   "),
                                                     qPrefix + QStringLiteral(" Compressor"));
    return text;
}

// The first two parameters are unnamed and have no effect; of the arguments only the name and the
// indent shape the text.
QString TovixAlgstructCommonFdEqualizer::writeFdEqualizerIniSection(QString, QString, QString qName,
                                                                    QString qIndent) const
{
    const tTovixAlgCoreCommonFdEqualizer* ps = m_psEqualizer;
    if (ps == nullptr)
        return QString();
    // B replaces the caller's indent by as many spaces, so a tab in qIndent counts as one column.
    const int L = qIndent.length();
    const QString B(L, QLatin1Char(' '));
    auto line = [&](const QString& key, int c, const QString& v) {
        return B + iniKeyPadding(key, L + c) + v + kCrLf;
    };
    const tTovixAlgCoreParamTable* psSettings = TovixAlgCoreCommonFdEqualizerGetType()->ppsTables[0];
    // Looks a value up in the parameter table by key pattern and channel. The pattern is passed
    // with its placeholders unfilled, unlike the keys written to the text.
    auto value = [&](const char* pcKey, int i) { return iniParamValueText(psSettings, pcKey, ps, i); };
    QString text;
    text += iniCommentBlock(QStringLiteral("Frequency domain equalizer: Enable/disable"), L);
    // qName sits inside the key: Main gives bMainEnabledMagnitudeEq.
    text += line(QStringLiteral("b%1EnabledMagnitudeEq").arg(qName), 25, iniBoolText(ps->bEnabledMagnitudeEq != 0));
    text += line(QStringLiteral("b%1EnabledPhaseEq").arg(qName), 28, iniBoolText(ps->bEnabledPhaseEq != 0));
    text += kCrLf;
    text += iniCommentBlock(QStringLiteral("Frequency domain equalizer: Active/deactive"), L);
    text += line(QStringLiteral("b%1ActiveMagnitudeEq").arg(qName), 25, iniBoolText(ps->bActiveMagnitudeEq != 0));
    // The phase part is written as active only when it is enabled and its object exists: an active
    // flag of 1 with a null psPhaseEq comes out as off. The magnitude flag has no such condition.
    const bool bPhase = ps->bEnabledPhaseEq && ps->psPhaseEq != nullptr;
    text += line(QStringLiteral("b%1ActivePhaseEq").arg(qName), 27, iniBoolText(bPhase && ps->bActivePhaseEq));
    text += kCrLf;
    text += iniCommentBlock(QStringLiteral("Frequency domain equalizer: Parameters"), L);
    // Six significant digits rather than one decimal: a default of 0.25 or a
    // maximum delay of 2.37 ms must read back as it is.
    if (ps->bEnabledPhaseEq)
    {
        // This block depends on the enable flag alone, so the delays are written even when
        // psPhaseEq is null.
        text += B + iniKeyPadding(QStringLiteral("%1PhaseEqMaxDelay").arg(qName), L + 33) +
                iniFloatText(ps->fPhaseEqMaxDelay) + QStringLiteral(" % in ms") + kCrLf;
        for (int i = 0; i < ps->iNumChannels; ++i)
            text += B + iniKeyPadding(QStringLiteral("%1pfDelayDefaultValue Ch %2").arg(qName).arg(i), L + 25) +
                    value("%ppfDelayDefaultValueCh%d", i) + QStringLiteral(" % in ms") + kCrLf;
        text += kCrLf;
    }
    if (ps->bEnabledMagnitudeEq)
        for (int i = 0; i < ps->iNumChannels; ++i)
            text += line(QStringLiteral("%1pfMagDefaultValue Ch %2").arg(qName).arg(i), 25,
                         value("%ppfMagDefaultValueCh%d", i));
    return text;
}

// ------------------------------------------------------- plot registration

namespace
{

// Registers the three buffers with one rate, frame shift and shape. The first failure ends it, and
// buffers already added are not removed here. The last result is passed on as it is, so callers
// compare with 0 and not with -1. The shape must fit the pointers: one dimension for a plain
// array, two for row pointers.
int addCompressorBuffers(tTovixAlgCoreMemManagement* psMem, float fs, int F, void* pvReduction, void* pvSide,
                         void* pvThreshold, TovixAlgCoreSalDomain eDomain, TovixAlgCoreSalScale eSideScale,
                         int iNumDims, const tTovixAlgCoreSalDim* psDims)
{
    // Reduction keeps the linear scale in both domains; eSideScale applies to the side chain and
    // the threshold.
    if (TovixAlgCoreSalAddSignal(pvReduction, psMem, "pfReduction", "Reduction in dB", fs, F, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, eDomain, iNumDims, psDims) != 0)
        return -1;
    if (TovixAlgCoreSalAddSignal(pvSide, psMem, "pfSideChaindB", "Sidechain in dB", fs, F, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_FLOAT, eSideScale, eDomain, iNumDims, psDims) != 0)
        return -1;
    return TovixAlgCoreSalAddSignal(pvThreshold, psMem, "pfThreshold", "Threshold in dB", fs, F,
                                    TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_FLOAT, eSideScale, eDomain, iNumDims,
                                    psDims);
}

// Signals are added by buffer address, so the same pointers must be registered before; the callers
// come here only after addCompressorBuffers returned 0.
void addCompressorScenario(TovixPlotterCategory* pCategory, tTovixAlgCoreMemManagement* psMem, void* pvReduction,
                           void* pvSide, void* pvThreshold, float fMinimumLevel)
{
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("Compressor signals"), pCategory, true, nullptr);
    pScenario->addSignal(psMem, pvReduction);
    pScenario->addSignal(psMem, pvSide);
    pScenario->addSignal(psMem, pvThreshold);
    pScenario->setSignalDisplayMode(0, 2);
    pScenario->setYAxisLinMax(1.0f);
    pScenario->setYAxisLogMax(1.0f);
    // The axis ends 5 below the minimum level: -60 gives a range from -65 to 1. The linear and the
    // logarithmic axis get the same limits.
    pScenario->setYAxisLinMin(fMinimumLevel - 5.0f);
    pScenario->setYAxisLogMin(fMinimumLevel - 5.0f);
}

}  // namespace

TovixAlgstructCommonCompressor registerCompressorPlotSignals(tTovixAlgCoreCommonCompressor* ps,
                                                             TovixPlotterCategory* pParent)
{
    // Made first so that each return hands back a wrapper around ps; its ini writer needs no plot
    // signal.
    TovixAlgstructCommonCompressor params(ps);
    if (ps == nullptr)
        return params;
    // Created before the channel check, so a compressor without channels still has a category,
    // with nothing in it.
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Compressor"), pParent, true, nullptr);
    if (ps->iNumChannels <= 0)
        return params;
    const tTovixAlgCoreSalDim asDims[1] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannels}};
    // The time domain passes plain arrays with one value per channel. On failure the category
    // stays, without a scenario.
    if (addCompressorBuffers(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->pfReduction,
                             ps->pfSideChaindB, ps->pfThreshold, TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_SCALE_LINEAR, 1,
                             asDims) != 0)
        return params;
    addCompressorScenario(pCategory, ps->psMemManagement, ps->pfReduction, ps->pfSideChaindB, ps->pfThreshold,
                          ps->fMinimumLevel);
    return params;
}

TovixAlgstructCommonCompressorFd registerCompressorFdPlotSignals(tTovixAlgCoreCommonCompressorFd* ps,
                                                                 TovixPlotterCategory* pParent)
{
    TovixAlgstructCommonCompressorFd params(ps);
    if (ps == nullptr)
        return params;
    TovixPlotterCategory* pCategory = new TovixPlotterCategory(QStringLiteral("Compressor"), pParent, true, nullptr);
    if (ps->iNumChannels <= 0)
        return params;
    // Channel comes before subband because the rows are indexed that way, as in
    // ppfThreshold[i][0].
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannels},
                                           {TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbands}};
    if (addCompressorBuffers(ps->psMemManagement, ps->fSampleRate, ps->iFrameshift, ps->ppfReduction,
                             ps->ppfSideChaindB, ps->ppfThreshold, TOVIX_SAL_DOMAIN_FREQUENCY, TOVIX_SAL_SCALE_DB, 2,
                             asDims) != 0)
        return params;
    addCompressorScenario(pCategory, ps->psMemManagement, ps->ppfReduction, ps->ppfSideChaindB, ps->ppfThreshold,
                          ps->fMinimumLevel);
    return params;
}

TovixAlgstructCommonDeEsser registerDeEsserPlotSignals(tTovixAlgCoreCommonDeEsser* ps, TovixPlotterCategory* pParent)
{
    TovixAlgstructCommonDeEsser params(ps);
    if (ps == nullptr)
        return params;
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("De-esser (time-domain)"), pParent, true, nullptr);
    // The returned wrapper is dropped because params already holds one for the same compressor.
    // The call comes before the channel check, so the compressor is registered even if the
    // de-esser has no channels; a null compressor adds nothing.
    registerCompressorPlotSignals(ps->psCompressor, pCategory);
    if (ps->iNumChannels <= 0)
        return params;
    // Whole frames are registered here, iFrameshift samples for each channel, in contrast to the
    // compressor's one value per channel.
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannels},
                                           {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}};
    // The casts to void* and make_pair's decay of the texts give both pairs the same type, which
    // the braced list needs. The address then decides the name.
    for (auto sig : {std::make_pair(static_cast<void*>(ps->ppfInput), "Input signal"),
                     std::make_pair(static_cast<void*>(ps->ppfOutput), "Output signal")})
        if (TovixAlgCoreSalAddSignal(sig.first, ps->psMemManagement, sig.first == ps->ppfInput ? "ppfInput" : "ppfOutput",
                                     sig.second, ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                     TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 2,
                                     asDims) != 0)
            return params;
    // Reached only when both buffers are registered, so the scenario does not refer to one that
    // failed.
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("De-esser signals"), pCategory, true, nullptr);
    pScenario->addSignal(ps->psMemManagement, ps->ppfInput);
    pScenario->addSignal(ps->psMemManagement, ps->ppfOutput);
    return params;
}

TovixAlgstructCommonDeEsserFd registerDeEsserFdPlotSignals(tTovixAlgCoreCommonDeEsserFd* ps,
                                                           TovixPlotterCategory* pParent)
{
    TovixAlgstructCommonDeEsserFd params(ps);
    if (ps == nullptr)
        return params;
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("De-esser (frequency-domain)"), pParent, true, nullptr);
    // The compressor's own channel count, not the de-esser's, decides whether its category is
    // filled.
    registerCompressorFdPlotSignals(ps->psCompressor, pCategory);
    if (ps->iNumChannels <= 0)
        return params;
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannels},
                                           {TOVIX_SAL_AXIS_SUBBAND, ps->iNumSubbands}};
    // As in the time domain, but the buffers are complex, with one value per channel and subband.
    for (auto sig : {std::make_pair(static_cast<void*>(ps->ppcInput), "Input signal"),
                     std::make_pair(static_cast<void*>(ps->ppcOutput), "Output signal")})
        if (TovixAlgCoreSalAddSignal(sig.first, ps->psMemManagement, sig.first == ps->ppcInput ? "ppcInput" : "ppcOutput",
                                     sig.second, ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                     TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, 2,
                                     asDims) != 0)
            return params;
    TovixPlotterScenario* pScenario =
        new TovixPlotterScenario(QStringLiteral("De-esser signals"), pCategory, true, nullptr);
    pScenario->addSignal(ps->psMemManagement, ps->ppcInput);
    pScenario->addSignal(ps->psMemManagement, ps->ppcOutput);
    return params;
}
