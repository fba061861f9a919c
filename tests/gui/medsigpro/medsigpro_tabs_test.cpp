// Tabs of the medical root, the signal enhancement and the OPM enhancement,
// built offscreen on tops from the real init: the sub-tabs in their fixed
// order whatever the order of the switches in the file, the blocks and "On"
// boxes of the diagrams, the refresh routing (through the chain's and the
// logopedic page's factories: a path under "Sigenh.Mesigpro" reaches the
// chain's page, "Neuro" and unknown sections are dropped), start and stop
// reaching the logopedic page, narrow and wide texts on either side of
// 1325 px, the active shielding's sensor box (a sensor's flag and weights
// shown, later edits stored for that sensor only), every page without
// layout faults at 1100 and 1600 px and the pictures for review.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"
#include "core/medsigpro/opmenhancement.h"
#include "core/medsigpro/sigenh.h"
#include "gui/medsigpro/medsigpro_tab.h"
#include "gui/medsigpro/mesigpro_tab.h"
#include "gui/medsigpro/opmenhancement_tab.h"
#include "gui/medsigpro/sigenh_tab.h"
#include "layout_checks.h"
#include "loc_tree_fixture.h"
#include "medsigpro_root_fixture.h"
#include "overview_test_helpers.h"
#include "test_support_gui.h"

// A page standing in for the pages other libraries give the medical tabs
// (the ME chain's, the logopedic and neurologic ones): it has their slots
// and keeps what reached them.
class MedsigproRecordingPage : public TovixWidget
{
    Q_OBJECT
public:
    explicit MedsigproRecordingPage(TovixWidget* pOwner) : TovixWidget(nullptr, pOwner, QString()) {}
    const QStringList& paths() const { return m_paths; }
    const QStringList& notices() const { return m_notices; }

public slots:
    void handleUpdateRequest(const QString& qPath) { m_paths << qPath; }
    void startProcessing() { m_notices << QStringLiteral("start"); }
    void stopProcessing() { m_notices << QStringLiteral("stop"); }

private:
    QStringList m_paths;
    QStringList m_notices;
};


namespace gui_medsigpro_medsigpro_tabs_test {

namespace
{

// Installs the factories for the test's life and removes them at the end.
class FactoryScope
{
public:
    FactoryScope()
    {
        TabAlgoStructureTovixSigenh::setMesigproTabFactory(
            [](tTovixAlgCoreMedsigproMesigpro*, TovixWidget* pOwner) { return new MedsigproRecordingPage(pOwner); });
        for (auto e : {TabAlgoStructureTovixMedsigpro::Child::Logo, TabAlgoStructureTovixMedsigpro::Child::Neuro})
            TabAlgoStructureTovixMedsigpro::setChildFactory(
                e, [](void*, TovixWidget* pOwner) { return new MedsigproRecordingPage(pOwner); });
    }
    ~FactoryScope()
    {
        TabAlgoStructureTovixSigenh::setMesigproTabFactory(nullptr);
        TabAlgoStructureTovixMedsigpro::setChildFactory(TabAlgoStructureTovixMedsigpro::Child::Logo, nullptr);
        TabAlgoStructureTovixMedsigpro::setChildFactory(TabAlgoStructureTovixMedsigpro::Child::Neuro, nullptr);
    }
};

// The core builds no logopedic or neurologic module yet: a stand-in struct
// (its first byte the bActive the diagram binds) while the tab is built.
struct StandInChild
{
    T_BOOL bActive = 1;
};

class ChildrenScope
{
public:
    explicit ChildrenScope(tTovixAlgCoreMedsigpro* ps) : m_ps(ps)
    {
        ps->bLogoEnabled = 1;
        ps->pvLogo = &m_logo;
        ps->bNeuroEnabled = 1;
        ps->pvNeuro = &m_neuro;
    }
    ~ChildrenScope()
    {
        m_ps->bLogoEnabled = 0;
        m_ps->pvLogo = nullptr;
        m_ps->bNeuroEnabled = 0;
        m_ps->pvNeuro = nullptr;
    }
    StandInChild m_logo, m_neuro;

private:
    tTovixAlgCoreMedsigpro* m_ps;
};

const char kEveryChild[] =
    "bSigselLspOutEnabled = true\nbSigselMedOutEnabled = true\nbExcSigEqEnabled = true\nbLocEnabled = true\n"
    "bSigselExcOutEnabled = true\nbSiggenEnabled = true\nbCardioEnabled = true\nbSigenhEnabled = true\n";

}  // namespace

TEST_F(MedsigproRootTest, AllOffShowsOnlyMainWithEveryBlockDisabled)
{
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", ""}});
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigpro tab(ps, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(tab.tabs()), QStringList({"Main"}));
    EXPECT_EQ(tab.overview()->narrowWidthThreshold(), 1325);
    EXPECT_EQ(tab.overview()->pushButtons().size(), 11u);
    for (TovixGuiCommonOverviewPushButton* b : tab.overview()->pushButtons())
    {
        EXPECT_FALSE(b->isEnabled()) << b->qWideText.toStdString();
        TovixGuiCommonOverviewCheckBox* c = overviewBoxRightOf(tab.overview(), b);
        ASSERT_NE(c, nullptr) << b->qWideText.toStdString();
        EXPECT_EQ(c->flag(), nullptr);
        EXPECT_FALSE(c->isEnabled());
    }
    // Nothing to route to: every path is dropped.
    tab.handleUpdateRequest(QStringLiteral("Sigenh.Mesigpro.Prepro"));
    tab.startProcessing();
    tab.stopProcessing();
}

TEST_F(MedsigproRootTest, OnlySignalEnhancementShowsItsSubTab)
{
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", "bSigenhEnabled = true\n"}});
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigpro tab(ps, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(tab.tabs()), QStringList({"Main", "Signal enhancement"}));
    EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    TovixGuiCommonOverviewPushButton* b = overviewBlock(tab.overview(), "Signal\nenhancement");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(overviewBoxRightOf(tab.overview(), b)->flag(), &ps->psSigenh->bActive);
    b->click();
    EXPECT_EQ(tab.tabs()->currentWidget(), tab.sigenhPage());
    ASSERT_NE(tab.sigenhPage(), nullptr);
    EXPECT_EQ(overviewTitles(tab.sigenhPage()->tabs()), QStringList({"Main"}));
}

// The sub-tabs stand in their fixed order whatever order the switches
// have in the file; neurology before logopedics.
TEST_F(MedsigproRootTest, SubTabOrderIsFixed)
{
    FactoryScope factories;
    const std::string reversed = kEveryChild;
    std::string forward;
    {
        // The same switches, one per line, in the opposite order.
        std::vector<std::string> lines;
        size_t i = 0;
        while (i < reversed.size())
        {
            const size_t j = reversed.find('\n', i);
            lines.push_back(reversed.substr(i, j - i + 1));
            i = j + 1;
        }
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            forward += *it;
    }
    const QStringList expected = {"Main",
                                  "Signal enhancement",
                                  "Cardiologic signal processing",
                                  "Neurologic signal processing",
                                  "Logopedic signal processing",
                                  "Signalgenerator",
                                  "Signal selection (Excitation Output)",
                                  "Localization",
                                  "Equalizer",
                                  "Signal selection (Medical Output)",
                                  "Signal selection (Loudspeaker Output)"};
    for (const std::string& ini : {reversed, forward})
    {
        tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", ini},
                                           {"localization.ini", kLocAllOn},
                                           {"arraygeometry.ini", kLocGrid10}});
        ASSERT_NE(ps, nullptr);
        ASSERT_TRUE(ps->bLocEnabled);
        ASSERT_TRUE(ps->bCardioEnabled);
        ASSERT_TRUE(ps->bExcSigEqEnabled);
        ChildrenScope children(ps);
        TabAlgoStructureTovixMedsigpro tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), expected);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        // Every block but "Analysis" opens its page; "Analysis" never.
        for (TovixGuiCommonOverviewPushButton* b : tab.overview()->pushButtons())
        {
            const bool bAnalysis = b->qWideText == QLatin1String("Analysis");
            EXPECT_EQ(b->isEnabled(), !bAnalysis) << b->qWideText.toStdString();
            EXPECT_EQ(overviewBoxRightOf(tab.overview(), b)->flag() == nullptr, bAnalysis)
                << b->qWideText.toStdString();
        }
        EXPECT_EQ(overviewBoxRightOf(tab.overview(), overviewBlock(tab.overview(), "Logopedic\nsig. proc."))->flag(),
                  &children.m_logo.bActive);
        EXPECT_EQ(overviewBoxRightOf(tab.overview(), overviewBlock(tab.overview(), "Localization"))->flag(),
                  &ps->psLoc->bLocActive);
    }
}

// "Sigenh.Mesigpro.<rest>" reaches the chain's page with <rest>; "Logo"
// the logopedic page; "Neuro", unknown sections and other cases nothing.
// Start and stop reach the logopedic page.
TEST_F(MedsigproRootTest, RefreshPathsAndProcessingNotices)
{
    FactoryScope factories;
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", "bSigenhEnabled = true\nbMesigproEnabled = true\n"},
                                       {"medsigpro_mesigpro.ini", "iNumMe = 2\n"}});
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigenh, nullptr);
    ASSERT_NE(ps->psSigenh->psMesigpro, nullptr);
    ChildrenScope children(ps);
    TabAlgoStructureTovixMedsigpro tab(ps, nullptr, nullptr);
    auto* pChain = qobject_cast<MedsigproRecordingPage*>(tab.sigenhPage()->mesigproPage());
    auto* pLogo = qobject_cast<MedsigproRecordingPage*>(tab.logoPage());
    auto* pNeuro = qobject_cast<MedsigproRecordingPage*>(tab.neuroPage());
    ASSERT_NE(pChain, nullptr);
    ASSERT_NE(pLogo, nullptr);
    ASSERT_NE(pNeuro, nullptr);
    EXPECT_EQ(overviewTitles(tab.sigenhPage()->tabs()), QStringList({"Main", "Input signal selection",
                                                                     "Ouput signal selection", "ME signal processing"}));

    tab.handleUpdateRequest(QStringLiteral("Sigenh.Mesigpro.Prepro.GainAndDelay"));
    tab.handleUpdateRequest(QStringLiteral("Logo.Scenario"));
    for (const char* pcDropped : {"Neuro.Prepro", "Sigenh.Opm.Shield", "sigenh.Mesigpro.Prepro", "", "Card.Sigpro",
                                  "Loc.Posest", "Medsigpro.Sigenh.Mesigpro"})
        tab.handleUpdateRequest(QString::fromLatin1(pcDropped));
    EXPECT_EQ(pChain->paths(), QStringList({"Prepro.GainAndDelay"}));
    EXPECT_EQ(pLogo->paths(), QStringList({"Scenario"}));
    EXPECT_TRUE(pNeuro->paths().isEmpty());

    tab.startProcessing();
    tab.stopProcessing();
    tab.startProcessing();
    EXPECT_EQ(pLogo->notices(), QStringList({"start", "stop", "start"}));
    EXPECT_TRUE(pNeuro->notices().isEmpty());
}

// Without the chain's pages (a factory that gives none) its sub-tab says
// so; without a factory the chain's own tab is built.
TEST_F(MedsigproRootTest, ChainWithoutItsPagesShowsAPlainPage)
{
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", "bSigenhEnabled = true\nbMesigproEnabled = true\n"},
                                       {"medsigpro_mesigpro.ini", "iNumMe = 2\n"}});
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixSigenh own(ps->psSigenh, nullptr, nullptr);
        EXPECT_NE(qobject_cast<TabAlgoStructureTovixMedsigproMesigpro*>(own.mesigproPage()), nullptr);
    }
    TabAlgoStructureTovixSigenh::setMesigproTabFactory(
        [](tTovixAlgCoreMedsigproMesigpro*, TovixWidget*) -> QWidget* { return nullptr; });
    TabAlgoStructureTovixSigenh tab(ps->psSigenh, nullptr, nullptr);
    TabAlgoStructureTovixSigenh::setMesigproTabFactory(nullptr);
    ASSERT_NE(tab.mesigproPage(), nullptr);
    const QList<QLabel*> labels = tab.mesigproPage()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_TRUE(labels[0]->text().contains(QStringLiteral("not available"))) << labels[0]->text().toStdString();
    TovixGuiCommonOverviewPushButton* b = overviewBlock(tab.overview(), "Magnetic\nsignal\nenhancement");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(overviewBoxRightOf(tab.overview(), b)->flag(), &ps->psSigenh->psMesigpro->bActive);
    tab.handleUpdateRequest(QStringLiteral("Mesigpro.Prepro"));  // a page without the slot: nothing
}

// Below 1325 px every block and label shows its narrow text; the "Main"
// page is saved for review.
TEST_F(MedsigproRootTest, NarrowAndWideTextsAroundTheThreshold)
{
    OverviewFontScope font;
    FactoryScope factories;
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", kEveryChild},
                                       {"localization.ini", kLocAllOn},
                                       {"arraygeometry.ini", kLocGrid10}});
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigpro tab(ps, nullptr, nullptr);
    tab.show();
    for (int iWidth : {1300, 1400})
    {
        SCOPED_TRACE(iWidth);
        const bool bWide = iWidth > 1325;
        tab.resize(iWidth, 800);
        QApplication::processEvents();
        EXPECT_EQ(tab.overview()->isWideLayout(), bWide);
        // Narrow: every text narrow.  Wide: every text wide, unless its box
        // is too small for it (then the narrow one, the wide one offered as
        // the tool tip).
        auto expectShown = [bWide](const QWidget* w, const QString& shown, const QString& wide, const QString& narrow) {
            if (!bWide)
                EXPECT_EQ(shown, narrow) << wide.toStdString();
            else if (shown != wide)
            {
                EXPECT_TRUE(shown == narrow && w->toolTip() == wide) << wide.toStdString();
            }
        };
        for (TovixGuiCommonOverviewPushButton* b : tab.overview()->pushButtons())
            expectShown(b, b->text(), b->qWideText, b->qNarrowText);
        for (TovixGuiCommonOverviewLabel* l : tab.overview()->labels())
            expectShown(l, l->text(), l->qWideText, l->qNarrowText);
        for (const char* pcBlock : {"Localization", "Equalizer", "Cardiologic\nsig. proc.", "Signal\ngeneration"})
        {
            TovixGuiCommonOverviewPushButton* b = overviewBlock(tab.overview(), QString::fromLatin1(pcBlock));
            ASSERT_NE(b, nullptr) << pcBlock;
            EXPECT_EQ(b->text(), bWide ? b->qWideText : b->qNarrowText) << pcBlock;
        }
        const QString file = reviewPicture(QStringLiteral("medsigpro_root_main_%1.png").arg(iWidth));
        if (!file.isEmpty())
        {
            EXPECT_TRUE(tab.grab().save(file));
        }
    }
    tab.hide();
}

// Choosing a sensor shows its flag and weights; edits afterwards go to that
// sensor only; a weight keeps four decimals; the control boxes write their
// fields.
TEST_F(MedsigproRootTest, ShieldingSensorBoxShowsAndStoresPerSensor)
{
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", kMedsigproOpmOn}, {"opm_enhancement.ini", kOpmAllOn}});
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproOpmenhancement* psOpm = ps->psSigenh->psOpmenhancement;
    ASSERT_NE(psOpm, nullptr);
    tTovixAlgCoreMedsigproOpmenhancementActiveshielding* psShield = psOpm->psActiveshielding;
    ASSERT_NE(psShield, nullptr);
    ASSERT_EQ(psShield->iNumberOfActiveShieldedSensors, 2);
    psShield->pbSensorMeasuresTotalField[1] = 1;
    psShield->ppfOutputWeights[1][2] = 0.5f;

    TabAlgoStructureTovixOpmenhancement tab(psOpm, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(tab.tabs()),
              QStringList({"Main", "Input signal selection", "Active shielding", "QZFM enhancement"}));
    TabAlgoStructureTovixOpmenhancementActiveshielding* p = tab.activeshieldingPage();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->sensorBox()->count(), 2);
    ASSERT_EQ(p->weightBoxes().size(), 6);
    EXPECT_EQ(p->currentSensor(), 0);
    EXPECT_FALSE(p->totalFieldBox()->isChecked());
    EXPECT_DOUBLE_EQ(p->weightBoxes()[2]->value(), 1.0);

    p->sensorBox()->setCurrentIndex(1);
    EXPECT_EQ(p->currentSensor(), 1);
    EXPECT_TRUE(p->totalFieldBox()->isChecked());
    EXPECT_DOUBLE_EQ(p->weightBoxes()[2]->value(), 0.5);
    // Showing sensor 1 changed nothing of either sensor.
    EXPECT_FLOAT_EQ(psShield->ppfOutputWeights[0][2], 1.0f);
    EXPECT_EQ(psShield->pbSensorMeasuresTotalField[0], 0);

    p->weightBoxes()[4]->setValue(0.12345);
    p->totalFieldBox()->setChecked(false);
    EXPECT_FLOAT_EQ(psShield->ppfOutputWeights[1][4], 0.1235f);
    EXPECT_EQ(psShield->pbSensorMeasuresTotalField[1], 0);
    for (int c = 0; c < 6; ++c)
        EXPECT_FLOAT_EQ(psShield->ppfOutputWeights[0][c], 1.0f) << c;
    EXPECT_EQ(psShield->pbSensorMeasuresTotalField[0], 0);

    p->sensorBox()->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(p->weightBoxes()[4]->value(), 1.0);
    p->controlTargetBox()->setValue(-2.5);
    p->proportionalBox()->setValue(0.00125);
    p->integralBox()->setValue(0.5);
    EXPECT_FLOAT_EQ(psShield->fControlTargetValue, -2.5f);
    EXPECT_FLOAT_EQ(psShield->fProportionalControlConstant, 0.00125f);
    EXPECT_FLOAT_EQ(psShield->fIntegralControlConstant, 0.5f);

    // The diagram: three blocks bound to the three parts.
    EXPECT_EQ(overviewBoxRightOf(tab.overview(), overviewBlock(tab.overview(), "Active\nshielding"))->flag(),
              &psShield->bActive);
    EXPECT_EQ(overviewBoxRightOf(tab.overview(), overviewBlock(tab.overview(), "QZFM\nenhancement"))->flag(),
              &psOpm->psQzfm->bActive);
    EXPECT_EQ(tab.overview()->narrowWidthThreshold(), 1325);
    ASSERT_NE(tab.qzfmPage(), nullptr);
    EXPECT_EQ(overviewTitles(tab.qzfmPage()->tabs()), QStringList({"Main"}));
}

TEST_F(MedsigproRootTest, OpmWithEveryPartOffShowsOnlyMain)
{
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", kMedsigproOpmOn}, {"opm_enhancement.ini", ""}});
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigenh->psOpmenhancement, nullptr);
    TabAlgoStructureTovixOpmenhancement tab(ps->psSigenh->psOpmenhancement, nullptr, nullptr);
    EXPECT_EQ(overviewTitles(tab.tabs()), QStringList({"Main"}));
    for (TovixGuiCommonOverviewPushButton* b : tab.overview()->pushButtons())
        EXPECT_FALSE(b->isEnabled());
}

// The new pages at 1100 and 1600 px without clipped, overlapping or
// squeezed controls; pictures for review.
TEST_F(MedsigproRootTest, PagesShowNoLayoutFaultAtEitherWidth)
{
    OverviewFontScope font;
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", std::string(kMedsigproOpmOn) +
                                                             "bMesigproEnabled = true\nbSiggenEnabled = true\n"},
                                       {"medsigpro_mesigpro.ini", "iNumMe = 2\n"},
                                       {"opm_enhancement.ini", kOpmAllOn}});
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproOpmenhancement* psOpm = ps->psSigenh->psOpmenhancement;
    ASSERT_NE(psOpm, nullptr);
    struct Page
    {
        const char* pcName;
        std::function<QWidget*()> make;
    };
    const Page pages[] = {
        {"root", [&] { return new TabAlgoStructureTovixMedsigpro(ps, nullptr, nullptr); }},
        {"sigenh", [&] { return new TabAlgoStructureTovixSigenh(ps->psSigenh, nullptr, nullptr); }},
        {"opm", [&] { return new TabAlgoStructureTovixOpmenhancement(psOpm, nullptr, nullptr); }},
        {"opm_shielding",
         [&] {
             return new TabAlgoStructureTovixOpmenhancementActiveshielding(psOpm->psActiveshielding, nullptr, nullptr);
         }},
        {"opm_qzfm",
         [&] { return new TabAlgoStructureTovixOpmenhancementQzfmenhancement(psOpm->psQzfm, nullptr, nullptr); }},
    };
    for (const Page& page : pages)
    {
        SCOPED_TRACE(page.pcName);
        std::unique_ptr<QWidget> pPage(page.make());
        for (int iWidth : {1100, 1600})
        {
            SCOPED_TRACE(iWidth);
            const QStringList faults = layoutFaultsAt(pPage.get(), iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString file = reviewPicture(QStringLiteral("medsigpro_%1_%2.png").arg(page.pcName).arg(iWidth));
            if (!file.isEmpty())
                pPage->grab().save(file);
        }
    }
}

}  // namespace gui_medsigpro_medsigpro_tabs_test


// The information pages of the new tabs are compiled in, with a title and
// no remote script.
TEST(MedsigproInfoPages, RootAndEnhancementPagesExist)
{
    for (const char* pcPage : {"gui_pc_medsigpro_overview.html", "gui_pc_medsigpro_signalenh_overview.html"})
    {
        QFile file(QStringLiteral(":/res/") + QString::fromLatin1(pcPage));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pcPage;
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("<title>Medical Signal"))) << pcPage;
        EXPECT_FALSE(text.contains(QStringLiteral("<script"), Qt::CaseInsensitive)) << pcPage;
        EXPECT_FALSE(text.contains(QStringLiteral("http"), Qt::CaseInsensitive)) << pcPage;
    }
}

#include "medsigpro_tabs_test.moc"
