/*
 * Builds three nested levels of tabs for the medical simulation: the whole chain, the sensor
 * simulation inside it and the ME sensor simulation inside that. Each constructor adds a tab per
 * module that is enabled and present, then draws a block diagram whose blocks refer to those tabs,
 * and puts it in front as the "Main" page. The diagrams share one coordinate system, in which x
 * grows to the right and y downwards, and the lines must meet the blocks' edges by their numbers
 * alone. Update requests travel down the same levels, each level taking one section off the module
 * path.
 */
#include "gui/syssim/medical_tabs.h"

#include "app/widgets/overview_page.h"
#include "core/runtime/memman.h"
#include "core/syssim/medical.h"
#include "core/syssim/medical_mesim.h"
#include "core/syssim/medical_sensim.h"
#include "gui/common/biquad_matrix.h"
#include "gui/common/nerve_siggen.h"
#include "gui/common/siggen.h"
#include "gui/common/sigsel.h"
#include "gui/syssim/medical_converter_tabs.h"
#include "gui/syssim/medical_deltae_tabs.h"
#include "gui/syssim/medical_mfc_tab.h"
#include "gui/syssim/overview_blocks.h"

namespace
{

// These values go unchanged into addConnector as its kind. The head has to suit the direction in
// which a line is drawn, from its first to its second point: a left arrow needs x2 < x1 and an up
// arrow y2 < y1.
const int kMedArrowUp = 0;
const int kMedArrowLeft = 4;
const int kMedArrowRight = 6;
const int kMedNoHead = 8;
const int kMedTop = Qt::AlignTop | Qt::AlignLeft;
const int kMedBottom = Qt::AlignBottom | Qt::AlignLeft;
const int kMedTopRight = Qt::AlignTop | Qt::AlignRight;
const int kMedBottomRight = Qt::AlignBottom | Qt::AlignRight;

// Puts the Greek capital delta (U+0394) in front of the text, built from its code point so that
// the source needs no non-ASCII character. Nothing is inserted between them: "E" gives the delta
// directly before the E, while " E input" keeps its leading space.
QString medicalDelta(const QString& qText)
{
    return QString(QChar(0x0394)) + qText;
}

// Callers pass orientation 0 for a horizontal line (y1 = y2) and 1 for a vertical one (x1 = x2). A
// path with corners is therefore made of several calls that share end points, and only the last
// piece carries an arrow head.
void medicalLine(TabAlgoStructureCommonOverviewGui* o, int iOrientation, int iKind, double x1, double y1, double x2,
          double y2)
{
    o->addConnector(iOrientation, iKind, x1, y1, 0, 0, x2, y2, 0, 0, true);
}

// A label pair on one line: the first text above it, the second below.
void medicalLabelPair(TabAlgoStructureCommonOverviewGui* o, bool bRight, double x, double y, const QString& wide1,
               const QString& narrow1, const QString& wide2, const QString& narrow2)
{
    o->addLabel(wide1, narrow1, bRight ? kMedTopRight : kMedTop, x, y, 0, 0);
    o->addLabel(wide2, narrow2, bRight ? kMedBottomRight : kMedBottom, x, y, 0, 0);
}

// Tells whether a request whose path starts with this section concerns the module that owns psMem.
// An empty section matches every module, even one without memory management; a named section needs
// psMem and must equal its module key exactly.
bool medicalPathReaches(const QString& first, const tTovixAlgCoreMemManagement* psMem)
{
    return first.isEmpty() || (psMem != nullptr && first == QString::fromLatin1(TovixAlgCoreMemmanGetModuleKey(psMem)));
}

}  // namespace

// ------------------------------------------------------ ME sensor simulation

TabAlgoStructureTovixSyssimMedicalMesim::TabAlgoStructureTovixSyssimMedicalMesim(
    tTovixAlgCoreSyssimMedicalMesim* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_overview.html")),
      m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    // A tab needs both the enable flag and the module's structure, here and for every module
    // below. The flag alone is not enough, because the tab works on the structure it is given.
    if (ps->bSigSelMeSimInEnabled && ps->psSigSelMeSimIn != nullptr)
    {
        // The six destinations are three for the delta-E sensor followed by three for the MFC
        // sensor. The same list serves as the first and the third text argument, and the second
        // names the three sources.
        const QStringList groups = {medicalDelta(QStringLiteral(" E input")),
                                    medicalDelta(QStringLiteral(" E electric noise input")),
                                    medicalDelta(QStringLiteral(" E mechanic noise input")),
                                    tr("Mfc input"),
                                    tr("Mfc electric noise input"),
                                    tr("Mfc mechanic noise input")};
        m_pSigselIn = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psSigSelMeSimIn, groups,
            {tr("Magnetic input"), tr("Coupled electric noise input"), tr("Coupled mechanic noise input")}, groups);
        m_pTabs->addTab(m_pSigselIn, tr("Signal selection ME simulation input"));
    }
    if (ps->bMfcEnabled && ps->psMfc != nullptr)
    {
        m_pMfc = new TabAlgoStructureTovixSyssimMedicalMesimMfc(ps->psMfc, this, this);
        m_pTabs->addTab(m_pMfc, tr("Magnetic frequency conversion"));
    }
    if (ps->bDeltaeEnabled && ps->psDeltae != nullptr)
    {
        m_pDeltae = new TabAlgoStructureTovixSyssimMedicalMesimDeltae(ps->psDeltae, this, this);
        m_pTabs->addTab(m_pDeltae, medicalDelta(QStringLiteral("E")));
    }
    if (ps->bSigSelMeSimOutEnabled && ps->psSigSelMeSimOut != nullptr)
    {
        // The reverse of the input selection: the six sensor outputs are now the sources and the
        // three signals of the whole ME simulation the destinations.
        const QStringList groups = {tr("ME sim output"), tr("Coupled electric noise output"),
                                    tr("Coupled mechanic noise output")};
        m_pSigselOut = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psSigSelMeSimOut, groups,
            {medicalDelta(QStringLiteral("E output")), medicalDelta(QStringLiteral("E coupled electric noise output")),
             medicalDelta(QStringLiteral("E coupled mechanic noise output")), tr("Mfc output"),
             tr("Mfc coupled electric noise output"), tr("Mfc coupled mechanic noise output")},
            groups);
        m_pTabs->addTab(m_pSigselOut, tr("Signal selection ME simulation output"));
    }
    // The order matters: the blocks take the tab pointers, so the tabs must exist before the page
    // is built, and building it sets m_pOverview for insertTab. Inserting at 0 moves the other
    // tabs one place to the right, but Qt keeps the page that was current, so the main page has to
    // be selected explicitly.
    buildOverviewPage();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixSyssimMedicalMesim::buildOverviewPage()
{
    tTovixAlgCoreSyssimMedicalMesim* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 6, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    const QString sel = tr("Signal\nselection");
    const QString selNarrow = tr("Sig.\nsel.");
    // The three numbers of a block are its column, its top row and its height in rows, and a block
    // is one column wide. This one covers x 2 to 3 and y 2 to 9, which is why its input lines
    // below end at x = 2 and its output lines start at x = 3. Moving a block means moving its
    // lines as well.
    addSyssimBlock(o, sel, selNarrow, ps->bSigSelMeSimInEnabled, m_pSigselIn, 2, 2, 7,
                   syssimSwitchOf(ps->psSigSelMeSimIn));
    addSyssimBlock(o, medicalDelta(QStringLiteral("E\nsensor")), medicalDelta(QStringLiteral("E\nsensor")), ps->bDeltaeEnabled,
                   m_pDeltae, 4, 0, 5, syssimSwitchOf(ps->psDeltae));
    addSyssimBlock(o, tr("MFC\nsensor"), tr("MFC\nsensor"), ps->bMfcEnabled, m_pMfc, 4, 6, 3, syssimSwitchOf(ps->psMfc));
    addSyssimBlock(o, sel, selNarrow, ps->bSigSelMeSimOutEnabled, m_pSigselOut, 6, 0, 9,
                   syssimSwitchOf(ps->psSigSelMeSimOut));

    // Each pair shares its y with the line it names. The input texts start at x = -1, where the
    // input lines begin, and the right-aligned output texts end at 9.9, just before the output
    // lines end at 10.
    medicalLabelPair(o, false, -1, 0.5, tr("Electric"), tr("Electric"), tr("input signal"), tr("input"));
    medicalLabelPair(o, false, -1, 2.5, tr("Magnetic"), tr("Magnetic"), tr("input signal"), tr("input"));
    medicalLabelPair(o, false, -1, 4.5, tr("Coupled electric noise"), tr("Electric"), tr("input signal"), tr("coupling"));
    medicalLabelPair(o, false, -1, 6.5, tr("Coupled mechanic noise"), tr("Mechanic"), tr("input signal"), tr("coupling"));
    medicalLabelPair(o, true, 9.9, 0.5, tr("Electric"), tr("Electric"), tr("output signal"), tr("output"));
    medicalLabelPair(o, true, 9.9, 2.5, tr("Electric coupling"), tr("Electric"), tr("output signal"), tr("coupl. out"));
    medicalLabelPair(o, true, 9.9, 4.5, tr("Mechanic coupling"), tr("Mechanic"), tr("output signal"), tr("coupl. out"));

    // The excitation bypasses the selection.
    medicalLine(o, 0, kMedArrowRight, -1, 0.5, 4, 0.5);
    for (double y : {2.5, 4.5, 6.5})
        medicalLine(o, 0, kMedArrowRight, -1, y, 2, y);
    // Six lines leave the selection: y 2.5 to 4.5 enter the delta-E block (rows 0 to 5) and 6.5 to
    // 8.5 the MFC block (rows 6 to 9). Row 0.5 of the delta-E block is left to the excitation.
    for (double y : {2.5, 3.5, 4.5, 6.5, 7.5, 8.5})
        medicalLine(o, 0, kMedArrowRight, 3, y, 4, y);
    for (double y : {0.5, 1.5, 2.5, 6.5, 7.5, 8.5})
        medicalLine(o, 0, kMedArrowRight, 5, y, 6, y);
    for (double y : {0.5, 2.5, 4.5})
        medicalLine(o, 0, kMedArrowRight, 7, y, 10, y);
    // Both updates run once, geometry before junctions, after the last line of the page has been
    // added. Lines added later would not be covered by these calls.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// Of this level's tabs only the MFC tab takes update requests. The null check also covers the
// access to psMfc below, because m_pMfc is created only when that structure exists.
void TabAlgoStructureTovixSyssimMedicalMesim::handleUpdateRequest(QString qModulePath)
{
    if (m_pMfc == nullptr)
        return;
    if (medicalPathReaches(firstNameSection(qModulePath), m_ps->psMfc->psMemManagement))
        m_pMfc->handleUpdateRequest(remainingNameSections(qModulePath));
}

// --------------------------------------------------------- sensor simulation

TabAlgoStructureTovixSyssimMedicalSensim::TabAlgoStructureTovixSyssimMedicalSensim(
    tTovixAlgCoreSyssimMedicalSensim* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_medical_sensim_overview.html")),
      m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    if (ps->bSigSelSenSimInEnabled && ps->psSigSelSenSimIn != nullptr)
    {
        const QStringList groups = {tr("ME sensor input"), tr("Flux gate sensor input"), tr("MI sensor input")};
        m_pSigselIn = new TabAlgoStructureTovixCommonSigsel(this, this, ps->psSigSelSenSimIn, groups,
                                                            {tr("Magnetic input")}, groups);
        m_pTabs->addTab(m_pSigselIn, tr("Signal selection sensor sim. input"));
    }
    // Adds the tab of one coupling matrix and returns it, or null when the matrix is disabled or
    // has no structure. The tab is added at the moment of the call, so the place of each call
    // among the other blocks fixes the tab order: magnetic coupling, ME sensor, mechanic coupling,
    // electric coupling.
    auto matrix = [&](bool bEnabled, tTovixAlgCoreCommonBiquadMatrix* psMatrix, const QString& qTitle) {
        TabAlgoStructureTovixCommonBiMatrixPlot* p = nullptr;
        if (bEnabled && psMatrix != nullptr)
        {
            p = new TabAlgoStructureTovixCommonBiMatrixPlot(psMatrix, this, this);
            m_pTabs->addTab(p, qTitle);
        }
        return p;
    };
    m_pMagnCoupling = matrix(ps->bBiquadMatrixMagnEnabled, ps->psBiquadMatrixMagnCoupling,
                             tr("Coupling noise - magnetic"));
    if (ps->bMeSimEnabled && ps->psMeSim != nullptr)
    {
        m_pMeSim = new TabAlgoStructureTovixSyssimMedicalMesim(ps->psMeSim, this, this);
        m_pTabs->addTab(m_pMeSim, tr("Magneto electric sensor"));
    }
    m_pMechCoupling = matrix(ps->bBiquadMatrixMechEnabled, ps->psBiquadMatrixMechCoupling,
                             tr("Coupling noise - mechanic"));
    m_pElecCoupling = matrix(ps->bBiquadMatrixElecEnabled, ps->psBiquadMatrixElecCoupling,
                             tr("Coupling noise - electric"));
    if (ps->bSigSelSenSimOutEnabled && ps->psSigSelSenSimOut != nullptr)
    {
        const QStringList groups = {tr("Sensor simulation ouput")};
        m_pSigselOut = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psSigSelSenSimOut, groups,
            {tr("ME sensor output"), tr("Flux gate sensor output"), tr("MI sensor output")}, groups);
        m_pTabs->addTab(m_pSigselOut, tr("Signal selection sensor sim. output"));
    }
    buildOverviewPage();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixSyssimMedicalSensim::buildOverviewPage()
{
    tTovixAlgCoreSyssimMedicalSensim* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(7, 6, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    const QString sel = tr("Signal\nselection");
    const QString selNarrow = tr("Sig.\nsel.");
    // Fetched once because three blocks share this switch: the ME sensor's own block and the
    // flux-gate and MI blocks. The latter two get null instead while they are disabled.
    T_BOOL* pbMe = syssimSwitchOf(ps->psMeSim);
    addSyssimBlock(o, sel, selNarrow, ps->bSigSelSenSimInEnabled, m_pSigselIn, 2, 0, 5,
                   syssimSwitchOf(ps->psSigSelSenSimIn));
    addSyssimBlock(o, tr("Magnetic noise\ncoupling"), tr("Magn.\ncoupl."), ps->bBiquadMatrixMagnEnabled,
                   m_pMagnCoupling, 2, 6, 1, syssimSwitchOf(ps->psBiquadMatrixMagnCoupling));
    addSyssimBlock(o, tr("Magneto-elec.\nsensor"), tr("Magn.-elec.\nsensor"), ps->bMeSimEnabled, m_pMeSim, 8, 0, 1,
                   pbMe);
    // The flux-gate and MI sensors have no module of their own: they lead
    // to the ME sensor's tab and switch the ME sensor simulation.
    addSyssimBlock(o, tr("Flux gate\nsensor"), tr("Flux.\nsensor"), ps->bFluxSimEnabled, m_pMeSim, 8, 2, 1,
                   ps->bFluxSimEnabled ? pbMe : nullptr);
    addSyssimBlock(o, tr("Magneto-imp.\nsensor"), tr("Magn.-imp.\nsensor"), ps->bMiSimEnabled, m_pMeSim, 8, 4, 1,
                   ps->bMiSimEnabled ? pbMe : nullptr);
    addSyssimBlock(o, tr("Mechanic noise\ncoupling"), tr("Mech.\ncoupl."), ps->bBiquadMatrixMechEnabled,
                   m_pMechCoupling, 8, 6, 1, syssimSwitchOf(ps->psBiquadMatrixMechCoupling));
    addSyssimBlock(o, tr("Electric noise\ncoupling"), tr("Elec.\ncoupl."), ps->bBiquadMatrixElecEnabled,
                   m_pElecCoupling, 8, 8, 1, syssimSwitchOf(ps->psBiquadMatrixElecCoupling));
    addSyssimBlock(o, sel, selNarrow, ps->bSigSelSenSimOutEnabled, m_pSigselOut, 12, 0, 5,
                   syssimSwitchOf(ps->psSigSelSenSimOut));

    medicalLabelPair(o, false, -1, 0.5, tr("Magnetic"), tr("Magnetic"), tr("input signal"), tr("input"));
    medicalLabelPair(o, false, -1, 8.5, tr("Electric"), tr("Electric"), tr("input signal"), tr("input"));
    medicalLabelPair(o, false, -1, 10.5, tr("Mechanic noise"), tr("Mechanic"), tr("input signal"), tr("noise"));
    medicalLabelPair(o, true, 13.9, 0.5, tr("Sensor simulation"), tr("Sensor sim."), tr("output signal"), tr("output"));

    // 1: magnetic input to the selection, and down into the magnetic
    // coupling.
    medicalLine(o, 0, kMedArrowRight, -1, 0.5, 2, 0.5);
    // For k = 0 the line leaves the input at x = 0.5, runs down to y = 6.8 and then right to the
    // coupling block at x = 2. The leftmost line goes to the lowest row, so the three paths nest;
    // with aInto reversed, the first would cut through the other two.
    const double aDown[3] = {0.5, 1.0, 1.5};
    const double aInto[3] = {6.8, 6.5, 6.2};
    for (int k = 0; k < 3; ++k)
    {
        medicalLine(o, 1, kMedNoHead, aDown[k], 0.5, aDown[k], aInto[k]);
        medicalLine(o, 0, kMedArrowRight, aDown[k], aInto[k], 2, aInto[k]);
    }
    // 2: the selection to the ME, flux-gate and MI sensors; 3: the coupled
    // field joins each (MI at column 3.5, flux gate 4.0, ME 4.5).
    const double aSensor[3] = {0.5, 2.25, 4.25};  // ME, flux gate, MI
    // The ME line starts lowest, at y = 6.8, and turns up furthest to the right, at x = 4.5, so
    // the three coupling lines do not cross one another. Each ends on the selection's line to its
    // own sensor at aSensor[k], so the two are drawn as one input from there on.
    const double aUp[3] = {4.5, 4.0, 3.5};
    const double aFrom[3] = {6.8, 6.5, 6.2};
    for (int k = 0; k < 3; ++k)
    {
        medicalLine(o, 0, kMedArrowRight, 3, aSensor[k], 8, aSensor[k]);
        medicalLine(o, 0, kMedNoHead, 3, aFrom[k], aUp[k], aFrom[k]);
        medicalLine(o, 1, kMedArrowUp, aUp[k], aFrom[k], aUp[k], aSensor[k]);
    }
    // 4: the electric input (the delta-E excitation) into the ME sensor.
    medicalLine(o, 0, kMedNoHead, -1, 8.5, 5, 8.5);
    // The rise at x = 5 stays clear of the coupled field's rises, which end at 4.5. The ME block
    // is one row high and takes four inputs, kept apart by small steps: the excitation at 0.2, the
    // field at 0.5, the electric coupling at 0.6 and the mechanic coupling at 0.8.
    medicalLine(o, 1, kMedNoHead, 5, 8.5, 5, 0.2);
    medicalLine(o, 0, kMedArrowRight, 5, 0.2, 8, 0.2);
    // 5 and 6: the mechanical coupling's lines into the ME, flux-gate and MI
    // sensors, joined by the mechanic noise input.
    const double aMechX[3] = {7.0, 7.25, 7.5};
    // The rows where the lines enter lie low in each sensor block, for example 2.75 in the
    // flux-gate block of rows 2 to 3, below the field at 2.25 and the electric coupling at 2.5.
    const double aMechInto[3] = {0.8, 2.75, 4.75};
    const double aMechFrom[3] = {6.8, 6.5, 6.2};
    // Each join has to lie between the two ends of the vertical it meets, as 1.5 lies between 0.8
    // and 6.8. The values also fall into the gaps between the sensor blocks. The first is the
    // highest, so the common riser at x = 5.5 stops there.
    const double aMechJoin[3] = {1.5, 3.5, 5.5};
    medicalLine(o, 0, kMedNoHead, -1, 10.5, 5.5, 10.5);
    medicalLine(o, 1, kMedNoHead, 5.5, 10.5, 5.5, 1.5);
    for (int k = 0; k < 3; ++k)
    {
        // The coupling block stands in the same column as the sensors, so its outputs leave on its
        // left edge at x = 8 and loop back to that x. For k = 1 the path goes from (8, 6.5) to x =
        // 7.25, up to 2.75 and right to 8, with a branch from the noise input arriving at y = 3.5.
        medicalLine(o, 0, kMedNoHead, 8, aMechFrom[k], aMechX[k], aMechFrom[k]);
        medicalLine(o, 1, kMedNoHead, aMechX[k], aMechFrom[k], aMechX[k], aMechInto[k]);
        medicalLine(o, 0, kMedArrowRight, aMechX[k], aMechInto[k], 8, aMechInto[k]);
        medicalLine(o, 0, kMedArrowRight, 5.5, aMechJoin[k], aMechX[k], aMechJoin[k]);
    }
    // 7: the electric coupling's lines into the ME, flux-gate and MI sensors.
    const double aElecX[3] = {5.875, 6.125, 6.375};
    // These lines loop like the mechanic ones, in a lane of their own between the noise riser at
    // 5.5 and the mechanic verticals from 7.0 on. For k = 0 the path runs from (8, 8.8) to x =
    // 5.875, up to 0.6 and back to the ME block.
    const double aElecInto[3] = {0.6, 2.5, 4.5};
    const double aElecFrom[3] = {8.8, 8.5, 8.2};
    for (int k = 0; k < 3; ++k)
    {
        medicalLine(o, 0, kMedNoHead, 8, aElecFrom[k], aElecX[k], aElecFrom[k]);
        medicalLine(o, 1, kMedNoHead, aElecX[k], aElecFrom[k], aElecX[k], aElecInto[k]);
        medicalLine(o, 0, kMedArrowRight, aElecX[k], aElecInto[k], 8, aElecInto[k]);
    }
    // 8: each sensor to the output selection; its two noise outputs back
    // into the mechanical and the electric coupling.
    const double aOut[3] = {0.5, 2.5, 4.5};
    const double aBackX[3] = {10.5, 10.75, 11.0};
    const double aBackMech[3] = {6.8, 6.65, 6.5};
    const double aBackElec[3] = {8.8, 8.65, 8.5};
    for (int k = 0; k < 3; ++k)
    {
        medicalLine(o, 0, kMedArrowRight, 9, aOut[k], 12, aOut[k]);
        // One vertical serves both noise outputs. It has to run down to the electric row, the
        // lower of the two, and passes the mechanic branch on its way: for the ME sensor it drops
        // at x = 10.5 from 0.5 to 8.8 and sends arrows left to x = 9 at 6.8 and 8.8.
        medicalLine(o, 1, kMedNoHead, aBackX[k], aOut[k], aBackX[k], aBackElec[k]);
        medicalLine(o, 0, kMedArrowLeft, aBackX[k], aBackMech[k], 9, aBackMech[k]);
        medicalLine(o, 0, kMedArrowLeft, aBackX[k], aBackElec[k], 9, aBackElec[k]);
    }
    // 9: the output.
    medicalLine(o, 0, kMedArrowRight, 13, 0.5, 14, 0.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// Passes a request on to the ME sensor simulation, the only tab of this level that takes one, with
// the section for this level removed. As m_pMeSim exists only together with psMeSim, the null
// check covers both.
void TabAlgoStructureTovixSyssimMedicalSensim::handleUpdateRequest(QString qModulePath)
{
    if (m_pMeSim == nullptr)
        return;
    if (medicalPathReaches(firstNameSection(qModulePath), m_ps->psMeSim->psMemManagement))
        m_pMeSim->handleUpdateRequest(remainingNameSections(qModulePath));
}

// -------------------------------------------------------- medical simulation

TabAlgstructSyssimMedical::TabAlgstructSyssimMedical(tTovixAlgCoreSyssimMedical* ps, TovixWidget* pParentTovixWidget,
                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_medical_overview.html")),
      m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    if (ps->bSigselMeInEnabled && ps->psSigselMeIn != nullptr)
    {
        // The first and the third list describe the same three destinations and have to stay in
        // the same order. They differ only in the text of the last one.
        m_pSigselIn = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psSigselMeIn, {tr("Readout voltage"), tr("Additonal B"), tr("Trigger for Nerve")},
            {tr("Medical input")}, {tr("Readout voltage"), tr("Additonal B"), tr("Trigger channel")});
        m_pTabs->addTab(m_pSigselIn, tr("Signal selection ME input"));
    }
    if (ps->bSigselMeOutEnabled && ps->psSigselMeOut != nullptr)
    {
        // This tab is added second although its block comes last in the signal path. The tab order
        // follows the creation order, not the diagram.
        m_pSigselOut = new TabAlgoStructureTovixCommonSigsel(
            this, this, ps->psSigselMeOut, {tr("Medical output")},
            {tr("ME sensor signals"), tr("MI sensor signals"), tr("Flux sensor signals"), tr("Desired B (Trigger)")},
            {tr("Medical output")});
        m_pTabs->addTab(m_pSigselOut, tr("Signal selection ME output"));
    }
    if (ps->bMeDesiredSignalsEnabled && ps->psSiggenMEDesired != nullptr)
    {
        m_pDesired = new TabAlgoStructureTovixCommonSiggen(ps->psSiggenMEDesired, this, this);
        m_pTabs->addTab(m_pDesired, tr("Desired signal generation"));
    }
    if (ps->bNervSignalsEnabled && ps->psNerveSignalGenerator != nullptr)
    {
        m_pNerve = new TabAlgoStructureTovixCommonNerveSiggen(ps->psNerveSignalGenerator, this, this);
        m_pTabs->addTab(m_pNerve, tr("Nerve signal generation"));
    }
    if (ps->bMechNoiseSignalsEnabled && ps->psSiggenMechNoise != nullptr)
    {
        // The same generator tab class as for the desired signal; only the module structure and
        // the title differ.
        m_pMechNoise = new TabAlgoStructureTovixCommonSiggen(ps->psSiggenMechNoise, this, this);
        m_pTabs->addTab(m_pMechNoise, tr("Mechanic noise source"));
    }
    if (ps->bSenSimEnabled && ps->psSenSim != nullptr)
    {
        m_pSenSim = new TabAlgoStructureTovixSyssimMedicalSensim(ps->psSenSim, this, this);
        m_pTabs->addTab(m_pSenSim, tr("Sensor simulation"));
    }
    if (ps->bAdcEnabled && ps->psAdc != nullptr)
    {
        m_pAdc = new TabAlgoStructureTovixSyssimMedicalAdc(ps->psAdc, this, this);
        m_pTabs->addTab(m_pAdc, tr("AD-converter"));
    }
    if (ps->bDacEnabled && ps->psDac != nullptr)
    {
        m_pDac = new TabAlgoStructureTovixSyssimMedicalDac(ps->psDac, this, this);
        m_pTabs->addTab(m_pDac, tr("DA-converter"));
    }
    if (ps->bCoilEnabled && ps->psCoil != nullptr)
    {
        m_pCoil = new TabAlgoStructureTovixSyssimMedicalCoil(ps->psCoil, this, this);
        m_pTabs->addTab(m_pCoil, tr("Coil"));
    }
    buildOverviewPage();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgstructSyssimMedical::buildOverviewPage()
{
    tTovixAlgCoreSyssimMedical* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(7, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    const QString sel = tr("Signal\nselection");
    const QString selNarrow = tr("Sig.\nsel.");
    // This block spans rows 0 to 7 so that it reaches all three of its outputs: 0.5 and 2.5 lead
    // to the DA converter, and 6.5 passes below that converter to the nerve generator.
    addSyssimBlock(o, sel, selNarrow, ps->bSigselMeInEnabled, m_pSigselIn, 0, 0, 7, syssimSwitchOf(ps->psSigselMeIn));
    addSyssimBlock(o, tr("DA\nconverter"), tr("DAC"), ps->bDacEnabled, m_pDac, 2, 0, 3, syssimSwitchOf(ps->psDac));
    addSyssimBlock(o, tr("Coil"), tr("Coil"), ps->bCoilEnabled, m_pCoil, 4, 2, 1, syssimSwitchOf(ps->psCoil));
    addSyssimBlock(o, tr("Desired signal\ngenerator"), tr("Des. sig.\ngen."), ps->bMeDesiredSignalsEnabled, m_pDesired,
                   4, 4, 1, syssimSwitchOf(ps->psSiggenMEDesired));
    addSyssimBlock(o, tr("Nerve signal\ngenerator"), tr("N. sig\ngen."), ps->bNervSignalsEnabled, m_pNerve, 4, 6, 1,
                   syssimSwitchOf(ps->psNerveSignalGenerator));
    addSyssimBlock(o, tr("Mechanic noise\ngenerator"), tr("Mech. noise\ngen."), ps->bMechNoiseSignalsEnabled,
                   m_pMechNoise, 4, 8, 1, syssimSwitchOf(ps->psSiggenMechNoise));
    addSyssimBlock(o, tr("Sensor\nsimulation"), tr("Sensor\nsim."), ps->bSenSimEnabled, m_pSenSim, 8, 0, 3,
                   syssimSwitchOf(ps->psSenSim));
    addSyssimBlock(o, tr("AD\nconverter"), tr("ADC"), ps->bAdcEnabled, m_pAdc, 10, 0, 1, syssimSwitchOf(ps->psAdc));
    addSyssimBlock(o, sel, selNarrow, ps->bSigselMeOutEnabled, m_pSigselOut, 12, 0, 5,
                   syssimSwitchOf(ps->psSigselMeOut));

    // The input line is only one column long here, from -1 to 0, so the text starts further left,
    // at -1.9, than on the other two pages.
    medicalLabelPair(o, false, -1.9, 0.5, tr("Medical"), tr("Medical"), tr("input signal"), tr("input"));
    medicalLabelPair(o, true, 13.9, 0.5, tr("Medical"), tr("Medical"), tr("output signal"), tr("output"));

    // 1: input; 2: the selection to the DA converter (excitation and coil
    // drive) and to the nerve generator (trigger).
    medicalLine(o, 0, kMedArrowRight, -1, 0.5, 0, 0.5);
    medicalLine(o, 0, kMedArrowRight, 1, 0.5, 2, 0.5);
    medicalLine(o, 0, kMedArrowRight, 1, 2.5, 2, 2.5);
    medicalLine(o, 0, kMedArrowRight, 1, 6.5, 4, 6.5);
    // 3: the excitation to the sensor simulation, the drive to the coil;
    // 4: the coil's field through the junction at 6.5.
    medicalLine(o, 0, kMedArrowRight, 3, 0.5, 8, 0.5);
    medicalLine(o, 0, kMedArrowRight, 3, 2.5, 4, 2.5);
    medicalLine(o, 0, kMedArrowRight, 5, 2.5, 8, 2.5);
    // 5: the desired field to the output selection, and up into the coil's
    // line; 6: the nerve signal up into the desired line.
    medicalLine(o, 0, kMedArrowRight, 5, 4.5, 12, 4.5);
    // This rise and the nerve signal's share x = 6.5, so both meet the desired line at one point.
    // The nerve signal is thus shown going on to the output selection at x = 12 and, through the
    // coil's line at y = 2.5, into the sensor simulation.
    medicalLine(o, 1, kMedArrowUp, 6.5, 4.5, 6.5, 2.5);
    medicalLine(o, 0, kMedNoHead, 5, 6.5, 6.5, 6.5);
    medicalLine(o, 1, kMedArrowUp, 6.5, 6.5, 6.5, 4.5);
    // 7: the mechanic noise into the sensor simulation.
    medicalLine(o, 0, kMedNoHead, 5, 8.5, 7, 8.5);
    // The rise at x = 7 crosses the desired line and the coil's line to the right of their
    // junctions at 6.5, which keeps the noise path apart from them. It enters at 1.5, between the
    // excitation at 0.5 and the field at 2.5.
    medicalLine(o, 1, kMedNoHead, 7, 8.5, 7, 1.5);
    medicalLine(o, 0, kMedArrowRight, 7, 1.5, 8, 1.5);
    // 8: sensor simulation, AD converter, output selection, output.
    medicalLine(o, 0, kMedArrowRight, 9, 0.5, 10, 0.5);
    medicalLine(o, 0, kMedArrowRight, 11, 0.5, 12, 0.5);
    medicalLine(o, 0, kMedArrowRight, 13, 0.5, 14, 0.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// The diagram is refreshed on each request, whatever its path and even without a sensor
// simulation, which is why this comes before the null check. After that the request goes down only
// if its first section is empty or names the sensor simulation.
void TabAlgstructSyssimMedical::handleUpdateRequest(QString qModulePath)
{
    m_pOverview->updateWidgets();
    if (m_pSenSim == nullptr)
        return;
    if (medicalPathReaches(firstNameSection(qModulePath), m_ps->psSenSim->psMemManagement))
        m_pSenSim->handleUpdateRequest(remainingNameSections(qModulePath));
}
