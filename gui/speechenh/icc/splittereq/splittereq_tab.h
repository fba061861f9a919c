#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_SPLITTEREQ_TAB_H
// Tab of the ICC splitter and equaliser: a "Main" page with the block
// diagram of the module's signal flow, then one sub-tab per created
// sub-module (frequency-shift equaliser combination, adaptive splitter,
// NDGC, equaliser, decorrelation, de-esser).  A block opens its sub-tab; an
// "On" box writes the sub-module's bActive byte, which the module reads once
// per frame.  The set of sub-tabs follows the module's enable bytes when the
// tab is built and never changes.
//
// Refresh paths whose first section is "Ndgc" go to the NDGC tab; the NDGC
// tab's global correction is passed on upward unchanged (sigPassGlobalCorr).
// GUI thread only.
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonDeEsser;
class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr;
class TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq;
class TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb;
class TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc;
class TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter;
struct tTovixAlgCoreSpeechenhIccSplitterEq;

class TabAlgoStructureTovixSpeechEnhIccSplitterEq : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEq(tTovixAlgCoreSpeechenhIccSplitterEq* ps,
                                                TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    // Null when the sub-module was not created.
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb* fseqcombTab() const { return m_pFseqcomb; }
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter* splitterTab() const { return m_pSplitter; }
    TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc* ndgcTab() const { return m_pNdgc; }
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq* freqEqTab() const { return m_pFreqEq; }
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr* decorrTab() const { return m_pDecorr; }
    TabAlgoStructureTovixCommonDeEsser* deEsserTab() const { return m_pDeEsser; }

signals:
    void sigPassGlobalCorr(T_FLOAT fCorrGain, T_FLOAT fCorrNoise);

public slots:
    void passGlobalCorrection(T_FLOAT fCorrGain, T_FLOAT fCorrNoise);
    // "Ndgc[.…]": the NDGC tab re-reads its mapping page; anything else is
    // ignored (this page has nothing to refresh).
    void handleUpdateRequest(QString qModulePath);

private:
    void buildMainPage();

    tTovixAlgCoreSpeechenhIccSplitterEq* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb* m_pFseqcomb = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter* m_pSplitter = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc* m_pNdgc = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq* m_pFreqEq = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr* m_pDecorr = nullptr;
    TabAlgoStructureTovixCommonDeEsser* m_pDeEsser = nullptr;
};

#endif
