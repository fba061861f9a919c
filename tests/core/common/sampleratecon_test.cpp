/*
 * Checks the integer-rate converter against a reference filter, the rates its init refuses or
 * passes through, and the exchange of filter tables that it shares with the arbitrary-ratio
 * converter. Signals go through the converters frame by frame and the filter state carries over,
 * so the order of the frames matters. The reference is built from the tables of the converter
 * under test, which ties the result to the filter actually in use. The last test reaches both
 * converter types through one set of function wrappers and compares an edited converter with an
 * untouched twin.
 */
#include "core/common/sampleratecon.h"

#include <cmath>
#include <functional>
#include <numeric>

#include "core/common/sampleratecon_v2.h"
#include "filter_fixture.h"
#include "test_support.h"

class SamplerateconTest : public FilterTest
{
};

// Down-conversion equals scipy's sosfilt of the table (added denominators)
// followed by taking every N-th sample; submodule subsampling fills the
// low-rate frame in three parts.
TEST_F(SamplerateconTest, DownMatchesSosfiltAndDecimation)
{
    // Both frameshifts are 96 although the rates differ by 3, so one call yields 32 low-rate
    // samples and three calls fill a low-rate frame.
    tTovixAlgCoreCommonSampleratecon* ps =
        TovixAlgCoreCommonSamplerateconInit(psRoot, psRootProfiler, 96, 96, 48000.0f, 16000.0f, 1, 1, 3);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iConversionRate, 3);
    EXPECT_EQ(ps->iSubsamplingFactor, 3);
    EXPECT_EQ(ps->iFrameshiftLow, 32);
    // Has to be a multiple of 3: 30 frames give 10 complete low-rate frames, 960 samples, as many
    // as the reference keeps from 2880. A last group left incomplete would make the sizes differ.
    const int frames = 30;
    const std::vector<float> x = noise(96 * frames, 11);
    std::vector<float> y;
    Frames in(1, 96), out(1, 96);
    for (int f = 0; f < frames; ++f)
    {
        std::copy(x.begin() + 96 * f, x.begin() + 96 * (f + 1), in.data[0].begin());
        // The output counts as complete only when the call returns true, here on frames 2, 5, 8
        // and so on, and is collected only then.
        const T_BOOL bDone = TovixAlgCoreCommonSamplerateconProcessDown(ps, in.ptr(), out.ptr());
        EXPECT_EQ(bDone, (f % 3) == 2 ? 1 : 0);
        if (bDone)
            y.insert(y.end(), out.data[0].begin(), out.data[0].end());
    }
    std::vector<double> ref_in = sosAdded(ps->ppfFilterNumerator, ps->ppfFilterDenominator, 3);
    ref_in.insert(ref_in.end(), x.begin(), x.end());
    // The parameters begin with the number of sections and the decimation factor, both 3 here.
    const std::vector<double> ref = runReference("sosfilt", ref_in, {3.0, 3.0, 0.0});
    ASSERT_EQ(ref.size(), y.size());
    for (size_t i = 0; i < y.size(); ++i)
        EXPECT_NEAR(y[i], ref[i], 1e-5) << i;
    TovixAlgCoreCommonSamplerateconFree(ps);
}

TEST_F(SamplerateconTest, InitCasesAndSilence)
{
    {
        // Each case has its own capture, so a message from an earlier case cannot satisfy a later
        // check. Here 44100 / 16000 is 2.75625.
        MessageCapture cap;
        EXPECT_EQ(TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 441, 160, 44100.0f, 16000.0f, 1, 1, 3), nullptr);
        EXPECT_TRUE(cap.contains("Sample rate conversion: Conversion rate is not an integer.", 3));
    }
    {
        MessageCapture cap;
        // The rates are those of the case above, but with equal frameshifts another message is
        // expected: which refusal is reported depends on the frameshifts as well.
        EXPECT_EQ(TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 64, 64, 44100.0f, 16000.0f, 1, 1, 3), nullptr);
        EXPECT_TRUE(cap.contains("Sample rate conversion: Conversion rate not supported.", 3));
    }
    {
        MessageCapture cap;
        // 48000 / 8000 = 6 is an integer and still refused, so an integer ratio alone is not
        // enough.
        EXPECT_EQ(TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 96, 16, 48000.0f, 8000.0f, 1, 1, 3), nullptr);
        EXPECT_TRUE(cap.contains("Sample rate conversion: Conversion rate not supported.", 3));
    }
    {
        MessageCapture cap;
        tTovixAlgCoreCommonSampleratecon* ps =
            TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 64, 64, 16000.0f, 16000.0f, 1, 1, 3);
        // Equal rates and frameshifts are no error: the caller gets a valid converter with both
        // directions inactive, plus a warning, and still has to free it.
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bActiveUp, 0);
        EXPECT_EQ(ps->bActiveDown, 0);
        EXPECT_TRUE(cap.contains("High and low sample rate and frameshift are equal.", 2));
        TovixAlgCoreCommonSamplerateconFree(ps);
    }
    EXPECT_TRUE(TovixAlgCoreCommonSamplerateconIsRateSupportedForFrameshift(32, 64));
    EXPECT_FALSE(TovixAlgCoreCommonSamplerateconIsRateSupportedForFrameshift(3, 64));

    tTovixAlgCoreCommonSampleratecon* ps =
        TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 64, 32, 32000.0f, 16000.0f, 1, 1, 3);
    ASSERT_NE(ps, nullptr);
    Frames in(1, 64), out(1, 64);
    TovixAlgCoreCommonSamplerateconProcessDown(ps, in.ptr(), out.ptr());
    // The limit is tiny but not zero, so silence need not come out as exact zeros. A frame of 64
    // at a ratio of 2 gives 32 samples, and just those are checked.
    for (int i = 0; i < 32; ++i)
        EXPECT_LE(std::abs(out.data[0][i]), 1e-10f);
    TovixAlgCoreCommonSamplerateconFree(ps);
}

// Edits of the editing tables reach the cascade only when published, and
// then whole at the next frame: identity sections leave every kept sample
// one of the input samples.  Both converters, which share the exchange.
TEST_F(SamplerateconTest, EditedTablesTakeEffectWhenCommittedAtTheNextFrame)
{
    // Hides the two converter types behind a void pointer. Each wrapper casts back to its own type
    // without a check, so a handle may only go to functions of the entry that made it.
    struct Converter
    {
        const char* name;
        std::function<void*()> make;
        std::function<T_FLOAT**(void*, bool)> table;  // numerator (true) or denominator
        std::function<int(void*)> sections;
        std::function<void(void*, float**, float**)> down;  // 96 samples at 48 kHz -> 32 at 16 kHz
        std::function<int(void*)> commit;
        std::function<void(void*)> free;
    };
    typedef tTovixAlgCoreCommonSampleratecon V1;
    typedef tTovixAlgCoreCommonSamplerateconV2 V2;
    const Converter converters[] = {
        {"integer rate",
         [&] { return static_cast<void*>(TovixAlgCoreCommonSamplerateconInit(psRoot, nullptr, 96, 32, 48000.0f,
                                                                              16000.0f, 1, 1, 3)); },
         [](void* pv, bool bNum) { return bNum ? static_cast<V1*>(pv)->ppfFilterNumerator
                                               : static_cast<V1*>(pv)->ppfFilterDenominator; },
         [](void* pv) { return static_cast<V1*>(pv)->iNumBiquads; },
         [](void* pv, float** in, float** out) { TovixAlgCoreCommonSamplerateconProcessDown(static_cast<V1*>(pv), in, out); },
         [](void* pv) { return TovixAlgCoreCommonSamplerateconCommit(static_cast<V1*>(pv)); },
         [](void* pv) { EXPECT_EQ(TovixAlgCoreCommonSamplerateconFree(static_cast<V1*>(pv)), 0); }},
        {"arbitrary ratio",
         [&] { return static_cast<void*>(TovixAlgCoreCommonSamplerateconV2Init(psRoot, nullptr, 48000.0f, 16000.0f,
                                                                                96, 1, 0, 0)); },
         [](void* pv, bool bNum) { return bNum ? static_cast<V2*>(pv)->ppfFilterNumerator
                                               : static_cast<V2*>(pv)->ppfFilterDenominator; },
         [](void* pv) { return static_cast<V2*>(pv)->iNumBiquads; },
         [](void* pv, float** in, float** out) {
             EXPECT_EQ(TovixAlgCoreCommonSamplerateconV2ProcessDown(static_cast<V2*>(pv), 96, in, out), 32);
         },
         [](void* pv) { return TovixAlgCoreCommonSamplerateconV2Commit(static_cast<V2*>(pv)); },
         [](void* pv) { EXPECT_EQ(TovixAlgCoreCommonSamplerateconV2Free(static_cast<V2*>(pv)), 0); }},
    };
    for (const Converter& c : converters)
    {
        SCOPED_TRACE(c.name);
        // The twin gets the same input but no edits, so it shows what the original filter gives
        // for each frame, including the state built up by the earlier ones.
        void* pvEdited = c.make();
        void* pvTwin = c.make();
        ASSERT_NE(pvEdited, nullptr);
        ASSERT_NE(pvTwin, nullptr);
        const std::vector<float> x = noise(96 * 3, 5);
        Frames in(1, 96), outEdited(1, 96), outTwin(1, 96);
        auto frame = [&](int f) {
            std::copy(x.begin() + 96 * f, x.begin() + 96 * (f + 1), in.data[0].begin());
            c.down(pvEdited, in.ptr(), outEdited.ptr());
            c.down(pvTwin, in.ptr(), outTwin.ptr());
        };
        frame(0);
        EXPECT_EQ(outEdited.data[0], outTwin.data[0]);
        for (int k = 0; k < c.sections(pvEdited); ++k)
        {
            // With b[0] = 1 and all else 0 a section returns its input. The denominator rows are
            // written at two places only; the leading coefficient of 1 is not part of them.
            T_FLOAT* b = c.table(pvEdited, true)[k];
            T_FLOAT* a = c.table(pvEdited, false)[k];
            b[0] = 1.0f;
            b[1] = b[2] = a[0] = a[1] = 0.0f;
        }
        frame(1);
        EXPECT_EQ(outEdited.data[0], outTwin.data[0]) << "not committed";
        // Frame 1 has shown that the edits alone change nothing; from here on the next frame must
        // use them in all sections at once.
        ASSERT_EQ(c.commit(pvEdited), 0);
        frame(2);
        EXPECT_NE(outEdited.data[0], outTwin.data[0]);
        // Every kept sample is one input sample at a fixed phase.
        int iPhase = -1;
        // Which of three samples the decimation keeps is not prescribed, so it is looked up from
        // the first output. With phase 2, output 1 must be input 5 and output 31 input 95.
        for (int p = 0; p < 3; ++p)
            if (outEdited.data[0][0] == in.data[0][p])
                iPhase = p;
        ASSERT_GE(iPhase, 0);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(outEdited.data[0][i], in.data[0][3 * i + iPhase]) << i;
        c.free(pvTwin);
        c.free(pvEdited);
    }
}
