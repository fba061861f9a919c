// Text of "speechenh_icc.ini" from a real ICC top: the literal lines of the
// header and main part (date and time masked), value forms, the order of
// the part sections, and a round trip through the real reader into a fresh
// top whose text comes out identical.

#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <vector>
#include <QStringList>

#include "core/speechenh/icc/buttons.h"
#include "core/speechenh/icc/phonepostproc.h"
#include "gui/speechenh/icc/addout_algstruct.h"
#include "gui/speechenh/icc/fctest_algstruct.h"
#include "gui/speechenh/icc/feedbackest/feedbackest_params.h"
#include "gui/speechenh/icc/icc_algstruct.h"
#include "gui/speechenh/icc/phonesigenh_algstruct.h"
#include "gui/speechenh/icc/postproc_algstruct.h"
#include "gui/speechenh/icc/preproc_algstruct.h"
#include "gui/speechenh/icc/sigenh/sigenh.h"
#include "gui/speechenh/icc/splittereq/splittereq_algstruct.h"
#include "icc_gui_fixture.h"

namespace gui_speechenh_icc_icc_ini_text_test {

namespace
{

using Part = TovixAlgstructSpeechenhIcc::Part;

// The rule is one percent sign and 113 dashes, 114 characters in all. Both the expected main part
// and the expected phone section are built from it, so a change of its width in the writer breaks
// several tests at once.
const QString kRule = QStringLiteral("%") + QString(113, QLatin1Char('-'));

// Stands in for a part's own parameter object. Its whole section is one recognisable line, such as
// "% stub splitter", closed by CR LF like a real section, so the place of that line in the full
// text shows where the top asked the part for its section.
class PartStub final : public TovixAlgstructConfigIni
{
public:
    explicit PartStub(QString qName) : name(std::move(qName)) {}
    QString generateIniText() const override { return QStringLiteral("% stub ") + name + QStringLiteral("\r\n"); }
    QString name;
};

// Cuts the text at each CR LF. "a\r\nb\r\n" splits into "a", "b" and an empty rest; the rest
// proves that the last line was closed and is then dropped. An empty line before the end stays in
// the list as an empty entry, which is why the expected lists can end with one.
QStringList lines(const QString& text)
{
    QStringList list = text.split(QStringLiteral("\r\n"));
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one. On a text without the closing CR LF the failure is reported and
    // the unfinished last line is still removed.
    EXPECT_EQ(list.last(), QString()) << "the text ends with CR LF";
    list.removeLast();
    return list;
}

// The lines with the two that carry the moment of generation replaced by
// markers, after checking their form.
QStringList masked(const QString& text)
{
    QStringList list = lines(text);
    // Both patterns are anchored at each end, so the line must have exactly this form: "% Date of
    // generation: 05.11.2031" matches, a one-digit day or anything after the year does not.
    const QRegularExpression date(QStringLiteral("^% Date of generation: \\d\\d\\.\\d\\d\\.\\d{4}$"));
    const QRegularExpression time(QStringLiteral("^% Time of generation: \\d\\d:\\d\\d h$"));
    int iMasked = 0;
    // The loop variable is a reference, so the marker replaces the line in the list itself.
    for (QString& l : list)
        if (date.match(l).hasMatch())
            l = QStringLiteral("<date>"), ++iMasked;
        else if (time.match(l).hasMatch())
            l = QStringLiteral("<time>"), ++iMasked;
    // A date or time line in another form is left as it is and not counted, so the sum falls short
    // of 2 here, and the unmasked line also stays visible in the comparison that follows.
    EXPECT_EQ(iMasked, 2);
    return list;
}

// The line that starts with the prefix ("" when none, "<twice>" when two).
QString lineWith(const QString& text, const QString& prefix)
{
    // Starts as a null string, which serves as the sign for "nothing found yet". Callers rely on
    // it too: they test the result with isNull() when a line must be absent.
    QString found;
    for (const QString& l : lines(text))
        if (l.startsWith(prefix))
        {
            // A key written twice must not pass unnoticed, since the reader would keep just the
            // first of the two. The marker equals no expected line, so the caller's comparison
            // fails.
            if (!found.isNull())
                return QStringLiteral("<twice>");
            found = l;
        }
    return found;
}

// Adds to the ICC fixture the clean-up of the part factories. They are set through a static
// function and so belong to the class, not to one object, and would otherwise still be in place
// when the next test builds its top.
class IccIniText : public IccGuiTest
{
protected:
    void TearDown() override
    {
        for (Part p : {Part::SplitterEq, Part::AdditionalOutputs, Part::PhoneSigEnh})
            TovixAlgstructSpeechenhIcc::setPartFactory(p, nullptr);
        // The base goes last: it removes the plot tree, frees the top and checks that the root
        // memory context is empty. The parameter objects are locals of the test bodies, so they
        // are gone by then.
        IccGuiTest::TearDown();
    }
};

}  // namespace

// Every part off, two seat rows: the whole text, line by line.
TEST_F(IccIniText, HeaderMainParametersAndSeats)
{
    // The seat lines come before the lines that make() adds to switch every part off. With no part
    // there is no part section, and the text ends after the seat configuration.
    ASSERT_NE(make("NumRows = 2\r\nRow0NumTalkers = 2\r\nRow1NumTalkers = 1\r\nRow0NumListeners = 2\r\n"
                   "Row1NumListeners = 3\r\n"),
              nullptr);
    // plotParent() deletes the previous plot tree and returns a new root, so each parameter object
    // hangs its category into an empty tree.
    TovixAlgstructSpeechenhIcc object(ps, plotParent());
    // The blanks count. The frame shift stands in a field three wide ("=  64", "= 256"), the
    // channel counts in one two wide ("=  2"). The channel numbers come from the default
    // IccCounts. The last empty entry is the blank line that closes the seat block; lines() has
    // already dropped the rest after it.
    const QStringList kExpected = {
        kRule,
        "% ToVIX configuration file --- Settings of the in-car communication module",
        "% ",
        "% This file was automatically generated using the ToVIX ini file generation mechanism.",
        "% ",
        "<date>",
        "<time>",
        "% ToVIX version:      3.4.0",
        kRule,
        "",
        kRule,
        "% Module activation",
        kRule,
        "Active ICC = true",
        "",
        kRule,
        "% Enable ICC modules",
        kRule,
        "Enabled Preproc                  = false",
        "Enabled Feedbackest              = false",
        "Enabled Sigenh                   = false",
        "Enabled SplitterEq               = false",
        "Enabled Postproc                 = false",
        "Enabled AdditionalOutputs        = false",
        "Enabled FeedbackCancellationTest = false",
        "Enabled Phonesigenh              = false",
        "Enabled PostProcPhone            = false",
        "Enabled HwButtons                = false",
        "",
        kRule,
        "% ICC main parameters",
        kRule,
        "IccSampleRate          = 16000",
        "IccProcessingBandwidth = 8000",
        "",
        "% --- General filterbank parameters",
        "IccFrameShift          =  64",
        "IccFftOrder            = 256",
        "IccLowDelayFilterbanks = true",
        "",
        "% --- Filterbank decimation parameters",
        "FbDecEnabled        = false",
        "",
        "% --- Signal channels",
        "IccNumMicIn                    =  2",
        "IccNumMicInternal              =  2",
        "IccNumRefIn                    =  1",
        "IccNumRefFbEc                  =  1",
        "IccNumRefMusic                 =  0",
        "IccNumPhoneIn                  =  1",
        "IccNumLspOut                   =  2",
        "IccNumNetworkOut               =  1",
        "IccNumRecognizerOut            =  1",
        "IccNumPhoneLspOut              =  1",
        "IccNumExternalTalker           =  0",
        "IccNetwork Frameshift External = 64",
        "IccNetwork SampleRate External = 16000",
        "",
        "% --- Seat configuration",
        "NumRows           = 2",
        "Row0 NumTalkers   = 2",
        "Row1 NumTalkers   = 1",
        "Row0 NumListeners = 2",
        "Row1 NumListeners = 3",
        "",
    };
    // The lists are compared as a whole, so an extra, missing or moved line fails just as a wrong
    // value does.
    EXPECT_EQ(masked(object.generateIniText()), kExpected);
}

// Value forms: integers right-justified and never cut, floats in 'g' with
// six significant digits, the decimation lines only with decimation on.
TEST_F(IccIniText, ValueForms)
{
    ASSERT_NE(make(""), nullptr);
    // One object serves all the cases. They change the struct behind it after it was built, so
    // they hold only if generateIniText() reads the struct on each call and keeps no values from
    // its construction.
    TovixAlgstructSpeechenhIcc object(ps, plotParent());
    struct Case
    {
        const char* pcWhat;
        std::function<void(tTovixAlgCoreSpeechenhIcc*)> set;
        // Must fit one line only, or lineWith() returns its "<twice>" marker. That is why the
        // microphone case ends its prefix with a blank: "IccNumMicIn" alone would also match
        // "IccNumMicInternal".
        const char* pcPrefix;
        const char* pcLine;  // null: no line with the prefix
    };
    // The values sit at the edges of the format. 64 gets a leading blank in its field of three,
    // while 1024 is wider than the field and is written in full. 44100.5 and 7012.25 use all six
    // significant digits, and 3.37, which a float cannot hold exactly, still comes out as 3.37.
    const Case aCases[] = {
        {"frame shift 64", [](tTovixAlgCoreSpeechenhIcc* p) { p->iFrameshift = 64; }, "IccFrameShift",
         "IccFrameShift          =  64"},
        {"frame shift 1024", [](tTovixAlgCoreSpeechenhIcc* p) { p->iFrameshift = 1024; }, "IccFrameShift",
         "IccFrameShift          = 1024"},
        {"FFT 8192", [](tTovixAlgCoreSpeechenhIcc* p) { p->iFftOrder = 8192; }, "IccFftOrder",
         "IccFftOrder            = 8192"},
        {"8 loudspeakers", [](tTovixAlgCoreSpeechenhIcc* p) { p->iNumLspOut = 8; }, "IccNumLspOut",
         "IccNumLspOut                   =  8"},
        {"12 microphones", [](tTovixAlgCoreSpeechenhIcc* p) { p->iNumMicIn = 12; }, "IccNumMicIn ",
         "IccNumMicIn                    = 12"},
        {"22050 Hz", [](tTovixAlgCoreSpeechenhIcc* p) { p->fSampleRate = 22050.0f; }, "IccSampleRate",
         "IccSampleRate          = 22050"},
        {"44100.5 Hz", [](tTovixAlgCoreSpeechenhIcc* p) { p->fSampleRate = 44100.5f; }, "IccSampleRate",
         "IccSampleRate          = 44100.5"},
        {"bandwidth 7012.25", [](tTovixAlgCoreSpeechenhIcc* p) { p->fProcessingBandwidth = 7012.25f; },
         "IccProcessingBandwidth", "IccProcessingBandwidth = 7012.25"},
        {"external rate 8000", [](tTovixAlgCoreSpeechenhIcc* p) { p->fNetworkSampleRateExternal = 8000.0f; },
         "IccNetwork SampleRate External", "IccNetwork SampleRate External = 8000"},
        {"external frame shift 256", [](tTovixAlgCoreSpeechenhIcc* p) { p->iNetworkFrameshiftExternal = 256; },
         "IccNetwork Frameshift External", "IccNetwork Frameshift External = 256"},
        {"decimation off", [](tTovixAlgCoreSpeechenhIcc* p) { p->bFbDecEnabled = 0; }, "MainCutoffFreq", nullptr},
        {"decimation off", [](tTovixAlgCoreSpeechenhIcc* p) { p->bFbDecEnabled = 0; }, "DemoMode", nullptr},
        {"decimation on", [](tTovixAlgCoreSpeechenhIcc* p) { p->bFbDecEnabled = 1; p->fMainCutoffFreq = 6000.0f; },
         "MainCutoffFreq", "MainCutoffFreq      = 6000"},
        {"decimation on", [](tTovixAlgCoreSpeechenhIcc* p) { p->bFbDecEnabled = 1; p->fDecFactor = 3.37f; },
         "DecFactor", "DecFactor           = 3.37"},
        {"decimation on", [](tTovixAlgCoreSpeechenhIcc* p) { p->bFbDecEnabled = 1; p->iNumNeighboringBins = 2; },
         "NumNeighboringBins", "NumNeighboringBins  =   2"},
        {"decimation on", [](tTovixAlgCoreSpeechenhIcc* p) { p->bFbDecEnabled = 1; p->bDemoMode = 1; }, "DemoMode",
         "DemoMode            = true"},
    };
    // Each case starts again from this copy, so a value set by one case cannot show up in the
    // next. It is also written back after the last case, so that the teardown frees the top with
    // the fields it was built with.
    tTovixAlgCoreSpeechenhIcc saved = *ps;
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pcWhat);
        *ps = saved;
        c.set(ps);
        const QString line = lineWith(object.generateIniText(), QString::fromLatin1(c.pcPrefix));
        if (c.pcLine == nullptr)
        {
            // Asks for null and not just for empty, because null is what lineWith() returns when
            // no line has the prefix.
            EXPECT_TRUE(line.isNull()) << line.toStdString();
        }
        else
        {
            EXPECT_EQ(line, QString::fromLatin1(c.pcLine));
        }
    }
    *ps = saved;
    // With decimation the four lines follow the switch, then the empty line.
    ps->bFbDecEnabled = 1;
    const QStringList all = lines(object.generateIniText());
    // indexOf() looks for the entire line and gives -1 when it is missing, which the next check
    // catches before the index is used.
    const int i = all.indexOf(QStringLiteral("FbDecEnabled        = true"));
    ASSERT_GE(i, 0);
    // Keeps the accesses up to i + 5 inside the list.
    ASSERT_LT(i + 5, all.size());
    EXPECT_TRUE(all[i + 1].startsWith(QStringLiteral("MainCutoffFreq")));
    EXPECT_TRUE(all[i + 4].startsWith(QStringLiteral("DemoMode")));
    EXPECT_EQ(all[i + 5], QString());
    *ps = saved;
}

// Every part this top builds, and stand-ins for those that come from
// factories: the sections follow the seat configuration in the fixed order,
// the feedback-cancellation test's third.
TEST_F(IccIniText, PartSectionsInTheirOrder)
{
    const std::pair<Part, const char*> aStubs[] = {
        {Part::SplitterEq, "splitter"}, {Part::AdditionalOutputs, "addout"}, {Part::PhoneSigEnh, "phone"}};
    for (const auto& p : aStubs)
    {
        const QString name = QString::fromLatin1(p.second);
        // The factory has to be in place before the parameter object is built, since that is when
        // the parts are made. It holds the name by value because it is called long after this loop
        // turn has ended.
        TovixAlgstructSpeechenhIcc::setPartFactory(
            p.first, [name](tTovixAlgCoreSpeechenhIcc*, TovixPlotterCategory*) {
                return std::make_shared<PartStub>(name);
            });
    }
    writeIni("EnabledPreproc = true\r\nEnabledFeedbackest = true\r\nEnabledSigenh = true\r\n"
             "EnabledSplitterEq = true\r\nEnabledPostproc = true\r\nEnabledAdditionalOutputs = true\r\n"
             "EnabledFeedbackCancellationTest = true\r\nEnabledPhonesigenh = true\r\nEnabledPostProcPhone = true\r\n"
             "EnabledHwButtons = true\r\nNumRows = 1\r\nEnabledDecorrelation = true\r\n"
             "EnabledDecorrelationNoiseGenerator = true\r\n");
    ASSERT_NE(makeFromFile(), nullptr);
    ASSERT_NE(ps->psPostprocPhone, nullptr);
    ASSERT_NE(ps->psHwbuttons, nullptr);
    ASSERT_NE(ps->psFctest, nullptr);
    ASSERT_NE(ps->psPostprocPhone->psSynFB, nullptr);
    // The top writes the phone synthesis section from this flag. Turned off here, it must give the
    // "= false" that the literal phone section below expects.
    ps->psPostprocPhone->psSynFB->bActive = 0;
    TovixAlgstructSpeechenhIcc object(ps, plotParent());
    // Each accessor is checked first because the expected text is put together by calling through
    // these pointers.
    ASSERT_NE(object.preproc(), nullptr);
    ASSERT_NE(object.feedbackest(), nullptr);
    ASSERT_NE(object.sigenh(), nullptr);
    ASSERT_NE(object.postproc(), nullptr);
    ASSERT_NE(object.hwbuttons(), nullptr);
    ASSERT_NE(object.fctest(), nullptr);
    const QString text = object.generateIniText();
    // Cuts off the main part after its last seat line and the blank line. The searched text has 25
    // characters: 21 for "Row0 NumListeners = 2" and four for two CR LF pairs. With NumRows = 1
    // the first row is also the last.
    const QString main = text.left(text.indexOf(QStringLiteral("Row0 NumListeners = 2\r\n\r\n")) + 25);
    // When the search fails, indexOf() gives -1 and left() returns 24 characters, one too few to
    // end with the 25 searched for, so the test stops here.
    ASSERT_TRUE(main.endsWith(QStringLiteral("Row0 NumListeners = 2\r\n\r\n")));
    const QString kPhone = kRule + "\r\n% ICC module: synthesis filterbank phone signals\r\n" + kRule +
                           "\r\nActive PhonePreproc  = false\r\n";
    // The main part is taken from the text itself, so its date and time need no masking. What is
    // tested is all that follows: each section exactly as its object writes it, in this order,
    // with nothing between them or after the last.
    const QString expected = main + object.preproc()->writeIniSection() + object.feedbackest()->writeIniSection() +
                             object.fctest()->writeIccFcTestIniSection() + object.sigenh()->generateIniText() + "% stub splitter\r\n" +
                             object.postproc()->generateIniText() + "% stub addout\r\n% stub phone\r\n" + kPhone +
                             object.hwbuttons()->writeIniSection();
    EXPECT_EQ(text, expected);
}

// The text read back by the real reader into a fresh top (every part this
// top builds, values away from their defaults), written again: identical
// but for the moment of generation, with no warning on the way.
TEST_F(IccIniText, RoundTripThroughTheReader)
{
    // The sample rate and frame shift differ from the 16000 and 64 that makeFromFile() passes to
    // the init call; the file has to win, which the check for 22050 and 128 in the first text
    // confirms.
    writeIni("ActiveICC = false\r\nEnabledPreproc = true\r\nEnabledFeedbackest = true\r\nEnabledSigenh = true\r\n"
             "EnabledSplitterEq = true\r\nEnabledPostproc = true\r\nEnabledAdditionalOutputs = true\r\n"
             "EnabledPhonesigenh = true\r\nEnabledPostProcPhone = true\r\nEnabledHwButtons = true\r\n"
             "ActivePhonePreproc = false\r\n"
             "IccSampleRate = 22050\r\nIccProcessingBandwidth = 7000\r\nIccFrameShift = 128\r\n"
             "IccFftOrder = 512\r\nIccLowDelayFilterbanks = false\r\n"
             "FbDecEnabled = true\r\nMainCutoffFreq = 5000\r\nDecFactor = 2.5\r\nNumNeighboringBins = 1\r\n"
             "DemoMode = true\r\n"
             "IccNumRefFbEc = 1\r\nIccNumRefMusic = 1\r\nIccNumExternalTalker = 1\r\n"
             "IccNetworkFrameshiftExternal = 80\r\nIccNetworkSampleRateExternal = 8000\r\n"
             "NumRows = 2\r\nRow0NumTalkers = 2\r\nRow1NumTalkers = 1\r\nRow0NumListeners = 1\r\n"
             "Row1NumListeners = 3\r\n");
    IccCounts counts;
    // The counts are arguments of the init call and appear in the text, so the second top must be
    // built with the same ones or the two texts would differ.
    counts.iMics = 3;
    counts.iRefs = 2;
    ASSERT_NE(makeFromFile(counts), nullptr);
    QString first;
    {
        // The block ends the object's life before the plot tree is dropped and before
        // makeFromFile() frees the top it points to.
        TovixAlgstructSpeechenhIcc object(ps, plotParent());
        first = object.generateIniText();
    }
    dropPlotTree();
    // Without this check the comparison could pass for the wrong reason: a value ignored on
    // reading would fall back to its default in both texts, and they would still be equal.
    for (const char* pcLine : {"Active ICC = false", "IccSampleRate          = 22050", "IccFrameShift          = 128",
                               "FbDecEnabled        = true", "DecFactor           = 2.5", "Row1 NumListeners = 3",
                               "Enabled HwButtons                = true", "Active PhonePreproc  = false"})
        EXPECT_TRUE(lines(first).contains(QString::fromLatin1(pcLine))) << pcLine;
    // The written keys contain blanks ("Active ICC") where the first file had none ("ActiveICC"),
    // so the round trip also needs the reader to take both spellings as the same key.
    writeIni(first.toStdString());
    // Created only now, so that messages from the first start, with the handwritten file, are not
    // counted.
    MessageCapture messages;
    ASSERT_NE(makeFromFile(counts), nullptr) << messages.dump();
    TovixAlgstructSpeechenhIcc again(ps, plotParent());
    EXPECT_EQ(masked(again.generateIniText()), masked(first));
    // The ICC's own reader finds nothing to complain about.
    EXPECT_EQ(messages.count("speechenh_icc.ini", 2) + messages.count("speechenh_icc.ini", 3), 0) << messages.dump();
}

// The pre-/de-emphasis section count survives a save without an analysis
// filterbank: the synthesis filterbanks read it too, so the top writes it
// after the parts (it fell back to 1 on the next start before).
TEST_F(IccIniText, EmphasisSectionsSurviveWithoutAnAnalysisFilterbank)
{
    writeIni("EnabledPreproc = false\r\nEnabledFeedbackest = false\r\nEnabledSigenh = false\r\n"
             "EnabledSplitterEq = false\r\nEnabledPostproc = true\r\nEnabledAdditionalOutputs = false\r\n"
             "EnabledPhonesigenh = false\r\nEnabledPostProcPhone = false\r\nPreDeEmphaseNumBiquads = 3\r\n");
    IccCounts counts;
    ASSERT_NE(makeFromFile(counts), nullptr);
    ASSERT_NE(ps->psPostproc, nullptr);
    // Shows that the 3 reached the first top; otherwise a later mismatch could not be put down to
    // the writer.
    EXPECT_EQ(ps->iPreDeEmphaseNumBiquads, 3);
    QString first;
    {
        TovixAlgstructSpeechenhIcc object(ps, plotParent());
        first = object.generateIniText();
    }
    dropPlotTree();
    // simplified() folds runs of blanks into one, which leaves the column padding open. The value
    // still has to match, and the key must occur exactly once because lineWith() marks a second
    // one.
    EXPECT_EQ(lineWith(first, QStringLiteral("PreDeEmphaseNumBiquads")).simplified(),
              QStringLiteral("PreDeEmphaseNumBiquads = 3"));
    writeIni(first.toStdString());
    ASSERT_NE(makeFromFile(counts), nullptr);
    EXPECT_EQ(ps->iPreDeEmphaseNumBiquads, 3);
    TovixAlgstructSpeechenhIcc again(ps, plotParent());
    EXPECT_EQ(masked(again.generateIniText()), masked(first));
}

// With the factories the application installs, every part's own object
// writes its section in the fixed order, and the whole text read back by the
// real reader into a fresh top comes out identical, without a warning.
TEST_F(IccIniText, RealPartObjectsWriteTheirSectionsAndRoundTrip)
{
    installIccFamilyParameterObject();
    // The lines passed in come first and the reader keeps the first of equal keys, so
    // "EnabledPhonesigenh = true" and "EnabledPostProcPhone = true" win over the "false" lines
    // that iccWithFctest() adds after them.
    writeIni(iccWithFctest("EnabledPreproc = true\r\nEnabledFeedbackest = true\r\nEnabledSigenh = true\r\n"
                           "EnabledSplitterEq = true\r\nEnabledPostproc = true\r\n"
                           "EnabledAdditionalOutputs = true\r\nEnabledPhonesigenh = true\r\n"
                           "EnabledPostProcPhone = true\r\nEnabledHwButtons = true\r\nNumRows = 1\r\n"));
    ASSERT_NE(makeFromFile(), nullptr);
    ASSERT_NE(ps->psSplitterEq, nullptr);
    ASSERT_NE(ps->psAddoutput, nullptr);
    ASSERT_NE(ps->psPhonesigenh, nullptr);
    ASSERT_NE(ps->psFctest, nullptr);
    QString first;
    {
        TovixAlgstructSpeechenhIcc object(ps, plotParent());
        // part() hands out a common base, so the cast gives null both for a part that was not
        // built and for one made by some other factory. The checks below cover the two cases
        // together.
        auto* pSplitter = dynamic_cast<TovixAlgstructSpeechenhIccSplittereq*>(object.part(Part::SplitterEq));
        auto* pAddout = dynamic_cast<TovixAlgstructSpeechenhIccAddout*>(object.part(Part::AdditionalOutputs));
        auto* pPhone = dynamic_cast<TovixAlgstructSpeechenhIccPhoneSigEnh*>(object.part(Part::PhoneSigEnh));
        ASSERT_NE(pSplitter, nullptr);
        ASSERT_NE(pAddout, nullptr);
        ASSERT_NE(pPhone, nullptr);
        EXPECT_EQ(pSplitter->category()->getParent(), object.category());
        ASSERT_NE(object.preproc(), nullptr);
        ASSERT_NE(object.feedbackest(), nullptr);
        ASSERT_NE(object.sigenh(), nullptr);
        ASSERT_NE(object.postproc(), nullptr);
        ASSERT_NE(object.fctest(), nullptr);
        ASSERT_NE(object.hwbuttons(), nullptr);
        const QString splitter = pSplitter->generateIniText();
        const QString addout = pAddout->generateIniText();
        const QString phone = pPhone->generateIniText();
        // An empty section would slip through the search for the joined text below, as joining it
        // changes nothing. The titles prove that each of these three really wrote something.
        EXPECT_TRUE(splitter.contains(QStringLiteral("ICC module: splitter and equalizer")));
        EXPECT_TRUE(addout.contains(QStringLiteral("ICC module: additional outputs")));
        EXPECT_TRUE(phone.contains(QStringLiteral("ICC module: phone signal enhancement")));
        first = object.generateIniText();
        const QString tail = object.preproc()->writeIniSection() + object.feedbackest()->writeIniSection() +
                             object.fctest()->writeIccFcTestIniSection() + object.sigenh()->generateIniText() +
                             splitter + object.postproc()->generateIniText() + addout + phone;
        // Searching for the joined sections as one piece proves their order and that nothing
        // stands between them. The result must be above 0: -1 means not found, and 0 would mean
        // that no main part comes first.
        const int iAt = first.indexOf(tail);
        ASSERT_GT(iAt, 0) << "the part sections follow the main part in their order";
        // What lies between the phone section and the hardware buttons is not compared here; only
        // the end of the text is.
        EXPECT_TRUE(first.mid(iAt + tail.size()).endsWith(object.hwbuttons()->writeIniSection()));
    }
    dropPlotTree();
    writeIni(first.toStdString());
    MessageCapture messages;
    ASSERT_NE(makeFromFile(), nullptr) << messages.dump();
    TovixAlgstructSpeechenhIcc again(ps, plotParent());
    ASSERT_NE(again.part(Part::SplitterEq), nullptr);
    ASSERT_NE(again.part(Part::AdditionalOutputs), nullptr);
    ASSERT_NE(again.part(Part::PhoneSigEnh), nullptr);
    EXPECT_EQ(masked(again.generateIniText()), masked(first));
    EXPECT_EQ(messages.count("speechenh_icc.ini", 2) + messages.count("speechenh_icc.ini", 3), 0) << messages.dump();
}

// The run switches of the parts and their sub-modules and the hardware
// buttons' GPIO files, each away from its default (older spellings in the
// first file), written by the real writers and read back by the real reader
// into a fresh top: every value comes back, the text is the same.
TEST_F(IccIniText, RunSwitchesAndButtonFilesRoundTripThroughTheReader)
{
    installIccFamilyParameterObject();
    writeIni("EnabledPreproc = true\r\nEnabledPostproc = true\r\nEnabledAdditionalOutputs = true\r\n"
             "EnabledPhonesigenh = true\r\nEnabledPostProcPhone = true\r\nEnabledHwButtons = true\r\nNumRows = 1\r\n"
             "ActivePreproc = false\r\nActivePreprocMicSignalAna = false\r\nActivePreprocRefSignalAna = false\r\n"
             "ActivePreprocCalibration = false\r\nActivePreprocMicHighpass = false\r\n"
             "ActivePreprocMicAnaFB = false\r\nActivePreprocBeamformer = false\r\nActivePreprocRefAnaFB = false\r\n"
             "ActivePreprocPhoneAnaFB = false\r\nActiveRefSigSel = false\r\nPreProcFixedbfSigSelActive = false\r\n"
             "ActivePostproc = false\r\nActivePostprocSynFBLspOut = false\r\nActivePostprocDelay = true\r\n"
             "ActivePostprocPreproc = false\r\nActiveAdditionalOutputs = false\r\nActiveSynFbPhoneOut = false\r\n"
             "ActiveSynFbRecognizerOut = false\r\nActiveSynFBPhone = false\r\n"
             "IccHwbuttonsNumButtons = 2\r\nIccHwbuttonsGpioRoot = /nonexistent/tovix_gpio\r\n"
             "IccHwbuttonsPin0 = 17\r\nIccHwbuttonsPinName0 = gpio17\r\nIccHwbuttonsPin1 = 4\r\n"
             "IccHwbuttonsPinName1 = button_B\r\n");
    // Gathers 21 run flags in a fixed order so that two tops can be compared in one step. It
    // follows the pointers unchecked, so it may only be used on a top that has the pre-processing,
    // post-processing, additional outputs and phone synthesis enabled.
    const auto switches = [](const tTovixAlgCoreSpeechenhIcc* p) {
        const tTovixAlgCoreSpeechenhIccPreproc* P = p->psPreproc;
        const tTovixAlgCoreSpeechenhIccPostproc* Q = p->psPostproc;
        const tTovixAlgCoreSpeechenhIccAddoutput* A = p->psAddoutput;
        return std::vector<int>{P->bActive, P->psSiganaMic->bActive, P->psSiganaRef->bActive,
                                P->psCalibration->bActive, P->psHighpassMic->bActive, P->psAnaFBMic->bActive,
                                P->psFixedbf->bActive, P->psAnaFBRef->bActive, P->psAnaFBPhone->bActive,
                                P->psRefSigSel->bActive, P->psFixedbf->psSigSel->bActive, Q->bActive,
                                Q->psSynFB->bActive, Q->psDelay->bActive, Q->psPreproc->bActive,
                                Q->psPreproc->psHighpass->bActive, Q->psPreproc->psAnaFB->bActive, A->bActive,
                                A->psSynFbPhoneOut->bActive, A->psSynFbRecognizerOut->bActive,
                                p->psPostprocPhone->psSynFB->bActive};
    };
    // The single 1 is the fourteenth entry, the post-processing delay, which the file switches on
    // while the other entries are off. The three entries after it are the post-processing's own
    // pre-processing, its highpass and its analysis filterbank; the file names just the first, and
    // all three are expected off.
    const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_NE(makeFromFile(), nullptr);
    // Makes sure that the handwritten file set each flag before the saved text is tested.
    ASSERT_EQ(switches(ps), expected);
    QString first;
    {
        TovixAlgstructSpeechenhIcc object(ps, plotParent());
        first = object.generateIniText();
    }
    dropPlotTree();
    // The leading blanks are part of the lines, three for each level of nesting. Two lines show
    // what the writer changes: "ActiveSynFBPhone" comes back as "Active PhonePreproc", and the
    // GPIO folder gains quotes and a closing slash.
    for (const char* pcLine : {"Active Preproc = false", "   Active Preproc Beamformer = false",
                               "      Pre Proc Fixedbf SigSel Active = false", "   Active Postproc SynFBLspOut = false",
                               "   Active Postproc Delay     = true", "Active AdditionalOutputs = false",
                               "   Active SynFbRecognizerOut  = false", "Active PhonePreproc  = false",
                               "IccHwbuttons GpioRoot           = \"/nonexistent/tovix_gpio/\"",
                               "IccHwbuttons Pin1     = 4", "IccHwbuttons PinName1 = button_B"})
        EXPECT_TRUE(lines(first).contains(QString::fromLatin1(pcLine))) << pcLine;
    writeIni(first.toStdString());
    ASSERT_NE(makeFromFile(), nullptr);
    EXPECT_EQ(switches(ps), expected);
    const tTovixAlgCoreSpeechenhIccHwbuttons* H = ps->psHwbuttons;
    ASSERT_NE(H, nullptr);
    // Fatal, because the pin and name arrays are indexed with 0 and 1 below.
    ASSERT_EQ(H->iNumButtons, 2);
    // The quotes are gone again and the slash is there once: reading back a folder that already
    // ends in a slash must not add another.
    EXPECT_STREQ(H->pcGpioRoot, "/nonexistent/tovix_gpio/");
    // The two buttons have different pins and names, so entries that changed places would be
    // noticed.
    EXPECT_EQ(H->piPin[0], 17);
    EXPECT_EQ(H->piPin[1], 4);
    EXPECT_STREQ(H->ppcPinName[0], "gpio17");
    EXPECT_STREQ(H->ppcPinName[1], "button_B");
    TovixAlgstructSpeechenhIcc again(ps, plotParent());
    EXPECT_EQ(masked(again.generateIniText()), masked(first));
}

}  // namespace gui_speechenh_icc_icc_ini_text_test
