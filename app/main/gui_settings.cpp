#include "app/main/gui_settings.h"

#include "app/widgets/tovix_widget.h"
#include "core/runtime/config.h"
#include "ini/ini_read.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

#include <QDir>
#include <QStringList>

namespace
{

const QString kCrLf = QStringLiteral("\r\n");

// Blank line, rule, "% " + title, rule.
QString banner(const QString& qTitle)
{
    return kCrLf + iniSectionHeader(QString(), qTitle);
}

QString line(const QString& qText)
{
    return qText + kCrLf;
}

} // namespace

// ---------------------------------------------------------------------------

TovixGuiSettings::TovixGuiSettings()
{
    tovixGuiLayout.setDefaults();
    registerIniFile(this, QStringLiteral("GUI settings"), QStringLiteral("gui.ini"));

    tTovixAlgCoreConfig* psGuiIni = TovixAlgCoreConfigLoad("gui.ini");
    tovixGuiLayout.readIni(psGuiIni);

    // The user's own layout keys win over gui.ini.
    const QString qUserFile = userMainSettingsFile();
    if (!qUserFile.isEmpty())
    {
        const QByteArray userFileName = qUserFile.toUtf8();
        tTovixAlgCoreConfig* psUser = TovixAlgCoreConfigLoad(userFileName.constData());
        tovixGuiLayout.readIni(psUser);
        TovixAlgCoreConfigFree(psUser);
    }

    if (psGuiIni)
    {
        readIni(psGuiIni);
        TovixAlgCoreConfigFree(psGuiIni);
    }
}

TovixGuiSettings::~TovixGuiSettings()
{
    tovixGuiLayout.invalidate();
}

void TovixGuiSettings::readIni(const tTovixAlgCoreConfig* psList)
{
    iniReadBool("bFadeInEnabled", bFadeInEnabled, psList);
    iniReadInt("iFadeInDuration", iFadeInDuration, psList);
    iniReadBool("bSplashScreenEnabled", bSplashScreenEnabled, psList);
    iniReadBool("bSplashScreenStartupActive", bSplashScreenStartupActive, psList);
    iniReadBool("bSplashScreenShutdownActive", bSplashScreenShutdownActive, psList);
    iniReadBool("bSplashScreenShutdownHaltOnErrors", bSplashScreenShutdownHaltOnErrors, psList);
    iniReadBool("bHideMainWindow", bHideMainWindow, psList);
    iniReadInt("iLayout", iLayout, psList);
    iniReadBool("bGlobalGainEnabled", bGlobalGainEnabled, psList);
    iniReadBool("bPlotterEnabled", bPlotterEnabled, psList);
    iniReadBool("bInfoTabEnabled", bInfoTabEnabled, psList);
    TovixWidget::setInfoTabsEnabled(bInfoTabEnabled);
    iniReadBool("bIniTabEnabled", bIniTabEnabled, psList);
    iniReadBool("bHtmlResultTabEnabled", bHtmlResultTabEnabled, psList);
    iniReadBool("bAboutTabEnabled", bAboutTabEnabled, psList);
    iniReadBool("bNewsTabEnabled", bNewsTabEnabled, psList);
    iniReadBool("bConsoleTabEnabled", bConsoleTabEnabled, psList);
    QString qStartPage;
    if (iniReadText("qActiveVisuTabAtStartup", qStartPage, psList))
    {
        qActiveVisuTabAtStartup = qStartPage.toLower();
        if (qActiveVisuTabAtStartup.trimmed().isEmpty())
            qActiveVisuTabAtStartup = QStringLiteral("news");
    }
    iniReadInt("iNumOfAdditionalPlotters", iNumOfAdditionalPlotters, psList);
    iniReadInt("iGlobalGainMax", iGlobalGainMax, psList);
    iniReadInt("iGlobalGainMin", iGlobalGainMin, psList);
}

const QStringList& TovixGuiSettings::pageNames()
{
    static const QStringList names = {QStringLiteral("plotter"), QStringLiteral("info"),    QStringLiteral("ini"),
                                      QStringLiteral("html"),    QStringLiteral("news"),    QStringLiteral("console"),
                                      QStringLiteral("about")};
    return names;
}

int TovixGuiSettings::startupTabIndex() const
{
    const int iIndex = pageNames().indexOf(qActiveVisuTabAtStartup);
    return iIndex < 0 ? 0 : iIndex;
}

QString TovixGuiSettings::userMainSettingsFile()
{
    // The application-data folder: APPDATA when set, else the user's
    // configuration folder.  Never a path below "/" because a variable is unset.
    QString qFolder = qEnvironmentVariable("APPDATA");
    if (qFolder.isEmpty())
        qFolder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (qFolder.isEmpty())
    {
        const QString qHome = QDir::homePath();
        if (qHome.isEmpty() || qHome == QLatin1String("/"))
            return QString();
        qFolder = qHome + QStringLiteral("/.config");
    }
    return qFolder + QStringLiteral("/ToVIX/config/main.ini");
}

QString TovixGuiSettings::generateIniText() const
{
    const TovixGuiLayoutSettings& layout = tovixGuiLayout;
    QString t = iniFileHeader(QStringLiteral("Settings of the graphical user interface (GUI)"));

    t += banner(QStringLiteral("Fade-in effect"));
    t += line(QStringLiteral("% --- Fade-in enabled (set to 'true' or 'false')"));
    t += line(QStringLiteral("bFadeInEnabled  = ") + iniBoolText(bFadeInEnabled));
    t += line(QStringLiteral("% --- Fade-in duration in milliseconds [ms]"));
    t += line(QStringLiteral("iFadeInDuration = ") + QString::number(iFadeInDuration));

    t += banner(QStringLiteral("Show or hide"));
    t += line(QStringLiteral("% --- Hide main window (set to 'true' or 'false')"));
    t += line(QStringLiteral("bHideMainWindow  = ") + iniBoolText(bHideMainWindow));

    t += banner(QStringLiteral("Splash screen settings"));
    t += line(iniKeyPadding(QStringLiteral("bSplashScreenEnabled"), 36) + iniBoolText(bSplashScreenEnabled));
    t += line(iniKeyPadding(QStringLiteral("bSplashScreenStartupActive"), 36) + iniBoolText(bSplashScreenStartupActive));
    t += line(iniKeyPadding(QStringLiteral("bSplashScreenShutdownActive"), 36) +
              iniBoolText(bSplashScreenShutdownActive));
    t += line(iniKeyPadding(QStringLiteral("bSplashScreenShutdownHaltOnErrors"), 36) +
              iniBoolText(bSplashScreenShutdownHaltOnErrors));

    t += banner(QStringLiteral("Layout settings"));
    t += line(QStringLiteral("% --- Choose layout (PC = 0 (default))"));
    t += line(QStringLiteral("iLayout             = ") + QString::number(iLayout));
    t += kCrLf;
    t += line(QStringLiteral("% --- Enable animation (overwrite below scaling factors) "));
    t += line(QStringLiteral("bEnableAnimation    = ") + iniBoolText(layout.isAnimationEnabled()));
    t += kCrLf;
    t += line(QStringLiteral("% --- Duration of animation (in milliseconds) "));
    t += line(QStringLiteral("iAnimationDuration  = ") + QString::number(layout.animationDuration()));
    t += kCrLf;
    t += line(QStringLiteral("% --- Enable automatic scaling (overwrite below scaling factors) "));
    t += line(QStringLiteral("bEnableAutoscale    = ") + iniBoolText(layout.isAutoscaleEnabled()));
    t += kCrLf;
    t += line(QStringLiteral("% --- Auto scale manual adjustment factor "));
    t += line(QStringLiteral("fGuiAutoscaleAdjust = ") + iniFloatText(layout.autoscaleAdjust()));
    t += kCrLf;
    // With autoscale the factors are computed at every start: the file keeps 1.
    const bool bAuto = layout.isAutoscaleEnabled();
    t += line(QStringLiteral("% --- Scale factors (only effective is above flag is set to false)"));
    t += line(QStringLiteral("fGuiScaleFactorX    = ") + iniFloatText(bAuto ? 1.0f : layout.scaleFactorX()));
    t += line(QStringLiteral("fGuiScaleFactorY    = ") + iniFloatText(bAuto ? 1.0f : layout.scaleFactorY()));
    t += kCrLf;
    t += line(QStringLiteral("% --- Zoom factor for into tabs (only effective is above flag is set to false)"));
    t += line(QStringLiteral("fZoomFactorInfoTab  = ") + iniFloatText(layout.zoomFactorInfoTab()));

    t += banner(QStringLiteral("Style file"));
    t += line(QStringLiteral("pcLayoutFileName    = ") + iniQuotedText(layout.layoutFileName()));

    t += banner(QStringLiteral("GUI settings - Algorithmic part"));
    t += line(QStringLiteral("% --- Show disabled audio sources in audio I/O GUI"));
    t += line(iniKeyPadding(QStringLiteral("bShowDisabledAudioSources"), 36) +
              iniBoolText(layout.showDisabledAudioSources()));

    t += banner(QStringLiteral("GUI settings - Visualization part"));
    t += line(iniKeyPadding(QStringLiteral("bGlobalGainEnabled"), 36) + iniBoolText(bGlobalGainEnabled));
    t += line(iniKeyPadding(QStringLiteral("bPlotterEnabled"), 36) + iniBoolText(bPlotterEnabled));
    t += line(iniKeyPadding(QStringLiteral("bInfoTabEnabled"), 36) + iniBoolText(bInfoTabEnabled));
    t += line(iniKeyPadding(QStringLiteral("bIniTabEnabled"), 36) + iniBoolText(bIniTabEnabled));
    t += line(iniKeyPadding(QStringLiteral("bHtmlResultTabEnabled"), 36) + iniBoolText(bHtmlResultTabEnabled));
    t += line(iniKeyPadding(QStringLiteral("bNewsTabEnabled"), 36) + iniBoolText(bNewsTabEnabled));
    t += line(iniKeyPadding(QStringLiteral("bConsoleTabEnabled"), 36) + iniBoolText(bConsoleTabEnabled));
    t += line(iniKeyPadding(QStringLiteral("bAboutTabEnabled"), 36) + iniBoolText(bAboutTabEnabled));
    t += kCrLf;
    t += line(QStringLiteral("% --- Set active visualization tab at ToVIX startup"));
    t += line(QStringLiteral("% --- [\"plotter\"/\"info\"/\"ini\"/\"html\"/\"news\"/\"console\"/\"about\"]"));
    t += line(QStringLiteral("qActiveVisuTabAtStartup               = ") + qActiveVisuTabAtStartup.toLower());

    if (bGlobalGainEnabled)
    {
        t += banner(QStringLiteral("Global gain"));
        t += line(QStringLiteral("iGlobalGainMax = ") + QString::number(iGlobalGainMax) + QStringLiteral(" % dB"));
        t += line(QStringLiteral("iGlobalGainMin = ") + QString::number(iGlobalGainMin) + QStringLiteral(" % dB"));
    }

    t += banner(QStringLiteral("Additional plots"));
    t += line(QStringLiteral("iNumOfAdditionalPlotters = ") + QString::number(iNumOfAdditionalPlotters));
    t += kCrLf;
    return t;
}
