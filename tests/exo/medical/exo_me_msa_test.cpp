// The multi-sensor analysis container: its tabs, a grid placed on the
// mapping reaching the parameters and every result view, the window's
// reset request, its exo.ini text read back by a second container, and the
// order its parts are deleted in.
#include "exo/medical/exo_me_msa.h"

#include "app/widgets/tovix_widget.h"
#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/config.h"
#include "core/runtime/shared_field.h"
#include "exo/medical/exo_me_msa_fading.h"
#include "exo/medical/exo_me_msa_mapping.h"
#include "exo/medical/exo_me_msa_params.h"
#include "exo/medical/exo_me_msa_result.h"
#include "exo/medical/exo_me_msa_results_current.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QImage>
#include <QPen>
#include <QSpinBox>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Two ME channels and one ECG channel of 50 zero samples each.
class ExoMeMsaContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config = std::make_unique<ScopedConfigPath>(dir.path().toStdString() + "/");
        avg.fSampleRate = 1000.0f;
        avg.iNumMeChannels = 2;
        avg.iNumEcgChannels = 1;
        avg.iAveragedBufferLength = 50;
        for (auto& row : rows)
            row.assign(50, 0.0f);
        rowsMe = {rows[0].data(), rows[1].data()};
        rowsEcg = {rows[2].data()};
        avg.ppfAverageBufferMe = rowsMe.data();
        avg.ppfAverageBufferEcg = rowsEcg.data();
    }

    QTemporaryDir dir;
    std::unique_ptr<ScopedConfigPath> config;
    tTovixAlgCoreCardioAveraging avg{};
    std::vector<float> rows[3];
    std::vector<float*> rowsMe, rowsEcg;
};

TEST_F(ExoMeMsaContainerTest, TabsGridResetAndExoIniRoundTrip)
{
    auto msa = std::make_unique<TovixExoMeMsa>(&avg, nullptr);
    QStringList titles;
    for (int i = 0; i < msa->mpTabs->count(); ++i)
        titles << msa->mpTabs->tabText(i);
    EXPECT_EQ(titles.join('|').toStdString(), "Result|Mapping|Parameters|Averaging process");
    EXPECT_EQ(msa->mpTabs->widget(0), msa->mpResult);
    EXPECT_EQ(msa->mpTabs->widget(3), msa->mpFading);

    // A Z grid placed on the mapping reaches every result view.
    msa->mpMapping->createGrid(2, 10, 10, 2, 1);
    for (TovixExoMeMsaResultsCurrent* pView : {msa->mpResult->mp2D, msa->mpResult->mp3D, msa->mpResult->mpCam})
        EXPECT_TRUE(pView->mbAxisListed[2]) << pView->msMode.toStdString();

    // The window's "Reset" asks the averaging for a reset like the view's button.
    EXPECT_EQ(TovixAlgCoreFieldLoad(&avg.bReset), 0);
    msa->performFadingReset();
    EXPECT_EQ(TovixAlgCoreFieldLoad(&avg.bReset), 1);

    // The text is the parts' texts in order; a second container reads it back.
    const QString text = msa->generateIniText();
    EXPECT_EQ(text.toStdString(), (msa->mpParams->generateIniText() + msa->mpMapping->generateIniText() +
                                   msa->mpResult->generateIniText())
                                      .toStdString());
    EXPECT_TRUE(text.contains("mb3DVisualization = true\r\n"));
    writeFileBytes(dir.filePath("exo.ini").toStdString(), text.toStdString());
    msa.reset();  // views first, the parameters they read last (ASan sees misuse)
    TovixExoMeMsa again(&avg, nullptr);
    EXPECT_EQ(again.mpResult->generateIniText().toStdString(),
              text.mid(text.indexOf("mb3DVisualization")).toStdString());
}

// The mapping's place, turn and background reach the result views and the
// averaging view; routing a Z sensor to another channel moves its mark in
// the averaging view for the Z grid only.
TEST_F(ExoMeMsaContainerTest, MappingSignalsAndChannelRoutingReachTheViews)
{
    TovixExoMeMsa msa(&avg, nullptr);
    msa.mpParams->mpLiveBox->setChecked(true);
    TovixExoMeMsaFading* pFading = msa.mpFading;
    msa.mpMapping->createGrid(2, 40, 40, 3, 2);  // Z: sensors 0 .. 5
    msa.mpMapping->createGrid(0, 40, 40, 2, 1);  // X: sensors 0, 1
    TovixExoMeMsaResultsCurrent* p2D = msa.mpResult->mp2D;
    ASSERT_NE(p2D->mpMaps[2], nullptr);
    ASSERT_NE(msa.mpResult->mpCam->mpCamMap, nullptr);
    // Sensor n starts on channel n + 1: Z sensor 0 is marked on channel 1.
    ASSERT_NE(pFading->gridItem(2, 1), nullptr);
    EXPECT_EQ(pFading->gridItem(2, 1)->miSensor, 0);
    // No sensor routed: no marks, no small views.
    for (int v : {0, 2})
        for (auto* pHandler : msa.mpParams->handlers(v))
            pHandler->channelBox()->setValue(-1);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(pFading->gridItem(2, i), nullptr);
        EXPECT_FALSE(pFading->channelViewListed(i));
    }

    // Sensor 5 of Z to channel 1, sensor 0 of X to channel 0.
    msa.mpParams->handlers(2)[5]->channelBox()->setValue(1);
    msa.mpParams->handlers(0)[0]->channelBox()->setValue(0);
    TovixExoMeMsaFadingMappingGrid* pMark = pFading->gridItem(2, 1);
    ASSERT_NE(pMark, nullptr);
    EXPECT_EQ(pFading->gridItem(2, 0), nullptr);
    EXPECT_EQ(pMark->miSensor, 5);
    EXPECT_EQ(pMark->frame()->brush().color(), QColor(Qt::yellow));
    ASSERT_EQ(pMark->dots().size(), 6u);
    for (int k = 0; k < 6; ++k)
    {
        const QGraphicsEllipseItem* pDot = pMark->dots()[static_cast<size_t>(k)];
        EXPECT_EQ(pDot->brush().color(), k == 5 ? QColor(Qt::black) : QColor(0, 0, 0, 100)) << k;
        EXPECT_EQ(pDot->rect().width(), 35.0);
    }
    // Sensor 5 sits in column 2 of the upper row (rows count from the bottom).
    EXPECT_EQ(pMark->dots()[5]->rect().center(), QPointF(100, 20));
    EXPECT_EQ(pMark->minimumSize(), QSizeF(130, 90));
    ASSERT_NE(pFading->gridItem(0, 0), nullptr);
    EXPECT_EQ(pFading->gridItem(0, 0)->frame()->brush().color(), QColor(Qt::green));
    EXPECT_TRUE(pFading->channelViewListed(0));
    EXPECT_TRUE(pFading->channelViewListed(1));
    EXPECT_DOUBLE_EQ(pFading->channelView(1)->transform().m11(), 0.25);

    // Routing sensor 5 to channel 0 moves the mark; the X mark stays.
    msa.mpParams->handlers(2)[5]->channelBox()->setValue(0);
    EXPECT_EQ(pFading->gridItem(2, 1), nullptr);
    ASSERT_NE(pFading->gridItem(2, 0), nullptr);
    EXPECT_EQ(pFading->gridItem(2, 0)->miSensor, 5);
    ASSERT_NE(pFading->gridItem(0, 0), nullptr);
    EXPECT_FALSE(pFading->channelViewListed(1));

    // The Z grid's centre from the mapping places the marks and the maps.
    msa.mpMapping->mvGrids[2]->setPos(300, 200);
    msa.mpMapping->performNewGridPos(2);
    const int iX = msa.mpMapping->getGridCentreX(2), iY = msa.mpMapping->getGridCentreY(2);
    EXPECT_EQ(pFading->gridItem(2, 0)->pos(), QPointF(iX - 65, iY - 45));
    EXPECT_EQ(p2D->mpMaps[2]->pos(), QPointF(iX - (40 * 3 + 80) / 2 + 40, iY - 40));
    // A turn on the mapping turns the 2D map; the averaging view ignores it.
    msa.mpMapping->performNewAngle(2);
    EXPECT_DOUBLE_EQ(p2D->mpMaps[2]->rotation(), 15.0);
    EXPECT_DOUBLE_EQ(pFading->gridItem(2, 0)->rotation(), 0.0);

    // A new background picture reaches the 2D view and every small view.
    const QString png = dir.filePath(QStringLiteral("thorax.png"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    ASSERT_TRUE(picture.save(png));
    msa.mpParams->mpImageLoad->getNewFile(png);
    ASSERT_NE(p2D->mpBackgrounds[2], nullptr);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(pFading->channelBackground(i), nullptr);
        EXPECT_EQ(pFading->channelView(i)->size(), QSize(180, 180));
    }

    msa.mpTabs->setCurrentWidget(pFading);
    const QStringList faults = layoutFaultsAt(&msa, 1280, 960);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    pFading->grab().save(reviewPicture(QStringLiteral("exo_me_msa_fading_sensors.png")));

    // Removing the Z grid removes its marks and maps.
    msa.mpMapping->deleteGrids();
    EXPECT_EQ(pFading->gridItem(2, 0), nullptr);
    EXPECT_EQ(p2D->mpMaps[2], nullptr);
}
}  // namespace
