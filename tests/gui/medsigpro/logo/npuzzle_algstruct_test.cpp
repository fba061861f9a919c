// Parameter object of the n-puzzle: "npuzzle.ini" against a text derived by
// hand from the file's layout, the round trip of every key through the real
// reader and init into a fresh module (also a reference name with characters
// the reader cannot take), the completion of empty reference names, the two
// plot registrations and the file's registration.
#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdio>
#include <string>

#include "core/common/noiseest.h"
#include "core/common/noiseest_basic.h"
#include "core/common/spectralwgt.h"
#include "core/medsigpro/logo/npuzzle.h"
#include "core/runtime/message.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/logo/npuzzle_algstruct.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_logo_npuzzle_algstruct_test {

namespace
{

// The generated files end their lines this way, and the texts are compared byte by byte.
const std::string kCrLf = "\r\n";
// A fixed time for the file header: it has to appear as 06.05.2024 and 07:08 h in the expected
// text.
const QDateTime kWhen(QDate(2024, 5, 6), QTime(7, 8));

// The dashes make up for the indent, so a rule is 114 characters long at either indent used here:
// 0 + 1 + 113 without one, 3 + 1 + 110 with three blanks. The indent must not exceed 113
// characters, or the unsigned subtraction wraps around.
std::string rule(const std::string& indent = "")
{
    return indent + "%" + std::string(113 - indent.size(), '-') + kCrLf;
}

// A section title between two rules, all three lines with the same indent.
std::string header(const std::string& title, const std::string& indent = "")
{
    return rule(indent) + indent + "% " + title + kCrLf + rule(indent);
}

// Makes a mismatch of two long texts readable: it finds the first differing character, goes back
// to the start of its line and shows up to 140 characters of both texts from there. For "ab\ncd"
// and "ab\ncX" the difference is at index 4, the line starts at 3, and the excerpts are "cd" and
// "cX".
std::string firstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // Without a line break before the difference the excerpt starts at the beginning of the text.
    const size_t start = a.rfind('\n', i) == std::string::npos ? 0 : a.rfind('\n', i) + 1;
    return "expected: " + a.substr(start, 140) + "\nactual:   " + b.substr(start, 140);
}

// Keeps the n-puzzle modules of a test and one plot category that the parameter objects of the
// test share as their root.
class NpuzzleAlgstruct : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // The parameter objects are locals of the test bodies and already gone here, so nothing
        // built below the root is in use any more. Deleting null is harmless for tests that never
        // asked for a root.
        delete m_pPlotRoot;
        m_pPlotRoot = nullptr;
        for (tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreLogoParkSpeechtherapyNpuzzleFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }
    // The names given to the init also form the keys of the submodules:
    // "ParksigproParkSpeechThera" followed by "NPuzzle" is the beginning of the spectral weighting
    // key used in EveryKeyRoundTrips, so changing them here changes which keys are read.
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* make(const std::string& ini)
    {
        writeConfigFile(kTovixNpuzzleIniFile, ini);
        tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(
            psRoot, psRootProfiler, "NPuzzle", "N-puzzle", "ParksigproParkSpeechThera", 64, 44100.0f, 1);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }
    // The four reference recordings in the configuration folder (formant
    // vowels at the analysis rate).
    void writeReferences()
    {
        const std::string script =
            readFileBytes(TOVIX_TEST_SOURCE_DIR "/../../../core/medsigpro/logo/npuzzle_ref.py");
        // Leaves only this helper when the script cannot be read; the calling test goes on. Such
        // an assertion also needs a function that returns void.
        ASSERT_FALSE(script.empty());
        // The script runs from a copy in the configuration folder and gets that folder as its
        // target. The rate 11025 is 44100 / 4.
        runPythonScript(script, m_folder + "npuzzle_ref.py", "refs " + m_folder + " 11025");
    }
    // Created on first use, so tests without a parameter object have no root; later calls return
    // the same one.
    TovixPlotterCategory* plotRoot()
    {
        if (m_pPlotRoot == nullptr)
            m_pPlotRoot = new TovixPlotterCategory(QStringLiteral("N-puzzle tests"), nullptr, true, nullptr);
        return m_pPlotRoot;
    }
    std::vector<tTovixAlgCoreLogoParkSpeechtherapyNpuzzle*> m_modules;
    TovixPlotterCategory* m_pPlotRoot = nullptr;
};

// Without the optional sections the whole file is the header, the start-up
// switch, the seven switches and the two parameters; the vowel recognition
// section follows when it is on.
TEST_F(NpuzzleAlgstruct, TextAgainstTheFileLayout)
{
    // The recordings have to be in place before the init, which trains the codebook from them;
    // bCodebookTrained is checked further down.
    writeReferences();
    // Sets three switches, the level offset and one reference name; the other values in the
    // expected text, such as 16 mel bands, come from the module itself.
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps =
        make("bNoiseEstimatorEnabled = false\r\nbSpectralWeightingEnabled = false\r\nbPitchEstimatorEnabled = false\r\n"
             "fLevelOffsetInDb = 5\r\n   referenceFilenameVowelI = \"" + m_folder + "audiofiles/reference_i_44k1.wav\"\r\n");
    ASSERT_NE(ps, nullptr);
    TovixAlgstructLogoParkSpeechtherapyNpuzzle object(ps, plotRoot());
    const std::string folder = m_folder;
    const std::string expected =
        rule() + "% ToVIX configuration file --- Settings of the npuzzle module\r\n% \r\n"
                 "% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n% \r\n"
                 "% Date of generation: 06.05.2024\r\n% Time of generation: 07:08 h\r\n"
                 "% ToVIX version:      3.4.0\r\n" +
        rule() + kCrLf + header("Signal processing activity on start-up") + "bActiveOnStartup   = true\r\n\r\n" +
        header("Enable or disable individual modules (set to 'true' or 'false')") +
        "bSampleRateConverterEnabled    = true\r\n"
        "bNoiseEstimatorEnabled         = false\r\n"
        "bPitchEstimatorEnabled         = false\r\n"
        "bAnalysisFilterbankEnabled     = true\r\n"
        "bSpectralWeightingEnabled      = false\r\n"
        "bMelFilterbankEnabled          = true\r\n"
        "bVowelRecognitionEnabled       = true\r\n\r\n" +
        header("Parameters of npuzzle ") + "iNumberOfMelBands  = 16\r\nfLevelOffsetInDb   =   5.00\r\n\r\n" +
        header("Parameters of vowel-recognition", "   ") +
        "   fMinimumVowelDurationInSeconds =   1.00\r\n"
        "   relativeSignalLevelThresholdInDb =  10.00\r\n"
        "   minimumSignalLevelThresholdInDb  =  50.00\r\n"
        "   maximumSignalLevelThresholdInDb  = 120.00\r\n\r\n"
        "   referenceFilenameVowelA = \"" + folder + "audiofiles/reference_a_44k1.wav\"\r\n"
        "   referenceFilenameVowelI = \"" + folder + "audiofiles/reference_i_44k1.wav\"\r\n"
        "   referenceFilenameVowelO = \"" + folder + "audiofiles/reference_o_44k1.wav\"\r\n"
        "   referenceFilenameVowelU = \"" + folder + "audiofiles/reference_u_44k1.wav\"\r\n"
        "   fileLengthInSeconds      = 2\r\n"
        "   preparationTimeInSeconds = 3\r\n\r\n";
    const std::string text = object.iniText(kWhen).toStdString();
    EXPECT_EQ(text, expected) << firstDifference(expected, text);
    // Trained from the four recordings.
    EXPECT_EQ(ps->fSmoothingConstant, 0.5f);
    // Shows that the recordings were found and used, not merely named in the text.
    EXPECT_EQ(ps->psVowelRecognition->bCodebookTrained, 1);

    // Without the vowel recognition its section and the names are missing.
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* psOff = make("bVowelRecognitionEnabled = false\r\n");
    // The second module is built while the first and its parameter object still exist; only the
    // ini file is replaced.
    ASSERT_NE(psOff, nullptr);
    TovixAlgstructLogoParkSpeechtherapyNpuzzle off(psOff, plotRoot());
    const std::string offText = off.iniText(kWhen).toStdString();
    // Searching for the common beginning of the four keys covers all of them at once.
    EXPECT_EQ(offText.find("referenceFilename"), std::string::npos);
    EXPECT_EQ(offText.find("vowel-recognition"), std::string::npos);
}

// Every section in order with all switches on; every key read back by a
// fresh module equals the written one, and the text written again from the
// fresh module is the same.
TEST_F(NpuzzleAlgstruct, EveryKeyRoundTrips)
{
    // Needed before both inits of this test, since the written text names the recordings again for
    // the second one.
    writeReferences();
    // A copy of a valid recording under a name with a blank, to show that a quoted name is read as
    // a whole and not cut at the blank.
    writeFileBytes(m_folder + "u ref.wav", readFileBytes(m_folder + "audiofiles/reference_u_44k1.wav"));
    // The fractions are exact both in binary and with two decimals (231.25, 1.75, 45.25), so
    // writing and reading lose nothing and the exact float comparisons below are justified.
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps =
        make("bActiveOnStartup = false\r\niNumberOfMelBands = 12\r\nfLevelOffsetInDb = 231.25\r\n"
             "   fMinimumVowelDurationInSeconds = 1.75\r\n   relativeSignalLevelThresholdInDb = 7.5\r\n"
             "   minimumSignalLevelThresholdInDb = 45.25\r\n   maximumSignalLevelThresholdInDb = 118\r\n"
             "   referenceFilenameVowelU = \"" + m_folder + "u ref.wav\"\r\n   fileLengthInSeconds = 5\r\n"
             "   preparationTimeInSeconds = 4\r\n"
             "ParksigproParkSpeechTheraNPuzzleSpectralwgtiIndxSelectedWeightCurve = 2\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psNoiseEstimation, nullptr);
    // Set in the module and not in the file, so the value can reach the second module only through
    // the generated text.
    ps->psNoiseEstimation->psBasic->fNoiseestDecrease = 7.5f;
    TovixAlgstructLogoParkSpeechtherapyNpuzzle object(ps, plotRoot());
    const std::string text = object.iniText(kWhen).toStdString();
    // The positions of the section titles are used to check their order in the file.
    const size_t sw = text.find("% Spectral weighting"), ne = text.find("% Noise estimation"),
                 vr = text.find("% Parameters of vowel-recognition"), pa = text.find("% Parameters of npuzzle");
    ASSERT_NE(sw, std::string::npos);
    ASSERT_NE(ne, std::string::npos);
    // Needs its own check: npos is the largest size_t, so a missing vowel recognition section
    // would pass as standing behind the noise estimation. A missing npuzzle section fails by
    // itself, because pa must be less than sw.
    ASSERT_NE(vr, std::string::npos);
    EXPECT_LT(pa, sw);
    EXPECT_LT(sw, ne);
    EXPECT_LT(ne, vr);

    // Overwrites the file with the generated text; the first module stays alive for the
    // comparison.
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* psBack = make(text);
    ASSERT_NE(psBack, nullptr);
    EXPECT_EQ(psBack->bActiveOnStartup, 0);
    EXPECT_EQ(psBack->iNumberOfMelBands, 12);
    EXPECT_EQ(psBack->fLevelOffsetInDb, 231.25f);
    // From here on a is the module that was written and b the one read back.
    const tTovixAlgCoreLogoParkNpuzzleVowelrecognition* a = ps->psVowelRecognition;
    const tTovixAlgCoreLogoParkNpuzzleVowelrecognition* b = psBack->psVowelRecognition;
    EXPECT_EQ(b->fMinimumVowelDurationInSeconds, 1.75f);
    EXPECT_EQ(b->relativeSignalLevelThresholdInDb, 7.5f);
    EXPECT_EQ(b->minimumSignalLevelThresholdInDb, 45.25f);
    EXPECT_EQ(b->maximumSignalLevelThresholdInDb, 118.0f);
    EXPECT_EQ(b->fileLengthInSeconds, 5);
    EXPECT_EQ(b->preparationTimeInSeconds, 4);
    for (int i = 0; i < 4; i++)
        EXPECT_STREQ(b->ppcWaveFileName[i], a->ppcWaveFileName[i]) << i;
    // Index 3 is the vowel U, as the names are kept in the order A, I, O, U. The literal
    // comparison makes sure that both sides do not merely agree on a wrong name.
    EXPECT_EQ(std::string(b->ppcWaveFileName[3]), m_folder + "u ref.wav");
    ASSERT_NE(psBack->psSpectralWeighting, nullptr);
    EXPECT_EQ(psBack->psSpectralWeighting->iIndxSelectedWeightCurve, 2);
    ASSERT_NE(psBack->psNoiseEstimation, nullptr);
    // The basic estimator is a separate structure below the noise estimation, so its pointer is
    // checked before the value is read.
    ASSERT_NE(psBack->psNoiseEstimation->psBasic, nullptr);
    EXPECT_EQ(psBack->psNoiseEstimation->psBasic->fNoiseestDecrease, 7.5f);
    TovixAlgstructLogoParkSpeechtherapyNpuzzle again(psBack, plotRoot());
    // Uses the same date and time as the first text, otherwise the headers would differ.
    const std::string textAgain = again.iniText(kWhen).toStdString();
    EXPECT_EQ(textAgain, text) << firstDifference(text, textAgain);

    // Switches off round trip too.
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* psOff =
        make("bSampleRateConverterEnabled = false\r\nbMelFilterbankEnabled = false\r\n");
    ASSERT_NE(psOff, nullptr);
    TovixAlgstructLogoParkSpeechtherapyNpuzzle off(psOff, plotRoot());
    // The text goes straight from one module into the next; only the flags are of interest here.
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* psOffBack = make(off.iniText(kWhen).toStdString());
    ASSERT_NE(psOffBack, nullptr);
    EXPECT_EQ(psOffBack->bSampleRateConverterEnabled, 0);
    EXPECT_EQ(psOffBack->bMelFilterbankEnabled, 0);
    // A switch that the short text did not mention: it comes back as 1, so switching two modules
    // off leaves this one on.
    EXPECT_EQ(psOffBack->bNoiseEstimatorEnabled, 1);
}

// A reference name with a comment sign, a quote or a line break cannot be
// read back as it is: it is written with '_' in their place (and a warning),
// and no key is cut or injected.
TEST_F(NpuzzleAlgstruct, HostileReferenceNamesInjectNothing)
{
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = make("");
    ASSERT_NE(ps, nullptr);
    // Built before the names are planted, so that the names reach the writer exactly as set below.
    TovixAlgstructLogoParkSpeechtherapyNpuzzle object(ps, plotRoot());
    // Writing into the module's buffers bypasses the ini reader, which could not deliver such
    // names. The bound of 256 includes the terminating zero.
    std::snprintf(ps->psVowelRecognition->ppcWaveFileName[0], 256, "%s", "a%b.wav");
    std::snprintf(ps->psVowelRecognition->ppcWaveFileName[1], 256, "%s", "i\"x.wav");
    std::snprintf(ps->psVowelRecognition->ppcWaveFileName[2], 256, "%s",
                  "o.wav\r\nbVowelRecognitionEnabled = false");
    // Declared only now, so that messages from the init and from the object's construction stay
    // out of the count.
    MessageCapture messages;
    const std::string text = object.iniText(kWhen).toStdString();
    // Three names need replacing, so at least three warnings are expected; further ones are
    // tolerated.
    EXPECT_TRUE(messages.count("", TOVIX_MESSAGE_WARNING) >= 3) << messages.dump();
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* psBack = make(text);
    ASSERT_NE(psBack, nullptr);
    // The third name carries a line that would switch the vowel recognition off. That this part
    // exists in the new module shows that the line was not read as a key.
    ASSERT_NE(psBack->psVowelRecognition, nullptr);
    EXPECT_STREQ(psBack->psVowelRecognition->ppcWaveFileName[0], "a_b.wav");
    EXPECT_STREQ(psBack->psVowelRecognition->ppcWaveFileName[1], "i_x.wav");
    // Carriage return and line feed are replaced one by one, which gives two underscores; the rest
    // of the name stays as it was.
    EXPECT_STREQ(psBack->psVowelRecognition->ppcWaveFileName[2], "o.wav__bVowelRecognitionEnabled = false");
    // The untouched fourth name is the control: replacing characters in the others must not change
    // it.
    EXPECT_STREQ(psBack->psVowelRecognition->ppcWaveFileName[3], ps->psVowelRecognition->ppcWaveFileName[3]);
}

TEST_F(NpuzzleAlgstruct, RegistersTheFileTheSignalsAndCompletesTheNames)
{
    writeReferences();
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = make("");
    ASSERT_NE(ps, nullptr);
    {
        // The block ends the object's life before the file list is searched a second time below.
        TovixAlgstructLogoParkSpeechtherapyNpuzzle object(ps, plotRoot());
        EXPECT_EQ(object.registeredSignals(), 2);
        ASSERT_NE(object.scenario(), nullptr);
        EXPECT_EQ(object.scenario()->getNumSignals(), 2);
        EXPECT_EQ(object.category()->getName(), QStringLiteral("N-puzzle"));
        // The names have to be completed in the module itself, not only in the written text:
        // configuration folder plus default name.
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(std::string(ps->psVowelRecognition->ppcWaveFileName[i]),
                      m_folder + ps->psVowelRecognition->ppcDefaultWaveFileName[i]);
        // What the game window reads per frame can be recorded: one value
        // per analysis frame, on the vowel recognition's own fields.
        tTovixAlgCoreLogoParkNpuzzleVowelrecognition* psVr = ps->psVowelRecognition;
        // Pairs the name of an entry with the address and the type it must have.
        const struct
        {
            const char* pcName;
            const void* pvField;
            TovixAlgCoreSalDataType eType;
        } aValues[] = {{"iRecognizedVowel", &psVr->iRecognizedVowel, TOVIX_SAL_TYPE_INT},
                       {"fSignalLevelInDb", &psVr->fSignalLevelInDb, TOVIX_SAL_TYPE_FLOAT},
                       {"fSignalLevelThresholdInDb", &psVr->fSignalLevelThresholdInDb, TOVIX_SAL_TYPE_FLOAT}};
        for (const auto& v : aValues)
        {
            const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(ps->psMemManagement, v.pcName);
            // The entry is dereferenced below, so a missing one ends the test with its name in the
            // message.
            ASSERT_NE(e, nullptr) << v.pcName;
            // Compares addresses, not values: the entry has to refer to the live field, or a
            // recording would not follow it.
            EXPECT_EQ(e->pvData, v.pvField) << v.pcName;
            EXPECT_EQ(e->iDataType, int(v.eType)) << v.pcName;
            // One value per analysis frame means that the entry carries the analysis frame shift
            // and not the 64 samples of the input frame.
            EXPECT_EQ(e->iFrameShift, ps->iFrameshiftAnalysis) << v.pcName;
        }
        bool bFound = false;
        // An entry counts only if it belongs to this very object and also has the right file name
        // and display name; the leading blanks of the display name are part of the comparison.
        for (const IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
            bFound |= e->object == &object && e->iniFileName == QStringLiteral("npuzzle.ini") &&
                      e->displayName == QStringLiteral("         Npuzzle");
        EXPECT_TRUE(bFound);
    }
    // With the object gone its entry has to be gone too, since it would otherwise keep a pointer
    // to a destroyed object.
    for (const IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        EXPECT_NE(e->iniFileName, QStringLiteral("npuzzle.ini"));
}

}  // namespace

}  // namespace gui_medsigpro_logo_npuzzle_algstruct_test
