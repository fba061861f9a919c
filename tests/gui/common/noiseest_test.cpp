#include "gui/common/noiseest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

#include "app/widgets/info_tab.h"
#include "core/common/noiseest.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noiseest_basic.h"
#include "gui/common/noiseest_advanced.h"
#include "gui/common/noiseest_advanced_robust.h"
#include "gui/common/noiseest_basic.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"
#include "noiseest_gui_fixture.h"
#include "plotter/plotter_category.h"

namespace gui_common_noiseest_test {

namespace
{
struct Permissions
{
    bool bBasic, bExtended, bAdvanced, bRobust;
};
}  // namespace

class NoiseestTabTest : public NoiseestGuiTest
{
protected:
    tTovixAlgCoreCommonNoiseest* create(const Permissions& p, const QString& qConfig = QString(), int K = 17)
    {
        tTovixAlgCoreConfig* psConfig = configFromText(qConfig);
        tTovixAlgCoreCommonNoiseest* ps =
            TovixAlgCoreCommonNoiseestInit(psRoot, nullptr, psConfig, "Sigenh", 44100.0f, K, 64, 2, 1, p.bBasic,
                                           p.bExtended, p.bAdvanced, p.bRobust);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Only basic and advanced robust built: two items; choosing the second with
// the copy box set asks for the robust scheme, whose four boxes replace the
// basic box at once; at the next frame boundary the robust scheme is active
// and holds the basic scheme's smoothed magnitudes and estimates.
TEST_F(NoiseestTabTest, ChoosingASchemeSwitchesAtTheNextFrame)
{
    tTovixAlgCoreCommonNoiseest* ps = create({true, true, false, true});
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonNoiseest tab(ps, nullptr, nullptr);
    tab.resize(1400, 600);
    tab.show();
    QComboBox* pCombo = tab.comboBoxNoiseestType();
    ASSERT_EQ(pCombo->count(), 2);
    EXPECT_EQ(pCombo->itemText(0), QStringLiteral("Basic"));
    EXPECT_EQ(pCombo->itemData(0).toInt(), NOISEEST_BASIC);
    EXPECT_EQ(pCombo->itemText(1), QStringLiteral("Advanced robust"));
    EXPECT_EQ(pCombo->itemData(1).toInt(), NOISEEST_ADVANCED_ROBUST);
    EXPECT_EQ(pCombo->currentIndex(), 0);
    EXPECT_TRUE(tab.checkBoxCopy()->isChecked());
    EXPECT_EQ(tab.checkBoxCopy()->text(), QStringLiteral("Copy smoothed magnitude and noise estimate when switching"));
    EXPECT_EQ(tab.advancedTab(), nullptr);
    ASSERT_NE(tab.basicTab(), nullptr);
    ASSERT_NE(tab.advancedRobustTab(), nullptr);
    // The scheme tabs themselves stay hidden; their boxes live in this tab.
    EXPECT_FALSE(tab.basicTab()->isVisible());
    EXPECT_TRUE(tab.basicTab()->getGroupBoxTimeConst()->isVisible());
    EXPECT_FALSE(tab.advancedRobustTab()->getGroupBoxTimeConst()->isVisible());

    // Some frames, so that the arrays hold something.
    std::vector<std::vector<tTovixAlgCoreComplex>> x(2, std::vector<tTovixAlgCoreComplex>(17));
    std::vector<tTovixAlgCoreComplex*> rows = {x[0].data(), x[1].data()};
    for (int n = 0; n < 100; ++n)
    {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 17; ++k)
                x[c][k] = {0.01f * float((n * 3 + k * 7 + c) % 11), 0.002f * float(k)};
        TovixAlgCoreCommonNoiseestProcess(ps, rows.data());
    }
    pCombo->setFocus();
    QTest::keyClick(pCombo, Qt::Key_Down);
    ASSERT_EQ(pCombo->currentIndex(), 1);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestGetActiveType(ps), NOISEEST_ADVANCED_ROBUST);
    EXPECT_FALSE(tab.basicTab()->getGroupBoxTimeConst()->isVisible());
    EXPECT_TRUE(tab.advancedRobustTab()->getGroupBoxSmoothingConst()->isVisible());
    EXPECT_TRUE(tab.advancedRobustTab()->getGroupBoxTimeConst()->isVisible());
    EXPECT_TRUE(tab.advancedRobustTab()->getGroupBoxThresholds()->isVisible());
    EXPECT_TRUE(tab.advancedRobustTab()->getGroupBoxWeighting()->isVisible());
    EXPECT_EQ(ps->eActiveType, NOISEEST_BASIC);  // until the frame boundary
#ifdef TOVIX_REVIEW_DIR
    // The review picture: the scheme choice with the four robust boxes,
    // laid out once the event loop has run (the four boxes side by side
    // need about 2,000 pixels).
    tab.resize(2100, 400);
    QCoreApplication::processEvents();
    QDir().mkpath(TOVIX_REVIEW_DIR);
    EXPECT_TRUE(tab.grab().save(QString(TOVIX_REVIEW_DIR) + "/noiseest_tab_robust.png"));
#endif

    TovixAlgCoreCommonNoiseestBeginFrame(ps);
    EXPECT_EQ(ps->eActiveType, NOISEEST_ADVANCED_ROBUST);
    EXPECT_EQ(ps->ppfNoiseEstMag, ps->psAdvancedRobust->ppfNoiseEstMag);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 17; ++k)
        {
            EXPECT_EQ(ps->psAdvancedRobust->ppfNoiseEstMag[c][k], ps->psBasic->ppfNoiseEstMag[c][k]);
            EXPECT_EQ(ps->psAdvancedRobust->ppfSmoothedMag[c][k], ps->psBasic->ppfSmoothedMag[c][k]);
        }

    // Back without copy: the basic box returns, the arrays stay apart.
    tab.checkBoxCopy()->setChecked(false);
    ps->psAdvancedRobust->ppfNoiseEstMag[0][0] = 123.0f;
    QTest::keyClick(pCombo, Qt::Key_Up);
    TovixAlgCoreCommonNoiseestBeginFrame(ps);
    EXPECT_EQ(ps->eActiveType, NOISEEST_BASIC);
    EXPECT_NE(ps->psBasic->ppfNoiseEstMag[0][0], 123.0f);
    EXPECT_TRUE(tab.basicTab()->getGroupBoxTimeConst()->isVisible());
    EXPECT_FALSE(tab.advancedRobustTab()->getGroupBoxWeighting()->isVisible());
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

// The combo box starts at the configured scheme, with its boxes.
TEST_F(NoiseestTabTest, StartsAtTheActiveScheme)
{
    tTovixAlgCoreCommonNoiseest* ps = create({true, false, true, true}, QStringLiteral("SigenhNoiseestActiveType = 2\r\n"));
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonNoiseest tab(ps, nullptr, nullptr);
    tab.show();
    ASSERT_EQ(tab.comboBoxNoiseestType()->count(), 3);
    EXPECT_EQ(tab.comboBoxNoiseestType()->currentText(), QStringLiteral("Advanced"));
    EXPECT_FALSE(tab.basicTab()->getGroupBoxTimeConst()->isVisible());
    EXPECT_FALSE(tab.advancedRobustTab()->getGroupBoxThresholds()->isVisible());
    EXPECT_EQ(tab.advancedTab()->getGroupBoxTimeConst()->title(), QStringLiteral("Time constants and thresholds"));
    EXPECT_TRUE(tab.advancedTab()->getGroupBoxTimeConst()->isVisible());
    EXPECT_EQ(ps->eActiveType, NOISEEST_ADVANCED);  // building the tab asks for no switch
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

// Each tab names its information page, and the page is compiled in.
TEST_F(NoiseestTabTest, EveryTabHasItsInformationPage)
{
    tTovixAlgCoreCommonNoiseest* ps = create({true, false, true, true});
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonNoiseest tab(ps, nullptr, nullptr);
    struct Page
    {
        const TovixWidget* pTab;
        const char* pcUrl;
    };
    const Page pages[] = {
        {&tab, "qrc:/res/gui_pc_common_noiseest.html"},
        {tab.basicTab(), "qrc:/res/gui_pc_common_noiseest_basic.html"},
        {tab.advancedTab(), "qrc:/res/gui_pc_common_noiseest_advanced.html"},
        {tab.advancedRobustTab(), "qrc:/res/gui_pc_common_noiseest_advanced_robust.html"},
    };
    for (const Page& p : pages)
    {
        ASSERT_NE(p.pTab, nullptr) << p.pcUrl;
        ASSERT_NE(p.pTab->infoTab(), nullptr) << p.pcUrl;
        EXPECT_EQ(p.pTab->infoTab()->url(), QString::fromLatin1(p.pcUrl));
        EXPECT_TRUE(p.pTab->infoTab()->isAvailable()) << p.pcUrl;
    }
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

// The parameter object's plot nodes: "Noise estimation" under the family,
// and one node per built scheme below it.
TEST_F(NoiseestTabTest, PlotNodes)
{
    tTovixAlgCoreCommonNoiseest* ps = create({true, true, false, true});
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory* pFamily = new TovixPlotterCategory(QStringLiteral("Sigenh"), nullptr, true, nullptr);
    TovixAlgstructCommonNoiseest object(ps, pFamily);
    QStringList names;
    for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
        names << p->getFullName();
    names.sort();
    EXPECT_EQ(names, QStringList({QStringLiteral("Sigenh"), QStringLiteral("Sigenh.Noise estimation"),
                                  QStringLiteral("Sigenh.Noise estimation.Advanced robust"),
                                  QStringLiteral("Sigenh.Noise estimation.Basic"),
                                  QStringLiteral("Sigenh.Noise estimation.Basic extended")}));
    EXPECT_EQ(object.advanced(), nullptr);
    EXPECT_NE(object.basicExtended(), nullptr);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

// The selector's section: its literal lines, and everything it writes read
// back by the selector's own init (with the schemes' parameters).
TEST_F(NoiseestTabTest, WriterRoundTrip)
{
    const Permissions p = {true, true, false, true};
    tTovixAlgCoreCommonNoiseest* psWriter =
        create(p, QStringLiteral("EnabledSigenhNoiseestBasicExtended = false\r\n"
                                 "SigenhNoiseestActiveType = 3\r\n"
                                 "SigenhNoiseestAdvancedRobustNumOfRegions = 1\r\n"));
    ASSERT_NE(psWriter, nullptr);
    const tTovixAlgCoreModuleType* psBasicType = TovixAlgCoreCommonNoiseestBasicGetType();
    const tTovixAlgCoreModuleType* psRobustType = TovixAlgCoreCommonNoiseestAdvancedRobustGetType();
    setParamTestValues(psBasicType->ppsTables[0], psWriter->psBasic, 44100.0f, 64);
    for (int t = 0; t < psRobustType->iNumTables; ++t)
        setParamTestValues(psRobustType->ppsTables[t], psWriter->psAdvancedRobust, 44100.0f, 64);
    TovixAlgstructCommonNoiseest object(psWriter, nullptr);
    // A switch asked for and not taken over yet counts.
    TovixAlgCoreCommonNoiseestSetType(psWriter, NOISEEST_BASIC, 1);
    const QString text = object.writeNoiseestIniSection(QString(), QStringLiteral("Sigenh"), QString());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Active SigenhNoiseest = true\r\n\r\n"
                                               "Enabled SigenhNoiseest Basic          = true\r\n"
                                               "Enabled SigenhNoiseest BasicExtended  = false\r\n"
                                               "Enabled SigenhNoiseest AdvancedRobust = true\r\n\r\n"
                                               "% --- Active noise estimation type: 0=basic, 1=basic extended, "
                                               "3=advanced robust\r\n"
                                               "SigenhNoiseest ActiveType = 0\r\n\r\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("basic extended noise estimation")));
    EXPECT_TRUE(text.contains(QStringLiteral("   % Parameters basic noise estimation\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("   SigenhNoiseest Basic SmoothingTimeCostantMagnitude = ")));
    EXPECT_TRUE(text.contains(QStringLiteral("   SigenhNoiseest AdvancedRobust NumOfRegions = 1\r\n")));
    // The schemes' own Active keys are not written.
    EXPECT_FALSE(text.contains(QStringLiteral("Active SigenhNoiseest Basic")));

    tTovixAlgCoreConfig* psConfig = configFromText(iniFileHeader(QStringLiteral("test")) + text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonNoiseest* psReader = TovixAlgCoreCommonNoiseestInit(
        psRoot, nullptr, psConfig, "Sigenh", 44100.0f, 17, 64, 2, 1, p.bBasic, p.bExtended, p.bAdvanced, p.bRobust);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(psReader->bActive, 1);
    EXPECT_EQ(psReader->bEnabledBasic, 1);
    EXPECT_EQ(psReader->bEnabledBasicExtended, 0);
    EXPECT_EQ(psReader->bEnabledAdvancedRobust, 1);
    EXPECT_EQ(psReader->eActiveType, NOISEEST_BASIC);
    // The schemes' Active switches belong to the owner: the selector writes
    // none, so they are left out of the comparison.
    QStringList differences;
    auto collect = [&differences](const QStringList& list) {
        for (const QString& d : list)
            if (!d.startsWith(QStringLiteral("Active")))
                differences << d;
    };
    collect(paramDifferences(psBasicType->ppsTables[0], psWriter->psBasic, psReader->psBasic, 44100.0f, 64));
    for (int t = 0; t < psRobustType->iNumTables; ++t)
        collect(paramDifferences(psRobustType->ppsTables[t], psWriter->psAdvancedRobust, psReader->psAdvancedRobust,
                                 44100.0f, 64));
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(psReader), 0);

    // Another mode and prefix; a caller that permits only two schemes.
    EXPECT_TRUE(object.writeNoiseestIniSection(QStringLiteral("noactive"), QStringLiteral("Sigenh"),
                                               QStringLiteral("  "))
                    .startsWith(QStringLiteral("  Enabled SigenhNoiseest Basic          = true\r\n")));
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(psWriter), 0);
    tTovixAlgCoreCommonNoiseest* psTwo = create({true, false, false, true});
    ASSERT_NE(psTwo, nullptr);
    TovixAlgstructCommonNoiseest two(psTwo, nullptr);
    EXPECT_TRUE(two.writeNoiseestIniSection(QString(), QStringLiteral("Sigenh"), QString())
                    .contains(QStringLiteral("% --- Active noise estimation type: 0=basic, 3=advanced robust\r\n")));
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(psTwo), 0);
}

// Choices made on the tab while a processing thread runs frames: each is
// taken over at a frame boundary of that thread, and once the thread has
// stopped the published arrays are those of the last choice.
TEST_F(NoiseestTabTest, ChoicesWhileProcessingRuns)
{
    tTovixAlgCoreCommonNoiseest* ps = create({true, false, true, true});
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonNoiseest tab(ps, nullptr, nullptr);
    std::atomic<bool> bStop{false};
    std::atomic<long> lFrames{0};
    std::thread processing([&] {
        std::vector<std::vector<tTovixAlgCoreComplex>> x(2, std::vector<tTovixAlgCoreComplex>(17));
        std::vector<tTovixAlgCoreComplex*> rows = {x[0].data(), x[1].data()};
        long n = 0;
        while (!bStop.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 17; ++k)
                    x[c][k] = {0.01f * float((n * 5 + k + c) % 13), 0.001f * float(k)};
            TovixAlgCoreCommonNoiseestProcess(ps, rows.data());
            ++n;
            lFrames.fetch_add(1);
        }
    });
    auto waitFrames = [&lFrames](long lCount) {
        const long lTarget = lFrames.load() + lCount;
        while (lFrames.load() < lTarget)
            std::this_thread::yield();
    };
    QComboBox* pCombo = tab.comboBoxNoiseestType();
    for (int i = 0; i < 12; ++i)
    {
        tab.checkBoxCopy()->setChecked(i % 2 == 0);
        pCombo->setCurrentIndex((i + 1) % 3);
        waitFrames(3);
    }
    pCombo->setCurrentIndex(2);
    waitFrames(3);
    bStop.store(true);
    processing.join();
    EXPECT_EQ(ps->eActiveType, NOISEEST_ADVANCED_ROBUST);
    EXPECT_EQ(ps->ppfNoiseEstMag, ps->psAdvancedRobust->ppfNoiseEstMag);
    EXPECT_EQ(ps->pppfNoiseEstMag[0], ps->ppfNoiseEstMag);
    EXPECT_EQ(TovixAlgCoreCommonNoiseestFree(ps), 0);
}

}  // namespace gui_common_noiseest_test
