/*
 * Shows the weights of a mel filterbank over frequency, with a choice of linear or logarithmic
 * axes. The constructor builds the controls and the plot, and updatePlot then does all the
 * drawing, once at the start and again after each change of a scaling box. It spreads the stored
 * band weights over two full-length curves, one for even and one for odd bands, and sets both axes
 * from the boxes. The filterbank is only read.
 */
#include "gui/common/mel_filterbank.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <vector>

#include "app/widgets/scroll_page.h"
#include "core/common/mel_filterbank.h"
#include "gui/common/axis_scaling_row.h"
#include "plotter/static_plot_vector.h"

namespace
{
// Lower end of the logarithmic frequency axis, Hz.
const float kMelLogAxisMin = 100.0f;
}  // namespace

TabAlgoStructureTovixCommonMelFB::TabAlgoStructureTovixCommonMelFB(tTovixAlgCoreCommonMelFilterbank* psMel,
                                                                   T_FLOAT fSampleRate,
                                                                   TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psMel(psMel), m_fSampleRate(fSampleRate)
{
    const auto [pOuter, pScroll, pContent, pColumn] = scrollColumnPage(this);

    auto* pParameters = new QGroupBox(tr("Parameters"), pContent);
    auto* pParameterGrid = new QGridLayout(pParameters);
    m_pBands = new QLabel(tr("Number of Mel bands: %1").arg(psMel->iNumMelBands), pParameters);
    m_pBins = new QLabel(tr("Number of sub bands: %1").arg(psMel->iNumBins), pParameters);
    pParameterGrid->addWidget(m_pBands, 0, 0);
    pParameterGrid->addWidget(m_pBins, 1, 0);
    pParameterGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 1);
    pColumn->addWidget(pParameters);

    auto* pControl = new QGroupBox(tr("Plot control"), pContent);
    auto* pControlGrid = new QGridLayout(pControl);
    m_pFrequencyScaling = axisScalingRow(pControlGrid, pControl, tr("Frequency axis scaling"), 0, 1);
    m_pAmplitudeScaling = axisScalingRow(pControlGrid, pControl, tr("Amplitude axis scaling"), 1, 0);
    pControlGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 1);
    pColumn->addWidget(pControl);
    pColumn->addStretch(1);

    // Point j at j / iNumBins of half the sample rate.
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, 0.5f * fSampleRate, psMel->iNumBins, 2, 0, false, true);
    // With a sample rate of 16000 Hz and 256 bins, neighbouring points lie 31.25 Hz apart.
    m_pPlot->setXLabel(tr("Frequency in Hz"));
    m_pPlot->setDataLabel(0, tr("Even melbands"));
    m_pPlot->setDataLabel(1, tr("Odd melbands"));
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pOuter->addWidget(m_pPlot, 1);

    // Both boxes lead to the same slot, which ignores the index it could receive and reads the two
    // boxes itself. They are connected once the plot exists, since the slot draws into it.
    connect(m_pFrequencyScaling, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCommonMelFB::updatePlot);
    connect(m_pAmplitudeScaling, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCommonMelFB::updatePlot);
    updatePlot();
}

// Rebuilds the curves and sets both axes on each call, so no setting of the previous scaling is
// left over.
void TabAlgoStructureTovixCommonMelFB::updatePlot()
{
    const tTovixAlgCoreCommonMelFilterbank* ps = m_psMel;
    const int K = ps->iNumBins;
    std::vector<T_FLOAT> bands[2] = {std::vector<T_FLOAT>(static_cast<size_t>(K), 0.0f),
                                     std::vector<T_FLOAT>(static_cast<size_t>(K), 0.0f)};
    // Bands are told apart by parity so that a band and its direct neighbour can share bins
    // without overwriting each other. Weights are assigned, not added: if two bands of equal
    // parity met in a bin, the later one would show.
    for (int i = 0; i < ps->iNumMelBands; ++i)
    {
        // The last stored weight of a band is not used by the filterbank.
        std::vector<T_FLOAT>& curve = bands[i % 2];
        // A band with edge 10 and length 5 fills bins 10 to 13 from weights 0 to 3. A length of 0
        // or 1 draws nothing.
        for (int j = 0; j + 1 < ps->piMelBandLengths[i]; ++j)
        {
            const int iBin = ps->piMelBandEdges[i] + j;
            // Bins outside the curve are skipped, which keeps the write inside the K elements.
            if (iBin >= 0 && iBin < K)
                curve[static_cast<size_t>(iBin)] = ps->ppfMelFilters[i][j];
        }
    }
    if (m_pAmplitudeScaling->currentIndex() == 1)
    {
        m_pPlot->showDataDB(0, bands[0].data(), nullptr, 0.0f, 1.0f, K);
        m_pPlot->showDataDB(1, bands[1].data(), nullptr, 0.0f, 1.0f, K);
        m_pPlot->setYLimits(-40.0f, 5.0f);
        m_pPlot->setYLabel(tr("Amplitude in dB"));
    }
    else
    {
        m_pPlot->showDataLinear(0, bands[0].data(), nullptr, 0.0f, 1.0f, K);
        m_pPlot->showDataLinear(1, bands[1].data(), nullptr, 0.0f, 1.0f, K);
        // Needed after a switch back from dB, where the axis was fixed at -40 to 5.
        m_pPlot->setAxisAutoScale(QwtPlot::yLeft, true);
        m_pPlot->setYLabel(tr("Amplitude"));
    }
    if (m_pFrequencyScaling->currentIndex() == 1)
    {
        // A logarithmic axis cannot start at 0 Hz, so it begins at kMelLogAxisMin and the points
        // below 100 Hz fall outside the view.
        m_pPlot->setXAxisScale(1, kMelLogAxisMin);
        m_pPlot->setXLimits(kMelLogAxisMin, 0.5f * m_fSampleRate);
    }
    else
    {
        m_pPlot->setXAxisScale(0, 0.0f);
        m_pPlot->setXLimits(0.0f, 0.5f * m_fSampleRate);
    }
    m_pPlot->setDataLabelPosition(-1);
}
