// Moving puzzle pieces by voice: the real n-puzzle module and the real move
// controller, frame by frame, on held synthetic vowels of 1.5 s (6 speakers
// x 4 vowels, 30 and 20 dB SNR, each after 1 s of its own room noise) and
// on 20 s of white noise at speech level and 20 s of silence.  The figures
// (first moves right, wrong or missing, time to move against the design's
// 1 s, moves per minute on noise and silence) are printed; asserted is only
// what the design promises: nothing moves on noise or silence, and held
// vowels at 30 dB do move pieces the right way.
#include "exo/medical/npuzzle_voice_probe.h"

#include "core/medsigpro/logo/parkchain_fixture.h"

#include <cstdio>

namespace exo_medical_npuzzle_voice_test
{
class NpuzzleVoice : public ParkChainFixture
{
protected:
    void SetUp() override
    {
        ParkChainFixture::SetUp();
        ps = TovixAlgCoreLogoParkSpeechtherapyNpuzzleInit(root, profiler, "NPuzzle", "N-puzzle",
                                                          "ParksigproParkSpeechThera", 64, 44100.0f, 1);
        ASSERT_NE(ps, nullptr);
    }
    void TearDown() override
    {
        if (ps != nullptr)
        {
            EXPECT_EQ(ps->pfFree(ps), 0);
        }
        ps = nullptr;
        ParkChainFixture::TearDown();
    }
    // The synthesiser lives with the module's tests.
    void synth(const std::string& args)
    {
        const std::string script = readFileBytes(TOVIX_SOURCE_DIR "/tests/core/medsigpro/logo/npuzzle_ref.py");
        ASSERT_FALSE(script.empty());
        runPythonScript(script, folder + "npuzzle_ref.py", args);
    }
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps = nullptr;
};

TEST_F(NpuzzleVoice, HeldVowelsMovePiecesAndNoiseOrSilenceDoNot)
{
    const double dLeadS = 1.0;
    synth("refs " + folder + " 44100");
    for (int i = 0; i < 4; i++)
        std::snprintf(ps->psVowelRecognition->ppcWaveFileName[i], TOVIX_NPUZZLE_NAME_SIZE,
                      "%saudiofiles/reference_%c_44k1.wav", folder.c_str(), "aiou"[i]);
    ps->pfBuildCodebook(ps);
    ASSERT_EQ(ps->psVowelRecognition->bCodebookTrained, 1);

    int iRightAt30 = 0;
    for (const char* pcSnr : {"30", "20"})
    {
        synth(std::string("probes ") + folder + " 44100 1.5 " + std::to_string(dLeadS) + " " + pcSnr + " 2000");
        NpuzzleVoiceFigures f;
        ASSERT_TRUE(npuzzleVoiceFigures(ps, root, folder, pcSnr, dLeadS, &f)) << pcSnr;
        std::printf("SNR %s dB: %d held vowels of 1.5 s: first move right %d, wrong %d, none %d (%d moves in all); "
                    "time to a right move mean %.3f s, min %.3f s, max %.3f s (design 1 s); frames voiced %.1f %%, "
                    "valid %.1f %%\n",
                    pcSnr, f.iProbes, f.iRight, f.iWrong, f.iNone, f.iMoves, f.meanTime(), f.minTime(), f.maxTime(),
                    100.0 * double(f.iVoiced) / double(f.iFrames), 100.0 * double(f.iValid) / double(f.iFrames));
        std::printf("%s", f.firstMoveTable().c_str());
        EXPECT_EQ(f.iProbes, 24);
        if (std::string(pcSnr) == "30")
            iRightAt30 = f.iRight;
    }
    EXPECT_GT(iRightAt30, 0);

    const NpuzzleVoiceDistractors d = npuzzleVoiceDistractors(ps);
    std::printf("white noise (sigma 0.05) 20 s: %zu moves (%.1f per minute), %ld valid frames; silence 20 s: %zu "
                "moves, %ld valid frames\n",
                d.onNoise.moves.size(), d.noiseMovesPerMinute(), d.onNoise.iValid, d.onSilence.moves.size(),
                d.onSilence.iValid);
    EXPECT_TRUE(d.onNoise.moves.empty());
    EXPECT_TRUE(d.onSilence.moves.empty());
}

}  // namespace exo_medical_npuzzle_voice_test
