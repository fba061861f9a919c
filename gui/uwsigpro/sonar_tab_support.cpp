/*
 * Holds the common base of the sonar stage pages and small helpers that build their information
 * grids and block diagrams. A page with sub-tabs calls makeTabs, then makeMainPage, adds its
 * blocks and lines, and ends with finishTabs; a plain page uses addScrollArea and newInfoGroup
 * instead and sets bConstructed itself.
 */
#include "gui/uwsigpro/sonar_tab_support.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/overview_page.h"

TovixSonarStagePage::TovixSonarStagePage(tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget,
                                         QWidget* pParent, const QString& qInfoPage)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage), psUwsigpro(ps)
{
}

void TovixSonarStagePage::makeTabs()
{
    qTabs = new TovixTabWidget(this);
}

// Needs makeTabs first, because the diagram page is given qTabs.
TabAlgoStructureCommonOverviewGui* TovixSonarStagePage::makeMainPage(int iColumns, int iRows)
{
    qMain = new TabAlgoStructureCommonOverviewGui(iColumns, iRows, qTabs, QString(), this, nullptr);
    return qMain;
}

// Last step of a tabbed page: the connectors must all have been added before their geometry and
// junctions are updated.
void TovixSonarStagePage::finishTabs()
{
    qMain->updateConnectorGeometry();
    qMain->updateConnectorJunctions();
    qTabs->insertTab(0, qMain, tr("Main"));
    qTabs->setCurrentIndex(0);
    bConstructed = true;
}

namespace sonar_tab
{

QWidget* addScrollArea(QWidget* pPage, bool bVerticalOuter)
{
    // The casts are needed because the two layout types have no common pointer type for the
    // conditional. The layout is installed on pPage, which must not have one yet.
    QBoxLayout* pOuter = bVerticalOuter ? static_cast<QBoxLayout*>(new QVBoxLayout(pPage))
                                        : static_cast<QBoxLayout*>(new QHBoxLayout(pPage));
    QScrollArea* pScroll = new QScrollArea(pPage);
    // Lets the inner widget grow with the viewport, so that expanding spacers in the caller's
    // layout have room to fill.
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    QWidget* pInner = new QWidget(pScroll);
    pScroll->setWidget(pInner);
    return pInner;
}

// The box has no parent until the caller adds it to a layout. ppGrid must not be null; the grid it
// receives belongs to the box.
QGroupBox* newInfoGroup(const QString& qTitle, QGridLayout** ppGrid)
{
    QGroupBox* pBox = new QGroupBox(qTitle);
    QVBoxLayout* pColumn = new QVBoxLayout(pBox);
    QGridLayout* pGrid = new QGridLayout;
    pColumn->addLayout(pGrid);
    pColumn->addStretch();
    *ppGrid = pGrid;
    return pBox;
}

QLabel* addInfoRow(QGridLayout* pGrid, int iRow, const QString& qName, const QString& qValue)
{
    pGrid->addWidget(new QLabel(qName), iRow, 0);
    // The tab character is part of the label's text, so code reading the value 32 back gets a tab
    // followed by 32.
    QLabel* pValue = new QLabel(QLatin1Char('\t') + qValue);
    pGrid->addWidget(pValue, iRow, 1);
    return pValue;
}

void addLinePair(TabAlgoStructureCommonOverviewGui* pPage, const QString& qTopWide, const QString& qTopNarrow,
                 const QString& qBottomWide, const QString& qBottomNarrow, double x, double y, int xo, bool bRight)
{
    const int iSide = bRight ? int(Qt::AlignRight) : 0;
    pPage->addLabel(qTopWide, qTopNarrow, Qt::AlignTop | iSide, x, y, xo, -1);
    pPage->addLabel(qBottomWide, qBottomNarrow, Qt::AlignBottom | iSide, x, y, xo, 1);
}

// bEnabled governs the button and pbActive the check box, independently. An enabled block may have
// a null target, as the synthesis block in the sonar tab does.
TovixGuiCommonOverviewCheckBox* addSwitchedBlock(TabAlgoStructureCommonOverviewGui* pPage, const QString& qWide,
                                                 const QString& qNarrow, bool bEnabled, QWidget* pTarget,
                                                 T_BOOL* pbActive, double x, double y, double width, double height)
{
    pPage->addPushButton(pPage, qWide, qNarrow, bEnabled, bEnabled ? pTarget : nullptr, x, y, 0, 0, width, height);
    TovixGuiCommonOverviewCheckBox* pBox =
        pPage->addCheckBox(pPage, pbActive, x + width, y, 0, 0, QObject::tr("On"), QString());
    pBox->setEnabled(pbActive != nullptr);
    return pBox;
}

void addLines(TabAlgoStructureCommonOverviewGui* pPage, const DiagramLine* pLines, int iCount)
{
    for (int i = 0; i < iCount; ++i)
    {
        const DiagramLine& l = pLines[i];
        pPage->addConnector(l.iOrientation, l.iKind, l.x1, l.y1, 0, 0, l.x2, l.y2, 0, 0, true);
    }
}

QString fixed2(double v, const QString& qUnit)
{
    // Fixed notation with a decimal point in any locale: 1500 with " m/s" gives "1500.00 m/s". The
    // unit brings its own leading space, which the degree sign omits.
    return QString::number(v, 'f', 2) + qUnit;
}

}  // namespace sonar_tab
