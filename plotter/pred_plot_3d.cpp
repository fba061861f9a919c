// The predictor's 3D page (built with TOVIX_BUILD_PREDICTOR_3D only).

#include "plotter/pred_plot_3d.h"

#ifdef TOVIX_PREDICTOR_3D

#include <QImage>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QValue3DAxis>
#include <algorithm>
#include <cmath>

using namespace QtDataVisualization;

// The axes, and later the theme, go to the graph passed in and not to this widget's own surface.
// It is dereferenced at once, so it must not be null.
TovixPredPlot3DWidget::TovixPredPlot3DWidget(Q3DSurface* graph) : Q3DSurface(), qGraph(graph)
{
    qGraph->setAxisX(new QValue3DAxis);
    qGraph->setAxisY(new QValue3DAxis);
    qGraph->setAxisZ(new QValue3DAxis);
    qSqrtSinProxy = new QSurfaceDataProxy;
    qSqrtSinSeries = new QSurface3DSeries(qSqrtSinProxy);
    // The sample surface: 50 x 50 points over [-8, 8]^2.
    auto* array = new QSurfaceDataArray;
    array->reserve(50);
    // The step is about 16 / 49, so index 0 lands on -8 and index 49 on about 8; std::min keeps
    // rounding from carrying the last point past the edge.
    for (int i = 0; i < 50; ++i)
    {
        auto* row = new QSurfaceDataRow(50);
        const float z = std::min(float(i) * 0.3265306f - 8.0f, 8.0f);
        for (int j = 0; j < 50; ++j)
        {
            const float x = std::min(float(j) * 0.3265306f - 8.0f, 8.0f);
            // The 0.01 keeps the divisor above zero. Near the centre sin(R) / R approaches 1, so y
            // peaks at about (1 + 0.24) * 1.61 = 2.0.
            const float R = std::sqrt(x * x + z * z) + 0.01f;
            const float y = (std::sin(R) / R + 0.24f) * 1.61f;
            (*row)[j].setPosition(QVector3D(x, y, z));
        }
        array->append(row);
    }
    // The proxy takes over the array together with its rows, so neither is freed here.
    qSqrtSinProxy->resetArray(array);
    const QImage heightMap(QStringLiteral(":/maps/mountain"));
    qHeightMapProxy = new QHeightMapSurfaceDataProxy(heightMap);
    qHeightMapSeries = new QSurface3DSeries(qHeightMapProxy);
    qHeightMapSeries->setItemLabelFormat(QStringLiteral("(@xLabel, @zLabel): @yLabel"));
    qHeightMapProxy->setValueRanges(34.0f, 40.0f, 18.0f, 24.0f);
    iHeightMapWidth = heightMap.width();
    iHeightMapHeight = heightMap.height();
}

TovixPredPlot3DWidget::~TovixPredPlot3DWidget()
{
    // The series were never added to a graph: they are ours.
    delete qSqrtSinSeries;
    // Each series owns the proxy it was built with; deleting the proxies as well would free them
    // twice.
    delete qHeightMapSeries;
    delete qGraph;
}

void TovixPredPlot3DWidget::changeTheme(int theme)
{
    qGraph->activeTheme()->setType(Q3DTheme::Theme(theme));
}

#endif
