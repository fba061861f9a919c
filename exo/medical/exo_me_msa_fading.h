#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_FADING_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_FADING_H
// The "Averaging process" tab of the multi-sensor analysis: for the ECG and
// every magnetic channel a plot of ten overlaid snapshots of the averaged
// beat, taken whenever the number of averages passes 1, 2, 4, 8 ..., the
// older ones fading out; a thermometer of the averages against the next
// snapshot point and "Reset", which asks the averaging to start again.
//
// The plots read the averaging module from the GUI thread through its beat
// copy (a beat the processing thread wrote during the copy is skipped and
// taken at the next tick); the only write is the reset request, a shared
// field the averaging serves at the start of its next frame.

#include <QGraphicsProxyWidget>
#include <QWidget>

#include <vector>

#include "exo/medical/exo_me_msa_replay.h"

class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsEllipseItem;
class QGraphicsRectItem;
class QGraphicsView;
class QPushButton;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotMarker;
class QwtThermo;
class QTimer;
class QGridLayout;
class TovixExoMe;
class TovixExoMeMsaParams;
struct tTovixAlgCoreCardioAveraging;

// Background grid of a time plot as gray dashed markers: vertical lines
// at 0, +-iStep, +-2 iStep ... inside dLow .. dHigh (the step at least one
// sample), horizontal lines at fifths of the left axis' interval.
void exoMeMsaAddGridLines(QwtPlot* pPlot, double dLow, double dHigh, int iStep, std::vector<QwtPlotMarker*>* pvVertical,
                          std::vector<QwtPlotMarker*>* pvHorizontal);
// Deletes (and so detaches) the markers of both lists.
void exoMeMsaDeleteGridLines(std::vector<QwtPlotMarker*>* pvVertical, std::vector<QwtPlotMarker*>* pvHorizontal);

class FadingPlot : public QWidget
{
    Q_OBJECT
public:
    FadingPlot(int iChannel, bool bEcg, tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot,
               TovixExoMeMsaParams* pParams, QWidget* pParent = nullptr);

    int threshold() const { return msFading.iThreshold; }
    int currentCurve() const { return msFading.iCurrentCurve; }
    const std::vector<QwtPlotCurve*>& curves() const { return mvCurves; }
    int verticalLineCount() const { return static_cast<int>(mvVertical.size()); }
    int horizontalLineCount() const { return static_cast<int>(mvHorizontal.size()); }
    QwtPlot* plot() const { return mpPlot; }

signals:
    void updateLimits();

public slots:
    void updatePlot();
    void developBackground();
    void deleteBackground();
    void resetClickedButton();

private:
    tTovixAlgCoreCardioAveraging* mpCore;
    TovixExoMe** mppWindowSlot;
    TovixExoMeMsaParams* mpParams;
    int miNumCurves = TOVIX_EXO_MSA_FADING_CURVES;
    tExoMeMsaFading msFading;
    std::vector<QwtPlotCurve*> mvCurves;
    std::vector<QwtPlotMarker*> mvVertical;
    std::vector<QwtPlotMarker*> mvHorizontal;
    QwtPlot* mpPlot;
    int miLength;
    std::vector<double> mpdX;  // i - L/2
    std::vector<double> mpdY;  // the snapshot being copied
    std::vector<float> mvCopy;
    int miChannel;
    bool mbEcg;
};

// A small picture of one sensor grid with the sensor routed to a channel
// filled black: the grid's frame (green X, blue Y, yellow Z) and one circle
// per sensor, numbered from the bottom left.  Not movable.
class TovixExoMeMsaFadingMappingGrid : public QGraphicsProxyWidget
{
    Q_OBJECT
public:
    TovixExoMeMsaFadingMappingGrid(int iLX, int iLY, int iNSenX, int iNSenY, int iGridType, int iSensor);

    int miDotSize = 35;
    int miSensor;
    int miGridType;
    QGraphicsScene* gridScene() const { return mpGridScene; }
    // The frame and the circles (in sensor order), for tests.
    QGraphicsRectItem* frame() const { return mpFrame; }
    const std::vector<QGraphicsEllipseItem*>& dots() const { return mvDots; }

signals:
    void newGridPos(int iGridType);
    void newAngle(int iGridType);

private:
    QGraphicsScene* mpGridScene;
    QGraphicsView* mpView;
    QGraphicsRectItem* mpFrame;
    std::vector<QGraphicsEllipseItem*> mvDots;
};

class TovixExoMeMsaFading : public QWidget
{
    Q_OBJECT
public:
    TovixExoMeMsaFading(tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot, TovixExoMeMsaParams* pParams,
                        QWidget* pParent = nullptr);

    // Its configuration text is empty.
    QString generateIniText() const { return QString(); }

    FadingPlot* ecgPlot() const { return mpEcgPlot; }
    const std::vector<FadingPlot*>& channelPlots() const { return mvPlots; }
    QwtThermo* thermo() const { return mpThermo; }
    QPushButton* resetButton() const { return mpReset; }
    QTimer* timer() const { return mpTimer; }
    // Channel i's small view and the grid pictures of grid type v in it.
    QGraphicsView* channelView(int i) const { return mvViews[static_cast<size_t>(i)]; }
    QGraphicsPixmapItem* channelBackground(int i) const { return mvBackgrounds[static_cast<size_t>(i)]; }
    TovixExoMeMsaFadingMappingGrid* gridItem(int v, int i) const
    {
        return mvGridItems[static_cast<size_t>(v)][static_cast<size_t>(i)];
    }
    // Whether channel i's view stands in the channel list.
    bool channelViewListed(int i) const;

signals:
    void clickReset();

public slots:
    void performAveragingReset();
    void updateWidgets();
    void updateLimits();
    void performNewGrid(int iLX, int iLY, int iNSenX, int iNSenY, int gridType);
    void performNewAngle(int iAngle, int gridType);
    void performNewGridPos(int iX, int iY, int gridType);
    void performNewBackground();

private:
    void updateChannelViews();

    tTovixAlgCoreCardioAveraging* mpCore;
    TovixExoMeMsaParams* mpParams;
    FadingPlot* mpEcgPlot = nullptr;
    FadingPlot* mpLastPlot = nullptr;
    std::vector<FadingPlot*> mvPlots;
    QwtThermo* mpThermo;
    QPushButton* mpReset;
    QTimer* mpTimer;
    QGridLayout* mpChannels = nullptr;
    std::vector<QGraphicsScene*> mvScenes;
    std::vector<QGraphicsView*> mvViews;
    std::vector<QGraphicsPixmapItem*> mvBackgrounds;
    std::vector<TovixExoMeMsaFadingMappingGrid*> mvGridItems[3];
};

#endif
