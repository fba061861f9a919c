// ICC top: defaults, buffer sizes, count checks, the bridges of parts that
// are off, and the second spelling of four keys.
#include "speechenh_fixture.h"

#include <cmath>
#include <random>

#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/icc.h"

namespace core_speechenh_icc_test {

namespace
{

// Owns one ICC instance and a buffer for each signal group. The buffers take their row counts from
// the instance after init, not from the constructor arguments, because a configuration file can
// override what the caller passed.
struct IccDriver
{
    IccDriver(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, int iMics, int iRefs,
              int iPhones, int iLsps, int iNet, int iRec, int F = 64, float fs = 16000.0f)
    {
        ps = TovixAlgCoreSpeechenhIccInit(psRoot, psProfiler, F, fs, iMics, iRefs, iPhones, iLsps, iNet, iRec);
        // A refused init leaves ps null and every buffer unallocated. process() and fillInputs()
        // dereference those buffers, so a test has to check ps before calling either.
        if (ps == nullptr)
            return;
        const int R = ps->iFrameshift;
        mic.reset(new Rows(ps->iNumMicIn, R));
        ref.reset(new Rows(ps->iNumRefIn, R));
        phone.reset(new Rows(ps->iNumPhoneIn, R));
        lsp.reset(new Rows(ps->iNumLspOut, R));
        net.reset(new Rows(ps->iNumNetworkOut, R));
        rec.reset(new Rows(ps->iNumRecognizerOut, R));
        phoneLsp.reset(new Rows(ps->iNumPhoneLspOut, R));
    }
    ~IccDriver()
    {
        // Tests that expect a refusal still destroy the driver, so a null instance skips the free.
        // The check is an EXPECT because the fatal ASSERT macros return from the function and
        // cannot be used in a destructor.
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreSpeechenhIccFree(ps), 0);
        }
    }
    void process()
    {
        TovixAlgCoreSpeechenhIccProcess(ps, mic->ptr(), ref->ptr(), phone->ptr(), lsp->ptr(), net->ptr(), rec->ptr(),
                                        phoneLsp->ptr());
    }
    // Draws the next samples from the caller's generator, so successive frames differ while a
    // fixed seed repeats the run. Only the three input groups are written; a group with a count of
    // zero has no rows and is skipped.
    void fillInputs(std::mt19937& gen)
    {
        std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
        for (Rows* r : {mic.get(), ref.get(), phone.get()})
            for (auto& row : r->data)
                for (float& v : row)
                    v = dist(gen);
    }
    tTovixAlgCoreSpeechenhIcc* ps = nullptr;
    std::unique_ptr<Rows> mic, ref, phone, lsp, net, rec, phoneLsp;
};

// Exact comparison without tolerance, since the bridges are expected to copy values rather than
// compute them. A NaN on either side makes the spectra differ, even if both hold it.
bool sameSpectrum(const tTovixAlgCoreComplex* a, const tTovixAlgCoreComplex* b, int K)
{
    for (int k = 0; k < K; ++k)
        if (a[k].re != b[k].re || a[k].im != b[k].im)
            return false;
    return true;
}

// The comparison is written as a negated <= so that a NaN, for which <= is false, counts as not
// quiet. An all-zero spectrum also passes.
bool quiet(const tTovixAlgCoreComplex* a, int K)
{
    for (int k = 0; k < K; ++k)
        if (!(std::fabs(a[k].re) <= 1e-10f && std::fabs(a[k].im) <= 1e-10f))
            return false;
    return true;
}

TEST_F(SpeechenhTest, IccWithoutIniTakesTheCallersCountsAndDefaults)
{
    // Declared before the driver, because the messages under test are issued while the driver's
    // constructor runs the init.
    MessageCapture messages;
    IccDriver d(psRoot, psRootProfiler, 2, 1, 1, 2, 1, 1);
    ASSERT_NE(d.ps, nullptr) << messages.dump();
    EXPECT_TRUE(messages.contains("ICC config file 'speechenh_icc.ini' could not be opened. Use default settings.", 2));
    const tTovixAlgCoreSpeechenhIcc* ps = d.ps;
    EXPECT_EQ(ps->iNumMicIn, 2);
    EXPECT_EQ(ps->iNumMicInternal, 2);
    EXPECT_EQ(ps->iNumRefIn, 1);
    EXPECT_EQ(ps->iNumPhoneLspOut, 1);  // the phone input count
    EXPECT_EQ(ps->iNumRows, 1);
    EXPECT_EQ(ps->piNumTalkersPerRow[0], 2);
    EXPECT_EQ(ps->piNumListenersPerRow[0], 2);
    EXPECT_EQ(ps->iFftOrder, 256);
    // 256 / 2 + 1 = 129 bins from 0 Hz up to half the sample rate. With no bandwidth set, the
    // subbands cover all of them.
    EXPECT_EQ(ps->iNumBins, 129);
    EXPECT_EQ(ps->iNumSubbands, 129);
    EXPECT_FALSE(ps->bEnabledFeedbackCancellationTest);
    EXPECT_FALSE(ps->bEnabledHwbuttons);
    // With one phone input and one seat row no count is zero, so no part is switched off for lack
    // of signals.
    EXPECT_NE(ps->psPreproc, nullptr);
    EXPECT_NE(ps->psFeedbackest, nullptr);
    EXPECT_NE(ps->psSigenh, nullptr);
    EXPECT_NE(ps->psSplitterEq, nullptr);
    EXPECT_NE(ps->psPostproc, nullptr);
    EXPECT_NE(ps->psPostprocPhone, nullptr);
    std::mt19937 gen(1);
    for (int m = 0; m < 20; ++m)
    {
        d.fillInputs(gen);
        d.process();
    }
    // Looks at the last of the 20 frames only, as each process() call is given the same output
    // rows.
    for (auto& row : d.lsp->data)
        for (float v : row)
            ASSERT_TRUE(std::isfinite(v));
}

// The bandwidth is kept as text because it goes into the file verbatim; that allows "inf" and
// numbers beyond the int range.
struct BandCase
{
    const char* pcBandwidth;
    int iSubbands;
    const char* pcWarning;  // "": none
};

// Uses WithParamInterface rather than TestWithParam, because SpeechenhTest is already a test
// fixture and the test base class must not be inherited twice.
class IccBandTest : public SpeechenhTest, public ::testing::WithParamInterface<BandCase>
{
};

TEST_P(IccBandTest, SubbandsFollowTheProcessingBandwidth)
{
    writeConfigFile("speechenh_icc.ini", iccIni(std::string("IccProcessingBandwidth = ") + GetParam().pcBandwidth +
                                                "\r\n"));
    MessageCapture messages;
    IccDriver d(psRoot, psRootProfiler, 1, 0, 0, 1, 0, 0);
    ASSERT_NE(d.ps, nullptr);
    // For 7000 Hz: 7000 / 16000 * 256 = 112, adding 0.5 and truncating keeps 112, and bin 0 makes
    // it 113. At 0 Hz only bin 0 remains, giving 1. 9000 Hz is first limited to 8000 Hz, giving
    // 128 + 1 = 129.
    EXPECT_EQ(d.ps->iNumSubbands, GetParam().iSubbands);
    if (*GetParam().pcWarning != 0)
    {
        EXPECT_TRUE(messages.contains(GetParam().pcWarning, 2)) << messages.dump();
    }
    else
    {
        // Searches for the part of the warning that holds no numbers, so the warning is noticed
        // whatever bandwidth it names.
        EXPECT_FALSE(messages.contains("larger than half the sample rate")) << messages.dump();
    }
}

// truncate(bandwidth / 16000 * 256 + 0.5) + 1.  A bandwidth beyond the int
// range is named saturated (its conversion was undefined).
INSTANTIATE_TEST_SUITE_P(
    Table, IccBandTest,
    ::testing::Values(BandCase{"7000", 113, ""}, BandCase{"8000", 129, ""},
                      BandCase{"9000", 129,
                               "ICC signal processing bandwidth 9000 Hz larger than half the sample rate. Reset to "
                               "the maximum possible value of 8000 Hz."},
                      BandCase{"4000", 65, ""}, BandCase{"0", 1, ""},
                      BandCase{"73145666666666666", 129,
                               "ICC signal processing bandwidth 2147483647 Hz larger than half the sample rate. Reset "
                               "to the maximum possible value of 8000 Hz."},
                      BandCase{"inf", 129,
                               "ICC signal processing bandwidth 2147483647 Hz larger than half the sample rate. Reset "
                               "to the maximum possible value of 8000 Hz."}));

// A file's count that would index or size buffers wrongly is refused.
TEST_F(SpeechenhTest, IccRefusesNegativeAndHugeCounts)
{
    // Each bad line gets its own file, message capture and driver, so a refusal or message from
    // one case cannot satisfy the next. The counts passed by the caller stay valid throughout.
    for (const char* pcLine : {"IccNumMicIn = -1\r\n", "NumRows = 1000\r\n", "Row0NumTalkers = -2\r\n",
                               "IccFftOrder = 300\r\n", "IccNumLspOut = 100000\r\n"})
    {
        writeConfigFile("speechenh_icc.ini", iccIni(pcLine));
        MessageCapture messages;
        IccDriver d(psRoot, psRootProfiler, 1, 0, 0, 1, 0, 0);
        // The ICC refuses to start here, unlike the PAS, whose test
        // CountsAndSizesFromTheFileAreChecked expects a warning and the caller's values instead.
        EXPECT_EQ(d.ps, nullptr) << pcLine;
        // A null instance alone could come from some other failure; the message naming the file
        // ties the refusal to the configured line.
        EXPECT_GT(messages.count("speechenh_icc.ini:", 3), 0) << pcLine << messages.dump();
    }
}

// Without internal microphones but with a seat row, the talkers' bridge has
// no microphone to copy: quiet noise, no division by zero.
TEST_F(SpeechenhTest, IccWithoutInternalMicrophonesRunsWithQuietTalkers)
{
    writeConfigFile("speechenh_icc.ini", iccIni("IccNumMicInternal = 0\r\n", true, true));
    MessageCapture messages;
    // The two external microphones still exist and receive samples; only the internal count is
    // zero.
    IccDriver d(psRoot, psRootProfiler, 2, 0, 0, 2, 0, 0);
    ASSERT_NE(d.ps, nullptr) << messages.dump();
    std::mt19937 gen(2);
    for (int m = 0; m < 5; ++m)
    {
        d.fillInputs(gen);
        d.process();
    }
    // The seat row has two talkers, the default the first test checks, and both need a defined
    // spectrum although there is no source for it.
    for (int t = 0; t < 2; ++t)
        EXPECT_TRUE(quiet(d.ps->pppcTalkerSigEnhSpec[0][t], d.ps->iNumSubbands));
    for (auto& row : d.lsp->data)
        for (float v : row)
            ASSERT_TRUE(std::isfinite(v));
}

// Signal enhancement off, 2 rows, 1 internal microphone: every talker of
// both rows gets microphone 0.  Splitter off, 4 loudspeakers, one row of 2
// talkers: loudspeakers 0..3 get talkers 0, 1, 0, 1.
TEST_F(SpeechenhTest, IccBridgesCopyTheSpectraThePartsWouldReplace)
{
    {
        writeConfigFile("speechenh_icc.ini", iccIni("NumRows = 2\r\nIccNumMicInternal = 1\r\nEnabledBeamform = false\r\n",
                                                    true));
        // The enclosing block frees this instance before the second file is written and the next
        // init runs on the same root.
        IccDriver d(psRoot, psRootProfiler, 1, 0, 0, 1, 0, 0);
        ASSERT_NE(d.ps, nullptr);
        std::mt19937 gen(3);
        d.fillInputs(gen);
        d.process();
        const int K = d.ps->iNumSubbands;
        // Guards the comparison below: if the microphone spectrum were quiet, the talkers could
        // match it without showing that a real signal was copied.
        EXPECT_FALSE(quiet(d.ps->ppcMicFeedbackCancSpec[0], K));
        // The microphone is the row modulo the internal count, so row 1 with one microphone gives
        // 1 % 1 = 0 and both rows share it.
        for (int r = 0; r < 2; ++r)
            for (int t = 0; t < 2; ++t)
                EXPECT_TRUE(sameSpectrum(d.ps->pppcTalkerSigEnhSpec[r][t], d.ps->ppcMicFeedbackCancSpec[0], K));
    }
    {
        writeConfigFile("speechenh_icc.ini", iccIni("EnabledBeamform = false\r\n", true));
        IccDriver d(psRoot, psRootProfiler, 2, 0, 0, 4, 0, 0);
        ASSERT_NE(d.ps, nullptr);
        std::mt19937 gen(4);
        d.fillInputs(gen);
        d.process();
        const int K = d.ps->iNumSubbands;
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(sameSpectrum(d.ps->ppcLspEqSpec[k], d.ps->pppcTalkerSigEnhSpec[0][k % 2], K)) << k;
        // Row 0 takes microphone 0 (row mod internal microphones).
        EXPECT_TRUE(sameSpectrum(d.ps->pppcTalkerSigEnhSpec[0][0], d.ps->ppcMicInSpec[0], K));
    }
}

TEST_F(SpeechenhTest, IccWithoutPreprocessingWorksOnQuietNoise)
{
    writeConfigFile("speechenh_icc.ini", iccIni("", false, true));
    IccDriver d(psRoot, psRootProfiler, 2, 1, 1, 2, 0, 0);
    ASSERT_NE(d.ps, nullptr);
    std::mt19937 gen(5);
    d.fillInputs(gen);
    d.process();
    // The inputs are noise of up to 0.5 in amplitude, so a quiet spectrum shows that no input
    // sample got through. Microphones are checked over the processed subbands, reference and phone
    // over all bins.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(quiet(d.ps->ppcMicInSpec[i], d.ps->iNumSubbands));
    EXPECT_TRUE(quiet(d.ps->pppcReferenceSpecInternal[0][0], d.ps->iNumBins));
    EXPECT_TRUE(quiet(d.ps->ppcPhoneInSpec[0], d.ps->iNumBins));
}

TEST_F(SpeechenhTest, IccCountsOfZeroSwitchPartsOffWithTheirWarnings)
{
    // Written without iccIni, so signal enhancement and splitter keep their default setting and
    // the zero row count has to be what switches them off. The zero phone count overrides the one
    // phone input passed below.
    writeConfigFile("speechenh_icc.ini", "NumRows = 0\r\nIccNumPhoneIn = 0\r\nEnabledFeedbackest = false\r\n");
    MessageCapture messages;
    IccDriver d(psRoot, psRootProfiler, 1, 0, 1, 1, 0, 0);
    ASSERT_NE(d.ps, nullptr) << messages.dump();
    for (const char* pcText : {"Number of ICC seat rows is 0. Signal enhancement disabled.",
                               "Number of ICC seat rows is 0. Splitter and equalizer disabled.",
                               "Number of ICC phone inputs or outputs is 0. Phone signal postproc.  disabled.",
                               "Number of ICC phone inputs or outputs is 0. Phone signal enh.  disabled.",
                               "Number of ICC network and recognizer outputs is 0. Additional outputs disabled."})
        EXPECT_TRUE(messages.contains(pcText, 2)) << pcText;
    EXPECT_EQ(d.ps->psSigenh, nullptr);
    EXPECT_EQ(d.ps->psSplitterEq, nullptr);
    std::mt19937 gen(6);
    d.fillInputs(gen);
    // Runs a frame with those parts absent, so the loudspeaker output depends on the bridges that
    // stand in for them.
    d.process();
    for (auto& row : d.lsp->data)
        for (float v : row)
            ASSERT_TRUE(std::isfinite(v));
}

// Files written earlier carry another spelling of four settings; the
// reader takes both, and the key of this reader wins when both are present.
struct SpellingCase
{
    const char* pcLines;
    int iWhich;  // 0 phone post-processing, 1 beamformer run switch, 2 phone synthesis, 3 loudspeaker synthesis
    bool bExpected;
};

class IccSpellingTest : public SpeechenhTest, public ::testing::WithParamInterface<SpellingCase>
{
};

TEST_P(IccSpellingTest, BothSpellingsOfASettingAreRead)
{
    // The phone post-processing's enable is left to the case (default on).
    std::string text = iccIni(GetParam().pcLines, true, true, true);
    // 29 is the length of the erased line including CR and LF. Only the first match goes, so the
    // case that supplies this same line keeps one copy. If the line were not in the text, erase
    // would throw and the test would fail.
    text.erase(text.find("EnabledPostProcPhone = true\r\n"), 29);
    writeConfigFile("speechenh_icc.ini", text);
    IccDriver d(psRoot, psRootProfiler, 2, 0, 1, 1, 0, 0);
    ASSERT_NE(d.ps, nullptr);
    bool bValue = false;
    // Case 0 tests the pointer as well as the flag. The others follow their pointers unchecked, so
    // the configuration must leave those parts enabled; case 2 relies on the phone post-processing
    // being on by default.
    switch (GetParam().iWhich)
    {
    case 0: bValue = d.ps->bEnabledPostProcPhone && d.ps->psPostprocPhone != nullptr; break;
    case 1: bValue = d.ps->psPreproc->psFixedbf->bActive != 0; break;
    case 2: bValue = d.ps->psPostprocPhone->psSynFB->bActive != 0; break;
    default: bValue = d.ps->psPostproc->psSynFB->bActive != 0; break;
    }
    EXPECT_EQ(bValue, GetParam().bExpected);
}

// The first row pins the default to on, so the false in the second can only come from the other
// spelling. Rows with both keys give them opposite values, which shows which one wins.
INSTANTIATE_TEST_SUITE_P(
    Table, IccSpellingTest,
    ::testing::Values(SpellingCase{"", 0, true}, SpellingCase{"EnabledPostprocPhone = false\r\n", 0, false},
                      SpellingCase{"EnabledPostprocPhone = false\r\nEnabledPostProcPhone = true\r\n", 0, true},
                      SpellingCase{"ActivePreprocBeamformer = false\r\n", 1, false},
                      SpellingCase{"ActivePreprocFixedbf = false\r\n", 1, false},
                      SpellingCase{"ActivePreprocBeamformer = false\r\nActivePreprocFixedbf = true\r\n", 1, true},
                      SpellingCase{"ActiveSynFBPhone = false\r\n", 2, false},
                      SpellingCase{"ActivePhonePreproc = false\r\n", 2, false},
                      SpellingCase{"ActivePostprocSynFBLspOut = false\r\n", 3, false},
                      SpellingCase{"ActivePostprocSynFB = false\r\n", 3, false}));

// With its synthesis switched off the phone post-processing writes zeros,
// never the previous frame again.
TEST_F(SpeechenhTest, PhonePostprocessingWithSynthesisOffWritesZeros)
{
    writeConfigFile("speechenh_icc.ini", iccIni("EnabledPhonesigenh = true\r\n", true, false, true) +
                                             "EnabledAnaFBPhone = true\r\nEnabledHighpassPhone = true\r\n");
    IccDriver d(psRoot, psRootProfiler, 1, 0, 1, 1, 0, 0);
    ASSERT_NE(d.ps, nullptr);
    ASSERT_NE(d.ps->psPostprocPhone, nullptr);
    std::mt19937 gen(7);
    double dBefore = 0.0;
    for (int m = 0; m < 10; ++m)
    {
        d.fillInputs(gen);
        d.process();
        for (float v : d.phoneLsp->data[0])
            dBefore += std::fabs(v);
    }
    // Proves that the synthesis produced signal before the switch; otherwise the zeros expected
    // below would show nothing.
    EXPECT_GT(dBefore, 0.1);
    // Switched on the running instance rather than through the file, so a previous non-zero frame
    // exists that could be repeated. The zeros are required from the first frame after this.
    TovixAlgCoreFieldStore(&d.ps->psPostprocPhone->psSynFB->bActive, 0);
    for (int m = 0; m < 3; ++m)
    {
        d.fillInputs(gen);
        d.process();
        for (float v : d.phoneLsp->data[0])
            ASSERT_EQ(v, 0.0f);
    }
}

// Without the phone signal enhancement the phone synthesis is not needed:
// switched off with the warning, and the phone loudspeaker output is the
// (high-passed) phone input.
TEST_F(SpeechenhTest, IccWithoutPhoneEnhancementCopiesThePhoneInput)
{
    // Only the phone enhancement's own key is set to off; the synthesis is left to be disabled by
    // the init, which the warning confirms.
    writeConfigFile("speechenh_icc.ini", "EnabledPhonesigenh = false\r\nEnabledFeedbackest = false\r\n"
                                         "EnabledSigenh = false\r\nEnabledSplitterEq = false\r\n");
    MessageCapture messages;
    IccDriver d(psRoot, psRootProfiler, 1, 0, 1, 1, 0, 0);
    ASSERT_NE(d.ps, nullptr);
    EXPECT_TRUE(messages.contains("ICC phone signal Postprocessing not enabled, ICC synthesis filterbank for phone "
                                  "signals disabled (not needed)",
                                  2));
    EXPECT_EQ(d.ps->psPostprocPhone, nullptr);
    std::mt19937 gen(8);
    d.fillInputs(gen);
    d.process();
    // The input row is read after process(), so filtering done in place is present on both sides
    // and exact equality can be required.
    for (int n = 0; n < d.ps->iFrameshift; ++n)
        ASSERT_EQ(d.phoneLsp->data[0][n], d.phone->data[0][n]);
}

}  // namespace

}  // namespace core_speechenh_icc_test
