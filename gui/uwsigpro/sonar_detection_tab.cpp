/*
 * Builds the detection page with its block diagram and the CFAR parameter page, and turns each
 * entry on the latter into field writes for the running module. The CFAR constructor fills the
 * widgets from the stored values, connects them, and only then fits the window sizes to the maps,
 * so that a size clamped there is stored by the ordinary handlers. Changing the training cells or
 * the range guard cells calls updateWindowBounds(), which can move other boxes and so run their
 * handlers in turn. startProcessing() locks the CFAR controls and stopProcessing() restores the
 * set that fits the stored type.
 */
#include "gui/uwsigpro/sonar_detection_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

#include "app/widgets/overview_page.h"
#include "core/runtime/maths.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/sonar_contgen_tab.h"
#include "gui/uwsigpro/sonar_tab_support.h"

namespace
{

typedef TabAlgStructTovixSonarCfar Cfar;

// The enabled controls of each type, in the order of Cfar::Control.
const bool kEnabling[6][Cfar::kNumControls] = {
    // Pfa  set   w      n      Gr     Ga     VI     MR     k      dB/s   beta   set
    {true, false, false, true, true, false, true, true, false, false, false, false},    // spatial VI
    {true, false, false, false, false, false, false, false, false, true, true, false},  // mono temporal
    {false, true, false, false, false, false, false, false, false, true, false, true},  // bi temporal
    {true, false, true, true, true, true, true, true, false, true, true, false},        // VI + mono
    {false, true, true, true, true, true, true, true, false, true, false, true},        // VI + bi
    {true, false, false, true, true, false, false, false, true, false, false, false},   // ordered statistic
};

// Indexed by iBiForgettingIdx, 0 to 3. The linear texts in showForgettingFactor() are written out
// separately and must be changed together with these values.
const float kBiForgetting[4] = {0.0625f, 0.125f, 0.25f, 0.5f};

// Linear display of the forgetting factor: its own range, so that the
// factor is never clamped by the dB/s range.
const double kLinearMin = 1e-6;
// The spin box rounds its limits to the decimals set, so there must be enough of them for
// kLinearMin to stay above zero; with two decimals 1e-6 would become 0.
const int kLinearDecimals = 7;

// Maps a stored type to a row that exists, so a value such as -1 or 9 selects row 5 and cannot
// index outside the table or the type box.
int typeRow(int iType)
{
    return iType >= 0 && iType <= 5 ? iType : 5;
}

}  // namespace

// ------------------------------------------------------------------ CFAR tab

bool TabAlgStructTovixSonarCfar::controlEnabled(int iType, int iControl)
{
    // The control index is tested before it is used, so one out of range gives false without
    // touching the table. For type 3 the spatial and the monoparametric temporal controls are on
    // together, along with the fusion weight and the azimuth guard cells; type 4 does the same
    // with the two set boxes in place of the single rate and factor.
    return iControl >= 0 && iControl < kNumControls && kEnabling[typeRow(iType)][iControl];
}

tTovixAlgCoreSonar* TabAlgStructTovixSonarCfar::sonar() const
{
    return psUwsigpro->psSonar;
}

// Needs a detection with a CFAR module: the pointers are followed without a test. The detection
// page checks for the module before it creates this page.
tTovixAlgCoreSonarCfar* TabAlgStructTovixSonarCfar::cfar() const
{
    return psUwsigpro->psSonar->psDetection->psCfar;
}

TabAlgStructTovixSonarCfar::TabAlgStructTovixSonarCfar(tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget,
                                                       QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_sonar_detection_cfar_overview.html")),
      psUwsigpro(ps)
{
    const tTovixAlgCoreSonarCfar* C = cfar();
    QWidget* pInner = sonar_tab::addScrollArea(this, false);
    QGridLayout* pGrid = new QGridLayout(pInner);
    QGridLayout* apGroupGrids[3] = {};
    const char* const apcTitles[3] = {"General settings", "Parameters of the spatial CFAR",
                                      "Parameters of the temporal CFAR"};
    for (int g = 0; g < 3; ++g)
    {
        QGroupBox* pBox = new QGroupBox(tr(apcTitles[g]), pInner);
        pBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        apGroupGrids[g] = new QGridLayout(pBox);
        apGroupGrids[g]->setAlignment(Qt::AlignTop);
        if (g == 2)
            pBox->setMinimumWidth(350);
        pGrid->addWidget(pBox, 0, g);
    }
    const int aiStretch[4] = {20, 40, 40, 40};
    for (int c = 0; c < 4; ++c)
        pGrid->setColumnStretch(c, aiStretch[c]);
    int aiRows[3] = {0, 0, 0};
    // Puts the label and its control in two successive rows of group g, so the first pair takes
    // rows 0 and 1 and the next 2 and 3. The label is returned because applyEnabling() has to grey
    // it together with its control.
    auto place = [&](int g, const QString& qLabel, QWidget* pControl) {
        QLabel* pLabel = new QLabel(qLabel);
        apGroupGrids[g]->addWidget(pLabel, aiRows[g]++, 0);
        apGroupGrids[g]->addWidget(pControl, aiRows[g]++, 0);
        return pLabel;
    };
    // The decimals come first because the box rounds its range and value to them. With the default
    // of two, a lower limit of 1e-6 would turn into 0 and a small rate would be lost.
    auto doubleBox = [](double dMin, double dMax, double dStep, int iDecimals, double dValue) {
        QDoubleSpinBox* p = new QDoubleSpinBox;
        p->setDecimals(iDecimals);
        p->setRange(dMin, dMax);
        p->setSingleStep(dStep);
        p->setValue(dValue);
        return p;
    };
    auto intBox = [](int iMin, int iMax, int iStep, int iValue) {
        QSpinBox* p = new QSpinBox;
        p->setRange(iMin, iMax);
        p->setSingleStep(iStep);
        p->setValue(iValue);
        return p;
    };

    // General settings.
    qTypeBox = new QComboBox;
    const char* const apcTypes[6] = {"Spatial VI CFAR",
                                     "Monoparam. temporal CFAR",
                                     "Biparam. temporal CFAR",
                                     "Fusion of VI CFAR and monoparam. temporal CFAR",
                                     "Fusion of VI CFAR and biparam. temporal CFAR",
                                     "Ordered statistic CFAR"};
    // The entries are added in the order of the type numbers, so the box index is the type itself;
    // cfarTypeChanged() relies on this and stores the index directly.
    for (int t = 0; t < 6; ++t)
        qTypeBox->addItem(tr(apcTypes[t]), t);
    qTypeBox->setCurrentIndex(typeRow(C->iCfarType));
    qTypeLabel = place(0, tr("CFAR type:"), qTypeBox);
    qFalseAlarmRate = doubleBox(1e-6, 1.0, 1e-8, 8, C->fCfarFalseAlarmRate);
    pqLabels[kFalseAlarmRate] = place(0, tr("False alarm rate:"), qFalseAlarmRate);
    qFalseAlarmRateSet = new QComboBox;
    qFalseAlarmRateSet->addItems({QStringLiteral("10⁻³"), QStringLiteral("10⁻⁴"), QStringLiteral("10⁻⁵")});
    // A stored index beyond the three entries shows the last one. It is compared as unsigned
    // before the cast, so a huge value cannot turn into a negative index.
    qFalseAlarmRateSet->setCurrentIndex(int(std::min<uint32_t>(C->iBiFalseAlarmIdx, 2)));
    pqLabels[kFalseAlarmRateSet] =
        place(0, tr("Set of flase alarm rates in case of using\ntemp. biparam CFAR:"), qFalseAlarmRateSet);
    qFusionWeight = doubleBox(0.0, 1.0, 0.0001, 4, C->fFusionWeight);
    pqLabels[kFusionWeight] = place(0, tr("Fusion weight of temporal CFAR component:"), qFusionWeight);

    // Spatial CFAR (ranges bounded by the maps below).
    qTrainingCells = intBox(10, 40, 2, int(C->iNumTrainingsCellsPerWindow));
    pqLabels[kTrainingCells] = place(1, tr("Number of trainings cells per window:"), qTrainingCells);
    qGuardCellsRange = intBox(0, 10000, 1, int(C->iNumGuardCellsRange));
    pqLabels[kGuardCellsRange] = place(1, tr("Number of guard cells in range direction:"), qGuardCellsRange);
    qGuardCellsAzimuth = intBox(0, 600, 1, int(C->iNumGuardCellsAzimuth));
    pqLabels[kGuardCellsAzimuth] = place(1, tr("Number of guard cells in azimuth direction:"), qGuardCellsAzimuth);
    qVariabilityThreshold = doubleBox(0.0, 5.0, 0.01, 2, C->afViParams[2]);
    pqLabels[kVariabilityThreshold] = place(1, tr("Variability threshold:"), qVariabilityThreshold);
    qMeanRatioThreshold = doubleBox(0.0, 5.0, 0.01, 2, C->afViParams[3]);
    pqLabels[kMeanRatioThreshold] = place(1, tr("Mean ratio threshold:"), qMeanRatioThreshold);
    // The order picks one of the cells of both training windows, hence the upper limit 2 n: with n
    // = 16 it can reach 32. The limit here is only the first one; updateWindowBounds() moves it
    // with n.
    qOsOrder = intBox(1, std::max(1, 2 * int(C->iNumTrainingsCellsPerWindow)), 1, C->iCfarOsOrder);
    pqLabels[kOsOrder] = place(1, tr("Ordered statistic order:"), qOsOrder);

    // Temporal CFAR.
    qDbsDisplay = new QCheckBox;
    qDbsDisplay->setChecked(true);
    pqLabels[kDbsDisplay] = place(2, tr("Enable dB/s displaying:"), qDbsDisplay);
    qForgettingFactor = doubleBox(-300.0, 0.0, 1.0, 2, C->fCfarForgettingFactor);
    pqLabels[kForgettingFactor] = place(2, tr("Forgetting factor (dB/s):"), qForgettingFactor);
    qForgettingFactorSet = new QComboBox;
    // Empty entries only reserve the four places, since setItemText() can change just an entry
    // that exists. showForgettingFactor() writes the texts for the display in use.
    for (int i = 0; i < 4; ++i)
        qForgettingFactorSet->addItem(QString());
    pqLabels[kForgettingFactorSet] = place(2, tr("Set of forgetting factors (dB/s):"), qForgettingFactorSet);

    QWidget* const apControls[kNumControls] = {qFalseAlarmRate,       qFalseAlarmRateSet,  qFusionWeight,
                                               qTrainingCells,        qGuardCellsRange,    qGuardCellsAzimuth,
                                               qVariabilityThreshold, qMeanRatioThreshold, qOsOrder,
                                               qDbsDisplay,           qForgettingFactor,   qForgettingFactorSet};
    // The array must follow the order of the Control enum. The labels are stored by enum name but
    // the controls by position, so a swap here would enable one control and the label of another.
    std::copy(std::begin(apControls), std::end(apControls), pqControls);
    // Has to come after both boxes and their labels exist, and matches the display box, which was
    // checked above before it was connected.
    showForgettingFactor(true);

    // From here on a change of a box writes to the module. Connecting any earlier would store
    // values while the widgets are still being filled.
    connect(qTypeBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { cfarTypeChanged(); });
    connect(qFalseAlarmRate, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgStructTovixSonarCfar::falseAlarmRateChanged);
    connect(qFalseAlarmRateSet, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { biFalseAlarmRateChanged(); });
    connect(qFusionWeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgStructTovixSonarCfar::fusionWeightChanged);
    connect(qTrainingCells, qOverload<int>(&QSpinBox::valueChanged), this,
            &TabAlgStructTovixSonarCfar::numTrainingCellsPerWinChanged);
    connect(qGuardCellsRange, qOverload<int>(&QSpinBox::valueChanged), this,
            &TabAlgStructTovixSonarCfar::numGuardCellsChangedRange);
    connect(qGuardCellsAzimuth, qOverload<int>(&QSpinBox::valueChanged), this,
            &TabAlgStructTovixSonarCfar::numGuardCellsChangedAzimuth);
    connect(qVariabilityThreshold, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgStructTovixSonarCfar::variabilityIndexThreshChanged);
    connect(qMeanRatioThreshold, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgStructTovixSonarCfar::meanRatioThreshChanged);
    connect(qOsOrder, qOverload<int>(&QSpinBox::valueChanged), this, &TabAlgStructTovixSonarCfar::OsOrderChanged);
    connect(qDbsDisplay, &QCheckBox::stateChanged, this, &TabAlgStructTovixSonarCfar::EnableDbsDisplayingChanged);
    connect(qForgettingFactor, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgStructTovixSonarCfar::forgettingFactorChanged);
    connect(qForgettingFactorSet, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { biForgettingFactorChanged(); });
    // After the connections: a stored window that does not fit the maps is
    // written back as the boxes clamp it (the core would otherwise keep a
    // window the page does not show).
    updateWindowBounds();
    applyEnabling(C->iCfarType);
    // Set last, so that a start or stop call arriving earlier returns before it touches a control
    // that does not exist yet.
    bConstructed = true;
}

void TabAlgStructTovixSonarCfar::applyEnabling(int iType)
{
    for (int i = 0; i < kNumControls; ++i)
    {
        const bool bOn = controlEnabled(iType, i);
        pqControls[i]->setEnabled(bOn);
        pqLabels[i]->setEnabled(bOn);
    }
}

// Recomputes the limits from the values now in the boxes. A range that cuts off the current value
// makes the box emit valueChanged, and the handler stores the new value and may call this method
// again before the outer call goes on. The nesting ends because a range that leaves the value
// alone emits nothing.
void TabAlgStructTovixSonarCfar::updateWindowBounds()
{
    const tTovixAlgCoreSonarCfar* C = cfar();
    // Interior half-widths: G + n <= (N - 1) / 2 keeps 2 (G + n) + 1 <= N.
    const int iHalfRange = C->iNumRangeCells > 0 ? int((C->iNumRangeCells - 1) / 2) : 0;
    // A map without cells gives 0 directly, so nothing is subtracted from a zero count.
    const int iHalfAzimuth = C->iNumBeams > 0 ? int((C->iNumBeams - 1) / 2) : 0;
    const int G = qGuardCellsRange->value();
    // With 101 range cells the half-width is 50, and G = 20 leaves n at most 30. The floor of 1
    // keeps the box usable when the guard cells take up all the room.
    const int nMax = std::max(1, std::min(40, iHalfRange - G));
    // The usual minimum of 10 gives way on a small map: if only 6 cells fit, the range becomes 6
    // to 6 and not an inverted one.
    qTrainingCells->setRange(std::min(10, nMax), nMax);
    // Read only now, since the line above may have clamped n. The following limits must use the
    // new value: if 40 was cut to 30 with a half-width of 50, the range guard cells may go up to
    // 20 and the order up to 60.
    const int n2 = qTrainingCells->value();
    qGuardCellsRange->setRange(0, std::max(0, std::min(10000, iHalfRange - n2)));
    // The azimuth guard cells take what n leaves and do not limit n in return. With 81 beams the
    // half-width is 40, so n = 30 allows up to 10.
    qGuardCellsAzimuth->setRange(0, std::max(0, std::min(600, iHalfAzimuth - n2)));
    qOsOrder->setMaximum(std::max(1, 2 * n2));
}

void TabAlgStructTovixSonarCfar::showForgettingFactor(bool bDbs)
{
    const tTovixAlgCoreSonarCfar* C = cfar();
    bDbsDisplay = bDbs;
    // Changing the range clamps the old number: -20 dB/s becomes 1e-6 as soon as the linear range
    // is set. Without the blockers that passing value would go to forgettingFactorChanged() and
    // overwrite the stored factor.
    const QSignalBlocker blockValue(qForgettingFactor);
    const QSignalBlocker blockSet(qForgettingFactorSet);
    if (bDbs)
    {
        pqLabels[kForgettingFactor]->setText(tr("Forgetting factor (dB/s):"));
        qForgettingFactor->setDecimals(2);
        qForgettingFactor->setRange(-300.0, 0.0);
        qForgettingFactor->setSingleStep(1.0);
        // The value comes from the module, not from converting the number in the box. The box
        // rounds for display only: a stored -12.346 shows as -12.35 and stays as it is until the
        // user enters something.
        qForgettingFactor->setValue(TovixAlgCoreFieldLoad(&C->fCfarForgettingFactor));
        pqLabels[kForgettingFactorSet]->setText(tr("Set of forgetting factors (dB/s):"));
        // The texts depend on the sample rate and the number of range cells, because the table
        // holds factors per ping and the display wants a rate per second.
        for (int i = 0; i < 4; ++i)
            qForgettingFactorSet->setItemText(
                i, QString::number(TovixAlgCoreMathFactorToDbPerSecond(kBiForgetting[i], C->fSampleRate,
                                                                       T_INT(C->iNumRangeCells)),
                                   'g', 6));
    }
    else
    {
        pqLabels[kForgettingFactor]->setText(tr("Forgetting factor (linear):"));
        // Decimals before range, for the reason given at kLinearDecimals.
        qForgettingFactor->setDecimals(kLinearDecimals);
        qForgettingFactor->setRange(kLinearMin, 1.0);
        qForgettingFactor->setSingleStep(0.001);
        qForgettingFactor->setValue(TovixAlgCoreFieldLoad(&C->fForgettingFactor));
        pqLabels[kForgettingFactorSet]->setText(tr("Set of forgetting factors (linear):"));
        const char* const apcLinear[4] = {"0.0625", "0.125", "0.25", "0.5"};
        for (int i = 0; i < 4; ++i)
            qForgettingFactorSet->setItemText(i, QString::fromLatin1(apcLinear[i]));
    }
    qForgettingFactorSet->setCurrentIndex(int(std::min<uint32_t>(TovixAlgCoreFieldLoad(&C->iBiForgettingIdx), 3)));
}

void TabAlgStructTovixSonarCfar::falseAlarmRateChanged(double x)
{
    tTovixAlgCoreSonarCfar* C = cfar();
    TovixAlgCoreFieldStore(&C->fCfarFalseAlarmRate, T_FLOAT(x));
    TovixAlgCoreFieldStore(&sonar()->fCfarFalseAlarmRate, T_FLOAT(x));
    // The rate enters the cell-averaging, ordered-statistic and temporal multipliers alike, so
    // each is requested anew whichever type is chosen now. A later change of type then finds none
    // of them waiting on an old rate.
    TovixAlgCoreFlagStore(&C->bRecalcCaMultipliers, 1);
    TovixAlgCoreFlagStore(&C->bRecalcOsMultiplier, 1);
    TovixAlgCoreFlagStore(&C->bRecalcTempMultiplier, 1);
}

void TabAlgStructTovixSonarCfar::fusionWeightChanged(double x)
{
    TovixAlgCoreFieldStore(&cfar()->fFusionWeight, T_FLOAT(x));
}

void TabAlgStructTovixSonarCfar::numTrainingCellsPerWinChanged(int n)
{
    tTovixAlgCoreSonarCfar* C = cfar();
    TovixAlgCoreFieldStore(&C->iNumTrainingsCellsPerWindow, uint32_t(n));
    // The two places count differently: the module holds the cells of one window, the sonar's copy
    // those of both. An entry of 16 is stored as 16 and 32.
    TovixAlgCoreFieldStore(&sonar()->iNumTrainingsCells, 2 * n);
    TovixAlgCoreFlagStore(&C->bRecalcCaMultipliers, 1);
    TovixAlgCoreFlagStore(&C->bRecalcOsMultiplier, 1);
    // The other windows and the order follow (their own handlers write
    // what they clamp).
    updateWindowBounds();
}

void TabAlgStructTovixSonarCfar::numGuardCellsChangedRange(int n)
{
    TovixAlgCoreFieldStore(&cfar()->iNumGuardCellsRange, uint32_t(n));
    TovixAlgCoreFieldStore(&sonar()->iNumGuardCellsRange, n);
    // More guard cells leave less room for training cells, so the limits are worked out again
    // after the value is stored.
    updateWindowBounds();
}

// Needs no new limits, since no other box is bounded by the azimuth guard cells.
void TabAlgStructTovixSonarCfar::numGuardCellsChangedAzimuth(int n)
{
    TovixAlgCoreFieldStore(&cfar()->iNumGuardCellsAzimuth, uint32_t(n));
    TovixAlgCoreFieldStore(&sonar()->iNumGuardCellsAzimuth, n);
}

void TabAlgStructTovixSonarCfar::variabilityIndexThreshChanged(double x)
{
    // Elements 2 and 3 of afViParams are the two thresholds; the constructor reads the same
    // elements back into the boxes.
    TovixAlgCoreFieldStore(&cfar()->afViParams[2], T_FLOAT(x));
    TovixAlgCoreFieldStore(&sonar()->fVariabilityThreshold, T_FLOAT(x));
}

void TabAlgStructTovixSonarCfar::meanRatioThreshChanged(double x)
{
    TovixAlgCoreFieldStore(&cfar()->afViParams[3], T_FLOAT(x));
    TovixAlgCoreFieldStore(&sonar()->fMeanRatioThreshold, T_FLOAT(x));
}

void TabAlgStructTovixSonarCfar::OsOrderChanged(int n)
{
    tTovixAlgCoreSonarCfar* C = cfar();
    TovixAlgCoreFieldStore(&C->iCfarOsOrder, n);
    TovixAlgCoreFieldStore(&sonar()->iCfarOsOrder, n);
    // Only the ordered-statistic multiplier depends on the order, so the other two are left alone.
    // This also runs when a smaller n pulls the order down.
    TovixAlgCoreFlagStore(&C->bRecalcOsMultiplier, 1);
}

void TabAlgStructTovixSonarCfar::forgettingFactorChanged(double x)
{
    tTovixAlgCoreSonarCfar* C = cfar();
    const T_INT Nr = T_INT(C->iNumRangeCells);
    T_FLOAT fDbs, fLinear;
    // The number is read in the unit now displayed, so bDbsDisplay must be switched together with
    // the box range, as showForgettingFactor() does. The other form is derived here and both are
    // stored, which lets either display be filled later without a conversion.
    if (bDbsDisplay)
    {
        fDbs = T_FLOAT(x);
        fLinear = TovixAlgCoreMathDbPerSecondToFactor(fDbs, C->fSampleRate, Nr);
    }
    else
    {
        fLinear = T_FLOAT(x);
        fDbs = TovixAlgCoreMathFactorToDbPerSecond(fLinear, C->fSampleRate, Nr);
    }
    TovixAlgCoreFieldStore(&C->fCfarForgettingFactor, fDbs);
    TovixAlgCoreFieldStore(&C->fForgettingFactor, fLinear);
    TovixAlgCoreFieldStore(&sonar()->fCfarForgettingFactor, fDbs);
    // Both the temporal multiplier and the learning follow from the factor, so both are requested,
    // after the last of the stores.
    TovixAlgCoreFlagStore(&C->bRecalcTempMultiplier, 1);
    TovixAlgCoreFlagStore(&C->bRecalcLearning, 1);
}

void TabAlgStructTovixSonarCfar::biForgettingFactorChanged()
{
    tTovixAlgCoreSonarCfar* C = cfar();
    // A combo box without a selection reports -1; it is raised to 0 so that the cast cannot make a
    // huge index of it.
    TovixAlgCoreFieldStore(&C->iBiForgettingIdx, uint32_t(std::max(0, qForgettingFactorSet->currentIndex())));
    TovixAlgCoreFlagStore(&C->bRecalcLearning, 1);
}

void TabAlgStructTovixSonarCfar::biFalseAlarmRateChanged()
{
    TovixAlgCoreFieldStore(&cfar()->iBiFalseAlarmIdx, uint32_t(std::max(0, qFalseAlarmRateSet->currentIndex())));
}

void TabAlgStructTovixSonarCfar::cfarTypeChanged()
{
    tTovixAlgCoreSonarCfar* C = cfar();
    const int iType = std::max(0, qTypeBox->currentIndex());
    TovixAlgCoreFieldStore(&C->iCfarType, iType);
    TovixAlgCoreFieldStore(&sonar()->iCfarType, iType);
    // The controls follow the new type at once and do not wait for the module to pick it up.
    applyEnabling(iType);
    // A temporal type restarts its learning: the core sees the new type at
    // its next ping, restarts its ping count there and serves the request.
    if (iType >= 1 && iType <= 4)
        TovixAlgCoreFlagStore(&C->bRecalcLearning, 1);
}

void TabAlgStructTovixSonarCfar::EnableDbsDisplayingChanged(int iState)
{
    // Qt reports 0 for an unchecked box and a positive state for a checked one.
    showForgettingFactor(iState > 0);
}

void TabAlgStructTovixSonarCfar::startProcessing()
{
    if (!bConstructed)
        return;
    // The type box and its label are outside the control array, so they have to be locked
    // separately from the loop.
    qTypeBox->setEnabled(false);
    qTypeLabel->setEnabled(false);
    for (int i = 0; i < kNumControls; ++i)
    {
        pqControls[i]->setEnabled(false);
        pqLabels[i]->setEnabled(false);
    }
}

void TabAlgStructTovixSonarCfar::stopProcessing()
{
    if (!bConstructed)
        return;
    qTypeBox->setEnabled(true);
    qTypeLabel->setEnabled(true);
    tTovixAlgCoreSonarCfar* C = cfar();
    // The type is taken from the module and not from the box, so the enabled set fits what the
    // module will use even if the field was changed elsewhere.
    const int iType = TovixAlgCoreFieldLoad(&C->iCfarType);
    applyEnabling(iType);
    // Processing has stopped: the temporal estimates start afresh.
    if (iType >= 1 && iType <= 4)
        TovixAlgCoreFieldStore(&C->iPingCount, 0u);
}

// ------------------------------------------------------------- detection tab

TabAlgStructTovixSonarDetection::TabAlgStructTovixSonarDetection(tTovixAlgCoreUwsigpro* ps,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent,
                          QStringLiteral("qrc:/res/gui_pc_sonar_detection_overview.html"))
{
    const tTovixAlgCoreSonarDetection* D = ps->psSonar->psDetection;
    // Creates qTabs, so it must run before a page is added. The main page comes after both
    // sub-pages because its buttons need their pointers, and finishTabs() closes the sequence.
    makeTabs();
    // These tests provide what the pages demand, as they follow the module pointers without a
    // check. A page that is not built leaves its pointer null, and the rest of this class decides
    // by that pointer.
    if (D->bEnableCca && D->psCca != nullptr)
    {
        qContGenTab = new TabAlgStructTovixSonarContGen(ps, this, nullptr);
        qTabs->addTab(qContGenTab, tr("Contact data gen."));
    }
    if (D->bEnableCfar && D->psCfar != nullptr)
    {
        qCfarTab = new TabAlgStructTovixSonarCfar(ps, this, nullptr);
        qTabs->addTab(qCfarTab, tr("CFAR"));
    }
    buildMainPage();
    finishTabs();
}

void TabAlgStructTovixSonarDetection::buildMainPage()
{
    tTovixAlgCoreSonarDetection* D = psUwsigpro->psSonar->psDetection;
    TabAlgoStructureCommonOverviewGui* o = makeMainPage(3, 3);
    const int kHorizontal = 0, kArrowRight = 6;
    // The address is formed only when the page exists, and the page exists only with its module,
    // so a null module is not followed. With a null pointer the check box is still drawn but
    // disabled, which keeps the diagram complete.
    T_BOOL* pbCfar = qCfarTab != nullptr ? &D->psCfar->bActive : nullptr;
    // This is the module's bActive, a different field from the bCcaActive that the contact page
    // switches.
    T_BOOL* pbCca = qContGenTab != nullptr ? &D->psCca->bActive : nullptr;
    o->addPushButton(o, tr("CFAR"), tr("CFAR"), qCfarTab != nullptr, qCfarTab, 0, 0, 0, 0, 1, 1);
    o->addCheckBox(o, pbCfar, 1, 0, 0, 0, tr("On"), QString())->setEnabled(pbCfar != nullptr);
    o->addPushButton(o, tr("Contact\ngeneration"), tr("Contact\ngeneration"), qContGenTab != nullptr, qContGenTab, 4,
                     0, 0, 0, 1, 1);
    o->addCheckBox(o, pbCca, 5, 0, 0, 0, tr("On"), QString())->setEnabled(pbCca != nullptr);
    sonar_tab::addLinePair(o, tr("Correlation"), tr("Correlation"), tr("signal"), tr("signal"), -1, 0.5, 0, false);
    sonar_tab::addLinePair(o, tr("Detector"), tr("Detector"), tr("data"), tr("data"), 6, 0.5, -20, true);
    // The connectors use the same positions as the blocks: input text at -1, CFAR at 0 and 1,
    // contact generation at 4 and 5, output text at 6. They bridge -1 to 0, 1 to 4 and 5 to 6, so
    // moving a block means changing the connector ends too.
    o->addConnector(kHorizontal, kArrowRight, -1, 0.5, 0, 0, 0, 0.5, 0, 0, true);
    o->addConnector(kHorizontal, kArrowRight, 1, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    o->addConnector(kHorizontal, kArrowRight, 5, 0.5, 0, 0, 6, 0.5, 0, 0, true);
}

void TabAlgStructTovixSonarDetection::startProcessing()
{
    const tTovixAlgCoreSonarCfar* C = psUwsigpro->psSonar->psDetection->psCfar;
    // The pointer tests stand before the load, since bActive can be read only through an existing
    // module. An inactive CFAR leaves its page open for editing while processing runs.
    if (bConstructed && qCfarTab != nullptr && C != nullptr && TovixAlgCoreFieldLoad(&C->bActive))
        qCfarTab->startProcessing();
}

void TabAlgStructTovixSonarDetection::stopProcessing()
{
    const tTovixAlgCoreSonarCfar* C = psUwsigpro->psSonar->psDetection->psCfar;
    if (bConstructed && qCfarTab != nullptr && C != nullptr && TovixAlgCoreFieldLoad(&C->bActive))
        qCfarTab->stopProcessing();
}
