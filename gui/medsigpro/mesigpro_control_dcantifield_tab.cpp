/*
 * Builds a scrollable page of controls handed the addresses of fields in the live DC anti-field
 * struct: two gains and a smoothing constant on top, then one row per channel. Two local helpers
 * create the boxes, one for values shown in dB with a range that adapts to the stored value, one
 * for spectrum bins. An edit of a carrier or pilot bin leads to updateFreq, which reads the bins
 * back from the struct and rewrites the frequencies in Hz. Those labels start empty, so the
 * constructor runs updateFreq once after the last row.
 */
#include "gui/medsigpro/mesigpro_control_dcantifield_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include <algorithm>
#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/mesigpro_control_dcantifield.h"
#include "core/runtime/shared_field.h"

namespace
{

// iFrameshift and fSampleRate matter for a scale per second; the plain dB gains pass 0 for both.
// As the box gets no parent here, the caller has to add it to a layout.
TovixGuiSpinBox* gainBox(T_FLOAT* pf, int iScale, int iFrameshift, float fSampleRate, float fStep,
                         const QString& suffix)
{
    TovixGuiSpinBox* p = new TovixGuiSpinBox(pf, iScale, iFrameshift, fSampleRate, -600.0f, 300.0f, fStep);
    p->setDecimals(2);
    // A value from the file beyond the usual range (the default smoothing
    // of 0.99 per frame is some 13800 dB/s at 64 samples and 22.05 kHz) is
    // shown as it is: shown at the range's end, the first step would write
    // the end back.
    const double dShown = p->shownFromBound(*pf);
    double dMin = -600.0;
    double dMax = 300.0;
    // A linear gain of 0 corresponds to minus infinity in dB, which cannot be a limit, so the
    // usual range stays.
    if (std::isfinite(dShown))
    {
        // Widens the range and never narrows it, rounding outwards so that the value itself stays
        // inside. A shown 13781.25 gives -600 to 13782, while -20 leaves -600 to 300.
        dMin = std::min(dMin, std::floor(dShown));
        dMax = std::max(dMax, std::ceil(dShown));
    }
    // The range has to be in place before updateValue, or the spin box would clamp a value beyond
    // the constructor's limits.
    p->setRange(dMin, dMax);
    p->setSuffix(suffix);
    p->updateValue();
    return p;
}

// With 513 subbands the last bin that can be chosen is 512.
TovixGuiSpinBox* binBox(T_INT* pi, int iNumSubbands)
{
    // Bins index the spectrum: 0 .. subbands - 1.
    TovixGuiSpinBox* p = new TovixGuiSpinBox(pi, TOVIX_SCALE_INT, 0, 0.0f, 0, iNumSubbands - 1, 1.0f);
    p->setDecimals(0);
    p->updateValue();
    return p;
}

}  // namespace

TabAlgoStructureMedsigproMesigproControlDcantifield::TabAlgoStructureMedsigproMesigproControlDcantifield(
    tTovixAlgCoreMedsigproMesigproControlDcantifield* psDc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_siggen_dcgen.html")),
      m_psDc(psDc)
{
    tTovixAlgCoreMedsigproMesigproControlDcantifield* ps = psDc;
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    // Owned by the scroll area from setWidget on. The group is filled after that call, which works
    // because the page layout is already installed and the area resizes its widget.
    QWidget* pInner = new QWidget;
    QGridLayout* pPage = new QGridLayout(pInner);
    m_pGroup = new QGroupBox(tr("Parameters"), pInner);
    pPage->addWidget(m_pGroup, 0, 0);
    // The empty column 1 and row 1 take the spare space, so the group keeps its natural size in
    // the top left corner.
    pPage->setColumnStretch(1, 1);
    pPage->setRowStretch(1, 1);
    pScroll->setWidget(pInner);

    QGridLayout* g = new QGridLayout(m_pGroup);
    m_pControlI = gainBox(&ps->fControlI, TOVIX_SCALE_AMPLITUDE_DB, 0, 0.0f, 1.0f, tr(" dB"));
    g->addWidget(new QLabel(tr("Control I coeff."), m_pGroup), 1, 0);
    g->addWidget(m_pControlI, 1, 1);
    m_pControlP = gainBox(&ps->fControlP, TOVIX_SCALE_AMPLITUDE_DB, 0, 0.0f, 1.0f, tr(" dB"));
    g->addWidget(new QLabel(tr("Control P coeff."), m_pGroup), 2, 0);
    g->addWidget(m_pControlP, 2, 1);
    // The field holds a constant per frame but the box shows dB per second, so it needs the frame
    // rate: 22050 / 64 is about 344.5 frames per second. Both values are handed over once, when
    // the page is built.
    m_pSmoothing = gainBox(&ps->fSmoothingConstant, TOVIX_SCALE_SMOOTHING_DB_PER_S, ps->iFrameshift, ps->fSampleRate,
                           0.1f, tr(" dB/s"));
    g->addWidget(new QLabel(tr("Smoothing const."), m_pGroup), 3, 0);
    g->addWidget(m_pSmoothing, 3, 1);
    // The headings skip columns 2 and 4, which hold the frequencies belonging to the bins on their
    // left.
    g->addWidget(new QLabel(tr("Carrier"), m_pGroup), 4, 1);
    g->addWidget(new QLabel(tr("Pilot"), m_pGroup), 4, 3);
    g->addWidget(new QLabel(tr("Offset"), m_pGroup), 4, 5);
    g->addWidget(new QLabel(tr("Invert"), m_pGroup), 4, 6);
    g->addWidget(new QLabel(tr("Active"), m_pGroup), 4, 7);

    // Each pass adds one entry to each list, so index i is the channel number in all of them;
    // updateFreq and the accessors depend on that.
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        const int r = 5 + i;
        g->addWidget(new QLabel(tr("Channel #%1").arg(i), m_pGroup), r, 0);
        TovixGuiSpinBox* pCarrier = binBox(&ps->piCostfunctionCarrierBin[i], ps->iNumSubbands);
        g->addWidget(pCarrier, r, 1);
        m_carrierBin.append(pCarrier);
        QLabel* pCarrierHz = new QLabel(m_pGroup);
        g->addWidget(pCarrierHz, r, 2);
        m_carrierFreq.append(pCarrierHz);
        TovixGuiSpinBox* pPilot = binBox(&ps->piCostfunctionPilotBin[i], ps->iNumSubbands);
        g->addWidget(pPilot, r, 3);
        m_pilotBin.append(pPilot);
        QLabel* pPilotHz = new QLabel(m_pGroup);
        g->addWidget(pPilotHz, r, 4);
        m_pilotFreq.append(pPilotHz);
        TovixGuiSpinBox* pOffset = new TovixGuiSpinBox(&ps->pfOffset[i], TOVIX_SCALE_FLOAT, 0, 0.0f, -10.0f, 10.0f, 0.01f);
        pOffset->updateValue();
        g->addWidget(pOffset, r, 5);
        m_offset.append(pOffset);
        TovixGuiCheckBox* pInvert = new TovixGuiCheckBox(QString(), &ps->pbInvertDirection[i], m_pGroup);
        g->addWidget(pInvert, r, 6);
        m_invert.append(pInvert);
        TovixGuiCheckBox* pActive = new TovixGuiCheckBox(QString(), &ps->pbActiveControl[i], m_pGroup);
        g->addWidget(pActive, r, 7);
        m_active.append(pActive);
        // Connected after binBox has loaded the field, so filling the boxes does not call
        // updateFreq while the lists are still growing.
        connect(pCarrier, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureMedsigproMesigproControlDcantifield::updateFreq);
        connect(pPilot, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureMedsigproMesigproControlDcantifield::updateFreq);
    }
    updateFreq();
}

// Rewrites both labels of each channel, whichever box was edited. With 22050 Hz and a length of
// 1024, bin 20 reads "430.664 Hz"; a length of 0 gives "0 Hz" instead of a division by zero.
void TabAlgoStructureMedsigproMesigproControlDcantifield::updateFreq()
{
    const tTovixAlgCoreMedsigproMesigproControlDcantifield* ps = m_psDc;
    const double dBinHz = ps->iFftOrder > 0 ? double(ps->fSampleRate) / ps->iFftOrder : 0.0;
    // Takes the bin from the struct, not from the box, so the label shows the frequency of the
    // value that was actually stored.
    const auto hertz = [&](const T_INT* pi) {
        return QString::number(TovixAlgCoreFieldLoad(pi) * dBinHz, 'g', 6) + tr(" Hz");
    };
    for (int i = 0; i < m_carrierFreq.size(); ++i)
    {
        m_carrierFreq[i]->setText(hertz(&ps->piCostfunctionCarrierBin[i]));
        m_pilotFreq[i]->setText(hertz(&ps->piCostfunctionPilotBin[i]));
    }
}
