/*
 * Builds the combined canceller's pages in one tab widget and moves between them. The overview is
 * created first because the other pages take it as their parent page. Each further page is
 * created, added and connected together, so a page left out keeps a null pointer and its overview
 * signal has no receiver here.
 */
#include "gui/speechenh/icc/feedbackest/combcanc_tab.h"

#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "gui/speechenh/icc/feedbackest/combcanc_overview.h"
#include "gui/speechenh/icc/feedbackest/feedbcanc_control.h"
#include "gui/speechenh/icc/feedbackest/feedbcanc_filters.h"

TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc::TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc(
    tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psCombCanc(psCombCanc)
{
    using Frame = TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc;
    using Overview = TabAlgoStructureTovixSpeechEnhIccCombCancOverview;
    m_pTabs = new TovixTabWidget(this);
    m_pOverview = new Overview(psCombCanc, this, m_pTabs);
    m_pTabs->addTab(m_pOverview, tr("Main"));
    // The switches are read once, while building: changing one later neither adds nor removes a
    // page.
    if (psCombCanc->bEnabledConvolution == 1)
    {
        m_pConvolution = new TabAlgoStructureTovixSpeechEnhIccCombCancConvolution(psCombCanc, m_pOverview, m_pTabs);
        m_pTabs->addTab(m_pConvolution, tr("Convolution"));
        connect(m_pOverview, &Overview::switchToTabCombCancConvolution, this, &Frame::switchToTabCombCancConvolution);
    }
    if (psCombCanc->bEnabledAdaptation == 1)
    {
        m_pAdaptation = new TabAlgoStructureTovixSpeechEnhIccCombCancAdaptation(psCombCanc, m_pOverview, m_pTabs);
        m_pTabs->addTab(m_pAdaptation, tr("Adaptation"));
        connect(m_pOverview, &Overview::switchToTabCombCancAdaptation, this, &Frame::switchToTabCombCancAdaptation);
    }
    if (psCombCanc->bEnabledStepsizeControl == 1)
    {
        m_pControl = new TabAlgoStructureTovixSpeechEnhIccCombCancControl(psCombCanc, m_pOverview, m_pTabs);
        m_pTabs->addTab(m_pControl, tr("Stepsize control"));
        connect(m_pOverview, &Overview::switchToTabCombCancControl, this, &Frame::switchToTabCombCancControl);
    }
}

// Nothing is deleted by hand, since the tab widget is a child of this widget and Qt deletes
// children with their parent.
TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc::~TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc() =
    default;

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc::switchToTabCombCancConvolution()
{
    // The slot is public, so it can also be called when the page was not built; the current page
    // then stays in front.
    if (m_pConvolution != nullptr)
        m_pTabs->setCurrentWidget(m_pConvolution);
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc::switchToTabCombCancAdaptation()
{
    if (m_pAdaptation != nullptr)
        m_pTabs->setCurrentWidget(m_pAdaptation);
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc::switchToTabCombCancControl()
{
    if (m_pControl != nullptr)
        m_pTabs->setCurrentWidget(m_pControl);
}
