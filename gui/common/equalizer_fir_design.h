#ifndef TOVIX_GUI_COMMON_EQUALIZER_FIR_DESIGN_H
#define TOVIX_GUI_COMMON_EQUALIZER_FIR_DESIGN_H

// "Filter design" page of the FIR equaliser tab: loads a measured impulse
// response to invert (".fir") and a target band (INI points), sets the
// design options, runs the equaliser's design and shows either the measured
// and equalised power spectra with the target band or the designed filter
// with its band; "Apply" hands the taps to the current channel of the
// equaliser's convolution (the selector swaps them in at a frame boundary),
// "Save and apply..." writes them to a ".fir" file first and loads that file.
//
// Files are opened only when the user commits a name (Return, a list entry,
// the file chooser), and only regular files; the loaders check every count
// and index they read.  Design, apply and save run here on the GUI thread,
// which is the equaliser's builder side.  The equaliser must outlive the
// page.

#include <QWidget>

#include <vector>

#include "core/runtime/types.h"

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QRadioButton;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonEqualizerFir;

class TabAlgstructCommonEqualizerFirDesign : public QWidget
{
    Q_OBJECT
public:
    TabAlgstructCommonEqualizerFirDesign(tTovixAlgCoreCommonEqualizerFir* psEqualizer, QWidget* pParent);

    int currentChannel() const { return m_iChannel; }
    bool filterView() const { return m_bFilterView; }
    bool linearAxis() const { return m_bLinearAxis; }
    float lowerLimit() const { return m_fLowerLimit; }
    float upperLimit() const { return m_fUpperLimit; }

    QComboBox* irBox() const { return m_pIrBox; }
    QComboBox* targetBox() const { return m_pTargetBox; }
    QPushButton* irBrowseButton() const { return m_pIrBrowse; }
    QPushButton* targetBrowseButton() const { return m_pTargetBrowse; }
    TovixGuiCheckBox* useIrCheck() const { return m_pUseIr; }
    TovixGuiCheckBox* smoothingCheck() const { return m_pSmooth; }
    TovixGuiCheckBox* normalizeCheck() const { return m_pNormalize; }
    TovixGuiCheckBox* useTargetCheck() const { return m_pUseTarget; }
    TovixGuiCheckBox* equalizePowerCheck() const { return m_pEqualizePower; }
    TovixGuiSpinBox* smoothLowerBox() const { return m_pSmoothLower; }
    TovixGuiSpinBox* smoothUpperBox() const { return m_pSmoothUpper; }
    QRadioButton* methodButton(int iMethod) const { return m_pMethod[iMethod]; }
    QDoubleSpinBox* lengthBox() const { return m_pLength; }
    QPushButton* designButton() const { return m_pDesign; }
    QComboBox* channelBox() const { return m_pChannels; }
    QPushButton* applyButton() const { return m_pApply; }
    QPushButton* saveApplyButton() const { return m_pSaveApply; }
    QRadioButton* measuredViewButton() const { return m_pMeasuredView; }
    QRadioButton* filterViewButton() const { return m_pFilterView; }
    QRadioButton* linearButton() const { return m_pLinear; }
    QRadioButton* logarithmicButton() const { return m_pLogarithmic; }
    TovixGuiSpinBox* upperLimitBox() const { return m_pUpper; }
    TovixGuiSpinBox* lowerLimitBox() const { return m_pLower; }
    TovixGuiCheckBox* linkCheck() const { return m_pLink; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

signals:
    // A filter was handed to the convolution.
    void impulseResponsesChanged();
    // A channel's impulse-response file name changed.
    void fileNamesChanged();

public slots:
    void slotSetChannel(int iChannel);
    // Both load the field's current text (the argument is not used).
    void slotLoadIrToInvert(QString qUnused = QString());
    void slotLoadIrToInvertBrowse();
    void slotLoadTargetSpectrum(QString qUnused = QString());
    void slotLoadTargetSpectrumBrowse();
    void slotSelectDesignMethod(bool bChecked);
    void slotDesign();
    void slotApply();
    void slotSaveApply();
    void slotUpdatePlot();
    void slotLinkTolerance(int iState);

private:
    bool loadInto(QComboBox* pBox, bool bTarget);
    void showFilterResponse();

    tTovixAlgCoreCommonEqualizerFir* m_psEq;  // not owned
    int m_iChannel = 0;
    bool m_bFilterView = false;
    bool m_bLinearAxis = true;
    T_BOOL m_bLink = 1;
    float m_fLowerLimit = 5.0f;  // dB
    float m_fUpperLimit = 5.0f;  // dB
    double m_adYMeasured[2] = {-50.0, 50.0};
    double m_adYFilter[2] = {-50.0, 50.0};
    double m_adXLinear[2] = {0.0, 0.0};
    double m_adXLog[2] = {50.0, 0.0};
    int m_iNumCurves = 6;
    bool m_bPlotShown = false;  // the plot's limits are ours once it has been drawn
    std::vector<T_FLOAT> m_x;      // bin frequencies k fs / F, Hz
    std::vector<T_FLOAT> m_work;   // per-bin scratch of the filter curve

    QComboBox* m_pIrBox = nullptr;
    QComboBox* m_pTargetBox = nullptr;
    QPushButton* m_pIrBrowse = nullptr;
    QPushButton* m_pTargetBrowse = nullptr;
    TovixGuiCheckBox* m_pUseIr = nullptr;
    TovixGuiCheckBox* m_pSmooth = nullptr;
    TovixGuiCheckBox* m_pNormalize = nullptr;
    TovixGuiCheckBox* m_pUseTarget = nullptr;
    TovixGuiCheckBox* m_pEqualizePower = nullptr;
    TovixGuiSpinBox* m_pSmoothLower = nullptr;
    TovixGuiSpinBox* m_pSmoothUpper = nullptr;
    QRadioButton* m_pMethod[3] = {nullptr, nullptr, nullptr};
    QDoubleSpinBox* m_pLength = nullptr;
    QPushButton* m_pDesign = nullptr;
    QComboBox* m_pChannels = nullptr;
    QPushButton* m_pApply = nullptr;
    QPushButton* m_pSaveApply = nullptr;
    QRadioButton* m_pMeasuredView = nullptr;
    QRadioButton* m_pFilterView = nullptr;
    QRadioButton* m_pLinear = nullptr;
    QRadioButton* m_pLogarithmic = nullptr;
    TovixGuiSpinBox* m_pUpper = nullptr;
    TovixGuiSpinBox* m_pLower = nullptr;
    TovixGuiCheckBox* m_pLink = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
};

#endif
