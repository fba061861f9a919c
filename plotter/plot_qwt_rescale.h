#ifndef TOVIX_PLOTTER_PLOT_QWT_RESCALE_H
#define TOVIX_PLOTTER_PLOT_QWT_RESCALE_H

// The rescale and export popup of the Qwt views of a plotter window, opened
// by a double click on the plot: y (or colour) limits for linear and dB
// display, the window's time span, autoscale from the data shown, "Save
// plot" (an image of the view) and "Save data" (MAT-file and script).
// Everything it changes goes to the current scenario through the window's
// settings, so it holds for every view of the window and is saved with
// the plotter file.
//
// GUI thread only.  Autoscale copies the channel buffers the capture fills
// under the plot mutex (in short pieces) before it reads them.

#include <QObject>

#include "core/runtime/types.h"

class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class TovixPlotterGuiPlotGeneric;
class TovixPlotterSettings;

class TovixPlotterGuiQwtRescale : public QObject
{
    Q_OBJECT
public:
    TovixPlotterGuiQwtRescale(TovixPlotterGuiPlotGeneric* view, TovixPlotterSettings* settings);
    ~TovixPlotterGuiQwtRescale() override;

    QFrame* frame() const { return m_frame; }
    QDoubleSpinBox* upperLinearBox() const { return m_upperLin; }
    QDoubleSpinBox* lowerLinearBox() const { return m_lowerLin; }
    QDoubleSpinBox* upperDbBox() const { return m_upperDb; }
    QDoubleSpinBox* lowerDbBox() const { return m_lowerDb; }
    QDoubleSpinBox* timeWindowBox() const { return m_timeWindow; }
    QPushButton* savePlotButton() const { return m_savePlot; }
    QPushButton* saveDataButton() const { return m_saveData; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* autoscaleButton() const { return m_autoscale; }

public slots:
    // Opens the popup with its top-left corner at (x - 150, y - 75) (screen
    // coordinates), moved in as far as needed to lie on the screen's
    // available area, with the y limits of the current scenario.
    void show(T_INT iGlobalX, T_INT iGlobalY);
    void mPushButtonOkClicked();
    void mPushButtonApplyClicked();
    void mPushButtonCancelClicked();
    // Chooses the four y limits from the values shown, leaving out the
    // first and last 1 % of each buffer (rows and columns of matrices).
    void mPushButtonAutoScalePlot();
    void mPushButtonExportPlotToFile();
    void mPushButtonExportDataToFile();

private:
    TovixPlotterGuiPlotGeneric* m_view;
    TovixPlotterSettings* m_settings;
    QFrame* m_frame;
    QLabel* m_labels[8] = {};
    QDoubleSpinBox* m_upperLin;
    QDoubleSpinBox* m_lowerLin;
    QDoubleSpinBox* m_upperDb;
    QDoubleSpinBox* m_lowerDb;
    QDoubleSpinBox* m_timeWindow;
    QPushButton* m_savePlot;
    QPushButton* m_saveData;
    QPushButton* m_ok;
    QPushButton* m_apply;
    QPushButton* m_cancel;
    QPushButton* m_autoscale;
    float m_timeWindowAtCreation;
};

#endif
