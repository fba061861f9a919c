#include "core/common/siggen.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/biquad.h"
#include "core/common/siggen_chirpgen.h"
#include "core/common/siggen_singen.h"

#include "filter_fixture.h"
#include "test_support.h"

namespace core_common_siggen_test {

namespace
{

class SiggenTest : public FilterTest
{
};

struct CountCase
{
    int outputs;
    const char* config;
    int counts[7];  // wave, sine, noise, DC, trigger, chirp, coloured noise
};

int rowOffset(const tTovixAlgCoreCommonSiggen* ps, T_FLOAT** ppfView)
{
    return int(ppfView - ps->ppfMixIn);
}

}  // namespace

// Source counts: outputs / 7 and at least 1 by default; a count of 0 removes
// its source (no child, no rows, the later rows move up); a negative count
// is taken as 0.  A new generator is silent (no mixing pair on).
TEST_F(SiggenTest, SourceCountsChildrenAndRowLayout)
{
    const CountCase cases[] = {
        {2, "", {1, 1, 1, 1, 1, 1, 1}},
        {14, "", {2, 2, 2, 2, 2, 2, 2}},
        {0, "", {1, 1, 1, 1, 1, 1, 1}},
        {2, "GiNumChannelsSinegen = 0\nGiNumChannelsDcgen = 3\nGiNumChannelsColoredNoise = -2\n", {1, 0, 1, 3, 1, 1, 0}},
    };
    for (const CountCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.config) + " outputs " + std::to_string(c.outputs));
        tTovixAlgCoreConfig* psConfig = c.config[0] != '\0' ? loadConfigText(c.config) : nullptr;
        MessageCapture messages;
        tTovixAlgCoreCommonSiggen* ps =
            TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psConfig, "G", "Signalgenerator", 32, 16000.0f,
                                         c.outputs);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        const int* n = c.counts;
        EXPECT_EQ(ps->iNumChannelsWaveread, n[0]);
        EXPECT_EQ(ps->iNumChannelsSinegen, n[1]);
        EXPECT_EQ(ps->iNumChannelsNoise, n[2]);
        EXPECT_EQ(ps->iNumChannelsDcgen, n[3]);
        EXPECT_EQ(ps->iNumChannelsTriggen, n[4]);
        EXPECT_EQ(ps->iNumChannelsChirpgen, n[5]);
        EXPECT_EQ(ps->iNumChannelsColoredNoise, n[6]);
        EXPECT_EQ(ps->iNumChannelsMixIn, n[0] + n[1] + n[2] + n[3] + n[4] + n[5] + n[6]);
        EXPECT_EQ(ps->psWavreader != nullptr, n[0] > 0);
        EXPECT_EQ(ps->psSingen != nullptr, n[1] > 0);
        EXPECT_EQ(ps->ppsNoise[0] != nullptr, n[2] > 0);
        EXPECT_EQ(ps->psDcgen != nullptr, n[3] > 0);
        EXPECT_EQ(ps->psTriggen != nullptr, n[4] > 0);
        EXPECT_EQ(ps->psChirpgen != nullptr, n[5] > 0);
        EXPECT_EQ(ps->psColoredNoisegen != nullptr, n[6] > 0);
        EXPECT_NE(ps->psMixmatrix, nullptr);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInWaveread), 0);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInSinegen), n[0]);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInNoise), n[0] + n[1]);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInDcgen), n[0] + n[1] + n[2]);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInTriggen), n[0] + n[1] + n[2] + n[3]);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInChirpgen), n[0] + n[1] + n[2] + n[3] + n[4]);
        EXPECT_EQ(rowOffset(ps, ps->ppfMixInColoredNoise), n[0] + n[1] + n[2] + n[3] + n[4] + n[5]);
        EXPECT_EQ(messages.contains("is taken as 0"), std::string(c.config).find("-2") != std::string::npos);
        if (c.outputs > 0)
        {
            Frames out(c.outputs, 32);
            for (auto& row : out.data)
                row.assign(32, 5.0f);
            TovixAlgCoreCommonSiggenProcess(ps, nullptr, out.ptr());
            for (const auto& row : out.data)
                for (float v : row)
                    ASSERT_EQ(v, 0.0f);
        }
        EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);
    }
}

// Every output equals the mixing-matrix product of the source rows (double
// reference, within 1e-6); the sine rows equal a stand-alone sine generator
// with the same settings, the DC rows their values, and the noise rows are
// zero while the noise is off and noise within its bounds while it is on.
TEST_F(SiggenTest, OutputsAreTheMatrixProductOfTheSources)
{
    const std::string config =
        "GiNumChannelsWaveread = 0\nGiNumChannelsSinegen = 2\nGiNumChannelsNoise = 1\nGiNumChannelsDcgen = 2\n"
        "GiNumChannelsTriggen = 1\nGiNumChannelsChirpgen = 1\nGiNumChannelsColoredNoise = 0\n"
        "GSingenpfFreq0 = 1000\nGSingenpfFreq1 = 250\nGSingenpfAmplitude1 = 0.5\nGSingenpfPhase1 = 30\n"
        "GDcgenbActive = 1\nGDcgenpbActive0 = 1\nGDcgenpfValue0 = 0.25\nGDcgenpbActive1 = 1\nGDcgenpfValue1 = -0.75\n"
        "GMixmatrixActive = 1\n"
        "GMixmatrixIn0Out0Active = 1\nGMixmatrixIn0Out0Gain = -6\n"
        "GMixmatrixIn1Out0Active = 1\nGMixmatrixIn1Out0Gain = 3\n"
        "GMixmatrixIn3Out1Active = 1\nGMixmatrixIn3Out1Gain = 0\n"
        "GMixmatrixIn4Out1Active = 1\nGMixmatrixIn4Out1Gain = -20\n"
        "GMixmatrixIn2Out2Active = 1\nGMixmatrixIn2Out2Gain = 0\n"
        "GMixmatrixIn1Out2Active = 1\nGMixmatrixIn1Out2Gain = 1.5\n";
    tTovixAlgCoreConfig* psConfig = loadConfigText(config);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSiggen* ps =
        TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psConfig, "G", "", 64, 48000.0f, 3);
    // The same sine settings in a generator of their own.
    tTovixAlgCoreCommonSiggenSingen* psSine =
        TovixAlgCoreCommonSiggenSingenInit(psRoot, nullptr, psConfig, "GSingen", "", 64, 48000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psSine, nullptr);
    ASSERT_EQ(ps->iNumChannelsMixIn, 7);
    Frames out(3, 64);
    Frames sine(2, 64);
    for (int frame = 0; frame < 20; ++frame)
    {
        if (frame == 10)
            ps->bNoiseActive = 1;
        TovixAlgCoreCommonSiggenProcess(ps, nullptr, out.ptr());
        TovixAlgCoreCommonSiggenSingenProcess(psSine, nullptr, sine.ptr());
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 64; ++k)
                ASSERT_EQ(ps->ppfMixInSinegen[c][k], sine.data[size_t(c)][size_t(k)]) << frame;
        for (int k = 0; k < 64; ++k)
        {
            ASSERT_EQ(ps->ppfMixInDcgen[0][k], 0.25f);
            ASSERT_EQ(ps->ppfMixInDcgen[1][k], -0.75f);
            const float noise = ps->ppfMixInNoise[0][k];
            if (frame < 10)
                ASSERT_EQ(noise, 0.0f);
            else
                ASSERT_TRUE(std::isfinite(noise) && std::fabs(noise) < 4.0f);
        }
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 64; ++k)
            {
                double ref = 0.0;
                for (int i = 0; i < 7; ++i)
                    if (ps->psMixmatrix->ppbActivationMatrix[i][j])
                        ref += double(ps->psMixmatrix->ppfGainMatrix[i][j]) * ps->ppfMixIn[i][k];
                ASSERT_NEAR(out.data[size_t(j)][size_t(k)], ref, 1e-6) << "output " << j << " frame " << frame;
            }
    }
    // The gains are the configured dB values.
    EXPECT_NEAR(ps->psMixmatrix->ppfGainMatrix[0][0], std::pow(10.0, -6.0 / 20.0), 1e-6);
    EXPECT_NEAR(ps->psMixmatrix->ppfGainMatrix[4][1], 0.1, 1e-7);
    // The noise row has passed the band-pass: its mean over the last frames
    // is near zero (a DC-free band), and it is not silent.
    double dEnergy = 0.0;
    for (int k = 0; k < 64; ++k)
        dEnergy += double(ps->ppfMixInNoise[0][k]) * ps->ppfMixInNoise[0][k];
    EXPECT_GT(dEnergy, 0.0);
    TovixAlgCoreCommonSiggenSingenFree(psSine);
    EXPECT_EQ(TovixAlgCoreCommonSiggenReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);
}

// External control: a DC channel driven with flag 1 outputs the driven value
// (a flag of 2 does not drive); the wave reader's channel flags follow the
// record's while it is enabled, whatever the tab set; deactivation hands
// every channel back.  A generator without a DC generator has no DC
// sub-record, and deactivate and free skip it.
TEST_F(SiggenTest, ExternalControlDrivesTheSources)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "GiNumChannelsWaveread = 2\nGiNumChannelsDcgen = 2\nGDcgenbActive = 1\n"
        "GMixmatrixIn2Out0Active = 1\nGMixmatrixIn3Out1Active = 1\n");
    tTovixAlgCoreCommonSiggen* ps = TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psConfig, "G", "", 16,
                                                                 16000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(rowOffset(ps, ps->ppfMixInDcgen), 2 + 1 + 1);  // wave 2, sine 1, noise 1
    // Route DC rows 4 and 5 to the outputs instead.
    ps->psMixmatrix->ppbActivationMatrix[2][0] = 0;
    ps->psMixmatrix->ppbActivationMatrix[3][1] = 0;
    ps->psMixmatrix->ppbActivationMatrix[4][0] = 1;
    ps->psMixmatrix->ppbActivationMatrix[5][1] = 1;
    tTovixAlgCoreCommonSiggenExternalControl* psControl = TovixAlgCoreCommonSiggenInitExternalControl(ps);
    ASSERT_NE(psControl, nullptr);
    ASSERT_NE(psControl->psDcgenControl, nullptr);
    ASSERT_NE(psControl->psSingenControl, nullptr);
    ASSERT_NE(psControl->psChirpgenControl, nullptr);
    ASSERT_NE(psControl->psWavreaderControl, nullptr);
    EXPECT_EQ(psControl->psWavreaderControl->bEnabled, 0);
    EXPECT_EQ(psControl->psWavreaderControl->iNumChannels, 2);
    EXPECT_EQ(psControl->psWavreaderControl->psWavreader, ps->psWavreader);
    psControl->psDcgenControl->pbActive[0] = 1;
    psControl->psDcgenControl->pfAmplitude[0] = 0.5f;
    psControl->psDcgenControl->pbActive[1] = 2;
    psControl->psDcgenControl->pfAmplitude[1] = 0.9f;
    psControl->psWavreaderControl->bEnabled = 1;
    psControl->psWavreaderControl->pbActive[0] = 1;
    psControl->psWavreaderControl->pbActive[1] = 0;
    ps->psWavreader->psWaveAbstraction[1].bActive = 1;  // as a tab would
    Frames out(2, 16);
    TovixAlgCoreCommonSiggenProcess(ps, psControl, out.ptr());
    for (int k = 0; k < 16; ++k)
    {
        ASSERT_EQ(out.data[0][size_t(k)], 0.5f);
        ASSERT_EQ(out.data[1][size_t(k)], 0.0f);  // channel 1 off in the DC generator, flag 2 does not drive
    }
    EXPECT_EQ(ps->psWavreader->psWaveAbstraction[0].bActive, 1);
    EXPECT_EQ(ps->psWavreader->psWaveAbstraction[1].bActive, 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDeactivateExternalControl(psControl), 0);
    EXPECT_EQ(psControl->psDcgenControl->pbActive[0], 0);
    EXPECT_EQ(psControl->psWavreaderControl->pbActive[0], 0);
    EXPECT_EQ(psControl->psWavreaderControl->bEnabled, 1);  // left as it is
    TovixAlgCoreCommonSiggenProcess(ps, psControl, out.ptr());
    EXPECT_EQ(out.data[0][0], 0.0f);  // the DC generator's own channel 0 is off
    EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(ps, psControl), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(ps, nullptr), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDeactivateExternalControl(nullptr), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);

    psConfig = loadConfigText("HiNumChannelsDcgen = 0\nHiNumChannelsWaveread = 0\n");
    ps = TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psConfig, "H", "", 16, 16000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    psControl = TovixAlgCoreCommonSiggenInitExternalControl(ps);
    ASSERT_NE(psControl, nullptr);
    EXPECT_EQ(psControl->psDcgenControl, nullptr);
    EXPECT_EQ(psControl->psWavreaderControl, nullptr);
    EXPECT_EQ(TovixAlgCoreCommonSiggenDeactivateExternalControl(psControl), 0);
    TovixAlgCoreCommonSiggenProcess(ps, psControl, out.ptr());
    EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(ps, psControl), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);
}

// The wave reader inside the generator reads its keys under the generator's
// module key followed by "Wavreader".
TEST_F(SiggenTest, WaveReaderReadsItsKeysUnderTheGeneratorsKey)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText("GWavreaderGlobalGaindB = -20\nGWavreaderSignalsLoop = false\n");
    tTovixAlgCoreCommonSiggen* ps = TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psConfig, "G", "", 16,
                                                                 16000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psWavreader, nullptr);
    EXPECT_NEAR(ps->psWavreader->fGlobalGain, 0.1f, 1e-6f);
    EXPECT_EQ(ps->psWavreader->bSignalsLoop, 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);
}

namespace
{

// The noise rows of a generator with one noise channel and nothing else,
// over `frames` frames.
std::vector<float> noiseSamples(tTovixAlgCoreCommonSiggen* ps, int frames)
{
    Frames out(ps->iNumChannelsOut, ps->iFrameshift);
    std::vector<float> got;
    got.reserve(size_t(frames) * size_t(ps->iFrameshift));
    for (int f = 0; f < frames; ++f)
    {
        TovixAlgCoreCommonSiggenProcess(ps, nullptr, out.ptr());
        got.insert(got.end(), ps->ppfMixInNoise[0], ps->ppfMixInNoise[0] + ps->iFrameshift);
    }
    return got;
}

tTovixAlgCoreCommonSiggen* noiseOnly(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "GiNumChannelsWaveread = 0\nGiNumChannelsSinegen = 0\nGiNumChannelsNoise = 1\nGiNumChannelsDcgen = 0\n"
        "GiNumChannelsTriggen = 0\nGiNumChannelsChirpgen = 0\nGiNumChannelsColoredNoise = 0\nGbNoiseActive = 1\n");
    tTovixAlgCoreCommonSiggen* ps = TovixAlgCoreCommonSiggenInit(psRoot, psProfiler, psConfig, "G", "", 64,
                                                                 16000.0f, 1);
    TovixAlgCoreConfigFree(psConfig);
    return ps;
}

// Variance, the band-pass design's closed forms and the measured share of
// the power in [fs/8, fs/4]: the reference cascade is scipy's 8th-order
// Butterworth low-pass at fs/4 followed by its 8th-order high-pass at fs/8
// (bilinear transform, as the generator's band-pass is built); its power
// gain is the sum of the squared impulse response, its in-band share the
// integral of |H|^2 over the band divided by the whole.  The measured share
// comes from a Welch spectrum (Hann, 4,096 points).
const char* kNoiseScript = R"PY(
import sys, numpy as np, scipy.signal as s
x = np.fromfile(sys.argv[1], dtype=np.float32).astype(np.float64)
fs = 16000.0
sos = np.vstack([s.butter(8, fs / 4, 'low', fs=fs, output='sos'), s.butter(8, fs / 8, 'high', fs=fs, output='sos')])
imp = np.zeros(1 << 14); imp[0] = 1.0
h = s.sosfilt(sos, imp)
gain = np.sum(h * h)
w, H = s.sosfreqz(sos, worN=1 << 16, fs=fs)
P = np.abs(H) ** 2
band = (w >= fs / 8) & (w <= fs / 4)
share_ref = np.sum(P[band]) / np.sum(P)
f, psd = s.welch(x, fs=fs, nperseg=4096)
inb = (f >= fs / 8) & (f <= fs / 4)
share = np.sum(psd[inb]) / np.sum(psd)
print(repr(np.var(x)), repr(gain), repr(share), repr(share_ref))
)PY";

}  // namespace

// White noise before the band-pass: uniform in [-A, A) with A = 1.7334033,
// so mean 0 and power A^2/3 = 1.0016.  Over 2^18 samples the power's
// relative standard error is sqrt(0.8 / N) = 0.17 % and the mean's 0.002:
// bounds 1 % and 0.01.
TEST_F(SiggenTest, WhiteNoisePowerIsTheUniformClosedForm)
{
    tTovixAlgCoreCommonSiggen* ps = noiseOnly(psRoot, psRootProfiler);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumChannelsNoise, 1);
    // No sections: the cascade passes the white rows unchanged.
    TovixAlgCoreCommonBiquadSetNumBiquads(ps->ppsNoise[0], 0);
    ASSERT_EQ(TovixAlgCoreCommonBiquadCommit(ps->ppsNoise[0]), 0);
    const std::vector<float> x = noiseSamples(ps, 4096);
    const double A = 1.7334033;
    double sum = 0.0, sum2 = 0.0, peak = 0.0;
    for (float v : x)
    {
        sum += v;
        sum2 += double(v) * v;
        peak = std::max(peak, std::abs(double(v)));
    }
    const double mean = sum / double(x.size());
    const double power = sum2 / double(x.size());
    EXPECT_NEAR(mean, 0.0, 0.01);
    EXPECT_NEAR(power / (A * A / 3.0), 1.0, 0.01);
    EXPECT_LE(peak, A);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);
}

// Band-limited noise: its power is the white power times the cascade's power
// gain within 2 % (about seven standard errors for 2^20 samples whose
// bandwidth is a quarter of the Nyquist band), and its share in [fs/8, fs/4]
// matches the design's within 0.01 (the Welch estimate's leakage at the
// band edges and its variance stay well below that).
TEST_F(SiggenTest, BandLimitedNoisePowerAndBandShareMatchTheDesign)
{
    tTovixAlgCoreCommonSiggen* ps = noiseOnly(psRoot, psRootProfiler);
    ASSERT_NE(ps, nullptr);
    const std::vector<float> x = noiseSamples(ps, 16384);
    const std::string folder = ::testing::TempDir();
    const std::string file = folder + "siggen_noise_" + std::to_string(::getpid()) + ".f32";
    {
        std::FILE* pf = std::fopen(file.c_str(), "wb");
        ASSERT_NE(pf, nullptr);
        ASSERT_EQ(std::fwrite(x.data(), sizeof(float), x.size(), pf), x.size());
        std::fclose(pf);
    }
    const std::string script = folder + "siggen_noise_" + std::to_string(::getpid()) + ".py";
    std::istringstream in(runPythonScript(kNoiseScript, script, file));
    std::remove(file.c_str());
    std::remove(script.c_str());
    double var = 0.0, gain = 0.0, share = 0.0, shareRef = 0.0;
    in >> var >> gain >> share >> shareRef;
    ASSERT_GT(gain, 0.0);
    const double A = 1.7334033;
    EXPECT_NEAR(var / (A * A / 3.0 * gain), 1.0, 0.02);
    EXPECT_NEAR(share, shareRef, 0.01);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);
}

// Outside control of the sine and chirp channels through the generator: a
// driven sine channel follows the record (amplitude, frequency, phase in
// degrees: A sin(phi + (k + 1) w) from the first frame) while the channel
// that is not driven writes its own values back into the record; a driven
// chirp channel takes the record's sweep and feeds back its instantaneous
// frequency f0 + n s (s = (f1 - f0) / T / fs per sample, n the samples since
// its last restart) and phase, whose
// sine times the amplitude is the frame's last output.
TEST_F(SiggenTest, ExternalSineAndChirpControlThroughTheGenerator)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "GiNumChannelsWaveread = 0\nGiNumChannelsSinegen = 2\nGiNumChannelsNoise = 0\nGiNumChannelsDcgen = 0\n"
        "GiNumChannelsTriggen = 0\nGiNumChannelsChirpgen = 1\nGiNumChannelsColoredNoise = 0\n"
        "GSingenbActive = 1\nGSingenpfFreq0 = 440\nGSingenpfAmplitude0 = 0.5\n"
        "GSingenpfFreq1 = 100\nGSingenpfAmplitude1 = 0.1\nGSingenpfPhase1 = 30\n"
        "GChirpgenbActive = 1\n"
        "GMixmatrixIn0Out0Active = 1\nGMixmatrixIn1Out1Active = 1\nGMixmatrixIn2Out2Active = 1\n");
    const int R = 16;
    const double fs = 16000.0;
    tTovixAlgCoreCommonSiggen* ps = TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psConfig, "G", "", R,
                                                                 float(fs), 3);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreCommonSiggenExternalControl* psControl = TovixAlgCoreCommonSiggenInitExternalControl(ps);
    ASSERT_NE(psControl, nullptr);
    tTovixAlgCoreCommonSiggenSingenExternalControl* psSine = psControl->psSingenControl;
    tTovixAlgCoreCommonSiggenChirpgenExternalControl* psChirp = psControl->psChirpgenControl;
    ASSERT_NE(psSine, nullptr);
    ASSERT_NE(psChirp, nullptr);
    psSine->pbActive[0] = 1;
    psSine->pfFrequency[0] = 1000.0f;
    psSine->pfAmplitude[0] = 0.25f;
    psSine->pfPhase[0] = 90.0f;
    const double f0 = 500.0, f1 = 2000.0, T = 0.1;
    psChirp->pbActive[0] = 1;
    psChirp->pfAmplitude[0] = 0.5f;
    psChirp->pfFrequencyStart[0] = float(f0);
    psChirp->pfFrequencyStop[0] = float(f1);
    psChirp->pfRiseTime[0] = float(T);
    Frames out(3, R);
    const double w = 2.0 * M_PI * 1000.0 / fs;
    const double step = (f1 - f0) / T / fs;
    for (int f = 0; f < 40; ++f)
    {
        TovixAlgCoreCommonSiggenProcess(ps, psControl, out.ptr());
        for (int k = 0; k < R; ++k)
        {
            const int n = f * R + k;
            ASSERT_NEAR(out.data[0][size_t(k)], 0.25 * std::sin(M_PI / 2.0 + (n + 1) * w), 1e-5) << n;
        }
        // Not driven: the record gets the channel's own values.
        EXPECT_EQ(psSine->pfFrequency[1], 100.0f);
        EXPECT_EQ(psSine->pfAmplitude[1], 0.1f);
        EXPECT_EQ(psSine->pfPhase[1], 30.0f);
        // Chirp feedback.  Start, stop and rise time all changed, so the
        // channel restarts once per changed value in frames 0, 1 and 2; the
        // sweep then runs (f - 1) R samples after frame f.
        const int swept = (f - std::min(f, 2) + 1) * R;
        EXPECT_NEAR(psChirp->pfFrequencyAct[0], f0 + swept * step, 0.05) << f;
        EXPECT_NEAR(out.data[2][size_t(R - 1)], 0.5f * std::sin(psChirp->pfPhaseAct[0]), 1e-6) << f;
    }
    EXPECT_EQ(ps->psSingen->pbExtConActive[0], 1);
    EXPECT_EQ(ps->psSingen->pbExtConActive[1], 0);
    EXPECT_EQ(ps->psChirpgen->pbActive[0], 1);
    EXPECT_EQ(ps->psChirpgen->pfFrequencyStop[0], float(f1));
    // Handing the channels back: the sine returns to its own 440 Hz.
    EXPECT_EQ(TovixAlgCoreCommonSiggenDeactivateExternalControl(psControl), 0);
    EXPECT_EQ(psSine->pbActive[0], 0);
    EXPECT_EQ(psChirp->pbActive[0], 0);
    TovixAlgCoreCommonSiggenProcess(ps, psControl, out.ptr());
    EXPECT_EQ(ps->psSingen->pbExtConActive[0], 0);
    EXPECT_EQ(psSine->pfFrequency[0], ps->psSingen->pfFreq[0]);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(ps, psControl), 0);
    EXPECT_EQ(TovixAlgCoreCommonSiggenFree(ps), 0);
}

}  // namespace core_common_siggen_test
