// The averaging-process view against a running averaging: snapshots and
// Reset requests from the GUI thread while frames run on another thread
// (built with -DTOVIX_TSAN=ON this is the race check).

#include "exo/medical/exo_me_msa_fading.h"

#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/shared_field.h"
#include "core_root_fixture.h"
#include "exo/medical/exo_me_msa.h"
#include "exo/medical/exo_me_msa_mapping.h"
#include "exo/medical/exo_me_msa_params.h"
#include "exo/medical/exo_me_msa_result.h"
#include "exo/medical/exo_me_msa_results_current.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
class ExoMeMsaFadingThreadsTest : public CoreRootTest
{
};

// One frame of kFadingF samples: a sine per channel and an R marker every
// 12th frame.
const int kFadingF = 64;
void fadingRunFrame(tTovixAlgCoreCardioAveraging* ps, long long& llFrame, std::vector<std::vector<float>>& me,
                    std::vector<float>& ecg, std::vector<float>& marker, std::vector<std::vector<float>>& out)
{
    std::vector<float*> rowsMe, rowsOut;
    for (auto& r : me)
        rowsMe.push_back(r.data());
    for (auto& r : out)
        rowsOut.push_back(r.data());
    float* pEcg = ecg.data();
    float* pMarker = marker.data();
    for (int j = 0; j < kFadingF; ++j)
    {
        const double t = static_cast<double>(llFrame * kFadingF + j);
        for (size_t c = 0; c < me.size(); ++c)
            me[c][static_cast<size_t>(j)] = static_cast<float>((c + 1) * std::sin(t * 0.01));
        ecg[static_cast<size_t>(j)] = static_cast<float>(std::sin(t * 0.02));
        marker[static_cast<size_t>(j)] = (llFrame % 12 == 0 && j == 0) ? 1.0f : 0.0f;
    }
    TovixAlgCoreCardioAveragingProcess(ps, rowsMe.data(), &pEcg, &pMarker, rowsOut.data());
    ++llFrame;
}

TEST_F(ExoMeMsaFadingThreadsTest, SnapshotsAndResetsWhileFramesRun)
{
    writeConfigFile("medsigpro_cardio.ini", "");
    tTovixAlgCoreCardioAveraging* ps =
        TovixAlgCoreCardioAveragingInit(psRoot, psRootProfiler, "FeatExtMcgaveraging", kFadingF, 1000.0f, 2, 1);
    ASSERT_NE(ps, nullptr);
    const int A = ps->iAveragedBufferLength;
    std::vector<std::vector<float>> me(2, std::vector<float>(kFadingF)), out(2, std::vector<float>(
                                                                                  static_cast<size_t>(A)));
    std::vector<float> ecg(kFadingF), marker(kFadingF);
    {
        TovixExoMeMsaFading view(ps, nullptr, nullptr);
        view.timer()->stop();  // the test drives the ticks
        std::atomic<bool> bStop{false};
        std::atomic<int> iFrames{0};
        std::thread processing([&] {
            long long llFrame = 0;
            while (!bStop.load())
            {
                fadingRunFrame(ps, llFrame, me, ecg, marker, out);
                iFrames.fetch_add(1);
            }
        });
        for (int k = 0; k < 400; ++k)
        {
            view.ecgPlot()->updatePlot();
            for (FadingPlot* p : view.channelPlots())
                p->updatePlot();
            view.updateWidgets();
            if (k % 50 == 49)
                view.resetButton()->click();
        }
        while (iFrames.load() < 32)
            std::this_thread::yield();
        bStop.store(true);
        processing.join();
    }
    // The last request is served by the next frame: the count starts again.
    TovixAlgCoreFieldStore(&ps->bReset, 1);
    long long llFrame = 1;
    fadingRunFrame(ps, llFrame, me, ecg, marker, out);
    EXPECT_EQ(TovixAlgCoreFieldLoad(&ps->bReset), 0);
    EXPECT_LE(ps->iNumAveraged, 1);
    EXPECT_EQ(TovixAlgCoreCardioAveragingFree(ps), 0);
}

// The whole analysis in live mode against a running averaging: the sensors'
// live copies, replay ticks of every result view, the averaging view's
// snapshots and the window's Reset, all on the GUI thread while frames run.
TEST_F(ExoMeMsaFadingThreadsTest, LiveCopiesRepliesAndResetsWhileFramesRun)
{
    writeConfigFile("medsigpro_cardio.ini", "");
    tTovixAlgCoreCardioAveraging* ps =
        TovixAlgCoreCardioAveragingInit(psRoot, psRootProfiler, "FeatExtMcgaveraging", kFadingF, 1000.0f, 4, 1);
    ASSERT_NE(ps, nullptr);
    const int A = ps->iAveragedBufferLength;
    std::vector<std::vector<float>> me(4, std::vector<float>(kFadingF)), out(4, std::vector<float>(
                                                                                  static_cast<size_t>(A)));
    std::vector<float> ecg(kFadingF), marker(kFadingF);
    {
        TovixExoMeMsa msa(ps, nullptr);
        msa.mpFading->timer()->stop();
        msa.mpParams->mpLiveBox->setChecked(true);
        msa.mpMapping->createGrid(2, 60, 60, 2, 2);  // sensor n on channel n + 1
        std::vector<TovixExoMeMsaResultsCurrent*> views;
        for (TovixExoMeMsaResultsCurrent* p : {msa.mpResult->mp2D, msa.mpResult->mp3D, msa.mpResult->mpCam})
        {
            QTest::mouseClick(p->mpStart, Qt::LeftButton);
            views.push_back(p);
        }
        std::atomic<bool> bStop{false};
        std::atomic<int> iFrames{0};
        std::thread processing([&] {
            long long llFrame = 0;
            while (!bStop.load())
            {
                fadingRunFrame(ps, llFrame, me, ecg, marker, out);
                iFrames.fetch_add(1);
            }
        });
        for (int k = 0; k < 200; ++k)
        {
            msa.mpParams->performLiveDataUpdate();
            for (TovixExoMeMsaResultsCurrent* p : views)
            {
                QTimerEvent tick(p->miTimerId);
                QCoreApplication::sendEvent(p, &tick);
            }
            for (FadingPlot* p : msa.mpFading->channelPlots())
                p->updatePlot();
            if (k % 40 == 39)
                msa.performFadingReset();
        }
        while (iFrames.load() < 32)
            std::this_thread::yield();
        bStop.store(true);
        processing.join();
        // With the frames stopped a live copy is the averaged beat itself.
        msa.mpParams->performLiveDataUpdate();
        TovixExoMeMsaParamsDataHandler* pSensor = msa.mpParams->handlers(2)[0];
        ASSERT_EQ(pSensor->getDataLength(), A);
        for (int i = 0; i < A; ++i)
            ASSERT_EQ(pSensor->getYData()[i], static_cast<double>(ps->ppfAverageBufferMe[1][i])) << i;
    }
    EXPECT_EQ(TovixAlgCoreCardioAveragingFree(ps), 0);
}
}  // namespace
