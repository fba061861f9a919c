// The track scene: map set-up, the per-second update from track records
// (detections, tracks, head marks, linking, fading), the point window,
// readout, zoom, axis ranges, prediction mode, pictures and "Clear"; a
// seeded run rendered to a picture for review.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <random>

#include "plotter/plot_mutex.h"
#include "plotter/plot_signal.h"
#include "plotter/plot_track_scene.h"
#include "plotter/plotter_gui.h"
#include "plotter_gui_fixture.h"

namespace
{
// Capacity of the record signal in one second. The tests count on it both for indexing the buffer
// in second() and for the case of a list that fills it completely.
constexpr int kRecords = 16;

// Builds one record in map coordinates, where y grows upwards; the scene negates y, so record(100,
// 200, 3) appears at (100, -200). Track 0 marks a detection that belongs to no track. The
// prediction stays at (0, 0) unless given.
TrackRecord record(float x, float y, int track, float speed = 1.5f, float px = 0.0f, float py = 0.0f)
{
    TrackRecord r{};
    r.x = x;
    r.y = y;
    r.predictedX = px;
    r.predictedY = py;
    r.speed = speed;
    r.track = track;
    return r;
}

// Each test feeds seconds of records through second() and then inspects the scene items, so the
// plotter's update path runs without a processing thread or a running event loop.
class TrackScene : public PlotterGuiTest
{
protected:
    void SetUp() override
    {
        PlotterGuiTest::SetUp();
        makeSettings();
        tracks = add1D("psTracks", TOVIX_SAL_TYPE_DOUBLE, kRecords, TOVIX_SAL_AXIS_POINT, TOVIX_SAL_DOMAIN_CIRCULAR,
                       TOVIX_SAL_SCALE_LINEAR);
        // The scenario must be current before second() can fetch the record buffer of channel 0.
        ASSERT_TRUE(settings->setCurrentScenario(scenario(QStringLiteral("tracks"), TOVIX_PLOT_KIND_CIRCULAR,
                                                          {tracks})));
        // second() writes indices 0 to kRecords - 1 without a further check, so a shorter buffer
        // has to stop the test here.
        ASSERT_EQ(settings->getBufferLength(TOVIX_PLOT_BUFFER_CIRCULAR), kRecords);
        // A fixed seed before the view is built makes whatever it draws from rand() repeat from
        // run to run.
        std::srand(4711);
        view.reset(new TovixPlotterGuiPlotOpengl(settings.get(), nullptr));
        view->start();
        view->widget()->resize(800, 850);
        view->widget()->show();
        // Lets Qt handle the resize and show events before a test maps scene points to viewport
        // positions.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The view was built on the raw settings pointer, so it goes before the base fixture is
        // torn down.
        view.reset();
        PlotterGuiTest::TearDown();
    }
    // One second: the records given, then an empty one, then stale ones
    // that must not count.
    void second(const std::vector<TrackRecord>& records)
    {
        // The signal was added with a double type, but the channel's memory is read and written as
        // TrackRecord.
        TrackRecord* buffer = reinterpret_cast<TrackRecord*>(settings->getChannelRecords(0));
        ASSERT_NE(buffer, nullptr);
        {
            // The lock covers the whole rewrite, so no reader that takes the mutex sees half a
            // second of records. The inner block releases it before plotData() is called.
            std::lock_guard<TovixPlotMutex> lock(*plotMutex());
            // With two records, indices 0 and 1 hold them, index 2 is zero and 3 to 15 hold the
            // stale record of track 9. With 16 records there is neither an empty nor a stale one.
            for (int i = 0; i < kRecords; i++)
                buffer[i] = i < static_cast<int>(records.size()) ? records[i]
                                                                   : (i == static_cast<int>(records.size())
                                                                          ? TrackRecord{}
                                                                          : record(99.0f, 99.0f, 9));
        }
        // Called directly instead of waiting for the one-second data timer, so one call to
        // second() is exactly one update and ages can be counted.
        view->plotData();
    }
    // Collects track points and detections alike, whereas trackPoints() leaves detections out. The
    // type() check is what makes the static_cast valid, since the scene also holds lines, labels
    // and the background.
    QList<PlotItem*> itemsInScene() const
    {
        QList<PlotItem*> items;
        for (QGraphicsItem* i : view->scene()->items())
            if (i->type() == PlotItem::Type)
                items.append(static_cast<PlotItem*>(i));
        return items;
    }
    void* tracks = nullptr;
    std::unique_ptr<TovixPlotterGuiPlotOpengl> view;
};
}  // namespace

// Scene rectangle after the default ranges, background over the grid, grid
// lines every 100 m and labels every 200 m up to 1400 m.
TEST_F(TrackScene, MapSetUp)
{
    // In map terms this is x from -400 to 400 and y from -100 to 800, because the scene's y axis
    // points down.
    EXPECT_EQ(view->scene()->sceneRect(), QRectF(-400, -800, 800, 900));
    ASSERT_NE(view->backgroundItem(), nullptr);
    EXPECT_FALSE(view->backgroundItem()->pixmap().isNull());
    EXPECT_EQ(view->backgroundItem()->sceneBoundingRect(), QRectF(-1500, -1500, 3000, 3000));
    // Lines come in pairs on both sides of the axis: indices 0 and 1 lie at plus and minus 100 m,
    // 2 and 3 at 200 m. Fifteen distances up to 1500 m give 30 lines.
    EXPECT_EQ(view->horizontalLines().size(), 30);
    EXPECT_EQ(view->verticalLines().size(), 30);
    EXPECT_EQ(view->horizontalLines()[0]->line(), QLineF(-1500, 100, 1500, 100));
    EXPECT_EQ(view->verticalLines()[1]->line(), QLineF(-100, -1500, -100, 1500));
    // Labels are paired the same way, eight pairs in all, with the pair at 1400 m in indices 14
    // and 15.
    ASSERT_EQ(view->xAxisLabels().size(), 16);
    EXPECT_EQ(view->xAxisLabels()[14]->toPlainText(), "1400m");
    EXPECT_EQ(view->xAxisLabels()[15]->pos(), QPointF(-1400, 0));
    EXPECT_EQ(view->yAxisLabels()[14]->pos(), QPointF(0, -1400));
    EXPECT_TRUE(view->coordinateLabel()->flags() & QGraphicsItem::ItemIgnoresTransformations);
    EXPECT_EQ(view->plotKind(), 16);
    EXPECT_EQ(view->dataTimer()->interval(), 1000);
    // stop() hides the widget as well as ending the run, and showTick() alone brings it back.
    view->stop();
    EXPECT_FALSE(view->isRunning());
    EXPECT_TRUE(view->widget()->isHidden());
    view->showTick();
    EXPECT_FALSE(view->widget()->isHidden());
}

// Counting records, detections, tracks, head marks and linking.
TEST_F(TrackScene, DetectionsAndTracks)
{
    // The first record has a track number and a speed but a y of 0. That is enough to end the
    // list, so the valid record behind it is not reached and the count stays 0.
    second({record(5.0f, 0.0f, 3), record(6.0f, 6.0f, 4)});
    EXPECT_EQ(view->recordCount(), 0);
    EXPECT_TRUE(itemsInScene().isEmpty());

    second({record(10.7f, -3.2f, 0), record(100.0f, 200.0f, 3), record(-50.0f, 20.0f, 7)});
    EXPECT_EQ(view->recordCount(), 3);
    ASSERT_EQ(view->trackPoints().size(), 2);
    ASSERT_EQ(view->tracks().size(), 2);
    PlotItem* first3 = view->trackPoints()[0];
    PlotItem* first7 = view->trackPoints()[1];
    EXPECT_EQ(first3->getPosition(), QPoint(100, -200));
    EXPECT_TRUE(first3->isHead());
    // A track's first point has nothing to link to, which shows as a previous point of (0, 0).
    EXPECT_EQ(first3->getPreviousPoint(), QPoint(0, 0));
    EXPECT_NE(first3->getColor(), first7->getColor());
    EXPECT_EQ(view->tracks()[0].color, first3->getColor());
    // The detection: a black circle at scene (10, 3), not faded.
    PlotItem* detection = nullptr;
    for (PlotItem* item : itemsInScene())
        if (item->getTrackNumber() == 0)
            detection = item;
    ASSERT_NE(detection, nullptr);
    // Coordinates are cut to whole metres after y is negated: 10.7 becomes 10, and -3.2 becomes
    // 3.2 and then 3.
    EXPECT_EQ(detection->getPosition(), QPoint(10, 3));
    EXPECT_EQ(detection->getColor(), QColor(Qt::black));
    EXPECT_EQ(itemsInScene().size(), 3);
    // Copied now because the next update fades these points. The comparison below includes alpha,
    // so it needs the unfaded colours.
    const QColor colour3 = first3->getColor(), colour7 = first7->getColor();

    second({record(110.0f, 210.0f, 3), record(-40.0f, 30.0f, 7)});
    ASSERT_EQ(view->trackPoints().size(), 4);
    PlotItem* next3 = view->trackPoints()[2];
    EXPECT_EQ(next3->getPreviousPoint(), QPoint(100, -200));
    EXPECT_EQ(next3->getColor(), colour3);
    EXPECT_EQ(first3->getColor().alpha(), 244);  // one fading step
    EXPECT_TRUE(next3->isHead());
    EXPECT_FALSE(first3->isHead());
    EXPECT_FALSE(first7->isHead());
    EXPECT_EQ(view->trackPoints()[3]->getColor(), colour7);
    // The detection is gone; tracks and points stay.
    EXPECT_EQ(itemsInScene().size(), 4);

    // A number twice in one second: both points link to the last position.
    second({record(120.0f, 220.0f, 3), record(125.0f, 225.0f, 3)});
    ASSERT_EQ(view->trackPoints().size(), 6);
    EXPECT_EQ(view->trackPoints()[4]->getPreviousPoint(), QPoint(110, -210));
    EXPECT_EQ(view->trackPoints()[5]->getPreviousPoint(), QPoint(110, -210));
    // The track's position moves on only after both points are linked, and the later record wins:
    // (125, -225), not (120, -220).
    EXPECT_EQ(view->tracks()[0].lastPosition, QPoint(125, -225));

    // All K records non-zero: n = K.
    std::vector<TrackRecord> full(kRecords, record(1.0f, 1.0f, 0));
    // No zero record ends this list, so counting has to stop at the buffer's length.
    second(full);
    EXPECT_EQ(view->recordCount(), kRecords);
}

// A point fades in each of the 36 updates after it was made (alpha 255 to
// 48) and then keeps its colour while its age keeps counting.
TEST_F(TrackScene, FadingStopsAfter36Updates)
{
    second({record(100.0f, 100.0f, 2)});
    PlotItem* p = view->trackPoints()[0];
    EXPECT_EQ(p->getColor().alpha(), 255);
    for (int update = 1; update <= 36; update++)
    {
        // A second without records still runs the update, which is what ages and fades the
        // existing points.
        second({});
        EXPECT_TRUE(update < 36 ? p->getColor().alpha() > 50 : p->getColor().alpha() == 48) << update;
    }
    const QColor at36 = p->getColor();
    // The 36th update has made the last fading step but the flag is still set; the 37th clears it
    // without touching the colour.
    EXPECT_TRUE(p->isFading());
    second({});
    EXPECT_FALSE(p->isFading());
    second({});
    EXPECT_EQ(p->getColor(), at36);
    // 36 updates in the loop plus the two after it.
    EXPECT_EQ(p->getAge(), 38);
}

// Single clicks show a point's data; double clicks open the dialog and give
// no single click.
TEST_F(TrackScene, ClicksAndThePointWindow)
{
    // The speeds 2.25 and 3.125 are exact in binary, so the window's text can be compared without
    // rounding digits.
    second({record(100.0f, 100.0f, 5, 2.25f)});
    second({record(150.0f, 120.0f, 5, 3.125f)});
    TovixPlotterGraphicsView* map = view->graphicsView();
    // The point at map y 120 lies at scene y -120; the result is in viewport coordinates, as the
    // simulated mouse needs.
    const QPoint at = map->mapFromScene(QPointF(150, -120));
    // A press alone decides nothing: it starts the timer, and only when that runs out without a
    // double click does it count as a single click. The slot is called by hand below to avoid the
    // 250 ms wait.
    QTest::mousePress(map->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(map->clickTimer()->isActive());
    EXPECT_EQ(map->clickTimer()->interval(), 250);
    map->decideBetweenSingleAndDoubleClickEvent();  // the click timer's timeout
    EXPECT_FALSE(map->clickTimer()->isActive());
    ASSERT_TRUE(view->pointWindow()->isVisible());
    EXPECT_EQ(view->pointValue(0)->text(), "5");
    EXPECT_EQ(view->pointValue(1)->text(), "150, 120");
    // QColor::name() gives red, green and blue without alpha, so fading does not change this text.
    EXPECT_EQ(view->pointValue(2)->text(), view->trackPoints()[1]->getColor().name());
    EXPECT_EQ(view->pointValue(3)->text(), "0");
    EXPECT_EQ(view->pointValue(4)->text(), "3.125");
    EXPECT_EQ(view->pointValue(5)->text(), "Needs to be calculated");
    view->mPushButtonCancelClicked();
    EXPECT_FALSE(view->pointWindow()->isVisible());

    // Empty map: nothing.
    QTest::mousePress(map->viewport(), Qt::LeftButton, Qt::NoModifier, map->mapFromScene(QPointF(-300, -300)));
    map->decideBetweenSingleAndDoubleClickEvent();  // the click timer's timeout
    EXPECT_FALSE(view->pointWindow()->isVisible());

    // The simulated double click begins with a press, which would start the click timer. Finding
    // it inactive afterwards shows that the pending single click was cancelled.
    QTest::mouseDClick(map->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(map->clickTimer()->isActive());
    EXPECT_TRUE(map->dialog()->isVisible());
    EXPECT_EQ(map->dialog()->pos(), map->viewport()->mapToGlobal(at));
    EXPECT_GE(map->dialog()->width(), 350);
    map->cancelButton()->click();
    EXPECT_FALSE(map->dialog()->isVisible());
}

TEST_F(TrackScene, ReadoutAndZoom)
{
    // The readout turns scene into map coordinates by negating y and cuts towards zero, so -40.2
    // reads 40, and values between -1 and 1 read 0 without a minus sign.
    EXPECT_EQ(TovixPlotterGraphicsView::readout(QPointF(12.9, -40.2)), "   X: 12 m, Y: 40 m");
    EXPECT_EQ(TovixPlotterGraphicsView::readout(QPointF(-0.5, 0.7)), "   X: 0 m, Y: 0 m");
    TovixPlotterGraphicsView* map = view->graphicsView();
    // Sends one wheel event whose vertical angle is delta; positive zooms in and negative zooms
    // out.
    auto wheel = [&](int delta) {
        const QPointF pos(400, 400);
        QWheelEvent event(pos, map->viewport()->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map->viewport(), &event);
    };
    for (int i = 0; i < 3; i++)
        wheel(120);
    // The zoom step is the single-precision 1.15.
    EXPECT_NEAR(map->zoomTransform().m11(), std::pow(static_cast<double>(1.15f), 3), 1e-12);
    EXPECT_EQ(map->transform().m22(), map->zoomTransform().m22());
    EXPECT_EQ(view->coordinateLabel()->toPlainText(), map->coordinateText());
    EXPECT_TRUE(view->horizontalLines()[0]->isVisible());
    // Out to 1.15^-3 (about 0.66): odd grid lines hide, labels stay.
    for (int i = 0; i < 6; i++)
        wheel(-120);
    // Index 0 is the line at 100 m, an odd multiple of the spacing, while index 2 at 200 m stays.
    EXPECT_FALSE(view->horizontalLines()[0]->isVisible());
    EXPECT_FALSE(view->verticalLines()[1]->isVisible());
    EXPECT_TRUE(view->horizontalLines()[2]->isVisible());
    EXPECT_TRUE(view->xAxisLabels()[2]->isVisible());
    // Below 0.25 the x-axis labels hide too; the y-axis labels stay.
    for (int i = 0; i < 7; i++)
        wheel(-15);  // a fine step zooms out as well
    // Each event is a whole step whatever its size: three in and thirteen out give 1.15^-10, about
    // 0.247. If 15 counted as an eighth of 120, the scale would still be above 0.5.
    EXPECT_LT(map->zoomTransform().m11(), 0.25);
    EXPECT_FALSE(view->xAxisLabels()[2]->isVisible());
    EXPECT_TRUE(view->yAxisLabels()[2]->isVisible());
}

// Axis ranges: the same width and height keep the scene rectangle.
TEST_F(TrackScene, AxisRangesAndPredictionMode)
{
    TovixPlotterGraphicsView* map = view->graphicsView();
    // From -300 to 500 is 800 wide, the same as the default -400 to 400, so the rectangle does not
    // move. With -400 the width becomes 900 and the new range takes effect.
    map->negativeXBox()->setValue(-300);
    map->positiveXBox()->setValue(500);
    map->okButton()->click();
    EXPECT_EQ(view->scene()->sceneRect(), QRectF(-400, -800, 800, 900));
    map->negativeXBox()->setValue(-400);
    map->gridBox()->setCurrentIndex(6);
    map->okButton()->click();
    EXPECT_EQ(view->scene()->sceneRect(), QRectF(-400, -800, 900, 900));
    EXPECT_EQ(map->gridSize(), 200);

    // Indices in trackPoints() follow creation: 0 and 1 come from this second, 2 and 3 from the
    // next, then 4 and 5 from the single records of track 1.
    second({record(100.0f, 100.0f, 1, 1.0f, 110.0f, 110.0f), record(200.0f, 100.0f, 2, 1.0f, 210.0f, 110.0f)});
    second({record(105.0f, 105.0f, 1, 1.0f, 110.0f, 110.0f), record(205.0f, 105.0f, 2, 1.0f, 210.0f, 110.0f)});
    EXPECT_FALSE(view->trackPoints()[0]->isPredicting());  // no longer the newest
    EXPECT_TRUE(view->trackPoints()[2]->isPredicting());
    // The box takes effect at OK. Switching off also ends prediction on points already drawn.
    map->predictionBox()->setChecked(false);
    map->okButton()->click();
    EXPECT_FALSE(view->trackPoints()[2]->isPredicting());
    EXPECT_FALSE(view->trackPoints()[3]->isPredicting());
    second({record(110.0f, 110.0f, 1)});
    EXPECT_FALSE(view->trackPoints()[4]->isPredicting());
    map->predictionBox()->setChecked(true);
    // Switching on does not reach back: point 4, made while the mode was off, stays as it is, and
    // the next new point is the first to predict.
    map->okButton()->click();
    EXPECT_FALSE(view->trackPoints()[4]->isPredicting());
    second({record(115.0f, 115.0f, 1)});
    EXPECT_TRUE(view->trackPoints()[5]->isPredicting());
}

// A chosen picture spans the grid, below every other item; one that does
// not load changes only the path.
TEST_F(TrackScene, ChosenPicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Width and height differ on purpose of the scale check: 3000 / 600 gives 5 across and 3000 /
    // 300 gives 10 down.
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(dir.filePath("map.png")));
    QString answer = dir.filePath("map.png");
    QString caption, folder, filter;
    // Stands in for the modal file dialog. The lambda captures by reference, so changing answer
    // later changes what the next browse returns.
    setTovixTrackSceneOpenDialog([&](const QString& c, const QString& f, const QString& x) {
        caption = c;
        folder = f;
        filter = x;
        return answer;
    });
    second({record(100.0f, 100.0f, 1)});
    TovixPlotterGraphicsView* map = view->graphicsView();
    map->browseButton()->click();
    EXPECT_EQ(caption, "Open File");
    EXPECT_EQ(folder, "/home");
    EXPECT_EQ(filter, "Images (*.png *.xpm *.jpg)");
    EXPECT_EQ(map->pathEdit()->text(), answer);
    EXPECT_EQ(view->backgroundItem(), map->pictureItem());
    EXPECT_EQ(view->backgroundItem()->sceneBoundingRect(), QRectF(-1500, -1500, 3000, 3000));
    EXPECT_DOUBLE_EQ(view->backgroundItem()->transform().m11(), 5.0);
    EXPECT_DOUBLE_EQ(view->backgroundItem()->transform().m22(), 10.0);
    // Ascending order lists the lowest item first, so the picture covers neither grid nor points.
    EXPECT_EQ(view->scene()->items(Qt::AscendingOrder).first(), view->backgroundItem());
    EXPECT_EQ(view->trackPoints()[0]->scene(), view->scene());

    answer = dir.filePath("missing.png");
    map->browseButton()->click();
    EXPECT_EQ(map->pathEdit()->text(), answer);
    // The width of 600 shows that the earlier picture is still in place although the path names
    // the missing file.
    EXPECT_EQ(view->backgroundItem()->pixmap().width(), 600);
    // The hook refers to local variables of this test, so it must be removed before they go out of
    // scope.
    setTovixTrackSceneOpenDialog(TovixTrackSceneOpenDialog());
}

// After "Clear" the old points freeze and a known number starts afresh.
TEST_F(TrackScene, ClearStartsNewTracks)
{
    second({record(100.0f, 100.0f, 3)});
    second({record(110.0f, 110.0f, 3)});
    // Taken before the clear, which empties the list; the item itself stays in the scene, so the
    // pointer remains usable.
    PlotItem* old = view->trackPoints()[1];
    const QColor oldColour = old->getColor();
    view->graphicsView()->clearButton()->click();
    EXPECT_TRUE(view->trackPoints().isEmpty());
    second({record(120.0f, 120.0f, 3)});
    ASSERT_EQ(view->trackPoints().size(), 1);
    // Without the clear this point would link to (110, -110).
    EXPECT_EQ(view->trackPoints()[0]->getPreviousPoint(), QPoint(0, 0));
    EXPECT_NE(view->trackPoints()[0]->getColor(), oldColour);
    EXPECT_EQ(old->getColor(), oldColour);  // frozen, no longer faded
    EXPECT_EQ(old->scene(), view->scene());
}

// A seeded run of four targets and clutter, rendered for review: the track
// colours appear where the tracks run.
TEST_F(TrackScene, SeededRunRendersForReview)
{
    // The generator's sequence is fixed by the C++ standard, but the distributions' results are
    // not, so the exact picture can differ between standard libraries. The checks below therefore
    // use no exact positions.
    std::mt19937 generator(20261214);
    std::normal_distribution<float> jitter(0.0f, 1.5f);
    std::uniform_real_distribution<float> clutter(-350.0f, 350.0f);
    // Position in metres and movement per second, in map coordinates.
    struct Target
    {
        float x, y, vx, vy;
    };
    std::vector<Target> targets = {{-300, 600, 9, -4}, {250, 50, -6, 12}, {-100, -50, 3, 15}, {300, 700, -12, -10}};
    for (int s = 0; s < 40; s++)
    {
        std::vector<TrackRecord> records;
        // Numbers start at 1 because 0 means a detection. The prediction is the position five
        // seconds ahead at constant velocity.
        for (size_t t = 0; t < targets.size(); t++)
        {
            Target& g = targets[t];
            g.x += g.vx + jitter(generator);
            g.y += g.vy + jitter(generator);
            records.push_back(record(g.x, g.y, static_cast<int>(t) + 1, std::hypot(g.vx, g.vy), g.x + 5 * g.vx,
                                     g.y + 5 * g.vy));
        }
        // Adding 1 keeps y away from 0, which would end the list early. Four targets and three
        // detections make seven records, well within the 16.
        for (int d = 0; d < 3; d++)
            records.push_back(record(clutter(generator), std::abs(clutter(generator)) + 1.0f, 0));
        second(records);
    }
    EXPECT_EQ(view->tracks().size(), 4u);
    // 40 seconds of four targets; the 120 detections are not track points.
    EXPECT_EQ(view->trackPoints().size(), 160);
    // The same size as the scene rectangle, so one pixel is one metre and the pixel lookup below
    // needs only a shift.
    QImage image(800, 900, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        view->scene()->render(&painter, QRectF(0, 0, 800, 900), view->scene()->sceneRect());
    }
    const QString review = reviewPicture(QStringLiteral("track_scene.png"));
    if (!review.isEmpty())
        image.save(review);
    // The newest point of each track carries its colour at its position.
    for (const PlotTrack& t : view->tracks())
    {
        const QRectF rect = view->scene()->sceneRect();
        // Scene position (100, -200) lands on pixel (500, 600). The targets end well inside the
        // picture: the last one near (-180, 300) after 40 steps of (-12, -10).
        const QPoint at(static_cast<int>(t.lastPosition.x() - rect.left()),
                        static_cast<int>(t.lastPosition.y() - rect.top()));
        bool found = false;
        for (int dy = -3; dy <= 3 && !found; dy++)
            for (int dx = -3; dx <= 3 && !found; dx++)
            {
                // A match within 30 per colour channel anywhere in the 7 by 7 pixels is enough, so
                // blending and the exact shape of the mark do not matter.
                const QColor c = image.pixelColor(at + QPoint(dx, dy));
                found = std::abs(c.red() - t.color.red()) < 30 && std::abs(c.green() - t.color.green()) < 30 &&
                        std::abs(c.blue() - t.color.blue()) < 30;
            }
        EXPECT_TRUE(found) << t.number;
    }
}

// The plotter window runs its track view for a circular scenario.
TEST_F(TrackScene, PlotterWindowStartsTheTrackView)
{
    // The fixture's view, scenario and settings go before the category tree they use. The signal
    // itself stays and is added to the new scenario.
    view.reset();
    settings->setCurrentScenario(nullptr);
    settings.reset();
    delete getPlotterCategoryRoot();
    TovixPlotterCategory* module = new TovixPlotterCategory("Tracks", nullptr, true, nullptr);
    TovixPlotterScenario* s = new TovixPlotterScenario(QStringLiteral("Sonar tracks"), module, true, nullptr);
    s->addSignal(psMem, tracks);
    s->setPlotSetting(TOVIX_PLOT_KIND_CIRCULAR);
    // Built after the new tree, so that the circular scenario is there when the window sets itself
    // up.
    TovixPlotterGui window(kFrame, kRate, true);
    TovixPlotterGuiPlotGeneric* trackView = window.view(4);
    ASSERT_NE(trackView, nullptr);
    EXPECT_EQ(trackView->plotKind(), 16);
    EXPECT_TRUE(trackView->isRunning());
    EXPECT_FALSE(window.view(0)->isRunning());
}
