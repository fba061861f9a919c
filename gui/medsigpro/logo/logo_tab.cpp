/*
 * Builds one page for each part of the logopedic module that is switched on and present, then
 * draws the signal path as a block diagram in front of them. The page pointers set in the
 * constructor carry the result: a null pointer means that the part has no page, and both the
 * diagram and the forwarding slots go by it. Hence the pages have to exist before the diagram is
 * built.
 */
#include "gui/medsigpro/logo/logo_tab.h"

#include <QByteArray>
#include <QStringList>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/sampleratecon.h"
#include "core/common/sigsel.h"
#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/runtime/message.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/logo/park_overview.h"
#include "gui/medsigpro/logo/parksigpro_tab.h"

namespace
{

void logoProgress(const char* pcPart)
{
    // The array is held in a local so that the pointer handed to the message call stays valid
    // during the call.
    const QByteArray text =
        QByteArray("GUI: Initializing algorithmic layout - Logopedic signal processing - ") + pcPart;
    TovixAlgCoreMessage(text.constData(), TOVIX_MESSAGE_INFO);
}

// A converter's block: enabled with its switch, no page; its box binds the
// conversion flag of the direction when the converter exists.
void logoSrcBlock(TabAlgoStructureCommonOverviewGui* o, bool bSwitch, T_BOOL* pbFlag, double x, double y)
{
    o->addPushButton(o, QObject::tr("Sample rate\nconversion"), QObject::tr("SRC"), bSwitch, nullptr, x, y, 0, 0, 1, 1);
    if (bSwitch && pbFlag != nullptr)
        o->addCheckBox(o, pbFlag, x + 1, y, 0, 0, QObject::tr("On"), QString());
}

// Finds the flag for an input converter's box. A null result, for a switch that is off or a
// converter that is absent, makes logoSrcBlock draw the block without a box.
T_BOOL* logoDown(bool bSwitch, tTovixAlgCoreCommonSampleratecon* ps)
{
    return bSwitch && ps != nullptr ? &ps->bActiveDown : nullptr;
}

// The counterpart for the output converters, which bind the up flag instead of the down flag.
T_BOOL* logoUp(bool bSwitch, tTovixAlgCoreCommonSampleratecon* ps)
{
    return bSwitch && ps != nullptr ? &ps->bActiveUp : nullptr;
}

}  // namespace

TabAlgoStructureTovixLogo::TabAlgoStructureTovixLogo(tTovixAlgCoreLogo* ps, TovixWidget* pParentTovixWidget,
                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    const QString analysis = tr("Analysis input");
    // The switch alone is not enough: the struct behind it can be null, and the page binds to it.
    if (ps->bParkinsonEnabled && ps->psParksigpro != nullptr)
    {
        logoProgress("Parkinson signal processing...");
        // Made without a QWidget parent; adding the page to the tab widget gives it one, and with
        // it an owner.
        m_pPark = new TabAlgoStructureTovixLogoPark(ps->psParksigpro, this, nullptr);
        m_pTabs->addTab(m_pPark, tr("Parkinson signal processing"));
    }
    if (ps->bSigselMicIn && ps->psSigselMicIn != nullptr)
    {
        logoProgress("Mic SigSel in...");
        // This selection has two groups of inputs, the microphones and the loudspeaker ambience
        // simulation, so its name lists have two entries where the other three selections have
        // one.
        m_pSigselMicIn = new TabAlgoStructureTovixCommonSigsel(this, nullptr, ps->psSigselMicIn, {analysis, analysis},
                                                               {tr("Mic input"), tr("Lsp Ambsim output")},
                                                               {analysis, analysis});
        m_pTabs->addTab(m_pSigselMicIn, tr("Signal Selection MicIn"));
    }
    // One row for each selection with a single group of inputs. The row holds the address of the
    // member pointer, so the loop can set m_pSigselMedIn and the others itself; a skipped row
    // leaves its member null.
    struct Single
    {
        T_BOOL bSwitch;
        tTovixAlgCoreCommonSigsel* psSel;
        const char* pcProgress;
        const char* pcInput;
        const char* pcLabel;
        TabAlgoStructureTovixCommonSigsel** ppTab;
    };
    // QT_TR_NOOP only marks the texts for translation; the loop translates them with tr(). The
    // progress texts are not marked and go out as they are.
    const Single aSingles[] = {
        {ps->bSigselMedIn, ps->psSigselMedIn, "Med SigSel in...", QT_TR_NOOP("Med input"),
         QT_TR_NOOP("Signal Selection MedIn"), &m_pSigselMedIn},
        {ps->bSigselLspOut, ps->psSigselLspOut, "Lsp SigSel out...", QT_TR_NOOP("Lsp output"),
         QT_TR_NOOP("Signal Selection LspOut"), &m_pSigselLspOut},
        {ps->bSigselMedOut, ps->psSigselMedOut, "Med SigSel out...", QT_TR_NOOP("Med output"),
         QT_TR_NOOP("Signal Selection MedOut"), &m_pSigselMedOut},
    };
    for (const Single& s : aSingles)
    {
        if (!s.bSwitch || s.psSel == nullptr)
            continue;
        logoProgress(s.pcProgress);
        *s.ppTab = new TabAlgoStructureTovixCommonSigsel(this, nullptr, s.psSel, {analysis}, {tr(s.pcInput)}, {analysis});
        m_pTabs->addTab(*s.ppTab, tr(s.pcLabel));
    }
    buildOverview();
    // Inserted at index 0 although built last. The page is then made current by name, since the
    // tab widget may already show one of the pages added before it.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixLogo::buildOverview()
{
    tTovixAlgCoreLogo* ps = m_ps;
    // Blocks are one unit wide and start at y 0, 2 or 4; labels and arrows lie half a unit lower,
    // at 0.5, 2.5 and 4.5, which is the middle of a block one unit high.
    auto* o = new TabAlgoStructureCommonOverviewGui(8, 3, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // Rows: ambience simulation (0), auxiliary microphones (2), medical (4).
    locOverviewLabels(o, tr("Amb. sim."), tr("Amb. sim."), tr("lsp. signals"), tr("lsp."), -1, 0.5);
    locOverviewLabels(o, tr("Aux. microphone"), tr("Aux. mic."), tr("signals"), tr("sig."), -1, 2.5);
    locOverviewLabels(o, tr("Medical input"), tr("Med. i."), tr("signals"), tr("sig."), -1, 4.5);
    // Height 3 makes the block span y 0 to 3, so it takes in both the ambience row at 0.5 and the
    // microphone row at 2.5. The flag's address is formed only when the page exists, which implies
    // that the struct does too.
    parkOverviewBlock(o, tr("Signal\nselection"), tr("Sig.\nsel."), m_pSigselMicIn,
                      m_pSigselMicIn != nullptr ? &ps->psSigselMicIn->bActive : nullptr, 0, 0, 3);
    parkOverviewBlock(o, tr("Signal\nselection"), tr("Sig.\nsel."), m_pSigselMedIn,
                      m_pSigselMedIn != nullptr ? &ps->psSigselMedIn->bActive : nullptr, 0, 4);
    locOverviewLabels(o, tr("Amb. sim."), tr("Amb. sim."), tr("signals"), tr("sig."), 3, 0.5);
    locOverviewLabels(o, tr("Mic."), tr("Mic."), tr("input signals"), tr("input"), 3, 2.5);
    locOverviewLabels(o, tr("EEG"), tr("EEG"), tr("input signals"), tr("input"), 3, 4.5);
    logoSrcBlock(o, ps->bSrcAmbsimIn, logoDown(ps->bSrcAmbsimIn, ps->psSrcAmbsimIn), 4, 0);
    logoSrcBlock(o, ps->bSrcMicIn, logoDown(ps->bSrcMicIn, ps->psSrcMicIn), 4, 2);
    logoSrcBlock(o, ps->bSrcMedIn, logoDown(ps->bSrcMedIn, ps->psSrcMedIn), 4, 4);
    // Height 5 covers all three input rows, up to the medical one at 4.5.
    parkOverviewBlock(o, tr("Parkinson\nsignal\nprocessing"), tr("PARK.\nsig.\npro."), m_pPark,
                      m_pPark != nullptr ? &ps->psParksigpro->bActive : nullptr, 6, 0, 5);
    locOverviewLabels(o, tr("Lsp."), tr("Lsp."), tr("out. sig."), tr("output"), 9, 0.5);
    locOverviewLabels(o, tr("Med."), tr("Med."), tr("output sig."), tr("output"), 9, 4.5);
    logoSrcBlock(o, ps->bSrcLspOut, logoUp(ps->bSrcLspOut, ps->psSrcLspOut), 10, 0);
    logoSrcBlock(o, ps->bSrcMedOut, logoUp(ps->bSrcMedOut, ps->psSrcMedOut), 10, 4);
    parkOverviewBlock(o, tr("Signal\nselection"), tr("Sig.\nsel."), m_pSigselLspOut,
                      m_pSigselLspOut != nullptr ? &ps->psSigselLspOut->bActive : nullptr, 12, 0);
    parkOverviewBlock(o, tr("Signal\nselection"), tr("Sig.\nsel."), m_pSigselMedOut,
                      m_pSigselMedOut != nullptr ? &ps->psSigselMedOut->bActive : nullptr, 12, 4);
    locOverviewLabels(o, tr("Aux. loud-"), tr("Aux. Lsp."), tr("speaker signals"), tr("sig."), 14.5, 0.5);
    locOverviewLabels(o, tr("Medical output"), tr("Med."), tr("signals"), tr("output"), 14.5, 4.5);
    // Input side, in each row: label to selection, the selection's right edge at 1 to the
    // converter at 4, the converter's right edge at 5 to the Parkinson block at 6.
    for (double y : {0.5, 2.5, 4.5})
    {
        locOverviewArrow(o, -1, y, 0, y);
        locOverviewArrow(o, 1, y, 4, y);
        locOverviewArrow(o, 5, y, 6, y);
    }
    // The output side has no microphone row, so 2.5 is left out here.
    for (double y : {0.5, 4.5})
    {
        locOverviewArrow(o, 7, y, 10, y);
        locOverviewArrow(o, 11, y, 12, y);
        locOverviewArrow(o, 13, y, 14.5, y);
    }
    // Comes last, when all blocks and arrows are placed.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixLogo::switchToTabParksigpro()
{
    if (m_pPark != nullptr)
        m_pTabs->setCurrentWidget(m_pPark);
}

void TabAlgoStructureTovixLogo::handleUpdateRequest(const QString& qModulePath)
{
    // The first section is used up here and only the rest of the path goes on; a path with another
    // first section is dropped.
    if (m_pPark != nullptr && firstNameSection(qModulePath) == QLatin1String("Parksigpro"))
        m_pPark->handleUpdateRequest(remainingNameSections(qModulePath));
}

void TabAlgoStructureTovixLogo::startProcessing()
{
    // The switch is read afresh at each call, while the page depends on what was enabled at
    // construction; both must hold.
    if (m_ps->bParkinsonEnabled && m_pPark != nullptr)
        m_pPark->startProcessing();
}

void TabAlgoStructureTovixLogo::stopProcessing()
{
    if (m_ps->bParkinsonEnabled && m_pPark != nullptr)
        m_pPark->stopProcessing();
}
