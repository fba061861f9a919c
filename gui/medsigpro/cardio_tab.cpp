/*
 * Builds three nested tab sets of the cardiology GUI, with a block diagram in front of the child
 * pages in each. A constructor first creates a page for every child that is both switched on and
 * allocated, then draws the diagram from the page pointers it has just set, so a child without a
 * page shows up as a disabled block. The outermost tab owns the signal selections, the rate
 * converters and the container, and the container in turn holds pre-processing, feature extraction
 * and report. Refresh requests travel down the same nesting, losing one name section at each
 * level.
 */
#include "gui/medsigpro/cardio_tab.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/cardio.h"
#include "core/medsigpro/cardio_prepro.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/runtime/message.h"
#include "gui/common/biquad.h"
#include "gui/common/offset_removal.h"
#include "gui/common/sampleratecon.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/cardio_featext_tab.h"
#include "gui/medsigpro/cardio_report_tab.h"

namespace
{

// Alignments for the two-part captions of labels(): both parts are placed at one grid point and
// only the vertical alignment keeps them apart.
const int kTop = Qt::AlignTop | Qt::AlignHCenter;
const int kBottom = Qt::AlignBottom | Qt::AlignHCenter;
const int kTopRight = Qt::AlignTop | Qt::AlignRight;
const int kBottomRight = Qt::AlignBottom | Qt::AlignRight;
// Shared by the three diagrams, so that they all change between the wide and the narrow texts at
// the same setting.
const int kNarrowThreshold = 1325;

// A block with its "On" box in the next column, bound to the flag when the
// page exists (unbound and disabled otherwise).
void block(TabAlgoStructureCommonOverviewGui* o, const QString& wide, const QString& narrow, QWidget* pPage,
           T_BOOL* pbFlag, double x, double y, double w, double h)
{
    // The page pointer serves twice, as the enable condition of the button and as the page it is
    // given. Pages must therefore be created before the diagram is drawn.
    o->addPushButton(o, wide, narrow, pPage != nullptr, pPage, x, y, 0, 0, w, h);
    // The box sits at x + 1, the gap column to the right of a block one column wide, where the
    // outgoing arrow also starts. The flag is bound only when the page exists: a child that is
    // allocated but switched off has a valid pbFlag and no page, and its box still gets nullptr,
    // so the diagram cannot change it.
    TovixGuiCommonOverviewCheckBox* pBox =
        o->addCheckBox(o, pPage != nullptr ? pbFlag : nullptr, x + 1, y, 0, 0, QObject::tr("On"), QString());
    if (pPage == nullptr && pBox != nullptr)
        pBox->setEnabled(false);
}

// A straight link that carries the signal flow. Every call keeps y constant, and the usual y is
// the block's top row plus 0.5: a block at row 0 with height 1 is left and entered at 0.5.
void arrow(TabAlgoStructureCommonOverviewGui* o, double x1, double y1, double x2, double y2)
{
    o->addConnector(0, 6, x1, y1, 0, 0, x2, y2, 0, 0, true);
}

// The vertical part of a tap. Each call starts on an arrow that is already drawn and ends where
// the next arrow() begins, so the two calls must agree on that corner point.
void branch(TabAlgoStructureCommonOverviewGui* o, double x1, double y1, double x2, double y2)
{
    o->addConnector(1, 8, x1, y1, 0, 0, x2, y2, 0, 0, true);
}

// Sets one caption as two labels at the same point, each with its own wide and narrow text. bRight
// is used at the right edge of a diagram, where a centred text would reach beyond the last column.
void labels(TabAlgoStructureCommonOverviewGui* o, const QString& topWide, const QString& topNarrow,
            const QString& bottomWide, const QString& bottomNarrow, double x, double y, bool bRight = false)
{
    o->addLabel(topWide, topNarrow, bRight ? kTopRight : kTop, x, y, 0, 0);
    o->addLabel(bottomWide, bottomNarrow, bRight ? kBottomRight : kBottom, x, y, 0, 0);
}

}  // namespace

// ------------------------------------------------------ pre-processing

TabAlgoStructureTovixCardioSigPrepro::TabAlgoStructureTovixCardioSigPrepro(tTovixAlgCoreCardioPrepro* psPrepro,
                                                                           TovixWidget* pParentTovixWidget,
                                                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psPrepro)
{
    // The three children are handled in the order in which the diagram shows them: detrending,
    // highpass, lowpass. That order also fixes the order of the tabs.
    tTovixAlgCoreCardioPrepro* ps = psPrepro;
    m_pTabs = new TovixTabWidget(this);
    // Both filter pages are of the same class and share this help page.
    const QString biquadPage = QStringLiteral("qrc:/res/gui_pc_common_biquad.html");
    // The switch and the pointer are both tested, because the page works directly on the child's
    // struct. If either is missing, the member keeps its nullptr, and block() takes that as "no
    // page".
    if (ps->bDetrendingEnabled && ps->psDetrending != nullptr)
    {
        m_pDetrending = new TabAlgoStructureTovixCommonOffsetremoval(ps->psDetrending, this, nullptr);
        m_pTabs->addTab(m_pDetrending, tr("Detrending"));
    }
    if (ps->bHighpassBiquadsEnabled && ps->psHighpassBiquads != nullptr)
    {
        m_pHighpass = new TabAlgoStructureTovixCommonBiquadPlot(ps->psHighpassBiquads, this, nullptr, biquadPage);
        m_pTabs->addTab(m_pHighpass, tr("Highpass filter"));
    }
    if (ps->bLowpassBiquadsEnabled && ps->psLowpassBiquads != nullptr)
    {
        m_pLowpass = new TabAlgoStructureTovixCommonBiquadPlot(ps->psLowpassBiquads, this, nullptr, biquadPage);
        m_pTabs->addTab(m_pLowpass, tr("Lowpass filter"));
    }
    // Must follow the page creation above, since it reads the page members. The diagram is then
    // inserted at index 0, and it is selected explicitly because inserting a tab in front of
    // others does not bring it forward.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Draws a single chain from left to right. Blocks stand in the even columns 0, 2 and 4, and the
// odd columns between them hold the arrows and the "On" boxes. The input starts at column -1 and
// the output ends at column 6.
void TabAlgoStructureTovixCardioSigPrepro::buildOverview()
{
    tTovixAlgCoreCardioPrepro* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(3, 2, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kNarrowThreshold);
    m_pOverview = o;
    o->addLabel(tr("Input"), tr("In."), Qt::AlignTop | Qt::AlignLeft, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("sig."), Qt::AlignBottom | Qt::AlignLeft, -1, 0.5, 0, 0);
    arrow(o, -1, 0.5, 0, 0.5);
    // The address of bActive is formed only for an allocated struct, as taking a member through a
    // null pointer is not allowed. The same test is repeated for every bound block in these
    // diagrams.
    block(o, tr("Detrending"), tr("Det."), m_pDetrending,
          ps->psDetrending != nullptr ? &ps->psDetrending->bActive : nullptr, 0, 0, 1, 1);
    arrow(o, 1, 0.5, 2, 0.5);
    block(o, tr("Highpass\nfilter"), tr("HP"), m_pHighpass,
          ps->psHighpassBiquads != nullptr ? &ps->psHighpassBiquads->bActive : nullptr, 2, 0, 1, 1);
    arrow(o, 3, 0.5, 4, 0.5);
    block(o, tr("Lowpass\nfilter"), tr("LP"), m_pLowpass,
          ps->psLowpassBiquads != nullptr ? &ps->psLowpassBiquads->bActive : nullptr, 4, 0, 1, 1);
    arrow(o, 5, 0.5, 6, 0.5);
    // Column 5.9 with right alignment keeps the caption just short of the arrow's end at column 6.
    labels(o, tr("Output"), tr("Out."), tr("signals"), tr("sig."), 5.9, 0.5, true);
    // Both updates come after the last connector, so that they cover the whole drawing. A
    // connector added later in this method belongs above them.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// ------------------------------------------------------------ container

TabAlgoStructureTovixCardioSigpro::TabAlgoStructureTovixCardioSigpro(tTovixAlgCoreCardioSigpro* psSigpro,
                                                                     TovixWidget* pParentTovixWidget,
                                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psSigpro)
{
    // Same scheme as in the pre-processing tab: pages first, then the diagram that refers to them,
    // then the diagram as the first and selected tab.
    tTovixAlgCoreCardioSigpro* ps = psSigpro;
    m_pTabs = new TovixTabWidget(this);
    if (ps->bPreprocessingEnabled && ps->psPrepro != nullptr)
    {
        // This page is itself a tab set with its own diagram, so its children are built completely
        // before this constructor goes on.
        m_pPrepro = new TabAlgoStructureTovixCardioSigPrepro(ps->psPrepro, this, nullptr);
        m_pTabs->addTab(m_pPrepro, tr("Preprocessing"));
    }
    if (ps->bFeatureextractionEnabled && ps->psFeatureextraction != nullptr)
    {
        m_pFeature = new TabAlgoStructureCardioFeatureextraction(ps->psFeatureextraction, this, nullptr);
        m_pTabs->addTab(m_pFeature, tr("Feature extraction"));
    }
    if (ps->bReportEnabled && ps->psReport != nullptr)
    {
        m_pReport = new TabAlgoStructureTovixCardioSigRep(ps->psReport, this, nullptr);
        m_pTabs->addTab(m_pReport, tr("Report"));
    }
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Row 0 holds the microphone path, rows 2 to 5 the ECG and MCG paths, and rows 6 to 9 the report,
// which collects three tapped signals. Moving a block means moving the arrows and branches that
// use its edges as well, because the coordinates are not linked to each other.
void TabAlgoStructureTovixCardioSigpro::buildOverview()
{
    tTovixAlgCoreCardioSigpro* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 7, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kNarrowThreshold);
    m_pOverview = o;
    labels(o, tr("Microphone"), tr("Mic."), tr("signals"), tr("sig."), -1, 0.5);
    arrow(o, -1, 0.5, 0, 0.5);
    labels(o, tr("ECG input"), tr("ECG"), tr("signals"), tr("sig."), -1, 2.5);
    arrow(o, -1, 2.5, 0, 2.5);
    labels(o, tr("MCG input"), tr("MCG"), tr("signals"), tr("sig."), -1, 4.5);
    arrow(o, -1, 4.5, 0, 4.5);
    // Stages this build does not have: never enabled, no page, unbound.
    block(o, tr("Analysis\nfilterbank"), tr("Ana.\nFb."), nullptr, nullptr, 0, 0, 1, 1);
    // Height 3 from row 2 makes the block span rows 2 to 5, so one block takes in the ECG arrow at
    // 2.5 and the MCG arrow at 4.5.
    block(o, tr("Preprocessing"), tr("Prepro."), m_pPrepro, ps->psPrepro != nullptr ? &ps->psPrepro->bActive : nullptr,
          0, 2, 1, 3);
    arrow(o, 1, 2.5, 2, 2.5);
    // Taps the ECG arrow halfway, at column 1.5, and leads it down to 7.5, the middle input of the
    // report. The signal thus reaches both the feature extraction and the report.
    branch(o, 1.5, 2.5, 1.5, 7.5);
    arrow(o, 1.5, 7.5, 4, 7.5);
    o->addLabel(tr("Enhanced ECG signals"), tr("Enh. ECG sig."), kTop, 2, 7.0, 0, 0);
    arrow(o, 1, 4.5, 2, 4.5);
    // The MCG tap uses column 1.25 instead of 1.5, so that the two vertical lines do not fall on
    // top of each other. It also passes to the left of the ECG line at 7.5, which begins at 1.5,
    // and needs no crossing there.
    branch(o, 1.25, 4.5, 1.25, 8.5);
    arrow(o, 1.25, 8.5, 4, 8.5);
    o->addLabel(tr("Enhanced MCG signals"), tr("Enh. MCG sig."), kBottom, 2, 8.5, 0, 0);
    block(o, tr("Feature\n extraction"), tr("Feat.\next."), m_pFeature,
          ps->psFeatureextraction != nullptr ? &ps->psFeatureextraction->bActive : nullptr, 2, 2, 1, 3);
    arrow(o, 3, 2.5, 4, 2.5);
    // The extracted features are tapped at column 3.5 and enter the report at 6.5, above the two
    // enhanced signals.
    branch(o, 3.5, 2.5, 3.5, 6.5);
    arrow(o, 3.5, 6.5, 4, 6.5);
    block(o, tr("Feature\ncompen-\nsation"), tr("Feat.\ncomp."), nullptr, nullptr, 4, 2, 1, 3);
    // Starts at row 6 with height 3, which gives the centre rows 6.5, 7.5 and 8.5 for the
    // features, the ECG and the MCG.
    block(o, tr("Report"), tr("Rep."), m_pReport, ps->psReport != nullptr ? &ps->psReport->bActive : nullptr, 4, 6, 1,
          3);
    arrow(o, 5, 2.5, 6, 2.5);
    block(o, tr("Pattern\n recognition"), tr("Pat.\n recog."), nullptr, nullptr, 6, 2, 1, 1);
    // Two blocks with the same caption, told apart only by their row: row 0 leads to the
    // loudspeaker output, row 2 to the medical output.
    block(o, tr("Signal\ngeneration"), tr("Sig.\nGen."), nullptr, nullptr, 8, 0, 1, 1);
    block(o, tr("Signal\ngeneration"), tr("Sig.\nGen."), nullptr, nullptr, 8, 2, 1, 1);
    arrow(o, 9, 0.5, 10, 0.5);
    arrow(o, 9, 2.5, 10, 2.5);
    labels(o, tr("Loudspeaker"), tr("Lsp."), tr("output"), tr("out."), 9.9, 0.5, true);
    labels(o, tr("Medical"), tr("Med."), tr("output"), tr("out."), 9.9, 2.5, true);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixCardioSigpro::handleUpdateRequest(const QString& qPath)
{
    // The null test comes first because the page exists only if feature extraction was available
    // at construction. The matched section is removed before the call, so the page sees a path
    // relative to itself.
    if (m_pFeature != nullptr && firstNameSection(qPath) == QLatin1String("CardSigProFeatExt"))
        m_pFeature->handleUpdateRequest(remainingNameSections(qPath));
}

// ------------------------------------------------------------ cardiology

TabAlgoStructureTovixCardio::TabAlgoStructureTovixCardio(tTovixAlgCoreCardio* psCardio,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_cardio_overview.html")),
      m_ps(psCardio)
{
    // Tabs are added in the order selections, converters, signal processing, which differs from
    // the signal flow in the diagram. Every page pointer must be set before buildOverview() runs
    // at the end.
    tTovixAlgCoreCardio* ps = psCardio;
    m_pTabs = new TovixTabWidget(this);
    if (ps->bSignalselEnhMedToCardioEnabled && ps->psSigselEnhMedIn != nullptr)
    {
        // ECG comes before MCG here, as it does in the diagram, where ECG runs at row 2.5 and MCG
        // at 4.5.
        m_pSigselEnhMedIn = new TabAlgoStructureTovixCommonSigsel(
            this, nullptr, ps->psSigselEnhMedIn, {tr("ECG"), tr("MCG")}, {tr("Medical enh.")}, {tr("ECG"), tr("MCG")});
        m_pTabs->addTab(m_pSigselEnhMedIn, tr("Input Med signal selection"));
    }
    if (ps->bSignalselAuxMicToCardioEnabled && ps->psSigselMicIn != nullptr)
    {
        m_pSigselMicIn = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigselMicIn, {tr("MIC")},
                                                               {tr("Mic input")}, {tr("MIC")});
        m_pTabs->addTab(m_pSigselMicIn, tr("Input Mic signal selection"));
    }
    if (ps->bSignalselCardioToAuxLspEnabled && ps->psSigselLspOut != nullptr)
    {
        // Sent before the page is constructed, so the message stands in the log even while the
        // construction is still running.
        TovixAlgCoreMessage("GUI: Initializing algorithmic layout - Cardiologic signal processing - Lsp SigSel out...",
                            TOVIX_MESSAGE_INFO);
        m_pSigselLspOut = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigselLspOut,
                                                                {tr("Analysis input")}, {tr("Lsp output")},
                                                                {tr("Analysis input")});
        m_pTabs->addTab(m_pSigselLspOut, tr("Signal Selection LspOut"));
    }
    if (ps->bSignalselCardioToMedOutEnabled && ps->psSigselMedOut != nullptr)
    {
        TovixAlgCoreMessage("GUI: Initializing algorithmic layout - Cardiologic signal processing - Med SigSel out...",
                            TOVIX_MESSAGE_INFO);
        m_pSigselMedOut = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigselMedOut,
                                                                {tr("Analysis input")}, {tr("Med output")},
                                                                {tr("Analysis input")});
        m_pTabs->addTab(m_pSigselMedOut, tr("Signal Selection MedOut"));
    }
    // One row for each sample rate converter, so that the four pages go through the same test,
    // message and tab insertion.
    struct Src
    {
        T_BOOL bSwitch;
        tTovixAlgCoreCommonSampleratecon* psSrc;
        // Points to the member that receives the page. The loop has to store through it, as
        // buildOverview() looks at the members and not at this table.
        TabAlgoStructureTovixSampleRateConversion** ppPage;
        // Kept untranslated: QT_TR_NOOP only marks the text for the translation tools, and tr()
        // looks it up when the tab is added.
        const char* pcTitle;
        const char* pcProgress;  // said while the page is built
    };
    // The order of the rows is the order of the tabs. Each row ties a switch to its converter and
    // its page member, so a new converter needs all three from the same path.
    const Src aSrcs[] = {
        {ps->bSamplerateconCardioMedInMedOutEnabled, ps->psSrcMedDown, &m_pSrcMedDown, QT_TR_NOOP("SRC for Med in"),
         "GUI: Initializing algorithmic layout - Cardiologic signal processing - Med SRC in..."},
        {ps->bSamplerateconCardioAuxMicLSPEnabled, ps->psSrcMicDown, &m_pSrcMicDown, QT_TR_NOOP("SRC for Mic in"),
         "GUI: Initializing algorithmic layout - Cardiologic signal processing - Mic SRC in..."},
        {ps->bSamplerateconCardioLspUpEnabled, ps->psSrcLspUp, &m_pSrcLspUp, QT_TR_NOOP("SRC for Lsp out"),
         "GUI: Initializing algorithmic layout - Cardiologic signal processing - Lsp SRC out..."},
        {ps->bSamplerateconCardioMedOutUpEnabled, ps->psSrcMedOutUp, &m_pSrcMedOutUp, QT_TR_NOOP("SRC for Med out"),
         "GUI: Initializing algorithmic layout - Cardiologic signal processing - Med SRC out..."},
    };
    // A converter that is switched off or not allocated is passed over without a message, and its
    // block is later drawn disabled.
    for (const Src& s : aSrcs)
        if (s.bSwitch && s.psSrc != nullptr)
        {
            TovixAlgCoreMessage(s.pcProgress, TOVIX_MESSAGE_INFO);
            *s.ppPage = new TabAlgoStructureTovixSampleRateConversion(s.psSrc, this, nullptr);
            m_pTabs->addTab(*s.ppPage, tr(s.pcTitle));
        }
    if (ps->bCardSigProEnabled && ps->psSigpro != nullptr)
    {
        // Builds the whole subtree below it, container, pre-processing, feature extraction and
        // report, as far as these are enabled.
        m_pSigpro = new TabAlgoStructureTovixCardioSigpro(ps->psSigpro, this, nullptr);
        m_pTabs->addTab(m_pSigpro, tr("Cardiologic signal processing"));
    }
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Draws two paths, the auxiliary microphone and loudspeaker in row 0 and the medical signals from
// row 2 down. Both run through selection, conversion, processing, conversion and selection, in
// columns 0, 2, 4, 6 and 8.
void TabAlgoStructureTovixCardio::buildOverview()
{
    tTovixAlgCoreCardio* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 6, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kNarrowThreshold);
    m_pOverview = o;
    labels(o, tr("Aux. microphone"), tr("Aux. mic."), tr("signals"), tr("sig."), -1, 0.5);
    arrow(o, -1, 0.5, 0, 0.5);
    labels(o, tr("Enh. medical"), tr("Enh. med."), tr("input signals"), tr("i. sig."), -1, 2.5);
    arrow(o, -1, 2.5, 0, 2.5);
    block(o, tr("Signal\nselection"), tr("Sig.\nsel."), m_pSigselMicIn,
          ps->psSigselMicIn != nullptr ? &ps->psSigselMicIn->bActive : nullptr, 0, 0, 1, 1);
    // Set at column 1.5, the middle of the arrow from 1 to 2, so the caption names the signal
    // between two blocks and not an input of the diagram.
    labels(o, tr("Microphone"), tr("Mic."), tr("signals"), tr("sig."), 1.5, 0.5);
    arrow(o, 1, 0.5, 2, 0.5);
    block(o, tr("Signal\nselection"), tr("Sig.\nsel."), m_pSigselEnhMedIn,
          ps->psSigselEnhMedIn != nullptr ? &ps->psSigselEnhMedIn->bActive : nullptr, 0, 2, 1, 3);
    labels(o, tr("ECG input"), tr("ECG"), tr("signals"), tr("sig."), 1.5, 2.5);
    arrow(o, 1, 2.5, 2, 2.5);
    labels(o, tr("MCG input"), tr("MCG"), tr("signals"), tr("sig."), 1.5, 4.5);
    arrow(o, 1, 4.5, 2, 4.5);
    // Converters ahead of the processing are bound to bActiveDown, those behind it to bActiveUp.
    // Binding the wrong one would leave the box switching the other direction.
    block(o, tr("Sample rate\nconversion"), tr("SRC"), m_pSrcMicDown,
          ps->psSrcMicDown != nullptr ? &ps->psSrcMicDown->bActiveDown : nullptr, 2, 0, 1, 1);
    arrow(o, 3, 0.5, 4, 0.5);
    block(o, tr("Sample rate\nconversion"), tr("SRC"), m_pSrcMedDown,
          ps->psSrcMedDown != nullptr ? &ps->psSrcMedDown->bActiveDown : nullptr, 2, 2, 1, 3);
    arrow(o, 3, 2.5, 4, 2.5);
    arrow(o, 3, 4.5, 4, 4.5);
    // Height 5 from row 0 lets this block meet all three inputs, the microphone at 0.5, ECG at 2.5
    // and MCG at 4.5. Only rows 0.5 and 2.5 continue on its right side.
    block(o, tr("Cardiologic\nsignal\nprocessing"), tr("Cardiolog.\nsig.\npro"), m_pSigpro,
          ps->psSigpro != nullptr ? &ps->psSigpro->bActive : nullptr, 4, 0, 1, 5);
    arrow(o, 5, 0.5, 6, 0.5);
    labels(o, tr("Loudspeaker"), tr("Lsp."), tr("signals"), tr("output"), 5.5, 0.5);
    arrow(o, 5, 2.5, 6, 2.5);
    labels(o, tr("Medical output"), tr("Med. out."), tr("signals"), tr("sig"), 5.5, 2.5);
    // From here on the medical path is one row high, since a single medical output leaves the
    // processing.
    block(o, tr("Sample rate\nconversion"), tr("SRC"), m_pSrcLspUp,
          ps->psSrcLspUp != nullptr ? &ps->psSrcLspUp->bActiveUp : nullptr, 6, 0, 1, 1);
    arrow(o, 7, 0.5, 8, 0.5);
    block(o, tr("Sample rate\nconversion"), tr("SRC"), m_pSrcMedOutUp,
          ps->psSrcMedOutUp != nullptr ? &ps->psSrcMedOutUp->bActiveUp : nullptr, 6, 2, 1, 1);
    arrow(o, 7, 2.5, 8, 2.5);
    block(o, tr("Signal\nselection"), tr("Sig.\nsel."), m_pSigselLspOut,
          ps->psSigselLspOut != nullptr ? &ps->psSigselLspOut->bActive : nullptr, 8, 0, 1, 1);
    arrow(o, 9, 0.5, 10, 0.5);
    // The wide caption is one word broken over the two labels, "Aux. loud-" and "speaker signals",
    // so both parts have to be changed together.
    labels(o, tr("Aux. loud-"), tr("Aux. Lsp."), tr("speaker signals"), tr("sig."), 9.9, 0.5, true);
    block(o, tr("Signal\nselection"), tr("Sig.\nsel."), m_pSigselMedOut,
          ps->psSigselMedOut != nullptr ? &ps->psSigselMedOut->bActive : nullptr, 8, 2, 1, 1);
    arrow(o, 9, 2.5, 10, 2.5);
    labels(o, tr("Medical output"), tr("Med."), tr("signals"), tr("output"), 9.9, 2.5, true);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixCardio::handleUpdateRequest(const QString& qPath)
{
    // Takes off the first section and leaves the rest to the container, which matches the next
    // one. Without a container page the request ends here.
    if (m_pSigpro != nullptr && firstNameSection(qPath) == QLatin1String("CardSigPro"))
        m_pSigpro->handleUpdateRequest(remainingNameSections(qPath));
}
