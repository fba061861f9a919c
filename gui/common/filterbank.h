#ifndef TOVIX_GUI_COMMON_FILTERBANK_H
#define TOVIX_GUI_COMMON_FILTERBANK_H

// Sub-tab of one analysis or synthesis filterbank (core/common/
// filterbank_analysis.h, filterbank_synthesis.h): its fixed sizes, the
// switch of its emphasis cascade, the controls of the synthesis side's
// decimation demonstration, and a plot of the prototype window, the window's
// response or the emphasis cascade's response.
//
// The family owns the filterbank; the tab never creates, resets or frees it.
// Sizes are read once at construction.  The controls write single fields
// that the processing thread reads once per frame.

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class TovixGuiCheckBox;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonBiquad;
struct tTovixAlgCoreCommonFilterbankAnalysis;
struct tTovixAlgCoreCommonFilterbankSynthesis;

class TabAlgoStructureTovixCommonFilterbank : public TovixWidget
{
    Q_OBJECT
public:
    // Page "qrc:/res/gui_pc_common_filterbank_analysis.html".
    TabAlgoStructureTovixCommonFilterbank(tTovixAlgCoreCommonFilterbankAnalysis* psFbAna, T_FLOAT fSampleRate,
                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    // Page "qrc:/res/gui_pc_common_filterbank_synthesis.html".
    TabAlgoStructureTovixCommonFilterbank(tTovixAlgCoreCommonFilterbankSynthesis* psFbSyn, T_FLOAT fSampleRate,
                                          TovixWidget* pParentTovixWidget, QWidget* pParent);

    // Controls, for tests and owners.
    QGridLayout* parameterGrid() const { return m_pParameterGrid; }
    QRadioButton* windowButton() const { return m_pRadio[0]; }
    QRadioButton* windowResponseButton() const { return m_pRadio[1]; }
    QRadioButton* emphasisResponseButton() const { return m_pRadio[2]; }
    QComboBox* scalingBox() const { return m_pScaling; }
    TovixGuiCheckBox* emphasisBox() const { return m_pEmphasis; }
    QDoubleSpinBox* noiseGainReBox() const { return m_pGainRe; }  // null without decimation
    QDoubleSpinBox* noiseGainImBox() const { return m_pGainIm; }  // null without decimation
    QCheckBox* decimationBox() const { return m_pDecimation; }    // null unless decimation and demo mode
    TovixStaticPlotVector* plot() const { return m_pPlot; }
    // Number of filled rows of the "Parameters" group.
    int parameterRows() const { return m_iParameterRows; }

public slots:
    void updateAnaPlot();
    void updateSynPlot();
    void toggleDemoMode(bool bActive);
    void changeGainRe(double value);
    void changeGainIm(double value);

private:
    void buildLayout(bool bAnalysis);
    QLabel* addParameterLabel(const QString& qText);
    void redraw(const T_FLOAT* pfWindow, int iLength, tTovixAlgCoreCommonBiquad* psEmphasis,
                const QString& qEmphasisLabel);
    void showFrequencyDisplay(const QString& qYLabel);

    tTovixAlgCoreCommonFilterbankAnalysis* m_psFbAna = nullptr;   // not owned
    tTovixAlgCoreCommonFilterbankSynthesis* m_psFbSyn = nullptr;  // not owned
    T_FLOAT m_fSampleRate;
    int m_iLength = 0;  // window length: plot points
    int m_iParameterRows = 0;
    QGridLayout* m_pParameterGrid = nullptr;
    QRadioButton* m_pRadio[3] = {nullptr, nullptr, nullptr};
    QComboBox* m_pScaling = nullptr;
    TovixGuiCheckBox* m_pEmphasis = nullptr;
    QDoubleSpinBox* m_pGainRe = nullptr;
    QDoubleSpinBox* m_pGainIm = nullptr;
    QCheckBox* m_pDecimation = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
};

#endif
