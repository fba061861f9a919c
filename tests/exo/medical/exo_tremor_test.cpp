// The tremor task window on a tremor module made by the real init that runs
// its frames in the test thread (1 kHz, 10 samples a frame; instruction 2 s,
// recording 3 s, correction 1 s).  Every 20 frames the test delivers the
// window's refresh tick and logs what the patient sees; the log follows the
// state table of the window.  Pause, stop and start go through the module's
// frame-boundary requests; the posted system requests are recorded, never
// executed.  The videos' playlists, the refresh timer's single id, the empty
// window without the module and the twelve plotter files.
#include "exo/medical/exo_tremor.h"

#include <gtest/gtest.h>

#include <utility>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QVideoWidget>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/medsigpro/medsigpro.h"
#include "core/medsigpro/neuro/neuro.h"
#include "core/medsigpro/neuro/tremor_analysis.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "core_root_fixture.h"
#include "exo/exo_displays.h"
#include "exo/exo_geometry.h"
#include "exo/exo_host.h"
#include "exo/exo_window.h"
#include "layout_checks.h"
#include "plotter/plotter_gui.h"
#include "plotter/plotter_settings.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace
{

const int kExamF = 10;
const float kExamFs = 1000.0f;

QStringList gTremorRequests;
void recordTremorRequest(const char* pcText)
{
    gTremorRequests << QString::fromUtf8(pcText);
}

// The chain from the main record to the tremor module.
struct TremorChain
{
    TremorChain()
    {
        core.sMainParams.bMedsigproEnabled = 1;
        core.psMedsigpro = &med;
        med.bNeuroEnabled = 1;
        med.pvNeuro = &neuro;
        neuro.bNeuroTremorAnalysisEnabled = 1;
    }
    tTovixAlgCore core{};
    tTovixAlgCoreMedsigpro med{};
    tTovixAlgCoreNeuro neuro{};
};

// What the patient sees at one tick.
struct ExamRow
{
    int iState;
    float fElapsed;
    QString picture, prompt, status;
    int iProgress;
    bool bPicture, bPrompt, bProgress, bVideo0, bVideo1;
};

class TremorWindowExam : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        gTremorRequests.clear();
        TovixAlgCoreSetGuiRequestReceiver(recordTremorRequest);
        writeConfigFile("neuro_tremor_analysis.ini",
                        "fInstructionTime = 2\r\nfRecordingTime = 3\r\nfCorrectionTime = 1\r\n");
        ps = TovixAlgCoreNeuroTremorAnalysisInit(psRoot, psRootProfiler, kExamF, kExamFs, 1, 1);
        ASSERT_NE(ps, nullptr);
        ps->bActive = 1;  // as the neurology sets it
        chain.neuro.psTremorAnalysis = ps;
        acc.assign(kExamF, 0.0f);
        emg.assign(kExamF, 0.0f);
    }
    void TearDown() override
    {
        window.reset();
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        if (ps != nullptr)
        {
            EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisFree(ps), 0);
        }
        CoreRootTest::TearDown();
    }
    void open()
    {
        window = std::make_unique<TovixExoTremor>(&chain.core, &settings, nullptr);
        ASSERT_EQ(window->module(), ps);
    }
    void frame()
    {
        float* pa = acc.data();
        float* pe = emg.data();
        TovixAlgCoreNeuroTremorAnalysisProcess(ps, &pa, &pe);
    }
    void tick()
    {
        QTimerEvent event(window->refreshTimerId());
        QCoreApplication::sendEvent(window.get(), &event);
    }
    ExamRow row() const
    {
        return {TovixAlgCoreFieldLoad(&ps->iSequenceState),
                ps->fSequenceTime - ps->fStateStartTime,
                window->pictureResource(),
                window->promptLabel()->text(),
                window->statusLabel()->text(),
                window->progressBar()->value(),
                !window->pictureLabel()->isHidden(),
                !window->promptLabel()->isHidden(),
                !window->progressBar()->isHidden(),
                !window->videoWidget(0)->isHidden(),
                !window->videoWidget(1)->isHidden()};
    }
    // Frames until the state differs from iState (at most iLimit).
    int framesWhile(int iState, int iLimit)
    {
        int n = 0;
        while (ps->iSequenceState == iState && n < iLimit)
        {
            frame();
            ++n;
        }
        return n;
    }

    TremorChain chain;
    TovixExoTremorSettings settings;
    tTovixAlgCoreNeuroTremorAnalysis* ps = nullptr;
    std::unique_ptr<TovixExoTremor> window;
    std::vector<float> acc, emg;
};

const QString kRest = QStringLiteral(":/res/tremor/rest_position.png");
const QString kHold = QStringLiteral(":/res/tremor/hold_position.png");
const QString kWeight = QStringLiteral(":/res/tremor/holdweight_position.png");
const QString kP1 = QStringLiteral("Bitte nehmen Sie die oben gezeigte Position ein.");
const QString kP2 = QStringLiteral("Bitte halten Sie die Position waehrend der Aufnahme.");
const QString kP3 = QStringLiteral("Bitte korrigieren Sie die Position.");

// The window's state table: what a tick in each state shows (the picture
// before a correction stays; the countdown picture follows the posture it
// leads into).
std::string expectedRow(const ExamRow& r, int iReturnState)
{
    const QString rec = QStringLiteral("Recording...");
    const int iSecs = static_cast<int>(r.fElapsed);
    QString picture, prompt, status;
    int iProgress = 0;
    bool bVideo0 = false, bVideo1 = false;
    switch (r.iState)
    {
    case 1: picture = kRest; prompt = kP1; break;
    case 2: picture = kRest; prompt = kP2; status = rec; iProgress = iSecs; break;
    case 3: picture = kHold; prompt = kP1; break;
    case 4: picture = kHold; prompt = kP2; status = rec; iProgress = iSecs; break;
    case 5: picture = kWeight; prompt = kP1; break;
    case 6: picture = kWeight; prompt = kP2; status = rec; iProgress = iSecs; break;
    case 7: picture = kHold; prompt = kP3; bVideo0 = true; break;
    case 8: picture = kWeight; prompt = kP3; bVideo1 = true; break;
    case 9:
        picture = iReturnState == 3 ? kHold : iReturnState == 5 ? kWeight : kRest;
        prompt = QStringLiteral("Aufnahme startet in: ") +
                 (r.fElapsed > 1.5f ? "1" : r.fElapsed > 0.5f ? "2" : "3");
        break;
    case 10: picture = kWeight; prompt = kP2; break;
    default: picture = kRest; prompt = kP1; break;
    }
    char pc[512];
    std::snprintf(pc, sizeof(pc), "%d|%s|%s|%s|%d|pic%d|prompt%d|bar%d|v%d%d", r.iState,
                  picture.toUtf8().constData(), prompt.toUtf8().constData(), status.toUtf8().constData(), iProgress,
                  1, 1, 1, bVideo0, bVideo1);
    return pc;
}

std::string loggedRow(const ExamRow& r)
{
    char pc[512];
    std::snprintf(pc, sizeof(pc), "%d|%s|%s|%s|%d|pic%d|prompt%d|bar%d|v%d%d", r.iState,
                  r.picture.toUtf8().constData(), r.prompt.toUtf8().constData(), r.status.toUtf8().constData(),
                  r.iProgress, r.bPicture, r.bPrompt, r.bProgress, r.bVideo0, r.bVideo1);
    return pc;
}

}  // namespace

// A whole examination from the first frame: every 20 frames the window's
// tick; the log equals the state table row for row, every state is seen,
// the countdown reads 3, 2, 1 at the right moments, the progress bar's
// maximum is int(3 - 0.5) and the last state leaves Start enabled.
TEST_F(TremorWindowExam, TheLogFollowsTheStateTableThroughAWholeExamination)
{
    open();
    EXPECT_EQ(window->progressBar()->maximum(), 2);
    EXPECT_GT(window->refreshTimerId(), 0);
    window->onProcessingStarted();
    std::vector<std::string> log, expected;
    std::map<int, int> ticksPerState;
    std::map<std::string, int> countdown;
    int iFrames = 0;
    while (iFrames < 4000)
    {
        frame();
        ++iFrames;
        if (iFrames % 20 != 0)
            continue;
        tick();
        const ExamRow r = row();
        log.push_back(loggedRow(r));
        expected.push_back(expectedRow(r, ps->iReturnState));
        ++ticksPerState[r.iState];
        if (r.iState == 9)
            countdown[r.prompt.toStdString() + (r.fElapsed <= 0.5f ? " <=0.5" : r.fElapsed <= 1.5f ? " <=1.5" : " >1.5")]++;
        if (r.iState == 10)
            break;
    }
    ASSERT_EQ(ps->iSequenceState, 10) << "the examination ends";
    EXPECT_EQ(log, expected);
    for (int s = 1; s <= 10; ++s)
        EXPECT_GT(ticksPerState[s], 0) << "state " << s;
    // Each countdown text only in its time slot (ticks every 0.2 s).
    for (const auto& c : countdown)
        EXPECT_TRUE(c.first == "Aufnahme startet in: 3 <=0.5" || c.first == "Aufnahme startet in: 2 <=1.5" ||
                    c.first == "Aufnahme startet in: 1 >1.5")
            << c.first;
    EXPECT_EQ(countdown.size(), 3u);
    EXPECT_TRUE(window->startButton()->isEnabled());
    EXPECT_FALSE(window->pauseButton()->isEnabled());
    EXPECT_FALSE(window->stopButton()->isEnabled());
    // 2 + 3 + 3 + 2 + 1 + 3 + 3 + 2 + 1 + 3 + 3 s of frames, then state 10.
    EXPECT_NEAR(iFrames, 2600, 25);
    EXPECT_TRUE(gTremorRequests.isEmpty()) << gTremorRequests.join(",").toStdString();
}

// Pause while recording the rest posture: Stop is posted, the status is
// cleared; the frame after the next start shows the rest instruction again,
// for a full instruction time before the countdown.
TEST_F(TremorWindowExam, PauseInTheRecordingRepeatsTheWholeInstruction)
{
    open();
    window->onProcessingStarted();
    frame();
    framesWhile(1, 1000);
    framesWhile(9, 1000);
    ASSERT_EQ(ps->iSequenceState, 2);
    for (int i = 0; i < 150; ++i)
        frame();
    tick();
    EXPECT_EQ(window->statusLabel()->text(), QStringLiteral("Recording..."));
    EXPECT_EQ(window->progressBar()->value(), 1);
    window->pauseProcessing();
    EXPECT_EQ(gTremorRequests, QStringList{QStringLiteral("Tovix.System.Stop")});
    EXPECT_EQ(window->statusLabel()->text(), QString());
    EXPECT_EQ(window->progressBar()->value(), 0);
    EXPECT_TRUE(window->startButton()->isEnabled());
    EXPECT_FALSE(window->pauseButton()->isEnabled());
    EXPECT_TRUE(window->stopButton()->isEnabled());
    window->onProcessingStopped();
    EXPECT_EQ(window->refreshTimerId(), 0);
    // Processing starts again: the first frame serves pause and start.
    window->onProcessingStarted();
    frame();
    EXPECT_EQ(ps->iSequenceState, 1);
    EXPECT_EQ(ps->iPaused, 0);
    const int iInstruction = 1 + framesWhile(1, 1000);
    EXPECT_NEAR(iInstruction, 200, 1) << "a full 2 s instruction";
    EXPECT_EQ(ps->iSequenceState, 9);
    tick();
    EXPECT_EQ(window->promptLabel()->text(), QStringLiteral("Aufnahme startet in: 3"));
}

// Stop: Stop is posted, the next frame clears the sequence (state 0), the
// progress bar goes, Start is enabled; a later frame still running before
// the processing stops cannot start the sequence again.
TEST_F(TremorWindowExam, StopClearsTheSequenceAtTheNextFrame)
{
    open();
    window->onProcessingStarted();
    for (int i = 0; i < 450; ++i)
        frame();
    ASSERT_NE(ps->iSequenceState, 0);
    window->stopTovixProcessing();
    EXPECT_EQ(gTremorRequests, QStringList{QStringLiteral("Tovix.System.Stop")});
    frame();
    EXPECT_EQ(ps->iSequenceState, 0);
    EXPECT_EQ(ps->fSequenceTime, 0.0f);
    for (int i = 0; i < 50; ++i)
        frame();
    EXPECT_EQ(ps->iSequenceState, 0) << "frames after a stop do not restart the sequence";
    EXPECT_TRUE(window->progressBar()->isHidden());
    EXPECT_TRUE(window->startButton()->isEnabled());
    EXPECT_FALSE(window->pauseButton()->isEnabled());
    EXPECT_FALSE(window->stopButton()->isEnabled());
    tick();
    EXPECT_EQ(window->pictureResource(), kRest);
    // The next start begins a new examination with a full instruction.
    window->onProcessingStarted();
    frame();
    EXPECT_EQ(ps->iSequenceState, 1);
    EXPECT_NEAR(1 + framesWhile(1, 1000), 200, 1);
}

// Start, Exit and the reset slot only post their requests.
TEST_F(TremorWindowExam, ButtonsPostTheirRequests)
{
    open();
    window->startButton()->click();
    window->exitButton()->click();
    window->resetTovixProcessing();
    EXPECT_EQ(gTremorRequests, (QStringList{QStringLiteral("Tovix.System.Start"), QStringLiteral("Tovix.System.Exit"),
                                            QStringLiteral("Tovix.System.Reset")}));
    EXPECT_EQ(ps->iSequenceState, 0) << "nothing executed";
    QSignalSpy spy(window.get(), &TovixExoTremor::toggleFullscreen);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &dbl);
    EXPECT_EQ(spy.count(), 1);
}

// The videos: one looping item each, shown only in their correction state
// (hidden again by the countdown after it and by a pause during it).
TEST_F(TremorWindowExam, CorrectionVideosLoopTheirOneItem)
{
    open();
    const char* const urls[2] = {"qrc:///res/tremor/rotation_out_to_in.divx.avi",
                                 "qrc:///res/tremor/rotation_in_to_out.divx.avi"};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(window->playlist(i)->mediaCount(), 1);
        EXPECT_EQ(window->playlist(i)->media(0).request().url(), QUrl(QString::fromLatin1(urls[i])));
        EXPECT_EQ(window->playlist(i)->playbackMode(), QMediaPlaylist::Loop);
        EXPECT_EQ(window->player(i)->notifyInterval(), 20);
        EXPECT_TRUE(window->videoWidget(i)->isHidden());
    }
    window->onProcessingStarted();
    int iGuard = 0;
    while (ps->iSequenceState != 7 && ++iGuard < 2000)
        frame();
    ASSERT_EQ(ps->iSequenceState, 7);
    tick();
    EXPECT_FALSE(window->videoWidget(0)->isHidden());
    EXPECT_TRUE(window->videoWidget(1)->isHidden());
    window->pauseProcessing();
    EXPECT_TRUE(window->videoWidget(0)->isHidden());
    EXPECT_FALSE(window->pictureLabel()->isHidden());
    window->onProcessingStarted();
    frame();
    EXPECT_EQ(ps->iSequenceState, 3) << "back to the instruction of the hold posture";
}

// A refresh rate of 0 or below is refused (30 per second, 16 ms); one timer
// at a time over start and stop cycles.
TEST_F(TremorWindowExam, RefreshRateAndTimerSurviveStartStopCycles)
{
    for (int iRate : {0, -5, 10})
    {
        SCOPED_TRACE(iRate);
        settings.miRefreshRate = iRate;
        MessageCapture messages;
        open();
        EXPECT_EQ(window->refreshIntervalMs(), iRate > 0 ? 50 : 16);
        EXPECT_EQ(messages.count("Tremor window: refresh rate", TOVIX_MESSAGE_WARNING), iRate <= 0 ? 1 : 0);
        QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance();
        EXPECT_EQ(pDispatcher->registeredTimers(window.get()).size(), 1);
        for (int i = 0; i < 3; ++i)
        {
            window->onProcessingStarted();
            EXPECT_EQ(pDispatcher->registeredTimers(window.get()).size(), 1);
            window->onProcessingStopped();
            EXPECT_EQ(pDispatcher->registeredTimers(window.get()).size(), 0);
        }
        window->onProcessingStarted();
        window->onProcessingStarted();
        EXPECT_EQ(pDispatcher->registeredTimers(window.get()).size(), 1);
        EXPECT_EQ(settings.mpWindow, window.get());
        window.reset();
        EXPECT_EQ(settings.mpWindow, nullptr);
    }
}

// Without the tremor module (any switch on the way off) the window shows
// only a notice naming the switch, and its slots do nothing.
TEST_F(TremorWindowExam, WithoutTheModuleTheWindowNamesItsSwitch)
{
    const std::vector<std::pair<void (*)(TremorChain*), const char*>> breaks = {
        {[](TremorChain* p) { p->core.sMainParams.bMedsigproEnabled = 0; }, "parameters.ini: bMedsigproEnabled = true"},
        {[](TremorChain* p) { p->med.bNeuroEnabled = 0; }, "medsigpro.ini: bNeuroEnabled = true"},
        {[](TremorChain* p) { p->med.pvNeuro = nullptr; }, "medsigpro.ini: bNeuroEnabled = true"},
        {[](TremorChain* p) { p->neuro.bNeuroTremorAnalysisEnabled = 0; },
         "medsigpro_neuro.ini: bNeuroTremorAnalysisEnabled = true"},
    };
    {
        TremorChain whole;
        whole.neuro.psTremorAnalysis = ps;
        EXPECT_EQ(exoTremorGap(&whole.core), QString());
    }
    for (const auto& b : breaks)
    {
        SCOPED_TRACE(b.second);
        TremorChain broken;
        broken.neuro.psTremorAnalysis = ps;
        b.first(&broken);
        EXPECT_EQ(exoTremorGap(&broken.core), QString::fromLatin1(b.second));
        TovixExoTremor empty(&broken.core, &settings, nullptr);
        EXPECT_EQ(empty.module(), nullptr);
        // No blank page: the window names the switch that feeds it.
        auto* pNotice = empty.findChild<QLabel*>(QStringLiteral("ExoMissingData"));
        ASSERT_NE(pNotice, nullptr);
        EXPECT_TRUE(pNotice->text().startsWith(QStringLiteral("No data to show.")));
        EXPECT_TRUE(pNotice->text().contains(QString::fromLatin1(b.second))) << pNotice->text().toStdString();
        EXPECT_EQ(empty.refreshTimerId(), 0);
        empty.onProcessingStarted();
        empty.stopTovixProcessing();
        empty.pauseProcessing();
        EXPECT_EQ(empty.refreshTimerId(), 0);
        EXPECT_TRUE(gTremorRequests.isEmpty());
        EXPECT_EQ(settings.mpWindow, nullptr);
    }
}

// The twelve live plotters have their named files: written into the
// configuration folder when the window closes and read back by the next one.
TEST_F(TremorWindowExam, TheTwelvePlotterFilesAreWrittenAndReadBack)
{
    const QStringList& names = TovixExoTremor::plotterFileNames();
    ASSERT_EQ(names.size(), 12);
    EXPECT_EQ(names[1], QStringLiteral("plotter_time_acc_right_liveview.ini"));
    EXPECT_EQ(names[11], QStringLiteral("plotter_freq_emg_ext_right_liveview.ini"));
    open();
    QStringList texts;
    for (int i = 0; i < 12; ++i)
    {
        ASSERT_NE(window->plotter(i), nullptr);
        EXPECT_EQ(window->plotter(i)->settings()->getFileName(), names[i]);
        texts << window->plotter(i)->settingsIniText();
    }
    window.reset();
    for (const QString& name : names)
        EXPECT_TRUE(QFile::exists(QString::fromStdString(m_folder) + name)) << name.toStdString();
    open();
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_TRUE(window->plotter(i)->settings()->loadIniFile()) << names[i].toStdString();
        EXPECT_EQ(window->plotter(i)->settingsIniText().section(QStringLiteral("\r\n"), 10),
                  texts[i].section(QStringLiteral("\r\n"), 10))
            << "the settings after the dated header";
    }
}

// Kind 14 opens the window through the extra-window host with its settings
// block; the host's processing hooks reach it; its preferences page.
TEST_F(TremorWindowExam, OpensThroughTheHostAndHasItsPreferencesPage)
{
    class TremorScreens : public TovixExoScreenProvider
    {
    public:
        QVector<QRect> screenRects() const override { return {QRect(0, 0, 1920, 1080)}; }
        int primaryScreen() const override { return 0; }
    } screens;
    const TovixExoDisplayFactory* psFactory = exoDisplayFactory(TOVIX_EXO_KIND_TREMOR);
    ASSERT_NE(psFactory, nullptr);
    {
        TovixExo host(nullptr, TOVIX_EXO_KIND_TREMOR, false, &chain.core, &settings, QString(), &screens);
        auto* pWindow = qobject_cast<TovixExoTremor*>(host.display());
        ASSERT_NE(pWindow, nullptr);
        EXPECT_EQ(settings.mpWindow, pWindow);
        EXPECT_EQ(host.window()->windowTitle().toStdString(), "Tremor");
        psFactory->pfStarted(pWindow);
        EXPECT_FALSE(pWindow->startButton()->isEnabled());
        EXPECT_TRUE(pWindow->pauseButton()->isEnabled());
        psFactory->pfStopped(pWindow);
        EXPECT_EQ(pWindow->refreshTimerId(), 0);
        pWindow->resize(1280, 960);
        pWindow->show();
        layoutFaultsAt(pWindow, 1280, 960);
        // The first posture's instruction, as the patient sees it.
        pWindow->onProcessingStarted();
        frame();
        QTimerEvent event(pWindow->refreshTimerId());
        QCoreApplication::sendEvent(pWindow, &event);
        EXPECT_EQ(pWindow->pictureResource(), kRest);
        EXPECT_FALSE(pWindow->pictureLabel()->pixmap(Qt::ReturnByValue).isNull()) << "the picture resource loads";
        const QStringList faults = layoutFaultsAt(pWindow, 1280, 960);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        pWindow->grab().save(reviewPicture(QStringLiteral("exo_tremor_window.png")));
    }
    EXPECT_EQ(settings.mpWindow, nullptr);
    EXPECT_STREQ(psFactory->pcPreferencesTitle, "Tremor");
    std::unique_ptr<QWidget> pPage(psFactory->pfPreferences(&settings, nullptr));
    auto* pTab = qobject_cast<TabTovixExoTremor*>(pPage.get());
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(pTab->mpSettings, &settings);
    QSignalSpy changed(pTab, SIGNAL(paramsChanged()));
    pTab->slotParamsChanged();
    EXPECT_EQ(changed.count(), 1);
}
