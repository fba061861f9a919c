// DC anti-field control: the sideband ratio, its smoothing and the PI law
// against a float32 numpy model, the closed loop through a plant whose
// sideband ratio is exp(κ(DC − DC*)) against the frame count the model
// computes, the inverted direction as a mirror, equal sidebands freezing the
// integral, the guards (a lower sideband of zero, values that are not
// finite, bins outside the spectrum, more generator channels than the
// module's), the keys read and the defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/medsigpro/mesigpro_control_dcantifield.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "medsigpro_fixture.h"
#include "mesigpro_control_support.h"

namespace mesigpro_control_dcantifield_tests
{

typedef tTovixAlgCoreMedsigproMesigproControlDcantifield tDcaf;

const int kDcF = 64;
const float kDcFs = 22050.0f;
const int kDcFft = 4096;
const int kDcBins = kDcFft / 2 + 1;

int64_t fixedClock()
{
    return 1000;
}

class DcantifieldTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlDcantifieldFree(ps), 0);
        }
        TovixAlgCoreMessageSetClock(nullptr);
        CoreRootTest::TearDown();
    }
    tDcaf* make(int C, const char* pcIni = nullptr, float fs = kDcFs, int iFft = kDcFft)
    {
        tTovixAlgCoreConfig* psList = nullptr;
        if (pcIni != nullptr)
        {
            writeConfigFile("medsigpro_mesigpro.ini", pcIni);
            psList = TovixAlgCoreConfigLoad("medsigpro_mesigpro.ini");
        }
        ps = TovixAlgCoreMedsigproMesigproControlDcantifieldInit(psRoot, psRootProfiler, kDcF, fs, C, iFft,
                                                                  iFft / 2 + 1, psList);
        TovixAlgCoreConfigFree(psList);
        return ps;
    }
    // Channel c's sidebands at its carrier bin +- pilot.
    void sidebands(SpectrumRows& spec, int c, tTovixAlgCoreComplex upper, tTovixAlgCoreComplex lower)
    {
        spec.data[c][ps->piCostfunctionCarrierBin[c] + ps->piCostfunctionPilotBin[c]] = upper;
        spec.data[c][ps->piCostfunctionCarrierBin[c] - ps->piCostfunctionPilotBin[c]] = lower;
    }
    void frame(SpectrumRows& spec, GeneratorRecords& rec)
    {
        TovixAlgCoreMedsigproMesigproControlDcantifieldProcess(ps, nullptr, spec.ptr.data(), &rec.control);
    }
    tDcaf* ps = nullptr;
};

std::string joined(const std::vector<float>& v)
{
    std::string s;
    for (size_t i = 0; i < v.size(); ++i)
    {
        char pc[32];
        std::snprintf(pc, sizeof(pc), "%s%.9g", i ? "," : "", double(v[i]));
        s += pc;
    }
    return s;
}

// Ratio, smoothing, PI and DC values of three channels (control on, on and
// inverted, off) over 300 frames of random sidebands, against the float32
// model: within 1e-6 of each series' largest magnitude.
TEST_F(DcantifieldTest, MatchesTheNumpyModel)
{
    const int C = 3, K = 300;
    ASSERT_NE(make(C), nullptr);
    const float fI = 0.003f, fP = 0.02f, fAlpha = 0.3f;
    ps->fControlI = fI;
    ps->fControlP = fP;
    ps->fSmoothingConstant = fAlpha;
    const std::vector<float> offsets = {0.25f, -0.5f, 0.125f};
    const int active[C] = {1, 1, 0}, invert[C] = {0, 1, 0};
    for (int c = 0; c < C; ++c)
    {
        ps->piCostfunctionCarrierBin[c] = 200 + 37 * c;
        ps->piCostfunctionPilotBin[c] = 2 + c;
        ps->pfOffset[c] = offsets[c];
        ps->pbActiveControl[c] = T_BOOL(active[c]);
        ps->pbInvertDirection[c] = T_BOOL(invert[c]);
    }
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlDcantifieldReset(ps), 0);
    SpectrumRows spec(C, kDcBins);
    GeneratorRecords rec(0, C);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0.2f, 1.0f), sign(-1.0f, 1.0f);
    std::vector<float> in, out;
    for (int k = 0; k < K; ++k)
    {
        for (int c = 0; c < C; ++c)
        {
            const tTovixAlgCoreComplex upper{u(rng) * sign(rng), u(rng)}, lower{u(rng), u(rng) * sign(rng)};
            sidebands(spec, c, upper, lower);
            in.insert(in.end(), {upper.re, upper.im, lower.re, lower.im});
        }
        frame(spec, rec);
        for (int c = 0; c < C; ++c)
        {
            EXPECT_EQ(rec.dcOn[c], 1);
            out.insert(out.end(),
                       {ps->pfCostfunction[c], ps->pfSmoothedCostfunction[c], ps->pfOutput[c], rec.dcAmp[c]});
        }
    }
    writeFileBytes(m_folder + "dcaf_in.f32", std::string(reinterpret_cast<const char*>(in.data()), in.size() * 4));
    writeFileBytes(m_folder + "dcaf_out.f32", std::string(reinterpret_cast<const char*>(out.data()), out.size() * 4));
    char pcArgs[512];
    std::snprintf(pcArgs, sizeof(pcArgs), "dcaf %s %d %d %.9g %.9g %.9g 1,1,0 0,1,0 %s", m_folder.c_str(), K, C,
                  double(fI), double(fP), double(fAlpha), joined(offsets).c_str());
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + "mesigpro_control_ref.py");
    const std::string result = runPythonScript(script, m_folder + "mesigpro_control_ref.py", pcArgs);
    std::printf("deviation from the model: %s", result.c_str());
    double d[4] = {1, 1, 1, 1};
    ASSERT_EQ(std::sscanf(result.c_str(), "cost %lf smoothed %lf output %lf dc %lf", &d[0], &d[1], &d[2], &d[3]), 4)
        << result;
    for (double v : d)
        EXPECT_LE(v, 1e-6);
    // The channel without control outputs exactly its offset.
    EXPECT_EQ(rec.dcAmp[2], 0.125f);
}

// The closed loop through the plant r(DC) = exp(κ(DC − DC*)): the ratio
// reaches 1 ± 1e-3 for good within the frame count of the float64 model (one
// frame of rounding slack).  Wired the other way round (the plant sees
// offset − DC) with pbInvertDirection, the outputs are the same and the DC
// values mirror around the offset.
TEST_F(DcantifieldTest, ClosedLoopReachesBalancedSidebandsAndInversionMirrors)
{
    const double kappa = 2.0, dcStar = 0.3, level = 1e-3;
    const float fI = 0.02f, fP = 0.05f, fAlpha = 0.5f, fOffset = 0.1f;
    const int K = 3000;
    const double tol = 1e-3;
    char pcArgs[256];
    std::snprintf(pcArgs, sizeof(pcArgs), "plant %g %g %g %.9g %.9g %.9g %.9g %d %g", kappa, dcStar, level, double(fI),
                  double(fP), double(fAlpha), double(fOffset), K, tol);
    const std::string script = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR "/") + "mesigpro_control_ref.py");
    const std::string result = runPythonScript(script, m_folder + "mesigpro_control_ref.py", pcArgs);
    int iModel = -1;
    ASSERT_EQ(std::sscanf(result.c_str(), "%d", &iModel), 1) << result;
    ASSERT_GT(iModel, 10);

    std::vector<float> outputs[2], values[2];
    int iReached[2] = {-1, -1};
    for (int iInvert = 0; iInvert < 2; ++iInvert)
    {
        ASSERT_NE(make(1), nullptr);
        ps->piCostfunctionCarrierBin[0] = 300;
        ps->fControlI = fI;
        ps->fControlP = fP;
        ps->fSmoothingConstant = fAlpha;
        ps->pfOffset[0] = fOffset;
        ps->pbActiveControl[0] = 1;
        ps->pbInvertDirection[0] = T_BOOL(iInvert);
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlDcantifieldReset(ps), 0);
        SpectrumRows spec(1, kDcBins);
        GeneratorRecords rec(0, 1);
        std::vector<float> ratios;
        for (int k = 0; k < K; ++k)
        {
            // The plant sees the DC the generator put out in the last frame
            // (0 before the first), as the model does; with the wiring
            // reversed it sees the mirror around the offset.
            const double dc = k == 0 ? (iInvert ? 2.0 * fOffset : 0.0) : double(rec.dcAmp[0]);
            const double e = (iInvert ? 2.0 * fOffset - dc : dc) - dcStar;
            sidebands(spec, 0, tTovixAlgCoreComplex{float(level * std::exp(kappa * e / 2.0)), 0.0f},
                      tTovixAlgCoreComplex{0.0f, float(level * std::exp(-kappa * e / 2.0))});
            frame(spec, rec);
            ratios.push_back(ps->pfCostfunction[0]);
            outputs[iInvert].push_back(ps->pfOutput[0]);
            values[iInvert].push_back(rec.dcAmp[0]);
        }
        for (int k = K - 1; k >= 0 && std::fabs(ratios[k] - 1.0) <= tol; --k)
            iReached[iInvert] = k;
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlDcantifieldFree(ps), 0);
        ps = nullptr;
    }
    std::printf("balanced from frame %d (model %d), inverted %d\n", iReached[0], iModel, iReached[1]);
    ASSERT_GE(iReached[0], 0);
    EXPECT_LE(iReached[0], iModel + 1);
    EXPECT_GE(iReached[0], iModel - 1);
    EXPECT_NEAR(values[0].back(), dcStar, 1e-3);
    for (int k = 0; k < K; ++k)
    {
        ASSERT_NEAR(outputs[1][k], outputs[0][k], 1e-6f * (1.0f + std::fabs(outputs[0][k]))) << k;
        ASSERT_NEAR(values[1][k] - fOffset, -(values[0][k] - fOffset), 1e-6f) << k;
    }
}

// Equal sidebands (smoothing 1: the smoothed ratio is the ratio) leave the
// integral part exactly where it is and the output equal to it.  Control
// off freezes output and integral; on again continues from them.
TEST_F(DcantifieldTest, EqualSidebandsFreezeTheIntegralAndControlOffFreezesAll)
{
    ASSERT_NE(make(1), nullptr);
    ps->piCostfunctionCarrierBin[0] = 300;
    ps->fControlI = 0.1f;
    ps->fControlP = 0.2f;
    ps->fSmoothingConstant = 1.0f;
    ps->pfOffset[0] = 0.5f;
    ps->pbActiveControl[0] = 1;
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlDcantifieldReset(ps), 0);
    SpectrumRows spec(1, kDcBins);
    GeneratorRecords rec(0, 1);
    for (int k = 0; k < 5; ++k)
    {
        sidebands(spec, 0, {0.3f, 0.4f}, {1.0f, 0.0f});  // ratio 0.5
        frame(spec, rec);
    }
    const float fI = ps->pfControlIPart[0];
    EXPECT_FLOAT_EQ(fI, 5 * 0.5f * 0.1f);
    for (int k = 0; k < 20; ++k)
    {
        sidebands(spec, 0, {0.0f, 0.7f}, {-0.7f, 0.0f});
        frame(spec, rec);
        ASSERT_EQ(ps->pfSmoothedCostfunction[0], 1.0f);
        ASSERT_EQ(ps->pfControlIPart[0], fI);
        ASSERT_EQ(ps->pfOutput[0], fI);
        ASSERT_EQ(rec.dcAmp[0], fI + 0.5f);
    }
    // Off: the offset alone, the state frozen although the ratio is 0.5.
    TovixAlgCoreFieldStore(&ps->pbActiveControl[0], T_BOOL(0));
    sidebands(spec, 0, {0.5f, 0.0f}, {1.0f, 0.0f});
    for (int k = 0; k < 3; ++k)
        frame(spec, rec);
    EXPECT_EQ(rec.dcAmp[0], 0.5f);
    EXPECT_EQ(ps->pfControlIPart[0], fI);
    EXPECT_EQ(ps->pfOutput[0], fI);
    EXPECT_EQ(ps->pfSmoothedCostfunction[0], 0.5f);
    TovixAlgCoreFieldStore(&ps->pbActiveControl[0], T_BOOL(1));
    frame(spec, rec);
    EXPECT_FLOAT_EQ(ps->pfControlIPart[0], fI + 0.05f);
    // Reset: ratio and smoothed ratio 1, output and integral 0; the
    // generator keeps its value.
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlDcantifieldReset(ps), 0);
    EXPECT_EQ(ps->pfSmoothedCostfunction[0], 1.0f);
    EXPECT_EQ(ps->pfCostfunction[0], 1.0f);
    EXPECT_EQ(ps->pfOutput[0], 0.0f);
    EXPECT_EQ(ps->pfControlIPart[0], 0.0f);
    EXPECT_NE(rec.dcAmp[0], 0.5f);
}

// A lower sideband of zero (or below the floor), or sidebands that are not
// finite, leave cost, smoothing, integral and output as they were; the DC
// value stays finite.  Normal sidebands continue from there.
TEST_F(DcantifieldTest, ZeroOrNonFiniteSidebandsKeepEverythingFinite)
{
    ASSERT_NE(make(1), nullptr);
    ps->piCostfunctionCarrierBin[0] = 300;
    ps->fControlI = 0.1f;
    ps->fControlP = 0.2f;
    ps->fSmoothingConstant = 0.5f;
    ps->pbActiveControl[0] = 1;
    ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlDcantifieldReset(ps), 0);
    SpectrumRows spec(1, kDcBins);
    GeneratorRecords rec(0, 1);
    sidebands(spec, 0, {2.0f, 0.0f}, {1.0f, 0.0f});
    frame(spec, rec);
    const float fCost = ps->pfCostfunction[0], fSmooth = ps->pfSmoothedCostfunction[0];
    const float fIPart = ps->pfControlIPart[0], fOut = ps->pfOutput[0], fDc = rec.dcAmp[0];
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const tTovixAlgCoreComplex cases[][2] = {
        {{1.0f, 0.0f}, {0.0f, 0.0f}}, {{0.0f, 0.0f}, {0.0f, 0.0f}},  {{1.0f, 0.0f}, {1e-30f, 0.0f}},
        {{inf, 0.0f}, {1.0f, 0.0f}},  {{nan, 0.0f}, {1.0f, 0.0f}},   {{1.0f, 0.0f}, {nan, 1.0f}},
        {{1e30f, 1e30f}, {1e-19f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c[0].re) + " / " + std::to_string(c[1].re));
        sidebands(spec, 0, c[0], c[1]);
        for (int k = 0; k < 3; ++k)
            frame(spec, rec);
        EXPECT_EQ(ps->pfCostfunction[0], fCost);
        EXPECT_EQ(ps->pfSmoothedCostfunction[0], fSmooth);
        EXPECT_EQ(ps->pfControlIPart[0], fIPart);
        EXPECT_EQ(ps->pfOutput[0], fOut);
        EXPECT_EQ(rec.dcAmp[0], fDc);
        EXPECT_TRUE(std::isfinite(rec.dcAmp[0]));
    }
    sidebands(spec, 0, {1.0f, 0.0f}, {1.0f, 0.0f});
    frame(spec, rec);
    EXPECT_EQ(ps->pfCostfunction[0], 1.0f);
    EXPECT_NE(rec.dcAmp[0], fDc);
    EXPECT_TRUE(std::isfinite(rec.dcAmp[0]));
}

// Bins the tab sets outside the spectrum skip the channel with one
// rate-limited warning (the other channel runs on); a generator with more
// DC channels than the module gets only the module's.
TEST_F(DcantifieldTest, BinsOutsideTheSpectrumAndExtraGeneratorChannels)
{
    TovixAlgCoreMessageSetClock(fixedClock);
    ASSERT_NE(make(2), nullptr);
    ps->fSmoothingConstant = 1.0f;
    for (int c = 0; c < 2; ++c)
    {
        ps->piCostfunctionCarrierBin[c] = 100;
        ps->pfOffset[c] = 0.25f * float(c + 1);
    }
    SpectrumRows spec(2, kDcBins);
    GeneratorRecords rec(0, 4);
    sidebands(spec, 0, {3.0f, 0.0f}, {1.0f, 0.0f});
    sidebands(spec, 1, {2.0f, 0.0f}, {1.0f, 0.0f});
    const std::pair<int, int> bad[] = {{kDcBins - 2, 2}, {1, 2}, {100, -200}, {kDcBins + 5, 0}, {-3, 1}};
    for (const auto& b : bad)
    {
        SCOPED_TRACE(std::to_string(b.first) + " +- " + std::to_string(b.second));
        MessageCapture capture;
        ASSERT_EQ(TovixAlgCoreMedsigproMesigproControlDcantifieldReset(ps), 0);
        TovixAlgCoreFieldStore(&ps->piCostfunctionCarrierBin[0], b.first);
        TovixAlgCoreFieldStore(&ps->piCostfunctionPilotBin[0], b.second);
        frame(spec, rec);
        frame(spec, rec);
        EXPECT_EQ(ps->pfCostfunction[0], 1.0f);  // untouched since the reset
        EXPECT_EQ(ps->pfCostfunction[1], 2.0f);
        EXPECT_LE(capture.count("outside the", TOVIX_MESSAGE_WARNING), 1);
    }
    EXPECT_EQ(rec.dcOn, std::vector<T_BOOL>({1, 1, 0, 0}));
    EXPECT_EQ(rec.dcAmp, std::vector<T_FLOAT>({0.25f, 0.5f, 0.0f, 0.0f}));
    // A generator without a DC record gets nothing; neither does a null
    // external control.
    tTovixAlgCoreCommonSiggenExternalControl none{};
    TovixAlgCoreMedsigproMesigproControlDcantifieldProcess(ps, nullptr, spec.ptr.data(), &none);
    TovixAlgCoreMedsigproMesigproControlDcantifieldProcess(ps, nullptr, spec.ptr.data(), nullptr);
}

// Defaults (the pilot distance of 11 Hz, gains, smoothing) and the keys
// read: gains in dB, the smoothing in dB/s, per-channel keys by index.
TEST_F(DcantifieldTest, DefaultsAndKeys)
{
    struct Rate
    {
        float fs;
        int iFft, iPilot;
    };
    // trunc(11 / fs * N + 0.5): 16.35 -> 16, 7.51 -> 8, 3.64 -> 4.
    for (const Rate& r : {Rate{22050.0f, 32768, 16}, Rate{48000.0f, 32768, 8}, Rate{3096.0f, 1024, 4}})
    {
        ASSERT_NE(make(2, nullptr, r.fs, r.iFft), nullptr);
        EXPECT_EQ(ps->piCostfunctionPilotBin[1], r.iPilot);
        EXPECT_EQ(ps->piCostfunctionCarrierBin[0], 9661);
        EXPECT_FLOAT_EQ(ps->fControlI, 1e-6f);
        EXPECT_FLOAT_EQ(ps->fControlP, 1e-5f);
        EXPECT_EQ(ps->fSmoothingConstant, 0.99f);
        EXPECT_EQ(ps->bActive, 1);
        EXPECT_EQ(ps->pbActiveControl[1], 0);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproControlDcantifieldFree(ps), 0);
        ps = nullptr;
    }
    ASSERT_NE(make(2, "DCantifieldfControlI = -60\nDCantifieldfControlP = -20\n"
                      "DCantifieldfSmoothingConstant = 20\nDCantifieldpiCostfunctionCarrierBin1 = 321\n"
                      "DCantifieldpiCostfunctionPilotBin0 = 7\nDCantifieldpfOffset1 = -0.75\n"
                      "DCantifieldpbInvertDirection0 = true\nDCantifieldpbActiveControl1 = 1\n"
                      "DCantifieldbActive = false\n"),
              nullptr);
    EXPECT_FLOAT_EQ(ps->fControlI, 1e-3f);
    EXPECT_FLOAT_EQ(ps->fControlP, 0.1f);
    // 20 dB/s at 64 / 22050 s per frame (the getter's single precision: 1e-5
    // relative).
    const double dSmoothing = 1.0 - std::pow(10.0, -20.0 * 64.0 / 22050.0 / 20.0);
    EXPECT_NEAR(ps->fSmoothingConstant, dSmoothing, 1e-5 * dSmoothing);
    EXPECT_EQ(ps->piCostfunctionCarrierBin[0], 9661);
    EXPECT_EQ(ps->piCostfunctionCarrierBin[1], 321);
    EXPECT_EQ(ps->piCostfunctionPilotBin[0], 7);
    EXPECT_EQ(ps->pfOffset[1], -0.75f);
    EXPECT_EQ(ps->pbInvertDirection[0], 1);
    EXPECT_EQ(ps->pbInvertDirection[1], 0);
    EXPECT_EQ(ps->pbActiveControl[1], 1);
    EXPECT_EQ(ps->bActive, 1) << "bActive is not read";
}

}  // namespace mesigpro_control_dcantifield_tests
