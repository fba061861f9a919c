/*
 * Lays out the speech communication page: one tab for each telephony variant that is enabled and
 * exists, and in front of them a block diagram whose blocks open those tabs. The constructor makes
 * the variant pages first, since the diagram takes their pointers as link targets and draws no
 * block for a null one. The diagram's boxes are bound straight to the variants' switch bytes.
 * Start and stop are passed on to the analog page only.
 */
#include "gui/uwsigpro/communication/uwc_speech_comm_tab.h"

#include <QVBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/underwater_communication.h"
#include "core/uwsigpro/communication/underwater_telephony.h"
#include "core/uwsigpro/communication/uwc_mad_comm.h"
#include "gui/uwsigpro/communication/underwater_telephony_tab.h"
#include "gui/uwsigpro/communication/uwc_mad_comm_tab.h"

namespace
{

const int kSpeechTabArrowRight = 6;
const int kSpeechTabArrowUp = 0;
const int kSpeechTabArrowDown = 2;
const int kSpeechTabNoHead = 8;
const int kSpeechTabTop = Qt::AlignTop | Qt::AlignLeft;
const int kSpeechTabBottom = Qt::AlignBottom | Qt::AlignLeft;
const int kSpeechTabTopRight = Qt::AlignTop | Qt::AlignRight;
const int kSpeechTabBottomRight = Qt::AlignBottom | Qt::AlignRight;

}  // namespace

TabAlgStructTovixUwcSpeechComm::TabAlgStructTovixUwcSpeechComm(tTovixAlgCoreUwcSpeechComm* psSpeechComm,
                                                               tTovixAlgCoreUwsigpro* psUwsigpro,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psSpeechComm(psSpeechComm)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pTabs = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabs);
    if (psSpeechComm->bAnalogCommEnabled && psSpeechComm->psAnalogTelephony != nullptr)
    {
        m_pAnalog = new TabAlgStructTovixAnalogUnderwaterTelephony(psUwsigpro, this, nullptr);
        m_pTabs->addTab(m_pAnalog, tr("Analog Telephony"));
    }
    if (psSpeechComm->bMadCommEnabled && psSpeechComm->psMadComm != nullptr)
    {
        m_pMad = new TabAlgoStructureTovixUwcMadComm(psSpeechComm->psMadComm, this, nullptr);
        m_pTabs->addTab(m_pMad, tr("MAD Telephony"));
    }
    // Needs m_pAnalog and m_pMad to be set already. The diagram goes in at index 0, before the
    // variant tabs, and is then selected explicitly, as a Qt tab widget keeps its current page
    // when a tab is inserted in front of it.
    buildMainPage();
    m_pTabs->insertTab(0, m_pMain, tr("Main"));
    m_pTabs->setCurrentIndex(0);
    m_bBuilt = true;
}

void TabAlgStructTovixUwcSpeechComm::buildMainPage()
{
    tTovixAlgCoreUwcSpeechComm* ps = m_psSpeechComm;
    auto* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, this);
    m_pMain = o;
    // A variant's block and box follow its switch as it is now: a variant
    // off at start-up cannot be switched on from here.
    auto variant = [o](double y, const QString& wide, const QString& narrow, T_BOOL* pbSwitch, QWidget* pPage) {
        // The switch is read once, here. A variant found on keeps its box bound for the whole run,
        // so it can be switched off and on again.
        const bool bOn = TovixAlgCoreFieldLoad(pbSwitch) != 0;
        o->addPushButton(o, wide, narrow, bOn, bOn ? pPage : nullptr, 4, y, 0, 0, 1, 3);
        TovixGuiCommonOverviewCheckBox* pBox =
            o->addCheckBox(o, bOn ? pbSwitch : nullptr, 5, y, 0, 0, tr("On"), QString());
        if (!bOn && pBox != nullptr)
            pBox->setEnabled(false);
    };
    if (m_pAnalog != nullptr)
        variant(0, tr("Analog \ntelephony"), tr("An. \ntel."), &ps->psAnalogTelephony->bActive, m_pAnalog);
    if (m_pMad != nullptr)
        variant(4, tr("MAD \ntelephony"), tr("MAD \ntel."), &ps->psMadComm->bMadCommActive, m_pMad);

    const QString qSignals = tr("signals");
    // Two labels at one position, one aligned to the top and one to the bottom, make a two-line
    // caption.
    auto left = [o, &qSignals](double y, const QString& wide, const QString& narrow) {
        o->addLabel(wide, narrow, kSpeechTabTop, -1, y, 0, 0);
        o->addLabel(qSignals, qSignals, kSpeechTabBottom, -1, y, 0, 0);
    };
    auto right = [o, &qSignals](double y, const QString& wide, const QString& narrow) {
        o->addLabel(wide, narrow, kSpeechTabTopRight, 10, y, -10, 0);
        o->addLabel(qSignals, qSignals, kSpeechTabBottomRight, 10, y, -10, 0);
    };
    left(0.5, tr("Microphone"), tr("Mic."));
    left(6.5, tr("Hydrophone"), tr("Hyd."));
    right(0.5, tr("Loudspeaker"), tr("Lsp."));
    right(6.5, tr("Projector"), tr("Proj."));

    // Callers keep y equal for a line and x equal for a vertical; the first argument of
    // addConnector tells the two apart.
    auto line = [o](int iKind, double x1, double y1, double x2, double y2) {
        o->addConnector(0, iKind, x1, y1, 0, 0, x2, y2, 0, 0, true);
    };
    auto vertical = [o](int iKind, double x, double y1, double y2) {
        o->addConnector(1, iKind, x, y1, 0, 0, x, y2, 0, 0, true);
    };
    // Both inputs feed both variants. The microphone line at y 0.5 enters the analog block and
    // branches at x 2 down to 4.5 into the MAD block; the hydrophone line at 6.5 enters the MAD
    // block and branches at x 2.5 up to 2.5 into the analog block.
    line(kSpeechTabArrowRight, -1, 0.5, 4, 0.5);
    vertical(kSpeechTabNoHead, 2, 0.5, 4.5);
    line(kSpeechTabArrowRight, 2, 4.5, 4, 4.5);
    vertical(kSpeechTabNoHead, 2.5, 6.5, 2.5);
    line(kSpeechTabArrowRight, 2.5, 2.5, 4, 2.5);
    line(kSpeechTabArrowRight, -1, 6.5, 4, 6.5);
    // The outputs cross in the same way: the analog output at y 2.5 runs down at x 7 to the
    // projector line, the MAD output at 4.5 runs up at x 6.5 to the loudspeaker line. All these
    // lines are drawn whichever variants exist.
    line(kSpeechTabArrowRight, 5, 0.5, 10, 0.5);
    line(kSpeechTabNoHead, 5, 2.5, 7, 2.5);
    vertical(kSpeechTabArrowDown, 7, 2.5, 6.5);
    line(kSpeechTabNoHead, 5, 4.5, 6.5, 4.5);
    vertical(kSpeechTabArrowUp, 6.5, 4.5, 0.5);
    line(kSpeechTabArrowRight, 5, 6.5, 10, 6.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgStructTovixUwcSpeechComm::startProcessing()
{
    if (!m_bBuilt || !m_psSpeechComm->bAnalogCommEnabled || m_pAnalog == nullptr)
        return;
    m_pAnalog->startProcessing();
}

void TabAlgStructTovixUwcSpeechComm::stopProcessing()
{
    if (!m_bBuilt || !m_psSpeechComm->bAnalogCommEnabled || m_pAnalog == nullptr)
        return;
    m_pAnalog->stopProcessing();
}
