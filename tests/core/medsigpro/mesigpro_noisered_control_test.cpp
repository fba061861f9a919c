// Cancellation and suppression control of the ME noise reduction: smoothing,
// minimum tracking, the seven sensor-noise models, step sizes, switches,
// output weights and residual noise against a float64 model; references at
// their sensor-noise level; no reference channel; too few subbands for the
// frequency smoothing; the container running it and its keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/mesigpro_noisered.h"
#include "core/medsigpro/mesigpro_noisered_control.h"
#include "core/medsigpro/mesigpro_level.h"
#include "core/runtime/shared_field.h"
#include "medsigpro_fixture.h"

namespace mesigpro_noisered_control_tests
{

typedef tTovixAlgCoreComplex tCx;
typedef tTovixAlgCoreMedsigproMesigproSigproNoiseredControl tCtl;

// Matrix for functions that take T**: data owns the rows and ptr holds one pointer per row. At
// least one row is made even for r = 0, so rows() is never an empty table and row 0 can be filled
// when a test has no reference channel.
template <typename T>
struct Rows
{
    Rows(int r, int c) : data(std::max(r, 1), std::vector<T>(c, T{})), ptr(std::max(r, 1))
    {
        for (size_t i = 0; i < data.size(); ++i)
            ptr[i] = data[i].data();
    }
    // The implicit copy would keep pointers into the rows of the source. Cube fills its vector by
    // copying one temporary Rows, so without this constructor its row pointers would outlive the
    // rows they point to.
    Rows(const Rows& o) : data(o.data), ptr(o.data.size())
    {
        for (size_t i = 0; i < data.size(); ++i)
            ptr[i] = data[i].data();
    }
    // A default assignment would leave ptr on the rows of the other object, so it is ruled out;
    // single rows are changed through data, at their old length.
    Rows& operator=(const Rows&) = delete;
    T** rows() { return ptr.data(); }
    std::vector<std::vector<T>> data;
    std::vector<T*> ptr;
};

// Adds one more pointer level over Rows: ptr[i] is the row table of slice i. The tables are built
// once in the constructor, when the vector of slices has its final size and its elements no longer
// move. Exchange is handed on by reference, which keeps pointers and owners together.
template <typename T>
struct Cube
{
    Cube(int a, int b, int c) : rows(std::max(a, 1), Rows<T>(b, c)), ptr(std::max(a, 1))
    {
        for (size_t i = 0; i < rows.size(); ++i)
            ptr[i] = rows[i].rows();
    }
    T*** get() { return ptr.data(); }
    std::vector<Rows<T>> rows;
    std::vector<T**> ptr;
};

// The exchange buffers of the container, as the control sees them.
struct Exchange
{
    // Every buffer starts at zero, the filter weights included, so a test that does not fill them
    // runs the control with zero filter weights.
    Exchange(int I, int J, int K)
        : filterWeight(I, J, K), filterOutMag(I, K), active(I, J, K), step(I, J, K), noiseMag(I, K), magMe(I, K),
          weight(I, J, K)
    {
    }
    Cube<T_FLOAT> filterWeight;
    Rows<T_FLOAT> filterOutMag;
    Cube<T_BOOL> active;
    Cube<T_FLOAT> step;
    Rows<T_FLOAT> noiseMag;
    Rows<T_FLOAT> magMe;
    Cube<T_FLOAT> weight;
};

// The first five arrays are the subband inputs, the rest comes from the exchange buffers in the
// order the control expects. Some tests pass one array as before, after and err at once.
void process(tCtl* ps, Rows<tCx>& before, Rows<tCx>& after, Rows<tCx>& ref, Rows<tCx>& sig, Rows<tCx>& err,
             Exchange& x)
{
    TovixAlgCoreMedsigproMesigproSigproNoiseredControlProcess(
        ps, before.rows(), after.rows(), ref.rows(), sig.rows(), err.rows(), x.filterWeight.get(),
        x.filterOutMag.rows(), x.active.get(), x.step.get(), x.noiseMag.rows(), x.magMe.rows(), x.weight.get());
}

class ControlTest : public CoreRootTest
{
protected:
    // Hands the numbers to the Python model as raw doubles in in.bin and reads its answer from
    // out.bin in the same folder. The check here is an EXPECT because ASSERT needs a function
    // returning void; after a failed run the caller's comparison of sizes stops the test.
    std::vector<double> model(const std::vector<double>& in)
    {
        writeFileBytes(m_folder + "in.bin",
                       std::string(reinterpret_cast<const char*>(in.data()), in.size() * sizeof(double)));
        const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + "mesigpro_sigpro_ref.py");
        const std::string printed =
            runPythonScript(script, m_folder + "mesigpro_sigpro_ref.py", "control " + m_folder);
        EXPECT_NE(printed.find("ok"), std::string::npos) << printed;
        return readRawValues<double>(m_folder + "out.bin");
    }
};

// One configuration: per ME channel the ME and signal-reference model and the
// The smoothers' level test against its definition |20 log10 a - 20 log10 b|
// > 20 log10 r, over magnitudes from 0 to 1e6 and factors from below 0 to
// 1e3, in float and double; products equal to the factor within rounding
// are left out (the two forms may round differently there).
TEST(MesigproLevel, DifferByMoreThanTheFactorAsInDecibels)
{
    // The zeros reach the corners of the definition: a = 0 against b = 1 is an infinite
    // difference, and a = b = 0 gives NaN, which compares as false. 1e-30 fits into a float but
    // its square does not, so a form that squares the levels in float would show up here.
    const double ad[] = {0.0, 1e-30, 1e-6, 0.3, 1.0, 2.0, 3.1622776, 10.0, 31.7, 1e3, 1e6};
    // A factor of 0 has the logarithm minus infinity, so every pair with a defined difference
    // exceeds it; a factor of -1 gives NaN, so no pair does. With 0.5 the limit is about -6 dB,
    // which even equal positive levels exceed.
    const double ar[] = {-1.0, 0.0, 0.5, 1.0, 2.0, 3.1622776, 10.0, 1e3};
    int iCases = 0;
    for (double r : ar)
        for (double a : ad)
            for (double b : ad)
            {
                // Example: a = 10 and b = 1 differ by 20 dB, which is more than the 10 dB of r =
                // 3.1622776, so the answer wanted is true; for r = 1e3 the limit is 60 dB and it
                // is false.
                const double d = std::fabs(20.0 * std::log10(a) - 20.0 * std::log10(b));
                const bool bWant = d > 20.0 * std::log10(r);
                if (a > 0.0 && b > 0.0 && r > 0.0 && std::fabs(d - 20.0 * std::log10(r)) < 1e-4)
                    continue;
                ++iCases;
                EXPECT_EQ(TovixMedsigproLevelsDiffer(a, b, r), bWant) << a << " " << b << " " << r;
                EXPECT_EQ(TovixMedsigproLevelsDiffer(float(a), float(b), float(r)), bWant) << a << " " << b << " " << r;
            }
    // There are 8 * 11 * 11 = 968 combinations. The lower bound makes sure that the skipping of
    // near ties does not quietly empty the test.
    EXPECT_GT(iCases, 800);
}

// step type, per path the reference model (types, bin ranges).
struct Config
{
    const char* pcName;
    int aiMeType[3], aiSigType[3], aiStepType[3], aiExc[3];
    int aaiRefType[3][2];
    int aaiRange[3][2][2];  // reference lo, hi (out of order or outside on purpose)
};

TEST_F(ControlTest, MatchesTheFloat64Model)
{
    // Together the two sets give the reference paths each type from 0 to 6 and the channels each
    // step type from 0 to 4. With K = 16 the ranges include a reversed one (9 to 2), single
    // subbands (3 to 3) and ends outside the spectrum (-3 to 40); the model gets the same raw
    // limits, so it has to treat them the same way.
    const Config aConfigs[] = {
        {"types A", {6, 2, 3}, {4, 5, 1}, {0, 1, 4}, {1, 1, 0},
         {{0, 1}, {2, 3}, {4, 5}},
         {{{2, 9}, {1, 4}}, {{-3, 40}, {9, 2}}, {{3, 3}, {12, 99}}}},
        {"types B", {4, 9, 5}, {2, 3, 6}, {2, 3, 0}, {0, 1, 1},
         {{6, 2}, {5, 0}, {1, 3}},
         {{{0, 15}, {4, 8}}, {{7, 7}, {20, 30}}, {{-1, 2}, {5, 11}}}},
    };
    const int T = 160, I = 3, J = 2, K = 16, N0 = 4;
    const double fs = 1000.0, fft = 256.0;
    for (const Config& c : aConfigs)
    {
        SCOPED_TRACE(c.pcName);
        tCtl* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredControlInit(psRoot, psRootProfiler, "CtlTest", 64,
                                                                          float(fs), I, J, K, int(fft), 96.0f);
        ASSERT_NE(ps, nullptr);
        ps->iNumStartupFrames = N0;
        ps->fSmoothingTimeFast = 0.5f;
        ps->fSmoothingTimeSlow = 0.05f;
        ps->fSmoothingThreshold = 10.0f;
        ps->fBackgroundNoiseIncFactor = 1.002f;
        ps->fBackgroundNoiseFreqSmoothFactor1 = 0.7f;
        ps->fBackgroundNoiseFreqSmoothFactor2 = 0.001f;
        ps->fBackgroundNoiseFreqSmoothFactor2Thres = 0.9f;
        // The parameters go to the model as a flat list without names, so the order here and in
        // the two loops below is a contract with the script; a new parameter has to be added on
        // both sides. The float literals matter too: 1.002f widened to double is the rounded value
        // that the control works with, not 1.002.
        std::vector<double> P = {T, I, J, K, N0, fs, fft, 0.5f, 0.05f, 10.0f, 1.002f, 0.7f, 0.001f, 0.9f};
        for (int i = 0; i < I; ++i)
        {
            ps->peMENoiseEstType[i] = c.aiMeType[i];
            ps->pfNoiseScalingFactorME[i] = 0.6f + 0.1f * float(i);
            ps->pfNoiseScalingFactorME2[i] = 0.3f;
            ps->pfNoiseQMe[i] = 2.0f;
            ps->pfNoisefrMe[i] = 40.0f;
            ps->piMinFreqBinMe[i] = 3;
            ps->piMaxFreqBinMe[i] = 9;
            ps->peSigRefNoiseEstType[i] = c.aiSigType[i];
            ps->pfNoiseScalingFactorSigRef[i] = 0.8f;
            ps->pfNoiseScalingFactorSigRef2[i] = 0.2f;
            ps->pfNoiseQSigRef[i] = 1.5f;
            ps->pfNoisefrSigRef[i] = 25.0f;
            // Reversed on purpose: the lower limit 10 lies above the upper limit 4 for the signal
            // reference of every channel.
            ps->piMinFreqBinSigRef[i] = 10;
            ps->piMaxFreqBinSigRef[i] = 4;
            ps->pfSigrefToMeScalingFactor[i] = 0.5f;
            ps->peStepsizeEstType[i] = c.aiStepType[i];
            ps->pfStepsizeMax[i] = 0.4f;
            ps->pbExcitationDetection[i] = T_BOOL(c.aiExc[i]);
            // Same order as the assignments above. The detour through float gives the model the
            // rounded setting: 0.3 becomes the double value of 0.3f.
            for (double d : {double(c.aiMeType[i]), 0.6 + 0.1 * i, 0.3, 2.0, 40.0, 3.0, 9.0,
                             double(c.aiSigType[i]), 0.8, 0.2, 1.5, 25.0, 10.0, 4.0, 0.5,
                             double(c.aiStepType[i]), 0.4, double(c.aiExc[i])})
                P.push_back(double(float(d)));
        }
        for (int i = 0; i < I; ++i)
            for (int j = 0; j < J; ++j)
            {
                const float v = 0.9f + 0.2f * float(i + j), w = 0.25f, Q = 3.0f, fr = 30.0f, start = 0.5f + 0.1f * j;
                // Channel 0 uses both references, channel 1 only reference 1 and channel 2 none,
                // so the run covers several, one and no selected path.
                const bool bSel = i == 0 || i == j;
                ps->ppeRefNoiseEstType[i][j] = c.aaiRefType[i][j];
                ps->ppfNoiseScalingFactorRef[i][j] = v;
                ps->ppfNoiseScalingFactorRef2[i][j] = w;
                ps->ppfNoiseQRef[i][j] = Q;
                ps->ppfNoisefrRef[i][j] = fr;
                ps->ppiMinFreqBin[i][j] = c.aaiRange[i][j][0];
                ps->ppiMaxFreqBin[i][j] = c.aaiRange[i][j][1];
                ps->ppbRefSelected[i][j] = bSel ? 1 : 0;
                ps->ppfCoupFactNoiseErrorStartValue[i][j] = start;
                for (double d : {double(c.aaiRefType[i][j]), double(v), double(w), double(Q), double(fr),
                                 double(c.aaiRange[i][j][0]), double(c.aaiRange[i][j][1]), bSel ? 1.0 : 0.0,
                                 double(start)})
                    P.push_back(d);
            }
        // The noise-estimation fields were edited after the init, so they must be published, or
        // the frames would go on using the init's set while the model works with the new numbers.
        // The reset comes last, so that the run starts from reset states with all fields in place.
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlPublish(ps), 0);
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlReset(ps), 0);

        // The seed is fixed, but normal_distribution may yield other numbers with another standard
        // library. That does no harm, because the model reads the very samples drawn here.
        std::mt19937 rng(11);
        std::normal_distribution<float> g(0.0f, 1.0f);
        std::uniform_real_distribution<float> u(0.0f, 2.0f);
        Rows<tCx> before(I, K), after(I, K), ref(J, K), sig(I, K), err(I, K);
        Exchange x(I, J, K);
        // The input starts with the number of parameters, which lets the reader find where the
        // frames begin.
        std::vector<double> in = {double(P.size())};
        in.insert(in.end(), P.begin(), P.end());
        std::vector<double> got;
        auto put = [&](Rows<tCx>& r, int n) {
            for (int a = 0; a < n; ++a)
                for (int k = 0; k < K; ++k)
                {
                    in.push_back(r.data[a][k].re);
                    in.push_back(r.data[a][k].im);
                }
        };
        for (int n = 0; n < T; ++n)
        {
            // Level jumps of about 30 dB every 25 frames take the fast branch.
            const float fLevel = (n / 25) % 2 == 0 ? 1.0f : 30.0f;
            // The values inside the braces are evaluated from left to right, so the real part
            // always takes the earlier random number.
            auto fill = [&](Rows<tCx>& r, int rows, float s) {
                for (int a = 0; a < rows; ++a)
                    for (int k = 0; k < K; ++k)
                        r.data[a][k] = tCx{s * g(rng), s * g(rng)};
            };
            fill(before, I, fLevel);
            fill(after, I, 0.3f * fLevel);
            fill(ref, J, fLevel);
            fill(sig, I, 0.5f);
            // The error's level rises with the subband, from 0.5 at k = 0 to 8 at k = 15, so
            // neighbouring subbands differ and smoothing over frequency has a visible effect.
            for (int i = 0; i < I; ++i)
                for (int k = 0; k < K; ++k)
                    err.data[i][k] = tCx{(0.5f + 0.5f * k) * g(rng), (0.5f + 0.5f * k) * g(rng)};
            for (int i = 0; i < I; ++i)
                for (int j = 0; j < J; ++j)
                    for (int k = 0; k < K; ++k)
                        x.filterWeight.rows[i].data[j][k] = u(rng);
            // The inputs are recorded before the call, so the model sees what went in whatever the
            // call does to its arrays. The order is again part of the contract with the script.
            put(before, I);
            put(after, I);
            put(ref, J);
            put(sig, I);
            put(err, I);
            for (int i = 0; i < I; ++i)
                for (int j = 0; j < J; ++j)
                    for (int k = 0; k < K; ++k)
                        in.push_back(x.filterWeight.rows[i].data[j][k]);
            process(ps, before, after, ref, sig, err, x);
            // Appends one group of the frame's results. The calls that follow must keep the order
            // of aiGroup and apcGroup below. One frame gives 32 + 4 * 48 + 96 + 2 * 48 + 96 + 2 *
            // 48 + 96 = 704 numbers.
            auto take2 = [&](T_FLOAT** pp, int rows) {
                for (int a = 0; a < rows; ++a)
                    for (int k = 0; k < K; ++k)
                        got.push_back(pp[a][k]);
            };
            take2(ps->ppfSmoothedNoise, J);
            take2(ps->ppfSmoothedError, I);
            take2(ps->ppfSmoothedRef, I);
            take2(ps->ppfSmoothedSigRef, I);
            take2(ps->ppfSmoothedCanout, I);
            for (int i = 0; i < I; ++i)
                take2(ps->pppfReferenceSensorNoise[i], J);
            take2(ps->ppfMESensorNoise, I);
            take2(ps->ppfSigRefSensorNoiseScaled, I);
            for (int i = 0; i < I; ++i)
                for (int j = 0; j < J; ++j)
                    for (int k = 0; k < K; ++k)
                        got.push_back(x.active.rows[i].data[j][k] ? 1.0 : 0.0);
            // Only the row of reference 0 is compared, so the group has I * K numbers and not I *
            // J * K.
            for (int i = 0; i < I; ++i)
                for (int k = 0; k < K; ++k)
                    got.push_back(x.step.rows[i].data[0][k]);
            take2(x.noiseMag.rows(), I);
            for (int i = 0; i < I; ++i)
                take2(x.weight.rows[i].rows(), J);
            // The magnitude handed to the suppression is the smoothed error.
            for (int i = 0; i < I; ++i)
                for (int k = 0; k < K; ++k)
                    ASSERT_EQ(x.magMe.data[i][k], ps->ppfSmoothedError[i][k]);
        }
        const std::vector<double> want = model(in);
        // This has to be an ASSERT: the loops below index both vectors with the same offset.
        ASSERT_EQ(want.size(), got.size());
        // Groups of one frame's output (float32 arithmetic against float64).
        const int aiGroup[] = {J * K, I * K, I * K, I * K, I * K, I * J * K, I * K, I * K, I * J * K, I * K, I * K,
                               I * J * K};
        const char* apcGroup[] = {"smoothed ref", "smoothed error", "smoothed ME", "smoothed sigref",
                                  "smoothed canout", "ref sensor noise", "ME sensor noise", "sigref noise scaled",
                                  "active", "step", "residual noise", "weight"};
        size_t o = 0;
        double dWorst = 0.0;
        int iBad = 0;
        for (int n = 0; n < T; ++n)
            for (int gi = 0; gi < 12; ++gi)
            {
                // The largest wanted value of the group in this frame; it sets the floor under
                // which a small value is no longer judged relative to itself.
                double dScale = 0.0;
                for (int e = 0; e < aiGroup[gi]; ++e)
                    dScale = std::max(dScale, std::fabs(want[o + e]));
                for (int e = 0; e < aiGroup[gi]; ++e)
                {
                    // Relative to the value itself, down to 1 % of the group's
                    // largest; steps and weights (1 - a ratio, which cancels
                    // near 1) relative to their largest value.
                    const double dFloor = (gi == 9 || gi == 11) ? 1.0 : 0.01;
                    // Example: with 100 as the group's largest value, a wanted 0.5 is judged
                    // against 1, while a wanted 50 is judged against itself. For steps and weights
                    // the floor factor 1 makes this the group's largest value throughout.
                    const double dRef = std::max(std::fabs(want[o + e]), dFloor * dScale);
                    // If the whole group should be zero there is nothing to divide by, and the
                    // error counts as it is.
                    const double dErr = std::fabs(got[o + e] - want[o + e]) / (dRef > 0.0 ? dRef : 1.0);
                    dWorst = std::max(dWorst, dErr);
                    // The counter rises only for errors above the limit, and just the first nine
                    // are printed; the total is checked after the loops.
                    if (dErr > 1e-5 && ++iBad < 10)
                        ADD_FAILURE() << apcGroup[gi] << " frame " << n << " element " << e << ": " << got[o + e]
                                      << " vs " << want[o + e];
                }
                o += size_t(aiGroup[gi]);
            }
        EXPECT_EQ(iBad, 0);
        // Character 6 is the letter behind "types ", which keeps the property name free of blanks.
        RecordProperty(std::string("worst_relative_error_") + (c.pcName[6] == 'A' ? "A" : "B"),
                       std::to_string(dWorst));
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlFree(ps), 0);
    }
}

// A reference at its sensor-noise model gets weight 0 and (with excitation
// detection) no adaptation; far above it the weight is 1 - (M/S)^2.
TEST_F(ControlTest, ReferencesAtTheirSensorNoiseGetWeightZero)
{
    struct Case
    {
        // With the model M = 0.5: a reference of 0.5 gives 1 - 1 = 0, 0.4 gives 1 - 1.5625, which
        // is held at 0, 5 gives 1 - 0.01 = 0.99, and 500 gives 1 - 1e-6.
        float fRef;
        float fWeight;
        T_BOOL bActive;
    } aCases[] = {{0.5f, 0.0f, 0}, {0.4f, 0.0f, 0}, {5.0f, 0.99f, 1}, {500.0f, 1.0f - 1e-6f, 1}};
    for (const Case& c : aCases)
    {
        tCtl* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredControlInit(psRoot, psRootProfiler, "CtlTest", 64,
                                                                          1000.0f, 2, 2, 8, 256, 96.0f);
        ASSERT_NE(ps, nullptr);
        ps->iNumStartupFrames = 2;
        for (int i = 0; i < 2; ++i)
        {
            ps->pbExcitationDetection[i] = 1;
            for (int j = 0; j < 2; ++j)
                ps->ppfNoiseScalingFactorRef[i][j] = 0.5f;  // type 0: a constant 0.5
        }
        // The scaling factors were changed after the init and reach the frames only with this
        // call.
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlPublish(ps), 0);
        Rows<tCx> me(2, 8), ref(2, 8), sig(2, 8);
        // The imaginary part is zero, so the magnitude of each subband is fRef itself. It stays
        // constant over the 50 frames, which gives the smoothing time to settle far beyond the two
        // startup frames.
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 8; ++k)
                ref.data[j][k] = tCx{c.fRef, 0.0f};
        Exchange x(2, 2, 8);
        for (int n = 0; n < 50; ++n)
            process(ps, me, me, ref, sig, me, x);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 8; ++k)
                {
                    EXPECT_NEAR(x.weight.rows[i].data[j][k], c.fWeight, 1e-6) << c.fRef;
                    // Only the own-index reference is selected by default.
                    EXPECT_EQ(x.active.rows[i].data[j][k], i == j ? c.bActive : T_BOOL(0)) << c.fRef;
                }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlFree(ps), 0);
    }
}

// Without a reference channel the residual noise (which follows reference 0)
// keeps its value; with two subbands the minimum statistics take the
// background unsmoothed; an unknown type leaves its estimate alone.
TEST_F(ControlTest, NoReferenceFewSubbandsAndUnknownTypes)
{
    {
        tCtl* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredControlInit(psRoot, psRootProfiler, "CtlTest", 64,
                                                                          1000.0f, 1, 0, 8, 256, 96.0f);
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlReset(ps), 0);
        // Step type and maximum step are written without a publish and still count in the frames
        // below; the published sets carry the noise-estimation settings.
        ps->peStepsizeEstType[0] = TOVIX_MESIGPRO_STEP_NVPSS;
        ps->pfStepsizeMax[0] = 1.0f;
        Rows<tCx> me(1, 8), ref(0, 8), sig(1, 8);
        for (int k = 0; k < 8; ++k)
            me.data[0][k] = tCx{2.0f, -1.0f};
        ref.data[0].assign(8, tCx{100.0f, 0.0f});  // behind J = 0: must not be read
        Exchange x(1, 0, 8);
        // A value that the control would hardly produce itself, so that any write to the residual
        // noise shows.
        x.noiseMag.data[0].assign(8, 0.25f);
        for (int n = 0; n < 30; ++n)
            process(ps, me, me, ref, sig, me, x);
        for (int k = 0; k < 8; ++k)
        {
            EXPECT_EQ(x.noiseMag.data[0][k], 0.25f);
            // r = (signal-reference noise model 1)^2 / (|2| + |-1|)^2 = 1 / 9.
            EXPECT_NEAR(x.step.rows[0].data[0][k], 1.0 - std::sqrt(1.0 / 9.0), 1e-6);
            EXPECT_EQ(x.magMe.data[0][k], 3.0f);
        }
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlFree(ps), 0);
    }
    {
        tCtl* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredControlInit(psRoot, psRootProfiler, "CtlTest", 64,
                                                                          1000.0f, 2, 1, 2, 256, 96.0f);
        ASSERT_NE(ps, nullptr);
        ps->iNumStartupFrames = 1;
        // Channel 0 takes the minimum statistics, channel 1 a type number that the control does
        // not know. Both are set before the publish, since the type belongs to the published
        // settings.
        ps->peMENoiseEstType[0] = TOVIX_MESIGPRO_BNEST_MIN_STAT;
        ps->pfNoiseScalingFactorME[0] = 2.0f;
        ps->peMENoiseEstType[1] = 17;
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlPublish(ps), 0);
        // Marks for the unknown type, written after the publish; five frames later they must still
        // be there unchanged.
        ps->ppfMESensorNoise[1][0] = 0.125f;
        ps->ppfMESensorNoise[1][1] = 0.375f;
        Rows<tCx> me(2, 2), ref(1, 2), sig(2, 2);
        // The magnitudes are |1| + |1| = 2 and |0| + |3| = 3. The two subbands differ, so mixing
        // them would show in the comparison with the background.
        me.data[0] = {tCx{1.0f, 1.0f}, tCx{0.0f, 3.0f}};
        me.data[1] = me.data[0];
        Exchange x(2, 1, 2);
        for (int n = 0; n < 5; ++n)
            process(ps, me, me, ref, sig, me, x);
        for (int k = 0; k < 2; ++k)
            EXPECT_TRUE(std::isfinite(ps->ppfMESensorNoise[0][k]));
        // The estimate must be the scaling factor 2 times the background of the same subband, with
        // no share of its neighbour.
        EXPECT_FLOAT_EQ(ps->ppfMESensorNoise[0][0], 2.0f * ps->ppfBackgroundME[0][0]);
        EXPECT_FLOAT_EQ(ps->ppfMESensorNoise[0][1], 2.0f * ps->ppfBackgroundME[0][1]);
        EXPECT_EQ(ps->ppfMESensorNoise[1][0], 0.125f);
        EXPECT_EQ(ps->ppfMESensorNoise[1][1], 0.375f);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlFree(ps), 0);
    }
}

// The container creates the control under its key + "Control", reads its
// keys (dB, dB/s) and lets it write the step sizes instead of the -1 marker.
TEST_F(ControlTest, ContainerRunsTheControlFromItsKeys)
{
    // A control key is the instance name NrTest, then Control, then the field name and its
    // indices, such as ME1Noise0 for channel 1 and reference 0. The container's own switches have
    // no Control in between.
    writeConfigFile("medsigpro_mesigpro.ini",
                    "NrTestbActive = 1\nNrTestbCanEnabled = 1\nNrTestCanbActive = 1\nNrTestbControlEnabled = 1\n"
                    "NrTestControlpeStepsizeEstTypeME0 = 4\nNrTestControlpeStepsizeEstTypeME1 = 2\n"
                    "NrTestControlpfNoiseScalingFactorMEME1 = -6\nNrTestControlfSmoothingTimeFast = 200\n"
                    "NrTestControlppbRefSelectedME1Noise0 = 1\nNrTestControlppiMinFreqBinRefME1Noise0 = 4\n");
    tTovixAlgCoreMedsigproMesigproSigproNoisered* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredInit(
        psRoot, psRootProfiler, "NrTest", 64, 1000.0f, 2, 2, 8, 256, 96.0f);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psControl, nullptr);
    tCtl* psC = ps->psControl;
    EXPECT_NEAR(psC->pfNoiseScalingFactorME[1], std::pow(10.0, -6.0 / 20.0), 1e-6);
    // A rate of 200 dB/s over a frame of 64 samples at 1000 Hz is 12.8 dB per frame; 10^(-12.8 /
    // 20) is about 0.229, so the smoothing factor is about 0.771.
    EXPECT_NEAR(psC->fSmoothingTimeFast, 1.0 - std::pow(10.0, -(200.0 * 64.0 / 1000.0) / 20.0), 1e-6);
    // The file selects reference 0 for channel 1, while the pair not named in it keeps its
    // default, unselected.
    EXPECT_EQ(psC->ppbRefSelected[1][0], 1);
    EXPECT_EQ(psC->ppbRefSelected[0][1], 0);
    EXPECT_EQ(psC->ppiMinFreqBin[1][0], 4);
    // The default covers twice the FFT length: 512 samples are 8 frames, so the 10 frames below
    // run past the startup phase.
    EXPECT_EQ(psC->iNumStartupFrames, 2 * 256 / 64);
    Rows<tCx> me(2, 8), ref(2, 8), sig(2, 8);
    for (int n = 0; n < 10; ++n)
    {
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 8; ++k)
                ref.data[j][k] = tCx{float(n + k + 1), 0.5f};
        TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(ps, me.rows(), ref.rows(), sig.rows());
    }
    for (int k = 0; k < 8; ++k)
    {
        // Step type 4 ends at 0.5 and type 2 at 0 for these silent ME inputs. Neither is the
        // marker -1, which shows that the control wrote them.
        EXPECT_EQ(ps->pppfStepsize[0][0][k], 0.5f);
        EXPECT_EQ(ps->pppfStepsize[1][0][k], 0.0f);
        EXPECT_EQ(ps->pppbActive[0][1][k], 0);
        EXPECT_EQ(ps->pppbActive[1][0][k], 1);
    }
    // Switched off while running: the fixed-step marker and every path on.
    TovixAlgCoreFieldStore(&ps->bControlEnabled, T_BOOL(0));
    // One frame is enough for the stored switch to take effect.
    TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(ps, me.rows(), ref.rows(), sig.rows());
    EXPECT_EQ(ps->pppfStepsize[0][0][0], -1.0f);
    EXPECT_EQ(ps->pppbActive[0][1][3], 1);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredReset(ps), 0);
    // The container's reset reaches the control even while it is switched off. psC stays valid
    // until the container is freed, which also ends the control.
    EXPECT_EQ(psC->pppfCoupFactNoiseError[1][1][2], 20.0f);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredFree(ps), 0);
}

// The noise-estimation settings reach the frames as whole sets: the init's
// set carries what the file gave; an edit of the fields alone changes no
// frame; after a publish the next frame uses it; of two sets published
// before a frame the frame takes the later.  Per group (reference path,
// ME channel, signal reference) with the constant model (type 0), whose
// sensor noise is the first scaling factor.
TEST_F(ControlTest, NoiseEstimationSettingsTakeEffectAsPublishedSets)
{
    writeConfigFile("medsigpro_mesigpro.ini", "SetTestpfNoiseScalingFactorMEME1 = -6\n"
                                              "SetTestppfNoiseScalingFactorRefME0Noise1 = 6\n");
    tCtl* ps = TovixAlgCoreMedsigproMesigproSigproNoiseredControlInit(psRoot, psRootProfiler, "SetTest", 64, 1000.0f,
                                                                      2, 2, 4, 256, 96.0f);
    ASSERT_NE(ps, nullptr);
    const tTovixAlgCoreMedsigproMesigproSigproNoiseredControlSet* psSet =
        TovixAlgCoreMedsigproMesigproSigproNoiseredControlSetInUse(ps);
    ASSERT_NE(psSet, nullptr);
    // The set made by the init has the serial number 0; each publish below adds one.
    EXPECT_EQ(psSet->uSerial, 0u);
    EXPECT_EQ(psSet->psMe[1].fScaling, ps->pfNoiseScalingFactorME[1]);
    EXPECT_NEAR(psSet->psMe[1].fScaling, std::pow(10.0, -6.0 / 20.0), 1e-6);
    EXPECT_NEAR(psSet->ppsRef[0][1].fScaling, std::pow(10.0, 6.0 / 20.0), 1e-6);

    struct Group
    {
        const char* pcName;
        float* pfField;           // the builder-side first scaling factor
        const float* pfNoise;     // the sensor noise of subband 2 after a frame
    };
    // The pointers lead into the control's own arrays, so the loop relies on frames and publishes
    // leaving those arrays where they are.
    const Group groups[] = {
        {"reference path 1 of channel 0", &ps->ppfNoiseScalingFactorRef[0][1], &ps->pppfReferenceSensorNoise[0][1][2]},
        {"ME channel 1", &ps->pfNoiseScalingFactorME[1], &ps->ppfMESensorNoise[1][2]},
        {"signal reference of channel 0", &ps->pfNoiseScalingFactorSigRef[0], &ps->ppfSigRefSensorNoise[0][2]},
    };
    // All inputs stay zero, because the constant model does not depend on them.
    Rows<tCx> me(2, 4), ref(2, 4), sig(2, 4);
    Exchange x(2, 2, 4);
    // One frame is needed first: it writes the sensor noise from the init's set, which the loop
    // then takes as its starting value.
    process(ps, me, me, ref, sig, me, x);
    unsigned int uSerial = 0;
    for (const Group& g : groups)
    {
        SCOPED_TRACE(g.pcName);
        const float fBefore = *g.pfNoise;
        EXPECT_EQ(fBefore, *g.pfField);
        *g.pfField = 0.5f;
        // The field now holds 0.5, but this frame must still work from the set in use.
        process(ps, me, me, ref, sig, me, x);
        EXPECT_EQ(*g.pfNoise, fBefore);  // edited, not published
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlPublish(ps), 0);
        *g.pfField = 0.25f;
        // The set with 0.5 is replaced before any frame has run, so 0.5 must never appear in the
        // sensor noise.
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlPublish(ps), 0);
        uSerial += 2;
        EXPECT_EQ(*g.pfNoise, fBefore);  // published, no frame yet
        process(ps, me, me, ref, sig, me, x);
        EXPECT_EQ(*g.pfNoise, 0.25f);
        // The set is fetched anew, since psSet from above was the init's. After the three groups
        // the serial numbers are 2, 4 and 6.
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlSetInUse(ps)->uSerial, uSerial);
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlFree(ps), 0);
}

}  // namespace mesigpro_noisered_control_tests
