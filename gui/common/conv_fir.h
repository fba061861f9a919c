#ifndef TOVIX_GUI_COMMON_CONV_FIR_H
#define TOVIX_GUI_COMMON_CONV_FIR_H

// Tab of the stand-alone per-channel FIR module
// (core/common/fir_convolution.h): one channel at a time as impulse or
// magnitude response, the number of taps in use, and a coefficient file per
// channel.  A change of the taps count and a file load both publish new taps
// that the filter takes over at its next frame.  Files load when a name is committed
// and only when they are regular files (gui/common/conv_plot_row.h).

#include "app/widgets/tovix_widget.h"

class QComboBox;
class QPushButton;
class QScrollArea;
class QSpinBox;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonFirConvolution;

class TabAlgoStructureTovixCommonConvFir : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonConvFir(tTovixAlgCoreCommonFirConvolution* psFir, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent, const QString& qPageName);

    QComboBox* fileBox() const { return m_pFileBox; }
    QComboBox* viewBox() const { return m_pViewBox; }
    QComboBox* channelBox() const { return m_pChannelBox; }
    QSpinBox* tapsBox() const { return m_pTaps; }
    QPushButton* browseButton() const { return m_pBrowse; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }
    int currentChannel() const { return m_iChannel; }

public slots:
    void updatePlot();
    void updateValue(int iValue);
    void updateGuiElements();
    void browse();
    void getNewFile(QString fileName);

private:
    tTovixAlgCoreCommonFirConvolution* m_psFir;  // not owned
    int m_iChannel = 0;
    bool m_bRefilling = false;  // set while the file box is refilled
    QScrollArea* m_pScroll;
    QComboBox* m_pFileBox;
    QComboBox* m_pViewBox;
    QComboBox* m_pChannelBox;
    QSpinBox* m_pTaps;
    QPushButton* m_pBrowse;
    TovixStaticPlotVector* m_pPlot;
};

#endif
