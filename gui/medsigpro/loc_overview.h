#ifndef TOVIX_GUI_MEDSIGPRO_LOC_OVERVIEW_H
#define TOVIX_GUI_MEDSIGPRO_LOC_OVERVIEW_H
// Elements of the localisation's block diagrams (its own and the position
// estimation's), placed on the grid of the overview page.

#include <QObject>
#include <QString>

#include "app/widgets/overview_page.h"
#include "core/runtime/types.h"

// Width of the medical pages below which the blocks show their narrow texts.
inline constexpr int kLocNarrowThreshold = 1325;

// A block (enabled when its module exists; a click opens pPage, if any) with
// its "On" box in the next column, bound to pbFlag (null: unbound and
// disabled, for a module that does not exist or a switch nothing reads).
inline void locOverviewBlock(TabAlgoStructureCommonOverviewGui* o, const QString& wide, const QString& narrow,
                             bool bExists, QWidget* pPage, T_BOOL* pbFlag, double x, double y, double w, double h)
{
    o->addPushButton(o, wide, narrow, bExists, pPage, x, y, 0, 0, w, h);
    TovixGuiCommonOverviewCheckBox* pBox = o->addCheckBox(o, pbFlag, x + 1, y, 0, 0, QObject::tr("On"), QString());
    if (pbFlag == nullptr && pBox != nullptr)
        pBox->setEnabled(false);
}

// A signal line with an arrowhead at its right end.
inline void locOverviewArrow(TabAlgoStructureCommonOverviewGui* o, double x1, double y1, double x2, double y2)
{
    o->addConnector(0, 6, x1, y1, 0, 0, x2, y2, 0, 0, true);
}

// A signal line without an arrowhead, horizontal or vertical.
inline void locOverviewLine(TabAlgoStructureCommonOverviewGui* o, double x1, double y1, double x2, double y2)
{
    o->addConnector(x1 == x2 ? 1 : 0, 8, x1, y1, 0, 0, x2, y2, 0, 0, true);
}

// Two texts above and below a line at (x, y).
inline void locOverviewLabels(TabAlgoStructureCommonOverviewGui* o, const QString& topWide, const QString& topNarrow,
                              const QString& bottomWide, const QString& bottomNarrow, double x, double y)
{
    o->addLabel(topWide, topNarrow, Qt::AlignTop | Qt::AlignHCenter, x, y, 0, 0);
    o->addLabel(bottomWide, bottomNarrow, Qt::AlignBottom | Qt::AlignHCenter, x, y, 0, 0);
}

#endif
