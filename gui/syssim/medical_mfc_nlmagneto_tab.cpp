/*
 * Builds a page of coefficient texts per sensor and one plot shared by the sensors, then draws the
 * curves once. The texts and the x range come from the block's float arrays, the curves from its
 * double arrays.
 */
#include "gui/syssim/medical_mfc_nlmagneto_tab.h"

#include <QLabel>

#include "core/syssim/medical_mfc_nlmagneto.h"
#include "gui/syssim/medical_resonance_pages.h"
#include "plotter/static_plot_vector.h"

TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto::TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto(
    tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_mfc_nonl_magnetostriction_overview.html")),
      m_ps(ps)
{
    m_pages = buildMedicalCurvePages(this, ps->iNumChannels, ps->iPolynomialOrder, ps->ppfNewtonCoeff,
                                     ps->ppfMagnetostrictionX, kNumPoints, tr("Magnetostriction curve"),
                                     QString(QChar(0x03BB)) + tr(" in a.u."));
    // Needs the plot and the x range that the line above stored in m_pages.
    updatePlot();
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto::handleUpdateRequest(QString)
{
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto::updatePlot()
{
    // Uses the range kept at construction, so the curves span the same x range the plot was built
    // with.
    showMedicalNewtonCurves(m_pages.pPlot, m_ps->iNumChannels, m_ps->iPolynomialOrder, m_ps->ppdMagnetostrictionX,
                            m_ps->ppdNewtonCoeff, m_pages.fXMin, m_pages.fXMax, kNumPoints);
}
