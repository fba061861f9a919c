// Radio signal enhancement of the breathing mask: which parts its keys
// build, their switches, the basic-only noise estimation, and a radio
// downlink that passes the stage bit for bit.
#include "breathmask_fixture.h"

#include "core/runtime/config.h"
#include "core/speechenh/breathmask/radiosigenh.h"
#include "core/speechenh/breathmask/sigenh.h"

namespace core_speechenh_breathmask_radiosigenh_test {

namespace
{

// The handle that Init returns; each test that builds one through make() passes it to the matching
// Free itself.
typedef tTovixAlgCoreSpeechenhBreathmaskRadiosigenh tRadio;
typedef tTovixAlgCoreComplex Cx;

// Builds the radio stage on its own, without the MaskDriver that the last test of this file uses,
// so its part pointers can be checked straight after Init.
class BreathmaskRadioTest : public SpeechenhTest
{
protected:
    // The caller owns the result and must free it. The last three Init arguments are the sample
    // rate, the subband count and the channel count; 129 and 2 come back as iNumSubbands and
    // iNumChannels of the bandwidth extension.
    tRadio* make(const std::string& ini)
    {
        writeConfigFile("speechenh_breathmask.ini", ini);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_breathmask.ini");
        tRadio* ps = TovixAlgCoreSpeechenhBreathmaskRadiosigenhInit(psRoot, psRootProfiler, psConfig, 128, 22050.0f,
                                                                    129, 2);
        // The configuration is released before the stage is used, so everything the tests read
        // from the stage has to be taken over during Init.
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// One row: the keys, which part pointers must be non-null, and the bActive value expected in two
// of those parts.
struct PartsCase
{
    const char* pcIni;
    bool bNoiseest, bNoisesupp, bBwe;
    int iNoisesuppActive, iBweActive;  // -1: part absent
};

TEST_F(BreathmaskRadioTest, KeysBuildTheirPartsWithTheirSwitches)
{
    // Enabled keys decide whether a part exists, Active keys only set its switch: in the third row
    // the noise reduction is built although its switch is 0. The last row gives the bandwidth
    // extension no Active key and expects 0, so its default is off.
    const PartsCase cases[] = {
        {"SigenhRadiosigenhActive = true\r\n", false, false, false, -1, -1},
        // The noise reduction keeps its own default switch (on).
        {"SigenhRadiosigenhNoisesuppEnabled = true\r\n", false, true, false, 1, -1},
        {"SigenhRadiosigenhNoisesuppEnabled = true\r\nSigenhRadiosigenhNoisesuppActive = false\r\n"
         "SigenhRadiosigenhBandwidthextEnabled = true\r\nSigenhRadiosigenhBandwidthextActive = true\r\n",
         false, true, true, 0, 1},
        {"SigenhRadiosigenhNoiseestEnabled = true\r\nEnabledSigenhRadiosigenhNoiseestBasic = true\r\n"
         "SigenhRadiosigenhBandwidthextEnabled = true\r\n",
         true, false, true, -1, 0},
    };
    for (const PartsCase& c : cases)
    {
        tRadio* ps = make(c.pcIni);
        ASSERT_NE(ps, nullptr) << c.pcIni;
        EXPECT_EQ(ps->psNoiseest != nullptr, c.bNoiseest) << c.pcIni;
        EXPECT_EQ(ps->psNoisesupp != nullptr, c.bNoisesupp) << c.pcIni;
        EXPECT_EQ(ps->psBandwidthext != nullptr, c.bBwe) << c.pcIni;
        // With -1 the part pointer is expected to be null, so there is no switch to read.
        if (c.iNoisesuppActive >= 0)
        {
            EXPECT_EQ(ps->psNoisesupp->bActive, c.iNoisesuppActive) << c.pcIni;
        }
        if (c.iBweActive >= 0)
        {
            EXPECT_EQ(ps->psBandwidthext->bActive, c.iBweActive) << c.pcIni;
            EXPECT_EQ(ps->psBandwidthext->iNumChannels, 2);
            EXPECT_EQ(ps->psBandwidthext->iNumSubbands, 129);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskRadiosigenhFree(ps), 0);
    }
}

// Only the basic scheme is allowed: a configured advanced type falls back to
// it with the selector's warning.
TEST_F(BreathmaskRadioTest, NoiseEstimationIsBasicOnly)
{
    // The capture has to exist before make(), because the fallback happens while the stage is
    // being initialised.
    MessageCapture messages;
    tRadio* ps = make("SigenhRadiosigenhNoiseestEnabled = true\r\nEnabledSigenhRadiosigenhNoiseestBasic = true\r\n"
                      "EnabledSigenhRadiosigenhNoiseestAdvanced = true\r\nSigenhRadiosigenhNoiseestActiveType = 2\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psNoiseest, nullptr);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestGetActiveType(ps->psNoiseest), NOISEEST_BASIC);
    // The advanced scheme is not even allocated, although its own key enables it.
    EXPECT_EQ(ps->psNoiseest->psAdvanced, nullptr);
    EXPECT_GE(messages.count("", 2), 1) << messages.dump();
    EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskRadiosigenhFree(ps), 0);
}

// With every part on, the radio downlink spectrum the equaliser and combiner
// sees equals the one fed in, bit for bit.
TEST_F(SpeechenhTest, RadioDownlinkPassesTheRadioEnhancementUnchanged)
{
    writeConfigFile("speechenh_breathmask.ini",
                    "SigenhEnabled = true\r\nSigenhActive = true\r\nSigenhRadiosigenhEnabled = true\r\n"
                    "SigenhRadiosigenhActive = true\r\nSigenhRadiosigenhNoisesuppEnabled = true\r\n"
                    "SigenhRadiosigenhNoiseestEnabled = true\r\nEnabledSigenhRadiosigenhNoiseestBasic = true\r\n"
                    "SigenhRadiosigenhBandwidthextEnabled = true\r\nSigenhRadiosigenhBandwidthextActive = true\r\n"
                    "SigenhEqEnabled = true\r\n");
    // One microphone, two radio inputs, no TTS input and two loudspeakers; both radio channels are
    // compared below.
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 2, 0, 2, 1, 0);
    ASSERT_NE(d.ps, nullptr);
    ASSERT_NE(d.ps->psSigenh->psRadiosigenh, nullptr);
    const int K = d.ps->iNumBins;
    for (int f = 0; f < 3; ++f)
    {
        // The real part changes with the frame, so a copy left over from the previous frame would
        // fail: bin 4 holds 1.0 in frame 0 and 0.75 in frame 1. The tiny slope of the imaginary
        // part puts values next to 1 on radio 1, where even a slight gain or rounding step would
        // show.
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < K; ++k)
                d.ps->ppcRadioIn[r][k] = Cx{0.25f * float(k - f), float(r) - 1e-7f * float(k)};
        d.process();
        for (int r = 0; r < 2; ++r)
            for (int k = 0; k < K; ++k)
                ASSERT_TRUE(d.ps->psSigenh->ppcRadioIn[r][k].re == d.ps->ppcRadioIn[r][k].re &&
                            d.ps->psSigenh->ppcRadioIn[r][k].im == d.ps->ppcRadioIn[r][k].im);
    }
}

}  // namespace

}  // namespace core_speechenh_breathmask_radiosigenh_test
