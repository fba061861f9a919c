// The space domain of the current-results views: flux maps and grid
// overlays per grid type behind the "Dimension" and "Grids" boxes, their
// places and turns from the mapping, the background picture, the arrow map
// of the Z grid, the maps following the replay, and the time plot's
// background lines for short beats and low rates.

#include "exo/medical/exo_me_msa_results_current.h"

#include "core/medsigpro/cardio_averaging.h"
#include "exo/medical/exo_me_msa_mapping.h"
#include "exo/medical/exo_me_msa_params.h"
#include "exo/medical/exo_me_msa_result_cam.h"
#include "exo/medical/exo_me_msa_result_xyc.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>
#include <QWheelEvent>

#include <qwt_plot_marker.h>

#include <memory>
#include <vector>

namespace
{
// An averaging struct of iNumMe channels of iLength samples; channel c
// holds the ramp c + i / iLength, so every time fraction has its own value.
struct SpaceDomainAveraging
{
    SpaceDomainAveraging(int iNumMe, int iLength, float fFs)
    {
        s.fSampleRate = fFs;
        s.iNumMeChannels = iNumMe;
        s.iNumEcgChannels = 1;
        s.iAveragedBufferLength = iLength;
        rows.assign(static_cast<size_t>(iNumMe + 1), std::vector<float>(static_cast<size_t>(iLength)));
        for (int c = 0; c <= iNumMe; ++c)
            for (int i = 0; i < iLength; ++i)
                rows[static_cast<size_t>(c)][static_cast<size_t>(i)] = static_cast<float>(c + double(i) / iLength);
        for (int c = 0; c < iNumMe; ++c)
            rowsMe.push_back(rows[static_cast<size_t>(c)].data());
        rowsEcg.push_back(rows.back().data());
        s.ppfAverageBufferMe = rowsMe.data();
        s.ppfAverageBufferEcg = rowsEcg.data();
    }
    tTovixAlgCoreCardioAveraging s{};
    std::vector<std::vector<float>> rows;
    std::vector<float*> rowsMe, rowsEcg;
};

class ExoMeMsaSpaceDomainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config = std::make_unique<ScopedConfigPath>(dir.path().toStdString() + "/");
        params = std::make_unique<TovixExoMeMsaParams>(&avg.s, nullptr);
        params->mpLiveBox->setChecked(true);  // the handlers read the averaging
    }
    void TearDown() override { params.reset(); }
    // A grid of nX x nY sensors of type v; sensor k reads channel k.
    void grid(TovixExoMeMsaResultsCurrent* pView, int iLX, int iLY, int nX, int nY, int v)
    {
        params->performNewGrid(iLX, iLY, nX, nY, v);
        const auto& handlers = params->handlers(v);
        for (size_t k = 0; k < handlers.size(); ++k)
            handlers[k]->channelBox()->setValue(static_cast<int>(k));
        params->performLiveDataUpdate();
        pView->performNewGrid(iLX, iLY, nX, nY, v);
    }
    static bool inScene(const QGraphicsItem* pItem, const QGraphicsScene* pScene)
    {
        return pItem != nullptr && pItem->scene() == pScene;
    }

    QTemporaryDir dir;
    std::unique_ptr<ScopedConfigPath> config;
    SpaceDomainAveraging avg{8, 64, 1000.0f};
    std::unique_ptr<TovixExoMeMsaParams> params;
};

TEST_F(ExoMeMsaSpaceDomainTest, FluxMapsFollowTheBoxesTheMappingAndTheReplay)
{
    TovixExoMeMsaResultsCurrent view(params.get(), nullptr, false, false, nullptr);
    ASSERT_EQ(view.miNumViews, 3);
    ASSERT_EQ(params->mpEcgDataHandler->getDataLength(), 64);
    grid(&view, 30, 20, 2, 2, 2);
    TovixExoMeMsaResultXYC* pZ = view.mpMaps[2];
    ASSERT_NE(pZ, nullptr);
    EXPECT_EQ(view.mpMaps[0], nullptr);
    // A new map waits for its box: enabled, unchecked, out of the scene.
    EXPECT_TRUE(view.mpDimension[2]->isEnabled());
    EXPECT_FALSE(view.mpDimension[2]->isChecked());
    EXPECT_FALSE(view.mpDimension[0]->isEnabled());
    EXPECT_FALSE(inScene(pZ, view.mpScenes[2]));
    EXPECT_EQ(pZ->minimumSize(), QSizeF(30 * 2 + 80, 20 * 2));
    EXPECT_EQ(pZ->zValue(), 1.0);
    EXPECT_EQ(view.mpOverlays[2]->zValue(), 2.0);

    view.resize(1280, 800);
    view.show();
    QTest::mouseClick(view.mpDimension[2], Qt::LeftButton);
    EXPECT_TRUE(inScene(pZ, view.mpScenes[2]));
    EXPECT_FALSE(inScene(view.mpOverlays[2], view.mpScenes[2]));
    EXPECT_TRUE(view.mpViews[2]->isVisible());
    EXPECT_FALSE(view.mpViews[0]->isVisible());
    QTest::mouseClick(view.mpGrids, Qt::LeftButton);
    EXPECT_TRUE(inScene(view.mpOverlays[2], view.mpScenes[2]));

    // The mapping's centre (200, 150): map at (200 - 140/2 + 40, 150 - 40/2),
    // overlay one pixel left and five up of it.
    view.performNewGridPos(200, 150, 2);
    EXPECT_EQ(pZ->pos(), QPointF(170, 130));
    EXPECT_EQ(view.mpOverlays[2]->pos(), QPointF(169, 125));
    view.performNewGridPos(10, 10, 0);  // no X map: nothing moves
    EXPECT_EQ(pZ->pos(), QPointF(170, 130));
    // Each angle signal is one more 15 degree turn (its value is not used).
    view.performNewAngle(15, 2);
    view.performNewAngle(99, 2);
    EXPECT_DOUBLE_EQ(pZ->rotation(), 30.0);
    EXPECT_DOUBLE_EQ(view.mpOverlays[2]->rotation(), 30.0);
    view.performNewAngle(15, 1);  // no Y map
    EXPECT_DOUBLE_EQ(pZ->rotation(), 30.0);

    // The map shows the replay position: (N/2 + pos) / N.
    view.mpStep->setValue(8);  // 8 samples at 1 kHz
    QTest::mouseClick(view.mpStepForward, Qt::LeftButton);
    EXPECT_FLOAT_EQ(pZ->plot()->data()->time(), (32.0f + 8.0f) / 64.0f);
    // Flat cells: sensor 3 (column 1, row 1) reads channel 3 at index
    // round(64 x 0.625) = 40.
    QTest::mouseClick(view.mpNone, Qt::LeftButton);
    EXPECT_NEAR(pZ->plot()->data()->value(1.0, 1.0), 3.0 + 40.0 / 64.0, 1e-6);
    QTest::mouseClick(view.mpStart, Qt::LeftButton);
    view.mpSpeed->setValue(20);  // 1000 x 20 / 28.5714... x 0.01 = 7 samples
    QTimerEvent tick(view.miTimerId);
    QCoreApplication::sendEvent(&view, &tick);
    EXPECT_NEAR(view.mdCurrentPos, 8.0 + 7.0, 1e-4);
    EXPECT_FLOAT_EQ(pZ->plot()->data()->time(), view.timeFraction());
    QTest::mouseClick(view.mpStop, Qt::LeftButton);

    // A background picture enters the shown view's scene under the map.
    const QString png = dir.filePath(QStringLiteral("thorax.png"));
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(png));
    params->mpImageLoad->getNewFile(png);
    view.performNewBackground();
    ASSERT_NE(view.mpBackgrounds[2], nullptr);
    EXPECT_TRUE(inScene(view.mpBackgrounds[2], view.mpScenes[2]));
    EXPECT_EQ(view.mpBackgrounds[2]->zValue(), 0.0);
    EXPECT_EQ(view.mpBackgrounds[2]->pixmap().size(), QSize(120, 90));
    EXPECT_FALSE(inScene(view.mpBackgrounds[0], view.mpScenes[0]));  // no X map shown
    QCoreApplication::processEvents();
    const QStringList faults = layoutFaultsAt(&view, 1280, 800);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    view.grab().save(reviewPicture(QStringLiteral("exo_me_msa_space_domain_1d.png")));

    // Unchecking takes everything out of the scene and hides the view.
    QTest::mouseClick(view.mpDimension[2], Qt::LeftButton);
    EXPECT_FALSE(view.mpViews[2]->isVisible());
    EXPECT_FALSE(inScene(pZ, view.mpScenes[2]));
    EXPECT_FALSE(inScene(view.mpOverlays[2], view.mpScenes[2]));
    EXPECT_FALSE(inScene(view.mpBackgrounds[2], view.mpScenes[2]));

    // A second Z grid replaces the map and stops the replay; it waits for
    // its box again.  A grid without sensors removes the map.
    QTest::mouseClick(view.mpDimension[2], Qt::LeftButton);
    QTest::mouseClick(view.mpStart, Qt::LeftButton);
    grid(&view, 40, 40, 2, 1, 2);
    EXPECT_FALSE(view.mbReplayRunning);
    ASSERT_NE(view.mpMaps[2], nullptr);
    EXPECT_EQ(view.mpMaps[2]->minimumSize(), QSizeF(40 * 2 + 80, 40));
    EXPECT_TRUE(view.mpDimension[2]->isEnabled());
    EXPECT_FALSE(view.mpDimension[2]->isChecked());
    EXPECT_FALSE(view.mpViews[2]->isVisible());
    view.performNewGrid(-1, -1, 0, 0, 2);
    EXPECT_EQ(view.mpMaps[2], nullptr);
    EXPECT_EQ(view.mpOverlays[2], nullptr);
    EXPECT_FALSE(view.mpDimension[2]->isEnabled());
}

TEST_F(ExoMeMsaSpaceDomainTest, WheelScalesEveryViewAndTheZoomOnce)
{
    TovixExoMeMsaResultsCurrent view(params.get(), nullptr, false, false, nullptr);
    for (QGraphicsView* p : view.mvViews)
        ASSERT_DOUBLE_EQ(p->transform().m11(), 1.0);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &wheel);
    ASSERT_EQ(view.mvViews.size(), 3u);
    for (QGraphicsView* p : view.mvViews)
        EXPECT_DOUBLE_EQ(p->transform().m11(), 1.15);
    EXPECT_DOUBLE_EQ(view.mdZoomFactor, 1.15);
    // The three views scroll together.
    view.resize(1280, 800);
    view.show();
    for (QGraphicsView* p : view.mvViews)
    {
        p->setSceneRect(0, 0, 4000, 4000);
        p->show();
    }
    QCoreApplication::processEvents();
    view.mvViews[1]->horizontalScrollBar()->setValue(37);
    EXPECT_EQ(view.mvViews[0]->horizontalScrollBar()->value(), 37);
    EXPECT_EQ(view.mvViews[2]->horizontalScrollBar()->value(), 37);
}

TEST_F(ExoMeMsaSpaceDomainTest, ArrowMapOfTheZGridOnly)
{
    TovixExoMeMsaResultsCurrent view(params.get(), nullptr, false, true, nullptr);
    EXPECT_EQ(view.miNumViews, 0);
    grid(&view, 30, 30, 3, 2, 0);  // an X grid: no arrows
    EXPECT_EQ(view.mpCamMap, nullptr);
    EXPECT_EQ(view.mpMaps[0], nullptr);
    view.mpFactor->setValue(2);
    grid(&view, 30, 30, 4, 2, 2);
    TovixExoMeMsaResultCAM* pCam = view.mpCamMap;
    ASSERT_NE(pCam, nullptr);
    ASSERT_EQ(view.mvViews.size(), 1u);
    EXPECT_EQ(view.mvViews[0], view.mpCamView);
    EXPECT_EQ(view.mpSplitter->indexOf(view.mpCamView), 0);
    EXPECT_FALSE(view.mpCamView->isInteractive());
    // Factor 2: (4 - 1) + (4 - 2) x 1 = 5 columns, (2 - 1) + 0 = 1 row.
    EXPECT_EQ(pCam->mvArrows.size(), 5u);
    // The spin boxes drive the map.
    view.mpFactor->setValue(1);
    EXPECT_EQ(pCam->mvArrows.size(), 3u);
    view.mpArrowLength->setValue(3.5);
    EXPECT_DOUBLE_EQ(pCam->mdArrowLength, 3.5);
    view.performNewGridPos(100, 100, 2);
    EXPECT_EQ(pCam->mpMapGroup->pos(), QPointF(100 - 45, 100 + 15));
    // The replay redraws it at the view's time fraction.
    view.mpStep->setValue(5);
    QTest::mouseClick(view.mpStepForward, Qt::LeftButton);
    EXPECT_FLOAT_EQ(pCam->mfTime, view.timeFraction());
    EXPECT_FLOAT_EQ(pCam->mfTime, (32.0f + 5.0f) / 64.0f);
    // The angle does not apply; a new Z grid replaces the map and its view.
    view.performNewAngle(15, 2);
    grid(&view, 30, 30, 3, 3, 2);
    ASSERT_NE(view.mpCamMap, nullptr);
    EXPECT_EQ(view.mvViews.size(), 1u);
    EXPECT_EQ(view.mpSplitter->count(), 1);
    EXPECT_EQ(view.mpCamMap->mvArrows.size(), 4u);
    view.resize(1280, 800);
    view.show();
    QCoreApplication::processEvents();
    view.grab().save(reviewPicture(QStringLiteral("exo_me_msa_space_domain_cam.png")));
}

TEST_F(ExoMeMsaSpaceDomainTest, ThreeDimensionalViewIgnoresTheSpaceSignals)
{
    TovixExoMeMsaResultsCurrent view(params.get(), nullptr, true, false, nullptr);
    grid(&view, 30, 30, 2, 2, 2);
    view.performNewGridPos(100, 100, 2);
    view.performNewAngle(15, 2);
    view.performNewBackground();
    for (int v = 0; v < 3; ++v)
    {
        EXPECT_EQ(view.mpMaps[v], nullptr);
        EXPECT_EQ(view.mpBackgrounds[v], nullptr);
    }
    EXPECT_EQ(view.mpCamMap, nullptr);
    EXPECT_TRUE(view.mvViews.empty());
    EXPECT_EQ(view.mpAxis->count(), 1);  // the time domain still lists the grid
    const QStringList faults = layoutFaultsAt(&view, 1280, 800);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// Background lines of the time plot end for every rate and length: one
// every 0.2 s (at least one sample apart) inside -N/2 .. N/2.
TEST(ExoMeMsaTimePlotLines, ShortBeatsAndLowRatesReturn)
{
    const struct
    {
        float fFs;
        int iLength;
        int iVertical;  // lines expected
    } cases[] = {
        {1.0f, 10, 9},      // step 1 sample: 0, +-1 .. +-4, -5 lies on the edge
        {1000.0f, 64, 1},   // step 200: only the 0 line
        {10.0f, 100, 49},   // step 2: -48 .. 48
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.iLength);
        QTemporaryDir dir;
        ScopedConfigPath config(dir.path().toStdString() + "/");
        SpaceDomainAveraging avg(1, c.iLength, c.fFs);
        TovixExoMeMsaParams params(&avg.s, nullptr);
        params.mpLiveBox->setChecked(true);
        ASSERT_EQ(params.mpEcgDataHandler->getDataLength(), c.iLength);
        TovixExoMeMsaResultsCurrent view(&params, nullptr, false, false, nullptr);
        EXPECT_EQ(static_cast<int>(view.mvVerticalLines.size()), c.iVertical);
        EXPECT_GT(view.mvHorizontalLines.size(), 0u);
        EXPECT_LE(view.mvHorizontalLines.size(), 11u);
        for (const QwtPlotMarker* p : view.mvVerticalLines)
        {
            EXPECT_GT(p->xValue(), -(c.iLength / 2));
            EXPECT_LT(p->xValue(), c.iLength / 2);
        }
    }
}
}  // namespace
