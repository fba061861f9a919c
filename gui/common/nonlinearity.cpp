/*
 * Connects the nonlinearity module to the plotter, the INI writer and a settings tab with a live
 * plot of the input-output curves. The tab builds one controller per channel and one plot control
 * per curve. A channel edit first reaches the module and then signals its channel number,
 * whereupon the tab recomputes the checked curves showing that channel; a plot control signals
 * channel, curve and check state directly. Curves are computed with the module's own functions
 * from its current coefficients, so module writes must come before the redraw.
 */
#include "gui/common/nonlinearity.h"
#include "ini/ini_active_line.h"
#include "ini/ini_line_break.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/bound_controls.h"
#include "core/common/nonlinearity.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "plotter/static_plot_vector.h"

namespace
{


// The entry of the table whose field is at pvField (the entry of a whole
// array, whatever part of it the present shape reads), or null.
const tTovixAlgCoreParam* entryOfField(const tTovixAlgCoreParamTable* psTable, const void* pvOwner,
                                       const void* pvField)
{
    // pfField returns the address of a field within the given owner, so the search compares
    // addresses and not names. The cast is needed because the accessor takes a non-const owner.
    for (int k = 0; k < psTable->iNumParams; ++k)
        if (psTable->psParams[k].pfField(const_cast<void*>(pvOwner)) == pvField)
            return &psTable->psParams[k];
    return nullptr;
}

void addSpacer(QGridLayout* pGrid, int iRow, int iCol)
{
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), iRow, iCol);
}

}  // namespace

// Returns a new object on every path, so the result does not tell whether plotting was set up.
// Without a module there is no plot node; with no channels, or when a signal cannot be registered,
// the node exists but has no scenarios.
TovixAlgstructCommonNonlinearity* registerNonlinearityPlotSignals(tTovixAlgCoreCommonNonlinearity* ps,
                                                                  TovixPlotterCategory* pParent)
{
    auto* pObject = new TovixAlgstructCommonNonlinearity;
    pObject->m_psNonlin = ps;
    if (ps == nullptr)
        return pObject;
    TovixPlotterCategory* pRoot = pParent != nullptr ? pParent->getRoot() : nullptr;
    auto* pCategory = new TovixPlotterCategory(QStringLiteral("Nonlinearity"), pParent, false, pRoot);
    const int C = ps->iNumChannels;
    if (C < 1)
        return pObject;
    struct Signal
    {
        T_FLOAT* pf;
        const char* pcName;
        const char* pcDescription;
        float fMin, fMax;
    };
    // Each signal holds one value per channel and frame; the last two numbers are the limits of
    // its y axis. Only the output mean can be negative, hence its symmetric range.
    const Signal signals_[3] = {
        {ps->pfInputMag, "pfInputMag", "Mean input magnitude", 0.0f, 0.03f},
        {ps->pfOutputMag, "pfOutputMag", "Mean output magnitude", 0.0f, 0.03f},
        {ps->pfOutputMean, "pfOutputMean", "Output mean value", -0.02f, 0.02f},
    };
    const tTovixAlgCoreSalDim asDims[1] = {{TOVIX_SAL_AXIS_CHANNEL, C}};
    // All three signals are registered before the first scenario is created, so a failure never
    // leaves only some of the plots. Signals registered before the failing one are not removed
    // here.
    for (const Signal& s : signals_)
        if (TovixAlgCoreSalAddSignal(s.pf, ps->psMemManagement, s.pcName, s.pcDescription, ps->fSampleRate,
                                     ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                     TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, asDims) != 0)
            return pObject;
    for (const Signal& s : signals_)
    {
        auto* pScenario = new TovixPlotterScenario(QString::fromLatin1(s.pcDescription), pCategory, false,
                                                   pCategory->getRoot());
        // The scenario is given the same address under which the signal was registered above. A
        // negative index means there is no signal to show, and the loop below then assigns no
        // channels.
        const int iSignal = pScenario->addSignal(ps->psMemManagement, s.pf);
        pScenario->setYAxisLinMin(s.fMin);
        pScenario->setYAxisLinMax(s.fMax);
        for (int c = 0; c < C && c < pScenario->getNumChannels() && iSignal >= 0; ++c)
        {
            pScenario->setChannelSignal(c, iSignal);
            // Plot channel c shows element c of the channel axis. If the scenario offers fewer
            // plot channels than the module has, the remaining module channels are not shown.
            pScenario->setChannelDimSelectionByKind(c, TOVIX_SAL_AXIS_CHANNEL, c);
            pScenario->setChannelActive(c, true);
        }
    }
    return pObject;
}

// Builds the section as one string and leaves the module unchanged; a null module gives an empty
// string. The order is activation, types, power adjustment, mean removal, polynomial and sigmoid.
QString writeNonlinearityIniSection(const tTovixAlgCoreCommonNonlinearity* ps, const QString& qActiveMode,
                                    const QString& qPrefix, const QString& qIndent)
{
    if (ps == nullptr)
        return QString();
    QString I = qIndent;
    const int C = ps->iNumChannels;
    // Both rates are per-sample smoothing coefficients, written in dB/s with
    // a frameshift of 1.
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreCommonNonlinearityGetType()->ppsTables[0];
    const IniParamWriter w(psTable, ps, qPrefix, ps->fSampleRate, 1);
    QString t = iniActiveModeLines(w, I, qActiveMode, &ps->bActive);
    t += I + QStringLiteral("% --- Activated type of non-linearity for each channel") + kCrLf;
    t += I + QStringLiteral("%     0: non-linearity deactivated ") + kCrLf;
    t += I + QStringLiteral("%     1: polynomial non-linearity") + kCrLf;
    t += I + QStringLiteral("%     2: sigmoidal (parametric) non-linearity") + kCrLf;
    t += I + QStringLiteral("%     3: add weighted absolute value") + kCrLf;
    // The address passed to the writer is what identifies the key and the channel, so it must
    // point into ps itself and not to a copy.
    for (int i = 0; i < C; ++i)
        t += w.line(I, &ps->peNonlinType[i]);
    t += kCrLf;
    I += QStringLiteral("   ");
    t += iniSectionHeader(I, QStringLiteral("Parameters of the automatic power adjustment"));
    t += w.lineWithValue(I, &ps->fTimeConstantPowerEstimation, w.fixed(&ps->fTimeConstantPowerEstimation, 6, 2));
    t += kCrLf;
    for (int i = 0; i < C; ++i)
        t += w.line(I, &ps->pbPowerAdjustment[i]);
    t += kCrLf;
    t += iniSectionHeader(I, QStringLiteral("Parameters of the mean removal"));
    t += w.lineWithValue(I, &ps->fTimeConstantMeanEstimation, w.fixed(&ps->fTimeConstantMeanEstimation, 6, 2));
    t += kCrLf;
    for (int i = 0; i < C; ++i)
        t += w.line(I, &ps->pbActiveMeanRemoval[i]);
    t += kCrLf;
    t += iniSectionHeader(I, QStringLiteral("Parameters of the polynomial non-linearity"));
    t += w.line(I, &ps->iPolynomialMaxOrder);
    t += kCrLf;
    t += I + QStringLiteral("% --- Polynimial order that is actually used for each channel") + kCrLf;
    for (int i = 0; i < C; ++i)
        t += w.line(I, &ps->piPolyOrder[i]);
    t += kCrLf;
    // Every coefficient up to the maximum order, also those the channel's
    // order leaves unread.
    const tTovixAlgCoreParam* psCoeffs = entryOfField(psTable, ps, &ps->ppfPolyCoeffs);
    // The keys come from the entry of the whole array plus the two indices, so they do not depend
    // on the channel's order. With a maximum order of 4 and a channel order of 2, coefficients 0
    // to 3 are all written.
    for (int i = 0; i < C; ++i)
    {
        t += I + QStringLiteral("% --- Polynimial coefficients for channel ") + QString::number(i) + kCrLf;
        for (int k = 0; k < ps->iPolynomialMaxOrder; ++k)
            t += I + iniParamWrittenKeyText(psCoeffs, qPrefix, i, k) + QStringLiteral(" = ") +
                 iniFixedText(ps->ppfPolyCoeffs[i][k], 11, 8) + kCrLf;
        t += kCrLf;
    }
    t += iniSectionHeader(I, QStringLiteral("Parameters of the sigmoidal non-linearity"));
    for (int i = 0; i < C; ++i)
    {
        // Element 0 is the coefficient for negative input and element 1 the one for positive
        // input, the same order as the two spin boxes of the channel row.
        t += w.lineWithValue(I, &ps->ppfSigmoidCoeffs[i][0], w.fixed(&ps->ppfSigmoidCoeffs[i][0], 5, 2));
        t += w.lineWithValue(I, &ps->ppfSigmoidCoeffs[i][1], w.fixed(&ps->ppfSigmoidCoeffs[i][1], 5, 2));
        t += kCrLf;
    }
    return t;
}

// ------------------------------------------------------------ channel rows

WidgetNonlinChannel::WidgetNonlinChannel(tTovixAlgCoreCommonNonlinearity* ps, int c, QGridLayout* pGrid)
    : QWidget(nullptr), m_psNonlin(ps), m_iChannel(c)
{
    // The controls belong to the widget that holds the grid, not to this object, which the tab
    // hides and uses only as a controller. The grid must therefore already be installed on a
    // widget.
    QWidget* pOwner = pGrid->parentWidget();
    // Each channel takes three grid rows: the type row, the parameter row and one for the
    // separator that the tab adds. Channel 1 uses rows 3 and 4, with its separator above in row 2.
    const int r = 3 * c;
    pGrid->addWidget(new QLabel(tr("Channel %1:").arg(c), pOwner), r, 0);
    m_pType = new QComboBox(pOwner);
    m_pType->addItems({tr("Deactivated"), tr("Polynomial"), tr("Sigmoidal"), tr("Add absolute value")});
    const int iType = ps->peNonlinType[c];
    // A stored type outside 0 to 3 selects no item. readComboBoxType then returns at once, so
    // opening the tab does not overwrite that type.
    m_pType->setCurrentIndex(iType >= 0 && iType <= 3 ? iType : -1);
    pGrid->addWidget(m_pType, r, 1);
    m_pPower = new TovixGuiCheckBox(tr("Power adjustement"), &ps->pbPowerAdjustment[c], pOwner);
    pGrid->addWidget(m_pPower, r, 2);
    m_pMean = new TovixGuiCheckBox(tr("Mean removal"), &ps->pbActiveMeanRemoval[c], pOwner);
    pGrid->addWidget(m_pMean, r, 3);

    auto* pBox = new QHBoxLayout;
    pBox->addSpacing(10);
    m_pOrder = new TovixGuiSpinBox(&ps->piPolyOrder[c], TOVIX_SCALE_INT, 0, 0.0f, 0, ps->iPolynomialMaxOrder, 1.0f);
    m_pOrderLabel = new QLabel(tr("Order"), pOwner);
    pBox->addWidget(m_pOrder);
    pBox->addWidget(m_pOrderLabel);
    m_pCoeffSelect = new QComboBox(pOwner);
    for (int k = 0; k < ps->iPolynomialMaxOrder; ++k)
        m_pCoeffSelect->addItem(tr("Coefficient %1").arg(k));
    m_pCoeffValue = new QDoubleSpinBox(pOwner);
    m_pCoeffValue->setRange(-100.0, 100.0);
    m_pCoeffValue->setSingleStep(0.05);
    m_pCoeffValue->setDecimals(8);
    // Matches the coefficient selector, which starts at its first item. The value is set before
    // the slots are connected, so it is not written back to the module.
    m_pCoeffValue->setValue(ps->ppfPolyCoeffs[c][0]);
    pBox->addWidget(m_pCoeffSelect);
    pBox->addWidget(m_pCoeffValue);
    m_pSigNeg = new TovixGuiSpinBox(&ps->ppfSigmoidCoeffs[c][0], TOVIX_SCALE_FLOAT, 0, 0.0f, -100.0f, 100.0f, 0.25f);
    m_pSigNegLabel = new QLabel(tr("Neg. coefficient"), pOwner);
    m_pSigPos = new TovixGuiSpinBox(&ps->ppfSigmoidCoeffs[c][1], TOVIX_SCALE_FLOAT, 0, 0.0f, -100.0f, 100.0f, 0.25f);
    m_pSigPosLabel = new QLabel(tr("Pos. coefficient"), pOwner);
    m_pLock = new QCheckBox(tr("Lock"), pOwner);
    pBox->addWidget(m_pSigNeg);
    pBox->addWidget(m_pSigNegLabel);
    pBox->addWidget(m_pSigPos);
    pBox->addWidget(m_pSigPosLabel);
    pBox->addWidget(m_pLock);
    m_pWeight = new TovixGuiSpinBox(&ps->pfAddabsCoeffs[c], TOVIX_SCALE_FLOAT, 0, 0.0f, -1.5f, 1.5f, 0.1f);
    m_pWeightLabel = new QLabel(tr("Weight"), pOwner);
    pBox->addWidget(m_pWeight);
    pBox->addWidget(m_pWeightLabel);
    pBox->addStretch();
    // The bound spin boxes were created without a parent; adding the layout to the grid hands them
    // to the grid's widget.
    pGrid->addLayout(pBox, r + 1, 0, 1, 4);

    connect(m_pType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WidgetNonlinChannel::readComboBoxType);
    connect(m_pCoeffSelect, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WidgetNonlinChannel::readComboBoxPolyCoeff);
    connect(m_pCoeffValue, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetNonlinChannel::readSpinBoxPolyCoeff);
    connect(m_pSigPos, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetNonlinChannel::readSpinBoxSigmoidPos);
    connect(m_pLock, &QCheckBox::toggled, this, &WidgetNonlinChannel::readCheckBoxSigmoidLock);
    // Must follow the connection above, since the toggled signal is what disables the negative
    // box. Locking copies nothing: different stored coefficients stay as they are until the
    // positive one is changed.
    m_pLock->setChecked(true);
    // The type was selected before its slot was connected, so this call is needed to hide the
    // controls of the other types.
    readComboBoxType(m_pType->currentIndex());

    // After the slots above: the module is written before the plot is redrawn.
    auto changed = [this]() { parameterChanged(); };
    // Qt runs slots in the order of their connection, so these must stay below the ones that
    // write. With the lock on, a change of the positive box also changes the negative one, and the
    // channel may be redrawn twice.
    connect(m_pType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(m_pOrder, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, changed);
    connect(m_pCoeffValue, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, changed);
    connect(m_pCoeffSelect, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(m_pSigNeg, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, changed);
    connect(m_pSigPos, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, changed);
    connect(m_pWeight, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, changed);
}

// The list index is stored directly as the type, so the items in the constructor must keep the
// order of the type values. Type 0 hides the whole parameter row; -1, no selection, changes
// nothing.
void WidgetNonlinChannel::readComboBoxType(int iType)
{
    if (iType < 0)
        return;
    TovixAlgCoreFieldStore(&m_psNonlin->peNonlinType[m_iChannel], iType);
    const bool bPoly = iType == TOVIX_NONLIN_POLYNOMIAL;
    const bool bSig = iType == TOVIX_NONLIN_SIGMOID;
    const bool bAbs = iType == TOVIX_NONLIN_ADDABS;
    m_pOrder->setVisible(bPoly);
    m_pOrderLabel->setVisible(bPoly);
    m_pCoeffSelect->setVisible(bPoly);
    m_pCoeffValue->setVisible(bPoly);
    m_pSigNeg->setVisible(bSig);
    m_pSigNegLabel->setVisible(bSig);
    m_pSigPos->setVisible(bSig);
    m_pSigPosLabel->setVisible(bSig);
    m_pLock->setVisible(bSig);
    m_pWeight->setVisible(bAbs);
    m_pWeightLabel->setVisible(bAbs);
}

void WidgetNonlinChannel::readComboBoxPolyCoeff(int iCoeff)
{
    if (iCoeff < 0 || iCoeff >= m_psNonlin->iPolynomialMaxOrder)
        return;
    // If the shown value changes, this triggers readSpinBoxPolyCoeff. The selector already has the
    // new index by then, so the value goes back to the coefficient it came from, within the range
    // and decimals of the box.
    m_pCoeffValue->setValue(m_psNonlin->ppfPolyCoeffs[m_iChannel][iCoeff]);
}

void WidgetNonlinChannel::readSpinBoxPolyCoeff(double dValue)
{
    const int k = m_pCoeffSelect->currentIndex();
    // The index is -1 while the selector is empty.
    if (k < 0 || k >= m_psNonlin->iPolynomialMaxOrder)
        return;
    // The coefficient is written before the commit call, which is made once for every edit and
    // takes the whole module, not a single channel.
    m_psNonlin->ppfPolyCoeffs[m_iChannel][k] = static_cast<T_FLOAT>(dValue);
    TovixAlgCoreCommonNonlinearityCommitPolynomial(m_psNonlin);
}

void WidgetNonlinChannel::readSpinBoxSigmoidPos(double dValue)
{
    // The lock works one way, from positive to negative, which suffices because the negative box
    // is disabled meanwhile. Going through that box keeps its display in step and triggers its own
    // change signal.
    if (m_pLock->isChecked())
        m_pSigNeg->setValue(dValue);
}

void WidgetNonlinChannel::readCheckBoxSigmoidLock(bool bOn)
{
    m_pSigNeg->setEnabled(!bOn);
}

void WidgetNonlinChannel::parameterChanged()
{
    // Adds the channel number, by which the tab finds the curves to redraw.
    emit parameterChanged(m_iChannel);
}

// ----------------------------------------------------------- plot control

QHLayoutNonlinPlotControl::QHLayoutNonlinPlotControl(int iCurve, int iNumChannels) : m_iCurve(iCurve)
{
    m_pActive = new QCheckBox(tr("Curve %1:").arg(iCurve));
    m_pChannel = new QComboBox;
    for (int c = 0; c < iNumChannels; ++c)
        m_pChannel->addItem(tr("Channel %1").arg(c));
    m_pActive->setChecked(false);
    // With two channels, curves 0 and 1 start checked on channels 0 and 1, while later curves
    // start unchecked on channel 0. All this happens before the connections, so the tab has to
    // draw the first curves itself.
    if (iCurve < iNumChannels)
    {
        m_pChannel->setCurrentIndex(iCurve);
        m_pActive->setChecked(true);
    }
    addWidget(m_pActive);
    addWidget(m_pChannel);
    connect(m_pChannel, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QHLayoutNonlinPlotControl::readComboBoxSelectedChannel);
    // clicked reports user actions only, so a setChecked from code would not update the plot,
    // whereas the channel selector also reports changes made by code.
    connect(m_pActive, &QCheckBox::clicked, this, &QHLayoutNonlinPlotControl::readCheckBoxCurveActive);
}

void QHLayoutNonlinPlotControl::readComboBoxSelectedChannel(int iCh)
{
    emit updatePlot(iCh, m_iCurve, m_pActive->isChecked());
}

void QHLayoutNonlinPlotControl::readCheckBoxCurveActive(bool bAct)
{
    emit updatePlot(m_pChannel->currentIndex(), m_iCurve, bAct);
}

// -------------------------------------------------------------------- tab

TabAlgoStructureTovixCommonNonlinearity::TabAlgoStructureTovixCommonNonlinearity(
    tTovixAlgCoreCommonNonlinearity* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psNonlin(ps)
{
    auto* pOuter = new QHBoxLayout(this);
    auto* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pScroll->setFixedWidth(700);
    pOuter->addWidget(pScroll);
    auto* pInner = new QWidget;
    auto* pGrid = new QGridLayout(pInner);
    // The layout has to be on the inner widget before it is handed to the scroll area, otherwise
    // Qt does not show it.
    pScroll->setWidget(pInner);

    auto* pGlobal = new QGroupBox(tr("Global parameters"), pInner);
    auto* pGlobalGrid = new QGridLayout(pGlobal);
    // The frameshift of 1 marks a per-sample coefficient and must agree with the one used by the
    // INI writer, so that tab and file give the same rate.
    m_pPowerRate = new TovixGuiSpinBox(&ps->fTimeConstantPowerEstimation, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1,
                                       ps->fSampleRate, 0.0f, 3000.0f, 5.0f);
    m_pMeanRate = new TovixGuiSpinBox(&ps->fTimeConstantMeanEstimation, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1,
                                      ps->fSampleRate, 0.0f, 3000.0f, 5.0f);
    pGlobalGrid->addWidget(m_pPowerRate, 0, 0);
    pGlobalGrid->addWidget(new QLabel(tr("Time constant for magnitude estimation (dB/s)"), pGlobal), 0, 1);
    pGlobalGrid->addWidget(m_pMeanRate, 1, 0);
    pGlobalGrid->addWidget(new QLabel(tr("Time constant for mean estimation (dB/s)"), pGlobal), 1, 1);
    addSpacer(pGlobalGrid, 2, 2);
    pGrid->addWidget(pGlobal, 0, 0);

    auto* pChannels = new QGroupBox(tr("Channel-specific parameters"), pInner);
    auto* pChannelGrid = new QGridLayout(pChannels);
    for (int c = 0; c < ps->iNumChannels; ++c)
    {
        if (c > 0)
            pChannelGrid->addWidget(new TovixLine(QFrame::HLine), 3 * c - 1, 0, 1, 5);
        auto* pChannel = new WidgetNonlinChannel(ps, c, pChannelGrid);
        // The parent takes ownership. The controller has no content of its own, so it is hidden to
        // keep it from covering the group box; its controls are children of the box and stay
        // visible.
        pChannel->setParent(pChannels);
        pChannel->hide();
        // Appended in channel order, because updatePlot uses the channel number as index into this
        // list.
        m_channels.append(pChannel);
        connect(pChannel, QOverload<int>::of(&WidgetNonlinChannel::parameterChanged), this,
                QOverload<int>::of(&TabAlgoStructureTovixCommonNonlinearity::updatePlot));
    }
    addSpacer(pChannelGrid, 3 * ps->iNumChannels + 2, 7);
    pGrid->addWidget(pChannels, 1, 0);

    m_pPlot = new TovixStaticPlotVector(this, -1.0f, 1.0f, kPoints, kCurves, 0, false, true);
    m_pPlot->setYLimits(-1.0f, 1.0f);
    m_pPlot->setXLabel(QStringLiteral("Input amplitude"));
    m_pPlot->setYLabel(QStringLiteral("Output amplitude"));
    for (int j = 0; j < kCurves; ++j)
        m_pPlot->setDataLabel(j, QStringLiteral("Curve %1").arg(j));
    m_pPlot->setDataLabelPosition(-1);
    pOuter->addWidget(m_pPlot);

    auto* pControl = new QGroupBox(tr("Plot control"), pInner);
    auto* pControlGrid = new QGridLayout(pControl);
    for (int j = 0; j < kCurves; ++j)
    {
        auto* pRow = new QHLayoutNonlinPlotControl(j, ps->iNumChannels);
        pControlGrid->addLayout(pRow, j, 0);
        m_plotControls.append(pRow);
        connect(pRow, &QHLayoutNonlinPlotControl::updatePlot, this,
                QOverload<int, int, bool>::of(&TabAlgoStructureTovixCommonNonlinearity::updatePlot));
    }
    addSpacer(pControlGrid, 4, 1);
    pGrid->addWidget(pControl, 0, 1, 2, 1);
    addSpacer(pGrid, 2, 2);

    // The first drawing waits until the channels, the plot and all plot controls exist, since
    // updatePlot reads from each of them.
    for (int j = 0; j < kCurves; ++j)
        updatePlot(m_plotControls[j]->channelBox()->currentIndex(), j, m_plotControls[j]->curveBox()->isChecked());
}

void TabAlgoStructureTovixCommonNonlinearity::updatePlot(int iCh, int iCurve, bool bAct)
{
    if (iCurve < 0 || iCurve >= kCurves)
        return;
    // Visibility is set before the other checks, so that unchecking hides a curve whatever its
    // channel. Hidden curves are not computed; checking one again calls this method and computes
    // it afresh.
    m_pPlot->setDataVisible(iCurve, bAct);
    if (!bAct || iCh < 0 || iCh >= m_psNonlin->iNumChannels || iCh >= m_channels.size())
        return;
    tTovixAlgCoreCommonNonlinearity* ps = m_psNonlin;
    // The type comes from the selector, while the coefficients below come from the module.
    // Deactivated and no selection both fall to the default case, which leaves x unchanged and
    // draws the straight line y = x.
    const int iType = m_channels[iCh]->typeBox()->currentIndex();
    for (int i = 0; i < kPoints; ++i)
    {
        T_FLOAT x = m_pPlot->getXData(i);  // the plot's own grid from -1 to 1
        switch (iType)
        {
        case TOVIX_NONLIN_POLYNOMIAL:
        {
            // Limits the order to the number of coefficients the tab handles: an order of 5 with a
            // maximum of 3 is evaluated with 3.
            const int n = ps->piPolyOrder[iCh] < ps->iPolynomialMaxOrder ? ps->piPolyOrder[iCh]
                                                                         : ps->iPolynomialMaxOrder;
            TovixAlgCoreCommonNonlinearityPolynomial(&x, n, ps->ppfPolyCoeffs[iCh]);
            break;
        }
        case TOVIX_NONLIN_SIGMOID:
            TovixAlgCoreCommonNonlinearitySigmoid(&x, ps->ppfSigmoidCoeffs[iCh]);
            break;
        case TOVIX_NONLIN_ADDABS:
            TovixAlgCoreCommonNonlinearityAddAbs(&x, ps->pfAddabsCoeffs[iCh]);
            break;
        default:
            break;
        }
        // One buffer serves all curves and is refilled completely on each call.
        m_pfCurve[i] = x;
    }
    m_pPlot->showDataLinear(iCurve, m_pfCurve, nullptr, 0.0f, 1.0f);
}

void TabAlgoStructureTovixCommonNonlinearity::updatePlot(int iCh)
{
    // Several curves may show the same channel, so the search goes on after a match. An unchecked
    // match is passed on too and simply stays hidden.
    for (int j = 0; j < m_plotControls.size(); ++j)
        if (m_plotControls[j]->channelBox()->currentIndex() == iCh)
            updatePlot(iCh, j, m_plotControls[j]->curveBox()->isChecked());
}
