#include "gui/common/sampleratecon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "app/widgets/scroll_page.h"
#include "core/common/sampleratecon.h"
#include "core/common/sampleratecon_v2.h"
#include "plotter/plot_biquad_src.h"

namespace
{

const QString kPage = QStringLiteral("qrc:/res/gui_pc_common_sample_rate_conversion.html");

QLabel* gridLabel(const QString& qText, QWidget* pParent)
{
    auto* pLabel = new QLabel(qText.isEmpty() ? QStringLiteral(" ") : qText, pParent);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return pLabel;
}

}  // namespace

// ---------------------------------------------------------------- one section

WidgetSrcBiQuadFilterBase::WidgetSrcBiQuadFilterBase(QScrollArea* pScrollArea, QVBoxLayout* pLayout,
                                                     PlotBiQuadSrc* pPlot, int iSection, const QString& qTitle,
                                                     T_FLOAT** ppfNumerator, T_FLOAT** ppfDenominator,
                                                     std::function<void()> commit)
    : QGroupBox(qTitle, pScrollArea->widget()), m_iSection(iSection), m_commit(std::move(commit)), m_pPlot(pPlot),
      m_ppfNumerator(ppfNumerator), m_ppfDenominator(ppfDenominator)
{
    setCheckable(false);
    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(gridLabel(tr("Difference equ.: "), this), 0, 0);
    // The feedback terms are added (the biquad module subtracts them).
    pGrid->addWidget(gridLabel(tr("y(n) = b0 x(n) + b1 x(n-1)"), this), 0, 1);
    pGrid->addWidget(gridLabel(tr("   + b2 x(n-2) + a1 y(n-1)"), this), 1, 1);
    pGrid->addWidget(gridLabel(tr("   + a2 y(n-2)"), this), 2, 1);
    const char* const pcNames[5] = {"b0", "b1", "b2", "a1", "a2"};
    const T_FLOAT pfValues[5] = {ppfNumerator[iSection][0], ppfNumerator[iSection][1], ppfNumerator[iSection][2],
                                 ppfDenominator[iSection][0], ppfDenominator[iSection][1]};
    for (int k = 0; k < 5; ++k)
    {
        pGrid->addWidget(gridLabel(tr("Coefficient %1: ").arg(QLatin1String(pcNames[k])), this), 3 + k, 0);
        m_pEdits[k] = new QLineEdit(QString::number(static_cast<double>(pfValues[k]), 'f', 10), this);
        pGrid->addWidget(m_pEdits[k], 3 + k, 1);
        connect(m_pEdits[k], &QLineEdit::editingFinished, this,
                &WidgetSrcBiQuadFilterBase::updateParametersBiQuadFilter);
    }
    pLayout->addWidget(this);
}

void srcCoefficientsFromEdits(QLineEdit* const (&apEdits)[5], T_FLOAT (&afValues)[5])
{
    for (int k = 0; k < 5; ++k)
    {
        bool bOk = false;
        const float f = apEdits[k]->text().trimmed().toFloat(&bOk);
        afValues[k] = (bOk && std::isfinite(f)) ? f : 0.0f;
    }
}

void WidgetSrcBiQuadFilterBase::updateParametersBiQuadFilter()
{
    T_FLOAT pfValues[5];
    srcCoefficientsFromEdits(m_pEdits, pfValues);
    // The editing tables belong to this thread; the converter takes the
    // whole section over at its next frame.
    for (int k = 0; k < 3; ++k)
        m_ppfNumerator[m_iSection][k] = pfValues[k];
    for (int k = 0; k < 2; ++k)
        m_ppfDenominator[m_iSection][k] = pfValues[3 + k];
    m_commit();
    m_pPlot->updatePlot();
}

WidgetSrcBiQuadFilter::WidgetSrcBiQuadFilter(QScrollArea* pScrollArea, QVBoxLayout* pLayout, PlotBiQuadSrc* pPlot,
                                             int iSection, const QString& qTitle,
                                             tTovixAlgCoreCommonSampleratecon* psSrc)
    : WidgetSrcBiQuadFilterBase(pScrollArea, pLayout, pPlot, iSection, qTitle, psSrc->ppfFilterNumerator,
                                psSrc->ppfFilterDenominator, [psSrc] { TovixAlgCoreCommonSamplerateconCommit(psSrc); })
{
}

WidgetSrcBiQuadFilter2::WidgetSrcBiQuadFilter2(QScrollArea* pScrollArea, QVBoxLayout* pLayout, PlotBiQuadSrc* pPlot,
                                               int iSection, const QString& qTitle,
                                               tTovixAlgCoreCommonSamplerateconV2* psSrc)
    : WidgetSrcBiQuadFilterBase(pScrollArea, pLayout, pPlot, iSection, qTitle, psSrc->ppfFilterNumerator,
                                psSrc->ppfFilterDenominator,
                                [psSrc] { TovixAlgCoreCommonSamplerateconV2Commit(psSrc); })
{
}

// ---------------------------------------------------------------- the tabs

TabSampleRateConversionBase::TabSampleRateConversionBase(TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kPage)
{
}

void TabSampleRateConversionBase::build(float fPlotSampleRate, T_FLOAT** ppfNumerator, T_FLOAT** ppfDenominator,
                                        int iNumBiquads, const QString& qRow0, float fExternalRate,
                                        int iExternalFrameshift, float fInternalRate, int iInternalFrameshift)
{
    setMinimumWidth(200);
    m_fPlotSampleRate = fPlotSampleRate;
    m_pPlot = new PlotBiQuadSrc(fPlotSampleRate, ppfNumerator, ppfDenominator, iNumBiquads, this);

    const auto [pOuter, pScroll, pContent, pColumn] = scrollColumnPage(this);
    m_pScroll = pScroll;
    m_pColumn = pColumn;
    m_pScroll->setFixedWidth(330);

    m_pParameters = new QGroupBox(tr("Parameters"), pContent);
    m_pParameterGrid = new QGridLayout(m_pParameters);
    // Rates are shown truncated to whole Hz.
    const QString qRows[8][2] = {
        {qRow0, QString()},
        {tr("External sample rate: "), tr("%1 Hz").arg(static_cast<qint64>(fExternalRate))},
        {tr("External frame shift: "), QString::number(iExternalFrameshift)},
        {QString(), QString()},
        {tr("Internal sample rate: "), tr("%1 Hz").arg(static_cast<qint64>(fInternalRate))},
        {tr("Internal frame shift: "), QString::number(iInternalFrameshift)},
        {QString(), QString()},
        {tr("Number of biquad filters: "), QString::number(iNumBiquads)},
    };
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 2; ++c)
            m_pParameterGrid->addWidget(gridLabel(qRows[r][c], m_pParameters), r, c);
    m_pColumn->addWidget(m_pParameters);

    for (int k = 0; k < iNumBiquads; ++k)
        addSection(k, tr("Bi-quad filter %1").arg(k));

    m_pColumn->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));
    pOuter->addWidget(m_pPlot, 1);
    m_pPlot->updatePlot();
}

TabAlgoStructureTovixSampleRateConversion::TabAlgoStructureTovixSampleRateConversion(
    tTovixAlgCoreCommonSampleratecon* psSrc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabSampleRateConversionBase(pParentTovixWidget, pParent), m_psSrc(psSrc)
{
    // Under submodule subsampling each call handles one part of the inner
    // module's low-rate frame: that frame is the part times the factor.
    build(psSrc->fSampleRateHigh, psSrc->ppfFilterNumerator, psSrc->ppfFilterDenominator, psSrc->iNumBiquads,
          QString(), psSrc->fSampleRateHigh, psSrc->iFrameshiftHigh, psSrc->fSampleRateLow,
          psSrc->iFrameshiftLow * psSrc->iSubsamplingFactor);
}

void TabAlgoStructureTovixSampleRateConversion::addSection(int iSection, const QString& qTitle)
{
    addGroup(new WidgetSrcBiQuadFilter(m_pScroll, m_pColumn, m_pPlot, iSection, qTitle, m_psSrc));
}

float TabAlgoStructureTovixSampleRateConversion2::cascadeSampleRate(const tTovixAlgCoreCommonSamplerateconV2* psSrc)
{
    const float fIn = psSrc->fSampleRateIn, fOut = psSrc->fSampleRateOut;
    const int N = psSrc->iConversionRate;
    if (N < 1)
        return fIn > fOut ? fIn : fOut;
    // Up: the integer stage filters the input after its expansion by N (a
    // fractional stage follows); down: it filters N times the output rate
    // (a fractional stage comes first).  Equal to the high rate for exact
    // integer ratios.
    if (psSrc->iConversionType == 0)
        return static_cast<float>(N) * fIn;
    if (psSrc->iConversionType == 1)
        return static_cast<float>(N) * fOut;
    return fIn > fOut ? fIn : fOut;
}

TabAlgoStructureTovixSampleRateConversion2::TabAlgoStructureTovixSampleRateConversion2(
    tTovixAlgCoreCommonSamplerateconV2* psSrc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabSampleRateConversionBase(pParentTovixWidget, pParent), m_psSrc(psSrc)
{
    build(cascadeSampleRate(psSrc), psSrc->ppfFilterNumerator, psSrc->ppfFilterDenominator, psSrc->iNumBiquads,
          psSrc->bAsrcActive ? tr("Using arbitrary sample rate conversion.") : QString(),
          psSrc->fSampleRateExternal, psSrc->iFrameshiftExternal, psSrc->fSampleRateInternal,
          psSrc->iFrameshiftInternal);
}

void TabAlgoStructureTovixSampleRateConversion2::addSection(int iSection, const QString& qTitle)
{
    addGroup(new WidgetSrcBiQuadFilter2(m_pScroll, m_pColumn, m_pPlot, iSection, qTitle, m_psSrc));
}
