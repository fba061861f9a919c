#ifndef TOVIX_PLOTTER_GPS_MARKER_MODELS_H
#define TOVIX_PLOTTER_GPS_MARKER_MODELS_H
// Marker layers of the GPS map view, exposed to gps.qml as "markerModelPri"
// and "markerModelPost": MarkerModelPri keeps 1 marker and MarkerModelPost 11
// (the shared model: plotter/map_marker_model.h).  GUI thread.

#include "plotter/map_marker_model.h"

class MarkerModelPri final : public TovixMapMarkerModel
{
    Q_OBJECT
public:
    explicit MarkerModelPri(QObject* pParent = nullptr) : TovixMapMarkerModel(0, pParent) {}
};

class MarkerModelPost final : public TovixMapMarkerModel
{
    Q_OBJECT
public:
    explicit MarkerModelPost(QObject* pParent = nullptr) : TovixMapMarkerModel(10, pParent) {}
};

#endif
