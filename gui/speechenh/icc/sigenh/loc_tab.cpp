/*
 * Lays out a scrollable page of edit controls over one seat's localisation struct and carries
 * edits into it. The constructor resolves the seat pointer from the selection a single time, so a
 * later change of selection does not redirect an existing page. After that data flows one way: a
 * control's change signal reaches a slot, which writes through TovixAlgCoreFieldStore, and the two
 * angle slots finish with a sector update. Nothing here brings later changes of the struct back
 * into the controls.
 */
#include "gui/speechenh/icc/sigenh/loc_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/loc.h"
#include "core/speechenh/icc/sigenh/sigenh.h"

namespace
{
const float kPi = 3.1415927f;

// The decimals come before range and value because the box rounds to the decimals in force. A
// value outside the range is clamped for display: a delay of 0.004 ms rounds to 0.00 and then
// shows as 0.01.
QDoubleSpinBox* spinBox(QWidget* pParent, double dStep, double dMin, double dMax, double dValue)
{
    QDoubleSpinBox* p = new QDoubleSpinBox(pParent);
    p->setDecimals(2);
    p->setSingleStep(dStep);
    p->setRange(dMin, dMax);
    p->setValue(dValue);
    return p;
}

// Returns the layout and hands the box out through ppGroup. The gap reserves row 0, so callers
// that keep it place controls from row 1; the pair map turns it off because its column labels
// occupy row 0.
QGridLayout* group(QWidget* pParent, const QString& qTitle, QGroupBox** ppGroup, bool bTopGap = true)
{
    QGroupBox* pGroup = new QGroupBox(qTitle, pParent);
    QGridLayout* g = new QGridLayout(pGroup);
    if (bTopGap)
        g->setRowMinimumHeight(0, 10);
    *ppGroup = pGroup;
    return g;
}
}  // namespace

// The labels and the check box become children of the grid's group box; this object is a handle to
// them. With i = 1 and j = 1 the pair is (1, 3), and its box goes to grid row 2, column 3, below
// the label "Mic 3".
WidgetMicrophoneMapping::WidgetMicrophoneMapping(TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc* pTab,
                                                 QGridLayout* pGrid, int i, int j,
                                                 tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* psLoc)
    : QWidget(pTab), m_i(i), m_j(j)
{
    QWidget* pParent = pGrid->parentWidget();
    if (j == 0)
    {
        m_pRowLabel = new QLabel(QStringLiteral("Mic %1").arg(i), pParent);
        pGrid->addWidget(m_pRowLabel, i + 1, 0, Qt::AlignLeft);
    }
    if (i == 0)
    {
        m_pColumnLabel = new QLabel(QStringLiteral("Mic %1").arg(j + 1), pParent);
        pGrid->addWidget(m_pColumnLabel, 0, j + 1, Qt::AlignRight);
    }
    m_pCheckBox = new QCheckBox(pParent);
    m_pCheckBox->setChecked(psLoc->ppbLocMicMap[i][j] != 0);
    m_pCheckBox->setEnabled(false);
    pGrid->addWidget(m_pCheckBox, i + 1, i + j + 1, Qt::AlignRight | Qt::AlignVCenter);
    // This widget sits in no layout, so if shown it would lie over the tab's corner. Hiding it
    // does not hide the check box, whose parent is the group box.
    hide();
}

TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc::TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc(
    tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_combpf_loc.html")),
      m_psSigenh(psSigenh), m_psLoc(psSigenh->pppsCombpf[psSigenh->iRowSelected][psSigenh->iPosSelected]->psLoc)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* L = m_psLoc;
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QScrollArea* pArea = new QScrollArea(this);
    pArea->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pArea);
    QGridLayout* pMain = new QGridLayout(pInner);

    QGroupBox* pGcc = nullptr;
    QGridLayout* g = group(pInner, tr("GCC parameters"), &pGcc);
    m_pWeight = new QComboBox(pGcc);
    m_pWeight->setEditable(false);
    m_pWeight->addItem(tr("No weight"));
    m_pWeight->addItem(tr("PHAT"));
    m_pWeight->setCurrentIndex(L->iWeightType);
    g->addWidget(new QLabel(tr("Weight type"), pGcc), 1, 0);
    g->addWidget(m_pWeight, 1, 1);
    m_pCpsdSmooth = spinBox(pGcc, 0.5, 0, 100, L->fCpsdSmoothdBSec);
    g->addWidget(new QLabel(tr("CPSD smoothing (dB/sec)"), pGcc), 2, 0);
    g->addWidget(m_pCpsdSmooth, 2, 1);

    QGroupBox* pDelay = nullptr;
    g = group(pInner, tr("Delay parameters"), &pDelay);
    m_pMaxDelay = spinBox(pDelay, 0.01, 0.01, 10, L->fMaxDelayMs);
    g->addWidget(new QLabel(tr("Maximum delay (ms)"), pDelay), 1, 0);
    g->addWidget(m_pMaxDelay, 1, 1);
    if (L->bUseDirectionCheck)
    {
        m_pDirection = spinBox(pDelay, 0.5, 0, 360, L->fDesiredBeamDirection);
        g->addWidget(new QLabel(tr("Desired direction (degree)"), pDelay), 2, 0);
        g->addWidget(m_pDirection, 2, 1);
        m_pOpeningAngle = spinBox(pDelay, 0.5, 0, 360, L->fMaxOpeningAngle);
        g->addWidget(new QLabel(tr("Opening angle (degree)"), pDelay), 3, 0);
        g->addWidget(m_pOpeningAngle, 3, 1);
    }

    QGroupBox* pMap = nullptr;
    g = group(pInner, tr("Microphone mapping"), &pMap, false);
    const int M = L->iMicPerTalker;
    // Walks the upper triangle of the pair matrix: four microphones give rows of 3, 2 and 1 cells,
    // and fewer than two give none.
    for (int i = 0; i + 1 < M; ++i)
        for (int j = 0; j < M - i - 1; ++j)
            m_mapping.append(new WidgetMicrophoneMapping(this, g, i, j, L));
    // Sits one row and column past the last cell and takes up the spare space, which keeps the
    // check boxes together.
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), M > 0 ? M : 0, M > 0 ? M : 0);

    pMain->addWidget(pGcc, 0, 0);
    pMain->addWidget(pDelay, 1, 0);
    pMain->addWidget(pMap, 0, 1, 2, 1);
    pArea->setWidget(pInner);
    pOuter->addWidget(pArea);

    using T = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc;
    connect(m_pWeight, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &T::setLocWeight);
    connect(m_pCpsdSmooth, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::readSpinBoxCpsdSmooth);
    connect(m_pMaxDelay, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::readSpinBoxMaxDelay);
    if (m_pDirection != nullptr)
    {
        connect(m_pDirection, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::readSpinBoxDirection);
        connect(m_pOpeningAngle, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &T::readSpinBoxOpeningAngle);
    }
}

TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc::~TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc()
{
    // Deleting a cell also removes it from the tab's child list, so the base class does not delete
    // it a second time.
    qDeleteAll(m_mapping);
    m_mapping.clear();
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc::setLocWeight(int iIndex)
{
    // Filters out -1, which a combo box reports when it has no current entry.
    if (iIndex == 0 || iIndex == 1)
        TovixAlgCoreFieldStore(&m_psLoc->iWeightType, iIndex);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc::readSpinBoxCpsdSmooth(double dValue)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* L = m_psLoc;
    TovixAlgCoreFieldStore(&L->fCpsdSmoothdBSec, static_cast<T_FLOAT>(dValue));
    // Turns a rate in dB per second into a factor per frame: 20 dB/s with a shift of 160 samples
    // at 16000 Hz gives 1 - 10^(-0.01), about 0.023. A rate of 0 gives 0.
    TovixAlgCoreFieldStore(&L->fCpsdSmooth,
                           static_cast<T_FLOAT>(1.0 - std::pow(10.0, -dValue / 20.0 * double(L->iFrameshift) /
                                                                          double(L->fSampleRate))));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc::readSpinBoxMaxDelay(double dValue)
{
    // The processing limits the search to the GCC it has (half its length
    // less one lag), whatever the delay.
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* L = m_psLoc;
    const T_FLOAT fMs = static_cast<T_FLOAT>(dValue);
    TovixAlgCoreFieldStore(&L->fMaxDelayMs, fMs);
    TovixAlgCoreFieldStore(&L->fMaxDelay, fMs * 0.001f * L->fSampleRate);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc::readSpinBoxDirection(double dValue)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* L = m_psLoc;
    const T_FLOAT f = static_cast<T_FLOAT>(dValue);
    TovixAlgCoreFieldStore(&L->fDesiredBeamDirection, f);
    TovixAlgCoreFieldStore(&L->fDesiredBeamDirectionRad, f * kPi / 180.0f);
    // Comes last so that the degree and radian fields already hold the new angle.
    TovixAlgCoreSpeechenhIccSigenhCombpfLocUpdateSector(L);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfLoc::readSpinBoxOpeningAngle(double dValue)
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfLoc* L = m_psLoc;
    const T_FLOAT f = static_cast<T_FLOAT>(dValue);
    TovixAlgCoreFieldStore(&L->fMaxOpeningAngle, f);
    // Dividing by 360 converts to radians and halves in one step: 60 degrees stores about 0.524
    // rad, which is 30 degrees.
    TovixAlgCoreFieldStore(&L->fHalfOpeningAngleRad, f * kPi / 360.0f);
    TovixAlgCoreSpeechenhIccSigenhCombpfLocUpdateSector(L);
}
