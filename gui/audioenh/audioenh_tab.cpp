/*
 * Builds the tab of the audio enhancement and routes refresh requests to its panning page. The
 * constructor creates the pages first and the block diagram last, because the diagram's buttons
 * take the page pointers as their targets. Check boxes in the diagram are bound straight to the
 * modules' bActive fields. The panning page exists only when the module was enabled and present at
 * construction, and later code tests its pointer for that.
 */
#include "gui/audioenh/audioenh_tab.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/audioenh/audioenh.h"
#include "core/runtime/memman.h"
#include "gui/audioenh/spatialpanning_tab.h"
#include "gui/common/siggen.h"
#include "gui/common/sigsel.h"

TabAlgoStructureTovixAudioenh::TabAlgoStructureTovixAudioenh(tTovixAlgCoreAudioenh* psAudioenh,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_audio_enhancement.html")),
      m_psAudioenh(psAudioenh)
{
    tTovixAlgCoreAudioenh* ps = psAudioenh;
    m_pTabs = new TovixTabWidget(this);
    m_pSigsel = new TabAlgoStructureTovixCommonSigsel(
        this, this, ps->psInputSignalsel, {QStringLiteral("Output")},
        {QStringLiteral("Audio"), QStringLiteral("Mic"), QStringLiteral("Generator")}, {QStringLiteral("Output")});
    m_pTabs->addTab(m_pSigsel, tr("Signal selection"));
    if (ps->bEnabledSpatialpanning && ps->psSpatialpanning != nullptr)
    {
        m_pSpatialpanning = new TabAlgoStructureTovixAudioenhSpatialpanning(ps->psSpatialpanning, this, this);
        m_pTabs->addTab(m_pSpatialpanning, tr("Spatial panning"));
    }
    m_pSiggen = new TabAlgoStructureTovixCommonSiggen(ps->psSignalgen, this, this);
    m_pTabs->addTab(m_pSiggen, tr("Signal generator"));
    buildOverview();
    // Index 0 puts the diagram in front although it was built last. The tab widget had already
    // made the first added page current, hence the explicit selection afterwards.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixAudioenh::buildOverview()
{
    tTovixAlgCoreAudioenh* ps = m_psAudioenh;
    // The same condition decides in the constructor whether the panning page is made; the two must
    // agree, or the button would be enabled with a null target.
    const bool bPanning = ps->bEnabledSpatialpanning && ps->psSpatialpanning != nullptr;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(3, 3, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    const int iTop = Qt::AlignTop | Qt::AlignHCenter;
    const int iBottom = Qt::AlignBottom | Qt::AlignHCenter;
    o->addLabel(tr("Audio"), tr("Audio"), iTop, -1, 0.5, 0, 0);
    o->addLabel(tr("input"), tr("input"), iBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Microphone"), tr("Mic."), iTop, -1, 2.5, 0, 0);
    o->addLabel(tr("input"), tr("input"), iBottom, -1, 2.5, 0, 0);
    // Signals run from left to right, and a connector's row matches the block it meets. Audio
    // enters at row 0.5, the microphone at 2.5 and the generator at 4.5, all ending at column 2.
    o->addConnector(0, 6, -1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    o->addConnector(0, 6, -1, 2.5, 0, 0, 2, 2.5, 0, 0, true);
    o->addPushButton(o, tr("Signal\ngenerator"), tr("Signal\ngenerator"), ps->psSignalgen != nullptr, m_pSiggen, 0, 4,
                     0, 0, 1, 1);
    // Without a generator there is no field to bind, so null is passed instead of dereferencing
    // psSignalgen.
    o->addCheckBox(o, ps->psSignalgen != nullptr ? &ps->psSignalgen->bActive : nullptr, 1, 4, 0, 0, tr("On"),
                   QString());
    o->addConnector(0, 6, 1, 4.5, 0, 0, 2, 4.5, 0, 0, true);
    // Starting at row 0 and five rows high, the selection block meets all three incoming
    // connectors, the lowest being at 4.5.
    o->addPushButton(o, tr("Signal\nselection"), tr("Signal\nsel."), true, m_pSigsel, 2, 0, 0, 0, 1, 5);
    o->addCheckBox(o, &ps->psInputSignalsel->bActive, 3, 0, 0, 0, tr("On"), QString());
    o->addConnector(0, 6, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    o->addPushButton(o, tr("Spatial\npanning"), tr("Spatial\npanning"), bPanning, m_pSpatialpanning, 4, 0, 0, 0, 1,
                     1);
    TovixGuiCommonOverviewCheckBox* pPanningBox = o->addCheckBox(
        o, bPanning ? &ps->psSpatialpanning->bActive : nullptr, 5, 0, 0, 0, tr("On"), QString());
    // With no panning the box has no field behind it and is greyed out. The block itself is still
    // drawn, so the signal path looks complete.
    if (!bPanning && pPanningBox != nullptr)
        pPanningBox->setEnabled(false);
    o->addConnector(0, 6, 5, 0.5, 0, 0, 6, 0.5, 0, 0, true);
    o->addLabel(tr("Loudspeaker"), tr("Loudspeaker"), Qt::AlignTop | Qt::AlignRight, 10, 0.5, -20, 0);
    o->addLabel(tr("output"), tr("output"), Qt::AlignBottom | Qt::AlignRight, 10, 0.5, -20, 0);
    // Runs after the last block and connector have been added, since both calls work on the
    // finished diagram.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixAudioenh::handleUpdateRequest(const QString& qPath)
{
    if (m_pSpatialpanning == nullptr || m_psAudioenh->psSpatialpanning == nullptr)
        return;
    // The key is read from the module's memory management at each request. A path whose first
    // section differs is dropped; a match is passed on without that section.
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(m_psAudioenh->psSpatialpanning->psMemManagement);
    if (firstNameSection(qPath) == QString::fromUtf8(pcKey != nullptr ? pcKey : ""))
        m_pSpatialpanning->handleUpdateRequest(remainingNameSections(qPath));
}
