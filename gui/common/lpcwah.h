#ifndef TOVIX_GUI_COMMON_LPCWAH_H
#define TOVIX_GUI_COMMON_LPCWAH_H

// GUI side of the LPC wah-wah (core/common/lpcwah.h): the tab, which is the
// wah pedal (two sliders set the position in the vowel space and a plot
// shows the resulting magnitude response), and the INI section writer.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QLabel;
class QSlider;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonLpcwah;

// The section; modes as for every section writer ("noactive", "", or the
// activation key).  Lines end with CR LF.  Vowel names are written as
// stored, except characters the reader cannot carry in a bare value
// (control characters, blanks, '%', ';', '"'), which become '_' with a
// warning.
QString writeLpcwahIniSection(const tTovixAlgCoreCommonLpcwah* psLpcwah, const QString& qActiveMode,
                              const QString& qPrefix, const QString& qIndent);

class TabAlgoStructureTovixCommonAudioEffectsLpcwah : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonAudioEffectsLpcwah(tTovixAlgCoreCommonLpcwah* psLpcwah, TovixWidget* pParentTovixWidget,
                                                  QWidget* pParent);

    QSlider* xSlider() const { return m_pSliderX; }
    QSlider* ySlider() const { return m_pSliderY; }
    QLabel* xLabel() const { return m_pLabelX; }
    QLabel* yLabel() const { return m_pLabelY; }
    TovixStaticPlotVector* responsePlot() const { return m_pPlot; }

public slots:
    void sliderChanged();

private:
    tTovixAlgCoreCommonLpcwah* m_psLpcwah;  // not owned
    const int m_iSliderResolution = 256;
    const int m_iNumPlotPoints = 256;
    QLabel* m_pLabelX;
    QLabel* m_pLabelY;
    QSlider* m_pSliderX;
    QSlider* m_pSliderY;
    TovixStaticPlotVector* m_pPlot;
};

#endif
