#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_ECHOCANC_TAB_H

// Page frames of the echo-and-feedback tab: the echo cancellation tab (a
// "Main" block diagram and the pages of the enabled operations), its
// "Stepsize control" tab (block diagram of the control and its parts), the
// residual echo page (information only) and the feedback cancellation frame
// that hosts the feedback canceller's overview and sub-pages.  Which pages
// and enabled blocks exist is decided by the bEnabled* switches at
// construction; a block's "On" box is bound to its bActive flag only when
// the block is enabled.  GUI thread only.

#include "app/widgets/tovix_widget.h"

class QGroupBox;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixSpeechEnhIccEchocancConvolution;
class TabAlgoStructureTovixSpeechEnhIccEchocancAdaptation;
class TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest;
class TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling;
class TabAlgoStructureTovixSpeechEnhIccEchocancControlDelay;
class TabAlgoStructureTovixSpeechEnhIccEchocancControlEnclosure;
class TabAlgoStructureTovixSpeechEnhIccEchocancControlStepsize;
class TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview;
class TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution;
class TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation;
class TabAlgoStructureTovixSpeechEnhIccFeedbcancControl;
struct tTovixAlgCoreSpeechenhIccEchocanc;
struct tTovixAlgCoreSpeechenhIccFeedbcanc;
struct tTovixAlgCoreSpeechenhIccResidualEcho;

class TabAlgoStructureTovixSpeechEnhIccEchocancControl : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchocancControl(tTovixAlgCoreSpeechenhIccEchocanc* ps,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* mainPage() const { return m_pMain; }
    // Null when not built.
    TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling* coupling() const { return m_pCoupling; }
    TabAlgoStructureTovixSpeechEnhIccEchocancControlStepsize* stepsize() const { return m_pStepsize; }
    TabAlgoStructureTovixSpeechEnhIccEchocancControlEnclosure* enclosure() const { return m_pEnclosure; }
    TabAlgoStructureTovixSpeechEnhIccEchocancControlDelay* delay() const { return m_pDelay; }

private:
    tTovixAlgCoreSpeechenhIccEchocanc* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling* m_pCoupling = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchocancControlStepsize* m_pStepsize = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchocancControlEnclosure* m_pEnclosure = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchocancControlDelay* m_pDelay = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccEchoFeedbackEchocanc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackEchocanc(tTovixAlgCoreSpeechenhIccEchocanc* ps,
                                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* mainPage() const { return m_pMain; }
    // The "Operation bandwidth" box, null at the full bandwidth.
    QGroupBox* bandwidthBox() const { return m_pBandwidth; }
    // Null when not built.
    TabAlgoStructureTovixSpeechEnhIccEchocancConvolution* convolution() const { return m_pConvolution; }
    TabAlgoStructureTovixSpeechEnhIccEchocancAdaptation* adaptation() const { return m_pAdaptation; }
    TabAlgoStructureTovixSpeechEnhIccEchocancControl* control() const { return m_pControl; }
    TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest* residualOverest() const { return m_pResidualOverest; }

private:
    tTovixAlgCoreSpeechenhIccEchocanc* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pMain = nullptr;
    QGroupBox* m_pBandwidth = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchocancConvolution* m_pConvolution = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchocancAdaptation* m_pAdaptation = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchocancControl* m_pControl = nullptr;
    TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest* m_pResidualOverest = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestEcho : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestEcho(tTovixAlgCoreSpeechenhIccResidualEcho* ps,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);

private:
    tTovixAlgCoreSpeechenhIccResidualEcho* m_ps;  // not owned
};

class TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc(tTovixAlgCoreSpeechenhIccFeedbcanc* ps,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview* overview() const { return m_pOverview; }
    // Null when not built.
    TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution* convolution() const { return m_pConvolution; }
    TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation* adaptation() const { return m_pAdaptation; }
    TabAlgoStructureTovixSpeechEnhIccFeedbcancControl* control() const { return m_pControl; }

public slots:
    void switchToTabFeedbcancConvolution();
    void switchToTabFeedbcancAdaptation();
    void switchToTabFeedbcancControl();

private:
    tTovixAlgCoreSpeechenhIccFeedbcanc* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview* m_pOverview = nullptr;
    TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution* m_pConvolution = nullptr;
    TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation* m_pAdaptation = nullptr;
    TabAlgoStructureTovixSpeechEnhIccFeedbcancControl* m_pControl = nullptr;
};

#endif
