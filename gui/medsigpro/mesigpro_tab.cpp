#include "gui/medsigpro/mesigpro_tab.h"

#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/mesigpro.h"
#include "gui/common/sampleratecon.h"
#include "gui/common/siggen.h"
#include "gui/medsigpro/loc_overview.h"
#include "gui/medsigpro/mesigpro_control_tab.h"
#include "gui/medsigpro/mesigpro_input_analyser.h"
#include "gui/medsigpro/mesigpro_postpro_tab.h"
#include "gui/medsigpro/mesigpro_prepro_tab.h"
#include "gui/medsigpro/mesigpro_sigana_tab.h"
#include "gui/medsigpro/mesigpro_sigpro_tab.h"
#include "gui/medsigpro/mesigpro_sysana_tab.h"

TabAlgoStructureTovixMedsigproMesigpro::TabAlgoStructureTovixMedsigproMesigpro(
    tTovixAlgCoreMedsigproMesigpro* psMesigpro, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_mesigpro_overview.html")),
      m_ps(psMesigpro)
{
    tTovixAlgCoreMedsigproMesigpro* ps = psMesigpro;
    QVBoxLayout* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new TovixTabWidget(this);
    pOuter->addWidget(m_pTabs);
    if (ps->bInputspecEnabled && ps->psInputspec != nullptr)
    {
        m_pInputspec = new TabAlgoStructureTovixMagsigenhInputspec(ps->psInputspec, this, nullptr);
        m_pTabs->addTab(m_pInputspec, tr("Input spectrum analyzer"));
    }
    if (ps->bMEPreproEnabled && ps->psMePrepro != nullptr)
    {
        m_pMePrepro = new TabAlgoStructureTovixMedsigproMesigproPrepro(ps->psMePrepro, this, nullptr);
        m_pTabs->addTab(m_pMePrepro, tr("Preprocessing (ME)"));
    }
    if (ps->bSppPreproEnabled && ps->psSppPrepro != nullptr)
    {
        m_pSppPrepro = new TabAlgoStructureTovixMedsigproMesigproPrepro(ps->psSppPrepro, this, nullptr);
        m_pTabs->addTab(m_pSppPrepro, tr("Preprocessing (Spp.)"));
    }
    if (ps->bSRCEnabled && ps->psSrcMe != nullptr)
    {
        m_pSrc = new TabAlgoStructureTovixSampleRateConversion(ps->psSrcMe, this, nullptr);
        m_pTabs->addTab(m_pSrc, tr("Sample rate conversion"));
    }
    if (ps->bSigproEnabled && ps->psSigpro != nullptr)
    {
        m_pSigpro = new TabAlgoStructureTovixMedsigproMesigproSigpro(ps->psSigpro, this, nullptr);
        m_pTabs->addTab(m_pSigpro, tr("Signal enhancement"));
    }
    if (ps->bSignalgeneratorEnabled && ps->psSiggen != nullptr)
    {
        m_pSiggen = new TabAlgoStructureTovixCommonSiggen(ps->psSiggen, this, nullptr);
        m_pTabs->addTab(m_pSiggen, tr("Signalgenerator"));
    }
    if (ps->bPostprocessingEnabled && ps->psPostpro != nullptr)
    {
        m_pPostpro = new TabAlgoStructureTovixMedsigproMesigproPostpro(ps->psPostpro, this, nullptr);
        m_pTabs->addTab(m_pPostpro, tr("Postprocessing"));
    }
    if (ps->bSystemAnalysisEnabled && ps->psSysana != nullptr)
    {
        m_pSysana = new TabAlgoStructureTovixMedsigproMesigproSysana(ps->psSysana, this, nullptr);
        m_pTabs->addTab(m_pSysana, tr("System analysis"));
    }
    if (ps->bControlEnabled && ps->psControl != nullptr)
    {
        m_pControl = new TabAlgoStructureTovixMedsigproMesigproControl(ps->psControl, this, nullptr);
        m_pTabs->addTab(m_pControl, tr("Control"));
    }
    if (ps->bSignalAnalysisEnabled && ps->psSigana != nullptr)
    {
        m_pSigana = new TabAlgoStructureTovixMedsigproMesigproSigana(ps->psSigana, this, nullptr);
        m_pTabs->addTab(m_pSigana, tr("Signal analysis"));
    }
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

QWidget* TabAlgoStructureTovixMedsigproMesigpro::page(const QString& qTitle) const
{
    for (int i = 0; i < m_pTabs->count(); ++i)
        if (m_pTabs->tabText(i) == qTitle)
            return m_pTabs->widget(i);
    return nullptr;
}

void TabAlgoStructureTovixMedsigproMesigpro::buildOverview()
{
    tTovixAlgCoreMedsigproMesigpro* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(4, 5, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    m_pOverview = o;
    // A block; its "On" box at (xBox, y) bound to the sub-module's switch
    // while the block's page exists, else unbound and disabled.
    const auto block = [&](const QString& wide, const QString& narrow, QWidget* pPage, T_BOOL* pbFlag, double x,
                           double y, int yo, double h, bool bBox) {
        o->addPushButton(o, wide, narrow, pPage != nullptr, pPage, x, y, 0, yo, 1, h);
        if (!bBox)
            return;
        TovixGuiCommonOverviewCheckBox* pBox =
            o->addCheckBox(o, pPage != nullptr ? pbFlag : nullptr, x + 1, y, 0, 0, tr("On"), QString());
        if (pPage == nullptr && pBox != nullptr)
            pBox->setEnabled(false);
    };
    const auto flag = [](auto* psChild) -> T_BOOL* { return psChild != nullptr ? &psChild->bActive : nullptr; };

    // The sample-rate conversion stands where a pre-processing is off.
    if (ps->bSRCEnabled && !ps->bMEPreproEnabled)
        block(QStringLiteral("SRC"), QStringLiteral("SRC"), m_pSrc, nullptr, 0, 0, 1, 1, false);
    else
        block(tr("ME\npreproc."), tr("ME\npreproc."), m_pMePrepro, flag(ps->psMePrepro), 0, 0, 1, 1, true);
    if (ps->bSRCEnabled && !ps->bSppPreproEnabled)
        block(QStringLiteral("SRC"), QStringLiteral("SRC"), m_pSrc, nullptr, 0, 2, 1, 1, false);
    else
        block(tr("Suppl.\npreproc."), tr("Suppl.\npreproc."), m_pSppPrepro, flag(ps->psSppPrepro), 0, 2, 0, 1, true);
    block(tr("Input spec.\nanalyzer"), tr("I. spec.\nana."), m_pInputspec, flag(ps->psInputspec), 0, 4, 0, 1, true);
    block(tr("Signal\nenhancement"), tr("Sig.\nenh."), m_pSigpro, flag(ps->psSigpro), 2, 0, 0, 3, true);
    block(tr("Post\nprocessing"), tr("Postpro."), m_pPostpro, flag(ps->psPostpro), 4, 0, 0, 1, true);
    block(tr("Signal\nanalysis"), tr("Sig.\nana."), m_pSigana, flag(ps->psSigana), 4, 2, 0, 1, true);
    block(tr("System\nanalysis"), tr("Sys.\nana."), m_pSysana, flag(ps->psSysana), 4, 4, 0, 1, true);
    block(tr("Control"), tr("Con.\ntrol."), m_pControl, flag(ps->psControl), 4, 6, 0, 1, true);
    block(tr("Sample rate\nconversion"), tr("SRC"), m_pSrc, nullptr, 6, 0, 0, 1, false);
    block(tr("Signal\ngenerator"), tr("Sig.\ngen."), m_pSiggen, flag(ps->psSiggen), 6, 4, 0, 1, true);

    const int kTop = Qt::AlignTop, kBottom = Qt::AlignBottom;
    struct Label
    {
        const char* pcUpperWide;
        const char* pcUpperNarrow;
        const char* pcLowerWide;
        const char* pcLowerNarrow;
        double x, y;
        int iAlign;
    };
    const Label aLabels[] = {
        {"ME sensor", "ME", "input signals", "in", -1, 0.5, Qt::AlignLeft},
        {"Suppl. sensor", "Suppl.", "input signals", "in", -1, 2.5, Qt::AlignLeft},
        {"Modulation", "Mod.", "input signals", "in", -1, 4.5, Qt::AlignLeft},
        {"ME sensor", "ME", "output signals", "out", 7.9, 0.5, Qt::AlignRight},
        {"Modulation", "Mod.", "output signals", "out", 7.9, 4.5, Qt::AlignRight},
    };
    for (const Label& l : aLabels)
    {
        o->addLabel(tr(l.pcUpperWide), tr(l.pcUpperNarrow), kTop | l.iAlign, l.x, l.y, 0, 0);
        o->addLabel(tr(l.pcLowerWide), tr(l.pcLowerNarrow), kBottom | l.iAlign, l.x, l.y, 0, 0);
    }

    // Connectors in order: orientation (0 horizontal, 1 vertical), kind
    // (6 arrow to the right, 0 arrow up, 8 none), the two ends.
    const tTovixOverviewLine aLines[] = {
        {0, 8, -1, 0.5, -0.35, 0.5},   {1, 8, -0.35, 6.7, -0.35, 0.3}, {0, 6, -0.35, 6.7, 4, 6.7},
        {0, 6, -0.35, 0.3, 0, 0.3},    {0, 6, -0.35, 4.3, 0, 4.3},     {0, 8, -1, 2.5, -0.3, 2.5},
        {1, 8, -0.3, 2.5, -0.3, 2.3},  {0, 6, -0.3, 2.3, 0, 2.3},      {0, 8, -1, 4.5, -0.25, 4.5},
        {1, 8, -0.25, 4.5, -0.25, 0.5}, {0, 6, -0.25, 0.5, 0, 0.5},    {0, 6, -0.25, 2.5, 0, 2.5},
        {0, 6, 1, 0.5, 2, 0.5},        {0, 6, 1, 2.5, 2, 2.5},         {1, 8, 1.5, 0.5, 1.5, 4.5},
        {0, 6, 1.5, 4.5, 4, 4.5},      {0, 6, 3.5, 2.5, 4, 2.5},       {1, 8, 3.5, 4.5, 3.5, 6.5},
        {0, 6, 3.5, 6.5, 4, 6.5},      {1, 8, 1.6, 2.5, 1.6, 4},       {0, 8, 1.6, 4, 3.5, 4},
        {1, 8, 3.5, 4, 3.5, 2.7},      {0, 6, 3.5, 2.7, 4, 2.7},       {0, 6, 3, 0.5, 4, 0.5},
        {0, 6, 5, 0.5, 6, 0.5},        {1, 8, 5.5, 0.5, 5.5, 1.5},     {0, 8, 5.5, 1.5, 3.5, 1.5},
        {1, 8, 3.5, 1.5, 3.5, 2.5},    {0, 6, 5, 4.5, 6, 4.5},         {0, 8, 5, 6.5, 5.5, 6.5},
        {1, 0, 5.5, 6.5, 5.5, 4.5},    {0, 6, 7, 0.5, 8, 0.5},         {0, 6, 7, 4.5, 8, 4.5},
        {1, 8, 7.3, 4.5, 7.3, 7.5},    {0, 8, 7.3, 7.5, -0.2, 7.5},    {1, 8, -0.2, 7.5, -0.2, 0.7},
        {0, 6, -0.2, 0.7, 0, 0.7},     {0, 6, -0.2, 2.7, 0, 2.7},
    };
    addOverviewLines(o, aLines);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixMedsigproMesigpro::handleUpdateRequest(const QString& qModulePath)
{
    const QString first = firstNameSection(qModulePath);
    const QString rest = remainingNameSections(qModulePath);
    if (first == QLatin1String("Sysana") && m_pSysana != nullptr)
        m_pSysana->handleUpdateRequest(rest);
    else if (first == QLatin1String("Siggen") && m_pSiggen != nullptr)
        m_pSiggen->handleUpdateRequest(rest);
    else if (first == QLatin1String("Control") && m_pControl != nullptr)
        m_pControl->handleUpdateRequest(rest);
    else if (first == QLatin1String("Prepro") && m_pMePrepro != nullptr)
        m_pMePrepro->handleUpdateRequest(rest);
    else if (first == QLatin1String("Sigana") && m_pSigana != nullptr)
        m_pSigana->handleUpdateRequest(rest);
    // Any other section (also "SppPrepro" and "Inputspec") is dropped.
}
