// The mixing matrix's section (layout, round trip through the real reader
// and the module's init) and its pages (what the cells store, and the
// synchronisation of the per-channel page).

#include "gui/common/mixmatrix.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/widgets/bound_controls.h"
#include "app/widgets/matrix_controls.h"
#include "core/common/mixmatrix.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "ini/ini_text.h"
#include "test_support.h"

namespace gui_common_mixmatrix_test {

namespace
{

// Gives each test its own memory root and a temporary directory for INI files, which QTemporaryDir
// removes when the fixture is destroyed.
class MixmatrixGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        // The capture has to exist before the deinit, since a matrix that a test forgot to free is
        // looked for in the messages issued while the root is closed.
        MessageCapture cap;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(cap.contains("Memory leak")) << cap.dump();
    }

    // Creates a matrix through the module's own init. Empty text means a null config and so the
    // defaults; any other text goes through a real file and the INI reader. The caller frees the
    // result.
    tTovixAlgCoreCommonMixmatrix* make(const QString& text, const char* pcPrefix, int iIn, int iOut)
    {
        tTovixAlgCoreConfig* psConfig = nullptr;
        if (!text.isEmpty())
        {
            // The counter gives each call its own file, mm0.ini, mm1.ini and so on, so a test can
            // load several texts without overwriting one.
            const std::string path = (dir.path() + QStringLiteral("/mm%1.ini").arg(iFiles++)).toStdString();
            writeFileBytes(path, iniFileBytes(text).toStdString());
            psConfig = TovixAlgCoreConfigLoad(path.c_str());
        }
        tTovixAlgCoreCommonMixmatrix* ps =
            TovixAlgCoreCommonMixmatrixInit(psRoot, nullptr, psConfig, pcPrefix, 64, 48000.0f, iIn, iOut);
        // The config is gone before the matrix is returned, so whatever a test reads afterwards is
        // held by the matrix itself.
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    QTemporaryDir dir;
    int iFiles = 0;
};

// Edits a box as a user would. Selecting first makes the keys replace the old number instead of
// adding to it, and Enter commits the text.
void typeInto(QDoubleSpinBox* pBox, const QString& text)
{
    pBox->selectAll();
    QTest::keyClicks(pBox, text);
    QTest::keyClick(pBox, Qt::Key_Enter);
}

}  // namespace

// ------------------------------------------------------------------ section

TEST_F(MixmatrixGui, SectionTextOfTwoInputsAndOneOutput)
{
    tTovixAlgCoreCommonMixmatrix* ps = make("", "K", 2, 1);
    ASSERT_NE(ps, nullptr);
    // Only the path from input 1 to output 0 is changed, so the text shows both states: a gain of
    // 1 as 0 dB beside 0.5 as 20 * log10(0.5) = -6.0206 dB.
    ps->ppbActivationMatrix[1][0] = 1;
    ps->ppfGainMatrix[1][0] = 0.5f;
    struct Case
    {
        const char* mode;
        const char* head;  // expected text before the pairs
    };
    // The mode decides the head line only: empty gives the prefix's own Active line, "noactive"
    // gives none, and any other text here serves as the key itself. The pairs are the same in each
    // case.
    const Case cases[] = {
        {"", "  K Active = true\r\n\r\n"},
        {"noactive", ""},
        {"Enabled Mixer", "  Enabled Mixer = true\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        const QString text = writeMixmatrixIniSection(ps, QString::fromLatin1(c.mode), "K ", "  ");
        const QString expected = QString::fromLatin1(c.head) +
                                 QStringLiteral("  K In0 Out0 Active = false\r\n"
                                                "  K In0 Out0 Gain   = 0\r\n"
                                                "\r\n"
                                                "  K In1 Out0 Active = true\r\n"
                                                "  K In1 Out0 Gain   = -6.0206\r\n"
                                                "\r\n");
        EXPECT_EQ(text.toStdString(), expected.toStdString()) << c.mode;
    }
    TovixAlgCoreCommonMixmatrixFree(ps);
}

// Written with the blanks its callers use, read back by the INI reader
// into a fresh matrix: every switch, and every gain as its written dB text
// gives it (six significant digits; 0 as -inf).
TEST_F(MixmatrixGui, EverySectionReadsBackIntoAFreshMatrix)
{
    struct Case
    {
        const char* written;  // prefix as written
        const char* read;     // the same without blanks
        int iIn, iOut;
    };
    // The key is written with blanks and looked up without them. The last case covers an empty
    // prefix and the smallest matrix.
    const Case cases[] = {
        {"Gen Mixmatrix ", "GenMixmatrix", 3, 2},
        {"Strip Mixer Col1 Channel0 ", "StripMixerCol1Channel0", 2, 4},
        {"", "", 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        tTovixAlgCoreCommonMixmatrix* psW = make("", c.read, c.iIn, c.iOut);
        ASSERT_NE(psW, nullptr);
        // A matrix starts active, so finding 0 after reading shows that the value came from the
        // text and not from the default.
        psW->bActive = 0;
        int k = 0;
        // 0 becomes -inf dB and 10 a round 20 dB, while values such as 0.123456789 lose digits in
        // the text. The 2 x 4 case uses all eight gains, the 3 x 2 case the first six.
        const float pfGains[] = {0.5f, 1.0f, 0.0f, 10.0f, 0.123456789f, 3.3e-4f, 1.7f, 2.0f};
        for (int i = 0; i < c.iIn; ++i)
            for (int j = 0; j < c.iOut; ++j, ++k)
            {
                // Switches are off at k = 1, 4 and 7 and on elsewhere, a pattern that does not
                // line up with rows or columns.
                psW->ppbActivationMatrix[i][j] = k % 3 != 1;
                psW->ppfGainMatrix[i][j] = pfGains[k % 8];
            }
        const QString text = writeMixmatrixIniSection(psW, "", c.written, "    ");
        tTovixAlgCoreCommonMixmatrix* psR = make(text, c.read, c.iIn, c.iOut);
        ASSERT_NE(psR, nullptr);
        EXPECT_EQ(psR->bActive, 0) << text.toStdString();
        for (int i = 0; i < c.iIn; ++i)
            for (int j = 0; j < c.iOut; ++j)
            {
                EXPECT_EQ(psR->ppbActivationMatrix[i][j], psW->ppbActivationMatrix[i][j]);
                // Repeats the rounding of the written text: 0.123456789 is -18.16970046 dB,
                // written as -18.1697. A gain of 0 passes through as -inf and comes out of the
                // power below as 0.
                const double dDb =
                    QString::number(20.0 * std::log10(double(psW->ppfGainMatrix[i][j])), 'g', 6).toDouble();
                const float fExpected = std::pow(10.0f, float(dDb) / 20.0f);
                // The tolerance is relative, so for a gain of 0 it is 0 as well and the gain read
                // back must be exactly 0.
                EXPECT_NEAR(psR->ppfGainMatrix[i][j], fExpected, 1e-6 * fExpected) << i << " " << j;
                // Six digits of dB: within 1e-5 of the written gain.
                EXPECT_NEAR(psR->ppfGainMatrix[i][j], psW->ppfGainMatrix[i][j], 1e-5 * psW->ppfGainMatrix[i][j]);
            }
        TovixAlgCoreCommonMixmatrixFree(psR);
        TovixAlgCoreCommonMixmatrixFree(psW);
    }
}

// ------------------------------------------------------------------ pages

TEST_F(MixmatrixGui, CellsStoreSwitchesAndLinearGains)
{
    tTovixAlgCoreCommonMixmatrix* ps = make("", "M", 2, 3);
    ASSERT_NE(ps, nullptr);
    // Set before the tab is built, because the tab takes its starting values from the matrix: 0.1
    // is -20 dB.
    ps->ppfGainMatrix[1][2] = 0.1f;
    auto tab = std::make_unique<TabAlgoStructureTovixCommonMixmatrix>(ps, nullptr, nullptr);
    tab->show();
    TovixCheckSpinBoxMatrix* pMatrix = tab->matrix();
    EXPECT_EQ(tab->group()->title(), QStringLiteral("Mixing activation and gain in dB"));
    ASSERT_EQ(pMatrix->rows(), 2);
    ASSERT_EQ(pMatrix->columns(), 3);
    // Building wrote nothing; the gain shows in dB.
    EXPECT_EQ(ps->ppfGainMatrix[1][2], 0.1f);
    EXPECT_DOUBLE_EQ(pMatrix->spinBoxAt(1, 2)->value(), -20.0);
    EXPECT_DOUBLE_EQ(pMatrix->spinBoxAt(0, 0)->minimum(), -300.0);
    EXPECT_DOUBLE_EQ(pMatrix->spinBoxAt(0, 0)->maximum(), 300.0);

    typeInto(pMatrix->spinBoxAt(0, 1), "-6");
    // -6 dB typed gives 10^(-6/20) = 0.501187 in the module, stored as a linear factor.
    EXPECT_NEAR(ps->ppfGainMatrix[0][1], 0.501187, 1e-6);
    QTest::mouseClick(pMatrix->checkBoxAt(1, 0), Qt::LeftButton);
    EXPECT_EQ(ps->ppbActivationMatrix[1][0], 1);
    EXPECT_EQ(ps->ppbActivationMatrix[0][0], 0);
    // The tab works on the matrix and therefore goes first.
    tab.reset();
    TovixAlgCoreCommonMixmatrixFree(ps);
}

TEST_F(MixmatrixGui, ChannelsFollowChannelZeroWhileSynchronised)
{
    tTovixAlgCoreCommonMixmatrix* pps[3];
    for (auto& ps : pps)
    {
        ps = make("", "Strip", 2, 2);
        ASSERT_NE(ps, nullptr);
    }
    // Channel 0 differs from the others in one switch and one gain, so copying either kind can be
    // told from leaving it alone.
    pps[0]->ppbActivationMatrix[0][1] = 1;
    pps[0]->ppfGainMatrix[1][1] = 2.0f;
    {
        // The block ends the page's life before the matrices it points to are freed at the end of
        // the test.
        TabAlgoStructureTovixCommonMixmatrixMultichannel tab(pps, 3, nullptr, nullptr);
        tab.show();
        ASSERT_EQ(tab.channelGroups().size(), 3);
        EXPECT_EQ(tab.channelGroups()[2]->title(), QStringLiteral("Mixing matrix channel 2"));
        EXPECT_DOUBLE_EQ(tab.channelMatrices()[1]->spinBoxAt(0, 0)->minimum(), -100.0);

        // Both boxes clear: channels are independent.
        typeInto(tab.channelMatrices()[1]->spinBoxAt(0, 0), "6");
        // 6 dB is 10^(6/20) = 10^0.3, about 1.995; channel 2 keeps its default gain of 1.
        EXPECT_NEAR(pps[1]->ppfGainMatrix[0][0], std::pow(10.0, 0.3), 1e-6);
        EXPECT_EQ(pps[2]->ppfGainMatrix[0][0], 1.0f);
        EXPECT_EQ(pps[1]->ppbActivationMatrix[0][1], 0);

        // Ticking "Active" copies channel 0's switches at once.
        tab.syncActiveBox()->click();
        for (int c : {1, 2})
        {
            EXPECT_EQ(pps[c]->ppbActivationMatrix[0][1], 1);
            EXPECT_TRUE(tab.channelMatrices()[c]->checkBoxAt(0, 1)->isChecked());
        }
        // Gains were not copied.
        EXPECT_NEAR(pps[1]->ppfGainMatrix[0][0], std::pow(10.0, 0.3), 1e-6);

        // With "Gain" ticked, an edit in channel 1 is undone from channel 0.
        tab.syncGainBox()->click();
        // Ticking the box copies at once as well: the 6 dB typed into channel 1 earlier give way
        // to channel 0's gain of 1.
        EXPECT_EQ(pps[1]->ppfGainMatrix[0][0], 1.0f);
        EXPECT_EQ(pps[2]->ppfGainMatrix[1][1], 2.0f);
        typeInto(tab.channelMatrices()[1]->spinBoxAt(1, 1), "-12");
        EXPECT_EQ(pps[1]->ppfGainMatrix[1][1], 2.0f);
        // The cell must show the restored gain too, 2.0 being 6.0206 dB, and not the -12 just
        // typed. The tolerance allows for the rounding of the box.
        EXPECT_NEAR(tab.channelMatrices()[1]->spinBoxAt(1, 1)->value(), 20.0 * std::log10(2.0), 0.01);
        // An edit in channel 0 reaches the others.
        typeInto(tab.channelMatrices()[0]->spinBoxAt(0, 0), "-3");
        // Exact equality holds because both channels end up with the same float; the next check
        // compares with 10^(-3/20), about 0.708, only within a tolerance.
        EXPECT_EQ(pps[2]->ppfGainMatrix[0][0], pps[0]->ppfGainMatrix[0][0]);
        EXPECT_NEAR(pps[2]->ppfGainMatrix[0][0], std::pow(10.0, -0.15), 1e-6);
        QTest::mouseClick(tab.channelMatrices()[0]->checkBoxAt(1, 0), Qt::LeftButton);
        EXPECT_EQ(pps[2]->ppbActivationMatrix[1][0], 1);
    }
    {
        // One channel: one group, nothing to copy.
        TabAlgoStructureTovixCommonMixmatrixMultichannel tab(pps, 1, nullptr, nullptr);
        ASSERT_EQ(tab.channelGroups().size(), 1);
        EXPECT_EQ(tab.channelGroups()[0]->title(), QStringLiteral("Mixing matrix channel 0"));
        // Neither ticking the box nor a direct call may reach beyond the single channel the page
        // was given, though the array holds three.
        tab.syncActiveBox()->setChecked(true);
        tab.syncChannels();
    }
    for (auto* ps : pps)
        TovixAlgCoreCommonMixmatrixFree(ps);
}

}  // namespace gui_common_mixmatrix_test
