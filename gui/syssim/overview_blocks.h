#ifndef TOVIX_GUI_SYSSIM_OVERVIEW_BLOCKS_H
#define TOVIX_GUI_SYSSIM_OVERVIEW_BLOCKS_H
// The system simulation's block diagrams place each block with an "On" box
// one unit to its right.

#include <QObject>

#include <cstddef>
#include <QString>

#include "app/widgets/overview_page.h"
#include "core/runtime/types.h"

// The block (opening pPage when enabled) and its box bound to pbFlag; the box
// is disabled without a flag.
inline void addSyssimBlock(TabAlgoStructureCommonOverviewGui* o, const QString& wide, const QString& narrow,
                           bool bEnabled, QWidget* pPage, double x, double y, double h, T_BOOL* pbFlag)
{
    o->addPushButton(o, wide, narrow, bEnabled, pPage, x, y, 0, 0, 1, h);
    TovixGuiCommonOverviewCheckBox* pBox = o->addCheckBox(o, pbFlag, x + 1, y, 0, 0, QObject::tr("On"), QString());
    if (pbFlag == nullptr && pBox != nullptr)
        pBox->setEnabled(false);
}

// A connector of a diagram's table: orientation (0 horizontal, 1 vertical),
// kind (6 arrow at the right end, 0 at the upper end, 8 no head) and its two
// grid points; every line is drawn active.
struct SyssimLine
{
    int iOrientation, iKind;
    double x1, y1, x2, y2;
};

template <size_t N>
void addSyssimLines(TabAlgoStructureCommonOverviewGui* o, const SyssimLine (&lines)[N])
{
    for (const SyssimLine& l : lines)
        o->addConnector(l.iOrientation, l.iKind, l.x1, l.y1, 0, 0, l.x2, l.y2, 0, 0, true);
}

// Alignments of the two lines of a signal's label.
constexpr int kSyssimUpperLeft = Qt::AlignTop | Qt::AlignLeft;
constexpr int kSyssimLowerLeft = Qt::AlignBottom | Qt::AlignLeft;
constexpr int kSyssimUpperRight = Qt::AlignTop | Qt::AlignRight;
constexpr int kSyssimLowerRight = Qt::AlignBottom | Qt::AlignRight;

// A signal's label of two lines (wide and narrow texts of each) at the grid
// point (x, y), moved by xo pixels: the first line aligned by iUpper, the
// second by iLower.
inline void addSyssimTwoLines(TabAlgoStructureCommonOverviewGui* o, const QString& wide1, const QString& narrow1,
                              const QString& wide2, const QString& narrow2, int iUpper, int iLower, double x, double y,
                              int xo)
{
    o->addLabel(wide1, narrow1, iUpper, x, y, xo, 0);
    o->addLabel(wide2, narrow2, iLower, x, y, xo, 0);
}

// The switch of a part that may be missing.
template <typename T>
T_BOOL* syssimSwitchOf(T* psPart)
{
    return psPart != nullptr ? &psPart->bActive : nullptr;
}

#endif
