// The ambience simulation's frames allocate nothing through the core:
// 2 microphones, 4 auxiliary loudspeakers of which 1 subwoofer, 2 virtual
// sources, with the pre-processing, the ambiance signals playing their wave
// files, the signal generation, the signal splitting, the virtual sources
// with their rendering, the post-processing, the Lombard speaker and the
// video control's position; running (Run after the reset), and held.

#include "core_frames_noalloc.h"

#include "core/ambsim/ambsim.h"
#include "core/runtime/shared_field.h"

#include <cmath>
#include <random>

namespace
{

// Writes n samples of a sine of f Hz as a mono 16-bit PCM file at 44100 Hz. With n = 19200 the
// data takes 38400 bytes, the RIFF size field is 36 + 38400 = 38436, and the byte rate is 44100 *
// 2 = 88200.
void writeWave(const std::string& path, int n, double f)
{
    // Low byte first, as WAVE files need: 0x1234 becomes 0x34, 0x12.
    auto le16 = [](uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; };
    const uint32_t uData = uint32_t(n * 2);
    std::string s = "RIFF" + littleEndian32(36 + uData) + "WAVEfmt " + littleEndian32(16) + le16(1) + le16(1) +
                    littleEndian32(44100) + littleEndian32(88200) + le16(2) + le16(16) + "data" +
                    littleEndian32(uData);
    // The cast to unsigned keeps the two's complement bits, so -1 is stored as 0xffff. The peak of
    // 8000 stays well inside the 16-bit range.
    for (int i = 0; i < n; ++i)
        s += le16(uint16_t(int16_t(std::lround(8000.0 * std::sin(2.0 * 3.14159265358979 * f / 44100.0 * i)))));
    writeFileBytes(path, s);
}

}  // namespace

class AmbsimTopNoAlloc : public CoreFramesNoAlloc
{
};

TEST_F(AmbsimTopNoAlloc, AmbienceFramesAllocateNothing)
{
    // The folder is deleted with this object, so it has to live as long as the core may read the
    // wave files.
    QTemporaryDir waves;
    ASSERT_TRUE(waves.isValid());
    const std::string w = waves.path().toStdString() + "/";
    // Each file holds 300 frames of 64 samples, about 0.44 s. The loudspeakers get 300, 500, 700
    // and 900 Hz.
    for (int i = 0; i < 4; ++i)
        writeWave(w + "lsp" + std::to_string(i) + ".wav", 64 * 300, 300.0 + 200.0 * i);
    writeWave(w + "ref.wav", 64 * 300, 523.0);
    writeFile("parameters.ini", "bAmbsimEnabled = true\nfSampleRate = 44100\niFrameshift = 64\n"
                                "iNumAuxLspOut = 4\niNumAuxMicIn = 2\n");
    writeFile("ambsim.ini", "AmbsimbPreprocEnabled = 1\nAmbsimbAmbsigEnabled = 1\nAmbsimbSignalGenerationEnabled = 1\n"
                            "AmbsimbSigsplitEnabled = 1\nAmbsimiNumAuxSubOut = 1\nAmbsimbVsourcesEnabled = 1\n"
                            "AmbsimiNumVsources = 2\nAmbsimbRenderingEnabled = 1\nAmbsimbPostprocEnabled = 1\n"
                            "AmbsimbLombardspkEnabled = 1\nAmbsimbVideoPlayerEnabled = 1\n");
    // There is one file name per auxiliary loudspeaker, while both reference names share the same
    // file.
    writeFile("scenario_0.ini", "AmbsimScenario0WavreaderLspCommonPath = " + w +
                                    "\nAmbsimScenario0WavreaderLspFileName0 = lsp0.wav\n"
                                    "AmbsimScenario0WavreaderLspFileName1 = lsp1.wav\n"
                                    "AmbsimScenario0WavreaderLspFileName2 = lsp2.wav\n"
                                    "AmbsimScenario0WavreaderLspFileName3 = lsp3.wav\n"
                                    "AmbsimScenario0WavreaderRefCommonPath = " +
                                    w + "\nAmbsimScenario0WavreaderRefFileName0 = ref.wav\n"
                                        "AmbsimScenario0WavreaderRefFileName1 = ref.wav\n");
    tTovixAlgCore* psCore = makeCore();
    ASSERT_EQ(psCore->iInitResult, 0);
    tTovixAlgCoreAmbsim* ps = psCore->psAmbsim;
    ASSERT_NE(ps, nullptr);
    // A stage that was not built would allocate nothing and let the test pass without exercising
    // it, so the presence of each one is checked first.
    EXPECT_EQ(ps->iNumAuxSubOut, 1);
    EXPECT_NE(ps->psPreproc, nullptr);
    EXPECT_NE(ps->psAmbsig, nullptr);
    EXPECT_NE(ps->psSiggen, nullptr);
    EXPECT_NE(ps->psSigsplit, nullptr);
    EXPECT_NE(ps->psVsources, nullptr);
    EXPECT_NE(ps->psRendering, nullptr);
    EXPECT_NE(ps->psPostproc, nullptr);
    EXPECT_NE(ps->psLombardspk, nullptr);
    EXPECT_NE(ps->psVidplay, nullptr);
    TovixAlgCoreReset(psCore);
    // Has to follow the reset, which leaves the simulation held, as the check of bHold further
    // down shows.
    TovixAlgCoreAmbsimRun(ps);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> dist(-0.1f, 0.1f);
    const tTovixAlgCoreMainSignals& s = psCore->sMainSignals;
    double dPower = 0.0;
    // Besides supplying noise, the feed adds up the energy it finds in the loudspeaker rows. It
    // works only on existing rows and local variables, so it adds no allocation of its own to the
    // counts.
    auto feed = [&] {
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < 64; ++n)
                s.ppfAuxMicIn[c][n] = dist(gen);
        for (int l = 0; l < 4; ++l)
            for (int n = 0; n < 64; ++n)
                dPower += double(s.ppfAuxLspOut[l][n]) * s.ppfAuxLspOut[l][n];
    };
    expectFramesAllocateNothing(feed);
    // Shows that sound really came out during the running pass, since silent frames could also be
    // free of allocations. An infinite sum would pass this comparison, which is why finiteness is
    // checked separately.
    EXPECT_GT(dPower, 0.0);
    EXPECT_TRUE(std::isfinite(dPower));
    // Held: the same.
    TovixAlgCoreReset(psCore);
    // The reset alone brings the hold back. Run is not called this time, so the second pass covers
    // the held path.
    EXPECT_EQ(TovixAlgCoreFlagLoad(&ps->bHold), 1);
    expectFramesAllocateNothing(feed);
}
