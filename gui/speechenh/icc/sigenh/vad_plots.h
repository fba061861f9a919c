#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_VAD_PLOTS_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_VAD_PLOTS_H
// Plot registration of the voice activity detection: the category "VAD
// details" under the category given, each row's seat scores and the
// threshold (in the detection's memory context), and the scenario "VAD
// scores".  The first registration that fails ends it without the scenario.
// The signal-enhancement parameter object owns the plot object; the
// category and scenario belong to the plot tree.

struct tTovixAlgCoreSpeechenhIccSigenhVad;
class TovixPlotterCategory;

struct tVadPlotObject
{
    tTovixAlgCoreSpeechenhIccSigenhVad* psVad = nullptr;  // not owned
    TovixPlotterCategory* pCategory = nullptr;           // "VAD details"
    bool bScenario = false;
};

tVadPlotObject* registerVadPlotSignals(tTovixAlgCoreSpeechenhIccSigenhVad* psVad, TovixPlotterCategory* pParent);

#endif
