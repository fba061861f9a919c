#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_NOISERED_PAGE_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_NOISERED_PAGE_H
// The frame of the seats' noise-reduction pages: the page's horizontal box
// holds a scroll area 510 pixels wide, whose content's grid holds the
// parameter and the plot-control group side by side, and right of it the
// plot of the gain characteristics (10 curves over 0 .. 20 dB SNR).  The
// parameter group's grid heads its switches (column 2) and overestimations
// (column 3) in row 1.

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QObject>
#include <QScrollArea>
#include <QSpacerItem>
#include <QWidget>

#include <cmath>

#include "core/runtime/shared_field.h"
#include "core/runtime/types.h"
#include "plotter/static_plot_vector.h"

struct tNoiseredPageFrame
{
    QHBoxLayout* pOuter;
    QScrollArea* pArea;
    QWidget* pInner;  // the parent of the two groups
    QGridLayout* pMain;
    QGroupBox* pParams;  // "Parameters", in pInner
    QGridLayout* pParamsGrid;
};

inline tNoiseredPageFrame noiseredPageFrame(QWidget* pPage)
{
    tNoiseredPageFrame s;
    s.pOuter = new QHBoxLayout(pPage);
    s.pArea = new QScrollArea(pPage);
    s.pArea->setFixedWidth(510);
    s.pArea->setWidgetResizable(true);
    s.pInner = new QWidget(s.pArea);
    s.pMain = new QGridLayout(s.pInner);
    s.pParams = new QGroupBox(QObject::tr("Parameters"), s.pInner);
    s.pParamsGrid = new QGridLayout(s.pParams);
    s.pParamsGrid->addWidget(new QLabel(QObject::tr("On"), s.pParams), 1, 2);
    s.pParamsGrid->addWidget(new QLabel(QObject::tr("Overestimation (dB)"), s.pParams), 1, 3);
    return s;
}

// A level in dB, two decimals, steps of 0.5 dB.
inline QDoubleSpinBox* noiseredDbBox(QWidget* pParent, double dMin, double dMax, double dValue)
{
    QDoubleSpinBox* p = new QDoubleSpinBox(pParent);
    p->setDecimals(2);
    p->setSingleStep(0.5);
    p->setRange(dMin, dMax);
    p->setValue(dValue);
    return p;
}

// The groups into the area, the area into the page, then the plot of
// iPoints points (its curves' colours and labels are the caller's).
inline TovixStaticPlotVector* noiseredPageDone(const tNoiseredPageFrame& s, QWidget* pPage, QWidget* pParams,
                                               QWidget* pControl, int iPoints)
{
    s.pMain->addWidget(pParams, 0, 0);
    s.pMain->addWidget(pControl, 0, 1);
    s.pMain->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 2);
    s.pArea->setWidget(s.pInner);
    s.pOuter->addWidget(s.pArea);
    TovixStaticPlotVector* pPlot = new TovixStaticPlotVector(pPage, 0.0f, 20.0f, iPoints, 10, 0, false, true);
    pPlot->setYLabel(QObject::tr("Filter attenuation in dB"));
    pPlot->setXLabel(QObject::tr("SNR in dB"));
    return pPlot;
}

// A switch of the rule from its box: checked 1, unchecked 0 (a partial
// state leaves it).
inline void noiseredStoreCheckState(T_BOOL* pbFlag, int iState)
{
    if (iState == Qt::Unchecked)
        TovixAlgCoreFieldStore(pbFlag, T_BOOL(0));
    else if (iState == Qt::Checked)
        TovixAlgCoreFieldStore(pbFlag, T_BOOL(1));
}

// The spectral floor from its box (the largest attenuation in dB) into the
// rule of iSubbands subbands; the caller commits it for processing.
template <typename Rule>
inline void noiseredStoreFloor(Rule* W, int iSubbands, double dMaxAttenuationdB)
{
    TovixAlgCoreFieldStore(&W->fMaxAttenuationdB, static_cast<T_FLOAT>(dMaxAttenuationdB));
    const T_FLOAT fFloor = static_cast<T_FLOAT>(std::pow(10.0, -dMaxAttenuationdB / 20.0));
    for (int k = 0; k < iSubbands; ++k)
        TovixAlgCoreFieldStore(&W->pfSpectralFloor[k], fFloor);
}

#endif
