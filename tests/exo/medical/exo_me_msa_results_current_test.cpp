// The current-results views' part of exo.ini: the exact text of each mode,
// the round trip through the INI reader, and values outside the controls'
// ranges.

#include "exo/medical/exo_me_msa_results_current.h"

#include "core/runtime/config.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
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
    EXPECT_EQ(iClamped, 7) << messages.dump();
    EXPECT_EQ(r.iSpeed, 0);
    EXPECT_EQ(r.iStep, 0);
    EXPECT_GT(r.fZoomFactor, 0.0f);
    EXPECT_EQ(r.iReferenceSensor, 100);
    EXPECT_DOUBLE_EQ(r.dArrowLength, 0.01);
    EXPECT_EQ(r.iInterpolationFactor, 5);
    EXPECT_EQ(r.iAdditionalFactor, 1);
    // A number that cannot be parsed reads as 0, with its own message.
    EXPECT_EQ(r.iStartTime, 0);
    EXPECT_TRUE(messages.contains("CAMStarttime")) << messages.dump();
    EXPECT_TRUE(messages.contains("CAMMEreferencechannel = 101")) << messages.dump();

    // A negative zoom would mirror the views.
    readBack("1DZoomfactor = -2.5\r\n", "1D", &r);
    EXPECT_GT(r.fZoomFactor, 0.0f);
}
}  // namespace
