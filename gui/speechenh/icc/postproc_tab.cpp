/*
 * Builds the post-processing page: a tab for each stage that is enabled and built, and a block
 * diagram in front that links to them. On the gain and delay page, one WidgetGainDelay per
 * loudspeaker writes its channel's values into the core struct and then redraws the shared plot
 * from that struct. Changes to all channels go through the same boxes, so their ranges and slots
 * apply there too. Update requests travel down by path section, from the outer page to the gain
 * and delay page. The delay line may be absent, in which case its controls show 0 and write
 * nothing.
 */
#include "gui/speechenh/icc/postproc_tab.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <cmath>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/postproc.h"
#include "gui/common/channelstrip.h"
#include "gui/common/equalizer_peak.h"
#include "gui/common/filterbank.h"
#include "gui/common/limiter_hybrid.h"
#include "plotter/static_plot_vector.h"

namespace
{

// Delays of the line in ms, for the plot.
std::vector<T_FLOAT> delaysMs(const tTovixAlgCoreSpeechenhIccPostproc* ps)
{
    // Holds at least one element, so data() points to an entry even with no loudspeakers. Without
    // a delay line the zeros stay, and the plot shows no delay.
    std::vector<T_FLOAT> v(size_t(ps->iNumLspOut > 0 ? ps->iNumLspOut : 1), 0.0f);
    // Converts samples to ms: 480 samples at 48000 Hz give 10 ms. It reads the sample counts and
    // not the stored milliseconds, so the plot follows the delays that play.
    if (ps->psDelay != nullptr)
        for (int i = 0; i < ps->iNumLspOut; ++i)
            v[size_t(i)] = float(TovixAlgCoreFieldLoad(&ps->psDelay->piChannelSpecDelayInSamples[i])) * 1000.0f /
                           ps->fSampleRate;
    return v;
}

void drawGains(TovixStaticPlotVector* pPlot, const tTovixAlgCoreSpeechenhIccPostproc* ps)
{
    // Three points per loudspeaker, in line with the 3 * L + 1 the plot is created with. Keep both
    // expressions in step, here and in drawDelays.
    if (pPlot != nullptr && ps->iNumLspOut > 0)
        pPlot->showDataBar(0, ps->pfGainsPerChannel, nullptr, 0.0f, 1.0f, 3 * ps->iNumLspOut, true);
}

void drawDelays(TovixStaticPlotVector* pPlot, const tTovixAlgCoreSpeechenhIccPostproc* ps)
{
    if (pPlot == nullptr || ps->iNumLspOut <= 0)
        return;
    std::vector<T_FLOAT> v = delaysMs(ps);
    pPlot->showDataBar(1, v.data(), nullptr, 0.0f, 1.0f, 3 * ps->iNumLspOut, false);
}

}  // namespace

// ------------------------------------------------------- one loudspeaker

WidgetGainDelay::WidgetGainDelay(tTovixAlgCoreSpeechenhIccPostproc* psPostproc, TovixStaticPlotVector* pPlot,
                                 int iChannel, QGridLayout* pGrid, int iRow, QWidget* pParent)
    : QWidget(pParent), m_ps(psPostproc), m_psDelay(psPostproc->psDelay), m_pPlot(pPlot), m_iChannel(iChannel)
{
    tTovixAlgCoreSpeechenhIccPostproc* ps = psPostproc;
    // This widget only holds the slots and the channel's state; the visible controls are children
    // of pParent and sit in pGrid. It is in no layout itself, so without hide() it would lie over
    // the corner of the group box and catch clicks.
    hide();
    m_pIndex = new QLabel(QStringLiteral("%1").arg(iChannel), pParent);
    m_pIndex->setAlignment(Qt::AlignCenter);
    pGrid->addWidget(m_pIndex, iRow, 0);
    m_pMute = new TovixGuiCheckBox(QString(), &ps->pbMuteChannel[iChannel], pParent);
    pGrid->addWidget(m_pMute, iRow, 1);
    m_pGain = new TovixGuiSpinBox(&ps->pfGainsPerChannel[iChannel], TOVIX_SCALE_AMPLITUDE_DB, ps->iFrameshift,
                                  ps->fSampleRate, ps->fMinGain, ps->fMaxGain, 1.0f);
    pGrid->addWidget(m_pGain, iRow, 2);
    // Connected after the box has been built with its first value, so filling the rows does not
    // redraw the plot for each channel; the page draws once at its end.
    connect(m_pGain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &WidgetGainDelay::updateGain);
    m_pDelay = new QDoubleSpinBox(pParent);
    m_pDelay->setSingleStep(0.1);
    m_pDelay->setDecimals(2);
    // The line's length in ms: 4800 samples at 48000 Hz allow 100 ms. Without a line the range is
    // 0 to 0, which also keeps an offset for all channels from moving the disabled box.
    const double dMaxMs = m_psDelay != nullptr ? double(m_psDelay->iMaxDelay) * 1000.0 / double(ps->fSampleRate) : 0.0;
    m_pDelay->setRange(0.0, dMaxMs);
    // Set before the signal is connected, because the box rounds to two decimals and updateDelay
    // truncates. At 48000 Hz, 5 samples show as 0.10 ms, and writing that back would store 4
    // samples just by opening the page.
    if (m_psDelay != nullptr)
        m_pDelay->setValue(double(m_psDelay->piChannelSpecDelayInSamples[iChannel]) * 1000.0 / double(ps->fSampleRate));
    else
        m_pDelay->setEnabled(false);
    pGrid->addWidget(m_pDelay, iRow, 3);
    connect(m_pDelay, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &WidgetGainDelay::updateDelay);
}

void WidgetGainDelay::updateGain(double)
{
    // The bound box has written 10^(x/20) already (and writes nothing while
    // it re-reads the gain, so a refresh never rounds the gain to the
    // shown decimals).
    drawGains(m_pPlot, m_ps);
}

void WidgetGainDelay::updateDelay(double x)
{
    if (m_psDelay == nullptr)
        return;
    // Held to the last sample of the line; the milliseconds stored are
    // those of the samples that play.
    int iSamples = int(m_ps->fSampleRate * float(x) / 1000.0f);
    // The box can reach the full length, one sample more than is allowed: 100 ms at 48000 Hz is
    // 4800 samples, held to 4799 and stored as 99.98 ms. The lower bound is applied last, so a
    // length of 0, which makes iLast -1, still ends at sample 0.
    const int iLast = m_psDelay->iMaxDelay - 1;
    iSamples = iSamples > iLast ? iLast : iSamples;
    iSamples = iSamples < 0 ? 0 : iSamples;
    // The sample count is stored first and the milliseconds are derived from it afterwards. Both
    // must be written: the plot reads the samples, while the ini text takes the milliseconds.
    TovixAlgCoreFieldStore(&m_psDelay->piChannelSpecDelayInSamples[m_iChannel], iSamples);
    TovixAlgCoreFieldStore(&m_psDelay->pfChannelSpecDelayInMs[m_iChannel],
                           float(iSamples) * 1000.0f / m_ps->fSampleRate);
    drawDelays(m_pPlot, m_ps);
}

// -------------------------------------------------------- gain and delay

TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay::TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay(
    tTovixAlgCoreSpeechenhIccPostproc* psPostproc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_synfbpostpro_gain_delay.html")),
      m_ps(psPostproc), m_psDelay(psPostproc->psDelay)
{
    tTovixAlgCoreSpeechenhIccPostproc* ps = psPostproc;
    const int L = ps->iNumLspOut;
    // 1.
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setFixedWidth(370);
    // Lets the inner widget follow the scroll area's width and grow in height with the number of
    // channel rows.
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pScroll);
    QGridLayout* pInnerGrid = new QGridLayout(pInner);
    pScroll->setWidget(pInner);
    pLayout->addWidget(pScroll);
    // 2.
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, float(L > 1 ? L - 1 : 1), 3 * (L > 0 ? L : 1) + 1, 2, 0, true,
                                        false);
    // Curve 0 (gain) uses axis 0 and curve 1 (delay) axis 1, since dB and ms need separate scales.
    // drawGains and drawDelays rely on these curve numbers.
    m_pPlot->setYAxis(0, 0);
    m_pPlot->setYAxis(1, 1);
    m_pPlot->setYLabel(tr("Gain in dB"), 0);
    m_pPlot->setYLabel(tr("Delay in ms"), 1);
    m_pPlot->setXLabel(tr("Loudspeaker channel"));
    m_pPlot->setDataLabel(0, tr("Gain"));
    m_pPlot->setDataLabel(1, tr("Delay"));
    pLayout->addWidget(m_pPlot, 1);
    // 3.
    QGroupBox* pGroup = new QGroupBox(tr("Parameters"), pInner);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    pInnerGrid->addWidget(pGroup, 0, 0);
    // Grid rows: 1 holds the headings, which double as switches for all channels, 2 the common
    // offsets, and channel i sits in row i + 3. Another row above the channels means moving that
    // offset and the row of the last label.
    pGrid->addWidget(new QLabel(tr("Channel"), pGroup), 1, 0);
    m_pMuteAll = new TovixGuiCheckBox(tr("Mute"), &ps->bMuteAll, pGroup);
    pGrid->addWidget(m_pMuteAll, 1, 1);
    m_pGainActive = new TovixGuiCheckBox(tr("Gain (dB)"), &ps->bActiveGain, pGroup);
    pGrid->addWidget(m_pGainActive, 1, 2);
    m_pDelayActive = new TovixGuiCheckBox(tr("Delay (ms)"), m_psDelay != nullptr ? &m_psDelay->bActive : nullptr, pGroup);
    pGrid->addWidget(m_pDelayActive, 1, 3);
    // clicked comes from user action only, so setting the check mark from code does not run
    // activateDelay.
    connect(m_pDelayActive, &QCheckBox::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay::activateDelay);
    m_pCorrect = new QPushButton(tr("Correct"), pGroup);
    pGrid->addWidget(m_pCorrect, 2, 0, 1, 2);
    m_pGainOffset = new QDoubleSpinBox(pGroup);
    m_pGainOffset->setRange(-40.0, 40.0);
    m_pGainOffset->setSingleStep(1.0);
    m_pGainOffset->setValue(0.0);
    pGrid->addWidget(m_pGainOffset, 2, 2);
    m_pDelayOffset = new QDoubleSpinBox(pGroup);
    m_pDelayOffset->setRange(-100.0, 100.0);
    m_pDelayOffset->setSingleStep(1.0);
    m_pDelayOffset->setValue(0.0);
    pGrid->addWidget(m_pDelayOffset, 2, 3);
    // The button and both offset boxes run the same slot. If a press on the button takes the focus
    // from an edited box, the slot runs twice; the first run zeroes the offsets, so the second
    // adds 0 and the offset counts once.
    connect(m_pCorrect, &QPushButton::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay::clickedPushButtonAllChannels);
    connect(m_pGainOffset, &QDoubleSpinBox::editingFinished, this,
            &TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay::clickedPushButtonAllChannels);
    connect(m_pDelayOffset, &QDoubleSpinBox::editingFinished, this,
            &TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay::clickedPushButtonAllChannels);
    // 4.
    for (int i = 0; i < L; ++i)
        m_channels << new WidgetGainDelay(ps, m_pPlot, i, pGrid, i + 3, pGroup);
    // 5.
    m_pMaxDelay = new QLabel(tr("Maximum possible delay: %1 ms").arg(maxDelayMs(), 0, 'f', 2), pGroup);
    // The last channel is in row L + 2, so row L + 4 leaves an empty row between the channels and
    // this text.
    pGrid->addWidget(m_pMaxDelay, L + 4, 0, 1, 3);
    // Gives the spare height to the empty row below the group, which keeps the controls at the
    // top.
    pInnerGrid->setRowStretch(1, 1);
    // The first drawing is done by hand, as no value-changed signal was connected while the boxes
    // got their starting values.
    drawGains(m_pPlot, ps);
    drawDelays(m_pPlot, ps);
}

double TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay::maxDelayMs() const
{
    return m_psDelay != nullptr ? double(m_psDelay->iMaxDelay) * 1000.0 / double(m_ps->fSampleRate) : 0.0;
}

void TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay::handleUpdateRequest(const QString& qModulePath)
{
    // Only the first section counts here, and names other than these two are ignored. For the
    // gain, the boxes are re-read first and the plot is then drawn once from the core's values.
    const QString qFirst = firstNameSection(qModulePath);
    if (qFirst == QLatin1String("Mute"))
        m_pMuteAll->updateValue();
    else if (qFirst == QLatin1String("Gain"))
    {
        for (WidgetGainDelay* p : m_channels)
            p->gainBox()->updateValue();
        drawGains(m_pPlot, m_ps);
    }
}

void TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay::clickedPushButtonAllChannels()
{
    // Both offsets are read before they are cleared. Clearing emits valueChanged, not
    // editingFinished, so it does not start this slot again.
    const double g = m_pGainOffset->value();
    const double d = m_pDelayOffset->value();
    m_pGainOffset->setValue(0.0);
    m_pDelayOffset->setValue(0.0);
    // The boxes' ranges clamp; their value-changed signals write the core.
    for (WidgetGainDelay* p : m_channels)
    {
        // Because of the clamping an offset cannot always be undone: with a maximum of 12 dB, a
        // channel at 10 raised by 6 stops at 12, and lowering by 6 then gives 6. The differences
        // between channels can shrink in the same way.
        p->gainBox()->setValue(p->gainBox()->value() + g);
        p->delayBox()->setValue(p->delayBox()->value() + d);
    }
}

void TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay::activateDelay(bool bOn)
{
    if (m_psDelay != nullptr)
        TovixAlgCoreFieldStore(&m_psDelay->bActive, T_BOOL(bOn ? 1 : 0));
}

// -------------------------------------------------------- post-processing

TabAlgoStructureTovixSpeechEnhIccSynFbPostPro::TabAlgoStructureTovixSpeechEnhIccSynFbPostPro(
    tTovixAlgCoreSpeechenhIccPostproc* psPostproc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_overview.html")),
      m_ps(psPostproc)
{
    tTovixAlgCoreSpeechenhIccPostproc* ps = psPostproc;
    m_pTabs = new TovixTabWidget(this);
    if (ps->bEnabledEqualizer && ps->psEqualizer != nullptr)
    {
        m_pEqualizer = new TabAlgstructCommonEqualizerPeak(this, ps->psEqualizer, nullptr);
        m_pTabs->addTab(m_pEqualizer, tr("Time-domain equalizer"));
    }
    if (ps->bEnabledGainDelay && ps->pfGainsPerChannel != nullptr)
    {
        m_pGainDelay = new TabAlgoStructureTovixSpeechEnhIccSynFbPostProGainDelay(ps, this, nullptr);
        m_pTabs->addTab(m_pGainDelay, tr("Gain and delay"));
    }
    if (ps->bEnabledAudioEffects && ps->psAudioEffects != nullptr)
    {
        m_pAudioEffects = new TabAlgoStructureTovixCommonAudioEffectsChstrip(ps->psAudioEffects, this, nullptr);
        m_pTabs->addTab(m_pAudioEffects, tr("Audio effects"));
    }
    if (ps->bEnabledLimiter && ps->psLimiter != nullptr)
    {
        m_pLimiter = new TabAlgoStructureTovixCommonHardLimiter(ps->psLimiter, this, nullptr);
        m_pTabs->addTab(m_pLimiter, tr("Limiter"));
    }
    if (ps->bEnabledSynFBLspOut && ps->psSynFB != nullptr)
    {
        m_pSynFB = new TabAlgoStructureTovixCommonFilterbank(ps->psSynFB, ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pSynFB, tr("Synthesis filterbank (loudspeaker signal)"));
    }
    // Runs after the pages are created, because the blocks take their pointers; a page still null
    // here would get a disabled button.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    // Inserting a tab before the current one keeps the old page current, so the diagram has to be
    // selected explicitly when stages were added first.
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixSpeechEnhIccSynFbPostPro::buildOverview()
{
    tTovixAlgCoreSpeechenhIccPostproc* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(6, 2, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    struct Block
    {
        QString qWide, qNarrow;
        QWidget* pPage;
        T_BOOL* pbFlag;  // the stage's run switch, null when the stage is absent
    };
    // In signal order, since the loop below turns the index into the position. The button depends
    // on the page, the check box on the stage's own struct or gain array, so the two are decided
    // separately.
    const Block aBlocks[] = {
        {tr("Synthesis\nfilterbank"), tr("Syn.\nfilterb."), m_pSynFB, ps->psSynFB ? &ps->psSynFB->bActive : nullptr},
        {tr("Time-domain\nequalizer"), tr("TD\nequal."), m_pEqualizer,
         ps->psEqualizer ? &ps->psEqualizer->bActive : nullptr},
        {tr("Gain and\ndelay"), tr("Gain a.\ndelay"), m_pGainDelay,
         ps->bEnabledGainDelay && ps->pfGainsPerChannel ? &ps->bActiveGainDelay : nullptr},
        {tr("Audio\neffects"), tr("Audio\neff."), m_pAudioEffects,
         ps->psAudioEffects ? &ps->psAudioEffects->bActive : nullptr},
        {tr("Limiter"), tr("Limiter"), m_pLimiter, ps->psLimiter ? &ps->psLimiter->bActive : nullptr},
    };
    for (int b = 0; b < 5; ++b)
    {
        const Block& k = aBlocks[b];
        // Block b takes column 2b for its button and 2b + 1 for its check box, so the gain and
        // delay block (b = 2) has 4 and 5. A stage without a page still gets a button, which keeps
        // the chain complete.
        o->addPushButton(o, k.qWide, k.qNarrow, k.pPage != nullptr, k.pPage, 2 * b, 0, 0, 0, 1, 1);
        TovixGuiCommonOverviewCheckBox* pBox = o->addCheckBox(o, k.pbFlag, 2 * b + 1, 0, 0, 0, QString(), QString());
        if (pBox != nullptr && k.pbFlag == nullptr)
            pBox->setEnabled(false);
    }
    // Each caption is two labels at height 0.5, one aligned to the top and one to the bottom, so
    // the connector runs between the words.
    o->addLabel(tr("Loudspeaker"), tr("Lsp."), Qt::AlignTop | Qt::AlignHCenter, -1, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spectra"), Qt::AlignBottom | Qt::AlignHCenter, -1, 0.5, 0, 0);
    o->addLabel(tr("Loudspeaker"), tr("Lsp."), Qt::AlignTop | Qt::AlignRight, 12, 0.5, -20, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignBottom | Qt::AlignRight, 12, 0.5, -20, 0);
    // Connector c runs from adFrom[c] to adTo[c]: from the input at -1 to button 0, then from each
    // check box (1, 3, 5, 7) to the next button, and from the last check box at 9 to the output at
    // 12. A further stage needs a new pair here and a higher loop count.
    const double adFrom[] = {-1, 1, 3, 5, 7, 9};
    const double adTo[] = {0, 2, 4, 6, 8, 12};
    for (int c = 0; c < 6; ++c)
        o->addConnector(0, 6, adFrom[c], 0.5, 0, 0, adTo[c], 0.5, 0, 0, true);
    // Both calls come after the last connector is added, so they cover the whole chain.
    o->updateConnectorJunctions();
    o->updateConnectorGeometry();
}

void TabAlgoStructureTovixSpeechEnhIccSynFbPostPro::handleUpdateRequest(const QString& qModulePath)
{
    // The first section is removed before the request is passed on: "Gaindelay" followed by "Gain"
    // arrives at the page as "Gain". The page is null when its stage is disabled, and requests for
    // other stages end here.
    if (m_pGainDelay != nullptr && firstNameSection(qModulePath) == QLatin1String("Gaindelay"))
        m_pGainDelay->handleUpdateRequest(remainingNameSections(qModulePath));
}
