#include "core/common/siggen_triggen.h"

#include <limits>
#include <string>
#include <vector>

#include "filter_fixture.h"

namespace core_common_siggen_triggen_test {

class TriggenTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonSiggenTriggen* make(int N, float fs, int n)
    {
        return TovixAlgCoreCommonSiggenTriggenInit(psRoot, psRootProfiler, nullptr, "Trig", "", N, fs, n);
    }
};

namespace
{

std::vector<float> run(tTovixAlgCoreCommonSiggenTriggen* ps, int iFrames, int iChannel = 0)
{
    Frames out(ps->iNumChannels, ps->iFrameshift);
    std::vector<float> y;
    for (int f = 0; f < iFrames; ++f)
    {
        TovixAlgCoreCommonSiggenTriggenProcess(ps, out.ptr());
        y.insert(y.end(), out.data[size_t(iChannel)].begin(), out.data[size_t(iChannel)].end());
    }
    return y;
}

}  // namespace

// Defaults at 44.1 kHz: 44 samples of 5.0 (0.001 * 44100 = 44.1, truncated),
// then 14657 zeros, then the next pulse: a period of 14701 samples, exactly,
// on every channel.
TEST_F(TriggenTest, DefaultPulseTrainIsExact)
{
    tTovixAlgCoreCommonSiggenTriggen* ps = make(64, 44100.0f, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iPulseLength, 44);
    const std::vector<float> y = run(ps, 3 * 14701 / 64 + 2, 1);
    for (size_t k = 0; k < y.size(); ++k)
    {
        const bool bPulse = (k % 14701) < 44;
        ASSERT_EQ(y[k], bPulse ? 5.0f : 0.0f) << k;
    }
    EXPECT_EQ(ps->iPeriod, 14700);
    EXPECT_EQ(TovixAlgCoreCommonSiggenTriggenFree(ps), 0);
}

// After a reset the first sample of the next frame starts a pulse.
TEST_F(TriggenTest, ResetStartsAPulse)
{
    tTovixAlgCoreCommonSiggenTriggen* ps = make(64, 44100.0f, 1);
    ASSERT_NE(ps, nullptr);
    run(ps, 5);
    EXPECT_EQ(TovixAlgCoreCommonSiggenTriggenReset(ps), 0);
    const std::vector<float> y = run(ps, 1);
    EXPECT_EQ(y[0], 5.0f);
    EXPECT_EQ(y[43], 5.0f);
    EXPECT_EQ(y[44], 0.0f);
    EXPECT_EQ(TovixAlgCoreCommonSiggenTriggenFree(ps), 0);
}

// Settings outside the usable range give defined outputs: a rate of 0,
// negative, NaN or so small that the period leaves the int range gives a
// constant amplitude; a pulse length of 0 (or negative, or NaN) zeros; a
// length of at least the period a constant amplitude; an infinite length a
// constant amplitude.
TEST_F(TriggenTest, DegenerateSettingsGiveDefinedOutput)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    const float fInf = std::numeric_limits<float>::infinity();
    struct tCase
    {
        const char* pcName;
        float fRate, fLength;
        bool bConstant;  // every sample fAmplitude, else every sample 0
    };
    const tCase cases[] = {
        {"rate 0", 0.0f, 0.001f, true},        {"negative rate", -3.0f, 0.001f, true},
        {"NaN rate", fNaN, 0.001f, true},      {"tiny rate", 1e-6f, 0.001f, true},
        {"length 0", 3.0f, 0.0f, false},       {"negative length", 3.0f, -1.0f, false},
        {"NaN length", 3.0f, fNaN, false},     {"length beyond a period", 100.0f, 0.02f, true},
        {"infinite length", 3.0f, fInf, true}, {"rate 0, length 0", 0.0f, 0.0f, false},
    };
    // An infinite height gives zeros whatever the timing.
    {
        tTovixAlgCoreCommonSiggenTriggen* ps = make(64, 44100.0f, 1);
        ASSERT_NE(ps, nullptr);
        ps->fAmplitude = fInf;
        for (float v : run(ps, 700))
            ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(TovixAlgCoreCommonSiggenTriggenFree(ps), 0);
    }
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreCommonSiggenTriggen* ps = make(64, 44100.0f, 1);
        ASSERT_NE(ps, nullptr);
        ps->fPulseRate = c.fRate;
        ps->fPulseLength = c.fLength;
        for (float v : run(ps, 700))
            ASSERT_EQ(v, c.bConstant ? 5.0f : 0.0f);
        EXPECT_EQ(TovixAlgCoreCommonSiggenTriggenFree(ps), 0);
    }
}

}  // namespace core_common_siggen_triggen_test
