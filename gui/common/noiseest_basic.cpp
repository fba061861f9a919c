/*
 * Shows and changes the three rates of a running basic noise estimator and writes them as INI
 * lines. At construction the per-frame factors are converted to dB/s for the spin boxes, and only
 * then are the signals connected. Afterwards a slot stores both the entered rate, which the INI
 * writer reads, and the factor derived from it, which the processing side uses. The tab and the
 * parameter object share nothing but the module structure, which must outlive both.
 */
#include "gui/common/noiseest_basic.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>

#include "core/common/noiseest_basic.h"
#include "core/runtime/shared_field.h"
#include "gui/common/noiseest_support.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

using namespace noiseest_gui;

TabAlgoStructureTovixCommonNoiseestBasic::TabAlgoStructureTovixCommonNoiseestBasic(
    tTovixAlgCoreCommonNoiseestBasic* psBasic, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_noiseest_basic.html")),
      m_psBasic(psBasic)
{
    QGridLayout* pTabGrid = addScrollGrid(this);
    const float fs = psBasic->fSampleRate;
    const int R = psBasic->iFrameshift;
    QGridLayout* pGrid = nullptr;
    m_pGroupBoxTimeConst = newGroupBox(QStringLiteral("Time constants"), 10, &pGrid);
    // The number shown comes from the factor in use and not from the stored rate. QDoubleSpinBox
    // rounds and limits what it displays, so the box can differ slightly from the module's value
    // until the user edits it.
    QDoubleSpinBox* pSmoothing =
        addSpinRow(pGrid, 1, 0, QStringLiteral("Magnitude smoothing (dB/sec)"), 5.0, 1000.0, 1.0,
                   smoothingToDbPerSecond(psBasic->fSmoothingFactor, fs, R), QStringLiteral("spinBoxSmoothing"));
    QDoubleSpinBox* pInc =
        addSpinRow(pGrid, 2, 0, QStringLiteral("Noise estimate increment (dB/sec)"), 0.0, 50.0, 0.1,
                   increaseToDbPerSecond(psBasic->fIncreaseFactor, fs, R), QStringLiteral("spinBoxNoiseInc"));
    QDoubleSpinBox* pDec =
        addSpinRow(pGrid, 3, 0, QStringLiteral("Noise estimate decrement (dB/sec)"), 0.0, 50.0, 0.1,
                   decreaseToDbPerSecond(psBasic->fDecreaseFactor, fs, R), QStringLiteral("spinBoxNoiseDec"));
    closeGrid(pGrid);
    pTabGrid->addWidget(m_pGroupBoxTimeConst, 0, 0);
    closeGrid(pTabGrid);
    // Connected after the starting values are set, so building the tab triggers no slot. Otherwise
    // a rounded or limited display value could be written back into the module without any user
    // action. The overload must be chosen explicitly where valueChanged also exists with a text
    // argument.
    connect(pSmoothing, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonNoiseestBasic::readSpinBoxSmoothing);
    connect(pInc, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonNoiseestBasic::readSpinBoxNoiseInc);
    connect(pDec, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCommonNoiseestBasic::readSpinBoxNoiseDec);
}

// Each slot stores the rate first, then its per-frame constant (the
// processing thread reads the constants once per frame).
void TabAlgoStructureTovixCommonNoiseestBasic::readSpinBoxSmoothing(double dValue)
{
    TovixAlgCoreFieldStore(&m_psBasic->fSmoothingTimeCostantMagnitude, float(dValue));
    TovixAlgCoreFieldStore(&m_psBasic->fSmoothingFactor,
                           dbPerSecondToSmoothing(dValue, m_psBasic->fSampleRate, m_psBasic->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestBasic::readSpinBoxNoiseInc(double dValue)
{
    TovixAlgCoreFieldStore(&m_psBasic->fNoiseestIncrease, float(dValue));
    // The factor is calculated from the entered double, not from the float stored above, so the
    // rounding of that store does not enter it.
    TovixAlgCoreFieldStore(&m_psBasic->fIncreaseFactor,
                           dbPerSecondToIncrease(dValue, m_psBasic->fSampleRate, m_psBasic->iFrameshift));
}

void TabAlgoStructureTovixCommonNoiseestBasic::readSpinBoxNoiseDec(double dValue)
{
    TovixAlgCoreFieldStore(&m_psBasic->fNoiseestDecrease, float(dValue));
    // The rate is positive here as well; the decrease conversion is what makes the factor lower
    // the estimate.
    TovixAlgCoreFieldStore(&m_psBasic->fDecreaseFactor,
                           dbPerSecondToDecrease(dValue, m_psBasic->fSampleRate, m_psBasic->iFrameshift));
}

// Gives the selector tab the box for its own grid; the member stays valid for later visibility
// changes.
QGroupBox* TabAlgoStructureTovixCommonNoiseestBasic::getGroupBoxTimeConst()
{
    return m_pGroupBoxTimeConst;
}

// Hiding the tab would not be enough, because the box may have been moved out of it.
void TabAlgoStructureTovixCommonNoiseestBasic::setGroupBoxesVisible(bool bVisible)
{
    m_pGroupBoxTimeConst->setVisible(bVisible);
}

// ------------------------------------------------------------ parameter object

TovixAlgstructCommonNoiseestBasic::TovixAlgstructCommonNoiseestBasic(tTovixAlgCoreCommonNoiseestBasic* psBasic,
                                                                     TovixPlotterCategory* pParent)
    : m_psBasic(psBasic)
{
    // The plot tree owns the node.
    new TovixPlotterCategory(QStringLiteral("Basic"), pParent, true, nullptr);
}

// Writes the Active line, one heading and three parameter lines, all taken from the rates as last
// stored by init or by the slots.
QString TovixAlgstructCommonNoiseestBasic::writeNoiseestBasicIniSection(const QString& qMode, const QString& qKey,
                                                                        const QString& qPrefix) const
{
    const tTovixAlgCoreCommonNoiseestBasic* ps = m_psBasic;
    // Bound to this structure: the lines below identify their parameter by the address of a field
    // in ps. The prefix must come before the key so that the indentation stands at the start of
    // the line.
    const IniParamWriter w(TovixAlgCoreCommonNoiseestBasicGetType()->ppsTables[0], ps, qPrefix + qKey);
    QString text = activeLine(qMode, qKey, qPrefix, ps->bActive != 0);
    text += qPrefix + QStringLiteral("% --- Time constants in dB/s") + iniLineBreaks(1);
    text += iniPaddedLine(w, QString(), &ps->fSmoothingTimeCostantMagnitude, 1);
    // 14 blanks here against 1 above bring the equals signs into one column when these keys are
    // thirteen characters shorter.
    text += iniPaddedLine(w, QString(), &ps->fNoiseestIncrease, 14);
    text += iniPaddedLine(w, QString(), &ps->fNoiseestDecrease, 14);
    return text;
}
