/*
 * Shows and edits the demodulation settings in two ways. The check box, the count of running post
 * filters and the type boxes are bound straight to the module's fields. Section count and cutoff
 * are bound to two members of the tab instead, and applyLowpass offers them to the module as a
 * pair, taking the module's values back if it refuses. The right-hand column is filled only when
 * the module converts the sample rate.
 */
#include "gui/medsigpro/mesigpro_demodulation_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/mesigpro_demodulation.h"
#include "core/runtime/shared_field.h"
#include "gui/common/biquad.h"
#include "gui/common/sampleratecon.h"

namespace
{

// Sections of a post filter offered on the tab.
const int kDemodMaxBiquadsShown = 8;
// These limits bound only what the cutoff box accepts; the module can still refuse a value inside
// them.
const float kDemodMinCutoff = 10.0f;      // Hz
const float kDemodMaxCutoff = 10000.0f;   // Hz
const int kDemodPreFilterMinHeight = 400;
// Room for the conversion page's response plot beside its parameters: below
// it the plot's title and frequency labels run into each other (a narrow
// window scrolls instead).
const int kDemodConversionMinWidth = 740;

}  // namespace

// ------------------------------------------------------ type selector

DemodulationComboBox::DemodulationComboBox(int* peDemodulationType) : m_peDemodulationType(peDemodulationType)
{
    // The position of an item is the code that gets stored, so the order must not change: "IQ
    // demodulator (phase)" is the fourth item and stands for 3.
    addItem(tr("None"));
    addItem(tr("Synchronous demodulator"));
    addItem(tr("IQ demodulator (amplitude)"));
    addItem(tr("IQ demodulator (phase)"));
    addItem(tr("Envelope demodulator"));
    // Shown before the connection: building the box writes nothing (a code
    // outside the list shows no item and stays as it is).
    setCurrentIndex(m_peDemodulationType != nullptr ? *m_peDemodulationType : -1);
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DemodulationComboBox::handleDemodType);
}

// Qt reports -1 when no item is selected; ignoring it keeps an unlisted code in the field from
// being overwritten.
void DemodulationComboBox::handleDemodType(int iIndex)
{
    // The processing thread reads the type once per frame.
    if (m_peDemodulationType != nullptr && iIndex >= 0)
        TovixAlgCoreFieldStore(m_peDemodulationType, iIndex);
}

// ------------------------------------------------------ tab

TabAlgoStructureTovixMedsigproMesigproPreproDemodulation::TabAlgoStructureTovixMedsigproMesigproPreproDemodulation(
    tTovixAlgCoreMedsigproMesigproPreproDemodulation* psDemod, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_prepro_demodulation.html")),
      m_ps(psDemod)
{
    tTovixAlgCoreMedsigproMesigproPreproDemodulation* ps = psDemod;
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    m_pScroll = new QScrollArea(this);
    // The content follows the size of the scroll area, and scroll bars appear once the minimum
    // sizes set below no longer fit.
    m_pScroll->setWidgetResizable(true);
    pOuter->addWidget(m_pScroll);
    m_pContent = new QWidget(m_pScroll);
    QGridLayout* pGrid = new QGridLayout(m_pContent);
    pGrid->setColumnStretch(0, 30);
    pGrid->setColumnStretch(1, 70);

    m_pGeneral = new QGroupBox(tr("General Parameters"), m_pContent);
    QGridLayout* g = new QGridLayout(m_pGeneral);
    m_pPreFilter = new TovixGuiCheckBox(QString(), &ps->bAntiAlias, m_pGeneral);
    g->addWidget(new QLabel(tr("Pre filter active"), m_pGeneral), 0, 0);
    g->addWidget(m_pPreFilter, 0, 1);
    // The count may go down to 0, which runs no post filter, and up to the number of cascades the
    // module has.
    m_pActivePostFilters = new TovixGuiSpinBox(&ps->iNumCascadesRun, TOVIX_SCALE_INT, ps->iFrameshift,
                                               ps->fSampleRate, 0, ps->iNumCascades, 1.0f);
    g->addWidget(new QLabel(tr("Active post filters"), m_pGeneral), 1, 0);
    g->addWidget(m_pActivePostFilters, 1, 1);

    // Copies, so that turning a box does not alter the module's fields before the filters have
    // been redesigned to match.
    m_iBiquadsShown = ps->iNumBiquads;
    m_fCutoffShown = ps->fCutoffLow;
    m_pBiquads = new TovixGuiSpinBox(&m_iBiquadsShown, TOVIX_SCALE_INT, ps->iFrameshift, ps->fSampleRate, 1,
                                     kDemodMaxBiquadsShown, 1.0f);
    g->addWidget(new QLabel(tr("Number of biquads a post filter"), m_pGeneral), 2, 0);
    g->addWidget(m_pBiquads, 2, 1);
    m_pCutoff = new TovixGuiSpinBox(&m_fCutoffShown, TOVIX_SCALE_FLOAT, ps->iFrameshift, ps->fSampleRate, kDemodMinCutoff,
                                    kDemodMaxCutoff, 1.0f);
    g->addWidget(new QLabel(tr("Cutoff frequency"), m_pGeneral), 3, 0);
    g->addWidget(m_pCutoff, 3, 1);
    // After the bound control has stored the shown value.
    connect(m_pBiquads, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double) { applyLowpass(); });
    // Both boxes lead to the same call, which passes both values; an edit of one goes out with the
    // current value of the other.
    connect(m_pCutoff, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double) { applyLowpass(); });

    // Rows 0 to 3 are taken by the controls above, so channel 0 lands in row 4 and channel 2 in
    // row 6. Each box keeps a pointer to its own array element.
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        DemodulationComboBox* pBox = new DemodulationComboBox(&ps->peDemodulationType[c]);
        g->addWidget(new QLabel(tr("Channel %1").arg(c), m_pGeneral), 4 + c, 0);
        g->addWidget(pBox, 4 + c, 1);
        m_typeBoxes << pBox;
    }
    pGrid->addWidget(m_pGeneral, 0, 0);

    // Only the in-phase converter is shown, and below it only the in-phase anti-alias filter; the
    // quadrature path gets no page here.
    if (ps->bDownsampling && ps->psSrcI != nullptr)
    {
        m_pConversionGroup = new QGroupBox(tr("Sample rate conversion"), m_pContent);
        QVBoxLayout* v = new QVBoxLayout(m_pConversionGroup);
        m_pConversion = new TabAlgoStructureTovixSampleRateConversion(ps->psSrcI, this, m_pConversionGroup);
        v->addWidget(m_pConversion);
        m_pConversionGroup->setMinimumWidth(kDemodConversionMinWidth);
        pGrid->addWidget(m_pConversionGroup, 0, 1);
    }
    // Tested apart from the converter, so either group can appear alone; this one keeps row 1 even
    // then.
    if (ps->bDownsampling && ps->psAntiAliasI != nullptr)
    {
        m_pPreFilterGroup = new QGroupBox(tr("Pre filter (SRC)"), m_pContent);
        QVBoxLayout* v = new QVBoxLayout(m_pPreFilterGroup);
        m_pPreFilterPlot = new TabAlgoStructureTovixCommonBiquadPlot(ps->psAntiAliasI, this, this,
                                                                     QStringLiteral("qrc:/res/gui_pc_common_biquad.html"));
        v->addWidget(m_pPreFilterPlot);
        m_pPreFilterGroup->setMinimumHeight(kDemodPreFilterMinHeight);
        pGrid->addWidget(m_pPreFilterGroup, 1, 1);
    }
    // rowCount() is one past the last used row, so the stretch goes to an empty row that takes the
    // spare height: row 2 with the pre-filter group, row 1 without it.
    pGrid->setRowStretch(pGrid->rowCount(), 1);
    // Done last because QScrollArea expects the widget's layout to be in place; the scroll area
    // then owns the content.
    m_pScroll->setWidget(m_pContent);
}

void TabAlgoStructureTovixMedsigproMesigproPreproDemodulation::applyLowpass()
{
    // Zero means the pair was accepted, and the boxes already show it.
    if (TovixAlgCoreMedsigproMesigproPreproDemodulationSetLowpass(m_ps, m_iBiquadsShown, m_fCutoffShown) == 0)
        return;
    // If the module keeps 2 sections and refuses 3, the member goes from 3 back to 2. Both members
    // are restored before either box is refreshed, so a valueChanged raised by a refresh would
    // pass the module's own pair and not a mixture.
    m_iBiquadsShown = m_ps->iNumBiquads;
    m_fCutoffShown = m_ps->fCutoffLow;
    m_pBiquads->updateValue();
    m_pCutoff->updateValue();
}
