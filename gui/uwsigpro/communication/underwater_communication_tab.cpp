/*
 * Builds the tab for the underwater communication node: a page for each branch that is enabled and
 * has a struct, and a block diagram in front that links to those pages. The constructor makes the
 * branch pages first, because the diagram's buttons are given pointers to them. A missing branch
 * still shows in the diagram, but without a page and with its box disabled. Start and stop of
 * processing are handed to whichever pages were made.
 */
#include "gui/uwsigpro/communication/underwater_communication_tab.h"

#include <QVBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/communication/uwc_speech_comm_tab.h"
#include "gui/uwsigpro/communication/uwd_tab.h"

namespace
{

// The four codes are addConnector's second argument: where the arrow head points, or that there is
// none. They are passed as plain integers, so the compiler does not notice a wrong one.
const int kUwcArrowRight = 6;
const int kUwcArrowUp = 0;
const int kUwcArrowDown = 2;
const int kUwcNoHead = 8;
const int kUwcTop = Qt::AlignTop | Qt::AlignLeft;
const int kUwcBottom = Qt::AlignBottom | Qt::AlignLeft;
const int kUwcTopRight = Qt::AlignTop | Qt::AlignRight;
const int kUwcBottomRight = Qt::AlignBottom | Qt::AlignRight;

}  // namespace

TabAlgStructTovixUnderwaterCommunication::TabAlgStructTovixUnderwaterCommunication(tTovixAlgCoreUwsigpro* psUwsigpro,
                                                                                   TovixWidget* pParentTovixWidget,
                                                                                   QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_underwater_com_overview.html")),
      m_psUwsigpro(psUwsigpro)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pTabs = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabs);
    const tTovixAlgCoreUnderwaterCommunication* ps = psUwsigpro->psUnderwaterCommunication;
    // The enable switch alone is not enough, since the page is built on the branch's struct. If
    // the test fails, m_pSpeechPage stays null, and the rest of the class relies on that.
    if (ps != nullptr && ps->bUnderwaterSpeechCommEnabled && ps->psSpeechComm != nullptr)
    {
        m_pSpeechPage = new TabAlgStructTovixUwcSpeechComm(ps->psSpeechComm, psUwsigpro, this, nullptr);
        m_pTabs->addTab(m_pSpeechPage, tr("Speech communication"));
    }
    if (ps != nullptr && ps->bUnderwaterDataCommEnabled && ps->psDataComm != nullptr)
    {
        m_pDataPage = new TabAlgStructTovixUwcUwd(psUwsigpro, this, nullptr);
        m_pTabs->addTab(m_pDataPage, tr("Data communication"));
    }
    // Must come after the branch pages: the diagram's buttons take m_pSpeechPage and m_pDataPage
    // as they are at this moment.
    buildMainPage();
    // Built last but shown first, hence the insertion at index 0. Qt keeps the previously current
    // tab current when one is inserted before it, so "Main" is selected explicitly.
    m_pTabs->insertTab(0, m_pMain, tr("Main"));
    m_pTabs->setCurrentWidget(m_pMain);
    m_bBuilt = true;
}

void TabAlgStructTovixUnderwaterCommunication::buildMainPage()
{
    // Not const here, unlike in the constructor, because the check boxes get writable pointers to
    // the branches' switches.
    tTovixAlgCoreUnderwaterCommunication* ps = m_psUwsigpro->psUnderwaterCommunication;
    auto* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, this);
    m_pMain = o;
    // These are the same conditions the constructor used for the pages, so a true flag means that
    // the matching page pointer is set. Change both places together.
    const bool bSpeech = ps != nullptr && ps->bUnderwaterSpeechCommEnabled && ps->psSpeechComm != nullptr;
    const bool bData = ps != nullptr && ps->bUnderwaterDataCommEnabled && ps->psDataComm != nullptr;
    const QString speech = tr("Speech \ncomm.");
    const QString data = tr("Data \ncomm.");
    // The speech block covers x 4 to 5 and y 0 to 3, the data block y 4 to 7. The connector ends
    // below are chosen to meet these edges.
    o->addPushButton(o, speech, speech, bSpeech, bSpeech ? m_pSpeechPage : nullptr, 4, 0, 0, 0, 1, 3);
    o->addPushButton(o, data, data, bData, bData ? m_pDataPage : nullptr, 4, 4, 0, 0, 1, 3);
    TovixGuiCommonOverviewCheckBox* pSpeechBox =
        o->addCheckBox(o, bSpeech ? &ps->psSpeechComm->bUnderwaterSpeechCommActive : nullptr, 5, 0, 0, 0, tr("On"),
                       QString());
    // Without the branch the box has no switch behind it, so it is disabled.
    if (!bSpeech && pSpeechBox != nullptr)
        pSpeechBox->setEnabled(false);
    TovixGuiCommonOverviewCheckBox* pDataBox =
        o->addCheckBox(o, bData ? &ps->psDataComm->bActive : nullptr, 5, 4, 0, 0, tr("On"), QString());
    if (!bData && pDataBox != nullptr)
        pDataBox->setEnabled(false);

    // Each caption is two labels on one anchor, the first top aligned and the second bottom
    // aligned. The y is that of the connector the caption belongs to.
    auto left = [o](double y, const QString& wide, const QString& narrow, const QString& second) {
        o->addLabel(wide, narrow, kUwcTop, -1, y, 0, 0);
        o->addLabel(second, second, kUwcBottom, -1, y, 0, 0);
    };
    auto right = [o](double y, const QString& wide, const QString& narrow, const QString& second) {
        o->addLabel(wide, narrow, kUwcTopRight, 10, y, -10, 0);
        o->addLabel(second, second, kUwcBottomRight, 10, y, -10, 0);
    };
    const QString qSignals = tr("signals");
    left(0.5, tr("Microphone"), tr("Mic."), qSignals);
    left(3.5, tr("Hydrophone"), tr("Hyd."), qSignals);
    left(6.5, tr("Data"), tr("Dat."), tr("input"));
    right(0.5, tr("Loudspeaker"), tr("Lsp."), qSignals);
    right(3.5, tr("Projector"), tr("Proj."), qSignals);
    right(6.5, tr("Data"), tr("Dat."), tr("output"));

    auto line = [o](int iKind, double x1, double y1, double x2, double y2) {
        o->addConnector(0, iKind, x1, y1, 0, 0, x2, y2, 0, 0, true);
    };
    auto vertical = [o](int iKind, double x, double y1, double y2) {
        o->addConnector(1, iKind, x, y1, 0, 0, x, y2, 0, 0, true);
    };
    line(kUwcArrowRight, -1, 0.5, 4, 0.5);
    // The hydrophone input feeds both blocks: a line without a head runs to x = 2 at y = 3.5, the
    // vertical spreads it from 2.5 to 4.5, and two arrows enter speech at 2.5 and data at 4.5.
    line(kUwcNoHead, -1, 3.5, 2, 3.5);
    vertical(kUwcNoHead, 2, 2.5, 4.5);
    line(kUwcArrowRight, 2, 2.5, 4, 2.5);
    line(kUwcArrowRight, 2, 4.5, 4, 4.5);
    line(kUwcArrowRight, -1, 6.5, 4, 6.5);
    line(kUwcArrowRight, 5, 0.5, 10, 0.5);
    // Mirror image for the projector: both blocks lead out to x = 7, the two verticals meet at y =
    // 3.5, and one arrow goes on to x = 10.
    line(kUwcNoHead, 5, 2.5, 7, 2.5);
    line(kUwcNoHead, 5, 4.5, 7, 4.5);
    vertical(kUwcArrowDown, 7, 2.5, 3.5);
    vertical(kUwcArrowUp, 7, 4.5, 3.5);
    line(kUwcArrowRight, 7, 3.5, 10, 3.5);
    line(kUwcArrowRight, 5, 6.5, 10, 6.5);
    // Called once the last connector has been added, so that geometry and junctions take in the
    // whole set.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgStructTovixUnderwaterCommunication::startProcessing()
{
    // m_bBuilt is set at the end of the constructor, so a call that arrives while the pages are
    // being made does nothing.
    if (!m_bBuilt)
        return;
    if (m_pSpeechPage != nullptr)
        m_pSpeechPage->startProcessing();
    if (m_pDataPage != nullptr)
        m_pDataPage->startProcessing();
}

void TabAlgStructTovixUnderwaterCommunication::stopProcessing()
{
    if (!m_bBuilt)
        return;
    if (m_pSpeechPage != nullptr)
        m_pSpeechPage->stopProcessing();
    if (m_pDataPage != nullptr)
        m_pDataPage->stopProcessing();
}
