/*
 * Builds the GUI page of the echo and feedback estimation: a tab widget with one page for each
 * child that is switched on, and in front of them a "Main" page with the block diagram. The child
 * pages are created first, because the diagram's buttons take them as targets. The diagram and its
 * "Signal flow" box are drawn from the current fields of the module struct. A click in that box
 * runs updateOverview, which stores the processing order and swaps the main page for a newly drawn
 * one, while the child pages stay as they are.
 */
#include "gui/speechenh/icc/feedbackest/feedbackest_tab.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/feedbackest.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/icc/feedbackest/combcanc_tab.h"
#include "gui/speechenh/icc/feedbackest/echocanc_tab.h"
#include "gui/speechenh/icc/feedbackest/residual_feedback.h"

namespace
{

// Connector orientations and kinds (arrowheads), label alignments.
const int kH = 0;
const int kV = 1;
const int kFeedbackestTabUp = 0;
const int kFeedbackestTabDown = 2;
const int kFeedbackestTabRight = 6;
const int kFeedbackestTabNone = 8;
const int kTopLeft = Qt::AlignTop | Qt::AlignLeft;
const int kBottomLeft = Qt::AlignBottom | Qt::AlignLeft;
const int kFeedbackestTabTopRight = Qt::AlignTop | Qt::AlignRight;
const int kFeedbackestTabBottomRight = Qt::AlignBottom | Qt::AlignRight;

// Draws one straight piece from (x1, y1) to (x2, y2) in diagram units. The orientation must fit
// the coordinates: kH with equal y, kV with equal x. A bent path therefore takes several calls,
// with the arrowhead on its last piece.
void line(TabAlgoStructureCommonOverviewGui* p, int iOrientation, double x1, double y1, double x2, double y2,
          int iKind)
{
    p->addConnector(iOrientation, iKind, x1, y1, 0, 0, x2, y2, 0, 0, true);
}

}  // namespace

TabAlgoStructureTovixSpeechEnhIccEchoFeedback::TabAlgoStructureTovixSpeechEnhIccEchoFeedback(
    tTovixAlgCoreSpeechenhIccFeedbackest* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    if (ps->bEnabledFeedbackEstSigSel == 1 && ps->psSigSel != nullptr)
    {
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(
            this, m_pTabs, ps->psSigSel,
            {tr("Reference signals"), tr("Phone reference signals"), tr("ICC reference signals")},
            {tr("Reference signal")},
            {tr("Internal reference signal"), tr("Internal phone reference signal"),
             tr("Internal icc reference signal")});
        m_pTabs->addTab(m_pSigsel, tr("Signal selection"));
    }
    if (ps->bEnabledEchoCancellation == 1 && ps->psEchocanc != nullptr)
    {
        m_pEchocanc = new TabAlgoStructureTovixSpeechEnhIccEchoFeedbackEchocanc(ps->psEchocanc, this, m_pTabs);
        m_pTabs->addTab(m_pEchocanc, tr("Echo cancellation"));
    }
    if (ps->bEnabledFeedbackCancellation == 1 && ps->psFeedbcanc != nullptr)
    {
        m_pFeedbcanc = new TabAlgoStructureTovixSpeechEnhIccEchoFeedbackFeedbcanc(ps->psFeedbcanc, this, m_pTabs);
        m_pTabs->addTab(m_pFeedbcanc, tr("Feedback cancellation"));
    }
    if (ps->bEnabledCombinedCancellation == 1 && ps->psCombCanc != nullptr)
    {
        m_pCombCanc = new TabAlgoStructureTovixSpeechEnhIccEchoFeedbackCombCanc(ps->psCombCanc, this, m_pTabs);
        m_pTabs->addTab(m_pCombCanc, tr("Combined cancellation"));
    }
    if (ps->bEnabledEchoResidualEstimation == 1 && ps->psResidualEcho != nullptr)
    {
        m_pResidualEcho =
            new TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestEcho(ps->psResidualEcho, this, m_pTabs);
        m_pTabs->addTab(m_pResidualEcho, tr("Magnitude estimation echo"));
    }
    if (ps->bEnabledFeedbackResidualEstimation == 1 && ps->psResidualFeedback != nullptr)
    {
        m_pResidualFeedback =
            new TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback(ps->psResidualFeedback, this, m_pTabs);
        m_pTabs->addTab(m_pResidualFeedback, tr("Magnitude estimation feedback"));
    }
    // Built after the child pages, as it copies their pointers into the block table. Inserting at
    // 0 moves the child tabs one place to the right but leaves the current page selected, hence
    // the explicit switch to index 0.
    m_pOverview = buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedback::handleUpdateRequest(QString qModulePath)
{
    // Nothing on these pages is refreshed by a request; the bound controls
    // re-read their fields when the GUI refreshes them.
    (void)firstNameSection(qModulePath);
}

// Slot of every control in the signal flow box. The subtraction check boxes are bound to their
// fields and need no store here; the radio buttons are not, so their choice is written by hand.
void TabAlgoStructureTovixSpeechEnhIccEchoFeedback::updateOverview()
{
    // Has to run before buildOverview, which replaces m_pEchoFirst and reads the flag. A click on
    // "Feedback cancellation first" leaves m_pEchoFirst unchecked, so 0 is stored and the new page
    // shows feedback at x = 4 and echo at x = 6. The button exists only if both cancellers do.
    if (m_ps->bEnabledEchoCancellation && m_ps->bEnabledFeedbackCancellation && m_pEchoFirst != nullptr)
        TovixAlgCoreFieldStore(&m_ps->bProcessEchoCancellationFirst, T_BOOL(m_pEchoFirst->isChecked() ? 1 : 0));
    // The clicked control lives on the old page: the page goes when the
    // click's signal has returned, its tab at once.
    TabAlgoStructureCommonOverviewGui* pOld = m_pOverview;
    // From here on the member pointers name the new page's controls; pOld is the last handle to
    // the page that holds the sender.
    m_pOverview = buildOverview();
    if (pOld != nullptr)
    {
        // removeTab takes the page out of the tab widget without deleting it, so the deletion has
        // to be requested separately.
        m_pTabs->removeTab(m_pTabs->indexOf(pOld));
        pOld->hide();
        pOld->deleteLater();
    }
    // Removing the old page made a child tab current or left no tab at all, so the new one is put
    // back in front and selected.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}

// Returns a complete page that is not yet a tab; the caller inserts it. Blocks are one unit wide,
// with their check box directly to the right at x + 1.
TabAlgoStructureCommonOverviewGui* TabAlgoStructureTovixSpeechEnhIccEchoFeedback::buildOverview()
{
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = m_ps;
    auto* p = new TabAlgoStructureCommonOverviewGui(5, 6, m_pTabs, QString(), this, m_pTabs);
    // Switch and pointer are tested together, as the flags guard the pointer accesses further
    // down.
    const bool bSigSel = ps->bEnabledFeedbackEstSigSel && ps->psSigSel != nullptr;
    const bool bEcho = ps->bEnabledEchoCancellation && ps->psEchocanc != nullptr;
    const bool bFeedback = ps->bEnabledFeedbackCancellation && ps->psFeedbcanc != nullptr;
    const bool bCombined = ps->bEnabledCombinedCancellation && ps->psCombCanc != nullptr;
    const bool bResEcho = ps->bEnabledEchoResidualEstimation && ps->psResidualEcho != nullptr;
    const bool bResFeedback = ps->bEnabledFeedbackResidualEstimation && ps->psResidualFeedback != nullptr;
    const bool bEchoFirst = ps->bProcessEchoCancellationFirst != 0;
    // The canceller that runs first stands at x = 4, nearer to the microphone input, the other at
    // x = 6. Connectors that belong to one canceller are computed from these two values and move
    // with it.
    const double xEcho = bEchoFirst ? 4 : 6;
    const double xFeedback = bEchoFirst ? 6 : 4;

    struct tBlock
    {
        QString wide, narrow;
        bool bEnabled;
        QWidget* pTarget;
        double x, y, h;
        // Field behind the block's "On" check box; null if the child is not built.
        T_BOOL* pbActive;
    };
    // All six blocks are listed whatever is enabled, so the diagram keeps its shape; a disabled
    // one gets neither target nor field. The field's address is formed only under the child's
    // flag, since its struct pointer may be null otherwise.
    const tBlock blocks[] = {
        {tr("Signal\nselection"), tr("Sig.\nsel."), bSigSel, m_pSigsel, 0, 6, 3,
         bSigSel ? &ps->psSigSel->bActive : nullptr},
        {tr("Combined\ncancellation"), tr("Comb.\ncanc."), bCombined, m_pCombCanc, 2, 2, 3,
         bCombined ? &ps->psCombCanc->bActive : nullptr},
        {tr("Echo\ncancellation"), tr("Echo\ncanc."), bEcho, m_pEchocanc, xEcho, 2, 1,
         bEcho ? &ps->psEchocanc->bActive : nullptr},
        {tr("Feedback\ncancellation"), tr("Feedb.\ncanc."), bFeedback, m_pFeedbcanc, xFeedback, 2, 1,
         bFeedback ? &ps->psFeedbcanc->bActive : nullptr},
        {tr("Spec. magn.\nestimation"), tr("Magn.\nest."), bResEcho, m_pResidualEcho, 8, 6, 1,
         bResEcho ? &ps->psResidualEcho->bActive : nullptr},
        {tr("Spec. magn.\nestimation"), tr("Magn.\nest."), bResFeedback, m_pResidualFeedback, 8, 8, 3,
         bResFeedback ? &ps->psResidualFeedback->bActive : nullptr},
    };
    for (const tBlock& b : blocks)
    {
        p->addPushButton(p, b.wide, b.narrow, b.bEnabled, b.bEnabled ? b.pTarget : nullptr, b.x, b.y, 0, 0, 1, b.h);
        p->addCheckBox(p, b.bEnabled ? b.pbActive : nullptr, b.x + 1, b.y, 0, 0, tr("On"), QString());
    }

    // Each caption is two labels on one anchor point that differ in vertical alignment. The anchor
    // rows 0.5 and 6.7 are those of the microphone and reference lines.
    p->addLabel(tr("Microphone"), tr("Microphone"), kTopLeft, -1, 0.5, 0, 0);
    p->addLabel(tr("spectra"), tr("spectra"), kBottomLeft, -1, 0.5, 0, 0);
    p->addLabel(tr("Reference"), tr("Reference"), kTopLeft, -1, 6.7, 0, 0);
    p->addLabel(tr("spectra"), tr("spectra"), kBottomLeft, -1, 6.7, 0, 0);
    p->addLabel(tr("Enhanced"), tr("Enhanced"), kFeedbackestTabTopRight, 9.9, 0.5, 0, 0);
    p->addLabel(tr("mic. spectra"), tr("mic. spectra"), kFeedbackestTabBottomRight, 9.9, 0.5, 0, 0);
    p->addLabel(tr("Estimated res."), tr("Estimated res."), kFeedbackestTabTopRight, 9.9, 6.5, 0, 0);
    p->addLabel(tr("echo spectra"), tr("echo spectra"), kFeedbackestTabBottomRight, 9.9, 6.5, 0, 0);
    p->addLabel(tr("Estimated res."), tr("Estimated res."), kFeedbackestTabTopRight, 9.9, 8.5, 0, 0);
    p->addLabel(tr("feedb. spectra"), tr("feedb. spectra"), kFeedbackestTabBottomRight, 9.9, 8.5, 0, 0);

    // Microphone line with the two subtraction points; a canceller that
    // does not subtract is bypassed along row 0.
    const bool bEchoSubtracts = !bEcho || ps->psEchocanc->bActiveEchoSubtraction != 0;
    // A canceller that is not built counts as subtracting, which draws the plain line without a
    // bypass; the test also keeps the null struct from being read.
    const bool bFeedbackSubtracts = !bFeedback || ps->psFeedbcanc->bActiveFeedbackSubtraction != 0;
    // Translates from kind to place. With feedback first and its subtraction off, bFirstSubtracts
    // is false and the bypass appears at the first point.
    const bool bFirstSubtracts = bEchoFirst ? bEchoSubtracts : bFeedbackSubtracts;
    const bool bSecondSubtracts = bEchoFirst ? bFeedbackSubtracts : bEchoSubtracts;
    // These three pieces leave gaps at 4.8 to 5.2 and 6.8 to 7.2, which are closed below only
    // where the canceller in that place subtracts.
    line(p, kH, -1, 0.5, 4.8, 0.5, kFeedbackestTabNone);
    line(p, kH, 5.2, 0.5, 6.8, 0.5, kFeedbackestTabNone);
    line(p, kH, 7.2, 0.5, 10, 0.5, kFeedbackestTabRight);
    if (bFirstSubtracts)
        line(p, kH, 4.8, 0.5, 5.2, 0.5, kFeedbackestTabNone);
    else
    {
        // The bypass leaves at 3.5, the column of the first canceller's tap (4 - 0.5), and returns
        // at 5.2 behind the open gap. The second place does the same from 5.5 to 7.2.
        line(p, kV, 3.5, 0.5, 3.5, 0, kFeedbackestTabNone);
        line(p, kH, 3.5, 0, 5.2, 0, kFeedbackestTabNone);
        line(p, kV, 5.2, 0, 5.2, 0.5, kFeedbackestTabDown);
    }
    if (bSecondSubtracts)
        line(p, kH, 6.8, 0.5, 7.2, 0.5, kFeedbackestTabNone);
    else
    {
        line(p, kV, 5.5, 0.5, 5.5, 0, kFeedbackestTabNone);
        line(p, kH, 5.5, 0, 7.2, 0, kFeedbackestTabNone);
        line(p, kV, 7.2, 0, 7.2, 0.5, kFeedbackestTabDown);
    }
    // Microphone line to the top of the three cancellers, and the taps into
    // them.
    for (double x : {2.0, 4.0, 6.0})
    {
        line(p, kV, x + 0.5, 0.5, x + 0.5, 2, kFeedbackestTabDown);
        // The way back up meets the microphone line at x + 0.8, which is 4.8 and 6.8 for the two
        // single cancellers: exactly where the gaps begin.
        line(p, kV, x + 0.8, 2, x + 0.8, 0.5, kFeedbackestTabUp);
        line(p, kV, x - 0.5, 0.5, x - 0.5, 2.3, kFeedbackestTabNone);
        line(p, kH, x - 0.5, 2.3, x, 2.3, kFeedbackestTabRight);
    }
    // References: through the selection to the magnitude estimations, with
    // taps into the cancellers.
    line(p, kH, -1, 6.7, 0, 6.7, kFeedbackestTabRight);
    // The selection block covers rows 6 to 9, so both reference lines leave its right edge, one
    // for each magnitude estimation.
    line(p, kH, 1, 6.7, 8, 6.7, kFeedbackestTabRight);
    line(p, kH, 1, 8.7, 8, 8.7, kFeedbackestTabRight);
    line(p, kV, 1.5, 6.7, 1.5, 3.7, kFeedbackestTabNone);
    line(p, kH, 1.5, 3.7, 2, 3.7, kFeedbackestTabRight);
    // The reference taps share the column x - 0.5 with the microphone taps but stay clear of them:
    // those end at row 2.3, these come up from below and stop at 2.7. Echo branches off row 6.7,
    // feedback off row 8.7.
    const double xEchoTap = xEcho - 0.5;
    const double xFeedbackTap = xFeedback - 0.5;
    line(p, kV, xEchoTap, 6.7, xEchoTap, 2.7, kFeedbackestTabNone);
    line(p, kH, xEchoTap, 2.7, xEcho, 2.7, kFeedbackestTabRight);
    line(p, kV, xFeedbackTap, 8.7, xFeedbackTap, 2.7, kFeedbackestTabNone);
    line(p, kH, xFeedbackTap, 2.7, xFeedback, 2.7, kFeedbackestTabRight);
    // Estimates down into the magnitude estimations of their kind.
    line(p, kH, xEcho + 1, 2.5, xEcho + 1.7, 2.5, kFeedbackestTabNone);
    // The descent at x + 1.7 runs just beside the next canceller's tap: with echo first it is at
    // 5.7, the feedback tap at 5.5. It enters at row 6.3, above the reference entry at 6.7.
    line(p, kV, xEcho + 1.7, 2.5, xEcho + 1.7, 6.3, kFeedbackestTabNone);
    line(p, kH, xEcho + 1.7, 6.3, 8, 6.3, kFeedbackestTabRight);
    line(p, kH, xFeedback + 1, 2.5, xFeedback + 1.7, 2.5, kFeedbackestTabNone);
    line(p, kV, xFeedback + 1.7, 2.5, xFeedback + 1.7, 8.3, kFeedbackestTabNone);
    line(p, kH, xFeedback + 1.7, 8.3, 8, 8.3, kFeedbackestTabRight);
    line(p, kH, 3, 2.5, 3.7, 2.5, kFeedbackestTabNone);
    line(p, kV, 3.7, 2.5, 3.7, 10.7, kFeedbackestTabNone);
    // (The feedback estimation's block reaches below row 10.7: the line
    // enters its left side.)
    line(p, kH, 3.7, 10.7, 8, 10.7, kFeedbackestTabRight);
    // Out of the page.
    line(p, kH, 9, 6.5, 10, 6.5, kFeedbackestTabRight);
    line(p, kH, 9, 8.5, 10, 8.5, kFeedbackestTabRight);

    buildSignalFlow(p);
    // Both passes come after the last connector has been added, so that they cover the whole
    // diagram.
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
    return p;
}

// Fills the box with a subtraction switch for each canceller that exists and, if both do, the
// choice of order. Runs once for every page built.
void TabAlgoStructureTovixSpeechEnhIccEchoFeedback::buildSignalFlow(TabAlgoStructureCommonOverviewGui* p)
{
    tTovixAlgCoreSpeechenhIccFeedbackest* ps = m_ps;
    const bool bEcho = ps->bEnabledEchoCancellation && ps->psEchocanc != nullptr;
    const bool bFeedback = ps->bEnabledFeedbackCancellation && ps->psFeedbcanc != nullptr;
    // Beside the cancellers, between the estimates running down and the
    // output labels, there is no room for its four rows: the box stands
    // beside the diagram, on its right at the top, sized by its own layout
    // (also after a font change).
    m_pFlowBox = new QGroupBox(tr("Signal flow"), p);
    m_pFlowLayout = new QGridLayout(m_pFlowBox);
    // Row 0 stays empty as a small gap below the box title, which is why the controls start at row
    // 1.
    m_pFlowLayout->setRowMinimumHeight(0, 5);
    // On a rebuild these still point to controls of the page about to be deleted. A control that
    // is not created again must read as null, as updateOverview tests m_pEchoFirst.
    m_pEchoSubtraction = nullptr;
    m_pFeedbackSubtraction = nullptr;
    m_pEchoFirst = nullptr;
    m_pFeedbackFirst = nullptr;
    int iRow = 1;
    if (bEcho)
    {
        m_pEchoSubtraction = new TovixGuiCheckBox(tr("Echo cancellation subtraction"),
                                                  &ps->psEchocanc->bActiveEchoSubtraction, m_pFlowBox);
        m_pFlowLayout->addWidget(m_pEchoSubtraction, iRow++, 0);
        // clicked is emitted for user actions and not for setChecked, so setting a state from code
        // does not rebuild the page.
        connect(m_pEchoSubtraction, &QCheckBox::clicked, this,
                &TabAlgoStructureTovixSpeechEnhIccEchoFeedback::updateOverview);
    }
    if (bFeedback)
    {
        m_pFeedbackSubtraction = new TovixGuiCheckBox(tr("Feedback cancellation subtraction"),
                                                      &ps->psFeedbcanc->bActiveFeedbackSubtraction, m_pFlowBox);
        m_pFlowLayout->addWidget(m_pFeedbackSubtraction, iRow++, 0);
        connect(m_pFeedbackSubtraction, &QCheckBox::clicked, this,
                &TabAlgoStructureTovixSpeechEnhIccEchoFeedback::updateOverview);
    }
    if (bEcho && bFeedback)
    {
        m_pEchoFirst = new QRadioButton(tr("Echo cancellation first"), m_pFlowBox);
        m_pFeedbackFirst = new QRadioButton(tr("Feedback cancellation first"), m_pFlowBox);
        // Checking one button is enough: radio buttons with the same parent exclude each other.
        if (ps->bProcessEchoCancellationFirst)
            m_pEchoFirst->setChecked(true);
        else
            m_pFeedbackFirst->setChecked(true);
        m_pFlowLayout->addWidget(m_pEchoFirst, iRow++, 0);
        m_pFlowLayout->addWidget(m_pFeedbackFirst, iRow++, 0);
        // Only the button that was clicked emits the signal, so a change of order rebuilds the
        // page once; toggled would fire for both buttons.
        for (QRadioButton* pButton : {m_pEchoFirst, m_pFeedbackFirst})
            connect(pButton, &QRadioButton::clicked, this,
                    &TabAlgoStructureTovixSpeechEnhIccEchoFeedback::updateOverview);
    }
    // Without a canceller the box has no rows. It is hidden but still handed to the page below.
    if (!bEcho && !bFeedback)
        m_pFlowBox->hide();
    p->setSideWidget(m_pFlowBox);
}
