// Cardiology top module: the medical block of 12 ECG and 12 MCG rows with
// and without the input selection, the conversion factors and their
// messages, the defaults without configuration and the zero outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/medsigpro/cardio.h"
#include "medsigpro_fixture.h"

namespace
{

typedef tTovixAlgCoreCardio tCardioTop;

const int kMic = 2;
const int kLsp = 2;
const int kMedOut = 3;

// Input channel c carries c + 1 + j / 1000 at sample j.
float inputValue(int c, int j)
{
    return float(c + 1) + float(j) / 1000.0f;
}

}  // namespace

// The medical block: row r of ECG then MCG shows input channel r where it
// exists, zeros elsewhere, through the selection (in-order default mapping)
// or its copy; the outputs stay zero.
TEST_F(CardioTest, CardioTopMedicalBlockAndZeroOutputs)
{
    struct Case
    {
        const char* pcIni;
        int iNumMedIn;
    };
    const Case cases[] = {
        {"", 24},
        {"bSignalselEnhMedToCardioEnabled = 0\n", 24},
        {"bSignalselEnhMedToCardioEnabled = 0\n", 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pcIni) + std::to_string(c.iNumMedIn));
        writeCardioIni(c.pcIni);
        tCardioTop* ps = TovixAlgCoreCardioInit(psRoot, psRootProfiler, kF, kFs, kMic, c.iNumMedIn, kLsp, kMedOut);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iNumCardioMedChannels, 24);
        EXPECT_EQ(ps->iFrameshiftMed, kF);
        Rows mic(kMic, kF), med(c.iNumMedIn, kF), lsp(kLsp, kF), out(kMedOut, kF);
        for (int r = 0; r < c.iNumMedIn; ++r)
            for (int j = 0; j < kF; ++j)
                med.data[r][j] = inputValue(r, j);
        for (auto& row : lsp.data)
            row.assign(kF, 7.0f);
        for (auto& row : out.data)
            row.assign(kF, 7.0f);
        TovixAlgCoreCardioProcess(ps, mic.rows(), med.rows(), lsp.rows(), out.rows());
        int iWrong = 0;
        for (int r = 0; r < 24; ++r)
        {
            T_FLOAT* pfRow = r < 12 ? ps->ppfEcgCardioMedIn[r] : ps->ppfMcgCardioMedIn[r - 12];
            for (int j = 0; j < kF; ++j)
                iWrong += pfRow[j] != (r < c.iNumMedIn ? inputValue(r, j) : 0.0f) ? 1 : 0;
        }
        EXPECT_EQ(iWrong, 0);
        for (const Rows* p : {&lsp, &out})
            for (const auto& row : p->data)
                for (float v : row)
                    ASSERT_EQ(v, 0.0f);
        EXPECT_EQ(TovixAlgCoreCardioReset(ps), 0);
        EXPECT_EQ(TovixAlgCoreCardioFree(ps), 0);
    }
}

// Without "medsigpro_cardio.ini": both input selections, the container and
// both output selections on, no conversion.
TEST_F(CardioTest, CardioTopDefaultsWithoutConfiguration)
{
    tCardioTop* ps = TovixAlgCoreCardioInit(psRoot, psRootProfiler, kF, kFs, kMic, 24, kLsp, kMedOut);
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->bActive);
    EXPECT_TRUE(ps->bSignalselAuxMicToCardioEnabled && ps->psSigselMicIn != nullptr);
    EXPECT_TRUE(ps->bSignalselEnhMedToCardioEnabled && ps->psSigselEnhMedIn != nullptr);
    EXPECT_TRUE(ps->bCardSigProEnabled && ps->psSigpro != nullptr && ps->psSigpro->bActive);
    EXPECT_TRUE(ps->bSignalselCardioToAuxLspEnabled && ps->psSigselLspOut != nullptr);
    EXPECT_TRUE(ps->bSignalselCardioToMedOutEnabled && ps->psSigselMedOut != nullptr);
    EXPECT_FALSE(ps->bSamplerateconCardioAuxMicLSPEnabled || ps->bSamplerateconCardioMedInMedOutEnabled);
    EXPECT_FALSE(ps->bSamplerateconCardioLspUpEnabled || ps->bSamplerateconCardioMedOutUpEnabled);
    EXPECT_EQ(ps->iDownSampleFactorMed, 2);
    EXPECT_EQ(ps->iDownSampleFactorMicLsp, 2);
    EXPECT_EQ(ps->fSampleRateMed, kFs);
    EXPECT_EQ(ps->iFrameshiftMic, kF);
    EXPECT_EQ(TovixAlgCoreCardioFree(ps), 0);
}

// Conversion factors of the medical path at frameshift 64: 4 gives 16
// samples at fs / 4 (and the up-converter); 6 and 5 are refused with the
// factor message and the path runs at the full rate; 1 names the ratio
// once per direction and makes no converter.  The medical output stays
// silent.
TEST_F(CardioTest, CardioTopConversionFactors)
{
    struct Case
    {
        int iFactor;
        int iFrameshiftMed;
        bool bConverters;
        int iRatioMessages;
        int iFactorMessages;
    };
    const Case cases[] = {
        {4, 16, true, 0, 0}, {2, 32, true, 0, 0}, {6, kF, false, 0, 1}, {5, kF, false, 0, 1}, {1, kF, false, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iFactor);
        writeCardioIni("bSamplerateconCardioMedInMedOutEnabled = 1\niDownSampleFactorMed = " +
                       std::to_string(c.iFactor) + "\n");
        MessageCapture capture;
        tCardioTop* ps = TovixAlgCoreCardioInit(psRoot, psRootProfiler, kF, kFs, kMic, 24, kLsp, kMedOut);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iFrameshiftMed, c.iFrameshiftMed);
        EXPECT_EQ(ps->fSampleRateMed, kFs * float(c.iFrameshiftMed) / float(kF));
        EXPECT_EQ(ps->psSrcMedDown != nullptr, c.bConverters);
        EXPECT_EQ(ps->psSrcMedOutUp != nullptr, c.bConverters);
        EXPECT_EQ(bool(ps->bSamplerateconCardioMedInMedOutEnabled), c.bConverters);
        EXPECT_EQ(capture.count("SRC disabled because ratio is equal one.", 1), c.iRatioMessages) << capture.dump();
        EXPECT_EQ(capture.count("Downsample factor not supported. SRC will be disabled.", 2), c.iFactorMessages);
        EXPECT_EQ(ps->iFrameshiftMic, kF) << "the microphone path stays unconverted";
        Rows mic(kMic, kF), med(24, kF), lsp(kLsp, kF), out(kMedOut, kF);
        for (int f = 0; f < 4; ++f)
            TovixAlgCoreCardioProcess(ps, mic.rows(), med.rows(), lsp.rows(), out.rows());
        // The up-converter fills a silent frame with its 1e-10 dither.
        const float fLimit = c.bConverters ? 1e-10f : 0.0f;
        for (const auto& row : out.data)
            for (float v : row)
                ASSERT_LE(std::abs(v), fLimit);
        EXPECT_EQ(TovixAlgCoreCardioFree(ps), 0);
    }
}
