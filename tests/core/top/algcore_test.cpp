/*
 * Runs the algorithmic core through creation, reset, frame processing and free, with its families
 * swapped for fakes that record their calls and can be told to fail or to write a fixed output
 * value. A test writes its ini files into a temporary folder first, then calls init, fills input
 * rows, processes frames, and checks rows, call counts, call order and captured messages. The
 * core, the memory root and the profiler root are shared through the fixture; tests that need
 * several cores build their own on the same root. Because a core makes its own record the global
 * one, each of those tests puts the earlier globals back before its core goes out of scope.
 */
#include "core/top/algcore.h"
#include "core/audioenh/audioenh.h"

#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"
#include "core/runtime/resman.h"
#include "core/runtime/sal.h"
#include "core/syseval/syseval.h"
#include "core/top/empty_families.h"
#include "fake_family_fixture.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A core under a root context "Tovix" with its root profiler record, the
// configuration folder in a temporary directory, and every family replaced
// by its fake (fake_family_fixture.h).  Teardown frees whatever the test left and tears the root
// down; leak reports of the whole run are collected in `shutdown`.
class AlgCoreTest : public ::testing::Test
{
protected:
    // Prepares everything except the core's initialisation. The memory root has to exist before
    // the profiler record, which is created in it, and the core is only allocated here, because
    // init reads the configuration files that each test still has to write.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_config.reset(new ScopedConfigPath(m_dir.path().toStdString() + "/"));
        // Taken before any core is initialised: a successful init makes the global pointer refer
        // to the core's own sGlobals, which would dangle once that core is destroyed.
        m_previousGlobals = TovixAlgCoreGetGlobals();
        TovixAlgCoreResmanSetDefaults();
        TovixAlgCoreProfilerSetClock(nullptr, 0);
        ASSERT_TRUE(installFakeFamilies());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_NE(psRootProfiler, nullptr);
        // Value-initialised and left without init. Tests such as SeatFailureFailsTheMainParameters
        // never initialise this object and still pass it to TovixAlgCoreFree, so the free has to
        // cope with a core in this state.
        core.reset(new tTovixAlgCore());
    }

    // Undoes SetUp from the inside out: core, profiler record, memory root, globals, configuration
    // path, fakes. The fakes go last because freeing the core still walks through the family
    // table. After freeAll both root pointers are null, and the two deinit calls below are then
    // made with null.
    void TearDown() override
    {
        // freeAll and the test of the failing free have already freed the core; a second free
        // would run on an object whose contexts may be gone.
        if (!m_freed)
            TovixAlgCoreFree(core.get());
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        TovixAlgCoreMemmanDeinit(psRoot);
        // The core's record dies with the test: the previous globals return
        // before the configuration folder is restored.
        TovixAlgCoreSetGlobals(m_previousGlobals == &core->sGlobals ? nullptr : m_previousGlobals);
        m_config.reset();
        removeFakeFamilies();
    }

    // Also switches the system simulation and the underwater family on
    // (each by its own file; without it the family is created inactive), so
    // the walks here count them among the running families.
    void writeParameters(const std::string& text)
    {
        // Must run before init, which reads these files. A later call in the same test replaces
        // the text, which the tests that loop over cases depend on.
        writeFileBytes(m_dir.path().toStdString() + "/parameters.ini", text);
        writeFileBytes(m_dir.path().toStdString() + "/syssim.ini", "SysSimulationActive = 1\n");
        writeFileBytes(m_dir.path().toStdString() + "/uwsigpro.ini", "SonarSignalProcessingActive = true\n");
    }

    // Returns nothing, so a failure shows only in core->iInitResult; tests check that first, since
    // the rows and family pointers they use afterwards exist only after a successful init.
    void init() { TovixAlgCoreInit(core.get(), psRoot, psRootProfiler); }

    // Frees the core and tears the root down now; the messages of both are
    // returned (leak reports among them).
    std::string freeAll()
    {
        // The capture starts before the core is freed, so it holds the messages of the free as
        // well as those of the root teardown. The two pointers are set to null and m_freed to true
        // so that TearDown does not release the same things again. The core object itself stays
        // alive, and callers still read its cleared pointers.
        MessageCapture capture;
        TovixAlgCoreFree(core.get());
        m_freed = true;
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
        psRootProfiler = nullptr;
        TovixAlgCoreMemmanDeinit(psRoot);
        psRoot = nullptr;
        return capture.dump();
    }

    // Gives the writable record of one fake. Tests set its failure flag, its results and its
    // output value, and read its call counters back from it.
    FakeFamily* hooks(int iFamily) { return fakeFamily(iFamily); }

    // Writes the first F samples of iRows rows. A count of zero writes nothing, so empty groups
    // need no special case, and passing ppf + r with a count of 1 addresses the single row r.
    static void fillRows(T_FLOAT** ppf, int iRows, int F, float fValue)
    {
        for (int i = 0; i < iRows; i++)
            for (int k = 0; k < F; k++)
                ppf[i][k] = fValue;
    }
    // True when every sample of the rows equals fValue.
    static bool rowsEqual(T_FLOAT** ppf, int iRows, int F, float fValue)
    {
        // The comparison is exact, which works because the tests use values such as 0.25, 0.5 and
        // 7 that a float holds without rounding. A NaN sample makes it false. With zero rows it
        // returns true, so an empty group passes without having been checked.
        for (int i = 0; i < iRows; i++)
            for (int k = 0; k < F; k++)
                if (ppf[i][k] != fValue)
                    return false;
        return true;
    }

    // Declared before m_config: members are destroyed in reverse order, so the folder is still
    // there when the path object goes away, even if TearDown did not reset it.
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedConfigPath> m_config;
    // Globals in force before the test. The core is allocated after this pointer is read, so if it
    // equals &core->sGlobals the old record is gone and its memory was reused; TearDown then
    // restores null instead of a dangling pointer.
    tTovixAlgCoreGlobals* m_previousGlobals = nullptr;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psRootProfiler = nullptr;
    std::unique_ptr<tTovixAlgCore> core;
    // Set by whoever frees the core early; it keeps TearDown from freeing it again.
    bool m_freed = false;
};

// There is no key here for the measurements and recordings. Tests that want that family set
// bMeasrecEnabled and create the module themselves after init, which is why the loops over the
// families created by init leave it out.
const char* const kAllFamilies =
    "bActiveOnStartup = true\n"
    "bSpeechenhEnabled = true\nbAudioenhEnabled = true\nbMixerEnabled = true\nbAmbsimEnabled = true\n"
    "bSysevalEnabled = true\nbMedsigproEnabled = true\nbUwsigproEnabled = true\nbSyssimEnabled = true\n"
    "bDialogEnabled = true\nbCtcPreEnabled = true\nbCtcPostEnabled = true\nbHwTestEnabled = true\n"
    "bExoEnabled = true\n";

// Non-zero counts for the groups the families depend on. With no auxiliary loudspeakers the core
// switches the ambience simulation off, and with no microphones the dialog system, so tests that
// expect all families to run combine this with kAllFamilies.
const char* const kSomeChannels =
    "iNumStdMicIn = 4\niNumAuxMicIn = 2\niNumAudioIn = 2\niNumPhoneIn = 1\niNumTtsIn = 1\niNumMedIn = 1\n"
    "iNumHydIn = 2\niNumExtLspIn = 1\niNumExtMicOut = 1\niNumHeadphoneOut = 2\niNumStdLspOut = 3\n"
    "iNumAuxLspOut = 2\niNumPhoneOut = 1\niNumRecognizerOut = 1\niNumMedOut = 1\niNumProjOut = 2\n"
    "iNumSpeechenhReferenceInternal = 1\n";

// Looks for either of two message texts, matched literally. If the wording in the memory manager
// changes, this returns false and the leak checks pass without checking anything, except in the
// test of the failing free, which expects a report.
bool hasLeakReport(const std::string& messages)
{
    return messages.find("Memory leak") != std::string::npos ||
           messages.find("has not been de-initialized") != std::string::npos;
}

}  // namespace

// Takes one core through its whole life: init, the measurements added afterwards, 1000 frames
// between two resets, and the free. Each stage is checked before the next, since the free clears
// what the earlier checks read.
TEST_F(AlgCoreTest, FullLifeCycleLeavesNoLeak)
{
    writeParameters(std::string(kAllFamilies) + kSomeChannels + "iFrameshift = 32\nfSampleRate = 48000\n");
    MessageCapture capture;
    init();
    ASSERT_EQ(core->iInitResult, 0) << capture.dump();
    EXPECT_TRUE(capture.contains("Algorithmic core successfully initialized.", TOVIX_MESSAGE_INFO));
    EXPECT_EQ(core->bRun.load(), 1);
    EXPECT_EQ(TovixAlgCoreGetGlobals(), &core->sGlobals);
    EXPECT_EQ(core->sMainParams.iFrameshift, 32);
    EXPECT_FLOAT_EQ(core->sMainParams.fSampleRate, 48000.0f);
    for (int f = 0; f < TOVIX_FAMILY_COUNT; f++)
    {
        // This family is not created by init; the test adds it by hand further down.
        if (f == TOVIX_FAMILY_MEASREC)
            continue;
        EXPECT_EQ(hooks(f)->iInitCalls, 1) << "family " << f;
    }

    // The start-up job creates the measurements and recordings.
    core->sMainParams.bMeasrecEnabled = 1;
    // Created in the core's own memory context and with its profiler, so the core's free has to
    // take it down as well. The loop over the free counts at the end therefore includes it.
    core->psMeasrec = TovixAlgCoreMeasrecInit(core->psMemManagement, core->psProfiler, core.get());
    ASSERT_NE(core->psMeasrec, nullptr);

    TovixAlgCoreReset(core.get());
    for (int i = 0; i < 1000; i++)
        TovixAlgCoreProcess(core.get());
    // One count per processed frame, read before the second reset.
    EXPECT_EQ(core->psProfiler->iCallCount, 1000);
    EXPECT_EQ(hooks(TOVIX_FAMILY_MIXER)->iProcessCalls, 1000);
    EXPECT_EQ(hooks(TOVIX_FAMILY_MEASREC)->iProcessCalls, 1000);
    TovixAlgCoreReset(core.get());
    EXPECT_EQ(hooks(TOVIX_FAMILY_SYSSIM)->iResetCalls, 2);
    // Checked while the core's blocks still exist; after the free there would be nothing left to
    // examine.
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(core->psMemManagement, true), 0);

    const std::string messages = freeAll();
    EXPECT_FALSE(hasLeakReport(messages)) << messages;
    for (int f = 0; f < TOVIX_FAMILY_COUNT; f++)
        EXPECT_EQ(hooks(f)->iFreeCalls, 1) << "family " << f;
    EXPECT_EQ(core->psMemManagement, nullptr);
    // The device parameters are reached through a global accessor, so this also shows that freeing
    // the core leaves no pointer to its freed record behind.
    EXPECT_EQ(TovixAlgCoreGetDeviceparameters(), nullptr);
}

TEST_F(AlgCoreTest, WithoutParametersFileEveryFamilyStaysOff)
{
    // writeParameters is not called, so the configuration folder is empty and the values below are
    // the built-in defaults. The system simulation and the underwater family have no file of their
    // own here either.
    init();
    ASSERT_EQ(core->iInitResult, 0);
    const tTovixAlgCoreMainParams& p = core->sMainParams;
    EXPECT_EQ(p.iFrameshift, 64);
    EXPECT_FLOAT_EQ(p.fSampleRate, 44100.0f);
    EXPECT_FLOAT_EQ(p.fLatencyMs, -1.0f);
    // No channel group has a count, so the signal block has no rows. The reset and the frame below
    // then run over empty groups.
    EXPECT_EQ(p.iNumAllSignals, 0);
    EXPECT_EQ(core->bRun.load(), 0);
    for (int f = 0; f < TOVIX_FAMILY_COUNT; f++)
        EXPECT_EQ(hooks(f)->iInitCalls, 0);
    ASSERT_NE(p.psDeviceparameters, nullptr);
    EXPECT_EQ(p.psDeviceparameters->iNumSeats, 2);
    // Processing with no rows at all is harmless.
    TovixAlgCoreReset(core.get());
    TovixAlgCoreProcess(core.get());
    EXPECT_FALSE(hasLeakReport(freeAll()));
}

TEST_F(AlgCoreTest, FamiliesAreCreatedInTheFixedOrder)
{
    writeParameters(std::string(kAllFamilies) + kSomeChannels);
    init();
    ASSERT_EQ(core->iInitResult, 0);
    // The sequence number counts the init calls from 1, so speech enhancement must show 1 and the
    // hardware test 12. A new family has to be entered at its place in the order, and the 12 in
    // the loop raised with it.
    const int order[] = {TOVIX_FAMILY_SPEECHENH, TOVIX_FAMILY_AUDIOENH, TOVIX_FAMILY_MIXER,  TOVIX_FAMILY_AMBSIM,
                         TOVIX_FAMILY_SYSEVAL,   TOVIX_FAMILY_MEDSIGPRO, TOVIX_FAMILY_UWSIGPRO, TOVIX_FAMILY_SYSSIM,
                         TOVIX_FAMILY_DIALOG,    TOVIX_FAMILY_CTCPRE,   TOVIX_FAMILY_CTCPOST, TOVIX_FAMILY_HWTEST};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(hooks(order[i])->iInitSequence, i + 1) << "position " << i;
}

// One family's init fails: the message names it, the families created
// before stay, the failing one and every later one are switched off
// without being tried, and the core does not run.
TEST_F(AlgCoreTest, FailingFamilyInitSwitchesOffItAndEveryLaterFamily)
{
    // Ties a fake to the text its messages use and to the flag that enables it. The flag is a
    // pointer to member, so one loop can read it from any core's parameters.
    struct Family
    {
        int iFamily;
        const char* pcText;
        T_BOOL tTovixAlgCoreMainParams::*pbEnabled;
    };
    // The rows must stand in creation order, because the checks below take a lower index to mean
    // "created earlier". The texts are compared literally with the core's messages, spelling
    // included.
    const Family families[] = {
        {TOVIX_FAMILY_SPEECHENH, "Speech Enhancement", &tTovixAlgCoreMainParams::bSpeechenhEnabled},
        {TOVIX_FAMILY_AUDIOENH, "Audio Enhancement", &tTovixAlgCoreMainParams::bAudioenhEnabled},
        {TOVIX_FAMILY_MIXER, "Mixer and amplifier simulation", &tTovixAlgCoreMainParams::bMixerEnabled},
        {TOVIX_FAMILY_AMBSIM, "Ambiance simulation", &tTovixAlgCoreMainParams::bAmbsimEnabled},
        {TOVIX_FAMILY_SYSEVAL, "System evaluation", &tTovixAlgCoreMainParams::bSysevalEnabled},
        {TOVIX_FAMILY_MEDSIGPRO, "Medical Signal Processing", &tTovixAlgCoreMainParams::bMedsigproEnabled},
        {TOVIX_FAMILY_UWSIGPRO, "Underwater Signal Processing", &tTovixAlgCoreMainParams::bUwsigproEnabled},
        {TOVIX_FAMILY_SYSSIM, "system simulation", &tTovixAlgCoreMainParams::bSyssimEnabled},
        {TOVIX_FAMILY_DIALOG, "Dialog system", &tTovixAlgCoreMainParams::bDialogEnabled},
        {TOVIX_FAMILY_CTCPRE, "Channel Transmission Characteristics Pre", &tTovixAlgCoreMainParams::bCtcPreEnabled},
        {TOVIX_FAMILY_CTCPOST, "Channel Transmission Characteristics Post",
         &tTovixAlgCoreMainParams::bCtcPostEnabled},
        {TOVIX_FAMILY_HWTEST, "Hadware testing module", &tTovixAlgCoreMainParams::bHwTestEnabled},
    };
    const int n = static_cast<int>(sizeof(families) / sizeof(families[0]));
    writeParameters(std::string(kAllFamilies) + kSomeChannels);

    for (int iFail = 0; iFail < n; iFail++)
    {
        SCOPED_TRACE(families[iFail].pcText);
        // Clears the counters and the failure flag of the previous round; otherwise the family
        // that failed before would fail again and the init counts would add up over the rounds.
        clearFakeFamilies();
        hooks(families[iFail].iFamily)->bFailInit = true;
        // A fresh core for each round on the fixture's memory root. The fixture's own core stays
        // uninitialised in this test.
        tTovixAlgCore sCore{};
        MessageCapture capture;
        TovixAlgCoreInit(&sCore, psRoot, psRootProfiler);

        const std::string failed = std::string(families[iFail].pcText) + " Init failed!";
        if (families[iFail].iFamily == TOVIX_FAMILY_HWTEST)
        {
            // The hardware test fails without a message of its own.
            EXPECT_EQ(sCore.iInitResult, 1);
            EXPECT_FALSE(capture.contains(failed));
        }
        else
        {
            EXPECT_EQ(sCore.iInitResult, -1);
            EXPECT_EQ(capture.count(failed, TOVIX_MESSAGE_ERROR), 1) << capture.dump();
        }
        EXPECT_TRUE(capture.contains("Algorithmic core initialization failed!", TOVIX_MESSAGE_ERROR));
        EXPECT_EQ(sCore.bRun.load(), 0);
        // The exo flag has no row in the table, but it must be cleared by any of these failures
        // too.
        EXPECT_EQ(sCore.sMainParams.bExoEnabled, 0);
        for (int i = 0; i < n; i++)
        {
            const FakeFamily* psHooks = hooks(families[i].iFamily);
            // Example with the mixer failing (iFail = 2): speech and audio enhancement keep their
            // flag at 1, the mixer and all after it drop to 0. The init counts are 1, 1, 1 and
            // then 0, since the mixer was tried and the rest were not.
            EXPECT_EQ(sCore.sMainParams.*(families[i].pbEnabled), i < iFail ? 1 : 0) << families[i].pcText;
            EXPECT_EQ(psHooks->iInitCalls, i <= iFail ? 1 : 0) << families[i].pcText;
            if (i < iFail)
            {
                EXPECT_TRUE(capture.contains(std::string(families[i].pcText) + " Init successful."));
            }
        }
        // A failed core processes nothing.
        TovixAlgCoreProcess(&sCore);
        // Except in the first round the speech enhancement was created and is still enabled here,
        // so a count of zero shows that the failed init itself blocks the frame.
        EXPECT_EQ(hooks(TOVIX_FAMILY_SPEECHENH)->iProcessCalls, 0);

        // A second capture, so that the leak check sees the messages of the free and not those of
        // the failed init.
        MessageCapture freeing;
        TovixAlgCoreFree(&sCore);
        EXPECT_EQ(sCore.psMemManagement, nullptr);
        EXPECT_FALSE(hasLeakReport(freeing.dump())) << freeing.dump();
        // The globals may still point into sCore, which is destroyed at the end of this round.
        TovixAlgCoreSetGlobals(m_previousGlobals);
    }
}

// A missing channel group is not a failure: the two families are switched off with a warning, the
// result stays 0, and the families that come after them in the creation order are still created.
// That differs from a failing init, which switches off everything behind it.
TEST_F(AlgCoreTest, AmbienceWithoutAuxLoudspeakersAndDialogWithoutMicsAreSwitchedOffQuietly)
{
    writeParameters(std::string(kAllFamilies) + "iNumStdLspOut = 2\n");
    MessageCapture capture;
    init();
    EXPECT_EQ(core->iInitResult, 0) << capture.dump();
    EXPECT_TRUE(capture.contains("No auxiliary loudspeakers, ambiance simulation disabled.", TOVIX_MESSAGE_WARNING));
    EXPECT_TRUE(capture.contains("No microphone inputs, dialog system disabled.", TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(core->sMainParams.bAmbsimEnabled, 0);
    EXPECT_EQ(core->sMainParams.bDialogEnabled, 0);
    EXPECT_EQ(hooks(TOVIX_FAMILY_AMBSIM)->iInitCalls, 0);
    EXPECT_EQ(core->sMainParams.bSysevalEnabled, 1);
    EXPECT_EQ(core->sMainParams.bCtcPostEnabled, 1);
    EXPECT_EQ(hooks(TOVIX_FAMILY_HWTEST)->iInitCalls, 1);
}

// Reads the main parameters without building a core and checks one field per file. A refused value
// is replaced by the field's default, and the parameter init still returns 0.
TEST_F(AlgCoreTest, ParametersFileValuesAliasesAndRefusals)
{
    struct Case
    {
        const char* pcText;
        T_INT tTovixAlgCoreMainParams::*piField;
        int iExpected;
        bool bWarning;
    };
    // iNumExtActIn wins over iNumExtLspIn whichever comes first in the file, and iNumExtSensOut
    // over iNumExtMicOut. The phone counts on the channel transmission side follow the plain phone
    // counts unless given. Channel counts may run from 0 to 64, so 64 is kept while 65 and -1
    // become 0; a frame shift of zero or less becomes 64.
    const Case cases[] = {
        {"iNumExtLspIn = 2\n", &tTovixAlgCoreMainParams::iNumExtLspIn, 2, false},
        {"iNumExtLspIn = 2\niNumExtActIn = 3\n", &tTovixAlgCoreMainParams::iNumExtLspIn, 3, false},
        {"iNumExtActIn = 3\niNumExtLspIn = 2\n", &tTovixAlgCoreMainParams::iNumExtLspIn, 3, false},
        {"iNumExtMicOut = 1\niNumExtSensOut = 4\n", &tTovixAlgCoreMainParams::iNumExtMicOut, 4, false},
        {"iNumPhoneIn = 2\n", &tTovixAlgCoreMainParams::iNumPhoneToCtcPre, 2, false},
        {"iNumPhoneIn = 2\niNumPhoneToCtcPre = 1\n", &tTovixAlgCoreMainParams::iNumPhoneToCtcPre, 1, true},
        {"iNumPhoneOut = 3\n", &tTovixAlgCoreMainParams::iNumPhoneFromCtcPost, 3, false},
        {"iNumStdMicIn = -1\n", &tTovixAlgCoreMainParams::iNumStdMicIn, 0, true},
        {"iNumStdMicIn = 65\n", &tTovixAlgCoreMainParams::iNumStdMicIn, 0, true},
        {"iNumStdMicIn = 64\n", &tTovixAlgCoreMainParams::iNumStdMicIn, 64, false},
        {"iFrameshift = 0\n", &tTovixAlgCoreMainParams::iFrameshift, 64, true},
        {"iFrameshift = -32\n", &tTovixAlgCoreMainParams::iFrameshift, 64, true},
        {"iFrameshift = 256\n", &tTovixAlgCoreMainParams::iFrameshift, 256, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcText);
        writeParameters(c.pcText);
        tTovixAlgCoreMainParams sParams{};
        MessageCapture capture;
        ASSERT_EQ(TovixAlgCoreMainParamsInit(&sParams, psRoot), 0);
        EXPECT_EQ(sParams.*(c.piField), c.iExpected);
        // A warning, or an error for a channel count the processing would
        // lack.
        EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING) + capture.count("", TOVIX_MESSAGE_ERROR) > 0, c.bWarning)
            << capture.dump();
        // The parameter section has a memory context of its own below psRoot, and it is torn down
        // in a separate call after the free. Doing this for each case keeps the root clean for the
        // next one.
        EXPECT_EQ(TovixAlgCoreMainParamsFree(&sParams), 0);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(sParams.psMemManagement), 0);
    }
    // NaN needs its own case because every ordered comparison with it is false: a check that only
    // rejects rates of zero or less would let it through.
    const char* const badRates[] = {"fSampleRate = 0\n", "fSampleRate = -48000\n", "fSampleRate = nan\n"};
    for (const char* pcText : badRates)
    {
        writeParameters(pcText);
        tTovixAlgCoreMainParams sParams{};
        ASSERT_EQ(TovixAlgCoreMainParamsInit(&sParams, psRoot), 0);
        EXPECT_FLOAT_EQ(sParams.fSampleRate, 44100.0f) << pcText;
        TovixAlgCoreMainParamsFree(&sParams);
        TovixAlgCoreMemmanDeinit(sParams.psMemManagement);
    }
}

// Every group sits where the row layout puts it, with its own count, and the
// three counts add up.
TEST_F(AlgCoreTest, RowLayoutOfTheSignalBlock)
{
    // The sixteen input and output groups get the row counts 1 to 16 in layout order, so two
    // swapped groups would shift a pointer and be noticed. The phone groups take the channel
    // transmission counts, 4 and 12, and not the plain phone counts, 2 and 1.
    writeParameters(
        "iNumExtLspIn = 1\niNumAudioIn = 2\niNumHydIn = 3\niNumPhoneIn = 2\niNumPhoneToCtcPre = 4\niNumTtsIn = 5\n"
        "iNumStdMicIn = 6\niNumAuxMicIn = 7\niNumMedIn = 8\n"
        "iNumExtMicOut = 9\niNumHeadphoneOut = 10\niNumProjOut = 11\niNumPhoneOut = 1\niNumPhoneFromCtcPost = 12\n"
        "iNumRecognizerOut = 13\niNumStdLspOut = 14\niNumAuxLspOut = 15\niNumMedOut = 16\n"
        "iNumSpeechenhReferenceInternal = 17\n");
    MessageCapture capture;
    init();
    ASSERT_EQ(core->iInitResult, 0) << capture.dump();
    EXPECT_FALSE(capture.contains("Error when counting"));
    const tTovixAlgCoreMainParams& p = core->sMainParams;
    const tTovixAlgCoreMainSignals& s = core->sMainSignals;
    // With these counts there are 36 input rows, 100 output rows and 160 internal rows, 296 in
    // all. The factors of 4 stand for the four internal groups as wide as the main loudspeakers
    // and the four as wide as the auxiliary ones.
    EXPECT_EQ(p.iNumInputSignals, 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8);
    EXPECT_EQ(p.iNumOutputSignals, 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16);
    EXPECT_EQ(p.iNumInternalSignals, 4 * 14 + 4 * 15 + 11 + 17 + 6 + 7 + 2 + 1);
    EXPECT_EQ(p.iNumAllSignals, p.iNumInputSignals + p.iNumOutputSignals + p.iNumInternalSignals);

    struct Expect
    {
        T_FLOAT** ppf;
        int iRows;
    };
    // Listed in memory order, inputs first, then outputs, then internal rows. A new group must be
    // entered at its true place, since each expected offset is the sum of the row counts before
    // it.
    const Expect layout[] = {
        {s.ppfExtLspIn, 1}, {s.ppfAudioIn, 2}, {s.ppfHydIn, 3}, {s.ppfPhoneIn, 4}, {s.ppfTtsIn, 5},
        {s.ppfStdMicIn, 6}, {s.ppfAuxMicIn, 7}, {s.ppfMedIn, 8},
        {s.ppfExtMicOut, 9}, {s.ppfHeadphoneOut, 10}, {s.ppfProjOut, 11}, {s.ppfPhoneOut, 12},
        {s.ppfRecognizerOut, 13}, {s.ppfStdLspOut, 14}, {s.ppfAuxLspOut, 15}, {s.ppfMedOut, 16},
        {s.ppfSpeechenhToMixerInternal, 14}, {s.ppfAudioenhToMixerInternal, 14}, {s.ppfUwToMixerInternalLspOut, 14},
        {s.ppfUwToMixerInternalProjOut, 11}, {s.ppfSpeechenhReferenceInternal, 17},
        {s.ppfStdMicAndSyssimInternal, 6}, {s.ppfAuxMicAndSyssimInternal, 7}, {s.ppfLspOutPrevFrameInternal, 14},
        {s.ppfAuxLspOutPrevFrameInternal, 15}, {s.ppfAmbsimToAuxLspInternal, 15},
        {s.ppfMedsigproToAuxLspInternal, 15}, {s.ppfSysevalToAuxLspInternal, 15},
        {s.ppfPhoneToSpeechenhInternal, 2}, {s.ppfPhoneToCtcPostInternal, 1},
    };
    int iRow = 0;
    for (const Expect& e : layout)
    {
        // Every group pointer points into the one row table ppfAll, so the difference is a row
        // index and not a sample offset.
        EXPECT_EQ(e.ppf - s.ppfAll, iRow);
        iRow += e.iRows;
    }
    EXPECT_EQ(iRow, p.iNumAllSignals);
    EXPECT_EQ(s.ppfInputs, s.ppfAll);
    EXPECT_EQ(s.ppfOutputs - s.ppfAll, p.iNumInputSignals);
    EXPECT_EQ(s.ppfInternals - s.ppfAll, p.iNumInputSignals + p.iNumOutputSignals);
    ASSERT_NE(s.psSpeechRecognitionResult, nullptr);
    ASSERT_NE(s.psSpeechRecognitionResult->pcString, nullptr);
}

TEST_F(AlgCoreTest, MixerInputsAreRegisteredWithTheirRowCounts)
{
    writeParameters("bSyssimEnabled = true\niNumStdLspOut = 2\niNumAuxLspOut = 3\niNumProjOut = 1\n"
                    "iNumSpeechenhReferenceInternal = 1\niNumStdMicIn = 4\niNumAuxMicIn = 0\n");
    init();
    ASSERT_EQ(core->iInitResult, 0);
    const tTovixAlgCoreMemManagement* psSignals = core->sMainSignals.psMemManagement;
    struct Expect
    {
        const char* pcName;
        int iRows;
        int iAxis;
    };
    const Expect expected[] = {
        {"ppfSpeechenhToMixerInternal", 2, TOVIX_SAL_AXIS_LOUDSPEAKER},
        {"ppfAudioenhToMixerInternal", 2, TOVIX_SAL_AXIS_LOUDSPEAKER},
        {"ppfUwToMixerInternalLspOut", 2, TOVIX_SAL_AXIS_LOUDSPEAKER},
        {"ppfUwToMixerInternalProjOut", 1, TOVIX_SAL_AXIS_LOUDSPEAKER},
        {"ppfSpeechenhReferenceInternal", 1, TOVIX_SAL_AXIS_CHANNEL},
        {"ppfStdMicAndSyssimInternal", 4, TOVIX_SAL_AXIS_MICROPHONE},
        {"ppfAmbsimToAuxLspInternal", 3, TOVIX_SAL_AXIS_LOUDSPEAKER},
        {"ppfMedsigproToAuxLspInternal", 3, TOVIX_SAL_AXIS_LOUDSPEAKER},
        {"ppfSysevalToAuxLspInternal", 3, TOVIX_SAL_AXIS_LOUDSPEAKER},
    };
    for (const Expect& e : expected)
    {
        // Searches only the signal block's own context, so an entry of the same name registered
        // elsewhere would not satisfy the check.
        const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(psSignals, e.pcName);
        ASSERT_NE(psEntry, nullptr) << e.pcName;
        EXPECT_EQ(TovixAlgCoreSalGetNumDimensions(psEntry), 2);
        EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 0), e.iRows) << e.pcName;
        EXPECT_EQ(psEntry->piAxes[0], e.iAxis) << e.pcName;
        // The file sets no iFrameshift, so a row has the default length of 64 samples.
        EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 1), 64);
        EXPECT_EQ(psEntry->piAxes[1], TOVIX_SAL_AXIS_SAMPLE);
    }
    // No auxiliary microphones: nothing registered for them.
    EXPECT_EQ(TovixAlgCoreSalFindInContext(psSignals, "ppfAuxMicAndSyssimInternal"), nullptr);
}

// Audio enhancement writes 1 and speech enhancement 2 into their mixer
// inputs; without the mixer the loudspeakers carry the sum, and the
// underwater output is not heard.
TEST_F(AlgCoreTest, WithoutMixerTheLoudspeakersCarryTheSumOfBothEnhancements)
{
    writeParameters("bAudioenhEnabled = true\nbSpeechenhEnabled = true\nbUwsigproEnabled = true\n"
                    "bMixerEnabled = false\niFrameshift = 64\nfSampleRate = 48000\n"
                    "iNumStdLspOut = 2\niNumAudioIn = 2\niNumStdMicIn = 1\niNumProjOut = 1\n");
    hooks(TOVIX_FAMILY_AUDIOENH)->fOutputValue = 1.0f;
    hooks(TOVIX_FAMILY_SPEECHENH)->fOutputValue = 2.0f;
    hooks(TOVIX_FAMILY_UWSIGPRO)->fOutputValue = 5.0f;
    init();
    ASSERT_EQ(core->iInitResult, 0);
    TovixAlgCoreReset(core.get());
    const tTovixAlgCoreMainSignals& s = core->sMainSignals;
    for (int i = 0; i < 1000; i++)
    {
        // Refilled before every frame, so the projector rows read zero afterwards only if the core
        // clears them in that very frame.
        fillRows(s.ppfProjOut, 1, 64, 7.0f);
        TovixAlgCoreProcess(core.get());
    }
    // 1 from the audio enhancement plus 2 from the speech enhancement. A result of 8 would mean
    // that the 5 of the underwater family had been added as well.
    EXPECT_TRUE(rowsEqual(s.ppfStdLspOut, 2, 64, 3.0f));
    EXPECT_TRUE(rowsEqual(s.ppfUwToMixerInternalLspOut, 2, 64, 5.0f));
    EXPECT_TRUE(rowsEqual(s.ppfProjOut, 1, 64, 0.0f));

    // Inactive audio enhancement: its inputs pass to its mixer input.
    core->psAudioenh->bActive = 0;
    // With the audio enhancement inactive, 0.25 from the audio inputs takes the place of its 1,
    // and the speech enhancement still adds 2, which gives 2.25.
    fillRows(s.ppfAudioIn, 2, 64, 0.25f);
    TovixAlgCoreProcess(core.get());
    EXPECT_TRUE(rowsEqual(s.ppfStdLspOut, 2, 64, 2.25f));
}

// The phone groups on both sides of each channel transmission differ in
// size: the bypass copies the rows they share, zeroes the others and never
// touches a row outside either group.
TEST_F(AlgCoreTest, PhoneBypassesCopyOnlyTheRowsBothGroupsHave)
{
    struct Case
    {
        int iPhoneIn, iPhoneToCtcPre, iPhoneOut, iPhoneFromCtcPost;
    };
    // Covers a smaller, a larger and an equal count on the far side, and a side that is empty
    // altogether.
    const Case cases[] = {{1, 3, 1, 3}, {3, 1, 3, 1}, {2, 2, 2, 2}, {0, 2, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.iPhoneIn << " " << c.iPhoneToCtcPre << " " << c.iPhoneOut << " "
                                        << c.iPhoneFromCtcPost);
        writeParameters("bSpeechenhEnabled = true\niNumPhoneIn = " + std::to_string(c.iPhoneIn) +
                        "\niNumPhoneToCtcPre = " + std::to_string(c.iPhoneToCtcPre) +
                        "\niNumPhoneOut = " + std::to_string(c.iPhoneOut) +
                        "\niNumPhoneFromCtcPost = " + std::to_string(c.iPhoneFromCtcPost) + "\n");
        tTovixAlgCore sCore{};
        MessageCapture capture;
        TovixAlgCoreInit(&sCore, psRoot, psRootProfiler);
        ASSERT_EQ(sCore.iInitResult, 0);
        // The warning has to appear exactly when the two counts differ, so equal counts must stay
        // silent.
        EXPECT_EQ(capture.contains("Phone inputs: iNumPhoneToCtcPre", TOVIX_MESSAGE_WARNING),
                  c.iPhoneIn != c.iPhoneToCtcPre);
        EXPECT_EQ(capture.contains("Phone outputs: iNumPhoneFromCtcPost", TOVIX_MESSAGE_WARNING),
                  c.iPhoneOut != c.iPhoneFromCtcPost);
        const tTovixAlgCoreMainSignals& s = sCore.sMainSignals;
        // Input row r carries r + 1; stale content elsewhere must be replaced.
        for (int r = 0; r < c.iPhoneToCtcPre; r++)
            fillRows(s.ppfPhoneIn + r, 1, 64, static_cast<float>(r + 1));
        fillRows(s.ppfPhoneToSpeechenhInternal, c.iPhoneIn, 64, 9.0f);
        fillRows(s.ppfPhoneOut, c.iPhoneFromCtcPost, 64, 9.0f);
        // The speech enhancement writes its phone output every frame; the
        // rows for the post side are set right after it.
        hooks(TOVIX_FAMILY_SPEECHENH)->pfAfterProcess = [](tTovixAlgCore* psCore) {
            const tTovixAlgCoreMainParams& p = psCore->sMainParams;
            for (int r = 0; r < p.iNumPhoneOut; r++)
                fillRows(psCore->sMainSignals.ppfPhoneToCtcPostInternal + r, 1, p.iFrameshift,
                         static_cast<float>(10 * (r + 1)));
        };
        TovixAlgCoreProcess(&sCore);
        TovixAlgCoreProcess(&sCore);
        hooks(TOVIX_FAMILY_SPEECHENH)->pfAfterProcess = nullptr;

        // For three phone inputs and one transmission row, internal row 0 carries 1 and rows 1 and
        // 2 are zero; a 9 left in them would mean that the surplus rows were skipped.
        for (int r = 0; r < c.iPhoneIn; r++)
            EXPECT_TRUE(rowsEqual(s.ppfPhoneToSpeechenhInternal + r, 1, 64,
                                  r < c.iPhoneToCtcPre ? static_cast<float>(r + 1) : 0.0f))
                << "internal phone row " << r;
        // For one phone output and three transmission rows, row 0 carries 10 and the other two are
        // zero.
        for (int r = 0; r < c.iPhoneFromCtcPost; r++)
            EXPECT_TRUE(rowsEqual(s.ppfPhoneOut + r, 1, 64, r < c.iPhoneOut ? static_cast<float>(10 * (r + 1)) : 0.0f))
                << "phone output row " << r;
        // The comparisons above look only at rows inside the two groups; the heap check covers the
        // memory around the signal blocks.
        EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(sCore.sMainSignals.psMemManagement, false), 0);
        TovixAlgCoreFree(&sCore);
        TovixAlgCoreSetGlobals(m_previousGlobals);
    }
}

TEST_F(AlgCoreTest, SystemSimulationAddsTheRealMicrophonesAndHearsTheLoudspeakersOneFrameLate)
{
    writeParameters("bSyssimEnabled = true\nbMedsigproEnabled = true\nbSysevalEnabled = true\n"
                    "bAmbsimEnabled = true\niNumStdMicIn = 2\niNumAuxMicIn = 1\niNumStdLspOut = 1\n"
                    "iNumAuxLspOut = 2\niNumHeadphoneOut = 1\n");
    // The four values have no partial sum in common, so each checked result tells which families
    // took part: 0.5 + 0.25 = 0.75 at the microphones and 1 + 2 + 4 = 7 at the auxiliary
    // loudspeakers.
    hooks(TOVIX_FAMILY_SYSSIM)->fOutputValue = 0.25f;
    hooks(TOVIX_FAMILY_MEDSIGPRO)->fOutputValue = 1.0f;
    hooks(TOVIX_FAMILY_SYSEVAL)->fOutputValue = 2.0f;
    hooks(TOVIX_FAMILY_AMBSIM)->fOutputValue = 4.0f;
    init();
    ASSERT_EQ(core->iInitResult, 0);
    TovixAlgCoreReset(core.get());
    const tTovixAlgCoreMainSignals& s = core->sMainSignals;
    fillRows(s.ppfStdMicIn, 2, 64, 0.5f);
    fillRows(s.ppfAuxMicIn, 1, 64, 0.125f);
    TovixAlgCoreProcess(core.get());
    EXPECT_TRUE(rowsEqual(s.ppfStdMicAndSyssimInternal, 2, 64, 0.75f));
    // The system simulation without children writes only the microphones.
    EXPECT_TRUE(rowsEqual(s.ppfAuxMicAndSyssimInternal, 1, 64, 0.125f));
    // Auxiliary loudspeakers: medical + evaluation + ambience.
    EXPECT_TRUE(rowsEqual(s.ppfAuxLspOut, 2, 64, 7.0f));
    // At the end of the frame the previous-frame rows already hold this frame's output, so what
    // the system simulation finds there in the next call is one frame old.
    EXPECT_TRUE(rowsEqual(s.ppfAuxLspOutPrevFrameInternal, 2, 64, 7.0f));

    // Switched inactive, the simulation passes the real microphones alone.
    core->psSyssim->bActive = 0;
    // Nothing in this set-up writes the headphone rows, so the 3 disappears only if the core
    // clears them in the frame.
    fillRows(s.ppfHeadphoneOut, 1, 64, 3.0f);
    TovixAlgCoreProcess(core.get());
    EXPECT_TRUE(rowsEqual(s.ppfStdMicAndSyssimInternal, 2, 64, 0.5f));
    EXPECT_TRUE(rowsEqual(s.ppfHeadphoneOut, 1, 64, 0.0f));
}

TEST_F(AlgCoreTest, RunningHardwareTestProcessesAlone)
{
    writeParameters("bHwTestEnabled = true\nbMixerEnabled = true\niNumStdMicIn = 1\niNumStdLspOut = 1\n"
                    "iNumAuxLspOut = 1\n");
    hooks(TOVIX_FAMILY_HWTEST)->fOutputValue = 0.5f;
    init();
    ASSERT_EQ(core->iInitResult, 0);
    // A frame counter of -1 means that the hardware test is idle: the module exists, but the frame
    // runs the other families as usual.
    ASSERT_EQ(core->psHwtest->iFrameCounter, -1);
    TovixAlgCoreProcess(core.get());
    EXPECT_EQ(hooks(TOVIX_FAMILY_HWTEST)->iProcessCalls, 0);
    EXPECT_EQ(hooks(TOVIX_FAMILY_MIXER)->iProcessCalls, 1);

    // One loudspeaker: F measuring frames and the evaluation frame, and
    // nothing else runs meanwhile.
    fillRows(core->sMainSignals.ppfAuxLspOut, 1, 64, 1.0f);
    // Starts the test by hand; from a counter of 0 on, the frames belong to the hardware test
    // alone.
    core->psHwtest->iFrameCounter = 0;
    const int iTestFrames = core->psHwtest->iNumFramesPerLsp + 1;
    for (int n = 0; n < iTestFrames; n++)
        TovixAlgCoreProcess(core.get());
    EXPECT_EQ(hooks(TOVIX_FAMILY_HWTEST)->iProcessCalls, iTestFrames);
    // Still the single call from the idle frame before the test. The counter checked next is back
    // at -1, so a further frame would run the families again.
    EXPECT_EQ(hooks(TOVIX_FAMILY_MIXER)->iProcessCalls, 1);
    EXPECT_EQ(core->psHwtest->iFrameCounter, -1);
    EXPECT_TRUE(rowsEqual(core->sMainSignals.ppfStdLspOut, 1, 64, 0.5f));
    // The rows were filled with 1 before the test started, so zero shows that the outputs the test
    // does not drive are silenced.
    EXPECT_TRUE(rowsEqual(core->sMainSignals.ppfAuxLspOut, 1, 64, 0.0f));
}

TEST_F(AlgCoreTest, ResetClearsEveryRowTheRecognitionResultAndTheFrameCounter)
{
    writeParameters(std::string(kAllFamilies) + kSomeChannels);
    init();
    ASSERT_EQ(core->iInitResult, 0);
    const tTovixAlgCoreMainSignals& s = core->sMainSignals;
    fillRows(s.ppfAll, core->sMainParams.iNumAllSignals, 64, 1.0f);
    s.psSpeechRecognitionResult->bState = 1;
    s.psSpeechRecognitionResult->pcString[0] = 'x';
    // Moves the counter away from its start, so that the 0 checked after the reset cannot be a
    // value that was never changed.
    TovixAlgCoreAdvanceFrameCounter();
    TovixAlgCoreReset(core.get());
    EXPECT_TRUE(rowsEqual(s.ppfAll, core->sMainParams.iNumAllSignals, 64, 0.0f));
    EXPECT_EQ(s.psSpeechRecognitionResult->bState, 0);
    EXPECT_EQ(s.psSpeechRecognitionResult->pcString[0], '\0');
    EXPECT_EQ(TovixAlgCoreGetFrameCounter(), 0);
    // Every enabled family with a reset of its own was reset once.
    for (int f : {TOVIX_FAMILY_AMBSIM, TOVIX_FAMILY_AUDIOENH, TOVIX_FAMILY_MEDSIGPRO, TOVIX_FAMILY_MIXER,
                  TOVIX_FAMILY_UWSIGPRO, TOVIX_FAMILY_SPEECHENH, TOVIX_FAMILY_SYSEVAL, TOVIX_FAMILY_CTCPRE,
                  TOVIX_FAMILY_CTCPOST, TOVIX_FAMILY_SYSSIM})
        EXPECT_EQ(hooks(f)->iResetCalls, 1) << "family " << f;
}

TEST_F(AlgCoreTest, MemoryManagerSwitchedOffFailsTheCoreAtItsFirstStep)
{
    writeParameters(std::string(kAllFamilies) + kSomeChannels);
    tTovixAlgCore sCore{};
    MessageCapture capture;
    // These settings are global and not part of the core. The defaults are put back straight after
    // the init, before the free and the fixture's teardown use the memory manager.
    TovixAlgCoreResmanGetSettings()->bMemmanEnabled = 0;
    TovixAlgCoreInit(&sCore, psRoot, psRootProfiler);
    TovixAlgCoreResmanSetDefaults();
    EXPECT_TRUE(capture.contains("The initialization of the memory manager (algorithmic core) has failed!",
                                 TOVIX_MESSAGE_ERROR));
    EXPECT_TRUE(capture.contains("Algorithmic core initialization failed!", TOVIX_MESSAGE_ERROR));
    EXPECT_NE(sCore.iInitResult, 0);
    for (int f = 0; f < TOVIX_FAMILY_COUNT; f++)
        EXPECT_EQ(hooks(f)->iInitCalls, 0);
    TovixAlgCoreFree(&sCore);
    TovixAlgCoreSetGlobals(m_previousGlobals);
}

// Too many seats fail the core's main parameters with both messages.
TEST_F(AlgCoreTest, SeatFailureFailsTheMainParameters)
{
    // The rows hold 2 + 1 = 3 seats while iNumSeats allows only 2, so the device parameters fail,
    // and the main parameters with them.
    writeFileBytes(m_dir.path().toStdString() + "/device_parameters.ini",
                   "iNumRows = 2\niNumSeats = 2\niNumSeatsInRow0 = 2\niNumSeatsInRow1 = 1\n");
    tTovixAlgCore sCore{};
    tTovixAlgCoreGlobals* psPrevious = TovixAlgCoreGetGlobals();
    MessageCapture capture;
    TovixAlgCoreInit(&sCore, psRoot, nullptr);
    EXPECT_NE(sCore.iInitResult, 0);
    EXPECT_TRUE(capture.contains("Device parameter init failed!", TOVIX_MESSAGE_ERROR));
    EXPECT_TRUE(capture.contains("The initialization of the main parameter section (algorithmic core) has failed!",
                                 TOVIX_MESSAGE_ERROR));
    TovixAlgCoreFree(&sCore);
    TovixAlgCoreSetGlobals(psPrevious);
    // Frees the fixture's core, which was never initialised, and then the root; a report here
    // would point to something the failed init of sCore left behind.
    EXPECT_FALSE(hasLeakReport(freeAll()));
}

// Every family enabled and created (the hardware test idle): each walk calls
// the families in its own fixed order.
TEST_F(AlgCoreTest, FamiliesRunResetAndFreeInTheirFixedOrders)
{
    writeParameters(std::string(kAllFamilies) + kSomeChannels);
    init();
    ASSERT_EQ(core->iInitResult, 0);
    core->sMainParams.bMeasrecEnabled = 1;
    core->psMeasrec = TovixAlgCoreMeasrecInit(core->psMemManagement, core->psProfiler, core.get());
    ASSERT_NE(core->psMeasrec, nullptr);

    // The system simulation comes first because it supplies the microphone rows, the mixer runs
    // after the families that feed it, and the ambience simulation ends the frame. The hardware
    // test is missing from the list because it is idle.
    TovixAlgCoreProcess(core.get());
    const std::vector<int> process = {TOVIX_FAMILY_SYSSIM,   TOVIX_FAMILY_AUDIOENH,  TOVIX_FAMILY_CTCPRE,
                                      TOVIX_FAMILY_SPEECHENH, TOVIX_FAMILY_MEDSIGPRO, TOVIX_FAMILY_UWSIGPRO,
                                      TOVIX_FAMILY_MIXER,    TOVIX_FAMILY_CTCPOST,   TOVIX_FAMILY_MEASREC,
                                      TOVIX_FAMILY_SYSEVAL,  TOVIX_FAMILY_DIALOG,    TOVIX_FAMILY_AMBSIM};
    EXPECT_EQ(fakeFamilyCalls(TOVIX_FAMILY_WALK_PROCESS), process);

    TovixAlgCoreReset(core.get());
    // The measurements are missing here although the module exists, while the idle hardware test
    // is reset like the others.
    const std::vector<int> reset = {TOVIX_FAMILY_AMBSIM,   TOVIX_FAMILY_AUDIOENH, TOVIX_FAMILY_MEDSIGPRO,
                                    TOVIX_FAMILY_MIXER,    TOVIX_FAMILY_UWSIGPRO, TOVIX_FAMILY_SPEECHENH,
                                    TOVIX_FAMILY_SYSEVAL,  TOVIX_FAMILY_DIALOG,   TOVIX_FAMILY_CTCPRE,
                                    TOVIX_FAMILY_HWTEST,   TOVIX_FAMILY_CTCPOST,  TOVIX_FAMILY_SYSSIM};
    EXPECT_EQ(fakeFamilyCalls(TOVIX_FAMILY_WALK_RESET), reset);

    const std::string messages = freeAll();
    EXPECT_FALSE(hasLeakReport(messages)) << messages;
    // The only one of the three walks that reaches all thirteen families, the measurements and the
    // hardware test included.
    const std::vector<int> freeOrder = {TOVIX_FAMILY_MIXER,    TOVIX_FAMILY_AUDIOENH,  TOVIX_FAMILY_SPEECHENH,
                                        TOVIX_FAMILY_SYSEVAL,  TOVIX_FAMILY_AMBSIM,    TOVIX_FAMILY_MEDSIGPRO,
                                        TOVIX_FAMILY_UWSIGPRO, TOVIX_FAMILY_SYSSIM,    TOVIX_FAMILY_DIALOG,
                                        TOVIX_FAMILY_CTCPRE,   TOVIX_FAMILY_CTCPOST,   TOVIX_FAMILY_MEASREC,
                                        TOVIX_FAMILY_HWTEST};
    EXPECT_EQ(fakeFamilyCalls(TOVIX_FAMILY_WALK_FREE), freeOrder);
}

// A failing reset ends the reset with a message, unless the core ignores
// that family's reset result (medical, underwater, hardware test).
TEST_F(AlgCoreTest, FailingResetEndsTheResetUnlessItsResultIsIgnored)
{
    struct Case
    {
        int iFamily;
        bool bEndsReset;
    };
    const Case cases[] = {{TOVIX_FAMILY_AMBSIM, true},     {TOVIX_FAMILY_MIXER, true},
                          {TOVIX_FAMILY_SYSSIM, true},     {TOVIX_FAMILY_MEDSIGPRO, false},
                          {TOVIX_FAMILY_UWSIGPRO, false},  {TOVIX_FAMILY_HWTEST, false}};
    writeParameters(std::string(kAllFamilies) + kSomeChannels);
    init();
    ASSERT_EQ(core->iInitResult, 0);
    // An undisturbed reset supplies the full order, from which the expected lists below are cut.
    TovixAlgCoreReset(core.get());
    const std::vector<int> all = fakeFamilyCalls(TOVIX_FAMILY_WALK_RESET);
    ASSERT_EQ(all.size(), 12u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iFamily);
        // Removes the recorded calls and also the failing result set for the previous case.
        clearFakeFamilies();
        hooks(c.iFamily)->iResetResult = -1;
        MessageCapture capture;
        TovixAlgCoreReset(core.get());
        EXPECT_EQ(capture.contains("Algorithmic core reset failed!", TOVIX_MESSAGE_ERROR), c.bEndsReset);
        std::vector<int> expected = all;
        // The failing family stays in the list because it was called; only those after it are cut.
        // With the ambience simulation failing one entry remains. With the system simulation,
        // which is last, all twelve remain and only the message shows the failure.
        if (c.bEndsReset)
            expected.erase(std::find(expected.begin(), expected.end(), c.iFamily) + 1, expected.end());
        EXPECT_EQ(fakeFamilyCalls(TOVIX_FAMILY_WALK_RESET), expected);
    }
}

// A failing free ends the free at once and silently; what is left is
// reported by the root context's teardown.
TEST_F(AlgCoreTest, FailingFreeStopsTheFreeAndLeavesTheRestToTheRootTeardown)
{
    writeParameters(std::string(kAllFamilies) + kSomeChannels);
    // What is left includes the FFT set-ups of both CTC families (combiner,
    // channel splitter): the root teardown takes their plans, the FFT
    // library's memory, along (the sanitizer build's leak check).
    init();
    ASSERT_EQ(core->iInitResult, 0);
    hooks(TOVIX_FAMILY_AUDIOENH)->iFreeResult = -1;
    MessageCapture capture;
    TovixAlgCoreFree(core.get());
    m_freed = true;
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_ERROR), 0) << capture.dump();
    // The mixer is freed and the audio enhancement is tried; the speech enhancement would be next,
    // and its pointer is therefore still set.
    EXPECT_EQ(fakeFamilyCalls(TOVIX_FAMILY_WALK_FREE),
              (std::vector<int>{TOVIX_FAMILY_MIXER, TOVIX_FAMILY_AUDIOENH}));
    EXPECT_NE(core->psSpeechenh, nullptr);
    EXPECT_NE(core->sMainSignals.psMemManagement, nullptr);

    // Releases everything the stopped free left behind. From here on the core's pointers refer to
    // freed memory and must not be followed; m_freed keeps TearDown from trying.
    TovixAlgCoreMemmanDeinit(psRoot);
    psRoot = nullptr;
    EXPECT_TRUE(hasLeakReport(capture.dump())) << capture.dump();
    // The memory manager never frees a profiler record that is still linked:
    // the records of what was left go last, without their contexts.
    while (psRootProfiler->psNext != nullptr)
        ASSERT_EQ(TovixAlgCoreProfilerDeinit(psRootProfiler->psNext, nullptr), 0);
    // The root record goes last, with a null context because the root is already gone. The loop
    // above ends only because each deinit unlinks its record; the assertion in it stops the test
    // if one fails, where the loop would otherwise never finish.
    TovixAlgCoreProfilerDeinit(psRootProfiler, nullptr);
    psRootProfiler = nullptr;
}

// The hardware test's free result is ignored: the free goes on to the end
// and its module counts as gone.
TEST_F(AlgCoreTest, HardwareTestFreeFailureDoesNotStopTheFree)
{
    writeParameters(std::string(kAllFamilies) + kSomeChannels);
    init();
    ASSERT_EQ(core->iInitResult, 0);
    hooks(TOVIX_FAMILY_HWTEST)->iFreeResult = -1;
    const std::string messages = freeAll();
    EXPECT_FALSE(hasLeakReport(messages)) << messages;
    EXPECT_EQ(core->psHwtest, nullptr);
    EXPECT_EQ(core->psMemManagement, nullptr);
}

// A row that takes another family's step in a walk is refused; steps need not
// be consecutive; restoring brings the table's own row back.
TEST(FamilyTable, ReplaceRefusesATakenStepAndRestoreBringsTheRowBack)
{
    // Restores the table when the test leaves, also when an ASSERT returns early. The table is
    // shared by the whole program, so a replaced row would otherwise change the tests that run
    // later.
    struct RestoreTable
    {
        ~RestoreTable() { TovixAlgCoreFamilyRestoreAll(); }
    } restoreTable;
    const tTovixAlgCoreFamilyTable* psTable = TovixAlgCoreFamilyGetTable();
    // Copied by value, because the row in the table changes with the replacements below and the
    // original steps are still needed for comparison.
    const tTovixAlgCoreFamily sMixer = *TovixAlgCoreFamilyGet(TOVIX_FAMILY_MIXER);
    const int iNumFree = psTable->aiNumSteps[TOVIX_FAMILY_WALK_FREE];
    ASSERT_EQ(psTable->aaiFamilyAt[TOVIX_FAMILY_WALK_FREE][0], TOVIX_FAMILY_MIXER);

    tTovixAlgCoreFamily sRow = sMixer;
    // Gives the mixer the step that the system simulation holds in the process walk. The
    // replacement must be refused as a whole, leaving the mixer's old row in place.
    sRow.sProcess.iStep = TovixAlgCoreFamilyGet(TOVIX_FAMILY_SYSSIM)->sProcess.iStep;
    EXPECT_EQ(TovixAlgCoreFamilyReplace(TOVIX_FAMILY_MIXER, &sRow), -1);
    EXPECT_EQ(TovixAlgCoreFamilyGet(TOVIX_FAMILY_MIXER)->sProcess.iStep, sMixer.sProcess.iStep);
    EXPECT_EQ(TovixAlgCoreFamilyReplace(-1, &sMixer), -1);
    EXPECT_EQ(TovixAlgCoreFamilyReplace(TOVIX_FAMILY_COUNT, &sMixer), -1);
    EXPECT_EQ(TovixAlgCoreFamilyGet(TOVIX_FAMILY_COUNT), nullptr);

    sRow = sMixer;
    // Step 100 lies behind all others, so the mixer moves from the first to the last place of the
    // free walk and the audio enhancement becomes first. Steps serve only for sorting: the number
    // of entries stays the same and no gaps appear.
    sRow.sFree.iStep = 100;
    ASSERT_EQ(TovixAlgCoreFamilyReplace(TOVIX_FAMILY_MIXER, &sRow), 0);
    EXPECT_EQ(psTable->aiNumSteps[TOVIX_FAMILY_WALK_FREE], iNumFree);
    EXPECT_EQ(psTable->aaiFamilyAt[TOVIX_FAMILY_WALK_FREE][0], TOVIX_FAMILY_AUDIOENH);
    EXPECT_EQ(psTable->aaiFamilyAt[TOVIX_FAMILY_WALK_FREE][iNumFree - 1], TOVIX_FAMILY_MIXER);

    TovixAlgCoreFamilyRestore(TOVIX_FAMILY_MIXER);
    EXPECT_EQ(psTable->aaiFamilyAt[TOVIX_FAMILY_WALK_FREE][0], TOVIX_FAMILY_MIXER);
    EXPECT_EQ(TovixAlgCoreFamilyGet(TOVIX_FAMILY_MIXER)->sFree.iStep, sMixer.sFree.iStep);
}

// The mixer's input groups get no more channels than the rows the core
// hands over hold: the audio enhancement writes iNumStdLspOut rows and the
// sonar iNumProjOut projector rows, whatever the audio and hydrophone
// inputs count.  A route from the last audio channel reads a real row.
TEST_F(AlgCoreTest, MixerGroupsFitTheRowsTheCoreHandsOver)
{
    writeParameters("bMixerEnabled = true\nbUwsigproEnabled = true\n"
                    "iNumAudioIn = 4\niNumStdLspOut = 2\niNumHydIn = 3\niNumProjOut = 1\n");
    // A gain of -6.0206 dB is an amplitude factor of 0.5. Audio channel 1 is the last one the
    // mixer has here, as only two of the four inputs fit the two loudspeaker rows.
    writeFileBytes(m_dir.path().toStdString() + "/mixer.ini",
                   "bSiggenEnabled = false\nActiveOutLsp0InAudio1 = true\nGainOutLsp0InAudio1 = -6.0206\n");
    init();
    ASSERT_EQ(core->iInitResult, 0);
    ASSERT_NE(core->psMixer, nullptr);
    // Two channels, after the loudspeaker rows, although there are four audio inputs. The sonar's
    // single projector channel likewise follows iNumProjOut and not the three hydrophones.
    EXPECT_EQ(core->psMixer->iNumAudioIn, 2);
    EXPECT_EQ(core->psMixer->iNumSonarLspIn, 2);
    EXPECT_EQ(core->psMixer->iNumSonarProjIn, 1);
    EXPECT_EQ(core->psMixer->iNumSpeechenhIn, 0);  // speech enhancement off
    TovixAlgCoreReset(core.get());
    const tTovixAlgCoreMainSignals& s = core->sMainSignals;
    fillRows(s.ppfAudioIn, 4, 64, 0.5f);
    TovixAlgCoreProcess(core.get());
    // Without the audio enhancement its first two inputs pass to the mixer;
    // loudspeaker 0 gets audio channel 1 at half amplitude, loudspeaker 1
    // nothing.
    for (int k = 0; k < 64; k++)
    {
        // 0.5 at the input times 0.5 gives 0.25. A small tolerance is needed because the factor is
        // computed from decibels; the loudspeaker without a route must be exactly zero.
        EXPECT_NEAR(s.ppfStdLspOut[0][k], 0.25f, 1e-6f);
        EXPECT_EQ(s.ppfStdLspOut[1][k], 0.0f);
    }
}

// The system evaluation in the core: with "syseval.ini" asking for the
// communication evaluation and phone rows on both sides, the evaluation is
// created and the selected downlink channel reaches it.
// With the ambience simulation on, the system evaluation carries the rig's
// microphones to the speech-communication evaluation and what it returns to
// the auxiliary loudspeakers, unchanged at the core's rate.
TEST_F(AlgCoreTest, SystemEvaluationCarriesTheSpeechCommunicationPath)
{
    writeParameters("bSysevalEnabled = true\nbAmbsimEnabled = true\niNumStdMicIn = 2\niNumAuxMicIn = 1\n"
                    "iNumStdLspOut = 1\niNumAuxLspOut = 2\n");
    writeFileBytes(m_dir.path().toStdString() + "/syseval.ini", "Syseval bSpchcomsysEvalEnabled = true\r\n");
    init();
    ASSERT_EQ(core->iInitResult, 0);
    tTovixAlgCoreSyseval* ps = core->psSyseval;
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSpchcomsys, nullptr);
    // Two main microphones, one auxiliary microphone and one main loudspeaker make the 4.
    EXPECT_EQ(ps->iNumStdMicToSpchcomsys + ps->iNumAuxMicToSpchcomsys + ps->iNumStdLspToSpchcomsys, 4);
    TovixAlgCoreReset(core.get());
    const tTovixAlgCoreMainSignals& s = core->sMainSignals;
    const int F = core->sMainParams.iFrameshift;
    // Filled after the reset, which zeroes all rows of the signal block.
    fillRows(s.ppfStdMicIn, 2, F, 0.5f);
    fillRows(s.ppfAuxMicIn, 1, F, 0.125f);
    fillRows(ps->ppfSpchComSysToAuxLsp, 2, F, 0.75f);  // what the evaluated side gives back
    TovixAlgCoreProcess(core.get());
    EXPECT_TRUE(rowsEqual(ps->ppfAllConvertedStdMic, 2, F, 0.5f));
    EXPECT_TRUE(rowsEqual(ps->ppfAllConvertedAuxMic, 1, F, 0.125f));
    EXPECT_TRUE(rowsEqual(s.ppfSysevalToAuxLspInternal, 2, F, 0.75f));
}

TEST_F(AlgCoreTest, SystemEvaluationWatchesTheSelectedPhoneDownlink)
{
    writeParameters("bSysevalEnabled = true\niNumPhoneIn = 2\niNumPhoneToCtcPre = 2\niNumPhoneOut = 2\n"
                    "iNumPhoneFromCtcPost = 2\n");
    // Channel numbers count from 0, so a selection of 1 means the second phone row.
    writeFileBytes(m_dir.path().toStdString() + "/syseval.ini",
                   "Syseval bComsysEvalEnabled = true\r\nPhoneDownToComsys SelectChannel0_0 = 1\r\n");
    init();
    ASSERT_EQ(core->iInitResult, 0);
    ASSERT_NE(core->psSyseval, nullptr);
    ASSERT_NE(core->psSyseval->psComsys, nullptr);
    const tTovixAlgCoreMainSignals& s = core->sMainSignals;
    const int F = core->sMainParams.iFrameshift;
    for (int r = 0; r < 2; r++)
        fillRows(s.ppfPhoneIn + r, 1, F, static_cast<float>(r + 1));
    TovixAlgCoreProcess(core.get());
    // Phone row r is filled with r + 1, so 2 identifies row 1; a 1 would mean that the selection
    // was ignored and the first row taken.
    EXPECT_TRUE(rowsEqual(core->psSyseval->ppfComsysIn, 1, F, 2.0f));
}
