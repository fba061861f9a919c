// The clocks of the underwater family's paths and the sonar's input-stream
// delay, against values worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/uwsigpro/uwsigpro_paths.h"

namespace
{

struct ClockCase
{
    const char* pcName;
    int iPathFrameshift;
    float fPathRate;
    bool bUsed;
    int iResult, iFactor, iSlot;
};

}  // namespace

// At 44.1 kHz / 64: 11,025 Hz / 64 is factor 4 with 16-sample slots,
// 11,025 Hz / 48 factor 3 with 16-sample slots, the core's own clock factor
// 1, 10,000 Hz no integer ratio; a path without channels or converter is not
// checked (a core frame shift of 441 would otherwise fail at a quarter).
TEST(UwsigproPathClock, FactorsAndSlotsOfTheCoreClock)
{
    const ClockCase cases[] = {
        {"11025 / 64", 64, 11025.0f, true, TOVIX_UWSIGPRO_PATH_CLOCK_OK, 4, 16},
        {"11025 / 48", 48, 11025.0f, true, TOVIX_UWSIGPRO_PATH_CLOCK_OK, 3, 16},
        {"core clock", 64, 44100.0f, true, TOVIX_UWSIGPRO_PATH_CLOCK_OK, 1, 64},
        {"10000 / 64", 64, 10000.0f, true, TOVIX_UWSIGPRO_PATH_CLOCK_NOT_INTEGER, 1, 0},
        {"faster than the core", 64, 88200.0f, true, TOVIX_UWSIGPRO_PATH_CLOCK_NOT_INTEGER, 1, 0},
        {"unused, not integer", 16, 11025.0f, false, TOVIX_UWSIGPRO_PATH_CLOCK_UNUSED, 1, 16},
    };
    for (const ClockCase& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixUwsigproPathClock s;
        EXPECT_EQ(TovixUwsigproPathClockInit(&s, 64, 44100.0f, c.iPathFrameshift, c.fPathRate, c.bUsed), c.iResult);
        EXPECT_EQ(s.iConversionFactor, c.iFactor);
        EXPECT_EQ(s.iSlotLength, c.iSlot);
        EXPECT_EQ(s.iSlotIndex, 0);
    }
    tTovixUwsigproPathClock s;
    EXPECT_EQ(TovixUwsigproPathClockInit(&s, 441, 44100.0f, 110, 11025.0f, false), TOVIX_UWSIGPRO_PATH_CLOCK_UNUSED);
    EXPECT_EQ(TovixUwsigproPathClockInit(&s, 441, 44100.0f, 110, 11025.0f, true),
              TOVIX_UWSIGPRO_PATH_CLOCK_NOT_INTEGER);
}

// With factor 4 the path's frame is complete after every 4th core frame:
// the sonar runs on frames 4, 8, 12 ... and nowhere else.
TEST(UwsigproPathClock, FactorFourCompletesEveryFourthFrame)
{
    tTovixUwsigproPathClock s;
    ASSERT_EQ(TovixUwsigproPathClockInit(&s, 64, 44100.0f, 64, 11025.0f, true), TOVIX_UWSIGPRO_PATH_CLOCK_OK);
    std::vector<int> complete;
    for (int frame = 1; frame <= 16; ++frame)
        if (TovixUwsigproPathClockAdvance(&s))
            complete.push_back(frame);
    EXPECT_EQ(complete, (std::vector<int>{4, 8, 12, 16}));
}

// The sound card's buffers and converters: (2 x 1024 + 5278) / 44100 s.
TEST(UwsigproPathClock, InputStreamDelayOfTheSoundHardware)
{
    EXPECT_FLOAT_EQ(TovixUwsigproInputStreamDelay(TOVIX_UWSIGPRO_SOUNDHW_VMQ32AD32DA, 1024, 0.5f, 44100.0f),
                    7326.0f / 44100.0f);
    EXPECT_FLOAT_EQ(TovixUwsigproInputStreamDelay(TOVIX_UWSIGPRO_SOUNDHW_CUSTOM, 1024, 0.25f, 44100.0f), 0.25f);
    EXPECT_EQ(TovixUwsigproInputStreamDelay(TOVIX_UWSIGPRO_SOUNDHW_FILE, 1024, 0.25f, 44100.0f), 0.0f);
    EXPECT_EQ(TovixUwsigproInputStreamDelay(7, 1024, 0.25f, 44100.0f), 0.0f);
    // Frame buffers at the ends of the int range, as a file may give them.
    EXPECT_FLOAT_EQ(TovixUwsigproInputStreamDelay(TOVIX_UWSIGPRO_SOUNDHW_VMQ32AD32DA, INT_MIN, 0.0f, 44100.0f),
                    float((2.0 * INT_MIN + 5278.0) / 44100.0));
    EXPECT_FLOAT_EQ(TovixUwsigproInputStreamDelay(TOVIX_UWSIGPRO_SOUNDHW_VMQ32AD32DA, INT_MAX, 0.0f, 44100.0f),
                    float((2.0 * INT_MAX + 5278.0) / 44100.0));
}
