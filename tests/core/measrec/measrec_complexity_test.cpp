// Computational-complexity measurement: every operation is really carried
// out on the frame's random data (checked against double-precision loops),
// each enabled batch accumulates time in its own profiler record, and the
// measrec.ini values are limited with their warnings.

#include "core/measrec/measrec_complexity.h"
#include "core/common/fir_convolution.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace core_measrec_measrec_complexity_test {

namespace
{

const int F = 64;
const float kFs = 16000.0f;

// A steady counter as the profiler's clock: every stamp is one tick later.
int64_t g_i64Ticks = 0;
int64_t countingClock()
{
    return ++g_i64Ticks;
}

class Complexity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(root, nullptr);
        rootProfiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", F, kFs);
        ASSERT_NE(rootProfiler, nullptr);
    }
    void TearDown() override
    {
        TovixAlgCoreProfilerSetClock(nullptr, 0);
        TovixAlgCoreProfilerDeinit(rootProfiler, root);
        TovixAlgCoreMemmanDeinit(root);
    }
    // The module with the keys of the given INI text.
    tTovixAlgCoreMeasrecMeasComplexity* create(const std::string& ini)
    {
        const std::string path = dir.path().toStdString() + "/measrec.ini";
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ini.c_str());
        f.close();
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.c_str());
        tTovixAlgCoreMeasrecMeasComplexity* ps =
            TovixAlgCoreMeasrecMeasComplexityInitFrom(root, rootProfiler, kFs, F, psList);
        if (psList != nullptr)
            TovixAlgCoreConfigFree(psList);
        return ps;
    }

    QTemporaryDir dir;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* rootProfiler = nullptr;
};

// One frame after Start: the FFT output is the DFT of the frame's data (in
// double precision; float error of a 1024-point FFT of values in [-1, 1) is
// far below 2e-3 absolute), bin 0 holds the last root and quotient, and the
// second array is the FIR filter (1, 1, 1/2, ..., 1/30) applied to the first
// from zero state (float sums of 31 terms below 1: 1e-5 absolute).
TEST_F(Complexity, EveryOperationIsCarriedOutOnTheFrameData)
{
    struct Case
    {
        int modeFFT;
        int modeISQRT;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {1, 1}, {0, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("ModeFFT " + std::to_string(c.modeFFT) + ", ModeISQRT " + std::to_string(c.modeISQRT));
        tTovixAlgCoreMeasrecMeasComplexity* ps =
            create("NumCyclesFIR = 1\r\nModeFFT = " + std::to_string(c.modeFFT) +
                   "\r\nModeISQRT = " + std::to_string(c.modeISQRT) + "\r\n");
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(ps->iOrderFFT, 1024);
        // The real FFT reads 1024 values and the FIR one frame: the data hold both.
        EXPECT_EQ(ps->iDataLength, 1024);
        EXPECT_EQ(TovixAlgCoreMeasrecMeasComplexityStart(ps), 0);
        TovixAlgCoreMeasrecMeasComplexityProcess(ps);

        const int N = ps->iOrderFFT;
        const int iBins = c.modeFFT == 0 ? N / 2 + 1 : N;
        double dMaxErr = 0.0;
        for (int k = 1; k < iBins; k += 7)
        {
            std::complex<double> s = 0.0;
            for (int n = 0; n < N; ++n)
            {
                const std::complex<double> x = c.modeFFT == 0
                                                   ? std::complex<double>(ps->pfRandomData1[n], 0.0)
                                                   : std::complex<double>(ps->pcRandomData[n].re, ps->pcRandomData[n].im);
                s += x * std::polar(1.0, -2.0 * M_PI * double(k) * double(n) / double(N));
            }
            dMaxErr = std::max(dMaxErr, std::abs(s - std::complex<double>(ps->pcFFTOutput[k].re, ps->pcFFTOutput[k].im)));
        }
        EXPECT_LT(dMaxErr, 2e-3);

        const double x = ps->pfRandomData1[ps->iNumCyclesISQRT - 1];
        if (x > 0.0)
            EXPECT_NEAR(ps->pcFFTOutput[0].re, 1.0 / std::sqrt(x), 1e-6 / std::sqrt(x));
        else
            EXPECT_TRUE(std::isnan(ps->pcFFTOutput[0].re));
        const int d = ps->iNumCyclesDIV - 1;
        EXPECT_EQ(ps->pcFFTOutput[0].im, ps->pfRandomData1[d] / ps->pfRandomData2[d]);

        for (int n = 0; n < F; ++n)
        {
            double y = 0.0;
            for (int i = 0; i < 31 && i <= n; ++i)
                y += (i == 0 ? 1.0 : 1.0 / i) * ps->pfRandomData1[n - i];
            ASSERT_NEAR(ps->pfRandomData2[n], y, 1e-5) << "sample " << n;
        }
        // Random data in [-1, 1), values below 1e-5 in magnitude lifted.
        for (int n = 0; n < ps->iDataLength; ++n)
        {
            ASSERT_TRUE(ps->pfRandomData1[n] >= -1.0f && ps->pfRandomData1[n] < 1.0f);
            ASSERT_GE(std::fabs(ps->pfRandomData2[n]), 1e-5f);
        }
        EXPECT_EQ(TovixAlgCoreMeasrecMeasComplexityFree(ps), 0);
    }
}

// Each enabled batch is one measurement of its own record per frame; a
// disabled operation or an unknown mode takes no stamps.
TEST_F(Complexity, EachEnabledOperationAccumulatesTimeInItsOwnRecord)
{
    TovixAlgCoreProfilerSetClock(countingClock, 1000000);
    struct Case
    {
        const char* ini;
        bool fft, fir, isqrt, div;
    };
    const Case cases[] = {
        {"", true, true, true, true},
        {"ActiveDIV = false\r\nActiveFIR = false\r\n", true, false, true, false},
        {"ModeFFT = 2\r\nActiveISQRT = false\r\n", false, true, false, true},
    };
    const int kFrames = 5;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        tTovixAlgCoreMeasrecMeasComplexity* ps = create(c.ini);
        ASSERT_NE(ps, nullptr);
        EXPECT_STREQ(TovixAlgCoreProfilerGetName(ps->psProfilerFFT), "FFT");
        EXPECT_STREQ(TovixAlgCoreProfilerGetDescription(ps->psProfilerDIV), "Complexity DIV");
        for (int k = 0; k < kFrames; ++k)
            TovixAlgCoreMeasrecMeasComplexityProcess(ps);
        const struct
        {
            tTovixAlgCoreProfiler* node;
            bool on;
        } nodes[] = {{ps->psProfilerFFT, c.fft}, {ps->psProfilerFIR, c.fir}, {ps->psProfilerISQRT, c.isqrt},
                     {ps->psProfilerDIV, c.div}, {ps->psProfiler, true}};
        for (const auto& n : nodes)
        {
            SCOPED_TRACE(TovixAlgCoreProfilerGetName(n.node));
            EXPECT_EQ(n.node->iCallCount, n.on ? kFrames : 0);
            if (n.on)
                EXPECT_GT(n.node->fTotalTime, 0.0f);
            else
                EXPECT_EQ(n.node->fTotalTime, 0.0f);
        }
        EXPECT_EQ(TovixAlgCoreMeasrecMeasComplexityFree(ps), 0);
    }
}

// Counts above their maximum come back to it with the warnings of the
// module; an FFT order that is not a power of two is refused.
TEST_F(Complexity, ValuesAreLimitedWithTheirWarnings)
{
    struct Row
    {
        std::string ini;
        std::string message;
        int fft, fir, isqrt, div, taps, order;
    };
    const Row rows[] = {
        {"NumCyclesFFT = 5000\r\n", "Number of FFT cycles too large. Reset to maximum number of cycles.", 1000, 10,
         100, 1000, 31, 1024},
        {"NumCyclesMax = 50\r\nNumCyclesFIR = 51\r\n", "Number of FIR cycles too large.", 1, 50, 50, 50, 31, 1024},
        {"NumCyclesISQRT = 1001\r\n", "Number of ISQRT cycles too large.", 1, 10, 1000, 1000, 31, 1024},
        {"NumCyclesDIV = 1001\r\n", "Number of DIV cycles too large.", 1, 10, 100, 1000, 31, 1024},
        {"NumTapsFIRMax = 8\r\n", "FIR oder too high. Reset to maximium number of filter taps.", 1, 10, 100, 1000, 8,
         1024},
        {"OrderFFT = 1000\r\n", "FFT order 1000 is not a power of two", 1, 10, 100, 1000, 31, 1024},
        {"OrderFFT = 256\r\nNumCyclesMax = 100\r\n", "Number of DIV cycles too large.", 1, 10, 100, 100, 31, 256},
        {"OrderFFT = 256\r\nNumTapsFIR = 31\r\n", "", 1, 10, 100, 1000, 31, 256},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.ini);
        MessageCapture capture;
        tTovixAlgCoreMeasrecMeasComplexity* ps = create(r.ini);
        ASSERT_NE(ps, nullptr);
        if (!r.message.empty())
            EXPECT_TRUE(capture.contains("Computational complexity measurement: " + r.message, TOVIX_MESSAGE_WARNING))
                << capture.dump();
        else
            EXPECT_FALSE(capture.contains("Computational complexity measurement")) << capture.dump();
        EXPECT_EQ(ps->iNumCyclesFFT, r.fft);
        EXPECT_EQ(ps->iNumCyclesFIR, r.fir);
        EXPECT_EQ(ps->iNumCyclesISQRT, r.isqrt);
        EXPECT_EQ(ps->iNumCyclesDIV, r.div);
        EXPECT_EQ(ps->iNumTapsFIR, r.taps);
        EXPECT_EQ(ps->iOrderFFT, r.order);
        EXPECT_GE(ps->iDataLength, std::max({ps->iNumCyclesMax, ps->iOrderFFT, F}));
        TovixAlgCoreMeasrecMeasComplexityProcess(ps);
        EXPECT_EQ(TovixAlgCoreMeasrecMeasComplexityFree(ps), 0);
    }
}

}  // namespace

}  // namespace core_measrec_measrec_complexity_test
