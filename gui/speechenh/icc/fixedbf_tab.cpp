/*
 * Builds the page as a tab widget in a fixed order: first the signal selection and beamformer
 * pages, each only if its enable switch is set and its struct exists, then the block diagram,
 * which is inserted in front of them. The diagram comes last because its buttons take the pointers
 * of the two pages, and these stay null for a page that was not built. Both steps test the same
 * pair of conditions, so a change to one has to be made in the other as well.
 */
#include "gui/speechenh/icc/fixedbf_tab.h"

#include <QStringList>

#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/preproc_fixedbf.h"
#include "gui/common/beamform_fixedbf.h"
#include "gui/common/sigsel.h"

namespace
{

constexpr int kFixedbfTabArrowRight = 6;
constexpr int kFixedbfTabTop = Qt::AlignTop;
constexpr int kFixedbfTabBottom = Qt::AlignBottom;
constexpr int kFixedbfTabTopRight = Qt::AlignTop | Qt::AlignRight;
constexpr int kFixedbfTabBottomRight = Qt::AlignBottom | Qt::AlignRight;

}  // namespace

TabAlgoStructureTovixSpeechEnhIccPreProcFixedbf::TabAlgoStructureTovixSpeechEnhIccPreProcFixedbf(
    tTovixAlgCoreSpeechenhIccFixedbf* psFixedbf, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_preproc_fixedbf_gui_overview.html")),
      m_psFixedbf(psFixedbf)
{
    m_pTabs = new TovixTabWidget(this);
    if (psFixedbf->bEnabledFixedbfSigSel && psFixedbf->psSigSel != nullptr)
    {
        QStringList groups, channels;
        for (int i = 0; i < psFixedbf->iNumArrays; ++i)
        {
            // Array numbers in the titles start at 0: with iNumArrays = 2 the groups are "array 0"
            // and "array 1". Both lists grow together, so group i and output label i belong to the
            // same array.
            groups << tr("Microphone signals array %1").arg(i);
            channels << tr("Microphone signals out");
        }
        const QStringList inputs = {tr("Microphone signal in")};
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(this, this, psFixedbf->psSigSel, groups, inputs, channels);
        m_pTabs->addTab(m_pSigsel, tr("Signal selection"));
    }
    if (psFixedbf->bEnabledFixedbfBeamform && psFixedbf->psBeamformer != nullptr)
    {
        m_pBeamformer = new TabAlgoStructureTovixCommonBeamformFixedbf(psFixedbf->psBeamformer, this, nullptr);
        m_pTabs->addTab(m_pBeamformer, tr("Fixed beamformer"));
    }
    // Must follow the two blocks above, since it reads m_pSigsel and m_pBeamformer.
    buildMainPage();
    m_pTabs->insertTab(0, m_pMain, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}

void TabAlgoStructureTovixSpeechEnhIccPreProcFixedbf::buildMainPage()
{
    tTovixAlgCoreSpeechenhIccFixedbf* F = m_psFixedbf;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(2, 2, m_pTabs, QString(), this,
                                                                                 nullptr);
    m_pMain = o;
    const bool bSigsel = F->bEnabledFixedbfSigSel && F->psSigSel != nullptr;
    const bool bBeam = F->bEnabledFixedbfBeamform && F->psBeamformer != nullptr;
    o->addPushButton(o, tr("Signal\nselection"), tr("Signal\nsel."), bSigsel, m_pSigsel, 0, 0, 0, 0, 1, 1);
    // The condition is tested before psSigSel is dereferenced. Without the part the box gets a
    // null pointer instead of the address of bActive and is disabled.
    o->addCheckBox(o, bSigsel ? &F->psSigSel->bActive : nullptr, 1, 0, 0, 0, tr("On"), QString())
        ->setEnabled(bSigsel);
    o->addPushButton(o, tr("Fixed\nbeamformer"), tr("Fixed\nbeam."), bBeam, m_pBeamformer, 2, 0, 0, 0, 1, 1);
    o->addCheckBox(o, bBeam ? &F->psBeamformer->bActive : nullptr, 3, 0, 0, 0, tr("On"), QString())
        ->setEnabled(bBeam);
    // The blocks sit at positions 0 to 3; the connectors bridge -1 to 0, 1 to 2 and 3 to 4.
    o->addConnector(0, kFixedbfTabArrowRight, -1, 0.5, 0, 0, 0, 0.5, 0, 0, true);
    o->addConnector(0, kFixedbfTabArrowRight, 1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    o->addConnector(0, kFixedbfTabArrowRight, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    o->addLabel(tr("Microphone"), tr("Mic."), kFixedbfTabTop, -1, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spec."), kFixedbfTabBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Beamformer"), tr("Beam."), kFixedbfTabTopRight, 4, 0.5, 0, 0);
    o->addLabel(tr("output spectra"), tr("spec."), kFixedbfTabBottomRight, 4, 0.5, 0, 0);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
