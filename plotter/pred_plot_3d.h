#ifndef TOVIX_PLOTTER_PRED_PLOT_3D_H
#define TOVIX_PLOTTER_PRED_PLOT_3D_H

// The predictor's 3D page: a surface graph prepared with three value axes
// and two surface series (a computed sample surface and a height-map
// surface) whose theme can be switched.  It shows no sonar data and the
// operator window never builds it; it is compiled only with the build
// option TOVIX_BUILD_PREDICTOR_3D.  Needs an OpenGL context.  GUI thread.

#ifdef TOVIX_PREDICTOR_3D

#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/QHeightMapSurfaceDataProxy>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QSurfaceDataProxy>

class TovixPredPlot3DWidget : public QtDataVisualization::Q3DSurface
{
    Q_OBJECT
public:
    // The graph drawn into; owned.
    explicit TovixPredPlot3DWidget(QtDataVisualization::Q3DSurface* qGraph);
    ~TovixPredPlot3DWidget() override;

    QtDataVisualization::Q3DSurface* qGraph;
    QtDataVisualization::QHeightMapSurfaceDataProxy* qHeightMapProxy = nullptr;
    QtDataVisualization::QSurfaceDataProxy* qSqrtSinProxy = nullptr;
    QtDataVisualization::QSurface3DSeries* qHeightMapSeries = nullptr;
    QtDataVisualization::QSurface3DSeries* qSqrtSinSeries = nullptr;
    int iHeightMapWidth = 0, iHeightMapHeight = 0;

public Q_SLOTS:
    void changeTheme(int theme);
};

#endif
#endif
