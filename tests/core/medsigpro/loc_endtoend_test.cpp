// The localisation end to end (top, position estimation, Kalman filter) on
// a simulated scene: two coils on grid dipoles under a 16-sensor plane
// (target type 0).  Without a job pool, at 40 and 20 dB, MUSIC and the
// beamformer find both coils exactly; with a 2-thread pool their sets are
// the inline sets of the frames that started the jobs, whether the pool is
// waited for after every frame or runs freely.  Prints the median and 95th
// percentile error per estimator against SNR, before and after a Kalman
// filter per estimator, beside MNE-Python's LCMV and RAP-MUSIC on the same
// forward matrix (not gated).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/medsigpro/loc_kalman.h"
#include "core/medsigpro/loc_top.h"
#include "core/runtime/jobs.h"
#include "loc_fixture.h"
#include "loc_scene_fixture.h"

namespace loc_endtoend_test
{

typedef tTovixAlgCoreMedsigproLoc tLoc;

const int kEndN = 64;
const float kEndFs = 1000.0f;
const int kEndWarmup = 20;

const char kEndIni[] =
    "eTargetType = 0\nbPosestEnabled = true\nbKalmanEnabled = true\n"
    "bAcfEnabled = true\nbBeamformerEnabled = true\nbMusicEnabled = true\nbMatchedfiltEnabled = true\n"
    "bMinnormEnabled = true\nbCombEnabled = true\n";

// Estimates (six values per target) and values of the three estimators.
struct FrameSets
{
    std::vector<float> bf, music, minnorm;
};

void endTake(const float* const* ppfEst, const float* pfVal, int T, std::vector<float>* pOut)
{
    pOut->clear();
    for (int t = 0; t < T; ++t)
    {
        pOut->insert(pOut->end(), ppfEst[t], ppfEst[t] + 6);
        pOut->push_back(pfVal[t]);
    }
}

FrameSets endSetsOf(const tLoc* ps)
{
    const tTovixAlgCoreMedsigproLocPosest* p = ps->psPosest;
    FrameSets s;
    endTake(p->ppfSrcEstBf, p->pfSrcValBf, p->iNumTargets, &s.bf);
    endTake(p->ppfSrcEstMusic, p->pfSrcValMusic, p->iNumTargets, &s.music);
    endTake(p->ppfSrcEstMinnorm, p->pfSrcValMinnorm, p->iNumTargets, &s.minnorm);
    return s;
}

// Position error of two estimate rows against the two true sources (the
// better of the two assignments), per target.
void endErrors(T_FLOAT** ppfEst, T_FLOAT** ppfPot, const std::vector<int>& truth, double* pdErr)
{
    auto dist = [&](int t, int p) {
        double d = 0.0;
        for (int j = 0; j < 3; ++j)
            d += (double(ppfEst[t][j]) - ppfPot[p][j]) * (double(ppfEst[t][j]) - ppfPot[p][j]);
        return std::sqrt(d);
    };
    const double a0 = dist(0, truth[0]), a1 = dist(1, truth[1]);
    const double b0 = dist(0, truth[1]), b1 = dist(1, truth[0]);
    if (a0 + a1 <= b0 + b1)
    {
        pdErr[0] = a0;
        pdErr[1] = a1;
    }
    else
    {
        pdErr[0] = b0;
        pdErr[1] = b1;
    }
}

double endPercentile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1) + 0.5)];
}

class LocEndToEnd : public LocalizationTest
{
protected:
    void SetUp() override
    {
        LocalizationTest::SetUp();
        writeGeometryIni(locSceneGeometryIni());
        writeLocIni(kEndIni);
        m_scene.sources = locSceneSources();
        m_scene.periods = {5, 9};
    }
    tLoc* create()
    {
        tLoc* ps = TovixAlgCoreMedsigproLocInit(psRoot, psRootProfiler, kEndN, kEndFs, 16, 2);
        EXPECT_NE(ps, nullptr);
        if (ps != nullptr)
        {
            EXPECT_NE(ps->psPosest, nullptr);
            EXPECT_NE(ps->psPosest->psBeamformer, nullptr);
            EXPECT_NE(ps->psPosest->psMusic, nullptr);
        }
        return ps;
    }
    // Runs iFrames frames at the SNR; pfAfter (may be null) is called after
    // each frame.
    template <typename After>
    void run(tLoc* ps, double dSnr, int iFrames, After after)
    {
        m_scene.dSnrDb = dSnr;
        std::mt19937 gen{unsigned(17 + dSnr)};
        TestRows<float> s(16, kEndN), c(2, kEndN);
        for (int f = 0; f < iFrames; ++f)
        {
            m_scene.frame(f, ps->ppfLfMat, s.ptr(), c.ptr(), &gen);
            TovixAlgCoreMedsigproLocProcess(ps, s.ptr(), c.ptr());
            after(f);
        }
    }
    LocScene m_scene;
};

}  // namespace loc_endtoend_test

using namespace loc_endtoend_test;

// Without a pool: 0 cm for MUSIC and the beamformer at 40 and 20 dB after
// the correlation's warm-up; every estimate finite; the figures per SNR.
TEST_F(LocEndToEnd, NoPoolFindsTheCoilsAndPrintsTheErrors)
{
    const char* apcNames[4] = {"beamformer", "MUSIC", "minimum norm", "combination"};
    std::printf("%-13s %5s  %-23s %-23s\n", "estimator", "SNR", "raw median / 95 % (cm)", "Kalman median / 95 % (cm)");
    for (double dSnr : {40.0, 20.0, 10.0, 0.0})
    {
        tLoc* ps = create();
        ASSERT_NE(ps, nullptr);
        std::vector<double> raw[4], filtered[4];
        tTovixAlgCoreMedsigproLocKalman* apsKalman[4];
        for (auto& k : apsKalman)
            k = TovixAlgCoreMedsigproLocKalmanInit(psRoot, psRootProfiler, kEndN, kEndFs, 2);
        TestRows<float> smooth(2, 6);
        bool bFinite = true;
        std::string frames;
        run(ps, dSnr, 200, [&](int f) {
            tTovixAlgCoreMedsigproLocPosest* p = ps->psPosest;
            if (f >= kEndWarmup)
                for (int m = 0; m < 16; ++m)
                    appendFloats(&frames, ps->ppfSRCOutMedSig[m], kEndN);
            T_FLOAT** appfEst[4] = {p->ppfSrcEstBf, p->ppfSrcEstMusic, p->ppfSrcEstMinnorm, ps->ppfSrcEstRaw};
            for (int e = 0; e < 4; ++e)
            {
                TovixAlgCoreMedsigproLocKalmanProcess(apsKalman[e], appfEst[e], smooth.ptr());
                for (int t = 0; t < 2; ++t)
                    for (int j = 0; j < 6; ++j)
                        bFinite = bFinite && std::isfinite(appfEst[e][t][j]) && std::isfinite(smooth.data[t][j]) &&
                                  std::isfinite(ps->ppfSrcEstEnh[t][j]);
                if (f < kEndWarmup)
                    continue;
                double adErr[2];
                endErrors(appfEst[e], ps->ppfPotSrc, m_scene.sources, adErr);
                raw[e].insert(raw[e].end(), adErr, adErr + 2);
                endErrors(smooth.ptr(), ps->ppfPotSrc, m_scene.sources, adErr);
                filtered[e].insert(filtered[e].end(), adErr, adErr + 2);
            }
        });
        EXPECT_TRUE(bFinite);
        for (int e = 0; e < 4; ++e)
        {
            std::printf("%-13s %3.0f dB  %8.3f / %8.3f        %8.3f / %8.3f\n", apcNames[e], dSnr,
                        endPercentile(raw[e], 0.5), endPercentile(raw[e], 0.95), endPercentile(filtered[e], 0.5),
                        endPercentile(filtered[e], 0.95));
            TovixAlgCoreMedsigproLocKalmanFree(apsKalman[e]);
        }
        // The peer: MNE-Python's LCMV and RAP-MUSIC on the same forward
        // matrix and frames, over blocks of 10 frames.
        std::string bytes;
        for (int m = 0; m < 16; ++m)
            appendFloats(&bytes, ps->ppfLfMat[m], ps->iNumPotSrc);
        for (int q = 0; q < ps->iNumPotSrc; ++q)
            appendFloats(&bytes, ps->ppfPotSrc[q], 6);
        const float pfTruth[2] = {float(m_scene.sources[0]), float(m_scene.sources[1])};
        appendFloats(&bytes, pfTruth, 2);
        writeFileBytes(dataPath("peer.bin"), bytes + frames);
        char pcArgs[256];
        std::snprintf(pcArgs, sizeof(pcArgs), "%s 16 %d 2 %d %d 10", dataPath("peer.bin").c_str(), ps->iNumPotSrc, kEndN,
                      200 - kEndWarmup);
        std::istringstream peer(runReference("loc_mne_peer.py", pcArgs));
        std::string line;
        while (std::getline(peer, line))
        {
            std::istringstream fields(line);
            std::string name;
            double dMedian = 0.0, d95 = 0.0;
            if (fields >> name >> dMedian >> d95)
                std::printf("%-13s %3.0f dB  %8.3f / %8.3f        (python3-mne, blocks of 10 frames)\n", name.c_str(),
                            dSnr, dMedian, d95);
            else
                std::printf("python3-mne peer: %s\n", line.c_str());
        }
        if (dSnr >= 20.0)
        {
            EXPECT_EQ(*std::max_element(raw[0].begin(), raw[0].end()), 0.0) << "beamformer at " << dSnr << " dB";
            EXPECT_EQ(*std::max_element(raw[1].begin(), raw[1].end()), 0.0) << "MUSIC at " << dSnr << " dB";
        }
        EXPECT_EQ(TovixAlgCoreMedsigproLocFree(ps), 0);
    }
}

// With a 2-thread pool: waited for after every frame, the beamformer's and
// MUSIC's sets of frame k are the inline sets of frame k - 1 and the
// minimum norm's those of frame k; running freely, every set handed out is
// the inline set of the frame that started the job that made it (or the
// initial zeros).  Clean under ThreadSanitizer.
TEST_F(LocEndToEnd, PoolGivesTheInlineSetsOfTheStartingFrames)
{
    const double dSnr = 20.0;
    const int iFrames = 400;
    std::vector<FrameSets> inlineSets;
    {
        tLoc* ps = create();
        ASSERT_NE(ps, nullptr);
        run(ps, dSnr, iFrames, [&](int) { inlineSets.push_back(endSetsOf(ps)); });
        EXPECT_EQ(TovixAlgCoreMedsigproLocFree(ps), 0);
    }
    std::unique_ptr<TovixJobPool> pool(createJobPool(2, 256));
    setTovixJobPool(pool.get());
    {
        tLoc* ps = create();
        ASSERT_NE(ps, nullptr);
        int iMismatch = 0;
        run(ps, dSnr, iFrames, [&](int f) {
            const FrameSets s = endSetsOf(ps);
            if (f > 0)
                iMismatch += s.bf != inlineSets[size_t(f - 1)].bf || s.music != inlineSets[size_t(f - 1)].music;
            iMismatch += s.minnorm != inlineSets[size_t(f)].minnorm;
            pool->waitUntilPendingAtMost(0);
        });
        EXPECT_EQ(iMismatch, 0);
        EXPECT_EQ(TovixAlgCoreMedsigproLocFree(ps), 0);
    }
    {
        tLoc* ps = create();
        ASSERT_NE(ps, nullptr);
        const FrameSets zeros = endSetsOf(ps);
        int iStartBf = -1, iStartMusic = -1, iMismatch = 0, iBusy = 0;
        std::vector<float> expectBf = zeros.bf, expectMusic = zeros.music;
        run(ps, dSnr, iFrames, [&](int f) {
            const tTovixAlgCoreMedsigproLocPosest* p = ps->psPosest;
            const FrameSets s = endSetsOf(ps);
            if (p->psBeamformer->iThreadFrameCounter == 0)
            {
                if (iStartBf >= 0)
                    expectBf = inlineSets[size_t(iStartBf)].bf;
                iStartBf = f;
            }
            else
                ++iBusy;
            if (p->psMusic->iThreadFrameCounter == 0)
            {
                if (iStartMusic >= 0)
                    expectMusic = inlineSets[size_t(iStartMusic)].music;
                iStartMusic = f;
            }
            iMismatch += s.bf != expectBf || s.music != expectMusic;
            iMismatch += s.minnorm != inlineSets[size_t(f)].minnorm;
        });
        std::printf("free-running pool: %d of %d frames found the beamformer busy\n", iBusy, iFrames);
        EXPECT_EQ(iMismatch, 0);
        EXPECT_EQ(TovixAlgCoreMedsigproLocFree(ps), 0);
    }
    setTovixJobPool(nullptr);
}
