// The core with its speech-enhancement family and the ICC frame at half the
// main rate: 16 kHz / 64 main, 8 kHz / 64 ICC, only pre- and
// post-processing of the ICC enabled (loudspeaker 0 at -6 dB and 10 ms).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core_fixture.h"
#include "src_cascade_response.h"
#include "core/common/sampleratecon.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/speechenh.h"

namespace
{

const char* const kParameters =
    "bSpeechenhEnabled = true\nfSampleRate = 16000\niFrameshift = 64\niNumStdMicIn = 1\niNumStdLspOut = 1\n"
    "iNumPhoneIn = 1\niNumPhoneToCtcPre = 1\niNumPhoneOut = 1\niNumPhoneFromCtcPost = 1\niNumRecognizerOut = 1\n";

std::string iccFile(int iDelayMs, const std::string& extra = "")
{
    return extra + "IccSampleRate = 8000\r\nEnabledPreproc = true\r\nEnabledBeamform = false\r\n"
           "EnabledFeedbackest = false\r\nEnabledSigenh = false\r\nEnabledSplitterEq = false\r\n"
           "EnabledPostproc = true\r\nEnabledPhonesigenh = false\r\nEnabledPostProcPhone = false\r\n"
           "EnabledAdditionalOutputs = false\r\n"
           "PostprocLoudspeaker0Gain = -6\r\nActivePostprocDelay = true\r\nPostprocMaxDelay = 20\r\n"
           "PostprocLoudspeaker0Delay = " +
           std::to_string(iDelayMs) + "\r\n";
}

struct CoreRun
{
    std::vector<float> lsp;
    float fPhoneAndRecognizerMax = 0.0f;  // largest magnitude
    int iIccCalls = 0;
    bool bHeld = true;  // ppfAllIcc unchanged on the frames the ICC did not run
};

// Feeds x to microphone 0 (and a tone to the phone input) frame by frame.
CoreRun runCore(const std::vector<float>& x, int iDelayMs, const std::string& extra = "")
{
    TestCore c;
    CoreRun r;
    EXPECT_TRUE(c.start({{"parameters.ini", kParameters},
                         {"speechenh.ini", "bIccEnabled = true\r\n"},
                         {"speechenh_icc.ini", iccFile(iDelayMs, extra)}}));
    if (c.core == nullptr || c.core->psSpeechenh == nullptr)
        return r;
    tTovixAlgCoreSpeechenh* ps = c.core->psSpeechenh;
    EXPECT_EQ(ps->iIccCallRatio, 2);
    const tTovixAlgCoreMainSignals& s = c.core->sMainSignals;
    const int iRows = ps->piNumIccOut[0] + ps->piNumIccOut[1] + ps->piNumIccOut[2] + ps->piNumIccOut[3];
    std::vector<float> before(size_t(iRows) * 64);
    for (size_t m = 0; m + 64 <= x.size(); m += 64)
    {
        for (int n = 0; n < 64; ++n)
        {
            s.ppfStdMicIn[0][n] = x[m + size_t(n)];
            s.ppfPhoneIn[0][n] = 0.3f * std::sin(6.2831853f * 1000.0f * float(m + size_t(n)) / 16000.0f);
        }
        for (int i = 0; i < iRows; ++i)
            std::copy(ps->ppfAllIcc[i], ps->ppfAllIcc[i] + 64, before.begin() + i * 64);
        TovixAlgCoreProcess(c.core.get());
        if (ps->iIccCallPhase == 0)
            ++r.iIccCalls;
        else
            for (int i = 0; i < iRows; ++i)
                r.bHeld = r.bHeld && std::equal(ps->ppfAllIcc[i], ps->ppfAllIcc[i] + 64, before.begin() + i * 64);
        r.lsp.insert(r.lsp.end(), s.ppfStdLspOut[0], s.ppfStdLspOut[0] + 64);
        for (int n = 0; n < 64; ++n)
            r.fPhoneAndRecognizerMax = std::max({r.fPhoneAndRecognizerMax, std::fabs(s.ppfPhoneOut[0][n]),
                                                 std::fabs(s.ppfRecognizerOut[0][n])});
    }
    return r;
}

double rms(const std::vector<float>& v, size_t iFrom)
{
    double d = 0.0;
    for (size_t n = iFrom; n < v.size(); ++n)
        d += double(v[n]) * v[n];
    return std::sqrt(d / double(v.size() - iFrom));
}

// Lag of b against a (0 .. iMaxLag) at the largest cross-correlation.
int lagOf(const std::vector<float>& a, const std::vector<float>& b, int iMaxLag)
{
    int iBest = 0;
    double dBest = -1e300;
    for (int l = 0; l <= iMaxLag; ++l)
    {
        double d = 0.0;
        for (size_t n = 0; n + size_t(l) < b.size() && n < a.size(); ++n)
            d += double(a[n]) * b[n + size_t(l)];
        if (d > dBest)
        {
            dBest = d;
            iBest = l;
        }
    }
    return iBest;
}

// A 500 Hz tone leaves loudspeaker 0 at -6 dB plus what the two rate-2
// converters (the stored elliptic cascade, down and up, by scipy) and the
// sample hold of the up direction (cos(pi f / 16000), closed form) do at
// 500 Hz; +-0.2 dB covers the high-pass and the filterbank pair.  The ICC
// runs on every second main frame and its output block holds in between;
// phone and recognizer outputs stay at the converters' quiet-noise level
// (additional outputs off, the phone loudspeaker group has no output).
TEST(AlgCoreSpeechenh, ToneLeavesLoudspeakerAtTheConfiguredGain)
{
    std::vector<float> x(size_t(500) * 64);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = 0.5f * std::sin(6.2831853f * 500.0f * float(n) / 16000.0f);
    const CoreRun r = runCore(x, 0);
    ASSERT_EQ(r.lsp.size(), x.size());
    const double dGainDb = 20.0 * std::log10(rms(r.lsp, 250 * 64) / rms(x, 250 * 64));
    const double dConverters = 2.0 * srcCascadeResponseDb(2, 500.0, 16000.0) + 20.0 * std::log10(std::cos(M_PI * 500.0 / 16000.0));
    EXPECT_NEAR(dGainDb, -6.0 + dConverters, 0.2) << "converters " << dConverters << " dB";
    EXPECT_EQ(r.iIccCalls, 250);
    EXPECT_TRUE(r.bHeld);
    EXPECT_LE(r.fPhoneAndRecognizerMax, 1e-9f);
}

// The configured 10 ms delay adds 160 main-rate samples (+-1) to the bulk
// latency of converters and filterbanks, measured with noise.
TEST(AlgCoreSpeechenh, LoudspeakerDelayAddsTenMilliseconds)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> dist(-0.3f, 0.3f);
    std::vector<float> x(size_t(250) * 64);
    for (float& v : x)
        v = dist(gen);
    const CoreRun r0 = runCore(x, 0);
    const CoreRun r10 = runCore(x, 10);
    ASSERT_EQ(r0.lsp.size(), x.size());
    ASSERT_EQ(r10.lsp.size(), x.size());
    const int iBulk = lagOf(x, r0.lsp, 600);
    const int iDelayed = lagOf(x, r10.lsp, 800);
    EXPECT_NEAR(iDelayed - iBulk, 160, 1) << "bulk latency " << iBulk << " samples";
}

}  // namespace
