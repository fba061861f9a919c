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

#include <QWidget>

#include <vector>

#include "exo/medical/exo_me_msa_replay.h"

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

signals:
    void clickReset();

public slots:
    void performAveragingReset();
    void updateWidgets();
    void updateLimits();

private:
    tTovixAlgCoreCardioAveraging* mpCore;
    TovixExoMeMsaParams* mpParams;
    FadingPlot* mpEcgPlot = nullptr;
    FadingPlot* mpLastPlot = nullptr;
    std::vector<FadingPlot*> mvPlots;
    QwtThermo* mpThermo;
    QPushButton* mpReset;
    QTimer* mpTimer;
};

#endif
