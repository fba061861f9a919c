/*
 * Shows and edits the parameters of the residual feedback estimation in a tab and registers its
 * buffers for the plotter. The tab fills one shared data block, gives its address to three curve
 * rows, and redraws all rows when one of them or the model box asks. Edits reach the module in two
 * ways: direct writes to its fields, and posted requests, which can be refused when too many wait
 * for the next frame. For drawing, the module's arrays are first copied value by value. The
 * registration object stands apart from the tab and does its work in its constructor.
 */
#include "gui/speechenh/icc/feedbackest/residual_feedback.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/residual_feedback.h"
#include "gui/speechenh/icc/feedbackest/plot_registration.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "plotter/static_plot_vector.h"

namespace
{

typedef tTovixAlgCoreSpeechenhIccResidualFeedback tRf;


// Copies n values the processing thread may be writing (torn tables are
// acceptable for a view; each value is read whole).
void loadRow(const float* pfSrc, float* pfDst, int n)
{
    for (int i = 0; i < n; ++i)
        pfDst[i] = TovixAlgCoreFieldLoad(&pfSrc[i]);
}

QString weightText(double dAdaptive)
{
    return QStringLiteral("%1").arg(dAdaptive, 4, 'f', 2, QLatin1Char('0'));
}

}  // namespace

// ================================================================ plot row

ResidualFeedbackPlotControl::ResidualFeedbackPlotControl(tResidualFeedbackPlotData* psData, int iCurve)
    : m_psData(psData), m_iCurve(iCurve)
{
    tRf* ps = psData->psModule;
    const bool bEst = ps->bEnabledParameterEstimation != 0;
    m_pCheck = new QCheckBox(tr("Curve %1:").arg(iCurve));
    m_pCheck->setChecked(iCurve == 0);
    m_pLsp = new QComboBox();
    for (int l = 0; l < ps->iNumLsps; ++l)
        m_pLsp->addItem(tr("Loudspeaker %1").arg(l));
    m_pMic = new QComboBox();
    for (int m = 0; m < ps->iNumMics; ++m)
        m_pMic->addItem(tr("Microphone %1").arg(m));
    m_pKind = new QComboBox();
    // The item order is a code: 0 applied, 1 fixed, 2 adaptive, as selectedPredelay and plotCurve
    // test it.
    m_pKind->addItems({tr("Applied parameter"), tr("Fixed parameter"), tr("Adaptive parameter")});
    m_pPredelay = new QLabel();
    m_pSubband = new QSpinBox();
    m_pSubband->setRange(0, ps->iNumSubbands - 1);
    m_pSubband->setSingleStep(1);
    m_pSubband->setValue(0);
    m_pSubbandLabel = new QLabel(tr("Subband"));
    addWidget(m_pCheck);
    addWidget(m_pLsp);
    addWidget(m_pMic);
    addWidget(m_pKind);
    addWidget(m_pPredelay);
    addSpacing(25);
    addWidget(m_pSubband);
    addWidget(m_pSubbandLabel);
    addStretch();
    // Only the applied parameters are offered without the parameter estimation. The hidden kind
    // box stays at index 0, and the reading methods use 0 in that case anyway.
    m_pKind->setVisible(bEst);
    m_pSubband->setVisible(bEst);
    m_pSubbandLabel->setVisible(bEst);
    connect(m_pCheck, &QCheckBox::toggled, this, &ResidualFeedbackPlotControl::requesetPlotUpdate);
    for (QComboBox* p : {m_pLsp, m_pMic, m_pKind})
        connect(p, qOverload<int>(&QComboBox::activated), this, &ResidualFeedbackPlotControl::requesetPlotUpdate);
    connect(m_pSubband, qOverload<int>(&QSpinBox::valueChanged), this,
            &ResidualFeedbackPlotControl::updateLabelSubband);
    connect(m_pSubband, qOverload<int>(&QSpinBox::valueChanged), this,
            &ResidualFeedbackPlotControl::requesetPlotUpdate);
}

void ResidualFeedbackPlotControl::updateLabelSubband()
{
    const tRf* ps = m_psData->psModule;
    // Subband k lies at k times sample rate over FFT size: subband 10 at 16000 Hz with 256 points
    // gives 625 Hz.
    m_pSubbandLabel->setText(
        tr("Subband (%1 Hz)").arg(double(m_pSubband->value()) * double(ps->fSampleRate) / ps->iFftSize, 0, 'g'));
}

float ResidualFeedbackPlotControl::selectedPredelay() const
{
    // Returns the pre-delay as the module counts it. The applied and the fixed tables hold
    // integers, the adaptive one floats, so an adaptive pre-delay keeps its fraction until the
    // label rounds it. All three are indexed [loudspeaker][microphone].
    const tRf* ps = m_psData->psModule;
    const int l = m_pLsp->currentIndex(), m = m_pMic->currentIndex();
    const int iKind = ps->bEnabledParameterEstimation ? m_pKind->currentIndex() : 0;
    if (iKind == 1)
        return float(TovixAlgCoreFieldLoad(&ps->ppiPredelayFixed[l][m]));
    if (iKind == 2)
        return TovixAlgCoreFieldLoad(&ps->ppfPredelayAdapt[l][m]);
    return float(TovixAlgCoreFieldLoad(&ps->ppiPredelay[l][m]));
}

void ResidualFeedbackPlotControl::updateLabelPredelay()
{
    const float a = selectedPredelay();
    // The milliseconds come from the unrounded value and only the frame count is rounded: with 8
    // ms per frame, an adaptive pre-delay of 2.6 reads 20.80 ms (3 frames).
    m_pPredelay->setText(tr("Pre-delay: %1 ms (%2 frames)")
                             .arg(double(m_psData->fFrameMs) * double(a), 0, 'f', 2)
                             .arg(static_cast<long>(std::round(double(a)))));
}

void ResidualFeedbackPlotControl::decayToT60(const float* pfDecay)
{
    const tRf* ps = m_psData->psModule;
    // A factor d per subsampled frame lowers the level by -20 log10(d) dB, so 60 dB take -3 /
    // log10(d) frames; the scale holds the -3 and the frame length in ms. With a frameshift of
    // 128, no subsampling and 16000 Hz it is -24, so d = 0.1 gives 24 ms, three frames of 8 ms.
    const double dScale = -3000.0 * ps->iFrameshift * ps->iImpRespSubsamplingFactor / double(ps->fSampleRate);
    for (int k = 0; k < ps->iNumSubbands; ++k)
        m_psData->t60[size_t(k)] = static_cast<float>(dScale / std::log10(double(pfDecay[k])));
}

void ResidualFeedbackPlotControl::plotCurve(int iKind)
{
    // iKind is the model chosen for the whole tab (0 coupling factor, 1 T60, 2 line-fit), while
    // iParam below is the row's own choice of applied, fixed or adaptive.
    tRf* ps = m_psData->psModule;
    TovixStaticPlotVector* pPlot = m_psData->pPlot;
    const int K = ps->iNumSubbands;
    // Each row owns two curves of the common plot: row 1 has curve 2 for the parameter or response
    // and curve 3 for the fitted line.
    const int c0 = 2 * m_iCurve, c1 = 2 * m_iCurve + 1;
    updateLabelPredelay();
    // Both curves are hidden first, so a row that was switched off disappears and a line from an
    // earlier line-fit does not stay when another model is drawn.
    pPlot->setDataVisible(c0, false);
    pPlot->setDataVisible(c1, false);
    if (!m_pCheck->isChecked())
        return;
    const int l = m_pLsp->currentIndex(), m = m_pMic->currentIndex();
    const bool bEst = ps->bEnabledParameterEstimation != 0;
    const int iParam = bEst ? m_pKind->currentIndex() : 0;
    std::vector<float> row(static_cast<size_t>(K));
    if (iKind == 0 || iKind == 1)
    {
        float*** pppf = nullptr;
        if (iKind == 0)
            pppf = iParam == 1 ? ps->pppfCouplingFactorFixed
                               : (iParam == 2 ? ps->pppfCouplingFactorAdapt : ps->pppfCouplingFactor);
        else
            pppf = iParam == 1 ? ps->pppfDecayConstantFixed
                               : (iParam == 2 ? ps->pppfDecayConstantAdapt : ps->pppfDecayConstant);
        // The parameter tables are indexed [loudspeaker][microphone], the impulse responses
        // further down [microphone][loudspeaker]. Swapping the two gives the wrong pair, or an
        // access out of bounds when the counts differ.
        loadRow(pppf[l][m], row.data(), K);
        if (iKind == 0)
        {
            pPlot->showDataDB(c0, row.data(), nullptr, 0.0f, 1.0f, K);
            pPlot->setDataLabel(c0, tr("Coupling factor (curve%1)").arg(m_iCurve));
        }
        else
        {
            decayToT60(row.data());
            pPlot->showDataLinear(c0, m_psData->t60.data(), nullptr, 0.0f, 1.0f, K);
            pPlot->setDataLabel(c0, tr("T60 (curve%1)").arg(m_iCurve));
        }
        pPlot->setDataVisible(c0, true);
    }
    else if (bEst)
    {
        // D is the longest response of all pairs and n the one of this pair. The buffer is cleared
        // before it is filled, since it still holds what an earlier drawing left there.
        const int D = m_psData->iDataLength;
        const int k = m_pSubband->value();
        const int n = std::min(ps->ppiFeedbackImpRespLengthInFramesSubsampled[m][l], ps->iMaxImpRespLength);
        float* pfBuf = m_psData->lineFit.data();
        std::fill(m_psData->lineFit.begin(), m_psData->lineFit.end(), 0.0f);
        for (int f = 0; f < D && f < n; ++f)
            pfBuf[f] = TovixAlgCoreFieldLoad(&ps->ppppfSmoothedFrequencyResponse[m][l][f][k]);
        pPlot->showDataDB(c0, pfBuf, nullptr, 0.0f, 1.0f, n);
        // The fit reads a copy of the response column and its own
        // pseudo-inverse (the module's belongs to the processing thread).
        const int P = TovixAlgCoreFieldLoad(&ps->iNumLineFittingPoints);
        // The copy is needed because pfBuf is also handed to the fit and is then overwritten with
        // the points of the line.
        std::vector<float> column(pfBuf, pfBuf + n);
        std::vector<const float*> rows(static_cast<size_t>(n));
        for (int f = 0; f < n; ++f)
            rows[size_t(f)] = &column[size_t(f)];
        // P was loaded once, so the matrix size and both calls below agree even if the number of
        // points changes meanwhile. The two rows of P values lie one behind the other in one
        // block.
        std::vector<float> pinv(2 * size_t(P));
        float* ppfPinv[2] = {pinv.data(), pinv.data() + P};
        TovixAlgCoreSpeechenhIccResidualFeedbackPinvObservationMatrix(ppfPinv, P);
        m_iFitStart = static_cast<int>(std::round(double(TovixAlgCoreFieldLoad(&ps->ppfPredelayAdapt[l][m])) /
                                                  ps->iImpRespSubsamplingFactor));
        TovixAlgCoreSpeechenhIccResidualFeedbackLineFit(rows.data(), pfBuf, ppfPinv, m_afFit, m_iFitStart, n, P, 0);
        // The factor 20 brings offset and slope to dB, so the line goes to showDataLinear while
        // the response went to showDataDB. An offset of -1 and a slope of -0.05 give -20 dB at j =
        // 0 and -30 dB at j = 10.
        for (int j = 0; j < D; ++j)
            pfBuf[j] = 20.0f * m_afFit[0] + 20.0f * m_afFit[1] * float(j);
        pPlot->setXDataVector(float(m_iFitStart), float(D), 0, D);
        pPlot->showDataLinear(c1, pfBuf, nullptr, 0.0f, 1.0f, D);
        pPlot->setXLimits(0.0f, float(n - 1));
        pPlot->setDataVisible(c0, true);
        pPlot->setDataVisible(c1, true);
        pPlot->setDataLabel(c0, tr("Subband impulse response (curve%1)").arg(m_iCurve));
        pPlot->setDataLabel(c1, tr("Line-fit (curve%1)").arg(m_iCurve));
    }
    pPlot->setDataLabelPosition(-1);
}

// ===================================================================== tab

TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::
    TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback(tRf* psModule, TovixWidget* pParentTovixWidget,
                                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_echofeedback_residualest_feedback.html")),
      m_psModule(psModule)
{
    // The shared data has to be complete before the first row is built, and the rows have to exist
    // before updatePlot runs, so the steps below keep this order: sizes, buffers, plot, groups,
    // first drawing.
    tRf* ps = psModule;
    const bool bEst = ps->bEnabledParameterEstimation != 0;
    const int K = ps->iNumSubbands;
    m_sData.psModule = ps;
    // One subsampled frame in ms: a frameshift of 128 at 16000 Hz lasts 8 ms, and 16 ms with a
    // subsampling factor of 2. The pre-delay labels, the peak search range and the steps of their
    // boxes convert with it.
    m_sData.fFrameMs =
        float(double(ps->iImpRespSubsamplingFactor) * ps->iFrameshift * 1000.0 / double(ps->fSampleRate));
    // This lies one subband spacing above the last subband: 129 subbands of a 256 point FFT at
    // 16000 Hz give 8062.5 Hz, while subband 128 is at 8000 Hz.
    m_fMaxFrequency = float(double(K) / ps->iFftSize * double(ps->fSampleRate));
    // Without the estimation the length stays 0, since no response is drawn then. Otherwise it is
    // the longest response, each capped at the module's maximum.
    m_sData.iDataLength = 0;
    if (bEst)
        for (int m = 0; m < ps->iNumMics; ++m)
            for (int l = 0; l < ps->iNumLsps; ++l)
                m_sData.iDataLength =
                    std::max(m_sData.iDataLength, std::min(ps->ppiFeedbackImpRespLengthInFramesSubsampled[m][l],
                                                           ps->iMaxImpRespLength));
    // One size serves both the plot and lineFit, so it is the largest of their uses: a spectrum of
    // K values, the longest response, or the fit's points. With K = 129, 40 lags and at most 20
    // points it is 129.
    const int iSize = std::max({K, m_sData.iDataLength, bEst ? ps->iNumLineFittingPointsMax : 0});
    m_sData.lineFit.assign(size_t(iSize), 0.0f);
    m_sData.t60.assign(size_t(K), 0.0f);

    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea();
    pScroll->setWidgetResizable(true);
    QWidget* pPage = new QWidget();
    QGridLayout* pGrid = new QGridLayout(pPage);
    m_sData.pPlot = new TovixStaticPlotVector(this, 0.0f, m_fMaxFrequency, iSize, 6, 1, false, true);
    TovixStaticPlotVector* pPlot = m_sData.pPlot;
    pPlot->setXDataVector(0.0f, m_fMaxFrequency, 0, K);
    pPlot->setXLabel(tr("Frequency in Hz"));
    for (int c : {1, 3, 5})
        pPlot->setLinieWidth(c, 2);
    for (int c = 0; c < 6; ++c)
        pPlot->setDataVisible(c, false);

    pGrid->addWidget(buildOverestimationGroup(bEst), 0, 0);
    if (bEst)
    {
        pGrid->addWidget(buildMixingGroup(), 1, 0);
        pGrid->addWidget(buildAdaptiveGroup(), 0, 1, 2, 1);
    }
    pGrid->addWidget(buildPlotControlGroup(bEst), 2, 0, 1, 2);
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 3);
    pScroll->setWidget(pPage);
    pLayout->addWidget(pScroll);
    pLayout->addWidget(pPlot);
    updatePlot();
}

TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::
    ~TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback() = default;

QGroupBox* TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::buildOverestimationGroup(bool bEst)
{
    tRf* ps = m_psModule;
    using Tab = TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback;
    QGroupBox* pGroup = new QGroupBox(tr("Parameter overestimation"));
    QGridLayout* pGrid = new QGridLayout(pGroup);
    // Pmin: the smallest applied pre-delay now, in ms.
    int iMinP = ps->ppiPredelay[0][0];
    for (int l = 0; l < ps->iNumLsps; ++l)
        for (int m = 0; m < ps->iNumMics; ++m)
            iMinP = std::min(iMinP, ps->ppiPredelay[l][m]);
    // The negative of it is the lower limit of both pre-delay boxes and one frame is their step: a
    // smallest pre-delay of 5 and 8 ms per frame allow -40 to 0 ms in steps of 8.
    const double dPmin = double(iMinP) * m_sData.fFrameMs;
    pGrid->addWidget(new QLabel(tr("Fixed")), 0, 1);
    if (bEst)
        pGrid->addWidget(new QLabel(tr("Adaptive")), 0, 2);
    pGrid->addWidget(new QLabel(tr("Pre-delay, additive (ms)")), 1, 0);
    m_pFixedPredelay = tovixDoubleSpinBox(nullptr, -dPmin, 0.0, m_sData.fFrameMs, 2, ps->fOverestFixedPredelayAdditive);
    pGrid->addWidget(m_pFixedPredelay, 1, 1);
    pGrid->addWidget(new QLabel(tr("T60, additive (ms)")), 2, 0);
    m_pFixedT60Add = tovixDoubleSpinBox(nullptr, -20.0, 100.0, 0.5, 2, ps->fOverestFixedT60Additive);
    pGrid->addWidget(m_pFixedT60Add, 2, 1);
    pGrid->addWidget(new QLabel(tr("T60, multiplicative")), 3, 0);
    m_pFixedT60Mul = tovixDoubleSpinBox(nullptr, 0.1, 50.0, 0.1, 2, ps->fOverestFixedT60Multiplicative);
    pGrid->addWidget(m_pFixedT60Mul, 3, 1);
    if (bEst)
    {
        m_pAdaptPredelay =
            tovixDoubleSpinBox(nullptr, -dPmin, 0.0, m_sData.fFrameMs, 2, ps->fOverestAdaptPredelayAdditive);
        pGrid->addWidget(m_pAdaptPredelay, 1, 2);
        // These boxes take the address of the module's field and need no slot here. The adaptive
        // pre-delay above has one, because its value is stored twice, in ms and in frames.
        pGrid->addWidget(new TovixGuiSpinBox(&ps->fOverestAdaptT60Additive, TOVIX_SCALE_FLOAT, ps->iFrameshift,
                                             ps->fSampleRate, -20.0f, 100.0f, 0.5f),
                         2, 2);
        pGrid->addWidget(new TovixGuiSpinBox(&ps->fOverestAdaptT60Multiplicative, TOVIX_SCALE_FLOAT,
                                             ps->iFrameshift, ps->fSampleRate, 0.1f, 50.0f, 0.1f),
                         3, 2);
        connect(m_pAdaptPredelay, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &Tab::readOverestimateAdaptPredelay);
    }
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    // Connected after the values are set: building writes nothing.
    connect(m_pFixedPredelay, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &Tab::readOverestimateFixedPredelay);
    connect(m_pFixedT60Add, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Tab::readOverestimateFixedT60);
    connect(m_pFixedT60Mul, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Tab::readOverestimateFixedT60);
    return pGroup;
}

QGroupBox* TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::buildAdaptiveGroup()
{
    // The group's check box switches the estimation itself on or off. Qt also disables the boxes
    // inside while it is unchecked, so the user can change them only with the estimation active.
    tRf* ps = m_psModule;
    using Tab = TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback;
    const int K = ps->iNumSubbands, R = ps->iFrameshift, U = ps->iNumUpdatedSubbandsPerFrameAndIr;
    const float fs = ps->fSampleRate;
    m_pAdaptiveGroup = new QGroupBox(tr("Adaptive parameters"));
    m_pAdaptiveGroup->setCheckable(true);
    m_pAdaptiveGroup->setChecked(ps->bActiveParameterEstimation != 0);
    QGridLayout* pGrid = new QGridLayout(m_pAdaptiveGroup);
    pGrid->setColumnMinimumWidth(0, 15);
    int r = 0;
    pGrid->addWidget(new QLabel(tr("Estimation control")), r++, 0, 1, 3);
    auto row = [&](QWidget* pBox, const QString& text) {
        pGrid->addWidget(pBox, r, 1);
        pGrid->addWidget(new QLabel(text), r++, 2);
    };
    TovixGuiSpinBox* pU = new TovixGuiSpinBox(&ps->iNumUpdatedSubbandsPerFrameAndIr, TOVIX_SCALE_INT, R, fs, 1, K, 1);
    pU->setDecimals(1);
    row(pU, tr("Number of updated subbands per frame"));
    // One update of a subband every K / U frames: the factors are per
    // update, so they convert with frameshift K R and sample rate U fs.
    row(new TovixGuiSpinBox(&ps->fAdaptiveParameterIncrease, TOVIX_SCALE_FACTOR_DB_PER_S, K * R, float(U) * fs, 0.0f,
                            50.0f, 1.0f),
        tr("Parameter increase (dB/s)"));
    row(new TovixGuiSpinBox(&ps->fAdaptiveParameterDecrease, TOVIX_SCALE_FACTOR_DB_PER_S, K * R, float(U) * fs, -50.0f,
                            0.0f, 1.0f),
        tr("Parameter decrease (dB/s)"));
    row(new TovixGuiSpinBox(&ps->fMaxDifferenceToFixedCouplingFactors, TOVIX_SCALE_AMPLITUDE_DB, R, fs, -60.0f, 60.0f,
                            1.0f),
        tr("Maximum deviation from fixed coupling factors (dB)"));
    pGrid->addWidget(new QLabel(tr("Estimation parameters")), r++, 0, 1, 3);
    m_pFreqSmooth = tovixDoubleSpinBox(
        nullptr, 0.0, 500.0, 1.0, 2,
        TovixAlgCoreSpeechenhIccResidualFeedbackSmoothingToSetting(ps->fSmoothConstantFrequency, fs, ps->iFftSize));
    row(m_pFreqSmooth, tr("Spectrum smoothing constant (dB/Hz)"));
    m_pPeakSearch =
        tovixDoubleSpinBox(nullptr, 0.0, 100.0, m_sData.fFrameMs, 2, double(ps->iPeakSearchRange) * m_sData.fFrameMs);
    row(m_pPeakSearch, tr("Peak search range (ms)"));
    m_pDataLength = tovixDoubleSpinBox(nullptr, 2.0, ps->iNumLineFittingPointsMax, 1.0, 1, ps->iNumLineFittingPoints);
    row(m_pDataLength, tr("Number of data points for line-fitting"));
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), r, 2);
    // Connected after the values are set: building writes nothing (a
    // written-back range could lose a frame to the box's rounding).
    connect(m_pAdaptiveGroup, &QGroupBox::clicked, this, &Tab::readCheckBoxActiveParameterEstimation);
    connect(m_pFreqSmooth, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Tab::readSpinBoxFreqSmooth);
    connect(m_pPeakSearch, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Tab::readSpinBoxPeakSearchRange);
    connect(m_pDataLength, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Tab::readSpinBoxDataLength);
    return m_pAdaptiveGroup;
}

QGroupBox* TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::buildMixingGroup()
{
    tRf* ps = m_psModule;
    using Tab = TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback;
    m_pMixingGroup = new QGroupBox(tr("Parameter mixing and reset"));
    QGridLayout* pGrid = new QGridLayout(m_pMixingGroup);
    pGrid->addWidget(new QLabel(tr("Fixed")), 0, 1);
    pGrid->addWidget(new QLabel(tr("Adaptive")), 0, 2);
    // The three parameters share one index in all arrays of this function: 0 pre-delay, 1 coupling
    // factor, 2 decay constant. weightChanged uses the same order for its fields and for
    // m_apAdaptWeight, so a change of order has to be made in both.
    float* apfFixed[3] = {&ps->fMixweightFixedPredelay, &ps->fMixweightFixedCouplingfactor,
                          &ps->fMixweightFixedDecayconstant};
    const QString texts[3] = {tr("Pre-delay"), tr("Coupling factor"), tr("Decay constant")};
    void (Tab::*weightSlots[3])(double) = {&Tab::readSpinBoxWeightFixedPredelay, &Tab::readSpinBoxWeightFixedCouplfac,
                                           &Tab::readSpinBoxWeightFixedDecconst};
    void (Tab::*resetSlots[3])() = {&Tab::readPushButtonResetPredelay, &Tab::readPushButtonResetCouplfac,
                                    &Tab::readPushButtonResetDecconst};
    for (int i = 0; i < 3; ++i)
    {
        pGrid->addWidget(new QLabel(texts[i]), i + 1, 0);
        m_apWeight[i] =
            new TovixGuiSpinBox(apfFixed[i], TOVIX_SCALE_FLOAT, ps->iFrameshift, ps->fSampleRate, 0.0f, 1.0f, 0.05f);
        pGrid->addWidget(m_apWeight[i], i + 1, 1);
        // The label from the stored weight, without writing it back.
        m_apAdaptWeight[i] = new QLabel(weightText(1.0 - double(*apfFixed[i])));
        pGrid->addWidget(m_apAdaptWeight[i], i + 1, 2);
        QPushButton* pReset = new QPushButton(tr("Reset"));
        pGrid->addWidget(pReset, i + 1, 3);
        connect(m_apWeight[i], qOverload<double>(&QDoubleSpinBox::valueChanged), this, weightSlots[i]);
        connect(pReset, &QPushButton::clicked, this, resetSlots[i]);
    }
    m_pResetAll = new QPushButton(tr("Reset\nall"));
    m_pResetAll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pGrid->addWidget(m_pResetAll, 1, 4, 3, 1);
    // One click runs the three reset slots one after the other and so posts three requests. Each
    // can be refused on its own, with its own warning.
    for (int i = 0; i < 3; ++i)
        connect(m_pResetAll, &QPushButton::clicked, this, resetSlots[i]);
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 4, 5);
    return m_pMixingGroup;
}

QGroupBox* TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::buildPlotControlGroup(bool bEst)
{
    using Tab = TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback;
    QGroupBox* pGroup = new QGroupBox(tr("Plot control"));
    QGridLayout* pGrid = new QGridLayout(pGroup);
    pGrid->addWidget(new QLabel(tr("Model parameter")), 0, 0);
    m_pModel = new QComboBox();
    // The index of an item is the model number that updatePlot and plotCurve test: 0, 1 and, with
    // the estimation only, 2. So the line-fit cannot be chosen when the estimation is not there.
    m_pModel->addItems({tr("Coupling factor"), tr("Reverberation time T60")});
    if (bEst)
        m_pModel->addItem(tr("Line-fit"));
    pGrid->addWidget(m_pModel, 0, 1);
    // activated is emitted for a choice by the user and not for one made by code, so filling the
    // list causes no drawing before the rows below exist.
    connect(m_pModel, qOverload<int>(&QComboBox::activated), this, &Tab::updatePlot);
    if (bEst)
    {
        m_pUpdatePlot = new QPushButton(tr("Update plot"));
        pGrid->addWidget(m_pUpdatePlot, 0, 2);
        connect(m_pUpdatePlot, &QPushButton::clicked, this, &Tab::updatePlot);
    }
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    for (int i = 0; i < 3; ++i)
    {
        // The rows get the address of m_sData and keep it, so they draw into one plot and share
        // its buffers. They must not be used after the tab is gone.
        m_apRows[i] = new ResidualFeedbackPlotControl(&m_sData, i);
        pGrid->addLayout(m_apRows[i], i + 1, 0, 1, 4);
        connect(m_apRows[i], &ResidualFeedbackPlotControl::requesetPlotUpdate, this, &Tab::updatePlot);
    }
    return pGroup;
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::post(int iResult, const char* pcWhat)
{
    // A nonzero result means the request was not taken; the change is dropped with a warning and
    // not tried again. pcWhat completes the sentence after the article, so it has to be a noun
    // phrase such as pre-delay reset.
    if (iResult != 0)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "Residual feedback estimation: too many changes wait for the next frame; the %s was not "
                             "applied.",
                             pcWhat);
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readOverestimateFixedT60()
{
    // Both boxes are read, whichever one changed, because one request carries the additive and the
    // multiplicative part together.
    post(TovixAlgCoreSpeechenhIccResidualFeedbackPostFixedT60(m_psModule, float(m_pFixedT60Add->value()),
                                                              float(m_pFixedT60Mul->value())),
         "T60 correction");
    if (m_pModel->currentIndex() == 1 || m_pModel->currentIndex() == 2)
        updatePlot();
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readOverestimateFixedPredelay(double dValue)
{
    post(TovixAlgCoreSpeechenhIccResidualFeedbackPostFixedPredelay(m_psModule, float(dValue), m_sData.fFrameMs),
         "pre-delay correction");
    for (ResidualFeedbackPlotControl* p : m_apRows)
        p->updateLabelPredelay();
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readOverestimateAdaptPredelay(double dValue)
{
    // The module keeps this correction in ms and in frames, so both fields have to be written: -16
    // ms with 8 ms per frame give -2 frames. The frame value is not rounded, so -12 ms give -1.5.
    TovixAlgCoreFieldStore(&m_psModule->fOverestAdaptPredelayAdditive, float(dValue));
    TovixAlgCoreFieldStore(&m_psModule->fOverestAdaptPredelayAdditiveFrames, float(dValue / m_sData.fFrameMs));
    for (ResidualFeedbackPlotControl* p : m_apRows)
        p->updateLabelPredelay();
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readCheckBoxActiveParameterEstimation(bool bAct)
{
    TovixAlgCoreFieldStore(&m_psModule->bActiveParameterEstimation, bAct ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readSpinBoxFreqSmooth(double dValue)
{
    // The setting is kept in the user's unit beside the constant derived from it; writing only one
    // would leave the two in disagreement.
    TovixAlgCoreFieldStore(&m_psModule->fSmoothConstantFrequencySetting, float(dValue));
    TovixAlgCoreFieldStore(&m_psModule->fSmoothConstantFrequency,
                           TovixAlgCoreSpeechenhIccResidualFeedbackSettingToSmoothing(
                               float(dValue), m_psModule->fSampleRate, m_psModule->iFftSize));
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readSpinBoxPeakSearchRange(double dValue)
{
    // A frameshift of 256 at 48000 Hz without subsampling makes a frame of 5.3333 ms, which the
    // box shows as 5.33. Divided by the frame that is 0.9994, which truncation alone would turn
    // into 0; with the added 0.01 it gives 1 frame.
    tRf* ps = m_psModule;
    // Whole frames; the box shows two decimals of a multiple of the frame,
    // so a hundredth of a frame is allowed for its rounding.
    int i = static_cast<int>(std::trunc(dValue / m_sData.fFrameMs + 0.01));
    // The limits init applies: at least one frame, at most the shortest response.
    if (ps->bEnabledParameterEstimation)
    {
        int nMin = ps->ppiFeedbackImpRespLengthInFramesSubsampled[0][0];
        // One range serves all pairs, so the shortest response among them sets the upper limit.
        for (int m = 0; m < ps->iNumMics; ++m)
            for (int l = 0; l < ps->iNumLsps; ++l)
                nMin = std::min(nMin, ps->ppiFeedbackImpRespLengthInFramesSubsampled[m][l]);
        i = std::min(i, std::max(nMin, 1));
    }
    i = std::max(i, 1);
    TovixAlgCoreFieldStore(&ps->iPeakSearchRange, i);
    // The stored time is computed from the whole frames and not from the entry: 12 ms with 5 ms
    // per frame become 2 frames and 10 ms.
    TovixAlgCoreFieldStore(&ps->fPeakSearchRangeInMs, float(i * double(m_sData.fFrameMs)));
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readSpinBoxDataLength(double dValue)
{
    // The box works with doubles, so 7.9 counts as 7 points. A number outside 2 to the module's
    // maximum, or a module without the estimation, leaves everything as it is.
    const int n = static_cast<int>(std::trunc(dValue));
    if (!m_psModule->bEnabledParameterEstimation || n > m_psModule->iNumLineFittingPointsMax || n < 2)
        return;
    post(TovixAlgCoreSpeechenhIccResidualFeedbackPostLineFitPoints(m_psModule, n), "number of line-fitting points");
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readPushButtonResetPredelay()
{
    // The adaptive values are not touched here: the reset is a request that waits for the next
    // frame. The flag selects the pre-delay; the two slots below differ from this one only in flag
    // and text.
    post(TovixAlgCoreSpeechenhIccResidualFeedbackPostResetAdaptive(m_psModule, TOVIX_RESFEEDB_RESET_PREDELAY),
         "pre-delay reset");
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readPushButtonResetCouplfac()
{
    post(TovixAlgCoreSpeechenhIccResidualFeedbackPostResetAdaptive(m_psModule, TOVIX_RESFEEDB_RESET_COUPLFAC),
         "coupling-factor reset");
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readPushButtonResetDecconst()
{
    post(TovixAlgCoreSpeechenhIccResidualFeedbackPostResetAdaptive(m_psModule, TOVIX_RESFEEDB_RESET_DECAY),
         "decay-constant reset");
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::weightChanged(int i, double dValue)
{
    // i selects the parameter and must be 0, 1 or 2. The adaptive weight is the rest to 1, so a
    // fixed weight of 0.3 stores 0.7 as the adaptive one and the label reads 0.70.
    tRf* ps = m_psModule;
    float* apfFixed[3] = {&ps->fMixweightFixedPredelay, &ps->fMixweightFixedCouplingfactor,
                          &ps->fMixweightFixedDecayconstant};
    float* apfAdapt[3] = {&ps->fMixweightAdaptPredelay, &ps->fMixweightAdaptCouplingfactor,
                          &ps->fMixweightAdaptDecayconstant};
    TovixAlgCoreFieldStore(apfFixed[i], float(dValue));
    TovixAlgCoreFieldStore(apfAdapt[i], float(1.0 - dValue));
    m_apAdaptWeight[i]->setText(weightText(1.0 - dValue));
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readSpinBoxWeightFixedPredelay(double dValue)
{
    weightChanged(0, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readSpinBoxWeightFixedCouplfac(double dValue)
{
    weightChanged(1, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::readSpinBoxWeightFixedDecconst(double dValue)
{
    weightChanged(2, dValue);
}

void TabAlgoStructureTovixSpeechEnhIccEchoFeedbackResidualestFeedback::updatePlot()
{
    // Sets the axes for the selected model, then lets every row redraw itself. The axes have to
    // come first, because in the line-fit a checked row sets its own x values and limits, which
    // would otherwise be overwritten.
    TovixStaticPlotVector* pPlot = m_sData.pPlot;
    const int iModel = m_pModel->currentIndex();
    const int D = m_sData.iDataLength;
    if (iModel == 0 || iModel == 1)
    {
        pPlot->setXDataVector(0.0f, m_fMaxFrequency, 0, m_psModule->iNumSubbands);
        pPlot->setXLabel(tr("Frequency in Hz"));
        pPlot->setYLabel(iModel == 0 ? tr("Coupling factor in dB") : tr("Reverberation time T60 in ms"));
    }
    else
    {
        pPlot->setXDataVector(0.0f, float(D), 0, D);
        pPlot->setXLimits(0.0f, float(D - 1));
        pPlot->setXLabel(tr("Impulse response lag in subsampled frames"));
        pPlot->setYLabel(tr("Subband impulse response in dB"));
    }
    // Rows that are not checked are called as well, since plotCurve is also what hides their
    // curves.
    for (ResidualFeedbackPlotControl* p : m_apRows)
    {
        p->updateLabelPredelay();
        const bool bFrequency = iModel != 2;
        // The line-fit draws the estimated response whatever the kind box says, so the kind has no
        // effect on its curves, whereas the subband matters only there.
        p->kindBox()->setEnabled(bFrequency);
        p->subbandBox()->setEnabled(!bFrequency);
        p->subbandLabel()->setEnabled(!bFrequency);
        p->plotCurve(iModel);
    }
}

// ======================================================== plot registration

TovixAlgstructSpeechenhIccResidualFeedback::TovixAlgstructSpeechenhIccResidualFeedback(tRf* psModule,
                                                                                       TovixPlotterCategory* pParent)
    : m_psModule(psModule)
{
    using tovix_plot_registration::tEntry;
    // The category is made first, so it exists even if a registration fails. m_bComplete is set to
    // true only as the last step, after all buffers and scenarios.
    tRf* ps = psModule;
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Residual feedback estimation"), pParent, true, nullptr);
    const int M = ps->iNumMics, L = ps->iNumLsps, K = ps->iNumSubbands;
    const bool bEst = ps->bEnabledParameterEstimation != 0;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    const TovixAlgCoreSalKind kSig = TOVIX_SAL_KIND_SIGNAL;
    const TovixAlgCoreSalScale kLin = TOVIX_SAL_SCALE_LINEAR;
    const std::initializer_list<tTovixAlgCoreSalDim> kLM = {{TOVIX_SAL_AXIS_LOUDSPEAKER, L},
                                                             {TOVIX_SAL_AXIS_MICROPHONE, M}};
    const std::initializer_list<tTovixAlgCoreSalDim> kLMK = {
        {TOVIX_SAL_AXIS_LOUDSPEAKER, L}, {TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_SUBBAND, K}};
    const int kTime = TOVIX_SAL_DOMAIN_TIME, kFreq = TOVIX_SAL_DOMAIN_FREQUENCY;
    tovix_plot_registration::tRegistrar reg(ps->fSampleRate, ps->iFrameshift);
    // The applied parameters are registered in every configuration, the fixed and adaptive ones
    // only with the estimation. Otherwise add returns an empty entry, which the scenarios skip, so
    // the code below needs no further condition.
    const tEntry predelay = reg.add(true, ps->ppiPredelay, psMem, "ppiPredelay", "Pre-delay", kSig, TOVIX_SAL_TYPE_INT,
                                    kLin, kTime, kLM);
    const tEntry predelayFixed = reg.add(bEst, ps->ppiPredelayFixed, psMem, "ppiPredelayFixed", "Fixed pre-delay", kSig,
                                         TOVIX_SAL_TYPE_INT, kLin, kTime, kLM);
    const tEntry predelayAdapt = reg.add(bEst, ps->ppfPredelayAdapt, psMem, "ppfPredelayAdapt", "Adaptive pre-delay",
                                         kSig, TOVIX_SAL_TYPE_FLOAT, kLin, kTime, kLM);
    const tEntry cf = reg.add(true, ps->pppfCouplingFactor, psMem, "pppfCouplingFactor", "Coupling factor", kSig,
                              TOVIX_SAL_TYPE_FLOAT, kLin, kFreq, kLMK);
    const tEntry cfFixed = reg.add(bEst, ps->pppfCouplingFactorFixed, psMem, "pppfCouplingFactorFixed",
                                   "Fixed coupling factor", kSig, TOVIX_SAL_TYPE_FLOAT, kLin, kFreq, kLMK);
    const tEntry cfAdapt = reg.add(bEst, ps->pppfCouplingFactorAdapt, psMem, "pppfCouplingFactorAdapt",
                                   "Adaptive coupling factor", kSig, TOVIX_SAL_TYPE_FLOAT, kLin, kFreq, kLMK);
    const tEntry dc = reg.add(true, ps->pppfDecayConstant, psMem, "pppfDecayConstant", "Decay constant", kSig,
                              TOVIX_SAL_TYPE_FLOAT, kLin, kFreq, kLMK);
    const tEntry dcFixed = reg.add(bEst, ps->pppfDecayConstantFixed, psMem, "pppfDecayConstantFixed",
                                   "Fixed decay constant", kSig, TOVIX_SAL_TYPE_FLOAT, kLin, kFreq, kLMK);
    const tEntry dcAdapt = reg.add(bEst, ps->pppfDecayConstantAdapt, psMem, "pppfDecayConstantAdapt",
                                   "Adaptive decay constant", kSig, TOVIX_SAL_TYPE_FLOAT, kLin, kFreq, kLMK);
    // The responses are collected microphone by microphone: with two loudspeakers, the pair of
    // microphone 1 and loudspeaker 0 stands at index 2. Each pair is registered on its own,
    // because n can differ from pair to pair.
    std::vector<tEntry> responses;
    if (bEst)
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < L; ++l)
            {
                char pcName[256];
                char pcDescription[256];
                TovixAlgCoreFormatString(pcName, sizeof(pcName), "ppppfSmoothedFrequencyResponse_lsp%d_mic%d", l, m);
                TovixAlgCoreFormatString(pcDescription, sizeof(pcDescription),
                                         "Smoothed estimated frequency response loudspeaker %d to microphone %d ", l,
                                         m);
                const int n = std::min(ps->ppiFeedbackImpRespLengthInFramesSubsampled[m][l], ps->iMaxImpRespLength);
                responses.push_back(reg.add(true, ps->ppppfSmoothedFrequencyResponse[m][l], psMem, pcName,
                                            pcDescription, kSig, TOVIX_SAL_TYPE_FLOAT, kLin, kFreq,
                                            {{TOVIX_SAL_AXIS_LAG, n}, {TOVIX_SAL_AXIS_SUBBAND, K}}));
            }
    // After a failure the category stays without scenarios. A null buffer does not count as a
    // failure; its scenario just lacks that signal.
    if (reg.failed())
        return;
    tovix_plot_registration::tScenarios sc(m_pCategory);
    TovixPlotterScenario* p = sc.make("Pre-delay");
    for (const tEntry* e : {&predelay, &predelayFixed, &predelayAdapt})
        sc.add(p, *e);
    p->setYAxisLinMin(0.0f);
    p->setYAxisLinMax(20.0f);
    p = sc.make("Coupling factors");
    for (const tEntry* e : {&cf, &cfFixed, &cfAdapt})
        sc.add(p, *e);
    p->setYAxisLogMin(-60.0f);
    p->setYAxisLogMax(0.0f);
    p = sc.make("Decay constants");
    // Display mode 0 is set here explicitly, while the scenarios above leave the mode untouched.
    // Limits for both the logarithmic and the linear axis follow, so either view has its range.
    for (const tEntry* e : {&dc, &dcFixed, &dcAdapt})
        sc.add(p, *e, 0);
    p->setYAxisLogMin(-20.0f);
    p->setYAxisLogMax(10.0f);
    p->setYAxisLinMin(-0.2f);
    p->setYAxisLinMax(1.2f);
    if (bEst)
    {
        p = sc.make("Smoothed estimated frequency response");
        for (const tEntry& e : responses)
            sc.add(p, e);
        // Signal 0 of this scenario is the response of loudspeaker 0 to microphone 0, the first
        // one collected, so its length is the one to pass.
        tovixShowFirstResponseByLag(
            p, std::min(ps->ppiFeedbackImpRespLengthInFramesSubsampled[0][0], ps->iMaxImpRespLength));
    }
    m_bComplete = true;
}
