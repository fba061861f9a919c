// The result container: which views it builds from exo.ini, the order of
// its tabs, the text it writes (read back by a second container) and the
// snapshots of every view reaching the archive.
#include "exo/medical/exo_me_msa_result.h"

#include "app/widgets/tovix_widget.h"
#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/config.h"
#include "exo/medical/exo_me_msa_params.h"
#include "exo/medical/exo_me_msa_results_current.h"
#include "exo/medical/exo_me_msa_results_storage.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace
{
// Fixture for the container tests. Each test gets a fresh temporary directory as its configuration
// path, so exo.ini does not exist until writeExoIni() creates it. A container takes both avg and
// params, so both must outlive every container built in a test body.
class ExoMeMsaResultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body but still runs TearDown(), where resetting the
        // null params does nothing.
        ASSERT_TRUE(dir.isValid());
        config = std::make_unique<ScopedConfigPath>(dir.path().toStdString() + "/");
        avg.iNumMeChannels = 4;
        avg.iNumEcgChannels = 1;
        avg.iAveragedBufferLength = 100;
        params = std::make_unique<TovixExoMeMsaParams>(&avg, nullptr);
        // At 1000 Hz one sample lasts one millisecond.
        params->mfFileSampleRate = 1000.0f;
    }
    void TearDown() override { params.reset(); }
    void writeExoIni(const std::string& text) { writeFileBytes(dir.filePath("exo.ini").toStdString(), text); }
    static QStringList tabTitles(const TovixExoMeMsaResult& r)
    {
        QStringList titles;
        for (int i = 0; i < r.mpTabs->count(); ++i)
            titles << r.mpTabs->tabText(i);
        return titles;
    }

    // Members are destroyed in reverse order, so config goes before the directory it points to.
    QTemporaryDir dir;
    std::unique_ptr<ScopedConfigPath> config;
    // The braces zero every field that SetUp() does not set. params is built on the address of
    // avg, so avg is declared first.
    tTovixAlgCoreCardioAveraging avg{};
    std::unique_ptr<TovixExoMeMsaParams> params;
};

TEST_F(ExoMeMsaResultTest, SwitchesChooseViewsTabsAndText)
{
    struct Case
    {
        const char* pcIni;  // null: no exo.ini
        bool b3D, bCam;
        const char* pcTabs;
    };
    // The null case has to stay first: each pass ends by writing exo.ini, so a later null case
    // would read the previous pass's file. The last case names mbPCAM first to show that the order
    // of the lines does not affect the order of the tabs.
    const Case cases[] = {
        {nullptr, true, true,
         "Pseudo current arrow map|3D magnetic flux density plots|2D magnetic flux density plots|Archive"},
        {"mb3DVisualization = false\r\nmbPCAM = false\r\n", false, false, "2D magnetic flux density plots|Archive"},
        {"mb3DVisualization = true\r\nmbPCAM = false\r\n", true, false,
         "3D magnetic flux density plots|2D magnetic flux density plots|Archive"},
        {"mbPCAM = true\r\nmb3DVisualization = false\r\n", false, true,
         "Pseudo current arrow map|2D magnetic flux density plots|Archive"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcTabs);
        if (c.pcIni != nullptr)
            writeExoIni(c.pcIni);
        // The switches take effect during construction, so exo.ini must be written before this
        // line.
        TovixExoMeMsaResult result(&avg, nullptr, params.get());
        EXPECT_EQ(tabTitles(result).join('|'), QString::fromLatin1(c.pcTabs));
        EXPECT_EQ(result.mp3D != nullptr, c.b3D);
        EXPECT_EQ(result.mpCam != nullptr, c.bCam);
        ASSERT_NE(result.mp2D, nullptr);
        // A view that was switched off is null and passes; one that exists must be in its own
        // mode.
        EXPECT_TRUE(result.mp3D == nullptr || result.mp3D->mb3D);
        EXPECT_TRUE(result.mpCam == nullptr || result.mpCam->mbCam);

        // Golden head, then exactly the texts of the views that exist.
        const QString text = result.generateIniText();
        QString expected = QStringLiteral("mb3DVisualization = %1\r\nmbPCAM            = %2\r\n\r\n")
                               .arg(c.b3D ? "true" : "false", c.bCam ? "true" : "false");
        // The text runs 2D, 3D, CAM, the reverse of the tab order, so these appends cannot be
        // rearranged to match the tabs.
        expected += result.mp2D->generateIniText();
        if (c.b3D)
            expected += result.mp3D->generateIniText();
        if (c.bCam)
            expected += result.mpCam->generateIniText();
        EXPECT_EQ(text.toStdString(), expected.toStdString());
        EXPECT_TRUE(text.contains("1D Start time")) << text.toStdString();

        // A second container built from that text makes the same views and text.
        writeExoIni(text.toStdString());
        TovixExoMeMsaResult again(&avg, nullptr, params.get());
        EXPECT_EQ(tabTitles(again), tabTitles(result));
        EXPECT_EQ(again.generateIniText().toStdString(), text.toStdString());
    }
}

TEST_F(ExoMeMsaResultTest, ViewsReadTheirKeysAndSnapshotsReachTheArchive)
{
    // Neither switch is given, so all three views exist and can be dereferenced below. The values
    // -30, 7 and 4 differ from the defaults -100, 1 and 1, so a key that was not read would show.
    writeExoIni("1DStarttime = -30\r\n3DSpeed = 7\r\nCAMStep = 4\r\n");
    TovixExoMeMsaResult result(&avg, nullptr, params.get());
    EXPECT_EQ(result.mp2D->settings().iStartTime, -30);
    EXPECT_EQ(result.mp3D->settings().iSpeed, 7);
    EXPECT_EQ(result.mpCam->settings().iStep, 4);

    // A grid forwarded by the container reaches every view.
    emit result.newGrid(10, 10, 2, 2, 2);
    // The signal's last argument, 2, is the axis, hence index 2. No event loop runs in between, so
    // the views must have handled the signal before emit returned.
    for (TovixExoMeMsaResultsCurrent* pView : {result.mp2D, result.mp3D, result.mpCam})
        EXPECT_TRUE(pView->mbAxisListed[2]) << pView->msMode.toStdString();

    EXPECT_EQ(result.mpStorage->itemCount(), 0);
    int iExpected = 0;
    for (TovixExoMeMsaResultsCurrent* pView : {result.mp2D, result.mp3D, result.mpCam})
    {
        pView->performSaveResult();
        // The expected count is raised before comparing, so the archive must hold 1, 2, then 3
        // items, one per snapshot.
        EXPECT_EQ(result.mpStorage->itemCount(), ++iExpected) << pView->msMode.toStdString();
    }
}

TEST_F(ExoMeMsaResultTest, Layout)
{
    // Without exo.ini every view is built, so the loop covers all four tabs.
    TovixExoMeMsaResult result(&avg, nullptr, params.get());
    result.resize(1200, 800);
    result.show();
    for (int i = 0; i < result.mpTabs->count(); ++i)
    {
        // A tab widget shows only its current page, so each page is selected before its layout is
        // checked.
        result.mpTabs->setCurrentIndex(i);
        const QStringList faults = layoutFaultsAt(&result, 1200, 800);
        EXPECT_TRUE(faults.isEmpty()) << result.mpTabs->tabText(i).toStdString() << ": "
                                      << faults.join('\n').toStdString();
    }
    // Back to the first tab, so the saved picture shows the arrow map and not the archive the loop
    // ended on.
    result.mpTabs->setCurrentIndex(0);
    result.grab().save(reviewPicture(QStringLiteral("exo_me_msa_result.png")));
}
}  // namespace
