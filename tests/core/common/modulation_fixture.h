#ifndef TOVIX_TESTS_CORE_COMMON_MODULATION_FIXTURE_H
#define TOVIX_TESTS_CORE_COMMON_MODULATION_FIXTURE_H

// Shared pieces of the modulation effects' tests: the float64 reference
// models of modulation_ref.py and the frame-by-frame driver.

#include <functional>
#include <string>
#include <vector>

// Runs modulation_ref.py with the command, input values and numeric
// arguments; returns its output values (empty when the script failed).
std::vector<double> runModulationReference(const std::string& command, const std::vector<double>& input,
                                           const std::vector<double>& args);

// Runs `process` over a [channels][samples] signal (row after row in
// `signal`) in frames of iFrameshift samples and returns the output in the
// same layout; the last partial frame is left out.
std::vector<float> processInFrames(const std::vector<float>& signal, int iChannels, int iFrameshift,
                                   const std::function<void(float**)>& process);

#endif
