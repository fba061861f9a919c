// Equaliser-based frequency shift: subband shift and limit from Hz, the
// fill-in against a double-precision loop on random spectra, the phasor's
// magnitude over 10^6 steps, restarts at a frame boundary, key checks.
//
// Tolerances: one complex product and two real products in float per
// value, magnitudes below 2: 1e-6 absolute.  The phasor is renormalised on
// every step, so its magnitude stays within a few ulp of 1 (1e-3 required).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "core/speechenh/icc/splittereq/fseqcomb.h"
#include "core/speechenh/icc/splittereq/fseqcomb_aeqc.h"
#include "core/speechenh/icc/splittereq/fseqcomb_eqbfs.h"
#include "fseqcomb_fixture.h"
#include "splittereq_fixture.h"

namespace core_speechenh_icc_splittereq_fseqcomb_eqbfs_test {

namespace
{
typedef tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs tEb;

// Gives each test a module instance plus matching inputs and output, indexed by row, seat and
// subband. The instance belongs to the test, which frees it itself; the arrays belong to the
// fixture and are replaced by the next makeEqbfs call.
class EqbfsTest : public SplitterEqTest
{
protected:
    // The seat counts are copied into m_talkers before Init because the module keeps the pointer
    // it is given rather than a copy, so they have to outlive the instance. The defaults put 512
    // points, 16 kHz and a 128-sample step behind every case that does not override them.
    tEb* makeEqbfs(const char* pcIni, std::vector<T_INT> talkers, int K, int iFft = 512, float fs = 16000.0f,
                   int R = 128)
    {
        m_talkers = talkers;
        m_K = K;
        tTovixAlgCoreConfig* psConfig = loadIni(pcIni);
        tEb* ps = TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsInit(
            psConfig, psRoot, psRootProfiler, static_cast<T_INT>(m_talkers.size()), m_talkers.data(), iFft, K, fs, R);
        // The configuration is gone before the first frame, so everything the keys set has to be
        // in the instance by the time Init returns.
        TovixAlgCoreConfigFree(psConfig);
        x.reset(new SeatSpectra(m_talkers, K));
        y.reset(new SeatSpectra(m_talkers, K));
        o.reset(new SeatSpectra(m_talkers, K));
        // A gain of 1 means no notch, since the fill-in is weighted with 1 - G. Together with
        // decisions of 0 this makes the output equal Y until a test lowers a gain.
        g.reset(new SeatArrays<T_FLOAT>(m_talkers, K, 1.0f));
        d.reset(new SeatArrays<T_BOOL>(m_talkers, K, 0));
        return ps;
    }
    // Inputs are left as they are between calls, so repeated frames process the same spectra and
    // only the phasor changes.
    void frame(tEb* ps)
    {
        TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsProcess(ps, x->ptr(), y->ptr(), o->ptr(), g->ptr(), d->ptr());
    }
    std::vector<T_INT> m_talkers;
    int m_K = 0;
    std::unique_ptr<SeatSpectra> x, y, o;
    std::unique_ptr<SeatArrays<T_FLOAT>> g;
    std::unique_ptr<SeatArrays<T_BOOL>> d;
};

// Linear congruential step modulo 2^32. The top 24 bits fit a float exactly, so the result lies in
// [0, 1) and never rounds up to 1. Seed 99, for example, becomes 1178692198, which yields about
// 0.2744. The caller holds the state, so a fixed seed gives the same data on each run.
float uniform(uint32_t* pu)
{
    *pu = *pu * 1664525u + 1013904223u;
    return float(*pu >> 8) / float(1u << 24);
}

// A seat table the combination's modules cannot use creates none of them:
// no table for rows, a row with fewer than 0 seats (it would size the
// per-seat arrays), no subband; rows without seats are usable.
TEST_F(EqbfsTest, SeatTablesTheModulesCannotUseCreateNone)
{
    struct Table
    {
        std::vector<T_INT> seats;
        bool bTable;
        int K;
        bool bUsable;
    };
    // The seats of {1, -1} add up to 0 just like those of the usable {0, 0}, so the rows have to
    // be checked one by one; their sum cannot tell the two apart.
    const Table aCases[] = {{{1, 2}, true, 33, true},   {{0, 0}, true, 33, true},   {{1, -1}, true, 33, false},
                            {{1, 2}, false, 33, false}, {{1, 2}, true, 0, false}};
    // Iterating by reference matters: the instances point into c.seats until they are freed.
    for (const Table& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.seats[0] << ", " << c.seats[1] << (c.bTable ? "" : " (no table)")
                                        << ", K " << c.K);
        const T_INT* piSeats = c.bTable ? c.seats.data() : nullptr;
        tEb* psEb = TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsInit(nullptr, psRoot, psRootProfiler, 2, piSeats,
                                                                        64, c.K, 16000.0f, 64);
        auto* psAq = TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcInit(nullptr, psRoot, psRootProfiler, 2, piSeats,
                                                                        64, c.K, 16000.0f, 64);
        auto* psFs = TovixAlgCoreSpeechenhIccSplitterEqFseqcombInit(nullptr, psRoot, psRootProfiler, 2, piSeats, 64,
                                                                    c.K, 16000.0f, 64);
        EXPECT_EQ(psEb != nullptr, c.bUsable);
        EXPECT_EQ(psAq != nullptr, c.bUsable);
        EXPECT_EQ(psFs != nullptr, c.bUsable);
        if (psEb != nullptr)
        {
            EXPECT_EQ(psEb->iNumRows, 2);
            // Pointer equality, not equal contents: the table stays the caller's.
            EXPECT_EQ(psEb->piNumTalkersPerRow, piSeats);
            EXPECT_EQ(psEb->iNumSubbands, c.K);
            EXPECT_EQ(psEb->iFftOrder, 64);
        }
        // Released in the reverse order of creation, and each only if it exists, because a failed
        // EXPECT above does not end the test.
        if (psFs != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(psFs), 0);
        }
        if (psAq != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(psAq), 0);
        }
        if (psEb != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(psEb), 0);
        }
    }
}

TEST_F(EqbfsTest, ShiftAndLimitInSubbands)
{
    // Expected values follow Hz * iFft / fs, rounded for the shift and truncated for the limit.
    // The default 50 Hz gives 50 * 512 / 16000 = 1.6, hence 2.
    struct
    {
        const char* ini;
        int iFft;
        float fs;
        int shift, limit;
    } cases[] = {
        {"", 512, 16000.0f, 2, 48},                         // round(1.6), trunc(48)
        {"EqbfsShiftHz = 125\n", 256, 16000.0f, 2, 24},     // 2.0 exactly
        {"EqbfsShiftHz = 93.75\nEqbfsShiftLimitHz = 0\n", 512, 16000.0f, 3, 0},  // 3.0
        {"EqbfsShiftHz = 0\n", 512, 44100.0f, 0, 17},       // 1500 * 512 / 44100 = 17.4
    };
    for (auto c : cases)
    {
        tEb* ps = makeEqbfs(c.ini, {1}, c.iFft / 2 + 1, c.iFft, c.fs);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iShift, c.shift) << c.ini;
        EXPECT_EQ(ps->iShiftLimit, c.limit) << c.ini;
        // Phase the shift gains over one 128-sample step. It uses the shift in Hz, not the rounded
        // subband count: 50 Hz at 16 kHz is 0.4 of a turn, about 2.513 rad, although iShift stands
        // for 62.5 Hz there.
        const double a = 2.0 * M_PI * ps->fShiftHz * 128.0 / c.fs;
        EXPECT_NEAR(ps->cPhaseStep.re, std::cos(a), 1e-6);
        EXPECT_NEAR(ps->cPhaseStep.im, std::sin(a), 1e-6);
        // The phasor starts at one step, not at (1, 0), so the first seat of the first frame is
        // already rotated.
        EXPECT_EQ(ps->cPhasor.re, ps->cPhaseStep.re);
        EXPECT_EQ(ps->cPhasor.im, ps->cPhaseStep.im);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(ps), 0);
    }
}

TEST_F(EqbfsTest, FillsEachNotchWithTheShiftedWeightedSpectrum)
{
    // Two rows (2 and 1 seats), random X, Y, G (a third of it notched) and D;
    // the phasor advances once per seat, so seat n of the frame uses the
    // phase step to the power n + 1.
    const int K = 257;
    tEb* ps = makeEqbfs("EqbfsEqualizerWeightFactor = 0.7\nEqbfsShiftLimitHz = 1000\n", {2, 1}, K);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iShift, 2);
    ASSERT_EQ(ps->iShiftLimit, 32);
    uint32_t u = 99;
    for (int r = 0; r < 2; ++r)
        for (int s = 0; s < m_talkers[size_t(r)]; ++s)
            for (int k = 0; k < K; ++k)
            {
                x->at(r, s)[size_t(k)] = {2 * uniform(&u) - 1, 2 * uniform(&u) - 1};
                y->at(r, s)[size_t(k)] = {2 * uniform(&u) - 1, 2 * uniform(&u) - 1};
                // Un-notched subbands get exactly 1, so their weight is exactly 0 and the w > 0
                // test below is reliable. A notched subband takes a second draw, so changing the
                // order of these lines changes all data after them.
                g->at(r, s)[size_t(k)] = uniform(&u) < 0.33f ? uniform(&u) : 1.0f;
                d->at(r, s)[size_t(k)] = uniform(&u) < 0.2f;
            }
    const std::complex<double> step(ps->cPhaseStep.re, ps->cPhaseStep.im);
    for (int n = 0; n < 3; ++n)
    {
        // Has to be read before the frame, which advances the phasor. Starting from the module's
        // own value in each frame also keeps float rounding from adding up in the reference.
        std::complex<double> P(ps->cPhasor.re, ps->cPhasor.im);
        frame(ps);
        int iFilled = 0;
        for (int r = 0; r < 2; ++r)
            for (int s = 0; s < m_talkers[size_t(r)]; ++s)
            {
                for (int a = 0; a < K; ++a)
                {
                    std::complex<double> want(y->at(r, s)[size_t(a)].re, y->at(r, s)[size_t(a)].im);
                    // The source lies two subbands below the output, and the limit applies to the
                    // source: with a limit of 32 the first subband that can be filled is 34. The
                    // same test keeps the negative k of a = 0 and 1 from being used as an index.
                    const int k = a - 2;
                    const double w = 1.0 - g->at(r, s)[size_t(a)];
                    if (k >= 32 && w > 0.0)
                    {
                        // A set decision takes the filtered spectrum as source instead of the
                        // unfiltered one. It is read at k from the input Y, not from the output,
                        // so one filled notch never feeds another.
                        const auto& src = d->at(r, s)[size_t(k)] ? y->at(r, s)[size_t(k)] : x->at(r, s)[size_t(k)];
                        // A gain of 0.25 gives w = 0.75 and, with the factor 0.7, a fill-in of
                        // 0.525 times the rotated source.
                        want += std::complex<double>(src.re, src.im) * P * w * 0.7;
                        ++iFilled;
                    }
                    EXPECT_NEAR(o->at(r, s)[size_t(a)].re, want.real(), 1e-6) << r << s << a;
                    EXPECT_NEAR(o->at(r, s)[size_t(a)].im, want.imag(), 1e-6) << r << s << a;
                }
                // Advances for each seat whether or not it had a notch. With three seats the first
                // frame uses powers 1 to 3 of the step and the second 4 to 6.
                P *= step;
                P /= std::abs(P);
            }
        // Keeps the comparison from passing without fill-ins. Subbands 34 to 256 of three seats
        // make 669 candidates, of which about a third are notched.
        EXPECT_GT(iFilled, 150);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(ps), 0);
}

TEST_F(EqbfsTest, WithoutNotchesTheOutputIsTheFilteredSpectrum)
{
    tEb* ps = makeEqbfs("EqbfsShiftHz = 0\n", {1}, 65, 128);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->cPhaseStep.re, 1.0f);
    EXPECT_EQ(ps->cPhaseStep.im, 0.0f);
    uint32_t u = 3;
    for (int k = 0; k < 65; ++k)
    {
        x->at(0, 0)[size_t(k)] = {uniform(&u), uniform(&u)};
        y->at(0, 0)[size_t(k)] = {uniform(&u), uniform(&u)};
    }
    frame(ps);
    for (int k = 0; k < 65; ++k)
    {
        // Exact comparison is possible because a weight of 0 must leave Y untouched, not merely
        // close.
        EXPECT_EQ(o->at(0, 0)[size_t(k)].re, y->at(0, 0)[size_t(k)].re);
        EXPECT_EQ(o->at(0, 0)[size_t(k)].im, y->at(0, 0)[size_t(k)].im);
    }
    // Shift 0: a notch is filled from its own subband with the phasor (1, 0).
    g->at(0, 0)[40] = 0.25f;
    // Subband 40 is above the default limit of 1500 * 128 / 16000 = 12, and its decision is 0, so
    // X is added with weight 1 - 0.25 = 0.75.
    frame(ps);
    EXPECT_NEAR(o->at(0, 0)[40].re, y->at(0, 0)[40].re + x->at(0, 0)[40].re * 0.75f, 1e-6);
    EXPECT_NEAR(o->at(0, 0)[40].im, y->at(0, 0)[40].im + x->at(0, 0)[40].im * 0.75f, 1e-6);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(ps), 0);
}

TEST_F(EqbfsTest, PhasorKeepsItsMagnitudeOverAMillionSteps)
{
    // The default 50 Hz at 16 kHz / 128 samples is a generic angle whose
    // plain recursion drifts; renormalised it stays on the unit circle.
    tEb* ps = makeEqbfs(nullptr, {1}, 8, 14);
    ASSERT_NE(ps, nullptr);
    double dWorst = 0.0;
    // One seat means one phasor step per frame. The tiny transform keeps the million frames cheap
    // without altering the angle, which depends only on shift, step length and sample rate.
    for (int n = 0; n < 1000000; ++n)
    {
        frame(ps);
        if (n % 1000 == 999)
            dWorst = std::max(dWorst, std::abs(std::hypot(ps->cPhasor.re, ps->cPhasor.im) - 1.0));
    }
    EXPECT_LT(dWorst, 1e-3);
    EXPECT_LT(dWorst, 1e-6);  // in fact within a few ulp
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(ps), 0);
}

TEST_F(EqbfsTest, ANewShiftRestartsThePhasorAtTheNextFrame)
{
    tEb* ps = makeEqbfs(nullptr, {1}, 65, 128);
    ASSERT_NE(ps, nullptr);
    for (int n = 0; n < 5; ++n)
        frame(ps);
    // The builder's side: new Hz value, derived values, commit.  Until the
    // next frame the running phasor is untouched.
    ps->fShiftHz = 250.0f;
    const tTovixAlgCoreComplex before = ps->cPhasor;
    // The flag requests the restart. Commit updates the step and the subband shift at once but
    // leaves the phasor to the next frame, so a frame never mixes two phase sequences.
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsCommit(ps, true), 0);
    EXPECT_EQ(ps->iShift, 2);  // 250 * 128 / 16000
    EXPECT_EQ(ps->cPhasor.re, before.re);
    const tTovixAlgCoreComplex step = ps->cPhaseStep;
    // 250 Hz over 128 samples is 2 full turns, so the new step is (1, 0) up to rounding and the
    // restarted phasor ends there too. Without the restart it would stay near its old value, whose
    // real part is about -0.81.
    frame(ps);
    // Taken over at the top of the frame (phasor = step), advanced once.
    const std::complex<double> want = std::complex<double>(step.re, step.im) * std::complex<double>(step.re, step.im);
    EXPECT_NEAR(ps->cPhasor.re, want.real() / std::abs(want), 1e-6);
    EXPECT_NEAR(ps->cPhasor.im, want.imag() / std::abs(want), 1e-6);
    // A weight change keeps the phasor running.
    const tTovixAlgCoreComplex running = ps->cPhasor;
    ps->fEqualizerWeightFactor = 2.0f;
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsCommit(ps, false), 0);
    frame(ps);
    const std::complex<double> next = std::complex<double>(running.re, running.im) * std::complex<double>(step.re, step.im);
    EXPECT_NEAR(ps->cPhasor.re, next.real(), 1e-6);
    // Unlike a commit, a reset puts the phasor back to the step immediately, without waiting for a
    // frame.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsReset(ps), 0);
    EXPECT_EQ(ps->cPhasor.re, step.re);
    EXPECT_EQ(ps->cPhasor.im, step.im);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(ps), 0);
}

TEST_F(EqbfsTest, BadKeysAreReplacedWithTheirWarnings)
{
    struct
    {
        const char* ini;
        const char* warning;
        // A pointer to member lets one loop check different fields of the instance.
        T_FLOAT tEb::*field;
        float used;
    } cases[] = {
        {"EqbfsShiftHz = -1", "Eqbfs Shift Hz -1.000000 is not available. Set to 50.000000. ", &tEb::fShiftHz, 50},
        {"EqbfsShiftHz = 8000", "Eqbfs Shift Hz 8000.000000 is not available. Set to 50.000000. ", &tEb::fShiftHz, 50},
        {"EqbfsShiftLimitHz = -5", "Fseqcomb Shift Limit Hz -5.000000 is not available. Set to 1500.000000. ",
         &tEb::fShiftLimitHz, 1500},
        {"EqbfsEqualizerWeightFactor = 0", "Eqbfs Freq Shift Add Factor 0.000000 is not available. Set to 1.000000. ",
         &tEb::fEqualizerWeightFactor, 1},
        {"EqbfsEqualizerWeightFactor = 3", "", &tEb::fEqualizerWeightFactor, 3},
    };
    for (auto c : cases)
    {
        // Has to exist before makeEqbfs, since the warnings come from Init. A new capture per case
        // keeps the counts separate.
        MessageCapture messages;
        tEb* ps = makeEqbfs((std::string(c.ini) + "\n").c_str(), {1}, 257);
        ASSERT_NE(ps, nullptr);
        // The instance must hold the replacement, not the rejected value.
        EXPECT_FLOAT_EQ(ps->*(c.field), c.used) << c.ini;
        // An empty warning marks a value that is accepted as it is, so no warning may appear.
        if (*c.warning != 0)
            EXPECT_EQ(messages.count(c.warning, TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        else
            EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0) << messages.dump();
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(ps), 0);
    }
}
}  // namespace

}  // namespace core_speechenh_icc_splittereq_fseqcomb_eqbfs_test
