#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_CURVE_CONTROL_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_CURVE_CONTROL_H
// One curve of a frequency-shift page's plot: a check box that shows it and
// a choice of two quantities per loudspeaker, in a row of the page's grid.
// The row of each page derives from it and draws what is chosen.  GUI
// thread only.

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class TovixStaticPlotVector;

class WidgetDecorrCurveControl : public QWidget
{
public:
    QCheckBox* curveBox() const { return m_pShow; }
    QComboBox* choiceBox() const { return m_pChoice; }

protected:
    // The check box qCurve (checked) and the choice of qFirst and qSecond
    // (each with the loudspeaker as %1) for each of iNumLoudspeakers, the
    // loudspeaker iCurve % iNumLoudspeakers chosen, in row iRow of the grid.
    WidgetDecorrCurveControl(TovixStaticPlotVector* pPlot, int iCurve, int iNumLoudspeakers, const QString& qCurve,
                             const QString& qFirst, const QString& qSecond, QGridLayout* pGrid, int iRow);

    TovixStaticPlotVector* m_pPlot;
    int m_iCurve;
    QCheckBox* m_pShow = nullptr;
    QComboBox* m_pChoice = nullptr;
};

#endif
