// Delay module of the calibration: the averaged delays of the calibration's
// rule (two microphones, four loudspeakers, all paths 3 frames: references
// 6, loudspeakers 1), and the delayed spectra bit-exactly equal to the
// input of that many frames before (a direct history in the test), with
// and without subwoofers; a reset zeroes delays and rings.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "ambsim_fixture.h"
#include "core/ambsim/calib_delay.h"
#include "core/runtime/message.h"

namespace core_ambsim_calib_delay_test {

namespace
{

typedef tTovixAlgCoreAmbsimCalibDelay tDelay;

const int kF = 64;
const float kFs = 44100.0f;
const int kN = 256;
const int kB = kN / 2 + 1;

// D[lsp][mic][band] as the room estimation hands it over.
struct Delays
{
    Delays(int iLsp, int iMic) : data(size_t(iLsp), std::vector<std::vector<T_INT>>(size_t(iMic), {0, 0}))
    {
        for (auto& row : data)
        {
            rows.emplace_back();
            for (auto& cell : row)
                rows.back().push_back(cell.data());
        }
        for (auto& r : rows)
            ptrs.push_back(r.data());
    }
    std::vector<std::vector<std::vector<T_INT>>> data;
    std::vector<std::vector<T_INT*>> rows;
    std::vector<T_INT**> ptrs;
};

void fill(TestRows<tTovixAlgCoreComplex>& x, int t, int iSalt)
{
    for (size_t r = 0; r < x.data.size(); ++r)
        for (int k = 0; k < kB; ++k)
            x.data[r][k] = {float(t * 1000 + k) + 0.25f * float(r), float(iSalt) - float(k) * 0.5f};
}

}  // namespace

class CalibDelayTest : public AmbsimTest
{
protected:
    tDelay* make(int iMic, int iLsp, int iRef, int iSub)
    {
        return TovixAlgCoreAmbsimCalibDelayInit(psRoot, psRootProfiler, loadAmbsimIni(""), "Delay", "Delay module",
                                                "AmbsimCalib", kF, kFs, kN, iMic, iLsp, iRef, iSub);
    }
};

TEST_F(CalibDelayTest, DelaysAreAveragedAsTheCalibrationDefinesThem)
{
    tDelay* ps = make(2, 4, 2, 0);
    ASSERT_NE(ps, nullptr);
    Delays d(4, 2);
    for (auto& row : d.data)
        for (auto& cell : row)
            cell[0] = 3;
    MessageCapture messages;
    ASSERT_EQ(TovixAlgCoreAmbsimCalibDelaySetDelays(ps, d.ptrs.data()), 0);
    EXPECT_EQ(messages.count("Delay matrix is set!", TOVIX_MESSAGE_DEBUG), 1);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(ps->piRefFrameDelayAverage[i][0], 6);  // (4 x 3) / 2
        EXPECT_EQ(ps->piRefFrameDelayAverage[i][1], 0);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ps->ppiGenFrameDelayAverage[i][0], 1);  // (2 x 3) / 4
    EXPECT_EQ(ps->iRefDelayMax, 6);
    EXPECT_EQ(ps->iGenDelayMax, 1);
    EXPECT_EQ(ps->iRefDelayMaxBuffers, 6);
    ASSERT_EQ(TovixAlgCoreAmbsimCalibDelayReset(ps), 0);
    EXPECT_EQ(ps->piRefFrameDelayAverage[0][0], 0);
    EXPECT_EQ(ps->ppiGenFrameDelayAverage[0][0], 0);
    EXPECT_EQ(ps->iRefDelayMaxBuffers, 6);  // the rings keep their size
    EXPECT_EQ(ps->pppcRefSignalBuffer[1][0][6 * kB + 3].re, 0.0f);
    EXPECT_EQ(TovixAlgCoreAmbsimCalibDelayFree(ps), 0);
}

// Per channel a delay of its own; the output of frame t is the input of
// frame t - d (before that the rings' tiny noise).  With one subwoofer the
// delays of band 1 hold for every bin and the subwoofer row is tiny noise.
TEST_F(CalibDelayTest, DelayedSpectraEqualTheInputOfThatManyFramesBefore)
{
    struct Case
    {
        int iSub;
        int aiLspMic[3][2];  // D[lsp][mic] of the band the module uses
    };
    const Case cases[] = {
        {0, {{2, 4}, {0, 1}, {5, 3}}},
        {1, {{1, 2}, {7, 0}, {3, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.iSub);
        const int L = 3, M = 2;
        tDelay* ps = make(M, L + c.iSub, M, c.iSub);
        ASSERT_NE(ps, nullptr);
        Delays d(L, M);
        const int iBand = c.iSub == 0 ? 0 : 1;
        for (int l = 0; l < L; ++l)
            for (int m = 0; m < M; ++m)
            {
                d.data[l][m][iBand] = c.aiLspMic[l][m];
                d.data[l][m][1 - iBand] = 50;  // the other band is not used
            }
        ASSERT_EQ(TovixAlgCoreAmbsimCalibDelaySetDelays(ps, d.ptrs.data()), 0);
        std::vector<int> refDelay(M), genDelay(L);
        for (int m = 0; m < M; ++m)
        {
            int s = 0;
            for (int l = 0; l < L; ++l)
                s += c.aiLspMic[l][m];
            refDelay[m] = s / M;
        }
        for (int l = 0; l < L; ++l)
            genDelay[l] = (c.aiLspMic[l][0] + c.aiLspMic[l][1]) / L;
        TestRows<tTovixAlgCoreComplex> ref(M, kB), gen(L + c.iSub, kB), refOut(M, kB), genOut(L + c.iSub, kB);
        std::deque<TestRows<tTovixAlgCoreComplex>> refPast, genPast;
        for (int t = 0; t < 40; ++t)
        {
            fill(ref, t, 1);
            fill(gen, t, 2);
            refPast.push_front(ref);
            genPast.push_front(gen);
            TovixAlgCoreAmbsimCalibDelayProcess(ps, ref.ptr(), gen.ptr(), refOut.ptr(), genOut.ptr());
            for (int m = 0; m < M; ++m)
                if (t >= refDelay[m])
                    for (int k = 0; k < kB; ++k)
                    {
                        ASSERT_EQ(refOut.data[m][k].re, refPast[refDelay[m]].data[m][k].re) << t << " " << m;
                        ASSERT_EQ(refOut.data[m][k].im, refPast[refDelay[m]].data[m][k].im);
                    }
            for (int l = 0; l < L; ++l)
                if (t >= genDelay[l])
                    for (int k = 0; k < kB; ++k)
                    {
                        ASSERT_EQ(genOut.data[l][k].re, genPast[genDelay[l]].data[l][k].re) << t << " " << l;
                        ASSERT_EQ(genOut.data[l][k].im, genPast[genDelay[l]].data[l][k].im);
                    }
            for (int l = L; l < L + c.iSub; ++l)
                for (int k = 0; k < kB; ++k)
                    ASSERT_LE(std::fabs(genOut.data[l][k].re), 1e-10f);
        }
        EXPECT_EQ(TovixAlgCoreAmbsimCalibDelayFree(ps), 0);
    }
}

}  // namespace core_ambsim_calib_delay_test
