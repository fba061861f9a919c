/*
 * Builds parameter tabs inside a scroll area: medicalTabFrame makes the frame and its grid, then a
 * tab's constructor adds one row per channel and closes with endRows. The grid is shared, since a
 * channel object puts its controls straight into its owner's grid and keeps only pointers to them.
 * The controls bind to addresses of array elements in the module struct, so those arrays must not
 * move while a tab lives. The channel count is read during construction; a later change adds or
 * removes no row. medicalAmplifierTab reuses the frame but takes plain values instead of a struct.
 */
#include "gui/syssim/medical_converter_tabs.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/bound_controls.h"
#include "core/syssim/medical_converters.h"
#include "gui/syssim/medical_tab_frame.h"

namespace
{

// A float spin box shown as it is: range, step, six decimals, then the
// field read once.
TovixGuiSpinBox* floatBox(float* pf, float fMin, float fMax)
{
    TovixGuiSpinBox* p = new TovixGuiSpinBox(pf, TOVIX_SCALE_FLOAT, 0, 0.0f, fMin, fMax, 0.1f);
    // Decimals come before the range because Qt's double spin box rounds its limits and value to
    // the decimals in force.
    p->setDecimals(6);
    p->setRange(double(fMin), double(fMax));
    p->updateValue();
    return p;
}

// Adds an expanding spacer below the last row, so that spare height gathers there instead of
// spreading the rows. With 4 channels the headers take row 0, the channels rows 1 to 4 and the
// spacer row 6; with no channels it sits in row 2.
void endRows(QGridLayout* pGrid, int iNumChannels)
{
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), iNumChannels + 2, 0);
}

}  // namespace

// The scroll area with its group box and top-aligned grid; the headers go
// into row 0 of the grid.
QGridLayout* medicalTabFrame(TovixWidget* pTab, const QString& qTitle, const QStringList& headers, QScrollArea** ppScroll,
                   QGroupBox** ppGroup)
{
    // pTab must have no layout yet, since Qt refuses a second one on the same widget.
    QHBoxLayout* pOuter = new QHBoxLayout(pTab);
    QScrollArea* pScroll = new QScrollArea(pTab);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    QWidget* pInner = new QWidget(pScroll);
    pScroll->setWidget(pInner);
    QGridLayout* pMain = new QGridLayout(pInner);
    // Column 5 gets no widget here; its stretch claims spare width to the right of the group box.
    pMain->setColumnStretch(0, 60);
    pMain->setColumnStretch(5, 40);
    QGroupBox* pGroup = new QGroupBox(qTitle, pInner);
    pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pMain->addWidget(pGroup, 0, 0, Qt::AlignTop);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    pGrid->setAlignment(Qt::AlignTop);
    // The list index is the column, so an empty string skips a column: the converter tabs pass two
    // of them to put "Active" over column 2. An empty list leaves row 0 free for the caller.
    for (int c = 0; c < headers.size(); ++c)
        if (!headers[c].isEmpty())
            pGrid->addWidget(new QLabel(headers[c], pGroup), 0, c);
    *ppScroll = pScroll;
    *ppGroup = pGroup;
    return pGrid;
}


// ------------------------------------------------------------ converters

TabAlgoStructureTovixSyssimMedicalAdcChannel::TabAlgoStructureTovixSyssimMedicalAdcChannel(
    tTovixAlgCoreSyssimMedicalAdc* psAdc, int iChannel, TovixWidget* pOwner, QWidget* pParent, QGridLayout* pGrid)
    : TovixWidget(pParent, pOwner, QString()), m_psAdc(psAdc), m_iChannel(iChannel)
{
    const int r = iChannel + 1;
    pGrid->addWidget(new QLabel(tr("Channel ") + QString::number(iChannel), pParent), r, 0);
    m_pActive = new TovixGuiCheckBox(QString(), &psAdc->pbActive[iChannel], pParent);
    m_pAcCoupling = new TovixGuiCheckBox(QString(), &psAdc->pbAcCoupling[iChannel], pParent);
    // floatBox sets no parent; addWidget below hands the boxes to the group box that carries the
    // grid, which then owns them.
    m_pGain = floatBox(&psAdc->pfGain[iChannel], -16.0f, 16.0f);
    m_pLimitUp = floatBox(&psAdc->pfLimitUp[iChannel], -1e8f, 1e8f);
    m_pLimitDown = floatBox(&psAdc->pfLimitDown[iChannel], -1e8f, 1e8f);
    m_pBits = new TovixGuiSpinBox(&psAdc->piBits[iChannel], TOVIX_SCALE_INT, 0, 0.0f, 0,
                                  TOVIX_SYSSIM_MEDICAL_MAX_BITS, 1.0f);
    // The columns must match the header order in build(): 2 is "Active", 7 is "Bits".
    pGrid->addWidget(m_pActive, r, 2);
    pGrid->addWidget(m_pAcCoupling, r, 3);
    pGrid->addWidget(m_pGain, r, 4);
    pGrid->addWidget(m_pLimitUp, r, 5);
    pGrid->addWidget(m_pLimitDown, r, 6);
    pGrid->addWidget(m_pBits, r, 7);
    // This widget is a child of the group box but in no layout, so if shown it would lie over the
    // group's top left corner.
    hide();  // the row's controls live in the owner's grid
}

TabAlgoStructureTovixSyssimMedicalAdc::TabAlgoStructureTovixSyssimMedicalAdc(tTovixAlgCoreSyssimMedicalAdc* psAdc,
                                                                             TovixWidget* pParentTovixWidget,
                                                                             QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psAdc(psAdc)
{
    build(tr("AD converter parameters"));
}

TabAlgoStructureTovixSyssimMedicalAdc::TabAlgoStructureTovixSyssimMedicalAdc(tTovixAlgCoreSyssimMedicalAdc* psAdc,
                                                                             TovixWidget* pParentTovixWidget,
                                                                             QWidget* pParent, const QString& qTitle)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psAdc(psAdc)
{
    build(qTitle);
}

void TabAlgoStructureTovixSyssimMedicalAdc::build(const QString& qTitle)
{
    // The frame must come first: it sets m_pGroup, the parent of the rows. m_rows only lists them;
    // the group box deletes them.
    QGridLayout* pGrid = medicalTabFrame(this, qTitle,
                               {QString(), QString(), tr("Active"), tr("AC"), tr("Gain"), tr("Limit up"),
                                tr("Limit down"), tr("Bits")},
                               &m_pScroll, &m_pGroup);
    for (int i = 0; i < m_psAdc->iNumChannels; ++i)
        m_rows.append(new TabAlgoStructureTovixSyssimMedicalAdcChannel(m_psAdc, i, this, m_pGroup, pGrid));
    endRows(pGrid, m_psAdc->iNumChannels);
}

// Goes through the protected constructor because the base class builds the whole tab while it is
// constructed, so the title has to be known by then.
TabAlgoStructureTovixSyssimMedicalDac::TabAlgoStructureTovixSyssimMedicalDac(tTovixAlgCoreSyssimMedicalAdc* psDac,
                                                                             TovixWidget* pParentTovixWidget,
                                                                             QWidget* pParent)
    : TabAlgoStructureTovixSyssimMedicalAdc(psDac, pParentTovixWidget, pParent, tr("DA converter parameters"))
{
}

// ------------------------------------------------------------------ coil

TabAlgoStructureTovixSyssimMedicalCoilChannel::TabAlgoStructureTovixSyssimMedicalCoilChannel(
    tTovixAlgCoreSyssimMedicalCoil* psCoil, int iChannel, TovixWidget* pOwner, QWidget* pParent, QGridLayout* pGrid)
    : TovixWidget(pParent, pOwner, QString()), m_psCoil(psCoil), m_iChannel(iChannel)
{
    const int r = iChannel + 1;
    pGrid->addWidget(new QLabel(tr("Channel ") + QString::number(iChannel), pParent), r, 0);
    m_pActive = new TovixGuiCheckBox(QString(), &psCoil->pbActive[iChannel], pParent);
    m_pGain = floatBox(&psCoil->pfGain[iChannel], -16.0f, 16.0f);
    pGrid->addWidget(m_pActive, r, 2);
    pGrid->addWidget(m_pGain, r, 3);
    // Hides only this holder; the check box and spin box are children of the group box and stay
    // visible.
    hide();
}

TabAlgoStructureTovixSyssimMedicalCoil::TabAlgoStructureTovixSyssimMedicalCoil(tTovixAlgCoreSyssimMedicalCoil* psCoil,
                                                                               TovixWidget* pParentTovixWidget,
                                                                               QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psCoil(psCoil)
{
    // Without an AC column the gain sits in column 3 here, not in 4 as on the converter tabs.
    QGridLayout* pGrid =
        medicalTabFrame(this, tr("Coil parameters"), {QString(), QString(), tr("Active"), tr("Gain")}, &m_pScroll, &m_pGroup);
    for (int i = 0; i < psCoil->iNumChannels; ++i)
        m_rows.append(new TabAlgoStructureTovixSyssimMedicalCoilChannel(psCoil, i, this, m_pGroup, pGrid));
    endRows(pGrid, psCoil->iNumChannels);
}

// Shows the values passed in and binds nothing: the caller gets the mode label and the gain box
// back through ppMode and ppGain and has to connect or refresh them itself. All four output
// pointers must be valid.
void medicalAmplifierTab(TovixWidget* pTab, int iMode, float fGain, double dMaxGain, const QString& qUnit,
                         QScrollArea** ppScroll, QGroupBox** ppGroup, QLabel** ppMode, QDoubleSpinBox** ppGain)
{
    QGridLayout* pGrid = medicalTabFrame(pTab, QObject::tr("Amplifier parameter"), {}, ppScroll, ppGroup);
    QGroupBox* pGroup = *ppGroup;
    pGrid->addWidget(new QLabel(QObject::tr("Amplifier mode"), pGroup), 0, 0);
    *ppMode = new QLabel(QStringLiteral(" = ") + QString::number(iMode), pGroup);
    pGrid->addWidget(*ppMode, 0, 1);
    pGrid->addWidget(new QLabel(QObject::tr("Amplifier gain"), pGroup), 1, 0);
    QDoubleSpinBox* pGain = new QDoubleSpinBox(pGroup);
    // Decimals and range must precede setValue. With Qt's defaults of 2 decimals and a maximum of
    // 99.99, a gain of 150 would be cut to 99.99. A gain above dMaxGain shows as dMaxGain.
    pGain->setDecimals(3);
    pGain->setRange(0.0, dMaxGain);
    pGain->setSingleStep(5.0);
    pGain->setValue(static_cast<double>(fGain));
    pGrid->addWidget(pGain, 1, 1);
    pGrid->addWidget(new QLabel(qUnit, pGroup), 1, 2);
    *ppGain = pGain;
}
