/*
 * Connects a distance measurement module to the GUI in three ways: its settings are written as ini
 * text, a tab edits them in the running module, and its signals are registered and grouped into
 * plot scenarios. All of this works on the module's own record through a pointer that is not
 * owned. In the tab, an edited weight, cutoff or noise rate reaches a slot that derives something
 * further from it: the other weight, the filter coefficients or the factor the noise estimation
 * works with. The parameter object has to register the signals before it builds the scenarios,
 * because these look them up by context and name.
 */
#include "gui/common/distmeas.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "core/common/biquad.h"
#include "core/common/distmeas.h"
#include "core/runtime/shared_field.h"
#include "gui/common/noiseest_support.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "plotter/static_plot_vector.h"
#include "core/common/noiseest.h"
#include "core/common/noiseest_basic.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{

// "%", a blank, the title, a blank and dashes up to iLength characters, CR LF.
QString sectionComment(const QString& title, int iLength)
{
    const QString head = QStringLiteral("% ") + title + QLatin1Char(' ');
    // The length leaves out the line break. For "Correlation" and 113 the head has 2 + 11 + 1 = 14
    // characters, so 99 dashes follow.
    return head + iniRepeatText(QStringLiteral("-"), iLength - head.size()) + iniLineBreaks(1);
}

}  // namespace

QString TovixAlgstructCommonDistmeas::generateIniText() const
{
    const tTovixAlgCoreCommonDistmeas* ps = m_psDistmeas;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonDistmeasGetType();
    const tTovixAlgCoreParamTable* psDim = psType->ppsTables[0];
    const tTovixAlgCoreParamTable* psPositions = psType->ppsTables[1];
    const tTovixAlgCoreParamTable* psSettings = psType->ppsTables[2];
    const QString crlf = iniLineBreaks(1);
    // Fields are named to this writer by their address in ps, so what is passed to it must be a
    // member of the live record or an element of its arrays.
    const IniParamWriter w({psDim, psPositions, psSettings}, ps, QStringLiteral("DISTMEAS"));
    // w.line already ends its line, so the extra break puts an empty line after the entry. This
    // lambda is for single settings; the position matrix below calls w.line directly.
    auto line = [&](const void* pvField) { return w.line(pvField) + crlf; };
    const QString rule = QStringLiteral("%") + iniRepeatText(QStringLiteral("-"), 113) + crlf;
    QString text = rule;
    text += QStringLiteral("% Enable or disable distance measurement modules (set to 'true' or 'false') and set "
                           "Parameter") +
            crlf;
    text += rule;
    text += sectionComment(QStringLiteral("Mic positions"), 114);
    text += line(&ps->iNumDim);
    // The entries go channel by channel with no empty line between them, and one empty line closes
    // the whole matrix. With 4 channels and 3 dimensions that is 12 consecutive entries.
    for (int i = 0; i < ps->iNumChannels; i++)
        for (int j = 0; j < ps->iNumDim; j++)
            text += w.line(&ps->ppfPosition[i][j]);
    text += crlf;
    text += sectionComment(QStringLiteral("Tolerance range of distances"), 113);
    text += line(&ps->fDistToClosestMicMin) + line(&ps->fDistToClosestMicMax);
    text += sectionComment(QStringLiteral("Bandpass filter"), 113);
    text += line(&ps->bBandpassFilterEnabled) + line(&ps->fBiquadBandpassCutoffLow) + line(&ps->fBiquadBandpassCutoffHigh);
    text += sectionComment(QStringLiteral("Noise_estimation"), 113);
    text += line(&ps->bNoiseestimationEnabled) + line(&ps->fProportionSignalToNoise);
    // The heading and the two settings above belong to the distance measurement itself and are
    // written in either case; only the two rates need the basic estimator.
    if (ps->psNoiseest != nullptr && ps->psNoiseest->psBasic != nullptr)
    {
        const auto* psBasic = ps->psNoiseest->psBasic;
        // The rates live in another record with its own parameter table, so they need a second
        // writer; w knows only the tables and the record of the distance measurement.
        const IniParamWriter basic(TovixAlgCoreCommonNoiseestBasicGetType()->ppsTables[0], psBasic,
                                   QStringLiteral("DISTMEASNoiseestBasic"));
        // Key and value are joined by hand here. The two line breaks give the same layout as the
        // line lambda: the entry, then an empty line.
        text += basic.key(&psBasic->fNoiseestIncrease) + QStringLiteral(" = ") +
                iniFloatText(psBasic->fNoiseestIncrease) + iniLineBreaks(2);
        text += basic.key(&psBasic->fNoiseestDecrease) + QStringLiteral(" = ") +
                iniFloatText(psBasic->fNoiseestDecrease) + iniLineBreaks(2);
    }
    text += sectionComment(QStringLiteral("Correlation"), 113);
    text += line(&ps->fSmCorrDuringActivitydBperSecond) + line(&ps->fDecreaseCorrDuringNoActivitydBperSecond) +
            line(&ps->fSmCorrArgMaxLagBeginningdBperSecond) + line(&ps->fSmCorrArgMaxLagProgressdBperSecond);
    text += sectionComment(QStringLiteral("Smoothing Power During Activity"), 116);
    text += line(&ps->fSmPowerDuringActivityBeginningdBperSecond) + line(&ps->fSmPowerDuringActivityProgressdBperSecond);
    text += sectionComment(QStringLiteral("Algorithms"), 113);
    text += line(&ps->bLevelAlgorithmEnabled) + line(&ps->bGpsAlgorithmEnabled) + line(&ps->fWeightingLevelAlgorithm) +
            line(&ps->fWeightingGpsAlgorithm);
    text += sectionComment(QStringLiteral("Level Algorithm"), 113);
    text += line(&ps->fMinimalPowerProportionClosestToFarestMic) + line(&ps->fMaximalDetectableDistanceValue) +
            line(&ps->fSmDistanceValueLevelAlgorithmBeginningdBperSecond) +
            line(&ps->fSmDistanceValueLevelAlgorithmProgressdBperSecond);
    text += sectionComment(QStringLiteral("GPS Algorithm"), 113);
    text += line(&ps->fSmDistanceValueGpsAlgorithmBeginningdBperSecond) +
            line(&ps->fSmDistanceValueGpsAlgorithmProgressdBperSecond);
    text += sectionComment(QStringLiteral("Counter tresholds"), 113);
    text += line(&ps->fCounterMaxSecSinceStart) + line(&ps->fCounterMaxSecActivitySinceStart);
    return text;
}

// ------------------------------------------------------------ tab

TabAlgoStructureTovixCommonDistmeas::TabAlgoStructureTovixCommonDistmeas(tTovixAlgCoreCommonDistmeas* psDistmeas,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_distance_measurement.html")),
      m_psDistmeas(psDistmeas)
{
    tTovixAlgCoreCommonDistmeas* ps = psDistmeas;
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    // The widgets are created without a parent. Adding them to a layout that sits on a widget, or
    // passing them to setWidget, gives them one, so they are deleted together with the tab.
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    pScroll->setFixedWidth(300);
    QWidget* pInner = new QWidget;
    QVBoxLayout* pInnerLayout = new QVBoxLayout(pInner);
    QGroupBox* pGroup = new QGroupBox(QStringLiteral("Localization parameters"));
    pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    pGrid->setAlignment(Qt::AlignTop);
    int iRow = 0;
    // A label goes into column 0 of the current row and does not advance it; the control that
    // follows takes column 1 of the same row and moves on with iRow++. A heading has no control
    // and therefore needs its own iRow++. The first heading is in row 0, the level switch in row 1
    // and its weight in row 2.
    auto label = [&](const QString& text) { pGrid->addWidget(new QLabel(text), iRow, 0); };
    auto spacer = [&]() {
        pGrid->addItem(new QSpacerItem(1, 2, QSizePolicy::Fixed, QSizePolicy::Expanding), iRow++, 0);
    };

    label(QStringLiteral("<FONT FONT SIZE = 4>Algorithms:"));
    iRow++;
    label(QStringLiteral("Enable level algorithm:"));
    pGrid->addWidget(new TovixGuiCheckBox(QString(), &ps->bLevelAlgorithmEnabled), iRow++, 1);
    label(QStringLiteral("Weight result:"));
    m_pLevelWeight = new TovixGuiSpinBox(&ps->fWeightingLevelAlgorithm, TOVIX_SCALE_FLOAT, ps->iFrameshift,
                                         ps->fSampleRate, 0.0f, 1.0f, 0.1f);
    pGrid->addWidget(m_pLevelWeight, iRow++, 1);
    label(QStringLiteral("Enable GPS algorithm:"));
    pGrid->addWidget(new TovixGuiCheckBox(QString(), &ps->bGpsAlgorithmEnabled), iRow++, 1);
    label(QStringLiteral("Weight result:"));
    m_pGpsWeight = new TovixGuiSpinBox(&ps->fWeightingGpsAlgorithm, TOVIX_SCALE_FLOAT, ps->iFrameshift,
                                       ps->fSampleRate, 0.0f, 1.0f, 0.1f);
    pGrid->addWidget(m_pGpsWeight, iRow++, 1);
    // The connections are crossed: the level box drives the GPS weight and the GPS box the level
    // weight. They are made only after both boxes exist, because each slot dereferences the other
    // box.
    connect(m_pLevelWeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonDistmeas::updateGPSWeight);
    connect(m_pGpsWeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonDistmeas::updateLevelWeight);
    spacer();

    // The band-pass rows exist only with the module's band-pass.
    tTovixAlgCoreCommonBiquad* psBandpass = ps->psBandpass;
    if (psBandpass != nullptr)
    {
        label(QStringLiteral("<FONT FONT SIZE = 4>Bandpass:"));
        iRow++;
        label(QStringLiteral("Enable/Disable:"));
        pGrid->addWidget(new TovixGuiCheckBox(QString(), &ps->bBandpassFilterEnabled), iRow++, 1);
        label(QStringLiteral("Lower cutoff-frequency in Hz"));
        // The limits are read once, here. With cutoffs of 300 and 3000 Hz this box covers 0 to
        // 3000 and the upper one 300 up to half the sample rate, and later edits in this tab do
        // not move these limits.
        m_pCutoffLow = new TovixGuiSpinBox(&psBandpass->fCutoff, TOVIX_SCALE_FLOAT, ps->iFrameshift, ps->fSampleRate,
                                           0.0f, psBandpass->fCutoffHigh, 10.0f);
        pGrid->addWidget(m_pCutoffLow, iRow++, 1);
        label(QStringLiteral("Upper cutoff-frequency in Hz"));
        m_pCutoffHigh = new TovixGuiSpinBox(&psBandpass->fCutoffHigh, TOVIX_SCALE_FLOAT, ps->iFrameshift,
                                            ps->fSampleRate, psBandpass->fCutoff, 0.5f * ps->fSampleRate, 10.0f);
        pGrid->addWidget(m_pCutoffHigh, iRow++, 1);
        // Both boxes share one slot, since the band is designed from the two cutoffs together. Qt
        // drops the double argument, and the slot reads both values from the filter record, so the
        // box must have stored its value by the time the slot runs.
        connect(m_pCutoffLow, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixCommonDistmeas::updateCutoffSettings);
        connect(m_pCutoffHigh, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixCommonDistmeas::updateCutoffSettings);
        spacer();
    }

    // Both pointers are needed by the rows below and by the two slots connected here, which do not
    // check them again.
    if (ps->psNoiseest != nullptr && ps->psNoiseest->psBasic != nullptr)
    {
        const tTovixAlgCoreCommonNoiseestBasic* psBasic = ps->psNoiseest->psBasic;
        // Sample rate and frameshift come from the noise estimation and not from the distance
        // measurement. The slots use the same two values to convert back, so display and storage
        // agree.
        const float fs = ps->psNoiseest->fSampleRate;
        const int R = ps->psNoiseest->iFrameshift;
        label(QStringLiteral("<FONT FONT SIZE = 4>Noise estimation:"));
        iRow++;
        label(QStringLiteral("Enable/Disable:"));
        pGrid->addWidget(new TovixGuiCheckBox(QString(), &ps->bNoiseestimationEnabled), iRow++, 1);
        label(QStringLiteral("Increment parameter in dB/s"));
        // A plain spin box instead of a bound one, because the record holds a factor while the
        // user edits dB/s; the slot does the conversion and the storing.
        m_pInc = new QDoubleSpinBox;
        m_pInc->setRange(0.0, 50.0);
        m_pInc->setSingleStep(0.1);
        connect(m_pInc, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixCommonDistmeas::onDeltaIncChanged);
        // The slot is already connected, so a start value other than 0 runs it and both rate
        // fields are rewritten from what the box shows. The box limits the value to 0 to 50 and
        // rounds it to Qt's default of two decimals: 3.456 dB/s is stored as 3.46.
        m_pInc->setValue(noiseest_gui::increaseToDbPerSecond(psBasic->fIncreaseFactor, fs, R));
        pGrid->addWidget(m_pInc, iRow++, 1);
        label(QStringLiteral("Decrement parameter in dB/s"));
        m_pDec = new QDoubleSpinBox;
        m_pDec->setRange(0.0, 50.0);
        m_pDec->setSingleStep(0.1);
        connect(m_pDec, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixCommonDistmeas::onDeltaDecChanged);
        // As with the increment, setting the start value runs the connected slot, which writes the
        // displayed decrement back into the record.
        m_pDec->setValue(noiseest_gui::decreaseToDbPerSecond(psBasic->fDecreaseFactor, fs, R));
        pGrid->addWidget(m_pDec, iRow++, 1);
    }
    pInnerLayout->addWidget(pGroup, 0, Qt::AlignTop);
    pScroll->setWidget(pInner);
    pLayout->addWidget(pScroll);

    if (psBandpass != nullptr)
    {
        const float fs = psBandpass->fSampleRate;
        m_pPlot = new TovixStaticPlotVector(this, 1.0f, 0.5f * fs, 2048, 2, 1, false, true);
        // updateCutoffSettings repeats this call with the same arguments, so both places must be
        // changed together if the curves are to stay the same after an edit.
        m_pPlot->computeBiquadFreqResponse(psBandpass, 1, 0, 0, 0);
        m_pPlot->setXLimits(1.0f, 0.5f * fs);
        // The magnitude on the left axis has a fixed range, so bands can be compared by eye while
        // editing. The group delay on the right axis scales itself.
        m_pPlot->setYLimits(-90.0f, 5.0f);
        m_pPlot->setAxisAutoScale(QwtPlot::yRight);
        m_pPlot->setXAxisScale(1, 1.0f);
        m_pPlot->setXLabel(QStringLiteral("Frequency in Hz"));
        m_pPlot->setYLabel(QStringLiteral("Magnitude in dB"), QwtPlot::yLeft);
        m_pPlot->setYLabel(QStringLiteral("Group delay in ms"), QwtPlot::yRight);
        m_pPlot->setDataLabel(0, QStringLiteral("Magnitude response"));
        m_pPlot->setDataLabel(1, QStringLiteral("Group delay"));
        m_pPlot->setDataLabelPosition(-1);
        m_pPlot->setMaximumHeight(300);
        // This replaces the limits set above: the plot is created from 1 Hz on, but the axis shown
        // starts at 20 Hz. At a sample rate of 16000 Hz it runs from 20 to 8000 Hz.
        m_pPlot->setXLimits(20.0f, 0.5f * fs);
        pLayout->addWidget(m_pPlot);
    }
}

void TabAlgoStructureTovixCommonDistmeas::updateGPSWeight(double dValue)
{
    // dValue is the level weight just entered; 0.3 there stores 0.7 here. The store has to come
    // before updateValue, which gets no argument and can only show what the field holds.
    TovixAlgCoreFieldStore(&m_psDistmeas->fWeightingGpsAlgorithm, static_cast<float>(1.0 - dValue));
    // Without the blocker, a valueChanged from the refresh would run updateLevelWeight, which
    // would write over the weight the user is entering. It holds until the slot returns.
    const QSignalBlocker blocker(m_pGpsWeight);  // the other box only shows the new weight
    m_pGpsWeight->updateValue();
}

void TabAlgoStructureTovixCommonDistmeas::updateLevelWeight(double dValue)
{
    // The mirror image of updateGPSWeight: a GPS weight of 0.25 stores a level weight of 0.75, and
    // the level box is refreshed with its signals blocked so that the two slots do not call each
    // other.
    TovixAlgCoreFieldStore(&m_psDistmeas->fWeightingLevelAlgorithm, static_cast<float>(1.0 - dValue));
    const QSignalBlocker blocker(m_pLevelWeight);
    m_pLevelWeight->updateValue();
}

void TabAlgoStructureTovixCommonDistmeas::updateCutoffSettings()
{
    // The new band is designed first and committed only if the design returns 0. The cutoffs are
    // taken from the filter record, where the boxes have put them, so the slot needs no argument.
    tTovixAlgCoreCommonBiquad* psBandpass = m_psDistmeas->psBandpass;
    if (psBandpass == nullptr)
        return;
    // A band the design refuses leaves the coefficients as they are.
    if (TovixAlgCoreCommonBiquadDesignBandpass(psBandpass, psBandpass->fCutoff, psBandpass->fCutoffHigh,
                                               psBandpass->fSampleRate) == 0)
        TovixAlgCoreCommonBiquadCommit(psBandpass);
    // The plot is created at the end of the constructor, long after the boxes are connected, so it
    // can still be null here. The redraw also follows a refused design.
    if (m_pPlot != nullptr)
        m_pPlot->computeBiquadFreqResponse(psBandpass, 1, 0, 0, 0);
}

void TabAlgoStructureTovixCommonDistmeas::onDeltaIncChanged(double dValue)
{
    // Needs a module with a basic noise estimation, as nothing is checked here; the constructor
    // connects the slot only in that case.
    tTovixAlgCoreCommonNoiseest* psNoiseest = m_psDistmeas->psNoiseest;
    tTovixAlgCoreCommonNoiseestBasic* psBasic = psNoiseest->psBasic;
    // The rate is kept twice: in dB/s, which generateIniText writes to the file, and as the
    // converted factor, from which the tab computes its start value. Both must be stored together
    // or the file and the running module drift apart.
    TovixAlgCoreFieldStore(&psBasic->fNoiseestIncrease, static_cast<float>(dValue));
    TovixAlgCoreFieldStore(&psBasic->fIncreaseFactor,
                           noiseest_gui::dbPerSecondToIncrease(dValue, psNoiseest->fSampleRate, psNoiseest->iFrameshift));
}

void TabAlgoStructureTovixCommonDistmeas::onDeltaDecChanged(double dValue)
{
    tTovixAlgCoreCommonNoiseest* psNoiseest = m_psDistmeas->psNoiseest;
    tTovixAlgCoreCommonNoiseestBasic* psBasic = psNoiseest->psBasic;
    // The same pair for the falling direction, with the same precondition as onDeltaIncChanged:
    // dB/s for the ini text and the factor for the running estimation.
    TovixAlgCoreFieldStore(&psBasic->fNoiseestDecrease, static_cast<float>(dValue));
    TovixAlgCoreFieldStore(&psBasic->fDecreaseFactor,
                           noiseest_gui::dbPerSecondToDecrease(dValue, psNoiseest->fSampleRate, psNoiseest->iFrameshift));
}

// ------------------------------------------------------------ parameter object

TovixAlgstructCommonDistmeas::TovixAlgstructCommonDistmeas(tTovixAlgCoreCommonDistmeas* psDistmeas,
                                                           TovixPlotterCategory* pParent)
    : m_psDistmeas(psDistmeas)
{
    tTovixAlgCoreCommonDistmeas* ps = psDistmeas;
    tTovixAlgCoreCommonNoiseest* psNoiseest = ps->psNoiseest;
    // Leaves before anything is registered, so scenarioCount() stays 0; the entries below read
    // psNoiseest without a further check.
    if (psNoiseest == nullptr)
        return;  // init refuses a module without it
    const int M = ps->iNumChannels, N = ps->iFrameshift, L = ps->iMaxLag;
    const float fs = ps->fSampleRate;
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // The number of dimensions has to match the pointer depth of the data: three for the pppf
    // arrays, two for ppfCorrArgMaxLag, and one for a plain array or the address of a single
    // value. The noise arrays have three levels, but only the channel level is longer than 1.
    const tTovixAlgCoreSalDim asNoise[3] = {{TOVIX_SAL_AXIS_NONE, 1}, {TOVIX_SAL_AXIS_CHANNEL, M},
                                             {TOVIX_SAL_AXIS_SUBBAND, 1}};
    const tTovixAlgCoreSalDim asChannels[1] = {{TOVIX_SAL_AXIS_CHANNEL, M}};
    const tTovixAlgCoreSalDim asOne[1] = {{TOVIX_SAL_AXIS_CHANNEL, 1}};
    // One value for each lag from -L to L: with iMaxLag 20 that makes 41.
    const tTovixAlgCoreSalDim asCorr[3] = {{TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_MICROPHONE, M},
                                            {TOVIX_SAL_AXIS_SUBBAND, 2 * L + 1}};
    const tTovixAlgCoreSalDim asPairs[2] = {{TOVIX_SAL_AXIS_MICROPHONE, M}, {TOVIX_SAL_AXIS_MICROPHONE, M}};
    struct tEntry
    {
        void* pvData;
        tTovixAlgCoreMemManagement* psMem;
        const char* pcName;
        const char* pcDescription;
        int iFrameshift;
        TovixAlgCoreSalDataType eType;
        TovixAlgCoreSalDomain eDomain;
        int iDims;
        const tTovixAlgCoreSalDim* psDims;
    };
    // The scenarios below refer to these rows by index, counted from 0, so a new row belongs at
    // the end; inserting one in between shifts the signals of the plots. Each row also carries its
    // own memory context, because the first two signals belong to the noise estimation.
    const tEntry entries[] = {
        {psNoiseest->pppfSmoothedMag, psNoiseest->psMemManagement, "ppfSmoothedMag", "Short-term power", N,
         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, 3, asNoise},
        {psNoiseest->pppfNoiseEstMag, psNoiseest->psMemManagement, "pppfNoiseEstMag", "Estimated noise level", N,
         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, 3, asNoise},
        {ps->pfPowerDuringActivity, psMem, "pfPowerDuringActivity", "Short-term power during activity", N,
         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, 1, asChannels},
        {&ps->bSpeechAct, psMem, "bSpeechAct", "Speech activity", 1, TOVIX_SAL_TYPE_BOOL, TOVIX_SAL_DOMAIN_TIME, 1,
         asOne},
        {ps->pppfCorrNorm, psMem, "pppfCorrNorm", "Norm. cross correlation", N, TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_SUBBAND, 3, asCorr},
        {ps->pppfCorrMax, psMem, "pppfCorrMax", "Argmax of cross correlation", N, TOVIX_SAL_TYPE_FLOAT,
         TOVIX_SAL_DOMAIN_SUBBAND, 3, asCorr},
        {ps->ppfCorrArgMaxLag, psMem, "ppfCorrArgMaxLag", "Smoothed argmax of cross correlation", N,
         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, 2, asPairs},
        {&ps->fAveragedArgMaxCorr, psMem, "fAveragedArgMaxCorr", "Max of argmax of correlation analyses", N,
         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, 1, asOne},
        {&ps->iIndexClosestMic, psMem, "iIndexClosestMic", "Index of closest mic", N, TOVIX_SAL_TYPE_INT,
         TOVIX_SAL_DOMAIN_TIME, 1, asOne},
        {&ps->iIndexFarestMic, psMem, "iIndexFarestMic", "Index of farest mic", N, TOVIX_SAL_TYPE_INT,
         TOVIX_SAL_DOMAIN_TIME, 1, asOne},
        {&ps->fEstDistMetBasic, psMem, "fEstDistMetBasic", "Estimated distance in m (basic method)", N,
         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, 1, asOne},
        {&ps->fPathDiffInMeters, psMem, "fPathDiffInMeters", "Estimated path difference in m (basic method)", N,
         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_DOMAIN_TIME, 1, asOne},
    };
    // The first failure ends the constructor. Signals registered before it are not removed here.
    for (const tEntry& e : entries)
        if (TovixAlgCoreSalAddSignal(e.pvData, e.psMem, e.pcName, e.pcDescription, fs, e.iFrameshift,
                                     TOVIX_SAL_KIND_SIGNAL, e.eType, TOVIX_SAL_SCALE_LINEAR, e.eDomain, e.iDims,
                                     e.psDims) != 0)
            return;

    TovixPlotterCategory* pRoot = pParent != nullptr ? pParent->getRoot() : nullptr;
    // Counts and creates in one step, so scenarioCount() matches what was built. The pointer is
    // not kept, since the scenarios belong to pParent.
    auto scenario = [&](const char* pcName) {
        ++m_iScenarios;
        return new TovixPlotterScenario(QString::fromLatin1(pcName), pParent, true, pRoot);
    };
    // Adds the entry by its registered name (in its own context) with a display mode.
    auto add = [&](TovixPlotterScenario* pScenario, int iEntry, int iMode) {
        // The lookup uses the same context and name as the registration above. A negative result
        // means that there is no index to set a mode for, and a mode of -1 leaves the scenario's
        // own choice untouched.
        const int s = pScenario->addSignalByName(entries[iEntry].psMem, entries[iEntry].pcName);
        if (iMode >= 0 && s >= 0)
            pScenario->setSignalDisplayMode(s, iMode);
    };
    // p is reused: each call of scenario starts the next plot, and the settings that follow apply
    // to that one until the next call.
    TovixPlotterScenario* p = scenario("Voice activity detection");
    add(p, 0, 2);
    add(p, 1, 2);
    add(p, 3, -1);
    // The speech flag takes the values 0 and 1, so this range shows it with a small margin on both
    // sides.
    p->setYAxisLinMin(-0.1f);
    p->setYAxisLinMax(1.1f);
    p = scenario("Cross correlation");
    add(p, 4, 0);
    add(p, 5, 0);
    p->setPlotSetting(2);
    p->setXLabel(QStringLiteral("Lag"));
    // The 2 * L + 1 lags span 2 * L steps: 41 values for L = 20 cover a length of 40.
    p->setXLengthFrequency(static_cast<float>(2 * L));
    // A normalized correlation lies between -1 and 1; the range adds a margin of 0.1 on each side.
    p->setYAxisLinMin(-1.1f);
    p->setYAxisLinMax(1.1f);
    // Shows the correlation of the previous scenario over time: the lag moves to the y axis and
    // the x axis covers 5 seconds. The lag length is still 2 * L.
    p = scenario("Cross correlation (2D)");
    add(p, 4, 0);
    p->setPlotSetting(64);
    p->setYLabel(QStringLiteral("Lag"));
    p->setXLabel(QStringLiteral("Time in seconds"));
    p->setXLength(5.0f);
    p->setXLengthFrequency(static_cast<float>(2 * L));
    // Sets the smoothed lags of the microphone pairs (row 6) beside the single value registered as
    // their maximum (row 7).
    p = scenario("Results of correlation analysis");
    add(p, 6, -1);
    add(p, 7, 0);
    p = scenario("Results of channel selection");
    add(p, 8, -1);
    add(p, 9, 0);
    // Combines the power during activity with the short-term power and the speech flag, on the
    // same linear range as the first scenario.
    p = scenario("Short-term power analysis");
    add(p, 2, 2);
    add(p, 0, 2);
    add(p, 3, -1);
    p->setYAxisLinMin(-0.1f);
    p->setYAxisLinMax(1.1f);
    // The speech flag is added to the distance and the path difference, so a change in the
    // estimates can be compared with the activity at that time.
    p = scenario("Distance measurement");
    add(p, 10, -1);
    add(p, 11, -1);
    add(p, 3, -1);
}
