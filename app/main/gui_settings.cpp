/*
 * Loads the front end's settings at construction and turns them back into the text of gui.ini.
 * Values arrive in layers: built-in defaults, then gui.ini, then, for the layout metrics alone,
 * the user's main settings file. One parameter table links each key to a field and serves both
 * directions, so reading and writing share their key names. The layout metrics sit in the shared
 * object tovixGuiLayout, which has a table of its own. generateIniText() writes the values held in
 * memory, including what the user's file has overridden.
 */
#include "app/main/gui_settings.h"
#include "ini/ini_line_break.h"

#include "ini/app_data_folder.h"

#include "app/widgets/tovix_widget.h"
#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

#include <QDir>
#include <QStringList>

#include <initializer_list>

namespace
{


// Blank line, rule, "% " + title, rule.
QString banner(const QString& qTitle)
{
    return kCrLf + iniSectionHeader(QString(), qTitle);
}

// Callers pass text without a line end; whatever follows a value on the same line, such as a unit
// remark, has to be inside the argument.
QString line(const QString& qText)
{
    return qText + kCrLf;
}

} // namespace

// ---------------------------------------------------------------------------

TovixGuiSettings::TovixGuiSettings()
{
    // Must come before both readIni() calls on the layout, which lay their keys over these
    // defaults.
    tovixGuiLayout.setDefaults();
    registerIniFile(this, QStringLiteral("GUI settings"), QStringLiteral("gui.ini"));

    // Kept open beyond the layout's read, because this object's own keys are taken from the same
    // list further down.
    tTovixAlgCoreConfig* psGuiIni = TovixAlgCoreConfigLoad("gui.ini");
    tovixGuiLayout.readIni(psGuiIni);

    // The user's own layout keys win over gui.ini.
    const QString qUserFile = userMainSettingsFile();
    if (!qUserFile.isEmpty())
    {
        const QByteArray userFileName = qUserFile.toUtf8();
        tTovixAlgCoreConfig* psUser = TovixAlgCoreConfigLoad(userFileName.constData());
        // Order decides the winner: with fGuiAutoscaleAdjust 1.0 in gui.ini and 1.2 here, 1.2
        // stays. Only the layout reads this list, so a bPlotterEnabled in the user's file has no
        // effect on this object.
        tovixGuiLayout.readIni(psUser);
        TovixAlgCoreConfigFree(psUser);
    }

    // Without a loaded gui.ini the fields keep the initial values from the class, which already
    // name "news" as the start page.
    if (psGuiIni)
    {
        readIni(psGuiIni);
        TovixAlgCoreConfigFree(psGuiIni);
    }
}

TovixGuiSettings::~TovixGuiSettings()
{
    // tovixGuiLayout is not a member and does not end with this object, so it has to be told
    // explicitly.
    tovixGuiLayout.invalidate();
}

void TovixGuiSettings::readIni(const tTovixAlgCoreConfig* psList)
{
    TovixAlgCoreParamTableRead(paramTable(), this, "", psList, 1, 1.0f);
    // Hands the switch on to the widgets' class-wide state. A later change of bInfoTabEnabled
    // alone does not reach them.
    TovixWidget::setInfoTabsEnabled(bInfoTabEnabled);
    // The start page by its lower-case name; an empty one is the news page.
    // Page names hold no blanks: a quoted name loses them as a bare one
    // does, so that the name written back bare reads back the same.
    qActiveVisuTabAtStartup = qActiveVisuTabAtStartup.toLower();
    // For example "Con sole" is "con sole" after the lower-casing and "console" here, which
    // pageNames() contains.
    qActiveVisuTabAtStartup.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    // Only an empty name becomes "news" (index 4). An unknown one such as "foo" is kept and
    // written back as it is, while startupTabIndex() maps it to 0.
    if (qActiveVisuTabAtStartup.trimmed().isEmpty())
        qActiveVisuTabAtStartup = QStringLiteral("news");
}

const tTovixAlgCoreParamTable* TovixGuiSettings::paramTable()
{
    typedef TovixGuiSettings T;
    // Static, as is the table below, because the returned pointer is used after the call ends. The
    // entries describe fields, not values; the object is passed separately when reading or
    // writing.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, bFadeInEnabled, "bFadeInEnabled"),
        TOVIX_PARAM(T, iFadeInDuration, "iFadeInDuration").unit("ms"),
        TOVIX_PARAM(T, bSplashScreenEnabled, "bSplashScreenEnabled"),
        TOVIX_PARAM(T, bSplashScreenStartupActive, "bSplashScreenStartupActive"),
        TOVIX_PARAM(T, bSplashScreenShutdownActive, "bSplashScreenShutdownActive"),
        TOVIX_PARAM(T, bSplashScreenShutdownHaltOnErrors, "bSplashScreenShutdownHaltOnErrors"),
        TOVIX_PARAM(T, bHideMainWindow, "bHideMainWindow"),
        TOVIX_PARAM(T, iLayout, "iLayout"),
        TOVIX_PARAM(T, bGlobalGainEnabled, "bGlobalGainEnabled"),
        TOVIX_PARAM(T, bPlotterEnabled, "bPlotterEnabled"),
        TOVIX_PARAM(T, bInfoTabEnabled, "bInfoTabEnabled"),
        TOVIX_PARAM(T, bIniTabEnabled, "bIniTabEnabled"),
        TOVIX_PARAM(T, bHtmlResultTabEnabled, "bHtmlResultTabEnabled"),
        TOVIX_PARAM(T, bAboutTabEnabled, "bAboutTabEnabled"),
        TOVIX_PARAM(T, bNewsTabEnabled, "bNewsTabEnabled"),
        TOVIX_PARAM(T, bConsoleTabEnabled, "bConsoleTabEnabled"),
        TOVIX_PARAM_CUSTOM(T, qActiveVisuTabAtStartup, "qActiveVisuTabAtStartup", iniParseQString, iniFormatQString)
            .bare(),
        TOVIX_PARAM(T, iNumOfAdditionalPlotters, "iNumOfAdditionalPlotters"),
        TOVIX_PARAM(T, iGlobalGainMax, "iGlobalGainMax").unit("dB"),
        TOVIX_PARAM(T, iGlobalGainMin, "iGlobalGainMin").unit("dB"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("GUI settings", kParams);
    return &kTable;
}

const QStringList& TovixGuiSettings::pageNames()
{
    // The order matters: a name's position is the index startupTabIndex() returns, from "plotter"
    // 0 to "about" 6. Names must be lower case and without blanks, as readIni() leaves the
    // setting.
    static const QStringList names = {QStringLiteral("plotter"), QStringLiteral("info"),    QStringLiteral("ini"),
                                      QStringLiteral("html"),    QStringLiteral("news"),    QStringLiteral("console"),
                                      QStringLiteral("about")};
    return names;
}

int TovixGuiSettings::startupTabIndex() const
{
    // An exact, case-sensitive match. The switches that enable pages are not consulted, so the
    // index may belong to a disabled page.
    const int iIndex = pageNames().indexOf(qActiveVisuTabAtStartup);
    return iIndex < 0 ? 0 : iIndex;
}

QString TovixGuiSettings::userMainSettingsFile()
{
    return tovixApplicationDataFolder() + QStringLiteral("/ToVIX/config/main.ini");
}

QString TovixGuiSettings::generateIniText() const
{
    const TovixGuiLayoutSettings& layout = tovixGuiLayout;
    const tTovixAlgCoreParamTable* psLayoutTable = TovixGuiLayoutSettings::paramTable();
    // The key padded so that the value starts at the column, and the value
    // of this object or of the layout metrics.
    const IniParamWriter w(paramTable(), this);
    // A field is identified by its address, so it must be a member listed in paramTable(); passing
    // a copy would not work.
    auto own = [&](const void* pvField, int iColumn) { return iniKeyPadding(w.key(pvField), iColumn) + w.value(pvField); };
    // Layout metrics are looked up by key text instead, which has to match the layout's own table.
    auto metric = [&](const char* pcKey, int iColumn) {
        return iniKeyPadding(QString::fromLatin1(pcKey), iColumn) + iniParamValueText(psLayoutTable, pcKey, &layout);
    };
    QString t = iniFileHeader(QStringLiteral("Settings of the graphical user interface (GUI)"));

    t += banner(QStringLiteral("Fade-in effect"));
    t += line(QStringLiteral("% --- Fade-in enabled (set to 'true' or 'false')"));
    // Column 18 fits the longest key of this block, iFadeInDuration with 15 characters. Each block
    // has its own column, so a longer key means changing it on all lines of that block.
    t += line(own(&bFadeInEnabled, 18));
    t += line(QStringLiteral("% --- Fade-in duration in milliseconds [ms]"));
    t += line(own(&iFadeInDuration, 18));

    t += banner(QStringLiteral("Show or hide"));
    t += line(QStringLiteral("% --- Hide main window (set to 'true' or 'false')"));
    t += line(own(&bHideMainWindow, 19));

    t += banner(QStringLiteral("Splash screen settings"));
    t += line(own(&bSplashScreenEnabled, 36));
    t += line(own(&bSplashScreenStartupActive, 36));
    t += line(own(&bSplashScreenShutdownActive, 36));
    t += line(own(&bSplashScreenShutdownHaltOnErrors, 36));

    t += banner(QStringLiteral("Layout settings"));
    t += line(QStringLiteral("% --- Choose layout (PC = 0 (default))"));
    t += line(own(&iLayout, 22));
    t += kCrLf;
    t += line(QStringLiteral("% --- Enable animation (overwrite below scaling factors) "));
    t += line(metric("bEnableAnimation", 22));
    t += kCrLf;
    t += line(QStringLiteral("% --- Duration of animation (in milliseconds) "));
    t += line(metric("iAnimationDuration", 22));
    t += kCrLf;
    t += line(QStringLiteral("% --- Enable automatic scaling (overwrite below scaling factors) "));
    t += line(metric("bEnableAutoscale", 22));
    t += kCrLf;
    t += line(QStringLiteral("% --- Auto scale manual adjustment factor "));
    t += line(metric("fGuiAutoscaleAdjust", 22));
    t += kCrLf;
    // With autoscale the factors are computed at every start: the file keeps 1.
    auto factor = [&](const char* pcKey) {
        // A computed factor of, say, 1.5 would otherwise land in the file looking like a value the
        // user had set.
        return layout.isAutoscaleEnabled() ? iniKeyPadding(QString::fromLatin1(pcKey), 22) + iniFloatText(1.0f)
                                           : metric(pcKey, 22);
    };
    t += line(QStringLiteral("% --- Scale factors (only effective is above flag is set to false)"));
    t += line(factor("fGuiScaleFactorX"));
    t += line(factor("fGuiScaleFactorY"));
    t += kCrLf;
    t += line(QStringLiteral("% --- Zoom factor for into tabs (only effective is above flag is set to false)"));
    t += line(metric("fZoomFactorInfoTab", 22));

    t += banner(QStringLiteral("Style file"));
    t += line(metric("pcLayoutFileName", 22));

    t += banner(QStringLiteral("GUI settings - Algorithmic part"));
    t += line(QStringLiteral("% --- Show disabled audio sources in audio I/O GUI"));
    t += line(metric("bShowDisabledAudioSources", 36));

    t += banner(QStringLiteral("GUI settings - Visualization part"));
    // Pointers rather than values, since own() needs the members' addresses. The order here is the
    // order of the lines in the file.
    for (const bool* pbSwitch : {&bGlobalGainEnabled, &bPlotterEnabled, &bInfoTabEnabled, &bIniTabEnabled,
                                 &bHtmlResultTabEnabled, &bNewsTabEnabled, &bConsoleTabEnabled, &bAboutTabEnabled})
        t += line(own(pbSwitch, 36));
    t += kCrLf;
    t += line(QStringLiteral("% --- Set active visualization tab at ToVIX startup"));
    t += line(QStringLiteral("% --- [\"plotter\"/\"info\"/\"ini\"/\"html\"/\"news\"/\"console\"/\"about\"]"));
    // Spelled out instead of using own() so that only the value is lower-cased and the key keeps
    // its capitals. The field is public and may have been set with capitals since readIni().
    t += line(iniKeyPadding(w.key(&qActiveVisuTabAtStartup), 40) + w.value(&qActiveVisuTabAtStartup).toLower());

    // With the gain off, the text contains neither limit, whatever values the two fields hold.
    if (bGlobalGainEnabled)
    {
        t += banner(QStringLiteral("Global gain"));
        t += line(own(&iGlobalGainMax, 17) + QStringLiteral(" % dB"));
        t += line(own(&iGlobalGainMin, 17) + QStringLiteral(" % dB"));
    }

    t += banner(QStringLiteral("Additional plots"));
    t += line(own(&iNumOfAdditionalPlotters, 27));
    t += kCrLf;
    return t;
}
