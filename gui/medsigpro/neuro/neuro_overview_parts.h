#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_NEURO_OVERVIEW_PARTS_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_NEURO_OVERVIEW_PARTS_H
// Pieces the neurology family's block diagrams share besides the medical
// diagrams' lines and labels (loc_overview.h): the progress text and a block
// whose "On" box may sit anywhere (below it, in these diagrams).
#include <QByteArray>
#include <QObject>
#include <QString>

#include "app/widgets/overview_page.h"
#include "core/runtime/message.h"
#include "core/runtime/types.h"
#include "gui/medsigpro/loc_overview.h"

// A progress text while the tabs are built: "GUI: Initializing algorithmic
// layout - " pcPath pcPart, at level 1.
inline void neuroProgress(const char* pcPath, const char* pcPart)
{
    const QByteArray text = QByteArray("GUI: Initializing algorithmic layout - ") + pcPath + pcPart;
    TovixAlgCoreMessage(text.constData(), TOVIX_MESSAGE_INFO);
}

// A block at (x, y) of w x h cells, enabled when bEnabled, switching to pPage
// (null: no page), with its "On" box at (xBox, yBox).  The box is bound to
// pbFlag only when the flag is given; otherwise it is shown disabled.
inline void neuroBlock(TabAlgoStructureCommonOverviewGui* o, const QString& wide, const QString& narrow,
                       bool bEnabled, QWidget* pPage, T_BOOL* pbFlag, double x, double y, double w, double h,
                       double xBox, double yBox)
{
    o->addPushButton(o, wide, narrow, bEnabled, pPage, x, y, 0, 0, w, h);
    TovixGuiCommonOverviewCheckBox* pBox = o->addCheckBox(o, pbFlag, xBox, yBox, 0, 0, QObject::tr("On"), QString());
    if (pbFlag == nullptr && pBox != nullptr)
        pBox->setEnabled(false);
}

#endif
