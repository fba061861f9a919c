// Radio signal enhancement of the breathing mask on the application side:
// its section text (read back through the real reader) and its tab built
// offscreen on real modules.
#include <QCheckBox>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/speechenh/breathmask/radiosigenh.h"
#include "gui/speechenh/breathmask/radiosigenh.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "test_support.h"

namespace gui_speechenh_breathmask_radiosigenh_test {

namespace
{

// Builds real radio enhancement modules from INI text in a temporary folder and checks the
// parameter object's section text and the tab's check boxes against the fields of those modules.
// The fixture keeps the modules that make() returns and frees them in TearDown, so a test works
// with plain pointers and may hold several modules at once. Set-up runs memory root, profiler,
// config path; TearDown undoes these in reverse after freeing the modules. The text test writes,
// reads back and writes again, while the tab test clicks a box and reads the flag behind it.
typedef tTovixAlgCoreSpeechenhBreathmaskRadiosigenh tRadio;

class RadiosigenhGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString() + "/";
        m_config.reset(new ScopedConfigPath(m_folder));
    }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so this also holds for a test that left no plot
        // tree.
        delete getPlotterCategoryRoot();
        for (tRadio* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskRadiosigenhFree(ps), 0);
        m_config.reset();
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // Each call overwrites the same INI file, so a module sees the text of its own call alone,
    // while modules made earlier stay alive in m_modules. On failure it returns null and stores
    // nothing, which is why callers assert on the result.
    tRadio* make(const std::string& ini)
    {
        writeFileBytes(m_folder + "speechenh_breathmask.ini", ini);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("speechenh_breathmask.ini");
        // The numeric arguments are fixed, so two modules of one test differ through their INI
        // text only.
        tRadio* ps = TovixAlgCoreSpeechenhBreathmaskRadiosigenhInit(psRoot, psProfiler, psConfig, 128, 22050.0f, 257,
                                                                    1);
        TovixAlgCoreConfigFree(psConfig);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    QTemporaryDir m_dir;
    std::string m_folder;
    std::unique_ptr<ScopedConfigPath> m_config;
    std::vector<tRadio*> m_modules;
};

// Suppression is off and bandwidth extension on, so a text that mixed up the two switches would
// not pass.
const char* const kAll =
    "SigenhRadiosigenhActive = true\r\nSigenhRadiosigenhNoiseestEnabled = true\r\n"
    "EnabledSigenhRadiosigenhNoiseestBasic = true\r\nSigenhRadiosigenhNoisesuppEnabled = true\r\n"
    "SigenhRadiosigenhNoisesuppActive = false\r\nSigenhRadiosigenhBandwidthextEnabled = true\r\n"
    "SigenhRadiosigenhBandwidthextActive = true\r\n";
// Put in front of the section text when it is read back; these keys decide which parts are built,
// and the pointer checks on b rely on them.
const char* const kEnables =
    "SigenhRadiosigenhNoiseestEnabled = true\r\nSigenhRadiosigenhNoisesuppEnabled = true\r\n"
    "SigenhRadiosigenhBandwidthextEnabled = true\r\n";

// Only the switch: the heading, the Active line and two empty lines.  Every
// part: the text read back (with the enables the mask writes) gives the
// same switches and the same text.
TEST_F(RadiosigenhGuiTest, SectionTextRoundTrips)
{
    tRadio* ps = make("SigenhRadiosigenhActive = true\r\n");
    ASSERT_NE(ps, nullptr);
    const QString I = QStringLiteral("      ");
    EXPECT_EQ(TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh(ps, nullptr).generateIniText(),
              iniSectionHeader(I, QStringLiteral("Radio signal enhancement module activation")) + I +
                  QStringLiteral("Sigenh Radiosigenh Active                           = true\r\n\r\n\r\n"));

    tRadio* a = make(kAll);
    ASSERT_NE(a, nullptr);
    const QString text = TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh(a, nullptr).generateIniText();
    EXPECT_TRUE(text.contains(QStringLiteral("      Sigenh Radiosigenh Noisesupp Active       = false\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("      Sigenh Radiosigenh Bandwidthext Active    = true\r\n")));
    tRadio* b = make(std::string(kEnables) + text.toStdString());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bActive, 1);
    ASSERT_NE(b->psNoiseest, nullptr);
    ASSERT_NE(b->psNoisesupp, nullptr);
    ASSERT_NE(b->psBandwidthext, nullptr);
    // The tab test finds suppression at 1 and bandwidth extension at 0 when the file names
    // neither, so 0 and 1 here show that both lines were really read, although the text writes the
    // keys with spaces.
    EXPECT_EQ(b->psNoisesupp->bActive, 0);
    EXPECT_EQ(b->psBandwidthext->bActive, 1);
    EXPECT_EQ(TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh(b, nullptr).generateIniText(), text);
}

// Pages of the parts that exist after "Main"; the boxes write the stored
// switches; a missing part's block and box are disabled.
TEST_F(RadiosigenhGuiTest, TabShowsThePartsAndBindsTheirSwitches)
{
    tRadio* ps = make("SigenhRadiosigenhNoisesuppEnabled = true\r\nSigenhRadiosigenhBandwidthextEnabled = true\r\n");
    ASSERT_NE(ps, nullptr);
    // The tab is a local, so it is gone before TearDown frees the module its boxes write to.
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenh tab(ps, nullptr, nullptr);
    tab.resize(900, 500);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    ASSERT_EQ(tab.tabs()->count(), 3);
    EXPECT_EQ(tab.tabs()->tabText(0), QStringLiteral("Main"));
    EXPECT_EQ(tab.tabs()->tabText(1), QStringLiteral("Noise supppression"));
    EXPECT_EQ(tab.tabs()->tabText(2), QStringLiteral("Bandwidth extension"));
    const auto& blocks = tab.overview()->pushButtons();
    const auto& boxes = tab.overview()->checkBoxes();
    ASSERT_EQ(blocks.size(), 3u);
    // Blocks keep one slot per part: the absent noise estimation still takes index 0, whereas the
    // tab widget has no page for it.
    EXPECT_FALSE(blocks[0]->isEnabled());
    EXPECT_FALSE(boxes[0]->isEnabled());
    EXPECT_TRUE(blocks[1]->isEnabled());
    EXPECT_TRUE(blocks[2]->isEnabled());
    ASSERT_EQ(ps->psBandwidthext->bActive, 0);
    // The click lands near the left edge because a check box reacts on its indicator and label
    // only; the default position, the widget's centre, can miss both in a wide box.
    QTest::mouseClick(boxes[2], Qt::LeftButton, Qt::NoModifier, QPoint(5, boxes[2]->height() / 2));
    EXPECT_EQ(ps->psBandwidthext->bActive, 1);
    ASSERT_EQ(ps->psNoisesupp->bActive, 1);
    QTest::mouseClick(boxes[1], Qt::LeftButton, Qt::NoModifier, QPoint(5, boxes[1]->height() / 2));
    EXPECT_EQ(ps->psNoisesupp->bActive, 0);
}

}  // namespace

}  // namespace gui_speechenh_breathmask_radiosigenh_test
