/*
 * Tunes a running advanced robust noise estimator through four boxes of spin controls and writes
 * its configuration as INI text. An edit travels from a slot into the module structure, mostly as
 * a pair: the value in user units and the constant derived from it. The processing side works with
 * the constants, while the INI writer reads the user units, so both halves must be stored for the
 * sound and the written file to agree. The tab and the parameter object do not know each other;
 * they meet in the module structure, which both point to and neither owns.
 */
#include "gui/common/noiseest_advanced_robust.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>

#include "core/common/noiseest_advanced_robust.h"
#include "core/runtime/maths.h"
#include "core/runtime/shared_field.h"
#include "gui/common/noiseest_support.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

using namespace noiseest_gui;

namespace
{
typedef TabAlgoStructureTovixCommonNoiseestAdvancedRobust Tab;
// Row holds a pointer to a member function of Tab, so a table can name slots of this class without
// further casts.
typedef noiseest_gui::SpinRow<Tab> Row;
}  // namespace

// Reads the sample rate, the frame shift and the current parameters from the module, which must
// therefore be initialised first and must outlive the tab.
TabAlgoStructureTovixCommonNoiseestAdvancedRobust::TabAlgoStructureTovixCommonNoiseestAdvancedRobust(
    tTovixAlgCoreCommonNoiseestAdvancedRobust* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_common_noiseest_advanced_robust.html")),
      m_psRobust(ps)
{
    QGridLayout* pTabGrid = addScrollGrid(this);
    const float fs = ps->fSampleRate;
    const int R = ps->iFrameshift;
    // Shared by the four boxes: each newGroupBox call replaces it with the grid of the new box.
    // The rows of one box must be added before the next box is made, or they land in the wrong
    // one.
    QGridLayout* pGrid = nullptr;

    m_pGroupBoxSmoothingConst = newGroupBox(QStringLiteral("Smoothing constants"), 10, &pGrid);
    // The order within a row is grid row, grid column, label, minimum, maximum, step, starting
    // value, object name, slot. The starting values are calculated back from the per-frame factors
    // and so show what is in force.
    const Row smoothing[] = {
        {1, 0, "Magnitude smoothing (dB/sec)", 5.0, 1000.0, 1.0, smoothingToDbPerSecond(ps->fSmoothMagFactor, fs, R),
         "spinBoxMagSmoothing", &Tab::readSpinBoxMagSmoothing},
        {2, 0, "Trend smoothing-time (dB/sec)", 5.0, 1000.0, 1.0,
         smoothingToDbPerSecond(ps->fSmoothTimeTrendFactor, fs, R), "spinBoxTrendSmoothingTime",
         &Tab::readSpinBoxTrendSmoothingTime},
        {3, 0, "Trend smoothing-freq (dB/sec)", 5.0, 1000.0, 1.0,
         smoothingToDbPerSecond(ps->fSmoothFreqTrendFactor, fs, R), "spinBoxTrendSmoothingFreq",
         &Tab::readSpinBoxTrendSmoothingFreq},
    };
    addSpinRows(this, pGrid, smoothing);

    m_pGroupBoxTimeConst = newGroupBox(QStringLiteral("Time constants"), 10, &pGrid);
    // Two columns of controls: grid column 0 holds the three plain increments, column 2 the slow
    // decrement and the trend rates. Increments and decrements need different inverse functions,
    // although both are shown as positive rates from 0 to 50.
    const Row time[] = {
        {1, 0, "Fast increment (dB/sec)", 0.0, 50.0, 0.1, increaseToDbPerSecond(ps->fNoiseIncFastFactor, fs, R),
         "spinBoxNoiseIncFast", &Tab::readSpinBoxNoiseIncFast},
        {2, 0, "Slow speech increment (dB/sec)", 0.0, 50.0, 0.1,
         increaseToDbPerSecond(ps->fNoiseIncSlowSpeechFactor, fs, R), "spinBoxSpeechIncSlow",
         &Tab::readSpinBoxSpeechIncSlow},
        {3, 0, "Slow noise increment (dB/sec)", 0.0, 50.0, 0.1,
         increaseToDbPerSecond(ps->fNoiseIncSlowNoiseFactor, fs, R), "spinBoxNoiseIncSlow",
         &Tab::readSpinBoxNoiseIncSlow},
        {1, 2, "Slow decrement (dB/sec)", 0.0, 50.0, 0.1, decreaseToDbPerSecond(ps->fNoiseDecSlowFactor, fs, R),
         "spinBoxNoiseDecSlow", &Tab::readSpinBoxNoiseDecSlow},
        {2, 2, "Trend increment (dB/sec)", 0.0, 50.0, 0.1, increaseToDbPerSecond(ps->fNoiseIncTrendUpFactor, fs, R),
         "spinBoxTrendUpInc", &Tab::readSpinBoxTrendUpInc},
        {3, 2, "Trend decrement (dB/sec)", 0.0, 50.0, 0.1,
         decreaseToDbPerSecond(ps->fNoiseDecTrendDownFactor, fs, R), "spinBoxTrendDownDec",
         &Tab::readSpinBoxTrendDownDec},
    };
    addSpinRows(this, pGrid, time);

    m_pGroupBoxThresholds = newGroupBox(QStringLiteral("Thresholds"), 10, &pGrid);
    // The SNR threshold is kept as a linear ratio and converted to dB for display; the other three
    // are shown as stored. The ranges of the trend thresholds meet at 0, so the upper one cannot
    // be set below the lower one: up stays within 0 to 1 and down within -4 to 0.
    const Row thresholds[] = {
        {1, 0, "SNR threshold (dB)", 0.5, 50.0, 0.5, TovixAlgCoreMathLinearToDb(ps->fSNRThresh),
         "spinBoxSNRThreshold", &Tab::readSpinBoxSNRThreshold},
        {2, 0, "Fast increment threshold (sec)", 1.0, 50.0, 0.5, ps->fCounterMaxInSeconds,
         "spinBoxThresholdIncFast", &Tab::readSpinBoxThresholdIncFast},
        {3, 0, "Trend up threshold", 0.0, 1.0, 0.1, ps->fThreshTrendUp, "spinBoxThresholdTrendUp",
         &Tab::readSpinBoxThresholdTrendUp},
        {4, 0, "Trend down threshold", -4.0, 0.0, 0.1, ps->fThreshTrendDown, "spinBoxThresholdTrendDown",
         &Tab::readSpinBoxThresholdTrendDown},
    };
    addSpinRows(this, pGrid, thresholds);

    m_pGroupBoxWeighting = newGroupBox(QStringLiteral("Weighted combination"), 3, &pGrid);
    // The ratio is shown from its dB field and not calculated back from the linear one, so the
    // slot has to keep the two in step.
    const Row weighting[] = {
        {1, 0, "Minimum weighting threshold", 0.0001, 1.0, 0.01, ps->fThreshWeightMin, "spinBoxWeightingTreshold",
         &Tab::readSpinBoxWeightingTreshold},
        {2, 0, "Overestimation for est. to inst. spec. ratio (dB)", 1.0, 50.0, 0.1, ps->fEstimateToInstRatioIndB,
         "spinBoxWeightingDetectionMultiplier", &Tab::readSpinBoxWeightingDetectionMultiplier},
    };
    addSpinRows(this, pGrid, weighting);

    // The boxes were made without a parent; adding them to the grid gives them one, and with it an
    // owner.
    pTabGrid->addWidget(m_pGroupBoxSmoothingConst, 0, 0);
    pTabGrid->addWidget(m_pGroupBoxTimeConst, 0, 1);
    pTabGrid->addWidget(m_pGroupBoxThresholds, 0, 2);
    pTabGrid->addWidget(m_pGroupBoxWeighting, 0, 3);
    closeGrid(pTabGrid);
}

// Each slot stores the entered value first, then its derived constant (the
// processing thread reads them once per frame).
void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxMagSmoothing(double dValue)
{
    // This is the field the INI writer reads. If a slot stored the factor alone, the change would
    // be heard but the written file would still carry the old rate.
    TovixAlgCoreFieldStore(&m_psRobust->fTimeConstSmMagdBperSecond, float(dValue));
    TovixAlgCoreFieldStore(&m_psRobust->fSmoothMagFactor,
                           dbPerSecondToSmoothing(dValue, m_psRobust->fSampleRate, m_psRobust->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxTrendSmoothingTime(double dValue)
{
    TovixAlgCoreFieldStore(&m_psRobust->fTimeConstSmTimeCurrTrenddBperSecond, float(dValue));
    TovixAlgCoreFieldStore(&m_psRobust->fSmoothTimeTrendFactor,
                           dbPerSecondToSmoothing(dValue, m_psRobust->fSampleRate, m_psRobust->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxTrendSmoothingFreq(double dValue)
{
    TovixAlgCoreFieldStore(&m_psRobust->fTimeConstSmFreqCurrTrenddBperSecond, float(dValue));
    TovixAlgCoreFieldStore(&m_psRobust->fSmoothFreqTrendFactor,
                           dbPerSecondToSmoothing(dValue, m_psRobust->fSampleRate, m_psRobust->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxNoiseIncFast(double dValue)
{
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseIncFastdBPerSecond, float(dValue));
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseIncFastFactor,
                           dbPerSecondToIncrease(dValue, m_psRobust->fSampleRate, m_psRobust->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxNoiseIncSlow(double dValue)
{
    // This is the slow increment for noise; its counterpart for speech has a separate slot and
    // field pair. The names are close, so a change here must keep both stores on the Noise fields.
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseIncSlowNoisedBPerSecond, float(dValue));
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseIncSlowNoiseFactor,
                           dbPerSecondToIncrease(dValue, m_psRobust->fSampleRate, m_psRobust->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxSpeechIncSlow(double dValue)
{
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseIncSlowSpeechdBPerSecond, float(dValue));
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseIncSlowSpeechFactor,
                           dbPerSecondToIncrease(dValue, m_psRobust->fSampleRate, m_psRobust->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxTrendUpInc(double dValue)
{
    // The trend rates form a pair with opposite conversions: this one goes through the increase
    // function, the trend decrement through the decrease function.
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseIncTrendUpdBPerSecond, float(dValue));
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseIncTrendUpFactor,
                           dbPerSecondToIncrease(dValue, m_psRobust->fSampleRate, m_psRobust->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxTrendDownDec(double dValue)
{
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseDecTrendDowndBPerSecond, float(dValue));
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseDecTrendDownFactor,
                           dbPerSecondToDecrease(dValue, m_psRobust->fSampleRate, m_psRobust->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxNoiseDecSlow(double dValue)
{
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseDecSlowdBPerSecond, float(dValue));
    TovixAlgCoreFieldStore(&m_psRobust->fNoiseDecSlowFactor,
                           dbPerSecondToDecrease(dValue, m_psRobust->fSampleRate, m_psRobust->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxSNRThreshold(double dValue)
{
    TovixAlgCoreFieldStore(&m_psRobust->fSNRThreshIndB, float(dValue));
    // The comparison value is linear, so the dB entry is converted once here. The constructor
    // applies the inverse function to this field to fill the box.
    TovixAlgCoreFieldStore(&m_psRobust->fSNRThresh, TovixAlgCoreMathDbToLinear(float(dValue)));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxThresholdIncFast(double dValue)
{
    // Stored in seconds with no derived constant, unlike the rates; the INI writer takes the same
    // field.
    TovixAlgCoreFieldStore(&m_psRobust->fCounterMaxInSeconds, float(dValue));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxThresholdTrendUp(double dValue)
{
    TovixAlgCoreFieldStore(&m_psRobust->fThreshTrendUp, float(dValue));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxThresholdTrendDown(double dValue)
{
    // Entries are zero or negative and are stored with their sign.
    TovixAlgCoreFieldStore(&m_psRobust->fThreshTrendDown, float(dValue));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxWeightingTreshold(double dValue)
{
    TovixAlgCoreFieldStore(&m_psRobust->fThreshWeightMin, float(dValue));
}

void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::readSpinBoxWeightingDetectionMultiplier(double dValue)
{
    TovixAlgCoreFieldStore(&m_psRobust->fEstimateToInstRatioIndB, float(dValue));
    // Linear form of the dB value stored just above. It depends on neither the sample rate nor the
    // frame shift, so no frame data enters the conversion.
    TovixAlgCoreFieldStore(&m_psRobust->fEstimateToInstRatio, TovixAlgCoreMathDbToLinear(float(dValue)));
}

// The four getters let the selector tab place the boxes in its own grid. The members keep pointing
// to them after the move.
QGroupBox* TabAlgoStructureTovixCommonNoiseestAdvancedRobust::getGroupBoxTimeConst()
{
    return m_pGroupBoxTimeConst;
}

QGroupBox* TabAlgoStructureTovixCommonNoiseestAdvancedRobust::getGroupBoxSmoothingConst()
{
    return m_pGroupBoxSmoothingConst;
}

QGroupBox* TabAlgoStructureTovixCommonNoiseestAdvancedRobust::getGroupBoxThresholds()
{
    return m_pGroupBoxThresholds;
}

QGroupBox* TabAlgoStructureTovixCommonNoiseestAdvancedRobust::getGroupBoxWeighting()
{
    return m_pGroupBoxWeighting;
}

// Switches all four boxes together. A box added to this tab later needs its own line here, or it
// would remain on screen when another scheme is chosen.
void TabAlgoStructureTovixCommonNoiseestAdvancedRobust::setGroupBoxesVisible(bool bVisible)
{
    m_pGroupBoxSmoothingConst->setVisible(bVisible);
    m_pGroupBoxTimeConst->setVisible(bVisible);
    m_pGroupBoxThresholds->setVisible(bVisible);
    m_pGroupBoxWeighting->setVisible(bVisible);
}

// ------------------------------------------------------------ parameter object

TovixAlgstructCommonNoiseestAdvancedRobust::TovixAlgstructCommonNoiseestAdvancedRobust(
    tTovixAlgCoreCommonNoiseestAdvancedRobust* psRobust, TovixPlotterCategory* pParent)
    : m_psRobust(psRobust)
{
    // Owned by the plot tree, so the pointer is not kept and no destructor is needed.
    new TovixPlotterCategory(QStringLiteral("Advanced robust"), pParent, true, nullptr);
}

// Builds the text in three steps: the Active line, the fixed groups from a table, then the regions
// if there are some. It reads the user-unit fields which the tab's slots store, so edits made
// while the module runs are part of the result.
QString TovixAlgstructCommonNoiseestAdvancedRobust::writeNoiseestAdvancedRobustIniSection(const QString& qMode,
                                                                                          const QString& qKey,
                                                                                          const QString& qPrefix) const
{
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonNoiseestAdvancedRobustGetType();
    const tTovixAlgCoreCommonNoiseestAdvancedRobust* ps = m_psRobust;
    // Parameter lines start with prefix and key, comment lines with the prefix alone. With a
    // prefix of three blanks and a key "A.", a parameter line begins "   A." and a heading "   %
    // ---".
    const QString qLead = qPrefix + qKey;
    // The writer gets the module's two parameter tables and the structure itself, and is later
    // handed field addresses instead of key names. Those addresses must come from this same ps.
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, qLead);
    struct Line
    {
        // An address and not a copied value, because the writer needs to know which field it is as
        // well as what it holds.
        const T_FLOAT* pfValue;  // null: no line
        int iBlanks;             // between the key and "= "
    };
    struct Group
    {
        const char* pcComment;
        // Groups with fewer than four entries leave the rest value-initialised, so their pointers
        // are null and the loop skips them. A fifth line in a group needs a larger array.
        Line lines[4];
    };
    // Built anew on each call, since the addresses belong to this module instance; a static table
    // would keep pointing at the first one. Blank counts pad the keys within a group: 11 beside 1
    // lines up the equals signs when the first key is ten characters shorter. A renamed key
    // therefore needs a new count.
    const Group groups[] = {
        {"% --- Magnitude and trend smoothing in dB/s",
         {{&ps->fTimeConstSmMagdBperSecond, 11},
          {&ps->fTimeConstSmFreqCurrTrenddBperSecond, 1},
          {&ps->fTimeConstSmTimeCurrTrenddBperSecond, 1}}},
        {"% --- Noise estimation time constants in dB/s",
         {{&ps->fNoiseIncFastdBPerSecond, 7},
          {&ps->fNoiseIncSlowSpeechdBPerSecond, 1},
          {&ps->fNoiseIncSlowNoisedBPerSecond, 2},
          {&ps->fNoiseDecSlowdBPerSecond, 7}}},
        {"% --- Speech trend time constants in dB/s",
         {{&ps->fNoiseIncTrendUpdBPerSecond, 3},
          {&ps->fNoiseDecTrendDowndBPerSecond, 1}}},
        {"% --- Speech trend thresholds in dB",
         {{&ps->fThreshTrendUp, 3}, {&ps->fThreshTrendDown, 1}}},
        {"% --- Detector thresholds in dB",
         {{&ps->fThreshWeightMin, 9},
          {&ps->fEstimateToInstRatioIndB, 1},
          {&ps->fSNRThreshIndB, 11}}},
        {"% --- Counter paramters in s",
         {{&ps->fCounterMaxInSeconds, 1},
          {&ps->fInitTimeInSeconds, 3},
          {&ps->fCounterInitInSeconds, 9}}},
        {"% --- Initial value in dB", {{&ps->fDefaultInitValue, 1}}},
    };
    // Any non-zero bActive counts as active; the mode then decides what form the line takes.
    QString text = activeLine(qMode, qKey, qPrefix, m_psRobust->bActive != 0);
    bool bFirst = true;
    for (const Group& g : groups)
    {
        // The extra break goes between groups, not before the first: seven groups get six
        // separators, and the first heading follows the Active line directly.
        if (!bFirst)
            text += iniLineBreaks(1);
        bFirst = false;
        text += qPrefix + QString::fromLatin1(g.pcComment) + iniLineBreaks(1);
        for (const Line& l : g.lines)
            if (l.pfValue != nullptr)
                text += iniPaddedLine(w, QString(), l.pfValue, l.iBlanks);
    }
    // Regions come only from hand-written configurations; a file written
    // from a running module keeps them.
    const int iRegions = m_psRobust->iNumOfRegions;
    // With a count of zero the region arrays are not touched at all, so they need not exist in
    // that case.
    if (iRegions > 0)
    {
        text += iniLineBreaks(1) + qPrefix + QStringLiteral("% --- Initialisation regions: limits in Hz, value in dB") +
                iniLineBreaks(1);
        text += w.line(&ps->iNumOfRegions);
        // The count goes out first, then three lines per region: first limit, second limit, value.
        // Two regions thus give one count line and six region lines.
        for (int r = 0; r < iRegions; ++r)
        {
            text += w.line(&ps->ppfInitRegionsInHz[r][0]);
            text += iniPaddedLine(w, QString(), &ps->ppfInitRegionsInHz[r][1], 3);
            text += w.line(&ps->pfInitValueIndB[r]);
        }
    }
    return text;
}
