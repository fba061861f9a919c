/*
 * Builds the tab that edits how many bins the frequency demodulation copies and where they start,
 * and that lets the user ask for a new phase reference. The spin boxes are bound to fields of the
 * borrowed struct, so the tab keeps no copy of the values. A change runs from the box through its
 * field to the label, which is recomputed from the field. The button only raises a flag in the
 * same struct.
 */
#include "gui/medsigpro/mesigpro_freqdemod_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "gui/medsigpro/mesigpro_page_parts.h"
#include "core/medsigpro/mesigpro_freqdemod.h"
#include "core/runtime/shared_field.h"

namespace
{

// Width in Hz of n bins of the chain's FFT.
QString freqdemodHertz(int iBins, const tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps)
{
    // Computed in double, so no integer division cuts the width: 20 bins at 48000 Hz with an FFT
    // size of 1024 give "937.5Hz".
    return QString::number(double(iBins) * double(ps->fSampleRate) / double(ps->iFftSize), 'g', 6) +
           QStringLiteral("Hz");
}

}  // namespace

TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation::TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation(
    tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* psFreqdemod, TovixWidget* pParentTovixWidget,
    QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psFreqdemod)
{
    tTovixAlgCoreMedsigproMesigproSigproFreqdemodulation* ps = psFreqdemod;
    m_pContent = mesigproScrollContent(this, &m_pScroll);
    QVBoxLayout* pContentLayout = new QVBoxLayout(m_pContent);
    QGroupBox* pGroup = new QGroupBox(tr("Frequency demodulation parameters"), m_pContent);
    pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pContentLayout->addWidget(pGroup, 0, Qt::AlignTop);
    QGridLayout* g = new QGridLayout(pGroup);
    g->setAlignment(Qt::AlignTop);

    g->addWidget(new QLabel(tr("Bandwith of frequency shift:"), pGroup), 0, 0);
    m_pMaxFreq = mesigproSpinBox(&ps->iNumSubbandsMaxFreq, TOVIX_SCALE_INT, ps->iFrameshift, ps->fSampleRate, 0,
                                 ps->iNumSubbands, 1, 0);
    g->addWidget(m_pMaxFreq, 0, 1);
    m_pMaxFreqLabel = new QLabel(freqdemodHertz(ps->iNumSubbandsMaxFreq, ps), pGroup);
    g->addWidget(m_pMaxFreqLabel, 0, 2);
    // Connected after the label exists, since the slot writes to it. The signal's double is
    // dropped; the slot takes the bin count from the field.
    connect(m_pMaxFreq, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation::valueChangedMaxFreq);

    g->addWidget(new QLabel(tr("First bin to copy "), pGroup), 1, 0);
    // Needs no slot: the binding alone carries the first bin into the struct, and no label depends
    // on it.
    m_pFirstBin = mesigproSpinBox(&ps->iFirstSelectedBin, TOVIX_SCALE_INT, ps->iFrameshift, ps->fSampleRate, 0,
                                  ps->iNumSubbands, 1, 0);
    g->addWidget(m_pFirstBin, 1, 1);

    m_pReset = new QPushButton(tr("Reset phase offset"), pGroup);
    g->addWidget(m_pReset, 2, 0, 1, 3);
    connect(m_pReset, &QPushButton::clicked, this,
            &TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation::resetPhaseOffset);
    pContentLayout->addStretch(1);
}

void TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation::valueChangedMaxFreq()
{
    // Reads the field and not the box, so the text is right only once the box has stored its new
    // value.
    m_pMaxFreqLabel->setText(freqdemodHertz(TovixAlgCoreFieldLoad(&m_ps->iNumSubbandsMaxFreq), m_ps));
}

void TabAlgoStructureTovixMedsigproMesigproSigproFreqdemodulation::resetPhaseOffset()
{
    // A flag, not a count: the module takes one new reference in its next
    // frame however often this was asked for.
    TovixAlgCoreFieldStore(&m_ps->bResetOffset, static_cast<T_BOOL>(1));
}
