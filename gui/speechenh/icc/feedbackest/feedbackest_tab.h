#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBACKEST_TAB_H

// "Echo and feedback estimation" page of the ICC tab: a tab widget whose
// "Main" page is the block diagram of the echo and feedback path, followed
// by the pages of the enabled children (signal selection, echo, feedback
// and combined cancellation, the two magnitude estimations).  Which pages
// exist is fixed by the enable switches at construction.
//
// The diagram's "Signal flow" box holds the two subtraction switches and,
// when both cancellers exist, the order of the cancellers; every click there
// rebuilds the diagram (updateOverview).  The rebuilt page replaces the old
// one at once, while the old page, which holds the clicked control, is
// deleted only after the click's signal has returned (deleteLater).  The
// order goes to bProcessEchoCancellationFirst with one whole store; the
// processing thread reads it on its next frame.  Update requests change
// nothing on this page.  GUI thread only; the module must outlive the tab.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QRadioButton;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixSpeechEnhIccEchoFeedbackEchocanc;
class TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc;
class TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc;
class TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestEcho;
class TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback;
struct tTovixAlgCoreSpeechenhIccFeedbackest;

class TabAlgoStructureTovixSpeechEnhIccEchoFeedback : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchoFeedback(tTovixAlgCoreSpeechenhIccFeedbackest* ps,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    // Null when not built.
    TabAlgoStructureTovixCommonSigsel* sigsel() const { return m_pSigsel; }
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackEchocanc* echocanc() const { return m_pEchocanc; }
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc* feedbcanc() const { return m_pFeedbcanc; }
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback* residualFeedback() const
    {
        return m_pResidualFeedback;
    }
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestEcho* residualEcho() const { return m_pResidualEcho; }
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc* combCanc() const { return m_pCombCanc; }
    // Controls of the "Signal flow" box of the current diagram (null when not
    // there; the box itself is hidden without both cancellers).
    QGroupBox* signalFlowBox() const { return m_pFlowBox; }
    QCheckBox* echoSubtractionBox() const { return m_pEchoSubtraction; }
    QCheckBox* feedbackSubtractionBox() const { return m_pFeedbackSubtraction; }
    QRadioButton* echoFirstButton() const { return m_pEchoFirst; }
    QRadioButton* feedbackFirstButton() const { return m_pFeedbackFirst; }

public slots:
    // Takes the first section of the path and refreshes nothing.
    void handleUpdateRequest(QString qModulePath);
    void updateOverview();

private:
    TabAlgoStructureCommonOverviewGui* buildOverview();
    void buildSignalFlow(TabAlgoStructureCommonOverviewGui* pPage);

    tTovixAlgCoreSpeechenhIccFeedbackest* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackEchocanc* m_pEchocanc = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc* m_pFeedbcanc = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback* m_pResidualFeedback = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestEcho* m_pResidualEcho = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc* m_pCombCanc = nullptr;
    QGroupBox* m_pFlowBox = nullptr;        // on the diagram page
    QGridLayout* m_pFlowLayout = nullptr;
    QCheckBox* m_pEchoSubtraction = nullptr;
    QCheckBox* m_pFeedbackSubtraction = nullptr;
    QRadioButton* m_pEchoFirst = nullptr;
    QRadioButton* m_pFeedbackFirst = nullptr;
};

#endif
