/*
 * Makes the feedback cancellation test visible in the plotter and writes its ini section. The
 * constructor creates the plot category, registers the core's arrays as signals and builds the
 * scenarios only if every registration succeeded. The scenarios find their signals by the same
 * array pointers, so both methods must name the same arrays. Writing the section is independent of
 * this and works from the core struct alone, with a warning for file names that the ini reader
 * would not return unchanged.
 */
#include "gui/speechenh/icc/fctest_algstruct.h"
#include "ini/ini_line_break.h"

#include <cmath>
#include <cstring>

#include "core/runtime/globals.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/fctest.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

const QString kFctestAlgstructIndent = QStringLiteral("   ");

}  // namespace

// Returns whether a reference file name can be written without quotes and is acceptable as a path.
// "ref 1.tvb" fails because of the blank and "a/../b.tvb" because of the step upwards, while
// "mic..1.tvb" passes, since its dots do not form a whole path step. The cast to unsigned char
// keeps bytes from 0x80 up, as in UTF-8 names, from counting as control characters where char is
// signed.
bool fctestFileNameReadsBack(const char* pcName, const char* pcFolder)
{
    // An unset name has nothing that could be read back wrongly, so it passes and causes no
    // warning.
    if (pcName == nullptr || pcName[0] == '\0')
        return true;
    // Unquoted, the reader drops blanks and tabs, ends the value at ';' or
    // '%' and takes '"' as a quote; a line break ends the line.
    for (const char* p = pcName; *p != '\0'; ++p)
        if (*p == ' ' || *p == '\t' || *p == ';' || *p == '%' || *p == '"' || static_cast<unsigned char>(*p) < 0x20)
            return false;
    // No ".." step anywhere; an absolute name only below the folder.
    for (const char* p = pcName; *p != '\0'; ++p)
        if (p[0] == '.' && p[1] == '.' && (p == pcName || p[-1] == '/' || p[-1] == '\\') &&
            (p[2] == '\0' || p[2] == '/' || p[2] == '\\'))
            return false;
    if (TovixAlgCoreIsAbsolutePath(pcName))
    {
        // A missing or empty folder must refuse each absolute name. Without the test for n > 0,
        // comparing zero characters would match everything.
        const size_t n = pcFolder != nullptr ? std::strlen(pcFolder) : 0;
        return n > 0 && std::strncmp(pcName, pcFolder, n) == 0;
    }
    return true;
}

TovixAlgstructSpeechenhIccFctest::TovixAlgstructSpeechenhIccFctest(tTovixAlgCoreSpeechenhIccFctest* psFctest,
                                                                   TovixPlotterCategory* pParent)
    : m_ps(psFctest)
{
    // Created before the registration because the scenarios need it as their parent. It stays in
    // the plot tree, without scenarios, when the registration fails.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Feedback cancellation test"), pParent, true, nullptr);
    m_bSignals = registerSignals();
    // Both counts must be positive because buildScenarios() divides by the number of microphones.
    if (m_bSignals && m_ps->iNumMic > 0 && m_ps->iNumLsp > 0)
        buildScenarios();
}

TovixAlgstructSpeechenhIccFctest::~TovixAlgstructSpeechenhIccFctest() = default;

// Stops at the first signal that is refused and returns false; signals registered up to then stay
// registered. The impulse response lengths differ from path to path, so those arrays are
// registered once per microphone and loudspeaker, while arrays of equal shape are registered as a
// whole.
bool TovixAlgstructSpeechenhIccFctest::registerSignals()
{
    tTovixAlgCoreSpeechenhIccFctest* ps = m_ps;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int M = ps->iNumMic;
    const int L = ps->iNumLsp;
    const int K = ps->iNumSubbands;
    const tTovixAlgCoreSpeechenhIccFeedbcanc* psFc = ps->psFeedbackCanceller;
    // Subsampled lags of a path, within the rows the references have.
    auto lags = [&](int i, int j) {
        // Without a feedback canceller or its length table, a path has no known length and gets 0
        // lags.
        int P = psFc != nullptr && psFc->ppiImpRespLengthInFramesSubsampled != nullptr
                    ? psFc->ppiImpRespLengthInFramesSubsampled[i][j]
                    : 0;
        // The limit keeps the plotter within the allocated rows: with iMaxPartitions at 20, a
        // length of 32 is registered as 20. A negative length becomes 0.
        P = P > ps->iMaxPartitions ? ps->iMaxPartitions : P;
        return P < 0 ? 0 : P;
    };
    // Supplies what the signals have in common and turns the core's 0 for success into true. The
    // domain is an int because one caller passes a plain number, which is cast to the enum here.
    auto add = [&](void* pv, const char* pcName, const char* pcDescription, TovixAlgCoreSalDataType eType,
                   TovixAlgCoreSalScale eScale, int eDomain, int iNumDims, const tTovixAlgCoreSalDim* psDims) {
        return TovixAlgCoreSalAddSignal(pv, psMem, pcName, pcDescription, ps->fSampleRate, ps->iFrameshift,
                                        TOVIX_SAL_KIND_SIGNAL, eType, eScale, TovixAlgCoreSalDomain(eDomain),
                                        iNumDims, psDims) == 0;
    };
    char pcName[256];
    char pcDescription[256];
    const TovixAlgCoreSalScale P = TOVIX_SAL_SCALE_POWER;
    // 1.
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < L; ++j)
        {
            // The arrays are indexed by microphone first, but the names put the loudspeaker first:
            // i = 1, j = 0 gives "_lsp0_mic1".
            const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_LAG, lags(i, j)}, {TOVIX_SAL_AXIS_SUBBAND, K}};
            TovixAlgCoreFormatString(pcName, sizeof pcName, "ppppcReferenceFrequencyResponse_lsp%d_mic%d", j, i);
            TovixAlgCoreFormatString(pcDescription, sizeof pcDescription,
                                     "Reference frequency response loudspeaker %d to microphone %d ", j, i);
            if (!add(ps->ppppcReferenceFrequencyResponse[i][j], pcName, pcDescription, TOVIX_SAL_TYPE_COMPLEX, P,
                     TOVIX_SAL_DOMAIN_FREQUENCY, 2, asDims))
                return false;
        }
    const tTovixAlgCoreSalDim asMLK[] = {
        {TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_LOUDSPEAKER, L}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const tTovixAlgCoreSalDim asML[] = {{TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_LOUDSPEAKER, L}};
    // Shape for the copy of the channel estimation error. The copy has the same name as the
    // original but its own address and other axes, so one scenario can show the error over time
    // and another as a matrix.
    const tTovixAlgCoreSalDim asMatrix[] = {{TovixAlgCoreSalAxis(13), M}, {TOVIX_SAL_AXIS_LAG, L}};
    const TovixAlgCoreSalDataType F = TOVIX_SAL_TYPE_FLOAT;
    // 2. to 6.
    if (!add(ps->pppfFrequencyResponseError, "pppfFrequencyResponseError",
             "Error estimated to reference frequency response", F, P, TOVIX_SAL_DOMAIN_FREQUENCY, 3, asMLK) ||
        !add(ps->ppfChannelEstimationError, "ppfChannelEstimationError", "Channel estimation error", F, P,
             TOVIX_SAL_DOMAIN_TIME, 2, asML) ||
        !add(ps->ppfChannelEstimationErrorCopy, "ppfChannelEstimationError", "Channel estimation error", F, P, 5, 2,
             asMatrix) ||
        !add(ps->pppfAccFreqResp, "pppfAccFreqResp", "Accumulated frequency response", F, P,
             TOVIX_SAL_DOMAIN_FREQUENCY, 3, asMLK) ||
        !add(ps->pppfAccFreqRespReference, "pppfAccFreqRespReference", "Accumulated reference frequency response", F,
             P, TOVIX_SAL_DOMAIN_FREQUENCY, 3, asMLK))
        return false;
    // 7.
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < L; ++j)
        {
            const tTovixAlgCoreSalDim asDims[] = {{TOVIX_SAL_AXIS_SUBBAND, lags(i, j)}};
            TovixAlgCoreFormatString(pcName, sizeof pcName, "pppfAccSubbandIr_lsp%d_mic%d", j, i);
            TovixAlgCoreFormatString(pcDescription, sizeof pcDescription,
                                     "Accumulated subbands loudspeaker %d to microphone %d ", j, i);
            if (!add(ps->pppfAccSubbandIr[i][j], pcName, pcDescription, F, P, TOVIX_SAL_DOMAIN_SUBBAND, 1, asDims))
                return false;
            // The reference uses the same dimensions as the estimate, so the two curves of a path
            // have equal length and can be compared lag by lag.
            TovixAlgCoreFormatString(pcName, sizeof pcName, "pppfAccSubbandIrReference_lsp%d_mic%d", j, i);
            TovixAlgCoreFormatString(pcDescription, sizeof pcDescription,
                                     "Accumulated reference subbands loudspeaker %d to microphone %d ", j, i);
            if (!add(ps->pppfAccSubbandIrReference[i][j], pcName, pcDescription, F, P, TOVIX_SAL_DOMAIN_SUBBAND, 1,
                     asDims))
                return false;
        }
    // 8.
    const tTovixAlgCoreSalDim asMsc[] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iMscComputationNumChannels},
                                         {TOVIX_SAL_AXIS_SUBBAND, K}};
    // This is the last registration, so its result decides the whole: true here means that no
    // signal was refused.
    return add(ps->ppfMsc, "ppfMsc", "Magnitude squared coherence", F, TOVIX_SAL_SCALE_LINEAR,
               TOVIX_SAL_DOMAIN_FREQUENCY, 2, asMsc);
}

// Expects all signals to be registered and at least one microphone and one loudspeaker. The
// variables p and s are reused from block to block, so each setting applies to the scenario
// created last before it.
void TovixAlgstructSpeechenhIccFctest::buildScenarios()
{
    tTovixAlgCoreSpeechenhIccFctest* ps = m_ps;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const int M = ps->iNumMic;
    const int L = ps->iNumLsp;

    TovixPlotterScenario* p =
        new TovixPlotterScenario(QStringLiteral("Frequency response error"), m_pCategory, true, nullptr);
    int s = p->addSignal(psMem, ps->pppfFrequencyResponseError);
    p->setYAxisLogMin(-20.0f);
    p->setYAxisLogMax(20.0f);
    // Microphones run fastest over the channels. With M = 2 and L = 3, channel 3 shows microphone
    // 1 and loudspeaker 1, and channel 5 shows microphone 1 and loudspeaker 2. Channels from 6 on
    // are switched off, as are all of them when the signal could not be added.
    for (int c = 0; c < p->getNumChannels(); ++c)
        if (c < M * L && s >= 0)
        {
            p->setChannelSignal(c, s);
            p->setChannelDimSelectionByKind(c, TOVIX_SAL_AXIS_MICROPHONE, c % M);
            p->setChannelDimSelectionByKind(c, TOVIX_SAL_AXIS_LOUDSPEAKER, c / M);
            p->setChannelActive(c, true);
        }
        else
            p->setChannelActive(c, false);

    p = new TovixPlotterScenario(QStringLiteral("Channel estimation error"), m_pCategory, true, nullptr);
    s = p->addSignal(psMem, ps->ppfChannelEstimationError);
    if (s >= 0)
        p->setSignalDisplayMode(s, 2);
    p->setYAxisLogMin(-15.0f);
    p->setYAxisLogMax(5.0f);
    p->distributeSignals(ps->iMscComputationNumChannels, s);

    p = new TovixPlotterScenario(QStringLiteral("Channel estimation error matrix"), m_pCategory, true, nullptr);
    s = p->addSignal(psMem, ps->ppfChannelEstimationErrorCopy);
    if (s >= 0)
        p->setSignalDisplayMode(s, 2);
    // The copy was registered with its loudspeaker dimension on the lag axis, so these texts tell
    // the viewer what the axes hold.
    p->setYLabel(QStringLiteral("Loudspeaker"));
    p->setXLabel(QStringLiteral("Microphone"));
    p->setZLabel(QStringLiteral("Channel estimation error in dB"));
    p->setYAxisLogMax(3.0f);
    p->setYAxisLogMin(-15.0f);
    p->setPlotSetting(TOVIX_PLOT_KIND_COLOR);
    p->setColorMap(1);

    p = new TovixPlotterScenario(QStringLiteral("Accumulated frequency response"), m_pCategory, true, nullptr);
    // Estimate and reference share one scenario and one range, which makes their difference
    // directly visible.
    p->addSignal(psMem, ps->pppfAccFreqResp);
    p->addSignal(psMem, ps->pppfAccFreqRespReference);
    p->setYAxisLogMin(-50.0f);
    p->setYAxisLogMax(0.0f);

    p = new TovixPlotterScenario(QStringLiteral("Accumulated subband impulse response"), m_pCategory, true, nullptr);
    // Adds two signals per path, the estimate followed by its reference. Two microphones and two
    // loudspeakers give 8 signals.
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < L; ++j)
        {
            p->addSignal(psMem, ps->pppfAccSubbandIr[i][j]);
            p->addSignal(psMem, ps->pppfAccSubbandIrReference[i][j]);
        }
    p->setYAxisLogMin(-50.0f);
    p->setYAxisLogMax(0.0f);

    p = new TovixPlotterScenario(QStringLiteral("Magnitude-squared coherence"), m_pCategory, true, nullptr);
    s = p->addSignal(psMem, ps->ppfMsc);
    if (s >= 0)
        p->setSignalDisplayMode(s, 0);
    // Coherence lies between 0 and 1, so the axis limits are linear ones; the 0.05 above 1 keeps a
    // full-scale curve off the upper edge.
    p->setYAxisLinMin(0.0f);
    p->setYAxisLinMax(1.05f);
    p->distributeSignals(ps->iMscComputationNumChannels, s);
}

// Builds the section line by line from the current values of the core struct. The settings come
// from the first parameter table and the reference file names from the second, and the order of
// the calls fixes the layout of the file.
QString TovixAlgstructSpeechenhIccFctest::writeIccFcTestIniSection() const
{
    const tTovixAlgCoreSpeechenhIccFctest* ps = m_ps;
    const QString& I = kFctestAlgstructIndent;
    const IniParamWriter w(TovixAlgCoreSpeechenhIccFctestGetType()->ppsTables[0], ps);
    // Fixed-point values, six characters wide.
    auto fixed = [&w](const void* pv, int iDecimals) {
        // The field's address selects the entry and thus the key, while the value text is replaced
        // by one with a fixed number of decimals. The address has to be passed to both calls, or
        // key and value would belong to different fields.
        return w.lineWithValue(I, pv, w.fixed(pv, 6, iDecimals));
    };
    QString t = iniSectionHeader(QString(), QStringLiteral("ICC module: feedback cancelation test"));
    t += w.line(&ps->bAutoStartMeasure);
    t += w.line(&ps->bAutoStartComparison);
    t += kCrLf;
    t += iniSectionHeader(I, QStringLiteral("Measurement of reference impulse responses (durations in ms, gain in dB)"));
    t += w.line(I, &ps->bUseMeasureTimer);
    t += fixed(&ps->fMeasureDuration, 2);
    t += I + kCrLf;
    // The stored gain is a linear amplitude; the key holds dB.
    t += fixed(&ps->fMeasureNoiseGain, 2);
    t += w.line(I, &ps->bMeasureUseFixedStepSize);
    t += fixed(&ps->fMeasureFixedStepSize, 2);
    t += I + kCrLf;
    t += w.line(I, &ps->bEnabledTvbWriter);
    t += I + kCrLf;
    t += I + QStringLiteral("% --- Load reference frequency responses from tvb file") + kCrLf;
    t += w.line(I, &ps->bInitFromTvb);
    t += w.line(I, &ps->bUseResetTimer);
    t += fixed(&ps->fResetTimeInMs, 3);
    t += I + kCrLf;
    const IniParamWriter references(TovixAlgCoreSpeechenhIccFctestGetType()->ppsTables[1], ps);
    // One file name per path, with the loudspeaker running fastest.
    for (int i = 0; i < ps->iNumMic; ++i)
        for (int j = 0; j < ps->iNumLsp; ++j)
        {
            const char* pcName = ps->pppcTvbFileNames[i][j];
            // The check uses the recordings folder that is set at the time of writing, so the same
            // absolute name can pass now and cause a warning after the folder has changed.
            if (!fctestFileNameReadsBack(pcName, TovixAlgCoreGetGlobals()->pcRecordingsPath))
            {
                char pcKey[TOVIX_CONFIG_TEXT_SIZE] = "";
                // Formats the key with the indices of this path, so that the warning names the
                // exact entry the user has to look for.
                TovixAlgCoreParamFormatKey(references.entry(pcName), "", i, j, pcKey, sizeof pcKey);
                TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                                     "speechenh_icc.ini: %s = %s will not be read back unchanged or lies outside the "
                                     "recordings folder.",
                                     pcKey, pcName);
            }
            // Also reached after a warning: the name is written as it is, so the user's setting is
            // not dropped from the file.
            t += references.line(I, pcName);
        }
    t += I + kCrLf;
    t += iniSectionHeader(I, QStringLiteral("Comparison to reference impulse responses"));
    t += w.line(I, &ps->bAutoResetFrequencyResponseAfterMeasurement);
    t += I + kCrLf;
    t += iniSectionHeader(I, QStringLiteral("Magnitude-sqaured coherence computation"));
    t += w.line(I, &ps->bMscComputationActive);
    t += I + kCrLf;
    t += I + QStringLiteral("% --- Time constant for MSC computation in ms") + kCrLf;
    // The count comes before the switches because it determines how many of them the loop below
    // writes. The time constant after it takes only its key from fMscComputationTimeMs; its value
    // is calculated back from the smoothing factor, the sample rate and the frameshift, so a
    // factor changed at run time reaches the file.
    t += w.line(I, &ps->iMscComputationNumChannels);
    // The time constant in use (the tab sets the factor).
    t += w.lineWithValue(I, &ps->fMscComputationTimeMs,
                         iniFixedText(TovixAlgCoreSpeechenhIccSmoothingFactorToTimeMs(ps->fMscComputationTimeConstant,
                                                                                      ps->fSampleRate, ps->iFrameshift),
                                      6, 1));
    t += I + kCrLf;
    // Writes one switch per channel; a count of 0 writes none and leaves only the blank line that
    // ends the section.
    for (int c = 0; c < ps->iMscComputationNumChannels; ++c)
        t += w.line(I, &ps->pbMscComputationChActive[c]);
    t += I + kCrLf;
    return t;
}
