#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_MICCOMB_PLOTS_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_MICCOMB_PLOTS_H
// Plot registrars of four sub-modules of a seat's microphone combination:
// each registers the module's buffers in the module's memory context and
// builds its scenarios under the category it is given.  Only the last
// registration's result is looked at: when it failed, the registrar builds
// no scenario (the registry reports the failure itself).  The caller owns
// the registrar; the scenarios belong to the plot tree.

#include "core/runtime/types.h"

class TovixPlotterCategory;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc;
struct tTovixAlgCoreSpeechenhIccSigenhTalkerActivity;

// Power ratios and the seat's subband voice activity; scenario "Voice
// activity detection".
class registerMiccombAdaptcPlotSignals
{
public:
    registerMiccombAdaptcPlotSignals(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc* psAdaptc,
                                     tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalkerActivity,
                                     TovixPlotterCategory* pCategory, int iRow, int iPos);
    bool scenariosBuilt() const { return m_bScenarios; }

private:
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc* m_psAdaptc;     // not owned
    tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* m_psTalkerActivity;  // not owned
    bool m_bScenarios = false;
};

// Blocking filters, filtered beam signals and step sizes.
class registerMiccombBlockPlotSignals
{
public:
    registerMiccombBlockPlotSignals(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock* psBlock,
                                    TovixPlotterCategory* pCategory);
    bool scenariosBuilt() const { return m_bScenarios; }

private:
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock* m_psBlock;  // not owned
    bool m_bScenarios = false;
};

// Applied microphone delays; scenario "Delay" (-25 .. 25 samples).
class registerMiccombDelayPlotSignals
{
public:
    registerMiccombDelayPlotSignals(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay* psDelay,
                                    TovixPlotterCategory* pCategory);
    bool scenariosBuilt() const { return m_bScenarios; }

private:
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay* m_psDelay;  // not owned
    bool m_bScenarios = false;
};

// Interference-cancellation filters and the filtered blocking signal.
class registerMiccombInterfcPlotSignals
{
public:
    registerMiccombInterfcPlotSignals(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc* psInterfc,
                                      TovixPlotterCategory* pCategory);
    bool scenariosBuilt() const { return m_bScenarios; }

private:
    tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc* m_psInterfc;  // not owned
    bool m_bScenarios = false;
};

#endif
