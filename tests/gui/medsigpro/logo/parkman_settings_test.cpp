// Settings of the Parkinson test manager: both INI texts against golden
// texts (date and time masked), read back by the manager's init and written
// again identically; the patient-data entry with its folder rule, info.txt
// byte for byte, the refusals and the folder that cannot be made.

#include "core/medsigpro/logo/parkman.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "gui/medsigpro/logo/parkman_algstruct.h"
#include "gui/medsigpro/logo/parkman_patient.h"
#include "ini/ini_registry.h"
#include "scoped_globals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gui_medsigpro_logo_parkman_settings_test {

namespace
{

// Checks the settings by round trip and the patient entry by its traces on disk.
// TovixAlgstructLogoParkMan turns a manager struct into two INI texts; these are compared with
// golden texts put together from the line helpers below, written to the temporary folder and read
// by a second init, which must arrive at the same values. The entry tests call
// parkEnterPatientData with a fixed time, so folder names are predictable, and then look at the
// struct, the files and the captured warnings. A test may call init() several times, since the
// managers are collected and freed in TearDown.
class ParkManSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path().toStdString() + "/";
        globals.reset(new ScopedGlobals(folder));
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
    }
    void TearDown() override
    {
        // The managers go first because each was built from root and profiler. Objects that refer
        // to them are locals of the test bodies and no longer exist here.
        for (tTovixAlgCoreLogoParkMan* ps : made)
            TovixAlgCoreLogoParkManFree(ps);
        TovixAlgCoreProfilerDeinit(profiler, root);
        TovixAlgCoreMemmanDeinit(root);
        globals.reset();
    }
    // Reads the INI files lying in the folder at the time of the call, so write() has to come
    // first.
    tTovixAlgCoreLogoParkMan* init()
    {
        tTovixAlgCoreLogoParkMan* ps = TovixAlgCoreLogoParkManInit(root, profiler, 64, 44100.0f, 0, nullptr);
        if (ps != nullptr)
            made.push_back(ps);
        return ps;
    }
    void write(const std::string& name, const std::string& text) { writeFileBytes(folder + name, text); }

    QTemporaryDir dir;
    std::string folder;
    std::unique_ptr<ScopedGlobals> globals;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    std::vector<tTovixAlgCoreLogoParkMan*> made;
};

// Ends each line with CR LF, the last one included; an empty element becomes a blank line.
std::string lines(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& l : v)
        s += l + "\r\n";
    return s;
}

// Replaces just the digits of the two stamps with the D and T that header() expects. The labels
// stay, so a text without these lines still fails the comparison.
std::string masked(const QString& text)
{
    QString t = text;
    t.replace(QRegularExpression(QStringLiteral("Date of generation: [0-9.]+")), QStringLiteral("Date of generation: D"));
    t.replace(QRegularExpression(QStringLiteral("Time of generation: [0-9:]+ h")), QStringLiteral("Time of generation: T h"));
    return t.toStdString();
}

// The rule used throughout the golden texts: a percent sign and 113 dashes, 114 characters in all.
const std::string R = "%" + std::string(113, '-');

// The version line is not masked, so the golden text has to change together with the version that
// the generator prints.
std::vector<std::string> header(const char* title)
{
    return {R,
            std::string("% ToVIX configuration file --- ") + title,
            "% ",
            "% This file was automatically generated using the ToVIX ini file generation mechanism.",
            "% ",
            "% Date of generation: D",
            "% Time of generation: T h",
            "% ToVIX version:      3.4.0",
            R};
}

// Five types are listed for Analysis but three for Training, and the last entry of each list has
// no comma. The heading takes the group's name, not its type.
std::vector<std::string> groupComment(const char* name)
{
    const std::string c = "%                                               ";
    return {R, std::string("% Group ") + name, "%", "% Possible test-types for group type 'Analysis' are:",
            c + "Sustained Vowel,", c + "Read Text,", c + "Short Sentences,", c + "Free Speech,",
            c + "Repeated Syllables", "%", "% Possible test-types for group type 'Training' are:",
            c + "Sustained Vowel,", c + "Read Text,", c + "Free Speech", R};
}

// Lets the golden text be written as a chain of blocks. The left operand is taken by value and
// extended, so neither argument of a caller is changed.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(ParkManSettings, BothTextsAreGoldenReadBackAndWrittenAgainIdentically)
{
    // These two scenarios and silence make the 3 that the golden text expects for
    // iNumNoiseScenarios, although the manager's file below says 2.
    write("ambsim.ini", "AmbsimiNumScenarios = 2\r\n");
    // Incomplete on purpose of the comparison: the second test has no HTML pages and the second
    // group no number of tests. The generated text has to spell these out as empty strings and 0,
    // and the scenarios not named here as false.
    write("parksigpro_manager.ini",
          "bResultButtonEnabled = true\r\niNumGroups = 2\r\niNumNoiseScenarios = 2\r\n"
          "Group0 Name = \"Vowels & Text\"\r\nGroup0 Type = \"Analysis\"\r\niNumTestsGroup0 = 2\r\n"
          "Group0 Test0 Type = \"Sustained Vowel\"\r\nGroup0 Test0 Name = \"Sustained /a:/\"\r\n"
          "Group0 Test0 HTMLStart = \"start_a.html\"\r\nGroup0 Test0 HTMLRun = \"run_a.html\"\r\n"
          "Group0 Test0 NoiseScenarioSilence NoiseScenEnabled = true\r\n"
          "Group0 Test0 NoiseScenario1 NoiseScenEnabled = true\r\n"
          "Group0 Test1 Type = \"Read Text\"\r\nGroup0 Test1 Name = \"Nordwind\"\r\n"
          "Group0 Test1 NoiseScenario0 NoiseScenEnabled = true\r\n"
          "Group1 Name = \"Training\"\r\nGroup1 Type = \"Training\"\r\n");
    write("patient_data.ini", "PatientName = \"Über Öl\"\r\nPatientAge = \"71\"\r\nPatientGender = \"m\"\r\n");
    tTovixAlgCoreLogoParkMan* ps = init();
    ASSERT_NE(ps, nullptr);
    TovixAlgstructLogoParkMan plan(ps);
    const std::string want =
        lines(header("Settings of the manager module") +
              std::vector<std::string>{"", "bResultButtonEnabled = true", "", R, "% Set Groups", "%",
                                       "% Possible group-types are:", "%                           Analysis,",
                                       "%                           Training", R, "", "iNumGroups = 2", "",
                                       "Group0 Type = \"Analysis\"", "", "Group0 Name = \"Vowels & Text\"", "",
                                       "Group1 Type = \"Training\"", "", "Group1 Name = \"Training\"", "", R,
                                       "% Set Tests", R, "", "iNumNoiseScenarios = 3", ""} +
              groupComment("Vowels & Text") +
              std::vector<std::string>{"", "iNumTestsGroup0 = 2", "", "% Test 0 " + std::string(105, '-'),
                                       "Group0 Test0 Type      = \"Sustained Vowel\"",
                                       "Group0 Test0 Name      = \"Sustained /a:/\"",
                                       "Group0 Test0 HTMLStart = \"start_a.html\"",
                                       "Group0 Test0 HTMLRun   = \"run_a.html\"", "",
                                       "Group0 Test0 NoiseScenarioSilence NoiseScenEnabled = true",
                                       "Group0 Test0 NoiseScenario0 NoiseScenEnabled = false",
                                       "Group0 Test0 NoiseScenario1 NoiseScenEnabled = true", "",
                                       "% Test 1 " + std::string(105, '-'),
                                       "Group0 Test1 Type      = \"Read Text\"", "Group0 Test1 Name      = \"Nordwind\"",
                                       "Group0 Test1 HTMLStart = \"\"", "Group0 Test1 HTMLRun   = \"\"", "",
                                       "Group0 Test1 NoiseScenarioSilence NoiseScenEnabled = false",
                                       "Group0 Test1 NoiseScenario0 NoiseScenEnabled = true",
                                       "Group0 Test1 NoiseScenario1 NoiseScenEnabled = false", ""} +
              groupComment("Training") + std::vector<std::string>{"", "iNumTestsGroup1 = 0", ""});
    const QString text = plan.generateIniText();
    EXPECT_EQ(masked(text), want);
    // The input has no PatientStatus, so the key is expected with an empty value instead of being
    // left out.
    const std::string wantPatient =
        lines(header("Patient Data") + std::vector<std::string>{"", "PatientName   = \"Über Öl\"", "",
                                                               "PatientAge    = \"71\"", "",
                                                               "PatientGender = \"m\"", "",
                                                               "PatientStatus = \"\""});
    const QString patientText = plan.patientDataManager()->generateIniText();
    EXPECT_EQ(masked(patientText), wantPatient);

    // Read back: every value as before, and the same texts again.
    write("parksigpro_manager.ini", text.toStdString());
    // The texts go back unmasked, with their real date and time, exactly as a user's file would
    // hold them.
    write("patient_data.ini", patientText.toStdString());
    tTovixAlgCoreLogoParkMan* again = init();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->iNumNoiseScenarios, 3);
    EXPECT_STREQ(again->psGroupInfo[0].pcName, "Vowels & Text");
    EXPECT_STREQ(again->psGroupInfo[0].psTestInfo[0].pcHtmlRun, "run_a.html");
    // Slot 0 belongs to silence, so NoiseScenario0 of the file sits in slot 1.
    EXPECT_EQ(again->psGroupInfo[0].psTestInfo[1].pbScenarioInfo[1], 1);
    EXPECT_STREQ(again->pcPatientName, "Über Öl");
    TovixAlgstructLogoParkMan planAgain(again);
    EXPECT_EQ(masked(planAgain.generateIniText()), masked(text));
    EXPECT_EQ(masked(planAgain.patientDataManager()->generateIniText()), masked(patientText));

    // Both are in the INI registry under their display names.
    int found = 0;
    // The settings entry is recognised by its object, the patient entry only by its name and
    // bOwnerOnly. planAgain is registered as well and may add a further patient entry, hence "at
    // least 2" below.
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if ((e->displayName == QStringLiteral("   Parkinson test settings") && e->object == &plan) ||
            (e->displayName == QStringLiteral("   Parkinson patient data") && e->bOwnerOnly))
            found++;
    EXPECT_GE(found, 2);
}

// Texts the reader could not take back are written with '_' (and a
// warning) as the last guard behind the form: no key can be injected or cut.
TEST_F(ParkManSettings, HostileTextsCannotInjectKeys)
{
    tTovixAlgCoreLogoParkMan* ps = init();
    ASSERT_NE(ps, nullptr);
    // The line break and the quotes would end the value and start a second key if they reached the
    // file unchanged.
    std::snprintf(ps->pcPatientName, sizeof(ps->pcPatientName), "Jo\r\nPatientAge = \"99\"");
    // The doubled percent sign is the format's escape, so the field holds "a;b%c".
    std::snprintf(ps->pcPatientGender, sizeof(ps->pcPatientGender), "a;b%%c");
    std::snprintf(ps->psGroupInfo[0].pcName, sizeof(ps->psGroupInfo[0].pcName), "G\"\r\niNumGroups = 9");
    TovixAlgstructLogoParkMan plan(ps);
    MessageCapture capture;
    const QString text = plan.generateIniText();
    const QString patient = plan.patientDataManager()->generateIniText();
    EXPECT_TRUE(capture.contains("_", TOVIX_MESSAGE_WARNING)) << capture.dump();
    write("parksigpro_manager.ini", text.toStdString());
    write("patient_data.ini", patient.toStdString());
    tTovixAlgCoreLogoParkMan* again = init();
    ASSERT_NE(again, nullptr);
    // An injected line would have made this 9.
    EXPECT_EQ(again->iNumGroups, 2);
    // Each character is replaced by one '_': the quote, CR and LF give three. The rest of the text
    // stays readable as part of the name.
    EXPECT_STREQ(again->psGroupInfo[0].pcName, "G___iNumGroups = 9");
    EXPECT_STREQ(again->pcPatientName, "Jo__PatientAge = _99_");
    EXPECT_STREQ(again->pcPatientAge, "");
    // Only the percent sign is replaced; a semicolon inside a value comes back unchanged.
    EXPECT_STREQ(again->pcPatientGender, "a;b_c");
}

TEST_F(ParkManSettings, PatientEntryMakesTheFolderBelowTheResultsFolder)
{
    tTovixAlgCoreLogoParkMan* ps = init();
    ASSERT_NE(ps, nullptr);
    const QString results = QString::fromStdString(folder) + QStringLiteral("results/");
    // A fixed time gives each folder the ending "_2026-03-04_05-06-07".
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    struct Case
    {
        QString name;
        QString folderName;
    };
    // Names become lower case, umlauts are spelt out and 'ß' stays; spaces and both slashes turn
    // into '_'. A pair of dots gives a single '_', so "../x" becomes "__x" and "..." becomes "_.".
    // An empty name falls back to "john_doe".
    const Case cases[] = {
        {QStringLiteral("Über Öl"), QStringLiteral("ueber_oel")},
        {QStringLiteral("A-ß B"), QStringLiteral("a-ß_b")},
        {QString(), QStringLiteral("john_doe")},
        {QStringLiteral("../x"), QStringLiteral("__x")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a_b_c")},
        {QStringLiteral(".hidden"), QStringLiteral("_hidden")},
        {QStringLiteral("..."), QStringLiteral("_.")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(parkPatientFolderName(c.name), c.folderName);
        ASSERT_EQ(parkEnterPatientData(ps, {c.name, QString(), QString(), QString()}, results, now),
                  kParkPatientEntered);
        const QString path = results + QStringLiteral("park_speech_ana_") + c.folderName +
                             QStringLiteral("_2026-03-04_05-06-07/");
        EXPECT_EQ(QString::fromUtf8(ps->pcEvalDir), path);
        // The new folder's parent must be the results folder itself, so no name can lead upwards
        // or open a further level.
        EXPECT_EQ(QFileInfo(QDir::cleanPath(path)).absolutePath(), QDir::cleanPath(results));
        EXPECT_TRUE(QFileInfo(path + QStringLiteral("styles")).isDir());
        EXPECT_EQ(ps->bEvalDirCreated, 1);
        EXPECT_EQ(ps->bPatientDataEntered, 1);
    }
    // Seven names, seven separate folders: no two cases fell together.
    EXPECT_EQ(QDir(results).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 7);
    // The struct keeps the name as entered; the replacements apply to the folder name alone.
    EXPECT_STREQ(ps->pcPatientName, "...");

    // info.txt, byte for byte (appended: a second entry of the same second
    // adds a second block).
    ASSERT_EQ(parkEnterPatientData(ps, {QStringLiteral("Jo Ann"), QStringLiteral("71"), QString(), QStringLiteral("mild")},
                                   results, now),
              kParkPatientEntered);
    // An empty gender is stored as "unknown", and info.txt shows the same word.
    EXPECT_STREQ(ps->pcPatientGender, "unknown");
    EXPECT_STREQ(ps->pcPatientFolderName, "jo_ann");
    const std::string rule = "%" + std::string(113, '-') + "\r\n";
    // The blank line holds one space, and each value is followed by a space before the line end.
    // Both count in the byte comparison.
    const std::string block = rule + "% Patient Information\r\n" + rule + " \r\n" +
                              "Name:                Jo Ann \r\nAge:                 71 \r\n"
                              "Gender:              unknown \r\nSeverity of disease: mild \r\n";
    EXPECT_EQ(readFileBytes(std::string(ps->pcEvalDir) + "info.txt"), block);
    // Same name and same second mean the same folder, so the file already exists and must grow
    // instead of being replaced.
    parkEnterPatientData(ps, {QStringLiteral("Jo Ann"), QStringLiteral("71"), QString(), QStringLiteral("mild")},
                         results, now);
    EXPECT_EQ(readFileBytes(std::string(ps->pcEvalDir) + "info.txt"), block + block);
}

TEST_F(ParkManSettings, UnsafeOrOverlongEntriesAreRefusedAndAFolderThatCannotBeMadeIsReported)
{
    tTovixAlgCoreLogoParkMan* ps = init();
    ASSERT_NE(ps, nullptr);
    const QString results = QString::fromStdString(folder) + QStringLiteral("results/");
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    struct Case
    {
        ParkPatientEntry entry;
        QString results;
        const char* message;
    };
    // The first four rows put a forbidden character or an overlong text into a different field
    // each. The last name fits its field with 200 bytes, but the folder name made from it takes 16
    // + 200 + 20 = 236 bytes before the path in front is added, and the entry is refused because
    // of the folder.
    const Case cases[] = {
        {{QStringLiteral("Jo\"e"), {}, {}, {}}, results, "'\"'"},
        {{QStringLiteral("Jo"), QStringLiteral("7%"), {}, {}}, results, "'%'"},
        {{QStringLiteral("Jo"), {}, QStringLiteral("m\r\nPatientAge = 3"), {}}, results, "control character"},
        {{QStringLiteral("Jo"), {}, {}, QString(300, QLatin1Char('x'))}, results, "longer than 255 bytes"},
        {{QString(200, QLatin1Char('y')), {}, {}, {}}, results, "Could not create evaluation directory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        MessageCapture capture;
        // Marks the old contents. A refusal must come before the first write to the struct, so the
        // marker and the cleared flag have to survive.
        std::strcpy(ps->pcPatientName, "before");
        ps->bPatientDataEntered = 0;
        EXPECT_EQ(parkEnterPatientData(ps, c.entry, c.results, now), kParkPatientRefused);
        EXPECT_TRUE(capture.contains(c.message, TOVIX_MESSAGE_WARNING)) << capture.dump();
        EXPECT_STREQ(ps->pcPatientName, "before");
        EXPECT_EQ(ps->bPatientDataEntered, 0);
    }
    // None of the refused entries may leave anything on disk, not even the results folder.
    EXPECT_FALSE(QFileInfo::exists(results));

    // A results "folder" that is a file: the data are taken, the folder is not
    // made, no info.txt.
    writeFileBytes(folder + "plain", "x");
    MessageCapture capture;
    EXPECT_EQ(parkEnterPatientData(ps, {QStringLiteral("Jo"), {}, {}, {}},
                                   QString::fromStdString(folder) + QStringLiteral("plain/"), now),
              kParkPatientNoFolder);
    // The path is compared up to the patient's name; the time stamp after it is left open.
    EXPECT_TRUE(capture.contains("Could not create evaluation directory:\n " + folder + "plain/park_speech_ana_jo_",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    // Entered data do not imply a folder: code that writes below pcEvalDir has to look at this
    // flag and not at bPatientDataEntered.
    EXPECT_EQ(ps->bEvalDirCreated, 0);
    EXPECT_EQ(ps->bPatientDataEntered, 1);
    EXPECT_STREQ(ps->pcPatientName, "Jo");
}

}  // namespace

}  // namespace gui_medsigpro_logo_parkman_settings_test
