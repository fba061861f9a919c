#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_POST_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_POST_TAB_H
// "Postfilter" page of the combiner-and-postfilter tab for the seat in the
// top's iRowSelected / iPosSelected: a "Main" block diagram, the postfilter's
// noise-estimation page and the noise-reduction page, which switches and
// tunes the five disturbance terms, comfort noise and the spectral floor and
// draws the resulting attenuation over SNR (the stationary-noise rule with
// its rising and falling hysteresis, the other terms as plain Wiener
// characteristics).  Controls show the struct's values at construction (set
// before their signals are connected, so building writes nothing); slots
// write the value and its derived form.  GUI thread only.

#include <vector>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"
#include "gui/speechenh/icc/sigenh/seat_page.h"

class QCheckBox;
class QDoubleSpinBox;
class TabAlgoStructureCommonOverviewGui;
class TovixGuiCommonOverviewCheckBox;
class TovixGuiCommonOverviewPushButton;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonNoisered5Terms;
struct tTovixAlgCoreSpeechenhIccSigenh;
struct tTovixAlgCoreSpeechenhIccSigenhCombpf;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfPost;

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered(tTovixAlgCoreSpeechenhIccSigenhCombpf* psSeat,
                                                              TovixWidget* pParentTovixWidget, QWidget* pParent);

    enum
    {
        kNumTerms = 5,
        kNumPoints = 300
    };
    QDoubleSpinBox* overestBox(int k) const { return m_apOverest[k]; }
    QDoubleSpinBox* floorBox() const { return m_pFloor; }
    QCheckBox* termBox(int k) const { return m_apTerm[k]; }
    QCheckBox* comfortNoiseBox() const { return m_pComfortNoise; }
    QCheckBox* plotBox(int k) const { return m_apPlot[k]; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }
    int plotUpdates() const { return m_iPlotUpdates; }

public slots:
    void updatePlot();
    void readSpinBoxOverestNoiseStat(double x);
    void readSpinBoxOverestNoiseInstat(double x);
    void readSpinBoxOverestEcho(double x);
    void readSpinBoxOverestFeedback(double x);
    void readSpinBoxOverestInterference(double x);
    void readSpinBoxSpecFloor(double x);
    void readCheckBoxNoiseStat(int iState);
    void readCheckBoxNoiseInstat(int iState);
    void readCheckBoxEcho(int iState);
    void readCheckBoxFeedback(int iState);
    void readCheckBoxInterference(int iState);
    void readCheckBoxComfortNoise(int iState);

private:
    void readOverest(int k, double x);
    tTovixAlgCoreSpeechenhIccSigenhCombpf* m_psSeat;          // not owned
    tTovixAlgCoreSpeechenhIccSigenhCombpfPost* m_psPost;      // not owned
    tTovixAlgCoreCommonNoisered5Terms* m_psNoisered;          // not owned
    QDoubleSpinBox* m_apOverest[kNumTerms] = {};
    QDoubleSpinBox* m_pFloor = nullptr;
    QCheckBox* m_apTerm[kNumTerms] = {};
    QCheckBox* m_pComfortNoise = nullptr;
    QCheckBox* m_apPlot[kNumTerms] = {};
    TovixStaticPlotVector* m_pPlot = nullptr;
    std::vector<T_FLOAT> m_work;  // one curve
    int m_iPlotUpdates = 0;
};

class TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPost : public TovixSigenhSeatPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPost(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);

    QWidget* noiseestTab() const { return m_pNoiseest; }
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered* noiseredTab() const { return m_pNoisered; }
    TovixGuiCommonOverviewPushButton* block(int i) const { return m_apBlocks[i]; }
    TovixGuiCommonOverviewCheckBox* blockCheckBox(int i) const { return m_apCheckBoxes[i]; }

private:
    void createOverviewPage();
    tTovixAlgCoreSpeechenhIccSigenhCombpfPost* m_psPost;  // not owned
    QWidget* m_pNoiseest = nullptr;
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfPostNoisered* m_pNoisered = nullptr;
    TovixGuiCommonOverviewPushButton* m_apBlocks[2] = {};
    TovixGuiCommonOverviewCheckBox* m_apCheckBoxes[2] = {};
};

#endif
