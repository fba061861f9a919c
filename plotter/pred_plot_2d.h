#ifndef TOVIX_PLOTTER_PRED_PLOT_2D_H
#define TOVIX_PLOTTER_PRED_PLOT_2D_H

// The predictor's bird's-eye view: a sector grid of range rings and bearing
// lines, the tracker's tracks (recent contacts of each track, fading with
// age, with time stamps), the main control unit's prediction cones, panning
// with the mouse, wheel zoom, track states by double clicks and the contact
// nearest a click reported by a signal.  An optional map lies behind it.
//
// Drawing frame: a point at bearing b (degrees) and range r (metres) lies at
// (cos b, sin b) * r * fPixelsPerMetre; qTransform maps the frame to the
// widget (bearing 0 up, clockwise).
//
// The view draws from the sonar plots' display copy (tracks, their contacts,
// cones), renewed by the owner once per tick; it repaints on every mouse
// move from that copy and never reads the tracker's live lists.  Track
// states chosen by double clicks go to the tracking as posted requests
// under the copy's list numbering (see setDisplayStateSink).  GUI thread.

#include <QMetaType>
#include <QPointF>
#include <QStringList>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/uwsigpro/sonar/contacts.h"

class TovixSonarDisplaySnapshot;
struct tTovixAlgCoreSonarTracking;

Q_DECLARE_METATYPE(tTovixAlgCoreSonarTrackSnapshotList)
Q_DECLARE_METATYPE(tTovixAlgCoreSonarTrackSnapshotContact)

class TovixPredPlot2DWidget : public QWidget
{
    Q_OBJECT
public:
    // A point of a drawn track: frame position, time stamp (s) and the
    // index of its contact in the display copy.
    struct TrackPoint
    {
        QPointF qPos;
        float fTime;
        int iContact;
    };
    // Time stamps chosen on one track's points: the indices (into the
    // points) of the stamps, the neighbours their label direction runs
    // between, and the points left for hit tests.
    struct TimeStamps
    {
        std::vector<int> aiStamp, aiFrom, aiTo;
        std::vector<int> aiRemaining;
    };
    // Requests back to the tracking: the state of list number listNumber of
    // the copy read under numbering; and "every hidden list normal".
    using DisplayStateSink = std::function<void(int numbering, int listNumber, int state)>;
    using ShowHiddenSink = std::function<void()>;

    TovixPredPlot2DWidget(const TovixSonarDisplaySnapshot* psSnapshot, QObject* qMapObject, int iRangeStart,
                          int iRangeStop, int iRangeMaximum, int iAzimuthStart, int iAzimuthStop,
                          int iNumberRangeLines, int iNumberSegments, float fGridLineWidth, bool bShowMap,
                          float fTimeDisplayContacts, float fBearing, double dLatitude, double dLongitude,
                          float fTimeDisplayTimeStamps);

    void setDisplayStateSink(DisplayStateSink sink, ShowHiddenSink showHidden);
    // Requests through the tracking's mailbox.
    void postDisplayStatesTo(tTovixAlgCoreSonarTracking* psTracking);
    // Recomputes the map scale and hands the zoom level to the map.
    void updateMapZoom();
    // Settings from outside (exo.ini): counts and the maximum range below 1
    // and a time-stamp interval not below -0.1 s are replaced by their
    // defaults, each with a warning.  Returns the warnings given.
    QStringList validateSettings();
    void updateTransform();
    void panMapBy(float dx, float dy);

    // The stamp selection on one track's point times (oldest first).
    static TimeStamps selectTimeStamps(const std::vector<float>& times, float fTimeDisplayTimeStamps);

    int iRangeStart, iRangeStop, iRangeMaximum, iAzimuthStart, iAzimuthStop, iNumberRangeLines, iNumberSegments;
    float fGridLineWidth;
    bool bShowMap;
    float fTimeDisplayContacts;
    float fTrackWidth = 2.0f;
    float fBearing;
    double dLatitude, dLongitude;
    float fMapZoomLevel = 0.0f;
    float fTimeDisplayTimeStamps;
    float fScale = 1.0f;
    QPointF qPan;
    const TovixSonarDisplaySnapshot* psSnapshot;
    QObject* qMapObject;
    std::vector<std::vector<TrackPoint>> qTrackPoints;
    float fSegmentAngle = 0.0f;
    float fPixelsPerMetre = 1.0f;
    float fMetresPerPixel = 1.0f;
    float fAzimuthLabelOffset = 0.02f;
    float fRotation = 270.0f;
    float fRangeFill = 0.95f;
    int iRangeSpan = 0, iAzimuthSpan = 0;
    float fFontScale = 1.0f;
    int iFirstContactNumber = 0;
    // Seconds between the cone lines (the prediction's time step).
    float fPredictionTimeStep = 1.0f;
    QTransform qTransform;
    QPointF qMousePos, qMousePosMapped, qLastMousePos, qMouseDelta, qMouseDeltaMapped;

    // Counts of what the last paint drew (for tests).
    int iDrawnBearingLines = 0, iDrawnBearingLabels = 0, iDrawnRings = 0, iDrawnStamps = 0, iDrawnCones = 0;

Q_SIGNALS:
    void informationPointAndTrackChanged(tTovixAlgCoreSonarTrackSnapshotList list,
                                         tTovixAlgCoreSonarTrackSnapshotContact contact);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void recordPosition(const QPointF& pos);
    void layoutStep();
    // The nearest drawn point to a widget position within the hit
    // distance: list index and point index, or false.
    bool hitTest(const QPointF& pos, int* piList, int* piPoint) const;
    void drawLabel(class QPainter* painter, const QPointF& at, const QString& text) const;
    void callMap(const char* method, const QVariant& a, const QVariant& b, const QVariant& c);

    DisplayStateSink m_stateSink;
    ShowHiddenSink m_showHiddenSink;
};

#endif
