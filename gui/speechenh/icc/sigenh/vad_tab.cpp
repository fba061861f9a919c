/*
 * Lets the user tune the voice activity detection while it runs, or replace its decision with a
 * seat chosen by hand. The constructor turns the stored bins, factors and counts into Hz, dB and
 * percent, fills the controls, and connects the slots last. Each slot converts back and stores the
 * result in the detection struct or in the noise estimators of all rows. A small helper object per
 * band keeps its two cutoff boxes and the bin range behind them consistent. Manual mode writes the
 * shared voice flags and disables the parameter groups.
 */
#include "gui/speechenh/icc/sigenh/vad_tab.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/noiseest_basic.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "core/speechenh/icc/sigenh/vad.h"
#include "gui/speechenh/icc/sigenh/spin_rows.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSigenhVad tVad;

// Decimals and range are set before the value, which Qt would otherwise round and clamp with the
// defaults.
QDoubleSpinBox* vadTabSpinBox(QWidget* pParent, int iDecimals, double dStep, double dMin, double dMax, double dValue)
{
    QDoubleSpinBox* p = new QDoubleSpinBox(pParent);
    p->setDecimals(iDecimals);
    p->setSingleStep(dStep);
    p->setRange(dMin, dMax);
    p->setValue(dValue);
    return p;
}

// The first row's basic noise estimation (null without rows of seats).
const tTovixAlgCoreCommonNoiseestBasic* firstNoiseEst(const tVad* V)
{
    for (int r = 0; r < V->iNumRows; ++r)
        if (V->ppsNoiseEst != nullptr && V->ppsNoiseEst[r] != nullptr)
            return V->ppsNoiseEst[r];
    return nullptr;
}
}  // namespace

// One table row per band. The object itself shows nothing and only carries the slots: it is hidden
// because it sits in no layout and would otherwise lie over the corner of its owner. The label and
// boxes belong to the widget that holds the grid.
WidgetCutoff::WidgetCutoff(QGridLayout* pGrid, int b, tVad* V, QWidget* pOwner)
    : QWidget(pOwner), m_psVad(V), m_iBand(b)
{
    hide();
    QWidget* pParent = pGrid->parentWidget();
    // Held as doubles so that none of the divisions below truncates. K subbands cover 0 to half
    // the sample rate: 16000 Hz and 256 subbands give 31.25 Hz per bin.
    const double fs = V->fSampleRate, N = V->iFftOrder, K = V->iNumSubbands;
    const double dHzPerBin = fs / 2.0 / K;
    m_pLabel = new QLabel(QStringLiteral("%1").arg(b), pParent);
    m_pLow = vadTabSpinBox(pParent, 0, fs / N, 0, K * fs / N, V->ppiFreqAccCutoffs[b][0] * dHzPerBin);
    m_pHigh = vadTabSpinBox(pParent, 0, fs / N, 0, K * fs / N, V->ppiFreqAccCutoffs[b][1] * dHzPerBin);
    // Grid row 1 holds the column headers, so band 0 starts at row 2.
    pGrid->addWidget(m_pLabel, b + 2, 0, Qt::AlignCenter);
    pGrid->addWidget(m_pLow, b + 2, 1);
    pGrid->addWidget(m_pHigh, b + 2, 2);
    connect(m_pLow, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &WidgetCutoff::readSpinBoxCutoffLow);
    connect(m_pHigh, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetCutoff::readSpinBoxCutoffHigh);
}

// Inverse of the Hz value shown at construction. Rounding to nearest is needed because the boxes
// show whole Hz: bin 10 lies at 312.5 Hz, and both 312 and 313 come back as 10, where truncation
// would turn 312 into 9.
int WidgetCutoff::binOf(double v) const
{
    return static_cast<int>(std::lround(v / double(m_psVad->fSampleRate) * 2.0 * m_psVad->iNumSubbands));
}

// The low cutoff is first held at or below the high one in Hz, then in bins, since two different
// frequencies can round to the same bin. The band runs from the first bin up to, but not
// including, the end bin.
void WidgetCutoff::readSpinBoxCutoffLow(double v)
{
    if (v > m_pHigh->value())
    {
        v = m_pHigh->value();
        m_pLow->setValue(v);  // comes back here with v, and stores it
        return;
    }
    const int K = m_psVad->iNumSubbands;
    const int iEnd = TovixAlgCoreFieldLoad(&m_psVad->ppiFreqAccCutoffs[m_iBand][1]);
    int iFirst = binOf(v);
    // At least one bin in the band, inside 0 .. K.
    if (iFirst > K - 1)
        iFirst = K - 1;
    // With 31.25 Hz per bin and both boxes at 1000 Hz, the end is 32 and the low cutoff also maps
    // to 32, so 31 is stored and the band keeps one bin. The check against 0 comes last, because
    // an end of 0 would give -1 here.
    if (iFirst >= iEnd)
        iFirst = iEnd - 1;
    if (iFirst < 0)
        iFirst = 0;
    TovixAlgCoreFieldStore(&m_psVad->ppiFreqAccCutoffs[m_iBand][0], iFirst);
}

// Mirror of the low slot, with the end bin pushed up instead of the first bin down. A value below
// the low box is replaced through setValue, which enters this slot again and stores the corrected
// one.
void WidgetCutoff::readSpinBoxCutoffHigh(double v)
{
    if (v < m_pLow->value())
    {
        v = m_pLow->value();
        m_pHigh->setValue(v);
        return;
    }
    const int K = m_psVad->iNumSubbands;
    const int iFirst = TovixAlgCoreFieldLoad(&m_psVad->ppiFreqAccCutoffs[m_iBand][0]);
    int iEnd = binOf(v);
    // If the first bin is 32 and the high box drops to 1000 Hz, the end would also be 32, so 33 is
    // stored. Capping at K still leaves one bin as long as the first is at most K - 1, which the
    // low slot ensures.
    if (iEnd <= iFirst)
        iEnd = iFirst + 1;
    if (iEnd > K)
        iEnd = K;
    TovixAlgCoreFieldStore(&m_psVad->ppiFreqAccCutoffs[m_iBand][1], iEnd);
}

// Requires psVad to be set. ppbVoiceActive may be null, in which case the manual group has no seat
// buttons; otherwise the flags must outlive the page, which keeps pointers to them.
TabAlgoStructureTovixSpeechEnhIccSigEnhVAD::TabAlgoStructureTovixSpeechEnhIccSigEnhVAD(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, T_BOOL** ppbVoiceActive, TovixWidget* pParentTovixWidget,
    QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_vad.html")),
      m_psSigenh(psSigenh), m_psVad(psSigenh->psVad), m_ppbVoiceActive(ppbVoiceActive)
{
    tVad* V = m_psVad;
    // F turns the log10 of a factor per frame into dB per second: 20 times the frame rate. At
    // 16000 Hz and a shift of 128 it is 2500, so an increase factor of 1.001 is shown as 1.09.
    const double fs = V->fSampleRate, R = V->iFrameshift, F = 20.0 * fs / R;
    const int B = V->iNumAccumulationBands;

    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QScrollArea* pArea = new QScrollArea(this);
    pArea->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pArea);
    QGridLayout* pMain = new QGridLayout(pInner);

    m_pBandGroup = new QGroupBox(tr("Noise estimation bands"), pInner);
    QGridLayout* gBand = new QGridLayout(m_pBandGroup);
    const char* const kHeaders[3] = {"Band", "Low cutoff (Hz)", "High cutoff (Hz)"};
    for (int c = 0; c < 3; ++c)
        gBand->addWidget(new QLabel(tr(kHeaders[c]), m_pBandGroup), 1, c, Qt::AlignCenter);
    for (int b = 0; b < B; ++b)
        m_bands.append(new WidgetCutoff(gBand, b, V, this));
    gBand->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), B + 3, 0);

    // The first row stands for all of them. The slots write one value to every row, so an edit
    // also levels rows that differed.
    const tTovixAlgCoreCommonNoiseestBasic* E = firstNoiseEst(V);
    // Without an estimator these stand for no change, 0 dB per second; the smoothing box then
    // shows its lower limit of 5.
    const double a = E != nullptr ? E->fSmoothingFactor : 0.0;
    const double u = E != nullptr ? E->fIncreaseFactor : 1.0;
    const double w = E != nullptr ? E->fDecreaseFactor : 1.0;
    m_pTimeGroup = new QGroupBox(tr("Noise estimation time constants"), pInner);
    QGridLayout* gTime = new QGridLayout(m_pTimeGroup);
    m_pDetectionGroup = new QGroupBox(tr("Detection parameters"), pInner);
    QGridLayout* gDet = new QGridLayout(m_pDetectionGroup);
    // The stored threshold is a count, and seats times bands is taken as 100 percent. With 2 seats
    // and 10 bands, a threshold of 5 gives 5 * 0.5 / 10 * 100 = 25.
    const double dThreshold = double(V->iVadThreshold) * double(V->fInvNumSeats) / B * 100.0;
    // The order must match the slot table further down, as both are indexed by box number. A
    // smoothing factor of 1 or a decrease factor of 0 has no finite dB value, so the upper limit
    // of the box is shown instead.
    const tSigenhSpinRow specs[kNumBoxes] = {
        {m_pTimeGroup, gTime, 1, "Magnitude smoothing (dB/sec)", 5, 1000, 1,
         a < 1.0 ? -std::log10(1.0 - a) * F : 1000.0},
        {m_pTimeGroup, gTime, 2, "Noise increment (dB/sec)", 0, 50, 0.1, std::log10(u) * F},
        {m_pTimeGroup, gTime, 3, "Noise decrement (dB/sec)", 0, 50, 0.1, w > 0.0 ? -std::log10(w) * F : 50.0},
        {m_pDetectionGroup, gDet, 1, "Minimum SNR (signal to noise ratio, dB)", -40, 40, 0.5,
         20.0 * std::log10(double(V->fMinimumSNRLin))},
        {m_pDetectionGroup, gDet, 2, "Minimum SIR (signal to interferer ratio, dB)", -40, 40, 0.5,
         20.0 * std::log10(double(V->fMinimumSIRLin))},
        {m_pDetectionGroup, gDet, 3, "Maximum noise normalization (dB)", 0, 40, 0.5, V->fNoiseMaxNormalization},
        {m_pDetectionGroup, gDet, 4, "VAD detection threshold (in %)", 0, 100, 2.5, dThreshold},
    };
    sigenhSpinRows(specs, m_apBoxes);
    gTime->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 2);
    gDet->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 2);

    m_pManualGroup = new QGroupBox(tr("Manual VAD"), pInner);
    m_pManualGroup->setCheckable(true);
    m_pManualGroup->setChecked(V->bManualVad != 0);
    // Its check box and title may need more room than the seats below them.
    keepMinimumWidth(m_pManualGroup, 0);
    QGridLayout* gMan = new QGridLayout(m_pManualGroup);
    const tTovixAlgCoreSpeechenhIccSigenh* ps = psSigenh;
    int iMaxSeats = 0;
    for (int r = 0; r < ps->iNumRows; ++r)
    {
        gMan->addWidget(new QLabel(tr("Row %1").arg(r), m_pManualGroup), r + 1, 0);
        // The widest row decides where the stretching spacer goes, one column past its last seat.
        iMaxSeats = ps->piNumTalkersPerRow[r] > iMaxSeats ? ps->piNumTalkersPerRow[r] : iMaxSeats;
    }
    for (int p = 0; ps->iNumRows > 0 && p < ps->piNumTalkersPerRow[0]; ++p)
    {
        gMan->addWidget(new QLabel(tr("Pos %1").arg(p), m_pManualGroup), 0, p + 1, Qt::AlignCenter);
        gMan->setColumnMinimumWidth(p + 1, 50);
    }
    if (m_ppbVoiceActive != nullptr)
        for (int r = 0; r < ps->iNumRows; ++r)
            for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
            {
                TovixGuiRadioButton* pButton =
                    new TovixGuiRadioButton(QString(), &m_ppbVoiceActive[r][p], m_pManualGroup);
                gMan->addWidget(pButton, r + 1, p + 1, Qt::AlignCenter);
                m_buttons.append(pButton);
                // Seat (0, 0), or the first seat there is when row 0 has none.
                if (m_pFirstButton == nullptr)
                {
                    // The flag is kept along with the button because readCheckBoxManualVad writes
                    // it directly.
                    m_pFirstButton = pButton;
                    m_pbFirstFlag = &m_ppbVoiceActive[r][p];
                }
            }
    gMan->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), ps->iNumRows + 1,
                  iMaxSeats + 1);
    if (m_pFirstButton != nullptr)
        m_pFirstButton->setChecked(true);

    pMain->addWidget(m_pBandGroup, 0, 0, 3, 1);
    pMain->addWidget(m_pTimeGroup, 0, 1, 2, 1);
    pMain->addWidget(m_pDetectionGroup, 2, 1);
    pMain->addWidget(m_pManualGroup, 0, 2, 3, 1);
    pMain->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 4);
    pArea->setWidget(pInner);
    pOuter->addWidget(pArea);
    // Groups of parameters the detection does not use in manual mode.
    const bool bManual = V->bManualVad != 0;
    m_pBandGroup->setEnabled(!bManual);
    m_pTimeGroup->setEnabled(!bManual);
    m_pDetectionGroup->setEnabled(!bManual);

    using T = TabAlgoStructureTovixSpeechEnhIccSigEnhVAD;
    // Connected after sigenhSpinRows has filled the boxes, so a value clamped or rounded for
    // display is not written back while the page is built.
    void (T::*const apfSlots[kNumBoxes])(double) = {&T::readSpinBoxMagSmoothing, &T::readSpinBoxNoiseInc,
                                                  &T::readSpinBoxNoiseDec,     &T::readSpinBoxMinSNR,
                                                  &T::readSpinBoxMinSIR,       &T::readSpinBoxMaxNorm,
                                                  &T::readSpinBoxVadThreshold};
    for (int i = 0; i < kNumBoxes; ++i)
        connect(m_apBoxes[i], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, apfSlots[i]);
    connect(m_pManualGroup, &QGroupBox::clicked, this, &T::readCheckBoxManualVad);
}

// Expands to a loop whose body is the block after the macro. The declaration inside the if makes E
// visible in that block and skips rows without an estimator.
#define TOVIX_VAD_EACH_ROW(E)                                                                   \
    for (int r = 0; r < m_psVad->iNumRows; ++r)                                                 \
        if (tTovixAlgCoreCommonNoiseestBasic* E = m_psVad->ppsNoiseEst != nullptr ? m_psVad->ppsNoiseEst[r] : nullptr)

// The box gives a rate in dB per second, the estimator needs a factor per frame. For 1000 with
// 0.008 s per frame, the exponent is -0.4 and the factor 1 - 0.398 = 0.602; the constructor
// inverts exactly this formula.
void TabAlgoStructureTovixSpeechEnhIccSigEnhVAD::readSpinBoxMagSmoothing(double x)
{
    const double dRate = double(m_psVad->iFrameshift) / double(m_psVad->fSampleRate);
    const T_FLOAT a = static_cast<T_FLOAT>(1.0 - std::pow(10.0, -x / 20.0 * dRate));
    TOVIX_VAD_EACH_ROW(E)
    {
        TovixAlgCoreFieldStore(&E->fSmoothingTimeCostantMagnitude, static_cast<T_FLOAT>(x));
        // Without the smoothing stage the factor stays 0.
        if (E->bSmoothedMagnitude)
            TovixAlgCoreFieldStore(&E->fSmoothingFactor, a);
    }
}

// The factor is at least 1, as the box starts at 0: 10 dB per second with 0.008 s per frame gives
// 10^0.004, about 1.0093.
void TabAlgoStructureTovixSpeechEnhIccSigEnhVAD::readSpinBoxNoiseInc(double x)
{
    const double dRate = double(m_psVad->iFrameshift) / double(m_psVad->fSampleRate);
    TOVIX_VAD_EACH_ROW(E)
    {
        TovixAlgCoreFieldStore(&E->fNoiseestIncrease, static_cast<T_FLOAT>(x));
        TovixAlgCoreFieldStore(&E->fIncreaseFactor, static_cast<T_FLOAT>(std::pow(10.0, x / 20.0 * dRate)));
    }
}

// The box holds a positive rate, so the sign is flipped to get a factor of at most 1: 10 dB per
// second gives about 0.9908 at 0.008 s per frame.
void TabAlgoStructureTovixSpeechEnhIccSigEnhVAD::readSpinBoxNoiseDec(double x)
{
    const double dRate = double(m_psVad->iFrameshift) / double(m_psVad->fSampleRate);
    TOVIX_VAD_EACH_ROW(E)
    {
        TovixAlgCoreFieldStore(&E->fNoiseestDecrease, static_cast<T_FLOAT>(x));
        TovixAlgCoreFieldStore(&E->fDecreaseFactor, static_cast<T_FLOAT>(std::pow(10.0, -x / 20.0 * dRate)));
    }
}
#undef TOVIX_VAD_EACH_ROW

// The dB value and its amplitude factor are stored as a pair: 6 dB becomes about 1.995. The
// constructor reads the linear one back.
void TabAlgoStructureTovixSpeechEnhIccSigEnhVAD::readSpinBoxMinSNR(double x)
{
    TovixAlgCoreFieldStore(&m_psVad->fMinimumSNR, static_cast<T_FLOAT>(x));
    TovixAlgCoreFieldStore(&m_psVad->fMinimumSNRLin, static_cast<T_FLOAT>(std::pow(10.0, x / 20.0)));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhVAD::readSpinBoxMinSIR(double x)
{
    TovixAlgCoreFieldStore(&m_psVad->fMinimumSIR, static_cast<T_FLOAT>(x));
    TovixAlgCoreFieldStore(&m_psVad->fMinimumSIRLin, static_cast<T_FLOAT>(std::pow(10.0, x / 20.0)));
}

// One limit serves both directions: 20 dB stores 10 as the upper factor and 0.1 as the lower. The
// box does not go below 0, so the lower factor cannot exceed the upper.
void TabAlgoStructureTovixSpeechEnhIccSigEnhVAD::readSpinBoxMaxNorm(double x)
{
    TovixAlgCoreFieldStore(&m_psVad->fNoiseMaxNormalization, static_cast<T_FLOAT>(x));
    TovixAlgCoreFieldStore(&m_psVad->fNormMaxLin, static_cast<T_FLOAT>(std::pow(10.0, x / 20.0)));
    TovixAlgCoreFieldStore(&m_psVad->fNormMinLin, static_cast<T_FLOAT>(std::pow(10.0, -x / 20.0)));
}

// The cast drops the fraction: 12.5 percent with 2 seats and 5 bands is 1.25 and is stored as 1.
// An inverse seat count of 0 is treated as no seats and gives a threshold of 0 instead of a
// division by zero.
void TabAlgoStructureTovixSpeechEnhIccSigEnhVAD::readSpinBoxVadThreshold(double x)
{
    const double dSeats = m_psVad->fInvNumSeats > 0.0f ? 1.0 / double(m_psVad->fInvNumSeats) : 0.0;
    TovixAlgCoreFieldStore(&m_psVad->iVadThreshold,
                           static_cast<T_INT>(x * dSeats * m_psVad->iNumAccumulationBands / 100.0));
}

// Entering manual mode starts from a known state: all flags are cleared, then the first seat is
// set. Leaving it does not clear the flags here.
void TabAlgoStructureTovixSpeechEnhIccSigEnhVAD::readCheckBoxManualVad(bool bChecked)
{
    TovixAlgCoreFieldStore(&m_psVad->bManualVad, T_BOOL(bChecked ? 1 : 0));
    if (bChecked && m_ppbVoiceActive != nullptr)
    {
        const tTovixAlgCoreSpeechenhIccSigenh* ps = m_psSigenh;
        for (int r = 0; r < ps->iNumRows; ++r)
            for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
                TovixAlgCoreFieldStore(&m_ppbVoiceActive[r][p], T_BOOL(0));
        // The pointer is null if there is no seat at all, and then no flag is set.
        if (m_pbFirstFlag != nullptr)
            TovixAlgCoreFieldStore(m_pbFirstFlag, T_BOOL(1));
    }
    // Done in both directions, so the selection is back at the first seat whenever the mode
    // changes.
    if (m_pFirstButton != nullptr)
        m_pFirstButton->setChecked(true);
    m_pBandGroup->setEnabled(!bChecked);
    m_pTimeGroup->setEnabled(!bChecked);
    m_pDetectionGroup->setEnabled(!bChecked);
}
