// Parameter object of the feedback-cancellation test over a real ICC with
// the test's core: SAL entries and scenarios, the section text line by line,
// its read-back through the real reader (the fixed-step flag under the key
// the reader takes), the MSC time constant against a float64 model, and
// the reference file names that would not come back as written.

#include "gui/speechenh/icc/fctest_algstruct.h"

#include <QStringList>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/fctest.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "plotter/plot_channel.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_scenario.h"
#include "icc_gui_fixture.h"

namespace gui_speechenh_icc_fctest_algstruct_test {

namespace
{

// Both rules come to 114 characters, 1 + 113 here and 3 + 1 + 110 for the indented one, so their
// right ends line up in the written file.
const QString kRule = QStringLiteral("%") + QString(113, QLatin1Char('-'));
const QString kRule3 = QStringLiteral("   %") + QString(110, QLatin1Char('-'));

// The text has to end with CR LF, which leaves one empty element after the split: "a\r\nb\r\n"
// gives "a", "b" and "". That element is checked and removed, so the list holds real lines only.
// An empty text still gives one element, so last() is valid.
QStringList lines(const QString& text)
{
    QStringList list = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(list.last(), QString()) << "the text ends with CR LF";
    list.removeLast();
    return list;
}

// Returns null both when no child has the name and when the child is a plain category. The
// isScenario() test has to come before the cast, which checks nothing by itself.
TovixPlotterScenario* scenario(const TovixPlotterCategory* pNode, const char* pcName)
{
    TovixPlotterCategory* n = plotChild(pNode, QString::fromLatin1(pcName));
    return n != nullptr && n->isScenario() ? static_cast<TovixPlotterScenario*>(n) : nullptr;
}

class FctestAlgstruct : public IccGuiTest
{
protected:
    // Wraps the given lines into a complete ICC file and builds the ICC from it. The result
    // belongs to ps and is null when the ICC could not be built or has no test. After another
    // makeFromFile() it has to be fetched again from ps.
    tTovixAlgCoreSpeechenhIccFctest* makeTest(const std::string& lines, const IccCounts& c = IccCounts())
    {
        writeIni(iccWithFctest(lines));
        if (makeFromFile(c) == nullptr)
            return nullptr;
        return ps->psFctest;
    }
};

}  // namespace

// Two microphones and one loudspeaker: the entries in the table's order
// (pairs microphone-outer, names loudspeaker first), and the six scenarios;
// "Frequency response error" shows both pairs on channels 0 and 1 and
// switches channel 2 off.
TEST_F(FctestAlgstruct, RegistersTheBuffersAndBuildsTheScenarios)
{
    IccCounts counts;
    // With one loudspeaker the two microphones give two pairs, fewer than the three channels of
    // the error scenario, so the switched-off channel can be seen.
    counts.iLsps = 1;
    tTovixAlgCoreSpeechenhIccFctest* psT = makeTest("", counts);
    ASSERT_NE(psT, nullptr);
    ASSERT_EQ(psT->iNumMic, 2);
    ASSERT_EQ(psT->iNumLsp, 1);
    TovixPlotterCategory* pParent = plotParent();
    TovixAlgstructSpeechenhIccFctest object(psT, pParent);
    ASSERT_TRUE(object.signalsRegistered());
    EXPECT_EQ(object.category()->getName(), QStringLiteral("Feedback cancellation test"));
    EXPECT_EQ(object.category()->getParent(), pParent);
    // "ppfChannelEstimationError" stands here twice on purpose: two entries share the name, and no
    // name ends in "Copy" although the copy has an entry as well. A lookup by name would be
    // ambiguous, so the checks below search by data pointer.
    const std::vector<std::string> kOrder = {
        "ppppcReferenceFrequencyResponse_lsp0_mic0", "ppppcReferenceFrequencyResponse_lsp0_mic1",
        "pppfFrequencyResponseError", "ppfChannelEstimationError", "ppfChannelEstimationError", "pppfAccFreqResp",
        "pppfAccFreqRespReference", "pppfAccSubbandIr_lsp0_mic0", "pppfAccSubbandIrReference_lsp0_mic0",
        "pppfAccSubbandIr_lsp0_mic1", "pppfAccSubbandIrReference_lsp0_mic1", "ppfMsc"};
    EXPECT_EQ(salOrder(psT->psMemManagement), kOrder);
    // The array is indexed microphone first, so [1][0] is the entry named lsp0_mic1. Mixing up the
    // two orders goes unnoticed only where both numbers are equal.
    const tTovixAlgCoreSalEntry* e =
        TovixAlgCoreSalFindSignalByData(psT->psMemManagement, psT->ppppcReferenceFrequencyResponse[1][0]);
    ASSERT_NE(e, nullptr);
    // The trailing blank belongs to the registered description and is part of the comparison.
    EXPECT_STREQ(e->pcDescription, "Reference frequency response loudspeaker 0 to microphone 1 ");
    ASSERT_EQ(e->iNumDims, 2);
    EXPECT_EQ(e->piAxes[0], TOVIX_SAL_AXIS_LAG);
    // The lag dimension is taken from the canceller for this very pair, so pairs may have impulse
    // responses of different length.
    EXPECT_EQ(e->piDims[0], psT->psFeedbackCanceller->ppiImpRespLengthInFramesSubsampled[1][0]);
    EXPECT_EQ(e->iScale, TOVIX_SAL_SCALE_POWER);
    e = TovixAlgCoreSalFindSignalByData(psT->psMemManagement, psT->ppfChannelEstimationErrorCopy);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->iDomain, 5);
    EXPECT_EQ(e->piAxes[0], 13);
    EXPECT_EQ(e->piAxes[1], TOVIX_SAL_AXIS_LAG);
    e = TovixAlgCoreSalFindSignalByData(psT->psMemManagement, psT->ppfMsc);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->piDims[0], psT->iMscComputationNumChannels);
    EXPECT_EQ(e->iScale, TOVIX_SAL_SCALE_LINEAR);

    EXPECT_EQ(plotNames(plotChildren(object.category())),
              (QStringList{"Frequency response error", "Channel estimation error", "Channel estimation error matrix",
                           "Accumulated frequency response", "Accumulated subband impulse response",
                           "Magnitude-squared coherence"}));
    TovixPlotterScenario* p = scenario(object.category(), "Frequency response error");
    ASSERT_NE(p, nullptr);
    // The scenario keeps three channels even though just two pairs exist here.
    ASSERT_EQ(p->getNumChannels(), 3);
    for (int c = 0; c < 2; ++c)
    {
        TovixPlotterChannel* pc = p->getChannel(c);
        EXPECT_TRUE(pc->isActive());
        EXPECT_EQ(pc->getSignalIndex(), 0);
        // Makes sure that selection 0 is the microphone axis before it is read; selection 1 is
        // then the loudspeaker. Channel c therefore shows microphone c with loudspeaker 0.
        ASSERT_EQ(pc->getAxisKind(0), TOVIX_SAL_AXIS_MICROPHONE);
        EXPECT_EQ(*pc->getDimSelection(0), c);
        EXPECT_EQ(*pc->getDimSelection(1), 0);
    }
    EXPECT_FALSE(p->getChannel(2)->isActive());
    TovixPlotterScenario* pMatrix = scenario(object.category(), "Channel estimation error matrix");
    ASSERT_NE(pMatrix, nullptr);
    EXPECT_EQ(pMatrix->getPlotSetting(), int(TOVIX_PLOT_KIND_COLOR));
    EXPECT_EQ(pMatrix->getColorMap(), 1);
    EXPECT_EQ(pMatrix->getZLabel(), QStringLiteral("Channel estimation error in dB"));
    EXPECT_EQ(pMatrix->getYLabel(), QStringLiteral("Loudspeaker"));
    TovixPlotterScenario* pIr = scenario(object.category(), "Accumulated subband impulse response");
    ASSERT_NE(pIr, nullptr);
    // Two pairs with two curves each, the accumulated response and its reference.
    EXPECT_EQ(pIr->getNumSignals(), 4);
    TovixPlotterScenario* pMsc = scenario(object.category(), "Magnitude-squared coherence");
    ASSERT_NE(pMsc, nullptr);
    // Magnitude-squared coherence lies between 0 and 1, so this limit leaves 5 percent of room
    // above the largest possible value.
    EXPECT_FLOAT_EQ(pMsc->getYAxisLinMax(), 1.05f);
}

// The defaults, two microphones and two loudspeakers: the whole section.
// The fixed-step flag is written under the key its reader takes.
TEST_F(FctestAlgstruct, SectionText)
{
    tTovixAlgCoreSpeechenhIccFctest* psT = makeTest("");
    ASSERT_NE(psT, nullptr);
    TovixAlgstructSpeechenhIccFctest object(psT, plotParent());
    // Blank lines inside the indented part consist of three blanks, while the one above the first
    // indented rule is empty. The ReferenceFr lines end in a blank because no file name is set.
    // Both matter, as the lines are compared character by character. There is one ActiveChannel
    // line per configured channel, 4 here, and one ReferenceFr line per pair, 2 x 2.
    const QStringList kExpected = {
        kRule,
        "% ICC module: feedback cancelation test",
        kRule,
        "FCTest AutoStartMeasure    = false",
        "FCTest AutoStartComparison = false",
        "",
        kRule3,
        "   % Measurement of reference impulse responses (durations in ms, gain in dB)",
        kRule3,
        "   FCTest UseMeasureTimer  = false",
        "   FCTest MeasureDuration  = 1000.00",
        "   ",
        "   FCTest MeasureNoiseGain        = -30.00",
        "   FCTest MeasureUseFixedStepSize = true",
        "   FCTest MeasureFixedStepSize    =   0.70",
        "   ",
        "   FCTest EnabledTvbWriter = false",
        "   ",
        "   % --- Load reference frequency responses from tvb file",
        "   FCTest InitFromTvb      = false",
        "   FCTest UseResetTimer    = false",
        "   FCTest ResetTimeInMs    = 11.000",
        "   ",
        "   FCTest ReferenceFr Mic0 Lsp0 = ",
        "   FCTest ReferenceFr Mic0 Lsp1 = ",
        "   FCTest ReferenceFr Mic1 Lsp0 = ",
        "   FCTest ReferenceFr Mic1 Lsp1 = ",
        "   ",
        kRule3,
        "   % Comparison to reference impulse responses",
        kRule3,
        "   FCTest AutoResetFrequencyResponseAfterMeasurement = false",
        "   ",
        kRule3,
        "   % Magnitude-sqaured coherence computation",
        kRule3,
        "   FCTest MscComputation Active = false",
        "   ",
        "   % --- Time constant for MSC computation in ms",
        "   FCTest MscComputation NumChannels  = 4",
        "   FCTest MscComputation TimeConstant =   40.0",
        "   ",
        "   FCTest MscComputation ActiveChannel0 = false",
        "   FCTest MscComputation ActiveChannel1 = false",
        "   FCTest MscComputation ActiveChannel2 = false",
        "   FCTest MscComputation ActiveChannel3 = false",
        "   ",
    };
    EXPECT_EQ(lines(object.writeIccFcTestIniSection()), kExpected);
}

// Every setting away from its default, written, read back by the test's
// init through the real reader and written again: the same text.  The
// fixed-step flag (default on) comes back off.
TEST_F(FctestAlgstruct, SectionRoundTripsThroughTheReader)
{
    // The values fit the decimals the writer prints, such as 1234.5 with two, 2.5 with three and
    // 25 with one. A value with more digits would be rounded in the first text and come back
    // changed.
    tTovixAlgCoreSpeechenhIccFctest* psT =
        makeTest("FCTestAutoStartComparison = true\r\nFCTestUseMeasureTimer = true\r\n"
                 "FCTestMeasureDuration = 1234.5\r\nFCTestMeasureNoiseGain = -12.5\r\n"
                 "FCTestMeasureUseFixedStepSize = false\r\nFCTestMeasureFixedStepSize = 0.25\r\n"
                 "FCTestUseResetTimer = true\r\nFCTestResetTimeInMs = 2.5\r\n"
                 "FCTestAutoResetFrequencyResponseAfterMeasurement = true\r\nFCTestMscComputationActive = true\r\n"
                 "FCTestMscComputationNumChannels = 3\r\nFCTestMscComputationTimeConstant = 25\r\n"
                 "FCTestMscComputationActiveChannel1 = true\r\n");
    ASSERT_NE(psT, nullptr);
    // Confirms that the first load already took the flag from its key. With the default still in
    // force, the round trip would prove nothing about it.
    ASSERT_EQ(psT->bMeasureUseFixedStepSize, 0);
    QString first;
    {
        // The block ends the object's life before the module it reads is rebuilt below; the text
        // is carried out in a string of its own.
        TovixAlgstructSpeechenhIccFctest object(psT, plotParent());
        first = object.writeIccFcTestIniSection();
    }
    dropPlotTree();
    for (const char* pcLine : {"   FCTest MeasureNoiseGain        = -12.50", "   FCTest MeasureUseFixedStepSize = false",
                               "   FCTest MscComputation TimeConstant =   25.0"})
        EXPECT_TRUE(lines(first).contains(QString::fromLatin1(pcLine))) << pcLine;
    // Covers the second load and the second write, and is evaluated at the end for warnings about
    // file names.
    MessageCapture messages;
    writeIni(iccWithFctest(first.toStdString()));
    // Builds a new ICC from the written section. The old psT is not used any more; the test is
    // reached through ps again.
    ASSERT_NE(makeFromFile(), nullptr);
    ASSERT_NE(ps->psFctest, nullptr);
    EXPECT_EQ(ps->psFctest->bMeasureUseFixedStepSize, 0);
    TovixAlgstructSpeechenhIccFctest again(ps->psFctest, plotParent());
    // Equal texts show that reading and writing again changes nothing the section contains.
    EXPECT_EQ(again.writeIccFcTestIniSection(), first);
    EXPECT_FALSE(messages.contains("will not be read back"));
}

// The MSC time constant: 40 ms at 16 kHz / 64 is stored as the factor a
// float64 evaluation of 1 - 0.1^(1 / (t fs / (F 1000) + 1)) gives (within
// float rounding) and written back as 40.0; the same at 44.1 kHz / 128 and
// 5 ms.
TEST_F(FctestAlgstruct, MscTimeConstantAgainstTheModel)
{
    // Sample rate, frame shift, time constant in ms, and the number as the section prints it, six
    // characters wide with one decimal.
    struct Case
    {
        float fs;
        int F;
        double t;
        const char* pcWritten;
    };
    for (const Case& c : {Case{16000.0f, 64, 40.0, "  40.0"}, Case{44100.0f, 128, 5.0, "   5.0"},
                          Case{16000.0f, 64, 1000.0, "1000.0"}})
    {
        SCOPED_TRACE(c.t);
        // For 40 ms at 16 kHz / 64 the time spans x = 40 * 16000 / 64000 = 10 frames, so the
        // factor is 1 - 0.1^(1/11), about 0.189. For 1000 ms x is 250 and the factor drops to
        // about 0.0091.
        const float a = TovixAlgCoreSpeechenhIccTimeMsToSmoothingFactor(float(c.t), c.fs, c.F);
        const double x = c.t * c.fs / (c.F * 1000.0);
        const double aModel = 1.0 - std::pow(0.1, 1.0 / (x + 1.0));
        // 1 - p with p close to 1 in single precision: a few ulp of 1
        // (6e-8 each) in absolute terms.
        EXPECT_NEAR(a, aModel, 3e-7);
        // Inverts the model in double precision: ln 0.1 / ln(1 - a) gives 11 for the first case,
        // minus 1 leaves 10 frames, and at 4 ms each that is 40 ms. This confirms the formula
        // itself, apart from the class under test.
        const double tBack = (std::log(0.1) / std::log(1.0 - aModel) - 1.0) * c.F * 1000.0 / c.fs;
        EXPECT_NEAR(tBack, c.t, 1e-9 * c.t);
        ASSERT_NE(makeTest("FCTestMscComputationTimeConstant = " + std::to_string(c.t) + "\r\n"), nullptr);
        // The module was built with the fixture's own rate and frame shift. Rate, shift and factor
        // are replaced together, because the writer needs all three of the same case to get back
        // to milliseconds.
        ps->psFctest->fSampleRate = c.fs;
        ps->psFctest->iFrameshift = c.F;
        ps->psFctest->fMscComputationTimeConstant = a;
        TovixAlgstructSpeechenhIccFctest object(ps->psFctest, plotParent());
        // Without this flag the loop would pass silently if the line were missing or its key were
        // spelled differently.
        bool bFound = false;
        for (const QString& l : lines(object.writeIccFcTestIniSection()))
            if (l.startsWith(QStringLiteral("   FCTest MscComputation TimeConstant = ")))
            {
                bFound = true;
                // The prefix matched above is 40 characters long, so the rest is the number with
                // its padding. Changing the key means changing this offset too.
                EXPECT_EQ(l.mid(40), QString::fromLatin1(c.pcWritten));
            }
        EXPECT_TRUE(bFound);
        dropPlotTree();
    }
}

// Reference file names: those the reader gives back unchanged and the test
// looks for in the recordings folder pass; the others are reported at
// level 2 with their key when the text is written, and still written.
TEST_F(FctestAlgstruct, ReferenceFileNamesThatWouldNotComeBack)
{
    const char* pcFolder = "/data/recordings/";
    // A name and whether it may be written without a warning.
    struct Case
    {
        const char* pcName;
        bool bFine;
    };
    // Blanks, tabs, semicolons, percent signs, quotes and line breaks do not survive the reader; a
    // line break would even turn the rest of the name into a key of its own. Of the paths, those
    // with ".." as a component fail, while "..ref.tvb" and "ref..tvb" merely contain two dots and
    // pass. An absolute name passes inside the folder, and an empty one means that no file is set.
    const Case aCases[] = {
        {"", true},
        {"ref.tvb", true},
        {"run3/ref_mic0.tvb", true},
        {"/data/recordings/ref.tvb", true},
        {"my ref.tvb", false},
        {"a\tb.tvb", false},
        {"ref;old.tvb", false},
        {"ref%1.tvb", false},
        {"a\"b.tvb", false},
        {"ref\r\nFCTestInitFromTvb = true", false},
        {"../ref.tvb", false},
        {"run/../../ref.tvb", false},
        {"..", false},
        {"/etc/ref.tvb", false},
        {"..ref.tvb", true},
        {"ref..tvb", true},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(fctestFileNameReadsBack(c.pcName, pcFolder), c.bFine) << c.pcName;
    // Without a recordings folder there is nothing an absolute name could lie in, so the name that
    // passed above is refused.
    EXPECT_FALSE(fctestFileNameReadsBack("/data/recordings/x.tvb", ""));

    tTovixAlgCoreSpeechenhIccFctest* psT = makeTest("");
    ASSERT_NE(psT, nullptr);
    // Written straight into the module's buffers, past the reader, which puts the name in place
    // whatever the reader would have done with it. The size limit keeps the copy inside the
    // buffer.
    std::snprintf(psT->pppcTvbFileNames[1][0], TOVIX_FCTEST_NAME_SIZE, "%s", "../outside.tvb");
    std::snprintf(psT->pppcTvbFileNames[0][1], TOVIX_FCTEST_NAME_SIZE, "%s", "fine.tvb");
    TovixAlgstructSpeechenhIccFctest object(psT, plotParent());
    // Started after the module is built, so that the count below covers the messages of the write
    // alone.
    MessageCapture messages;
    const QStringList text = lines(object.writeIccFcTestIniSection());
    // Exactly one warning for four names: "fine.tvb" and the two empty ones must not cause any.
    EXPECT_EQ(messages.count("will not be read back", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
    // The warning spells the key without blanks, as the reader takes it, while the section line
    // below uses the spaced form.
    EXPECT_TRUE(messages.contains("FCTestReferenceFrMic1Lsp0 = ../outside.tvb", TOVIX_MESSAGE_WARNING));
    EXPECT_TRUE(text.contains(QStringLiteral("   FCTest ReferenceFr Mic1 Lsp0 = ../outside.tvb")));
    EXPECT_TRUE(text.contains(QStringLiteral("   FCTest ReferenceFr Mic0 Lsp1 = fine.tvb")));
}

// Reference names configured while loading is switched off are kept: the
// section written from that file names them, and reading it back keeps
// them (and loads nothing).
TEST_F(FctestAlgstruct, ReferenceNamesSurviveWithLoadingSwitchedOff)
{
    // Set up before the first init and kept to the end, so the final checks for load attempts and
    // warnings cover both loads and both writes.
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccFctest* psT =
        makeTest("FCTestInitFromTvb = false\r\nFCTestReferenceFrMic0Lsp0 = ref_a.tvb\r\n"
                 "FCTestReferenceFrMic1Lsp0 = run2/ref_b.tvb\r\n");
    ASSERT_NE(psT, nullptr) << messages.dump();
    ASSERT_EQ(psT->iNumMic, 2);
    EXPECT_STREQ(psT->pppcTvbFileNames[0][0], "ref_a.tvb");
    EXPECT_STREQ(psT->pppcTvbFileNames[1][0], "run2/ref_b.tvb");
    // The names are stored although loading is off, and no reference is marked as available, so
    // having a name must not be taken as having its data.
    EXPECT_EQ(psT->bInitFromTvb, 0);
    EXPECT_EQ(psT->bReferenceAvailable, 0);
    EXPECT_FALSE(messages.contains("reference frequency response from file"));
    QString first;
    {
        // Limits the object's life to this block, since the module it points to is replaced
        // further down.
        TovixAlgstructSpeechenhIccFctest object(psT, plotParent());
        first = object.writeIccFcTestIniSection();
    }
    dropPlotTree();
    EXPECT_TRUE(lines(first).contains(QStringLiteral("   FCTest ReferenceFr Mic0 Lsp0 = ref_a.tvb")));
    EXPECT_TRUE(lines(first).contains(QStringLiteral("   FCTest ReferenceFr Mic1 Lsp0 = run2/ref_b.tvb")));
    EXPECT_TRUE(lines(first).contains(QStringLiteral("   FCTest InitFromTvb      = false")));
    writeIni(iccWithFctest(first.toStdString()));
    ASSERT_NE(makeFromFile(), nullptr);
    ASSERT_NE(ps->psFctest, nullptr);
    // Taken from the rebuilt module: the names have now passed through the writer and the reader
    // once more, including the one with a subfolder.
    EXPECT_STREQ(ps->psFctest->pppcTvbFileNames[0][0], "ref_a.tvb");
    EXPECT_STREQ(ps->psFctest->pppcTvbFileNames[1][0], "run2/ref_b.tvb");
    EXPECT_EQ(ps->psFctest->bReferenceAvailable, 0);
    TovixAlgstructSpeechenhIccFctest again(ps->psFctest, plotParent());
    EXPECT_EQ(again.writeIccFcTestIniSection(), first);
    EXPECT_FALSE(messages.contains("will not be read back")) << messages.dump();
    EXPECT_FALSE(messages.contains("reference frequency response from file"));
}

}  // namespace gui_speechenh_icc_fctest_algstruct_test
