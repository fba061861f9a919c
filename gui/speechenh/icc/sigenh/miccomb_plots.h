#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_MICCOMB_PLOTS_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_MICCOMB_PLOTS_H
// Plot registrars of four sub-modules of a seat's microphone combination:
// each registers the module's buffers in the module's memory context and
// builds its scenarios under the category it is given.  Only the last
// registration's result is looked at: when it failed, the registrar builds
// no scenario (the registry reports the failure itself).  The caller owns
// the registrar; the scenarios belong to the plot tree.

#include <memory>

#include "core/runtime/types.h"

class TovixPlotterCategory;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb;
struct tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb;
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
    bool m_bScenarios = false;
};

// The SNR-based combiner's active microphone, quality scores and speech
// activity (parameters, time domain) under a new "SNR-based combination"
// category: each registration runs only after the one before succeeded; the
// scenarios "Quality score" (microphone k's score on channel 2k, its
// activity flag on 2k + 1 lifted to just below the top) and "Active
// microphone" are built in any case with what was registered.
class registerMiccombSnrcombPlotSignals
{
public:
    registerMiccombSnrcombPlotSignals(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb* psSnrcomb,
                                      TovixPlotterCategory* pParent, int iRow, int iPos);
    TovixPlotterCategory* category() const { return m_pCategory; }
    // Number of the three registrations that succeeded.
    int registered() const { return m_iRegistered; }

private:
    TovixPlotterCategory* m_pCategory = nullptr;                       // owned by the plot tree
    int m_iRegistered = 0;
};

// Plots of a seat's whole microphone combination: the categories of its
// enabled sub-modules under pCategory ("Delay compensation", "Fixed
// beamformer", "Blocking matrix", "Calibration", "Interference
// cancellation", "Adaptation control"; the beamformer and calibration ones
// stay empty), the registrars above for the enabled sub-modules, then the
// blocking, calibration and beamformer outputs in the combination's context
// and their scenarios.  A failed registration of those three ends it before
// any of the three scenarios is built; the sub-modules' registrations stay.
class registerMiccombPlotSignals
{
public:
    registerMiccombPlotSignals(tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb* psMiccomb,
                               tTovixAlgCoreSpeechenhIccSigenhTalkerActivity* psTalkerActivity,
                               TovixPlotterCategory* pCategory, int iRow, int iPos);
    ~registerMiccombPlotSignals();
    registerMiccombPlotSignals(const registerMiccombPlotSignals&) = delete;
    registerMiccombPlotSignals& operator=(const registerMiccombPlotSignals&) = delete;

    bool scenariosBuilt() const { return m_bScenarios; }
    registerMiccombDelayPlotSignals* delayPlots() const { return m_pDelay.get(); }
    registerMiccombBlockPlotSignals* blockPlots() const { return m_pBlock.get(); }
    registerMiccombInterfcPlotSignals* interfcPlots() const { return m_pInterfc.get(); }
    registerMiccombAdaptcPlotSignals* adaptcPlots() const { return m_pAdaptc.get(); }
    registerMiccombSnrcombPlotSignals* snrcombPlots() const { return m_pSnrcomb.get(); }

private:
    std::unique_ptr<registerMiccombDelayPlotSignals> m_pDelay;
    std::unique_ptr<registerMiccombBlockPlotSignals> m_pBlock;
    std::unique_ptr<registerMiccombInterfcPlotSignals> m_pInterfc;
    std::unique_ptr<registerMiccombAdaptcPlotSignals> m_pAdaptc;
    std::unique_ptr<registerMiccombSnrcombPlotSignals> m_pSnrcomb;
    bool m_bScenarios = false;
};

#endif
