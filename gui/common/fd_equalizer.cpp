/*
 * Builds a tab that edits the switches of a frequency-domain equaliser and plots its responses.
 * The tab creates the plot first, then one activation row per channel and one curve row per plot
 * slot, and these rows place their controls into grids that the tab owns. Global check boxes write
 * the module-wide flags and enable or grey the channel boxes, while the channel boxes write their
 * own entry of the flag arrays. A curve row turns its combo index into a channel and a quantity
 * and redraws its own curve. Rows and tab all work on the same equaliser structure, which none of
 * them deletes.
 */
#include "gui/common/fd_equalizer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>

#include <qwt_plot.h>

#include "core/common/fd_equalizer.h"
#include "core/common/freqdelay.h"
#include "core/runtime/shared_field.h"
#include "plotter/static_plot_vector.h"

namespace
{

// The flag alone is not enough: the code that dereferences psPhaseEq tests this first, so a set
// flag with a null pointer counts as phase off.
bool phaseOn(const tTovixAlgCoreCommonFdEqualizer* ps)
{
    return ps->bEnabledPhaseEq && ps->psPhaseEq != nullptr;
}

}  // namespace

// --------------------------------------------------------- activation row

FdEqualizerWidgetActivationControl::FdEqualizerWidgetActivationControl(QGridLayout* pGrid, int iChannel,
                                                                       tTovixAlgCoreCommonFdEqualizer* ps)
    : m_psEq(ps), m_iChannel(iChannel)
{
    // Row 1 of the grid holds the global boxes and row 2 is a 10 pixel gap, so channel 0 starts in
    // row 3.
    const int r = iChannel + 3;
    m_pLabel = new QLabel(QStringLiteral("Channel %1").arg(iChannel));
    m_pMagnitude = new QCheckBox;
    m_pDelay = new QCheckBox;
    // The controls are created without a parent; adding them to the grid hands them to the group
    // box that carries it, so this object merely points to them.
    pGrid->addWidget(m_pLabel, r, 0, Qt::AlignHCenter);
    pGrid->addWidget(m_pMagnitude, r, 1, Qt::AlignHCenter);
    pGrid->addWidget(m_pDelay, r, 2, Qt::AlignHCenter);
    if (ps->bEnabledMagnitudeEq)
    {
        // The state is set before the connect, so loading the box does not write the flag back.
        // The array is read only if the magnitude part is enabled.
        m_pMagnitude->setChecked(ps->pbMagEqActive[iChannel] != 0);
        connect(m_pMagnitude, &QCheckBox::toggled, this, &FdEqualizerWidgetActivationControl::readCheckBoxMagnitudeEQ);
    }
    // A channel box is usable only while the global switch is on; its check mark still shows the
    // stored channel flag when greyed.
    m_pMagnitude->setEnabled(ps->bEnabledMagnitudeEq && ps->bActiveMagnitudeEq);
    if (phaseOn(ps))
    {
        m_pDelay->setChecked(ps->psPhaseEq->pbChannelActive[iChannel] != 0);
        connect(m_pDelay, &QCheckBox::toggled, this, &FdEqualizerWidgetActivationControl::readCheckBoxPhaseEQ);
    }
    m_pDelay->setEnabled(phaseOn(ps) && ps->bActivePhaseEq);
}

void FdEqualizerWidgetActivationControl::readCheckBoxMagnitudeEQ(bool bOn)
{
    TovixAlgCoreFieldStore(&m_psEq->pbMagEqActive[m_iChannel], T_BOOL(bOn ? 1 : 0));
}

// The pointer is tested again here because the slot is public and can be called without the
// connection made in the constructor.
void FdEqualizerWidgetActivationControl::readCheckBoxPhaseEQ(bool bOn)
{
    if (phaseOn(m_psEq))
        TovixAlgCoreFieldStore(&m_psEq->psPhaseEq->pbChannelActive[m_iChannel], T_BOOL(bOn ? 1 : 0));
}

// Changes only whether the user can click; the channel's flag keeps its value, so the selection
// survives switching the global box off and on.
void FdEqualizerWidgetActivationControl::enableCheckBoxMagnitudeEQ(bool bEnable)
{
    m_pMagnitude->setEnabled(bEnable);
}

void FdEqualizerWidgetActivationControl::enableCheckBoxPhaseEQ(bool bEnable)
{
    m_pDelay->setEnabled(bEnable);
}

// -------------------------------------------------------------- curve row

FdEqualizerWidgetCurveControl::FdEqualizerWidgetCurveControl(QGridLayout* pGrid, TovixStaticPlotVector* pPlot,
                                                             int iCurve, int iNumCurves,
                                                             tTovixAlgCoreCommonFdEqualizer* ps)
    : m_psEq(ps), m_pPlot(pPlot), m_iCurve(iCurve), m_iNumCurves(iNumCurves)
{
    m_pCheck = new QCheckBox(QStringLiteral("Curve %1").arg(iCurve));
    // Checked before the connect, so nothing is drawn yet; the tab calls updatePlot() itself after
    // construction.
    m_pCheck->setChecked(true);
    m_pCombo = new QComboBox;
    // With both parts enabled the entries alternate: channel 0 magnitude, channel 0 delay, channel
    // 1 magnitude, and so on. updatePlot() decodes the index from this order and from the same two
    // flags, so both places must change together.
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        if (ps->bEnabledMagnitudeEq)
            m_pCombo->addItem(QStringLiteral("Channel %1: magnitude").arg(c));
        if (ps->bEnabledPhaseEq)
            m_pCombo->addItem(QStringLiteral("Channel %1: delay").arg(c));
    }
    // The test avoids a modulo by zero. With magnitude alone and two channels, curves 0 to 3 start
    // on channels 0, 1, 0, 1.
    if (ps->iNumChannels > 0)
        m_pCombo->setCurrentIndex(iCurve % ps->iNumChannels);
    // Rows 0 to 3 of the grid hold the gaps and the axis buttons; four curves fill rows 4 to 7,
    // just above the tab's spacer in row 8.
    pGrid->addWidget(m_pCheck, iCurve + 4, 0);
    pGrid->addWidget(m_pCombo, iCurve + 4, 1);
    connect(m_pCheck, &QCheckBox::toggled, this, &FdEqualizerWidgetCurveControl::updatePlot);
    // activated comes from user choices only, and also when the same entry is picked again, which
    // redraws the curve from the current response.
    connect(m_pCombo, QOverload<int>::of(&QComboBox::activated), this, &FdEqualizerWidgetCurveControl::updatePlot);
}

void FdEqualizerWidgetCurveControl::updatePlot()
{
    tTovixAlgCoreCommonFdEqualizer* ps = m_psEq;
    const int k = m_iCurve;
    // Hidden first, so that each early return below leaves the curve invisible instead of showing
    // stale data.
    m_pPlot->setDataVisible(k, false);
    if (!m_pCheck->isChecked())
        return;
    const int i = m_pCombo->currentIndex();
    // The index is -1 when the combo box is empty, as with no channels or with neither part
    // enabled.
    if (i < 0)
        return;
    const bool bMag = ps->bEnabledMagnitudeEq != 0, bPhase = phaseOn(ps);
    int iChannel = i;
    bool bDelay = !bMag;
    // With both parts, index 5 gives channel 5 / 2 = 2 and, being odd, its delay. With one part
    // the index is the channel itself.
    if (bMag && ps->bEnabledPhaseEq)
    {
        iChannel = i / 2;
        bDelay = (i % 2) != 0;
    }
    if (iChannel >= ps->iNumChannels)
        return;
    if (bDelay)
    {
        if (!bPhase)
            return;
        // With both parts the delay uses the right axis, which the tab labels in ms; without
        // magnitude the ms label is on the left axis.
        if (bMag)
            m_pPlot->setYAxis(k, QwtPlot::yRight);
        m_pPlot->showDataLinear(k, ps->psPhaseEq->ppfDelayInMs[iChannel]);
        m_pPlot->setDataLabel(k, QStringLiteral("Group delay ch. %1").arg(iChannel));
    }
    else
    {
        // Set on each magnitude draw, because the same curve may have been moved to the right axis
        // by an earlier delay choice.
        m_pPlot->setYAxis(k, QwtPlot::yLeft);
        // 20 log10(v + 1e-15): band-pass responses hold zeros.
        m_pPlot->showDataDB(k, ps->ppfFreqResponse[iChannel]);
        m_pPlot->setDataLabel(k, QStringLiteral("Magnitude ch. %1").arg(iChannel));
    }
    // Labels are stacked from the top in equal slots, one per curve. For an axis from -40 to 20
    // and four curves a slot is 15 high, so curve 0 is labelled at 18.5 and curve 1 at 3.5.
    const float fYmin = m_pPlot->getYmin(QwtPlot::yLeft), fYmax = m_pPlot->getYmax(QwtPlot::yLeft);
    m_pPlot->setDataLabelPosition(k, 0.99f * m_pPlot->getXmax(),
                                  fYmax - (float(k) + 0.1f) * (fYmax - fYmin) / float(m_iNumCurves));
    m_pPlot->setDataVisible(k, true);
}

// ------------------------------------------------------------------- tab

TabAlgoStructureTovixCommonFdEqualizer::TabAlgoStructureTovixCommonFdEqualizer(TovixWidget* pParentTovixWidget,
                                                                               tTovixAlgCoreCommonFdEqualizer* ps,
                                                                               QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psEq(ps)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setFixedWidth(500);
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget;
    QGridLayout* pInnerGrid = new QGridLayout(pInner);
    pScroll->setWidget(pInner);
    pLayout->addWidget(pScroll);

    const bool bMag = ps->bEnabledMagnitudeEq != 0, bPhase = ps->bEnabledPhaseEq != 0;
    // Converts the subband count to a frequency: 257 subbands, an FFT size of 512 and 16000 Hz
    // give 8031.25 Hz. An FFT size of zero falls back to 1, avoiding the division, and the point
    // count passed below is at least 1.
    const float fXmax = ps->iFftSize > 0 ? float(ps->iNumSubbands) / float(ps->iFftSize) * ps->fSampleRate : 1.0f;
    m_pPlot = new TovixStaticPlotVector(this, 0.1f, fXmax, ps->iNumSubbands > 0 ? ps->iNumSubbands : 1, m_iNumCurves,
                                        0, bMag && bPhase, true);
    m_pPlot->setXLabel(QStringLiteral("Frequency in Hz"));
    if (bMag)
        m_pPlot->setYLabel(QStringLiteral("Gain in dB"), QwtPlot::yLeft);
    if (bMag && bPhase)
        m_pPlot->setYLabel(QStringLiteral("Group delay in ms"), QwtPlot::yRight);
    else if (bPhase)
        m_pPlot->setYLabel(QStringLiteral("Group delay in ms"), QwtPlot::yLeft);
    pLayout->addWidget(m_pPlot);

    QGroupBox* pControl = new QGroupBox(QStringLiteral("Equalizer control"));
    QGridLayout* pControlGrid = new QGridLayout(pControl);
    m_pMagnitude = new QCheckBox(QStringLiteral("Magnitude"));
    // Both global boxes get their state before they are connected, so opening the tab changes no
    // switch.
    m_pMagnitude->setChecked(bMag && ps->bActiveMagnitudeEq);
    m_pMagnitude->setEnabled(bMag);
    m_pDelay = new QCheckBox(QStringLiteral("Delay"));
    m_pDelay->setChecked(phaseOn(ps) && ps->bActivePhaseEq);
    m_pDelay->setEnabled(phaseOn(ps));
    pControlGrid->addWidget(m_pMagnitude, 1, 1, Qt::AlignHCenter);
    pControlGrid->addWidget(m_pDelay, 1, 2, Qt::AlignHCenter);
    pControlGrid->setRowMinimumHeight(2, 10);
    connect(m_pMagnitude, &QCheckBox::toggled, this, &TabAlgoStructureTovixCommonFdEqualizer::readCheckBoxMagnitudeEQGlobal);
    connect(m_pDelay, &QCheckBox::toggled, this, &TabAlgoStructureTovixCommonFdEqualizer::readCheckBoxPhaseEQGlobal);
    for (int c = 0; c < ps->iNumChannels; ++c)
        m_rows.append(new FdEqualizerWidgetActivationControl(pControlGrid, c, ps));
    pControlGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding),
                          3 + ps->iNumChannels, 3);
    pInnerGrid->addWidget(pControl, 0, 0);

    QGroupBox* pPlotControl = new QGroupBox(QStringLiteral("Plot control"));
    QGridLayout* pPlotGrid = new QGridLayout(pPlotControl);
    pPlotGrid->setRowMinimumHeight(0, 10);
    m_pLog = new QRadioButton(QStringLiteral("Logarithmic frequency axis"));
    m_pLinear = new QRadioButton(QStringLiteral("Linear frequency axis"));
    pPlotGrid->addWidget(m_pLog, 1, 0, 1, 2);
    pPlotGrid->addWidget(m_pLinear, 2, 0, 1, 2);
    pPlotGrid->setRowMinimumHeight(3, 10);
    m_pLog->setChecked(true);
    // One connection serves both buttons: they share a parent and are therefore exclusive, so
    // choosing the linear one also toggles this one. It is made after setChecked(), hence the
    // direct call below.
    connect(m_pLog, &QRadioButton::toggled, this, &TabAlgoStructureTovixCommonFdEqualizer::updateAxisMode);
    updateAxisMode();
    for (int k = 0; k < m_iNumCurves; ++k)
    {
        // The row keeps the plot pointer and reads the axis limits when drawing, so the plot must
        // already exist.
        FdEqualizerWidgetCurveControl* p = new FdEqualizerWidgetCurveControl(pPlotGrid, m_pPlot, k, m_iNumCurves, ps);
        m_curves.append(p);
        p->updatePlot();
    }
    pPlotGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 8, 2);
    pInnerGrid->addWidget(pPlotControl, 0, 1);
}

TabAlgoStructureTovixCommonFdEqualizer::~TabAlgoStructureTovixCommonFdEqualizer()
{
    // The row controllers are not widgets of the tab (their controls are).
    qDeleteAll(m_rows);
    // The rows go while the controls they point to still exist; the base class destructor deletes
    // the child widgets afterwards.
    qDeleteAll(m_curves);
}

void TabAlgoStructureTovixCommonFdEqualizer::updateAxisMode()
{
    // The logarithmic axis starts at 1, since zero has no logarithm; the linear one starts at 0.
    if (m_pLog->isChecked())
        m_pPlot->setXAxisScale(1, 1.0f);
    else
        m_pPlot->setXAxisScale(0, 0.0f);
}

void TabAlgoStructureTovixCommonFdEqualizer::readCheckBoxMagnitudeEQGlobal(bool bOn)
{
    // Writes the module-wide flag only; the channel flags stay as they are.
    TovixAlgCoreFieldStore(&m_psEq->bActiveMagnitudeEq, T_BOOL(bOn ? 1 : 0));
    for (FdEqualizerWidgetActivationControl* p : m_rows)
        p->enableCheckBoxMagnitudeEQ(bOn);
}

void TabAlgoStructureTovixCommonFdEqualizer::readCheckBoxPhaseEQGlobal(bool bOn)
{
    // psPhaseEq is dereferenced below, so without a phase equaliser nothing is written.
    if (!phaseOn(m_psEq))
        return;
    // The equaliser's process reads its own switch; the phase equaliser's
    // follows it.
    TovixAlgCoreFieldStore(&m_psEq->bActivePhaseEq, T_BOOL(bOn ? 1 : 0));
    TovixAlgCoreFieldStore(&m_psEq->psPhaseEq->bActive, T_BOOL(bOn ? 1 : 0));
    for (FdEqualizerWidgetActivationControl* p : m_rows)
        p->enableCheckBoxPhaseEQ(bOn);
}
