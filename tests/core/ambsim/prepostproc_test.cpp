// Pre- and post-processing: the microphone spectra equal a direct call of
// an analysis filterbank made the same way, bit for bit; analysis followed
// by synthesis gives the input back after the filterbank latency; a
// disabled synthesis writes zeros.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ambsim_fixture.h"
#include "core/ambsim/prepostproc.h"
#include "core/common/filterbank_analysis.h"

namespace core_ambsim_prepostproc_test {

namespace
{

const int kF = 64;
const float kFs = 44100.0f;
// Four frame shifts, so each spectrum covers the current frame and the three before it.
const int kN = 256;
const int kBins = kN / 2 + 1;

class PrepostprocTest : public AmbsimTest
{
};

// A frame of a deterministic multi-tone signal per channel.
void fillFrame(TestRows<float>& x, int t)
{
    for (size_t c = 0; c < x.data.size(); ++c)
        for (int n = 0; n < kF; ++n)
        {
            // The sample index runs on across frames (frame 1 starts at 64), so the tones have no
            // phase jump at a frame boundary.
            const double s = double(t * kF + n);
            // The first tone's frequency and the second tone's phase depend on the channel, so
            // swapped channels would show up as differences. The amplitudes sum to 0.55, which
            // keeps the signal inside full scale.
            x.data[c][n] = float(0.3 * std::sin(0.031 * s * (c + 1)) + 0.2 * std::sin(0.47 * s + c) +
                                 0.05 * std::cos(1.9 * s));
        }
}

}  // namespace

TEST_F(PrepostprocTest, MicrophoneSpectraEqualADirectFilterbankCall)
{
    const int iMics = 3;
    tTovixAlgCoreAmbsimPreproc* ps = TovixAlgCoreAmbsimPreprocInit(psRoot, psRootProfiler, kF, kFs, kN, iMics);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreCommonFilterbankAnalysis* psFb = TovixAlgCoreCommonFilterbankAnalysisInit(
        psRoot, psRootProfiler, nullptr, "", "", "", 0, kN, kF, kFs, iMics, 0);
    ASSERT_NE(psFb, nullptr);
    // Each side gets its own copy of the input, so the comparison holds even if one call were to
    // alter its buffer.
    TestRows<float> x(iMics, kF), x2(iMics, kF);
    TestRows<tTovixAlgCoreComplex> y(iMics, kBins), y2(iMics, kBins);
    for (int t = 0; t < 40; ++t)
    {
        fillFrame(x, t);
        fillFrame(x2, t);
        TovixAlgCoreAmbsimPreprocProcess(ps, x.ptr(), y.ptr());
        TovixAlgCoreCommonFilterbankAnalysisProcess(psFb, x2.ptr(), y2.ptr());
        // Compares bytes, not values: there is no tolerance, and even 0.0 against -0.0 would fail.
        // Both sides overlap frames, so they must be fed the same frames from the first one on.
        for (int c = 0; c < iMics; ++c)
            ASSERT_EQ(std::memcmp(y.data[c].data(), y2.data[c].data(), sizeof(tTovixAlgCoreComplex) * kBins), 0)
                << "frame " << t << " channel " << c;
    }
    EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(psFb), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimPreprocFree(ps), 0);
}

// Analysis and synthesis reproduce the input delayed by N - R samples.
TEST_F(PrepostprocTest, AnalysisThenSynthesisReproducesTheInput)
{
    const int iCh = 2;
    tTovixAlgCoreAmbsimPreproc* psPre = TovixAlgCoreAmbsimPreprocInit(psRoot, psRootProfiler, kF, kFs, kN, iCh);
    tTovixAlgCoreAmbsimPostproc* psPost = TovixAlgCoreAmbsimPostprocInit(psRoot, psRootProfiler, kF, kFs, kN, iCh);
    ASSERT_NE(psPre, nullptr);
    ASSERT_NE(psPost, nullptr);
    const int T = 200;
    // 256 - 64 = 192 samples, or three frames.
    const int iDelay = kN - kF;
    std::vector<std::vector<float>> in(iCh), out(iCh);
    TestRows<float> x(iCh, kF), y(iCh, kF);
    TestRows<tTovixAlgCoreComplex> spec(iCh, kBins);
    for (int t = 0; t < T; ++t)
    {
        fillFrame(x, t);
        // The frames are joined into one stream per channel, because the delayed input sample lies
        // in an earlier frame than the output sample.
        for (int c = 0; c < iCh; ++c)
            in[c].insert(in[c].end(), x.data[c].begin(), x.data[c].end());
        TovixAlgCoreAmbsimPreprocProcess(psPre, x.ptr(), spec.ptr());
        TovixAlgCoreAmbsimPostprocProcess(psPost, spec.ptr(), y.ptr());
        for (int c = 0; c < iCh; ++c)
            out[c].insert(out[c].end(), y.data[c].begin(), y.data[c].end());
    }
    for (int c = 0; c < iCh; ++c)
    {
        double dSig = 0.0, dErr = 0.0;
        // Starting at 256 leaves out the start-up of the filterbanks and keeps n - iDelay at 64 or
        // above, inside the input.
        for (int n = kN; n < T * kF; ++n)
        {
            const double e = double(out[c][n]) - in[c][n - iDelay];
            dSig += double(in[c][n - iDelay]) * in[c][n - iDelay];
            dErr += e * e;
        }
        const double dSnr = 10.0 * std::log10(dSig / dErr);
        // 60 dB allows an error energy of at most one millionth of the signal energy; an error of
        // exactly zero gives infinity and passes too.
        EXPECT_GE(dSnr, 60.0) << "channel " << c;
    }
    // Synthesis switched off: zeros.
    psPost->psFilterbank->bActive = 0;
    // spec and y still hold the last frame of the loop, so the zeros below must have been written
    // by this call.
    TovixAlgCoreAmbsimPostprocProcess(psPost, spec.ptr(), y.ptr());
    for (int c = 0; c < iCh; ++c)
        for (int n = 0; n < kF; ++n)
            EXPECT_EQ(y.data[c][n], 0.0f);
    EXPECT_EQ(TovixAlgCoreAmbsimPostprocFree(psPost), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimPreprocFree(psPre), 0);
}

}  // namespace core_ambsim_prepostproc_test
