#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_SEAT_PLOTS_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_SEAT_PLOTS_H
// Plot registration of one seat of the signal enhancement: the categories
// of its enabled children under the "Combiner and postfilter" category, the
// seat's buffers in the seat's memory context (selection outputs, combiner
// output, residual interference, one row of delay estimates per microphone
// pair row, the residual estimates and comfort-noise flags) and its
// scenarios.  The residual estimates are registered one after the other
// while each succeeds; the seat's scenarios are built only when every
// registration succeeded.  The "Noise reduction" scenario is built in any
// case, under the postfilter's category (at the top of the plot tree without
// a postfilter).

#include <memory>

class TovixPlotterCategory;
class TovixPlotterScenario;
class registerMiccombPlotSignals;
struct tInstatdetPlotObject;
struct tCombpfPostPlotObject;
class TovixAlgstructSpeechenhIccSigenhCombpfHeadorientationest;
struct tTovixAlgCoreSpeechenhIccSigenhCombpf;
struct tTovixAlgCoreSpeechenhIccSigenhTalkerActivity;

class registerSigenhCombpfPlotSignals
{
public:
    registerSigenhCombpfPlotSignals(tTovixAlgCoreSpeechenhIccSigenhCombpf* psSeat,
                                    tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalkerActivity,
                                    TovixPlotterCategory* pCategory, int iRow, int iPos);
    ~registerSigenhCombpfPlotSignals();
    registerSigenhCombpfPlotSignals(const registerSigenhCombpfPlotSignals&) = delete;
    registerSigenhCombpfPlotSignals& operator=(const registerSigenhCombpfPlotSignals&) = delete;

    // Categories of the enabled children (null for the others).
    TovixPlotterCategory* instatdetCategory() const { return m_pInstatdet; }
    TovixPlotterCategory* miccombCategory() const { return m_pMiccomb; }
    TovixPlotterCategory* postCategory() const { return m_pPost; }
    // Whether every registration succeeded (and the seat's scenarios exist).
    bool registered() const { return m_bRegistered; }
    TovixPlotterScenario* noiseReductionScenario() const { return m_pNoiseReduction; }
    // The microphone combination's plots (null when it is not enabled).
    registerMiccombPlotSignals* miccombPlots() const { return m_pMiccombPlots.get(); }
    // The instationarity detection's plots (null when it is not enabled).
    tInstatdetPlotObject* instatdetPlots() const { return m_pInstatdetPlots.get(); }
    // The postfilter's plots (null when it is not enabled).
    tCombpfPostPlotObject* postPlots() const { return m_pPostPlots.get(); }
    // The head orientation estimation's parameter object (null when it is
    // not enabled).
    TovixAlgstructSpeechenhIccSigenhCombpfHeadorientationest* headOriObject() const { return m_pHeadOri.get(); }

private:
    TovixPlotterCategory* m_pInstatdet = nullptr;                       // owned by the plot tree
    TovixPlotterCategory* m_pMiccomb = nullptr;
    TovixPlotterCategory* m_pPost = nullptr;
    TovixPlotterScenario* m_pNoiseReduction = nullptr;
    std::unique_ptr<registerMiccombPlotSignals> m_pMiccombPlots;
    std::unique_ptr<tInstatdetPlotObject> m_pInstatdetPlots;
    std::unique_ptr<tCombpfPostPlotObject> m_pPostPlots;
    std::unique_ptr<TovixAlgstructSpeechenhIccSigenhCombpfHeadorientationest> m_pHeadOri;
    bool m_bRegistered = false;
};

#endif
