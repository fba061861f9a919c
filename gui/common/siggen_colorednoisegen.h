#ifndef TOVIX_GUI_COMMON_SIGGEN_COLOREDNOISEGEN_H
#define TOVIX_GUI_COMMON_SIGGEN_COLOREDNOISEGEN_H
// Coloured-noise generator tab ("Colored noise generator" of the signal
// generator's tab) and parameter object with its plot signals and INI
// section.
//
// The tab edits every channel's supporting points: a new level goes to the
// module at once, a new frequency waits for "Update", which sorts the
// channel's points by frequency, writes them, and has the filter designed.
// The design runs here, on the GUI thread, through the generator's builder
// call (the convolution takes the new filter over at a frame boundary); the
// tab then polls the request flag every 100 ms and, once it is cleared,
// shows the new magnitude response.  GUI thread only; the module must
// outlive both.

#include <QList>
#include <QString>
#include <QTimer>
#include <vector>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"
#include "ini/conv_sections.h"
#include "ini/config_ini.h"

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class TovixPlotterCategory;
class TovixStaticPlotVector;
class TovixTabWidget;
struct tTovixAlgCoreCommonSiggenColoredNoisegen;

class TabAlgoStructureTovixCommonSiggenColoredNoisegen : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonSiggenColoredNoisegen(tTovixAlgCoreCommonSiggenColoredNoisegen* psGen,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixStaticPlotVector* plot() const { return m_pPlot; }
    QCheckBox* logXBox() const { return m_pLogX; }
    TovixTabWidget* channelPages() const { return m_pPages; }
    const QList<QPushButton*>& updateButtons() const { return m_updateButtons; }
    // Spin boxes by channel * P + point.
    const QList<QDoubleSpinBox*>& frequencyBoxes() const { return m_freqBoxes; }
    const QList<QDoubleSpinBox*>& levelBoxes() const { return m_levelBoxes; }
    const QTimer& pollTimer() const { return m_timer; }
    float levelMaximum() const { return m_fLevelMax; }
    float levelMinimum() const { return m_fLevelMin; }

public slots:
    void updateFilter(int iChannel);
    void updateXAxis();
    void isNewFilterReady();
    void updateFreqPoints(int iSpinBox);
    void updateAmplPoints(int iSpinBox);
    void updatePlot(int iChannel);
    void computeFreqResponse();

private:
    void moveMarker(int iChannel, int iPoint);
    void setLevelLimits();

    tTovixAlgCoreCommonSiggenColoredNoisegen* m_psGen;  // not owned
    int m_iCurrentChannel = 0;
    float m_fLevelMax = -300.0f;
    float m_fLevelMin = 300.0f;
    bool m_bFrequenciesChanged = false;
    QTimer m_timer;
    TovixTabWidget* m_pPages = nullptr;
    QCheckBox* m_pLogX = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
    QList<QPushButton*> m_updateButtons;
    QList<QDoubleSpinBox*> m_freqBoxes;
    QList<QDoubleSpinBox*> m_levelBoxes;
    std::vector<std::vector<float>> m_freq;   // the tab's copy of every channel's points
    std::vector<std::vector<float>> m_level;
    std::vector<float> m_fftIn;               // the filter zero-padded to the design FFT
    std::vector<tTovixAlgCoreComplex> m_fftOut;
};

class TovixAlgstructCommonSiggenColoredNoisegen : public TovixAlgstructConfigIni
{
public:
    // Registers "ppfWhiteNoise", "ppfColoredNoise" and "ppcColoredNoiseSpec"
    // in the generator's context, the convolution's settable values, and a
    // plot scenario named after the generator's caller text under pParent
    // (which owns it; null: no scenario).  A failed registration ends it.
    TovixAlgstructCommonSiggenColoredNoisegen(tTovixAlgCoreCommonSiggenColoredNoisegen* psGen,
                                              TovixPlotterCategory* pParent);
    // Section header "ColoredNoisegenerator: <key>", the settings, the
    // switches, the points and the convolution's section; read back by init.
    QString generateIniText() const override;
    bool registered() const { return m_bRegistered; }

private:
    tTovixAlgCoreCommonSiggenColoredNoisegen* m_psGen;  // not owned
    TovixAlgstructCommonConvMatrix m_conv;
    bool m_bRegistered = false;
};

#endif
