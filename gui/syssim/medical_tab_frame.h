#ifndef TOVIX_GUI_SYSSIM_MEDICAL_TAB_FRAME_H
#define TOVIX_GUI_SYSSIM_MEDICAL_TAB_FRAME_H
// The frame of the medical simulation's parameter tabs: a resizable scroll
// area filling the tab, holding a widget whose grid stretches column 0 by 60
// and column 5 by 40, with a top-aligned group box in its first cell.
#include <QString>
#include <QStringList>

class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QScrollArea;
class TovixWidget;

// The group box's grid (top-aligned); the non-empty headers go into its
// row 0.
QGridLayout* medicalTabFrame(TovixWidget* pTab, const QString& qTitle, const QStringList& headers,
                             QScrollArea** ppScroll, QGroupBox** ppGroup);

// A charge amplifier's tab in that frame: "Amplifier parameter" with the
// mode (" = " + iMode) in row 0 and the gain box (3 decimals, 0 .. dMaxGain,
// step 5, showing fGain) with its unit label in row 1.  The caller connects
// the box.
void medicalAmplifierTab(TovixWidget* pTab, int iMode, float fGain, double dMaxGain, const QString& qUnit,
                         QScrollArea** ppScroll, QGroupBox** ppGroup, QLabel** ppMode, QDoubleSpinBox** ppGain);

#endif
