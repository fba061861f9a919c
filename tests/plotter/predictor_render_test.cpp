// The predictor's bird's-eye view: time stamps against a Python model, the
// sector grid, settings from outside, tracks and a cone drawn offscreen,
// clicks that report the clicked contact, double clicks that post track
// states, and wheel zoom with its reset.

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <QWheelEvent>
#include <cmath>
#include <random>
#include <sstream>

#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "plotter/pred_plot_2d.h"
#include "plotter/sonar_display_snapshot.h"
#include "test_support_gui.h"

namespace
{
class RecordingPredMap : public QObject
{
    Q_OBJECT
public:
    QStringList calls;
    Q_INVOKABLE void panMap(const QVariant& dx, const QVariant& dy, const QVariant& zoom)
    {
        calls << QStringLiteral("panMap(%1, %2)").arg(dx.toDouble()).arg(dy.toDouble());
        Q_UNUSED(zoom);
    }
    Q_INVOKABLE void recenter(const QVariant& lat, const QVariant& lng, const QVariant& zoom)
    {
        calls << QStringLiteral("recenter(%1, %2)").arg(lat.toDouble()).arg(lng.toDouble());
        Q_UNUSED(zoom);
    }
};

// Tracks of the display copy: each a bearing, a start range, a range step
// per ping and its ping times.
struct TrackPlan
{
    float bearing, range0, step;
    std::vector<float> times;
    int state;
};

struct Scene
{
    std::vector<tTovixAlgCoreSonarTrackSnapshotList> lists;
    std::vector<tTovixAlgCoreSonarTrackSnapshotContact> contacts;
    TovixSonarDisplaySnapshot snap{2, 4, 4};

    explicit Scene(const std::vector<TrackPlan>& plans, int numbering = 7)
    {
        for (size_t t = 0; t < plans.size(); ++t)
        {
            tTovixAlgCoreSonarTrackSnapshotList l = {};
            l.iListNumber = int(t);
            l.iTrackId = int(t) + 1;
            l.iDisplayState = plans[t].state;
            l.iFirstContact = int(contacts.size());
            l.iNumContacts = int(plans[t].times.size());
            for (size_t i = 0; i < plans[t].times.size(); ++i)
            {
                tTovixAlgCoreSonarTrackSnapshotContact c = {};
                c.iContactNumber = int(i);
                c.fAzimuth = plans[t].bearing + 0.5f * float(i);
                c.fRange = plans[t].range0 + plans[t].step * float(i);
                const double b = c.fAzimuth * M_PI / 180.0;
                c.fPosX = float(std::cos(b) * c.fRange);
                c.fPosY = float(std::sin(b) * c.fRange);
                c.fTimeStamp = plans[t].times[i];
                contacts.push_back(c);
            }
            lists.push_back(l);
        }
        tTovixAlgCoreSonarDetectionSet set = {};
        set.iNumTracks = int(lists.size());
        set.iNumTrackContacts = int(contacts.size());
        set.psTracks = lists.data();
        set.psTrackContacts = contacts.data();
        set.iTrackNumbering = numbering;
        snap.copySet(&set);
    }
};

std::vector<float> pings(float first, float interval, int n)
{
    std::vector<float> t;
    for (int i = 0; i < n; ++i)
        t.push_back(first + interval * float(i));
    return t;
}

TovixPredPlot2DWidget* makeView(const TovixSonarDisplaySnapshot* snap, QObject* map = nullptr)
{
    auto* v = new TovixPredPlot2DWidget(snap, map, 0, 600, 600, -180, 180, 12, 16, 1.0f, false, -30.0f, 0.0f, 54.3,
                                        10.1, -10.0f);
    v->setAttribute(Qt::WA_DontShowOnScreen);
    v->resize(600, 600);
    v->show();
    QCoreApplication::processEvents();
    return v;
}
}  // namespace

// The stamp choice against the Python model: regular 1.82 s pings, sparse
// tracks (a gap wider than the interval empties the points before the stamps
// run out), one- and two-point tracks, random irregular tracks, three
// intervals.
TEST(PredictorRender, TimeStampsMatchAPythonModel)
{
    std::vector<std::pair<float, std::vector<float>>> cases;
    for (float interval : {-10.0f, -5.0f, -3.3f})
    {
        cases.push_back({interval, pings(100.0f, 1.82f, 17)});
        cases.push_back({interval, pings(3.0f, 1.82f, 5)});
        cases.push_back({interval, {0.0f, 15.0f, 40.0f}});
        cases.push_back({interval, {10.0f, 27.0f}});
        cases.push_back({interval, {5.0f}});
        cases.push_back({interval, {0.0f, 1.0f, 2.0f, 30.0f, 31.0f}});
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> gap(0.3f, 8.0f);
    std::uniform_int_distribution<int> count(1, 25);
    for (int i = 0; i < 60; ++i)
    {
        std::vector<float> t{0.0f};
        const int n = count(rng);
        for (int k = 1; k < n; ++k)
            t.push_back(t.back() + gap(rng));
        cases.push_back({i % 2 ? -10.0f : -4.0f, t});
    }
    std::ostringstream input;
    input.precision(9);
    for (const auto& c : cases)
    {
        input << c.first;
        for (float t : c.second)
            input << " " << t;
        input << "\n";
    }
    QTemporaryDir dir;
    const std::string in = dir.filePath("tracks.txt").toStdString();
    {
        FILE* f = std::fopen(in.c_str(), "w");
        std::fputs(input.str().c_str(), f);
        std::fclose(f);
    }
    std::string out;
    runCommand("/usr/bin/python3 " + std::string(TOVIX_TEST_SOURCE_DIR) + "/pred_ref.py < " + in, &out);
    std::istringstream ref(out);
    int stamps = 0;
    for (const auto& c : cases)
    {
        std::string line;
        ASSERT_TRUE(bool(std::getline(ref, line))) << "the model stopped";
        const auto sel = TovixPredPlot2DWidget::selectTimeStamps(c.second, c.first);
        std::ostringstream mine;
        for (size_t i = 0; i < sel.aiStamp.size(); ++i)
            mine << (i ? " " : "") << sel.aiStamp[i];
        mine << " |";
        for (int r : sel.aiRemaining)
            mine << " " << r;
        // Compared word by word.
        auto words = [](const std::string& text) {
            std::istringstream in(text);
            std::vector<std::string> w;
            for (std::string x; in >> x;)
                w.push_back(x);
            return w;
        };
        EXPECT_EQ(words(mine.str()), words(line)) << c.second.size() << " points, interval " << c.first;
        stamps += int(sel.aiStamp.size());
    }
    EXPECT_GT(stamps, 50);
}

// The sector grid and the settings from outside: a full circle draws 17
// bearing lines and 16 labels; counts below 1 and a zero stamp interval
// are replaced, each with a warning, and nothing divides by zero.
TEST(PredictorRender, GridAndGuardedSettings)
{
    Scene scene({});
    std::unique_ptr<TovixPredPlot2DWidget> v(makeView(&scene.snap));
    v->grab();
    EXPECT_EQ(v->iDrawnBearingLines, 17);
    EXPECT_EQ(v->iDrawnBearingLabels, 16);
    EXPECT_EQ(v->iDrawnRings, 13);
    // The second ring lies at 100 m: the map's metres per pixel are the view's.
    EXPECT_NEAR(v->fMetresPerPixel, 1.0f / v->fPixelsPerMetre, 1e-6);

    std::unique_ptr<TovixPredPlot2DWidget> bad(new TovixPredPlot2DWidget(&scene.snap, nullptr, 0, 600, 0, -90, 90, 0, 0,
                                                                         1.0f, false, -30.0f, 0.0f, 0.0, 0.0, 0.0f));
    EXPECT_EQ(bad->iNumberSegments, 16);
    EXPECT_EQ(bad->iNumberRangeLines, 12);
    EXPECT_EQ(bad->iRangeMaximum, 600);
    EXPECT_FLOAT_EQ(bad->fTimeDisplayTimeStamps, -10.0f);
    bad->iNumberSegments = 0;  // written by the owner later
    const QStringList w = bad->validateSettings();
    ASSERT_EQ(w.size(), 1);
    EXPECT_TRUE(w[0].contains(QStringLiteral("segments")));
    bad->resize(300, 300);
    bad->grab();
    EXPECT_EQ(bad->iDrawnBearingLines, 17);
    EXPECT_EQ(bad->iDrawnBearingLabels, 17);  // a half circle: no label dropped
}

// Three tracks with stamps and one cone drawn offscreen; a click near a
// point reports that point's own contact, a click far away nothing; double
// clicks post states under the copy's numbering.
TEST(PredictorRender, ClicksReportTheClickedContactAndPostStates)
{
    Scene scene({{20.0f, 200.0f, 6.0f, pings(100.0f, 1.82f, 17), TOVIX_SONAR_TRACK_NORMAL},
                 {-60.0f, 350.0f, -12.0f, pings(50.0f, 1.82f, 12), TOVIX_SONAR_TRACK_MARKED},
                 {150.0f, 400.0f, 3.0f, pings(10.0f, 1.82f, 30), TOVIX_SONAR_TRACK_NORMAL}});
    // One cone for track 1 of 4 lines.
    tTovixAlgCoreSonarMctrlConeSet cone;
    cone.iCycle = 3;
    cone.iNumTracks = 1;
    cone.iNumPoints = 12;
    int32_t ids[1] = {1};
    std::vector<float> pts;
    const auto& last = scene.contacts[16];
    for (int part = 0; part < 3; ++part)
        for (int i = 0; i < 4; ++i)
        {
            const double b = (last.fAzimuth + (part - 1) * (3.0 + 2.0 * i)) * M_PI / 180.0;
            const double r = last.fRange + 25.0 * (i + 1);
            pts.push_back(float(std::cos(b) * r));
            pts.push_back(float(std::sin(b) * r));
            pts.push_back(0.0f);
        }
    cone.piTrackIds = ids;
    cone.pfPoints = pts.data();
    ASSERT_TRUE(scene.snap.copyCones(&cone));

    std::unique_ptr<TovixPredPlot2DWidget> v(makeView(&scene.snap));
    std::vector<std::tuple<int, int, int>> posted;
    int showHidden = 0;
    v->setDisplayStateSink([&](int numbering, int list, int state) { posted.emplace_back(numbering, list, state); },
                           [&]() { ++showHidden; });
    const QImage shot = v->grab().toImage();
    shot.save(reviewPicture(QStringLiteral("predictor_render.png")));
    EXPECT_EQ(v->iDrawnCones, 1);
    EXPECT_GT(v->iDrawnStamps, 3);
    ASSERT_EQ(v->qTrackPoints.size(), 3u);

    QSignalSpy spy(v.get(), &TovixPredPlot2DWidget::informationPointAndTrackChanged);
    // Every remaining point of every track, clicked at its nearest pixel, reports
    // its own contact.
    int clicks = 0;
    for (size_t l = 0; l < v->qTrackPoints.size(); ++l)
        for (const auto& p : v->qTrackPoints[l])
        {
            const QPointF w = v->qTransform.map(p.qPos);
            QTest::mousePress(v.get(), Qt::LeftButton, Qt::NoModifier, w.toPoint());
            QTest::mouseRelease(v.get(), Qt::LeftButton, Qt::NoModifier, w.toPoint());
            ASSERT_EQ(spy.count(), ++clicks);
            const auto list = spy.last()[0].value<tTovixAlgCoreSonarTrackSnapshotList>();
            const auto contact = spy.last()[1].value<tTovixAlgCoreSonarTrackSnapshotContact>();
            EXPECT_EQ(list.iListNumber, int(l));
            EXPECT_EQ(contact.iContactNumber, scene.contacts[p.iContact].iContactNumber);
            EXPECT_FLOAT_EQ(contact.fTimeStamp, p.fTime);
        }
    EXPECT_GT(clicks, 20);
    // Far from every track: nothing.
    QTest::mousePress(v.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(v.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(spy.count(), clicks);

    const QPoint onFirst = v->qTransform.map(v->qTrackPoints[0][2].qPos).toPoint();
    const QPoint onSecond = v->qTransform.map(v->qTrackPoints[1][1].qPos).toPoint();
    QTest::mouseDClick(v.get(), Qt::LeftButton, Qt::NoModifier, onFirst);
    QTest::mouseDClick(v.get(), Qt::LeftButton, Qt::NoModifier, onSecond);
    QTest::mouseDClick(v.get(), Qt::RightButton, Qt::NoModifier, onFirst);
    QTest::mouseDClick(v.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    const std::vector<std::tuple<int, int, int>> expected{
        {7, 0, TOVIX_SONAR_TRACK_MARKED}, {7, 1, TOVIX_SONAR_TRACK_NORMAL}, {7, 0, TOVIX_SONAR_TRACK_HIDDEN}};
    EXPECT_EQ(posted, expected);
    EXPECT_EQ(showHidden, 1);

    // A hidden track is neither drawn nor hit.
    scene.lists[0].iDisplayState = TOVIX_SONAR_TRACK_HIDDEN;
    Scene hidden({{20.0f, 200.0f, 6.0f, pings(100.0f, 1.82f, 17), TOVIX_SONAR_TRACK_HIDDEN}});
    std::unique_ptr<TovixPredPlot2DWidget> h(makeView(&hidden.snap));
    h->grab();
    ASSERT_EQ(h->qTrackPoints.size(), 1u);
    EXPECT_TRUE(h->qTrackPoints[0].empty());
}

// Wheel zoom: in stops just above 0.01, out beyond 1 resets the pan and
// the font scale and recentres the map; a drag pans the map in half views.
TEST(PredictorRender, WheelZoomAndPanReachTheMap)
{
    Scene scene({});
    RecordingPredMap map;
    std::unique_ptr<TovixPredPlot2DWidget> v(makeView(&scene.snap, &map));
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(300, 300), QPointF(300, 300), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(v.get(), &e);
    };
    for (int i = 0; i < 40; ++i)
        wheel(120);
    EXPECT_GT(v->fScale, 0.01f);
    EXPECT_LT(v->fScale / 1.2f, 0.01f);
    EXPECT_FLOAT_EQ(v->fFontScale, 0.155f);
    // Drag 700 px right on a 600 px view: panned in steps of 300.
    map.calls.clear();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 300), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.get(), &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(710, 300), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v.get(), &move);
    EXPECT_EQ(map.calls,
              QStringList({"panMap(-300, 0)", "panMap(-300, 0)", "panMap(-100, 0)"}));
    EXPECT_NEAR(v->qPan.x(), -700.0 * v->fScale, 1e-3);
    map.calls.clear();
    for (int i = 0; i < 40 && v->fScale < 1.0f; ++i)
        wheel(-120);
    EXPECT_FLOAT_EQ(v->fScale, 1.0f);
    EXPECT_EQ(v->qPan, QPointF(0, 0));
    EXPECT_FLOAT_EQ(v->fFontScale, 1.0f);
    EXPECT_TRUE(map.calls.contains(QStringLiteral("recenter(54.3, 10.1)")));
}

#include "predictor_render_test.moc"
