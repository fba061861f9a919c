// The mapping tab: the grid dialog in pixels and centimetres, its refusals,
// the raster steps, the signals, the grid centre through exo.ini and the
// rotation steps.

#include "exo/medical/exo_me_msa_mapping.h"
#include "exo/medical/exo_me_msa_params.h"

#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/config.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

namespace
{
class ExoMeMsaMappingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config = std::make_unique<ScopedConfigPath>(dir.path().toStdString() + "/");
        avg.iNumMeChannels = 4;
        avg.iNumEcgChannels = 1;
        avg.iAveragedBufferLength = 100;
        params = std::make_unique<TovixExoMeMsaParams>(&avg, nullptr);
        mapping = std::make_unique<TovixExoMeMsaMapping>(&avg, nullptr, params.get());
        QObject::connect(params.get(), &TovixExoMeMsaParams::newBackgroundImage, mapping.get(),
                         &TovixExoMeMsaMapping::performNewBackground);
        QObject::connect(mapping.get(), &TovixExoMeMsaMapping::newGrid, params.get(),
                         &TovixExoMeMsaParams::performNewGrid);
    }
    void TearDown() override
    {
        mapping.reset();
        params.reset();
    }
    void loadPicture(int w, int h)
    {
        const QString name = dir.filePath(QStringLiteral("thorax_%1x%2.png").arg(w).arg(h));
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        ASSERT_TRUE(image.save(name));
        params->mpImageLoad->setEditText(name);
    }
    // Opens "Set grid", types the four fields and clicks an "Add" button.
    void addGrid(int iGridType, const char* pcDx, const char* pcDy, const char* pcNx, const char* pcNy)
    {
        QTest::mouseClick(mapping->mpSetButton, Qt::LeftButton);
        ASSERT_NE(mapping->mpDialog, nullptr);
        const char* const apc[4] = {pcDx, pcDy, pcNx, pcNy};
        for (int i = 0; i < 4; ++i)
            mapping->mapFields[i]->setText(QString::fromLatin1(apc[i]));
        QTest::mouseClick(mapping->mapAddButtons[iGridType], Qt::LeftButton);
    }

    QTemporaryDir dir;
    std::unique_ptr<ScopedConfigPath> config;
    tTovixAlgCoreCardioAveraging avg{};
    std::unique_ptr<TovixExoMeMsaParams> params;
    std::unique_ptr<TovixExoMeMsaMapping> mapping;
};

// Pixels: the dialog's defaults "100", "100", "2", "2"; centimetres: "7"
// becomes 104 pixels.  The new grid announces itself (newGrid, then its
// centre), the parameters build one handler per sensor.
TEST_F(ExoMeMsaMappingTest, GridDialogInPixelsAndCentimetres)
{
    QSignalSpy grids(mapping.get(), &TovixExoMeMsaMapping::newGrid);
    QSignalSpy positions(mapping.get(), &TovixExoMeMsaMapping::newGridPos);
    QTest::mouseClick(mapping->mpSetButton, Qt::LeftButton);
    ASSERT_NE(mapping->mpDialog, nullptr);
    EXPECT_EQ(mapping->mpDialog->windowTitle(), "Choose grid");
    EXPECT_EQ(mapping->mapFields[0]->text(), "100");
    EXPECT_EQ(mapping->mapFields[3]->text(), "2");
    QTest::mouseClick(mapping->mapAddButtons[0], Qt::LeftButton);
    EXPECT_EQ(mapping->mpDialog, nullptr);
    ASSERT_EQ(grids.count(), 1);
    EXPECT_EQ(grids.at(0), (QList<QVariant>{100, 100, 2, 2, 0}));
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(positions.at(0), (QList<QVariant>{105, 105, 0}));  // item 210 x 210 at (0, 0)
    EXPECT_EQ(params->handlers(0).size(), 4u);

    QTest::mouseClick(mapping->mpCentimeterBox, Qt::LeftButton);
    EXPECT_FALSE(mapping->mpPixelBox->isChecked());
    QTest::mouseClick(mapping->mpCentimeterBox, Qt::LeftButton);  // the checked one stays checked
    EXPECT_TRUE(mapping->mpCentimeterBox->isChecked());
    QTest::mouseClick(mapping->mpSetButton, Qt::LeftButton);
    ASSERT_NE(mapping->mpDialog, nullptr);
    EXPECT_EQ(mapping->mapFields[0]->text(), "7");
    EXPECT_TRUE(mapping->mpDialog->findChildren<QLabel*>().first()->text().contains("[cm]"));
    mapping->mapFields[2]->setText("3");
    QTest::mouseClick(mapping->mapAddButtons[2], Qt::LeftButton);
    ASSERT_EQ(grids.count(), 2);
    EXPECT_EQ(grids.at(1), (QList<QVariant>{104, 104, 3, 2, 2}));
    EXPECT_EQ(params->handlers(2).size(), 6u);
    EXPECT_EQ(mapping->getGridDistanceX(2), 104);
}

// Spacing below 1 pixel (also text that is no number) and counts outside
// 1..64 are refused with a message in the window, which stays open.
TEST_F(ExoMeMsaMappingTest, GridDialogRefusesSpacingAndCounts)
{
    QSignalSpy grids(mapping.get(), &TovixExoMeMsaMapping::newGrid);
    struct Case
    {
        const char *dx, *dy, *nx, *ny;
        bool ok;
    };
    const Case cases[] = {{"abc", "100", "2", "2", false}, {"100", "0", "2", "2", false},
                          {"100", "100", "0", "2", false}, {"100", "100", "2", "65", false},
                          {"100", "100", "1000", "1000", false}, {"1", "1", "64", "1", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.dx) + " " + c.dy + " " + c.nx + " " + c.ny);
        const int before = grids.count();
        addGrid(1, c.dx, c.dy, c.nx, c.ny);
        EXPECT_EQ(grids.count(), before + (c.ok ? 1 : 0));
        if (!c.ok)
        {
            ASSERT_NE(mapping->mpDialog, nullptr);
            EXPECT_FALSE(mapping->mpDialogMessage->text().isEmpty());
        }
    }
    EXPECT_EQ(params->handlers(1).size(), 64u);
}

// 720 x 540 gives raster steps 65 and 45; a picture narrower than 50 pixels
// keeps the previous step.  The labels follow the unit.
TEST_F(ExoMeMsaMappingTest, RasterSteps)
{
    EXPECT_EQ(mapping->mpRasterGroup, nullptr);  // no picture, no raster
    loadPicture(720, 540);
    ASSERT_NE(mapping->mpRasterGroup, nullptr);
    EXPECT_EQ(mapping->miRasterStepX, 65);
    EXPECT_EQ(mapping->miRasterStepY, 45);
    EXPECT_EQ(mapping->miRasterWidth, 720);
    auto texts = [&]() {
        QStringList t;
        for (QGraphicsItem* p : mapping->mpRasterGroup->childItems())
            if (auto* s = dynamic_cast<QGraphicsSimpleTextItem*>(p))
                t << s->text();
        return t;
    };
    EXPECT_TRUE(texts().contains("650"));
    EXPECT_TRUE(texts().contains("Distance in Pixel"));
    QTest::mouseClick(mapping->mpCentimeterBox, Qt::LeftButton);
    EXPECT_TRUE(texts().contains("43"));  // qRound(650 x 0.066667)
    EXPECT_TRUE(texts().contains("Distance in cm"));
    loadPicture(40, 300);
    EXPECT_EQ(mapping->miRasterStepX, 65);
    EXPECT_EQ(mapping->miRasterStepY, 25);
    // "Raster in front" swaps the stacking.
    QTest::mouseClick(mapping->mpFrontBox, Qt::LeftButton);
    EXPECT_EQ(mapping->mpRasterGroup->zValue(), 1.0);
    EXPECT_EQ(mapping->mpBackgroundItem->zValue(), 0.0);
}

// A 4 x 2 grid spaced 100 pixels keeps its centre (truncated) through the
// written text and a new mapping reading it; exo.ini distances of 0 read as
// 10; counts over 64 are refused with a message.
TEST_F(ExoMeMsaMappingTest, GridCentreRoundTripAndExoIniKeys)
{
    mapping->createGrid(0, 100, 100, 4, 2);
    mapping->mvGrids[0]->setPos(37.6, 51.2);
    mapping->createGrid(2, 30, 40, 2, 3);
    mapping->mvGrids[2]->setPos(300, 200);
    EXPECT_EQ(mapping->getGridCentreX(0), 242);  // 37.6 + 205
    EXPECT_EQ(mapping->getGridCentreY(0), 156);  // 51.2 + 105
    const QString text = mapping->generateIniText();
    EXPECT_EQ(text.toStdString(), "iXNumSensorX = 4\r\niXNumSensorY = 2\r\niXDistanceX  = 100\r\n"
                                  "iXDistanceY  = 100\r\niXPosX       = 242\r\niXPosY       = 156\r\n\r\n"
                                  "iZNumSensorX = 2\r\niZNumSensorY = 3\r\niZDistanceX  = 30\r\n"
                                  "iZDistanceY  = 40\r\niZPosX       = 335\r\niZPosY       = 265\r\n\r\n");
    writeFileBytes(dir.filePath("exo.ini").toStdString(), text.toStdString());
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("exo.ini");
    ASSERT_NE(psList, nullptr);
    TovixExoMeMsaMapping again(&avg, nullptr, params.get());
    QSignalSpy positions(&again, &TovixExoMeMsaMapping::newGridPos);
    again.readGridSettings(psList);
    TovixAlgCoreConfigFree(psList);
    EXPECT_EQ(again.generateIniText().toStdString(), text.toStdString());
    EXPECT_TRUE(positions.contains(QList<QVariant>{242, 156, 0}));

    writeFileBytes(dir.filePath("exo.ini").toStdString(),
                   "iZNumSensorX = 4\r\niZNumSensorY = 3\r\niZDistanceX = 0\r\niZDistanceY = -5\r\n"
                   "iZPosX = 200\r\niZPosY = 150\r\niYNumSensorX = 65\r\niYNumSensorY = 2\r\n");
    psList = TovixAlgCoreConfigLoad("exo.ini");
    TovixExoMeMsaMapping third(&avg, nullptr, params.get());
    QSignalSpy grids(&third, &TovixExoMeMsaMapping::newGrid);
    QSignalSpy thirdPositions(&third, &TovixExoMeMsaMapping::newGridPos);
    MessageCapture messages;
    third.readGridSettings(psList);
    TovixAlgCoreConfigFree(psList);
    ASSERT_EQ(grids.count(), 1);
    EXPECT_EQ(grids.at(0), (QList<QVariant>{10, 10, 4, 3, 2}));
    EXPECT_EQ(thirdPositions.last(), (QList<QVariant>{200, 150, 2}));
    EXPECT_EQ(third.mvGrids[1], nullptr);
    EXPECT_TRUE(messages.contains("65 x 2", 2)) << messages.dump();
}

// Right-clicking the Y grid twice and the X grid once emits newAngle 15, 30,
// 45; a release announces the position; "Remove grid" with only the Z grid
// emits one removal; deleteGrids emits four.
TEST_F(ExoMeMsaMappingTest, AnglesAndRemoval)
{
    mapping->createGrid(0, 100, 100, 2, 2);
    mapping->createGrid(1, 100, 100, 2, 2);
    QSignalSpy angles(mapping.get(), &TovixExoMeMsaMapping::newAngle);
    QSignalSpy positions(mapping.get(), &TovixExoMeMsaMapping::newGridPos);
    auto press = [&](int t) {
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setButton(Qt::RightButton);
        event.setButtons(Qt::RightButton);
        mapping->mpScene->sendEvent(mapping->mvGrids[static_cast<size_t>(t)], &event);
        QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
        release.setButton(Qt::RightButton);
        mapping->mpScene->sendEvent(mapping->mvGrids[static_cast<size_t>(t)], &release);
    };
    press(1);
    press(1);
    press(0);
    ASSERT_EQ(angles.count(), 3);
    EXPECT_EQ(angles.at(0), (QList<QVariant>{15, 1}));
    EXPECT_EQ(angles.at(1), (QList<QVariant>{30, 1}));
    EXPECT_EQ(angles.at(2), (QList<QVariant>{45, 0}));
    EXPECT_EQ(mapping->mvGrids[1]->rotation(), 30.0);
    EXPECT_EQ(positions.count(), 3);

    QSignalSpy grids(mapping.get(), &TovixExoMeMsaMapping::newGrid);
    QTest::mouseClick(mapping->mpRemoveButton, Qt::LeftButton);
    EXPECT_EQ(grids.count(), 2);
    mapping->createGrid(2, 50, 50, 3, 3);
    grids.clear();
    QTest::mouseClick(mapping->mpRemoveButton, Qt::LeftButton);
    ASSERT_EQ(grids.count(), 1);
    EXPECT_EQ(grids.at(0), (QList<QVariant>{-1, -1, 0, 0, 2}));
    EXPECT_TRUE(params->handlers(2).empty());
    grids.clear();
    mapping->deleteGrids();
    EXPECT_EQ(grids.count(), 4);
}

}  // namespace

namespace
{
// The parameters tab with grids of handlers and the mapping tab over a
// picture with two grids: nothing clipped or overlapping at two sizes;
// review pictures.
TEST_F(ExoMeMsaMappingTest, TabsLayout)
{
    loadPicture(720, 540);
    mapping->createGrid(2, 60, 60, 4, 3);
    mapping->createGrid(0, 40, 40, 2, 2);
    mapping->mvGrids[0]->setPos(400, 300);
    for (const QSize& size : {QSize(1000, 800), QSize(1400, 1000)})
    {
        EXPECT_EQ(layoutFaultsAt(params.get(), size.width(), size.height()).join("\n").toStdString(), "");
        EXPECT_EQ(layoutFaultsAt(mapping.get(), size.width(), size.height()).join("\n").toStdString(), "");
    }
    params->grab().save(reviewPicture(QStringLiteral("exo_me_msa_params.png")));
    mapping->grab().save(reviewPicture(QStringLiteral("exo_me_msa_mapping.png")));
    QTest::mouseClick(mapping->mpSetButton, Qt::LeftButton);
    ASSERT_NE(mapping->mpDialog, nullptr);
    EXPECT_EQ(layoutFaultsAt(mapping->mpDialog, mapping->mpDialog->width(), mapping->mpDialog->height()).join("\n").toStdString(), "");
    mapping->mpDialog->grab().save(reviewPicture(QStringLiteral("exo_me_msa_grid_window.png")));
}

// File names cannot add keys or cut lines of exo.ini: '"', '%' and line
// breaks are written as '_'; the ECG file name stays the one written.
TEST_F(ExoMeMsaMappingTest, HostileFileNames)
{
    params->mpImageLoad->setEditText(QStringLiteral("a\"b%c\r\nFilenameECG = \"/evil\""));
    params->mpEcgDataHandler->fileBox()->setEditText(QStringLiteral("/data/ecg.tvb"));
    const QString text = params->generateIniText();
    EXPECT_EQ(text.count("\r\n"), 11) << text.toStdString();  // 8 lines and blank ones, nothing added
    writeFileBytes(dir.filePath("exo.ini").toStdString(), text.toStdString());
    TovixExoMeMsaParams again(&avg, nullptr);
    EXPECT_EQ(again.mpEcgDataHandler->getFileName(), QStringLiteral("/data/ecg.tvb"));
    EXPECT_FALSE(again.mpImageLoad->currentText().contains('%'));
}
}  // namespace
