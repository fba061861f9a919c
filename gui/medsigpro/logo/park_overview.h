#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_PARK_OVERVIEW_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_PARK_OVERVIEW_H
// Blocks of the Parkinson block diagrams: a block is enabled when its
// module exists (a click opens its page) and carries an "On" box bound to
// the module's active flag only then; a module that does not exist gets no
// box.  Lines and labels as in the other medical diagrams.
#include <QObject>
#include <QString>

#include "app/widgets/overview_page.h"
#include "core/runtime/types.h"
#include "gui/medsigpro/loc_overview.h"

inline TovixGuiCommonOverviewPushButton* parkOverviewBlock(TabAlgoStructureCommonOverviewGui* o, const QString& wide,
                                                           const QString& narrow, QWidget* pPage, T_BOOL* pbActive,
                                                           double x, double y, double h = 1.0)
{
    TovixGuiCommonOverviewPushButton* pBlock = o->addPushButton(o, wide, narrow, pPage != nullptr, pPage, x, y, 0, 0, 1, h);
    if (pPage != nullptr && pbActive != nullptr)
        o->addCheckBox(o, pbActive, x + 1, y, 0, 0, QObject::tr("On"), QString());
    return pBlock;
}

#endif
