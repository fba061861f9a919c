#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_TAB_H
// "Decorrelation" page of the splitter-and-equaliser tab: a tab widget with
// the block diagram ("Main") and one page per branch that the decorrelation
// created at init (branches are never added later).  The pages work on the
// live module structs; update requests are not passed on to them.  GUI
// thread only.

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorr;

class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview* overview() const { return m_pOverview; }
    // The page of a branch (null when that branch was not created) and its
    // index in the tab widget (-1 without it).
    enum Page
    {
        PageNoiseest,
        PageFreqShift,
        PageFreqShiftBasic,
        PageNonlin,
        PageNoiseGen,
        PageMixer,
        NumPages
    };
    QWidget* page(int iPage) const { return m_apPages[iPage]; }

public slots:
    void switchToTabNoiseest();
    void switchToTabFreqShift();
    void switchToTabFreqShiftBasic();
    void switchToTabNonlin();
    void switchToTabNoiseGen();
    void switchToTabDecorrMixer();

private:
    void showPage(QWidget* pPage);

    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* m_psDecorr;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview* m_pOverview = nullptr;
    QWidget* m_apPages[NumPages] = {};
};

#endif
