#ifndef TOVIX_GUI_HWTEST_HWTEST_TAB_H
#define TOVIX_GUI_HWTEST_HWTEST_TAB_H

// Tab of the hardware test: starts a test, edits duration, gain and
// threshold, and shows after the evaluation which microphones and
// loudspeakers work and the delay and distance of every pair.  The start
// button is enabled only while real-time processing runs (enableTest /
// disableTest from the main window) and no test runs.  GUI thread only.

#include <QString>

#include <vector>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

struct tTovixAlgCoreHwtest;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class TovixPlotterCategory;
class TovixStaticPlotVector;

class TabAlgoStructureTovixHwtest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixHwtest(tTovixAlgCoreHwtest* psHwtest, TovixWidget* pParentTovixWidget, QWidget* pParent);

    // Style sheets of working and failed parts.
    static QString greenStyle();
    static QString redStyle();

    QPushButton* startButton() const { return m_pStart; }
    QDoubleSpinBox* durationBox() const { return m_pDuration; }
    QDoubleSpinBox* gainBox() const { return m_pGain; }
    QDoubleSpinBox* thresholdBox() const { return m_pThreshold; }
    const std::vector<QPushButton*>& micButtons() const { return m_micButtons; }
    const std::vector<QPushButton*>& lspButtons() const { return m_lspButtons; }
    // [mic][lsp]
    QLineEdit* delayEdit(int m, int l) const { return m_delays[size_t(m)][size_t(l)]; }
    QLineEdit* distanceEdit(int m, int l) const { return m_distances[size_t(m)][size_t(l)]; }

public slots:
    void startTest();
    void setGain(double dGain);
    void setThresh(double dThreshold);
    void setDur(double dDuration);
    void enableTest();
    void disableTest();
    void handleUpdateRequest(const QString& qPath);

private:
    tTovixAlgCoreHwtest* m_psHwtest;  // not owned
    QPushButton* m_pStart;
    QDoubleSpinBox* m_pDuration;
    QDoubleSpinBox* m_pGain;
    QDoubleSpinBox* m_pThreshold;
    TovixTabWidget* m_pTabs;
    TovixStaticPlotVector* m_pPlot;
    std::vector<QPushButton*> m_micButtons;
    std::vector<QPushButton*> m_lspButtons;
    std::vector<std::vector<QLineEdit*>> m_delays;
    std::vector<std::vector<QLineEdit*>> m_distances;
};

// Parameter object: offers loudspeaker 0's correlations and recordings to
// the plotter ("Hardware test" / "hw_test"); no INI file.
class TovixAlgstructHwtest final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructHwtest(tTovixAlgCoreHwtest* psHwtest);
    TovixAlgstructHwtest(const TovixAlgstructHwtest&) = delete;
    TovixAlgstructHwtest& operator=(const TovixAlgstructHwtest&) = delete;
    ~TovixAlgstructHwtest();
    QString generateIniText() const override { return QString(); }
    TovixPlotterCategory* category() const { return m_pCategory; }

private:
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
};

#endif
