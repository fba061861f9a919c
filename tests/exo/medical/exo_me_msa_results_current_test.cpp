// The current-results views' part of exo.ini: the exact text of each mode,
// the round trip through the INI reader, and values outside the controls'
// ranges.

#include "exo/medical/exo_me_msa_results_current.h"

#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/config.h"
#include "core/runtime/message.h"
#include "exo/medical/exo_me_msa_params.h"
#include "layout_checks.h"
#include "test_support_gui.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimerEvent>
#include <QWheelEvent>

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_shapeitem.h>

#include <memory>
#include <vector>
#include <string>

namespace
{
class ExoMeMsaResultsIniTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        config = std::make_unique<ScopedConfigPath>(dir.path().toStdString() + "/");
    }
    // Writes the text as exo.ini and reads the view's keys back.
    int readBack(const std::string& text, const char* pcMode, TovixExoMeMsaResultsSettings* ps)
    {
        writeFileBytes(dir.filePath("exo.ini").toStdString(), text);
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("exo.ini");
        EXPECT_NE(psList, nullptr);
        const int iClamped = exoMeMsaReadResultsSettings(psList, pcMode, ps);
        TovixAlgCoreConfigFree(psList);
        return iClamped;
    }

    QTemporaryDir dir;
    std::unique_ptr<ScopedConfigPath> config;
};

TEST_F(ExoMeMsaResultsIniTest, TextOfEachModeAndRoundTrip)
{
    TovixExoMeMsaResultsSettings s;
    EXPECT_EQ(exoMeMsaResultsIniText(&s, "1D", false).toStdString(),
              "1D Start time  = -100   % ms\r\n"
              "1D Stop time   = 100   % ms\r\n"
              "1D Speed       = 1   % x0.01 realtime\r\n"
              "1D Step        = 1   % ms\r\n"
              "1D Zoomfactor  = 1\r\n"
              "1D ME reference channel  = 1\r\n"
              "\r\n");

    s.iStartTime = -250;
    s.iStopTime = 333;
    s.iSpeed = 40;
    s.iStep = 7;
    s.fZoomFactor = 1.3225f;  // two wheel steps of 1.15
    s.iReferenceSensor = 12;
    s.dArrowLength = 2.37;
    s.iInterpolationFactor = 3;
    s.iAdditionalFactor = 5;
    const std::string cam = exoMeMsaResultsIniText(&s, "CAM", true).toStdString();
    EXPECT_EQ(cam, "CAM Start time  = -250   % ms\r\n"
                   "CAM Stop time   = 333   % ms\r\n"
                   "CAM Speed       = 40   % x0.01 realtime\r\n"
                   "CAM Step        = 7   % ms\r\n"
                   "CAM Zoomfactor  = 1.3225\r\n"
                   "CAM ME reference channel  = 12\r\n"
                   "\r\n"
                   "CAM Arrow length                                 = 2.37\r\n"
                   "CAM Interpolation factor                         = 3\r\n"
                   "CAM Interpolation additional factor (background) = 5\r\n"
                   "\r\n");

    // The three views share one exo.ini: each reads only its own prefix.
    s.iStartTime = -10;
    const std::string threeD = exoMeMsaResultsIniText(&s, "3D", false).toStdString();
    TovixExoMeMsaResultsSettings r;
    EXPECT_EQ(readBack(cam + threeD, "CAM", &r), 0);
    EXPECT_EQ(exoMeMsaResultsIniText(&r, "CAM", true).toStdString(), cam);
    EXPECT_EQ(readBack(cam + threeD, "3D", &r), 0);
    EXPECT_EQ(r.iStartTime, -10);
    EXPECT_EQ(exoMeMsaResultsIniText(&r, "3D", false).toStdString(), threeD);
    // A view whose keys are missing keeps every default.
    EXPECT_EQ(readBack(cam + threeD, "1D", &r), 0);
    const TovixExoMeMsaResultsSettings defaults;
    EXPECT_EQ(exoMeMsaResultsIniText(&r, "1D", true).toStdString(),
              exoMeMsaResultsIniText(&defaults, "1D", true).toStdString());
}

TEST_F(ExoMeMsaResultsIniTest, ValuesOutsideTheControlsAreBroughtIn)
{
    TovixExoMeMsaResultsSettings r;
    MessageCapture messages;
    const int iClamped = readBack("CAMSpeed = -3\r\nCAMStep = -1\r\nCAMZoomfactor = 0\r\n"
                                  "CAMMEreferencechannel = 101\r\nCAMArrowlength = 0\r\n"
                                  "CAMInterpolationfactor = 9\r\nCAMInterpolationadditionalfactor(background) = 0\r\n"
                                  "CAMStarttime = garbage\r\n",
                                  "CAM", &r);
    // Seven values brought in, and the number that is none refused.
    EXPECT_EQ(iClamped, 8) << messages.dump();
    EXPECT_EQ(r.iSpeed, 0);
    EXPECT_EQ(r.iStep, 0);
    EXPECT_GT(r.fZoomFactor, 0.0f);
    EXPECT_EQ(r.iReferenceSensor, 100);
    EXPECT_DOUBLE_EQ(r.dArrowLength, 0.01);
    EXPECT_EQ(r.iInterpolationFactor, 5);
    EXPECT_EQ(r.iAdditionalFactor, 1);
    // A number that cannot be parsed is refused with an error; the default
    // stays.
    EXPECT_EQ(r.iStartTime, TovixExoMeMsaResultsSettings().iStartTime);
    EXPECT_TRUE(messages.contains("CAMStarttime", TOVIX_MESSAGE_ERROR)) << messages.dump();
    EXPECT_TRUE(messages.contains("CAMMEreferencechannel = 101")) << messages.dump();

    // A negative zoom would mirror the views.
    readBack("1DZoomfactor = -2.5\r\n", "1D", &r);
    EXPECT_GT(r.fZoomFactor, 0.0f);
}

class ExoMeMsaResultsViewTest : public ExoMeMsaResultsIniTest
{
protected:
    void SetUp() override
    {
        ExoMeMsaResultsIniTest::SetUp();
        avg.iNumMeChannels = 4;
        avg.iNumEcgChannels = 1;
        avg.iAveragedBufferLength = 100;
        params = std::make_unique<TovixExoMeMsaParams>(&avg, nullptr);
        params->mfFileSampleRate = 1000.0f;
    }
    void TearDown() override { params.reset(); }
    void tick(TovixExoMeMsaResultsCurrent* pView)
    {
        QTimerEvent event(pView->miTimerId);
        QCoreApplication::sendEvent(pView, &event);
    }

    tTovixAlgCoreCardioAveraging avg{};
    std::unique_ptr<TovixExoMeMsaParams> params;
};

TEST_F(ExoMeMsaResultsViewTest, ReplayButtonsTimerAndActiveRange)
{
    TovixExoMeMsaResultsCurrent view(params.get(), nullptr, false, false, nullptr);
    const int iN = params->mpEcgDataHandler->getDataLength();
    ASSERT_GT(iN, 400);
    QSignalSpy positions(&view, &TovixExoMeMsaResultsCurrent::newPosition);
    view.mpStep->setValue(30);  // 30 samples at 1 kHz
    QTest::mouseClick(view.mpStepForward, Qt::LeftButton);
    QTest::mouseClick(view.mpStepForward, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.mdCurrentPos, 60.0);
    EXPECT_DOUBLE_EQ(view.mpMarker->xValue(), 60.0);
    // The ECG curve holds the beat on i - N/2; the band covers -100 .. 100
    // samples (+-100 ms at 1 kHz).
    ASSERT_EQ(static_cast<int>(view.mpEcgCurve->dataSize()), iN);
    EXPECT_DOUBLE_EQ(view.mpEcgCurve->sample(0).x(), -(iN / 2));
    EXPECT_DOUBLE_EQ(view.mpActiveRange->boundingRect().left(), -100.0);
    EXPECT_DOUBLE_EQ(view.mpActiveRange->boundingRect().right(), 100.0);
    EXPECT_FLOAT_EQ(positions.last().at(0).toFloat(), float((iN / 2 + 60.0) / iN));
    // Past the stop (100 ms) the replay wraps back to the start of the range.
    QTest::mouseClick(view.mpStepForward, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.mdCurrentPos, 90.0);
    QTest::mouseClick(view.mpStepForward, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.mdCurrentPos, -100.0);
    // With the start before the beat it wraps to the beat's first sample,
    // and a step back never leaves the beat.  The time boxes hold -D .. D,
    // D the record's length in ms (N samples at 1 kHz).
    view.mpStartTime->setValue(-5000);
    EXPECT_EQ(view.mpStartTime->value(), -iN);
    EXPECT_EQ(view.mpStopTime->maximum(), iN);
    EXPECT_EQ(view.mpStep->maximum(), iN);
    EXPECT_EQ(view.mpSpeed->maximum(), iN);
    view.mpStopTime->setValue(0);
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(view.mpStepForward, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.mdCurrentPos, -(iN / 2));
    QTest::mouseClick(view.mpStepBackward, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.mdCurrentPos, -(iN / 2));
    EXPECT_DOUBLE_EQ(view.mpActiveRange->boundingRect().left(), double(-iN));
    view.mpStartTime->setValue(-100);
    view.mpStopTime->setValue(100);
    QTest::mouseClick(view.mpStepBackward, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(view.mdCurrentPos, -100.0);

    // Timer ticks: 1000 x 100 / 28.5714... x 0.01 = 35 samples each.
    view.mpSpeed->setValue(100);
    tick(&view);  // not running: ignored
    EXPECT_DOUBLE_EQ(view.mdCurrentPos, -100.0);
    QTest::mouseClick(view.mpStart, Qt::LeftButton);
    ASSERT_TRUE(view.mbReplayRunning);
    tick(&view);
    tick(&view);
    EXPECT_NEAR(view.mdCurrentPos, -30.0, 1e-4);  // single-precision tick
    QTest::mouseClick(view.mpStart, Qt::LeftButton);  // start while running: back to 0
    EXPECT_DOUBLE_EQ(view.mdCurrentPos, 0.0);
    EXPECT_TRUE(view.mbReplayRunning);
    QTest::mouseClick(view.mpStop, Qt::LeftButton);
    EXPECT_FALSE(view.mbReplayRunning);
    tick(&view);
    EXPECT_DOUBLE_EQ(view.mdCurrentPos, 0.0);
}

TEST_F(ExoMeMsaResultsViewTest, ControlsZoomSnapshotAndExoIni)
{
    writeFileBytes(dir.filePath("exo.ini").toStdString(),
                   "1DStarttime = -40\r\n1DStoptime = 250\r\n1DSpeed = 20\r\n1DStep = 5\r\n"
                   "1DZoomfactor = 2\r\n1DMEreferencechannel = 7\r\n");
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("exo.ini");
    ASSERT_NE(psList, nullptr);
    TovixExoMeMsaResultsCurrent view(params.get(), nullptr, false, false, psList);
    TovixAlgCoreConfigFree(psList);
    EXPECT_EQ(view.mpStartTime->value(), -40);
    EXPECT_EQ(view.mpStopTime->value(), 250);
    EXPECT_EQ(view.mpSpeed->value(), 20);
    EXPECT_EQ(view.mpStep->value(), 5);
    EXPECT_EQ(view.mpReference->value(), 7);
    EXPECT_DOUBLE_EQ(view.mdZoomFactor, 2.0);

    // The two interpolation boxes act as an exclusive pair that is never off.
    EXPECT_EQ(view.miInterpolation, 1);
    QTest::mouseClick(view.mpNone, Qt::LeftButton);
    EXPECT_EQ(view.miInterpolation, 0);
    EXPECT_FALSE(view.mpBiLinear->isChecked());
    QTest::mouseClick(view.mpNone, Qt::LeftButton);
    EXPECT_TRUE(view.mpNone->isChecked());
    EXPECT_EQ(view.miInterpolation, 0);
    QTest::mouseClick(view.mpBiLinear, Qt::LeftButton);
    EXPECT_EQ(view.miInterpolation, 1);
    EXPECT_FALSE(view.mpNone->isChecked());

    // One wheel step in, one out: the zoom comes back to 2.
    for (int iDelta : {120, -120})
    {
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, iDelta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
    }
    EXPECT_NEAR(view.mdZoomFactor, 2.0, 1e-15);

    view.resize(900, 600);
    QSignalSpy results(&view, &TovixExoMeMsaResultsCurrent::newResult);
    QTest::mouseClick(view.mpSave, Qt::LeftButton);
    ASSERT_EQ(results.count(), 1);
    EXPECT_EQ(results.at(0).at(0).value<QPixmap>().size(), QSize(900, 600));

    // The view writes what it read (zoom and all), and reads it back again.
    const QString text = view.generateIniText();
    EXPECT_NE(text.indexOf(QStringLiteral("1D Zoomfactor  = 2\r\n")), -1);
    writeFileBytes(dir.filePath("exo.ini").toStdString(), text.toStdString());
    psList = TovixAlgCoreConfigLoad("exo.ini");
    TovixExoMeMsaResultsCurrent again(params.get(), nullptr, false, false, psList);
    TovixAlgCoreConfigFree(psList);
    EXPECT_EQ(again.generateIniText(), text);
}

TEST_F(ExoMeMsaResultsViewTest, AxisEntriesAndReferenceCurve)
{
    TovixExoMeMsaResultsCurrent view(params.get(), nullptr, false, false, nullptr);
    const int iN = params->mpEcgDataHandler->getDataLength();
    EXPECT_EQ(view.mpMcgCurve->dataSize(), 0u);  // no grid yet
    QTest::mouseClick(view.mpStart, Qt::LeftButton);
    ASSERT_TRUE(view.mbReplayRunning);
    params->performNewGrid(10, 10, 2, 2, 2);  // Z: four sensors
    view.performNewGrid(10, 10, 2, 2, 2);
    EXPECT_FALSE(view.mbReplayRunning);  // a new grid stops the replay
    params->performNewGrid(10, 10, 3, 1, 0);
    view.performNewGrid(10, 10, 3, 1, 0);
    view.performNewGrid(10, 10, 3, 1, 0);  // listed once
    ASSERT_EQ(view.mpAxis->count(), 2);
    EXPECT_EQ(view.mpAxis->itemText(0), QStringLiteral("X"));
    EXPECT_EQ(view.mpAxis->itemText(1), QStringLiteral("Z"));

    // The MCG curve shows the reference sensor of the chosen grid; a sensor
    // the grid lacks leaves the curve as it was.
    view.mpAxis->setCurrentIndex(1);
    view.mpReference->setValue(3);
    ASSERT_EQ(static_cast<int>(view.mpMcgCurve->dataSize()), iN);
    EXPECT_DOUBLE_EQ(view.mpMcgCurve->sample(iN - 1).x(), iN - 1 - iN / 2);
    view.mpAxis->setCurrentIndex(0);
    view.mpReference->setValue(3);  // X has three sensors: 0 .. 2
    EXPECT_EQ(static_cast<int>(view.mpMcgCurve->dataSize()), iN);
}

TEST_F(ExoMeMsaResultsViewTest, LayoutOfEachMode)
{
    const struct
    {
        bool b3D, bCam;
        const char* pcName;
    } modes[] = {{false, false, "exo_me_msa_results_1d.png"}, {true, false, "exo_me_msa_results_3d.png"},
                 {false, true, "exo_me_msa_results_cam.png"}};
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.pcName);
        TovixExoMeMsaResultsCurrent view(params.get(), nullptr, m.b3D, m.bCam, nullptr);
        EXPECT_EQ(view.mpArrowLength != nullptr, m.bCam);
        EXPECT_EQ(view.mpBiLinear != nullptr, !m.b3D && !m.bCam);
        const QStringList faults = layoutFaultsAt(&view, 1280, 800);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        // The page fits 1280 px: it keeps that width instead of growing
        // past it (the replay boxes once held +-2^31 and made it 1,307 to
        // 1,392 px wide).
        EXPECT_LE(view.minimumSizeHint().width(), 1280);
        EXPECT_EQ(view.width(), 1280);
        view.resize(1280, 800);
        view.show();
        view.grab().save(reviewPicture(QString::fromLatin1(m.pcName)));
    }
}
}  // namespace
