/*
 * Presents the channel splitter of CTC post: parameter objects write its INI text and register its
 * spectra for plotting, and pages show its stages. The splitter's parameter object owns one child
 * for each enabled phone splitter and joins their texts to its own. Its page builds the stage
 * pages first and then a block diagram whose buttons lead to them. Pages and objects work on the
 * module's structures through plain pointers, so the module has to outlive them.
 */
#include "gui/ctc/post_channel_splitter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_legenditem.h>
#include <qwt_scale_engine.h>
#include <qwt_text.h>

#include <cmath>

#include "app/widgets/overview_page.h"
#include "core/ctc/post_channel_splitter.h"
#include "core/runtime/sal.h"
#include "gui/common/filterbank.h"
#include "gui/ctc/stages.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

// ------------------------------------------------------ parameter objects

TovixAlgstructCtcPostChannelSplitterChunkBasedPhoneSplitter::TovixAlgstructCtcPostChannelSplitterChunkBasedPhoneSplitter(
    tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    // The scenario gets no signals here and its pointer is not kept; it only makes an entry in the
    // category.
    new TovixPlotterScenario(QStringLiteral("ChunkBasedPhoneSplitter"), pCategory, true, nullptr);
}

QString TovixAlgstructCtcPostChannelSplitterChunkBasedPhoneSplitter::generateIniText() const
{
    return ctcStageFlagLine(TovixAlgCoreCtcPostChunkBasedPhoneSplitterGetType(), m_ps,
                            &tTovixAlgCoreCtcPostChunkBasedPhoneSplitter::bActive, 36);
}

TovixAlgstructCtcPostChannelSplitterPhoneChannelSplitter::TovixAlgstructCtcPostChannelSplitterPhoneChannelSplitter(
    tTovixAlgCoreCtcPostPhoneChannelSplitter* ps, TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    new TovixPlotterScenario(QStringLiteral("Splitter"), pCategory, true, nullptr);
}

QString TovixAlgstructCtcPostChannelSplitterPhoneChannelSplitter::generateIniText() const
{
    return ctcStageFlagLine(TovixAlgCoreCtcPostPhoneChannelSplitterGetType(), m_ps,
                            &tTovixAlgCoreCtcPostPhoneChannelSplitter::bActive);
}

// A child is made only for a splitter that is enabled; the other pointer stays null, which
// generateIniText relies on. The spectra are registered before the scenario refers to them.
TovixAlgstructCtcPostChannelSplitter::TovixAlgstructCtcPostChannelSplitter(tTovixAlgCoreCtcPostChannelSplitter* ps,
                                                                           TovixPlotterCategory* pCategory)
    : m_ps(ps)
{
    if (ps->bChunkBasedSplitterEnabled)
        m_pChunkBased =
            new TovixAlgstructCtcPostChannelSplitterChunkBasedPhoneSplitter(ps->psChunkBasedPhoneSplitter, pCategory);
    if (ps->bChSplitterEnabled)
        m_pPhone = new TovixAlgstructCtcPostChannelSplitterPhoneChannelSplitter(ps->psPhoneChannelSplitter, pCategory);
    // A real signal's spectrum is symmetric, so only the bins from zero to half the sample rate
    // count: an FFT order of 256 gives 129.
    const int iBins = ps->iFftOrder / 2 + 1;
    // The dimensions are listed channel first, then bin, matching the channel-wise arrays; input
    // and output differ only in the channel count.
    const tTovixAlgCoreSalDim asIn[2] = {{TOVIX_SAL_AXIS_MICROPHONE, ps->iNumChannelsIn}, {TOVIX_SAL_AXIS_SUBBAND, iBins}};
    const tTovixAlgCoreSalDim asOut[2] = {{TOVIX_SAL_AXIS_MICROPHONE, ps->iNumChannelsOut},
                                          {TOVIX_SAL_AXIS_SUBBAND, iBins}};
    TovixAlgCoreSalAddSignal(ps->ppcFBAnaOut, ps->psMemManagement, "ppcFBAnaOut", "Input spectra", ps->fSampleRate,
                             ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR,
                             TOVIX_SAL_DOMAIN_FREQUENCY, asIn);
    TovixAlgCoreSalAddSignal(ps->ppcFBSynIn, ps->psMemManagement, "ppcFBSynIn", "Output spectra", ps->fSampleRate,
                             ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR,
                             TOVIX_SAL_DOMAIN_FREQUENCY, asOut);
    auto* pScenario = new TovixPlotterScenario(QStringLiteral("ChannelSplitter"), pCategory, true, nullptr);
    // A signal is identified by the same context and data pointer as in its registration. One
    // without channels would have nothing to draw and is left out of the scenario.
    if (ps->iNumChannelsIn > 0)
        pScenario->addSignal(ps->psMemManagement, ps->ppcFBAnaOut);
    if (ps->iNumChannelsOut > 0)
        pScenario->addSignal(ps->psMemManagement, ps->ppcFBSynIn);
}

TovixAlgstructCtcPostChannelSplitter::~TovixAlgstructCtcPostChannelSplitter()
{
    // Either pointer may be null, which delete accepts.
    delete m_pChunkBased;
    delete m_pPhone;
}

QString TovixAlgstructCtcPostChannelSplitter::generateIniText() const
{
    // The splitter's own section, with both enable switches, comes first. The sections of the
    // existing children follow in a fixed order, chunk-based before phone channel.
    QString t = ctcBridgeSectionText(QStringLiteral("Channel splitter  "), TovixAlgCoreCtcPostChannelSplitterGetType(),
                                     m_ps, &m_ps->bChSplitterEnabled, &m_ps->bChunkBasedSplitterEnabled);
    if (m_pChunkBased != nullptr)
        t += m_pChunkBased->generateIniText();
    if (m_pPhone != nullptr)
        t += m_pPhone->generateIniText();
    return t;
}

// ------------------------------------------------------------------ pages

QwtText RepeatingDraw::label(double v) const
{
    // The period is copied to a double so that the division keeps its fraction until trunc. With a
    // period of 20, the value 45 gives 45 - 2 * 20 = 5, and 40 gives 0. trunc rounds towards zero,
    // so -5 stays -5 instead of becoming 15. Only the text changes, not the tick's position. The
    // period must not be 0.
    const double dPeriod = m_iPeriod;
    return QwtText(QString::number(v - std::trunc(v / dPeriod) * dPeriod, 'g', -1));
}

TabAlgoStructureTovixCtcPostChannelSplitterChunkBasedPhoneSplitter::
    TabAlgoStructureTovixCtcPostChannelSplitterChunkBasedPhoneSplitter(
        tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    m_pInner = ctcChunkBoxes(this, ps->ppsChunk, ps->iNumOfChunk);
}

QColor TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter::paletteColour(int n)
{
    static const QColor kPalette[10] = {QColor(0, 0, 0),     QColor(255, 0, 0),   QColor(0, 255, 0),
                                        QColor(0, 0, 255),   QColor(255, 0, 255), QColor(255, 255, 0),
                                        QColor(128, 0, 0),   QColor(128, 0, 128), QColor(0, 128, 128),
                                        QColor(0, 255, 255)};
    // Negative numbers fall back to the first colour, since % would give a negative index for most
    // of them. Number 10 wraps to 0 and 13 to 3.
    const int i = n < 0 ? 0 : n % 10;
    return kPalette[i];
}

TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter::
    TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter(tTovixAlgCoreCtcPostPhoneChannelSplitter* ps,
                                                                    TovixWidget* pParentTovixWidget,
                                                                    QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    auto* pLayout = new QHBoxLayout(this);
    m_pPlot = ctcLayoutPlot(this);
    const int S = ps->iNumSubChannelsPerChannel;
    // The test for S keeps the division from failing on zero. With 4 outputs and 2 sub-channels
    // per channel, M is 2 input columns.
    const int M = S > 0 ? ps->iNumChannelsOut / S : 0;
    // Without sub-channels there is nothing to map: the plot is hidden and ctcLayoutFinish is not
    // reached, so the layout stays empty.
    if (S <= 0)
    {
        m_pPlot->hide();
        return;
    }
    // Output channel j S + i carries sub-channel i of input j.
    for (int i = 0; i < S; ++i)
        for (int j = 0; j < M; ++j)
            ctcLayoutSquare(m_pPlot, tr("Outputchannel %1").arg(j * S + i), paletteColour(M * i + j), 4.0 * j,
                            20.0 * i);
    ctcLayoutFinish(m_pPlot, this, pLayout);
}

TabAlgoStructureTovixCtcPostChannelSplitter::TabAlgoStructureTovixCtcPostChannelSplitter(
    tTovixAlgCoreCtcPostChannelSplitter* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    const float fs = ps->fSampleRate;
    // The stage pages are created before the diagram because its buttons take pointers to them.
    QWidget* pAna = new TabAlgoStructureTovixCommonFilterbank(ps->psFbAna, fs, this, m_pTabs);
    m_pTabs->addTab(pAna, tr("Analysis filterbank"));
    T_BOOL* pbPhoneActive = nullptr;
    // At most one phone splitter page is made. If both splitters are enabled and present, the
    // phone channel splitter wins. pbPhoneActive is set together with the page, so it is valid
    // whenever m_pPhonePage is not null.
    if (ps->bChSplitterEnabled && ps->psPhoneChannelSplitter != nullptr)
    {
        m_pPhonePage = new TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter(ps->psPhoneChannelSplitter,
                                                                                           this, m_pTabs);
        pbPhoneActive = &ps->psPhoneChannelSplitter->bActive;
    }
    else if (ps->bChunkBasedSplitterEnabled && ps->psChunkBasedPhoneSplitter != nullptr)
    {
        m_pPhonePage = new TabAlgoStructureTovixCtcPostChannelSplitterChunkBasedPhoneSplitter(
            ps->psChunkBasedPhoneSplitter, this, m_pTabs);
        pbPhoneActive = &ps->psChunkBasedPhoneSplitter->bActive;
    }
    if (m_pPhonePage != nullptr)
        m_pTabs->addTab(m_pPhonePage, tr("Phone signal splitter"));
    QWidget* pSyn = new TabAlgoStructureTovixCommonFilterbank(ps->psFbSyn, fs, this, m_pTabs);
    m_pTabs->addTab(pSyn, tr("Synthesis filterbank"));

    auto* p = new TabAlgoStructureCommonOverviewGui(3, 3, m_pTabs, QString(), this, this);
    p->addLabel(tr("Broadband"), tr("Broadband"), Qt::AlignTop, -1, 0.5, 0, 0);
    p->addLabel(tr("Inputs"), tr("Inputs"), Qt::AlignBottom, -1, 0.5, 0, 0);
    p->addPushButton(p, tr("Analysis\nfilterbank"), tr("Analysis\nfilterbank"), true, pAna, 0, 0, 0, 0, 1, 1);
    // The box receives the address of the module's own flag, not a copy of its value, as do the
    // other two boxes of the diagram.
    p->addCheckBox(p, &ps->psFbAna->bActive, 1, 0, 0, 0, tr("On"), QString());
    if (m_pPhonePage != nullptr)
    {
        p->addPushButton(p, tr("Phone signal\nsplitter"), tr("Phone signal\nsplitter"), true, m_pPhonePage, 2, 0, 0,
                         0, 1, 1);
        p->addCheckBox(p, pbPhoneActive, 3, 0, 0, 0, tr("On"), QString());
    }
    p->addPushButton(p, tr("Synthesis\nfilterbank"), tr("Synthesis\nfilterbank"), true, pSyn, 4, 0, 0, 0, 1, 1);
    p->addCheckBox(p, &ps->psFbSyn->bActive, 5, 0, 0, 0, tr("On"), QString());
    p->addLabel(tr("Narrowband"), tr("Narrowband"), Qt::AlignTop | Qt::AlignRight, 5.8, 0.5, 0, 0);
    p->addLabel(tr("Outputs"), tr("Outputs"), Qt::AlignBottom | Qt::AlignRight, 5.8, 0.5, 0, 0);
    // Each pair is the start and end of a line along the signal path: from the inputs at -1 to the
    // first block at 0, across the gaps 1 to 2 and 3 to 4, and from 5 to the outputs at 6. The
    // blocks fill the spaces between.
    const double dLines[4][2] = {{-1, 0}, {1, 2}, {3, 4}, {5, 6}};
    for (const auto& l : dLines)
        p->addConnector(0, 6, l[0], 0.5, 0, 0, l[1], 0.5, 0, 0, true);
    // Both updates run after the last connector has been added, so that they cover all of them.
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
    m_pOverview = p;
    // The diagram is built last but belongs in front. Qt keeps the previously current page
    // selected when a tab is inserted before it, so the first tab has to be chosen explicitly.
    m_pTabs->insertTab(0, p, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}
