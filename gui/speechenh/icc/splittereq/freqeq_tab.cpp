/*
 * Shows the switches of the magnitude and phase equalisers next to a plot of their fixed curves.
 * The tab's constructor reads the core struct, lays out the global boxes, one activation row per
 * loudspeaker and one row per curve, and draws each curve once. A toggled switch is stored
 * straight into the core struct, and a global switch also enables or greys the loudspeaker boxes
 * below it. The curve controls only read the core arrays and share one plot, in which each owns
 * the curve of its own index.
 */
#include "gui/speechenh/icc/splittereq/freqeq_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>

#include "core/common/freqdelay.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/freqeq.h"
#include "plotter/static_plot_vector.h"

namespace
{
// A logarithmic axis cannot begin at 0 Hz, where the linear one starts, so it needs a positive
// lower end.
const float kLogAxisFrom = 100.0f;  // Hz
}  // namespace

// ------------------------------------------------------------ one loudspeaker

WidgetActivationControl::WidgetActivationControl(tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps, int iLoudspeaker,
                                                 QWidget* pParent)
    : QWidget(pParent), m_ps(ps), m_iLoudspeaker(iLoudspeaker)
{
    // The object itself stays invisible and serves as the receiver of the slots.
    hide();  // its controls live in the tab's grid
    m_pLabel = new QLabel(tr("Lsp %1").arg(iLoudspeaker));
    m_pMagnitude = new QCheckBox();
    m_pDelay = new QCheckBox();
    // The flag alone is not enough, as the code below indexes the array; without it the box stays
    // unticked, disabled and unconnected.
    const bool bMag = ps->bEnabledMagnitudeEq != 0 && ps->pbMagEqActive != nullptr;
    const bool bPhase = ps->bEnabledPhaseEq != 0 && ps->psPhaseEq != nullptr;
    if (bMag)
    {
        // The tick is set before the signal is connected, so showing the present state does not
        // write it back to the core.
        m_pMagnitude->setChecked(ps->pbMagEqActive[iLoudspeaker] != 0);
        connect(m_pMagnitude, &QCheckBox::toggled, this, &WidgetActivationControl::readCheckBoxMagnitudeEQ);
    }
    // A loudspeaker's box can be used only while the global switch is on. Greying it leaves its
    // tick and the stored flag alone, so the selection is still there when the equaliser is
    // switched on again.
    m_pMagnitude->setEnabled(bMag && ps->bActiveMagnitudeEq != 0);
    if (bPhase)
    {
        m_pDelay->setChecked(ps->psPhaseEq->pbChannelActive[iLoudspeaker] != 0);
        connect(m_pDelay, &QCheckBox::toggled, this, &WidgetActivationControl::readCheckBoxPhaseEQ);
    }
    m_pDelay->setEnabled(bPhase && ps->psPhaseEq->bActive != 0);
}

void WidgetActivationControl::readCheckBoxMagnitudeEQ(bool b)
{
    // There is no null check here: the constructor connects this slot only if the array exists,
    // and a direct caller has to ensure the same.
    TovixAlgCoreFieldStore(&m_ps->pbMagEqActive[m_iLoudspeaker], T_BOOL(b ? 1 : 0));
}

void WidgetActivationControl::readCheckBoxPhaseEQ(bool b)
{
    TovixAlgCoreFieldStore(&m_ps->psPhaseEq->pbChannelActive[m_iLoudspeaker], T_BOOL(b ? 1 : 0));
}

void WidgetActivationControl::enableCheckBoxMagnitudeEQ(bool b)
{
    m_pMagnitude->setEnabled(b);
}

void WidgetActivationControl::enableCheckBoxPhaseEQ(bool b)
{
    m_pDelay->setEnabled(b);
}

// ------------------------------------------------------------ one curve

WidgetCurveControl::WidgetCurveControl(tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps, TovixStaticPlotVector* pPlot,
                                       int iCurve, int iNumCurves, QWidget* pParent)
    : QWidget(pParent), m_ps(ps), m_pPlot(pPlot), m_iCurve(iCurve), m_iNumCurves(iNumCurves)
{
    hide();  // its controls live in the tab's grid
    m_pCheck = new QCheckBox(tr("Curve %1").arg(iCurve));
    m_pCheck->setChecked(true);
    m_pCombo = new QComboBox();
    const bool bMag = ps->bEnabledMagnitudeEq != 0 && ps->ppfFreqResponse != nullptr;
    const bool bPhase = ps->bEnabledPhaseEq != 0 && ps->psPhaseEq != nullptr;
    // With both equalisers the entries alternate, so two loudspeakers give 0 "Lsp 0: magnitude", 1
    // "Lsp 0: delay", 2 "Lsp 1: magnitude", 3 "Lsp 1: delay". With one equaliser the entry number
    // is the loudspeaker number. updatePlot decodes this order and must change together with it.
    for (int i = 0; i < ps->iNumLoudspeakers; ++i)
    {
        if (bMag)
            m_pCombo->addItem(tr("Lsp %1: magnitude").arg(i));
        if (bPhase)
            m_pCombo->addItem(tr("Lsp %1: delay").arg(i));
    }
    // The check prevents a modulo by zero when there are no loudspeakers.
    if (ps->iNumLoudspeakers > 0)
        m_pCombo->setCurrentIndex(iCurve % ps->iNumLoudspeakers);
    connect(m_pCheck, &QCheckBox::toggled, this, &WidgetCurveControl::updatePlot);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so code that changes
    // the entry has to call updatePlot itself.
    connect(m_pCombo, qOverload<int>(&QComboBox::activated), this, &WidgetCurveControl::updatePlot);
}

void WidgetCurveControl::updatePlot()
{
    const int c = m_iCurve;
    // The curve is hidden first and shown again only at the very end, so every early return leaves
    // it hidden.
    m_pPlot->setDataVisible(c, false);
    if (!m_pCheck->isChecked())
        return;
    // An empty combo box reports -1, which happens without loudspeakers or without either
    // equaliser.
    const int n = m_pCombo->currentIndex();
    if (n < 0)
        return;
    const bool bMag = m_ps->bEnabledMagnitudeEq != 0 && m_ps->ppfFreqResponse != nullptr;
    const bool bPhase = m_ps->bEnabledPhaseEq != 0 && m_ps->psPhaseEq != nullptr;
    bool bDelay = false;
    int i = n;
    if (bMag && bPhase)
    {
        // Undoes the alternating order of the combo box: entry 3 is odd, so it is the delay of
        // loudspeaker (3 - 1) / 2 = 1, and entry 4 is the magnitude of loudspeaker 4 / 2 = 2.
        bDelay = (n % 2) == 1;
        i = bDelay ? (n - 1) / 2 : n / 2;
    }
    else
        bDelay = bPhase;
    if (i >= m_ps->iNumLoudspeakers)
        return;
    if (bDelay)
    {
        // Gain in dB and delay in ms need different scales, so the delay moves to the second axis
        // when gains are available and uses the first one otherwise.
        m_pPlot->setYAxis(c, bMag ? 1 : 0);
        m_pPlot->showDataLinear(c, m_ps->psPhaseEq->ppfDelayInMs[i], nullptr, 0.0f, 1.0f, 0);
        m_pPlot->setDataLabel(c, tr("Group delay speaker %1").arg(i));
    }
    else
    {
        m_pPlot->setYAxis(c, 0);
        m_pPlot->showDataDB(c, m_ps->ppfFreqResponse[i], nullptr, 0.0f, 1.0f, 0);
        m_pPlot->setDataLabel(c, tr("Magnitude speaker %1").arg(i));
    }
    // The labels are stacked near the right edge, one step of range / number of curves apart. With
    // four curves and an axis from -30 to 10, curve 0 gets 10 - 0.1 * 40 / 4 = 9 and curve 1 gets
    // 10 - 1.1 * 40 / 4 = -1.
    const float fYmax = m_pPlot->getYmax(0);
    const float fYmin = m_pPlot->getYmin(0);
    m_pPlot->setDataLabelPosition(c, 0.99f * m_pPlot->getXmax(),
                                  fYmax - (float(c) + 0.1f) * (fYmax - fYmin) / float(m_iNumCurves));
    m_pPlot->setDataVisible(c, true);
}

// ------------------------------------------------------------ tab

TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq::TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq(
    tTovixAlgCoreSpeechenhIccSplitterEqFreqeq* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_freq_eq.html")),
      m_ps(ps)
{
    const bool bMag = ps->bEnabledMagnitudeEq != 0 && ps->pbMagEqActive != nullptr;
    const bool bPhase = ps->bEnabledPhaseEq != 0 && ps->psPhaseEq != nullptr;
    const int L = ps->iNumLoudspeakers;

    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setFixedWidth(500);
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pScroll);
    pScroll->setWidget(pInner);
    QGridLayout* pGrid = new QGridLayout(pInner);
    pLayout->addWidget(pScroll);

    // The casts matter, because an integer division of subbands by FFT order would drop the
    // fraction. For example, 128 subbands, order 256 and 16000 Hz give 0.5 * 16000 = 8000 Hz,
    // where integers would give 0.
    const float fXmax = float(ps->iNumSubbands) / float(ps->iFftOrder) * ps->fSampleRate;
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, fXmax, ps->iNumSubbands, m_iNumCurves, bMag && bPhase ? 1 : 0,
                                        false, true);
    pLayout->addWidget(m_pPlot);
    m_pPlot->setXLabel(tr("Frequency in Hz"));
    // Axis 1 is labelled only if both quantities can be drawn; a single equaliser has axis 0 to
    // itself.
    if (bMag && bPhase)
    {
        m_pPlot->setYLabel(tr("Gain in dB"), 0);
        m_pPlot->setYLabel(tr("Group delay in ms"), 1);
    }
    else if (bMag)
        m_pPlot->setYLabel(tr("Gain in dB"), 0);
    else if (bPhase)
        m_pPlot->setYLabel(tr("Group delay in ms"), 0);

    QGroupBox* pControl = new QGroupBox(tr("Equalizer control"), pInner);
    QGridLayout* pControlGrid = new QGridLayout(pControl);
    pControlGrid->setRowMinimumHeight(0, 10);
    pControlGrid->setRowMinimumHeight(2, 10);
    pGrid->addWidget(pControl, 0, 0);
    m_pMagnitude = new QCheckBox(tr("Magnitude"), pControl);
    // State first, connection later: the global slots must not run and store values while the page
    // is being built.
    m_pMagnitude->setChecked(bMag && ps->bActiveMagnitudeEq != 0);
    m_pMagnitude->setEnabled(bMag);
    m_pDelay = new QCheckBox(tr("Delay"), pControl);
    m_pDelay->setChecked(bPhase && ps->psPhaseEq->bActive != 0);
    m_pDelay->setEnabled(bPhase);
    pControlGrid->addWidget(m_pMagnitude, 1, 1, Qt::AlignHCenter);
    pControlGrid->addWidget(m_pDelay, 1, 2, Qt::AlignHCenter);
    connect(m_pMagnitude, &QCheckBox::toggled, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq::readCheckBoxMagnitudeEQGlobal);
    connect(m_pDelay, &QCheckBox::toggled, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq::readCheckBoxPhaseEQGlobal);
    // Rows 0 and 2 are gaps and row 1 holds the global boxes, so loudspeaker i sits in row 3 + i.
    // With two loudspeakers rows 3 and 4 are used, and the stretching spacer takes row L + 3 = 5.
    for (int i = 0; i < L; ++i)
    {
        WidgetActivationControl* p = new WidgetActivationControl(ps, i, this);
        m_activation.push_back(p);
        pControlGrid->addWidget(p->label(), 3 + i, 0, Qt::AlignHCenter);
        pControlGrid->addWidget(p->magnitudeBox(), 3 + i, 1, Qt::AlignHCenter);
        pControlGrid->addWidget(p->delayBox(), 3 + i, 2, Qt::AlignHCenter);
    }
    pControlGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), L + 3, 3);

    QGroupBox* pPlotControl = new QGroupBox(tr("Plot control"), pInner);
    QGridLayout* pPlotGrid = new QGridLayout(pPlotControl);
    pPlotGrid->setRowMinimumHeight(0, 10);
    pPlotGrid->setRowMinimumHeight(3, 10);
    pGrid->addWidget(pPlotControl, 0, 1);
    m_pLog = new QRadioButton(tr("Logarithmic frequency axis"), pPlotControl);
    m_pLinear = new QRadioButton(tr("Linear frequency axis"), pPlotControl);
    pPlotGrid->addWidget(m_pLog, 1, 0, 1, 2);
    pPlotGrid->addWidget(m_pLinear, 2, 0, 1, 2);
    m_pLog->setChecked(true);
    // The scale is applied by hand to match the ticked button, since the button is not connected
    // yet.
    m_pPlot->setXAxisScale(1, kLogAxisFrom);
    // Changing the axis toggles both buttons and so calls the slot twice; it reads the button
    // state instead of an argument, so both calls set the same scale.
    connect(m_pLog, &QRadioButton::toggled, this, &TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq::updateAxisMode);
    connect(m_pLinear, &QRadioButton::toggled, this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq::updateAxisMode);
    for (int c = 0; c < m_iNumCurves; ++c)
    {
        WidgetCurveControl* p = new WidgetCurveControl(ps, m_pPlot, c, m_iNumCurves, this);
        m_curves.push_back(p);
        pPlotGrid->addWidget(p->checkBox(), 4 + c, 0);
        pPlotGrid->addWidget(p->comboBox(), 4 + c, 1);
        // Draws the start selection, because nothing in the constructor of the curve control does
        // so.
        p->updatePlot();
    }
    // Row 8 is the first free one after the four curves in rows 4 to 7; this number depends on
    // m_iNumCurves being 4.
    pPlotGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 8, 2);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq::updateAxisMode()
{
    if (m_pLog->isChecked())
        m_pPlot->setXAxisScale(1, kLogAxisFrom);
    else
        m_pPlot->setXAxisScale(0, m_pPlot->getXmin());
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq::readCheckBoxMagnitudeEQGlobal(bool b)
{
    // The box is disabled without the magnitude equaliser, but the slot is public and can still be
    // called.
    if (m_ps->pbMagEqActive == nullptr)
        return;
    // Only the global flag is stored; the loop changes which boxes can be used, not the flags of
    // the loudspeakers.
    TovixAlgCoreFieldStore(&m_ps->bActiveMagnitudeEq, T_BOOL(b ? 1 : 0));
    for (WidgetActivationControl* p : m_activation)
        p->enableCheckBoxMagnitudeEQ(b);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq::readCheckBoxPhaseEQGlobal(bool b)
{
    if (m_ps->psPhaseEq == nullptr)
        return;
    // The phase equaliser keeps its global flag in its own struct, so the null check above has to
    // come before this access.
    TovixAlgCoreFieldStore(&m_ps->psPhaseEq->bActive, T_BOOL(b ? 1 : 0));
    for (WidgetActivationControl* p : m_activation)
        p->enableCheckBoxPhaseEQ(b);
}
