#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_NDGC_PLOTS_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_NDGC_PLOTS_H
// Parameter-side object of the noise-dependent gain control: registers the
// band-averaged microphone magnitudes and noise estimates of every seat row,
// the music estimate and every point of every characteristic with the signal
// layer, and offers the noise and music estimates in two scenarios under the
// splitter-and-equaliser category (it makes no category of its own).  Built
// once on the GUI thread while the parameter tree is built; the scenarios
// belong to the plot tree.  After the first failed registration nothing
// more is registered and no scenario is made.
//
// The point entries name the editing tables of the characteristics: a value
// written through the signal layer reaches the processing with the next
// change made through the setter, the global correction or the tab.

class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreSpeechenhIccSplitterEqNDGC;

class TovixAlgstructSpeechenhIccSplittereqNdgc
{
public:
    TovixAlgstructSpeechenhIccSplittereqNdgc(tTovixAlgCoreSpeechenhIccSplitterEqNDGC* psNdgc,
                                             TovixPlotterCategory* pParent);
    // Null when not made (a failed registration, or no music reference).
    TovixPlotterScenario* noiseScenario() const { return m_pNoise; }
    TovixPlotterScenario* musicScenario() const { return m_pMusic; }
    bool registrationFailed() const { return m_bFailed; }

private:
    TovixPlotterScenario* m_pNoise = nullptr;
    TovixPlotterScenario* m_pMusic = nullptr;
    bool m_bFailed = false;
};

#endif
