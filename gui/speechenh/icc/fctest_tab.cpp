/*
 * Builds the Qt page that runs the feedback-cancellation test and turns its edits into writes to
 * the test's struct. The start and stop buttons only request another value of the shared iState by
 * compare-and-exchange; the work tied to a state is done elsewhere, except in stopProcessing,
 * which runs the end of a measurement itself. Most settings go straight into fields of the struct,
 * while noise level and step size are also passed to the noise generator and the canceller during
 * a measurement. The constructor must work out the lag and subband units before it builds the
 * groups, since their labels use them. updateStatus turns the state back into a status text and
 * enabled buttons.
 */
#include "gui/speechenh/icc/fctest_tab.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTime>

#include <cmath>
#include <initializer_list>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/fctest.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/splittereq/decorr.h"
#include "core/speechenh/icc/splittereq/decorr_noisegen.h"
#include "core/speechenh/icc/splittereq/splittereq.h"

namespace
{

// Held while the page writes into the running measurement's parts; the
// test's process acts on none of its states while the state holds it.
const T_INT kStateGuiWriting = FCTEST_MEASURING | 0x1000;

// Moves the state to iTo when it holds one of the given states; false when
// it holds another (also after a move by the processing thread).
bool requestState(T_INT* piState, std::initializer_list<T_INT> from, T_INT iTo)
{
    // A failed exchange means that another thread moved the state after the load, so the new value
    // is checked again. With {FCTEST_INACTIVE, FCTEST_TESTING} allowed, a move from the first to
    // the second in between costs one more pass and then succeeds; a move to a state not in the
    // list ends with false.
    for (;;)
    {
        T_INT iNow = __atomic_load_n(piState, __ATOMIC_ACQUIRE);
        bool bAllowed = false;
        for (T_INT f : from)
            bAllowed = bAllowed || f == iNow;
        if (!bAllowed)
            return false;
        // Exchanging against the value just checked keeps a concurrent move from being
        // overwritten. The release half makes earlier writes visible to a thread that reads the
        // new state with acquire.
        if (__atomic_compare_exchange_n(piState, &iNow, iTo, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return true;
    }
}

// Runs write() only while a measurement runs, with the state held so that
// the measurement's end (which restores the overridden settings) cannot run
// in between.  A move the core made meanwhile (its measure timer) stays.
template <typename F>
void writeWhileMeasuring(T_INT* piState, F write)
{
    // There is one attempt and no waiting: in any other state write() is not run at all.
    if (!requestState(piState, {FCTEST_MEASURING}, kStateGuiWriting))
        return;
    write();
    // The release half of this exchange publishes what write() stored before the state reads as
    // measuring again.
    requestState(piState, {kStateGuiWriting}, FCTEST_MEASURING);
}

tTovixAlgCoreSpeechenhIccSplitterEqDecorr* decorrelation(const tTovixAlgCoreSpeechenhIcc* psIcc)
{
    // The enable flag is tested as well as the pointers, so a disabled decorrelation counts as
    // absent. The result can still be null, and callers have to test it.
    if (psIcc == nullptr || psIcc->psSplitterEq == nullptr || !psIcc->psSplitterEq->bEnabledDecorrelation)
        return nullptr;
    return psIcc->psSplitterEq->psDecorr;
}

// Row iChannel of the spectrum of a source type, null when it does not
// exist.
tTovixAlgCoreComplex* sourceRow(const tTovixAlgCoreSpeechenhIcc* psIcc, int iType, int iChannel)
{
    // Only the lower bound can be checked here; the upper one depends on the type and is tested at
    // the end.
    if (psIcc == nullptr || iChannel < 0)
        return nullptr;
    tTovixAlgCoreComplex** ppc = nullptr;
    // Holds for all loudspeaker types; only the microphone case replaces it.
    int iRows = psIcc->iNumLspOut;
    const tTovixAlgCoreSpeechenhIccSplitterEqDecorr* d = decorrelation(psIcc);
    switch (iType)
    {
    case 0:
        ppc = psIcc->ppcLspOutSpec;
        break;
    case 1:
        ppc = psIcc->ppcLspOutUncorrSpec;
        break;
    case 2:
        // Needs the splitter equaliser but not the decorrelation, so it tests psSplitterEq itself
        // and works with decorrelation switched off, unlike types 3 to 5.
        ppc = psIcc->psSplitterEq != nullptr ? psIcc->psSplitterEq->ppcSplitterEqLspInternal : nullptr;
        break;
    case 3:
        ppc = d != nullptr ? d->ppcDecorrFreqshiftOut : nullptr;
        break;
    case 4:
        ppc = d != nullptr ? d->ppcDecorrNonlinOut : nullptr;
        break;
    case 5:
        ppc = d != nullptr ? d->ppcDecorrNoiseOut : nullptr;
        break;
    case 6:
        ppc = psIcc->ppcMicInSpec;
        iRows = psIcc->iNumMicInternal;
        break;
    default:
        return nullptr;
    }
    // Covers a missing table and a channel beyond the last row alike. With two loudspeakers, type
    // 0 and channel 2 give 2 < 2, which is false, so the result is null.
    return ppc != nullptr && iChannel < iRows ? ppc[iChannel] : nullptr;
}

QLabel* label(const QString& qText, QWidget* pParent)
{
    return new QLabel(qText, pParent);
}

}  // namespace

// ------------------------------------------------------------ MSC source

ComboBoxMscSource::ComboBoxMscSource(int iMscChannel, int iMscSource, const tTovixAlgCoreSpeechenhIcc* psIcc,
                                     QWidget* pParent)
    : QComboBox(pParent), m_iMscChannel(iMscChannel), m_iMscSource(iMscSource)
{
    // The position of a text is the type number that sourceRow switches on, so a change of order
    // here needs the same change there.
    static const char* const kTexts[] = {"Loudspeaker %1",
                                         "Loudspeaker %1 (uncorrelated part)",
                                         "Loudspeaker %1 (before decorrelation)",
                                         "Loudspeaker %1 (after decorrelation frequency shift)",
                                         "Loudspeaker %1 (after decorrelation by non-linearity)",
                                         "Loudspeaker %1 (noise injection decorrelation signal)",
                                         "Microphone %1"};
    // psIcc is used without a test, so it must be valid for each box built. Entries depend on the
    // channel counts alone; one whose spectrum does not exist is still listed, and choosing it
    // changes nothing because setMscSource drops a null row.
    for (int iType = 0; iType < 7; ++iType)
    {
        // The microphone spectra hold the internal microphones only.
        const int n = iType == 6 ? psIcc->iNumMicInternal : psIcc->iNumLspOut;
        // Type and channel are packed into one number as the item's data: microphone 1 becomes 6 *
        // 1000 + 1 = 6001. This can be undone only while channel numbers stay below 1000.
        for (int c = 0; c < n; ++c)
            addItem(tr(kTexts[iType]).arg(c), iType * 1000 + c);
    }
    // Connected after the filling, because Qt selects the first item added to an empty box and
    // signals it. Building the box therefore emits no setMscSource and leaves the test's source
    // pointers alone.
    connect(this, SIGNAL(currentIndexChanged(int)), this, SLOT(mscSourceChanged(int)));
}

void ComboBoxMscSource::mscSourceChanged(int iIdx)
{
    // Unpacks the item data: 3001 gives channel 3001 % 1000 = 1 and type (3001 - 1) / 1000 = 3.
    const int iCode = itemData(iIdx).toInt();
    const int iChannel = iCode % 1000;
    const int iType = (iCode - iChannel) / 1000;
    emit setMscSource(m_iMscChannel, m_iMscSource, iType, iChannel);
}

// ------------------------------------------------------------------ tab

TabAlgoStructureTovixSpeechEnhIccFcTest::TabAlgoStructureTovixSpeechEnhIccFcTest(
    tTovixAlgCoreSpeechenhIccFctest* psFctest, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_feedback_canc_test.html")),
      m_ps(psFctest)
{
    // The test struct and its canceller must both exist by now, as neither is tested.
    const tTovixAlgCoreSpeechenhIccFeedbcanc* fc = m_ps->psFeedbackCanceller;
    // One filter lag spans iImpRespSubsamplingFactor frames. With factor 2, a frameshift of 128
    // and 16000 Hz this is 2 * 128 * 1000 / 16000 = 16 ms. Without a positive sample rate the
    // division is skipped and the member keeps its initial value.
    if (m_ps->fSampleRate > 0.0f)
        m_dMsPerLag = double(fc->iImpRespSubsamplingFactor) * m_ps->iFrameshift * 1000.0 / m_ps->fSampleRate;
    // Spacing of the subbands: 16000 Hz and an FFT size of 256 give 62.5 Hz. A size of zero would
    // divide by zero, hence the test.
    if (fc->iFftSize > 0)
        m_dHzPerSubband = double(m_ps->fSampleRate) / fc->iFftSize;

    auto* pLayout = new QHBoxLayout(this);
    auto* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pLayout->addWidget(pScroll);
    auto* pContent = new QWidget(pScroll);
    auto* pGrid = new QGridLayout(pContent);
    m_pStatus = label(tr("Current status: main processing stopped"), pContent);
    m_pReference = label(tr("No reference frequency response measured"), pContent);
    pGrid->addWidget(m_pStatus, 0, 0, 1, 2);
    pGrid->addWidget(m_pReference, 1, 0, 1, 2);
    // The groups are created without a parent; adding them to the grid hands them to pContent,
    // which then owns them.
    QGroupBox* pMeasure = buildMeasurementGroup();
    QGroupBox* pCompare = buildComparisonGroup();
    QGroupBox* pMsc = buildMscGroup();
    pGrid->addWidget(pMeasure, 2, 0);
    pGrid->addWidget(pCompare, 2, 1);
    pGrid->addWidget(pMsc, 2, 2);
    // The expanding spacer lies outside the used rows and columns and takes the spare room, so the
    // groups stay together at the top left.
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 3);
    pScroll->setWidget(pContent);
}

QGroupBox* TabAlgoStructureTovixSpeechEnhIccFcTest::buildMeasurementGroup()
{
    tTovixAlgCoreSpeechenhIccFctest* ps = m_ps;
    auto* pGroup = new QGroupBox(tr("Measurement of reference"));
    auto* g = new QGridLayout(pGroup);
    g->setRowMinimumHeight(0, 10);
    g->setRowMinimumHeight(6, 10);
    m_pStartMeasure = new QPushButton(tr("Start"), pGroup);
    m_pStopMeasure = new QPushButton(tr("Stop"), pGroup);
    // Both buttons stay disabled until updateStatus finds the processing running and a state that
    // allows them.
    m_pStartMeasure->setEnabled(false);
    m_pStopMeasure->setEnabled(false);
    connect(m_pStartMeasure, SIGNAL(clicked()), this, SLOT(pushButtonStartMeasureClicked()));
    connect(m_pStopMeasure, SIGNAL(clicked()), this, SLOT(pushButtonStopMeasureClicked()));
    g->addWidget(m_pStartMeasure, 1, 0);
    g->addWidget(m_pStopMeasure, 1, 1, 1, 2);
    g->addWidget(new TovixGuiCheckBox(tr("Auto start"), &ps->bAutoStartMeasure, pGroup), 2, 0);
    g->addWidget(new TovixGuiCheckBox(tr("Use timer"), &ps->bUseMeasureTimer, pGroup), 3, 0);
    auto* pDuration = new TovixGuiSpinBox(&ps->fMeasureDuration, TOVIX_SCALE_FLOAT, ps->iFrameshift, ps->fSampleRate,
                                          0.0f, 60000.0f, 5.0f);
    pDuration->setDecimals(2);
    g->addWidget(pDuration, 3, 1);
    g->addWidget(label(tr("ms"), pGroup), 3, 2);
    m_pNoiseGain = new TovixGuiSpinBox(&ps->fMeasureNoiseGain, TOVIX_SCALE_AMPLITUDE_DB, ps->iFrameshift,
                                       ps->fSampleRate, -100.0f, 100.0f, 1.0f);
    m_pNoiseGain->setDecimals(2);
    // The box is bound to the test's own field; this second path carries the same edit to the
    // noise generator of a measurement already running.
    connect(m_pNoiseGain, SIGNAL(valueChanged(double)), this, SLOT(spinBoxNoiseGainChanged(double)));
    g->addWidget(m_pNoiseGain, 4, 0);
    g->addWidget(label(tr("Fixed noise level (dB)"), pGroup), 4, 1, 1, 2);
    g->addWidget(new TovixGuiCheckBox(tr("Fixed step size"), &ps->bMeasureUseFixedStepSize, pGroup), 5, 0);
    m_pStepSize = new TovixGuiSpinBox(&ps->fMeasureFixedStepSize, TOVIX_SCALE_FLOAT, ps->iFrameshift, ps->fSampleRate,
                                      0.0f, 1.0f, 0.1f);
    m_pStepSize->setDecimals(2);
    // As for the noise level: the bound field holds the setting, and the slot passes an edit on to
    // the canceller during a measurement.
    connect(m_pStepSize, SIGNAL(valueChanged(double)), this, SLOT(spinBoxStepSizeChanged(double)));
    g->addWidget(m_pStepSize, 5, 1);
    g->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 7, 4);
    return pGroup;
}

QGroupBox* TabAlgoStructureTovixSpeechEnhIccFcTest::buildComparisonGroup()
{
    tTovixAlgCoreSpeechenhIccFctest* ps = m_ps;
    auto* pGroup = new QGroupBox(tr("Comparison to reference"));
    auto* g = new QGridLayout(pGroup);
    for (int r : {0, 3, 6})
        g->setRowMinimumHeight(r, 10);
    m_pStartTest = new QPushButton(tr("Start"), pGroup);
    m_pStopTest = new QPushButton(tr("Stop"), pGroup);
    m_pStartTest->setEnabled(false);
    m_pStopTest->setEnabled(false);
    connect(m_pStartTest, SIGNAL(clicked()), this, SLOT(pushButtonStartTestClicked()));
    connect(m_pStopTest, SIGNAL(clicked()), this, SLOT(pushButtonStopTestClicked()));
    g->addWidget(m_pStartTest, 1, 0);
    g->addWidget(m_pStopTest, 1, 1);
    g->addWidget(new TovixGuiCheckBox(tr("Auto start"), &ps->bAutoStartComparison, pGroup), 2, 0);
    auto* pReset = new QPushButton(tr("Reset feedback cancelation module"), pGroup);
    connect(pReset, SIGNAL(clicked()), this, SLOT(pushButtonResetFreqRespClicked()));
    g->addWidget(pReset, 4, 0, 1, 2);
    g->addWidget(new TovixGuiCheckBox(tr("Reset after reference measurement"),
                                      &ps->bAutoResetFrequencyResponseAfterMeasurement, pGroup),
                 5, 0, 1, 2);
    g->addWidget(label(tr("Range for error measure computation:"), pGroup), 7, 0, 1, 3);

    // The range controls: column heads, one row per range, unit labels.
    auto* pRange = new QWidget(pGroup);
    auto* r = new QGridLayout(pRange);
    r->setContentsMargins(0, 0, 0, 0);
    r->addWidget(label(tr("Minimum"), pRange), 0, 1);
    r->addWidget(label(tr("Maximum"), pRange), 0, 3);
    r->addWidget(label(tr("Filter lag"), pRange), 1, 0);
    r->addWidget(label(tr("Subband"), pRange), 2, 0);
    // The limits 0 and 100 are only starting values for all four boxes. The outer limits are
    // replaced below, and the inner ones by the slots called at the end of this method.
    auto box = [&](int* pi) {
        return new TovixGuiSpinBox(pi, TOVIX_SCALE_INT, ps->iFrameshift, ps->fSampleRate, 0, 100, 1.0f);
    };
    m_pLagMin = box(&ps->iFirstPartition);
    m_pLagMax = box(&ps->iLastPartition);
    m_pSbbMin = box(&ps->iSubbandMin);
    m_pSbbMax = box(&ps->iSubbandMax);
    m_pLagMinUnit = label(tr("( ms)"), pRange);
    m_pLagMaxUnit = label(tr("( ms)"), pRange);
    m_pSbbMinUnit = label(tr("( Hz)"), pRange);
    m_pSbbMaxUnit = label(tr("( Hz)"), pRange);
    r->addWidget(m_pLagMin, 1, 1);
    r->addWidget(m_pLagMinUnit, 1, 2);
    r->addWidget(m_pLagMax, 1, 3);
    r->addWidget(m_pLagMaxUnit, 1, 4);
    r->addWidget(m_pSbbMin, 2, 1);
    r->addWidget(m_pSbbMinUnit, 2, 2);
    r->addWidget(m_pSbbMax, 2, 3);
    r->addWidget(m_pSbbMaxUnit, 2, 4);
    // Fixed limits; the mutual ones follow the other box (slots below).
    m_pLagMin->setMinimum(0);
    m_pLagMax->setMaximum(ps->psFeedbackCanceller->iMaxImpRespLengthInFramesSubsampled);
    m_pSbbMin->setMinimum(0);
    m_pSbbMax->setMaximum(ps->iNumSubbands);
    for (TovixGuiSpinBox* p : {m_pLagMin, m_pLagMax, m_pSbbMin, m_pSbbMax})
        p->updateValue();
    // Connected only now, so value changes made above reach no slot. The direct slot calls at the
    // end of this method set the mutual limits and the unit labels instead.
    connect(m_pLagMin, SIGNAL(valueChanged(double)), this, SLOT(spinBoxLagMinChanged(double)));
    connect(m_pLagMax, SIGNAL(valueChanged(double)), this, SLOT(spinBoxLagMaxChanged(double)));
    connect(m_pSbbMin, SIGNAL(valueChanged(double)), this, SLOT(spinBoxSbbMinChanged(double)));
    connect(m_pSbbMax, SIGNAL(valueChanged(double)), this, SLOT(spinBoxSbbMaxChanged(double)));
    g->addWidget(pRange, 8, 0, 1, 3);

    auto* pModes = new QWidget(pGroup);
    auto* m = new QGridLayout(pModes);
    m->setContentsMargins(0, 0, 0, 0);
    // The list index is stored unchanged as the computation mode by both slots, so the order is
    // part of the meaning: 0 inactive, 1 exact, 2 approximation.
    const QStringList modes = {tr("Inactive"), tr("Exact calcualtion"), tr("Approximation")};
    m_pErrorMode = new QComboBox(pModes);
    m_pErrorMode->addItems(modes);
    // Set before the connection below, so showing the stored mode does not write it back.
    m_pErrorMode->setCurrentIndex(ps->iComputationModeError);
    m_pAccRespMode = new QComboBox(pModes);
    m_pAccRespMode->addItems(modes);
    m_pAccRespMode->setCurrentIndex(ps->iComputationModeAccResp);
    connect(m_pErrorMode, SIGNAL(currentIndexChanged(int)), this, SLOT(readComboboxComputationModeError(int)));
    connect(m_pAccRespMode, SIGNAL(currentIndexChanged(int)), this, SLOT(readComboboxComputationModeAccResp(int)));
    m->addWidget(label(tr("Error measures"), pModes), 0, 0);
    m->addWidget(m_pErrorMode, 0, 1);
    m->addWidget(label(tr("Accumulatied responses"), pModes), 1, 0);
    m->addWidget(m_pAccRespMode, 1, 1);
    m->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 5);
    g->addWidget(pModes, 9, 0, 1, 3);
    g->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 10, 4);

    // Limits and labels as the struct holds them.
    spinBoxLagMinChanged(m_pLagMin->value());
    spinBoxLagMaxChanged(m_pLagMax->value());
    spinBoxSbbMinChanged(m_pSbbMin->value());
    spinBoxSbbMaxChanged(m_pSbbMax->value());
    keepMinimumWidth(pGroup, 150);
    return pGroup;
}

QGroupBox* TabAlgoStructureTovixSpeechEnhIccFcTest::buildMscGroup()
{
    tTovixAlgCoreSpeechenhIccFctest* ps = m_ps;
    m_pMscGroup = new QGroupBox(tr("MSC analysis"));
    m_pMscGroup->setCheckable(true);
    m_pMscGroup->setChecked(ps->bMscComputationActive != 0);
    // Uses clicked, which Qt emits for a user's action and not for setChecked, so the initial tick
    // above stores nothing. Unticking the group also disables the controls inside it.
    connect(m_pMscGroup, SIGNAL(clicked(bool)), this, SLOT(mscCompActivated(bool)));
    auto* g = new QGridLayout(m_pMscGroup);
    g->setRowMinimumHeight(0, 10);
    g->setRowMinimumHeight(2, 10);
    m_pMscTime = new QDoubleSpinBox(m_pMscGroup);
    m_pMscTime->setDecimals(2);
    m_pMscTime->setRange(0.0, 10000.0);
    m_pMscTime->setSingleStep(1.0);
    // The struct holds a smoothing factor per frame, not a time, so it is converted for display.
    m_pMscTime->setValue(double(
        TovixAlgCoreSpeechenhIccSmoothingFactorToTimeMs(ps->fMscComputationTimeConstant, ps->fSampleRate, ps->iFrameshift)));
    // Connected after setValue: the box rounds to two decimals, and converting the rounded time
    // back would slightly change the stored factor although nobody edited it.
    connect(m_pMscTime, SIGNAL(valueChanged(double)), this, SLOT(spinBoxMscTimeConstChanged(double)));
    g->addWidget(m_pMscTime, 1, 0);
    m_pMscTimeLabel = label(tr("Time constant (ms)"), m_pMscGroup);
    g->addWidget(m_pMscTimeLabel, 1, 1, 1, 2);
    g->addWidget(label(tr("Signal 0"), m_pMscGroup), 3, 1);
    g->addWidget(label(tr("Signal 1"), m_pMscGroup), 3, 2);
    const int n = ps->iMscComputationNumChannels;
    for (int c = 0; c < n; ++c)
    {
        g->addWidget(new TovixGuiCheckBox(tr("MSC channel %1").arg(c), &ps->pbMscComputationChActive[c], m_pMscGroup),
                     4 + c, 0);
        // Two boxes per channel, placed in columns 1 and 2 under the heads "Signal 0" and "Signal
        // 1". They are appended in channel order, so the index in m_src0 and m_src1 is the channel
        // number.
        for (int s = 0; s < 2; ++s)
        {
            auto* pBox = new ComboBoxMscSource(c, s, ps->psIcc, m_pMscGroup);
            // The signal carries its channel and source number, which lets all boxes share this
            // one slot.
            connect(pBox, SIGNAL(setMscSource(int, int, int, int)), this, SLOT(setMscSource(int, int, int, int)));
            (s == 0 ? m_src0 : m_src1) << pBox;
            g->addWidget(pBox, 4 + c, 1 + s);
        }
    }
    g->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 4 + n, 3);
    return m_pMscGroup;
}

// ------------------------------------------------------------------ slots

void TabAlgoStructureTovixSpeechEnhIccFcTest::pushButtonStartMeasureClicked()
{
    // A request made while a measurement runs is dropped, so a running measurement is not
    // restarted. The result is not needed: a click that comes after the state has moved on simply
    // has no effect.
    requestState(&m_ps->iState, {FCTEST_INACTIVE, FCTEST_STOP_MEASUREMENT, FCTEST_TESTING},
                 FCTEST_START_MEASUREMENT);
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::pushButtonStopMeasureClicked()
{
    // Only marks the measurement for its end; the reference and the restore of the settings belong
    // to the handling of the stop state.
    requestState(&m_ps->iState, {FCTEST_MEASURING}, FCTEST_STOP_MEASUREMENT);
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::pushButtonStartTestClicked()
{
    // Not from 3: the measurement's end (reference, restore) must run first.
    requestState(&m_ps->iState, {FCTEST_INACTIVE}, FCTEST_TESTING);
    // This move is complete at once, with no intermediate state to wait for, so the display can
    // follow immediately.
    updateStatus();
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::pushButtonStopTestClicked()
{
    requestState(&m_ps->iState, {FCTEST_TESTING}, FCTEST_INACTIVE);
    updateStatus();
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::pushButtonResetFreqRespClicked()
{
    // Passed on as a request whatever state the test is in; iState is neither read nor changed.
    TovixAlgCoreSpeechenhIccFeedbcancRequestReset(m_ps->psFeedbackCanceller);
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::spinBoxNoiseGainChanged(double dValue)
{
    const tTovixAlgCoreSpeechenhIccSplitterEqDecorr* d = decorrelation(m_ps->psIcc);
    // Without an enabled and existing noise generator there is nothing to update.
    if (d == nullptr || !d->bEnabledNoiseGenerator || d->psNoisegen == nullptr)
        return;
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* ng = d->psNoisegen;
    // The lambda may capture by reference because it runs before writeWhileMeasuring returns.
    writeWhileMeasuring(&m_ps->iState, [&] {
        // The box shows decibels, the generator takes an amplitude: -40 dB becomes 10^(-40 / 20) =
        // 0.01, and 0 dB becomes 1.
        TovixAlgCoreFieldStore(&ng->fFixedNoiseLevel, T_FLOAT(std::pow(10.0, dValue / 20.0)));
    });
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::spinBoxStepSizeChanged(double dValue)
{
    tTovixAlgCoreSpeechenhIccFeedbcanc* fc = m_ps->psFeedbackCanceller;
    // Written under the held state, because a store that landed after the measurement's end would
    // overwrite the step size just restored. The value is linear and needs no conversion.
    writeWhileMeasuring(&m_ps->iState, [&] { TovixAlgCoreFieldStore(&fc->fFixedStepSize, T_FLOAT(dValue)); });
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::spinBoxLagMinChanged(double dValue)
{
    // Keeps the first lag from passing the last; equal values are allowed. The limit is read from
    // the struct and not from dValue, so the bound box must have stored its new value before this
    // slot runs.
    m_pLagMax->setMinimum(TovixAlgCoreFieldLoad(&m_ps->iFirstPartition));
    // dValue serves only the label: at 16 ms per lag, lag 5 shows as "(80.0 ms)".
    m_pLagMinUnit->setText(tr("(%1 ms)").arg(dValue * m_dMsPerLag, 0, 'f', 1));
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::spinBoxLagMaxChanged(double dValue)
{
    // Counterpart of the slot above: the last lag caps the first, so the two boxes limit each
    // other from both sides.
    m_pLagMin->setMaximum(TovixAlgCoreFieldLoad(&m_ps->iLastPartition));
    m_pLagMaxUnit->setText(tr("(%1 ms)").arg(dValue * m_dMsPerLag, 0, 'f', 1));
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::spinBoxSbbMinChanged(double dValue)
{
    // Same scheme as for the lags, with the subband fields.
    m_pSbbMax->setMinimum(TovixAlgCoreFieldLoad(&m_ps->iSubbandMin));
    // With a spacing of 62.5 Hz, subband 8 shows as "(500.0 Hz)".
    m_pSbbMinUnit->setText(tr("(%1 Hz)").arg(dValue * m_dHzPerSubband, 0, 'f', 1));
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::spinBoxSbbMaxChanged(double dValue)
{
    m_pSbbMin->setMaximum(TovixAlgCoreFieldLoad(&m_ps->iSubbandMax));
    m_pSbbMaxUnit->setText(tr("(%1 Hz)").arg(dValue * m_dHzPerSubband, 0, 'f', 1));
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::readComboboxComputationModeError(int iIndex)
{
    TovixAlgCoreFieldStore(&m_ps->iComputationModeError, iIndex);
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::readComboboxComputationModeAccResp(int iIndex)
{
    TovixAlgCoreFieldStore(&m_ps->iComputationModeAccResp, iIndex);
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::mscCompActivated(bool bAct)
{
    TovixAlgCoreFieldStore(&m_ps->bMscComputationActive, bAct ? 1 : 0);
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::spinBoxMscTimeConstChanged(double dValue)
{
    // The factor depends on sample rate and frameshift as well, so the same time gives different
    // factors in different set-ups. The label shows the factor that was stored.
    const T_FLOAT a =
        TovixAlgCoreSpeechenhIccTimeMsToSmoothingFactor(T_FLOAT(dValue), m_ps->fSampleRate, m_ps->iFrameshift);
    TovixAlgCoreFieldStore(&m_ps->fMscComputationTimeConstant, a);
    m_pMscTimeLabel->setText(tr("Time constant (ms, internal value %1)").arg(double(a), 0, 'g'));
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::setMscSource(int iMscChannel, int iMscSource, int iSignalType,
                                                          int iSignalChannel)
{
    // Both numbers index pppcMscSource below, so they are checked first; the second index has just
    // the values 0 and 1.
    if (iMscChannel < 0 || iMscChannel >= m_ps->iMscComputationNumChannels || iMscSource < 0 || iMscSource > 1)
        return;
    // Null when the chosen spectrum does not exist, for example a decorrelation signal with
    // decorrelation disabled. The previous source then stays in use.
    tTovixAlgCoreComplex* pcRow = sourceRow(m_ps->psIcc, iSignalType, iSignalChannel);
    if (pcRow != nullptr)
        TovixAlgCoreFieldStore(&m_ps->pppcMscSource[iMscChannel][iMscSource], pcRow);
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::updateStatus()
{
    if (!m_bRunning)
    {
        // With the processing stopped the state is not consulted: no button may start anything,
        // whatever iState still holds.
        m_pStatus->setText(tr("Current status: main processing stopped"));
        for (QPushButton* p : {m_pStartMeasure, m_pStopMeasure, m_pStartTest, m_pStopTest})
            p->setEnabled(false);
        return;
    }
    // Matters only in the inactive state, where a comparison may start only if there is a
    // reference to compare with.
    const bool bReference = TovixAlgCoreFieldLoad(&m_ps->bReferenceAvailable) != 0;
    struct Row
    {
        const char* pcStatus;
        bool abButtons[4];  // measurement start, stop; comparison start, stop
    };
    // Left unset here, since each named case fills it and the default returns before it is read.
    Row row;
    switch (TovixAlgCoreFieldLoad(&m_ps->iState))
    {
    case FCTEST_INACTIVE:
        row = {"Current status: inactive", {true, false, bReference, false}};
        break;
    case FCTEST_START_MEASUREMENT:
        row = {"Current status: measurement started", {false, true, false, false}};
        break;
    case FCTEST_MEASURING:
        row = {"Current status: measurement started", {false, true, false, false}};
        m_pReference->setText(
            tr("Last measurement started at %1").arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))));
        break;
    case FCTEST_STOP_MEASUREMENT:
        row = {"Current status: measurement stopped", {true, false, true, false}};
        break;
    case FCTEST_TESTING:
        row = {"Current status: testing", {false, false, false, true}};
        break;
    default:
        // Reached by the value held during a GUI write, among others. Text and buttons stay as
        // they are, so this brief hold does not show on the page.
        return;
    }
    m_pStatus->setText(tr(row.pcStatus));
    // Same order as abButtons, because the loop pairs them by index.
    QPushButton* apButtons[4] = {m_pStartMeasure, m_pStopMeasure, m_pStartTest, m_pStopTest};
    for (int i = 0; i < 4; ++i)
        apButtons[i]->setEnabled(row.abButtons[i]);
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::startProcessing()
{
    // Sets the flag only; the text and the buttons follow with the next updateStatus call.
    m_bRunning = true;
}

void TabAlgoStructureTovixSpeechEnhIccFcTest::stopProcessing()
{
    m_bRunning = false;
    // No frame follows: a running measurement ends here, with its reference
    // and the restore of what it overrode.
    requestState(&m_ps->iState, {FCTEST_MEASURING}, FCTEST_STOP_MEASUREMENT);
    // Tests the state and not the result of the request, so a stop asked for earlier by the
    // button, but not yet handled by a frame, is finished here too. The end runs on the calling
    // thread, so the processing must no longer be working on the struct.
    if (TovixAlgCoreFieldLoad(&m_ps->iState) == FCTEST_STOP_MEASUREMENT)
        TovixAlgCoreSpeechenhIccFctestStopMeasurement(m_ps);
}
