// The whole splitter and equaliser at the size the frame benchmark measures
// (K 257, two rows of three talkers and two listeners, 8 loudspeakers, every
// sub-module and every decorrelation branch on) over 50 frames of fixed
// inputs, pinned bit for bit: hashes of each stage's output over the frames,
// taken from the plain per-bin code before its loops were reworked for speed.
// A change of any element's arithmetic or order shows here.  The outputs'
// hash was taken with the generator fills drawing from eight lanes (the
// decorrelation's tiny noise and random spectra), before the decorrelation's
// own loops were reworked.  The modules'
// per-subband passes run once in each instruction set of their lanes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include <xmmintrin.h>

#include "core/pal/pal_lanes.h"
#include "splittereq_fixture.h"

namespace
{

const int kK = 257;
const int kLsp = 8;
const int kSlots = 2;
const int kFrames = 50;

// Each listener seat on its own two loudspeakers, every talker heard by every
// listener seat.
std::string seatText()
{
    std::string s;
    int iLsp = 0;
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < 2; ++p)
        {
            const std::string seat = "ListenerRow" + std::to_string(r) + "Pos" + std::to_string(p);
            s += seat + "NumLoudspeakers = " + std::to_string(kSlots) + "\n";
            for (int i = 0; i < kSlots; ++i)
                s += seat + "Loudspeaker" + std::to_string(i) + " = " + std::to_string(iLsp++) + "\n";
        }
    for (int r = 0; r < 2; ++r)
        for (int t = 0; t < 3; ++t)
        {
            const std::string seat = "TalkerRow" + std::to_string(r) + "Pos" + std::to_string(t);
            s += seat + "NumListeners = 4\n";
            for (int l = 0; l < 4; ++l)
            {
                s += seat + "Listener" + std::to_string(l) + "Row = " + std::to_string(l / 2) + "\n";
                s += seat + "Listener" + std::to_string(l) + "Pos = " + std::to_string(l % 2) + "\n";
            }
        }
    return s;
}

std::string curveText(const char* pcValue)
{
    std::string s;
    for (int i = 0; i < kLsp; ++i)
        for (int k = 0; k < kK; ++k)
            s += "Loudspeaker" + std::to_string(i) + "Subband" + std::to_string(k) + " = " + pcValue + "\n";
    return s;
}

// Flush-to-zero and denormals-are-zero on, as on the processing thread, for
// the life of the object.
struct ProcessingThreadFloats
{
    ProcessingThreadFloats() : uSaved(_mm_getcsr()) { _mm_setcsr(uSaved | 0x8040); }
    ~ProcessingThreadFloats() { _mm_setcsr(uSaved); }
    unsigned uSaved;
};

}  // namespace

TEST_F(SplitterEqTest, WholeFrameOfTheBenchmarkSceneGivesThePinnedOutputsOverFiftyFrames)
{
    const ProcessingThreadFloats floats;
    writeConfigFile("parameters/frequency_domain_eq_mag.par", curveText("0.8"));
    writeConfigFile("parameters/frequency_domain_eq_phase.par", curveText("2.5"));
    const std::string ini =
        "EnabledFreqshiftEqComb = 1\nEnabledNoiseDepGainControl = 1\nEnabledSplitter = 1\n"
        "EnabledFreqEqualizer = 1\nEnabledDeEsserFd = 1\nEnabledDecorrelation = 1\n"
        "EnabledMagnitudeEq = 1\nEnabledPhaseEq = 1\nNDGCbEnabledMDGC = 1\nEnabledLossControl = 1\n"
        "NDGCNumAccumulationBands = 3\nNDGCNumMelBands = 8\nNDGCNumMappingPoints = 5\n"
        "EnabledDecorrelationFrequencyShiftExtended = 1\nEnabledDecorrelationNonlinearProcessing = 1\n"
        "EnabledDecorrelationNoiseGenerator = 1\nEnabledDecorrelationNoiseEstVad = 1\n"
        "DecorrelationNoiseGenMaskingType = 3\nDecorrelationMixType = 4\n" +
        seatText();
    for (const int iIsa : {TOVIX_PAL_LANES_PLAIN, TOVIX_PAL_LANES_AVX2})
    {
        SCOPED_TRACE("instruction set " + std::to_string(TovixPalLanesLimitIsa(iIsa)));
        IccHarness h({3, 3}, {2, 2}, kLsp, kK, 2 * (kK - 1));
        tTovixAlgCoreSpeechenhIccSplitterEq* ps = make(ini.c_str(), h);
        ASSERT_NE(ps, nullptr);
        ASSERT_TRUE(ps->psFseqcomb != nullptr && ps->psNdgc != nullptr && ps->psSplitter != nullptr &&
                    ps->psFreqEq != nullptr && ps->psDeEsserFd != nullptr && ps->psDecorr != nullptr);
        TovixAlgCoreSpeechenhIccSplitterEqDecorrSeed(ps->psDecorr, 1);
        for (int k = 0; k < kK; k += 7)
            h.noiseInjection[size_t(k)] = 1;
        h.voiceData[1].assign(3, 0);

        Fnv fseqcomb, ndgc, internal, outputs;
        int iPeaks = 0;
        unsigned u = 11;
        auto uniform = [&u]() {
            u = u * 1664525u + 1013904223u;
            return float(u >> 8) / 16777216.0f;
        };
        for (int n = 0; n < kFrames; ++n)
        {
            // Noise-like talkers with a whistle per seat that grows over the
            // frames (both detectors cut notches), a stretch of digital silence
            // in the middle (floors and flushes), changing microphone levels.
            h.fillTalkersRandom(unsigned(n) + 1u);
            for (int r = 0; r < 2; ++r)
                for (int t = 0; t < 3; ++t)
                {
                    tTovixAlgCoreComplex& c = h.talkerData[r][t][size_t(31 + 17 * (3 * r + t))];
                    c.re *= 2.0f + float(n);
                    c.im *= 2.0f + float(n);
                    if (n >= 20 && n < 25)
                        for (auto& z : h.talkerData[r][t])
                            z = tTovixAlgCoreComplex{0.0f, 0.0f};
                }
            for (auto& m : h.micData)
                for (auto& f : m)
                    f = 0.01f + 0.1f * uniform();
            for (auto& c : h.refData[0])
                c = tTovixAlgCoreComplex{0.1f * uniform(), 0.1f * uniform()};
            h.process(ps);

            const tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb* psF = ps->psFseqcomb;
            for (int r = 0; r < 2; ++r)
                for (int t = 0; t < 3; ++t)
                {
                    fseqcomb.add(ps->pppcFseqcombOutSpec[r][t], sizeof(tTovixAlgCoreComplex) * kK);
                    fseqcomb.add(psF->pppfEqFilter[r][t], sizeof(T_FLOAT) * kK);
                    fseqcomb.add(psF->pppbPeakDec[r][t], sizeof(T_BOOL) * kK);
                    for (int k = 0; k < kK; ++k)
                        iPeaks += psF->pppbPeakDec[r][t][k] != 0;
                }
            for (int r = 0; r < 2; ++r)
                for (int p = 0; p < 2; ++p)
                    for (int i = 0; i < kSlots; ++i)
                        ndgc.add(ps->ppppfNdgcGain[r][p][i], sizeof(T_FLOAT) * kK);
            for (int l = 0; l < kLsp; ++l)
            {
                internal.add(ps->ppcSplitterEqLspInternal[l], sizeof(tTovixAlgCoreComplex) * kK);
                outputs.add(h.lspEqData[size_t(l)].data(), sizeof(tTovixAlgCoreComplex) * kK);
                outputs.add(h.uncorrData[size_t(l)].data(), sizeof(tTovixAlgCoreComplex) * kK);
            }
        }
        // The scene reaches the notch paths.
        EXPECT_GT(iPeaks, 0);
        EXPECT_EQ(fseqcomb.h, 0xf6cd213815730f3full) << std::hex << fseqcomb.h;
        EXPECT_EQ(ndgc.h, 0xdf57371616ead733ull) << std::hex << ndgc.h;
        EXPECT_EQ(internal.h, 0x0f35af8281c127d3ull) << std::hex << internal.h;
        EXPECT_EQ(outputs.h, 0x4d662356331cac15ull) << std::hex << outputs.h;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqFree(ps), 0);
    }
}
