/*
 * Builds six parameter pages for one seat's microphone combination and writes edits straight into
 * the structs the processing runs on. A page's constructor looks up the selected seat once through
 * selectedMiccomb and keeps the pointer to its sub-module, so a later change of selection does not
 * redirect an open page. The constructors then share one pattern: frame lays out the tab, the
 * small helpers create filled controls, and only then are the signals connected to slots. Data
 * flows one way after that, from control to struct; nothing here refreshes a control when the
 * struct changes elsewhere.
 */
#include "gui/speechenh/icc/sigenh/miccomb_subtabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/runtime/maths.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "core/speechenh/icc/sigenh/miccomb_beam.h"
#include "core/speechenh/icc/sigenh/miccomb_calib.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "core/speechenh/icc/sigenh/sigenh.h"

namespace
{
// Only the stem differs between the pages: "adaptc" gives the resource name ending in
// "miccomb_adaptc.html". A new page needs a matching resource under that name.
QString page(const char* pcStem)
{
    return QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_combpf_miccomb_%1.html")
        .arg(QLatin1String(pcStem));
}

// Scroll area in the tab's horizontal box, an inner widget and the titled
// group box; returns the group box's grid.  With bVertical the group sits in
// a vertical box of the inner widget, otherwise at cell (0, 0) of a grid.
QGridLayout* frame(QWidget* pTab, const QString& qTitle, bool bVertical, QScrollArea** ppArea = nullptr)
{
    // Constructing the layout with pTab installs it on the tab. A widget holds one layout, so
    // frame may run only once per tab, and the tab must not have a layout yet.
    QHBoxLayout* pOuter = new QHBoxLayout(pTab);
    QScrollArea* pArea = new QScrollArea(pTab);
    // Lets the inner widget follow the size of the visible area; otherwise it would stay at its
    // own preferred size when the tab grows.
    pArea->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pArea);
    QGroupBox* pGroup = new QGroupBox(qTitle, pInner);
    pGroup->setCheckable(false);
    if (bVertical)
        (new QVBoxLayout(pInner))->addWidget(pGroup);
    else
        (new QGridLayout(pInner))->addWidget(pGroup, 0, 0);
    // Comes after the inner widget has its layout, because Qt does not show a scrolled widget
    // whose layout is added later. The scroll area takes ownership of pInner here.
    pArea->setWidget(pInner);
    pOuter->addWidget(pArea);
    // Only needed by a page that adjusts the scroll area itself, as the fixed beamformer page does
    // for its width.
    if (ppArea != nullptr)
        *ppArea = pArea;
    return new QGridLayout(pGroup);
}

// The order of the setters matters. Decimals come first since range and value are rounded to them,
// and the range comes before the value since setValue clamps: with Qt's default maximum of 99.99,
// a filter limit of 5000 would otherwise show as 99.99. Rounding and clamping affect the display
// only, so 0.456 shows as 0.46 while the struct keeps 0.456 until the box is changed.
QDoubleSpinBox* miccombSubtabsSpinBox(double dStep, double dMin, double dMax, double dValue)
{
    QDoubleSpinBox* p = new QDoubleSpinBox();
    p->setDecimals(2);
    p->setSingleStep(dStep);
    p->setRange(dMin, dMax);
    p->setValue(dValue);
    return p;
}

// Any non-zero flag shows as checked, which matters for flags stored as a raw check state, where
// "on" is 2 rather than 1.
QCheckBox* checkBox(T_BOOL bState)
{
    QCheckBox* p = new QCheckBox();
    p->setChecked(bState != 0);
    return p;
}

// The control arrives without a parent; adding it to the grid makes the group box its parent and
// so its owner. The same holds for the label created here.
void miccombSubtabsRow(QGridLayout* pGrid, int iRow, const QString& qLabel, QWidget* pControl)
{
    pGrid->addWidget(new QLabel(qLabel), iRow, 0, Qt::AlignLeft | Qt::AlignVCenter);
    pGrid->addWidget(pControl, iRow, 1);
}

// Check states: unchecked 0, checked 1; a partial state leaves the flag.
void miccombSubtabsStoreCheckState(T_BOOL* pbFlag, int iState)
{
    // Qt::Checked has the value 2, so the state is translated rather than stored, which keeps
    // these flags at 0 or 1.
    if (iState == Qt::Unchecked)
        TovixAlgCoreFieldStore(pbFlag, T_BOOL(0));
    else if (iState == Qt::Checked)
        TovixAlgCoreFieldStore(pbFlag, T_BOOL(1));
}

// Frames of x milliseconds, in double precision.
T_FLOAT framesOfMs(double x, T_FLOAT fSampleRate, T_INT iFrameshift)
{
    // The result keeps its fraction: 50 ms at 48000 Hz with a frameshift of 256 gives 48000 * 0.05
    // / 256 = 9.375 frames. Needs a non-zero frameshift.
    return static_cast<T_FLOAT>(double(fSampleRate) * (x / 1000.0) / double(iFrameshift));
}
} // namespace

// Follows the indices and pointers without checking them, so the selected row and position must
// name an existing seat with a microphone combination. The page constructors call it in their
// initializer lists, before any control exists.
tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* selectedMiccomb(const tTovixAlgCoreSpeechenhIccSigenh* ps)
{
    return ps->pppsCombpf[ps->iRowSelected][ps->iPosSelected]->psMiccomb;
}

// ---- adaptation control

TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombAdaptc::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombAdaptc(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, page("adaptc")), m_ps(selectedMiccomb(psSigenh)->psAdaptc)
{
    // The sub-module's struct must exist when its page is built, since its values are read right
    // away without a null check. This applies to each page here.
    QGridLayout* g = frame(this, tr("Adaptation control parameters"), true);
    m_pBlockTime = miccombSubtabsSpinBox(1, 0, 10000, m_ps->fBlockAdaptTime);
    m_pInterfcTime = miccombSubtabsSpinBox(1, 0, 10000, m_ps->fInterfcAdaptTime);
    miccombSubtabsRow(g, 0, tr("Block adaptation time in ms: "), m_pBlockTime);
    miccombSubtabsRow(g, 1, tr("Interfc adaptation time in ms: "), m_pInterfcTime);
    // QOverload picks the signal that carries a double, which is needed wherever Qt also declares
    // valueChanged with a text argument.
    connect(m_pBlockTime, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombAdaptc::updateBlockAdaptTime);
    connect(m_pInterfcTime, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombAdaptc::updateInterfcAdaptTime);
}

// Keeps the time in ms, which the page shows, and the frame count derived from it in step: 200 ms
// at 16000 Hz with a frameshift of 128 gives 25 frames. The two stores are separate, so a reader
// in between can see the new time with the old count. Code that sets the time elsewhere has to
// update the frames too.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombAdaptc::updateBlockAdaptTime(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fBlockAdaptTime, static_cast<T_FLOAT>(x));
    TovixAlgCoreFieldStore(&m_ps->fBlockAdaptFrames, framesOfMs(x, m_ps->fSampleRate, m_ps->iFrameshift));
}

// Same pairing as for the block adaptation time, on the interference canceller's fields. An entry
// of 0 gives 0 frames; the limits of 0 and 10000 sit in the box, not in the slot, so a direct call
// is not clamped.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombAdaptc::updateInterfcAdaptTime(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fInterfcAdaptTime, static_cast<T_FLOAT>(x));
    TovixAlgCoreFieldStore(&m_ps->fInterfcAdaptFrames, framesOfMs(x, m_ps->fSampleRate, m_ps->iFrameshift));
}

// ---- blocking matrix

TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombBlock::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombBlock(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, page("block")), m_ps(selectedMiccomb(psSigenh)->psBlock)
{
    QGridLayout* g = frame(this, tr("Blocking matrix parameters"), true);
    m_pStepsize = miccombSubtabsSpinBox(0.01, 0, 0.3, m_ps->fBasicStepsize);
    m_pFilterLimit = miccombSubtabsSpinBox(1, 0, 10000, m_ps->fFilterLimit);
    m_pAdaptStepsize = checkBox(m_ps->bAdaptStepsize);
    m_pMaxStepsize = miccombSubtabsSpinBox(0.01, 0, 2, m_ps->fMaxStepsize);
    miccombSubtabsRow(g, 1, tr("Basic Stepsize factor (max 0.3): "), m_pStepsize);
    miccombSubtabsRow(g, 2, tr("Filter limit: "), m_pFilterLimit);
    miccombSubtabsRow(g, 3, tr("Adapt stepsize: "), m_pAdaptStepsize);
    miccombSubtabsRow(g, 4, tr("Maximum Stepsize: "), m_pMaxStepsize);
    // Only the adaptive blocking matrix adapts with these; a type chosen in
    // the GUI counts before the seat has taken it over.
    const bool bAdaptive = TovixAlgCoreSpeechenhIccSigenhCombpfNextType(
                               psSigenh->pppsCombpf[psSigenh->iRowSelected][psSigenh->iPosSelected]) > 2;
    // The casts give the braced list one common element type, without which the loop would not
    // compile. The state is set once: with a next type of 3 the controls are enabled, with 2 they
    // are greyed out but still show their values, and a type chosen later does not change this
    // page.
    for (QWidget* w : {static_cast<QWidget*>(m_pStepsize), static_cast<QWidget*>(m_pFilterLimit),
                       static_cast<QWidget*>(m_pAdaptStepsize), static_cast<QWidget*>(m_pMaxStepsize)})
        w->setEnabled(bAdaptive);
    using T = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombBlock;
    connect(m_pStepsize, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::updateStepsizeFactor);
    connect(m_pFilterLimit, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::updateFilterLimit);
    connect(m_pAdaptStepsize, &QCheckBox::stateChanged, this, &T::checkAdaptStepsize);
    connect(m_pMaxStepsize, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::updateMaxStepsize);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombBlock::updateFilterLimit(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fFilterLimit, static_cast<T_FLOAT>(x));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombBlock::updateStepsizeFactor(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fBasicStepsize, static_cast<T_FLOAT>(x));
}

// Goes through the helper, so the flag becomes 0 or 1 and not Qt's raw state.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombBlock::checkAdaptStepsize(int iState)
{
    miccombSubtabsStoreCheckState(&m_ps->bAdaptStepsize, iState);
}

// Independent of the basic step size: neither slot adjusts the other box, unlike the pair of
// calibration factors.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombBlock::updateMaxStepsize(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fMaxStepsize, static_cast<T_FLOAT>(x));
}

// ---- calibration

TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, page("calib")), m_ps(selectedMiccomb(psSigenh)->psCalib)
{
    QGridLayout* g = frame(this, tr("Calibration parameters"), true);
    // Read once, so both boxes take their ranges and values from the same pair. With a minimum of
    // 0.5 and a maximum of 2, the maximum's box spans 1 to 3 and the minimum's 0 to 2; a minimum
    // of 1.2 would raise the lower end of the maximum's box to 1.2.
    const double dMax = m_ps->fMaxCalibFactor, dMin = m_ps->fMinCalibFactor;
    m_pSmoothing = miccombSubtabsSpinBox(1, 0, 1000, m_ps->fSmoothFactor);
    m_pIncrease = miccombSubtabsSpinBox(0.1, 0, 100, m_ps->fIncFactor);
    m_pDecrease = miccombSubtabsSpinBox(0.1, 0, 100, m_ps->fDecFactor);
    m_pPowerOffset = miccombSubtabsSpinBox(0.01, 0, 1, m_ps->fPowerOffset);
    // The processing accepts a maximum of 1 to 3 and a minimum of 0 up to
    // the maximum.
    m_pMaxFactor = miccombSubtabsSpinBox(0.1, std::max(1.0, dMin), 3, dMax);
    m_pMinFactor = miccombSubtabsSpinBox(0.1, 0, dMax, dMin);
    miccombSubtabsRow(g, 0, tr("Smoothing in dB/s: "), m_pSmoothing);
    miccombSubtabsRow(g, 1, tr("Increase factor in dB/s: "), m_pIncrease);
    miccombSubtabsRow(g, 2, tr("Decrease factor in dB/s:"), m_pDecrease);
    miccombSubtabsRow(g, 3, tr("Power offset:"), m_pPowerOffset);
    miccombSubtabsRow(g, 4, tr("Maximum factor:"), m_pMaxFactor);
    miccombSubtabsRow(g, 5, tr("Minimum factor:"), m_pMinFactor);
    using T = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib;
    connect(m_pSmoothing, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::updateBeta);
    connect(m_pIncrease, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::updateIncFactor);
    connect(m_pDecrease, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::updateDecFactor);
    connect(m_pPowerOffset, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::updatePowerOffset);
    connect(m_pMaxFactor, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::updateMaxCalibFactor);
    connect(m_pMinFactor, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::updateMinCalibFactor);
}

// Stores the rate in dB/s for display and the smoothing constant derived from it. The conversion
// starts from the narrowed f, so the derived value belongs exactly to the rate that was stored.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib::updateBeta(double x)
{
    const T_FLOAT f = static_cast<T_FLOAT>(x);
    TovixAlgCoreFieldStore(&m_ps->fSmoothFactor, f);
    TovixAlgCoreFieldStore(&m_ps->fBeta, TovixAlgCoreMathDbPerSecondToSmoothing(f, m_ps->fSampleRate, m_ps->iFrameshift));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib::updateIncFactor(double x)
{
    const T_FLOAT f = static_cast<T_FLOAT>(x);
    TovixAlgCoreFieldStore(&m_ps->fIncFactor, f);
    TovixAlgCoreFieldStore(&m_ps->fIncFactorLin, TovixAlgCoreMathDbPerSecondToFactor(f, m_ps->fSampleRate, m_ps->iFrameshift));
}

// The box and fDecFactor hold the decrease as a positive rate; the sign enters only in the
// conversion. An entry of 6 stores 6 in fDecFactor and converts -6 for fDecFactorLin.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib::updateDecFactor(double x)
{
    const T_FLOAT f = static_cast<T_FLOAT>(x);
    TovixAlgCoreFieldStore(&m_ps->fDecFactor, f);
    TovixAlgCoreFieldStore(&m_ps->fDecFactorLin, TovixAlgCoreMathDbPerSecondToFactor(-f, m_ps->fSampleRate, m_ps->iFrameshift));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib::updatePowerOffset(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fPowerOffset, static_cast<T_FLOAT>(x));
}

// Moving the maximum also moves the upper end of the minimum's box. If a direct call passes a
// value below the current minimum, Qt clamps that box and emits its signal, so
// updateMinCalibFactor runs from here and stores the lowered minimum as well. Edits through the
// boxes do not get there, because the maximum's box already stops at the minimum.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib::updateMaxCalibFactor(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fMaxCalibFactor, static_cast<T_FLOAT>(x));
    m_pMinFactor->setMaximum(x);
}

// Counterpart of updateMaxCalibFactor: a minimum of 0.5 leaves the lower end of the maximum's box
// at 1, while 1.4 raises it to 1.4.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombCalib::updateMinCalibFactor(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fMinCalibFactor, static_cast<T_FLOAT>(x));
    m_pMaxFactor->setMinimum(std::max(1.0, x));
}

// ---- delay compensation

TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombDelay::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombDelay(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, page("delay")), m_ps(selectedMiccomb(psSigenh)->psDelay)
{
    QGridLayout* g = frame(this, tr("Parameters"), false);
    // Row 0 stays empty and serves as a gap above the controls, which start in row 1.
    g->setRowMinimumHeight(0, 10);
    m_pDelayCorr = checkBox(m_ps->bDelayCorr);
    // The switching margin in samples: 0 up to below 1.
    m_pThreshold = miccombSubtabsSpinBox(0.01, 0, 0.99, m_ps->fDelayCorrThreshold);
    g->addWidget(new QLabel(tr("Activate delay correction")), 1, 0);
    g->addWidget(m_pDelayCorr, 1, 2, Qt::AlignRight);
    g->addWidget(new QLabel(tr("Delay correction threshold")), 2, 0);
    g->addWidget(m_pThreshold, 2, 2, Qt::AlignRight);
    // The expanding spacer lies beyond the last used row and column and takes up the spare room,
    // so the controls stay together at the top left.
    g->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 3);
    using T = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombDelay;
    connect(m_pThreshold, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &T::setDelayCorrectionThreshold);
    connect(m_pDelayCorr, &QCheckBox::stateChanged, this, &T::activateDelayCorrection);
}

// The event is neither ignored nor handed to the base class, so it counts as handled and does not
// travel on to the parent widget.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombDelay::mouseDoubleClickEvent(QMouseEvent*) {}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombDelay::setDelayCorrectionThreshold(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fDelayCorrThreshold, static_cast<T_FLOAT>(x));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombDelay::activateDelayCorrection(int iState)
{
    miccombSubtabsStoreCheckState(&m_ps->bDelayCorr, iState);
}

// ---- fixed beamformer

TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombFixedbf::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombFixedbf(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, page("fixedbf")), m_ps(selectedMiccomb(psSigenh)->psFixedbf)
{
    QScrollArea* pArea = nullptr;
    QGridLayout* g = frame(this, tr("Parameters"), false, &pArea);
    pArea->setFixedWidth(800);
    g->setRowMinimumHeight(0, 10);
    m_pWeightType = new QComboBox();
    m_pWeightType->setEditable(false);
    // The position in the list is the value stored in iWeightType: 0 for "Inverse mic", 1 for "SNR
    // subband". Reordering or inserting entries would change what a stored number selects, and a
    // new entry must also be admitted in setFixedbfWeight.
    m_pWeightType->addItem(tr("Inverse mic"));
    m_pWeightType->addItem(tr("SNR subband"));
    m_pWeightType->setCurrentIndex(m_ps->iWeightType);
    g->addWidget(new QLabel(tr("Weight type")), 1, 0);
    g->addWidget(m_pWeightType, 1, 2, Qt::AlignRight);
    g->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 3);
    connect(m_pWeightType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombFixedbf::setFixedbfWeight);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombFixedbf::mouseDoubleClickEvent(QMouseEvent*) {}

// Takes only the two known indices. Qt reports -1 when a combo box loses its selection, and that
// must not reach the struct.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombFixedbf::setFixedbfWeight(int iIndex)
{
    if (iIndex == 0 || iIndex == 1)
        TovixAlgCoreFieldStore(&m_ps->iWeightType, iIndex);
}

// ---- interference canceller

TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombInterfc::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombInterfc(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, page("interfc")), m_ps(selectedMiccomb(psSigenh)->psInterfc)
{
    QGridLayout* g = frame(this, tr("Interference cancellation parameters"), true);
    m_pStepsize = miccombSubtabsSpinBox(0.01, 0, 0.3, m_ps->fStepsize);
    m_pLimitFilter = checkBox(m_ps->bLimitFilter);
    m_pFilterLimit = miccombSubtabsSpinBox(1, 0, 10000, m_ps->fFilterLimit);
    miccombSubtabsRow(g, 1, tr("Stepsize factor (max 0.3): "), m_pStepsize);
    miccombSubtabsRow(g, 2, tr("Limit filter: "), m_pLimitFilter);
    miccombSubtabsRow(g, 3, tr("Filter limit: "), m_pFilterLimit);
    using T = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombInterfc;
    connect(m_pStepsize, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::updateStepsizeFactor);
    connect(m_pLimitFilter, &QCheckBox::stateChanged, this, &T::activateFilterLimit);
    connect(m_pFilterLimit, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::updateFilterLimit);
}

// A checked box delivers 2, so the flag holds 2 when on, unlike the flags written through
// miccombSubtabsStoreCheckState. Readers have to test it for non-zero, as checkBox does, and not
// compare it with 1.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombInterfc::activateFilterLimit(int iState)
{
    // The raw check state: any non-zero value switches the limit on.
    TovixAlgCoreFieldStore(&m_ps->bLimitFilter, static_cast<T_BOOL>(iState));
}

// The limit is stored whether or not limiting is switched on, and its box stays enabled, so a
// value can be prepared before the check box is set.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombInterfc::updateFilterLimit(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fFilterLimit, static_cast<T_FLOAT>(x));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombInterfc::updateStepsizeFactor(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fStepsize, static_cast<T_FLOAT>(x));
}
