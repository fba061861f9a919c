/*
 * Builds the settings page of a canceller and carries each edit back into fields of the running
 * module. Both constructors hand their module to the template build(), which keeps the addresses
 * the shared slots write to and then lays out the delay, step size and coupling factor groups.
 * Plain values are bound straight to their field by the TovixGui controls; values with a derived
 * partner, and the detection windows, pass through a slot instead. The coupling factor group gets
 * the standard or the test content, never both, so the slots of either part test its module
 * pointer first. The module must outlive the page.
 */
#include "gui/speechenh/icc/feedbackest/feedbcanc_control.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>

#include "app/widgets/scroll_page.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/matrix_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/maths.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"
#include "core/speechenh/icc/feedbackest/couplfactest.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"

namespace
{

// Display scales of the bound spin boxes.
constexpr int kScaleValue = 0;
constexpr int kScaleInt = 1;
constexpr int kScaleAmplitudeDb = 2;
constexpr int kScalePowerDb = 3;
constexpr int kScaleSmoothing = 5;


QSpinBox* plainIntBox(int iMin, int iMax, int iValue)
{
    // The range has to come before the value: a new QSpinBox runs from 0 to 99, so a start value
    // of 150 with a maximum of 200 would be cut to 99 if it were set first.
    QSpinBox* p = new QSpinBox();
    p->setRange(iMin, iMax);
    p->setValue(iValue);
    return p;
}

// ms of n frames, one decimal, fixed.
QString msText(int n, float fs, int R)
{
    return QString::number(double(TovixAlgCoreMathFramesToMs(n, fs, R)), 'f', 1);
}

// The box is bound to pf, so the field must live as long as the box. A negative iDecimals leaves
// the number of decimals as the constructor chose it.
TovixGuiSpinBox* floatBox(float* pf, int iScale, int R, float fs, float fMin, float fMax, float fStep, int iDecimals)
{
    TovixGuiSpinBox* p = new TovixGuiSpinBox(pf, iScale, R, fs, fMin, fMax, fStep);
    if (iDecimals >= 0)
        p->setDecimals(iDecimals);
    return p;
}

// The matrix's own widget is hidden; its cells live in a container that
// takes over its layout.
// Range of a bound cell without writing its field: the cell then shows the
// entry, held to the range, and the entry keeps its configured value until
// the user edits the cell.
void setCellRange(TovixGuiSpinBox* pCell, double dMin, double dMax)
{
    // setRange can move the shown value and would then emit valueChanged, so signals stay blocked
    // around it. An entry of 15 dB under a range of -100 to 10 is shown as 10 while the field
    // keeps 15. The earlier block state is put back rather than simply cleared, so a caller that
    // had blocked the cell itself stays in control.
    const bool bWasBlocked = pCell->blockSignals(true);
    pCell->setRange(dMin, dMax);
    pCell->blockSignals(bWasBlocked);
    pCell->updateValue();
}

// The matrix object has to stay alive although it is not seen, because updateValue, spinBoxAt and
// setLabelText are still called on it; as a child of pOwner it goes when the page goes. setLayout
// takes the layout away from the matrix and moves the cells into the new box, which the caller
// must place in a layout of its own.
QWidget* matrixContainer(TovixSpinBoxMatrix* pMatrix, QWidget* pOwner)
{
    pMatrix->setParent(pOwner);
    pMatrix->hide();
    QWidget* pBox = new QWidget();
    pBox->setLayout(pMatrix->getLayout());
    return pBox;
}

}  // namespace

// Applies the dB value of pDbBox to each microphone and loudspeaker pair: bSet true overwrites the
// entries with the factor, false multiplies it onto them, so differences between the pairs are
// kept. Correcting by 3 dB and then by -3 dB brings the entries back, apart from rounding. pMatrix
// may be null when no cells show the values; pDbBox may not.
void tovixFeedbcancCorrectOverestimation(float** ppfOverestimation, int iMics, int iLsps, QDoubleSpinBox* pDbBox,
                                         TovixSpinBoxMatrix* pMatrix, bool bSet)
{
    // A sample rate of 1 with a frame shift of 1 makes one frame per second, so the dB per second
    // conversion yields the factor for the plain dB value. An entry of 0 dB gives the factor 1.
    const T_FLOAT g = TovixAlgCoreMathDbPerSecondToFactor(static_cast<T_FLOAT>(pDbBox->value()), 1.0f, 1);
    for (int m = 0; m < iMics; ++m)
        for (int l = 0; l < iLsps; ++l)
        {
            float* pf = &ppfOverestimation[m][l];
            TovixAlgCoreFieldStore(pf, bSet ? g : TovixAlgCoreFieldLoad(pf) * g);
            // The field was written behind the cell's back, so the cell has to be told to show the
            // new value.
            if (pMatrix != nullptr)
                pMatrix->updateValue(m, l);
        }
    // Back to the neutral value, so another click on "Correct" multiplies by 1 and does not apply
    // the same correction twice. "Set" also reads this box: pressed again without a new entry, it
    // sets all pairs to 0 dB.
    pDbBox->setValue(0.0);
}

namespace
{

// Coupling-factor content beyond the standard one: the test module of the
// feedback canceller; none for the combined canceller.
bool hasTestContent(const tTovixAlgCoreSpeechenhIccFeedbcanc* ps)
{
    // The pointer is tested as well as the switch, because the test content reads the module's
    // fields while it is being built.
    return ps->bEnabledCouplingFactorsTest && ps->psCouplfacTest != nullptr;
}
// The overload is picked at compile time by the module type, which lets the template build() ask
// the same question of both cancellers.
bool hasTestContent(const tTovixAlgCoreSpeechenhIccCombCanc*)
{
    return false;
}

// Row after the error-ratio smoothing of the standard content: the combined
// canceller's voice-activity threshold.
int addVadRow(QGridLayout*, int r, tTovixAlgCoreSpeechenhIccFeedbcanc*)
{
    // No row is added and the row number comes back unchanged, so the grid has no gap. In
    // buildStandardContent the next row is then 1 here, but 2 for the combined canceller.
    return r;
}
int addVadRow(QGridLayout* pGrid, int r, tTovixAlgCoreSpeechenhIccCombCanc* ps)
{
    pGrid->addWidget(new QLabel(QObject::tr("VAD Threshold (dB)")), r, 0);
    // The scale 2 is kScaleAmplitudeDb, so the user edits dB from 0 to 60.
    TovixGuiSpinBox* pBox = new TovixGuiSpinBox(&ps->fVADThresh, 2, ps->iFrameshift, ps->fSampleRate, 0.0f, 60.0f,
                                                1.0f);
    pBox->setObjectName(QStringLiteral("VadThreshold"));
    pGrid->addWidget(pBox, r++, 1);
    return r;
}

}  // namespace

// psFeedbcanc is dereferenced at once and must not be null. The constructor body differs from the
// one for the combined canceller only in the type build() is instantiated for.
TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::TabAlgoStructureTovixSpeechEnhIccFeedbcancControl(
    tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    build(psFeedbcanc);
}

TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::TabAlgoStructureTovixSpeechEnhIccFeedbcancControl(
    tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    build(psCombCanc);
}

// Order matters in here: the field addresses are taken before the groups are built, and the
// coupling factor pointer is set before its content, since the content builders read the module
// through the member.
template <typename T>
void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::build(T* psFeedbcanc)
{
    // The slots are not templates. Keeping addresses instead of the typed module lets one set of
    // slots serve both cancellers, whose structures are different types.
    m_pbActiveDelayEstimation = &psFeedbcanc->bActiveDelayEstimation;
    m_pbActiveStepsizeComp = &psFeedbcanc->bActiveStepsizeComp;
    m_pbActiveCouplingFactors = &psFeedbcanc->bActiveCouplingFactors;
    m_pfSmoothDelayIndBperSecond = &psFeedbcanc->fSmoothDelayIndBperSecond;
    m_pfSmoothingConstDelay = &psFeedbcanc->fSmoothingConstDelay;
    m_pfDecayConstantIndB = &psFeedbcanc->fDecayConstantIndB;
    m_pfDecayConstant = &psFeedbcanc->fDecayConstant;
    m_piDelayEstNumSubbandsPerFrame = &psFeedbcanc->iDelayEstNumSubbandsPerFrame;
    m_fSampleRate = psFeedbcanc->fSampleRate;
    m_iFrameshift = psFeedbcanc->iFrameshift;

    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pInner);

    pGrid->addWidget(buildDelayGroup(psFeedbcanc), 0, 0);
    pGrid->addWidget(buildStepsizeGroup(psFeedbcanc), 1, 0);

    m_pCouplfacGroup = new QGroupBox(tr("Coupling factor estimation"));
    m_pCouplfacGroup->setCheckable(true);
    // The check mark is taken from the module before the signal is connected. The later connection
    // uses clicked, which Qt emits for user actions but not for setChecked, so showing the state
    // never writes it back.
    m_pCouplfacGroup->setChecked(TovixAlgCoreFieldLoad(&psFeedbcanc->bActiveCouplingFactors) != 0);
    // Next free column. The coupling factor group takes column 1 beside the delay and step size
    // groups, across both rows. The test part adds a group in column 2 and moves the spacer to
    // column 3; otherwise the spacer is in column 2.
    int iColumn = 1;
    pGrid->addWidget(m_pCouplfacGroup, 0, iColumn++, 2, 1);
    // The standard estimation takes precedence: if both are enabled, only its content is built.
    // With neither, the group stays visible but disabled, and its check box still shows the
    // field's state.
    if (psFeedbcanc->bEnabledCouplingFactors && psFeedbcanc->psCouplfac != nullptr)
    {
        m_psCouplfac = psFeedbcanc->psCouplfac;
        buildStandardContent(psFeedbcanc, m_pCouplfacGroup);
    }
    else if (hasTestContent(psFeedbcanc))
        buildTestPart(psFeedbcanc, pGrid, &iColumn);
    else
        m_pCouplfacGroup->setEnabled(false);
    connect(m_pCouplfacGroup, &QGroupBox::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::activateCouplfacEstimation);
    keepMinimumWidth(m_pCouplfacGroup, 290);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, iColumn);
    // The groups keep their natural widths; the spacer takes the rest.
    pGrid->setColumnStretch(iColumn, 1);
    pGrid->setRowStretch(2, 1);
}

TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::~TabAlgoStructureTovixSpeechEnhIccFeedbcancControl() = default;

// Call this only after hasTestContent has returned true. The member pointer must be set before
// buildTestContent, which takes the module from there. The column is passed by pointer so that
// build() can place its spacer behind the added group.
void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::buildTestPart(tTovixAlgCoreSpeechenhIccFeedbcanc* ps,
                                                                      QGridLayout* pGrid, int* piColumn)
{
    m_psCouplfacTest = ps->psCouplfacTest;
    buildTestContent(m_pCouplfacGroup);
    pGrid->addWidget(buildTestStuffGroup(ps), 0, (*piColumn)++, 2, 1);
}

template <typename T>
QGroupBox* TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::buildDelayGroup(T* ps)
{
    m_pDelayGroup = new QGroupBox(tr("Delay estimation"));
    m_pDelayGroup->setCheckable(true);
    m_pDelayGroup->setChecked(TovixAlgCoreFieldLoad(&ps->bActiveDelayEstimation) != 0);
    QGridLayout* pGrid = new QGridLayout(m_pDelayGroup);
    // Smoothing and decay are not bound to a field, because each edit has to write two: the dB
    // value and the constant derived from it. Both boxes get their start values here, ahead of the
    // connections below, so building the page does not recompute the constants.
    m_pDelaySmooth = tovixDoubleSpinBox(nullptr, 0.1, 5000.0, 1.0, 2, ps->fSmoothDelayIndBperSecond);
    m_pDelayDecay = tovixDoubleSpinBox(nullptr, -30.0, 0.0, 0.1, 2, ps->fDecayConstantIndB);
    // At least one subband is checked per frame and at most as many as the module has.
    TovixGuiSpinBox* pSubbands = new TovixGuiSpinBox(&ps->iDelayEstNumSubbandsPerFrame, kScaleInt, ps->iFrameshift,
                                                     ps->fSampleRate, 1, ps->iNumSubbands, 1.0f);
    pSubbands->setObjectName(QStringLiteral("NumCheckedSubbands"));
    pGrid->addWidget(new QLabel(tr("Smoothing time constant (dB/s)")), 0, 0);
    pGrid->addWidget(m_pDelaySmooth, 0, 1);
    pGrid->addWidget(new QLabel(tr("Decay constant (dB)")), 1, 0);
    pGrid->addWidget(m_pDelayDecay, 1, 1);
    pGrid->addWidget(new QLabel(tr("Number of checked subbands")), 2, 0);
    pGrid->addWidget(pSubbands, 2, 1);
    connect(m_pDelaySmooth, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readSpinBoxDelayestSmooth);
    connect(m_pDelayDecay, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readSpinBoxDelayestDecay);
    connect(m_pDelayGroup, &QGroupBox::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::activateDelayEstimation);
    return m_pDelayGroup;
}

template <typename T>
QGroupBox* TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::buildStepsizeGroup(T* ps)
{
    const int R = ps->iFrameshift;
    const float fs = ps->fSampleRate;
    m_pStepsizeGroup = new QGroupBox(tr("Step size control"));
    m_pStepsizeGroup->setCheckable(true);
    m_pStepsizeGroup->setChecked(TovixAlgCoreFieldLoad(&ps->bActiveStepsizeComp) != 0);
    QGridLayout* pGrid = new QGridLayout(m_pStepsizeGroup);
    int r = 0;
    pGrid->addWidget(new QLabel(tr("Maximum step size (for all filters)")), r, 0);
    pGrid->addWidget(floatBox(&ps->fMaxStepSize, kScaleValue, R, fs, 0.0f, 1.0f, 0.1f, 2), r++, 1);
    TovixGuiRadioButton* pFixed = new TovixGuiRadioButton(tr("Fixed step size"), &ps->bActiveFixedStepSize);
    pFixed->setObjectName(QStringLiteral("FixedStepSize"));
    pGrid->addWidget(pFixed, r++, 0);
    pGrid->addWidget(new QLabel(tr("Fixed step size (for all filters)")), r, 0);
    pGrid->addWidget(floatBox(&ps->fFixedStepSize, kScaleValue, R, fs, 0.0f, 1.0f, 0.01f, 3), r++, 1);
    // This button has no field of its own. Radio buttons with the same parent exclude each other
    // in Qt, so choosing it unchecks the fixed step size button, which is the one bound to
    // bActiveFixedStepSize. It therefore has to stay in the same group box, and its start state is
    // the inverse of that field.
    QRadioButton* pAdaptive = new QRadioButton(tr("Adaptive step size"));
    pAdaptive->setObjectName(QStringLiteral("AdaptiveStepSize"));
    pAdaptive->setChecked(TovixAlgCoreFieldLoad(&ps->bActiveFixedStepSize) == 0);
    pGrid->addWidget(pAdaptive, r++, 0);
    pGrid->addWidget(new TovixGuiCheckBox(tr("Regularization"), &ps->bActiveRegularization), r++, 0);
    pGrid->addWidget(new QLabel(tr("Overestimation in dB")), r, 0);
    pGrid->addWidget(floatBox(&ps->fOverestRegularization, kScaleAmplitudeDb, R, fs, -50.0f, 50.0f, 1.0f, 1), r++, 1);
    connect(m_pStepsizeGroup, &QGroupBox::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::activateSetpsizeControl);
    return m_pStepsizeGroup;
}

template <typename T>
void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::buildStandardContent(T* ps, QGroupBox* pGroup)
{
    // build() has set m_psCouplfac before this call, and it is not null here.
    tTovixAlgCoreSpeechenhIccCouplfac* pc = m_psCouplfac;
    QGridLayout* pGrid = new QGridLayout(pGroup);
    int r = 0;
    pGrid->addWidget(new QLabel(tr("Error ratio smoothing constant (dB/s)")), r, 0);
    pGrid->addWidget(floatBox(&ps->fSmoothingConstRatioErrMic, kScaleSmoothing, ps->iFrameshift, ps->fSampleRate,
                              -100.0f, 100.0f, 1.0f, -1),
                     r++, 1);
    // The row number is handed through, since this step adds a row for one module type only.
    r = addVadRow(pGrid, r, ps);
    pGrid->addWidget(new TovixGuiCheckBox(tr("Adaptive overestimation"), &pc->bActiveOverestAdaptive), r++, 0, 1, 2);
    pGrid->addWidget(new TovixGuiCheckBox(tr("Fixed overestimation"), &pc->bActiveOverestFixed), r++, 0, 1, 2);
    pGrid->addWidget(new QLabel(tr("Fixed overestimation settings (values in dB)")), r++, 0, 1, 2);
    QHBoxLayout* pRow = new QHBoxLayout();
    m_pDbBox = tovixDoubleSpinBox(nullptr, -100.0, 100.0, 1.0, 2, 0.0);
    m_pCorrect = new QPushButton(tr("Correct"));
    m_pSet = new QPushButton(tr("Set"));
    pRow->addWidget(m_pDbBox);
    pRow->addWidget(new QLabel(tr("dB")));
    pRow->addWidget(m_pCorrect);
    pRow->addWidget(m_pSet);
    pGrid->addLayout(pRow, r++, 0, 1, 2);
    // Rows are microphones and columns loudspeakers, matching ppfOverestimation[m][l]. The
    // acoustic delay matrix of the test content is indexed the other way round.
    m_pOverestMatrix = new TovixSpinBoxMatrix(TovixSpinBoxMatrixRows(pc->ppfOverestimation), pc->iNumMics,
                                              pc->iNumLsps, tr("Mic "), tr("Lsp "), kScaleAmplitudeDb,
                                              ps->iFrameshift, ps->fSampleRate, 1, 1.0f);
    for (int m = 0; m < pc->iNumMics; ++m)
        for (int l = 0; l < pc->iNumLsps; ++l)
            setCellRange(m_pOverestMatrix->spinBoxAt(m, l), -100.0, 10.0);
    pGrid->addWidget(matrixContainer(m_pOverestMatrix, this), r++, 0, 1, 2);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), r, 0);
    connect(m_pCorrect, &QPushButton::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readButtonCorrectAll);
    connect(m_pSet, &QPushButton::clicked, this, &TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readButtonSetAll);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::buildTestContent(QGroupBox* pGroup)
{
    tTovixAlgCoreSpeechenhIccCouplfacTest* pt = m_psCouplfacTest;
    const int R = pt->iFrameshift;
    const float fs = pt->fSampleRate;
    // Start values of the window pair as last requested. The two slots take the half that was not
    // edited from here and not from the module, which may still hold older values.
    m_iTimePreAsked = pt->iTimePre;
    m_iTimePostAsked = pt->iTimePost;
    QGridLayout* pGrid = new QGridLayout(pGroup);

    // Speech offset detection.
    QGridLayout* pOffset = new QGridLayout();
    int r = 0;
    pOffset->addWidget(new QLabel(tr("Speech offset detection")), r++, 0, 1, 2);
    m_pTimePreLabel = new QLabel(tr("Pre-time (frames, %1 ms)").arg(msText(pt->iTimePre, fs, R)));
    m_pTimePre = plainIntBox(1, pt->iTimePreMax, pt->iTimePre);
    pOffset->addWidget(m_pTimePreLabel, r, 0);
    pOffset->addWidget(m_pTimePre, r++, 1);
    m_pTimePostLabel = new QLabel(tr("Post-time (frames, %1 ms)").arg(msText(pt->iTimePost, fs, R)));
    // Two frames at least: the module holds the post window there too.
    m_pTimePost = plainIntBox(2, pt->iTimePostMax, pt->iTimePost);
    pOffset->addWidget(m_pTimePostLabel, r, 0);
    pOffset->addWidget(m_pTimePost, r++, 1);
    m_pDetThreshold = tovixDoubleSpinBox(nullptr, -50.0, 50.0, 1.0, 2, pt->fOffsetDetThreshold);
    pOffset->addWidget(new QLabel(tr("Detection threshold (dB)")), r, 0);
    pOffset->addWidget(m_pDetThreshold, r++, 1);
    pOffset->addWidget(new QLabel(tr("Minimum loudspeaker level (dB)")), r, 0);
    pOffset->addWidget(floatBox(&pt->fMinimumLspPower, kScaleAmplitudeDb, R, fs, -100.0f, 30.0f, 1.0f, -1), r++, 1);
    pOffset->addWidget(new QLabel(tr("Upper accumulation band borders")), r++, 0, 1, 2);
    for (int b = 0; b < pt->iNumAccBands; ++b)
    {
        // A border is an FFT bin, and bins are fs / iFftSize apart: bin 32 at 16000 Hz with 256
        // points gives 2000 Hz. The cast drops the fraction.
        const int iHz = static_cast<int>(static_cast<float>(pt->piAccBandBorders[b]) * fs /
                                         static_cast<float>(pt->iFftSize));
        pOffset->addWidget(new QLabel(tr("Band %1: %2 Hz").arg(b).arg(iHz)), r++, 0, 1, 2);
    }
    pGrid->addLayout(pOffset, 0, 0);

    // Coupling factor estimation.
    QGridLayout* pCf = new QGridLayout();
    r = 0;
    pCf->addWidget(new QLabel(tr("Coupling factor estimation")), r++, 0, 1, 2);
    m_pCfInc = tovixDoubleSpinBox(nullptr, 0.0, 30.0, 1.0, 2, pt->fCfInc);
    pCf->addWidget(new QLabel(tr("Increment (dB/s)")), r, 0);
    pCf->addWidget(m_pCfInc, r++, 1);
    m_pCfDec = tovixDoubleSpinBox(nullptr, 0.0, 30.0, 1.0, 2, pt->fCfDec);
    pCf->addWidget(new QLabel(tr("Decrement (dB/s)")), r, 0);
    pCf->addWidget(m_pCfDec, r++, 1);
    m_pConverterLabel =
        new QLabel(tr("Converter delay (frames, %1 ms)").arg(msText(pt->iSystemDelayConverter, fs, R)));
    m_pConverter = plainIntBox(0, pt->iSystemDelayMax, pt->iSystemDelayConverter);
    pCf->addWidget(m_pConverterLabel, r, 0);
    pCf->addWidget(m_pConverter, r++, 1);
    pCf->addWidget(new QLabel(tr("Acoustic delay (frames, distance in mm)")), r++, 0, 1, 2);
    m_pAcousticMatrix = new TovixSpinBoxMatrix(TovixSpinBoxMatrixRows(pt->ppiSysdelayAcoustic), pt->iNumLsps,
                                               pt->iNumMics, tr("Lsp "), tr("Mic "), kScaleInt, R, fs, 1, 1.0f);
    // The acoustic delay may use what the converter delay leaves of the longest system delay: with
    // a maximum of 20 frames and a converter delay of 4, the cells run from 0 to 16.
    const int iAcousticMax = pt->iSystemDelayMax - pt->iSystemDelayConverter;
    for (int l = 0; l < pt->iNumLsps; ++l)
        for (int m = 0; m < pt->iNumMics; ++m)
        {
            TovixGuiSpinBox* pCell = m_pAcousticMatrix->spinBoxAt(l, m);
            setCellRange(pCell, 0.0, double(iAcousticMax));
            // The slot reads the delay from the field, not from the cell, so the cell must have
            // written its field first. Qt runs slots in the order they were connected.
            connect(pCell, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                    &TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::updateLabelsSysdelayAcoustic);
        }
    pCf->addWidget(matrixContainer(m_pAcousticMatrix, this), r++, 0, 1, 2);
    pGrid->addLayout(pCf, 0, 1);
    // The labels get their first text here, since setting the cell ranges above happened with
    // signals blocked and before the connections.
    updateLabelsSysdelayAcoustic();

    // Combination.
    QGridLayout* pComb = new QGridLayout();
    r = 0;
    pComb->addWidget(new QLabel(tr("Coupling factor Combination")), r++, 0, 1, 2);
    m_pCombination = new QComboBox();
    // The position in this list is the mode number, from 0 for the minimum to 3 for adaptive
    // overestimation: the index is read from and stored to iCombinationMode as it is. Inserting or
    // reordering entries would change the meaning of stored modes.
    m_pCombination->addItems({tr("Minimum combination"), tr("Maximum combination"),
                              tr("Use only mic-lsp coupling factors"), tr("Adaptive overestimation")});
    m_pCombination->setCurrentIndex(TovixAlgCoreFieldLoad(&pt->iCombinationMode));
    pComb->addWidget(m_pCombination, r++, 0, 1, 2);
    pComb->addWidget(new QLabel(tr("Overestimation mic (dB)")), r, 0);
    pComb->addWidget(floatBox(&pt->fOverestimationMic, kScaleAmplitudeDb, R, fs, -80.0f, 40.0f, 1.0f, -1), r++, 1);
    pComb->addWidget(new QLabel(tr("Overestimation mic-lsp (dB)")), r, 0);
    pComb->addWidget(floatBox(&pt->fOverestimationMicLsp, kScaleAmplitudeDb, R, fs, -80.0f, 40.0f, 1.0f, -1), r++,
                     1);
    pGrid->addLayout(pComb, 0, 2);

    using Tab = TabAlgoStructureTovixSpeechEnhIccFeedbcancControl;
    // Connected last, when the controls already hold the module's values, so that building the
    // page neither posts windows nor rewrites derived factors.
    connect(m_pTimePre, qOverload<int>(&QSpinBox::valueChanged), this, &Tab::readSpinBoxTimePre);
    connect(m_pTimePost, qOverload<int>(&QSpinBox::valueChanged), this, &Tab::readSpinBoxTimePost);
    connect(m_pConverter, qOverload<int>(&QSpinBox::valueChanged), this, &Tab::readSpinBoxFdbDelayCfSysdelayConverter);
    connect(m_pDetThreshold, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Tab::readSpinBoxDetThreshold);
    connect(m_pCfInc, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Tab::readSpinBoxCfInc);
    connect(m_pCfDec, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &Tab::readSpinBoxCfDec);
    connect(m_pCombination, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Tab::readComboBoxCfCombinationMode);
}

// All controls here are bound to fields of the canceller and need no slot. The error ratio
// smoothing is the same field as in the standard content; since only one of the two contents is
// built, the page has a single control for it.
QGroupBox* TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::buildTestStuffGroup(
    tTovixAlgCoreSpeechenhIccFeedbcanc* ps)
{
    m_pTestStuffGroup = new QGroupBox(tr("Test stuff"));
    QGridLayout* pGrid = new QGridLayout(m_pTestStuffGroup);
    pGrid->addWidget(new TovixGuiCheckBox(tr("Offset detction stepsize boost (dB)"),
                                          &ps->bActiveOffsetDetStepsizeBoost),
                     0, 0);
    pGrid->addWidget(floatBox(&ps->fOffsetDetStepsizeBoost, kScalePowerDb, ps->iFrameshift, ps->fSampleRate, -60.0f,
                              60.0f, 1.0f, -1),
                     0, 1);
    pGrid->addWidget(new QLabel(tr("Error ratio smoothing constant (dB/s)")), 1, 0);
    pGrid->addWidget(floatBox(&ps->fSmoothingConstRatioErrMic, kScaleSmoothing, ps->iFrameshift, ps->fSampleRate,
                              -100.0f, 100.0f, 1.0f, -1),
                     1, 1);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    return m_pTestStuffGroup;
}

// ------------------------------------------------------------------- slots

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readSpinBoxDelayestSmooth(double dValue)
{
    const T_FLOAT v = static_cast<T_FLOAT>(dValue);
    const T_INT n = TovixAlgCoreFieldLoad(m_piDelayEstNumSubbandsPerFrame);
    TovixAlgCoreFieldStore(m_pfSmoothDelayIndBperSecond, v);
    // The smoothing runs once per checked subband, so n times per frame, and the sample rate is
    // scaled by n to give the conversion the true update rate. With 16000 Hz, a shift of 128 and n
    // = 4, that is 64000 / 128 = 500 updates per second instead of 125.
    TovixAlgCoreFieldStore(m_pfSmoothingConstDelay,
                           TovixAlgCoreMathDbPerSecondToSmoothing(v, static_cast<T_FLOAT>(n) * m_fSampleRate,
                                                                  m_iFrameshift));
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readSpinBoxDelayestDecay(double dValue)
{
    const T_FLOAT v = static_cast<T_FLOAT>(dValue);
    TovixAlgCoreFieldStore(m_pfDecayConstantIndB, v);
    // Amplitude dB to a linear factor: the lower end of -30 dB gives about 0.032, and 0 dB gives
    // 1, which means no decay.
    TovixAlgCoreFieldStore(m_pfDecayConstant, TovixAlgCoreMathPow10(v / 20.0f));
}

// Connected to the group's clicked signal, so bAct is the state after the user's click. The field
// is an integer flag and gets exactly 1 or 0.
void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::activateDelayEstimation(bool bAct)
{
    TovixAlgCoreFieldStore(m_pbActiveDelayEstimation, bAct ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::activateCouplfacEstimation(bool bAct)
{
    TovixAlgCoreFieldStore(m_pbActiveCouplingFactors, bAct ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::activateSetpsizeControl(bool bAct)
{
    TovixAlgCoreFieldStore(m_pbActiveStepsizeComp, bAct ? 1 : 0);
}

// Both windows travel as one pair, and the remembered values are updated with each post. If the
// pre window goes from 5 to 6 and the post window from 10 to 12 before a frame runs, the second
// post sends 6 and 12. Taking the other half from the module would send 5 and 12 and lose the
// first edit.
void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::postWindows(int iTimePre, int iTimePost)
{
    m_iTimePreAsked = iTimePre;
    m_iTimePostAsked = iTimePost;
    // Taken at the start of the next frame; a pair still waiting (no frames
    // for a while) is replaced by this one.
    TovixAlgCoreSpeechenhIccCouplfacTestPostWindows(m_psCouplfacTest, iTimePre, iTimePost);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readSpinBoxTimePre(int iValue)
{
    if (m_psCouplfacTest == nullptr)
        return;
    // The label follows the number in the box at once, even while the posted pair is still waiting
    // for a frame.
    m_pTimePreLabel->setText(tr("Pre-time (frames, %1 ms)")
                                 .arg(msText(iValue, m_psCouplfacTest->fSampleRate, m_psCouplfacTest->iFrameshift)));
    postWindows(iValue, m_iTimePostAsked);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readSpinBoxTimePost(int iValue)
{
    if (m_psCouplfacTest == nullptr)
        return;
    m_pTimePostLabel->setText(tr("Post-time (frames, %1 ms)")
                                  .arg(msText(iValue, m_psCouplfacTest->fSampleRate, m_psCouplfacTest->iFrameshift)));
    postWindows(m_iTimePreAsked, iValue);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readSpinBoxFdbDelayCfSysdelayConverter(int iValue)
{
    if (m_psCouplfacTest == nullptr)
        return;
    // Unlike the two windows, the converter delay is stored directly in the module's field and not
    // posted.
    TovixAlgCoreFieldStore(&m_psCouplfacTest->iSystemDelayConverter, iValue);
    m_pConverterLabel->setText(
        tr("Converter delay (frames, %1 ms)")
            .arg(msText(iValue, m_psCouplfacTest->fSampleRate, m_psCouplfacTest->iFrameshift)));
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readSpinBoxDetThreshold(double dValue)
{
    if (m_psCouplfacTest == nullptr)
        return;
    const T_FLOAT v = static_cast<T_FLOAT>(dValue);
    TovixAlgCoreFieldStore(&m_psCouplfacTest->fOffsetDetThreshold, v);
    // The threshold is kept twice, in dB and as a linear amplitude ratio, and both have to be
    // written on each edit. 20 dB becomes 10, and -50 dB about 0.0032.
    TovixAlgCoreFieldStore(&m_psCouplfacTest->fOffsetDetThresholdLin, TovixAlgCoreMathPow10(v / 20.0f));
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readSpinBoxCfInc(double dValue)
{
    if (m_psCouplfacTest == nullptr)
        return;
    const T_FLOAT v = static_cast<T_FLOAT>(dValue);
    TovixAlgCoreFieldStore(&m_psCouplfacTest->fCfInc, v);
    // The rate in dB per second is turned into a factor per frame, which is why the sample rate
    // and frame shift are needed. A rate of 0 gives the factor 1, so the estimate does not rise.
    TovixAlgCoreFieldStore(&m_psCouplfacTest->fCfIncFactor,
                           TovixAlgCoreMathDbPerSecondToFactor(v, m_psCouplfacTest->fSampleRate,
                                                               m_psCouplfacTest->iFrameshift));
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readSpinBoxCfDec(double dValue)
{
    if (m_psCouplfacTest == nullptr)
        return;
    const T_FLOAT v = static_cast<T_FLOAT>(dValue);
    TovixAlgCoreFieldStore(&m_psCouplfacTest->fCfDec, v);
    // The box shows the decrement as a positive number, so the sign is turned here to get a factor
    // below 1. Without the minus, the decrement would raise the estimate.
    TovixAlgCoreFieldStore(&m_psCouplfacTest->fCfDecFactor,
                           TovixAlgCoreMathDbPerSecondToFactor(-v, m_psCouplfacTest->fSampleRate,
                                                               m_psCouplfacTest->iFrameshift));
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readComboBoxCfCombinationMode(int iValue)
{
    // Qt reports index -1 when a combo box has no current entry, and that is not a mode.
    if (m_psCouplfacTest != nullptr && iValue >= 0)
        TovixAlgCoreFieldStore(&m_psCouplfacTest->iCombinationMode, iValue);
}

// Rewrites the labels of all pairs whichever cell changed, so the slot needs no argument to find
// its cell. It is also called directly while the page is being built, once the matrix exists.
void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::updateLabelsSysdelayAcoustic()
{
    if (m_psCouplfacTest == nullptr || m_pAcousticMatrix == nullptr)
        return;
    tTovixAlgCoreSpeechenhIccCouplfacTest* pt = m_psCouplfacTest;
    for (int l = 0; l < pt->iNumLsps; ++l)
        for (int m = 0; m < pt->iNumMics; ++m)
        {
            const T_INT d = TovixAlgCoreFieldLoad(&pt->ppiSysdelayAcoustic[l][m]);
            // Sound covers about 340 m per second, which is 340 mm per ms, so milliseconds times
            // 340 is the distance in mm. One frame of 128 samples at 16000 Hz lasts 8 ms and shows
            // as 2720 mm. Fractions are cut off.
            const int iMm = static_cast<int>(TovixAlgCoreMathFramesToMs(d, pt->fSampleRate, pt->iFrameshift) * 340.0f);
            m_pAcousticMatrix->setLabelText(tr("(%1 mm)").arg(iMm), l, m);
        }
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readButtonCorrectAll()
{
    // A non-null m_psCouplfac also means that the standard content was built, so the dB box and
    // the matrix exist. The last argument, false, multiplies the entries and keeps their
    // differences.
    if (m_psCouplfac != nullptr)
        tovixFeedbcancCorrectOverestimation(m_psCouplfac->ppfOverestimation, m_psCouplfac->iNumMics,
                                            m_psCouplfac->iNumLsps, m_pDbBox, m_pOverestMatrix, false);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancControl::readButtonSetAll()
{
    // With true, all pairs get the same value and their previous differences are lost.
    if (m_psCouplfac != nullptr)
        tovixFeedbcancCorrectOverestimation(m_psCouplfac->ppfOverestimation, m_psCouplfac->iNumMics,
                                            m_psCouplfac->iNumLsps, m_pDbBox, m_pOverestMatrix, true);
}
