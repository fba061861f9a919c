#ifndef TOVIX_GUI_IO_IO_FILE_GUI_H
#define TOVIX_GUI_IO_IO_FILE_GUI_H

// Page of the file device.  Per input channel a file row (path box,
// "Browse", optional waveform overview); for the master also the pacing
// controls (single iteration, automatic shutdown, time simulation with its
// target and measured factor, stepwise with its "Step" button) and an analog
// clock with the play position.  The controls write the device's pacing
// fields as shared fields; a row loads its file when the user commits a path
// (Enter in the path box, a choice from its list or "Browse") and only when
// the path names a regular file.  The device outlives the page.  GUI thread
// only; the device's newFactor() arrives queued from its thread.

#include <QList>
#include <QString>
#include <QWidget>

#include "core/runtime/types.h"
#include "gui/io/io_abstract_gui.h"

class IOFile;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QwtAnalogClock;
class TovixStaticPlotVector;

class SingleFileLoadWidget : public QWidget
{
    Q_OBJECT
public:
    enum
    {
        OVERVIEW_POINTS = 16384
    };

    // Loads the channel's file from the initial path when it is not empty.
    SingleFileLoadWidget(int iChannel, const QString& qInitialPath, IOFile* pDevice, QWidget* pParent = nullptr);
    ~SingleFileLoadWidget() override;

    // Builds or rebuilds the waveform overview of the channel's samples.
    void updateWaveform();
    // Shows or hides the overview (when the row names an existing file and
    // the plot exists).
    void setShowWaveform(bool bShow);

    QComboBox* pathBox() const { return cbFile; }
    QPushButton* browseButton() const { return pbBrowse; }
    TovixStaticPlotVector* waveformPlot() const { return pWaveformPlot; }
    const float* overview() const { return pfOverview; }
    int channel() const { return iChannel; }
    // True when the path names an existing regular file.
    static bool namesRegularFile(const QString& qPath);

signals:
    void fileLoadSuccess(int iChannel);

private slots:
    void browse();
    void onCbTextChange(const QString& qText);
    // A committed path: loads it when it names a regular file.
    void onPathCommitted();

private:
    QComboBox* cbFile;
    QPushButton* pbBrowse;
    IOFile* pDevice;  // not owned
    int iChannel;
    QString qsInitialPath;
    TovixStaticPlotVector* pWaveformPlot = nullptr;
    float* pfOverview = nullptr;
    T_BOOL bShowWaveform = 0;
    T_BOOL bPlotExists = 0;
    QVBoxLayout* m_pLayout = nullptr;
    QString m_qsCommitted;  // the text last loaded; cleared by every edit
};

class IOFileGui : public IOAbstractGui
{
    Q_OBJECT
public:
    IOFileGui(IOFile* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent);

    // Clicks "Stepwise" / "Time simulation" when its state differs from the
    // value (a disabled box ignores the click).
    void setStepControl(bool bOn);
    void setTimeSimulation(bool bOn);

    const QList<SingleFileLoadWidget*>& fileRows() const { return pqFileLoadWidgets; }
    QCheckBox* showWaveformBox() const { return cbShowWaveform; }
    QCheckBox* timeSimulationBox() const { return cbTimeSimulation; }
    QCheckBox* singleIterationBox() const { return cbSingleIteration; }
    QCheckBox* automaticShutdownBox() const { return cbAutomaticShutdown; }
    QCheckBox* stepwiseBox() const { return cbStepwise; }
    QDoubleSpinBox* speedBox() const { return sbFactorFasterThanRealtime; }
    QPushButton* stepButton() const { return pbStep; }
    QLabel* measuredFactorLabel() const { return lFactorMeasured; }
    QwtAnalogClock* clock() const { return pClock; }

    // The measured-factor label's text for a factor ("" for 0 or less: the
    // label keeps its text).
    static QString factorText(float fFactor);

signals:
    void stepControlEnabled(bool bOn);
    void stepTimeSimEnabled(bool bOn);

public slots:
    void onFileLoadSuccess(int iChannel);
    void onCbStateChanged(int iState);
    void onCbTimeSimChanged(int iState);
    void onCbStepByStepChanged(int iState);
    void onCbSingleIterationChanged(int iState);
    void onCbAutomaticShutdownChanged(int iState);
    void onCbTargetValueFasterThanRealtimeChanged();
    void onButtonStep();
    void onNewFactor();

private:
    QList<SingleFileLoadWidget*> pqFileLoadWidgets;
    IOFile* pDevice;  // not owned
    QCheckBox* cbShowWaveform = nullptr;
    QCheckBox* cbTimeSimulation = nullptr;
    QCheckBox* cbSingleIteration = nullptr;
    QCheckBox* cbAutomaticShutdown = nullptr;
    QCheckBox* cbStepwise = nullptr;
    QDoubleSpinBox* sbFactorFasterThanRealtime = nullptr;
    QPushButton* pbStep = nullptr;
    QLabel* lFactorMeasured = nullptr;
    QwtAnalogClock* pClock = nullptr;
};

#endif
