/*
 * Lets the user tune a running advanced noise estimator from one box of spin controls, and
 * supplies that estimator's plot node and INI text. The constructor turns the module's per-frame
 * factors back into dB/s for display, and the slots turn an edited rate or time into the factor or
 * counter threshold the module works with. Both directions use the module's own sample rate and
 * frame shift, so the values mean nothing without the structure they came from. The selector tab
 * fetches the group box through the getter and shows or hides it through this class.
 */
#include "gui/common/noiseest_advanced.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>

#include "core/common/noiseest_advanced.h"
#include "core/runtime/shared_field.h"
#include "gui/common/noiseest_support.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

using namespace noiseest_gui;

// The module must be initialised before the tab is built, because its sample rate, frame shift and
// factors supply the starting values. It is not copied, so it has to outlive the tab and its
// slots.
TabAlgoStructureTovixCommonNoiseestAdvanced::TabAlgoStructureTovixCommonNoiseestAdvanced(
    tTovixAlgCoreCommonNoiseestAdvanced* psAdvanced, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_noiseest_advanced.html")),
      m_psAdvanced(psAdvanced)
{
    QGridLayout* pTabGrid = addScrollGrid(this);
    const float fs = psAdvanced->fSampleRate;
    const int R = psAdvanced->iFrameshift;
    QGridLayout* pGrid = nullptr;
    m_pGroupBoxTimeConst = newGroupBox(QStringLiteral("Time constants and thresholds"), 10, &pGrid);
    typedef TabAlgoStructureTovixCommonNoiseestAdvanced Tab;
    // A row holds grid row, grid column, label, minimum, maximum, step, starting value, object
    // name and slot. Columns advance by two to leave room for a label and its spin box: {2, 2}
    // puts the fast decrement beside the average increment at {2, 0}. Rates are calculated back
    // from the factors, so they show what the module is running with.
    const SpinRow<Tab> rows[] = {
        {1, 0, "Magnitude smoothing (dB/sec)", 5.0, 1000.0, 1.0,
         smoothingToDbPerSecond(psAdvanced->fSmoothingFactor, fs, R), "spinBoxSmoothing", &Tab::readSpinBoxSmoothing},
        {2, 0, "Average increment (dB/sec)", 0.0, 50.0, 0.1, increaseToDbPerSecond(psAdvanced->fIncAvgFactor, fs, R),
         "spinBoxNoiseIncAvg", &Tab::readSpinBoxNoiseIncAvg},
        {3, 0, "Slow increment (dB/sec)", 0.0, 50.0, 0.1, increaseToDbPerSecond(psAdvanced->fIncSlowFactor, fs, R),
         "spinBoxNoiseIncSlow", &Tab::readSpinBoxNoiseIncSlow},
        {4, 0, "Fast increment (dB/sec)", 0.0, 50.0, 0.1, increaseToDbPerSecond(psAdvanced->fIncFastFactor, fs, R),
         "spinBoxNoiseIncFast", &Tab::readSpinBoxNoiseIncFast},
        {2, 2, "Fast decrement (dB/sec)", 0.0, 50.0, 0.1, decreaseToDbPerSecond(psAdvanced->fDecFastFactor, fs, R),
         "spinBoxNoiseDecFast", &Tab::readSpinBoxNoiseDecFast},
        {3, 2, "Slow decrement (dB/sec)", 0.0, 50.0, 0.1, decreaseToDbPerSecond(psAdvanced->fDecSlowFactor, fs, R),
         "spinBoxNoiseDecSlow", &Tab::readSpinBoxNoiseDecSlow},
        {2, 4, "Fast decrement threshold (sec)", 0.001, 50.0, 0.5, psAdvanced->fFastDecThresholdInSeconds,
         "spinBoxThresholdDecFast", &Tab::readSpinBoxThresholdDecFast},
        {3, 4, "Fast increment threshold (sec)", 1.0, 50.0, 0.5, psAdvanced->fFastIncThresholdInSeconds,
         "spinBoxThresholdIncFast", &Tab::readSpinBoxThresholdIncFast},
    };
    addSpinRows(this, pGrid, rows);
    pTabGrid->addWidget(m_pGroupBoxTimeConst, 0, 0);
    closeGrid(pTabGrid);
}

// The slots store the derived values only; the dB and seconds fields keep
// the values of init.
void TabAlgoStructureTovixCommonNoiseestAdvanced::readSpinBoxSmoothing(double dValue)
{
    // Sample rate and frame shift are read again at each change, since the same dB/s gives another
    // factor when the number of frames per second differs.
    TovixAlgCoreFieldStore(&m_psAdvanced->fSmoothingFactor,
                           dbPerSecondToSmoothing(dValue, m_psAdvanced->fSampleRate, m_psAdvanced->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvanced::readSpinBoxNoiseIncFast(double dValue)
{
    TovixAlgCoreFieldStore(&m_psAdvanced->fIncFastFactor,
                           dbPerSecondToIncrease(dValue, m_psAdvanced->fSampleRate, m_psAdvanced->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvanced::readSpinBoxNoiseIncSlow(double dValue)
{
    TovixAlgCoreFieldStore(&m_psAdvanced->fIncSlowFactor,
                           dbPerSecondToIncrease(dValue, m_psAdvanced->fSampleRate, m_psAdvanced->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvanced::readSpinBoxNoiseIncAvg(double dValue)
{
    TovixAlgCoreFieldStore(&m_psAdvanced->fIncAvgFactor,
                           dbPerSecondToIncrease(dValue, m_psAdvanced->fSampleRate, m_psAdvanced->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvanced::readSpinBoxNoiseDecFast(double dValue)
{
    // Decrements are entered as positive rates from 0 to 50, just like increments; the conversion
    // function alone gives the factor its direction, so the two must not be exchanged.
    TovixAlgCoreFieldStore(&m_psAdvanced->fDecFastFactor,
                           dbPerSecondToDecrease(dValue, m_psAdvanced->fSampleRate, m_psAdvanced->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvanced::readSpinBoxNoiseDecSlow(double dValue)
{
    TovixAlgCoreFieldStore(&m_psAdvanced->fDecSlowFactor,
                           dbPerSecondToDecrease(dValue, m_psAdvanced->fSampleRate, m_psAdvanced->iFrameshift));
}

// Thresholds in counter units: the counter step (fs/R per frame) times fs/R
// frames per second times the seconds.
void TabAlgoStructureTovixCommonNoiseestAdvanced::readSpinBoxThresholdIncFast(double dValue)
{
    // At 16000 Hz and a shift of 128 there are 125 frames per second. A counter step of 0.5 and an
    // entry of 2 s then give 0.5 * 125 * 2 = 125, which a counter starting at zero reaches after
    // 250 frames. The frame shift must not be zero.
    const double dFramesPerSecond = double(m_psAdvanced->fSampleRate) / double(m_psAdvanced->iFrameshift);
    TovixAlgCoreFieldStore(&m_psAdvanced->fFastIncThreshold,
                           float(double(m_psAdvanced->fCounterIncrement) * dFramesPerSecond * dValue));
}

void TabAlgoStructureTovixCommonNoiseestAdvanced::readSpinBoxThresholdDecFast(double dValue)
{
    const double dFramesPerSecond = double(m_psAdvanced->fSampleRate) / double(m_psAdvanced->iFrameshift);
    TovixAlgCoreFieldStore(&m_psAdvanced->fFastDecThreshold,
                           float(double(m_psAdvanced->fCounterIncrement) * dFramesPerSecond * dValue));
}

// The member still points to the box after the selector tab has moved it into its own grid, so
// visibility can be switched from here.
QGroupBox* TabAlgoStructureTovixCommonNoiseestAdvanced::getGroupBoxTimeConst()
{
    return m_pGroupBoxTimeConst;
}

// Acts on the box and not on this tab: the tab stays hidden, and its box may already sit in
// another grid.
void TabAlgoStructureTovixCommonNoiseestAdvanced::setGroupBoxesVisible(bool bVisible)
{
    m_pGroupBoxTimeConst->setVisible(bVisible);
}

// ------------------------------------------------------------ parameter object

TovixAlgstructCommonNoiseestAdvanced::TovixAlgstructCommonNoiseestAdvanced(
    tTovixAlgCoreCommonNoiseestAdvanced* psAdvanced, TovixPlotterCategory* pParent)
    : m_psAdvanced(psAdvanced)
{
    // The pointer is not kept because the plot tree owns the node; this object has nothing to
    // delete.
    new TovixPlotterCategory(QStringLiteral("Advanced"), pParent, true, nullptr);
}

QString TovixAlgstructCommonNoiseestAdvanced::writeNoiseestAdvancedIniSection(const QString& qMode,
                                                                              const QString& qKey,
                                                                              const QString& qPrefix) const
{
    return activeLine(qMode, qKey, qPrefix, m_psAdvanced->bActive != 0) + qPrefix +
           QStringLiteral("Automatic ini file generation not available, yet. ") + iniLineBreaks(1);
}
