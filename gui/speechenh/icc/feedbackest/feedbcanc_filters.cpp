/*
 * Builds two settings pages over a canceller's struct: one for filter adaptation and the reactions
 * to divergence, one for which filters are applied and how long they are. Each page has one
 * constructor per canceller type, and both run the same build template, so the two structs must
 * share the field names used there. Differences are settled by overload (addTestTail) or by
 * arguments. Bound controls receive the address of a struct field, while two plain Qt controls are
 * filled first and connected to slots last. The adaptation page keeps raw pointers into the
 * struct, which must therefore outlive it.
 */
#include "gui/speechenh/icc/feedbackest/feedbcanc_filters.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>

#include "app/widgets/scroll_page.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/matrix_controls.h"
#include "core/pal/pal_nd.h"
#include "core/runtime/maths.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"

namespace
{

// Scale codes passed to TovixGuiSpinBox, so they have to agree with the values it understands.
// Amplitude and power decibels are separate because 20 dB is a factor of 10 in amplitude but 100
// in power.
constexpr int kFeedbcancFiltersScaleInt = 1;
constexpr int kFeedbcancFiltersScaleAmplitudeDb = 2;
constexpr int kFeedbcancFiltersScalePowerDb = 3;

QGridLayout* scrolledGrid(QWidget* pPage)
{
    // The inner widget is not needed by the callers; they reach it through the returned grid.
    QWidget* pInner = nullptr;
    return scrollGridPage(pPage, &pInner);
}

// Limits and step are given in the unit of iScale, so decibels for the two dB scales. T may be
// either canceller struct, as only its frame shift and sample rate are read.
template <typename T>
TovixGuiSpinBox* feedbcancFiltersFloatBox(T* ps, float* pf, int iScale, float fMin, float fMax,
                          float fStep)
{
    return new TovixGuiSpinBox(pf, iScale, ps->iFrameshift, ps->fSampleRate, fMin, fMax, fStep);
}

// A check-box matrix in a plain group box (an empty group without flags).
QGroupBox* matrixGroup(const QString& qTitle, T_BOOL** ppbFlags, int M, int L, QWidget* pOwner,
                       TovixCheckBoxMatrix** ppMatrix)
{
    QGroupBox* pGroup = new QGroupBox(qTitle);
    // *ppMatrix is left untouched here, so callers must pass a pointer that already holds null and
    // check it before use.
    if (ppbFlags == nullptr)
        return pGroup;
    TovixCheckBoxMatrix* pMatrix = new TovixCheckBoxMatrix(ppbFlags, M, L, QStringLiteral("Mic"),
                                                           QStringLiteral("Lsp"), nullptr);
    // Only the matrix's layout goes into the group box. The matrix object itself is parented to
    // the page so that it is deleted with it, and hidden so that it does not appear as an empty
    // widget on top of the page.
    pMatrix->setParent(pOwner);
    pMatrix->hide();
    pGroup->setLayout(pMatrix->getLayout());
    *ppMatrix = pMatrix;
    return pGroup;
}

// Fixed-height empty row between blocks of a grid.
void gap(QGridLayout* pGrid, int iRow)
{
    pGrid->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), iRow, 0);
}

// Tail of the adaptation page's "Test" group: the normalisation choice of
// the feedback canceller, the adaptation switches of the combined one.
void addTestTail(QGridLayout* pGrid, int r, tTovixAlgCoreSpeechenhIccFeedbcanc* ps)
{
    // r is the first free row and is passed by value, so the caller's counter does not move. Each
    // widget here spans both columns of the value/label grid.
    pGrid->addWidget(new QLabel(QObject::tr("NLMS normalization")), r++, 0, 1, 2);
    TovixGuiRadioButton* pIndividual =
        new TovixGuiRadioButton(QObject::tr("Individual (new)"), &ps->bStepsizeIndividual);
    pIndividual->setObjectName(QStringLiteral("NormalizationIndividual"));
    QRadioButton* pCommon = new QRadioButton(QObject::tr("Common (old)"));
    pCommon->setObjectName(QStringLiteral("NormalizationCommon"));
    pGrid->addWidget(pIndividual, r++, 0, 1, 2);
    pGrid->addWidget(pCommon, r++, 0, 1, 2);
    // r now points one past the last used row; giving it all the stretch keeps the rows above
    // packed at the top.
    pGrid->setRowStretch(r, 1);
}

// Chosen by the pointer type when build is instantiated for the combined canceller; both overloads
// must keep the same parameter list for the shared call to compile.
void addTestTail(QGridLayout* pGrid, int r, tTovixAlgCoreSpeechenhIccCombCanc* ps)
{
    gap(pGrid, r++);
    TovixGuiCheckBox* pIcc = new TovixGuiCheckBox(QObject::tr("Enable icc adaption"), &ps->bActiveIccAdaptation);
    pIcc->setObjectName(QStringLiteral("IccAdaptation"));
    TovixGuiCheckBox* pExternal =
        new TovixGuiCheckBox(QObject::tr("Enable external adaption"), &ps->bActiveExternalAdaptation);
    pExternal->setObjectName(QStringLiteral("ExternalAdaptation"));
    pGrid->addWidget(pIcc, r++, 0, 1, 2);
    pGrid->addWidget(pExternal, r++, 0, 1, 2);
    pGrid->setRowStretch(r, 1);
}

}  // namespace

// ---------------------------------------------------------------- adaptation

TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation::TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation(
    tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_feedbcanc_adaptation.html"))
{
    build(psFeedbcanc);
}

TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation::TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation(
    tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_feedbcanc_adaptation.html"))
{
    build(psCombCanc);
}

// Defined in this source file only, so it can be instantiated only here, by the two constructors.
// A field used below must exist under the same name in both structs.
template <typename T>
void TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation::build(T* ps)
{
    // The slots are not templates and cannot know T, so the field addresses and the two timing
    // values are saved while the type is still known.
    m_piResetErrorMode = &ps->iDivDetResetErrorMode;
    m_piNoiseInjDur = &ps->iDivDetDecorrNoiseInjDur;
    m_fSampleRate = ps->fSampleRate;
    m_iFrameshift = ps->iFrameshift;
    QGridLayout* pGrid = scrolledGrid(this);
    pGrid->addWidget(matrixGroup(tr("Adaption activation"), ps->ppbActiveAdaptation, ps->iNumMics, ps->iNumLsps, this,
                                 &m_pMatrix),
                     0, 0);

    // Divergence detection.
    TovixGuiCheckableGroupBox* pDiv = new TovixGuiCheckableGroupBox(tr("Divergence detection"),
                                                                    &ps->bActiveDivergenceDetection);
    QGridLayout* pDivGrid = new QGridLayout(pDiv);
    int r = 0;
    // Value and caption share a row: the box is placed at r and the label then uses r++. Swapping
    // the two calls would push the box one row down.
    pDivGrid->addWidget(
        feedbcancFiltersFloatBox(ps, &ps->fDivDetThreshold, kFeedbcancFiltersScaleAmplitudeDb, -10.0f, 50.0f, 1.0f), r,
        0);
    pDivGrid->addWidget(new QLabel(tr("Detection threshold (dB)")), r++, 1);
    gap(pDivGrid, r++);
    pDivGrid->addWidget(new TovixGuiCheckBox(tr("Reset estimated impulse response"), &ps->bDivDetResetIr), r++, 0, 1,
                        2);
    pDivGrid->addWidget(new TovixGuiCheckBox(tr("Reset error"), &ps->bDivDetResetError), r++, 0, 1, 2);
    m_pResetErrorMode = new QComboBox();
    m_pResetErrorMode->addItems({tr("Set to zero"), tr("Overestimate error"), tr("Overestimate microphone")});
    // Set before the signal is connected, so showing the stored mode does not run the slot. A
    // stored value outside 0 to 2 leaves the combo box without a selection.
    m_pResetErrorMode->setCurrentIndex(TovixAlgCoreFieldLoad(&ps->iDivDetResetErrorMode));
    pDivGrid->addWidget(m_pResetErrorMode, r++, 0, 1, 2);
    pDivGrid->addWidget(feedbcancFiltersFloatBox(ps, &ps->fDivDetResetErrorOverest, kFeedbcancFiltersScaleAmplitudeDb,
                                                 -60.0f, 0.0f, 1.0f),
                        r, 0);
    pDivGrid->addWidget(new QLabel(tr("Overestimation (dB)")), r++, 1);
    gap(pDivGrid, r++);
    pDivGrid->addWidget(new TovixGuiCheckBox(tr("Correct coupling factor"), &ps->bDivDetCorrectCf), r++, 0, 1, 2);
    pDivGrid->addWidget(feedbcancFiltersFloatBox(ps, &ps->fDivDetCfCorrectionStep, kFeedbcancFiltersScaleAmplitudeDb,
                                                 -20.0f, 20.0f, 0.5f),
                        r, 0);
    pDivGrid->addWidget(new QLabel(tr("Decrement (dB)")), r++, 1);
    gap(pDivGrid, r++);
    pDivGrid->addWidget(new TovixGuiCheckBox(tr("Noise injection"), &ps->bDivDetNoiseInjection), r++, 0, 1, 2);
    pDivGrid->addWidget(
        feedbcancFiltersFloatBox(ps, &ps->fDivDetStepsizeBoost, kFeedbcancFiltersScalePowerDb, -20.0f, 50.0f, 0.5f), r,
        0);
    pDivGrid->addWidget(new QLabel(tr("Step size boost (dB)")), r++, 1);
    m_pNoiseDuration = new QSpinBox();
    // The range has to precede setValue: with Qt's default maximum of 99, a stored 200 would be
    // shown as 99. A stored value above 1000 is shown as 1000, and the field keeps its own value
    // until the box is edited.
    m_pNoiseDuration->setRange(0, 1000);
    m_pNoiseDuration->setSingleStep(10);
    m_pNoiseDuration->setValue(TovixAlgCoreFieldLoad(&ps->iDivDetDecorrNoiseInjDur));
    m_pNoiseDurationLabel = new QLabel();
    // The label shows the stored duration (empty for none) without writing it.
    if (m_pNoiseDuration->value() != 0)
        showNoiseDuration(m_pNoiseDuration->value());
    pDivGrid->addWidget(m_pNoiseDuration, r, 0);
    pDivGrid->addWidget(m_pNoiseDurationLabel, r++, 1);
    // The upper limit is half the subband count, rounded down: 129 subbands give 64.
    m_pSbbExtension =
        new TovixGuiSpinBox(&ps->iDivDetDecorrNoiseInjSbbExtension, kFeedbcancFiltersScaleInt, ps->iFrameshift,
                            ps->fSampleRate, 0, static_cast<int>(0.5 * ps->iNumSubbands), 1.0f);
    pDivGrid->addWidget(m_pSbbExtension, r, 0);
    pDivGrid->addWidget(new QLabel(tr("Subband extension")), r++, 1);
    pDivGrid->setRowStretch(r, 1);
    pGrid->addWidget(pDiv, 0, 1);

    // Test.
    QGroupBox* pTest = new QGroupBox(tr("Test"));
    QGridLayout* pTestGrid = new QGridLayout(pTest);
    r = 0;
    QComboBox* pIrReset = new QComboBox();
    pIrReset->setObjectName(QStringLiteral("IrResetMode"));
    pIrReset->addItems({tr("Set to zero"), tr("Set to neighbor"), tr("Set to neighbor, correct phase")});
    pTestGrid->addWidget(pIrReset, r++, 0, 1, 2);
    pTestGrid->addWidget(feedbcancFiltersFloatBox(ps, &ps->fDivDetResetIrOverest, kFeedbcancFiltersScaleAmplitudeDb,
                                                  -100.0f, 10.0f, 1.0f),
                         r, 0);
    pTestGrid->addWidget(new QLabel(tr("Overestimation (dB)")), r++, 1);
    // Overload resolution on ps picks the tail that fits the canceller.
    addTestTail(pTestGrid, r, ps);
    pGrid->addWidget(pTest, 0, 2);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 3);
    pGrid->setColumnStretch(3, 1);
    pGrid->setRowStretch(1, 1);

    using Tab = TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation;
    // Connected last, once the controls hold their initial values and the duration label exists,
    // because the second slot writes to that label. qOverload selects the int version of each
    // signal.
    connect(m_pResetErrorMode, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Tab::readComboBoxDivDetResetErrorMode);
    connect(m_pNoiseDuration, qOverload<int>(&QSpinBox::valueChanged), this, &Tab::readSpinBoxDecorrNoiseInjDur);
}

// Nothing is deleted by hand: the widgets are children of the page through their layouts, and the
// struct fields belong to the canceller.
TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation::~TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation() =
    default;

void TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation::readComboBoxDivDetResetErrorMode(int iIndex)
{
    // Qt reports -1 when the selection is cleared; the field then keeps its last mode.
    if (iIndex >= 0)
        TovixAlgCoreFieldStore(m_piResetErrorMode, iIndex);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation::readSpinBoxDecorrNoiseInjDur(int iValue)
{
    // Stores the count in frames; milliseconds are derived for the label only.
    TovixAlgCoreFieldStore(m_piNoiseInjDur, iValue);
    showNoiseDuration(iValue);
}

void TabAlgoStructureTovixSpeechEnhIccFeedbcancAdaptation::showNoiseDuration(int iFrames)
{
    // The cast drops the fraction, so 12.8 ms is shown as 12.
    const int iMs = static_cast<int>(
        TovixAlgCoreMathFramesToMs(iFrames, m_fSampleRate, m_iFrameshift));
    m_pNoiseDurationLabel->setText(tr("Noise injection duration (frames, %1 ms)").arg(iMs));
}

// --------------------------------------------------------------- convolution

TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution::TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution(
    tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_feedbcanc_convolution.html"))
{
    build(psFeedbcanc, psFeedbcanc->ppiImpRespLengthInFramesSubsampled, true);
    // Must follow build, which creates this label only when its last argument is true.
    m_pSubsampling->setText(QStringLiteral("%1").arg(psFeedbcanc->iImpRespSubsamplingFactor));
}

TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution::TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution(
    tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_feedbcanc_convolution.html"))
{
    // Passing false leaves m_pSubsampling null, so nothing on this path may use the label.
    build(psCombCanc, psCombCanc->ppiImpRespLengthInFrames, false);
}

// The frame table is a parameter because the two structs keep it under different names. Its
// const-qualified type accepts a plain T_INT** without a cast.
template <typename T>
void TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution::build(T* ps, const T_INT* const* ppiFrames,
                                                                  bool bSubsamplingRow)
{
    const int M = ps->iNumMics, L = ps->iNumLsps;
    QGridLayout* pGrid = scrolledGrid(this);
    pGrid->addWidget(matrixGroup(tr("Convolution activation"), ps->ppbActiveConvolution, M, L, this, &m_pMatrix), 0, 0);
    // The matrix is null when the canceller has no activation flags. The texts are written once
    // and do not follow later changes of the lengths.
    if (m_pMatrix != nullptr && ps->ppfImpRespLengthInMilliSeconds != nullptr)
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < L; ++l)
                m_pMatrix->checkBoxAt(m, l)->setText(
                    tr("%1 ms").arg(double(ps->ppfImpRespLengthInMilliSeconds[m][l])));

    QGroupBox* pDetails = new QGroupBox(tr("Convolution details"));
    QGridLayout* pDetailsGrid = new QGridLayout(pDetails);
    m_pMinimum = new QLabel();
    m_pMaximum = new QLabel();
    // Milliseconds and frames are searched separately in their own tables: lengths of 80, 100 and
    // 150 ms with 5, 7 and 10 frames give "80 ms (5 frames)" and "150 ms (10 frames)". If either
    // table is missing, both labels stay empty but are still placed below.
    if (ps->ppfImpRespLengthInMilliSeconds != nullptr && ppiFrames != nullptr)
    {
        m_pMinimum->setText(
            tr("%1 ms (%2 frames)")
                .arg(double(TovixPalGetMin2DFloat(ps->ppfImpRespLengthInMilliSeconds, M, L)))
                .arg(TovixPalGetMin2DInt(ppiFrames, M, L)));
        m_pMaximum->setText(
            tr("%1 ms (%2 frames)")
                .arg(double(TovixPalGetMax2DFloat(ps->ppfImpRespLengthInMilliSeconds, M, L)))
                .arg(TovixPalGetMax2DInt(ppiFrames, M, L)));
    }
    int r = 0;
    // Without this row r stays 0 and the minimum length moves up to the top.
    if (bSubsamplingRow)
    {
        m_pSubsampling = new QLabel();
        pDetailsGrid->addWidget(new QLabel(tr("Subsampling factor:")), r, 0);
        pDetailsGrid->addWidget(m_pSubsampling, r++, 1);
    }
    pDetailsGrid->addWidget(new QLabel(tr("Minimum impulse response length:")), r, 0);
    pDetailsGrid->addWidget(m_pMinimum, r++, 1);
    pDetailsGrid->addWidget(new QLabel(tr("Maximum impulse response length:")), r, 0);
    pDetailsGrid->addWidget(m_pMaximum, r++, 1);
    pGrid->addWidget(pDetails, 0, 1);
    // The expanding cell beyond the groups takes the spare width and height, which keeps them at
    // the top left.
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 2);
    pGrid->setColumnStretch(2, 1);
    pGrid->setRowStretch(1, 1);
}

TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution::~TabAlgoStructureTovixSpeechEnhIccFeedbcancConvolution() =
    default;
