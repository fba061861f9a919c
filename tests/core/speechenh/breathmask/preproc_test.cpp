// Breathing-mask pre-processing: the 100 Hz high-passes against scipy's
// Butterworth design at the main and the TTS rate, the fixed pre-emphasis
// against the post-processing's de-emphasis, the count checks and the
// analysis switch.
#include "breathmask_fixture.h"

#include <cmath>
#include <sstream>

#include "core/speechenh/breathmask/postproc.h"
#include "core/speechenh/breathmask/preproc.h"

namespace core_speechenh_breathmask_preproc_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

const char* const kAllStages =
    "PreprocEnabled = true\r\nPreprocActive = true\r\nPreprocAnaFBEnabled = true\r\nPreprocAnafbActive = true\r\n"
    "PreprocHighpassLspEnabled = true\r\nPreprocHighpassMicEnabled = true\r\nPreprocHighpassRadioEnabled = true\r\n"
    "PreprocHighpassTtsEnabled = true\r\nPostprocEnabled = true\r\nPostprocSynfbEnabled = true\r\n";

// Impulse response of a cascade over n samples, frame by frame.
std::vector<double> impulseResponse(tTovixAlgCoreCommonBiquad* ps, int n)
{
    const int F = ps->iFrameshift;
    Rows frame(ps->iNumChannels, F);
    std::vector<double> h;
    for (int i = 0; i < n; i += F)
    {
        for (int c = 0; c < ps->iNumChannels; ++c)
            for (int k = 0; k < F; ++k)
                frame.data[size_t(c)][size_t(k)] = (i + k == 0) ? 1.0f : 0.0f;
        TovixAlgCoreCommonBiquadProcess(ps, frame.ptr());
        for (int k = 0; k < F; ++k)
            h.push_back(frame.data[0][size_t(k)]);
    }
    h.resize(size_t(n));
    return h;
}

// The high-passes of the microphone (main rate 22050 Hz) and the TTS group
// (11025 Hz) against scipy.signal.butter(2, 100, 'high', fs, output='sos')
// run over an impulse in float64: within 1e-4 (the float32 section against
// float64, over 2048 samples of a response that starts at 0.98).
TEST_F(SpeechenhTest, HighpassesMatchTheButterworthDesignAtBothRates)
{
    writeConfigFile("speechenh_breathmask.ini", kAllStages);
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 1, 1, 2, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    tTovixAlgCoreSpeechenhBreathmaskPreproc* p = d.ps->psPreproc;
    ASSERT_NE(p, nullptr);
    struct Case
    {
        tTovixAlgCoreCommonBiquad* ps;
        float fs;
    };
    const int n = 2048;
    std::istringstream ref(runMaskRef(m_folder, "preproc_ref.py", "100 2048 22050 11025"));
    std::vector<double> h22(static_cast<size_t>(n)), h11(static_cast<size_t>(n));
    for (double& v : h22)
        ref >> v;
    for (double& v : h11)
        ref >> v;
    ASSERT_TRUE(bool(ref)) << "reference ended early";
    for (const Case& c : {Case{p->psHighpassMic, 22050.0f}, Case{p->psHighpassTts, 11025.0f},
                          Case{p->psHighpassLsp, 22050.0f}, Case{p->psHighpassRadio, 22050.0f}})
    {
        ASSERT_NE(c.ps, nullptr);
        EXPECT_EQ(c.ps->fSampleRate, c.fs);
        const std::vector<double> h = impulseResponse(c.ps, n);
        const std::vector<double>& r = c.fs == 22050.0f ? h22 : h11;
        double dMax = 0.0;
        for (int i = 0; i < n; ++i)
            dMax = std::max(dMax, std::fabs(h[size_t(i)] - r[size_t(i)]));
        EXPECT_LT(dMax, 1e-4) << c.fs;
    }
}

// The analysis filterbanks' pre-emphasis followed by the synthesis
// filterbanks' de-emphasis, both as the stages loaded them: a unit impulse
// within 1e-6 over 4096 samples (the float32 recursion of the inverse
// section, poles at 0.36 and 0.84).
TEST_F(SpeechenhTest, PreAndDeEmphasisInCascadeGiveAUnitImpulse)
{
    writeConfigFile("speechenh_breathmask.ini", kAllStages);
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 1, 1, 2, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    ASSERT_NE(d.ps->psPostproc, nullptr);
    tTovixAlgCoreCommonBiquad* psPre[] = {d.ps->psPreproc->psAnaFbLsp->psPreEmphasis,
                                          d.ps->psPreproc->psAnaFbMic->psPreEmphasis,
                                          d.ps->psPreproc->psAnaFbRadio->psPreEmphasis,
                                          d.ps->psPreproc->psAnaFbTts->psPreEmphasis};
    tTovixAlgCoreCommonBiquad* psDe[] = {d.ps->psPostproc->psSynFbLsp->psDeEmphasis,
                                         d.ps->psPostproc->psSynFbRadio->psDeEmphasis,
                                         d.ps->psPostproc->psSynFbRecognizer->psDeEmphasis};
    for (tTovixAlgCoreCommonBiquad* pre : psPre)
        for (tTovixAlgCoreCommonBiquad* de : psDe)
        {
            ASSERT_NE(pre, nullptr);
            ASSERT_NE(de, nullptr);
            TovixAlgCoreCommonBiquadReset(pre);
            TovixAlgCoreCommonBiquadReset(de);
            // One channel of each is enough: all channels share the sections.
            Rows a(pre->iNumChannels, pre->iFrameshift), b(de->iNumChannels, de->iFrameshift);
            double dMax = 0.0;
            long n = 0;
            std::vector<float> mid;
            // Feed the pre-emphasis frame by frame, then the de-emphasis
            // with its own frame length.
            for (int i = 0; i < 4096; i += pre->iFrameshift)
            {
                for (auto& row : a.data)
                    for (int k = 0; k < pre->iFrameshift; ++k)
                        row[size_t(k)] = (i + k == 0) ? 1.0f : 0.0f;
                TovixAlgCoreCommonBiquadProcess(pre, a.ptr());
                mid.insert(mid.end(), a.data[0].begin(), a.data[0].end());
            }
            for (size_t i = 0; i + size_t(de->iFrameshift) <= mid.size(); i += size_t(de->iFrameshift))
            {
                for (auto& row : b.data)
                    std::copy(mid.begin() + long(i), mid.begin() + long(i) + de->iFrameshift, row.begin());
                TovixAlgCoreCommonBiquadProcess(de, b.ptr());
                for (int k = 0; k < de->iFrameshift; ++k, ++n)
                    dMax = std::max(dMax, std::fabs(double(b.data[0][size_t(k)]) - (n == 0 ? 1.0 : 0.0)));
            }
            EXPECT_GT(n, 4000);
            EXPECT_LT(dMax, 1e-6);
        }
}

// A group without channels: its high-pass is refused with the warning, its
// filterbank exists but never runs.
TEST_F(SpeechenhTest, PreprocGroupsWithoutChannelsLoseTheirHighpass)
{
    writeConfigFile("speechenh_breathmask.ini", kAllStages);
    MessageCapture messages;
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 0, 0, 1, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    tTovixAlgCoreSpeechenhBreathmaskPreproc* p = d.ps->psPreproc;
    EXPECT_EQ(p->psHighpassTts, nullptr);
    EXPECT_EQ(p->psHighpassRadio, nullptr);
    EXPECT_EQ(p->psHighpassLsp, nullptr);
    EXPECT_NE(p->psHighpassMic, nullptr);
    EXPECT_NE(p->psAnaFbTts, nullptr);
    EXPECT_TRUE(messages.contains("Number of Breathmask Preprocessing tts inputs is 0. HP disabled.", 2));
    EXPECT_TRUE(messages.contains("Number of Breathmask Preprocessing radio inputs is 0. HP disabled.", 2));
    EXPECT_TRUE(messages.contains("Number of Breathmask Preprocessing lsp inputs is 0. HP disabled.", 2));
    EXPECT_FALSE(messages.contains("mic inputs is 0. HP disabled."));
    d.process();
}

// With the analysis switched off the spectra keep their contents; switched
// on they are the analysis of the (high-passed) frames.
TEST_F(SpeechenhTest, PreprocAnalysisSwitchKeepsOrWritesTheSpectra)
{
    writeConfigFile("speechenh_breathmask.ini", kAllStages);
    MaskDriver d(psRoot, psRootProfiler, 44100.0f, 1, 1, 1, 2, 1, 1);
    ASSERT_NE(d.ps, nullptr);
    const int K = d.ps->iNumBins;
    for (int k = 0; k < K; ++k)
        d.ps->ppcMicIn[0][k] = Cx{1.5f, -2.5f};
    for (int n = 0; n < d.ps->iFrameshift; ++n)
        d.mic->data[0][size_t(n)] = float(n % 7) * 0.1f;
    d.ps->psPreproc->psAnaFbLsp->bActive = 0;
    d.process();
    for (int k = 0; k < K; ++k)
        ASSERT_TRUE(d.ps->ppcMicIn[0][k].re == 1.5f && d.ps->ppcMicIn[0][k].im == -2.5f);
    d.ps->psPreproc->psAnaFbLsp->bActive = 1;
    d.process();
    EXPECT_NE(d.ps->ppcMicIn[0][1].re, 1.5f);
}

}  // namespace

}  // namespace core_speechenh_breathmask_preproc_test
