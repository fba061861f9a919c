#ifndef TOVIX_GUI_SPEECHENH_ICC_ICC_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_ICC_TAB_H
// Page of the in-car communication (ICC) family inside the speech-enhancement
// tab: a tab widget whose first page, "Main", is the block diagram of the
// ICC chain (a block and an "On" box per part; the box writes the part's run
// byte), followed by the pages of the enabled parts in a fixed order.
//
// Refresh paths (the part after "Icc") go to the part named by their first
// section: "Preproc", "Feedbackest", "Sigenh", "Splittereq", "Postproc",
// "Addoutput", "Phonesigenh" hand the rest of the path on; "Fctest"
// refreshes the feedback-cancellation test's status whatever follows.
// Other paths, and paths of parts without a page, are ignored.  The start
// and stop of processing reach the feedback-cancellation test and the phone
// signal enhancement; the splitter's global correction is relayed upward.
//
// The pages of the splitter and equaliser, the additional outputs, the phone
// signal enhancement and the phone post-processing come from part
// factories (installIccFamilyTab installs the real ones; the phone
// post-processing has no page of its own); without one the part has no page
// and its block opens nothing.  Such pages are reached through their
// slots handleUpdateRequest(QString), startProcessing(), stopProcessing()
// and their signal sigPassGlobalCorr(float,float) where they have them.
//
// The set of pages is fixed by the enable flags the core settled at init.
// GUI thread only; the speech-enhancement struct must outlive the tab.

#include <QString>

#include <functional>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSpeechenh;
struct tTovixAlgCoreSpeechenhIcc;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFb;
class TabAlgoStructureTovixSpeechEnhIccEchoFeedback;
class TabAlgoStructureTovixSpeechEnhIccSigEnh;
class TabAlgoStructureTovixSpeechEnhIccSynFbPostPro;
class TabAlgoStructureTovixSpeechEnhIccHwbuttons;
class TabAlgoStructureTovixSpeechEnhIccFcTest;

class TabAlgoStructureTovixSpeechEnhIcc : public TovixWidget
{
    Q_OBJECT
public:
    // Parts whose pages come from a factory.
    enum class Part
    {
        SplitterEq,
        AdditionalOutputs,
        PhoneSigEnh,
        PhonePostproc
    };
    // Builds a part's page from the ICC struct with the ICC tab as its
    // owner; null: no page.
    using PartFactory = std::function<QWidget*(tTovixAlgCoreSpeechenhIcc* psIcc, TovixWidget* pOwner)>;
    static void setPartFactory(Part ePart, PartFactory factory);

    TabAlgoStructureTovixSpeechEnhIcc(tTovixAlgCoreSpeechenh* psSpeechenh, TovixWidget* pParentTovixWidget,
                                      QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    // Null when the part has no page.
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFb* preprocTab() const { return m_pPreproc; }
    TabAlgoStructureTovixSpeechEnhIccEchoFeedback* feedbackestTab() const { return m_pFeedbackest; }
    TabAlgoStructureTovixSpeechEnhIccSigEnh* sigenhTab() const { return m_pSigenh; }
    TabAlgoStructureTovixSpeechEnhIccSynFbPostPro* postprocTab() const { return m_pPostproc; }
    TabAlgoStructureTovixSpeechEnhIccHwbuttons* hwbuttonsTab() const { return m_pHwbuttons; }
    TabAlgoStructureTovixSpeechEnhIccFcTest* fctestTab() const { return m_pFctest; }
    QWidget* partTab(Part ePart) const { return m_apParts[int(ePart)]; }

signals:
    void sigPassGlobalCorr(float fCorrGain, float fCorrNoise);

public slots:
    void passGlobalCorrection(float fCorrGain, float fCorrNoise);
    // qModulePath: the path after "Icc" ("Fctest", "Postproc.Gaindelay.Mute").
    void handleUpdateRequest(const QString& qModulePath);
    void startProcessing();
    void stopProcessing();

private:
    void buildSubTabs();
    void buildOverview();

    tTovixAlgCoreSpeechenh* m_psSpeechenh;  // not owned
    tTovixAlgCoreSpeechenhIcc* m_ps;        // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFb* m_pPreproc = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchoFeedback* m_pFeedbackest = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSigEnh* m_pSigenh = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSynFbPostPro* m_pPostproc = nullptr;
    TabAlgoStructureTovixSpeechEnhIccHwbuttons* m_pHwbuttons = nullptr;
    TabAlgoStructureTovixSpeechEnhIccFcTest* m_pFctest = nullptr;
    QWidget* m_apParts[4] = {};
};

// Installs the ICC family's tab in the speech-enhancement tab (called once
// by the application at start-up).
void installIccFamilyTab();

#endif
