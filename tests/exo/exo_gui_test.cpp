// The user window control tab: what exo.ini switches on, launching and
// replacing the window, and the exo.ini text.

#include "exo/exo_gui_fixture.h"

#include "core/runtime/config.h"
#include "ini/ini_registry.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace
{

using exo_gui_fixture::ExoGuiTest;

// No exo.ini is written here, so the tab made over the empty folder shows its built-in defaults.
// Other tests rely on them: the level meter at 30 frames per second and ICC off are what the later
// tests expect when a text must not have changed a key.
TEST_F(ExoGuiTest, DefaultsWithoutFile)
{
    auto gui = make();
    const TovixExoMainSettings& m = gui->mainSettings();
    // Two conditions are kept apart: abEnabled says what the settings switch on, isKindOffered
    // also needs a display factory in the program. A button follows the second one, so a kind that
    // is switched on but has no display stays grey and the test holds for every set of built-in
    // displays.
    for (int i = 0; i < TOVIX_EXO_NUM_KINDS; ++i)
    {
        EXPECT_EQ(m.abEnabled[i], i == 3 || i == 4) << i;
        EXPECT_EQ(gui->moduleGroup()->button(i)->isEnabled(), gui->isKindOffered(i)) << i;
        // A kind is offered only with its display built in.
        EXPECT_EQ(gui->isKindOffered(i), m.abEnabled[i] && exoDisplayFactory(i) != nullptr) << i;
    }
    EXPECT_TRUE(m.LaunchFullScreenActive);
    EXPECT_TRUE(gui->fullscreenBox()->isChecked());
    EXPECT_TRUE(m.OpenDefaultModuleOnStartup);
    EXPECT_EQ(m.iDefaultModule, TOVIX_EXO_KIND_LEVELMETER);
    // checkedId() of a QButtonGroup is -1 when no button is checked. The default module stays 4 in
    // the settings either way, but its button is checked only if the kind is offered.
    EXPECT_EQ(gui->moduleGroup()->checkedId(), gui->isKindOffered(4) ? 4 : -1);
    EXPECT_TRUE(m.pcLayoutFileName.isEmpty());
    EXPECT_EQ(gui->levelMeterSettings().DesiredFps, 30);
    EXPECT_FLOAT_EQ(gui->levelMeterSettings().LevelFloor, -80.0f);
    EXPECT_FLOAT_EQ(gui->levelMeterSettings().MaxCpuLoad, 100.0f);
    EXPECT_TRUE(gui->iccSettings().MuteIcc);
    EXPECT_FLOAT_EQ(gui->iccSettings().PostprocGainCorrectionMin, -10.0f);
    EXPECT_FLOAT_EQ(gui->iccSettings().PostprocGainCorrectionMax, 10.0f);
    EXPECT_TRUE(gui->iccSettings().ActiveNoiseRedInterference);
    // Kinds without a settings record give a null pointer, which callers have to test before they
    // cast.
    EXPECT_EQ(gui->exoSettings(0), nullptr);
    EXPECT_EQ(gui->exoSettings(13), nullptr);
    // The addresses are compared, not the values: both ways to the level meter's settings must
    // reach the same record, or a change made through one would be lost to the other.
    EXPECT_EQ(gui->exoSettings(4), &gui->levelMeterSettings());
    EXPECT_EQ(gui->tabWidget()->tabText(0), "Main");
    // Registered for the INI tab.
    bool bFound = false;
    for (IniFileListEntry* p = getIniFileList(); p != nullptr; p = p->next)
        bFound = bFound || (p->displayName == "Exo module" && p->iniFileName == "exo.ini");
    EXPECT_TRUE(bFound);
}

// Webpage and level meter are the only kinds on by default, so switching these two off leaves
// none. Show and the fullscreen box must then be disabled, and both launch calls must return
// without a window although OpenDefaultModuleOnStartup still has its default, true.
TEST_F(ExoGuiTest, NothingSwitchedOn)
{
    writeExoIni("WebpageEnabled = false\r\nLevelMeterEnabled = false\r\n");
    auto gui = make();
    EXPECT_FALSE(gui->showButton()->isEnabled());
    EXPECT_FALSE(gui->fullscreenBox()->isEnabled());
    EXPECT_EQ(gui->moduleGroup()->checkedId(), -1);
    gui->launchDefaultExo();
    gui->launchExo();
    EXPECT_FALSE(gui->isExoLaunched());
}

// The configured default and the checked button are separate things. Cardio is kept as module 11,
// so the setting is not lost, but no button is checked, and the enabled MedInt does not step in
// for it. With nothing checked, launchExo opens no window and the button keeps the text Show.
TEST_F(ExoGuiTest, DefaultModuleOfADisabledKind)
{
    writeExoIni("DefaultModule = Cardio\r\nCardioEnabled = false\r\nMedIntEnabled = true\r\n");
    auto gui = make();
    EXPECT_EQ(gui->mainSettings().iDefaultModule, 11);
    EXPECT_EQ(gui->moduleGroup()->checkedId(), -1);
    gui->launchExo();
    EXPECT_FALSE(gui->isExoLaunched());
    EXPECT_EQ(gui->showButton()->text(), "Show");
    // Unknown names keep the level meter; the names are case-sensitive.
    for (const char* pc : {"levelmeter", "Something", ""})
    {
        // Making a tab registers exo.ini in the global list, so the list is emptied before the
        // next tab is made. The fixture's destructor does the same after the last one.
        freeIniFileList();
        writeExoIni(QString("DefaultModule = %1\r\n").arg(pc));
        // The tab is a temporary that lives to the end of this statement, long enough for its
        // setting to be read, and is gone before the next pass writes a new file.
        EXPECT_EQ(make()->mainSettings().iDefaultModule, 4) << pc;
    }
}

TEST_F(ExoGuiTest, ShowHideReplaceAndClose)
{
    writeExoIni("MedIntEnabled = true\r\nMedInt3DEnabled = true\r\nDefaultModule = MedicalInterface\r\n"
                "LaunchFullScreenActive = false\r\n");
    auto gui = make();
    // MedicalInterface is kind 0. The check stops the test if that kind has no display in this
    // program, since all later steps need an open window.
    ASSERT_EQ(gui->moduleGroup()->checkedId(), 0);
    gui->launchDefaultExo();
    ASSERT_TRUE(gui->isExoLaunched());
    EXPECT_EQ(gui->showButton()->text(), "Hide");
    EXPECT_TRUE(gui->host()->window()->isVisible());
    EXPECT_FALSE(gui->host()->isFullscreen());

    // The box switches the open window, the window's own switch moves the box.
    gui->fullscreenBox()->click();
    EXPECT_TRUE(gui->host()->isFullscreen());
    gui->host()->toggleFullscreen();
    EXPECT_FALSE(gui->fullscreenBox()->isChecked());

    // Another kind replaces the window at once.
    QPointer<TovixExo> first = gui->host();
    // The QPointer turns null when the host is destroyed, which shows that the old window is
    // really released and not just hidden behind the new one.
    gui->moduleGroup()->button(1)->click();
    // An object released with deleteLater lives until its deferred-delete event is handled.
    // Sending these events here makes the null check below independent of a running event loop.
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(gui->isExoLaunched());
    EXPECT_EQ(gui->host()->kind(), 1);
    EXPECT_EQ(gui->showButton()->text(), "Hide");

    // Closed with the frame's button.
    QPointer<TovixExo> second = gui->host();
    gui->host()->window()->close();
    // The tab must give up the host as soon as the window closes, before the deferred deletes run.
    // Otherwise it would hold a pointer to an object that is about to go.
    EXPECT_FALSE(gui->isExoLaunched());
    EXPECT_EQ(gui->showButton()->text(), "Show");
    flushDeletes();
    EXPECT_TRUE(second.isNull());

    // Show, then Hide with the same kind.
    gui->showButton()->click();
    EXPECT_TRUE(gui->isExoLaunched());
    // The same button closes what it opened: with the checked kind unchanged, the second click
    // hides the window instead of replacing it.
    gui->showButton()->click();
    EXPECT_FALSE(gui->isExoLaunched());
    EXPECT_EQ(gui->showButton()->text(), "Show");

    // Nothing for the level meter's requests.
    gui->handleUpdateRequest("Levelmeter");
    gui->handleUpdateRequest("Videoplayer.Position");
    EXPECT_FALSE(gui->isExoLaunched());
}

// The exact text expected behind the header, with its order, column alignment and CRLF line ends.
// Level meter, ICC and Parkinson have a parameter section because they are switched on; Webpage is
// off and appears only as its Enabled line. A change in the generator's layout has to be repeated
// here character by character.
const char* const kGoldenBody =
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "% Exo parameters\r\n"
    "% Available Modules: MedicalInterface, VideoConference, VideoPlayer, Webpage, LevelMeter, ICC, SonarOperator,\r\n"
    "%                    SonarSimulator, Cardio\r\n"
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "LaunchFullScreen Active    = false\r\n"
    "OpenDefaultModuleOnStartup = true\r\n"
    "DefaultModule              = ICC\r\n"
    "\r\n"
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "% Enable exo submodules\r\n"
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "MedInt Enabled         = false\r\n"
    "MedInt3D Enabled       = false\r\n"
    "VidPlay Enabled        = false\r\n"
    "Webpage Enabled        = false\r\n"
    "LevelMeter Enabled     = true\r\n"
    "ICC Enabled            = true\r\n"
    "SonarOperator Enabled  = false\r\n"
    "SonarSimulator Enabled = false\r\n"
    "Parkinson Enabled      = true\r\n"
    "Me Enabled             = false\r\n"
    "MeLocalization Enabled = false\r\n"
    "Cardio Enabled         = false\r\n"
    "Npuzzle Enabled        = false\r\n"
    "Gps Enabled            = false\r\n"
    "Tremor Enabled         = false\r\n"
    "\r\n"
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "% Style file\r\n"
    "%-----------------------------------------------------------------------------------------------------------------\r\n"
    "pcLayoutFileName      = \"/styles/exo.qss\"\r\n"
    "\r\n"
    "   %--------------------------------------------------------------------------------------------------------------\r\n"
    "   % Level meter parameters\r\n"
    "   %--------------------------------------------------------------------------------------------------------------\r\n"
    "   LevelMeter DesiredFps        = 25\r\n"
    "   LevelMeter LevelFloor        = -60\r\n"
    "   LevelMeter MaxCpuLoad        = 150\r\n"
    "\r\n"
    "   %--------------------------------------------------------------------------------------------------------------\r\n"
    "   % In-car communication parameters\r\n"
    "   %--------------------------------------------------------------------------------------------------------------\r\n"
    "\r\n"
    "   % --- ICC main control\r\n"
    "   ICC MuteIcc      = false\r\n"
    "   ICC PostprocGainCorrection    = 6.0\r\n"
    "   ICC PostprocGainCorrectionMin = -12.0\r\n"
    "   ICC PostprocGainCorrectionMax = 10.0\r\n"
    "\r\n"
    "   % --- ICC signal enhancement activations\r\n"
    "   ICC ActiveDisturbanceRed          = true\r\n"
    "   ICC ActiveFeedbackRed             = true\r\n"
    "   ICC ActiveFeedbackRedCancellation = false\r\n"
    "   ICC ActiveFeedbackRedPostfilter   = true\r\n"
    "   ICC ActiveEchoRed                 = true\r\n"
    "   ICC ActiveEchoRedCancellation     = true\r\n"
    "   ICC ActiveEchoRedPostfilter       = true\r\n"
    "   ICC ActiveNoiseRed                = true\r\n"
    "   ICC ActiveNoiseRedStationary      = true\r\n"
    "   ICC ActiveNoiseRedInstationary    = false\r\n"
    "   ICC ActiveNoiseRedInterference    = true\r\n"
    "\r\n"
    "   %--------------------------------------------------------------------------------------------------------------\r\n"
    "   % Parkinson parameters\r\n"
    "   %--------------------------------------------------------------------------------------------------------------\r\n"
    "\r\n";

TEST_F(ExoGuiTest, GoldenText)
{
    // The input differs from the output on purpose in order, spacing and number format: the gain 6
    // comes back as 6.0 and -12 as -12.0, while the level floor stays -60.
    // PostprocGainCorrectionMax is not given and is written with its default, 10.0. MaxCpuLoad =
    // 150 shows that values above the default of 100 are kept.
    writeExoIni("LaunchFullScreenActive = false\r\nDefaultModule = ICC\r\nWebpageEnabled = false\r\n"
                "ICCEnabled = true\r\nParkinsonEnabled = true\r\npcLayoutFileName = \"/styles/exo.qss\"\r\n"
                "LevelMeter DesiredFps = 25\r\nLevelMeter LevelFloor = -60\r\nLevelMeter MaxCpuLoad = 150\r\n"
                "ICC MuteIcc = false\r\nICC PostprocGainCorrection = 6\r\nICC PostprocGainCorrectionMin = -12\r\n"
                "ICC ActiveFeedbackRedCancellation = false\r\nICC ActiveNoiseRedInstationary = false\r\n");
    auto gui = make();
    // A fixed time makes the header predictable. 4 March 2026, 9:05 also checks the zero padding:
    // 04.03.2026 and 09:05.
    const QString text = gui->generateIniTextAt(QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
    const QString header =
        "%-----------------------------------------------------------------------------------------------------------------\r\n"
        "% ToVIX configuration file --- exo settings\r\n"
        "%\r\n"
        "% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n"
        "%\r\n"
        "% Date of generation: 04.03.2026\r\n"
        "% Time of generation: 09:05 h\r\n";
    EXPECT_TRUE(text.startsWith(header)) << text.left(400).toStdString();
    // The search starts ten characters behind the header's last known line, so a rule that begins
    // right there is passed over and the next one is found. It only proves that a body follows.
    const int body = text.indexOf("%---", header.size() + 10);
    ASSERT_GT(body, 0);
    // The body begins behind the first empty line; the 4 skips the two CRLF pairs that form it.
    // The header block must therefore hold no empty line of its own.
    EXPECT_EQ(text.mid(text.indexOf("\r\n\r\n") + 4).toStdString(), kGoldenBody);
}

// The web page window's start page and host list: local page and no host by
// default, written with the window's other keys and read back, also when
// the texts try to add keys.
TEST_F(ExoGuiTest, WebpageStartPageAndHostsRoundTrip)
{
    writeExoIni("WebpageEnabled = true\r\n");
    // All texts of this test are generated for the same moment, so whole files can be compared,
    // date lines included.
    const QDateTime when(QDate(2026, 1, 2), QTime(3, 4));
    {
        auto gui = make();
        const auto* pWeb = static_cast<TovixExoWebpageSettings*>(gui->exoSettings(TOVIX_EXO_KIND_WEBPAGE));
        ASSERT_NE(pWeb, nullptr);
        EXPECT_EQ(pWeb->StartPage, ":/res/exo_webpage_start.html");
        EXPECT_TRUE(pWeb->AllowedHosts.isEmpty());
        const QString text = gui->generateIniTextAt(when);
        // The three keys are searched as one piece, which also fixes their order and alignment.
        EXPECT_TRUE(text.contains("   Webpage ShowControls         = true\r\n"
                                  "   Webpage StartPage            = \":/res/exo_webpage_start.html\"\r\n"
                                  "   Webpage AllowedHosts         = \"\"\r\n"))
            << text.toStdString();
    }
    struct Case
    {
        const char* pcStart;
        const char* pcHosts;
    };
    // The first two pairs are ordinary values with a space, a semicolon and a URL, and must
    // survive unchanged. In the third, a line break kept in StartPage would make the rest a key of
    // its own that turns ShowControls off, and the quote in AllowedHosts would end the value early
    // and let ICCEnabled = true take effect.
    const Case cases[] = {
        {"/srv/pages/start page.html", "127.0.0.1 intranet.local;maps.intranet.local"},
        {"https://intranet.local/index.html", "intranet.local"},
        {"/p.html\r\nWebpage ShowControls = false", "a.local\"\r\nICCEnabled = true\r\n\""},
    };
    for (const Case& c : cases)
    {
        freeIniFileList();
        writeExoIni("WebpageEnabled = true\r\n");
        QString first;
        {
            // The inner scope destroys the first tab before the file is written and read again, so
            // the second tab can only know what the text carries.
            auto gui = make();
            auto* pWeb = static_cast<TovixExoWebpageSettings*>(gui->exoSettings(TOVIX_EXO_KIND_WEBPAGE));
            pWeb->StartPage = QString::fromUtf8(c.pcStart);
            pWeb->AllowedHosts = QString::fromUtf8(c.pcHosts);
            MessageCapture messages;
            first = gui->generateIniTextAt(when);
        }
        freeIniFileList();
        writeExoIni(first);
        auto back = make();
        const auto* pWeb = static_cast<TovixExoWebpageSettings*>(back->exoSettings(TOVIX_EXO_KIND_WEBPAGE));
        // True is the default here and ICC is off by default, so either check fails if a line from
        // the third pair was read as a key.
        EXPECT_TRUE(pWeb->ShowControls) << c.pcStart;
        EXPECT_FALSE(back->mainSettings().abEnabled[TOVIX_EXO_KIND_ICC]) << c.pcHosts;
        const QString start = QString::fromUtf8(c.pcStart);
        const QString hosts = QString::fromUtf8(c.pcHosts);
        // Values without a line break have to come back exactly. For the others only the absence
        // of line breaks and quotes is required, not what takes their place.
        if (!start.contains('\r'))
        {
            EXPECT_EQ(pWeb->StartPage, start);
            EXPECT_EQ(pWeb->AllowedHosts, hosts);
        }
        else
        {
            EXPECT_FALSE(pWeb->StartPage.contains('\n'));
            EXPECT_FALSE(pWeb->AllowedHosts.contains('\n') || pWeb->AllowedHosts.contains('"'));
        }
        // Writing the settings just read must give the same file again. Whatever was changed in a
        // text is changed in the first pass, so repeated saving does not alter it further.
        EXPECT_EQ(back->generateIniTextAt(when).toStdString(), first.toStdString()) << c.pcStart;
    }
}

// Free text from the settings cannot add keys or cut lines of exo.ini.
TEST_F(ExoGuiTest, HostileTexts)
{
    // Both kinds are switched on so that their sections, which hold the two free texts, are part
    // of the generated file.
    writeExoIni("VidPlayEnabled = true\r\nMeLocalizationEnabled = true\r\n");
    auto gui = make();
    // Each text tries another way out of its value: a line break, a closing quote, a percent sign
    // that starts a comment together with a bare line feed, and a semicolon. The last is harmless
    // inside quotes and has to be kept.
    const QString hostile[] = {
        "/v\r\nLevelMeter DesiredFps = 99",
        "/v\"\r\nICC Enabled = true\r\n\"",
        "/v%\nDefaultModule = Cardio",
        "/v; LevelMeterEnabled = false",
    };
    for (const QString& h : hostile)
    {
        // The records as the video and localisation tabs would set them.
        auto* pVideo = static_cast<TovixExoVideoSettings*>(gui->exoSettings(TOVIX_EXO_KIND_VIDEO));
        auto* pLoc = static_cast<TovixExoLocalizationSettings*>(gui->exoSettings(10));
        pVideo->Vidfile = h;
        pLoc->q3DObjPath = h;
        MessageCapture messages;
        const QString text = gui->generateIniTextAt(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
        // Every line feed must belong to a CRLF pair. A bare one kept from the third text would
        // make the first count larger than the second.
        EXPECT_EQ(text.count('\n'), text.count("\r\n"));
        freeIniFileList();
        writeExoIni(text);
        auto back = make();
        // The four values are the defaults that the texts try to move: 30 frames would become 99,
        // ICC would go on, the level meter off, and the default module from 4 to 11.
        EXPECT_EQ(back->levelMeterSettings().DesiredFps, 30) << h.toStdString();
        EXPECT_FALSE(back->mainSettings().abEnabled[TOVIX_EXO_KIND_ICC]) << h.toStdString();
        EXPECT_TRUE(back->mainSettings().abEnabled[TOVIX_EXO_KIND_LEVELMETER]) << h.toStdString();
        EXPECT_EQ(back->mainSettings().iDefaultModule, 4) << h.toStdString();
        const QString v = static_cast<TovixExoVideoSettings*>(back->exoSettings(TOVIX_EXO_KIND_VIDEO))->Vidfile;
        EXPECT_TRUE(v.startsWith("/v")) << v.toStdString();
        EXPECT_FALSE(v.contains('\r') || v.contains('\n') || v.contains('"') || v.contains('%'));
        // Only the fourth text takes this branch and must return unchanged. The other three
        // contain line breaks, so they cannot be stored as they are, and at least one message has
        // to report that.
        if (h.contains(';') && !h.contains('%'))
        {
            EXPECT_EQ(v, h);
        }
        else
        {
            EXPECT_GT(messages.entries().size(), 0u);
        }
    }
}

}  // namespace

namespace
{

// Pictures of the tab's pages for review, and no child outside its parent.
TEST_F(ExoGuiTest, PagesForReview)
{
    writeExoIni("ICCEnabled = true\r\nMedIntEnabled = true\r\n");
    auto gui = make();
    gui->resize(1100, 700);
    gui->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gui.get()));
    // Main plus one page each for Webpage, Level meter and ICC. MedInt is switched on too but adds
    // no page. The count is asserted because the loop below indexes both name arrays with it.
    ASSERT_EQ(gui->tabWidget()->count(), 4);
    const char* const names[] = {"exo_main.png", "exo_webpage_tab.png", "exo_levelmeter_tab.png", "exo_icc_tab.png"};
    const char* const titles[] = {"Main", "Webpage", "Level meter", "In-car communication"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(gui->tabWidget()->tabText(i), titles[i]);
        // A page gets its final layout only when it is the current one, and processEvents lets the
        // pending layout requests run before anything is measured.
        gui->tabWidget()->setCurrentIndex(i);
        QWidget* pPage = gui->tabWidget()->widget(i);
        QCoreApplication::processEvents();
        for (QWidget* pChild : pPage->findChildren<QWidget*>())
            if (pChild->isVisible() && pChild->parentWidget() != nullptr)
            {
                // rect() starts at 0,0 and geometry() is given in the parent's coordinates, so the
                // two compare directly. Each widget is held against its direct parent, which
                // covers nested groups level by level.
                const QRect inside = pChild->parentWidget()->rect();
                EXPECT_TRUE(inside.contains(pChild->geometry()))
                    << titles[i] << ": " << pChild->metaObject()->className() << " "
                    << pChild->objectName().toStdString();
                // A widget narrower than its minimum hint would cut off its text. Widgets without
                // a hint report a width of -1 and pass.
                EXPECT_GE(pChild->width(), pChild->minimumSizeHint().width())
                    << titles[i] << ": " << pChild->metaObject()->className();
            }
        EXPECT_TRUE(pPage->grab().save(reviewPicture(names[i])));
    }
    EXPECT_TRUE(gui->preferencesTab(TOVIX_EXO_KIND_ICC) != nullptr);
    EXPECT_TRUE(gui->preferencesTab(TOVIX_EXO_KIND_WEBPAGE) != nullptr);
    // Video is not switched on in this exo.ini, so there is no page and the pointer is null.
    EXPECT_EQ(gui->preferencesTab(TOVIX_EXO_KIND_VIDEO), nullptr);
}

}  // namespace
