/*
 * Runs the control page from which one extra window at a time is opened, switched and closed. The
 * settings are read from "exo.ini" into one record per kind, and the same records are handed to
 * the preferences tabs and to the host window, so an edit in a tab needs only a notice to the
 * host. m_bLaunched, m_pHost and m_iLaunchedKind hold the state of the open window and are tested
 * before the host is used. The records are finally turned back into ini text, together with the
 * current state of the full screen box.
 */
#include "exo/exo_gui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>

#include "app/family/family_row.h"
#include "core/runtime/config.h"
#include "exo/exo_host.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{
const QString kGuiIndent3 = QStringLiteral("   ");
}  // namespace

// The order matters: readIni() fills the switches that decide which radio buttons buildMainPage()
// enables and which tabs addPreferencesTabs() adds, and the tabs need m_pTabs from the main page.
// The list is freed after its last use; it may be null, which readIni() accepts.
TovixExoGui::TovixExoGui(tTovixAlgCore* psCore, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_overview.html")), m_psCore(psCore)
{
    registerIniFile(this, QStringLiteral("Exo module"), QStringLiteral("exo.ini"));
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("exo.ini");
    readIni(psList);
    buildMainPage();
    addPreferencesTabs();
    TovixAlgCoreConfigFree(psList);
}

TovixExoGui::~TovixExoGui()
{
    unregisterIniFile(this);
    // After slotDeleteExo() the flag is false and the host is already due for deletion, so it is
    // not deleted twice.
    if (m_bLaunched)
        delete m_pHost.data();
}

void TovixExoGui::readIni(const tTovixAlgCoreConfig* psList)
{
    // Without a file every record keeps its defaults; the keys of a kind are
    // read only while the kind is switched on.
    if (psList == nullptr)
        return;
    // Read first, because it fills abEnabled, which decides what else is read.
    TovixAlgCoreParamTableRead(exoMainSettingsTable(), &m_main, "", psList, 1, 1.0f);
    const bool* pb = m_main.abEnabled;
    // The tables and key prefixes here are the ones generateIniTextAt() writes with. Change a
    // prefix in one place only and the generated text is no longer read back.
    if (pb[TOVIX_EXO_KIND_VIDEO])
        TovixAlgCoreParamTableRead(exoVideoSettingsTable(), &m_video, "VidPlay", psList, 1, 1.0f);
    if (pb[TOVIX_EXO_KIND_WEBPAGE])
        TovixAlgCoreParamTableRead(exoWebpageSettingsTable(), &m_webpage, "Webpage", psList, 1, 1.0f);
    if (pb[TOVIX_EXO_KIND_LEVELMETER])
        TovixAlgCoreParamTableRead(exoLevelMeterSettingsTable(), &m_levelMeter, "LevelMeter", psList, 1, 1.0f);
    if (pb[TOVIX_EXO_KIND_ICC])
        TovixAlgCoreParamTableRead(exoIccSettingsTable(), &m_icc, "ICC", psList, 1, 1.0f);
    if (pb[TOVIX_EXO_KIND_SONAR_OPERATOR])
        exoReadSonarSettings(&m_sonar, psList);
    if (pb[TOVIX_EXO_KIND_SONAR_SIMULATOR])
        exoReadSonarSimulatorSettings(&m_sonarSimulator, psList);
    if (pb[8])
        TovixAlgCoreParamTableRead(exoParkinsonTable(), &m_parkinson, "Parkinson", psList, 1, 1.0f);
    if (pb[13])
        TovixAlgCoreParamTableRead(exoParkinsonTable(), &m_gps, "Parkinson", psList, 1, 1.0f);
    if (pb[TOVIX_EXO_KIND_NPUZZLE])
        TovixAlgCoreParamTableRead(exoNpuzzleSettingsTable(), &m_npuzzle, "Npuzzle", psList, 1, 1.0f);
    if (pb[10])
        TovixAlgCoreParamTableRead(exoLocalizationSettingsTable(), &m_localization, "MeLocalization", psList, 1,
                                   1.0f);
}

// The range test comes first, since iKind may be any number from the ini file, such as the default
// module. Kinds 0 and 1 count as offered by their switch alone; the others also need a display
// factory.
bool TovixExoGui::isKindOffered(int iKind) const
{
    if (iKind < 0 || iKind >= TOVIX_EXO_NUM_KINDS || !m_main.abEnabled[iKind])
        return false;
    return iKind <= 1 || exoDisplayFactory(iKind) != nullptr;
}

void TovixExoGui::buildMainPage()
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabs);

    TovixWidget* pMain = new TovixWidget(m_pTabs, this, QStringLiteral("qrc:/res/gui_pc_exo_overview.html"));
    QHBoxLayout* pMainLayout = new QHBoxLayout(pMain);
    pMainLayout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pBox = new QGroupBox(tr("Main control"), pMain);
    pBox->setMaximumWidth(300);
    QGridLayout* pGrid = new QGridLayout(pBox);
    m_pModules = new QButtonGroup(this);
    bool bAny = false;
    // The kind number serves as button id, so checkedId() can be used directly as a kind. Kinds
    // that are not offered keep their row but cannot be chosen.
    for (int i = 0; i < TOVIX_EXO_NUM_KINDS; ++i)
    {
        QRadioButton* pRadio = new QRadioButton(tr(exoKind(i)->pcRadioLabel), pBox);
        m_pModules->addButton(pRadio, i);
        pGrid->addWidget(pRadio, i, 0, 1, 2);
        pRadio->setEnabled(isKindOffered(i));
        bAny = bAny || isKindOffered(i);
    }
    m_pFullscreen = new QCheckBox(tr("Fullscreen"), pBox);
    m_pFullscreen->setChecked(m_main.LaunchFullScreenActive);
    m_pShow = new QPushButton(tr("Show"), pBox);
    pGrid->addWidget(m_pFullscreen, TOVIX_EXO_NUM_KINDS, 0);
    pGrid->addWidget(m_pShow, TOVIX_EXO_NUM_KINDS, 1);
    pGrid->addItem(new QSpacerItem(1, 50, QSizePolicy::Minimum, QSizePolicy::Expanding), TOVIX_EXO_NUM_KINDS + 1, 0);
    pMainLayout->addWidget(pBox, 0, Qt::AlignTop | Qt::AlignLeft);
    pMainLayout->addStretch(1);

    // A default that is out of range or not offered leaves no button checked. checkedId() is then
    // -1, and launchExo() opens nothing until the user picks a kind.
    if (isKindOffered(m_main.iDefaultModule))
        m_pModules->button(m_main.iDefaultModule)->setChecked(true);
    m_pShow->setEnabled(bAny);
    m_pFullscreen->setEnabled(bAny);

    m_pTabs->addTab(pMain, tr("Main"));
    connect(m_pShow, &QPushButton::clicked, this, &TovixExoGui::launchExo);
    // Released signals come from the user's clicks and not from setChecked(). So checking the
    // default above launches nothing, and slotFullScreenToggled() can set the full screen box
    // without toggling the host a second time.
    connect(m_pModules, SIGNAL(buttonReleased(int)), this, SLOT(slotExoModuleChanged()));
    connect(m_pFullscreen, &QCheckBox::released, this, &TovixExoGui::slotToggleFullScreen);
}

// Adds a tab for each offered kind whose factory can make one. The tab gets the address of the
// live settings record, not a copy, and is kept under its kind number for later lookup.
void TovixExoGui::addPreferencesTabs()
{
    for (int i = 0; i < TOVIX_EXO_NUM_KINDS; ++i)
    {
        const TovixExoDisplayFactory* psFactory = exoDisplayFactory(i);
        // The factory is tested separately, because kinds 0 and 1 can be offered without having
        // one.
        if (!isKindOffered(i) || psFactory == nullptr || psFactory->pfPreferences == nullptr)
            continue;
        QWidget* pTab = psFactory->pfPreferences(exoSettings(i), this);
        // A factory may decline; the kind then has no tab and its entry is not set.
        if (pTab == nullptr)
            continue;
        m_apPreferences[i] = pTab;
        m_pTabs->addTab(pTab, tr(psFactory->pcPreferencesTitle));
        // The tab is known here only as a QWidget, so its signal has to be connected by name.
        connect(pTab, SIGNAL(paramsChanged()), this, SLOT(updateParams()));
    }
    m_pTabs->setCurrentIndex(0);
}

// Gives null for a number out of range as well as for a kind without a tab.
QWidget* TovixExoGui::preferencesTab(int iKind) const
{
    return iKind >= 0 && iKind < TOVIX_EXO_NUM_KINDS ? m_apPreferences[iKind] : nullptr;
}

// Returns the address of a member, valid as long as this object lives; the receiver must not free
// it. The type behind the pointer depends on the kind, so a case here must fit what that kind's
// window and tab expect. Kinds without a case get null.
void* TovixExoGui::exoSettings(int iKind)
{
    switch (iKind)
    {
    case TOVIX_EXO_KIND_VIDEO: return &m_video;
    case TOVIX_EXO_KIND_WEBPAGE: return &m_webpage;
    case TOVIX_EXO_KIND_LEVELMETER: return &m_levelMeter;
    case TOVIX_EXO_KIND_ICC: return &m_icc;
    case TOVIX_EXO_KIND_SONAR_OPERATOR: return &m_sonar;
    case TOVIX_EXO_KIND_SONAR_SIMULATOR: return &m_sonarSimulator;
    case 8: return &m_parkinson;
    // Here the caller gets the address of a pointer, not of a settings record, and the pointer in
    // it may still be null; kind 11 works the same way.
    case 9: return &m_pMeSlot;
    case 10: return &m_localization;
    case 11: return &m_pCardioSlot;
    case TOVIX_EXO_KIND_TREMOR: return &m_tremor;
    case TOVIX_EXO_KIND_NPUZZLE: return &m_npuzzle;
    default: return nullptr;
    }
}

// Ends the window at once, unlike slotDeleteExo(), which has to wait for the host's own close
// handling. The button text is left to the caller, because the window may be about to be replaced.
void TovixExoGui::endHost()
{
    if (m_pHost != nullptr)
    {
        m_pHost->toggleVisible();
        delete m_pHost.data();
    }
    m_bLaunched = false;
}

// Works as a switch. If the checked kind is already open, its window is closed; if another kind is
// open, that one is ended and the checked one takes its place; if none is open, the checked one is
// opened. Without a checked button nothing is opened or closed.
void TovixExoGui::launchExo()
{
    const int iChecked = m_pModules->checkedId();
    if (iChecked >= 0)
    {
        if (m_bLaunched && m_pHost != nullptr && iChecked == m_pHost->kind())
        {
            endHost();
            m_pShow->setText(tr("Show"));
        }
        else
        {
            // Remembered because endHost() clears the flag. When one kind replaces another the
            // button already reads "Hide" and needs no change.
            const bool bWasLaunched = m_bLaunched;
            if (m_bLaunched)
                endHost();
            // Sent after the old window is gone and before the new one is created, so a receiver
            // can act in between.
            emit aboutToLaunchWindow();
            // The host works on the record from exoSettings() itself, so it starts with the edits
            // made in the preferences tab so far.
            m_pHost = new TovixExo(this, iChecked, m_pFullscreen->isChecked(), m_psCore, exoSettings(iChecked),
                                   m_main.pcLayoutFileName, m_pScreens);
            m_pHost->toggleVisible();
            m_bLaunched = true;
            m_iLaunchedKind = iChecked;
            if (!bWasLaunched)
                m_pShow->setText(tr("Hide"));
            // Connected after the first toggleVisible(), so a signal sent while the window opens
            // does not reach these slots.
            connect(m_pHost, &TovixExo::deleteExo, this, &TovixExoGui::slotDeleteExo);
            connect(m_pHost, &TovixExo::fullScreenToggled, this, &TovixExoGui::slotFullScreenToggled);
        }
    }
    // Brings the video tab to the front once its window is open. After a closing click m_bLaunched
    // is false and the current tab stays.
    if (m_bLaunched && iChecked == TOVIX_EXO_KIND_VIDEO && m_apPreferences[TOVIX_EXO_KIND_VIDEO] != nullptr)
        m_pTabs->setCurrentWidget(m_apPreferences[TOVIX_EXO_KIND_VIDEO]);
}

// Choosing a kind opens nothing by itself, it only replaces a window that is already open. The
// comparison is needed because launchExo() would close the window if the button of the same kind
// were clicked again.
void TovixExoGui::slotExoModuleChanged()
{
    if (m_bLaunched && m_pModules->checkedId() != m_iLaunchedKind)
        launchExo();
}

void TovixExoGui::slotToggleFullScreen()
{
    if (m_bLaunched && m_pHost != nullptr)
        m_pHost->toggleFullscreen();
}

void TovixExoGui::slotFullScreenToggled(bool bFullScreen)
{
    m_pFullscreen->setChecked(bFullScreen);
}

void TovixExoGui::slotDeleteExo()
{
    // Called from inside the host's close handling: the host goes once that
    // is done.
    m_bLaunched = false;
    m_pShow->setText(tr("Show"));
    if (m_pHost != nullptr)
        m_pHost->deleteLater();
    // Cleared at once, although the object lives on until the event loop deletes it, so that no
    // later call reaches a host that is on its way out.
    m_pHost = nullptr;
}

// The values are already in the shared record; the host is only told to take them over. With no
// window open nothing is lost, since the next launch passes the same record.
void TovixExoGui::updateParams()
{
    if (m_bLaunched && m_pHost != nullptr)
        m_pHost->applySettings();
}

void TovixExoGui::onProcessingStarted()
{
    if (m_bLaunched && m_pHost != nullptr)
        m_pHost->onProcessingStarted();
}

void TovixExoGui::onProcessingStopped()
{
    if (m_bLaunched && m_pHost != nullptr)
        m_pHost->onProcessingStopped();
}

// buildMainPage() checks the default only if it is offered, so the comparison also refuses a
// default that cannot be opened. It fails as well once the user has picked another kind. As
// launchExo() works as a switch, a second call with the default still open would close it.
void TovixExoGui::launchDefaultExo()
{
    if (m_main.OpenDefaultModuleOnStartup && m_pModules->checkedId() == m_main.iDefaultModule)
        launchExo();
}

// Goes through the host and leaves m_bLaunched and the button text alone; the host is not deleted
// here.
void TovixExoGui::hideExo()
{
    if (m_bLaunched && m_pHost != nullptr)
        m_pHost->hideWindow();
}

// Adds the direct children of the open window to those of this page, so a caller can search both
// in one list.
QObjectList TovixExoGui::childObjects() const
{
    QObjectList list = children();
    if (m_bLaunched && m_pHost != nullptr && m_pHost->window() != nullptr)
        list += m_pHost->window()->children();
    return list;
}

// The part before the first dot names the receiver, the rest goes on unchanged: "Videoplayer.a.b"
// calls the video tab with "a.b". Other names, and a video kind without a tab, are ignored.
void TovixExoGui::handleUpdateRequest(const QString& path)
{
    const QString first = path.section('.', 0, 0);
    const QString rest = path.section('.', 1);
    if (first == QLatin1String("Videoplayer"))
    {
        QWidget* pTab = m_apPreferences[TOVIX_EXO_KIND_VIDEO];
        // Called by name, since the tab is known here only as a QWidget; the direct connection
        // means it has run before this method returns.
        if (pTab != nullptr)
            QMetaObject::invokeMethod(pTab, "handleUpdateRequest", Qt::DirectConnection, Q_ARG(QString, rest));
    }
}

QString TovixExoGui::generateIniText() const
{
    return generateIniTextAt(QDateTime::currentDateTime());
}

// Takes the time as an argument, so the same settings and time can give the same text again.
// Sections for single kinds are written only while the kind is switched on, as in readIni().
QString TovixExoGui::generateIniTextAt(const QDateTime& when) const
{
    // A copy, so the present state of the full screen box gets into the text without changing
    // m_main in this const method.
    TovixExoMainSettings main = m_main;
    main.LaunchFullScreenActive = m_pFullscreen->isChecked();
    // The writer is bound to the copy and is asked for a field by its address, so the lines below
    // must point into main and not into m_main.
    const IniParamWriter top(exoMainSettingsTable(), &main);
    QString t = iniFileHeader(QStringLiteral("exo settings"), IniHeaderStyle::BarePercent, when);
    t += QStringLiteral("\r\n");
    // The title runs over several lines; each further line brings its own "% " so that it stays a
    // comment in the ini file.
    t += iniSectionHeader(QString(), QStringLiteral("Exo parameters\r\n"
                                                    "% Available Modules: MedicalInterface, VideoConference, "
                                                    "VideoPlayer, Webpage, LevelMeter, ICC, SonarOperator,\r\n"
                                                    "%                    SonarSimulator, Cardio"));
    top.appendLine(t, QString(), &main.LaunchFullScreenActive);
    top.appendLine(t, QString(), &main.OpenDefaultModuleOnStartup);
    top.appendLine(t, QString(), &main.iDefaultModule);
    t += QStringLiteral("\r\n");
    t += iniSectionHeader(QString(), QStringLiteral("Enable exo submodules"));
    // One line per kind in the order of the kind numbers, whether it is on or off, so each switch
    // can be found and changed in the file.
    for (int i = 0; i < TOVIX_EXO_NUM_KINDS; ++i)
        top.appendLine(t, QString(), &main.abEnabled[i]);
    t += QStringLiteral("\r\n");
    t += iniSectionHeader(QString(), QStringLiteral("Style file"));
    top.appendLine(t, QString(), &main.pcLayoutFileName);
    t += QStringLiteral("\r\n");

    // From here on the sections follow the switches, and the text has no keys for a kind that is
    // off.
    const bool* pb = m_main.abEnabled;
    const auto header = [&t](const char* pcTitle) { t += iniSectionHeader(kGuiIndent3, QString::fromLatin1(pcTitle)); };
    // The comma joins both steps into one statement, so the condition covers the blank line as
    // well; this is repeated for the other kinds that have just a title.
    if (pb[0])
        header("Medical interface parameters"), t += QStringLiteral("\r\n");
    if (pb[1])
        header("Medical interface 3D parameters"), t += QStringLiteral("\r\n");
    if (pb[TOVIX_EXO_KIND_VIDEO])
    {
        header("Video player parameters");
        IniParamWriter(exoVideoSettingsTable(), &m_video, QStringLiteral("VidPlay")).appendLine(t, kGuiIndent3, &m_video.Vidfile);
        t += QStringLiteral("\r\n");
    }
    if (pb[TOVIX_EXO_KIND_WEBPAGE])
    {
        header("Webpage parameters");
        const IniParamWriter w(exoWebpageSettingsTable(), &m_webpage, QStringLiteral("Webpage"));
        w.appendLine(t, kGuiIndent3, &m_webpage.ShowControls);
        w.appendLine(t, kGuiIndent3, &m_webpage.StartPage);
        w.appendLine(t, kGuiIndent3, &m_webpage.AllowedHosts);
        t += QStringLiteral("\r\n");
    }
    if (pb[TOVIX_EXO_KIND_LEVELMETER])
    {
        header("Level meter parameters");
        const IniParamWriter w(exoLevelMeterSettingsTable(), &m_levelMeter, QStringLiteral("LevelMeter"));
        w.appendLine(t, kGuiIndent3, &m_levelMeter.DesiredFps);
        w.appendLine(t, kGuiIndent3, &m_levelMeter.LevelFloor);
        w.appendLine(t, kGuiIndent3, &m_levelMeter.MaxCpuLoad);
        t += QStringLiteral("\r\n");
    }
    if (pb[TOVIX_EXO_KIND_ICC])
    {
        header("In-car communication parameters");
        const IniParamWriter w(exoIccSettingsTable(), &m_icc, QStringLiteral("ICC"));
        t += QStringLiteral("\r\n") + kGuiIndent3 + QStringLiteral("% --- ICC main control\r\n");
        w.appendLine(t, kGuiIndent3, &m_icc.MuteIcc);
        for (const float* pf : {&m_icc.PostprocGainCorrection, &m_icc.PostprocGainCorrectionMin,
                                &m_icc.PostprocGainCorrectionMax})
            w.appendLineWithValue(t, kGuiIndent3, pf, w.fixed(pf, 0, 1));
        t += QStringLiteral("\r\n") + kGuiIndent3 + QStringLiteral("% --- ICC signal enhancement activations\r\n");
        for (const bool* pbSwitch : {&m_icc.ActiveDisturbanceRed, &m_icc.ActiveFeedbackRed,
                                     &m_icc.ActiveFeedbackRedCancellation, &m_icc.ActiveFeedbackRedPostfilter,
                                     &m_icc.ActiveEchoRed, &m_icc.ActiveEchoRedCancellation,
                                     &m_icc.ActiveEchoRedPostfilter, &m_icc.ActiveNoiseRed,
                                     &m_icc.ActiveNoiseRedStationary, &m_icc.ActiveNoiseRedInstationary,
                                     &m_icc.ActiveNoiseRedInterference})
            w.appendLine(t, kGuiIndent3, pbSwitch);
        t += QStringLiteral("\r\n");
    }
    if (pb[TOVIX_EXO_KIND_SONAR_OPERATOR])
        t += exoSonarSettingsText(m_sonar);
    if (pb[TOVIX_EXO_KIND_SONAR_SIMULATOR])
        t += exoSonarSimulatorSettingsText(m_sonarSimulator);
    if (pb[8])
        header("Parkinson parameters"), t += QStringLiteral("\r\n");
    // This section is written by the object in the slot itself, so there is none until the slot is
    // filled.
    if (pb[9] && m_pMeSlot != nullptr)
        t += m_pMeSlot->generateIniText();
    if (pb[10])
    {
        header("Localization parameters");
        t += kGuiIndent3 + QStringLiteral("% --- Object Path for Coil and Sensor \r\n");
        IniParamWriter(exoLocalizationSettingsTable(), &m_localization, QStringLiteral("MeLocalization"))
            .appendLine(t, kGuiIndent3, &m_localization.q3DObjPath);
        t += QStringLiteral("\r\n");
    }
    if (pb[TOVIX_EXO_KIND_NPUZZLE])
    {
        header("Npuzzle parameters");
        t += kGuiIndent3 + QStringLiteral("% --- Address of the Webpage page (empty: none) \r\n");
        IniParamWriter(exoNpuzzleSettingsTable(), &m_npuzzle, QStringLiteral("Npuzzle"))
            .appendLine(t, kGuiIndent3, &m_npuzzle.sWebAddress);
        t += QStringLiteral("\r\n");
    }
    if (pb[14])
        header("Tremor parameters"), t += QStringLiteral("\r\n");
    return t;
}

// The new page is given the context's parent widget, and with a parent set Qt deletes it along
// with that parent.
QWidget* makeExoTab(const TovixFamilyTabContext& sContext)
{
    return new TovixExoGui(sContext.psCore, sContext.pParentTovixWidget, sContext.pParent);
}

TovixExo* TovixExoGui::host() const
{
    return m_pHost.data();
}
