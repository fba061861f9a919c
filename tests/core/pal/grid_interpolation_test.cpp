/*
 * Checks grid interpolation, grid smoothing, parabolic peak search and bilinear table lookup
 * against values small enough to work out by hand. The tests share no state and can run in any
 * order. The grid interpolation and peak functions write through output pointers and return a
 * status, so a test looks at both the code and the buffers. Smoothing has no status checked here,
 * and the table lookup returns its value directly.
 */
#include "core/pal/grid_interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(GridInterpolation, CoarseGridOntoEveryBin)
{
    const float coarse[3] = {0, 4, 2};
    const int coarseGrid[3] = {0, 4, 8};
    int fineGrid[9];
    for (int k = 0; k < 9; k++)
        fineGrid[k] = k;
    float fine[9];
    // A failed status ends the test here, because the uninitialised output array would otherwise
    // be read below.
    ASSERT_EQ(TovixAlgCoreInterpolateLinearFloat(coarse, coarseGrid, 3, fine, fineGrid, 9), 0);
    // From bin 0 to 4 the slope is (4 - 0) / 4 = 1, from bin 4 to 8 it is (2 - 4) / 4 = -0.5, so
    // bin 5 gives 3.5.
    const float expected[9] = {0, 1, 2, 3, 4, 3.5f, 3, 2.5f, 2};
    for (int k = 0; k < 9; k++)
        EXPECT_FLOAT_EQ(fine[k], expected[k]) << k;

    // Complex: real and imaginary parts separately.
    const tTovixAlgCoreComplex ccoarse[3] = {{0, 2}, {4, -2}, {2, 0}};
    tTovixAlgCoreComplex cfine[9];
    ASSERT_EQ(TovixAlgCoreInterpolateLinearComplex(ccoarse, coarseGrid, 3, cfine, fineGrid, 9), 0);
    const float expectedIm[9] = {2, 1, 0, -1, -2, -1.5f, -1, -0.5f, 0};
    for (int k = 0; k < 9; k++)
    {
        EXPECT_FLOAT_EQ(cfine[k].re, expected[k]) << k;
        EXPECT_FLOAT_EQ(cfine[k].im, expectedIm[k]) << k;
    }
}

TEST(GridInterpolation, FineGridWithGapsIsStillLinear)
{
    // Values of the line v = 2 + 0.5 * bin, sampled coarsely at 0, 10, 20.
    const float coarse[3] = {2, 7, 12};
    const int coarseGrid[3] = {0, 10, 20};
    // Weights must come from bin distance, not array position: bin 3 gives 2 + 0.5 * 3 = 3.5,
    // while halfway between its array neighbours would give 4.5. The coarse bins 0, 10 and 20 all
    // have to be present.
    const int fineGrid[6] = {0, 3, 10, 11, 17, 20};
    float fine[6];
    ASSERT_EQ(TovixAlgCoreInterpolateLinearFloat(coarse, coarseGrid, 3, fine, fineGrid, 6), 0);
    for (int k = 0; k < 6; k++)
        EXPECT_FLOAT_EQ(fine[k], 2.0f + 0.5f * fineGrid[k]) << fineGrid[k];
}

TEST(GridInterpolation, GridsThatDoNotFitGiveOne)
{
    const float coarse[3] = {0, 4, 2};
    // Must hold the longest fine grid below, which has 10 entries.
    float fine[16];
    struct Case
    {
        const char* what;
        std::vector<int> coarseGrid;
        std::vector<int> fineGrid;
    };
    // Accepted grids start and end on the same bins, increase strictly, and have every coarse bin
    // in the fine grid. The last case ends on bin 8 as required, so comparing end bins alone would
    // not reject it.
    const Case cases[] = {
        {"fine grid starts later", {0, 4, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"fine grid ends earlier", {0, 4, 8}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"equal coarse indices", {0, 4, 4}, {0, 1, 2, 3, 4}},
        {"coarse bin missing from fine grid", {0, 4, 8}, {0, 1, 2, 3, 5, 6, 7, 8}},
        {"fine grid not increasing", {0, 4, 8}, {0, 2, 1, 3, 4, 5, 6, 7, 8}},
        {"repeated fine bin", {0, 4, 8}, {0, 1, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"trailing fine bin after the last coarse bin", {0, 4, 8}, {0, 4, 8, 8}},
    };
    for (const Case& c : cases)
    {
        const int n = static_cast<int>(c.coarseGrid.size());
        EXPECT_EQ(TovixAlgCoreInterpolateLinearFloat(coarse, c.coarseGrid.data(), n, fine, c.fineGrid.data(),
                                                     static_cast<int>(c.fineGrid.size())),
                  1)
            << c.what;
    }
    // An empty grid on either side also gives 1.
    const int grid[1] = {0};
    EXPECT_EQ(TovixAlgCoreInterpolateLinearFloat(coarse, grid, 0, fine, grid, 1), 1);
    EXPECT_EQ(TovixAlgCoreInterpolateLinearFloat(coarse, grid, 1, fine, grid, 0), 1);
    // One point on both grids is a valid (trivial) case.
    EXPECT_EQ(TovixAlgCoreInterpolateLinearFloat(coarse, grid, 1, fine, grid, 1), 0);
    EXPECT_EQ(fine[0], 0.0f);
}

TEST(GridSmoothing, MeansAroundInnerPointsOnly)
{
    std::vector<tTovixAlgCoreComplex> spectrum(31);
    // The squares make smoothing visible: the mean of k * k over centre ± 2 is centre * centre +
    // 2, so 102 at bin 10 instead of 100. The linear imaginary part has a mean equal to its centre
    // value.
    for (int k = 0; k < 31; k++)
        spectrum[k] = {static_cast<float>(k * k), static_cast<float>(-k)};
    const int grid[4] = {0, 10, 20, 30};
    tTovixAlgCoreComplex out[4];
    TovixAlgCoreSmoothOnGridComplex(spectrum.data(), grid, 4, 2, 1, out);
    auto mean = [&](int centre, bool re) {
        double s = 0.0;
        for (int k = centre - 2; k <= centre + 2; k++)
            s += re ? spectrum[k].re : spectrum[k].im;
        return s / 5.0;
    };
    // End points are compared exactly because they are copied; a window of ± 2 there would reach
    // outside the 31 bins.
    EXPECT_EQ(out[0].re, spectrum[0].re);
    EXPECT_EQ(out[3].re, spectrum[30].re);
    EXPECT_EQ(out[3].im, spectrum[30].im);
    EXPECT_NEAR(out[1].re, mean(10, true), 1e-4);
    EXPECT_NEAR(out[1].im, mean(10, false), 1e-5);
    EXPECT_NEAR(out[2].re, mean(20, true), 1e-4);
    EXPECT_NEAR(out[2].im, mean(20, false), 1e-5);

    // a = 0 copies every point.
    TovixAlgCoreSmoothOnGridComplex(spectrum.data(), grid, 4, 0, 0, out);
    // The real parts at bins 10 and 20 are now 100 and 400, not the means 102 and 402.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(out[i].re, spectrum[grid[i]].re);
}

TEST(ParabolicPeak, VertexOfTheExample)
{
    float offset = 0, value = 0;
    EXPECT_EQ(TovixAlgCoreParabolicPeak(1, 3, 2, &offset, &value), 0);
    EXPECT_FLOAT_EQ(offset, 1.0f / 6.0f);
    // Slope term (2 - 1) / 2 = 0.5 and curvature term (1 - 2 * 3 + 2) / 2 = -1.5, evaluated at
    // offset 1/6.
    EXPECT_NEAR(value, 3.0 + (1.0 / 6.0) * 0.5 + (1.0 / 36.0) * (-1.5), 1e-6);  // 3.0417

    // The neighbours of index 2 are the same 1, 3, 2, so the position is the index plus the same
    // offset.
    const float values[5] = {0, 1, 3, 2, 0};
    EXPECT_FLOAT_EQ(TovixAlgCoreParabolicPeakPosition(values, 2), 2.0f + 1.0f / 6.0f);

    // A sampled parabola: the vertex is found exactly.
    const double vertex = 0.3, height = 5.0;
    auto parabola = [&](double x) { return static_cast<float>(height - 2.0 * (x - vertex) * (x - vertex)); };
    EXPECT_EQ(TovixAlgCoreParabolicPeak(parabola(-1), parabola(0), parabola(1), &offset, &value), 0);
    EXPECT_NEAR(offset, vertex, 1e-6);
    EXPECT_NEAR(value, height, 1e-5);
}

TEST(ParabolicPeak, FlatValuesGiveTheCentre)
{
    // Starting from 9 proves that both outputs are written. Equal values have zero curvature, so
    // the vertex formula would divide 0 by 0.
    float offset = 9, value = 9;
    EXPECT_EQ(TovixAlgCoreParabolicPeak(0, 0, 0, &offset, &value), 0);
    EXPECT_EQ(offset, 0.0f);
    EXPECT_EQ(value, 0.0f);
    const float flat[3] = {2, 2, 2};
    EXPECT_EQ(TovixAlgCoreParabolicPeakPosition(flat, 1), 1.0f);
}

TEST(BilinearInterpolation, ExampleTable)
{
    float row0[2] = {0, 1};
    float row1[2] = {2, 3};
    float* table[2] = {row0, row1};
    struct Case
    {
        float x, y, expected;
    };
    // The table is 2x + y, with x choosing the row. Coordinates far outside are held at the
    // border: (0.5, 5) reads as (0.5, 1) and gives 2. An x of -0.5 is not held and gives -1.
    const Case cases[] = {
        {0.5f, 0.5f, 1.5f}, {5, 5, 3},     {1, 0, 2},       {-3, -3, 0},     {0, 0, 0},
        {0.25f, 1, 1.5f},   {0, 0.75f, 0.75f}, {-3, 0.5f, 0.5f}, {-3, 5, 1},      {5, -3, 2},
        {0.5f, 5, 2},       {0.5f, -3, 1}, {-0.5f, 0, -1}, // extrapolates from the first cell
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TovixPalInterpolateBilinear2DFloat(table, 1, 1, 2, 2, c.x, c.y), c.expected, 1e-6)
            << "(" << c.x << ", " << c.y << ")";
}

TEST(BilinearInterpolation, PlaneIsReproducedWithSteps)
{
    // f(x, y) = 1 + 2x - 3y is bilinear, so every interior point is exact.
    const int rows = 5, cols = 7;
    const float a = 0.5f, b = 0.25f;
    std::vector<std::vector<float>> storage(rows, std::vector<float>(cols));
    // The lookup takes an array of row pointers; the rows stay owned by storage, which must not be
    // resized while they are in use.
    std::vector<float*> table(rows);
    for (int i = 0; i < rows; i++)
    {
        for (int j = 0; j < cols; j++)
            storage[i][j] = 1.0f + 2.0f * i * a - 3.0f * j * b;
        table[i] = storage[i].data();
    }
    // Both loops stop short of the last row and column, keeping the points where no border
    // handling applies.
    for (float x = 0.0f; x < (rows - 1) * a; x += 0.13f)
        for (float y = 0.0f; y < (cols - 1) * b; y += 0.07f)
            EXPECT_NEAR(TovixPalInterpolateBilinear2DFloat(table.data(), a, b, rows, cols, x, y), 1 + 2 * x - 3 * y,
                        1e-5)
                << x << "," << y;
}

TEST(BilinearInterpolation, DegenerateInputsStayInTheTable)
{
    float row0[2] = {4, 1};
    float* table[1] = {row0};
    // With a zero step or a NaN x the result is the first entry, not 2.5, the midpoint of the row.
    EXPECT_EQ(TovixPalInterpolateBilinear2DFloat(table, 0, 1, 1, 2, 0.5f, 0.5f), 4.0f);
    EXPECT_EQ(TovixPalInterpolateBilinear2DFloat(table, 1, 1, 1, 2, NAN, 0.5f), 4.0f);
    EXPECT_EQ(TovixPalInterpolateBilinear2DFloat(table, 1, 1, 0, 2, 0.5f, 0.5f), 0.0f);
    // Converting 1e30f to int is undefined in C++, so an index has to be bounded before such a
    // cast. The result is the last column here and the first for -1e30f.
    EXPECT_EQ(TovixPalInterpolateBilinear2DFloat(table, 1, 1, 1, 2, 1e30f, 1e30f), 1.0f);
    EXPECT_EQ(TovixPalInterpolateBilinear2DFloat(table, 1, 1, 1, 2, -1e30f, -1e30f), 4.0f);
}
