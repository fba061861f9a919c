/*
 * Assembles the model's tab: first a page for each block and generator that exists, then the block
 * diagram that links to these pages and is put in front of them. A page pointer stays null where
 * its block has no page, and both the diagram and the refresh handler work from these pointers.
 * The diagram is drawn in one coordinate system shared by blocks, labels and connectors, so moving
 * a block means checking the lines that meet it.
 */
#include "gui/syssim/medical_mfc_tab.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/memman.h"
#include "core/syssim/medical_mfc.h"
#include "gui/common/siggen.h"
#include "gui/syssim/medical_mfc_amp_tab.h"
#include "gui/syssim/medical_mfc_nlmagneto_tab.h"
#include "gui/syssim/medical_mfc_res_tab.h"
#include "gui/syssim/overview_blocks.h"

namespace
{

// Kinds of line end, handed unchanged to addConnector. A line that stops at a bend takes
// kMfcNoHead, and the piece that reaches the target carries the arrow.
const int kMfcArrowUp = 0;
const int kMfcArrowDown = 2;
const int kMfcArrowRight = 6;
const int kMfcNoHead = 8;
// Pixels from a wide column's start to the end of the "On" box that
// reaches into it from the narrow column before.
const int kPastBox = 48;

}  // namespace

TabAlgoStructureTovixSyssimMedicalMesimMfc::TabAlgoStructureTovixSyssimMedicalMesimMfc(
    tTovixAlgCoreSyssimMedicalMesimMfc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_mfc_overview.html")),
      m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    // A page needs both the enable flag and the object, since the page reads the object's fields
    // while it is being built.
    if (ps->bNlmagnetoEnabled && ps->psNlmagneto != nullptr)
    {
        m_pNlmagneto = new TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto(ps->psNlmagneto, this, this);
        m_pTabs->addTab(m_pNlmagneto, tr("Nonlinear magnetostriction"));
    }
    if (ps->bResEnabled && ps->psRes != nullptr)
    {
        m_pRes = new TabAlgoStructureTovixSyssimMedicalMesimMfcRes(ps->psRes, this, this);
        m_pTabs->addTab(m_pRes, tr("Mechanical resonance"));
    }
    if (ps->bAmpEnabled && ps->psAmp != nullptr)
    {
        m_pAmp = new TabAlgoStructureTovixSyssimMedicalMesimMfcAmp(ps->psAmp, this, this);
        m_pTabs->addTab(m_pAmp, tr("Charge amplifier"));
    }
    // Generators are judged by their pointer alone; their enable flags are used later, for the
    // diagram. The result is null when there is no generator.
    auto generator = [&](tTovixAlgCoreCommonSiggen* psGen, const QString& qTitle) {
        TabAlgoStructureTovixCommonSiggen* p = nullptr;
        if (psGen != nullptr)
        {
            p = new TabAlgoStructureTovixCommonSiggen(psGen, this, this);
            m_pTabs->addTab(p, qTitle);
        }
        return p;
    };
    m_pNoiseElectronic = generator(ps->psSiggenNoiseElectronic, tr("Electronic noise generator"));
    m_pNoiseMag = generator(ps->psSiggenNoiseMag, tr("Magnetic Noise generator"));
    m_pNoiseAmp = generator(ps->psSiggenNoiseAmp, tr("Amplifier noise generator"));
    m_pNoiseStress = generator(ps->psSiggenNoiseStress, tr("Mechanic noise generator"));
    // Has to follow the pages, because it passes their pointers to the blocks of the diagram.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    // Inserting a page in front leaves the current one selected, which would be the first page
    // added above, so the diagram is selected explicitly.
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixSyssimMedicalMesimMfc::buildOverview()
{
    tTovixAlgCoreSyssimMedicalMesimMfc* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(14, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // Fourteen columns: the narrow texts until the page is wide enough for
    // the wide ones without scrolling.
    o->setNarrowWidthThreshold(1750);
    // Takes the wide and the narrow caption, the enable flag, the page or null, the position and
    // the switch that the box operates.
    auto block = [o](const QString& wide, const QString& narrow, bool bEnabled, QWidget* pPage, double x, double y,
                     T_BOOL* pbFlag) { addSyssimBlock(o, wide, narrow, bEnabled, pPage, x, y, 1, pbFlag); };
    // Blocks in the wide (even) columns with their boxes in the narrow ones;
    // main row at y = 4 (its line at 4.5), the noise blocks below it at
    // y = 6, each left of the point where its noise joins (the middle of the
    // next wide column); the coupled noise joins the same points from above.
    const double xMagNoise = 0, xNl = 4, xMechNoise = 8, xRes = 12, xElecNoise = 16, xAmp = 20, xAmpNoise = 22;
    // Places on the main row where lines join or leave. Mechanic noise enters at 8 + 2.5 = 10.5,
    // between the magnetostriction (right edge 5) and the resonance (left edge 12). Electric noise
    // enters at 22 + 2.5 = 24.5, behind the amplifier, whose right edge is 21. The mechanic output
    // leaves at 13.6, just behind the resonance, and the electric one at 21.6, ahead of the
    // amplifier noise.
    const double xMechIn = xMechNoise + 2.5, xElecIn = xAmpNoise + 2.5, xMechOut = 13.6, xElecOut = 21.6, xOut = 28;
    block(tr("Magnetic\nnoise"), tr("Mag.\nnoise"), ps->bSiggenNoiseMagEnabled, m_pNoiseMag, xMagNoise, 6,
          syssimSwitchOf(ps->psSiggenNoiseMag));
    block(tr("Nonlinear\nmagnetostr."), tr("Nonl.\nmagneto."), ps->bNlmagnetoEnabled, m_pNlmagneto, xNl, 4,
          syssimSwitchOf(ps->psNlmagneto));
    block(tr("Mechanic\nnoise"), tr("Mech.\nnoise"), ps->bSiggenNoiseStressEnabled, m_pNoiseStress, xMechNoise, 6,
          syssimSwitchOf(ps->psSiggenNoiseStress));
    block(tr("Mechanical\nresonance"), tr("Mech.\nres."), ps->bResEnabled, m_pRes, xRes, 4, syssimSwitchOf(ps->psRes));
    block(tr("Electric\nnoise"), tr("Elec.\nnoise"), ps->bSiggenNoiseElectronicEnabled, m_pNoiseElectronic, xElecNoise,
          6, syssimSwitchOf(ps->psSiggenNoiseElectronic));
    block(tr("Charge\namplifier"), tr("Charge\nampl."), ps->bAmpEnabled, m_pAmp, xAmp, 4, syssimSwitchOf(ps->psAmp));
    block(tr("Amplifier\nnoise"), tr("Ampl.\nnoise"), ps->bSiggenNoiseAmpEnabled, m_pNoiseAmp, xAmpNoise, 6,
          syssimSwitchOf(ps->psSiggenNoiseAmp));

    const int iTop = kSyssimUpperLeft, iBottom = kSyssimLowerLeft;
    const int iTopRight = kSyssimUpperRight, iBottomRight = kSyssimLowerRight;
    // Arguments are the upper line's wide and narrow text, the lower line's wide and narrow text,
    // the anchors of both lines, the position and a shift in pixels.
    auto twoLines = [o](auto&&... label) { addSyssimTwoLines(o, label...); };
    twoLines(tr("Coupled electric noise"), tr("Electric noise"), tr("input signal"), tr("input"), iTop, iBottom, -1,
             0.5, 0);
    twoLines(tr("Coupled mechanic noise"), tr("Mechanic noise"), tr("input signal"), tr("input"), iTop, iBottom, -1,
             2.5, 0);
    twoLines(tr("Magnetic"), tr("Magnetic"), tr("input signal"), tr("input"), iTop, iBottom, -1, 4.5, 0);
    twoLines(tr("Sensor"), tr("Sen."), tr("deflection"), tr("defl."), iTop, iBottom, xNl + 2, 4.5, kPastBox);
    twoLines(tr("Voltage output"), tr("Volt. out"), tr("sensor"), tr("sen."), iTop, iBottom, xRes + 2, 4.5, kPastBox);
    // The output labels are anchored by their right corners at the right end of the diagram and
    // shifted 20 pixels to the left.
    twoLines(tr("Mfc"), tr("Mfc"), tr("output signal"), tr("output"), iTopRight, iBottomRight, xOut, 4.5, -20);
    twoLines(tr("Mfc electric"), tr("Mfc noise"), tr("noise signal"), tr("output"), iTopRight, iBottomRight, xOut, 8.5,
             -20);
    twoLines(tr("Mfc mechanic"), tr("Mfc noise"), tr("noise signal"), tr("output"), iTopRight, iBottomRight, xOut, 9.5,
             -20);

    // Orientation 0 goes with lines of constant y, orientation 1 with lines of constant x.
    auto line = [o](int iOrientation, int iKind, double x1, double y1, double x2, double y2) {
        o->addConnector(iOrientation, iKind, x1, y1, 0, 0, x2, y2, 0, 0, true);
    };
    // Main path with the joins of the noise.
    line(0, kMfcArrowRight, -1, 4.5, xNl, 4.5);
    line(0, kMfcArrowRight, xNl + 1, 4.5, xRes, 4.5);
    line(0, kMfcArrowRight, xRes + 1, 4.5, xAmp, 4.5);
    line(0, kMfcArrowRight, xAmp + 1, 4.5, xOut, 4.5);
    // Each noise line leaves its block's right edge, runs 1.5 units to the right and rises to the
    // main row. The magnetic noise, for example, goes from (1, 6.5) to (2.5, 6.5) and up to (2.5,
    // 4.5), ahead of the magnetostriction at x = 4.
    for (double x : {xMagNoise, xMechNoise, xElecNoise, xAmpNoise})
    {
        line(0, kMfcNoHead, x + 1, 6.5, x + 2.5, 6.5);
        line(1, kMfcArrowUp, x + 2.5, 6.5, x + 2.5, 4.5);
    }
    // Coupled noise inputs.
    line(0, kMfcNoHead, -1, 2.5, xMechIn, 2.5);
    line(1, kMfcArrowDown, xMechIn, 2.5, xMechIn, 4.5);
    line(0, kMfcNoHead, -1, 0.5, xElecIn, 0.5);
    line(1, kMfcArrowDown, xElecIn, 0.5, xElecIn, 4.5);
    // Noise outputs: the resonance output and the amplifier output before
    // the amplifier noise.
    line(1, kMfcNoHead, xMechOut, 4.5, xMechOut, 9.5);
    line(0, kMfcArrowRight, xMechOut, 9.5, xOut, 9.5);
    line(1, kMfcNoHead, xElecOut, 4.5, xElecOut, 8.5);
    line(0, kMfcArrowRight, xElecOut, 8.5, xOut, 8.5);
    // Both updates come after the last connector, so that they cover the complete set.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixSyssimMedicalMesimMfc::handleUpdateRequest(QString qModulePath)
{
    // The page exists only if psNlmagneto was set at construction, so this test also guards the
    // access to psNlmagneto below.
    if (m_pNlmagneto == nullptr)
        return;
    // The first section selects the page and the rest of the path is passed on to it. Other keys
    // are ignored.
    const QString first = firstNameSection(qModulePath);
    if (first.isEmpty() ||
        first == QString::fromLatin1(TovixAlgCoreMemmanGetModuleKey(m_ps->psNlmagneto->psMemManagement)))
        m_pNlmagneto->handleUpdateRequest(remainingNameSections(qModulePath));
}
