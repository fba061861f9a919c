/*
 * Builds a scrollable page whose controls are handed the addresses of fields in the live carrier
 * compensation struct, so an edit needs no apply step. The constructor fills a table with one row
 * per channel and, below it, a panel of search parameters with two buttons. Three routes keep the
 * page current: edits of an error channel enable or grey its row, edits of a centre bin rewrite
 * the frequencies in Hz, and an update request re-reads state, gain, amplitude and phase. The
 * per-channel widget lists share one index, the channel number, and are filled once, so the
 * struct's channel count and arrays have to stay put while the page exists.
 */
#include "gui/medsigpro/mesigpro_control_carcan_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/mesigpro_control_carcan.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/param_range.h"

namespace
{

// Names of the search's states (index = state value; the start state, which
// lasts one frame, has a name of its own), domains and directions.
const char* const kStateNames[] = {"RUN", "LOCK", "DECIDE", "START"};
const char* const kDomainNames[] = {"PHASE", "AMPLITUDE"};
const char* const kDirectionNames[] = {"UP", "DOWN"};

// N is deduced from the table, so the bounds check follows when a name is added. A value outside
// the table is shown as its number instead of being read past the end: with two domain names, 1
// gives "AMPLITUDE" and 2 gives "2".
template <std::size_t N>
QString nameOf(const char* const (&names)[N], int iValue)
{
    if (iValue < 0 || iValue >= int(N))
        return QString::number(iValue);
    return QString::fromLatin1(names[iValue]);
}

// Six significant digits, not six decimals: 22050 / 1024 = 21.533203125 becomes "21.5332". From
// 1000000 on, the 'g' format switches to an exponent ("1e+06").
QString sixDigits(double dValue)
{
    return QString::number(dValue, 'g', 6);
}

// A bound spin box with its decimals and suffix, showing the field.
TovixGuiSpinBox* boundBox(T_FLOAT* pf, int iScale, double dMin, double dMax, float fStep, int iDecimals,
                          const QString& suffix)
{
    // The box is created without a parent; the grid it is added to hands it to the group box. A
    // caller that never puts it into a layout has to delete it itself.
    TovixGuiSpinBox* p = new TovixGuiSpinBox(pf, iScale, 0, 0.0f, float(dMin), float(dMax), fStep);
    // The decimals come first because QDoubleSpinBox rounds its limits and its value to the
    // decimals in force. The range is then set again from the doubles, and the field is shown
    // last, when neither limits nor rounding can change any more.
    p->setDecimals(iDecimals);
    p->setRange(dMin, dMax);
    p->setSuffix(suffix);
    p->updateValue();
    return p;
}

// Variant for integer fields, without scale, suffix or decimals. Both limits are cut to int, so
// they have to be finite and within the range of int.
TovixGuiSpinBox* boundBox(T_INT* pi, double dMin, double dMax)
{
    TovixGuiSpinBox* p = new TovixGuiSpinBox(pi, TOVIX_SCALE_INT, 0, 0.0f, int(dMin), int(dMax), 1.0f);
    p->setDecimals(0);
    p->updateValue();
    return p;
}

// A range of a linear field shown in dB: the tab's dB range, its lower end
// raised where the module accepts no factor below the bound's.
ParamRange dbRange(const ParamRange& linear, double dMinDb, double dMaxDb)
{
    // Starts from the tab's range and narrows it at either end. A linear minimum of 0.001 with a
    // tab minimum of -300 gives max(-300, -60) = -60 dB, and a linear maximum of 10 gives 20 dB.
    ParamRange r{dMinDb, dMaxDb};
    // A lower bound of 0 has no finite dB value, so the tab's own minimum stays in that case.
    if (linear.dMin > 0.0)
        r.dMin = std::max(dMinDb, 20.0 * std::log10(linear.dMin));
    // An infinite bound, such as the HUGE_VAL the callers pass in, means no upper limit and leaves
    // the tab's maximum.
    if (linear.dMax > 0.0 && std::isfinite(linear.dMax))
        r.dMax = std::min(dMaxDb, 20.0 * std::log10(linear.dMax));
    return r;
}

}  // namespace

// The order matters: the two build methods create the group boxes that are then placed in the
// grid, and updateOptions needs the finished widget lists.
TabAlgoStructureTovixMedsigproMesigproControlCarcan::TabAlgoStructureTovixMedsigproMesigproControlCarcan(
    tTovixAlgCoreMedsigproMesigproControlCarcan* psCarcan, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psCarcan(psCarcan)
{
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidgetResizable(true);
    pOuter->addWidget(m_pScroll);
    // Has no parent at first; setWidget below passes it to the scroll area, which then owns it
    // with everything inside. Its layout is installed before that call, as QScrollArea expects.
    QWidget* pInner = new QWidget;
    QGridLayout* pGrid = new QGridLayout(pInner);
    buildParameters(pInner);
    buildControl(pInner);
    // The channel table takes the page's width (two channels already need
    // some 1400 px); the panel with Adjust and Stop sits below its left end,
    // where a page of 1100 px shows it without scrolling.
    pGrid->addWidget(m_pParameters, 0, 0, 1, 3, Qt::AlignTop | Qt::AlignLeft);
    pGrid->addWidget(m_pControl, 1, 0, Qt::AlignTop | Qt::AlignLeft);
    pGrid->setColumnStretch(0, 35);
    pGrid->setColumnStretch(1, 35);
    pGrid->setColumnStretch(2, 30);
    // The empty row 2 takes the spare height, so both panels stay at the top of a tall page.
    pGrid->setRowStretch(2, 1);
    m_pScroll->setWidget(pInner);
    // Greys the rows whose error channel is already negative in the struct; without this call they
    // would stay editable until the first edit of an error channel.
    updateOptions();
}

// Each pass of the channel loop appends exactly one widget to each of the per-channel lists, so
// index i means the same channel in all of them. A new column needs its own list entry in each
// pass, or the slots would pair widgets of different rows.
void TabAlgoStructureTovixMedsigproMesigproControlCarcan::buildParameters(QWidget* pInner)
{
    tTovixAlgCoreMedsigproMesigproControlCarcan* ps = m_psCarcan;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMedsigproMesigproControlCarcanGetType();
    m_pParameters = new QGroupBox(tr("Parameters"), pInner);
    QGridLayout* g = new QGridLayout(m_pParameters);
    g->addWidget(new QLabel(tr("ME (Error)"), m_pParameters), 0, 1, 1, 3, Qt::AlignHCenter);
    g->addWidget(new QLabel(tr("Target values"), m_pParameters), 0, 4, Qt::AlignHCenter);
    g->addWidget(new QLabel(tr("Initial values"), m_pParameters), 0, 5, 1, 4, Qt::AlignHCenter);
    g->addWidget(new QLabel(tr("Info"), m_pParameters), 0, 9, 1, 4, Qt::AlignHCenter);
    const QStringList titles = {tr("Channel"), tr("Frequency bin"), tr("Frequency"), tr("Frequency"),
                                tr("Amplitude"), tr("Ampl. range"), tr("Phase"), tr("Phase range"),
                                tr("State"), tr("Gain"), tr("Amplitude"), tr("Phase")};
    // Titles start at column 1, since column 0 holds the channel labels. The group headings in row
    // 0 span the same columns: 1 to 3, 4, 5 to 8 and 9 to 12.
    for (int c = 0; c < titles.size(); ++c)
        g->addWidget(new QLabel(titles[c], m_pParameters), 1, c + 1);

    const int iHalfBw = ps->iNumSubbandsBW / 2;
    // Width of one bin in Hz; iFftOrder serves as the transform length here, not as an exponent.
    // The check avoids a division by zero, and the frequencies then read 0.
    const double dBinHz = ps->iFftOrder > 0 ? double(ps->fSampleRate) / ps->iFftOrder : 0.0;
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        const int r = 2 + i;
        g->addWidget(new QLabel(tr("Channel ") + QString::number(i), m_pParameters), r, 0);

        // -1 is a legal entry and switches the channel's other controls off, see updateOptions; 0
        // is the first real error channel.
        TovixGuiSpinBox* pError = boundBox(&ps->piErrorMEChannel[i], -1, ps->iNumChannelsAna - 1);
        g->addWidget(pError, r, 1);
        m_errorChannel.append(pError);

        // Keeps a band around the centre inside the spectrum. With 513 subbands and a bandwidth of
        // 5 the box allows 2 to 508, so two bins to either side reach from 0 to 510 at most.
        TovixGuiSpinBox* pCenter =
            boundBox(&ps->piCenterSubband[i], iHalfBw, ps->iNumSubbands - ps->iNumSubbandsBW);
        g->addWidget(pCenter, r, 2);
        m_centerSubband.append(pCenter);

        QLabel* pCenterHz = new QLabel(sixDigits(ps->piCenterSubband[i] * dBinHz), m_pParameters);
        g->addWidget(pCenterHz, r, 3);
        m_centerFrequency.append(pCenterHz);

        const ParamRange freq = moduleParamRange(psType, ps, &ps->pfFrequency[i], 0.0, 200000.0);
        TovixGuiSpinBox* pFreq =
            boundBox(&ps->pfFrequency[i], TOVIX_SCALE_FLOAT, freq.dMin, freq.dMax, 0.1f, 2, tr(" Hz"));
        g->addWidget(pFreq, r, 4);
        m_frequency.append(pFreq);

        // The field is linear while the box shows dB, so the limits are taken in linear form and
        // converted by dbRange.
        const ParamRange amp = dbRange(moduleParamRange(psType, ps, &ps->pfAmplitudeInitial[i], 0.0, HUGE_VAL),
                                       -300.0, 300.0);
        TovixGuiSpinBox* pAmpInit = boundBox(&ps->pfAmplitudeInitial[i], TOVIX_SCALE_AMPLITUDE_DB, amp.dMin,
                                             amp.dMax, 1.0f, 3, tr(" dB"));
        g->addWidget(pAmpInit, r, 5);
        m_amplitudeInitial.append(pAmpInit);

        const ParamRange ampRange = dbRange(
            moduleParamRange(psType, ps, &ps->pfAmplitudeRangeInitial[i], 0.0, HUGE_VAL), -100.0, 100.0);
        TovixGuiSpinBox* pAmpRange = boundBox(&ps->pfAmplitudeRangeInitial[i], TOVIX_SCALE_AMPLITUDE_DB,
                                              ampRange.dMin, ampRange.dMax, 1.0f, 3, tr(" dB"));
        g->addWidget(pAmpRange, r, 6);
        m_amplitudeRangeInitial.append(pAmpRange);

        const ParamRange phase = moduleParamRange(psType, ps, &ps->pfPhaseInitial[i], -360.0, 360.0);
        TovixGuiSpinBox* pPhaseInit = boundBox(&ps->pfPhaseInitial[i], TOVIX_SCALE_FLOAT, phase.dMin, phase.dMax,
                                               1.0f, 3, tr(" deg"));
        g->addWidget(pPhaseInit, r, 7);
        m_phaseInitial.append(pPhaseInit);

        const ParamRange phaseRange = moduleParamRange(psType, ps, &ps->pfPhaseRangeInitial[i], 0.0, 180.0);
        TovixGuiSpinBox* pPhaseRange = boundBox(&ps->pfPhaseRangeInitial[i], TOVIX_SCALE_FLOAT, phaseRange.dMin,
                                                phaseRange.dMax, 1.0f, 3, tr(" deg"));
        g->addWidget(pPhaseRange, r, 8);
        m_phaseRangeInitial.append(pPhaseRange);

        // State and gain are placeholders until the first handleUpdateRequest. The minimum width
        // keeps the columns from jumping as texts of different length come and go.
        QLabel* pState = new QLabel(QStringLiteral("-"), m_pParameters);
        pState->setMinimumWidth(100);
        g->addWidget(pState, r, 9);
        m_state.append(pState);
        QLabel* pGain = new QLabel(QStringLiteral("- dB"), m_pParameters);
        pGain->setMinimumWidth(100);
        g->addWidget(pGain, r, 10);
        m_gain.append(pGain);

        // The working values have no file key: the tab's ranges.
        TovixGuiSpinBox* pAmp =
            boundBox(&ps->pfAmplitude[i], TOVIX_SCALE_AMPLITUDE_DB, -300.0, 300.0, 1.0f, 3, tr(" dB"));
        // In this table, handleUpdateRequest refreshes the amplitude and phase boxes and leaves
        // the target and initial values alone.
        g->addWidget(pAmp, r, 11);
        m_amplitude.append(pAmp);
        TovixGuiSpinBox* pPhase = boundBox(&ps->pfPhase[i], TOVIX_SCALE_FLOAT, -360.0, 360.0, 1.0f, 3, tr(" deg"));
        g->addWidget(pPhase, r, 12);
        m_phase.append(pPhase);

        // Connected after the boxes have loaded their fields and the row is complete, so building
        // the page does not run the slots on half-filled lists. Both slots read the struct rather
        // than the signal's argument, so the box must have stored its value before they run.
        connect(pError, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixMedsigproMesigproControlCarcan::updateOptions);
        connect(pCenter, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixMedsigproMesigproControlCarcan::valueChangedFreqBin);
    }
}

void TabAlgoStructureTovixMedsigproMesigproControlCarcan::buildControl(QWidget* pInner)
{
    tTovixAlgCoreMedsigproMesigproControlCarcan* ps = m_psCarcan;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreMedsigproMesigproControlCarcanGetType();
    m_pControl = new QGroupBox(tr("Control"), pInner);
    QGridLayout* g = new QGridLayout(m_pControl);
    int r = 0;
    // heading and row share the counter r and advance it by one line per call, so the order of the
    // calls below is the order on screen.
    const auto heading = [&](const QString& text) { g->addWidget(new QLabel(text, m_pControl), r++, 0); };
    const auto row = [&](const QString& text, QWidget* pControl) {
        g->addWidget(new QLabel(text, m_pControl), r, 0);
        g->addWidget(pControl, r++, 1);
    };
    // The box is appended here, while the argument of row is evaluated, and placed right after.
    // That keeps m_controlBoxes in row order.
    const auto intBox = [&](T_INT* pi) {
        const ParamRange range = moduleParamRange(psType, ps, pi, 0.0, 1000.0);
        TovixGuiSpinBox* p = boundBox(pi, range.dMin, range.dMax);
        m_controlBoxes.append(p);
        return p;
    };
    const auto floatBox = [&](T_FLOAT* pf, double dMin, double dMax, float fStep, int iDecimals) {
        const ParamRange range = moduleParamRange(psType, ps, pf, dMin, dMax);
        TovixGuiSpinBox* p = boundBox(pf, TOVIX_SCALE_FLOAT, range.dMin, range.dMax, fStep,
                                      iDecimals, QString());
        m_controlBoxes.append(p);
        return p;
    };

    const double dBinHz = ps->iFftOrder > 0 ? double(ps->fSampleRate) / ps->iFftOrder : 0.0;
    // Written once; no slot of the page refreshes it. A bandwidth of 5 bins of 21.5332 Hz reads
    // "107.666 Hz".
    m_pBandwidth = new QLabel(sixDigits(ps->iNumSubbandsBW * dBinHz) + tr(" Hz"), m_pControl);
    row(tr("Bandwith: "), m_pBandwidth);
    heading(tr("Adjust parameters: "));
    m_pUseCurrent = new TovixGuiCheckBox(QString(), &ps->bUseCurrentAsInitial, m_pControl);
    row(tr("Use current as initial values: "), m_pUseCurrent);
    row(tr("Number of frames to wait: "), intBox(&ps->iNumWaitFrames));
    row(tr("Number of frames in one direction (min): "), intBox(&ps->iNumWaitDirectionMin));
    row(tr("Number of frames in one direction (max): "), intBox(&ps->iNumWaitDirectionMax));
    row(tr("Minimum swap ratio: "), floatBox(&ps->fMinSwapRatio, 0.0, 1.0, 0.01f, 2));
    row(tr("Min phase range to start amplitude: "), floatBox(&ps->fPhaseRangeMinToStartAmp, 0.0, 1000.0, 0.0001f, 5));
    heading(tr("Lock parameters: "));
    // The step of 0.00001 is the smallest that five decimals can hold; with four, a step would
    // round back to the old value.
    row(tr("Min phase range: "), floatBox(&ps->fPhaseRangeMin, 0.0, 1000.0, 0.00001f, 5));
    row(tr("Min amplitude range: "), floatBox(&ps->fAmplitudeRangeMin, 0.0, 1000.0, 0.0001f, 5));
    heading(tr("Limits: "));
    // Built by hand because floatBox knows no dB scale. It therefore has to be appended to
    // m_controlBoxes explicitly, at this point, to keep the row order.
    const ParamRange limit =
        dbRange(moduleParamRange(psType, ps, &ps->fAmplitudeUpperLimit, 0.0, HUGE_VAL), -300.0, 300.0);
    TovixGuiSpinBox* pLimit = boundBox(&ps->fAmplitudeUpperLimit, TOVIX_SCALE_AMPLITUDE_DB, limit.dMin, limit.dMax,
                                       0.1f, 2, tr(" dB"));
    m_controlBoxes.append(pLimit);
    row(tr("Amplitude upper limit: "), pLimit);
    m_pAdjust = new QPushButton(tr("Adjust"), m_pControl);
    g->addWidget(m_pAdjust, r++, 0);
    m_pStop = new QPushButton(tr("Stop"), m_pControl);
    g->addWidget(m_pStop, r++, 0);
    connect(m_pAdjust, &QPushButton::clicked, this, &TabAlgoStructureTovixMedsigproMesigproControlCarcan::setReset);
    connect(m_pStop, &QPushButton::clicked, this, &TabAlgoStructureTovixMedsigproMesigproControlCarcan::stop);
}

// Checks the index against the error channel list alone and relies on the other lists having the
// same length. The error channel box is left out on purpose of its use in updateOptions: if it
// were greyed too, a channel set to -1 could not be switched on again.
QList<QWidget*> TabAlgoStructureTovixMedsigproMesigproControlCarcan::channelWidgets(int i) const
{
    if (i < 0 || i >= m_errorChannel.size())
        return {};
    return {m_centerSubband[i], m_frequency[i],    m_amplitudeInitial[i], m_amplitudeRangeInitial[i],
            m_phaseInitial[i],  m_phaseRangeInitial[i], m_amplitude[i],   m_phase[i]};
}

// While the search runs, domain and direction say more than the state: domain 0 with direction 1
// reads "PHASE-DOWN". In other states those two values are ignored.
QString TabAlgoStructureTovixMedsigproMesigproControlCarcan::stateText(int iState, int iDomain, int iDirection)
{
    if (iState == TOVIX_CARCAN_STATE_RUN)
        return nameOf(kDomainNames, iDomain) + QStringLiteral("-") + nameOf(kDirectionNames, iDirection);
    // "RUN" is not reached from here, but its entry keeps the later names at their state values.
    return nameOf(kStateNames, iState);
}

// A linear gain of 0.1 reads "-20 dB" and 0.5 reads "-6.0206 dB". A gain of 0 has no finite
// logarithm and reads "-inf dB".
QString TabAlgoStructureTovixMedsigproMesigproControlCarcan::gainText(float fGain)
{
    return sixDigits(20.0 * std::log10(double(fGain))) + tr(" dB");
}

// The signal does not tell which row was edited, so the labels of all rows are rewritten. The bins
// are read with TovixAlgCoreFieldLoad because the struct is shared with running frames.
void TabAlgoStructureTovixMedsigproMesigproControlCarcan::valueChangedFreqBin()
{
    const tTovixAlgCoreMedsigproMesigproControlCarcan* ps = m_psCarcan;
    const double dBinHz = ps->iFftOrder > 0 ? double(ps->fSampleRate) / ps->iFftOrder : 0.0;
    for (int i = 0; i < m_centerFrequency.size(); ++i)
        m_centerFrequency[i]->setText(sixDigits(TovixAlgCoreFieldLoad(&ps->piCenterSubband[i]) * dBinHz) + tr(" Hz"));
}

// Changes no label itself; the new state appears with the next handleUpdateRequest. The same holds
// for stop.
void TabAlgoStructureTovixMedsigproMesigproControlCarcan::setReset()
{
    TovixAlgCoreMedsigproMesigproControlCarcanAdjust(m_psCarcan);
}

void TabAlgoStructureTovixMedsigproMesigproControlCarcan::stop()
{
    TovixAlgCoreMedsigproMesigproControlCarcanStop(m_psCarcan);
}

// Changes what can be edited, not the stored values: a channel that is switched off and on again
// still has its settings in the struct.
void TabAlgoStructureTovixMedsigproMesigproControlCarcan::updateOptions()
{
    const tTovixAlgCoreMedsigproMesigproControlCarcan* ps = m_psCarcan;
    for (int i = 0; i < m_errorChannel.size(); ++i)
    {
        const bool bOn = TovixAlgCoreFieldLoad(&ps->piErrorMEChannel[i]) >= 0;
        for (QWidget* p : channelWidgets(i))
            p->setEnabled(bOn);
    }
}

// Loops over the rows built at construction, not over the struct's channel count. Unknown state,
// domain or direction values do no harm here, since nameOf shows them as numbers.
void TabAlgoStructureTovixMedsigproMesigproControlCarcan::handleUpdateRequest(const QString&)
{
    const tTovixAlgCoreMedsigproMesigproControlCarcan* ps = m_psCarcan;
    for (int i = 0; i < m_state.size(); ++i)
    {
        m_state[i]->setText(stateText(TovixAlgCoreMedsigproMesigproControlCarcanState(ps, i),
                                      TovixAlgCoreFieldLoad(&ps->peCurrentStateDomain[i]),
                                      TovixAlgCoreFieldLoad(&ps->peCurrentStateDirection[i])));
        m_gain[i]->setText(gainText(TovixAlgCoreFieldLoad(&ps->pfGain[i])));
        m_amplitude[i]->updateValue();
        m_phase[i]->updateValue();
    }
}
