#include "gui/common/freqshift.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/common/freqshiftbasic.h"
#include "core/runtime/shared_field.h"
#include "plotter/static_plot_vector.h"

// ------------------------------------------------------------ band control

WidgetPhasemodControlBasic2::WidgetPhasemodControlBasic2(TabAlgoStructureTovixCommonFrequencyshift* pTab,
                                                         QGridLayout* pGrid, int iChannel, int iSubband,
                                                         int iListIndex, tTovixAlgCoreCommonFreqshiftbasic* ps)
    : QWidget(nullptr), m_pTab(pTab), m_psShift(ps), m_iChannel(iChannel), m_iSubband(iSubband),
      m_iListIndex(iListIndex)
{
    const int S = ps->iNumPMShiftSubbands;
    const int c = 4 + 4 * iSubband;
    const int iRow = iChannel + 3;
    const float* pfLimits = ps->ppfPMShiftFreqLimit[iChannel];

    m_pShift = new QDoubleSpinBox;
    m_pShift->setDecimals(2);
    m_pShift->setRange(-5000.0, 5000.0);
    m_pShift->setSingleStep(0.5);
    m_pShift->setValue(ps->ppfPMShiftCenter[iChannel][iSubband]);
    m_pShift->setAlignment(Qt::AlignCenter);

    // A band's limit lies between its neighbours' limits, so the bands stay
    // in order and none is inverted; the last band ends at fMaxFreq.
    m_pLimit = new QDoubleSpinBox;
    m_pLimit->setDecimals(2);
    m_pLimit->setRange(iSubband > 0 ? pfLimits[iSubband - 1] : 0.0,
                       iSubband < S - 1 ? pfLimits[iSubband + 1] : ps->fMaxFreq);
    m_pLimit->setSingleStep(ps->fSampleRate / ps->iFftSize);
    m_pLimit->setValue(pfLimits[iSubband]);
    m_pLimit->setAlignment(Qt::AlignCenter);

    pGrid->addWidget(m_pShift, iRow, c, Qt::AlignCenter);
    pGrid->addWidget(m_pLimit, iRow, c + 2, Qt::AlignCenter);
    connect(m_pShift, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetPhasemodControlBasic2::readSpinBoxPMCenter);
    connect(m_pLimit, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetPhasemodControlBasic2::readSpinBoxPMLimit);
}

void WidgetPhasemodControlBasic2::readSpinBoxPMCenter(double x)
{
    tTovixAlgCoreCommonFreqshiftbasic* ps = m_psShift;
    const int ch = m_iChannel, s = m_iSubband;
    TovixAlgCoreFieldStore(&ps->ppfPMShiftCenter[ch][s], static_cast<T_FLOAT>(x));
    const double dStep = 2.0 * M_PI * x * ps->iFrameshift / ps->fSampleRate;
    tTovixAlgCoreComplex cUpdate;
    cUpdate.re = static_cast<T_FLOAT>(std::cos(dStep));
    cUpdate.im = static_cast<T_FLOAT>(std::sin(dStep));
    TovixAlgCoreFieldStore(&ps->ppccModTermUpdate[ch][s], cUpdate);
    TovixAlgCoreFieldStore(&ps->ppcModTerm[ch][s], cUpdate);
    // Whole bins, halves away from zero (as init rounds), within +-bins.
    const double dBins = std::round(x * ps->iFftSize / ps->fSampleRate);
    const int iShift = static_cast<int>(std::max<double>(-ps->iNumBins, std::min<double>(ps->iNumBins, dBins)));
    TovixAlgCoreFieldStore(&ps->ppiIntegerShift[ch][s], iShift);
    emit updatePlot();
}

void WidgetPhasemodControlBasic2::readSpinBoxPMLimit(double x)
{
    tTovixAlgCoreCommonFreqshiftbasic* ps = m_psShift;
    const int ch = m_iChannel, s = m_iSubband;
    TovixAlgCoreFieldStore(&ps->ppfPMShiftFreqLimit[ch][s], static_cast<T_FLOAT>(x));
    const double dEdge = std::ceil(static_cast<double>(ps->iFftSize + 2) * x / ps->fSampleRate);
    const int iEdge = static_cast<int>(std::max(0.0, std::min<double>(ps->iNumBins, dEdge)));
    TovixAlgCoreFieldStore(&ps->ppiPMShiftFreqLimitSbb[ch][s + 1], iEdge);
    if (s > 0)
        m_pTab->phaseControl(m_iListIndex - 1)->limitBox()->setMaximum(x);
    if (s < ps->iNumPMShiftSubbands - 1)
        m_pTab->phaseControl(m_iListIndex + 1)->limitBox()->setMinimum(x);
    emit updatePlot();
}

// ----------------------------------------------------------- curve control

WidgetPlotControlBasic2::WidgetPlotControlBasic2(QGridLayout* pGrid, TovixStaticPlotVector* pPlot, int iCurve,
                                                 int iNumCurves, tTovixAlgCoreCommonFreqshiftbasic* ps)
    : QWidget(nullptr), m_psShift(ps), m_pPlot(pPlot), m_iCurve(iCurve)
{
    (void)iNumCurves;
    m_pCheck = new QCheckBox(QStringLiteral("Curve %1").arg(iCurve));
    m_pCheck->setChecked(true);
    m_pChannel = new QComboBox;
    for (int c = 0; c < ps->iNumChannels; ++c)
        m_pChannel->addItem(QStringLiteral("Channel %1").arg(c));
    m_pChannel->setCurrentIndex(iCurve);
    pGrid->addWidget(m_pCheck, iCurve + 3, 0, Qt::AlignCenter);
    pGrid->addWidget(m_pChannel, iCurve + 3, 1, Qt::AlignCenter);
    connect(m_pCheck, &QCheckBox::toggled, this, [this](bool) { updatePlot(); });
    connect(m_pChannel, QOverload<int>::of(&QComboBox::activated), this, [this](int) { updatePlot(); });
}

void WidgetPlotControlBasic2::updatePlot()
{
    const tTovixAlgCoreCommonFreqshiftbasic* ps = m_psShift;
    m_pPlot->setDataVisible(m_iCurve, false);
    if (!m_pCheck->isChecked())
    {
        m_pPlot->replot();
        return;
    }
    const int ch = m_pChannel->currentIndex();
    if (ch < 0 || ch >= ps->iNumChannels)
        return;
    m_pPlot->setDataLabel(m_iCurve, QStringLiteral("Channel %1").arg(ch));
    const int K = ps->iNumBins;
    const int* piEdges = ps->ppiPMShiftFreqLimitSbb[ch];
    int k = 0;
    for (int s = 0; s < ps->iNumPMShiftSubbands; ++s)
    {
        const int iEnd = std::min(K, piEdges[s + 1]);
        for (k = std::max(k, piEdges[s]); k < iEnd; ++k)
            m_pPlot->setYDataSample(ps->ppfPMShiftCenter[ch][s], k);
    }
    for (; k < K; ++k)
        m_pPlot->setYDataSample(0.0f, k);
    m_pPlot->showCurve(m_iCurve);
    m_pPlot->setDataVisible(m_iCurve, true);
    m_pPlot->setDataLabelPosition(-1);
    m_pPlot->replot();
}

// --------------------------------------------------------------------- tab

TabAlgoStructureTovixCommonFrequencyshift::TabAlgoStructureTovixCommonFrequencyshift(
    tTovixAlgCoreCommonFreqshiftbasic* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_decorrelation_freqshift_basic.html")),
      m_psShift(ps), m_iNumCurves(std::min(ps->iNumChannels, 4))
{
    const int C = ps->iNumChannels, S = ps->iNumPMShiftSubbands;
    auto* pLayout = new QHBoxLayout(this);
    auto* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pLayout->addWidget(pScroll);
    auto* pInner = new QWidget;
    auto* pGrid = new QGridLayout(pInner);

    m_pBypass = new TovixGuiCheckBox(QStringLiteral("Copy input directly to output (bypass frequency shift module)"),
                                     &ps->bBypass);
    pGrid->addWidget(m_pBypass, 0, 0, 1, 2);
    m_pPhaseGroup = new QGroupBox(QStringLiteral("Phase modulation"));
    pGrid->addWidget(m_pPhaseGroup, 1, 0);
    m_pPlotGroup = new QGroupBox(QStringLiteral("Plot control"));
    pGrid->addWidget(m_pPlotGroup, 1, 1);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 2);

    auto* pPhase = new QGridLayout(m_pPhaseGroup);
    pPhase->addWidget(new QLabel(QStringLiteral("Channel")), 0, 0, Qt::AlignCenter);
    for (int s = 0; s < S; ++s)
    {
        const int c = 4 + 4 * s;
        pPhase->addWidget(new TovixLine(QFrame::VLine), 0, c - 1, C + 3, 1);
        pPhase->addWidget(new QLabel(QStringLiteral("Shifting subband %1").arg(s)), 0, c, 1, 3, Qt::AlignCenter);
        pPhase->addWidget(new QLabel(QStringLiteral("Shift (Hz)")), 1, c, Qt::AlignCenter);
        pPhase->addWidget(new QLabel(QStringLiteral("Upper limit (Hz)")), 1, c + 2, Qt::AlignCenter);
    }
    pPhase->addWidget(new TovixLine(QFrame::HLine), 2, 0, 1, 4 * S + 6);
    for (int ch = 0; ch < C; ++ch)
    {
        pPhase->addWidget(new QLabel(QStringLiteral("%1").arg(ch)), ch + 3, 0, Qt::AlignCenter);
        for (int s = 0; s < S; ++s)
        {
            auto* pControl = new WidgetPhasemodControlBasic2(this, pPhase, ch, s, ch * S + s, ps);
            m_phaseControls << pControl;
        }
    }
    pPhase->setRowMinimumHeight(C + 4, 10);
    pPhase->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), C + 5, 4 * S + 6);

    // The plot: the shift of every bin, 0 Hz to fMaxFreq.
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, ps->fMaxFreq, ps->iNumBins, std::max(m_iNumCurves, 1), 0, false,
                                        true);
    m_pPlot->setXLabel(QStringLiteral("Frequency in Hz"));
    m_pPlot->setYLabel(QStringLiteral("Frequency shift in Hz"));
    pLayout->addWidget(m_pPlot, 1);

    auto* pPlotGrid = new QGridLayout(m_pPlotGroup);
    for (int i = 0; i < m_iNumCurves; ++i)
        m_plotControls << new WidgetPlotControlBasic2(pPlotGrid, m_pPlot, i, m_iNumCurves, ps);
    pPlotGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), m_iNumCurves + 3, 2);

    pScroll->setWidget(pInner);

    for (WidgetPhasemodControlBasic2* p : m_phaseControls)
        connect(p, &WidgetPhasemodControlBasic2::updatePlot, this,
                &TabAlgoStructureTovixCommonFrequencyshift::updateAllPlotCurves);
    for (WidgetPlotControlBasic2* p : m_plotControls)
        p->updatePlot();
}

TabAlgoStructureTovixCommonFrequencyshift::~TabAlgoStructureTovixCommonFrequencyshift()
{
    // The controls are parentless QObjects holding slots; their spin boxes and
    // check boxes belong to the grids.
    qDeleteAll(m_phaseControls);
    qDeleteAll(m_plotControls);
}

void TabAlgoStructureTovixCommonFrequencyshift::updateAllPlotCurves()
{
    for (WidgetPlotControlBasic2* p : m_plotControls)
        p->updatePlot();
}
