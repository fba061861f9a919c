#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_PLOTS_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_PLOTS_H
// Parameter-side objects of the loudspeaker decorrelation: they register the
// decorrelation's buffers and those of its branches with the signal layer
// (all [loudspeaker][subband], frequency domain, each in its module's own
// context) and build the plot category "Signal decorrelation" with its
// scenarios.  Built once, on the GUI thread, while the parameter tree is
// built; they never talk to the tabs (both point to the same structs).  The
// categories and scenarios belong to the plot tree.
//
// A failed registration ends the construction of the object that tried it
// (no further registrations, no scenarios); the object stays valid.
#include <memory>

class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorr;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest;

// Holders of branches that register nothing.
class TovixAlgstructSpeechenhIccSplittereqDecorrFreqshift
{
public:
    explicit TovixAlgstructSpeechenhIccSplittereqDecorrFreqshift(tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* ps)
        : m_ps(ps)
    {
    }
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* module() const { return m_ps; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift* m_ps;
};

class TovixAlgstructSpeechenhIccSplittereqDecorrMixer
{
public:
    explicit TovixAlgstructSpeechenhIccSplittereqDecorrMixer(tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* ps)
        : m_ps(ps)
    {
    }
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* module() const { return m_ps; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* m_ps;
};

class TovixAlgstructSpeechenhIccSplittereqDecorrNonlin
{
public:
    explicit TovixAlgstructSpeechenhIccSplittereqDecorrNonlin(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* ps)
        : m_ps(ps)
    {
    }
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* module() const { return m_ps; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin* m_ps;
};

// The basic frequency shift: category "Frequency shift basic" with the
// modulation angles ("pfModAngle", [loudspeaker]) and the band phases
// ("ppfPMFactor", [loudspeaker][band]), each in a scenario of its own.
class TovixAlgstructSpeechenhIccSplittereqDecorrFreqshiftbasic
{
public:
    TovixAlgstructSpeechenhIccSplittereqDecorrFreqshiftbasic(
        tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* ps, TovixPlotterCategory* pParent);
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* module() const { return m_ps; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Null when a registration failed.
    TovixPlotterScenario* angleScenario() const { return m_pAngle; }
    TovixPlotterScenario* factorScenario() const { return m_pFactor; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* m_ps;
    TovixPlotterCategory* m_pCategory = nullptr;
    TovixPlotterScenario* m_pAngle = nullptr;
    TovixPlotterScenario* m_pFactor = nullptr;
};

// Voice activity branch: its estimator's smoothed magnitudes
// ("ppfSmoothedMag") and noise estimates ("ppfNoiseEstMag"), registered in
// the branch's context; no scenario of its own.
class TovixAlgstructSpeechenhIccSplittereqDecorrVadNoiseest
{
public:
    explicit TovixAlgstructSpeechenhIccSplittereqDecorrVadNoiseest(
        tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* ps);
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* module() const { return m_ps; }
    bool smoothedRegistered() const { return m_bSmoothed; }
    bool noiseRegistered() const { return m_bNoise; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest* m_ps;
    bool m_bSmoothed = false;
    bool m_bNoise = false;
};

// Noise generation: the spread spectrum ("ppfPeSpreadSpec") in the scenario
// "Noise generation" under the given category.
class TovixAlgstructSpeechenhIccSplittereqDecorrNoisegen
{
public:
    TovixAlgstructSpeechenhIccSplittereqDecorrNoisegen(tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* ps,
                                                      TovixPlotterCategory* pParent);
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* module() const { return m_ps; }
    TovixPlotterScenario* scenario() const { return m_pScenario; }
    bool registered() const { return m_bRegistered; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen* m_ps;
    TovixPlotterScenario* m_pScenario = nullptr;
    bool m_bRegistered = false;
};

// The decorrelation: category "Signal decorrelation" under the splitter and
// equaliser's category, the branch objects of the branches that exist, its
// four buffers ("ppcDecorrFreqshiftOut", "ppcDecorrNonlinOut",
// "ppcDecorrNoiseOut", "ppbDecorrVadOut") and the scenarios "Signals" and,
// with the voice activity branch, "Voice activity detection".
class TovixAlgstructSpeechenhIccSplittereqDecorr
{
public:
    TovixAlgstructSpeechenhIccSplittereqDecorr(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* ps,
                                              TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhIccSplittereqDecorr();
    TovixAlgstructSpeechenhIccSplittereqDecorr(const TovixAlgstructSpeechenhIccSplittereqDecorr&) = delete;
    TovixAlgstructSpeechenhIccSplittereqDecorr& operator=(const TovixAlgstructSpeechenhIccSplittereqDecorr&) = delete;

    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* module() const { return m_ps; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Null when the branch was not created.
    TovixAlgstructSpeechenhIccSplittereqDecorrFreqshift* freqshift() const { return m_pFreqshift.get(); }
    TovixAlgstructSpeechenhIccSplittereqDecorrFreqshiftbasic* freqshiftbasic() const { return m_pFreqshiftbasic.get(); }
    TovixAlgstructSpeechenhIccSplittereqDecorrMixer* mixer() const { return m_pMixer.get(); }
    TovixAlgstructSpeechenhIccSplittereqDecorrVadNoiseest* vadNoiseest() const { return m_pVadNoiseest.get(); }
    TovixAlgstructSpeechenhIccSplittereqDecorrNoisegen* noisegen() const { return m_pNoisegen.get(); }
    TovixAlgstructSpeechenhIccSplittereqDecorrNonlin* nonlin() const { return m_pNonlin.get(); }
    // Null when a registration failed (or, the second, without voice activity).
    TovixPlotterScenario* signalsScenario() const { return m_pSignals; }
    TovixPlotterScenario* vadScenario() const { return m_pVad; }

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* m_ps;
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqDecorrFreqshift> m_pFreqshift;
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqDecorrFreqshiftbasic> m_pFreqshiftbasic;
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqDecorrMixer> m_pMixer;
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqDecorrVadNoiseest> m_pVadNoiseest;
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqDecorrNoisegen> m_pNoisegen;
    std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqDecorrNonlin> m_pNonlin;
    TovixPlotterCategory* m_pCategory = nullptr;
    TovixPlotterScenario* m_pSignals = nullptr;
    TovixPlotterScenario* m_pVad = nullptr;
};

// The basic frequency shift's plot object, as the decorrelation builds it
// with its "Signal decorrelation" category.
std::unique_ptr<TovixAlgstructSpeechenhIccSplittereqDecorrFreqshiftbasic> registerFreqshiftbasicPlotSignals(
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic* ps, TovixPlotterCategory* pParent);

#endif
