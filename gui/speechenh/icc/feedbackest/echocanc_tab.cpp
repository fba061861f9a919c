/*
 * Builds the echo cancellation tab, its step-size control tab, the residual echo page and the
 * feedback cancellation frame. The two echo tabs work alike: they create the pages of the enabled
 * parts, then fill a signal-flow diagram whose blocks refer to these pages and insert it in front
 * as "Main". That order matters because the page pointers are copied into the block list. The
 * feedback frame goes the other way round: its overview comes first, is handed to the pages as a
 * parent and asks for a page by signal. Enable flags are read only while building, so later
 * changes add or remove no page.
 */
#include "gui/speechenh/icc/feedbackest/echocanc_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/scroll_page.h"
#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/feedbackest/residual_echo.h"
#include "gui/speechenh/icc/feedbackest/echocanc_control.h"
#include "gui/speechenh/icc/feedbackest/echocanc_filters.h"
#include "gui/speechenh/icc/feedbackest/feedbcanc_control.h"
#include "gui/speechenh/icc/feedbackest/feedbcanc_filters.h"
#include "gui/speechenh/icc/feedbackest/feedbcanc_overview.h"

namespace
{

// Connector kinds of the diagrams (orientation 0 horizontal, 1 vertical).
enum
{
    // These values go unchanged to addConnector, right after the orientation. kNone is used for
    // the segments that lead up to a bend or a branch.
    kUp = 0,
    kDown = 2,
    kLeft = 4,
    kRight = 6,
    kNone = 8
};
// Label alignments: text above or below the point, optionally right-aligned.
const int kTop = Qt::AlignTop;
const int kBottom = Qt::AlignBottom;
// The right-aligned labels name the outputs. They sit at x = 7.9 or 9.9, just short of the end of
// their connector at 8 or 10, so the text extends to the left, back into the diagram.
const int kTopRight = Qt::AlignTop | Qt::AlignRight;
const int kBottomRight = Qt::AlignBottom | Qt::AlignRight;

// A block fills one grid unit, from (x, y) to (x + 1, y + 1), and connectors have to end on these
// edges. bEnabled is a copy taken while building, whereas pbActive points into the canceller,
// which therefore has to outlive the diagram.
struct tBlock
{
    const char* pcWide;
    const char* pcNarrow;
    bool bEnabled;
    QWidget* pTarget;
    double x, y;
    T_BOOL* pbActive;
};
// The orientation has to agree with the points: a horizontal line has y1 equal to y2, a vertical
// one x1 equal to x2. An arrow kind names the direction from the first point to the second, with y
// growing downwards, so (6.3, 7.5) to (6.3, 5) is kUp.
struct tLine
{
    int iOrientation;
    double x1, y1, x2, y2;
    int iKind;
};
// Many labels come in pairs at the same point, one on top and one at the bottom, so that a
// two-line caption encloses its connector, as "Echo" and "component" do at (-1, 0.5).
struct tText
{
    const char* pcWide;
    const char* pcNarrow;
    int iAlignment;
    double x, y;
};

// Blocks with their "On" boxes one grid unit to the right, connectors and
// labels, then the connector clean-up.
void fillDiagram(TabAlgoStructureCommonOverviewGui* p, std::initializer_list<tBlock> blocks,
                 std::initializer_list<tLine> lines, std::initializer_list<tText> texts)
{
    // The connector updates are left to the two callers, which run them after their last addition;
    // one of them still adds a box after this function returns.
    for (const tBlock& b : blocks)
    {
        // A disabled part still gets its block and check box, but with null in place of the page
        // and the flag. The target can be null for an enabled block too, if that part has no page.
        p->addPushButton(p, QString::fromUtf8(b.pcWide), QString::fromUtf8(b.pcNarrow), b.bEnabled,
                         b.bEnabled ? b.pTarget : nullptr, b.x, b.y, 0, 0, 1, 1);
        p->addCheckBox(p, b.bEnabled ? b.pbActive : nullptr, b.x + 1, b.y, 0, 0, QStringLiteral("On"), QString());
    }
    // The kind is the last member of tLine but the second argument of addConnector, so the order
    // changes here.
    for (const tLine& l : lines)
        p->addConnector(l.iOrientation, l.iKind, l.x1, l.y1, 0, 0, l.x2, l.y2, 0, 0, true);
    for (const tText& t : texts)
        p->addLabel(QString::fromUtf8(t.pcWide), QString::fromUtf8(t.pcNarrow), t.iAlignment, t.x, t.y, 0, 0);
}

}  // namespace

// ------------------------------------------------------------ control tab

TabAlgoStructureTovixSpeechEnhIccEchocancControl::TabAlgoStructureTovixSpeechEnhIccEchocancControl(
    tTovixAlgCoreSpeechenhIccEchocanc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_echocanc_control_overview.html")),
      m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    // This page needs the shadow filters as well, while its block in the diagram is enabled by the
    // detection flag alone.
    if (ps->bEnabledShadowFilters && ps->bEnabledEnclosureDislocationDetection)
    {
        m_pEnclosure = new TabAlgoStructureTovixSpeechEnhIccEchocancControlEnclosure(ps, this, m_pTabs);
        m_pTabs->addTab(m_pEnclosure, tr("Enclosure dislocation detection"));
    }
    if (ps->bEnabledDelayEstimation)
    {
        m_pDelay = new TabAlgoStructureTovixSpeechEnhIccEchocancControlDelay(ps, this, m_pTabs);
        m_pTabs->addTab(m_pDelay, tr("Delay estimation"));
    }
    if (ps->bEnabledCouplingFactors)
    {
        m_pCoupling = new TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling(ps, this, m_pTabs);
        m_pTabs->addTab(m_pCoupling, tr("Coupling factors estimation"));
    }
    if (ps->bEnabledStepsizeComp)
    {
        m_pStepsize = new TabAlgoStructureTovixSpeechEnhIccEchocancControlStepsize(ps, this, m_pTabs);
        m_pTabs->addTab(m_pStepsize, tr("Stepsize computation"));
    }

    // Blocks stand at even x with a gap of one unit between them. The four blocks here reach x =
    // 6; the tab further down has five, up to x = 8, and passes 5 instead of 4.
    m_pMain = new TabAlgoStructureCommonOverviewGui(4, 5, m_pTabs, QString(), this, m_pTabs);
    // The two outputs of the step-size computation are labelled in the gap
    // right of its block, where its "On" box also sits: wider side margins
    // leave that last gap room for both (the columns move closer instead).
    m_pMain->setHorizontalMarginFraction(0.2);
    // A path is written as a chain of segments. The detector's output, for example, leaves its
    // block at (1, 4.5), runs to x = 1.5, down to y = 7.5 below the other blocks, right to x = 6.3
    // and up into the underside of the step-size block at y = 5. Moving a block therefore means
    // changing each segment that ends at one of its edges.
    fillDiagram(m_pMain,
                {{"Enclosure disl.\ndetector", "Encl. disl.\ndetect.", ps->bEnabledEnclosureDislocationDetection != 0,
                  m_pEnclosure, 0, 4, &ps->bActiveEnclosureDislocationDetection},
                 {"Delay\nestimation", "Delay\nest.", ps->bEnabledDelayEstimation != 0, m_pDelay, 2, 4,
                  &ps->bActiveDelayEstimation},
                 {"Coupling factr.\nestimation", "Coupl. factr.\nest.", ps->bEnabledCouplingFactors != 0, m_pCoupling,
                  4, 4, &ps->bActiveCouplingFactors},
                 {"Stepsize\ncomputation", "Steps.\ncomp.", ps->bEnabledStepsizeComp != 0, m_pStepsize, 6, 4,
                  &ps->bActiveStepsizeComp}},
                {{0, -1, 0.5, 6.7, 0.5, kNone},
                 {1, 6.7, 0.5, 6.7, 4, kDown},
                 {1, 4.7, 0.5, 4.7, 4, kDown},
                 {0, -1, 2.5, 6.3, 2.5, kNone},
                 {1, 6.3, 2.5, 6.3, 4, kDown},
                 {1, 4.3, 2.5, 4.3, 4, kDown},
                 {1, 0.5, 2.5, 0.5, 4, kDown},
                 {0, -1, 4.5, 0, 4.5, kRight},
                 {0, 3, 4.5, 4, 4.5, kRight},
                 {0, 5, 4.5, 6, 4.5, kRight},
                 {0, 5, 4.8, 6, 4.8, kRight},
                 {0, 1, 4.5, 1.5, 4.5, kNone},
                 {1, 1.5, 4.5, 1.5, 7.5, kNone},
                 {0, 1.5, 7.5, 6.3, 7.5, kNone},
                 {1, 6.3, 7.5, 6.3, 5, kUp},
                 {0, -1, 8.5, 6.7, 8.5, kNone},
                 {1, 6.7, 8.5, 6.7, 5, kUp},
                 {0, 7, 4.5, 8, 4.5, kRight},
                 {0, 7, 4.8, 8, 4.8, kRight}},
                {{"Echo", "Ech.", kTop, -1, 0.5},
                 {"component", "comp.", kBottom, -1, 0.5},
                 {"Reference", "Ref.", kTop, -1, 2.5},
                 {"signals", "signals", kBottom, -1, 2.5},
                 {"Microphone", "Mic.", kTop, -1, 4.5},
                 {"signals", "signals", kBottom, -1, 4.5},
                 {"Error", "Err.", kTop, -1, 8.5},
                 {"signals", "signals", kBottom, -1, 8.5},
                 {"Computed stepsize", "Comp. steps.", kTopRight, 7.9, 4.5},
                 {"Residual echo magn. spec.", "Res. ech. magn. spec.", kBottomRight, 7.9, 4.8}});
    // Both updates come after the last connector has been added, so that they take in the complete
    // set of lines.
    m_pMain->updateConnectorGeometry();
    m_pMain->updateConnectorJunctions();
    // The diagram is created last but has to come first. As with QTabWidget, inserting a page at
    // or before the current index keeps the old page current and shifts its index, so without
    // setCurrentIndex(0) the tab would open on a detail page.
    m_pTabs->insertTab(0, m_pMain, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}

// ------------------------------------------------------------ echo cancellation tab

TabAlgoStructureTovixSpeechEnhIccEchoFeedbackEchocanc::TabAlgoStructureTovixSpeechEnhIccEchoFeedbackEchocanc(
    tTovixAlgCoreSpeechenhIccEchocanc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_echocanc_overview.html")),
      m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    if (ps->bEnabledConvolution)
    {
        m_pConvolution = new TabAlgoStructureTovixSpeechEnhIccEchocancConvolution(ps, this, m_pTabs);
        m_pTabs->addTab(m_pConvolution, tr("Convolution"));
    }
    if (ps->bEnabledAdaptation)
    {
        m_pAdaptation = new TabAlgoStructureTovixSpeechEnhIccEchocancAdaptation(ps, this, m_pTabs);
        m_pTabs->addTab(m_pAdaptation, tr("Adaptation"));
    }
    // The control tab builds its own pages and diagram in its constructor. With this flag off that
    // whole branch is absent, whatever the flags for delay, coupling or step-size computation say.
    if (ps->bEnabledStepsizeControl)
    {
        m_pControl = new TabAlgoStructureTovixSpeechEnhIccEchocancControl(ps, this, m_pTabs);
        m_pTabs->addTab(m_pControl, tr("Stepsize control"));
    }
    // The local speech detection flag decides about this page and also about the block "Residual
    // echo overest." below, so the two tests have to change together.
    if (ps->bEnabledLocalSpeechDetection)
    {
        m_pResidualOverest = new TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest(ps, this, m_pTabs);
        m_pTabs->addTab(m_pResidualOverest, tr("Residual echo overest."));
    }

    m_pMain = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, m_pTabs);
    // The projection filter has no page, so its target is null even when it is enabled. It stands
    // in the reference path: the line enters at (0, 2.5) and goes on from (1, 2.5) to the other
    // blocks. The convolution's output leaves at (2.5, 5), turns right at y = 6.5 towards the edge
    // and also branches up into "Control" at x = 6.3.
    fillDiagram(m_pMain,
                {{"Projection\nfilter", "Proj.\nfilt.", ps->bEnabledProjectionFilter != 0, nullptr, 0, 2,
                  &ps->bActiveProjectionFilter},
                 {"Convolution", "Conv.", ps->bEnabledConvolution != 0, m_pConvolution, 2, 4, &ps->bActiveConvolution},
                 {"Adaptation", "Adapt.", ps->bEnabledAdaptation != 0, m_pAdaptation, 4, 4, &ps->bActiveAdaptation},
                 {"Control", "Contrl.", ps->bEnabledStepsizeControl != 0, m_pControl, 6, 4,
                  &ps->bActiveStepsizeControl},
                 {"Residual echo\noverest.", "Res. echo\noest.", ps->bEnabledLocalSpeechDetection != 0,
                  m_pResidualOverest, 8, 4, &ps->bActiveLocalSpeechDetection}},
                {{0, -1, 0.5, 6.7, 0.5, kNone},
                 {1, 6.7, 0.5, 6.7, 4, kDown},
                 {0, -1, 2.5, 0, 2.5, kRight},
                 {0, 1, 2.5, 6.3, 2.5, kNone},
                 {1, 6.3, 2.5, 6.3, 4, kDown},
                 {1, 4.5, 2.5, 4.5, 4, kDown},
                 {1, 2.5, 2.5, 2.5, 4, kDown},
                 {0, 4, 4.5, 3, 4.5, kLeft},
                 {0, 6, 4.5, 5, 4.5, kLeft},
                 {0, 7, 4.5, 8, 4.5, kRight},
                 {0, 9, 4.5, 10, 4.5, kRight},
                 {0, -1, 8.5, 4.5, 8.5, kNone},
                 {1, 4.5, 8.5, 4.5, 5, kUp},
                 {0, 4.4, 8.5, 6.7, 8.5, kNone},
                 {1, 6.7, 8.5, 6.7, 5, kUp},
                 {1, 2.5, 5, 2.5, 6.5, kNone},
                 {0, 2.5, 6.5, 10, 6.5, kRight},
                 {1, 6.3, 6.5, 6.3, 5, kUp}},
                {{"Microphone", "Mic.", kTop, -1, 0.5},
                 {"signals", "signals", kBottom, -1, 0.5},
                 {"Reference input", "Ref. input", kTop, -1, 2.5},
                 {"signals", "signals", kBottom, -1, 2.5},
                 {"Echo cancelled", "Ech. canc.", kTop, -1, 8.5},
                 {"microphone spectra", "mic. spec.", kBottom, -1, 8.5},
                 {"Residual echo", "Res. ech.", kTopRight, 9.9, 4.5},
                 {"magnitude spectra", "mag. spec.", kBottomRight, 9.9, 4.5},
                 {"Estimated", "Est.", kTopRight, 9.9, 6.5},
                 {"echo spectrum", "ech. spec.", kBottomRight, 9.9, 6.5}});
    // The box appears only if the bandwidth differs from half the sample rate. The comparison is
    // exact: at 16000 Hz a bandwidth of 8000 adds nothing, while 7000 shows "7000 Hz". The text is
    // made once and does not follow later changes.
    if (ps->fOperationBandwidth != ps->fSampleRate / 2.0f)
    {
        m_pBandwidth = new QGroupBox(tr("Operation bandwidth"), m_pMain);
        QHBoxLayout* pBox = new QHBoxLayout(m_pBandwidth);
        // Six significant digits keep 5512.5 as it is, but from 1000000 on the format switches to
        // an exponent. The label is created without a parent and gets one from the layout, which
        // is already installed on the group box.
        pBox->addWidget(new QLabel(tr("%1 Hz").arg(QString::number(double(ps->fOperationBandwidth), 'g', 6))));
        // No block or connector lies between x = 8 and 10 above y = 4, so this corner is free for
        // the box.
        m_pMain->addWidget(m_pBandwidth, 8, 0, 0, 0, 10, 2, 0, 0, 0, 0, 0, 0);
    }
    m_pMain->updateConnectorGeometry();
    m_pMain->updateConnectorJunctions();
    m_pTabs->insertTab(0, m_pMain, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}

// ------------------------------------------------------------ residual echo page

TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestEcho::TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestEcho(
    tTovixAlgCoreSpeechenhIccResidualEcho* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_echofeedback_residualest_echo.html")),
      m_ps(ps)
{
    QWidget* pInner = nullptr;
    scrollGridPage(this, &pInner);
}

// ------------------------------------------------------------ feedback cancellation frame

TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc::TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc(
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    using Frame = TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc;
    using Overview = TabAlgoStructureTovixSpeechEnhIccFeedbcancOverview;
    m_pTabs = new TovixTabWidget(this);
    // The overview has to exist before the pages, which take it as their TovixWidget parent while
    // m_pTabs is their QWidget parent. Added first, it gets index 0 without a later insertTab.
    m_pOverview = new Overview(ps, this, m_pTabs);
    m_pTabs->addTab(m_pOverview, tr("Main"));
    // The flags are compared with 1 here, so another non-zero value builds no page; the echo tabs
    // above accept any non-zero value.
    if (ps->bEnabledConvolution == 1)
    {
        m_pConvolution = new TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution(ps, m_pOverview, m_pTabs);
        m_pTabs->addTab(m_pConvolution, tr("Convolution"));
        // The connection is made only together with the page, so a request from the overview for a
        // page that was not built leads nowhere. The frame does the switching because it holds the
        // tab widget.
        connect(m_pOverview, &Overview::switchToTabFeedbcancConvolution, this, &Frame::switchToTabFeedbcancConvolution);
    }
    if (ps->bEnabledAdaptation == 1)
    {
        m_pAdaptation = new TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation(ps, m_pOverview, m_pTabs);
        m_pTabs->addTab(m_pAdaptation, tr("Adaptation"));
        connect(m_pOverview, &Overview::switchToTabFeedbcancAdaptation, this, &Frame::switchToTabFeedbcancAdaptation);
    }
    if (ps->bEnabledStepsizeControl == 1)
    {
        m_pControl = new TabAlgoStructureTovixSpeechEnhIccFeedbcancControl(ps, m_pOverview, m_pTabs);
        m_pTabs->addTab(m_pControl, tr("Stepsize control"));
        connect(m_pOverview, &Overview::switchToTabFeedbcancControl, this, &Frame::switchToTabFeedbcancControl);
    }
}

// Brings the page to the front without building anything. If the page was not built, a direct call
// leaves the current tab as it is.
void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc::switchToTabFeedbcancConvolution()
{
    if (m_pConvolution != nullptr)
        m_pTabs->setCurrentWidget(m_pConvolution);
}

// The page is selected by its pointer and not by a number because its position varies: adaptation
// has index 2 behind convolution, but index 1 when convolution is disabled.
void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc::switchToTabFeedbcancAdaptation()
{
    if (m_pAdaptation != nullptr)
        m_pTabs->setCurrentWidget(m_pAdaptation);
}

// Each slot tests its own page, since the three flags are independent and this page can exist
// without the other two.
void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc::switchToTabFeedbcancControl()
{
    if (m_pControl != nullptr)
        m_pTabs->setCurrentWidget(m_pControl);
}
