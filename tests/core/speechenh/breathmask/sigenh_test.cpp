// Breathing-mask signal-enhancement frame: its own copies of the spectra,
// the fixed bypass that stands for the equaliser and combiner, the TTS and
// radio enhancements (created, never processed) and the count checks.
#include "breathmask_fixture.h"

#include "core/speechenh/breathmask/eq.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/radiosigenh.h"
#include "core/speechenh/breathmask/sigenh.h"

namespace core_speechenh_breathmask_sigenh_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

class BreathmaskSigenhTest : public SpeechenhTest
{
protected:
    void make(const std::string& ini, int iMics, int iRadios, int iTts, int iLsps)
    {
        writeConfigFile("speechenh_breathmask.ini", "SigenhEnabled = true\r\nSigenhActive = true\r\n" + ini);
        d.reset(new MaskDriver(psRoot, psRootProfiler, 44100.0f, iMics, iRadios, iTts, iLsps, 1, 1));
        ASSERT_NE(d->ps, nullptr);
        ASSERT_NE(d->ps->psSigenh, nullptr);
        K = d->ps->iNumBins;
        for (int k = 0; k < K; ++k)
        {
            for (int m = 0; m < iMics; ++m)
                d->ps->ppcMicIn[m][k] = Cx{0.1f * float(k) + float(m), 1.0f - 0.01f * float(k)};
            for (int r = 0; r < iRadios; ++r)
                d->ps->ppcRadioIn[r][k] = Cx{-0.3f * float(k), 0.5f + float(r)};
            for (int l = 0; l < iLsps; ++l)
                d->ps->ppcLspOut[l][k] = Cx{7.0f, 7.0f};
        }
    }
    void TearDown() override
    {
        d.reset();
        SpeechenhTest::TearDown();
    }
    std::unique_ptr<MaskDriver> d;
    int K = 0;
};

// With the equaliser and combiner enabled but switched off (its bypass):
// loudspeaker 0 = microphone 0, loudspeaker 1 = microphone 0 + radio 0,
// exactly; the stage's copies equal the top's spectra.
TEST_F(BreathmaskSigenhTest, EqualiserBypassAndCopiesAreExact)
{
    make("SigenhEqEnabled = true\r\n", 2, 2, 0, 3);
    ASSERT_NE(d->ps->psSigenh->psEq, nullptr);
    EXPECT_EQ(d->ps->psSigenh->psEq->bActive, 0);
    d->process();
    tTovixAlgCoreSpeechenhBreathmaskSigenh* s = d->ps->psSigenh;
    for (int k = 0; k < K; ++k)
    {
        for (int m = 0; m < 2; ++m)
            ASSERT_TRUE(s->ppcMicIn[m][k].re == d->ps->ppcMicIn[m][k].re &&
                        s->ppcMicIn[m][k].im == d->ps->ppcMicIn[m][k].im);
        for (int r = 0; r < 2; ++r)
            ASSERT_TRUE(s->ppcRadioIn[r][k].re == d->ps->ppcRadioIn[r][k].re &&
                        s->ppcRadioIn[r][k].im == d->ps->ppcRadioIn[r][k].im);
        const Cx m0 = d->ps->ppcMicIn[0][k], r0 = d->ps->ppcRadioIn[0][k];
        ASSERT_TRUE(d->ps->ppcLspOut[0][k].re == m0.re && d->ps->ppcLspOut[0][k].im == m0.im);
        ASSERT_TRUE(d->ps->ppcLspOut[1][k].re == m0.re + r0.re && d->ps->ppcLspOut[1][k].im == m0.im + r0.im);
        ASSERT_TRUE(d->ps->ppcLspOut[2][k].re == 7.0f && d->ps->ppcLspOut[2][k].im == 7.0f) << k;
    }
}

// Without the equaliser and combiner the stage writes no loudspeaker
// spectrum at all.
TEST_F(BreathmaskSigenhTest, WithoutEqualiserTheLoudspeakerSpectraStay)
{
    make("", 1, 1, 0, 2);
    d->process();
    for (int l = 0; l < 2; ++l)
        for (int k = 0; k < K; ++k)
            ASSERT_TRUE(d->ps->ppcLspOut[l][k].re == 7.0f && d->ps->ppcLspOut[l][k].im == 7.0f);
}

// The TTS enhancement is created (with the microphone count as its
// channels) and reads its switch; without TTS inputs it is refused with a
// warning.  The radio enhancement is created with the microphone count as
// its channels.
TEST_F(BreathmaskSigenhTest, TtsAndRadioEnhancementsAreCreatedOrRefused)
{
    {
        MessageCapture messages;
        make("SigenhTtssigenhEnabled = true\r\nSigenhTtssigenhActive = true\r\nSigenhRadiosigenhEnabled = true\r\n",
             2, 1, 1, 2);
        ASSERT_NE(d->ps->psSigenh->psTtssigenh, nullptr);
        EXPECT_EQ(d->ps->psSigenh->psTtssigenh->iNumChannels, 2);
        EXPECT_EQ(d->ps->psSigenh->psTtssigenh->bActive, 1);
        ASSERT_NE(d->ps->psSigenh->psRadiosigenh, nullptr);
        EXPECT_EQ(d->ps->psSigenh->psRadiosigenh->iNumChannels, 2);
        d->process();
    }
    {
        MessageCapture messages;
        make("SigenhTtssigenhEnabled = true\r\nSigenhMicsigenhEnabled = true\r\nSigenhRadiosigenhEnabled = true\r\n",
             0, 0, 0, 2);
        EXPECT_EQ(d->ps->psSigenh->psTtssigenh, nullptr);
        EXPECT_EQ(d->ps->psSigenh->psMicsigenh, nullptr);
        EXPECT_TRUE(messages.contains("Number of Breathmask Sigenh TTS inputs is 0.", 2));
        EXPECT_TRUE(messages.contains("Number of Breathmask Sigenh mic inputs is 0. MicSigenh disabled.", 2));
        EXPECT_TRUE(messages.contains("Number of Breathmask Sigenh radio inputs is 0. RadioSigenh disabled.", 2));
    }
}

}  // namespace

}  // namespace core_speechenh_breathmask_sigenh_test
