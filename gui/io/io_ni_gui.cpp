/*
 * Builds the parameter page of an acquisition card from an IONi and lets the user edit the
 * selection indices of its channels. IONiGui lays out a scrollable grid with limits and delays on
 * top and, from row 10 down, one IONiGuiElement per channel, inputs at the left and outputs from
 * column 10. An element fills its five combo boxes from the lists of its IONiChannel, and a choice
 * runs through a slot straight into that channel. Nothing flows back from the channel after
 * construction, and the channel must stay alive as long as the boxes can change.
 */
#include "gui/io/io_ni_gui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "io/io_ni.h"

namespace
{

const char* const kNiInfoPage = "qrc:/res/gui_pc_io_ni.html";

// Six significant digits in 'g' format: 250000 reads "250000 Hz", while 1250000 switches to
// exponent form and reads "1.25e+06 Hz".
QString rateText(double dRate) { return QString::number(dRate, 'g', 6) + QStringLiteral(" Hz"); }

} // namespace

// Fills the boxes, then selects the stored indices, then connects, and this order matters.
// QComboBox makes its first added item current and signals it, so with the slots connected earlier
// the filling itself would overwrite the channel's stored index with 0.
IONiGuiElement::IONiGuiElement(IONiChannel* pChannel, QWidget* pParent) : QWidget(pParent), m_pChannel(pChannel)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    m_pLabel = new QLabel(pChannel->qsTitle + QStringLiteral(" #") + QString::number(pChannel->iNumber) +
                              QStringLiteral(" (") + pChannel->qsName + QStringLiteral(")"),
                          this);
    pLayout->addWidget(m_pLabel);
    m_pCfg = new QComboBox(this);
    for (int i = 0; i < pChannel->termCfgs.size(); i++)
        m_pCfg->addItem(pChannel->termCfgText(i));
    m_pType = new QComboBox(this);
    for (int i = 0; i < pChannel->termTypes.size(); i++)
        m_pType->addItem(pChannel->termTypeText(i));
    m_pVRange = new QComboBox(this);
    for (int i = 0; i < pChannel->voltageRanges.size(); i++)
        m_pVRange->addItem(IONiChannel::rangeText(pChannel->voltageRanges, i));
    m_pCRange = new QComboBox(this);
    for (int i = 0; i < pChannel->currentRanges.size(); i++)
        m_pCRange->addItem(IONiChannel::rangeText(pChannel->currentRanges, i));
    m_pCoupling = new QComboBox(this);
    for (int i = 0; i < pChannel->couplings.size(); i++)
        m_pCoupling->addItem(pChannel->couplingText(i));
    for (QComboBox* p : {m_pCfg, m_pType, m_pVRange, m_pCRange, m_pCoupling})
        pLayout->addWidget(p);

    // An index outside its list shows no entry (-1).
    auto setIndex = [](QComboBox* p, int i) { p->setCurrentIndex(i >= 0 && i < p->count() ? i : -1); };
    // An index its list can't hold, such as 3 with three entries, leaves the box blank. The
    // channel keeps the 3 until the user picks an entry, because no slot is connected yet.
    setIndex(m_pCfg, pChannel->iTermCfgIndex);
    setIndex(m_pType, pChannel->iTermTypeIndex);
    setIndex(m_pVRange, pChannel->iVoltageRangeIndex);
    setIndex(m_pCRange, pChannel->iCurrentRangeIndex);
    setIndex(m_pCoupling, pChannel->iCouplingIndex);
    connect(m_pCfg, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &IONiGuiElement::termCfgChanged);
    connect(m_pVRange, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &IONiGuiElement::termVRangeChanged);
    connect(m_pCRange, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &IONiGuiElement::termCRangeChanged);
    connect(m_pType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &IONiGuiElement::termTypeChanged);
    connect(m_pCoupling, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &IONiGuiElement::termCouplingChanged);
}

// The slots store the position in the channel's matching list, not the value itself, so those
// lists must keep their order while the element exists.
void IONiGuiElement::termCfgChanged(int iIdx) { m_pChannel->iTermCfgIndex = iIdx; }
void IONiGuiElement::termVRangeChanged(int iIdx) { m_pChannel->iVoltageRangeIndex = iIdx; }
void IONiGuiElement::termCRangeChanged(int iIdx) { m_pChannel->iCurrentRangeIndex = iIdx; }
void IONiGuiElement::termTypeChanged(int iIdx) { m_pChannel->iTermTypeIndex = iIdx; }
void IONiGuiElement::termCouplingChanged(int iIdx) { m_pChannel->iCouplingIndex = iIdx; }

IONiGui::IONiGui(IONi* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : IOAbstractGui(pDevice, pParentTovixWidget, pParent, QString::fromLatin1(kNiInfoPage))
{
    QGroupBox* pGroup = new QGroupBox(tr("Parameter"), parameterPage);
    QVBoxLayout* pGroupLayout = new QVBoxLayout(pGroup);
    QScrollArea* pScroll = new QScrollArea(pGroup);
    pScroll->setWidgetResizable(true);
    pScroll->setBackgroundRole(QPalette::Light);
    // Created without a parent: setWidget below hands it to the scroll area, which then owns it
    // together with the labels and channel rows inside.
    QWidget* pInner = new QWidget;
    pInner->setBackgroundRole(QPalette::Light);
    m_pInnerGrid = new QGridLayout(pInner);
    QGridLayout* g = m_pInnerGrid;

    QLabel* pWarning = new QLabel(
        tr("Important: Any changes will have an effect after saving the IO config and restart ToVIX!"), pInner);
    pWarning->setStyleSheet(QStringLiteral("QLabel {color : red; }"));
    g->addWidget(pWarning, 0, 0, 1, 10);
    // Puts a caption at column c and its value at c + 1. cellText addresses the same cells by
    // number, so moving a pair changes what it returns.
    auto pair = [g, pInner](int r, int c, const QString& a, const QString& b) {
        g->addWidget(new QLabel(a, pInner), r, c);
        g->addWidget(new QLabel(b, pInner), r, c + 1);
    };
    pair(1, 0, tr("Minimum sample rate :"), rateText(pDevice->dMinSampleRate));
    pair(2, 0, tr("Maximum sample rate @single:"), rateText(pDevice->dMaxSampleRateSingle));
    pair(3, 0, tr("Maximum sample rate @multi:"), rateText(pDevice->dMaxSampleRateMulti));
    pair(4, 0, tr("Buffer delay:"), pDevice->bufferDelayText(pDevice->iBufferLengthIn));
    // The output side uses the same rows, shifted by 10 columns; row 3 stays empty here.
    pair(1, 10, tr("Minimum sample rate:"), rateText(pDevice->dMinSampleRate));
    pair(2, 10, tr("Maximum sample rate @single:"), rateText(pDevice->dMaxSampleRateSingle));
    pair(4, 10, tr("Buffer delay:"), pDevice->bufferDelayText(pDevice->iBufferLengthOut));
    // Row 10 leaves room below the text rows 0 to 4. An element spans six columns, so inputs cover
    // 0 to 5 and outputs 10 to 15; input 2 sits in row 12, level with output 2.
    for (int i = 0; i < pDevice->inputChannels.size(); i++)
        g->addWidget(new IONiGuiElement(pDevice->inputChannels[i], pInner), 10 + i, 0, 1, 6);
    for (int i = 0; i < pDevice->outputChannels.size(); i++)
        g->addWidget(new IONiGuiElement(pDevice->outputChannels[i], pInner), 10 + i, 10, 1, 6);

    pScroll->setWidget(pInner);
    pGroupLayout->addWidget(pScroll);
    parameterLayout->addWidget(pGroup, 0, 1);
}

// A free cell gives no item, and a widget that isn't a label fails the cast; both yield an empty
// string. A channel row counts as the second case although its element contains a label.
QString IONiGui::cellText(int iRow, int iColumn) const
{
    QLayoutItem* pItem = m_pInnerGrid->itemAtPosition(iRow, iColumn);
    QLabel* pLabel = pItem ? qobject_cast<QLabel*>(pItem->widget()) : nullptr;
    return pLabel ? pLabel->text() : QString();
}
