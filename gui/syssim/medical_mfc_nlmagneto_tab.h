#ifndef TOVIX_GUI_SYSSIM_MEDICAL_MFC_NLMAGNETO_TAB_H
#define TOVIX_GUI_SYSSIM_MEDICAL_MFC_NLMAGNETO_TAB_H
// Tab of the MFC model's nonlinear magnetostriction, a pure display: per
// sensor a page listing its Newton coefficients d(0) .. d(n), and a plot of
// every sensor's polynomial over the first sensor's node range (1001
// points, no clamping).  The block must outlive the tab.  GUI thread only.
#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "gui/syssim/medical_resonance_pages.h"

class QGroupBox;
class QLabel;
class TovixStaticPlotVector;
struct tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto;

class TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto : public TovixWidget
{
    Q_OBJECT
public:
    static const int kNumPoints = 1001;

    TabAlgoStructureTovixSyssimMedicalMesimMfcNlmagneto(tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* ps,
                                                        TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* sensorTabs() const { return m_pages.pTabs; }
    TovixStaticPlotVector* plot() const { return m_pages.pPlot; }
    // The coefficient texts (" = value") of sensor c.
    const QList<QLabel*>& coefficientLabels(int c) const { return m_pages.values[c]; }
    float xMin() const { return m_pages.fXMin; }
    float xMax() const { return m_pages.fXMax; }
    // Refresh request of the parent tab: the display is fixed, nothing changes.
    void handleUpdateRequest(QString qModulePath);

public slots:
    void updatePlot();

private:
    tTovixAlgCoreSyssimMedicalMesimMfcNlmagneto* m_ps;  // not owned
    tMedicalCurvePages m_pages;
};

#endif
