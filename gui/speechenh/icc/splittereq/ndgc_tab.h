#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_NDGC_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_NDGC_TAB_H
// "Noise dependent gain control" tab of the splitter and equaliser: the
// noise-to-gain characteristics with their rates and the global correction,
// the noise estimation's microphones and bands, one noise-estimation page per
// seat row, the music-dependent gain control, and plots of the selected
// characteristic, the inverse mel filterbank and the music-to-gain mapping.
//
// Points and rates change through the NDGC's setter and global correction,
// which hand the whole point set to the processing at its next frame; band
// limits through the band setter; single scalars with field stores.
// Showing values writes nothing back (building the pages, refreshing the
// boxes of another characteristic).  GUI thread only.
#include <QString>
#include <QWidget>

#include <vector>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class TovixStaticPlotVector;
class TabAlgoStructureTovixCommonNoiseest;
struct tTovixAlgCoreSpeechenhIccSplitterEqNDGC;
struct tTovixAlgCoreSpeechenhIccSplitterEqNDGCMappingPoint;

class TabNdgcPlotsMapping : public TovixWidget
{
    Q_OBJECT
public:
    TabNdgcPlotsMapping(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, TovixWidget* pParentTovixWidget,
                        QWidget* pParent);
    void updateMappingCurve(int iRow, int iPos, int iSlot, int iBand, int iMelBand);
    void fitXLimits();
    void fitYLimits();
    TovixStaticPlotVector* plot() const { return m_pPlot; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* m_ps;
    TovixStaticPlotVector* m_pPlot = nullptr;
    std::vector<T_FLOAT> m_x, m_y;
};

class TabNdgcPlotsMelbank : public TovixWidget
{
    Q_OBJECT
public:
    TabNdgcPlotsMelbank(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, TovixWidget* pParentTovixWidget,
                        QWidget* pParent);
    TovixStaticPlotVector* plot() const { return m_pPlot; }
    // Linear weights shown on curve 0 (even mel bands) and 1 (odd ones).
    const std::vector<T_FLOAT>& weights(int iCurve) const { return iCurve == 0 ? m_even : m_odd; }

private:
    TovixStaticPlotVector* m_pPlot = nullptr;
    std::vector<T_FLOAT> m_even, m_odd;
};

class TabNdgcPlotsMusicMapping : public TovixWidget
{
    Q_OBJECT
public:
    TabNdgcPlotsMusicMapping(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, TovixWidget* pParentTovixWidget,
                             QWidget* pParent);
    void updateMusicMappingCurve();
    TovixStaticPlotVector* plot() const { return m_pPlot; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* m_ps;
    TovixStaticPlotVector* m_pPlot = nullptr;
};

class TabNdgcParametersMapping;

class WidgetMappingPoint : public QWidget
{
    Q_OBJECT
public:
    WidgetMappingPoint(TabNdgcParametersMapping* pMapping, QGridLayout* pGrid, int iPoint,
                       tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps);
    QDoubleSpinBox* noiseBox() const { return m_pNoise; }
    QDoubleSpinBox* gainBox() const { return m_pGain; }
    // Null for the last point.
    QDoubleSpinBox* incrementBox() const { return m_pInc; }
    QDoubleSpinBox* decrementBox() const { return m_pDec; }

public slots:
    void readSpinBoxNoise(double x);
    void readSpinBoxGain(double x);
    void readSpinBoxGainInc(double x);
    void readSpinBoxGainDec(double x);

private:
    void setPoint(int iType, double x);
    TabNdgcParametersMapping* m_pMapping;
    int m_iPoint;
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* m_ps;
    QDoubleSpinBox* m_pNoise = nullptr;
    QDoubleSpinBox* m_pGain = nullptr;
    QDoubleSpinBox* m_pInc = nullptr;
    QDoubleSpinBox* m_pDec = nullptr;
};

class TabNdgcParametersMapping : public TovixWidget
{
    Q_OBJECT
public:
    TabNdgcParametersMapping(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, TabNdgcPlotsMapping* pPlot,
                             TovixWidget* pParentTovixWidget, QWidget* pParent);
    // The selected characteristic in the editing tables, null without a slot.
    tTovixAlgCoreSpeechenhIccSplitterEqNDGCMappingPoint* selectedPoints() const;
    int row() const { return m_iRow; }
    int pos() const { return m_iPos; }
    int slot() const { return m_iSlot; }
    int band() const { return m_iBand; }
    int melBand() const { return m_iMelBand; }
    TabNdgcPlotsMapping* plotPage() const { return m_pPlot; }
    QComboBox* rowBox() const { return m_pRow; }
    QComboBox* posBox() const { return m_pPos; }
    QComboBox* slotBox() const { return m_pSlot; }
    QComboBox* bandBox() const { return m_pBand; }
    QComboBox* melBox() const { return m_pMel; }
    QDoubleSpinBox* noiseCorrectionBox() const { return m_pCorrNoise; }
    QDoubleSpinBox* gainCorrectionBox() const { return m_pCorrGain; }
    QPushButton* correctionButton() const { return m_pCorrButton; }
    WidgetMappingPoint* point(int i) const { return m_points[size_t(i)]; }

signals:
    void sigPassGlobalCorr(T_FLOAT fCorrGain, T_FLOAT fCorrNoise);

public slots:
    void updateSeatSelection();
    void updateLspSelection();
    // Reads the selection from the boxes and draws nothing: every change of
    // the selection ends in updateSpinBoxValues, which draws the curve once.
    void updateSelectetedIdxs();
    void updateSpinBoxValues();
    void executeGlobalCorrection();
    void updateAllSlopes();

private:
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* m_ps;
    TabNdgcPlotsMapping* m_pPlot;
    QComboBox* m_pRow = nullptr;
    QComboBox* m_pPos = nullptr;
    QComboBox* m_pSlot = nullptr;
    QComboBox* m_pBand = nullptr;
    QComboBox* m_pMel = nullptr;
    int m_iRow = 0, m_iPos = 0, m_iSlot = -1, m_iBand = 0, m_iMelBand = 0;
    std::vector<WidgetMappingPoint*> m_points;
    QDoubleSpinBox* m_pCorrNoise = nullptr;
    QDoubleSpinBox* m_pCorrGain = nullptr;
    QPushButton* m_pCorrButton = nullptr;
};

class WidgetEstMics : public QWidget
{
    Q_OBJECT
public:
    WidgetEstMics(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, int iRow, int iPos, QGridLayout* pGrid, int iGridRow,
                  QWidget* pParent);
    QComboBox* comboBox() const { return m_pCombo; }

public slots:
    void readComboBoxMic(int i);

private:
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* m_ps;
    int m_iRow, m_iPos;
    QComboBox* m_pCombo = nullptr;
};

class WidgetEstBands : public QWidget
{
    Q_OBJECT
public:
    WidgetEstBands(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, int iBand, QGridLayout* pGrid, int iGridRow,
                   QWidget* pParent);
    QDoubleSpinBox* lowBox() const { return m_pLow; }
    QDoubleSpinBox* highBox() const { return m_pHigh; }

public slots:
    void readSpinBoxCutoffLow(double x);
    void readSpinBoxCutoffHigh(double x);

private:
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* m_ps;
    int m_iBand;
    QDoubleSpinBox* m_pLow = nullptr;
    QDoubleSpinBox* m_pHigh = nullptr;
};

class TabNdgcParamsNoiseEstGeneral : public TovixWidget
{
    Q_OBJECT
public:
    TabNdgcParamsNoiseEstGeneral(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, TovixWidget* pParentTovixWidget,
                                 QWidget* pParent);
    const std::vector<WidgetEstMics*>& mics() const { return m_mics; }
    const std::vector<WidgetEstBands*>& bands() const { return m_bands; }

private:
    std::vector<WidgetEstMics*> m_mics;
    std::vector<WidgetEstBands*> m_bands;
};

class TabNdgcParametersMdgc : public TovixWidget
{
    Q_OBJECT
public:
    TabNdgcParametersMdgc(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps, TabNdgcPlotsMusicMapping* pPlot,
                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    // The spin box of a label of the page ("Gain high (in dB)"), or null.
    QDoubleSpinBox* box(const QString& qLabel) const;
    QCheckBox* activeBox() const { return m_pActive; }
    QGroupBox* gainCharGroup() const { return m_pGainChar; }

public slots:
    void readCheckBoxActiveGainChar(bool b);
    void readCheckBoxActiveMdgc(bool b);
    void readSpinBoxIncreaseTime(double v);
    void readSpinBoxDecreaseTime(double v);
    void readSpinBoxDecreaseLow(double v);
    void readSpinBoxDecreaseHigh(double v);
    void readSpinBoxIncreaseLow(double v);
    void readSpinBoxIncreaseHigh(double v);
    void readSpinBoxHystMin(double v);
    void readSpinBoxHystMax(double v);
    void readSpinBoxMusicMin(double v);
    void readSpinBoxMusicMax(double v);
    void readSpinBoxGainMin(double v);
    void readSpinBoxGainMax(double v);

private:
    void store(T_FLOAT* pfField, double v);
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* m_ps;
    TabNdgcPlotsMusicMapping* m_pPlot;
    QCheckBox* m_pActive = nullptr;
    QGroupBox* m_pGainChar = nullptr;
    std::vector<std::pair<QString, QDoubleSpinBox*>> m_boxes;
};

class TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps,
                                                    TovixWidget* pParentTovixWidget, QWidget* pParent);
    // Refreshes the mapping page (its boxes and every slope); the rest of
    // the path is not looked at.
    void handleUpdateRequest(QString qModulePath);
    TovixTabWidget* parameterTabs() const { return m_pParams; }
    TovixTabWidget* plotTabs() const { return m_pPlots; }
    TabNdgcParametersMapping* mappingPage() const { return m_pMapping; }
    TabNdgcParamsNoiseEstGeneral* noiseEstPage() const { return m_pNoiseEst; }
    // Null without the music-dependent part.
    TabNdgcParametersMdgc* mdgcPage() const { return m_pMdgc; }
    TabNdgcPlotsMapping* mappingPlot() const { return m_pMappingPlot; }
    TabNdgcPlotsMelbank* melbankPlot() const { return m_pMelbankPlot; }
    TabNdgcPlotsMusicMapping* musicPlot() const { return m_pMusicPlot; }

signals:
    void sigPassGlobalCorr(T_FLOAT fCorrGain, T_FLOAT fCorrNoise);

public slots:
    void passGlobalCorrection(T_FLOAT fCorrGain, T_FLOAT fCorrNoise);

private:
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* m_ps;
    TovixTabWidget* m_pParams = nullptr;
    TovixTabWidget* m_pPlots = nullptr;
    TabNdgcParametersMapping* m_pMapping = nullptr;
    TabNdgcParamsNoiseEstGeneral* m_pNoiseEst = nullptr;
    TabNdgcParametersMdgc* m_pMdgc = nullptr;
    TabNdgcPlotsMapping* m_pMappingPlot = nullptr;
    TabNdgcPlotsMelbank* m_pMelbankPlot = nullptr;
    TabNdgcPlotsMusicMapping* m_pMusicPlot = nullptr;
};

#endif
