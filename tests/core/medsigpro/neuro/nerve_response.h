#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_NEURO_NERVE_RESPONSE_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_NEURO_NERVE_RESPONSE_H
// A nerve recording for the whole chain at 22.05 kHz / 32: every pulse of
// the chain's own generator is followed 110 samples later by a biphasic
// response (peak about 1) in unit white noise; the second ENG row is the
// first delayed by 20 samples.  Shared by the core's chain test and the
// output page's test.
#include <string>
#include <vector>

#include "core/medsigpro/neuro/nerve_analysis.h"

const int kNerveChainFrameshift = 32;
const float kNerveChainRate = 22050.0f;
const int kNerveChainDelay = 20;
const int kNerveChainResponseStart = 110;

// Response value at t samples after the pulse start.
double nerveResponse(int t);
// The file: every module switch on (the pre-processing without stages),
// fMinFrequency 8, the generator's rate when given.
std::string nerveChainIni(const char* pcPulseRate);

struct NerveChainRun
{
    tTovixAlgCoreNeuroNerveAnalysis* ps = nullptr;
    int iPulses = 0;  // pulse starts of the generator's closed form in the run
};
// Creates the nerve analysis (2 ENG rows, 1 medical output) and runs the
// recording for the given seconds; the pulse times come from the medical
// output the chain itself writes.
NerveChainRun runNerveChain(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, double dSeconds);
// 10 log10(noise power of one window / noise power of the mean) of the
// first ENG row's mean; bResponseInWindow: the (N - 1)/N-scaled response
// sits in the mean at the offset of the aligned case and is taken out
// first.
double meanNoiseDropDb(const tTovixAlgCoreNeuroNerveAnalysisAveraging* psAvg, bool bResponseInWindow);

#endif
