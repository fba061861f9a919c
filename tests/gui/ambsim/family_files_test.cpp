// The family's files: "ambsim.ini", every "scenario_%d.ini" and
// "lombardspk.ini" generated from live records, read back by the real
// reader into a fresh top or Lombard module, every key equal, and written
// again identically; hostile names (blanks, ';') kept, names the file cannot
// keep ('%', '"', CR, LF) replaced; keys read back with the memory manager
// off; the registered files and the plotted spectra.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/ambsim/ambsim.h"
#include "core/ambsim/lombardspk.h"
#include "core/ambsim/vsources.h"
#include "core/common/trajectory.h"
#include "core/common/wavreader.h"
#include "core/runtime/resman.h"
#include "core/runtime/sal.h"
#include "gui/ambsim/ambsim_algstruct.h"
#include "gui/ambsim/lombardspk_algstruct.h"
#include "ini/ini_registry.h"
#include "plotter/plotter_category.h"
#include "core_root_fixture.h"
#include "test_support.h"

namespace gui_ambsim_family_files_test {

namespace
{

// Frame length in samples for each Init here; at kFs one frame lasts 16 / 16000 s = 1 ms.
const int kF = 16;
// Sample rate in Hz. wav() writes its files at this rate too, so the sources and the modules
// agree.
const float kFs = 16000.0f;

// The text without its generation time (two texts made a minute apart
// differ only there).
QString withoutTime(QString text)
{
    // remove() takes out every match, so the date and the time both go. The pattern stops before
    // the carriage return, which leaves the line ends in place, and a missing or extra line still
    // shows as a difference.
    text.remove(QRegularExpression(QStringLiteral("% (Date|Time) of generation:[^\r]*")));
    return text;
}

// Walks the linked list of registered ini files and compares whole names; an empty list gives
// false. The tests call it while a GUI object lives and again after its scope has closed, to see
// the entry come and go.
bool registered(const QString& file)
{
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == file)
            return true;
    return false;
}

// Fixture for the round trips. The base class supplies psRoot and the folder m_folder, which ends
// in a separator because names are appended to it directly. Each test writes ini files there, lets
// a core module read them, has the GUI object generate the text, and feeds that text to a second
// module.
class FamilyFilesGui : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        // Starts with an empty registry, so that registered() can only find entries made by this
        // test's own objects.
        freeIniFileList();
    }
    void TearDown() override
    {
        freeIniFileList();
        // A failed ASSERT in the part that runs with the memory manager off leaves the test before
        // the flag is set back to 1. Restoring the settings here keeps that from reaching the next
        // test, and it happens before the base class tears down the core.
        TovixAlgCoreResmanSetDefaults();
        CoreRootTest::TearDown();
    }
    // Puts a generated text where the reader looks, replacing the file of that name. The file is
    // opened without text mode, so the CR LF pairs reach the disk as generated. A failed open ends
    // this helper only, not the calling test.
    void writeText(const std::string& name, const QString& text)
    {
        QFile f(QString::fromStdString(m_folder + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Creates a silent wave file below the test's folder and returns its full path for use in an
    // ini text. The folders are made first, since names such as "data/q/low.wav" lie in folders
    // that do not exist yet.
    std::string wav(const std::string& relative)
    {
        const std::string path = m_folder + relative;
        QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
        writeSilentMonoWav(path, 800, int(kFs));
        return path;
    }
};

// Compares the values two tops hold after Init, independent of how the files spell them. The
// ASSERTs on the counts keep the loops from reading past the shorter array; they return from this
// helper only, and the calling test goes on.
void expectSameTop(const tTovixAlgCoreAmbsim* a, const tTovixAlgCoreAmbsim* b)
{
    EXPECT_EQ(a->bActive, b->bActive);
    EXPECT_EQ(a->iFftSize, b->iFftSize);
    EXPECT_EQ(a->iNumAuxLspOut, b->iNumAuxLspOut);
    EXPECT_EQ(a->iNumAuxSubOut, b->iNumAuxSubOut);
    EXPECT_EQ(a->iNumVsources, b->iNumVsources);
    EXPECT_EQ(a->iRestartCalib, b->iRestartCalib);
    EXPECT_EQ(a->iProceedProcessing, b->iProceedProcessing);
    EXPECT_EQ(a->bStartOnStartup, b->bStartOnStartup);
    // Pointers to members let one loop compare all the enable flags listed. A new flag has to be
    // added to this list by hand, or its key can get lost on the way through the file unnoticed.
    const T_BOOL tTovixAlgCoreAmbsim::*apEnables[] = {
        &tTovixAlgCoreAmbsim::bPreprocEnabled,    &tTovixAlgCoreAmbsim::bPostprocEnabled,
        &tTovixAlgCoreAmbsim::bAmbsigEnabled,     &tTovixAlgCoreAmbsim::bSignalGenerationEnabled,
        &tTovixAlgCoreAmbsim::bSigsplitEnabled,   &tTovixAlgCoreAmbsim::bCalibrationEnabled,
        &tTovixAlgCoreAmbsim::bVsourcesEnabled,   &tTovixAlgCoreAmbsim::bRenderingEnabled,
        &tTovixAlgCoreAmbsim::bLombardspkEnabled, &tTovixAlgCoreAmbsim::bVideoPlayerEnabled};
    for (auto p : apEnables)
        EXPECT_EQ(a->*p, b->*p);
    ASSERT_EQ(a->iNumScenarios, b->iNumScenarios);
    for (int i = 0; i < a->iNumScenarios; ++i)
    {
        SCOPED_TRACE(i);
        const tTovixAlgCoreAmbsimScenario& s = a->psScen[i];
        const tTovixAlgCoreAmbsimScenario& t = b->psScen[i];
        // The names belong to two different tops, so their contents are compared and not the
        // pointers. Two null names count as equal; one null name is a failure.
        EXPECT_STREQ(s.pcName, t.pcName);
        EXPECT_STREQ(s.pcVideoFileName, t.pcVideoFileName);
        ASSERT_EQ(s.iNumLsp, t.iNumLsp);
        ASSERT_EQ(s.iNumRef, t.iNumRef);
        for (int k = 0; k < s.iNumLsp; ++k)
            EXPECT_STREQ(s.ppcLspSignalFileName[k], t.ppcLspSignalFileName[k]) << k;
        for (int k = 0; k < s.iNumRef; ++k)
            EXPECT_STREQ(s.ppcRefSignalFileName[k], t.ppcRefSignalFileName[k]) << k;
    }
}

}  // namespace

// Twelve loudspeaker files (indices from 10 on), one outside the common
// folder, names with blanks and ';', a name and a file name the file cannot
// keep; then the same with the memory manager off.
TEST_F(FamilyFilesGui, FamilyAndScenarioFilesReadBackIntoAFreshTopAndAreWrittenAgainAlike)
{
    // In both passes the memory manager is on while the modules are made. The second pass switches
    // it off only around the first generation of the texts.
    for (const bool bMemman : {true, false})
    {
        SCOPED_TRACE(bMemman ? "memory manager on" : "memory manager off");
        // The keys here are spelled with other blanks than the writer uses ("FftOrder" here, "Fft
        // Order" in the generated text). The read-back therefore also depends on the reader
        // passing over blanks within a key.
        writeConfigFile("ambsim.ini", "Ambsim bActive = false\nAmbsim FftOrder = 64\nAmbsim iNumScenarios = 3\n"
                                      "Ambsim iRestartCalib = 2\nAmbsim iProceedProcessing = 1\n"
                                      "Ambsim bStartOnStartup = true\n"
                                      "Ambsim iNumAuxLspOut = 12\nAmbsim bVsourcesEnabled = true\n");
        // Files 0 to 10 lie in "scene a/" and file 11 in "scene b/", so the longest folder they
        // share is m_folder itself. The generated names must then keep their subfolder, as in
        // "scene a/lsp 9.wav". No wave files are created for these names; only the names are under
        // test.
        std::string lsp;
        for (int k = 0; k < 12; ++k)
            lsp += "AmbsimScenario0WavreaderLspFileName" + std::to_string(k) + " = \"" +
                   m_folder + (k == 11 ? std::string("scene b/far.wav") : "scene a/lsp " + std::to_string(k) + ".wav") +
                   "\"\n";
        writeConfigFile("scenario_0.ini", "AmbsimScenario0Name = \"Main hall; left\"\n" + lsp +
                                              "AmbsimScenario0WavreaderRefFileName0 = \"" + m_folder +
                                              "refs/r0.wav\"\nAmbsimScenario0WavreaderRefFileName1 = \"" + m_folder +
                                              "refs/r1.wav\"\n");
        // No scenario_2.ini is written here. The read-back below leaves one in the folder, so the
        // second pass finds scenario 2 with a file that holds its default name.
        writeConfigFile("scenario_1.ini", "AmbsimScenario1Name = Office\n");
        tTovixAlgCoreAmbsim* psA = TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, kF, kFs, 2, 12);
        ASSERT_NE(psA, nullptr);
        EXPECT_EQ(psA->iNumScenarios, 3);
        EXPECT_EQ(psA->bStartOnStartup, 1);
        EXPECT_STREQ(psA->psScen[0].pcName, "Main hall; left");
        // Index 10 shows that a key with two digits is not taken for index 1.
        EXPECT_EQ(std::string(psA->psScen[0].ppcLspSignalFileName[10]), m_folder + "scene a/lsp 10.wav");
        // Switched off by the core: the ambiance signals are off.
        EXPECT_FALSE(psA->bVsourcesEnabled);
        // Scenario 2 has no file: its default name.  Scenario 1's name is
        // changed live to one the file cannot keep.
        std::strcpy(psA->psScen[1].pcName, "50% \"loud\"");
        // Element 0 is the text of ambsim.ini, element i + 1 that of scenario i. The references
        // fam and s0 below point into this vector, so nothing may be appended once they are taken.
        std::vector<QString> texts;
        {
            // Modules exist only with the memory manager; switched off, the
            // contexts have no keys and the writer falls back on the module's.
            TovixAlgCoreResmanGetSettings()->bMemmanEnabled = bMemman ? 1 : 0;
            // The constructor enters the family's file and one file for each scenario into the
            // registry. The end of this scope takes them out again, which the two checks after it
            // confirm.
            TovixAlgstructAmbsim object(psA);
            EXPECT_TRUE(registered(QStringLiteral("ambsim.ini")));
            // scenario(i) is called for 0 to 2 below, so a wrong count has to end the test here.
            ASSERT_EQ(object.scenes()->count(), 3);
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(registered(QStringLiteral("scenario_%1.ini").arg(i))) << i;
            texts.push_back(object.generateIniText());
            for (int i = 0; i < 3; ++i)
                texts.push_back(object.scenes()->scenario(i)->generateIniText());
            // Has to be on again before psB is made further down, because Init needs the memory
            // manager for its modules.
            TovixAlgCoreResmanGetSettings()->bMemmanEnabled = 1;
        }
        EXPECT_FALSE(registered(QStringLiteral("ambsim.ini")));
        EXPECT_FALSE(registered(QStringLiteral("scenario_0.ini")));
        const QString& fam = texts[0];
        // Setting AM4_DUMP, even to nothing, prints the family text and scenario 0's text for a
        // look by eye. The checks do not depend on it.
        if (qEnvironmentVariableIsSet("AM4_DUMP"))
            std::printf("%s\n----\n%s\n", qPrintable(fam), qPrintable(texts[1]));
        // The line ends on both sides of the searched text pin the whole line: a changed
        // indentation or anything added after the value makes the check fail.
        EXPECT_TRUE(fam.contains(QStringLiteral("\r\nAmbsim bActive = false\r\n"))) << fam.toStdString();
        EXPECT_TRUE(fam.contains(QStringLiteral("\r\nAmbsim Fft Order = 64\r\n")));
        // The file that was read asked for true. The writer takes the live value, which the core
        // had switched off, so false is written.
        EXPECT_TRUE(fam.contains(QStringLiteral("\r\n      Ambsim bVsourcesEnabled         = false\r\n")));
        EXPECT_TRUE(fam.contains(QStringLiteral("\r\n         Ambsim iNumScenarios = 3\r\n")));
        const QString& s0 = texts[1];
        EXPECT_TRUE(s0.contains(QStringLiteral("\r\n   Ambsim Scenario0 Name = \"Main hall; left\"\r\n")))
            << s0.toStdString();
        // The index is padded to the width of the largest one, 11, which is why 9 has two blanks
        // before it and 10 only one.
        EXPECT_TRUE(s0.contains(QStringLiteral("\r\n   Ambsim Scenario0 WavreaderLsp FileName  9 = \"scene a/lsp 9.wav\"\r\n")));
        EXPECT_TRUE(s0.contains(QStringLiteral("\r\n   Ambsim Scenario0 WavreaderLsp FileName 10 = \"scene a/lsp 10.wav\"\r\n")));
        EXPECT_TRUE(s0.contains(QStringLiteral("\r\n   Ambsim Scenario0 WavreaderLsp FileName 11 = \"scene b/far.wav\"\r\n")));
        // Both reference files lie in "refs/", so here the common path reaches one folder deeper
        // than for the loudspeakers. It is written with its closing slash.
        EXPECT_TRUE(s0.contains(QStringLiteral("\r\n   Ambsim Scenario0 WavreaderRef CommonPath = \"") +
                                QString::fromStdString(m_folder) + QStringLiteral("refs/\"\r\n")));
        // Each character that cannot be kept becomes one underscore, so the length stays the same:
        // 50% "loud" turns into 50_ _loud_.
        EXPECT_TRUE(texts[2].contains(QStringLiteral(" Name = \"50_ _loud_\"\r\n"))) << texts[2].toStdString();

        // Read back into a fresh top.
        writeText("ambsim.ini", fam);
        for (int i = 0; i < 3; ++i)
            writeText("scenario_" + std::to_string(i) + ".ini", texts[size_t(i) + 1]);
        // The second top is read with the same frame length, rate and channel counts as the first,
        // so that a difference between them can only come from the files. psA stays alive for the
        // comparison.
        tTovixAlgCoreAmbsim* psB = TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, kF, kFs, 2, 12);
        ASSERT_NE(psB, nullptr);
        // psA still holds the name with '%' and quotes, while the file could only carry the
        // replaced one. Without this line the comparison would fail on scenario 1's name.
        std::strcpy(psA->psScen[1].pcName, "50_ _loud_");
        expectSameTop(psA, psB);
        {
            TovixAlgstructAmbsim again(psB);
            // The memory manager is on here in both passes. In the second pass this compares a
            // text written from the module's own fields with one written from the contexts' keys,
            // so the two ways of writing must agree to the character.
            EXPECT_EQ(withoutTime(again.generateIniText()), withoutTime(fam));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(withoutTime(again.scenes()->scenario(i)->generateIniText()),
                          withoutTime(texts[size_t(i) + 1]))
                    << i;
            EXPECT_EQ(again.registeredSignals(), 3);
        }
        // The GUI objects that point to the tops are gone by now, their scopes having closed; only
        // then are the tops freed.
        EXPECT_EQ(TovixAlgCoreAmbsimFree(psB), 0);
        EXPECT_EQ(TovixAlgCoreAmbsimFree(psA), 0);
    }
}

// Two virtual sources with their wave files (one name with blanks and ';',
// a channel gain) and trajectories (a looping source of two points with
// times and gains, a fixed one): written into ambsim.ini, read back into a
// fresh top with every source key equal, and written again identically.
TEST_F(FamilyFilesGui, VirtualSourcesFilesAndTrajectoriesReadBackIntoAFreshTop)
{
    // These files exist when Init runs, unlike the scenario names of the test above. "src a" and
    // "src b" differ only in their last letter, which matters for how the common folder is cut.
    const std::string one = wav("src a/one.wav");
    const std::string two = wav("src b/two; x.wav");
    // Keys left out on purpose of no value, such as Pos1Z or the second source's X, leave the
    // core's defaults in place. Those are written and compared like the given ones.
    writeConfigFile("ambsim.ini",
                    "Ambsim iNumVsources = 2\nAmbsim bVsourcesEnabled = true\nAmbsim bRenderingEnabled = true\n"
                    "VsourcesFileName0 = \"" + one + "\"\nVsourcesFileName1 = \"" + two + "\"\n"
                    "VsourcesGaindB1 = -6\nVsourcesSignalsLoop = false\n"
                    "TrajectMovingSource0NumPos = 2\nTrajectMovingSource0Loop = true\n"
                    "TrajectMovingSource0ReturnToPos0AfterS = 4\n"
                    "TrajectMovingSource0Pos0X = 1.5\nTrajectMovingSource0Pos0Y = -2\nTrajectMovingSource0Pos0Z = 0.25\n"
                    "TrajectMovingSource0Pos1X = -1\nTrajectMovingSource0Pos1Y = 2.5\n"
                    "TrajectMovingSource0Pos1timeInS = 2.5\nTrajectMovingSource0Pos1gainIndB = -3\n"
                    "TrajectMovingSource1NumPos = 1\nTrajectMovingSource1Pos0Y = 3\n");
    tTovixAlgCoreAmbsim* psA = TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, kF, kFs, 1, 4);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psA->psVsources, nullptr);
    QString fam;
    {
        TovixAlgstructAmbsim object(psA);
        fam = object.generateIniText();
    }
    // The two paths share their characters up to "src ", yet the name is written as "src b/two;
    // x.wav". The common path is cut at a folder boundary, not in the middle of a folder's name.
    EXPECT_TRUE(fam.contains(QStringLiteral("Vsources FileName  1             = \"src b/two; x.wav\"")) && fam.contains(QStringLiteral("two; x.wav")))
        << fam.toStdString();
    EXPECT_TRUE(fam.contains(QStringLiteral("Traject MovingSource0Pos1gainIndB")));
    // Sources, gains and trajectories all travel in this one file, which replaces the one written
    // by hand above.
    writeText("ambsim.ini", fam);
    tTovixAlgCoreAmbsim* psB = TovixAlgCoreAmbsimInit(psRoot, psRootProfiler, kF, kFs, 1, 4);
    ASSERT_NE(psB, nullptr);
    ASSERT_NE(psB->psVsources, nullptr);
    EXPECT_EQ(psB->iNumVsources, 2);
    EXPECT_TRUE(psB->bRenderingEnabled);
    const tTovixAlgCoreCommonWavreader* ra = psA->psVsources->psWavreader;
    const tTovixAlgCoreCommonWavreader* rb = psB->psVsources->psWavreader;
    ASSERT_EQ(ra->iNumChannels, rb->iNumChannels);
    EXPECT_EQ(ra->bSignalsLoop, rb->bSignalsLoop);
    // The equality above would also hold if both tops ignored the key; this check ties the value
    // to the false given in the file.
    EXPECT_FALSE(rb->bSignalsLoop);
    for (int i = 0; i < ra->iNumChannels; ++i)
    {
        EXPECT_STREQ(ra->psWaveAbstraction[i].pcFileName, rb->psWaveAbstraction[i].pcFileName) << i;
        EXPECT_FLOAT_EQ(ra->psWaveAbstraction[i].fGain, rb->psWaveAbstraction[i].fGain) << i;
    }
    EXPECT_EQ(std::string(rb->psWaveAbstraction[1].pcFileName), two);
    // The file gives the gain in dB and the reader holds it as a linear factor: -6 dB is
    // 10^(-6/20) = 0.501187.
    EXPECT_NEAR(rb->psWaveAbstraction[1].fGain, 0.501187f, 1e-5f);
    const tTovixAlgCoreCommonTrajectory* ta = psA->psVsources->psTrajectory;
    const tTovixAlgCoreCommonTrajectory* tb = psB->psVsources->psTrajectory;
    ASSERT_EQ(ta->iNumSources, 2);
    ASSERT_EQ(tb->iNumSources, 2);
    // The frame numbers are integers and must match exactly. Positions, times and gains went
    // through decimal text, so they are compared with the few units in the last place that
    // EXPECT_FLOAT_EQ allows.
    for (int s = 0; s < 2; ++s)
    {
        SCOPED_TRACE(s);
        const tTovixAlgCoreCommonTrajectoryMovingSource& a = ta->psMovingSource[s];
        const tTovixAlgCoreCommonTrajectoryMovingSource& b = tb->psMovingSource[s];
        ASSERT_EQ(a.iNumPos, b.iNumPos);
        EXPECT_EQ(a.bLoop, b.bLoop);
        EXPECT_EQ(a.iReturnFrame, b.iReturnFrame);
        EXPECT_FLOAT_EQ(a.fReturnToPos0AfterS, b.fReturnToPos0AfterS);
        for (int p = 0; p < a.iNumPos; ++p)
        {
            const tTovixAlgCoreCommonTrajectoryPosition& x = a.psPosition[p];
            const tTovixAlgCoreCommonTrajectoryPosition& y = b.psPosition[p];
            EXPECT_FLOAT_EQ(x.fX, y.fX) << p;
            EXPECT_FLOAT_EQ(x.fY, y.fY) << p;
            EXPECT_FLOAT_EQ(x.fZ, y.fZ) << p;
            EXPECT_FLOAT_EQ(x.fTimeInS, y.fTimeInS) << p;
            EXPECT_FLOAT_EQ(x.fGaindB, y.fGaindB) << p;
            EXPECT_EQ(x.iFrame, y.iFrame) << p;
        }
    }
    // From here on the values are checked against the numbers in the file, so that two tops which
    // both fell back on defaults cannot pass as equal.
    EXPECT_EQ(tb->psMovingSource[0].iNumPos, 2);
    EXPECT_FLOAT_EQ(tb->psMovingSource[0].psPosition[1].fGaindB, -3.0f);
    EXPECT_FLOAT_EQ(tb->psMovingSource[1].psPosition[0].fY, 3.0f);
    {
        TovixAlgstructAmbsim again(psB);
        EXPECT_EQ(withoutTime(again.generateIniText()), withoutTime(fam));
    }
    EXPECT_EQ(TovixAlgCoreAmbsimFree(psB), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimFree(psA), 0);
}

// A data set of four states: a question with three recordings (one outside
// the common folder, one with blanks and ';'), a deactivated state (not
// written, still counted), a control state (no level lines) and an answer;
// the FFT length 64 written as " 64".  Read back into a fresh module with
// every key equal and written again identically.
TEST_F(FamilyFilesGui, LombardFileReadsBackStateByStateIntoAFreshModule)
{
    // Two recordings of the question lie in "data/q/", the third in "other/" and the answer in
    // "data/a/". The only folder all four share is m_folder, so the names must be written with
    // their subfolders.
    const std::string a0 = wav("data/q/low.wav");
    const std::string a1 = wav("data/q/mid; take 2.wav");
    const std::string a2 = wav("other/high.wav");
    const std::string b0 = wav("data/a/answer.wav");
    // The fractions in this data set, such as -3.5, 0.25 and -40.5, are exact in binary. This is
    // what lets the float comparisons below ask for exact equality.
    std::string t = "iFftOrder = 64\nfSignalselGlobalGaindB = -3.5\nfLGAIncindB/dB = 0.25\nbLGAActive = false\n"
                    "iNumStatesOfDataSet = 4\nCommonPath = \"\"\n";
    // The two transitions of state 0 lead to states 2 and 3 with probabilities 0.25 + 0.75 = 1. No
    // transition given here leads to state 1.
    t += "StateId0UtteranceType = question\nStateId0iNumLombardLevel = 3\nStateId0iNumTransition = 2\n"
         "StateId0iOutputChannel = 1\n"
         "StateId0ppcWavFileNameLombardLevelNo0 = \"" + a0 + "\"\n"
         "StateId0ppcWavFileNameLombardLevelNo1 = \"" + a1 + "\"\n"
         "StateId0ppcWavFileNameLombardLevelNo2 = \"" + a2 + "\"\n"
         "StateId0pfNoiseLevel0 = -60\nStateId0pfNoiseLevel1 = -40.5\nStateId0pfNoiseLevel2 = -20\n"
         "StateId0pfSpeechLevel0 = -30\nStateId0pfSpeechLevel1 = -25.25\nStateId0pfSpeechLevel2 = -18\n"
         "StateId0pfTransitionProb0 = 0.25\nStateId0piTransitionID0 = 2\n"
         "StateId0pfTransitionProb1 = 0.75\nStateId0piTransitionID1 = 3\n";
    // State 1 gets a type and a transition count but neither levels nor a recording, and the
    // checks below find it inactive. State 2 has no levels either, yet stays active as a control
    // state.
    t += "StateId1UtteranceType = statement\nStateId1iNumTransition = 1\n";
    t += "StateId2UtteranceType = control_state\nStateId2iNumTransition = 1\nStateId2pfTransitionProb0 = 1\n"
         "StateId2piTransitionID0 = 0\n";
    t += "StateId3UtteranceType = answer\nStateId3iNumLombardLevel = 1\nStateId3iNumTransition = 1\n"
         "StateId3ppcWavFileNameLombardLevelNo0 = \"" + b0 + "\"\nStateId3pfNoiseLevel0 = -50\n"
         "StateId3pfTransitionProb0 = 1\nStateId3piTransitionID0 = 0\n";
    writeConfigFile("lombardspk.ini", t);
    // Both modules are made by the same call, so they can differ only through the lombardspk.ini
    // present at that moment.
    auto make = [&]() { return TovixAlgCoreAmbsimLombardspkInit(psRoot, psRootProfiler, kF, kFs, 1, 2); };
    // The warnings and errors of a read (the data set's own, such as a
    // state left without content).
    auto warnings = [](const MessageCapture& capture) {
        // The levels grow with severity, so comparing from the warning level upwards takes in the
        // errors as well. Only the texts are kept, in the order they came.
        std::vector<std::string> texts;
        for (const MessageCapture::Entry& e : capture.entries())
            if (e.level >= int(TOVIX_MESSAGE_WARNING))
                texts.push_back(e.text);
        return texts;
    };
    MessageCapture firstRead;
    tTovixAlgCoreAmbsimLombardspk* psA = make();
    // The texts are copied straight after Init. firstRead lives on to the end of the test, and
    // nothing reported later should get into this list.
    const std::vector<std::string> firstWarnings = warnings(firstRead);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psA->psSignalsel, nullptr);
    const tTovixAlgCoreAmbsimLombardspkSignalsel* psSelA = psA->psSignalsel;
    ASSERT_EQ(psSelA->iNumStatesOfDataSet, 4);
    EXPECT_FALSE(psSelA->ppsDataSet[1]->bActive);
    EXPECT_TRUE(psSelA->ppsDataSet[2]->bActive);
    QString text;
    {
        // Declared before the object that is given its address, so that it is destroyed after it.
        TovixPlotterCategory root(QStringLiteral("Ambiance simulation"), nullptr, true, nullptr);
        TovixAlgstructAmbsimLombardspk object(psA, &root);
        EXPECT_TRUE(registered(QStringLiteral("lombardspk.ini")));
        EXPECT_EQ(object.signalsel()->activeStates(), 3);
        EXPECT_EQ(object.registeredSignals(), 3);
        // The spectra are looked up by the name they were allocated under. This string has to
        // follow when that name changes, as the compiler cannot notice the difference.
        EXPECT_NE(TovixAlgCoreSalFindInContext(psSelA->psMemManagement, "pppfNoiseEstMag"), nullptr);
        text = object.generateIniText();
    }
    EXPECT_FALSE(registered(QStringLiteral("lombardspk.ini")));
    const QString common = QString::fromStdString(m_folder);
    // Most of these patterns include the line end, so the two blanks after "control_state" and
    // "answer" count. The one for fLGAInc stops at the value and leaves the rest of its line open.
    for (const QString& line :
         {QStringLiteral("\r\niFftOrder                   =  64\r\n"),
          QStringLiteral("\r\n   CommonPath          = \"") + common + QStringLiteral("\"\r\n"),
          QStringLiteral("\r\n   iNumStatesOfDataSet         = 4\r\n"),
          QStringLiteral("\r\n   bLGAActive                 = false\r\n"),
          QStringLiteral("\r\n   fLGAInc in dB/dB           = 0.25"),
          QStringLiteral("\r\n      StateId 0 ppcWavFileName Lombard Level No1    = \"data/q/mid; take 2.wav\"\r\n"),
          QStringLiteral("\r\n      StateId 0 ppcWavFileName Lombard Level No2    = \"other/high.wav\"\r\n"),
          QStringLiteral("\r\n      StateId 2 UtteranceType     = control_state  \r\n"),
          QStringLiteral("\r\n      StateId 3 UtteranceType     = answer  \r\n")})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    // Leaving state 1 out does not renumber the others: the file still says four states, so the
    // transition targets 2 and 3 keep their meaning.
    EXPECT_FALSE(text.contains(QStringLiteral("StateId 1")));
    EXPECT_FALSE(text.contains(QStringLiteral("StateId 2 pfNoiseLevel")));
    EXPECT_FALSE(text.contains(QStringLiteral("StateId 2 ppcWavFileName")));
    EXPECT_FALSE(text.contains(QStringLiteral("IniFileNameForDataSet")));

    // The basic extended and the advanced noise estimations have no keys:
    // each section holds one text line without "=", which the reader passes
    // over without a word: the written file warns exactly as the file it
    // was made from.
    EXPECT_EQ(text.count(QStringLiteral("\r\n      Automatic ini file generation not available, yet. \r\n")), 2);
    writeText("lombardspk.ini", text);
    MessageCapture readBack;
    tTovixAlgCoreAmbsimLombardspk* psB = make();
    ASSERT_NE(psB, nullptr);
    // The written file has no lines at all for state 1, where the first file had two. The messages
    // must still be the same, in the same order.
    EXPECT_EQ(warnings(readBack), firstWarnings) << readBack.dump();
    EXPECT_EQ(psA->bActiveLombardspk, psB->bActiveLombardspk);
    EXPECT_EQ(psA->bAnalysisFbMicInEnabled, psB->bAnalysisFbMicInEnabled);
    EXPECT_EQ(psA->bNoiseestimationEnabled, psB->bNoiseestimationEnabled);
    EXPECT_EQ(psA->bSignalselectionEnabled, psB->bSignalselectionEnabled);
    EXPECT_EQ(psB->iFftOrder, 64);
    const tTovixAlgCoreAmbsimLombardspkSignalsel* psSelB = psB->psSignalsel;
    ASSERT_NE(psSelB, nullptr);
    EXPECT_EQ(psSelB->bActiveSignalsel, psSelA->bActiveSignalsel);
    EXPECT_EQ(psSelB->bSignalselWavreaderEnabled, psSelA->bSignalselWavreaderEnabled);
    EXPECT_EQ(psSelB->bLGAEnabled, psSelA->bLGAEnabled);
    EXPECT_EQ(psSelB->bLGAActive, 0);
    EXPECT_EQ(psSelB->bDataSetEnabled, psSelA->bDataSetEnabled);
    EXPECT_EQ(psSelB->fSignalselGlobalGaindB, -3.5f);
    EXPECT_EQ(psSelB->fLGAInc, 0.25f);
    // Guards the loop below, which reads four entries from each data set.
    ASSERT_EQ(psSelB->iNumStatesOfDataSet, 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const tTovixAlgCoreAmbsimLombardspkState* s = psSelA->ppsDataSet[i];
        const tTovixAlgCoreAmbsimLombardspkState* r = psSelB->ppsDataSet[i];
        // State 1 has to come back inactive although nothing in the file mentions it; its absence
        // alone must lead there.
        EXPECT_EQ(s->bActive, r->bActive);
        EXPECT_EQ(s->iStateId, r->iStateId);
        // A deactivated state is not written: its type is not kept.
        if (s->bActive)
        {
            EXPECT_EQ(s->iUtteranceType, r->iUtteranceType);
        }
        EXPECT_EQ(s->iOutputChannel, r->iOutputChannel);
        ASSERT_EQ(s->iNumLombardLevel, r->iNumLombardLevel);
        for (int l = 0; l < s->iNumLombardLevel; ++l)
        {
            // The full names are compared: common path and relative name, joined by the reader,
            // must give the path of the first file again.
            EXPECT_STREQ(s->ppcWavFileName[l], r->ppcWavFileName[l]);
            EXPECT_EQ(s->pfNoiseLevel[l], r->pfNoiseLevel[l]);
            EXPECT_EQ(s->pfSpeechLevel[l], r->pfSpeechLevel[l]);
        }
        ASSERT_EQ(s->iNumTransition, r->iNumTransition);
        for (int k = 0; k < s->iNumTransition; ++k)
        {
            // Exact comparison holds because 0.25, 0.75 and 1 survive the way through decimal text
            // unchanged.
            EXPECT_EQ(s->pfTransitionProb[k], r->pfTransitionProb[k]);
            EXPECT_EQ(s->piTransitionID[k], r->piTransitionID[k]);
        }
    }
    {
        TovixPlotterCategory root(QStringLiteral("Ambiance simulation read back"), nullptr, true, nullptr);
        TovixAlgstructAmbsimLombardspk again(psB, &root);
        // The second generation shows that the written file is a fixed point: reading it and
        // writing it again changes nothing but the generation time.
        EXPECT_EQ(withoutTime(again.generateIniText()), withoutTime(text));
    }
    EXPECT_EQ(TovixAlgCoreAmbsimLombardspkFree(psB), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimLombardspkFree(psA), 0);
}

}  // namespace gui_ambsim_family_files_test
