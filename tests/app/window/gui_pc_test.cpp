#include "app/window/gui_pc.h"

#include "app/layout/gui_layout_settings.h"

#include "app/main/gui_main.h"
#include "app/main/gui_settings.h"
#include "app/main/splash.h"
#include "app/tabs/message_tab.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"
#include "app/window/gui_pc_dock.h"
#include "app/window/main_overview.h"
#include "app/window/plotter_add_plots.h"
#include "core/runtime/message.h"
#include "core/speechenh/breathmask/breathmask.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/speechenh.h"
#include "core/top/empty_families.h"
#include "core_fixture.h"
#include "layout_checks.h"
#include "gui/hwtest/hwtest_tab.h"
#include "gui/measrec/measrec_rec_internal.h"
#include "gui/measrec/measrec_tab.h"
#include "gui/medsigpro/medsigpro_tab.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/communication/uwd.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/filterbanks.h"
#include "core/uwsigpro/sonar/mch_corr.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/output_normalization.h"
#include "core/uwsigpro/sonar/rx_beamformer.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/communication/underwater_communication_algstruct.h"
#include "gui/uwsigpro/communication/underwater_communication_tab.h"
#include "gui/uwsigpro/communication/uwd_tab.h"
#include "gui/uwsigpro/pelmaron_tab.h"
#include "gui/uwsigpro/sonar_detection_tab.h"
#include "gui/uwsigpro/sonar_mctrl_tabs.h"
#include "gui/uwsigpro/sonar_siggen_tabs.h"
#include "gui/uwsigpro/sonar_tab.h"
#include "gui/uwsigpro/sonar_tracking_tabs.h"
#include "gui/uwsigpro/sonar_tracksim_tab.h"
#include "gui/uwsigpro/sonar_txbf_tab.h"
#include "gui/uwsigpro/uwsigpro_algstruct.h"
#include "gui/uwsigpro/uwsigpro_tab.h"
#include "gui/common/wavreader.h"
#include "gui/io/io_file_gui.h"
#include "gui/io/io_gui_fixture.h"
#include "gui/io/io_manager_gui.h"
#include "ini/ini_registry.h"
#include "io/io_file.h"
#include "io/io_manager.h"
#include "plotter/plotter_gui.h"
#include "plotter/plotter_gui_control.h"
#include "plotter/plotter_settings.h"
#include "test_support_gui.h"

#include <QApplication>
#include <QCheckBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <vector>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <qwt_slider.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace app_window_gui_pc_test {

namespace {

// Stands in for a family's tab: records what the window calls on it, and
// optionally holds an inner tab widget with a few pages.
class StubTab : public TovixWidget
{
    Q_OBJECT
public:
    StubTab(const TovixGuiPc::TabContext& context, int iPages)
        : TovixWidget(context.pParent, context.pParentTovixWidget, QString()), pvModule(context.pvModule)
    {
        if (iPages > 0)
        {
            inner = new TovixTabWidget(this);
            for (int i = 0; i < iPages; ++i)
                inner->addTab(new QLabel(QString("Page %1").arg(i)), QString("Page %1").arg(i));
        }
    }
    void* pvModule;
    TovixTabWidget* inner = nullptr;
    QStringList calls;

public slots:
    void handleUpdateRequest(const QString& path) { calls << "update " + path; }
    void startProcessing() { calls << "start"; }
    void stopProcessing() { calls << "stop"; }
    void switchToTabMapperIn(int k) { calls << QString("in %1").arg(k); }
    void switchToTabMapperOut(int k) { calls << QString("out %1").arg(k); }
    void switchToMeasurementsTab() { calls << "measurements"; }
    void switchToRecordingsTab() { calls << "recordings"; }
    void switchToTabSpeechenhIcc() { calls << "icc"; }
    void switchToTabSpeechenhBreathmask() { calls << "breathmask"; }
};

// Every family's tab is a stub with three inner pages; the stubs are kept
// by tab so tests can look at them.
StubTab* g_stubs[TovixGuiPc::NUM_TABS];

void installStubTabs()
{
    for (int t = 0; t < TovixGuiPc::NUM_TABS; ++t)
    {
        g_stubs[t] = nullptr;
        TovixGuiPc::setTabFactory(t, [t](const TovixGuiPc::TabContext& c) {
            g_stubs[t] = new StubTab(c, 3);
            return g_stubs[t];
        });
    }
}

const char kGuiIni[] =
    "bSplashScreenEnabled = false\nbInfoTabEnabled = false\nbHtmlResultTabEnabled = false\n"
    "bNewsTabEnabled = false\nbAboutTabEnabled = false\nbIniTabEnabled = false\n";

// The real GUI controller builds the real window over a real core; family
// tabs are stubs.
class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovixAlgCoreSetGuiRequestReceiver(queueSystemRequest);
        TovixGuiMain::setMainWindowFactory([this](TovixGuiMain* controller) -> QWidget* {
            TovixGuiPc* pWindow = new TovixGuiPc(controller, controller->settings());
            pWindow->setIoManagerFallback(io.get());
            pWindow->buildMainWindow();
            return pWindow;
        });
    }
    void TearDown() override
    {
        finish();
        TovixGuiMain::setMainWindowFactory(nullptr);
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        for (int t = 0; t < TovixGuiPc::NUM_TABS; ++t)
            TovixGuiPc::setTabFactory(t, nullptr);
        tovixGuiLayout.setDefaults();
    }

    // Ends the GUI, the I/O manager and the core (a table case starts afresh).
    void finish()
    {
        gui.reset();
        window = nullptr;
        if (io)
            setRealtimeProcessing(io.get(), false);
        io.reset();
        deinitFlagContainer();
        freeIniFileList();
        core.reset();
        system.clear();
    }

    bool start(const std::string& parameters, const std::string& guiIni = kGuiIni, bool stubs = true)
    {
        if (stubs)
            installStubTabs();
        if (fileMaster)
            TovixGuiPc::setTabFactory(TovixGuiPc::TAB_IOMANAGER, nullptr);  // the real tab with the file page
        core.reset(new TestCore);
        TestCore& test = *core;
        std::vector<std::pair<std::string, std::string>> files = {{"parameters.ini", parameters}, {"gui.ini", guiIni}};
        files.insert(files.end(), moreFiles.begin(), moreFiles.end());
        if (!test.start(files))
            return false;
        io.reset(new IOManager(test.psRoot, test.psRootProfiler, test.core.get(), nullptr, false));
        if (fileMaster && !startFileMaster())
            return false;
        gui.reset(new TovixGuiMain(nullptr, true));
        gui->setSystemRequestHandler([this](const QString& r) { system << r; });
        return build();
    }
    // The file device as the I/O manager's master: two channels playing a
    // generated stereo WAV from the configuration folder.
    bool startFileMaster()
    {
        std::vector<int16_t> samples;
        for (int n = 0; n < 64 * 200; ++n)
        {
            samples.push_back(static_cast<int16_t>((n * 37) % 65536 - 32768));
            samples.push_back(static_cast<int16_t>(32767 - (n * 53) % 65536));
        }
        const std::string folder = core->folder;
        writeFileBytes(folder + "in.wav", ioTestWav(2, samples));
        writeFileBytes(folder + "io.ini", "bPortaudioEnabled = false\neMasterIOType = FILE\nFILE iNumChannelsIn = 2\n"
                                          "FILE pcFileDir0 = \"" + folder + "\"\nFILE pcFileName0 = \"in.wav\"\n"
                                          "FILE pcFileDir1 = \"" + folder + "\"\nFILE pcFileName1 = \"in.wav\"\n");
        return io->init() == 0;
    }
    bool build()
    {
        gui->requestState(3, true, core->core.get());
        window = qobject_cast<TovixGuiPc*>(gui->mainWindow());
        return window != nullptr && gui->state() == 4;
    }
    // Deletes the window as the shut-down does (the window settings are
    // written) and builds it again.
    bool rebuild()
    {
        gui->requestState(5, true, nullptr);
        window = nullptr;
        return build();
    }

    QStringList algorithmicTitles() const
    {
        QStringList titles;
        for (int i = 0; i < window->algorithmicTabWidget()->count(); ++i)
            titles << window->algorithmicTabWidget()->tabText(i);
        return titles;
    }
    QStringList visualizationTitles() const
    {
        QStringList titles;
        for (int i = 0; i < window->visualizationTabWidget()->count(); ++i)
            titles << window->visualizationTabWidget()->tabText(i);
        return titles;
    }
    // Titles of the groups of the control column, top to bottom.
    QStringList columnTitles() const
    {
        QStringList titles;
        for (QGroupBox* g : window->controlColumn()->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
            titles << g->title();
        return titles;
    }
    QStringList shortcutLabels() const
    {
        QStringList labels;
        if (window->shortcutsGroup())
            for (QPushButton* b : window->shortcutsGroup()->findChildren<QPushButton*>())
                labels << b->text();
        return labels;
    }
    // Shows page iPage of the family tab's inner tab widget.
    void selectInnerPage(int iTab, int iPage)
    {
        window->algorithmicTabWidget()->setCurrentWidget(window->tab(iTab));
        g_stubs[iTab]->inner->setCurrentIndex(iPage);
    }
    // Runs the controller's queue once.
    void drain() { gui->tick(); }

    std::unique_ptr<TestCore> core;
    std::unique_ptr<IOManager> io;
    std::unique_ptr<TovixGuiMain> gui;
    TovixGuiPc* window = nullptr;
    QStringList system;
    // Set before start: further configuration files, and the file device
    // as master.
    std::vector<std::pair<std::string, std::string>> moreFiles;
    bool fileMaster = false;
};

const char kSpeechAndMixer[] =
    "iNumStdMicIn = 2\niNumStdLspOut = 2\nbSpeechenhEnabled = true\nbMixerEnabled = true\n";
const char kSpeechOnly[] = "iNumStdMicIn = 2\niNumStdLspOut = 2\nbSpeechenhEnabled = true\n";
// Every input and output group and most families: a full "Main" overview.
const char kEveryChannelGroup[] =
    "iNumExtLspIn = 1\niNumAudioIn = 2\niNumHydIn = 1\niNumPhoneIn = 1\niNumTtsIn = 1\n"
    "iNumStdMicIn = 2\niNumAuxMicIn = 1\niNumMedIn = 1\niNumExtMicOut = 1\n"
    "iNumHeadphoneOut = 2\niNumProjOut = 1\niNumPhoneOut = 1\niNumRecognizerOut = 1\n"
    "iNumStdLspOut = 2\niNumAuxLspOut = 1\niNumMedOut = 1\n"
    "bSpeechenhEnabled = true\nbMixerEnabled = true\nbAudioenhEnabled = true\n"
    "bSyssimEnabled = true\nbAmbsimEnabled = true\n";

} // namespace

// The tab tree and the shortcut rows follow the core's enable bytes in their
// fixed orders.
TEST_F(MainWindow, TabsAndShortcutsFollowTheEnableFlags)
{
    struct Case
    {
        const char* name;
        std::string parameters;
        QStringList tabs;
        QStringList shortcuts;
        QStringList column;
    };
    const Case cases[] = {
        {"no family", "iNumStdMicIn = 1\niNumStdLspOut = 1\n", {"Main", "IO manager"}, {},
         {"ZEL", "Processing control", "GUI control", "App. control"}},
        {"speech enhancement and mixer", kSpeechAndMixer,
         {"Main", "IO manager", "Speech enhancement", "Mixer and amplifier simulation"},
         {"&Mixer"},
         {"ZEL", "Processing control", "GUI control", "Shortcuts", "App. control"}},
        {"many families",
         "iNumStdMicIn = 2\niNumStdLspOut = 2\niNumAuxMicIn = 1\niNumAuxLspOut = 1\niNumMedIn = 1\niNumMedOut = 1\n"
         "iNumHydIn = 1\niNumProjOut = 1\niNumAudioIn = 2\n"
         "bSpeechenhEnabled = true\nbMixerEnabled = true\nbAmbsimEnabled = true\nbAudioenhEnabled = true\n"
         "bMedsigproEnabled = true\nbUwsigproEnabled = true\nbSyssimEnabled = true\nbDialogEnabled = true\n",
         {"Main", "IO manager", "Ambiance simulation", "Dialog system", "Speech enhancement",
          "Mixer and amplifier simulation", "Medical signal processing", "Underwater signal processing",
          "System simulation", "Audio enhancement"},
         {"&Sys. sim.", "&Audio enh.", "&Mixer", "&Amb. sim.", "Med. proc.", "Dialog sys."},
         {"ZEL", "Processing control", "GUI control", "Shortcuts", "App. control"}},
        {"the other tabs",
         "iNumStdMicIn = 2\niNumStdLspOut = 2\niNumAuxMicIn = 1\niNumAuxLspOut = 1\niNumPhoneIn = 1\n"
         "iNumPhoneOut = 1\nbSpeechenhEnabled = true\nbSysevalEnabled = true\nbCtcPreEnabled = true\n"
         "bCtcPostEnabled = true\nbExoEnabled = true\nbHwTestEnabled = true\n",
         {"Main", "IO manager", "Automatic system evaluation", "CTC pre", "CTC post", "Speech enhancement",
          "Hardware test", "User window control"},
         {},
         {"ZEL", "Processing control", "GUI control", "User window", "App. control"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start(c.parameters));
        EXPECT_EQ(algorithmicTitles(), c.tabs);
        EXPECT_EQ(shortcutLabels(), c.shortcuts);
        EXPECT_EQ(window->shortcutsGroup() != nullptr, !c.shortcuts.isEmpty());
        EXPECT_EQ(columnTitles(), c.column);
        finish();
    }
}

// Started with the medical family on (its signal enhancement, cardiology
// and localisation on), the window shows the family's own tab with the
// children's sub-tabs, and the family's refresh paths reach it.
TEST_F(MainWindow, MedicalFamilyShowsItsOwnTab)
{
    moreFiles = {{"medsigpro.ini", "bSigenhEnabled = true\nbCardioEnabled = true\nbLocEnabled = true\n"},
                 {"localization.ini", "bPosestEnabled = true\nbAcfEnabled = true\n"},
                 {"arraygeometry.ini", "ppfLim00 = 0\nppfLim01 = 4\nppfLim10 = 0\nppfLim11 = 4\nppfLim20 = 0\n"
                                       "ppfLim21 = 4\npiResPoints0 = 4\npiResPoints1 = 4\npiResPoints2 = 4\n"
                                       "ppfInPos00 = 1\nppfInPos01 = 1\nppfInPos02 = -2\nppfInDir00 = 0\n"
                                       "ppfInDir01 = 0\nppfInDir02 = 1\n"}};
    ASSERT_TRUE(start("iNumStdMicIn = 1\niNumStdLspOut = 1\niNumAuxMicIn = 1\niNumAuxLspOut = 1\niNumMedIn = 4\n"
                      "iNumMedOut = 2\nbMedsigproEnabled = true\n",
                      kGuiIni, false));
    EXPECT_TRUE(algorithmicTitles().contains(QStringLiteral("Medical signal processing"))) << algorithmicTitles().join(", ").toStdString();
    auto* tab = qobject_cast<TabAlgoStructureTovixMedsigpro*>(window->tab(TovixGuiPc::TAB_MEDSIGPRO));
    ASSERT_NE(tab, nullptr);
    QStringList titles;
    for (int i = 0; i < tab->tabs()->count(); ++i)
        titles << tab->tabs()->tabText(i);
    EXPECT_EQ(titles, QStringList({"Main", "Signal enhancement", "Cardiologic signal processing", "Localization"}));
    EXPECT_EQ(window->algorithmicTabWidget()->tabText(window->algorithmicTabWidget()->indexOf(tab)),
              QStringLiteral("Medical signal processing"));
    MessageCapture capture;
    TovixAlgCoreNotifyGui("Tovix.Algcore.Medsigpro.Neuro.Anything");
    TovixAlgCoreNotifyGui("Tovix.Algcore.Medsigpro.Card.Sigpro");
    drain();
    EXPECT_TRUE(capture.entries().empty());
}

// Started with the underwater family and every module of it on, the window
// shows the family's tab tree; refresh requests posted through the GUI
// controller reach the pages they name, processing start and stop lock and
// free the controls that must not change while frames run, every "On" box
// of the diagrams switches its module, and the sonar's tab pointer follows
// the sonar tab's life.
TEST_F(MainWindow, UnderwaterFamilyShowsItsTabTree)
{
    moreFiles = {
        {"uwsigpro.ini",
         "SonarSignalProcessingActive = true\nbSonarEnabled = true\nbSonarActive = true\nbPelmaronEnabled = true\n"
         "bGpsEnabled = true\nbUnderwaterCommunicationEnabled = true\n"
         "bSignalselInputTargetDetectEnabled = true\nbSignalselOutputTargetDetectEnabled = true\n"
         "bSamplerateconInputOutputTargetDetectEnabled = true\n"
         "bSignalselInputHydroTelephonyEnabled = true\nbSignalselOutputHydroTelephonyEnabled = true\n"
         "bSamplerateconInputOutputHydroTelephonyEnabled = true\n"
         "bSignalselInputMicTelephonyEnabled = true\nbSignalselOutputMicTelephonyEnabled = true\n"
         "bSamplerateconInputOutputMicTelephonyEnabled = true\n"},
        {"pelmaron.ini", "Pelmaron = false\nNumberofHydrophons = 1\nSamplesperHydrophonPing = 1200\n"
                         "CurentSamplerate = 11025\nDesiredSamplerate = 44100\n"},
        {"sonar.ini", "SoundVelocity = 1500\nFseCenterFrequency = 10000\nFseBandwidth = 4000\n"
                      "EnableOutputNormalization = true\nEnableTracking = true\nEnableTrackSimulation = true\n"
                      "EnableMainControlUnit = true\nActivateSignalPrototyping = false\nActive = true\n"
                      "EnableWavreader = true\nEnableSignalselection = true\n"}};
    ASSERT_TRUE(start("iNumStdMicIn = 1\niNumStdLspOut = 2\niNumHydIn = 1\niNumProjOut = 1\nbUwsigproEnabled = true\n",
                      kGuiIni, false));
    auto* tab = qobject_cast<TabAlgStructTovixUwsigpro*>(window->tab(TovixGuiPc::TAB_UWSIGPRO));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(window->algorithmicTabWidget()->tabText(window->algorithmicTabWidget()->indexOf(tab)),
              QStringLiteral("Underwater signal processing"));
    tTovixAlgCoreUwsigpro* ps = core->core->psUwsigpro;
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonar* S = ps->psSonar;
    ASSERT_NE(S, nullptr);
    auto titles = [](QTabWidget* pTabs) {
        QStringList t;
        for (int i = 0; i < pTabs->count(); ++i)
            t << pTabs->tabText(i);
        return t;
    };
    EXPECT_EQ(titles(tab->tabs()),
              QStringList({"Main", "Pelmaron", "GPS", "Signal selection", "Signal selection-hydrophon",
                           "Signal selection-microphon", "Sample rate conversion", "Sample rate conversion-hydrophon",
                           "Sample rate conversion-microphon", "SONAR", "Underwater communication"}));
    TabAlgStructTovixSonar* sonar = tab->sonarTab();
    ASSERT_NE(sonar, nullptr);
    EXPECT_EQ(titles(sonar->tabs()),
              QStringList({"Main", "Preproc. and analy.fb.", "Receive beamformer", "Multichannel correlation",
                           "Signal generation", "Detection", "Tracking", "Main control unit", "Output normalization"}));
    ASSERT_NE(sonar->mainCtrlTab(), nullptr);
    EXPECT_EQ(titles(sonar->mainCtrlTab()->tabs()),
              QStringList({"Main", "Extraction", "Decision", "Parameter adjustment"}));
    EXPECT_EQ(titles(sonar->mainCtrlTab()->extractionTab()->tabs()),
              QStringList({"Main", "Prediction", "Mode offset", "Reduction"}));
    EXPECT_EQ(titles(sonar->trackingTab()->tabs()),
              QStringList({"Main", "Track simulation", "Track updating", "Track extraction", "Track cancellation",
                           "Track initialisation"}));
    for (QTabWidget* pTabs : {static_cast<QTabWidget*>(tab->tabs()), static_cast<QTabWidget*>(sonar->tabs())})
        EXPECT_EQ(pTabs->currentIndex(), 0);

    // Requests through the controller.
    TabAlgStructTovixTracksimulation* sim = sonar->trackingTab()->simulationTab();
    ASSERT_NE(sim, nullptr);
    const struct
    {
        const char* pcPath;
        const char* pcSimulation;  // the track simulation's last request afterwards
        bool bPelmaron;            // the ping reader's page refreshed
    } requests[] = {
        {"Tovix.Algcore.Uwsigpro.Sonar.Tracking.Track simulation.X", "X", false},
        {"Tovix.Algcore.Uwsigpro.Sonar.Det", "X", false},
        {"Tovix.Algcore.Uwsigpro.Sonar.Tracking.Track updating", "X", false},
        {"Tovix.Algcore.Uwsigpro.Pelmaron", "X", true},
    };
    for (const auto& r : requests)
    {
        SCOPED_TRACE(r.pcPath);
        ps->psPelmaron->iPingCount += 3;
        const QString qBefore = tab->pelmaronTab()->infoLabels()[0]->text();
        TovixAlgCoreNotifyGui(r.pcPath);
        drain();
        EXPECT_EQ(sim->lastRequest().toStdString(), r.pcSimulation);
        EXPECT_EQ(tab->pelmaronTab()->infoLabels()[0]->text() != qBefore, r.bPelmaron);
    }

    // Start and stop through the window.
    TabAlgStructTovixSonarCfar* cfar = sonar->detectionTab()->cfarTab();
    TabAlgStructTovixSonarTransmitBf* txbf = sonar->siggenTab()->transmitBfTab();
    ASSERT_TRUE(cfar != nullptr && txbf != nullptr);
    QWidget* const apLocked[] = {cfar->typeBox(), cfar->trainingCellsBox(), cfar->falseAlarmRateBox(),
                                 txbf->fanwidthBox(), txbf->angleResDial()};
    std::vector<bool> before;
    for (QWidget* p : apLocked)
        before.push_back(p->isEnabled());
    EXPECT_TRUE(txbf->fanwidthBox()->isEnabled());
    // The file reader's files: as long as the pulse, so that the selection
    // locks while processing runs.
    TabAlgStructTovixSonarSignalFilereader* reader = sonar->siggenTab()->filereaderTab();
    ASSERT_NE(reader, nullptr);
    TabAlgoStructureTovixCommonWavreader* wav = reader->wavreaderTab();
    ASSERT_NE(wav, nullptr);
    ASSERT_GT(wav->channels().size(), 0);
    S->iPulseFrames = 20;
    const std::vector<int16_t> pulse(size_t(S->iFrameshift) * 20, int16_t(1000));
    writeFileBytes(core->folder + "pulse.wav", ioTestWav(1, pulse));
    for (auto* pChannel : wav->channels())
    {
        pChannel->getNewFile(QString::fromStdString(core->folder + "pulse.wav"));
        EXPECT_TRUE(pChannel->fileBox()->isEnabled());
    }
    window->onProcessingStarted();
    for (QWidget* p : apLocked)
        EXPECT_FALSE(p->isEnabled());
    for (auto* pChannel : wav->channels())
        EXPECT_FALSE(pChannel->fileBox()->isEnabled());
    window->onProcessingStopped();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(apLocked[i]->isEnabled(), before[i]) << i;
    for (auto* pChannel : wav->channels())
        EXPECT_TRUE(pChannel->fileBox()->isEnabled());

    // Every "On" box of the family's and the sonar's diagrams.
    const struct
    {
        TabAlgoStructureCommonOverviewGui* pPage;
        std::vector<T_BOOL*> bytes;
    } levels[] = {
        {tab->mainPage(),
         {&ps->psGps->bActive, &ps->psPelmaron->bActive, &ps->bActive, &ps->bActive, &S->bActive, &ps->bActive,
          &ps->bActive, &ps->bActive, &ps->bActive, &ps->bActive, &ps->bActive, &ps->bActive, &ps->bActive,
          &ps->bActive, &ps->bActive, &ps->bActive}},
        {sonar->mainPage(),
         {&S->psPreprocFilterbank->bActive, &S->psReceiveBeamformer->bActive, &S->psMchCorr->bActive,
          &S->psDetection->bActive, &S->psTracking->bActive, &S->psMctrlUnit->bActive, &S->psSignalGeneration->bActive,
          &S->psSynthesisFilterbank->bActive, &S->psOutputNormalization->bActive}},
    };
    for (const auto& l : levels)
    {
        const QList<TovixGuiCommonOverviewCheckBox*> boxes = l.pPage->findChildren<TovixGuiCommonOverviewCheckBox*>();
        ASSERT_EQ(size_t(boxes.size()), l.bytes.size());
        for (size_t i = 0; i < l.bytes.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(boxes[int(i)]->flag(), l.bytes[i]);
            *l.bytes[i] = 1;
            boxes[int(i)]->updateValue();
            boxes[int(i)]->click();
            EXPECT_EQ(*l.bytes[i], 0);
            boxes[int(i)]->click();
            EXPECT_EQ(*l.bytes[i], 1);
        }
    }

    // The sonar's pointer to its tab lives as long as the tab.
    EXPECT_EQ(S->pTabSonar, static_cast<void*>(sonar));
    delete sonar;
    EXPECT_EQ(S->pTabSonar, nullptr);
}

// The underwater communication with both branches joins the family: its
// tab last in the family's tab, its "On" boxes on the branches' switches,
// its processing hooks reached through the window, its file registered
// with the live switches.
TEST_F(MainWindow, UnderwaterCommunicationJoinsTheFamily)
{
    std::string modem;
    for (const char* pcSet : {"Sending", "Receiving"})
        for (const char* pcPair : {"fBandStart# = 2000", "fBandEnd# = 6000", "iHopping# = 8",
                                   "iSourceBufferPackageLength# = 8", "iDatarate# = 500", "cSignalForm# = s",
                                   "cWindowing# = h", "fWindowingConstant# = 0.2", "iPackageDataLength# = 32",
                                   "cChirpType# = l", "iChirpLength# = 64", "fChirpStart# = 5000", "fChirpEnd# = 6000",
                                   "bParityCheck# = true", "bSetMessageEndMarker# = true"})
            modem += QString::fromLatin1(pcPair).replace('#', QLatin1String(pcSet)).toStdString() + "\n";
    moreFiles = {
        {"uwsigpro.ini", "SonarSignalProcessingActive = true\nbUnderwaterCommunicationEnabled = true\n"},
        {"sonar_processing_underwatercommunication.ini",
         "bUnderwaterSpeechCommEnabled = true\nbAnalogCommEnabled = false\nbMadCommEnabled = false\n"
         "bUnderwaterDataCommEnabled = true\n"},
        {"sonar_processing_underwater_data_comm.ini", modem}};
    ASSERT_TRUE(start("fSampleRate = 16000\niFrameshift = 64\niNumStdMicIn = 1\niNumStdLspOut = 2\niNumHydIn = 1\n"
                      "iNumProjOut = 1\nbUwsigproEnabled = true\n",
                      kGuiIni, false));
    auto* tab = qobject_cast<TabAlgStructTovixUwsigpro*>(window->tab(TovixGuiPc::TAB_UWSIGPRO));
    ASSERT_NE(tab, nullptr);
    tTovixAlgCoreUwsigpro* ps = core->core->psUwsigpro;
    tTovixAlgCoreUnderwaterCommunication* psComm = ps->psUnderwaterCommunication;
    ASSERT_NE(psComm, nullptr);
    ASSERT_NE(psComm->psSpeechComm, nullptr);
    ASSERT_NE(psComm->psDataComm, nullptr);
    auto* comm = qobject_cast<TabAlgStructTovixUnderwaterCommunication*>(tab->communicationTab());
    ASSERT_NE(comm, nullptr);
    EXPECT_EQ(tab->tabs()->indexOf(comm), tab->tabs()->count() - 1);
    EXPECT_EQ(tab->tabs()->tabText(tab->tabs()->count() - 1), QStringLiteral("Underwater communication"));
    QStringList pages;
    for (int i = 0; i < comm->pages()->count(); ++i)
        pages << comm->pages()->tabText(i);
    EXPECT_EQ(pages, QStringList({"Main", "Speech communication", "Data communication"}));
    ASSERT_NE(comm->dataPage(), nullptr);

    // The family's block opens the tab; the boxes of the node's diagram
    // switch the branches.
    const QList<TovixGuiCommonOverviewPushButton*> familyButtons =
        tab->mainPage()->findChildren<TovixGuiCommonOverviewPushButton*>();
    bool bBlockOpensTab = false;
    for (TovixGuiCommonOverviewPushButton* b : familyButtons)
        bBlockOpensTab = bBlockOpensTab || (b->pTargetPage == comm && b->isEnabled());
    EXPECT_TRUE(bBlockOpensTab);
    const QList<TovixGuiCommonOverviewCheckBox*> boxes =
        comm->overview()->findChildren<TovixGuiCommonOverviewCheckBox*>();
    T_BOOL* const apbBranches[] = {&psComm->psSpeechComm->bUnderwaterSpeechCommActive, &psComm->psDataComm->bActive};
    ASSERT_EQ(boxes.size(), 2);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(boxes[i]->flag(), apbBranches[i]);
        EXPECT_TRUE(boxes[i]->isEnabled());
        *apbBranches[i] = 1;
        boxes[i]->updateValue();
        boxes[i]->click();
        EXPECT_EQ(*apbBranches[i], 0);
        boxes[i]->click();
        EXPECT_EQ(*apbBranches[i], 1);
    }

    // Start and stop through the window reach the data modem's page.
    EXPECT_FALSE(comm->dataPage()->displayTimer()->isActive());
    window->onProcessingStarted();
    EXPECT_TRUE(comm->dataPage()->displayTimer()->isActive());
    comm->dataPage()->sentLabel()->setText(QStringLiteral("x"));
    window->onProcessingStopped();
    EXPECT_FALSE(comm->dataPage()->displayTimer()->isActive());
    EXPECT_NE(comm->dataPage()->sentLabel()->text(), QStringLiteral("x"));

    // The family's parameter object holds the node's, whose file is
    // registered and follows the live switches.
    // (The family's object alone: the root's would build plot categories.)
    std::unique_ptr<TovixAlgstructUwsigpro> params(new TovixAlgstructUwsigpro(ps));
    ASSERT_NE(params->communication(), nullptr);
    QString text;
    int iEntries = 0;
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (getIniFileName(e) == QLatin1String("sonar_processing_underwatercommunication.ini"))
        {
            ++iEntries;
            EXPECT_EQ(e->object, params->communication());
            text = getIniFileText(e);
        }
    EXPECT_EQ(iEntries, 1);
    EXPECT_TRUE(text.contains(QRegularExpression("bUnderwaterDataCommActive\\s*= true")));
    boxes[1]->click();
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (getIniFileName(e) == QLatin1String("sonar_processing_underwatercommunication.ini"))
            text = getIniFileText(e);
    EXPECT_TRUE(text.contains(QRegularExpression("bUnderwaterDataCommActive\\s*= false")));
}

// The shortcut boxes write the module's bActive byte at once.
TEST_F(MainWindow, ShortcutBoxesSwitchTheirModules)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    QList<TovixGuiCheckBox*> boxes = window->shortcutsGroup()->findChildren<TovixGuiCheckBox*>();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0]->flag(), &core->core->psMixer->bActive);
    EXPECT_TRUE(boxes[0]->isChecked());
    boxes[0]->click();
    EXPECT_EQ(core->core->psMixer->bActive, 0);
    QPushButton* mixer = window->shortcutsGroup()->findChild<QPushButton*>();
    mixer->click();
    EXPECT_EQ(window->algorithmicTabWidget()->currentWidget(), window->tab(TovixGuiPc::TAB_MIXER));
}

// Each family tab gets its module from the core record.
TEST_F(MainWindow, FamilyTabsGetTheirModules)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_SPEECHENH]->pvModule, core->core->psSpeechenh);
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_MIXER]->pvModule, core->core->psMixer);
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_IOMANAGER]->pvModule, nullptr);
}

// The program's window builds a family's tab when it is first shown or
// asked for, in the place of its empty page: until then refreshes pass it
// by; built while processing runs, it is started like the others.
TEST_F(MainWindow, FamilyTabsAreBuiltWhenFirstShown)
{
    TovixGuiMain::setMainWindowFactory([this](TovixGuiMain* controller) -> QWidget* {
        TovixGuiPc* pWindow = new TovixGuiPc(controller, controller->settings());
        pWindow->setIoManagerFallback(io.get());
        pWindow->setFamilyTabsBuiltWhenShown(true);
        pWindow->buildMainWindow();
        return pWindow;
    });
    ASSERT_TRUE(start(kSpeechAndMixer));
    const QStringList titles = algorithmicTitles();
    EXPECT_EQ(titles, QStringList({"Main", "IO manager", "Speech enhancement", "Mixer and amplifier simulation"}));
    EXPECT_FALSE(window->isTabBuilt(TovixGuiPc::TAB_SPEECHENH));
    EXPECT_FALSE(window->isTabBuilt(TovixGuiPc::TAB_MIXER));
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_SPEECHENH], nullptr);
    TovixAlgCoreNotifyGui("Tovix.Algcore.Speechenh.Icc");
    drain();
    window->onProcessingStarted();
    // Shown through the tab tree: built at its place, current, started.
    TovixTabWidget* alg = window->algorithmicTabWidget();
    alg->setCurrentIndex(2);
    ASSERT_TRUE(window->isTabBuilt(TovixGuiPc::TAB_SPEECHENH));
    StubTab* pSpeech = g_stubs[TovixGuiPc::TAB_SPEECHENH];
    ASSERT_NE(pSpeech, nullptr);
    EXPECT_EQ(pSpeech->pvModule, core->core->psSpeechenh);
    EXPECT_EQ(alg->widget(2), pSpeech);
    EXPECT_EQ(alg->currentWidget(), pSpeech);
    EXPECT_EQ(algorithmicTitles(), titles);
    EXPECT_EQ(pSpeech->calls, QStringList({"start"}));
    TovixAlgCoreNotifyGui("Tovix.Algcore.Speechenh.Icc");
    drain();
    EXPECT_EQ(pSpeech->calls, QStringList({"start", "update Icc"}));
    // Asked for by the window's own switch: built once, then the same.
    EXPECT_FALSE(window->isTabBuilt(TovixGuiPc::TAB_MIXER));
    window->switchToTabMixerAmpsim();
    ASSERT_NE(g_stubs[TovixGuiPc::TAB_MIXER], nullptr);
    EXPECT_EQ(alg->currentWidget(), g_stubs[TovixGuiPc::TAB_MIXER]);
    EXPECT_EQ(window->tab(TovixGuiPc::TAB_MIXER), g_stubs[TovixGuiPc::TAB_MIXER]);
    EXPECT_EQ(alg->count(), 4);
    window->onProcessingStopped();
}

// Without a tab of its own the family still gets its page with its title.
TEST_F(MainWindow, FamiliesWithoutTabsGetPlainPages)
{
    for (int t = 0; t < TovixGuiPc::NUM_TABS; ++t)
        TovixGuiPc::setTabFactory(t, [](const TovixGuiPc::TabContext&) -> QWidget* { return nullptr; });
    ASSERT_TRUE(start(kSpeechAndMixer, kGuiIni, false));
    EXPECT_EQ(algorithmicTitles(),
              QStringList({"Main", "IO manager", "Speech enhancement", "Mixer and amplifier simulation"}));
    MessageCapture capture;
    TovixAlgCoreNotifyGui("Tovix.Algcore.Speechenh.Icc");
    drain();
    EXPECT_TRUE(capture.entries().empty());
}

// A posted module path reaches the tab that owns it, without the product
// word and the family key; paths of families without refreshes, and of tabs
// that were not built, are dropped silently.
// The program's own registration makes the "IO manager" tab the I/O tab:
// its core block leads back to the main overview.
TEST_F(MainWindow, IoManagerTabIsTheIoTab)
{
    installPcMainWindow();
    SetUp();  // the fixture's window factory again, with its I/O manager
    ASSERT_TRUE(start("iNumAudioIn = 2\n", kGuiIni, false));
    IOManagerGui* pIo = qobject_cast<IOManagerGui*>(window->tab(TovixGuiPc::TAB_IOMANAGER));
    ASSERT_NE(pIo, nullptr);
    TovixTabWidget* alg = window->algorithmicTabWidget();
    EXPECT_EQ(alg->tabText(alg->indexOf(pIo)), QString("IO manager"));
    alg->setCurrentWidget(pIo);
    for (TovixGuiCommonOverviewPushButton* b : pIo->mainPage()->pushButtons())
    {
        if (b->qWideText == QString("Algorithmic\ncore"))
            b->click();
    }
    EXPECT_EQ(alg->currentIndex(), 0);
    // A request for an I/O path reaches the tab without effect here.
    window->handleGuiUpdateRequest("IOManager.FILE.FILECalibpower");
}

TEST_F(MainWindow, RequestsReachTheTabThatOwnsThem)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    struct Case
    {
        const char* request;
        int tab;  // -1: no tab gets it
        const char* rest;
    };
    const Case cases[] = {
        {"Tovix.Algcore.Speechenh.Icc", TovixGuiPc::TAB_SPEECHENH, "Icc"},
        {"Tovix.Algcore.Speechenh.Icc.Postproc", TovixGuiPc::TAB_SPEECHENH, "Icc.Postproc"},
        {"Tovix.Algcore.Speechenh", TovixGuiPc::TAB_SPEECHENH, ""},
        {"Tovix.IOManager.MapperIn", TovixGuiPc::TAB_IOMANAGER, "MapperIn"},
        {"Tovix.Algcore.Mixer.Gain", -1, ""},
        {"Tovix.Algcore.Syssim.Room", -1, ""},
        {"Tovix.Algcore.Nothing.Here", -1, ""},
        {"Tovix.Exo.Window", -1, ""},
        {"Tovix.Connections.Gps", -1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.request);
        for (StubTab* s : g_stubs)
            if (s)
                s->calls.clear();
        MessageCapture capture;
        TovixAlgCoreNotifyGui(c.request);
        drain();
        for (int t = 0; t < TovixGuiPc::NUM_TABS; ++t)
        {
            if (!g_stubs[t])
                continue;
            EXPECT_EQ(g_stubs[t]->calls, t == c.tab ? QStringList({QString("update ") + c.rest}) : QStringList())
                << "tab " << t;
        }
        EXPECT_TRUE(capture.entries().empty());
    }
}

TEST_F(MainWindow, AnUnknownReceiverIsReported)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    MessageCapture capture;
    TovixAlgCoreNotifyGui("Tovix.Foo.Bar.Baz");
    drain();
    ASSERT_EQ(capture.entries().size(), 2u);
    EXPECT_EQ(capture.entries()[0].text, "Unhandled GUI update request");
    EXPECT_EQ(capture.entries()[0].level, TOVIX_MESSAGE_WARNING);
    EXPECT_EQ(capture.entries()[1].text, "Bar.Baz");
    EXPECT_EQ(capture.entries()[1].level, TOVIX_MESSAGE_WARNING);
}

// The buttons only post requests; they change when the outcome comes back.
TEST_F(MainWindow, ButtonsPostRequestsAndFollowTheOutcome)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    QPushButton* start = window->startButton();
    QPushButton* stop = window->stopButton();
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    start->click();
    drain();
    EXPECT_EQ(system, QStringList({"Start"}));
    EXPECT_TRUE(start->isEnabled());

    gui->processingStarted();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_SPEECHENH]->calls, QStringList({"start"}));
    EXPECT_TRUE(g_stubs[TovixGuiPc::TAB_MIXER]->calls.isEmpty());  // the mixer has no start hook

    stop->click();
    drain();
    EXPECT_EQ(system, QStringList({"Start", "Stop"}));
    gui->processingStopped();
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_SPEECHENH]->calls, QStringList({"start", "stop"}));

    gui->disableProcessingControls();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());

    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == "Exit")
            b->click();
    drain();
    EXPECT_EQ(system, QStringList({"Start", "Stop", "Exit"}));
}

TEST_F(MainWindow, ClosingTheWindowPostsExitAndLeavesItOpen)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    drain();
    EXPECT_EQ(system, QStringList({"Exit"}));
}

TEST_F(MainWindow, AFailedCoreShowsOnlyTheMessages)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    gui->requestState(5, true, nullptr);
    core->core->iInitResult = 1;
    ASSERT_TRUE(build());
    EXPECT_EQ(algorithmicTitles(), QStringList());
    EXPECT_EQ(visualizationTitles(), QStringList({"Messages"}));
    EXPECT_FALSE(window->startButton()->isEnabled());
    EXPECT_EQ(window->mainTab(), nullptr);
    // The column still follows the enable flags; its buttons switch to nothing.
    ASSERT_NE(window->shortcutsGroup(), nullptr);
    window->shortcutsGroup()->findChild<QPushButton*>()->click();
    gui->requestState(5, true, nullptr);
    core->core->iInitResult = 0;
}

// The measurements-and-recordings tab in the window: processing start
// enables its recording buttons, a recording started with them runs in the
// real recordings module, and the module's own update requests, routed by
// the window, make the buttons follow the recording state.
TEST_F(MainWindow, RecordingTabFollowsTheRecordingsThroughTheWindowsRouting)
{
    ASSERT_TRUE(start(std::string(kSpeechOnly) + "bMeasrecEnabled = true\n", kGuiIni, false));
    tTovixAlgCore* c = core->core.get();
    // The recordings go to the test's folder while it runs.
    static char recordings[TOVIX_TEXT_SIZE];
    std::snprintf(recordings, sizeof recordings, "%s", core->folder.c_str());
    struct Path
    {
        char** slot;
        char* saved;
        ~Path() { *slot = saved; }
    } path{&TovixAlgCoreGetGlobals()->pcRecordingsPath, TovixAlgCoreGetGlobals()->pcRecordingsPath};
    TovixAlgCoreGetGlobals()->pcRecordingsPath = recordings;
    c->psMeasrec = TovixAlgCoreMeasrecInit(c->psMemManagement, c->psProfiler, c);
    ASSERT_NE(c->psMeasrec, nullptr);
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_MEASREC, [](const TovixGuiPc::TabContext& k) -> QWidget* {
        return new TabAlgoStructureTovixMeasrec(k.psCore, k.pParentTovixWidget, k.pParent);
    });
    ASSERT_TRUE(rebuild());
    auto* family = qobject_cast<TabAlgoStructureTovixMeasrec*>(window->tab(TovixGuiPc::TAB_MEASREC));
    ASSERT_NE(family, nullptr);
    EXPECT_TRUE(algorithmicTitles().contains("Measurements and recordings"));
    TabAlgoStructureTovixMeasrecRec* page = family->recordingPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->startButton()->isEnabled());
    window->onProcessingStarted();
    ASSERT_TRUE(page->startButton()->isEnabled());
    QTest::mouseClick(page->startButton(), Qt::LeftButton);
    tTovixAlgCoreMeasrecRec* rec = c->psMeasrec->psRec;
    TovixAlgCoreMeasrecRecProcess(rec);  // the start job runs here (no pool)
    ASSERT_TRUE(TovixAlgCoreFlagLoad(&rec->bRecording));
    EXPECT_FALSE(page->stopButton()->isEnabled());
    drain();  // "Tovix.Algcore.Measrec.Rec" reaches the page
    EXPECT_TRUE(page->stopButton()->isEnabled());
    EXPECT_FALSE(page->internalPage()->isEnabled());
    QTest::mouseClick(page->stopButton(), Qt::LeftButton);
    TovixAlgCoreMeasrecRecProcess(rec);  // the finishing job
    drain();
    EXPECT_TRUE(page->startButton()->isEnabled());
    EXPECT_FALSE(page->stopButton()->isEnabled());
    window->onProcessingStopped();
    EXPECT_FALSE(page->startButton()->isEnabled());
}

// The hardware-test tab over the real module: its start button follows the
// processing, a test runs over a loopback of the core's rows (microphone 0
// hears loudspeaker 0 one frame later, microphone 1 nothing), and the
// evaluation's request reaches the tab through the window's routing, which
// colours the parts.
TEST_F(MainWindow, HardwareTestResultsArriveThroughTheWindowsRouting)
{
    ASSERT_TRUE(start("iNumStdMicIn = 2\niNumStdLspOut = 1\nbHwTestEnabled = true\n", kGuiIni, false));
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_HWTEST, [](const TovixGuiPc::TabContext& k) -> QWidget* {
        return new TabAlgoStructureTovixHwtest(static_cast<tTovixAlgCoreHwtest*>(k.pvModule), k.pParentTovixWidget,
                                               k.pParent);
    });
    ASSERT_TRUE(rebuild());
    auto* tab = qobject_cast<TabAlgoStructureTovixHwtest*>(window->tab(TovixGuiPc::TAB_HWTEST));
    ASSERT_NE(tab, nullptr);
    tTovixAlgCore* c = core->core.get();
    tTovixAlgCoreHwtest* ps = c->psHwtest;
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(tab->startButton()->isEnabled());
    window->onProcessingStarted();
    ASSERT_TRUE(tab->startButton()->isEnabled());
    tab->setDur(0.1);
    QTest::mouseClick(tab->startButton(), Qt::LeftButton);
    ASSERT_EQ(ps->iFrameCounter, 0);
    const tTovixAlgCoreMainSignals& s = c->sMainSignals;
    const int F = c->sMainParams.iFrameshift;
    std::vector<float> previous(size_t(F), 0.0f);
    for (int n = 0; n < 10000 && ps->iFrameCounter != -1; ++n)
    {
        for (int k = 0; k < F; ++k)
        {
            s.ppfStdMicIn[0][k] = 0.5f * previous[size_t(k)];
            s.ppfStdMicIn[1][k] = 0.0f;
        }
        TovixAlgCoreProcess(c);
        previous.assign(s.ppfStdLspOut[0], s.ppfStdLspOut[0] + F);
    }
    ASSERT_EQ(ps->iFrameCounter, -1);
    EXPECT_FALSE(tab->startButton()->isEnabled());
    drain();  // "Tovix.Algcore.Hwtest" reaches the tab
    EXPECT_TRUE(tab->startButton()->isEnabled());
    EXPECT_EQ(tab->micButtons()[0]->styleSheet(), TabAlgoStructureTovixHwtest::greenStyle());
    EXPECT_EQ(tab->micButtons()[1]->styleSheet(), TabAlgoStructureTovixHwtest::redStyle());
    EXPECT_EQ(tab->lspButtons()[0]->styleSheet(), TabAlgoStructureTovixHwtest::greenStyle());
    EXPECT_EQ(tab->delayEdit(0, 0)->text(), QString::number(double(float(F / double(c->sMainParams.fSampleRate)))));
    window->onProcessingStopped();
    EXPECT_FALSE(tab->startButton()->isEnabled());
}

// The measurement group offers what the measurement module has switched on.
TEST_F(MainWindow, MeasurementButtonsFollowTheMeasurementModule)
{
    ASSERT_TRUE(start(kSpeechOnly));
    tTovixAlgCoreMeasrec measrec = {};
    tTovixAlgCore* c = core->core.get();
    // The core frees only what it made: the stand-in module is taken back
    // however the test ends.
    struct TakeBack
    {
        tTovixAlgCore* c;
        ~TakeBack()
        {
            c->psMeasrec = nullptr;
            c->sMainParams.bMeasrecEnabled = 0;
        }
    } takeBack{c};
    struct Case
    {
        T_BOOL measurements, recordings;
        QStringList buttons;
    };
    const Case cases[] = {{1, 0, {"&Measurements"}}, {0, 1, {"&Recordings"}}, {1, 1, {"&Measurements", "&Recordings"}},
                          {0, 0, {}}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.buttons.join(" ").toStdString());
        gui->requestState(5, true, nullptr);
        measrec.bMeasurementEnabled = k.measurements;
        measrec.bRecordingEnabled = k.recordings;
        c->psMeasrec = &measrec;
        c->sMainParams.bMeasrecEnabled = 1;
        ASSERT_TRUE(build());
        EXPECT_TRUE(algorithmicTitles().contains("Measurements and recordings"));
        QGroupBox* group = nullptr;
        for (QGroupBox* g : window->controlColumn()->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
            if (g->title() == "Meas. and record.")
                group = g;
        ASSERT_EQ(group != nullptr, !k.buttons.isEmpty());
        if (!group)
            continue;
        QStringList texts;
        for (QPushButton* b : group->findChildren<QPushButton*>())
            texts << b->text();
        EXPECT_EQ(texts, k.buttons);
        g_stubs[TovixGuiPc::TAB_MEASREC]->calls.clear();
        group->findChildren<QPushButton*>().last()->click();
        EXPECT_EQ(window->algorithmicTabWidget()->currentWidget(), window->tab(TovixGuiPc::TAB_MEASREC));
        EXPECT_EQ(g_stubs[TovixGuiPc::TAB_MEASREC]->calls,
                  QStringList({k.recordings ? "recordings" : "measurements"}));
    }
    gui->requestState(5, true, nullptr);
}

TEST_F(MainWindow, VisualizationPagesFollowTheGuiSettings)
{
    ASSERT_TRUE(start(kSpeechOnly, std::string(kGuiIni) + "bConsoleTabEnabled = true\n"));
    EXPECT_EQ(visualizationTitles(),
              QStringList({"Plotter", "Memory management", "Complexity profiler", "Console", "Messages"}));
    EXPECT_EQ(currentMessageTab, window->messageTab());
}

// The central widget takes the style sheet gui.ini names; a file that cannot
// be read (missing, or a folder) leaves the built-in sheet with a warning.
TEST_F(MainWindow, StyleSheetComesFromTheFileGuiIniNames)
{
    QTemporaryDir dir;
    const QString qSheet = dir.filePath("blue sheet.qss");
    QFile file(qSheet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("QGroupBox { border: 3px solid blue; }\n");
    file.close();
    const std::string line = "pcLayoutFileName = \"" + qSheet.toStdString() + "\"\n";
    ASSERT_TRUE(start(kSpeechOnly, std::string(kGuiIni) + line));
    EXPECT_EQ(window->centralWidget()->styleSheet(), QString("QGroupBox { border: 3px solid blue; }\n"));

    for (const QString& qBad : {dir.filePath("missing.qss"), dir.path()})
    {
        SCOPED_TRACE(qBad.toStdString());
        finish();
        tovixGuiLayout.setDefaults();
        MessageCapture capture;
        ASSERT_TRUE(start(kSpeechOnly, std::string(kGuiIni) + "pcLayoutFileName = \"" + qBad.toStdString() + "\"\n"));
        EXPECT_TRUE(window->centralWidget()->styleSheet().contains("#B7CBD8"));
        bool bWarned = false;
        for (const auto& entry : capture.entries())
            bWarned |= entry.level == TOVIX_MESSAGE_WARNING &&
                       entry.text == "GUI: The style sheet " + qBad.toStdString() + " cannot be read, using the built-in one.";
        EXPECT_TRUE(bWarned);
    }
}

// The start page: the settings' choice when that page exists, else the first
// page; the messages after an error.
TEST_F(MainWindow, StartPageFollowsTheSettings)
{
    struct Case
    {
        const char* gui;
        const char* page;
    };
    const Case cases[] = {
        {"bConsoleTabEnabled = true\nqActiveVisuTabAtStartup = console\n", "Console"},
        {"bConsoleTabEnabled = false\nqActiveVisuTabAtStartup = console\n", "Plotter"},
        {"bConsoleTabEnabled = true\nqActiveVisuTabAtStartup = plotter\n", "Plotter"},
        {"bPlotterEnabled = false\nqActiveVisuTabAtStartup = plotter\n", "Memory management"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gui);
        ASSERT_TRUE(start(kSpeechOnly, std::string(kGuiIni) + c.gui));
        TovixTabWidget* visu = window->visualizationTabWidget();
        const QString expected = TovixAlgCoreErrorMessagesOccurred() ? QString("Messages") : QString(c.page);
        EXPECT_EQ(visu->tabText(visu->currentIndex()), expected);
        finish();
    }
}

// Blocks of the Main diagram and the switch slots bring pages to the front.
TEST_F(MainWindow, BlocksAndSwitchSlotsShowTheirPages)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    TovixTabWidget* alg = window->algorithmicTabWidget();
    window->mainTab()->block(18)->click();  // speech enhancement
    EXPECT_EQ(alg->currentWidget(), window->tab(TovixGuiPc::TAB_SPEECHENH));
    window->switchToTabMainProcessing();
    EXPECT_EQ(alg->currentIndex(), 0);

    // Slots by name, as the Main tab's blocks reach them.
    struct Case
    {
        const char* slot;
        const char* call;
    };
    const Case cases[] = {
        {"switchToTabInputsHydro", "in 2"},
        {"switchToTabInputsStandardMic", "in 2"},
        {"switchToTabInputsAuxMic", "in 6"},
        {"switchToTabInputsMed", "in 7"},
        {"switchToTabOutputsStandardLoudspeaker", "out 5"},
        {"switchToTabOutputsAuxLoudspeaker", "out 6"},
        {"switchToTabOutputsMic", "out 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        g_stubs[TovixGuiPc::TAB_IOMANAGER]->calls.clear();
        window->switchToTabMainProcessing();
        ASSERT_TRUE(QMetaObject::invokeMethod(window, c.slot, Qt::DirectConnection));
        EXPECT_EQ(alg->currentWidget(), window->tab(TovixGuiPc::TAB_IOMANAGER));
        EXPECT_EQ(g_stubs[TovixGuiPc::TAB_IOMANAGER]->calls, QStringList({c.call}));
    }
    // Slots of tabs that were not built change nothing.
    window->switchToTabMainProcessing();
    window->switchToTabSyssim();
    window->switchToTabConnectionsGps();
    EXPECT_EQ(alg->currentIndex(), 0);
}

// Only the deepest page of a path on which no tab widget shows its first page
// may be undocked.
TEST_F(MainWindow, UndockFollowsTheCurrentPage)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    TovixTabWidget* alg = window->algorithmicTabWidget();
    alg->setCurrentIndex(0);
    EXPECT_FALSE(window->undockButton()->isEnabled());
    selectInnerPage(TovixGuiPc::TAB_SPEECHENH, 0);
    EXPECT_FALSE(window->undockButton()->isEnabled());
    selectInnerPage(TovixGuiPc::TAB_SPEECHENH, 2);
    EXPECT_TRUE(window->undockButton()->isEnabled());
    EXPECT_EQ(window->currentTabPath(), QList<int>({2, 2}));
    EXPECT_EQ(window->undockSource(), g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner);

    window->undockButton()->click();
    ASSERT_EQ(window->undockedWidgets().size(), 1);
    EXPECT_EQ(window->undockedWidgets()[0]->title(), QString("Page 2"));
    EXPECT_TRUE(qobject_cast<PlaceholderWidget*>(g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner->widget(2)));
    // The tab widget moved on to the page before; the placeholder itself
    // cannot be undocked.
    EXPECT_EQ(window->currentTabPath(), QList<int>({2, 1}));
    EXPECT_TRUE(window->undockButton()->isEnabled());
    g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner->setCurrentIndex(2);
    EXPECT_FALSE(window->undockButton()->isEnabled());
    EXPECT_TRUE(window->redockButton()->isEnabled());
    ASSERT_NE(window->dockWindow(), nullptr);
    EXPECT_EQ(window->dockWindow()->findChildren<QDockWidget*>().size(), 1);
}

// An undocked page is shown whole: a window of its own on the screen's free
// area, as large as the page was in its tab (as far as the screen allows)
// and at least as large as it asks for; Redock brings it back.
TEST_F(MainWindow, UndockedPageKeepsItsRoom)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    window->showNormal();
    // A page as many tabs have: a scroll area around a large content.
    QPixmap picture(900, 600);
    picture.fill(Qt::darkCyan);
    QLabel* content = new QLabel();
    content->setPixmap(picture);
    QScrollArea* page = new QScrollArea();
    page->setWidget(content);
    TovixTabWidget* inner = g_stubs[TovixGuiPc::TAB_MIXER]->inner;
    inner->addTab(page, "Picture");
    selectInnerPage(TovixGuiPc::TAB_MIXER, inner->indexOf(page));
    QApplication::processEvents();
    ASSERT_TRUE(page->isVisible());
    const QSize docked = page->size();
    ASSERT_TRUE(window->undockButton()->isEnabled());
    window->undockButton()->click();
    ASSERT_EQ(window->undockedWidgets().size(), 1);
    ASSERT_EQ(window->undockedWidgets()[0]->page(), page);
    QApplication::processEvents();

    QWidget* pageWindow = page->window();
    ASSERT_NE(pageWindow, window);
    EXPECT_TRUE(pageWindow->isVisible());
    const QRect free = window->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(pageWindow->frameGeometry()));
    EXPECT_TRUE(page->isVisible());
    const QSize around = pageWindow->frameGeometry().size() - page->size();
    EXPECT_GE(page->width(), std::min(docked.width(), free.width() - around.width()));
    EXPECT_GE(page->height(), std::min(docked.height(), free.height() - around.height()));
    EXPECT_GE(page->width(), page->sizeHint().width());
    EXPECT_GE(page->height(), page->sizeHint().height());

    window->redockButton()->click();
    EXPECT_EQ(page->window(), window);
    EXPECT_EQ(inner->widget(inner->count() - 1), page);
}

TEST_F(MainWindow, RedockAllReturnsEveryPageAndRemovesTheDockArea)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    EXPECT_EQ(window->dockGroup(), nullptr);  // nothing to restore: no dock area
    EXPECT_FALSE(window->redockButton()->isEnabled());
    selectInnerPage(TovixGuiPc::TAB_SPEECHENH, 1);
    window->undockButton()->click();
    selectInnerPage(TovixGuiPc::TAB_MIXER, 2);
    window->undockButton()->click();
    ASSERT_EQ(window->undockedWidgets().size(), 2);
    QWidget* speechPage = window->undockedWidgets()[0]->page();
    QWidget* mixerPage = window->undockedWidgets()[1]->page();
    QSignalSpy speechRemoved(g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner, &QTabWidget::currentChanged);

    window->redockButton()->click();
    EXPECT_TRUE(window->undockedWidgets().isEmpty());
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner->widget(1), speechPage);
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_MIXER]->inner->widget(2), mixerPage);
    EXPECT_EQ(g_stubs[TovixGuiPc::TAB_MIXER]->inner->tabText(2), QString("Page 2"));
    EXPECT_EQ(window->dockGroup(), nullptr);
    EXPECT_EQ(window->dockWindow(), nullptr);
    EXPECT_FALSE(window->redockButton()->isEnabled());
    EXPECT_TRUE(window->findChildren<PlaceholderWidget*>().isEmpty());
}

// A page goes back where its placeholder stands, even after the user moved
// the tabs of its tab widget.
TEST_F(MainWindow, RedockFindsThePlaceholderAfterTabsMoved)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    TovixTabWidget* inner = g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner;
    selectInnerPage(TovixGuiPc::TAB_SPEECHENH, 1);
    window->undockButton()->click();
    QWidget* page = window->undockedWidgets()[0]->page();
    inner->tabBar()->moveTab(1, 2);  // placeholder now third
    inner->tabBar()->moveTab(0, 1);
    ASSERT_TRUE(qobject_cast<PlaceholderWidget*>(inner->widget(2)));
    window->undockedWidgets()[0]->findChild<QPushButton*>()->click();  // the holder's own "Redock"
    EXPECT_EQ(inner->count(), 3);
    EXPECT_EQ(inner->widget(2), page);
    EXPECT_EQ(inner->tabText(2), QString("Page 1"));
    EXPECT_TRUE(window->findChildren<PlaceholderWidget*>().isEmpty());
}

// Undocked pages, the window size and the splitters come back in the next
// window; entries that no longer lead to a page are skipped.
TEST_F(MainWindow, WindowSettingsRestoreUndockedPages)
{
    ASSERT_TRUE(start(kSpeechAndMixer));
    selectInnerPage(TovixGuiPc::TAB_SPEECHENH, 2);
    window->undockButton()->click();
    window->showNormal();
    window->resize(1300, 900);
    ASSERT_TRUE(rebuild());

    ASSERT_EQ(window->undockedWidgets().size(), 1);
    EXPECT_EQ(window->undockedWidgets()[0]->title(), QString("Page 2"));
    EXPECT_EQ(window->undockedWidgets()[0]->tabPath(), QList<QVariant>({2, 2}));
    EXPECT_TRUE(qobject_cast<PlaceholderWidget*>(g_stubs[TovixGuiPc::TAB_SPEECHENH]->inner->widget(2)));
    EXPECT_TRUE(window->redockButton()->isEnabled());

    // Written by the shut-down of the second window: one undocked page.
    gui->requestState(5, true, nullptr);
    QSettings saved(QString::fromStdString(core->folder) + "window_settings_main.ini", QSettings::IniFormat);
    EXPECT_EQ(saved.value("NUM_UNDOCKED_WIDGETS").toInt(), 1);
    EXPECT_EQ(saved.value("UNDOCKED_WIDGETS_0").toList().size(), 2);
    EXPECT_TRUE(saved.contains("SPLITTER_HOR"));
    EXPECT_TRUE(saved.contains("DOCK_LOCATIONS"));

    // Entries that lead nowhere, or to a tab holding a tab widget, are
    // skipped; a small size is raised to the minimum.
    saved.setValue("NUM_UNDOCKED_WIDGETS", 4);
    saved.setValue("UNDOCKED_WIDGETS_0", QVariantList({9, 9}));
    saved.setValue("UNDOCKED_WIDGETS_1", QVariantList({3, 1}));
    saved.setValue("UNDOCKED_WIDGETS_2", QVariantList({}));
    saved.setValue("UNDOCKED_WIDGETS_3", QVariantList({3, 7, 1}));
    saved.setValue("SIZE", QSize(640, 480));
    saved.setValue("MAXIMIZED", false);
    saved.sync();
    ASSERT_TRUE(build());
    ASSERT_EQ(window->undockedWidgets().size(), 1);
    EXPECT_EQ(window->undockedWidgets()[0]->tabPath(), QList<QVariant>({3, 1}));
    EXPECT_TRUE(qobject_cast<PlaceholderWidget*>(g_stubs[TovixGuiPc::TAB_MIXER]->inner->widget(1)));
    EXPECT_GE(window->width(), 1200);
    EXPECT_GE(window->height(), 800);
}

namespace {
std::atomic<int> g_framesRun{0};
void countFrames(tTovixAlgCore*) { g_framesRun.fetch_add(1); }

// The file page of the real I/O manager tab, which plays the master.
IOFileGui* masterFilePage(TovixGuiPc* window)
{
    IOManagerGui* pIo = qobject_cast<IOManagerGui*>(window->tab(TovixGuiPc::TAB_IOMANAGER));
    return pIo ? qobject_cast<IOFileGui*>(pIo->devicePages().value(0)) : nullptr;
}
} // namespace

// With the file device as master, the "Simulation control" group and the
// file page of the I/O manager tab mirror each other whichever side is
// used: stepwise mode and time simulation exclude each other in both, and
// every change crosses over exactly once.
TEST_F(MainWindow, SimulationControlAndTheFilePageFollowEachOther)
{
    fileMaster = true;
    ASSERT_TRUE(start(kSpeechOnly));
    EXPECT_EQ(columnTitles(),
              QStringList({"ZEL", "Processing control", "Simulation control", "GUI control", "App. control"}));
    IOFileGui* page = masterFilePage(window);
    ASSERT_NE(page, nullptr);
    IOFile* file = dynamic_cast<IOFile*>(io->master());
    ASSERT_NE(file, nullptr);
    IOManagerGui* pIo = qobject_cast<IOManagerGui*>(window->tab(TovixGuiPc::TAB_IOMANAGER));
    QSignalSpy stepSignals(pIo, &IOManagerGui::stepControlEnabled);
    QSignalSpy timeSignals(pIo, &IOManagerGui::stepTimeSimEnabled);

    QCheckBox* winStep = window->fileStepBox();
    QCheckBox* winTime = window->fileTimeBox();
    ASSERT_NE(winStep, nullptr);
    ASSERT_NE(winTime, nullptr);
    struct Case
    {
        const char* name;
        QAbstractButton* box;  // clicked
        bool stepwise;
        bool timeSimulation;
        int crossings;  // reports of the file page that reach the window
    };
    const Case cases[] = {
        {"nothing yet", nullptr, false, false, 0},
        {"window: stepwise on", winStep, true, false, 1},
        {"window: time box is disabled meanwhile", winTime, true, false, 0},
        {"window: stepwise off", winStep, false, false, 1},
        {"window: time simulation on", winTime, false, true, 1},
        {"window: step box is disabled meanwhile", winStep, false, true, 0},
        {"page: time simulation off", page->timeSimulationBox(), false, false, 1},
        {"page: stepwise on", page->stepwiseBox(), true, false, 1},
        {"page: stepwise off", page->stepwiseBox(), false, false, 1},
        {"page: time simulation on", page->timeSimulationBox(), false, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        stepSignals.clear();
        timeSignals.clear();
        if (c.box)
            c.box->click();
        EXPECT_EQ(stepSignals.count() + timeSignals.count(), c.crossings);
        EXPECT_EQ(file->bStepwise != 0, c.stepwise);
        EXPECT_EQ(file->bTimeSimulation != 0, c.timeSimulation);
        for (QCheckBox* box : {winStep, page->stepwiseBox()})
        {
            EXPECT_EQ(box->isChecked(), c.stepwise);
            EXPECT_EQ(box->isEnabled(), !c.timeSimulation);
        }
        for (QCheckBox* box : {winTime, page->timeSimulationBox()})
        {
            EXPECT_EQ(box->isChecked(), c.timeSimulation);
            EXPECT_EQ(box->isEnabled(), !c.stepwise);
        }
        EXPECT_EQ(window->fileStepButton()->isEnabled(), c.stepwise);
        EXPECT_EQ(page->stepButton()->isEnabled(), c.stepwise);
        EXPECT_EQ(window->fileSpeedSlider()->isEnabled(), c.timeSimulation);
        EXPECT_EQ(window->fileSpeedLabel()->isEnabled(), c.timeSimulation);
    }

    // The slider sets the target speed through the page's spin box.
    QwtSlider* slider = window->fileSpeedSlider();
    EXPECT_DOUBLE_EQ(slider->value(), 1.0);
    slider->setValue(4.0);
    EXPECT_NEAR(slider->value(), 4.0, 0.4);  // on the slider's own steps
    EXPECT_NEAR(page->speedBox()->value(), slider->value(), 0.005);
    EXPECT_FLOAT_EQ(file->fFactorFasterThanRealtime, static_cast<float>(page->speedBox()->value()));
    slider->setValue(0.1);
    EXPECT_NEAR(file->fFactorFasterThanRealtime, slider->value(), 0.005);
}

// A window built over a file master that is already stepwise starts with
// Step enabled and time simulation locked; Step then lets exactly one frame
// through the running core per click.
TEST_F(MainWindow, StepReleasesOneFramePerClick)
{
    fileMaster = true;
    ASSERT_TRUE(start(kSpeechOnly));
    window->fileStepBox()->click();
    ASSERT_TRUE(rebuild());
    ASSERT_TRUE(window->fileStepBox()->isChecked());
    EXPECT_TRUE(window->fileStepButton()->isEnabled());
    EXPECT_FALSE(window->fileTimeBox()->isEnabled());
    EXPECT_FALSE(window->fileSpeedSlider()->isEnabled());

    g_framesRun.store(0);
    io->setCoreProcess(&countFrames);
    setRealtimeProcessing(io.get(), true);
    io->startIOs();
    ASSERT_TRUE(QTest::qWaitFor([] { return g_framesRun.load() >= 1; }, 60000));  // the first passes by itself
    int expected = g_framesRun.load();
    for (int k = 0; k < 5; ++k)
    {
        window->fileStepButton()->click();
        ++expected;
        ASSERT_TRUE(QTest::qWaitFor([&] { return g_framesRun.load() >= expected; }, 60000));
        EXPECT_EQ(g_framesRun.load(), expected);
    }
    setRealtimeProcessing(io.get(), false);
}

// Without a file master there is no "Simulation control" group.
TEST_F(MainWindow, NoSimulationControlWithoutAFileMaster)
{
    ASSERT_TRUE(start(kSpeechOnly));
    EXPECT_FALSE(columnTitles().contains("Simulation control"));
    EXPECT_EQ(window->fileStepBox(), nullptr);
    window->stepControlEnabled(true);  // reports without the group change nothing
    window->stepTimeSimEnabled(true);
    window->slotFileStep();
}

// The ICC and breathing-mask modules inside the speech enhancement get
// shortcut rows of their own between the families' rows; their boxes switch
// the modules and their buttons show the module's page of the speech
// enhancement tab.
TEST_F(MainWindow, SpeechEnhancementModulesHaveShortcutRows)
{
    struct Case
    {
        const char* name;
        const char* speechenhIni;
        QStringList shortcuts;
    };
    const Case cases[] = {
        {"neither", "", {"&Mixer"}},
        {"ICC", "bIccEnabled = true\r\n", {"&Mixer", "&ICC"}},
        {"both", "bIccEnabled = true\r\nbBreathmaskEnabled = true\r\n", {"&Mixer", "&ICC", "&Breathmask"}},
        {"breathing mask", "bBreathmaskEnabled = true\r\n", {"&Mixer", "&Breathmask"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        moreFiles = {{"speechenh.ini", c.speechenhIni}};
        ASSERT_TRUE(start(kSpeechAndMixer));
        EXPECT_EQ(shortcutLabels(), c.shortcuts);
        tTovixAlgCoreSpeechenh* se = core->core->psSpeechenh;
        ASSERT_NE(se, nullptr);
        const QList<QPushButton*> buttons = window->shortcutsGroup()->findChildren<QPushButton*>();
        const QList<TovixGuiCheckBox*> boxes = window->shortcutsGroup()->findChildren<TovixGuiCheckBox*>();
        ASSERT_EQ(boxes.size(), buttons.size());
        for (int i = 0; i < buttons.size(); ++i)
        {
            const QString label = buttons[i]->text();
            if (label == "&Mixer")
                continue;
            const bool icc = label == "&ICC";
            T_BOOL* active = icc ? &se->psIcc->bActive : &se->psBreathmask->bActive;
            EXPECT_EQ(boxes[i]->flag(), active);
            const T_BOOL before = *active;
            boxes[i]->click();
            EXPECT_NE(*active, before);
            window->algorithmicTabWidget()->setCurrentIndex(0);
            g_stubs[TovixGuiPc::TAB_SPEECHENH]->calls.clear();
            buttons[i]->click();
            EXPECT_EQ(window->algorithmicTabWidget()->currentWidget(), window->tab(TovixGuiPc::TAB_SPEECHENH));
            EXPECT_EQ(g_stubs[TovixGuiPc::TAB_SPEECHENH]->calls, QStringList({icc ? "icc" : "breathmask"}));
        }
        finish();
    }
    moreFiles = {};
}

// At the window's smallest size every group title of the control column and
// every shortcut label is shown whole, in the bold font of the style sheet,
// and no group is squeezed so that its controls lie on each other or leave
// it (the column scrolls instead).
TEST_F(MainWindow, ControlColumnTextsFit)
{
    fileMaster = true;  // with "Simulation control"
    moreFiles = {{"speechenh.ini", "bIccEnabled = true\r\n"}};
    ASSERT_TRUE(start("iNumStdMicIn = 2\niNumStdLspOut = 2\niNumAudioIn = 2\nbSpeechenhEnabled = true\n"
                      "bMixerEnabled = true\nbAudioenhEnabled = true\nbSyssimEnabled = true\nbAmbsimEnabled = true\n"
                      "bExoEnabled = true\n",
                      std::string(kGuiIni) + "bGlobalGainEnabled = true\n"));
    moreFiles = {};
    window->showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->resize(1200, 800);
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(1200, 800));
    const QStringList titles = columnTitles();
    for (const char* title : {"Processing control", "Simulation control", "Gain control", "Shortcuts", "User window"})
        EXPECT_TRUE(titles.contains(title)) << title;
    for (QGroupBox* g : window->controlColumn()->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
    {
        QStyleOptionGroupBox option;
        option.initFrom(g);
        option.text = g->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
        // The text and, after it, the margin the style leaves before it.
        EXPECT_LE(label.left() + g->fontMetrics().horizontalAdvance(g->title()) + label.left(), g->width())
            << g->title().toStdString();
    }
    EXPECT_EQ(shortcutLabels(), QStringList({"&Sys. sim.", "&Audio enh.", "&Mixer", "&ICC"}));
    QStringList faults;
    for (QGroupBox* g : window->controlColumn()->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
        faults += overlappingControls(g) + clippedTexts(g);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    {
        const QString file = reviewPicture("main_window_control_column_1200.png");
        if (!file.isEmpty())
        {
            EXPECT_TRUE(window->grab().save(file));
        }
    }
    // The rows scroll up and down, never sideways: each button lies across
    // the scroll area's view in full.
    QWidget* view = window->shortcutsGroup()->findChild<QScrollArea*>()->viewport();
    for (QPushButton* b : window->shortcutsGroup()->findChildren<QPushButton*>())
    {
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        const QRect r(b->mapTo(view, QPoint(0, 0)), b->size());
        EXPECT_GE(r.left(), 0) << b->text().toStdString();
        EXPECT_LE(r.right(), view->width() - 1) << b->text().toStdString();
    }
}

// At its first start the window takes its smallest size; the "Main"
// overview then shows every block, label and box text whole (the wide or
// the narrow one, never shortened), in a smaller font where needed.
TEST_F(MainWindow, MainOverviewTextsAreWholeAtTheFirstStart)
{
    ASSERT_TRUE(start(kEveryChannelGroup, kGuiIni, false));
    window->showNormal();
    window->resize(window->minimumSize());
    window->algorithmicTabWidget()->setCurrentIndex(0);
    QApplication::processEvents();
    TabAlgoStructureCommonOverviewGui* page = window->mainTab()->overviewPage();
    ASSERT_TRUE(page->isVisible());
    auto whole = [](const QString& shown, const QString& wide, const QString& narrow) {
        return shown == wide || shown == narrow;
    };
    for (auto* b : page->pushButtons())
        EXPECT_TRUE(whole(b->text(), b->qWideText, b->qNarrowText)) << b->text().toStdString();
    for (auto* l : page->labels())
        EXPECT_TRUE(whole(l->text(), l->qWideText, l->qNarrowText)) << l->text().toStdString();
    for (auto* c : page->checkBoxes())
        EXPECT_TRUE(whole(c->text(), c->qWideText, c->qNarrowText)) << c->text().toStdString();
}

// The visualizations take the room the tab tree does not ask for; dragging
// the splitter down gives the tab tree (deep tab levels, tall block diagrams)
// all of the window's height, with no cap below it.
TEST_F(MainWindow, TabTreeTakesTheHeightTheSplitterGivesIt)
{
    ASSERT_TRUE(start(kEveryChannelGroup, kGuiIni, false));
    window->showNormal();
    window->resize(1600, 1000);
    QApplication::processEvents();
    QSplitter* splitter = window->verticalSplitter();
    ASSERT_EQ(splitter->count(), 2);
    QWidget* algorithms = splitter->widget(0);
    QWidget* visualizations = splitter->widget(1);
    ASSERT_EQ(window->algorithmicTabWidget()->parentWidget(), algorithms);
    // The first split is the group's 550 pixels (scaled), the rest goes to
    // the visualizations.
    const int iDefault = static_cast<int>(550.0f * tovixGuiLayout.scaleFactorY());
    EXPECT_EQ(algorithms->height(), iDefault);
    EXPECT_EQ(visualizations->height(), splitter->height() - splitter->handleWidth() - iDefault);

    splitter->setSizes({splitter->height(), 0});
    QApplication::processEvents();
    EXPECT_EQ(algorithms->height(), splitter->height() - splitter->handleWidth());
    EXPECT_GT(algorithms->height(), 900);
}

TEST_F(MainWindow, GainDialSetsTheOutputGain)
{
    ASSERT_TRUE(start(kSpeechOnly, std::string(kGuiIni) + "bGlobalGainEnabled = true\n"));
    ASSERT_NE(window->gainDial(), nullptr);
    EXPECT_EQ(columnTitles(), QStringList({"ZEL", "Processing control", "Gain control", "GUI control", "App. control"}));
    EXPECT_EQ(window->gainDial()->minimum(), -60);
    EXPECT_EQ(window->gainDial()->maximum(), 60);
    EXPECT_EQ(window->gainLabel()->text(), QString("0 dB"));
    struct Case
    {
        int db;
        float gain;
        const char* text;
    };
    // 10^(dB/20) in single precision is within 2 ulp of the double value.
    const Case cases[] = {{-20, 0.1f, "-20 dB"}, {6, 1.9952623f, "6 dB"}, {0, 1.0f, "0 dB"}, {-60, 0.001f, "-60 dB"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.db);
        window->gainDial()->setValue(c.db);
        EXPECT_NEAR(io->globalGain(), c.gain, c.gain * 2.4e-7f);
        EXPECT_EQ(window->gainLabel()->text(), QString(c.text));
    }
}

TEST_F(MainWindow, NoGainControlUnlessSwitchedOn)
{
    ASSERT_TRUE(start(kSpeechOnly));
    EXPECT_EQ(window->gainDial(), nullptr);
}

TEST_F(MainWindow, ShiftClicksOnTheLogoOpenAndCloseTheTips)
{
    ASSERT_TRUE(start(kSpeechOnly));
    TovixGuiPcLogo* logo = window->findChild<TovixGuiPcLogo*>();
    ASSERT_NE(logo, nullptr);
    QTest::mouseClick(logo, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_NE(window->tatPane(), nullptr);
    EXPECT_EQ(window->horizontalSplitter()->indexOf(window->tatPane()), window->horizontalSplitter()->count() - 1);
    QTest::mouseClick(logo, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(window->tatPane(), nullptr);
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_TRUE(logo->animationTimer()->isActive());
    QTest::mouseClick(logo, Qt::LeftButton);
    EXPECT_FALSE(logo->animationTimer()->isActive());
}

TEST_F(MainWindow, FadeInEndsFullyOpaque)
{
    ASSERT_TRUE(start(kSpeechOnly));
    window->fadeIn(60);
    ASSERT_NE(window->fader(), nullptr);
    EXPECT_LT(window->windowOpacity(), 1.0);
    QTRY_COMPARE(window->fader(), static_cast<FaderWidget*>(nullptr));
    EXPECT_EQ(window->windowOpacity(), 1.0);
}

TEST_F(MainWindow, GlobalCorrectionsAddUpAndPassOnTheIncrements)
{
    ASSERT_TRUE(start(kSpeechOnly));
    QSignalSpy spy(window, &TovixGuiPc::sigPassGlobalCorr);
    window->passGlobalCorrection(1.5f, -2.0f);
    window->passGlobalCorrection(0.25f, 1.0f);
    EXPECT_EQ(window->correctionGainTotal(), 1.75f);
    EXPECT_EQ(window->correctionNoiseTotal(), -1.0f);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[1][0].toFloat(), 0.25f);
    EXPECT_EQ(spy[1][1].toFloat(), 1.0f);
}

namespace {

void saveForReview(const QImage& image, const QString& name)
{
    const QString file = reviewPicture(name);
    if (!file.isEmpty())
    {
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }
}

// A picture in the X window dump format (what xwd writes): true colour,
// 32 bits per pixel in the byte order the header names.  A null image for
// anything else.
QImage readXwd(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray data = file.readAll();
    if (data.size() < 100)
        return QImage();
    auto word = [&data](int i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(data.constData()) + 4 * i;
        return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
    };
    const quint32 headerSize = word(0), format = word(2), width = word(4), height = word(5), byteOrder = word(7),
                  bitsPerPixel = word(11), bytesPerLine = word(12), redMask = word(14), greenMask = word(15),
                  blueMask = word(16), colours = word(19);
    if (word(1) != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 ||
        width > 16384 || height > 16384)
        return QImage();
    // Servers dump depth-24 screens with 24 or 32 bits per pixel; the line
    // length tells how many bytes each pixel takes.
    const quint32 bytesPerPixel = bytesPerLine >= 4 * width ? 4 : 3;
    if (bytesPerLine < bytesPerPixel * width)
        return QImage();
    const qint64 offset = qint64(headerSize) + 12 * qint64(colours);
    if (offset + qint64(bytesPerLine) * height > data.size())
        return QImage();
    auto channel = [](quint32 pixel, quint32 mask) {
        if (!mask)
            return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        return int(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y)
        for (quint32 x = 0; x < width; ++x)
        {
            const unsigned char* p =
                reinterpret_cast<const unsigned char*>(data.constData()) + offset + y * bytesPerLine +
                bytesPerPixel * x;
            quint32 pixel = 0;
            for (quint32 b = 0; b < bytesPerPixel; ++b)
                pixel |= quint32(p[byteOrder == 0 ? b : bytesPerPixel - 1 - b]) << (8 * b);
            image.setPixel(int(x), int(y),
                           qRgb(channel(pixel, redMask), channel(pixel, greenMask), channel(pixel, blueMask)));
        }
    return image;
}

} // namespace

// Pictures of the window and of its Main page for a person to look at.
TEST_F(MainWindow, ReviewPictures)
{
    ASSERT_TRUE(start(kEveryChannelGroup, std::string(kGuiIni) + "bGlobalGainEnabled = true\n", false));
    window->showNormal();
    window->resize(1600, 1000);
    window->algorithmicTabWidget()->setCurrentIndex(0);
    QTRY_VERIFY(window->mainTab()->overviewPage()->isVisible());
    const QImage whole = window->grab().toImage();
    EXPECT_GT(colourCount(whole), 20);
    saveForReview(whole, "main_window.png");
    const QImage overview = window->mainTab()->overviewPage()->grab().toImage();
    EXPECT_GT(colourCount(overview), 20);
    saveForReview(overview, "main_window_overview.png");
}

#ifdef TOVIX_EXECUTABLE
// The real program on a copy of the demo configuration under a virtual X
// server: the main window comes up, a screen dump is kept for review, and the
// run ends by itself.
TEST(MainWindowProgram, DemoConfigurationShowsTheMainWindowUnderXvfb)
{
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    const QString xwd = QStandardPaths::findExecutable("xwd");
    if (xvfbRun.isEmpty() || xwd.isEmpty())
        GTEST_SKIP() << "needs xvfb-run (package xvfb) and xwd (package x11-apps) to show and dump the window";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/";
    for (const char* name : {"main.ini", "parameters.ini"})
        ASSERT_TRUE(QFile::copy(QString(TOVIX_SOURCE_DIR) + "/resources/demo/config/" + name, folder + name));
    // The demo file plays in a loop here, so the window stays up until the
    // run limit.  A copy: the file page keeps the waveform overview's cache
    // beside the file, which must not land in the source tree.
    ASSERT_TRUE(QFile::copy(QString(TOVIX_SOURCE_DIR) + "/resources/demo/signals/demo.wav", folder + "demo.wav"));
    writeFileBytes((folder + "io.ini").toStdString(),
                   "bPortaudioEnabled = false\neMasterIOType = FILE\nFILE pcFileDir0 = \"" + folder.toStdString() +
                       "\"\nFILE pcFileName0 = \"demo.wav\"\n");
    // The script takes screen dumps while the window is up, alternately into
    // two files, so the last complete one before the shut-down survives.
    const QString script = folder + "shoot.sh";
    writeFileBytes(script.toStdString(),
                   "#!/bin/sh\n"
                   "\"$1\" \"$2\" --run-duration-ms=4000 > \"$3/log.txt\" 2>&1 &\n"
                   "pid=$!\n"
                   "n=0\n"
                   "while kill -0 $pid 2>/dev/null; do\n"
                   "  if grep -q 'ToVIX initialized.' \"$3/log.txt\" && ! grep -q 'Shutting down' \"$3/log.txt\"; then\n"
                   "    xwd -root -silent > \"$3/dump.tmp\" 2>/dev/null && mv \"$3/dump.tmp\" \"$3/dump$((n % 2)).xwd\" && n=$((n + 1))\n"
                   "  fi\n"
                   "done\n"
                   "wait $pid\n"
                   "echo \"exit $? dumps $n\" >> \"$3/log.txt\"\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.insert("APPDATA", folder);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(xvfbRun, {"-a", "-s", "-screen 0 1600x1000x24", "/bin/sh", script, TOVIX_EXECUTABLE, folder + "main.ini",
                      dir.path()});
    ASSERT_TRUE(p.waitForStarted(10000));
    const bool finished = p.waitForFinished(120000);
    if (!finished)
    {
        p.kill();
        p.waitForFinished(5000);
    }
    const std::string log = readFileBytes((folder + "log.txt").toStdString());
    ASSERT_TRUE(finished) << log;
    EXPECT_NE(log.find("GUI: Created"), std::string::npos) << log;
    EXPECT_NE(log.find("Shutdown completed."), std::string::npos) << log;
    EXPECT_NE(log.find("exit 0 dumps"), std::string::npos) << log;
    // The last dump shows the finished window, unless the shut-down had
    // already begun to take it down; then the one before.
    const size_t at = log.find("dumps ");
    const int dumps = at == std::string::npos ? 0 : std::atoi(log.c_str() + at + 6);
    ASSERT_GT(dumps, 0) << log;
    QImage best;
    for (int k : {dumps - 1, dumps - 2})
    {
        if (k < 0)
            continue;
        const QImage image = readXwd(folder + QString("dump%1.xwd").arg(k % 2));
        if (!image.isNull() && colourCount(image) > 20)
        {
            best = image;
            break;
        }
    }
    ASSERT_FALSE(best.isNull()) << log;
    EXPECT_EQ(best.size(), QSize(1600, 1000));
    EXPECT_GT(colourCount(best), 20) << "the screen shows no window";
    saveForReview(best, "main_window_xvfb.png");
    // The window's geometry was kept for the next run.
    EXPECT_TRUE(QFile::exists(folder + "window_settings_main.ini"));
}
#endif

// With additional plotters in gui.ini the page follows "Plotter"; a plotter
// switched into the main window creates the dock area, switched back it
// removes the empty area, and the next switch creates a new one.  Its place
// comes back after the window is rebuilt.
TEST_F(MainWindow, AdditionalPlottersUseTheDockArea)
{
    ASSERT_TRUE(start(kSpeechOnly, std::string(kGuiIni) + "iNumOfAdditionalPlotters = 2\n"));
    EXPECT_EQ(visualizationTitles(),
              QStringList({"Plotter", "Additional plotters", "Memory management", "Complexity profiler", "Messages"}));
    TovixPlotterAddPlots* plots = window->additionalPlotters();
    ASSERT_NE(plots, nullptr);
    EXPECT_EQ(window->dockWindow(), nullptr);
    plots->dockedWidget(1)->switchButton()->click();
    ASSERT_NE(window->dockWindow(), nullptr);
    EXPECT_EQ(plots->dock(1)->parent(), window->dockWindow());
    plots->dockedWidget(1)->switchButton()->click();
    EXPECT_EQ(window->dockWindow(), nullptr);
    EXPECT_EQ(plots->mainDockHost(), nullptr);
    plots->dockedWidget(1)->switchButton()->click();
    ASSERT_NE(window->dockWindow(), nullptr);
    EXPECT_EQ(plots->dock(1)->parent(), window->dockWindow());

    ASSERT_TRUE(rebuild());
    plots = window->additionalPlotters();
    ASSERT_NE(plots, nullptr);
    EXPECT_TRUE(plots->isInMainWindow(1));
    ASSERT_NE(window->dockWindow(), nullptr);
    EXPECT_EQ(plots->dock(1)->parent(), window->dockWindow());
}

TEST_F(MainWindow, NoAdditionalPlottersNoPage)
{
    ASSERT_TRUE(start(kSpeechOnly));
    ASSERT_NE(window->additionalPlotters(), nullptr);
    EXPECT_EQ(window->additionalPlotters()->tabWidget(), nullptr);
    EXPECT_FALSE(window->additionalPlotters()->isVisible());
    EXPECT_FALSE(window->additionalPlotters()->areaWindow()->isVisible());
}

}  // namespace app_window_gui_pc_test

#include "gui_pc_test.moc"
