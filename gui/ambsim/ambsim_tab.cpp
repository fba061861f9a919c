/*
 * Builds the family's tab and passes refresh requests and processing start and stop down to its
 * pages. The outer tab holds the control page and the overview; the overview creates the module
 * pages first and then the block diagram, whose blocks need the page pointers. A page that was not
 * built stays null, and later calls test for that before they use it. Both classes set m_bBuilt
 * only when they were given a top, and their entry points return at once without it.
 */
#include "gui/ambsim/ambsim_tab.h"

#include "gui/ambsim/calib_algstruct.h"

#include <QHBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/ambsim/ambsim.h"
#include "gui/ambsim/ambsig_tab.h"
#include "gui/ambsim/ambsim_blocks.h"
#include "gui/ambsim/calib_algstruct.h"
#include "gui/ambsim/calib_tab.h"
#include "gui/ambsim/control_tab.h"
#include "gui/ambsim/lombardspk_tab.h"
#include "gui/ambsim/rendering_tab.h"
#include "gui/ambsim/siggen_tab.h"
#include "gui/ambsim/small_pages.h"

namespace
{

// A page is built when its module is enabled and exists.
template <typename Page, typename Record>
void addPage(TovixTabWidget* pTabs, Page** ppPage, T_BOOL bEnabled, Record* psRecord, TovixWidget* pParent,
             const QString& title)
{
    // The page pointer serves as the marker of what exists: it stays null when the module is
    // disabled or has no record, and a page already built is not built twice.
    if (*ppPage != nullptr || !bEnabled || psRecord == nullptr)
        return;
    *ppPage = new Page(psRecord, pParent, pTabs);
    pTabs->addTab(*ppPage, title);
}

}  // namespace

// ---------------------------------------------------------------- overview

TabAlgstructAmbsimOverview::TabAlgstructAmbsimOverview(tTovixAlgCoreAmbsim* psAmbsim,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psAmbsim(psAmbsim)
{
    // The tab widget is created before the null test, so tabs() is valid even without a top, while
    // diagram() and the pages stay null.
    m_pTabs = new TovixTabWidget(this);
    if (psAmbsim == nullptr)
        return;
    tTovixAlgCoreAmbsim* ps = psAmbsim;
    addPage(m_pTabs, &m_pPreproc, ps->bPreprocEnabled, ps->psPreproc, this, tr("Preprocessing"));
    addPage(m_pTabs, &m_pAmbsig, ps->bAmbsigEnabled, ps->psAmbsig, this, tr("Ambiance signals"));
    addPage(m_pTabs, &m_pSiggen, ps->bSignalGenerationEnabled, ps->psSiggen, this,
            tr("Signal analysis and generation"));
    addPage(m_pTabs, &m_pCalib, ps->bCalibrationEnabled, ps->psCalib, this, tr("Calibration"));
    addPage(m_pTabs, &m_pVsources, ps->bVsourcesEnabled, ps->psVsources, this, tr("Virtual sources"));
    addPage(m_pTabs, &m_pRendering, ps->bRenderingEnabled, ps->psRendering, this, tr("Rendering"));
    addPage(m_pTabs, &m_pSigsplit, ps->bSigsplitEnabled, ps->psSigsplit, this, tr("Signal splitting"));
    addPage(m_pTabs, &m_pPostproc, ps->bPostprocEnabled, ps->psPostproc, this, tr("Post processing"));
    addPage(m_pTabs, &m_pLombardspk, ps->bLombardspkEnabled, ps->psLombardspk, this, tr("Lombard speaker"));
    addPage(m_pTabs, &m_pVidPlay, ps->bVideoPlayerEnabled, ps->psVidplay, this, tr("Video player"));
    // The diagram has to follow the pages, because its blocks copy the page pointers as they are
    // now. It is then inserted at index 0, so it stands in front of pages that were added earlier.
    buildDiagram();
    m_pTabs->insertTab(0, m_pDiagram, tr("Main"));
    m_pTabs->setCurrentIndex(0);
    m_bBuilt = true;
}

void TabAlgstructAmbsimOverview::buildDiagram()
{
    tTovixAlgCoreAmbsim* ps = m_psAmbsim;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(
        5, 6, m_pTabs, QStringLiteral("qrc:/res/gui_pc_ambsim_overview.html"), this, nullptr);
    m_pDiagram = o;
    // One row of the diagram table. Positions are in the diagram's own units, and there is no
    // width because each block is drawn 1 unit wide. A null pbActive leaves the block's "On" box
    // disabled.
    struct Block
    {
        QString wide;
        QString narrow;
        T_BOOL bEnabled;
        QWidget* pPage;
        double x, y, h;
        T_BOOL* pbActive;
    };
    // The doubled ampersand is Qt's escape for a literal one in a button text; a single one would
    // mark a shortcut letter instead.
    const QString ambsig = QStringLiteral("Ambiance\nsignals"), preproc = QStringLiteral("Preproc. &&\nana. filterb.");
    const QString lombard = QStringLiteral("Lombard\nspeaker"), video = QStringLiteral("Video\nplayer");
    const QString siggen = QStringLiteral("Signal\nanalysis\nand\ngeneration"), calib = QStringLiteral("Calibration");
    const QString render = QStringLiteral("Spatial\nrendering"), post = QStringLiteral("Syn. filterb.\n&& postproc.");
    // Each row pairs the enable byte with the page and the switch of the same module, so the three
    // must be changed together. The Lombard speaker's switch is spelled out because its record
    // names it bActiveLombardspk, while ambsimSwitchOf expects a member called bActive.
    const Block aBlocks[10] = {
        {ambsig, ambsig, ps->bAmbsigEnabled, m_pAmbsig, 0, 0, 2.5, ambsimSwitchOf(ps->bAmbsigEnabled, ps->psAmbsig)},
        {preproc, preproc, ps->bPreprocEnabled, m_pPreproc, 0, 4, 1,
         ambsimSwitchOf(ps->bPreprocEnabled, ps->psPreproc)},
        {QStringLiteral("Virt. sources\n&& trajectories"), QStringLiteral("Virt. sourc.\n&& traject."),
         ps->bVsourcesEnabled, m_pVsources, 0, 6, 1, ambsimSwitchOf(ps->bVsourcesEnabled, ps->psVsources)},
        {lombard, lombard, ps->bLombardspkEnabled, m_pLombardspk, 0, 8, 1,
         ps->bLombardspkEnabled && ps->psLombardspk != nullptr ? &ps->psLombardspk->bActiveLombardspk : nullptr},
        {video, video, ps->bVideoPlayerEnabled, m_pVidPlay, 0, 10, 1,
         ambsimSwitchOf(ps->bVideoPlayerEnabled, ps->psVidplay)},
        {siggen, siggen, ps->bSignalGenerationEnabled, m_pSiggen, 2, 0, 2.5,
         ambsimSwitchOf(ps->bSignalGenerationEnabled, ps->psSiggen)},
        {calib, calib, ps->bCalibrationEnabled, m_pCalib, 4, 0, 2.5,
         ambsimSwitchOf(ps->bCalibrationEnabled, ps->psCalib)},
        {QStringLiteral("Signal\nsplitting"), QStringLiteral("Sig.\nsplit."), ps->bSigsplitEnabled, m_pSigsplit, 6, 0,
         1, ambsimSwitchOf(ps->bSigsplitEnabled, ps->psSigsplit)},
        {render, render, ps->bRenderingEnabled, m_pRendering, 2, 6, 1,
         ambsimSwitchOf(ps->bRenderingEnabled, ps->psRendering)},
        {post, post, ps->bPostprocEnabled, m_pPostproc, 8, 0, 1, ambsimSwitchOf(ps->bPostprocEnabled, ps->psPostproc)},
    };
    // With the width of 1, the box lands at x + 1: the calibration block at x = 4 has its "On" box
    // at x = 5.
    for (const Block& b : aBlocks)
        addAmbsimBlock(o, b.wide, b.narrow, b.bEnabled != 0, b.pPage, b.x, b.y, 1, b.h, b.pbActive);

    const int iTop = Qt::AlignTop, iBottom = Qt::AlignBottom;
    const int iTopRight = Qt::AlignTop | Qt::AlignRight, iBottomRight = Qt::AlignBottom | Qt::AlignRight;
    // Each caption is made of two labels at the same point, one aligned to the top and one to the
    // bottom, so that together they read as two lines.
    o->addLabel(QStringLiteral("Aux. microphone"), QStringLiteral("Aux. mic."), iTop, -1, 4.5, 0, 0);
    o->addLabel(QStringLiteral("signals"), QStringLiteral("signals"), iBottom, -1, 4.5, 0, 0);
    o->addLabel(QStringLiteral("Aux. loud-"), QStringLiteral("Aux. lsp."), iTopRight, 10, 0.5, -20, 0);
    o->addLabel(QStringLiteral("speaker signals"), QStringLiteral("signals"), iBottomRight, 10, 0.5, -20, 0);

    // Arrow heads: right end of a horizontal line, top end of a vertical one.
    // The rendered signals join at 5.7, clear of the calibration block's
    // "On" box on a narrow page.
    const int kH = 0, kV = 1, kUp = 0;
    // The ends of a line in diagram units, where xo1 and xo2 are horizontal offsets added to the x
    // of the first and second end. The vertical offsets are passed as 0 for every line.
    struct Line
    {
        int iOrientation, iKind;
        double x1, y1;
        int xo1;
        double x2, y2;
        int xo2;
    };
    // A bent path is made of several lines whose ends must meet, offsets included. The microphone
    // path runs from (1, 4.5) to (4.5, 4.5) without a head, then up to (4.5, 2.5) with one, which
    // is the lower edge of the calibration block (x from 4 to 5, y from 0 to 2.5). The Lombard
    // path carries the offset 20 at the corner and on its whole vertical part, or the two would
    // not join.
    const Line aLines[17] = {
        {kH, kAmbsimArrowRight, -1, 4.5, 0, 0, 4.5, 0},     {kV, kAmbsimNoHead, -0.2, 4.5, -5, -0.2, 8.5, -5},
        {kH, kAmbsimArrowRight, -0.2, 8.5, -5, 0, 8.5, 0},  {kH, kAmbsimArrowRight, 1, 0.5, 0, 2, 0.5, 0},
        {kH, kAmbsimArrowRight, 1, 2, 0, 2, 2, 0},          {kH, kAmbsimNoHead, 1, 4.5, 0, 4.5, 4.5, 0},
        {kV, kUp, 4.5, 4.5, 0, 4.5, 2.5, 0},                {kH, kAmbsimArrowRight, 1, 6.5, 0, 2, 6.5, 0},
        {kH, kAmbsimArrowRight, 3, 0.5, 0, 4, 0.5, 0},      {kH, kAmbsimArrowRight, 3, 2, 0, 4, 2, 0},
        {kH, kAmbsimArrowRight, 5, 0.5, 0, 6, 0.5, 0},      {kH, kAmbsimNoHead, 3, 6.5, 0, 5.7, 6.5, 0},
        {kV, kUp, 5.7, 6.5, 0, 5.7, 0.5, 0},                {kH, kAmbsimNoHead, 1, 8.5, 0, 9.25, 8.5, 20},
        {kV, kUp, 9.25, 8.5, 20, 9.25, 0.5, 20},            {kH, kAmbsimArrowRight, 7, 0.5, 0, 8, 0.5, 0},
        {kH, kAmbsimArrowRight, 9, 0.5, 0, 10, 0.5, 0},
    };
    for (const Line& l : aLines)
        o->addConnector(l.iOrientation, l.iKind, l.x1, l.y1, l.xo1, 0, l.x2, l.y2, l.xo2, 0, true);
    // Geometry and junctions are updated once the whole set of lines has been added, because a
    // junction depends on more than one line.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgstructAmbsimOverview::handleUpdateRequest(const QString& path)
{
    if (!m_bBuilt)
        return;
    // The path is split at its first dot: "Calib.A.B" gives "Calib" and "A.B", and the page gets
    // only the second part. A bare "Calib" hands the page an empty rest.
    const QString first = path.section(QLatin1Char('.'), 0, 0);
    const QString rest = path.section(QLatin1Char('.'), 1);
    // An empty first section addresses every page listed below. The comparison is case-sensitive,
    // and a name that matches none of them is ignored.
    auto reaches = [&first](const char* pcKey) { return first.isEmpty() || first == QLatin1String(pcKey); };
    if (m_pAmbsig != nullptr && reaches("Ambsig"))
        m_pAmbsig->handleUpdateRequest(rest);
    if (m_pCalib != nullptr && reaches("Calib"))
    {
        // The room estimation's result sizes the delay rings anew: their
        // plot registrations follow before the pages show them.
        TovixAlgstructAmbsimCalib::refreshLiveRegistrations();
        m_pCalib->handleUpdateRequest(rest);
    }
    if (m_pSiggen != nullptr && reaches("Siggen"))
        m_pSiggen->handleUpdateRequest(rest);
    if (m_pLombardspk != nullptr && reaches("Lombardspk"))
        m_pLombardspk->handleUpdateRequest(rest);
    if (m_pVidPlay != nullptr && reaches("Vidplay"))
        m_pVidPlay->handleUpdateRequest(rest);
}

// -------------------------------------------------------------- family tab

TabAlgstructAmbsim::TabAlgstructAmbsim(tTovixAlgCoreAmbsim* psAmbsim, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psAmbsim(psAmbsim)
{
    if (psAmbsim == nullptr)
        return;
    // Set only once a top is known to exist, so that the handlers below can use m_pControl and
    // m_pOverview without null tests of their own.
    m_bBuilt = true;
    m_pTabs = new TovixTabWidget(this);
    m_pControl = new TabAlgstructAmbsimControl(psAmbsim, this, m_pTabs);
    m_pTabs->addTab(m_pControl, tr("Scenario control"));
    m_pOverview = new TabAlgstructAmbsimOverview(psAmbsim, this, m_pTabs);
    m_pTabs->addTab(m_pOverview, tr("Overview"));
    m_pTabs->setCurrentWidget(m_pControl);
}

void TabAlgstructAmbsim::handleUpdateRequest(const QString& path)
{
    if (!m_bBuilt)
        return;
    // Both pages get the whole path; the overview does its own splitting.
    m_pControl->handleUpdateRequest(path);
    m_pOverview->handleUpdateRequest(path);
}

void TabAlgstructAmbsim::startProcessing()
{
    if (!m_bBuilt)
        return;
    m_pControl->startProcessing();
    // The page is tested as well as the enable byte, since it is built only once, in the
    // overview's constructor, and is null if the module was disabled or had no record then.
    if (m_psAmbsim->bAmbsigEnabled && m_pOverview->ambsigPage() != nullptr)
        m_pOverview->ambsigPage()->disableFileSelection();
}

void TabAlgstructAmbsim::stopProcessing()
{
    if (!m_bBuilt)
        return;
    m_pControl->stopProcessing();
    // Mirrors the condition in startProcessing, so the file selection is released under the same
    // test that locked it.
    if (m_psAmbsim->bAmbsigEnabled && m_pOverview->ambsigPage() != nullptr)
        m_pOverview->ambsigPage()->enableFileSelection();
}
