#ifndef TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_PLOTS_H
#define TOVIX_GUI_SPEECHENH_ICC_FEEDBACKEST_FEEDBCANC_PLOTS_H

// Plot registration of the feedback canceller and of the combined canceller.
// Each constructor registers the canceller's buffers in the signal
// abstraction layer (in the canceller's memory context, a noise estimator's
// buffers in the estimator's) and builds the category "Feedback cancelation"
// with its scenarios under the given parent; afterwards the object only
// remembers what it registered.  The first failed registration ends the
// registration: no later buffer and no scenario.  The category and the
// scenarios belong to the plot tree.  Built on the start-up job, after the
// cancellers' init; the cancellers must outlive the registration.
//
// Sizes are the ones the buffers have: the combined canceller's external
// voice activity and noise estimate have L rows; its whole 4-D response is
// offered only when every pair has the same number of partitions (otherwise
// its 2-D scenario shows the pairs one by one); the delay estimate and the
// signal norm are registered in every configuration, so their scenarios
// always find them.

class TovixPlotterCategory;
struct tTovixAlgCoreSpeechenhIccFeedbcanc;
struct tTovixAlgCoreSpeechenhIccCombCanc;

class TovixAlgstructSpeechenhIccFeedbcanc
{
public:
    TovixAlgstructSpeechenhIccFeedbcanc(tTovixAlgCoreSpeechenhIccFeedbcanc* psFeedbcanc, TovixPlotterCategory* pParent);
    tTovixAlgCoreSpeechenhIccFeedbcanc* feedbcanc() const { return m_psFeedbcanc; }
    // The category made by the constructor, and whether every buffer was
    // registered (then every scenario was built).
    TovixPlotterCategory* category() const { return m_pCategory; }
    bool isComplete() const { return m_bComplete; }

private:
    tTovixAlgCoreSpeechenhIccFeedbcanc* m_psFeedbcanc;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;         // owned by the plot tree
    bool m_bComplete = false;
};

class TovixAlgstructSpeechenhIccCombCanc
{
public:
    TovixAlgstructSpeechenhIccCombCanc(tTovixAlgCoreSpeechenhIccCombCanc* psCombCanc, TovixPlotterCategory* pParent);
    tTovixAlgCoreSpeechenhIccCombCanc* combCanc() const { return m_psCombCanc; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    bool isComplete() const { return m_bComplete; }

private:
    tTovixAlgCoreSpeechenhIccCombCanc* m_psCombCanc;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;
    bool m_bComplete = false;
};

#endif
