/*
 * Builds the Qt page that sets how the mixer joins the unprocessed signal with the frequency
 * shift, nonlinear and noise branches. Five groups of controls, one per mixing type, lie on top of
 * each other, and the mixing type decides which one is visible. The controls write into the one
 * mixer structure they share; band limits and weighted gains also end in a commit call, after the
 * ranges of related boxes have been adjusted. Such an adjustment can change another box and run
 * its slot before the first slot has finished. Type lists leave out missing branches, so their
 * indices are translated in both directions.
 */
#include "gui/speechenh/icc/splittereq/decorr_mixer_page.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/splittereq/decorr.h"

using MixerPage = TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer;
typedef tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer tMx;

// Gives the combo box position of a type in the list built by decorrTypeCombo. If frequency shift
// and nonlinear processing are both missing, Decorr_Noise drops by two and becomes the entry right
// after the unprocessed signal. Noise needs no test of its own, as it is the last entry.
int decorrTypeToIndex(const tMx* psMixer, int iType)
{
    // The type minus the missing branches with a lower type number.
    int iIndex = iType;
    if (iType > Decorr_FreqShift && psMixer->bFreqshiftAvailable == 0)
        --iIndex;
    if (iType > Decorr_Nonlin && psMixer->bNonlinAvailable == 0)
        --iIndex;
    return iIndex;
}

// Inverse of decorrTypeToIndex for the entries the combo box offers; the two functions and
// decorrTypeCombo must keep the same branch order. The noise flag is not tested: without that
// branch the list is one entry shorter, so the index that would mean noise cannot be picked.
int decorrIndexToType(const tMx* psMixer, int iIndex)
{
    const bool bFs = psMixer->bFreqshiftAvailable != 0;
    const bool bNl = psMixer->bNonlinAvailable != 0;
    switch (iIndex)
    {
    case 0:
        return Decorr_NonPro;
    case 1:
        // Entry 1 is the first branch present, in the order frequency shift, nonlinear, noise.
        return bFs ? Decorr_FreqShift : (bNl ? Decorr_Nonlin : Decorr_Noise);
    case 2:
        // Nonlinear processing is third in the list only if frequency shift stands before it; with
        // just one of the two present, the third entry is noise.
        return bFs && bNl ? Decorr_Nonlin : Decorr_Noise;
    default:
        return Decorr_Noise;
    }
}

namespace
{
QComboBox* decorrTypeCombo(const tMx* psMixer, int iType)
{
    QComboBox* p = new QComboBox();
    p->addItem(MixerPage::tr("Unprocessed signal"));
    if (psMixer->bFreqshiftAvailable != 0)
        p->addItem(MixerPage::tr("Frequency shifting"));
    if (psMixer->bNonlinAvailable != 0)
        p->addItem(MixerPage::tr("Nonlinear processing"));
    if (psMixer->bNoiseAvailable != 0)
        p->addItem(MixerPage::tr("Noise signal"));
    // Callers connect to activated, which reacts to the user only, so selecting the stored type
    // here does not write it back.
    p->setCurrentIndex(decorrTypeToIndex(psMixer, iType));
    return p;
}

// Bin width in Hz.
double binWidth(const tMx* ps)
{
    // For example 16000 Hz and an order of 512 give 31.25 Hz. The limit table counts in these bins
    // while the boxes show Hz.
    return static_cast<double>(ps->fSampleRate) / ps->iFftOrder;
}

QString decorrMixerPageGainText(double dGain)
{
    // The 'g' format drops trailing zeros and rounds to six significant digits, so the small error
    // left by float gains disappears: 1 minus a float 0.7 reads 0.3.
    return QStringLiteral("%1").arg(dGain, 0, 'g');
}
}  // namespace

// ------------------------------------------------------------------- rows

WidgetDecorrMixerRow::WidgetDecorrMixerRow(MixerPage* pPage, tMx* psMixer,
                                           tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr, int iLoudspeaker,
                                           int iListPosition)
    : QWidget(pPage),
      m_pPage(pPage),
      m_psMixer(psMixer),
      m_psDecorr(psDecorr),
      m_iLoudspeaker(iLoudspeaker),
      m_iListPosition(iListPosition)
{
    hide();  // the controls live in the page's grid
}

// ------------------------------------------------------ frequency selective

WidgetFreqSelMixControl::WidgetFreqSelMixControl(MixerPage* pPage, tMx* psMixer,
                                                 tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr,
                                                 int iLoudspeaker, int iBand, int iListPosition, QGridLayout* pGrid)
    : WidgetDecorrMixerRow(pPage, psMixer, psDecorr, iLoudspeaker, iListPosition), m_iBand(iBand)
{
    const int iRow = 2 + iLoudspeaker;
    // Three columns are reserved per band, of which the type and the limit use the first two: band
    // 2 sits in columns 7 and 8.
    const int iCol = 1 + 3 * iBand;
    if (iBand == 0)
        pGrid->addWidget(new QLabel(MixerPage::tr("Channel %1").arg(iLoudspeaker)), iRow, 0);
    // Headings are shared by all loudspeakers, so the rows of loudspeaker 0 add them once per
    // band.
    if (iLoudspeaker == 0)
    {
        pGrid->addWidget(new QLabel(MixerPage::tr("Combining subband %1").arg(iBand)), 0, iCol);
        pGrid->addWidget(new QLabel(MixerPage::tr("Decorrelation type")), 1, iCol);
        pGrid->addWidget(new QLabel(MixerPage::tr("Max frequency")), 1, iCol + 1);
    }
    m_pType = decorrTypeCombo(psMixer, psMixer->ppeDecorrType[iLoudspeaker][iBand]);
    pGrid->addWidget(m_pType, iRow, iCol);
    connect(m_pType, QOverload<int>::of(&QComboBox::activated), this, &WidgetFreqSelMixControl::readComboBoxDecorrType);

    const double b = binWidth(psMixer);
    // Entry iBand is the lower edge of the band and entry iBand + 1 the upper one, so a
    // loudspeaker has one edge more than it has bands.
    const T_INT* piLim = psMixer->ppiFreqselFreqlimits[iLoudspeaker];
    // The last band has no following edge, so its maximum comes from the bin count and entry iBand
    // + 2 is not read.
    const bool bLast = iBand == psMixer->iNumMixBands - 1;
    // The last band ends at the last processed bin: the mixer's rows hold
    // iNumSubbands bins, which may stop below fs / 2.
    const double dMax = bLast ? (psMixer->iNumSubbands - 1) * b : (piLim[iBand + 2] - 1) * b;
    // Starting 1 Hz above the lower edge makes the rounded-up bin at least one higher, and the
    // maximum stays one bin below the next band's end. With edges 0, 32, 64, 128 and 31.25 Hz
    // bins, band 1 shows 2000 Hz and may move from 1001 Hz (bin 33) to 3968.75 Hz (bin 127).
    const double dMin = iBand == 0 ? 0.0 : piLim[iBand] * b + 1.0;
    m_pLimit = tovixDoubleSpinBox(nullptr, dMin, dMax, 10.0, 2, piLim[iBand + 1] * b);
    pGrid->addWidget(m_pLimit, iRow, iCol + 1);
    connect(m_pLimit, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetFreqSelMixControl::readSpinBoxFreqMax);
}

void WidgetFreqSelMixControl::readComboBoxDecorrType(int iIndex)
{
    // The list position has to be translated before it is stored, since it depends on which
    // branches exist. A type needs no commit call here, unlike a limit.
    TovixAlgCoreFieldStore(&m_psMixer->ppeDecorrType[m_iLoudspeaker][m_iBand], decorrIndexToType(m_psMixer, iIndex));
}

// Stores the new upper edge, passes the changed bounds to the bands on both sides and then commits
// the table.
void WidgetFreqSelMixControl::readSpinBoxFreqMax(double dValue)
{
    const double b = binWidth(m_psMixer);
    // Rounded up to a whole bin: 1000 Hz at 31.25 Hz per bin is edge 32, while 1001 Hz is already
    // edge 33.
    TovixAlgCoreFieldStore(&m_psMixer->ppiFreqselFreqlimits[m_iLoudspeaker][m_iBand + 1],
                           static_cast<T_INT>(std::ceil(dValue / b)));
    m_psMixer->ppiFreqselFreqMaxHz[m_iLoudspeaker][m_iBand] = static_cast<T_INT>(std::lround(dValue));
    // The neighbours' bounds follow before the table goes out, so a clamped
    // neighbour commits its own edge first and this commit carries both.
    const QList<WidgetFreqSelMixControl*>& rows = m_pPage->freqSelRows();
    // If this clamps the neighbour, its slot runs at once and sets the minimum of this box to the
    // clamped value plus 1. That is exactly dValue, so this box does not change again and the
    // calls end. The test on m_iBand keeps band 0 from reaching the last band of the previous
    // loudspeaker.
    if (m_iBand > 0 && m_iListPosition - 1 >= 0)
        rows[m_iListPosition - 1]->limitBox()->setMaximum(dValue - 1.0);
    if (m_iBand < m_psMixer->iNumMixBands - 1 && m_iListPosition + 1 < rows.size())
        rows[m_iListPosition + 1]->limitBox()->setMinimum(dValue + 1.0);
    TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerCommit(m_psMixer);
}

// ---------------------------------------------------------- weighted addition

WidgetGainMixControl::WidgetGainMixControl(MixerPage* pPage, tMx* psMixer,
                                           tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr, int iLoudspeaker,
                                           int iListPosition, QGridLayout* pGrid, int iRow)
    : WidgetDecorrMixerRow(pPage, psMixer, psDecorr, iLoudspeaker, iListPosition)
{
    const int i = iLoudspeaker;
    // The unprocessed signal gets what the three gains leave of 1, so each box may go up to 1
    // minus the other two. Gains of 0.5, 0.2 and 0.1 give maxima of 0.7, 0.4 and 0.3 and an
    // unprocessed gain of 0.2.
    const double gFs = psMixer->pfGainFreqshift[i], gNl = psMixer->pfGainNonlin[i], gN = psMixer->pfGainNoise[i];
    pGrid->addWidget(new QLabel(MixerPage::tr("Channel %1").arg(i)), iRow, 0);
    int iCol = 1;
    // Captures iCol by reference and advances it with each box, so a missing branch leaves no
    // empty column and the label added at the end lands right behind the last box.
    auto gainBox = [&](double dValue, double dMax) {
        QDoubleSpinBox* p = new QDoubleSpinBox();
        // Set before the value, because QDoubleSpinBox rounds to its current decimals, two by
        // default: 0.333 would become 0.33.
        p->setDecimals(3);
        p->setRange(0.0, dMax);
        p->setSingleStep(0.1);
        p->setValue(dValue);
        pGrid->addWidget(p, iRow, iCol++);
        return p;
    };
    if (psMixer->bFreqshiftAvailable != 0)
    {
        m_pFreqshift = gainBox(gFs, 1.0 - gNl - gN);
        // Connected after gainBox has set the value, so no slot runs while the row is still
        // incomplete.
        connect(m_pFreqshift, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &WidgetGainMixControl::readSpinBoxFreqshiftGain);
    }
    if (psMixer->bNonlinAvailable != 0)
    {
        m_pNonlin = gainBox(gNl, 1.0 - gFs - gN);
        connect(m_pNonlin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &WidgetGainMixControl::readSpinBoxNonlinGain);
    }
    if (psMixer->bNoiseAvailable != 0)
    {
        m_pNoise = gainBox(gN, 1.0 - gFs - gNl);
        connect(m_pNoise, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &WidgetGainMixControl::readSpinBoxNoiseGain);
    }
    m_pUnprocessed = new QLabel(decorrMixerPageGainText(1.0 - gFs - gNl - gN));
    pGrid->addWidget(m_pUnprocessed, iRow, iCol);
}

// Run after any gain of the row has been stored: it fits the maxima to the new gains, shows the
// remainder and commits. Raising the first gain from 0.5 to 0.6 beside 0.2 and 0.1 lowers the
// other maxima to 0.3 and 0.2 and the remainder to 0.1.
void WidgetGainMixControl::gainsChanged()
{
    const int i = m_iLoudspeaker;
    // Read from the structure, not from the boxes, so the gain of a branch without a box still
    // counts in the sums.
    const double gFs = m_psMixer->pfGainFreqshift[i], gNl = m_psMixer->pfGainNonlin[i],
                 gN = m_psMixer->pfGainNoise[i];
    // A branch that is not available has no box. Lowering a maximum below a box's value changes
    // that box, which stores its gain and enters this method again before the outer call goes on.
    if (m_pFreqshift != nullptr)
        m_pFreqshift->setMaximum(1.0 - gNl - gN);
    if (m_pNonlin != nullptr)
        m_pNonlin->setMaximum(1.0 - gFs - gN);
    if (m_pNoise != nullptr)
        m_pNoise->setMaximum(1.0 - gFs - gNl);
    // Re-read: a maximum just lowered may have clamped a box and stored it.
    const double g0 = 1.0 - m_psMixer->pfGainFreqshift[i] - m_psMixer->pfGainNonlin[i] - m_psMixer->pfGainNoise[i];
    // A remainder under 0.008 is shown as 0, such as 0.005, while 0.01 is shown as it is. This
    // affects the text alone; the stored gains stay as they are.
    m_pUnprocessed->setText(decorrMixerPageGainText(g0 < 0.008 ? 0.0 : g0));
    // Comes last, so the commit takes in gains that were clamped further up.
    TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerCommit(m_psMixer);
}

void WidgetGainMixControl::readSpinBoxFreqshiftGain(double dValue)
{
    // Must come before gainsChanged, which reads the gains back from the structure. The other two
    // gain slots keep the same order.
    TovixAlgCoreFieldStore(&m_psMixer->pfGainFreqshift[m_iLoudspeaker], static_cast<T_FLOAT>(dValue));
    gainsChanged();
}

void WidgetGainMixControl::readSpinBoxNonlinGain(double dValue)
{
    TovixAlgCoreFieldStore(&m_psMixer->pfGainNonlin[m_iLoudspeaker], static_cast<T_FLOAT>(dValue));
    gainsChanged();
}

void WidgetGainMixControl::readSpinBoxNoiseGain(double dValue)
{
    TovixAlgCoreFieldStore(&m_psMixer->pfGainNoise[m_iLoudspeaker], static_cast<T_FLOAT>(dValue));
    gainsChanged();
}

// ---------------------------------------------------------------- signal copy

WidgetSignalCopyControl::WidgetSignalCopyControl(MixerPage* pPage, tMx* psMixer,
                                                 tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr,
                                                 int iLoudspeaker, int iListPosition, QGridLayout* pGrid, int iRow)
    : WidgetDecorrMixerRow(pPage, psMixer, psDecorr, iLoudspeaker, iListPosition)
{
    pGrid->addWidget(new QLabel(MixerPage::tr("Channel %1").arg(iLoudspeaker)), iRow, 0);
    // Signal copy has one type for the whole loudspeaker, where the frequency selective rows have
    // one per band.
    m_pType = decorrTypeCombo(psMixer, psMixer->peCopyDecorrType[iLoudspeaker]);
    pGrid->addWidget(m_pType, iRow, 1);
    connect(m_pType, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetSignalCopyControl::readComboBoxCopyDecorrType);
}

void WidgetSignalCopyControl::readComboBoxCopyDecorrType(int iIndex)
{
    // With frequency shift missing and nonlinear processing present, for example, entry 1 is
    // stored as Decorr_Nonlin.
    TovixAlgCoreFieldStore(&m_psMixer->peCopyDecorrType[m_iLoudspeaker], decorrIndexToType(m_psMixer, iIndex));
}

// ----------------------------------------------------------------------- page

TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer::TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_splittereq_decorrelation_mixer.html")),
      m_psDecorr(psDecorr),
      m_psMixer(psDecorr->psMixer)
{
    tMx* M = m_psMixer;
    QWidget* pContent = nullptr;
    QGridLayout* pGrid = scrollFrame<QVBoxLayout, QGridLayout>(this, &pContent);

    pGrid->addWidget(new QLabel(tr("Mixing type:")), 0, 0);
    m_pMixType = new QComboBox();
    // The position in this list is at once the value of eMixType and the index of the group to
    // show, so this order, the titles below and the group indices must agree.
    m_pMixType->addItems({tr("Frequency selective"), tr("Weighted addition"), tr("Signal copy"),
                          tr("Unweighted addition"), tr("VAD-controlled addition")});
    m_pMixType->setCurrentIndex(M->eMixType);
    pGrid->addWidget(m_pMixType, 0, 1);
    m_pInjection =
        new TovixGuiCheckBox(tr("Noise injection during AFC filter divergence"), &M->bActiveDivDetNoiseInjection);
    pGrid->addWidget(m_pInjection, 1, 0, 1, 2);

    const char* const apcTitles[NumGroups] = {"Frequency selective combining", "Weighted addition", "Signal copy",
                                              "Unweighted addition", "VAD-controlled addition"};
    QGridLayout* apGrids[NumGroups];
    for (int g = 0; g < NumGroups; ++g)
    {
        m_apGroups[g] = new QGroupBox(tr(apcTitles[g]));
        apGrids[g] = new QGridLayout(m_apGroups[g]);
        // Every group goes into the same cell; readComboBoxMixTypeSelection leaves one of them
        // visible.
        pGrid->addWidget(m_apGroups[g], 2, 0, 1, 3);
    }
    pGrid->setRowStretch(3, 1);
    pGrid->setColumnStretch(2, 1);
    // The frequency selective rows are appended band by band within each loudspeaker, and each
    // receives the list size as its position, i * B + j. With four bands, band 1 of loudspeaker 2
    // is at 9, and its neighbours in frequency are at 8 and 10.
    const int L = M->iNumLoudspeakers, B = M->iNumMixBands;

    // Frequency selective combining.
    for (int i = 0; i < L; ++i)
        for (int j = 0; j < B; ++j)
            m_freqSelRows.append(
                new WidgetFreqSelMixControl(this, M, psDecorr, i, j, m_freqSelRows.size(), apGrids[GroupFreqsel]));
    // The first column behind the bands takes the spare width, which keeps the controls together
    // on the left.
    apGrids[GroupFreqsel]->setColumnStretch(1 + 3 * B, 1);

    // Weighted addition: a column only for a branch that exists.
    {
        QGridLayout* g = apGrids[GroupWeighted];
        int iCol = 1;
        // These tests must use the same flags in the same order as WidgetGainMixControl, or the
        // headings would stand over the wrong boxes.
        if (M->bFreqshiftAvailable != 0)
            g->addWidget(new QLabel(tr("Frequency shift gain")), 0, iCol++);
        if (M->bNonlinAvailable != 0)
            g->addWidget(new QLabel(tr("Nonlinear processing gain")), 0, iCol++);
        if (M->bNoiseAvailable != 0)
            g->addWidget(new QLabel(tr("Noise gain")), 0, iCol++);
        g->addWidget(new QLabel(tr("Unprocessed signal gain")), 0, iCol);
        for (int i = 0; i < L; ++i)
            m_gainRows.append(new WidgetGainMixControl(this, M, psDecorr, i, m_gainRows.size(), g, 1 + i));
    }

    // Signal copy.
    apGrids[GroupCopy]->addWidget(new QLabel(tr("Decorrelation type")), 0, 1);
    for (int i = 0; i < L; ++i)
        m_copyRows.append(new WidgetSignalCopyControl(this, M, psDecorr, i, m_copyRows.size(), apGrids[GroupCopy], 1 + i));

    // Unweighted addition.
    {
        QGridLayout* g = apGrids[GroupUnweighted];
        m_apUaBoxes[0] = new TovixGuiCheckBox(tr("Add noise generator signal"), &M->bUnweightedAddNoise);
        g->addWidget(m_apUaBoxes[0], 0, 0, 1, 3);
        // Has no text of its own, since the combo box next to it names the signal to add.
        m_apUaBoxes[1] = new TovixGuiCheckBox(QString(), &M->bUnweightedAddSignal);
        g->addWidget(m_apUaBoxes[1], 1, 0);
        m_pUaSignalType = new QComboBox();
        m_pUaSignalType->addItems({tr("Add louspeaker signal"), tr("Add frequency shifted signal")});
        m_pUaSignalType->setCurrentIndex(M->iUnweightedAddSignalType);
        g->addWidget(m_pUaSignalType, 1, 1);
        connect(m_pUaSignalType, QOverload<int>::of(&QComboBox::activated), this, &MixerPage::readComboBoxUaSignalType);
        m_apUaBoxes[2] = new TovixGuiCheckBox(tr("Add only when loudspeaker is active"),
                                              &M->bUnweightedAddSignalOnlyWhenVad);
        g->addWidget(m_apUaBoxes[2], 1, 2);
    }

    // VAD-controlled addition.
    {
        QGridLayout* g = apGrids[GroupVadControlled];
        g->addWidget(new QLabel(tr("Mode")), 0, 1);
        g->addWidget(new QLabel(tr("Uncorrelated signal overestimation (dB)")), 0, 2);
        const QStringList modes = {tr("Add when loudspeaker is active"), tr("Add when loudspeaker is not active"),
                                   tr("Always add"), tr("Never add")};
        // Index 0 is noise and index 1 the frequency-shifted signal in all these arrays, so one
        // loop can build both rows.
        T_FLOAT* const apfOverest[2] = {&M->fVadControlledUncorrOverestNoise, &M->fVadControlledUncorrOverestFreqshift};
        const T_INT aiModes[2] = {M->iVadControlledModeNoise, M->iVadControlledModeFreqshift};
        const char* const apcRows[2] = {"Noise signal", "Frequency-shifted signal"};
        QComboBox* apModes[2];
        for (int r = 0; r < 2; ++r)
        {
            g->addWidget(new QLabel(tr(apcRows[r])), 1 + r, 0);
            apModes[r] = new QComboBox();
            apModes[r]->addItems(modes);
            apModes[r]->setCurrentIndex(aiModes[r]);
            g->addWidget(apModes[r], 1 + r, 1);
            m_apVcaOverest[r] = new TovixGuiSpinBox(apfOverest[r], TOVIX_SCALE_AMPLITUDE_DB, M->iFrameshift,
                                                    M->fSampleRate, -60.0f, 30.0f, 1.0f);
            g->addWidget(m_apVcaOverest[r], 1 + r, 2);
        }
        m_pVcaModeNoise = apModes[0];
        m_pVcaModeFreqshift = apModes[1];
        // currentIndexChanged also fires when code sets the index, so the connection waits until
        // the stored mode has been selected.
        connect(m_pVcaModeNoise, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &MixerPage::readComboBoxVcaModeNoise);
        connect(m_pVcaModeFreqshift, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &MixerPage::readComboBoxVcaModeFreqshift);
    }

    connect(m_pMixType, QOverload<int>::of(&QComboBox::activated), this, &MixerPage::readComboBoxMixTypeSelection);
    // Called directly because setting the combo box index does not emit activated. It shows the
    // group for the stored type and writes the same value back.
    readComboBoxMixTypeSelection(M->eMixType);
}

TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer::~TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer() =
    default;

// Stores the mixing type and shows its group alone. An index outside the groups changes neither,
// so the mixer and the visible controls stay in step. Hidden groups keep their settings for when
// they are shown again.
void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer::readComboBoxMixTypeSelection(int iIndex)
{
    if (iIndex < 0 || iIndex >= NumGroups)
        return;
    TovixAlgCoreFieldStore(&m_psMixer->eMixType, iIndex);
    for (int g = 0; g < NumGroups; ++g)
        m_apGroups[g]->setVisible(g == iIndex);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer::readComboBoxUaSignalType(int iIndex)
{
    // Stored untranslated: 0 is the loudspeaker signal and 1 the frequency-shifted one, whichever
    // branches are available.
    TovixAlgCoreFieldStore(&m_psMixer->iUnweightedAddSignalType, iIndex);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer::readComboBoxVcaModeNoise(int iIndex)
{
    // The stored number is the position in the modes list, from 0 for adding while the loudspeaker
    // is active to 3 for never adding, so reordering that list would change its meaning.
    TovixAlgCoreFieldStore(&m_psMixer->iVadControlledModeNoise, iIndex);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer::readComboBoxVcaModeFreqshift(int iIndex)
{
    TovixAlgCoreFieldStore(&m_psMixer->iVadControlledModeFreqshift, iIndex);
}
