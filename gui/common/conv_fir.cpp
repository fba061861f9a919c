/*
 * Shows one channel of a FIR filter at a time, as impulse response or as spectrum, and lets the
 * user set the tap count and load a coefficient file. Almost every change ends in updatePlot,
 * which takes the channel from its box into m_iChannel and redraws from the filter's coefficients.
 * The file slots rely on m_iChannel being current, so a channel change must run updatePlot before
 * the file name is looked up. m_bRefilling keeps getNewFile from loading while the file box is
 * rewritten by code.
 */
#include "gui/common/conv_fir.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>

#include <algorithm>

#include "core/common/fir_convolution.h"
#include "gui/common/conv_plot_row.h"
#include "plotter/static_plot_vector.h"

TabAlgoStructureTovixCommonConvFir::TabAlgoStructureTovixCommonConvFir(tTovixAlgCoreCommonFirConvolution* psFir,
                                                                       TovixWidget* pParentTovixWidget,
                                                                       QWidget* pParent, const QString& qPageName)
    : TovixWidget(pParent, pParentTovixWidget, qPageName), m_psFir(psFir)
{
    auto* pBox = new QHBoxLayout(this);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidgetResizable(true);
    pBox->addWidget(m_pScroll);
    auto* pInner = new QWidget();
    auto* pOuter = new QGridLayout(pInner);

    m_pViewBox = new QComboBox();
    m_pViewBox->addItem(QStringLiteral("Impulse response"));
    m_pViewBox->addItem(QStringLiteral("Frequency response"));
    // Connected after the entries are added: the first addItem already changes the index, and the
    // slot would then use widgets that do not exist yet.
    connect(m_pViewBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCommonConvFir::updatePlot);

    m_pChannelBox = new QComboBox();
    for (int c = 0; c < psFir->iNumChannels; ++c)
        m_pChannelBox->addItem(QString("Channel no. %1").arg(c));
    m_pChannelBox->setCurrentIndex(m_iChannel);
    connect(m_pChannelBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCommonConvFir::updateGuiElements);

    auto* pGroup = new QGroupBox(QStringLiteral("Convolution Parmeters"));
    pGroup->setFixedWidth(400);
    pGroup->setCheckable(false);
    auto* pGrid = new QGridLayout(pGroup);
    m_pTaps = new QSpinBox();
    m_pTaps->setRange(0, psFir->iNumFilterTaps);
    // Set before the connections below, so showing the current order does not publish taps again.
    m_pTaps->setValue(psFir->iFilterOrder);
    pGrid->addWidget(m_pTaps, 0, 0);
    pGrid->addWidget(new QLabel(QStringLiteral("Number of filter taps")), 0, 1);
    // Qt calls slots in the order of their connection, so updateValue passes the new order to the
    // filter before updatePlot reads iFilterOrder.
    connect(m_pTaps, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonConvFir::updateValue);
    connect(m_pTaps, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonConvFir::updatePlot);
    pGrid->addWidget(new QLabel(QString("Maximum number of filter taps: %1").arg(psFir->iNumFilterTaps)), 1, 0, 1, 3);
    pGrid->setRowMinimumHeight(2, 15);
    pGrid->addWidget(new QLabel(QStringLiteral("Load impulse response:")), 3, 0, 1, 3);
    // m_iChannel is still 0 here, so the box starts with the first channel's file.
    m_pFileBox = makeConvFileBox(QString::fromUtf8(psFir->ppcFileNames[m_iChannel]), this,
                                 [this](const QString& qName) { getNewFile(qName); });
    m_pFileBox->setStyleSheet(TovixAlgCoreCommonFirConvolutionGetNumTapsRead(psFir, m_iChannel) >= 1
                                  ? kConvFileLoadedStyle
                                  : kConvFileNotLoadedStyle);
    pGrid->addWidget(m_pFileBox, 4, 0, 1, 3);
    m_pBrowse = new QPushButton(QStringLiteral("Browse"));
    pGrid->addWidget(m_pBrowse, 4, 3);
    connect(m_pBrowse, &QPushButton::clicked, this, &TabAlgoStructureTovixCommonConvFir::browse);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);

    // Created with a frequency axis and room for at least 256 points. The view box starts on the
    // impulse response, so updatePlot at the end of the constructor replaces axis and labels.
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, psFir->fSampleRate * 0.5f, std::max(256, psFir->iNumFilterTaps),
                                        1, 0, false, true);
    m_pPlot->setXLabel(QStringLiteral("Frequency in Hz"));
    m_pPlot->setYLabel(QStringLiteral("dB"));
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    pOuter->addWidget(m_pViewBox, 1, 0);
    pOuter->addWidget(m_pChannelBox, 2, 0);
    pOuter->addWidget(pGroup, 3, 0);
    pOuter->addWidget(m_pPlot, 1, 1, 3, 1);
    m_pScroll->setWidget(pInner);

    m_bRefilling = false;
    updatePlot();
}

// Redraws the chosen view and refreshes m_iChannel on the way, which other slots depend on.
void TabAlgoStructureTovixCommonConvFir::updatePlot()
{
    const int v = m_pViewBox->currentIndex();
    // An empty channel box reports -1, which becomes 0; with no channels the check below then
    // returns before a row is read.
    m_iChannel = std::max(0, m_pChannelBox->currentIndex());
    if (m_iChannel >= m_psFir->iNumChannels)
        return;
    T_FLOAT* pfRow = m_psFir->pfFilterCoefficients[m_iChannel];
    const float fs = m_psFir->fSampleRate;
    // The taps box writes the order the filter uses (at least 1 there);
    // the picture uses the same count.
    const int iOrder = std::max(1, std::min(m_psFir->iFilterOrder, m_psFir->iNumFilterTaps));
    if (v == 1)
    {
        // The transform takes only the taps in use, so coefficients beyond the order do not affect
        // the spectrum.
        m_pPlot->computeAbsDFT(pfRow, fs, false, iOrder, iOrder);
        m_pPlot->showDataDB(0, nullptr, nullptr, 0.0f, 1.0f, iOrder);
        m_pPlot->setXLimits(0.0f, fs * 0.5f);
        m_pPlot->setXLabel(QStringLiteral("Frequency in Hz"));
        m_pPlot->setYLabel(QStringLiteral("dB"));
    }
    else if (v == 0)
    {
        const int iTaps = m_psFir->iNumFilterTaps;
        // The data cover all stored taps, while the visible range ends at the order. With 480 taps
        // at 48000 Hz and an order of 240 the vector spans 10 ms and the axis shows 5 ms.
        m_pPlot->setXDataVector(0.0f, float(iTaps) / fs * 1000.0f, 0, iTaps);
        m_pPlot->showDataLinear(0, pfRow, nullptr, 0.0f, 1.0f, iTaps);
        m_pPlot->setXLimits(0.0f, float(iOrder) / fs * 1000.0f);
        m_pPlot->setXLabel(QStringLiteral("Time in ms"));
        m_pPlot->setYLabel(QStringLiteral("Amplitdue"));
    }
}

void TabAlgoStructureTovixCommonConvFir::updateValue(int iValue)
{
    // The filter needs at least one tap; 0 in the box means one.  The new
    // taps are published and taken over at the filter's next frame.
    TovixAlgCoreCommonFirConvolutionSetFilterOrder(m_psFir, iValue);
}

// Runs on a change of channel. updatePlot must come before addItem, because it sets the m_iChannel
// that picks the file name; the flag covers the index changes that clear and addItem cause.
void TabAlgoStructureTovixCommonConvFir::updateGuiElements()
{
    m_bRefilling = true;
    m_pFileBox->clear();
    updatePlot();
    m_pFileBox->addItem(QString::fromUtf8(m_psFir->ppcFileNames[m_iChannel]));
    m_bRefilling = false;
}

void TabAlgoStructureTovixCommonConvFir::browse()
{
    browseConvFile(m_pFileBox, m_pFileBox, [this](const QString& qName) { getNewFile(qName); });
}

// Loads a file into the current channel and colours the box by the result. Names of 256 or more
// UTF-8 bytes are ignored without a change of colour; bytes count, not characters, so 128 umlauts
// are already too many.
void TabAlgoStructureTovixCommonConvFir::getNewFile(QString fileName)
{
    if (m_bRefilling || fileName.toUtf8().size() >= 256)
        return;
    // A name that fails the check never reaches the loader and counts as a failed load through -1.
    const int n = convFileIsLoadable(fileName)
                      ? TovixAlgCoreCommonFirConvolutionLoadFile(m_psFir, fileName.toUtf8().constData(), m_iChannel)
                      : -1;
    m_pFileBox->setStyleSheet(n >= 1 ? kConvFileLoadedStyle : kConvFileNotLoadedStyle);
    // After a failed load the picture is left as it was.
    if (n >= 1)
        updatePlot();
}
