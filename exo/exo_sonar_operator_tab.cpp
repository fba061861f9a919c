/*
 * Builds a preferences page with four spin boxes, each bound to one float of the caller's settings
 * record. A change goes from the box into the record and then, through slotParamsChanged(), out as
 * paramsChanged(). The page keeps only a pointer to the record, so the record must outlive it.
 */
#include "exo/exo_sonar_operator_tab.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

#include "app/widgets/bound_controls.h"
#include "exo/exo_sonar_settings.h"

namespace
{
// The extents are kept in metres; the boxes show them unchanged.
const float kfExtentMinimum = 0.0f;
const float kfExtentMaximum = 400.0f;
const float kfExtentStep = 5.0f;

TovixGuiSpinBox* makeExtentBox(float* pfExtent)
{
    TovixGuiSpinBox* pBox = new TovixGuiSpinBox(pfExtent, TOVIX_SCALE_FLOAT, 1, 1.0f, 0.0f, 100.0f, 1.0f);
    // The range is set before updateValue() because QDoubleSpinBox clamps values to its range; the
    // record's default of 300 fits within 0 to 400.
    pBox->setRange(kfExtentMinimum, kfExtentMaximum);
    pBox->setSingleStep(kfExtentStep);
    pBox->updateValue();
    return pBox;
}
}  // namespace

TabTovixExoSonarOperator::TabTovixExoSonarOperator(TovixExoSonarSettings* psSettingsIn,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_sonar_operator_overview.html")),
      psSettings(psSettingsIn)
{
    qTabLayout = new QHBoxLayout(this);
    QGroupBox* pBox = new QGroupBox(tr("Sonar operator - PPI-Plot settings"), this);
    pBox->setMinimumHeight(200);
    pBox->setMinimumWidth(300);
    // No fixed upper width: the labels keep their aligning blanks, and with
    // the layout kit's font they need more than 350 pixels.
    pBox->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    QGridLayout* pGrid = new QGridLayout(pBox);

    qVerticalPosSpinBox = makeExtentBox(&psSettings->VerticalPos);
    qVerticalNegSpinBox = makeExtentBox(&psSettings->VerticalNeg);
    qHorizontalPosSpinBox = makeExtentBox(&psSettings->HorizontalPos);
    qHorizontalNegSpinBox = makeExtentBox(&psSettings->HorizontalNeg);
    const struct
    {
        const char* pcLabel;
        TovixGuiSpinBox* pBox;
    } aRows[] = {
        {"Positive vertical extent   (in meters):", qVerticalPosSpinBox},
        {"Negative vertical extent   (in meters):", qVerticalNegSpinBox},
        {"Positive horizontal extent (in meters):", qHorizontalPosSpinBox},
        {"Negative horizontal extent (in meters):", qHorizontalNegSpinBox},
    };
    int iRow = 0;
    for (const auto& r : aRows)
    {
        pGrid->addWidget(new QLabel(tr(r.pcLabel), pBox), iRow, 0);
        // Here pBox is the group box and r.pBox the spin box of the row. The spin box was created
        // without a parent; adding it to the grid makes the group box its parent, which then
        // deletes it.
        pGrid->addWidget(r.pBox, iRow, 1);
        // The box writes the record before this page reports the change.
        connect(r.pBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabTovixExoSonarOperator::slotParamsChanged);
        ++iRow;
    }
    // Rows 0 to 3 hold the boxes; the stretching spacer in row 5 takes the spare height, so they
    // stay together at the top.
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 5, 0);
    qTabLayout->addWidget(pBox);
    qTabLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

TabTovixExoSonarOperator::~TabTovixExoSonarOperator() = default;

void TabTovixExoSonarOperator::slotParamsChanged()
{
    emit paramsChanged();
}
