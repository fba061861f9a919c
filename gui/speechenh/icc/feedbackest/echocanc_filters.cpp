/*
 * Builds two kinds of echo canceller pages: a switch page that turns convolution or adaptation on
 * or off per filter, and a page of ten number boxes for the residual echo overestimation. Both
 * read the canceller's fields while they are built and connect their signals last, so showing a
 * value never stores it. Later edits go straight into the canceller's fields through
 * TovixAlgCoreFieldStore. On the switch page the two combo boxes choose which entry of the flag
 * table the check box shows and writes.
 */
#include "gui/speechenh/icc/feedbackest/echocanc_filters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/scroll_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "gui/speechenh/icc/feedbackest/echocanc_control.h"

namespace
{

QHBoxLayout* echocancFiltersScrolledRow(QWidget* pOwner)
{
    QWidget* pInner = nullptr;
    return scrollFrame<QHBoxLayout, QHBoxLayout>(pOwner, &pInner);
}

// Format 'g' with 6 keeps up to six significant digits and drops trailing zeros: 40.0 reads
// "40ms", 42.666667 reads "42.6667ms".
QString lengthText(const tTovixAlgCoreSpeechenhIccEchocanc* ps)
{
    return QObject::tr("Impulse response of the chosen filter is %1ms")
        .arg(QString::number(double(ps->fImpRespLengthInMs), 'g', 6));
}

}  // namespace

// ps must be valid, since its fields are read at once. The flag table pointer is taken here and
// kept, so the table has to stay in place while the page is in use. It is indexed by microphone
// first, then by reference.
TovixEchocancFilterSwitchPage::TovixEchocancFilterSwitchPage(tTovixAlgCoreSpeechenhIccEchocanc* ps, bool bConvolution,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  bConvolution ? QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_echocanc_convolution.html")
                               : QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_echocanc_adaptation.html")),
      m_ps(ps),
      m_bConvolution(bConvolution),
      m_ppbFlags(bConvolution ? ps->ppbActiveConvolution : ps->ppbActiveAdaptation)
{
    QHBoxLayout* pRow = echocancFiltersScrolledRow(this);
    QGroupBox* pGroup = new QGroupBox(bConvolution ? tr("Convolution details") : tr("Adaptation details"));
    pRow->addWidget(pGroup);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    // r is the grid row of the selectors; the text goes to r + 1 and the stretching spacer to r +
    // 2. Convolution therefore uses rows 3, 4 and 5, adaptation rows 2, 3 and 4.
    const int r = bConvolution ? 3 : 2;
    pGrid->setRowMinimumHeight(1, 10);
    if (bConvolution)
        pGrid->setRowMinimumHeight(0, 10);
    // Adding the first item to an empty combo box makes it current, which emits
    // currentIndexChanged. Nothing is connected yet, so no handler runs before m_pOn and m_pText
    // exist.
    m_pRef = new QComboBox();
    for (int j = 0; j < ps->iNumRefs; ++j)
        m_pRef->addItem(bConvolution ? tr("Ref %1").arg(j) : tr("Lsp %1").arg(j));
    m_pMic = new QComboBox();
    for (int i = 0; i < ps->iNumMics; ++i)
        m_pMic->addItem(tr("Mic %1").arg(i));
    m_pOn = new QCheckBox(tr("On"));
    m_pText = new QLabel(bConvolution ? lengthText(ps) : tr("Choose the filter to activate or deactivate adaptation"));
    pGrid->addWidget(m_pRef, r, 0);
    pGrid->addWidget(m_pMic, r, 1);
    pGrid->addWidget(m_pOn, r, 2);
    pGrid->addWidget(m_pText, r + 1, 0, 1, 3);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), r + 2, 4);
    // Without a flag table the box stays visible but disabled. Otherwise it starts with entry
    // [0][0], matching the first items that both combo boxes show.
    if (m_ppbFlags == nullptr)
        m_pOn->setEnabled(false);
    else
        m_pOn->setChecked(TovixAlgCoreFieldLoad(&m_ppbFlags[0][0]) != 0);
    connect(m_pRef, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TovixEchocancFilterSwitchPage::mComboBoxLspCurrentIndexChanged);
    connect(m_pMic, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TovixEchocancFilterSwitchPage::mComboBoxMicCurrentIndexChanged);
    connect(m_pOn, &QCheckBox::toggled, this, &TovixEchocancFilterSwitchPage::mCheckBoxActiveToggled);
}

// The length is read from the canceller again at each selection change, so the text is as recent
// as the last selection, not live. The adaptation page has a fixed text and is left alone.
void TovixEchocancFilterSwitchPage::refreshLength()
{
    if (m_bConvolution)
        m_pText->setText(lengthText(m_ps));
}

// Showing another filter's flag must not write it to the one shown before.
void TovixEchocancFilterSwitchPage::showFlag(int iMic, int iRef)
{
    // An empty combo box reports index -1. The upper limits are checked against the present
    // counts, while the combo boxes keep the counts from construction.
    if (m_ppbFlags == nullptr || iMic < 0 || iRef < 0 || iMic >= m_ps->iNumMics || iRef >= m_ps->iNumRefs)
        return;
    // The earlier blocking state is put back instead of plain false, so a caller that had already
    // blocked the box keeps it blocked.
    const bool bWasBlocked = m_pOn->blockSignals(true);
    m_pOn->setChecked(TovixAlgCoreFieldLoad(&m_ppbFlags[iMic][iRef]) != 0);
    m_pOn->blockSignals(bWasBlocked);
}

void TovixEchocancFilterSwitchPage::mComboBoxLspCurrentIndexChanged(int iIndex)
{
    refreshLength();
    // The signal carries the new reference index, the microphone comes from the other box, and
    // showFlag takes the microphone first.
    showFlag(m_pMic->currentIndex(), iIndex);
}

void TovixEchocancFilterSwitchPage::mComboBoxMicCurrentIndexChanged(int iIndex)
{
    refreshLength();
    showFlag(iIndex, m_pRef->currentIndex());
}

void TovixEchocancFilterSwitchPage::mCheckBoxActiveToggled(bool bOn)
{
    // The target is whatever pair the combo boxes show at the moment of the click; -1 from an
    // empty one ends the handler without a write.
    const int i = m_pMic->currentIndex(), j = m_pRef->currentIndex();
    if (m_ppbFlags == nullptr || i < 0 || j < 0)
        return;
    TovixAlgCoreFieldStore(&m_ppbFlags[i][j], static_cast<T_BOOL>(bOn ? 1 : 0));
}

TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest::TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest(
    tTovixAlgCoreSpeechenhIccEchocanc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    typedef TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest T;
    struct tRow
    {
        int iGroup;
        const char* pcLabel;
        float fValue;
        void (T::*pSlot)(double);
    };
    // The position in this table is also the index in m_apBoxes, and within a group it sets the
    // order from top to bottom. Each row ties a field's present value to the slot that stores that
    // same field, so the two must be changed together.
    const tRow aRows[10] = {
        {0, "Noise est. constant (dB)", ps->fNoiseEstConstantIndB, &T::mSpinBoxNoiseestConstChanged},
        {0, "Delta smoothing constant (dB)", ps->fSmoothConstDeltaIndB, &T::mSpinBoxSmthConstDeltaChanged},
        {0, "Weight smoothing constant (dB)", ps->fSmoothConstWtIndB, &T::mSpinBoxSmthConstWtChanged},
        {0, "Maximum distance (dB)", ps->fMaxDistanceIndB, &T::mSpinBoxMaxDistChanged},
        {1, "Threshold for no speech", ps->fEchoOverEstNoSpeechThreshold, &T::mSpinBoxNospeechThrChanged},
        {1, "Threshold for partial speech", ps->fEchoOverEstPartialThreshold, &T::mSpinBoxPartialSpeechThrChanged},
        {1, "Threshold for full speech", ps->fEchoOverEstFullThreshold, &T::mSpinBoxFullSpeechThrChanged},
        {2, "Overestimation for no speech (dB)", ps->fEchoOverEstNoSpeechIndB, &T::mSpinBoxNospeechOestChanged},
        {2, "Overestimation for partial speech (dB)", ps->fEchoOverEstPartialIndB, &T::mSpinBoxPartialSpeechOestChanged},
        {2, "Overestimation for full speech (dB)", ps->fEchoOverEstFullIndB, &T::mSpinBoxFullSpeechOestChanged},
    };
    const char* const apcGroups[3] = {"Signal analysis", "State detection", "Residual echo overest."};
    QHBoxLayout* pRow = echocancFiltersScrolledRow(this);
    QGridLayout* apGrids[3];
    // Boxes start at row 2, below the 10 pixel gap of row 1; each entry then counts on to the next
    // free row of its group.
    int aiNext[3] = {2, 2, 2};
    for (int g = 0; g < 3; ++g)
    {
        QGroupBox* pGroup = new QGroupBox(tr(apcGroups[g]));
        apGrids[g] = new QGridLayout(pGroup);
        apGrids[g]->setRowMinimumHeight(1, 10);
        pRow->addWidget(pGroup);
    }
    for (int i = 0; i < 10; ++i)
    {
        // Value before minimum, step and connection: building writes
        // nothing, and a negative configured value shows as 0.
        QDoubleSpinBox* p = new QDoubleSpinBox();
        // The box rounds to two decimals and keeps Qt's default maximum of 99.99. A field of 0.126
        // shows as 0.13 yet stays 0.126 until the user edits the box.
        p->setDecimals(2);
        p->setValue(aRows[i].fValue);
        p->setMinimum(0.0);
        p->setSingleStep(0.1);
        // With Qt's default keyboard tracking, typing 12 calls the slot with 1 and then with 12,
        // so intermediate values are stored too.
        connect(p, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, aRows[i].pSlot);
        const int g = aRows[i].iGroup;
        // The counter is still 2 only for the first box of a group.
        if (aiNext[g] == 2)
            p->setFixedSize(p->sizeHint());
        apGrids[g]->addWidget(p, aiNext[g], 0);
        // The increment sits in the label's call, so the box has to be added first to share the
        // row.
        apGrids[g]->addWidget(new QLabel(tr(aRows[i].pcLabel)), aiNext[g]++, 1);
        m_apBoxes[i] = p;
    }
    // After the loop the counters stand just below the last boxes: row 6 for the first group with
    // four boxes, row 5 for the other two with three.
    for (int g = 0; g < 3; ++g)
        apGrids[g]->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), aiNext[g], 2);
}

// Stores the dB value, which the constructor reads when the page is built again, and then the
// factor derived from it. Storing only one would leave the pair out of step. For a level, 20 dB is
// stored as 20 and as the amplitude 10.
#define TOVIX_ECHOCANC_DB_SLOT(Slot, DbField, LinField, Conv)                  \
    void TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest::Slot(double x) \
    {                                                                          \
        TovixAlgCoreFieldStore(&m_ps->DbField, static_cast<T_FLOAT>(x));       \
        TovixAlgCoreFieldStore(&m_ps->LinField, Conv(x));                      \
    }

// The two smoothing constants need the smoothing conversion; distance, noise constant and
// overestimations are amplitudes and use the level conversion.
TOVIX_ECHOCANC_DB_SLOT(mSpinBoxMaxDistChanged, fMaxDistanceIndB, fMaxDistance, tovixEchocancLevelFactor)
TOVIX_ECHOCANC_DB_SLOT(mSpinBoxNoiseestConstChanged, fNoiseEstConstantIndB, fNoiseEstConstant, tovixEchocancLevelFactor)
TOVIX_ECHOCANC_DB_SLOT(mSpinBoxSmthConstDeltaChanged, fSmoothConstDeltaIndB, fSmoothConstDelta,
                       tovixEchocancSmoothingFactor)
TOVIX_ECHOCANC_DB_SLOT(mSpinBoxSmthConstWtChanged, fSmoothConstWtIndB, fSmoothConstWt, tovixEchocancSmoothingFactor)
TOVIX_ECHOCANC_DB_SLOT(mSpinBoxPartialSpeechOestChanged, fEchoOverEstPartialIndB, fEchoOverEstPartial,
                       tovixEchocancLevelFactor)
TOVIX_ECHOCANC_DB_SLOT(mSpinBoxNospeechOestChanged, fEchoOverEstNoSpeechIndB, fEchoOverEstNoSpeech,
                       tovixEchocancLevelFactor)
TOVIX_ECHOCANC_DB_SLOT(mSpinBoxFullSpeechOestChanged, fEchoOverEstFullIndB, fEchoOverEstFull, tovixEchocancLevelFactor)

#undef TOVIX_ECHOCANC_DB_SLOT

void TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest::mSpinBoxPartialSpeechThrChanged(double x)
{
    // Thresholds are used as entered, with no derived factor to keep in step, so a single store is
    // enough.
    TovixAlgCoreFieldStore(&m_ps->fEchoOverEstPartialThreshold, static_cast<T_FLOAT>(x));
}

void TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest::mSpinBoxFullSpeechThrChanged(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fEchoOverEstFullThreshold, static_cast<T_FLOAT>(x));
}

void TabAlgoStructureTovixSpeechEnhIccEchocancResidualOverest::mSpinBoxNospeechThrChanged(double x)
{
    TovixAlgCoreFieldStore(&m_ps->fEchoOverEstNoSpeechThreshold, static_cast<T_FLOAT>(x));
}
