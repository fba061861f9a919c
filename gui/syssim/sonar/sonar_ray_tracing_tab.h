#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_RAY_TRACING_TAB_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_RAY_TRACING_TAB_H
// Page of one ray tracer of the sonar channel simulation: its fourteen
// parameters, the plot switch and the pair selectors, and two plots of the
// traces of the selected pair from the tracer's plot view: the horizontal
// fan with the azimuth eigenrays and the walls (xy), and the polar fan and
// eigenrays of one azimuth eigenray over range and depth (rz).
//
// A parameter that sizes a buffer frees the tracer's buffers, stores the
// value with its derived sizes, allocates again (positions kept) and
// rebuilds the plot it affects.  This happens only while frames stand
// still: the channel page disables the parameter controls while processing
// runs, and a change that reaches a setter meanwhile is refused (the value
// and the control stay as they were, with a message).  A value the tracer
// cannot use (its sizes refused) or a failed allocation restores the former
// value, sizes and buffers, with a message.  GUI thread.
#include <QList>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSyssimSonarRayTracing;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QScrollArea;
class QSpinBox;
class TovixStaticPlotVector;

class TabAlgstructSyssimSonarChanFreqRespRayTracing : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarChanFreqRespRayTracing(tTovixAlgCoreSyssimSonarRayTracing* psTracer,
                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgstructSyssimSonarChanFreqRespRayTracing() override;

    // The fourteen parameter controls in table order.
    const QList<QWidget*>& parameterControls() const { return m_controls; }
    QCheckBox* plotEnabledBox() const { return m_pEnablePlot; }
    QSpinBox* transmitterBox() const { return m_pTransmitter; }
    QSpinBox* receiverBox() const { return m_pReceiver; }
    QSpinBox* azimuthEigenrayBox() const { return m_pAzEig; }
    TovixStaticPlotVector* xyPlot() const { return m_pXyPlot; }
    TovixStaticPlotVector* rzPlot() const { return m_pRzPlot; }

    void updateRayTracesXy();
    void updateRayTracesRz();
    void setNorthWallStyle(bool bEnabled);
    void setSouthWallStyle(bool bEnabled);
    void setWestWallStyle(bool bEnabled);
    void setEastWallStyle(bool bEnabled);
    void disableControls();
    void enableControls();

signals:
    void switchToTabMainProcessing();

public slots:
    void setMaxRangeStepSize(int iValue);
    void setMinRangeStepSize(int iValue);
    void setMaxSoundSpeedGrad(double dValue);
    void setMaxAzAngle(double dValue);
    void setMinAzAngle(double dValue);
    void setAzAngleStepSize(double dValue);
    void setMaxNumAzEig(int iValue);
    void setOrderAz(int iValue);
    void setMaxPolAngle(double dValue);
    void setMinPolAngle(double dValue);
    void setPolAngleStepSize(double dValue);
    void setPolAngleStepSizeForSprLoss(double dValue);
    void setMaxNumPolEig(int iValue);
    void setOrderPol(int iValue);
    void updatePlotEnabled(bool bEnabled);

private:
    enum Rebuild
    {
        RebuildXy = 1,
        RebuildRz = 2
    };
    // Frees, stores the value, reallocates and rebuilds the plots in
    // iRebuild; false (nothing changed) when refused or restored.
    template <typename T>
    bool rebuild(T* pField, T value, int iRebuild);
    void buildXyPlot();
    void buildRzPlot();
    void setWallStyle(int iWall, bool bEnabled);
    void showControlValues();
    int selectedSlot(int* piTrans, int* piRec) const;

    tTovixAlgCoreSyssimSonarRayTracing* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    QList<QWidget*> m_controls;
    QCheckBox* m_pEnablePlot = nullptr;
    QLabel* m_pEnablePlotLabel = nullptr;
    QSpinBox* m_pTransmitter = nullptr;
    QSpinBox* m_pReceiver = nullptr;
    QSpinBox* m_pAzEig = nullptr;
    QGridLayout* m_pXyLayout = nullptr;
    QGridLayout* m_pRzLayout = nullptr;
    TovixStaticPlotVector* m_pXyPlot = nullptr;
    TovixStaticPlotVector* m_pRzPlot = nullptr;
    bool m_bProcessing = false;
};

#endif
