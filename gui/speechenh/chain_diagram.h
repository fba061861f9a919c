#ifndef TOVIX_GUI_SPEECHENH_CHAIN_DIAGRAM_H
#define TOVIX_GUI_SPEECHENH_CHAIN_DIAGRAM_H
// The diagram of a detector whose stages form one chain (row 1.5): the
// arrows between the stages, "Input signal" at the left and "Output signal"
// at the right end (column 9.4), then the connectors joined.

#include <QObject>

#include <cstddef>

#include "app/widgets/overview_page.h"

template <std::size_t N>
inline void speechenhChainDiagram(TabAlgoStructureCommonOverviewGui* o, const double (&adFrom)[N],
                                  const double (&adTo)[N])
{
    for (std::size_t c = 0; c < N; ++c)
        o->addConnector(0, 6, adFrom[c], 1.5, 0, 0, adTo[c], 1.5, 0, 0, true);
    o->addLabel(QObject::tr("Input"), QObject::tr("In."), Qt::AlignTop, -1, 1.4, 0, 0);
    o->addLabel(QObject::tr("signal"), QObject::tr("signal"), Qt::AlignBottom, -1, 1.6, 0, 0);
    o->addLabel(QObject::tr("Output"), QObject::tr("Out."), Qt::AlignTop | Qt::AlignRight, 9.4, 1.4, 0, 0);
    o->addLabel(QObject::tr("signal"), QObject::tr("signal"), Qt::AlignBottom | Qt::AlignRight, 9.4, 1.6, 0, 0);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

#endif
