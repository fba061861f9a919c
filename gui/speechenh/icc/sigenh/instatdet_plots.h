#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_INSTATDET_PLOTS_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_INSTATDET_PLOTS_H
// Plot registration of a seat's instationarity detection: the detection's
// mel levels, reference, offsets, per-microphone VAD and scores (in the
// detection's memory context) and the seat's instationary noise estimate and
// decisions (in the seat's), then seven scenarios under the category given.
// The first registration that fails ends it without scenarios.  The seat's
// plot registration owns the plot object; the scenarios belong to the plot
// tree.

struct tTovixAlgCoreSpeechenhIccSigenhCombpf;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet;
class TovixPlotterCategory;

struct tInstatdetPlotObject
{
    tTovixAlgCoreSpeechenhIccSigenhCombpf* psSeat = nullptr;                  // not owned
    tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* psInstatdet = nullptr;    // not owned
    bool bScenarios = false;  // every registration succeeded
};

tInstatdetPlotObject* registerInstatdetPlotSignals(tInstatdetPlotObject* pObject,
                                                   tTovixAlgCoreSpeechenhIccSigenhCombpf* psSeat,
                                                   tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet* psInstatdet,
                                                   TovixPlotterCategory* pCategory, int iRow, int iPos);

#endif
