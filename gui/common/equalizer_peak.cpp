/*
 * Edits a parametric equaliser, one channel at a time, through a low shelving filter, a list of
 * peak filters and a high shelving filter, next to a plot of the channel's response. An edit goes
 * to the equaliser first; the activation is read back after an accepted parameter change, and the
 * plot is then computed from the equaliser, not from the controls. Choosing another channel
 * refills the shelving boxes and rebuilds the peak widgets. During that refill m_bRefill holds
 * back the shelving parameter slots, which would otherwise write half-filled values.
 */
#include "gui/common/equalizer_peak.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/common/equalizer_peak.h"
#include "plotter/static_plot_vector.h"

namespace
{

// Gains can be set from minus to plus this value, for shelving and peak filters alike.
const double kMaxGain_dB = 100.0;

// A plain spin box with two decimals and step 1, its value set before any
// signal is connected.
QDoubleSpinBox* spinBox(QWidget* pParent, double dMin, double dMax, double dValue)
{
    auto* p = new QDoubleSpinBox(pParent);
    p->setDecimals(2);
    p->setSingleStep(1.0);
    // The range must precede the value: a new QDoubleSpinBox ends at 99.99 and would cut a centre
    // frequency of 1000 Hz down to that.
    p->setRange(dMin, dMax);
    p->setValue(dValue);
    return p;
}

// Neither widget needs a parent from the caller, since the grid gives both to the widget it is
// installed on.
void addRow(QGridLayout* pGrid, int iRow, const QString& qLabel, QWidget* pControl)
{
    pGrid->addWidget(new QLabel(qLabel), iRow, 0);
    pGrid->addWidget(pControl, iRow, 1);
}

}  // namespace

// ------------------------------------------------------------ peak filter

TdWidgetPeakFilter::TdWidgetPeakFilter(QWidget* pParent, QVBoxLayout* pColumn, int iChannel, int iPeak,
                                       const QString& qTitle, tTovixAlgCoreCommonEqualizerPeak* psEqualizer)
    : QGroupBox(qTitle, pParent), m_psEqualizer(psEqualizer), m_iChannel(iChannel), m_iPeak(iPeak)
{
    // Upper end for both the centre frequency and the bandwidth: a sample rate of 16000 gives 8000
    // Hz.
    const double dNyquist = 0.5 * psEqualizer->fSampleRate;
    setObjectName(QStringLiteral("peakFilter%1").arg(iPeak));
    setCheckable(true);
    // A checkable group box starts checked, so the state must be set explicitly. This happens
    // before toggled is connected; building the widget therefore writes nothing to the equaliser.
    setChecked(psEqualizer->ppbPeakFiltActivation[iChannel][iPeak] != 0);
    auto* pGrid = new QGridLayout(this);
    m_pGain = spinBox(this, -kMaxGain_dB, kMaxGain_dB, psEqualizer->ppfPeakFiltGain_dB[iChannel][iPeak]);
    m_pCenter = spinBox(this, 0.0, dNyquist, psEqualizer->ppfPeakFiltCenterFreq_Hz[iChannel][iPeak]);
    m_pBandwidth = spinBox(this, 0.0, dNyquist, psEqualizer->ppfPeakFiltBandwidth_Hz[iChannel][iPeak]);
    addRow(pGrid, 0, tr("Gain in dB: "), m_pGain);
    addRow(pGrid, 1, tr("Center freq. in Hz: "), m_pCenter);
    addRow(pGrid, 2, tr("Bandwidth in Hz: "), m_pBandwidth);
    // The widget appends itself to the end of the column, so the order of construction is the
    // order on screen.
    pColumn->addWidget(this);
    connect(this, &QGroupBox::toggled, this, &TdWidgetPeakFilter::activatePeakFilter);
    for (QDoubleSpinBox* p : {m_pGain, m_pCenter, m_pBandwidth})
        connect(p, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &TdWidgetPeakFilter::updateParametersPeakFilter);
}

// The widget has no plot of its own. It changes the equaliser first and then emits updatePlot,
// which the tab has connected to its redraw.
void TdWidgetPeakFilter::activatePeakFilter(bool bActive)
{
    TovixAlgCoreCommonEqualizerPeakSetPeakFilterActive(m_psEqualizer, m_iChannel, m_iPeak, bActive ? 1 : 0);
    emit updatePlot();
}

// Shared by the three spin boxes, because the set call takes gain, centre and bandwidth together.
// On success, reported as 0, the group box follows the activation held by the equaliser; otherwise
// it stays as it is. The plot is redrawn in both cases.
void TdWidgetPeakFilter::updateParametersPeakFilter()
{
    if (TovixAlgCoreCommonEqualizerPeakSetPeakFilter(
            m_psEqualizer, m_iChannel, m_iPeak, static_cast<T_FLOAT>(m_pGain->value()),
            static_cast<T_FLOAT>(m_pCenter->value()), static_cast<T_FLOAT>(m_pBandwidth->value())) == 0)
        setChecked(m_psEqualizer->ppbPeakFiltActivation[m_iChannel][m_iPeak] != 0);
    emit updatePlot();
}

// -------------------------------------------------------------------- tab

TabAlgstructCommonEqualizerPeak::TabAlgstructCommonEqualizerPeak(TovixWidget* pParentTovixWidget,
                                                                 tTovixAlgCoreCommonEqualizerPeak* psEqualizer,
                                                                 QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_synfbpostpro_ap_based_equalizer.html")),
      m_psEqualizer(psEqualizer)
{
    const int iChannels = psEqualizer->iNumChannels;
    const float fs = psEqualizer->fSampleRate;
    const double dNyquist = 0.5 * fs;
    m_pGrid = new QGridLayout(this);
    m_pGrid->addWidget(new QLabel(tr("Select channel: ")), 0, 0);
    m_pChannelBox = new QComboBox(this);
    m_pChannelBox->setObjectName(QStringLiteral("channelBox"));
    m_pChannelBox->setEditable(false);
    // Without channels the box still gets one entry, but its position is not a valid channel. The
    // constructor returns before the box is connected, so choosing that entry has no effect.
    if (iChannels > 0)
        for (int c = 0; c < iChannels; ++c)
            m_pChannelBox->addItem(tr("Channel %1").arg(c));
    else
        m_pChannelBox->addItem(tr("- No output channels available -"));
    m_pGrid->addWidget(m_pChannelBox, 0, 1);

    m_pScroll = new QScrollArea(this);
    m_pScroll->setFixedWidth(270);
    m_pScroll->setWidgetResizable(true);
    m_pColumnWidget = new QWidget;
    m_pColumn = new QVBoxLayout(m_pColumnWidget);
    m_pColumn->setAlignment(Qt::AlignTop);
    m_pScroll->setWidget(m_pColumnWidget);
    m_pGrid->addWidget(m_pScroll, 1, 0, 1, 2);

    m_pPlot = new TovixStaticPlotVector(this, 10.0f, static_cast<float>(dNyquist), 512, 2, 1, true, true);
    m_pPlot->setYLabel(tr("Magnitude in dB"), QwtPlot::yLeft);
    m_pPlot->setYLabel(tr("Phase in degrees"), QwtPlot::yRight);
    m_pPlot->setXLabel(tr("Frequency in Hz"));
    m_pPlot->setDataLabel(0, tr("Magnitude response"));
    m_pPlot->setDataLabel(1, tr("Phase response"));
    m_pPlot->setDataLabelPosition(-1);
    m_pGrid->addWidget(m_pPlot, 0, 2, 2, 1);

    // The filter groups below are not built without channels. Code that touches them must check
    // the channel count first, as setSelectedChannel does.
    if (iChannels < 1)
        return;
    // The page opens on channel 0, which the channel box shows once its first item has been added.
    const int c = 0;
    m_pLowGroup = new QGroupBox(tr("Low shelving filter"), m_pColumnWidget);
    m_pLowGroup->setObjectName(QStringLiteral("lowShelvGroup"));
    m_pLowGroup->setCheckable(true);
    m_pLowGroup->setChecked(psEqualizer->pbLowShelvActivation[c] != 0);
    auto* pLowGrid = new QGridLayout(m_pLowGroup);
    m_pLowGain = spinBox(m_pLowGroup, -kMaxGain_dB, kMaxGain_dB, psEqualizer->pfLowShelvGain_dB[c]);
    m_pLowBandwidth = spinBox(m_pLowGroup, 0.0, dNyquist, psEqualizer->pfLowShelvBandwidth_Hz[c]);
    addRow(pLowGrid, 0, tr("Gain in dB: "), m_pLowGain);
    addRow(pLowGrid, 1, tr("Bandwidth in Hz: "), m_pLowBandwidth);
    m_pColumn->addWidget(m_pLowGroup);

    // The group is not put into the column here; buildPeakWidgets adds it after the peak filters.
    m_pHighGroup = new QGroupBox(tr("High shelving filter"), m_pColumnWidget);
    m_pHighGroup->setObjectName(QStringLiteral("highShelvGroup"));
    m_pHighGroup->setCheckable(true);
    m_pHighGroup->setChecked(psEqualizer->pbHighShelvActivation[c] != 0);
    auto* pHighGrid = new QGridLayout(m_pHighGroup);
    m_pHighGain = spinBox(m_pHighGroup, -kMaxGain_dB, kMaxGain_dB, psEqualizer->pfHighShelvGain_dB[c]);
    m_pHighBandwidth = spinBox(m_pHighGroup, 0.0, dNyquist, psEqualizer->pfHighShelvBandwidth_Hz[c]);
    addRow(pHighGrid, 0, tr("Gain in dB: "), m_pHighGain);
    addRow(pHighGrid, 1, tr("Bandwidth in Hz: "), m_pHighBandwidth);
    buildPeakWidgets(c);

    // Connected only after the boxes are filled, so the start values are not sent back to the
    // equaliser as if they were edits.
    connect(m_pChannelBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TabAlgstructCommonEqualizerPeak::setSelectedChannel);
    connect(m_pLowGroup, &QGroupBox::toggled, this, &TabAlgstructCommonEqualizerPeak::activateLowShelvFilter);
    connect(m_pHighGroup, &QGroupBox::toggled, this, &TabAlgstructCommonEqualizerPeak::activateHighShelvFilter);
    for (QDoubleSpinBox* p : {m_pLowGain, m_pLowBandwidth})
        connect(p, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &TabAlgstructCommonEqualizerPeak::updateParametersLowShelvFilter);
    for (QDoubleSpinBox* p : {m_pHighGain, m_pHighBandwidth})
        connect(p, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &TabAlgstructCommonEqualizerPeak::updateParametersHighShelvFilter);
    updatePlot();
}

// The peak widgets need no delete here: they are children of m_pColumnWidget, which belongs to the
// scroll area.
TabAlgstructCommonEqualizerPeak::~TabAlgstructCommonEqualizerPeak() = default;

// Appends one widget for each peak filter of the channel: three filters give low shelf, peaks 0 to
// 2, high shelf. It does not clear earlier widgets, so removePeakWidgets has to run first when the
// channel changes.
void TabAlgstructCommonEqualizerPeak::buildPeakWidgets(int iChannel)
{
    // The high shelving filter stays last in the column.
    m_pColumn->removeWidget(m_pHighGroup);
    for (int j = 0; j < m_psEqualizer->piNumPeakFilters[iChannel]; ++j)
    {
        auto* p = new TdWidgetPeakFilter(m_pColumnWidget, m_pColumn, iChannel, j, tr("Peak filter %1").arg(j),
                                         m_psEqualizer);
        connect(p, &TdWidgetPeakFilter::updatePlot, this, &TabAlgstructCommonEqualizerPeak::updatePlot);
        m_peakWidgets.append(p);
    }
    m_pColumn->addWidget(m_pHighGroup);
}

// Deletes at once, so the old boxes are gone before new ones are built. It must therefore not be
// reached from a signal of a peak widget, which would return into a deleted object.
void TabAlgstructCommonEqualizerPeak::removePeakWidgets()
{
    for (TdWidgetPeakFilter* p : m_peakWidgets)
    {
        m_pColumn->removeWidget(p);
        delete p;
    }
    m_peakWidgets.clear();
}

// Draws what the equaliser holds for the selected channel, so callers must have written their
// change before.
void TabAlgstructCommonEqualizerPeak::updatePlot()
{
    if (m_psEqualizer->iNumChannels < 1)
        return;
    m_pPlot->computePeakfilterFreqResponse(m_psEqualizer, m_iSelectedChannel);
    m_pPlot->setDataLabelPosition(-1);
}

void TabAlgstructCommonEqualizerPeak::setSelectedChannel(int iChannel)
{
    if (iChannel < 0 || iChannel >= m_psEqualizer->iNumChannels)
        return;
    tTovixAlgCoreCommonEqualizerPeak* ps = m_psEqualizer;
    // Stored before any box changes. The toggled handlers of the two shelving groups also run
    // during the refill and write to the selected channel; with the old index, the new channel's
    // activation would end up in the old one.
    m_iSelectedChannel = iChannel;
    // Suppose channel 0 has a low shelf of 3 dB and 200 Hz, and channel 1 has 6 dB and 500 Hz.
    // Setting the gain would run the parameter slot with 6 dB and the old 200 Hz, overwriting the
    // 500 Hz of channel 1 before the next line reads it.
    m_bRefill = true;
    m_pLowGain->setValue(ps->pfLowShelvGain_dB[iChannel]);
    m_pLowBandwidth->setValue(ps->pfLowShelvBandwidth_Hz[iChannel]);
    m_pLowGroup->setChecked(ps->pbLowShelvActivation[iChannel] != 0);
    // The new peak widgets need no refill guard, since they set their values before connecting
    // their signals.
    removePeakWidgets();
    buildPeakWidgets(iChannel);
    m_pHighGain->setValue(ps->pfHighShelvGain_dB[iChannel]);
    m_pHighBandwidth->setValue(ps->pfHighShelvBandwidth_Hz[iChannel]);
    m_pHighGroup->setChecked(ps->pbHighShelvActivation[iChannel] != 0);
    m_bRefill = false;
    updatePlot();
}

void TabAlgstructCommonEqualizerPeak::activateLowShelvFilter(bool bActive)
{
    // The flag belongs to the builder side; the commit hands it to the
    // processing thread with the coefficients.
    m_psEqualizer->pbLowShelvActivation[m_iSelectedChannel] = bActive ? 1 : 0;
    TovixAlgCoreCommonEqualizerPeakCommit(m_psEqualizer);
    updatePlot();
}

void TabAlgstructCommonEqualizerPeak::activateHighShelvFilter(bool bActive)
{
    m_psEqualizer->pbHighShelvActivation[m_iSelectedChannel] = bActive ? 1 : 0;
    TovixAlgCoreCommonEqualizerPeakCommit(m_psEqualizer);
    updatePlot();
}

// Gain and bandwidth are sent as a pair whichever box changed. A return of 0 means they were
// accepted, and the group box then takes over the activation from the equaliser.
void TabAlgstructCommonEqualizerPeak::updateParametersLowShelvFilter()
{
    if (m_bRefill)
        return;
    const int c = m_iSelectedChannel;
    if (TovixAlgCoreCommonEqualizerPeakSetLowShelv(m_psEqualizer, c, static_cast<T_FLOAT>(m_pLowGain->value()),
                                                   static_cast<T_FLOAT>(m_pLowBandwidth->value())) == 0)
        m_pLowGroup->setChecked(m_psEqualizer->pbLowShelvActivation[c] != 0);
    updatePlot();
}

void TabAlgstructCommonEqualizerPeak::updateParametersHighShelvFilter()
{
    // Same guard as for the low shelf: during a channel change only one of the two boxes may show
    // the new channel's value yet.
    if (m_bRefill)
        return;
    const int c = m_iSelectedChannel;
    if (TovixAlgCoreCommonEqualizerPeakSetHighShelv(m_psEqualizer, c, static_cast<T_FLOAT>(m_pHighGain->value()),
                                                    static_cast<T_FLOAT>(m_pHighBandwidth->value())) == 0)
        m_pHighGroup->setChecked(m_psEqualizer->pbHighShelvActivation[c] != 0);
    updatePlot();
}
