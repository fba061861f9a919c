// Ambiance signals: spectra equal a direct filterbank call on the players'
// frames; ambiance -> synthesis reproduces the wave files (numpy reference);
// tiny noise where a filterbank or player is off; the players' states are
// relayed; start, stop and fade-out posted from another thread are taken
// at frame boundaries.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "ambsim_fixture.h"
#include "core/ambsim/ambsig.h"
#include "core/ambsim/prepostproc.h"
#include "core/runtime/shared_field.h"

namespace core_ambsim_ambsig_test {

namespace
{

typedef tTovixAlgCoreAmbsimAmbsig tAmbsig;

// A frame is 64 samples and the window 256, so each spectrum has 129 bins. The files hold 400
// frames, more than the fixed frame loops below play (300 at most).
const int kF = 64;
const float kFs = 44100.0f;
const int kN = 256;
const int kBins = kN / 2 + 1;
const int kFileFrames = 400;

class AmbsigTest : public AmbsimTest
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, since the folder handed to the script belongs to it. The
        // script is asked for 400 * 64 = 25600 samples; if it fails, the assertion keeps the test
        // body from running.
        AmbsimTest::SetUp();
        ASSERT_EQ(runReference("ambsig_ref.py", "write " + m_dir.path().toStdString() + " " +
                                                    std::to_string(kFileFrames * kF)),
                  "ok\n");
    }
    // The names are joined without a separator, so m_folder has to end in a slash. Lines in extra
    // go last and bring their own newline.
    std::string scene(const std::string& extra = "")
    {
        return "AmbsimAmbsigWavreaderLspFileName0 = " + m_folder + "lsp0.wav\n" +
               "AmbsimAmbsigWavreaderLspFileName1 = " + m_folder + "lsp1.wav\n" +
               "AmbsimAmbsigWavreaderRefFileName0 = " + m_folder + "ref0.wav\n" + extra;
    }
    // The last two arguments are the channel counts, two loudspeakers and one reference, and the
    // row counts of the tests' buffers must match them. Loading the ini frees the list of the
    // previous call, so a test frees its instance before it makes another.
    tAmbsig* make(const std::string& ini)
    {
        return TovixAlgCoreAmbsimAmbsigInit(psRoot, psRootProfiler, loadAmbsimIni(ini), "Ambsig",
                                            "Ambiance signals", "Ambsim", kF, kFs, kN, 2, 1);
    }
};

// Both parts of each bin must stay within 1e-10, and at least one must differ from zero, so rows
// of pure zeros fail as well. NaN fails the comparison. An ASSERT in here leaves only this helper;
// the calling test goes on.
void expectTinyNoise(TestRows<tTovixAlgCoreComplex>& x)
{
    bool bNonZero = false;
    for (auto& row : x.data)
        for (auto& c : row)
        {
            ASSERT_LE(std::fabs(c.re), 1e-10f);
            ASSERT_LE(std::fabs(c.im), 1e-10f);
            bNonZero = bNonZero || c.re != 0.0f || c.im != 0.0f;
        }
    EXPECT_TRUE(bNonZero);
}

}  // namespace

TEST_F(AmbsigTest, SpectraEqualADirectFilterbankCallOnThePlayersFrames)
{
    tAmbsig* ps = make(scene());
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iLspReaderState), int(TOVIX_WAVREADER_FILE_LOADED));
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iRefReaderState), int(TOVIX_WAVREADER_FILE_LOADED));
    // The comparison filterbanks get the same sizes as the ones under test and start just as
    // fresh. A window of 256 over steps of 64 spans earlier frames, so they must be fed every
    // frame from the first one on for the spectra to agree.
    tTovixAlgCoreCommonFilterbankAnalysis* psLsp =
        TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, psRootProfiler, nullptr, "", "", "", 0, kN, kF, kFs, 2, 0);
    tTovixAlgCoreCommonFilterbankAnalysis* psRef =
        TovixAlgCoreCommonFilterbankAnalysisInit(psRoot, psRootProfiler, nullptr, "", "", "", 0, kN, kF, kFs, 1, 0);
    ASSERT_NE(psLsp, nullptr);
    ASSERT_NE(psRef, nullptr);
    TestRows<tTovixAlgCoreComplex> lsp(2, kBins), ref(1, kBins), lsp2(2, kBins), ref2(1, kBins);
    TestRows<float> xl(2, kF), xr(1, kF);
    bool bSound = false;
    for (int t = 0; t < 50; ++t)
    {
        TovixAlgCoreAmbsimAmbsigProcess(ps, lsp.ptr(), ref.ptr());
        // After Process the players' time frames are still in ppfBufferLsp and ppfBufferRef, which
        // gives the direct call exactly the input the spectra were made from.
        for (int c = 0; c < 2; ++c)
            std::memcpy(xl.data[c].data(), ps->ppfBufferLsp[c], sizeof(float) * kF);
        std::memcpy(xr.data[0].data(), ps->ppfBufferRef[0], sizeof(float) * kF);
        // Silent players would make both sides trivially equal, so one sample of the second
        // channel has to be non-zero in some frame.
        bSound = bSound || xl.data[1][5] != 0.0f;
        TovixAlgCoreCommonFilterbankAnalysisProcess(psLsp, xl.ptr(), lsp2.ptr());
        TovixAlgCoreCommonFilterbankAnalysisProcess(psRef, xr.ptr(), ref2.ptr());
        // The bytes are compared, not values within a tolerance: even 0.0 against -0.0 would fail.
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(std::memcmp(lsp.data[c].data(), lsp2.data[c].data(), sizeof(tTovixAlgCoreComplex) * kBins), 0);
        ASSERT_EQ(std::memcmp(ref.data[0].data(), ref2.data[0].data(), sizeof(tTovixAlgCoreComplex) * kBins), 0);
    }
    EXPECT_TRUE(bSound);
    TovixAlgCoreCommonFilterbankAnalysisFree(psRef);
    TovixAlgCoreCommonFilterbankAnalysisFree(psLsp);
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(ps), 0);
}

// Ambiance spectra -> post-processing gives the wave files back after the
// filterbank latency N - R; SNR against numpy's reading of the files.
TEST_F(AmbsigTest, AmbianceThroughSynthesisReproducesTheWaveFiles)
{
    tAmbsig* ps = make(scene());
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreAmbsimPostproc* psPost = TovixAlgCoreAmbsimPostprocInit(psRoot, psRootProfiler, kF, kFs, kN, 2);
    ASSERT_NE(psPost, nullptr);
    TestRows<tTovixAlgCoreComplex> lsp(2, kBins), ref(1, kBins);
    TestRows<float> y(2, kF);
    std::vector<std::string> text(2);
    // 300 frames are 19200 samples, which stays inside the 25600 of the files.
    const int T = 300;
    for (int t = 0; t < T; ++t)
    {
        TovixAlgCoreAmbsimAmbsigProcess(ps, lsp.ptr(), ref.ptr());
        TovixAlgCoreAmbsimPostprocProcess(psPost, lsp.ptr(), y.ptr());
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < kF; ++n)
            {
                char acValue[32];
                // Nine significant digits are enough to give back any float exactly, so the text
                // adds no error to the SNR. The longest value, such as "-1.17549435e-38 ", fits
                // the 32 bytes.
                std::snprintf(acValue, sizeof(acValue), "%.9g ", y.data[c][n]);
                text[c] += acValue;
            }
    }
    for (int c = 0; c < 2; ++c)
    {
        const std::string file = m_folder + "synth" + std::to_string(c) + ".txt";
        // The first line names the wave file, the latency 256 - 64 = 192 samples and the channel;
        // the samples follow. The stream is a temporary, so the file is flushed and closed at the
        // end of this statement, before the script reads it.
        std::ofstream(file) << m_folder << "lsp" << c << ".wav " << (kN - kF) << " " << c << "\n" << text[c];
        const std::string printed = runReference("ambsig_ref.py", "snr " + file);
        // Checked before std::stod, which throws on text without a number.
        ASSERT_FALSE(printed.empty());
        std::cout << "channel " << c << ": SNR " << printed;
        // 60 dB means an error of at most a thousandth of the signal's RMS amplitude.
        EXPECT_GE(std::stod(printed), 60.0) << printed;
    }
    EXPECT_EQ(TovixAlgCoreAmbsimPostprocFree(psPost), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(ps), 0);
}

TEST_F(AmbsigTest, SwitchedOffStagesGiveTinyNoise)
{
    // The first case switches off players and filterbanks, the second only the filterbanks, so the
    // noise has to appear whether or not a player delivers frames.
    struct Case
    {
        const char* keys;
        bool bLspPlayerRuns;
    };
    const Case cases[] = {
        {"AmbsimAmbsigbWavreaderLoudspeakerEnabled = false\nAmbsimAmbsigbWavreaderReferenceEnabled = false\n"
         "AmbsimAmbsigbAnaFBLoudspeakerEnabled = false\nAmbsimAmbsigbAnaFBReferenceEnabled = false\n",
         false},
        {"AmbsimAmbsigbAnaFBLoudspeakerEnabled = false\nAmbsimAmbsigbAnaFBReferenceEnabled = false\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        tAmbsig* ps = make(scene(c.keys));
        ASSERT_NE(ps, nullptr);
        TestRows<tTovixAlgCoreComplex> lsp(2, kBins), ref(1, kBins);
        for (int t = 0; t < 3; ++t)
            TovixAlgCoreAmbsimAmbsigProcess(ps, lsp.ptr(), ref.ptr());
        expectTinyNoise(lsp);
        expectTinyNoise(ref);
        EXPECT_EQ(ps->psWavreaderLsp != nullptr, c.bLspPlayerRuns);
        if (c.bLspPlayerRuns)
        {
            // The player still advanced: three frames played.
            EXPECT_EQ(ps->psWavreaderLsp->psWaveAbstraction[0].iPlayPos, 3 * kF);
        }
        EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(ps), 0);
    }
}

TEST_F(AmbsigTest, FadeOutFramesComeFromTheReferencePlayerOnly)
{
    // With the reference player off, the loudspeaker player still reports a positive fade-out
    // length, so the 0 below cannot have come from it.
    tAmbsig* ps = make(scene("AmbsimAmbsigbWavreaderReferenceEnabled = false\n"));
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psWavreaderLsp, nullptr);
    EXPECT_GT(TovixAlgCoreCommonWavreaderGetFadeOutFrames(ps->psWavreaderLsp), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigGetFadeOutFrames(ps), 0);
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(ps), 0);
    ps = make(scene());
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigGetFadeOutFrames(ps),
              TovixAlgCoreCommonWavreaderGetFadeOutFrames(ps->psWavreaderRef));
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(ps), 0);
}

// Commands reach the players only at the next frame; the state codes are
// relayed from both players.
TEST_F(AmbsigTest, CommandsAreTakenAtTheNextFrameAndStatesRelayed)
{
    tAmbsig* ps = make(scene());
    ASSERT_NE(ps, nullptr);
    TestRows<tTovixAlgCoreComplex> lsp(2, kBins), ref(1, kBins);
    // Cleared by hand, so that the 1 read after the frame can only come from this stop.
    TovixAlgCoreFieldStore(&ps->bLspStateChanged, 0);
    TovixAlgCoreAmbsimAmbsigStopPlayback(ps);
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iLspReaderState), int(TOVIX_WAVREADER_FILE_LOADED));
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->bLspStateChanged), 0);
    TovixAlgCoreAmbsimAmbsigProcess(ps, lsp.ptr(), ref.ptr());
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iLspReaderState), int(TOVIX_WAVREADER_STOP_CALLED));
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iRefReaderState), int(TOVIX_WAVREADER_STOP_CALLED));
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->bLspStateChanged), 1);
    // A stop followed by a start before the next frame: the start wins.
    TovixAlgCoreAmbsimAmbsigStopPlayback(ps);
    TovixAlgCoreAmbsimAmbsigStartPlayback(ps);
    TovixAlgCoreAmbsimAmbsigProcess(ps, lsp.ptr(), ref.ptr());
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iLspReaderState), int(TOVIX_WAVREADER_START_CALLED));
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->psWavreaderLsp->psWaveAbstraction[1].bActive), 1);
    TovixAlgCoreAmbsimAmbsigStartFadeOut(ps);
    // The request is only posted so far; the player's own flag stays 0 until a frame hands it on.
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->psWavreaderLsp->bFadeOutRequest), 0);
    TovixAlgCoreAmbsimAmbsigProcess(ps, lsp.ptr(), ref.ptr());
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iLspReaderState), int(TOVIX_WAVREADER_FADE_OUT_STARTED));
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(ps), 0);
}

// 10^4 commands from another thread while frames run (run under the
// thread sanitizer in the sanitizer build).
TEST_F(AmbsigTest, CommandsFromAnotherThreadWhileFramesRun)
{
    tAmbsig* ps = make(scene());
    ASSERT_NE(ps, nullptr);
    TestRows<tTovixAlgCoreComplex> lsp(2, kBins), ref(1, kBins);
    std::atomic<bool> bDone(false);
    std::thread poster([&] {
        for (int i = 0; i < 10000; ++i)
        {
            // Every third turn posts nothing and only reads the relayed fields, so reads also run
            // against the frames that write them.
            if (i % 3 == 0)
                TovixAlgCoreAmbsimAmbsigStartPlayback(ps);
            else if (i % 3 == 1)
                TovixAlgCoreAmbsimAmbsigStopPlayback(ps);
            (void)TovixAlgCoreFieldLoad(&ps->iLspReaderState);
            (void)TovixAlgCoreFieldLoad(&ps->bRefStateChanged);
        }
        // The closing start fixes the final state whatever the interleaving was. bDone is set
        // after it, so the frame loop cannot end before the last command is posted.
        TovixAlgCoreAmbsimAmbsigStartPlayback(ps);
        bDone = true;
    });
    int iFrames = 0;
    // At least ten frames run even when the poster finishes at once.
    while (!bDone || iFrames < 10)
    {
        TovixAlgCoreAmbsimAmbsigProcess(ps, lsp.ptr(), ref.ptr());
        ++iFrames;
    }
    poster.join();
    // The start may have been posted after the loop's last frame had taken its commands; one more
    // frame after the join makes sure it is taken.
    TovixAlgCoreAmbsimAmbsigProcess(ps, lsp.ptr(), ref.ptr());
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->iLspReaderState), int(TOVIX_WAVREADER_START_CALLED));
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(ps), 0);
}

// A scenario switch hands new files to both players and rewinds them.
TEST_F(AmbsigTest, ScenarioFilesReplaceThePlayersFiles)
{
    tAmbsig* ps = make(scene());
    ASSERT_NE(ps, nullptr);
    TestRows<tTovixAlgCoreComplex> lsp(2, kBins), ref(1, kBins);
    // Five frames move the play position to 5 * 64 = 320, so the 0 checked after the switch shows
    // a real rewind.
    for (int t = 0; t < 5; ++t)
        TovixAlgCoreAmbsimAmbsigProcess(ps, lsp.ptr(), ref.ptr());
    // The arrays below hold only pointers into these strings, so the strings are named locals that
    // outlive the call. The reference gets the same file as loudspeaker channel 1, which lets the
    // last loop compare the two players sample by sample.
    const std::string a = m_folder + "lsp1.wav", b = m_folder + "lsp0.wav", r = m_folder + "lsp0.wav";
    const char* apLsp[2] = {a.c_str(), b.c_str()};
    const char* apRef[1] = {r.c_str()};
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigSetScenarioFiles(ps, apLsp, apRef), 0);
    EXPECT_STREQ(TovixAlgCoreCommonWavreaderGetFileName(ps->psWavreaderLsp, 0), a.c_str());
    EXPECT_STREQ(TovixAlgCoreCommonWavreaderGetFileName(ps->psWavreaderRef, 0), r.c_str());
    EXPECT_EQ(ps->psWavreaderLsp->psWaveAbstraction[0].iPlayPos, 0);
    TovixAlgCoreAmbsimAmbsigProcess(ps, lsp.ptr(), ref.ptr());
    for (int n = 0; n < kF; ++n)
        EXPECT_EQ(ps->ppfBufferRef[0][n], ps->ppfBufferLsp[1][n]);
    EXPECT_EQ(TovixAlgCoreAmbsimAmbsigFree(ps), 0);
}

}  // namespace core_ambsim_ambsig_test
