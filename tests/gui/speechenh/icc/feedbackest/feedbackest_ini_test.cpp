// Section of "speechenh_icc.ini" written by the feedback estimation's
// parameter object: the binding text form line by line, and round trips
// through the real INI reader into freshly initialised modules.

#include "gui/speechenh/icc/feedbackest/feedbackest_ini.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/sigsel.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"
#include "core/speechenh/icc/feedbackest/couplfactest.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/feedbackest/residual_echo.h"
#include "core/speechenh/icc/feedbackest/residual_feedback.h"
#include "feedbackest_ini_fixture.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

namespace gui_speechenh_icc_feedbackest_feedbackest_ini_test {

namespace
{

using namespace feedbackest_test;

// Splits at CR LF only, so a lone CR or LF stays inside a line. One empty last piece goes, no
// more: "a\r\n\r\n" gives "a" and "", which lets the tests see an empty line at the end of the
// section. An empty text gives an empty list.
QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The text ends with CR LF: the last piece is empty.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The line that begins with the text (blanks as written), or "".
QString lineStartingWith(const QString& text, const QString& start)
{
    // The first match wins. With both cancellers in the text a shared key stands twice, and this
    // returns the line of the sub-section written first.
    for (const QString& line : linesOf(text))
        if (line.startsWith(start))
            return line;
    // A null string compares equal to an empty one in Qt, so a caller can expect "" for a line
    // that must not exist.
    return QString();
}

// Counts prefixes, not whole lines. Callers use it where the number of occurrences matters, which
// lineStartingWith cannot tell because it stops at the first one.
int countLines(const QString& text, const QString& start)
{
    int n = 0;
    for (const QString& line : linesOf(text))
        n += line.startsWith(start) ? 1 : 0;
    return n;
}

// The dash must follow the percent sign directly. "   %-----" is a rule at any indentation, while
// "      % --- System delay settings" is not, because of the blank after the percent sign.
bool isRule(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QStringLiteral("%-"));
}

// Keys of the written text as an independent reader takes them: everything
// from "%" on removed, blanks and tabs removed outside double quotes, the
// part before the first "=" of a line with one; the first place counts.
const char* const kPythonKeys = R"PY(
import sys
data = open(sys.argv[1], 'rb').read().decode('utf-8')
seen = []
for raw in data.split('\r\n'):
    line = raw.split('%', 1)[0]
    out, quoted = [], False
    for c in line:
        if c == '"':
            quoted = not quoted
        if not quoted and c in ' \t':
            continue
        out.append(c)
    line = ''.join(out)
    if '=' not in line:
        continue
    key = line.split('=', 1)[0]
    if key and key not in seen:
        seen.append(key)
for k in sorted(seen):
    print(k)
)PY";

// Differences between the live module and the one read back, as
// "<table>: key" (parameter tables) or "<name>" (fields outside them).
class tDiffs
{
public:
    void tables(const char* pcOwner, const tTovixAlgCoreModuleType* psType, const void* pvLive, const void* pvRead)
    {
        // A child missing on either side is skipped without an entry, so callers may pass child
        // pointers unchecked. The entries made here speak only of modules that both sides have.
        if (pvLive == nullptr || pvRead == nullptr)
            return;
        // A module type may have several parameter tables. Each is run over the same two objects,
        // and the differences of all of them end up under one owner name.
        for (int t = 0; t < psType->iNumTables; ++t)
            for (const QString& d : paramDifferences(psType->ppsTables[t], pvLive, pvRead, kFs, kN))
            {
                m_details.push_back(std::string(pcOwner) + " " + d.toStdString());
                // The key is the part of the difference before its first colon. Prefixed with the
                // owner, a difference in FCFixedStepSize becomes "CombCanc:FCFixedStepSize". The
                // owner is needed because the two cancellers share key names and only one of them
                // may lose its value.
                m_keys.insert(std::string(pcOwner) + ":" + d.section(QLatin1Char(':'), 0, 0).toStdString());
            }
    }
    template <class T>
    void field(const std::string& name, const T& live, const T& read)
    {
        // Written as a negated equality so that a NaN on either side counts as a difference, even
        // when both sides hold one.
        if (!(live == read))
        {
            std::ostringstream o;
            o << name << ": got " << read << ", expected " << live;
            m_details.push_back(o.str());
            m_keys.insert(name);
        }
    }
    void floatField(const std::string& name, float live, float read, float fTolerance)
    {
        // The negated comparison also lets a NaN difference through to field(), which then decides
        // by equality. Two equal infinities give NaN here and are still recorded as no difference.
        // A tolerance of 0 means exact equality.
        if (!(std::fabs(live - read) <= fTolerance))
            field(name, live, read);
    }
    const std::set<std::string>& keys() const { return m_keys; }
    std::string details() const
    {
        std::string s;
        for (const std::string& d : m_details)
            s += d + "\n";
        return s;
    }

private:
    // The set is what the tests compare with the expected losses, so repeats of a name collapse.
    // The details keep one line per difference and serve the failure message.
    std::set<std::string> m_keys;
    std::vector<std::string> m_details;
};

// Works for both cancellers because they name these fields alike. The owner name keeps their
// entries apart.
template <class T>
void comparePaths(tDiffs& d, const char* pcOwner, const T* a, const T* b)
{
    if (a == nullptr || b == nullptr)
        return;
    // The arrays are indexed microphone first, but the path is named loudspeaker first: element
    // [1][2] is reported as "path 2/1", the same order as in the keys ending in Lsp2ToMic1.
    for (int m = 0; m < kM; ++m)
        for (int l = 0; l < kL; ++l)
        {
            const std::string path = std::string(pcOwner) + " path " + std::to_string(l) + "/" + std::to_string(m);
            // Written with two decimals from values with at most two.
            d.floatField(path + " length", a->ppfImpRespLengthInMilliSeconds[m][l],
                         b->ppfImpRespLengthInMilliSeconds[m][l], 0.0f);
            // The flags are compared only when both sides have the block enabled. That is why the
            // case without convolution expects lost path lengths but no lost "convolution"
            // entries.
            if (a->bEnabledConvolution && b->bEnabledConvolution)
                d.field(path + " convolution", int(a->ppbActiveConvolution[m][l]), int(b->ppbActiveConvolution[m][l]));
            if (a->bEnabledAdaptation && b->bEnabledAdaptation)
                d.field(path + " adaptation", int(a->ppbActiveAdaptation[m][l]), int(b->ppbActiveAdaptation[m][l]));
        }
    // The duration must match exactly, the boost after it only relative to its size. For a
    // two-digit value such as 12.3456 dB the rounding error is at most 0.00005 dB, which is about
    // 1.2e-5 of the ratio and so within the 2e-5 allowed.
    d.field(std::string(pcOwner) + " iDivDetDecorrNoiseInjDur", a->iDivDetDecorrNoiseInjDur, b->iDivDetDecorrNoiseInjDur);
    // %g with six digits of 10 log10 of the power ratio.
    d.floatField(std::string(pcOwner) + " fDivDetStepsizeBoost", a->fDivDetStepsizeBoost, b->fDivDetStepsizeBoost,
                 2e-5f * a->fDivDetStepsizeBoost);
    d.field(std::string(pcOwner) + " bActive", int(a->bActive), int(b->bActive));
}

// Every field the text carries, live module against the one read back.
tDiffs compareModules(const tTovixAlgCoreSpeechenhIccFeedbackest* a, const tTovixAlgCoreSpeechenhIccFeedbackest* b)
{
    // The live module comes first and the one read back second, as the details print them as
    // expected and got. Both must exist. Their children may be null, as tables() and
    // comparePaths() check for that, and direct accesses to child fields have their own test.
    tDiffs d;
    d.tables("Feedbackest", TovixAlgCoreSpeechenhIccFeedbackestGetType(), a, b);
    d.field("Feedbackest bActive", int(a->bActive), int(b->bActive));
    d.tables("Sigsel", TovixAlgCoreCommonSigselGetType(), a->psSigSel, b->psSigSel);
    d.tables("Echocanc", TovixAlgCoreSpeechenhIccEchocancGetType(), a->psEchocanc, b->psEchocanc);
    if (a->psEchocanc != nullptr && b->psEchocanc != nullptr)
    {
        const tTovixAlgCoreSpeechenhIccEchocanc* e = a->psEchocanc;
        const tTovixAlgCoreSpeechenhIccEchocanc* f = b->psEchocanc;
        d.field("Echocanc bActive", int(e->bActive), int(f->bActive));
        d.field("Echocanc fStepSizeThreshold", e->fStepSizeThreshold, f->fStepSizeThreshold);
        // Bounded by the smaller count, so neither array is read past its end when the two modules
        // disagree about the number of shadow filters.
        for (int k = 0; k < e->iNumSubbandsShadowFilters && k < f->iNumSubbandsShadowFilters; ++k)
            d.field("Echocanc shadow subband " + std::to_string(k), e->piSubbandShadowFilters[k],
                    f->piSubbandShadowFilters[k]);
    }
    d.tables("Feedbcanc", TovixAlgCoreSpeechenhIccFeedbcancGetType(), a->psFeedbcanc, b->psFeedbcanc);
    comparePaths(d, "Feedbcanc", a->psFeedbcanc, b->psFeedbcanc);
    d.tables("CombCanc", TovixAlgCoreSpeechenhIccCombCancGetType(), a->psCombCanc, b->psCombCanc);
    comparePaths(d, "CombCanc", a->psCombCanc, b->psCombCanc);
    if (a->psCombCanc != nullptr && b->psCombCanc != nullptr)
    {
        d.field("CombCanc bActiveIccAdaptation", int(a->psCombCanc->bActiveIccAdaptation),
                int(b->psCombCanc->bActiveIccAdaptation));
        d.field("CombCanc bActiveExternalAdaptation", int(a->psCombCanc->bActiveExternalAdaptation),
                int(b->psCombCanc->bActiveExternalAdaptation));
    }
    // The coupling factor estimators hang below the cancellers, so the parents must be checked
    // before their children can be handed to tables(). The combined canceller's own estimator
    // follows further down under a separate owner name.
    const auto* fa = a->psFeedbcanc;
    const auto* fb = b->psFeedbcanc;
    if (fa != nullptr && fb != nullptr)
    {
        d.tables("Couplfac", TovixAlgCoreSpeechenhIccCouplfacGetType(), fa->psCouplfac, fb->psCouplfac);
        d.tables("CouplfacTest", TovixAlgCoreSpeechenhIccCouplfacTestGetType(), fa->psCouplfacTest,
                 fb->psCouplfacTest);
        const tTovixAlgCoreSpeechenhIccCouplfacTest* t = fa->psCouplfacTest;
        const tTovixAlgCoreSpeechenhIccCouplfacTest* u = fb->psCouplfacTest;
        if (t != nullptr && u != nullptr)
        {
            // As with the shadow filters, only the bands that both sides have are compared.
            for (int i = 0; i < t->iNumAccBands && i < u->iNumAccBands; ++i)
                d.field("CouplfacTest band " + std::to_string(i), t->piAccBandBorders[i], u->piAccBandBorders[i]);
            d.field("CouplfacTest iSystemDelayMax", t->iSystemDelayMax, u->iSystemDelayMax);
            d.field("CouplfacTest iSystemDelayConverter", t->iSystemDelayConverter, u->iSystemDelayConverter);
            // Here the loudspeaker is the first index, the reverse of the path arrays in
            // comparePaths. Swapping the two would read outside the rows, since there are more
            // loudspeakers than microphones.
            for (int l = 0; l < kL; ++l)
                for (int m = 0; m < kM; ++m)
                    d.field("CouplfacTest delay " + std::to_string(l) + "/" + std::to_string(m),
                            t->ppiSysdelayAcoustic[l][m], u->ppiSysdelayAcoustic[l][m]);
        }
    }
    if (a->psCombCanc != nullptr && b->psCombCanc != nullptr)
        d.tables("CombCanc Couplfac", TovixAlgCoreSpeechenhIccCouplfacGetType(), a->psCombCanc->psCouplfac,
                 b->psCombCanc->psCouplfac);
    if (a->psResidualEcho != nullptr && b->psResidualEcho != nullptr)
        d.field("ResidualEcho bActive", int(a->psResidualEcho->bActive), int(b->psResidualEcho->bActive));
    d.tables("ResidualFeedback", TovixAlgCoreSpeechenhIccResidualFeedbackGetType(), a->psResidualFeedback,
             b->psResidualFeedback);
    if (a->psResidualFeedback != nullptr && b->psResidualFeedback != nullptr)
    {
        const tTovixAlgCoreSpeechenhIccResidualFeedback* r = a->psResidualFeedback;
        const tTovixAlgCoreSpeechenhIccResidualFeedback* s = b->psResidualFeedback;
        d.field("ResidualFeedback bActive", int(r->bActive), int(s->bActive));
        // Held in whole frames although the text gives milliseconds, so an exact match is right:
        // the rounding has already happened in the live module.
        d.field("ResidualFeedback iPeakSearchRange", r->iPeakSearchRange, s->iPeakSearchRange);
        // Factors per update from dB/s written with one decimal.
        d.floatField("ResidualFeedback fAdaptiveParameterIncrease", r->fAdaptiveParameterIncrease,
                     s->fAdaptiveParameterIncrease, 1e-5f);
        d.floatField("ResidualFeedback fSmoothConstantFrequency", r->fSmoothConstantFrequency,
                     s->fSmoothConstantFrequency, 1e-5f);
    }
    return d;
}

// One round trip: a module from the configuration, live changes that the
// tabs could make, the section, the module read back from the section, and
// the section written again.
struct tRoundTrip
{
    // Names the case in the failure trace, since the test parameter itself is only an index.
    const char* pcName;
    tSwitches switches;
    // Applied to the live module after its init.
    void (*pfChange)(tTovixAlgCoreSpeechenhIccFeedbackest* ps);
    // The differences the text form causes on purpose.
    std::set<std::string> lost;
    // Keys the inits read that the text does not carry, and keys the text
    // carries that no init reads.
    std::set<std::string> readNotWritten;
    // Both key sets are compared for equality. A key newly written without a reader fails the
    // test, and so does a listed one that an init starts to read.
    std::set<std::string> writtenNotRead;
};

// Stands in for "no change", so the test can call pfChange without a null check.
void noChange(tTovixAlgCoreSpeechenhIccFeedbackest*) {}

// The tab choices of the combined canceller that the text documents only,
// and shared settings that the feedback canceller's sub-section holds
// first.
void changeCombined(tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    // The section writes these two choices, but no init reads their keys (EnabledFCICCAdaption and
    // EnabledFCExtAdaption). The module read back keeps what its init sets, and both fields appear
    // among the losses.
    ps->psCombCanc->bActiveIccAdaptation = 1;
    ps->psCombCanc->bActiveExternalAdaptation = 0;
    // The feedback canceller's sub-section holds the same key earlier with its own value, and the
    // reader keeps the first. The combined canceller therefore comes back with the other
    // canceller's step size instead of 0.125.
    ps->psCombCanc->fFixedStepSize = 0.125f;
    // One field, two losses: the canceller's table lists this switch under
    // ActiveFeedbackSubtraction and under ActiveFCFcSubtraction, so the comparison reports both
    // names.
    ps->psCombCanc->bActiveFeedbackSubtraction = 0;
    // ECStepSizeThreshold is written but never read, so a changed value cannot come back. The
    // cases that leave the threshold alone have no such loss, because the init gives both modules
    // the same value.
    ps->psEchocanc->fStepSizeThreshold = 0.004f;
}

// Without the feedback canceller no earlier sub-section can shadow the shared keys, so only the
// two documented choices are lost. changeCombined does not fit here, as it also writes to the echo
// canceller, which this configuration switches off.
void changeCombinedOnly(tTovixAlgCoreSpeechenhIccFeedbackest* ps)
{
    ps->psCombCanc->bActiveIccAdaptation = 1;
    ps->psCombCanc->bActiveExternalAdaptation = 0;
}

tSwitches allOn()
{
    tSwitches s;
    s.bCombined = true;
    return s;
}

// The residual echo stays at its default. The omission test clears it as well to get the echo
// canceller by itself.
tSwitches echoOnly()
{
    tSwitches s;
    s.bSigSel = false;
    s.bFeedback = false;
    s.bResFeedback = false;
    return s;
}

// The switch of the test estimator is not carried by the text, so the round trip reports the
// switch itself as lost. The estimator's lines are checked literally in
// TestCouplingEstimationLinesConvertBack.
tSwitches feedbackWithTestCoupling()
{
    tSwitches s;
    s.bEcho = false;
    s.bResEcho = false;
    s.bFcTestCoupling = true;
    return s;
}

// bResFeedback is left alone: the residual feedback child still exists, and only its estimation is
// off. This is what exposes its dependence on the subsampling factor in the feedback canceller's
// sub-section.
tSwitches combinedOnly()
{
    tSwitches s;
    s.bEcho = false;
    s.bFeedback = false;
    s.bCombined = true;
    s.bResEcho = false;
    s.bResFeedbEstimation = false;
    return s;
}

// Again only the estimation of the residual feedback is off, not the child, so the missing
// subsampling factor shows up in the feedback canceller and in the residual feedback.
tSwitches feedbackWithoutConvolution()
{
    tSwitches s;
    s.bEcho = false;
    s.bResEcho = false;
    s.bFcConvolution = false;
    s.bResFeedbEstimation = false;
    return s;
}

// bSigSel is not touched, so the signal selection is the one child left.
tSwitches nothing()
{
    tSwitches s;
    s.bEcho = s.bFeedback = s.bCombined = s.bResEcho = s.bResFeedback = false;
    return s;
}

// The cases list only those of the three that their text contains: the first belongs to the echo
// canceller, the other two to the signal selection. It stands above roundTrips() so that it is
// initialised before the table copies from it.
const std::set<std::string> kWrittenNeverRead = {"ECStepSizeThreshold",
                                                 "FeedbackestSigSelNumInternalReferenceChannels",
                                                 "FeedbackestSigSelNumInternalLoudspeakerChannels"};

// The first set is taken by value, so the shared constant passed in stays unchanged.
std::set<std::string> unite(std::set<std::string> a, const std::set<std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// "ActiveFCFcSubtraction" is a second spelling of the subtraction switch
// that the cancellers also read; the text carries the first one.
const std::vector<tRoundTrip>& roundTrips()
{
    // Built on the first call and kept, so the size used for the instantiation and the indices
    // used by the tests refer to the same table. The first case combines both kinds of loss:
    // values shadowed by the feedback canceller's sub-section, and values whose keys no init
    // reads.
    static const std::vector<tRoundTrip> kCases = {
        {"every child, both cancellers of the loudspeaker signal", allOn(), changeCombined,
         {"CombCanc:FCFixedStepSize", "CombCanc:ActiveFeedbackSubtraction", "CombCanc:ActiveFCFcSubtraction",
          "CombCanc bActiveIccAdaptation", "CombCanc bActiveExternalAdaptation", "Echocanc fStepSizeThreshold"},
         {"EnabledFCCouplingFactorsTest", "ActiveFCFcSubtraction"},
         unite(kWrittenNeverRead, {"EnabledFCICCAdaption", "EnabledFCExtAdaption"})},
        {"echo canceller alone, no signal selection", echoOnly(), noChange,
         {"Feedbackest:EnabledFeedbackEstSigSel"},
         {},
         {"ECStepSizeThreshold"}},
        {"feedback canceller with the test coupling estimation", feedbackWithTestCoupling(), noChange,
         {"Feedbcanc:EnabledFCCouplingFactorsTest"},
         {"EnabledFCCouplingFactorsTest", "ActiveFCFcSubtraction"},
         {"FeedbackestSigSelNumInternalReferenceChannels", "FeedbackestSigSelNumInternalLoudspeakerChannels"}},
        // The residual feedback estimation reads the subsampling factor from
        // the feedback canceller's sub-section only: here it falls back to
        // 1, and its peak search range (kept in milliseconds) to 1 / S as
        // many subsampled frames.
        {"combined canceller alone", combinedOnly(), changeCombinedOnly,
         {"CombCanc bActiveIccAdaptation", "CombCanc bActiveExternalAdaptation",
          "ResidualFeedback:FCImpRespSubsamplingFactor", "ResidualFeedback iPeakSearchRange"},
         {"EnabledFCCouplingFactorsTest", "ActiveFCFcSubtraction", "FCImpRespSubsamplingFactor"},
         {"FeedbackestSigSelNumInternalReferenceChannels", "FeedbackestSigSelNumInternalLoudspeakerChannels",
          "EnabledFCICCAdaption", "EnabledFCExtAdaption"}},
        {"feedback canceller without convolution", feedbackWithoutConvolution(), noChange,
         // The subsampling factor and the path lengths stand in the
         // convolution block; the residual feedback estimation reads the
         // factor from there as well.
         {"Feedbcanc:FCImpRespSubsamplingFactor", "ResidualFeedback:FCImpRespSubsamplingFactor",
          "Feedbcanc:ActiveFCConvolution", "ResidualFeedback iPeakSearchRange",
          "Feedbcanc path 0/0 length", "Feedbcanc path 0/1 length", "Feedbcanc path 1/0 length",
          "Feedbcanc path 1/1 length", "Feedbcanc path 2/0 length", "Feedbcanc path 2/1 length",
          // The same lengths as the canceller's table names them.
          "Feedbcanc:FCImpRespLengthInMilliSecondsLsp0ToMic0", "Feedbcanc:FCImpRespLengthInMilliSecondsLsp0ToMic1",
          "Feedbcanc:FCImpRespLengthInMilliSecondsLsp1ToMic0", "Feedbcanc:FCImpRespLengthInMilliSecondsLsp1ToMic1",
          "Feedbcanc:FCImpRespLengthInMilliSecondsLsp2ToMic0", "Feedbcanc:FCImpRespLengthInMilliSecondsLsp2ToMic1"},
         {"EnabledFCCouplingFactorsTest", "ActiveFCFcSubtraction", "FCImpRespSubsamplingFactor", "ActiveFCConvolution",
          "FCImpRespLengthInMilliSecondsLsp0ToMic0", "FCImpRespLengthInMilliSecondsLsp0ToMic1",
          "FCImpRespLengthInMilliSecondsLsp1ToMic0", "FCImpRespLengthInMilliSecondsLsp1ToMic1",
          "FCImpRespLengthInMilliSecondsLsp2ToMic0", "FCImpRespLengthInMilliSecondsLsp2ToMic1",
          "FCConvolutionActiveLsp0ToMic0", "FCConvolutionActiveLsp0ToMic1", "FCConvolutionActiveLsp1ToMic0",
          "FCConvolutionActiveLsp1ToMic1", "FCConvolutionActiveLsp2ToMic0", "FCConvolutionActiveLsp2ToMic1"},
         {"FeedbackestSigSelNumInternalReferenceChannels", "FeedbackestSigSelNumInternalLoudspeakerChannels"}},
        {"no child but the signal selection", nothing(), noChange, {}, {},
         {"FeedbackestSigSelNumInternalReferenceChannels", "FeedbackestSigSelNumInternalLoudspeakerChannels"}},
    };
    return kCases;
}

// Only the parameter interface is added, because the fixture already brings the test base class,
// and a second one would make the members ambiguous. The parameter is an index into roundTrips(),
// so the cases are not copied.
class FeedbackestRoundTripTest : public FeedbackestIniTest, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(FeedbackestRoundTripTest, EveryKeyComesBackExceptTheDocumentedLosses)
{
    const tRoundTrip& c = roundTrips()[GetParam()];
    SCOPED_TRACE(c.pcName);
    // Kept as a map beyond the load: the same keys serve at the end as the list of what the inits
    // read.
    const tKeys keys = configurationKeys(c.switches);
    tTovixAlgCoreSpeechenhIccFeedbackest* psLive = load(configurationText(keys));
    ASSERT_NE(psLive, nullptr);
    // Changed after the init, so the section has to be written from the live fields and not from
    // the configuration text. The live module must also outlive the following loads, as it is
    // compared with the one read back.
    c.pfChange(psLive);
    const QString text = tovixFeedbackestIniSection(psLive);

    // Starts after the first load and the writing, so the duplicate count covers the reading of
    // the section alone. It is taken before the third load, which would add warnings of its own.
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccFeedbackest* psRead = load(text.toStdString());
    ASSERT_NE(psRead, nullptr) << messages.dump();
    // Both cancellers: every shared key stands twice, one warning each; the
    // subtraction switch among them.
    const int iDuplicates = messages.count("Ignored duplicate parameter ActiveFeedbackSubtraction ");
    // Only the first case has both cancellers and expects one warning; the others expect none. The
    // blank at the end of the searched message keeps longer key names from matching.
    EXPECT_EQ(iDuplicates, c.switches.bFeedback && c.switches.bCombined ? 1 : 0) << messages.dump();
    const tDiffs d = compareModules(psLive, psRead);
    // Equality in both directions: an unexpected loss fails, and so does an expected one that no
    // longer happens, so the table has to follow any change of the text form.
    EXPECT_EQ(d.keys(), c.lost) << d.details();
    // Written again: the same text (the lost values are gone from it, so
    // it takes a second round to reach the fixed point).
    const QString again = tovixFeedbackestIniSection(psRead);
    // Only a case without losses can give the same text at once. Elsewhere the second text already
    // holds the values that the reader fell back to.
    if (c.lost.empty())
    {
        EXPECT_EQ(again, text);
    }
    // From the second text on nothing more may change, with or without losses. This also covers
    // values the comparison passes within a tolerance, as they must print the same again.
    tTovixAlgCoreSpeechenhIccFeedbackest* psThird = load(again.toStdString());
    ASSERT_NE(psThird, nullptr);
    EXPECT_EQ(tovixFeedbackestIniSection(psThird), again);

    // The key set against an independent reading of the text.
    const std::string path = folder() + "section.ini";
    // Written as bytes so that the CR LF pairs reach the script unchanged; it splits the lines at
    // exactly that pair.
    writeFileBytes(path, text.toStdString());
    // The script prints one key per line with the blanks removed: "      EC NumMelbands
    // =   8" comes back as "ECNumMelbands", the spelling the configuration keys use.
    std::istringstream written(runPythonScript(kPythonKeys, folder() + "keys.py", path));
    std::set<std::string> writtenKeys;
    for (std::string k; std::getline(written, k);)
        writtenKeys.insert(k);
    std::set<std::string> readKeys;
    for (const auto& kv : keys)
        readKeys.insert(kv.first);
    // set_difference needs sorted input, which the sets provide. The two directions are kept apart
    // because a key that is read but not written loses a setting, while the reverse only leaves an
    // unused line.
    std::set<std::string> readOnly, writtenOnly;
    std::set_difference(readKeys.begin(), readKeys.end(), writtenKeys.begin(), writtenKeys.end(),
                        std::inserter(readOnly, readOnly.end()));
    std::set_difference(writtenKeys.begin(), writtenKeys.end(), readKeys.begin(), readKeys.end(),
                        std::inserter(writtenOnly, writtenOnly.end()));
    // The switch of the signal selection is read in all cases and never written, so it is added
    // here instead of in each table entry. Its value is lost only where the selection is off,
    // which is why the echo canceller case lists it among the losses.
    std::set<std::string> expectedReadOnly = c.readNotWritten;
    expectedReadOnly.insert("EnabledFeedbackEstSigSel");
    EXPECT_EQ(readOnly, expectedReadOnly);
    EXPECT_EQ(writtenOnly, c.writtenNotRead);
}

// The end of the range is exclusive, so the indices run from 0 to size - 1. A case added to the
// table is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Switches, FeedbackestRoundTripTest, ::testing::Range<size_t>(0, roundTrips().size()));

// The configuration of the switches with some keys replaced.
std::string configuration(const tSwitches& s, const tKeys& changes)
{
    // The changes go into a copy of the configuration's keys, in the order of the map. An empty
    // map gives the plain configuration of the switches.
    tKeys keys = configurationKeys(s);
    for (const auto& kv : changes)
        detail::add(keys, kv.first, kv.second);
    return configurationText(keys);
}

// Headings in order, as "<indent blanks>|<title>".
std::vector<std::string> headings(const QString& text)
{
    std::vector<std::string> result;
    const QStringList lines = linesOf(text);
    // Starts at the second line and stops before the last, since both neighbours are looked at.
    // Writing i + 1 < size also keeps an empty text from entering the loop.
    for (int i = 1; i + 1 < lines.size(); ++i)
        if (isRule(lines[i - 1]) && isRule(lines[i + 1]) && !isRule(lines[i]))
        {
            // The title starts two characters after the percent sign, past the blank. "   % Signal
            // selection settings" has the sign at 3 and gives "3|Signal selection settings".
            // Blanks at the end of a title are kept and must match.
            const int iIndent = lines[i].indexOf(QLatin1Char('%'));
            result.push_back(std::to_string(iIndent) + "|" + lines[i].mid(iIndent + 2).toStdString());
        }
    return result;
}

TEST_F(FeedbackestIniTest, LinesRulesAndHeadingsHaveTheBindingForm)
{
    // The two configurations cover both cancellers together and the test coupling estimation.
    for (const tSwitches& s : {allOn(), feedbackWithTestCoupling()})
    {
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = load(configurationText(configurationKeys(s)));
        ASSERT_NE(ps, nullptr);
        const QString text = tovixFeedbackestIniSection(ps);
        ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        // No LF without its CR, no CR without its LF.
        EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));
        EXPECT_EQ(text.count(QLatin1Char('\r')), text.count(QStringLiteral("\r\n")));
        const QStringList lines = linesOf(text);
        std::set<int> indents;
        for (const QString& line : lines)
            if (isRule(line))
            {
                const int iIndent = line.indexOf(QLatin1Char('%'));
                indents.insert(iIndent);
                // The rule ends at the same column at every level: at an indent of 3 there are 3
                // blanks, the percent sign and 110 dashes, 114 in all.
                EXPECT_EQ(line.length(), 114) << line.toStdString();
                EXPECT_EQ(line, QString(iIndent, QLatin1Char(' ')) + QLatin1Char('%') +
                                    QString(113 - iIndent, QLatin1Char('-')));
            }
        // All three levels must occur and no other, in each of the two configurations.
        EXPECT_EQ(indents, (std::set<int>{0, 3, 6}));
        // Each heading is exactly the header text of its indent and title.
        int iHeadings = 0;
        for (int i = 1; i + 1 < lines.size(); ++i)
            if (isRule(lines[i - 1]) && isRule(lines[i + 1]) && !isRule(lines[i]))
            {
                const int iIndent = lines[i].indexOf(QLatin1Char('%'));
                const QString indent(iIndent, QLatin1Char(' '));
                const QString title = lines[i].mid(iIndent + 2);
                // The header is built again from the indent and title taken out of the text, which
                // ties the section to the shared helper including its line ends.
                EXPECT_EQ(lines[i - 1] + "\r\n" + lines[i] + "\r\n" + lines[i + 1] + "\r\n",
                          iniSectionHeader(indent, title));
                ++iHeadings;
            }
        // Keeps the loop above from passing without having found any headings.
        EXPECT_GT(iHeadings, 10);
        EXPECT_EQ(lines[1], QStringLiteral("% ICC module: echo and feedback estimation and cancelation "));
        EXPECT_FALSE(text.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    }
}

TEST_F(FeedbackestIniTest, ValuesHaveTheirForms)
{
    tTovixAlgCoreSpeechenhIccFeedbackest* ps =
        load(configuration(allOn(), {{"ResFeedbPeakSearchRange", "10"}, {"FCOverestRegularization", "-30"}}));
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhIccEchocanc* e = ps->psEchocanc;
    // These values are set past the init to reach the limits of the number forms: a negative
    // number that fills its width, one wider than its field, one so small that it needs an
    // exponent, and one that two decimals round to zero.
    e->fRemoteNoiseThresholdIndB = -30.0f;
    e->fTimeConstSmMagdBperSecond = 300.0f;
    e->fImpRespLengthInMs = 0.00001f;
    e->fMaxDeltaInputOutputdB = 12345.0f;
    e->fRadMinSnrInDb = 0.5f;
    e->fStepSizeThreshold = 0.004f;
    e->iHardEnclosureNumFrames = 12345;
    // 10 ms at 16 kHz, frame shift 64, S 1 are held as 3 frames.
    ASSERT_EQ(ps->psResidualFeedback->iPeakSearchRange, 3);
    // 75 frames of 64 samples at 16 kHz are 4 ms each, so the text must say 300. The search range
    // goes the same way: 10 ms are 2.5 frames, held as 3, and come back as 12 ms.
    ASSERT_EQ(ps->psFeedbcanc->iDivDetDecorrNoiseInjDur, 75);
    const QString text = tovixFeedbackestIniSection(ps);
    struct tLine
    {
        // Ends with a blank so that a longer key with the same beginning is not taken.
        const char* pcStart;
        // The whole line, including the padding before the equals sign. An empty string means that
        // no line may begin with pcStart: the operation bandwidth is expected at three blanks and
        // must be absent at six.
        const char* pcLine;
    };
    const tLine kLines[] = {
        {"      EC RemoteNoiseThresholdIndB ", "      EC RemoteNoiseThresholdIndB    = -30.00"},
        {"      EC TimeConstSmMagdBperSecond ", "      EC TimeConstSmMagdBperSecond = 300"},
        {"      EC ImpResp Length In Ms ", "      EC ImpResp Length In Ms = 1e-05"},
        // Right-justified to 6, never cut.
        {"      EC MaxDeltaInputOutputdB ", "      EC MaxDeltaInputOutputdB                    = 12345.00"},
        {"      EC RadMinSnrInDb ", "      EC RadMinSnrInDb                 =    0.50"},
        {"      EC StepSizeThreshold ", "      EC StepSizeThreshold            =   0.00"},
        {"      EC NumMelbands ", "      EC NumMelbands                  =   8"},
        {"      EC HardEnclosureNumFrames ", "      EC HardEnclosureNumFrames            = 12345"},
        {"      EC OperationBandwidth ", ""},
        {"   EC OperationBandwidth ", "   EC OperationBandwidth       = 6000"},
        {"      FC DivDet DecorrNoiseInjDur ", "      FC DivDet DecorrNoiseInjDur          = 300"},
        {"      ResFeedb PeakSearchRange ", "      ResFeedb PeakSearchRange = 12"},
        {"      FC OverestRegularization ", "      FC OverestRegularization = -30.000"},
        {"      FC ImpRespLengthInMilliSeconds Lsp2 ToMic1 ",
         "      FC ImpRespLengthInMilliSeconds Lsp2 ToMic1 =  80.00"},
        {"      FC CouplFac Overestimation Mic1 Lsp2 ", "      FC CouplFac Overestimation Mic1 Lsp2 =   3.50"},
        {"   Feedbackest SigSel SelectChannel2_1 ", "   Feedbackest SigSel SelectChannel2_1  = 0"},
        {"   Feedbackest SigSel Num Internal Loudspeaker Channels ",
         "   Feedbackest SigSel Num Internal Loudspeaker Channels = 3"},
        {"       Active EC CouplingFactors ", "       Active EC CouplingFactors = false"},
        {"       Active FC StepsizeComp ", "       Active FC StepsizeComp = false"},
        {"      FC VADThresh ", "      FC VADThresh             = 2.500"},
    };
    // For keys written by both cancellers this checks the line of the first sub-section only; the
    // count below covers the second one.
    for (const tLine& l : kLines)
        EXPECT_EQ(lineStartingWith(text, QString::fromLatin1(l.pcStart)), QString::fromLatin1(l.pcLine)) << l.pcStart;
    // Written twice with both cancellers.
    EXPECT_EQ(countLines(text, QStringLiteral("   Active FeedbackSubtraction   = ")), 2);
}

TEST_F(FeedbackestIniTest, TestCouplingEstimationLinesConvertBack)
{
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = load(configuration(feedbackWithTestCoupling(), {}));
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psFeedbcanc->psCouplfacTest, nullptr);
    const QString text = tovixFeedbackestIniSection(ps);
    const char* const kLines[] = {
        "      FC CouplFac UpperAccBandBorder0 = 2000",
        "      FC CouplFac UpperAccBandBorder1 = 6000",
        "      FC CouplFac SystemDelayMax       =   40",
        "      FC CouplFac SystemDelayConverter =    8",
        "      FC CouplFac Distance Lsp1 Mic1   = 1360",
        "      FC CouplFac Distance Lsp2 Mic1   = 2720",
        "      FC CouplFac CombinationMode      =      3",
        "      FC CouplFac TimePost             =  16.00",
    };
    // Exactly one line each: a missing line and one written twice both fail.
    for (const char* pc : kLines)
        EXPECT_EQ(countLines(text, QString::fromLatin1(pc)), 1) << pc;
    // The indentation alone before the system delays.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n      \r\n      % --- System delay settings")));
}

TEST_F(FeedbackestIniTest, InfinitiesAreWrittenSoTheReaderTakesThemBack)
{
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = load(configuration(allOn(), {}));
    ASSERT_NE(ps, nullptr);
    // Zero has no finite logarithm and is written as -inf. The last check of this test reads it
    // back and expects exactly zero.
    ps->psFeedbcanc->psCouplfac->fCfInitLspMic = 0.0f;
    // NaN has no text the section may carry: the line gets 0.00 and a warning is raised.
    ps->psEchocanc->fEmergancyThreshold = std::nanf("");
    // Must exist before the section is written, as the warning about the NaN comes from the
    // writing.
    MessageCapture messages;
    const QString text = tovixFeedbackestIniSection(ps);
    EXPECT_EQ(lineStartingWith(text, QStringLiteral("      FC CouplFac CfInitLspMic")),
              QStringLiteral("      FC CouplFac CfInitLspMic =   -inf"));
    EXPECT_EQ(lineStartingWith(text, QStringLiteral("      EC EmergancyThreshold")),
              QStringLiteral("      EC EmergancyThreshold                       =   0.00"));
    EXPECT_FALSE(text.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
    EXPECT_TRUE(messages.contains("not a number", TOVIX_MESSAGE_WARNING));
    tTovixAlgCoreSpeechenhIccFeedbackest* psRead = load(text.toStdString());
    ASSERT_NE(psRead, nullptr);
    EXPECT_EQ(psRead->psFeedbcanc->psCouplfac->fCfInitLspMic, 0.0f);
}

// Which blocks the switches leave out: the headings in order.
struct tOmission
{
    const char* pcName;
    tSwitches switches;
    // Applied on top of the switches, for blocks that have a key of their own but are not among
    // the switches.
    tKeys changes;
    std::vector<std::string> headings;
    // The start of the text's last line.
    const char* pcLast;
};

// These three stand in every text, even with the selection off, where its heading has nothing
// below it.
const std::vector<std::string> kFrame = {"0|ICC module: echo and feedback estimation and cancelation ",
                                         "3|Signal flow settings", "3|Signal selection settings"};

// The frame comes first because the headings are compared in order.
std::vector<std::string> withFrame(std::vector<std::string> rest)
{
    std::vector<std::string> all = kFrame;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

TEST_F(FeedbackestIniTest, SwitchedOffBlocksAreLeftOut)
{
    // The residual feedback is switched off too, so that all headings after the frame belong to
    // the canceller under test.
    tSwitches feedbackOnly = feedbackWithoutConvolution();
    feedbackOnly.bResFeedback = false;
    tSwitches echoAlone = echoOnly();
    echoAlone.bResEcho = false;
    const std::vector<tOmission> kCases = {
        {"no child", nothing(), {}, kFrame, ""},
        {"selection off: its heading alone", echoAlone, {{"EnabledECStepsizeControl", "false"}},
         withFrame({"3|Echo cancellation", "6|Projection filter", "6|Convolution", "6|Adaptation",
                    "6|Divergence handling"}),
         "      EC EmergancyThreshold                       = "},
        {"echo step-size control without shadow filters and delay",
         echoAlone,
         {{"EnabledECShadowFilters", "false"},
          {"EnabledECEnclosureDislocationDetection", "false"},
          {"EnabledECDelayEstimation", "false"}},
         withFrame({"3|Echo cancellation", "6|Projection filter", "6|Convolution", "6|Adaptation",
                    "6|Stepsize control", "6|Noise estimation and voice activity detction",
                    "6|Coupling factors estimation", "6|Stepsize computation", "6|Divergence handling"}),
         "      EC EmergancyThreshold                       = "},
        {"feedback step-size control off", feedbackOnly, {{"EnabledFCStepsizeControl", "false"}},
         withFrame({"3|Feedback cancellation", "6|Projection filter", "6|Adaptation"}), ""},
        {"feedback without coupling factors", feedbackOnly,
         {{"EnabledFCCouplingFactors", "false"}, {"EnabledFCDelayEstimation", "false"}},
         withFrame({"3|Feedback cancellation", "6|Projection filter", "6|Adaptation", "6|Stepsize control",
                    "6|Noise estimation and voice activity detction", "6|Stepsize computation",
                    "6|Filter divergence detection"}),
         ""},
    };
    for (const tOmission& c : kCases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = load(configuration(c.switches, c.changes));
        ASSERT_NE(ps, nullptr);
        const QString text = tovixFeedbackestIniSection(ps);
        // Compares indent, title and order at once, so a block left out, added or moved fails
        // here.
        EXPECT_EQ(headings(text), c.headings);
        EXPECT_TRUE(linesOf(text).last().startsWith(QString::fromLatin1(c.pcLast))) << linesOf(text).last().toStdString();
        // Any line starts with an empty string, so the check above says nothing for these cases.
        // An empty pcLast means that the last line itself must be empty.
        if (*c.pcLast == 0)
        {
            EXPECT_TRUE(linesOf(text).last().isEmpty());
        }
    }
    // Without the selection the next heading follows its heading directly.
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = load(configuration(echoOnly(), {}));
    ASSERT_NE(ps, nullptr);
    const QStringList lines = linesOf(tovixFeedbackestIniSection(ps));
    const int i = lines.indexOf(QStringLiteral("   % Signal selection settings"));
    // indexOf gives -1 when the heading is missing, so this also protects the access three lines
    // further on.
    ASSERT_GT(i, 0);
    // From the title, i + 1 is its closing rule, i + 2 the opening rule of the next heading and i
    // + 3 that heading's title. An empty line between them would shift the title.
    EXPECT_EQ(lines[i + 3], QStringLiteral("   % Echo cancellation"));
    // Feedback without convolution: the empty line at the place of the
    // convolution block follows the opening's empty line.
    tTovixAlgCoreSpeechenhIccFeedbackest* psFc = load(configuration(feedbackOnly, {{"EnabledFCProjectionFilter", "false"}}));
    ASSERT_NE(psFc, nullptr);
    // The first CR LF ends the switch line and the other two are the two empty lines. The
    // projection filter is off, so the step-size block's rule at six blanks follows directly.
    EXPECT_TRUE(tovixFeedbackestIniSection(psFc).contains(
        QStringLiteral("   Enabled FC StepsizeControl  = true\r\n\r\n\r\n      %---")));
}

}  // namespace

}  // namespace gui_speechenh_icc_feedbackest_feedbackest_ini_test
