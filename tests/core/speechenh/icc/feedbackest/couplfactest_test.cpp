// Offset-driven coupling-factor estimation: settings and their repairs
// from a real "speechenh_icc.ini", and the moving sums, offset flags,
// adaptive factors and combination modes against a float64 numpy model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/speechenh/icc/feedbackest/couplfactest.h"
#include "feedbcanc_fixture.h"

namespace
{

// Each test writes its settings as text, and make() turns them into a module through the same
// loading and init calls a real configuration takes. The roots psRoot and psRootProfiler, loadIni
// and m_folder come from the base class, and each test frees its own module.
class CouplfacTestTest : public IccConfigFolderTest
{
protected:
    // fs 16 kHz, frameshift 64, FFT 32: K 17, top frequency 8500 Hz; M 2, L 2.
    tTovixAlgCoreSpeechenhIccCouplfacTest* make(const std::string& text)
    {
        tTovixAlgCoreConfig* psConfig = loadIni(text);
        tTovixAlgCoreSpeechenhIccCouplfacTest* ps =
            TovixAlgCoreSpeechenhIccCouplfacTestInit(psConfig, psRoot, psRootProfiler, 32, 17, 16000.0f, 64, 2, 2);
        // The configuration is gone before a test sees the module, so whatever the tests read or
        // run afterwards must not depend on it. A failed init shows up as a null pointer, which
        // the callers check with ASSERT_NE before the first access.
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

TEST_F(CouplfacTestTest, DefaultSettingsGiveTheDerivedValues)
{
    // Must exist before make(), because the warnings counted below are raised while the module is
    // being initialised.
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccCouplfacTest* ps = make("% nothing\n");
    ASSERT_NE(ps, nullptr);
    // Only the four missing path files are warned about.
    EXPECT_EQ(messages.count("", TOVIX_MESSAGE_WARNING), 4) << messages.dump();
    EXPECT_EQ(ps->iNumAccBands, 2);
    // 4250 Hz of 8500 Hz is subband 8.5, rounded to 9.
    EXPECT_EQ(ps->piAccBandBorders[0], 9);
    EXPECT_EQ(ps->piAccBandBorders[1], 17);
    // The factor is one over the subband count less one: band 0 holds subbands 0 to 8, nine of
    // them, giving 1/8, and band 1 holds 9 to 16, eight of them, giving 1/7. A band of a single
    // subband would divide by zero, which is why init insists on two.
    EXPECT_FLOAT_EQ(ps->pfInvNumSbbPerAccBand[0], 1.0f / 8.0f);
    EXPECT_FLOAT_EQ(ps->pfInvNumSbbPerAccBand[1], 1.0f / 7.0f);
    EXPECT_EQ(ps->iTimePreMax, 5);
    EXPECT_EQ(ps->iTimePre, 5);
    EXPECT_EQ(ps->iTimePostMax, 3);  // 2.5 frames, halves away from zero
    EXPECT_EQ(ps->iTimePost, 3);
    // 3 / 5 frames, formed from the rounded windows in use and not from the configured
    // milliseconds.
    EXPECT_FLOAT_EQ(ps->fRatioPostToPre, 0.6f);
    EXPECT_EQ(ps->ppiSysdelayAcoustic[1][0], 1);  // 1000 mm: 2.94 ms, 0.74 frames
    // 5 ms are 1.25 frames of 4 ms and round to 1; the 10 ms limit in the next line is 2.5 frames
    // and rounds to 3.
    EXPECT_EQ(ps->iSystemDelayConverter, 1);
    EXPECT_EQ(ps->iSystemDelayMax, 3);
    // Eight frames hold the longest pre window (5) and the longest post window (3) back to back.
    EXPECT_EQ(ps->iLenAccRing, 8);
    EXPECT_EQ(ps->iLenLspRing, 6);
    // A rate of 10 dB per second is spread over frames of 4 ms, so one step multiplies a factor by
    // 10^0.002, about 1.0046; the decrease is its reciprocal.
    EXPECT_NEAR(ps->fCfIncFactor, std::pow(10.0, 10.0 / 20.0 * 64.0 / 16000.0), 1e-7);
    EXPECT_NEAR(ps->fCfDecFactor, std::pow(10.0, -10.0 / 20.0 * 64.0 / 16000.0), 1e-7);
    EXPECT_NEAR(ps->fOffsetDetThresholdLin, std::pow(10.0, 0.5), 1e-6);
    EXPECT_NEAR(ps->fMinimumLspPower, 1e-4, 1e-10);
    EXPECT_NEAR(ps->ppfCouplingFactorsMic[1][16], 0.0316228, 1e-7);
    EXPECT_EQ(ps->iCombinationMode, 2);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCouplfacTestFree(ps), 0);
}

// Settings that would divide by zero, read outside a history or give an
// empty band are repaired, each with its warning.
TEST_F(CouplfacTestTest, InvalidSettingsAreRepairedWithAWarning)
{
    // One row per bad setting. Columns the setting does not touch repeat the defaults 2, 5, 5, 3,
    // 3, 9, so a repair that spills over into another value fails as well.
    struct Case
    {
        const char* text;
        // A fragment of the message is enough. It has to be specific, since the warnings about
        // missing path files may be captured along with it.
        const char* warning;
        // Expected values after the repair, in frames and subbands. A border of 8 instead of 9
        // marks the equal split: 300 Hz is subband 0.6, rounded to 1, which leaves band 0 one
        // subband wide, so the configured borders are dropped and 17 / 2 is cut to 8. Likewise
        // 3400 mm take 10 ms or 3 frames, and with 1 frame of converter delay the limit grows from
        // 3 to 4.
        int iBands, iPreMax, iPre, iPost, iSysMax, iBorder0;
    } const cases[] = {
        {"FCCouplFacNumAccBands = 0\n", "Number of accumulation bands not valid. Reset to 2.", 2, 5, 5, 3, 3, 9},
        {"FCCouplFacNumAccBands = 18\n", "Number of accumulation bands not valid. Reset to 2.", 2, 5, 5, 3, 3, 9},
        {"FCCouplFacTimePre = 30\n", "TimePre larger than TimePreMax. Reset to maximum value.", 2, 5, 5, 3, 3, 9},
        {"FCCouplFacTimePost = 30\n", "TimePost larger than TimePostMax. Reset to maximum value.", 2, 5, 5, 3, 3, 9},
        {"FCCouplFacTimePreMax = 1\nFCCouplFacTimePre = 1\n", "FCCouplFacTimePreMax = 1 ms is shorter than half a frame",
         2, 3, 1, 3, 3, 9},
        {"FCCouplFacTimePreMax = 5\nFCCouplFacTimePre = 5\n", "the microphone history is made 3 frames long", 2, 3, 1,
         3, 3, 9},
        // A post window needs two frames (one would sum the whole ring).
        {"FCCouplFacTimePost = 0\n", "FCCouplFacTimePost = 0 ms is shorter than half a frame", 2, 5, 5, 2, 3, 9},
        {"FCCouplFacTimePostMax = 4\nFCCouplFacTimePost = 4\n",
         "FCCouplFacTimePost = 4 ms is shorter than two frames; using two frames (8 ms).", 2, 5, 5, 2, 3, 9},
        {"FCCouplFacUpperAccBandBorder0 = 4250\nFCCouplFacUpperAccBandBorder1 = 4000\n",
         "the configured borders of 2 accumulation bands", 2, 5, 5, 3, 3, 8},
        {"FCCouplFacUpperAccBandBorder0 = 300\n", "the configured borders of 2 accumulation bands", 2, 5, 5, 3, 3, 8},
        {"FCCouplFacNumAccBands = 9\n", "the computed borders of 9 accumulation bands do not give strictly increasing "
                                        "bands of at least two subbands each (of 17); using 8 bands",
         8, 5, 5, 3, 3, 2},
        {"FCCouplFacDistanceLsp1Mic0 = 3400\n", "SystemDelayMax increased", 2, 5, 5, 3, 4, 9},
        {"FCCouplFacDistanceLsp1Mic0 = -3400\n", "FCCouplFacDistanceLsp1Mic0 = -3400 mm lies outside", 2, 5, 5, 3, 3, 9},
        {"FCCouplFacSystemDelayMax = 100000\n", "FCCouplFacSystemDelayMax = 100000 ms lies outside", 2, 5, 5, 3, 2500,
         9},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row keeps the count of exactly one warning independent of the
        // rows before it.
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccCouplfacTest* ps = make(c.text);
        ASSERT_NE(ps, nullptr) << c.text;
        EXPECT_EQ(messages.count(c.warning, TOVIX_MESSAGE_WARNING), 1) << c.text << messages.dump();
        EXPECT_EQ(ps->iNumAccBands, c.iBands) << c.text;
        EXPECT_EQ(ps->iTimePreMax, c.iPreMax) << c.text;
        EXPECT_EQ(ps->iTimePre, c.iPre) << c.text;
        EXPECT_EQ(ps->iTimePost, c.iPost) << c.text;
        EXPECT_EQ(ps->iSystemDelayMax, c.iSysMax) << c.text;
        EXPECT_EQ(ps->piAccBandBorders[0], c.iBorder0) << c.text;
        // Holds for each repair: the microphone history may not be shorter than the post window,
        // so a TimePreMax of 1 ms ends at 3 frames and not at 1.
        EXPECT_GE(ps->iTimePreMax, ps->iTimePost) << c.text;
        // Infinite or NaN if the pre window were left at 0 frames.
        EXPECT_TRUE(std::isfinite(ps->fRatioPostToPre)) << c.text;
        // Upper border of the previous band, which is also the first subband of the current one;
        // borders are exclusive upper ends.
        int iLow = 0;
        for (int b = 0; b < ps->iNumAccBands; ++b)
        {
            // Two subbands are the least that keeps the inverse in the next check finite, and a
            // positive width also proves that the borders rise strictly.
            EXPECT_GE(ps->piAccBandBorders[b] - iLow, 2) << c.text;
            EXPECT_TRUE(std::isfinite(ps->pfInvNumSbbPerAccBand[b])) << c.text;
            iLow = ps->piAccBandBorders[b];
        }
        // After the loop iLow is the last border, so no band reaches past the 17 subbands.
        EXPECT_LE(iLow, 17);
        EXPECT_EQ(TovixAlgCoreSpeechenhIccCouplfacTestFree(ps), 0);
    }
}

// Configured borders in Hz become subband indices round(border / 8500 * 17)
// with halves away from zero, at most K.
TEST_F(CouplfacTestTest, ConfiguredBordersRoundToSubbands)
{
    struct Case
    {
        // 2250 Hz is subband 4.5 and must give 5, where rounding halves to even would give 4; 2125
        // Hz is 4.25 and gives 4. 9000 Hz would be subband 18 and is held at 17.
        int iHz0, iHz1, iBorder0, iBorder1;
    } const cases[] = {{2125, 8500, 4, 17}, {2250, 8500, 5, 17}, {3000, 7000, 6, 14}, {4000, 9000, 8, 17}};
    for (const Case& c : cases)
    {
        MessageCapture messages;
        tTovixAlgCoreSpeechenhIccCouplfacTest* ps =
            make("FCCouplFacUpperAccBandBorder0 = " + std::to_string(c.iHz0) + "\nFCCouplFacUpperAccBandBorder1 = " +
                 std::to_string(c.iHz1) + "\n");
        ASSERT_NE(ps, nullptr);
        // Holding a border at the top subband is not a refusal: the 9000 Hz row has to pass
        // without a warning about its bands.
        EXPECT_EQ(messages.count("accumulation bands", TOVIX_MESSAGE_WARNING), 0) << messages.dump();
        EXPECT_EQ(ps->piAccBandBorders[0], c.iBorder0) << c.iHz0;
        EXPECT_EQ(ps->piAccBandBorders[1], c.iBorder1) << c.iHz1;
        EXPECT_FLOAT_EQ(ps->pfInvNumSbbPerAccBand[0], 1.0f / float(c.iBorder0 - 1));
        // Band 1 starts at the border of band 0, so borders 4 and 17 give 13 subbands and the
        // factor 1/12.
        EXPECT_FLOAT_EQ(ps->pfInvNumSbbPerAccBand[1], 1.0f / float(c.iBorder1 - c.iBorder0 - 1));
        // Subbands above the last border belong to no band.
        for (int k = 0; k < 17; ++k)
            EXPECT_EQ(ps->piBandOfSubband[k], k < c.iBorder0 ? 0 : (k < c.iBorder1 ? 1 : -1)) << k;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccCouplfacTestFree(ps), 0);
    }
}

// The delays, borders and distances as configured stay beside the frames
// and subbands in use (limited where init limits them; refused borders give
// the equal split).  The file may write the distance keys with blanks.
TEST_F(CouplfacTestTest, ConfiguredDelaysBordersAndDistancesAreKept)
{
    struct Case
    {
        const char* text;
        // Expected values in the units of the file. iMm10 belongs to loudspeaker 1 and microphone
        // 0, iMm01 to loudspeaker 0 and microphone 1; differing values in one row reveal swapped
        // indices. Negative delays and distances are kept as 0, and 250000 mm as 100000.
        int iMaxMs, iConverterMs, iHz0, iHz1, iMm10, iMm01;
    } const cases[] = {
        {"% nothing\n", 10, 5, 4250, 8500, 1000, 1000},
        {"FCCouplFacSystemDelayMax = 48\nFCCouplFacSystemDelayConverter = 12\n", 48, 12, 4250, 8500, 1000, 1000},
        {"FCCouplFacSystemDelayMax = 100000\nFCCouplFacSystemDelayConverter = -3\n", 10000, 0, 4250, 8500, 1000,
         1000},
        {"FCCouplFacUpperAccBandBorder0 = 3000\nFCCouplFacUpperAccBandBorder1 = 7000\n", 10, 5, 3000, 7000, 1000,
         1000},
        {"FCCouplFacUpperAccBandBorder0 = 300\n", 10, 5, 4250, 8500, 1000, 1000},
        {"FC CouplFac Distance Lsp1 Mic0   = 3400\nFCCouplFacDistanceLsp0Mic1 = -20\n", 10, 5, 4250, 8500, 3400, 0},
        {"FCCouplFacDistanceLsp1Mic0 = 250000\n", 10, 5, 4250, 8500, 100000, 1000},
    };
    for (const Case& c : cases)
    {
        tTovixAlgCoreSpeechenhIccCouplfacTest* ps = make(c.text);
        ASSERT_NE(ps, nullptr) << c.text;
        EXPECT_EQ(ps->iSystemDelayMaxMs, c.iMaxMs) << c.text;
        EXPECT_EQ(ps->iSystemDelayConverterMs, c.iConverterMs) << c.text;
        EXPECT_EQ(ps->piAccBandBordersHz[0], c.iHz0) << c.text;
        EXPECT_EQ(ps->piAccBandBordersHz[1], c.iHz1) << c.text;
        // The loudspeaker is the first index here and in ppiSysdelayAcoustic, whereas
        // pppfCouplingFactorsLspMic starts with the microphone.
        EXPECT_EQ(ps->ppiDistanceMm[1][0], c.iMm10) << c.text;
        EXPECT_EQ(ps->ppiDistanceMm[0][1], c.iMm01) << c.text;
        // No row sets this pair, so it must keep its default whatever happens to the others.
        EXPECT_EQ(ps->ppiDistanceMm[0][0], 1000) << c.text;
        // 16 kHz, 64 samples: 4 ms frames.
        EXPECT_EQ(ps->iSystemDelayConverter, TovixAlgCoreMathMsToFrames(float(c.iConverterMs), 16000.0f, 64))
            << c.text;
        // Sound travels 340 mm in a millisecond, so the distance divided by 340 is the delay in
        // ms: 3400 mm give 10 ms, 2.5 frames, rounded to 3.
        EXPECT_EQ(ps->ppiSysdelayAcoustic[1][0], TovixAlgCoreMathMsToFrames(float(c.iMm10) / 340.0f, 16000.0f, 64))
            << c.text;
        EXPECT_EQ(TovixAlgCoreSpeechenhIccCouplfacTestFree(ps), 0);
    }
}

// A 20 dB step down of the error in band 0: the flag is set in the frame
// the windows predict, each factor of the band moves by exactly one step,
// band 1 (steady) never flags; every frame agrees with the numpy model.
TEST_F(CouplfacTestTest, OffsetsAndFactorsFollowTheModelOfTheMovingSums)
{
    // The step comes at frame 40, long after the windows of 5 and 3 frames have filled with the
    // steady level, and 50 frames remain to follow the factors afterwards.
    const int M = 2, L = 2, K = 17, n0 = 40, iFrames = 90;
    MessageCapture messages;
    // Gives the loudspeaker-microphone pairs unequal delays (3400 mm are 3 frames, 1700 mm are
    // 1.25 and round to 1), so that a mixed-up pair changes the output.
    tTovixAlgCoreSpeechenhIccCouplfacTest* ps =
        make("FCCouplFacDistanceLsp1Mic0 = 3400\nFCCouplFacDistanceLsp0Mic1 = 1700\n");
    ASSERT_NE(ps, nullptr);
    const int B = ps->iNumAccBands;
    const std::string path = m_folder + "couplfactest_model.txt";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The model gets the values the module has in use after rounding and repairs, so the
    // comparison concerns the processing alone and not the reading of the settings.
    std::fprintf(f, "P M %d\nP L %d\nP K %d\nP B %d\nP pre %d\nP post %d\nP premax %d\nP conv %d\n", M, L, K, B,
                 int(ps->iTimePre), int(ps->iTimePost), int(ps->iTimePreMax), int(ps->iSystemDelayConverter));
    // Nine significant digits carry a float32 through text without loss; fewer would add an error
    // of their own to the comparison.
    std::fprintf(f, "P thr %.9g\nP inc %.9g\nP dec %.9g\nP minlsp %.9g\nP cm0 %.9g\nP overlm %.9g\nP overm %.9g\n",
                 ps->fOffsetDetThresholdLin, ps->fCfIncFactor, ps->fCfDecFactor, ps->fMinimumLspPower,
                 ps->fCouplFacMicInit, ps->fOverestimationMicLsp, ps->fOverestimationMic);
    putRecord(f, "BORDERS", std::vector<double>(ps->piAccBandBorders, ps->piAccBandBorders + B));
    std::vector<double> vDelay, vCf;
    for (int l = 0; l < L; ++l)
        for (int m = 0; m < M; ++m)
            vDelay.push_back(ps->ppiSysdelayAcoustic[l][m]);
    // Microphone first here, loudspeaker first for the delays above. Both records are flat lists
    // without indices, so the order of the loops is part of the file format shared with the
    // script.
    for (int m = 0; m < M; ++m)
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
                vCf.push_back(ps->pppfCouplingFactorsLspMic[m][l][k]);
    putRecord(f, "DELAYS", vDelay);
    putRecord(f, "CF", vCf);

    RealRows err(M, K), noise(M, K), lsp(L, K), adapt(M, K);
    FloatTables out(M, L, K);
    std::vector<std::vector<float>> prevCm(M, std::vector<float>(K));
    int iFirstFlag = -1;
    bool bBand1Flagged = false, bFlagBeforeStep = false;
    // Stays empty if the flag never comes up; the size check after the run catches that before any
    // element is read.
    std::vector<std::vector<double>> stepRatio;
    for (int n = 0; n < iFrames; ++n)
    {
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
            {
                const bool bDown = n >= n0 && k < ps->piAccBandBorders[0];
                // 0.1 in magnitude is the step of 20 dB. The small slopes over k and m make each
                // subband and microphone distinct, so an exchanged index would not go unnoticed.
                err.data[m][k] = (bDown ? 0.1f : 1.0f) * (0.02f + 0.001f * k + 0.003f * m);
                noise.data[m][k] = 0.0004f + 0.00001f * k;
                adapt.data[m][k] = 0.8f + 0.01f * ((n + k + m) % 7);
            }
        for (int l = 0; l < L; ++l)
            for (int k = 0; k < K; ++k)
                lsp.data[l][k] = 0.2f + 0.05f * ((n * (l + 1) + k) % 5);
        // Runs through modes 0 to 3 in turn, all within one run and across the step. It is set
        // before the frame and passed on in the F record, so module and model combine the same
        // way.
        ps->iCombinationMode = n % 4;
        // The frame overwrites the factors in place, so the old values have to be saved first to
        // measure the size of one step.
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
                prevCm[m][k] = ps->ppfCouplingFactorsMic[m][k];
        TovixAlgCoreSpeechenhIccCouplfacTestProcess(ps, out.ptr(), err.ptr(), noise.ptr(), lsp.ptr(), adapt.ptr());
        std::vector<double> vFlags, vCm, vOut, vIn;
        for (int m = 0; m < M; ++m)
        {
            for (int b = 0; b < B; ++b)
                vFlags.push_back(ps->ppbOffsetDetction[m][b]);
            for (int k = 0; k < K; ++k)
                vCm.push_back(ps->ppfCouplingFactorsMic[m][k]);
            for (int l = 0; l < L; ++l)
                for (int k = 0; k < K; ++k)
                    vOut.push_back(out.ptrs[m][l][k]);
        }
        // Taken once, at the first flag of microphone 0 in band 0. Both microphones step in the
        // same frame, so the ratios of both are recorded here.
        if (ps->ppbOffsetDetction[0][0] && iFirstFlag < 0)
        {
            iFirstFlag = n;
            for (int m = 0; m < M; ++m)
            {
                std::vector<double> r;
                for (int k = 0; k < K; ++k)
                    r.push_back(double(ps->ppfCouplingFactorsMic[m][k]) / double(prevCm[m][k]));
                stepRatio.push_back(r);
            }
        }
        // Watches band 0 of both microphones up to the step: neither the start-up nor the steady
        // level may look like an offset.
        bFlagBeforeStep = bFlagBeforeStep || (n < n0 && (ps->ppbOffsetDetction[0][0] || ps->ppbOffsetDetction[1][0]));
        bBand1Flagged = bBand1Flagged || ps->ppbOffsetDetction[0][1] || ps->ppbOffsetDetction[1][1];
        std::fprintf(f, "F %d %d\n", n, int(ps->iCombinationMode));
        // The lambda lays the rows end to end, microphone or loudspeaker outermost and subband
        // innermost, as in the other records.
        putRecord(f, "ERR", [&] { std::vector<double> v; for (auto& r : err.data) v.insert(v.end(), r.begin(), r.end()); return v; }());
        putRecord(f, "NOISE", [&] { std::vector<double> v; for (auto& r : noise.data) v.insert(v.end(), r.begin(), r.end()); return v; }());
        putRecord(f, "LSP", [&] { std::vector<double> v; for (auto& r : lsp.data) v.insert(v.end(), r.begin(), r.end()); return v; }());
        putRecord(f, "ADAPT", [&] { std::vector<double> v; for (auto& r : adapt.data) v.insert(v.end(), r.begin(), r.end()); return v; }());
        putRecord(f, "FLAGS", vFlags);
        putRecord(f, "CM", vCm);
        putRecord(f, "OUT", vOut);
    }
    // Closing writes out what is still buffered; the script started below would otherwise read a
    // truncated file.
    std::fclose(f);
    EXPECT_FALSE(bFlagBeforeStep);
    EXPECT_FALSE(bBand1Flagged);
    // Has to be an ASSERT, since the loops below index stepRatio without a further check.
    ASSERT_EQ(stepRatio.size(), size_t(M));
    for (int m = 0; m < M; ++m)
        for (int k = 0; k < K; ++k)
        {
            if (k < ps->piAccBandBorders[0])
            {
                const double r = stepRatio[m][k];
                // The step differs from 1 by about 0.0046, so a tolerance of 1e-6 tells one step
                // from none and from two. Which direction a factor takes is left open here and is
                // checked against the model.
                const bool bInc = std::fabs(r - ps->fCfIncFactor) < 1e-6;
                const bool bDec = std::fabs(r - ps->fCfDecFactor) < 1e-6;
                EXPECT_TRUE(bInc || bDec) << m << " " << k << " " << r;
            }
            else
                EXPECT_EQ(stepRatio[m][k], 1.0) << m << " " << k;
        }

    std::string output;
    ASSERT_EQ(runCommand("/usr/bin/python3 " TOVIX_TEST_SOURCE_DIR "/couplfactest_ref.py " + path, &output), 0)
        << output;
    std::printf("%s", output.c_str());
    std::istringstream lines(output);
    std::string kind, name;
    double value = 0.0;
    int iChecks = 0;
    // Reads triples of kind, name and value. Kinds not handled below are skipped, and reading ends
    // at the first text that does not fit the pattern.
    while (lines >> kind >> name >> value)
    {
        if (kind == "err")
        {
            // float32 products of a few factors against float64.
            EXPECT_LE(value, 1e-5) << name;
            ++iChecks;
        }
        else if (kind == "mismatch")
        {
            EXPECT_EQ(value, 0.0) << name;
            ++iChecks;
        }
        else if (kind == "first")
        {
            EXPECT_EQ(iFirstFlag, int(value)) << "first offset frame";
            // In frame 40 the post sum still holds one loud frame, (1 + 0.1) / 2 = 0.55 of the old
            // level, a drop by 1.8 and below the threshold of about 3.16. In frame 41 both of its
            // frames are quiet, the drop is 10, and the flag is set.
            EXPECT_EQ(int(value), n0 + 1) << "windows of 5 and 3 frames";
            ++iChecks;
        }
    }
    // Guards against a silent pass: a script that printed nothing, or stopped early with exit code
    // 0, would leave the loop without a failed expectation.
    EXPECT_EQ(iChecks, 4);
    // After 90 frames the factors have moved away from their start, so equality with the initial
    // value shows that the reset wrote them.
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCouplfacTestReset(ps), 0);
    EXPECT_EQ(ps->ppfCouplingFactorsMic[1][3], ps->fCouplFacMicInit);
    EXPECT_EQ(ps->ppbOffsetDetction[0][0], 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccCouplfacTestFree(ps), 0);
}

// Window edits while no frame runs (processing stopped): far more than the
// mailbox has slots, none refused, and the next frame takes the last pair
// with nothing left waiting.
TEST_F(CouplfacTestTest, WindowEditsWhileProcessingIsStoppedKeepTheLastPair)
{
    const int M = 2, L = 2, K = 17;
    tTovixAlgCoreSpeechenhIccCouplfacTest* ps = make("FCCouplFacTimePreMax = 40\nFCCouplFacTimePostMax = 30\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_GE(ps->iTimePreMax, 6);
    ASSERT_GE(ps->iTimePostMax, 4);
    const int iEdits = 100;
    // With more edits than slots, a mailbox that used a slot for each edit would have to refuse
    // some of them.
    ASSERT_GT(iEdits, ps->sCommands.iNumSlots);
    int iPre = 0, iPost = 0;
    for (int i = 0; i < iEdits; ++i)
    {
        // Keeps the pair within the limits, pre from 1 and post from 2 up to one below the
        // maximum, so that no clamping hides which edit won. With limits of 10 and 8 frames, edit
        // 99 gives pre 1 + 99 % 9 = 1 and post 2 + 99 % 6 = 5.
        iPre = 1 + i % (ps->iTimePreMax - 1);
        iPost = 2 + i % (ps->iTimePostMax - 2);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccCouplfacTestPostWindows(ps, iPre, iPost), 0) << "edit " << i;
    }
    RealRows err(M, K), noise(M, K), lsp(L, K), adapt(M, K);
    FloatTables out(M, L, K);
    TovixAlgCoreSpeechenhIccCouplfacTestProcess(ps, out.ptr(), err.ptr(), noise.ptr(), lsp.ptr(), adapt.ptr());
    EXPECT_EQ(ps->iTimePre, iPre);
    EXPECT_EQ(ps->iTimePost, iPost);
    // The ratio must belong to the new pair; one left from the old windows would distort the
    // comparison of the two sums.
    EXPECT_FLOAT_EQ(ps->fRatioPostToPre, float(iPost) / float(iPre));
    EXPECT_EQ(TovixAlgCoreCommandMailboxPending(&ps->sCommands), 0);
    TovixAlgCoreSpeechenhIccCouplfacTestFree(ps);
}

}  // namespace

// New windows posted from another thread take effect at the start of the
// next frame, whole: lengths, ms values, ratio, and pre and post sums that
// equal a double-precision sum over the band history the frames produced,
// in that frame and in the frames after it (the running sums go on from the
// fresh ones).  Lengths outside the limits are held at them.
TEST_F(CouplfacTestTest, PostedWindowsApplyAtFrameStartWithFreshSums)
{
    const int M = 2, L = 2, K = 17;
    tTovixAlgCoreSpeechenhIccCouplfacTest* ps = make("FCCouplFacTimePreMax = 40\nFCCouplFacTimePostMax = 30\n");
    ASSERT_NE(ps, nullptr);
    const int B = ps->iNumAccBands, iLen = ps->iLenAccRing;
    ASSERT_GE(ps->iTimePreMax, 6);
    ASSERT_GE(ps->iTimePostMax, 4);
    RealRows err(M, K), noise(M, K), lsp(L, K), adapt(M, K);
    FloatTables out(M, L, K);
    // Per microphone and band, the band values of all frames so far, in double precision. Unlike
    // the ring in the module it never drops any, so each window can be summed afresh.
    std::vector<std::vector<std::vector<double>>> history(M, std::vector<std::vector<double>>(B));
    // Runs one frame on a pattern that changes from frame to frame and then notes the band values
    // it produced. It must be the sole way frames are run here, or history and ring would drift
    // apart.
    auto frame = [&](int n) {
        for (int m = 0; m < M; ++m)
            for (int k = 0; k < K; ++k)
                err.data[m][k] = 0.01f + 0.001f * float((n * 7 + k * 3 + m) % 11);
        TovixAlgCoreSpeechenhIccCouplfacTestProcess(ps, out.ptr(), err.ptr(), noise.ptr(), lsp.ptr(), adapt.ptr());
        // iIdxAcc already points past the entry just written. Adding iLen before the modulo keeps
        // the index from going negative: with iIdxAcc 0 the newest entry is iLen - 1.
        const int a = (ps->iIdxAcc - 1 + iLen) % iLen;
        for (int m = 0; m < M; ++m)
            for (int b = 0; b < B; ++b)
                history[m][b].push_back(ps->pppfAccumulatedMagMic[m][a][b]);
    };
    auto expectSums = [&](const char* when) {
        SCOPED_TRACE(when);
        const int iPre = ps->iTimePre, iPost = ps->iTimePost;
        for (int m = 0; m < M; ++m)
            for (int b = 0; b < B; ++b)
            {
                const std::vector<double>& h = history[m][b];
                const int n = int(h.size());
                double post = 0.0, pre = 0.0;
                // The post sum covers the newest iPost - 1 frames, the pre sum iPre - 1 older
                // ones, and the frame between them is in neither. With n 30, pre 6 and post 4,
                // that is frames 27 to 29 and 21 to 25, leaving out 26.
                for (int i = n - (iPost - 1); i < n; ++i)
                    post += i >= 0 ? h[size_t(i)] : 0.0;
                for (int i = n - iPost - (iPre - 1); i < n - iPost; ++i)
                    pre += i >= 0 ? h[size_t(i)] : 0.0;
                // float sums of at most 70 values of about 0.02: 1e-5 relative.
                EXPECT_NEAR(ps->ppfEnergyPost[m][b], post, 1e-5 * (post + 1e-3));
                // A pre window of 1 sums nothing, and the added 1e-3 then still allows an absolute
                // error of 1e-8 for what the running sum leaves behind.
                EXPECT_NEAR(ps->ppfEnergyPre[m][b], pre, 1e-5 * (pre + 1e-3));
            }
    };
    int n = 0;
    // Three turns of the ring, so that the running sums have dropped old values many times before
    // the first comparison.
    for (; n < 3 * iLen; ++n)
        frame(n);
    expectSums("before");
    const struct
    {
        // Posted lengths and those expected in use. 0 is raised to 1 for pre and 1 to 2 for post,
        // while 1000 is held at the maximum. Neighbouring rows expect different pairs, which the
        // check for "not yet" depends on.
        int pre, post, expectPre, expectPost;
    } cases[] = {{6, 4, 6, 4},
                 {2, 3, 2, 3},
                 {0, 1000, 1, ps->iTimePostMax},
                 {ps->iTimePreMax, 2, ps->iTimePreMax, 2},
                 {3, 1, 3, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pre * 1000 + c.post);
        ASSERT_EQ(TovixAlgCoreSpeechenhIccCouplfacTestPostWindows(ps, c.pre, c.post), 0);
        // Packs both lengths into one number, so the check passes if either still differs. Posting
        // alone must leave the windows of the running module as they are.
        EXPECT_NE(ps->iTimePre * 1000 + ps->iTimePost, c.expectPre * 1000 + c.expectPost);  // not yet
        frame(n++);
        EXPECT_EQ(ps->iTimePre, c.expectPre);
        EXPECT_EQ(ps->iTimePost, c.expectPost);
        EXPECT_FLOAT_EQ(ps->fTimePre, c.expectPre * 4.0f);  // 64 / 16 kHz = 4 ms per frame
        EXPECT_FLOAT_EQ(ps->fTimePost, c.expectPost * 4.0f);
        EXPECT_FLOAT_EQ(ps->fRatioPostToPre, float(c.expectPost) / float(c.expectPre));
        expectSums("first frame");
        // More frames than the ring is long, so each value in the fresh sums has left again. A sum
        // started over the wrong frames would subtract values it never added and fail here, even
        // if the first frame passed.
        for (int i = 0; i < iLen + 3; ++i)
            frame(n++);
        expectSums("later frames");
    }
    TovixAlgCoreSpeechenhIccCouplfacTestFree(ps);
}
