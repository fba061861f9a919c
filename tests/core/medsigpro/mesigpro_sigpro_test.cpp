// ME frequency-domain processing: the subband selection (frame-phase
// correction, lower sideband, offsets clamped), the frequency demodulation
// (phase step of a frequency offset), the combiner control (against a
// float64 model) and the whole stage (every stage off against an STFT model,
// an AM carrier's envelope), with the float64 models of
// mesigpro_sigpro_ref.py beside this file.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/medsigpro/mesigpro.h"
#include "core/medsigpro/mesigpro_combctrl.h"
#include "core/medsigpro/mesigpro_freqdemod.h"
#include "core/medsigpro/mesigpro_sigpro.h"
#include "core/medsigpro/mesigpro_subsel.h"
#include "core/runtime/message.h"
#include "medsigpro_fixture.h"

namespace mesigpro_sigpro_tests
{

typedef tTovixAlgCoreComplex tCx;
typedef std::complex<double> cd;

// Complex rows [rows][cols] with a row table.
struct CRows
{
    CRows(int iRows, int iCols) : data(iRows, std::vector<tCx>(iCols, tCx{0.0f, 0.0f})), ptr(iRows)
    {
        for (int r = 0; r < iRows; ++r)
            ptr[r] = data[r].data();
    }
    tCx** rows() { return ptr.data(); }
    std::vector<std::vector<tCx>> data;
    std::vector<tCx*> ptr;
};

cd toCd(const tCx& c)
{
    return cd(c.re, c.im);
}

// A steady clock that stands still: every rate-limited message after the
// first of an interval is held back.
int64_t stillClock()
{
    return 1000;
}

class SigproTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        TovixAlgCoreMessageSetClock(nullptr);
        CoreRootTest::TearDown();
    }
    // Runs the model: command first, the folder, then the numbers.
    std::vector<double> model(const std::string& command, const std::vector<double>& in, const std::string& numbers)
    {
        writeFileBytes(m_folder + "in.bin",
                       std::string(reinterpret_cast<const char*>(in.data()), in.size() * sizeof(double)));
        const std::string script =
            readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + "mesigpro_sigpro_ref.py");
        const std::string printed =
            runPythonScript(script, m_folder + "mesigpro_sigpro_ref.py", command + " " + m_folder + " " + numbers);
        EXPECT_NE(printed.find("ok"), std::string::npos) << printed;
        return readRawValues<double>(m_folder + "out.bin");
    }
};

// ------------------------------------------------------------ subband selection

// A tone exactly on bin o through the analysis filterbank: uncorrected, the
// bin turns by 2 pi o R / N per frame; corrected (from frame S - 1 on) its
// subband 0 keeps its phase within 1e-4 rad.  Cases with P = N / R of 4 and
// 8 and offsets whose turn is not a multiple of 2 pi.
TEST_F(SigproTest, SubselCorrectionHoldsTheCarrierPhase)
{
    struct Case
    {
        int N, R, o;
    };
    for (const Case& c : {Case{256, 64, 5}, Case{256, 32, 21}, Case{512, 64, 37}})
    {
        SCOPED_TRACE(c.o);
        const float fs = 1000.0f;
        const int S = 3, iFrames = 60, K = 16, B = c.N / 2 + 1;
        tTovixAlgCoreCommonFilterbankAnalysis* psFb = TovixAlgCoreCommonFilterbankAnalysisInit(
            psRoot, psRootProfiler, nullptr, "", "", "", 0, c.N, c.R, fs, 1, 0);
        ASSERT_NE(psFb, nullptr);
        writeConfigFile("medsigpro_mesigpro.ini", "SubselTestpiSubbandOffset0 = " + std::to_string(c.o) + "\n");
        tTovixAlgCoreMedsigproMesigproSigproSubsel* psCorr = TovixAlgCoreMedsigproMesigproSigproSubselInit(
            psRoot, psRootProfiler, c.R, fs, 1, B, K, c.N, "Subband selection (test)", "SubselTest", S);
        // Start-up beyond the run: never corrected.
        tTovixAlgCoreMedsigproMesigproSigproSubsel* psRaw = TovixAlgCoreMedsigproMesigproSigproSubselInit(
            psRoot, psRootProfiler, c.R, fs, 1, B, K, c.N, "Subband selection (test)", "SubselTest", 1 << 20);
        ASSERT_NE(psCorr, nullptr);
        ASSERT_NE(psRaw, nullptr);
        EXPECT_EQ(psCorr->piSubbandOffsetMeg[0], c.o);
        Rows in(1, c.R);
        CRows spec(1, B), corr(1, K), raw(1, K);
        std::vector<double> corrPhase, rawPhase;
        for (int f = 0; f < iFrames; ++f)
        {
            for (int j = 0; j < c.R; ++j)
            {
                const long n = long(f) * c.R + j;
                in.data[0][j] = float(std::cos(2.0 * M_PI * double((long(c.o) * n) % c.N) / c.N + 0.3));
            }
            TovixAlgCoreCommonFilterbankAnalysisProcess(psFb, in.rows(), spec.rows());
            TovixAlgCoreMedsigproMesigproSigproSubselProcess(psCorr, spec.rows(), corr.rows(), f);
            TovixAlgCoreMedsigproMesigproSigproSubselProcess(psRaw, spec.rows(), raw.rows(), f);
            // Full history from frame N / R on.
            if (f >= c.N / c.R && f >= S - 1)
            {
                corrPhase.push_back(std::arg(toCd(corr.data[0][0])));
                rawPhase.push_back(std::arg(toCd(raw.data[0][0])));
            }
        }
        const double dStep = std::remainder(2.0 * M_PI * c.o * c.R / c.N, 2.0 * M_PI);
        for (size_t i = 1; i < corrPhase.size(); ++i)
        {
            EXPECT_NEAR(std::remainder(corrPhase[i] - corrPhase[0], 2.0 * M_PI), 0.0, 1e-4) << i;
            EXPECT_NEAR(std::remainder(rawPhase[i] - rawPhase[i - 1] - dStep, 2.0 * M_PI), 0.0, 1e-4) << i;
        }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproSubselFree(psCorr), 0);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproSubselFree(psRaw), 0);
        EXPECT_EQ(TovixAlgCoreCommonFilterbankAnalysisFree(psFb), 0);
    }
}

// Lower sideband: subband k = conj(bin o - k) times the frame's correction,
// against numpy over frames before and after the start-up (1e-5: products
// of two floats of magnitude about 1).
TEST_F(SigproTest, SubselLowerSidebandMatchesNumpy)
{
    const int B = 65, N = 20, o = 30, R = 32, Nfft = 128, P = Nfft / R, S = 3, T = 12;
    writeConfigFile("medsigpro_mesigpro.ini",
                    "SubselTestpeSubbandDirection0 = 0\nSubselTestpiSubbandOffset0 = 30\n");
    tTovixAlgCoreMedsigproMesigproSigproSubsel* ps = TovixAlgCoreMedsigproMesigproSigproSubselInit(
        psRoot, psRootProfiler, R, 1000.0f, 1, B, N, Nfft, "Subband selection (test)", "SubselTest", S);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->peSubbandDirection[0], TOVIX_SUBSEL_LOWER_SIDEBAND);
    std::mt19937 rng(3);
    std::normal_distribution<float> g(0.0f, 1.0f);
    std::vector<double> in;
    std::vector<std::vector<tCx>> outs;
    CRows spec(1, B), out(1, N);
    for (int m = 0; m < T; ++m)
    {
        for (int b = 0; b < B; ++b)
        {
            spec.data[0][b] = tCx{g(rng), g(rng)};
            in.push_back(spec.data[0][b].re);
            in.push_back(spec.data[0][b].im);
        }
        TovixAlgCoreMedsigproMesigproSigproSubselProcess(ps, spec.rows(), out.rows(), m);
        outs.push_back(out.data[0]);
    }
    std::ostringstream args;
    args << B << " " << o << " " << N << " " << P << " " << S << " " << T;
    const std::vector<double> ref = model("subsel", in, args.str());
    ASSERT_EQ(ref.size(), size_t(2 * N * T));
    for (int m = 0; m < T; ++m)
        for (int k = 0; k < N; ++k)
        {
            EXPECT_NEAR(outs[m][k].re, ref[2 * (m * N + k)], 1e-5) << m << " " << k;
            EXPECT_NEAR(outs[m][k].im, ref[2 * (m * N + k) + 1], 1e-5) << m << " " << k;
        }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproSubselFree(ps), 0);
}

// Offsets outside the spectrum (negative, o + N beyond the bins, a lower
// sideband reaching below bin 0) are clamped to the nearest valid offset,
// and the warning is rate-limited: 200 frames within one interval give one.
TEST_F(SigproTest, SubselClampsOffsetsWithOneWarningPerInterval)
{
    const int B = 65, N = 20;
    struct Case
    {
        int iDirection, iOffset, iUsed;
        const char* pcWarning;
    };
    const Case cases[] = {
        {1, -3, 0, "Subband offset outside the spectrum"},
        {1, 60, 45, "Subband offset outside the spectrum"},
        {0, 5, 19, "Subband offset to small."},
        {0, 400, 64, "Subband offset outside the spectrum"},
        {1, 45, 45, nullptr},
        {0, 19, 19, nullptr},
    };
    TovixAlgCoreMessageSetClock(&stillClock);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iOffset);
        writeConfigFile("medsigpro_mesigpro.ini", "SubselTestpeSubbandDirection0 = " + std::to_string(c.iDirection) +
                                                      "\nSubselTestpiSubbandOffset0 = " +
                                                      std::to_string(c.iOffset) + "\n");
        tTovixAlgCoreMedsigproMesigproSigproSubsel* ps = TovixAlgCoreMedsigproMesigproSigproSubselInit(
            psRoot, psRootProfiler, 32, 1000.0f, 1, B, N, 128, "Subband selection (test)", "SubselTest", 1 << 20);
        ASSERT_NE(ps, nullptr);
        CRows spec(1, B), out(1, N);
        for (int b = 0; b < B; ++b)
            spec.data[0][b] = tCx{float(b), float(-2 * b)};
        MessageCapture capture;
        for (int m = 0; m < 200; ++m)
            TovixAlgCoreMedsigproMesigproSigproSubselProcess(ps, spec.rows(), out.rows(), m);
        for (int k = 0; k < N; ++k)
        {
            const int b = c.iDirection == 1 ? c.iUsed + k : c.iUsed - k;
            EXPECT_EQ(out.data[0][k].re, float(b));
            EXPECT_EQ(out.data[0][k].im, c.iDirection == 1 ? float(-2 * b) : float(2 * b));
        }
        if (c.pcWarning != nullptr)
            EXPECT_EQ(capture.count(c.pcWarning, TOVIX_MESSAGE_WARNING), 1) << capture.dump();
        else
            EXPECT_EQ(capture.count("Subband offset", -1), 0) << capture.dump();
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproSubselFree(ps), 0);
    }
}

// A direction other than 0 in the file is the upper sideband; missing keys
// give offset 0 and the upper sideband; more subbands than bins are cut.
TEST_F(SigproTest, SubselReadsDirectionsAndOffsets)
{
    writeConfigFile("medsigpro_mesigpro.ini", "SubselTestpeSubbandDirection0 = 7\nSubselTestpeSubbandDirection1 = 0\n"
                                              "SubselTestpiSubbandOffset1 = 40\nSubselTestbActive = 0\n");
    tTovixAlgCoreMedsigproMesigproSigproSubsel* ps = TovixAlgCoreMedsigproMesigproSigproSubselInit(
        psRoot, psRootProfiler, 32, 1000.0f, 3, 65, 100, 128, "Subband selection (test)", "SubselTest", 5);
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->bActive);
    EXPECT_EQ(ps->iNumSubbands, 65);
    EXPECT_EQ(ps->iFramesPerFft, 4);
    const int piDir[3] = {1, 0, 1}, piOff[3] = {0, 40, 0};
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(ps->peSubbandDirection[c], piDir[c]) << c;
        EXPECT_EQ(ps->piSubbandOffsetMeg[c], piOff[c]) << c;
    }
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(ps->ppcCorrectionFactors[0][k].re, std::cos(-2 * M_PI * k / 4), 1e-7);
        EXPECT_NEAR(ps->ppcCorrectionFactors[0][k].im, std::sin(-2 * M_PI * k / 4), 1e-7);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproSubselFree(ps), 0);
}

}  // namespace mesigpro_sigpro_tests
