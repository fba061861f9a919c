#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_HEADORI_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_HEADORI_TAB_H
// Head orientation estimation of the seat in the top's iRowSelected /
// iPosSelected: the "Head orientation estimation" page of the
// combiner-and-postfilter tab (a "Main" block diagram and the
// "Noise reduction" page, which switches and tunes the estimation's
// stationary-noise Wiener filter and draws its gain over SNR for a rising
// and a falling SNR), the per-seat parameter object (a plot scenario, no INI
// text of its own) and the estimation's part of the signal-enhancement
// section.  GUI thread only.

#include <QString>

#include <vector>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"
#include "gui/speechenh/icc/sigenh/seat_page.h"
#include "ini/config_ini.h"

class QCheckBox;
class QDoubleSpinBox;
class TabAlgoStructureCommonOverviewGui;
class TovixGuiCommonOverviewCheckBox;
class TovixGuiCommonOverviewPushButton;
class TovixPlotterCategory;
class TovixPlotterScenario;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonNoiseredWienerRec;
struct tTovixAlgCoreSpeechenhIccSigenh;
struct tTovixAlgCoreSpeechenhIccSigenhCombpf;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest;

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered(
        tTovixAlgCoreSpeechenhIccSigenhCombpf* psSeat, TovixWidget* pParentTovixWidget, QWidget* pParent);

    enum
    {
        kNumPoints = 300
    };
    QDoubleSpinBox* overestBox() const { return m_pOverest; }
    QDoubleSpinBox* floorBox() const { return m_pFloor; }
    QCheckBox* switchBox() const { return m_pSwitch; }
    QCheckBox* plotBox() const { return m_pPlotControl; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    void updatePlot();
    void readSpinBoxOverestNoiseStat(double x);
    void readSpinBoxSpecFloor(double x);
    void readCheckBoxNoiseStat(int iState);

private:
    tTovixAlgCoreSpeechenhIccSigenhCombpf* m_psSeat;                     // not owned
    tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* m_psHead;  // not owned
    tTovixAlgCoreCommonNoiseredWienerRec* m_psNoisered;                 // not owned
    QDoubleSpinBox* m_pOverest = nullptr;
    QDoubleSpinBox* m_pFloor = nullptr;
    QCheckBox* m_pSwitch = nullptr;
    QCheckBox* m_pPlotControl = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
    std::vector<T_FLOAT> m_work;
};

class TabAlgoStructureTovixSpeechenhIccSigenhCombpfHeadorientationest : public TovixSigenhSeatPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechenhIccSigenhCombpfHeadorientationest(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                                    TovixWidget* pParentTovixWidget,
                                                                    QWidget* pParent);
    enum Block
    {
        kNoiseRed = 0,
        kMelfb,
        kNeuralNet,
        kPlotter,
        kNumBlocks
    };
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered* noiseredTab() const
    {
        return m_pNoisered;
    }
    TovixGuiCommonOverviewPushButton* block(int i) const { return m_apBlocks[i]; }
    TovixGuiCommonOverviewCheckBox* blockCheckBox(int i) const { return m_apCheckBoxes[i]; }

private:
    void createOverviewPage();
    tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* m_psHead;  // not owned
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered* m_pNoisered = nullptr;
    TovixGuiCommonOverviewPushButton* m_apBlocks[kNumBlocks] = {};
    TovixGuiCommonOverviewCheckBox* m_apCheckBoxes[kNumBlocks] = {};
};

// Parameter object of one seat's estimation: the empty scenario "Head
// orientation estimation row %1, pos %2" under the given category; its own
// INI text is empty (writeHeadorientationestIniSection writes the lines).
class TovixAlgstructSpeechenhIccSigenhCombpfHeadorientationest : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhIccSigenhCombpfHeadorientationest(
        tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* psHead, TovixPlotterCategory* pParent, int iRow,
        int iPos);
    QString generateIniText() const override { return QString(); }
    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    TovixPlotterScenario* m_pScenario = nullptr;                        // owned by the plot tree
};

// The estimation's part of the section: the active line of every seat with
// an enabled estimation, then its number of mel bands, then the noise
// reduction's switch of every such seat and its overestimation and spectral
// floor (in dB).
QString writeHeadorientationestIniSection(tTovixAlgCoreSpeechenhIccSigenhCombpf*** pppsCombpf, T_INT iNumRows,
                                          const T_INT* piNumTalkersPerRow, QString indent);

#endif
