#include "core/common/biquad_matrix.h"
#include "core/runtime/message.h"

#include <cmath>

#include "filter_fixture.h"
#include "test_support.h"

namespace
{

// Frames [rows][cols][L] with the T_FLOAT*** view the matrix takes.
struct MatrixFrames
{
    MatrixFrames(int iRows, int iCols, int iLen)
        : data(iRows * iCols, std::vector<float>(iLen, 0.0f)), cells(iRows * iCols), rows(iRows), cols(iCols)
    {
        for (int i = 0; i < iRows * iCols; ++i)
            cells[i] = data[i].data();
        for (int r = 0; r < iRows; ++r)
            rows[r] = &cells[r * iCols];
    }
    std::vector<float>& at(int r, int c) { return data[r * cols + c]; }
    float*** ptr() { return rows.data(); }
    std::vector<std::vector<float>> data;
    std::vector<float*> cells;
    std::vector<float**> rows;
    int cols;
};

}  // namespace

class BiquadMatrixTest : public FilterTest
{
protected:
    tTovixAlgCoreCommonBiquadMatrix* make(int iRows, int iCols, int iFrame, const tTovixAlgCoreConfig* psConfig,
                                          const char* pcPrefix, int iSections = 2, int iType = 1,
                                          float fCutoff = 100.0f, float fs = 16000.0f)
    {
        return TovixAlgCoreCommonBiquadMatrixInit(psRoot, psRootProfiler, psConfig, pcPrefix, iFrame, fs, iRows,
                                                  iCols, iSections, iType, fCutoff, 0.0f);
    }
};

// Every element filters its own frame like scipy.signal.sosfilt with that
// element's sections (white noise, 64-sample frames; well-damped sections
// keep float against float64 within 1e-5).  The elements get different
// filters from their own keys and from SetCoefficients, so a mixed-up
// element index or a frame routed to the wrong cascade shows at once.
TEST_F(BiquadMatrixTest, ElementsMatchSosfilt)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText(
        "MxActive = true\n"
        "Mx Channel0_1 FilterType = 2\nMx Channel0_1 Cutoff = 2000\n"
        "Mx Channel1_0 NumBiquads = 4\nMx Channel1_0 FilterType = 3\nMx Channel1_0 Cutoff = 500\n"
        "Mx Channel1_0 CutoffHigh = 3000\n"
        "Mx Channel1_2 NumBiquads = 1\nMx Channel1_2 FilterType = 0\n"
        "Mx Channel1_2 Biquad0 b0 = 0.5\nMx Channel1_2 Biquad0 b1 = 0.25\nMx Channel1_2 Biquad0 a1 = -0.5\n");
    ASSERT_NE(psConfig, nullptr);
    const int R = 2, C = 3, L = 64, n = 4096;
    tTovixAlgCoreCommonBiquadMatrix* ps = make(R, C, L, psConfig, "Mx", 2, 1, 1000.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->pppsBiquadMatrix[0][1]->iFilterType, 2);
    EXPECT_EQ(ps->pppsBiquadMatrix[1][0]->iNumBiquads, 4);
    EXPECT_EQ(ps->pppsBiquadMatrix[1][2]->iNumBiquads, 1);
    ASSERT_EQ(TovixAlgCoreCommonBiquadMatrixSetCoefficients(ps, 1, 1, 1, 0.3f, -0.2f, 0.1f, 0.4f, 0.2f), 0);
    ASSERT_EQ(TovixAlgCoreCommonBiquadMatrixSetCoefficients(ps, 0, 2, 0, 0.8f, 0.0f, 0.0f, -0.6f, 0.0f), 0);

    std::vector<std::vector<float>> x(R * C), y(R * C);
    for (int e = 0; e < R * C; ++e)
        x[e] = noise(n, 100u + unsigned(e));
    MatrixFrames f(R, C, L);
    for (int i = 0; i < n; i += L)
    {
        for (int e = 0; e < R * C; ++e)
            std::copy(x[e].begin() + i, x[e].begin() + i + L, f.data[e].begin());
        TovixAlgCoreCommonBiquadMatrixProcess(ps, f.ptr());
        for (int e = 0; e < R * C; ++e)
            y[e].insert(y[e].end(), f.data[e].begin(), f.data[e].end());
    }
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
        {
            SCOPED_TRACE(::testing::Message() << "element " << r << "," << c);
            const tTovixAlgCoreCommonBiquad* psE = ps->pppsBiquadMatrix[r][c];
            std::vector<double> in = sosOf(psE);
            in.insert(in.end(), x[r * C + c].begin(), x[r * C + c].end());
            const std::vector<double> ref = runReference("sosfilt", in, {double(psE->iNumBiquads), 1.0, 0.0});
            ASSERT_EQ(ref.size(), size_t(n));
            double maxErr = 0.0;
            for (int i = 0; i < n; ++i)
                maxErr = std::max(maxErr, std::abs(double(y[r * C + c][i]) - ref[i]));
            EXPECT_LE(maxErr, 1e-5);
        }
    EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixFree(ps), 0);
    TovixAlgCoreConfigFree(psConfig);
}

// Naming and defaults: the matrix's context is named after the prefix, every
// element is the same default lowpass until its keys say otherwise, element
// switches come from "Active" + prefix + "Channel<r>_<c>", and the cutoff
// warnings of the elements name the matrix's key.
TEST_F(BiquadMatrixTest, InitNamesDefaultsAndWarnings)
{
    tTovixAlgCoreConfig* psConfig = loadConfigText("ActiveCplChannel1_0 = false\n");
    ASSERT_NE(psConfig, nullptr);
    MessageCapture cap;
    tTovixAlgCoreCommonBiquadMatrix* ps = make(2, 2, 16, psConfig, "Cpl");
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(cap.contains("Initialization of the biquad-matrix filter module...", 0));
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement), "Cpl");
    EXPECT_STREQ(TovixAlgCoreMemmanGetModuleName(ps->psMemManagement), "Biquad-matrix filter (Cpl)");
    EXPECT_EQ(ps->bActive, 0);
    EXPECT_EQ(ps->bFiltersEnabled, 1);
    const std::vector<double> first = sosOf(ps->pppsBiquadMatrix[0][0]);
    EXPECT_EQ(first.size(), 12u);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ(sosOf(ps->pppsBiquadMatrix[r][c]), first);
            EXPECT_EQ(ps->pppsBiquadMatrix[r][c]->iFilterType, 1);
            EXPECT_EQ(ps->pppsBiquadMatrix[r][c]->fCutoff, 100.0f);
            EXPECT_EQ(ps->pppsBiquadMatrix[r][c]->bActive, (r == 1 && c == 0) ? 0 : 1);
        }
    EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixFree(ps), 0);
    TovixAlgCoreConfigFree(psConfig);

    MessageCapture cap2;
    ps = make(1, 2, 16, nullptr, "Elec", 1, 1, 0.0f, 44100.0f);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(cap2.count("Biquad (Elec) lower cutoff frequency 0 Hz out of valid range. Reset to 8820 Hz.", 2), 2)
        << cap2.dump();
    EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixFree(ps), 0);
    EXPECT_EQ(make(0, 2, 16, nullptr, "Bad"), nullptr);
    EXPECT_EQ(make(2, 2, 0, nullptr, "Bad"), nullptr);
}

// Every refused init releases what it made: the memory manager reports no
// module left without deinit and no leak when the parent context goes.
TEST_F(BiquadMatrixTest, FailedInitLeavesNothingForTheMemoryManagerToReport)
{
    tTovixAlgCoreMemManagement* psOwn = TovixAlgCoreMemmanInit(nullptr, "Own", "Own");
    ASSERT_NE(psOwn, nullptr);
    const struct
    {
        const char* name;
        int iRows, iCols, iFrame;
        float fs;
        const char* pcMessage;
    } cases[] = {
        {"no rows", 0, 2, 16, 16000.0f, "at least one row and one column"},
        {"no columns", 2, 0, 16, 16000.0f, "at least one row and one column"},
        {"frameshift 0", 2, 2, 0, 16000.0f, "invalid frameshift or sample rate"},
        {"negative frameshift", 2, 2, -4, 16000.0f, "invalid frameshift or sample rate"},
        {"sample rate 0", 2, 2, 16, 0.0f, "invalid frameshift or sample rate"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixInit(psOwn, psRootProfiler, nullptr, "Bad", c.iFrame, c.fs, c.iRows,
                                                     c.iCols, 2, 1, 100.0f, 0.0f),
                  nullptr);
        EXPECT_TRUE(capture.contains(c.pcMessage, TOVIX_MESSAGE_ERROR)) << capture.dump();
    }
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreMemmanDeinit(psOwn), 0);
    EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}

// A switched-off element and a matrix with its filters disabled give zero
// frames, not their input; a 1 x 1 matrix is one single-channel cascade;
// coefficient results for rows, columns and sections out of range; zeroing
// section 0 of the diagonal silences a sensor's coupling with itself.
TEST_F(BiquadMatrixTest, SwitchesSingleElementAndCoefficientResults)
{
    const int L = 32;
    tTovixAlgCoreCommonBiquadMatrix* ps = make(2, 2, L, nullptr, "Sw", 2, 1, 1000.0f);
    ASSERT_NE(ps, nullptr);
    MatrixFrames f(2, 2, L);
    const std::vector<float> x = noise(L, 4);
    auto fill = [&]() {
        for (auto& v : f.data)
            std::copy(x.begin(), x.end(), v.begin());
    };
    const std::vector<float> zeros(L, 0.0f);
    ps->pppsBiquadMatrix[0][1]->bActive = 0;
    fill();
    TovixAlgCoreCommonBiquadMatrixProcess(ps, f.ptr());
    EXPECT_EQ(f.at(0, 1), zeros);
    EXPECT_NE(f.at(0, 0), zeros);
    EXPECT_NE(f.at(0, 0), x);
    EXPECT_EQ(f.at(0, 0), f.at(1, 1));
    ps->bFiltersEnabled = 0;
    fill();
    TovixAlgCoreCommonBiquadMatrixProcess(ps, f.ptr());
    for (auto& v : f.data)
        EXPECT_EQ(v, zeros);
    ps->bFiltersEnabled = 1;

    // Results: -1 row out of range, 0 and no change for a column out of
    // range, 1 for a section out of range.
    const std::vector<double> before = sosOf(ps->pppsBiquadMatrix[1][1]);
    EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixSetCoefficients(ps, 2, 0, 0, 1, 0, 0, 0, 0), -1);
    EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixSetCoefficients(ps, -1, 0, 0, 1, 0, 0, 0, 0), -1);
    EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixSetCoefficients(ps, 1, 2, 0, 9, 9, 9, 0, 0), 0);
    EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixSetCoefficients(ps, 1, -1, 0, 9, 9, 9, 0, 0), 0);
    EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixSetCoefficients(ps, 1, 1, 2, 9, 9, 9, 0, 0), 1);
    EXPECT_EQ(sosOf(ps->pppsBiquadMatrix[1][1]), before);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixSetCoefficients(ps, r, r, 0, 0, 0, 0, 0, 0), 0);
    ps->pppsBiquadMatrix[0][1]->bActive = 1;
    // Cleared histories: the later sections of the diagonal have nothing left
    // to ring out.
    EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixReset(ps), 0);
    fill();
    TovixAlgCoreCommonBiquadMatrixProcess(ps, f.ptr());
    EXPECT_EQ(f.at(0, 0), zeros);
    EXPECT_EQ(f.at(1, 1), zeros);
    EXPECT_NE(f.at(1, 0), zeros);
    EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixFree(ps), 0);

    // 1 x 1 against a plain cascade, over several frames and a reset.
    tTovixAlgCoreCommonBiquadMatrix* psOne = make(1, 1, L, nullptr, "One", 2, 2, 300.0f);
    tTovixAlgCoreCommonBiquad* psPlain =
        TovixAlgCoreCommonBiquadInit(psRoot, psRootProfiler, nullptr, "Plain", L, 16000.0f, 1, 2, 2, 300.0f, 0.0f);
    ASSERT_NE(psOne, nullptr);
    ASSERT_NE(psPlain, nullptr);
    MatrixFrames g(1, 1, L);
    Frames h(1, L);
    for (int i = 0; i < 20; ++i)
    {
        if (i == 10)
        {
            TovixAlgCoreCommonBiquadMatrixReset(psOne);
            TovixAlgCoreCommonBiquadReset(psPlain);
        }
        const std::vector<float> xi = noise(L, 50u + unsigned(i));
        g.at(0, 0) = xi;
        h.data[0] = xi;
        TovixAlgCoreCommonBiquadMatrixProcess(psOne, g.ptr());
        TovixAlgCoreCommonBiquadProcess(psPlain, h.ptr());
        ASSERT_EQ(g.at(0, 0), h.data[0]) << "frame " << i;
    }
    psOne->pppsBiquadMatrix[0][0]->bActive = 0;
    g.at(0, 0) = x;
    TovixAlgCoreCommonBiquadMatrixProcess(psOne, g.ptr());
    EXPECT_EQ(g.at(0, 0), zeros);
    EXPECT_EQ(TovixAlgCoreCommonBiquadMatrixFree(psOne), 0);
    EXPECT_EQ(TovixAlgCoreCommonBiquadFree(psPlain), 0);
}
