/*
 * Connects the combiner with delay correction to the plotter, the INI writer and the GUI. The
 * parameter objects register core arrays as signals, open plot scenarios for them and return INI
 * text, with the parent joining the lines of its enabled children. The pages work directly on the
 * same core structs: slots store user input into them, and one-second timers read delays back into
 * the displays. The combiner page builds its child pages first and then a block diagram whose
 * buttons lead to them, so the diagram comes last in the constructor.
 */
#include "gui/ctc/pre_comb_delay_correction.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPen>
#include <QScrollArea>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_legenditem.h>
#include <qwt_text.h>

#include <vector>

#include "app/widgets/overview_page.h"
#include "app/widgets/scroll_page.h"
#include "core/ctc/pre_comb_delay_correction.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "gui/common/filterbank.h"
#include "gui/ctc/post_channel_splitter.h"
#include "gui/ctc/stages.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

// ------------------------------------------------------ parameter objects

TovixAlgstructCtcPreCombDelayCorrectionDelayEst::TovixAlgstructCtcPreCombDelayCorrectionDelayEst(
    tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // Without a core module there is nothing to plot, and the fields read below would not exist.
    if (ps == nullptr)
        return;
    // Example for the rate below: 200 lags at a correlation rate of 8000 Hz give 2 * 1000 * 200 /
    // 8000 = 50, so the axis ends at 25, which is the 25 ms that 200 lags last.
    const int L = ps->iCCLength;
    // The plotter's frequency axis ends at half the sample rate: this rate
    // makes it span the L lags in milliseconds.
    const float fRate = 2.0f * 1000.0f * static_cast<float>(L) / ps->fSampleRateCC;
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumSubChannels},
                                           {TOVIX_SAL_AXIS_SUBBAND, L}};
    // The signal has to be registered before the scenario asks for it, because addSignal() further
    // down finds it by the same context and array pointer.
    const int iResult = TovixAlgCoreSalAddSignal(ps->ppfCCFull, ps->psMemManagement, "ppfCCFull", "Correlation", fRate,
                                                 1, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, asDims);
    // No scenario is opened when registration failed or there is no channel to draw.
    if (iResult != 0 || ps->iNumSubChannels < 1)
        return;
    auto* pScenario = new TovixPlotterScenario(QStringLiteral("Delay estimation"), pCategory, true, nullptr);
    const int s = pScenario->addSignal(ps->psMemManagement, ps->ppfCCFull);
    // A negative index means the signal was not added, so there is no entry whose display mode
    // could be set.
    if (s >= 0)
        pScenario->setSignalDisplayMode(s, 0);
    pScenario->setXLabel(QStringLiteral("Lag in milliseconds"));
    pScenario->setYLabel(QStringLiteral("Cross correlation"));
    // Fixed limits leave a margin of 0.1 around the range -1 to 1, so peaks at full correlation do
    // not touch the frame.
    pScenario->setYAxisLinMin(-1.1f);
    pScenario->setYAxisLinMax(1.1f);
}

QString TovixAlgstructCtcPreCombDelayCorrectionDelayEst::generateIniText() const
{
    // The member pointer tells the shared helper which flag of this struct to use, so the child
    // types can share one helper.
    return ctcStageFlagLine(TovixAlgCoreCtcPreCombDelayCorrectionDelayEstGetType(), m_ps,
                            &tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst::bActive);
}

TovixAlgstructCtcPreCombDelayCorrectionSigAlign::TovixAlgstructCtcPreCombDelayCorrectionSigAlign(
    tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // Opened without signals. The pointer is not kept, so this object never deletes the scenario.
    new TovixPlotterScenario(QStringLiteral("SigAlign"), pCategory, true, nullptr);
}

QString TovixAlgstructCtcPreCombDelayCorrectionSigAlign::generateIniText() const
{
    return ctcStageFlagLine(TovixAlgCoreCtcPreCombDelayCorrectionSigAlignGetType(), m_ps,
                            &tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign::bActive);
}

TovixAlgstructCtcPreCombDelayCorrectionSignalCombination::TovixAlgstructCtcPreCombDelayCorrectionSignalCombination(
    tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // Like the alignment's scenario, this one starts empty and stays out of this object's
    // ownership.
    new TovixPlotterScenario(QStringLiteral("SignalCombination"), pCategory, true, nullptr);
}

QString TovixAlgstructCtcPreCombDelayCorrectionSignalCombination::generateIniText() const
{
    return ctcStageFlagLine(TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationGetType(), m_ps,
                            &tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination::bActive);
}

TovixAlgstructCtcPreCombDelayCorrectionChunkBasedPhoneCombiner::
    TovixAlgstructCtcPreCombDelayCorrectionChunkBasedPhoneCombiner(
        tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // Opened even when ps is null, since the constructor only stores that pointer.
    new TovixPlotterScenario(QStringLiteral("ChunkBasedPhoneCombiner"), pCategory, true, nullptr);
}

QString TovixAlgstructCtcPreCombDelayCorrectionChunkBasedPhoneCombiner::generateIniText() const
{
    return ctcStageFlagLine(TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerGetType(), m_ps,
                            &tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner::bActive,
                       36);
}

TovixAlgstructCtcPreCombDelayCorrection::TovixAlgstructCtcPreCombDelayCorrection(
    tTovixAlgCoreCtcPreCombDelayCorrection* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // All four objects are created whatever the enable flags say, and a core pointer may be null
    // here. generateIniText() can therefore test the flags alone before it uses a child object.
    m_pDelayEst = new TovixAlgstructCtcPreCombDelayCorrectionDelayEst(ps->psDelayEst, pCategory);
    m_pSigAlign = new TovixAlgstructCtcPreCombDelayCorrectionSigAlign(ps->psSigAlign, pCategory);
    m_pSignalCombination =
        new TovixAlgstructCtcPreCombDelayCorrectionSignalCombination(ps->psSignalCombination, pCategory);
    m_pChunkBased =
        new TovixAlgstructCtcPreCombDelayCorrectionChunkBasedPhoneCombiner(ps->psChunkBasedPhoneCombiner, pCategory);
    // A real signal's spectrum of N points has N / 2 + 1 distinct bins, from zero up to half the
    // sample rate: an order of 256 gives 129.
    const int iBins = ps->iFftOrder / 2 + 1;
    const tTovixAlgCoreSalDim asIn[2] = {{TOVIX_SAL_AXIS_MICROPHONE, ps->iNumChannelsIn}, {TOVIX_SAL_AXIS_SUBBAND, iBins}};
    const tTovixAlgCoreSalDim asOut[2] = {{TOVIX_SAL_AXIS_MICROPHONE, ps->iNumChannelsOut},
                                          {TOVIX_SAL_AXIS_SUBBAND, iBins}};
    // One delay value per input channel, with no subband axis, hence a single dimension and the
    // time domain below.
    const tTovixAlgCoreSalDim asDelay[1] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannelsIn}};
    // The results of the three registrations are joined with OR, so a single failure leaves
    // iResult nonzero whatever the others return.
    int iResult = TovixAlgCoreSalAddSignal(ps->ppcAnaOut, ps->psMemManagement, "ppcAnaOut", "Input spectra",
                                           ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                                           asIn);
    iResult |= TovixAlgCoreSalAddSignal(ps->ppcSynIn, ps->psMemManagement, "ppcSynIn", "Output spectra",
                                        ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                        TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                                        asOut);
    iResult |= TovixAlgCoreSalAddSignal(ps->pfDelayInMilliseconds, ps->psMemManagement, "pfDelayInMilliseconds",
                                        "Estimated delay in millisec.", ps->fSampleRate, ps->iFrameshift,
                                        TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                        TOVIX_SAL_DOMAIN_TIME, asDelay);
    // One failed registration skips both scenarios, also for signals that were registered. Child
    // scenarios opened above remain.
    if (iResult != 0 || ps->iNumChannelsIn < 1 || ps->iNumChannelsOut < 1)
        return;
    auto* pCombiner = new TovixPlotterScenario(QStringLiteral("Combiner delay correction"), pCategory, true, nullptr);
    pCombiner->addSignal(ps->psMemManagement, ps->ppcAnaOut);
    pCombiner->addSignal(ps->psMemManagement, ps->ppcSynIn);
    // Kept apart from the spectra because delays in milliseconds need an axis of their own.
    auto* pDelays = new TovixPlotterScenario(QStringLiteral("Delay estimation - results"), pCategory, true, nullptr);
    pDelays->addSignal(ps->psMemManagement, ps->pfDelayInMilliseconds);
    pDelays->setYLabel(QStringLiteral("Delay in milliseconds"));
    // The axis is fixed at 30 ms to either side of zero, so positive and negative delays are both
    // visible; larger ones run off the plot.
    pDelays->setYAxisLinMin(-30.0f);
    pDelays->setYAxisLinMax(30.0f);
}

TovixAlgstructCtcPreCombDelayCorrection::~TovixAlgstructCtcPreCombDelayCorrection()
{
    // Frees the parameter objects made in the constructor. The core modules behind them are not
    // owned and stay untouched.
    delete m_pDelayEst;
    delete m_pSigAlign;
    delete m_pSignalCombination;
    delete m_pChunkBased;
}

QString TovixAlgstructCtcPreCombDelayCorrection::generateIniText() const
{
    // The combiner's own section comes first, with the flags of both combination variants; the
    // lines of the children follow in the order of the signal flow.
    QString t = ctcBridgeSectionText(QStringLiteral("Cominer and delay correction "),
                                     TovixAlgCoreCtcPreCombDelayCorrectionGetType(), m_ps, &m_ps->bChCombinerEnabled,
                                     &m_ps->bChunkBasedCombinerEnabled);
    if (m_ps->bDelayEstEnabled)
        t += m_pDelayEst->generateIniText();
    if (m_ps->bSigAlignEnabled)
        t += m_pSigAlign->generateIniText();
    // The two combination variants are tested independently here, so with both flags set both
    // lines are written. The page, in contrast, shows one variant at most.
    if (m_ps->bChCombinerEnabled)
        t += m_pSignalCombination->generateIniText();
    if (m_ps->bChunkBasedCombinerEnabled)
        t += m_pChunkBased->generateIniText();
    return t;
}

// ------------------------------------------------------------------ pages

TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst::TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst(
    tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    // scrollFrame() sets up the scrolling area and hands back the inner widget through pInner; the
    // controls are parented to that widget so that they scroll with it.
    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollFrame<QVBoxLayout, QGridLayout>(this, &pInner);

    auto* pBox = new QGroupBox(tr("Estimated delays between channel 0 and ..."), pInner);
    auto* pBoxGrid = new QGridLayout(pBox);
    // Starts at 1 because channel 0 is the reference the delays are measured against. Three
    // channels give two rows, with channel 1 at index 0 of m_displays; a single channel gives
    // none.
    for (int c = 1; c < ps->iNumChannelsIn; ++c)
    {
        auto* pLcd = new QLCDNumber(pBox);
        pLcd->setSegmentStyle(QLCDNumber::Flat);
        pLcd->setFixedSize(150, 30);
        pBoxGrid->addWidget(new QLabel(tr("channel %1").arg(c), pBox), c - 1, 0);
        pBoxGrid->addWidget(pLcd, c - 1, 1);
        pBoxGrid->addWidget(new QLabel(tr("ms"), pBox), c - 1, 2);
        m_displays.append(pLcd);
    }
    pGrid->addWidget(pBox, 0, 0, 1, 3);

    m_pPrewhitening = new QCheckBox(tr("Use prewhitening"), pInner);
    // Set before the signal is connected, so showing the core's present state does not write it
    // back.
    m_pPrewhitening->setChecked(ps->bPrewhitening != 0);
    connect(m_pPrewhitening, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst::checkBoxStateChanged);
    pGrid->addWidget(m_pPrewhitening, 1, 0, 1, 3);
    m_pPhase = new QCheckBox(tr("Use phase normalization"), pInner);
    // The order of setting and connecting matters here as it does for prewhitening.
    m_pPhase->setChecked(ps->bPhaseNormalization != 0);
    connect(m_pPhase, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst::checkPhaseBoxStateChanged);
    pGrid->addWidget(m_pPhase, 2, 0, 1, 3);

    pGrid->addWidget(new QLabel(tr("Forgetting factor"), pInner), 3, 0);
    m_pForgetting = new QDoubleSpinBox(pInner);
    // The range goes before the value, because setValue() clamps to the range in force. A stored
    // -60 would show as 50, and the core would keep -60 until the user edits the box.
    m_pForgetting->setRange(0.0, 50.0);
    m_pForgetting->setSingleStep(1.0);
    // The core holds the rate as a negative dB value while the box shows its magnitude: -5 in the
    // core appears as 5. updateFromSpinbox() turns the sign back.
    m_pForgetting->setValue(-static_cast<double>(ps->fMemoryEmphasisOldDB));
    connect(m_pForgetting, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst::updateFromSpinbox);
    pGrid->addWidget(m_pForgetting, 3, 1);
    pGrid->addWidget(new QLabel(tr("dB/s"), pInner), 3, 2);

    pGrid->addWidget(new QLabel(tr("Max. possible delay"), pInner), 4, 0);
    m_pMaxDelay = new QLineEdit(pInner);
    m_pMaxDelay->setReadOnly(true);
    // Frames times frame shift gives samples, and dividing by the rate gives seconds: 50 frames of
    // 64 samples at 16000 Hz make 0.2 s. The first cast keeps the whole calculation in floating
    // point, so the fraction survives. Computed once, when the page is built.
    m_pMaxDelay->setText(QStringLiteral("%1").arg(static_cast<double>(ps->iNumMemFrames) * ps->iFrameshift /
                                                  static_cast<double>(ps->fSampleRate)));
    pGrid->addWidget(m_pMaxDelay, 4, 1);
    pGrid->addWidget(new QLabel(tr("s"), pInner), 4, 2);
    pGrid->setRowStretch(5, 1);
    // The id is kept so that timerEvent() can tell this timer from others on the same widget.
    m_iTimer = startTimer(1000);
}

// Undoes the sign change made for display: 3 dB/s in the box is stored as -3.
void TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst::updateFromSpinbox(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->fMemoryEmphasisOldDB, static_cast<float>(-dValue));
}

void TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst::checkBoxStateChanged(int iState)
{
    // Qt reports 0 for unchecked, 1 for partially checked and 2 for checked; everything but 0
    // becomes 1, so the core field only ever receives 0 or 1 from here.
    TovixAlgCoreFieldStore(&m_ps->bPrewhitening, iState != 0 ? 1 : 0);
}

void TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst::checkPhaseBoxStateChanged(int iState)
{
    // Same mapping to 0 or 1 as for prewhitening, on a separate field, so the two switches work
    // independently.
    TovixAlgCoreFieldStore(&m_ps->bPhaseNormalization, iState != 0 ? 1 : 0);
}

void TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst::timerEvent(QTimerEvent* pEvent)
{
    // Foreign timers go to the base class. A null event counts as a request to refresh, so the
    // displays can be updated without waiting for the timer.
    if (pEvent != nullptr && pEvent->timerId() != m_iTimer)
    {
        TovixWidget::timerEvent(pEvent);
        return;
    }
    // Entry c belongs to channel c + 1, as the displays were built without channel 0. The loop is
    // bounded by the displays and by the core's count, so neither list is read past its end.
    for (int c = 0; c < m_displays.size() && c < m_ps->iNumSubChannels; ++c)
        m_displays[c]->display(static_cast<double>(TovixAlgCoreFieldLoad(&m_ps->pfDelayGUI[c])));
}

TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign::TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign(
    tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    // The layout sits directly on the page, without the scrolling frame the estimation page uses.
    auto* pLayout = new QVBoxLayout(this);
    m_pUseManual = new QCheckBox(tr("Use Manual Delays"), this);
    m_pUseManual->setChecked(false);
    connect(m_pUseManual, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign::checkBoxStateChanged);
    pLayout->addWidget(m_pUseManual);

    auto* pDelays = new QGroupBox(tr("Channel delays"), this);
    auto* pDelayGrid = new QGridLayout(pDelays);
    auto* pManual = new QGroupBox(tr("Manual channel delays"), this);
    auto* pManualGrid = new QGridLayout(pManual);
    // Unlike on the estimation page, channel 0 gets a row as well, since every input channel has a
    // delay of its own here. Index and channel number are therefore the same in both lists.
    for (int c = 0; c < ps->iNumChannelsIn; ++c)
    {
        auto* pLcd = new QLCDNumber(pDelays);
        pLcd->setSegmentStyle(QLCDNumber::Flat);
        pLcd->setMaximumSize(400, 75);
        pLcd->setFixedSize(150, 30);
        pDelayGrid->addWidget(new QLabel(tr("Channel %1").arg(c), pDelays), c, 0);
        pDelayGrid->addWidget(pLcd, c, 1);
        pDelayGrid->addWidget(new QLabel(tr("ms"), pDelays), c, 2);
        m_displays.append(pLcd);

        auto* pSpin = new QDoubleSpinBox(pManual);
        // The box keeps Qt's default range of 0 to 99.99 with two decimals, here in milliseconds.
        // The value is set before connecting, so building the page hands no delays to the core.
        pSpin->setValue(0.0);
        connect(pSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign::updateManualDelays);
        pManualGrid->addWidget(new QLabel(tr("Channel %1").arg(c), pManual), c, 0);
        pManualGrid->addWidget(pSpin, c, 1);
        pManualGrid->addWidget(new QLabel(tr("ms"), pManual), c, 2);
        m_manual.append(pSpin);
    }
    pLayout->addWidget(pDelays);
    pLayout->addWidget(pManual);
    pLayout->addStretch(1);
    m_iTimer = startTimer(1000);
}

void TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign::checkBoxStateChanged(int iState)
{
    // Stores just the switch. The delays themselves travel separately, through
    // updateManualDelays(), whenever one of the boxes changes.
    TovixAlgCoreFieldStore(&m_ps->bUseManualDelays, iState != 0 ? 1 : 0);
}

// The argument is ignored: any box may have triggered the slot, and the values of all boxes are
// read afresh. With 2.5 entered for channel 1 of three, the block is 0, 2.5, 0 with a count of 3.
void TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign::updateManualDelays(double)
{
    // All channels at once, as one block for the next frame.
    std::vector<T_FLOAT> delays(static_cast<size_t>(m_manual.size()));
    for (int c = 0; c < m_manual.size(); ++c)
        delays[static_cast<size_t>(c)] = static_cast<T_FLOAT>(m_manual[c]->value());
    // The vector is local, so the pointer passed here is valid only until this slot returns.
    TovixAlgCoreCtcPreCombDelayCorrectionSigAlignSetManualDelays(m_ps, delays.data(),
                                                                 static_cast<T_INT>(delays.size()));
}

void TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign::timerEvent(QTimerEvent* pEvent)
{
    // Same rule as on the estimation page: other timers are passed on, a null event refreshes.
    if (pEvent != nullptr && pEvent->timerId() != m_iTimer)
    {
        TovixWidget::timerEvent(pEvent);
        return;
    }
    // Shows pfDelayTarget, the alignment's own values, rather than the estimator's output. Display
    // c is channel c, with no shift by one.
    for (int c = 0; c < m_displays.size() && c < m_ps->iNumChannelsIn; ++c)
        m_displays[c]->display(static_cast<double>(TovixAlgCoreFieldLoad(&m_ps->pfDelayTarget[c])));
}

// Pure function of the index, so an entry keeps its colour each time the map is built. Entries 0
// to 9 come from the table, later ones from computed hues.
QColor TabAlgoStructureTovixCtcPreCombDelayCorrectionSignalCombination::paletteColour(int n)
{
    static const QColor kPalette[10] = {QColor(0, 0, 0),     QColor(255, 0, 0),   QColor(0, 255, 0),
                                        QColor(0, 0, 255),   QColor(255, 0, 255), QColor(255, 255, 0),
                                        QColor(128, 0, 0),   QColor(128, 0, 128), QColor(0, 128, 128),
                                        QColor(0, 255, 255)};
    if (n >= 0 && n < 10)
        return kPalette[n];
    // Beyond ten: hues spread by the golden angle, distinct from each other.
    const int i = n < 0 ? 0 : n - 10;
    // Entry 10 gets hue 0, 11 gets 137, 12 gets 274 and 13 gets 411 - 360 = 51. As 137 and 360
    // share no factor, a hue returns only after 360 further entries. A negative n is treated like
    // entry 10.
    return QColor::fromHsv((i * 137) % 360, 200, 200);
}

TabAlgoStructureTovixCtcPreCombDelayCorrectionSignalCombination::
    TabAlgoStructureTovixCtcPreCombDelayCorrectionSignalCombination(
        tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination* ps, TovixWidget* pParentTovixWidget,
        QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    auto* pLayout = new QHBoxLayout(this);
    m_pPlot = ctcLayoutPlot(this);
    // The check for S > 0 prevents a division by zero and leaves the map empty. Four inputs with
    // two per output give two rows; the input with o = 1 and k = 1 is number 3 and is drawn at x =
    // 4, y = 20. The integer division counts complete rows only.
    const int S = ps->iNumSubChannelsPerChannel;
    const int iRows = S > 0 ? ps->iNumChannelsIn / S : 0;
    for (int o = 0; o < iRows; ++o)
        for (int k = 0; k < S; ++k)
            ctcLayoutSquare(m_pPlot, tr("Inputchannel %1").arg(o * S + k), paletteColour(o * S + k), 4.0 * k, 20.0 * o);
    // Called after the last square, so the plot is completed with all entries in place.
    ctcLayoutFinish(m_pPlot, this, pLayout);
}

TabAlgoStructureTovixCtcPreCombDelayCorrectionChunkBasedPhoneCombiner::
    TabAlgoStructureTovixCtcPreCombDelayCorrectionChunkBasedPhoneCombiner(
        tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner* ps, TovixWidget* pParentTovixWidget,
        QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    // The core pointer is not stored, so the boxes show the table as it was when the page was
    // built.
    ctcChunkBoxes(this, ps->ppsChunk, ps->iNumOfChunk);
}

TabAlgoStructureTovixCtcPreCombDelayCorrection::TabAlgoStructureTovixCtcPreCombDelayCorrection(
    tTovixAlgCoreCtcPreCombDelayCorrection* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    // The pages are created before the diagram, because its buttons take pointers to them. Both
    // filterbanks must exist: their bActive flags are addressed below without a null test, unlike
    // those of the other children.
    m_pTabs = new TovixTabWidget(this);
    const float fs = ps->fSampleRate;
    QWidget* pAna = new TabAlgoStructureTovixCommonFilterbank(ps->psFbAna, fs, this, m_pTabs);
    QWidget* pSyn = new TabAlgoStructureTovixCommonFilterbank(ps->psFbSyn, fs, this, m_pTabs);
    // Children that could not be created get no page.
    if (ps->psDelayEst != nullptr)
        m_pDelayEst = new TabAlgoStructureTovixCtcPreCombDelayCorrectionDelayEst(ps->psDelayEst, this, m_pTabs);
    if (ps->psSigAlign != nullptr)
        m_pSigAlign = new TabAlgoStructureTovixCtcPreCombDelayCorrectionSigAlign(ps->psSigAlign, this, m_pTabs);
    // Follows whichever variant gets the page, so that the diagram's check box switches the module
    // the page shows. Stays null when there is no such page.
    T_BOOL* pbCombinationActive = nullptr;
    // The channel combiner takes precedence when both flags are set. If its module is null there
    // is no combination page at all, as the chunk variant is considered only when this flag is
    // off.
    if (ps->bChCombinerEnabled)
    {
        if (ps->psSignalCombination != nullptr)
        {
            m_pCombination = new TabAlgoStructureTovixCtcPreCombDelayCorrectionSignalCombination(
                ps->psSignalCombination, this, m_pTabs);
            pbCombinationActive = &ps->psSignalCombination->bActive;
        }
    }
    else if (ps->bChunkBasedCombinerEnabled && ps->psChunkBasedPhoneCombiner != nullptr)
    {
        m_pCombination = new TabAlgoStructureTovixCtcPreCombDelayCorrectionChunkBasedPhoneCombiner(
            ps->psChunkBasedPhoneCombiner, this, m_pTabs);
        pbCombinationActive = &ps->psChunkBasedPhoneCombiner->bActive;
    }
    // In the order of the signal flow.
    m_pTabs->addTab(pAna, tr("Analysis filterbank"));
    // A missing page is left out rather than replaced, so tab positions vary; code that needs a
    // page should use its pointer, not an index.
    if (m_pDelayEst != nullptr)
        m_pTabs->addTab(m_pDelayEst, tr("Delay estimation"));
    if (m_pSigAlign != nullptr)
        m_pTabs->addTab(m_pSigAlign, tr("Signal alignment"));
    if (m_pCombination != nullptr)
        m_pTabs->addTab(m_pCombination, tr("Signal combination"));
    m_pTabs->addTab(pSyn, tr("Synthesis filterbank"));

    // Blocks are placed by column and row: the main path runs along row 0, the delay estimation
    // lies in row 2 beneath it, and each check box sits one column right of its button.
    auto* p = new TabAlgoStructureCommonOverviewGui(5, 3, m_pTabs, QString(), this, this);
    p->addLabel(tr("Narrowband"), tr("Narrowband"), Qt::AlignTop, -1, 0.5, 0, 0);
    p->addLabel(tr("Inputs"), tr("Inputs"), Qt::AlignBottom, -1, 0.5, 0, 0);
    p->addPushButton(p, tr("Analysis \n filterbank"), tr("Analysis \n filterbank"), ps->bAnaFbEnabled != 0, pAna, 0,
                     0, 0, 0, 1, 1);
    p->addCheckBox(p, &ps->psFbAna->bActive, 1, 0, 0, 0, tr("On"), QString());
    // The button is drawn in any case but enabled only if the stage is switched on in the
    // configuration and has a page to open.
    p->addPushButton(p, tr("Delay \n estimation"), tr("Delay \n estimation"),
                     ps->bDelayEstEnabled != 0 && m_pDelayEst != nullptr, m_pDelayEst, 2, 2, 0, 0, 1, 1);
    // The check box works directly on the module's flag; without a module it gets a null pointer
    // instead of an address inside a null struct.
    p->addCheckBox(p, ps->psDelayEst != nullptr ? &ps->psDelayEst->bActive : nullptr, 3, 2, 0, 0, tr("On"),
                   QString());
    // Column 4 leaves columns 2 and 3 of the main row free, above the estimation block and its
    // check box.
    p->addPushButton(p, tr("Signal \n alignment"), tr("Signal \n alignment"),
                     ps->bSigAlignEnabled != 0 && m_pSigAlign != nullptr, m_pSigAlign, 4, 0, 0, 0, 1, 1);
    p->addCheckBox(p, ps->psSigAlign != nullptr ? &ps->psSigAlign->bActive : nullptr, 5, 0, 0, 0, tr("On"),
                   QString());
    // This block appears if either variant is configured. It is disabled when no page was created,
    // for example because the module is null.
    if (ps->bChCombinerEnabled || ps->bChunkBasedCombinerEnabled)
    {
        p->addPushButton(p, tr("Signal \n combination"), tr("Signal \n combination"), m_pCombination != nullptr,
                         m_pCombination, 6, 0, 0, 0, 1, 1);
        p->addCheckBox(p, pbCombinationActive, 7, 0, 0, 0, tr("On"), QString());
    }
    p->addPushButton(p, tr("Synthesis \n filterbank"), tr("Synthesis \n filterbank"), ps->bSynFbEnabled != 0, pSyn,
                     8, 0, 0, 0, 1, 1);
    p->addCheckBox(p, &ps->psFbSyn->bActive, 9, 0, 0, 0, tr("On"), QString());
    p->addLabel(tr("Broadband"), tr("Broadband"), Qt::AlignTop | Qt::AlignRight, 9.8, 0.5, 0, 0);
    p->addLabel(tr("Outputs"), tr("Outputs"), Qt::AlignBottom | Qt::AlignRight, 9.8, 0.5, 0, 0);
    // Start and end columns of the main path at height 0.5. Each line runs from the right edge of
    // one check box to the next button: {1, 4} joins the analysis at columns 0 and 1 to the
    // alignment at column 4.
    const double dLines[5][2] = {{-1, 0}, {1, 4}, {5, 6}, {7, 8}, {9, 10}};
    for (const auto& l : dLines)
        p->addConnector(0, 6, l[0], 0.5, 0, 0, l[1], 0.5, 0, 0, true);
    // The branch to the estimation and its result up into the alignment.
    p->addConnector(1, 8, 1.5, 0.5, 0, 0, 1.5, 2.5, 0, 0, true);
    // The branch leaves the main path at x = 1.5, drops to y = 2.5 and enters the estimation at
    // column 2. The result leaves at column 3, runs to x = 4.5 and rises to y = 1, the lower edge
    // of the alignment button.
    p->addConnector(0, 6, 1.5, 2.5, 0, 0, 2, 2.5, 0, 0, true);
    p->addConnector(0, 8, 3, 2.5, 0, 0, 4.5, 2.5, 0, 0, true);
    p->addConnector(1, 0, 4.5, 2.5, 0, 0, 4.5, 1, 0, 0, true);
    // Both updates follow the last addConnector(), so they cover the complete set of lines.
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
    m_pOverview = p;
    // Inserted at the front although it was built last; the other tabs move up by one.
    m_pTabs->insertTab(0, p, tr("Main"));
    // Needed because a Qt tab widget keeps its current page when another is inserted before it, so
    // the analysis filterbank would otherwise stay in view.
    m_pTabs->setCurrentIndex(0);
}
