/*
 * Composes the INI text that documents the settings of the echo and feedback estimation and its
 * parts, reading the values from the core structs without changing them.
 * tovixFeedbackestIniSection starts with the frame and the signal selection and then appends the
 * section of each part that is both enabled and allocated; the other public functions return one
 * such section on its own. The text collects in a tFeedbackestIniText, while an IniParamWriter
 * finds the key that belongs to a field by the field's address in the core's parameter tables.
 * Fields held in working units, such as linear factors or frame counts, are converted back to the
 * units of the file on the way out. The feedback and the combined canceller share one template,
 * and small overload pairs supply what differs between them.
 */
#include "gui/speechenh/icc/feedbackest/feedbackest_ini.h"
#include "gui/speechenh/icc/part_switch.h"

#include <cmath>
#include <limits>

#include "core/common/sigsel.h"
#include "core/runtime/maths.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"
#include "core/speechenh/icc/feedbackest/couplfactest.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "core/speechenh/icc/feedbackest/feedbackest.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/feedbackest/residual_echo.h"
#include "core/speechenh/icc/feedbackest/residual_feedback.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{

// The overload pairs further down choose between the feedback and the combined canceller by these
// two struct types.
typedef tTovixAlgCoreSpeechenhIccFeedbcanc tFc;
typedef tTovixAlgCoreSpeechenhIccCombCanc tCc;

// Lines built by hand get this ending here, while lines from an IniParamWriter already carry their
// own, so the ending must not be added to those a second time.
const QString kEnd = QStringLiteral("\r\n");
const QString kIndent3 = QStringLiteral("   ");
// One column deeper than kIndent6; the echo canceller's run switches for coupling factors and
// stepsize computation stand at this depth.
const QString kIndent7 = QStringLiteral("       ");
const QString kIndent6 = QStringLiteral("      ");

// ---------------------------------------------------------------- value forms

QString boolText(T_BOOL b)
{
    // Comparing with 0 turns a nonzero T_BOOL of whatever value into a plain true before it
    // becomes text.
    return iniBoolText(b != 0);
}

// Pads on the left and never cuts: 5 at width 3 becomes "  5", while 1234 at width 3 stays "1234".
// Width 0 leaves the number as it is.
QString intText(int i, int iWidth = 0)
{
    return QString::number(i).rightJustified(iWidth, QLatin1Char(' '));
}

// Fixed-point with n decimals, right-justified to the width (0: none).
QString fixedText(T_FLOAT f, int iDecimals, int iWidth = 0)
{
    // iniFixedText takes the width before the decimals, the reverse of this helper's own parameter
    // order, so the two arguments are swapped here.
    return iniFixedText(static_cast<double>(f), iWidth, iDecimals);
}

// %g with six significant digits.
QString generalText(T_FLOAT f)
{
    // Widening to double is exact, so digits can only be lost in the text form itself, not in the
    // cast.
    return iniDoubleText(static_cast<double>(f));
}

// Nearest integer, halves away from zero; a value that is not a finite
// number gives 0 (the int keys have no text for it).
int roundedInt(T_FLOAT f)
{
    // The test has to come before the rounding, because NaN and the infinities have no integer
    // value to round to.
    if (!std::isfinite(f))
        return 0;
    return TovixAlgCoreMathRound(f);
}

// Integer part, saturated; not finite gives 0.
int integerPart(T_FLOAT f)
{
    // NaN must be caught first: it fails both range comparisons below and would otherwise reach
    // the cast, whose result is undefined for it.
    if (!std::isfinite(f))
        return 0;
    // In single precision the largest int is rounded up to 2147483648, which no longer fits an
    // int. Comparing with >= therefore catches that value too, and the next smaller float,
    // 2147483520, still converts exactly.
    if (f >= static_cast<T_FLOAT>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    // The smallest int is a power of two and has an exact floating-point form, so this limit needs
    // no such care.
    if (f <= static_cast<T_FLOAT>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // The cast cuts toward zero: 12.9 gives 12 and -12.9 gives -12.
    return static_cast<int>(f);
}

// dB of a linear amplitude factor, and of a power factor.
T_FLOAT amplitudeDb(T_FLOAT x)
{
    // For factors that apply to amplitudes: 2 gives about 6.02 dB, 1 gives 0 dB and 0.5 about
    // -6.02 dB.
    return 20.0f * TovixAlgCoreMathLog10(x);
}

// Half the dB of amplitudeDb for the same number: 10 gives 10 dB here and 20 dB there. The form
// must match how the setting is defined in the file, otherwise the written value is off by a
// factor of two.
T_FLOAT powerDb(T_FLOAT x)
{
    return 10.0f * TovixAlgCoreMathLog10(x);
}

// ---------------------------------------------------------------- text

class tFeedbackestIniText
{
public:
    // The heading text from iniSectionHeader is appended as it comes, with no line end added here.
    void heading(const QString& indent, const char* pcTitle)
    {
        m_text += iniSectionHeader(indent, QString::fromLatin1(pcTitle));
    }
    // Appends a blank line; despite its name it does not test whether any text is present.
    void empty() { m_text += kEnd; }
    // The caller passes the complete line with its indent and the "%" sign, as nothing is put in
    // front of it here.
    void comment(const char* pcLine)
    {
        m_text += QLatin1String(pcLine);
        m_text += kEnd;
    }
    // The line text (indent, key text, alignment and "= ") and the value.
    void line(const QString& text, const QString& value)
    {
        // Nothing is inserted between the two parts, so a key's text must bring its own "= ". The
        // same call also writes comment lines, with the indent as the first part and the "%" text
        // as the second.
        m_text += text;
        m_text += value;
        m_text += kEnd;
    }
    // Converts string literals and forwards to the overload above, so both forms end their lines
    // in the same way.
    void line(const char* pcText, const QString& value) { line(QString::fromLatin1(pcText), value); }
    // Whole lines, CR LF included (IniParamWriter).
    void add(const QString& lines) { m_text += lines; }
    // Returns a reference into this object; the section functions return QString by value, so
    // their result outlives the local collector.
    const QString& text() const { return m_text; }

private:
    // Grows by appending only, so the order of the calls is the order of the lines in the file.
    QString m_text;
};

// The lines of a canceller's keys, named by address (the key, its written
// spelling and column come from the canceller's tables).
template <class T>
IniParamWriter cancellerWriter(const T* ps, const tTovixAlgCoreModuleType* psType)
{
    // Both tables are handed over because a canceller's keys are looked up across the two of them.
    // The lookup goes by address, so callers must pass a pointer to the field inside *ps and not
    // to a local copy of its value.
    return IniParamWriter({psType->ppsTables[0], psType->ppsTables[1]}, ps);
}
// Together with the next overload this lets writeCanceller ask for a writer without knowing which
// canceller it has. Both must stay declared above that template: its call finds names of this
// unnamed namespace only if they are visible where the template is defined.
IniParamWriter cancellerWriter(const tFc* ps)
{
    return cancellerWriter(ps, TovixAlgCoreSpeechenhIccFeedbcancGetType());
}
IniParamWriter cancellerWriter(const tCc* ps)
{
    return cancellerWriter(ps, TovixAlgCoreSpeechenhIccCombCancGetType());
}

// ---------------------------------------------------------------- frame

void writeFrame(tFeedbackestIniText& t, const tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    // The frame comes first and holds the enabled switches of the parts, followed by the switches
    // that decide the signal flow.
    t.heading(QString(), "ICC module: echo and feedback estimation and cancelation ");
    // This line is put together by hand: iccPartSwitchKey yields only the key text, so the " = "
    // has to be added here.
    t.line(iccPartSwitchKey(&ps->bActive, "EchoFeedbackEst") + QStringLiteral(" = "), boolText(ps->bActive));
    t.empty();
    // Table 0 holds the frame's own fields; the run switches of the parts are in table 1, which
    // childSwitchLine uses.
    const IniParamWriter w(TovixAlgCoreSpeechenhIccFeedbackestGetType()->ppsTables[0], ps);
    // Given only an address, line() supplies key and value together. These five switches are
    // written even when they are off, so the text shows for a part without a section that it is
    // disabled.
    t.add(w.line(QString(), &ps->bEnabledEchoCancellation));
    t.add(w.line(QString(), &ps->bEnabledFeedbackCancellation));
    t.add(w.line(QString(), &ps->bEnabledEchoResidualEstimation));
    t.add(w.line(QString(), &ps->bEnabledFeedbackResidualEstimation));
    t.add(w.line(QString(), &ps->bEnabledCombinedCancellation));
    t.empty();

    t.heading(kIndent3, "Signal flow settings");
    // The pointer is tested along with the switch because the field to be written lies inside the
    // part's struct, which may not be allocated.
    if (ps->bEnabledEchoCancellation && ps->psEchocanc != nullptr)
        t.add(IniParamWriter(TovixAlgCoreSpeechenhIccEchocancGetType()->ppsTables[0], ps->psEchocanc)
                  .line(kIndent3, &ps->psEchocanc->bActiveEchoSubtraction));
    // The two cancellers both have a field of this name; the writer made for the particular struct
    // gives each its own key.
    if (ps->bEnabledFeedbackCancellation && ps->psFeedbcanc != nullptr)
        t.add(cancellerWriter(ps->psFeedbcanc).line(kIndent3, &ps->psFeedbcanc->bActiveFeedbackSubtraction));
    if (ps->bEnabledCombinedCancellation && ps->psCombCanc != nullptr)
        t.add(cancellerWriter(ps->psCombCanc).line(kIndent3, &ps->psCombCanc->bActiveFeedbackSubtraction));
    // The order of processing belongs to the frame itself and is written whichever parts are
    // enabled.
    t.add(w.line(kIndent3, &ps->bProcessEchoCancellationFirst));
    t.empty();
}

void writeSignalSelection(tFeedbackestIniText& t, const tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    t.heading(kIndent3, "Signal selection settings");
    const tTovixAlgCoreCommonSigsel* psSel = ps->psSigSel;
    // The heading has already been added at this point, so without a selection the section
    // consists of the heading alone.
    if (!ps->bEnabledFeedbackEstSigSel || psSel == nullptr)
        return;
    const tTovixAlgCoreModuleType* psSelType = TovixAlgCoreCommonSigselGetType();
    // The prefix goes in front of the selection's general key names, giving keys such as
    // "Feedbackest SigSel SelectSignal", the form that the mapping comments further down explain.
    const IniParamWriter sel = IniParamWriter({psSelType->ppsTables[0], psSelType->ppsTables[1]}, psSel,
                                              QStringLiteral("Feedbackest SigSel"))
                                   .spelling(TOVIX_SIGSEL_SPELLING_PLAIN);
    t.add(sel.line(kIndent3, &psSel->bActive));
    t.empty();
    t.comment("   % --- Number of internal channels for echo and feedback cancellation");
    t.comment("   % --- 0: number of internal channels = number of equivalent input channels");
    // No init reads these two counts back (the selection's channels follow
    // the loudspeaker count): the lines document them only.
    const IniParamWriter counts(TovixAlgCoreSpeechenhIccFeedbackestShownTable(), ps, QStringLiteral("Feedbackest SigSel"));
    t.add(counts.paddedLine(kIndent3, &ps->ppiNumInternalReferenceChannels[1][0], 3));
    t.add(counts.paddedLine(kIndent3, &ps->ppiNumInternalReferenceChannels[1][1], 1));
    t.empty();
    t.comment("   % --- Signal mapping");
    t.comment("   % --- Feedbackest SigSel SelectSignal (internal Signalnumber)_(internal Channelnumber)  = external "
              "signal number");
    t.comment("   % --- Feedbackest SigSel SelectChannel (internal Signalnumber)_(internal Channelnumber) = external "
              "channel number");
    t.empty();
    // The position in this array is the output signal index g of the selection, so the texts must
    // keep the order of those signals.
    static const char* const kGroupComments[3] = {
        "   % --- Mapping for internal reference channels", "   % --- Mapping for internal loudspeaker channels",
        "   % --- Mapping for internal uncorrelated loudspeaker channels"};
    for (int g = 0; g < 3; ++g)
    {
        // The comment is written even if the group turns out to have no channels. Row 1 of
        // ppiNumInternalReferenceChannels holds the counts of the three groups, with the group as
        // its column.
        t.comment(kGroupComments[g]);
        // The counts the init fixed; never more than the selection holds.
        int n = ps->ppiNumInternalReferenceChannels[1][g];
        // Takes the smaller of the two counts: with 4 channels counted and 2 held by the
        // selection, 2 are written. The test of g comes first because piNumChannelsOut has no
        // entry beyond the number of output signals.
        if (g < psSel->iNumSignalsOut && psSel->piNumChannelsOut[g] < n)
            n = psSel->piNumChannelsOut[g];
        // A group the selection does not have gets no mapping lines: with 2 output signals, group
        // 2 shows just its comment. This also keeps the loop below from indexing the mapping
        // arrays past their last signal.
        if (g >= psSel->iNumSignalsOut)
            n = 0;
        for (int k = 0; k < n; ++k)
        {
            // Each channel gives a pair, first the signal and then the channel it is taken from,
            // followed by a blank line. The address of the array element tells the writer which
            // signal and channel number to put in the key.
            t.add(sel.lineWithValue(kIndent3, &psSel->ppiSignalMapping[g][k], intText(psSel->ppiSignalMapping[g][k])));
            t.add(
                sel.lineWithValue(kIndent3, &psSel->ppiChannelMapping[g][k], intText(psSel->ppiChannelMapping[g][k])));
            t.empty();
        }
    }
}

// ---------------------------------------------------------------- echo cancellation

void writeEchocanc(tFeedbackestIniText& t, const tTovixAlgCoreSpeechenhIccEchocanc* ps, const QString& activeLine)
{
    // The keys of the single fields are in table 0; the list of shadow filter subbands needs the
    // writer for table 1 that is created further down. Values in this section are written in the
    // units in which the struct stores them, without conversion.
    const IniParamWriter w(TovixAlgCoreSpeechenhIccEchocancGetType()->ppsTables[0], ps);
    const QString in = kIndent6;
    t.heading(kIndent3, "Echo cancellation");
    // The caller supplies this line because the key of the canceller's run switch is in the
    // parent's table and not in the canceller's own.
    t.add(activeLine);
    t.empty();
    // These four switches are written in any case, and each also decides whether its block
    // follows. A disabled block is left out with its parameters, even though the struct still
    // holds values for them.
    t.add(w.lineWithValue(kIndent3, &ps->bEnabledProjectionFilter, boolText(ps->bEnabledProjectionFilter)));
    t.add(w.lineWithValue(kIndent3, &ps->bEnabledConvolution, boolText(ps->bEnabledConvolution)));
    t.add(w.lineWithValue(kIndent3, &ps->bEnabledAdaptation, boolText(ps->bEnabledAdaptation)));
    t.add(w.lineWithValue(kIndent3, &ps->bEnabledStepsizeControl, boolText(ps->bEnabledStepsizeControl)));
    t.empty();
    // The init reads the operation bandwidth (it decides the subband count);
    // without this line a saved file would fall back to half the sample rate.
    t.add(w.lineWithValue(kIndent3, &ps->fOperationBandwidth, generalText(ps->fOperationBandwidth)));
    t.empty();

    if (ps->bEnabledProjectionFilter)
    {
        t.heading(kIndent6, "Projection filter");
        // Enabled and active are separate: the enabled flag makes the block appear, while the
        // active flag inside it is the run switch and may be off in a block that is written.
        t.add(w.lineWithValue(kIndent6, &ps->bActiveProjectionFilter, boolText(ps->bActiveProjectionFilter)));
        t.empty();
    }
    if (ps->bEnabledConvolution)
    {
        t.heading(kIndent6, "Convolution");
        t.add(w.lineWithValue(kIndent6, &ps->bActiveConvolution, boolText(ps->bActiveConvolution)));
        t.empty();
        t.comment("      % --- Impulse response lengths");
        t.add(w.lineWithValue(kIndent6, &ps->fImpRespLengthInMs, generalText(ps->fImpRespLengthInMs)));
        t.empty();
    }
    // The enabled switches of the noise estimation, the detections, the delay estimation and the
    // stepsize computation are written in this block. Their parameters follow under the stepsize
    // control, which depends on its own flag.
    if (ps->bEnabledAdaptation)
    {
        t.heading(kIndent6, "Adaptation");
        t.add(w.lineWithValue(kIndent6, &ps->bActiveAdaptation, boolText(ps->bActiveAdaptation)));
        t.empty();
        t.comment("      % --- Noise estimation and VAD ");
        t.add(w.lineWithValue(kIndent6, &ps->bEnabledNoiseest, boolText(ps->bEnabledNoiseest)));
        t.add(w.lineWithValue(kIndent6, &ps->bEnabledRad, boolText(ps->bEnabledRad)));
        t.add(w.lineWithValue(kIndent6, &ps->bEnabledLocalSpeechDetection, boolText(ps->bEnabledLocalSpeechDetection)));
        t.empty();
        t.comment("      % --- Enclosure dislocation detection ");
        t.add(w.lineWithValue(kIndent6, &ps->bEnabledShadowFilters, boolText(ps->bEnabledShadowFilters)));
        t.add(w.lineWithValue(kIndent6, &ps->bEnabledCouplingFactors, boolText(ps->bEnabledCouplingFactors)));
        t.add(w.lineWithValue(kIndent6, &ps->bEnabledEnclosureDislocationDetection,
                              boolText(ps->bEnabledEnclosureDislocationDetection)));
        t.empty();
        t.comment("      % --- Delay estimation ");
        t.add(w.lineWithValue(kIndent6, &ps->bEnabledDelayEstimation, boolText(ps->bEnabledDelayEstimation)));
        t.empty();
        t.comment("      % --- Stepsize computation ");
        t.add(w.lineWithValue(kIndent6, &ps->bEnabledStepsizeComp, boolText(ps->bEnabledStepsizeComp)));
        t.empty();
    }
    if (ps->bEnabledStepsizeControl)
    {
        t.heading(kIndent6, "Stepsize control");
        t.add(w.lineWithValue(kIndent6, &ps->bActiveStepsizeControl, boolText(ps->bActiveStepsizeControl)));
        t.empty();

        // Any one of the three switches brings the whole block, so the parameters of the other two
        // are written as well. Residual echo estimation and its frequency smoothing have no
        // condition of their own here and come along with it.
        if (ps->bEnabledNoiseest || ps->bEnabledRad || ps->bEnabledLocalSpeechDetection)
        {
            t.heading(kIndent6, "Noise estimation and voice activity detction");
            t.add(w.lineWithValue(kIndent6, &ps->bActiveNoiseest, boolText(ps->bActiveNoiseest)));
            t.add(w.lineWithValue(kIndent6, &ps->bActiveRad, boolText(ps->bActiveRad)));
            t.add(w.lineWithValue(kIndent6, &ps->bActiveLocalSpeechDetection,
                                  boolText(ps->bActiveLocalSpeechDetection)));
            t.add(w.lineWithValue(kIndent6, &ps->bActiveResidualechoEstimation,
                                  boolText(ps->bActiveResidualechoEstimation)));
            t.add(w.lineWithValue(kIndent6, &ps->bActiveFrequencySmoothingResidualEcho,
                                  boolText(ps->bActiveFrequencySmoothingResidualEcho)));
            t.empty();
            t.comment("      % --- Smoothing constant");
            t.add(w.lineWithValue(kIndent6, &ps->fTimeConstSmMagdBperSecond,
                                  generalText(ps->fTimeConstSmMagdBperSecond)));
            t.empty();
            t.comment("      % --- Remote activity detection ");
            // The width lines up the decimal points within a group: at width 7 with two decimals,
            // 3 becomes "   3.00" and -12.5 becomes " -12.50".
            t.add(w.lineWithValue(kIndent6, &ps->fRadMinSnrInDb, fixedText(ps->fRadMinSnrInDb, 2, 7)));
            t.add(w.lineWithValue(kIndent6, &ps->fRadMinActiveSubbandsInPercent,
                                  fixedText(ps->fRadMinActiveSubbandsInPercent, 2, 7)));
            t.empty();
            t.comment("      % --- Residual echo estimation ");
            t.add(w.lineWithValue(kIndent6, &ps->fT60TimeInMilliseconds, fixedText(ps->fT60TimeInMilliseconds, 2, 6)));
            t.empty();
            t.comment("      % --- Remote noise estimation params (for remote voice activity detection) ");
            t.add(w.lineWithValue(kIndent6, &ps->fRemoteNoiseThresholdIndB,
                                  fixedText(ps->fRemoteNoiseThresholdIndB, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fRemoteNoiseIncIndBperSecond,
                                  fixedText(ps->fRemoteNoiseIncIndBperSecond, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fRemoteNoiseDecIndBperSecond,
                                  fixedText(ps->fRemoteNoiseDecIndBperSecond, 2, 6)));
            t.empty();
            t.comment("      % --- Local noise estimation params (for local voice activity detection) ");
            t.add(w.lineWithValue(kIndent6, &ps->fNoiseThresholdIndB, fixedText(ps->fNoiseThresholdIndB, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fNoiseIncIndBperSecond, fixedText(ps->fNoiseIncIndBperSecond, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fNoiseDecIndBperSecond, fixedText(ps->fNoiseDecIndBperSecond, 2, 6)));
            t.empty();
            t.comment("      % --- Local speech detection ");
            // Integers in this group are padded to three columns, the floating-point values to
            // six.
            t.add(w.lineWithValue(kIndent6, &ps->iNumMelbands, intText(ps->iNumMelbands, 3)));
            t.add(w.lineWithValue(kIndent6, &ps->fMaxDistanceIndB, fixedText(ps->fMaxDistanceIndB, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fNoiseEstConstantIndB, fixedText(ps->fNoiseEstConstantIndB, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fEchoOverEstNoSpeechIndB,
                                  fixedText(ps->fEchoOverEstNoSpeechIndB, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fEchoOverEstPartialIndB,
                                  fixedText(ps->fEchoOverEstPartialIndB, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fEchoOverEstFullIndB, fixedText(ps->fEchoOverEstFullIndB, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fEchoOverEstNoSpeechThreshold,
                                  fixedText(ps->fEchoOverEstNoSpeechThreshold, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fEchoOverEstPartialThreshold,
                                  fixedText(ps->fEchoOverEstPartialThreshold, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fEchoOverEstFullThreshold,
                                  fixedText(ps->fEchoOverEstFullThreshold, 2, 6)));
            // Key, spacing and "= " are spelled out by hand here and not taken from the table, so
            // a change of the key's name has to be made in this text too.
            t.line("      EC StepSizeThreshold            = ", fixedText(ps->fStepSizeThreshold, 2, 6));
            t.add(w.lineWithValue(kIndent6, &ps->fSmoothConstDeltaIndB, fixedText(ps->fSmoothConstDeltaIndB, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fSmoothConstWtIndB, fixedText(ps->fSmoothConstWtIndB, 2, 6)));
            t.empty();
        }
        // Shadow filters and dislocation detection share one heading and their run switches, which
        // appear as soon as either is enabled. The parameter groups below are then written only
        // for the one that is switched on.
        if (ps->bEnabledShadowFilters || ps->bEnabledEnclosureDislocationDetection)
        {
            t.heading(kIndent6, "Enclosure dislocation detection");
            t.add(w.lineWithValue(kIndent6, &ps->bActiveShadowFilters, boolText(ps->bActiveShadowFilters)));
            t.empty();
            t.add(w.lineWithValue(kIndent6, &ps->bActiveEnclosureDislocationDetection,
                                  boolText(ps->bActiveEnclosureDislocationDetection)));
            t.add(w.lineWithValue(kIndent6, &ps->bActiveSoftRoomChangeDetection,
                                  boolText(ps->bActiveSoftRoomChangeDetection)));
            t.add(w.lineWithValue(kIndent6, &ps->bActiveHardRoomChangeDetection,
                                  boolText(ps->bActiveHardRoomChangeDetection)));
            t.empty();
            if (ps->bEnabledShadowFilters)
            {
                t.comment("      % --- Shadow filters ");
                // The count goes out before the list it belongs to, and the loop below uses the
                // same count.
                t.add(w.lineWithValue(kIndent6, &ps->iNumSubbandsShadowFilters,
                                      intText(ps->iNumSubbandsShadowFilters, 2)));
                t.add(w.lineWithValue(kIndent6, &ps->fShadowFiltersStepsize,
                                      fixedText(ps->fShadowFiltersStepsize, 2, 5)));
                t.empty();
                t.empty();
                t.comment("      % --- Subbands for shadow filters");
                const IniParamWriter shadow(TovixAlgCoreSpeechenhIccEchocancGetType()->ppsTables[1], ps);
                // The pointer is tested in the loop condition, so an array that was not allocated
                // gives no lines instead of a read through null. The element's address selects the
                // numbered key.
                for (int k = 0; k < ps->iNumSubbandsShadowFilters && ps->piSubbandShadowFilters != nullptr; ++k)
                    t.add(shadow.lineWithValue(kIndent6, &ps->piSubbandShadowFilters[k],
                                               intText(ps->piSubbandShadowFilters[k], 3)));
                t.empty();
                t.comment("      % --- Shadow filters divergence ");
                t.add(w.lineWithValue(kIndent6, &ps->fShadowFiltersResetConstIndB,
                                      fixedText(ps->fShadowFiltersResetConstIndB, 2, 6)));
                t.empty();
            }
            // Soft and hard room change have separate parameter groups but no separate enabled
            // switch, so both are written together.
            if (ps->bEnabledEnclosureDislocationDetection)
            {
                t.comment("      % --- Enclosure dislocation detection - soft room change ");
                t.add(w.lineWithValue(kIndent6, &ps->fSoftEnclosureChangeConstIndB,
                                      fixedText(ps->fSoftEnclosureChangeConstIndB, 2, 7)));
                t.add(w.lineWithValue(kIndent6, &ps->fSoftEnclosureChangeIncrement,
                                      fixedText(ps->fSoftEnclosureChangeIncrement, 2, 7)));
                t.add(w.lineWithValue(kIndent6, &ps->fSoftEnclosureNumSubbandsInPercent,
                                      fixedText(ps->fSoftEnclosureNumSubbandsInPercent, 2, 7)));
                t.add(w.lineWithValue(kIndent6, &ps->iSoftEnclosureNumFrames, intText(ps->iSoftEnclosureNumFrames, 4)));
                t.add(w.lineWithValue(in, &ps->fSoftEnclosureChangeMultiplicativeIndBPerSecond,
                                      fixedText(ps->fSoftEnclosureChangeMultiplicativeIndBPerSecond, 2, 7)));
                t.add(w.lineWithValue(kIndent6, &ps->fMaxCouplingFactorsValueIndB,
                                      fixedText(ps->fMaxCouplingFactorsValueIndB, 2, 7)));
                t.add(w.lineWithValue(kIndent6, &ps->fMaxErrorCouplingFactorsValueIndB,
                                      fixedText(ps->fMaxErrorCouplingFactorsValueIndB, 2, 7)));
                t.add(w.lineWithValue(kIndent6, &ps->fSoftThresholdFactor, fixedText(ps->fSoftThresholdFactor, 2, 7)));
                t.empty();
                t.comment("      % --- Enclosure dislocation detection - hard room change ");
                t.add(w.lineWithValue(kIndent6, &ps->fHardEnclosureChangeConstIndB,
                                      fixedText(ps->fHardEnclosureChangeConstIndB, 2, 6)));
                t.add(w.lineWithValue(kIndent6, &ps->fHardEnclosureChangeIncrement,
                                      fixedText(ps->fHardEnclosureChangeIncrement, 2, 6)));
                t.add(w.lineWithValue(kIndent6, &ps->iHardEnclosureNumFrames, intText(ps->iHardEnclosureNumFrames, 3)));
                t.add(w.lineWithValue(kIndent6, &ps->fHardEnclosureNumSubbandsInPercent,
                                      fixedText(ps->fHardEnclosureNumSubbandsInPercent, 2, 6)));
                t.add(w.lineWithValue(kIndent6, &ps->fHardThresholdFactor, fixedText(ps->fHardThresholdFactor, 2, 6)));
                t.empty();
            }
        }
        // The switch tested here was already written in the adaptation block; at this place it
        // only decides whether the parameters follow.
        if (ps->bEnabledDelayEstimation)
        {
            t.heading(kIndent6, "Delay estimation");
            t.add(w.lineWithValue(kIndent6, &ps->bActiveDelayEstimation, boolText(ps->bActiveDelayEstimation)));
            t.empty();
            t.comment("      % --- Delay estimation paramters ");
            t.add(w.lineWithValue(kIndent6, &ps->fSubbandLimitInHz, fixedText(ps->fSubbandLimitInHz, 2, 8)));
            t.add(w.lineWithValue(kIndent6, &ps->fSmoothDelayIndBperSecond,
                                  fixedText(ps->fSmoothDelayIndBperSecond, 2, 8)));
            t.add(w.lineWithValue(kIndent6, &ps->fDecayConstantIndB, fixedText(ps->fDecayConstantIndB, 2, 8)));
            t.empty();
        }
        // The loudspeaker-error and the microphone-error couplings each have a rising and a
        // falling constant and a start value. These are stored in dB units, so they need no
        // conversion, unlike the coupling values in writeCouplfac.
        if (ps->bEnabledCouplingFactors)
        {
            t.heading(kIndent6, "Coupling factors estimation");
            // Only the run switch stands one column deeper than the parameters that follow it.
            t.add(w.lineWithValue(kIndent7, &ps->bActiveCouplingFactors, boolText(ps->bActiveCouplingFactors)));
            t.empty();
            t.comment("      % --- Loudspeaker-error coupling time constants ");
            t.add(w.lineWithValue(kIndent6, &ps->fRisingTimConstCouplingdBperSecond,
                                  fixedText(ps->fRisingTimConstCouplingdBperSecond, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fFallingTimConstCouplingdBperSecond,
                                  fixedText(ps->fFallingTimConstCouplingdBperSecond, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fCouplingFactorsLspIniIndB,
                                  fixedText(ps->fCouplingFactorsLspIniIndB, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fCouplingSnrIndB, fixedText(ps->fCouplingSnrIndB, 2, 6)));
            t.empty();
            t.comment("      % --- Microphone-error coupling time constants ");
            t.add(w.lineWithValue(kIndent6, &ps->fRisingTimConstCouplingMicdBperSecond,
                                  fixedText(ps->fRisingTimConstCouplingMicdBperSecond, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fFallingTimConstCouplingMicdBperSecond,
                                  fixedText(ps->fFallingTimConstCouplingMicdBperSecond, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fCouplingFactorsMicIniIndB,
                                  fixedText(ps->fCouplingFactorsMicIniIndB, 2, 6)));
            t.add(w.lineWithValue(kIndent6, &ps->fFreqDecayParamIndBperHertz,
                                  fixedText(ps->fFreqDecayParamIndBperHertz, 2, 6)));
            t.empty();
        }
        if (ps->bEnabledStepsizeComp)
        {
            t.heading(kIndent6, "Stepsize computation");
            t.add(w.lineWithValue(kIndent7, &ps->bActiveStepsizeComp, boolText(ps->bActiveStepsizeComp)));
            t.empty();
        }
    }

    // Stands outside the conditions above, so the divergence settings are written even with
    // adaptation and stepsize control disabled. In writeCanceller the corresponding settings
    // depend on the stepsize control.
    t.heading(kIndent6, "Divergence handling");
    t.add(w.lineWithValue(kIndent6, &ps->iIncrementConstantErrorCounter,
                          intText(ps->iIncrementConstantErrorCounter, 6)));
    t.add(w.lineWithValue(kIndent6, &ps->iDecrementConstantErrorCounter,
                          intText(ps->iDecrementConstantErrorCounter, 6)));
    t.add(w.lineWithValue(kIndent6, &ps->iMaxErrors, intText(ps->iMaxErrors, 6)));
    t.add(w.lineWithValue(kIndent6, &ps->fMaxDeltaInputOutputdB, fixedText(ps->fMaxDeltaInputOutputdB, 2, 6)));
    t.add(w.lineWithValue(kIndent6, &ps->fCouplingLspMicStartValueAfterResetdB,
                          fixedText(ps->fCouplingLspMicStartValueAfterResetdB, 2, 6)));
    t.add(w.lineWithValue(kIndent6, &ps->fCouplingMicStartValueAfterResetdB,
                          fixedText(ps->fCouplingMicStartValueAfterResetdB, 2, 6)));
    t.add(w.lineWithValue(kIndent6, &ps->fAttenuationConstantIndBperSecond,
                          fixedText(ps->fAttenuationConstantIndBperSecond, 2, 6)));
    t.add(w.lineWithValue(kIndent6, &ps->fEmergancyThreshold, fixedText(ps->fEmergancyThreshold, 2, 6)));
}

// ---------------------------------------------------------------- feedback and combined cancellation

// What differs between the two cancellers' sub-sections.
void writeSubsampling(tFeedbackestIniText& t, const tFc* ps)
{
    // Only the feedback canceller writes this key.
    t.add(cancellerWriter(ps).line(kIndent6, &ps->iImpRespSubsamplingFactor));
}
// Writes nothing, so that writeCanceller can call writeSubsampling for both types; the blank line
// after the call still appears.
void writeSubsampling(tFeedbackestIniText&, const tCc*) {}

// The feedback canceller has nothing to add after its adaptation switches, so only the closing
// blank line is written.
void writeAdaptationEnd(tFeedbackestIniText& t, const tFc*)
{
    t.empty();
}
// The combined canceller ends the block with two further adaptation switches, one for ICC and one
// for external.
void writeAdaptationEnd(tFeedbackestIniText& t, const tCc* ps)
{
    t.comment("      % --- ICC/Echo Adaption ");
    // These two keys are written as fixed text, so their spelling and alignment have to be
    // maintained here and do not follow the tables.
    t.line("      Enabled FC ICC Adaption = ", boolText(ps->bActiveIccAdaptation));
    t.line("      Enabled FC Ext Adaption = ", boolText(ps->bActiveExternalAdaptation));
    t.empty();
}

// The feedback canceller's section has no line for this threshold.
void writeVadThreshold(tFeedbackestIniText&, const tFc*) {}
// The address names the dB key, but the value is computed from the linear field: a threshold of 2
// is written as 6.021, whatever fVADThreshIndB currently holds.
void writeVadThreshold(tFeedbackestIniText& t, const tCc* ps)
{
    // The threshold in use (the GUI sets the linear value).
    t.add(cancellerWriter(ps).lineWithValue(kIndent6, &ps->fVADThreshIndB, fixedText(amplitudeDb(ps->fVADThresh), 3)));
}

// The heading with its run switch and smoothing constant serves both estimations, so either switch
// is enough for the feedback canceller to write it.
bool couplingBlock(const tFc* ps)
{
    return ps->bEnabledCouplingFactors || ps->bEnabledCouplingFactorsTest;
}
// The combined canceller offers no test estimation, so the one switch decides.
bool couplingBlock(const tCc* ps)
{
    return ps->bEnabledCouplingFactors != 0;
}

// Null means that there is nothing to write, whether the test estimation is switched off or its
// struct was not allocated; the caller needs just this one check.
const tTovixAlgCoreSpeechenhIccCouplfacTest* testEstimation(const tFc* ps)
{
    return ps->bEnabledCouplingFactorsTest ? ps->psCouplfacTest : nullptr;
}
// Always null, which makes writeCanceller skip the test block for the combined canceller.
const tTovixAlgCoreSpeechenhIccCouplfacTest* testEstimation(const tCc*)
{
    return nullptr;
}

// The coupling factor keys' section prefix ("FC CouplFac TimePre").
const QString kCouplfacPrefix = QStringLiteral("FC CouplFac");

// The two counts come from the canceller and bound the loop over the distance matrix, so they must
// not exceed the dimensions this struct was allocated with.
void writeCouplfacTest(tFeedbackestIniText& t, const tTovixAlgCoreSpeechenhIccCouplfacTest* ps, int iNumLsps,
                       int iNumMics)
{
    const QString in = kIndent6;
    t.line(in, QStringLiteral("% ---  Coupling factor initialization (values in dB)"));
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreSpeechenhIccCouplfacTestGetType();
    // Both of the struct's tables are searched, and the prefix is put in front of the key names
    // found there.
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, kCouplfacPrefix);
    // Values start at these columns (the keys of a group aligned).
    const int iInitColumn = 31, iColumn = 41;
    // Address and value are passed separately: the address picks the key and the value may be a
    // converted one. The last argument is the column at which the value starts.
    auto fixed = [&](const T_FLOAT* pf, T_FLOAT fValue, int iCol) {
        t.add(w.lineWithValue(in, pf, fixedText(fValue, 2, 6), iCol));
    };
    // The start values are held as linear factors: 0.1 is written as -20.00.
    fixed(&ps->fCouplFacLspMicInit, amplitudeDb(ps->fCouplFacLspMicInit), iInitColumn);
    fixed(&ps->fCouplFacMicInit, amplitudeDb(ps->fCouplFacMicInit), iInitColumn);
    t.empty();
    t.line(in, QStringLiteral("% --- Microphone coupling estimation: speech offset detection"));
    t.line(in, QStringLiteral("%     Band boarders in Hz, delay times in ms, threshold in dB, time constants in dB/s"));
    t.add(w.lineWithValue(in, &ps->iNumAccBands, intText(ps->iNumAccBands)));
    for (int b = 0; b < ps->iNumAccBands && ps->piAccBandBorders != nullptr; ++b)
    {
        // A band border is stored as an FFT bin and written in Hz: bin 16 at 16000 Hz with an FFT
        // size of 256 gives 16 * 16000 / 256 = 1000. The cast keeps the product in floating point.
        const T_FLOAT fHz = static_cast<T_FLOAT>(ps->piAccBandBorders[b]) * ps->fSampleRate /
                            static_cast<T_FLOAT>(ps->iFftSize);
        // The key belongs to the Hz array while the number is computed from the bins in use.
        // Rounding to whole Hz turns 31.25 into 31.
        t.add(w.lineWithValue(in, &ps->piAccBandBordersHz[b], intText(roundedInt(fHz))));
    }
    t.empty();
    // These values are already in the units of the file, so the same pointer gives both the key
    // and the value.
    for (const T_FLOAT* pf : {&ps->fTimePreMax, &ps->fTimePre, &ps->fTimePostMax, &ps->fTimePost,
                              &ps->fOffsetDetThreshold})
        fixed(pf, *pf, iColumn);
    // Leaves a line of six spaces, not an empty one as empty() would.
    t.line(in, QString());
    t.line(in, QStringLiteral("% --- System delay settings (delays in ms, distance in mm)"));
    const T_FLOAT fs = ps->fSampleRate;
    const int N = ps->iFrameshift;
    // The delays and distances in use (the tab sets them in frames).
    auto ms = [&](T_INT iFrames) { return intText(integerPart(TovixAlgCoreMathFramesToMs(iFrames, fs, N)), 4); };
    // The result in ms is cut to an integer, not rounded: 5.8 ms is written as 5. A delay that is
    // no whole number of ms therefore loses its fraction in the file.
    t.add(w.lineWithValue(in, &ps->iSystemDelayMaxMs, ms(ps->iSystemDelayMax)));
    t.add(w.lineWithValue(in, &ps->iSystemDelayConverterMs, ms(ps->iSystemDelayConverter)));
    t.empty();
    // Multiplying by 340 turns ms into mm, so 2 ms become 680 mm. The factor is applied before the
    // result is cut to an integer; 2.5 ms thus give 850 and not 680. Both matrices are indexed
    // loudspeaker first here, unlike the microphone-first matrices of the cancellers.
    for (int l = 0; l < iNumLsps; ++l)
        for (int m = 0; m < iNumMics; ++m)
            t.add(w.lineWithValue(in, &ps->ppiDistanceMm[l][m], ms(340 * ps->ppiSysdelayAcoustic[l][m])));
    t.empty();
    t.line(in, QStringLiteral("% --- Microphone coupling estimation: coupling factor estimation"));
    // The two step constants are stored in the units of the file and pass unchanged.
    fixed(&ps->fCfInc, ps->fCfInc, iColumn);
    fixed(&ps->fCfDec, ps->fCfDec, iColumn);
    // In contrast, these three are kept linear and are written as 20 * log10 of the value in use.
    for (const T_FLOAT* pf : {&ps->fOverestimationMicLsp, &ps->fOverestimationMic, &ps->fMinimumLspPower})
        fixed(pf, amplitudeDb(*pf), iColumn);
    // Read by the estimation and changed on the control tab: without this
    // line a saved file would fall back to the default combination.
    t.add(w.lineWithValue(in, &ps->iCombinationMode, intText(ps->iCombinationMode, 6), iColumn));
    t.empty();
}

// The regular coupling factors have their own struct and table but share the key prefix with the
// test estimation. The counts must fit ppfOverestimation, which is indexed by microphone first.
void writeCouplfac(tFeedbackestIniText& t, const tTovixAlgCoreSpeechenhIccCouplfac* ps, int iNumLsps, int iNumMics)
{
    const QString in = kIndent6;
    const IniParamWriter w(TovixAlgCoreSpeechenhIccCouplfacGetType()->ppsTables[0], ps, kCouplfacPrefix);
    const int iSwitchColumn = 42;
    // Both overestimation switches are aligned at the same value column, set apart from the other
    // lines of this block.
    t.add(w.lineWithValue(in, &ps->bActiveOverestAdaptive, boolText(ps->bActiveOverestAdaptive), iSwitchColumn));
    t.add(w.lineWithValue(in, &ps->bActiveOverestFixed, boolText(ps->bActiveOverestFixed), iSwitchColumn));
    t.empty();
    t.line(in, QStringLiteral("% ---  Coupling factor initialization (values in dB)"));
    // Two decimals limit what the file keeps: a factor of 1.5 is 3.5218 dB and is written as 3.52.
    t.add(w.lineWithValue(in, &ps->fCfInitLspMic, fixedText(amplitudeDb(ps->fCfInitLspMic), 2, 6)));
    t.empty();
    t.line(in, QStringLiteral("% ---  Fixed coupling factor overestimation (values in dB)"));
    // The lines run through the microphones of one loudspeaker before going on to the next,
    // although the matrix is indexed [m][l]. The conversion is made for dB per second; with a rate
    // of 1 and a frame shift of 1 one step lasts one second, so it yields plain dB.
    for (int l = 0; l < iNumLsps; ++l)
        for (int m = 0; m < iNumMics; ++m)
            t.add(w.lineWithValue(
                in, &ps->ppfOverestimation[m][l],
                fixedText(TovixAlgCoreMathFactorToDbPerSecond(ps->ppfOverestimation[m][l], 1.0f, 1), 2, 6)));
    t.empty();
}

// Shared by both cancellers, so T must have the fields named here. What only one of them has goes
// through the overloads of writeSubsampling, writeAdaptationEnd, writeVadThreshold, couplingBlock
// and testEstimation; a new difference needs another such pair above this template. Most blocks
// depend on an enabled switch, and the function returns early without stepsize control.
template <class T>
void writeCanceller(tFeedbackestIniText& t, const T* ps, const char* pcTitle, const QString& activeLine)
{
    const int L = ps->iNumLsps;
    const int M = ps->iNumMics;
    const IniParamWriter w = cancellerWriter(ps);
    const QString in = kIndent6;
    // Here the writer itself reads the value behind the address and formats it, which fits fields
    // stored in the units of the file. The width comes before the decimals, the other way round
    // than in fixedText.
    auto fixed = [&w, &in](const void* pv, int iWidth, int iDecimals) {
        return w.lineWithValue(in, pv, w.fixed(pv, iWidth, iDecimals));
    };
    t.heading(kIndent3, pcTitle);
    t.add(activeLine);
    t.empty();
    // The four switches are written whether set or not, and each one decides about its block
    // below.
    t.add(w.line(kIndent3, &ps->bEnabledProjectionFilter));
    t.add(w.line(kIndent3, &ps->bEnabledConvolution));
    t.add(w.line(kIndent3, &ps->bEnabledAdaptation));
    t.add(w.line(kIndent3, &ps->bEnabledStepsizeControl));
    t.empty();

    if (ps->bEnabledProjectionFilter)
    {
        t.heading(kIndent6, "Projection filter");
        t.add(w.line(in, &ps->bActiveProjectionFilter));
        t.empty();
    }
    if (ps->bEnabledConvolution)
    {
        t.heading(kIndent6, "Convolution");
        t.add(w.line(in, &ps->bActiveConvolution));
        t.empty();
        t.comment("      % --- Impulse response lengths");
        writeSubsampling(t, ps);
        t.empty();
        // With two loudspeakers and two microphones the order is [0][0], [1][0], [0][1], [1][1].
        // The three matrix loops of this function use the same order, so the n-th line of each
        // list refers to the same impulse response.
        for (int l = 0; l < L; ++l)
            for (int m = 0; m < M; ++m)
                t.add(fixed(&ps->ppfImpRespLengthInMilliSeconds[m][l], 6, 2));
        t.empty();
        t.comment("      % --- Activate convolution for each impulse response ");
        for (int l = 0; l < L; ++l)
            for (int m = 0; m < M; ++m)
                t.add(w.line(in, &ps->ppbActiveConvolution[m][l]));
    }
    // Stands outside the condition, so this blank line is written without the convolution block
    // too.
    t.empty();
    if (ps->bEnabledAdaptation)
    {
        t.heading(kIndent6, "Adaptation");
        t.add(w.line(in, &ps->bActiveAdaptation));
        t.empty();
        t.comment("      % --- Noise estimation and VAD ");
        t.add(w.line(in, &ps->bEnabledNoiseest));
        t.empty();
        t.comment("      % --- Enclosure dislocation detection ");
        t.add(w.line(in, &ps->bEnabledEnclosureDislocationDetection));
        t.empty();
        t.comment("      % --- Delay estimation ");
        t.add(w.line(in, &ps->bEnabledDelayEstimation));
        t.empty();
        t.comment("      % --- Coupling factor estimation ");
        // This switch decides later whether the regular coupling factor block is written.
        t.add(w.line(in, &ps->bEnabledCouplingFactors));
        t.empty();
        t.comment("      % --- Stepsize computation ");
        t.add(w.line(in, &ps->bEnabledStepsizeComp));
        t.empty();
        t.comment("      % --- Activate adaptation for each impulse response ");
        for (int l = 0; l < L; ++l)
            for (int m = 0; m < M; ++m)
                t.add(w.line(in, &ps->ppbActiveAdaptation[m][l]));
        // Each canceller closes the block in its own way, including the blank line at the end.
        writeAdaptationEnd(t, ps);
    }
    // Everything from here on belongs to the stepsize control, including the coupling factors and
    // the divergence detection, so none of it is written when the control is disabled.
    if (!ps->bEnabledStepsizeControl)
        return;

    t.heading(kIndent6, "Stepsize control");
    t.add(w.line(in, &ps->bActiveStepsizeControl));
    t.empty();
    t.add(w.line(in, &ps->bActiveFixedStepSize));
    t.add(w.line(in, &ps->bActiveRegularization));
    // Width 0 means no padding: 0.5 is written as "0.500".
    t.add(fixed(&ps->fFixedStepSize, 0, 3));
    t.add(fixed(&ps->fMaxStepSize, 0, 3));
    writeVadThreshold(t, ps);
    // Converted from the factor in use to plain dB, with the same rate and frame shift of 1 as in
    // writeCouplfac.
    t.add(w.lineWithValue(in, &ps->fOverestRegularization,
                          fixedText(TovixAlgCoreMathFactorToDbPerSecond(ps->fOverestRegularization, 1.0f, 1), 3)));
    t.empty();

    // Only the noise estimation switch counts here, as these cancellers write no separate switches
    // for remote or local speech detection.
    if (ps->bEnabledNoiseest)
    {
        t.heading(kIndent6, "Noise estimation and voice activity detction");
        t.add(w.line(in, &ps->bActiveNoiseest));
        t.add(w.line(in, &ps->bActiveFrequencySmoothingResidualEcho));
        t.empty();
        t.comment("      % --- Smoothing constant");
        t.add(w.lineWithValue(in, &ps->fTimeConstSmMagdBperSecond, generalText(ps->fTimeConstSmMagdBperSecond)));
        t.empty();
        t.comment("      % --- Local noise estimation params (for local voice activity detection) ");
        t.add(fixed(&ps->fNoiseThresholdIndB, 6, 2));
        t.add(fixed(&ps->fNoiseIncIndBperSecond, 6, 2));
        t.add(fixed(&ps->fNoiseDecIndBperSecond, 6, 2));
        t.empty();
    }
    if (ps->bEnabledDelayEstimation)
    {
        t.heading(kIndent6, "Delay estimation");
        t.add(w.line(in, &ps->bActiveDelayEstimation));
        t.empty();
        t.comment("      % --- Delay estimation paramters ");
        // The delay parameters are stored in ms, Hz and dB and are only formatted, at width 8 so
        // that frequencies in the thousands still line up.
        t.add(fixed(&ps->fInitialDelayInMs, 8, 2));
        t.add(fixed(&ps->fSubbandLimitInHz, 8, 2));
        t.add(fixed(&ps->fSmoothDelayIndBperSecond, 8, 2));
        t.add(fixed(&ps->fDecayConstantIndB, 8, 2));
        t.empty();
    }
    if (couplingBlock(ps))
    {
        t.heading(kIndent6, "Coupling factors estimation");
        // This run switch is written even when only the test estimation is enabled, because the
        // block is shared by both.
        t.add(w.line(in, &ps->bActiveCouplingFactors));
        t.empty();
        t.line(in, QStringLiteral("% ---  Smoothing time constant for the power ratio error/microphone (values in dB/s)"));
        // The smoothing constant in use, as dB/s.
        t.add(w.lineWithValue(in, &ps->fCouplFacSmoothRatioErrMicIndBperSecond,
                              fixedText(TovixAlgCoreMathSmoothingToDbPerSecond(ps->fSmoothingConstRatioErrMic,
                                                                               ps->fSampleRate, ps->iFrameshift),
                                        2, 6)));
        t.empty();
    }
    // The pointer returned is both the condition and the data, so a disabled or unallocated test
    // estimation is skipped in one step.
    if (const tTovixAlgCoreSpeechenhIccCouplfacTest* psTest = testEstimation(ps))
        writeCouplfacTest(t, psTest, L, M);
    // Independent of the test block: if both estimations are enabled, both sets of keys are
    // written, one after the other.
    if (ps->bEnabledCouplingFactors && ps->psCouplfac != nullptr)
        writeCouplfac(t, ps->psCouplfac, L, M);
    if (ps->bEnabledStepsizeComp)
    {
        t.heading(kIndent6, "Stepsize computation");
        // The extra blank gives the same seven columns as kIndent7, matching the echo canceller's
        // line.
        t.add(w.line(in + QLatin1Char(' '), &ps->bActiveStepsizeComp));
        t.empty();
    }
    // Has no enabled switch of its own and is therefore written whenever the stepsize control is
    // enabled.
    t.heading(kIndent6, "Filter divergence detection");
    t.add(w.line(in, &ps->bActiveDivergenceDetection));
    t.empty();
    t.line(in, QStringLiteral("% --- Detection threshold in dB"));
    // Linear in the struct and in dB in the file: a threshold of 2 is written as 6.02.
    t.add(w.lineWithValue(in, &ps->fDivDetThreshold, fixedText(amplitudeDb(ps->fDivDetThreshold), 2)));
    t.empty();
    t.line(in, QStringLiteral("% --- Estimated impulse response reset"));
    t.add(w.line(in, &ps->bDivDetResetIr));
    t.empty();
    t.line(in, QStringLiteral("% --- Error signal reset"));
    t.add(w.line(in, &ps->bDivDetResetError));
    t.add(w.line(in, &ps->iDivDetResetErrorMode));
    // Here the dB value goes out in the general form, so a factor of 10 appears as 20 and not as
    // 20.00.
    t.add(w.lineWithValue(in, &ps->fDivDetResetErrorOverest, generalText(amplitudeDb(ps->fDivDetResetErrorOverest))));
    t.empty();
    t.line(in, QStringLiteral("% --- Coupling factor correction (not working well)"));
    t.add(w.line(in, &ps->bDivDetCorrectCf));
    // The correction step is likewise a linear factor in the struct and is converted as an
    // amplitude.
    t.add(w.lineWithValue(in, &ps->fDivDetCfCorrectionStep, generalText(amplitudeDb(ps->fDivDetCfCorrectionStep))));
    t.empty();
    t.line(in, QStringLiteral("% --- Comfort noise injection"));
    t.add(w.line(in, &ps->bDivDetNoiseInjection));
    // The values in use, in the file's units.
    t.add(w.lineWithValue(in, &ps->fDivDetStepsizeBoostIndB, generalText(powerDb(ps->fDivDetStepsizeBoost))));
    // The duration is counted in frames while running and is cut to whole ms here, so a fraction
    // of a ms does not reach the file.
    t.add(w.lineWithValue(in, &ps->iDivDetDecorrNoiseInjDurInMs,
                          intText(integerPart(TovixAlgCoreMathFramesToMs(ps->iDivDetDecorrNoiseInjDur, ps->fSampleRate,
                                                                         ps->iFrameshift)))));
    t.add(w.line(in, &ps->iDivDetDecorrNoiseInjSbbExtension));
    t.empty();
}

// ---------------------------------------------------------------- residual estimations

void writeResidualEcho(tFeedbackestIniText& t, const QString& activeLine)
{
    // This part has no parameters to write, so the run switch line is all the function needs and
    // no struct is passed.
    t.heading(kIndent3, "Residual echo estimation: not available, yet");
    t.add(activeLine);
    t.empty();
}

// All parameters are written whether or not the parameter estimation is enabled; that switch is
// just one more line here and does not shorten the section.
void writeResidualFeedback(tFeedbackestIniText& t, const tTovixAlgCoreSpeechenhIccResidualFeedback* ps,
                           const QString& activeLine)
{
    const IniParamWriter w(TovixAlgCoreSpeechenhIccResidualFeedbackGetType()->ppsTables[0], ps);
    t.heading(kIndent3, "Residual feedback estimation");
    t.add(activeLine);
    t.empty();
    t.add(w.lineWithValue(kIndent3, &ps->bEnabledParameterEstimation, boolText(ps->bEnabledParameterEstimation)));
    t.empty();

    const QString in = kIndent6;
    t.heading(kIndent6, "Model parameter overestimation and mixing of fixed and adaptive parameters");
    t.empty();
    t.line(in, QStringLiteral("% --- Parameter overestimation (additive parameters in ms, multiplicative parameters "
                              "without unit)"));
    // One decimal is kept, so steps finer than 0.1 are not preserved in the file.
    t.add(w.lineWithValue(in, &ps->fOverestFixedPredelayAdditive, fixedText(ps->fOverestFixedPredelayAdditive, 1, 5)));
    t.add(w.lineWithValue(in, &ps->fOverestFixedT60Additive, fixedText(ps->fOverestFixedT60Additive, 1, 5)));
    t.add(w.lineWithValue(in, &ps->fOverestFixedT60Multiplicative,
                          fixedText(ps->fOverestFixedT60Multiplicative, 1, 5)));
    t.empty();
    t.add(w.lineWithValue(in, &ps->fOverestAdaptPredelayAdditive, fixedText(ps->fOverestAdaptPredelayAdditive, 1, 5)));
    t.add(w.lineWithValue(in, &ps->fOverestAdaptT60Additive, fixedText(ps->fOverestAdaptT60Additive, 1, 5)));
    t.add(w.lineWithValue(in, &ps->fOverestAdaptT60Multiplicative,
                          fixedText(ps->fOverestAdaptT60Multiplicative, 1, 5)));
    t.empty();
    t.line(in, QStringLiteral("% ---  Mixing weights for fixed parameters (between 0 and 1, adaptive weight is "
                              "difference to 1)"));
    // Only the weight of the fixed parameters is written; the other follows from it, so 0.30 means
    // 0.70 for the adaptive parameter.
    t.add(w.lineWithValue(in, &ps->fMixweightFixedPredelay, fixedText(ps->fMixweightFixedPredelay, 2, 4)));
    t.add(w.lineWithValue(in, &ps->fMixweightFixedCouplingfactor, fixedText(ps->fMixweightFixedCouplingfactor, 2, 4)));
    t.add(w.lineWithValue(in, &ps->fMixweightFixedDecayconstant, fixedText(ps->fMixweightFixedDecayconstant, 2, 4)));
    t.empty();
    t.heading(kIndent6, "Adaptive estimation of the model parameters from the frequency response matrix of the "
                        "feedback canceller");
    t.add(w.lineWithValue(in, &ps->bActiveParameterEstimation, boolText(ps->bActiveParameterEstimation)));
    t.empty();
    t.line(in, QStringLiteral("% --- Number of updated subbands per frame and impulse response"));
    t.add(w.lineWithValue(in, &ps->iNumUpdatedSubbandsPerFrameAndIr, intText(ps->iNumUpdatedSubbandsPerFrameAndIr, 3)));
    t.empty();
    t.line(in, QStringLiteral("% --- Filter constant for smoothing the frequency response matrix along the frequency, "
                              "in dB/kHz"));
    // The smoothing constant in use is converted back to the setting in dB/kHz. Sample rate and
    // FFT size are passed because the constant acts along the frequency bins, and those two
    // determine how far apart the bins are.
    t.add(w.lineWithValue(in, &ps->fSmoothConstantFrequencySetting,
                          fixedText(TovixAlgCoreSpeechenhIccResidualFeedbackSmoothingToSetting(ps->fSmoothConstantFrequency,
                                                                                ps->fSampleRate, ps->iFftSize),
                     1, 5)));
    t.empty();
    t.line(in, QStringLiteral("% --- Range for seaching the peak of each subband impulse response, in ms"));
    // The search range counts subsampled frames: a range of 10 with a frame shift of 64, a
    // subsampling of 2 and 16000 Hz gives 10 * 64 * 2 * 1000 / 16000 = 80 ms. Casting each factor
    // first keeps the product out of integer arithmetic, where it could overflow.
    const T_FLOAT fPeakMs = static_cast<T_FLOAT>(ps->iPeakSearchRange) * static_cast<T_FLOAT>(ps->iFrameshift) *
                            static_cast<T_FLOAT>(ps->iImpRespSubsamplingFactor) * 1000.0f / ps->fSampleRate;
    // Rounded to the nearest ms, unlike the delays in the coupling factor test, which are cut.
    t.add(w.lineWithValue(in, &ps->fPeakSearchRangeInMs, intText(roundedInt(fPeakMs))));
    t.empty();
    t.line(in, QStringLiteral("% --- Number of data points for line-fitting"));
    // The upper limit for the number of points is written before the number in use.
    t.add(w.lineWithValue(in, &ps->iNumLineFittingPointsMax, intText(ps->iNumLineFittingPointsMax, 2)));
    t.add(w.lineWithValue(in, &ps->iNumLineFittingPoints, intText(ps->iNumLineFittingPoints, 2)));
    t.empty();
    t.line(in, QStringLiteral("% --- Time constants for parameter updates in dB/s"));
    // Per update of a subband to per second: every subband is updated once
    // in K / U frames.
    const T_FLOAT fUpdatesPerSecond = static_cast<T_FLOAT>(ps->iNumUpdatedSubbandsPerFrameAndIr) * ps->fSampleRate /
                                      static_cast<T_FLOAT>(ps->iFrameshift) /
                                      static_cast<T_FLOAT>(ps->iNumSubbands);
    // With 5 subbands per frame, 16000 Hz, a frame shift of 80 and 100 subbands, each subband is
    // updated 5 * 16000 / 80 / 100 = 10 times per second. A factor of 1.0116, about 0.1 dB per
    // update, is then written as 1.0 dB/s.
    t.add(w.lineWithValue(in, &ps->fAdaptiveParameterIncreaseIndBperSecond,
                          fixedText(amplitudeDb(ps->fAdaptiveParameterIncrease) * fUpdatesPerSecond, 1, 5)));
    // A factor below 1 has a negative dB value, so a decrease appears with a minus sign.
    t.add(w.lineWithValue(in, &ps->fAdaptiveParameterDecreaseIndBperSecond,
                          fixedText(amplitudeDb(ps->fAdaptiveParameterDecrease) * fUpdatesPerSecond, 1, 5)));
    t.empty();
    t.line(in, QStringLiteral("% --- Maximum difference of the adaptive to the fixed parameters, in dB "));
    // A limit and not a rate, so it is converted to dB without the number of updates per second.
    t.add(w.lineWithValue(in, &ps->fMaxDifferenceToFixedCouplingFactors,
                          fixedText(amplitudeDb(ps->fMaxDifferenceToFixedCouplingFactors), 1, 5)));
    t.empty();
}

// The run switch line of a child, from the feedback estimation's table.
QString childSwitchLine(const tTovixAlgCoreSpeechenhIccFeedbackest* ps, const T_BOOL* pbActive)
{
    // The address points into the child's struct, although table and base pointer are the
    // parent's. The child must therefore exist, and the functions below call this only after their
    // null check.
    return IniParamWriter(TovixAlgCoreSpeechenhIccFeedbackestGetType()->ppsTables[1], ps).line(kIndent3, pbActive);
}

}  // namespace

// Returns an empty string when the canceller is not allocated. The enabled switch is not consulted
// here, so a direct call also yields the section of an allocated but disabled canceller; ps itself
// must not be null.
QString tovixEchocancIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    tFeedbackestIniText t;
    if (ps->psEchocanc != nullptr)
        writeEchocanc(t, ps->psEchocanc, childSwitchLine(ps, &ps->psEchocanc->bActive));
    return t.text();
}

// Follows the same rule of an empty result without a struct; the type of psFeedbcanc selects the
// feedback variant of the shared template.
QString tovixFeedbcancIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    tFeedbackestIniText t;
    if (ps->psFeedbcanc != nullptr)
        writeCanceller(t, ps->psFeedbcanc, "Feedback cancellation", childSwitchLine(ps, &ps->psFeedbcanc->bActive));
    return t.text();
}

// The type of psCombCanc selects the combined variant, which adds its two adaptation switches and
// the VAD threshold.
QString tovixCombCancIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    tFeedbackestIniText t;
    if (ps->psCombCanc != nullptr)
        writeCanceller(t, ps->psCombCanc, "Combined cancellation", childSwitchLine(ps, &ps->psCombCanc->bActive));
    return t.text();
}

// The pointer is needed even though no parameters are written, because the run switch is read
// through it.
QString tovixResidualEchoIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    tFeedbackestIniText t;
    if (ps->psResidualEcho != nullptr)
        writeResidualEcho(t, childSwitchLine(ps, &ps->psResidualEcho->bActive));
    return t.text();
}

// The run switch comes from the parent's table, and the remaining lines come from the part's own.
QString tovixResidualFeedbackIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    tFeedbackestIniText t;
    if (ps->psResidualFeedback != nullptr)
        writeResidualFeedback(t, ps->psResidualFeedback, childSwitchLine(ps, &ps->psResidualFeedback->bActive));
    return t.text();
}

// The sections have a fixed order: frame, signal selection, echo, feedback and combined
// cancellation, then the two residual estimations. ps must not be null, as the frame reads it at
// once.
QString tovixFeedbackestIniSection(const tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    tFeedbackestIniText t;
    writeFrame(t, ps);
    writeSignalSelection(t, ps);
    QString text = t.text();
    // The enabled switch is tested only at this level. Without it, a part that is allocated but
    // disabled would still get a section, since the functions called look at the pointer alone.
    if (ps->bEnabledEchoCancellation && ps->psEchocanc != nullptr)
        text += tovixEchocancIniSection(ps);
    if (ps->bEnabledFeedbackCancellation && ps->psFeedbcanc != nullptr)
        text += tovixFeedbcancIniSection(ps);
    // Each part is tested by itself, so the text can hold the feedback and the combined
    // cancellation together if both are enabled.
    if (ps->bEnabledCombinedCancellation && ps->psCombCanc != nullptr)
        text += tovixCombCancIniSection(ps);
    if (ps->bEnabledEchoResidualEstimation && ps->psResidualEcho != nullptr)
        text += tovixResidualEchoIniSection(ps);
    if (ps->bEnabledFeedbackResidualEstimation && ps->psResidualFeedback != nullptr)
        text += tovixResidualFeedbackIniSection(ps);
    return text;
}
