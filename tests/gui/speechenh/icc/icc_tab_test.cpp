// ICC tab over a real speech-enhancement top with its ICC, offscreen: the
// pages of the enabled parts in their order, the overview's blocks and run
// boxes, refresh requests posted through the core's request function and
// delivered by the speech-enhancement tab, the relay of the global
// correction and the processing hooks.  Parts whose pages come from other
// libraries are stood in for by probes that record what reaches them.

#include "gui/speechenh/icc/icc_tab.h"
#include <QImage>
#include <QTest>

#include "core/speechenh/icc/phonepostproc.h"
#include "gui/speechenh/icc/phonepostproc_tab.h"
#include "test_support_gui.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>

#include <mutex>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/fctest.h"
#include "core/speechenh/icc/postproc.h"
#include "gui/speechenh/icc/addout_tab.h"
#include "gui/speechenh/icc/fctest_tab.h"
#include "gui/speechenh/icc/phonesigenh_tab.h"
#include "gui/speechenh/icc/postproc_tab.h"
#include "gui/speechenh/icc/preproc_tab.h"
#include "gui/speechenh/icc/splittereq/ndgc_tab.h"
#include "gui/speechenh/icc/splittereq/splittereq_tab.h"
#include "gui/speechenh/speechenh_gui_fixture.h"
#include "gui/speechenh/speechenh_tab.h"

namespace gui_speechenh_icc_icc_tab_test {

// Records what reaches a part page built by another library.
class IccPartProbe : public TovixWidget
{
    Q_OBJECT
public:
    explicit IccPartProbe(TovixWidget* pOwner) : TovixWidget(nullptr, pOwner, QString()) {}
    QStringList calls;

signals:
    void sigPassGlobalCorr(float fCorrGain, float fCorrNoise);

public slots:
    void handleUpdateRequest(const QString& qPath) { calls << QStringLiteral("update ") + qPath; }
    void updateStatus() { calls << QStringLiteral("status"); }
    void startProcessing() { calls << QStringLiteral("start"); }
    void stopProcessing() { calls << QStringLiteral("stop"); }
};

namespace
{

using Part = TabAlgoStructureTovixSpeechEnhIcc::Part;

std::mutex g_mutex;
std::vector<std::string> g_requests;
void receiveRequest(const char* pcText)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_requests.push_back(pcText);
}

QStringList pageTitles(QTabWidget* pTabs)
{
    QStringList titles;
    for (int i = 0; i < pTabs->count(); ++i)
        titles << pTabs->tabText(i);
    return titles;
}

const Part kParts[] = {Part::SplitterEq, Part::AdditionalOutputs, Part::PhoneSigEnh, Part::PhonePostproc};

// What the feedback-cancellation test needs besides its enable.
const std::string kFctestNeeds = "EnabledDecorrelation = true\r\nEnabledDecorrelationNoiseGenerator = true\r\n";

class IccTab : public SpeechenhGuiTest
{
protected:
    void SetUp() override
    {
        SpeechenhGuiTest::SetUp();
        installIccFamilyTab();
        for (Part p : kParts)
            TabAlgoStructureTovixSpeechEnhIcc::setPartFactory(
                p, [this, p](tTovixAlgCoreSpeechenhIcc*, TovixWidget* pOwner) -> QWidget* {
                    probes[int(p)] = new IccPartProbe(pOwner);
                    return probes[int(p)];
                });
        TovixAlgCoreSetGuiRequestReceiver(receiveRequest);
        g_requests.clear();
    }
    void TearDown() override
    {
        TovixAlgCoreSetGuiRequestReceiver(nullptr);
        for (Part p : kParts)
            TabAlgoStructureTovixSpeechEnhIcc::setPartFactory(p, nullptr);
        TabAlgoStructureTovixSpeechEnh::setFamilyFactory(TabAlgoStructureTovixSpeechEnh::Family::Icc, nullptr);
        SpeechenhGuiTest::TearDown();
    }
    // The top with the ICC file's lines first, every other part off.
    tTovixAlgCoreSpeechenh* makeTop(const std::string& lines)
    {
        writeConfigFile("speechenh.ini", "bIccEnabled = true\r\n");
        writeConfigFile("speechenh_icc.ini",
                        lines + "EnabledPreproc = false\r\nEnabledFeedbackest = false\r\nEnabledSigenh = false\r\n"
                                "EnabledSplitterEq = false\r\nEnabledPostproc = false\r\n"
                                "EnabledAdditionalOutputs = false\r\nEnabledFeedbackCancellationTest = false\r\n"
                                "EnabledPhonesigenh = false\r\nEnabledPostProcPhone = false\r\n"
                                "EnabledHwButtons = false\r\n");
        return make();
    }
    // Hands the posted requests to the speech-enhancement tab as the main
    // window does: without the product word and the family path.
    void drain(TabAlgoStructureTovixSpeechEnh* pTop)
    {
        std::vector<std::string> requests;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            requests.swap(g_requests);
        }
        for (const std::string& r : requests)
        {
            // The modules of this top post their context paths, which lack
            // the core's "Algcore" (the top hangs directly below the root).
            QString path = QString::fromStdString(r);
            ASSERT_EQ(firstNameSection(path), QLatin1String("Tovix")) << r;
            path = remainingNameSections(path);
            if (firstNameSection(path) == QLatin1String("Algcore"))
                path = remainingNameSections(path);
            ASSERT_EQ(firstNameSection(path), QLatin1String("Speechenh")) << r;
            pTop->handleUpdateRequest(remainingNameSections(path));
        }
    }
    IccPartProbe* probes[4] = {};
};

}  // namespace

// Only the pre-processing: "Main" and its page; on the overview every block
// and every box but the pre-processing's are disabled, and its box writes
// the part's run byte.
TEST_F(IccTab, OnlyPreprocessingGivesTwoPages)
{
    tTovixAlgCoreSpeechenh* psTopStruct = makeTop("EnabledPreproc = true\r\n");
    ASSERT_NE(psTopStruct, nullptr);
    tTovixAlgCoreSpeechenhIcc* psIcc = psTopStruct->psIcc;
    ASSERT_NE(psIcc->psPreproc, nullptr);
    MessageCapture messages;
    TabAlgoStructureTovixSpeechEnhIcc tab(psTopStruct, nullptr, nullptr);
    EXPECT_TRUE(messages.contains("GUI: Initializing algorithmic layout - Speech enhancement - ICC - Preprocessing...",
                                  TOVIX_MESSAGE_INFO));
    EXPECT_EQ(pageTitles(tab.tabs()), (QStringList{"Main", "Preprocessing and analysis filterbank"}));
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.overview());
    for (Part p : kParts)
        EXPECT_EQ(tab.partTab(p), nullptr);
    const auto& blocks = tab.overview()->pushButtons();
    const auto& boxes = tab.overview()->checkBoxes();
    ASSERT_EQ(blocks.size(), 8u);
    ASSERT_EQ(boxes.size(), 8u);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(blocks[i]->isEnabled(), i == 0) << i;
        EXPECT_EQ(boxes[i]->isEnabled(), i == 0) << i;
    }
    EXPECT_EQ(tab.overview()->labels().size(), 12u);
    // The box follows and writes the run byte.
    psIcc->psPreproc->bActive = 1;
    tab.overview()->updateWidgets();
    EXPECT_TRUE(boxes[0]->isChecked());
    boxes[0]->click();
    EXPECT_EQ(psIcc->psPreproc->bActive, 0);
    blocks[0]->click();
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.preprocTab());
}

// Every part the top builds, and probes for the others: the pages in their
// fixed order with their labels; the run boxes of the parts that exist.
TEST_F(IccTab, PagesOfEveryPartInOrder)
{
    tTovixAlgCoreSpeechenh* psTopStruct =
        makeTop("EnabledPreproc = true\r\nEnabledFeedbackest = true\r\nEnabledSigenh = true\r\n"
                "EnabledSplitterEq = true\r\nEnabledPostproc = true\r\nEnabledAdditionalOutputs = true\r\n"
                "EnabledFeedbackCancellationTest = true\r\nEnabledPhonesigenh = true\r\n"
                "EnabledPostProcPhone = true\r\nEnabledHwButtons = true\r\n" +
                kFctestNeeds);
    ASSERT_NE(psTopStruct, nullptr);
    tTovixAlgCoreSpeechenhIcc* psIcc = psTopStruct->psIcc;
    ASSERT_NE(psIcc->psPostprocPhone, nullptr);
    ASSERT_NE(psIcc->psHwbuttons, nullptr);
    ASSERT_NE(psIcc->psFctest, nullptr);
    TabAlgoStructureTovixSpeechEnhIcc tab(psTopStruct, nullptr, nullptr);
    ASSERT_NE(tab.fctestTab(), nullptr);
    EXPECT_EQ(pageTitles(tab.tabs()),
              (QStringList{"Main", "Preprocessing and analysis filterbank", "Echo and feedback estimation",
                           "Signal enhancement", "Splitter and equalizer", "Synthesis filterbank and postprocessing",
                           "Additional outputs", "Feedback cancelation test", "Phone signal enhancement",
                           "Synthesis filterbank and postprocessing phone", "Hardware buttons"}));
    for (Part p : kParts)
        EXPECT_EQ(tab.partTab(p), probes[int(p)]);
    // Blocks in the overview's order: pre-processing, signal enhancement,
    // splitter, post-processing, echo and feedback, additional outputs,
    // phone enhancement, phone synthesis.
    const QWidget* apTargets[8] = {tab.preprocTab(),
                                   reinterpret_cast<QWidget*>(tab.sigenhTab()),
                                   probes[int(Part::SplitterEq)],
                                   reinterpret_cast<QWidget*>(tab.postprocTab()),
                                   reinterpret_cast<QWidget*>(tab.feedbackestTab()),
                                   probes[int(Part::AdditionalOutputs)],
                                   probes[int(Part::PhoneSigEnh)],
                                   probes[int(Part::PhonePostproc)]};
    const auto& blocks = tab.overview()->pushButtons();
    ASSERT_EQ(blocks.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(blocks[i]->isEnabled());
        blocks[i]->click();
        EXPECT_EQ(tab.tabs()->currentWidget(), apTargets[i]);
    }
    // Run boxes: bound where the part struct exists (the additional outputs
    // and the phone enhancement have none in this top).
    const auto& boxes = tab.overview()->checkBoxes();
    const bool abBound[8] = {true, true, true, true, true, psIcc->psAddoutput != nullptr,
                             psIcc->psPhonesigenh != nullptr, true};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(boxes[i]->isEnabled(), abBound[i]) << i;
    psIcc->psPostproc->bActive = 1;
    boxes[3]->click();
    EXPECT_EQ(psIcc->psPostproc->bActive, 0);
}

// Requests posted by the core reach the part named by their first section;
// "Fctest" refreshes the test's status whatever follows; the hardware
// buttons, the phone synthesis, unknown names and disabled parts are
// ignored.
TEST_F(IccTab, RequestsReachThePartNamedFirst)
{
    tTovixAlgCoreSpeechenh* psTopStruct =
        makeTop("EnabledPostproc = true\r\nEnabledSplitterEq = true\r\nEnabledAdditionalOutputs = true\r\n"
                "EnabledFeedbackCancellationTest = true\r\nEnabledPhonesigenh = true\r\n"
                "EnabledPostProcPhone = true\r\nEnabledHwButtons = true\r\nEnabledSigenh = true\r\n"
                "EnabledFeedbackest = true\r\nEnabledPreproc = true\r\n" +
                kFctestNeeds);
    ASSERT_NE(psTopStruct, nullptr);
    tTovixAlgCoreSpeechenhIcc* psIcc = psTopStruct->psIcc;
    ASSERT_NE(psIcc->psFctest, nullptr);
    TabAlgoStructureTovixSpeechEnh top(psTopStruct, nullptr, nullptr);
    auto* pTab = qobject_cast<TabAlgoStructureTovixSpeechEnhIcc*>(
        top.familyTab(TabAlgoStructureTovixSpeechEnh::Family::Icc));
    ASSERT_NE(pTab, nullptr);
    ASSERT_NE(pTab->postprocTab(), nullptr);
    ASSERT_NE(pTab->fctestTab(), nullptr);
    struct Case
    {
        const char* pcRequest;
        Part eReceiver;
        const char* pcCall;  // null: nothing reaches any probe
    };
    const Case aCases[] = {
        {"Tovix.Algcore.Speechenh.Icc.Splittereq.Decorr.Noisegen", Part::SplitterEq, "update Decorr.Noisegen"},
        {"Tovix.Algcore.Speechenh.Icc.Addoutput", Part::AdditionalOutputs, "update "},
        {"Tovix.Algcore.Speechenh.Icc.Phonesigenh.Mixer", Part::PhoneSigEnh, "update Mixer"},
        {"Tovix.Algcore.Speechenh.Icc.Hwbuttons", Part::SplitterEq, nullptr},
        {"Tovix.Algcore.Speechenh.Icc.Phonepostproc", Part::SplitterEq, nullptr},
        {"Tovix.Algcore.Speechenh.Icc.Postprocphone", Part::SplitterEq, nullptr},
        {"Tovix.Algcore.Speechenh.Icc.Fctest", Part::SplitterEq, nullptr},
        {"Tovix.Algcore.Speechenh.Icc.Sigenh.Combpf", Part::SplitterEq, nullptr},  // the real page takes it
        {"Tovix.Algcore.Speechenh.Icc.splittereq", Part::SplitterEq, nullptr},     // names are exact
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pcRequest);
        for (IccPartProbe* p : probes)
            if (p != nullptr)
                p->calls.clear();
        TovixAlgCoreNotifyGui(c.pcRequest);
        drain(&top);
        for (Part p : kParts)
        {
            const QStringList expected = c.pcCall != nullptr && p == c.eReceiver
                                             ? QStringList{QString::fromLatin1(c.pcCall)}
                                             : QStringList();
            ASSERT_NE(probes[int(p)], nullptr);
            EXPECT_EQ(probes[int(p)]->calls, expected) << int(p);
        }
    }
    // The test's status follows the state on "Fctest", whatever follows it,
    // and on nothing else.
    TabAlgoStructureTovixSpeechEnhIccFcTest* pTest = pTab->fctestTab();
    pTest->startProcessing();
    struct StatusCase
    {
        const char* pcRequest;
        int iState;
        const char* pcStatus;
    };
    const StatusCase aStatus[] = {
        {"Tovix.Algcore.Speechenh.Icc.Fctest", 4, "Current status: testing"},
        {"Tovix.Algcore.Speechenh.Icc.Postproc", 0, "Current status: testing"},
        {"Tovix.Algcore.Speechenh.Icc.Fctest.Measurement.Whatever", 0, "Current status: inactive"},
        {"Tovix.Algcore.Speechenh.Icc.FctestX", 4, "Current status: inactive"},
    };
    for (const StatusCase& c : aStatus)
    {
        SCOPED_TRACE(c.pcRequest);
        psIcc->psFctest->iState = c.iState;
        TovixAlgCoreNotifyGui(c.pcRequest);
        drain(&top);
        EXPECT_EQ(pTest->statusLabel()->text(), QString::fromLatin1(c.pcStatus));
    }
    psIcc->psFctest->iState = 0;
    // The real post-processing page re-reads its mute-all box on the path
    // its core posts.
    auto* pGainDelay = pTab->postprocTab()->findChild<TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay*>();
    ASSERT_NE(pGainDelay, nullptr);
    const bool bWas = pGainDelay->muteAllBox()->isChecked();
    T_BOOL* pbMuteAll = pGainDelay->muteAllBox()->flag();
    ASSERT_NE(pbMuteAll, nullptr);
    *pbMuteAll = bWas ? 0 : 1;
    TovixAlgCoreNotifyGui("Tovix.Algcore.Speechenh.Icc.Postproc.Gaindelay.Mute");
    drain(&top);
    EXPECT_EQ(pGainDelay->muteAllBox()->isChecked(), !bWas);
}

// A request for a part whose page does not exist is ignored.
TEST_F(IccTab, RequestsForDisabledPartsAreIgnored)
{
    tTovixAlgCoreSpeechenh* psTopStruct = makeTop("EnabledPostproc = true\r\n");
    ASSERT_NE(psTopStruct, nullptr);
    TabAlgoStructureTovixSpeechEnh top(psTopStruct, nullptr, nullptr);
    for (const char* pcRequest :
         {"Tovix.Algcore.Speechenh.Icc.Fctest", "Tovix.Algcore.Speechenh.Icc.Splittereq.Decorr",
          "Tovix.Algcore.Speechenh.Icc.Addoutput", "Tovix.Algcore.Speechenh.Icc.Phonesigenh",
          "Tovix.Algcore.Speechenh.Icc.Feedbackest", "Tovix.Algcore.Speechenh.Icc.Preproc"})
    {
        TovixAlgCoreNotifyGui(pcRequest);
        drain(&top);
    }
    for (IccPartProbe* p : probes)
        EXPECT_EQ(p, nullptr);
}

// The splitter's global correction leaves the ICC tab and the
// speech-enhancement tab with exactly the values given.
TEST_F(IccTab, GlobalCorrectionIsRelayedExactly)
{
    tTovixAlgCoreSpeechenh* psTopStruct = makeTop("EnabledSplitterEq = true\r\n");
    ASSERT_NE(psTopStruct, nullptr);
    TabAlgoStructureTovixSpeechEnh top(psTopStruct, nullptr, nullptr);
    auto* pTab = qobject_cast<TabAlgoStructureTovixSpeechEnhIcc*>(
        top.familyTab(TabAlgoStructureTovixSpeechEnh::Family::Icc));
    ASSERT_NE(pTab, nullptr);
    QSignalSpy iccSpy(pTab, SIGNAL(sigPassGlobalCorr(float, float)));
    QSignalSpy topSpy(&top, SIGNAL(sigPassGlobalCorr(float, float)));
    pTab->passGlobalCorrection(0.5f, -3.0f);
    ASSERT_NE(probes[int(Part::SplitterEq)], nullptr);
    emit probes[int(Part::SplitterEq)]->sigPassGlobalCorr(0.1f, -7.25f);
    ASSERT_EQ(iccSpy.count(), 2);
    EXPECT_EQ(iccSpy[0][0].toFloat(), 0.5f);
    EXPECT_EQ(iccSpy[0][1].toFloat(), -3.0f);
    EXPECT_EQ(iccSpy[1][0].toFloat(), 0.1f);
    EXPECT_EQ(iccSpy[1][1].toFloat(), -7.25f);
    ASSERT_EQ(topSpy.count(), 2);
    EXPECT_EQ(topSpy[0][0].toFloat(), 0.5f);
    EXPECT_EQ(topSpy[0][1].toFloat(), -3.0f);
}

// Processing start and stop reach the feedback-cancellation test, then the
// phone signal enhancement, each only when enabled.
TEST_F(IccTab, ProcessingHooksReachTheTestAndThePhonePart)
{
    struct Case
    {
        bool bTest;
        bool bPhone;
    };
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}})
    {
        SCOPED_TRACE(std::to_string(c.bTest) + std::to_string(c.bPhone));
        for (IccPartProbe*& p : probes)
            p = nullptr;
        std::string lines = "EnabledPostProcPhone = false\r\n";
        lines += c.bTest ? "EnabledFeedbackCancellationTest = true\r\nEnabledPreproc = true\r\n"
                           "EnabledFeedbackest = true\r\nEnabledSplitterEq = true\r\nEnabledPostproc = true\r\n" +
                               kFctestNeeds
                         : "";
        lines += c.bPhone ? "EnabledPhonesigenh = true\r\n" : "";
        tTovixAlgCoreSpeechenh* psTopStruct = makeTop(lines);
        ASSERT_NE(psTopStruct, nullptr);
        ASSERT_EQ(psTopStruct->psIcc->psFctest != nullptr, c.bTest);
        {
            TabAlgoStructureTovixSpeechEnh top(psTopStruct, nullptr, nullptr);
            auto* pTab = qobject_cast<TabAlgoStructureTovixSpeechEnhIcc*>(
                top.familyTab(TabAlgoStructureTovixSpeechEnh::Family::Icc));
            ASSERT_NE(pTab, nullptr);
            TabAlgoStructureTovixSpeechEnhIccFcTest* pTest = pTab->fctestTab();
            EXPECT_EQ(pTest != nullptr, c.bTest);
            top.startProcessing();
            if (pTest != nullptr)
            {
                EXPECT_TRUE(pTest->processingRunning());
            }
            top.stopProcessing();
            if (pTest != nullptr)
            {
                EXPECT_FALSE(pTest->processingRunning());
            }
            IccPartProbe* pPhone = probes[int(Part::PhoneSigEnh)];
            EXPECT_EQ(pPhone != nullptr, c.bPhone);
            if (pPhone != nullptr)
            {
                EXPECT_EQ(pPhone->calls, (QStringList{"start", "stop"}));
            }
        }
        freeTop();
    }
}

#include "icc_tab_test.moc"

// With the factories the application installs, the ICC tab hosts the parts'
// own pages (the phone post-processing's too, with its two stages and their
// run switches), and a correction applied on the NDGC's mapping page arrives
// on the ICC tab unchanged.
TEST_F(IccTab, RealPartPagesAndTheNdgcCorrectionReachTheIccTab)
{
    for (Part p : kParts)
        TabAlgoStructureTovixSpeechEnhIcc::setPartFactory(p, nullptr);
    installIccFamilyTab();
    tTovixAlgCoreSpeechenh* psTopStruct =
        makeTop("EnabledSplitterEq = true\r\nEnabledAdditionalOutputs = true\r\nEnabledPhonesigenh = true\r\n"
                "EnabledPostProcPhone = true\r\nEnabledSigenh = true\r\nEnabledNoiseDepGainControl = true\r\n");
    ASSERT_NE(psTopStruct, nullptr);
    tTovixAlgCoreSpeechenhIcc* psIcc = psTopStruct->psIcc;
    ASSERT_NE(psIcc->psSplitterEq, nullptr);
    ASSERT_NE(psIcc->psAddoutput, nullptr);
    ASSERT_NE(psIcc->psPhonesigenh, nullptr);
    ASSERT_NE(psIcc->psPostprocPhone, nullptr);
    TabAlgoStructureTovixSpeechEnhIcc tab(psTopStruct, nullptr, nullptr);
    auto* pSplitter = qobject_cast<TabAlgoStructureTovixSpeechEnhIccSplitterEq*>(tab.partTab(Part::SplitterEq));
    auto* pAddout = qobject_cast<TabAlgoStructureTovixSpeechEnhIccAddOut*>(tab.partTab(Part::AdditionalOutputs));
    auto* pPhone = qobject_cast<TabAlgoStructureTovixSpeechEnhIccPhoneSigEnh*>(tab.partTab(Part::PhoneSigEnh));
    ASSERT_NE(pSplitter, nullptr);
    ASSERT_NE(pAddout, nullptr);
    ASSERT_NE(pPhone, nullptr);
    auto* pPhonePost =
        qobject_cast<TabAlgoStructureTovixSpeechenhIccPhonepostproc*>(tab.partTab(Part::PhonePostproc));
    ASSERT_NE(pPhonePost, nullptr);
    EXPECT_EQ(pageTitles(tab.tabs()),
              (QStringList{"Main", "Signal enhancement", "Splitter and equalizer", "Additional outputs",
                           "Phone signal enhancement", "Synthesis filterbank and postprocessing phone"}));
    // Blocks: splitter, additional outputs, phone enhancement and phone
    // post-processing open their pages.
    const auto& blocks = tab.overview()->pushButtons();
    ASSERT_EQ(blocks.size(), 8u);
    const std::pair<int, QWidget*> aOpens[] = {{2, pSplitter}, {5, pAddout}, {6, pPhone}, {7, pPhonePost}};
    for (const auto& b : aOpens)
    {
        ASSERT_TRUE(blocks[b.first]->isEnabled()) << b.first;
        blocks[b.first]->click();
        EXPECT_EQ(tab.tabs()->currentWidget(), b.second) << b.first;
    }
    // The phone post-processing runs (its switch on the "Main" page is on and
    // bound), and its own page shows both stages with their run switches.
    tTovixAlgCoreSpeechenhIccPhonepostproc* psPost = psIcc->psPostprocPhone;
    ASSERT_NE(psPost->psSynFB, nullptr);
    ASSERT_NE(psPost->psLimiter, nullptr);
    const auto& iccBoxes = tab.overview()->checkBoxes();
    ASSERT_EQ(iccBoxes.size(), 8u);
    EXPECT_TRUE(iccBoxes[7]->isEnabled());
    EXPECT_EQ(iccBoxes[7]->isChecked(), psPost->bActive != 0);
    EXPECT_EQ(pageTitles(pPhonePost->tabs()),
              (QStringList{"Main", "Synthesis filterbank (loudspeaker signal)", "Limiter"}));
    const auto& postBlocks = pPhonePost->overview()->pushButtons();
    const auto& postBoxes = pPhonePost->overview()->checkBoxes();
    ASSERT_EQ(postBlocks.size(), 2u);
    ASSERT_EQ(postBoxes.size(), 2u);
    EXPECT_EQ(postBlocks[0]->text(), QString("Sythesis\nfilterbank"));
    EXPECT_EQ(postBlocks[1]->text(), QString("Limiter"));
    const std::pair<T_BOOL*, int> aSwitches[] = {{&psPost->psSynFB->bActive, 0}, {&psPost->psLimiter->bActive, 1}};
    for (const auto& sw : aSwitches)
    {
        SCOPED_TRACE(sw.second);
        postBlocks[size_t(sw.second)]->click();
        EXPECT_EQ(pPhonePost->tabs()->currentIndex(), sw.second + 1);
        const T_BOOL bBefore = *sw.first;
        EXPECT_EQ(postBoxes[size_t(sw.second)]->isChecked(), bBefore != 0);
        postBoxes[size_t(sw.second)]->click();
        EXPECT_EQ(*sw.first, bBefore ? 0 : 1);
        postBoxes[size_t(sw.second)]->click();
        EXPECT_EQ(*sw.first, bBefore);
    }
    pPhonePost->tabs()->setCurrentIndex(0);
    tab.tabs()->setCurrentWidget(pPhonePost);
    tab.resize(1100, 700);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    const QImage picture = pPhonePost->grab().toImage();
    EXPECT_GT(colourCount(picture), 3);
    picture.save(reviewPicture(QStringLiteral("icc_phonepostproc_main.png")));
    tab.hide();

    ASSERT_NE(pSplitter->ndgcTab(), nullptr);
    TabNdgcParametersMapping* pMap = pSplitter->ndgcTab()->mappingPage();
    ASSERT_NE(pMap, nullptr);
    QSignalSpy spy(&tab, SIGNAL(sigPassGlobalCorr(float, float)));
    pMap->noiseCorrectionBox()->setValue(10.0);
    pMap->correctionButton()->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toFloat(), 0.0f);
    EXPECT_EQ(spy[0][1].toFloat(), 10.0f);
}

}  // namespace gui_speechenh_icc_icc_tab_test
