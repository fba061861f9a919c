/*
 * Builds the R-wave detection pages and the block diagram that links them. The selector's
 * constructor creates a page for each child that is enabled and present, then draws the diagram,
 * whose buttons receive the page pointers, and puts it in front as the main tab. Spin boxes and
 * check boxes are given the addresses of fields in the detector structs, so no slot here carries
 * values. The page pointers stay null for absent children, and the diagram relies on that.
 */
#include "gui/medsigpro/cardio_rwavdet_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/scroll_page.h"
#include "core/medsigpro/cardio_rwavdet.h"
#include "gui/common/sigsel.h"

namespace
{

// The frame of both detector pages: a resizable scroll area filling the tab,
// its inner widget's grid holding the group box at the top.
QGroupBox* detectorFrame(QWidget* pTab, const QString& title, QScrollArea** ppScroll, QWidget** ppInner)
{
    // Has to come first: it fills *ppInner, which the group box below takes as its parent, and
    // returns the grid for that box.
    QGridLayout* pGrid = scrollGridPage(pTab, ppInner, ppScroll);
    QGroupBox* pGroup = new QGroupBox(title, *ppInner);
    pGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pGrid->addWidget(pGroup, 0, 0, Qt::AlignTop);
    return pGroup;
}

TovixGuiSpinBox* floatBox(T_FLOAT* pf, int iDecimals, float fStep)
{
    TovixGuiSpinBox* p = new TovixGuiSpinBox(pf, TOVIX_SCALE_FLOAT, 0, 0.0f, 0.0f, 100.0f, fStep);
    // The decimals are set before the value is loaded, so that small coefficients appear with
    // their full number of places. The box has no parent yet; adding it to the group's grid gives
    // it one.
    p->setDecimals(iDecimals);
    p->updateValue();
    return p;
}

}  // namespace

TabAlgoStructureTovixRwavdetThresh::TabAlgoStructureTovixRwavdetThresh(tTovixAlgCoreCardioRwavdetThresh* psThresh,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_sigana_ecgrwavedet_thresh.html"))
{
    // The frame call also sets m_pScroll and m_pInner through the addresses passed.
    m_pGroup = detectorFrame(this, tr("Threshold parameters"), &m_pScroll, &m_pInner);
    QGridLayout* g = new QGridLayout(m_pGroup);
    // Two decimals with a step of 1: the arrows move in whole units, while finer values can be
    // typed.
    TovixGuiSpinBox* pBox = floatBox(&psThresh->fThreshold, 2, 1.0f);
    g->addWidget(new QLabel(tr("Threshold:"), m_pGroup), 0, 0);
    g->addWidget(pBox, 0, 1);
    m_spinBoxes.append(pBox);
}

TabAlgoStructureTovixRwavdetAdaptthresh::TabAlgoStructureTovixRwavdetAdaptthresh(
    tTovixAlgCoreCardioRwavdetAdaptthresh* psAdapt, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_sigana_ecgrwavedet_adaptthresh.html"))
{
    tTovixAlgCoreCardioRwavdetAdaptthresh* ps = psAdapt;
    m_pGroup = detectorFrame(this, tr("Adaptive threshold parameters"), &m_pScroll, &m_pInner);
    QGridLayout* g = new QGridLayout(m_pGroup);
    struct Row
    {
        // Held untranslated. QT_TR_NOOP marks the text for the translation tools, and tr turns it
        // into the user's language when the label is made.
        const char* pcLabel;
        T_FLOAT* pf;
        int iDecimals;
        float fStep;
    };
    // The row order sets both the grid rows and the order of spinBoxes(), so inserting or moving a
    // row changes the index by which callers find a box.
    const Row aRows[] = {
        {QT_TR_NOOP("Signal maximum to threshold factor:"), &ps->fSignalMaxToThresholdFactor, 4, 0.0001f},
        {QT_TR_NOOP("Coefficient of the falling IIR threshold filter a1:"),
         &ps->fFallingAdaptiveThresholdIIRFilter_a1, 6, 0.000001f},
        {QT_TR_NOOP("Coefficient of the falling IIR threshold filter b0:"),
         &ps->fFallingAdaptiveThresholdIIRFilter_b0, 6, 0.000001f},
        {QT_TR_NOOP("Coefficient of the rising IIR threshold filter a1:"), &ps->fRisingAdaptiveThresholdIIRFilter_a1,
         6, 0.000001f},
        {QT_TR_NOOP("Coefficient of the rising IIR threshold filter b0:"), &ps->fRisingAdaptiveThresholdIIRFilter_b0,
         6, 0.000001f},
        {QT_TR_NOOP("Delay in s:"), &ps->fDelayInSec, 4, 0.001f},
        {QT_TR_NOOP("Minimum distance between R waves in s:"), &ps->fMinDistBetweenRWavesInSec, 4, 0.0001f},
    };
    int r = 0;
    for (const Row& row : aRows)
    {
        TovixGuiSpinBox* pBox = floatBox(row.pf, row.iDecimals, row.fStep);
        g->addWidget(new QLabel(tr(row.pcLabel), m_pGroup), r, 0);
        g->addWidget(pBox, r, 1);
        m_spinBoxes.append(pBox);
        ++r;
    }
    // After the loop r equals the number of table rows, 7, so the check box lands on the grid row
    // right below the last parameter.
    m_pPeak = new TovixGuiCheckBox(QString(), &ps->bPeakDetectionEnabled, m_pGroup);
    g->addWidget(new QLabel(tr("Peak searching enabled:"), m_pGroup), r, 0);
    g->addWidget(m_pPeak, r, 1);
}

TabAlgoStructureTovixRwavdet::TabAlgoStructureTovixRwavdet(tTovixAlgCoreCardioRwavdet* psRwavdet,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_sigana_ecgrwavedet_overview.html")),
      m_ps(psRwavdet)
{
    tTovixAlgCoreCardioRwavdet* ps = psRwavdet;
    m_pTabs = new TovixTabWidget(this);
    // Both the flag and the pointer are tested, because the page is built from the child's struct.
    // The two blocks below follow the same pattern.
    if (ps->bEcgrwavedetThreshEnabled && ps->psThresh != nullptr)
    {
        // The page gets this widget as its Tovix parent but no Qt parent; adding it to the tab
        // widget provides that.
        m_pThresh = new TabAlgoStructureTovixRwavdetThresh(ps->psThresh, this, nullptr);
        m_pTabs->addTab(m_pThresh, tr("Threshold"));
    }
    if (ps->bEcgrwavedetAdaptthreshEnabled && ps->psAdaptthresh != nullptr)
    {
        m_pAdapt = new TabAlgoStructureTovixRwavdetAdaptthresh(ps->psAdaptthresh, this, nullptr);
        m_pTabs->addTab(m_pAdapt, tr("Adaptive threshold"));
    }
    if (ps->bSigselEnabled && ps->psSigsel != nullptr)
    {
        // The four inputs are listed detector by detector, each with its R wave signal before its
        // ECG signal. The two outputs keep the same order.
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(
            this, nullptr, ps->psSigsel,
            {tr("Output R wave signal selection"), tr("Output ECG signal selection")},
            {tr("Threshold R wave signal"), tr("Threshold ECG signal"), tr("Adaptive threshold R wave signal"),
             tr("Adaptive threshold ECG signal")},
            {tr("Output R wave signal"), tr("Output ECG signal")});
        m_pTabs->addTab(m_pSigsel, tr("Signal selection"));
    }
    // Runs after the pages are made, since the diagram takes their pointers as they are at this
    // moment. Drawn earlier, its buttons would get null pages.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    // Needed because inserting a tab in front does not select it when another page was added
    // before and is already current.
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixRwavdet::buildOverview()
{
    tTovixAlgCoreCardioRwavdet* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(2, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    const int iTop = Qt::AlignTop | Qt::AlignHCenter;
    const int iBottom = Qt::AlignBottom | Qt::AlignHCenter;
    o->addLabel(tr("Preprocessed ECG"), tr("Preproc. ECG"), iTop, -1, 0.5, 0, 0);
    o->addLabel(tr("input signal"), tr("i. sig."), iBottom, -1, 0.5, 0, 0);
    // The input line runs along row 0.5 from column -1 to column 0, where the threshold block
    // begins.
    o->addConnector(0, 6, -1, 0.5, 0, 0, 0, 0.5, 0, 0, true);
    // The branch to the adaptive detector leaves the input line in the gap
    // before the blocks and enters the block level with its first row.
    o->addConnector(1, 8, -0.5, 0.5, 0, 0, -0.5, 4.5, 0, 0, true);
    // Last piece of the branch: it left the input line at column -0.5, went down from row 0.5 to
    // 4.5, and now reaches column 0. Row 4.5 is the adaptive block's first row, 4, plus the same
    // half row as at the upper block.
    o->addConnector(0, 6, -0.5, 4.5, 0, 0, 0, 4.5, 0, 0, true);
    // These are the constructor's conditions again, so each flag is true exactly when the matching
    // page exists. Change them in both places together.
    const bool bThresh = ps->bEcgrwavedetThreshEnabled && ps->psThresh != nullptr;
    const bool bAdapt = ps->bEcgrwavedetAdaptthreshEnabled && ps->psAdaptthresh != nullptr;
    const bool bSigsel = ps->bSigselEnabled && ps->psSigsel != nullptr;
    o->addPushButton(o, tr("Threshold"), tr("Thr."), bThresh, m_pThresh, 0, 0, 0, 0, 1, 3);
    // The address is formed only when the child exists, since taking it through a null pointer is
    // not allowed. An absent child gets nullptr, and its block is still placed in the diagram.
    o->addCheckBox(o, bThresh ? &ps->psThresh->bActive : nullptr, 1, 0, 0, 0, tr("On"), QString());
    o->addPushButton(o, tr("Adaptive\nthreshold"), tr("Adapt.\nThr."), bAdapt, m_pAdapt, 0, 4, 0, 0, 1, 3);
    o->addCheckBox(o, bAdapt ? &ps->psAdaptthresh->bActive : nullptr, 1, 4, 0, 0, tr("On"), QString());
    // Two lines leave each detector: rows 0.5 and 2.5 from the block starting at row 0, rows 4.5
    // and 6.5 from the one starting at row 4. The selection block's height of 7 takes in all four.
    for (double r : {0.5, 2.5, 4.5, 6.5})
        o->addConnector(0, 6, 1, r, 0, 0, 2, r, 0, 0, true);
    o->addPushButton(o, tr("Signal\nselection"), tr("sig.\nsel."), bSigsel, m_pSigsel, 2, 0, 0, 0, 1, 7);
    o->addCheckBox(o, bSigsel ? &ps->psSigsel->bActive : nullptr, 3, 0, 0, 0, tr("On"), QString());
    // The two outputs leave the selection block on rows 0.5 and 2.5, level with the upper
    // detector's lines. Moving one means changing its two labels and its connector together.
    o->addLabel(tr("Detected R waves"), tr("Det. R waves"), Qt::AlignTop | Qt::AlignRight, 3.9, 0.5, 0, 0);
    o->addLabel(tr("output signal"), tr("o. sig."), Qt::AlignBottom | Qt::AlignRight, 3.9, 0.5, 0, 0);
    o->addConnector(0, 6, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    o->addLabel(tr("Delayed ECG"), tr("Del. ECG"), Qt::AlignTop | Qt::AlignRight, 3.9, 2.5, 0, 0);
    o->addLabel(tr("output signal"), tr("o. sig."), Qt::AlignBottom | Qt::AlignRight, 3.9, 2.5, 0, 0);
    o->addConnector(0, 6, 3, 2.5, 0, 0, 4, 2.5, 0, 0, true);
    // Both updates come after the last connector has been added, so that they cover the whole
    // diagram.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
