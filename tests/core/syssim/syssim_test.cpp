// System simulation top: the fallback routing of its three paths, the
// sonar sub-frames, the consistency and sub-frame rules and the run-time
// passthrough switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "core/common/conv_matrix.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/syssim.h"
#include "core_root_fixture.h"

namespace core_syssim_syssim_test {

namespace
{

typedef tTovixAlgCoreSyssim tSs;

// The core's eleven channel counts, in the order of the init's arguments.
struct Counts
{
    // Tests fill these by position, so a change of order would silently shift every brace list
    // below. {2, 1, 0, 1, 2, 2, 1, 0, 2, 1, 1} reads as two standard and one auxiliary
    // loudspeaker, no external loudspeaker input, one medical and two hydrophone inputs, two
    // standard and one auxiliary microphone, no external microphone output, two headphones, one
    // medical output and one projector output.
    int iStdLsp, iAuxLsp, iExtLspIn, iMedIn, iHydIn, iStdMic, iAuxMic, iExtMicOut, iHp, iMedOut, iProjOut;
};

// The core's signal groups of one frame; the outputs start at a value no
// path writes, so a row left alone shows.
struct Io
{
    // Direction is seen from the core, not from the simulation: medIn and hydIn are written by the
    // simulation and start at 99, while medOut and projOut are read by it and get a pattern.
    Io(const Counts& c, int F)
        : lsp(c.iStdLsp, F), auxLsp(c.iAuxLsp, F), extLspIn(c.iExtLspIn, F), medIn(c.iMedIn, F, 99.0f),
          hydIn(c.iHydIn, F, 99.0f), mic(c.iStdMic, F, 99.0f), auxMic(c.iAuxMic, F, 99.0f),
          extMicOut(c.iExtMicOut, F, 99.0f), hp(c.iHp, F, 99.0f), medOut(c.iMedOut, F), projOut(c.iProjOut, F)
    {
        fill(lsp, 1.0f);
        fill(auxLsp, 2.0f);
        fill(extLspIn, 3.0f);
        fill(medOut, 4.0f);
        fill(projOut, 5.0f);
    }
    // Gives each sample a value that tells where it came from: row 1, sample 63 of the standard
    // loudspeakers is about 1.1063. Groups stay apart while they have fewer than ten rows, and
    // rows while a frame is shorter than 1000 samples, so a swapped row or shifted sample cannot
    // pass for the right one.
    static void fill(TestRows<float>& rows, float fBase)
    {
        for (size_t r = 0; r < rows.data.size(); ++r)
            for (size_t t = 0; t < rows.data[r].size(); ++t)
                rows.data[r][t] = fBase + 0.1f * float(r) + 0.0001f * float(t);
    }
    // The rows are kept between calls. On a second run an output that is not written still holds
    // the previous frame's samples, not 99.
    void run(tSs* ps)
    {
        TovixAlgCoreSyssimProcess(ps, lsp.ptr(), auxLsp.ptr(), extLspIn.ptr(), medIn.ptr(), hydIn.ptr(), mic.ptr(),
                                  auxMic.ptr(), extMicOut.ptr(), hp.ptr(), medOut.ptr(), projOut.ptr());
    }
    TestRows<float> lsp, auxLsp, extLspIn, medIn, hydIn, mic, auxMic, extMicOut, hp, medOut, projOut;
};

// A null row pointer stands for an expected row of zeros; rowOf returns it and expectRow
// interprets it.
const std::vector<float>* const kZeros = nullptr;

// Null stays null for a part that was not built, so callers can list optional parts of different
// types and filter them afterwards.
template <typename T>
T_BOOL* activeOf(T* p)
{
    return p != nullptr ? &p->bActive : nullptr;
}

class SyssimTest : public CoreRootTest
{
protected:
    // The configuration file has to be written before this call, because counts, switches and
    // children are settled at init. The caller frees the returned module.
    tSs* init(const Counts& c, int F = 64, float fs = 16000.0f)
    {
        return TovixAlgCoreSyssimInit(psRoot, psRootProfiler, F, fs, c.iStdLsp, c.iAuxLsp, c.iExtLspIn, c.iMedIn,
                                      c.iHydIn, c.iStdMic, c.iAuxMic, c.iExtMicOut, c.iHp, c.iMedOut, c.iProjOut);
    }
};

// Every part of the microphone simulation off but the loudspeaker
// convolution, which runs as direct-form FIR (exact for a unit impulse).
const char kMicSimLspOnly[] =
    "SimMicActive = 1\nSimMicLocalNoiseEnabled = 0\nSimMicConvLocalSourceEnabled = 0\n"
    "SimMicEqualizerEnabled = 0\nSimMicGainDelayLspEnabled = 0\nSimMicGainDelayLocalSourceEnabled = 0\n"
    "SimMicSnrEstimationEnabled = 0\nSimMicLimiterEnabled = 0\n"
    "SimMicConvLspConvFirEnabled = 1\nSimMicConvLspeActiveConvType = 3\n";

// Compares exactly, with no tolerance, since the tested paths only copy, silence or convolve with
// a unit impulse. A failing ASSERT leaves only this helper, so the calling test goes on to its
// next row.
void expectRow(const std::vector<float>& row, const std::vector<float>* pExpected, const char* pcWhat, int r)
{
    for (size_t t = 0; t < row.size(); ++t)
    {
        const float fWant = pExpected != nullptr ? (*pExpected)[t] : 0.0f;
        ASSERT_EQ(row[t], fWant) << pcWhat << " row " << r << " sample " << t;
    }
}

TEST_F(SyssimTest, WithoutFileTheModuleIsInactiveWithoutChildren)
{
    // Created before the init so that warnings raised during it are captured.
    MessageCapture messages;
    tSs* ps = init({2, 1, 0, 1, 2, 2, 1, 0, 2, 1, 1});
    ASSERT_NE(ps, nullptr);
    // Even when inactive, the module settles its internal counts: 3 microphones match 2 standard
    // plus 1 auxiliary, 3 loudspeakers likewise, and the FFT order of 128 is twice the 64-sample
    // frame. The child pointers checked here stay null, yet the hydrophone buffer exists.
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->iNumMicInternal, 3);
    EXPECT_EQ(ps->iNumLspInternal, 3);
    EXPECT_EQ(ps->iNumHydInternal, 2);
    EXPECT_EQ(ps->iNumProjInternal, 1);
    EXPECT_EQ(ps->iNumLocalSource, 1);
    EXPECT_EQ(ps->iFftOrderSonarSimulation, 128);
    EXPECT_EQ(ps->iNumSubframesSonarSimulation, 1);
    EXPECT_EQ(ps->psSimMic, nullptr);
    EXPECT_EQ(ps->psSigselMicOut, nullptr);
    EXPECT_EQ(ps->psSimSonar, nullptr);
    EXPECT_NE(ps->ppfHydInToSel, nullptr);
    EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 0) << messages.dump();
    EXPECT_EQ(TovixAlgCoreSyssimReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

// The paths without their selections, bit-exact.
struct RoutingCase
{
    const char* pcName;
    Counts counts;
    // Borrowed pointer: the text must outlive the test table, which is why the composed texts are
    // kept in namespace-scope strings.
    const char* pcIni;
    // Expected rows of each written group: index of the source row in the
    // named input group ("lsp", "aux", "med", "proj") or -1 for zeros.
    const char* pcMicSource;
    // Position is the output row, value is the source row. {2, -1} for auxMic means that auxiliary
    // microphone 0 carries internal loudspeaker 2 and auxiliary microphone 1 is silent.
    std::vector<int> mic, auxMic, extMicOut;
    const char* pcMedSource;
    std::vector<int> medIn;
    std::vector<int> hydIn;  // from the projector outputs
};

class SyssimRoutingTest : public SyssimTest, public ::testing::WithParamInterface<RoutingCase>
{
};

// Copies the source row into the caller's scratch and returns its address, so the result holds
// only until the next call with the same scratch. With 3 standard and 2 auxiliary loudspeakers,
// row 4 of "lsp" becomes auxiliary row 4 - 3 = 1. Any group name other than "lsp" and "med"
// selects the projectors.
const std::vector<float>* rowOf(Io& io, const char* pcGroup, int r, std::vector<float>& scratch)
{
    if (r < 0)
        return kZeros;
    const std::string g = pcGroup;
    // Internal loudspeakers are the standard rows then the auxiliary ones.
    if (g == "lsp")
        scratch = r < int(io.lsp.data.size()) ? io.lsp.data[r] : io.auxLsp.data[r - io.lsp.data.size()];
    else if (g == "med")
        scratch = io.medOut.data[r];
    else
        scratch = io.projOut.data[r];
    return &scratch;
}

TEST_P(SyssimRoutingTest, RowsReachTheirTargetsBitExact)
{
    const RoutingCase& c = GetParam();
    writeConfigFile("syssim.ini", std::string("SysSimulationActive = 1\n") + c.pcIni);
    tSs* ps = init(c.counts);
    ASSERT_NE(ps, nullptr);
    // Only the cases that enable the microphone simulation have a convolution to set. A one-tap
    // response of 1 on the diagonal makes internal microphone i repeat internal loudspeaker i
    // unchanged, so the row numbers in the table can be read straight through the simulation. The
    // loop stops at the smaller count to stay inside the matrix.
    if (ps->psSimMic != nullptr)
    {
        const float fOne = 1.0f;
        for (int i = 0; i < ps->iNumLspInternal && i < ps->iNumMicInternal; ++i)
            ASSERT_EQ(TovixAlgCoreCommonConvMatrixSetImpulseResponse(ps->psSimMic->psConvLsp, &fOne, 1, i, i), 0);
    }
    Io io(c.counts, 64);
    io.run(ps);
    std::vector<float> scratch;
    // Only rows listed in the case are compared; an empty list leaves its group unchecked.
    for (size_t r = 0; r < c.mic.size(); ++r)
        expectRow(io.mic.data[r], rowOf(io, c.pcMicSource, c.mic[r], scratch), "standard microphone", int(r));
    for (size_t r = 0; r < c.auxMic.size(); ++r)
        expectRow(io.auxMic.data[r], rowOf(io, c.pcMicSource, c.auxMic[r], scratch), "auxiliary microphone", int(r));
    for (size_t r = 0; r < c.extMicOut.size(); ++r)
        expectRow(io.extMicOut.data[r], rowOf(io, c.pcMicSource, c.extMicOut[r], scratch), "external microphone",
                  int(r));
    for (size_t r = 0; r < c.medIn.size(); ++r)
        expectRow(io.medIn.data[r], rowOf(io, c.pcMedSource, c.medIn[r], scratch), "medical input", int(r));
    for (size_t r = 0; r < c.hydIn.size(); ++r)
        expectRow(io.hydIn.data[r], rowOf(io, "proj", c.hydIn[r], scratch), "hydrophone", int(r));
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(psRoot, true), 0);
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

// Loudspeaker selection and microphone simulation are both needed for a loudspeaker row to reach a
// microphone. The other acoustic parts are switched off because they would change the samples and
// spoil the exact comparison.
std::string micSim(const char* pcExtra)
{
    return std::string("SimMicEnabled = 1\nSigselStdAuxLspInEnabled = 1\n") + kMicSimLspOnly + pcExtra;
}

const std::string kThreeMics = micSim("NumMicInternal = 3\n");
const std::string kFiveMics = micSim("NumMicInternal = 5\n");

// In the first case 2 standard and 1 auxiliary loudspeaker feed 3 internal microphones: two fill
// the standard rows, the third the first auxiliary row, and the second auxiliary and the external
// row get zeros. In the second, 5 internal microphones fill 2 + 2 rows and leave one for the
// external output. The names become test names, so they must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(
    Paths, SyssimRoutingTest,
    ::testing::Values(
        // 3 internal microphones over 2 standard and 2 auxiliary ones.
        RoutingCase{"ThreeMicsFillStandardAndFirstAux", {2, 1, 0, 0, 0, 2, 2, 1, 0, 0, 0}, kThreeMics.c_str(),
                    "lsp", {0, 1}, {2, -1}, {-1}, "med", {}, {}},
        // Internal microphones beyond the standard and auxiliary ones reach
        // the external microphone outputs.
        RoutingCase{"FifthMicReachesExternalOutput", {3, 2, 0, 0, 0, 2, 2, 1, 0, 0, 0},
                    kFiveMics.c_str(), "lsp", {0, 1}, {2, 3}, {4}, "med", {}, {}},
        // Medical path at the core's frame length without "syssim_medical.ini":
        // the medical simulation stays inactive and the medical inputs are
        // silent (its own tests drive it with its file).
        RoutingCase{"MedicalSimulationWithoutItsFileIsSilent", {0, 0, 0, 3, 0, 0, 0, 0, 0, 2, 0},
                    "SimMedicalEnabled = 1\nNumMedInInternal = 3\n", "lsp", {}, {}, {}, "med", {-1, -1, -1}, {}},
        // Medical converter off and another frame length: zeros.
        RoutingCase{"MedicalOtherFrameLengthWithoutConverterIsSilent", {0, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0},
                    "SimMedicalEnabled = 1\nFrameshiftMedical = 32\n", "lsp", {}, {}, {}, "med", {-1, -1}, {}},
        // Projector passthrough: the selected projectors reach the
        // hydrophones in the same frame.
        RoutingCase{"PassthroughReachesHydrophones", {0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 2},
                    "SigselProjOutEnabled = 1\nSonarPassthroughEnabled = 1\n", "lsp", {}, {}, {}, "med", {}, {0, 1, -1}},
        // Without passthrough and converter the hydrophones are silent.
        RoutingCase{"SonarWithoutConverterIsSilent", {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2}, "SigselProjOutEnabled = 1\n",
                    "lsp", {}, {}, {}, "med", {}, {-1, -1}}),
    [](const ::testing::TestParamInfo<RoutingCase>& info) { return std::string(info.param.pcName); });

// Passthrough on at init: the projector selection writes the hydrophone
// buffer (sized for the 8 hydrophones).  Clearing the box silences the
// hydrophones instead of selecting 8 channels into the 2 projector rows.
TEST_F(SyssimTest, ClearingPassthroughSilencesHydrophonesWithoutWritingPastTheProjectorRows)
{
    // Two internal projectors against eight hydrophones make the two buffers differ in size, which
    // is what the switch has to cope with.
    writeConfigFile("syssim.ini", "SysSimulationActive = 1\nSigselProjOutEnabled = 1\nSonarPassthroughEnabled = 1\n"
                                  "NumProjInternal = 2\n");
    const Counts c{0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 8};
    tSs* ps = init(c);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumHydInternal, 8);
    ASSERT_EQ(ps->iNumProjInternal, 2);
    Io io(c, 64);
    io.run(ps);
    // Row 7 lies beyond the two internal projector rows, so it can only arrive if the selection
    // was set up for the eight hydrophone rows.
    expectRow(io.hydIn.data[7], &io.projOut.data[7], "hydrophone", 7);
    // The hydrophone rows still hold projector samples from the first run, so the zeros expected
    // below must be written by the frames that follow.
    ps->bSonarPassthroughEnabled = 0;
    for (int k = 0; k < 3; ++k)
        io.run(ps);
    for (int r = 0; r < 8; ++r)
        expectRow(io.hydIn.data[r], kZeros, "hydrophone", r);
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(psRoot, true), 0);
    // Switching back on must restore the direct route without a new init.
    ps->bSonarPassthroughEnabled = 1;
    io.run(ps);
    expectRow(io.hydIn.data[3], &io.projOut.data[3], "hydrophone", 3);
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

// Sonar path at the core's rate (converter ratio 1): the sonar simulation's
// wave reader plays one recorded file per hydrophone, so the hydrophone
// buffer at the sonar rate holds the files' samples in order only when the
// slices are consecutive and put back in place.
struct SubframeCase
{
    const char* pcSimulationFrame;
    // Simulation calls expected per core frame; 256 divided by it is the slice length.
    int iCalls;
    bool bWarning;
};

class SyssimSubframeTest : public SyssimTest, public ::testing::WithParamInterface<SubframeCase>
{
};

// Sample k of recording c (16-bit PCM), and as the reader delivers it.
int recorded(int k, int c)
{
    // Values run from -30000 to 29999 and so fit 16 bits. The recordings have 1024 samples, and
    // 1023 * 37 + 1000 = 38851 stays below 60000, so each file is a rising ramp with no repeated
    // value: a repeated, skipped or swapped slice shows at once. Recording 1 lies 1000 above
    // recording 0.
    return (k * 37 + c * 1000) % 60000 - 30000;
}

float played(int k, int c)
{
    // A 16-bit integer over a power of two is exact in float, so the test can compare for
    // equality; sample 0 of recording 0 is -30000 / 32768 = -0.91552734375.
    return static_cast<float>(recorded(k, c) / 32768.0);
}

void writeRecording(const std::string& path, int iFrames, int c)
{
    std::string data;
    for (int k = 0; k < iFrames; ++k)
    {
        // WAV samples are stored low byte first: -30000 is 0x8AD0 in 16 bits and is written as D0,
        // then 8A.
        const int s = recorded(k, c);
        data += char(s & 0xff);
        data += char((s >> 8) & 0xff);
    }
    // Describes mono 16-bit PCM at 16000 Hz, hence 16000 * 2 = 32000 bytes per second and 2 bytes
    // per sample. The explicit lengths are needed because the literals contain zero bytes, at
    // which a plain conversion to std::string would stop.
    const std::string fmt = std::string("\x01\x00\x01\x00", 4) + littleEndian32(16000) + littleEndian32(32000) +
                            std::string("\x02\x00\x10\x00", 4);
    // The RIFF size counts everything after itself: 4 for "WAVE", 8 + 16 for the format chunk and
    // 8 plus the samples. With 1024 samples that is 4 + 24 + 8 + 2048 = 2084.
    writeFileBytes(path, "RIFF" + littleEndian32(uint32_t(4 + 8 + fmt.size() + 8 + data.size())) + "WAVE" + "fmt " +
                             littleEndian32(uint32_t(fmt.size())) + fmt + "data" +
                             littleEndian32(uint32_t(data.size())) + data);
}

TEST_P(SyssimSubframeTest, SonarSimulationRunsOnConsecutiveSlices)
{
    const SubframeCase& sc = GetParam();
    std::string files;
    for (int c = 0; c < 2; ++c)
    {
        const std::string name = m_folder + "hyd" + std::to_string(c) + ".wav";
        // Four frames of material, while the test plays at most two before the rewind, so the end
        // of a recording is not reached.
        writeRecording(name, 4 * 256, c);
        files += "SonarSimWavreaderFileName" + std::to_string(c) + " = \"" + name + "\"\n";
    }
    writeConfigFile("syssim.ini", std::string("SysSimulationActive = 1\nSrcSonarEnabled = 1\nSimSonarEnabled = 1\n"
                                              "FrameshiftSonar = 256\n") +
                                      sc.pcSimulationFrame + files);
    MessageCapture messages;
    const Counts c{0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 2};
    tSs* ps = init(c, 256);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(messages.contains("Frameshift for sonar simulation is not a divider of sonar frameshift. Use sonar "
                                "frameshift instaed!",
                                TOVIX_MESSAGE_WARNING),
              sc.bWarning);
    ASSERT_NE(ps->psSimSonar, nullptr);
    ASSERT_NE(ps->psSimSonar->psWavreader, nullptr);
    EXPECT_EQ(ps->iNumSubframesSonarSimulation, sc.iCalls);
    // The simulation runs on the slice length, 256 / 4 = 64 in the divided case, but its FFT order
    // stays at twice the full sonar frame.
    EXPECT_EQ(ps->psSimSonar->iFrameshift, 256 / sc.iCalls);
    EXPECT_EQ(ps->psSimSonar->iFftOrder, 512);
    Io io(c, 256);
    for (int n = 0; n < 2; ++n)
    {
        io.run(ps);
        // The profiler's count accumulates over frames: with four slices it is 4 after the first
        // and 8 after the second.
        EXPECT_EQ(ps->psSimSonar->psProfiler->iCallCount, (n + 1) * sc.iCalls);
        // Compares the buffer ahead of the sample rate converter, where the reader's samples are
        // still unaltered. The second frame must go on at sample 256.
        for (int r = 0; r < 2; ++r)
            for (int t = 0; t < 256; ++t)
                ASSERT_EQ(ps->ppfHydInToSrc[r][t], played(n * 256 + t, r)) << "row " << r << " sample " << t;
    }
    // Reset rewinds the recordings.
    EXPECT_EQ(TovixAlgCoreSyssimReset(ps), 0);
    io.run(ps);
    // Without the rewind this frame would start at sample 512, which is -11056 in recording 0
    // instead of -30000.
    for (int r = 0; r < 2; ++r)
        for (int t = 0; t < 256; ++t)
            ASSERT_EQ(ps->ppfHydInToSrc[r][t], played(t, r)) << "row " << r << " sample " << t;
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

// 64 divides 256 into four slices. 100 leaves a remainder, and 0 and -64 are no usable lengths, so
// these fall back to one call on the whole frame, with the warning.
INSTANTIATE_TEST_SUITE_P(Frames, SyssimSubframeTest,
                         ::testing::Values(SubframeCase{"FrameshiftSonarSimulation = 64\n", 4, false},
                                           SubframeCase{"FrameshiftSonarSimulation = 100\n", 1, true},
                                           SubframeCase{"FrameshiftSonarSimulation = 0\n", 1, true},
                                           SubframeCase{"FrameshiftSonarSimulation = -64\n", 1, true}));

// Consistency rules: the flags they clear and their warnings.
struct RuleCase
{
    const char* pcIni;
    Counts counts;
    const char* pcMessage;
    // Pointers to members let a table row name the flag to be read from whichever module the test
    // creates. The second is null when a rule has one flag to check.
    T_BOOL tSs::*pbCleared;
    T_BOOL tSs::*pbCleared2;
};

class SyssimRuleTest : public SyssimTest, public ::testing::WithParamInterface<RuleCase>
{
};

// No case sets SysSimulationActive, so the rules are shown to act at init without that switch.
TEST_P(SyssimRuleTest, RuleClearsItsFlagsWithItsWarning)
{
    const RuleCase& rc = GetParam();
    writeConfigFile("syssim.ini", rc.pcIni);
    MessageCapture messages;
    tSs* ps = init(rc.counts);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains(rc.pcMessage, TOVIX_MESSAGE_WARNING)) << messages.dump();
    EXPECT_EQ(ps->*rc.pbCleared, 0);
    if (rc.pbCleared2 != nullptr)
    {
        EXPECT_EQ(ps->*rc.pbCleared2, 0);
    }
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

// Every group has at least one channel, so a rule can only be triggered by the configuration text
// or by a count changed in its own case.
const Counts kAll{2, 2, 1, 1, 2, 2, 1, 1, 2, 1, 1};

// The hydrophone selection case zeroes two counts, the hydrophone inputs and the external
// microphone outputs, because its rule speaks of both being absent.
INSTANTIATE_TEST_SUITE_P(
    Rules, SyssimRuleTest,
    ::testing::Values(
        RuleCase{"SigselExtLspInEnabled = 1\nNumLspInternal = 0\n", kAll,
                 "Acoustic system simulation: No internal loudspeaker channels, disabling signal selections.",
                 &tSs::bSigselExtLspInEnabled, &tSs::bSigselStdAuxLspInEnabled},
        RuleCase{"SigselExtLspInEnabled = 1\n", {2, 2, 0, 1, 2, 2, 1, 1, 2, 1, 1},
                 "Acoustic system simulation: No external loudspeaker input, disabling signal selection.",
                 &tSs::bSigselExtLspInEnabled, nullptr},
        RuleCase{"LocalSourceEnabled = 1\nLocalSourceEqEnabled = 1\nNumLocalSource = 0\n", kAll,
                 "Acoustic system simulation: No local sources!", &tSs::bLocalSourceEnabled,
                 &tSs::bLocalSourceEqEnabled},
        RuleCase{"LocalSourceEqEnabled = 1\n", kAll, "Acoustic system simulation: No local sources!",
                 &tSs::bLocalSourceEqEnabled, nullptr},
        RuleCase{"SimMedicalEnabled = 1\nNumMedInInternal = 0\n", kAll,
                 "Medical system simulation: No internal medical input channels, disabling medical system simulation.",
                 &tSs::bSimMedicalEnabled, nullptr},
        RuleCase{"SonarPassthroughEnabled = 1\nSrcSonarEnabled = 1\n", kAll,
                 "Sonar system simulation: Passthrough and Sys. Sim. or SRC are enabled, disabling passthrough.",
                 &tSs::bSonarPassthroughEnabled, nullptr},
        RuleCase{"SigselHydInEnabled = 1\n", {2, 2, 1, 1, 0, 2, 1, 0, 2, 1, 1},
                 "Sonar system simulation: No hydrophone input or external sensor output channels, disabling signal "
                 "selection.",
                 &tSs::bSigselHydInEnabled, nullptr},
        RuleCase{"SimSonarEnabled = 1\nNumHydInternal = 0\n", kAll,
                 "Sonar system simulation: No internal hydrophone input channels, disabling sonar system simulation.",
                 &tSs::bSimSonarEnabled, nullptr}));

// The simulation without its converter hears silence: said at init.
TEST_F(SyssimTest, SonarSimulationWithoutConverterIsWarnedAbout)
{
    writeConfigFile("syssim.ini", "SimSonarEnabled = 1\n");
    MessageCapture messages;
    tSs* ps = init(kAll);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(messages.contains("Sonar system simulation: Simulation enabled without sample rate conversion",
                                  TOVIX_MESSAGE_WARNING));
    // This combination is only warned about: the simulation is still built.
    EXPECT_NE(ps->psSimSonar, nullptr);
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

// Negative counts and frame lengths are refused (the defaults stay).
TEST_F(SyssimTest, NegativeCountsAreRefusedWithWarnings)
{
    writeConfigFile("syssim.ini", "NumMicInternal = -3\nNumHydInternal = -1\nFrameshiftSonar = -256\n");
    MessageCapture messages;
    tSs* ps = init(kAll);
    ASSERT_NE(ps, nullptr);
    // The values left are the defaults: 3 microphones match 2 standard plus 1 auxiliary, 3
    // hydrophones match 2 inputs plus 1 external output, and the sonar frame is the core's 64
    // samples. Each refused key gives one warning.
    EXPECT_EQ(ps->iNumMicInternal, 3);
    EXPECT_EQ(ps->iNumHydInternal, 3);
    EXPECT_EQ(ps->iFrameshiftSonar, 64);
    EXPECT_EQ(messages.count("is out of range", TOVIX_MESSAGE_WARNING), 3) << messages.dump();
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

}  // namespace

}  // namespace core_syssim_syssim_test

namespace core_syssim_syssim_test {

namespace
{

// The switches the GUI may flip while frames run: every child's bActive,
// the converters' up and down flags, the passthrough, the acoustic parts'
// bActive.  A second thread flips them (relaxed stores, as the bound
// controls do) over 10^4 frames; the processing reads each once per frame.
// Under the thread sanitizer this shows the accesses race-free.
TEST_F(SyssimTest, SwitchesFlippedWhileFramesRun)
{
    // Everything is enabled so that the children exist whose flags are collected below. The
    // passthrough is left out because init would clear it next to the converter; the thread can
    // still turn it on. A medical frame of 8 samples at 8000 Hz lasts 1 ms, like the core's 16 at
    // 16000 Hz.
    writeConfigFile("syssim.ini",
                    "SysSimulationActive = 1\nSigselStdAuxLspInEnabled = 1\nSigselExtLspInEnabled = 1\n"
                    "LocalSourceEnabled = 1\nLocalSourceEqEnabled = 1\nSimMicEnabled = 1\nSimHpEnabled = 1\n"
                    "SigselMicOutEnabled = 1\nSigselHpOutEnabled = 1\nTimerEnabled = 1\nSigselMedInEnabled = 1\n"
                    "SigselMedOutEnabled = 1\nSrcMedicalEnabled = 1\nSimMedicalEnabled = 1\n"
                    "SigselHydInEnabled = 1\nSigselProjOutEnabled = 1\nSrcSonarEnabled = 1\nSimSonarEnabled = 1\n"
                    "SimMicActive = 1\nSimHpActive = 1\nFrameshiftMedical = 8\nSampleRateMedical = 8000\n");
    const Counts c{2, 1, 1, 1, 2, 2, 1, 1, 2, 1, 2};
    tSs* ps = init(c, 16);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSimMic, nullptr);
    ASSERT_NE(ps->psSrcMedical, nullptr);
    // Completed before the thread starts and only read afterwards, so the list itself needs no
    // synchronisation. The pointers lead into the module and its children and are valid until the
    // free.
    std::vector<T_BOOL*> flags = {&ps->psSigselStdAuxLspIn->bActive, &ps->psSigselExtLspIn->bActive,
                                  &ps->psWavreaderLocSource->bActive, &ps->psEqualizerLocSource->bActive,
                                  &ps->psSimMic->bActive, &ps->psSimHp->bActive, &ps->psSigselMicOut->bActive,
                                  &ps->psSigselHpOut->bActive, &ps->psTimer->bActive, &ps->psSigselMedIn->bActive,
                                  &ps->psSigselMedOut->bActive, &ps->psSrcMedical->bActiveUp,
                                  &ps->psSrcMedical->bActiveDown, &ps->psSimMedical->bActive,
                                  &ps->psSigselHydIn->bActive, &ps->psSigselProjOut->bActive,
                                  &ps->psSrcSonar->bActiveUp, &ps->psSrcSonar->bActiveDown,
                                  &ps->psSimSonar->bActive, &ps->bSonarPassthroughEnabled};
    // Parts switched off by configuration may be null here and are skipped.
    for (tTovixAlgCoreSyssimAcoustic* psAc : {ps->psSimMic, ps->psSimHp})
    {
        for (T_BOOL* pb : {activeOf(psAc->psLocalNoise), activeOf(psAc->psConvLsp), activeOf(psAc->psConvSource),
                           activeOf(psAc->psConvLocalNoise), activeOf(psAc->psEqualizer),
                           activeOf(psAc->psGainDelayLsp), activeOf(psAc->psGainDelaySource),
                           activeOf(psAc->psGainDelayNoise), activeOf(psAc->psSnrest), activeOf(psAc->psLimiter)})
            if (pb != nullptr)
                flags.push_back(pb);
    }
    int iStop = 0;
    // Between this start and the join no assertion may leave the test, since destroying a joinable
    // std::thread terminates the program.
    std::thread gui([&] {
        for (unsigned n = 0; TovixAlgCoreFlagLoad(&iStop) == 0; ++n)
        {
            T_BOOL* pb = flags[n % flags.size()];
            // Load and store are two separate steps, so a second thread writing the same flag
            // could have its change overwritten.
            TovixAlgCoreFieldStore(pb, !TovixAlgCoreFieldLoad(pb));
        }
    });
    Io io(c, 16);
    for (int k = 0; k < 10000; ++k)
        io.run(ps);
    // The stop flag must be set before the join, or the thread would loop forever and the join
    // would never return.
    TovixAlgCoreFlagStore(&iStop, 1);
    // The thread has to be gone before the heap check and the free, as it writes into the module's
    // memory.
    gui.join();
    // Which parts were active in a given frame depends on thread timing, so no exact values can be
    // expected, only finite ones.
    for (const auto& row : io.mic.data)
        for (float f : row)
            ASSERT_TRUE(std::isfinite(f));
    EXPECT_EQ(TovixAlgCoreMemmanVerifyHeap(psRoot, true), 0);
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

}  // namespace

}  // namespace core_syssim_syssim_test
