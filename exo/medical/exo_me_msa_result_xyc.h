#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULT_XYC_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULT_XYC_H
// The flux-density colour map of one sensor grid: a Qwt spectrogram of one
// cell per sensor over plus and minus the parameters' flux scale limit (pT),
// flat or bilinear between the sensor centres (the owning results view's
// interpolation mode, read at every query), with a colour bar; a scene item
// laid over the background picture.
//
// The sensor values of the current time fraction are taken once per replot
// (setTime, and again when Qwt starts a render), so a render of many pixels
// asks the parameters only once per sensor.

#include <QGraphicsProxyWidget>

#include <vector>

#include <qwt_color_map.h>
#include <qwt_plot.h>
#include <qwt_raster_data.h>

class QwtPlotSpectrogram;
class TovixExoMeMsaParams;

// Qwt's default linear map: blue at -L to yellow at +L.
class ColorMapMe : public QwtLinearColorMap
{
public:
    ColorMapMe() : QwtLinearColorMap(QwtColorMap::RGB) {}
};

class SpectrogramDataMe : public QwtRasterData
{
public:
    // piInterpolation: the owning view's mode (1 bilinear, 0 none); null:
    // none.
    SpectrogramDataMe(const int* piInterpolation, const TovixExoMeMsaParams* pParams, int nX, int nY, int iGridType);
    double value(double x, double y) const override;
    void initRaster(const QRectF& area, const QSize& raster) override;
    // Time fraction of the replay; takes the sensor values for it.
    void setTime(float f);
    float time() const { return mfTime; }
    // Takes the sensor values again (new data at the same time).
    void refresh();

private:
    const int* mpiInterpolation;
    const TovixExoMeMsaParams* mpParams;
    int mnX, mnY, miGridType;
    float mfTime = 0.0f;
    std::vector<double> mvValues;
};

class Plot : public QwtPlot
{
    Q_OBJECT
public:
    Plot(const int* piInterpolation, const TovixExoMeMsaParams* pParams, int iLX, int iLY, int iNSenX, int iNSenY,
         int gridType, QWidget* pParent = nullptr);
    QwtPlotSpectrogram* spectrogram() const { return mpSpectrogram; }
    SpectrogramDataMe* data() const { return mpData; }

public slots:
    void showContour(bool bOn);
    void showSpectrogram(bool bOn);

private:
    QwtPlotSpectrogram* mpSpectrogram;
    SpectrogramDataMe* mpData;
};

class TovixExoMeMsaResultXYC : public QGraphicsProxyWidget
{
    Q_OBJECT
public:
    TovixExoMeMsaResultXYC(const int* piInterpolation, const TovixExoMeMsaParams* pParams, int iLX, int iLY,
                           int iNSenX, int iNSenY, int gridType, QWidget* pParentWidget = nullptr);
    Plot* plot() const { return mpPlot; }
    // Sets the time fraction and replots.
    void setTime(float f);

public slots:
    void mousePressEvent(QGraphicsSceneMouseEvent* mouseEvent) override;

private:
    Plot* mpPlot;
};

#endif
