/*
 * Looks up the selected seat once, in the constructor, and gives derived pages a tab widget to
 * fill. A derived page must call makeOverviewPage before showOverviewPage, which inserts the
 * stored pointer; other tabs may be added in between, since the diagram goes to index 0.
 */
#include "gui/speechenh/icc/sigenh/seat_page.h"

#include <QHBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/sigenh/sigenh.h"

// m_iRow and m_iPos are declared before m_psSeat, whose initialiser indexes with them; keep that
// order.
TovixSigenhSeatPage::TovixSigenhSeatPage(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                         TovixWidget* pParentTovixWidget, QWidget* pParent,
                                         const QString& qInfoPage)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage), m_psSigenh(psSigenh), m_iRow(psSigenh->iRowSelected),
      m_iPos(psSigenh->iPosSelected), m_psSeat(psSigenh->pppsCombpf[m_iRow][m_iPos])
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    m_pTabWidget = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabWidget);
}

TabAlgoStructureCommonOverviewGui* TovixSigenhSeatPage::makeOverviewPage(int iColumns, int iRows)
{
    m_pOverviewPage = new TabAlgoStructureCommonOverviewGui(iColumns, iRows, m_pTabWidget, QString(), this, this);
    return m_pOverviewPage;
}

void TovixSigenhSeatPage::showOverviewPage()
{
    m_pTabWidget->insertTab(0, m_pOverviewPage, tr("Main"));
    m_pTabWidget->setCurrentWidget(m_pOverviewPage);
}
