#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_SIGENH_GAIN_CURVE_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_SIGENH_GAIN_CURVE_FIXTURE_H
// Independent numpy evaluation (float64) of the noise-reduction pages'
// characteristics over 300 SNR points from 0 dB in steps of 20/300 dB: for
// each (beta, kind) the gains G = max(floor, 1 - beta / (g SNR)), g starting
// at 0.5 and rising with the SNR (kind "rising"), starting at 1 and falling
// (kind "falling"), or g = 1 (kind "plain"); g = max(0.5, G) after each
// point.  Empty on failure.

#include <string>
#include <utility>
#include <vector>

std::vector<std::vector<double>> gainCurvesByNumpy(const std::vector<std::pair<float, std::string>>& curves,
                                                   float fFloor, const std::string& folder);

#endif
