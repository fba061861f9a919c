#ifndef TOVIX_GUI_COMMON_EQUALIZER_PEAK_H
#define TOVIX_GUI_COMMON_EQUALIZER_PEAK_H

// Tab of the shelving and peak equaliser (core/common/equalizer_peak.h): one
// channel at a time, its low shelving filter, its peak filters and its high
// shelving filter, with the channel's magnitude and phase response.
//
// Every edit goes through the equaliser's setters (or, for a shelving
// filter's switch, its flag followed by a commit), which publish a new
// coefficient set that the processing thread takes over at its next frame
// boundary; so the tab may edit while processing runs.  The setters derive
// a filter's switch from its gain (on outside +-0.001 dB), and the group
// boxes follow.  GUI thread only.  The section writer is in
// ini/equalizer_sections.h.

#include <QGroupBox>
#include <QList>

#include "app/widgets/tovix_widget.h"

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonEqualizerPeak;

// Editor of one peak filter: a checkable group box "Peak filter j" with
// gain, centre frequency and bandwidth.
class TdWidgetPeakFilter : public QGroupBox
{
    Q_OBJECT
public:
    TdWidgetPeakFilter(QWidget* pParent, QVBoxLayout* pColumn, int iChannel, int iPeak, const QString& qTitle,
                       tTovixAlgCoreCommonEqualizerPeak* psEqualizer);

    int channel() const { return m_iChannel; }
    int peak() const { return m_iPeak; }
    QDoubleSpinBox* gainBox() const { return m_pGain; }
    QDoubleSpinBox* centerBox() const { return m_pCenter; }
    QDoubleSpinBox* bandwidthBox() const { return m_pBandwidth; }

signals:
    void updatePlot();

public slots:
    void activatePeakFilter(bool bActive);
    void updateParametersPeakFilter();

private:
    tTovixAlgCoreCommonEqualizerPeak* m_psEqualizer;  // not owned
    int m_iChannel;
    int m_iPeak;
    QDoubleSpinBox* m_pGain;
    QDoubleSpinBox* m_pCenter;
    QDoubleSpinBox* m_pBandwidth;
};

class TabAlgstructCommonEqualizerPeak : public TovixWidget
{
    Q_OBJECT
public:
    // The equaliser must outlive the tab.
    TabAlgstructCommonEqualizerPeak(TovixWidget* pParentTovixWidget, tTovixAlgCoreCommonEqualizerPeak* psEqualizer,
                                    QWidget* pParent);
    ~TabAlgstructCommonEqualizerPeak() override;

    int selectedChannel() const { return m_iSelectedChannel; }
    QComboBox* channelBox() const { return m_pChannelBox; }
    QGroupBox* lowShelvGroup() const { return m_pLowGroup; }    // null without channels
    QGroupBox* highShelvGroup() const { return m_pHighGroup; }  // null without channels
    QDoubleSpinBox* lowShelvGainBox() const { return m_pLowGain; }
    QDoubleSpinBox* lowShelvBandwidthBox() const { return m_pLowBandwidth; }
    QDoubleSpinBox* highShelvGainBox() const { return m_pHighGain; }
    QDoubleSpinBox* highShelvBandwidthBox() const { return m_pHighBandwidth; }
    const QList<TdWidgetPeakFilter*>& peakFilterWidgets() const { return m_peakWidgets; }
    QVBoxLayout* column() const { return m_pColumn; }
    QScrollArea* scrollArea() const { return m_pScroll; }
    QGridLayout* mainGrid() const { return m_pGrid; }
    TovixStaticPlotVector* responsePlot() const { return m_pPlot; }

public slots:
    void updatePlot();
    void setSelectedChannel(int iChannel);
    void activateLowShelvFilter(bool bActive);
    void activateHighShelvFilter(bool bActive);
    void updateParametersLowShelvFilter();
    void updateParametersHighShelvFilter();

private:
    void buildPeakWidgets(int iChannel);
    void removePeakWidgets();

    tTovixAlgCoreCommonEqualizerPeak* m_psEqualizer;  // not owned
    int m_iSelectedChannel = 0;
    bool m_bRefill = false;  // set while the controls are reloaded for another channel
    QGridLayout* m_pGrid;
    QComboBox* m_pChannelBox;
    QGroupBox* m_pLowGroup = nullptr;
    QGroupBox* m_pHighGroup = nullptr;
    QDoubleSpinBox* m_pLowGain = nullptr;
    QDoubleSpinBox* m_pLowBandwidth = nullptr;
    QDoubleSpinBox* m_pHighGain = nullptr;
    QDoubleSpinBox* m_pHighBandwidth = nullptr;
    QList<TdWidgetPeakFilter*> m_peakWidgets;  // owned (children of the column)
    QScrollArea* m_pScroll;
    QWidget* m_pColumnWidget;
    QVBoxLayout* m_pColumn;
    TovixStaticPlotVector* m_pPlot;
};

#endif
