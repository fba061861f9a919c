// The ME sensor window opened through the extra-window host: it finds the
// averaging through the cardiology chain (any switch off: an empty window),
// its buttons follow the processing state, "Reset" asks the averaging for a
// reset, and its exo.ini section starts with the window's header.
#include "exo/medical/exo_me.h"

#include "core/medsigpro/cardio.h"
#include "core/medsigpro/cardio_averaging.h"
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "exo/exo_displays.h"
#include "exo/exo_geometry.h"
#include "exo/exo_host.h"
#include "exo/exo_window.h"
#include "exo/medical/exo_me_msa.h"
#include "layout_checks.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace
{
class MeWindowScreens : public TovixExoScreenProvider
{
public:
    QVector<QRect> screenRects() const override { return {QRect(0, 0, 1920, 1080)}; }
    int primaryScreen() const override { return 0; }
};

// The chain from the main record to the averaging, every switch on.
struct MeWindowChain
{
    MeWindowChain()
    {
        core.sMainParams.bMedsigproEnabled = 1;
        core.psMedsigpro = &med;
        med.bCardioEnabled = 1;
        med.psCardio = &cardio;
        cardio.bCardSigProEnabled = 1;
        cardio.psSigpro = &sigpro;
        sigpro.bFeatureextractionEnabled = 1;
        sigpro.psFeatureextraction = &feat;
        feat.bMeaveragingEnabled = 1;
        feat.psAveraging = &avg;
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
    tTovixAlgCore core{};
    tTovixAlgCoreMedsigpro med{};
    tTovixAlgCoreCardio cardio{};
    tTovixAlgCoreCardioSigpro sigpro{};
    tTovixAlgCoreCardioFeatureextraction feat{};
    tTovixAlgCoreCardioAveraging avg{};
    std::vector<float> rows[3];
    std::vector<float*> rowsMe, rowsEcg;
};

class MeWindowTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ScopedConfigPath config{(dir.path() + "/").toStdString()};
    MeWindowScreens screens;
};

TEST_F(MeWindowTest, AnySwitchOffLeavesTheWindowEmpty)
{
    struct Case
    {
        const char* pcName;
        void (*pfBreak)(MeWindowChain*);
    } const cases[] = {
        {"medical family", [](MeWindowChain* p) { p->core.sMainParams.bMedsigproEnabled = 0; }},
        {"cardiology", [](MeWindowChain* p) { p->med.bCardioEnabled = 0; }},
        {"signal processing", [](MeWindowChain* p) { p->cardio.bCardSigProEnabled = 0; }},
        {"feature extraction", [](MeWindowChain* p) { p->sigpro.bFeatureextractionEnabled = 0; }},
        {"averaging", [](MeWindowChain* p) { p->feat.bMeaveragingEnabled = 0; }},
        {"no averaging record", [](MeWindowChain* p) { p->feat.psAveraging = nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        MeWindowChain chain;
        c.pfBreak(&chain);
        EXPECT_EQ(exoMeFindAveraging(&chain.core), nullptr);
        TovixAlgstructConfigIni* pSlot = nullptr;
        TovixExoMe window(&chain.core, &pSlot, nullptr);
        EXPECT_EQ(pSlot, nullptr);
        EXPECT_EQ(window.layout(), nullptr);
        EXPECT_TRUE(window.children().isEmpty());
        EXPECT_TRUE(window.generateIniText().isEmpty());
    }
    EXPECT_EQ(exoMeFindAveraging(nullptr), nullptr);
}

TEST_F(MeWindowTest, OpensThroughTheHost)
{
    MeWindowChain chain;
    ASSERT_NE(exoDisplayFactory(TOVIX_EXO_KIND_ME), nullptr);
    // The settings record the host gets for this kind is the slot of the
    // window's exo.ini text.
    TovixAlgstructConfigIni* pSlot = nullptr;
    TovixExo host(nullptr, TOVIX_EXO_KIND_ME, false, &chain.core, &pSlot, QString(), &screens);
    auto* pMe = qobject_cast<TovixExoMe*>(host.display());
    ASSERT_NE(pMe, nullptr);
    EXPECT_EQ(pSlot, static_cast<TovixAlgstructConfigIni*>(pMe));
    EXPECT_EQ(host.window()->windowTitle().toStdString(), "ME sensor");
    EXPECT_EQ(pMe->mpCore, &chain.avg);
    ASSERT_NE(pMe->mpMsa, nullptr);
    QStringList titles;
    for (int i = 0; i < pMe->mpTabs->count(); ++i)
        titles << pMe->mpTabs->tabText(i);
    EXPECT_EQ(titles.join('|').toStdString(), "Multi sensor analyis|Sensor model|Processing control");

    // The buttons follow the processing state the host reports.
    EXPECT_TRUE(pMe->mpStart->isEnabled());
    EXPECT_FALSE(pMe->mpStop->isEnabled());
    exoDisplayFactory(TOVIX_EXO_KIND_ME)->pfStarted(pMe);
    EXPECT_FALSE(pMe->mpStart->isEnabled());
    EXPECT_TRUE(pMe->mpStop->isEnabled());
    exoDisplayFactory(TOVIX_EXO_KIND_ME)->pfStopped(pMe);
    EXPECT_TRUE(pMe->mpStart->isEnabled());
    EXPECT_FALSE(pMe->mpStop->isEnabled());

    // "Reset" asks the averaging for a reset at its next frame.
    EXPECT_EQ(TovixAlgCoreFieldLoad(&chain.avg.bReset), 0);
    pMe->mpReset->click();
    EXPECT_EQ(TovixAlgCoreFieldLoad(&chain.avg.bReset), 1);

    const std::string rule = "%" + std::string(113, '-') + "\r\n";
    const QString text = pMe->generateIniText();
    EXPECT_EQ(text.toStdString(),
              rule + "% ME exo window - MCG\r\n" + rule + "\r\n" + pMe->mpMsa->generateIniText().toStdString());

    pMe->resize(1280, 960);
    pMe->show();
    const QStringList faults = layoutFaultsAt(pMe, 1280, 960);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    pMe->grab().save(reviewPicture(QStringLiteral("exo_me_window.png")));
}
TEST_F(MeWindowTest, PreferencesPage)
{
    const TovixExoDisplayFactory* psFactory = exoDisplayFactory(TOVIX_EXO_KIND_ME);
    ASSERT_NE(psFactory->pfPreferences, nullptr);
    EXPECT_STREQ(psFactory->pcPreferencesTitle, "ME sensor");
    TovixAlgstructConfigIni* pSlot = nullptr;
    std::unique_ptr<QWidget> pPage(psFactory->pfPreferences(&pSlot, nullptr));
    auto* pTab = qobject_cast<TabTovixExoMe*>(pPage.get());
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(pTab->mpvSettings, &pSlot);
    QSignalSpy changed(pTab, SIGNAL(paramsChanged()));
    pTab->slotParamsChanged();
    EXPECT_EQ(changed.count(), 1);
    auto* pBox = pTab->findChild<QGroupBox*>();
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->minimumHeight(), 200);
    EXPECT_EQ(pBox->maximumWidth(), 300);
    pTab->resize(600, 400);
    pTab->show();
    const QStringList faults = layoutFaultsAt(pTab, 600, 400);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    pTab->grab().save(reviewPicture(QStringLiteral("exo_me_preferences.png")));
}
}  // namespace
