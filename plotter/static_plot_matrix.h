#ifndef TOVIX_PLOTTER_STATIC_PLOT_MATRIX_H
#define TOVIX_PLOTTER_STATIC_PLOT_MATRIX_H

// Static matrix plot: a two-dimensional float matrix owned by the caller
// (usually a module struct) shown as a colour image with a colour bar on the
// right axis.  The plot keeps the caller's pointer and reads the matrix at
// every repaint; it never copies it, so the matrix must stay valid (with the
// sizes last given) until the next setSpectrogramData or the plot's end.
// A settings group created with the plot (without a parent) offers the
// colour range, the axis titles, interpolation and value scale; a tab that
// places it in its own layout takes it over, otherwise the plot deletes it.
// GUI thread only.

#include <QPointer>

#include <qwt_color_map.h>
#include <qwt_raster_data.h>

#include "plotter/static_plot.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QwtPlotSpectrogram;

// Colour scale of the matrix plots: dark blue, blue, cyan, yellow, red, dark red.
class ColorMap : public QwtLinearColorMap
{
public:
    ColorMap();
};

// Raster adapter over the caller's matrix [rows][columns].
class SpectrogramData : public QwtRasterData
{
public:
    // eInterpolation 1 bilinear, else nearest neighbour; eScale 1 amplitude
    // in dB (20 log10), 2 power in dB (10 log10), else linear.
    SpectrogramData(T_FLOAT** ppfData, int iRows, int iColumns, float fZmin, float fZmax, int eInterpolation,
                    int eScale);
    double value(double x, double y) const override;

private:
    float m_fColumns;
    float m_fRows;
    T_FLOAT** m_ppfData;
    int m_eInterpolation;
    int m_eScale;
};

class TovixStaticPlotMatrix : public TovixStaticPlot
{
    Q_OBJECT
public:
    enum Interpolation
    {
        NearestNeighbor = 0,
        Bilinear = 1
    };
    enum Scale
    {
        Linear = 0,
        AmplitudeDb = 1,
        PowerDb = 2
    };

    TovixStaticPlotMatrix(QWidget* pParent, float fZmin, float fZmax);
    ~TovixStaticPlotMatrix() override;

    QGroupBox* settingsGroup() const { return m_pGroup; }
    QwtPlotSpectrogram* spectrogram() const { return m_pSpectrogram; }
    QDoubleSpinBox* zMinimumBox() const { return m_pZmin; }
    QDoubleSpinBox* zMaximumBox() const { return m_pZmax; }
    QPushButton* limitsButton() const { return m_pLimitsButton; }
    QPushButton* labelsButton() const { return m_pLabelsButton; }
    QCheckBox* zoomBox() const { return m_pZoom; }
    QLineEdit* titleEditor(int iIndex) const { return m_pTitleEditors[iIndex]; }  // 0 x, 1 y, 2 z
    QComboBox* interpolationBox() const { return m_pInterpolation; }
    QComboBox* scaleBox() const { return m_pScale; }

public slots:
    void setSpectrogramData(T_FLOAT** ppfData, T_INT iSize1, T_INT iSize2,
                            TovixStaticPlotMatrix::Interpolation eInterpolation = NearestNeighbor,
                            TovixStaticPlotMatrix::Scale eScale = Linear);
    // The colour range of the colour bar now and of the image from the next
    // setSpectrogramData on.
    void setZLimits(T_FLOAT fZmin, T_FLOAT fZmax);
    T_FLOAT getZMin();
    T_FLOAT getZMax();

protected slots:
    // Matrices are not exported.
    void exportDataToFile() override {}

private slots:
    void devUpdateLimits();
    void devUpdateLabels();
    void devUpdatePlotter();

private:
    float m_fZmin;
    float m_fZmax;
    int m_iRows = 0;
    int m_iColumns = 0;
    T_FLOAT** m_ppfMatrix = nullptr;  // the caller's
    QwtPlotSpectrogram* m_pSpectrogram;
    QGroupBox* m_pGroup;               // parentless until a tab places it
    QPointer<QObject> m_pGroupAlive;   // cleared when a tab that took it deletes it
    QPushButton* m_pLimitsButton;
    QDoubleSpinBox* m_pZmin;
    QDoubleSpinBox* m_pZmax;
    QCheckBox* m_pZoom;
    QPushButton* m_pLabelsButton;
    QLineEdit* m_pTitleEditors[3];
    QComboBox* m_pInterpolation;
    QComboBox* m_pScale;
};

#endif
