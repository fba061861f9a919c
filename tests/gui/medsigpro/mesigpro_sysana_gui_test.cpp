// The ME system analysis's parameter object and tab over a module made by
// the real init from a temporary "medsigpro_mesigpro.ini": its section
// pinned and read back, wave file names between quotes (blanks kept, names
// the file cannot hold refused), the registrations, the read-only scenario
// tree, Start, Stop and Reset served at the next frame, the progress after
// the last scenario, and the buttons clicked while the module runs frames
// on its own thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/siggen.h"
#include "core/medsigpro/mesigpro_sysana.h"
#include "core/runtime/config.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/mesigpro_sysana_algstruct.h"
#include "gui/medsigpro/mesigpro_sysana_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_sysana_test {

using tSysAnaT = tTovixAlgCoreMedsigproMesigproSysana;

// 1000 Hz, frame shift 32: a frame is 32 ms.
const int kSysF = 32;
const float kSysFs = 1000.0f;

// Two scenarios over two channels, a wave name with blanks around it.
const char kSysAnaIni[] =
    "Sysana bActiveOnStart = false\n"
    "Sysana ppcFileNameCh0 = \" a b.wav \"\n"
    "Sysana iNumScenarios = 2\n"
    "Sysana pfScenarioTimeSc0 = 0.1\n"
    "Sysana pfScenarioTimeSc1 = 0.25\n"
    "Sysana ppiModesSc0Ch0 = SINE\n"
    "Sysana ppfAmplitudeStartSc0Ch0 = 0.5\n"
    "Sysana ppfAmplitudeStopSc0Ch0 = 1\n"
    "Sysana ppfAmplitudeStepAmpSc0Ch0 = 0.125\n"
    "Sysana ppfAmplitudeStepTimeSc0Ch0 = 0.05\n"
    "Sysana ppfFrequencyStartSc0Ch0 = 70\n"
    "Sysana ppfFrequencyStopSc0Ch0 = 90\n"
    "Sysana ppfFrequencyRiseTimeSc0Ch0 = 1.5\n"
    "Sysana ppiModesSc0Ch1 = DC\n"
    "Sysana ppfAmplitudeStartSc0Ch1 = -0.25\n"
    "Sysana ppiModesSc1Ch0 = CHIRP\n"
    "Sysana ppfFrequencyStartSc1Ch0 = 10\n"
    "Sysana ppfFrequencyStopSc1Ch0 = 200\n"
    "Sysana ppiModesSc1Ch1 = wrong\n";

class MesigproSysanaGuiTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        if (psSysana != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaFree(psSysana), 0);
        }
        if (psGen != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(psGen, psControl), 0);
            EXPECT_EQ(TovixAlgCoreCommonSiggenFree(psGen), 0);
        }
        psSysana = nullptr;
        psGen = nullptr;
        CoreRootTest::TearDown();
    }

    // A generator with two channels of every driven source, then the system
    // analysis over the same file.  A module made before is freed first.
    tSysAnaT* make(const std::string& ini)
    {
        TearDownModules();
        const std::string gen =
            "SiggeniNumChannelsWaveread = 2\nSiggeniNumChannelsSinegen = 2\nSiggeniNumChannelsDcgen = 2\n"
            "SiggeniNumChannelsChirpgen = 2\nSiggeniNumChannelsNoise = 0\nSiggeniNumChannelsTriggen = 0\n"
            "SiggeniNumChannelsColoredNoise = 0\n";
        writeConfigFile("medsigpro_mesigpro.ini", gen + ini);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("medsigpro_mesigpro.ini");
        psGen = TovixAlgCoreCommonSiggenInit(psRoot, psRootProfiler, psList, "Siggen", "Signalgenerator", kSysF, kSysFs,
                                             2);
        if (psGen != nullptr)
            psControl = TovixAlgCoreCommonSiggenInitExternalControl(psGen);
        if (psControl != nullptr)
            psSysana = TovixAlgCoreMedsigproMesigproSysanaInit(psRoot, psRootProfiler, psList, kSysF, kSysFs, 2,
                                                               psControl);
        TovixAlgCoreConfigFree(psList);
        return psSysana;
    }

    void TearDownModules()
    {
        if (psSysana != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaFree(psSysana), 0);
        }
        if (psGen != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreCommonSiggenFreeExternalControl(psGen, psControl), 0);
            EXPECT_EQ(TovixAlgCoreCommonSiggenFree(psGen), 0);
        }
        psSysana = nullptr;
        psGen = nullptr;
        psControl = nullptr;
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            TovixAlgCoreMedsigproMesigproSysanaProcess(psSysana, nullptr, psControl);
    }

    std::string text() const
    {
        TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Root"), nullptr, true, nullptr);
        const std::string s = TovixAlgstructMedsigproMesigproSysana(psSysana, pRoot).generateIniText().toStdString();
        delete pRoot;
        return s;
    }

    tTovixAlgCoreCommonSiggen* psGen = nullptr;
    tTovixAlgCoreCommonSiggenExternalControl* psControl = nullptr;
    tSysAnaT* psSysana = nullptr;
};

std::string sysAnaScenarioLines(int s, const char* const* apcValues)
{
    const char* const apcKeys[8] = {"ppiModes            ", "ppfAmplitudeStart   ", "ppfAmplitudeStop    ",
                                    "ppfAmplitudeStepAmp ", "ppfAmplitudeStepTime", "ppfFrequencyStart   ",
                                    "ppfFrequencyStop    ", "ppfFrequencyRiseTime"};
    std::string out;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 8; ++k)
            out += std::string("    Sysana ") + apcKeys[k] + "    Sc" + std::to_string(s) + " Ch" + std::to_string(c) +
                   " = " + apcValues[c * 8 + k] + "\r\n";
    return out;
}

// The section pinned line by line (the header, the switches, the file names
// between quotes, the count, per scenario its time and eight lines per
// channel, the empty lines); read back by the init, every field is
// restored, " a b.wav " with its blanks, and the text written again is
// identical.
TEST_F(MesigproSysanaGuiTest, SectionPinnedAndEveryFieldRoundTrips)
{
    ASSERT_NE(make(kSysAnaIni), nullptr);
    EXPECT_STREQ(psSysana->ppcFileName[0], " a b.wav ");
    const char* const apcSc0[16] = {"SINE", "0.5", "1", "0.125", "0.05", "70", "90", "1.5",
                                    "DC", "-0.25", "0", "0", "0", "0", "0", "0"};
    const char* const apcSc1[16] = {"CHIRP", "0", "0", "0", "0", "10", "200", "0",
                                    "DISABLED", "0", "0", "0", "0", "0", "0", "0"};
    const std::string rule = "    %" + std::string(109, '-') + "\r\n";
    const std::string expected = rule + "    % Systemanalysis: Sysana\r\n" + rule +
                                 "    Sysana bActive                         = true\r\n"
                                 "    Sysana bActiveOnStart                  = false\r\n"
                                 "    Sysana ppcFileName                 Ch0 = \" a b.wav \"\r\n"
                                 "    Sysana ppcFileName                 Ch1 = \"\"\r\n"
                                 "    Sysana iNumScenarios                   = 2\r\n"
                                 "    Sysana pfScenarioTime          Sc0     = 0.1\r\n" +
                                 sysAnaScenarioLines(0, apcSc0) + "\r\n" +
                                 "    Sysana pfScenarioTime          Sc1     = 0.25\r\n" +
                                 sysAnaScenarioLines(1, apcSc1) + "\r\n\r\n";
    const std::string written = text();
    EXPECT_EQ(written, expected);

    // The values of the first module, to compare with the read-back one.
    struct Values
    {
        std::vector<std::string> names;
        std::vector<int> modes;
        std::vector<float> floats;
        int iScenarios;
        T_BOOL bActive, bActiveOnStart;
    };
    const auto values = [this]() {
        Values v;
        const tSysAnaT* ps = psSysana;
        v.iScenarios = ps->iNumScenarios;
        v.bActive = ps->bActive;
        v.bActiveOnStart = ps->bActiveOnStart;
        for (int c = 0; c < ps->iNumChannels; ++c)
            v.names.emplace_back(ps->ppcFileName[c]);
        for (int s = 0; s < ps->iNumScenarios; ++s)
        {
            v.floats.push_back(ps->pfScenarioTime[s]);
            for (int c = 0; c < ps->iNumChannels; ++c)
            {
                v.modes.push_back(ps->ppiModes[s][c]);
                for (T_FLOAT** pp : {ps->ppfAmplitudeStart, ps->ppfAmplitudeStop, ps->ppfAmplitudeStepAmp,
                                     ps->ppfAmplitudeStepTime, ps->ppfFrequencyStart, ps->ppfFrequencyStop,
                                     ps->pfFrequencyStepTime})
                    v.floats.push_back(pp[s][c]);
            }
        }
        return v;
    };
    const Values first = values();
    ASSERT_NE(make(written), nullptr);
    const Values second = values();
    EXPECT_EQ(second.names, first.names);
    EXPECT_EQ(second.modes, first.modes);
    EXPECT_EQ(second.floats, first.floats);
    EXPECT_EQ(second.iScenarios, 2);
    EXPECT_EQ(second.bActive, first.bActive);
    EXPECT_EQ(second.bActiveOnStart, first.bActiveOnStart);
    EXPECT_EQ(text(), written);
}

// A name the file could not give back ('%' ends a line's text, '"' has no
// escape, control characters break the line, a name over 200 bytes
// makes a line longer than the reader keeps) is
// refused and the stored name kept; a name with blanks around it is taken
// and survives the file.
TEST_F(MesigproSysanaGuiTest, FileNamesTheFileCannotHoldAreRefused)
{
    ASSERT_NE(make(kSysAnaIni), nullptr);
    struct Case
    {
        std::string name;
        int iResult;
        const char* pcStored;
    };
    const Case cases[] = {
        {" a%b.wav ", -1, " a b.wav "},
        {"say \"x\".wav", -1, " a b.wav "},
        {"tab\there.wav", -1, " a b.wav "},
        {"line\nbreak.wav", -1, " a b.wav "},
        {std::string(201, 'x'), -1, " a b.wav "},
        {"  two blanks.wav  ", 0, "  two blanks.wav  "},
        {"", 0, ""},
        {std::string(200, 'y'), 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaSetFileName(psSysana, 0, c.name.c_str()), c.iResult);
        EXPECT_EQ(std::string(psSysana->ppcFileName[0]), c.pcStored != nullptr ? std::string(c.pcStored) : c.name);
        if (c.iResult == -1)
        {
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaSetFileName(psSysana, 0, " a b.wav "), 0);
        }
    }
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaSetFileName(psSysana, 2, "x.wav"), -1);
    EXPECT_EQ(TovixAlgCoreMedsigproMesigproSysanaSetFileName(psSysana, 1, "  two blanks.wav  "), 0);
    const std::string written = text();
    ASSERT_NE(make(written), nullptr);
    EXPECT_EQ(std::string(psSysana->ppcFileName[1]), "  two blanks.wav  ");
    EXPECT_EQ(text(), written);
}

// Nine registrations, the scenario with its nine signals; without
// generator channels only the five scalars and a scenario of four.
TEST_F(MesigproSysanaGuiTest, RegistrationsAndScenario)
{
    ASSERT_NE(make(kSysAnaIni), nullptr);
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Root"), nullptr, true, nullptr);
    {
        TovixAlgstructMedsigproMesigproSysana object(psSysana, pRoot);
        ASSERT_NE(object.scenario(), nullptr);
        EXPECT_EQ(object.scenario()->getNumSignals(), 9);
        EXPECT_EQ(object.scenario()->getPlotSetting(), 1);
        EXPECT_EQ(object.scenario()->getYAxisLinMin(), -1.0f);
        EXPECT_EQ(object.scenario()->getYAxisLinMax(), 1.0f);
        for (const char* pc : {"iCurrentStep", "fSampleRate", "iFrameshift", "fActTime", "iActScenario", "ppiModes",
                               "pfFrequencyAct", "pfPhaseAct", "pfAmplitudeAct"})
            EXPECT_NE(TovixAlgCoreSalFindInContext(psSysana->psMemManagement, pc), nullptr) << pc;
    }
    delete pRoot;
}

// The tree from the mode table and the float tables; the buttons post
// requests that the next frame serves: Start runs from scenario 1, Reset
// while running restarts and keeps running, Stop stops and switches
// "Active on Start" off; after the last scenario the labels read 0 and
// 0.0 s.
TEST_F(MesigproSysanaGuiTest, TabButtonsServedAtTheNextFrameAndProgressAfterTheLast)
{
    ASSERT_NE(make(kSysAnaIni), nullptr);
    OverviewFontScope font;
    TabAlgoStructureTovixMedsigproMesigproSysana tab(psSysana, nullptr, nullptr);
    QTreeWidget* pTree = tab.scenarioTree();
    ASSERT_EQ(pTree->topLevelItemCount(), 2);
    EXPECT_EQ(pTree->columnCount(), 11);
    EXPECT_EQ(pTree->headerItem()->text(10), QStringLiteral("Rise time"));
    EXPECT_EQ(pTree->topLevelItem(1)->text(0), QStringLiteral("2"));
    EXPECT_EQ(pTree->topLevelItem(1)->text(1), QStringLiteral("0.25 s"));
    ASSERT_EQ(pTree->topLevelItem(0)->childCount(), 2);
    const QStringList row0 = {"", "", "0", "SINE", "0.5", "1", "0.125", "0.05", "70", "90", "1.5 s"};
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(pTree->topLevelItem(0)->child(0)->text(k), row0[k]) << k;
    EXPECT_EQ(pTree->topLevelItem(1)->child(1)->text(3), QStringLiteral("DISABLED"));
    EXPECT_EQ(pTree->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(tab.scenarioLabel()->text(), QStringLiteral("Scenario: 0 / 2"));
    EXPECT_EQ(tab.timeLabel()->text(), QStringLiteral("Time: 0.0 s / 0.3 s"));
    EXPECT_EQ(tab.overallBar()->maximum(), 0);

    // Idle: frames change nothing.
    frames(3);
    EXPECT_EQ(psSysana->iActScenario, 0);
    EXPECT_EQ(psSysana->iCurrentStep, 0);
    tab.startButton()->click();
    EXPECT_EQ(psSysana->bScenariosRunning, 0);  // served by the frame, not the click
    frames(3);
    EXPECT_EQ(psSysana->bScenariosRunning, 1);
    tab.handleUpdateRequest(QString());
    EXPECT_EQ(tab.scenarioLabel()->text(), QStringLiteral("Scenario: 1 / 2"));
    EXPECT_EQ(tab.scenarioBar()->maximum(), 3);  // 0.1 s of 32 ms frames
    EXPECT_EQ(tab.scenarioBar()->value(), 3);
    EXPECT_EQ(tab.timeLabel()->text(), QStringLiteral("Time: 0.1 s / 0.3 s"));
    frames(2);
    tab.handleUpdateRequest(QString());
    EXPECT_EQ(tab.scenarioLabel()->text(), QStringLiteral("Scenario: 2 / 2"));
    EXPECT_EQ(tab.scenarioBar()->maximum(), 7);

    // Reset while running: back to scenario 1, still running.
    tab.resetButton()->click();
    frames(1);
    EXPECT_EQ(psSysana->iActScenario, 0);
    EXPECT_EQ(psSysana->bScenariosRunning, 1);

    // Past the last scenario: 0 of 2, bar 0, time 0.0 s.
    frames(40);
    EXPECT_EQ(psSysana->iActScenario, 2);
    tab.handleUpdateRequest(QString());
    EXPECT_EQ(tab.scenarioLabel()->text(), QStringLiteral("Scenario: 0 / 2"));
    EXPECT_EQ(tab.scenarioBar()->value(), 0);
    EXPECT_EQ(tab.timeLabel()->text(), QStringLiteral("Time: 0.0 s / 0.3 s"));
    EXPECT_EQ(tab.overallBar()->value(), 0);

    // Stop clears both run flags.
    psSysana->bActiveOnStart = 1;
    tab.stopButton()->click();
    EXPECT_EQ(psSysana->bScenariosRunning, 1);
    frames(1);
    EXPECT_EQ(psSysana->bScenariosRunning, 0);
    EXPECT_EQ(psSysana->bActiveOnStart, 0);
    EXPECT_EQ(psSysana->iActScenario, 0);
    tab.activeOnStartBox()->click();
    EXPECT_EQ(psSysana->bActiveOnStart, 1);

    const QStringList faults = layoutFaultsAt(&tab, 1400, 700);
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    const QString file = reviewPicture(QStringLiteral("medsigpro_mesigpro_sysana.png"));
    if (!file.isEmpty())
        tab.grab().save(file);
}

// Start, Stop and Reset clicked 200 times each while the module runs
// frames on its own thread as fast as it can: every frame's counters follow
// from the previous ones (the next frame, the next scenario, the end, or a
// restart served at the top of the frame), Stop leaves both run flags
// cleared, and every request is served.  Run under ThreadSanitizer too.
TEST_F(MesigproSysanaGuiTest, ButtonsClickedWhileFramesRunKeepTheCountersConsistent)
{
    ASSERT_NE(make(kSysAnaIni), nullptr);
    TabAlgoStructureTovixMedsigproMesigproSysana tab(psSysana, nullptr, nullptr);
    const float dt = float(kSysF) / kSysFs;
    std::atomic<bool> bDone{false};
    std::atomic<int> iFaults{0};
    std::atomic<long> lFrames{0};
    tSysAnaT* ps = psSysana;
    tTovixAlgCoreCommonSiggenExternalControl* psC = psControl;
    std::thread worker([&]() {
        int iSc = ps->iActScenario, iStep = ps->iCurrentStep;
        float fTime = ps->fActTime;
        // Frames go on until the clicks are over and the last request was served.
        while (!bDone.load() || TovixAlgCoreFlagLoad(&ps->iRequest) != TOVIX_SYSANA_REQUEST_NONE)
        {
            TovixAlgCoreMedsigproMesigproSysanaProcess(ps, nullptr, psC);
            const int sc = ps->iActScenario, step = ps->iCurrentStep;
            const float t = ps->fActTime;
            const bool bSame = sc == iSc && step == iStep && t == fTime;
            const bool bNextFrame = sc == iSc && step == iStep + 1 && t == fTime + dt;
            // The step past the last scenario is one of them.
            const bool bNextScenario = sc == iSc + 1 && sc <= ps->iNumScenarios && step == 0 && t == fTime + dt;
            const bool bEnd = sc == ps->iNumScenarios && step == 0 && t == 0.0f;
            const bool bRestartIdle = sc == 0 && step == 0 && t == 0.0f;
            const bool bRestartRun = sc == 0 && step == 1 && t == dt;
            if (!(bSame || bNextFrame || bNextScenario || bEnd || bRestartIdle || bRestartRun))
                iFaults.fetch_add(1);
            if (sc < 0 || sc > ps->iNumScenarios)
                iFaults.fetch_add(1);
            iSc = sc;
            iStep = step;
            fTime = t;
            lFrames.fetch_add(1);
        }
    });
    QPushButton* apButtons[3] = {tab.startButton(), tab.resetButton(), tab.stopButton()};
    for (int i = 0; i < 600; ++i)
    {
        // Every other click waits for a frame to pass, so that clicks fall
        // both between frames and into running ones.
        const long lBefore = lFrames.load();
        apButtons[i % 3]->click();
        if (i % 10 == 0)
            tab.handleUpdateRequest(QString());
        while (i % 2 == 0 && lFrames.load() == lBefore)
            std::this_thread::yield();
    }
    bDone.store(true);
    worker.join();
    EXPECT_EQ(iFaults.load(), 0);
    EXPECT_GE(lFrames.load(), 300);
    // The last click was Stop: once served, neither flag is set.
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->iRequest), TOVIX_SYSANA_REQUEST_NONE);
    EXPECT_EQ(ps->bScenariosRunning, 0);
    EXPECT_EQ(ps->bActiveOnStart, 0);
}

}  // namespace gui_medsigpro_mesigpro_sysana_test
