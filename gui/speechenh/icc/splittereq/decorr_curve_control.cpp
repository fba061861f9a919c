/*
 * Builds the check box and choice list of one plot curve in a grid row; the derived class connects
 * their signals and draws.
 */
#include "gui/speechenh/icc/splittereq/decorr_curve_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>

WidgetDecorrCurveControl::WidgetDecorrCurveControl(TovixStaticPlotVector* pPlot, int iCurve, int iNumLoudspeakers,
                                                   const QString& qCurve, const QString& qFirst,
                                                   const QString& qSecond, QGridLayout* pGrid, int iRow)
    : QWidget(pGrid->parentWidget()), m_pPlot(pPlot), m_iCurve(iCurve)
{
    hide();  // the controls live in the page's grid
    m_pShow = new QCheckBox(qCurve);
    m_pShow->setChecked(true);
    m_pChoice = new QComboBox();
    // Two entries per loudspeaker, so entry n belongs to loudspeaker n / 2: entries 2 and 3 are
    // both of loudspeaker 1.
    for (int i = 0; i < iNumLoudspeakers; ++i)
    {
        m_pChoice->addItem(qFirst.arg(i));
        m_pChoice->addItem(qSecond.arg(i));
    }
    m_pChoice->setCurrentIndex(iCurve % iNumLoudspeakers);
    pGrid->addWidget(m_pShow, iRow, 0);
    pGrid->addWidget(m_pChoice, iRow, 1);
}
