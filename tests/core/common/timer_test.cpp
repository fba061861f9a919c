#include "core/common/timer.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/runtime/sal_access.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_timer_test {

namespace
{

const int kF = 64;
const float kFs = 44100.0f;

// Values of the parent module that events may change.
struct tTarget
{
    T_BOOL bSwitch;
    T_INT iMode;
    T_FLOAT fGain;    // linear, limits 0 .. 10
    tTovixAlgCoreComplex cWeight;
    char cLetter;
    T_FLOAT pfGains[4];
    T_FLOAT fLocked;  // not writable
    T_FLOAT fSub;     // in a child module
    T_FLOAT fOther;   // in a sibling of the parent
};

std::vector<std::string> g_requests;
void collectRequest(const char* pcText)
{
    g_requests.emplace_back(pcText);
}

// Every reading two seconds after the last: the rate limiters let every
// message through.
int64_t g_clock = 1;
int64_t steppingClock()
{
    g_clock += 2000000000;
    return g_clock;
}

int add(void* pv, tTovixAlgCoreMemManagement* psMem, const char* pcName, TovixAlgCoreSalDataType eType,
        TovixAlgCoreSalScale eScale = TOVIX_SAL_SCALE_LINEAR, int iSize = 0)
{
    const tTovixAlgCoreSalDim sDim{TOVIX_SAL_AXIS_CHANNEL, iSize};
    return TovixAlgCoreSalAddSignal(pv, psMem, pcName, pcName, kFs, kF, TOVIX_SAL_KIND_PARAMETER, eType, eScale,
                                    TOVIX_SAL_DOMAIN_TIME, iSize > 0 ? 1 : 0, iSize > 0 ? &sDim : nullptr);
}

}  // namespace

class TimerTest : public FilterTest
{
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        psAlgcore = TovixAlgCoreMemmanInit(psRoot, "Algcore", "Algorithmic core");
        psOther = TovixAlgCoreMemmanInit(psAlgcore, "Other", "Other module");
        psParent = TovixAlgCoreMemmanInit(psAlgcore, "Syssim", "System simulation");
        psChild = TovixAlgCoreMemmanInit(psParent, "Sub", "Child module");
        ASSERT_NE(psChild, nullptr);
        target = tTarget{};
        ASSERT_EQ(add(&target.bSwitch, psParent, "bSwitch", TOVIX_SAL_TYPE_BOOL), 0);
        ASSERT_EQ(add(&target.iMode, psParent, "iMode", TOVIX_SAL_TYPE_INT), 0);
        ASSERT_EQ(add(&target.fGain, psParent, "fGain", TOVIX_SAL_TYPE_FLOAT), 0);
        ASSERT_EQ(add(&target.cWeight, psParent, "cWeight", TOVIX_SAL_TYPE_COMPLEX), 0);
        ASSERT_EQ(add(&target.cLetter, psParent, "cLetter", TOVIX_SAL_TYPE_CHAR), 0);
        ASSERT_EQ(add(target.pfGains, psParent, "pfGains", TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, 4), 0);
        ASSERT_EQ(add(&target.fLocked, psParent, "fLocked", TOVIX_SAL_TYPE_FLOAT), 0);
        ASSERT_EQ(add(&target.fSub, psChild, "fSub", TOVIX_SAL_TYPE_FLOAT), 0);
        ASSERT_EQ(add(&target.fOther, psOther, "fOther", TOVIX_SAL_TYPE_FLOAT), 0);
        tTovixAlgCoreSalEntry* psGain = TovixAlgCoreSalFindInContext(psParent, "fGain");
        TovixAlgCoreSalSetMinValue(psGain, 0.0f, TOVIX_SAL_SCALE_LINEAR);
        TovixAlgCoreSalSetMaxValue(psGain, 10.0f, TOVIX_SAL_SCALE_LINEAR);
        TovixAlgCoreSalFindInContext(psParent, "fLocked")->cAccess &= ~TOVIX_SAL_ACCESS_WRITE;
        g_requests.clear();
        TovixAlgCoreSetGuiRequestReceiver(&collectRequest);
        TovixAlgCoreMessageSetClock(&steppingClock);
    }
    void TearDown() override
    {
        TovixAlgCoreMessageSetClock(nullptr);
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        for (tTovixAlgCoreMemManagement* ps : {psChild, psParent, psOther, psAlgcore})
            EXPECT_EQ(TovixAlgCoreMemmanDeinit(ps), 0);
        FilterTest::TearDown();
    }
    tTovixAlgCoreCommonTimer* create(const std::string& ini, const char* pcModuleKey = "",
                                     const char* pcKeyPrefix = "")
    {
        tTovixAlgCoreConfig* psConfig = loadConfigText(ini);
        tTovixAlgCoreCommonTimer* ps =
            TovixAlgCoreCommonTimerInit(psParent, psRootProfiler, psConfig, pcModuleKey, "", pcKeyPrefix, kF, kFs);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    static int countEvents(const tTovixAlgCoreCommonTimer* ps)
    {
        int n = 0;
        for (const tTovixAlgCoreCommonTimerEvent* e = ps->psEventFirst; e != nullptr; e = e->psNext)
            ++n;
        return n;
    }
    // One event's keys.
    static std::string event(int n, const std::string& time, const std::string& path, const std::string& type,
                             const std::string& value, const std::string& extra = "")
    {
        const std::string k = "Timer" + std::to_string(n);
        std::string s = k + "Active = true\n" + k + "TimeInSeconds = " + time + "\n" + k + "ValueToBeChanged = " +
                        path + "\n" + k + "DataType = " + type + "\n";
        if (type == "complex")
        {
            const size_t blank = value.find(' ');
            s += k + "NewValue.re = " + value.substr(0, blank) + "\n" + k + "NewValue.im = " + value.substr(blank + 1) +
                 "\n";
        }
        else
        {
            s += k + "NewValue = " + value + "\n";
        }
        return s + extra;
    }

    tTovixAlgCoreMemManagement* psAlgcore = nullptr;
    tTovixAlgCoreMemManagement* psOther = nullptr;
    tTovixAlgCoreMemManagement* psParent = nullptr;
    tTovixAlgCoreMemManagement* psChild = nullptr;
    tTarget target{};
};

// An event at 1 s (fs 44100 Hz, frame shift 64) fires when the counter
// reaches int(44100 / 64) = 689: not in the frames 0 .. 688.
TEST_F(TimerTest, EventAtOneSecondFiresAtFrame689)
{
    EXPECT_EQ(TovixAlgCoreCommonTimerSecondsToFrame(1.0f, kF, kFs), 689);
    EXPECT_EQ(TovixAlgCoreCommonTimerSecondsToFrame(2.0f, kF, kFs), 1378);
    EXPECT_EQ(TovixAlgCoreCommonTimerSecondsToFrame(-1.0f, kF, kFs), -689);
    EXPECT_EQ(TovixAlgCoreCommonTimerSecondsToFrame(NAN, kF, kFs), 0);
    tTovixAlgCoreCommonTimer* ps = create("TimerActive = true\n" + event(0, "1", "fGain", "float", "2.5"));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    ASSERT_EQ(countEvents(ps), 1);
    EXPECT_EQ(ps->psEventFirst->iFrame, 689);
    EXPECT_STREQ(ps->psEventFirst->pcValueToBeChanged, "Tovix.Algcore.Syssim.fGain");
    for (int f = 0; f < 689; ++f)
    {
        TovixAlgCoreCommonTimerProcess(ps);
        ASSERT_EQ(target.fGain, 0.0f) << f;
    }
    EXPECT_EQ(ps->iFrameCounter, 689);
    MessageCapture capture;
    TovixAlgCoreCommonTimerProcess(ps);
    EXPECT_EQ(target.fGain, 2.5f);
    EXPECT_EQ(ps->psEventNext, nullptr);
    EXPECT_TRUE(capture.contains("Timer event to next event!", TOVIX_MESSAGE_INFO));
    EXPECT_EQ(g_requests, std::vector<std::string>{"Tovix.Algcore.Syssim"});
    TovixAlgCoreCommonTimerFree(ps);
}

// Every data type the events know, a scale conversion, an array element and
// a value in a child module; events at 0 s fire in the first frame, several
// in one frame, and an event earlier than its predecessor right after it.
TEST_F(TimerTest, ValuesOfEveryTypeAreWrittenInOrder)
{
    const std::string ini = event(0, "0", "bSwitch", "bool", "true") + event(1, "0", "iMode", "int", "-7") +
                            event(2, "0", "iMode", "i", "-8") + event(3, "0.01", "cWeight", "complex", "0.5 -2") +
                            event(4, "0.01", "fGain", "float", "-6", "Timer4Scale = scale_db\n") +
                            event(5, "0.001", "pfGains[2]", "float", "0.25") + event(6, "0.02", "Sub.fSub", "f", "3");
    tTovixAlgCoreCommonTimer* ps = create(ini);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(countEvents(ps), 7);
    TovixAlgCoreCommonTimerProcess(ps);  // frame 0
    EXPECT_EQ(target.bSwitch, 1);
    EXPECT_EQ(target.iMode, -8);
    EXPECT_EQ(target.cWeight.re, 0.0f);
    // 0.01 s is frame 6.
    for (int f = 1; f < 6; ++f)
        TovixAlgCoreCommonTimerProcess(ps);
    EXPECT_EQ(target.cWeight.re, 0.0f);
    TovixAlgCoreCommonTimerProcess(ps);  // frame 6: events 3, 4 and (0.001 s, frame 0) 5
    EXPECT_EQ(target.cWeight.re, 0.5f);
    EXPECT_EQ(target.cWeight.im, -2.0f);
    EXPECT_NEAR(target.fGain, std::pow(10.0, -6.0 / 20.0), 1e-6);
    EXPECT_EQ(target.pfGains[2], 0.25f);
    EXPECT_EQ(target.pfGains[1], 0.0f);
    EXPECT_EQ(target.fSub, 0.0f);
    for (int f = 7; f <= 13; ++f)
        TovixAlgCoreCommonTimerProcess(ps);  // 0.02 s is frame 13
    EXPECT_EQ(target.fSub, 3.0f);
    EXPECT_EQ(g_requests.size(), 7u);
    TovixAlgCoreCommonTimerFree(ps);
}

// The first missing number ends the list: events 0, 1 and 3 give two events.
TEST_F(TimerTest, TheFirstMissingEventEndsTheList)
{
    tTovixAlgCoreCommonTimer* ps = create(event(0, "0", "iMode", "int", "1") + event(1, "0", "iMode", "int", "2") +
                                          event(3, "0", "iMode", "int", "4"));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(countEvents(ps), 2);
    TovixAlgCoreCommonTimerProcess(ps);
    EXPECT_EQ(target.iMode, 2);
    TovixAlgCoreCommonTimerFree(ps);
}

// Missing or malformed keys: the warnings name the event; a missing time,
// path or data type and an unknown data type end the list, a wrong scale is
// ignored, and a bad new value drops only its event.
TEST_F(TimerTest, MalformedEventsAreReportedAndSkipped)
{
    const std::string good = event(0, "0", "iMode", "int", "1");
    struct Case
    {
        std::string ini;
        const char* message;
        int events;
    };
    const Case cases[] = {
        {good + "Timer1Active = true\nTimer1ValueToBeChanged = iMode\nTimer1DataType = int\nTimer1NewValue = 2\n" +
             event(2, "0", "iMode", "int", "3"),
         "Timer: Event 1 misses specification of value 'TimeInSeconds'.", 1},
        {good + "Timer1Active = true\nTimer1TimeInSeconds = 0\nTimer1DataType = int\nTimer1NewValue = 2\n",
         "Timer: Event 1 misses specification of value 'ValueToBeChanged'.", 1},
        {good + "Timer1Active = true\nTimer1TimeInSeconds = 0\nTimer1ValueToBeChanged = iMode\nTimer1NewValue = 2\n",
         "Timer: Event 1 misses specification of value 'DataType'.", 1},
        {good + event(1, "0", "iMode", "double", "2") + event(2, "0", "iMode", "int", "3"),
         "Timer: Event 1 specifies unknown data type.", 1},
        {good + event(1, "0", "iMode", "int", "2", "Timer1Scale = decibel\n"),
         "Timer: Event 1, wrong specification of value 'Scale'.", 2},
        {good + event(1, "0", "cWeight", "complex", "1 2").substr(0, event(1, "0", "cWeight", "complex", "1 2").rfind("Timer1NewValue.im")) +
             event(2, "0", "iMode", "int", "3"),
         "Timer: Event 1, missing or wrong specification of value 'NewValue'.", 2},
        {good + "Timer1Active = true\nTimer1TimeInSeconds = 0\nTimer1ValueToBeChanged = iMode\nTimer1DataType = int\n",
         "Timer: Event 1, missing or wrong specification of value 'NewValue'.", 1},
    };
    for (const Case& c : cases)
    {
        MessageCapture capture;
        tTovixAlgCoreCommonTimer* ps = create(c.ini);
        ASSERT_NE(ps, nullptr) << c.ini;
        EXPECT_TRUE(capture.contains(c.message, TOVIX_MESSAGE_WARNING)) << c.ini << capture.dump();
        EXPECT_EQ(capture.count("Timer:", TOVIX_MESSAGE_WARNING), 1) << capture.dump();
        EXPECT_EQ(countEvents(ps), c.events) << c.ini;
        TovixAlgCoreCommonTimerFree(ps);
    }
}

// A set the signal abstraction layer refuses gives the two warnings and
// changes nothing; the timer goes on with the next event.  Values outside
// the parent module cannot be reached.
TEST_F(TimerTest, RefusedSetsAreReportedAndTheTimerGoesOn)
{
    struct Case
    {
        std::string event;
        const char* text;
    };
    const Case cases[] = {
        {event(0, "0", "fMissing", "float", "1"), "Could not find specified module."},
        {event(0, "0", "fLocked", "float", "1"), "Write permission denied."},
        {event(0, "0", "fGain", "float", "11"), "Value exceeding limits."},
        {event(0, "0", "fGain", "int", "1"), "Incorrect data type."},
        {event(0, "0", "pfGains[4]", "float", "1"), "Vector index exceeds dimension size."},
        {event(0, "0", "Tovix.Algcore.Other.fOther", "float", "1"), "Could not find specified module."},
        {event(0, "0", "Other.fOther", "float", "1"), "Could not find specified module."},
        // The layer converts between int, float, complex and bool only.
        {event(0, "0", "cLetter", "char", "q"), "Data type not supported."},
    };
    for (const Case& c : cases)
    {
        target = tTarget{};
        g_requests.clear();
        tTovixAlgCoreCommonTimer* ps = create(c.event + event(1, "0", "iMode", "int", "5"));
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(countEvents(ps), 2);
        MessageCapture capture;
        TovixAlgCoreCommonTimerProcess(ps);
        const std::vector<MessageCapture::Entry> entries = capture.entries();
        bool bPair = false;
        for (size_t k = 0; k + 1 < entries.size(); ++k)
            bPair = bPair || (entries[k].text == "Timer: Event-defined set failed!" &&
                              entries[k].level == TOVIX_MESSAGE_WARNING && entries[k + 1].text == c.text &&
                              entries[k + 1].level == TOVIX_MESSAGE_WARNING);
        EXPECT_TRUE(bPair) << c.event << capture.dump();
        EXPECT_EQ(target.fGain, 0.0f);
        EXPECT_EQ(target.fLocked, 0.0f);
        EXPECT_EQ(target.fOther, 0.0f);
        EXPECT_EQ(target.cLetter, '\0');
        EXPECT_EQ(target.iMode, 5);
        EXPECT_EQ(g_requests.size(), 1u);
        TovixAlgCoreCommonTimerFree(ps);
    }
}

// Keys of sibling modules need not be unique: a path that resolves to a
// module of the same key outside the parent is refused.
TEST_F(TimerTest, ValuesOfAnotherModuleWithTheSameKeyAreRefused)
{
    // The newer module of the key is found first by its path.
    tTovixAlgCoreMemManagement* psTwin = TovixAlgCoreMemmanInit(psAlgcore, "Syssim", "Second system simulation");
    ASSERT_NE(psTwin, nullptr);
    T_INT iTwinMode = 0;
    ASSERT_EQ(add(&iTwinMode, psTwin, "iMode", TOVIX_SAL_TYPE_INT), 0);
    ASSERT_EQ(TovixAlgCoreMemmanFindByPath(psRoot, "Tovix.Algcore.Syssim.iMode", true), psTwin);
    tTovixAlgCoreCommonTimer* ps = create(event(0, "0", "iMode", "int", "3"));
    ASSERT_NE(ps, nullptr);
    MessageCapture capture;
    TovixAlgCoreCommonTimerProcess(ps);
    EXPECT_EQ(target.iMode, 0);
    EXPECT_EQ(iTwinMode, 0);
    EXPECT_TRUE(capture.contains("Timer: Event-defined set failed!", TOVIX_MESSAGE_WARNING));
    EXPECT_TRUE(g_requests.empty());
    TovixAlgCoreCommonTimerFree(ps);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psTwin), 0);
}

// A path that would not fit its 255 characters (a parent deep in the tree
// with long keys) is left out with a warning: a cut path would name another
// value.
TEST_F(TimerTest, EventsWithTooLongPathsAreLeftOut)
{
    const std::string longKey(160, 'k');
    tTovixAlgCoreMemManagement* psDeep = TovixAlgCoreMemmanInit(psParent, longKey.c_str(), "Deep module");
    ASSERT_NE(psDeep, nullptr);
    tTovixAlgCoreConfig* psConfig = loadConfigText(event(0, "0", std::string(100, 'v'), "int", "2") +
                                                   event(1, "0", std::string(60, 'v'), "int", "3"));
    MessageCapture capture;
    tTovixAlgCoreCommonTimer* ps = TovixAlgCoreCommonTimerInit(psDeep, nullptr, psConfig, "", "", "", kF, kFs);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(capture.contains("Timer: Event 0, path of 'ValueToBeChanged' longer than 255 characters; event left out.",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    ASSERT_EQ(countEvents(ps), 1);
    EXPECT_EQ(std::strlen(ps->psEventFirst->pcValueToBeChanged), 20u + 1 + 160 + 1 + 60);
    TovixAlgCoreCommonTimerFree(ps);
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psDeep), 0);
}

// A disabled event is passed over with the message and does not hold the
// later ones back.
TEST_F(TimerTest, DisabledEventIsPassedOver)
{
    std::string ini = event(0, "0", "iMode", "int", "1") + event(1, "0", "iMode", "int", "2");
    ini.replace(ini.find("Timer0Active = true"), std::string("Timer0Active = true").size(), "Timer0Active = false");
    tTovixAlgCoreCommonTimer* ps = create(ini);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(countEvents(ps), 2);
    MessageCapture capture;
    TovixAlgCoreCommonTimerProcess(ps);
    EXPECT_EQ(target.iMode, 2);
    EXPECT_EQ(capture.count("Timer event to next event!", TOVIX_MESSAGE_INFO), 2);
    EXPECT_EQ(g_requests.size(), 1u);
    TovixAlgCoreCommonTimerFree(ps);
}

// A reset restarts the count; events that fired stay fired, the others fire
// relative to the restart.
TEST_F(TimerTest, ResetKeepsFiredEventsFired)
{
    tTovixAlgCoreCommonTimer* ps =
        create(event(0, "0.5", "iMode", "int", "1") + event(1, "1", "fGain", "float", "4"));
    ASSERT_NE(ps, nullptr);
    for (int f = 0; f < 400; ++f)
        TovixAlgCoreCommonTimerProcess(ps);
    EXPECT_EQ(target.iMode, 1);  // frame 344
    target.iMode = 0;
    EXPECT_EQ(TovixAlgCoreCommonTimerReset(ps), 0);
    EXPECT_EQ(ps->iFrameCounter, 0);
    for (int f = 0; f < 689; ++f)
        TovixAlgCoreCommonTimerProcess(ps);
    EXPECT_EQ(target.iMode, 0);
    EXPECT_EQ(target.fGain, 0.0f);
    TovixAlgCoreCommonTimerProcess(ps);
    EXPECT_EQ(target.fGain, 4.0f);
    TovixAlgCoreCommonTimerFree(ps);
}

// Without a configuration the timer is off and empty; the module key and
// the key prefix make the keys.
TEST_F(TimerTest, KeysFollowTheModuleKeyAndPrefix)
{
    tTovixAlgCoreCommonTimer* ps = TovixAlgCoreCommonTimerInit(psParent, nullptr, nullptr, "", "", "", kF, kFs);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->psEventFirst, nullptr);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Timer");
    TovixAlgCoreCommonTimerProcess(ps);
    TovixAlgCoreCommonTimerFree(ps);

    std::string ini = "SysClockActive = false\n" + event(0, "0", "iMode", "int", "9");
    for (size_t at = ini.find("Timer0"); at != std::string::npos; at = ini.find("Timer0"))
        ini.replace(at, 5, "SysClock");
    ps = create(ini, "Clock", "Sys");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(countEvents(ps), 1);
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleName(ps->psMemManagement), "Timer");
    EXPECT_STREQ(ps->psEventFirst->pcValueToBeChanged, "Tovix.Algcore.Syssim.iMode");
    TovixAlgCoreCommonTimerFree(ps);
}

}  // namespace core_common_timer_test
