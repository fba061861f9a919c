/*
 * Converts per-frame constants to the dB/s values of the tabs and back, builds the grids and spin
 * rows of the tabs, and formats the Active line of the INI writers. Each pair of conversions is
 * inverse up to float rounding and uses the same frame rate. closeGrid belongs after the last row,
 * since it places its spacer behind what the grid then holds.
 */
#include "gui/common/noiseest_support.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

#include "app/widgets/scroll_page.h"
#include "ini/ini_text.h"

namespace noiseest_gui
{

namespace
{
double framesPerSecond(float fSampleRate, int iFrameshift)
{
    return double(fSampleRate) / double(iFrameshift);
}
}  // namespace

double smoothingToDbPerSecond(float fSmoothing, float fSampleRate, int iFrameshift)
{
    // At 16000 Hz with a frameshift of 128 there are 125 frames per second, so a = 0.1 gives -2500
    // log10(0.9), about 114.4 dB/s. The weight must stay below 1, where the logarithm diverges.
    return -20.0 * framesPerSecond(fSampleRate, iFrameshift) * std::log10(1.0 - double(fSmoothing));
}

float dbPerSecondToSmoothing(double dValue, float fSampleRate, int iFrameshift)
{
    return float(1.0 - std::pow(10.0, -dValue / 20.0 / framesPerSecond(fSampleRate, iFrameshift)));
}

double increaseToDbPerSecond(float fFactor, float fSampleRate, int iFrameshift)
{
    return 20.0 * framesPerSecond(fSampleRate, iFrameshift) * std::log10(double(fFactor));
}

float dbPerSecondToIncrease(double dValue, float fSampleRate, int iFrameshift)
{
    return float(std::pow(10.0, dValue / 20.0 / framesPerSecond(fSampleRate, iFrameshift)));
}

double decreaseToDbPerSecond(float fFactor, float fSampleRate, int iFrameshift)
{
    // A factor below 1 has a negative logarithm, so the sign change shows a decrease as a positive
    // rate.
    return -increaseToDbPerSecond(fFactor, fSampleRate, iFrameshift);
}

float dbPerSecondToDecrease(double dValue, float fSampleRate, int iFrameshift)
{
    return dbPerSecondToIncrease(-dValue, fSampleRate, iFrameshift);
}

QGridLayout* addScrollGrid(QWidget* pTab)
{
    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollFrame<QVBoxLayout, QGridLayout>(pTab, &pInner);
    return pGrid;
}

QGroupBox* newGroupBox(const QString& qTitle, int iRow0Height, QGridLayout** ppGrid)
{
    QGroupBox* pBox = new QGroupBox(qTitle);
    QGridLayout* pGrid = new QGridLayout(pBox);
    pGrid->setRowMinimumHeight(0, iRow0Height);
    *ppGrid = pGrid;
    return pBox;
}

QDoubleSpinBox* addSpinRow(QGridLayout* pGrid, int iRow, int iColumn, const QString& qLabel, double dMin,
                           double dMax, double dStep, double dValue, const QString& qObjectName)
{
    QDoubleSpinBox* pSpin = new QDoubleSpinBox;
    pSpin->setObjectName(qObjectName);
    // Decimals and range come before the value, because Qt rounds and clamps the value as it is
    // set.
    pSpin->setDecimals(2);
    pSpin->setRange(dMin, dMax);
    pSpin->setSingleStep(dStep);
    pSpin->setValue(dValue);
    pGrid->addWidget(pSpin, iRow, iColumn);
    pGrid->addWidget(new QLabel(qLabel), iRow, iColumn + 1);
    return pSpin;
}

void closeGrid(QGridLayout* pGrid)
{
    // Both counts are one past the last index, so the spacer gets a row and column of its own and
    // takes the spare space.
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), pGrid->rowCount(),
                   pGrid->columnCount());
}

QString activeLine(const QString& qMode, const QString& qKey, const QString& qPrefix, bool bActive)
{
    if (qMode == QLatin1String("noactive"))
        return QString();
    const QString qKeyText = qMode.isEmpty() ? QStringLiteral("Active ") + qKey : qMode;
    return qPrefix + qKeyText + QStringLiteral(" = ") + iniBoolText(bActive) + iniLineBreaks(2);
}

}  // namespace noiseest_gui
