#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_SEAT_PAGE_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_SEAT_PAGE_H
// A page of one sub-module of the seat in the top's iRowSelected /
// iPosSelected whose sub-pages sit in a tab widget filling the page, the
// block diagram "Main" first and shown.  The seat is fixed when the page is
// built.  GUI thread only.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QWidget;
class TabAlgoStructureCommonOverviewGui;
struct tTovixAlgCoreSpeechenhIccSigenh;
struct tTovixAlgCoreSpeechenhIccSigenhCombpf;

class TovixSigenhSeatPage : public TovixWidget
{
public:
    TovixSigenhSeatPage(tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent,
                        const QString& qInfoPage);

    TovixTabWidget* tabWidget() const { return m_pTabWidget; }
    TabAlgoStructureCommonOverviewGui* overviewPage() const { return m_pOverviewPage; }

protected:
    // The block diagram of columns x rows that switches the tab widget (its
    // blocks added by the page), kept as m_pOverviewPage.
    TabAlgoStructureCommonOverviewGui* makeOverviewPage(int iColumns, int iRows);
    // Puts m_pOverviewPage first in the tab widget and shows it.
    void showOverviewPage();

    tTovixAlgCoreSpeechenhIccSigenh* m_psSigenh;  // not owned
    int m_iRow, m_iPos;
    tTovixAlgCoreSpeechenhIccSigenhCombpf* m_psSeat;  // not owned
    TovixTabWidget* m_pTabWidget = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverviewPage = nullptr;
};

#endif
