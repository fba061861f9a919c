/*
 * Runs the tab that sets up an impulse-response measurement: its parameters, the
 * loudspeaker-microphone pairs to measure, and start and stop. Parameter slots convert the
 * displayed units into the ones the module computes with and store both forms; the constructor
 * applies the inverse conversions to fill the boxes. Clicks in the selection grid end in
 * updateSelection, which derives headers, title and the module's selection matrix from the inner
 * boxes. Starting locks the settings and the analysis tab. The settings unlock on stop, but the
 * analysis tab is released only when the module is no longer busy.
 */
#include "gui/measrec/measrec_meas_impres.h"

#include <cmath>

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "core/measrec/measrec.h"
#include "core/measrec/measrec_impres.h"
#include "core/measrec/measrec_meas.h"
#include "core/measrec/measrec_rec.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "gui/measrec/measrec_start_row.h"

namespace
{
// With zero decimals the value is rounded to a whole number, so a computed -19.98 appears as -20.
// The range precedes the value because setValue clamps to the current range.
QDoubleSpinBox* plainSpinBox(double dMin, double dMax, double dValue, QWidget* pParent)
{
    QDoubleSpinBox* s = new QDoubleSpinBox(pParent);
    s->setButtonSymbols(QAbstractSpinBox::PlusMinus);
    s->setDecimals(0);
    s->setSingleStep(1.0);
    s->setRange(dMin, dMax);
    s->setValue(dValue);
    return s;
}

// Yields null if a link of the chain is missing or impulse responses are disabled. The tab treats
// these cases alike, as having no module.
tTovixAlgCoreMeasrecMeasImpres* impresOf(const tTovixAlgCore* psCore)
{
    const tTovixAlgCoreMeasrec* t = psCore ? psCore->psMeasrec : nullptr;
    const tTovixAlgCoreMeasrecMeas* m = t ? t->psMeas : nullptr;
    return m && m->bImpulseResponseEnabled ? m->psImpres : nullptr;
}

// Longest response and longest duration the spin boxes allow, in ms.
const double kMaxLengthMs = 2000.0;
const double kMaxDurationMs = 5000.0;
}  // namespace

MeasrecMeasCheckbox::MeasrecMeasCheckbox(TabAlgoStructureTovixMeasrecMeasImpres* pTab, tTovixAlgCore*,
                                         const QString& qText, int iLsp, int iMic)
    : QCheckBox(qText), m_pTab(pTab), m_iLsp(iLsp), m_iMic(iMic)
{
    // Number 0 marks a header, which needs the partial state to show a mixed row or column. Inner
    // boxes stay two-state, so isChecked on them is a plain yes or no.
    setTristate(iLsp == 0 || iMic == 0);
    // Uses clicked rather than toggled: clicked does not fire on setCheckState, so updateSelection
    // can change boxes without calling itself again.
    connect(this, &QCheckBox::clicked, this, &MeasrecMeasCheckbox::stateToggled);
}

void MeasrecMeasCheckbox::stateToggled(bool bChecked)
{
    // A tristate box goes unchecked -> partial -> checked -> unchecked on
    // clicks, so a click on an unchecked or partial header reports true.
    const Qt::CheckState e = bChecked ? Qt::Checked : Qt::Unchecked;
    // Turns a partial header into a fully checked one. It has to happen before updateSelection,
    // which counts the states the boxes have at that moment.
    setCheckState(e);
    m_pTab->updateSelection(e, m_iLsp, m_iMic);
}

TabAlgoStructureTovixMeasrecMeasImpres::TabAlgoStructureTovixMeasrecMeasImpres(tTovixAlgCore* psCore,
                                                                               TovixWidget* pParentTovixWidget,
                                                                               QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_measurements_impulseresponses.html")),
      m_ps(impresOf(psCore))
{
    tTovixAlgCoreMeasrecMeasImpres* p = m_ps;
    // Zero counts without a module keep the grid loops from running, which is why the loop further
    // down may use p without a test.
    m_iNumLsp = p ? p->iNumLsp : 0;
    m_iNumMic = p ? p->iNumMic : 0;
    QVBoxLayout* v = new QVBoxLayout(this);
    const tMeasrecStartRow sRow = measrecStartRow(this, v, p ? &p->bStartAutomatically : nullptr);
    m_pStart = sRow.pStart;
    m_pStop = sRow.pStop;
    m_pAutomatic = sRow.pAutomatic;
    connect(m_pStart, &QPushButton::clicked, this, &TabAlgoStructureTovixMeasrecMeasImpres::startMeasurement);
    connect(m_pStop, &QPushButton::clicked, this, &TabAlgoStructureTovixMeasrecMeasImpres::stopMeasurement);

    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget(m_pScroll);
    QGridLayout* g = new QGridLayout(pInner);

    // Parameters.
    QGroupBox* pParams = new QGroupBox(tr("Parameters"), pInner);
    QGridLayout* pg = new QGridLayout(pParams);
    pg->setRowMinimumHeight(0, 10);
    pg->setColumnMinimumWidth(2, 10);
    pg->setColumnMinimumWidth(5, 10);
    const double fs = p ? p->fSampleRate : 1.0;
    const int R = p ? p->iFrameshift : 1;
    const int N = p ? p->iFftLength : 0;
    // Whole samples per millisecond, for example 16 at 16000 Hz. Below 1000 Hz this becomes 0,
    // hence the test before the division in the next statement.
    const int iMsSamples = int(fs / 1000.0);
    // Inverse of readSpinBoxIrLength: the stored length includes the FFT length, so it is
    // subtracted first. At 16000 Hz with an FFT length of 512, 2112 samples give 1600 / 16 = 100
    // ms.
    m_pLength = plainSpinBox(1, kMaxLengthMs, p && iMsSamples > 0 ? double(p->iIrLength - N) / iMsSamples : 1,
                             pParams);
    m_pError = plainSpinBox(-60, 0, p ? -10.0 * std::log10(double(p->fErrorThreshold)) : 0, pParams);
    // Frames to milliseconds: 250 frames with a frameshift of 64 at 16000 Hz are 16000 samples, so
    // 1000 ms. The lower limit comes from iMinFrames in the same way.
    m_pDuration = plainSpinBox(p ? p->iMinFrames * R / fs * 1000.0 : 0, kMaxDurationMs,
                               p ? p->iMaxFrames * R / fs * 1000.0 : 0, pParams);
    m_pNoiseGain = plainSpinBox(-60, 0, p ? 20.0 * std::log10(double(p->fNoiseAmplitude) * 0.5771) : 0, pParams);
    // Each label sits one column to the right of its box. The pairs take columns 0-1 and 3-4,
    // leaving 2 and 5 as gaps and 6-7 for the step size.
    const struct
    {
        QDoubleSpinBox* box;
        int row, column;
        const char* label;
        void (TabAlgoStructureTovixMeasrecMeasImpres::*slot)(double);
    } params[] = {
        {m_pLength, 1, 0, "Impulse response length in ms", &TabAlgoStructureTovixMeasrecMeasImpres::readSpinBoxIrLength},
        {m_pError, 2, 0, "Target measurement error in dB", &TabAlgoStructureTovixMeasrecMeasImpres::readSpinBoxError},
        {m_pDuration, 1, 3, "Measurement duration per impulse response in ms",
         &TabAlgoStructureTovixMeasrecMeasImpres::readSpinBoxMeasDur},
        {m_pNoiseGain, 2, 3, "Noise generator gain in dB", &TabAlgoStructureTovixMeasrecMeasImpres::readSpinBoxNoiseGain},
    };
    for (const auto& e : params)
    {
        e.box->setEnabled(p != nullptr);
        pg->addWidget(e.box, e.row, e.column);
        pg->addWidget(new QLabel(tr(e.label), pParams), e.row, e.column + 1);
        connect(e.box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, e.slot);
    }
    // Stands in for the step size when there is no module. It is static because the control
    // receives its address and outlives this constructor.
    static float s_fUnbound = 0.0f;
    m_pStepSize = new TovixGuiSpinBox(p ? &p->fStepSize : &s_fUnbound, TOVIX_SCALE_FLOAT, R, float(fs), 0.0f, 1.0f,
                                      0.05f);
    m_pStepSize->setParent(pParams);
    m_pStepSize->setEnabled(p != nullptr);
    m_pStepSize->updateValue();
    pg->addWidget(m_pStepSize, 1, 6);
    pg->addWidget(new QLabel(tr("Step size"), pParams), 1, 7);

    // Selection grid.
    m_pSelection = new QGroupBox(tr("Impulse response selection"), pInner);
    QGridLayout* sg = new QGridLayout(m_pSelection);
    sg->setRowMinimumHeight(0, 10);
    sg->setColumnMinimumWidth(0, 85);
    m_pAll = new QCheckBox(tr("All"), m_pSelection);
    m_pAll->setTristate(true);
    m_pAll->setCheckState(Qt::Unchecked);
    sg->addWidget(m_pAll, 1, 0, Qt::AlignCenter);
    connect(m_pAll, &QCheckBox::clicked, this, &TabAlgoStructureTovixMeasrecMeasImpres::selectAll);
    m_pAll->setVisible(m_iNumLsp > 0 || m_iNumMic > 0);
    const int iStdLsp = p ? p->iNumStdLsp : 0;
    const int iStdMic = p ? p->iNumStdMic : 0;
    // Index 0 holds the headers, so the table is one larger in both directions. With 2
    // loudspeakers and 3 microphones it has 3 x 4 entries: 5 headers, 6 inner boxes, and [0][0],
    // which stays null because "All" is kept in m_pAll.
    m_boxes.assign(size_t(m_iNumLsp + 1), std::vector<MeasrecMeasCheckbox*>(size_t(m_iNumMic + 1), nullptr));
    for (int i = 1; i <= m_iNumLsp; ++i)
    {
        // Standard loudspeakers come first and the auxiliary ones restart at 1: with two standard
        // ones, i = 3 is labelled "Aux Lsp 1". The microphones below follow the same scheme.
        const QString t = i <= iStdLsp ? tr("Std Lsp ") + QString::number(i) : tr("Aux Lsp ") + QString::number(i - iStdLsp);
        m_boxes[size_t(i)][0] = new MeasrecMeasCheckbox(this, psCore, t, i, 0);
        sg->addWidget(m_boxes[size_t(i)][0], i + 1, 0);
    }
    for (int j = 1; j <= m_iNumMic; ++j)
    {
        const QString t = j <= iStdMic ? tr("Std Mic ") + QString::number(j) : tr("Aux Mic ") + QString::number(j - iStdMic);
        m_boxes[0][size_t(j)] = new MeasrecMeasCheckbox(this, psCore, t, 0, j);
        sg->addWidget(m_boxes[0][size_t(j)], 1, j);
    }
    for (int i = 1; i <= m_iNumLsp; ++i)
        for (int j = 1; j <= m_iNumMic; ++j)
        {
            MeasrecMeasCheckbox* b = new MeasrecMeasCheckbox(this, psCore, QString(), i, j);
            // Boxes count from 1, the module's matrix from 0.
            b->setChecked(TovixAlgCoreFieldLoad(&p->ppbMeasureActive[i - 1][j - 1]) != 0);
            m_boxes[size_t(i)][size_t(j)] = b;
            sg->addWidget(b, i + 1, j, Qt::AlignCenter);
        }
    sg->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), m_iNumLsp + 2, m_iNumMic + 1);

    g->addWidget(pParams, 0, 0);
    g->addWidget(m_pSelection, 1, 0);
    g->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 1);
    m_pScroll->setWidget(pInner);
    v->addWidget(m_pScroll);

    // Numbers 0, 0 change no inner box, so this merely brings headers, "All" and title in line
    // with the loaded selection. It must come last, since updateSelection dereferences the whole
    // grid.
    if (m_iNumLsp > 0 && m_iNumMic > 0)
        updateSelection(m_boxes[1][1]->checkState(), 0, 0);
}

// The inner boxes are the reference: a header click is first spread over them, then the rest is
// recomputed from them. The complete matrix is stored on every call, so module and grid agree
// afterwards.
void TabAlgoStructureTovixMeasrecMeasImpres::updateSelection(Qt::CheckState eState, int iLsp, int iMic)
{
    const Qt::CheckState eHeader = eState == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    // (0, 3) sets the column of microphone 3 and (2, 0) the row of loudspeaker 2. For (0, 0) the
    // second loop ends at once because iLsp is 0, and a click on an inner box skips this block.
    if (iLsp == 0 || iMic == 0)
    {
        if (iMic > 0)
            for (int i = 1; i <= m_iNumLsp; ++i)
                m_boxes[size_t(i)][size_t(iMic)]->setCheckState(eHeader);
        else
            for (int j = 1; j <= m_iNumMic && iLsp > 0; ++j)
                m_boxes[size_t(iLsp)][size_t(j)]->setCheckState(eHeader);
    }
    // Zero is tested before equality so that an empty row or column, 0 of 0, counts as unchecked.
    // Of three boxes, 2 checked give partial and 3 give checked.
    auto summary = [](int iChecked, int iTotal) {
        return iChecked == 0 ? Qt::Unchecked : (iChecked == iTotal ? Qt::Checked : Qt::PartiallyChecked);
    };
    int iAll = 0;
    for (int j = 1; j <= m_iNumMic; ++j)
    {
        int n = 0;
        for (int i = 1; i <= m_iNumLsp; ++i)
            n += m_boxes[size_t(i)][size_t(j)]->isChecked() ? 1 : 0;
        m_boxes[0][size_t(j)]->setCheckState(summary(n, m_iNumLsp));
        iAll += n;
    }
    // Same count by rows. iAll is left alone here, since the column pass has already counted the
    // inner boxes once.
    for (int i = 1; i <= m_iNumLsp; ++i)
    {
        int n = 0;
        for (int j = 1; j <= m_iNumMic; ++j)
            n += m_boxes[size_t(i)][size_t(j)]->isChecked() ? 1 : 0;
        m_boxes[size_t(i)][0]->setCheckState(summary(n, m_iNumMic));
    }
    m_pAll->setCheckState(summary(iAll, m_iNumLsp * m_iNumMic));
    if (m_ps)
        for (int i = 1; i <= m_iNumLsp; ++i)
            for (int j = 1; j <= m_iNumMic; ++j)
                TovixAlgCoreFieldStore(&m_ps->ppbMeasureActive[i - 1][j - 1],
                                       T_BOOL(m_boxes[size_t(i)][size_t(j)]->isChecked() ? 1 : 0));
    if (iAll == 0)
        m_pSelection->setTitle(tr("Impulse response selection"));
    else
    {
        // The duration is per response and in milliseconds: 4 selected at 2500 ms show as 10.00 s.
        const double dSeconds =
            iAll * double(m_ps ? TovixAlgCoreFieldLoad(&m_ps->fMaxMeasurementDuration) : 0.0f) / 1000.0;
        m_pSelection->setTitle(tr("Impulse response selection (%1 selected, approx. measurement duration %2 s)")
                                   .arg(iAll)
                                   .arg(dSeconds, 0, 'f', 2));
    }
}

void TabAlgoStructureTovixMeasrecMeasImpres::selectAll(bool b)
{
    const Qt::CheckState e = b ? Qt::Checked : Qt::Unchecked;
    m_pAll->setCheckState(e);
    for (int i = 1; i <= m_iNumLsp; ++i)
        for (int j = 1; j <= m_iNumMic; ++j)
            m_boxes[size_t(i)][size_t(j)]->setCheckState(e);
    // Recomputes headers, matrix and title. The state passed has no effect with numbers 0, 0, so
    // Unchecked does not undo the selection just made.
    updateSelection(Qt::Unchecked, 0, 0);
}

int TabAlgoStructureTovixMeasrecMeasImpres::getMaxPlotLength() const
{
    if (m_ps == nullptr)
        return 1;
    const double fs = m_ps->fSampleRate;
    // Based on the upper limits of the spin boxes, not their present values, so the result still
    // holds after the user raises them. At 16000 Hz, FFT length 512 and frameshift 64, a is 32000
    // + 512 = 32512 samples and b is 1250 frames, so 32512 is returned.
    const int a = int(kMaxLengthMs * fs / 1000.0) + m_ps->iFftLength;
    const int b = int(kMaxDurationMs / m_ps->iFrameshift * fs / 1000.0);
    return a > b ? a : b;
}

void TabAlgoStructureTovixMeasrecMeasImpres::startProcessing()
{
    m_pStart->setEnabled(m_ps != nullptr);
    if (m_ps && TovixAlgCoreFieldLoad(&m_ps->bStartAutomatically))
        startMeasurement();
}

void TabAlgoStructureTovixMeasrecMeasImpres::stopProcessing()
{
    if (m_ps && TovixAlgCoreFlagLoad(&m_ps->bRunning))
        stopMeasurement();
    // Has to follow the stop above, because showStopped enables the Start button.
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(false);
}

void TabAlgoStructureTovixMeasrecMeasImpres::startMeasurement()
{
    if (m_ps == nullptr)
        return;
    // The progress counters belong to the processing side while a
    // measurement runs or its jobs are served; the start resets them anyway.
    if (!TovixAlgCoreMeasrecMeasImpresBusy(m_ps))
    {
        m_ps->iFrameCount = m_ps->iMic = m_ps->iLsp = m_ps->iIrIdx = m_ps->iLspRow = 0;
        m_ps->fPowerError = m_ps->fPowerIn = 0.0f;
    }
    TovixAlgCoreFlagStore(&m_ps->bStartRequest, 1);
    TovixAlgCoreFlagStore(&m_ps->bStopRequest, 0);
    m_pStart->setEnabled(false);
    // Locks parameters and selection together, as both lie inside the scroll area; Start and Stop
    // are outside it and remain usable.
    m_pScroll->setEnabled(false);
    m_pStop->setEnabled(true);
    emit enableIrMeasAnalysisTab(false);
}

// Reverts the widget changes of startMeasurement but emits no signal, because the module may still
// be writing results when Stop is pressed.
void TabAlgoStructureTovixMeasrecMeasImpres::showStopped()
{
    m_pStart->setEnabled(true);
    m_pScroll->setEnabled(true);
    m_pStop->setEnabled(false);
}

void TabAlgoStructureTovixMeasrecMeasImpres::stopMeasurement()
{
    if (m_ps == nullptr)
        return;
    TovixAlgCoreFlagStore(&m_ps->bStartRequest, 0);
    TovixAlgCoreFlagStore(&m_ps->bStopRequest, 1);
    showStopped();
    // The results are complete once the module has served the stop and
    // written its last file; it then posts the refresh that tells the
    // analysis tab (handleUpdateRequest).
    if (!TovixAlgCoreMeasrecMeasImpresBusy(m_ps))
    {
        // Reached when nothing is left to wait for. Otherwise handleUpdateRequest sends the same
        // two signals later, with the update ahead of the enabling in both places.
        emit updateIrMeasAnalysisTab();
        emit enableIrMeasAnalysisTab(true);
    }
}

void TabAlgoStructureTovixMeasrecMeasImpres::handleUpdateRequest(QString)
{
    // A refresh that arrives while the module is still busy is ignored. The path argument is not
    // looked at, so the module's own state alone decides.
    if (m_ps == nullptr || TovixAlgCoreMeasrecMeasImpresBusy(m_ps))
        return;
    showStopped();
    emit updateIrMeasAnalysisTab();
    emit enableIrMeasAnalysisTab(true);
}

void TabAlgoStructureTovixMeasrecMeasImpres::readSpinBoxIrLength(double d)
{
    if (m_ps == nullptr)
        return;
    TovixAlgCoreFieldStore(&m_ps->iImpulseResponseDuration, T_INT(d));
    // Goes into the "next" field and leaves the current iIrLength untouched. 100 ms at 16000 Hz
    // with an FFT length of 512 give 1600 + 512 = 2112 samples.
    TovixAlgCoreFieldStore(&m_ps->iIrLengthNext, T_INT(d * m_ps->fSampleRate / 1000.0) + m_ps->iFftLength);
}

void TabAlgoStructureTovixMeasrecMeasImpres::readSpinBoxError(double d)
{
    if (m_ps == nullptr)
        return;
    TovixAlgCoreFieldStore(&m_ps->fMeasurementError, T_FLOAT(d));
    // The sign is inverted, so a lower target error means a higher threshold: -20 dB becomes 100
    // and 0 dB becomes 1.
    TovixAlgCoreFieldStore(&m_ps->fErrorThreshold, T_FLOAT(std::pow(10.0, -d / 10.0)));
}

void TabAlgoStructureTovixMeasrecMeasImpres::readSpinBoxMeasDur(double d)
{
    if (m_ps == nullptr)
        return;
    TovixAlgCoreFieldStore(&m_ps->fMaxMeasurementDuration, T_FLOAT(d));
    // Milliseconds to frames with the fraction dropped: at 16000 Hz and a frameshift of 64, 1000
    // ms are 250 frames and 1010 ms are 252, not 252.5.
    TovixAlgCoreFieldStore(&m_ps->iMaxFramesNext, T_INT(d / m_ps->iFrameshift * m_ps->fSampleRate / 1000.0));
    // Must come after the stores, since the title is computed from fMaxMeasurementDuration.
    updateSelection(Qt::Unchecked, 0, 0);  // the duration estimate in the title
}

void TabAlgoStructureTovixMeasrecMeasImpres::readSpinBoxNoiseGain(double d)
{
    if (m_ps == nullptr)
        return;
    TovixAlgCoreFieldStore(&m_ps->fNoiseGeneratorGain, T_FLOAT(d));
    // Inverse of the conversion in the constructor, so the factor 0.5771 has to be the same in
    // both places. -20 dB gives 0.1 / 0.5771, about 0.173.
    TovixAlgCoreFieldStore(&m_ps->fNoiseAmplitude, T_FLOAT(std::pow(10.0, d / 20.0) / 0.5771));
}
