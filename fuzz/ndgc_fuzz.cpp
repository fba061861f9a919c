// The noise-dependent gain control's settings in "speechenh_icc.ini" and its
// parameter setter (reached from the network).  The input's first part is
// the file; its second part (after "\n--\n") is a list of setter calls of 11
// bytes each: type, row, seat, slot, band, mel band, point (signed bytes)
// and the value (4 bytes, a float as stored).  Whatever the file holds, init
// succeeds on a layout of two rows (two seats with one and two slots, one
// seat with one), every accumulation band holds at least one subband, every
// rate keeps its sign, and frames give finite, non-negative subband gains;
// each setter call either changes nothing or stays within the setter's
// bounds, and the frame after it is finite again.

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/speechenh/icc/splittereq/ndgc.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kK = 33;
const int kFft = 64;
const float kFs = 16000.0f;
const int kR = 32;
const int kMics = 3;

tTovixAlgCoreMemManagement* initialise()
{
    tovixfuzz::quietMessages();
    return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "NDGC fuzzing");
}

void check(bool b)
{
    if (!b)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static tTovixAlgCoreMemManagement* psMem = initialise();
    const std::pair<std::string, std::string> parts = tovixfuzz::splitInput(data, size);
    const std::string path = tovixfuzz::writeInput("speechenh_icc.ini", parts.first);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.c_str());

    static const T_INT piListeners[] = {2, 1};
    static T_INT piLsps[] = {0, 1, 2, 3};
    static tTovixAlgCoreSpeechenhIccLspsForListener asRow0[] = {{1, piLsps}, {2, piLsps + 1}};
    static tTovixAlgCoreSpeechenhIccLspsForListener asRow1[] = {{1, piLsps + 3}};
    static tTovixAlgCoreSpeechenhIccLspsForListener* ppsLsps[] = {asRow0, asRow1};
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* ps = TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(
        psConfig, psMem, nullptr, ppsLsps, kMics, kFft, kK, kFs, kR, 2, piListeners, 1);
    if (psConfig != nullptr)
        TovixAlgCoreConfigFree(psConfig);
    check(ps != nullptr);
    for (int j = 0; j < ps->iNumAccumulationBands; ++j)
        check(ps->ppiFreqAccCutoffs[j][0] >= 0 && ps->ppiFreqAccCutoffs[j][1] <= kK &&
              ps->ppiFreqAccCutoffs[j][1] > ps->ppiFreqAccCutoffs[j][0]);
    for (int i = 0; i + 1 < ps->iNumMappingPoints; ++i)
        check(ps->pfGainInc_dBperFrame[i] > 0.0f && ps->pfGainDec_dBperFrame[i] < 0.0f);
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < piListeners[r]; ++p)
            check(ps->ppsMicsForListener[r][p].piMics[0] >= 0 && ps->ppsMicsForListener[r][p].piMics[0] < kMics);

    std::vector<std::vector<T_FLOAT>> mic(kMics, std::vector<T_FLOAT>(kK, 0.01f));
    T_FLOAT* ppfMic[kMics] = {mic[0].data(), mic[1].data(), mic[2].data()};
    std::vector<tTovixAlgCoreComplex> music(kK, tTovixAlgCoreComplex{0.1f, 0.0f});
    tTovixAlgCoreComplex* ppcMusic[1] = {music.data()};
    std::vector<std::vector<T_FLOAT>> gain(4, std::vector<T_FLOAT>(kK, 0.0f));
    T_FLOAT* apfSlots[4] = {gain[0].data(), gain[1].data(), gain[2].data(), gain[3].data()};
    T_FLOAT** appfRow0[2] = {&apfSlots[0], &apfSlots[1]};
    T_FLOAT** appfRow1[1] = {&apfSlots[3]};
    T_FLOAT*** pppfGains[2] = {appfRow0, appfRow1};
    T_FLOAT fAverage = 0.0f;
    auto frames = [&](int n) {
        for (int f = 0; f < n; ++f)
        {
            for (int m = 0; m < kMics; ++m)
                for (int k = 0; k < kK; ++k)
                    mic[size_t(m)][size_t(k)] = 0.001f * float(1 + ((f + m + k) % 17));
            TovixAlgCoreSpeechenhIccSplitterEqNDGCProcess(ps, ppfMic, ppcMusic, pppfGains, &fAverage);
            check(std::isfinite(fAverage));
            for (const auto& v : gain)
                for (T_FLOAT g : v)
                    check(std::isfinite(g) && g >= 0.0f);
        }
    };
    frames(8);

    const std::string& calls = parts.second == parts.first ? std::string() : parts.second;
    for (size_t o = 0; o + 11 <= calls.size() && o < 11 * 256; o += 11)
    {
        const signed char* pc = reinterpret_cast<const signed char*>(calls.data() + o);
        float fValue = 0.0f;
        std::memcpy(&fValue, calls.data() + o + 7, sizeof fValue);
        const int iType = pc[0] % 5;
        const int iResult = TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps, iType, fValue, pc[1], pc[2], pc[3], pc[4],
                                                                        pc[5], pc[6]);
        check(iResult <= 0 && iResult >= -7);
        if (iResult == 0 && iType < 2)
        {
            const tTovixNdgcPoint& P = ps->ppppppsMappingNoiseToGain[pc[1]][pc[2]][pc[3]][pc[4]][pc[5]][pc[6]];
            check(P.fGaindB >= -100.0f && P.fGaindB <= 60.0f && P.fNoisedB >= -120.0f && P.fNoisedB <= 50.0f);
        }
        if (iResult == 0 && iType >= 2)
            check(ps->pfGainInc_dBperFrame[pc[6]] > 0.0f || ps->pfGainDec_dBperFrame[pc[6]] < 0.0f);
        frames(1);
    }
    check(TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(ps) == 0);
    return 0;
}
