#include "core/common/biquad.h"

#include <cmath>
#include <complex>
#include <thread>

#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_biquad_test {

namespace
{

const double kPi = 3.14159265358979323846;

// Magnitude in dB of the cascade's editing tables at f (double precision).
double responseDb(const tTovixAlgCoreCommonBiquad* ps, double f)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / ps->fSampleRate);
    std::complex<double> h = 1.0;
    for (int k = 0; k < ps->iNumBiquads; ++k)
    {
        const float* b = ps->ppfBiquadNumerator[k];
        const float* a = ps->ppfBiquadDenominator[k];
        h *= (double(b[0]) + double(b[1]) * z1 + double(b[2]) * z1 * z1) /
             (1.0 + double(a[0]) * z1 + double(a[1]) * z1 * z1);
    }
    return 20.0 * std::log10(std::abs(h));
}

std::vector<double> frequencies(double fs)
{
    std::vector<double> f;
    for (int i = 1; i < 400; ++i)
        f.push_back(0.5 * fs * i / 400.0);
    return f;
}

}  // namespace

class BiquadTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonBiquad* make(int iType, int iSections, float fc, float fh, float fs = 16000.0f,
                                    int iChannels = 1, int iFrame = 64, const tTovixAlgCoreConfig* psConfig = nullptr,
                                    const char* pcPrefix = "Test")
    {
        return TovixAlgCoreCommonBiquadInit(psRoot, psRootProfiler, psConfig, pcPrefix, iFrame, fs, iChannels,
                                            iSections, iType, fc, fh);
    }
};

// Butterworth designs against scipy.signal.butter through sosfreqz: within
// 0.01 dB wherever the reference is above -60 dB (float coefficients of
// well-damped sections keep the error far below that).
TEST_F(BiquadTest, DesignsMatchScipyButter)
{
    struct Case
    {
        int type, sections;
        float fc, fh, fs;
    };
    const Case cases[] = {
        {1, 2, 1000.0f, 0.0f, 16000.0f},  {1, 3, 5000.0f, 0.0f, 48000.0f},  {1, 1, 7000.0f, 0.0f, 16000.0f},
        {2, 2, 1000.0f, 0.0f, 16000.0f},  {2, 4, 300.0f, 0.0f, 16000.0f},   {2, 1, 100.0f, 0.0f, 48000.0f},
        {3, 4, 500.0f, 3000.0f, 16000.0f}, {3, 2, 2000.0f, 9000.0f, 44100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " sections " << c.sections << " fc " << c.fc);
        tTovixAlgCoreCommonBiquad* ps = make(c.type, c.sections, c.fc, c.fh, c.fs);
        ASSERT_NE(ps, nullptr);
        const std::vector<double> f = frequencies(c.fs);
        const int order = c.type == 3 ? c.sections : 2 * c.sections;
        std::vector<double> args = {double(order), double(c.type - 1), c.fs, c.fc};
        if (c.type == 3)
            args.push_back(c.fh);
        const std::vector<double> ref = runReference("butter", f, args);
        ASSERT_EQ(ref.size(), f.size());
        for (size_t i = 0; i < f.size(); ++i)
            if (ref[i] > -60.0)
            {
                EXPECT_NEAR(responseDb(ps, f[i]), ref[i], 0.01) << "at " << f[i] << " Hz";
            }
        EXPECT_EQ(TovixAlgCoreCommonBiquadFree(ps), 0);
    }
}

TEST_F(BiquadTest, LowpassAndHighpassCornerValues)
{
    tTovixAlgCoreCommonBiquad* ps = make(1, 2, 1000.0f, 0.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_NEAR(responseDb(ps, 1000.0), -3.0103, 0.001);
    EXPECT_NEAR(responseDb(ps, 0.0), 0.0, 1e-5);
    EXPECT_EQ(ps->fCutoff, 1000.0f);
    EXPECT_EQ(ps->iFilterType, 1);
    EXPECT_EQ(TovixAlgCoreCommonBiquadDesignHighpass(ps, 1000.0f, 16000.0f), 0);
    EXPECT_EQ(ps->iFilterType, 2);
    EXPECT_NEAR(responseDb(ps, 8000.0), 0.0, 1e-5);
    EXPECT_NEAR(responseDb(ps, 1000.0), -3.0103, 0.001);
    EXPECT_EQ(TovixAlgCoreCommonBiquadFree(ps), 0);
}

// Cutoffs at or beyond fs/2 (and a highpass at 0 Hz, which mirrors to a
// lowpass at fs/2) would put poles on the unit circle: all designs refuse
// them and leave the cascade as it was.
TEST_F(BiquadTest, DesignsRejectCutoffsOutsideTheOpenBand)
{
    tTovixAlgCoreCommonBiquad* ps = make(1, 2, 1000.0f, 0.0f);
    ASSERT_NE(ps, nullptr);
    const std::vector<double> before = sosOf(ps);
    EXPECT_EQ(TovixAlgCoreCommonBiquadDesignLowpass(ps, 8000.0f, 16000.0f), 1);
    EXPECT_EQ(TovixAlgCoreCommonBiquadDesignLowpass(ps, 0.0f, 16000.0f), 1);
    EXPECT_EQ(TovixAlgCoreCommonBiquadDesignHighpass(ps, 0.0f, 16000.0f), 1);
    EXPECT_EQ(TovixAlgCoreCommonBiquadDesignHighpass(ps, 8000.0f, 16000.0f), 1);
    EXPECT_EQ(TovixAlgCoreCommonBiquadDesignBandpass(ps, 100.0f, 8000.0f, 16000.0f), 1);
    EXPECT_EQ(TovixAlgCoreCommonBiquadDesignBandpass(ps, 3000.0f, 2000.0f, 16000.0f), 1);
    EXPECT_EQ(sosOf(ps), before);
    EXPECT_EQ(ps->iFilterType, 1);
    EXPECT_EQ(ps->iNumBiquads, 2);
    EXPECT_EQ(TovixAlgCoreCommonBiquadFree(ps), 0);
}

// Filtering against scipy.signal.sosfilt on white noise, in frames; one
// frame of 2L equals two frames of L bit-exactly.
TEST_F(BiquadTest, FilteringMatchesSosfiltAndFrameSplitting)
{
    struct Case
    {
        int type, sections;
        float fc, fh, fs;
        double tol;
    };
    const Case cases[] = {{1, 2, 1000.0f, 0.0f, 16000.0f, 1e-5},
                          {3, 4, 500.0f, 3000.0f, 16000.0f, 1e-5},
                          {2, 2, 100.0f, 0.0f, 48000.0f, 1e-4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " fc " << c.fc);
        const int L = 64, n = 4096;
        tTovixAlgCoreCommonBiquad* psA = make(c.type, c.sections, c.fc, c.fh, c.fs, 2, L);
        tTovixAlgCoreCommonBiquad* psB = make(c.type, c.sections, c.fc, c.fh, c.fs, 2, 2 * L);
        ASSERT_NE(psA, nullptr);
        ASSERT_NE(psB, nullptr);
        const std::vector<float> x = noise(n, 7);
        std::vector<float> yA(n), yB(n);
        Frames fa(2, L), fb(2, 2 * L);
        for (int i = 0; i < n; i += L)
        {
            for (int j = 0; j < L; ++j)
                fa.data[0][j] = fa.data[1][j] = x[i + j];
            TovixAlgCoreCommonBiquadProcess(psA, fa.ptr());
            std::copy(fa.data[0].begin(), fa.data[0].end(), yA.begin() + i);
            EXPECT_EQ(fa.data[0], fa.data[1]);
        }
        for (int i = 0; i < n; i += 2 * L)
        {
            for (int j = 0; j < 2 * L; ++j)
                fb.data[0][j] = fb.data[1][j] = x[i + j];
            TovixAlgCoreCommonBiquadProcess(psB, fb.ptr());
            std::copy(fb.data[0].begin(), fb.data[0].end(), yB.begin() + i);
        }
        EXPECT_EQ(yA, yB);
        std::vector<double> in = sosOf(psA);
        in.insert(in.end(), x.begin(), x.end());
        const std::vector<double> ref = runReference("sosfilt", in, {double(psA->iNumBiquads), 1.0, 0.0});
        ASSERT_EQ(ref.size(), size_t(n));
        double maxErr = 0.0;
        for (int i = 0; i < n; ++i)
            maxErr = std::max(maxErr, std::abs(yA[i] - ref[i]));
        EXPECT_LE(maxErr, c.tol);
        TovixAlgCoreCommonBiquadFree(psA);
        TovixAlgCoreCommonBiquadFree(psB);
    }
}

TEST_F(BiquadTest, ZeroSectionsInactiveChannelAndReset)
{
    tTovixAlgCoreCommonBiquad* ps = make(0, 0, 1000.0f, 0.0f, 16000.0f, 2, 16);
    ASSERT_NE(ps, nullptr);
    Frames f(2, 16);
    const std::vector<float> x = noise(16, 3);
    f.data[0] = x;
    f.data[1] = x;
    TovixAlgCoreCommonBiquadProcess(ps, f.ptr());
    EXPECT_EQ(f.data[0], x);
    TovixAlgCoreCommonBiquadFree(ps);

    ps = make(1, 2, 1000.0f, 0.0f, 16000.0f, 2, 16);
    ASSERT_NE(ps, nullptr);
    ps->pbChannelActive[1] = 0;
    f.data[0] = x;
    f.data[1] = x;
    TovixAlgCoreCommonBiquadProcess(ps, f.ptr());
    EXPECT_EQ(f.data[1], x);
    EXPECT_NE(f.data[0], x);
    const std::vector<float> first = f.data[0];
    // After a reset the same input gives the same output as from a fresh start.
    EXPECT_EQ(TovixAlgCoreCommonBiquadReset(ps), 0);
    f.data[0] = x;
    TovixAlgCoreCommonBiquadProcess(ps, f.ptr());
    EXPECT_EQ(f.data[0], first);
    TovixAlgCoreCommonBiquadFree(ps);
}

TEST_F(BiquadTest, InitWarningsAndBandpassCount)
{
    {
        MessageCapture cap;
        tTovixAlgCoreCommonBiquad* ps = make(1, 2, 0.0f, 0.0f, 44100.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(cap.contains("Biquad (Tovix) lower cutoff frequency 0 Hz out of valid range. Reset to 8820 Hz.", 2))
            << cap.dump();
        EXPECT_EQ(ps->fCutoff, 8820.0f);
        EXPECT_NEAR(responseDb(ps, 8820.0), -3.0103, 0.001);
        TovixAlgCoreCommonBiquadFree(ps);
    }
    {
        MessageCapture cap;
        tTovixAlgCoreCommonBiquad* ps = make(3, 3, 1000.0f, 30000.0f, 44100.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(cap.contains("Biquad upper cutoff frequency 30000 Hz out of valid range. Reset to 21609 Hz.", 2));
        EXPECT_EQ(ps->fCutoffHigh, 21609.0f);
        EXPECT_EQ(ps->iNumBiquads, 4);
        EXPECT_FALSE(cap.contains("Memory management"));
        TovixAlgCoreCommonBiquadFree(ps);
    }
    {
        // Cutoffs far beyond the int range are named saturated (the
        // conversion used to overflow).
        MessageCapture cap;
        tTovixAlgCoreCommonBiquad* ps = make(3, 2, 1e30f, -1e30f, 44100.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_TRUE(cap.contains(
            "Biquad (Tovix) lower cutoff frequency 2147483647 Hz out of valid range. Reset to 8820 Hz.", 2))
            << cap.dump();
        EXPECT_TRUE(cap.contains("Biquad upper cutoff frequency -2147483648 Hz out of valid range. Reset to 21609 Hz.",
                                 2))
            << cap.dump();
        TovixAlgCoreCommonBiquadFree(ps);
    }
    {
        MessageCapture cap;
        tTovixAlgCoreCommonBiquad* ps = make(4, 1, 0.0f, 0.0f, 44100.0f);
        ASSERT_NE(ps, nullptr);
        EXPECT_FALSE(cap.contains("out of valid range"));
        TovixAlgCoreCommonBiquadFree(ps);
    }
}

// Section counts from a file, from the owner and from the setters stay
// within 0 .. TOVIX_BIQUAD_MAX_SECTIONS: a file's 99999 sections took over a
// second to set up (and a count near the int range asked for gigabytes).
// Counts above the bound are reset to it with the cascade's warning; the
// cascade built still filters as designed (a lowpass passes DC at 0 dB).
TEST_F(BiquadTest, SectionCountsStayBounded)
{
    const int kMax = TOVIX_BIQUAD_MAX_SECTIONS;
    struct Case
    {
        const char* pcFile;  // "" : the owner's count alone
        int iOwner;
        int iType;
        int iExpected;
        const char* pcWarning;
    } cases[] = {
        {"", 8, TOVIX_BIQUAD_LOWPASS, 8, nullptr},
        {"Test NumBiquads = 256\n", 2, TOVIX_BIQUAD_LOWPASS, kMax, nullptr},
        {"Test NumBiquads = 257\n", 2, TOVIX_BIQUAD_LOWPASS, kMax,
         "Biquad (Tovix): number of sections 257 above 256. Reset to 256."},
        {"Test NumBiquads = 99999\n", 2, TOVIX_BIQUAD_LOWPASS, kMax,
         "Biquad (Tovix): number of sections 99999 above 256. Reset to 256."},
        {"Test NumBiquads = 2147483647\n", 2, TOVIX_BIQUAD_HIGHPASS, kMax,
         "Biquad (Tovix): number of sections 2147483647 above 256. Reset to 256."},
        {"", 1000000, TOVIX_BIQUAD_LOWPASS, kMax, "Biquad (Tovix): number of sections 1000000 above 256. Reset to 256."},
        // A bandpass rounds an odd count up and stays within the bound.
        {"Test NumBiquads = 255\n", 2, TOVIX_BIQUAD_BANDPASS, kMax, nullptr},
        {"Test NumBiquads = 300\n", 2, TOVIX_BIQUAD_BANDPASS, kMax,
         "Biquad (Tovix): number of sections 300 above 256. Reset to 256."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pcFile) + " owner " + std::to_string(c.iOwner));
        tTovixAlgCoreConfig* psConfig = c.pcFile[0] != '\0' ? loadConfigText(c.pcFile) : nullptr;
        MessageCapture cap;
        tTovixAlgCoreCommonBiquad* ps = make(c.iType, c.iOwner, 1000.0f, 3000.0f, 16000.0f, 1, 64, psConfig);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumBiquads, c.iExpected);
        if (c.pcWarning != nullptr)
        {
            EXPECT_TRUE(cap.contains(c.pcWarning, TOVIX_MESSAGE_WARNING)) << cap.dump();
        }
        else
        {
            EXPECT_FALSE(cap.contains("number of sections")) << cap.dump();
        }
        if (c.iType == TOVIX_BIQUAD_LOWPASS)
        {
            EXPECT_NEAR(responseDb(ps, 0.0), 0.0, 0.01);
        }
        TovixAlgCoreCommonBiquadFree(ps);
    }

    tTovixAlgCoreCommonBiquad* ps = make(TOVIX_BIQUAD_LOWPASS, 2, 1000.0f, 0.0f);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonBiquadSetNumBiquads(ps, 99999);
    EXPECT_EQ(ps->iNumBiquads, kMax);
    TovixAlgCoreCommonBiquadSetNumBiquads(ps, 3);
    EXPECT_EQ(ps->iNumBiquads, 3);
    EXPECT_EQ(TovixAlgCoreCommonBiquadDesignSections(ps, kMax + 1, TOVIX_BIQUAD_LOWPASS, 1000.0f, 16000.0f), 1);
    EXPECT_EQ(ps->iNumBiquads, 3);
    EXPECT_EQ(TovixAlgCoreCommonBiquadDesignSections(ps, kMax, TOVIX_BIQUAD_LOWPASS, 1000.0f, 16000.0f), 0);
    EXPECT_EQ(ps->iNumBiquads, kMax);
    EXPECT_NEAR(responseDb(ps, 0.0), 0.0, 0.01);
    TovixAlgCoreCommonBiquadFree(ps);
}

TEST_F(BiquadTest, EmphasisTypesAndConfigurationKeys)
{
    tTovixAlgCoreCommonBiquad* ps = make(5, 2, 1000.0f, 0.0f, 22050.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(sosOf(ps), (std::vector<double>{1, -1.2038676f, 0.28680095f, 1, 0, 0, 1, -1.2038676f, 0.28680095f, 1, 0, 0}));
    TovixAlgCoreCommonBiquadSetFilterType(ps, nullptr, "", 6);
    EXPECT_EQ(sosOf(ps), (std::vector<double>{1, 0, 0, 1, -1.2038676f, 0.28680095f, 1, 0, 0, 1, -1.2038676f, 0.28680095f}));
    TovixAlgCoreCommonBiquadSetFilterType(ps, nullptr, "", 7);
    EXPECT_EQ(sosOf(ps), (std::vector<double>{1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
    TovixAlgCoreCommonBiquadFree(ps);

    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "ActiveHpMic = 0\nHpMic NumBiquads = 1\nHpMic FilterType = 0\nHpMic Channel1Active = false\n"
        "HpMicBiquad0 b0 = 0.5\nHpMicBiquad0 a1 = -0.25\n");
    ASSERT_NE(psConfig, nullptr);
    ps = make(1, 3, 1000.0f, 0.0f, 16000.0f, 2, 8, psConfig, "HpMic");
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->iNumBiquads, 1);
    EXPECT_EQ(ps->iFilterType, 0);
    EXPECT_EQ(ps->pbChannelActive[0], 1);
    EXPECT_EQ(ps->pbChannelActive[1], 0);
    EXPECT_EQ(sosOf(ps), (std::vector<double>{0.5, 0, 0, 1, -0.25, 0}));
    EXPECT_EQ(TovixAlgCoreCommonBiquadSetCoefficients(ps, 1, 1, 0, 0, 0, 0), 1);
    // Impulse response of the configured section: 0.5 * 0.25^n.
    Frames f(2, 8);
    f.data[0][0] = 1.0f;
    TovixAlgCoreCommonBiquadProcess(ps, f.ptr());
    for (int n = 0; n < 8; ++n)
        EXPECT_FLOAT_EQ(f.data[0][n], 0.5f * std::pow(0.25f, float(n)));
    TovixAlgCoreCommonBiquadFree(ps);
    TovixAlgCoreConfigFree(psConfig);
}

// A builder thread changes section counts and coefficients 1,000 times while
// the processing thread filters: every frame is finite and bounded, and the
// run is clean under ThreadSanitizer (the exchange of tables is lock-free and
// happens at frame boundaries).
TEST_F(BiquadTest, ConcurrentEditsWhileProcessing)
{
    tTovixAlgCoreCommonBiquad* ps = make(1, 2, 1000.0f, 0.0f, 16000.0f, 2, 32);
    ASSERT_NE(ps, nullptr);
    NoiseProcessingThread proc(2, 32, 100.0f, [ps](float** ppf) { TovixAlgCoreCommonBiquadProcess(ps, ppf); });
    for (int i = 0; i < 1000; ++i)
    {
        switch (i % 4)
        {
        case 0:
            TovixAlgCoreCommonBiquadSetNumBiquads(ps, 1 + i % 7);
            TovixAlgCoreCommonBiquadDesignLowpass(ps, 200.0f + float(i), 16000.0f);
            break;
        case 1:
            TovixAlgCoreCommonBiquadDesignHighpass(ps, 100.0f + float(i), 16000.0f);
            break;
        case 2:
            TovixAlgCoreCommonBiquadDesignBandpass(ps, 300.0f, 1000.0f + float(i), 16000.0f);
            break;
        default:
            TovixAlgCoreCommonBiquadSetCoefficients(ps, 0, 0.5f, 0.1f, 0.0f, -0.3f, 0.05f);
            break;
        }
        if (i % 50 == 0)
            std::this_thread::yield();
    }
    // Let the processing thread take the last set over.
    proc.finish();
    EXPECT_FALSE(proc.bad());
    EXPECT_GT(proc.frames(), 10);
    EXPECT_EQ(TovixAlgCoreCommonBiquadFree(ps), 0);
}

// A new section count starts from silence, also when the count does not
// change: a running lowpass, then SetNumBiquads and a new design before the
// next frame, filters that frame exactly as a fresh cascade of the new
// design does.
TEST_F(BiquadTest, SetNumBiquadsStartsFromZeroHistories)
{
    const int L = 32;
    const std::vector<float> x = noise(L * 11, 37);
    for (int iNewCount : {2, 4})
    {
        SCOPED_TRACE(iNewCount);
        tTovixAlgCoreCommonBiquad* psRunning = make(1, 2, 1000.0f, 0.0f, 16000.0f, 1, L);
        tTovixAlgCoreCommonBiquad* psFresh = make(1, iNewCount, 3000.0f, 0.0f, 16000.0f, 1, L);
        ASSERT_NE(psRunning, nullptr);
        ASSERT_NE(psFresh, nullptr);
        Frames f(1, L);
        for (int i = 0; i < 10; ++i)
        {
            std::copy(x.begin() + i * L, x.begin() + (i + 1) * L, f.data[0].begin());
            TovixAlgCoreCommonBiquadProcess(psRunning, f.ptr());
        }
        TovixAlgCoreCommonBiquadSetNumBiquads(psRunning, iNewCount);
        ASSERT_EQ(TovixAlgCoreCommonBiquadDesignLowpass(psRunning, 3000.0f, 16000.0f), 0);
        ASSERT_EQ(sosOf(psRunning), sosOf(psFresh));
        Frames g(1, L);
        std::copy(x.begin() + 10 * L, x.begin() + 11 * L, f.data[0].begin());
        std::copy(x.begin() + 10 * L, x.begin() + 11 * L, g.data[0].begin());
        TovixAlgCoreCommonBiquadProcess(psRunning, f.ptr());
        TovixAlgCoreCommonBiquadProcess(psFresh, g.ptr());
        EXPECT_EQ(f.data[0], g.data[0]);
        EXPECT_EQ(TovixAlgCoreCommonBiquadFree(psRunning), 0);
        EXPECT_EQ(TovixAlgCoreCommonBiquadFree(psFresh), 0);
    }
}

// Edits from a builder thread reach the processing thread exactly at the
// frame they were made for: the output equals, bit for bit, a sequential run
// with the same edits before the same frames.  Designs, section counts (new
// and unchanged), single sections, resets and direct writes of the editing
// tables (while the previous frame is filtered) followed by a commit.
TEST_F(BiquadTest, EditsFromABuilderThreadMatchASequentialRun)
{
    const int L = 32, iFrames = 240;
    const std::vector<float> x = noise(2 * L * iFrames, 29);
    auto scheduleFor = [&](tTovixAlgCoreCommonBiquad* ps) {
        EditSchedule e;
        e.iChannels = 2;
        e.iLength = L;
        e.iFrames = iFrames;
        e.fill = framesFrom(x, 2, L);
        e.process = [ps](float** ppf) { TovixAlgCoreCommonBiquadProcess(ps, ppf); };
        e.during = [ps](int f) {
            if (f % 12 != 9)
                return;
            for (int k = 0; k < ps->iNumBiquads; ++k)
                for (int j = 0; j < 3; ++j)
                    ps->ppfBiquadNumerator[k][j] *= 0.9f;
        };
        e.between = [ps](int f) {
            switch (f % 12)
            {
            case 0:
                TovixAlgCoreCommonBiquadSetNumBiquads(ps, 1 + (f / 12) % 6);
                TovixAlgCoreCommonBiquadDesignLowpass(ps, 200.0f + 10.0f * float(f), 16000.0f);
                break;
            case 3: TovixAlgCoreCommonBiquadDesignHighpass(ps, 100.0f + 5.0f * float(f), 16000.0f); break;
            case 5: TovixAlgCoreCommonBiquadReset(ps); break;
            case 6: TovixAlgCoreCommonBiquadDesignBandpass(ps, 300.0f, 1000.0f + 5.0f * float(f), 16000.0f); break;
            case 8: TovixAlgCoreCommonBiquadSetCoefficients(ps, 0, 0.5f, 0.1f, 0.0f, -0.3f, 0.05f); break;
            case 9: TovixAlgCoreCommonBiquadCommit(ps); break;
            case 11: TovixAlgCoreCommonBiquadSetNumBiquads(ps, ps->iNumBiquads); break;
            default: break;
            }
        };
        return e;
    };
    tTovixAlgCoreCommonBiquad* psSequential = make(1, 2, 1000.0f, 0.0f, 16000.0f, 2, L);
    tTovixAlgCoreCommonBiquad* psThreaded = make(1, 2, 1000.0f, 0.0f, 16000.0f, 2, L);
    ASSERT_NE(psSequential, nullptr);
    ASSERT_NE(psThreaded, nullptr);
    EXPECT_TRUE(builderThreadMatchesSequentialRun(scheduleFor(psSequential), scheduleFor(psThreaded)));
    EXPECT_EQ(TovixAlgCoreCommonBiquadFree(psSequential), 0);
    EXPECT_EQ(TovixAlgCoreCommonBiquadFree(psThreaded), 0);
}

// The processing-thread setter gives exactly the output of the committed
// path: coefficients recomputed before every frame (a swept resonator, as a
// wah-wah effect does) once through SetCoefficients and once written into the
// set in use.  Sections that do not exist are refused; a builder commit that
// is still pending is taken over first and cannot overtake the write.
TEST_F(BiquadTest, InProcessSetterMatchesCommittedPath)
{
    const int L = 32, iFrames = 300;
    tTovixAlgCoreCommonBiquad* psCommit = make(0, 2, 1000.0f, 0.0f, 16000.0f, 2, L);
    tTovixAlgCoreCommonBiquad* psDirect = make(0, 2, 1000.0f, 0.0f, 16000.0f, 2, L);
    ASSERT_NE(psCommit, nullptr);
    ASSERT_NE(psDirect, nullptr);
    const std::vector<float> x = noise(L * iFrames, 17);
    Frames fa(2, L), fb(2, L);
    for (int i = 0; i < iFrames; ++i)
    {
        // Resonator at a centre moving from 300 Hz to 3 kHz, r = 0.97.
        const double w = 2.0 * kPi * (300.0 + 9.0 * i) / 16000.0;
        const float a1 = float(-2.0 * 0.97 * std::cos(w)), a2 = float(0.97 * 0.97);
        const float g = float((1.0 - 0.97) * 0.5);
        ASSERT_EQ(TovixAlgCoreCommonBiquadSetCoefficients(psCommit, 0, g, 0.0f, -g, a1, a2), 0);
        ASSERT_EQ(TovixAlgCoreCommonBiquadSetCoefficients(psCommit, 1, 1.0f, 0.2f, 0.0f, -0.1f, 0.0f), 0);
        ASSERT_EQ(TovixAlgCoreCommonBiquadSetCoefficientsInProcess(psDirect, 0, g, 0.0f, -g, a1, a2), 0);
        ASSERT_EQ(TovixAlgCoreCommonBiquadSetCoefficientsInProcess(psDirect, 1, 1.0f, 0.2f, 0.0f, -0.1f, 0.0f), 0);
        for (int c = 0; c < 2; ++c)
        {
            std::copy(x.begin() + i * L, x.begin() + (i + 1) * L, fa.data[c].begin());
            std::copy(x.begin() + i * L, x.begin() + (i + 1) * L, fb.data[c].begin());
        }
        TovixAlgCoreCommonBiquadProcess(psCommit, fa.ptr());
        TovixAlgCoreCommonBiquadProcess(psDirect, fb.ptr());
        ASSERT_EQ(fa.data[0], fb.data[0]) << "frame " << i;
        ASSERT_EQ(fa.data[1], fb.data[1]) << "frame " << i;
    }
    EXPECT_EQ(TovixAlgCoreCommonBiquadSetCoefficientsInProcess(psDirect, 2, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f), 1);
    EXPECT_EQ(TovixAlgCoreCommonBiquadSetCoefficientsInProcess(psDirect, -1, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f), 1);

    // Pending builder edit (a gain of 2 on section 0), then the processing
    // side writes a gain of 0.5: the frame uses 0.5.
    TovixAlgCoreCommonBiquadSetNumBiquads(psDirect, 1);
    ASSERT_EQ(TovixAlgCoreCommonBiquadSetCoefficients(psDirect, 0, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f), 0);
    ASSERT_EQ(TovixAlgCoreCommonBiquadSetCoefficientsInProcess(psDirect, 0, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f), 0);
    for (int c = 0; c < 2; ++c)
        std::fill(fb.data[c].begin(), fb.data[c].end(), 1.0f);
    TovixAlgCoreCommonBiquadProcess(psDirect, fb.ptr());
    EXPECT_EQ(fb.data[0], std::vector<float>(L, 0.5f));
    EXPECT_EQ(TovixAlgCoreCommonBiquadFree(psCommit), 0);
    EXPECT_EQ(TovixAlgCoreCommonBiquadFree(psDirect), 0);
}

}  // namespace core_common_biquad_test

namespace core_common_biquad_test
{

// DesignSections in one step: a new section count starts from zero
// histories and filters exactly as a fresh cascade of that design; the same
// count keeps the histories, as a plain redesign of a running cascade does;
// a rejected design (cutoff outside the open band,
// negative count, a type other than low- or high-pass) changes nothing.
TEST_F(BiquadTest, DesignSectionsInOneStep)
{
    const int L = 32;
    const std::vector<float> x = noise(L * 11, 41);
    struct Case
    {
        int iType, iCount;
        float fc;
        bool bHistoriesKept;
    } cases[] = {{TOVIX_BIQUAD_HIGHPASS, 3, 500.0f, false}, {TOVIX_BIQUAD_LOWPASS, 2, 3000.0f, true},
                 {TOVIX_BIQUAD_HIGHPASS, 2, 2500.0f, true}, {TOVIX_BIQUAD_LOWPASS, 1, 200.0f, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.iType << " " << k.iCount << " " << k.fc);
        tTovixAlgCoreCommonBiquad* psRunning = make(1, 2, 1000.0f, 0.0f, 16000.0f, 1, L);
        tTovixAlgCoreCommonBiquad* psFresh = make(k.iType, k.iCount, k.fc, 0.0f, 16000.0f, 1, L);
        tTovixAlgCoreCommonBiquad* psSame = make(1, 2, 1000.0f, 0.0f, 16000.0f, 1, L);
        ASSERT_NE(psRunning, nullptr);
        ASSERT_NE(psFresh, nullptr);
        ASSERT_NE(psSame, nullptr);
        Frames f(1, L), h(1, L);
        for (int i = 0; i < 10; ++i)
        {
            std::copy(x.begin() + i * L, x.begin() + (i + 1) * L, f.data[0].begin());
            std::copy(x.begin() + i * L, x.begin() + (i + 1) * L, h.data[0].begin());
            TovixAlgCoreCommonBiquadProcess(psRunning, f.ptr());
            TovixAlgCoreCommonBiquadProcess(psSame, h.ptr());
        }
        ASSERT_EQ(TovixAlgCoreCommonBiquadDesignSections(psRunning, k.iCount, k.iType, k.fc, 16000.0f), 0);
        ASSERT_EQ(sosOf(psRunning), sosOf(psFresh));
        // The reference for kept histories: the older two-step path on a
        // cascade that ran the same frames.
        if (k.iType == TOVIX_BIQUAD_LOWPASS)
            TovixAlgCoreCommonBiquadDesignLowpass(psSame, k.fc, 16000.0f);
        else
            TovixAlgCoreCommonBiquadDesignHighpass(psSame, k.fc, 16000.0f);
        Frames g(1, L);
        std::copy(x.begin() + 10 * L, x.begin() + 11 * L, f.data[0].begin());
        std::copy(x.begin() + 10 * L, x.begin() + 11 * L, g.data[0].begin());
        std::copy(x.begin() + 10 * L, x.begin() + 11 * L, h.data[0].begin());
        TovixAlgCoreCommonBiquadProcess(psRunning, f.ptr());
        TovixAlgCoreCommonBiquadProcess(psFresh, g.ptr());
        TovixAlgCoreCommonBiquadProcess(psSame, h.ptr());
        if (k.bHistoriesKept)
        {
            EXPECT_EQ(f.data[0], h.data[0]);
        }
        else
        {
            EXPECT_EQ(f.data[0], g.data[0]);
        }
        // Rejected designs leave the tables alone.
        const auto before = sosOf(psRunning);
        EXPECT_EQ(TovixAlgCoreCommonBiquadDesignSections(psRunning, 2, TOVIX_BIQUAD_LOWPASS, 8000.0f, 16000.0f), 1);
        EXPECT_EQ(TovixAlgCoreCommonBiquadDesignSections(psRunning, 2, TOVIX_BIQUAD_LOWPASS, 0.0f, 16000.0f), 1);
        EXPECT_EQ(TovixAlgCoreCommonBiquadDesignSections(psRunning, -1, TOVIX_BIQUAD_LOWPASS, 100.0f, 16000.0f), 1);
        EXPECT_EQ(TovixAlgCoreCommonBiquadDesignSections(psRunning, 2, TOVIX_BIQUAD_BANDPASS, 100.0f, 16000.0f), 1);
        EXPECT_EQ(sosOf(psRunning), before);
        EXPECT_EQ(TovixAlgCoreCommonBiquadFree(psRunning), 0);
        EXPECT_EQ(TovixAlgCoreCommonBiquadFree(psFresh), 0);
        EXPECT_EQ(TovixAlgCoreCommonBiquadFree(psSame), 0);
    }
}

}  // namespace core_common_biquad_test
