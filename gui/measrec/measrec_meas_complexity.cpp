/*
 * Builds the settings tab of the complexity measurement and passes edits straight into the shared
 * module struct. The constructor fills the widgets from the struct and connects their signals
 * afterwards, so building the tab writes nothing back. From then on an edit runs through its slot
 * into one field, while starting and stopping set a pair of request bytes to opposite values and
 * adjust the buttons. Without a module the tab is still built from fallback values, and its slots
 * return without writing.
 */
#include "gui/measrec/measrec_meas_complexity.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "core/measrec/measrec_complexity.h"
#include "core/measrec/measrec_rec.h"
#include "core/runtime/shared_field.h"
#include "gui/measrec/measrec_start_row.h"

namespace
{
// The range has to be set before the value, because a spin box clamps setValue to the range in
// force and its default upper limit is about 100. Zero decimals keep the value whole, so the slots
// can cast the double back to an integer without loss.
QDoubleSpinBox* plainIntSpinBox(int iMin, int iMax, int iValue, QWidget* pParent)
{
    QDoubleSpinBox* s = new QDoubleSpinBox(pParent);
    s->setButtonSymbols(QAbstractSpinBox::PlusMinus);
    s->setAlignment(Qt::AlignCenter);
    s->setDecimals(0);
    s->setSingleStep(1.0);
    s->setRange(iMin, iMax);
    s->setValue(iValue);
    return s;
}
}  // namespace

// The struct is borrowed: the tab never frees it, yet the slots write through the stored pointer
// for as long as the tab lives, so it must outlive the tab.
TabAlgoStructureTovixMeasrecMeasComplexity::TabAlgoStructureTovixMeasrecMeasComplexity(
    tTovixAlgCoreMeasrecMeasComplexity* psComplexity, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_measurements_computationalcomplexity.html")),
      m_ps(psComplexity)
{
    tTovixAlgCoreMeasrecMeasComplexity* c = m_ps;
    QVBoxLayout* v = new QVBoxLayout(this);
    const tMeasrecStartRow sRow = measrecStartRow(this, v, c ? &c->bStartAutomatically : nullptr);
    m_pStart = sRow.pStart;
    m_pStop = sRow.pStop;
    m_pAutomatic = sRow.pAutomatic;
    connect(m_pStart, &QPushButton::clicked, this, &TabAlgoStructureTovixMeasrecMeasComplexity::startMeasurement);
    connect(m_pStop, &QPushButton::clicked, this, &TabAlgoStructureTovixMeasrecMeasComplexity::stopMeasurement);

    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pScroll);
    QGridLayout* g = new QGridLayout(pInner);
    QGroupBox* pSettings = new QGroupBox(tr("Settings"), pInner);
    QGridLayout* s = new QGridLayout(pSettings);
    const char* const headers[] = {"Measure", "Iterations", "Details", "Information"};
    // Column 3 is missing here because the "Details" header (i == 2) spans columns 2 and 3, which
    // leaves "Information" in column 4.
    const int headerColumns[] = {0, 1, 2, 4};
    for (int i = 0; i < 4; ++i)
        s->addWidget(new QLabel(tr(headers[i]), pSettings), 1, headerColumns[i], 1, i == 2 ? 2 : 1, Qt::AlignCenter);

    const int iMax = c ? c->iNumCyclesMax : 0;
    const char* const names[] = {"Division", "Fast Fourier transform", "FIR filter", "Inverse square root"};
    // Gives the flag table a valid address when there is no module, so the loop can dereference
    // flags[r] without a null test.
    const T_BOOL fallback = 0;
    const T_BOOL* flags[] = {c ? &c->bActiveDIV : &fallback, c ? &c->bActiveFFT : &fallback,
                             c ? &c->bActiveFIR : &fallback, c ? &c->bActiveISQRT : &fallback};
    const int cycles[] = {c ? c->iNumCyclesDIV : 0, c ? c->iNumCyclesFFT : 0, c ? c->iNumCyclesFIR : 0,
                          c ? c->iNumCyclesISQRT : 0};
    // The tables run in parallel in the order division, FFT, FIR, inverse square root, and r is
    // also the index into m_pCycles. An entry out of order would show one operation's name while
    // writing another one's field.
    typedef void (TabAlgoStructureTovixMeasrecMeasComplexity::*BoolSlot)(bool);
    typedef void (TabAlgoStructureTovixMeasrecMeasComplexity::*DoubleSlot)(double);
    const BoolSlot boolSlots[] = {&TabAlgoStructureTovixMeasrecMeasComplexity::readCheckBoxDIV,
                                  &TabAlgoStructureTovixMeasrecMeasComplexity::readCheckBoxFFT,
                                  &TabAlgoStructureTovixMeasrecMeasComplexity::readCheckBoxFIR,
                                  &TabAlgoStructureTovixMeasrecMeasComplexity::readCheckBoxISQRT};
    const DoubleSlot cycleSlots[] = {&TabAlgoStructureTovixMeasrecMeasComplexity::readSpinBoxCyclesDIV,
                                     &TabAlgoStructureTovixMeasrecMeasComplexity::readSpinBoxCyclesFFT,
                                     &TabAlgoStructureTovixMeasrecMeasComplexity::readSpinBoxCyclesFIR,
                                     &TabAlgoStructureTovixMeasrecMeasComplexity::readSpinBoxCyclesISQRT};
    for (int r = 0; r < 4; ++r)
    {
        QCheckBox* b = new QCheckBox(tr(names[r]), pSettings);
        b->setChecked(*flags[r] != 0);
        b->setEnabled(c != nullptr);
        s->addWidget(b, r + 2, 0);
        connect(b, &QCheckBox::toggled, this, boolSlots[r]);
        // The limit is iMax, so a larger loaded count is displayed as iMax. The field itself stays
        // as loaded until the user changes the box, since the signal is connected after the value
        // is set.
        m_pCycles[r] = plainIntSpinBox(0, iMax, cycles[r], pSettings);
        m_pCycles[r]->setEnabled(c != nullptr);
        s->addWidget(m_pCycles[r], r + 2, 1);
        connect(m_pCycles[r], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, cycleSlots[r]);
    }
    // The index of the selected item is stored as iModeFFT, 0 for real to complex and 1 for
    // complex to complex, so the order of the items is part of the data format. Row 3 is the FFT
    // row of the loop above (r = 1, r + 2 = 3).
    m_pModeFFT = new QComboBox(pSettings);
    m_pModeFFT->addItem(tr("Real to complex FFT"));
    m_pModeFFT->addItem(tr("Complex to complex FFT"));
    m_pModeFFT->setCurrentIndex(c ? c->iModeFFT : -1);
    s->addWidget(m_pModeFFT, 3, 2, 1, 2);
    s->addWidget(new QLabel(tr("FFT-Order: %1").arg(c ? c->iOrderFFT : 0), pSettings), 3, 4);
    s->addWidget(new QLabel(tr("Order"), pSettings), 4, 2);
    m_pOrder = plainIntSpinBox(1, c ? c->iNumTapsFIRMax : 1, c ? c->iNumTapsFIR : 1, pSettings);
    s->addWidget(m_pOrder, 4, 3);
    s->addWidget(new QLabel(tr("Maximum number of taps: %1").arg(c ? c->iNumTapsFIRMax : 0), pSettings), 4, 4);
    // Here too the index is the stored mode: 0 exact, 1 fast, 2 approximation. Index -1, used
    // without a module, leaves the box with no selection.
    m_pModeISQRT = new QComboBox(pSettings);
    m_pModeISQRT->addItem(tr("Exact calculation"));
    m_pModeISQRT->addItem(tr("Fast calculation"));
    m_pModeISQRT->addItem(tr("Approximation"));
    m_pModeISQRT->setCurrentIndex(c ? c->iModeISQRT : -1);
    s->addWidget(m_pModeISQRT, 5, 2, 1, 2);
    s->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 6, 5);
    connect(m_pModeFFT, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixMeasrecMeasComplexity::readComboBoxModeFFT);
    connect(m_pModeISQRT, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixMeasrecMeasComplexity::readComboBoxModeISQRT);
    connect(m_pOrder, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixMeasrecMeasComplexity::readSpinBoxModeFIR);

    g->addWidget(pSettings, 0, 0);
    g->setRowMinimumHeight(1, 15);
    g->addWidget(new QLabel(tr("Running time is displayed in the tab 'Complexity profiler' under 'Visualization'. ") +
                                QStringLiteral("\n") + tr(" Each measure is computed 'Iterations' times per cycle."),
                            pInner),
                 2, 0, 1, 2);
    g->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 3);
    // The scroll area takes ownership of the inner widget, whose layout has to be in place before
    // this call for the content to show up.
    pScroll->setWidget(pInner);
    v->addWidget(pScroll);
}

void TabAlgoStructureTovixMeasrecMeasComplexity::startProcessing()
{
    // Enabling comes first because startMeasurement disables the button again; in the reverse
    // order an automatic start would leave Start clickable during the measurement.
    m_pStart->setEnabled(m_ps != nullptr);
    if (m_ps && TovixAlgCoreFieldLoad(&m_ps->bStartAutomatically))
        startMeasurement();
}

void TabAlgoStructureTovixMeasrecMeasComplexity::stopProcessing()
{
    // The stop is requested whether or not a measurement was started. Unlike stopMeasurement, this
    // leaves both buttons disabled until startProcessing runs again.
    if (m_ps)
    {
        TovixAlgCoreFlagStore(&m_ps->bStartRequest, 0);
        TovixAlgCoreFlagStore(&m_ps->bStopRequest, 1);
    }
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(false);
}

void TabAlgoStructureTovixMeasrecMeasComplexity::startMeasurement()
{
    if (m_ps == nullptr)
        return;
    TovixAlgCoreFlagStore(&m_ps->bStartRequest, 1);
    TovixAlgCoreFlagStore(&m_ps->bStopRequest, 0);
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(true);
}

void TabAlgoStructureTovixMeasrecMeasComplexity::stopMeasurement()
{
    if (m_ps == nullptr)
        return;
    // Clearing the start byte withdraws a start request that is still pending, so that it does not
    // stand next to the stop.
    TovixAlgCoreFlagStore(&m_ps->bStartRequest, 0);
    TovixAlgCoreFlagStore(&m_ps->bStopRequest, 1);
    m_pStart->setEnabled(true);
    m_pStop->setEnabled(false);
}

#define TOVIX_COMPLEXITY_BOOL_SLOT(slot, field)                                  \
    void TabAlgoStructureTovixMeasrecMeasComplexity::slot(bool b)                \
    {                                                                            \
        if (m_ps)                                                                \
            TovixAlgCoreFieldStore(&m_ps->field, T_BOOL(b ? 1 : 0));             \
    }
// The parameter type follows the signal: double for the spin boxes, int for the combo boxes. The
// store goes through the shared-field helper because the processing side reads these fields while
// the GUI changes them.
#define TOVIX_COMPLEXITY_INT_SLOT(slot, field, type)                             \
    void TabAlgoStructureTovixMeasrecMeasComplexity::slot(type v)                \
    {                                                                            \
        if (m_ps)                                                                \
            TovixAlgCoreFieldStore(&m_ps->field, T_INT(v));                      \
    }
// A further operation needs its slots here, an entry at the same position in the constructor's
// tables, and a larger loop bound and m_pCycles array.
TOVIX_COMPLEXITY_BOOL_SLOT(readCheckBoxFFT, bActiveFFT)
TOVIX_COMPLEXITY_BOOL_SLOT(readCheckBoxFIR, bActiveFIR)
TOVIX_COMPLEXITY_BOOL_SLOT(readCheckBoxISQRT, bActiveISQRT)
TOVIX_COMPLEXITY_BOOL_SLOT(readCheckBoxDIV, bActiveDIV)
TOVIX_COMPLEXITY_INT_SLOT(readSpinBoxCyclesFFT, iNumCyclesFFT, double)
TOVIX_COMPLEXITY_INT_SLOT(readSpinBoxCyclesFIR, iNumCyclesFIR, double)
TOVIX_COMPLEXITY_INT_SLOT(readSpinBoxCyclesISQRT, iNumCyclesISQRT, double)
TOVIX_COMPLEXITY_INT_SLOT(readSpinBoxCyclesDIV, iNumCyclesDIV, double)
TOVIX_COMPLEXITY_INT_SLOT(readComboBoxModeFFT, iModeFFT, int)
TOVIX_COMPLEXITY_INT_SLOT(readComboBoxModeISQRT, iModeISQRT, int)
#undef TOVIX_COMPLEXITY_BOOL_SLOT
#undef TOVIX_COMPLEXITY_INT_SLOT

void TabAlgoStructureTovixMeasrecMeasComplexity::readSpinBoxModeFIR(double d)
{
    // The used length only; iNumTapsFIR keeps its loaded value.
    if (m_ps)
        TovixAlgCoreMeasrecMeasComplexitySetFirTaps(m_ps, T_INT(d));
}
