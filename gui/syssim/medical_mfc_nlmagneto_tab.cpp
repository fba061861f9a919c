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
    const int R = ps->iNumChannels;
    const int n = ps->iPolynomialOrder;
    if (R > 0)
    {
        m_fXMin = ps->ppfMagnetostrictionX[0][0];
        m_fXMax = ps->ppfMagnetostrictionX[0][n];
    }
    const tMedicalCurvePages pages =
        buildMedicalCurvePages(this, R, n, ps->ppfNewtonCoeff, m_fXMin, m_fXMax, kNumPoints,
                               tr("Magnetostriction curve"), QString(QChar(0x03BB)) + tr(" in a.u."));
    m_pTabs = pages.pTabs;
    m_pPlot = pages.pPlot;
    m_values = pages.values;
    updatePlot();
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto::handleUpdateRequest(QString)
{
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto::updatePlot()
{
    showMedicalNewtonCurves(m_pPlot, m_ps->iNumChannels, m_ps->iPolynomialOrder, m_ps->ppdMagnetostrictionX,
                            m_ps->ppdNewtonCoeff, m_fXMin, m_fXMax, kNumPoints);
}
