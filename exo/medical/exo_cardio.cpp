/*
 * Shows the heart rate and its variability in a set of docks fed by the R-wave analysis of the
 * algorithm core. The find functions walk the processing stages from the core down and give null
 * when one is off or absent; the constructor takes their results once and, without an R-wave
 * analysis, builds only a notice. Otherwise it builds the docks, restores their saved layout and
 * starts one timer, whose ticks reach the panels through updatePlots. The destructor writes
 * plotter settings and dock layout to the configuration directory. A preferences tab with an
 * information page stands apart from this flow.
 */
#include "exo/medical/exo_cardio.h"

#include "app/tabs/local_web_view.h"
#include "app/widgets/file_chooser.h"
#include "app/widgets/tovix_widget.h"
#include "core/medsigpro/cardio.h"
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_intervals.h"
#include "core/medsigpro/cardio_report.h"
#include "core/medsigpro/cardio_rwaveanalysis.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/report_html.h"
#include "core/top/algcore.h"
#include "exo/medical/exo_cardio_panels.h"
#include "exo/medical/exo_me.h"
#include "ini/ini_text.h"
#include "plotter/plotter_gui.h"
#include "plotter/plotter_gui_control.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpacerItem>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace
{
const char kExoCardioLayoutFile[] = "window_settings_exo_cardio.ini";
const char kExoCardioPlotterFile[] = "plotter_cardio_liveview.ini";
const char kExoCardioLayoutKey[] = "DOCK_LOCATIONS";

// Follows the stages from the core down to the signal processing. A stage counts only if its
// switch is on and its pointer is set, and both are tested before the next step goes through it.
// The last pointer is handed back untested, so callers check for null themselves.
const tTovixAlgCoreCardioSigpro* exoCardioSigpro(const tTovixAlgCore* psCore)
{
    if (psCore == nullptr || !psCore->sMainParams.bMedsigproEnabled || psCore->psMedsigpro == nullptr)
        return nullptr;
    const tTovixAlgCoreMedsigpro* psMed = psCore->psMedsigpro;
    if (!psMed->bCardioEnabled || psMed->psCardio == nullptr)
        return nullptr;
    const tTovixAlgCoreCardio* psCardio = psMed->psCardio;
    if (!psCardio->bCardSigProEnabled)
        return nullptr;
    return psCardio->psSigpro;
}

// Path and name are joined as they are, so the path has to end with a separator. Without a path
// the bare name is left, which refers to the working directory.
QString exoCardioConfigFile(const char* pcName)
{
    const char* pcPath = TovixAlgCoreGetConfigPath();
    return QString::fromUtf8(pcPath != nullptr ? pcPath : "") + QString::fromLatin1(pcName);
}

// The information page stays local: only the program's resources load.
class ExoCardioInfoPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Asked before a navigation, in frames too, whatever set it off: for an https link it returns
    // false and the page shown stays.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        return url.scheme() == QLatin1String("qrc");
    }
};
}  // namespace

// Gives the analysis whole or not at all: with both histograms present but the parameter
// extraction off, the result is null. Whoever gets a pointer can use the three parts without
// testing them again.
tTovixAlgCoreCardioRwaveanalysis* exoCardioFindRwave(const tTovixAlgCore* psCore)
{
    const tTovixAlgCoreCardioSigpro* psSigpro = exoCardioSigpro(psCore);
    if (psSigpro == nullptr || !psSigpro->bFeatureextractionEnabled || psSigpro->psFeatureextraction == nullptr)
        return nullptr;
    const tTovixAlgCoreCardioFeatureextraction* psFeat = psSigpro->psFeatureextraction;
    if (!psFeat->bRwaveanalysis || psFeat->psRwaveanalysis == nullptr)
        return nullptr;
    tTovixAlgCoreCardioRwaveanalysis* ps = psFeat->psRwaveanalysis;
    // The panels read both histograms and the measures together.
    if (!ps->bRRDurationHistEnabled || !ps->bBPMHistEnabled || !ps->bParameterExtraction ||
        ps->psRrHistogram == nullptr || ps->psBpmHistogram == nullptr || ps->psParameterExtraction == nullptr)
        return nullptr;
    return ps;
}

// Names the switch that keeps exoCardioFindRwave from succeeding, or gives an empty text when
// nothing is missing. The tests run from the outer stage inwards, so of several missing switches
// the outermost is named first.
QString exoCardioRwaveGap(const tTovixAlgCore* psCore)
{
    const QString qGap = exoCardioChainGap(psCore);
    if (!qGap.isEmpty() || exoCardioFindRwave(psCore) != nullptr)
        return qGap;
    // Followed without a test: exoCardioChainGap is relied on to have reported a gap anywhere up
    // to the feature extraction.
    const tTovixAlgCoreCardioFeatureextraction* psFeat =
        psCore->psMedsigpro->psCardio->psSigpro->psFeatureextraction;
    const auto line = exoCardioSwitchLine;
    if (!psFeat->bRwaveanalysis || psFeat->psRwaveanalysis == nullptr)
        return line(psFeat->psMemManagement, "bRwaveanalysis");
    const tTovixAlgCoreCardioRwaveanalysis* ps = psFeat->psRwaveanalysis;
    if (!ps->bRRDurationHistEnabled || ps->psRrHistogram == nullptr)
        return line(ps->psMemManagement, "bRRDurationHistEnabled");
    if (!ps->bBPMHistEnabled || ps->psBpmHistogram == nullptr)
        return line(ps->psMemManagement, "bBPMHistEnabled");
    // Left by elimination: the search failed although both histograms are there, so the parameter
    // extraction is off or has no data.
    return line(ps->psMemManagement, "bParameterExtraction");
}

tTovixAlgCoreCardioReport* exoCardioFindReport(const tTovixAlgCore* psCore)
{
    const tTovixAlgCoreCardioSigpro* psSigpro = exoCardioSigpro(psCore);
    if (psSigpro == nullptr || !psSigpro->bReportEnabled)
        return nullptr;
    return psSigpro->psReport;
}

// Gives the canonical path of a report page, or an empty text as refusal. The root must exist too,
// since canonicalFilePath is empty for a missing path.
QString exoCardioReportPage(const QString& qRoot, const QString& qPath)
{
    if (qRoot.isEmpty() || qPath.isEmpty())
        return QString();
    const QFileInfo page(qPath);
    if (!page.exists() || !page.isFile() || page.suffix().compare(QLatin1String("html"), Qt::CaseInsensitive) != 0)
        return QString();
    // Canonical paths have links and ".." resolved, so a link below the root that leads out of it
    // is compared by its target.
    const QString qCanonRoot = QFileInfo(qRoot).canonicalFilePath();
    const QString qCanonPage = page.canonicalFilePath();
    if (qCanonRoot.isEmpty() || qCanonPage.isEmpty())
        return QString();
    // The slash keeps sibling names out: with the root /data/reports, the path
    // /data/reports_old/a.html begins with the same letters but not with "/data/reports/".
    if (!qCanonPage.startsWith(qCanonRoot + QLatin1Char('/')))
        return QString();
    return qCanonPage;
}

// ------------------------------------------------------------------ window

TovixExoCardio::TovixExoCardio(tTovixAlgCore* psCore, TovixAlgstructConfigIni** ppWindowSlot, QWidget* pParent)
    : QWidget(pParent), mppWindowSlot(ppWindowSlot), psRwaveAnalysis(exoCardioFindRwave(psCore)),
      psReport(nullptr)
{
    mNotice = [](QWidget* pParentWidget, const QString& qText) {
        QMessageBox::warning(pParentWidget, QString(), qText);
    };
    if (psRwaveAnalysis == nullptr)
    {
        // Empty for its whole life; it says what feeds it.
        exoShowMissingData(this,
                           QStringLiteral("The cardio window shows the heart rate and its variability from the "
                                          "R-wave analysis of the cardiology in the medical family."),
                           exoCardioRwaveGap(psCore));
        // Leaves before the slot is filled and the timer started, so this window gets no ticks and
        // is not entered in the slot. The destructor tests the same pointer before it saves
        // anything.
        return;
    }
    psReport = exoCardioFindReport(psCore);

    // 1. The scroll area with the inner main window.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* pLayout = new QHBoxLayout(this);
    mpScroll = new QScrollArea(this);
    mpScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mpScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mpScroll->setWidgetResizable(true);
    mpScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pLayout->addWidget(mpScroll);
    // Made without a parent; setWidget below hands it to the scroll area, which then deletes it.
    mpInner = new QMainWindow();
    mpInner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mpInner->setDockNestingEnabled(true);
    // The layout is re-applied on every resize of the host window: the docks
    // jump to their places instead of sliding there each time.
    mpInner->setAnimated(false);
    mpScroll->setWidget(mpInner);

    // 2. The panels; the control panel is refreshed first on every tick.
    // Every dock has its own object name so that a saved layout restores.
    tTovixAlgCoreCardioRwaveanalysis* ps = psRwaveAnalysis;
    // Made before the other panels because the histogram, the plots and the measures take its
    // pointer.
    mpControl = new TovixBPMControl(QStringLiteral("Control"), mpInner, ps);
    addDock(mpControl);
    addDock(new TovixBPM(QStringLiteral("Beats per minute"), mpInner, ps));
    addDock(new TovixBPMHist(QStringLiteral("Histogram"), mpInner, ps, mpControl));
    addDock(new TovixBPMPoincare(QStringLiteral("BPM Poincare"), mpInner, ps, mpControl));
    addDock(new TovixBPMTachogram(QStringLiteral("BPM Tachogram"), mpInner, ps, mpControl));
    addDock(new TovixBPMPSD(QStringLiteral("Power spectral density"), mpInner, ps, mpControl));
    for (int m = 0; m < TOVIX_CARDIO_NUM_MEASURES; m++)
    {
        QDockWidget* pDock = addDock(
            new TovixBPMMedicalvalues(QString::fromLatin1(TovixCardioMeasureTitle(m)), mpInner, ps, mpControl));
        // Named by index, not by title, so a reworded title keeps its saved place; a changed order
        // of the measures would not. restoreState runs later, so setting the name after addDock is
        // early enough.
        pDock->setObjectName(QStringLiteral("CardioBPMMeasure%1").arg(m));
    }
    // Runs while the list holds only the analysis docks; those added below get no tick from here.
    // Direct connections are called in the order they were made, so the control, first in the
    // list, is refreshed before the panels that use it.
    for (QDockWidget* pDock : mDocks)
    {
        if (auto* pPanel = qobject_cast<TovixBPMPanel*>(pDock))
            connect(this, &TovixExoCardio::updatePlots, pPanel, &TovixBPMPanel::updatePlot);
        else if (auto* pControl = qobject_cast<TovixBPMControl*>(pDock))
            connect(this, &TovixExoCardio::updatePlots, pControl, &TovixBPMControl::updatePlot);
        else if (auto* pBpm = qobject_cast<TovixBPM*>(pDock))
            connect(this, &TovixExoCardio::updatePlots, pBpm, &TovixBPM::updatePlot);
    }

    // 3. The live plot with its own settings file.
    mpPlotter = new TovixPlotterGui(QString::fromLatin1(kExoCardioPlotterFile));
    addDock(QStringLiteral("Liveview"), QStringLiteral("CardioLiveview"), mpPlotter);
    addDock(QStringLiteral("Liveview control"), QStringLiteral("CardioLiveviewControl"),
            mpPlotter->control());

    // 4. Pictures.
    addDock(QStringLiteral("ZEL"), QStringLiteral("CardioLogo"),
            picture(QStringLiteral(":/res/zel_logo_only_blue.png"), 200));
    addDock(QStringLiteral("Clinic"), QStringLiteral("CardioLogoPartner"),
            picture(QStringLiteral(":/res/tovix.png"), 100));
    addDock(QStringLiteral("Patient"), QStringLiteral("PatientPicture"),
            picture(QStringLiteral(":/res/tovix.png"), 200));

    // 5. The patient record, read once.
    auto* pRecord = new QWidget();
    auto* pGrid = new QGridLayout(pRecord);
    pGrid->setAlignment(Qt::AlignTop);
    const char* const apcLabels[] = {"Name:", "Gender:", "Age:", "Height:", "Weight:", "Diseases:"};
    QStringList values;
    // The order must be that of apcLabels, as the loop below pairs them by index. Without a report
    // the list stays empty and the right column shows blank labels. Six significant digits hide
    // the rounding of the float: 72.3f widens to about 72.300003 but shows as "72.3 kg".
    if (psReport != nullptr)
        values << QString::fromUtf8(psReport->pcName) << QString::fromUtf8(psReport->pcGender)
               << QString::number(psReport->iAge) + QStringLiteral(" years")
               << QString::number(psReport->iHeight) + QStringLiteral(" cm")
               << QString::number(double(psReport->fWeight), 'g', 6) + QStringLiteral(" kg")
               << QString::fromUtf8(psReport->pcHealthCondition);
    for (int i = 0; i < 6; i++)
    {
        pGrid->addWidget(new QLabel(QString::fromLatin1(apcLabels[i]), pRecord), i, 0);
        auto* pValue = new QLabel(i < values.size() ? values[i] : QString(), pRecord);
        pGrid->addWidget(pValue, i, 1);
        mPatientValues.append(pValue);
    }
    addDock(QStringLiteral("Patient information"), QStringLiteral("PatientInformation"), pRecord);

    // 6. Global controls.
    auto* pButtons = new QWidget();
    auto* pBox = new QVBoxLayout(pButtons);
    auto makeButton = [&](const char* pcText) {
        auto* pButton = new QPushButton(QString::fromLatin1(pcText), pButtons);
        pButton->setMinimumHeight(30);
        pBox->addWidget(pButton);
        return pButton;
    };
    mpStart = makeButton("Start ToVIX");
    mpStop = makeButton("Stop ToVIX");
    mpReset = makeButton("Reset");
    connect(mpStart, &QPushButton::clicked, this, &TovixExoCardio::startTovixProcessing);
    connect(mpStop, &QPushButton::clicked, this, &TovixExoCardio::stopTovixProcessing);
    if (psReport != nullptr && psReport->psHtmlout != nullptr && psReport->psHtmlout->bActive)
    {
        mpShowReport = makeButton("Show report");
        mpShowPrevious = makeButton("Show previous reports");
        connect(mpShowReport, &QPushButton::clicked, this, &TovixExoCardio::showHtmlReport);
        connect(mpShowPrevious, &QPushButton::clicked, this, &TovixExoCardio::showPreviousHtmlReports);
    }
    exoShowProcessingState(mpStart, mpStop, false);
    addDock(QStringLiteral("Global controls"), QStringLiteral("CardioControl"), pButtons);

    // The docks start in one column: the inner window is at least as high as
    // that column, so the scroll area scrolls instead of the dock layout
    // dropping docks it has no room for.
    int iColumn = 0;
    // Three docks of 100, 150 and 200 pixels with a separator of 6 give 450 + 18 = 468 pixels.
    for (QDockWidget* pDock : mDocks)
        iColumn += pDock->minimumSizeHint().height() + mpInner->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent);
    mpInner->setMinimumHeight(iColumn);

    // 7. Saved layout, the slot, the one refresh timer.
    restoreDockLocations();
    if (mppWindowSlot != nullptr)
        *mppWindowSlot = this;
    miTimer = startTimer(RefreshMs, Qt::CoarseTimer);
}

TovixExoCardio::~TovixExoCardio()
{
    // Cleared only if it still holds this window, so another window that has taken the slot in the
    // meantime stays entered.
    if (mppWindowSlot != nullptr && *mppWindowSlot == static_cast<TovixAlgstructConfigIni*>(this))
        *mppWindowSlot = nullptr;
    if (psRwaveAnalysis == nullptr)
        return;
    // Saved here because the plotter and the docks are still alive: Qt deletes child widgets only
    // after this body has ended.
    writePlotterSettings();
    saveDockLayout();
}

// Every dock passes through here, those of the other overload included. The closable feature is
// left out, so a dock can be moved or floated but not closed from its title bar. mDocks keeps the
// order of adding, which the refresh order rests on.
QDockWidget* TovixExoCardio::addDock(QDockWidget* pDock)
{
    pDock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    pDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    mpInner->addDockWidget(Qt::RightDockWidgetArea, pDock);
    mDocks.append(pDock);
    return pDock;
}

// saveState and restoreState know a dock by its object name, so each name must be unique and stay
// the same between runs.
QDockWidget* TovixExoCardio::addDock(const QString& title, const QString& objectName, QWidget* pContent)
{
    auto* pDock = new QDockWidget(title, mpInner);
    pDock->setObjectName(objectName);
    if (pContent != nullptr)
        pDock->setWidget(pContent);
    return addDock(pDock);
}

QWidget* TovixExoCardio::picture(const QString& qResource, int iWidth)
{
    auto* pWidget = new QWidget();
    auto* pBox = new QVBoxLayout(pWidget);
    pBox->setAlignment(Qt::AlignCenter);
    auto* pLabel = new QLabel(pWidget);
    pLabel->setAttribute(Qt::WA_TranslucentBackground);
    const QPixmap pixmap(qResource);
    if (!pixmap.isNull())
        pLabel->setPixmap(pixmap.scaledToWidth(iWidth, Qt::SmoothTransformation));
    pBox->addWidget(pLabel);
    return pWidget;
}

QString TovixExoCardio::generateIniText() const
{
    return iniSectionHeader(QString(), QStringLiteral("ME exo window - MCG")) + QStringLiteral("\r\n");
}

// Reads the labels, so the values carry their units, such as "54 years". With no report there are
// six empty texts, without an analysis none.
QStringList TovixExoCardio::patientValues() const
{
    QStringList values;
    for (const QLabel* pLabel : mPatientValues)
        values << pLabel->text();
    return values;
}

// The buttons follow this call and onProcessingStopped, not their own clicks, which only send a
// notice.
void TovixExoCardio::onProcessingStarted() { exoShowProcessingState(mpStart, mpStop, true); }

void TovixExoCardio::onProcessingStopped() { exoShowProcessingState(mpStart, mpStop, false); }

// Has to run after the last dock was added, because it places docks by object name. When the key
// is missing, as on a first run, restoreState fails on the empty value and the docks keep their
// column.
void TovixExoCardio::restoreDockLocations()
{
    if (mpInner == nullptr)
        return;
    QSettings settings(exoCardioConfigFile(kExoCardioLayoutFile), QSettings::IniFormat);
    mpInner->restoreState(settings.value(QLatin1String(kExoCardioLayoutKey)).toByteArray(), 0);
}

void TovixExoCardio::saveDockLayout()
{
    if (mpInner == nullptr)
        return;
    const QString qPath = exoCardioConfigFile(kExoCardioLayoutFile);
    qDebug().noquote() << qPath;
    QSettings settings(qPath, QSettings::IniFormat);
    // The version 0 must equal the one given to restoreState, which rejects a state of another
    // version.
    settings.setValue(QLatin1String(kExoCardioLayoutKey), mpInner->saveState(0));
    settings.sync();
}

// The plotter's settings in UTF-8, so that no label loses its letters.
void TovixExoCardio::writePlotterSettings()
{
    if (mpPlotter == nullptr)
        return;
    const QString qPath = exoCardioConfigFile(kExoCardioPlotterFile);
    // The pass through a document makes each line break a single "\n". The Text flag then writes
    // the platform's line end; on Windows a "\r\n" left in the text would otherwise become
    // "\r\r\n".
    QTextDocument document;
    document.setPlainText(mpPlotter->settingsIniText());
    const QByteArray bytes = document.toPlainText().toUtf8();
    QFile file(qPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size())
    {
        const QString qText = QStringLiteral("Ini file \"") + qPath +
                              QStringLiteral("\"could not be saved. Please check write-permissions for this directory.");
        TovixAlgCoreMessage(qText.toUtf8().constData(), TOVIX_MESSAGE_ERROR);
    }
}

void TovixExoCardio::startTovixProcessing() { TovixAlgCoreNotifyGui("Tovix.System.Start"); }

void TovixExoCardio::stopTovixProcessing() { TovixAlgCoreNotifyGui("Tovix.System.Stop"); }

void TovixExoCardio::resetTovixProcessing() {}

// Only an existing ".html" below the report root reaches the desktop.
void TovixExoCardio::openReport(const QString& qPath)
{
    // Without a report there is no root to check against, so the page stays empty. A refused page
    // and a desktop that cannot open it end in the same notice, and openUrl is not called for a
    // refused one.
    const QString qPage =
        psReport != nullptr ? exoCardioReportPage(QString::fromUtf8(psReport->pcReportsDirectory), qPath) : QString();
    if (qPage.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(qPage)))
        mNotice(this, QStringLiteral("Report can not be opened."));
}

void TovixExoCardio::showHtmlReport()
{
    if (psReport == nullptr || psReport->psHtmlout == nullptr)
        return;
    // Joined without a separator, so the folder has to end with one: "out/" and "main" give
    // "out/main.html".
    openReport(QString::fromUtf8(psReport->pcReportFolder) + QString::fromUtf8(psReport->psHtmlout->pcMainFileName) +
               QStringLiteral(".html"));
}

void TovixExoCardio::showPreviousHtmlReports()
{
    if (psReport == nullptr)
        return;
    // The dialog only starts in the report directory and the user may leave it; openReport still
    // refuses a choice outside.
    const QString qPath =
        tovixChooseOpenFile(this, QStringLiteral("Open report overview"), QString::fromUtf8(psReport->pcReportsDirectory),
                            QStringLiteral("Overview files (cardio_report_overview.html)"));
    if (qPath.isEmpty())
        return;  // cancelled: nothing opens
    openReport(qPath);
}

void TovixExoCardio::timerEvent(QTimerEvent* pEvent)
{
    if (pEvent->timerId() == miTimer)
        emit updatePlots();
    else
        QWidget::timerEvent(pEvent);
}

void TovixExoCardio::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit toggleFullscreen();
    QWidget::mouseDoubleClickEvent(pEvent);
}

// ---------------------------------------------------------- preferences tab

TabTovixExoCardio::TabTovixExoCardio(void* pvSettings, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_cardio_overview.html")),
      mpvSettings(pvSettings)
{
    auto* pLayout = new QHBoxLayout(this);
    auto* pHrv = new QGroupBox(QStringLiteral("HRV analysis"), this);
    pHrv->setMinimumHeight(200);
    pHrv->setFixedWidth(300);
    auto* pGrid = new QGridLayout(pHrv);
    auto* pText = new QLabel(
        QStringLiteral("Currently the HRV analysis has no parameters that can be adjusted during run time. However, in "
                       "the right window you can find explanations of the different values and parameters that are "
                       "extracted during the HRV analysis."),
        pHrv);
    pText->setWordWrap(true);
    pGrid->addWidget(pText, 0, 0);
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    pLayout->addWidget(pHrv);

    auto* pInfo = new QGroupBox(QStringLiteral("Information"), this);
    auto* pInfoLayout = new QGridLayout(pInfo);
    if (!tovixWebViewsCanStart())
    {
        // No web view can run here (root without the sandbox switch): the
        // page's text, as a plain rich-text view of the same resource.
        auto* pText = new QTextBrowser(pInfo);
        pText->setOpenLinks(false);
        pText->setSource(QUrl(QStringLiteral("qrc:/res/gui_pc_exo_cardio_info.html")));
        mpInfoText = pText;
        pInfoLayout->addWidget(pText, 0, 0);
        pLayout->addWidget(pInfo, 1);
        // Leaves before a web engine object is created. Just one of mpInfoText and mpInfoView is
        // assigned here, so code that uses them has to test which.
        return;
    }
    auto* pView = new QWebEngineView(pInfo);
    mpInfoView = pView;
    auto* pPage = new ExoCardioInfoPage(pView);
    // A local page: no plug-ins.
    pPage->settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // The page is set before the load, so its navigation rule and the plug-in setting already
    // apply to the first address.
    pView->setPage(pPage);
    pView->setZoomFactor(1.0);
    pView->load(QUrl(QStringLiteral("qrc:/res/gui_pc_exo_cardio_info.html")));
    pInfoLayout->addWidget(pView, 0, 0);
    pLayout->addWidget(pInfo, 1);
}
