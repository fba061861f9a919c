/*
 * Builds the pages of one hardware simulation: tabs for the filterbanks the struct has, a
 * transmitter or receiver page chosen by the mode, and a block diagram in front. Both side pages
 * take their layout, dials and plot from one base class, steered by bReceiver, and their own
 * constructors add the first drawing of the curve. A dial movement runs through a slot that stores
 * the value in the shared struct and rewrites the label, so the struct links the page to the
 * running frames.
 */
#include "gui/syssim/sonar/sonar_hardware_tabs.h"

#include <QDial>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>

#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/hardware_sim.h"
#include "gui/common/filterbank.h"
#include "gui/syssim/overview_blocks.h"
#include "gui/syssim/sonar/sonar_page_frame.h"
#include "plotter/static_plot_vector.h"

namespace
{

const int kHardwareArrowRight = 6;
// A peak voltage of 0 V would mute the receiving side and drive nothing on
// the transmitting side: the dial's lowest setting.
const int kSonarLowestPeakVoltage = 1;

// The integer part, kept inside the dial's integers.
int sonarDialValue(T_FLOAT f)
{
    // Written as a negated comparison so that NaN, which compares false, also ends here and never
    // reaches the cast, where it would be undefined behaviour.
    if (!(f > -1.0e9f))
        return -1000000000;
    // The cast cuts toward zero: 12.7 gives 12 and -0.5 gives 0.
    return f < 1.0e9f ? static_cast<int>(f) : 1000000000;
}

}  // namespace

// ------------------------------------------------------------ side pages

TabAlgstructSyssimSonarHardwareSide::TabAlgstructSyssimSonarHardwareSide(tTovixAlgCoreSyssimSonarDryToWet* psSide,
                                                                         bool bReceiver,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent, const QString& qInfoPage)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage), m_psSide(psSide), m_bReceiver(bReceiver)
{
    QHBoxLayout* pContentLayout = sonarPageFrame(this, &m_pScroll, &m_pContent);
    QGroupBox* pMain = new QGroupBox(tr("Main settings"), m_pContent);
    m_pSensitivityBox =
        new QGroupBox(bReceiver ? tr("Receiving sensitivity") : tr("Transmitting sensitivity"), m_pContent);
    pContentLayout->addWidget(pMain);
    pContentLayout->addWidget(m_pSensitivityBox);

    QGridLayout* g = new QGridLayout(pMain);
    const Qt::Alignment eAlign = Qt::AlignHCenter | Qt::AlignTop;
    m_pHeader = new QLabel(tr("Peak Voltage"), pMain);
    QLabel* pGainHeader = new QLabel(tr("Gain"), pMain);
    g->addWidget(m_pHeader, 0, 0, eAlign);
    g->addWidget(pGainHeader, 0, 1, eAlign);
    // Makes one dial. The range is set before the value because QDial clamps a value to the range
    // in force: with its default range of 0 to 99, a current value of 150 would be cut to 99.
    auto dial = [pMain](int iMin, T_FLOAT fMax, T_FLOAT fCurrent, int iPageStep) {
        QDial* d = new QDial(pMain);
        d->setNotchesVisible(true);
        d->setMaximumWidth(75);
        d->setWrapping(false);
        d->setEnabled(true);
        d->setMinimum(iMin);
        // Keeps the maximum from falling below the minimum: a maximum peak voltage of 0.5
        // truncates to 0, and the voltage dial then has the single position 1.
        d->setMaximum(std::max(iMin, sonarDialValue(fMax)));
        d->setSingleStep(1);
        d->setPageStep(iPageStep);
        d->setValue(sonarDialValue(fCurrent));
        return d;
    };
    m_pVoltageDial = dial(kSonarLowestPeakVoltage, psSide->fMaxPeakVoltage, psSide->fCurrentPeakVoltage, 1);
    m_pGainDial = dial(0, psSide->fMaxGain, psSide->fCurrentGain, bReceiver ? 10 : 1);
    g->addWidget(m_pVoltageDial, 1, 0);
    g->addWidget(m_pGainDial, 1, 1);
    // The labels start from the fields, not from the dials: a stored 12.5 V reads 12.5 V while the
    // dial stands at 12. Once moved, both show the whole number.
    m_pVoltageLabel = new QLabel(QString::number(psSide->fCurrentPeakVoltage, 'g', 6) + QStringLiteral(" V"), pMain);
    m_pGainLabel = new QLabel(QString::number(psSide->fCurrentGain, 'g', 6) + QStringLiteral(" dB"), pMain);
    g->addWidget(m_pVoltageLabel, 2, 0, eAlign);
    g->addWidget(m_pGainLabel, 2, 1, eAlign);
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding), 3, 0);

    QGridLayout* pPlotGrid = new QGridLayout(m_pSensitivityBox);
    const T_FLOAT fTop = static_cast<T_FLOAT>(psSide->iNumBins) * psSide->fBinWidth;
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, fTop, std::max(1, psSide->iNumBins - 1), 1, 0, false, true);
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pPlotGrid->addWidget(m_pPlot, 0, 0);
    sonarPageFrameDone(m_pScroll, m_pContent);

    // Connected last, so that setting the starting values above stores nothing. Otherwise a stored
    // 12.5 could be replaced by 12 just by building the page.
    connect(m_pVoltageDial, &QDial::valueChanged, this, &TabAlgstructSyssimSonarHardwareSide::updateCurrentVoltage);
    connect(m_pGainDial, &QDial::valueChanged, this, &TabAlgstructSyssimSonarHardwareSide::updateCurrentGain);
}

// Draws row 0 of the table that the system description holds for this side. Without a system or a
// table no curve is handed over, but limits and axis labels are still set.
void TabAlgstructSyssimSonarHardwareSide::drawSensitivity()
{
    const tTovixAlgCoreSyssimSonarSystem* psSystem = m_psSide->psSystem;
    T_FLOAT* const* ppfTable = nullptr;
    if (psSystem != nullptr)
        ppfTable = m_bReceiver ? psSystem->ppfReceivingSensitivityLin : psSystem->ppfTransmittingSensitivityLin;
    if (ppfTable != nullptr)
        m_pPlot->showDataDB(0, ppfTable[0], nullptr, 0.0f, 1.0f, 0);
    m_pPlot->setXAxisScale(1, 0);
    m_pPlot->setXLimits(m_psSide->fBinWidth, static_cast<T_FLOAT>(m_psSide->iNumBins) * m_psSide->fBinWidth);
    if (m_bReceiver)
    {
        m_pPlot->setYLimits(-220.0f, -190.0f);
        m_pPlot->setYLabel(QStringLiteral("[dB re 1V/µPa @ 1m]"));
    }
    else
    {
        m_pPlot->setYLimits(80.0f, 160.0f);
        m_pPlot->setYLabel(QStringLiteral("[dB re µPa/V @ 1m]"));
    }
    // The axis runs over the bins in hertz.
    m_pPlot->setXLabel(tr("Frequency [Hz]"));
}

// Runs on each dial movement and can be called directly. The dial emits valueChanged only for a
// different value, so the nesting ends after one level: a call with 40 while the dial stands at 10
// moves it, and the nested call finds 40 already set.
void TabAlgstructSyssimSonarHardwareSide::updateCurrentVoltage(int iValue)
{
    iValue = std::max(iValue, kSonarLowestPeakVoltage);
    m_pVoltageDial->setValue(iValue);
    // Frames may read this field while the dial moves, which is why the value goes through the
    // store helper and not a plain assignment.
    TovixAlgCoreFieldStore(&m_psSide->fCurrentPeakVoltage, static_cast<T_FLOAT>(iValue));
    m_pVoltageLabel->setText(QString::number(iValue) + QStringLiteral(" V"));
}

void TabAlgstructSyssimSonarHardwareSide::updateCurrentGain(int iValue)
{
    m_pGainDial->setValue(iValue);
    TovixAlgCoreFieldStore(&m_psSide->fCurrentGain, static_cast<T_FLOAT>(iValue));
    m_pGainLabel->setText(QString::number(iValue) + QStringLiteral(" dB"));
}

void TabAlgstructSyssimSonarHardwareSide::updateLabel(QLabel* qLabel, float fValue)
{
    qLabel->setText(QStringLiteral("\t") + QString::number(fValue, 'f', 1));
}

TabAlgstructSyssimSonarHardwareSimDryToWet::TabAlgstructSyssimSonarHardwareSimDryToWet(
    tTovixAlgCoreSyssimSonarDryToWet* psSide, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgstructSyssimSonarHardwareSide(psSide, false, pParentTovixWidget, pParent,
                                          QStringLiteral("qrc:/res/gui_pc_syssim_sonar_hardwaresim_drytowet_overview.html"))
{
    // The base constructor only prepares an empty plot; without this call the page would show no
    // curve and lack its limits and axis labels.
    updateTransmitterSensitivityPlot();
}

void TabAlgstructSyssimSonarHardwareSimDryToWet::updateTransmitterSensitivityPlot()
{
    drawSensitivity();
}

TabAlgstructSyssimSonarHardwareSimWetToDry::TabAlgstructSyssimSonarHardwareSimWetToDry(
    tTovixAlgCoreSyssimSonarDryToWet* psSide, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgstructSyssimSonarHardwareSide(psSide, true, pParentTovixWidget, pParent,
                                          QStringLiteral("qrc:/res/gui_pc_syssim_sonar_hardwaresim_wettodry_overview.html"))
{
    updateReceiverSensitivityPlot();
}

void TabAlgstructSyssimSonarHardwareSimWetToDry::updateReceiverSensitivityPlot()
{
    drawSensitivity();
}

// ------------------------------------------------------- hardware page

TabAlgstructSyssimSonarHardwareSim::TabAlgstructSyssimSonarHardwareSim(tTovixAlgCoreSyssimSonarHardwareSim* psHardware,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_syssim_sonar_overview.html")),
      m_ps(psHardware)
{
    // With no struct the tab widget, the overview and the pages all stay null, so users of the
    // accessors must expect null.
    if (m_ps == nullptr)
        return;
    m_pTabs = new TovixTabWidget(this);
    // A missing filterbank gets no tab; the diagram still shows its block, with a null page
    // pointer.
    if (m_ps->psFbAna != nullptr)
    {
        m_pFbAna = new TabAlgoStructureTovixCommonFilterbank(m_ps->psFbAna, m_ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pFbAna, tr("Ana. filterbank"));
    }
    // Mode and struct must both fit. A wet-to-dry simulation whose psWetToDry is null gets neither
    // side page, because the second branch asks for the other mode.
    if (m_ps->iHardwareSimMode == TOVIX_SONAR_HARDWARE_WET_TO_DRY && m_ps->psWetToDry != nullptr)
    {
        m_pReceiver = new TabAlgstructSyssimSonarHardwareSimWetToDry(m_ps->psWetToDry, this, nullptr);
        m_pTabs->addTab(m_pReceiver, tr("Receiver"));
    }
    else if (m_ps->iHardwareSimMode == TOVIX_SONAR_HARDWARE_DRY_TO_WET && m_ps->psDryToWet != nullptr)
    {
        m_pTransmitter = new TabAlgstructSyssimSonarHardwareSimDryToWet(m_ps->psDryToWet, this, nullptr);
        m_pTabs->addTab(m_pTransmitter, tr("Transmitter"));
    }
    if (m_ps->psFbSynProj != nullptr)
    {
        m_pFbSyn = new TabAlgoStructureTovixCommonFilterbank(m_ps->psFbSynProj, m_ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pFbSyn, tr("Synth. filterbank"));
    }
    // Has to follow the tabs, whose pointers the diagram's blocks take. The page then goes to
    // index 0 and is selected explicitly, as an earlier tab would otherwise remain the current
    // one.
    buildOverviewPage();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgstructSyssimSonarHardwareSim::buildOverviewPage()
{
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 5, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    o->addPushButton(o, tr("Analysis \nfilterbank"), tr("Ana. \nfb."), true, m_pFbAna, 2, 0, 0, 0, 1, 1);
    if (m_ps->iHardwareSimMode == TOVIX_SONAR_HARDWARE_DRY_TO_WET)
        o->addPushButton(o, tr("Transmitter"), tr("Trans."), true, m_pTransmitter, 4, 0, 0, 0, 1, 1);
    else if (m_ps->iHardwareSimMode == TOVIX_SONAR_HARDWARE_WET_TO_DRY)
        o->addPushButton(o, tr("Receiver"), tr("Rec."), true, m_pReceiver, 4, 0, 0, 0, 1, 1);
    o->addPushButton(o, tr("Synthesis \nfilterbank"), tr("Synth. \nfilterb."), true, m_pFbSyn, 6, 0, 0, 0, 1, 1);
    o->addLabel(tr("Projector"), tr("Proj."), Qt::AlignLeft | Qt::AlignTop, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignLeft | Qt::AlignBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Hydrophone"), tr("Hyd."), Qt::AlignRight | Qt::AlignTop, 10, 0.5, -20, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignRight | Qt::AlignBottom, 10, 0.5, -20, 0);
    // The blocks stand in columns 2, 4 and 6 and are one unit wide, so the arrows fill the gaps at
    // the row's middle, 0.5: -1 to 2, 3 to 4, 5 to 6 and 7 to 10. Moving a block means changing
    // the lines next to it.
    const SyssimLine lines[] = {{0, kHardwareArrowRight, -1, 0.5, 2, 0.5},
                                {0, kHardwareArrowRight, 3, 0.5, 4, 0.5},
                                {0, kHardwareArrowRight, 5, 0.5, 6, 0.5},
                                {0, kHardwareArrowRight, 7, 0.5, 10, 0.5}};
    addSyssimLines(o, lines);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
