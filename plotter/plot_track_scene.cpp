// Track scene view, its map and properties dialog.

#include "plotter/plot_track_scene.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plotter/plot_channel.h"
#include "plotter/plot_mutex.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_settings.h"

// The default background is compiled into the plotter library; a static
// library needs its resources registered by name.
static void initTrackSceneResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // the anonymous one below.
    static bool registered = false;
    if (!registered)
    {
        Q_INIT_RESOURCE(track_scene);
        registered = true;
    }
}

namespace
{
TovixTrackSceneOpenDialog& openDialog()
{
    // A function-local static is built on first use, so the dialog can be set from other static
    // initialisers too.
    static TovixTrackSceneOpenDialog dialog;
    return dialog;
}

const char kDefaultPicture[] = ":/plotter/default_tracking_pic.png";
const char kFontFamily[] = "Helvetica [Cronyx]";
// The background spans the grid: 3000 x 3000 scene units from (-1500, -1500).
const double kPictureSpan = 3000.0;

QPoint scenePoint(float x, float y)
{
    // Truncation toward zero; y points up on the screen.
    return QPoint(static_cast<int>(x), static_cast<int>(-y));
}

QColor faded(const QColor& c)
{
    // The products are truncated, so every non-zero component drops by at least one and ends at 0.
    // An alpha of 255 goes 244, 234, 224 and reaches 48 after 36 calls.
    return QColor(static_cast<int>(c.red() * 0.96), static_cast<int>(c.green() * 0.96),
                  static_cast<int>(c.blue() * 0.96), static_cast<int>(c.alpha() * 0.96));
}
}  // namespace

void setTovixTrackSceneOpenDialog(const TovixTrackSceneOpenDialog& dialog)
{
    // Replaces the file picker that Browse calls; an empty one brings back QFileDialog.
    openDialog() = dialog;
}

// ------------------------------------------------------------- the points

PlotItem::PlotItem() = default;

// The extent follows from the position, previous and predicted points, so these should be set
// before the item enters a scene, as plotData() does; QGraphicsScene relies on a stable rectangle
// for its index and repaints.
QRectF PlotItem::boundingRect() const
{
    const int w = m_penWidth;
    // At most five entries per axis are used: two for the position, one for the previous point and
    // two for the predicted point.
    int xs[6], ys[6];
    int nx = 0, ny = 0;
    xs[nx++] = m_position.x() + w;
    xs[nx++] = m_position.x() - w;
    // A coordinate of 0 stands for "not set" and is left out, tested for each axis on its own.
    // Otherwise every point without a predecessor would claim the whole area back to the origin.
    if (m_previous.x() != 0)
        xs[nx++] = m_previous.x();
    if (m_predicted.x() != 0)
    {
        xs[nx++] = m_predicted.x() + w;
        xs[nx++] = m_predicted.x() - w;
    }
    ys[ny++] = m_position.y() + w;
    ys[ny++] = m_position.y() - w;
    if (m_previous.y() != 0)
        ys[ny++] = m_previous.y();
    if (m_predicted.y() != 0)
    {
        ys[ny++] = m_predicted.y() - w;
        ys[ny++] = m_predicted.y() + w;
    }
    const int x0 = *std::min_element(xs, xs + nx), x1 = *std::max_element(xs, xs + nx);
    const int y0 = *std::min_element(ys, ys + ny), y1 = *std::max_element(ys, ys + ny);
    return QRectF(x0 - w, y0 - w, (x1 - x0) + w, (y1 - y0) + w);
}

void PlotItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    QPen pen(m_color, m_penWidth);
    painter->setPen(pen);
    // Track number 0 marks a plain detection, drawn as a circle of radius 2; tracked points show
    // through their connecting lines, and a head gets a small circle.
    if (m_track == 0)
        painter->drawEllipse(QPointF(m_position), 2, 2);
    if (m_head)
        painter->drawEllipse(QPointF(m_position), 1, 1);
    // The line to the previous point joins single points into a visible track. Detections and the
    // first point of a track have (0, 0) there and get none.
    if (m_previous.x() != 0 && m_previous.y() != 0)
        painter->drawLine(m_previous, m_position);
    if (m_prediction)
    {
        pen.setColor(Qt::red);
        painter->setPen(pen);
        painter->drawLine(m_position, m_predicted);
        painter->drawEllipse(QPointF(m_predicted), 1, 1);
    }
}

// ------------------------------------------------------------ the map view

TovixPlotterGraphicsView::TovixPlotterGraphicsView() : QGraphicsView(static_cast<QWidget*>(nullptr))
{
    // The timer repeats by default, so its slot has to stop it; otherwise one press would emit a
    // click every 250 ms.
    m_clickTimer = new QTimer(this);
    connect(m_clickTimer, &QTimer::timeout, this, &TovixPlotterGraphicsView::decideBetweenSingleAndDoubleClickEvent);
    m_pictureItem = new QGraphicsPixmapItem();
}

TovixPlotterGraphicsView::~TovixPlotterGraphicsView()
{
    // A chosen picture belongs to the scene once it shows it.
    if (m_pictureItem->scene() == nullptr)
        delete m_pictureItem;
}

QString TovixPlotterGraphicsView::readout(const QPointF& p)
{
    // Scene y grows downwards, the shown y upwards, hence the minus sign. Scene point (12.7,
    // -30.9) reads X: 12 m, Y: 30 m, truncated toward zero.
    return QStringLiteral("   X: %1 m, Y: %2 m").arg(static_cast<int>(p.x())).arg(static_cast<int>(-p.y()));
}

void TovixPlotterGraphicsView::createDialog()
{
    // Both the track view's constructor and each double click call this; only the first call
    // builds the dialog, so entered values last between openings.
    if (m_dialog != nullptr)
        return;
    m_dialog = new QFrame(this, Qt::Popup);
    m_dialog->setFrameShape(QFrame::WinPanel);
    m_dialog->setFrameShadow(QFrame::Raised);
    m_dialog->setLineWidth(3);
    QGridLayout* layout = new QGridLayout(m_dialog);
    layout->addWidget(new QLabel(tr("Modify plot properties"), m_dialog), 1, 2);
    const char* labels[6] = {"Positive x axis range:", "Negative x axis range:", "Positive y axis range:",
                             "Negative y axis range:", "Grid size:",             "Prediction mode:"};
    // Row 1 holds the heading, so label i stands in row 2 + i, and the fields below must use the
    // same rows: "Grid size:" is i = 4 and shares row 6 with its box.
    for (int i = 0; i < 6; i++)
        layout->addWidget(new QLabel(tr(labels[i]), m_dialog), 2 + i, 1);
    auto spin = [this](int minimum, int maximum, int value) {
        QSpinBox* box = new QSpinBox(m_dialog);
        box->setRange(minimum, maximum);
        box->setValue(value);
        return box;
    };
    m_posXBox = spin(0, 3000, 400);
    m_negXBox = spin(-3000, 0, -400);
    m_posYBox = spin(0, 3000, 800);
    m_negYBox = spin(-3000, 0, -100);
    m_gridBox = new QComboBox(m_dialog);
    // The items run from 500 down to 0 in steps of 50, with the number itself as item data. Index
    // 8 therefore preselects 500 - 8 * 50 = 100.
    for (int v = 500; v >= 0; v -= 50)
        m_gridBox->addItem(QString::number(v), v);
    m_gridBox->setCurrentIndex(8);
    m_predictionBox = new QCheckBox(m_dialog);
    m_predictionBox->setChecked(true);
    m_pathEdit = new QLineEdit(m_picturePath, m_dialog);
    m_browse = new QPushButton(tr("Browse"), m_dialog);
    m_ok = new QPushButton(tr("Ok"), m_dialog);
    m_clear = new QPushButton(tr("Clear"), m_dialog);
    m_cancel = new QPushButton(tr("Cancel"), m_dialog);
    layout->addWidget(m_browse, 8, 1);
    layout->addWidget(m_posXBox, 2, 2);
    layout->addWidget(m_negXBox, 3, 2);
    layout->addWidget(m_posYBox, 4, 2);
    layout->addWidget(m_negYBox, 5, 2);
    layout->addWidget(m_gridBox, 6, 2);
    layout->addWidget(m_predictionBox, 7, 2);
    layout->addWidget(m_pathEdit, 8, 2);
    layout->addWidget(m_ok, 9, 1);
    layout->addWidget(m_cancel, 9, 2);
    layout->addWidget(m_clear, 9, 3);
    connect(m_browse, &QPushButton::clicked, this, &TovixPlotterGraphicsView::mPushButtonBrowseClicked);
    connect(m_ok, &QPushButton::clicked, this, &TovixPlotterGraphicsView::mPushButtonOkClicked);
    connect(m_clear, &QPushButton::clicked, this, &TovixPlotterGraphicsView::mPushButtonClearClicked);
    connect(m_cancel, &QPushButton::clicked, this, &TovixPlotterGraphicsView::mPushButtonCancelClicked);
    m_dialog->close();
}

void TovixPlotterGraphicsView::mousePressEvent(QMouseEvent* event)
{
    // The position is stored now because the click is only reported 250 ms later, when the mouse
    // may have moved on.
    m_pressPosition = event->pos();
    m_clickTimer->start(250);
}

void TovixPlotterGraphicsView::mouseReleaseEvent(QMouseEvent*) {}

void TovixPlotterGraphicsView::decideBetweenSingleAndDoubleClickEvent()
{
    // Reached only if no double click stopped the timer first, so the press counts as a single
    // click.
    m_clickTimer->stop();
    emit SingleClickSignal();
}

void TovixPlotterGraphicsView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Cancels the pending single click, so that a double click opens this dialog without the point
    // window as well.
    m_clickTimer->stop();
    createDialog();
    m_dialog->setGeometry(QRect(event->globalPos(), QSize(350, 250)));
    m_dialog->show();
}

void TovixPlotterGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    // Scene coordinates already include zoom and scrolling, so the readout stays right in every
    // view.
    m_mousePosition = mapToScene(event->pos());
    m_coordText = readout(m_mousePosition);
    emit MouseMoveSignal();
}

void TovixPlotterGraphicsView::wheelEvent(QWheelEvent* event)
{
    m_zoomCenter = m_mousePosition = mapToScene(event->position().toPoint());
    m_coordText = readout(m_mousePosition);
    // The sign of the turn decides, also for wheels with fine steps.
    const double step = event->angleDelta().y() > 0 ? m_zoomStep : 1.0 / m_zoomStep;
    // The factors multiply up in m_zoom, and a turn forward followed by one back cancels out. The
    // view itself changes only in zoomView(), which the next signal reaches, so m_zoomCenter has
    // to be set before it.
    m_zoom.scale(step, step);
    emit ZoomSignal();
    emit MouseMoveSignal();
}

void TovixPlotterGraphicsView::mPushButtonOkClicked()
{
    // All values are stored before any signal goes out, because the connected slots read them back
    // through the accessors of this view.
    m_posX = m_posXBox->value();
    m_negX = m_negXBox->value();
    m_posY = m_posYBox->value();
    m_negY = m_negYBox->value();
    m_gridSize = m_gridBox->currentData().toInt();
    m_predictionMode = m_predictionBox->isChecked();
    // Only switching predictions off needs a signal, since marks already drawn must disappear.
    // Switched on, the mode takes effect for the points that plotData() adds afterwards.
    if (!m_predictionMode)
        emit PredModeChangedSignal();
    emit ViewChangedSignal();
    m_dialog->close();
}

void TovixPlotterGraphicsView::mPushButtonCancelClicked()
{
    m_dialog->close();
}

void TovixPlotterGraphicsView::mPushButtonClearClicked()
{
    emit ClearSceneSignal();
    m_dialog->close();
}

void TovixPlotterGraphicsView::mPushButtonBrowseClicked()
{
    const QString caption = tr("Open File");
    const QString folder = QStringLiteral("/home");
    const QString filter = tr("Images (*.png *.xpm *.jpg)");
    // The picker that was set, if any, replaces the file dialog and gets the same caption, folder
    // and filter.
    const QString path = openDialog() ? openDialog()(caption, folder, filter)
                                      : QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
    m_picturePath = path;
    if (m_pathEdit)
        m_pathEdit->setText(path);
    if (path.isEmpty())
        return;
    // Loading into a local pixmap first leaves the current background untouched when the file
    // cannot be read.
    QPixmap picture;
    if (!picture.load(path))
        return;
    m_picture = picture;
    m_pictureItem->setPixmap(m_picture);
    emit LoadImageSignal();
}

// ------------------------------------------------------------ track view

TovixPlotterGuiPlotOpengl::TovixPlotterGuiPlotOpengl(TovixPlotterSettings* settings, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    // This widget only carries the timers; it sits unlaid-out in its
    // window and must not take the clicks meant for the plots under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The view has no parent, so the destructor deletes it; the scene is a child of this widget
    // and outlives it there.
    m_view = new TovixPlotterGraphicsView();
    // The dialog must exist from the start, since its fields are what mPushButtonOkClicked()
    // reads.
    m_view->createDialog();
    m_scene = new QGraphicsScene(this);
    setUpScene();
    buildPointWindow();
    m_view->hide();

    m_dataTimer = new QTimer(this);
    connect(m_dataTimer, &QTimer::timeout, this, &TovixPlotterGuiPlotOpengl::plotData);
    connect(m_view, &TovixPlotterGraphicsView::MouseMoveSignal, this, &TovixPlotterGuiPlotOpengl::handleCoordLabel);
    connect(m_view, &TovixPlotterGraphicsView::ViewChangedSignal, this, &TovixPlotterGuiPlotOpengl::changeView);
    connect(m_view, &TovixPlotterGraphicsView::ZoomSignal, this, &TovixPlotterGuiPlotOpengl::zoomView);
    connect(m_view, &TovixPlotterGraphicsView::LoadImageSignal, this, &TovixPlotterGuiPlotOpengl::loadImage);
    connect(m_view, &TovixPlotterGraphicsView::SingleClickSignal, this,
            &TovixPlotterGuiPlotOpengl::handleSingleClickEvents);
    connect(m_view, &TovixPlotterGraphicsView::PredModeChangedSignal, this,
            &TovixPlotterGuiPlotOpengl::updatePredMode);
    connect(m_view, &TovixPlotterGraphicsView::ClearSceneSignal, this, &TovixPlotterGuiPlotOpengl::clearWholeScene);
    // Emitted by hand once all connections stand, so that changeView() runs once with the view's
    // initial ranges.
    emit m_view->ViewChangedSignal();
    // About 15 ticks a second; each one only checks whether the view has to be shown.
    m_showTimerId = startTimer(66, Qt::CoarseTimer);
}

TovixPlotterGuiPlotOpengl::~TovixPlotterGuiPlotOpengl()
{
    // The view goes first: it shows the scene, which this widget owns.
    delete m_view;
    // The picture item that is not in the scene belongs to nobody else.
    if (m_background && m_background->scene() == nullptr)
        delete m_background;
}

void TovixPlotterGuiPlotOpengl::setUpScene()
{
    initTrackSceneResources();
    m_scene->setSceneRect(-400, -200, 800, 400);
    m_view->setScene(m_scene);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Without tracking, move events would arrive only while a button is held down, and the
    // coordinate readout would stand still.
    m_view->setMouseTracking(true);

    // Default background: the compiled-in chart over the whole grid.
    m_background = new QGraphicsPixmapItem();
    QPixmap picture;
    if (picture.load(QString::fromLatin1(kDefaultPicture)))
    {
        m_background->setPixmap(picture);
        m_background->setTransformationMode(Qt::SmoothTransformation);
        // The scale stretches any picture to the full span: 1000 pixels across give a factor of 3.
        // Width and height are scaled separately, so a picture that is not square is distorted to
        // fit.
        m_scaleX = static_cast<float>(kPictureSpan / picture.width());
        m_scaleY = static_cast<float>(kPictureSpan / picture.height());
        m_background->setTransform(QTransform::fromScale(m_scaleX, m_scaleY));
        m_background->setPos(-1500, -1500);
        // Items of equal z value are stacked in the order they are added, so the background goes
        // in before the grid, the labels and the points.
        m_scene->addItem(m_background);
    }

    m_coordLabel = new QGraphicsTextItem(m_view->coordinateText());
    QFont labelFont(QString::fromLatin1(kFontFamily), 10);
    labelFont.setBold(true);
    m_coordLabel->setFont(labelFont);
    m_scene->addItem(m_coordLabel);
    m_coordLabel->setPos(m_scene->sceneRect().topLeft());
    // The text keeps its size on screen while the map under it is zoomed.
    m_coordLabel->setFlag(QGraphicsItem::ItemIgnoresTransformations);

    // The grid size is a divisor below, so it must not be 0 here.
    const int g = m_gridSize;
    const int E = m_view->gridExtent();
    QPen dotted(Qt::black, 1, Qt::DotLine);
    // Each turn adds the line at +i and then the one at -i to both lists. zoomView() finds the odd
    // multiples by this order, so it must not change. An extent of 1500 and a grid of 100 give 15
    // turns and 30 lines per list.
    for (int i = 1; i <= E / g; i++)
    {
        m_horizontalLines.append(m_scene->addLine(-E, i * g, E, i * g, dotted));
        m_horizontalLines.append(m_scene->addLine(-E, -i * g, E, -i * g, dotted));
        m_verticalLines.append(m_scene->addLine(i * g, -E, i * g, E, dotted));
        m_verticalLines.append(m_scene->addLine(-i * g, -E, -i * g, E, dotted));
    }
    QPen solid(Qt::black, 1);
    m_scene->addLine(-E, 0, E, 0, solid);
    m_scene->addLine(0, -E, 0, E, solid);
    const QFont smallFont(QString::fromLatin1(kFontFamily), 6);
    auto label = [&](int value, int x, int y) {
        QGraphicsTextItem* item = m_scene->addText(QString::number(value) + QStringLiteral("m"), smallFont);
        item->setPos(x, y);
        item->setFlag(QGraphicsItem::ItemIgnoresTransformations);
        return item;
    };
    // Labels go to every second grid line, so the lines that zoomView() hides are the unlabelled
    // ones. With 15 lines per side, i runs to 7 and the last label is 1400 for a grid of 100.
    for (int i = 0; i <= (E / g) / 2; i++)
    {
        const int v = i * 2 * g;
        m_xLabels.append(label(v, v, 0));
        m_xLabels.append(label(-v, -v, 0));
        // Positive y values lie at negative scene y, so the label for v is placed at -v.
        m_yLabels.append(label(v, 0, -v));
        m_yLabels.append(label(-v, 0, v));
    }
}

void TovixPlotterGuiPlotOpengl::buildPointWindow()
{
    m_pointWindow = new QFrame(this, Qt::Popup);
    m_pointWindow->setFrameShape(QFrame::WinPanel);
    m_pointWindow->setFrameShadow(QFrame::Raised);
    m_pointWindow->setLineWidth(3);
    QGridLayout* layout = new QGridLayout(m_pointWindow);
    const char* labels[7] = {"Plot item and track data",    "Track ID:",
                             "Current position [x, y]:",    "Track color [hex]:",
                             "Time since detection [sec]:", "Speed in detect time [m/sec]:",
                             "Length of track [m]:"};
    // The heading takes row 1 and has no field, so the six value fields start one row lower,
    // beside labels 1 to 6.
    for (int i = 0; i < 7; i++)
        layout->addWidget(new QLabel(tr(labels[i]), m_pointWindow), 1 + i, 1);
    for (int i = 0; i < 6; i++)
    {
        m_pointValues[i] = new QLineEdit(m_pointWindow);
        layout->addWidget(m_pointValues[i], 2 + i, 2);
    }
    QPushButton* cancel = new QPushButton(tr("Cancel"), m_pointWindow);
    layout->addWidget(cancel, 8, 2);
    connect(cancel, &QPushButton::clicked, this, &TovixPlotterGuiPlotOpengl::mPushButtonCancelClicked);
    m_pointWindow->close();
}

QWidget* TovixPlotterGuiPlotOpengl::widget()
{
    return m_view;
}

void TovixPlotterGuiPlotOpengl::setVisible(bool visible)
{
    // This acts on the widget that carries the timers, not on the map view; the view comes up
    // through showTick() while this widget is visible.
    QWidget::setVisible(visible);
}

void TovixPlotterGuiPlotOpengl::start()
{
    m_running = true;
    // The age of a point counts updates, and it reads as seconds only because this interval is
    // 1000 ms.
    m_dataTimer->start(1000);
}

void TovixPlotterGuiPlotOpengl::stop()
{
    if (!m_running)
        return;
    m_running = false;
    m_view->hide();
    m_dataTimer->stop();
}

void TovixPlotterGuiPlotOpengl::timerEvent(QTimerEvent* event)
{
    // The view is shown straight from the tick: a repaint request here would
    // repaint this widget and the plots under it 15 times a second for it.
    if (event->timerId() == m_showTimerId && isVisible())
        showTick();
}

void TovixPlotterGuiPlotOpengl::paintEvent(QPaintEvent*)
{
    showTick();
}

void TovixPlotterGuiPlotOpengl::showTick()
{
    // Checked first because this is called many times a second and the view is normally shown
    // already.
    if (m_view->isHidden())
        m_view->show();
}

void TovixPlotterGuiPlotOpengl::mPushButtonCancelClicked()
{
    m_pointWindow->close();
}

// ----------------------------------------------------------- per second

void TovixPlotterGuiPlotOpengl::executeTimeInfluenceOnTracks()
{
    for (PlotItem* item : m_trackPoints)
    {
        // All four components must have dropped to 50 or less. A point starts with alpha 255 and
        // gets there after 36 fading steps; from then on its colour no longer changes.
        const QColor c = item->getColor();
        if (c.red() <= 50 && c.green() <= 50 && c.blue() <= 50 && c.alpha() <= 50)
            item->setFading(false);
    }
}

void TovixPlotterGuiPlotOpengl::plotData()
{
    // 1. The first channel of a circular signal.
    m_recordCount = 0;
    const int numChannels = m_settings->getNumChannels();
    const TovixPlotCircularRecord* buffer = nullptr;
    for (int c = 0; c < numChannels && buffer == nullptr; c++)
        if (m_settings->getChannelDomain(c) == TOVIX_PLOT_BUFFER_CIRCULAR)
            buffer = m_settings->getChannelRecords(c);
    const int K = m_settings->getBufferLength(TOVIX_PLOT_BUFFER_CIRCULAR);
    // Without a circular signal the scene keeps what the last update drew.
    if (buffer == nullptr || K <= 0)
        return;
    // 2. The leading records with x and y both non-zero, copied while the
    // capture cannot write them.
    m_records.resize(static_cast<size_t>(K));
    {
        std::lock_guard<TovixPlotMutex> lock(*plotMutex());
        std::memcpy(m_records.data(), buffer, sizeof(TrackRecord) * static_cast<size_t>(K));
    }
    int n = 0;
    // The first record with a zero coordinate ends the list, whatever follows it. Records (3, 5),
    // (0, 4), (2, 2) give n = 1.
    while (n < K && m_records[n].x != 0.0f && m_records[n].y != 0.0f)
        n++;
    m_recordCount = n;

    // 3. Detections of this second replace those of the last.
    for (PlotItem* item : m_detections)
    {
        // The item is taken out of the scene before it is deleted, so that the scene holds no
        // pointer to it.
        m_scene->removeItem(item);
        delete item;
    }
    m_detections.clear();
    // This list also holds pointers to the detections just deleted, so it has to be emptied along
    // with theirs.
    m_lastSecond.clear();
    for (int i = 0; i < n; i++)
    {
        const TrackRecord& r = m_records[i];
        if (r.track != 0)
            continue;
        PlotItem* item = new PlotItem();
        item->setTrackNumber(0);
        item->setColor(QColor(Qt::black));
        item->setPosition(scenePoint(r.x, r.y));
        item->setPredictedPoint(scenePoint(r.predictedX, r.predictedY));
        // (0, 0) means no previous point, so a detection is drawn without a connecting line.
        item->setPreviousPoint(QPoint(0, 0));
        item->setSpeed(r.speed);
        item->setAge(0);
        item->setHead(false);
        item->setFading(false);
        item->setPredicting(false);
        m_lastSecond.append(item);
        m_detections.append(item);
        m_scene->addItem(item);
    }

    // 4. Points that have faded far enough stay as they are.
    executeTimeInfluenceOnTracks();

    // 5. The first tracked second starts every track it names.
    if (m_firstUpdate)
        for (int i = 0; i < n; i++)
            if (m_records[i].track > 0)
                m_tracks.append({m_records[i].track, scenePoint(m_records[i].x, m_records[i].y), QColor()});

    // 6. The previous newest point of every track in this second loses its
    // head and prediction marks.
    QList<int> numbers;
    // Collects the numbers in this second that already belong to a track. Tracks have only
    // positive numbers, so detections never match.
    for (int i = 0; i < n; i++)
        for (const PlotTrack& t : m_tracks)
            if (t.number == m_records[i].track)
            {
                numbers.append(t.number);
                break;
            }
    for (int p = m_trackPoints.size() - 1; p >= 0 && !numbers.isEmpty(); p--)
    {
        // Walking from the newest point backwards, the first hit for a number is the latest point
        // of that track. This must come before the new points are appended, or they would be found
        // instead.
        PlotItem* item = m_trackPoints[p];
        const int k = numbers.indexOf(item->getTrackNumber());
        if (k < 0)
            continue;
        item->setHead(false);
        item->setPredicting(false);
        item->update();
        // Each number is used up by its hit, so older points of the track are left alone and the
        // walk ends early.
        numbers.removeAt(k);
    }

    // 7. Ageing and fading; one new point per tracked record.
    for (PlotItem* item : m_trackPoints)
    {
        // Only points of earlier seconds are in the list yet, so the new ones below start with age
        // 0 and their full colour.
        item->incrementAge();
        if (item->isFading())
        {
            item->setColor(faded(item->getColor()));
            item->update();
        }
    }
    m_newPoints = 0;
    for (int i = 0; i < n; i++)
    {
        const TrackRecord& r = m_records[i];
        if (r.track <= 0)
            continue;
        PlotItem* item = new PlotItem();
        item->setPosition(scenePoint(r.x, r.y));
        item->setPredictedPoint(scenePoint(r.predictedX, r.predictedY));
        item->setTrackNumber(r.track);
        item->setSpeed(r.speed);
        // The random colour lasts only for a track seen for the first time; step 8 replaces it for
        // known tracks. Each component lies between 0 and 254.
        const int red = std::rand() % 255;
        const int green = std::rand() % 255;
        const int blue = std::rand() % 255;
        item->setColor(QColor(red, green, blue, 255));
        m_trackPoints.append(item);
        m_lastSecond.append(item);
        // The new points form the tail of m_trackPoints, and the steps below find them through
        // this count: with 12 points of which 3 are new, they are 9 to 11.
        m_newPoints++;
    }

    // 8. Linking the new points to their tracks.
    bool anyTracked = false;
    for (int i = 0; i < n; i++)
        anyTracked = anyTracked || m_records[i].track > 0;
    if (m_firstUpdate)
    {
        // Until the first tracked second the point list is empty, so the new points start at index
        // 0. Step 5 and step 7 both go through the records in order and skip the same ones, hence
        // point i belongs to track i and can give it its colour.
        for (int i = 0; i < m_newPoints && i < m_trackPoints.size(); i++)
        {
            PlotItem* item = m_trackPoints[i];
            item->setPreviousPoint(QPoint(0, 0));
            item->setPredicting(false);
            item->setHead(true);
            item->setAge(0);
            item->setFading(true);
            if (i < m_tracks.size())
                m_tracks[i].color = item->getColor();
        }
    }
    else
    {
        for (int i = m_trackPoints.size() - m_newPoints; i < m_trackPoints.size(); i++)
        {
            PlotItem* item = m_trackPoints[i];
            item->setPredicting(false);
            item->setAge(0);
            item->setFading(true);
            for (const PlotTrack& t : m_tracks)
                if (t.number == item->getTrackNumber())
                {
                    // The track still holds the position of its last sighting here, because step 9
                    // moves it on only afterwards. In the other order each point would be linked
                    // to itself.
                    item->setPreviousPoint(t.lastPosition);
                    // The track keeps the unfaded colour, so each new point starts bright however
                    // far its predecessors have faded.
                    item->setColor(t.color);
                    break;
                }
        }
    }
    if (anyTracked)
        m_firstUpdate = false;

    // 9. Tracks move on; new numbers start tracks in their new point's colour.
    for (int i = 0; i < n; i++)
    {
        const TrackRecord& r = m_records[i];
        const QPoint position = scenePoint(r.x, r.y);
        bool known = false;
        for (PlotTrack& t : m_tracks)
            if (t.number == r.track)
            {
                // A number that occurs twice in one second starts only one track in this step: the
                // first record appends it and the second finds it here and moves it on.
                t.lastPosition = position;
                known = true;
            }
        if (known || r.track <= 0)
            continue;
        QColor color;
        // Only the tail is searched, where step 7 has put the point of this record.
        for (int p = m_trackPoints.size() - m_newPoints; p < m_trackPoints.size(); p++)
            if (m_trackPoints[p]->getTrackNumber() == r.track)
            {
                color = m_trackPoints[p]->getColor();
                break;
            }
        m_tracks.append({r.track, position, color});
    }

    // 10. The new points enter the scene.
    for (; m_placed < m_trackPoints.size(); m_placed++)
    {
        // m_placed counts the points already in the scene, so each is added exactly once. They
        // enter last because linking has changed their previous point and with it their bounding
        // rectangle.
        PlotItem* item = m_trackPoints[m_placed];
        if (m_view->predictionMode())
            item->setPredicting(true);
        m_scene->addItem(item);
    }
}

void TovixPlotterGuiPlotOpengl::handleSingleClickEvents()
{
    const QPointF scenePosition = m_view->mapToScene(m_view->pressPosition());
    // The view's transform is passed because the labels ignore it, and the scene needs it to know
    // where they lie on screen.
    QGraphicsItem* top = m_scene->itemAt(scenePosition, m_view->transform());
    // The background, lines and labels are items too, and only a PlotItem may be cast below.
    if (top == nullptr || top->type() != PlotItem::Type)
        return;
    const PlotItem* item = static_cast<const PlotItem*>(top);
    const QPoint global = m_view->mapToGlobal(m_view->pressPosition()) + QPoint(1, 1);
    m_pointWindow->setGeometry(QRect(global, QSize(350, 240)));
    m_pointValues[0]->setText(QString::number(item->getTrackNumber()));
    // The position is stored in scene coordinates, so y is negated back: a point at scene (12,
    // -30) shows as 12, 30.
    m_pointValues[1]->setText(QStringLiteral("%1, %2").arg(item->getPosition().x()).arg(-item->getPosition().y()));
    m_pointValues[2]->setText(item->getColor().name());
    m_pointValues[3]->setText(QString::number(item->getAge()));
    m_pointValues[4]->setText(QString::number(item->getSpeed(), 'g', 6));
    m_pointValues[5]->setText(tr("Needs to be calculated"));
    m_pointWindow->show();
}

void TovixPlotterGuiPlotOpengl::updatePredMode()
{
    for (const PlotTrack& t : m_tracks)
        for (int p = m_trackPoints.size() - 1; p >= 0; p--)
            if (m_trackPoints[p]->getTrackNumber() == t.number)
            {
                // Only the newest point of each track is changed, since plotData() has already
                // taken the mark from the older ones.
                m_trackPoints[p]->setPredicting(false);
                m_trackPoints[p]->update();
                break;
            }
}

void TovixPlotterGuiPlotOpengl::clearWholeScene()
{
    // These resets belong together: the first-update branch counts points from index 0, and
    // m_placed is an index into the same list, so both need the lists to start empty.
    m_firstUpdate = true;
    m_placed = 0;
    // Detections of the last second stay owned until the next update.
    m_lastSecond.clear();
    m_trackPoints.clear();
    m_tracks.clear();
}

// ------------------------------------------------------------- map slots

void TovixPlotterGuiPlotOpengl::handleCoordLabel()
{
    m_coordLabel->setPlainText(m_view->coordinateText());
    const QPointF p = m_view->mousePosition();
    // The label follows the mouse, at a position cut to whole scene units.
    m_coordLabel->setPos(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

void TovixPlotterGuiPlotOpengl::changeView()
{
    m_gridSize = m_view->gridSize();
    m_posX = m_view->positiveX();
    m_negX = m_view->negativeX();
    m_posY = m_view->positiveY();
    m_negY = m_view->negativeY();
    const float W = m_posX - m_negX;
    const float H = m_posY - m_negY;
    if (m_sceneWidth / W == 1.0f && m_sceneHeight / H == 1.0f)
        return;
    // The top edge is the positive y limit negated. With x from -400 to 400 and y from -100 to
    // 800, the rectangle starts at (-400, -800), is 800 by 900 and has its centre at (0, -350).
    const QRectF rect(m_negX, -m_posY, W, H);
    m_scene->setSceneRect(rect);
    m_view->centerOn(rect.center());
    m_sceneWidth = W;
    m_sceneHeight = H;
}

void TovixPlotterGuiPlotOpengl::zoomView()
{
    // The transform is already the accumulated zoom and replaces the old one. Centring comes
    // second, as it works with the transform then in force.
    m_view->setTransform(m_view->zoomTransform());
    m_view->centerOn(m_view->zoomCenter());
    const double s = m_view->zoomTransform().m11();
    const double t = m_view->zoomTransform().m22();
    // Lines of odd multiples of the grid size: entries 0, 1 (i = 1), 4, 5
    // (i = 3), ... of the line lists (two signs per i).
    auto setOddLines = [this](bool visible) {
        for (QList<QGraphicsLineItem*>* list : {&m_horizontalLines, &m_verticalLines})
            for (int k = 0; k < list->size(); k++)
                if ((k / 2) % 2 == 0)
                    (*list)[k]->setVisible(visible);
    };
    // At exactly 0.7 neither test holds and the lines stay as they are; the same goes for the
    // labels at 0.25.
    if (s < 0.7 && t < 0.7)
        setOddLines(false);
    if (s > 0.7 && t > 0.7)
        setOddLines(true);
    // The labels keep their size on screen while the gaps between them shrink: 200 units between
    // two labels are only 50 pixels at a zoom of 0.25.
    if (s > 0.25 && t > 0.25)
        for (QGraphicsTextItem* label : m_xLabels)
            label->setVisible(true);
    if (s < 0.25 && t < 0.25)
        for (QGraphicsTextItem* label : m_xLabels)
            label->setVisible(false);
}

void TovixPlotterGuiPlotOpengl::loadImage()
{
    QList<QGraphicsItem*> others;
    // The background leaves first, so that it is not collected with the other items and put back
    // above the new one.
    if (m_background && m_background->scene() == m_scene)
        m_scene->removeItem(m_background);
    for (QGraphicsItem* item : m_scene->items(Qt::AscendingOrder))
        if (item->parentItem() == nullptr)
        {
            // The items are collected in stacking order and added again in the same order, which
            // lays the new picture beneath them and keeps their order among themselves. Children
            // move with their parents, so only top-level items are taken.
            others.append(item);
            m_scene->removeItem(item);
        }
    // The previous default picture is no longer used.
    if (m_background && m_background != m_view->pictureItem())
        delete m_background;
    // From now on the picture item belongs to the scene, and the view's destructor leaves it
    // alone. Browsing again brings the same item back, which is why the test above spares it.
    m_background = m_view->pictureItem();
    m_background->setTransformationMode(Qt::SmoothTransformation);
    m_scene->addItem(m_background);
    for (QGraphicsItem* item : others)
        m_scene->addItem(item);
    m_background->setPos(-1500, -1500);
    const QPixmap picture = m_background->pixmap();
    // The sizes are divisors, so an empty pixmap keeps the previous transform.
    if (picture.width() > 0 && picture.height() > 0)
    {
        m_scaleX = static_cast<float>(kPictureSpan / picture.width());
        m_scaleY = static_cast<float>(kPictureSpan / picture.height());
        m_background->setTransform(QTransform::fromScale(m_scaleX, m_scaleY));
    }
}
