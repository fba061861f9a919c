// Blocking matrix and interference canceller of a seat: the fixed
// differences, system identification by the adaptive blocking matrix, the
// interference canceller's attenuation of a filtered reference, the gates
// and refused keys, and soaks of the step-size control and the running
// norms.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_miccomb_gsc_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock tBlock;
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc tInterfc;
typedef std::complex<double> cd;

const float kFs = 16000.0f;
// kK is kN / 2 + 1, the number of subbands from zero up to half the sampling rate for a 256-point
// transform. One frame of kR samples lasts 64 / 16000 s = 4 ms, so 250 frames make a second; the
// frame counts of the soaks follow from this.
const int kN = 256, kR = 64, kK = 129;

class MiccombGscTest : public SigenhTest
{
protected:
    // U is used twice: as the count behind the pointer handed to Init and, less one, as a plain
    // argument. Empty text gives a null configuration and so the built-in defaults. The
    // configuration is freed as soon as Init returns, so a test reads the settings back from the
    // instance. The caller checks for null and frees the instance.
    tBlock* makeBlock(const std::string& text, int U, int iType)
    {
        m_numBlockOut = U;
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tBlock* ps = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockInit(psConfig, psRoot, psRootProfiler, kN, kK, kFs,
                                                                         kR, &m_numBlockOut, U - 1, iType, 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    tInterfc* makeInterfc(const std::string& text, int U, int iType)
    {
        m_numBlockOut = U;
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        tInterfc* ps = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcInit(
            psConfig, psRoot, psRootProfiler, kN, kK, kFs, kR, &m_numBlockOut, U - 1, iType, 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    // Init receives the address of this count. As a fixture member it stays valid until the test
    // ends, which a local of the helper would not. A second call of either helper overwrites it
    // for both instances, so a test that holds both must use the same U.
    T_INT m_numBlockOut = 0;
};

// Narrows from double to float. The tests compute their signals in double and round once here,
// just before the module sees them.
tTovixAlgCoreComplex toCx(const cd& c)
{
    return {float(c.real()), float(c.imag())};
}
cd toCd(const tTovixAlgCoreComplex& c)
{
    return cd(c.re, c.im);
}

TEST_F(MiccombGscTest, FixedBlockingTakesNeighbourDifferencesOfStationaryMicrophones)
{
    tBlock* ps = makeBlock("", 3, 2);
    ASSERT_NE(ps, nullptr);
    CxRows in(3, kK), out(2, kK);
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < kK; ++k)
            in.data[m][k] = {float(m * m), float(k)};
    std::vector<T_BOOL> longFlags(3, 0);
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessFixed(ps, longFlags.data(), in.ptr(), out.ptr());
    for (int k = 0; k < kK; ++k)
    {
        EXPECT_EQ(out.data[0][k].re, -1.0f);
        EXPECT_EQ(out.data[1][k].re, -3.0f);
        EXPECT_EQ(out.data[0][k].im, 0.0f);
    }
    // Microphone 1 belongs to both pairs, 0-1 and 1-2, so flagging it alone must silence both
    // rows. The outputs still hold -1 and -3 from the first call, so the zeros have to be written
    // and cannot be left over.
    longFlags[1] = 1;
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessFixed(ps, longFlags.data(), in.ptr(), out.ptr());
    for (int k = 0; k < kK; ++k)
        EXPECT_TRUE(out.data[0][k].re == 0.0f && out.data[1][k].re == 0.0f && out.data[1][k].im == 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree(ps), 0);
}

// Y_b = H_b X (a fixed complex gain per subband, white X), mu = 0.1, N = 5:
// the residual |E|^2 / |Y|^2 falls below -30 dB within 500 adapting frames.
TEST_F(MiccombGscTest, AdaptiveBlockingIdentifiesAFixedTransferWithin500Frames)
{
    // With the step-size control off, the step stays at its basic value. The convergence limit
    // therefore tests the adaptation alone, and the comparison of pfStepsize[0] with
    // fBasicStepsize at the end can ask for exact equality.
    tBlock* ps = makeBlock("Combpf Row0 Pos0 Miccomb Block Adapt Stepsize = false\n", 3, 3);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumFrames, 5);
    std::mt19937 rng(17u);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<std::vector<cd>> H(3, std::vector<cd>(kK));
    for (auto& row : H)
        for (cd& h : row)
            h = cd(g(rng), g(rng));
    CxRows Y(3, kK), E(3, kK);
    std::vector<tTovixAlgCoreComplex> X(kK);
    std::vector<T_BOOL> longFlags(3, 0);
    double pe = 0.0, py = 0.0;
    for (int f = 0; f < 500; ++f)
    {
        for (int k = 0; k < kK; ++k)
        {
            const cd x(g(rng), g(rng));
            X[k] = toCx(x);
            // All rows are driven by the same x through a gain of their own and depend on the
            // current frame only. Although the filter spans five frames, there is nothing to learn
            // from the four older ones.
            for (int b = 0; b < 3; ++b)
                Y.data[b][k] = toCx(H[b][k] * x);
        }
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessAdaptive(ps, 1, longFlags.data(), Y.ptr(), X.data(),
                                                                        E.ptr());
        // Only the last 50 frames count, so the start-up error stays out of the ratio. That still
        // sums 50 * 3 * 129 = 19350 values, enough for a steady figure.
        if (f >= 450)
            for (int b = 0; b < 3; ++b)
                for (int k = 0; k < kK; ++k)
                {
                    pe += std::norm(toCd(E.data[b][k]));
                    py += std::norm(toCd(Y.data[b][k]));
                }
    }
    // A power ratio, hence the factor 10: the limit of -30 dB means that at most a thousandth of
    // the microphone power remains.
    const double dResidual = 10.0 * std::log10(pe / py);
    std::printf("blocking residual after 500 frames: %.1f dB\n", dResidual);
    EXPECT_LT(dResidual, -30.0);
    // Not adapting: the taps stay.
    const tTovixAlgCoreComplex w = ps->ppcCombpfMiccombBlockFilter[0][0][5];
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessAdaptive(ps, 0, longFlags.data(), Y.ptr(), X.data(),
                                                                    E.ptr());
    EXPECT_EQ(ps->ppcCombpfMiccombBlockFilter[0][0][5].re, w.re);
    EXPECT_EQ(ps->pfStepsize[0], ps->fBasicStepsize);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree(ps), 0);
}

// X = target + G (B one frame ago) with B the interferer reference: the
// canceller removes >= 20 dB of the interferer (noise-free case).
TEST_F(MiccombGscTest, CancellerRemovesAFilteredReferenceByTwentyDecibels)
{
    tInterfc* ps = makeInterfc("Combpf Row0 Pos0 Miccomb Interfc Stepsize = 0.3\n", 3, 2);
    ASSERT_NE(ps, nullptr);
    // Type 2 works on the U - 1 = 2 neighbour differences. Type 3 has one blocking signal per
    // microphone, as the refused-key test shows with 3 signals for the same U.
    ASSERT_EQ(ps->iNumBlockSignals, 2);
    std::mt19937 rng(23u);
    std::normal_distribution<double> g(0.0, 1.0);
    // prev starts at zero, so the first frame has no delayed part. G2 gets half the amplitude of
    // G, which makes the older path weaker by 6 dB on average but still far too strong to ignore:
    // 20 dB cannot be reached by the current-frame tap alone.
    std::vector<cd> G(kK), G2(kK), prev(kK);
    for (int k = 0; k < kK; ++k)
    {
        G[k] = cd(g(rng), g(rng));
        G2[k] = 0.5 * cd(g(rng), g(rng));
    }
    CxRows B(3, kK);
    std::vector<tTovixAlgCoreComplex> X(kK), out(kK), res(kK);
    std::vector<T_BOOL> longFlags(3, 0), sbb(kK, 1);
    double pi_in = 0.0, pi_out = 0.0;
    for (int f = 0; f < 3000; ++f)
    {
        for (int k = 0; k < kK; ++k)
        {
            const cd b(g(rng), g(rng));
            B.data[0][k] = toCx(b);
            // The second reference is silent throughout. The canceller has to do all the work with
            // the first one, and the zero row must not disturb it.
            B.data[1][k] = {0.0f, 0.0f};
            // X holds nothing but the interferer, so whatever is left in out is residual and the
            // two powers compare directly. prev must be replaced after this line, or the delayed
            // path would see the current b.
            const cd interf = G[k] * b + G2[k] * prev[k];
            X[k] = toCx(interf);
            prev[k] = b;
        }
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcProcess(ps, 1, longFlags.data(), X.data(), B.ptr(),
                                                                  out.data(), res.data(), sbb.data());
        // The first 2500 frames are left for convergence, and the last 500 give the measured
        // attenuation. 20 dB means that at most one hundredth of the input power is left.
        if (f >= 2500)
            for (int k = 0; k < kK; ++k)
            {
                pi_in += std::norm(toCd(X[k]));
                pi_out += std::norm(toCd(out[k]));
            }
    }
    const double dAtt = 10.0 * std::log10(pi_in / pi_out);
    std::printf("canceller attenuation %.1f dB\n", dAtt);
    EXPECT_GE(dAtt, 20.0);
    // Out + interference estimate = X exactly (same float operations).
    for (int k = 0; k < kK; ++k)
        EXPECT_FLOAT_EQ(out[k].re + res[k].re, X[k].re);
    // No subband marked: the taps stay although adaptation is allowed.
    std::fill(sbb.begin(), sbb.end(), T_BOOL(0));
    const tTovixAlgCoreComplex v = ps->pppcCombpfMiccombInterfcFilter[0][1][7];
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcProcess(ps, 1, longFlags.data(), X.data(), B.ptr(), out.data(),
                                                              res.data(), sbb.data());
    EXPECT_EQ(ps->pppcCombpfMiccombInterfcFilter[0][1][7].re, v.re);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcFree(ps), 0);
}

TEST_F(MiccombGscTest, RefusedKeysKeepTheirDefaultsWithWarnings)
{
    MessageCapture messages;
    // Both values are refused and must leave 5 frames. The two modules word the warning
    // differently: for 16 the blocking matrix prints 16.000000 and 5, the canceller 16 and
    // 5.000000. The expected strings keep these formats and have to change together with the
    // messages.
    for (int v : {16, 0})
    {
        tBlock* ps = makeBlock("Combpf Row0 Pos0 Miccomb Block Num Frames = " + std::to_string(v) + "\n", 3, 3);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumFrames, 5);
        EXPECT_TRUE(messages.contains("Mic comb Blocking matrix number of time frames " + std::to_string(v) +
                                          ".000000 is not available. Set to 5. ",
                                      2))
            << messages.dump();
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree(ps), 0);
        tInterfc* psI = makeInterfc("Combpf Row0 Pos0 Miccomb Interfc Num Frames = " + std::to_string(v) + "\n", 3, 3);
        ASSERT_NE(psI, nullptr);
        EXPECT_EQ(psI->iNumFrames, 5);
        EXPECT_EQ(psI->iNumBlockSignals, 3);
        EXPECT_TRUE(messages.contains("Interfc number of time frames " + std::to_string(v) +
                                          " is not available. Set to 5.000000. ",
                                      2))
            << messages.dump();
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcFree(psI), 0);
    }
    // A refused step size must leave the default itself, not the nearest permitted value: 0.5
    // gives 0.03 here, and 2 gives 0.1 for the blocking matrix below. Both are compared exactly,
    // as the default is stored and not computed.
    tInterfc* psI = makeInterfc("Combpf Row0 Pos0 Miccomb Interfc Stepsize = 0.5\n", 3, 2);
    ASSERT_NE(psI, nullptr);
    EXPECT_EQ(psI->fStepsize, 0.03f);
    EXPECT_TRUE(messages.contains("Interfc stepsize 0.500000 is not available. Set to 0.030000. ", 2));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcFree(psI), 0);
    tBlock* ps = makeBlock("Combpf Row0 Pos0 Miccomb Block Basic Stepsize = 2\n", 3, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->fBasicStepsize, 0.1f);
    EXPECT_TRUE(messages.contains("Mic comb Blocking matrix stepsize 2.000000 is not available. Set to 0.100000. ", 2));
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree(ps), 0);
}

// An empty seat with microphone 1 long-term instationary for 60 s: the
// long-term ratio of its output stays bounded and every step size is
// positive and finite afterwards.
TEST_F(MiccombGscTest, AWindyMicrophoneDoesNotStopTheBlockingAdaptation)
{
    tBlock* ps = makeBlock("", 3, 3);
    ASSERT_NE(ps, nullptr);
    std::mt19937 rng(31u);
    std::normal_distribution<float> g(0.0f, 0.01f);
    CxRows Y(3, kK), E(3, kK);
    std::vector<tTovixAlgCoreComplex> X(kK);
    std::vector<T_BOOL> longFlags(3, 0);
    // 60 s at 250 frames a second are 15000 frames. The flag is therefore set from frame 1000 to
    // 15999, which leaves 4000 unflagged frames in which the step sizes can recover before they
    // are checked.
    const int kWindy = int(60.0f * kFs / kR);
    for (int f = 0; f < 20000; ++f)
    {
        longFlags[1] = f >= 1000 && f < 1000 + kWindy;
        for (int k = 0; k < kK; ++k)
        {
            X[k] = {g(rng), g(rng)};
            for (int b = 0; b < 3; ++b)
                Y.data[b][k] = {g(rng), g(rng)};
        }
        // Adaptation is on in odd frames only, so frames with and without it alternate both inside
        // and outside the flagged stretch.
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessAdaptive(ps, f % 2, longFlags.data(), Y.ptr(),
                                                                        X.data(), E.ptr());
    }
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_TRUE(std::isfinite(ps->pfMovingAveragePowerRatio[b]));
        EXPECT_LE(ps->pfMovingAveragePowerRatio[b], 1e6f);
        // With a step of zero the taps of that row could no longer move, so being finite is not
        // enough; the step must be above zero.
        EXPECT_GT(ps->pfStepsize[b], 0.0f) << b;
        EXPECT_TRUE(std::isfinite(ps->pfStepsize[b]));
    }
    // Both powers zero: the ratio stays finite.
    for (int k = 0; k < kK; ++k)
    {
        X[k] = {0.0f, 0.0f};
        for (int b = 0; b < 3; ++b)
            Y.data[b][k] = {0.0f, 0.0f};
    }
    // A hundred silent frames are many times the five frames of the filter, so no earlier power is
    // left in its history. A ratio of the two powers would then be 0 / 0, and the NaN would fail
    // both halves of the check that follows.
    for (int f = 0; f < 100; ++f)
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessAdaptive(ps, 1, longFlags.data(), Y.ptr(), X.data(),
                                                                        E.ptr());
    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE(std::isfinite(ps->pfStepsize[b]) && ps->pfStepsize[b] > 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree(ps), 0);
}

// 10^6 frames with a 60 dB level drop half-way: each running norm stays
// >= 0 and within 1 % of the exact sum over its ring.
TEST_F(MiccombGscTest, RunningNormsStayWithinOnePercentOfTheRingSumAcrossALevelStep)
{
    const int K = 8;  // few subbands keep 10^6 frames quick; the norms are per subband
    // The helpers are bound to kN and kK, so this test calls Init itself and has to set the count
    // first. Both instances get the address of the same count.
    m_numBlockOut = 2;
    tBlock* ps = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockInit(nullptr, psRoot, psRootProfiler, 16, K, kFs, kR,
                                                                     &m_numBlockOut, 1, 3, 0, 0);
    tInterfc* psI = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcInit(nullptr, psRoot, psRootProfiler, 16, K,
                                                                          kFs, kR, &m_numBlockOut, 1, 3, 0, 0);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psI, nullptr);
    std::mt19937 rng(41u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    CxRows Y(2, K), E(2, K), B(2, K);
    std::vector<tTovixAlgCoreComplex> X(K), out(K), res(K);
    std::vector<T_BOOL> longFlags(2, 0), sbb(K, 1);
    double worst = 0.0;
    for (int f = 0; f < 1000000; ++f)
    {
        // An amplitude of 1000 puts about 5 * 2 * 10^6 = 10^7 into a five-frame norm, where
        // neighbouring floats are 1 apart. After the drop the true norm is about 10, so rounding
        // errors carried over from the loud half would amount to tens of percent. That makes the
        // step the hard case.
        const float a = f < 500000 ? 1000.0f : 1.0f;
        for (int k = 0; k < K; ++k)
        {
            X[k] = {a * g(rng), a * g(rng)};
            for (int b = 0; b < 2; ++b)
            {
                Y.data[b][k] = {a * g(rng), a * g(rng)};
                B.data[b][k] = {a * g(rng), a * g(rng)};
            }
        }
        // Both modules run with adaptation off. The taps do not matter here, but the rings and
        // their norms must advance in every frame all the same.
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessAdaptive(ps, 0, longFlags.data(), Y.ptr(), X.data(),
                                                                        E.ptr());
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcProcess(psI, 0, longFlags.data(), X.data(), B.ptr(),
                                                                  out.data(), res.data(), sbb.data());
        // The check walks the whole ring, so it runs on a sample of frames. 997 leaves a remainder
        // of 2 when divided by 5, so successive samples meet every position of a five-frame ring.
        // The 300 frames right after the drop are all checked, since old errors weigh most there.
        if (f % 997 == 0 || (f >= 500000 && f < 500300))
            for (int k = 0; k < K; ++k)
            {
                double exact = 0.0, exactI = 0.0;
                for (int j = 0; j < ps->iNumFrames; ++j)
                    exact += std::norm(toCd(ps->ppcCombpfMiccombBlockFixedbfSignals[j][k]));
                // The canceller keeps one norm per subband over all its blocking signals, so its
                // exact sum runs over both signals and all frames, while that of the blocking
                // matrix runs over the frames of one reference.
                for (int b = 0; b < 2; ++b)
                    for (int j = 0; j < psI->iNumFrames; ++j)
                        exactI += std::norm(toCd(psI->pppcCombpfMiccombInterfcBlockingSignals[b][j][k]));
                const float n = ps->pfCombpfMiccombBlockFixedbfNormVector[k];
                const float nI = psI->pfCombpfMiccombInterfcNormVector[k];
                // These two asserts also catch a NaN, which fails any comparison. Without them it
                // would go unnoticed, because std::max(worst, NaN) returns worst.
                ASSERT_GE(n, 0.0f);
                ASSERT_GE(nI, 0.0f);
                worst = std::max(worst, std::abs(n - exact) / exact);
                worst = std::max(worst, std::abs(nI - exactI) / exactI);
            }
    }
    std::printf("largest relative norm error %.2e\n", worst);
    EXPECT_LE(worst, 0.01);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcFree(psI), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree(ps), 0);
}

}  // namespace

namespace
{

// Both stages chained as in a type-3 seat (the canceller takes the adaptive
// blocking outputs), 2,000 frames: the fixed beamformer output is noise,
// every microphone is it through a three-frame filter of its own plus noise
// and a talker burst, with both adaptation flags, the canceller's subband
// flags and a long-term instationary microphone changing.  A float32 numpy
// model of both stages runs on the inputs alone.
TEST_F(MiccombGscTest, BothStagesFollowTheModelOverTwoThousandFrames)
{
    const int U = 3;
    tBlock* psB = makeBlock("Combpf Row0 Pos0 Miccomb Block Basic Stepsize = 0.2\n", U, 3);
    ASSERT_NE(psB, nullptr);
    tInterfc* psI = makeInterfc("", U, 3);
    ASSERT_NE(psI, nullptr);
    const std::string stem = m_folder + "gsc";
    {
        // Nine significant digits are enough to read each float back unchanged, so the model
        // starts from the very values the modules hold. The inner scope closes the file before the
        // script is started.
        std::ofstream os(stem + ".txt");
        os.precision(9);
        os << "K " << kK << "\nU " << U << "\nNB " << psB->iNumFrames << "\nNI " << psI->iNumFrames << "\nbasic "
           << psB->fBasicStepsize << "\nmaxstep " << psB->fMaxStepsize << "\nblimit " << psB->fFilterLimit
           << "\nadaptstep " << int(psB->bAdaptStepsize) << "\nistep " << psI->fStepsize << "\nilimit "
           << psI->fFilterLimit << "\nilimiton " << int(psI->bLimitFilter) << "\nB " << psI->iNumBlockSignals << "\n";
    }
    std::ofstream bin(stem + ".f32", std::ios::binary);
    std::mt19937 rng(11u);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<std::vector<cd>> taps(U, std::vector<cd>(3));
    for (auto& t : taps)
        for (cd& c : t)
            c = cd(0.5 * g(rng), 0.5 * g(rng));
    std::vector<std::vector<tTovixAlgCoreComplex>> hist(3, std::vector<tTovixAlgCoreComplex>(kK));
    CxRows Y(U, kK), E(U, kK);
    std::vector<tTovixAlgCoreComplex> X(kK), out(kK), res(kK);
    std::vector<T_BOOL> longFlags(U + 1, 0), sbb(kK, 1);
    for (int f = 0; f < 2000; ++f)
    {
        // The shift goes from the oldest entry to the newest. The other way round, hist[0] would
        // end up in both older places.
        hist[2] = hist[1];
        hist[1] = hist[0];
        const float fLevel = f >= 1000 && f < 1200 ? 0.01f : 1.0f;  // a 40 dB drop
        for (int k = 0; k < kK; ++k)
            hist[0][k] = {fLevel * g(rng), fLevel * g(rng)};
        // The talker is active in the second of every three stretches of 150 frames: 150 to 299,
        // 600 to 749 and so on. The stretch in which microphone 1 is flagged, 600 to 699, lies
        // inside such a burst.
        const bool bTalk = (f / 150) % 3 == 1;
        for (int b = 0; b < U; ++b)
            for (int k = 0; k < kK; ++k)
            {
                cd y(0.05 * g(rng), 0.05 * g(rng));
                for (int j = 0; j < 3; ++j)
                    y += std::conj(taps[b][j]) * toCd(hist[j][k]);
                if (bTalk)
                    y += cd(0.5 * g(rng), 0.5 * g(rng));
                Y.data[b][k] = toCx(y);
            }
        X = hist[0];
        // The flags take all four combinations. Frame 1 adapts both stages and frame 3 neither,
        // frame 0 only the blocking matrix, and frame 151, in a burst, only the canceller.
        const T_BOOL bAdaptB = !bTalk && f % 7 != 3, bAdaptI = bTalk || f % 5 == 1;
        longFlags[1] = f >= 600 && f < 700;
        for (int k = 0; k < kK; ++k)
            sbb[k] = (k + f / 50) % 4 != 0;
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockProcessAdaptive(psB, bAdaptB, longFlags.data(), Y.ptr(),
                                                                        X.data(), E.ptr());
        // E has to come from the call above in the same frame. With the order reversed, the
        // canceller would work on the blocking signals of the frame before.
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcProcess(psI, bAdaptI, longFlags.data(), X.data(), E.ptr(),
                                                                  out.data(), res.data(), sbb.data());
        // The order of the pushes is the record format, which the script has to read in the same
        // way: 2 adaptation flags, 4 long-term flags, 129 subband flags, nine complex rows of 258
        // floats and 3 step sizes. That makes 2460 floats per frame.
        std::vector<float> rec = {float(bAdaptB), float(bAdaptI)};
        for (int b = 0; b <= U; ++b)
            rec.push_back(float(longFlags[b]));
        for (int k = 0; k < kK; ++k)
            rec.push_back(float(sbb[k]));
        auto put = [&rec](const tTovixAlgCoreComplex* p) {
            for (int k = 0; k < kK; ++k)
            {
                rec.push_back(p[k].re);
                rec.push_back(p[k].im);
            }
        };
        put(X.data());
        for (int b = 0; b < U; ++b)
            put(Y.rows[b]);
        for (int b = 0; b < U; ++b)
            put(E.rows[b]);
        put(out.data());
        put(res.data());
        for (int b = 0; b < U; ++b)
            rec.push_back(psB->pfStepsize[b]);
        bin.write(reinterpret_cast<const char*>(rec.data()), std::streamsize(rec.size() * sizeof(float)));
    }
    // Closing writes out what is still buffered. Otherwise the script could find the last records
    // missing.
    bin.close();
    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/miccomb_gsc_ref.py " + stem, &output), 0)
        << output;
    std::printf("%s", output.c_str());
    std::istringstream is(output);
    std::string name;
    double value = 0.0;
    int iChecked = 0;
    while (is >> name >> value)
    {
        // Same float32 operations; sums over the subbands may round in
        // another order (a few ulp), which the adaptation carries on.
        EXPECT_LE(value, 1e-4) << name << "\n" << output;
        ++iChecked;
    }
    // The loop above passes if it reads nothing, and it stops at the first word that is not
    // followed by a number. The count makes sure that all four figures were really compared.
    EXPECT_EQ(iChecked, 4) << output;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcFree(psI), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree(psB), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_sigenh_miccomb_gsc_test
