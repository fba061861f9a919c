// The beat replay's advance and wrap, the background grid lines and the
// fading snapshots of the averaging-process view.  Expected values are worked
// out by hand from the rules (sample counts at round rates are exact).

#include "exo/medical/exo_me_msa_replay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
TEST(ExoMeMsaReplay, TickAndStepAdvances)
{
    struct Case
    {
        double dFs;
        int iSpeed;
        double dTick;  // fs x speed / 28.5714... x 0.01
        int iStepMs;
        double dStep;  // fs x step / 1000
    };
    const Case cases[] = {
        {1000.0, 100, 35.0, 20, 20.0},
        {22050.0, 100, 771.75, 10, 220.5},
        {1000.0, 0, 0.0, 0, 0.0},
        {1.0, 1, 0.00035, 1, 0.001},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dFs);
        // The tick goes through single precision: relative 1e-7.
        EXPECT_NEAR(exoMeMsaReplayTickAdvance(c.dFs, c.iSpeed), c.dTick, 1e-7 * (c.dTick + 1e-3));
        EXPECT_DOUBLE_EQ(exoMeMsaReplayStepAdvance(c.dFs, c.iStepMs, true), c.dStep);
        EXPECT_DOUBLE_EQ(exoMeMsaReplayStepAdvance(c.dFs, c.iStepMs, false), -c.dStep);
    }
}

TEST(ExoMeMsaReplay, WrapsInsideTheActiveRangeAndNeverLeavesTheBeat)
{
    // 1000 samples at 1 kHz: one sample per ms, the beat is -500 .. 499.
    struct Case
    {
        const char* pszWhat;
        double dPos, dAdvance;
        int iN, iStartMs, iStopMs;
        double dExpected;
    };
    const Case cases[] = {
        {"inside", 0, 10, 1000, -200, 300, 10},
        {"past the stop: back to the start", 295, 10, 1000, -200, 300, -200},
        {"before the start", -200, -5, 1000, -200, 300, -200},
        {"on the stop stays", 290, 10, 1000, -200, 300, 300},
        {"start before the beat: wraps to the beat's first sample", 295, 10, 1000, -800, 300, -500},
        {"stop past the beat: held at the last sample", 495, 10, 1000, -200, 900, 499},
        {"past N wraps", 495, 600, 1000, -200, 2000, -200},
        {"start after the beat", 0, 1, 1000, 700, 900, 499},
        {"a step back below everything", -450, -1e9, 1000, -900, 900, -500},
        {"odd length: last sample 2", 1, 3, 5, -5000, 5000, 2},
        {"empty beat", 3, 1, 0, -200, 300, 0},
        {"not a number", 0, std::numeric_limits<double>::quiet_NaN(), 1000, -200, 300, -500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_DOUBLE_EQ(exoMeMsaReplayAdvance(c.dPos, c.dAdvance, c.iN, 1000.0, c.iStartMs, c.iStopMs),
                         c.dExpected);
    }

    // A replay of many ticks with extreme active ranges: every position maps
    // to a sample of the beat (the index is computed unclamped here).
    const int limits[] = {-2147483647 - 1, -100000, -501, -500, 0, 499, 500, 100000, 2147483647};
    for (int iN : {1, 2, 15, 1000})
        for (int iStart : limits)
            for (int iStop : limits)
            {
                double dPos = 0.0;
                std::vector<double> samples(static_cast<size_t>(iN), 0.0);
                for (int t = 0; t < 200; ++t)
                {
                    const double dAdv = (t % 3 == 0) ? exoMeMsaReplayStepAdvance(1000.0, 300, t % 2 == 0)
                                                     : exoMeMsaReplayTickAdvance(1000.0, 1000);
                    dPos = exoMeMsaReplayAdvance(dPos, dAdv, iN, 1000.0, iStart, iStop);
                    const long lIndex = static_cast<long>(std::floor(dPos)) + iN / 2;
                    ASSERT_GE(lIndex, 0) << iN << " " << iStart << " " << iStop;
                    ASSERT_LT(lIndex, iN) << iN << " " << iStart << " " << iStop;
                    samples[static_cast<size_t>(lIndex)] += 1.0;  // a read ASan would flag
                    ASSERT_EQ(exoMeMsaReplayIndex(dPos, iN), lIndex);
                }
            }
    EXPECT_EQ(exoMeMsaReplayIndex(1e12, 10), 9);
    EXPECT_EQ(exoMeMsaReplayIndex(-1e12, 10), 0);
    EXPECT_EQ(exoMeMsaReplayIndex(0.0, 0), -1);
}

TEST(ExoMeMsaReplay, BackgroundGridLinesAlwaysEnd)
{
    double lines[TOVIX_EXO_MSA_MAX_GRID_LINES];
    struct Case
    {
        const char* pszWhat;
        double dLow, dHigh, dStep;
        std::vector<double> expected;
    };
    const Case cases[] = {
        // One line every 0.2 s at 22.05 kHz over one second: step int(4410).
        {"22.05 kHz", -11025, 11025, static_cast<double>(exoMeMsaGridSampleStep(22050.0 / 5)),
         {0, 4410, 8820, -4410, -8820}},
        // fs = 1 Hz: fs / 5 would not move; one sample instead.
        {"1 Hz, 10 samples", -5, 5, static_cast<double>(exoMeMsaGridSampleStep(1.0 / 5)),
         {0, 1, 2, 3, 4, -1, -2, -3, -4}},
        // A 10-sample beat in the fading view: 10 / 15 = 0 becomes 1.
        {"beat below 15 samples", -5, 5, static_cast<double>(exoMeMsaGridSampleStep(10 / 15)),
         {0, 1, 2, 3, 4, -1, -2, -3, -4}},
        {"amplitude axis, fifths", -1.0, 2.0, 3.0 / 5, {0, 0.6, 1.2, 1.8, -0.6}},
        {"zero-width axis", 1.0, 1.0, 0.0, {}},
        {"inverted axis", 2.0, 1.0, 0.2, {}},
        {"step not a number", -1, 1, std::numeric_limits<double>::quiet_NaN(), {}},
        {"infinite axis", -std::numeric_limits<double>::infinity(), 1, 1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const int n = exoMeMsaGridLines(c.dLow, c.dHigh, c.dStep, lines, TOVIX_EXO_MSA_MAX_GRID_LINES);
        ASSERT_EQ(n, static_cast<int>(c.expected.size()));
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(lines[i], c.expected[static_cast<size_t>(i)], 1e-12);
    }
    // A huge axis at one sample per line stops at the buffer's size.
    EXPECT_EQ(exoMeMsaGridLines(-1e12, 1e12, 1.0, lines, TOVIX_EXO_MSA_MAX_GRID_LINES),
              TOVIX_EXO_MSA_MAX_GRID_LINES);
    EXPECT_EQ(exoMeMsaGridSampleStep(std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(exoMeMsaGridSampleStep(1e300), 2147483647);
}

TEST(ExoMeMsaFading, SnapshotsAtDoublingThresholdsWithFadingAlphas)
{
    tExoMeMsaFading s;
    exoMeMsaFadingInit(&s);
    std::vector<int> snapshotCounts, scales;
    for (int n = 0; n <= 20; ++n)
        if (exoMeMsaFadingTick(&s, n) >= 0)
        {
            snapshotCounts.push_back(n);
            scales.push_back(s.iThreshold);  // the thermometer's scale 0 .. threshold
        }
    EXPECT_EQ(snapshotCounts, (std::vector<int>{2, 3, 5, 9, 17}));
    EXPECT_EQ(scales, (std::vector<int>{2, 4, 8, 16, 32}));

    // Before any snapshot slot k has alpha 255 k / 10; after ten snapshots
    // the eleventh replaces the oldest and the takenSlots run clear to opaque from
    // the current slot on.
    exoMeMsaFadingInit(&s);
    const std::vector<int> alphas = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
    for (int k = 0; k < TOVIX_EXO_MSA_FADING_CURVES; ++k)
        EXPECT_EQ(exoMeMsaFadingAlpha(&s, k), alphas[static_cast<size_t>(k)]);
    int n = 1;
    std::vector<int> takenSlots;
    for (int i = 0; i < 11; ++i)
    {
        n = s.iThreshold + 1;
        takenSlots.push_back(exoMeMsaFadingTick(&s, n));
    }
    EXPECT_EQ(takenSlots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(exoMeMsaFadingAlpha(&s, 0), 229);  // the newest
    EXPECT_EQ(exoMeMsaFadingAlpha(&s, 1), 0);    // the oldest, next to be replaced
    for (int k = 0; k < TOVIX_EXO_MSA_FADING_CURVES; ++k)
        EXPECT_EQ(exoMeMsaFadingAlpha(&s, (1 + k) % 10), alphas[static_cast<size_t>(k)]);

    // A reset: the count drops below half the threshold, the next snapshot
    // comes at 2 averages again.
    EXPECT_EQ(exoMeMsaFadingTick(&s, 0), -1);
    EXPECT_EQ(s.iThreshold, 1);
    EXPECT_EQ(exoMeMsaFadingTick(&s, 1), -1);
    EXPECT_EQ(exoMeMsaFadingTick(&s, 2), 1);

    // A count that runs to the largest int never overflows the threshold.
    for (int i = 0; i < 40; ++i)
        exoMeMsaFadingTick(&s, 2147483647);
    EXPECT_GT(s.iThreshold, 0);
    EXPECT_EQ(exoMeMsaFadingTick(&s, 2147483647), -1);
}
}  // namespace
