// Microphone combination: the type choice against a Python truth table over
// every set of enable flags and read types (through real INI text), and the
// fallbacks of absent and switched-off sub-modules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "core/speechenh/icc/sigenh/miccomb.h"
#include "sigenh_fixture.h"
#include "test_support.h"

namespace core_speechenh_icc_sigenh_miccomb_test {

namespace
{

typedef tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb tMic;

const float kFs = 16000.0f;
// kK is smaller than kN / 2 + 1 = 129 here. Init takes the number of subbands as an argument of
// its own, and 33 keep the many instances and the long soak quick.
const int kN = 256, kR = 64, kK = 33;

class MiccombTest : public SigenhTest
{
protected:
    // M is the number of microphones of the single seat. Empty text stands for a null
    // configuration, that is the defaults. The result may be null, which the truth table expects
    // for some sets of flags, so callers check it before use.
    tMic* make(const std::string& text, int M)
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : load(text);
        const int seats[1] = {1};
        tMic* ps = TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInit(psConfig, psRoot, psRootProfiler, kN, kK, kFs, kR,
                                                                  M, 1, seats, 0, 0);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

TEST_F(MiccombTest, TypeChoiceEqualsTheTruthTable)
{
    std::string table;
    ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/miccomb_types_ref.py 3 1 0", &table), 0);
    // The position in this list is the bit in the mask, and the script has to number the flags the
    // same way. Mask 255 enables all eight, and mask 127 all but Snrcomb.
    const char* const kFlags[8] = {"Delay", "Calib", "Adaptc", "Fixedbf", "Block", "Interfc", "Resinterfest",
                                   "Snrcomb"};
    std::istringstream is(table);
    int mask = 0, type = 0, used = 0, expectedType = 0, expectedWarn = 0, expectedFail = 0, iCases = 0;
    while (is >> mask >> type >> used >> expectedType >> expectedWarn >> expectedFail)
    {
        // Every flag set for three used microphones; the counts that refuse
        // beamformers with the two sets that differ in the SNR combination.
        if (used != 3 && mask != 255 && mask != 127)
            continue;
        std::ostringstream text;
        for (int b = 0; b < 8; ++b)
            text << "Enabled Combpf Row0 Pos0 Miccomb " << kFlags[b] << " = " << (((mask >> b) & 1) ? "true" : "false")
                 << "\n";
        text << "Combpf Row0 Pos0 Miccomb Type = " << type << "\n";
        // The unused microphones are taken from the end: for two used ones only Mic2 is switched
        // off. The seat is still created with three, so iNumMicsUsed has to come from these keys.
        for (int m = used; m < 3; ++m)
            text << "Combpf Row0 Pos0 Miccomb Mics Used Array0 Mic" << m << " = false\n";
        // A new capture for each case, set up before Init runs, so the counts below hold the
        // messages of this case alone.
        MessageCapture messages;
        tMic* ps = make(text.str(), 3);
        const std::string what = "mask " + std::to_string(mask) + " type " + std::to_string(type) + " used " +
                                 std::to_string(used);
        std::ostringstream warning;
        // The type named in the warning depends on bit 7 of the mask: 0 if the SNR combination is
        // enabled, otherwise 1. The comparison is on an exact count, so an expected 0 also proves
        // that no such warning came.
        warning << "Microphone combination type " << type << " is not available. Set to "
                << (((mask >> 7) & 1) ? 0 : 1) << ". ";
        EXPECT_EQ(messages.count(warning.str(), TOVIX_MESSAGE_WARNING), expectedWarn) << what;
        EXPECT_EQ(messages.count("ICC signal enhancement: microphone combination not possible. Not enough submodules "
                                 "enabled.",
                                 TOVIX_MESSAGE_ERROR),
                  expectedFail)
            << what;
        if (expectedFail)
            EXPECT_EQ(ps, nullptr) << what;
        else
        {
            ASSERT_NE(ps, nullptr) << what << messages.dump();
            EXPECT_EQ(ps->iMiccombType, expectedType) << what;
            EXPECT_EQ(ps->iNumMicsUsed, used) << what;
            EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFree(ps), 0);
        }
        ++iCases;
    }
    // All 256 masks with 6 types for three used microphones, plus 2 masks with 2 smaller counts
    // and 6 types: 1536 + 24 = 1560. A script that prints too little or stops early fails here
    // instead of passing with fewer cases.
    EXPECT_EQ(iCases, 256 * 6 + 2 * 2 * 6);
}

// Absent or switched-off combiners pass microphone r = M / 2 with its
// magnitudes; the residual interference is zero for types 0 and 1.
TEST_F(MiccombTest, FallbacksPassTheMiddleMicrophone)
{
    struct Case
    {
        const char* text;
        int M;
        // Runs after Init has succeeded, so the sub-modules exist and can be switched off one by
        // one through bActive. This differs from disabling them in the text, as the first case
        // does, where Init already knows about it.
        void (*setUp)(tMic*);
        bool bAllInstationary;
        // Index M / 2 in integer division: 1 of three microphones, 2 of four.
        int expectedMic;
    } cases[] = {
        {"Enabled Combpf Row0 Pos0 Miccomb Snrcomb = false\n", 3, [](tMic*) {}, false, 1},
        {"", 4, [](tMic* p) { p->psSnrcomb->bActive = 0; }, false, 2},
        {"Combpf Row0 Pos0 Miccomb Type = 1\n", 3, [](tMic* p) { p->psFixedbf->bActive = 0; p->psDelay->bActive = 0; },
         false, 1},
        // Every used microphone long-term instationary: nothing to average,
        // the beamformer is not asked (the delay compensation is off here).
        {"Combpf Row0 Pos0 Miccomb Type = 1\n", 3, [](tMic* p) { p->psDelay->bActive = 0; }, true, 1},
    };
    for (const Case& c : cases)
    {
        MessageCapture messages;
        tMic* ps = make(c.text, c.M);
        ASSERT_NE(ps, nullptr) << c.text << messages.dump();
        c.setUp(ps);
        CxRows mic(c.M, kK);
        Rows<float> S(c.M, kK, 1.0f), N(c.M, kK, 0.1f), echo(c.M, kK), fb(c.M, kK), instat(c.M, kK);
        Rows<T_BOOL> shortFlags(c.M, kK, T_BOOL(0));
        std::vector<T_BOOL> longFlags(static_cast<size_t>(c.M), c.bAllInstationary ? 1 : 0);
        for (int m = 0; m < c.M; ++m)
            for (int k = 0; k < kK; ++k)
            {
                // Every value names its microphone and its signal. Microphone 2 gives 3 in the
                // output, 30 in the echo, 300 in fb and 3000 in instat, so a wrong row or two
                // exchanged arrays show up at once.
                mic.data[m][k] = {float(m + 1), 0.0f};
                echo.data[m][k] = float(10 * (m + 1));
                fb.data[m][k] = float(100 * (m + 1));
                instat.data[m][k] = float(1000 * (m + 1));
            }
        CxRows out(1, kK);
        // oRes starts at 5, so the zero expected below must have been written by the call.
        std::vector<float> oInstat(kK), oFb(kK), oEcho(kK), oRes(kK, 5.0f);
        std::vector<T_BOOL> comfort(kK, 0);
        Rows<float> delays(2, 2, 0.0f);
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombProcess(ps, nullptr, mic.ptr(), 1, longFlags.data(), S.ptr(),
                                                           N.ptr(), shortFlags.ptr(), comfort.data(), instat.ptr(),
                                                           fb.ptr(), echo.ptr(), oInstat.data(), oFb.data(),
                                                           oEcho.data(), delays.ptr(), oRes.data(), out.rows[0]);
        const float r = float(c.expectedMic + 1);
        EXPECT_EQ(out.data[0][4].re, r) << c.text;
        EXPECT_EQ(oEcho[4], 10 * r) << c.text;
        EXPECT_EQ(oFb[4], 100 * r) << c.text;
        EXPECT_EQ(oInstat[4], 1000 * r) << c.text;
        EXPECT_EQ(oRes[4], 0.0f) << c.text;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFree(ps), 0);
    }
}

// Type 3 with the blocking matrix switched off: the interference canceller
// reads U blocking rows, of which the fixed matrix gives U - 1; the last row
// is zero rather than what an earlier frame left there.  With the canceller
// and the residual estimation off too, the output is the fixed-beamformer
// output (microphone r here, the beamformer being off) and the estimate zero.
TEST_F(MiccombTest, TypeThreeWithoutBlockingMatrixLeavesNoStaleRow)
{
    MessageCapture messages;
    tMic* ps = make("Combpf Row0 Pos0 Miccomb Type = 3\n", 3);
    ASSERT_NE(ps, nullptr) << messages.dump();
    ASSERT_EQ(ps->iMiccombType, 3);
    ASSERT_EQ(ps->iNumMicsUsed, 3);
    // Clearing bActive after Init leaves type 3 and its buffers in place. The process call thus
    // takes the type-3 path with each of these stages falling back.
    ps->psBlock->bActive = 0;
    ps->psInterfc->bActive = 0;
    ps->psFixedbf->bActive = 0;
    ps->psDelay->bActive = 0;
    ps->psResinterfest->bActive = 0;
    // Row 2 is the last of the U = 3 rows, the one the two neighbour differences do not reach. The
    // planted 7 would stay visible if the row were not cleared in each frame.
    for (int k = 0; k < kK; ++k)
        ps->ppcMiccombBlockOut[2][k] = {7.0f, 7.0f};  // left over
    CxRows mic(3, kK);
    Rows<float> S(3, kK, 1.0f), N(3, kK, 0.1f), echo(3, kK), fb(3, kK), instat(3, kK);
    Rows<T_BOOL> shortFlags(3, kK, T_BOOL(0));
    std::vector<T_BOOL> longFlags(3, 0);
    for (int m = 0; m < 3; ++m)
        for (int k = 0; k < kK; ++k)
            mic.data[m][k] = {float(m + 1), 0.0f};
    CxRows out(1, kK);
    std::vector<float> oInstat(kK), oFb(kK), oEcho(kK), oRes(kK, 5.0f);
    std::vector<T_BOOL> comfort(kK, 0);
    Rows<float> delays(2, 2, 0.0f);
    TovixAlgCoreSpeechenhIccSigenhCombpfMiccombProcess(ps, nullptr, mic.ptr(), 1, longFlags.data(), S.ptr(), N.ptr(),
                                                       shortFlags.ptr(), comfort.data(), instat.ptr(), fb.ptr(),
                                                       echo.ptr(), oInstat.data(), oFb.data(), oEcho.data(),
                                                       delays.ptr(), oRes.data(), out.rows[0]);
    for (int k = 0; k < kK; ++k)
    {
        EXPECT_EQ(ps->ppcMiccombBlockOut[2][k].re, 0.0f);
        EXPECT_EQ(ps->ppcMiccombBlockOut[0][k].re, 0.0f);  // fixed matrix off: zero rows
        EXPECT_EQ(ps->pcMiccombResInterfOut[k].re, 0.0f);
    }
    // Microphone index 3 / 2 = 1 carries the value 1 + 1 = 2, which arrives unchanged since no
    // stage subtracts anything from it.
    EXPECT_EQ(out.data[0][3].re, 2.0f);
    EXPECT_EQ(oRes[3], 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFree(ps), 0);
}

}  // namespace

namespace
{

// A type change reaches every copy and the counts of blocking signals.
TEST_F(MiccombTest, TypeChangeReachesTheCopiesAndTheBlockingCounts)
{
    tMic* ps = make("Combpf Row0 Pos0 Miccomb Type = 2\n", 3);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->psInterfc->iNumBlockSignals, 2);
    // Set by hand so that the change of type has something to clear: a decision made under the old
    // type must not live on under the new one.
    ps->psAdaptc->bTalkerDetected = 1;
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSetType(ps, 3), 0);
    EXPECT_EQ(ps->iMiccombType, 3);
    EXPECT_EQ(ps->psBlock->iMiccombType, 3);
    EXPECT_EQ(ps->psInterfc->iMiccombType, 3);
    // Type 2 had U - 1 = 2 blocking signals and type 3 has U = 3. The residual estimation keeps
    // its own count along with the inverse, and both have to follow, or it would scale by 1 / 2
    // while there are three signals.
    EXPECT_EQ(ps->psInterfc->iNumBlockSignals, 3);
    EXPECT_EQ(ps->psResinterfest->iNumBlockSignals, 3);
    EXPECT_FLOAT_EQ(ps->psResinterfest->fInvNumBlockSignals, 1.0f / 3.0f);
    EXPECT_FALSE(ps->psAdaptc->bTalkerDetected);
    // Type 4 is refused with -1 and must leave the current type as it was. The change to type 1
    // after it shows that a refusal does not block later changes, and that the count goes back to
    // 2.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSetType(ps, 4), -1);
    EXPECT_EQ(ps->iMiccombType, 3);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSetType(ps, 1), 0);
    EXPECT_EQ(ps->psInterfc->iNumBlockSignals, 2);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFree(ps), 0);
}

// 200,000 frames of an empty type-3 seat (noise only) with microphone 1
// long-term instationary for 60 s: every output stays finite and every
// step size of the adaptive blocking matrix is positive afterwards.
TEST_F(MiccombTest, EmptyTypeThreeSeatWithAWindyMicrophoneStaysFinite)
{
    tMic* ps = make("Combpf Row0 Pos0 Miccomb Type = 3\n", 3);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iMiccombType, 3);
    CxRows mic(3, kK);
    Rows<float> S(3, kK, 0.01f), N(3, kK, 0.01f), echo(3, kK), fb(3, kK), instat(3, kK);
    Rows<T_BOOL> shortFlags(3, kK, T_BOOL(0));
    std::vector<T_BOOL> longFlags(3, 0);
    CxRows out(1, kK);
    std::vector<float> oInstat(kK), oFb(kK), oEcho(kK), oRes(kK);
    std::vector<T_BOOL> comfort(kK, 0);
    Rows<float> delays(2, 2, 0.0f);
    uint32_t seed = 12345u;
    // A linear congruential generator whose unsigned product wraps modulo 2^32, which C++ defines.
    // The upper 24 bits fit a float exactly, so the result lies in [-0.01, 0.01). The seed is
    // captured by reference; a copy would not carry the state on in the caller's variable.
    auto noise = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return (float(seed >> 8) / 16777216.0f - 0.5f) * 0.02f;
    };
    const int kWindyFrames = int(60.0f * kFs / kR);
    for (int f = 0; f < 200000; ++f)
    {
        // The flag is set for 15000 frames, from 10000 to 24999. The other 175000 frames then show
        // whether anything that built up in this time fades or grows.
        longFlags[1] = f >= 10000 && f < 10000 + kWindyFrames;
        for (int m = 0; m < 3; ++m)
            for (int k = 0; k < kK; ++k)
                mic.data[m][k] = {noise(), noise()};
        TovixAlgCoreSpeechenhIccSigenhCombpfMiccombProcess(ps, nullptr, mic.ptr(), 0, longFlags.data(), S.ptr(),
                                                           N.ptr(), shortFlags.ptr(), comfort.data(), instat.ptr(),
                                                           fb.ptr(), echo.ptr(), oInstat.data(), oFb.data(),
                                                           oEcho.data(), delays.ptr(), oRes.data(), out.rows[0]);
        // A look every 1000 frames is enough, since a NaN that enters a recursive state normally
        // stays there. The assert ends the run and prints the frame, which narrows the cause down
        // to the last 1000.
        if (f % 1000 == 0)
        {
            for (int k = 0; k < kK; ++k)
                ASSERT_TRUE(std::isfinite(out.data[0][k].re) && std::isfinite(oRes[k])) << f;
        }
    }
    for (int k = 0; k < kK; ++k)
    {
        EXPECT_TRUE(std::isfinite(out.data[0][k].re) && std::isfinite(out.data[0][k].im));
        EXPECT_TRUE(std::isfinite(oRes[k]));
        // The internal states are checked as well as the outputs, because a factor can go bad
        // while the output still looks finite.
        EXPECT_TRUE(std::isfinite(ps->psResinterfest->pfInterfFactor[k]));
        EXPECT_TRUE(std::isfinite(ps->psAdaptc->pfAdaptcNormalizedPowerRatio[k]));
    }
    for (int b = 0; b < 3; ++b)
    {
        // Beyond being finite, each step must be above zero, including that of the flagged
        // microphone; otherwise its row could not adapt any more.
        EXPECT_GT(ps->psBlock->pfStepsize[b], 0.0f) << b;
        EXPECT_TRUE(std::isfinite(ps->psBlock->pfMovingAveragePowerRatio[b]));
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFree(ps), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_sigenh_miccomb_test
