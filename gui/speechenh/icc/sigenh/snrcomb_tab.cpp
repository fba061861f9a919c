/*
 * Shows the tuning values of a running combiner as Qt controls and writes edits straight back into
 * its struct. The constructor converts stored factors to dB, percent or dB per second, and each
 * spin box slot applies the inverse conversion, so a change to one side needs the same change to
 * the other. Fields that exist in two forms, such as a dB value and its factor, are stored
 * together in one slot. Several controls also drive each other: the mode buttons read the
 * microphone list, the quality limits bound one another, and the weight box belongs to the mel
 * band selected. A second, empty page takes no values from the struct it is given.
 */
#include "gui/speechenh/icc/sigenh/snrcomb_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/common/mel_filterbank.h"
#include "core/common/noisered.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "core/speechenh/icc/sigenh/snrcomb.h"
#include "plotter/static_plot_vector.h"

namespace
{
// Placed one row and one column past the last widget of a grid, so it soaks up the spare room and
// keeps the controls packed at the top left. The layout that receives the item owns it.
QSpacerItem* spacer()
{
    return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The order of the calls matters: decimals come first because Qt rounds range and value to them,
// and the range precedes the value because the default range starts at 0 and would turn -10 into
// 0. A value outside the range is clamped in the box alone, since nothing is connected yet. The
// box has no parent until a layout adopts it.
QDoubleSpinBox* box(int iDecimals, double dStep, double dMin, double dMax, double dValue)
{
    QDoubleSpinBox* p = new QDoubleSpinBox();
    p->setDecimals(iDecimals);
    p->setSingleStep(dStep);
    p->setRange(dMin, dMax);
    p->setValue(dValue);
    return p;
}
} // namespace

// The chain from the selected seat down to psSnrcomb, and its psNoisered, is followed without null
// checks, so all of it must exist before the page is built. The pointer is fetched once; selecting
// another seat later does not redirect this page.
TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_combpf_miccomb_snrcomb.html")),
      m_ps(psSigenh->pppsCombpf[psSigenh->iRowSelected][psSigenh->iPosSelected]->psMiccomb->psSnrcomb)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* P = m_ps;
    tTovixAlgCoreCommonNoiseredFeedbackSupp* N = P->psNoisered;
    using T = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb;
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QScrollArea* pArea = new QScrollArea(this);
    pArea->setWidgetResizable(true);
    // With the controls held at a fixed width, the plot added later to the outer layout gets the
    // rest of the page.
    pArea->setFixedWidth(770);
    QWidget* pInner = new QWidget(pArea);
    QGridLayout* pMain = new QGridLayout(pInner);
    pArea->setWidget(pInner);
    pOuter->addWidget(pArea);

    // Mode control.
    QGroupBox* pMode = new QGroupBox(tr("Mode control"), pInner);
    QGridLayout* g = new QGridLayout(pMode);
    g->setColumnMinimumWidth(0, 10);
    g->setRowMinimumHeight(3, 10);
    m_pManual = new QRadioButton(tr("Manual switching"), pMode);
    m_pAutomatic = new QRadioButton(tr("Automatic switching"), pMode);
    m_pMicSelection = new QComboBox(pMode);
    m_pMicSelection->addItem(tr("Automatic"));
    for (int m = 0; m < P->iMicPerTalker; ++m)
        m_pMicSelection->addItem(tr("Mic %1").arg(m));
    // Entry 0 is the automatic choice, so microphone m sits at entry m + 1: active microphone 2
    // selects entry 3. This has to happen before the mode buttons are set below, because the
    // manual slot reads the current entry.
    m_pMicSelection->setCurrentIndex(P->iMethod == 1 ? 0 : P->iActiveMicPerTalker + 1);
    g->addWidget(m_pManual, 0, 0, 1, 2);
    g->addWidget(m_pMicSelection, 1, 1);
    g->addWidget(m_pAutomatic, 2, 0, 1, 2);
    // The activated signal comes from user choices alone, so setting the index in code does not
    // run readMicSelection.
    connect(m_pMicSelection, QOverload<int>::of(&QComboBox::activated), this, &T::readMicSelection);
    connect(m_pManual, &QRadioButton::toggled, this, &T::readRadioButtonSCModeManual);
    connect(m_pAutomatic, &QRadioButton::toggled, this, &T::readRadioButtonSCModeAuto);
    // The buttons are already connected here, so checking one runs its slot. That stores the mode
    // just read and also enables or disables the microphone list to match. With any other iMethod
    // both buttons stay unchecked.
    if (P->iMethod == 0)
        m_pManual->setChecked(true);
    else if (P->iMethod == 1)
        m_pAutomatic->setChecked(true);
    m_pBinReplacement = new QCheckBox(tr("Short-term bin replacement"), pMode);
    m_pBinReplacement->setChecked(P->bBinReplacement != 0);
    connect(m_pBinReplacement, &QCheckBox::stateChanged, this, &T::readCheckBoxBinReplacement);
    g->addWidget(m_pBinReplacement, 4, 0, 1, 2);
    m_pComfortNoiseScore = new TovixGuiSpinBox(&P->fComfortNoiseScore, TOVIX_SCALE_FLOAT, 0, 0.0f, 0.0f, 100.0f, 1.0f);
    {
        // Narrowing the range clamps what the box shows; the score itself is
        // not written by building the page.
        const QSignalBlocker blocker(m_pComfortNoiseScore);
        m_pComfortNoiseScore->setRange(P->fQualityMinSnr, P->fQualityMaxSnr);
        m_pComfortNoiseScore->setSingleStep(1.0);
    }
    m_pComfortNoiseScore->updateValue();
    g->addWidget(m_pComfortNoiseScore, 5, 0);
    g->addWidget(new QLabel(tr("Minimum required quality")), 5, 1);
    g->addItem(spacer(), 6, 2);

    // The spin boxes, each set before it is connected.
    struct Spec
    {
        int iDecimals;
        double dStep, dMin, dMax, dValue;
        void (T::*slot)(double);
    };
    // Smoothing and penalty are stored as dB per frame but shown as dB per second. At 16000 Hz
    // with a frame shift of 128 there are 125 frames per second, so a stored 0.04 is shown as 5.0.
    const double dFramesPerSecond = double(P->fSampleRate) / double(P->iFrameshift);
    // The rows must follow the order of the Box enum, because row i becomes m_apBoxes[i] and is
    // connected to the slot in the same row. Amplitude factors use 20 log10 and power factors 10
    // log10: an fActMinSnr of 2.0 is shown as 6.0 dB, an fOverest1 of 2.0 as 3.01 dB. The
    // remaining values are already in dB, percent or plain weights.
    const Spec specs[kNumBoxes] = {
        {1, 0.5, -10, 30, 20.0 * std::log10(double(P->fActMinSnr)), &T::readSpinBoxActivityMinSNR},
        {1, 2.5, 0, 100, P->fActThresholdSnr, &T::readSpinBoxActivityThresholdSNR},
        {2, 0.5, -20, 20, 10.0 * std::log10(double(N->fOverest1)), &T::readSpinBoxOverestNoise},
        {2, 0.5, -20, 20, 10.0 * std::log10(double(N->fOverest2)), &T::readSpinBoxOverestFeedback},
        {2, 0.5, -80, 0, 20.0 * std::log10(double(N->fSpectralFloor)), &T::readSpinBoxSpectralFloor},
        {1, 0.5, -10, 30, P->fQualityMinSnr, &T::readSpinBoxQualityMinSNR},
        {1, 0.5, -10, 30, P->fQualityMaxSnr, &T::readSpinBoxQualityMaxSNR},
        // A smoothing step is never negative.
        {1, 0.5, 0, 30, P->fScoreSmoothing * dFramesPerSecond, &T::readSpinBoxScoreSmoothing},
        {1, 0.5, 0, 30, P->fInstatPenalty * dFramesPerSecond, &T::readSpinBoxInstatPenalty},
        {1, 0.5, -10, 30, P->fHysteresisSnr, &T::readSpinBoxHysteresisSNR},
        {1, 0.1, 0, 1, P->iNumMelBands > 0 ? P->pfFeatureWeights[0] : 0.0f, &T::readSpinBoxWeight},
    };
    for (int i = 0; i < kNumBoxes; ++i)
    {
        const Spec& s = specs[i];
        m_apBoxes[i] = box(s.iDecimals, s.dStep, s.dMin, s.dMax, s.dValue);
        connect(m_apBoxes[i], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, s.slot);
    }
    // The two quality limits hold each other.
    m_apBoxes[kQualityMax]->setMinimum(P->fQualityMinSnr);
    // The slots are connected by now, so a limit that has to move a value also gets that value
    // stored. With a stored minimum of 10 and maximum of 5, the maximum box is lifted to 10 and
    // the struct follows before this line reads it.
    m_apBoxes[kQualityMin]->setMaximum(P->fQualityMaxSnr);

    QGroupBox* pVad = new QGroupBox(tr("Voice activity detection"), pInner);
    g = new QGridLayout(pVad);
    g->addWidget(new QLabel(tr("Minimum SNR (dB)")), 0, 0);
    g->addWidget(m_apBoxes[kActMinSnr], 0, 1);
    g->addWidget(new QLabel(tr("Percentage of active melbands")), 1, 0);
    g->addWidget(m_apBoxes[kActThreshold], 1, 1);
    g->addItem(spacer(), 2, 2);

    m_pNoiseFeedback = new QGroupBox(tr("Noise and feedback suppression"), pInner);
    m_pNoiseFeedback->setCheckable(true);
    // Unchecking a checkable group box also disables the boxes inside it, so the suppression
    // values can be edited only while suppression is on.
    m_pNoiseFeedback->setChecked(N->bActive != 0);
    connect(m_pNoiseFeedback, &QGroupBox::clicked, this, &T::readCheckBoxNoiseFeedbackRed);
    g = new QGridLayout(m_pNoiseFeedback);
    g->addWidget(m_apBoxes[kOverestNoise], 0, 0);
    g->addWidget(new QLabel(tr("Overestimation noise (dB)")), 0, 1);
    g->addWidget(m_apBoxes[kOverestFeedback], 1, 0);
    g->addWidget(new QLabel(tr("Overestimation feedback (dB)")), 1, 1);
    g->addWidget(m_apBoxes[kSpectralFloor], 2, 0);
    g->addWidget(new QLabel(tr("Spectral floor (dB)")), 2, 1);
    g->addItem(spacer(), 3, 3);

    QGroupBox* pQuality = new QGroupBox(tr("Quality measurement"), pInner);
    g = new QGridLayout(pQuality);
    g->setRowMinimumHeight(5, 10);
    const QString qualityLabels[5] = {tr("Quality minimum SNR (dB)"), tr("Quality maximum SNR (dB)"),
                                      tr("Quality smoothing (dB/sec)"), tr("Penalty (dB/sec)"),
                                      tr("Switching hysteresis (dB)")};
    // Relies on the five quality boxes being consecutive in the Box enum: r = 0 to 4 picks
    // kQualityMin, kQualityMax, kScoreSmoothing, kInstatPenalty and kHysteresis, in the order of
    // the labels.
    for (int r = 0; r < 5; ++r)
    {
        g->addWidget(m_apBoxes[kQualityMin + r], r, 0);
        g->addWidget(new QLabel(qualityLabels[r]), r, 1, 1, 2);
    }
    g->addWidget(new QLabel(tr("Feature weights")), 6, 0, 1, 2);
    m_pWeightSelection = new QComboBox(pQuality);
    for (int b = 0; b < P->iNumMelBands; ++b)
        m_pWeightSelection->addItem(tr("Mel band %1").arg(b));
    // Connected after the entries are added, because the first entry moves the index from -1 to 0
    // and would run the slot. The weight box already shows band 0 from the table above.
    connect(m_pWeightSelection, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &T::readComboBoxWeightSelection);
    g->addWidget(m_pWeightSelection, 7, 0, 1, 2);
    g->addWidget(m_apBoxes[kWeight], 7, 2);
    g->addItem(spacer(), 8, 3);

    pMain->addWidget(pMode, 1, 0);
    pMain->addWidget(m_pNoiseFeedback, 1, 1);
    pMain->addWidget(pVad, 2, 0, 1, 2);
    pMain->addWidget(pQuality, 1, 2, 2, 1);
    pMain->addItem(spacer(), 3, 3);
    createMelPlot(pOuter);
}

// Needs the outer layout to hold the scroll area already, so that the plot lands to its right.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::createMelPlot(QHBoxLayout* pOuter)
{
    // The filters of the even and of the odd mel bands, each band at its
    // place in the bins; drawn once.
    const tTovixAlgCoreCommonMelFilterbank* F = m_ps->psMelfb;
    // Besides the missing filterbank this rules out an empty one, for which m_even[0] and m_odd[L
    // - 1] below would be out of bounds.
    if (F == nullptr || F->iNumBins < 1)
        return;
    const int L = F->iNumBins;
    // The curves are members so that the pointers handed to the plot outlast this method. Bins
    // that no filter reaches stay at 0.
    m_even.assign(static_cast<size_t>(L), 0.0f);
    m_odd.assign(static_cast<size_t>(L), 0.0f);
    for (int i = 0; i < F->iNumMelBands; ++i)
    {
        // Values are assigned, not summed, so two bands sharing a bin in one array would overwrite
        // each other. Alternating between two arrays keeps the overlap of neighbouring bands
        // visible.
        std::vector<T_FLOAT>& w = i % 2 == 0 ? m_even : m_odd;
        for (int j = 0; j < F->piMelBandLengths[i]; ++j)
        {
            // The filter holds just its own stretch of bins, and the edge is its offset: band 3
            // with edge 10 and length 4 fills bins 10 to 13 of m_odd. Bins outside the array are
            // dropped.
            const int k = F->piMelBandEdges[i] + j;
            if (k >= 0 && k < L)
                w[static_cast<size_t>(k)] = F->ppfMelFilters[i][j];
        }
    }
    // The division is done in float, as an integer quotient would be 0 here. With 257 bins, an FFT
    // order of 512 and 16000 Hz the axis ends at 8031.25 Hz, one bin width past the last bin.
    const float fXmax = static_cast<float>(L) / static_cast<float>(m_ps->iFftOrder) * m_ps->fSampleRate;
    m_pMelPlot = new TovixStaticPlotVector(this, 0.0f, fXmax, L, 2, 0, false, true);
    // The small offset keeps the logarithm finite, so a weight of 0 gives -300 dB. If the first
    // even weight is 1, the top is 2 dB and the bottom at least -38 dB; a last odd weight of 0.1
    // raises the bottom to -30 dB.
    const float fTop = 20.0f * std::log10(m_even[0] + 1e-15f) + 2.0f;
    const float fBottom = std::max(fTop - 40.0f, 20.0f * std::log10(m_odd[static_cast<size_t>(L - 1)] + 1e-15f) - 10.0f);
    m_pMelPlot->showDataDB(0, m_even.data(), nullptr, 0.0f, 1.0f, L);
    m_pMelPlot->showDataDB(1, m_odd.data(), nullptr, 0.0f, 1.0f, L);
    m_pMelPlot->setXLabel(tr("Frequency in Hz"));
    m_pMelPlot->setYLabel(tr("Mel filter amplitude in dB"));
    m_pMelPlot->setDataLabel(0, tr("Even melbands"));
    m_pMelPlot->setDataLabel(1, tr("Odd melbands"));
    m_pMelPlot->setYLimits(fBottom, fTop, 0);
    m_pMelPlot->setDataLabelPosition(-1, 0.0f, 0.0f);
    pOuter->addWidget(m_pMelPlot);
}

// The toggled signal also fires when a button is unchecked, so a change of mode runs both slots.
// Qt unchecks the old button first, which leaves the slot of the newly checked one to write last.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readRadioButtonSCModeAuto()
{
    TovixAlgCoreFieldStore(&m_ps->iMethod, 1);
    m_pMicSelection->setEnabled(false);
}

// The list is enabled and its current entry applied at once, so the microphone shown takes effect
// without being picked again.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readRadioButtonSCModeManual()
{
    TovixAlgCoreFieldStore(&m_ps->iMethod, 0);
    m_pMicSelection->setEnabled(true);
    readMicSelection(m_pMicSelection->currentIndex());
}

// A partially checked state matches neither branch and leaves the field as it was.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readCheckBoxBinReplacement(int iAct)
{
    if (iAct == Qt::Unchecked)
        TovixAlgCoreFieldStore(&m_ps->bBinReplacement, T_BOOL(0));
    else if (iAct == Qt::Checked)
        TovixAlgCoreFieldStore(&m_ps->bBinReplacement, T_BOOL(1));
}

// Undoes the offset of the list: entry 3 stores microphone 2. An index of -1 or one past the last
// microphone changes nothing.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readMicSelection(int iSel)
{
    if (iSel > 0 && iSel <= m_ps->iMicPerTalker)
    {
        TovixAlgCoreFieldStore(&m_ps->iMethod, 0);
        TovixAlgCoreFieldStore(&m_ps->iActiveMicPerTalker, iSel - 1);
    }
    else if (iSel == 0)
        TovixAlgCoreFieldStore(&m_ps->iMethod, 1);
}

// Enabling applies the entry shown, while disabling leaves the mode and microphone in the struct
// untouched.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::enableComboBoxSelectMic(bool bEnable)
{
    m_pMicSelection->setEnabled(bEnable);
    if (bEnable)
        readMicSelection(m_pMicSelection->currentIndex());
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readCheckBoxNoiseFeedbackRed(bool bAct)
{
    TovixAlgCoreFieldStore(&m_ps->psNoisered->bActive, T_BOOL(bAct ? 1 : 0));
}

// Any state other than unchecked counts as on, including partially checked, unlike in
// readCheckBoxBinReplacement.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readCheckBoxNoiseRed(int iAct)
{
    TovixAlgCoreFieldStore(&m_ps->psNoisered->bTerm1, T_BOOL(iAct != 0 ? 1 : 0));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readCheckBoxFeedbackRed(int iAct)
{
    TovixAlgCoreFieldStore(&m_ps->psNoisered->bTerm2, T_BOOL(iAct != 0 ? 1 : 0));
}

// For -40 dB this stores an attenuation of 40 and a factor of 0.01.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readSpinBoxSpectralFloor(double dValue)
{
    tTovixAlgCoreCommonNoiseredFeedbackSupp* N = m_ps->psNoisered;
    // Stored as the maximum attenuation, a positive number of dB.
    TovixAlgCoreFieldStore(&N->fMaxAttenuationdB, static_cast<T_FLOAT>(-dValue));
    const T_FLOAT v = static_cast<T_FLOAT>(std::pow(10.0, dValue / 20.0));
    TovixAlgCoreFieldStore(&N->fSpectralFloor, v);
    // The floor is also held per subband, so the array has to follow the single value. One edit
    // overwrites any differences between the subbands.
    for (int k = 0; k < N->iNumSubbands; ++k)
        TovixAlgCoreFieldStore(&N->pfSpectralFloor[k], v);
}

// A power factor, hence the division by 10: 3 dB becomes about 1.995. The constructor derives the
// box from this factor and not from the dB field.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readSpinBoxOverestNoise(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->psNoisered->fOverest1dB, static_cast<T_FLOAT>(dValue));
    TovixAlgCoreFieldStore(&m_ps->psNoisered->fOverest1, static_cast<T_FLOAT>(std::pow(10.0, dValue / 10.0)));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readSpinBoxOverestFeedback(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->psNoisered->fOverest2dB, static_cast<T_FLOAT>(dValue));
    TovixAlgCoreFieldStore(&m_ps->psNoisered->fOverest2, static_cast<T_FLOAT>(std::pow(10.0, dValue / 10.0)));
}

// An amplitude factor, hence the division by 20: 6 dB becomes about 1.995.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readSpinBoxActivityMinSNR(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->fActMinSnr, static_cast<T_FLOAT>(std::pow(10.0, dValue / 20.0)));
}

// The percentage is also turned into a number of mel bands, which stays fractional: 12.5 percent
// of 20 bands is 2.5.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readSpinBoxActivityThresholdSNR(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->fActThresholdSnr, static_cast<T_FLOAT>(dValue));
    TovixAlgCoreFieldStore(&m_ps->fActThresholdBands, static_cast<T_FLOAT>(m_ps->iNumMelBands * (dValue / 100.0)));
}

// Moving the lower limit of the other box keeps the minimum from ending up above the maximum. The
// slot for the maximum does the reverse.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readSpinBoxQualityMinSNR(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->fQualityMinSnr, static_cast<T_FLOAT>(dValue));
    m_apBoxes[kQualityMax]->setMinimum(dValue);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readSpinBoxQualityMaxSNR(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->fQualityMaxSnr, static_cast<T_FLOAT>(dValue));
    m_apBoxes[kQualityMin]->setMaximum(dValue);
}

// Converts back to dB per frame: 5 dB per second at 16000 Hz and a shift of 128 is 128 * 5 / 16000
// = 0.04.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readSpinBoxScoreSmoothing(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->fScoreSmoothing,
                           static_cast<T_FLOAT>(m_ps->iFrameshift * dValue / double(m_ps->fSampleRate)));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readSpinBoxInstatPenalty(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->fInstatPenalty,
                           static_cast<T_FLOAT>(m_ps->iFrameshift * dValue / double(m_ps->fSampleRate)));
}

// The sign is flipped for the factor, so a positive hysteresis gives a value below 1: 3 dB becomes
// about 0.501, and -3 dB about 1.995.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readSpinBoxHysteresisSNR(double dValue)
{
    TovixAlgCoreFieldStore(&m_ps->fHysteresisSnr, static_cast<T_FLOAT>(dValue));
    TovixAlgCoreFieldStore(&m_ps->fHysteresisFactor, static_cast<T_FLOAT>(std::pow(10.0, -dValue / 10.0)));
}

// If the number shown changes, setValue runs readSpinBoxWeight. The list has already moved to
// iIndex by then, so that write goes to the newly selected band and not to the previous one.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readComboBoxWeightSelection(int iIndex)
{
    if (iIndex >= 0 && iIndex < m_ps->iNumMelBands)
        m_apBoxes[kWeight]->setValue(m_ps->pfFeatureWeights[iIndex]);
}

// The weight boxes are connected before the list is created, so band 0 stands in until it exists.
// With no mel bands the index is -1 and nothing is stored.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombSnrcomb::readSpinBoxWeight(double dValue)
{
    const int i = m_pWeightSelection != nullptr ? m_pWeightSelection->currentIndex() : 0;
    if (i >= 0 && i < m_ps->iNumMelBands)
    {
        TovixAlgCoreFieldStore(&m_ps->pfFeatureWeights[i], static_cast<T_FLOAT>(dValue));
        // Processing takes the whole new set at its next frame.
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombCommitFeatureWeights(m_ps);
    }
}

// The first parameter is unnamed because nothing is read from it; it keeps the signature in line
// with the combiner page.
TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombResinterfest::
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombResinterfest(tTovixAlgCoreSpeechenhIccSigenh*,
                                                                     TovixWidget* pParentTovixWidget,
                                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_combpf_miccomb_res_interfest.html"))
{
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QScrollArea* pArea = new QScrollArea(this);
    pArea->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pArea);
    // The constructor installs the grid on pInner, which then owns it, so no pointer is kept.
    new QGridLayout(pInner);
    pArea->setWidget(pInner);
    pOuter->addWidget(pArea);
}

// The base class handler is not called either.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfMiccombResinterfest::mouseDoubleClickEvent(QMouseEvent*) {}
