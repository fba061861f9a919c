/*
 * Shows the weighting curves of a spectral weighting module, lets the user choose one and writes
 * the choice as INI text. One slot serves both combo boxes: it redraws the plot from their current
 * state and stores the chosen curve in the module. The constructor calls it once too, so building
 * the tab already writes the selection. The text writer later reads the selection from the module,
 * not from the tab.
 */
#include "gui/common/spectralwgt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "app/widgets/scroll_page.h"
#include "core/common/spectralwgt.h"
#include "core/runtime/memman.h"
#include "core/runtime/shared_field.h"
#include "gui/common/axis_scaling_row.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/static_plot_vector.h"

namespace
{

// Lower end of the frequency axis, Hz.
const float kAxisMin = 20.0f;

// A selection the combo box can show: a value outside the three curves
// (which the module's init never keeps) is shown and written as A.
int shownCurve(int iCurve)
{
    // The result is also used as an index into the curve table, so the test keeps the -1 of a
    // combo box without selection away from it.
    return (iCurve >= TOVIX_SPECTRALWGT_A && iCurve < TOVIX_SPECTRALWGT_NUM_CURVES) ? iCurve : TOVIX_SPECTRALWGT_A;
}

}  // namespace

TabAlgostructTovixCommonSpectralwgt::TabAlgostructTovixCommonSpectralwgt(tTovixAlgCoreCommonSpectralwgt* psWgt,
                                                                         T_FLOAT fSampleRate,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_spectweighting.html")),
      m_psWgt(psWgt), m_fSampleRate(fSampleRate)
{
    const auto [pOuter, pScroll, pContent, pColumn] = scrollColumnPage(this);
    // Fixes the width of the controls so that the plot receives the remaining space.
    pScroll->setFixedWidth(400);

    auto* pParameters = new QGroupBox(tr("Parameters"), pContent);
    auto* pParameterGrid = new QGridLayout(pParameters);
    pParameterGrid->setRowMinimumHeight(0, 10);
    m_pSubbands = new QLabel(tr("Number of subbands: %1").arg(psWgt->iNumBins), pParameters);
    pParameterGrid->addWidget(m_pSubbands, 0, 0);
    m_pWeighting = new QComboBox(pParameters);
    // The order must match the curve numbers, because the item index is stored in the module as
    // the selection.
    m_pWeighting->addItems({tr("A-Weighting"), tr("B-Weighting"), tr("C-Weighting")});
    // Set before the signals are connected; the slot would otherwise run while the plot does not
    // exist yet.
    m_pWeighting->setCurrentIndex(shownCurve(psWgt->iIndxSelectedWeightCurve));
    pParameterGrid->addWidget(m_pWeighting, 1, 0, 1, 2);
    pColumn->addWidget(pParameters);

    auto* pControl = new QGroupBox(tr("Plot control"), pContent);
    auto* pControlGrid = new QGridLayout(pControl);
    m_pScaling = axisScalingRow(pControlGrid, pControl, tr("Frequency axis scaling"), 1, 1);
    pControlGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 2);
    pColumn->addWidget(pControl);
    pColumn->addStretch(1);

    // For 257 bins at 16000 Hz the end handed over is 8000 * 257 / 256 = 8031.25, which makes a
    // step of 31.25 and puts bin 256 on 8000 Hz. Fewer than 2 bins skip this, as K - 1 would be 0
    // in the division.
    const int K = psWgt->iNumBins;
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, 0.5f * fSampleRate, K, 1, 0, false, true);
    // Point k at bin k's frequency k fs / (2K - 2): the grid runs from 0 to
    // exactly half the sample rate at the last bin.
    if (K >= 2)
        m_pPlot->setXDataVector(0.0f, 0.5f * fSampleRate * static_cast<float>(K) / static_cast<float>(K - 1), 0);
    m_pPlot->setYLimits(-60.0f, 10.0f);
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pOuter->addWidget(m_pPlot, 1);

    // Connected once the plot and both boxes exist, since the slot uses all three. The slot takes
    // no argument and drops the index it is sent.
    connect(m_pWeighting, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgostructTovixCommonSpectralwgt::updateAnaPlot);
    connect(m_pScaling, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgostructTovixCommonSpectralwgt::updateAnaPlot);
    updateAnaPlot();
}

// Reads both boxes afresh, so it does not matter which of them changed.
void TabAlgostructTovixCommonSpectralwgt::updateAnaPlot()
{
    const int k = shownCurve(m_pWeighting->currentIndex());
    m_pPlot->setXLabel(tr("Frequency"));
    m_pPlot->setYLabel(tr("Weighting filter curve"));
    m_pPlot->showDataDB(0, m_psWgt->ppfWeightCurves[k], nullptr, 0.0f, 1.0f, m_psWgt->iNumBins);
    // The module weights with the new curve from its next frame on.
    TovixAlgCoreFieldStore(&m_psWgt->iIndxSelectedWeightCurve, k);
    // Both scalings start at 20 Hz, so bin 0 at 0 Hz lies outside the visible range; a logarithmic
    // axis could not show it at all.
    m_pPlot->setXAxisScale(m_pScaling->currentIndex() == 1 ? 1 : 0, kAxisMin);
    m_pPlot->setXLimits(kAxisMin, 0.5f * m_fSampleRate);
}

QString TovixAlgstructCommonSpectralwgt::generateIniText() const
{
    const tTovixAlgCoreCommonSpectralwgt* ps = m_psWgt;
    // An object without a module gives an empty text, which the caller can append without effect.
    if (ps == nullptr)
        return QString();
    const QString crlf = QStringLiteral("\r\n");
    const QString indent = QStringLiteral("   ");
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString key = QString::fromUtf8(pcKey != nullptr ? pcKey : "Spectralwgt");
    // Keys start with the module key alone; this section takes no prefix from the caller.
    const IniParamWriter w(TovixAlgCoreCommonSpectralwgtGetType()->ppsTables[0], ps, key);
    QString text = iniSubsectionLine(indent, QStringLiteral("Spectral Weighting"));
    text += w.line(indent, &ps->bActive) + crlf;
    text += iniSubsectionLine(indent, QStringLiteral("Selected weighting filter curve"));
    text += indent + QStringLiteral("%     0 = A-weighting curve, 1 = B-weighting curve, and 2 = C-weighting curve") +
            crlf;
    // Writes the number of the curve as explained by the comment line above it in the text, so the
    // two have to stay in step.
    text += iniPaddedLine(w, indent, &ps->iIndxSelectedWeightCurve, 2);
    text += crlf;
    return text;
}
