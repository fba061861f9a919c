// The track scene over a long run, offscreen: 10 targets and 3 clutter
// detections a second, fed as track records, each second one update of the
// view (plotData, which the 1 s data timer runs).  Track points are never
// pruned (every point stays in the scene and ages each second), so both the
// update and the painting grow with the time run.  Measured after 1 min,
// 10 min and 1 h of soak:
//   BM_TrackSceneUpdate/<s>  one more second, beside a plain peer: the same
//                            points as a vector of records, aged, faded and
//                            extended by the same rules, with no scene;
//   BM_TrackScenePaint/<s>   the scene rendered into an 800 x 900 image,
//                            beside a plain peer: the same picture, grid and
//                            points drawn by one painter straight from the
//                            view's lists, without the scene's index, item
//                            transforms and exposure handling.
// Ours and the peer run in alternating order in every turn.  Counters: time
// of each, the ratio, the scene's item count and the process's resident
// memory growth over the soak (a lower bound: the soak may reuse memory
// that earlier runs freed).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "plotter/plot_mutex.h"
#include "plotter/plot_track_scene.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"

namespace
{

constexpr int kRecords = 32;
constexpr int kTargets = 10;
constexpr int kClutter = 3;

// Resident memory of the process in kB (0 where /proc is missing).
long residentKb()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof(line), f) != nullptr)
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kb = std::atol(line + 6);
    std::fclose(f);
    return kb;
}

// The plain peer of the per-second update: the points of every track, aged
// and faded each second, the fading stopped at the same colour, new points
// linked to their track's last position.
struct PlainPoint
{
    int x, y, prevX, prevY, r, g, b, a, age, track;
    bool fading;
};

struct PlainTracks
{
    std::vector<PlainPoint> points;
    std::vector<int> lastX, lastY;
    PlainTracks() : lastX(kTargets + 1, 0), lastY(kTargets + 1, 0) {}
    void second(const std::vector<TrackRecord>& records)
    {
        for (PlainPoint& p : points)
            if (p.fading && p.r <= 50 && p.g <= 50 && p.b <= 50 && p.a <= 50)
                p.fading = false;
        for (PlainPoint& p : points)
        {
            p.age++;
            if (p.fading)
            {
                p.r = int(p.r * 0.96);
                p.g = int(p.g * 0.96);
                p.b = int(p.b * 0.96);
                p.a = int(p.a * 0.96);
            }
        }
        for (const TrackRecord& t : records)
        {
            if (t.track <= 0)
                continue;
            PlainPoint p{int(t.x), int(-t.y), lastX[size_t(t.track)], lastY[size_t(t.track)], 200, 100, 50, 255, 0,
                         t.track, true};
            lastX[size_t(t.track)] = p.x;
            lastY[size_t(t.track)] = p.y;
            points.push_back(p);
        }
    }
};

// A view fed like the plotter window feeds it, with seeded targets moving
// inside the default map and bouncing at its edges.
struct TrackSetup
{
    tTovixAlgCoreMemManagement* psMem = nullptr;
    std::unique_ptr<TovixPlotterSettings> settings;
    TovixPlotterScenario* scenario = nullptr;
    std::unique_ptr<TovixPlotterGuiPlotOpengl> view;
    std::mt19937 generator{20261214};
    struct Target
    {
        float x, y, vx, vy;
    };
    std::vector<Target> targets;
    std::vector<TrackRecord> records;

    TrackSetup()
    {
        std::srand(4711);
        psMem = TovixAlgCoreMemmanInit(nullptr, "Bench", "Track scene benchmark");
        void* pv = nullptr;
        TovixAlgCoreMemmanAlloc1D(&pv, kRecords, TovixAlgCoreSalGetElementSize(TOVIX_SAL_TYPE_DOUBLE), "psTracks",
                                  psMem);
        TovixAlgCoreSalAddSignal(pv, psMem, "psTracks", "Tracks", 44100.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                                 TOVIX_SAL_TYPE_DOUBLE, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_CIRCULAR,
                                 {{TOVIX_SAL_AXIS_POINT, kRecords}});
        settings.reset(new TovixPlotterSettings(QStringLiteral("plotter_track_bench.ini")));
        settings->setup(nullptr, 64, 44100.0f);
        scenario = new TovixPlotterScenario("Tracks", nullptr, false, nullptr);
        scenario->addSignal(psMem, pv);
        scenario->setPlotSetting(TOVIX_PLOT_KIND_CIRCULAR);
        scenario->setSettings(settings.get());
        settings->setCurrentScenario(scenario);
        view.reset(new TovixPlotterGuiPlotOpengl(settings.get(), nullptr));
        view->start();
        view->widget()->resize(800, 850);
        view->widget()->show();
        QApplication::processEvents();
        std::uniform_real_distribution<float> ux(-350.0f, 350.0f), uy(-50.0f, 750.0f), uv(-12.0f, 12.0f);
        for (int t = 0; t < kTargets; t++)
            targets.push_back({ux(generator), uy(generator), uv(generator), uv(generator)});
    }
    ~TrackSetup()
    {
        view.reset();
        settings->setCurrentScenario(nullptr);
        settings.reset();
        delete scenario;
        TovixAlgCoreMemmanSetLeakReport(psMem, 0);
        TovixAlgCoreMemmanDeinit(psMem);
    }
    // The records of the next second, written into the channel's buffer.
    void nextRecords()
    {
        std::normal_distribution<float> jitter(0.0f, 1.5f);
        std::uniform_real_distribution<float> clutter(-350.0f, 350.0f);
        records.clear();
        for (size_t t = 0; t < targets.size(); t++)
        {
            Target& g = targets[t];
            g.x += g.vx + jitter(generator);
            g.y += g.vy + jitter(generator);
            if (g.x < -380.0f || g.x > 380.0f)
                g.vx = -g.vx;
            if (g.y < -80.0f || g.y > 780.0f)
                g.vy = -g.vy;
            TrackRecord r{};
            r.x = g.x != 0.0f ? g.x : 0.5f;
            r.y = g.y != 0.0f ? g.y : 0.5f;
            r.predictedX = g.x + 5 * g.vx;
            r.predictedY = g.y + 5 * g.vy;
            r.speed = std::hypot(g.vx, g.vy);
            r.track = int(t) + 1;
            records.push_back(r);
        }
        for (int d = 0; d < kClutter; d++)
        {
            TrackRecord r{};
            r.x = clutter(generator);
            r.y = std::abs(clutter(generator)) + 1.0f;
            records.push_back(r);
        }
        TrackRecord* buffer = reinterpret_cast<TrackRecord*>(settings->getChannelRecords(0));
        std::lock_guard<TovixPlotMutex> lock(*plotMutex());
        for (int i = 0; i < kRecords; i++)
            buffer[i] = i < int(records.size()) ? records[size_t(i)] : TrackRecord{};
    }
    int sceneItems() const { return view->scene()->items().size(); }
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_TrackSceneUpdate(benchmark::State& state)
{
    const long soak = long(state.range(0));
    TrackSetup setup;
    PlainTracks peer;
    const long rssBefore = residentKb();
    for (long s = 0; s < soak; s++)
    {
        setup.nextRecords();
        setup.view->plotData();
        peer.second(setup.records);
    }
    const long rssAfter = residentKb();
    double ours = 0.0, plain = 0.0;
    long turns = 0;
    for (auto _ : state)
    {
        setup.nextRecords();
        double t = 0.0;
        if ((turns++ & 1) == 0)
        {
            const Clock::time_point t0 = Clock::now();
            setup.view->plotData();
            const Clock::time_point t1 = Clock::now();
            peer.second(setup.records);
            const Clock::time_point t2 = Clock::now();
            t = seconds(t0, t1);
            plain += seconds(t1, t2);
        }
        else
        {
            const Clock::time_point t0 = Clock::now();
            peer.second(setup.records);
            const Clock::time_point t1 = Clock::now();
            setup.view->plotData();
            const Clock::time_point t2 = Clock::now();
            t = seconds(t1, t2);
            plain += seconds(t0, t1);
        }
        ours += t;
        state.SetIterationTime(t);
        benchmark::DoNotOptimize(peer.points.data());
    }
    state.counters["us_per_update"] = 1e6 * ours / double(turns);
    state.counters["plain_us_per_update"] = 1e6 * plain / double(turns);
    state.counters["ours_over_plain"] = plain > 0.0 ? ours / plain : 0.0;
    state.counters["track_points"] = setup.view->trackPoints().size();
    state.counters["scene_items"] = setup.sceneItems();
    state.counters["soak_rss_growth_MB"] = double(rssAfter - rssBefore) / 1024.0;
}

// The view's content drawn by one painter: background picture, grid lines,
// labels, detections and track points, each point as PlotItem paints it.
void paintPlain(QPainter& painter, const TovixPlotterGuiPlotOpengl& view)
{
    if (const QGraphicsPixmapItem* p = view.backgroundItem())
        if (p->scene() != nullptr)
        {
            painter.save();
            painter.setTransform(p->sceneTransform(), true);
            painter.drawPixmap(p->offset(), p->pixmap());
            painter.restore();
        }
    for (const QList<QGraphicsLineItem*>* lines : {&view.verticalLines(), &view.horizontalLines()})
        for (const QGraphicsLineItem* l : *lines)
        {
            painter.setPen(l->pen());
            painter.drawLine(l->line().translated(l->pos()));
        }
    for (const QList<QGraphicsTextItem*>* labels : {&view.xAxisLabels(), &view.yAxisLabels()})
        for (const QGraphicsTextItem* t : *labels)
        {
            painter.setFont(t->font());
            painter.setPen(t->defaultTextColor());
            painter.drawText(t->pos() + QPointF(4, 4 + t->font().pointSizeF()), t->toPlainText());
        }
    auto drawPoint = [&painter](const PlotItem* p) {
        QPen pen(p->getColor(), p->getPenWidth());
        painter.setPen(pen);
        const QPoint at = p->getPosition();
        if (p->getTrackNumber() == 0)
            painter.drawEllipse(QPointF(at), 2, 2);
        if (p->isHead())
            painter.drawEllipse(QPointF(at), 1, 1);
        const QPoint prev = p->getPreviousPoint();
        if (prev.x() != 0 && prev.y() != 0)
            painter.drawLine(prev, at);
        if (p->isPredicting())
        {
            pen.setColor(Qt::red);
            painter.setPen(pen);
            painter.drawLine(at, p->getPredictedPoint());
            painter.drawEllipse(QPointF(p->getPredictedPoint()), 1, 1);
        }
    };
    for (const PlotItem* p : view.lastSecondItems())
        if (p->getTrackNumber() == 0)
            drawPoint(p);
    for (const PlotItem* p : view.trackPoints())
        drawPoint(p);
}

void BM_TrackScenePaint(benchmark::State& state)
{
    const long soak = long(state.range(0));
    TrackSetup setup;
    for (long s = 0; s < soak; s++)
    {
        setup.nextRecords();
        setup.view->plotData();
    }
    const QRectF source = setup.view->scene()->sceneRect();
    const QRectF target(0, 0, 800, 900);
    QImage ours(800, 900, QImage::Format_ARGB32_Premultiplied), plain(ours.size(), ours.format());
    auto renderOurs = [&]() {
        ours.fill(Qt::white);
        QPainter painter(&ours);
        setup.view->scene()->render(&painter, target, source);
    };
    auto renderPlain = [&]() {
        plain.fill(Qt::white);
        QPainter painter(&plain);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setTransform(QTransform::fromTranslate(-source.left(), -source.top()) *
                             QTransform::fromScale(target.width() / source.width(),
                                                   target.height() / source.height()));
        paintPlain(painter, *setup.view);
    };
    double oursTime = 0.0, plainTime = 0.0;
    long turns = 0;
    for (auto _ : state)
    {
        double t = 0.0;
        if ((turns++ & 1) == 0)
        {
            const Clock::time_point t0 = Clock::now();
            renderOurs();
            const Clock::time_point t1 = Clock::now();
            renderPlain();
            const Clock::time_point t2 = Clock::now();
            t = seconds(t0, t1);
            plainTime += seconds(t1, t2);
        }
        else
        {
            const Clock::time_point t0 = Clock::now();
            renderPlain();
            const Clock::time_point t1 = Clock::now();
            renderOurs();
            const Clock::time_point t2 = Clock::now();
            t = seconds(t1, t2);
            plainTime += seconds(t0, t1);
        }
        oursTime += t;
        state.SetIterationTime(t);
        benchmark::DoNotOptimize(ours.bits());
        benchmark::DoNotOptimize(plain.bits());
    }
    state.counters["ms_per_paint"] = 1e3 * oursTime / double(turns);
    state.counters["plain_ms_per_paint"] = 1e3 * plainTime / double(turns);
    state.counters["ours_over_plain"] = plainTime > 0.0 ? oursTime / plainTime : 0.0;
    state.counters["track_points"] = setup.view->trackPoints().size();
    state.counters["scene_items"] = setup.sceneItems();
}

}  // namespace

// Soak lengths in seconds: 1 min, 10 min, 1 h.  A fixed number of turns,
// so the measured seconds add little to the soak.
BENCHMARK(BM_TrackSceneUpdate)->Arg(60)->Arg(600)->Arg(3600)->Iterations(200)->UseManualTime()->Unit(
    benchmark::kMicrosecond);
BENCHMARK(BM_TrackScenePaint)->Arg(60)->Arg(600)->Arg(3600)->Iterations(20)->UseManualTime()->Unit(
    benchmark::kMillisecond);
