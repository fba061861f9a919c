/*
 * Builds the settings pages of the Parkinson chain, with controls bound directly to fields of the
 * core structs. The pre-processing and signal analysis tabs first make a page for each sub-module
 * that is enabled and exists, then draw a block diagram linked to these pages. That order matters,
 * since a page pointer that is still null leaves its block disabled and without an "On" box. The
 * gain correction and recording pages share the helpers for a scrolled group and a bound spin box.
 */
#include "gui/medsigpro/logo/parkchain_tab.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/distmeas.h"
#include "core/common/filterbank_analysis.h"
#include "core/medsigpro/logo/parkpreproc.h"
#include "core/medsigpro/logo/parkrec.h"
#include "core/common/pitchest.h"
#include "core/medsigpro/logo/parksigana.h"
#include "gui/common/distmeas.h"
#include "gui/common/filterbank.h"
#include "gui/common/pitchest.h"
#include "gui/common/spectralwgt.h"
#include "gui/medsigpro/logo/park_overview.h"

namespace
{

// A scroll area filling the page, holding a group box with a grid of rows.
QGridLayout* parkScrolledGroup(TovixWidget* pTab, const QString& title, QScrollArea** ppScroll, QGroupBox** ppGroup)
{
    // The layout is installed on the tab itself, so call this once per tab, before the tab has
    // another layout. ppScroll must not be null; ppGroup may be.
    auto* pOuter = new QVBoxLayout(pTab);
    auto* pScroll = new QScrollArea(pTab);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    auto* pInner = new QWidget;
    auto* pColumn = new QVBoxLayout(pInner);
    auto* pGroup = new QGroupBox(title, pInner);
    auto* pGrid = new QGridLayout(pGroup);
    pColumn->addWidget(pGroup);
    pColumn->addStretch(1);
    // Comes after the inner layout is set up, as QScrollArea requires. It also takes ownership of
    // pInner, which was made without a parent.
    pScroll->setWidget(pInner);
    *ppScroll = pScroll;
    if (ppGroup != nullptr)
        *ppGroup = pGroup;
    return pGrid;
}

// The spin box has no parent on return; adding it to the group's grid gives it one. It is bound to
// pf, which must therefore stay valid as long as the box.
TovixGuiSpinBox* parkSpinBox(float* pf, float fMin, float fMax, float fStep, int iDecimals)
{
    // Decimals first: the range and the bound value are not rounded to two.
    auto* p = new TovixGuiSpinBox(pf, TOVIX_SCALE_FLOAT, 0, 0.0f, fMin, fMax, fStep);
    p->setDecimals(iDecimals);
    // The constructor was given the same range, but ran before the decimals were set. As a double,
    // 0.6f lies slightly above 0.6; QDoubleSpinBox rounds its range to the decimals, so with two
    // of them it ends at 0.60.
    p->setRange(double(fMin), double(fMax));
    p->updateValue();
    return p;
}

}  // namespace

// ------------------------------------------------------------ gain correction

TabAlgoStructureTovixLogoParkPreprocGaincorr::TabAlgoStructureTovixLogoParkPreprocGaincorr(
    tTovixAlgCoreLogoParkPreprocGaincorr* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_medsigpro_parksigpro_preprocessing_gaincorrection.html")),
      m_ps(ps)
{
    QGridLayout* pGrid = parkScrolledGroup(this, tr("Gain correction"), &m_pScroll, nullptr);
    m_pReference = parkSpinBox(&ps->fDistToClosestMicRef, 0.0f, 0.6f, 0.01f, 2);
    // Up to 20 dB per frame.  Two decimals, so that the range's end (13781.25
    // dB/s at 64 samples and 44.1 kHz) is kept exactly.
    const float fMaxSmooth = ps->iFrameshift > 0 ? 20.0f * ps->fSampleRate / float(ps->iFrameshift) : 0.0f;
    // The limit is 20 dB times the frame rate: 16 kHz with 128 samples makes 125 frames per second
    // and so 2500 dB/s. A frame shift of 0 or less skips the division and leaves a range of 0 to
    // 0.
    m_pSmoothing = parkSpinBox(&ps->fGainCorrectionSmooth, 0.0f, fMaxSmooth, 0.5f, 2);
    QWidget* pGroup = pGrid->parentWidget();
    pGrid->addWidget(new QLabel(tr("Reference distance value in m"), pGroup), 0, 0);
    pGrid->addWidget(m_pReference, 0, 1);
    pGrid->addWidget(new QLabel(tr("Gain correction smooth in dB/s"), pGroup), 1, 0);
    pGrid->addWidget(m_pSmoothing, 1, 1);
}

// ------------------------------------------------------------- pre-processing

TabAlgoStructureTovixLogoParkPreproc::TabAlgoStructureTovixLogoParkPreproc(tTovixAlgCoreLogoParkPreproc* ps,
                                                                           TovixWidget* pParentTovixWidget,
                                                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_medsigpro_parksigpro_preprocessing.html")),
      m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    if (ps->bDistMeasEnabled && ps->psDistmeas != nullptr)
    {
        m_pDistmeas = new TabAlgoStructureTovixCommonDistmeas(ps->psDistmeas, this, nullptr);
        m_pTabs->addTab(m_pDistmeas, tr("Localization"));
    }
    if (ps->bGainCorrEnabled && ps->psGaincorr != nullptr)
    {
        m_pGaincorr = new TabAlgoStructureTovixLogoParkPreprocGaincorr(ps->psGaincorr, this, nullptr);
        m_pTabs->addTab(m_pGaincorr, tr("Gain correction"));
    }
    auto* o = new TabAlgoStructureCommonOverviewGui(3, 1, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    locOverviewLabels(o, tr("Microphone"), tr("Microphone"), tr("signals"), tr("sig."), -1, 0.5);
    // Testing the page pointer also covers the dereference, because the page is made only when
    // psDistmeas is not null. Without a page, the flag's address is null as well.
    parkOverviewBlock(o, tr("Localization"), tr("Loc."), m_pDistmeas,
                      m_pDistmeas != nullptr ? &ps->psDistmeas->bActive : nullptr, 0, 0);
    parkOverviewBlock(o, tr("Gain\ncorrection"), tr("Gain\ncorr."), m_pGaincorr,
                      m_pGaincorr != nullptr ? &ps->psGaincorr->bActive : nullptr, 2, 0);
    locOverviewLabels(o, tr("Gain corrected"), tr("Gain corr."), tr("microphone signal"), tr("mic. sig."), 4.5, 0.5);
    // Blocks are 1 wide and 1 high, so y = 0.5 is the middle of row 0. The arrow from 1 to 2 runs
    // from the right edge of the first block to the left edge of the second.
    locOverviewArrow(o, -1, 0.5, 0, 0.5);
    locOverviewArrow(o, 1, 0.5, 2, 0.5);
    locOverviewArrow(o, 3, 0.5, 4, 0.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    // QTabWidget makes the first page added the current one and keeps it current when another is
    // inserted before it, hence the explicit selection.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// --------------------------------------------------------------- A-weighting

TabAlgoStructureTovixLogoParkSiganaAweight::TabAlgoStructureTovixLogoParkSiganaAweight(
    tTovixAlgCoreLogoParkSiganaAweight* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_parksigpro_sigana_aweight.html")),
      m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    // There is no diagram at this level: with the weighting off or absent, the tab widget stays
    // empty.
    if (ps->bSpectralWeightingEnabled && ps->psSpectralwgt != nullptr)
    {
        m_pSpectralwgt = new TabAlgostructTovixCommonSpectralwgt(ps->psSpectralwgt, ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pSpectralwgt, tr("Spectral weighting"));
    }
}

// ----------------------------------------------------------- signal analysis

TabAlgoStructureTovixLogoParkSigana::TabAlgoStructureTovixLogoParkSigana(tTovixAlgCoreLogoParkSigana* ps,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_parksigpro_sigana.html")),
      m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    if (ps->bFbanaEnabled && ps->psFbAna != nullptr)
    {
        m_pFbAna = new TabAlgoStructureTovixCommonFilterbank(ps->psFbAna, ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pFbAna, tr("Analysis Filterbank"));
    }
    if (ps->bPitchEstimationEnabled && ps->psPitchest != nullptr)
    {
        m_pPitch = new TabAlgoStructureTovixCommonPitchest(ps->psPitchest, this, nullptr);
        m_pTabs->addTab(m_pPitch, tr("Pitch Estimation"));
    }
    if (ps->bAWeightingEnabled && ps->psAweight != nullptr)
    {
        m_pAweight = new TabAlgoStructureTovixLogoParkSiganaAweight(ps->psAweight, this, nullptr);
        m_pTabs->addTab(m_pAweight, tr("A-Weighting"));
    }
    auto* o = new TabAlgoStructureCommonOverviewGui(3, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    locOverviewLabels(o, tr("Microphone"), tr("Mic."), tr("signals"), tr("sig."), -1, 2.5);
    parkOverviewBlock(o, tr("Pitch\nestimation"), tr("Pitch\nest."), m_pPitch,
                      m_pPitch != nullptr ? &ps->psPitchest->bActive : nullptr, 1, 0);
    parkOverviewBlock(o, tr("Analysis\nfilterbank"), tr("Fb.\nana."), m_pFbAna,
                      m_pFbAna != nullptr ? &ps->psFbAna->bActive : nullptr, 1, 2);
    // The block labelled as level estimation opens the A-weighting page and switches that module's
    // active flag.
    parkOverviewBlock(o, tr("Level\nestimation"), tr("Lev.\nest."), m_pAweight,
                      m_pAweight != nullptr ? &ps->psAweight->bActive : nullptr, 1, 4);
    // The microphone signal splits to the three analyses.
    locOverviewLine(o, -1, 2.5, 0.5, 2.5);
    // The blocks in rows 0, 2 and 4 have their middles at 0.5, 2.5 and 4.5. The vertical line
    // spans the first to the last of these, and the arrows branch off it at each.
    locOverviewLine(o, 0.5, 0.5, 0.5, 4.5);
    for (double y : {0.5, 2.5, 4.5})
        locOverviewArrow(o, 0.5, y, 1, y);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// ----------------------------------------------------------------- recording

TabAlgoStructureTovixLogoParkRec::TabAlgoStructureTovixLogoParkRec(tTovixAlgCoreLogoParkRec* ps,
                                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_parksigpro_rec.html")),
      m_ps(ps)
{
    // The group box is kept, unlike in the gain correction, because startProcessing and
    // stopProcessing switch it.
    QGridLayout* pGrid = parkScrolledGroup(this, tr("Recording parameters"), &m_pScroll, &m_pGroup);
    m_pLength = parkSpinBox(&ps->fMaxRecLengthInMin, 0.5f, 20.0f, 0.5f, 1);
    pGrid->addWidget(new QLabel(tr("Maximum recording length in min:"), m_pGroup), 0, 0);
    pGrid->addWidget(m_pLength, 0, 1);
}

// Disabling the group box disables its label and spin box too, while the scroll area around it
// stays usable. The length cannot be edited on this page until stopProcessing.
void TabAlgoStructureTovixLogoParkRec::startProcessing()
{
    m_pGroup->setEnabled(false);
}

// Starts are not counted: one call unlocks the group, however many starts came before.
void TabAlgoStructureTovixLogoParkRec::stopProcessing()
{
    m_pGroup->setEnabled(true);
}
