/*
 * Starts reference scripts for the frame tests, drives the enhancement top from init to free over
 * rows it owns, and composes the ICC settings text.
 */
#include "speechenh_fixture.h"

#include "core/runtime/resman.h"

std::string SpeechenhTest::runRef(const std::string& script, const std::string& args)
{
    const std::string text = readFileBytes(std::string(TOVIX_TEST_SOURCE_DIR) + "/" + script);
    return runPythonScript(text, m_folder + script, args);
}

TopDriver::TopDriver(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, int F, float fs,
                     int iMics, int iPhones, int iTts, int iRefs, int iLsps, int iPhoneOut, int iRecognizer)
    : F(F), mic(iMics, F), phone(iPhones, F), tts(iTts, F), ref(iRefs, F), lsp(iLsps, F), phoneOut(iPhoneOut, F),
      recognizer(iRecognizer, F)
{
    ps = TovixAlgCoreSpeechenhInit(psRoot, psProfiler, nullptr, F, fs, iMics, iPhones, iTts, iRefs, iLsps, iPhoneOut,
                                   iRecognizer);
    // A refused configuration leaves ps null and the driver still constructs, so tests can check
    // the refusal; process() needs a non-null ps.
    if (ps != nullptr)
        TovixAlgCoreSpeechenhReset(ps);
}

TopDriver::~TopDriver()
{
    if (ps != nullptr)
    {
        // ASSERT_EQ returns from its function and cannot be used in a destructor, so a failed free
        // is recorded with EXPECT_EQ.
        EXPECT_EQ(TovixAlgCoreSpeechenhFree(ps), 0);
    }
}

void TopDriver::process()
{
    TovixAlgCoreSpeechenhProcess(ps, mic.ptr(), phone.ptr(), tts.ptr(), ref.ptr(), lsp.ptr(), phoneOut.ptr(),
                                 recognizer.ptr());
}

// EnabledPhonesigenh stays true whatever the arguments. extraLines follows the eight switches
// unchanged, so it brings its own line ends, as in "IccSampleRate = 8000\r\n".
std::string iccIni(const std::string& extraLines, bool bPreproc, bool bPostproc, bool bPhonepost)
{
    auto b = [](bool v) { return v ? "true" : "false"; };
    std::string s;
    s += std::string("EnabledPreproc = ") + b(bPreproc) + "\r\n";
    s += "EnabledFeedbackest = false\r\nEnabledSigenh = false\r\nEnabledSplitterEq = false\r\n";
    s += std::string("EnabledPostproc = ") + b(bPostproc) + "\r\n";
    s += "EnabledAdditionalOutputs = false\r\nEnabledPhonesigenh = true\r\n";
    s += std::string("EnabledPostProcPhone = ") + b(bPhonepost) + "\r\n";
    return s + extraLines;
}
