#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGANA_ALGSTRUCT_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGANA_ALGSTRUCT_H

// Plot object and INI block of one ICC signal analysis (microphone or
// reference).  The constructor registers the analysis's buffers and builds
// its scenario with seven child scenarios under the given category; the
// first failed registration leaves the later ones out.  Buffers without
// storage (the input copy without min./max. tracking, the noise estimate
// without noise estimation) are not offered to the plotter.  Built once on
// the GUI thread after the core's init; the registrations point at the
// core's buffers.

#include <QString>

class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreSpeechenhIccSigana;

class TovixAlgstructSpeechenhIccSigana
{
public:
    enum
    {
        NumSignals = 15,
        NumChildren = 7
    };

    TovixAlgstructSpeechenhIccSigana(tTovixAlgCoreSpeechenhIccSigana* psSigana, TovixPlotterCategory* pParent);

    tTovixAlgCoreSpeechenhIccSigana* sigana() const { return m_psSigana; }
    // Owned by the plot tree; null when a scenario was not made.
    TovixPlotterScenario* scenario() const { return m_pScenario; }
    TovixPlotterScenario* childScenario(int i) const { return m_apChildren[i]; }
    // The scenario's index of signal i of the registration list, -1 when it
    // was left out.
    int signalIndex(int i) const { return m_aiSignal[i]; }
    // True when every present buffer was registered.
    bool isComplete() const { return m_bComplete; }

    // The block of the ICC pre-processing section: qText "microphone" or
    // "reference", qInfix "Mic" or "Ref".  Lines end with CR LF.
    // qSwitchLine: the analysis' run switch line, which its owner's table
    // declares.
    QString writeIniSection(const QString& qText, const QString& qInfix, const QString& qSwitchLine) const;

private:
    tTovixAlgCoreSpeechenhIccSigana* m_psSigana;  // not owned
    TovixPlotterScenario* m_pScenario = nullptr;
    TovixPlotterScenario* m_apChildren[NumChildren] = {};
    int m_aiSignal[NumSignals];
    bool m_bComplete = true;
};

#endif
