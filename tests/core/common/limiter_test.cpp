/*
 * Exercises the selector that owns a hybrid and a cubic limiter and passes frames to the one whose
 * bActive flag is set. Settings enter as config text under a key prefix, and the tests then read
 * the results from the selector's fields and from the two limiters it built. Samples are processed
 * in place, so a frame has to be filled again before another run. The last test changes the flags
 * and parameters while frames are processed and compares the output with a single-threaded run.
 */
#include "core/common/limiter.h"

#include <cmath>

#include "core/runtime/shared_field.h"
#include "filter_fixture.h"
#include "test_support.h"

class LimiterTest : public FilterTest
{
protected:
    // Null text means no config at all, which yields the defaults: both limiters built and the
    // hybrid one active. The config is freed before the limiter is handed back, so callers inspect
    // the limiter's own fields, not the config. The caller frees the returned limiter.
    tTovixAlgCoreCommonLimiter* make(const char* pcText, const char* pcPrefix = "Post", int N = 16, int iChannels = 2)
    {
        tTovixAlgCoreConfig* psConfig = pcText != nullptr ? loadConfigText(pcText) : nullptr;
        tTovixAlgCoreCommonLimiter* ps =
            TovixAlgCoreCommonLimiterInit(psRoot, psRootProfiler, psConfig, N, iChannels, 48000.0f, pcPrefix);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

namespace
{
// Matched against the captured messages, so a change of the wording in the selector must be
// repeated here.
const char* const kToHybrid = "The chosen default limiter is disabled. Default limiter set to hybrid limiter";
const char* const kToCubic = "The chosen default limiter is disabled. Default limiter set to cubic limiter";
}  // namespace

// Which limiters are built, which one runs, and the warnings about a
// disabled default.
TEST_F(LimiterTest, TheKeysChooseTheBuiltAndTheActiveLimiters)
{
    struct Case
    {
        const char* text;
        bool bHybridBuilt, bCubicBuilt;
        int iDefault;
        bool bHybridActive, bCubicActive;
        int iToHybrid, iToCubic;  // warnings
    };
    // With both limiters disabled the rows show the order of the checks: a disabled cubic default
    // moves to 1 first, then a disabled hybrid default moves to 2. Starting from 2 gives 2, 1, 2
    // and both warnings; starting from 1 gives 1, 2 and only the second warning. The default
    // therefore ends at 2 although neither limiter exists.
    const Case cases[] = {
        {nullptr, true, true, 1, true, false, 0, 0},
        {"PostiDefaultLimiter = 2\n", true, true, 2, false, true, 0, 0},
        {"PostbCubicLimiterEnabled = false\nPostiDefaultLimiter = 2\n", true, false, 1, true, false, 1, 0},
        {"PostbHybridLimiterEnabled = false\n", false, true, 2, false, true, 0, 1},
        {"PostbHybridLimiterEnabled = 0\nPostbCubicLimiterEnabled = 0\n", false, false, 2, false, false, 0, 1},
        {"PostbHybridLimiterEnabled = 0\nPostbCubicLimiterEnabled = 0\nPostiDefaultLimiter = 2\n", false, false, 2,
         false, false, 1, 1},
        // Other defaults leave both inactive, without a word.
        {"PostiDefaultLimiter = 3\n", true, true, 3, false, false, 0, 0},
        // Keys without the prefix are not the selector's.
        {"iDefaultLimiter = 2\n", true, true, 1, true, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(none)");
        MessageCapture cap;
        tTovixAlgCoreCommonLimiter* ps = make(c.text);
        ASSERT_NE(ps, nullptr);
        // A disabled limiter is not built at all, so its pointer stays null and the activity
        // checks below have to be guarded.
        EXPECT_EQ(ps->psHybridLimiter != nullptr, c.bHybridBuilt);
        EXPECT_EQ(ps->psCubicLimiter != nullptr, c.bCubicBuilt);
        EXPECT_EQ(ps->bHybridLimiterEnabled != 0, c.bHybridBuilt);
        EXPECT_EQ(ps->bCubicLimiterEnabled != 0, c.bCubicBuilt);
        EXPECT_EQ(ps->iDefaultLimiter, c.iDefault);
        if (ps->psHybridLimiter != nullptr)
        {
            EXPECT_EQ(ps->psHybridLimiter->bActive != 0, c.bHybridActive);
        }
        if (ps->psCubicLimiter != nullptr)
        {
            EXPECT_EQ(ps->psCubicLimiter->bActive != 0, c.bCubicActive);
        }
        EXPECT_EQ(cap.count(kToHybrid, 2), c.iToHybrid);
        EXPECT_EQ(cap.count(kToCubic, 2), c.iToCubic);
        // The selector's own switch is separate from the choice of limiter: it stays 1 even in the
        // rows where nothing was built.
        EXPECT_EQ(ps->bActive, 1);
        EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Lim");
        EXPECT_EQ(TovixAlgCoreCommonLimiterFree(ps), 0);
    }
}

TEST_F(LimiterTest, SwitchAndThresholdsFromTheKeys)
{
    // Two keys have a space after the prefix and one has none; both spellings are read.
    tTovixAlgCoreCommonLimiter* ps =
        make("Post bActiveLimiter = false\nPost SoftlimiterThreshold = 6\nPostHardlimiterThreshold = 1.5\n");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(TovixAlgCoreCommonLimiterGetActive(ps), 0);
    EXPECT_FLOAT_EQ(ps->psHybridLimiter->fSoftThreshold, 6.0f);
    EXPECT_FLOAT_EQ(ps->psHybridLimiter->fHardThreshold, 1.5f);
    // Thresholds are given as positive dB below full scale: 6 becomes 10^(-0.3), about 0.501, and
    // 1.5 becomes about 0.841.
    EXPECT_NEAR(ps->psHybridLimiter->fSoftThresholdLin, std::pow(10.0, -6.0 / 20.0), 1e-7);
    EXPECT_NEAR(ps->psHybridLimiter->fHardThresholdLin, std::pow(10.0, -1.5 / 20.0), 1e-7);
    EXPECT_EQ(TovixAlgCoreCommonLimiterFree(ps), 0);

    // Infinite thresholds would switch the limiting off.
    MessageCapture cap;
    ps = make("PostSoftlimiterThreshold = inf\nPostHardlimiterThreshold = -inf\n");
    ASSERT_NE(ps, nullptr);
    // Both infinite values are rejected with one message apiece, and the defaults of 4 and 0.1 dB
    // stay in force.
    EXPECT_FLOAT_EQ(ps->psHybridLimiter->fSoftThreshold, 4.0f);
    EXPECT_FLOAT_EQ(ps->psHybridLimiter->fHardThreshold, 0.1f);
    EXPECT_EQ(cap.count("out of range", 2), 2) << cap.dump();
    EXPECT_EQ(TovixAlgCoreCommonLimiterFree(ps), 0);
}

// The selector runs what is active: nothing, the cubic curve, or the
// hybrid limiter (whose envelope reset clears).
TEST_F(LimiterTest, ProcessRunsTheActiveLimiter)
{
    const int N = 16;
    const std::vector<float> x = noise(2 * N, 9);
    auto fill = [&](Frames& f) {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < N; ++n)
                f.data[c][n] = 2.0f * x[c * N + n];
    };

    tTovixAlgCoreCommonLimiter* ps = make("PostbHybridLimiterEnabled = 0\nPostbCubicLimiterEnabled = 0\n");
    ASSERT_NE(ps, nullptr);
    Frames f(2, N);
    fill(f);
    TovixAlgCoreCommonLimiterProcess(ps, f.ptr());
    // With neither limiter built the frame comes out bit for bit as it went in, and Reset still
    // returns 0.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < N; ++n)
            EXPECT_EQ(f.data[c][n], 2.0f * x[c * N + n]);
    EXPECT_EQ(TovixAlgCoreCommonLimiterReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonLimiterFree(ps), 0);

    ps = make("PostiDefaultLimiter = 2\n");
    ASSERT_NE(ps, nullptr);
    fill(f);
    TovixAlgCoreCommonLimiterProcess(ps, f.ptr());
    // Exact equality holds because the expected value comes from the curve function itself, called
    // with the default input and output scales of 1.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < N; ++n)
            EXPECT_EQ(f.data[c][n], TovixAlgCoreCommonLimiterCubicCurve(2.0f * x[c * N + n], 1.0f, 1.0f));
    // The hybrid limiter did not run: its envelope is untouched.
    EXPECT_EQ(ps->psHybridLimiter->pfShortTermMag[0], 0.0f);

    // Switched over as the tab does it.
    ps->psCubicLimiter->bActive = 0;
    // Only the flags change here. Both limiters were built at Init, so no new limiter is needed,
    // and the hybrid one starts from an envelope of 0.
    ps->psHybridLimiter->bActive = 1;
    fill(f);
    TovixAlgCoreCommonLimiterProcess(ps, f.ptr());
    EXPECT_GT(ps->psHybridLimiter->pfShortTermMag[0], 0.0f);
    for (const auto& row : f.data)
        for (float v : row)
            EXPECT_LE(std::fabs(v), ps->psHybridLimiter->fHardThresholdLin);
    // Reset has to reach the hybrid limiter's envelope in both channels, not just the first.
    EXPECT_EQ(TovixAlgCoreCommonLimiterReset(ps), 0);
    EXPECT_EQ(ps->psHybridLimiter->pfShortTermMag[0], 0.0f);
    EXPECT_EQ(ps->psHybridLimiter->pfShortTermMag[1], 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonLimiterFree(ps), 0);
}

// The page's edits (which limiter runs, thresholds, scales) stored from
// another thread while frames are processed give the output of the same
// edits made between frames on one thread.
TEST_F(LimiterTest, EditsWhileProcessingMatchASequentialRun)
{
    const int L = 32, iFrames = 200;
    const std::vector<float> x = noise(2 * L * iFrames, 41);
    std::vector<float> loud(x.size());
    for (size_t n = 0; n < x.size(); ++n)
        loud[n] = 3.0f * x[n];
    // Builds the same edit schedule for whichever limiter is passed in. The lambdas hold only the
    // pointer, so the limiter must outlive the run.
    auto scheduleFor = [&](tTovixAlgCoreCommonLimiter* ps) {
        EditSchedule e;
        e.iChannels = 2;
        e.iLength = L;
        e.iFrames = iFrames;
        e.fill = framesFrom(loud, 2, L);
        e.process = [ps](float** ppf) { TovixAlgCoreCommonLimiterProcess(ps, ppf); };
        e.during = [](int) {};
        e.between = [ps](int f) {
            tTovixAlgCoreCommonLimiterHybrid* psH = ps->psHybridLimiter;
            tTovixAlgCoreCommonLimiterCubic* psC = ps->psCubicLimiter;
            // The cycle repeats after ten frames, and its parameter edits hit the limiter that is
            // active at that point: the cubic one is switched on at 2 and rescaled at 4, the
            // hybrid one returns at 6 and gets a new threshold at 8.
            switch (f % 10)
            {
            case 2:
                TovixAlgCoreFieldStore(&psC->bActive, 1);
                TovixAlgCoreFieldStore(&psH->bActive, 0);
                break;
            // The scale moves between 0.3 and 0.6: frame 4 gives 0.5, frame 14 gives 0.3.
            case 4: TovixAlgCoreFieldStore(&psC->fMaxInputScale, 0.3f + 0.05f * float(f % 7)); break;
            case 6:
                TovixAlgCoreFieldStore(&psC->bActive, 0);
                TovixAlgCoreFieldStore(&psH->bActive, 1);
                break;
            case 8:
                // The linear threshold is stored directly, already converted from dB, so no
                // separate threshold update is needed. Frame 8 gives 8 dB, about 0.398; frame 78
                // gives 0 dB, which is 1.
                TovixAlgCoreFieldStore(&psH->fSoftThresholdLin,
                                       TovixAlgCoreCommonLimiterHybridThresholdLin(float(f % 13)));
                break;
            default: break;
            }
        };
        return e;
    };
    // Two separate limiters are needed because a run changes flags, parameters and the envelope;
    // sharing one would start the second run from the state the first left behind.
    tTovixAlgCoreCommonLimiter* psSequential = make(nullptr);
    tTovixAlgCoreCommonLimiter* psThreaded = make(nullptr);
    ASSERT_NE(psSequential, nullptr);
    ASSERT_NE(psThreaded, nullptr);
    EXPECT_TRUE(builderThreadMatchesSequentialRun(scheduleFor(psSequential), scheduleFor(psThreaded)));
    EXPECT_EQ(TovixAlgCoreCommonLimiterFree(psSequential), 0);
    EXPECT_EQ(TovixAlgCoreCommonLimiterFree(psThreaded), 0);
}
