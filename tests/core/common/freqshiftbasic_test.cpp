// Basic frequency shift: a tone through analysis, shift and synthesis comes
// out moved by the shift (peak frequency from numpy); the phasor stays
// normalised over a million frames; band edges, integer shifts and the
// phasor increment against their closed forms; dropped bins keep the noise
// floor; the band count's fallback never exceeds the bins; the configuration
// keys and their warnings.

#include "core/common/freqshiftbasic.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/message.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_freqshiftbasic_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;
const double kPi = 3.14159265358979323846;

class FreqshiftTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonFreqshiftbasic* make(const tTovixAlgCoreConfig* psConfig, int iChannels, int N, int K,
                                            float fs, int R)
    {
        return TovixAlgCoreCommonFreqshiftbasicInit(psConfig, "Mod", psRoot, psRootProfiler, iChannels, N, K, fs, R);
    }
};

}  // namespace

// A 1 kHz tone (N = 512, fs = 16 kHz, R = 128) shifted by +100 Hz peaks at
// 1100 Hz, and by -100 Hz at 900 Hz, within 5 Hz.  The peak is found by
// numpy on 2 s of output after the filterbanks have filled (a zero-padded,
// windowed FFT with parabolic interpolation, resolution far below 5 Hz).
TEST_F(FreqshiftTest, AToneIsMovedByTheShift)
{
    const int N = 512, R = 128, K = N / 2 + 1;
    const float fs = 16000.0f;
    std::vector<double> outputs;
    const double pdShifts[] = {100.0, -100.0, 0.0, 250.0};
    const int iFrames = 300, iSkip = 20;
    for (double dShift : pdShifts)
    {
        char pcText[256];
        std::snprintf(pcText, sizeof(pcText), "ModFreqShiftPMShiftCenterChan0PMSbb0 = %g\n", dShift);
        tTovixAlgCoreConfig* psConfig = loadConfigText(pcText);
        tTovixAlgCoreCommonFreqshiftbasic* ps = make(psConfig, 1, N, K, fs, R);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        tTovixAlgCoreCommonFilterbankAnalysis* psAna =
            TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, nullptr, nullptr, "", "", "", 0, N, R, fs, 1, 0);
        tTovixAlgCoreCommonFilterbankSynthesis* psSyn =
            TovixAlgCoreCommonFilterbankSynthesisInit(psRoot, nullptr, nullptr, "", "", "", 0, N, N, R, fs, 1, 0);
        ASSERT_TRUE(psAna != nullptr && psSyn != nullptr);
        Frames frame(1, R);
        SpectraRows spec(1, K), shifted(1, K);
        for (int t = 0; t < iFrames; ++t)
        {
            for (int i = 0; i < R; ++i)
                frame.data[0][i] = float(0.5 * std::sin(2.0 * kPi * 1000.0 * (t * R + i) / fs));
            TovixAlgCoreCommonFilterbankAnalysisProcess(psAna, frame.ptr(), spec.ptr());
            TovixAlgCoreCommonFreqshiftbasicProcess(ps, spec.ptr(), shifted.ptr());
            TovixAlgCoreCommonFilterbankSynthesisProcess(psSyn, shifted.ptr(), frame.ptr());
            if (t >= iSkip)
                outputs.insert(outputs.end(), frame.data[0].begin(), frame.data[0].end());
        }
        TovixAlgCoreCommonFilterbankSynthesisFree(psSyn);
        TovixAlgCoreCommonFilterbankAnalysisFree(psAna);
        EXPECT_EQ(TovixAlgCoreCommonFreqshiftbasicFree(ps), 0);
    }
    const size_t iLength = size_t((iFrames - iSkip) * R);
    const std::vector<double> peak = runReferenceScript("subband_ref.py", "peak", outputs, {double(fs), double(iLength)});
    ASSERT_EQ(peak.size(), sizeof(pdShifts) / sizeof(pdShifts[0]));
    for (size_t n = 0; n < peak.size(); ++n)
    {
        std::printf("[          ] shift %+6.1f Hz: peak at %.2f Hz\n", pdShifts[n], peak[n]);
        EXPECT_NEAR(peak[n], 1000.0 + pdShifts[n], 5.0);
    }
}

// The bypass switch (the tab's "Copy input directly to output" box) copies
// every channel's spectrum unchanged and holds the phasors; switched off
// again, the shift runs on from the held phasors.
TEST_F(FreqshiftTest, BypassCopiesTheInputAndHoldsThePhasors)
{
    const int N = 64, R = 16, K = N / 2 + 1;
    tTovixAlgCoreConfig* psConfig = loadConfigText("ModFreqShiftPMShiftCenterChan0PMSbb0 = 500\n"
                                                   "ModFreqShiftPMShiftCenterChan1PMSbb0 = -500\n");
    tTovixAlgCoreCommonFreqshiftbasic* ps = make(psConfig, 2, N, K, 16000.0f, R);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    SpectraRows in(2, K), out(2, K);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < K; ++k)
            in.data[c][k] = Cx{float(std::sin(0.3 * k + c)), float(std::cos(0.7 * k - c))};
    auto differs = [](const std::vector<Cx>& a, const std::vector<Cx>& b) {
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k].re != b[k].re || a[k].im != b[k].im)
                return true;
        return false;
    };
    TovixAlgCoreCommonFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
    EXPECT_TRUE(differs(out.data[0], in.data[0]));  // shifting changes the spectrum
    std::vector<Cx> phasors;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < ps->iNumPMShiftSubbands; ++k)
            phasors.push_back(ps->ppcModTerm[c][k]);
    ps->bBypass = 1;
    for (int frame = 0; frame < 3; ++frame)
    {
        TovixAlgCoreCommonFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < K; ++k)
            {
                EXPECT_EQ(out.data[c][k].re, in.data[c][k].re) << c << " " << k;
                EXPECT_EQ(out.data[c][k].im, in.data[c][k].im) << c << " " << k;
            }
    }
    size_t i = 0;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < ps->iNumPMShiftSubbands; ++k, ++i)
        {
            EXPECT_EQ(ps->ppcModTerm[c][k].re, phasors[i].re);
            EXPECT_EQ(ps->ppcModTerm[c][k].im, phasors[i].im);
        }
    // In place as well.
    SpectraRows same = in;
    TovixAlgCoreCommonFreqshiftbasicProcess(ps, same.ptr(), same.ptr());
    EXPECT_EQ(same.data[1][3].re, in.data[1][3].re);
    ps->bBypass = 0;
    TovixAlgCoreCommonFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
    EXPECT_TRUE(differs(out.data[0], in.data[0]));
    EXPECT_EQ(TovixAlgCoreCommonFreqshiftbasicFree(ps), 0);
}

// A million frames: after every frame each phasor's magnitude lies within
// 1 +- 2e-4 (the renormalisation bound) plus one float step of rounding.
TEST_F(FreqshiftTest, PhasorStaysNormalisedOverAMillionFrames)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "ModFreqShiftNumPMShiftSubbands = 2\nModFreqShiftPMShiftCenterChan0PMSbb0 = 100\n"
        "ModFreqShiftPMShiftCenterChan0PMSbb1 = -37.3\n");
    tTovixAlgCoreCommonFreqshiftbasic* ps = make(psConfig, 1, 8, 5, 16000.0f, 4);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    SpectraRows in(1, 5), out(1, 5);
    double dWorst = 0.0;
    for (int t = 0; t < 1000000; ++t)
    {
        TovixAlgCoreCommonFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
        for (int k = 0; k < 2; ++k)
        {
            const Cx c = ps->ppcModTerm[0][k];
            const double dDev = std::fabs(std::hypot(double(c.re), double(c.im)) - 1.0);
            dWorst = std::max(dWorst, dDev);
            if (dDev > 2e-4 + 1e-6)
            {
                ADD_FAILURE() << "frame " << t << " band " << k << ": magnitude off by " << dDev;
                t = 1000000;
            }
        }
    }
    std::printf("[          ] largest deviation of a phasor's magnitude from 1: %.2e\n", dWorst);
    EXPECT_EQ(TovixAlgCoreCommonFreqshiftbasicFree(ps), 0);
}

// Init's values against their closed forms (N = 512, fs = 16 kHz, R = 128,
// 257 bins): integer shift of 100 Hz is 3.2 -> 3 bins, the increment turns by
// 2 pi 100 R / fs per frame, a limit of exactly the maximum frequency ends
// at bin N/2 + 1, the default limits split the range evenly.
TEST_F(FreqshiftTest, InitValuesFollowTheirClosedForms)
{
    const int N = 512, R = 128, K = 257;
    const float fs = 16000.0f;
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "ModFreqShiftNumPMShiftSubbands = 3\n"
        "ModFreqShiftPMShiftCenterChan0PMSbb0 = 100\n"
        "ModFreqShiftPMShiftCenterChan0PMSbb1 = -95\n"
        "ModFreqShiftPMShiftCenterChan0PMSbb2 = 47\n"
        "ModFreqShiftPMShiftFreqLimitChan0PMSbb2 = 8000\n"
        "ModFreqShiftPMShiftFreqLimitChan1PMSbb0 = 1000\n");
    tTovixAlgCoreCommonFreqshiftbasic* ps = make(psConfig, 2, N, K, fs, R);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_FLOAT_EQ(ps->fMaxFreq, 8000.0f);
    EXPECT_FLOAT_EQ(ps->fBinsPerHz, N / fs);
    EXPECT_FLOAT_EQ(ps->fFramePeriod, R / fs);
    EXPECT_FLOAT_EQ(ps->fModTermMax, 1.0002f);
    EXPECT_FLOAT_EQ(ps->fModTermMin, 0.9998f);
    struct Case
    {
        int c, k;
        int iShift;       // round(shift N / fs), halves away from zero
        double dLimit;    // Hz
        int iEnd;         // ceil((N + 2) limit / fs)
    };
    const Case cases[] = {
        {0, 0, 3, 8000.0 / 3, int(std::ceil(514.0 * (8000.0 / 3) / 16000.0))},
        {0, 1, -3, 16000.0 / 3, int(std::ceil(514.0 * (16000.0 / 3) / 16000.0))},  // -2.97 -> -3
        {0, 2, 2, 8000.0, 257},                                                      // 1.504 -> 2
        {1, 0, 0, 1000.0, int(std::ceil(514.0 * 1000.0 / 16000.0))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "channel " << c.c << " band " << c.k);
        EXPECT_EQ(ps->ppiIntegerShift[c.c][c.k], c.iShift);
        EXPECT_NEAR(ps->ppfPMShiftFreqLimit[c.c][c.k], c.dLimit, 1e-3);
        EXPECT_EQ(ps->ppiPMShiftFreqLimitSbb[c.c][c.k + 1], c.iEnd);
        const double dArg = 2.0 * kPi * ps->ppfPMShiftCenter[c.c][c.k] * R / fs;
        EXPECT_NEAR(ps->ppccModTermUpdate[c.c][c.k].re, std::cos(dArg), 2e-6);
        EXPECT_NEAR(ps->ppccModTermUpdate[c.c][c.k].im, std::sin(dArg), 2e-6);
        EXPECT_EQ(ps->ppcModTerm[c.c][c.k].re, ps->ppccModTermUpdate[c.c][c.k].re);
    }
    EXPECT_EQ(ps->ppiPMShiftFreqLimitSbb[0][0], 0);
    EXPECT_EQ(TovixAlgCoreCommonFreqshiftbasicFree(ps), 0);
}

// Bins moved outside the spectrum and bins above the last band are dropped;
// output bins that receive nothing hold only the noise floor (amplitude 1e-7
// times at most sqrt(3)); moved bins carry the input times the phasor.
TEST_F(FreqshiftTest, DroppedBinsLeaveTheNoiseFloor)
{
    const int N = 64, R = 16, K = 33;
    const float fs = 6400.0f;  // 100 Hz per bin
    // Band 0 up to 1600 Hz shifted up by 300 Hz (3 bins), band 1 up to
    // 2500 Hz shifted down by 500 Hz (5 bins); above 2500 Hz nothing.
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "ModFreqShiftNumPMShiftSubbands = 2\n"
        "ModFreqShiftPMShiftCenterChan0PMSbb0 = 300\nModFreqShiftPMShiftFreqLimitChan0PMSbb0 = 1600\n"
        "ModFreqShiftPMShiftCenterChan0PMSbb1 = -500\nModFreqShiftPMShiftFreqLimitChan0PMSbb1 = 2500\n");
    tTovixAlgCoreCommonFreqshiftbasic* ps = make(psConfig, 1, N, K, fs, R);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    const int iEnd0 = ps->ppiPMShiftFreqLimitSbb[0][1];  // ceil(66 * 1600 / 6400) = 17
    const int iEnd1 = ps->ppiPMShiftFreqLimitSbb[0][2];  // ceil(66 * 2500 / 6400) = 26
    ASSERT_EQ(iEnd0, 17);
    ASSERT_EQ(iEnd1, 26);
    SpectraRows in(1, K), out(1, K);
    for (int k = 0; k < K; ++k)
        in.data[0][k] = Cx{1.0f + float(k), -0.5f};
    const Cx p0 = ps->ppcModTerm[0][0], p1 = ps->ppcModTerm[0][1];
    TovixAlgCoreCommonFreqshiftbasicProcess(ps, in.ptr(), out.ptr());
    const double dFloor = std::sqrt(3.0) * 1e-7;
    for (int t = 0; t < K; ++t)
    {
        std::complex<double> want = 0.0;
        if (t - 3 >= 0 && t - 3 < iEnd0)
            want += std::complex<double>(in.data[0][t - 3].re, in.data[0][t - 3].im) * std::complex<double>(p0.re, p0.im);
        if (t + 5 >= iEnd0 && t + 5 < iEnd1)
            want += std::complex<double>(in.data[0][t + 5].re, in.data[0][t + 5].im) * std::complex<double>(p1.re, p1.im);
        EXPECT_NEAR(out.data[0][t].re, want.real(), dFloor + 1e-5 * std::abs(want)) << "bin " << t;
        EXPECT_NEAR(out.data[0][t].im, want.imag(), dFloor + 1e-5 * std::abs(want)) << "bin " << t;
    }
    // Bins 0 .. 2 receive nothing (band 0 moves up, band 1 starts at bin 17
    // and moves to 12); bins 21 .. 32 receive nothing either.
    for (int t : {0, 1, 2, 21, 25, 32})
        EXPECT_LE(std::abs(std::complex<double>(out.data[0][t].re, out.data[0][t].im)), dFloor * std::sqrt(2.0));
    EXPECT_EQ(TovixAlgCoreCommonFreqshiftbasicFree(ps), 0);
}

// Out-of-range values are replaced with their warnings: a band count of 0
// (or more than the bins) falls back to 3 bands, or to the bin count when
// there are fewer bins; invalid limits take their defaults; a shift that is
// not finite becomes 0.
TEST_F(FreqshiftTest, OutOfRangeSettingsAreReplacedWithWarnings)
{
    struct Case
    {
        const char* text;
        int K;
        int iBands;
        const char* warning;
    };
    const Case cases[] = {
        {"ModFreqShiftNumPMShiftSubbands = 0\n", 9,  3,
         "Number of frequency shift subbands 0.000000 out of valid range. Reset to 3. "},
        {"ModFreqShiftNumPMShiftSubbands = 10\n", 9, 3,
         "Number of frequency shift subbands 10.000000 out of valid range. Reset to 3. "},
        {"ModFreqShiftNumPMShiftSubbands = -4\n", 2, 2,
         "Number of frequency shift subbands -4.000000 out of valid range. Reset to 2. "},
        {"ModFreqShiftNumPMShiftSubbands = 2\nModFreqShiftPMShiftFreqLimitChan0PMSbb1 = -5\n", 9, 2,
         "Shifting band limit for channel 0 and shifting band 1 of -5.000000 Hz is not valid. Reset to 8000.000000. "},
        {"ModFreqShiftPMShiftFreqLimitChan0PMSbb0 = 9000\n", 9, 1,
         "Shifting band limit for channel 0 and shifting band 0 of 9000.000000 Hz is not valid. Reset to 8000.000000. "},
        {"ModFreqShiftPMShiftCenterChan0PMSbb0 = -inf\n", 9, 1,
         "Shift for channel 0 and shifting band 0 is not finite. Reset to 0 Hz. "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tTovixAlgCoreConfig* psConfig = loadConfigText(c.text);
        MessageCapture capture;
        tTovixAlgCoreCommonFreqshiftbasic* ps = make(psConfig, 1, 2 * (c.K - 1), c.K, 16000.0f, 4);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(capture.contains("Initialization of the ICC decorrelation module...", TOVIX_MESSAGE_DEBUG));
        EXPECT_EQ(ps->iNumPMShiftSubbands, c.iBands);
        EXPECT_EQ(capture.count(c.warning, TOVIX_MESSAGE_WARNING), 1) << capture.dump();
        for (int k = 0; k < c.iBands; ++k)
        {
            EXPECT_LE(ps->ppiPMShiftFreqLimitSbb[0][k + 1], c.K);
            EXPECT_TRUE(std::isfinite(ps->ppcModTerm[0][k].re));
        }
        EXPECT_EQ(TovixAlgCoreCommonFreqshiftbasicFree(ps), 0);
    }
}

}  // namespace core_common_freqshiftbasic_test
