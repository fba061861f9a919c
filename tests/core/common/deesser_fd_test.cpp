#include "core/common/deesser_fd.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/common/compressor_fd.h"
#include "filter_fixture.h"
#include "test_support.h"

namespace
{

const int kS = 33;

class DeEsserFdTest : public FilterTest
{
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("parameters"));
        m_config.reset(new ScopedConfigPath(m_dir.path().toStdString() + "/"));
    }
    void TearDown() override
    {
        m_config.reset();
        FilterTest::TearDown();
    }
    void writeMag(const std::string& name, const std::string& text)
    {
        writeFileBytes(m_dir.path().toStdString() + "/parameters/" + name + "_frequency_domain_eq_mag.par", text);
    }
    tTovixAlgCoreCommonDeEsserFd* make(const std::string& ini, int channels)
    {
        tTovixAlgCoreConfig* psConfig = ini.empty() ? nullptr : loadConfigText(ini);
        tTovixAlgCoreCommonDeEsserFd* ps =
            TovixAlgCoreCommonDeEsserFdInit(psRoot, psRootProfiler, psConfig, "Ds", 16, 16000.0f, channels, kS, 64);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
};

SpectraRows randomSpectra(int channels, unsigned seed)
{
    SpectraRows s(channels, kS);
    const std::vector<float> n = noise(2 * channels * kS, seed);
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < kS; ++k)
            s.data[size_t(c)][size_t(k)] = {n[size_t(2 * (c * kS + k))], 0.3f * n[size_t(2 * (c * kS + k) + 1)]};
    return s;
}

}  // namespace

// Without response files the equalisers are flat: the band spectra equal the
// spectra and the de-esser gives the plain compressor's output bit for bit
// (same compressor keys, one under the de-esser's prefix).
TEST_F(DeEsserFdTest, FlatEqualisersGiveThePlainCompressorBitExactly)
{
    std::string deKeys, compKeys;
    for (const std::string& line : {std::string("AttackChannel0 = 20"), std::string("ReleaseChannel1 = 80"),
                                    std::string("RatioChannel1 = 2.5"), std::string("AutoThresholdChannel0 = true"),
                                    std::string("SmoothingdBpsChannel0 = 50")})
    {
        deKeys += "DsCompressor" + line + "\n";
        compKeys += "Cp" + line + "\n";
    }
    tTovixAlgCoreCommonDeEsserFd* psDe = make(deKeys + "DsMaleChannel1 = true\n", 2);
    ASSERT_NE(psDe, nullptr);
    tTovixAlgCoreConfig* psConfig = loadConfigText(compKeys);
    tTovixAlgCoreCommonCompressorFd* psComp =
        TovixAlgCoreCommonCompressorFdInit(psRoot, psRootProfiler, psConfig, "Cp", 16, 16000.0f, 2, kS);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psComp, nullptr);
    ASSERT_EQ(TovixAlgCoreCommonDeEsserFdReset(psDe), 0);
    TovixAlgCoreCommonCompressorFdReset(psComp);
    for (int fr = 0; fr < 50; ++fr)
    {
        SpectraRows a = randomSpectra(2, unsigned(fr + 1));
        for (auto& row : a.data)
            for (auto& x : row)
                x = {x.re * float(fr % 7 + 1) * 0.3f, x.im};
        SpectraRows b = a;
        TovixAlgCoreCommonDeEsserFdProcess(psDe, a.ptr());
        TovixAlgCoreCommonCompressorFdProcess(psComp, b.ptr(), b.ptr());
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < kS; ++k)
            {
                ASSERT_EQ(a.data[size_t(c)][size_t(k)].re, b.data[size_t(c)][size_t(k)].re) << fr;
                ASSERT_EQ(a.data[size_t(c)][size_t(k)].im, b.data[size_t(c)][size_t(k)].im) << fr;
                ASSERT_EQ(psDe->ppcOutput[c][k].re, a.data[size_t(c)][size_t(k)].re);
            }
    }
    TovixAlgCoreCommonDeEsserFdFree(psDe);
    TovixAlgCoreCommonCompressorFdFree(psComp);
}

// A subband where the chosen band-pass is 0 has the side-chain level -150
// and passes with the make-up gain only, however loud; a subband inside the
// band is compressed.  The male response applies only to the male channel.
TEST_F(DeEsserFdTest, BandResponseSelectsWhatIsCompressed)
{
    writeMag("DsBpFemale", "DsBpFemale0Subband3 = 0\n");
    writeMag("DsBpMale", "DsBpMale0Subband5 = 0\n");
    tTovixAlgCoreCommonDeEsserFd* ps = make("DsMaleChannel1 = true\nDsCompressorAttackChannel0 = 0\n"
                                            "DsCompressorAttackChannel1 = 0\nDsCompressorMakeupGainChannel1 = 6\n"
                                            "DsCompressorReleaseChannel0 = 0\nDsCompressorReleaseChannel1 = 0\n",
                                            2);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->pbMale[0], 0);
    ASSERT_EQ(ps->pbMale[1], 1);
    TovixAlgCoreCommonDeEsserFdReset(ps);
    SpectraRows s(2, kS);
    for (int fr = 0; fr < 3; ++fr)
    {
        for (auto& row : s.data)
            row.assign(kS, tTovixAlgCoreComplex{1.0f, 0.0f});
        TovixAlgCoreCommonDeEsserFdProcess(ps, s.ptr());
    }
    const double mk = std::pow(10.0, 6.0 / 20.0);
    EXPECT_FLOAT_EQ(ps->psCompressor->ppfSideChaindB[0][3], -150.0f);
    EXPECT_EQ(s.data[0][3].re, 1.0f);                      // female zero
    EXPECT_NEAR(s.data[0][5].re, 0.1, 1e-5);              // female passes subband 5: level 0, factor 0.1
    EXPECT_NEAR(s.data[1][5].re, mk, 1e-5 * mk);           // male zero
    EXPECT_NEAR(s.data[1][3].re, 0.1 * mk, 1e-5 * mk);
    EXPECT_EQ(ps->ppcInput[0][3].re, 1.0f);
    TovixAlgCoreCommonDeEsserFdFree(ps);
}
