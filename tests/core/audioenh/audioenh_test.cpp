// Audio enhancement family: the chain generator -> selection -> panning
// against a numpy reference, the copy without panning, switches at run time
// and the checks of the source count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "audioenh_fixture.h"
#include "core/audioenh/audioenh.h"
#include "core/runtime/message.h"

namespace core_audioenh_audioenh_test {

namespace
{
typedef tTovixAlgCoreAudioenh tAe;

const int kF = 64;
const float kFs = 16000.0f;

// Buffers of one frame. The outputs start at 123, a value that no test expects, so a sample which
// the processing leaves unwritten fails an exact comparison.
struct Io
{
    Io(int iAudio, int iMic, int iLsp) : audio(iAudio, kF), mic(iMic, kF), out(iLsp, kF, 123.0f) {}
    void run(tAe* ps) { TovixAlgCoreAudioenhProcess(ps, audio.ptr(), mic.ptr(), out.ptr()); }
    TestRows<float> audio, mic, out;
};

// Each row and each sample gets its own value, so a swapped channel or a shifted sample shows:
// with scale 1, row 1 sample 5 holds 2 + 0.005 = 2.005.
void fillRamp(TestRows<float>& rows, float fScale)
{
    for (size_t r = 0; r < rows.data.size(); ++r)
        for (int t = 0; t < kF; ++t)
            rows.data[r][t] = fScale * float(r + 1) + 0.001f * float(t);
}

// Two sine generators (750 and 1250 Hz) feed the two sources through the
// selection; everything else of the generator is off.
const char kTwoSines[] =
    "bEnabledSpatialpanning = true\r\n"
    "iNumSpatialSources = 2\r\n"
    "SpatialpanningiNumChannelsWaveread = 0\nSpatialpanningiNumChannelsSinegen = 2\n"
    "SpatialpanningiNumChannelsNoise = 0\nSpatialpanningiNumChannelsDcgen = 0\n"
    "SpatialpanningiNumChannelsTriggen = 0\nSpatialpanningiNumChannelsChirpgen = 0\n"
    "SpatialpanningiNumChannelsColoredNoise = 0\n"
    "SpatialpanningSingenpfFreq0 = 750\nSpatialpanningSingenpfFreq1 = 1250\n"
    "SpatialpanningSingenpfAmplitude0 = 0.5\nSpatialpanningSingenpfAmplitude1 = 0.8\n"
    "SpatialpanningMixmatrixIn0Out0Active = true\nSpatialpanningMixmatrixIn1Out1Active = true\n"
    "InputsignalselSelectSignal0_0 = 2\nInputsignalselSelectChannel0_0 = 0\n"
    "InputsignalselSelectSignal0_1 = 2\nInputsignalselSelectChannel0_1 = 1\n";

TEST_F(AudioenhTest, WithoutFileTheFirstAudioInputReachesTheFirstLoudspeaker)
{
    tAe* ps = TovixAlgCoreAudioenhInit(psRoot, psRootProfiler, kF, kFs, 2, 1, 2);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->bEnabledSpatialpanning, 0);
    EXPECT_EQ(ps->iNumSpatialSources, 1);
    // With panning off no panning instance exists. Tests must check this pointer before they use
    // it.
    EXPECT_EQ(ps->psSpatialpanning, nullptr);
    Io io(2, 1, 2);
    fillRamp(io.audio, 1.0f);
    io.run(ps);
    for (int t = 0; t < kF; ++t)
    {
        ASSERT_EQ(io.out.data[0][t], io.audio.data[0][t]);
        // There is one source by default, so the second audio input is dropped and the second
        // loudspeaker must be written with zeros.
        ASSERT_EQ(io.out.data[1][t], 0.0f);
    }
    EXPECT_EQ(TovixAlgCoreAudioenhReset(ps), 0);
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

// 100 frames of two generator sines, panned while the sources glide, equal
// the double-precision reference within 1e-6 (weights carry a few ulp,
// samples are at most 0.8).
TEST_F(AudioenhTest, TwoGeneratorSinesPannedOnFourLoudspeakersMatchTheReference)
{
    writeConfigFile("audioenh.ini", kTwoSines);
    writeConfigFile("spatial_panning.ini",
                    "ppfLspPos00 = 0\nppfLspPos01 = 0\nppfLspPos02 = 1\n"
                    "ppfLspPos10 = 4\nppfLspPos11 = 0\nppfLspPos12 = 1\n"
                    "ppfLspPos20 = 4\nppfLspPos21 = 3\nppfLspPos22 = 1\n"
                    "ppfLspPos30 = 0\nppfLspPos31 = 3\nppfLspPos32 = 1\n"
                    "ppfSourcePos00 = 0.5\nppfSourcePos01 = 0.5\nppfSourcePos02 = 1.2\n"
                    "ppfSourcePos10 = 3.5\nppfSourcePos11 = 2.5\nppfSourcePos12 = 0.8\n"
                    "fSmooth = 100\n");
    tAe* ps = TovixAlgCoreAudioenhInit(psRoot, psRootProfiler, kF, kFs, 2, 2, 4);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSpatialpanning, nullptr);
    tTovixAlgCoreAudioenhSpatialpanning* psPan = ps->psSpatialpanning;
    const float afTarget[2][3] = {{3.6f, 0.4f, 1.0f}, {0.3f, 2.9f, 1.1f}};
    // Setting a target does not move the source. The start positions written to the file below are
    // therefore still those of the ini file, and the glide begins with the first frame.
    for (int s = 0; s < 2; ++s)
        ASSERT_EQ(TovixAlgCoreAudioenhSpatialpanningSetTarget(psPan, s, afTarget[s][0], afTarget[s][1],
                                                              afTarget[s][2]),
                  0);

    const std::string file = m_folder + "frames.txt";
    FILE* pf = std::fopen(file.c_str(), "w");
    ASSERT_NE(pf, nullptr);
    // Header for the script: sources, loudspeakers, frame length, frame count and the smoothing
    // constant. Nine significant digits bring a float back exactly, so the text adds no error of
    // its own to the 1e-6 comparison.
    std::fprintf(pf, "2 4 %d 100 %.9g\n", kF, double(psPan->fSmooth));
    for (int l = 0; l < 4; ++l)
        std::fprintf(pf, "%.9g %.9g %.9g ", psPan->ppfLspPos[l][0], psPan->ppfLspPos[l][1], psPan->ppfLspPos[l][2]);
    std::fprintf(pf, "\n");
    for (int s = 0; s < 2; ++s)
        std::fprintf(pf, "%.9g %.9g %.9g ", psPan->ppfSourcePos[s][0], psPan->ppfSourcePos[s][1],
                     psPan->ppfSourcePos[s][2]);
    std::fprintf(pf, "\n");
    for (int s = 0; s < 2; ++s)
        std::fprintf(pf, "%.9g %.9g %.9g ", afTarget[s][0], afTarget[s][1], afTarget[s][2]);
    std::fprintf(pf, "\n");

    Io io(2, 2, 4);
    fillRamp(io.audio, 5.0f);  // not selected: must not reach the output
    // The sums run over 100 x 64 = 6400 samples, 0.4 s at 16 kHz: 300 periods of 750 Hz and 500
    // periods of 1250 Hz. Amplitude 0.5 gives 0.25 / 2 = 0.125 and 0.8 gives 0.64 / 2 = 0.32.
    double dEnergy[2] = {0.0, 0.0};
    for (int n = 0; n < 100; ++n)
    {
        io.run(ps);
        for (int s = 0; s < 2; ++s)
        {
            for (int t = 0; t < kF; ++t)
            {
                // The selection only routes, so equality is exact: generator channel s has to
                // arrive as source s without any scaling.
                ASSERT_EQ(ps->ppfSpatialPanningInput[s][t], ps->ppfSignalgen[s][t]);
                dEnergy[s] += double(ps->ppfSignalgen[s][t]) * ps->ppfSignalgen[s][t];
                std::fprintf(pf, "%.9g ", ps->ppfSpatialPanningInput[s][t]);
            }
        }
        std::fprintf(pf, "\n");
        for (int l = 0; l < 4; ++l)
            for (int t = 0; t < kF; ++t)
                std::fprintf(pf, "%.9g ", io.out.data[l][t]);
        std::fprintf(pf, "\n");
    }
    // Closing writes out what is still buffered; the script needs the complete file.
    std::fclose(pf);
    // Sines of amplitude A have power A^2 / 2 over whole periods (100 frames
    // hold whole periods of both).
    EXPECT_NEAR(dEnergy[0] / (100.0 * kF), 0.125, 0.01);
    EXPECT_NEAR(dEnergy[1] / (100.0 * kF), 0.32, 0.01);

    const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/panning_ref.py");
    ASSERT_FALSE(script.empty());
    const std::string result = runPythonScript(script, m_folder + "panning_ref.py", file);
    // std::stod below throws on text without a number, so an empty result has to end the test
    // here.
    ASSERT_FALSE(result.empty());
    std::printf("largest difference to the double-precision reference: %s", result.c_str());
    EXPECT_LT(std::stod(result), 1e-6) << result;
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

// One run with three loudspeakers: iAudioIn is compared with that count, and bExpectCopy tells
// whether the sources are to pass through once panning is off.
struct SwitchCase
{
    const char* pcName;
    int iAudioIn;
    bool bExpectCopy;
};

// The panning switched off at run time: equal audio-input and loudspeaker
// counts pass the sources to the first loudspeakers, other counts give
// silence, never the last panned frame again.
TEST_F(AudioenhTest, PanningSwitchedOffPassesTheSourcesOrSilence)
{
    const SwitchCase cases[] = {{"equal counts", 3, true}, {"different counts", 2, false}};
    for (const SwitchCase& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        writeConfigFile("audioenh.ini", "bEnabledSpatialpanning = true\niNumSpatialSources = 2\n");
        writeConfigFile("spatial_panning.ini", "ppfLspPos00 = 1\nppfLspPos11 = 1\nppfLspPos22 = 1\n");
        tAe* ps = TovixAlgCoreAudioenhInit(psRoot, psRootProfiler, kF, kFs, c.iAudioIn, 1, 3);
        ASSERT_NE(ps, nullptr);
        Io io(c.iAudioIn, 1, 3);
        fillRamp(io.audio, 1.0f);
        io.run(ps);
        double dPanned = 0.0;
        for (int l = 0; l < 3; ++l)
            dPanned += std::fabs(io.out.data[l][0]);
        // Shows that panning played before the switch. Sample 0 of the two sources is 1 and 2, and
        // the weights of a source add up to 1, so the loudspeakers carry about 3 together and 0.5
        // is a loose bound.
        EXPECT_GT(dPanned, 0.5);
        // The flag is changed directly between two frames. The same output buffer is used again
        // and still holds the panned frame, so samples that the next run does not overwrite are
        // noticed.
        ps->psSpatialpanning->bActive = 0;
        io.run(ps);
        for (int l = 0; l < 3; ++l)
            for (int t = 0; t < kF; ++t)
            {
                // Only two sources exist, so the third loudspeaker is silent even when the counts
                // are equal. With two inputs for three loudspeakers all rows must be zero.
                const float fExpected = (c.bExpectCopy && l < 2) ? io.audio.data[l][t] : 0.0f;
                ASSERT_EQ(io.out.data[l][t], fExpected) << l << " " << t;
            }
        // Each case frees its instance before the next one writes its ini files under the same
        // names and calls Init again.
        EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
    }
}

TEST_F(AudioenhTest, GeneratorSwitchedOffSilencesASelectionThatMapsIt)
{
    writeConfigFile("audioenh.ini", kTwoSines);
    writeConfigFile("spatial_panning.ini", "ppfLspPos00 = 1\nppfLspPos11 = 1\n");
    // No microphone channel at all: Io then has no microphone rows, and both sources come from the
    // generator.
    tAe* ps = TovixAlgCoreAudioenhInit(psRoot, psRootProfiler, kF, kFs, 2, 0, 2);
    ASSERT_NE(ps, nullptr);
    Io io(2, 0, 2);
    fillRamp(io.audio, 1.0f);
    for (int n = 0; n < 3; ++n)
        io.run(ps);
    double dOn = 0.0;
    for (int l = 0; l < 2; ++l)
        for (int t = 0; t < kF; ++t)
            dOn += std::fabs(io.out.data[l][t]);
    // The output holds only the last of the three frames. Its 128 absolute values come from sines
    // of amplitude 0.5 and 0.8, so a sum above 1 merely proves that there was sound to switch off.
    EXPECT_GT(dOn, 1.0);
    // Only the generator stops; selection and panning keep running. The selection must then
    // deliver zeros, neither the last generated frame nor the audio inputs, whose ramp of 1 and
    // more would be seen at once.
    ps->psSignalgen->bActive = 0;
    io.run(ps);
    for (int l = 0; l < 2; ++l)
        for (int t = 0; t < kF; ++t)
            ASSERT_EQ(io.out.data[l][t], 0.0f);
    EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
}

// pcText is both the ini content and the trace label. iLsp is used for the audio inputs as well as
// the loudspeakers, because the copy without panning needs equal counts.
struct CountCase
{
    const char* pcText;
    int iLsp;
    int iExpectedSources;
    const char* pcWarning;
};

// Counts below 1 are replaced with a warning (rows and the view's divisions
// need one source at least); more sources than loudspeakers warn and the
// copy without panning takes only the rows the output has (ASan checks the
// bounds).
TEST_F(AudioenhTest, SourceCountIsCheckedAtInit)
{
    const CountCase cases[] = {
        {"iNumSpatialSources = 0\n", 2, 1, "iNumSpatialSources = 0 is below 1, using 1."},
        {"iNumSpatialSources = -4\n", 2, 1, "iNumSpatialSources = -4 is below 1, using 1."},
        {"iNumSpatialSources = 5\n", 2, 5, "5 spatial sources for 2 loudspeakers"},
        {"iNumSpatialSources = 5\nbEnabledSpatialpanning = true\n", 2, 5, "5 spatial sources for 2 loudspeakers"},
    };
    for (const CountCase& c : cases)
    {
        SCOPED_TRACE(c.pcText);
        writeConfigFile("audioenh.ini", c.pcText);
        // The capture has to exist before Init, which gives the warnings. A new one per case makes
        // the expected count of 1 refer to this case alone.
        MessageCapture messages;
        tAe* ps = TovixAlgCoreAudioenhInit(psRoot, psRootProfiler, kF, kFs, c.iLsp, 1, c.iLsp);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumSpatialSources, c.iExpectedSources);
        EXPECT_EQ(messages.count(c.pcWarning, TOVIX_MESSAGE_WARNING), 1) << messages.dump();
        Io io(c.iLsp, 1, c.iLsp);
        fillRamp(io.audio, 1.0f);
        for (int n = 0; n < 3; ++n)
            io.run(ps);
        // The last case enables panning, so there is no plain copy to compare; its three frames
        // only exercise five sources on two loudspeakers.
        if (ps->psSpatialpanning == nullptr)
        {
            for (int l = 0; l < c.iLsp; ++l)
            {
                // One sample per row is enough to tell the rows apart. One source gives 1.005 and
                // 0 on the two loudspeakers; five sources give 1.005 and 2.005, and the other
                // three have no row to go to.
                EXPECT_EQ(io.out.data[l][5], l < c.iExpectedSources ? io.audio.data[l][5] : 0.0f);
            }
        }
        EXPECT_EQ(TovixAlgCoreAudioenhFree(ps), 0);
    }
}

}  // namespace

}  // namespace core_audioenh_audioenh_test
