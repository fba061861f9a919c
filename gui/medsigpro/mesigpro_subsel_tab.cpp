/*
 * Lets the user choose, for each channel, the bin and the sideband of one subband selection. The
 * page creates one row per channel, and each row works directly on that channel's elements of the
 * shared struct. The bin box is bound to the offset field; a change of it makes the row reread the
 * field and rewrite the frequency label. A change of sideband is stored by the row itself and may
 * in turn move the bin box, which brings the label along by the same path.
 */
#include "gui/medsigpro/mesigpro_subsel_tab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "gui/medsigpro/mesigpro_page_parts.h"
#include "core/medsigpro/mesigpro_subsel.h"
#include "core/runtime/shared_field.h"

namespace
{

// Frequency of a bin, in single precision as the module's own arithmetic.
QString subselHertz(int iBin, const tTovixAlgCoreMedsigproMesigproSigproSubsel* ps)
{
    // Bin 16 at 48000 Hz with an FFT size of 1024 gives 16 * 48000 / 1024 = 750 Hz. The FFT size
    // must not be zero.
    const float fHz = static_cast<float>(iBin) * ps->fSampleRate / static_cast<float>(ps->iFftSize);
    return QString::number(double(fHz), 'g', 6) + QStringLiteral(" Hz");
}

}  // namespace

// ------------------------------------------------------ channel row

TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel::TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel(
    tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubsel, int iChannel, TovixWidget* pParentTovixWidget,
    QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psSubsel), m_iChannel(iChannel)
{
    tTovixAlgCoreMedsigproMesigproSigproSubsel* ps = psSubsel;
    QHBoxLayout* h = new QHBoxLayout(this);
    h->addWidget(new QLabel(tr("Channel %1").arg(iChannel), this));
    // The highest offset leaves room for a whole band above it: 513 bins and 32 subbands give 481,
    // and bins 481 to 512 are 32 bins. With more subbands than bins the range shrinks to 0.
    const int iMaxOffset = ps->iNumBins - ps->iNumSubbands;
    m_pBin = mesigproSpinBox(&ps->piSubbandOffsetMeg[iChannel], TOVIX_SCALE_INT, ps->iFrameshift, ps->fSampleRate, 0,
                             iMaxOffset > 0 ? iMaxOffset : 0, 1, 0, QString(), tr("Bin "));
    h->addWidget(m_pBin);
    h->addWidget(new QLabel(QStringLiteral("/") + QString::number(ps->iFftSize), this));
    m_pFrequency = new QLabel(subselHertz(ps->piSubbandOffsetMeg[iChannel], ps), this);
    // Room for six digits, so the row keeps its width as the bin changes.
    m_pFrequency->setMinimumWidth(m_pFrequency->fontMetrics().horizontalAdvance(QStringLiteral("000.000 Hz")));
    h->addWidget(m_pFrequency);
    m_pSideband = new QComboBox(this);
    // The order of the two items matters, because sidebandSelection stores the item index
    // unchanged as the direction.
    m_pSideband->addItem(tr("Lower sideband"));
    m_pSideband->addItem(tr("Upper sideband"));
    // Shown before the connections: building the row writes nothing.
    m_pSideband->setCurrentIndex(ps->peSubbandDirection[iChannel] == TOVIX_SUBSEL_LOWER_SIDEBAND ? 0 : 1);
    // The new value is not passed on: the slot reads the field again, which relies on the box
    // having stored it by then.
    connect(m_pBin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel::valueChangedFreqBin);
    connect(m_pSideband, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel::sidebandSelection);
    h->addWidget(m_pSideband);
}

void TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel::valueChangedFreqBin()
{
    m_pFrequency->setText(subselHertz(TovixAlgCoreFieldLoad(&m_ps->piSubbandOffsetMeg[m_iChannel]), m_ps));
}

void TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel::sidebandSelection()
{
    // The index is -1 when the combo box has no current item; that must not reach the field.
    const int iDirection = m_pSideband->currentIndex();
    if (iDirection < 0)
        return;
    // With 32 subbands, choosing the lower sideband moves an offset of 10 to 32 and leaves 40
    // alone. Choosing the upper sideband never moves the offset.
    TovixAlgCoreFieldStore(&m_ps->peSubbandDirection[m_iChannel], iDirection);
    // The lower sideband ends at the offset: an offset below the band width
    // is moved up to it (the box writes the field and the label follows).
    if (iDirection == TOVIX_SUBSEL_LOWER_SIDEBAND &&
        TovixAlgCoreFieldLoad(&m_ps->piSubbandOffsetMeg[m_iChannel]) < m_ps->iNumSubbands)
        m_pBin->setValue(m_ps->iNumSubbands);
}

// ------------------------------------------------------ page

TabAlgoStructureTovixMedsigproMesigproSigproSubsel::TabAlgoStructureTovixMedsigproMesigproSigproSubsel(
    tTovixAlgCoreMedsigproMesigproSigproSubsel* psSubsel, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psSubsel)
{
    m_pContent = mesigproScrollContent(this, &m_pScroll);
    QGridLayout* pGrid = new QGridLayout(m_pContent);
    pGrid->setColumnStretch(0, 30);
    pGrid->setColumnStretch(1, 70);
    m_pGroup = new QGroupBox(tr("Subband selection parameters"), m_pContent);
    m_pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pGrid->addWidget(m_pGroup, 0, 0, Qt::AlignTop);
    QGridLayout* g = new QGridLayout(m_pGroup);
    g->setAlignment(Qt::AlignTop);
    for (int c = 0; c < psSubsel->iNumChannels; ++c)
    {
        TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel* pRow =
            new TabAlgoStructureTovixMedsigproMesigproSigproSubselChannel(psSubsel, c, this, m_pGroup);
        // The grid row and the position in m_channels are both the channel number.
        g->addWidget(pRow, c, 0, 1, 5);
        m_channels << pRow;
    }
    // Row 1 holds nothing and takes the spare height, which keeps the group at the top of the
    // page.
    pGrid->setRowStretch(1, 1);
}
