// Public-address signal enhancement: the mapping of microphone spectra onto
// the loudspeakers and the bypasses of its parts.
#include "pas_fixture.h"

#include <cmath>
#include <random>

#include "core/speechenh/pas/sigenh.h"

namespace core_speechenh_pas_sigenh_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

struct MapCase
{
    const char* pcLines;
    int iMics;
    int iLsps;
    bool bReduced;  // the loudspeakers carry the noise-reduced spectra
};

class PasSigenhMapTest : public SpeechenhTest, public ::testing::WithParamInterface<MapCase>
{
};

}  // namespace

// Loudspeaker j carries microphone j, or microphone 0 beyond the
// microphones; with the noise reduction off the unprocessed spectra.
TEST_P(PasSigenhMapTest, LoudspeakersCarryTheMappedMicrophones)
{
    const MapCase& c = GetParam();
    writeConfigFile("speechenh_pas.ini", c.pcLines);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_pas.ini");
    const int K = 65;
    tTovixAlgCoreSpeechenhPasSigenh* ps = TovixAlgCoreSpeechenhPasSigenhInit(
        psRoot, psRootProfiler, psConfig, 64, 16000.0f, 256, K, c.iMics, c.iLsps);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreSpeechenhPasSigenhReset(ps), 0);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    TestRows<Cx> mic(c.iMics, K), lsp(c.iLsps, K);
    for (int f = 0; f < 20; ++f)
    {
        for (auto& row : mic.data)
            for (Cx& x : row)
                x = Cx{u(rng), u(rng)};
        TovixAlgCoreSpeechenhPasSigenhProcess(ps, mic.ptr(), lsp.ptr());
    }
    const int n = c.iLsps;
    for (int j = 0; j < n; ++j)
    {
        const int src = j < c.iMics ? j : 0;
        const Cx* pcSrc = c.bReduced ? ps->ppcNoiseRedSignal[src] : mic.data[size_t(src)].data();
        for (int k = 0; k < K; ++k)
        {
            EXPECT_EQ(lsp.data[size_t(j)][size_t(k)].re, pcSrc[k].re) << j << " " << k;
            EXPECT_EQ(lsp.data[size_t(j)][size_t(k)].im, pcSrc[k].im);
        }
    }
    if (c.bReduced)
    {
        // The reduction did something: some bin was attenuated.
        bool bAttenuated = false;
        for (int k = 0; k < K; ++k)
            bAttenuated = bAttenuated || ps->psNoiseRed->ppfAttFactor[0][k] < 0.99f;
        EXPECT_TRUE(bAttenuated);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhPasSigenhFree(ps), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PasSigenhMapTest,
    ::testing::Values(MapCase{"ActivePAS = true\r\n", 2, 8, true}, MapCase{"ActivePAS = true\r\n", 2, 2, true},
                      MapCase{"ActivePAS = true\r\n", 3, 2, true},
                      MapCase{"ActiveNoiseRed = false\r\n", 2, 8, false},
                      MapCase{"EnabledSigenhNoiseRed = false\r\n", 2, 5, false},
                      // Without a noise estimation the reduction has no input
                      // and is bypassed.
                      MapCase{"EnabledSigenhNoiseest = false\r\n", 2, 3, false}));

}  // namespace core_speechenh_pas_sigenh_test
