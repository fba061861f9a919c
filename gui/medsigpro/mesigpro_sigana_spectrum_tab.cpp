/*
 * Lays out the spectrum analyser's settings in two groups and binds each spin box to a field of
 * the module's struct. Bandwidth and noise bandwidths are plain labels filled once during
 * construction. The centre frequencies are derived from the centre subbands, so the boxes of all
 * channels share one slot that recomputes them. Boxes and frequency labels are kept in two lists
 * with the same channel order, which that slot relies on.
 */
#include "gui/medsigpro/mesigpro_sigana_spectrum_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/mesigpro_sigana_spectrum.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/mesigpro_page_parts.h"

namespace
{

// A number in 'g' with six digits and its unit.
QString specAnaNumber(float f, const char* pcUnit)
{
    // Six digits hide the rounding that shows when a float is widened to double: 0.1f appears as
    // 0.1. Large values switch to an exponent, such as 1.23457e+06 for 1234567. The unit must
    // bring its own leading blank.
    return QString::number(double(f), 'g', 6) + QLatin1String(pcUnit);
}

// Frequency of a bin of the analysed spectrum (single precision, as shown).
float specAnaBinHz(int iBin, const tTovixAlgCoreMedsigproMesigproSiganaSpec* ps)
{
    // For example, bin 50 at a sample rate of 1000 Hz and an FFT size of 500 lies at 50 * 1000 /
    // 500 = 100 Hz.
    return float(iBin) * ps->fSampleRate / float(ps->iFftSize);
}

}  // namespace

TabAlgoStructureTovixMedsigproMesigproSiganaSpec::TabAlgoStructureTovixMedsigproMesigproSiganaSpec(
    tTovixAlgCoreMedsigproMesigproSiganaSpec* psSpec, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psSpec)
{
    tTovixAlgCoreMedsigproMesigproSiganaSpec* ps = psSpec;
    const int F = ps->iFrameshift, W = ps->iNumSubbandsBW;
    const float fs = ps->fSampleRate;
    m_pContent = mesigproScrollContent(this, &m_pScroll);
    QGridLayout* pOuter = new QGridLayout(m_pContent);
    QGroupBox* pParams = new QGroupBox(tr("Parameters"), m_pContent);
    QGroupBox* pLod = new QGroupBox(tr("LOD estimation"), m_pContent);
    pOuter->addWidget(pParams, 0, 0);
    pOuter->addWidget(pLod, 0, 1);
    pOuter->setColumnStretch(0, 30);
    pOuter->setColumnStretch(1, 30);
    // Column 2 holds no widget; its share of 40 in 100 keeps the two groups to the left part of
    // the page.
    pOuter->setColumnStretch(2, 40);
    QGridLayout* g = new QGridLayout(pParams);
    g->setAlignment(Qt::AlignTop);

    g->addWidget(new QLabel(tr("Smoothing constant over time"), pParams), 0, 0);
    // Index 0 is this box; the six boxes of the other group follow at 1 to 6.
    m_apBoxes[0] = mesigproSpinBox(&ps->fSmoothFactorOverTime, TOVIX_SCALE_FLOAT, F, fs, 0, 1, 0.01, 3);
    g->addWidget(m_apBoxes[0], 0, 1);
    g->addWidget(new QLabel(tr("Bandwith"), pParams), 1, 0);
    m_pBand = new QLabel(specAnaNumber(float(W) * fs / float(ps->iFftSize), " Hz"), pParams);
    g->addWidget(m_pBand, 1, 1);
    g->addWidget(new QLabel(tr("ENBW"), pParams), 2, 0);
    m_pEnbw = new QLabel(specAnaNumber(ps->fEnbwHz, " Hz"), pParams);
    g->addWidget(m_pEnbw, 2, 1);
    g->addWidget(new QLabel(tr("NENBW"), pParams), 3, 0);
    m_pNenbw = new QLabel(specAnaNumber(ps->fEnbwBins, " bins"), pParams);
    g->addWidget(m_pNenbw, 3, 1);
    // The column titles take row 4, so channel i stands in row 5 + i.
    g->addWidget(new QLabel(tr("Center subband"), pParams), 4, 1);
    g->addWidget(new QLabel(tr("Center frequency"), pParams), 4, 2);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        g->addWidget(new QLabel(tr("Channel ") + QString::number(i), pParams), 5 + i, 0);
        // The lower limit leaves half a bandwidth below the centre, and the upper one stays a full
        // bandwidth under the number of bins. With 100 subbands and 501 bins the centre can go
        // from 50 to 401.
        TovixGuiSpinBox* pBox = mesigproSpinBox(&ps->piCenterSubband[i], TOVIX_SCALE_INT, F, fs, W / 2,
                                                ps->iNumBins - W, 1, 0);
        g->addWidget(pBox, 5 + i, 1);
        QLabel* pHz = new QLabel(specAnaNumber(specAnaBinHz(ps->piCenterSubband[i], ps), " Hz"), pParams);
        g->addWidget(pHz, 5 + i, 2);
        // QDoubleSpinBox may offer valueChanged for text as well, so the overload is chosen
        // explicitly. The slot takes no argument and does not need to know which channel changed.
        connect(pBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixMedsigproMesigproSiganaSpec::valueChangedFreqBin);
        m_centreBins.append(pBox);
        m_frequencies.append(pHz);
    }

    QGridLayout* l = new QGridLayout(pLod);
    l->setAlignment(Qt::AlignTop);
    struct Row
    {
        const char* pcLabel;
        TovixGuiSpinBox* pBox;
    };
    // The boxes are created without a parent and pass to the group when the layout takes them in.
    // Signal and carrier subband run from 0 to W - 1, so they count within the analysed band and
    // not over the whole spectrum.
    const Row rows[] = {
        {"Smoothing constant (noise spec)",
         mesigproSpinBox(&ps->fSmoothFactorNoiseSpec, TOVIX_SCALE_FLOAT, F, fs, 0, 1, 0.01, 3)},
        {"Smoothing constant (signal spec)",
         mesigproSpinBox(&ps->fSmoothFactorSignalSpec, TOVIX_SCALE_FLOAT, F, fs, 0, 1, 0.01, 3)},
        {"Threshold noise to signal", mesigproSpinBox(&ps->fThNoiseToSig, TOVIX_SCALE_FLOAT, F, fs, 0, 1000, 0.01, 3)},
        // The desired amplitude is kept for the tab only; no processing reads it.
        {"Desired amplitude",
         mesigproSpinBox(&ps->fReserved, TOVIX_SCALE_FLOAT, F, fs, 1e-6, 1e7, 1, 3, QStringLiteral(" pT"))},
        {"Signal subband", mesigproSpinBox(&ps->iSubbandSig, TOVIX_SCALE_INT, F, fs, 0, W - 1, 1, 0)},
        {"Carrier subband", mesigproSpinBox(&ps->iSubbandCarrier, TOVIX_SCALE_INT, F, fs, 0, W - 1, 1, 0)},
    };
    for (int r = 0; r < 6; ++r)
    {
        l->addWidget(new QLabel(tr(rows[r].pcLabel), pLod), r, 0);
        l->addWidget(rows[r].pBox, r, 1);
        // Shifted by one because index 0 is taken: row 0 goes to 1 and row 5 to 6.
        m_apBoxes[1 + r] = rows[r].pBox;
    }
}

// Refreshes every channel's label, whichever box changed. The value comes from the struct through
// the shared field load and not from the box, so the label shows the centre that the module holds.
void TabAlgoStructureTovixMedsigproMesigproSiganaSpec::valueChangedFreqBin()
{
    for (int i = 0; i < m_centreBins.size(); ++i)
        m_frequencies[i]->setText(
            specAnaNumber(specAnaBinHz(TovixAlgCoreFieldLoad(&m_ps->piCenterSubband[i]), m_ps), " Hz"));
}
