/*
 * Runs real cores and the parameter object TovixAlgstruct on top of them, and checks the ini texts
 * it writes, the files it registers and the plot scenarios it builds. The fixture writes a
 * parameters.ini, starts a core from it under one root memory context and frees the cores after
 * the test body. Round-trip tests write a text from live values, read it with the core's own
 * reader and compare. Globals, resource settings and the ini file list are shared by the whole
 * process, so each change to them has to be undone before the next test.
 */
#include "app/ini/algstruct.h"

#include "app/ini/algstruct_resman.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/param_table.h"
#include "core/runtime/resman.h"
#include "core/runtime/sal.h"
#include "core/top/algcore.h"
#include "core/top/family.h"
#include "ini/ini_registry.h"
#include "param_roundtrip_fixture.h"
#include "plotter/plot_channel.h"
#include "plotter/plotter_scenario.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace app_ini_algstruct_test {

namespace
{

// Cores under one root context, the configuration folder in a temporary
// directory (each core can read from its own folder).
class AlgstructTest : public ::testing::Test
{
protected:
    // The order matters: the configuration path and the default resource settings come first,
    // since settings may change only while nothing is allocated. The memory context follows, then
    // the profiler, which is created inside that context.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Held by pointer so that the path set here lasts beyond SetUp, until TearDown resets it.
        m_config.reset(new ScopedConfigPath(folder(m_dir)));
        // Remembered because makeCore and TearDown make these globals current again after a core
        // was started or freed.
        m_previousGlobals = TovixAlgCoreGetGlobals();
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_NE(psRootProfiler, nullptr);
    }

    // Releases in the reverse order of creation: cores, profiler, root context. The capture is
    // opened first so that it sees the messages of all three steps, which makes each test of this
    // fixture a leak check as well.
    void TearDown() override
    {
        MessageCapture capture;
        // Frees what the core holds; the record itself belongs to m_cores and goes with the
        // fixture.
        for (auto& core : m_cores)
            TovixAlgCoreFree(core.get());
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
        EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
        TovixAlgCoreSetGlobals(m_previousGlobals);
        m_config.reset();
        // The list is global and would otherwise carry this test's entries into the next one.
        freeIniFileList();
    }

    // The trailing slash is needed because file names are appended directly, as in folder(m_dir) +
    // "resman.ini".
    static std::string folder(const QTemporaryDir& dir) { return dir.path().toStdString() + "/"; }

    // A core initialised from the parameters.ini text in the folder.
    tTovixAlgCore* makeCore(const std::string& dirPath, const std::string& parameters)
    {
        // Must happen before TovixAlgCoreInit, which takes its parameters from this file.
        writeFileBytes(dirPath + "parameters.ini", parameters);
        tTovixAlgCoreGlobals* psGlobals = TovixAlgCoreGetGlobals();
        char* pcSaved = psGlobals->pcConfigPath;
        // The globals hold only a pointer, so the path is copied into a member that outlives
        // dirPath. The buffer is reused by the next call.
        std::snprintf(m_path, sizeof m_path, "%s", dirPath.c_str());
        psGlobals->pcConfigPath = m_path;
        // The parentheses matter: they value-initialise the record, which zeroes a plain struct.
        // Holding it through a unique_ptr keeps its address when m_cores grows, so a test can go
        // on using its first core after making a second.
        m_cores.emplace_back(new tTovixAlgCore());
        tTovixAlgCore* psCore = m_cores.back().get();
        // The outcome is not checked here; the tests assert iInitResult of the returned core
        // themselves.
        TovixAlgCoreInit(psCore, psRoot, psRootProfiler);
        // Back to the fixture's folder for what follows.
        TovixAlgCoreSetGlobals(m_previousGlobals);
        m_previousGlobals->pcConfigPath = pcSaved;
        return psCore;
    }

    // The most recent node of that full name (tests build the tree again and again).
    static TovixPlotterScenario* lastScenario(const QString& fullName)
    {
        // Walks the list to its end instead of stopping at the first match, so the latest node
        // wins. Without a match the result is null.
        TovixPlotterCategory* found = nullptr;
        for (TovixPlotterCategory* node = getPlotterCategoryRoot(); node != nullptr; node = node->getNext())
            if (node->isScenario() && node->getFullName() == fullName)
                found = node;
        return static_cast<TovixPlotterScenario*>(found);
    }

    // Gives the names in the scenario's own order, so comparing the result checks the order of the
    // signals as well as their presence. The scenario must not be null.
    static std::vector<std::string> signalNames(const TovixPlotterScenario* scenario)
    {
        std::vector<std::string> names;
        for (int i = 0; i < scenario->getNumSignals(); i++)
            names.push_back(TovixAlgCoreSalGetName(scenario->getSignal(i)->entry));
        return names;
    }

    // GoogleTest builds a new fixture object for each test, so each test gets an empty folder,
    // removed again when the object is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
    tTovixAlgCoreGlobals* m_previousGlobals = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    std::vector<std::unique_ptr<tTovixAlgCore>> m_cores;
    // Backs pcConfigPath while a core starts: room for 255 characters and the terminator.
    char m_path[256];
};

// The counts mostly differ, and the switches are mixed, so that a value read under the wrong key
// shows up. The four phone counts in particular are 2, 3, 1 and 4. iNumExtActIn and iNumExtSensOut
// are the file's keys for the fields iNumExtLspIn and iNumExtMicOut.
const char* const kParameters =
    "bActiveOnStartup = true\nbAudioenhEnabled = true\nbSpeechenhEnabled = true\nbMixerEnabled = false\n"
    "bAmbsimEnabled = true\nbSyssimEnabled = true\nbExoEnabled = true\nbMeasrecEnabled = true\n"
    "bSysevalEnabled = false\nbCtcPreEnabled = true\nbCtcPostEnabled = false\nbDialogEnabled = true\n"
    "bMedsigproEnabled = true\nbUwsigproEnabled = true\nbHwTestEnabled = false\n"
    "iFrameshift = 128\nfSampleRate = 48000\n"
    "iNumAudioIn = 2\niNumAuxMicIn = 3\niNumMedIn = 4\niNumStdMicIn = 5\niNumTtsIn = 1\niNumExtActIn = 6\n"
    "iNumHydIn = 7\niNumPhoneIn = 2\niNumPhoneToCtcPre = 3\n"
    "iNumAuxLspOut = 2\niNumExtSensOut = 8\niNumHeadphoneOut = 9\niNumMedOut = 10\niNumRecognizerOut = 11\n"
    "iNumStdLspOut = 12\niNumProjOut = 13\niNumPhoneOut = 1\niNumPhoneFromCtcPost = 4\n"
    "iNumSpeechenhReferenceInternal = 14\n";

}  // namespace

// Core A is started from kParameters, its root object writes the text, and core B starts from that
// text in a folder of its own. The two parameter records must then agree.
TEST_F(AlgstructTest, ParametersTextReadsBackIntoAFreshCore)
{
    tTovixAlgCore* psA = makeCore(folder(m_dir), kParameters);
    ASSERT_EQ(psA->iInitResult, 0);
    std::unique_ptr<TovixAlgstruct> root(new TovixAlgstruct(psA));
    const QString text = root->generateIniText();
    root.reset();

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    tTovixAlgCore* psB = makeCore(folder(other), text.toStdString());
    ASSERT_EQ(psB->iInitResult, 0);
    const tTovixAlgCoreMainParams& a = psA->sMainParams;
    const tTovixAlgCoreMainParams& b = psB->sMainParams;
    // Member pointers let one loop compare the same field in both records. The list is kept by
    // hand, so a new switch has to be added here to be compared.
    const T_BOOL tTovixAlgCoreMainParams::*bools[] = {
        &tTovixAlgCoreMainParams::bActiveOnStartup,  &tTovixAlgCoreMainParams::bSyssimEnabled,
        &tTovixAlgCoreMainParams::bAmbsimEnabled,    &tTovixAlgCoreMainParams::bAudioenhEnabled,
        &tTovixAlgCoreMainParams::bCtcPreEnabled,    &tTovixAlgCoreMainParams::bCtcPostEnabled,
        &tTovixAlgCoreMainParams::bDialogEnabled,    &tTovixAlgCoreMainParams::bExoEnabled,
        &tTovixAlgCoreMainParams::bMeasrecEnabled,   &tTovixAlgCoreMainParams::bMedsigproEnabled,
        &tTovixAlgCoreMainParams::bMixerEnabled,     &tTovixAlgCoreMainParams::bUwsigproEnabled,
        &tTovixAlgCoreMainParams::bSpeechenhEnabled, &tTovixAlgCoreMainParams::bSysevalEnabled,
        &tTovixAlgCoreMainParams::bHwTestEnabled};
    for (auto pm : bools)
        EXPECT_EQ(a.*pm, b.*pm);
    const T_INT tTovixAlgCoreMainParams::*ints[] = {
        &tTovixAlgCoreMainParams::iFrameshift,        &tTovixAlgCoreMainParams::iNumExtLspIn,
        &tTovixAlgCoreMainParams::iNumAudioIn,        &tTovixAlgCoreMainParams::iNumStdMicIn,
        &tTovixAlgCoreMainParams::iNumAuxMicIn,       &tTovixAlgCoreMainParams::iNumPhoneIn,
        &tTovixAlgCoreMainParams::iNumPhoneToCtcPre,  &tTovixAlgCoreMainParams::iNumTtsIn,
        &tTovixAlgCoreMainParams::iNumMedIn,          &tTovixAlgCoreMainParams::iNumHydIn,
        &tTovixAlgCoreMainParams::iNumExtMicOut,      &tTovixAlgCoreMainParams::iNumHeadphoneOut,
        &tTovixAlgCoreMainParams::iNumStdLspOut,      &tTovixAlgCoreMainParams::iNumAuxLspOut,
        &tTovixAlgCoreMainParams::iNumPhoneOut,       &tTovixAlgCoreMainParams::iNumPhoneFromCtcPost,
        &tTovixAlgCoreMainParams::iNumRecognizerOut,  &tTovixAlgCoreMainParams::iNumMedOut,
        &tTovixAlgCoreMainParams::iNumProjOut,        &tTovixAlgCoreMainParams::iNumSpeechenhReferenceInternal,
        &tTovixAlgCoreMainParams::iNumAllSignals};
    for (auto pm : ints)
        EXPECT_EQ(a.*pm, b.*pm);
    // Exact comparison works because 48000 survives being written with one decimal.
    EXPECT_EQ(a.fSampleRate, b.fSampleRate);
    // The values are those of the file, not defaults that happen to agree.
    EXPECT_EQ(b.iNumPhoneToCtcPre, 3);
    // Written as iNumExtSensOut in the file, so this also confirms which field that key fills.
    EXPECT_EQ(b.iNumExtMicOut, 8);
    EXPECT_EQ(b.iFrameshift, 128);
    EXPECT_EQ(b.bExoEnabled, 1);
}

TEST_F(AlgstructTest, ParametersTextLayout)
{
    // An empty file leaves the parameters at their defaults, so the values expected below (64,
    // 44100.0, false, 0) are the core's defaults.
    tTovixAlgCore* psCore = makeCore(folder(m_dir), "");
    ASSERT_EQ(psCore->iInitResult, 0);
    TovixAlgstruct root(psCore);
    const std::string text = root.generateIniText().toStdString();
    EXPECT_NE(text.find("% ToVIX configuration file --- Main parameter settings for the algorithmic core\r\n"),
              std::string::npos);
    // The searched strings include the padding and the line ends on both sides, so a changed
    // column width fails as well as a changed value.
    EXPECT_NE(text.find("\r\niFrameshift =     64\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nfSampleRate =  44100.0\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nbActiveOnStartup = false\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n   %" + std::string(110, '-') + "\r\n   % Support modules\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n   iNumStdMicIn         =   0\r\n"), std::string::npos);
    // Compared with the tail of the text, so nothing may follow this line.
    const std::string last = "   iNumPhoneOut                   =   0\r\n";
    EXPECT_EQ(text.compare(text.size() - last.size(), last.size(), last), 0);
    // Every line ends in CR LF.
    for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << i;

    // The registry offers it under its name.
    bool bFound = false;
    // The object pointer is part of the match, so an entry of the same name from another root
    // object does not count.
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == "parameters.ini" && e->displayName == "Algcore parameters" && e->object == &root)
            bFound = true;
    EXPECT_TRUE(bFound);
}

TEST_F(AlgstructTest, MainSignalsAreOfferedWithTheirRealRowCounts)
{
    tTovixAlgCore* psCore = makeCore(folder(m_dir), kParameters);
    ASSERT_EQ(psCore->iInitResult, 0);
    // Opened before the root object is made, because the success message comes from its
    // constructor.
    MessageCapture capture;
    TovixAlgstruct root(psCore);
    EXPECT_TRUE(root.isComplete());
    EXPECT_TRUE(capture.contains("Algorithmic structure successfully initialized.", TOVIX_MESSAGE_INFO))
        << capture.dump();

    TovixPlotterScenario* inputs = lastScenario("Tovix main signals.Input signals");
    TovixPlotterScenario* outputs = lastScenario("Tovix main signals.Output signals");
    TovixPlotterScenario* internals = lastScenario("Tovix main signals.Internal signals");
    ASSERT_TRUE(inputs && outputs && internals);
    EXPECT_EQ(signalNames(inputs), (std::vector<std::string>{"ppfAudioIn", "ppfStdMicIn", "ppfPhoneIn", "ppfTtsIn",
                                                              "ppfAuxMicIn", "ppfMedIn", "ppfHydIn", "ppfExtActIn"}));
    EXPECT_EQ(signalNames(outputs),
              (std::vector<std::string>{"ppfHeadphoneOut", "ppfLspOut", "ppfPhoneOut", "PhoneFromCtcPost",
                                        "PhoneToCtcPre", "ppfRecognizerOut", "ppfAuxLspOut", "ppfMedOut",
                                        "ppfSensOut", "ppfProjOut"}));
    // Mixer is switched off in kParameters, yet the buffers leading to it are expected here.
    EXPECT_EQ(signalNames(internals),
              (std::vector<std::string>{"ppfSpeechenhToMixerInternal", "ppfAudioenhToMixerInternal",
                                        "ppfUwToMixerInternalLspOut", "ppfUwToMixerInternalProjOut",
                                        "ppfSpeechenhReferenceInternal", "ppfStdMicAndSyssimInternal",
                                        "ppfAuxMicAndSyssimInternal", "ppfAmbsimToAuxLspInternal",
                                        "ppfMedsigproToAuxLspInternal", "ppfSysevalToAuxLspInternal"}));

    // Each registered buffer spans exactly the rows of its group.
    const tTovixAlgCoreMainParams& p = psCore->sMainParams;
    const tTovixAlgCoreMainSignals& s = psCore->sMainSignals;
    // Needed because an offered name need not match the field behind it: "ppfPhoneIn" shows
    // ppfPhoneToSpeechenhInternal with 2 rows, while the field ppfPhoneIn is offered as
    // "PhoneToCtcPre" with 3. Mixing them up fails on both the pointer and the row count.
    struct Expect
    {
        const char* pcName;
        T_FLOAT** ppf;
        int iRows;
    };
    // The literal 6, 8 and 12 are iNumExtActIn, iNumExtSensOut and iNumStdLspOut of kParameters.
    const Expect expected[] = {
        {"ppfPhoneIn", s.ppfPhoneToSpeechenhInternal, p.iNumPhoneIn},
        {"PhoneToCtcPre", s.ppfPhoneIn, p.iNumPhoneToCtcPre},
        {"ppfPhoneOut", s.ppfPhoneToCtcPostInternal, p.iNumPhoneOut},
        {"PhoneFromCtcPost", s.ppfPhoneOut, p.iNumPhoneFromCtcPost},
        {"ppfExtActIn", s.ppfExtLspIn, 6},
        {"ppfSensOut", s.ppfExtMicOut, 8},
        {"ppfLspOut", s.ppfStdLspOut, 12},
    };
    for (const Expect& e : expected)
    {
        // The search is limited to the memory context of this core's main signals, so an equally
        // named signal elsewhere cannot be picked up.
        const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(s.psMemManagement, e.pcName);
        ASSERT_NE(psEntry, nullptr) << e.pcName;
        EXPECT_EQ(TovixAlgCoreSalGetData(psEntry), static_cast<void*>(e.ppf)) << e.pcName;
        EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 0), e.iRows) << e.pcName;
        // Dimension 0 counts the rows, dimension 1 the samples in a row, here the frame shift of
        // 128 from kParameters.
        EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 1), 128) << e.pcName;
        EXPECT_EQ(TovixAlgCoreSalGetSampleRate(psEntry), 48000.0f);
    }
    // Three plot channels, filled from the signals in turn.
    EXPECT_EQ(inputs->getChannel(0)->getSignalIndex(), 0);
    EXPECT_EQ(inputs->getChannel(2)->getSignalIndex(), 2);
}

TEST_F(AlgstructTest, ScenariosFollowTheChannelCounts)
{
    struct Case
    {
        const char* pcParameters;
        std::vector<std::string> inputs;
        std::vector<std::string> internals;
    };
    // The second and third case differ only in bSyssimEnabled: two ExtAct rows alone offer
    // nothing, and with the switch on ppfExtActIn and ppfStdMicAndSyssimInternal appear. In the
    // last case two auxiliary loudspeaker rows are enough to offer the three buffers that lead to
    // them.
    const Case cases[] = {
        {"", {}, {}},
        {"iNumExtActIn = 2\niNumStdMicIn = 1\n", {"ppfStdMicIn"}, {}},
        {"bSyssimEnabled = true\niNumExtActIn = 2\niNumStdMicIn = 1\n",
         {"ppfStdMicIn", "ppfExtActIn"},
         {"ppfStdMicAndSyssimInternal"}},
        {"iNumStdLspOut = 0\niNumAuxLspOut = 2\n",
         {},
         {"ppfAmbsimToAuxLspInternal", "ppfMedsigproToAuxLspInternal", "ppfSysevalToAuxLspInternal"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcParameters);
        // Each round rewrites the same file and adds one more core, which stays alive until
        // TearDown.
        tTovixAlgCore* psCore = makeCore(folder(m_dir), c.pcParameters);
        ASSERT_EQ(psCore->iInitResult, 0);
        MessageCapture capture;
        // Lives for one round only. The lookups below go through lastScenario, so they find this
        // round's nodes even if the tree still lists older ones.
        TovixAlgstruct root(psCore);
        EXPECT_TRUE(capture.contains("Algorithmic structure successfully initialized."));
        EXPECT_EQ(signalNames(lastScenario("Tovix main signals.Input signals")), c.inputs);
        EXPECT_EQ(signalNames(lastScenario("Tovix main signals.Internal signals")), c.internals);
        // Scratch buffers are gone after construction.
        EXPECT_EQ(pcConfigKey1, nullptr);
        EXPECT_EQ(pcConfigKey2, nullptr);
    }
}

// Every key of parameters.ini, each away from the value it had, written by the
// root object and read by the core's main parameters into a fresh record.
TEST_F(AlgstructTest, EveryMainParameterRoundTripsThroughTheWriterAndTheCoresReader)
{
    tTovixAlgCore* psCore = makeCore(folder(m_dir), kParameters);
    ASSERT_EQ(psCore->iInitResult, 0);
    std::unique_ptr<TovixAlgstruct> root(new TovixAlgstruct(psCore));
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreMainParamsGetTable();
    // A reference to the running core's own record, not a copy: the root object writes its text
    // from these values, so the test has to change them in place and put them back.
    tTovixAlgCoreMainParams& sLive = psCore->sMainParams;
    const tTovixAlgCoreMainParams sSaved = sLive;
    // The file gives the rate with one decimal.
    setParamTestValues(psTable, &sLive, sLive.fSampleRate, sLive.iFrameshift, {{"fSampleRate", 22050.5}});
    // Taken between setting the test values and restoring the old ones; this copy is what the
    // reader's result is measured against.
    const tTovixAlgCoreMainParams sWritten = sLive;
    const QString text = root->generateIniText();
    sLive = sSaved;  // the core frees its rows with the values it was built with
    root.reset();

    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    writeFileBytes(folder(other) + "parameters.ini", text.toStdString());
    // Points the configuration path to the second folder until the end of the test body, so it is
    // undone before TearDown runs.
    ScopedConfigPath readFrom(folder(other));
    MessageCapture capture;
    // Starts zeroed, so no value of the live record can reach the comparison except through the
    // file.
    tTovixAlgCoreMainParams sRead{};
    ASSERT_EQ(TovixAlgCoreMainParamsInit(&sRead, psRoot), 0);
    // Uses the parameter table with the same rate and frame shift that went with the written
    // values, so a key added to the table is compared without a change here.
    const QStringList differences =
        paramDifferences(psTable, &sWritten, &sRead, sWritten.fSampleRate, sWritten.iFrameshift);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
    // Neither message may appear, which shows that the reader took the test values without
    // complaint.
    EXPECT_FALSE(capture.contains("out of range")) << capture.dump();
    EXPECT_FALSE(capture.contains("not a valid sample rate")) << capture.dump();
    EXPECT_EQ(TovixAlgCoreMainParamsFree(&sRead), 0);
    // The reader gave the record a memory context under psRoot, and freeing the parameters leaves
    // it in place. It has to go here, before TearDown closes the root and looks for leaks.
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(sRead.psMemManagement), 0);
}

// Every key of resman.ini, each away from its default, written by the
// parameter object and read back by the resource management.
TEST_F(AlgstructTest, EveryResmanSettingRoundTripsThroughTheWriterAndTheReader)
{
    // Needs no core: the object writes the process-wide resource settings.
    TovixAlgstructResman resman(psRoot, nullptr);
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreResmanGetTable();
    // Points at the live settings, which the defaults and the reader overwrite. Hence the copies
    // sWritten and sRead, taken before the next change.
    tTovixAlgCoreResmanSettings* psSettings = TovixAlgCoreResmanGetSettings();
    // The settings are changed only while nothing is allocated or freed.
    // The guard byte is the owner's own type: set by hand.
    setParamTestValues(psTable, psSettings, 1.0f, 1);
    psSettings->cHeapCorruptionDetectionPattern = 77;
    const tTovixAlgCoreResmanSettings sWritten = *psSettings;
    const QString text = resman.generateIniText();
    // Going back to the defaults before reading makes a key that is missing from the text show up
    // as a difference, since the written values were moved away from the defaults.
    TovixAlgCoreResmanSetDefaults();
    writeFileBytes(folder(m_dir) + "resman.ini", text.toStdString());
    TovixAlgCoreResmanInit();
    const tTovixAlgCoreResmanSettings sRead = *psSettings;
    // Must come before the objects are released, because their memory was allocated under the
    // default settings.
    TovixAlgCoreResmanSetDefaults();

    EXPECT_NE(sWritten.bMemmanEnabled, 1);  // every switch left its default
    EXPECT_NE(sWritten.iHeapCorruptionDetectionLength, TOVIX_RESMAN_DEFAULT_HCD_LENGTH);
    const QStringList differences = paramDifferences(psTable, &sWritten, &sRead, 1.0f, 1);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
}

// resman.ini written from the settings reads back into the same settings.
TEST_F(AlgstructTest, ResmanTextReadsBackAndProfilerRecordsArePlottable)
{
    // Only two families run, which keeps the list of profiler records below short. Frame shift and
    // sample rate stay at their defaults, 64 and 44100.
    tTovixAlgCore* psCore = makeCore(folder(m_dir), "bSpeechenhEnabled = true\nbAudioenhEnabled = true\n");
    ASSERT_EQ(psCore->iInitResult, 0);
    std::unique_ptr<TovixAlgstruct> root(new TovixAlgstruct(psCore));
    // Obtained from the root object, so it is used only until root.reset() at the end.
    TovixAlgstructResman* psResman = root->resman();
    ASSERT_NE(psResman, nullptr);

    // One plot signal per profiler record from the core's on.
    TovixPlotterScenario* scenario = lastScenario("Complexity profiler");
    ASSERT_NE(scenario, nullptr);
    // The audio enhancement's records: the family, its signal generator
    // (key "Spatialpanning") with the generator's sources, the selection.
    EXPECT_EQ(signalNames(scenario),
              (std::vector<std::string>{"Algcore", "Audioenh", "Spatialpanning", "SpatialpanningColorednoisegen",
                                        "Conv", "OlsCpu", "Biquad", "SpatialpanningChirpgen", "SpatialpanningTriggen",
                                        "SpatialpanningDcgen", "SpatialpanningSingen", "Wavreader", "Seqload",
                                        "Mixmatrix", "Inputsignalsel", "Speechenh"}));
    EXPECT_EQ(scenario->getYAxisLinMax(), 1500.0f);
    // The records have one value per frame, so their rate follows from the frame time: 64 / 44100
    // s is 1451.2 microseconds, taken as 1451, which gives about 689.2 values per second. The axis
    // limit of 1500 lies just above that frame time.
    EXPECT_FLOAT_EQ(TovixAlgCoreSalGetSampleRate(scenario->getSignal(0)->entry), 1000000.0f / 1451.0f);

    // The settings are changed only while nothing is allocated or freed.
    tTovixAlgCoreResmanSettings* psSettings = TovixAlgCoreResmanGetSettings();
    // Filled by position, so reordering the fields of the settings struct changes what this line
    // means. The last value, 44, is the pattern looked for in the text below.
    const tTovixAlgCoreResmanSettings written = {1, 0, 0, 1, 6, 44};
    *psSettings = written;
    const QString text = psResman->generateIniText();
    TovixAlgCoreResmanSetDefaults();
    writeFileBytes(folder(m_dir) + "resman.ini", text.toStdString());
    TovixAlgCoreResmanInit();
    const tTovixAlgCoreResmanSettings read = *psSettings;
    TovixAlgCoreResmanSetDefaults();
    EXPECT_EQ(read.bMemmanEnabled, written.bMemmanEnabled);
    EXPECT_EQ(read.bProfilerEnabled, written.bProfilerEnabled);
    EXPECT_EQ(read.bSalEnabled, written.bSalEnabled);
    EXPECT_EQ(read.bJobmanEnabled, written.bJobmanEnabled);
    EXPECT_EQ(read.iHeapCorruptionDetectionLength, written.iHeapCorruptionDetectionLength);
    EXPECT_EQ(read.cHeapCorruptionDetectionPattern, written.cHeapCorruptionDetectionPattern);

    const std::string bytes = text.toStdString();
    // The match runs into the next line, so the bare "%" line after the key is part of the
    // expected layout.
    EXPECT_NE(bytes.find("\r\n      bSalEnabled      = false\r\n      %\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("\r\n      cHeapCorruptionDetectionPattern   = 44\r\n      %\r\n"), std::string::npos);
    // Has to match the writer's text letter for letter, spelling included.
    EXPECT_NE(bytes.find("% ToVIX configuration file --- Settings of the ressource management\r\n"),
              std::string::npos);

    root.reset();  // tears the "Profiler" context down with its signals
}

// The parameter objects of the utility families join with their families:
// device_parameters.ini always, mixer.ini and dialog.ini while their
// families run (each text written from the live module), the hardware test's
// plot category while it runs; none of them without their family.
TEST_F(AlgstructTest, UtilityFamiliesRegisterTheirFilesWhileTheyRun)
{
    struct Case
    {
        const char* parameters;
        bool bMixer, bDialog, bHwtest;
    };
    const Case cases[] = {
        {"bMixerEnabled = true\nbDialogEnabled = true\nbHwTestEnabled = true\niNumStdMicIn = 2\niNumStdLspOut = 2\n",
         true, true, true},
        {"bMixerEnabled = false\nbDialogEnabled = false\nbHwTestEnabled = false\niNumStdMicIn = 2\n", false, false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parameters);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // On return the configuration path is the fixture's again, so the root object below is not
        // built with the path of this case's folder.
        tTovixAlgCore* psCore = makeCore(folder(dir), c.parameters);
        ASSERT_EQ(psCore->iInitResult, 0);
        {
            // The inner block ends the root object's life before the list is walked a second time.
            TovixAlgstruct root(psCore);
            // Keyed by file name, so a count below tells whether a file is registered, not how
            // often.
            std::map<QString, QString> texts;
            for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
                texts[e->iniFileName] = getIniFileText(e);
            // Has to stop the test when the entry is missing, because texts[...] would quietly
            // insert an empty text.
            ASSERT_EQ(texts.count("device_parameters.ini"), 1u);
            // The blank inside the key "iNum Seats" belongs to the expected text.
            EXPECT_TRUE(texts["device_parameters.ini"].contains("\r\niNum Seats = 2\r\n"));
            EXPECT_EQ(texts.count("mixer.ini"), c.bMixer ? 1u : 0u);
            EXPECT_EQ(texts.count("dialog.ini"), c.bDialog ? 1u : 0u);
            if (c.bMixer)
            {
                EXPECT_TRUE(texts["mixer.ini"].contains("\r\nActiveOutLsp1      = true\r\n"));
            }
            if (c.bDialog)
            {
                EXPECT_TRUE(texts["dialog.ini"].contains("\r\nActive                                = true\r\n"));
            }
            // The hardware test is checked through its family object, which must be null while the
            // family is off.
            EXPECT_EQ(root.familyObject(TOVIX_FAMILY_HWTEST) != nullptr, c.bHwtest);
            EXPECT_EQ(root.familyObject(TOVIX_FAMILY_MIXER) != nullptr, c.bMixer);
            EXPECT_NE(root.devparams(), nullptr);
        }
        // The family objects unregister with the root.
        for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
            for (const char* pc : {"mixer.ini", "dialog.ini", "device_parameters.ini"})
                EXPECT_NE(e->iniFileName, QString::fromLatin1(pc));
        // Empties the list inside the loop, so the next case sees only the files registered by its
        // own root object.
        freeIniFileList();
    }
}

}  // namespace app_ini_algstruct_test
