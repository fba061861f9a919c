/*
 * Shows the parameters and plots of one filter bank, either the analysis or the synthesis side, in
 * a single tab class. The constructor chosen stores its structure and the plot length, then
 * buildLayout() creates labels, controls and the plot for that side. Radio buttons and the axis
 * combo box lead to the side's update slot, which passes window and emphasis filter to redraw();
 * frequency curves finish in showFrequencyDisplay(). The synthesis side can also have noise and
 * decimation controls, whose slots store straight into the structure. Labels are filled once, at
 * construction, and do not follow later changes.
 */
#include "gui/common/filterbank.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/runtime/shared_field.h"
#include "plotter/static_plot_vector.h"

namespace
{
// Lower end of the logarithmic frequency axis, Hz.
const float kLogAxisMin = 100.0f;
}  // namespace

TabAlgoStructureTovixCommonFilterbank::TabAlgoStructureTovixCommonFilterbank(
    tTovixAlgCoreCommonFilterbankAnalysis* psFbAna, T_FLOAT fSampleRate, TovixWidget* pParentTovixWidget,
    QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_filterbank_analysis.html")),
      m_psFbAna(psFbAna), m_fSampleRate(fSampleRate)
{
    // Must be set before buildLayout(), which sizes the plot with it. On this side the window is
    // drawn over the FFT size.
    m_iLength = psFbAna->iFftSize;
    buildLayout(true);
}

TabAlgoStructureTovixCommonFilterbank::TabAlgoStructureTovixCommonFilterbank(
    tTovixAlgCoreCommonFilterbankSynthesis* psFbSyn, T_FLOAT fSampleRate, TovixWidget* pParentTovixWidget,
    QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_filterbank_synthesis.html")),
      m_psFbSyn(psFbSyn), m_fSampleRate(fSampleRate)
{
    // Here the length is that of the synthesis window, taken from its own field and not from an
    // FFT size.
    m_iLength = psFbSyn->iWindowLength;
    buildLayout(false);
}

QLabel* TabAlgoStructureTovixCommonFilterbank::addParameterLabel(const QString& qText)
{
    // Spans both columns: only the two noise rows hold a control in column 1.
    auto* pLabel = new QLabel(qText, m_pParameterGrid->parentWidget());
    // The counter holds the last row in use and is raised before the row is filled, so labels and
    // controls follow each other in the order of the calls.
    m_pParameterGrid->addWidget(pLabel, ++m_iParameterRows, 0, 1, 2);
    return pLabel;
}

// Just one of the two structure pointers is set, so each access to a structure here depends on
// bAnalysis. The layout is built once, and which rows exist is decided by the flags at that
// moment.
void TabAlgoStructureTovixCommonFilterbank::buildLayout(bool bAnalysis)
{
    const auto [pOuter, pScroll, pContent, pColumn] = scrollColumnPage(this);
    // This width and the 400 of the groups are starting values; they are set anew below, when the
    // texts are in place.
    pScroll->setMaximumWidth(420);

    auto* pParameters = new QGroupBox(tr("Parameters"), pContent);
    pParameters->setFixedWidth(400);
    m_pParameterGrid = new QGridLayout(pParameters);
    m_pParameterGrid->setRowMinimumHeight(0, 10);
    pColumn->addWidget(pParameters);

    const int iFrameshift = bAnalysis ? m_psFbAna->iFrameshift : m_psFbSyn->iFrameshift;
    addParameterLabel(tr("Framshift: %1 samples").arg(iFrameshift));
    // Stays null when the filter bank has no emphasis filter; both the check box and redraw()
    // allow for that.
    tTovixAlgCoreCommonBiquad* psEmphasis = nullptr;
    bool bDecimation;
    if (bAnalysis)
    {
        const tTovixAlgCoreCommonFilterbankAnalysis* ps = m_psFbAna;
        addParameterLabel(tr("FFT-order: %1").arg(ps->iFftSize));
        // A real signal of FFT size 512 has 512 / 2 + 1 = 257 distinct bins, from zero to half the
        // sampling rate.
        addParameterLabel(tr("Number of subbands: %1").arg(ps->iFftSize / 2 + 1));
        addParameterLabel(tr("Biquad filters in pre-emphasis: %1").arg(ps->iNumBiquads));
        psEmphasis = m_psFbAna->psPreEmphasis;
        bDecimation = ps->bFbDecEnabled != 0;
    }
    else
    {
        const tTovixAlgCoreCommonFilterbankSynthesis* ps = m_psFbSyn;
        addParameterLabel(tr("Synthesis filter length: %1 samples").arg(ps->iWindowLength));
        // The synthesis window's length in ms, truncated to one decimal.
        const double dDelay =
            static_cast<int>(static_cast<double>(ps->iWindowLength) / m_fSampleRate * 10000.0) / 10.0;
        // For example, 100 samples at 16000 Hz give 62.5, which is cut to 62 and shown as 6.2 ms.
        addParameterLabel(tr("Delay: %1 ms").arg(dDelay));
        addParameterLabel(tr("Biquad filters in de-emphasis: %1").arg(ps->iNumBiquads));
        psEmphasis = m_psFbSyn->psDeEmphasis;
        bDecimation = ps->bFbDecEnabled != 0;
    }
    // The box receives the address of the filter's switch instead of its value, so no slot is
    // connected for it here.
    m_pEmphasis = new TovixGuiCheckBox(bAnalysis ? tr("Pre-emphasis active") : tr("De-emphasis active"),
                                       psEmphasis != nullptr ? &psEmphasis->bActive : nullptr, pParameters);
    m_pParameterGrid->addWidget(m_pEmphasis, ++m_iParameterRows, 0);

    // Evaluated at construction only: these rows remain when toggleDemoMode() later clears the
    // flag.
    if (bDecimation)
    {
        const int iDecSubbands = bAnalysis ? m_psFbAna->iNumDecSubbands : m_psFbSyn->iNumDecSubbands;
        const float fCutoff = bAnalysis ? m_psFbAna->fMainCutoffFreq : m_psFbSyn->fMainCutoffFreq;
        const int iNeighbours = bAnalysis ? m_psFbAna->iNumNeighboringBins : m_psFbSyn->iNumNeighboringBins;
        addParameterLabel(tr("Decimated subbands: %1").arg(iDecSubbands));
        addParameterLabel(tr("Main cutoff frequency: %1 Hz").arg(static_cast<double>(fCutoff)));
        addParameterLabel(tr("Neighboring bins: %1").arg(iNeighbours));
        if (!bAnalysis)
        {
            tTovixAlgCoreCommonFilterbankSynthesis* ps = m_psFbSyn;
            // The label raises the row counter and the spin box then uses the same row, so the
            // label has to be added first.
            m_pParameterGrid->addWidget(new QLabel(tr("Variance of real part of noise: "), pParameters),
                                        ++m_iParameterRows, 0);
            m_pGainRe = new QDoubleSpinBox(pParameters);
            m_pGainRe->setSingleStep(0.1);
            // The spin box keeps Qt's default range of 0 to 99.99 with two decimals, so it may
            // show a rounded value. As the connect comes later, the field keeps its exact value
            // until the user edits it.
            m_pGainRe->setValue(ps->fNoiseGainRe);
            m_pParameterGrid->addWidget(m_pGainRe, m_iParameterRows, 1);
            m_pParameterGrid->addWidget(new QLabel(tr("Variance of imag part of noise: "), pParameters),
                                        ++m_iParameterRows, 0);
            m_pGainIm = new QDoubleSpinBox(pParameters);
            m_pGainIm->setSingleStep(0.1);
            m_pGainIm->setValue(ps->fNoiseGainIm);
            m_pParameterGrid->addWidget(m_pGainIm, m_iParameterRows, 1);
            connect(m_pGainRe, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    &TabAlgoStructureTovixCommonFilterbank::changeGainRe);
            connect(m_pGainIm, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    &TabAlgoStructureTovixCommonFilterbank::changeGainIm);
            // The switch is offered only if demo mode is on when the tab is built. Decimation is
            // on as well at this point, so the box starts checked, and it is connected afterwards
            // so that this writes nothing.
            if (ps->bDemoMode)
            {
                m_pDecimation = new QCheckBox(tr("Decimation"), pParameters);
                m_pDecimation->setChecked(true);
                m_pParameterGrid->addWidget(m_pDecimation, ++m_iParameterRows, 0);
                connect(m_pDecimation, &QCheckBox::toggled, this,
                        &TabAlgoStructureTovixCommonFilterbank::toggleDemoMode);
            }
        }
    }

    auto* pControl = new QGroupBox(tr("Plot control"), pContent);
    pControl->setFixedWidth(400);
    auto* pControlGrid = new QGridLayout(pControl);
    pControlGrid->setRowMinimumHeight(0, 10);
    const QString qSide = bAnalysis ? tr("analysis") : tr("synthesis");
    // The order is fixed by redraw(), which tests the buttons by index: 0 for the window, 1 for
    // its frequency response, 2 for the emphasis filter.
    const QString qTexts[3] = {
        tr("Plot %1 window").arg(qSide), tr("Plot frequency response of %1 window").arg(qSide),
        bAnalysis ? tr("Plot frequency response of pre-emphasis filter")
                  : tr("Plot frequency response of de-emphasis filter")};
    for (int i = 0; i < 3; ++i)
    {
        // The shared parent makes the three buttons exclusive without a button group.
        m_pRadio[i] = new QRadioButton(qTexts[i], pControl);
        pControlGrid->addWidget(m_pRadio[i], i + 1, 0, 1, 2);
    }
    pControlGrid->addWidget(new QLabel(tr("Frequency axis scaling"), pControl), 5, 0);
    m_pScaling = new QComboBox(pControl);
    m_pScaling->addItems({tr("Linear"), tr("Logarithmic")});
    m_pScaling->setCurrentIndex(0);
    pControlGrid->addWidget(m_pScaling, 5, 1);
    // Takes the height left over; the width goes to the texts of the 400 px group.
    pControlGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 2);
    pColumn->addWidget(pControl);
    pColumn->addStretch(1);
    // Both groups 400 px wide, or as wide as the longest radio-button text
    // needs in the font in use; the scroll area leaves 20 px beside them.
    const int iGroupWidth =
        std::max({400, pParameters->minimumSizeHint().width(), pControl->minimumSizeHint().width()});
    // If one text needs 430 pixels, both groups become 430 wide and the scroll area 450. This must
    // stay after the last control is added, since the size hints depend on the contents.
    pParameters->setFixedWidth(iGroupWidth);
    pControl->setFixedWidth(iGroupWidth);
    pScroll->setMaximumWidth(iGroupWidth + 20);

    // One curve with as many points as the length read at construction; redraw() never passes a
    // larger length for the window.
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, static_cast<float>(m_iLength), m_iLength, 1, 0, false, true);
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pOuter->addWidget(m_pPlot, 1);

    // The plot has to exist before these connections, and the connections before the first button
    // is checked, because that check triggers the first drawing.
    auto redrawSlot = bAnalysis ? &TabAlgoStructureTovixCommonFilterbank::updateAnaPlot
                                : &TabAlgoStructureTovixCommonFilterbank::updateSynPlot;
    // toggled comes from the button going off as well as from the one going on, so a click redraws
    // more than once. This does no harm, as redraw() looks at the button states and not at the
    // signal's argument.
    for (QRadioButton* pRadio : m_pRadio)
        connect(pRadio, &QRadioButton::toggled, this, redrawSlot);
    connect(m_pScaling, QOverload<int>::of(&QComboBox::currentIndexChanged), this, redrawSlot);
    // Draws the window once through the toggled signal.
    m_pRadio[0]->setChecked(true);
}

void TabAlgoStructureTovixCommonFilterbank::updateAnaPlot()
{
    // The pointer is null in a tab built for the synthesis side.
    if (m_psFbAna == nullptr)
        return;
    redraw(m_psFbAna->pfWindow, m_psFbAna->iFftSize, m_psFbAna->psPreEmphasis, tr("Pre-emphasis filter in dB"));
}

void TabAlgoStructureTovixCommonFilterbank::updateSynPlot()
{
    if (m_psFbSyn == nullptr)
        return;
    redraw(m_psFbSyn->pfWindow, m_psFbSyn->iWindowLength, m_psFbSyn->psDeEmphasis, tr("De-emphasis filter in dB"));
}

// Draws whichever display is selected. The shorter of the construction length and the current one
// is used, so neither the plot nor the window is overrun: 512 at construction and 256 now draws
// 256 points, 512 and 640 draws 512. The casts are needed because the plot's functions take
// non-const pointers.
void TabAlgoStructureTovixCommonFilterbank::redraw(const T_FLOAT* pfWindow, int iLength,
                                                   tTovixAlgCoreCommonBiquad* psEmphasis,
                                                   const QString& qEmphasisLabel)
{
    // The length read at construction sizes the plot.
    const int L = m_iLength < iLength ? m_iLength : iLength;
    if (m_pRadio[0]->isChecked())
    {
        m_pPlot->setXDataVector(0.0f, static_cast<float>(L), 0);
        m_pPlot->showDataLinearReversed(0, const_cast<T_FLOAT*>(pfWindow), nullptr, 0.0f, 1.0f, L);
        // The window is drawn over sample indices, so a logarithmic axis left by a frequency
        // display is reset here and the scaling combo box has no influence.
        m_pPlot->setXAxisScale(0, 0.0f);
        m_pPlot->setXLimits(0.0f, static_cast<float>(L));
        m_pPlot->setYLabel(tr("Prototype filter"));
        m_pPlot->setXLabel(tr("Sample index"));
    }
    if (m_pRadio[1]->isChecked())
    {
        // |DFT|^2 of the window; shown as 20 log10 of it.
        m_pPlot->computeAbsDFT(const_cast<T_FLOAT*>(pfWindow), m_fSampleRate, true, -1, L);
        showFrequencyDisplay(tr("Prototype filter in dB"));
    }
    // Without an emphasis filter this choice leaves the previous curve and its labels in place.
    if (m_pRadio[2]->isChecked() && psEmphasis != nullptr)
    {
        // Linear magnitude product of all sections on a linear grid.
        m_pPlot->computeBiquadFreqResponse(psEmphasis, 0, 0, 1, 0);
        showFrequencyDisplay(qEmphasisLabel);
    }
}

// Shared end of both frequency displays. No data pointer is passed, so the plot shows what the
// compute call just before has left in it; call this directly after one.
void TabAlgoStructureTovixCommonFilterbank::showFrequencyDisplay(const QString& qYLabel)
{
    m_pPlot->showDataDB(0, nullptr, nullptr, 0.0f, 1.0f);
    const bool bLog = m_pScaling->currentIndex() == 1;
    // A logarithmic axis cannot begin at zero, so it starts at kLogAxisMin. Both scalings end at
    // half the sampling rate, for example 8000 at 16000 Hz.
    const float fLower = bLog ? kLogAxisMin : 0.0f;
    m_pPlot->setXAxisScale(bLog ? 1 : 0, fLower);
    m_pPlot->setXLimits(fLower, 0.5f * m_fSampleRate);
    m_pPlot->setYLabel(qYLabel);
    m_pPlot->setXLabel(tr("Frequency in Hz"));
}

// Both flags get the same value, so demo mode and decimation go on and off together. The check box
// stays visible when they are off, so the user can switch them on again.
void TabAlgoStructureTovixCommonFilterbank::toggleDemoMode(bool bActive)
{
    if (m_psFbSyn == nullptr)
        return;
    TovixAlgCoreFieldStore(&m_psFbSyn->bDemoMode, bActive ? 1 : 0);
    TovixAlgCoreFieldStore(&m_psFbSyn->bFbDecEnabled, bActive ? 1 : 0);
}

// Stores the value as entered, without scaling, narrowed from double to T_FLOAT. Each step of the
// spin box arrives here, so the field follows while the user is editing.
void TabAlgoStructureTovixCommonFilterbank::changeGainRe(double value)
{
    if (m_psFbSyn != nullptr)
        TovixAlgCoreFieldStore(&m_psFbSyn->fNoiseGainRe, static_cast<T_FLOAT>(value));
}

void TabAlgoStructureTovixCommonFilterbank::changeGainIm(double value)
{
    // The noise controls exist on the synthesis side only; the test covers a call on an analysis
    // tab.
    if (m_psFbSyn != nullptr)
        TovixAlgCoreFieldStore(&m_psFbSyn->fNoiseGainIm, static_cast<T_FLOAT>(value));
}
