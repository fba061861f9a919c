/*
 * Builds a device page in a fixed order: the parameter page, one tab for each existing module of
 * the signal chain, then the input and output diagrams. The diagrams come last because their
 * blocks link to the pages made before them, through member pointers that stay null where a module
 * is absent. Switches in the diagrams are bound straight to the modules' bActive flags, so the
 * page keeps no copy of these states. After construction the page itself only reacts to update
 * requests for the calibration.
 */
#include "gui/io/io_abstract_gui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/aagc.h"
#include "core/common/calibpower.h"
#include "core/common/equalizer_fir.h"
#include "core/common/equalizer_peak.h"
#include "gui/common/aagc.h"
#include "gui/common/calibpower.h"
#include "gui/common/equalizer_fir.h"
#include "gui/common/equalizer_peak.h"
#include "gui/common/sampleratecon.h"
#include "gui/io/ringbuffer_gui.h"
#include "io/io_abstract.h"

namespace
{
const char* const kFirPage = "qrc:/res/gui_pc_common_equalizer_fir.html";
} // namespace

// pDevice must be fully initialised, as its channel counts, flags and module pointers decide here
// which tabs exist. A module created later gets no page.
IOAbstractGui::IOAbstractGui(IOAbstract* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent,
                             const QString& qInfoPage)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage), m_pDevice(pDevice), m_pParentTovixWidget(pParentTovixWidget)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    tabWidget = new TovixTabWidget(this);
    pLayout->addWidget(tabWidget);

    parameterPage = new TovixWidget(this, pParentTovixWidget, qInfoPage);
    parameterLayout = new QGridLayout(parameterPage);
    buildGeneralGroup();
    tabWidget->addTab(parameterPage, tr("Parameter"));

    // Has to run before the diagram builders, which pass m_pAagc, m_pCalibration and the other
    // page pointers on by value. Called later, the blocks would hold null instead of their pages.
    buildChainPages();
    if (m_pDevice->iNumInputs > 0)
    {
        buildInputDiagram();
        // The diagrams are built last but shown first, so they are inserted in front of the tabs
        // already added.
        tabWidget->insertTab(0, m_pInputDiagram, tr("Main input"));
    }
    if (m_pDevice->iNumOutputs > 0)
    {
        buildOutputDiagram();
        // With inputs and outputs the order is "Main input", "Main output", "Parameter" and then
        // the modules; an output-only device has "Main output" at index 0.
        tabWidget->insertTab(m_pInputDiagram ? 1 : 0, m_pOutputDiagram, tr("Main output"));
    }
    // The start page is chosen explicitly, as "Parameter" was added first and the diagrams were
    // put in front of it. A device without channels starts on "Parameter".
    if (m_pInputDiagram)
        tabWidget->setCurrentWidget(m_pInputDiagram);
    else if (m_pOutputDiagram)
        tabWidget->setCurrentWidget(m_pOutputDiagram);
    else
        tabWidget->setCurrentWidget(parameterPage);
}

IOAbstractGui::~IOAbstractGui() = default;

QString IOAbstractGui::moduleName() const { return m_pDevice->qsModuleName; }

int IOAbstractGui::inputChannelCount() const { return m_pDevice->iNumInputs; }

int IOAbstractGui::outputChannelCount() const { return m_pDevice->iNumOutputs; }

void IOAbstractGui::handleUpdateRequest(const QString& qModulePath)
{
    const QString qFirst = firstNameSection(qModulePath);
    // With a type key "Dev", a path whose first section is "DevCalibpower" matches. The
    // calibration page receives the whole path, not just that section. Without a calibration page
    // the request is dropped.
    if (m_pCalibration && qFirst == m_pDevice->typeKey() + QStringLiteral("Calibpower"))
        m_pCalibration->updateChannelStates(qModulePath);
}

void IOAbstractGui::buildGeneralGroup()
{
    generalGroup = new QGroupBox(tr("General parameters"), parameterPage);
    QGridLayout* pGrid = new QGridLayout(generalGroup);
    QLabel* pMode = new QLabel(m_pDevice->bIsMaster ? tr("Mode: Master") : tr("Mode: Slave"), generalGroup);
    pMode->setStyleSheet(QStringLiteral("color:red;"));
    pGrid->addWidget(pMode, 0, 0);
    // Six significant digits show 44100 or 192000 in full; from 1000000 on the text would switch
    // to exponent form.
    pGrid->addWidget(new QLabel(tr("Sample rate: ") +
                                    QString::number(static_cast<double>(m_pDevice->fSampleRate), 'g', 6) +
                                    QStringLiteral(" Hz"),
                                generalGroup),
                     1, 0);
    pGrid->addWidget(new QLabel(tr("Frameshift: ") + QString::number(m_pDevice->iFrameshift), generalGroup), 2, 0);
    pGrid->addWidget(new QLabel(tr("Input channels: ") + QString::number(m_pDevice->iNumInputs), generalGroup), 3, 0);
    pGrid->addWidget(new QLabel(tr("Output channels: ") + QString::number(m_pDevice->iNumOutputs), generalGroup), 4,
                     0);
    // The expanding spacer in the last row absorbs spare height, so the labels above it stay
    // together at the top.
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding), 5, 0);
    generalGroup->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    generalGroup->setMaximumWidth(175);
    parameterLayout->addWidget(generalGroup, 0, 0);
}

// The order of the blocks below is the order of the tabs. Pages are created without a widget
// parent and handed to the tab widget. A page pointer left null tells the diagrams that there is
// nothing to open.
void IOAbstractGui::buildChainPages()
{
    IOAbstract* d = m_pDevice;
    // Flag and pointer are both tested: the flag alone does not prove that the module was created.
    if (d->bAnalogGainControlEnabled && d->psAagc)
    {
        m_pAagc = new TabAlgoStructureTovixCommonAagc(d->psAagc, this, nullptr);
        tabWidget->addTab(m_pAagc, tr("Analog gain control"));
    }
    if (d->bCalibpowerEnabled && d->psCalibpower)
    {
        m_pCalibration = new TovixAlgstructCommonCalibpowerGui(d->psCalibpower);
        tabWidget->addTab(m_pCalibration, tr("Calibration"));
    }
    // Peak and FIR equalizer are tested independently and share one tab title; if both exist, both
    // get a tab, and the diagram links to the peak page.
    if (d->psEqualizerPeakIn)
    {
        m_pEqPeakIn = new TabAlgstructCommonEqualizerPeak(m_pParentTovixWidget, d->psEqualizerPeakIn, nullptr);
        tabWidget->addTab(m_pEqPeakIn, tr("Input equalizer"));
    }
    if (d->psEqualizerFirIn)
    {
        m_pEqFirIn = new TabAlgstructCommonEqualizerFir(d->psEqualizerFirIn, m_pParentTovixWidget, nullptr,
                                                        QString::fromLatin1(kFirPage));
        tabWidget->addTab(m_pEqFirIn, tr("Input equalizer"));
    }
    if (d->bSampleRateConversion && d->psSrcIn)
    {
        m_pSrcIn = new TabAlgoStructureTovixSampleRateConversion2(d->psSrcIn, m_pParentTovixWidget, nullptr);
        tabWidget->addTab(m_pSrcIn, tr("Input sample rate conversion"));
    }
    // The rings have no enable flag; their pointer alone decides.
    if (d->psBufferIn)
    {
        m_pRingIn = new TovixConnectionsCommonRingbufferGui(d->psBufferIn, m_pParentTovixWidget, nullptr);
        tabWidget->addTab(m_pRingIn, tr("Input buffer"));
    }
    if (d->psBufferOut)
    {
        m_pRingOut = new TovixConnectionsCommonRingbufferGui(d->psBufferOut, m_pParentTovixWidget, nullptr);
        tabWidget->addTab(m_pRingOut, tr("Output buffer"));
    }
    if (d->bSampleRateConversion && d->psSrcOut)
    {
        m_pSrcOut = new TabAlgoStructureTovixSampleRateConversion2(d->psSrcOut, m_pParentTovixWidget, nullptr);
        tabWidget->addTab(m_pSrcOut, tr("Output sample rate conversion"));
    }
    if (d->psEqualizerPeakOut)
    {
        m_pEqPeakOut = new TabAlgstructCommonEqualizerPeak(m_pParentTovixWidget, d->psEqualizerPeakOut, nullptr);
        tabWidget->addTab(m_pEqPeakOut, tr("Output equalizer"));
    }
    if (d->psEqualizerFirOut)
    {
        m_pEqFirOut = new TabAlgstructCommonEqualizerFir(d->psEqualizerFirOut, m_pParentTovixWidget, nullptr,
                                                         QString::fromLatin1(kFirPage));
        tabWidget->addTab(m_pEqFirOut, tr("Output equalizer"));
    }
}

// Blocks on a grid of half-block units: block k of a row stands at x = 2k,
// its "On" box at the gap right of it; every connector runs from the right
// edge of an element (x + 1) to the next position (x + 2) at mid height.
void IOAbstractGui::buildInputDiagram()
{
    IOAbstract* d = m_pDevice;
    const bool bAagc = d->bAnalogGainControlEnabled != 0;
    // Horizontal shift of everything behind the optional gain control block. Power calibration at
    // A + 2 stands at x = 4 with that block and at x = 2 without it.
    const double A = bAagc ? 2 : 0;
    // The first argument equals the number of blocks in the row: input, calibration, equalizer,
    // converter and buffer, plus the gain control if enabled.
    auto* p = new TabAlgoStructureCommonOverviewGui(bAagc ? 6 : 5, 2, tabWidget, QString(), this, nullptr);
    m_pInputDiagram = p;
    const QString on = tr("On");
    // The peak equalizer takes precedence over the FIR one, here and for pbEq below, so that block
    // and "On" box refer to the same module. The casts are needed because the two page types are
    // different classes and the conditional operator needs one common type.
    QWidget* pEqPage = m_pEqPeakIn ? static_cast<QWidget*>(m_pEqPeakIn) : static_cast<QWidget*>(m_pEqFirIn);
    // Stays null when the input equalizer is disabled or neither variant exists; the box then has
    // no flag to bind.
    T_BOOL* pbEq = nullptr;
    if (d->bEqualizerInput)
        pbEq = d->psEqualizerPeakIn ? &d->psEqualizerPeakIn->bActive
                                    : (d->psEqualizerFirIn ? &d->psEqualizerFirIn->bActive : nullptr);

    p->addPushButton(this, tr("Input"), tr("In"), d->iNumInputs > 0, parameterPage, 0, 0, 0, 0, 1, 1);
    p->addConnector(0, 6, 1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    if (bAagc)
    {
        p->addPushButton(this, tr("Analog\ngain control"), tr("AAGC"), true, m_pAagc, 2, 0, 0, 0, 1, 1);
        // bAagc reflects only the flag, so the module pointer is checked again before its switch
        // is bound.
        p->addCheckBox(this, d->psAagc ? &d->psAagc->bActive : nullptr, 3, 0, 0, 0, on, QString());
        p->addConnector(0, 6, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
        // The analog gain goes back to the device.
        p->addConnector(1, 8, 2.5, 1, 0, 0, 2.5, 2.5, 0, 0, true);
        // Middle part of the return path: down from the gain control at x = 2.5, left along y =
        // 2.5, and up to the underside of the input block at x = 0.5.
        p->addConnector(0, 8, 0.5, 2.5, 0, 0, 2.5, 2.5, 0, 0, true);
        p->addConnector(1, 0, 0.5, 1, 0, 0, 0.5, 2.5, 0, 0, true);
    }
    p->addPushButton(this, tr("Power\ncalibration"), tr("Power\ncalib."), d->bCalibpowerEnabled != 0, m_pCalibration,
                     A + 2, 0, 0, 0, 1, 1);
    p->addCheckBox(this, d->bCalibpowerEnabled && d->psCalibpower ? &d->psCalibpower->bActive : nullptr, A + 3, 0, 0,
                   0, on, QString());
    p->addConnector(0, 6, A + 3, 0.5, 0, 0, A + 4, 0.5, 0, 0, true);
    p->addPushButton(this, tr("Equalizer"), tr("EQ"), d->bEqualizerInput != 0, pEqPage, A + 4, 0, 0, 0, 1, 1);
    p->addCheckBox(this, pbEq, A + 5, 0, 0, 0, on, QString());
    p->addConnector(0, 6, A + 5, 0.5, 0, 0, A + 6, 0.5, 0, 0, true);
    p->addPushButton(this, tr("Sample rate\nconversion"), tr("SRC"), d->bSampleRateConversion != 0, m_pSrcIn, A + 6,
                     0, 0, 0, 1, 1);
    // The converter has no "On" box, so its connector starts directly at the block's right edge.
    // The buffer is drawn the same way.
    p->addConnector(0, 6, A + 7, 0.5, 0, 0, A + 8, 0.5, 0, 0, true);
    p->addPushButton(this, tr("Buffer"), tr("Buffer"), d->iNumInputs > 0, m_pRingIn, A + 8, 0, 0, 0, 1, 1);
    p->addConnector(0, 6, A + 9, 0.5, 0, 0, A + 10, 0.5, 0, 0, true);
    // The two halves of the caption sit above and below the outgoing line, at y = 0.25 and 0.75
    // around 0.5.
    p->addLabel(tr("To signal"), tr("To sig."), Qt::AlignRight | Qt::AlignTop, A + 10, 0.25, 0, 0);
    p->addLabel(tr("mapping"), tr("map."), Qt::AlignRight | Qt::AlignBottom, A + 10, 0.75, 0, 0);
    // Called once, after the last element has been added.
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
}

// Mirrors the input diagram without an optional block, so all positions are constants: blocks at x
// = 0, 2, 4 and 6, with connectors from -1 to 0, 1 to 2, 3 to 4 and 5 to 6.
void IOAbstractGui::buildOutputDiagram()
{
    IOAbstract* d = m_pDevice;
    auto* p = new TabAlgoStructureCommonOverviewGui(4, 2, tabWidget, QString(), this, nullptr);
    m_pOutputDiagram = p;
    // Same precedence as on the input side: peak before FIR, for the page as well as for the
    // switch.
    QWidget* pEqPage = m_pEqPeakOut ? static_cast<QWidget*>(m_pEqPeakOut) : static_cast<QWidget*>(m_pEqFirOut);
    T_BOOL* pbEq = nullptr;
    if (d->bEqualizerOutput)
        pbEq = d->psEqualizerPeakOut ? &d->psEqualizerPeakOut->bActive
                                     : (d->psEqualizerFirOut ? &d->psEqualizerFirOut->bActive : nullptr);

    p->addLabel(tr("From signal"), tr("From sig."), Qt::AlignLeft | Qt::AlignTop, -1, 0.25, 0, 0);
    p->addLabel(tr("mapping"), tr("map."), Qt::AlignLeft | Qt::AlignBottom, -1, 0.75, 0, 0);
    p->addConnector(0, 6, -1, 0.5, 0, 0, 0, 0.5, 0, 0, true);
    p->addPushButton(this, tr("Sample rate\nconversion"), tr("SRC"), d->bSampleRateConversion != 0, m_pSrcOut, 0, 0,
                     0, 0, 1, 1);
    p->addConnector(0, 6, 1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    p->addPushButton(this, tr("Buffer"), tr("Buffer"), d->iNumOutputs > 0, m_pRingOut, 2, 0, 0, 0, 1, 1);
    p->addConnector(0, 6, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    p->addPushButton(this, tr("Equalizer"), tr("EQ"), d->bEqualizerOutput != 0, pEqPage, 4, 0, 0, 0, 1, 1);
    // The only switch in this row; converter and buffer are shown without one.
    p->addCheckBox(this, pbEq, 5, 0, 0, 0, tr("On"), QString());
    p->addConnector(0, 6, 5, 0.5, 0, 0, 6, 0.5, 0, 0, true);
    // The device end of the chain opens the parameter page, as the "Input" block does in the other
    // diagram.
    p->addPushButton(this, tr("Output"), tr("Out"), d->iNumOutputs > 0, parameterPage, 6, 0, 0, 0, 1, 1);
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
}
