/*
 * Builds the parameter page of the combiner control: a grid of labels and input boxes, each box
 * bound to the address of a field in the module's struct. Edits therefore go straight to the
 * struct, which must outlive the tab. Only the two band limits need slots of their own, to refresh
 * the frequency shown beside them.
 */
#include "gui/medsigpro/mesigpro_combcon_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "gui/medsigpro/mesigpro_page_parts.h"
#include "core/medsigpro/mesigpro_combctrl.h"
#include "core/runtime/shared_field.h"

namespace
{

// Upper end of the rates and the threshold offered (dB/s, dB).
const float kCombconMaxShown = 100000.0f;

// Centre frequency of a bin with up to six significant digits: bin 10 at 48000 Hz and an FFT size
// of 256 gives "1875 Hz".
QString combconHertz(int iBin, const tTovixAlgCoreMedsigproMesigproSigproCombcon* ps)
{
    return QString::number(double(iBin) * double(ps->fSampleRate) / double(ps->iFftSize), 'g', 6) +
           QStringLiteral(" Hz");
}

}  // namespace

TabAlgoStructureTovixMedsigproMesigproSigproCombcon::TabAlgoStructureTovixMedsigproMesigproSigproCombcon(
    tTovixAlgCoreMedsigproMesigproSigproCombcon* psCombcon, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psCombcon)
{
    tTovixAlgCoreMedsigproMesigproSigproCombcon* ps = psCombcon;
    m_pContent = mesigproScrollContent(this, &m_pScroll);
    QGridLayout* pGrid = new QGridLayout(m_pContent);
    pGrid->setColumnStretch(0, 30);
    pGrid->setColumnStretch(1, 70);
    QGroupBox* pGroup = new QGroupBox(tr("Parameters"), m_pContent);
    pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pGrid->addWidget(pGroup, 0, 0, Qt::AlignTop);
    QGridLayout* g = new QGridLayout(pGroup);
    g->setAlignment(Qt::AlignTop);

    const auto subbandBox = [&](int* piBin) {
        return mesigproSpinBox(piBin, TOVIX_SCALE_INT, ps->iFrameshift, ps->fSampleRate, 0, ps->iNumSubbands, 1, 3);
    };
    g->addWidget(new QLabel(tr("First noise subband"), pGroup), 0, 0);
    m_pFirst = subbandBox(&ps->iFirstNoiseSubband);
    g->addWidget(m_pFirst, 0, 1);
    m_pFirstLabel = new QLabel(combconHertz(ps->iFirstNoiseSubband, ps), pGroup);
    g->addWidget(m_pFirstLabel, 0, 2);
    // The slot ignores the emitted value and reads the field back, so the box's own store has to
    // come first. Qt calls slots in the order of their connection, hence the box is created before
    // this connect.
    connect(m_pFirst, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixMedsigproMesigproSigproCombcon::updateLowerLimit);
    g->addWidget(new QLabel(tr("Last noise subband"), pGroup), 1, 0);
    m_pLast = subbandBox(&ps->iLastNoiseSubband);
    g->addWidget(m_pLast, 1, 1);
    m_pLastLabel = new QLabel(combconHertz(ps->iLastNoiseSubband, ps), pGroup);
    g->addWidget(m_pLastLabel, 1, 2);
    connect(m_pLast, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixMedsigproMesigproSigproCombcon::updateUpperLimit);

    g->addWidget(new QLabel(tr("Background noise based"), pGroup), 2, 0);
    m_pBackground = new TovixGuiCheckBox(QString(), &ps->bBackgroundEstEnabled, pGroup);
    g->addWidget(m_pBackground, 2, 1);

    struct FloatRow
    {
        const char* pcLabel;
        float* pfField;
        int iScale;
        const char* pcSuffix;
    };
    // The order is part of the interface: floatBox(i) returns the box of row i. QT_TR_NOOP only
    // marks the labels for translation; tr() in the loop looks them up.
    const FloatRow aRows[] = {
        {QT_TR_NOOP("Increase factor (background)"), &ps->fBackgroundNoiseIncFactor, TOVIX_SCALE_FACTOR_DB_PER_S,
         " dB/s"},
        {QT_TR_NOOP("Smoothing factor (noise)"), &ps->fSmoothFactor, TOVIX_SCALE_SMOOTHING_DB_PER_S, " dB/s"},
        {QT_TR_NOOP("Fast smoothing factor (noise)"), &ps->fSmoothFactorFast, TOVIX_SCALE_SMOOTHING_DB_PER_S, " dB/s"},
        {QT_TR_NOOP("Threshold for switching smoothing factor"), &ps->fDiffForSmoothFactorSwitch,
         TOVIX_SCALE_AMPLITUDE_DB, " dB"},
    };
    // The rows go below the three placed above, so row i of the table sits in grid row 3 + i.
    for (int i = 0; i < 4; ++i)
    {
        const FloatRow& r = aRows[i];
        g->addWidget(new QLabel(tr(r.pcLabel), pGroup), 3 + i, 0);
        TovixGuiSpinBox* p = mesigproSpinBox(r.pfField, r.iScale, ps->iFrameshift, ps->fSampleRate, 0.0,
                                             kCombconMaxShown, 0.01, 2, QString::fromLatin1(r.pcSuffix));
        g->addWidget(p, 3 + i, 1);
        m_apFloat[i] = p;
    }
    // The empty second row takes the spare height and keeps the parameter group at the top.
    pGrid->setRowStretch(1, 1);
}

void TabAlgoStructureTovixMedsigproMesigproSigproCombcon::updateLowerLimit()
{
    // The signal processing may read this field at the same time, so it is loaded through the
    // shared-field function, matching the stores of the controls.
    m_pFirstLabel->setText(combconHertz(TovixAlgCoreFieldLoad(&m_ps->iFirstNoiseSubband), m_ps));
}

void TabAlgoStructureTovixMedsigproMesigproSigproCombcon::updateUpperLimit()
{
    m_pLastLabel->setText(combconHertz(TovixAlgCoreFieldLoad(&m_ps->iLastNoiseSubband), m_ps));
}
