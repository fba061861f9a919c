/*
 * Puts the decorrelation's block diagram and the pages of its branches into one tab widget. The
 * constructor decides once which pages exist: a branch needs its enable flag at 1 and a non-null
 * struct. Each page is kept in m_apPages under its enum value, and the entry of a missing branch
 * stays null. Requests from the block diagram reach the switchToTab slots, which look up that
 * array and let showPage bring the page to the front.
 */
#include "gui/speechenh/icc/splittereq/decorr_tab.h"

#include "core/speechenh/icc/splittereq/decorr.h"
#include "gui/speechenh/icc/splittereq/decorr_branch_pages.h"
#include "gui/speechenh/icc/splittereq/decorr_freqshift_page.h"
#include "gui/speechenh/icc/splittereq/decorr_freqshiftbasic_page.h"
#include "gui/speechenh/icc/splittereq/decorr_mixer_page.h"
#include "gui/speechenh/icc/splittereq/decorr_overview_page.h"

using Overview = TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview;

TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psDecorr(psDecorr)
{
    m_pTabs = new TovixTabWidget(this);
    // The block diagram belongs to the container's owner in the tab tree;
    // the branch pages belong to the block diagram.
    m_pOverview = new Overview(psDecorr, pParentTovixWidget, nullptr);
    // The pages are created without a widget parent because addTab places them inside the tab
    // widget, which then deletes them with itself.
    m_pTabs->addTab(m_pOverview, tr("Main"));
    // Pages in this order, each for a branch that exists.
    if (psDecorr->bEnabledNoiseEstVad == 1 && psDecorr->psVadNoiseest != nullptr)
    {
        // The enum value, not the tab position, identifies a page: with only noise estimation and
        // the mixer present, the mixer is tab 2 but still sits at m_apPages[PageMixer].
        m_apPages[PageNoiseest] =
            new TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseest(psDecorr->psVadNoiseest, m_pOverview, nullptr);
        m_pTabs->addTab(m_apPages[PageNoiseest], tr("Noise estimation"));
    }
    // The extended flag chooses between the two frequency shift pages. The two conditions exclude
    // each other, so at most one tab titled "Frequency shifting" appears: flags 1 and 1 ask for
    // this page, flags 1 and 0 for the basic one below.
    if (psDecorr->bEnabledFrequencyShift == 1 && psDecorr->bEnabledFrequencyShiftExtended == 1 &&
        psDecorr->psFreqshift != nullptr)
    {
        m_apPages[PageFreqShift] =
            new TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShift(psDecorr->psFreqshift, m_pOverview, nullptr);
        m_pTabs->addTab(m_apPages[PageFreqShift], tr("Frequency shifting"));
    }
    if (psDecorr->bEnabledFrequencyShift == 1 && psDecorr->bEnabledFrequencyShiftExtended != 1 &&
        psDecorr->psFreqshiftbasic != nullptr)
    {
        m_apPages[PageFreqShiftBasic] = new TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrFreqShiftBasic(
            psDecorr->psFreqshiftbasic, m_pOverview, nullptr);
        m_pTabs->addTab(m_apPages[PageFreqShiftBasic], tr("Frequency shifting"));
    }
    if (psDecorr->bEnabledNonlinearProcessing == 1 && psDecorr->psNonlin != nullptr)
    {
        m_apPages[PageNonlin] =
            new TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNonlin(psDecorr->psNonlin, m_pOverview, nullptr);
        m_pTabs->addTab(m_apPages[PageNonlin], tr("Nonlinear processing"));
    }
    if (psDecorr->bEnabledNoiseGenerator == 1 && psDecorr->psNoisegen != nullptr)
    {
        m_apPages[PageNoiseGen] =
            new TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseGen(psDecorr->psNoisegen, m_pOverview, nullptr);
        m_pTabs->addTab(m_apPages[PageNoiseGen], tr("Noise generator"));
    }
    if (psDecorr->bEnabledMixer == 1 && psDecorr->psMixer != nullptr)
    {
        // Unlike the other branch pages, this one receives the whole decorrelation struct,
        // although psMixer still decides whether it is created.
        m_apPages[PageMixer] = new TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer(psDecorr, m_pOverview, nullptr);
        m_pTabs->addTab(m_apPages[PageMixer], tr("Mixer"));
    }
    // All six requests are connected whether or not the matching page exists; a request for a
    // missing page ends in showPage without effect.
    connect(m_pOverview, &Overview::switchToTabNoiseest, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabNoiseest);
    connect(m_pOverview, &Overview::switchToTabFreqShift, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabFreqShift);
    connect(m_pOverview, &Overview::switchToTabFreqShiftBasic, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabFreqShiftBasic);
    connect(m_pOverview, &Overview::switchToTabNonlin, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabNonlin);
    connect(m_pOverview, &Overview::switchToTabNoiseGen, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabNoiseGen);
    connect(m_pOverview, &Overview::switchToTabDecorrMixer, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabDecorrMixer);
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::showPage(QWidget* pPage)
{
    // Null stands for a branch without a page; the tab shown at that moment then stays in front.
    if (pPage != nullptr)
        m_pTabs->setCurrentWidget(pPage);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabNoiseest()
{
    showPage(m_apPages[PageNoiseest]);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabFreqShift()
{
    // This slot and the basic variant below use separate entries, of which at most one is filled,
    // so only one of the two can change the tab.
    showPage(m_apPages[PageFreqShift]);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabFreqShiftBasic()
{
    showPage(m_apPages[PageFreqShiftBasic]);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabNonlin()
{
    showPage(m_apPages[PageNonlin]);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabNoiseGen()
{
    showPage(m_apPages[PageNoiseGen]);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr::switchToTabDecorrMixer()
{
    showPage(m_apPages[PageMixer]);
}
