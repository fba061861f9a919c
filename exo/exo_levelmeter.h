#ifndef TOVIX_EXO_EXO_LEVELMETER_H
#define TOVIX_EXO_EXO_LEVELMETER_H
// The level meter of the extra window: the level of every input and output
// row of the core in dB, the core's processing load, the processed time and
// the warnings and errors of the message list, refreshed by a timer while
// processing runs.  Reads the core's rows, its profiler record and the
// message list from the GUI thread without locks (a bar may show a frame
// being written); the message list links an entry only once it is complete.

#include <QList>
#include <QString>
#include <QWidget>

#include <qwt_color_map.h>
#include <qwt_scale_draw.h>

#include "app/widgets/tovix_widget.h"

class QGridLayout;
class QLabel;
class QListWidget;
class QScrollArea;
class QTimer;
class QwtThermo;
class TovixExoWindow;
struct TovixExoLevelMeterSettings;
struct TovixMessage;
struct tTovixAlgCore;
struct tTovixAlgCoreProfiler;

// Level of a frame: 10 log10(mean square + 1e-15) dB (silence: -150 dB).
float exoLevelDb(const float* pfFrame, int iLength);
// Mean processing time per call as percent of the frame period; 0 before
// the first call or without a period.
float exoCpuLoadPercent(const tTovixAlgCoreProfiler* psProfiler);
// Refresh interval in ms for a rate (clamped to 1..120 per second), truncated.
int exoLevelMeterIntervalMs(int iDesiredFps);
// "hh:mm:ss.zzz" of processed frames, wrapping at 24 hours.
QString exoProcessedTimeText(long long llFrames, int iFrameshift, float fSampleRate);

class TovixExoLevelMeterChannelColorMap : public QwtLinearColorMap
{
public:
    TovixExoLevelMeterChannelColorMap();
};

// A scale without numbers.
class MyScaleDraw : public QwtScaleDraw
{
public:
    QwtText label(double) const override;
};

class TovixExoLevelMeterChannel : public QWidget
{
    Q_OBJECT
public:
    TovixExoLevelMeterChannel(QGridLayout* pGrid, int iRow, float fLevelFloor, bool bLabelledScale,
                              QWidget* pLevelMeter);
    QwtThermo* bar() const { return m_pBar; }
    void setFloor(float fLevelFloor, bool bDropToFloor);

private:
    QGridLayout* m_pLayout;
    QwtThermo* m_pBar;
    QwtScaleDraw* m_pScaleDraw;
};

class TovixExoLevelMeter : public QWidget
{
    Q_OBJECT
public:
    TovixExoLevelMeter(tTovixAlgCore* psCore, TovixExoLevelMeterSettings* psSettings, TovixExoWindow* pParent);
    ~TovixExoLevelMeter() override;

    void onProcessingStarted();
    void onProcessingStopped();
    void applySettings();

    int intervalMs() const;
    bool isRunning() const;
    const QList<TovixExoLevelMeterChannel*>& inputs() const { return m_inputs; }
    const QList<TovixExoLevelMeterChannel*>& outputs() const { return m_outputs; }
    QStringList inputLabels() const { return m_inputLabels; }
    QStringList outputLabels() const { return m_outputLabels; }
    QwtThermo* cpuBar() const { return m_pCpuBar; }
    QLabel* timeLabel() const { return m_pTimeLabel; }
    QListWidget* messages() const { return m_pMessages; }

signals:
    void toggleFullscreen();

public slots:
    void updateChannels();

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QWidget* buildChannels(const QString& title, bool bInputs);
    void takeNewMessages();

    tTovixAlgCore* m_psCore;
    TovixExoLevelMeterSettings* m_psSettings;
    QList<TovixExoLevelMeterChannel*> m_inputs;
    QList<TovixExoLevelMeterChannel*> m_outputs;
    QStringList m_inputLabels;
    QStringList m_outputLabels;
    QScrollArea* m_pScroll;
    QWidget* m_pContent;
    QGridLayout* m_pGrid;
    QTimer* m_pTimer;
    float m_fIntervalMs;
    QwtThermo* m_pCpuBar;
    QwtScaleDraw* m_pCpuScaleDraw;
    QLabel* m_pTimeLabel;
    QListWidget* m_pMessages;
    TovixMessage* m_pLastMessage = nullptr;
    int m_iMinWidth = 0;
    int m_iMinHeight = 0;
};

class TabTovixExoLevelMeter : public TovixWidget
{
    Q_OBJECT
public:
    TabTovixExoLevelMeter(TovixExoLevelMeterSettings* psSettings, TovixWidget* pParentTovixWidget,
                          QWidget* pParent = nullptr);

signals:
    void paramsChanged();

public slots:
    void slotParamsChanged();
};

#endif
