// Tab of the speech-enhancement top over a real top: page order, the
// selection and converter pages, the overview's check boxes bound to the
// selection switches and run bytes, requests and processing hooks handed to
// the ICC tab, and an event-detection row that binds nothing while the
// family is absent.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <atomic>
#include <thread>

#include "app/widgets/overview_page.h"
#include "core/common/sampleratecon.h"
#include "core/speechenh/icc/icc.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/icc/postproc_tab.h"
#include "gui/speechenh/speechenh_tab.h"
#include "core/speechenh/icc/postproc.h"
#include <QDoubleSpinBox>
#include "app/widgets/bound_controls.h"
#include "speechenh_gui_fixture.h"

namespace gui_speechenh_speechenh_tab_test {

// Stands in for the ICC tab, which another library builds: it records what
// reaches it.
class IccTabProbe : public TovixWidget
{
    Q_OBJECT
public:
    explicit IccTabProbe(TovixWidget* pOwner) : TovixWidget(nullptr, pOwner, QString()) {}
    QStringList paths;
    int iStarts = 0;
    int iStops = 0;

signals:
    void sigPassGlobalCorr(float fCorrGain, float fCorrNoise);

public slots:
    void handleUpdateRequest(const QString& qPath) { paths << qPath; }
    void startProcessing() { ++iStarts; }
    void stopProcessing() { ++iStops; }
};

namespace
{

QStringList pageTitles(QTabWidget* pTabs)
{
    QStringList titles;
    for (int i = 0; i < pTabs->count(); ++i)
        titles << pTabs->tabText(i);
    return titles;
}

class SpeechenhTabTest : public SpeechenhGuiTest
{
protected:
    void SetUp() override
    {
        SpeechenhGuiTest::SetUp();
        TabAlgoStructureTovixSpeechEnh::setFamilyFactory(
            TabAlgoStructureTovixSpeechEnh::Family::Icc,
            [this](tTovixAlgCoreSpeechenh*, TovixWidget* pOwner) -> QWidget* {
                m_pProbe = new IccTabProbe(pOwner);
                return m_pProbe;
            });
    }
    void TearDown() override
    {
        TabAlgoStructureTovixSpeechEnh::setFamilyFactory(TabAlgoStructureTovixSpeechEnh::Family::Icc, nullptr);
        SpeechenhGuiTest::TearDown();
    }
    IccTabProbe* m_pProbe = nullptr;
};

}  // namespace

TEST_F(SpeechenhTabTest, PagesComeInOrderWithTheIccSelectionsAndConverter)
{
    writeConfigFile("speechenh_icc.ini", iccPostprocIni());
    writeConfigFile("speechenh.ini", "bIccEnabled = true\r\n");
    tTovixAlgCoreSpeechenh* ps = make();
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixSpeechEnh tab(ps, nullptr, nullptr);
    EXPECT_EQ(pageTitles(tab.tabs()), (QStringList{"Main", "In-car communication", "Signal selection",
                                                   "Sample rate conversion"}));
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
    EXPECT_EQ(pageTitles(tab.sigselPage()->tabs()),
              (QStringList{"Signal selection ICC reference input", "Signal selection ICC microphone input",
                           "Signal selection ICC phone input", "Signal selection ICC output"}));
    EXPECT_EQ(pageTitles(tab.srcPage()->tabs()), (QStringList{"Sample rate conversion ICC"}));
    // The output selection shows three groups, one per main output.
    ASSERT_NE(tab.sigselTab(TabAlgoStructureTovixSpeechEnh::SelIccToOutputs), nullptr);
    EXPECT_EQ(tab.sigselTab(TabAlgoStructureTovixSpeechEnh::SelIccToOutputs)->groups().size(), 3);
    // Switch slots: the page, and inside it the named tab.
    tab.switchToTabSigSelIccOutput();
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.sigselPage());
    EXPECT_EQ(tab.sigselPage()->tabs()->currentWidget(),
              tab.sigselTab(TabAlgoStructureTovixSpeechEnh::SelIccToOutputs));
    tab.switchToTabSrcIcc();
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.srcPage());
    tab.switchToTabSpeechenhIcc();
    EXPECT_EQ(tab.tabs()->currentWidget(), m_pProbe);
    tab.switchToTabSpeechenhPas();
    EXPECT_EQ(tab.tabs()->currentWidget(), m_pProbe);
}

TEST_F(SpeechenhTabTest, RequestsAndProcessingHooksReachTheIccTab)
{
    writeConfigFile("speechenh_icc.ini", iccPostprocIni());
    writeConfigFile("speechenh.ini", "bIccEnabled = true\r\n");
    tTovixAlgCoreSpeechenh* ps = make();
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixSpeechEnh tab(ps, nullptr, nullptr);
    ASSERT_NE(m_pProbe, nullptr);
    // Through the meta-object, as the main window calls it.
    for (const char* pcPath : {"Icc.Postproc", "Breathmask", "", "Icc.Postproc.Gaindelay.Mute"})
        QMetaObject::invokeMethod(&tab, "handleUpdateRequest", Qt::DirectConnection,
                                  Q_ARG(QString, QString::fromUtf8(pcPath)));
    EXPECT_EQ(m_pProbe->paths, (QStringList{"Postproc", "Postproc.Gaindelay.Mute"}));
    QMetaObject::invokeMethod(&tab, "startProcessing", Qt::DirectConnection);
    QMetaObject::invokeMethod(&tab, "stopProcessing", Qt::DirectConnection);
    EXPECT_EQ(m_pProbe->iStarts, 1);
    EXPECT_EQ(m_pProbe->iStops, 1);
    QSignalSpy spy(&tab, SIGNAL(sigPassGlobalCorr(float, float)));
    emit m_pProbe->sigPassGlobalCorr(1.5f, -2.0f);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toFloat(), 1.5f);
    EXPECT_EQ(spy.at(0).at(1).toFloat(), -2.0f);
}

// The overview's boxes, five per row in the order ICC, breathing mask, PAS,
// work bench, event detection: a click writes the bound byte; rows of absent
// families are greyed and bind nothing.
TEST_F(SpeechenhTabTest, OverviewBoxesWriteTheirSwitchesAndAbsentRowsBindNothing)
{
    writeConfigFile("speechenh_icc.ini", iccPostprocIni());
    writeConfigFile("speechenh.ini", "bIccEnabled = true\r\n");
    tTovixAlgCoreSpeechenh* ps = make();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSrcIcc, nullptr);
    TabAlgoStructureTovixSpeechEnh tab(ps, nullptr, nullptr);
    tab.show();
    const auto& boxes = tab.overview()->checkBoxes();
    ASSERT_EQ(boxes.size(), 25u);
    T_BOOL* apbIcc[5] = {&ps->bSigselIccInOn, &ps->psSrcIcc->bActiveDown, &ps->psIcc->bActive,
                         &ps->psSrcIcc->bActiveUp, &ps->bSigselIccOutOn};
    for (int b = 0; b < 5; ++b)
    {
        SCOPED_TRACE(b);
        ASSERT_TRUE(boxes[size_t(b)]->isEnabled());
        const T_BOOL before = *apbIcc[b];
        EXPECT_EQ(boxes[size_t(b)]->isChecked(), before != 0);
        QTest::mouseClick(boxes[size_t(b)], Qt::LeftButton, {}, QPoint(4, boxes[size_t(b)]->height() / 2));
        EXPECT_EQ(*apbIcc[b], before ? 0 : 1);
        QTest::mouseClick(boxes[size_t(b)], Qt::LeftButton, {}, QPoint(4, boxes[size_t(b)]->height() / 2));
        EXPECT_EQ(*apbIcc[b], before);
    }
    // Breathing mask, PAS, work bench and event detection are absent.
    for (size_t b = 5; b < 25; ++b)
    {
        SCOPED_TRACE(b);
        EXPECT_FALSE(boxes[b]->isEnabled());
        QTest::mouseClick(boxes[b], Qt::LeftButton, {}, QPoint(4, boxes[b]->height() / 2));
    }
    EXPECT_EQ(ps->bEventdetectEnabled, 0);
    EXPECT_EQ(ps->psEventdetect, nullptr);
    // Frames run as before: the clicks on the greyed rows changed nothing.
    for (int k = 0; k < 4; ++k)
        process();
    EXPECT_EQ(TovixAlgCoreSpeechenhReset(ps), 0);
    // The family blocks: the ICC's is enabled and opens its tab.
    const auto& blocks = tab.overview()->pushButtons();
    ASSERT_EQ(blocks.size(), 25u);
    EXPECT_TRUE(blocks[2]->isEnabled());
    EXPECT_EQ(blocks[2]->pTargetPage, m_pProbe);
    EXPECT_FALSE(blocks[22]->isEnabled());
}

// The overview's and the gain-and-delay page's controls, 10^4 changes from
// this (GUI) thread while a second thread runs frames of the top: every
// write is a store the frames read once (a ThreadSanitizer build checks
// that no access races).  The frame thread runs until the changes are done;
// the changes start once it has run a frame.
TEST_F(SpeechenhTabTest, ControlsChangedWhileFramesRun)
{
    writeConfigFile("speechenh_icc.ini", iccPostprocIni("PostprocMaxDelay = 20\r\nActivePostprocDelay = true\r\n"));
    writeConfigFile("speechenh.ini", "bIccEnabled = true\r\n");
    tTovixAlgCoreSpeechenh* ps = make();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psIcc->psPostproc, nullptr);
    TabAlgoStructureTovixSpeechEnh tab(ps, nullptr, nullptr);
    TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay page(ps->psIcc->psPostproc, nullptr, nullptr);
    ASSERT_GE(page.channels().size(), 1);
    std::vector<QAbstractButton*> buttons;
    for (int b = 0; b < 5; ++b)
        buttons.push_back(tab.overview()->checkBoxes()[size_t(b)]);
    buttons.push_back(page.muteAllBox());
    buttons.push_back(page.gainActiveBox());
    buttons.push_back(page.delayActiveBox());
    buttons.push_back(page.channels()[0]->muteBox());
    std::atomic<bool> bDone{false};
    std::atomic<long> iFrames{0};
    std::thread frames([&] {
        while (!bDone.load())
        {
            process();
            iFrames.fetch_add(1);
        }
    });
    while (iFrames.load() == 0)
        std::this_thread::yield();
    for (int k = 0; k < 10000; ++k)
    {
        const int c = k % 11;
        if (c < 9)
            buttons[size_t(c)]->click();
        else if (c == 9)
            page.channels()[0]->gainBox()->setValue(double(k % 40) - 20.0);
        else
            page.channels()[0]->delayBox()->setValue(double(k % 200) * 0.1);
    }
    const long iSeen = iFrames.load();
    bDone.store(true);
    frames.join();
    EXPECT_GT(iSeen, 0);
    EXPECT_GE(iFrames.load(), iSeen);
}

// Every information page the speech-enhancement tabs name is compiled in.
TEST(SpeechenhInfoPages, EveryNamedPageResolves)
{
    for (const char* pcPage :
         {"speechenh_overview.html", "gui_pc_algstruct_speechenh_icc_overview.html",
          "gui_pc_algstruct_speechenh_icc_synfbpostpro_gain_delay.html", "gui_pc_speechenh_event_detection_overview.html",
          "gui_pc_speechenh_event_detection_siren_overview.html",
          "gui_pc_speechenh_event_detection_siren_pre_overview.html",
          "gui_pc_speechenh_event_detection_siren_post_overview.html"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/") + QString::fromUtf8(pcPage))) << pcPage;
}

}  // namespace gui_speechenh_speechenh_tab_test


#include "speechenh_tab_test.moc"
