#include "gui/ambsim/rendering_tab.h"

#include "app/widgets/overview_page.h"
#include "core/ambsim/spatial.h"

TabAlgstructAmbsimRendering::TabAlgstructAmbsimRendering(tTovixAlgCoreAmbsimSpatial* psSpatial,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_ambsim_rendering_overview.html")),
      m_psSpatial(psSpatial)
{
    tTovixAlgCoreAmbsimSpatial* ps = psSpatial;
    m_pTabs = new TovixTabWidget(this);
    // Three columns (labels, blocks, labels), four rows of blocks.
    TabAlgoStructureCommonOverviewGui* o =
        new TabAlgoStructureCommonOverviewGui(3, 4, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    const int iTop = Qt::AlignTop | Qt::AlignHCenter;
    const int iBottom = Qt::AlignBottom | Qt::AlignHCenter;
    // The input pair starts at the page's left margin, with the line running
    // between its two rows from there (as on the other families' pages).
    o->addLabel(tr("Virtual sources"), tr("Virtual sources"), Qt::AlignTop | Qt::AlignLeft, -1, 3.5, 0, 0);
    o->addLabel(tr("and trajectories"), tr("and trajectories"), Qt::AlignBottom | Qt::AlignLeft, -1, 3.5, 0, 0);
    o->addLabel(tr("Aux. loud-"), tr("Aux. lsp."), iTop, 5.5, 3.5, 0, 0);
    o->addLabel(tr("speaker spectra"), tr("spectra"), iBottom, 5.5, 3.5, 0, 0);
    struct Block
    {
        QString qText;
        T_BOOL bFlag;
    };
    const Block aBlocks[4] = {
        {tr("Amplitude\npanning"), ps->bPanningEnabled},
        {tr("Ambisonics"), ps->bAmbisonicsEnabled},
        {tr("Wave field\nsynthesis"), ps->bWfsEnabled},
        {tr("Bass\nmanagement"), ps->bBassEnabled},
    };
    // Sources fan out from the left label to every block; the outputs join
    // into the right label.
    // (Kind 8: a line without arrowhead, 6: with one.)
    o->addConnector(0, 8, -1, 3.5, 0, 0, 1.5, 3.5, 0, 0, true);
    o->addConnector(1, 8, 1.5, 0.5, 0, 0, 1.5, 6.5, 0, 0, true);
    o->addConnector(1, 8, 4.5, 0.5, 0, 0, 4.5, 6.5, 0, 0, true);
    o->addConnector(0, 6, 4.5, 3.5, 0, 0, 5.0, 3.5, 0, 0, true);
    for (int i = 0; i < 4; ++i)
    {
        const double y = 2.0 * i;
        const bool bOn = aBlocks[i].bFlag != 0;
        o->addConnector(0, 6, 1.5, y + 0.5, 0, 0, 2.0, y + 0.5, 0, 0, bOn);
        o->addPushButton(o, aBlocks[i].qText, aBlocks[i].qText, bOn, nullptr, 2, y, 0, 0, 1, 1);
        T_BOOL* pbActive = (i == 1 && bOn && ps->psAmbisonics != nullptr) ? &ps->psAmbisonics->bActive : nullptr;
        m_apOn[i] = o->addCheckBox(o, pbActive, 3, y, 0, 0, tr("On"), QString());
        if (m_apOn[i] != nullptr && pbActive == nullptr)
            m_apOn[i]->setEnabled(false);
        o->addConnector(0, 8, 3.0, y + 0.5, 0, 0, 4.5, y + 0.5, 0, 0, bOn);
    }
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    m_pTabs->addTab(o, tr("Main"));
}
