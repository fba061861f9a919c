#ifndef TOVIX_GUI_COMMON_MEL_FILTERBANK_H
#define TOVIX_GUI_COMMON_MEL_FILTERBANK_H

// Read-only sub-tab of a mel filterbank (core/common/mel_filterbank.h): the
// numbers of bands and bins and the weights of every band over frequency,
// even bands on one curve and odd bands on the other.  Its only controls
// choose the scaling of the two axes.  The family owns the filterbank.

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QComboBox;
class QLabel;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonMelFilterbank;

class TabAlgoStructureTovixCommonMelFB : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonMelFB(tTovixAlgCoreCommonMelFilterbank* psMel, T_FLOAT fSampleRate,
                                     TovixWidget* pParentTovixWidget, QWidget* pParent);

    QComboBox* frequencyScalingBox() const { return m_pFrequencyScaling; }
    QComboBox* amplitudeScalingBox() const { return m_pAmplitudeScaling; }
    QLabel* bandsLabel() const { return m_pBands; }
    QLabel* binsLabel() const { return m_pBins; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    void updatePlot();

private:
    tTovixAlgCoreCommonMelFilterbank* m_psMel;  // not owned
    T_FLOAT m_fSampleRate;
    QLabel* m_pBands;
    QLabel* m_pBins;
    QComboBox* m_pFrequencyScaling;
    QComboBox* m_pAmplitudeScaling;
    TovixStaticPlotVector* m_pPlot;
};

#endif
