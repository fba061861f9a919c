#ifndef TOVIX_GUI_COMMON_AXIS_SCALING_ROW_H
#define TOVIX_GUI_COMMON_AXIS_SCALING_ROW_H
// A row of a plot-control grid choosing how an axis is scaled: the label in
// column 0, the box ("Linear", "Logarithmic") in column 1.

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QWidget>

// iCurrent: 0 linear, 1 logarithmic.  GUI thread.
inline QComboBox* axisScalingRow(QGridLayout* pGrid, QWidget* pParent, const QString& qLabel, int iRow, int iCurrent)
{
    pGrid->addWidget(new QLabel(qLabel, pParent), iRow, 0);
    QComboBox* pBox = new QComboBox(pParent);
    pBox->addItems({QObject::tr("Linear"), QObject::tr("Logarithmic")});
    pBox->setCurrentIndex(iCurrent);
    pGrid->addWidget(pBox, iRow, 1);
    return pBox;
}

#endif
