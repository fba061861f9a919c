/*
 * Builds the page from a table of spin box rows and connects each box to a slot that stores its
 * value in the detection's structure. Several parameters are shown per second, in percent or in Hz
 * but used per frame, as a fraction or in bins. For these the constructor applies the inverse of
 * the slot's formula, so the two must be changed together. The box enumeration, the row table and
 * the slot array share one index order, which ties a box to its value and its slot.
 */
#include "gui/speechenh/icc/sigenh/instatdet_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "gui/speechenh/icc/sigenh/spin_rows.h"

namespace
{
typedef tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet tInstatdetTabInstat;

// A partially checked state matches neither branch and leaves the flag as it was.
void storeCheckState(T_BOOL* pbFlag, int iState)
{
    if (iState == Qt::Unchecked)
        TovixAlgCoreFieldStore(pbFlag, T_BOOL(0));
    else if (iState == Qt::Checked)
        TovixAlgCoreFieldStore(pbFlag, T_BOOL(1));
}

// Adds a stretching item in the row after the last one used, which pushes the controls to the top.
// It must be called once the group's rows are filled, because rowCount() decides where the item
// goes.
void addSpacer(QGridLayout* g)
{
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), g->rowCount(), 0);
}
}  // namespace

// The seat is fixed at construction: a later change of the selected row or position does not move
// this page to another seat. The selected seat and its detection must exist, as neither pointer is
// checked. The initialisers rely on m_iRow and m_iPos being declared before m_psInstat, since
// members are initialised in declaration order.
TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_combpf_instat_det.html")),
      m_psSigenh(psSigenh), m_iRow(psSigenh->iRowSelected), m_iPos(psSigenh->iPosSelected),
      m_psInstat(psSigenh->pppsCombpf[m_iRow][m_iPos]->psInstatdet)
{
    tInstatdetTabInstat* I = m_psInstat;
    // Held as doubles so that K / N in the table below is a fraction and not an integer division.
    const double R = I->iFrameshift, fs = I->fSampleRate, N = I->iFftSize, K = I->iNumSubbands;
    // Score units per frame that correspond to one percent of the score range per second. With
    // limits 0 and 100, a frameshift of 64 and 16000 Hz, a frame lasts 0.004 s and the factor is
    // 0.004; an increment of 50 %/s is then stored as 0.2 per frame.
    m_fScoreRateFactor = (I->fScoreUpperLimit - I->fScoreLowerLimit) *
                         (static_cast<T_FLOAT>(I->iFrameshift) / I->fSampleRate) / 100.0f;

    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QScrollArea* pArea = new QScrollArea(this);
    pArea->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pArea);
    QGridLayout* pMain = new QGridLayout(pInner);

    QGroupBox* pRef = new QGroupBox(tr("Reference generation"), pInner);
    QGroupBox* pEst = new QGroupBox(tr("Instationarity noise magnitude estimation"), pInner);
    QGroupBox* pDet = new QGroupBox(tr("Instationarity noise detection"), pInner);
    m_pWindGroup = new TovixGuiCheckableGroupBox(tr("Wind noise detection"), &I->bActiveWindNoiseEst, pInner);
    QGridLayout* gRef = new QGridLayout(pRef);
    QGridLayout* gEst = new QGridLayout(pEst);
    QGridLayout* gDet = new QGridLayout(pDet);
    QGridLayout* gWind = new QGridLayout(m_pWindGroup);

    // Becomes zero when both score limits are equal; the two rate rows then show 0 instead of
    // dividing by it.
    const double dScoreFactor = m_fScoreRateFactor;
    // The order here is that of the box enumeration, not of the screen: the comfort noise
    // extension comes before its threshold but sits one grid row below it. Smoothing is shown by
    // undoing its slot's formula: with 64 samples at 16000 Hz a stored 0.045 reads as about 100
    // dB/s. The comfort noise extension steps by one bin, 62.5 Hz for an FFT of 256 at 16000 Hz.
    // The low and high wind limits start out bounded by each other's current value.
    const tSigenhSpinRow specs[kNumBoxes] = {
        {m_pWindGroup, gWind, 0, "Psd smoothing time constant (dB/s)", 0, 1000, 10, I->fWindEstPsdSmoothConst},
        {m_pWindGroup, gWind, 1, "Psd norm speech threshold", 0, 1, 0.05, I->fWindEstPsdNormSpeechThreshold},
        {m_pWindGroup, gWind, 2, "Wind detect range low (Hz)", 0, I->fWindEstDetectRangeHighHz, 10,
         I->fWindEstDetectRangeLowHz},
        {m_pWindGroup, gWind, 3, "Wind detect range high (Hz)", I->fWindEstDetectRangeLowHz, fs / 2.0, 10,
         I->fWindEstDetectRangeHighHz},
        {m_pWindGroup, gWind, 4, "Wind detect threshold", 0, 1, 0.01, I->fWindEstDetectThreshold},
        {m_pWindGroup, gWind, 5, "Wind estimation weight", 0, 1, 0.05, I->fWindEstWeight},
        {pRef, gRef, 0, "Magnitude smoothing time constant (dB/s)", 5, 1000, 10,
         -20.0 * fs / R * std::log10(1.0 - double(I->fSmoothing))},
        {pRef, gRef, 3, "VAD minimum SNR (dB)", -50, 50, 0.5, I->fOffsetVadMinSNR},
        {pRef, gRef, 4, "VAD minimum SFR (dB)", -50, 50, 0.5, I->fOffsetVadMinSFR},
        {pRef, gRef, 5, "VAD active melbands (%)", 0, 100, 5, 100.0 * double(I->fOffsetVadActThreshold)},
        {pRef, gRef, 6, "Offset correction change (dB/s)", 0, 15, 0.1, double(I->fOffsetCorrChange) * fs / R},
        {pRef, gRef, 7, "Offset maximum correction (dB)", 0, 15, 0.1, I->fOffsetCorrMaxCorr},
        {pEst, gEst, 0, "Thres difference (dB)", 0, 50, 1, I->fThresholdDiff},
        {pEst, gEst, 4, "Extended comfort noise injection (Hz)", 0, K / N * fs, fs / N,
         double(I->iComfortNoiseExtension) * fs / N},
        {pEst, gEst, 3, "Threshold for comfort noise injection (dB)", -50, 50, 1, I->fComfortNoiseThreshold},
        {pDet, gDet, 0, "Detection threshold (dB)", 0, 50, 1, I->fInstatDetThreshold},
        {pDet, gDet, 1, "Score threshold", I->fScoreLowerLimit, I->fScoreUpperLimit, 1, I->fScoreThreshold},
        {pDet, gDet, 2, "Score increment (%/s)", 0, 9999, 5,
         dScoreFactor != 0.0 ? double(I->fScoreIncrement) / dScoreFactor : 0.0},
        {pDet, gDet, 3, "Score decrement (%/s)", 0, 9999, 5,
         dScoreFactor != 0.0 ? double(I->fScoreDecrement) / dScoreFactor : 0.0},
    };
    // Creates the boxes and fills m_apBoxes, which the connections below and the wind range slots
    // rely on.
    sigenhSpinRows(specs, m_apBoxes);
    // Row 1 stays empty as a gap and row 2 takes the check box, which is why this group's table
    // rows jump from 0 to 3. The estimation group does the same with its heading.
    gRef->setRowMinimumHeight(1, 10);
    m_pOffsetComp = new QCheckBox(tr("Offset compensation"), pRef);
    m_pOffsetComp->setChecked(I->bActiveOffsetCorr != 0);
    gRef->addWidget(m_pOffsetComp, 2, 0, 1, 2);
    addSpacer(gRef);
    gEst->setRowMinimumHeight(1, 10);
    gEst->addWidget(new QLabel(tr("Comfort noise settings"), pEst), 2, 0, 1, 3);
    addSpacer(gEst);
    addSpacer(gWind);

    // The reference and wind groups span both rows, with estimation above detection between them.
    // The stretching item in the spare row and column takes up the surplus space.
    pMain->addWidget(pRef, 0, 0, 2, 1);
    pMain->addWidget(pEst, 0, 1);
    pMain->addWidget(pDet, 1, 1);
    pMain->addWidget(m_pWindGroup, 0, 2, 2, 1);
    pMain->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 3);
    // The inner widget already has its layout at this point; Qt does not show the contents if the
    // layout is set after this call.
    pArea->setWidget(pInner);
    pOuter->addWidget(pArea);

    using T = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet;
    // Indexed like the table above. A new box needs its entry at the same place in the
    // enumeration, the table and this array; a list that is too short still compiles and leaves
    // null entries at the end.
    void (T::*const apfSlots[kNumBoxes])(double) = {
        &T::readSpinBoxWindEstPsdSmoothdBs,     &T::readSpinBoxPsdNormSpeechthreshold,
        &T::readSpinBoxWindNoiseDetectRangeLowHz, &T::readSpinBoxWindNoiseDetectRangeHighHz,
        &T::readSpinBoxWindDetectThreshold,     &T::readSpinBoxWindNoiseEstWeight,
        &T::readSpinBoxTimeConstSmooth,         &T::readSpinBoxOffsetCompVadMinSnr,
        &T::readSpinBoxOffsetCompVadMinSfr,     &T::readSpinBoxOffsetCompVadActThreshold,
        &T::readSpinBoxOffsetCompChange,        &T::readSpinBoxOffsetCompMaxCorr,
        &T::readSpinBoxThresDiffLog,            &T::readSpinBoxNeighboringMelbands,
        &T::readSpinBoxThresComfortNoise,       &T::readSpinBoxThresDet,
        &T::readSpinBoxScoreThreshold,          &T::readSpinBoxScoreInc,
        &T::readSpinBoxScoreDec};
    // QOverload picks the double version of valueChanged, because Qt 5 also has one that passes
    // text.
    for (int i = 0; i < kNumBoxes; ++i)
        connect(m_apBoxes[i], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, apfSlots[i]);
    connect(m_pOffsetComp, &QCheckBox::stateChanged, this, &T::readCheckBoxOffsetComp);
}

// Stores the rate as typed and the factor per frame derived from it. With 100 dB/s, a frameshift
// of 64 and 16000 Hz the exponent is -0.02 and the factor about 0.955; a rate of 0 gives 1, so
// nothing decays.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxWindEstPsdSmoothdBs(double x)
{
    tInstatdetTabInstat* I = m_psInstat;
    TovixAlgCoreFieldStore(&I->fWindEstPsdSmoothConst, static_cast<T_FLOAT>(x));
    TovixAlgCoreFieldStore(&I->fWindEstPsdSmoothDecay,
                           static_cast<T_FLOAT>(std::pow(10.0, -x / 20.0 * I->iFrameshift / I->fSampleRate)));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxPsdNormSpeechthreshold(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fWindEstPsdNormSpeechThreshold, static_cast<T_FLOAT>(x));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxWindNoiseDetectRangeLowHz(double x)
{
    // The bins follow the detection's rule (kept inside the K bins, low <=
    // high); the high box can no longer go below this value.
    TovixAlgCoreFieldStore(&m_psInstat->fWindEstDetectRangeLowHz, static_cast<T_FLOAT>(x));
    // Has to follow the store, as the bins are formed from the limits held in the structure.
    TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetUpdateWindRange(m_psInstat);
    // With limits at 200 and 800 Hz, raising the low one to 300 leaves the high box a range from
    // 300 Hz up to half the sample rate.
    m_apBoxes[kWindHighHz]->setMinimum(x);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxWindNoiseDetectRangeHighHz(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fWindEstDetectRangeHighHz, static_cast<T_FLOAT>(x));
    TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetUpdateWindRange(m_psInstat);
    // The counterpart of the low slot: lowering the high limit to 600 Hz lets the low box go no
    // further than 600.
    m_apBoxes[kWindLowHz]->setMaximum(x);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxWindDetectThreshold(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fWindEstDetectThreshold, static_cast<T_FLOAT>(x));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxWindNoiseEstWeight(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fWindEstWeight, static_cast<T_FLOAT>(x));
}

// Unlike the wind smoothing, the field holds one minus the decay per frame: 100 dB/s with 64
// samples at 16000 Hz gives about 0.045. The constructor's logarithm turns this back into dB/s.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxTimeConstSmooth(double x)
{
    tInstatdetTabInstat* I = m_psInstat;
    TovixAlgCoreFieldStore(&I->fSmoothingTimeConstant, static_cast<T_FLOAT>(x));
    TovixAlgCoreFieldStore(&I->fSmoothing,
                           static_cast<T_FLOAT>(1.0 - std::pow(10.0, -x / 20.0 * I->iFrameshift / I->fSampleRate)));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readCheckBoxOffsetComp(int iState)
{
    storeCheckState(&m_psInstat->bActiveOffsetCorr, iState);
}

// The level ratios and dB thresholds of this page are stored in dB as shown, with no conversion to
// linear values.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxOffsetCompVadMinSnr(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fOffsetVadMinSNR, static_cast<T_FLOAT>(x));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxOffsetCompVadMinSfr(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fOffsetVadMinSFR, static_cast<T_FLOAT>(x));
}

// Shown in percent, stored as a fraction: 40 becomes 0.4.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxOffsetCompVadActThreshold(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fOffsetVadActThreshold, static_cast<T_FLOAT>(x / 100.0));
}

// Turns dB per second into dB per frame: 6 dB/s with 64 samples at 16000 Hz is stored as 0.024.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxOffsetCompChange(double x)
{
    tInstatdetTabInstat* I = m_psInstat;
    TovixAlgCoreFieldStore(&I->fOffsetCorrChange,
                           static_cast<T_FLOAT>(x) * static_cast<T_FLOAT>(I->iFrameshift) / I->fSampleRate);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxOffsetCompMaxCorr(double x)
{
    tInstatdetTabInstat* I = m_psInstat;
    const T_FLOAT f = static_cast<T_FLOAT>(x);
    // Only a lower limit can leave offsets outside it, so raising the limit skips the pass over
    // microphones and mel bands. The comparison needs the old limit, which is still in the field
    // at this point.
    if (f < TovixAlgCoreFieldLoad(&I->fOffsetCorrMaxCorr))
        for (int m = 0; m < I->iNumMics; ++m)
            for (int b = 0; b < I->iNumMelBands; ++b)
            {
                T_FLOAT* pf = &I->ppfOffsetCorr[m][b];
                const T_FLOAT v = TovixAlgCoreFieldLoad(pf);
                // Only values beyond the new limit are written. Going from 10 to 6 dB turns 8 into
                // 6 and -7 into -6, while 3 is left untouched. The box allows no negative limit,
                // so -f is the lower bound.
                if (v > f)
                    TovixAlgCoreFieldStore(pf, f);
                else if (v < -f)
                    TovixAlgCoreFieldStore(pf, -f);
            }
    // Stored last: if it were written before the comparison above, the new value would be compared
    // with itself and the clamping would never run.
    TovixAlgCoreFieldStore(&I->fOffsetCorrMaxCorr, f);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxThresDiffLog(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fThresholdDiff, static_cast<T_FLOAT>(x));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxNeighboringMelbands(double x)
{
    tInstatdetTabInstat* I = m_psInstat;
    // Converts Hz to whole bins, rounding down: with an FFT of 256 at 16000 Hz a bin is 62.5 Hz,
    // so 250 Hz gives 4 and 200 Hz gives 3. The tiny addend keeps a quotient that falls just short
    // of a whole number through rounding from losing a bin.
    TovixAlgCoreFieldStore(&I->iComfortNoiseExtension,
                           static_cast<T_INT>(std::floor(double(I->iFftSize) * x / double(I->fSampleRate) + 1e-9)));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxThresComfortNoise(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fComfortNoiseThreshold, static_cast<T_FLOAT>(x));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxThresDet(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fInstatDetThreshold, static_cast<T_FLOAT>(x));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxScoreThreshold(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fScoreThreshold, static_cast<T_FLOAT>(x));
}

// The factor from the constructor converts percent of the score range per second into score units
// per frame; with equal score limits it is zero, and so is the stored step.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxScoreInc(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fScoreIncrement, static_cast<T_FLOAT>(x) * m_fScoreRateFactor);
}

// The decrement is stored as a magnitude, since its box starts at 0; it is not negated here.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::readSpinBoxScoreDec(double x)
{
    TovixAlgCoreFieldStore(&m_psInstat->fScoreDecrement, static_cast<T_FLOAT>(x) * m_fScoreRateFactor);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfInstatdet::handleUpdateRequest(QString qModulePath)
{
    (void)qModulePath.section(QLatin1Char('.'), 0, 0);
}
