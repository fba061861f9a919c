#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULTS_CURRENT_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULTS_CURRENT_H
// The current-results views of the multi-sensor analysis (1D flux maps, 3D,
// pseudo-current arrow map): the replay controls that move the position in
// the averaged beat (a 20 ms timer, step buttons, the active range), the
// wheel zoom of the space domain, snapshots for the archive, and the view's
// part of exo.ini.  GUI thread only.

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <vector>

#include "exo/medical/exo_me_msa_files.h"
#include "ini/config_ini.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QSplitter;
class QPushButton;
class QSpinBox;
class QTimerEvent;
class QWheelEvent;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotMarker;
class QwtPlotShapeItem;
class TovixExoMeMsaMappingGrid;
class TovixExoMeMsaParams;
class TovixExoMeMsaResultCAM;
class TovixExoMeMsaResultXYC;
struct tTovixAlgCoreConfig;

// The exo.ini text of one view with mode prefix pcMode ("1D", "3D", "CAM"):
// start and stop time, speed, step, zoom factor (6 significant digits) and
// reference sensor, a blank line, the arrow length and the two
// interpolation factors when bCam, a blank line.  Lines end in CR LF; each
// reads back as pcMode + its key with blanks dropped ("1DStarttime").
QString exoMeMsaResultsIniText(const TovixExoMeMsaResultsSettings* ps, const char* pcMode, bool bCam);

class TovixExoMeMsaResultsCurrent : public QWidget, public TovixAlgstructConfigIni
{
    Q_OBJECT
public:
    // psList: the open exo.ini (null: defaults).  At most one of b3D, bCam.
    TovixExoMeMsaResultsCurrent(TovixExoMeMsaParams* pParams, QWidget* pParent, bool b3D, bool bCam,
                                const tTovixAlgCoreConfig* psList);
    ~TovixExoMeMsaResultsCurrent() override;

    QString generateIniText() const override;
    // The controls' values as exo.ini holds them.
    TovixExoMeMsaResultsSettings settings() const;
    // The time fraction the space domain shows: (N/2 + position) / N.
    float timeFraction() const;

    TovixExoMeMsaParams* mpParams;
    bool mb3D;
    bool mbCam;
    QString msMode;
    double mdCurrentPos = 0.0;
    bool mbReplayRunning = false;
    int miTimerId = 0;
    int miInterpolation = 1;
    double mdZoomFactor = 1.0;
    bool mbAxisListed[3] = {false, false, false};

    QPushButton* mpStart;
    QPushButton* mpStop;
    QSpinBox* mpStartTime;
    QSpinBox* mpStopTime;
    QSpinBox* mpSpeed;
    QPushButton* mpStepBackward;
    QSpinBox* mpStep;
    QPushButton* mpStepForward;
    QComboBox* mpAxis;
    QSpinBox* mpReference;
    QPushButton* mpSave;
    QCheckBox* mpBiLinear = nullptr;
    QCheckBox* mpNone = nullptr;
    QDoubleSpinBox* mpArrowLength = nullptr;
    QSpinBox* mpFactor = nullptr;
    QSpinBox* mpAdditionalFactor = nullptr;
    QwtPlot* mpTimePlot;
    QwtPlotCurve* mpEcgCurve;
    QwtPlotCurve* mpMcgCurve;
    QwtPlotMarker* mpMarker;
    QwtPlotShapeItem* mpActiveRange = nullptr;
    std::vector<QwtPlotMarker*> mvVerticalLines;
    std::vector<QwtPlotMarker*> mvHorizontalLines;

    // Space domain.  1D: per grid type (X, Y, Z) a scene and its view, the
    // background picture, the flux map and the grid overlay (each null until
    // it exists) and the "Dimension" check box.  Items that are out of their
    // scene are owned by this view.  CAM: the arrow map and its view.
    int miNumViews = 0;
    QSplitter* mpSplitter = nullptr;
    QGraphicsScene* mpScenes[3] = {};
    QGraphicsView* mpViews[3] = {};
    QGraphicsPixmapItem* mpBackgrounds[3] = {};
    TovixExoMeMsaResultXYC* mpMaps[3] = {};
    TovixExoMeMsaMappingGrid* mpOverlays[3] = {};
    QCheckBox* mpDimension[3] = {};
    QCheckBox* mpGrids = nullptr;
    TovixExoMeMsaResultCAM* mpCamMap = nullptr;
    QGraphicsView* mpCamView = nullptr;
    // The views the wheel zooms (1D: the three; CAM: the arrow map's).
    std::vector<QGraphicsView*> mvViews;

signals:
    void newResult(QPixmap qImage);
    // The replay position moved (time fraction of the beat).
    void newPosition(float fFraction);

public slots:
    void startClickedButton();
    void stopClickedButton();
    void stepForwardClickedButton();
    void stepBackwardClickedButton();
    void performSaveResult();
    void updateData();
    // A grid arrived (or was removed, counts 0): a running replay stops, the
    // grid's axis entry is listed (X, Y, Z order), the time domain redrawn.
    void performNewGrid(int iLX, int iLY, int iNSenX, int iNSenY, int gridType);
    // The grid's centre moved on the mapping (scene pixels).
    void performNewGridPos(int iX, int iY, int gridType);
    // The grid turned by a further 15 degrees on the mapping.
    void performNewAngle(int iAngle, int gridType);
    // The parameters hold a new background picture.
    void performNewBackground();

protected:
    void timerEvent(QTimerEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;

private slots:
    void handleBiLinearInterpolationCheckBox();
    void handleNoneInterpolationCheckBox();
    void updateTimeDomain();
    void updateActiveRange();
    void updateView();
    void developBackground();
    void deleteBackground();
    void updateBackground();

private:
    // Every flux map and the arrow map at the current time fraction.
    void updateSpaceDomain();
    void buildSpaceDomain(QWidget* pSpace);
    void advance(double dSamples);
    int dataLength() const;
    double sampleRate() const;
};

#endif
