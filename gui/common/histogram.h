#ifndef TOVIX_GUI_COMMON_HISTOGRAM_H
#define TOVIX_GUI_COMMON_HISTOGRAM_H
// Application side of an embedded histogram: parameter object with the INI
// text of the module.  GUI thread only; the module must outlive it.

#include <QString>
#include <QVector>

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QComboBox;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotHistogram;
struct tTovixAlgCoreCommonHistogram;

// Tab: one histogram and one fitted Gaussian per window of channel 0, in
// counts or as a density, each window switched by its check box.  Each bar
// covers its bin's real interval: bin m >= 1 [min + (m-1) res, min + m res),
// bin 0 (everything below min) is drawn as [min - res, min); the Gaussian is
// drawn at the points where the core evaluates it, min + m res.  The core
// asks for a redraw with every new value (handleUpdateRequest).
class TabAlgoStructureTovixCommonHistogram : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonHistogram(tTovixAlgCoreCommonHistogram* psHistogram, TovixWidget* pParentTovixWidget,
                                         QWidget* pParent);
    ~TabAlgoStructureTovixCommonHistogram() override;
    void handleUpdateRequest(const QString& path);
    QComboBox* modeBox() const { return m_pMode; }
    const QVector<QCheckBox*>& windowBoxes() const { return m_checkBoxes; }
    const QVector<QwtPlotHistogram*>& histograms() const { return m_histograms; }
    const QVector<QwtPlotCurve*>& curves() const { return m_curves; }
    QwtPlot* plot() const { return m_pPlot; }

public slots:
    void updateHistogram();

private:
    tTovixAlgCoreCommonHistogram* m_psHistogram;  // not owned
    QwtPlot* m_pPlot = nullptr;
    QComboBox* m_pMode = nullptr;
    QVector<QCheckBox*> m_checkBoxes;
    QVector<QwtPlotHistogram*> m_histograms;  // owned by the plot while attached, else here
    QVector<QwtPlotCurve*> m_curves;
    // [2][Nb]: x and y of a curve, in the module's memory context; null when
    // the allocation failed.
    double** m_ppdHistXYCoordinate = nullptr;
    int m_iXYLength = 0;
};

class TovixAlgstructCommonHistogram
{
public:
    explicit TovixAlgstructCommonHistogram(tTovixAlgCoreCommonHistogram* psHistogram) : m_psHistogram(psHistogram) {}
    tTovixAlgCoreCommonHistogram* histogram() const { return m_psHistogram; }
    // Four blanks, the module key, " bActive = " and the switch, CR LF, then
    // an empty line; read back as <module key>bActive.
    QString generateIniText() const;

private:
    tTovixAlgCoreCommonHistogram* m_psHistogram;  // not owned
};

#endif
