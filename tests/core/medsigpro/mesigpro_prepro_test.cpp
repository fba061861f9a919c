// ME pre-processing: the demodulation against its closed forms and against
// scipy's sosfilt over the module's own sections, the builder-side
// re-design, the autotune corrections, and the stages' switches.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "core/medsigpro/mesigpro_prepro.h"
#include "core/runtime/message.h"
#include "medsigpro_fixture.h"
#include "mesigpro_test_support.h"

namespace mesigpro_prepro_tests
{

typedef tTovixAlgCoreMedsigproMesigproPreproDemodulation tDemod;
typedef tTovixAlgCoreMedsigproMesigproPrepro tPrepro;

const double kPi = 3.14159265358979323846;

class MesigproPreproTest : public CoreRootTest
{
protected:
    std::string runReference(const std::string& args) { return runMesigproReference(m_folder, args); }
    // Writes the blocks back to back as raw doubles, with no lengths or separators, so the reader
    // has to know the order and get the counts from its arguments. A failing ASSERT leaves only
    // this helper and the calling test runs on.
    void writeDoubles(const std::string& name, const std::vector<std::vector<double>>& blocks)
    {
        std::FILE* pf = std::fopen((m_folder + name).c_str(), "wb");
        ASSERT_NE(pf, nullptr);
        for (const auto& b : blocks)
            std::fwrite(b.data(), sizeof(double), b.size(), pf);
        std::fclose(pf);
    }
};

// Response of the sections (b0 b1 b2 a1 a2 each), iRepeat times in a row, at f.
std::complex<double> responseOf(const std::vector<double>& sections, int iRepeat, double f, double fs)
{
    // This is z^-1 on the unit circle. At f = 0 it is 1, and the product below becomes the gain at
    // DC.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / fs);
    std::complex<double> h = 1.0;
    // The bound takes whole groups of five only: an empty vector leaves the response at 1, and a
    // trailing incomplete group is not read.
    for (size_t s = 0; s + 4 < sections.size(); s += 5)
        h *= (sections[s] + sections[s + 1] * z1 + sections[s + 2] * z1 * z1) /
             (1.0 + sections[s + 3] * z1 + sections[s + 4] * z1 * z1);
    // Equal cascades in series multiply their responses, so magnitudes are raised to the power and
    // phases add up: two cascades at 0.707 each give 0.5.
    return std::pow(h, iRepeat);
}

// Mean, and amplitude and phase of the component at f (y = R cos(wn + phase)),
// over whole periods from iFrom on.
struct Tone
{
    // The amplitude is the peak value, not the rms, and the phase is in radians.
    double dMean, dAmplitude, dPhase;
};
// Correlates y with a cosine and a sine at f. The range must hold a whole number of periods, or
// the mean leaks into the tone and the tone into the mean: 16000 samples at 8000 Hz are 20 periods
// of 10 Hz. iCount must not be 0, as it divides the sums.
Tone toneOf(const std::vector<double>& y, int iFrom, int iCount, double f, double fs)
{
    double m = 0.0, a = 0.0, b = 0.0;
    for (int n = iFrom; n < iFrom + iCount; ++n)
    {
        // The angle counts from sample 0 and not from iFrom, so the phase refers to the same
        // origin as the generated signal, whatever part is measured.
        const double w = 2.0 * kPi * f * n / fs;
        m += y[n];
        a += y[n] * std::cos(w);
        b += y[n] * std::sin(w);
    }
    a *= 2.0 / iCount;
    b *= 2.0 / iCount;
    // R cos(w + p) = R cos p cos w - R sin p sin w, so a is R cos p and b is -R sin p. The minus
    // sign before b gives back +p.
    return Tone{m / iCount, std::hypot(a, b), std::atan2(-b, a)};
}

// For amplitude ratios: 1 gives 0 dB, and the 0.1 dB tolerance used below is about 1.2 percent. A
// negative ratio gives NaN, which fails EXPECT_NEAR, so a result of the wrong sign does not pass.
double db(double r)
{
    return 20.0 * std::log10(r);
}

// The remainder folds the difference into half a turn either way, so angles on both sides of the
// wrap count as close: 3.1 and -3.1 rad differ by about -4.8 degrees, not 355.
double degreesBetween(double a, double b)
{
    return std::remainder(a - b, 2.0 * kPi) * 180.0 / kPi;
}


// An AM carrier x = A cos(wc n + phi) (1 + m cos(wm n)) with the references
// cos(wc n) and sin(wc n), at equal rates: types 1 to 4 against their
// closed forms (the low-pass's own response at wm taken from its sections),
// and types 1 to 3 sample by sample against sosfilt of the same sections.
TEST_F(MesigproPreproTest, DemodulationOfAnAmCarrierMeetsTheClosedFormsAndSosfilt)
{
    const int F = 64;
    // The carrier has 8 samples per period. Multiplying by the references puts the envelope at 0
    // and 10 Hz, below the 100 Hz cutoff, and the images around 2000 Hz, far above it. With m =
    // 0.5 the envelope stays between 0.5 and 1.5, so it never flips the carrier's sign.
    const double fs = 8000.0, fc = 1000.0, fm = 10.0, A = 1.0, m = 0.5, phi = 0.6;
    writeConfigFile("medsigpro_mesigpro.ini",
                    "DpeDemodulationType[0] = 1\nDpeDemodulationType[1] = 2\nDpeDemodulationType[2] = 3\n"
                    "DpeDemodulationType[3] = 4\n");
    tDemod* ps = TovixAlgCoreMedsigproMesigproPreproDemodulationInit(psRoot, psRootProfiler, "D", "D Time demodulation",
                                                                     F, F, float(fs), float(fs), 4);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumBiquads, 6);
    EXPECT_EQ(ps->fCutoffLow, 100.0f);
    // Input and output rates are equal here, so neither a rate converter nor an anti-alias filter
    // is created. The 64 to 32 case further down expects both.
    EXPECT_EQ(ps->psSrcI, nullptr);
    EXPECT_EQ(ps->psAntiAliasI, nullptr);
    const int iFrames = 400, n = iFrames * F;
    std::vector<double> x(n), ri(n), rq(n);
    std::vector<std::vector<double>> out(4, std::vector<double>(n));
    Rows in(4, F), refI(4, F), refQ(4, F), o(4, F);
    for (int f = 0; f < iFrames; ++f)
    {
        for (int k = 0; k < F; ++k)
        {
            const int i = f * F + k;
            const double wc = 2.0 * kPi * fc * i / fs;
            // Signal and references are rounded to float before they are stored, so the file for
            // the reference holds the very values the module processes.
            x[i] = float(A * std::cos(wc + phi) * (1.0 + m * std::cos(2.0 * kPi * fm * i / fs)));
            ri[i] = float(std::cos(wc));
            rq[i] = float(std::sin(wc));
            // Every channel gets the same signal and references. The channels differ only in their
            // demodulation type, so one run covers all four.
            for (int c = 0; c < 4; ++c)
            {
                in.data[c][k] = float(x[i]);
                refI.data[c][k] = float(ri[i]);
                refQ.data[c][k] = float(rq[i]);
            }
        }
        TovixAlgCoreMedsigproMesigproPreproDemodulationProcess(ps, in.rows(), refI.rows(), refQ.rows(), o.rows());
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < F; ++k)
                out[c][f * F + k] = o.data[c][k];
    }
    // Closed forms over 20 periods of the envelope after 1.2 s.
    const std::vector<double> sections = mesigproSectionsOf(ps->pppsBiquadMe[0][0]);
    // The sections are those of one cascade, and the signal passes TOVIX_DEMOD_NUM_CASCADES of
    // them in series, hence the repeat count.
    const std::complex<double> h = responseOf(sections, TOVIX_DEMOD_NUM_CASCADES, fm, fs);
    // Skips 9600 samples of filter transient and measures the next 16000, which end exactly at the
    // last of the 25600 samples. A shorter run would make toneOf read past the end.
    const int iFrom = int(1.2 * fs), iCount = int(2.0 * fs);
    const Tone t1 = toneOf(out[0], iFrom, iCount, fm, fs);
    const Tone t2 = toneOf(out[1], iFrom, iCount, fm, fs);
    const Tone t3 = toneOf(out[2], iFrom, iCount, fm, fs);
    std::printf("type 1: mean %.6f (%.6f), 10 Hz %.6f (%.6f) at %.3f deg (%.3f)\n", t1.dMean, A / 2 * std::cos(phi),
                t1.dAmplitude, A / 2 * std::cos(phi) * m * std::abs(h), t1.dPhase * 180 / kPi,
                std::arg(h) * 180 / kPi);
    // The product with the cosine leaves A/2 cos(phi) times the envelope: a mean of 0.5 * 0.8253 =
    // 0.4127. The 10 Hz part is that mean times m, scaled and shifted by the low-pass at 10 Hz.
    EXPECT_NEAR(db(t1.dMean / (A / 2 * std::cos(phi))), 0.0, 0.1);
    EXPECT_NEAR(db(t1.dAmplitude / (A / 2 * std::cos(phi) * m * std::abs(h))), 0.0, 0.1);
    EXPECT_NEAR(degreesBetween(t1.dPhase, std::arg(h)), 0.0, 0.5);
    EXPECT_NEAR(db(t2.dMean / (A / 2)), 0.0, 0.1);
    EXPECT_NEAR(db(t2.dAmplitude / (A / 2 * m * std::abs(h))), 0.0, 0.1);
    EXPECT_NEAR(degreesBetween(t2.dPhase, std::arg(h)), 0.0, 0.5);
    // Type 3: phi + pi/2 (I = A/2 cos phi, Q = -A/2 sin phi), free of the envelope.
    EXPECT_NEAR(degreesBetween(t3.dMean, phi + kPi / 2), 0.0, 0.5);
    EXPECT_LT(t3.dAmplitude, 1e-3);
    // Type 4: the rectified input, without the low-pass.
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(out[3][i], std::fabs(float(x[i]))) << i;

    // Type 4 is left out, since it bypasses the low-pass and was already compared exactly above.
    // The order of the blocks is part of the format the reference reads.
    writeDoubles("demod.bin", {x, ri, rq, out[0], out[1], out[2], sections});
    char pcArgs[512];
    std::snprintf(pcArgs, sizeof(pcArgs), "demod %sdemod.bin %d %d %d", m_folder.c_str(), n, ps->iNumBiquads,
                  int(0.5 * fs));
    const std::string result = runReference(pcArgs);
    double d1 = 1, d2 = 1, d3 = 1, dUnwrap = 1;
    ASSERT_EQ(std::sscanf(result.c_str(), "%lf %lf %lf %lf", &d1, &d2, &d3, &dUnwrap), 4) << result;
    std::printf("relative rms to sosfilt: type 1 %.2e, type 2 %.2e, type 3 %.2e; unwrap %.2e\n", d1, d2, d3, dUnwrap);
    EXPECT_LT(d1, 1e-4);
    EXPECT_LT(d2, 1e-4);
    EXPECT_LT(d3, 1e-4);
    EXPECT_LT(dUnwrap, 1e-5);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproDemodulationFree(ps), 0);
}

// Type 3 unwraps a constant phase rotation into a ramp beyond +-pi; after
// a reset the first sample is its own reference (no offset).
TEST_F(MesigproPreproTest, PhaseOfARotatingCarrierIsUnwrappedAndResetRestartsIt)
{
    const int F = 32;
    const double fs = 4000.0, fc = 500.0, df = 2.0;  // the carrier runs 2 Hz above the references
    writeConfigFile("medsigpro_mesigpro.ini", "DpeDemodulationType[0] = 3\nDfCutoffLow = 50\n");
    tDemod* ps =
        TovixAlgCoreMedsigproMesigproPreproDemodulationInit(psRoot, nullptr, "D", "D", F, F, float(fs), float(fs), 1);
    ASSERT_NE(ps, nullptr);
    Rows in(1, F), refI(1, F), refQ(1, F), o(1, F);
    std::vector<double> y;
    // Appends the frames' output to y. iStart is the absolute index of the first sample; filter
    // histories and phase state stay in the module from call to call, so only a reset makes a
    // fresh start.
    auto run = [&](int iFrames, int iStart) {
        for (int f = 0; f < iFrames; ++f)
        {
            for (int k = 0; k < F; ++k)
            {
                const int i = iStart + f * F + k;
                in.data[0][k] = float(std::cos(2.0 * kPi * (fc + df) * i / fs));
                refI.data[0][k] = float(std::cos(2.0 * kPi * fc * i / fs));
                refQ.data[0][k] = float(std::sin(2.0 * kPi * fc * i / fs));
            }
            TovixAlgCoreMedsigproMesigproPreproDemodulationProcess(ps, in.rows(), refI.rows(), refQ.rows(),
                                                                   o.rows());
            y.insert(y.end(), o.data[0].begin(), o.data[0].end());
        }
    };
    run(500, 0);  // 4 s: 8 turns
    // After the transient the phase rises by 2 pi df / fs per sample (atan2(I, Q)
    // of cos(wc n + d n): d n + pi/2), continuously.
    const int iFrom = int(1.0 * fs);
    // Divides by the number of steps between the two samples, 16000 - 1 - 4000 = 11999. The
    // expected slope is 2 pi * 2 / 4000, about 0.00314 rad per sample.
    const double dSlope = (y.back() - y[iFrom]) / double(y.size() - 1 - iFrom);
    EXPECT_NEAR(dSlope, 2.0 * kPi * df / fs, 1e-3 * 2.0 * kPi * df / fs);
    // Eight turns are 16 pi, about 50 rad, so 12 pi leaves room for the filter delay. A phase that
    // was not unwrapped could not get past pi.
    EXPECT_GT(y.back(), 12.0 * kPi);
    // The true step is about 0.003 rad, whereas a missed wrap would jump by about 6.28, so the
    // limit of 0.1 separates the two clearly.
    for (size_t i = iFrom + 1; i < y.size(); ++i)
        ASSERT_LT(std::fabs(y[i] - y[i - 1]), 0.1) << i;
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproDemodulationReset(ps), 0);
    // -10 lies outside the range of atan2, so this value cannot be mistaken for the phase of an
    // earlier sample.
    EXPECT_EQ(ps->pfPhaseOld[0], -10.0f);
    EXPECT_EQ(ps->pfPhaseOffset[0], 0.0f);
    // Without clearing, y[0] would still be the first sample of the run before the reset.
    y.clear();
    run(1, 0);
    // Zero histories: the first output is atan2 of the first products, in (-pi, pi].
    EXPECT_GT(y[0], -kPi);
    EXPECT_LE(y[0], kPi);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproDemodulationFree(ps), 0);
}

// Both references 1.0: type 2 gives sqrt 2 times |type 1|.
TEST_F(MesigproPreproTest, UnitReferencesGiveRootTwoTimesTheLowpassMagnitude)
{
    const int F = 64;
    writeConfigFile("medsigpro_mesigpro.ini", "DpeDemodulationType[0] = 1\nDpeDemodulationType[1] = 2\n");
    tDemod* ps = TovixAlgCoreMedsigproMesigproPreproDemodulationInit(psRoot, nullptr, "D", "D", F, F, 8000.0f, 8000.0f,
                                                                     2);
    ASSERT_NE(ps, nullptr);
    Rows in(2, F), one(2, F), o(2, F);
    for (auto& r : one.data)
        std::fill(r.begin(), r.end(), 1.0f);
    for (int f = 0; f < 50; ++f)
    {
        for (int k = 0; k < F; ++k)
            in.data[0][k] = in.data[1][k] = float(0.3 + 0.2 * std::sin(2.0 * kPi * 5.0 * (f * F + k) / 8000.0));
        TovixAlgCoreMedsigproMesigproPreproDemodulationProcess(ps, in.rows(), one.rows(), one.rows(), o.rows());
        // The relation holds sample by sample, so the filter's transient needs no skipping. The
        // tolerance grows with the output, to allow for float rounding.
        for (int k = 0; k < F; ++k)
            ASSERT_NEAR(o.data[1][k], std::sqrt(2.0f) * std::fabs(o.data[0][k]), 1e-6f * (1.0f + o.data[1][k]));
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproDemodulationFree(ps), 0);
}

// The builder-side re-design keeps the old design for values a tab may
// write that no cascade can take, and re-designs once for a new value.
TEST_F(MesigproPreproTest, LowpassChangesThatCannotBeDesignedKeepTheOldDesign)
{
    // 64 samples at 8000 Hz and 32 at 4000 Hz both last 8 ms. The halved rate is what brings in
    // the converter and the anti-alias filter checked below.
    tDemod* ps = TovixAlgCoreMedsigproMesigproPreproDemodulationInit(psRoot, nullptr, "D", "D", 64, 32, 8000.0f,
                                                                     4000.0f, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSrcI, nullptr);
    ASSERT_NE(ps->psAntiAliasI, nullptr);
    // Taken before any change, as the state that every rejected call must leave behind.
    const std::vector<double> before = mesigproSectionsOf(ps->pppsBiquadMe[0][0]);
    struct Case
    {
        int iNum;
        float fCutoff;
    };
    // Covers both ends of each range. The cutoff must be finite, above 0 and below half the output
    // rate, so 2000 Hz is already refused at 4000 Hz; the number of biquads must lie from 1 to
    // TOVIX_DEMOD_MAX_BIQUADS.
    const Case rejected[] = {{6, std::nanf("")}, {6, 0.0f},       {6, -5.0f},           {6, 2000.0f},
                             {6, 2500.0f},       {0, 100.0f},     {-1, 100.0f},         {TOVIX_DEMOD_MAX_BIQUADS + 1, 100.0f},
                             {6, INFINITY}};
    for (const Case& c : rejected)
    {
        // 1 reports a refused design and 0 an accepted one. Coefficients, count and cutoff are
        // checked after each case, so a half-applied change cannot hide behind the next one.
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproDemodulationSetLowpass(ps, c.iNum, c.fCutoff), 1)
            << c.iNum << " " << c.fCutoff;
        EXPECT_EQ(mesigproSectionsOf(ps->pppsBiquadMe[0][0]), before);
        EXPECT_EQ(ps->iNumBiquads, 6);
        EXPECT_EQ(ps->fCutoffLow, 100.0f);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproDemodulationSetLowpass(ps, 4, 50.0f), 0);
    EXPECT_EQ(ps->iNumBiquads, 4);
    for (int k = 0; k < TOVIX_DEMOD_NUM_CASCADES; ++k)
    {
        EXPECT_EQ(ps->pppsBiquadMe[0][k]->iNumBiquads, 4);
        EXPECT_EQ(ps->pppsBiquadMeQuad[0][k]->iNumBiquads, 4);
    }
    // Half-power point of one cascade at the new cutoff (Butterworth).
    const std::vector<double> after = mesigproSectionsOf(ps->pppsBiquadMe[0][0]);
    // A single cascade is measured, hence the repeat count 1: it has 0.7071 at its cutoff, while
    // the whole chain lies lower there. The rate is the output rate of 4000 Hz, at which the
    // low-pass runs.
    EXPECT_NEAR(std::abs(responseOf(after, 1, 50.0, 4000.0)), std::sqrt(0.5), 1e-4);
    // Asking again for the values in force also returns 0 and leaves the coefficients exactly as
    // they are.
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproDemodulationSetLowpass(ps, 4, 50.0f), 0);
    EXPECT_EQ(mesigproSectionsOf(ps->pppsBiquadMe[0][0]), after);
    // Frames run with the new design, finite.
    Rows in(1, 64), one(1, 64), o(1, 32);
    for (auto& r : one.data)
        std::fill(r.begin(), r.end(), 1.0f);
    for (int f = 0; f < 10; ++f)
    {
        for (int k = 0; k < 64; ++k)
            in.data[0][k] = float(std::sin(0.1 * (f * 64 + k)));
        TovixAlgCoreMedsigproMesigproPreproDemodulationProcess(ps, in.rows(), one.rows(), one.rows(), o.rows());
        for (float v : o.data[0])
            ASSERT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproDemodulationFree(ps), 0);
}

// The autotune corrections on a gain and delay of 4 channels at 1 kHz (the
// line holds 40 ms: 64 samples at frameshift 32).
TEST_F(MesigproPreproTest, AutotuneCorrectionsTable)
{
    const float fs = 1000.0f;
    writeConfigFile("g.ini", "GDelayEnabled = 1\nGMaxDelayInMs = 40\n");
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("g.ini");
    tTovixAlgCoreCommonGainDelay* psGd =
        TovixAlgCoreCommonGainDelayInit(psRoot, nullptr, psList, "G", "G", "", 32, fs, 4);
    // The list serves only the init; the gain and delay is used from here on without it.
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(psGd, nullptr);
    ASSERT_NE(psGd->psDelay, nullptr);
    const int D = psGd->psDelay->iMaxDelay;
    // The 40 ms asked for are 40 samples, and the line holds 64, two whole frames of 32. The
    // clamping case below relies on this length through D.
    ASSERT_EQ(D, 64);
    tTovixAlgCoreMedsigproMesigproPreproExtcon* psRec = TovixAlgCoreMedsigproMesigproPreproExtconInit(psRoot, 4);
    ASSERT_NE(psRec, nullptr);
    EXPECT_FALSE(psRec->bActive);
    struct Case
    {
        const char* name;
        float gainBefore[4];
        int delayBefore[4];
        T_BOOL active[4];
        float factor[4];
        float diff[4];  // s
        float gainAfter[4];
        int delayAfter[4];
    };
    const float kNan = std::nanf("");
    // The samples of diff are added to the present delays of the active channels, and the smallest
    // sum is then subtracted from them. In the last case 10 + 5, 20 - 4 and 30 + 0 give 15, 16 and
    // 30, and less 15 that is 0, 1 and 15. The inactive channel keeps its 40 and has no part in
    // the minimum; its factor is ignored too, like the 9 in the first case.
    const Case cases[] = {
        {"gain times factor, minimum delay to 0",
         {1, 2, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 0}, {2, 0.5f, 1, 9}, {0.010f, 0.020f, 0.015f, 0.03f},
         {2, 1, 1, 1}, {0, 10, 5, 0}},
        {"rounded, not truncated: 36.9999 samples are 37",
         {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}, {0.0369999f, 0.0f, 0, 0},
         {1, 1, 1, 1}, {37, 0, 0, 0}},
        {"clamped to the maximum less 1",
         {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 1}, {0.0f, 0.5f, 0, 0},
         {1, 1, 1, 1}, {0, D - 1, 0, 0}},
        {"non-finite or non-positive factors are no correction",
         {3, 3, 3, 3}, {4, 4, 4, 4}, {1, 1, 1, 1}, {INFINITY, kNan, 0.0f, -2.0f}, {0, 0, 0, 0},
         {3, 3, 3, 3}, {0, 0, 0, 0}},
        {"a gain that becomes no number is 1",
         {kNan, 2, 2, 2}, {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 1, 1, 1}, {0, 0, 0, 0},
         {1, 2, 2, 2}, {0, 0, 0, 0}},
        {"present delays add",
         {1, 1, 1, 1}, {10, 20, 30, 40}, {1, 1, 1, 0}, {1, 1, 1, 1}, {0.005f, -0.004f, 0.0f, 0.0f},
         {1, 1, 1, 1}, {0, 1, 15, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 4; ++i)
        {
            // The corrections change gains and delays in place, so each case sets all four
            // channels anew and does not depend on the one before.
            psGd->psGain->pfGains[i] = c.gainBefore[i];
            psGd->psDelay->piChannelSpecDelayInSamples[i] = c.delayBefore[i];
            psRec->pbActive[i] = c.active[i];
            psRec->pfGain[i] = c.factor[i];
            psRec->pfDelayDiff[i] = c.diff[i];
        }
        // The record's own bActive is still off here and the corrections apply all the same: this
        // function goes by the channels' flags, and the record's switch takes effect in the
        // processing that is tested below.
        TovixAlgCoreMedsigproMesigproPreproApplyCorrections(psGd, psRec, fs);
        for (int i = 0; i < 4; ++i)
        {
            // Exact comparison works because the factors that take effect, such as 2 and 0.5,
            // multiply without rounding in float.
            EXPECT_EQ(psGd->psGain->pfGains[i], c.gainAfter[i]) << i;
            EXPECT_EQ(psGd->psDelay->piChannelSpecDelayInSamples[i], c.delayAfter[i]) << i;
            // The delay in ms must follow the one in samples, for inactive channels too: the last
            // case sets only the samples to 40 and still expects 40 ms.
            EXPECT_FLOAT_EQ(psGd->psDelay->pfChannelSpecDelayInMs[i], float(c.delayAfter[i]) / fs * 1000.0f) << i;
        }
    }
    TovixAlgCoreMedsigproMesigproPreproExtconFree(psRoot, psRec);
    EXPECT_EQ(TovixAlgCoreCommonGainDelayFree(psGd), 0);
}

// Differing frameshifts force the demodulation on; equal frameshifts with
// every stage off pass the input; without the modulation selection both
// references are 1.0; a record that is not active changes nothing.
TEST_F(MesigproPreproTest, StageSwitchesOfThePreprocessing)
{
    {
        writeConfigFile("medsigpro_mesigpro.ini", "PbDemodulationEnabled = 0\n");
        // Must stand before the init, which is where the warning is logged.
        MessageCapture capture;
        tPrepro* ps = TovixAlgCoreMedsigproMesigproPreproInit(psRoot, psRootProfiler, "P", 64, 32, 8000.0f, 4000.0f,
                                                              2, 1, 1);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(capture.count("Demodulation enabled since sample rate conversion is required.",
                                TOVIX_MESSAGE_WARNING),
                  1);
        EXPECT_TRUE(ps->bDemodulationEnabled);
        ASSERT_NE(ps->psDemodulation, nullptr);
        // The forced demodulation takes over the rate change as well, so its output frames have
        // the 32 samples that the later stages get.
        EXPECT_EQ(ps->psDemodulation->iFrameshiftOut, 32);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproFree(ps), 0);
    }
    {
        writeConfigFile("medsigpro_mesigpro.ini",
                        "PbDemodulationEnabled = 0\nPbSigselModulationSignalEnabled = 0\nPbGainAndDelayEnabled = 1\n"
                        "PGainAndDelayGain0 = 6\nPGainAndDelayDelayEnabled = 0\nPPreFilterpbActive[1] = 0\n");
        tPrepro* ps = TovixAlgCoreMedsigproMesigproPreproInit(psRoot, psRootProfiler, "P", 64, 64, 8000.0f, 8000.0f,
                                                              2, 1, 1);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psPreFilter, nullptr);
        ASSERT_NE(ps->psPostFilter, nullptr);
        // Setting the entry with index 1 to 0 does not switch off the pre-filter as a whole.
        EXPECT_TRUE(ps->psPreFilter->bActive);
        tTovixAlgCoreMedsigproMesigproPreproExtcon* psRec = TovixAlgCoreMedsigproMesigproPreproExtconInit(psRoot, 2);
        // Were the record obeyed, channel 0 would come out at 4 times 1.9953, about 7.98 times the
        // input.
        psRec->pbActive[0] = 1;
        psRec->pfGain[0] = 4.0f;  // bActive is off: nothing changes
        Rows in(2, 64), ext(1, 64), intern(1, 64), out(2, 64);
        for (int k = 0; k < 64; ++k)
            in.data[0][k] = in.data[1][k] = float(std::sin(0.2 * k));
        TovixAlgCoreMedsigproMesigproPreproProcess(ps, in.rows(), ext.rows(), intern.rows(), out.rows(), psRec);
        // 6 dB as a factor is 10^(6/20), about 1.9953. Only channel 0 has this gain, so channel 1
        // must equal its input exactly, which also shows that the filters leave the signal alone
        // here.
        const float fGain = std::pow(10.0f, 6.0f / 20.0f);
        for (int k = 0; k < 64; ++k)
        {
            EXPECT_FLOAT_EQ(out.data[0][k], in.data[0][k] * fGain);
            EXPECT_EQ(out.data[1][k], in.data[1][k]);
            EXPECT_EQ(ps->ppfInternalModulationsignal[0][k], 1.0f);
            EXPECT_EQ(ps->ppfInternalModulationsignalQuad[1][k], 1.0f);
        }
        TovixAlgCoreMedsigproMesigproPreproExtconFree(psRoot, psRec);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproFree(ps), 0);
    }
}

}  // namespace mesigpro_prepro_tests
