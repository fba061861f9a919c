#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_POST_PLOTS_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_POST_PLOTS_H
// Plot registration of a seat's postfilter: the smoothed talker magnitude
// and noise estimate of its noise estimation and the attenuation factors of
// its noise reduction, in the postfilter's memory context.  The first
// registration that fails ends it; no scenario is made here (the seat's
// "Noise reduction" scenario picks the buffers up).  The seat's plot
// registration owns the holder object.

struct tTovixAlgCoreSpeechenhIccSigenhCombpfPost;
class TovixPlotterCategory;

struct tCombpfPostPlotObject
{
    tTovixAlgCoreSpeechenhIccSigenhCombpfPost* psPost = nullptr;  // not owned
};

// pCategory is not used.
tCombpfPostPlotObject* registerCombpfPostPlotSignals(tCombpfPostPlotObject* pObject,
                                                     tTovixAlgCoreSpeechenhIccSigenhCombpfPost* psPost,
                                                     TovixPlotterCategory* pCategory, int iRow, int iPos);

#endif
