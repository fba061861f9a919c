/*
 * Builds the pre-processing page as a set of tabs. The constructor makes a page for a sub-module
 * only when the core struct's enable switch is set, then has a block diagram built and put in
 * front of the pages. The diagram takes over the page pointers and the addresses of the
 * sub-modules' active flags, so it can only be built after the pages, and the core struct has to
 * outlive the boxes bound to it. A sub-module without a page leaves a null pointer, which the
 * diagram's table carries on together with the cleared switch.
 */
#include "gui/speechenh/icc/preproc_tab.h"

#include <QStringList>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/preproc.h"
#include "gui/common/biquad.h"
#include "gui/common/filterbank.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/icc/calibration_tab.h"
#include "gui/speechenh/icc/fixedbf_tab.h"
#include "gui/speechenh/icc/sigana_tab.h"

namespace
{

// The first two give a line's orientation, the others its arrow. They fill the first two values of
// an entry in the diagram's line table, where horizontal entries have equal y values and vertical
// ones equal x values.
constexpr int kPreprocTabHorizontal = 0;
constexpr int kPreprocTabVertical = 1;
constexpr int kPreprocTabArrowDown = 2;
constexpr int kPreprocTabArrowRight = 6;
constexpr int kPreprocTabNoArrow = 8;

}  // namespace

TabAlgoStructureTovixSpeechEnhIccPreProAnaFb::TabAlgoStructureTovixSpeechEnhIccPreProAnaFb(
    tTovixAlgCoreSpeechenhIccPreproc* psPreproc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_preproanafb_overview.html")),
      m_psPreproc(psPreproc)
{
    tTovixAlgCoreSpeechenhIccPreproc* P = psPreproc;
    // Has to exist before the first page is added; buildMainPage() hands it to the diagram as
    // well.
    m_pTabs = new TovixTabWidget(this);
    const QString qBiquadPage = QStringLiteral("qrc:/res/gui_pc_common_biquad.html");
    // The switch is tested before the sub-module's pointer is used, here and in the blocks below,
    // so the struct of a disabled sub-module is not touched. Its page member then keeps the null
    // from the class declaration.
    if (P->bEnabledHighpassMic)
    {
        // The microphone highpass brings its own HTML page; the reference and phone highpasses
        // share the general biquad page.
        m_pHighpassMic = new TabAlgoStructureTovixCommonBiquadPlot(
            P->psHighpassMic, this, nullptr,
            QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_preproanafb_highpass.html"));
        m_pTabs->addTab(m_pHighpassMic, tr("Highpass (mic.)"));
    }
    if (P->bEnabledHighpassRef)
    {
        m_pHighpassRef = new TabAlgoStructureTovixCommonBiquadPlot(P->psHighpassRef, this, nullptr, qBiquadPage);
        m_pTabs->addTab(m_pHighpassRef, tr("Highpass (ref.)"));
    }
    if (P->bEnabledHighpassPhone)
    {
        m_pHighpassPhone = new TabAlgoStructureTovixCommonBiquadPlot(P->psHighpassPhone, this, nullptr, qBiquadPage);
        m_pTabs->addTab(m_pHighpassPhone, tr("Highpass (phone)"));
    }
    if (P->bEnabledSignalAnaMic)
    {
        m_pSiganaMic = new TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana(P->psSiganaMic, this, nullptr);
        m_pTabs->addTab(m_pSiganaMic, tr("Signal analysis (mic.)"));
    }
    if (P->bEnabledSignalAnaRef)
    {
        m_pSiganaRef = new TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana(P->psSiganaRef, this, nullptr);
        m_pTabs->addTab(m_pSiganaRef, tr("Signal analysis (ref.)"));
    }
    // Filterbank pages also need the sample rate, which is taken from the pre-processing struct
    // and not from the filterbank's own.
    if (P->bEnabledAnaFBMic)
    {
        m_pAnaFBMic = new TabAlgoStructureTovixCommonFilterbank(P->psAnaFBMic, P->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pAnaFBMic, tr("Analysis filterbank (mic.)"));
    }
    if (P->bEnabledAnaFBRef)
    {
        m_pAnaFBRef = new TabAlgoStructureTovixCommonFilterbank(P->psAnaFBRef, P->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pAnaFBRef, tr("Analysis filterbank (ref.)"));
    }
    if (P->bEnabledAnaFBPhone)
    {
        m_pAnaFBPhone = new TabAlgoStructureTovixCommonFilterbank(P->psAnaFBPhone, P->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pAnaFBPhone, tr("Analysis filterbank (phone)"));
    }
    if (P->bEnabledBeamform)
    {
        m_pFixedbf = new TabAlgoStructureTovixSpeechEnhIccPreProcFixedbf(P->psFixedbf, this, nullptr);
        m_pTabs->addTab(m_pFixedbf, tr("Fixed beamformer"));
    }
    if (P->bEnabledCalibration)
    {
        m_pCalibration = new TabAlgoStructureTovixSpeechEnhIccPreProAnaFbCalibration(P->psCalibration, this, nullptr);
        m_pTabs->addTab(m_pCalibration, tr("Microphone calibration"));
    }
    // In the group and channel lists the echo and feedback name comes first and the music name
    // second, the same order as the selection block's two outputs in the diagram, at y 4.5 and
    // 6.5.
    if (P->bEnabledRefSigSel)
    {
        const QStringList groups = {tr("Echo and feedback reference signals"), tr("Music reference signals")};
        const QStringList inputs = {tr("Reference signal")};
        const QStringList channels = {tr("Echo and feedback reference signal"), tr("Music reference signal")};
        m_pRefSigSel = new TabAlgoStructureTovixCommonSigsel(this, this, P->psRefSigSel, groups, inputs, channels);
        m_pTabs->addTab(m_pRefSigSel, tr("Reference signal selection"));
    }
    // Must follow all the page blocks above: the diagram copies the page pointers into its table,
    // and a page made later would still be null there.
    buildMainPage();
    m_pTabs->insertTab(0, m_pMain, tr("Main"));
    // Selected explicitly, since "Main" goes in front of pages that were added earlier and one of
    // those may be the current one.
    m_pTabs->setCurrentIndex(0);
}

// The path is taken by value and the returned section is dropped, so a request changes nothing on
// the caller's side.
void TabAlgoStructureTovixSpeechEnhIccPreProAnaFb::handleUpdateRequest(QString qModulePath)
{
    (void)firstNameSection(qModulePath);
}

// Positions are in grid units: x grows along the signal path and y from path to path, with the
// microphone path starting at y 0, the reference path at 4 and the phone path at 10. Blocks are
// one unit wide, so a line into a block ends at its x and a line out of it starts at x + 1.
void TabAlgoStructureTovixSpeechEnhIccPreProAnaFb::buildMainPage()
{
    tTovixAlgCoreSpeechenhIccPreproc* P = m_psPreproc;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 6, m_pTabs, QString(), this,
                                                                                 nullptr);
    m_pMain = o;
    struct Block
    {
        const char* pcWide;
        const char* pcNarrow;
        bool bEnabled;
        QWidget* pPage;
        // Left edge, upper edge and height; the width is a fixed 1 in the loop below.
        double x, y, h;
        T_BOOL* pbActive;  // of the sub-module, when it exists
    };
    // The conditional in the last column keeps the address of a flag from being formed through a
    // disabled sub-module's pointer. The reference selection is the one block of height 3: it
    // covers y 4 to 7, so both of its output lines, at 4.5 and 6.5, start on its right edge at x
    // 7.
    const Block aBlocks[] = {
        {"Highpass\nfilter", "High-\npass", P->bEnabledHighpassMic != 0, m_pHighpassMic, 2, 0, 1,
         P->bEnabledHighpassMic ? &P->psHighpassMic->bActive : nullptr},
        {"Analysis\nfilterbank", "Ana.\nfilterb.", P->bEnabledAnaFBMic != 0, m_pAnaFBMic, 4, 0, 1,
         P->bEnabledAnaFBMic ? &P->psAnaFBMic->bActive : nullptr},
        {"Signal\nanalysis", "Signal\nana.", P->bEnabledSignalAnaMic != 0, m_pSiganaMic, 2, 2, 1,
         P->bEnabledSignalAnaMic ? &P->psSiganaMic->bActive : nullptr},
        {"Highpass\nfilter", "High-\npass", P->bEnabledHighpassRef != 0, m_pHighpassRef, 2, 4, 1,
         P->bEnabledHighpassRef ? &P->psHighpassRef->bActive : nullptr},
        {"Analysis\nfilterbank", "Ana.\nfilterb.", P->bEnabledAnaFBRef != 0, m_pAnaFBRef, 4, 4, 1,
         P->bEnabledAnaFBRef ? &P->psAnaFBRef->bActive : nullptr},
        {"Signal\nanalysis", "Signal\nana.", P->bEnabledSignalAnaRef != 0, m_pSiganaRef, 2, 8, 1,
         P->bEnabledSignalAnaRef ? &P->psSiganaRef->bActive : nullptr},
        {"Microphone\ncalibration", "Mic\ncal.", P->bEnabledCalibration != 0, m_pCalibration, 6, 2, 1,
         P->bEnabledCalibration ? &P->psCalibration->bActive : nullptr},
        {"Highpass\nfilter", "High-\npass", P->bEnabledHighpassPhone != 0, m_pHighpassPhone, 2, 10, 1,
         P->bEnabledHighpassPhone ? &P->psHighpassPhone->bActive : nullptr},
        {"Analysis\nfilterbank", "Ana.\nfilterb.", P->bEnabledAnaFBPhone != 0, m_pAnaFBPhone, 4, 10, 1,
         P->bEnabledAnaFBPhone ? &P->psAnaFBPhone->bActive : nullptr},
        {"Reference\nsignal sel.", "Ref\nsigsel", P->bEnabledRefSigSel != 0, m_pRefSigSel, 6, 4, 3,
         P->bEnabledRefSigSel ? &P->psRefSigSel->bActive : nullptr},
        {"Fixed\nbeamformer", "Fixed-\nbeam.", P->bEnabledBeamform != 0, m_pFixedbf, 8, 0, 1,
         P->bEnabledBeamform ? &P->psFixedbf->bActive : nullptr},
    };
    for (const Block& b : aBlocks)
    {
        o->addPushButton(o, tr(b.pcWide), tr(b.pcNarrow), b.bEnabled, b.pPage, b.x, b.y, 0, 0, 1, b.h);
        // The box sits directly right of its block, at x + 1. Without a flag to bind to it is
        // greyed out.
        o->addCheckBox(o, b.pbActive, b.x + 1, b.y, 0, 0, tr("On"), QString())->setEnabled(b.pbActive != nullptr);
    }
    // After the two kinds come start x, start y, end x and end y. The .5 rows hit the middle of
    // blocks of height 1: the microphone highpass covers x 2 to 3 and y 0 to 1, so its output runs
    // from (3, 0.5) to (4, 0.5). Vertical entries are branches, such as the one at x 1 from 0.5
    // down to 2.5, where the line into the signal analysis takes over. Moving a block means moving
    // the ends of its lines too.
    const tTovixOverviewLine aLines[] = {
        {kPreprocTabHorizontal, kPreprocTabArrowRight, -1, 0.5, 2, 0.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 3, 0.5, 4, 0.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 5, 0.5, 8, 0.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 9, 0.5, 10, 0.5},
        {kPreprocTabVertical, kPreprocTabNoArrow, 1, 0.5, 1, 2.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 1, 2.5, 2, 2.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 3, 2.5, 6, 2.5},
        {kPreprocTabVertical, kPreprocTabArrowDown, 6.5, 0.5, 6.5, 2},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, -1, 4.5, 2, 4.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 3, 4.5, 4, 4.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 5, 4.5, 6, 4.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 7, 4.5, 10, 4.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 7, 6.5, 10, 6.5},
        {kPreprocTabVertical, kPreprocTabNoArrow, 1, 4.5, 1, 8.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 1, 8.5, 2, 8.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, -1, 10.5, 2, 10.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 3, 10.5, 4, 10.5},
        {kPreprocTabHorizontal, kPreprocTabArrowRight, 5, 10.5, 10, 10.5},
    };
    addOverviewLines(o, aLines);
    const int kTop = Qt::AlignTop, kBottom = Qt::AlignBottom;
    const int kTopRight = Qt::AlignTop | Qt::AlignRight, kBottomRight = Qt::AlignBottom | Qt::AlignRight;
    struct Text
    {
        const char* pcWide;
        const char* pcNarrow;
        int iAlignment;
        double x, y;
    };
    // Labels come in pairs at the same position, one aligned to the top and one to the bottom, so
    // that the two words share a place without covering each other. Inputs start at x -1 like
    // their lines; outputs at 9.9 stop just short of the line ends at 10.
    const Text aLabels[] = {
        {"Microphone", "Mic.", kTop, -1, 0.5},
        {"signals", "signals", kBottom, -1, 0.5},
        {"Reference", "Ref.", kTop, -1, 4.5},
        {"signals", "signals", kBottom, -1, 4.5},
        {"Phone", "Ph.", kTop, -1, 10.5},
        {"signals", "signals", kBottom, -1, 10.5},
        {"Microphone", "Mic.", kTopRight, 9.9, 0.5},
        {"spectra", "spec.", kBottomRight, 9.9, 0.5},
        {"Echo and feedback", "Ec.Fb.ref.", kTopRight, 9.9, 4.5},
        {"reference spectra", "spec.", kBottomRight, 9.9, 4.5},
        {"Music", "Mus. ref.", kTopRight, 9.9, 6.5},
        {"reference spectra", "spec.", kBottomRight, 9.9, 6.5},
        {"Phone", "Ph.", kTopRight, 9.9, 10.5},
        {"spectra", "spec.", kBottomRight, 9.9, 10.5},
    };
    for (const Text& t : aLabels)
        o->addLabel(tr(t.pcWide), tr(t.pcNarrow), t.iAlignment, t.x, t.y, 0, 0);
    // Called last, when blocks, lines and labels have been added, with the geometry before the
    // junctions.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
