// Feedback-cancellation test on a real ICC (pre-processing, canceller,
// decorrelation, post-processing): prerequisites, the measurement's switch
// save and restore, timers, error measures, MSC and reference files.
#include "../speechenh_fixture.h"

#include <QDir>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/datafile.h"
#include "core/speechenh/icc/fctest.h"
#include "scoped_globals.h"

namespace core_speechenh_icc_fctest_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccFctest tFc;
typedef tTovixAlgCoreComplex Cx;

// Every part the test needs, at 16 kHz / 64, FFT 256, 2 microphones and
// 2 loudspeakers; the extra lines come first (the first of duplicate keys
// counts).
std::string fctestIni(const std::string& extra)
{
    // The extra lines must end in \r\n, since the fixed keys follow without a separator. The order
    // lets a case switch off a part that is switched on further down: "EnabledDecorrelation =
    // false" in the extra text comes before the "= true" at the end and wins.
    return extra + "EnabledFeedbackCancellationTest = true\r\n"
           "EnabledPhonesigenh = false\r\nEnabledPostProcPhone = false\r\n"
           "IccFrameShift = 64\r\nIccSampleRate = 16000\r\nIccFftOrder = 256\r\n"
           "IccNumMicIn = 2\r\nIccNumMicInternal = 2\r\nIccNumLspOut = 2\r\nIccNumRefIn = 1\r\n"
           "IccNumNetworkOut = 1\r\nIccNumRecognizerOut = 1\r\n"
           "EnabledDecorrelation = true\r\nEnabledDecorrelationNoiseGenerator = true\r\n";
}

// Owns one ICC instance and the sample buffers of its eight-argument process call. The memory
// manager and the profiler stay with the fixture and have to outlive it.
struct Icc
{
    Icc(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler)
    {
        // Frame shift, sample rate and channel counts repeat the values of fctestIni(), so a
        // change there belongs here too.
        ps = TovixAlgCoreSpeechenhIccInit(psRoot, psProfiler, 64, 16000.0f, 2, 1, 1, 2, 1, 1);
        // A failed init leaves ps null and the buffers unset, so a test has to assert on the
        // instance before it calls process().
        if (ps == nullptr)
            return;
        // The buffers take their sizes from the instance and not from the arguments above, so they
        // fit what the ICC settled on.
        const int R = ps->iFrameshift;
        mic.reset(new Rows(ps->iNumMicIn, R));
        ref.reset(new Rows(ps->iNumRefIn, R));
        phone.reset(new Rows(ps->iNumPhoneIn, R));
        lsp.reset(new Rows(ps->iNumLspOut, R));
        net.reset(new Rows(ps->iNumNetworkOut, R));
        rec.reset(new Rows(ps->iNumRecognizerOut, R));
        phoneLsp.reset(new Rows(ps->iNumPhoneLspOut, R));
    }
    ~Icc()
    {
        // The null check lets a test free the instance early, set ps to null and still leave the
        // scope normally. The free result is checked here, so a failing shutdown shows up in each
        // test that uses the helper.
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccFree(ps), 0);
        }
    }
    // Runs one frame with fresh uniform noise in -0.1 to 0.1 on the microphones. The reference and
    // phone rows are passed on without being filled here.
    void process()
    {
        for (auto& row : mic->data)
            for (float& v : row)
                v = dist(gen);
        TovixAlgCoreSpeechenhIccProcess(ps, mic->ptr(), ref->ptr(), phone->ptr(), lsp->ptr(), net->ptr(), rec->ptr(),
                                        phoneLsp->ptr());
    }
    // Null when a missing prerequisite has switched the test module off, which is what the
    // prerequisite cases check.
    tFc* fc() { return ps->psFctest; }
    tTovixAlgCoreSpeechenhIcc* ps = nullptr;
    std::unique_ptr<Rows> mic, ref, phone, lsp, net, rec, phoneLsp;
    // The fixed seed makes the microphone noise, and with it the adapted estimate, the same from
    // run to run.
    std::mt19937 gen{7};
    std::uniform_real_distribution<float> dist{-0.1f, 0.1f};
};

// Every value the start of a measurement forces or saves, read back.
std::vector<double> snapshot(tTovixAlgCoreSpeechenhIcc* p)
{
    // Flags, enum values and floats all fit into a double without loss, so two snapshots can be
    // compared with == and a restore has to be exact. The order of the entries is fixed; only
    // snapshots of the same instance are compared.
    std::vector<double> v;
    // An optional part that is not there gives -1, which keeps the later entries at their
    // positions and differs from both 0 and 1.
    auto b = [&](const T_BOOL* pb) { v.push_back(pb != nullptr ? *pb : -1); };
    b(&p->psPreproc->bActive);
    b(&p->psPreproc->psAnaFBMic->bActive);
    b(p->psPreproc->psHighpassMic ? &p->psPreproc->psHighpassMic->bActive : nullptr);
    b(&p->psFeedbackest->bActive);
    b(p->psFeedbackest->psEchocanc ? &p->psFeedbackest->psEchocanc->bActive : nullptr);
    b(p->psFeedbackest->psResidualEcho ? &p->psFeedbackest->psResidualEcho->bActive : nullptr);
    // The canceller, the decorrelation, its noise generator and the post-processing are read
    // without a null check: the test module does not exist without them, and the callers assert on
    // it first.
    tTovixAlgCoreSpeechenhIccFeedbcanc* fc = p->psFeedbackest->psFeedbcanc;
    for (const T_BOOL* pb : {&fc->bActive, &fc->bActiveFeedbackSubtraction, &fc->bActiveConvolution,
                             &fc->bActiveAdaptation, &fc->bActiveStepsizeControl, &fc->bActiveStepsizeComp,
                             &fc->bActiveFixedStepSize})
        b(pb);
    v.push_back(fc->fFixedStepSize);
    // Each microphone and loudspeaker pair has its own convolution and adaptation switch, so 2 by
    // 2 paths add eight entries.
    for (int m = 0; m < fc->iNumMics; ++m)
        for (int l = 0; l < fc->iNumLsps; ++l)
        {
            b(fc->ppbActiveConvolution ? &fc->ppbActiveConvolution[m][l] : nullptr);
            b(fc->ppbActiveAdaptation ? &fc->ppbActiveAdaptation[m][l] : nullptr);
        }
    b(p->psFeedbackest->psResidualFeedback ? &p->psFeedbackest->psResidualFeedback->bActive : nullptr);
    b(&p->psSigenh->bActive);
    b(&p->psSplitterEq->bActive);
    auto* d = p->psSplitterEq->psDecorr;
    b(&d->bActive);
    b(&d->psNoisegen->bActive);
    v.push_back(d->psNoisegen->eMaskingType);
    v.push_back(d->psNoisegen->fFixedNoiseLevel);
    b(&d->psMixer->bActive);
    v.push_back(d->psMixer->eMixType);
    b(&d->psMixer->bUnweightedAddNoise);
    b(&d->psMixer->bUnweightedAddSignalOnlyWhenVad);
    b(&d->psMixer->bUnweightedAddSignal);
    b(p->psSplitterEq->psFreqEq ? &p->psSplitterEq->psFreqEq->bActive : nullptr);
    b(p->psSplitterEq->psNdgc ? &p->psSplitterEq->psNdgc->bActive : nullptr);
    b(p->psSplitterEq->psSplitter ? &p->psSplitterEq->psSplitter->bActive : nullptr);
    b(&p->psPostproc->bActive);
    b(&p->psPostproc->psSynFB->bActive);
    b(&p->psPostproc->psPreproc->bActive);
    b(p->psPostproc->psPreproc->psHighpass ? &p->psPostproc->psPreproc->psHighpass->bActive : nullptr);
    b(&p->psPostproc->psPreproc->psAnaFB->bActive);
    return v;
}

// Gives every switch of the snapshot a value other than the forced one
// where it can (the user's configuration that must come back).
void scramble(tTovixAlgCoreSpeechenhIcc* p)
{
    p->psPreproc->psAnaFBMic->bActive = 0;
    p->psFeedbackest->bActive = 0;
    // The echo canceller is optional, so its switch is only touched when the part exists.
    if (p->psFeedbackest->psEchocanc)
        p->psFeedbackest->psEchocanc->bActive = 1;
    tTovixAlgCoreSpeechenhIccFeedbcanc* fc = p->psFeedbackest->psFeedbcanc;
    fc->bActiveAdaptation = 0;
    fc->bActiveFeedbackSubtraction = 0;
    fc->bActiveFixedStepSize = 0;
    // 0.25 is exact in binary and differs from the 0.7 that a measurement forces by default.
    fc->fFixedStepSize = 0.25f;
    // Only one path is changed, and an off-diagonal one. A restore that copied one value to all
    // paths, or mixed up the two indices, would therefore show in the snapshot.
    if (fc->ppbActiveAdaptation)
        fc->ppbActiveAdaptation[1][0] = 0;
    // Set to 1 because a measurement forces 0 here.
    p->psSigenh->bActive = 1;
    auto* d = p->psSplitterEq->psDecorr;
    // The measurement forces masking type 0 and mix type 3, and takes the noise level from its
    // gain key, so 2, 1 and 0.125 are all visibly different from the forced values.
    d->psNoisegen->eMaskingType = 2;
    d->psNoisegen->fFixedNoiseLevel = 0.125f;
    d->psMixer->eMixType = 1;
    d->psMixer->bUnweightedAddNoise = 0;
    d->psMixer->bUnweightedAddSignal = 1;
    p->psPostproc->psSynFB->bActive = 0;
}

// Adds the scoped globals for the test folder to the common fixture. They are set up after the
// base class and released before it, since they are built from its folder.
class FctestTest : public SpeechenhTest
{
protected:
    void SetUp() override
    {
        SpeechenhTest::SetUp();
        globals.reset(new ScopedGlobals(m_folder));
    }
    void TearDown() override
    {
        // Released explicitly: left to the destructor, the globals would live on until after the
        // base class has been torn down.
        globals.reset();
        SpeechenhTest::TearDown();
    }
    std::unique_ptr<ScopedGlobals> globals;
};

// Checks the conversion between a time in ms and a per-frame smoothing factor against a closed
// form, then checks that the way back returns the time.
TEST(FctestConversion, MillisecondsAndSmoothingFactorAreInverse)
{
    // Closed form in double with c = 0.10000002 (the float nearest above 0.1
    // by three units); float arithmetic: a few ulp.
    const double c = static_cast<double>(0.10000002f);
    // The second and fourth case give fractional frame counts, 27.5625 and 7.5, so a conversion
    // that rounded to whole frames would fail.
    struct Case
    {
        float t, fs;
        int F;
    } cases[] = {{40, 16000, 64}, {40, 44100, 64}, {200, 16000, 128}, {5, 48000, 32}};
    for (const Case& k : cases)
    {
        // The time in frames. For 40 ms at 16 kHz and a shift of 64 this is 40 * 16000 / 64000 =
        // 10.
        const double x = double(k.t) * k.fs / (double(k.F) * 1000.0);
        // After x + 1 frames the factor (1 - a) has decayed to c, about one tenth. With x = 10
        // this gives 1 - 0.1^(1/11), about 0.18887, the number pinned below.
        const double a = 1.0 - std::pow(c, 1.0 / (x + 1.0));
        const float f = TovixAlgCoreSpeechenhIccTimeMsToSmoothingFactor(k.t, k.fs, k.F);
        EXPECT_NEAR(f, a, 4e-7 * a) << k.t << " ms";
        // The way back goes through a logarithm of float values, so it gets a wider relative
        // tolerance than the direct conversion.
        EXPECT_NEAR(TovixAlgCoreSpeechenhIccSmoothingFactorToTimeMs(f, k.fs, k.F), k.t, 2e-5 * k.t) << k.t << " ms";
    }
    EXPECT_FLOAT_EQ(TovixAlgCoreSpeechenhIccTimeMsToSmoothingFactor(40, 16000, 64), 0.18886918f);
    // Pins the figure as float arithmetic gives it, slightly below 40, and not the ideal value.
    EXPECT_NEAR(TovixAlgCoreSpeechenhIccSmoothingFactorToTimeMs(0.18886918f, 16000, 64), 39.999992f, 1e-5);
}

// One prerequisite: the line that switches it off and the start of the message expected for it.
struct PrereqCase
{
    const char* pcKeys;
    const char* pcMessage;
};

class FctestPrereqTest : public FctestTest, public ::testing::WithParamInterface<PrereqCase>
{
};

// Without a prerequisite the init still succeeds, but the test module is left out with a message,
// and the enable flag is cleared although the ini file sets it.
TEST_P(FctestPrereqTest, AMissingPartSwitchesTheTestOffAndTheIccRuns)
{
    writeConfigFile("speechenh_icc.ini", fctestIni(GetParam().pcKeys));
    MessageCapture messages;
    Icc icc(psRoot, psRootProfiler);
    ASSERT_NE(icc.ps, nullptr) << messages.dump();
    EXPECT_TRUE(messages.contains(std::string(GetParam().pcMessage) +
                                      " but needed for feedback cancelation test. Disable feedback cancelation test "
                                      "module.",
                                  2))
        << messages.dump();
    EXPECT_EQ(icc.fc(), nullptr);
    EXPECT_FALSE(icc.ps->bEnabledFeedbackCancellationTest);
    // One frame with a null test module shows that processing copes with its absence.
    icc.process();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FctestPrereqTest,
    ::testing::Values(PrereqCase{"EnabledDecorrelation = false\r\n", "Decorrelation module not enabled"},
                      PrereqCase{"EnabledPreproc = false\r\n", "Preprocessing module not enabled"},
                      PrereqCase{"EnabledAnaFBMic = false\r\n",
                                 "Preprocessing analysis filterbank for microphone signals not enabled"},
                      PrereqCase{"EnabledFeedbackCancellation = false\r\n", "Feedback cancelation module not enabled"},
                      PrereqCase{"EnabledDecorrelationNoiseGenerator = false\r\n",
                                 "Decorrelation noise generation module not enabled"},
                      PrereqCase{"EnabledPostproc = false\r\n", "Postprocessing module not enabled"},
                      PrereqCase{"EnabledPostprocPreprocAnalysisFbLsp = false\r\n",
                                 "Postprocessing analysis filterbank not enabled"}),
    // The key switched off names the case.
    [](const ::testing::TestParamInfo<PrereqCase>& i) {
        // Cuts the line at the first space, so "EnabledPreproc = false" becomes "EnabledPreproc".
        // Test names must be unique and free of blanks, so two cases must not start with the same
        // key.
        const std::string keys(i.param.pcKeys);
        return keys.substr(0, keys.find(' '));
    });

// One ini text and the field it should end up in. Exactly one of the two member pointers is set;
// the other is null, and that choice also selects the type to read.
struct KeyCase
{
    const char* pcLines;
    float tFc::*pfField;
    T_BOOL tFc::*pbField;
    double dExpected;
};

class FctestKeyTest : public FctestTest, public ::testing::WithParamInterface<KeyCase>
{
};

// Checks the stored value and not the text. A gain of -20 dB becomes 10^(-20/20) = 0.1, the
// default 0.031622777 corresponds to -30 dB, and 40 ms becomes the smoothing factor 0.18886918 of
// the conversion test. An empty text checks the default.
TEST_P(FctestKeyTest, KeysAndTheirUnits)
{
    writeConfigFile("speechenh_icc.ini", fctestIni(GetParam().pcLines));
    Icc icc(psRoot, psRootProfiler);
    ASSERT_NE(icc.fc(), nullptr);
    const tFc* fc = icc.fc();
    const double d = GetParam().pfField != nullptr ? double(fc->*GetParam().pfField) : double(fc->*GetParam().pbField);
    // The small absolute part keeps the tolerance above zero where 0 is expected, as for the flags
    // that are switched off.
    EXPECT_NEAR(d, GetParam().dExpected, 1e-6 * std::fabs(GetParam().dExpected) + 1e-9) << GetParam().pcLines;
}

// The fixed-step flag is also read under the spelling the test's writer
// uses; the reader's own key wins when both are there.  The noise gain is
// given in dB, the MSC time constant in ms.
INSTANTIATE_TEST_SUITE_P(
    Table, FctestKeyTest,
    ::testing::Values(
        KeyCase{"FCTestUseMeasureFixedStepSize = false\r\n", nullptr, &tFc::bMeasureUseFixedStepSize, 0},
        KeyCase{"FCTestMeasureUseFixedStepSize = false\r\n", nullptr, &tFc::bMeasureUseFixedStepSize, 0},
        KeyCase{"FCTestUseMeasureFixedStepSize = false\r\nFCTestMeasureUseFixedStepSize = true\r\n", nullptr,
                &tFc::bMeasureUseFixedStepSize, 1},
        KeyCase{"", nullptr, &tFc::bMeasureUseFixedStepSize, 1},
        KeyCase{"FCTestMeasureNoiseGain = -20\r\n", &tFc::fMeasureNoiseGain, nullptr, 0.1},
        KeyCase{"", &tFc::fMeasureNoiseGain, nullptr, 0.031622777},
        KeyCase{"FCTestMscComputationTimeConstant = 40\r\n", &tFc::fMscComputationTimeConstant, nullptr, 0.18886918},
        KeyCase{"FCTestMeasureFixedStepSize = 0.25\r\n", &tFc::fMeasureFixedStepSize, nullptr, 0.25}));

// Drives a whole measurement through the state machine: start, timed run, stop, comparison. The
// start and the stop are each carried out by a frame, so a state that has just been set takes
// effect on the next process call.
TEST_F(FctestTest, MeasurementEndsAfterItsTimeAndRestoresEverySwitch)
{
    writeConfigFile("speechenh_icc.ini",
                    fctestIni("FCTestUseMeasureTimer = true\r\nFCTestMeasureDuration = 1000\r\n"
                              "FCTestAutoStartComparison = true\r\nFCTestMeasureNoiseGain = -20\r\n"));
    MessageCapture messages;
    Icc icc(psRoot, psRootProfiler);
    ASSERT_NE(icc.ps, nullptr) << messages.dump();
    ASSERT_NE(icc.fc(), nullptr) << messages.dump();
    EXPECT_TRUE(messages.contains("Initialization of the feedback cancellation test module has been successful", 0));
    // The switches are changed before the start, because the start saves the values it finds and
    // the stop must bring back these and not the defaults.
    scramble(icc.ps);
    const std::vector<double> before = snapshot(icc.ps);
    tFc* fc = icc.fc();
    EXPECT_FALSE(fc->bReferenceAvailable);
    // Writing the state is the request. The next frame saves and forces the switches and moves on
    // to measuring by itself.
    fc->iState = FCTEST_START_MEASUREMENT;
    icc.process();
    ASSERT_EQ(fc->iState, FCTEST_MEASURING);
    // Forced while measuring.
    auto* d = icc.ps->psSplitterEq->psDecorr;
    EXPECT_EQ(d->psMixer->eMixType, 3);
    EXPECT_EQ(d->psNoisegen->eMaskingType, 0);
    // The -20 dB of the ini file as a linear level, in place of the 0.125 set by scramble().
    EXPECT_FLOAT_EQ(d->psNoisegen->fFixedNoiseLevel, 0.1f);
    EXPECT_EQ(icc.ps->psSigenh->bActive, 0);
    // The ini text here sets no step size, so this is the module's default.
    EXPECT_FLOAT_EQ(icc.ps->psFeedbackest->psFeedbcanc->fFixedStepSize, 0.7f);
    EXPECT_FALSE(fc->bReferenceAvailable);
    // 1000 ms of 4 ms frames: the timer passes 1000 on the 251st frame.
    int iFrames = 0;
    // The limit of 1000 frames ends the loop if the timer never expires; the count check below
    // then fails instead of the test hanging.
    while (fc->iState == FCTEST_MEASURING && iFrames < 1000)
    {
        icc.process();
        ++iFrames;
    }
    // After 250 frames the timer stands at exactly 1000 ms, which is not yet past the limit. The
    // frame that started the measurement is not in this count.
    EXPECT_EQ(iFrames, 251);
    // The expired timer only sets the stop state. The switches come back and the reference is
    // taken in the following frame.
    EXPECT_EQ(fc->iState, FCTEST_STOP_MEASUREMENT);
    icc.process();
    // The comparison follows directly because FCTestAutoStartComparison is on.
    EXPECT_EQ(fc->iState, FCTEST_TESTING);
    EXPECT_TRUE(fc->bReferenceAvailable);
    EXPECT_EQ(snapshot(icc.ps), before);
    // The reference is the canceller's estimate as it was at the stop (the
    // test runs after the canceller in the same frame), bit for bit.
    tTovixAlgCoreSpeechenhIccFeedbcanc* c = icc.ps->psFeedbackest->psFeedbcanc;
    for (int m = 0; m < c->iNumMics; ++m)
        for (int l = 0; l < c->iNumLsps; ++l)
            for (int p = 0; p < c->ppiImpRespLengthInFramesSubsampled[m][l]; ++p)
                ASSERT_EQ(std::memcmp(fc->ppppcReferenceFrequencyResponse[m][l][p],
                                      c->ppppcEstimatedFrequencyResponse[m][l][p], sizeof(Cx) * fc->iNumSubbands),
                          0)
                    << m << " " << l << " " << p;
    // Recomputes the energy of one path in double, summed over partitions and subbands, to check
    // the stored sum. Microphone 0 with loudspeaker 1 is off the diagonal, so swapped indices
    // would be noticed if the two paths differ.
    double dEnergy = 0;
    for (int p = 0; p < c->ppiImpRespLengthInFramesSubsampled[0][1]; ++p)
        for (int k = 0; k < fc->iNumSubbands; ++k)
            dEnergy += std::norm(std::complex<double>(fc->ppppcReferenceFrequencyResponse[0][1][p][k].re,
                                                      fc->ppppcReferenceFrequencyResponse[0][1][p][k].im));
    // Proves that the canceller adapted at all; a reference of zeros would also pass the bitwise
    // comparison above.
    EXPECT_GT(dEnergy, 0.0);
    // The stored sum is a float, hence a relative tolerance and no exact match.
    EXPECT_NEAR(fc->ppfAccReference[0][1], dEnergy, 1e-4 * dEnergy);
}

struct StopCase
{
    const char* pcName;
    bool bReset;  // a reset (next processing start) instead of the stop hook
};

class FctestCutShortTest : public FctestTest, public ::testing::WithParamInterface<StopCase>
{
};

// Covers the two ways in which a measurement ends early. Both must restore the switches, leave no
// reference and return to rest, even though the automatic comparison is on.
TEST_P(FctestCutShortTest, AMeasurementCutShortRestoresTheSwitchesWithoutAReference)
{
    writeConfigFile("speechenh_icc.ini", fctestIni("FCTestAutoStartComparison = true\r\n"));
    Icc icc(psRoot, psRootProfiler);
    ASSERT_NE(icc.fc(), nullptr);
    scramble(icc.ps);
    const std::vector<double> before = snapshot(icc.ps);
    tFc* fc = icc.fc();
    fc->iState = FCTEST_START_MEASUREMENT;
    // Twenty frames are 80 ms. No measurement timer is configured here, so the state stays at
    // measuring until the test ends it.
    for (int i = 0; i < 20; ++i)
        icc.process();
    ASSERT_EQ(fc->iState, FCTEST_MEASURING);
    // Makes sure that something was forced; otherwise the equality after the stop would prove
    // nothing.
    ASSERT_NE(snapshot(icc.ps), before);
    if (GetParam().bReset)
    {
        // The tab moved the state to 3 on the stop; no frame followed.
        fc->iState = FCTEST_STOP_MEASUREMENT;
        // The state no longer says measuring when the reset arrives, so the restore must not
        // depend on that state.
        EXPECT_EQ(TovixAlgCoreSpeechenhIccReset(icc.ps), 0);
    }
    else
        TovixAlgCoreSpeechenhIccFctestProcessingStopped(fc);
    // Checked straight after the call, without a frame in between: the hook and the reset restore
    // the switches themselves.
    EXPECT_EQ(snapshot(icc.ps), before);
    EXPECT_FALSE(fc->bReferenceAvailable);
    EXPECT_EQ(fc->iState, FCTEST_INACTIVE);
    // A stop without a running measurement only returns to rest.
    fc->iState = FCTEST_STOP_MEASUREMENT;
    icc.process();
    EXPECT_EQ(fc->iState, FCTEST_INACTIVE);
    EXPECT_FALSE(fc->bReferenceAvailable);
    EXPECT_EQ(snapshot(icc.ps), before);
}

INSTANTIATE_TEST_SUITE_P(Table, FctestCutShortTest,
                         ::testing::Values(StopCase{"StopHook", false}, StopCase{"Reset", true}),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.pcName); });

// Writes R into the canceller's estimates of every path and takes it as the
// reference through the test's own start and stop steps.
void takeReference(tTovixAlgCoreSpeechenhIcc* p, std::mt19937& gen)
{
    // Real and imaginary parts are independent with unit variance, so each subband of a path has
    // energy and the error ratios are well defined. The generator is passed in, so a second call
    // gives a different reference.
    std::normal_distribution<float> n(0.0f, 1.0f);
    tTovixAlgCoreSpeechenhIccFeedbcanc* c = p->psFeedbackest->psFeedbcanc;
    for (int m = 0; m < c->iNumMics; ++m)
        for (int l = 0; l < c->iNumLsps; ++l)
            for (int q = 0; q < c->ppiImpRespLengthInFramesSubsampled[m][l]; ++q)
                for (int k = 0; k < c->iNumSubbands; ++k)
                    c->ppppcEstimatedFrequencyResponse[m][l][q][k] = Cx{n(gen), n(gen)};
    // No frame runs between start and stop, so the canceller cannot change the values just
    // written. The start has to come first: a stop without a running measurement takes no
    // reference. With the file writer on, each call also adds one record.
    TovixAlgCoreSpeechenhIccFctestStartMeasurement(p->psFctest);
    TovixAlgCoreSpeechenhIccFctestStopMeasurement(p->psFctest);
}

// Replaces the estimate by a scaled reference, for which the normalised error is known exactly,
// and calls the comparison directly without audio.
TEST_F(FctestTest, ErrorMeasuresOfTheEstimateAgainstTheReference)
{
    writeConfigFile("speechenh_icc.ini", fctestIni(""));
    Icc icc(psRoot, psRootProfiler);
    ASSERT_NE(icc.fc(), nullptr);
    std::mt19937 gen(3);
    takeReference(icc.ps, gen);
    tFc* fc = icc.fc();
    ASSERT_TRUE(fc->bReferenceAvailable);
    tTovixAlgCoreSpeechenhIccFeedbcanc* c = icc.ps->psFeedbackest->psFeedbcanc;
    // Exact mode: |R - sR|^2 / |R|^2 = (1 - s)^2 per subband and path.
    for (float s : {1.0f, 0.0f, 0.5f})
    {
        for (int m = 0; m < c->iNumMics; ++m)
            for (int l = 0; l < c->iNumLsps; ++l)
                for (int q = 0; q < c->ppiImpRespLengthInFramesSubsampled[m][l]; ++q)
                    for (int k = 0; k < c->iNumSubbands; ++k)
                    {
                        // Scales the stored reference and not the previous estimate; otherwise the
                        // 0 of the second round would carry over into the third.
                        const Cx r = fc->ppppcReferenceFrequencyResponse[m][l][q][k];
                        c->ppppcEstimatedFrequencyResponse[m][l][q][k] = Cx{s * r.re, s * r.im};
                    }
        TovixAlgCoreSpeechenhIccFctestCompare(fc);
        const float fExpected = (1.0f - s) * (1.0f - s);
        for (int m = 0; m < fc->iNumMic; ++m)
            for (int l = 0; l < fc->iNumLsp; ++l)
            {
                // The ratio is the same in each subband, so the figure for the whole path and the
                // figures per subband share one expected value.
                EXPECT_NEAR(fc->ppfChannelEstimationError[m][l], fExpected, 1e-5) << s;
                EXPECT_EQ(fc->ppfChannelEstimationErrorCopy[m][l], fc->ppfChannelEstimationError[m][l]);
                for (int k = 0; k < fc->iNumSubbands; ++k)
                    ASSERT_NEAR(fc->pppfFrequencyResponseError[m][l][k], fExpected, 1e-5) << s << " bin " << k;
            }
    }
    // A path whose reference has no energy gives finite figures.
    for (int q = 0; q < c->ppiImpRespLengthInFramesSubsampled[0][0]; ++q)
        for (int k = 0; k < fc->iNumSubbands; ++k)
            fc->ppppcReferenceFrequencyResponse[0][0][q][k] = Cx{0, 0};
    // The energies are summed when the reference is taken and not on each comparison, so they have
    // to be cleared together with the response to describe a path without energy.
    fc->ppfAccReference[0][0] = 0;
    for (int k = 0; k < fc->iNumSubbands; ++k)
        fc->pppfAccFreqRespReference[0][0][k] = 0;
    TovixAlgCoreSpeechenhIccFctestCompare(fc);
    // The whole-path figure must be exactly 1 here, although the estimate still holds half the old
    // reference. The subband figures below only have to be finite.
    EXPECT_EQ(fc->ppfChannelEstimationError[0][0], 1.0f);
    for (int k = 0; k < fc->iNumSubbands; ++k)
        ASSERT_TRUE(std::isfinite(fc->pppfFrequencyResponseError[0][0][k]));
}

// The reset time is converted to frames at init and counted by the test's own process step. The
// test calls that step directly, so no other part of the ICC runs in between.
TEST_F(FctestTest, ResetTimerRequestsOneCancellerResetAfterItsCount)
{
    writeConfigFile("speechenh_icc.ini", fctestIni("FCTestUseResetTimer = true\r\nFCTestResetTimeInMs = 11\r\n"));
    Icc icc(psRoot, psRootProfiler);
    ASSERT_NE(icc.fc(), nullptr);
    tFc* fc = icc.fc();
    // Without references from files the timer is switched off.
    EXPECT_FALSE(fc->bUseResetTimer);
    EXPECT_EQ(fc->iResetTimeInFrames, 2750);  // 11 "ms" taken as seconds
    // Switched on by hand, as the init has turned it off, and put into the comparison state in
    // which the timer counts.
    fc->bUseResetTimer = 1;
    fc->iState = FCTEST_TESTING;
    tTovixAlgCoreSpeechenhIccFeedbcanc* c = icc.ps->psFeedbackest->psFeedbcanc;
    int iCountBefore = -1;
    // The limit of 3000 calls lies above the 2751 that are needed, and ends the loop if the timer
    // never expires.
    for (int i = 0; i < 3000 && !fc->bResetTimerExpired; ++i)
    {
        // Keeps the count from before each call, so after the loop it holds the value at which the
        // timer expired: 2751, the first one above 2750.
        iCountBefore = fc->iResetTimerCount;
        TovixAlgCoreSpeechenhIccFctestProcess(fc);
    }
    EXPECT_EQ(iCountBefore, 2751);
    // The flag is a request to the canceller. It can still be seen here because the canceller has
    // not run since it was set.
    EXPECT_TRUE(c->bReset);
    const int iCount = fc->iResetTimerCount;
    TovixAlgCoreSpeechenhIccFctestProcess(fc);
    EXPECT_EQ(fc->iResetTimerCount, iCount);  // once only
}

// Feeds the coherence computation with known spectra and compares its last values with an
// independent calculation in a Python script that gets the same samples.
TEST_F(FctestTest, CoherenceFollowsTheRecursionOfTheModel)
{
    writeConfigFile("speechenh_icc.ini",
                    fctestIni("FCTestMscComputationActive = true\r\nFCTestMscComputationNumChannels = 3\r\n"
                              "FCTestMscComputationActiveChannel0 = true\r\nFCTestMscComputationActiveChannel1 = "
                              "true\r\nFCTestMscComputationTimeConstant = 40\r\n"));
    Icc icc(psRoot, psRootProfiler);
    ASSERT_NE(icc.fc(), nullptr);
    tFc* fc = icc.fc();
    ASSERT_EQ(fc->iMscComputationNumChannels, 3);
    // Channel 2 has no key in the ini text and stays off.
    EXPECT_FALSE(fc->pbMscComputationChActive[2]);
    const int K = fc->iNumSubbands;
    const int iFrames = 60;
    // Channel 0: independent noise; channel 1: y = 0.5 x plus a little noise.
    std::vector<std::vector<Cx>> rows(4, std::vector<Cx>(static_cast<size_t>(K)));
    // The module reads through these pointers in each process call. The rows keep their size and
    // are only overwritten, so the addresses stay valid from frame to frame.
    fc->pppcMscSource[0][0] = rows[0].data();
    fc->pppcMscSource[0][1] = rows[1].data();
    fc->pppcMscSource[1][0] = rows[2].data();
    fc->pppcMscSource[1][1] = rows[3].data();
    std::mt19937 gen(11);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::vector<float> raw;
    for (int f = 0; f < iFrames; ++f)
    {
        for (int k = 0; k < K; ++k)
        {
            rows[0][k] = Cx{n(gen), n(gen)};
            rows[1][k] = Cx{n(gen), n(gen)};
            rows[2][k] = Cx{n(gen), n(gen)};
            // Per component the coherent part has variance 0.25 and the added noise 0.0025, so the
            // true coherence is 0.25 / 0.2525, about 0.99.
            rows[3][k] = Cx{0.5f * rows[2][k].re + 0.05f * n(gen), 0.5f * rows[2][k].im + 0.05f * n(gen)};
        }
        // Stores the spectra in the order frame, channel, signal, subband, then real and imaginary
        // part, as raw floats. The script is told the sizes on its command line, so this order
        // must match its reader.
        for (int ch = 0; ch < 2; ++ch)
            for (int s = 0; s < 2; ++s)
                for (int k = 0; k < K; ++k)
                {
                    raw.push_back(rows[2 * ch + s][k].re);
                    raw.push_back(rows[2 * ch + s][k].im);
                }
        TovixAlgCoreSpeechenhIccFctestProcess(fc);
    }
    const std::string data = m_folder + "msc.f32";
    writeFileBytes(data, std::string(reinterpret_cast<const char*>(raw.data()), raw.size() * sizeof(float)));
    std::ostringstream args;
    // Nine significant digits carry a float through text without loss; the default of six would
    // give the script a slightly different smoothing factor.
    args.precision(9);
    // Passes the converted smoothing factor, about 0.189, and not the 40 ms of the ini file.
    args << "msc " << data << " 2 " << iFrames << " " << K << " " << fc->fMscComputationTimeConstant;
    const std::string script = readFileBytes(std::string(TOVIX_SOURCE_DIR) + "/tests/core/speechenh/icc/fctest_ref.py");
    std::istringstream out(runPythonScript(script, m_folder + "fctest_ref.py", args.str()));
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < K; ++k)
        {
            double dRef = -1;
            // The script prints one number per subband, channel after channel. Output that is too
            // short fails here instead of comparing against the -1.
            ASSERT_TRUE(out >> dRef) << "channel " << ch;
            ASSERT_NEAR(fc->ppfMsc[ch][k], dRef, 1e-5) << "channel " << ch << " bin " << k;
        }
    // The coherent pair is close to 1; a switched-off channel shows 1.
    for (int k = 0; k < K; ++k)
    {
        // The threshold lies below the true 0.99 because the smoothing averages only a handful of
        // frames and the estimate scatters. For the same reason independent noise does not come
        // out near 0, so channel 0 is checked against the script only.
        EXPECT_GT(fc->ppfMsc[1][k], 0.95f);
        EXPECT_EQ(fc->ppfMsc[2][k], 1.0f);
    }
}

// Lets the Python script read a reference file, so the format is checked by something other than
// the module's own loader. The callers use two lines: the format, then the values in hexadecimal.
std::vector<std::string> pythonTvb(const std::string& folder, const std::string& file)
{
    const std::string script = readFileBytes(std::string(TOVIX_SOURCE_DIR) + "/tests/core/speechenh/icc/fctest_ref.py");
    std::istringstream out(runPythonScript(script, folder + "fctest_ref.py", "tvb " + file));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(out, line))
        lines.push_back(line);
    return lines;
}

// Writes the bit patterns of L rows of K values, real before imaginary, as eight digits separated
// by blanks; 1.0f becomes 3f800000. Comparing this text compares bits, so it tells -0 from 0. The
// order must be that of the script's value line.
std::string hexOf(Cx** R, int L, int K)
{
    std::ostringstream s;
    char pc[16];
    for (int q = 0; q < L; ++q)
        for (int k = 0; k < K; ++k)
            for (float v : {R[q][k].re, R[q][k].im})
            {
                uint32_t u;
                // Copying the bytes is the defined way to see a float's bit pattern; reading it
                // through a uint32_t pointer is not.
                std::memcpy(&u, &v, 4);
                std::snprintf(pc, sizeof pc, "%08x", u);
                s << (s.tellp() > 0 ? " " : "") << pc;
            }
    return s.str();
}

// Takes two references with the writer on, then checks the file with the script, with the loader
// and through a second run that starts from the files.
TEST_F(FctestTest, ReferenceFilesAreWrittenBesideExistingOnesAndReadBack)
{
    const std::string existing = m_folder + "ppppcReferenceFrequencyResponse_lsp0_mic0.tvb";
    // Occupies the name the writer would use for this path. The content is plain text, so an
    // overwritten file is noticed and the same file later serves as an invalid reference.
    writeFileBytes(existing, "an earlier reference");
    writeConfigFile("speechenh_icc.ini", fctestIni("FCTestEnabledTvbWriter = true\r\n"));
    std::vector<std::string> first, second;
    // Declared outside the block because the sizes are needed after the instance is gone.
    int L = 0, K = 0;
    {
        MessageCapture messages;
        Icc icc(psRoot, psRootProfiler);
        ASSERT_NE(icc.fc(), nullptr) << messages.dump();
        tFc* fc = icc.fc();
        L = icc.ps->psFeedbackest->psFeedbcanc->ppiImpRespLengthInFramesSubsampled[0][0];
        K = fc->iNumSubbands;
        std::mt19937 gen(5);
        // Two references in one run go into the same file as two records.
        takeReference(icc.ps, gen);
        first.push_back(hexOf(fc->ppppcReferenceFrequencyResponse[0][0], L, K));
        takeReference(icc.ps, gen);
        second.push_back(hexOf(fc->ppppcReferenceFrequencyResponse[0][0], L, K));
    }
    // The block above has ended, so the instance is freed and its files are closed before anything
    // is read back.
    EXPECT_EQ(readFileBytes(existing), "an earlier reference");
    const std::string written = m_folder + "ppppcReferenceFrequencyResponse_lsp0_mic0_run1.tvb";
    const std::vector<std::string> lines = pythonTvb(m_folder, written);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "format 3 8 2 " + std::to_string(L) + " " + std::to_string(K));
    // Both records are there, in the order in which they were taken.
    EXPECT_EQ(lines[1], first[0] + " " + second[0]);
    // The loader takes the last record.
    {
        // A memory manager of its own under the root, so the loader can be called without an ICC.
        tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(psRoot, "Load", "Load");
        Cx** R = nullptr;
        ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&R, L, K, sizeof(Cx), "ppcR", psMem), 0);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFctestLoadReference(m_folder.c_str(),
                                                              "ppppcReferenceFrequencyResponse_lsp0_mic0_run1.tvb", R,
                                                              L, K, psMem),
                  0);
        EXPECT_EQ(hexOf(R, L, K), second[0]);
        // Wrong shapes are refused before reading.
        MessageCapture messages;
        // One subband fewer than the file holds is enough for a refusal. The next call offers the
        // text file, which is no reference file at all.
        EXPECT_NE(TovixAlgCoreSpeechenhIccFctestLoadReference(m_folder.c_str(),
                                                              "ppppcReferenceFrequencyResponse_lsp0_mic0_run1.tvb", R,
                                                              L, K - 1, psMem),
                  0);
        EXPECT_NE(TovixAlgCoreSpeechenhIccFctestLoadReference(m_folder.c_str(),
                                                              "ppppcReferenceFrequencyResponse_lsp0_mic0.tvb", R, L, K,
                                                              psMem),
                  0);
        // The sizes have to be those of the allocation, and the array has to go before its memory
        // manager.
        TovixAlgCoreMemmanFree2D(&R, L, K, sizeof(Cx), psMem);
        TovixAlgCoreMemmanDeinit(psMem);
    }
    // A second run loads the files of the first before it writes new ones.
    std::string keys = "FCTestEnabledTvbWriter = true\r\nFCTestInitFromTvb = true\r\nFCTestUseResetTimer = true\r\n";
    // Names a file for each of the four paths. The key puts the microphone first, the file name
    // the loudspeaker, so the two numbers change places.
    for (int m = 0; m < 2; ++m)
        for (int l = 0; l < 2; ++l)
            keys += "FCTestReferenceFrMic" + std::to_string(m) + "Lsp" + std::to_string(l) +
                    " = ppppcReferenceFrequencyResponse_lsp" + std::to_string(l) + "_mic" + std::to_string(m) +
                    "_run1.tvb\r\n";
    // lsp0/mic0 was the only name taken before; the others carry no "_run1".
    for (const char* pcOther : {"ppppcReferenceFrequencyResponse_lsp1_mic0", "ppppcReferenceFrequencyResponse_lsp0_mic1",
                                "ppppcReferenceFrequencyResponse_lsp1_mic1"})
        std::rename((m_folder + pcOther + ".tvb").c_str(), (m_folder + pcOther + "_run1.tvb").c_str());
    writeConfigFile("speechenh_icc.ini", fctestIni(keys));
    {
        MessageCapture messages;
        Icc icc(psRoot, psRootProfiler);
        ASSERT_NE(icc.fc(), nullptr) << messages.dump();
        tFc* fc = icc.fc();
        // The reference comes from the files at init, without a measurement.
        EXPECT_TRUE(fc->bReferenceAvailable);
        // With references from files the reset timer stays on, unlike in the timer test, where
        // there are none.
        EXPECT_TRUE(fc->bUseResetTimer);
        EXPECT_TRUE(messages.contains(
            "Feeback cancellation test: Using reference frequency response from file "
            "(ppppcReferenceFrequencyResponse_lsp0_mic0_run1.tvb).",
            1));
        EXPECT_EQ(hexOf(fc->ppppcReferenceFrequencyResponse[0][0], L, K), second[0]);
        // The energy that the comparison divides by is worked out for loaded references too.
        EXPECT_GT(fc->ppfAccReference[0][0], 0.0f);
    }
    // The writer was on in the second run as well, yet the file it loaded from still holds the
    // same two records.
    EXPECT_EQ(pythonTvb(m_folder, written)[1], first[0] + " " + second[0]);
}

// Failed loads must not stop the init: the module comes up, reports each failure and has no
// reference.
TEST_F(FctestTest, UnreadableReferenceFilesAreCountedAndLeaveTheTestWithoutReference)
{
    // One name outside the recordings folder, three files that do not exist.
    writeConfigFile("speechenh_icc.ini",
                    fctestIni("FCTestInitFromTvb = true\r\nFCTestUseResetTimer = true\r\n"
                              "FCTestReferenceFrMic0Lsp0 = ../elsewhere.tvb\r\n"
                              "FCTestReferenceFrMic0Lsp1 = missing.tvb\r\n"));
    MessageCapture messages;
    Icc icc(psRoot, psRootProfiler);
    ASSERT_NE(icc.fc(), nullptr) << messages.dump();
    EXPECT_TRUE(messages.contains(
        "Feeback cancellation test: Could not read reference frequency response from file (../elsewhere.tvb).", 2));
    EXPECT_TRUE(messages.contains(
        "Feeback cancellation test: Could not read reference frequency response from file (missing.tvb).", 2));
    // Only two of the four paths have a key here, but the other two count as failures as well.
    EXPECT_TRUE(messages.contains("Feeback cancellation test: Reading reference frequency response failed 4 times.",
                                  2));
    EXPECT_FALSE(icc.fc()->bReferenceAvailable);
    // The timer goes by the wish to load from files and not by whether the loading worked.
    EXPECT_TRUE(icc.fc()->bUseResetTimer);
    EXPECT_EQ(icc.fc()->ppfAccReference[0][0], 0.0f);
}

// A simulated acoustic path around the real ICC: a short FIR from each
// loudspeaker to each microphone, applied in the time domain, so that the
// loudspeaker output of frame n reaches the microphones of frame n + 1
// (plus a faint local noise).  The measurement runs through the state
// machine with the file writer on: the stored file holds the canceller's
// estimate at the stop bit for bit and every switch comes back.  How far
// the estimate lies from the true path is recorded as a property only:
// no bound is asserted until the relation between the partitioned subband
// estimate and the time-domain path (filter bank gain, output stages,
// bulk delay) is pinned down.
TEST_F(FctestTest, MeasurementOnASimulatedFeedbackPath)
{
    writeConfigFile("speechenh_icc.ini",
                    fctestIni("FCTestEnabledTvbWriter = true\r\nFCTestUseMeasureTimer = true\r\n"
                              "FCTestMeasureDuration = 4000\r\nFCTestAutoStartComparison = true\r\n"
                              "FCTestMeasureNoiseGain = -20\r\n"));
    MessageCapture messages;
    Icc icc(psRoot, psRootProfiler);
    ASSERT_NE(icc.fc(), nullptr) << messages.dump();
    tFc* fc = icc.fc();
    tTovixAlgCoreSpeechenhIccFeedbcanc* c = icc.ps->psFeedbackest->psFeedbcanc;
    const int R = icc.ps->iFrameshift;
    const int M = icc.ps->iNumMicIn, Lsp = icc.ps->iNumLspOut;
    ASSERT_EQ(M, 2);
    ASSERT_EQ(Lsp, 2);
    // Paths of 8 taps, different per pair; the mic sees the loudspeaker
    // one frame late.
    const int T = 8;
    std::vector<std::vector<double>> h(M * Lsp, std::vector<double>(T));
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < Lsp; ++l)
            for (int t = 0; t < T; ++t)
                h[m * Lsp + l][t] = 0.3 * std::pow(0.6, t) * ((t + m + 2 * l) % 3 == 0 ? -1.0 : 1.0);
    // The last T - 1 = 7 loudspeaker samples of the previous frame, so that the filter runs on
    // across the frame border.
    std::vector<std::vector<double>> lspHistory(Lsp, std::vector<double>(T - 1, 0.0));
    std::vector<std::vector<float>> fedBack(M, std::vector<float>(R, 0.0f));
    std::mt19937 gen(11);
    std::normal_distribution<float> local(0.0f, 1e-4f);
    // One turn of the loop: microphones from the previous frame's feedback, the ICC, then the
    // feedback for the next frame. It replaces Icc::process(), which would overwrite the
    // microphones with noise.
    auto frame = [&]() {
        for (int m = 0; m < M; ++m)
            for (int i = 0; i < R; ++i)
                icc.mic->data[m][i] = fedBack[m][i] + local(gen);
        TovixAlgCoreSpeechenhIccProcess(icc.ps, icc.mic->ptr(), icc.ref->ptr(), icc.phone->ptr(), icc.lsp->ptr(),
                                        icc.net->ptr(), icc.rec->ptr(), icc.phoneLsp->ptr());
        for (int m = 0; m < M; ++m)
            std::fill(fedBack[m].begin(), fedBack[m].end(), 0.0f);
        for (int l = 0; l < Lsp; ++l)
        {
            // Holds the 7 old samples followed by the 64 new ones, 71 in all.
            std::vector<double> x(lspHistory[l]);
            for (int i = 0; i < R; ++i)
                x.push_back(icc.lsp->data[l][i]);
            for (int m = 0; m < M; ++m)
                for (int i = 0; i < R; ++i)
                {
                    double y = 0;
                    for (int t = 0; t < T; ++t)
                        y += h[m * Lsp + l][t] * x[T - 1 + i - t];
                    fedBack[m][i] += float(y);
                }
            lspHistory[l].assign(x.end() - (T - 1), x.end());
        }
    };
    scramble(icc.ps);
    const std::vector<double> before = snapshot(icc.ps);
    fc->iState = FCTEST_START_MEASUREMENT;
    // The first frame starts the measurement and is not part of the count below.
    frame();
    ASSERT_EQ(fc->iState, FCTEST_MEASURING);
    int iFrames = 0;
    while (fc->iState == FCTEST_MEASURING && iFrames < 2000)
    {
        frame();
        ++iFrames;
    }
    EXPECT_EQ(iFrames, 1001);  // 4000 ms of 4 ms frames
    ASSERT_EQ(fc->iState, FCTEST_STOP_MEASUREMENT);
    frame();
    EXPECT_EQ(fc->iState, FCTEST_TESTING);
    EXPECT_TRUE(fc->bReferenceAvailable);
    EXPECT_EQ(snapshot(icc.ps), before);
    const int K = fc->iNumSubbands;
    std::vector<std::vector<std::string>> stored(M, std::vector<std::string>(Lsp));
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < Lsp; ++l)
        {
            const int P = c->ppiImpRespLengthInFramesSubsampled[m][l];
            // The text is taken now because the reference is gone once the instance has been
            // freed, and the files are complete only after that.
            stored[m][l] = hexOf(fc->ppppcReferenceFrequencyResponse[m][l], P, K);
        }
    // The estimate against the true path: the partitions combined with the
    // frame shift's phase per subband, compared in magnitude with the
    // FIR's response at the subband centres (the loop's bulk delay only
    // turns the phase).
    double dErr = 0, dRef = 0;
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < Lsp; ++l)
            for (int k = 2; k < K - 2; ++k)
            {
                // The centre of subband k in radians per sample, with an FFT order of 256.
                const double w = 2.0 * M_PI * k / icc.ps->iFftOrder;
                std::complex<double> H = 0, G = 0;
                for (int t = 0; t < T; ++t)
                    H += h[m * Lsp + l][t] * std::polar(1.0, -w * t);
                for (int p = 0; p < c->ppiImpRespLengthInFramesSubsampled[m][l]; ++p)
                {
                    const Cx e = c->ppppcEstimatedFrequencyResponse[m][l][p][k];
                    // Partition p acts p * 64 samples later, which is a phase of -w * p * R at
                    // this frequency. The sum gives one response comparable with that of the FIR.
                    G += std::complex<double>(e.re, -e.im) * std::polar(1.0, -w * p * R);
                }
                dErr += (std::abs(G) - std::abs(H)) * (std::abs(G) - std::abs(H));
                dRef += std::norm(H);
            }
    // Error energy relative to the energy of the true path: 0 dB means an error as large as the
    // path itself, and a ratio of 0.1 gives -10 dB.
    const double dMisalignmentDb = 10.0 * std::log10(dErr / dRef);
    RecordProperty("MagnitudeMisalignmentDb", std::to_string(dMisalignmentDb));
    std::printf("magnitude misalignment against the true path: %.2f dB\n", dMisalignmentDb);
    {
        // Closing the module closes the writers.
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFree(icc.ps), 0);
        // Keeps the destructor of the helper from freeing the instance a second time.
        icc.ps = nullptr;
    }
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < Lsp; ++l)
        {
            const std::string file =
                m_folder + "ppppcReferenceFrequencyResponse_lsp" + std::to_string(l) + "_mic" + std::to_string(m) + ".tvb";
            const std::vector<std::string> lines = pythonTvb(m_folder, file);
            ASSERT_EQ(lines.size(), 2u) << file;
            // One measurement gives one record, so the line equals the text of a single reference.
            // The names carry no suffix, as nothing was in the folder before.
            EXPECT_EQ(lines[1], stored[m][l]) << file;
        }
}

struct NameCase
{
    const char* pcName;
    bool bInside;
};

// Calls the loader directly with a small file, so a refusal depends on the name and not on the
// shape.
TEST_F(FctestTest, ReferenceNamesStayInsideTheRecordingsFolder)
{
    // One valid file, reached by several spellings; the others are refused
    // before any file is opened.
    tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(psRoot, "Load", "Load");
    const int L = 2, K = 3;
    const int piSizes[3] = {0, L, K};
    Cx** R = nullptr;
    ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&R, L, K, sizeof(Cx), "ppcR", psMem), 0);
    for (int q = 0; q < L; ++q)
        for (int k = 0; k < K; ++k)
            R[q][k] = Cx{float(q), float(k)};
    // The folder has to exist before the writer opens a file in it.
    QDir(QString::fromStdString(m_folder)).mkpath("sub");
    // The 8 is the size of one complex value made of two floats.
    tTovixAlgCoreTvbFileInfo* w =
        TovixAlgCoreTvbWriterOpen((m_folder + "sub/ref.tvb").c_str(), psMem, 3, 3, 8, piSizes, nullptr);
    ASSERT_EQ(TovixAlgCoreTvbWriterAppend(w, R), 0);
    // Closed before the copy below reads the file, so the copy is complete.
    ASSERT_EQ(TovixAlgCoreTvbWriterClose(w, psMem), 0);
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const std::string outside = other.path().toStdString() + "/ref.tvb";
    // An exact copy of the valid file, so that when it is refused the reason can only be its
    // place.
    writeFileBytes(outside, readFileBytes(m_folder + "sub/ref.tvb"));
    // The fourth name goes down into a folder first and then climbs out, so looking at the start
    // of the name is not enough; the path has to be resolved.
    const NameCase cases[] = {{"sub/ref.tvb", true},
                              {"sub/./ref.tvb", true},
                              {"../ref.tvb", false},
                              {"sub/../../ref.tvb", false},
                              {"", false}};
    MessageCapture messages;
    for (const NameCase& c : cases)
        EXPECT_EQ(TovixAlgCoreSpeechenhIccFctestLoadReference(m_folder.c_str(), c.pcName, R, L, K, psMem) == 0,
                  c.bInside)
            << c.pcName;
    // An absolute path is accepted when it leads into the folder: what counts is the place and not
    // the spelling.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccFctestLoadReference(m_folder.c_str(), (m_folder + "sub/ref.tvb").c_str(), R, L,
                                                          K, psMem),
              0);
    EXPECT_NE(TovixAlgCoreSpeechenhIccFctestLoadReference(m_folder.c_str(), outside.c_str(), R, L, K, psMem), 0);
    TovixAlgCoreMemmanFree2D(&R, L, K, sizeof(Cx), psMem);
    TovixAlgCoreMemmanDeinit(psMem);
}

}  // namespace

}  // namespace core_speechenh_icc_fctest_test
