#ifndef TOVIX_GUI_COMMON_NOISEEST_SUPPORT_H
#define TOVIX_GUI_COMMON_NOISEEST_SUPPORT_H
// Shared pieces of the noise estimation tabs and INI section writers: the
// conversions between per-frame constants and the dB/s values the tabs show,
// the scroll-area page and group-box grids of the tabs, and the Active line
// of the writers.  GUI thread only.

#include <QDoubleSpinBox>
#include <QObject>
#include <QString>

#include <cstddef>

class QGridLayout;
class QGroupBox;
class QWidget;

namespace noiseest_gui
{

// Shown values of per-frame constants, g = 20 fs / R:
//   smoothing weight a: -g log10(1 - a);  increase factor f: g log10(f);
//   decrease factor f: -g log10(f);
// and the constants a new value v stores.
double smoothingToDbPerSecond(float fSmoothing, float fSampleRate, int iFrameshift);
float dbPerSecondToSmoothing(double dValue, float fSampleRate, int iFrameshift);
double increaseToDbPerSecond(float fFactor, float fSampleRate, int iFrameshift);
float dbPerSecondToIncrease(double dValue, float fSampleRate, int iFrameshift);
double decreaseToDbPerSecond(float fFactor, float fSampleRate, int iFrameshift);
float dbPerSecondToDecrease(double dValue, float fSampleRate, int iFrameshift);

// A resizable scroll area filling the tab, holding a widget with a grid
// layout; returns that grid.
QGridLayout* addScrollGrid(QWidget* pTab);
// A group box with a grid whose row 0 has the given minimum height.
QGroupBox* newGroupBox(const QString& qTitle, int iRow0Height, QGridLayout** ppGrid);
// A spin box with two decimals (range, step, shown value) at (row, column)
// and its label in the column to its right.  The object name lets tests and
// styles find it.
QDoubleSpinBox* addSpinRow(QGridLayout* pGrid, int iRow, int iColumn, const QString& qLabel, double dMin,
                           double dMax, double dStep, double dValue, const QString& qObjectName);
// An expanding spacer after the last row and column of a grid.
void closeGrid(QGridLayout* pGrid);

// One spin row of a tab of class Tab: addSpinRow's place, label, range,
// step, shown value and object name, and the slot of its changes.
template <typename Tab>
struct SpinRow
{
    int iRow, iColumn;
    const char* pcLabel;
    double dMin, dMax, dStep, dShown;
    const char* pcName;
    void (Tab::*slot)(double);
};
// The rows in the grid, each connected to its slot of pTab, then closeGrid.
template <typename Tab, std::size_t N>
void addSpinRows(Tab* pTab, QGridLayout* pGrid, const SpinRow<Tab> (&rows)[N])
{
    for (const SpinRow<Tab>& r : rows)
    {
        QDoubleSpinBox* pSpin = addSpinRow(pGrid, r.iRow, r.iColumn, QString::fromLatin1(r.pcLabel), r.dMin, r.dMax,
                                           r.dStep, r.dShown, QString::fromLatin1(r.pcName));
        QObject::connect(pSpin, qOverload<double>(&QDoubleSpinBox::valueChanged), pTab, r.slot);
    }
    closeGrid(pGrid);
}

// The Active line of a section writer and the empty line after it: none for
// "noactive"; prefix + "Active " + key for an empty mode; prefix + mode
// otherwise (the mode is then the whole key).
QString activeLine(const QString& qMode, const QString& qKey, const QString& qPrefix, bool bActive);

}  // namespace noiseest_gui

#endif
