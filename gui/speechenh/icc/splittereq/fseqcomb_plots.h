#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_PLOTS_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_FSEQCOMB_PLOTS_H
// Parameter-side objects of the frequency-shift equaliser combination: they
// register the notch filters per seat row ("pppfEqFilter_row%d") and the
// automatic equaliser control's slow and normalised smoothed magnitudes
// ("pppfSigInSmoothSlow_row%d", "pppfSigInSmoothNorm_row%d") with the signal
// layer and offer them in scenarios.  Built once, on the GUI thread, while
// the parameter tree is built; the categories belong to the plot tree.
#include <memory>

class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb;
struct tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc;

class TovixAlgstructSpeechenhIccSplittereqFseqcombAeqc
{
public:
    TovixAlgstructSpeechenhIccSplittereqFseqcombAeqc(tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* psAeqc,
                                                    TovixPlotterCategory* pParent);
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Null when a registration failed.
    TovixPlotterScenario* slowScenario() const { return m_pSlow; }
    TovixPlotterScenario* normScenario() const { return m_pNorm; }

private:
    TovixPlotterCategory* m_pCategory = nullptr;
    TovixPlotterScenario* m_pSlow = nullptr;
    TovixPlotterScenario* m_pNorm = nullptr;
};

class TovixAlgstructSpeechenhIccSplittereqFseqcomb
{
public:
    TovixAlgstructSpeechenhIccSplittereqFseqcomb(tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* psFseqcomb,
                                                TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhIccSplittereqFseqcomb();
    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixPlotterScenario* filterScenario() const { return m_pFilter; }
    // Null without the automatic equaliser control.
    TovixAlgstructSpeechenhIccSplittereqFseqcombAeqc* aeqc() const { return m_pAeqc.get(); }

private:
    TovixPlotterCategory* m_pCategory = nullptr;
    TovixPlotterScenario* m_pFilter = nullptr;
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqFseqcombAeqc> m_pAeqc;
};

// The objects as the splitter-and-equaliser parameter object builds them.
std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqFseqcomb> registerFseqcombPlotSignals(
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* psFseqcomb, TovixPlotterCategory* pParent);
std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqFseqcombAeqc> registerAeqcPlotSignals(
    tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc* psAeqc, TovixPlotterCategory* pParent);

#endif
