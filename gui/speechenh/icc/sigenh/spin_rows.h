#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_SPIN_ROWS_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_SPIN_ROWS_H
// Rows of the parameter groups of the seats' detector pages, given as a
// table: each a box with two decimals in column 0 of its group's grid and
// its label in column 1.

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QObject>

#include <cstddef>

struct tSigenhSpinRow
{
    QGroupBox* pGroup;
    QGridLayout* pGrid;
    int iRow;
    const char* pcLabel;
    double dMin, dMax, dStep, dValue;
};

// The boxes in table order into apBoxes (N of them); the caller connects
// them.
template <std::size_t N>
inline void sigenhSpinRows(const tSigenhSpinRow (&aRows)[N], QDoubleSpinBox** apBoxes)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        const tSigenhSpinRow& s = aRows[i];
        QDoubleSpinBox* p = new QDoubleSpinBox(s.pGroup);
        p->setDecimals(2);
        p->setRange(s.dMin, s.dMax);
        p->setSingleStep(s.dStep);
        p->setValue(s.dValue);
        s.pGrid->addWidget(p, s.iRow, 0);
        s.pGrid->addWidget(new QLabel(QObject::tr(s.pcLabel), s.pGroup), s.iRow, 1);
        apBoxes[i] = p;
    }
}

#endif
