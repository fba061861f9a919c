#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_MICCOMB_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_MICCOMB_TAB_H
// Microphone-combination page of the combiner-and-postfilter tab for the
// seat shown (the top's iRowSelected / iPosSelected at construction): a
// "Main" block diagram of the combination and the pages of its enabled
// sub-modules.  The generalised-sidelobe-canceller pages exist only for the
// GSC types (2 and 3); their pages are not built otherwise.  The combiner
// tab rebuilds this page on every seat or type change.  GUI thread only.

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class TabAlgoStructureCommonOverviewGui;
class TovixGuiCommonOverviewCheckBox;
class TovixGuiCommonOverviewPushButton;
struct tTovixAlgCoreSpeechenhIccSigenh;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb;

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccomb : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccomb(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent);

    // Sub-modules in page order; also the order of the diagram's blocks.
    enum Sub
    {
        kDelay = 0,
        kFixedbf,
        kCalib,
        kAdaptc,
        kBlock,
        kInterfc,
        kResinterfest,
        kNumSubs
    };
    TovixTabWidget* tabWidget() const { return m_pTabWidget; }
    TabAlgoStructureCommonOverviewGui* overviewPage() const { return m_pOverviewPage; }
    QWidget* subTab(int i) const { return m_apSubTabs[i]; }
    TovixGuiCommonOverviewPushButton* block(int i) const { return m_apBlocks[i]; }
    TovixGuiCommonOverviewCheckBox* blockCheckBox(int i) const { return m_apCheckBoxes[i]; }
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* miccomb() const { return m_psMiccomb; }

private:
    void createOverviewPage();
    QWidget* createSubTab(int i, const QString& qTitle);
    T_BOOL* activeFlag(int i) const;

    tTovixAlgCoreSpeechenhIccSigenh* m_psSigenh;              // not owned
    int m_iRow, m_iPos;
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* m_psMiccomb;  // not owned
    int m_iType;  // combiner type at construction
    TovixTabWidget* m_pTabWidget = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverviewPage = nullptr;
    QWidget* m_apSubTabs[kNumSubs] = {};
    TovixGuiCommonOverviewPushButton* m_apBlocks[kNumSubs] = {};
    TovixGuiCommonOverviewCheckBox* m_apCheckBoxes[kNumSubs] = {};
};

#endif
