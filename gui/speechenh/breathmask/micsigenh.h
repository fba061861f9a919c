#ifndef TOVIX_GUI_SPEECHENH_BREATHMASK_MICSIGENH_H
#define TOVIX_GUI_SPEECHENH_BREATHMASK_MICSIGENH_H

// Parameter object and tab of the breathing mask's microphone signal
// enhancement.
//
// The parameter object adds the plot category "Microphone signal
// enhancement" under its parent with the noise-estimation selector's
// parameter object below it, registers the detection's features and
// decision, the selector's estimate and smoothed magnitudes and the
// suppression's two gains, the "NoiseEst" scenario (estimate, smoothed
// magnitudes, gains) and the "Breathing" scenario (the decision), and writes
// the module's section of "speechenh_breathmask.ini" with the keys of every
// stage that exists (its six enable keys are written by the mask's own
// parameter object).  The signal-enhancement parameter object creates
// it and appends its text.
//
// The tab is a tab widget with the page of every stage that exists and the
// overview ("Main", first and current), whose blocks open the pages and
// whose "On" boxes switch the stages' bActive (GUI thread; the processing
// thread reads them once per frame).

#include <QString>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonNoiseest;
class TovixAlgstructCommonNoiseest;
class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreSpeechenhBreathmaskMicsigenh;

class TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh(tTovixAlgCoreSpeechenhBreathmaskMicsigenh* ps,
                                                      TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh();
    TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh(const TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh&) = delete;
    TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh& operator=(
        const TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh&) = delete;

    // CRLF lines, six-blank indent.
    QString generateIniText() const override;

    TovixPlotterCategory* category() const { return m_pCategory; }
    // Null when the noise estimation is not built.
    TovixAlgstructCommonNoiseest* noiseest() const { return m_pNoiseest; }
    TovixPlotterScenario* noiseScenario() const { return m_pNoiseScenario; }
    // Null without breathing detection.
    TovixPlotterScenario* breathScenario() const { return m_pBreathScenario; }

private:
    tTovixAlgCoreSpeechenhBreathmaskMicsigenh* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;      // owned by the plot tree
    TovixAlgstructCommonNoiseest* m_pNoiseest = nullptr;  // owned
    TovixPlotterScenario* m_pNoiseScenario = nullptr;     // owned by the plot tree
    TovixPlotterScenario* m_pBreathScenario = nullptr;    // owned by the plot tree
};

class QCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreSpeechenhBreathmaskBreathdet;
struct tTovixAlgCoreSpeechenhBreathmaskFeedbackest;
struct tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp;

// Page of the breathing detection: the two codebook switches and the two
// thresholds.
class TabAlgoStructureTovixBreathingDetection : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixBreathingDetection(tTovixAlgCoreSpeechenhBreathmaskBreathdet* ps,
                                            TovixWidget* pParentTovixWidget, QWidget* pParent);
    QCheckBox* inBox() const { return m_pIn; }
    QCheckBox* outBox() const { return m_pOut; }
    TovixGuiSpinBox* inThreshold() const { return m_pInThreshold; }
    TovixGuiSpinBox* outThreshold() const { return m_pOutThreshold; }

public slots:
    void activateInBreathingCodebook(bool bActive);
    void activateOutBreathingCodebook(bool bActive);

private:
    tTovixAlgCoreSpeechenhBreathmaskBreathdet* m_ps;  // not owned
    QCheckBox* m_pIn = nullptr;
    QCheckBox* m_pOut = nullptr;
    TovixGuiSpinBox* m_pInThreshold = nullptr;
    TovixGuiSpinBox* m_pOutThreshold = nullptr;
};

// Page of the residual feedback estimation (reverberation off): the decay
// of loudspeaker 0 and 1 into microphone 0 in dB/s.
class TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhFeedbackest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhFeedbackest(tTovixAlgCoreSpeechenhBreathmaskFeedbackest* ps,
                                                                      TovixWidget* pParentTovixWidget,
                                                                      QWidget* pParent);
    // Loudspeaker l's spin box, or null.
    TovixGuiSpinBox* decayBox(int l) const { return l == 0 ? m_apDecay[0] : l == 1 ? m_apDecay[1] : nullptr; }

private:
    TovixGuiSpinBox* m_apDecay[2] = {};
};

// Page of the noise, feedback and breathing suppression: overestimations and
// floors (their configured dB values follow every edit, so the INI text
// carries what the tab set), the three term switches, the detection's
// comfort-noise switches and amplitudes, and the feedback estimation's
// decays and delays of microphone 0.  Controls of an absent detection or
// feedback estimation (or one with reverberation) are left out.
class TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhNoisefeedbsupp : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhNoisefeedbsupp(
        tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* ps, tTovixAlgCoreSpeechenhBreathmaskFeedbackest* psFeedback,
        tTovixAlgCoreSpeechenhBreathmaskBreathdet* psDetection, TovixWidget* pParentTovixWidget, QWidget* pParent);
    // "Parameters" row r's spin box, or null.
    TovixGuiSpinBox* parameterBox(int r) const { return r >= 0 && r < 7 ? m_apParameters[r] : nullptr; }
    int activeFlagCount() const { return m_iFlags; }

public slots:
    // The configured dB values from the linear fields the controls wrote.
    void updateConfiguredValues();

private:
    tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* m_ps;  // not owned
    TovixGuiSpinBox* m_apParameters[7] = {};
    int m_iFlags = 0;
};

// Page of a stage without controls (spectral shifting, spectral
// compression): an empty overview "Main".
class TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhEmpty : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhEmpty(TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenh : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenh(tTovixAlgCoreSpeechenhBreathmaskMicsigenh* ps,
                                                            TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    // Null when the noise estimation is not built.
    TabAlgoStructureTovixCommonNoiseest* noiseestPage() const { return m_pNoiseest; }
    // The page with this title, or null.
    QWidget* page(const QString& qTitle) const;

private:
    tTovixAlgCoreSpeechenhBreathmaskMicsigenh* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonNoiseest* m_pNoiseest = nullptr;
};

#endif
