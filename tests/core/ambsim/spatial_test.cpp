// Spatial rendering: the decoded loudspeaker spectra against the closed
// form Y_j = sum_i (1/sqrt(2) + cos(psi_j - phi_i)) X_i, the velocity-vector
// direction of the decoder on regular rings, silence without sources or
// with the renderer off, and no accumulation from frame to frame.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "ambsim_fixture.h"
#include "core/ambsim/spatial.h"
#include "core/runtime/deviceparameters.h"
#include "core/runtime/message.h"

namespace core_ambsim_spatial_test {

namespace
{

// Each test calls ring(), which places the loudspeakers through a config file and the device
// parameters, then inits a renderer, feeds it source spectra and positions, and checks the output
// rows. The renderer's init receives only the counts of sources and loudspeakers, not their
// angles, so ring() has to run before it. Expected gains are computed here from azimuths alone,
// with psi for loudspeakers and phi for sources, both in degrees. The direction test works the
// other way round and recovers the source angle from the gains.
typedef tTovixAlgCoreAmbsimSpatial tSpatial;

const int kF = 64;
const float kFs = 44100.0f;
const int kN = 256;
const int kBins = kN / 2 + 1;
const double kPi = 3.14159265358979323846;

class SpatialTest : public AmbsimTest
{
protected:
    // The device parameters were made on psRoot, so they are released before the base fixture is
    // torn down.
    void TearDown() override
    {
        freeDevice();
        AmbsimTest::TearDown();
    }
    // Writes device_parameters.ini with the auxiliary loudspeakers at the
    // given azimuths (degrees) on a 2 m ring, and makes the device
    // parameters from it.
    void ring(const std::vector<double>& azimuthsDeg)
    {
        // A test may call ring() repeatedly, as the direction test does for each ring size, so the
        // previous device parameters are released first.
        freeDevice();
        std::string text = "iNumAuxLsp = " + std::to_string(azimuthsDeg.size()) + "\n";
        for (size_t j = 0; j < azimuthsDeg.size(); ++j)
        {
            const double a = azimuthsDeg[j] * kPi / 180.0;
            char line[160];
            // Positions are written in millimetres, 2000 for the 2 m radius. The index j in the
            // key is zero-based and matches the row of the output spectra.
            std::snprintf(line, sizeof(line),
                          "fAuxLsp%zuPosX = %.9g\nfAuxLsp%zuPosY = %.9g\nfAuxLsp%zuPosZ = 1200\n", j,
                          2000.0 * std::cos(a), j, 2000.0 * std::sin(a), j);
            text += line;
        }
        writeConfigFile("device_parameters.ini", text);
        psDevice = TovixAlgCoreDeviceparametersInit(psRoot, 2, 0, 2, 0, 0, 0);
        ASSERT_NE(psDevice, nullptr);
        // Confirms that the file just written was read, since the expected gains rely on these
        // angles.
        ASSERT_EQ(psDevice->iNumAuxLsp, int(azimuthsDeg.size()));
    }
    // Clearing the pointer makes a second call harmless, which matters because both ring() and
    // TearDown() call this.
    void freeDevice()
    {
        if (psDevice != nullptr)
            TovixAlgCoreDeviceparametersFree(psDevice);
        psDevice = nullptr;
    }
    tTovixAlgCoreDeviceparameters* psDevice = nullptr;
};

// Places a source by azimuth and radius with height 0. The expected gains use the azimuth only, so
// the default radius is arbitrary.
tTovixAlgCorePosition3D at(double dDeg, double dRadius = 3.0)
{
    tTovixAlgCorePosition3D s = {};
    s.fX = float(dRadius * std::cos(dDeg * kPi / 180.0));
    s.fY = float(dRadius * std::sin(dDeg * kPi / 180.0));
    return s;
}

// The phase depends on the source index, so gains applied to the wrong source give a different
// sum.
void fillSources(TestRows<tTovixAlgCoreComplex>& x)
{
    for (size_t i = 0; i < x.data.size(); ++i)
        for (int k = 0; k < kBins; ++k)
            x.data[i][k] = {std::sin(0.3f * k + 2.0f * i) + 0.2f, std::cos(0.17f * k * (i + 1))};
}

// Direction of the velocity vector sum_j g_j u_j of the gains, in degrees.
double velocityDirectionDeg(const std::vector<double>& g, const std::vector<double>& psiDeg)
{
    // The sum is not normalised, because a common positive factor in the gains does not change the
    // angle. The result lies between -180 and 180 degrees.
    double x = 0.0, y = 0.0;
    for (size_t j = 0; j < g.size(); ++j)
    {
        x += g[j] * std::cos(psiDeg[j] * kPi / 180.0);
        y += g[j] * std::sin(psiDeg[j] * kPi / 180.0);
    }
    return std::atan2(y, x) * 180.0 / kPi;
}

double angleDiffDeg(double a, double b)
{
    // Needed because atan2 returns negative angles while the sources run from 0 to 355. For -10
    // against 350 the difference of -360 reduces to 0, and -359.99 becomes 0.01.
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return std::fabs(d);
}

}  // namespace

TEST_F(SpatialTest, OneSourceOnFourLoudspeakersGivesTheClosedFormGains)
{
    ring({0.0, 90.0, 180.0, 270.0});
    tSpatial* ps = TovixAlgCoreAmbsimSpatialInit(psRoot, psRootProfiler, kF, kFs, kN, 1, 4);
    ASSERT_NE(ps, nullptr);
    TestRows<tTovixAlgCoreComplex> x(1, kBins), y(4, kBins, {3.0f, 3.0f});
    fillSources(x);
    const tTovixAlgCorePosition3D pos[1] = {at(0.0)};
    TovixAlgCoreAmbsimSpatialProcess(ps, x.ptr(), pos, y.ptr());
    // 1/sqrt(2) + cos of 0, 90, 180 and 270 degrees; the loudspeaker opposite the source gets a
    // small negative gain, 0.7071 - 1 = -0.2929.
    const double g[4] = {1.707107, 0.707107, -0.292893, 0.707107};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < kBins; ++k)
        {
            // The tolerance scales with the magnitude of the whole bin, so a real or imaginary
            // part near zero is not held to a tighter bound than float arithmetic allows.
            const double dAbs = std::hypot(x.data[0][k].re, x.data[0][k].im);
            EXPECT_NEAR(y.data[j][k].re, g[j] * x.data[0][k].re, 1e-6 * dAbs) << j << " " << k;
            EXPECT_NEAR(y.data[j][k].im, g[j] * x.data[0][k].im, 1e-6 * dAbs) << j << " " << k;
        }
    EXPECT_EQ(TovixAlgCoreAmbsimSpatialFree(ps), 0);
}

// Several sources on an irregular ring, two frames (nothing accumulates).
TEST_F(SpatialTest, SourcesOnAnIrregularRingFollowTheClosedForm)
{
    const std::vector<double> psi = {-30.0, 0.0, 30.0, 110.0, -110.0};
    ring(psi);
    const int V = 3;
    tSpatial* ps = TovixAlgCoreAmbsimSpatialInit(psRoot, psRootProfiler, kF, kFs, kN, V, 5);
    ASSERT_NE(ps, nullptr);
    TestRows<tTovixAlgCoreComplex> x(V, kBins), y(5, kBins);
    fillSources(x);
    const double phi[V] = {17.0, 133.0, -75.0};
    // The radii 3, 0.5 and 10 differ while the closed form has no distance term, so the test also
    // shows that distance leaves the gains unchanged.
    const tTovixAlgCorePosition3D pos[V] = {at(phi[0]), at(phi[1], 0.5), at(phi[2], 10.0)};
    // y is not cleared between the frames, so a Process that added to its output would give twice
    // the expected value in the second one.
    for (int t = 0; t < 2; ++t)
    {
        TovixAlgCoreAmbsimSpatialProcess(ps, x.ptr(), pos, y.ptr());
        for (int j = 0; j < 5; ++j)
            for (int k = 0; k < kBins; ++k)
            {
                double re = 0.0, im = 0.0, dAbs = 0.0;
                for (int i = 0; i < V; ++i)
                {
                    // For the loudspeaker at -30 and the source at -75 degrees, this is 0.7071 +
                    // cos(45) = 1.4142.
                    const double g = 1.0 / std::sqrt(2.0) + std::cos((psi[j] - phi[i]) * kPi / 180.0);
                    re += g * x.data[i][k].re;
                    im += g * x.data[i][k].im;
                    // Magnitudes are added up because the sources may cancel in the sum, while the
                    // rounding error follows the size of the terms.
                    dAbs += std::hypot(x.data[i][k].re, x.data[i][k].im);
                }
                ASSERT_NEAR(y.data[j][k].re, re, 1e-6 * dAbs) << t << " " << j << " " << k;
                ASSERT_NEAR(y.data[j][k].im, im, 1e-6 * dAbs) << t << " " << j << " " << k;
            }
    }
    EXPECT_EQ(TovixAlgCoreAmbsimSpatialFree(ps), 0);
}

// The decoder's velocity vector points at the source within 0.01 degrees
// on regular rings of 3 to 12 loudspeakers, for sources every 5 degrees;
// the largest error on the irregular ring is printed.
TEST_F(SpatialTest, VelocityVectorDirectionOnRegularRings)
{
    // ring() must have been called with the same angles beforehand; psi serves here only for the
    // loudspeaker count and for evaluating the gains.
    auto worstError = [&](const std::vector<double>& psi) {
        tSpatial* ps = TovixAlgCoreAmbsimSpatialInit(psRoot, psRootProfiler, kF, kFs, kN, 1, int(psi.size()));
        // EXPECT is used because ASSERT returns without a value, which a lambda returning double
        // does not permit.
        EXPECT_NE(ps, nullptr);
        double dWorst = 0.0;
        // With an input of 1 + 0i in every bin, the real part of an output bin is the gain itself,
        // so reading the single bin 7 is enough.
        TestRows<tTovixAlgCoreComplex> x(1, kBins, {1.0f, 0.0f}), y(int(psi.size()), kBins);
        for (int a = 0; a < 360; a += 5)
        {
            const tTovixAlgCorePosition3D pos[1] = {at(a)};
            TovixAlgCoreAmbsimSpatialProcess(ps, x.ptr(), pos, y.ptr());
            std::vector<double> g(psi.size());
            for (size_t j = 0; j < psi.size(); ++j)
                g[j] = y.data[j][7].re;
            dWorst = std::max(dWorst, angleDiffDeg(velocityDirectionDeg(g, psi), a));
        }
        TovixAlgCoreAmbsimSpatialFree(ps);
        return dWorst;
    };
    // On a regular ring of three or more, the constant parts of the gains cancel in the vector sum
    // and the cosine parts add up to n/2 times the source direction. Two opposite loudspeakers
    // span only one axis, hence the start at 3.
    for (int n = 3; n <= 12; ++n)
    {
        std::vector<double> psi(n);
        // The 10 degree offset turns the ring away from the x axis; three loudspeakers stand at
        // 10, 130 and 250 degrees.
        for (int j = 0; j < n; ++j)
            psi[j] = 360.0 * j / n + 10.0;
        ring(psi);
        EXPECT_LT(worstError(psi), 0.01) << n << " loudspeakers";
    }
    const std::vector<double> irregular = {-30.0, 0.0, 30.0, 110.0, -110.0};
    ring(irregular);
    // The cancellation needs equal spacing, so on this ring the error is reported without a bound.
    std::cout << "irregular ring (-30, 0, 30, 110, -110 degrees): largest direction error " << worstError(irregular)
              << " degrees\n";
}

TEST_F(SpatialTest, SilenceWithoutSourcesOrWithTheRendererOff)
{
    ring({0.0, 120.0, 240.0});
    tSpatial* psNone = TovixAlgCoreAmbsimSpatialInit(psRoot, psRootProfiler, kF, kFs, kN, 0, 3);
    tSpatial* psOff = TovixAlgCoreAmbsimSpatialInit(psRoot, psRootProfiler, kF, kFs, kN, 2, 3);
    ASSERT_NE(psNone, nullptr);
    ASSERT_NE(psOff, nullptr);
    // Switched off after init, so the flag has to take effect in Process.
    psOff->psAmbisonics->bActive = 0;
    // Both outputs start at 1, so silence has to be written and not merely left in place.
    TestRows<tTovixAlgCoreComplex> x(2, kBins), y(3, kBins, {1.0f, 1.0f}), y2(3, kBins, {1.0f, 1.0f});
    fillSources(x);
    const tTovixAlgCorePosition3D pos[2] = {at(10.0), at(200.0)};
    TovixAlgCoreAmbsimSpatialProcess(psNone, x.ptr(), pos, y.ptr());
    TovixAlgCoreAmbsimSpatialProcess(psOff, x.ptr(), pos, y2.ptr());
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < kBins; ++k)
        {
            EXPECT_EQ(y.data[j][k].re, 0.0f);
            EXPECT_EQ(y.data[j][k].im, 0.0f);
            EXPECT_EQ(y2.data[j][k].re, 0.0f);
            EXPECT_EQ(y2.data[j][k].im, 0.0f);
        }
    EXPECT_EQ(TovixAlgCoreAmbsimSpatialFree(psOff), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimSpatialFree(psNone), 0);
}

// More loudspeakers than the device parameters place: the others are
// silent, with a warning at init.
TEST_F(SpatialTest, LoudspeakersWithoutAPositionStaySilent)
{
    ring({0.0, 180.0});
    // Created after ring(), so messages from the device parameters are not counted.
    MessageCapture messages;
    tSpatial* ps = TovixAlgCoreAmbsimSpatialInit(psRoot, psRootProfiler, kF, kFs, kN, 1, 4);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.count("the others stay silent", TOVIX_MESSAGE_WARNING), 1) << messages.dump();
    TestRows<tTovixAlgCoreComplex> x(1, kBins), y(4, kBins);
    fillSources(x);
    const tTovixAlgCorePosition3D pos[1] = {at(45.0)};
    TovixAlgCoreAmbsimSpatialProcess(ps, x.ptr(), pos, y.ptr());
    for (int k = 0; k < kBins; ++k)
    {
        // Only row 0 is required to sound: its gain is 0.7071 + cos(45) = 1.4142, whereas the
        // loudspeaker at 180 degrees gets 0.7071 + cos(135), which is about 0. Rows 2 and 3 have
        // no position and must be exactly 0.
        EXPECT_NE(y.data[0][k].re, 0.0f);
        for (int j = 2; j < 4; ++j)
        {
            EXPECT_EQ(y.data[j][k].re, 0.0f);
            EXPECT_EQ(y.data[j][k].im, 0.0f);
        }
    }
    EXPECT_EQ(TovixAlgCoreAmbsimSpatialFree(ps), 0);
}

}  // namespace core_ambsim_spatial_test
