#ifndef TOVIX_PLOTTER_PLOT_TRACK_SCENE_H
#define TOVIX_PLOTTER_PLOT_TRACK_SCENE_H

// The track scene: the plot view of a plotter window for circular signals
// (plot kind 16).  Its data are 32-byte track records (TrackRecord) that the
// capture copies into the channel's circular buffer.  Once a second the view
// reads the current records: detections (track number 0) are black circles
// for one second; every record with a track number adds a segment from the
// track's last position in the track's colour, whose end carries the head
// mark and, in prediction mode, a red line to the predicted position.  Older
// points darken and turn transparent by 4 % a second until every colour
// component is at most 50.
//
// The map around the tracks is a graphics scene in metres (x to the right,
// y to the north; scene y = -north) shown by TovixPlotterGraphicsView, with
// a background picture, a metre grid with labels, a coordinate readout under
// the mouse, wheel zoom (grid and labels thin out when zoomed out), single
// clicks (the point window of the item under the mouse) and double clicks
// (the properties dialog: axis ranges, grid size, prediction mode, picture,
// "Clear").
//
// GUI thread only.  The records are copied under the plot mutex.

#include <QColor>
#include <QFrame>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QTransform>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "plotter/plot_view.h"

class QCheckBox;
class QComboBox;
class QGraphicsLineItem;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsTextItem;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;
class TovixPlotterSettings;

// One record of a circular signal, host byte order.
struct TrackRecord
{
    float x;           // metres, to the right
    float y;           // metres, upward
    float predictedX;  // metres
    float predictedY;  // metres
    float speed;       // m/s
    float reserved[2];
    int32_t track;     // 0: detection without a track, > 0: track number
};
static_assert(sizeof(TrackRecord) == 32, "track records are 32 bytes");

// The open-file dialog of the picture choice, arguments as
// QFileDialog::getOpenFileName without parent; "" when cancelled.  Tests
// install their own; an empty function restores the file dialog.
using TovixTrackSceneOpenDialog =
    std::function<QString(const QString& caption, const QString& folder, const QString& filter)>;
void setTovixTrackSceneOpenDialog(const TovixTrackSceneOpenDialog& dialog);

// One drawn point of the scene (a detection or a track point).
class PlotItem : public QGraphicsItem
{
public:
    PlotItem();

    enum
    {
        Type = UserType
    };
    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    int getPenWidth() const { return m_penWidth; }
    void setPenWidth(int w) { m_penWidth = w; }
    QPoint getPosition() const { return m_position; }
    void setPosition(const QPoint& p) { prepareGeometryChange(); m_position = p; }
    QPoint getPreviousPoint() const { return m_previous; }
    void setPreviousPoint(const QPoint& p) { prepareGeometryChange(); m_previous = p; }
    QPoint getPredictedPoint() const { return m_predicted; }
    void setPredictedPoint(const QPoint& p) { prepareGeometryChange(); m_predicted = p; }
    QColor getColor() const { return m_color; }
    void setColor(const QColor& c) { m_color = c; }
    bool isFading() const { return m_fading; }
    void setFading(bool on) { m_fading = on; }
    float getSpeed() const { return m_speed; }
    void setSpeed(float v) { m_speed = v; }
    int getTrackNumber() const { return m_track; }
    void setTrackNumber(int n) { m_track = n; }
    int getAge() const { return m_age; }
    void setAge(int a) { m_age = a; }
    void incrementAge() { m_age++; }
    bool isHead() const { return m_head; }
    void setHead(bool on) { m_head = on; }
    bool isPredicting() const { return m_prediction; }
    void setPredicting(bool on) { m_prediction = on; }

private:
    int m_penWidth = 5;
    QPoint m_position;
    QPoint m_previous;  // (0, 0): none
    QPoint m_predicted;
    QColor m_color = QColor(100, 100, 100, 100);
    bool m_fading = true;
    float m_speed = 0.0f;
    int m_track = -1;
    int m_age = 0;
    bool m_head = true;
    bool m_prediction = false;
};

struct PlotTrack
{
    int number;
    QPoint lastPosition;  // scene coordinates
    QColor color;
};

// The map's graphics view: reports what the user does through its signals
// and owns the properties dialog.
class TovixPlotterGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    TovixPlotterGraphicsView();
    ~TovixPlotterGraphicsView() override;

    // Builds the properties dialog (once).
    void createDialog();

    QString coordinateText() const { return m_coordText; }
    const QTransform& zoomTransform() const { return m_zoom; }
    QPointF zoomCenter() const { return m_zoomCenter; }
    QPointF mousePosition() const { return m_mousePosition; }
    QPoint pressPosition() const { return m_pressPosition; }
    QTimer* clickTimer() const { return m_clickTimer; }
    int gridSize() const { return m_gridSize; }
    float positiveX() const { return m_posX; }
    float negativeX() const { return m_negX; }
    float positiveY() const { return m_posY; }
    float negativeY() const { return m_negY; }
    int gridExtent() const { return m_gridExtent; }
    bool predictionMode() const { return m_predictionMode; }
    QString picturePath() const { return m_picturePath; }
    QGraphicsPixmapItem* pictureItem() const { return m_pictureItem; }

    QFrame* dialog() const { return m_dialog; }
    QSpinBox* positiveXBox() const { return m_posXBox; }
    QSpinBox* negativeXBox() const { return m_negXBox; }
    QSpinBox* positiveYBox() const { return m_posYBox; }
    QSpinBox* negativeYBox() const { return m_negYBox; }
    QComboBox* gridBox() const { return m_gridBox; }
    QCheckBox* predictionBox() const { return m_predictionBox; }
    QLineEdit* pathEdit() const { return m_pathEdit; }
    QPushButton* browseButton() const { return m_browse; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The readout of a scene point: "   X: <x> m, Y: <-y> m", both truncated.
    static QString readout(const QPointF& scenePoint);

signals:
    void MouseMoveSignal();
    void ViewChangedSignal();
    void ZoomSignal();
    void LoadImageSignal();
    void SingleClickSignal();
    void PredModeChangedSignal();
    void ClearSceneSignal();

public slots:
    void mPushButtonBrowseClicked();
    void mPushButtonClearClicked();
    void mPushButtonOkClicked();
    void mPushButtonCancelClicked();
    void decideBetweenSingleAndDoubleClickEvent();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QTimer* m_clickTimer;
    QString m_coordText;
    QTransform m_zoom;
    QPointF m_zoomCenter;
    QPointF m_mousePosition;
    QPoint m_pressPosition;
    QFrame* m_dialog = nullptr;
    QSpinBox* m_posXBox = nullptr;
    QSpinBox* m_negXBox = nullptr;
    QSpinBox* m_posYBox = nullptr;
    QSpinBox* m_negYBox = nullptr;
    QComboBox* m_gridBox = nullptr;
    QCheckBox* m_predictionBox = nullptr;
    QLineEdit* m_pathEdit = nullptr;
    QPushButton* m_browse = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_picturePath;
    QPixmap m_picture;
    QGraphicsPixmapItem* m_pictureItem;
    int m_gridSize = 100;
    float m_posX = 400.0f;
    float m_negX = -400.0f;
    float m_posY = 800.0f;
    float m_negY = -100.0f;
    int m_gridExtent = 1500;
    float m_initialWidth = 800.0f;
    float m_initialHeight = 850.0f;
    float m_zoomStep = 1.15f;
    bool m_predictionMode = true;
};

class TovixPlotterGuiPlotOpengl : public QWidget, public TovixPlotterGuiPlotGeneric
{
    Q_OBJECT
public:
    TovixPlotterGuiPlotOpengl(TovixPlotterSettings* settings, QWidget* parent);
    ~TovixPlotterGuiPlotOpengl() override;

    bool isRunning() const override { return m_running; }
    bool isShown() const override { return m_running; }
    int plotKind() const override { return 16; }
    void stop() override;
    void start() override;
    void updateLabels() override {}
    void updateVisibility() override {}
    void setPlotKind(int) override {}
    void updateAxes() override {}
    void setVisible(bool visible) override;
    QWidget* widget() override;

    // For tests and review.
    TovixPlotterGraphicsView* graphicsView() const { return m_view; }
    QGraphicsScene* scene() const { return m_scene; }
    QTimer* dataTimer() const { return m_dataTimer; }
    const QList<PlotItem*>& trackPoints() const { return m_trackPoints; }
    const QList<PlotItem*>& lastSecondItems() const { return m_lastSecond; }
    const QList<PlotTrack>& tracks() const { return m_tracks; }
    const QList<QGraphicsLineItem*>& verticalLines() const { return m_verticalLines; }
    const QList<QGraphicsLineItem*>& horizontalLines() const { return m_horizontalLines; }
    const QList<QGraphicsTextItem*>& xAxisLabels() const { return m_xLabels; }
    const QList<QGraphicsTextItem*>& yAxisLabels() const { return m_yLabels; }
    QGraphicsTextItem* coordinateLabel() const { return m_coordLabel; }
    QGraphicsPixmapItem* backgroundItem() const { return m_background; }
    QFrame* pointWindow() const { return m_pointWindow; }
    // The six values of the point window: track, position, colour, age,
    // speed, length.
    QLineEdit* pointValue(int i) const { return i >= 0 && i < 6 ? m_pointValues[i] : nullptr; }
    int recordCount() const { return m_recordCount; }
    // What the widget's 66 ms timer does: the graphics view is shown when
    // hidden while the widget is visible.
    void showTick();

public slots:
    void plotData();
    void executeTimeInfluenceOnTracks();
    void handleSingleClickEvents();
    void updatePredMode();
    void clearWholeScene();
    void mPushButtonCancelClicked();
    void handleCoordLabel();
    void changeView();
    void zoomView();
    void loadImage();

protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setUpScene();
    void buildPointWindow();
    // The record copy of the current second (n records with x and y both
    // non-zero).
    std::vector<TrackRecord> m_records;

    QTimer* m_dataTimer;
    QFrame* m_pointWindow = nullptr;
    QLineEdit* m_pointValues[6] = {};
    TovixPlotterGraphicsView* m_view;
    QGraphicsScene* m_scene;
    QGraphicsPixmapItem* m_background = nullptr;
    QList<PlotItem*> m_trackPoints;
    QList<PlotItem*> m_lastSecond;
    QList<PlotItem*> m_detections;  // of the last second (deleted at the next)
    QList<PlotTrack> m_tracks;
    QList<QGraphicsTextItem*> m_xLabels;
    QList<QGraphicsTextItem*> m_yLabels;
    QList<QGraphicsLineItem*> m_verticalLines;
    QList<QGraphicsLineItem*> m_horizontalLines;
    QGraphicsTextItem* m_coordLabel = nullptr;
    bool m_running = false;
    bool m_firstUpdate = true;
    TovixPlotterSettings* m_settings;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    float m_sceneWidth = 800.0f;
    float m_sceneHeight = 850.0f;
    int m_gridSize = 100;
    float m_posX = 400.0f, m_negX = -400.0f, m_posY = 800.0f, m_negY = -100.0f;
    int m_placed = 0;
    int m_newPoints = 0;
    int m_recordCount = 0;
    int m_showTimerId = -1;
};

#endif
