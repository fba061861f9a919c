/*
 * Builds what the two channel transmission families share: the text of their settings file, their
 * tab of pages with a block diagram, a listing of chunk records and the picture of the sub-channel
 * layout. The text functions only return strings, joined from smaller blocks, and a family adds
 * its own parts through the layout struct. The tab builder creates the pages first and the diagram
 * last, because the diagram's buttons take pointers to the pages. Its check boxes are given the
 * addresses of the stages' own active bytes. The picture takes three steps: ctcLayoutPlot, one
 * ctcLayoutSquare per channel, then ctcLayoutFinish, which draws it.
 */
#include "gui/ctc/stages.h"
#include "ini/ini_line_break.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPen>
#include <QScrollArea>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_legenditem.h>
#include <qwt_text.h>

#include "app/widgets/overview_page.h"
#include "app/widgets/scroll_page.h"
#include "core/ctc/chunk.h"
#include "core/ctc/stage_builder.h"
#include "core/runtime/sal.h"
#include "gui/common/equalizer_peak.h"
#include "gui/common/gain_delay.h"
#include "gui/ctc/post_channel_splitter.h"
#include "gui/ctc/transqual.h"
#include "ini/config_ini.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

QString rule()
{
    return iniRuleLine(QString());
}

// Works for a record of any stage that has a T_BOOL bActive. A stage that was not created gives
// null, so the diagram's check box is handed no byte instead of an address computed from a null
// record.
template <typename T>
T_BOOL* activeOf(T* ps)
{
    return ps != nullptr ? &ps->bActive : nullptr;
}

// A float with as few digits as read back to the same float: a chunk
// frequency on a half bin (430.6640625 Hz at 44.1 kHz and N = 256) must not
// move to the neighbouring bin through the file.
QString exactFloatText(float f)
{
    // Tries 6, 7 and 8 significant digits and keeps the first text that reads back equal. For
    // 430.6640625 the texts "430.664" and "430.6641" both land on other floats, while "430.66406"
    // reads back exactly and is returned.
    for (int iDigits = 6; iDigits < 9; ++iDigits)
    {
        const QString text = QString::number(static_cast<double>(f), 'g', iDigits);
        if (text.toFloat() == f)
            return text;
    }
    // Nine significant digits identify every finite single-precision float, so this last text
    // needs no check. A NaN also ends here, since it never compares equal to itself.
    return QString::number(static_cast<double>(f), 'g', 9);
}

// Value column of the "% Enable modules" block.
const int kEnableColumn = 21;

}  // namespace

QString ctcChunkTableText(const tTovixAlgCoreCtcChunk* const* ppsChunk, int iNumOfChunk)
{
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreCtcChunkGetTable();
    QString t = rule() + QStringLiteral("% Chunk table ") + kCrLf + rule();
    for (int i = 0; i < iNumOfChunk; ++i)
    {
        // A null record is skipped but still uses up its index: with records at 0 and 2, the keys
        // are written with the prefixes for 0 and 2, not 0 and 1.
        const tTovixAlgCoreCtcChunk* psChunk = ppsChunk[i];
        if (psChunk == nullptr)
            continue;
        char pcPrefix[32];
        TovixAlgCoreCtcChunkPrefix(i, pcPrefix, sizeof(pcPrefix));
        for (int k = 0; k < psTable->iNumParams; ++k)
        {
            const tTovixAlgCoreParam* p = &psTable->psParams[k];
            // Only parameters stored as float take the shortest exact text; the others keep the
            // general formatting. Writing a frequency through the general path would give up the
            // guarantee of exactFloatText.
            const QString value = p->iStorage == TOVIX_PARAM_STORE_FLOAT
                                      ? exactFloatText(static_cast<float>(TovixAlgCoreParamGetStored(p, psChunk, 0, 0)))
                                      : iniParamValueText(p, psChunk);
            t += iniKeyPadding(iniParamKeyText(p, QString::fromLatin1(pcPrefix)), 24) + value + kCrLf;
        }
        t += kCrLf;
    }
    return t;
}

// The writer receives a table, an owner and an address, so the flag's address is all that tells it
// which key to write. pbFlag must therefore point into the record at pvOwner, and that record must
// be of the kind the first table of psType describes.
QString ctcFlagLine(const tTovixAlgCoreModuleType* psType, const void* pvOwner, const T_BOOL* pbFlag, int iColumn)
{
    const IniParamWriter w(psType->ppsTables[0], pvOwner);
    // Zero or a negative column becomes -1, which stands for "no column" and gives the " = " form.
    return w.line(QString(), pbFlag, iColumn > 0 ? iColumn : -1);
}

QString ctcBridgeSectionText(const QString& title, const tTovixAlgCoreModuleType* psType, const void* pvOwner,
                             const T_BOOL* pbChannel, const T_BOOL* pbChunkBased)
{
    const int kColumn = 30;
    return iniSectionHeader(QString(), title) + ctcFlagLine(psType, pvOwner, pbChannel, kColumn) +
           ctcFlagLine(psType, pvOwner, pbChunkBased, kColumn);
}

// The suffix goes onto both the category's title and the file's title, so that the two families
// can be told apart in the plotter and among the registered files. The two titles are worded
// differently, so a change to one does not carry over to the other.
TovixPlotterCategory* ctcStagesRegister(TovixAlgstructConfigIni* pObject, const QString& suffix,
                                        const QString& fileName)
{
    auto* pCategory =
        new TovixPlotterCategory(QStringLiteral("Channel transmission. char.") + suffix, nullptr, true, nullptr);
    registerIniFile(pObject, QStringLiteral("Channel transmission characteristics") + suffix, fileName);
    return pCategory;
}

void ctcStagesAddInputSignal(tTovixAlgCoreCtcStages* ps, int iChainChannels, TovixPlotterCategory* pCategory)
{
    // Channel and sample, so that a plot channel is a phone channel's frame.
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, iChainChannels},
                                           {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}};
    TovixAlgCoreSalAddSignal(ps->ppfSpeechenhToTrans, ps->psMemManagement, "ppfSpeechenhToTrans", "Speech input",
                             ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                             TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims);
    // With no channels the signal is still registered, its channel axis having length 0, but no
    // scenario is built for it. The scenario refers to the signal by the pointer registered above,
    // hence the order.
    if (iChainChannels > 0)
    {
        auto* pScenario = new TovixPlotterScenario(QStringLiteral("Input Signal"), pCategory, true, nullptr);
        pScenario->addSignal(ps->psMemManagement, ps->ppfSpeechenhToTrans);
    }
}

QString ctcStagesIniText(const tTovixAlgCoreCtcStages* ps, const CtcStagesIniLayout& layout, const QDateTime& when)
{
    const tTovixAlgCoreModuleType* psType = layout.psType;
    // One writer over two tables serves all the values below, so psType must have at least two.
    // Each value is passed by address, and the pointers in the layout go through the same writer,
    // so they too must be values that these tables name.
    IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps);
    QString t = iniFileHeader(QStringLiteral("Settings of the channel transmission characteristics module"),
                              IniHeaderStyle::Standard, when);
    t += kCrLf;
    t += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    t += w.line(&ps->bActive) + kCrLf;
    t += rule() + QStringLiteral("% Enable modules ") + kCrLf + rule();
    for (const T_BOOL* pb : {&ps->bTransqualEnabled, &ps->bMonostereoEnabled, &ps->bEqualizerEnabled,
                             &ps->bDelayEnabled, &ps->bGainEnabled})
        t += w.line(QString(), pb, kEnableColumn);
    // Read at the next start as well: without them a saved file would lose
    // the gain and the bridge's switch.
    t += w.line(QString(), layout.pbBridgeEnabled, kEnableColumn) + kCrLf;
    t += rule() + QStringLiteral("% Params ") + kCrLf + rule();
    for (const void* pv : {static_cast<const void*>(&ps->iNumSubChannelsPerChannel),
                           static_cast<const void*>(&ps->iFftOrder), static_cast<const void*>(&ps->fBRefSig),
                           static_cast<const void*>(&ps->fBSubChannel)})
        t += w.line(QString(), pv, layout.iParamColumn);
    // With iNumOwnParams at 0 the array is not touched, so ppvOwnParams may then be null.
    for (int i = 0; i < layout.iNumOwnParams; ++i)
        t += w.line(QString(), layout.ppvOwnParams[i], layout.iParamColumn);
    t += w.line(QString(), &ps->iNumOfChunk, layout.iParamColumn) + kCrLf;
    t += rule() + QStringLiteral("% Actives ") + kCrLf + rule();
    // The stage pointers may be null here. ctcSwitchLine then writes the line of a record that is
    // switched off, so the block has the same lines whichever stages were created.
    t += ctcSwitchLine(TovixAlgCoreCtcTransqualGetType()->ppsTables[0], ps->psTransqual);
    t += ctcSwitchLine(TovixAlgCoreCtcMonostereoGetType()->ppsTables[0], ps->psMonostereo);
    t += ctcSwitchLine(TovixAlgCoreCtcEqualizerSwitchTable(), ps->psEqualizer);
    t += ctcSwitchLine(TovixAlgCoreCtcDelaySwitchTable(), ps->psDelay);
    t += layout.bridgeSwitchLine + kCrLf;
    // ctcChunkTableText indexes the array without checking it, so both the count and the pointer
    // are tested here. The iNumOfChunk line above is written in either case.
    if (ps->iNumOfChunk > 0 && ps->ppsChunk != nullptr)
        t += ctcChunkTableText(ps->ppsChunk, ps->iNumOfChunk);
    return t + layout.bridgeText;
}

CtcStagesPages ctcStagesBuildTab(TovixWidget* pOwner, TovixTabWidget* pTabs, tTovixAlgCoreCtcStages* ps,
                                 bool bBridgeFirst, T_BOOL bBridgeEnabled, T_BOOL* pbBridgeActive,
                                 const std::function<QWidget*()>& makeBridge, const CtcStagesTabText& text)
{
    // Decides both places where the bridge page can be made. bBridgeFirst picks one of them, so
    // makeBridge runs at most once.
    const bool bBridgeExists = bBridgeEnabled && pbBridgeActive != nullptr;
    CtcStagesPages pages;
    if (bBridgeFirst && bBridgeExists)
    {
        pages.pBridge = makeBridge();
        pTabs->addTab(pages.pBridge, text.bridgeTab);
    }
    // Enabled and created are separate conditions, and a page needs both. When one fails, the
    // pointer in pages stays null, and the diagram below uses that as its sign that there is
    // nothing to open.
    if (ps->bTransqualEnabled && ps->psTransqual != nullptr)
    {
        pages.pTransqual = new TabAlgoStructureTovixCtcTransqual(ps->psTransqual, pOwner, pTabs);
        pTabs->addTab(pages.pTransqual, QObject::tr("Transmission quality"));
    }
    if (ps->bEqualizerEnabled && ps->psEqualizer != nullptr)
    {
        pages.pEqualizer = new TabAlgstructCommonEqualizerPeak(pOwner, ps->psEqualizer, pTabs);
        pTabs->addTab(pages.pEqualizer, QObject::tr("Equalizer"));
    }
    // The gain and delay page needs both modules.
    if (ps->bDelayEnabled && ps->psDelay != nullptr && ps->psGain != nullptr)
    {
        pages.pDelay = new TabAlgoStructureTovixCommonGainDelay(ps->psGain, ps->psDelay, pOwner, pTabs);
        pTabs->addTab(pages.pDelay, QObject::tr("Delay"));
    }
    if (!bBridgeFirst && bBridgeExists)
    {
        pages.pBridge = makeBridge();
        pTabs->addTab(pages.pBridge, text.bridgeTab);
    }

    auto* p = new TabAlgoStructureCommonOverviewGui(5, 6, pTabs, QString(), pOwner, pOwner);
    p->addLabel(text.leftTop, text.leftTop, Qt::AlignTop, -1, 0.5, 0, 0);
    p->addLabel(text.leftBottom, text.leftBottom, Qt::AlignBottom, -1, 0.5, 0, 0);
    // Running horizontal position in the diagram. A block takes two steps, its button at x and its
    // check box at x + 1. With the bridge first, the bridge is at 0 and 1 and the delay at 8 and
    // 9; with the bridge last, transmission quality starts at 0 and the bridge takes 8 and 9.
    int x = 0;
    // Captures by reference, so it places the block at the value x has when it is called, then
    // moves x on. The block is drawn even without a bridge page, so the other blocks and the
    // connectors keep their places.
    auto addBridge = [&]() {
        p->addPushButton(p, text.bridgeButton, text.bridgeButton, pages.pBridge != nullptr, pages.pBridge, x, 0, 0, 0,
                         1, 1);
        p->addCheckBox(p, pbBridgeActive, x + 1, 0, 0, 0, QObject::tr("On"), QString());
        x += 2;
    };
    if (bBridgeFirst)
        addBridge();
    p->addPushButton(p, QObject::tr("Transmission\nquality"), text.transqualName, pages.pTransqual != nullptr,
                     pages.pTransqual, x, 0, 0, 0, 1, 1);
    p->addCheckBox(p, activeOf(ps->psTransqual), x + 1, 0, 0, 0, QObject::tr("On"), QString());
    x += 2;
    // This stage has no page of its own: the target is null, and the flag follows the existence of
    // the module instead of a page.
    p->addPushButton(p, QObject::tr("Mono\nmultichannel"), QObject::tr("Mono\nmultichannel"),
                     ps->psMonostereo != nullptr, nullptr, x, 0, 0, 0, 1, 1);
    p->addCheckBox(p, activeOf(ps->psMonostereo), x + 1, 0, 0, 0, QObject::tr("On"), QString());
    x += 2;
    p->addPushButton(p, QObject::tr("Equalizer"), QObject::tr("Equalizer"), pages.pEqualizer != nullptr,
                     pages.pEqualizer, x, 0, 0, 0, 1, 1);
    p->addCheckBox(p, activeOf(ps->psEqualizer), x + 1, 0, 0, 0, QObject::tr("On"), QString());
    x += 2;
    p->addPushButton(p, QObject::tr("Delay"), QObject::tr("Delay"), pages.pDelay != nullptr, pages.pDelay, x, 0, 0, 0,
                     1, 1);
    p->addCheckBox(p, activeOf(ps->psDelay), x + 1, 0, 0, 0, QObject::tr("On"), QString());
    x += 2;
    if (!bBridgeFirst)
        addBridge();
    p->addLabel(text.rightTop, text.rightTop, Qt::AlignTop | Qt::AlignRight, 9.8, 0.5, 0, 0);
    p->addLabel(text.rightBottom, text.rightBottom, Qt::AlignBottom | Qt::AlignRight, 9.8, 0.5, 0, 0);
    // Start and end of each connector on the x scale of the blocks: -1 to 0 leads in, 1 to 2 joins
    // the first check box to the second button, and 9 to 10 leads out. The numbers fit five
    // blocks, so adding or removing one means changing this table and the x of the right-hand
    // labels.
    const double dLines[6][2] = {{-1, 0}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
    for (const auto& l : dLines)
        p->addConnector(0, 6, l[0], 0.5, 0, 0, l[1], 0.5, 0, 0, true);
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
    pages.pOverview = p;
    // Inserting in front moves the existing pages one place to the right but leaves the page shown
    // so far current, so the index has to be set as well.
    pTabs->insertTab(0, p, QObject::tr("Main"));
    pTabs->setCurrentIndex(0);
    return pages;
}

QWidget* ctcChunkBoxes(QWidget* pOwner, const tTovixAlgCoreCtcChunk* const* ppsChunk, int iNumOfChunk)
{
    QWidget* pInner = nullptr;
    QHBoxLayout* pRow = scrollFrame<QHBoxLayout, QHBoxLayout>(pOwner, &pInner);
    for (int i = 0; i < iNumOfChunk; ++i)
    {
        const tTovixAlgCoreCtcChunk* c = ppsChunk[i];
        // As in the file, the numbering follows the array index, so a skipped record leaves a gap
        // in the box titles.
        if (c == nullptr)
            continue;
        auto* pBox = new QGroupBox(QObject::tr("Chunk %1").arg(i), pInner);
        // The fixed width keeps a box from being stretched or squeezed with the row, while its
        // height fills the page; the top alignment below keeps the text lines together instead of
        // spreading them over that height.
        pBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        auto* pGrid = new QGridLayout(pBox);
        pGrid->setAlignment(Qt::AlignTop);
        const QString qNames[8] = {QObject::tr("Channel in"),         QObject::tr("Channel out"),
                                   QObject::tr("Start frequency in /Hz"), QObject::tr("Start frequency out /Hz"),
                                   QObject::tr("Length /Hz"),         QObject::tr("Gain"),
                                   QObject::tr("Compression factor"), QObject::tr("Is reference")};
        // Paired with qNames by position, so a new entry has to go into both arrays at the same
        // place and the loop bound has to grow. The values are turned into text once, and the
        // labels do not follow later changes of the record.
        const QString qValues[8] = {QString::number(c->iChIn),
                                    QString::number(c->iChOut),
                                    QString::number(double(c->fStartFreqIn), 'g', -1),
                                    QString::number(double(c->fStartFreqOut), 'g', -1),
                                    QString::number(double(c->fLen), 'g', -1),
                                    QString::number(double(c->fGain), 'g', -1),
                                    QString::number(double(c->fCompFactor), 'g', -1),
                                    c->bRef ? QStringLiteral("true") : QStringLiteral("false")};
        for (int r = 0; r < 8; ++r)
        {
            pGrid->addWidget(new QLabel(qNames[r], pBox), r, 0);
            pGrid->addWidget(new QLabel(QStringLiteral(": %1").arg(qValues[r]), pBox), r, 1);
        }
        pRow->addWidget(pBox);
    }
    return pInner;
}

QwtPlot* ctcLayoutPlot(QWidget* pOwner)
{
    auto* pPlot = new QwtPlot(pOwner);
    // A plot asks for 40 pixels per labelled tick (thirteen on the left
    // axis) as its preferred height; a page may give it less, down to what
    // its axes need.
    pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The rounded border belongs to the standard canvas class, so a canvas of another class is
    // left as it is.
    if (auto* pCanvas = qobject_cast<QwtPlotCanvas*>(pPlot->canvas()))
        pCanvas->setBorderRadius(4);
    return pPlot;
}

void ctcLayoutSquare(QwtPlot* pPlot, const QString& name, const QColor& colour, double x0, double y0)
{
    auto* pCurve = new QwtPlotCurve(name);
    pCurve->setPen(QPen(colour, 4, Qt::SolidLine));
    pCurve->setRenderHint(QwtPlotItem::RenderAntialiased, true);
    // The first corner is repeated as the fifth point to close the outline. For (2, 20) the path
    // runs (2, 20), (2, 24), (6, 24), (6, 20), (2, 20).
    const QVector<QPointF> square = {{x0, y0}, {x0, y0 + 4}, {x0 + 4, y0 + 4}, {x0 + 4, y0}, {x0, y0}};
    pCurve->setSamples(square);
    // Once attached, the curve belongs to the plot, which by default deletes it with itself. Its
    // name becomes the legend entry.
    pCurve->attach(pPlot);
}

void ctcLayoutFinish(QwtPlot* pPlot, QWidget* pOwner, QHBoxLayout* pLayout)
{
    // Fixed range of three bands of 20. A square is 4 high and 4 wide, so it fits whole only with
    // y0 up to 56 and x0 up to 16 on the axis below.
    pPlot->setAxisScale(QwtPlot::yLeft, 0, 60, 5);
    pPlot->setAxisMaxMinor(QwtPlot::yLeft, 0);
    // The plot takes ownership of the scale draw, so it must be a new object for each plot.
    pPlot->setAxisScaleDraw(QwtPlot::yLeft, new RepeatingDraw(20));
    QwtText title(QObject::tr("Frequency / Hz"));
    QFont font(pOwner->font().family(), 10);
    title.setFont(font);
    pPlot->setAxisTitle(QwtPlot::xBottom, title);
    pPlot->setAxisFont(QwtPlot::xBottom, font);
    pPlot->setAxisAutoScale(QwtPlot::xBottom, false);
    pPlot->setAxisScale(QwtPlot::xBottom, 0, 20, 2);
    auto* pLegend = new QwtPlotLegendItem();
    pLegend->setAlignment(Qt::AlignRight);
    pLegend->attach(pPlot);
    pLayout->addWidget(pPlot);
    // A Qwt plot does not redraw itself on changes by default, so the squares and axis settings
    // are brought in here. Squares added after this call need another replot.
    pPlot->replot();
}
