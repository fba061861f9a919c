// The core with its medical family, from real configuration files: a 13 kHz
// carrier amplitude-modulated at 10 Hz enters medical input 0, the ME
// signal processing demodulates it (IQ amplitude) against the generator's
// two quadrature carriers of the previous frame at half the rate (SRC 2)
// and converts it back; the envelope at the enhanced medical input matches
// the closed form of the chain's own filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "core/common/sampleratecon.h"
#include "core/medsigpro/medsigpro.h"
#include "core_fixture.h"

namespace algcore_medsigpro_test
{

const double kPi = 3.14159265358979323846;
const int kF = 64;
const double kFs = 44100.0;

typedef std::complex<double> cd;

// Response of a cascade's editing tables (y = b x - a y) at f.
cd cascadeResponse(const tTovixAlgCoreCommonBiquad* ps, double f, double fs)
{
    const cd z1 = std::polar(1.0, -2.0 * kPi * f / fs);
    cd h = 1.0;
    for (int s = 0; s < ps->iNumBiquads; ++s)
    {
        const T_FLOAT* b = ps->ppfBiquadNumerator[s];
        const T_FLOAT* a = ps->ppfBiquadDenominator[s];
        h *= (double(b[0]) + double(b[1]) * z1 + double(b[2]) * z1 * z1) /
             (1.0 + double(a[0]) * z1 + double(a[1]) * z1 * z1);
    }
    return h;
}

// Response of the converter's stored cascade of rate r (y = b x + a y) at f.
cd converterResponse(int r, double f, double fs)
{
    const int n = TovixAlgCoreCommonSamplerateconTableSections(r);
    std::vector<std::vector<T_FLOAT>> num(n, std::vector<T_FLOAT>(3)), den(n, std::vector<T_FLOAT>(2));
    std::vector<T_FLOAT*> pn(n), pd(n);
    for (int s = 0; s < n; ++s)
    {
        pn[s] = num[s].data();
        pd[s] = den[s].data();
    }
    EXPECT_EQ(TovixAlgCoreCommonSamplerateconFillTable(r, pn.data(), pd.data()), 0);
    const cd z1 = std::polar(1.0, -2.0 * kPi * f / fs);
    cd h = 1.0;
    for (int s = 0; s < n; ++s)
        h *= (double(num[s][0]) + double(num[s][1]) * z1 + double(num[s][2]) * z1 * z1) /
             (1.0 - double(den[s][0]) * z1 - double(den[s][1]) * z1 * z1);
    return h;
}

std::string generatorKeys()
{
    std::string s;
    for (const char* pcCount : {"iNumChannelsWaveread", "iNumChannelsNoise", "iNumChannelsDcgen",
                                "iNumChannelsTriggen", "iNumChannelsChirpgen", "iNumChannelsColoredNoise"})
        s += std::string("Siggen") + pcCount + " = 0\n";
    s += "SiggeniNumChannelsSinegen = 2\nSiggenMixmatrixActive = 1\n"
         "SiggenMixmatrixIn0Out0Active = 1\nSiggenMixmatrixIn1Out1Active = 1\n"
         "SiggenSingenpfFreq0 = 13000\nSiggenSingenpfFreq1 = 13000\nSiggenSingenpfPhase1 = 90\n";
    return s;
}

}  // namespace algcore_medsigpro_test

TEST(AlgcoreMedsigpro, AmCarrierEnvelopeThroughTheCoreMatchesTheClosedForm)
{
    using namespace algcore_medsigpro_test;
    TestCore c;
    const std::string mesigpro =
        "iNumMe = 1\niNumModIn = 0\niNumSppIn = 0\niNumModOut = 2\n"
        "bMEPreproEnabled = 1\nbSRCEnabled = 1\niDownSampleFactor = 2\nbSignalgeneratorEnabled = 1\n"
        "PreproTimeDemodpeDemodulationType[0] = 2\n"
        "PreproModulationSigSelSelectSignal0_0 = 1\nPreproModulationSigSelSelectChannel0_0 = 0\n"
        "PreproModulationSigSelSelectSignal1_0 = 1\nPreproModulationSigSelSelectChannel1_0 = 1\n" +
        generatorKeys();
    ASSERT_TRUE(c.start({{"parameters.ini", "bMedsigproEnabled = true\nfSampleRate = 44100\niFrameshift = 64\n"
                                            "iNumMedIn = 1\niNumMedOut = 2\niNumAuxLspOut = 1\niNumAuxMicIn = 1\n"},
                         {"medsigpro.ini", "bSigenhEnabled = 1\nbMesigproEnabled = 1\n"},
                         {"medsigpro_mesigpro.ini", mesigpro}}));
    tTovixAlgCoreMedsigpro* ps = c.core->psMedsigpro;
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigenh, nullptr);
    tTovixAlgCoreMedsigproMesigpro* psMe = ps->psSigenh->psMesigpro;
    ASSERT_NE(psMe, nullptr);
    ASSERT_NE(psMe->psMePrepro, nullptr);
    ASSERT_NE(psMe->psSiggen, nullptr);
    ASSERT_TRUE(psMe->bSRCEnabled);
    EXPECT_EQ(psMe->iFrameshiftLow, 32);
    tTovixAlgCoreMedsigproMesigproPreproDemodulation* psDemod = psMe->psMePrepro->psDemodulation;
    ASSERT_NE(psDemod, nullptr);
    ASSERT_NE(psDemod->psAntiAliasI, nullptr);

    const double fc = 13000.0, fm = 10.0, A = 0.8, m = 0.4, phi = 1.1;
    const int iFrames = int(5.0 * kFs) / kF;
    std::vector<double> y;
    const tTovixAlgCoreMainSignals& s = c.core->sMainSignals;
    for (int f = 0; f < iFrames; ++f)
    {
        for (int k = 0; k < kF; ++k)
        {
            const double i = f * kF + k;
            s.ppfMedIn[0][k] = float(A * std::cos(2.0 * kPi * fc * i / kFs + phi) *
                                     (1.0 + m * std::cos(2.0 * kPi * fm * i / kFs)));
        }
        TovixAlgCoreProcess(c.core.get());
        y.insert(y.end(), ps->ppfMedInEnh[0], ps->ppfMedInEnh[0] + kF);
        for (int k = 0; k < kF; ++k)
            ASSERT_TRUE(std::isfinite(s.ppfMedOut[0][k]));
    }
    // The chain's linear part at 0 and fm: anti-alias cascade and converter
    // at the high rate, the four low-pass cascades at the low rate, the
    // hold (half a sample) and the converter on the way up.
    auto chain = [&](double f) {
        cd h = cascadeResponse(psDemod->psAntiAliasI, f, kFs) * converterResponse(2, f, kFs);
        for (int k = 0; k < TOVIX_DEMOD_NUM_CASCADES; ++k)
            h *= cascadeResponse(psDemod->pppsBiquadMe[0][k], f, kFs / 2);
        return h * converterResponse(2, f, kFs) * std::polar(1.0, -kPi * f / kFs);
    };
    const cd h0 = chain(0.0), hm = chain(fm);
    const int iFrom = int(2.0 * kFs), iCount = int(2.0 * kFs);
    double dMean = 0.0, a = 0.0, b = 0.0;
    for (int n = iFrom; n < iFrom + iCount; ++n)
    {
        const double w = 2.0 * kPi * fm * n / kFs;
        dMean += y[n];
        a += y[n] * std::cos(w);
        b += y[n] * std::sin(w);
    }
    dMean /= iCount;
    const double dAmp = 2.0 * std::hypot(a, b) / iCount, dPhase = std::atan2(-b, a);
    const double dMeanDb = 20.0 * std::log10(dMean / (A / 2 * std::abs(h0)));
    const double dAmpDb = 20.0 * std::log10(dAmp / (A / 2 * m * std::abs(hm)));
    const double dPhaseDeg = std::remainder(dPhase - std::arg(hm), 2.0 * kPi) * 180.0 / kPi;
    std::printf("envelope: mean %.6f (closed form %.6f, %.3f dB), 10 Hz %.6f (%.6f, %.3f dB) at %.2f deg (%.2f, "
                "%.3f deg)\n",
                dMean, A / 2 * std::abs(h0), dMeanDb, dAmp, A / 2 * m * std::abs(hm), dAmpDb, dPhase * 180 / kPi,
                std::arg(hm) * 180 / kPi, dPhaseDeg);
    EXPECT_NEAR(dMeanDb, 0.0, 0.1);
    EXPECT_NEAR(dAmpDb, 0.0, 0.1);
    EXPECT_NEAR(dPhaseDeg, 0.0, 1.0);
    // The enhancement's medical outputs are the generator's carriers.
    double dCarrier = 0.0;
    for (int k = 0; k < kF; ++k)
        dCarrier = std::max(dCarrier, double(std::fabs(s.ppfMedOut[1][k])));
    EXPECT_GT(dCarrier, 0.5);
}

// The cardiology and the localisation switched on in "medsigpro.ini" run in
// the core's frames: with the enhancement off both see the core's medical
// inputs (the cardiology at the full rate through its default selection,
// the localisation without conversion), the localisation's coils are the
// silent excitation, and the cardiology's silent outputs leave the medical
// outputs and the auxiliary loudspeakers at zero.
TEST(AlgcoreMedsigpro, CardiologyAndLocalisationRunInTheCoresFrames)
{
    using namespace algcore_medsigpro_test;
    TestCore c;
    ASSERT_TRUE(c.start({{"parameters.ini", "bMedsigproEnabled = true\nfSampleRate = 44100\niFrameshift = 64\n"
                                            "iNumMedIn = 2\niNumMedOut = 2\niNumAuxLspOut = 1\niNumAuxMicIn = 1\n"},
                         {"medsigpro.ini", "bCardioEnabled = 1\nbLocEnabled = 1\n"},
                         {"medsigpro_cardio.ini", "bCardSigProEnabled = 1\n"},
                         {"localization.ini", "bKalmanEnabled = true\n"},
                         {"arraygeometry.ini", "piResPoints0 = 2\npiResPoints1 = 2\npiResPoints2 = 2\n"}}));
    tTovixAlgCoreMedsigpro* ps = c.core->psMedsigpro;
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psCardio, nullptr);
    ASSERT_NE(ps->psLoc, nullptr);
    const tTovixAlgCoreMainSignals& s = c.core->sMainSignals;
    for (int f = 0; f < 20; ++f)
    {
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < kF; ++k)
                s.ppfMedIn[i][k] = float(std::sin(0.01 * (i + 1) * (f * kF + k)));
        TovixAlgCoreProcess(c.core.get());
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < kF; ++k)
            {
                ASSERT_EQ(ps->psCardio->ppfCardioMedIn[i][k], s.ppfMedIn[i][k]) << f << " " << i << " " << k;
                ASSERT_EQ(ps->psLoc->ppfSRCOutMedSig[i][k], s.ppfMedIn[i][k]) << f << " " << i << " " << k;
                ASSERT_EQ(ps->psLoc->ppfSRCOutExcSig[i][k], 0.0f);
                ASSERT_EQ(s.ppfMedOut[i][k], 0.0f);
            }
        for (int k = 0; k < kF; ++k)
            ASSERT_EQ(s.ppfAuxLspOut[0][k], 0.0f);
        for (int t = 0; t < ps->psLoc->iNumTargets; ++t)
            for (int m = 0; m < 6; ++m)
                ASSERT_TRUE(std::isfinite(ps->psLoc->ppfSrcEstEnh[t][m]));
    }
}
