/*
 * Builds the echo canceller's control pages and turns their dB and percent entries into the linear
 * values it works with. Single values go straight into its fields, mostly as a pair of the dB
 * value and its linear form. Vectors, frame counts and the "Apply now" reactions are posted
 * instead; the canceller can refuse a post, which is reported and not retried. The group classes
 * stay hidden themselves and hand their group box to the page. Whether a box is connected before
 * or after its value is set decides whether building a page writes to the canceller.
 */
#include "gui/speechenh/icc/feedbackest/echocanc_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/widgets/scroll_page.h"
#include "app/widgets/overview_page.h"
#include "core/common/noiseest_basic_extended.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"

// Converts a rate in dB per second to an amplitude gain per frame, using the frame duration
// iFrameshift / fSampleRate. With a frame shift of 100 at 10000 samples per second a frame lasts
// 0.01 s, so 20 dB/s gives 10^0.01, about 1.023; 100 such frames multiply to 10, which is 20 dB.
// Zero gives 1 and a negative rate a gain below 1. The sample rate must not be zero.
T_FLOAT tovixEchocancRateFactor(double x, const tTovixAlgCoreSpeechenhIccEchocanc* ps)
{
    const T_FLOAT f = static_cast<T_FLOAT>(x);
    return std::pow(10.0f, f / 20.0f * static_cast<T_FLOAT>(ps->iFrameshift) / ps->fSampleRate);
}

// Amplitude form of a dB value: 20 gives 10, 0 gives 1 and -40 gives 0.01.
T_FLOAT tovixEchocancLevelFactor(double x)
{
    return std::pow(10.0f, static_cast<T_FLOAT>(x) / 20.0f);
}

// The sign is turned and the power form (division by 10) is used, so a larger entry gives a
// smaller factor: 0 gives 1, 10 gives 0.1 and 20 gives 0.01. For the non-negative range of the
// boxes that use it, the result stays above 0 and at most 1.
T_FLOAT tovixEchocancSmoothingFactor(double x)
{
    return std::pow(10.0f, -static_cast<T_FLOAT>(x) / 10.0f);
}

namespace
{

// A box with two decimals and its range, showing 0 (or the limit nearest to
// it) until its value is set (toolkit default range 0 .. 99.99 unless given).
QDoubleSpinBox* rangedBox(double dMin = 0.0, double dMax = 99.99, double dStep = 1.0)
{
    // Created without a parent; the box gets one when the caller adds it to the layout of a group.
    QDoubleSpinBox* p = new QDoubleSpinBox();
    p->setDecimals(2);
    p->setRange(dMin, dMax);
    p->setSingleStep(dStep);
    return p;
}

// A plain box with its range and value set while it is not yet connected.
// The value shown is the configured one held to the range; the field keeps
// the configured value.
QDoubleSpinBox* plainBox(double dValue, double dMin = 0.0, double dMax = 99.99, double dStep = 1.0)
{
    // The range has to be in place before the value, because setValue holds to the range valid at
    // that moment. With the default range 120 shows as 99.99, and 0.001 shows as 0.00 because of
    // the two decimals.
    QDoubleSpinBox* p = rangedBox(dMin, dMax, dStep);
    p->setValue(dValue);
    return p;
}

// Creates the scroll area and hands its content layout back through ppRow, vertical or horizontal
// as asked. The layout kind is a template argument, so the run-time flag has to choose between two
// instantiations; QBoxLayout is the base class that lets callers treat both alike.
QScrollArea* scrolledRow(QWidget* pOwner, QBoxLayout** ppRow, bool bVertical)
{
    QWidget* pInner = nullptr;
    QScrollArea* pScroll = nullptr;
    if (bVertical)
        *ppRow = scrollFrame<QHBoxLayout, QVBoxLayout>(pOwner, &pInner, &pScroll);
    else
        *ppRow = scrollFrame<QHBoxLayout, QHBoxLayout>(pOwner, &pInner, &pScroll);
    return pScroll;
}

// Posts a coupling vector (kind 0: loudspeaker-error of (iMic, iRef), kind 1:
// error of iMic); a refused post is reported, the vector keeps its values.
void postCoupling(tTovixAlgCoreSpeechenhIccEchocanc* ps, int iKind, int iMic, int iRef, T_FLOAT fValue)
{
    // Kind 1 has one vector per microphone, so iRef plays no part there. A result other than 0
    // means that the post was refused.
    const int iResult = iKind == 0 ? TovixAlgCoreSpeechenhIccEchocancPostCouplingLspMic(ps, iMic, iRef, fValue)
                                   : TovixAlgCoreSpeechenhIccEchocancPostCouplingMic(ps, iMic, fValue);
    if (iResult != 0)
        TovixAlgCoreMessagef(2, "Echo cancellation: the coupling factors of microphone %d were not changed (the "
                                "canceller has not taken the earlier changes yet).", iMic);
}

}  // namespace

// ------------------------------------------------------------ coupling factors

IccECCouplingControlparam::IccECCouplingControlparam(tTovixAlgCoreSpeechenhIccEchocanc* ps, int iKind, int iMic,
                                                     int iRef, int iRow, QWidget* pParent)
    : QWidget(pParent), m_ps(ps), m_iKind(iKind), m_iMic(iMic), m_iRef(iKind == 0 ? iRef : 0), m_iRow(iRow)
{
    // Both widgets are made without a parent, since the owning group places them in its own grid,
    // beside those of the other filters.
    m_pCheck = new QCheckBox(iKind == 0 ? tr("Loudspeaker %1 to error %2").arg(iRef).arg(iMic)
                                        : tr("Error %1").arg(iMic));
    // The starting value is set before the connection below, so creating a row posts nothing.
    m_pSpin = plainBox(-40.0, -40.0, 40.0);
    m_pSpin->setFixedSize(m_pSpin->sizeHint());
    // The group starts in adaptive mode, where single filters have no value to set; the switch to
    // "Constant" shows the rows.
    m_pCheck->hide();
    m_pSpin->hide();
    connect(m_pCheck, &QCheckBox::clicked, this, &IccECCouplingControlparam::checkBoxClickedIndividual);
    connect(m_pSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &IccECCouplingControlparam::valuechangedSpinBoxIndividual);
}

// Takes dB and posts the linear factor, for example 0.01 for -40 dB. It does not look at the check
// box; callers decide which value applies to the row.
void IccECCouplingControlparam::writeVector(double dDb) const
{
    postCoupling(m_ps, m_iKind, m_iMic, m_iRef, tovixEchocancLevelFactor(dDb));
}

// Ticking makes the row's own value apply at once. Unticking posts nothing, so the filter keeps
// its factor until the common value is edited or the constant mode is chosen again.
void IccECCouplingControlparam::checkBoxClickedIndividual()
{
    if (m_pCheck->isChecked())
        writeVector(m_pSpin->value());
}

// While the row is not ticked, an edit is only kept in the box and goes out when the row is
// ticked.
void IccECCouplingControlparam::valuechangedSpinBoxIndividual(double dValue)
{
    if (m_pCheck->isChecked())
        writeVector(dValue);
}

IccECCouplingControlParamMain::IccECCouplingControlParamMain(tTovixAlgCoreSpeechenhIccEchocanc* ps, int iKind,
                                                             QWidget* pParent)
    : QWidget(pParent), m_ps(ps), m_iKind(iKind)
{
    // This object is the signal receiver and the owner of the rows, not something to look at. The
    // visible part is m_pGroup, which the page puts into its layout.
    hide();
    m_pGroup = new QGroupBox(iKind == 0 ? tr("Loudspeaker error coupling") : tr("Error coupling"));
    QGridLayout* pGrid = new QGridLayout(m_pGroup);
    m_pMode = new QComboBox();
    m_pMode->addItem(tr("Adaptive"));
    m_pMode->addItem(tr("Constant"));
    m_pMode->setCurrentIndex(0);
    // The kind selects one of two parallel sets of fields: loudspeaker-error coupling for 0, error
    // coupling for 1. The same choice is made again in each method that writes, so a new field
    // needs both branches.
    const float fRising = iKind == 0 ? ps->fRisingTimConstCouplingdBperSecond : ps->fRisingTimConstCouplingMicdBperSecond;
    const float fFalling =
        iKind == 0 ? ps->fFallingTimConstCouplingdBperSecond : ps->fFallingTimConstCouplingMicdBperSecond;
    m_pMain = rangedBox(-40.0, 40.0);
    m_pFalling = rangedBox(-40.0, 40.0);
    m_pMainLabel = new QLabel(tr("Rising time const (dB/sec)"));
    m_pFallingLabel = new QLabel(tr("Falling time const (dB/sec)"));
    m_pOn = new QCheckBox(tr("On"));
    // Set before toggled is connected, so showing the configured flag does not write it back.
    m_pOn->setChecked((iKind == 0 ? ps->bAdaptiveCouplingLspMic : ps->bAdaptiveCouplingMic) != 0);
    connect(m_pMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &IccECCouplingControlParamMain::changedComboBoxUpdateMethod);
    connect(m_pOn, &QCheckBox::toggled, this, &IccECCouplingControlParamMain::checkedCheckBoxLspandMic);
    connect(m_pMain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &IccECCouplingControlParamMain::valuechangedSpinBoxRisingOrConstant);
    connect(m_pFalling, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &IccECCouplingControlParamMain::valuechangedSpinBoxFalling);
    // Values after the connections: the canceller takes what the boxes show
    // (held to the range, two decimals) with its gains per frame.
    m_pMain->setValue(fRising);
    // valueChanged is emitted only when the value really changes. A configured 0 equals what a
    // fresh box shows, so in that case no slot runs and the canceller's fields stay as they are.
    m_pFalling->setValue(fFalling);

    pGrid->setRowMinimumHeight(1, 10);
    pGrid->setColumnMinimumWidth(0, 170);
    pGrid->addWidget(m_pMode, 2, 0);
    pGrid->addWidget(m_pOn, 2, 1);
    pGrid->addWidget(m_pMain, 3, 0);
    pGrid->addWidget(m_pMainLabel, 3, 1);
    pGrid->addWidget(m_pFalling, 4, 0);
    pGrid->addWidget(m_pFallingLabel, 4, 1);

    // n counts the rows in microphone-major order, one per filter for kind 0 and one per
    // microphone for kind 1. They start at grid row 5, below the two rate boxes: with 2
    // references, microphone 1 with reference 0 has n = 2 and lands in row 7.
    int n = 0;
    for (int m = 0; m < ps->iNumMics; ++m)
        for (int r = 0; r < (iKind == 0 ? ps->iNumRefs : 1); ++r, ++n)
        {
            // The row object is a child of this group and is not laid out itself; just its check
            // box and spin box go into the grid.
            IccECCouplingControlparam* pRow = new IccECCouplingControlparam(ps, iKind, m, r, n, this);
            pGrid->addWidget(pRow->checkBox(), 4 + n + 1, 0);
            pGrid->addWidget(pRow->spinBox(), 4 + n + 1, 1);
            m_rows.append(pRow);
        }
    int iLastRow = 4 + n;
    // Kind 1 gets extra empty rows of 20 pixels below its microphone rows. With 4 microphones and
    // 2 references these are (4 - 2) * 2 = 4 rows, numbers 9 to 12, so iLastRow becomes 12 and the
    // spacer goes to row 13. With 2 microphones or fewer the loop does not run.
    if (iKind == 1)
        for (int e = 0; e < (ps->iNumMics - 2) * ps->iNumRefs; ++e)
        {
            pGrid->setRowMinimumHeight(ps->iNumMics + 5 + e, 20);
            iLastRow = std::max(iLastRow, ps->iNumMics + 5 + e);
        }
    // The room the group has to spare goes below the last row, so that the
    // per-filter rows of the constant mode stay together under the set
    // value.
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), iLastRow + 1, 3);
}

// Stores the dB/s value together with the gain per frame derived from it. Code that changes one of
// the two has to change the other, or the setting and the gain in use no longer agree. The box
// must be showing a rate when this runs, not the constant mode's level.
void IccECCouplingControlParamMain::writeRising()
{
    const double x = m_pMain->value();
    const T_FLOAT f = static_cast<T_FLOAT>(x);
    const T_FLOAT g = tovixEchocancRateFactor(x, m_ps);
    if (m_iKind == 0)
    {
        TovixAlgCoreFieldStore(&m_ps->fRisingTimConstCouplingdBperSecond, f);
        TovixAlgCoreFieldStore(&m_ps->fRisingTimConstCoupling, g);
    }
    else
    {
        TovixAlgCoreFieldStore(&m_ps->fRisingTimConstCouplingMicdBperSecond, f);
        TovixAlgCoreFieldStore(&m_ps->fRisingTimConstCouplingMic, g);
    }
}

// The sign of the entry is used as it stands: a decay needs a negative rate, and a positive one
// gives a gain above 1. At 0.01 s per frame, -20 dB/s becomes about 0.977.
void IccECCouplingControlParamMain::writeFalling()
{
    const double x = m_pFalling->value();
    const T_FLOAT f = static_cast<T_FLOAT>(x);
    const T_FLOAT g = tovixEchocancRateFactor(x, m_ps);
    if (m_iKind == 0)
    {
        TovixAlgCoreFieldStore(&m_ps->fFallingTimConstCouplingdBperSecond, f);
        TovixAlgCoreFieldStore(&m_ps->fFallingTimConstCoupling, g);
    }
    else
    {
        TovixAlgCoreFieldStore(&m_ps->fFallingTimConstCouplingMicdBperSecond, f);
        TovixAlgCoreFieldStore(&m_ps->fFallingTimConstCouplingMic, g);
    }
}

// Every filter of the kind: its own value when ticked, else the common one.
void IccECCouplingControlParamMain::writeConstant()
{
    // m_pMain must already show the constant level here, which is why the mode switch swaps its
    // value first. Each row is a post of its own, so one can be refused while others are taken.
    for (IccECCouplingControlparam* pRow : m_rows)
        pRow->writeVector(pRow->checkBox()->isChecked() ? pRow->spinBox()->value() : m_pMain->value());
}

void IccECCouplingControlParamMain::changedComboBoxUpdateMethod(int iIndex)
{
    // The swap writes through the steps below, once.
    const double v = m_pMain->value();
    // Without the block, setValue would run the value slot, which goes by the new mode, and the
    // same values would be written a second time below.
    const bool bWasBlocked = m_pMain->blockSignals(true);
    // One box serves both modes, and m_dParked keeps the value of the mode not shown. If the rate
    // is 6 and -10 is parked, switching to "Constant" shows -10 and parks 6; switching back
    // restores 6.
    m_pMain->setValue(m_dParked);
    m_pMain->blockSignals(bWasBlocked);
    m_dParked = v;
    T_BOOL* pbAdapt = m_iKind == 0 ? &m_ps->bAdaptiveCouplingLspMic : &m_ps->bAdaptiveCouplingMic;
    if (iIndex == 1)
    {
        m_pMainLabel->setText(tr("Set value (in dB)"));
        m_pFalling->hide();
        m_pFallingLabel->hide();
        for (IccECCouplingControlparam* pRow : m_rows)
        {
            pRow->checkBox()->show();
            pRow->spinBox()->show();
        }
        // The flag is cleared before the fixed factors are posted. In the other order a frame in
        // between could meet the new factors with adaptation still switched on.
        TovixAlgCoreFieldStore(pbAdapt, static_cast<T_BOOL>(0));
        writeConstant();
    }
    else if (iIndex == 0)
    {
        m_pMainLabel->setText(tr("Rising time const (dB/sec)"));
        for (IccECCouplingControlparam* pRow : m_rows)
        {
            pRow->checkBox()->hide();
            pRow->spinBox()->hide();
        }
        m_pFalling->show();
        m_pFallingLabel->show();
        // The rates are written again after the flag, so that both fields of each pair match what
        // the boxes now show.
        TovixAlgCoreFieldStore(pbAdapt, static_cast<T_BOOL>(1));
        writeRising();
        writeFalling();
    }
}

// The meaning of the box follows the mode: a rate at index 0, the common level at index 1. Ticked
// rows are passed over in constant mode because their own value takes precedence.
void IccECCouplingControlParamMain::valuechangedSpinBoxRisingOrConstant()
{
    if (m_pMode->currentIndex() == 0)
        writeRising();
    else if (m_pMode->currentIndex() == 1)
        for (IccECCouplingControlparam* pRow : m_rows)
            if (!pRow->checkBox()->isChecked())
                pRow->writeVector(m_pMain->value());
}

// No check of the mode is needed for user input, since this box is hidden while the constant mode
// is shown.
void IccECCouplingControlParamMain::valuechangedSpinBoxFalling()
{
    writeFalling();
}

// This is the same flag that the mode box writes, so the control used last decides.
void IccECCouplingControlParamMain::checkedCheckBoxLspandMic(bool bOn)
{
    TovixAlgCoreFieldStore(m_iKind == 0 ? &m_ps->bAdaptiveCouplingLspMic : &m_ps->bAdaptiveCouplingMic,
                           static_cast<T_BOOL>(bOn ? 1 : 0));
}

TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling(
    tTovixAlgCoreSpeechenhIccEchocanc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_echocanc_control_coupling.html")),
      m_ps(ps)
{
    QBoxLayout* pRow = nullptr;
    scrolledRow(this, &pRow, false);
    for (int k = 0; k < 2; ++k)
    {
        // The loop index is the kind handed down: 0 builds the loudspeaker-error group, 1 the
        // error group.
        m_apGroups[k] = new IccECCouplingControlParamMain(ps, k, this);
        pRow->addWidget(m_apGroups[k]->group());
    }

    QGroupBox* pRad = new QGroupBox(tr("Remote VAD"));
    QGridLayout* pRadGrid = new QGridLayout(pRad);
    m_apRad[0] = rangedBox(-40.0, 40.0);
    m_apRad[1] = rangedBox(0.0, 100.0);
    pRadGrid->addWidget(m_apRad[0], 0, 0);
    pRadGrid->addWidget(new QLabel(tr("Min. SNR in dB")), 0, 1);
    pRadGrid->addWidget(m_apRad[1], 1, 0);
    pRadGrid->addWidget(new QLabel(tr("Min. active subbands in %")), 1, 1);
    pRadGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 5, 3);
    // Connected before the values are set: a configured value outside the
    // box's range reaches the canceller as the limit the box shows (the
    // minimum-SNR vector at the next frame).
    connect(m_apRad[0], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::valuechangedSpinBoxRadMinSNRindB);
    connect(m_apRad[1], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::valuechangedSpinBoxRadMinActiveSubbandsInPercent);
    m_apRad[0]->setValue(ps->fRadMinSnrInDb);
    m_apRad[1]->setValue(ps->fRadMinActiveSubbandsInPercent);
    pRow->addWidget(pRad);

    // Pointer to a slot of this class, so that the table below can name the slot belonging to each
    // box.
    typedef void (TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::*tSlot)(double);
    struct tLocal
    {
        const char* pcLabel;
        float fValue;
        tSlot pSlot;
    };
    // Each entry ties a label to the configured value and to the slot that stores an edit. The
    // loop below connects by position, so an entry must keep the three together, and the table
    // length has to match the loop and m_apLocal.
    const tLocal aLocal[7] = {
        {"Max. distance in dB", ps->fMaxDistanceIndB,
         &TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::valuechangedLocalVADMaxDistance},
        {"Noise estimation constant in dB", ps->fNoiseEstConstantIndB,
         &TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::valuechangedLocalVADNoiseEstConstantIndB},
        {"Echo overestimation (no speech) in dB", ps->fEchoOverEstNoSpeechIndB,
         &TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::valuechangedLocalVADEchoOverEstNoSpeechIndBB},
        {"Echo overestimation (partial) in dB", ps->fEchoOverEstPartialIndB,
         &TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::valuechangedLocalVADEchoOverEstPartialIndB},
        {"Echo overestimation (full) in dB", ps->fEchoOverEstFullIndB,
         &TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::valuechangedLocalVADEchoOverEstFullIndB},
        {"Smooth constant delta in dB", ps->fSmoothConstDeltaIndB,
         &TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::valuechangedLocalVADSmoothConstDeltaIndB},
        {"Smooth constant wt in dB", ps->fSmoothConstWtIndB,
         &TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::valuechangedLocalVADSmoothConstWtIndB},
    };
    QGroupBox* pLocal = new QGroupBox(tr("Local VAD"));
    QGridLayout* pLocalGrid = new QGridLayout(pLocal);
    for (int i = 0; i < 7; ++i)
    {
        // Unlike the remote VAD boxes, these have their value set before they are connected, so
        // building writes nothing. A configured value outside 0 to 99.99 shows as the limit, while
        // the canceller keeps the configured one until the box is edited.
        m_apLocal[i] = plainBox(aLocal[i].fValue);
        pLocalGrid->addWidget(m_apLocal[i], i, 0);
        pLocalGrid->addWidget(new QLabel(tr(aLocal[i].pcLabel)), i, 1);
        connect(m_apLocal[i], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, aLocal[i].pSlot);
    }
    pLocalGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 9, 3);
    pRow->addWidget(pLocal);
}

void TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::valuechangedSpinBoxRadMinSNRindB(double x)
{
    // The dB value is stored at once as a plain field, while the linear threshold, about 2 for 6
    // dB, is posted because it fills a whole vector.
    TovixAlgCoreFieldStore(&m_ps->fRadMinSnrInDb, static_cast<T_FLOAT>(x));
    // The per-subband vector changes whole at the next frame.
    if (TovixAlgCoreSpeechenhIccEchocancPostRadMinSnr(m_ps, tovixEchocancLevelFactor(x)) != 0)
        TovixAlgCoreMessage("Echo cancellation: the minimum SNR was not taken (the canceller has not taken the "
                            "earlier changes yet).",
                            2);
}

void TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling::valuechangedSpinBoxRadMinActiveSubbandsInPercent(
    double x)
{
    // The percentage is stored next to the subband count derived from it, and the cast drops the
    // fraction: 50 % of 129 subbands is 64.5 and becomes 64. A small entry can therefore end at 0,
    // as 0.5 % of 129 does, while 100 % gives the full number.
    const T_FLOAT f = static_cast<T_FLOAT>(x);
    TovixAlgCoreFieldStore(&m_ps->fRadMinActiveSubbandsInPercent, f);
    TovixAlgCoreFieldStore(&m_ps->iRadMinActiveSubbands,
                           static_cast<T_INT>(f / 100.0f * static_cast<T_FLOAT>(m_ps->iNumSubbands)));
}

// Defines a slot that stores the entry in dB and its linear form, with the conversion as a
// parameter. Keeping both stores in one place means that no slot can update just one of the pair.
// The macro is undefined again after its last use.
#define TOVIX_ECHOCANC_DB_SLOT(Class, Slot, DbField, LinField, Conv)                        \
    void Class::Slot(double x)                                                              \
    {                                                                                       \
        TovixAlgCoreFieldStore(&m_ps->DbField, static_cast<T_FLOAT>(x));                    \
        TovixAlgCoreFieldStore(&m_ps->LinField, Conv(x));                                   \
    }

// The conversion differs between these slots: the distance, the noise constant and the three
// overestimations are levels, where 10 dB becomes about 3.16. The two smoothing constants use the
// smoothing conversion, where the same 10 becomes 0.1.
TOVIX_ECHOCANC_DB_SLOT(TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling, valuechangedLocalVADMaxDistance,
                       fMaxDistanceIndB, fMaxDistance, tovixEchocancLevelFactor)
TOVIX_ECHOCANC_DB_SLOT(TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling,
                       valuechangedLocalVADNoiseEstConstantIndB, fNoiseEstConstantIndB, fNoiseEstConstant,
                       tovixEchocancLevelFactor)
TOVIX_ECHOCANC_DB_SLOT(TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling,
                       valuechangedLocalVADEchoOverEstNoSpeechIndBB, fEchoOverEstNoSpeechIndB, fEchoOverEstNoSpeech,
                       tovixEchocancLevelFactor)
TOVIX_ECHOCANC_DB_SLOT(TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling,
                       valuechangedLocalVADEchoOverEstPartialIndB, fEchoOverEstPartialIndB, fEchoOverEstPartial,
                       tovixEchocancLevelFactor)
TOVIX_ECHOCANC_DB_SLOT(TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling,
                       valuechangedLocalVADEchoOverEstFullIndB, fEchoOverEstFullIndB, fEchoOverEstFull,
                       tovixEchocancLevelFactor)
TOVIX_ECHOCANC_DB_SLOT(TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling,
                       valuechangedLocalVADSmoothConstDeltaIndB, fSmoothConstDeltaIndB, fSmoothConstDelta,
                       tovixEchocancSmoothingFactor)
TOVIX_ECHOCANC_DB_SLOT(TabAlgoStructureTovixSpeechEnhIccEchocancControlCoupling,
                       valuechangedLocalVADSmoothConstWtIndB, fSmoothConstWtIndB, fSmoothConstWt,
                       tovixEchocancSmoothingFactor)

#undef TOVIX_ECHOCANC_DB_SLOT

// ------------------------------------------------------------ delay

TabAlgoStructureTovixSpeechEnhIccEchocancControlDelay::TabAlgoStructureTovixSpeechEnhIccEchocancControlDelay(
    tTovixAlgCoreSpeechenhIccEchocanc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_echocanc_control_delay.html"))
{
    // This page only displays: the three values are read while it is built and become label texts.
    // Nothing is connected and the pointer is not kept, so a later change in the canceller does
    // not appear here.
    QVBoxLayout* pColumn = new QVBoxLayout(this);
    QGroupBox* pGroup = new QGroupBox(tr("Delay estimation parameters"));
    pGroup->setFixedWidth(350);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    const char* const apcLabels[3] = {"Subband limit [Hz]:", "Delay smoothing constant [dB/s]:",
                                      "Decay constant [dB]:"};
    // Values and labels are matched by index, so both arrays have to keep the same order.
    const float afValues[3] = {ps->fSubbandLimitInHz, ps->fSmoothDelayIndBperSecond, ps->fDecayConstantIndB};
    for (int r = 0; r < 3; ++r)
    {
        pGrid->addWidget(new QLabel(tr(apcLabels[r])), r, 0);
        // Format 'g' with 6 significant digits drops trailing zeros, so 4000.0 reads "4000" and
        // 0.25 reads "0.25".
        m_apValues[r] = new QLabel(QString::number(double(afValues[r]), 'g', 6));
        m_apValues[r]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pGrid->addWidget(m_apValues[r], r, 1);
        pGrid->setRowMinimumHeight(r, 20);
    }
    pGrid->setColumnMinimumWidth(0, 20);
    pGrid->setColumnMinimumWidth(1, 20);
    // The box keeps its width; its texts take a smaller font where they
    // need more.
    fitTextsToWidth(pGroup);
    pColumn->addWidget(pGroup);
    pColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// ------------------------------------------------------------ enclosure dislocation

IccECEnclosureDislocation::IccECEnclosureDislocation(tTovixAlgCoreSpeechenhIccEchocanc* ps, int iKind,
                                                     QWidget* pParent)
    : QWidget(pParent), m_ps(ps), m_iKind(iKind)
{
    // Hidden because the page shows m_pGroup; this object only receives the signals and remembers
    // the chosen microphone.
    hide();
    const bool bSoft = iKind == KIND_SOFT;
    const bool bDiv = iKind == KIND_DIVERGENCE;
    // Both tables are indexed directly with iKind, so it must stay within 0 to 2 and the texts
    // must follow the order of the KIND_ values.
    static const char* const apcTitles[3] = {"Soft room change", "Hard room change", "Shadow filters divergence"};
    static const char* const apcReactions[3] = {"Inc coupling fact.:", "Reset coupling fact.:", "Copy filter coeff.:"};
    m_pGroup = new QGroupBox(tr(apcTitles[iKind]));
    QGridLayout* pGrid = new QGridLayout(m_pGroup);
    pGrid->setRowMinimumHeight(1, 10);

    // Values first, connections last: building writes nothing.
    m_pActive = new QCheckBox(tr("Active"));
    // The two-way choices here and below give the divergence kind the hard-change values. That has
    // no effect, because those boxes are hidden for this kind and their slots write nothing for
    // it.
    m_pActive->setChecked((bSoft ? ps->bActiveSoftRoomChangeDetection : ps->bActiveHardRoomChangeDetection) != 0);
    // The ratio is the one setting that all three kinds have, so here the choice is three-way.
    m_pRatio = plainBox(bSoft ? ps->fSoftEnclosureChangeConstIndB
                              : (bDiv ? ps->fShadowFiltersResetConstIndB : ps->fHardEnclosureChangeConstIndB),
                        0.0, 80.0);
    m_pIncrement = plainBox(bSoft ? ps->fSoftEnclosureChangeIncrement : ps->fHardEnclosureChangeIncrement);
    // A frame count shown in a box with decimals; the slot cuts an edited value back to a whole
    // number.
    m_pFrames = plainBox(bSoft ? ps->iSoftEnclosureNumFrames : ps->iHardEnclosureNumFrames);
    m_pThreshold = plainBox(bSoft ? ps->fSoftEnclosureThreshold : ps->fHardEnclosureThreshold);
    // The reaction differs by kind: a soft change raises the coupling factors at a rate in dB per
    // second, a hard change sets them back to an initial level in dB.
    m_pReaction = plainBox(bSoft ? ps->fSoftEnclosureChangeMultiplicativeIndBPerSecond : ps->fCouplingFactorsLspIniIndB);
    m_pMic = plainBox(ps->fCouplingFactorsMicIniIndB);
    // One entry per filter, with the references running fastest. mComboBoxReactnowValueChanged
    // relies on this order to find the microphone, so both have to change together.
    m_pFilter = new QComboBox();
    for (int m = 0; m < ps->iNumMics; ++m)
        for (int r = 0; r < ps->iNumRefs; ++r)
            m_pFilter->addItem(tr("Filter lsp. %1 to mic %2").arg(r).arg(m));
    m_pApply = new QPushButton(tr("Apply now"));

    QLabel* pIncLabel = new QLabel(tr("Delta increment"));
    QLabel* pFramesLabel = new QLabel(tr("Num. of frames"));
    QLabel* pThrLabel = new QLabel(tr("Detection threshold:"));
    QLabel* pMicLabel = new QLabel(tr("Mic (in dB)"));
    pGrid->addWidget(new QLabel(bDiv ? tr("Detection:") : tr("Estimation:")), 2, 0);
    pGrid->addWidget(m_pActive, 2, 1);
    pGrid->addWidget(m_pRatio, 3, 0);
    pGrid->addWidget(new QLabel(tr("Power ratio (in dB)")), 3, 1);
    pGrid->addWidget(m_pIncrement, 4, 0);
    pGrid->addWidget(pIncLabel, 4, 1);
    pGrid->addWidget(m_pFrames, 5, 0);
    pGrid->addWidget(pFramesLabel, 5, 1);
    pGrid->addWidget(pThrLabel, 6, 0);
    pGrid->addWidget(new QLabel(tr(apcReactions[iKind])), 6, 1);
    pGrid->addWidget(m_pThreshold, 7, 0);
    pGrid->addWidget(m_pReaction, 7, 1);
    pGrid->addWidget(pMicLabel, 10, 0);
    pGrid->addWidget(m_pMic, 10, 1);
    pGrid->addWidget(m_pFilter, 11, 0);
    pGrid->addWidget(m_pApply, 11, 1);
    // The divergence check has no switch, increment, frame count or threshold of its own, so just
    // the ratio, the filter choice and the button remain visible.
    if (bDiv)
        for (QWidget* p : {static_cast<QWidget*>(m_pActive), static_cast<QWidget*>(m_pIncrement),
                           static_cast<QWidget*>(pIncLabel), static_cast<QWidget*>(m_pFrames),
                           static_cast<QWidget*>(pFramesLabel), static_cast<QWidget*>(pThrLabel),
                           static_cast<QWidget*>(m_pThreshold), static_cast<QWidget*>(m_pReaction)})
            p->hide();
    // Only the hard reaction has a second level, the one for the error coupling, so its box is
    // shown for that kind alone.
    if (iKind != KIND_HARD)
    {
        pMicLabel->hide();
        m_pMic->hide();
        pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 12, 0);
    }

    // Selects the valueChanged overload that carries a double, once for all the spin boxes.
    const auto dChanged = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    connect(m_pRatio, dChanged, this, &IccECEnclosureDislocation::mSpinBoxConstantRatioValueChanged);
    connect(m_pIncrement, dChanged, this, &IccECEnclosureDislocation::mSpinBoxIncrementValueChanged);
    connect(m_pThreshold, dChanged, this, &IccECEnclosureDislocation::mSpinBoxThresholdValueChanged);
    connect(m_pReaction, dChanged, this, &IccECEnclosureDislocation::mSpinBoxReactionValueChanged);
    connect(m_pMic, dChanged, this, &IccECEnclosureDislocation::mSpinBoxReactionMicValueChanged);
    connect(m_pFrames, dChanged, this, &IccECEnclosureDislocation::mSpinBoxNumFramesValueChanged);
    // Connected after the entries were added, so the step from no entry to entry 0 does not reach
    // the slot. Until another entry is chosen, m_iMic keeps its initial value.
    connect(m_pFilter, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &IccECEnclosureDislocation::mComboBoxReactnowValueChanged);
    connect(m_pApply, &QPushButton::clicked, this, &IccECEnclosureDislocation::mPushButtonReactnowClicked);
    connect(m_pActive, &QCheckBox::toggled, this, &IccECEnclosureDislocation::mCheckBoxActiveToggled);
}

// The dB field is written with its linear value, so a configuration file
// written later keeps the edit.
void IccECEnclosureDislocation::mSpinBoxConstantRatioValueChanged(double x)
{
    // The entry becomes an amplitude factor, so 20 dB is stored as 10 beside the dB value. The
    // last branch needs no test of its own, as the divergence kind is the only one left.
    const T_FLOAT f = static_cast<T_FLOAT>(x);
    const T_FLOAT g = tovixEchocancLevelFactor(x);
    if (m_iKind == KIND_SOFT)
    {
        TovixAlgCoreFieldStore(&m_ps->fSoftEnclosureChangeConstIndB, f);
        TovixAlgCoreFieldStore(&m_ps->fSoftEnclosureChangeConst, g);
    }
    else if (m_iKind == KIND_HARD)
    {
        TovixAlgCoreFieldStore(&m_ps->fHardEnclosureChangeConstIndB, f);
        TovixAlgCoreFieldStore(&m_ps->fHardEnclosureChangeConst, g);
    }
    else
    {
        TovixAlgCoreFieldStore(&m_ps->fShadowFiltersResetConstIndB, f);
        TovixAlgCoreFieldStore(&m_ps->fShadowFiltersResetConst, g);
    }
}

// The increment has no dB form and is stored as entered. The divergence kind matches neither
// branch and leaves the canceller alone.
void IccECEnclosureDislocation::mSpinBoxIncrementValueChanged(double x)
{
    if (m_iKind == KIND_SOFT)
        TovixAlgCoreFieldStore(&m_ps->fSoftEnclosureChangeIncrement, static_cast<T_FLOAT>(x));
    else if (m_iKind == KIND_HARD)
        TovixAlgCoreFieldStore(&m_ps->fHardEnclosureChangeIncrement, static_cast<T_FLOAT>(x));
}

// Stored as entered, like the increment. This is a separate setting from the one derived from the
// frame count, which goes out as a post.
void IccECEnclosureDislocation::mSpinBoxThresholdValueChanged(double x)
{
    if (m_iKind == KIND_SOFT)
        TovixAlgCoreFieldStore(&m_ps->fSoftEnclosureThreshold, static_cast<T_FLOAT>(x));
    else if (m_iKind == KIND_HARD)
        TovixAlgCoreFieldStore(&m_ps->fHardEnclosureThreshold, static_cast<T_FLOAT>(x));
}

void IccECEnclosureDislocation::mSpinBoxReactionValueChanged(double x)
{
    const T_FLOAT f = static_cast<T_FLOAT>(x);
    if (m_iKind == KIND_SOFT)
    {
        // The canceller's own conversion of this dB/s value (a power-like
        // gain per frame), so a tab edit and a reload agree.
        const T_FLOAT g =
            std::pow(10.0f, f / 10.0f * static_cast<T_FLOAT>(m_ps->iFrameshift) / m_ps->fSampleRate);
        // The division by 10 makes this differ from tovixEchocancRateFactor, which divides by 20.
        // At 0.01 s per frame, 10 dB/s gives 10^0.01, about 1.023, here but only about 1.012
        // there, so the two must not be exchanged.
        TovixAlgCoreFieldStore(&m_ps->fSoftEnclosureChangeMultiplicativeIndBPerSecond, f);
        TovixAlgCoreFieldStore(&m_ps->fSoftEnclosureChangeMultiplicative, g);
    }
    else if (m_iKind == KIND_HARD)
    {
        // For a hard change the entry is a level and not a rate, hence the plain conversion: -20
        // dB would be 0.1 and 20 dB is 10, whatever the frame length.
        TovixAlgCoreFieldStore(&m_ps->fCouplingFactorsLspIniIndB, f);
        TovixAlgCoreFieldStore(&m_ps->fCouplingFactorsLspIni, tovixEchocancLevelFactor(x));
    }
}

void IccECEnclosureDislocation::mSpinBoxReactionMicValueChanged(double x)
{
    // The other kinds have no level for the error coupling and hide this box, so a call for them
    // is ignored.
    if (m_iKind != KIND_HARD)
        return;
    TovixAlgCoreFieldStore(&m_ps->fCouplingFactorsMicIniIndB, static_cast<T_FLOAT>(x));
    TovixAlgCoreFieldStore(&m_ps->fCouplingFactorsMicIni, tovixEchocancLevelFactor(x));
}

// Entries are microphone-major over the references.
void IccECEnclosureDislocation::mComboBoxReactnowValueChanged(int iEntry)
{
    // A combo box without a selection reports -1, and the division below needs at least one
    // reference.
    if (iEntry < 0 || m_ps->iNumRefs < 1)
        return;
    // Undoes the order in which the entries were added: with 3 references, entry 5 gives 5 / 3 =
    // 1, so microphone 1. The reference is dropped because a reaction is posted for a whole
    // microphone, which makes all entries of one microphone equivalent.
    const int iMic = iEntry / m_ps->iNumRefs;
    if (iMic < m_ps->iNumMics)
        m_iMic = iMic;
}

// Checks that the canceller has the data the reaction works on, then posts the reaction for the
// chosen microphone. The "Active" box is not consulted, so the button also works while detection
// is switched off.
void IccECEnclosureDislocation::mPushButtonReactnowClicked()
{
    const bool bCoupling = m_ps->ppfCouplingFactorsMic != nullptr && m_ps->pppfCouplingFactorsLspMic != nullptr;
    // The order of the tests matters: psNoiseestLocal is checked before its ppfSmoothedMag1 is
    // read, and the && chain stops at the first missing part.
    const bool bShadow = m_ps->bEnabledShadowFilters && m_ps->ppppcEstimatedFrequencyResponseShadowFitlers != nullptr &&
                         m_ps->psNoiseestLocal != nullptr && m_ps->psNoiseestLocal->ppfSmoothedMag1 != nullptr;
    // The starting value is just a placeholder; both paths that reach the post set the reaction
    // themselves.
    int iReaction = TOVIX_ECHOCANC_REACTION_SOFT;
    if (m_iKind == KIND_SOFT || m_iKind == KIND_HARD)
    {
        // The soft and the hard reaction change the coupling factors, so without both coupling
        // arrays there is nothing to post.
        if (!bCoupling)
        {
            TovixAlgCoreMessage("Echo cancellation: \"Apply now\" needs the coupling factors, which this canceller "
                                "does not have; nothing was changed.",
                                2);
            return;
        }
        iReaction = m_iKind == KIND_SOFT ? TOVIX_ECHOCANC_REACTION_SOFT : TOVIX_ECHOCANC_REACTION_HARD;
    }
    else
    {
        // The divergence reaction concerns the shadow filters and does not need the coupling
        // arrays, so it has a condition of its own.
        if (!bShadow)
        {
            TovixAlgCoreMessage("Echo cancellation: \"Apply now\" needs the shadow filters and the local noise "
                                "estimation, which this canceller does not have; nothing was changed.",
                                2);
            return;
        }
        iReaction = TOVIX_ECHOCANC_REACTION_SHADOW_RESTART;
    }
    // One post per press. After a refusal nothing stays queued here, so the user has to press
    // again.
    if (TovixAlgCoreSpeechenhIccEchocancPostReaction(m_ps, m_iMic, iReaction) != 0)
        TovixAlgCoreMessagef(2, "Echo cancellation: \"Apply now\" on microphone %d was not taken (the canceller has "
                                "not taken the earlier changes yet); press it again.", m_iMic);
}

// Switches the detection of this kind only, for all microphones. The divergence kind has no such
// flag, and its box is hidden.
void IccECEnclosureDislocation::mCheckBoxActiveToggled(bool bOn)
{
    const T_BOOL b = static_cast<T_BOOL>(bOn ? 1 : 0);
    if (m_iKind == KIND_SOFT)
        TovixAlgCoreFieldStore(&m_ps->bActiveSoftRoomChangeDetection, b);
    else if (m_iKind == KIND_HARD)
        TovixAlgCoreFieldStore(&m_ps->bActiveHardRoomChangeDetection, b);
}

// The frame count and its threshold change together at the next frame.
void IccECEnclosureDislocation::mSpinBoxNumFramesValueChanged(double x)
{
    // The divergence kind has no frame count, and without this return the call below would treat
    // it as a soft change.
    if (m_iKind == KIND_DIVERGENCE)
        return;
    // The second argument selects the hard (1) or soft (0) set. The cast drops the fraction, so
    // 7.9 posts 7, and going from 7.2 to 7.5 posts 7 again.
    if (TovixAlgCoreSpeechenhIccEchocancPostEnclosureFrames(m_ps, m_iKind == KIND_HARD ? 1 : 0,
                                                            static_cast<T_INT>(x)) != 0)
        TovixAlgCoreMessage("Echo cancellation: the number of frames was not taken (the canceller has not taken the "
                            "earlier changes yet).",
                            2);
}

TabAlgoStructureTovixSpeechEnhIccEchocancControlEnclosure::TabAlgoStructureTovixSpeechEnhIccEchocancControlEnclosure(
    tTovixAlgCoreSpeechenhIccEchocanc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_echocanc_control_enclosure.html"))
{
    QBoxLayout* pRow = nullptr;
    scrolledRow(this, &pRow, false);
    for (int k = 0; k < 3; ++k)
    {
        // The loop index is passed as the kind, which also fixes the order on the page: soft
        // change, hard change, divergence.
        m_apGroups[k] = new IccECEnclosureDislocation(ps, k, this);
        pRow->addWidget(m_apGroups[k]->group());
    }
}

// ------------------------------------------------------------ step sizes

IccECStepsizeControl::IccECStepsizeControl(tTovixAlgCoreSpeechenhIccEchocanc* ps, int iMic, int iRef, int iNumber,
                                           QWidget* pParent)
    : QWidget(pParent), m_ps(ps), m_iMic(iMic), m_iRef(iRef), m_iNumber(iNumber)
{
    // Again only the receiver of the signals; the page lays out the group box.
    hide();
    m_pGroup = new QGroupBox(tr("Loudspeaker %1 to mic %2").arg(iRef).arg(iMic));
    QGridLayout* pGrid = new QGridLayout(m_pGroup);
    pGrid->setRowMinimumHeight(1, 10);
    m_pMethod = new QComboBox();
    m_pMethod->addItem(tr("Adaptive"));
    // A fixed step size for the microphone's filters (the computation is
    // switched off while it is used).
    m_pMethod->addItem(tr("Fixed"));
    // Chosen before the connection is made, so building the group does not write the canceller's
    // computation flag.
    m_pMethod->setCurrentIndex(0);
    pGrid->addWidget(m_pMethod, 2, 0);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 1);
    // The range of 0 to 1 limits what can be posted as a step size, and the step of 0.01 is the
    // smallest change that two decimals can show.
    m_pValue = plainBox(0.0, 0.0, 1.0, 0.01);
    m_pValueLabel = new QLabel(tr("Set value"));
    pGrid->addWidget(m_pValue, 3, 0);
    pGrid->addWidget(m_pValueLabel, 3, 1);
    // Matches the "Adaptive" start, where there is no value to set; changedComboBoxUpdateMethod
    // shows both again for "Fixed".
    m_pValue->hide();
    m_pValueLabel->hide();
    connect(m_pMethod, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &IccECStepsizeControl::changedComboBoxUpdateMethod);
    connect(m_pValue, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &IccECStepsizeControl::valuechangedStepsize);
}

// The flag belongs to the whole canceller and not to one filter, so a choice in one group switches
// the step-size computation for all filters. The value itself is not posted here; that happens
// when the box is edited.
void IccECStepsizeControl::changedComboBoxUpdateMethod(int iIndex)
{
    if (iIndex == 0)
    {
        TovixAlgCoreFieldStore(&m_ps->bActiveStepsizeComp, static_cast<T_BOOL>(1));
        m_pValue->hide();
        m_pValueLabel->hide();
    }
    else if (iIndex == 1)
    {
        TovixAlgCoreFieldStore(&m_ps->bActiveStepsizeComp, static_cast<T_BOOL>(0));
        m_pValue->show();
        m_pValueLabel->show();
    }
}

// Step sizes are posted per microphone, without the reference. With 2 references, both groups of a
// microphone therefore act on the same filters, and the last value taken counts.
void IccECStepsizeControl::valuechangedStepsize(double x)
{
    if (TovixAlgCoreSpeechenhIccEchocancPostStepSizes(m_ps, m_iMic, static_cast<T_FLOAT>(x)) != 0)
        TovixAlgCoreMessagef(2, "Echo cancellation: the step sizes of microphone %d were not changed (the canceller "
                                "has not taken the earlier changes yet).", m_iMic);
}

TabAlgoStructureTovixSpeechEnhIccEchocancControlStepsize::TabAlgoStructureTovixSpeechEnhIccEchocancControlStepsize(
    tTovixAlgCoreSpeechenhIccEchocanc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_echocanc_control_stepsize.html"))
{
    QBoxLayout* pColumn = nullptr;
    // Vertical here, since the number of groups grows with microphones times references: 4
    // microphones and 2 references already give 8.
    scrolledRow(this, &pColumn, true);
    // Running number in microphone-major order, given to each group: with 2 references, microphone
    // 1 with reference 0 is number 2.
    int n = 0;
    for (int m = 0; m < ps->iNumMics; ++m)
        for (int r = 0; r < ps->iNumRefs; ++r, ++n)
        {
            IccECStepsizeControl* p = new IccECStepsizeControl(ps, m, r, n, this);
            pColumn->addWidget(p->group());
            m_groups.append(p);
        }
    // Takes up the spare height below the last group, so that a few groups stay together at the
    // top.
    pColumn->addStretch(1);
}
