#include "core/speechenh/icc/feedbackest/feedbackest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/pal/pal_nd.h"
#include "core/pal/random.h"
#include "core/runtime/config.h"
#include "feedbcanc_fixture.h"

namespace
{

class FeedbackestTest : public IccConfigFolderTest
{
protected:
    tTovixAlgCoreSpeechenhIccFeedbackest* make(const std::string& text, int R, int M, int L, int iFft = 32)
    {
        tTovixAlgCoreConfig* psConfig = loadIni(text);
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = TovixAlgCoreSpeechenhIccFeedbackestInit(
            psRoot, psRootProfiler, psConfig, iFft, iFft / 2 + 1, 16000.0f, 64, R, M, L);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Inputs and outputs of one frame of the module.
struct Io
{
    Io(int R, int M, int L, int K)
        : mic(M, K), ref(R, K), lsp(L, K), lspu(L, K), out(M, K), resFb(M, K, 7.0f), resEcho(M, K, 7.0f),
          flags(size_t(K), 0)
    {
    }
    void fill(std::mt19937& rng)
    {
        std::normal_distribution<float> g;
        for (auto* s : {&mic, &ref, &lsp})
            for (auto& row : s->data)
                for (auto& v : row)
                    v = {g(rng), g(rng)};
        for (size_t l = 0; l < lsp.data.size(); ++l)
            for (size_t k = 0; k < lsp.data[l].size(); ++k)
                lspu.data[l][k] = {0.1f * lsp.data[l][k].re + 0.1f * g(rng), 0.1f * g(rng)};
        // The echo and the feedback in the microphones.
        for (size_t m = 0; m < mic.data.size(); ++m)
            for (size_t k = 0; k < mic.data[m].size(); ++k)
            {
                mic.data[m][k].re = 0.05f * mic.data[m][k].re + 0.4f * ref.data[0][k].re + 0.3f * lsp.data[0][k].im;
                mic.data[m][k].im = 0.05f * mic.data[m][k].im + 0.2f * ref.data.back()[k].im;
            }
    }
    void run(tTovixAlgCoreSpeechenhIccFeedbackest* ps)
    {
        TovixAlgCoreSpeechenhIccFeedbackestProcess(ps, mic.ptr(), ref.ptr(), lsp.ptr(), lspu.ptr(), resFb.ptr(),
                                                   resEcho.ptr(), out.ptr(), &remote, flags.data());
    }
    Spectra mic, ref, lsp, lspu, out;
    RealRows resFb, resEcho;
    T_BOOL remote = 0;
    std::vector<T_BOOL> flags;
};

bool sameBits(const Spectra& a, const Spectra& b)
{
    for (size_t r = 0; r < a.data.size(); ++r)
        if (std::memcmp(a.data[r].data(), b.data[r].data(), a.data[r].size() * sizeof(tTovixAlgCoreComplex)) != 0)
            return false;
    return true;
}

bool allZero(const RealRows& a)
{
    for (const auto& row : a.data)
        for (float v : row)
            if (v != 0.0f)
                return false;
    return true;
}

bool allFinite(const RealRows& a)
{
    for (const auto& row : a.data)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

const char* const kEverything =
    "EnabledCombinedCancellation = 1\nEnabledEchoResidualEstimation = 1\n";

// Children without signals are switched off, each with its warning, in
// the order of the table; the module then runs as plain copies.
TEST_F(FeedbackestTest, ChildrenWithoutSignalsAreSwitchedOff)
{
    struct Case
    {
        int R, M, L;
        std::vector<std::string> warnings;
    } const cases[] = {
        {2, 0, 2,
         {"Number of ICC mic inputs is 0. Echo cancellation disabled.",
          "Number of ICC mic inputs is 0. Feedback cancellation disabled.",
          "Number of ICC mic inputs is 0. Combined cancellation disabled.",
          "Number of ICC mic inputs is 0. Residual echo estimation disabled.",
          "Number of ICC mic inputs is 0. Residual feedback estimation disabled."}},
        {0, 2, 2,
         {"Number of ICC reference channels is 0. Echo cancellation disabled.",
          "Number of ICC reference channels is 0. Residual echo estimation disabled."}},
        {2, 2, 0,
         {"Number of ICC loudspeaker outputs is 0. Echo cancellation disabled.",
          "Number of ICC loudspeaker outputs is 0. Feedback cancellation disabled.",
          "Number of ICC loudspeaker outputs is 0. Combined cancellation disabled.",
          "Number of ICC loudspeaker outputs is 0. Residual feedback estimation disabled."}},
    };
    for (const Case& c : cases)
    {
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = make(kEverything, c.R, c.M, c.L);
        ASSERT_NE(ps, nullptr);
        std::vector<std::string> got;
        for (const auto& e : messages.entries())
            if (e.text.rfind("Number of ICC", 0) == 0)
            {
                got.push_back(e.text);
                EXPECT_EQ(e.level, 2);
            }
        EXPECT_EQ(got, c.warnings) << c.R << c.M << c.L;
        if (c.M == 0)
        {
            EXPECT_EQ(ps->psEchocanc, nullptr);
            EXPECT_EQ(ps->psFeedbcanc, nullptr);
            EXPECT_EQ(ps->psCombCanc, nullptr);
            EXPECT_EQ(ps->psResidualEcho, nullptr);
            EXPECT_EQ(ps->psResidualFeedback, nullptr);
        }
        Io io(c.R, c.M, c.L, ps->iNumSubbands);
        std::mt19937 rng(1u);
        if (c.R > 0 && c.L > 0)
            io.fill(rng);
        io.run(ps);
        if (c.M > 0)
        {
            EXPECT_TRUE(sameBits(io.out, io.mic));
            EXPECT_TRUE(allZero(io.resEcho));
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(ps), 0);
    }
}

// Every child switched off: the output spectra are the microphone spectra
// and both estimates are zero.  With the default switches the residual echo
// estimate the echo canceller wrote is overwritten with zeros.
TEST_F(FeedbackestTest, IdleChildrenGiveCopiesAndZeros)
{
    const struct
    {
        const char* text;
        bool bCopy;
    } cases[] = {
        {"EnabledFeedbackEstSigSel = 0\nEnabledEchoCancellation = 0\nEnabledFeedbackCancellation = 0\n"
         "EnabledFeedbackResidualEstimation = 0\n",
         true},
        {"EnabledEchoCancellation = 0\nEnabledFeedbackCancellation = 0\nEnabledCombinedCancellation = 1\n"
         "ActiveFeedbackestCombinedCancellation = 0\nEnabledEchoResidualEstimation = 1\n"
         "ActiveResidualEstimationEcho = 0\nActiveResidualEstimationFeedback = 0\n",
         true},
        {"", false},
    };
    for (const auto& c : cases)
    {
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = make(c.text, 2, 2, 2);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccFeedbackestReset(ps), 0);
        Io io(2, 2, 2, ps->iNumSubbands);
        std::mt19937 rng(2u);
        for (int n = 0; n < 30; ++n)
        {
            io.fill(rng);
            io.run(ps);
            // (The cancellers need a few frames before they change anything.)
            if (c.bCopy || n >= 20)
            {
                EXPECT_EQ(sameBits(io.out, io.mic), c.bCopy) << c.text << n;
            }
            EXPECT_TRUE(allZero(io.resEcho)) << c.text;
            if (c.bCopy)
                EXPECT_TRUE(allZero(io.resFb)) << c.text;
            else
                EXPECT_TRUE(allFinite(io.resFb));
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(ps), 0);
    }
}

// Without the selection and with R < L the first output signal holds the
// references in its first R channels; the others keep their contents
// (zero after init), as do the other two signals.
TEST_F(FeedbackestTest, WithoutTheSelectionTheReferencesFillTheFirstChannels)
{
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = make("EnabledFeedbackEstSigSel = 0\n", 2, 1, 3);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->psSigSel, nullptr);
    Io io(2, 1, 3, ps->iNumSubbands);
    std::mt19937 rng(3u);
    for (int n = 0; n < 3; ++n)
    {
        io.fill(rng);
        io.run(ps);
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            for (int r = 0; r < 2; ++r)
            {
                EXPECT_EQ(ps->pppcRefLspSigSelOut[0][r][k].re, io.ref.data[r][k].re);
                EXPECT_EQ(ps->pppcRefLspSigSelOut[0][r][k].im, io.ref.data[r][k].im);
            }
            EXPECT_EQ(ps->pppcRefLspSigSelOut[0][2][k].re, 0.0f);
            for (int s = 1; s < 3; ++s)
                for (int l = 0; l < 3; ++l)
                    EXPECT_EQ(ps->pppcRefLspSigSelOut[s][l][k].im, 0.0f);
        }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(ps), 0);
}

// Both cancellers (and both residual estimations) in both orders: the
// output equals the echo and the feedback canceller made alone with the
// same configuration and applied in sequence, bit for bit (the shared
// random generators are set alike before each frame and reset), and the
// residual estimates are finite.
TEST_F(FeedbackestTest, BothOrdersEqualTheCancellersAppliedInSequence)
{
    for (const bool bEchoFirst : {true, false})
    {
        const std::string text = std::string("EnabledFeedbackEstSigSel = 0\nEnabledEchoResidualEstimation = 1\n"
                                             "ActiveFCFcSubtraction = 1\nProcessEchoCancellationFirst = ") +
                                 (bEchoFirst ? "1\n" : "0\n");
        const int R = 2, M = 2, L = 2;
        const uint32_t uSeedU = 12345u, uSeedG = 777u;
        TovixPalSetRandomUniformState(uSeedU);
        TovixPalSetRandomGaussianState(uSeedG);
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = make(text, R, M, L);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psEchocanc, nullptr);
        ASSERT_NE(ps->psFeedbcanc, nullptr);
        ASSERT_NE(ps->psResidualFeedback, nullptr);
        const int K = ps->iNumSubbands;
        tTovixAlgCoreConfig* psConfig = loadIni(text);
        TovixPalSetRandomUniformState(uSeedU);
        TovixPalSetRandomGaussianState(uSeedG);
        tTovixAlgCoreSpeechenhIccEchocanc* psEc = TovixAlgCoreSpeechenhIccEchocancInit(
            psConfig, psRoot, psRootProfiler, 16000.0f, 32, 64, K, M, L);
        tTovixAlgCoreSpeechenhIccFeedbcanc* psFc = TovixAlgCoreSpeechenhIccFeedbcancInit(
            psConfig, psRoot, psRootProfiler, nullptr, nullptr, 32, K, 16000.0f, 64, M, L);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psEc, nullptr);
        ASSERT_NE(psFc, nullptr);
        // Resets drawing alike: the module fills its intermediate spectra
        // first.
        Spectra mid(M, K), out(M, K), scratch(M, K);
        RealRows resEcho(M, K);
        TovixPalSetRandomUniformState(uSeedU);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccFeedbackestReset(ps), 0);
        TovixPalSetRandomUniformState(uSeedU);
        TovixPalSet2DComplexToTinyNoise(scratch.ptr(), M, K);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccEchocancReset(psEc), 0);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccClearCancellerState(psFc), 0);
        Io io(R, M, L, K);
        std::vector<T_BOOL> flags(size_t(K), 0);
        T_BOOL remote = 0;
        std::mt19937 rng(4u);
        int iDiffer = 0;
        for (int n = 0; n < 200; ++n)
        {
            io.fill(rng);
            const uint32_t u = TovixPalGetRandomUniformState(), gs = TovixPalGetRandomGaussianState();
            io.run(ps);
            TovixPalSetRandomUniformState(u);
            TovixPalSetRandomGaussianState(gs);
            if (bEchoFirst)
            {
                TovixAlgCoreSpeechenhIccEchocancProcess(psEc, io.mic.ptr(), io.ref.ptr(), mid.ptr(), resEcho.ptr(),
                                                        &remote);
                TovixAlgCoreSpeechenhIccFeedbcancProcess(psFc, mid.ptr(), io.lsp.ptr(), io.lspu.ptr(), out.ptr(),
                                                         flags.data());
            }
            else
            {
                TovixAlgCoreSpeechenhIccFeedbcancProcess(psFc, io.mic.ptr(), io.lsp.ptr(), io.lspu.ptr(), mid.ptr(),
                                                         flags.data());
                TovixAlgCoreSpeechenhIccEchocancProcess(psEc, mid.ptr(), io.ref.ptr(), out.ptr(), resEcho.ptr(),
                                                        &remote);
            }
            iDiffer += !sameBits(io.out, out);
            iDiffer += n >= 20 && sameBits(io.out, io.mic);
            ASSERT_TRUE(allFinite(io.resFb));
            ASSERT_TRUE(allFinite(io.resEcho));
            for (int m = 0; m < M; ++m)
                ASSERT_EQ(std::memcmp(io.resEcho.data[m].data(), resEcho.data[m].data(), sizeof(float) * K), 0);
            ASSERT_EQ(io.flags, flags);
        }
        EXPECT_EQ(iDiffer, 0) << (bEchoFirst ? "echo first" : "feedback first");
        EXPECT_EQ(io.remote, remote);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbcancFree(psFc), 0);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(psEc), 0);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(ps), 0);
    }
}

// The combined canceller runs only while both separate cancellers are
// disabled; then the output equals a combined canceller made alone and fed
// the three selection outputs.
TEST_F(FeedbackestTest, TheCombinedCancellerRunsOnlyWithoutTheOthers)
{
    const std::string both = "EnabledCombinedCancellation = 1\nActiveFCFcSubtraction = 1\n";
    {
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = make(both, 2, 2, 2);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psCombCanc, nullptr);
        // The responses handed on are the combined canceller's, without lengths.
        EXPECT_EQ(ps->ppppcFeedbackEstimatedFrequencyResponse, ps->psCombCanc->ppppcEstimatedFrequencyResponse);
        EXPECT_EQ(ps->ppiFeedbackImpRespLengthInFramesSubsampled, nullptr);
        Io io(2, 2, 2, ps->iNumSubbands);
        std::mt19937 rng(5u);
        for (int n = 0; n < 10; ++n)
        {
            io.fill(rng);
            io.run(ps);
        }
        EXPECT_EQ(ps->psCombCanc->piSignalMatrixTimeFrameIndex[0], 0);  // never ran
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(ps), 0);
    }
    const std::string text = both + "EnabledEchoCancellation = 0\nEnabledFeedbackCancellation = 0\n"
                                    "FeedbackestSigSelSelectSignal1_0 = 0\nFeedbackestSigSelSelectChannel1_0 = 1\n"
                                    "FeedbackestSigSelSelectSignal2_1 = 0\nFeedbackestSigSelSelectChannel2_1 = 0\n";
    const uint32_t uSeedU = 99u;
    TovixPalSetRandomUniformState(uSeedU);
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = make(text, 2, 2, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psCombCanc, nullptr);
    const int K = ps->iNumSubbands;
    tTovixAlgCoreConfig* psConfig = loadIni(text);
    tTovixAlgCoreSpeechenhIccCombCanc* psCc = TovixAlgCoreSpeechenhIccCombCancInit(
        psConfig, psRoot, psRootProfiler, nullptr, 32, K, 16000.0f, 64, 2, 2, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psCc, nullptr);
    Spectra scratch(2, K), out(2, K);
    TovixPalSetRandomUniformState(uSeedU);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccFeedbackestReset(ps), 0);
    TovixPalSetRandomUniformState(uSeedU);
    TovixPalSet2DComplexToTinyNoise(scratch.ptr(), 2, K);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccCombCancReset(psCc), 0);
    Io io(2, 2, 2, K);
    std::vector<T_BOOL> flags(size_t(K), 0);
    std::mt19937 rng(6u);
    int iDiffer = 0;
    for (int n = 0; n < 200; ++n)
    {
        io.fill(rng);
        const uint32_t u = TovixPalGetRandomUniformState();
        io.run(ps);
        TovixPalSetRandomUniformState(u);
        tTovixAlgCoreComplex*** sel = ps->pppcRefLspSigSelOut;
        TovixAlgCoreSpeechenhIccCombCancProcess(psCc, io.mic.ptr(), sel[0], sel[1], sel[2], out.ptr(), flags.data());
        iDiffer += !sameBits(io.out, out);
        iDiffer += n >= 20 && sameBits(io.out, io.mic);
        ASSERT_TRUE(allFinite(io.resFb));
    }
    EXPECT_EQ(iDiffer, 0);
    // The selection fed the second and third signals.
    EXPECT_EQ(ps->pppcRefLspSigSelOut[1][0][3].re, io.ref.data[1][3].re);
    EXPECT_EQ(ps->pppcRefLspSigSelOut[2][1][3].im, io.ref.data[0][3].im);
    // Inactive: a plain copy.
    ps->psCombCanc->bActive = 0;
    io.fill(rng);
    io.run(ps);
    EXPECT_TRUE(sameBits(io.out, io.mic));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCombCancFree(psCc), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(ps), 0);
}

// One far end, the combined canceller alone, one microphone and one
// loudspeaker.  The canceller convolves the total loudspeaker signal (the
// selection's first output) but adapts with its external and ICC components
// (the second and third).  The selection's default mapping gives the single
// reference to the first output only, so the other two stay zero and
// nothing is removed; mapped onto the second output as well (the group
// "Phone reference signals" of the selection), the far end is the external
// component and its echo is removed.  Fixed step size (0.5), so that the
// figure does not hang on how fast the coupling factors build up.  The echo
// runs over two frames with a gain per subband; the near end is 40 dB below
// it, which bounds the attenuation.  ERLE = 10 log10(sum |Y|^2 / sum |E|^2)
// over the last 200 of 1500 frames; at least 20 dB.
struct ErleCase
{
    const char* pcName;
    const char* pcMapping;
    double dMinDb;
    double dMaxDb;
};

TEST_F(FeedbackestTest, TheCombinedCancellerRemovesAFarEndMappedOntoItsExternalComponent)
{
    const ErleCase cases[] = {
        {"default mapping", "", -0.5, 0.5},
        {"far end as external component",
         "FeedbackestSigSelSelectSignal1_0 = 0\nFeedbackestSigSelSelectChannel1_0 = 0\n", 20.0, 1e9},
    };
    const std::string base = "EnabledEchoCancellation = 0\nEnabledFeedbackCancellation = 0\n"
                             "EnabledCombinedCancellation = 1\nActiveFCFcSubtraction = 1\nFCActiveFixedStepSize = 1\n";
    for (const ErleCase& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = make(base + c.pcMapping, 1, 1, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psCombCanc, nullptr);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccFeedbackestReset(ps), 0);
        const int K = ps->iNumSubbands;
        std::mt19937 rng(17u);
        std::normal_distribution<float> g;
        const size_t uK = static_cast<size_t>(K);
        std::vector<tTovixAlgCoreComplex> h0(uK), h1(uK), xOld(uK, {0.0f, 0.0f});
        for (int k = 0; k < K; ++k)
        {
            h0[k] = {0.5f * g(rng), 0.5f * g(rng)};
            h1[k] = {0.25f * g(rng), 0.25f * g(rng)};
        }
        Spectra mic(1, K), ref(1, K), lsp(1, K, {0.0f, 0.0f}), lspu(1, K, {0.0f, 0.0f}), out(1, K);
        RealRows resFb(1, K), resEcho(1, K);
        std::vector<T_BOOL> flags(uK, 0);
        T_BOOL remote = 0;
        double dMic = 0.0, dOut = 0.0;
        for (int n = 0; n < 1500; ++n)
        {
            for (int k = 0; k < K; ++k)
            {
                const tTovixAlgCoreComplex x = {g(rng), g(rng)};
                const tTovixAlgCoreComplex a = h0[k], b = h1[k], p = xOld[k];
                ref.data[0][k] = x;
                mic.data[0][k] = {a.re * x.re - a.im * x.im + b.re * p.re - b.im * p.im + 0.005f * g(rng),
                                  a.re * x.im + a.im * x.re + b.re * p.im + b.im * p.re + 0.005f * g(rng)};
                xOld[k] = x;
            }
            TovixAlgCoreSpeechenhIccFeedbackestProcess(ps, mic.ptr(), ref.ptr(), lsp.ptr(), lspu.ptr(), resFb.ptr(),
                                                       resEcho.ptr(), out.ptr(), &remote, flags.data());
            if (n < 1300)
                continue;
            for (int k = 0; k < K; ++k)
            {
                dMic += double(mic.data[0][k].re) * mic.data[0][k].re + double(mic.data[0][k].im) * mic.data[0][k].im;
                dOut += double(out.data[0][k].re) * out.data[0][k].re + double(out.data[0][k].im) * out.data[0][k].im;
            }
        }
        const double dErle = 10.0 * std::log10(dMic / dOut);
        EXPECT_GE(dErle, c.dMinDb);
        EXPECT_LE(dErle, c.dMaxDb);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(ps), 0);
    }
}

// A combined canceller that cannot cancel (no reference on the component it
// adapts with, or its subtraction off) says so at init with the keys to set;
// one set up to cancel says nothing.
TEST_F(FeedbackestTest, ACombinedCancellerThatCannotCancelSaysSo)
{
    const std::string kNoReference =
        "Combined cancellation has no reference: no channel of output 1 of the signal selection (the external "
        "loudspeaker signal) comes from a reference, so it cancels nothing. Map the far end onto it "
        "(\"FeedbackestSigSelSelectSignal1_0\" = 0, \"FeedbackestSigSelSelectChannel1_0\" = the far end's channel)";
    const std::string kMapping = "FeedbackestSigSelSelectSignal1_0 = 0\nFeedbackestSigSelSelectChannel1_0 = 0\n";
    const std::string kSubtraction = "ActiveFCFcSubtraction = 1\n";
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"shipped settings", "", {kNoReference + " and set \"ActiveFCFcSubtraction\" = true."}},
        {"subtraction only", kSubtraction, {kNoReference + "."}},
        {"selection off", "EnabledFeedbackEstSigSel = 0\n" + kSubtraction, {kNoReference + "."}},
        {"far end mapped, no subtraction", kMapping,
         {"Combined cancellation subtracts nothing: set \"ActiveFCFcSubtraction\" = true."}},
        {"set up to cancel", kMapping + kSubtraction, {}},
        {"separate cancellers on (the combined one never runs)",
         "EnabledEchoCancellation = 1\nEnabledFeedbackCancellation = 1\n", {}},
    };
    for (const Case& c : cases)
    {
        MessageCapture messages;
        // The first of two equal keys counts.
        tTovixAlgCoreSpeechenhIccFeedbackest* ps =
            make(c.text + "EnabledEchoCancellation = 0\nEnabledFeedbackCancellation = 0\n"
                          "EnabledCombinedCancellation = 1\n",
                 1, 1, 1);
        ASSERT_NE(ps, nullptr) << c.name;
        ASSERT_NE(ps->psCombCanc, nullptr) << c.name;
        std::vector<std::string> got;
        for (const auto& e : messages.entries())
            if (e.text.rfind("Combined cancellation", 0) == 0)
            {
                got.push_back(e.text);
                EXPECT_EQ(e.level, 2) << c.name;
            }
        EXPECT_EQ(got, c.warnings) << c.name;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(ps), 0);
    }
}

// A child that cannot be made ends the init with its message (blanks
// restored) at level 3, and what was made is freed.
TEST_F(FeedbackestTest, AFailingChildEndsTheInitWithItsMessage)
{
    MessageCapture messages;
    const int64_t i64Bytes = psRoot->i64TotalBytes;
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = make("", 2, 2, 2, 1);
    EXPECT_EQ(ps, nullptr);
    EXPECT_TRUE(messages.contains("Initialization of the signal selection module has been successful", 0));
    EXPECT_TRUE(messages.contains("Initialization of the echo cancelation module has not been successful", 3))
        << messages.dump();
    EXPECT_FALSE(messages.contains("still allocated")) << messages.dump();
    EXPECT_EQ(psRoot->i64TotalBytes, i64Bytes);
    EXPECT_EQ(TovixAlgCoreMemmanGetNext(psRoot), nullptr);
}

// Free in the documented order leaves nothing behind: no leak report, no
// context left under the root, the root's bytes back where they were.
TEST_F(FeedbackestTest, FreeLeavesNothingBehind)
{
    for (const char* text : {"", kEverything, "EnabledEchoCancellation = 0\nEnabledFeedbackCancellation = 0\n"
                                              "EnabledCombinedCancellation = 1\n"})
    {
        const int64_t i64Bytes = psRoot->i64TotalBytes;
        tTovixAlgCoreSpeechenhIccFeedbackest* ps = make(text, 2, 2, 2);
        ASSERT_NE(ps, nullptr);
        MessageCapture messages;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(ps), 0);
        EXPECT_FALSE(messages.contains("leak")) << messages.dump();
        EXPECT_FALSE(messages.contains("still allocated")) << messages.dump();
        EXPECT_FALSE(messages.contains("not been de-initialized")) << messages.dump();
        EXPECT_EQ(psRoot->i64TotalBytes, i64Bytes);
        EXPECT_EQ(TovixAlgCoreMemmanGetNext(psRoot), nullptr);
    }
}

// The switch matrix: all seven switches on, each one off, all off, in both
// orders, with every child active (and with the combined canceller in
// place of the two cancellers), each for 60 frames: every output finite.
TEST_F(FeedbackestTest, EverySwitchConfigurationGivesFiniteOutputs)
{
    const char* const keys[] = {"EnabledFeedbackEstSigSel",          "EnabledEchoCancellation",
                                "EnabledFeedbackCancellation",       "EnabledCombinedCancellation",
                                "EnabledFeedbackResidualEstimation", "EnabledEchoResidualEstimation"};
    std::vector<std::string> configs;
    auto text = [&](int iOff, bool bAllOff) {
        std::string t = "ActiveFCFcSubtraction = 1\nFCDivDetResetIr = 1\nFCDivDetNoiseInjection = 1\n";
        for (int i = 0; i < 6; ++i)
            t += std::string(keys[i]) + " = " + (bAllOff || i == iOff ? "0" : "1") + "\n";
        return t;
    };
    configs.push_back(text(-1, false));
    for (int i = 0; i < 6; ++i)
        configs.push_back(text(i, false));
    configs.push_back(text(-1, true));
    configs.push_back(text(-1, false) + "EnabledEchoCancellation = 0\nEnabledFeedbackCancellation = 0\n");
    for (const std::string& t : configs)
        for (const char* order : {"ProcessEchoCancellationFirst = 1\n", "ProcessEchoCancellationFirst = 0\n"})
        {
            tTovixAlgCoreSpeechenhIccFeedbackest* ps = make(t + order, 2, 2, 3);
            ASSERT_NE(ps, nullptr) << t;
            ASSERT_EQ(TovixAlgCoreSpeechenhIccFeedbackestReset(ps), 0);
            Io io(2, 2, 3, ps->iNumSubbands);
            std::mt19937 rng(8u);
            bool bFinite = true;
            for (int n = 0; n < 60; ++n)
            {
                io.fill(rng);
                io.run(ps);
                bFinite = bFinite && allFinite(io.resFb) && allFinite(io.resEcho);
                for (const auto& row : io.out.data)
                    for (const auto& v : row)
                        bFinite = bFinite && std::isfinite(v.re) && std::isfinite(v.im);
            }
            EXPECT_TRUE(bFinite) << t << order;
            EXPECT_EQ(TovixAlgCoreSpeechenhIccFeedbackestFree(ps), 0);
        }
}

}  // namespace
