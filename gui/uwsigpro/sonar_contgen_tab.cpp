/*
 * Builds a settings page whose check and spin boxes write straight into the detection's CCA
 * structure, with no apply step. The constructor fills the widgets first and connects them last,
 * so filling them runs no slot. After that each change runs one slot, which finds the structure
 * through cca() and stores a single field. The switches start from the stored fields, while the
 * speed limits go the other way and are written by the constructor. The fields are not read back
 * later, so a change made elsewhere does not show in the boxes.
 */
#include "gui/uwsigpro/sonar_contgen_tab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>

#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/sonar_tab_support.h"

// Follows the pointers anew at each call and keeps no copy. None of them is tested for null on the
// way, which is why the page may be built only when the whole chain exists.
tTovixAlgCoreSonarCca* TabAlgStructTovixSonarContGen::cca() const
{
    return psUwsigpro->psSonar->psDetection->psCca;
}

TabAlgStructTovixSonarContGen::TabAlgStructTovixSonarContGen(tTovixAlgCoreUwsigpro* ps,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_sonar_detection_cca_overview.html")),
      psUwsigpro(ps)
{
    tTovixAlgCoreSonarCca* C = cca();
    QWidget* pInner = sonar_tab::addScrollArea(this, false);
    QGridLayout* pGrid = new QGridLayout(pInner);
    QGroupBox* pBox = new QGroupBox(tr("Contact source"), pInner);
    pGrid->addWidget(pBox, 1, 0);
    QGridLayout* pBoxGrid = new QGridLayout(pBox);
    pBoxGrid->setColumnMinimumWidth(0, 300);
    pBoxGrid->setColumnMinimumWidth(1, 300);
    pBoxGrid->setRowMinimumHeight(0, 5);
    QGridLayout* pControls = new QGridLayout;
    pBoxGrid->addLayout(pControls, 1, 0);
    pBoxGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 2);

    pControls->addWidget(new QLabel(tr("CCA active:")), 0, 0);
    qCca = new QCheckBox(tr("On"));
    pControls->addWidget(qCca, 0, 1);
    pControls->addWidget(new QLabel(tr("Speed Range of desired contacts")), 3, 0);
    pControls->addWidget(new QLabel(tr("Speed filter active:")), 4, 0);
    qSpeedFilter = new QCheckBox(tr("On"));
    qSpeedFilter->setChecked(C->bSpeedFilter != 0);
    pControls->addWidget(qSpeedFilter, 4, 1);
    pControls->addWidget(new QLabel(tr("Lower range for showing contacts [m/s]:")), 5, 0);
    qLower = new QSpinBox;
    // The two ranges are shifted by one against each other: the lower limit stops at 9 and the
    // upper at -9, so the narrowest window at the top end is 9 to 10.
    qLower->setRange(-10, 9);
    qLower->setValue(-10);
    pControls->addWidget(qLower, 5, 1);
    pControls->addWidget(new QLabel(tr("Upper range for showing contacts [m/s]:")), 6, 0);
    qUpper = new QSpinBox;
    qUpper->setRange(-9, 10);
    qUpper->setValue(10);
    pControls->addWidget(qUpper, 6, 1);
    // The limits can be edited only while the speed filter is on; activateFilter() keeps this up
    // after each toggle.
    qLower->setEnabled(C->bSpeedFilter != 0);
    qUpper->setEnabled(C->bSpeedFilter != 0);
    pControls->addWidget(new QLabel(tr("Filter out slow moving contacts (-0.5 to 0.5 m/s):")), 7, 0);
    qClutterFilter = new QCheckBox(tr("On"));
    qClutterFilter->setChecked(C->bClutterFilter != 0);
    pControls->addWidget(qClutterFilter, 7, 1);

    // The window the boxes show is the module's from now on.
    TovixAlgCoreFieldStore(&C->fSpeedMin, -10.0f);
    TovixAlgCoreFieldStore(&C->fSpeedMax, 10.0f);

    if (C->bCcaAvailable)
    {
        qCca->setChecked(C->bCcaActive != 0);
        connect(qCca, &QCheckBox::toggled, this, &TabAlgStructTovixSonarContGen::activateCca);
    }
    else
    {
        // The box is cleared but not connected here, so bCcaActive keeps its stored value even
        // where that differs from what the box shows.
        qCca->setChecked(false);
        qCca->setEnabled(false);
    }
    connect(qSpeedFilter, &QCheckBox::toggled, this, &TabAlgStructTovixSonarContGen::activateFilter);
    connect(qClutterFilter, &QCheckBox::toggled, this, &TabAlgStructTovixSonarContGen::activateClutterFilter);
    connect(qLower, qOverload<int>(&QSpinBox::valueChanged), this,
            &TabAlgStructTovixSonarContGen::minFiltervaluechanged);
    connect(qUpper, qOverload<int>(&QSpinBox::valueChanged), this,
            &TabAlgStructTovixSonarContGen::maxFiltervaluechanged);
}

void TabAlgStructTovixSonarContGen::activateCca(bool b)
{
    TovixAlgCoreFieldStore(&cca()->bCcaActive, b ? 1 : 0);
}

void TabAlgStructTovixSonarContGen::activateFilter(bool b)
{
    // Only the switch is stored. The limits stay in their fields, so a window of -3 to 4 is back
    // in force when the filter is turned on again.
    TovixAlgCoreFieldStore(&cca()->bSpeedFilter, b ? 1 : 0);
    qLower->setEnabled(b);
    qUpper->setEnabled(b);
}

void TabAlgStructTovixSonarContGen::activateClutterFilter(bool b)
{
    TovixAlgCoreFieldStore(&cca()->bClutterFilter, b ? 1 : 0);
}

void TabAlgStructTovixSonarContGen::minFiltervaluechanged(int v)
{
    TovixAlgCoreFieldStore(&cca()->fSpeedMin, T_FLOAT(v));
}

void TabAlgStructTovixSonarContGen::maxFiltervaluechanged(int v)
{
    TovixAlgCoreFieldStore(&cca()->fSpeedMax, T_FLOAT(v));
}
