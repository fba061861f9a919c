// Values of the video player window: time label, segment, commands.

#include "exo/exo_video_values.h"

#include "core/ambsim/vidplay.h"

#include <gtest/gtest.h>

namespace
{

// Checks the label, segment and command helpers on literal inputs, with no window or player; the
// table rows stream their input so that a failure names its case.
struct VideoLabelCase
{
    int64_t iCurrent, iTotal;
    const char* pcLabel;
};

TEST(ExoVideoValues, TimeLabel)
{
    // The total picks the format for both halves: from 3600 s on, hours appear, so 61 s reads
    // 00:01:01. A zero total gives an empty label.
    const VideoLabelCase cases[] = {
        {0, 0, ""},
        {61, 125, "01:01 / 02:05"},
        {0, 125, "00:00 / 02:05"},
        {3599, 3599, "59:59 / 59:59"},
        {61, 3600, "00:01:01 / 01:00:00"},
        {3600, 3600, "01:00:00 / 01:00:00"},
        {7322, 90000, "02:02:02 / 25:00:00"},
    };
    for (const VideoLabelCase& c : cases)
        EXPECT_EQ(exoVideoTimeLabel(c.iCurrent, c.iTotal), QString::fromUtf8(c.pcLabel)) << c.iCurrent << " " << c.iTotal;
}

TEST(ExoVideoValues, SegmentAndFit)
{
    const TovixExoVideoSegment part = exoVideoSegment(60000, 10, 40);
    EXPECT_EQ(part.fLength, 30.0f);
    EXPECT_EQ(part.fStart, 10.0f);
    // A stop of 0 selects the whole video and drops the start of 10: 20500 ms gives 20.5 s from 0.
    const TovixExoVideoSegment whole = exoVideoSegment(20500, 10, 0);
    EXPECT_EQ(whole.fLength, 20.5f);
    EXPECT_EQ(whole.fStart, 0.0f);
    EXPECT_TRUE(exoVideoSegmentFits(20500, whole));
    EXPECT_TRUE(exoVideoSegmentFits(60000, part));
    // A 20 s video with a 30 s segment does not fit; nor a start past the end.
    EXPECT_FALSE(exoVideoSegmentFits(20000, exoVideoSegment(20000, 0, 30)));
    EXPECT_FALSE(exoVideoSegmentFits(20000, TovixExoVideoSegment{5.0f, 21.0f}));
    // Length comes first, then start. A start equal to the duration still fits, although 20 + 5
    // runs past 20 s.
    EXPECT_TRUE(exoVideoSegmentFits(20000, TovixExoVideoSegment{5.0f, 20.0f}));
}

TEST(ExoVideoValues, CommandForEveryWord)
{
    // Indexed by word; -1 means no command.
    const int aiCommand[] = {0, -1, 1, -1, -1, 3, 4, -1, -1};
    for (int iWord = 0; iWord < 9; ++iWord)
        EXPECT_EQ(exoVideoCommandForWord(iWord), aiCommand[iWord]) << iWord;
    EXPECT_EQ(exoVideoCommandForWord(-1), -1);
    EXPECT_EQ(exoVideoCommandForWord(TOVIX_VIDPLAY_STOP), 3);
}

}  // namespace
