/*
 * Makes the signals of one signal analysis available for plotting and writes its settings as INI
 * text. The constructor works in a fixed order: it registers the core's buffers, adds them to a
 * main scenario, sets display modes, and then derives the child scenarios from the main one. The
 * list positions of the enum tie these steps together, as they index the buffer table, the stored
 * scenario indices and the children's signal lists. writeIniSection() is independent of the plot
 * objects and reads only the core struct.
 */
#include "gui/speechenh/icc/sigana_algstruct.h"

#include "core/runtime/maths.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/sigana.h"
#include "gui/speechenh/icc/preproc_ini_text.h"
#include "ini/ini_param_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Positions in the registration list.
enum
{
    // The order must match aEntries in the constructor, which is filled by position. A new signal
    // needs an entry at the same place in both and a higher NumSignals.
    SigInput,
    SigNoiseEst,
    SigMean,
    SigMaxMag,
    SigVad,
    SigPeakMin,
    SigPeakMax,
    SigClippingDet,
    SigCrestFac,
    SigCrestFacVad,
    SigShortTermMag,
    SigLongTermMag,
    SigMeanOk,
    SigClipping,
    SigChannelOk
};

struct ChildLayout
{
    const char* pcName;
    // Limits of the y axis, one pair for the linear and one for the logarithmic display.
    float fLinMin, fLinMax, fLogMin, fLogMax;
    // List positions, not scenario indices; the constructor translates them. Their order is the
    // order in which the signals are handed to the child.
    int aiSignals[6];  // -1: no more
};

// "Diagnosis" uses all six places, so it cannot take another signal unless the array, the local
// copy and the distributeSignals() call grow.
const ChildLayout kChildren[TovixAlgstructSpeechenhIccSigana::NumChildren] = {
    {"Mean value", -0.2f, 1.1f, -50.0f, 20.0f, {SigInput, SigMean, SigMeanOk, -1, -1, -1}},
    {"Extrema", -1.0f, 1.0f, -50.0f, 20.0f, {SigInput, SigPeakMax, SigPeakMin, SigMaxMag, -1, -1}},
    {"Magnitude estimation", -0.4f, 0.4f, -50.0f, 0.0f, {SigInput, SigShortTermMag, SigLongTermMag, -1, -1, -1}},
    {"Crest factor", -0.4f, 0.4f, -50.0f, 50.0f, {SigInput, SigMaxMag, SigLongTermMag, SigCrestFac, -1, -1}},
    {"VAD", -0.2f, 1.1f, -50.0f, 0.0f, {SigInput, SigVad, SigShortTermMag, SigNoiseEst, -1, -1}},
    {"Clipping", -0.4f, 15.0f, -50.0f, 20.0f, {SigInput, SigClippingDet, SigClipping, -1, -1, -1}},
    {"Diagnosis", -0.4f, 1.1f, -10.0f, 50.0f,
     {SigVad, SigMeanOk, SigChannelOk, SigClippingDet, SigCrestFac, SigCrestFacVad}},
};

}  // namespace

TovixAlgstructSpeechenhIccSigana::TovixAlgstructSpeechenhIccSigana(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                                   TovixPlotterCategory* pParent)
    : m_psSigana(psSigana)
{
    // The member has no initializer of its own; the preset makes signalIndex() return -1 for
    // buffers that are skipped further down.
    for (int& i : m_aiSignal)
        i = -1;
    tTovixAlgCoreSpeechenhIccSigana* S = psSigana;
    tTovixAlgCoreSpeechenhIccSiganaResults* R = S->psResults;
    // Kind 0 is the microphone; any other value is named as the reference.
    const QString qName =
        S->iKind == 0 ? QStringLiteral("Signal analysis microphone") : QStringLiteral("Signal analysis reference");
    m_pScenario = new TovixPlotterScenario(qName, pParent, true, nullptr);

    struct Entry
    {
        // Serves as the test for storage and as the handle: the same pointer goes to the
        // registration and later to addSignal().
        void* pvData;
        const char* pcName;
        const char* pcDescription;
        TovixAlgCoreSalDataType eType;
    };
    const Entry aEntries[NumSignals] = {
        {S->ppfSigOptForPlot, "ppfSigOptForPlot", "Input signal", TOVIX_SAL_TYPE_FLOAT},
        {S->pfNoiseEst, "pfNoiseEst", "Noise estimate", TOVIX_SAL_TYPE_FLOAT},
        {R->pfMean, "pfMean", "Mean value", TOVIX_SAL_TYPE_FLOAT},
        {R->pfMaxMag, "pfMaxMag", "Maximim magnitude", TOVIX_SAL_TYPE_FLOAT},
        {R->pfVad, "pfVad", "Voice activity", TOVIX_SAL_TYPE_FLOAT},
        {R->pfPeakMin, "pfPeakMin", "Minimum peak value", TOVIX_SAL_TYPE_FLOAT},
        {R->pfPeakMax, "pfPeakMax", "Maximum peak value", TOVIX_SAL_TYPE_FLOAT},
        {R->pfClippingDet, "pfClippingDet", "Clipping detection", TOVIX_SAL_TYPE_FLOAT},
        {R->pfCrestFac, "pfCrestFac", "Crest factor", TOVIX_SAL_TYPE_FLOAT},
        {R->pfCrestfactorIfVad, "pfCrestfactorIfVad", "Crest factor during voice activity", TOVIX_SAL_TYPE_FLOAT},
        {R->pfShortTermMag, "pfShortTermMag", "Short-term magnitude", TOVIX_SAL_TYPE_FLOAT},
        {R->pfLongTermMag, "pfLongTermMag", "Long-term magnitude", TOVIX_SAL_TYPE_FLOAT},
        {R->pbMean, "pbMean", "Result: mean ok", TOVIX_SAL_TYPE_BOOL},
        {R->pbClipping, "pbClipping", "Result: clipping occured", TOVIX_SAL_TYPE_BOOL},
        {R->pbChannelAvailable, "pbChannelAvailable", "Result: channel ok", TOVIX_SAL_TYPE_BOOL},
    };
    // Registration stops at the first failure; a buffer without storage is
    // skipped (the plotter must not be offered a signal it cannot read).
    for (int i = 0; i < NumSignals && m_bComplete; ++i)
    {
        const Entry& e = aEntries[i];
        if (e.pvData == nullptr)
            continue;
        // Only the input signal uses both dimensions; the others pass a count of 1, so just the
        // channel entry applies. With 4 channels and a frameshift of 64 the input is described as
        // 4 x 64 values and the mean as 4 values per frame.
        const tTovixAlgCoreSalDim asInput[2] = {{TOVIX_SAL_AXIS_CHANNEL, S->iNumChannels},
                                                {TOVIX_SAL_AXIS_SAMPLE, S->iFrameshift}};
        const int iDims = i == SigInput ? 2 : 1;
        // A nonzero result means failure and clears m_bComplete, which is also the loop condition:
        // a failure at position 3 leaves positions 4 to 14 unregistered.
        if (TovixAlgCoreSalAddSignal(e.pvData, S->psMemManagement, e.pcName, e.pcDescription, S->fSampleRate,
                                     S->iFrameshift, TOVIX_SAL_KIND_SIGNAL, e.eType, TOVIX_SAL_SCALE_LINEAR,
                                     TOVIX_SAL_DOMAIN_TIME, iDims, asInput) != 0)
            m_bComplete = false;
    }
    // Every present buffer is offered; one whose registration failed is
    // reported by the scenario and left out.
    for (int i = 0; i < NumSignals; ++i)
    {
        if (aEntries[i].pvData == nullptr)
            continue;
        // A negative index marks a signal the scenario did not take; the code below tests for it.
        m_aiSignal[i] = m_pScenario->addSignal(S->psMemManagement, aEntries[i].pvData);
    }
    // Has to come before the children are made, because they are constructed from the main
    // scenario.
    for (int i : {SigNoiseEst, SigCrestFac, SigCrestFacVad, SigShortTermMag, SigLongTermMag})
        if (m_aiSignal[i] >= 0)
            m_pScenario->setSignalDisplayMode(m_aiSignal[i], 2);

    for (int c = 0; c < NumChildren; ++c)
    {
        const ChildLayout& child = kChildren[c];
        // Constructed from the main scenario and also placed under it. The signal indices handed
        // out by the main scenario are used for the child as well, so no signal may be added
        // between the two steps.
        TovixPlotterScenario* p =
            new TovixPlotterScenario(*m_pScenario, QString::fromLatin1(child.pcName), m_pScenario, true, nullptr);
        p->setYAxisLinMin(child.fLinMin);
        p->setYAxisLinMax(child.fLinMax);
        p->setYAxisLogMin(child.fLogMin);
        p->setYAxisLogMax(child.fLogMax);
        int s[6];
        // Turns list positions into scenario indices. Without a noise estimate, for example, the
        // fourth place of "VAD" becomes -1 while the first three keep their indices; the gap is
        // not closed up.
        for (int k = 0; k < 6; ++k)
            s[k] = child.aiSignals[k] >= 0 ? m_aiSignal[child.aiSignals[k]] : -1;
        p->distributeSignals(S->iNumChannels, s[0], s[1], s[2], s[3], s[4], s[5]);
        m_apChildren[c] = p;
    }
}

// Appends to one string from top to bottom, so the order of the statements is the order of the
// lines in the file. The two lambdas "active" and "value" append to that string as well.
QString TovixAlgstructSpeechenhIccSigana::writeIniSection(const QString& qText, const QString& qInfix,
                                                         const QString& qSwitchLine) const
{
    using namespace tovix_preproc_ini;
    const tTovixAlgCoreSpeechenhIccSigana* A = m_psSigana;
    const float fs = A->fSampleRate;
    const int F = A->iFrameshift;
    // Converts the per-frame factors the core works with back to dB per second, which needs the
    // sample rate and the frameshift.
    const auto smoothing = [&](float a) { return TovixAlgCoreMathSmoothingToDbPerSecond(a, fs, F); };
    const auto factor = [&](float f) { return TovixAlgCoreMathFactorToDbPerSecond(f, fs, F); };
    // With a rate of 1 and a frameshift of 1 there is one frame per second, so the per-second
    // figure is the dB value of the factor itself. Used for thresholds, which have no time base.
    const auto dB = [](float x) { return TovixAlgCoreMathFactorToDbPerSecond(x, 1.0f, 1); };

    QString t;
    // An indent of 3 gives rules of 3 blanks, "%" and 113 - 3 = 110 dashes above and below the
    // title.
    t += heading(3, QStringLiteral("   % Signal analysis for ") + qText + QStringLiteral(" input signals "));
    // Inserted as it is, so the caller has to supply the line end.
    t += qSwitchLine;
    t += blank();
    // Keys, blanks inside them and value columns come from the module's table.
    const IniParamWriter w(TovixAlgCoreSpeechenhIccSiganaGetType()->ppsTables[0], A, qInfix);
    const QString qIndent = QStringLiteral("   ");
    const QString qSubIndent = QStringLiteral("      ");
    // The writer gets only the address of a field, so the pointers must lead into the struct it
    // was made with, not to copies of the flags.
    for (const T_BOOL* pb : {&A->bEnabledMean, &A->bEnabledMinMax, &A->bEnabledMagnitudeEst, &A->bEnabledCrestFac,
                             &A->bEnabledClipping, &A->bEnabledNoiseEst, &A->bEnabledVAD, &A->bEnabledDiagnosis})
        t += w.line(qIndent, pb);
    // Probability density estimation is not read yet; its switch is written
    // for the files' layout only.
    t += line(qIndent + QStringLiteral("Enabled PreprocSignalAna ") + qInfix + QStringLiteral(" ProbDensEst  = ") +
              boolText(A->bEnabledProbDensEst));
    t += blank();

    // Opens a sub-block: blank line, framed comment, then the analysis' active switch.
    const auto active = [&](const char* pcComment, const T_BOOL* pb) {
        t += subHeading(QLatin1String(pcComment));
        t += w.line(qSubIndent, pb);
    };
    // The key belongs to the field, but the number is whatever text is passed, so the two can come
    // from different members.
    const auto value = [&](const void* pvField, const QString& qText) {
        t += w.lineWithValue(qSubIndent, pvField, qText);
    };
    active("      % Mean (time constants in dB/s)", &A->bActiveMean);
    t += blank();
    // The key is that of the time constant while the number is computed from the smoothing factor,
    // so the file shows the factor in use. The magnitude, noise and crest factor constants are
    // handled alike.
    value(&A->fSmoothingTimeConstantMean, f2(smoothing(A->fSmoothingFactorMean)));
    active("      % Minimum and maximum tracking (times in s)", &A->bActiveMinMax);
    t += blank();
    // Padded to 6 characters so that the decimal points line up: 0.5 becomes two blanks and
    // "0.50".
    value(&A->fMinMaxResolutionTime, r(f2(A->fMinMaxResolutionTime), 6));
    value(&A->fMinMaxTrackingTime, r(f2(A->fMinMaxTrackingTime), 6));
    active("      % Magnitude estimation (time constants in dB/s)", &A->bActiveMagnitudeEst);
    t += blank();
    value(&A->fShortTermMagTimeconst, f2(smoothing(A->fShortTermMagFactor)));
    value(&A->fLongTermMagTimeconst, f2(smoothing(A->fLongTermMagFactor)));
    // Has no parameters, so neither a blank line nor values follow the switch.
    active("      % Crest factor", &A->bActiveCrestFac);
    active("      % Clipping detection", &A->bActiveClipping);
    t += blank();
    value(&A->fClippingLimit, r(f2(A->fClippingLimit), 7));
    // Takes the integer overload, so the count is written without decimals.
    value(&A->iClippingAllowedMistakes, r(A->iClippingAllowedMistakes, 4));
    value(&A->fClippingResolutionTime, r(f2(A->fClippingResolutionTime), 7));
    value(&A->fClippingTrackingTime, r(f2(A->fClippingTrackingTime), 7));
    active("      % Noise Estimation (time constants in dB/s)", &A->bActiveNoiseEst);
    t += blank();
    value(&A->fNoiseEstIncrease, r(f2(factor(A->fNoiseEstIncFactor)), 5));
    // A factor below 1 gives a negative figure in dB per second; the minus sign writes the
    // decrease as a positive number.
    value(&A->fNoiseEstDecrease, r(f2(-factor(A->fNoiseEstDecFactor)), 5));
    active("      % Voice activity detection (thesholds in dB)", &A->bActiveVAD);
    t += blank();
    value(&A->fVadDistance, f2(dB(A->fVadDistanceLin)));
    active("      % Diagnosis (times in s, time constants in dB/s, magnitude thresholds in dB, MeanLimit linear)",
           &A->bActiveDiagnosis);
    t += blank();
    value(&A->fShortTermMagMinLim, r(f2(dB(A->fShortTermMagMinLimLin)), 7));
    // Written without conversion, unlike the magnitude limit above it, as this limit is linear.
    value(&A->fMeanLimit, r(f2(A->fMeanLimit), 7));
    value(&A->fSmoothingTimeConstantCrestfactor, r(f2(smoothing(A->fCrestFactorSmoothingFactor)), 7));
    t += subHeading(QStringLiteral("      % Probability density estimation (not available, yet)"));
    t += line(qSubIndent + QStringLiteral("Active PreprocSignalAna ") + qInfix + QStringLiteral(" ProbDensEst = ") +
              boolText(A->bActiveProbDensEst));
    // Separates the block from whatever the caller appends next.
    t += blank();
    return t;
}
