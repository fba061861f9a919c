/*
 * Keeps a block diagram and up to four sub-pages in line with the switches of one ambiance signals
 * record. updateSubPages settles which page pointers are set, and buildOverview draws a block for
 * each of the four parts from those pointers. A refresh repeats the first step and then updates
 * the existing blocks by number, so the order in which the blocks were added has to match the
 * numbers used there.
 */
#include "gui/ambsim/ambsig_tab.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/ambsim/ambsig.h"
#include "gui/ambsim/ambsim_blocks.h"
#include "gui/common/filterbank.h"
#include "gui/common/wavreader.h"

namespace
{

const char* const kWavreaderInfo = "qrc:/res/gui_pc_common_wavreader.html";

}  // namespace

TabAlgstructAmbsimAmbsig::TabAlgstructAmbsimAmbsig(tTovixAlgCoreAmbsimAmbsig* psAmbsig,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_ambsig_overview.html")),
      m_psAmbsig(psAmbsig)
{
    // Sub-pages come before the diagram, whose blocks take the page pointers. Main is then
    // inserted in front and selected explicitly, since a tab inserted ahead of the current one
    // does not become current by itself.
    m_pTabs = new TovixTabWidget(this);
    updateSubPages();
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Runs at construction and on each refresh. The helper gets the address of the page pointer, so it
// can change the member, and a lambda, so that building a page from the record's pointer is left
// to its decision.
void TabAlgstructAmbsimAmbsig::updateSubPages()
{
    tTovixAlgCoreAmbsimAmbsig* ps = m_psAmbsig;
    const QString info = QString::fromLatin1(kWavreaderInfo);
    updateAmbsimSubPage(m_pTabs, &m_pWavreaderLsp, ps->bWavreaderLoudspeakerEnabled, ps->psWavreaderLsp, 1,
                        tr("Loudspeaker signals"), [&] {
                            return new TabAlgoStructureTovixCommonWavreader(ps->psWavreaderLsp, tr("Aux Lsp"), this,
                                                                            nullptr, info, 0);
                        });
    updateAmbsimSubPage(m_pTabs, &m_pFilterbankLsp, ps->bAnaFBLoudspeakerEnabled, ps->psAnaFBLsp, 2,
                        tr("Analysis filterbank (Lsp)"), [&] {
                            return new TabAlgoStructureTovixCommonFilterbank(ps->psAnaFBLsp, ps->fSampleRate, this,
                                                                             nullptr);
                        });
    updateAmbsimSubPage(m_pTabs, &m_pWavreaderRef, ps->bWavreaderReferenceEnabled, ps->psWavreaderRef, 3,
                        tr("Reference signals"), [&] {
                            return new TabAlgoStructureTovixCommonWavreader(ps->psWavreaderRef, tr("Reference"), this,
                                                                            nullptr, info, 0);
                        });
    updateAmbsimSubPage(m_pTabs, &m_pFilterbankRef, ps->bAnaFBReferenceEnabled, ps->psAnaFBRef, 4,
                        tr("Analysis filterbank (Ref)"), [&] {
                            return new TabAlgoStructureTovixCommonFilterbank(ps->psAnaFBRef, ps->fSampleRate, this,
                                                                             nullptr);
                        });
}

// The order of the addAmbsimBlock calls fixes the numbers handleUpdateRequest uses: 0 loudspeaker
// reader, 1 reference reader, 2 loudspeaker filterbank, 3 reference filterbank. This differs from
// the tab order 1 to 4 in updateSubPages, where each reader is followed by its own filterbank.
void TabAlgstructAmbsimAmbsig::buildOverview()
{
    tTovixAlgCoreAmbsimAmbsig* ps = m_psAmbsig;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    const QString signals2 = tr("Loudspeaker\nsignals");
    const QString ref = tr("Reference\nsignals");
    const QString fb = tr("Analysis\nfilterbank");
    addAmbsimBlock(o, signals2, signals2, ps->bWavreaderLoudspeakerEnabled, m_pWavreaderLsp, 0, 0, 1, 1,
                   ambsimSwitchOf(ps->bWavreaderLoudspeakerEnabled, ps->psWavreaderLsp));
    addAmbsimBlock(o, ref, ref, ps->bWavreaderReferenceEnabled, m_pWavreaderRef, 0, 4, 1, 1,
                   ambsimSwitchOf(ps->bWavreaderReferenceEnabled, ps->psWavreaderRef));
    addAmbsimBlock(o, fb, fb, ps->bAnaFBLoudspeakerEnabled, m_pFilterbankLsp, 4, 0, 1, 1,
                   ambsimSwitchOf(ps->bAnaFBLoudspeakerEnabled, ps->psAnaFBLsp));
    addAmbsimBlock(o, fb, fb, ps->bAnaFBReferenceEnabled, m_pFilterbankRef, 4, 4, 1, 1,
                   ambsimSwitchOf(ps->bAnaFBReferenceEnabled, ps->psAnaFBRef));
    const int iTopRight = Qt::AlignTop | Qt::AlignRight;
    const int iBottomRight = Qt::AlignBottom | Qt::AlignRight;
    o->addLabel(tr("Loudspeaker"), tr("Loudspeaker"), iTopRight, 10, 0.5, -20, 0);
    o->addLabel(tr("spectra"), tr("spectra"), iBottomRight, 10, 0.5, -20, 0);
    o->addLabel(tr("Reference"), tr("Reference"), iTopRight, 10, 4.5, -20, 0);
    o->addLabel(tr("spectra"), tr("spectra"), iBottomRight, 10, 4.5, -20, 0);
    // Blocks are one unit wide and high, at x 0 and 4, so the rows at 0 and 4 have their middle at
    // 0.5 and 4.5. The first arrow runs from the reader's right edge at 1 to the filterbank's left
    // edge at 4, the second from 5 to the labels at 10.
    for (double y : {0.5, 4.5})
    {
        o->addConnector(0, kAmbsimArrowRight, 1, y, 0, 0, 4, y, 0, 0, true);
        o->addConnector(0, kAmbsimArrowRight, 5, y, 0, 0, 10, y, 0, 0, true);
    }
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// With an empty path or one that starts with "Wavreader", the reader pages get the path without
// its first section. Any other first section stops at the sub-pages and the diagram.
void TabAlgstructAmbsimAmbsig::handleUpdateRequest(const QString& qPath)
{
    tTovixAlgCoreAmbsimAmbsig* ps = m_psAmbsig;
    const QString first = firstNameSection(qPath);
    // Has to precede the button updates: it can change the page pointers that are handed to the
    // diagram below.
    updateSubPages();
    TabAlgoStructureCommonOverviewGui* o = m_pOverview;
    o->setPushButtonEnabled(0, ps->bWavreaderLoudspeakerEnabled, m_pWavreaderLsp);
    o->setCheckBoxFlag(0, ambsimSwitchOf(ps->bWavreaderLoudspeakerEnabled, ps->psWavreaderLsp));
    o->setPushButtonEnabled(1, ps->bWavreaderReferenceEnabled, m_pWavreaderRef);
    o->setCheckBoxFlag(1, ambsimSwitchOf(ps->bWavreaderReferenceEnabled, ps->psWavreaderRef));
    o->setPushButtonEnabled(2, ps->bAnaFBLoudspeakerEnabled, m_pFilterbankLsp);
    o->setCheckBoxFlag(2, ambsimSwitchOf(ps->bAnaFBLoudspeakerEnabled, ps->psAnaFBLsp));
    o->setPushButtonEnabled(3, ps->bAnaFBReferenceEnabled, m_pFilterbankRef);
    o->setCheckBoxFlag(3, ambsimSwitchOf(ps->bAnaFBReferenceEnabled, ps->psAnaFBRef));
    // Both reader pages answer to the same section.
    if (first.isEmpty() || first == QLatin1String("Wavreader"))
        for (TabAlgoStructureTovixCommonWavreader* p : {m_pWavreaderLsp, m_pWavreaderRef})
            if (p != nullptr)
                p->handleUpdateRequest(remainingNameSections(qPath));
}

// The pointer is null while the reference reader has no page; the call then does nothing.
void TabAlgstructAmbsimAmbsig::disableFileSelection()
{
    if (m_pWavreaderRef != nullptr)
        m_pWavreaderRef->disableFileSelection();
}

void TabAlgstructAmbsimAmbsig::enableFileSelection()
{
    if (m_pWavreaderRef != nullptr)
        m_pWavreaderRef->enableFileSelection();
}
