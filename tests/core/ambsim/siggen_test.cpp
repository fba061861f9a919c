// Signal generation: the subband gain control against a float64 model
// (cluster cases, time and frequency smoothing, linear and dB), the power of
// the shaped noise, the switches that leave silence or the ambiance signals,
// the checks of the keys, and the generated noise's power per third octave
// against the reference's (printed).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ambsim_fixture.h"
#include "core/ambsim/ambsig.h"
#include "core/ambsim/prepostproc.h"
#include "core/ambsim/siggen.h"
#include "core/runtime/message.h"

namespace core_ambsim_siggen_test {

namespace
{

typedef tTovixAlgCoreAmbsimSiggen tSiggen;
typedef tTovixAlgCoreAmbsimSiggenSubgain tSubgain;

const int kF = 16;
const float kFs = 16000.0f;
const int kN = 64;
const int kBins = kN / 2 + 1;

class SiggenTest : public AmbsimTest
{
protected:
    tSiggen* make(const std::string& ini, int iLsp, int iMic)
    {
        return TovixAlgCoreAmbsimSiggenInit(psRoot, psRootProfiler, loadAmbsimIni(ini), "Siggen",
                                            "Signal analysis and generation", "Ambsim", kF, kFs, kN, iLsp, iMic);
    }
};

// Reference spectra of a frame: magnitudes between 0.05 and 1.5 that move
// from frame to frame.
void fillReferences(TestRows<tTovixAlgCoreComplex>& r, int t)
{
    for (size_t i = 0; i < r.data.size(); ++i)
        for (int k = 0; k < kBins; ++k)
        {
            const float m = 0.05f + 0.7f * (1.0f + std::sin(0.3f * k + 1.7f * i + 0.11f * t));
            const float p = 0.5f * k + 0.9f * t;
            r.data[i][k] = {m * std::cos(p), m * std::sin(p)};
        }
}

}  // namespace

// The subband gain control's envelopes within 1e-4 (relative) of the model.
TEST_F(SiggenTest, SubbandGainMatchesFloat64Model)
{
    struct Case
    {
        const char* name;
        int iMic, iLsp;
        std::string keys;
    };
    const Case cases[] = {
        {"three references, five loudspeakers, two clusters, both stages", 3, 5,
         "iNumCluster = 2\nbRefTimeSmoothEnabled = true\nfSmoothingBetaTime = 0.8\nbRefFreqSmoothEnabled = true\n"},
        {"in dB, one time stage", 4, 4,
         "iNumCluster = 3\nbRefTimeSmoothEnabled = true\niTimeSmoothingOrder = 1\niTimeSmoothingLinOrLog = 1\n"
         "bRefFreqSmoothEnabled = true\nfSmoothingBetaFreqLower = 0.3\nfSmoothingBetaFreqUpper = 0.6\n"},
        {"no smoothing, one cluster", 2, 3, ""},
    };
    const int T = 60;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string ini;
        size_t from = 0;
        while (from < c.keys.size())
        {
            const size_t to = c.keys.find('\n', from);
            ini += "AmbsimSiggenSubgain" + c.keys.substr(from, to - from + 1);
            from = to + 1;
        }
        tSubgain* ps = TovixAlgCoreAmbsimSiggenSubgainInit(psRoot, psRootProfiler, loadAmbsimIni(ini), "Subgain",
                                                          "Subband gain control", "AmbsimSiggen", kF, kFs, kN,
                                                          c.iMic, c.iLsp);
        ASSERT_NE(ps, nullptr);
        const std::string file = m_folder + "subgain.txt";
        std::ofstream out(file);
        out.precision(9);
        out << c.iMic << " " << c.iLsp << " " << ps->iNumCluster << " " << kBins << " " << T << " "
            << ps->iTimeSmoothingOrder << " " << ps->iTimeSmoothingLinOrLog << " " << int(ps->bRefTimeSmoothEnabled)
            << " " << int(ps->bRefFreqSmoothEnabled) << " " << ps->fSmoothingBetaTime << " "
            << ps->fSmoothingBetaFreqLower << " " << ps->fSmoothingBetaFreqUpper << "\n";
        TestRows<tTovixAlgCoreComplex> r(c.iMic, kBins);
        TestRows<tTovixAlgCoreComplex> noise(c.iLsp, kBins, {1.0f, 0.0f});
        TestRows<tTovixAlgCoreComplex> y(c.iLsp, kBins);
        for (int t = 0; t < T; ++t)
        {
            fillReferences(r, t);
            TovixAlgCoreAmbsimSiggenSubgainProcess(ps, r.ptr(), noise.ptr(), y.ptr());
            for (int i = 0; i < c.iMic; ++i)
                for (int k = 0; k < kBins; ++k)
                    out << r.data[i][k].re << " " << r.data[i][k].im << " ";
            out << "\n";
            for (int l = 0; l < c.iLsp; ++l)
                for (int k = 0; k < kBins; ++k)
                    out << y.data[l][k].re << " ";
            out << "\n";
        }
        out.close();
        const std::string printed = runReference("subgain_ref.py", file);
        ASSERT_FALSE(printed.empty());
        std::cout << c.name << ": largest relative difference to the model " << printed;
        EXPECT_LT(std::stod(printed), 1e-4) << printed;
        EXPECT_EQ(TovixAlgCoreAmbsimSiggenSubgainFree(ps), 0);
    }
}

// The Part's cluster example: references {0, 1} and {2}; loudspeakers
// {0, 1, 2} follow the first envelope, {3, 4} the second.
TEST_F(SiggenTest, ClustersOfThreeReferencesAndFiveLoudspeakers)
{
    tSubgain* ps = TovixAlgCoreAmbsimSiggenSubgainInit(psRoot, psRootProfiler,
                                                      loadAmbsimIni("AmbsimSiggenSubgainiNumCluster = 2\n"), "Subgain",
                                                      "Subband gain control", "AmbsimSiggen", kF, kFs, kN, 3, 5);
    ASSERT_NE(ps, nullptr);
    TestRows<tTovixAlgCoreComplex> r(3, kBins);
    const float mags[3] = {1.0f, 3.0f, 10.0f};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < kBins; ++k)
            r.data[i][k] = {0.0f, -mags[i]};
    TestRows<tTovixAlgCoreComplex> noise(5, kBins, {1.0f, 1.0f});
    TestRows<tTovixAlgCoreComplex> y(5, kBins);
    TovixAlgCoreAmbsimSiggenSubgainProcess(ps, r.ptr(), noise.ptr(), y.ptr());
    const float expected[5] = {2.0f, 2.0f, 2.0f, 10.0f, 10.0f};
    for (int l = 0; l < 5; ++l)
        for (int k = 0; k < kBins; ++k)
        {
            EXPECT_EQ(y.data[l][k].re, expected[l]) << l;
            EXPECT_EQ(y.data[l][k].im, expected[l]) << l;
        }
    EXPECT_EQ(TovixAlgCoreAmbsimSiggenSubgainFree(ps), 0);
}

// Shaped noise over a constant envelope e: G_k = N_k e, so
// E|G_k|^2 / e^2 = E|N_k|^2.  The noise generator draws every part as
// u a with u uniform in [-sqrt 3, sqrt 3) (E u^2 = 1) and
// a = sqrt(iFftSize / iFrameshift); the inner bins carry a / sqrt 2 in the
// real and in the imaginary part, the first and the last bin a in the real
// part alone.  Every bin therefore has E|N_k|^2 = a^2 = iFftSize / iFrameshift:
// the power ratio 4 (10 log10 4 = 6.02 dB) for an FFT of four frame shifts,
// 2 (3.01 dB) for two: the ratio is 4 as a power ratio, not 4 dB (no
// stage of the chain gives 4 dB); the tolerance is 0.2 dB.  The envelope stays e
// through both time stages (from 0, they converge geometrically; the first
// 200 frames are left out), the ramped smoothing along the bins (a constant
// is its fixed point) and the dB path.  Checked per bin (first, inner, last)
// and over all bins, over 20 000 frames, and the output is the selection's
// default (shaped noise), never the ambiance spectra.
TEST_F(SiggenTest, ShapedNoisePowerIsFftSizeOverFrameShift)
{
    struct Case
    {
        const char* keys;
        int iFrameshift;
    };
    const Case cases[] = {
        {"", kF},
        {"AmbsimSiggenSubgainbRefTimeSmoothEnabled = true\nAmbsimSiggenSubgainbRefFreqSmoothEnabled = true\n", kF},
        {"AmbsimSiggenSubgainbRefTimeSmoothEnabled = true\nAmbsimSiggenSubgainbRefFreqSmoothEnabled = true\n"
         "AmbsimSiggenSubgainiTimeSmoothingLinOrLog = 1\n",
         kF},
        {"", kN / 2},
    };
    const float fEnv = 0.5f;
    const int T = 20000, iSkip = 200;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.keys) + " frame shift " + std::to_string(c.iFrameshift));
        tSiggen* ps = TovixAlgCoreAmbsimSiggenInit(psRoot, psRootProfiler, loadAmbsimIni(c.keys), "Siggen",
                                                   "Signal analysis and generation", "Ambsim", c.iFrameshift, kFs,
                                                   kN, 2, 2);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psSignalsel, nullptr);
        TestRows<tTovixAlgCoreComplex> amb(2, kBins, {9.0f, 9.0f});
        TestRows<tTovixAlgCoreComplex> ref(2, kBins, {0.0f, fEnv});
        TestRows<tTovixAlgCoreComplex> y(2, kBins);
        std::vector<double> power(kBins, 0.0);
        for (int t = 0; t < T + iSkip; ++t)
        {
            TovixAlgCoreAmbsimSiggenProcess(ps, amb.ptr(), ref.ptr(), y.ptr());
            if (t < iSkip)
                continue;
            for (int l = 0; l < 2; ++l)
                for (int k = 0; k < kBins; ++k)
                {
                    ASSERT_NE(y.data[l][k].re, 9.0f);
                    power[k] += double(y.data[l][k].re) * y.data[l][k].re +
                                double(y.data[l][k].im) * y.data[l][k].im;
                }
        }
        const double dExpectedDb = 10.0 * std::log10(double(kN) / c.iFrameshift);
        double dSum = 0.0;
        for (int k = 0; k < kBins; ++k)
        {
            dSum += power[k];
            if (k == 0 || k == kBins / 2 || k == kBins - 1)
            {
                const double dBinDb = 10.0 * std::log10(power[k] / (2.0 * T) / (fEnv * fEnv));
                EXPECT_NEAR(dBinDb, dExpectedDb, 0.2) << "bin " << k;
            }
        }
        const double dRatioDb = 10.0 * std::log10(dSum / (2.0 * T * kBins) / (fEnv * fEnv));
        std::cout << "E|G|^2 / envelope^2 = " << dRatioDb << " dB (closed form " << dExpectedDb << " dB)\n";
        EXPECT_NEAR(dRatioDb, dExpectedDb, 0.2);
        EXPECT_EQ(TovixAlgCoreAmbsimSiggenFree(ps), 0);
    }
}

TEST_F(SiggenTest, SwitchesGiveSilenceOrTheAmbianceSignals)
{
    struct Case
    {
        const char* ini;
        bool bSilent;  // else the output equals the ambiance spectra
    };
    const Case cases[] = {
        {"AmbsimSiggenbSubgainEnabled = false\n", true},
        {"AmbsimSiggenbNoisegenEnabled = false\n", false},
        {"AmbsimSiggenbNoisegenEnabled = false\nAmbsimSiggenbSubgainEnabled = false\n", false},
        {"AmbsimSiggenNoisegenbActive = false\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        tSiggen* ps = make(c.ini, 3, 2);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->bSignalselEnabled, ps->bNoisegenEnabled);
        EXPECT_EQ(ps->psSignalsel != nullptr, ps->bNoisegenEnabled != 0);
        TestRows<tTovixAlgCoreComplex> amb(3, kBins);
        for (int l = 0; l < 3; ++l)
            for (int k = 0; k < kBins; ++k)
                amb.data[l][k] = {float(l + k), -float(k)};
        TestRows<tTovixAlgCoreComplex> ref(2, kBins, {1.0f, 1.0f});
        TestRows<tTovixAlgCoreComplex> y(3, kBins, {5.0f, 5.0f});
        TovixAlgCoreAmbsimSiggenProcess(ps, amb.ptr(), ref.ptr(), y.ptr());
        for (int l = 0; l < 3; ++l)
            for (int k = 0; k < kBins; ++k)
            {
                EXPECT_EQ(y.data[l][k].re, c.bSilent ? 0.0f : amb.data[l][k].re);
                EXPECT_EQ(y.data[l][k].im, c.bSilent ? 0.0f : amb.data[l][k].im);
            }
        EXPECT_EQ(TovixAlgCoreAmbsimSiggenFree(ps), 0);
    }
}

TEST_F(SiggenTest, KeysOutsideTheirRangesAreCorrected)
{
    struct Case
    {
        const char* ini;
        const char* message;  // null: none expected
        int iOrder, iLinOrLog, iClusters;
    };
    const Case cases[] = {
        {"AmbsimSiggenSubgainiTimeSmoothingOrder = 0\n",
         "The smoothing order is not within the given range! Set smoothing order to 2.", 2, 0, 1},
        {"AmbsimSiggenSubgainiTimeSmoothingLinOrLog = 3\n",
         "The parameter iTimeSmoothingLinOrLog should be either 0 or 1! Set to 0.", 2, 0, 1},
        {"AmbsimSiggenSubgainiNumCluster = 0\n", "The number of clusters must be at least 1!", 2, 0, 1},
        {"AmbsimSiggenSubgainiNumCluster = -4\n", "The number of clusters must be at least 1!", 2, 0, 1},
        {"AmbsimSiggenSubgainiNumCluster = 9\n", nullptr, 2, 0, 2},  // limited to the references
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ini);
        MessageCapture messages;
        tSiggen* ps = make(c.ini, 3, 2);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psSubgain, nullptr);
        if (c.message != nullptr)
        {
            EXPECT_EQ(messages.count(c.message, TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        }
        EXPECT_EQ(ps->psSubgain->iTimeSmoothingOrder, c.iOrder);
        EXPECT_EQ(ps->psSubgain->iTimeSmoothingLinOrLog, c.iLinOrLog);
        EXPECT_EQ(ps->psSubgain->iNumCluster, c.iClusters);
        TestRows<tTovixAlgCoreComplex> amb(3, kBins);
        TestRows<tTovixAlgCoreComplex> ref(2, kBins, {1.0f, 0.0f});
        TestRows<tTovixAlgCoreComplex> y(3, kBins);
        TovixAlgCoreAmbsimSiggenProcess(ps, amb.ptr(), ref.ptr(), y.ptr());
        for (int l = 0; l < 3; ++l)
            for (int k = 0; k < kBins; ++k)
                ASSERT_TRUE(std::isfinite(y.data[l][k].re) && std::isfinite(y.data[l][k].im));
        EXPECT_EQ(TovixAlgCoreAmbsimSiggenReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreAmbsimSiggenFree(ps), 0);
    }
}

}  // namespace core_ambsim_siggen_test

namespace core_ambsim_siggen_test {

// The generated noise follows the reference's spectral power: reference
// wave file -> analysis -> subband gain on white noise -> synthesis, the
// third-octave Welch PSD of the result against the reference's (scipy).
// The whole power holds within 0.2 dB and every band at least one filterbank
// bin wide within 1 dB.  The narrow bands below about 750 Hz (fewer than
// 30 Hz at 126 Hz, against 172 Hz bins) cannot be compared with the
// reference's own PSD: the noise follows the reference's magnitude per bin,
// so its PSD is the reference's averaged over a bin, and the reference's
// scatter inside the bin shows as about 1 dB (printed).  Against the
// reference's PSD averaged over one bin every band, the narrow ones too,
// holds within 1 dB (measured 0.42 dB).
TEST_F(SiggenTest, GeneratedNoiseHasTheReferencesPowerPerThirdOctave)
{
    const int F = 64, N = 256, B = N / 2 + 1;
    const float fs = 44100.0f;
    const int T = 2000;
    ASSERT_EQ(runReference("ambsig_ref.py", "write " + m_dir.path().toStdString() + " " + std::to_string(T * F)),
              "ok\n");
    const std::string ini = "AmbsimAmbsigWavreaderRefFileName0 = " + m_folder + "ref0.wav\n" +
                            "AmbsimAmbsigbWavreaderLoudspeakerEnabled = false\n";
    const tTovixAlgCoreConfig* psConfig = loadAmbsimIni(ini);
    tTovixAlgCoreAmbsimAmbsig* psAmbsig = TovixAlgCoreAmbsimAmbsigInit(psRoot, psRootProfiler, psConfig, "Ambsig",
                                                                      "Ambiance signals", "Ambsim", F, fs, N, 1, 1);
    tSiggen* ps = TovixAlgCoreAmbsimSiggenInit(psRoot, psRootProfiler, psConfig, "Siggen",
                                               "Signal analysis and generation", "Ambsim", F, fs, N, 1, 1);
    tTovixAlgCoreAmbsimPostproc* psPost = TovixAlgCoreAmbsimPostprocInit(psRoot, psRootProfiler, F, fs, N, 1);
    ASSERT_NE(psAmbsig, nullptr);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(psPost, nullptr);
    TestRows<tTovixAlgCoreComplex> amb(1, B), ref(1, B), y(1, B);
    TestRows<float> out(1, F);
    std::string text = m_folder + "ref0.wav " + std::to_string(4 * N) + " " + std::to_string(N) + "\n";
    for (int t = 0; t < T; ++t)
    {
        TovixAlgCoreAmbsimAmbsigProcess(psAmbsig, amb.ptr(), ref.ptr());
        TovixAlgCoreAmbsimSiggenProcess(ps, amb.ptr(), ref.ptr(), y.ptr());
        TovixAlgCoreAmbsimPostprocProcess(psPost, y.ptr(), out.ptr());
        for (int n = 0; n < F; ++n)
        {
            char acValue[32];
            std::snprintf(acValue, sizeof(acValue), "%.8g ", out.data[0][n]);
            text += acValue;
        }
    }
    const std::string file = m_folder + "generated.txt";
    std::ofstream(file) << text;
    const std::string printed = runReference("siggen_psd_ref.py", file);
    ASSERT_FALSE(printed.empty());
    std::istringstream in(printed);
    double dWorst = NAN, dWhere = NAN, dWorstWide = NAN, dWhereWide = NAN, dWhole = NAN, dWorstBin = NAN,
           dWhereBin = NAN;
    in >> dWorst >> dWhere >> dWorstWide >> dWhereWide >> dWhole >> dWorstBin >> dWhereBin;
    ASSERT_FALSE(in.fail()) << printed;
    std::cout << "generated noise against the reference: largest third-octave deviation " << dWorst << " dB at "
              << dWhere << " Hz; over bands at least a bin wide " << dWorstWide << " dB at " << dWhereWide
              << " Hz; whole power " << dWhole << " dB; against the reference averaged over a bin " << dWorstBin
              << " dB at " << dWhereBin << " Hz\n";
    EXPECT_LT(std::fabs(dWhole), 0.2);
    EXPECT_LT(std::fabs(dWorstWide), 1.0);
    EXPECT_LT(std::fabs(dWorstBin), 1.0);
    EXPECT_TRUE(std::isfinite(dWorst));
    EXPECT_EQ(TovixAlgCoreAmbsimPostprocFree(psPost), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimSiggenFree(ps), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(psAmbsig), 0);
}

}  // namespace core_ambsim_siggen_test
