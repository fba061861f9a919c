// Parameter objects of the ICC additional outputs and speaker separation
// over real modules: the section written from a configured module reads
// back through the real reader into a module with the same settings, and is
// written again the same; the output spectra and the separation's buffers
// are registered for plotting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../speechenh_gui_fixture.h"
#include "core/runtime/config.h"
#include "core/runtime/sal.h"
#include "core/speechenh/icc/addout.h"
#include "core/speechenh/icc/spksep.h"
#include "gui/speechenh/icc/addout_algstruct.h"
#include "gui/speechenh/icc/spksep_algstruct.h"
#include "plotter/plotter_category.h"

namespace gui_speechenh_icc_addout_algstruct_test {

namespace
{

// Talkers per row: row 0 has 2, row 1 has 3. Numbers count from 0, so row 1 with position 2, as
// kAddout selects for Phone0 In1, is the last talker of the longer row and has no counterpart in
// row 0.
const T_INT kTalkers[2] = {2, 3};

// Keys stand here without blanks, while the writer spaces them ("AddOut Gain Phone0"). The round
// trip therefore also needs the reader to treat both spellings as one key. The gains have at most
// two decimals, as many as the writer prints, so -4.25 loses nothing on the way through the text.
const char kAddout[] =
    "Active AdditionalOutputs = false\r\n"
    "EnabledAddOutSpeakerSep = true\r\nEnabledLimiterPhone = true\r\nEnabledLimiterRecognizer = true\r\n"
    "ActiveAddOutMixer = false\r\nAddOutNumberOfMixerInputChannels = 3\r\n"
    "AddOutActivePhone1 = false\r\nAddOutGainPhone0 = 6\r\nAddOutGainRecog0 = -4.25\r\n"
    "AddOutActivePhone0In2 = false\r\nAddOutSignalPhone0In1 = 2\r\nAddOutSelectionModePhone0In1 = 1\r\n"
    "AddOutSelectionTalkerRowPhone0In1 = 1\r\nAddOutSelectionTalkerPosPhone0In1 = 2\r\n"
    "AddOutSignalRecog0In0 = 3\r\nAddOutSelectionModeRecog0In0 = 2\r\nAddOutSelectionLspNumberRecog0In0 = 1\r\n"
    "AddOutSelectionMicNumberPhone1In2 = 1\r\nAddOutSignalPhone1In2 = 1\r\n"
    "ActiveSynFbRecognizerOut = false\r\nActiveLimiterPhone = false\r\n"
    "SoftlimiterPhoneThreshold = 6\r\nHardlimiterPhoneThreshold = 1.5\r\nSoftlimiterRecognizerThreshold = 2\r\n"
    "SpeakerSepActive = false\r\nSpeakerSepOverestdB = -6\r\nSpeakerSepSmoothingdBps = 150\r\n"
    "SpeakerSepSpectralFloordB = 12\r\nSpeakerSepActiveComfortNoise = false\r\n"
    "SpeakerSepThresholdFullComfortNoise = 0.5\r\n";

// Keeps a list of modules instead of a single one, because the round trip needs the configured
// module and its re-read twin alive at once to compare them field by field.
class AddoutGuiTest : public SpeechenhGuiTest
{
protected:
    // Runs after the test body, when the local parameter objects that point into the modules are
    // already destroyed. The modules go before the base fixture's teardown because they were
    // created with its psRoot and psRootProfiler.
    void TearDown() override
    {
        for (tTovixAlgCoreSpeechenhIccAddoutput* ps : m_made)
            EXPECT_EQ(TovixAlgCoreSpeechenhIccAddoutputFree(ps), 0);
        SpeechenhGuiTest::TearDown();
    }
    // 2 phone and 1 recognizer outputs, 2 microphones, rows of 2 and 3
    // talkers, 2 loudspeakers, 16 kHz / 64, FFT 256.  The module reads its
    // own switch "Active AdditionalOutputs" (the ICC frame's switch of it).
    tTovixAlgCoreSpeechenhIccAddoutput* make(const std::string& text)
    {
        // Each call overwrites the same file. An earlier module is not affected, since its
        // configuration was loaded and released before make() returned.
        writeConfigFile("addout.ini", text);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("addout.ini");
        // The bin count must fit the FFT length: 256 / 2 + 1 = 129 for a real signal. The numbers
        // of phone and recognizer outputs follow the loudspeaker count, as 2 and 1, and together
        // give the 3 outputs the tests loop over.
        tTovixAlgCoreSpeechenhIccAddoutput* ps = TovixAlgCoreSpeechenhIccAddoutputInit(
            psRoot, psRootProfiler, psConfig, 256, 129, 16000.0f, 64, 0, 1, 2, 2, kTalkers, 2, 2, 1, nullptr);
        // Released before the result is looked at, so the configuration is also freed when the
        // init returns null.
        TovixAlgCoreConfigFree(psConfig);
        // A failed init is left out of the list, so that TearDown frees real modules and the
        // test's own ASSERT reports the null.
        if (ps != nullptr)
            m_made.push_back(ps);
        return ps;
    }
    std::vector<tTovixAlgCoreSpeechenhIccAddoutput*> m_made;
};

// Goes round the full loop: text to module a, a to text, text to module b, b to text. Fields are
// compared between a and b, and a few against literals, since two modules that both ignored a key
// would still agree with each other.
TEST_F(AddoutGuiTest, SectionReadsBackIntoTheSameSettings)
{
    tTovixAlgCoreSpeechenhIccAddoutput* a = make(kAddout);
    ASSERT_NE(a, nullptr);
    // The separation is built only with two or more phone outputs, so this depends on the 2 passed
    // in make() as well as on its enable key.
    ASSERT_NE(a->psSpeakerSep, nullptr);
    TovixPlotterCategory* pParent = new TovixPlotterCategory(QStringLiteral("ICC"), nullptr, true, nullptr);
    TovixAlgstructSpeechenhIccAddout objA(a, pParent);
    const QString text = objA.generateIniText();
    // Gains are printed six characters wide with two decimals: 6 becomes "  6.00" and -4.25
    // becomes " -4.25". The limiter and separation values below have no such padding and appear as
    // plain "6" and "-6".
    EXPECT_TRUE(text.contains(QStringLiteral("   AddOut Gain Phone0 =   6.00\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("   AddOut Gain Recog0 =  -4.25\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("   SoftlimiterPhoneThreshold = 6\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("   SpeakerSep OverestdB                 = -6\r\n")));
    tTovixAlgCoreSpeechenhIccAddoutput* b = make(text.toStdString());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bActive, 0);
    // Member pointers let one loop compare seven flags. The braced list needs one common type, so
    // a field of another type than these flags cannot simply be added here and needs its own
    // check.
    for (auto f : {&tTovixAlgCoreSpeechenhIccAddoutput::bEnabledAddOutMixer,
                   &tTovixAlgCoreSpeechenhIccAddoutput::bEnabledAddOutSpeakerSep,
                   &tTovixAlgCoreSpeechenhIccAddoutput::bEnabledLimiterPhone,
                   &tTovixAlgCoreSpeechenhIccAddoutput::bEnabledLimiterRecognizer,
                   &tTovixAlgCoreSpeechenhIccAddoutput::bEnabledSynFbPhoneOut,
                   &tTovixAlgCoreSpeechenhIccAddoutput::bEnabledSynFbRecognizerOut,
                   &tTovixAlgCoreSpeechenhIccAddoutput::bActiveAddOutMixer})
        EXPECT_EQ(b->*f, a->*f);
    // Has to hold before the loops below, which index three inputs per output.
    ASSERT_EQ(b->iNumMixerInputs, 3);
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_EQ(b->pbOutputActive[n], a->pbOutputActive[n]) << n;
        // The gain is configured in dB but held as a positive factor, so the tolerance is
        // relative: 6 dB gives about 1.995 and allows 2e-5, -4.25 dB gives about 0.613 and allows
        // 6e-6.
        EXPECT_NEAR(b->pfOutputGain[n], a->pfOutputGain[n], 1e-5 * a->pfOutputGain[n]) << n;
        for (int p = 0; p < TOVIX_ADDOUT_NUM_PLANES; ++p)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(b->ppiAllSelectionParams[p][n][j], a->ppiAllSelectionParams[p][n][j])
                    << "plane " << p << " output " << n << " input " << j;
    }
    // Checked on the first module against the literal from kAddout: Phone0 is output 0, In1 is
    // input 1. It shows that the key was really read and that the comparison above was not between
    // two untouched defaults.
    EXPECT_EQ(a->ppiSelectionTalkerPos[0][1], 2);
    EXPECT_EQ(b->psSynFbRecognizerOut->bActive, 0);
    EXPECT_EQ(b->psLimiterPhone->bActive, 0);
    EXPECT_FLOAT_EQ(b->psLimiterPhone->fSoftThreshold, 6.0f);
    EXPECT_FLOAT_EQ(b->psLimiterPhone->fHardThreshold, 1.5f);
    EXPECT_FLOAT_EQ(b->psLimiterRecognizer->fSoftThreshold, 2.0f);
    // The linear threshold does not stand in the text. Its agreement shows that the second init
    // derived it again from the dB value it read.
    EXPECT_FLOAT_EQ(b->psLimiterRecognizer->fSoftThresholdLin, a->psLimiterRecognizer->fSoftThresholdLin);
    const tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* sa = a->psSpeakerSep;
    const tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep* sb = b->psSpeakerSep;
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb->bActive, sa->bActive);
    // Exact comparison is possible because -6, 150, 12 and 0.5 have exact float representations
    // and the text prints them in full.
    EXPECT_EQ(sb->fOverestdB, sa->fOverestdB);
    EXPECT_EQ(sb->fSmoothingdBps, sa->fSmoothingdBps);
    EXPECT_EQ(sb->fSpectralFloordB, sa->fSpectralFloordB);
    EXPECT_EQ(sb->bActiveComfortNoise, sa->bActiveComfortNoise);
    EXPECT_EQ(sb->fThresholdFullComfortNoise, sa->fThresholdFullComfortNoise);
    // Derived from the smoothing in dB per second together with sample rate and frame shift, which
    // make() keeps equal for both modules.
    EXPECT_FLOAT_EQ(sb->fSmoothingCoeff, sa->fSmoothingCoeff);
    // Written again, the same text.
    TovixAlgstructSpeechenhIccAddout objB(b, pParent);
    // Comparing the whole text also covers settings that have no field check above, provided the
    // writer prints them.
    EXPECT_EQ(objB.generateIniText(), text);
}

// The mixer's selection as the file lays it out: per plane its comment and
// legend, a line per output and input ("AddOut <plane word> <Kind><n>
// In<j> = "), an empty line after each output (after each row and position
// pair for the talker selection); the input switch is "true" only where it
// is 1.
TEST_F(AddoutGuiTest, MixerSelectionLinesPlaneByPlane)
{
    // One mixer input per output keeps the expected text short: three outputs give three lines per
    // plane, or three pairs of lines for the talker selection. Keys that are not given here show
    // up as 0 or true.
    tTovixAlgCoreSpeechenhIccAddoutput* ps =
        make("AddOutNumberOfMixerInputChannels = 1\r\nAddOutActivePhone1In0 = false\r\n"
             "AddOutSignalPhone0In0 = 2\r\nAddOutSelectionModePhone0In0 = 1\r\n"
             "AddOutSelectionTalkerRowPhone0In0 = 1\r\nAddOutSelectionTalkerPosPhone0In0 = 2\r\n"
             "AddOutSelectionMicNumberPhone1In0 = 1\r\nAddOutSignalRecog0In0 = 3\r\n"
             "AddOutSelectionModeRecog0In0 = 2\r\nAddOutSelectionLspNumberRecog0In0 = 1\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumOutputs, 3);
    // Set directly in the module after the init, for output 2, which is Recog0. The value 2 is
    // non-zero but not 1, so a writer that merely tested for non-zero would print "true" and fail
    // the comparison.
    ps->ppiInputActive[2][0] = 2;
    // Works on the module alone, so no parameter object or plot category is needed here.
    const QString text = tovixAddoutMixerIniText(ps);
    const QString expected = QStringLiteral(
        "   % --- Individual channel activations\r\n"
        "   AddOut Active Phone0 In0 = true\r\n\r\n"
        "   AddOut Active Phone1 In0 = false\r\n\r\n"
        "   AddOut Active Recog0 In0 = false\r\n\r\n"
        "   % --- Input type\r\n"
        "   %         0 - Microphone input\r\n"
        "   %         1 - Echo and feedback cancelled microphone signal\r\n"
        "   %         2 - Enhanced talker signal\r\n"
        "   %         3 - Uncorrelated loudspeaker signal\r\n"
        "   AddOut Signal Phone0 In0 = 2\r\n\r\n"
        "   AddOut Signal Phone1 In0 = 0\r\n\r\n"
        "   AddOut Signal Recog0 In0 = 3\r\n\r\n"
        "   % --- Selection mode\r\n"
        "   %         0 - Channel selection\r\n"
        "   %         1 - Talker selection\r\n"
        "   %         2 - Loudspeaker selection\r\n"
        "   AddOut SelectionMode Phone0 In0 = 1\r\n\r\n"
        "   AddOut SelectionMode Phone1 In0 = 0\r\n\r\n"
        "   AddOut SelectionMode Recog0 In0 = 2\r\n\r\n"
        "   % --- Channel selection: microphone number\r\n"
        "   AddOut SelectionMicNumber Phone0 In0 = 0\r\n\r\n"
        "   AddOut SelectionMicNumber Phone1 In0 = 1\r\n\r\n"
        "   AddOut SelectionMicNumber Recog0 In0 = 0\r\n\r\n"
        "   % --- Talker selection: row and position number\r\n"
        "   AddOut SelectionTalkerRow Phone0 In0 = 1\r\n"
        "   AddOut SelectionTalkerPos Phone0 In0 = 2\r\n\r\n"
        "   AddOut SelectionTalkerRow Phone1 In0 = 0\r\n"
        "   AddOut SelectionTalkerPos Phone1 In0 = 0\r\n\r\n"
        "   AddOut SelectionTalkerRow Recog0 In0 = 0\r\n"
        "   AddOut SelectionTalkerPos Recog0 In0 = 0\r\n\r\n"
        "   % --- Channel selection: loudspeaker number\r\n"
        "   AddOut SelectionLspNumber Phone0 In0 = 0\r\n\r\n"
        "   AddOut SelectionLspNumber Phone1 In0 = 0\r\n\r\n"
        "   AddOut SelectionLspNumber Recog0 In0 = 1\r\n\r\n");
    // The text ahead of this heading is not under test. From the heading on, the comparison runs
    // to the end, so lines added after the last plane also have to be added to the expected text.
    // The ASSERT stops on -1, which indexOf gives when the heading is missing.
    const int iAt = text.indexOf(QStringLiteral("   % --- Individual channel activations"));
    ASSERT_GE(iAt, 0) << text.toStdString();
    EXPECT_EQ(text.mid(iAt), expected);
}

// The two parameter objects register in different contexts: the spectra are looked up in the
// module's own memory management, the separation's buffers in that of psSpeakerSep.
TEST_F(AddoutGuiTest, OutputSpectraAndSeparationBuffersAreRegistered)
{
    tTovixAlgCoreSpeechenhIccAddoutput* a = make(kAddout);
    ASSERT_NE(a, nullptr);
    TovixPlotterCategory* pParent = new TovixPlotterCategory(QStringLiteral("ICC"), nullptr, true, nullptr);
    TovixAlgstructSpeechenhIccAddout obj(a, pParent);
    EXPECT_TRUE(obj.registered());
    // The nested object for the separation exists here because kAddout enables it and two phone
    // outputs are configured. It is asserted first because the next line dereferences it.
    ASSERT_NE(obj.speakerSep(), nullptr);
    EXPECT_TRUE(obj.speakerSep()->registered());
    EXPECT_NE(TovixAlgCoreSalFindInContext(a->psMemManagement, "ppcIccPhoneOutSpec"), nullptr);
    EXPECT_NE(TovixAlgCoreSalFindInContext(a->psMemManagement, "ppcIccRecognizerOutSpec"), nullptr);
    // Names are looked up as registered, so renaming a buffer in the registration has to be
    // followed here.
    for (const char* pc : {"ppfAttFactor", "ppbComfortNoise", "ppfPhoneOutMag", "pppfNoiseEstMag"})
        EXPECT_NE(TovixAlgCoreSalFindInContext(a->psSpeakerSep->psMemManagement, pc), nullptr) << pc;
}

}  // namespace

}  // namespace gui_speechenh_icc_addout_algstruct_test
