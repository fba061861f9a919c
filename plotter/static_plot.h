#ifndef TOVIX_PLOTTER_STATIC_PLOT_H
#define TOVIX_PLOTTER_STATIC_PLOT_H

// Static plots: the small Qwt plots that parameter tabs embed to show data
// they compute themselves (filter responses, weights, coefficient matrices).
// They are not fed by the live plotter; the tab fills them and asks them to
// redraw.  TovixStaticPlot is their common base: fixed look (grid, bold axis
// titles), axis limits with clamping to +-1e15 and widening of ranges that
// are nearly empty, linear or logarithmic scales, an optional y tick count,
// y zoom with the mouse wheel, a magnifier and a panner that stay off until
// the tab switches them on, and a popup (double click) in which the user
// types axis ranges and exports the plot as an image or as data.
//
// Axis identifiers are Qwt's: 0 the left y axis, 1 the right y axis, 2 the
// bottom x axis.  GUI thread only; the plots keep no pointer into module
// structs (the tabs copy data into them).

#include <QList>
#include <QString>
#include <QWidget>

#include <qwt_plot.h>
#include <qwt_text.h>

#include <functional>

#include "core/runtime/types.h"

class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QLabel;
class QMouseEvent;
class QPixmap;
class QPushButton;
class QWheelEvent;
class QwtPlotGrid;
class QwtPlotMagnifier;
class QwtPlotMarker;
class QwtPlotPanner;
class PlotProptertiesGuiHandle;

// The save-file dialog of the static plots' exports, arguments as
// QFileDialog::getSaveFileName; returns the chosen name ("" when cancelled)
// and the chosen filter in *pqSelectedFilter.  Tests install their own; an
// empty function restores the file dialog.
using TovixStaticPlotSaveDialog =
    std::function<QString(QWidget* pParent, const QString& qCaption, const QString& qFolder, const QString& qFilter,
                          QString* pqSelectedFilter)>;
void setTovixStaticPlotSaveDialog(const TovixStaticPlotSaveDialog& dialog);
// Runs the installed dialog (or the file dialog).
QString tovixStaticPlotSaveFileName(QWidget* pParent, const QString& qCaption, const QString& qFolder,
                                    const QString& qFilter, QString* pqSelectedFilter);
// Start folder of the export dialogs: "<application data>/tovix/plot", where
// the application data folder is APPDATA when set, else the user's
// configuration folder.
QString tovixStaticPlotExportFolder();
// "Save plot" of the plot popups: asks for a name ("Save Image", PNG
// preselected) and saves the picture in the format of the chosen filter
// (JPEG, PNG, TIF or BMP); a known image extension typed at the end of the
// name gives way to the format's.  false when cancelled or when the save
// failed (reported as a warning that starts with pcWho).
bool tovixPlotSaveImage(const QPixmap& qPixmap, QWidget* pDialogParent, const char* pcWho);

class TovixStaticPlot : public QwtPlot
{
    Q_OBJECT
public:
    // The cached x range is set from fXmin and fXmax; no axis scale is set
    // here (the derived classes set theirs).
    TovixStaticPlot(QWidget* pParent, float fXmin, float fXmax);
    ~TovixStaticPlot() override;

    PlotProptertiesGuiHandle* propertiesPopup() const { return m_pProperties; }
    int numYTicks() const { return m_iNumYTicks; }
    bool zoomerEnabled() const;

public slots:
    void setYLabel(QString sLabel, int iAxisId = 0);
    void setXLabel(QString sLabel);
    // Limits beyond +-1e15 are replaced (message at level 0); the cached x
    // pair is not touched.
    void setXLimits(T_FLOAT fXmin, T_FLOAT fXmax, T_FLOAT fStepSize = 0);
    // As setXLimits; a range narrower than 5 % of |fYmin| is widened by that
    // much on both sides, and with a tick count the step follows from it.
    void setYLimits(T_FLOAT fYmin, T_FLOAT fYmax, int iAxisId = 0, T_FLOAT fStepSize = 0);
    // Mode 0 linear, 1 logarithmic (base 10); the scale then spans the given
    // minimum to the cached maximum of that direction.  Other modes: nothing.
    void setXAxisScale(T_INT iMode, T_FLOAT fScaleXmin = 0);
    void setYAxisScale(T_INT iMode, T_FLOAT fScaleYmin = 0, int iAxisId = 0);
    // Magnifier and panner together.
    void enableZoomer(bool bEnabled = true);
    // Kept when greater than 0; other values leave the previous count in
    // force.  A count of 1 sets no step (one tick spans no interval).
    void setNumYTicks(T_INT iNumYTicks);
    // Title of the axis when it is enabled, else "".
    QString getAxisTitle(int iAxisId);
    // Label text of the data-label marker of curve iCurve ("" without one).
    QString getDataLabel(int iCurve);
    // Bounds of the shown scales; each call also refreshes the cached pair
    // (one y pair for both y axes).
    float getXmin();
    float getXmax();
    float getYmin(T_INT iAxisId = 0);
    float getYmax(T_INT iAxisId = 0);

protected slots:
    // "Save data" of the popup: the derived classes decide what is written.
    virtual void exportDataToFile() = 0;
    // Opens the properties popup near the mouse.
    void mouseDoubleClickEvent(QMouseEvent* pmEvent) override;
    // Zooms a y axis about the mouse position.
    void wheelEvent(QWheelEvent* pMouseEvent) override;

protected:
    float m_fXmin;
    float m_fXmax;
    float m_fYmin = 0.0f;
    float m_fYmax = 0.0f;
    int m_iNumYTicks = -1;
    QwtPlotGrid* m_pGrid;
    QwtText m_qAxisTitle;  // shared look of every axis title
    QList<QwtPlotMarker*> m_dataLabels;        // one per curve (derived classes fill it)
    QList<QwtPlotMarker*> m_additionalLabels;  // one per curve
    QwtPlotMagnifier* m_pMagnifier;
    QwtPlotPanner* m_pPanner;
    PlotProptertiesGuiHandle* m_pProperties;
};

// The axis-properties popup of a static plot: axis ranges and the exports.
// An invisible child of its plot that owns the popup frame.
class PlotProptertiesGuiHandle : public QWidget
{
    Q_OBJECT
public:
    explicit PlotProptertiesGuiHandle(QWidget* pParent);

    // Positions, fills and shows the popup (global coordinates).
    void showAt(int x, int y);

    QFrame* popupFrame() const { return m_pFrame; }
    QDoubleSpinBox* leftUpperBox() const { return m_pLeftUpper; }
    QDoubleSpinBox* leftLowerBox() const { return m_pLeftLower; }
    QDoubleSpinBox* rightUpperBox() const { return m_pRightUpper; }
    QDoubleSpinBox* rightLowerBox() const { return m_pRightLower; }
    QDoubleSpinBox* xUpperBox() const { return m_pXUpper; }
    QDoubleSpinBox* xLowerBox() const { return m_pXLower; }
    QPushButton* applyButton() const { return m_pApply; }
    QPushButton* okButton() const { return m_pOk; }
    QPushButton* cancelButton() const { return m_pCancel; }
    QPushButton* savePlotButton() const { return m_pSavePlot; }
    QPushButton* saveDataButton() const { return m_pSaveData; }

signals:
    void exportDataToFile();

public slots:
    // "Save plot": the plot as an image file.
    void mPushButtonExportPlotToFile();
    // "Save data": emits exportDataToFile(); the popup stays open.
    void mPushButtonExportPlotDataToFile();
    void mPushButtonApplyClicked();
    void mPushButtonOkClicked();
    void mPushButtonCancelClicked();
    void createLayout();

private:
    QFrame* m_pFrame = nullptr;
    QGridLayout* m_pLayout = nullptr;  // built at the first showAt
    QLabel* m_pTitle = nullptr;
    QLabel* m_pYRangeLabel = nullptr;
    QDoubleSpinBox* m_pLeftUpper = nullptr;
    QLabel* m_pLeftUpperLabel = nullptr;
    QDoubleSpinBox* m_pLeftLower = nullptr;
    QLabel* m_pLeftLowerLabel = nullptr;
    QDoubleSpinBox* m_pRightUpper = nullptr;
    QLabel* m_pRightUpperLabel = nullptr;
    QDoubleSpinBox* m_pRightLower = nullptr;
    QLabel* m_pRightLowerLabel = nullptr;
    QPushButton* m_pApply = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QLabel* m_pXRangeLabel = nullptr;
    QDoubleSpinBox* m_pXUpper = nullptr;
    QLabel* m_pXUpperLabel = nullptr;
    QDoubleSpinBox* m_pXLower = nullptr;
    QLabel* m_pXLowerLabel = nullptr;
    QPushButton* m_pSavePlot = nullptr;
    QPushButton* m_pSaveData = nullptr;
    QLabel* m_pExportLabel = nullptr;
    QLabel* m_pSpacer = nullptr;
    TovixStaticPlot* m_pPlot;  // the owning plot (parent)
};

#endif
