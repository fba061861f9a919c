#ifndef TOVIX_GUI_COMMON_PITCHEST_H
#define TOVIX_GUI_COMMON_PITCHEST_H
// Tab and parameter object of an embedded pitch estimation.  The tab edits
// the four parameters of the running module (clipping threshold and peak
// height in percent, the pitch range in Hz); the module has no configuration
// keys, so the parameter object's INI text is empty.  GUI thread only; the
// module must outlive both.

#include <QString>

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreCommonPitchest;

class TabAlgoStructureTovixCommonPitchest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonPitchest(tTovixAlgCoreCommonPitchest* psPitchest, TovixWidget* pParentTovixWidget,
                                        QWidget* pParent);
    QDoubleSpinBox* clipThresholdBox() const { return m_pClip; }
    QDoubleSpinBox* peakHeightBox() const { return m_pPeak; }
    QDoubleSpinBox* freqMinBox() const { return m_pFreqMin; }
    QDoubleSpinBox* freqMaxBox() const { return m_pFreqMax; }

public slots:
    void onClipThreshChanged(double dValue);
    void onPeakHeightChanged(double dValue);
    void onFreqMaxChanged(double dValue);
    void onFreqMinChanged(double dValue);

private:
    tTovixAlgCoreCommonPitchest* m_psPitchest;  // not owned
    QDoubleSpinBox* m_pClip = nullptr;
    QDoubleSpinBox* m_pPeak = nullptr;
    QDoubleSpinBox* m_pFreqMin = nullptr;
    QDoubleSpinBox* m_pFreqMax = nullptr;
};

class TovixAlgstructCommonPitchest
{
public:
    explicit TovixAlgstructCommonPitchest(tTovixAlgCoreCommonPitchest* psPitchest) : m_psPitchest(psPitchest) {}
    // Also registers "ppfMicIn" and "pfPitchOut" and offers them in the
    // scenario "Pitch estimation" under pParent (which owns it).
    TovixAlgstructCommonPitchest(tTovixAlgCoreCommonPitchest* psPitchest, TovixPlotterCategory* pParent);
    tTovixAlgCoreCommonPitchest* pitchest() const { return m_psPitchest; }
    TovixPlotterScenario* scenario() const { return m_pScenario; }
    // Empty: the module reads no configuration.
    QString generateIniText() const { return QString(); }

private:
    tTovixAlgCoreCommonPitchest* m_psPitchest;  // not owned
    TovixPlotterScenario* m_pScenario = nullptr;  // owned by the category tree
};

#endif
