#ifndef TOVIX_GUI_COMMON_PLOT_GRID_H
#define TOVIX_GUI_COMMON_PLOT_GRID_H
// The grid of the tabs' Qwt plots: major lines solid, minor lines dotted on
// both axes, all gray.  GUI thread.

#include <QPen>
#include <qwt_plot.h>
#include <qwt_plot_grid.h>

inline QwtPlotGrid* tovixAttachGrayGrid(QwtPlot* pPlot)
{
    QwtPlotGrid* pGrid = new QwtPlotGrid;
    pGrid->enableXMin(true);
    pGrid->enableYMin(true);
    pGrid->setMajorPen(QPen(Qt::gray, 0, Qt::SolidLine));
    pGrid->setMinorPen(QPen(Qt::gray, 0, Qt::DotLine));
    pGrid->attach(pPlot);
    return pGrid;
}

#endif
