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
#include "test_support.h"

#include <gtest/gtest.h>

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
}  // namespace
