// Echo canceller: configuration from a real "speechenh_icc.ini", derived
// constants, sizes and their limits, shadow-subband lists, reset and free.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <complex>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <random>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "echocanc_fixture.h"
#include "test_support.h"

#ifdef TOVIX_TEST_HAVE_SPEEXDSP
#include <speex/speex_echo.h>

namespace core_speechenh_icc_feedbackest_echocanc_test {
#endif

namespace
{

// Every "EC..." key with its default, written as a configuration file
// writes it (blanks inside keys are removed by the reader).
const char* const kIniText =
    "% ICC configuration: echo cancellation\n"
    "Active Echo Subtraction                 = true\n"
    "Enabled EC Delay Estimation             = true\n"
    "Enabled EC Convolution                  = true\n"
    "Enabled EC Adaptation                   = true\n"
    "Enabled EC Stepsize Comp                = true\n"
    "Enabled EC Noiseest                     = true\n"
    "Enabled EC Rad                          = true\n"
    "Enabled EC Projection Filter            = false\n"
    "Enabled EC Shadow Filters               = true\n"
    "Enabled EC Coupling Factors             = true\n"
    "Enabled EC Stepsize Control             = true\n"
    "Enabled EC Enclosure Dislocation Detection = true\n"
    "Enabled EC Local Speech Detection       = true\n"
    "Active EC Convolution                   = true\n"
    "Active EC Adaptation                    = true\n"
    "Active EC Stepsize Comp                 = true\n"
    "Active EC Noiseest                      = true\n"
    "Active EC Rad                           = true\n"
    "Active EC Projection Filter             = false\n"
    "Active EC Delay Estimation              = true\n"
    "Active EC Shadow Filters                = true\n"
    "Active EC Coupling Factors              = true\n"
    "Active EC Stepsize Control              = true\n"
    "Active EC Enclosure Dislocation Detection = true\n"
    "Active EC Frequency Smoothing Residual Echo = true\n"
    "Active EC Soft Room Change Detection    = false\n"
    "Active EC Hard Room Change Detection    = true\n"
    "Active EC Local Speech Detection        = true\n"
    "Active EC Residualecho Estimation       = true\n"
    "EC Operation Bandwidth                  = 8000\n"
    "EC Imp Resp Length In Ms                = 30\n"
    "EC Rad Min Snr In Db                    = 4\n"
    "EC Rad Min Active Subbands In Percent   = 50\n"
    "EC Time Const Sm Mag dB per Second      = 300\n"
    "EC Rising Tim Const Coupling dB per Second = 1.5\n"
    "EC Falling Tim Const Coupling dB per Second = -35\n"
    "EC Rising Tim Const Coupling Mic dB per Second = 1.5\n"
    "EC Falling Tim Const Coupling Mic dB per Second = -35\n"
    "EC Coupling Factors Mic Ini In dB       = 0\n"
    "EC Coupling Factors Lsp Ini In dB       = 0\n"
    "EC Freq Decay Param In dB per Hertz     = 0.1\n"
    "EC Coupling Snr In dB                   = 2.3\n"
    "EC Subband Limit In Hz                  = 1100\n"
    "EC Smooth Delay In dB per Second        = 3000\n"
    "EC Decay Constant In dB                 = -0.04\n"
    "EC Num Subbands Shadow Filters          = 10\n"
    "EC Shadow Filters Stepsize              = 1\n"
    "EC Remote Noise Threshold In dB         = -80\n"
    "EC Remote Noise Inc In dB per Second    = 1\n"
    "EC Remote Noise Dec In dB per Second    = -12\n"
    "EC Noise Threshold In dB                = -80\n"
    "EC Noise Inc In dB per Second           = 1\n"
    "EC Noise Dec In dB per Second           = -12\n"
    "EC Soft Enclosure Change Const In dB    = 4\n"
    "EC Soft Enclosure Change Increment      = 3\n"
    "EC Soft Enclosure Num Frames            = 6\n"
    "EC Soft Enclosure Num Subbands In Percent = 40\n"
    "EC Soft Enclosure Change Multiplicative In dB Per Second = 25\n"
    "EC Max Coupling Factors Value In dB     = 40\n"
    "EC Max Error Coupling Factors Value In dB = 0\n"
    "EC Soft Threshold Factor                = -3\n"
    "EC Hard Enclosure Change Const In dB    = 6\n"
    "EC Hard Enclosure Change Increment      = 10\n"
    "EC Hard Enclosure Num Frames            = 3\n"
    "EC Hard Enclosure Num Subbands In Percent = 50\n"
    "EC Hard Threshold Factor                = 150\n"
    "EC Shadow Filters Reset Const In dB     = 4\n"
    "EC T60 Time In Milliseconds             = 300\n"
    "EC Num Melbands                         = 10\n"
    "EC Max Distance In dB                   = 16\n"
    "EC Noise Est Constant In dB             = 10\n"
    "EC Smooth Const Delta In dB             = 0.5\n"
    "EC Smooth Const Wt In dB                = 0\n"
    "EC Echo Over Est No Speech In dB        = 20\n"
    "EC Echo Over Est No Speech Threshold    = 0.01\n"
    "EC Echo Over Est Partial In dB          = 1\n"
    "EC Echo Over Est Partial Threshold      = 4\n"
    "EC Echo Over Est Full In dB             = 35\n"
    "EC Echo Over Est Full Threshold         = 0.01\n"
    "EC Increment Constant Error Counter     = 2\n"
    "EC Decrement Constant Error Counter     = 1\n"
    "EC Max Errors                           = 10\n"
    "EC Max Delta Input Output dB            = 5\n"
    "EC Coupling Lsp Mic Start Value After Reset dB = 0\n"
    "EC Coupling Mic Start Value After Reset dB = 0\n"
    "EC Attenuation Constant In dB per Second = 1000\n"
    "EC Emergancy Threshold                  = 1000\n";

class EchocancConfigTest : public EchocancTest
{
protected:
    void SetUp() override
    {
        EchocancTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(m_folder));
    }
    void TearDown() override
    {
        m_config.reset();
        EchocancTest::TearDown();
    }
    // Writes the file, loads it through the reader and makes the module.
    tTovixAlgCoreSpeechenhIccEchocanc* initFromText(const std::string& text, int iFftSize = 256,
                                                   int iCallerSubbands = -1, int M = 2, int R = 2)
    {
        writeFileBytes(m_folder + "speechenh_icc.ini", text);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_icc.ini");
        EXPECT_NE(psConfig, nullptr);
        tTovixAlgCoreSpeechenhIccEchocanc* ps =
            make(psConfig, 16000.0f, iFftSize, 64, iCallerSubbands < 0 ? iFftSize / 2 + 1 : iCallerSubbands, M, R);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
};

TEST_F(EchocancConfigTest, DefaultsFromARealFileGiveTheDerivedTable)
{
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccEchocanc* ps = initFromText(kIniText);
    ASSERT_NE(ps, nullptr) << messages.dump();
    EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0) << messages.dump();
    EXPECT_EQ(ps->iNumSubbands, 129);
    EXPECT_EQ(ps->iImpRespLengthInFrames, 8);
    EXPECT_EQ(ps->iRadMinActiveSubbands, 64);
    EXPECT_EQ(ps->iDelayEstNumSubbandsPerFrame, 14);
    EXPECT_EQ(ps->iNumSubbandsShadowFilters, 10);
    // Closed forms at fs 16 kHz, N 64, FFT 256 (float32 values to 1e-6).
    const double N_fs = 64.0 / 16000.0;
    struct Case
    {
        const char* name;
        double got;
        double expected;
    } cases[] = {
        {"fSoftEnclosureMaxIncrementPerFrame", ps->fSoftEnclosureMaxIncrementPerFrame, 12.0},
        {"fSoftEnclosureThreshold", ps->fSoftEnclosureThreshold, 72.0},
        {"fHardEnclosureMaxIncrementPerFrame", ps->fHardEnclosureMaxIncrementPerFrame, 50.0},
        {"fHardEnclosureThreshold", ps->fHardEnclosureThreshold, 150.0},
        {"fT60Decay", ps->fT60Decay, 0.912011},
        {"fAttenuationConstant", ps->fAttenuationConstant, 0.630957},
        {"fFreqDecayParam", ps->fFreqDecayParam, 0.486968},
        {"fSmoothingConstSmMag", ps->fSmoothingConstSmMag, 1.0 - std::pow(10.0, -300.0 / 20.0 * N_fs)},
        {"fRisingTimConstCoupling", ps->fRisingTimConstCoupling, std::pow(10.0, 1.5 / 20.0 * N_fs)},
        {"fFallingTimConstCoupling", ps->fFallingTimConstCoupling, std::pow(10.0, -35.0 / 20.0 * N_fs)},
        {"fRisingTimConstCouplingMic", ps->fRisingTimConstCouplingMic, std::pow(10.0, 1.5 / 20.0 * N_fs)},
        {"fFallingTimConstCouplingMic", ps->fFallingTimConstCouplingMic, std::pow(10.0, -35.0 / 20.0 * N_fs)},
        {"fCouplingFactorsMicIni", ps->fCouplingFactorsMicIni, 1.0},
        {"fCouplingFactorsLspIni", ps->fCouplingFactorsLspIni, 1.0},
        {"fCouplingSnr", ps->fCouplingSnr, std::pow(10.0, 0.23)},
        {"fSmoothingConstDelay", ps->fSmoothingConstDelay, 1.0 - std::pow(10.0, -3000.0 / 20.0 * 64.0 / (14 * 16000.0))},
        {"fDecayConstant", ps->fDecayConstant, std::pow(10.0, -0.04 / 20.0)},
        {"fSoftEnclosureChangeConst", ps->fSoftEnclosureChangeConst, std::pow(10.0, 4.0 / 20.0)},
        {"fSoftEnclosureChangeMultiplicative", ps->fSoftEnclosureChangeMultiplicative,
         std::pow(10.0, 25.0 / 10.0 * N_fs)},
        {"fMaxCouplingFactorsValue", ps->fMaxCouplingFactorsValue, 100.0},
        {"fMaxErrorCouplingFactorsValue", ps->fMaxErrorCouplingFactorsValue, 1.0},
        {"fHardEnclosureChangeConst", ps->fHardEnclosureChangeConst, std::pow(10.0, 6.0 / 20.0)},
        {"fShadowFiltersResetConst", ps->fShadowFiltersResetConst, std::pow(10.0, 4.0 / 20.0)},
        {"fMaxDistance", ps->fMaxDistance, std::pow(10.0, 16.0 / 20.0)},
        {"fNoiseEstConstant", ps->fNoiseEstConstant, std::pow(10.0, 0.5)},
        {"fSmoothConstDelta", ps->fSmoothConstDelta, std::pow(10.0, -0.05)},
        {"fSmoothConstWt", ps->fSmoothConstWt, 1.0},
        {"fEchoOverEstNoSpeech", ps->fEchoOverEstNoSpeech, 10.0},
        {"fEchoOverEstPartial", ps->fEchoOverEstPartial, std::pow(10.0, 1.0 / 20.0)},
        {"fEchoOverEstFull", ps->fEchoOverEstFull, std::pow(10.0, 35.0 / 20.0)},
        {"fMaxDeltaInputOutput", ps->fMaxDeltaInputOutput, std::pow(10.0, 5.0 / 20.0)},
        {"pfRadMinSnr[128]", ps->pfRadMinSnr[128], std::pow(10.0, 4.0 / 20.0)},
        {"remote noise floor", ps->psNoiseestRemote->pfLocEps[0], 1e-4},
        {"remote increase", ps->psNoiseestRemote->fIncreaseFactor, std::pow(10.0, 1.0 / 20.0 * N_fs)},
        {"remote decrease", ps->psNoiseestRemote->fDecreaseFactor, std::pow(10.0, -12.0 / 20.0 * N_fs)},
        {"local noise floor", ps->psNoiseestLocal->pfLocEps[128], 1e-4},
        {"local increase", ps->psNoiseestLocal->fIncreaseFactor, std::pow(10.0, 1.0 / 20.0 * N_fs)},
        {"local decrease", ps->psNoiseestLocal->fDecreaseFactor, std::pow(10.0, -12.0 / 20.0 * N_fs)},
        {"coupling mic", ps->ppfCouplingFactorsMic[1][128], 1.0},
        {"coupling lsp", ps->pppfCouplingFactorsLspMic[1][1][128], 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.expected, 1e-6 * std::fabs(c.expected) + 1e-12) << c.name;
    const std::vector<int> expected = {2, 7, 17, 29, 41, 53, 67, 79, 97, 107};
    EXPECT_EQ(std::vector<int>(ps->piSubbandShadowFilters, ps->piSubbandShadowFilters + 10), expected);
    EXPECT_NE(ps->psMelFilterbankEcho, nullptr);
    EXPECT_NE(ps->psProfilerConvolution, nullptr);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

TEST_F(EchocancConfigTest, ShadowSubbandListsFollowTheSubbandCount)
{
    struct Case
    {
        int iFftSize;
        int K;
        std::vector<int> list;
    } cases[] = {
        {256, 129, {2, 7, 17, 29, 41, 53, 67, 79, 97, 107}},
        {128, 65, {2, 3, 5, 7, 11, 13, 17, 19, 23, 29}},
        {38, 20, {2, 3, 5, 6, 7, 8, 11, 12, 13, 14}},
        {14, 8, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases)
    {
        tTovixAlgCoreSpeechenhIccEchocanc* ps = make(nullptr, 16000.0f, c.iFftSize, 64, c.iFftSize / 2 + 1, 1, 1);
        ASSERT_NE(ps, nullptr) << c.K;
        EXPECT_EQ(ps->iNumSubbands, c.K);
        ASSERT_EQ(ps->iNumSubbandsShadowFilters, static_cast<int>(c.list.size())) << c.K;
        EXPECT_EQ(std::vector<int>(ps->piSubbandShadowFilters, ps->piSubbandShadowFilters + c.list.size()), c.list)
            << c.K;
        // The thresholds keep the configured S even when the list is shorter.
        EXPECT_FLOAT_EQ(ps->fHardEnclosureThreshold, 150.0f) << c.K;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
    }
}

TEST(EchocancShadowList, EveryComputedEntryIsASubband)
{
    // Includes the corners: K below 4 with S 2 (pair step below 0), K at and
    // beyond the last prime (the largest prime index), S = K.
    std::vector<T_INT> list(64);
    for (int K = 1; K <= 1600; K += (K < 40 ? 1 : 37))
        for (int S = 1; S <= 12; ++S)
        {
            const int s = S > K ? K : S;
            std::fill(list.begin(), list.end(), -7);
            TovixAlgCoreSpeechenhIccEchocancShadowSubbands(K, s, S > K, list.data());
            for (int i = 0; i < s; ++i)
                ASSERT_TRUE(list[i] >= 0 && list[i] < K) << "K " << K << " S " << S << " entry " << i << " = "
                                                        << list[i];
        }
    T_INT big[10];
    TovixAlgCoreSpeechenhIccEchocancShadowSubbands(2000, 10, 0, big);
    // Prime index 238 (1499) over 10 entries: step 23.
    EXPECT_EQ(big[0], 2);
    EXPECT_EQ(big[1], 89);
    EXPECT_EQ(big[9], 1283);
}

TEST_F(EchocancConfigTest, ConfiguredShadowSubbands)
{
    std::string keys;
    for (int s = 0; s < 10; ++s)
        keys += "ECSubbandShadowFilter" + std::to_string(s) + " = " + std::to_string(10 + 3 * s) + "\n";
    struct Case
    {
        const char* name;
        std::string extra;
        std::vector<int> list;
        bool bWarns;
    } cases[] = {
        {"all given", keys, {10, 13, 16, 19, 22, 25, 28, 31, 34, 37}, false},
        {"nine of ten", keys.substr(0, keys.rfind("ECSubbandShadowFilter9")), {2, 7, 17, 29, 41, 53, 67, 79, 97, 107},
         false},
        {"one beyond K", keys + "", {2, 7, 17, 29, 41, 53, 67, 79, 97, 107}, true},
    };
    // The third case puts entry 4 beyond the subbands (the first occurrence
    // of a key counts).
    cases[2].extra = "ECSubbandShadowFilter4 = 129\n" + keys;
    for (const Case& c : cases)
    {
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccEchocanc* ps = initFromText(c.extra);
        ASSERT_NE(ps, nullptr) << c.name;
        EXPECT_EQ(std::vector<int>(ps->piSubbandShadowFilters, ps->piSubbandShadowFilters + 10), c.list) << c.name;
        EXPECT_EQ(messages.contains("ECSubbandShadowFilter4 = 129", TOVIX_MESSAGE_WARNING), c.bWarns) << c.name;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
    }
}

TEST_F(EchocancConfigTest, SubbandsAreLimitedToTheCallersSpectra)
{
    // Processing bandwidth 7 kHz of 8 kHz: the caller's rows hold 112 bins.
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccEchocanc* ps = initFromText(kIniText, 256, 112);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iNumSubbands, 112);
    EXPECT_TRUE(messages.contains("gives 129 subbands, but only 112 are processed; using 112", TOVIX_MESSAGE_WARNING))
        << messages.dump();
    // Every row the module keeps is K long, and a frame on 112-bin rows
    // touches nothing beyond them (the sanitiser build checks the reads).
    Spectra Y(2, 112), X(2, 112), E(2, 112);
    RealRows Rres(2, 112);
    T_BOOL bFlag = 0;
    for (int n = 0; n < 5; ++n)
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, Y.ptr(), X.ptr(), E.ptr(), Rres.ptr(), &bFlag);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

TEST_F(EchocancConfigTest, CountsBelowOneAreRefused)
{
    struct Case
    {
        const char* line;
        const char* fragment;
    } cases[] = {
        {"ECOperationBandwidth = 0\n", "give 0 subbands"},
        {"ECImpRespLengthInMs = -4\n", "0 partitions"},
        {"ECNumSubbandsShadowFilters = 0\n", "ECNumSubbandsShadowFilters 0"},
        {"ECNumMelbands = 0\n", "ECNumMelbands 0"},
    };
    for (const Case& c : cases)
    {
        MessageCapture messages;
        EXPECT_EQ(initFromText(c.line), nullptr) << c.line;
        EXPECT_TRUE(messages.contains(c.fragment, TOVIX_MESSAGE_ERROR)) << c.line << messages.dump();
    }
}

TEST_F(EchocancConfigTest, ResetClearsFiltersAndHistoryButKeepsTheRest)
{
    tTovixAlgCoreSpeechenhIccEchocanc* ps = make(nullptr, 16000.0f, 32, 64, 17, 2, 2);
    ASSERT_NE(ps, nullptr);
    ps->ppppcEstimatedFrequencyResponse[1][1][2][3] = {1.0f, 2.0f};
    ps->pppcInputSignalMatrix[1][2][3] = {1.0f, 2.0f};
    ps->pppfSignalNorm[1][1][3] = 5.0f;
    ps->ppfStepSizeMatrix[1][3] = 0.5f;
    ps->ppppcEstimatedFrequencyResponseShadowFitlers[1][1][2][3] = {3.0f, 4.0f};
    ps->pppfCouplingFactorsLspMic[1][1][3] = 0.25f;
    ps->ppfEstimatedDelayOfExcitationSignal[1][1] = 2.5f;
    ps->ppiDivergenceCounter[1][3] = 4;
    ps->iSignalMatrixTimeFrameIndex = 1;
    ps->psNoiseestLocal->ppfNoiseEstMag[1][3] = 7.0f;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancReset(ps), 0);
    EXPECT_EQ(ps->ppppcEstimatedFrequencyResponse[1][1][2][3].re, 0.0f);
    EXPECT_EQ(ps->pppcInputSignalMatrix[1][2][3].im, 0.0f);
    EXPECT_EQ(ps->pppfSignalNorm[1][1][3], 0.0f);
    EXPECT_EQ(ps->ppfStepSizeMatrix[1][3], 0.0f);
    EXPECT_EQ(ps->psNoiseestLocal->ppfNoiseEstMag[1][3], 0.5f);
    EXPECT_LE(std::fabs(ps->ppcCompensatedInternal[1][3].re), 1e-10f);
    EXPECT_EQ(ps->ppppcEstimatedFrequencyResponseShadowFitlers[1][1][2][3].re, 3.0f);
    EXPECT_EQ(ps->pppfCouplingFactorsLspMic[1][1][3], 0.25f);
    EXPECT_EQ(ps->ppfEstimatedDelayOfExcitationSignal[1][1], 2.5f);
    EXPECT_EQ(ps->ppiDivergenceCounter[1][3], 4);
    EXPECT_EQ(ps->iSignalMatrixTimeFrameIndex, 1);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

}  // namespace

// ------------------------------------------------------------ processing

namespace
{

typedef std::complex<double> cd;

// Model-matched subband scene: white complex references, true paths stored
// conjugated (as the filters are) and decaying over the partitions, the echo
// in every microphone plus white noise 60 dB below it.
struct EchoScene
{
    EchoScene(int M_, int R_, int K_, int P_, unsigned uSeed)
        : M(M_), R(R_), K(K_), P(P_), rng(uSeed), X(R_, K_), Y(M_, K_), hist(R_), echo(M_, std::vector<cd>(K_)),
          H(M_ * R_ * P_ * K_)
    {
        for (int j = 0; j < R; ++j)
            hist[j].assign(P, std::vector<cd>(K, cd(0.0, 0.0)));
    }
    cd& h(int i, int j, int l, int k) { return H[((i * R + j) * P + l) * K + k]; }
    // Decay of 6 dB per partition from partition `first` on; nothing before.
    void randomPaths(int first = 0, double gain = 0.5)
    {
        std::normal_distribution<double> g(0.0, std::sqrt(0.5));
        for (int i = 0; i < M; ++i)
            for (int j = 0; j < R; ++j)
                for (int l = 0; l < P; ++l)
                    for (int k = 0; k < K; ++k)
                        h(i, j, l, k) = l < first ? cd(0.0, 0.0) : gain * std::pow(0.5, l - first) * cd(g(rng), g(rng));
    }
    // Next frame: new references, the echo and the microphones (plus the
    // local signal, if any, in `local`).
    void step(const std::vector<std::vector<cd>>* local = nullptr)
    {
        std::normal_distribution<double> g(0.0, std::sqrt(0.5));
        for (int j = 0; j < R; ++j)
        {
            for (int l = P - 1; l > 0; --l)
                hist[j][l] = hist[j][l - 1];
            for (int k = 0; k < K; ++k)
            {
                hist[j][0][k] = cd(g(rng), g(rng));
                X.data[j][k] = {float(hist[j][0][k].real()), float(hist[j][0][k].imag())};
            }
        }
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
            {
                cd e(0.0, 0.0);
                for (int j = 0; j < R; ++j)
                    for (int l = 0; l < P; ++l)
                        e += hist[j][l][k] * std::conj(h(i, j, l, k));
                echo[i][k] = e;
                cd y = e + noiseLevel * cd(g(rng), g(rng));
                if (local != nullptr)
                    y += (*local)[i][k];
                Y.data[i][k] = {float(y.real()), float(y.imag())};
            }
    }
    // Normalised misalignment of the module's filters in dB.
    double misalignmentDb(const tTovixAlgCoreSpeechenhIccEchocanc* ps)
    {
        double num = 0.0, den = 0.0;
        for (int i = 0; i < M; ++i)
            for (int j = 0; j < R; ++j)
                for (int l = 0; l < P; ++l)
                    for (int k = 0; k < K; ++k)
                    {
                        const tTovixAlgCoreComplex c = ps->ppppcEstimatedFrequencyResponse[i][j][l][k];
                        num += std::norm(cd(c.re, c.im) - h(i, j, l, k));
                        den += std::norm(h(i, j, l, k));
                    }
        return 10.0 * std::log10(num / den);
    }
    int M, R, K, P;
    std::mt19937 rng;
    Spectra X, Y;
    std::vector<std::vector<std::vector<cd>>> hist;  // [R][P][K], newest first
    std::vector<std::vector<cd>> echo;               // [M][K]
    std::vector<cd> H;
    double noiseLevel = 0.0;
};

class EchocancProcessTest : public EchocancConfigTest
{
public:
    static void runFramesOf(void* pvTest, tTovixAlgCoreSpeechenhIccEchocanc* ps, EchoScene& scene, Spectra& out,
                            RealRows& rres, int iFrames, double* pdEcho, double* pdResidual)
    {
        static_cast<EchocancProcessTest*>(pvTest)->run(ps, scene, out, rres, iFrames, nullptr, pdEcho, pdResidual);
    }

protected:
    // 16 kHz, N 64, FFT 64 (K 33), P 8, two microphones and references.
    tTovixAlgCoreSpeechenhIccEchocanc* makeSmall(const std::string& text = "")
    {
        return initFromText(text, 64, 33, 2, 2);
    }
    void run(tTovixAlgCoreSpeechenhIccEchocanc* ps, EchoScene& scene, Spectra& out, RealRows& rres, int iFrames,
             const std::vector<std::vector<cd>>* local = nullptr, double* pdEchoPower = nullptr,
             double* pdResidualPower = nullptr)
    {
        T_BOOL bFlag = 0;
        for (int n = 0; n < iFrames; ++n)
        {
            scene.step(local);
            TovixAlgCoreSpeechenhIccEchocancProcess(ps, scene.Y.ptr(), scene.X.ptr(), out.ptr(), rres.ptr(), &bFlag);
            if (pdEchoPower != nullptr)
                for (int i = 0; i < scene.M; ++i)
                    for (int k = 0; k < scene.K; ++k)
                    {
                        // Residual echo: the output minus what is not echo.
                        const cd y(scene.Y.data[i][k].re, scene.Y.data[i][k].im);
                        const cd e(out.data[i][k].re, out.data[i][k].im);
                        *pdEchoPower += std::norm(scene.echo[i][k]);
                        *pdResidualPower += std::norm(e - (y - scene.echo[i][k]));
                    }
        }
    }
};

// 1000 frames of the model-matched echo, then 2 s of double talk: ERLE and
// misalignment after the 1000 frames, misalignment after the double talk.
struct DoubleTalkResult
{
    double dErle, dMis, dMisDoubleTalk;
};

DoubleTalkResult convergeThenDoubleTalk(tTovixAlgCoreSpeechenhIccEchocanc* ps,
                                        void (*pfRun)(void*, tTovixAlgCoreSpeechenhIccEchocanc*, EchoScene&, Spectra&,
                                                      RealRows&, int, double*, double*),
                                        void* pvTest)
{
    EchoScene scene(2, 2, 33, ps->iImpRespLengthInFrames, 11u);
    scene.randomPaths();
    // Echo power per bin: sum over refs and partitions of |h|^2 (white unit
    // references); noise 60 dB below the weakest microphone's echo.
    scene.noiseLevel = 0.5 * std::sqrt(2.0 * (1.0 + 0.25 + 0.0625)) * 1e-3;
    Spectra out(2, 33);
    RealRows rres(2, 33);
    pfRun(pvTest, ps, scene, out, rres, 900, nullptr, nullptr);
    double dEcho = 0.0, dResidual = 0.0;
    pfRun(pvTest, ps, scene, out, rres, 100, &dEcho, &dResidual);
    DoubleTalkResult r;
    r.dErle = 10.0 * std::log10(dEcho / dResidual);
    r.dMis = scene.misalignmentDb(ps);

    // Double talk: a local AR(1)-shaped signal at the echo's level for 2 s.
    std::vector<std::vector<cd>> local(2, std::vector<cd>(33));
    std::normal_distribution<double> g(0.0, std::sqrt(0.5));
    std::mt19937 rngLocal(5u);
    T_BOOL bFlag = 0;
    for (int n = 0; n < 500; ++n)
    {
        for (int i = 0; i < 2; ++i)
        {
            cd prev(0.0, 0.0);
            for (int k = 0; k < 33; ++k)
            {
                prev = 0.9 * prev + std::sqrt(1.0 - 0.81) * cd(g(rngLocal), g(rngLocal));
                local[i][k] = std::sqrt(2.0 * 4.0 / 3.0 * 0.25) * prev;
            }
        }
        scene.step(&local);
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, scene.Y.ptr(), scene.X.ptr(), out.ptr(), rres.ptr(), &bFlag);
    }
    r.dMisDoubleTalk = scene.misalignmentDb(ps);
    return r;
}

void runFrames(void* pvTest, tTovixAlgCoreSpeechenhIccEchocanc* ps, EchoScene& scene, Spectra& out, RealRows& rres,
               int iFrames, double* pdEcho, double* pdResidual)
{
    EchocancProcessTest::runFramesOf(pvTest, ps, scene, out, rres, iFrames, pdEcho, pdResidual);
}

// The remote activity decision would call a stationary white reference noise
// after a few seconds; the scene has no pauses to tell them apart, so it is
// off here.  The first case runs without the hard room-change reaction, the
// second with it as configured by default: the main filters start slower
// than the shadow filters (their step sizes grow with the smoothed reference
// magnitudes from 0), which reads as a room change within the first frames;
// after its one reaction the step-size control must again protect the
// filters through the double talk.
TEST_F(EchocancProcessTest, ConvergesOnAModelMatchedEcho)
{
    const char* const kTexts[] = {"ActiveECRad = false\nActiveECHardRoomChangeDetection = false\n",
                                  "ActiveECRad = false\n"};
    for (const char* pcText : kTexts)
    {
        tTovixAlgCoreSpeechenhIccEchocanc* ps = makeSmall(pcText);
        ASSERT_NE(ps, nullptr);
        const DoubleTalkResult r = convergeThenDoubleTalk(ps, runFrames, this);
        std::printf("Hard room-change reaction %s: ERLE %.1f dB, misalignment %.1f dB after 1000 frames, %.1f dB "
                    "after 2 s of double talk\n",
                    std::strstr(pcText, "Hard") != nullptr ? "off" : "on", r.dErle, r.dMis, r.dMisDoubleTalk);
        EXPECT_GE(r.dErle, 30.0) << pcText;
        EXPECT_LE(r.dMis, -25.0) << pcText;
        EXPECT_LE(r.dMisDoubleTalk - r.dMis, 6.0) << pcText;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
    }
}

TEST_F(EchocancProcessTest, DelayFollowsAPathInPartitionThree)
{
    // Without the hard room-change reaction (see above): re-armed every
    // frame it would hold the coupling factors at 0 dB, and the delay moves
    // only where they are below 0.3.
    tTovixAlgCoreSpeechenhIccEchocanc* ps =
        makeSmall("ActiveECRad = false\nActiveECHardRoomChangeDetection = false\n");
    ASSERT_NE(ps, nullptr);
    EchoScene scene(2, 2, 33, ps->iImpRespLengthInFrames, 23u);
    scene.randomPaths(3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int l = 4; l < scene.P; ++l)
                for (int k = 0; k < 33; ++k)
                    scene.h(i, j, l, k) = 0.0;
    scene.noiseLevel = 1e-4;
    Spectra out(2, 33);
    RealRows rres(2, 33);
    run(ps, scene, out, rres, 500);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(ps->ppfEstimatedDelayOfExcitationSignal[i][j], 3.0, 0.5) << i << " " << j;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

// The delay estimation judges the filter as the emergency clear leaves it:
// a pair whose coefficients ran away in the subbands the frame visits (the
// strongest partition 3) moves its delay as the emptied filter does (towards
// 0), the same bits as a twin whose filter was empty there from the start;
// the other pairs move towards their partition 2.
TEST_F(EchocancProcessTest, DelayEstimationSeesTheFilterAfterTheEmergencyClear)
{
    const char* pcText = "ActiveECHardRoomChangeDetection = false\n";
    tTovixAlgCoreSpeechenhIccEchocanc* psA = makeSmall(pcText);
    tTovixAlgCoreSpeechenhIccEchocanc* psB = makeSmall(pcText);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psB, nullptr);
    const int K = 33, P = psA->iImpRespLengthInFrames;
    ASSERT_GE(P, 4);
    const int iSteps = psA->iDelayEstNumSubbandsPerFrame;
    ASSERT_GE(iSteps, 2);
    ASSERT_LT(iSteps, K - 1);
    for (tTovixAlgCoreSpeechenhIccEchocanc* ps : {psA, psB})
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                ps->ppfEstimatedDelayOfExcitationSignal[i][j] = 1.0f;
                for (int k = 0; k < K; ++k)
                {
                    ps->pppfCouplingFactorsLspMic[i][j][k] = 0.1f;
                    for (int l = 0; l < P; ++l)
                        ps->ppppcEstimatedFrequencyResponse[i][j][l][k] = {l == 2 ? 0.5f : 0.01f, 0.0f};
                }
            }
    // The first frame visits subbands 1 .. iSteps.
    for (int k = 1; k <= iSteps; ++k)
    {
        psA->ppppcEstimatedFrequencyResponse[1][0][3][k] = {1.0e6f, 0.0f};
        for (int l = 0; l < P; ++l)
            psB->ppppcEstimatedFrequencyResponse[1][0][l][k] = {0.0f, 0.0f};
    }
    std::mt19937 rng(3u);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Spectra mic(2, K), ref(2, K), outA(2, K), outB(2, K);
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < K; ++k)
        {
            mic.data[r][k] = {u(rng), u(rng)};
            ref.data[r][k] = {u(rng), u(rng)};
        }
    RealRows rresA(2, K), rresB(2, K);
    T_BOOL bFlag = 0;
    TovixAlgCoreSpeechenhIccEchocancProcess(psA, mic.ptr(), ref.ptr(), outA.ptr(), rresA.ptr(), &bFlag);
    TovixAlgCoreSpeechenhIccEchocancProcess(psB, mic.ptr(), ref.ptr(), outB.ptr(), rresB.ptr(), &bFlag);
    EXPECT_EQ(psA->ppppcEstimatedFrequencyResponse[1][0][3][1].re, 0.0f) << "the emergency clear did not act";
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(psA->ppfEstimatedDelayOfExcitationSignal[i][j], psB->ppfEstimatedDelayOfExcitationSignal[i][j])
                << i << " " << j;
    EXPECT_LT(psA->ppfEstimatedDelayOfExcitationSignal[1][0], 1.0f);
    EXPECT_GT(psA->ppfEstimatedDelayOfExcitationSignal[0][0], 1.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(psA), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(psB), 0);
}

TEST_F(EchocancProcessTest, DivergenceGuardPassesTheMicrophoneAndResetsAfterSixFrames)
{
    // Noise estimation and adaptation held, so the guard sees a fixed ratio
    // of smoothed error to smoothed microphone in one bin.
    tTovixAlgCoreSpeechenhIccEchocanc* ps = makeSmall("ActiveECNoiseest = false\nActiveECAdaptation = false\n");
    ASSERT_NE(ps, nullptr);
    const int kBin = 5;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 33; ++k)
        {
            ps->psNoiseestLocal->ppfSmoothedMag1[i][k] = k == kBin && i == 1 ? 10.0f : 1.0f;
            ps->psNoiseestLocal->ppfSmoothedMag2[i][k] = 1.0f;
        }
    for (int j = 0; j < 2; ++j)
        for (int l = 0; l < ps->iImpRespLengthInFrames; ++l)
            ps->ppppcEstimatedFrequencyResponse[1][j][l][kBin] = {0.5f, -0.25f};
    // Over the filter's length the error lies far above the microphone too.
    ps->ppfGuardErrorPower[1][kBin] = 1e6f;
    ps->ppfGuardMicPower[1][kBin] = 1.0f;
    EchoScene scene(2, 2, 33, ps->iImpRespLengthInFrames, 3u);
    scene.randomPaths();
    Spectra out(2, 33);
    RealRows rres(2, 33);
    T_BOOL bFlag = 0;
    const float fAtt = std::pow(10.0f, -1000.0f / 20.0f * 64.0f / 16000.0f);
    const int iFramesToReset = 10 / 2 + 1;
    for (int n = 1; n <= iFramesToReset + 1; ++n)
    {
        scene.step();
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, scene.Y.ptr(), scene.X.ptr(), out.ptr(), rres.ptr(), &bFlag);
        // A watched bin passes the microphone, never an old frame.
        EXPECT_EQ(out.data[1][kBin].re, scene.Y.data[1][kBin].re) << n;
        EXPECT_EQ(out.data[1][kBin].im, scene.Y.data[1][kBin].im) << n;
        const tTovixAlgCoreComplex c = ps->ppppcEstimatedFrequencyResponse[1][0][2][kBin];
        if (n < iFramesToReset)
        {
            EXPECT_EQ(ps->ppiDivergenceCounter[1][kBin], 2 * n) << n;
            EXPECT_EQ(c.re, 0.5f) << n;
        }
        else if (n == iFramesToReset)
        {
            EXPECT_EQ(ps->ppiDivergenceCounter[1][kBin], 0) << n;
            EXPECT_FLOAT_EQ(c.re, 0.5f * fAtt) << n;
            EXPECT_FLOAT_EQ(c.im, -0.25f * fAtt) << n;
        }
        else
        {
            EXPECT_EQ(ps->ppiDivergenceCounter[1][kBin], 2) << n;
        }
        // The other bins pass the error and keep their counters at 0.
        EXPECT_EQ(ps->ppiDivergenceCounter[0][kBin], 0);
        EXPECT_EQ(ps->ppiDivergenceCounter[1][kBin + 1], 0);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

// A bin whose smoothed error lies above the smoothed microphone only for a
// few frames, while over the filter's length its error stays below the
// microphone (the residual of a filter longer than the room where the echo
// has died away), passes the microphone but is neither counted nor
// attenuated, and keeps its error coupling; one whose error power over the
// filter's length exceeds the microphone's has its error coupling started
// again from its value after a reset (without the hard room-change reaction,
// which otherwise does it), and counts towards the attenuation only above
// the guard's margin.
TEST_F(EchocancProcessTest, DivergenceGuardJudgesTheFilterOverItsLength)
{
    struct Case
    {
        const char* name;
        float fErrPower, fMicPower;  // over the filter's length, before the frame
        bool bRestart, bCounts;
    };
    const Case kCases[] = {
        {"below the microphone", 0.5f, 1.0f, false, false},
        {"above it, within the margin", 2.0f, 1.0f, true, false},
        {"above the margin", 1e6f, 1.0f, true, true},
    };
    for (const Case& c : kCases)
    {
        tTovixAlgCoreSpeechenhIccEchocanc* ps = makeSmall(
            "ActiveECNoiseest = false\nActiveECAdaptation = false\nActiveECCouplingFactors = false\n"
            "ActiveECHardRoomChangeDetection = false\nECCouplingMicStartValueAfterResetdB = -6\n");
        ASSERT_NE(ps, nullptr) << c.name;
        const int kBin = 5;
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 33; ++k)
            {
                ps->psNoiseestLocal->ppfSmoothedMag1[i][k] = k == kBin && i == 1 ? 10.0f : 1.0f;
                ps->psNoiseestLocal->ppfSmoothedMag2[i][k] = 1.0f;
                ps->ppfCouplingFactorsMic[i][k] = 0.01f;
            }
        // Silent references and microphone: the frame adds nothing to the
        // powers over the filter's length but their decay by 1 - 1/P.
        const float fScale = 1e6f;
        ps->ppfGuardErrorPower[1][kBin] = c.fErrPower * fScale;
        ps->ppfGuardMicPower[1][kBin] = c.fMicPower * fScale;
        for (int j = 0; j < 2; ++j)
            for (int l = 0; l < ps->iImpRespLengthInFrames; ++l)
                ps->ppppcEstimatedFrequencyResponse[1][j][l][kBin] = {0.5f, -0.25f};
        Spectra x(2, 33), y(2, 33), out(2, 33);
        RealRows rres(2, 33);
        T_BOOL bFlag = 0;
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, y.ptr(), x.ptr(), out.ptr(), rres.ptr(), &bFlag);
        const float fKeep = 1.0f - 1.0f / float(ps->iImpRespLengthInFrames);
        EXPECT_FLOAT_EQ(ps->ppfGuardErrorPower[1][kBin], c.fErrPower * fScale * fKeep) << c.name;
        EXPECT_FLOAT_EQ(ps->ppfGuardMicPower[1][kBin], c.fMicPower * fScale * fKeep) << c.name;
        // Watched in every case: the microphone passes.
        EXPECT_EQ(out.data[1][kBin].re, y.data[1][kBin].re) << c.name;
        EXPECT_EQ(ps->ppiDivergenceCounter[1][kBin], c.bCounts ? 2 : 0) << c.name;
        EXPECT_FLOAT_EQ(ps->ppfCouplingFactorsMic[1][kBin], c.bRestart ? std::pow(10.0f, -6.0f / 20.0f) : 0.01f)
            << c.name;
        // The neighbours are not watched and keep theirs.
        EXPECT_FLOAT_EQ(ps->ppfCouplingFactorsMic[1][kBin + 1], 0.01f) << c.name;
        EXPECT_FLOAT_EQ(ps->ppfCouplingFactorsMic[0][kBin], 0.01f) << c.name;
        EXPECT_EQ(ps->ppiDivergenceCounter[0][kBin], 0) << c.name;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
    }
}

TEST_F(EchocancProcessTest, SwitchesThatBypassTheCanceller)
{
    struct Case
    {
        const char* name;
        const char* text;
        bool bOutputIsMic;
    } cases[] = {
        {"subtraction off", "ActiveEchoSubtraction = false\n", true},
        {"convolution off", "ActiveECConvolution = false\n", true},
        {"one partition", "ECImpRespLengthInMs = 1\n", false},
    };
    for (const Case& c : cases)
    {
        tTovixAlgCoreSpeechenhIccEchocanc* ps = makeSmall(c.text);
        ASSERT_NE(ps, nullptr) << c.name;
        EchoScene scene(2, 2, 33, ps->iImpRespLengthInFrames, 9u);
        scene.randomPaths();
        scene.noiseLevel = 1e-3;
        Spectra out(2, 33);
        RealRows rres(2, 33);
        T_BOOL bFlag = 0;
        for (int n = 0; n < 50; ++n)
        {
            scene.step();
            TovixAlgCoreSpeechenhIccEchocancProcess(ps, scene.Y.ptr(), scene.X.ptr(), out.ptr(), rres.ptr(), &bFlag);
            if (c.bOutputIsMic)
            {
                for (int i = 0; i < 2; ++i)
                {
                    ASSERT_EQ(std::memcmp(out.data[i].data(), scene.Y.data[i].data(), 33 * sizeof(tTovixAlgCoreComplex)),
                              0)
                        << c.name << " frame " << n;
                }
            }
            EXPECT_LT(ps->iSignalMatrixTimeFrameIndex, ps->iImpRespLengthInFrames);
        }
        if (ps->iImpRespLengthInFrames == 1)
        {
            EXPECT_EQ(ps->iSignalMatrixTimeFrameIndex, 0);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
    }
}

TEST_F(EchocancProcessTest, OverestimationIsAppliedToFreshEstimatesOnly)
{
    tTovixAlgCoreSpeechenhIccEchocanc* ps = makeSmall();
    ASSERT_NE(ps, nullptr);
    EchoScene scene(2, 2, 33, ps->iImpRespLengthInFrames, 13u);
    scene.randomPaths();
    scene.noiseLevel = 1e-3;
    Spectra out(2, 33);
    RealRows rres(2, 33);
    run(ps, scene, out, rres, 100);
    // The tab switches the step-size control off: the estimate stays as it
    // was, not multiplied again every frame.
    ps->bActiveStepsizeControl = 0;
    const RealRows before = rres;
    run(ps, scene, out, rres, 50);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 33; ++k)
        {
            EXPECT_EQ(rres.data[i][k], before.data[i][k]) << i << " " << k;
            EXPECT_TRUE(std::isfinite(rres.data[i][k]));
        }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

// Every bEnabled switch off on its own, all on and all off: 100 frames with
// finite outputs (the sanitiser build checks that no switch combination
// reads a buffer that is not there).
TEST_F(EchocancProcessTest, EverySwitchCombinationGivesFiniteOutputs)
{
    const char* const kSwitches[] = {"EnabledECDelayEstimation", "EnabledECConvolution",
                                     "EnabledECAdaptation", "EnabledECStepsizeComp",
                                     "EnabledECNoiseest", "EnabledECRad",
                                     "EnabledECShadowFilters", "EnabledECCouplingFactors",
                                     "EnabledECStepsizeControl", "EnabledECEnclosureDislocationDetection",
                                     "EnabledECLocalSpeechDetection"};
    std::vector<std::string> texts = {"ActiveECSoftRoomChangeDetection = true\n"};
    std::string allOff;
    for (const char* pc : kSwitches)
    {
        texts.push_back(std::string(pc) + " = false\nActiveECSoftRoomChangeDetection = true\n");
        allOff += std::string(pc) + " = false\n";
    }
    texts.push_back(allOff);
    for (const std::string& text : texts)
    {
        tTovixAlgCoreSpeechenhIccEchocanc* ps = makeSmall(text);
        ASSERT_NE(ps, nullptr) << text;
        EchoScene scene(2, 2, 33, ps->iImpRespLengthInFrames, 17u);
        scene.randomPaths();
        scene.noiseLevel = 1e-3;
        Spectra out(2, 33);
        RealRows rres(2, 33);
        T_BOOL bFlag = 0;
        for (int n = 0; n < 100; ++n)
        {
            scene.step();
            TovixAlgCoreSpeechenhIccEchocancProcess(ps, scene.Y.ptr(), scene.X.ptr(), out.ptr(), rres.ptr(), &bFlag);
            for (int i = 0; i < 2; ++i)
                for (int k = 0; k < 33; ++k)
                    ASSERT_TRUE(std::isfinite(out.data[i][k].re) && std::isfinite(out.data[i][k].im) &&
                                std::isfinite(rres.data[i][k]))
                        << text << " frame " << n;
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
    }
}

}  // namespace

namespace
{

// Hard room change at the default parameters (S 10): three frames with the
// main error more than 6 dB above the shadow error in at least five shadow
// subbands reach the threshold 150 and reset the coupling factors once; the
// indicator then holds 150 * 150 without a further reset (the coupling
// factors adapt again) until a shadow filter worse than its main filter
// clears it, and the next room change is detected as the first.
// The references are silent; with the remote activity detection off every
// subband counts as excited, as the detection requires, and the coupling
// factors' own adaptation is off.
TEST_F(EchocancProcessTest, HardRoomChangeResetsOnceAndHoldsUntilAShadowReset)
{
    tTovixAlgCoreSpeechenhIccEchocanc* ps =
        makeSmall("ActiveECNoiseest = false\nActiveECRad = false\nActiveECCouplingFactors = false\n");
    ASSERT_NE(ps, nullptr);
    Spectra Y(2, 33), X(2, 33), out(2, 33);
    RealRows rres(2, 33);
    T_BOOL bFlag = 0;
    auto setErrors = [&](float fMain) {
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 33; ++k)
                ps->psNoiseestLocal->ppfSmoothedMag1[i][k] = fMain;
    };
    auto setCoupling = [&](float f) {
        TovixPalSet2DFloatToValue(ps->ppfCouplingFactorsMic, 2, 33, f);
        TovixPalSet3DFloatToValue(ps->pppfCouplingFactorsLspMic, 2, 2, 33, f);
    };
    struct Frame
    {
        float fMainError;
        float fDelta;       // indicator after the frame
        float fCoupling;    // coupling factors after the frame
    } frames[] = {
        {1.0f, 50.0f, 0.01f}, {1.0f, 100.0f, 0.01f}, {1.0f, 22500.0f, 1.0f}, {1.0f, 22500.0f, 0.01f},
        {1.0f, 22500.0f, 0.01f}, {1e-12f, 0.0f, 0.01f}, {1e-12f, 0.0f, 0.01f},
        {1.0f, 50.0f, 0.01f}, {1.0f, 100.0f, 0.01f}, {1.0f, 22500.0f, 1.0f}, {1.0f, 22500.0f, 0.01f},
    };
    int n = 0;
    for (const Frame& f : frames)
    {
        setErrors(f.fMainError);
        setCoupling(0.01f);
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, Y.ptr(), X.ptr(), out.ptr(), rres.ptr(), &bFlag);
        ++n;
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(ps->pfDeltaDislocationIndicator[i], f.fDelta) << "frame " << n;
            EXPECT_EQ(ps->ppfCouplingFactorsMic[i][20], f.fCoupling) << "frame " << n;
            EXPECT_EQ(ps->pppfCouplingFactorsLspMic[i][1][20], f.fCoupling) << "frame " << n;
        }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

// The climb towards the hard reaction counts only frames in which at least
// half of the shadow subbands (the default share) show the main filter more
// than 6 dB behind its shadow filter: a frame with four of ten ends it, and
// three frames in a row are needed again.  Set-up as above; the shadow
// subbands that are not behind get a main error close to their shadow error.
TEST_F(EchocancProcessTest, HardRoomChangeClimbNeedsTheShareOfSubbandsInEveryFrame)
{
    tTovixAlgCoreSpeechenhIccEchocanc* ps =
        makeSmall("ActiveECNoiseest = false\nActiveECRad = false\nActiveECCouplingFactors = false\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumSubbandsShadowFilters, 10);
    Spectra Y(2, 33), X(2, 33), out(2, 33);
    RealRows rres(2, 33);
    T_BOOL bFlag = 0;
    const struct
    {
        int iBehind;   // shadow subbands whose main error is far above the shadow error
        float fDelta;  // indicator after the frame
    } frames[] = {{5, 50.0f}, {5, 100.0f}, {4, 0.0f}, {10, 50.0f}, {5, 100.0f}, {0, 0.0f},
                  {6, 50.0f}, {5, 100.0f}, {5, 22500.0f}};
    int n = 0;
    for (const auto& f : frames)
    {
        for (int i = 0; i < 2; ++i)
            for (int s = 0; s < 10; ++s)
            {
                const int k = ps->piSubbandShadowFilters[s];
                ps->ppfSmoothedErrorShadowFilters[i][s] = s < f.iBehind ? 1e-6f : 1.0f;
                ps->psNoiseestLocal->ppfSmoothedMag1[i][k] = 1.0f;
            }
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, Y.ptr(), X.ptr(), out.ptr(), rres.ptr(), &bFlag);
        ++n;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(ps->pfDeltaDislocationIndicator[i], f.fDelta) << "frame " << n;
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

}  // namespace

namespace
{

// A parameter handed to the model, whatever its type in the module.
struct ModelParam
{
    template <typename T>
    ModelParam(const char* pc, T v) : name(pc), value(static_cast<double>(v))
    {
    }
    const char* name;
    double value;
};

void putArray(std::FILE* f, const char* name, const std::vector<double>& v)
{
    std::fprintf(f, "%s", name);
    for (double d : v)
        std::fprintf(f, " %.9g", d);
    std::fprintf(f, "\n");
}

std::vector<double> spectraValues(const Spectra& s)
{
    std::vector<double> v;
    for (const auto& row : s.data)
        for (const tTovixAlgCoreComplex& c : row)
        {
            v.push_back(c.re);
            v.push_back(c.im);
        }
    return v;
}

std::vector<double> melMatrix(const tTovixAlgCoreCommonMelFilterbank* psMel, int K)
{
    std::vector<double> w(static_cast<size_t>(psMel->iNumMelBands * K), 0.0);
    for (int b = 0; b < psMel->iNumMelBands; ++b)
        for (int i = 0; i < psMel->piMelBandLengths[b] - 1; ++i)
            w[static_cast<size_t>(b * K + psMel->piMelBandEdges[b] + i)] = psMel->ppfMelFilters[b][i];
    return w;
}

// The frame against an independent float64 model (echocanc_ref.py) on 2
// microphones x 2 references x 17 subbands x 4 partitions over 300 frames:
// bursts of reference (remote activity on and off), double talk, the
// detection switched off for a while, the main filters of microphone 1 and
// later of microphone 0 cleared (the soft reaction after the hard one in one
// frame, then the hard reaction alone and held), frequency smoothing off for
// a while.
// Tolerance 1e-4: float32 against float64 through 300 recursive frames.
TEST_F(EchocancProcessTest, AgreesWithTheFloat64ModelFrameByFrame)
{
    tTovixAlgCoreSpeechenhIccEchocanc* ps =
        initFromText("ECImpRespLengthInMs = 12\n", 32, 17, 2, 2);
    ASSERT_NE(ps, nullptr);
    const int M = 2, R = 2, K = 17, P = ps->iImpRespLengthInFrames, S = ps->iNumSubbandsShadowFilters;
    ASSERT_EQ(P, 4);
    ASSERT_EQ(K, ps->iNumSubbands);
    const std::string path = m_folder + "echocanc_model.txt";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    const ModelParam params[] = {
        {"M", M}, {"R", R}, {"K", K}, {"P", P}, {"S", S}, {"B", ps->iNumMelbands},
        {"CmIni", ps->fCouplingFactorsMicIni}, {"ClIni", ps->fCouplingFactorsLspIni},
        {"maxDelta", ps->fMaxDeltaInputOutput}, {"inc", ps->iIncrementConstantErrorCounter},
        {"CmRestart", std::pow(10.0, ps->fCouplingMicStartValueAfterResetdB / 20.0)},
        {"dec", ps->iDecrementConstantErrorCounter}, {"maxErrors", ps->iMaxErrors},
        {"att", ps->fAttenuationConstant}, {"emergency", ps->fEmergancyThreshold},
        {"aR", ps->psNoiseestRemote->fSmoothingFactor}, {"incR", ps->psNoiseestRemote->fIncreaseFactor},
        {"decR", ps->psNoiseestRemote->fDecreaseFactor}, {"epsR", ps->psNoiseestRemote->pfLocEps[0]},
        {"aL1", ps->psNoiseestLocal->fSmoothingFactor1}, {"aL2", ps->psNoiseestLocal->fSmoothingFactor2},
        {"incL", ps->psNoiseestLocal->fIncreaseFactor}, {"decL", ps->psNoiseestLocal->fDecreaseFactor},
        {"epsL", ps->psNoiseestLocal->pfLocEps[0]}, {"noiseConst", ps->fNoiseEstConstant},
        {"maxDist", ps->fMaxDistanceIndB}, {"wt", ps->fSmoothConstWt}, {"dl", ps->fSmoothConstDelta},
        {"delaySteps", ps->iDelayEstNumSubbandsPerFrame}, {"decay", ps->fDecayConstant},
        {"aDelay", ps->fSmoothingConstDelay}, {"aSm", ps->fSmoothingConstSmMag}, {"radSnr", ps->pfRadMinSnr[0]},
        {"radMin", ps->iRadMinActiveSubbands}, {"muShadow", ps->fShadowFiltersStepsize},
        {"softC", ps->fSoftEnclosureChangeConst}, {"softMax", ps->fSoftEnclosureMaxIncrementPerFrame},
        {"softInc", ps->fSoftEnclosureChangeIncrement}, {"hardC", ps->fHardEnclosureChangeConst},
        {"hardMax", ps->fHardEnclosureMaxIncrementPerFrame}, {"hardInc", ps->fHardEnclosureChangeIncrement},
        {"resetC", ps->fShadowFiltersResetConst}, {"hardThr", ps->fHardEnclosureThreshold},
        {"hardFactor", ps->fHardThresholdFactor}, {"softThr", ps->fSoftEnclosureThreshold},
        {"softFactor", ps->fSoftThresholdFactor}, {"mult", ps->fSoftEnclosureChangeMultiplicative},
        {"maxC", ps->fMaxCouplingFactorsValue}, {"maxCm", ps->fMaxErrorCouplingFactorsValue},
        {"snr", ps->fCouplingSnr}, {"fall", ps->fFallingTimConstCoupling}, {"rise", ps->fRisingTimConstCoupling},
        {"micSnr", ps->fCouplingMicSnr}, {"riseMic", ps->fRisingTimConstCouplingMic},
        {"fallMic", ps->fFallingTimConstCouplingMic}, {"t60", ps->fT60Decay}, {"freqDecay", ps->fFreqDecayParam},
        {"nsThr", ps->fEchoOverEstNoSpeechThreshold}, {"partThr", ps->fEchoOverEstPartialThreshold},
        {"overNoSpeech", ps->fEchoOverEstNoSpeech}, {"overPartial", ps->fEchoOverEstPartial},
        {"overFull", ps->fEchoOverEstFull},
    };
    for (const auto& p : params)
        std::fprintf(f, "P %s %.9g\n", p.name, p.value);
    putArray(f, "A map", std::vector<double>(ps->piSubbandShadowFilters, ps->piSubbandShadowFilters + S));
    putArray(f, "A melE", melMatrix(ps->psMelFilterbankEcho, K));
    putArray(f, "A melM", melMatrix(ps->psMelFilterbankMic, K));

    EchoScene scene(M, R, K, P, 31u);
    scene.randomPaths();
    scene.noiseLevel = 1e-3;
    std::mt19937 rngLocal(37u);
    std::normal_distribution<double> g(0.0, 0.5);
    std::vector<std::vector<cd>> local(M, std::vector<cd>(K));
    Spectra out(M, K);
    RealRows rres(M, K);
    T_BOOL bFlag = 0;
    for (int n = 0; n < 300; ++n)
    {
        ps->bActiveRad = (n >= 100 && n < 130) ? 0 : 1;
        // The soft reaction is switched on for a frame that starts with an
        // indicator between 100 and the hard threshold 150: one more frame of
        // full increments takes it to 150, and the soft reaction follows the
        // hard one in that frame; smaller increments give a soft reaction
        // alone.  From frame 250 on the hard reaction runs alone and holds.
        bool bNearHard = false;
        for (int i = 0; i < M; ++i)
            bNearHard = bNearHard || (ps->pfDeltaDislocationIndicator[i] >= 100.0f &&
                                      ps->pfDeltaDislocationIndicator[i] < ps->fHardEnclosureThreshold);
        ps->bActiveSoftRoomChangeDetection = n >= 10 && n < 250 && bNearHard ? 1 : 0;
        ps->bActiveFrequencySmoothingResidualEcho = (n >= 200 && n < 230) ? 0 : 1;
        // Without the hard reaction around the divergence of frame 40 the
        // guard starts the error coupling again.
        ps->bActiveHardRoomChangeDetection = (n >= 30 && n < 80) ? 0 : 1;
        const bool bDoubleTalk = n >= 150 && n < 200;
        for (int i = 0; i < M; ++i)
            for (int k = 0; k < K; ++k)
                local[i][k] = bDoubleTalk ? cd(g(rngLocal), g(rngLocal)) : cd(0.0, 0.0);
        scene.step(&local);
        // Reference pauses: every third block of 30 frames 80 dB down, so
        // that the power sums lie far below the adaptation's threshold.
        if ((n / 30) % 3 == 2)
        {
            for (int j = 0; j < R; ++j)
                for (int k = 0; k < K; ++k)
                {
                    scene.X.data[j][k].re *= 1e-4f;
                    scene.X.data[j][k].im *= 1e-4f;
                }
        }
        // The main filters of microphone 0 lose what they learnt: a room
        // change for the detection, which climbs to the hard threshold again.
        // Microphone 1 loses its filters at frame 215 (the soft reaction
        // follows the hard one), microphone 0 at 275 (the hard reaction
        // alone, then held).
        const int iClear = n == 275 ? 0 : (n == 215 ? 1 : -1);
        const bool bClear = iClear >= 0;
        if (bClear)
            TovixPalSet3DComplexToZero(ps->ppppcEstimatedFrequencyResponse[iClear], R, P, K);
        // The main filters of microphone 1 turn against the echo for the
        // divergence guard: the error stays far above the microphone until
        // the guard passes the microphone and attenuates them.
        const bool bScale = n == 40;
        if (bScale)
            for (int j = 0; j < R; ++j)
                for (int l = 0; l < P; ++l)
                    for (int k = 0; k < K; ++k)
                    {
                        tTovixAlgCoreComplex& h = ps->ppppcEstimatedFrequencyResponse[1][j][l][k];
                        h = {-8.0f * h.re, -8.0f * h.im};
                    }
        // One filter bin runs away (summed magnitude 1200 > 1000).
        const bool bInject = n == 250;
        if (bInject)
            for (int l = 0; l < P; ++l)
                ps->ppppcEstimatedFrequencyResponse[1][0][l][3] = {300.0f, 0.0f};
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, scene.Y.ptr(), scene.X.ptr(), out.ptr(), rres.ptr(), &bFlag);
        std::fprintf(f, "F %d %d %d %d\n", int(ps->bActiveRad), int(ps->bActiveSoftRoomChangeDetection),
                     int(ps->bActiveHardRoomChangeDetection), int(ps->bActiveFrequencySmoothingResidualEcho));
        if (bClear)
            std::fprintf(f, "CLEAR %d\n", iClear);
        if (bInject)
            std::fprintf(f, "INJECT 1 0 3 300\n");
        if (bScale)
            std::fprintf(f, "SCALE 1 -8\n");
        putArray(f, "Y", spectraValues(scene.Y));
        putArray(f, "X", spectraValues(scene.X));
        putArray(f, "OUT", spectraValues(out));
        std::vector<double> vR, vMu, vCm, vCl, vDelta, vDelay;
        for (int i = 0; i < M; ++i)
        {
            vDelta.push_back(ps->pfDeltaDislocationIndicator[i]);
            for (int k = 0; k < K; ++k)
            {
                vR.push_back(rres.data[i][k]);
                vMu.push_back(ps->ppfStepSizeMatrix[i][k]);
                vCm.push_back(ps->ppfCouplingFactorsMic[i][k]);
            }
            for (int j = 0; j < R; ++j)
            {
                vDelay.push_back(ps->ppfEstimatedDelayOfExcitationSignal[i][j]);
                for (int k = 0; k < K; ++k)
                    vCl.push_back(ps->pppfCouplingFactorsLspMic[i][j][k]);
            }
        }
        putArray(f, "RRES", vR);
        putArray(f, "MU", vMu);
        putArray(f, "CM", vCm);
        putArray(f, "CL", vCl);
        putArray(f, "DELTA", vDelta);
        putArray(f, "DELAY", vDelay);
        std::vector<double> vEsh;
        for (int i = 0; i < M; ++i)
            for (int q = 0; q < S; ++q)
                vEsh.push_back(ps->ppfSmoothedErrorShadowFilters[i][q]);
        putArray(f, "ESH", vEsh);
    }
    std::fclose(f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);

    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/echocanc_ref.py " + path, &output), 0) << output;
    std::printf("%s", output.c_str());
    std::istringstream lines(output);
    std::string kind, name;
    double value = 0.0;
    int iErrors = 0, iBranches = 0;
    while (lines >> kind >> name >> value)
    {
        if (kind == "err")
        {
            EXPECT_LE(value, 1e-4) << name;
            ++iErrors;
        }
        else if (kind == "ties")
        {
            // Room-change increments decided by a comparison within 1e-5 of
            // its threshold may differ; the model adopts the module's value.
            EXPECT_LE(value, 3.0) << output;
        }
        else if (kind == "branch")
        {
            EXPECT_GT(value, 0.0) << "branch never taken: " << name;
            ++iBranches;
        }
    }
    EXPECT_EQ(iErrors, 8);
    EXPECT_GE(iBranches, 19);
}

}  // namespace

namespace
{

// The normalising power follows the reference exactly through a step of
// 80 dB down (a running sum would keep a residue of the loud frames there,
// above the true power or below zero).
TEST_F(EchocancProcessTest, ReferencePowerStaysExactAfterALoudToQuietStep)
{
    tTovixAlgCoreSpeechenhIccEchocanc* ps = makeSmall();
    ASSERT_NE(ps, nullptr);
    const int P = ps->iImpRespLengthInFrames;
    EchoScene scene(2, 2, 33, P, 41u);
    scene.randomPaths();
    Spectra out(2, 33);
    RealRows rres(2, 33);
    T_BOOL bFlag = 0;
    std::vector<std::vector<std::vector<double>>> power(2, std::vector<std::vector<double>>(P, std::vector<double>(33)));
    for (int n = 0; n < 200; ++n)
    {
        scene.step();
        const float fScale = (n / 20) % 2 == 0 ? 100.0f : 1e-2f;
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 33; ++k)
            {
                scene.X.data[j][k].re *= fScale;
                scene.X.data[j][k].im *= fScale;
                power[j][n % P][k] = std::norm(cd(scene.X.data[j][k].re, scene.X.data[j][k].im));
            }
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, scene.Y.ptr(), scene.X.ptr(), out.ptr(), rres.ptr(), &bFlag);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 33; ++k)
                {
                    double exact = 0.0;
                    for (int l = 0; l < P; ++l)
                        exact += power[j][l][k];
                    // float32 sum of P products: a few units of 2^-24.
                    ASSERT_NEAR(ps->pppfSignalNorm[i][j][k], exact, 1e-6 * exact) << n << " " << i << " " << j << " " << k;
                }
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

}  // namespace

namespace
{

// Commands posted from outside the frame change nothing until the next frame
// starts, then all of their elements at once; the other microphones and
// filters stay as they were.  The control parts that would rewrite the same
// buffers are off, so what the frame shows is the command's work.
TEST_F(EchocancProcessTest, PostedCommandsTakeEffectWholeAtTheNextFrame)
{
    tTovixAlgCoreSpeechenhIccEchocanc* ps =
        makeSmall("ActiveECRad = false\nActiveECCouplingFactors = false\nActiveECStepsizeControl = false\n"
                  "ActiveECEnclosureDislocationDetection = false\nActiveECAdaptation = false\n"
                  "ActiveEchoSubtraction = false\n");
    ASSERT_NE(ps, nullptr);
    const int M = 2, R = 2, K = 33, P = ps->iImpRespLengthInFrames, S = ps->iNumSubbandsShadowFilters;
    EchoScene scene(M, R, K, P, 23u);
    scene.randomPaths();
    Spectra out(M, K);
    RealRows rres(M, K);
    T_BOOL bFlag = 0;
    auto frame = [&] {
        scene.step();
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, scene.Y.ptr(), scene.X.ptr(), out.ptr(), rres.ptr(), &bFlag);
    };
    frame();
    // Filled main filters, so that the shadow restart and the reset have something to copy and clear.
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < R; ++j)
            for (int l = 0; l < P; ++l)
                for (int k = 0; k < K; ++k)
                    ps->ppppcEstimatedFrequencyResponse[i][j][l][k] = {0.01f * float(i + 1),
                                                                       0.001f * float(100 * j + 10 * l + k + 1)};
    const float fIni = ps->fCouplingFactorsLspIni;
    const float fMult = ps->fSoftEnclosureChangeMultiplicative;
    auto lspRow = [&](int i, int j) { return std::vector<float>(ps->pppfCouplingFactorsLspMic[i][j], ps->pppfCouplingFactorsLspMic[i][j] + K); };
    auto micRow = [&](int i) { return std::vector<float>(ps->ppfCouplingFactorsMic[i], ps->ppfCouplingFactorsMic[i] + K); };
    auto row = [&](float f) { return std::vector<float>(K, f); };

    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostCouplingLspMic(ps, 0, 1, 0.1f), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostCouplingMic(ps, -1, 0.25f), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostStepSizes(ps, 1, 0.5f), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostEnclosureFrames(ps, 0, 4), 0);
    EXPECT_EQ(lspRow(0, 1), row(fIni));  // posted, not yet applied
    frame();
    EXPECT_EQ(lspRow(0, 1), row(0.1f));
    EXPECT_EQ(lspRow(0, 0), row(fIni));
    EXPECT_EQ(lspRow(1, 1), row(fIni));
    EXPECT_EQ(micRow(0), row(0.25f));
    EXPECT_EQ(micRow(1), row(0.25f));
    EXPECT_EQ(std::vector<float>(ps->ppfStepSizeMatrix[1], ps->ppfStepSizeMatrix[1] + K), row(0.5f));
    EXPECT_EQ(ps->iSoftEnclosureNumFrames, 4);
    EXPECT_EQ(ps->fSoftEnclosureThreshold, 48.0f);  // 10 shadow subbands, increment 3, 40 %

    // "Apply now": hard on microphone 1 touches microphone 1 only; soft on
    // microphone 0 raises both of its sets by one step (no limit).
    ps->pfDeltaDislocationIndicator[0] = ps->pfDeltaDislocationIndicator[1] = 7.0f;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostReaction(ps, 1, TOVIX_ECHOCANC_REACTION_HARD), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostReaction(ps, 0, TOVIX_ECHOCANC_REACTION_SOFT), 0);
    frame();
    EXPECT_EQ(ps->pfDeltaDislocationIndicator[1], 0.0f);
    EXPECT_EQ(ps->pfDeltaDislocationIndicator[0], 7.0f);
    EXPECT_EQ(micRow(1), row(ps->fCouplingFactorsMicIni));
    EXPECT_EQ(lspRow(1, 0), row(fIni));
    EXPECT_EQ(micRow(0), row(0.25f * fMult));
    EXPECT_EQ(lspRow(0, 1), row(0.1f * fMult));
    EXPECT_EQ(lspRow(0, 0), row(fIni * fMult));

    // Shadow restart on microphone 0 (the shadow filters idle in that frame,
    // so nothing adapts after the copy): its shadow filters equal the main
    // filters at the mapped subbands, bit-exact, and start from the main
    // filters' smoothed error; microphone 1 keeps its own.
    TovixAlgCoreFieldStore(&ps->bActiveShadowFilters, 0);
    const tTovixAlgCoreComplex cKeep = ps->ppppcEstimatedFrequencyResponseShadowFitlers[1][1][2][3];
    std::vector<float> es1(ps->psNoiseestLocal->ppfSmoothedMag1[0], ps->psNoiseestLocal->ppfSmoothedMag1[0] + K);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostReaction(ps, 0, TOVIX_ECHOCANC_REACTION_SHADOW_RESTART), 0);
    frame();
    for (int s = 0; s < S; ++s)
    {
        const int k = ps->piSubbandShadowFilters[s];
        EXPECT_EQ(ps->ppfSmoothedErrorShadowFilters[0][s], es1[k]);
        for (int j = 0; j < R; ++j)
            for (int l = 0; l < P; ++l)
            {
                const tTovixAlgCoreComplex a = ps->ppppcEstimatedFrequencyResponseShadowFitlers[0][j][l][s];
                const tTovixAlgCoreComplex b = ps->ppppcEstimatedFrequencyResponse[0][j][l][k];
                EXPECT_TRUE(a.re == b.re && a.im == b.im) << s << " " << j << " " << l;
            }
    }
    EXPECT_EQ(std::memcmp(&cKeep, &ps->ppppcEstimatedFrequencyResponseShadowFitlers[1][1][2][3], sizeof(cKeep)), 0);

    // The reset clears the filters at the next frame.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostReset(ps), 0);
    EXPECT_NE(ps->ppppcEstimatedFrequencyResponse[1][1][3][4].im, 0.0f);
    frame();
    for (int l = 0; l < P; ++l)
        EXPECT_EQ(ps->ppppcEstimatedFrequencyResponse[1][1][l][4].im, 0.0f);

    // Indices outside the canceller post nothing.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostStepSizes(ps, 2, 0.5f), -1);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostCouplingLspMic(ps, 0, 2, 0.5f), -1);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostCouplingMic(ps, -2, 0.5f), -1);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostReaction(ps, 0, 3), -1);
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&ps->sCommands), 0);
    // Values for one microphone's row wait in one slot, the last one wins
    // however many come before a frame.
    for (int n = 1; n <= 200; ++n)
        ASSERT_EQ(TovixAlgCoreSpeechenhIccEchocancPostStepSizes(ps, 1, 0.001f * float(n)), 0) << n;
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&ps->sCommands), 1);
    // Commands of their own (every microphone) each take a slot; a full
    // mailbox refuses the next command whole and keeps every one it took.
    int iPosted = 1;
    while (TovixAlgCoreSpeechenhIccEchocancPostStepSizes(ps, -1, 0.001f * float(iPosted)) == 0)
        ++iPosted;
    EXPECT_EQ(iPosted, ps->sCommands.iNumSlots);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancPostStepSizes(ps, 0, 1.0f), TOVIX_COMMAND_MAILBOX_FULL);
    frame();
    EXPECT_EQ(ps->ppfStepSizeMatrix[0][7], 0.001f * float(iPosted - 1));
    EXPECT_EQ(ps->ppfStepSizeMatrix[1][7], 0.001f * float(iPosted - 1));
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&ps->sCommands), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

}  // namespace

namespace
{

// A second thread plays the tabs at frame rate while a processing thread
// runs the canceller: it flips every run-time switch, rewrites scalar
// parameters and posts the multi-element commands.  Under the thread
// sanitizer the accesses must be free of races; in every build every output
// and residual echo value must stay finite.
TEST_F(EchocancProcessTest, SwitchesParametersAndCommandsFromAnotherThreadAtFrameRate)
{
    tTovixAlgCoreSpeechenhIccEchocanc* ps = makeSmall("ActiveECSoftRoomChangeDetection = true\n");
    ASSERT_NE(ps, nullptr);
    const int M = 2, K = 33, kFrames = 3000;
    T_BOOL* const pbSwitches[] = {
        &ps->bActiveEchoSubtraction, &ps->bActiveConvolution, &ps->bActiveAdaptation, &ps->bActiveStepsizeComp,
        &ps->bActiveNoiseest, &ps->bActiveRad, &ps->bActiveDelayEstimation, &ps->bActiveShadowFilters,
        &ps->bActiveCouplingFactors, &ps->bActiveStepsizeControl, &ps->bAdaptiveCouplingLspMic,
        &ps->bAdaptiveCouplingMic, &ps->bActiveEnclosureDislocationDetection,
        &ps->bActiveFrequencySmoothingResidualEcho, &ps->bActiveSoftRoomChangeDetection,
        &ps->bActiveHardRoomChangeDetection, &ps->bActiveLocalSpeechDetection, &ps->bActiveResidualechoEstimation,
        &ps->ppbActiveConvolution[0][1], &ps->ppbActiveAdaptation[1][0]};
    const int kNumSwitches = static_cast<int>(sizeof(pbSwitches) / sizeof(pbSwitches[0]));
    std::atomic<int> iFrame{0};
    std::atomic<bool> bDone{false};
    int iRefused = 0;
    std::thread tabs([&] {
        int iSeen = 0, n = 0;
        while (!bDone.load())
        {
            while (iFrame.load() == iSeen && !bDone.load())
                std::this_thread::yield();
            iSeen = iFrame.load();
            ++n;
            T_BOOL* pb = pbSwitches[n % kNumSwitches];
            TovixAlgCoreFieldStore(pb, TovixAlgCoreFieldLoad(pb) ? 0 : 1);
            const float f = (n % 2) ? 1.0f : 0.5f;
            TovixAlgCoreFieldStore(&ps->fShadowFiltersStepsize, f);
            TovixAlgCoreFieldStore(&ps->fSmoothingConstSmMag, 0.1f * f);
            TovixAlgCoreFieldStore(&ps->fT60Decay, 0.9f * f);
            TovixAlgCoreFieldStore(&ps->fFreqDecayParam, 0.5f * f);
            TovixAlgCoreFieldStore(&ps->fEchoOverEstFull, 10.0f * f);
            TovixAlgCoreFieldStore(&ps->iMaxErrors, (n % 2) ? 10 : 4);
            TovixAlgCoreFieldStore(&ps->iDelayEstNumSubbandsPerFrame, (n % 2) ? 14 : 3);
            TovixAlgCoreFieldStore(&ps->fHardThresholdFactor, (n % 2) ? 150.0f : -1.0f);
            int r = 0;
            switch (n % 7)
            {
            case 0: r = TovixAlgCoreSpeechenhIccEchocancPostCouplingLspMic(ps, -1, n % 2, 0.01f * f); break;
            case 1: r = TovixAlgCoreSpeechenhIccEchocancPostCouplingMic(ps, n % 2, 0.5f * f); break;
            case 2: r = TovixAlgCoreSpeechenhIccEchocancPostStepSizes(ps, -1, 0.3f * f); break;
            case 3: r = TovixAlgCoreSpeechenhIccEchocancPostReaction(ps, n % 2, n % 3); break;
            case 4: r = TovixAlgCoreSpeechenhIccEchocancPostEnclosureFrames(ps, n % 2, 2 + n % 4); break;
            case 5: r = n % 50 == 5 ? TovixAlgCoreSpeechenhIccEchocancPostReset(ps) : 0; break;
            default: break;
            }
            iRefused += r != 0 ? 1 : 0;
        }
    });
    int iNotFinite = 0;
    std::thread processing([&] {
        EchoScene scene(M, 2, K, ps->iImpRespLengthInFrames, 29u);
        scene.randomPaths();
        scene.noiseLevel = 1e-3;
        Spectra out(M, K);
        RealRows rres(M, K);
        T_BOOL bFlag = 0;
        for (int n = 0; n < kFrames; ++n)
        {
            scene.step();
            TovixAlgCoreSpeechenhIccEchocancProcess(ps, scene.Y.ptr(), scene.X.ptr(), out.ptr(), rres.ptr(), &bFlag);
            for (int i = 0; i < M; ++i)
                for (int k = 0; k < K; ++k)
                    iNotFinite += (std::isfinite(out.data[i][k].re) && std::isfinite(out.data[i][k].im) &&
                                   std::isfinite(rres.data[i][k]))
                                      ? 0
                                      : 1;
            iFrame.fetch_add(1);
        }
        bDone.store(true);
    });
    processing.join();
    tabs.join();
    EXPECT_EQ(iNotFinite, 0);
    // One command per frame never fills the 64 slots.
    EXPECT_EQ(iRefused, 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

// The reference power that normalises the adaptation, against a float64 sum
// over the last P frames of the same float spectra, through level steps of
// 60 dB both ways.  The frame count comes from TOVIX_ECHOCANC_SOAK_FRAMES
// (10^6 by default, about 8 s; 10^5 in the thread sanitizer's build, where
// every load and store is checked and 10^6 frames take more than ten
// minutes: still 33 steps of each kind).
TEST_F(EchocancProcessTest, ReferencePowerStaysExactAndNonNegativeOverALongRun)
{
#if defined(__SANITIZE_THREAD__)
    long iFrames = 100000;
#else
    long iFrames = 1000000;
#endif
    if (const char* pc = std::getenv("TOVIX_ECHOCANC_SOAK_FRAMES"))
        iFrames = std::atol(pc);
    tTovixAlgCoreSpeechenhIccEchocanc* ps = makeSmall();
    ASSERT_NE(ps, nullptr);
    const int R = 2, K = 33, P = ps->iImpRespLengthInFrames;
    Spectra Y(2, K), X(R, K), out(2, K);
    RealRows rres(2, K);
    std::mt19937 rng(77u);
    std::normal_distribution<float> g(0.0f, 0.7071f);
    std::vector<double> power(static_cast<size_t>(R * P * K), 0.0);
    std::vector<double> exactSums(static_cast<size_t>(R * K), 0.0);
    T_BOOL bFlag = 0;
    double dWorst = 0.0;
    long iNegative = 0;
    for (long n = 0; n < iFrames; ++n)
    {
        // Segments of 1000 frames at +30, -30 dB and silence in turn.
        const int iSegment = static_cast<int>((n / 1000) % 3);
        const float fScale = iSegment == 0 ? 31.6f : (iSegment == 1 ? 0.0316f : 0.0f);
        const int c = static_cast<int>(n % P);
        for (int j = 0; j < R; ++j)
            for (int k = 0; k < K; ++k)
            {
                X.data[j][k] = {fScale * g(rng), fScale * g(rng)};
                Y.data[j][k] = {0.5f * X.data[j][k].re, -0.5f * X.data[j][k].im};
                power[static_cast<size_t>((j * P + c) * K + k)] =
                    double(X.data[j][k].re) * X.data[j][k].re + double(X.data[j][k].im) * X.data[j][k].im;
            }
        TovixAlgCoreSpeechenhIccEchocancProcess(ps, Y.ptr(), X.ptr(), out.ptr(), rres.ptr(), &bFlag);
        // The exact sums are the same for both microphones.
        for (int j = 0; j < R; ++j)
            for (int k = 0; k < K; ++k)
            {
                double dSum = 0.0;
                for (int l = 0; l < P; ++l)
                    dSum += power[static_cast<size_t>((j * P + l) * K + k)];
                exactSums[static_cast<size_t>(j * K + k)] = dSum;
            }
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < R; ++j)
                for (int k = 0; k < K; ++k)
                {
                    const double exact = exactSums[static_cast<size_t>(j * K + k)];
                    const float f = ps->pppfSignalNorm[i][j][k];
                    iNegative += f < 0.0f ? 1 : 0;
                    const double dRel = exact > 0.0 ? std::fabs(f - exact) / exact : std::fabs(f);
                    dWorst = dRel > dWorst ? dRel : dWorst;
                }
    }
    std::printf("%ld frames: largest relative error of the reference power %.2e\n", iFrames, dWorst);
    EXPECT_EQ(iNegative, 0);
    EXPECT_LT(dWorst, 1e-3);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
}

}  // namespace

namespace
{

// Time-domain scene at 16 kHz: a pink-noise far end through a synthetic
// room (30 ms response, exponential decay with T60 150 ms), plus white noise
// 50 dB below the echo; at 5 s the room response is swapped for another one.
struct RoomScene
{
    static constexpr int kRate = 16000;
    static constexpr int kSeconds = 10;
    static constexpr int kSwap = 5 * kRate;
    std::vector<float> far, mic;
    RoomScene()
    {
        const int n = kSeconds * kRate;
        std::mt19937 rng(2024u);
        std::normal_distribution<double> g(0.0, 1.0);
        // Pink noise: white noise through a sum of first-order sections with
        // poles spread over the decades (-3 dB per octave within 1 dB from
        // 20 Hz to 8 kHz).
        const double pdPole[] = {0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
        const double pdGain[] = {0.0555179, 0.0750759, 0.1538520, 0.3104856, 0.5329522, -0.0168980};
        double pdState[6] = {0, 0, 0, 0, 0, 0};
        far.resize(size_t(n));
        for (int t = 0; t < n; ++t)
        {
            const double w = g(rng);
            double y = 0.5362 * w;
            for (int s = 0; s < 6; ++s)
            {
                pdState[s] = pdPole[s] * pdState[s] + pdGain[s] * w;
                y += pdState[s];
            }
            far[size_t(t)] = float(0.02 * y);
        }
        const int L = 30 * kRate / 1000;
        std::vector<double> h1 = room(rng, L), h2 = room(rng, L);
        std::vector<double> echo(size_t(n), 0.0);
        double dEcho = 0.0;
        for (int t = 0; t < n; ++t)
        {
            const std::vector<double>& h = t < kSwap ? h1 : h2;
            double e = 0.0;
            for (int l = 0; l < L && l <= t; ++l)
                e += h[size_t(l)] * far[size_t(t - l)];
            echo[size_t(t)] = e;
            dEcho += e * e;
        }
        const double dNoise = std::sqrt(dEcho / n) * std::pow(10.0, -50.0 / 20.0);
        mic.resize(size_t(n));
        for (int t = 0; t < n; ++t)
            mic[size_t(t)] = float(echo[size_t(t)] + dNoise * g(rng));
    }
    // Direct sound after 1 ms, then a decaying random tail: 60 dB in 150 ms.
    static std::vector<double> room(std::mt19937& rng, int L)
    {
        std::normal_distribution<double> g(0.0, 1.0);
        std::vector<double> h(size_t(L), 0.0);
        const double dDecay = std::log(1000.0) / (0.150 * kRate);
        h[16] = 0.5;
        for (int l = 17; l < L; ++l)
            h[size_t(l)] = 0.15 * std::exp(-dDecay * (l - 16)) * g(rng);
        return h;
    }
};

// ERLE of 100 ms blocks: microphone power over output power; the output may
// lag the microphone by iDelay samples.
std::vector<double> blockErle(const std::vector<float>& mic, const std::vector<float>& out, int iDelay)
{
    const int B = RoomScene::kRate / 10;
    std::vector<double> erle;
    for (int b = 0; (b + 1) * B + iDelay <= int(out.size()); ++b)
    {
        double m = 0.0, e = 0.0;
        for (int t = b * B; t < (b + 1) * B; ++t)
        {
            m += double(mic[size_t(t)]) * mic[size_t(t)];
            e += double(out[size_t(t + iDelay)]) * out[size_t(t + iDelay)];
        }
        erle.push_back(10.0 * std::log10(m / (e + 1e-30)));
    }
    return erle;
}

// Mean ERLE over blocks [b0, b1) (power means, then dB).
double meanErle(const std::vector<float>& mic, const std::vector<float>& out, int iDelay, int t0, int t1)
{
    double m = 0.0, e = 0.0;
    for (int t = t0; t < t1; ++t)
    {
        m += double(mic[size_t(t)]) * mic[size_t(t)];
        e += double(out[size_t(t + iDelay)]) * out[size_t(t + iDelay)];
    }
    return 10.0 * std::log10(m / e);
}

// Seconds after the swap until a block reaches 15 dB again (1e9: not before
// the scene ends, 5 s later).
double recoverySeconds(const std::vector<double>& erle)
{
    const int b0 = RoomScene::kSwap / (RoomScene::kRate / 10);
    for (int b = b0; b < int(erle.size()); ++b)
        if (erle[size_t(b)] >= 15.0)
            return (b - b0 + 1) * 0.1;
    return 1e9;
}

class EchocancPeerTest : public EchocancProcessTest
{
protected:
    static constexpr int kFft = 256, kShift = 64;
    // The scene through analysis filterbank, canceller and synthesis
    // filterbank; the output lags the microphone by kFft - kShift samples.
    std::vector<float> ours(const RoomScene& scene, const std::string& text)
    {
        const std::vector<float> out = ours(scene.far, scene.mic, text);
        // Frames that ended holding a hard reaction in the steady second
        // before the swap.
        const size_t f0 = size_t(RoomScene::kSwap - RoomScene::kRate) / kShift, f1 = size_t(RoomScene::kSwap) / kShift;
        m_iHardFrames = 0;
        for (size_t f = f0; f < f1 && f < m_hold.size(); ++f)
            m_iHardFrames += m_hold[f];
        return out;
    }
    // Far end and microphone through analysis filterbank, canceller and
    // synthesis filterbank; m_hold gets one entry per frame, 1 where the
    // frame ended holding a hard reaction (the indicator above its
    // threshold).
    std::vector<float> ours(const std::vector<float>& farEnd, const std::vector<float>& micIn,
                            const std::string& text)
    {
        const int K = kFft / 2 + 1;
        tTovixAlgCoreSpeechenhIccEchocanc* ps = initFromText(text, kFft, K, 1, 1);
        EXPECT_NE(ps, nullptr);
        m_hold.clear();
        if (ps == nullptr)
            return {};
        tTovixAlgCoreCommonFilterbankAnalysis* psFar = TovixAlgCoreCommonFilterbankAnalysisInit(
            psRoot, psRootProfiler, nullptr, "", "FbanaFar", "", 0, kFft, kShift, float(RoomScene::kRate), 1, 0);
        tTovixAlgCoreCommonFilterbankAnalysis* psMic = TovixAlgCoreCommonFilterbankAnalysisInit(
            psRoot, psRootProfiler, nullptr, "", "FbanaMic", "", 0, kFft, kShift, float(RoomScene::kRate), 1, 0);
        tTovixAlgCoreCommonFilterbankSynthesis* psOut = TovixAlgCoreCommonFilterbankSynthesisInit(
            psRoot, psRootProfiler, nullptr, "", "", "", 0, kFft, kFft, kShift, float(RoomScene::kRate), 1, 0);
        EXPECT_TRUE(psFar != nullptr && psMic != nullptr && psOut != nullptr);
        std::vector<float> out(micIn.size(), 0.0f), far(kShift), mic(kShift);
        Spectra X(1, K), Y(1, K), E(1, K);
        RealRows rres(1, K);
        float* pfFar = far.data();
        float* pfMic = mic.data();
        T_BOOL bFlag = 0;
        for (size_t t = 0; t + kShift <= micIn.size(); t += kShift)
        {
            std::copy(farEnd.begin() + long(t), farEnd.begin() + long(t + kShift), far.begin());
            std::copy(micIn.begin() + long(t), micIn.begin() + long(t + kShift), mic.begin());
            TovixAlgCoreCommonFilterbankAnalysisProcess(psFar, &pfFar, X.ptr());
            TovixAlgCoreCommonFilterbankAnalysisProcess(psMic, &pfMic, Y.ptr());
            TovixAlgCoreSpeechenhIccEchocancProcess(ps, Y.ptr(), X.ptr(), E.ptr(), rres.ptr(), &bFlag);
            m_hold.push_back(ps->pfDeltaDislocationIndicator != nullptr &&
                                     ps->pfDeltaDislocationIndicator[0] > ps->fHardEnclosureThreshold
                                 ? 1
                                 : 0);
            float* pfOut = out.data() + t;
            TovixAlgCoreCommonFilterbankSynthesisProcess(psOut, E.ptr(), &pfOut);
        }
        TovixAlgCoreCommonFilterbankSynthesisFree(psOut);
        TovixAlgCoreCommonFilterbankAnalysisFree(psMic);
        TovixAlgCoreCommonFilterbankAnalysisFree(psFar);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccEchocancFree(ps), 0);
        return out;
    }
    int m_iHardFrames = 0;
    std::vector<int> m_hold;
};

TEST_F(EchocancPeerTest, TimeDomainRoomAgainstSpeexdsp)
{
    const RoomScene scene;
    const int iDelay = kFft - kShift;
    // Steady state: the second before the swap.
    const int t0 = RoomScene::kSwap - RoomScene::kRate, t1 = RoomScene::kSwap - iDelay;

    // Filterbanks alone (subtraction off): what the analysis-synthesis pair
    // leaves of the microphone, near 0 dB.
    const std::vector<float> bypass = ours(scene, "ActiveEchoSubtraction = false\n");
    const double dBypass = meanErle(scene.mic, bypass, iDelay, t0, t1);

    const std::vector<float> on = ours(scene, "");
    const int iHardFrames = m_iHardFrames;
    const std::vector<float> off = ours(scene, "ActiveECEnclosureDislocationDetection = false\n");
    const double dOurs = meanErle(scene.mic, on, iDelay, t0, t1);
    const double dOursOff = meanErle(scene.mic, off, iDelay, t0, t1);
    const double dRecoverOn = recoverySeconds(blockErle(scene.mic, on, iDelay));
    const double dRecoverOff = recoverySeconds(blockErle(scene.mic, off, iDelay));
    std::printf("Filterbanks alone %.2f dB; ERLE 4-5 s: ours %.1f dB (room-change detection off %.1f dB)\n",
                dBypass, dOurs, dOursOff);
    std::printf("Back at 15 dB after the room swap (1e9: not within 5 s): %.3g s with room-change detection, "
                "%.3g s without\n",
                dRecoverOn, dRecoverOff);
    std::printf("Frames holding a hard room-change reaction in the steady second: %d of %d\n", iHardFrames,
                RoomScene::kRate / kShift);
    EXPECT_NEAR(dBypass, 0.0, 0.5);
    EXPECT_GE(dOurs, 12.0);
    EXPECT_LE(dRecoverOn, dRecoverOff);
    EXPECT_LT(dRecoverOn, 4.0);

#ifdef TOVIX_TEST_HAVE_SPEEXDSP
    // speexdsp: frames of 64, tail 480 samples, 16-bit samples.
    SpeexEchoState* st = speex_echo_state_init(kShift, 480);
    int iRate = RoomScene::kRate;
    speex_echo_ctl(st, SPEEX_ECHO_SET_SAMPLING_RATE, &iRate);
    std::vector<short> mic16(scene.mic.size()), far16(scene.far.size()), out16(scene.mic.size());
    auto to16 = [](float f) { return short(std::lround(std::max(-32768.0f, std::min(32767.0f, f * 32768.0f)))); };
    std::transform(scene.mic.begin(), scene.mic.end(), mic16.begin(), to16);
    std::transform(scene.far.begin(), scene.far.end(), far16.begin(), to16);
    for (size_t t = 0; t + kShift <= mic16.size(); t += kShift)
        speex_echo_cancellation(st, mic16.data() + t, far16.data() + t, out16.data() + t);
    speex_echo_state_destroy(st);
    std::vector<float> mic16f(mic16.begin(), mic16.end()), out16f(out16.begin(), out16.end());
    const double dSpeex = meanErle(mic16f, out16f, 0, t0, t1);
    const double dRecoverSpeex = recoverySeconds(blockErle(mic16f, out16f, 0));
    std::printf("ERLE 4-5 s: speexdsp %.1f dB; back at 15 dB after %.3g s\n", dSpeex, dRecoverSpeex);
#else
    std::printf("speexdsp not available: its ERLE is not measured\n");
#endif
}

// Speech-like far end for the room-change tests: talk spurts of white noise
// through two resonances that move from spurt to spurt (an AR(4) filter,
// pole radius 0.97), with a syllabic 4 Hz envelope, and pauses between the
// spurts.  It starts talking in the first sample.  `forcedAt` (s, if >= 0)
// starts a spurt of 2 s there.
std::vector<double> speechLike(std::mt19937& rng, int n, double forcedAt = -1.0)
{
    const int fs = RoomScene::kRate;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> x(size_t(n), 0.0);
    const int iForced = forcedAt >= 0.0 ? int(forcedAt * fs) : -1;
    int t = 0;
    while (t < n)
    {
        int len = int((0.4 + 0.8 * u(rng)) * fs);
        if (iForced >= 0 && t <= iForced && t + len > iForced)
            len = iForced - t;  // stop short of the forced spurt
        if (iForced >= 0 && t == iForced)
            len = 2 * fs;
        const double f1 = 300.0 + 600.0 * u(rng), f2 = 1000.0 + 1500.0 * u(rng);
        double a[4];
        {
            // (1 - 2 r cos w1 z^-1 + r^2 z^-2)(1 - 2 r cos w2 z^-1 + r^2 z^-2)
            const double r = 0.97, c1 = -2.0 * r * std::cos(2.0 * M_PI * f1 / fs),
                         c2 = -2.0 * r * std::cos(2.0 * M_PI * f2 / fs), r2 = r * r;
            a[0] = c1 + c2;
            a[1] = r2 + c1 * c2 + r2;
            a[2] = c1 * r2 + c2 * r2;
            a[3] = r2 * r2;
        }
        double y[4] = {0, 0, 0, 0};
        for (int i = 0; i < len && t + i < n; ++i)
        {
            const double v = g(rng) - a[0] * y[0] - a[1] * y[1] - a[2] * y[2] - a[3] * y[3];
            y[3] = y[2];
            y[2] = y[1];
            y[1] = y[0];
            y[0] = v;
            const double env = 0.35 + 0.65 * 0.5 * (1.0 - std::cos(2.0 * M_PI * 4.0 * i / fs));
            const double fade = std::min(1.0, std::min(i, len - i) / (0.02 * fs));
            x[size_t(t + i)] = v * env * fade;
        }
        t += len;
        if (iForced >= 0 && t == iForced)
            continue;
        int pause = int((0.15 + 0.65 * u(rng)) * fs);
        if (iForced >= 0 && t < iForced && t + pause > iForced)
            pause = iForced - t;
        t += pause;
    }
    return x;
}

double rms(const std::vector<double>& x, size_t t0, size_t t1)
{
    double p = 0.0;
    for (size_t t = t0; t < t1; ++t)
        p += x[t] * x[t];
    return std::sqrt(p / double(t1 - t0));
}

// The far end through a 30 ms room (a second room from `change` s on),
// white noise 30 dB below the echo, and a near-end talker at the echo's
// level from dt0 to dt1 s, if given.  Levels as RMS over the whole scene.
struct SpeechScene
{
    static constexpr int kSeconds = 12;
    SpeechScene(unsigned uSeed, double change, double dt0, double dt1)
    {
        const int fs = RoomScene::kRate, n = kSeconds * fs, L = 30 * fs / 1000;
        std::mt19937 rng(uSeed);
        std::vector<double> x = speechLike(rng, n, change);
        const double gx = 0.05 / rms(x, 0, size_t(n));
        for (double& v : x)
            v *= gx;
        const std::vector<double> h1 = RoomScene::room(rng, L), h2 = RoomScene::room(rng, L);
        const int iChange = change >= 0.0 ? int(change * fs) : n;
        echo.assign(size_t(n), 0.0);
        for (int t = 0; t < n; ++t)
        {
            const std::vector<double>& h = t < iChange ? h1 : h2;
            for (int l = 0; l < L && l <= t; ++l)
                echo[size_t(t)] += h[size_t(l)] * x[size_t(t - l)];
        }
        const double level = rms(echo, 0, size_t(n));
        std::normal_distribution<double> g(0.0, 1.0);
        std::vector<double> nearEnd(size_t(n), 0.0);
        if (dt1 > dt0)
        {
            std::mt19937 rngNear(uSeed + 1000u);
            std::vector<double> s = speechLike(rngNear, int((dt1 - dt0) * fs));
            const double gs = level / rms(s, 0, s.size());
            for (size_t i = 0; i < s.size(); ++i)
                nearEnd[size_t(dt0 * fs) + i] = gs * s[i];
        }
        far.resize(size_t(n));
        mic.resize(size_t(n));
        for (int t = 0; t < n; ++t)
        {
            far[size_t(t)] = float(x[size_t(t)]);
            mic[size_t(t)] = float(echo[size_t(t)] + nearEnd[size_t(t)] + level * 0.0316 * g(rng));
        }
    }
    std::vector<float> far, mic;
    std::vector<double> echo;
};

// The hard room-change reaction with the default settings on a speech-like
// far end with pauses: it never holds without a change of the echo path,
// neither in single talk nor while a near-end talker speaks at the echo's
// level for 3.4 s, and it reacts within 1 s of a change (the far end talks
// on for 2 s after it).  In the double talk the reaction costs no echo-only
// ERLE: within 1 dB of the canceller with the reaction switched off.
TEST_F(EchocancPeerTest, HardRoomChangeReactsToAPathChangeAndNotToSpeech)
{
    const int iDelay = kFft - kShift;
    const double dFrame = double(kShift) / RoomScene::kRate;
    struct Case
    {
        const char* name;
        unsigned seed;
        double change, dt0, dt1;
    } cases[] = {
        {"speech with pauses", 41u, -1.0, 0.0, 0.0},
        {"speech with pauses, other seed", 42u, -1.0, 0.0, 0.0},
        {"double talk", 43u, -1.0, 6.0, 9.4},
        {"echo path change at 8 s", 44u, 8.0, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        const SpeechScene scene(c.seed, c.change, c.dt0, c.dt1);
        const std::vector<float> out = ours(scene.far, scene.mic, "");
        ASSERT_FALSE(m_hold.empty()) << c.name;
        int iBefore = 0;
        double dFirstAfter = -1.0;
        for (size_t f = 0; f < m_hold.size(); ++f)
        {
            const double t = double(f) * dFrame;
            if (c.change < 0.0 || t < c.change)
                iBefore += m_hold[f];
            else if (m_hold[f] != 0 && dFirstAfter < 0.0)
                dFirstAfter = t - c.change;
        }
        std::printf("%s: %d frames holding a hard reaction before any change", c.name, iBefore);
        EXPECT_EQ(iBefore, 0) << c.name;
        if (c.change >= 0.0)
        {
            std::printf(", first reaction %.3f s after the change", dFirstAfter);
            EXPECT_GE(dFirstAfter, 0.0) << c.name;
            EXPECT_LE(dFirstAfter, 1.0) << c.name;
        }
        if (c.dt1 > c.dt0)
        {
            // Echo-only ERLE over the double talk: the echo against the
            // output minus the near-end part of the microphone.
            auto erle = [&](const std::vector<float>& y) {
                double e = 0.0, r = 0.0;
                for (size_t t = size_t(c.dt0 * RoomScene::kRate); t < size_t(c.dt1 * RoomScene::kRate); ++t)
                {
                    const double resid = double(y[t + iDelay]) - (double(scene.mic[t]) - scene.echo[t]);
                    e += scene.echo[t] * scene.echo[t];
                    r += resid * resid;
                }
                return 10.0 * std::log10(e / r);
            };
            const double dErle = erle(out);
            const double dErleOff = erle(ours(scene.far, scene.mic, "ActiveECHardRoomChangeDetection = false\n"));
            std::printf(", echo-only ERLE in the double talk %.1f dB (%.1f dB with the reaction off)", dErle,
                        dErleOff);
            EXPECT_GE(dErle, dErleOff - 1.0) << c.name;
        }
        std::printf("\n");
    }
}


// Voiced speech: a glottal pulse train (pitch 90 to 220 Hz, gliding) through
// two formant resonators that move from syllable to syllable; syllables of
// 120 to 300 ms under a Hann envelope (so the level falls to nothing between
// them), three to eight per talk spurt, pauses of 0.3 to 1.5 s.
std::vector<double> voiced(std::mt19937& rng, int n)
{
    const int fs = RoomScene::kRate;
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> x(size_t(n), 0.0);
    int t = int(0.2 * fs);
    double phase = 0.0;
    while (t < n)
    {
        const int iSyllables = 3 + int(u(rng) * 6.0);
        for (int q = 0; q < iSyllables && t < n; ++q)
        {
            const int len = int((0.12 + 0.18 * u(rng)) * fs);
            const double f0a = 90.0 + 130.0 * u(rng), f0b = 90.0 + 130.0 * u(rng);
            const double pdF[2] = {300.0 + 600.0 * u(rng), 900.0 + 1600.0 * u(rng)};
            double pdY[2][2] = {{0, 0}, {0, 0}};
            for (int i = 0; i < len && t + i < n; ++i)
            {
                const double f0 = f0a + (f0b - f0a) * i / len;
                phase += f0 / fs;
                double v = 0.0;
                if (phase >= 1.0)
                {
                    phase -= 1.0;
                    v = 1.0;
                }
                for (int r = 0; r < 2; ++r)
                {
                    const double rr = 0.96, c = 2.0 * rr * std::cos(2.0 * M_PI * pdF[r] / fs);
                    const double y = v + c * pdY[r][0] - rr * rr * pdY[r][1];
                    pdY[r][1] = pdY[r][0];
                    pdY[r][0] = y;
                    v = y;
                }
                x[size_t(t + i)] = v * 0.5 * (1.0 - std::cos(2.0 * M_PI * i / len));
            }
            t += len;
        }
        t += int((0.3 + 1.2 * u(rng)) * fs);
    }
    return x;
}

// A far end of voiced speech with pauses through a 24 ms room, the default
// settings (a 30 ms filter) and near-end noise 30 dB below the echo: the
// echo-only ERLE holds 20 dB in every 2 s window from 4 s to 12 s.  When a
// syllable ends, the reference power over the filter's few partitions falls
// far faster than the smoothed reference on which the step-size control
// bases its step, while the microphone still carries the echo of the
// excitation that has left the filter; an update normalised by that small
// power threw the filter off by many dB at every syllable end.
TEST_F(EchocancPeerTest, ShortFilterHoldsOnVoicedSpeechWithPauses)
{
    const int fs = RoomScene::kRate, n = 12 * fs, L = 24 * fs / 1000, iDelay = kFft - kShift;
    for (unsigned uSeed : {51u, 52u})
    {
        std::mt19937 rng(uSeed);
        std::vector<double> x = voiced(rng, n);
        const double gx = 0.05 / rms(x, 0, size_t(n));
        std::vector<double> h = RoomScene::room(rng, L);
        std::vector<double> echo(size_t(n), 0.0);
        for (int t = 0; t < n; ++t)
            for (int l = 0; l < L && l <= t; ++l)
                echo[size_t(t)] += h[size_t(l)] * gx * x[size_t(t - l)];
        const double level = rms(echo, 0, size_t(n));
        std::normal_distribution<double> g(0.0, 1.0);
        const size_t N = static_cast<size_t>(n);
        std::vector<float> farEnd(N), micIn(N);
        std::vector<double> nearNoise(N);
        for (int t = 0; t < n; ++t)
        {
            farEnd[size_t(t)] = float(gx * x[size_t(t)]);
            nearNoise[size_t(t)] = level * 0.0316 * g(rng);
            micIn[size_t(t)] = float(echo[size_t(t)] + nearNoise[size_t(t)]);
        }
        const std::vector<float> out = ours(farEnd, micIn, "");
        double dLowest = 1e9;
        for (int w = 4; w + 2 <= 12; ++w)
        {
            double e = 0.0, r = 0.0;
            for (int t = w * fs; t < (w + 2) * fs && t + iDelay < n; ++t)
            {
                const double resid = double(out[size_t(t + iDelay)]) - nearNoise[size_t(t)];
                e += echo[size_t(t)] * echo[size_t(t)];
                r += resid * resid;
            }
            dLowest = std::min(dLowest, 10.0 * std::log10(e / r));
        }
        std::printf("seed %u: lowest echo-only ERLE over 2 s from 4 s on %.1f dB\n", uSeed, dLowest);
        EXPECT_GE(dLowest, 20.0) << "seed " << uSeed;
    }
}

}  // namespace

}  // namespace core_speechenh_icc_feedbackest_echocanc_test
