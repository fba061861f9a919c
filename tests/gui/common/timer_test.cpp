// The timer's INI section: its literal lines, the seconds text that reads
// back to every frame, and a round trip through the timer's init.

#include "gui/common/timer.h"

#include "core/common/timer.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "ini/ini_text.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace gui_common_timer_test {

namespace
{

// One frame is 64 / 44100 s, about 1.45 ms, so one second is 689.0625 frames and most decimal
// times fall between two frames.
const int kF = 64;
const float kFs = 44100.0f;

class TimerSection : public ::testing::Test
{
protected:
    // Three nested contexts, each initialised under the one before. Their names become the front
    // of an event's stored path, so "Sub.pfGains[3]" is held as
    // "Tovix.Algcore.Syssim.Sub.pfGains[3]" while the written section shows the part after
    // "Syssim.".
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        psAlgcore = TovixAlgCoreMemmanInit(psRoot, "Algcore", "Algorithmic core");
        psParent = TovixAlgCoreMemmanInit(psAlgcore, "Syssim", "System simulation");
        ASSERT_NE(psParent, nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // Innermost first, the reverse of SetUp. The timers are initialised with psParent, so a
        // test has to free them before its body ends.
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psParent), 0);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psAlgcore), 0);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // Writes the text to a new numbered file, so a second load in the same test does not overwrite
    // the first. The caller owns the returned configuration. The write is checked with EXPECT
    // because ASSERT needs a function returning void.
    tTovixAlgCoreConfig* load(const QString& text)
    {
        const QString path = dir.filePath(QStringLiteral("timer%1.ini").arg(iFile++));
        EXPECT_TRUE(writeIniFile(path, text));
        return TovixAlgCoreConfigLoad(path.toUtf8().constData());
    }
    // The configuration is freed as soon as init returns, so whatever a test reads from the timer
    // afterwards has to be held by the timer itself. A failed init is not reported here: callers
    // check for null.
    tTovixAlgCoreCommonTimer* create(const QString& text, const char* pcPrefix = "")
    {
        tTovixAlgCoreConfig* psConfig = load(text);
        tTovixAlgCoreCommonTimer* ps =
            TovixAlgCoreCommonTimerInit(psParent, nullptr, psConfig, "", "", pcPrefix, kF, kFs);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    QTemporaryDir dir;
    int iFile = 0;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreMemManagement* psAlgcore = nullptr;
    tTovixAlgCoreMemManagement* psParent = nullptr;
};

}  // namespace

// The layout of the section: activation, then per event its comment line
// and keys, paths relative to the parent, no blank lines between events.
TEST_F(TimerSection, LinesFollowTheLayout)
{
    // The module switch and the scale of event 0 are left out on purpose; the expected text shows
    // their defaults, true and scale_linear.
    tTovixAlgCoreCommonTimer* ps = create(QStringLiteral(
        "Timer0Active = true\nTimer0TimeInSeconds = 1\nTimer0ValueToBeChanged = Sub.bOn\nTimer0DataType = bool\n"
        "Timer0NewValue = true\n"
        "Timer1Active = false\nTimer1TimeInSeconds = 0.5\nTimer1ValueToBeChanged = cWeight\n"
        "Timer1DataType = complex\nTimer1Scale = scale_db\nTimer1NewValue.re = 0.25\nTimer1NewValue.im = -3\n"));
    ASSERT_NE(ps, nullptr);
    // The timer was initialised with an empty prefix, so the "Sys" in the lines comes from this
    // argument alone. The indent goes before every line except the blank one.
    const QString text = writeTimerIniSection(ps, QStringLiteral("   "), QStringLiteral("Sys"));
    EXPECT_EQ(text, QStringLiteral("   % --- Module activation \r\n"
                                   "   Sys Timer Active = true\r\n"
                                   "\r\n"
                                   "   % --- Settings of event 0\r\n"
                                   "   Sys Timer 0 Active            = true\r\n"
                                   "   Sys Timer 0 TimeInSeconds     = 1\r\n"
                                   "   Sys Timer 0 ValueToBeChanged  = Sub.bOn\r\n"
                                   "   Sys Timer 0 DataType          = bool\r\n"
                                   "   Sys Timer 0 Scale             = scale_linear\r\n"
                                   "   Sys Timer 0 NewValue          = true\r\n"
                                   "   % --- Settings of event 1\r\n"
                                   "   Sys Timer 1 Active            = false\r\n"
                                   "   Sys Timer 1 TimeInSeconds     = 0.5\r\n"
                                   "   Sys Timer 1 ValueToBeChanged  = cWeight\r\n"
                                   "   Sys Timer 1 DataType          = complex\r\n"
                                   "   Sys Timer 1 Scale             = scale_db\r\n"
                                   "   Sys Timer 1 NewValue.re       = 0.25\r\n"
                                   "   Sys Timer 1 NewValue.im       = -3\r\n"))
        << text.toStdString();
    EXPECT_EQ(TovixAlgCoreCommonTimerFree(ps), 0);
}

// Times are written with two significant digits where that reads back to
// the event's frame (1 s as "1"), with more where it does not: 123.4 s is
// written as "123.4", not "1.2e+02" (that would move the event to 120 s).
// Every frame of a long range at several rates reads back exactly.
TEST_F(TimerSection, SecondsTextReadsBackToTheFrame)
{
    // Frame 689 starts at 689 * 64 / 44100 = 0.99991 s. The short text "1" is good enough because
    // 1 s is 689.06 frames, which gives 689 again.
    EXPECT_EQ(timerSecondsText(689, kF, kFs), QStringLiteral("1"));
    const int iFrame = TovixAlgCoreCommonTimerSecondsToFrame(123.4f, kF, kFs);
    // 123.4 * 44100 / 64 = 85030.3, whereas 120 s would be near frame 82687.
    EXPECT_EQ(iFrame, 85030);
    EXPECT_EQ(timerSecondsText(iFrame, kF, kFs), QStringLiteral("123.4"));
    EXPECT_EQ(timerSecondsText(0, kF, kFs), QStringLiteral("0"));
    struct Rate
    {
        int frameshift;
        float fs;
    };
    // Steps by one frame up to 20000, negative frames included, then by 997 to keep the run short.
    // The far end tests float precision: at 64/44100 the last frames lie near 4350 s, where
    // neighbouring floats are about 0.49 ms apart, a third of a frame.
    for (const Rate r : {Rate{64, 44100.0f}, Rate{128, 16000.0f}, Rate{48, 48000.0f}, Rate{100, 22050.0f}})
        for (int f = -2000; f < 3000000; f += (f < 20000 ? 1 : 997))
        {
            const std::string s = timerSecondsText(f, r.frameshift, r.fs).toStdString();
            // ASSERT stops at the first bad frame instead of printing thousands of failures.
            ASSERT_EQ(TovixAlgCoreCommonTimerSecondsToFrame(float(std::stod(s)), r.frameshift, r.fs), f)
                << s << " at " << r.frameshift << "/" << r.fs;
        }
}

// Written and read back through the timer's init, every event keeps its
// switch, frame, path, type, scale and value.
TEST_F(TimerSection, SectionRoundTripsThroughInit)
{
    // The five events cover each of the types float, int, complex, char and bool, and spell the
    // switch as true, 0, t and 1. Events 1 and 3 give no scale. The module switch is false because
    // a missing one reads as true, so only false shows that it was really written and read.
    tTovixAlgCoreCommonTimer* psWriter = create(QStringLiteral(
        "SimTimerActive = false\n"
        "SimTimer0Active = true\nSimTimer0TimeInSeconds = 123.4\nSimTimer0ValueToBeChanged = fGain\n"
        "SimTimer0DataType = float\nSimTimer0Scale = scale_db\nSimTimer0NewValue = -6.25\n"
        "SimTimer1Active = 0\nSimTimer1TimeInSeconds = 0.37\nSimTimer1ValueToBeChanged = Sub.pfGains[3]\n"
        "SimTimer1DataType = int\nSimTimer1NewValue = -17\n"
        "SimTimer2Active = t\nSimTimer2TimeInSeconds = 2.5\nSimTimer2ValueToBeChanged = cWeight\n"
        "SimTimer2DataType = complex\nSimTimer2Scale = scale_power\nSimTimer2NewValue.re = 1e-06\n"
        "SimTimer2NewValue.im = 12.5\n"
        "SimTimer3Active = 1\nSimTimer3TimeInSeconds = 0\nSimTimer3ValueToBeChanged = cLetter\n"
        "SimTimer3DataType = char\nSimTimer3NewValue = Z\n"
        "SimTimer4Active = 1\nSimTimer4TimeInSeconds = 7\nSimTimer4ValueToBeChanged = bOn\n"
        "SimTimer4DataType = bool\nSimTimer4Scale = scale_dbps\nSimTimer4NewValue = false\n"),
                                                "Sim");
    ASSERT_NE(psWriter, nullptr);
    QString text = iniFileHeader(QStringLiteral("Timer test"));
    text += writeTimerIniSection(psWriter, QString(), QStringLiteral("Sim"));
    // Starts after the writer's init, so only warnings from reading the generated section are
    // counted.
    MessageCapture capture;
    // The same "Sim" prefix finds the keys although the written form has spaces ("Sim Timer 0
    // Active") and the text above has none ("SimTimer0Active").
    tTovixAlgCoreCommonTimer* psReader = create(text, "Sim");
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
    EXPECT_EQ(psReader->bActive, 0);
    int n = 0;
    const tTovixAlgCoreCommonTimerEvent* w = psWriter->psEventFirst;
    const tTovixAlgCoreCommonTimerEvent* r = psReader->psEventFirst;
    // Ends with the shorter list, so the checks after the loop are needed to show that both lists
    // held exactly five events.
    for (; w != nullptr && r != nullptr; w = w->psNext, r = r->psNext, ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(r->bActive, w->bActive);
        EXPECT_EQ(r->iFrame, w->iFrame);
        EXPECT_STREQ(r->pcValueToBeChanged, w->pcValueToBeChanged);
        EXPECT_EQ(r->iDataType, w->iDataType);
        EXPECT_EQ(r->iScale, w->iScale);
        // Compares the whole value byte by byte, without tolerance: 1e-06 has no exact float form,
        // so its text must carry enough digits to give the same bits.
        EXPECT_EQ(std::memcmp(&r->uValue, &w->uValue, sizeof(r->uValue)), 0);
    }
    EXPECT_EQ(n, 5);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(r, nullptr);
    // The loop only compares reader with writer. These fixed values also catch a mistake that both
    // would share.
    EXPECT_EQ(psWriter->psEventFirst->iFrame, 85030);
    EXPECT_STREQ(psWriter->psEventFirst->psNext->pcValueToBeChanged, "Tovix.Algcore.Syssim.Sub.pfGains[3]");
    TovixAlgCoreCommonTimerFree(psReader);
    TovixAlgCoreCommonTimerFree(psWriter);
}

}  // namespace gui_common_timer_test
