/*
 * Draws the MAD telephony as a block diagram on a single "Main" page, with the transmit chain in
 * the upper half and the receive chain in the lower. It differs from the analog telephony's page
 * in that the blocks open nothing and have no switches of their own: each box is bound to the same
 * byte, bMadCommActive. The blocks come from a table, while the connectors are placed by hand on
 * the same coordinates, so both must be changed together.
 */
#include "gui/uwsigpro/communication/uwc_mad_comm_tab.h"

#include <QVBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/communication/uwc_mad_comm.h"

namespace
{

const int kMadTabArrowRight = 6;
const int kMadTabArrowUp = 0;
const int kMadTabArrowDown = 2;
const int kMadTabNoHead = 8;
const int kMadTabTop = Qt::AlignTop | Qt::AlignLeft;
const int kMadTabBottom = Qt::AlignBottom | Qt::AlignLeft;
const int kMadTabTopRight = Qt::AlignTop | Qt::AlignRight;
const int kMadTabBottomRight = Qt::AlignBottom | Qt::AlignRight;

}  // namespace

TabAlgoStructureTovixUwcMadComm::TabAlgoStructureTovixUwcMadComm(tTovixAlgCoreUwcMadComm* psMadComm,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psMadComm(psMadComm)
{
    auto* pLayout = new QVBoxLayout(this);
    // The tab widget must exist before buildMainPage, which passes it to the diagram.
    m_pTabs = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabs);
    buildMainPage();
    m_pTabs->insertTab(0, m_pMain, tr("Main"));
    m_pTabs->setCurrentIndex(0);
    m_bBuilt = true;
}

void TabAlgoStructureTovixUwcMadComm::buildMainPage()
{
    auto* o = new TabAlgoStructureCommonOverviewGui(7, 7, m_pTabs, QString(), this, this);
    m_pMain = o;
    // The switch is read once, while the page is built. If it is 0 then, the blocks stay grey and
    // their boxes unbound for the life of the page, even if the switch is set later.
    const bool bActive = TovixAlgCoreFieldLoad(&m_psMadComm->bMadCommActive) != 0;
    // One pointer for every box: unticking the box at "Sync", for example, switches off the whole
    // MAD telephony, not that block.
    T_BOOL* pbSwitch = bActive ? &m_psMadComm->bMadCommActive : nullptr;
    struct Block
    {
        const char* pcWide;
        const char* pcNarrow;
        double x, y, h;
    };
    // Position and height are in diagram units and the width is 1 for each block. "Sync" has
    // height 3 and spans y 6 to 9, so the analog row at 6.5 and the digital row at 8.5 both pass
    // through it.
    const Block blocks[] = {
        {"FFT", "FFT", 0, 2, 1},
        {"MFCC-\nGeneration", "MFCC-\nGen.", 2, 2, 1},
        {"Codebook", "CB", 4, 2, 1},
        {"Filter", "Filt.", 6, 0, 1},
        {"Energy", "Enrgy.", 8, 0, 1},
        {"Digital \nModulation", "Digi.-\nMod", 8, 2, 1},
        {"Analog \nModulation", "Ana. \nMod. ", 10, 0, 1},
        {"Bandpass \nAnalog", "BP\nAna.", 0, 6, 1},
        {"Bandpass \nDigital", "BP\nDig.", 0, 8, 1},
        {"Sync", "Sync.", 2, 6, 3},
        {"Demodulation \nAnalog", "Demod\nAna.", 4, 6, 1},
        {"Demodulation \nDigital", "Demod\nDig.", 4, 8, 1},
        {"Energy \nRecovery", "Enrgy.\nRec.", 6, 6, 1},
        {"Filter", "Filt.", 8, 6, 1},
        {"Codebook", "CB.", 8, 8, 1},
    };
    for (const Block& b : blocks)
    {
        o->addPushButton(o, tr(b.pcWide), tr(b.pcNarrow), bActive, nullptr, b.x, b.y, 0, 0, 1, b.h);
        TovixGuiCommonOverviewCheckBox* pBox = o->addCheckBox(o, pbSwitch, b.x + 1, b.y, 0, 0, tr("On"), QString());
        if (!bActive && pBox != nullptr)
            pBox->setEnabled(false);
    }
    // The kind of head is not derived from the end points: an upward line needs y2 below y1 and
    // kMadTabArrowUp.
    auto arrow = [o](int iKind, double x1, double y1, double x2, double y2) {
        o->addConnector(0, iKind, x1, y1, 0, 0, x2, y2, 0, 0, true);
    };
    auto vertical = [o](int iKind, double x, double y1, double y2) {
        o->addConnector(1, iKind, x, y1, 0, 0, x, y2, 0, 0, true);
    };
    const int R = kMadTabArrowRight;
    arrow(R, -1, 0.5, 6, 0.5);
    // The microphone signal branches at x -0.5, between the page's edge and the first block, down
    // to the FFT row.
    vertical(kMadTabNoHead, -0.5, 0.5, 2.5);
    arrow(R, -0.5, 2.5, 0, 2.5);
    arrow(R, 1, 2.5, 2, 2.5);
    arrow(R, 3, 2.5, 4, 2.5);
    // One codebook output bends at x 6.5 and rises into the lower edge of the filter, at y 1.
    arrow(kMadTabNoHead, 5, 2.5, 6.5, 2.5);
    vertical(kMadTabArrowUp, 6.5, 2.5, 1);
    // The second codebook output leaves at 2.75 instead of 2.5, so that it stays apart from the
    // line to the filter.
    arrow(R, 5, 2.75, 8, 2.75);
    arrow(R, 7, 0.5, 8, 0.5);
    arrow(R, 9, 0.5, 10, 0.5);
    vertical(kMadTabArrowDown, 8.5, 1, 2);
    arrow(R, 11, 0.5, 14, 0.5);
    // The digital modulation's output goes right to x 12 and up to y 0.5, where it meets the
    // analog output on the way to the projector.
    arrow(kMadTabNoHead, 9, 2.5, 12, 2.5);
    vertical(kMadTabArrowUp, 12, 2.5, 0.5);
    arrow(R, -1, 6.5, 0, 6.5);
    vertical(kMadTabNoHead, -0.5, 6.5, 8.5);
    arrow(R, -0.5, 8.5, 0, 8.5);
    arrow(R, 1, 6.5, 2, 6.5);
    arrow(R, 1, 8.5, 2, 8.5);
    arrow(R, 3, 6.5, 4, 6.5);
    arrow(R, 3, 8.5, 4, 8.5);
    // The digital demodulation has two outputs like the transmit codebook: 8.75 leads to the
    // codebook, 8.5 bends up into the energy recovery.
    arrow(R, 5, 8.75, 8, 8.75);
    arrow(kMadTabNoHead, 5, 8.5, 6.5, 8.5);
    vertical(kMadTabArrowUp, 6.5, 8.5, 7);
    arrow(R, 5, 6.5, 6, 6.5);
    arrow(R, 7, 6.5, 8, 6.5);
    vertical(kMadTabArrowUp, 8.5, 8, 7);
    arrow(R, 9, 6.5, 14, 6.5);

    const QString qSignals = tr("signals");
    auto left = [o, &qSignals](double y, const QString& wide, const QString& narrow) {
        o->addLabel(wide, narrow, kMadTabTop, -1, y, 0, 0);
        o->addLabel(qSignals, qSignals, kMadTabBottom, -1, y, 0, 0);
    };
    auto right = [o, &qSignals](double y, const QString& wide, const QString& narrow) {
        o->addLabel(wide, narrow, kMadTabTopRight, 14, y, -11, 0);
        o->addLabel(qSignals, qSignals, kMadTabBottomRight, 14, y, -11, 0);
    };
    left(0.5, tr("Microphone"), tr("Mic."));
    left(6.5, tr("Hydrophone"), tr("Hyd."));
    right(0.5, tr("Projector"), tr("Proj."));
    right(6.5, tr("Loudspeaker"), tr("Lsp."));
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
