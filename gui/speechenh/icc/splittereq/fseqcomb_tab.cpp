/*
 * Assembles the tab widget in an order that matters: first the child pages whose core structs are
 * enabled and present, then the block diagram that links to them. The two availability flags
 * decide both whether a page is built and how its button and check box are set up, so diagram and
 * tabs agree. The diagram is inserted in front of the pages only once it is complete.
 */
#include "gui/speechenh/icc/splittereq/fseqcomb_tab.h"

#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/splittereq/fseqcomb.h"
#include "gui/speechenh/icc/splittereq/fseqcomb_aeqc_page.h"
#include "gui/speechenh/icc/splittereq/fseqcomb_eqbfs_page.h"

TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb::TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb(
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* psFseqcomb, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psFseqcomb(psFseqcomb)
{
    m_pTabs = new TovixTabWidget(this);
    // The flag alone is not enough, because the page and the check box below dereference the child
    // struct. The flag must equal exactly 1; another non-zero value counts as disabled here.
    const bool bAeqc = psFseqcomb->bEnabledAeqc == 1 && psFseqcomb->psAeqc != nullptr;
    const bool bEqbfs = psFseqcomb->bEnabledEqbfs == 1 && psFseqcomb->psEqbfs != nullptr;
    if (bAeqc)
    {
        m_pAeqc = new TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombAeqc(psFseqcomb->psAeqc, this, m_pTabs);
        m_pTabs->addTab(m_pAeqc, QStringLiteral("Automatic eq control"));
    }
    if (bEqbfs)
    {
        m_pEqbfs = new TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcombEqbfs(psFseqcomb->psEqbfs, this, m_pTabs);
        m_pTabs->addTab(m_pEqbfs, QStringLiteral("Eq based freqshift"));
    }
    // Created after the pages because its buttons take the page pointers, which are still null for
    // a child that was not built.
    TabAlgoStructureCommonOverviewGui* p = new TabAlgoStructureCommonOverviewGui(2, 2, m_pTabs, QString(), this, this);
    m_pOverview = p;
    p->addPushButton(p, QStringLiteral("Automatic\neq control"), QStringLiteral("Auto. eq.\ncontrol"), bAeqc,
                     m_pAeqc, 0, 0, 0, 0, 1, 1);
    // The check box is given the address of the core's own bActive flag rather than a copy, or
    // null when the child is unavailable; the conditional also keeps a null child from being
    // dereferenced.
    p->addCheckBox(p, bAeqc ? &psFseqcomb->psAeqc->bActive : nullptr, 1, 0, 0, 0, QStringLiteral("On"), QString());
    p->addPushButton(p, QStringLiteral("EQ based\neq freqshift"), QStringLiteral("EQ based\n freqshift"), bEqbfs,
                     m_pEqbfs, 2, 0, 0, 0, 1, 1);
    p->addCheckBox(p, bEqbfs ? &psFseqcomb->psEqbfs->bActive : nullptr, 3, 0, 0, 0, QStringLiteral("On"),
                   QString());
    // The diagram reads from -1 to 4: the connectors span -1 to 0, 1 to 2 and 3 to 4, around the
    // buttons placed at 0 and 2. They are added whether or not the children exist. Moving a button
    // means changing the matching connector ends too.
    p->addConnector(0, 6, -1, 0.5, 0, 0, 0, 0.5, 0, 0, true);
    p->addConnector(0, 6, 1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    p->addConnector(0, 6, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    p->addLabel(QStringLiteral("Enhanced talker"), QStringLiteral("Enh. talk."), Qt::AlignLeft | Qt::AlignTop, -1, 0.5,
                0, 0);
    p->addLabel(QStringLiteral("spectra"), QStringLiteral("spec."), Qt::AlignLeft | Qt::AlignBottom, -1, 0.5, 0, 0);
    p->addLabel(QStringLiteral("Filtered talker"), QStringLiteral("Filt. talk."), Qt::AlignRight | Qt::AlignTop, 4,
                0.5, 0, 0);
    p->addLabel(QStringLiteral("spectra"), QStringLiteral("spec."), Qt::AlignRight | Qt::AlignBottom, 4, 0.5, 0, 0);
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
    // Index 0 puts the diagram ahead of pages that were added earlier, and it is then selected
    // explicitly so that the page opens on it.
    m_pTabs->insertTab(0, p, QStringLiteral("Main"));
    m_pTabs->setCurrentWidget(p);
}

// Takes the path by value and discards the result, so no member or widget changes.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb::handleUpdateRequest(QString qModulePath)
{
    (void)firstNameSection(qModulePath);
}
