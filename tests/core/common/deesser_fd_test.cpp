#include "core/common/deesser_fd.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/common/compressor_fd.h"
#include "core/common/freqdelay.h"
#include "core/runtime/shared_field.h"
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

namespace
{

// Runs a de-esser over frames whose channel c is channel c of the two-channel
// stream; the band choice of every channel flips at frame 12 (as the tab
// does) so each band's delay line also sees pauses.  Returns the outputs
// [frame][channel][subband].
std::vector<SpectraRows> runDeEsser(tTovixAlgCoreCommonDeEsserFd* ps, const std::vector<int>& channels)
{
    std::vector<SpectraRows> out;
    for (int fr = 0; fr < 30; ++fr)
    {
        const SpectraRows all = randomSpectra(2, unsigned(100 + fr));
        SpectraRows s(int(channels.size()), kS);
        for (size_t i = 0; i < channels.size(); ++i)
            for (int k = 0; k < kS; ++k)
            {
                const tTovixAlgCoreComplex x = all.data[size_t(channels[i])][size_t(k)];
                s.data[i][size_t(k)] = {x.re * float(fr % 5 + 1), x.im};
            }
        if (fr == 12)
            for (size_t i = 0; i < channels.size(); ++i)
                ps->pbMale[i] = T_BOOL(ps->pbMale[i] ? 0 : 1);
        TovixAlgCoreCommonDeEsserFdProcess(ps, s.ptr());
        out.push_back(s);
    }
    return out;
}

}  // namespace

// With the band-passes' phase equalisation on, each channel has its own delay
// lines: a two-channel de-esser gives every channel bit for bit what a
// one-channel de-esser gives that channel alone, whether both channels use
// the same band or different ones (and across a band change).
TEST_F(DeEsserFdTest, EachChannelKeepsItsOwnPhaseEqualiserState)
{
    std::string delays;
    for (int k = 0; k < kS; ++k)
        delays += "DsBpMale0Subband" + std::to_string(k) + " = " + std::to_string(0.5 * (k % 6)) + "\n";
    writeFileBytes(m_dir.path().toStdString() + "/parameters/DsBpMale_frequency_domain_eq_phase.par", delays);
    writeFileBytes(m_dir.path().toStdString() + "/parameters/DsBpFemale_frequency_domain_eq_phase.par",
                   "DsBpFemale0Subband2 = 3\nDsBpFemale0Subband9 = 1.25\n");
    writeMag("DsBpMale", "DsBpMale0Subband4 = 0.5\n");
    const std::string common = "bDsBpMaleEnabledPhaseEq = 1\nbDsBpMaleActivePhaseEq = 1\n"
                               "bDsBpFemaleEnabledPhaseEq = 1\nbDsBpFemaleActivePhaseEq = 1\n"
                               "DsCompressorAttackChannel0 = 5\nDsCompressorAttackChannel1 = 5\n";
    struct Case
    {
        const char* name;
        bool male0, male1;
    };
    const Case cases[] = {{"both male", true, true}, {"both female", false, false}, {"male and female", true, false}};
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.name);
        const bool male[2] = {tc.male0, tc.male1};
        tTovixAlgCoreCommonDeEsserFd* psTwo =
            make(common + "DsMaleChannel0 = " + (tc.male0 ? "1" : "0") + "\nDsMaleChannel1 = " +
                     (tc.male1 ? "1" : "0") + "\n",
                 2);
        ASSERT_NE(psTwo, nullptr);
        ASSERT_NE(psTwo->psEqualizerMale->psPhaseEq, nullptr);
        EXPECT_EQ(psTwo->psEqualizerMale->iNumPhaseLines, 2);
        ASSERT_EQ(TovixAlgCoreCommonDeEsserFdReset(psTwo), 0);
        const std::vector<SpectraRows> two = runDeEsser(psTwo, {0, 1});
        for (int c = 0; c < 2; ++c)
        {
            tTovixAlgCoreCommonDeEsserFd* psOne =
                make(common + "DsMaleChannel0 = " + (male[c] ? "1" : "0") + "\n", 1);
            ASSERT_NE(psOne, nullptr);
            ASSERT_EQ(TovixAlgCoreCommonDeEsserFdReset(psOne), 0);
            const std::vector<SpectraRows> one = runDeEsser(psOne, {c});
            for (size_t fr = 0; fr < one.size(); ++fr)
                for (int k = 0; k < kS; ++k)
                {
                    ASSERT_EQ(two[fr].data[size_t(c)][size_t(k)].re, one[fr].data[0][size_t(k)].re)
                        << "channel " << c << " frame " << fr << " subband " << k;
                    ASSERT_EQ(two[fr].data[size_t(c)][size_t(k)].im, one[fr].data[0][size_t(k)].im)
                        << "channel " << c << " frame " << fr << " subband " << k;
                }
            EXPECT_EQ(TovixAlgCoreCommonDeEsserFdFree(psOne), 0);
        }
        EXPECT_EQ(TovixAlgCoreCommonDeEsserFdFree(psTwo), 0);
    }
}

// What the tabs write while processing runs: the band choice per channel,
// and the equalisers' magnitude and delay switches (global and channel 0's,
// which the channels' delay lines follow).  The processing thread reads
// each once per frame: every output stays finite and bounded, and the run is
// clean under ThreadSanitizer.
TEST_F(DeEsserFdTest, TabSwitchesWhileProcessingRuns)
{
    std::string delays;
    for (int k = 0; k < kS; ++k)
        delays += "DsBpMale0Subband" + std::to_string(k) + " = " + std::to_string(0.25 * (k % 5)) + "\n";
    writeFileBytes(m_dir.path().toStdString() + "/parameters/DsBpMale_frequency_domain_eq_phase.par", delays);
    writeMag("DsBpFemale", "DsBpFemale0Subband4 = 0.5\n");
    tTovixAlgCoreCommonDeEsserFd* ps = make("bDsBpMaleEnabledPhaseEq = 1\nbDsBpMaleActivePhaseEq = 1\n"
                                            "bDsBpFemaleEnabledPhaseEq = 1\nbDsBpFemaleActivePhaseEq = 1\n",
                                            2);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreCommonDeEsserFdReset(ps), 0);
    // The processing thread's own spectra: the noise as real parts, half of
    // it as imaginary parts; the real parts go back for the bound check (the
    // compressor only lowers, with 0 dB make-up gain).
    SpectraRows spectra(2, kS);
    NoiseProcessingThread proc(2, kS, 1.01f, [ps, &spectra](float** ppf) {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < kS; ++k)
                spectra.data[size_t(c)][size_t(k)] = {ppf[c][k], 0.5f * ppf[c][k]};
        TovixAlgCoreCommonDeEsserFdProcess(ps, spectra.ptr());
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < kS; ++k)
                ppf[c][k] = spectra.data[size_t(c)][size_t(k)].re;
    });
    tTovixAlgCoreCommonFdEqualizer* const eqs[2] = {ps->psEqualizerMale, ps->psEqualizerFemale};
    for (int i = 0; i < 400; ++i)
    {
        const T_BOOL b = T_BOOL((i / 2) % 2);
        tTovixAlgCoreCommonFdEqualizer* psEq = eqs[i % 2];
        switch (i % 5)
        {
        case 0:
            TovixAlgCoreFieldStore(&ps->pbMale[i % 2], b);
            break;
        case 1:
            TovixAlgCoreFieldStore(&psEq->bActiveMagnitudeEq, b);
            break;
        case 2:
            TovixAlgCoreFieldStore(&psEq->pbMagEqActive[0], b);
            break;
        case 3:
            TovixAlgCoreFieldStore(&psEq->bActivePhaseEq, b);
            TovixAlgCoreFieldStore(&psEq->psPhaseEq->bActive, b);
            break;
        default:
            TovixAlgCoreFieldStore(&psEq->pbPhaseEqActive[0], b);
            break;
        }
        // Let a frame pass now and then, so edits land between frames too.
        const long lFrame = proc.frames();
        if (i % 8 == 0)
            while (proc.frames() == lFrame)
                std::this_thread::yield();
    }
    proc.finish();
    EXPECT_FALSE(proc.bad());
    EXPECT_EQ(TovixAlgCoreCommonDeEsserFdFree(ps), 0);
}
