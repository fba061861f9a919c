// Sound-speed profiles: the tables of every profile kind against numpy's
// float64 closed forms (0.01 m/s for the float speed, 1e-6 (m/s)/m for the
// gradient), the linear lookups against numpy's interpolation of the same
// closed forms, and the lookup rule's edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/syssim/sonar/environment.h"
#include "core_root_fixture.h"

namespace core_syssim_sonar_sound_profile_test {

namespace
{

typedef tTovixAlgCoreSyssimSonarEnvironment tEnv;

// An environment holding only the two tables (as its init sizes them from
// the z size: trunc(z) + 1 entries, step z / (entries - 1)).
struct Tables
{
    explicit Tables(float fSizeZ, int iKind)
        : n(static_cast<int>(fSizeZ) + 1), speed(size_t(n)), gradient(size_t(n))
    {
        env.iSoundProfileType = iKind;
        env.iNumProfileDepths = env.iNumGradientDepths = n;
        env.fProfileDepthStep = env.fGradientDepthStep = fSizeZ / static_cast<float>(n - 1);
        env.pfSoundSpeedProfile = speed.data();
        env.pfSoundSpeedGradient = gradient.data();
        TovixAlgCoreSyssimSonarEnvironmentFillSoundSpeedProfile(&env);
        TovixAlgCoreSyssimSonarEnvironmentFillSoundSpeedGradient(&env);
    }
    tEnv env{};
    int n;
    std::vector<float> speed, gradient;
};

class SoundProfileTest : public CoreRootTest, public ::testing::WithParamInterface<float>
{
};

// Every kind (0..6 and an unknown 7) for a 500 m and an uneven 250.7 m box.
TEST_P(SoundProfileTest, TablesAndLookupsMatchTheClosedForms)
{
    const float fSizeZ = GetParam();
    const int n = static_cast<int>(fSizeZ) + 1;
    const float fStep = fSizeZ / static_cast<float>(n - 1);
    const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/sound_profile_ref.py");
    ASSERT_FALSE(script.empty());
    ASSERT_EQ(runPythonScript(script, m_folder + "ref.py",
                              m_folder + " " + std::to_string(n) + " " + std::to_string(double(fStep))),
              "ok\n");
    const std::vector<double> q = readRawValues<double>(m_folder + "q.f64");
    ASSERT_FALSE(q.empty());
    for (int k = 0; k < 8; ++k)
    {
        SCOPED_TRACE("kind " + std::to_string(k));
        Tables t(fSizeZ, k);
        const std::vector<double> c = readRawValues<double>(m_folder + "c" + std::to_string(k) + ".f64");
        const std::vector<double> g = readRawValues<double>(m_folder + "g" + std::to_string(k) + ".f64");
        ASSERT_EQ(c.size(), size_t(n));
        ASSERT_EQ(g.size(), size_t(n));
        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR(t.speed[size_t(i)], c[size_t(i)], 0.01) << "entry " << i;
            ASSERT_NEAR(t.gradient[size_t(i)], g[size_t(i)], 1e-6) << "entry " << i;
        }
        const std::vector<double> qc = readRawValues<double>(m_folder + "qc" + std::to_string(k) + ".f64");
        const std::vector<double> qg = readRawValues<double>(m_folder + "qg" + std::to_string(k) + ".f64");
        ASSERT_EQ(qc.size(), q.size());
        for (size_t j = 0; j < q.size(); ++j)
        {
            const float z = static_cast<float>(q[j]);
            EXPECT_NEAR(TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeed(&t.env, z), qc[j], 0.01) << "depth " << z;
            EXPECT_NEAR(TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeedGradient(&t.env, z), qg[j], 1e-6)
                << "depth " << z;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SoundProfileTest, ::testing::Values(500.0f, 250.7f));

// Values the profiles are known by.
TEST(SoundProfileValues, KnownPointsOfTheProfiles)
{
    struct Case
    {
        int kind;
        double z, speed, gradient;
    };
    const Case cases[] = {
        {5, 0.0, 1548.521, 11.055 / 650.0 * (1.0 - std::exp(2.0))},
        {5, 500.0, 1513.190, 11.055 / 650.0 * (1.0 - std::exp(800.0 / 650.0))},
        {5, 1300.0, 1500.0, 0.0},
        {1, 0.0, 1402.3, 0.016},
        {3, 0.0, 1402.06, 0.0163},
        {4, 0.0, 1401.14, 1.0 / 61.0},
        {0, 123.0, 1500.0, 0.0},
        {2, 123.0, 1500.0, 0.0},
        {6, 123.0, 1500.0, 0.0},
        {-1, 123.0, 1500.0, 0.0},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(TovixAlgCoreSyssimSonarSoundSpeedOf(c.kind, c.z), c.speed, 5e-4) << c.kind << " " << c.z;
        EXPECT_NEAR(TovixAlgCoreSyssimSonarSoundSpeedGradientOf(c.kind, c.z), c.gradient, 1e-9) << c.kind;
    }
}

// Lookup edges: the last entry below the table, at its last depth, one step
// or more above the surface plane and for a depth that is not a number;
// between -step and 0 the first two entries are extrapolated.
TEST(SoundProfileLookup, EdgesFollowTheLookupRule)
{
    Tables t(500.0f, 5);
    const float fLast = t.speed[500];
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float z : {500.0f, 500.5f, 1000.0f, 1e30f, -1.0f, -7.5f, -1e30f, nan, inf, -inf})
        EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeed(&t.env, z), fLast) << z;
    // -0.5 m truncates to entry 0: extrapolated from entries 0 and 1.
    const float fExpected = t.speed[0] + (-0.5f) * (t.speed[1] - t.speed[0]);
    EXPECT_FLOAT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeed(&t.env, -0.5f), fExpected);
    EXPECT_GT(TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeed(&t.env, -0.5f), t.speed[0]);
    // Exactly on an entry: that entry.
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeed(&t.env, 250.0f), t.speed[250]);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeedGradient(&t.env, nan), t.gradient[500]);
    // No table at all: the constant speed, not a read through null.
    tEnv empty{};
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentGetSoundSpeed(&empty, 10.0f), 1500.0f);
}

}  // namespace

}  // namespace core_syssim_sonar_sound_profile_test
