#include "gui/syssim/medical_mfc_nlmagneto_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include <vector>

#include "core/pal/polynomial.h"
#include "core/syssim/medical_mfc_nlmagneto.h"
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
    QWidget* pContent = new QWidget(this);
    QGridLayout* pOuter = new QGridLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    pOuter->addWidget(pContent, 0, 0);
    QGridLayout* pGrid = new QGridLayout(pContent);

    m_pTabs = new TovixTabWidget(pContent);
    for (int c = 0; c < R; ++c)
    {
        QWidget* pPage = new QWidget(m_pTabs);
        QGridLayout* pPageGrid = new QGridLayout(pPage);
        QGroupBox* pGroup = new QGroupBox(tr("Newton coefficients for channel %1").arg(c + 1), pPage);
        pPageGrid->addWidget(pGroup, 0, 0, Qt::AlignTop);
        QGridLayout* pBox = new QGridLayout(pGroup);
        pBox->setContentsMargins(5, 5, 5, 5);
        pBox->setAlignment(Qt::AlignTop);
        pBox->addWidget(new QLabel(QStringLiteral(" "), pGroup), 0, 0);
        QList<QLabel*> values;
        for (int j = 0; j <= n; ++j)
        {
            const float f = ps->ppfNewtonCoeff[c][j];
            pBox->addWidget(new QLabel(QStringLiteral("d(%1)").arg(j), pGroup), j + 1, 0);
            QLabel* pValue = new QLabel((f < 0.0f ? QStringLiteral(" = ") : QStringLiteral(" =   ")) +
                                            QString::number(static_cast<double>(f), 'g', 6),
                                        pGroup);
            pBox->addWidget(pValue, j + 1, 1);
            values.append(pValue);
        }
        m_values.append(values);
        m_pTabs->addTab(pPage, tr("Sensor %1").arg(c + 1));
    }
    if (R > 0)
        m_pTabs->setCurrentIndex(0);
    // The coefficient list shown whole; the plot takes the rest.
    m_pTabs->setMinimumWidth(m_pTabs->sizeHint().width());
    pGrid->addWidget(m_pTabs, 0, 0, 2, 1);

    QLabel* pTitle = new QLabel(tr("Magnetostriction curve"), pContent);
    pTitle->setAlignment(Qt::AlignCenter);
    pGrid->addWidget(pTitle, 0, 1);
    m_pPlot = new TovixStaticPlotVector(pContent, m_fXMin, m_fXMax, kNumPoints, R > 0 ? R : 1, 0, false, true);
    m_pPlot->setXLabel(tr("Magnetic flux in T"));
    m_pPlot->setYLabel(QString(QChar(0x03BB)) + tr(" in a.u."));
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pGrid->addWidget(m_pPlot, 1, 1);
    pGrid->setRowStretch(1, 1);
    pGrid->setColumnStretch(0, 30);
    pGrid->setColumnStretch(1, 70);
    updatePlot();
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto::handleUpdateRequest(QString)
{
}

void TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto::updatePlot()
{
    const int n = m_ps->iPolynomialOrder;
    std::vector<double> x(kNumPoints), y(kNumPoints);
    for (int k = 0; k < kNumPoints; ++k)
        x[static_cast<size_t>(k)] =
            m_fXMin + static_cast<float>(k) * (m_fXMax - m_fXMin) / static_cast<float>(kNumPoints - 1);
    const int iLabel = static_cast<int>(0.8 * kNumPoints);
    for (int c = 0; c < m_ps->iNumChannels; ++c)
    {
        for (int k = 0; k < kNumPoints; ++k)
        {
            double d = 0.0;
            if (n > 0)
                TovixPalNewtonPolynomialEval1DDouble(m_ps->ppdMagnetostrictionX[c], m_ps->ppdNewtonCoeff[c],
                                                     x[static_cast<size_t>(k)], &d, n);
            y[static_cast<size_t>(k)] = d;
        }
        m_pPlot->showCurve(c, y.data(), x.data(), kNumPoints);
        m_pPlot->setDataLabel(c, tr("Simulated sensor %1").arg(c + 1));
        m_pPlot->setDataLabelPosition(c, static_cast<float>(x[static_cast<size_t>(iLabel)]),
                                      static_cast<float>(y[static_cast<size_t>(iLabel)]));
    }
}
