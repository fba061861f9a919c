#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_TAB_H
// "Fs Eq Comb" page of the splitter-and-equaliser tab: a tab widget with the
// block diagram ("Main") and, for the children that exist, the "Automatic eq
// control" and "Eq based freqshift" pages.  GUI thread only.
#include <QString>

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc;
class TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs;
struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb;

class TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* psFseqcomb,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    // Null when that child was not built.
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc* aeqcPage() const { return m_pAeqc; }
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs* eqbfsPage() const { return m_pEqbfs; }

public slots:
    // The pages read the core values only when they are built: nothing to
    // refresh.
    void handleUpdateRequest(QString qModulePath);

private:
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* m_psFseqcomb;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc* m_pAeqc = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs* m_pEqbfs = nullptr;
};

#endif
