/*
 * Builds three scrollable parameter pages for the decorrelation: noise estimation, noise
 * generation and nonlinear processing. Each constructor first lays a scroll area over its page
 * through scrollGrid(). The first two then fill the grid with controls, most of which are given
 * the address of a field in the core struct; the masking type instead goes through a slot. Those
 * structs are not copied, so they must outlive the pages.
 */
#include "gui/speechenh/icc/splittereq/decorr_branch_pages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/scroll_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/decorr.h"
#include "gui/common/noiseest_basic.h"

namespace
{
// A resizable scroll area filling the page, with a grid inside.
QGridLayout* scrollGrid(QWidget* pPage)
{
    QWidget* pContent = nullptr;
    QGridLayout* pGrid = scrollFrame<QVBoxLayout, QGridLayout>(pPage, &pContent);
    return pGrid;
}
}  // namespace

// ------------------------------------------------------------ noise estimation

TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseest::TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseest(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* psVad, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_decorrelation_noiseest.html")),
      m_psVad(psVad)
{
    QGridLayout* pGrid = scrollGrid(this);
    // The estimator's page stays hidden; only its time-constant group is
    // placed here (the group's controls stay connected to that page).
    m_pEstimator = new TabAlgoStructureTovixCommonNoiseestBasic(psVad->psNoiseEst, this, this);
    // A child that is not hidden explicitly would appear together with this page. It has to stay
    // alive, since the borrowed group's controls still work through it.
    m_pEstimator->hide();
    m_pTimeConst = m_pEstimator->getGroupBoxTimeConst();
    // Taken out of its old layout first, so that only one layout manages the group's geometry.
    // removeWidget() leaves the parent unchanged; adding the group to pGrid gives it the new one,
    // which is why it is visible although the estimator's page is hidden.
    if (QWidget* pOwner = m_pTimeConst->parentWidget())
        if (pOwner->layout() != nullptr)
            pOwner->layout()->removeWidget(m_pTimeConst);
    m_pTimeConst->setTitle(tr("Noise estimation"));
    pGrid->addWidget(m_pTimeConst, 0, 0, 1, 2);

    QGroupBox* pVad = new QGroupBox(tr("Voice activity detection"));
    QGridLayout* pVadGrid = new QGridLayout(pVad);
    m_pMinimumSnr = new TovixGuiSpinBox(&psVad->fMinimumSnr, TOVIX_SCALE_AMPLITUDE_DB, psVad->iFrameshift,
                                        psVad->fSampleRate, -30.0f, 30.0f, 1.0f);
    // The limit has to be set before fitToMaximumSize(), which works from it.
    m_pMinimumSnr->setMaximumWidth(60);
    // Within that width the box shows its value in a smaller font.
    fitToMaximumSize(m_pMinimumSnr);
    pVadGrid->addWidget(m_pMinimumSnr, 0, 0);
    pVadGrid->addWidget(new QLabel(tr("Minium SNR")), 0, 1);
    pGrid->addWidget(pVad, 1, 0, 1, 2);
    // The empty row 2 takes the spare height, which keeps both groups at the top.
    pGrid->setRowStretch(2, 1);
    pGrid->setColumnStretch(1, 1);
}

// ------------------------------------------------------------ noise generation

TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseGen::TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseGen(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* psNoisegen, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_decorrelation_noisegen.html")),
      m_psNoisegen(psNoisegen)
{
    QGridLayout* pGrid = scrollGrid(this);
    QGroupBox* pGroup = new QGroupBox(tr("Parameters"));
    QGridLayout* g = new QGridLayout(pGroup);
    m_pMaskingType = new QComboBox();
    // The position in this list is the stored value of eMaskingType: choosing the third entry
    // stores 2. Inserting or reordering entries changes what existing settings select.
    m_pMaskingType->addItems({tr("Fixed noise level"), tr("Adapt to signal level"), tr("Adapt to background noise"),
                              tr("Perceptual entropy-based")});
    // Set after the items exist, as an empty combo box has no index to select, and before the
    // connection, so that showing the current type does not store it again.
    m_pMaskingType->setCurrentIndex(psNoisegen->eMaskingType);
    g->addWidget(m_pMaskingType, 0, 0, 1, 2);
    connect(m_pMaskingType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseGen::readSpinBoxMaksingType);
    g->setRowMinimumHeight(1, 10);
    // Same order as the masking types, so m_apLevels[i] holds the level for type i. The boxes are
    // not tied to the selection: all four can be edited whichever type is chosen.
    const struct
    {
        const char* pcTitle;
        const char* pcUnit;
        T_FLOAT* pfLevel;
        float fMin, fMax;
    } aLevels[4] = {
        {"Fixed noise level", "Fixed noise level (dB)", &psNoisegen->fFixedNoiseLevel, -80.0f, 50.0f},
        {"Adapt to signal level", "Overestimation (dB)", &psNoisegen->fOverestSignal, -50.0f, 50.0f},
        {"Adapt to background noise", "Overestimation (dB)", &psNoisegen->fOverestNoise, -50.0f, 50.0f},
        {"Perceptual entropy-based", "Overestimation (dB)", &psNoisegen->fOverestPe, -80.0f, 50.0f},
    };
    // Each level uses two rows, the title and below it the box with its unit: i = 0 takes rows 2
    // and 3, i = 3 takes rows 8 and 9. Row 0 holds the type and row 1 is the gap.
    for (int i = 0; i < 4; ++i)
    {
        g->addWidget(new QLabel(tr(aLevels[i].pcTitle)), 2 + 2 * i, 0, 1, 2);
        m_apLevels[i] = new TovixGuiSpinBox(aLevels[i].pfLevel, TOVIX_SCALE_AMPLITUDE_DB, psNoisegen->iFrameshift,
                                            psNoisegen->fSampleRate, aLevels[i].fMin, aLevels[i].fMax, 1.0f);
        g->addWidget(m_apLevels[i], 3 + 2 * i, 0);
        g->addWidget(new QLabel(tr(aLevels[i].pcUnit)), 3 + 2 * i, 1);
    }
    pGrid->addWidget(pGroup, 0, 0);
    pGrid->setRowStretch(1, 1);
    pGrid->setColumnStretch(1, 1);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNoiseGen::readSpinBoxMaksingType(int iIdx)
{
    // A combo box reports -1 when nothing is selected; the field then keeps its last type.
    if (iIdx >= 0)
        TovixAlgCoreFieldStore(&m_psNoisegen->eMaskingType, iIdx);
}

// ---------------------------------------------------------- nonlinear processing

TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNonlin::TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNonlin(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* psNonlin, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_decorrelation_nonlin.html")),
      m_psNonlin(psNonlin)
{
    scrollGrid(this);
}

// Swallows the double click: the base class is not called and the event stays accepted, so Qt does
// not pass it on to the parent widget.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrNonlin::mouseDoubleClickEvent(QMouseEvent* pmEvent)
{
    (void)pmEvent;
}
