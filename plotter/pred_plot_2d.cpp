// The predictor's bird's-eye view.

#include "plotter/pred_plot_2d.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/runtime/message.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "plotter/plot_polar_spectrogram.h"
#include "plotter/sonar_display_snapshot.h"

namespace
{
// Replacements that validateSettings puts in for unusable settings. The three counts end up as
// divisors in layoutStep or paintEvent, so their defaults must stay at 1 or more.
const int kDefaultSegments = 16;
const int kDefaultRangeLines = 12;
const int kDefaultRangeMaximum = 600;
// Negative like the setting it replaces: stamp intervals count back in seconds from the newest
// contact. It must itself satisfy validateSettings, that is, be at most -0.1.
const float kDefaultTimeStamps = -10.0f;


// Ranges are scaled here, but zoom, pan and rotation are left to qTransform. With ppm 0.5, bearing
// 90 and range 100 give (0, 50), which the default 270 degree rotation puts to the right of the
// centre.
QPointF framePoint(float bearingDeg, float range, float ppm)
{
    const double b = bearingDeg * M_PI / 180.0;
    return QPointF(std::cos(b) * range * ppm, std::sin(b) * range * ppm);
}
}  // namespace

// Both pointers are kept as given and neither is deleted here, so the snapshot and the map object
// must outlive the widget. Either may be null: without a snapshot only the grid is drawn, and
// without a map the map calls are skipped.
TovixPredPlot2DWidget::TovixPredPlot2DWidget(const TovixSonarDisplaySnapshot* snapshot, QObject* map, int rangeStart,
                                             int rangeStop, int rangeMaximum, int azimuthStart, int azimuthStop,
                                             int numberRangeLines, int numberSegments, float gridLineWidth,
                                             bool showMap, float timeDisplayContacts, float bearing, double latitude,
                                             double longitude, float timeDisplayTimeStamps)
    : QWidget(nullptr),
      iRangeStart(rangeStart),
      iRangeStop(rangeStop),
      iRangeMaximum(rangeMaximum),
      iAzimuthStart(azimuthStart),
      iAzimuthStop(azimuthStop),
      iNumberRangeLines(numberRangeLines),
      iNumberSegments(numberSegments),
      fGridLineWidth(gridLineWidth),
      bShowMap(showMap),
      fTimeDisplayContacts(timeDisplayContacts),
      fBearing(bearing),
      dLatitude(latitude),
      dLongitude(longitude),
      fTimeDisplayTimeStamps(timeDisplayTimeStamps),
      psSnapshot(snapshot),
      qMapObject(map)
{
    // The signal passes these two structs by value; registering them lets Qt copy them through
    // queued connections.
    qRegisterMetaType<tTovixAlgCoreSonarTrackSnapshotList>();
    qRegisterMetaType<tTovixAlgCoreSonarTrackSnapshotContact>();
    // Without tracking, Qt sends move events only while a button is held, and recordPosition would
    // miss hovering moves.
    setMouseTracking(true);
    validateSettings();
}

void TovixPredPlot2DWidget::setDisplayStateSink(DisplayStateSink sink, ShowHiddenSink showHidden)
{
    m_stateSink = std::move(sink);
    m_showHiddenSink = std::move(showHidden);
}

// The lambdas hold the bare tracking pointer, so it must stay valid until the sinks are replaced.
// Passing null clears both sinks, after which double clicks change nothing.
void TovixPredPlot2DWidget::postDisplayStatesTo(tTovixAlgCoreSonarTracking* psTracking)
{
    if (psTracking == nullptr)
    {
        setDisplayStateSink(nullptr, nullptr);
        return;
    }
    setDisplayStateSink(
        [psTracking](int numbering, int listNumber, int state) {
            TovixAlgCoreSonarTrackingPostDisplayState(psTracking, numbering, listNumber, state);
        },
        [psTracking]() { TovixAlgCoreSonarTrackingPostShowHidden(psTracking); });
}

// Runs again before each layout because the settings are public fields that can change at any
// time. A repaired value passes the next check, so a bad setting warns once per bad assignment and
// not on every repaint.
QStringList TovixPredPlot2DWidget::validateSettings()
{
    QStringList warnings;
    auto fix = [&warnings](int& v, int def, const char* what) {
        if (v >= 1)
            return;
        // The message has to be built before v is overwritten, as it quotes the rejected value: 0
        // segments is reported as 0 and then becomes 16.
        warnings << QStringLiteral("Predictor view: %1 %2 is below 1; %3 is used.").arg(what).arg(v).arg(def);
        v = def;
    };
    fix(iNumberSegments, kDefaultSegments, "the number of segments");
    fix(iNumberRangeLines, kDefaultRangeLines, "the number of range lines");
    fix(iRangeMaximum, kDefaultRangeMaximum, "the maximum range");
    // Written as a negated comparison so that NaN is rejected too. Exactly -0.1 is accepted.
    if (!(fTimeDisplayTimeStamps <= -0.1f))
    {
        warnings << QStringLiteral("Predictor view: the time-stamp interval %1 s is not below -0.1 s; %2 s is used.")
                        .arg(double(fTimeDisplayTimeStamps))
                        .arg(double(kDefaultTimeStamps));
        fTimeDisplayTimeStamps = kDefaultTimeStamps;
    }
    for (const QString& w : warnings)
        TovixAlgCoreMessage(w.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
    return warnings;
}

// The method is looked up by name at run time and the result is ignored, so a renamed map function
// or one with other parameter types is not caught by the compiler. Each argument goes over as a
// QVariant.
void TovixPredPlot2DWidget::callMap(const char* method, const QVariant& a, const QVariant& b, const QVariant& c)
{
    if (qMapObject != nullptr)
        QMetaObject::invokeMethod(qMapObject, method, Q_ARG(QVariant, a), Q_ARG(QVariant, b), Q_ARG(QVariant, c));
}

// Derives the spans, the segment angle and the scales from the settings and the current height. It
// divides by iNumberSegments, iNumberRangeLines and iRangeMaximum, so validateSettings must run
// first, as both callers do.
void TovixPredPlot2DWidget::layoutStep()
{
    iRangeSpan = iRangeStop - iRangeStart;
    iAzimuthSpan = iAzimuthStop - iAzimuthStart;
    fSegmentAngle = float(iAzimuthSpan) / float(iNumberSegments);
    // The maximum range fills fRangeFill of half the height. A height of 800 with 0.95 and 600 m
    // gives 380 / 600, about 0.63 pixels per metre. Zoom is not part of this; it comes in through
    // qTransform.
    fPixelsPerMetre = float(height()) * fRangeFill * 0.5f / float(iRangeMaximum);
    const float q = (2.0f * float(iRangeSpan) / float(iNumberRangeLines) + float(iRangeStart)) * fPixelsPerMetre;
    // A degenerate ring (no span, no height yet) leaves the last scale.
    if (q > 0.0f && std::isfinite(q))
    {
        const float mpp = fScale * 100.0f / q;
        const double zoom = tovixWebMapZoomLevel(mpp, dLatitude);
        fMetresPerPixel = mpp;
        // A NaN zoom level keeps the previous one, so the map is not handed an unusable value.
        if (!std::isnan(zoom))
            fMapZoomLevel = float(zoom);
    }
}

void TovixPredPlot2DWidget::updateMapZoom()
{
    validateSettings();
    layoutStep();
    // A pan by zero carries only the new zoom level to the map.
    callMap("panMap", QVariant(0), QVariant(0), QVariant(double(fMapZoomLevel)));
}

// QTransform applies the last added step first: a frame point is rotated, shifted by the pan,
// magnified by 1 / fScale and then moved to the widget centre. The pan is therefore in rotated,
// unmagnified units, and a smaller fScale means a closer view: 0.5 doubles all sizes.
void TovixPredPlot2DWidget::updateTransform()
{
    qTransform.reset();
    qTransform.translate(tovixRoundHalfAway(width() * 0.5), tovixRoundHalfAway(height() * 0.5));
    qTransform.scale(1.0 / fScale, 1.0 / fScale);
    qTransform.translate(-qPan.x(), -qPan.y());
    qTransform.rotate(fRotation);
}

// Picks the points nearest to the newest time plus whole multiples of the negative interval. With
// times 0, 5, ... 35 and interval -10, the first target is 25 and picks index 5 with neighbours 6
// and 4; the second is 15 and picks index 3.
TovixPredPlot2DWidget::TimeStamps TovixPredPlot2DWidget::selectTimeStamps(const std::vector<float>& times,
                                                                        float interval)
{
    TimeStamps out;
    const int n = int(times.size());
    // With fewer than two points or an unusable interval (NaN included) there are no stamps, and
    // all points stay available for hit tests. This also keeps the division by the interval below
    // well defined.
    if (n < 2 || !(interval <= -0.1f))
    {
        for (int i = 0; i < n; ++i)
            out.aiRemaining.push_back(i);
        return out;
    }
    // Indices of the remaining points into times.
    std::vector<int> rest;
    for (int i = 0; i < n; ++i)
        rest.push_back(i);
    // The newest and the oldest point are taken out first, so neither can become a stamp nor
    // appear in aiRemaining.
    const float tLast = times[rest.back()];
    rest.pop_back();
    const float tFirst = times[rest.front()];
    rest.erase(rest.begin());
    // Rounds the number of intervals in the track's time span, plus a half. A span of 35 s at -10
    // s gives 0.5 + 3.5 = 4, so the loop tries three targets.
    const int k = tovixRoundHalfAway(0.5 - double(tLast - tFirst) / double(interval));
    // One point leaves per stamp: never more stamps than points.
    for (int s = 1; s <= k - 1 && !rest.empty(); ++s)
    {
        const float target = std::fabs(float(s) * interval + tLast);
        float best = std::fabs(target - std::fabs(times[rest.front()]));
        // The oldest remaining point leaves on each pass even when no stamp results. Its distance
        // is kept as the bound that the other points have to match or beat.
        rest.erase(rest.begin());
        int found = -1;
        for (int j = 0; j < int(rest.size()); ++j)
        {
            const float dist = std::fabs(target - times[rest[j]]);
            // An equal distance also wins, so of two equally near points the later one is taken.
            if (dist <= best)
            {
                best = dist;
                found = j;
            }
        }
        // The last remaining point is not stamped, because aiFrom needs a later neighbour. At the
        // front there is no earlier one, so the point stands in for its own neighbour in aiTo.
        if (found >= 0 && found != int(rest.size()) - 1)
        {
            out.aiStamp.push_back(rest[found]);
            out.aiFrom.push_back(rest[found + 1]);
            out.aiTo.push_back(found == 0 ? rest[found] : rest[found - 1]);
        }
    }
    out.aiRemaining = rest;
    return out;
}

// Turns the painter back by the view's rotation so that text stays upright: 270 + 90 is a full
// turn. The text is centred on the given frame point and uses the caller's pen and font; save and
// restore keep the turn from reaching later drawing.
void TovixPredPlot2DWidget::drawLabel(QPainter* painter, const QPointF& at, const QString& text) const
{
    painter->save();
    painter->translate(at);
    painter->rotate(360.0 - fRotation);
    painter->drawText(QRectF(-500, -500, 1000, 1000), Qt::AlignCenter, text);
    painter->restore();
}

void TovixPredPlot2DWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    updateTransform();
    painter.setTransform(qTransform);

    // 1. Layout; an odd size is made even so that the centre is a pixel.
    if (width() % 2 == 1)
    {
        setMaximumWidth(width() - 1);
        setMinimumWidth(width() - 1);
    }
    if (height() % 2 == 1)
    {
        setMaximumHeight(height() - 1);
        setMinimumHeight(height() - 1);
    }
    validateSettings();
    layoutStep();
    const float ppm = fPixelsPerMetre;
    // Pen widths are in frame units and get magnified by 1 / fScale, so multiplying by fScale
    // keeps lines equally thick on screen at every zoom. Track pens and dots do the same.
    const float lineWidth = fGridLineWidth * fScale;
    QFont font = painter.font();
    // QFont accepts only pixel sizes above zero, hence the lower bound of 1.
    font.setPixelSize(std::max(1, int(fFontScale * 12.0f)));
    painter.setFont(font);
    const QColor gridColour = bShowMap ? Qt::black : Qt::white;
    const double outer = iRangeStop * ppm, inner = iRangeStart * ppm;

    // 2. Sector background.
    if (!bShowMap)
    {
        QPainterPath path;
        path.moveTo(framePoint(float(iAzimuthStart), float(iRangeStart), ppm));
        path.lineTo(framePoint(float(iAzimuthStart), float(iRangeStop), ppm));
        // Qt counts arc angles counter-clockwise while bearings run clockwise, so the signs are
        // flipped. For a sector from -60 to 60 the outer arc starts at 60 and sweeps -120; the
        // inner arc then returns from -60 by +120 and closes the ring.
        path.arcTo(QRectF(-outer, -outer, 2 * outer, 2 * outer), -iAzimuthStart, -iAzimuthSpan);
        path.lineTo(framePoint(float(iAzimuthStart + iAzimuthSpan), float(iRangeStart), ppm));
        path.arcTo(QRectF(-inner, -inner, 2 * inner, 2 * inner), -iAzimuthStop, iAzimuthSpan);
        path.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::darkBlue);
        painter.drawPath(path);
    }

    // 3. Bearing lines and labels.
    iDrawnBearingLines = iDrawnBearingLabels = iDrawnRings = iDrawnStamps = iDrawnCones = 0;
    painter.setBrush(Qt::NoBrush);
    // One line more than there are segments, so that the sector is closed on both sides.
    for (int i = 0; i <= iNumberSegments; ++i)
    {
        const float angle = float(i) * fSegmentAngle + float(iAzimuthStart);
        painter.setPen(QPen(gridColour, lineWidth, Qt::DashLine));
        painter.drawLine(framePoint(angle, float(iRangeStart), ppm), framePoint(angle, float(iRangeStop), ppm));
        ++iDrawnBearingLines;
        // On a full circle the last line falls on the first, and its label would be printed over
        // the first one. With 16 segments over 360 degrees, 17 lines but 16 labels are drawn.
        if (float(i) * fSegmentAngle >= 360.0f)
            continue;
        const double a = angle * M_PI / 180.0;
        // With the default rotation cos runs up the screen and sin across it. Labels therefore sit
        // further out at the sides (1.09 of the outer range) than at the top (1.035).
        const QPointF at(std::cos(a) * (fAzimuthLabelOffset + 1.015) * iRangeStop * ppm,
                         std::sin(a) * (fAzimuthLabelOffset + 1.07) * iRangeStop * ppm);
        painter.setPen(QPen(Qt::black, lineWidth, Qt::SolidLine));
        drawLabel(&painter, at, QString::number(angle, 'f', 1) + QStringLiteral(" ") + QChar(0x00B0));
        ++iDrawnBearingLabels;
    }

    // 4. Range rings.
    const bool decimals = iRangeStart != 0 || iRangeMaximum != iRangeStop;
    for (int i = 0; i <= iNumberRangeLines; ++i)
    {
        const float ri = float(iRangeSpan) * float(i) / float(iNumberRangeLines) + float(iRangeStart);
        const double rp = ri * ppm;
        const bool odd = i % 2 == 1;
        painter.setPen(QPen(odd ? QColor(Qt::gray) : gridColour, lineWidth, Qt::DashLine));
        // drawArc takes sixteenths of a degree, again counter-clockwise: a 120 degree sector is a
        // span of -1920.
        painter.drawArc(QRectF(-rp, -rp, 2 * rp, 2 * rp), -iAzimuthStart * 16, -iAzimuthSpan * 16);
        ++iDrawnRings;
        if (odd)
            continue;
        const float mid = float(iAzimuthStart) + float(iAzimuthSpan) / 2.0f;
        QPointF at = framePoint(mid, ri, ppm);
        // Frame x points up the screen by default, so this lowers the label from its ring. The y
        // shift then follows the font size and is zero at font scale 1.
        at.rx() -= ppm * fAzimuthLabelOffset * iRangeMaximum;
        at.ry() += decimals ? fFontScale * 6.5f - 6.5f : fFontScale * 7.0f - 7.0f;
        drawLabel(&painter, at, QString::number(ri, 'f', decimals ? 1 : 0) + QStringLiteral(" m"));
    }

    // 5. Tracks with their time stamps.
    qTrackPoints.clear();
    std::unordered_map<int, const tTovixAlgCoreSonarTrackSnapshotList*> byId;
    if (psSnapshot != nullptr)
    {
        const auto& lists = psSnapshot->tracks();
        const auto& contacts = psSnapshot->trackContacts();
        for (const tTovixAlgCoreSonarTrackSnapshotList& list : lists)
        {
            byId[list.iTrackId] = &list;
            std::vector<TrackPoint> pts;
            if (list.iDisplayState != TOVIX_SONAR_TRACK_HIDDEN && list.iNumContacts > 0)
            {
                const float tLast = contacts[list.iFirstContact + list.iNumContacts - 1].fTimeStamp;
                for (int c = list.iFirstContact; c < list.iFirstContact + list.iNumContacts; ++c)
                {
                    const tTovixAlgCoreSonarTrackSnapshotContact& k = contacts[c];
                    // fTimeDisplayContacts is a negative number of seconds, measured from the
                    // track's own newest contact and not from the clock: -30 keeps contacts up to
                    // 30 s older than that one.
                    if (tLast - k.fTimeStamp <= -fTimeDisplayContacts)
                        pts.push_back({framePoint(k.fAzimuth, k.fRange, ppm), k.fTimeStamp, c});
                    else
                        iFirstContactNumber = k.iContactNumber + 1;
                }
            }
            std::vector<TrackPoint> remaining;
            const int n = int(pts.size());
            // A line needs two points. A track with a single recent contact draws nothing and
            // leaves no point to click.
            if (n > 1)
            {
                const QColor base = list.iDisplayState == TOVIX_SONAR_TRACK_MARKED ? Qt::magenta : Qt::darkRed;
                for (int i = 1; i < n; ++i)
                {
                    QColor c0 = base, c1 = base;
                    // Opacity rises along the track from clear at the oldest point to full at the
                    // newest. With five points the segments run 0 to 0.25, 0.25 to 0.5 and so on,
                    // so neighbouring segments meet at the same alpha.
                    c0.setAlphaF(double(i - 1) / (n - 1));
                    c1.setAlphaF(double(i) / (n - 1));
                    QLinearGradient g(pts[i - 1].qPos, pts[i].qPos);
                    g.setColorAt(0, c0);
                    g.setColorAt(1, c1);
                    QPen pen(QBrush(g), fTrackWidth * fScale * 2.0f);
                    pen.setCapStyle(Qt::RoundCap);
                    painter.setPen(pen);
                    painter.drawLine(pts[i - 1].qPos, pts[i].qPos);
                }
                std::vector<float> times;
                for (const TrackPoint& p : pts)
                    times.push_back(p.fTime);
                const TimeStamps stamps = selectTimeStamps(times, fTimeDisplayTimeStamps);
                for (size_t s = 0; s < stamps.aiStamp.size(); ++s)
                {
                    const TrackPoint& st = pts[stamps.aiStamp[s]];
                    const QPointF m = (pts[stamps.aiFrom[s]].qPos + pts[stamps.aiTo[s]].qPos) / 2.0;
                    QPointF d(-m.x(), m.y());
                    // Scales the offset so that its larger component is 5 frame units: (-30, 60)
                    // becomes (-2.5, 5). A zero vector is left alone to avoid dividing by zero.
                    const double mx = std::max(std::fabs(d.x()), std::fabs(d.y()));
                    if (mx > 0.0)
                        d = d / mx * 5.0;
                    painter.setPen(QPen(gridColour, lineWidth, Qt::DashLine));
                    drawLabel(&painter, st.qPos + d,
                              QString::number(st.fTime - pts.back().fTime, 'f', 1) + QStringLiteral(" s"));
                    painter.setPen(Qt::NoPen);
                    painter.setBrush(Qt::darkGreen);
                    const double rad = fTrackWidth * fScale * 1.5;
                    painter.drawEllipse(st.qPos, rad, rad);
                    painter.setBrush(Qt::NoBrush);
                    ++iDrawnStamps;
                }
                for (int i : stamps.aiRemaining)
                    remaining.push_back(pts[i]);
            }
            qTrackPoints.push_back(remaining);
        }
    }

    // 6. Prediction cones.
    if (psSnapshot != nullptr && psSnapshot->coneNumPoints() >= 3)
    {
        const int points = psSnapshot->coneNumPoints();
        // Each cone holds three lines of n points one after the other: one edge, the centre line,
        // the other edge. With 30 points, 0 to 9 are the first edge, 10 to 19 the centre and 20 to
        // 29 the second edge.
        const int n = points / 3;
        const auto& ids = psSnapshot->coneTrackIds();
        const auto& cp = psSnapshot->conePoints();
        const auto& contacts = psSnapshot->trackContacts();
        for (size_t t = 0; t < ids.size(); ++t)
        {
            const auto it = byId.find(ids[t]);
            // A cone needs its track in the snapshot with at least one contact, since the newest
            // contact is its tip.
            if (it == byId.end() || it->second->iNumContacts <= 0)
                continue;
            const auto& newest = contacts[it->second->iFirstContact + it->second->iNumContacts - 1];
            const QPointF start(newest.fPosX * ppm, newest.fPosY * ppm);
            auto pt = [&](int p) {
                // Three floats per point, of which the first two are used. With 30 points per
                // cone, point 10 of the second cone starts at float (30 + 10) * 3 = 120.
                const float* v = cp.data() + (t * points + p) * 3;
                return QPointF(v[0] * ppm, v[1] * ppm);
            };
            const double rad = fTrackWidth * fScale * 1.5;
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::green);
            painter.drawEllipse(start, rad, rad);
            // Running length of the centre line from the tip, used to fade the cone by distance
            // instead of by step number.
            std::vector<double> dist(n + 1, 0.0);
            QPointF prev = start;
            for (int i = 0; i < n; ++i)
            {
                const QPointF c = pt(n + i);
                dist[i + 1] = dist[i] + std::hypot(c.x() - prev.x(), c.y() - prev.y());
                prev = c;
            }
            // If all centre points lie on the tip the length is zero; 1 then stands in as the
            // divisor.
            const double L = dist[n] > 0.0 ? dist[n] : 1.0;
            for (int i = 0; i < n; ++i)
            {
                const QPointF b1 = pt(i), c = pt(n + i), b2 = pt(2 * n + i);
                // The first cell has no previous points, so its near side collapses onto the tip
                // and it becomes a wedge.
                const QPointF pb1 = i == 0 ? start : pt(i - 1), pc = i == 0 ? start : pt(n + i - 1),
                              pb2 = i == 0 ? start : pt(2 * n + i - 1);
                QPainterPath cell;
                cell.moveTo(pb1);
                cell.lineTo(b1);
                // A quadratic curve reaches a quarter of each end plus half the control point at
                // its middle. This control point makes that sum equal c, so the curved side passes
                // exactly through the centre line point.
                cell.quadTo(2 * c - (b1 + b2) / 2.0, b2);
                cell.lineTo(pb2);
                cell.quadTo(2 * pc - (pb1 + pb2) / 2.0, pb1);
                QLinearGradient g(pc, c);
                QColor w0 = Qt::white, w1 = Qt::white;
                w0.setAlphaF(std::max(0.0, 1.0 - dist[i] / L));
                w1.setAlphaF(std::max(0.0, 1.0 - dist[i + 1] / L));
                g.setColorAt(0, w0);
                g.setColorAt(1, w1);
                painter.setBrush(QBrush(g));
                painter.setPen(QPen(Qt::lightGray, fTrackWidth * fScale * 0.25f));
                painter.drawPath(cell);
                const QPointF e = b1 - b2;
                const double me = std::max(std::fabs(e.x()), std::fabs(e.y()));
                painter.setPen(QPen(gridColour, lineWidth, Qt::DashLine));
                // Moves the label 5 units away from the opposite edge. Where both edges coincide
                // there is no direction, and it stays on the edge point.
                drawLabel(&painter, me > 0.0 ? b1 + 5.0 * e / me : b1,
                          QString::number((i + 1) * fPredictionTimeStep, 'f', 0) + QStringLiteral(" s"));
            }
            ++iDrawnCones;
        }
    }
}

void TovixPredPlot2DWidget::recordPosition(const QPointF& pos)
{
    qMousePos = pos;
    qMousePosMapped = qTransform.map(pos);
    // The delta is taken against the previous event, so this must run once per mouse event and
    // before qLastMousePos is overwritten. Because presses and hovering moves are recorded too, a
    // drag starts without a jump.
    qMouseDelta = pos - qLastMousePos;
    qMouseDeltaMapped = qTransform.map(qMouseDelta);
    qLastMousePos = pos;
}

// Works on the points left by the last paint. The outputs are written only when a point is hit,
// and on equal distances the earlier point stays.
bool TovixPredPlot2DWidget::hitTest(const QPointF& pos, int* piList, int* piPoint) const
{
    // The frame point under the mouse: the drawing transform inverted.
    bool invertible = false;
    const QTransform inv = qTransform.inverted(&invertible);
    if (!invertible || !(fPixelsPerMetre > 0.0f))
        return false;
    const QPointF p = inv.map(pos);
    bool hit = false;
    double best = 0.0;
    for (size_t i = 0; i < qTrackPoints.size(); ++i)
        for (size_t j = 0; j < qTrackPoints[i].size(); ++j)
        {
            const QPointF d = qTrackPoints[i][j].qPos - p;
            const double D = std::hypot(d.x(), d.y()) / fPixelsPerMetre;
            // Distances are in metres. The radius shrinks with fScale, 40 m at scale 1 and 10 m at
            // 0.25 for the default track width, so it stays the same size on screen. Only the
            // first hit is tested against it; later ones have to be nearer still.
            if ((!hit && D < fTrackWidth * 20.0f * fScale) || (hit && D < best))
            {
                hit = true;
                best = D;
                *piList = int(i);
                *piPoint = int(j);
            }
        }
    return hit;
}

void TovixPredPlot2DWidget::mousePressEvent(QMouseEvent* event)
{
    recordPosition(event->localPos());
    setCursor(Qt::ClosedHandCursor);
    int list = -1, point = -1;
    // The points date from the last paint, and the owner may have renewed the snapshot since, so
    // the list and contact indices are both checked against its current sizes.
    if (psSnapshot != nullptr && hitTest(event->localPos(), &list, &point) &&
        list < int(psSnapshot->tracks().size()))
    {
        // The clicked point's own contact, found through the copy.
        const int c = qTrackPoints[list][point].iContact;
        if (c >= 0 && c < int(psSnapshot->trackContacts().size()))
            emit informationPointAndTrackChanged(psSnapshot->tracks()[list], psSnapshot->trackContacts()[c]);
    }
    update();
}

void TovixPredPlot2DWidget::mouseMoveEvent(QMouseEvent* event)
{
    recordPosition(event->localPos());
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton))
    {
        updateTransform();
        // The mouse delta is in widget pixels and the pan in unmagnified units: at fScale 0.5 a
        // drag of 10 pixels shifts the pan by 5. The map takes the pixel delta as it is.
        qPan -= fScale * qMouseDelta;
        panMapBy(float(-qMouseDelta.x()), float(-qMouseDelta.y()));
        update();
    }
}

void TovixPredPlot2DWidget::mouseReleaseEvent(QMouseEvent* event)
{
    recordPosition(event->localPos());
    unsetCursor();
    update();
}

// Qt delivers the first press of the pair to mousePressEvent, so a hit has already been reported
// by the signal. The middle button needs no hit, as it concerns all hidden lists.
void TovixPredPlot2DWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
    {
        if (m_showHiddenSink)
            m_showHiddenSink();
        return;
    }
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    int list = -1, point = -1;
    if (psSnapshot == nullptr || !hitTest(event->localPos(), &list, &point) ||
        list >= int(psSnapshot->tracks().size()))
        return;
    const tTovixAlgCoreSonarTrackSnapshotList& l = psSnapshot->tracks()[list];
    const bool left = event->buttons() & Qt::LeftButton || event->button() == Qt::LeftButton;
    const bool right = event->buttons() & Qt::RightButton || event->button() == Qt::RightButton;
    int state = -1;
    // Left switches between normal and marked and is tested first, so it wins if both buttons are
    // down. Right hides the track. Any other combination leaves state at -1 and posts nothing.
    if (l.iDisplayState == TOVIX_SONAR_TRACK_NORMAL && left)
        state = TOVIX_SONAR_TRACK_MARKED;
    else if (l.iDisplayState == TOVIX_SONAR_TRACK_MARKED && left)
        state = TOVIX_SONAR_TRACK_NORMAL;
    else if (right)
        state = TOVIX_SONAR_TRACK_HIDDEN;
    // The snapshot itself is not changed; the new state shows once the owner renews it. The
    // numbering goes along because iListNumber has meaning only within that numbering.
    if (state >= 0 && m_stateSink)
        m_stateSink(psSnapshot->trackNumbering(), l.iListNumber, state);
}

void TovixPredPlot2DWidget::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta > 0)
    {
        const float s = fScale / 1.2f;
        // A step that would bring the scale to 0.01 or below is dropped, which keeps 1 / fScale in
        // updateTransform finite.
        if (s > 0.01f)
        {
            fScale = s;
            fFontScale = fFontScale - 0.055f > 0.155f ? fFontScale - 0.0625f : 0.155f;
        }
    }
    else if (delta < 0)
    {
        const float s = fScale * 1.2f;
        if (s < 1.0f)
        {
            fScale = s;
            if (s > 0.045f)
                fFontScale += 0.0625f;
        }
        else
        {
            // Zooming out ends at scale 1, where the view returns to its centre. The map has to be
            // moved back by the pan before qPan is cleared, or the amount would be lost.
            fScale = 1.0f;
            panMapBy(float(-qPan.x()), float(-qPan.y()));
            qPan = QPointF(0, 0);
            fFontScale = 1.0f;
            callMap("recenter", QVariant(dLatitude), QVariant(dLongitude), QVariant(double(fMapZoomLevel)));
        }
    }
    recordPosition(event->position());
    updateTransform();
    // Must follow the change of fScale, from which layoutStep derives the map's zoom level.
    updateMapZoom();
    update();
}

// Splits a long move into steps of at most half the widget, first across and then down. At width
// 800, a move of (1000, 100) becomes (400, 0), (400, 0) and (200, 100).
void TovixPredPlot2DWidget::panMapBy(float dx, float dy)
{
    const int hw = width() / 2, hh = height() / 2;
    // A widget narrower than 2 pixels has a half width of 0; without the second test the steps
    // would be zero and the recursion would not end.
    if (std::abs(int(dx)) > hw && hw > 0)
    {
        const int step = dx > 0 ? hw : -hw;
        panMapBy(float(step), 0.0f);
        dx -= float(step);
        panMapBy(dx, dy);
        return;
    }
    if (std::abs(int(dy)) > hh && hh > 0)
    {
        const int step = dy > 0 ? hh : -hh;
        panMapBy(0.0f, float(step));
        dy -= float(step);
        panMapBy(dx, dy);
        return;
    }
    callMap("panMap", QVariant(double(dx)), QVariant(double(dy)), QVariant(double(fMapZoomLevel)));
}

void TovixPredPlot2DWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The transform contains the widget centre, so it has to follow the new size for mouse events
    // that arrive before the next paint.
    updateTransform();
}
