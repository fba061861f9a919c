#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_COMBCANC_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_COMBCANC_TAB_H

// "Combined cancellation" page of the echo-and-feedback tab: a tab widget
// with the overview ("Main") and, as the canceller's enable switches give
// them, the "Convolution", "Adaptation" and "Stepsize control" pages; the
// overview's blocks switch to them.  GUI thread only.

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureTovixSpeechEnhIccCombCancOverview;
class TabAlgoStructureTovixSpeechEnhIccCombCancConvolution;
class TabAlgoStructureTovixSpeechEnhIccCombCancAdaptation;
class TabAlgoStructureTovixSpeechEnhIccCombCancControl;
struct tTovixAlgCoreSpeechenhIccCombCanc;

class TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc(tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc,
                                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc() override;

    TovixTabWidget* tabs() const { return m_pTabs; }
    // Null when not built.
    TabAlgoStructureTovixSpeechEnhIccCombCancOverview* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSpeechEnhIccCombCancConvolution* convolution() const { return m_pConvolution; }
    TabAlgoStructureTovixSpeechEnhIccCombCancAdaptation* adaptation() const { return m_pAdaptation; }
    TabAlgoStructureTovixSpeechEnhIccCombCancControl* control() const { return m_pControl; }

public slots:
    void switchToTabCombCancConvolution();
    void switchToTabCombCancAdaptation();
    void switchToTabCombCancControl();

private:
    tTovixAlgCoreSpeechenhIccCombCanc* m_psCombCanc;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixSpeechEnhIccCombCancOverview* m_pOverview = nullptr;
    TabAlgoStructureTovixSpeechEnhIccCombCancConvolution* m_pConvolution = nullptr;
    TabAlgoStructureTovixSpeechEnhIccCombCancAdaptation* m_pAdaptation = nullptr;
    TabAlgoStructureTovixSpeechEnhIccCombCancControl* m_pControl = nullptr;
};

#endif
