#ifndef TOVIX_GUI_MEASREC_MEASREC_START_ROW_H
#define TOVIX_GUI_MEASREC_MEASREC_START_ROW_H
// The top row of a measurement page: "Start" and "Stop" (disabled until the
// page learns whether a measurement can run) and "Start measurement
// automatically" bound to the module's switch (unbound without a module).

#include <QHBoxLayout>
#include <QObject>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "app/widgets/bound_controls.h"
#include "core/runtime/types.h"

struct tMeasrecStartRow
{
    QPushButton* pStart;
    QPushButton* pStop;
    TovixGuiCheckBox* pAutomatic;
};

// The row is added to pBox, the page's box; the caller connects the buttons.
inline tMeasrecStartRow measrecStartRow(QWidget* pPage, QVBoxLayout* pBox, T_BOOL* pbAutomatic)
{
    QWidget* pRow = new QWidget(pPage);
    QHBoxLayout* h = new QHBoxLayout(pRow);
    tMeasrecStartRow s;
    s.pStart = new QPushButton(QObject::tr("Start"), pRow);
    s.pStop = new QPushButton(QObject::tr("Stop"), pRow);
    s.pAutomatic = new TovixGuiCheckBox(QObject::tr("Start measurement automatically"), pbAutomatic, pRow);
    h->addWidget(s.pStart);
    h->addWidget(s.pStop);
    h->addWidget(s.pAutomatic);
    h->addStretch(1);
    pBox->addWidget(pRow);
    s.pStart->setEnabled(false);
    s.pStop->setEnabled(false);
    return s;
}

#endif
