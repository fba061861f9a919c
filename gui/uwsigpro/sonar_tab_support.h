#ifndef TOVIX_GUI_UWSIGPRO_SONAR_TAB_SUPPORT_H
#define TOVIX_GUI_UWSIGPRO_SONAR_TAB_SUPPORT_H
// Pieces the sonar's stage pages share: the resizable scroll area that holds
// a page's contents, the "Info:" group of label pairs read once at
// construction, and the fixed-decimal value texts of those pairs.

#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QWidget;
class TabAlgoStructureCommonOverviewGui;
class TovixGuiCommonOverviewCheckBox;
struct tTovixAlgCoreUwsigpro;

// A stage page of the sonar tab: the underwater top struct it reaches the
// sonar through, the hooks the sonar tab calls on every stage page (they do
// nothing unless a page has its own), and for a page with sub-pages the tab
// widget whose first and current page is the block diagram "Main".
class TovixSonarStagePage : public TovixWidget
{
public:
    TovixSonarStagePage(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget, QWidget* pParent,
                        const QString& qInfoPage);

    virtual void startProcessing() {}
    virtual void stopProcessing() {}
    virtual void connectExoSonarOperator(QWidget* pWindow) { (void)pWindow; }
    virtual void disconnectExoSonarOperator() {}

    // Null on a page without sub-pages.
    TovixTabWidget* tabs() const { return qTabs; }
    TabAlgoStructureCommonOverviewGui* mainPage() const { return qMain; }

protected:
    // The tab widget, before the sub-pages are added.
    void makeTabs();
    // The diagram of columns x rows that switches the tab widget (filled by
    // the page, then inserted as "Main" by finishTabs).
    TabAlgoStructureCommonOverviewGui* makeMainPage(int iColumns, int iRows);
    // Lays out the diagram's lines and puts it first; sets bConstructed.
    void finishTabs();

    tTovixAlgCoreUwsigpro* psUwsigpro;  // not owned
    bool bConstructed = false;
    TovixTabWidget* qTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* qMain = nullptr;
};

namespace sonar_tab
{

// A resizable scroll area in a new box layout of the page (vertical or
// horizontal).  Returns the area's inner widget, which has no layout yet.
QWidget* addScrollArea(QWidget* pPage, bool bVerticalOuter);

// A group box with a vertical layout holding a grid; *ppGrid receives the
// grid.
QGroupBox* newInfoGroup(const QString& qTitle, QGridLayout** ppGrid);

// One label pair in row iRow: the name in column 0, "\t" + value in
// column 1.  Returns the value label.
QLabel* addInfoRow(QGridLayout* pGrid, int iRow, const QString& qName, const QString& qValue);

// The two texts that name a line where it enters (x, y) or leaves (right
// aligned) a block diagram: one above, one below the line, a pixel apart
// each way so that they never touch on pages of many rows.
void addLinePair(TabAlgoStructureCommonOverviewGui* pPage, const QString& qTopWide, const QString& qTopNarrow,
                 const QString& qBottomWide, const QString& qBottomNarrow, double x, double y, int xo, bool bRight);

// A block of a stage diagram with its "On" check box one unit to its right
// (no text on narrow pages): the block opens pTarget when that page was
// built, and the box is bound to pbActive, or unbound and disabled when the
// module does not exist (null).  Returns the check box.
TovixGuiCommonOverviewCheckBox* addSwitchedBlock(TabAlgoStructureCommonOverviewGui* pPage, const QString& qWide,
                                                 const QString& qNarrow, bool bEnabled, QWidget* pTarget,
                                                 T_BOOL* pbActive, double x, double y, double width, double height);

// A signal line of a stage diagram (orientation 0 horizontal, 1 vertical;
// kinds as the diagram's connectors: 0 arrow up, 2 down, 6 right, 8 none).
struct DiagramLine
{
    int iOrientation, iKind;
    double x1, y1, x2, y2;
};
const int kLineHorizontal = 0, kLineVertical = 1;
const int kArrowUp = 0, kArrowDown = 2, kArrowRight = 6, kNoArrow = 8;
void addLines(TabAlgoStructureCommonOverviewGui* pPage, const DiagramLine* pLines, int iCount);

// A page of class T (constructed on the family with pOwner as its parent
// TovixWidget) added to pTabs under its title when bBuild; else null.
template <typename T>
T* addStagePage(bool bBuild, tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pOwner, TovixTabWidget* pTabs,
           const QString& qTitle)
{
    if (!bBuild)
        return nullptr;
    T* pPage = new T(psUwsigpro, pOwner, nullptr);
    pTabs->addTab(pPage, qTitle);
    return pPage;
}

// v fixed with two decimals, then the unit.
QString fixed2(double v, const QString& qUnit);

}  // namespace sonar_tab

#endif
